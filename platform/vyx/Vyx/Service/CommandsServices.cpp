// The command table: the directory search, presence rules, call services,
// the user's demo conference and scripted room occupants.

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Service/Areas/CallServicesArea.h>
#include <Vyx/Service/Areas/CallsConference.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Areas/PresenceRulesArea.h>
#include <Vyx/Service/Areas/SearchArea.h>
#include <Vyx/Service/CommandParts.h>
#include <Vyx/Service/Service.h>

namespace Vyx {
namespace Service {
namespace CommandParts {

namespace {

// Directory search: types 1 telephony, 2 whole directory, 6 address book, 7 corporate.
Argument searchType()
{
    // Registers script commands that steer simulated services: the directory search for each type,
    // contact synchronisation, loading and saving presence rules, call services, a demo conference
    // and scripted room occupants. Most of them are fault or timing switches. Their run lambda
    // looks up the area on the service with of() and, if one is returned, sets a delay, batch
    // size, availability or one-shot failure there. The directory types are kept as the strings
    // "1", "2", "6" and "7" in the choice, and toInt turns them into numbers when the area is
    // called. Refusals reported by the areas are logged as warnings and never stop the script.
    return Arg::choice({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("6"), QStringLiteral("7")});
}

bool isCallService(const QString& text)
{
    // Accepts an id only when CallServicesArea::knownServices contains its integer value, a check
    // on top of the integer argument.
    return CallServicesArea::knownServices().contains(text.toInt());
}

} // namespace

// Every command here except conference is Command::None, so they act without a session, either on
// the service as a whole or on a named account.
void addServiceCommands(QList<Command>& t)
{
    {
        // The delay is in milliseconds, with a lower bound of 0 and no upper bound; the type picks
        // which directory is slowed.
        Command c = command(QStringLiteral("search-delay"), QStringLiteral("<type> <ms>"),
                            QStringLiteral("the directory of the type answers its queries after that many ms"),
                            Command::None, {searchType(), Arg::integer(0)},
                            QStringLiteral("search-delay needs a type (1, 2, 6 or 7) and milliseconds"));
        c.run = [](CommandCall& call) {
            // When of() returns null, the command does nothing and reports nothing. The same
            // pattern repeats in the search, sync and rules commands.
            if (SearchArea* area = SearchArea::of(call.service))
                area->setDelay(call.arguments.at(0).toInt(), call.arguments.at(1).toInt());
        };
        t.append(c);
    }
    {
        // The batch size must be at least 1; 0 or a negative count is refused before run.
        Command c = command(QStringLiteral("search-batch"), QStringLiteral("<type> <n>"),
                            QStringLiteral("the directory of the type sends its results n at a time"), Command::None,
                            {searchType(), Arg::integer(1)},
                            QStringLiteral("search-batch needs a type (1, 2, 6 or 7) and a count of at least 1"));
        c.run = [](CommandCall& call) {
            if (SearchArea* area = SearchArea::of(call.service))
                area->setBatch(call.arguments.at(0).toInt(), call.arguments.at(1).toInt());
        };
        t.append(c);
    }
    {
        // The text is marked optional. Everything after the code is read with textFrom as one
        // text, blanks included.
        Command c = command(QStringLiteral("search-fail"), QStringLiteral("<type> <code> \"<text>\""),
                            QStringLiteral("the next query of the type fails with the code and text"), Command::None,
                            {searchType(), Arg::integer(0), Arg::word().optional().rest()},
                            QStringLiteral("search-fail needs a type (1, 2, 6 or 7), a code and a text"));
        c.run = [](CommandCall& call) {
            if (SearchArea* area = SearchArea::of(call.service))
                area->failNext(call.arguments.at(0).toInt(), call.arguments.at(1).toInt(), textFrom(call, 2));
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("search-available"), QStringLiteral("<type> on|off"),
                            QStringLiteral("the directory of the type becomes reachable or unreachable"), Command::None,
                            {searchType(), Arg::choice(onOff())},
                            QStringLiteral("search-available needs a type (1, 2, 6 or 7) and on or off"));
        c.run = [](CommandCall& call) {
            // Only "on" makes the directory reachable; the only other accepted word, "off", makes
            // it unreachable.
            if (SearchArea* area = SearchArea::of(call.service))
                area->setAvailable(call.arguments.at(0).toInt(), call.arguments.at(1) == QLatin1String("on"));
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("sync-fail"), QStringLiteral("<code> \"<text>\""),
                            QStringLiteral("the next contact synchronisation fails with the code and text"),
                            Command::None, {Arg::integer(0), Arg::word().optional().rest()},
                            QStringLiteral("sync-fail needs a code and a text"));
        c.run = [](CommandCall& call) {
            if (SearchArea* area = SearchArea::of(call.service))
                area->failNextSync(call.arguments.at(0).toInt(), textFrom(call, 1));
        };
        t.append(c);
    }
    {
        // Presence rules: the next load or save fails.
        Command c = command(QStringLiteral("rules-fail"), QStringLiteral("load|save <code> \"<text>\""),
                            QStringLiteral("the next loading or saving of presence rules fails with the code and text"),
                            Command::None,
                            {Arg::choice({QStringLiteral("load"), QStringLiteral("save")}), Arg::integer(),
                             Arg::word().optional().rest()},
                            QStringLiteral("rules-fail needs load or save, a code and a text"));
        // The first word becomes a flag, true for save and false for load. The code is any integer
        // here, negatives included, while the search and sync codes start at 0.
        c.run = [](CommandCall& call) {
            if (PresenceRulesArea* area = PresenceRulesArea::of(call.service))
                area->failNext(call.arguments.at(0) == QLatin1String("save"), call.arguments.at(1).toInt(),
                               textFrom(call, 2));
        };
        t.append(c);
    }
    {
        // Call services: switch an account's service, with its number.
        Command c = command(
            QStringLiteral("call-service"), QStringLiteral("<account> <service id> on|off [number]"),
            QStringLiteral("switches the account's call service (0 forward always, 2 busy, 3 not "
                           "reachable, 4 no answer, 11 hide number, 18 do not disturb, 19 remote "
                           "office) and sets its number; every session of the account follows"),
            Command::None,
            {Arg::account(), Arg::integer().where(isCallService), Arg::choice(onOff()), Arg::word().optional().rest()},
            QStringLiteral("call-service needs an account, a service id (0, 2, 3, 4, 11, 18 or 19), on "
                           "or off and maybe a number"));
        c.run = [](CommandCall& call) {
            CallServicesArea* area = CallServicesArea::of(call.service);
            if (!area)
                return;
            // The number is read only when a fourth word exists; otherwise an empty text goes
            // along with the on or off.
            const QString number = call.arguments.size() > 3 ? textFrom(call, 3) : QString();
            QString problem;
            // The account word goes through serviceAccount before setService. A false return fills
            // problem with the reason, which is only logged.
            if (!area->setService(serviceAccount(call.service, call.arguments.at(0)), call.arguments.at(1).toInt(),
                                  call.arguments.at(2) == QLatin1String("on"), number, &problem))
                LOG_WARNING() << "Script: call-service refused: " << problem;
        };
        t.append(c);
    }
    {
        // Call services: the next request fails.
        Command c
            = command(QStringLiteral("call-service-fail"), QStringLiteral("<verb|any> <kind> <code> [\"<text>\"]"),
                      QStringLiteral("the next call-services request (of that verb) fails with the kind (1 no "
                                     "credentials, 2 authentication, 3 network, 5 server text, others), code "
                                     "and text"),
                      Command::None, {Arg::word(), Arg::integer(), Arg::integer(), Arg::word().optional().rest()},
                      QStringLiteral("call-service-fail needs a verb or any, a kind and a code"));
        c.run = [](CommandCall& call) {
            // "any" is passed as an empty verb, and any other word as the verb itself. The kind
            // and code are unbounded integers, and the text is empty when only three words are
            // given: "call-service-fail any 3 500" gives verb "", kind 3, code 500, text "".
            if (CallServicesArea* area = CallServicesArea::of(call.service))
                area->failNext(call.arguments.at(0) == QLatin1String("any") ? QString() : call.arguments.at(0),
                               call.arguments.at(1).toInt(), call.arguments.at(2).toInt(),
                               call.arguments.size() > 3 ? textFrom(call, 3) : QString());
        };
        t.append(c);
    }
    {
        // A demo conference of the user's.
        Command c = command(QStringLiteral("conference"), QStringLiteral("<from> <n>"),
                            QStringLiteral("the user hosts a conference: <from> calls in (the call rings) and n "
                                           "scripted participants (0 to 50, \"party<k>@conference.demo.tavo\") "
                                           "join, talk, mute and leave on the world's schedule; makes the session"),
                            Command::NeedsSession | Command::MakesObject,
                            {Arg::text(1, 256), Arg::integer(0, CallsConference::MaxScriptedParticipants)},
                            QStringLiteral("conference needs a caller and a number of participants from 0 to %1")
                                .arg(CallsConference::MaxScriptedParticipants));
        c.run = [](CommandCall& call) {
            QString refused;
            // The caller needs 1 to 256 characters and the count must lie within 0 to
            // MaxScriptedParticipants. startDemo's result is stored as objectId, and a non-empty
            // refused reason is only logged.
            call.objectId = CallsConference::startDemo(call.service, call.account, call.arguments.at(0),
                                                       call.arguments.at(1).toInt(), &refused);
            if (!refused.isEmpty())
                LOG_WARNING() << "Script: conference: " << refused;
        };
        t.append(c);
    }
    {
        // Scripted room occupants.
        const QString affiliation = QStringLiteral("occupant takes an affiliation (2 to 6) only with join");
        // The affiliation message serves two checks: the optional fourth argument outside 2 to 6,
        // and the rule below. The room word only has to contain '@', and the nick needs at least
        // one character.
        Command c = command(
            QStringLiteral("occupant"), QStringLiteral("<room> \"<nick>\" join|leave|talk|mute|unmute [affiliation]"),
            QStringLiteral("a scripted occupant enters the room (affiliation 2 to 6, a member "
                           "without), leaves, talks, is muted or unmuted; everyone in the room "
                           "is told"),
            Command::None,
            {Arg::word().where([](const QString& text) { return text.contains(QLatin1Char('@')); }), Arg::text(1),
             Arg::choice({QStringLiteral("join"), QStringLiteral("leave"), QStringLiteral("talk"),
                          QStringLiteral("mute"), QStringLiteral("unmute")}),
             Arg::integer(2, 6).optional().orSay(affiliation)},
            QStringLiteral("occupant needs a room address, a nick and join, leave, talk, mute or "
                           "unmute"));
        // With four words and an action other than join, the rule returns the message. "occupant
        // r@x Ann talk 3" is refused and "occupant r@x Ann join 3" passes; an empty return
        // accepts.
        c.rule = [affiliation](const QStringList& a) {
            return a.size() == 4 && a.at(2) != QLatin1String("join") ? affiliation : QString();
        };
        c.run = [](CommandCall& call) {
            // value(3) yields an empty string when no affiliation was given, and its toInt is 0,
            // so 0 reaches scriptOccupant for any action without one. The room is lower-cased
            // before it is passed.
            const QString refused
                = ChatsArea::scriptOccupant(call.service, call.arguments.at(0).toLower(), call.arguments.at(1),
                                            call.arguments.at(2), call.arguments.value(3).toInt());
            if (!refused.isEmpty())
                LOG_WARNING() << "Script: occupant: " << refused;
        };
        t.append(c);
    }
}

} // namespace CommandParts
} // namespace Service
} // namespace Vyx
