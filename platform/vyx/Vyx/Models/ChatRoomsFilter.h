#pragma once

#include <QPointer>
#include <QSortFilterProxyModel>

namespace Vyx {
namespace Controllers {
class XmppChatController;
}
namespace Models {

class ChatRoomsModel;

// The rooms list the main window shows: the chat controller's rooms
// (ChatRoomsModel), filtered by the search text taken literally (the window
// sets an escaped pattern, letter case not counting) on the room's name. A
// group row stays while any room of its group does.
class ChatRoomsFilter : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool fetchingRooms READ fetchingRooms NOTIFY fetchingRoomsChanged)

public:
    explicit ChatRoomsFilter(Controllers::XmppChatController* controller, QObject* parent = nullptr);

    ChatRoomsModel* rooms() const { return m_Rooms; }
    bool fetchingRooms() const { return m_Fetching; }

    // Empties the list and asks the service for the rooms again.
    Q_INVOKABLE void clearAndFetchRooms();
    // Enters the room (a room row's address; anything else is refused with a
    // line in the log).
    Q_INVOKABLE void joinRoom(const QString& jid);
    // Whether the row of this list is a group row.
    Q_INVOKABLE bool isGroupRow(int row) const;

signals:
    void fetchingRoomsChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void roomsReceived(const QVariantList& rooms);
    void roomsChanged();
    bool nameMatches(int sourceRow) const;
    void setFetching(bool fetching);

    QPointer<Controllers::XmppChatController> m_Controller;
    ChatRoomsModel* m_Rooms = nullptr;
    bool m_Fetching = false;
    bool m_Fetched = false;
};

} // namespace Models
} // namespace Vyx
