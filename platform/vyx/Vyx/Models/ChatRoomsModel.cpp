/*
 * Turns the service's list of rooms into a flat list model. setRooms() cleans and deduplicates the
 * entries, splits off the account's own room, and rebuilds m_Rows as a header row per non-empty
 * group followed by that group's rooms. Header rows have group set and no address or name, so
 * jidAt() returns an empty string for them. Every replacement, and every clear of a non-empty
 * list, resets the whole model and emits countChanged for the count property.
 */
#include "ChatRoomsModel.h"

#include <Hyl/Core/Logging/Log.h>

#include <QSet>

namespace Vyx {
namespace Models {

namespace {
// Longest room address and name kept; longer ones are cut.
constexpr int MaxJidLength = 1024;
constexpr int MaxNameLength = 1024;
} // namespace

ChatRoomsModel::ChatRoomsModel(QObject* parent)
    : QAbstractListModel(parent)
{}

int ChatRoomsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant ChatRoomsModel::data(const QModelIndex& index, int role) const
{
    // An invalid index, or one with a parent, yields an empty value for every role; header rows
    // pass this check and answer with their empty strings and group set.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Row& row = m_Rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return row.name;
    case JidRole: return row.jid;
    case OwnerRole: return row.owner;
    case IsGroupRole: return row.group;
    case IsMyRoomRole: return row.mine;
    case IsPublicRole: return row.isPublic;
    case GroupRole: return row.groupId;
    default: return QVariant();
    }
}

QHash<int, QByteArray> ChatRoomsModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {JidRole, "jid"},         {NameRole, "name"},
            {OwnerRole, "owner"},         {IsGroupRole, "isGroup"}, {IsMyRoomRole, "isMyRoom"},
            {IsPublicRole, "isPublic"},   {GroupRole, "roomGroup"}};
}

void ChatRoomsModel::setRooms(const QVariantList& rooms)
{
    QVector<Row> mine;
    QVector<Row> others;
    QSet<QString> seen;
    for (const QVariant& item : rooms) {
        const QVariantMap map = item.toMap();
        Row row;
        // The address is trimmed and lowered first, so the duplicate check below treats entries
        // that differ only in case or surrounding blanks as one room, and the first one listed is
        // kept.
        row.jid = map.value(QStringLiteral("jid")).toString().trimmed().toLower();
        if (row.jid.isEmpty() || !row.jid.contains(QLatin1Char('@')) || row.jid.size() > MaxJidLength) {
            LOG_WARNING() << "Chat rooms: a room without a usable address left out";
            continue;
        }
        if (seen.contains(row.jid))
            continue;
        seen.insert(row.jid);
        row.name = map.value(QStringLiteral("name")).toString().left(MaxNameLength);
        if (row.name.trimmed().isEmpty())
            row.name = row.jid.section(QLatin1Char('@'), 0, 0);
        row.owner = map.value(QStringLiteral("owner")).toString().left(MaxJidLength);
        row.isPublic = map.value(QStringLiteral("public")).toBool();
        // Only the first entry flagged mine goes into My Room; any later entry flagged mine lands
        // among the others with AllRoomsGroup.
        row.mine = map.value(QStringLiteral("mine")).toBool() && mine.isEmpty();
        row.groupId = row.mine ? MyRoomGroup : AllRoomsGroup;
        (row.mine ? mine : others).append(row);
    }
    beginResetModel();
    m_Rows.clear();
    if (!mine.isEmpty()) {
        Row header;
        header.group = true;
        header.groupId = MyRoomGroup;
        m_Rows.append(header);
        m_Rows += mine;
    }
    if (!others.isEmpty()) {
        Row header;
        header.group = true;
        header.groupId = AllRoomsGroup;
        m_Rows.append(header);
        m_Rows += others;
    }
    endResetModel();
    // Emitted after every replacement, even when the row count is unchanged.
    emit countChanged();
}

void ChatRoomsModel::clear()
{
    // Clearing an empty list emits neither a reset nor countChanged.
    if (m_Rows.isEmpty())
        return;
    beginResetModel();
    m_Rows.clear();
    endResetModel();
    emit countChanged();
}

QString ChatRoomsModel::jidAt(int row) const
{
    return row >= 0 && row < m_Rows.size() ? m_Rows.at(row).jid : QString();
}

bool ChatRoomsModel::isGroupRow(int row) const
{
    return row >= 0 && row < m_Rows.size() && m_Rows.at(row).group;
}

} // namespace Models
} // namespace Vyx
