/*
 * Implements the selection rules shared by every list. Clicks, key moves and the view's current
 * row all end in calls on the QItemSelectionModel. The constructor turns that model's own signals
 * into currentIndexChanged, and into selectionChanged with a bumped revision counter. Reading the
 * selection goes from row index to object through objectAt, which asks the subclass for the object
 * role. Walking over rows asks the subclass's isSelectable. moveSelection routes back into select,
 * which is the only method that records the modifiers.
 */
#include "Utils/selection_handler_base.h"

#include <Hyl/Core/Logging/Log.h>

#include <QAbstractItemModel>
#include <QItemSelectionModel>

namespace Utils {

SelectionHandlerBase::SelectionHandlerBase(QAbstractItemModel* model, QItemSelectionModel* selectionModel,
                                           QObject* parent)
    : QObject(parent)
    , m_Model(model)
    , m_SelectionModel(selectionModel)
{
    // Hooked to the model the selection model tracks. Any row removal, even of rows that are not
    // selected, drops the whole selection before the rows go, so no selected index is left
    // pointing at a vanished row.
    if (m_SelectionModel && m_SelectionModel->model())
        CONNECT4(m_SelectionModel->model(), &QAbstractItemModel::rowsAboutToBeRemoved, m_SelectionModel,
                 &QItemSelectionModel::clearSelection);
    if (m_SelectionModel)
        CONNECT4(m_SelectionModel, &QItemSelectionModel::currentChanged, this,
                 &SelectionHandlerBase::currentIndexChanged);
    // The counter is raised before the signal, so a binding re-evaluated on the notification
    // already reads the new revision.
    if (m_SelectionModel)
        CONNECT4(m_SelectionModel, &QItemSelectionModel::selectionChanged, this, ([this] {
                     ++m_SelectionRevision;
                     emit selectionChanged();
                 }));
    // Rows that move (a sorted list sorting again) keep their selection,
    // which then stands at other row numbers: the rows read it again (a
    // list view may have placed its rows before the selection moved).
    if (m_SelectionModel && m_SelectionModel->model())
        CONNECT4(m_SelectionModel->model(), &QAbstractItemModel::layoutChanged, this, ([this] {
                     ++m_SelectionRevision;
                     emit selectionChanged();
                 }));
}

// Only column 0 is asked, since each row is one item. Rows out of range return false instead of
// building an invalid index.
bool SelectionHandlerBase::isSelected(int row) const
{
    if (!m_Model || !m_SelectionModel || row < 0 || row >= m_Model->rowCount())
        return false;
    return m_SelectionModel->isSelected(m_Model->index(row, 0));
}

SelectionHandlerBase::~SelectionHandlerBase() = default;

// The modifiers are stored before the null check, so getModifiers reports the last click even when
// there is no model.
void SelectionHandlerBase::select(int index, int modifiers)
{
    m_Modifiers = modifiers;
    if (!m_Model || !m_SelectionModel)
        return;
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    const QModelIndex clicked = m_Model->index(index, 0);

    // Example: current row 2 and a Shift-click on row 5 selects rows 2 to 5. With no current row
    // the range starts at row 0. An invalid clicked row leaves the range empty, so Shift alone
    // then just clears the selection.
    if (shift) {
        const QModelIndex current = m_SelectionModel->currentIndex();
        const QModelIndex anchor = current.isValid() ? current : m_Model->index(0, 0);
        QItemSelection range;
        if (anchor.isValid() && clicked.isValid()) {
            const int first = qMin(anchor.row(), clicked.row());
            const int last = qMax(anchor.row(), clicked.row());
            range.select(m_Model->index(first, 0), m_Model->index(last, 0));
        }
        m_SelectionModel->select(range, ctrl ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
        // A range keeps the current row as the anchor of the next Shift-click.
        if (m_SelectionModel->selectedIndexes().size() == 1)
            m_SelectionModel->setCurrentIndex(clicked, QItemSelectionModel::NoUpdate);
        return;
    }

    // The clicked row becomes current with NoUpdate, so making it current does not change the
    // selection a second time.
    selectIndex(clicked, ctrl);
    m_SelectionModel->setCurrentIndex(clicked, QItemSelectionModel::NoUpdate);
}

void SelectionHandlerBase::clearSelection()
{
    if (m_SelectionModel)
        m_SelectionModel->clear();
}

QList<QObject*> SelectionHandlerBase::selection() const
{
    QList<QObject*> objects;
    if (!m_SelectionModel)
        return objects;
    const QModelIndexList selected = m_SelectionModel->selectedIndexes();
    for (const QModelIndex& index : selected) {
        QObject* object = objectAt(index);
        if (object && !objects.contains(object))
            objects.append(object);
    }
    return objects;
}

int SelectionHandlerBase::currentIndex() const
{
    if (!m_SelectionModel)
        return -1;
    const QModelIndex current = m_SelectionModel->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void SelectionHandlerBase::setCurrentIndex(int row)
{
    if (!m_Model || !m_SelectionModel)
        return;
    const QModelIndex index = m_Model->index(row, 0);
    if (index.isValid() && (m_Model->flags(index) & Qt::ItemIsSelectable)) {
        m_SelectionModel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        return;
    }
    // The view moved onto a row that cannot be selected: step on from the
    // current row in the direction it went.
    const int count = m_Model->rowCount();
    if (count <= 0)
        return;
    // The direction is judged from the row number. One past the current row, wrapping to 0 after
    // the last, counts as down; anything else counts as up. Example: current 2 and an unselectable
    // row 3 gives down, and moveSelection steps on to row 4 if it can be selected.
    const bool down = row == (currentIndex() + 1) % count;
    moveSelection(!down);
}

void SelectionHandlerBase::moveSelection(bool up)
{
    if (!m_Model)
        return;
    const int count = m_Model->rowCount();
    if (count <= 0)
        return;
    // With no current row (-1) the walk starts as if row 0 were current, so going down the first
    // row tried is row 1.
    int row = qMax(currentIndex(), 0);
    for (;;) {
        row += up ? -1 : 1;
        if (row < 0 || row >= count)
            return;
        if (isSelectable(m_Model->index(row, 0))) {
            // With no modifiers, select makes the row the only selected one and the current one,
            // and resets the stored modifiers to 0.
            select(row, 0);
            return;
        }
    }
}

void SelectionHandlerBase::setSelection(const QList<QObject*>& objects)
{
    if (!m_Model || m_Model->rowCount() <= 0)
        return;
    // The selection was just cleared, so the toggles below only add rows. Rows match by object
    // pointer in model order, and an object shown in two rows gets both selected. The current row
    // is not moved.
    clearSelection();
    const int count = m_Model->rowCount();
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = m_Model->index(row, 0);
        QObject* object = objectAt(index);
        if (object && objects.contains(object)) {
            LOG_INFO() << "Selecting index: " << row;
            selectIndex(index, true);
        }
    }
}

void SelectionHandlerBase::selectIndex(const QModelIndex& index, bool toggle)
{
    if (!m_SelectionModel)
        return;
    if (toggle)
        m_SelectionModel->select(index, QItemSelectionModel::Toggle);
    else
        m_SelectionModel->select(index, QItemSelectionModel::ClearAndSelect);
}

// The kind is checked before the object role is read, so a kind-0 row gives null even if that role
// holds an object.
QObject* SelectionHandlerBase::objectAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.data(RowKindRole).toInt() == 0)
        return nullptr;
    return index.data(objectRole()).value<QObject*>();
}

bool SelectionHandlerBase::hasKind(const QModelIndex& index, int kind)
{
    return index.isValid() && index.data(RowKindRole).toInt() == kind;
}

} // namespace Utils
