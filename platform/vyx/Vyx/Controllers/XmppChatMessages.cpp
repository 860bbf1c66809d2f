/*
 * Turns the maps the area "chats" sends into the chat's own values: messages, room lists and join
 * errors. Every function is static and keeps no state. message and roomMessage share timeOf and
 * cutOf, so a missing or bad time or cut count reads the same in one-to-one and room messages. A
 * value that fails conversion falls back to a default rather than failing the message.
 */
#include "XmppChatMessages.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Utils/Jid.h>

#include <Hyl/Core/Logging/Log.h>

#include <limits>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;

namespace Vyx {
namespace Controllers {

QDateTime XmppChatMessages::timeOf(const QVariantMap& data)
{
    bool ok = false;
    // toLongLong clears ok for a missing key or for text that is no number, so both fall back to
    // the local time, as do negative values.
    const qint64 ms = data.value(Backend::Keys::Time).toLongLong(&ok);
    // Years 1970 to 9999.
    if (!ok || ms < 0 || ms > 253402300799999LL)
        return QDateTime::currentDateTime();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

int XmppChatMessages::cutOf(const QVariantMap& data)
{
    bool ok = false;
    const qlonglong cut = data.value(ChatsWords::Field::Cut).toLongLong(&ok);
    // A count beyond int's range is clamped, not wrapped: 5000000000 becomes 2147483647.
    return ok && cut > 0 ? int(qMin<qlonglong>(cut, std::numeric_limits<int>::max())) : 0;
}

Data::Message::Data XmppChatMessages::message(const QVariantMap& data)
{
    // A sent message is the user's own, so its sender stays empty even when the map has a "from".
    const bool sent = data.value(ChatsWords::Field::Sent).toBool();
    Data::Message::Data message(
        data.value(Backend::Keys::Id).toString(), sent ? Data::Message::Sent : Data::Message::Received, timeOf(data),
        sent ? QString() : data.value(Backend::Keys::From).toString(), data.value(Backend::Keys::Text).toString());
    message.setCutLength(cutOf(data));
    return message;
}

Data::Message::Data XmppChatMessages::roomMessage(const QString& room, const QVariantMap& data)
{
    const QString from = data.value(Backend::Keys::From).toString();
    Data::Message::Data message(data.value(Backend::Keys::Id).toString(), Data::Message::Received, timeOf(data), from,
                                data.value(Backend::Keys::Text).toString());
    message.setCutLength(cutOf(data));
    QString nick = data.value(ChatsWords::Field::Nick).toString();
    // The resource of "from" becomes the nick only when its bare part equals this room, ignoring
    // case; otherwise the name stays empty.
    if (nick.isEmpty() && Vyx::Utils::Jid::toBare(from).compare(room, Qt::CaseInsensitive) == 0)
        nick = Vyx::Utils::Jid::resource(from);
    message.setSenderName(nick.left(1024));
    return message;
}

QVariantList XmppChatMessages::rooms(const QVariant& list)
{
    QVariantList rooms;
    for (const QVariant& item : list.toList()) {
        if (item.userType() != QMetaType::QVariantMap) {
            LOG_WARNING() << "Chat rooms: an entry that is no map left out";
            continue;
        }
        const QVariantMap in = item.toMap();
        const QString jid = in.value(ChatsWords::Field::Jid).toString().trimmed();
        // Trimming first makes an address of only spaces count as empty.
        if (jid.isEmpty() || !jid.contains(QLatin1Char('@')) || jid.size() > 1024) {
            LOG_WARNING() << "Chat rooms: an entry without a room address left out";
            continue;
        }
        // Only these five keys are kept, other keys of the entry are dropped, and missing flags
        // read as false.
        rooms.append(QVariantMap{{ChatsWords::Field::Jid, jid},
                                 {ChatsWords::Field::Name, in.value(ChatsWords::Field::Name).toString().left(1024)},
                                 {ChatsWords::Field::Owner, in.value(ChatsWords::Field::Owner).toString()},
                                 {ChatsWords::Field::Public, in.value(ChatsWords::Field::Public).toBool()},
                                 {ChatsWords::Field::Mine, in.value(ChatsWords::Field::Mine).toBool()}});
    }
    return rooms;
}

ChatError::ChatRoomJoinError XmppChatMessages::joinErrorOf(const QString& kind)
{
    if (kind == ChatsWords::Value::PasswordRequired)
        return ChatError::PasswordRequired;
    if (kind == ChatsWords::Value::WrongPassword)
        return ChatError::WrongPassword;
    if (kind == ChatsWords::Value::MembersOnly)
        return ChatError::MembersOnly;
    if (kind == ChatsWords::Value::Banned)
        return ChatError::Banned;
    if (kind == ChatsWords::Value::NotFound)
        return ChatError::RoomNotFound;
    // Any other word, an empty one included, reads as ServiceUnavailable.
    return ChatError::ServiceUnavailable;
}

} // namespace Controllers
} // namespace Vyx
