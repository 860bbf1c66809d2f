#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>

class QAbstractItemModel;
class QItemSelectionModel;

namespace Utils {

// The selection rules every list of the program shares, over the list's
// model and a QItemSelectionModel the window keeps for it:
//
//   select(row, modifiers)   a click: plain selects the row alone, Ctrl
//                            toggles it, Shift selects the range from the
//                            current row (Ctrl+Shift adds it);
//   currentIndex             the list view's current row; a view that moves
//                            onto a row the model does not flag selectable is
//                            stepped on to the next selectable row;
//   moveSelection(up)        the Up and Down keys: the previous or next row
//                            that can be selected (no wrap-around);
//   selection                the objects of the selected rows.
//
// A subclass per list says which rows can be selected (the row kind of role
// 317), which role holds the row's object, and how the selection reads as
// text. Removing rows from the model clears the selection; rows that move
// keep theirs, and selectionChanged tells the rows to read it again.
class SelectionHandlerBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> selection READ selection CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    // Counts the selection's changes, so that a row's binding on
    // isSelected() is evaluated again when the selection changes.
    Q_PROPERTY(int selectionRevision READ selectionRevision NOTIFY selectionChanged)

public:
    // The role that gives a row's kind: 0 for rows without an object.
    static const int RowKindRole = 317;

    SelectionHandlerBase(QAbstractItemModel* model, QItemSelectionModel* selectionModel, QObject* parent);
    ~SelectionHandlerBase() override;

    // A click on a row; `modifiers` is a Qt::KeyboardModifiers value (the
    // QML mouse event's modifiers).
    Q_INVOKABLE void select(int index, int modifiers);
    // Clears the selection and the current row.
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE virtual QString selectionAsString() const = 0;
    // Whether the row is selected (false for a row that is not there).
    Q_INVOKABLE bool isSelected(int row) const;
    int selectionRevision() const { return m_SelectionRevision; }

    // The objects of the selected rows, in selection order, each once; rows
    // of kind 0 and rows without an object give none.
    QList<QObject*> selection() const;

    // The current row, -1 when there is none.
    int currentIndex() const;
    void setCurrentIndex(int row);

    // Selects the previous (up) or next selectable row alone and makes it
    // current; nothing changes at either end.
    void moveSelection(bool up);
    // The modifiers of the last select().
    int getModifiers() const { return m_Modifiers; }
    // Replaces the selection with the rows whose objects are in the list.
    void setSelection(const QList<QObject*>& objects);

    QAbstractItemModel* model() const { return m_Model; }
    QItemSelectionModel* selectionModel() const { return m_SelectionModel; }

signals:
    void currentIndexChanged();
    void selectionChanged();

protected:
    virtual int objectRole() const = 0;
    virtual bool isSelectable(const QModelIndex& index) const = 0;

    // Selects one row: with toggle it flips the row's state, without it the
    // row becomes the only selected one. The current row stays.
    void selectIndex(const QModelIndex& index, bool toggle);
    // The row's object, or null for a row of kind 0 or without one.
    QObject* objectAt(const QModelIndex& index) const;
    // Whether the row's kind is `kind`.
    static bool hasKind(const QModelIndex& index, int kind);

private:
    QAbstractItemModel* m_Model;
    QItemSelectionModel* m_SelectionModel;
    int m_Modifiers = 0;
    int m_SelectionRevision = 0;
};

} // namespace Utils
