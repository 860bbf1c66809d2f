/*
 * Two classes serve the Security Classification menu. CallClassificationsModel mirrors only the
 * top-level rows of a flat source list. It adds CurrentRole, which compares each row's display
 * name with the in-call classification of the session's current call, and it re-announces that
 * role for all rows when the call or its classification changes. CallSecurityHandler builds one
 * checkable QAction per row of its model inside the first menu and shares those same actions with
 * further menus. It rebuilds them on structural changes, updates text and check marks on data
 * changes, and emits classificationChosen for an enabled entry that is triggered.
 */
#include "Utils/Menu/call_security_handler.h"

#include "Utils/kept_connection.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QMenu>

namespace Utils {

namespace {
// The dynamic property that binds an entry to its row.
const char* const RowProperty = "classificationRow";
} // namespace

// The model binds to the current call right away, so CurrentRole is right before any change signal
// arrives.
CallClassificationsModel::CallClassificationsModel(QAbstractItemModel* classifications,
                                                   Vyx::Controllers::CommunicationSession* session, QObject* parent)
    : QAbstractListModel(parent)
    , m_Source(classifications)
    , m_Session(session)
{
    followSource();
    if (session)
        CONNECT4(session, &Vyx::Controllers::CommunicationSession::callChanged, this,
                 &CallClassificationsModel::onCallChanged);
    onCallChanged();
}

void CallClassificationsModel::followSource()
{
    QAbstractItemModel* source = m_Source;
    if (!source)
        return;
    using Model = QAbstractItemModel;
    // A flat list: only its top-level rows count.
    CONNECT4(source, &Model::dataChanged, this,
             ([this](const QModelIndex& from, const QModelIndex& to, const QVector<int>& roles) {
                 // Changes inside child rows are dropped. A top-level range is passed on with the
                 // same rows and roles.
                 if (!from.parent().isValid() && !to.parent().isValid())
                     emit dataChanged(index(from.row(), 0), index(to.row(), 0), roles);
             }));
    CONNECT4(source, &Model::modelAboutToBeReset, this, [this] { beginResetModel(); });
    CONNECT4(source, &Model::modelReset, this, [this] { endResetModel(); });
    CONNECT4(source, &Model::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
    CONNECT4(source, &Model::layoutChanged, this, [this] { endResetModel(); });
    CONNECT4(source, &Model::rowsAboutToBeInserted, this, ([this](const QModelIndex& parent, int first, int last) {
                 if (!parent.isValid())
                     beginInsertRows(QModelIndex(), first, last);
             }));
    CONNECT4(source, &Model::rowsInserted, this, ([this](const QModelIndex& parent) {
                 if (!parent.isValid())
                     endInsertRows();
             }));
    CONNECT4(source, &Model::rowsAboutToBeRemoved, this, ([this](const QModelIndex& parent, int first, int last) {
                 if (!parent.isValid())
                     beginRemoveRows(QModelIndex(), first, last);
             }));
    CONNECT4(source, &Model::rowsRemoved, this, ([this](const QModelIndex& parent) {
                 if (!parent.isValid())
                     endRemoveRows();
             }));
    // A move is passed on only when both its source and destination are top level. Moves into or
    // out of child rows are ignored.
    CONNECT4(source, &Model::rowsAboutToBeMoved, this,
             ([this](const QModelIndex& from, int first, int last, const QModelIndex& to, int row) {
                 if (!from.isValid() && !to.isValid())
                     beginMoveRows(QModelIndex(), first, last, QModelIndex(), row);
             }));
    CONNECT4(source, &Model::rowsMoved, this, ([this](const QModelIndex& from, int, int, const QModelIndex& to) {
                 if (!from.isValid() && !to.isValid())
                     endMoveRows();
             }));
    // The list going empties the model.
    CONNECT4(source, &QObject::destroyed, this, [this] {
        // Clearing the source between begin and end makes views read zero rows after the reset.
        beginResetModel();
        m_Source = nullptr;
        endResetModel();
    });
}

int CallClassificationsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_Source ? 0 : m_Source->rowCount();
}

QVariant CallClassificationsModel::data(const QModelIndex& index, int role) const
{
    // Indexes of other models and rows beyond the source's current count give an empty value.
    if (!m_Source || !index.isValid() || index.model() != this || index.row() >= m_Source->rowCount())
        return QVariant();
    const QModelIndex row = m_Source->index(index.row(), 0);
    if (role != CurrentRole)
        return row.data(role);
    // No session or no call reads as not current.
    const Vyx::MediaEngine::CallBasePtr* call = m_Session ? m_Session->getCall().get() : nullptr;
    if (!call)
        return false;
    const QString current = call->getInCallSecurityClassification();
    // An empty current classification matches no row, not even an unnamed one. Example: with
    // current "A" and rows "A" and "B", only row 0 gives true.
    return !current.isEmpty() && row.data(Qt::DisplayRole).toString() == current;
}

QHash<int, QByteArray> CallClassificationsModel::roleNames() const
{
    // The source's role names are kept, and "current" is added for CurrentRole.
    QHash<int, QByteArray> names = m_Source ? m_Source->roleNames() : QAbstractListModel::roleNames();
    names.insert(CurrentRole, "current");
    return names;
}

void CallClassificationsModel::onCallChanged()
{
    // The old call's connection is dropped first, so only the session's present call can refresh
    // the rows.
    disconnect(m_CallConnection);
    Vyx::MediaEngine::CallBasePtr* call = m_Session ? m_Session->getCall().get() : nullptr;
    if (call)
        m_CallConnection = CONNECTION4(call, &Vyx::MediaEngine::CallBasePtr::inCallSecurityClassificationChanged, this,
                                       &CallClassificationsModel::onClassificationChanged);
    onClassificationChanged();
}

void CallClassificationsModel::onClassificationChanged()
{
    const int rows = rowCount();
    // One new classification can change every row's CurrentRole, so all rows are announced. An
    // empty model announces nothing.
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0), {CurrentRole});
}

