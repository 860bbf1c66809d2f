#pragma once

#include "XmppToldMessages.h"

#include <Vyx/Backend/Envelope.h>

#include <QObject>
#include <QPointer>

#include <functional>

class QXmppClient;
class QXmppMessage;

namespace Vyx {
namespace Xmpp {

class XmppArchive;
class XmppRooms;

// The one-to-one chats of the area "chats" over XMPP: messages with their
// ids and the server's times (delayed delivery), and chat-state typing
// notices, both ways; with an occupant of a room the user is in, in private
// through the room ("room/nick"). Copies of the user's messages from their
// other programs and the archive's history come through XmppArchive when
// the server offers them. Each message is told once (ToldMessages: a copy
// is the same sender, id and body; a reused id with another body is
// another message); a text cut for length carries "cut", the count of the
// characters cut, and the log says so, naming the sender. Room messages
// have their own path (XmppRooms).
class XmppChats : public QObject
{
    Q_OBJECT

public:
    using Sink = std::function<void(const Backend::Event& event)>;

    // The longest message text sent or kept (the chats area's limit).
    static constexpr int MaxTextLength = 64 * 1024;

    // `rooms` outlives this.
    XmppChats(QXmppClient* client, const QString& account, XmppRooms* rooms, Sink sink, QObject* parent = nullptr);
    ~XmppChats() override;

    // The chat and session of a one-to-one chat with `peer` (a bare address,
    // or a room's address and an occupant's nick).
    static QString chatIdOf(const QString& peer);
    static QString sessionIdOf(const QString& peer);

    // send, typing (without a target), open, close and delete-history.
    Backend::Reply handle(const Backend::Request& request);
    // A message the client received.
    void receive(const QXmppMessage& message);

private:
    // A one-to-one message or typing notice with `peer` as an event; `sent`
    // when the user wrote it (elsewhere), `archived` when the archive
    // brought it.
    void tell(const QXmppMessage& message, const QString& peer, bool sent, bool archived);
    // Where a chat message to `to` goes: an occupant's "room/nick" of a room
    // the user is in, else the bare address.
    QString addressee(const QString& to) const;
    void markPrivate(QXmppMessage& message) const;

    QPointer<QXmppClient> m_Client;
    QString m_Account;
    XmppRooms* m_Rooms = nullptr;
    XmppArchive* m_Archive = nullptr;
    Sink m_Sink;
    quint64 m_NextMessage = 0;
    ToldMessages m_Told; // every one-to-one message told
};

} // namespace Xmpp
} // namespace Vyx
