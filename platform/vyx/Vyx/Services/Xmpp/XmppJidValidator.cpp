/*
 * Sorts room addresses by the prefix of their user part and builds ad-hoc group-chat addresses;
 * getRoomType checks validity first, while isAdHocGroupChat looks at the prefix alone.
 */
#include "XmppJidValidator.h"

#include <Vyx/Utils/Jid.h>

namespace Vyx {
namespace Services {
namespace Xmpp {

namespace {
const QString AdHocPrefix = QStringLiteral("groupchat-");
const QString MyRoomPrefix = QStringLiteral("myroom-");

// A full address gives its user part through Jid::user; a bare name is trimmed and lower-cased, so
// " Groupchat-7 " matches AdHocPrefix.
QString userPart(const QString& room)
{
    return room.contains(QLatin1Char('@')) ? Vyx::Utils::Jid::user(room) : room.trimmed().toLower();
}
} // namespace

XmppJidValidator::XmppJidValidator(QObject* parent)
    : QObject(parent)
{}

int XmppJidValidator::getRoomType(const QString& room, bool* valid) const
{
    const QString user = userPart(room);
    // A bare name only has to be non-empty; an address with '@' must also pass Jid::isValid.
    const bool ok = !user.isEmpty() && (!room.contains(QLatin1Char('@')) || Vyx::Utils::Jid::isValid(room));
    if (valid)
        *valid = ok;
    if (!ok)
        return NotARoom;
    if (user.startsWith(AdHocPrefix))
        return AdHocGroupChat;
    if (user.startsWith(MyRoomPrefix))
        return MyRoomChat;
    return PersistentRoom;
}

bool XmppJidValidator::isAdHocGroupChat(const QString& room)
{
    return userPart(room).startsWith(AdHocPrefix);
}

QString XmppJidValidator::adHocRoomAddress(const QString& conferenceDomain, const QString& unique)
{
    return AdHocPrefix + unique.toLower() + QLatin1Char('@') + conferenceDomain.toLower();
}

} // namespace Xmpp
} // namespace Services
} // namespace Vyx
