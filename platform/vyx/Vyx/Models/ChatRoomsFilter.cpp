/*
 * Wraps a ChatRoomsModel it owns and filters it by the room-name pattern, keeping a group row
 * while any room below it matches. clearAndFetchRooms() empties the list and asks the controller
 * for rooms. fetchingRooms stays true until roomsReceived() fills the model. After the first
 * answer, each roomsChanged() from the controller triggers a new request. joinRoom() forwards only
 * an address that is a room row of the source list.
 */
#include "ChatRoomsFilter.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Models/ChatRoomsModel.h>

namespace Vyx {
namespace Models {

ChatRoomsFilter::ChatRoomsFilter(Controllers::XmppChatController* controller, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_Controller(controller)
    , m_Rooms(new ChatRoomsModel(this))
{
    setSourceModel(m_Rooms);
    setFilterRole(ChatRoomsModel::NameRole);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
    if (controller) {
        connect(controller, &Controllers::XmppChatController::roomsReceived, this, &ChatRoomsFilter::roomsReceived);
        connect(controller, &Controllers::XmppChatController::roomsChanged, this, &ChatRoomsFilter::roomsChanged);
    }
}

void ChatRoomsFilter::clearAndFetchRooms()
{
    m_Rooms->clear();
    if (!m_Controller) {
        LOG_WARNING() << "Chat rooms: no chat controller; no rooms fetched";
        return;
    }
    setFetching(true);
    m_Controller->requestRooms();
}

void ChatRoomsFilter::joinRoom(const QString& jid)
{
    // The address is trimmed and lower-cased, and only an exact match with a room row of the
    // source model is joined, whether that row is filtered out or not; group rows never match.
    const QString room = jid.trimmed().toLower();
    bool listed = false;
    for (int row = 0; row < m_Rooms->rowCount() && !listed; ++row)
        listed = !m_Rooms->isGroupRow(row) && m_Rooms->jidAt(row) == room;
    if (!listed || !m_Controller) {
        // At most 200 characters of the given text reach the log.
        LOG_WARNING() << "Chat rooms: \"" << jid.left(200) << "\" is no room of the list; not joined";
        return;
    }
    m_Controller->joinRoom(room);
}

bool ChatRoomsFilter::isGroupRow(int row) const
{
    const QModelIndex at = index(row, 0);
    // The row is one of this proxy's rows, so a filtered-out or out-of-range row reads as not a
    // group.
    return at.isValid() && at.data(ChatRoomsModel::IsGroupRole).toBool();
}

bool ChatRoomsFilter::nameMatches(int sourceRow) const
{
    // An empty pattern lets every room through.
    const QRegExp pattern = filterRegExp();
    if (pattern.isEmpty())
        return true;
    const QString name = m_Rooms->index(sourceRow).data(ChatRoomsModel::NameRole).toString();
    return pattern.indexIn(name) >= 0;
}

bool ChatRoomsFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (sourceParent.isValid())
        return false;
    if (!m_Rooms->isGroupRow(sourceRow))
        return nameMatches(sourceRow);
    // A group row stays while a room under it does.
    for (int row = sourceRow + 1; row < m_Rooms->rowCount() && !m_Rooms->isGroupRow(row); ++row) {
        if (nameMatches(row))
            return true;
    }
    return false;
}

void ChatRoomsFilter::roomsReceived(const QVariantList& rooms)
{
    // Marks the list as fetched, so later roomsChanged() signals ask for it again.
    m_Fetched = true;
    m_Rooms->setRooms(rooms);
    setFetching(false);
}

void ChatRoomsFilter::roomsChanged()
{
    // Only a list already asked for follows the service's changes.
    if (m_Fetched && m_Controller)
        m_Controller->requestRooms();
}

void ChatRoomsFilter::setFetching(bool fetching)
{
    if (m_Fetching == fetching)
        return;
    m_Fetching = fetching;
    emit fetchingRoomsChanged();
}

} // namespace Models
} // namespace Vyx
