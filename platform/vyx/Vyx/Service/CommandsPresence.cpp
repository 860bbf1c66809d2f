// The command table: messages, contacts' presence, location and devices, chat
// rooms made by others; the user's roster changed from elsewhere.

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Areas/ContactsArea.h>
#include <Vyx/Service/Areas/PresenceArea.h>
#include <Vyx/Service/CommandParts.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>

#include <QRegularExpression>

namespace Vyx {
namespace Service {
namespace CommandParts {

namespace {

// The longest name a room made by a scenario may have.
const int MaxRoomNameLength = 200;

// Registers script commands that act as remote parties and as the user's other programs: incoming
// messages, a contact's presence, location and devices, a presence for the whole directory, public
// rooms made by others, and roster changes. Each block builds a Command from its name, usage, help
// text, flags, argument checks and fallback refusal message, then attaches a run lambda and
// appends it to the table passed in. The run lambdas read the words that have already been checked
// from CommandCall::arguments. They pass them on to the script, or to an area of the service. The
// small predicates at the top act as extra argument filters through where().
bool isPresence(const QString& text)
{
    // presenceNumber gives zero for text it does not accept. This filter applies on top of the
    // 1-to-19 range check that the presence arguments already carry.
    return presenceNumber(text) != 0;
}

bool isDevice(const QString& text)
{
    // This is the filter for each device word. The devices command later dereferences deviceFrom's
    // result without a test, so it relies on this check having passed for every word.
    return deviceFrom(text).has_value();
}

bool isRoomAddress(const QString& text)
{
    static const QRegularExpression address(QStringLiteral("^[^\\s@<>\"'/]+@[^\\s@<>\"'/]+$"));
    // The length test comes first and short-circuits, so texts over 1024 characters never reach
    // the regular expression.
    return text.size() <= 1024 && address.match(text).hasMatch();
}

} // namespace

void addPresenceCommands(QList<Command>& t)
{
    {
        Command c = command(QStringLiteral("message"), QStringLiteral("<from> <text>"),
                            QStringLiteral("a remote party writes; makes a chat object"),
                            Command::NeedsSession | Command::MakesObject, {Arg::word(), Arg::word().rest()},
                            QStringLiteral("message needs an address and a text"));
        c.run = [](CommandCall& call) {
            // The first word is the sender and the rest is the text. The value sendMessage returns
            // is kept as the call's objectId.
            call.objectId = call.script->sendMessage(call.arguments.first(), textFrom(call, 1), call.account);
        };
        t.append(c);
    }
    {
        // The number must pass both the 1-to-19 range and isPresence. Everything after it, blanks
        // included, is the optional status text.
        Command c = command(QStringLiteral("presence"), QStringLiteral("<contact> <1-19> [status text]"),
                            QStringLiteral("the contact's presence changes; every session watching it sees it"),
                            Command::NeedsSession,
                            {Arg::word(), Arg::integer(1, 19).where(isPresence), Arg::word().optional().rest()},
                            QStringLiteral("presence needs a contact and a number from 1 to 19"));
        c.run = [](CommandCall& call) {
            call.script->setPresence(call.arguments.at(0), presenceNumber(call.arguments.at(1)), textFrom(call, 2),
                                     call.account);
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("location"), QStringLiteral("<contact> [text]"),
                            QStringLiteral("the contact's own location changes (no text: none); every session "
                                           "watching it sees it with the presence"),
                            Command::NeedsSession, {Arg::text(1), Arg::word().optional().rest()},
                            QStringLiteral("location needs a contact"));
        // Everything from the second word on is the location. Only the contact is given to
        // setLocation with it, not the account.
        c.run = [](CommandCall& call) { call.script->setLocation(call.arguments.at(0), textFrom(call, 1)); };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("devices"), QStringLiteral("<contact> [name[:1-19[:status text]]...]"),
                            QStringLiteral("the contact's signed-in devices change (none: no device), each with "
                                           "its presence (10 when not given) and status text; quote a device "
                                           "whose status has blanks"),
                            Command::NeedsSession,
                            {Arg::text(1), Arg::word().where(isDevice).optional().rest().orSay(
                                               QStringLiteral("devices: \"%1\" is no device (name of 1 to ")
                                               + QString::number(MaxDeviceNameLength)
                                               + QStringLiteral(" characters, then optionally :1-19 and :status "
                                                                "text)"))},
                            QStringLiteral("devices needs a contact"));
        // Runs after the per-word checks. The first word is the contact, so size minus one is the
        // device count. A contact plus three devices gives size 4, a count of 3, which is refused
        // only if above MaxDevices. An empty return accepts the list.
        c.rule = [](const QStringList& a) {
            return a.size() - 1 > MaxDevices ? QStringLiteral("devices takes at most %1 devices").arg(MaxDevices)
                                             : QString();
        };
        c.run = [](CommandCall& call) {
            QList<Device> devices;
            // Starts at index 1 to skip the contact. Every word here passed isDevice, so
            // deviceFrom's optional is dereferenced directly. With no device words the list stays
            // empty, which the help text calls no device.
            for (int i = 1; i < call.arguments.size(); ++i)
                devices.append(*deviceFrom(call.arguments.at(i)));
            call.script->setDevices(call.arguments.at(0), devices);
        };
        t.append(c);
    }
    {
        Command c = command(
            QStringLiteral("presence-everyone"), QStringLiteral("<1-19> [status text]"),
            QStringLiteral("every directory contact takes the presence at once; each session hears of it in one event"),
            Command::NeedsSession, {Arg::integer(1, 19).where(isPresence), Arg::word().optional().rest()},
            QStringLiteral("presence-everyone needs a number from 1 to 19"));
        c.run = [](CommandCall& call) {
            // Goes straight to the presence area with no contact and no account. One call changes
            // every directory contact.
            PresenceArea::changeEveryone(call.service, presenceNumber(call.arguments.at(0)), textFrom(call, 1));
        };
        t.append(c);
    }
    {
        // Runs without a session. The room word must pass isRoomAddress, and the name must have 1
        // to MaxRoomNameLength characters; otherwise its orSay text is the refusal.
        Command c = command(
            QStringLiteral("room-created"), QStringLiteral("<room> \"<name>\""),
            QStringLiteral("someone made a public chat room (new@conference.demo.tavo); every "
                           "signed-in program is told that the rooms changed"),
            Command::None,
            {Arg::word().where(isRoomAddress),
             Arg::text(1, MaxRoomNameLength)
                 .joined()
                 .orSay(QStringLiteral("room-created needs a name of 1 to %1 characters").arg(MaxRoomNameLength))},
            QStringLiteral("room-created needs a room address and a name"));
        c.run = [](CommandCall& call) {
            // Lower-cased so that addresses differing only in case find the same room and are
            // stored in one form.
            const QString jid = call.arguments.first().toLower();
            const QString name = textFrom(call, 1);
            // A room that already exists is left as it is and only logged; the script run goes on.
            if (ChatsArea::findRoom(call.service, jid)) {
                LOG_WARNING() << "Script: the room \"" << jid << "\" exists already; no room made";
                return;
            }
            // Without a call account, the conference domain becomes the room's owner.
            const QString owner = call.account.isEmpty() ? ChatsArea::conferenceDomain() : call.account;
            ChatsArea::createRoom(call.service, jid, owner, {{QStringLiteral("name"), name}});
            // The room is created and the world marked changed before the announcement, so
            // programs told that the rooms changed can find the new room.
            call.service->notifyWorldChanged();
            ChatsArea::announceRoomsChanged(call.service);
        };
        t.append(c);
    }
}

// Each command here applies to every account that accountsFor yields for the call's account, not
// just one.
void addContactCommands(QList<Command>& t)
{
    {
        // Another device of the user adds a contact.
        Command c = command(QStringLiteral("contact-added"), QStringLiteral("\"<name>\" <address>"),
                            QStringLiteral("another device of the user adds a contact; every session of the "
                                           "account sees it"),
                            Command::NeedsSession, {Arg::text(0, 1024), Arg::text(1, 1024)},
                            QStringLiteral("contact-added needs a name and an address of 1 to 1024 characters"));
        // The name may be empty (0 to 1024 characters), but the address needs at least one
        // character. Both go to addContactFor as given, and a non-empty return is its refusal
        // reason.
        c.run = [](CommandCall& call) {
            // A refusal is logged for that account only, and the loop goes on with the next
            // account.
            for (const QString& account : accountsFor(call.service, call.account)) {
                const QString refused
                    = ContactsArea::addContactFor(call.service, account, call.arguments.at(0), call.arguments.at(1));
                if (!refused.isEmpty())
                    LOG_WARNING() << "Script: contact-added for " << account << ": " << refused;
            }
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("contacts-read-only"), QStringLiteral("on|off"),
                            QStringLiteral("the roster refuses every change (on) or takes them again (off)"),
                            Command::NeedsSession, {Arg::choice(onOff())},
                            QStringLiteral("contacts-read-only needs on or off"));
        c.run = [](CommandCall& call) {
            // The same flag reaches every account: "on" makes the roster read-only, "off" clears
            // it.
            for (const QString& account : accountsFor(call.service, call.account))
                ContactsArea::setReadOnly(call.service, account, call.arguments.first() == QLatin1String("on"));
        };
        t.append(c);
    }
    {
        // Any q value for a group, as another program of the account might
        // leave it: repeated and far-off values are ordered stably.
        Command c = command(QStringLiteral("group-q"), QStringLiteral("<group id> <q>"),
                            QStringLiteral("gives the account's group a q value (its place among the groups)"),
                            Command::NeedsSession, {Arg::integer(), Arg::integer()},
                            QStringLiteral("group-q needs a group id and a whole number"));
        c.run = [](CommandCall& call) {
            for (const QString& account : accountsFor(call.service, call.account)) {
                // Both numbers are unbounded integers, negatives included. When setGroupQ returns
                // false the account has no group with that id; this is logged and the loop
                // continues.
                if (!ContactsArea::setGroupQ(call.service, account, call.arguments.at(0).toInt(),
                                             call.arguments.at(1).toInt()))
                    LOG_WARNING() << "Script: group-q for " << account << ": no group " << call.arguments.at(0);
            }
        };
        t.append(c);
    }
}

} // namespace CommandParts
} // namespace Service
} // namespace Vyx
