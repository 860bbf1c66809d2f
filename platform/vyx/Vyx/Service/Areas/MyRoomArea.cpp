/*
 * Serves the account's personal meeting room: room data and title from the demo data, a guest
 * link, guests knocking at rooms, and errors reported by scripts. Scenario settings are kept per
 * account in the world's my-room area map: the link override, reply delay, forced failure, reset
 * count and waiting guests. The demo data's myRoom map supplies defaults, and guestLink reads the
 * world first, then the demo data. Static setters write to each account from accountsMeant and
 * call notifyWorldChanged. Reports and guest events go to every open connection of those accounts
 * through sendToAccounts, and handle answers admit, refuse, start-my-room, guest-link and
 * reset-guest-link.
 */
#include "MyRoomArea.h"

#include "ChatsArea.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

namespace MyRoomWords = Vyx::Backend::Vocabulary::MyRoom;

namespace Vyx {
namespace Service {

namespace {

// Key of the guest link inside the demo data's myRoom map, separate from the link field kept in
// the world.
const QString GuestLinkKey = QStringLiteral("guestLink");

// A text of at most MaxTextLength characters, else empty.
QString textOf(const QVariant& value)
{
    // Only genuine strings pass; a number or any other type is refused rather than converted.
    if (value.userType() != QMetaType::QString)
        return QString();
    const QString text = value.toString();
    return text.size() <= MyRoomArea::MaxTextLength ? text : QString();
}

void sendToAccounts(Service* service, const QString& account, const Backend::Event& event)
{
    // Sends the same event to every open connection of each account that accountsMeant returns.
    for (const QString& name : service->accountsMeant(account))
        for (Connection* connection : service->openConnections(name))
            connection->send(event);
}

} // namespace

QVariantMap MyRoomArea::roomData(const QVariantMap& data)
{
    QVariantMap room;
    // Only the numeric keys from FirstKey to LastKey are looked up, as decimal strings; title,
    // guestLink and any other key never reach the result.
    for (int key = MyRoomWords::Value::FirstKey; key <= MyRoomWords::Value::LastKey; ++key) {
        const QVariant value = data.value(QString::number(key));
        if (!value.isValid())
            continue;
        // There are three cases. A text within the limit is kept. A value whose string form is
        // non-empty but fails textOf, because it is too long or not a string (a number, say), is
        // logged and dropped. An empty string, or a value with no string form, is dropped
        // silently.
        const QString text = textOf(value);
        if (text.isEmpty() && !value.toString().isEmpty())
            LOG_WARNING() << "My room: key " << key << " is no text of at most " << MaxTextLength
                          << " characters; left out";
        else if (!text.isEmpty())
            room.insert(QString::number(key), text);
    }
    return room;
}

bool MyRoomArea::setGuestLink(Service* service, const QString& account, const QString& link)
{
    // The limit is checked before anything is stored, so a refused link changes no account; an
    // empty link is accepted and, once stored, hides the demo data's link.
    if (link.size() > MaxTextLength)
        return false;
    for (const QString& name : service->accountsMeant(account))
        service->world().account(name).areas[MyRoomWords::Area].insert(MyRoomWords::Field::Link, link);
    service->notifyWorldChanged();
    return true;
}

QString MyRoomArea::guestLink(Service* service, const QString& account)
{
    const QVariantMap state = service->world().account(account).areas.value(MyRoomWords::Area);
    // contains() rather than a non-empty test, so a stored empty link means none even when the
    // demo data has one.
    if (state.contains(MyRoomWords::Field::Link))
        return state.value(MyRoomWords::Field::Link).toString();
    if (const Account* data = service->data().findAccount(account))
        return textOf(data->myRoom.value(GuestLinkKey));
    return QString();
}

bool MyRoomArea::setGuestLinkDelay(Service* service, const QString& account, int ms)
{
    // The range is checked before any account is touched, so a refused delay changes nothing.
    if (ms < 0 || ms > MaxLinkDelayMs)
        return false;
    for (const QString& name : service->accountsMeant(account))
        service->world().account(name).areas[MyRoomWords::Area].insert(MyRoomWords::Field::LinkDelay, ms);
    service->notifyWorldChanged();
    return true;
}

void MyRoomArea::setGuestLinkFails(Service* service, const QString& account, bool fail)
{
    for (const QString& name : service->accountsMeant(account))
        service->world().account(name).areas[MyRoomWords::Area].insert(MyRoomWords::Field::LinkFails, fail);
    service->notifyWorldChanged();
}

int MyRoomArea::replyDelay(Connection* from, const Backend::Request& request) const
{
    // Only the two guest-link verbs are delayed, and only when a connection is given; an account
    // with no LinkDelay stored reads as 0.
    if (!from || (request.verb != MyRoomWords::Verb::GuestLink && request.verb != MyRoomWords::Verb::ResetGuestLink))
        return 0;
    return service()
        ->world()
        .account(from->accountName())
        .areas.value(MyRoomWords::Area)
        .value(MyRoomWords::Field::LinkDelay)
        .toInt();
}

bool MyRoomArea::reportMeetMeError(Service* service, const QString& account, const QString& session, int kind)
{
    // Kinds outside the vocabulary's range are refused and nothing is sent.
    if (kind < MyRoomWords::Value::FirstErrorKind || kind > MyRoomWords::Value::LastErrorKind)
        return false;
    sendToAccounts(
        service, account,
        Backend::Event{
            MyRoomWords::Area, MyRoomWords::Event::MeetMeError, session, {{MyRoomWords::Field::Kind, kind}}});
    return true;
}

bool MyRoomArea::reportKicked(Service* service, const QString& account, const QString& session, const QString& by)
{
    // Only the length of by is checked; an empty name passes.
    if (by.size() > MaxTextLength)
        return false;
    sendToAccounts(
        service, account,
        Backend::Event{MyRoomWords::Area, MyRoomWords::Event::Kicked, session, {{MyRoomWords::Field::By, by}}});
    return true;
}

bool MyRoomArea::guestKnocks(Service* service, const QString& account, const QString& room, const QString& name)
{
    if (room.isEmpty() || name.isEmpty() || room.size() > MaxTextLength || name.size() > MaxTextLength)
        return false;
    // Each meant account gets the name appended to that room's list in its waiting map, keeping
    // the knock order; a repeated name is appended again, not merged.
    for (const QString& owner : service->accountsMeant(account)) {
        QVariantMap& state = service->world().account(owner).areas[MyRoomWords::Area];
        QVariantMap waiting = state.value(MyRoomWords::Field::Waiting).toMap();
        QStringList names = waiting.value(room).toStringList();
        names.append(name);
        waiting.insert(room, names);
        state.insert(MyRoomWords::Field::Waiting, waiting);
    }
    // The world is updated for all accounts before any guest-waiting event is sent.
    service->notifyWorldChanged();
    sendToAccounts(
        service, account,
        Backend::Event{MyRoomWords::Area, MyRoomWords::Event::GuestWaiting, room, {{MyRoomWords::Field::Name, name}}});
    return true;
}

QStringList MyRoomArea::waitingGuests(Service* service, const QString& account, const QString& room)
{
    // Uses value() on the area map rather than operator[], so looking up an unknown room adds no
    // entry.
    return service->world()
        .account(account)
        .areas.value(MyRoomWords::Area)
        .value(MyRoomWords::Field::Waiting)
        .toMap()
        .value(room)
        .toStringList();
}

Backend::Reply MyRoomArea::handle(Connection* from, const Backend::Request& request)
{
    // Admit and refuse act only on the caller's own account, with request.target as the room; the
    // answered guest leaves the waiting list either way.
    if (request.verb == MyRoomWords::Verb::Admit || request.verb == MyRoomWords::Verb::Refuse) {
        const QString account = from->accountName();
        const QString name = request.arguments.value(MyRoomWords::Field::Name).toString();
        QVariantMap& state = service()->world().account(account).areas[MyRoomWords::Area];
        QVariantMap waiting = state.value(MyRoomWords::Field::Waiting).toMap();
        QStringList names = waiting.value(request.target).toStringList();
        // The first of that name: two guests may give the same one.
        if (name.isEmpty() || !names.contains(name))
            return error(request, QStringLiteral("no such guest waits"));
        // removeOne takes out only the first matching entry, so a second guest of the same name
        // keeps waiting; a room left without guests is removed from the map.
        names.removeOne(name);
        if (names.isEmpty())
            waiting.remove(request.target);
        else
            waiting.insert(request.target, names);
        state.insert(MyRoomWords::Field::Waiting, waiting);
        service()->notifyWorldChanged();
        const bool admitted = request.verb == MyRoomWords::Verb::Admit;
        // Every session of the account hears the answer, not only the one that sent the request.
        sendToAccounts(service(), account,
                       Backend::Event{MyRoomWords::Area,
                                      MyRoomWords::Event::GuestAnswered,
                                      request.target,
                                      {{MyRoomWords::Field::Name, name}, {MyRoomWords::Field::Admitted, admitted}}});
        return ok(request, {{MyRoomWords::Field::Name, name}});
    }
    if (request.verb == MyRoomWords::Verb::StartMyRoom) {
        // The account and both addresses are lowercased, so an own room given in another case
        // still counts as mine.
        const QString account = from->accountName().toLower();
        const QString own = ChatsArea::myRoomAddress(service(), account);
        const QString wanted = request.target.trimmed().toLower();
        // With no target the own room is used; a target of " Team@Rooms " becomes "team@rooms" and
        // is used as given.
        const QString room = wanted.isEmpty() ? own : wanted;
        if (room.isEmpty())
            return error(request, QStringLiteral("you have no room"));
        // An address must contain '@' and stay within the limit; the error quotes at most 200
        // characters of it.
        if (room.size() > MaxTextLength || !room.contains(QLatin1Char('@')))
            return error(request, QStringLiteral("\"%1\" is no room address").arg(room.left(200)));
        const bool mine = room == own;
        // The own room is there from the first start; another must exist.
        if (!ChatsArea::findRoom(service(), room)) {
            if (!mine)
                return error(request, QStringLiteral("no room \"%1\"").arg(room.left(200)));
            // Only the own room is created on demand, with the lowercased account as its owner.
            ChatsArea::createRoom(service(), room, account, {});
            service()->notifyWorldChanged();
        }
        return ok(request, {{MyRoomWords::Field::Room, room}, {MyRoomWords::Field::Own, mine}});
    }
    if (request.verb == MyRoomWords::Verb::GuestLink || request.verb == MyRoomWords::Verb::ResetGuestLink) {
        const QString account = from->accountName();
        QVariantMap& state = service()->world().account(account).areas[MyRoomWords::Area];
        // A scripted failure applies to both verbs and is checked before the link is read or
        // reset.
        if (state.value(MyRoomWords::Field::LinkFails).toBool())
            return error(request, QStringLiteral("the guest link service failed"));
        QString link = guestLink(service(), account);
        if (request.verb == MyRoomWords::Verb::ResetGuestLink) {
            if (link.isEmpty())
                return error(request, QStringLiteral("no guest link"));
            // A new key on the same room: the old link no longer works.
            const int resets = state.value(MyRoomWords::Field::LinkResets).toInt() + 1;
            // Any fragment and any earlier reset marker are stripped before the new counter is
            // added. With LinkResets 2, the link "base?k=1&reset=2#x" becomes "base?k=1&reset=3";
            // with no count stored, "base" becomes "base?reset=1".
            QString base = link.section(QLatin1Char('#'), 0, 0);
            for (const QLatin1String marker : {QLatin1String("&reset="), QLatin1String("?reset=")}) {
                const int at = base.indexOf(marker);
                if (at >= 0)
                    base.truncate(at);
            }
            link = base + (base.contains(QLatin1Char('?')) ? QLatin1String("&reset=") : QLatin1String("?reset="))
                   + QString::number(resets);
            // Both the counter and the new link go into the world, so later guest-link requests
            // return the reset link rather than the demo data's.
            state.insert(MyRoomWords::Field::LinkResets, resets);
            state.insert(MyRoomWords::Field::Link, link);
            service()->notifyWorldChanged();
        }
        return ok(request, {{MyRoomWords::Field::Link, link}});
    }
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
}

void MyRoomArea::sessionOpened(Connection* connection)
{
    const Account* data = service()->data().findAccount(connection->accountName());
    // Accounts without demo room data get no ready event.
    if (!data || data->myRoom.isEmpty())
        return;
    // guest-links is only a flag telling whether guestLink currently gives a non-empty text.
    connection->send(
        Backend::Event{MyRoomWords::Area,
                       MyRoomWords::Event::Ready,
                       QString(),
                       {{MyRoomWords::Field::Room, roomData(data->myRoom)},
                        {MyRoomWords::Field::Title, textOf(data->myRoom.value(MyRoomWords::Field::Title))},
                        {MyRoomWords::Field::GuestLinks, !guestLink(service(), connection->accountName()).isEmpty()}}});
}

} // namespace Service
} // namespace Vyx
