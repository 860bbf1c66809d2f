/*
 * Builds the search-results list out of SearchGroup objects. Each group wraps one result model and
 * tracks its searching and open flags and its row count. SearchGroups creates and parents every
 * group in addSearchModel and remembers it in m_All, while m_Shown holds the groups currently
 * listed. removeGroup and addGroup move a group out of and back into m_Shown without destroying
 * it. Each group's change signals become dataChanged for its row through groupChanged, and a
 * destroyed group leaves both lists.
 */
#include "SearchGroups.h"

namespace Vyx {
namespace Models {

// The group's name starts empty. resultCountChanged follows every insertion, removal and reset of
// the model, so the count role stays current.
SearchGroup::SearchGroup(int id, QAbstractItemModel* model, QObject* parent)
    : Contacts::IGroup(id, QString(), parent)
    , m_Model(model)
{
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsInserted, this, &SearchGroup::resultCountChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &SearchGroup::resultCountChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &SearchGroup::resultCountChanged);
}

void SearchGroup::setSearching(bool searching)
{
    // Both setters emit only on a real change, so views are not refreshed for repeated values.
    if (m_Searching == searching)
        return;
    m_Searching = searching;
    emit searchingChanged(searching);
}

void SearchGroup::setOpen(bool open)
{
    if (m_Open == open)
        return;
    m_Open = open;
    emit openChanged(open);
}

SearchGroups::SearchGroups(QObject* parent)
    : QAbstractListModel(parent)
{}

SearchGroups::~SearchGroups()
{
    // Cuts every connection from the groups to this model before the groups, its children, are
    // destroyed, so their handlers do not run against a model being torn down.
    for (SearchGroup* group : m_All)
        disconnect(group, nullptr, this, nullptr);
}

int SearchGroups::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Shown.size();
}

QVariant SearchGroups::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    // checkIndex above guarantees the row is within m_Shown.
    SearchGroup* group = m_Shown.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return group->getName();
    case GroupRole: return QVariant::fromValue<QObject*>(group);
    case SearchingRole: return group->isSearching();
    case OpenRole: return group->isOpen();
    case CountRole: return group->resultCount();
    default: return QVariant();
    }
}

QHash<int, QByteArray> SearchGroups::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {GroupRole, "group"}, {NameRole, "name"},
            {SearchingRole, "searching"}, {OpenRole, "open"},   {CountRole, "count"}};
}

int SearchGroups::rowOf(const QObject* group) const
{
    // Searches only the shown groups, so a hidden group gives -1.
    for (int i = 0; i < m_Shown.size(); ++i)
        if (m_Shown.at(i) == group)
            return i;
    return -1;
}

void SearchGroups::groupChanged(SearchGroup* group, int role)
{
    const int row = rowOf(group);
    if (row < 0)
        return;
    const QModelIndex at = index(row);
    // A name change also refreshes the display role, which returns the same name.
    if (role == NameRole)
        emit dataChanged(at, at, {Qt::DisplayRole, NameRole});
    else
        emit dataChanged(at, at, {role});
}

Contacts::GroupPtr SearchGroups::addSearchModel(QAbstractItemModel* model)
{
    // Ids start at m_NextId and grow by one per group, so each group made here gets its own id.
    auto* group = new SearchGroup(m_NextId++, model, this);
    m_All.append(group);
    connect(group, &Contacts::IGroup::nameChanged, this, [this, group] { groupChanged(group, NameRole); });
    connect(group, &SearchGroup::searchingChanged, this, [this, group] { groupChanged(group, SearchingRole); });
    connect(group, &SearchGroup::openChanged, this, [this, group] { groupChanged(group, OpenRole); });
    connect(group, &SearchGroup::resultCountChanged, this, [this, group] { groupChanged(group, CountRole); });
    connect(group, &QObject::destroyed, this, [this, group] {
        // A destroyed group is forgotten entirely; its row is removed only if it was still shown.
        m_All.removeAll(group);
        const int row = rowOf(group);
        if (row < 0)
            return;
        beginRemoveRows(QModelIndex(), row, row);
        m_Shown.removeAt(row);
        endRemoveRows();
    });
    beginInsertRows(QModelIndex(), m_Shown.size(), m_Shown.size());
    m_Shown.append(group);
    endInsertRows();
    return Contacts::GroupPtr(group);
}

bool SearchGroups::addGroup(const Contacts::GroupPtr& group)
{
    auto* searchGroup = qobject_cast<SearchGroup*>(group.data());
    // Only groups made by this model and not already shown are accepted. A null pointer, another
    // group type or a shown group gives false.
    if (!searchGroup || !m_All.contains(searchGroup) || rowOf(searchGroup) >= 0)
        return false;
    beginInsertRows(QModelIndex(), m_Shown.size(), m_Shown.size());
    m_Shown.append(searchGroup);
    endInsertRows();
    return true;
}

bool SearchGroups::removeGroup(const Contacts::GroupPtr& group)
{
    // A group that is not shown gives false and changes nothing.
    const int row = rowOf(group.data());
    if (row < 0)
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_Shown.removeAt(row);
    endRemoveRows();
    return true;
}

} // namespace Models
} // namespace Vyx
