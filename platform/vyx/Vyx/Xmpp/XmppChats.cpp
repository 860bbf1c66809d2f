/*
 * Turns one-to-one chat requests into XMPP chat messages, and incoming messages into chat events,
 * both for plain contacts and for room occupants written to in private. Requests come through
 * handle(), live messages through receive(), and history through the XmppArchive made here, which
 * calls back for each message it yields; all three paths end in tell(), which emits through the
 * sink. XmppRooms is consulted on every path, so traffic of the room itself stays out. m_Told
 * remembers what the user sent, so a later copy with the same sender, id and body is not told
 * twice.
 */
#include "XmppChats.h"

#include "XmppArchive.h"
#include "XmppReplies.h"
#include "XmppRooms.h"
#include "XmppText.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>

#include <Hyl/Core/Logging/Log.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QUuid>

#include <QXmppClient.h>
#include <QXmppElement.h>
#include <QXmppMessage.h>
#include <QXmppUtils.h>

namespace Vyx {
namespace Xmpp {

namespace ChatsWords = Backend::Vocabulary::Chats;
using Replies::notOffered;
using Replies::ok;
using Replies::refused;

XmppChats::XmppChats(QXmppClient* client, const QString& account, XmppRooms* rooms, Sink sink, QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Account(account)
    , m_Rooms(rooms)
    , m_Sink(std::move(sink))
{
    // Archive results go through the same tell() as live messages, with the sent and archived
    // flags given by the archive.
    m_Archive = new XmppArchive(
        client, m_Account,
        [this](const QXmppMessage& message, const QString& peer, bool sent, bool archived) {
            if (!m_Rooms->isRoom(peer)) // copies of private chats through rooms are left out
                tell(message, peer, sent, archived);
        },
        this);
}

XmppChats::~XmppChats() = default;

QString XmppChats::chatIdOf(const QString& peer)
{
    return QStringLiteral("chat:") + peer;
}

QString XmppChats::sessionIdOf(const QString& peer)
{
    return QStringLiteral("xmpp-session:") + peer;
}

Backend::Reply XmppChats::handle(const Backend::Request& request)
{
    if (!m_Client)
        return refused(QStringLiteral("no connection"));
    // The text is refused, not cut, when it is empty or over MaxTextLength. A fresh UUID id lets
    // the echo of this message be matched in m_Told, which is filled only after sendPacket
    // succeeds.
    if (request.verb == ChatsWords::Verb::Send) {
        const QString to = addressee(request.arguments.value(ChatsWords::Field::To).toString());
        const QString text = request.arguments.value(Backend::Keys::Text).toString();
        if (to.isEmpty() || text.isEmpty())
            return refused(QStringLiteral("a chat message needs an address and a text"));
        if (text.size() > MaxTextLength)
            return refused(QStringLiteral("a chat message may have at most %1 characters").arg(MaxTextLength));
        QXmppMessage message(QString(), to, text);
        message.setType(QXmppMessage::Chat);
        message.setState(QXmppMessage::Active);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        message.setId(id);
        markPrivate(message);
        if (!m_Client->sendPacket(message))
            return refused(QStringLiteral("the message could not be sent"));
        m_Told.remember(to, m_Account, id, text);
        return ok({{ChatsWords::Field::Chat, chatIdOf(to)},
                   {Backend::Keys::Session, sessionIdOf(to)},
                   {Backend::Keys::Id, id},
                   {Backend::Keys::Time, QDateTime::currentMSecsSinceEpoch()}});
    }
    // Only a typing request without a target is a chat typing notice; one with a target falls
    // through to notOffered. Composing is sent for true and Paused for false, and the send result
    // is not checked.
    if (request.verb == ChatsWords::Verb::Typing && request.target.isEmpty()) {
        const QString to = addressee(request.arguments.value(ChatsWords::Field::To).toString());
        if (to.isEmpty())
            return refused(QStringLiteral("a typing notice needs an address"));
        QXmppMessage message(QString(), to);
        message.setType(QXmppMessage::Chat);
        message.setState(request.arguments.value(ChatsWords::Field::Typing).toBool() ? QXmppMessage::Composing
                                                                                     : QXmppMessage::Paused);
        markPrivate(message);
        m_Client->sendPacket(message);
        return ok();
    }
    // Opening a chat fetches the history for the bare address from the archive; the messages
    // arrive later through tell().
    if (request.verb == ChatsWords::Verb::Open) {
        const QString with
            = QXmppUtils::jidToBareJid(request.arguments.value(ChatsWords::Field::To).toString().trimmed());
        if (with.isEmpty())
            return refused(QStringLiteral("a chat needs an address"));
        m_Archive->fetch(with);
        return ok();
    }
    if (request.verb == ChatsWords::Verb::Close || request.verb == ChatsWords::Verb::DeleteHistory)
        return ok(); // the server keeps no chats of ours
    return notOffered(request);
}

void XmppChats::receive(const QXmppMessage& message)
{
    // The sender's bare address, lowercased, is what plain chats are keyed by.
    const QString from = QXmppUtils::jidToBareJid(message.from()).toLower();
    if (message.type() == QXmppMessage::Error) {
        LOG_WARNING() << "XMPP: a message to " << from.left(256)
                      << " came back as an error: " << message.error().text().left(256);
        return;
    }
    if (message.type() == QXmppMessage::GroupChat || message.type() == QXmppMessage::Headline)
        return; // rooms have their own path; headlines are no chat
    // An occupant of a room the user is in, in private.
    const QString occupant = m_Rooms->privateAddress(message.from());
    if (!occupant.isEmpty()) {
        tell(message, occupant, false, false);
        return;
    }
    if (m_Rooms->isRoom(from))
        return; // the room itself, or the user's own place in it
    // Empty senders, the user's own account and addresses without '@' are not chats.
    if (from.isEmpty() || from == m_Account || !from.contains(QLatin1Char('@')))
        return;
    tell(message, from, false, false);
}

// A room occupant's address is kept as XmppRooms gives it; any other address loses its resource
// and is lowercased.
QString XmppChats::addressee(const QString& to) const
{
    const QString trimmed = to.trimmed();
    const QString occupant = m_Rooms->privateAddress(trimmed);
    return occupant.isEmpty() ? QXmppUtils::jidToBareJid(trimmed).toLower() : occupant;
}

void XmppChats::markPrivate(QXmppMessage& message) const
{
    // A private message through a room says so (multi-user chat's user
    // extension), as other clients expect.
    if (!m_Rooms->isRoom(QXmppUtils::jidToBareJid(message.to())))
        return;
    // setExtensions replaces the message's extensions with this one element.
    QXmppElement x;
    x.setTagName(QStringLiteral("x"));
    x.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://jabber.org/protocol/muc#user"));
    message.setExtensions({x});
}

void XmppChats::tell(const QXmppMessage& message, const QString& peer, bool sent, bool archived)
{
    const QVariantMap where{{Backend::Keys::Session, sessionIdOf(peer)}, {Backend::Keys::Peer, peer}};
    // A message without a body is at most a chat state. It is told as typing only when it is live,
    // incoming and has a state; Composing means typing and any other state means not.
    if (message.body().isEmpty()) {
        // Typing elsewhere is no typing here.
        if (message.state() == QXmppMessage::None || sent || archived)
            return;
        QVariantMap data = where;
        data.insert(Backend::Keys::From, peer);
        data.insert(ChatsWords::Field::Typing, message.state() == QXmppMessage::Composing);
        m_Sink(Backend::Event{ChatsWords::Area, ChatsWords::Event::Typing, chatIdOf(peer), data});
        return;
    }
    // The server's time when it kept the message for us (delayed delivery,
    // or the archive's).
    const QDateTime stamp = message.stamp();
    // Without a server stamp, the time of receipt is used.
    const qint64 time = stamp.isValid() ? stamp.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    QString id = message.id().left(256);
    // Example: an archived message without an id gets "archived-" plus the first 24 hex characters
    // of SHA-1 over peer, time and body, so fetching the history again yields the same id. A live
    // message without an id gets "xmpp-<time>-<counter>", which differs each time.
    if (id.isEmpty() && archived) {
        // The same archived message gets the same id every time.
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(peer.toUtf8());
        hash.addData(QByteArray::number(time));
        hash.addData(message.body().toUtf8());
        id = QStringLiteral("archived-") + QString::fromLatin1(hash.result().toHex().left(24));
    }
    if (id.isEmpty())
        id = QStringLiteral("xmpp-%1-%2").arg(time).arg(++m_NextMessage);
    // Told once: a copy of a message told before (the same sender, id and
    // body) is left out, another message under a reused id is not.
    const QString toldId = m_Told.take(peer, sent ? m_Account : peer, id, message.body());
    // A null result means this message was told already, so it is dropped.
    if (toldId.isNull())
        return;
    // plainLogged fills cut, and only a positive value is passed on in the cut field.
    int cut = 0;
    const QString text = Text::plainLogged(message.body(), MaxTextLength, "a message", sent ? m_Account : peer, &cut);
    QVariantMap data = where;
    data.insert(Backend::Keys::Id, toldId);
    data.insert(Backend::Keys::From, sent ? m_Account : peer);
    data.insert(Backend::Keys::Text, text);
    data.insert(Backend::Keys::Time, time);
    if (cut > 0)
        data.insert(ChatsWords::Field::Cut, cut);
    if (sent)
        data.insert(ChatsWords::Field::Sent, true);
    m_Sink(Backend::Event{ChatsWords::Area, ChatsWords::Event::Message, chatIdOf(peer), data});
}

} // namespace Xmpp
} // namespace Vyx