QString CallSecurityHandler::unnamedText()
{
    return tr("(unnamed)");
}

CallSecurityHandler::CallSecurityHandler(QMenu* menu, QAbstractItemModel* model, QObject* parent)
    : SectionHandler(menu, parent)
    , m_Model(model)
{
    if (model) {
        CONNECT4(model, &QAbstractItemModel::dataChanged, this, &CallSecurityHandler::onDataChanged);
        CONNECT4(model, &QAbstractItemModel::modelReset, this, &CallSecurityHandler::onModelChanged);
        // Rows in or out shift the rows the entries stand for.
        CONNECT4(model, &QAbstractItemModel::rowsInserted, this, &CallSecurityHandler::onModelChanged);
        CONNECT4(model, &QAbstractItemModel::rowsRemoved, this, &CallSecurityHandler::onModelChanged);
        CONNECT4(model, &QAbstractItemModel::rowsMoved, this, &CallSecurityHandler::onModelChanged);
    }
    // Builds entries for the rows the model already has.
    onModelChanged();
}

int CallSecurityHandler::rowOf(const QAction* entry)
{
    const QVariant row = entry ? entry->property(RowProperty) : QVariant();
    // A null entry, or one without the row property, gives -1.
    return row.isValid() ? row.toInt() : -1;
}

void CallSecurityHandler::onModelChanged()
{
    CHECK_RETURN(m_Model);
    QMenu* menu = firstMenu();
    CHECK_RETURN(menu);
    // Old entries are taken out of every menu and deleted on a later event-loop pass rather than
    // at once.
    for (QAction* entry : qAsConst(m_Entries)) {
        menu->removeAction(entry);
        for (QMenu* further : furtherMenus())
            further->removeAction(entry);
        entry->deleteLater();
    }
    m_Entries.clear();
    // Entries are rebuilt in row order, so entry i stands for row i and carries i in its row
    // property.
    const int rows = m_Model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_Model->index(row, 0);
        const QString name = index.data(Qt::DisplayRole).toString();
        const bool current = index.data(CallClassificationsModel::CurrentRole).toBool();
        // Names are cut to 64 characters in the log.
        LOG_DEBUG() << name.left(64) << " / is checked: " << current;
        // A blank or whitespace-only name shows the unnamed text and is disabled, so it cannot be
        // chosen.
        const bool unnamed = name.trimmed().isEmpty();
        auto* entry = new QAction(unnamed ? unnamedText() : menuTitle(name), menu);
        // The choice applies the row's own name, whatever the entry shows.
        entry->setData(name);
        entry->setProperty(RowProperty, row);
        entry->setCheckable(true);
        entry->setChecked(current);
        entry->setEnabled(!unnamed);
        // The entry is the same object in every menu that shows it, so a
        // choice in any of them (the window's own, the copy under "Active
        // communications") is reported once.
        CONNECT4(entry, &QAction::triggered, this, ([this, entry] { onEntryTriggered(entry); }));
        menu->addAction(entry);
        m_Entries.append(entry);
    }
    // Further menus are refilled from the new list; addActionsToMenu clears them first.
    for (QMenu* further : furtherMenus())
        addActionsToMenu(further);
}

void CallSecurityHandler::onDataChanged()
{
    CHECK_RETURN(m_Model);
    // Each entry follows its own row, so equal names keep their own flags;
    // a renamed row renames its entry (a choice applies the new name).
    for (QAction* entry : qAsConst(m_Entries)) {
        const int row = rowOf(entry);
        // An entry whose row no longer exists is unchecked and keeps its text until the next
        // rebuild.
        const bool inModel = row >= 0 && row < m_Model->rowCount();
        const QModelIndex index = inModel ? m_Model->index(row, 0) : QModelIndex();
        const QString name = index.data(Qt::DisplayRole).toString();
        // Example: if row 1 is renamed to a blank name, its text becomes the unnamed text, its
        // data the blank name, and the entry is disabled.
        if (inModel && name != entry->data().toString()) {
            const bool unnamed = name.trimmed().isEmpty();
            entry->setText(unnamed ? unnamedText() : menuTitle(name));
            entry->setData(name);
            entry->setEnabled(!unnamed);
        }
        entry->setChecked(inModel && index.data(CallClassificationsModel::CurrentRole).toBool());
    }
}

void CallSecurityHandler::showInMenu(QMenu* menu)
{
    addActionsToMenu(menu);
}

void CallSecurityHandler::onEntryTriggered(QAction* entry)
{
    // An entry from an earlier build, or a disabled entry, is ignored.
    if (m_Entries.contains(entry) && entry->isEnabled())
        emit classificationChosen(entry);
}

void CallSecurityHandler::addActionsToMenu(QMenu* menu)
{
    // The first menu owns the entries, so nothing is added without it.
    CHECK_RETURN(firstMenu());
    CHECK_RETURN(menu);
    // A further menu does not own the entries, which are children of the first menu. Clearing it
    // therefore only removes them before they are added again in row order.
    menu->clear();
    for (QAction* entry : qAsConst(m_Entries))
        menu->addAction(entry);
}

} // namespace Utils
