#pragma once

#include <Vyx/Contacts/IGroup.h>

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace Vyx {
namespace Models {

// One group of search results: a named view of a contact store's model,
// with the searching state and whether the list shows it open.
class SearchGroup : public Contacts::IGroup
{
    Q_OBJECT
    Q_PROPERTY(QObject* model READ modelObject CONSTANT)
    Q_PROPERTY(bool searching READ isSearching NOTIFY searchingChanged)
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY resultCountChanged)

public:
    SearchGroup(int id, QAbstractItemModel* model, QObject* parent);
    QAbstractItemModel* model() const { return m_Model.data(); }
    QObject* modelObject() const { return m_Model.data(); }
    bool isSearching() const { return m_Searching; }
    void setSearching(bool searching);
    bool isOpen() const { return m_Open; }
    void setOpen(bool open);
    // The rows of the model (the group's contacts).
    int resultCount() const { return m_Model ? m_Model->rowCount() : 0; }

signals:
    void searchingChanged(bool searching);
    void openChanged(bool open);
    void resultCountChanged();

private:
    QPointer<QAbstractItemModel> m_Model;
    bool m_Searching = false;
    bool m_Open = true;
};

// The search results of the main window: one row per shown group (the
// user's own matching contacts, then one per directory). Roles: 318
// "group" (the SearchGroup), "name", "searching", "open", "count".
class SearchGroups : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { GroupRole = 318, NameRole = Qt::UserRole + 1, SearchingRole, OpenRole, CountRole };

    explicit SearchGroups(QObject* parent = nullptr);
    ~SearchGroups() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A new group over the model, shown at the end; the groups model owns it.
    Contacts::GroupPtr addSearchModel(QAbstractItemModel* model);
    // Shows a group made here again (at the end); false when it is shown or unknown.
    bool addGroup(const Contacts::GroupPtr& group);
    // Takes a group out of the list; it stays alive for addGroup.
    bool removeGroup(const Contacts::GroupPtr& group);
    QList<SearchGroup*> shownGroups() const { return m_Shown; }

private:
    int rowOf(const QObject* group) const;
    void groupChanged(SearchGroup* group, int role);

    QList<SearchGroup*> m_Shown;
    QList<SearchGroup*> m_All;
    int m_NextId = 0x2000000;
};

} // namespace Models
} // namespace Vyx
