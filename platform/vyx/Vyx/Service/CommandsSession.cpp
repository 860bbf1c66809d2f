// The command table: wait and expect, sign-ins and the session; the account's
// services (web links, the personal room, the call centre, configuration).

#include <Vyx/Backend/Protocol.h>
#include <Vyx/Service/Areas/CallCenterArea.h>
#include <Vyx/Service/Areas/MyRoomArea.h>
#include <Vyx/Service/Areas/PresenceArea.h>
#include <Vyx/Service/Areas/WebLinksArea.h>
#include <Vyx/Service/CommandParts.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QHash>

namespace Vyx {
namespace Service {
namespace CommandParts {

namespace {

// The words of the subsession command.
const QHash<QString, int>& linkKinds()
{
    // Registers the script's control commands. These cover wait and expect on conditions, steering
    // sign-ins, the connection and its links, the detected location, desktop reachability and
    // forced sign-outs. They also cover the account's own services: web links, the personal
    // meeting room, the call centre, password changes and configuration values. Word tables and
    // name checks at the top turn script words into backend protocol constants and into error and
    // state numbers. The same tables supply both the accepted choices and the lookup in run, so a
    // word that passed the choice is a key of its table. Session commands mostly forward to the
    // Script object with the call's account, while account commands call static area functions or
    // write to the world directly.
    static const QHash<QString, int> kinds{{QStringLiteral("sip"), Backend::Protocol::Sip},
                                           {QStringLiteral("xmpp"), Backend::Protocol::Xmpp},
                                           {QStringLiteral("dapi"), Backend::Protocol::Dapi}};
    return kinds;
}

const QHash<QString, int>& linkStates()
{
    // Each word maps to one Backend::Protocol link state. The keys of this table are the accepted
    // words for subsession's second argument, so an entry added here becomes usable there as well.
    static const QHash<QString, int> states{{QStringLiteral("idle"), Backend::Protocol::LinkIdle},
                                            {QStringLiteral("initializing"), Backend::Protocol::LinkInitializing},
                                            {QStringLiteral("connected"), Backend::Protocol::LinkConnected},
                                            {QStringLiteral("reconnecting"), Backend::Protocol::LinkReconnecting},
                                            {QStringLiteral("disconnecting"), Backend::Protocol::LinkDisconnecting}};
    return states;
}

bool isErrorName(const QString& text)
{
    // errorFromName reports through ok whether the name is known. The error it returns is dropped
    // here and computed again in run.
    bool ok = false;
    Script::errorFromName(text, &ok);
    return ok;
}

bool isStateName(const QString& text)
{
    // Same pattern as isErrorName, for the names of sign-in states.
    bool ok = false;
    Script::stateFromName(text, &ok);
    return ok;
}

} // namespace

void addSessionCommands(QList<Command>& t)
{
    // Both commands are built the same way; the wait flag only picks the help text. Neither sets
    // run here, and both get the same rule and id argument setting.
    for (const QString& name : {QStringLiteral("wait"), QStringLiteral("expect")}) {
        const bool wait = name == QLatin1String("wait");
        // The fallback refusal is what checkCondition says about an empty argument list. The rule
        // then gives it the real words, and its empty answer accepts them.
        Command c = command(name, QStringLiteral("<condition> [arguments]"),
                            wait ? QStringLiteral("waits until the condition holds (conditions below)")
                                 : QStringLiteral("fails the run with a message unless the condition holds now"),
                            Command::None, {Arg::word().optional().rest()}, checkCondition(name, {}));
        // The condition's own arguments: checked by the condition.
        c.rule = [name](const QStringList& a) { return checkCondition(name, a); };
        // Marks index 1, the first word after the condition, as an id argument.
        c.idArguments = {1};
        t.append(c);
    }
    // One block yields two commands. false gives refuse-signin, which affects only the next
    // sign-in; true gives refuse-signins, which lasts until accept-signins.
    for (const bool all : {false, true}) {
        const QString name = all ? QStringLiteral("refuse-signins") : QStringLiteral("refuse-signin");
        Command c = command(name, QStringLiteral("<error>"),
                            all ? QStringLiteral("every sign-in fails with the error, until accept-signins")
                                : QStringLiteral("the next sign-in fails with the error"),
                            Command::None, {Arg::word().where(isErrorName)},
                            QStringLiteral("%1 needs one error name (connection, authentication, server, proxy, "
                                           "configuration, device-configuration, session-busy or a number)")
                                .arg(name));
        c.run = [all](CommandCall& call) {
            // The word already passed isErrorName, so errorFromName is called without ok; per the
            // message, a number is accepted too.
            const int error = Script::errorFromName(call.arguments.first());
            all ? call.script->refuseSignins(error) : call.script->refuseNextSignin(error);
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("accept-signins"), QString(),
                            QStringLiteral("sign-ins are judged by the data again"), Command::None, {});
        c.run = [](CommandCall& call) { call.script->acceptSignins(); };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("hold-signin"), QStringLiteral("<state>"),
                            QStringLiteral("sign-ins stop in the state (connecting, authenticating, ... or a number)"),
                            Command::None, {Arg::word().where(isStateName)},
                            QStringLiteral("hold-signin needs one state name"));
        // The checked word becomes the state at which sign-ins stop until release-signin.
        c.run = [](CommandCall& call) { call.script->holdSigninAt(Script::stateFromName(call.arguments.first())); };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("release-signin"), QString(), QStringLiteral("held sign-ins go on"),
                            Command::None, {});
        c.run = [](CommandCall& call) { call.script->releaseSignin(); };
        t.append(c);
    }
    {
        Command c = command(
            QStringLiteral("drop-connection"), QStringLiteral("[reconnect|lost]"),
            QStringLiteral("the connection drops; it comes back after the reconnection delay, or is lost"),
            Command::NeedsSession, {Arg::choice({QStringLiteral("reconnect"), QStringLiteral("lost")}).optional()},
            QStringLiteral("drop-connection takes reconnect or lost"));
        c.run = [](CommandCall& call) {
            // With no word, or with reconnect, the first argument is true; only lost passes false.
            call.script->dropConnection(
                call.arguments.isEmpty() || call.arguments.first() == QLatin1String("reconnect"), call.account);
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("subsession"),
                            QStringLiteral("<sip|xmpp|dapi> <idle|initializing|connected|reconnecting|disconnecting>"),
                            QStringLiteral("one of the session's links fails or recovers on its own"),
                            Command::NeedsSession, {Arg::choice(linkKinds().keys()), Arg::choice(linkStates().keys())},
                            QStringLiteral("subsession needs sip, xmpp or dapi and idle, initializing, connected, "
                                           "reconnecting or disconnecting"));
        c.run = [](CommandCall& call) {
            // value() finds both words because the choices were built from the keys of these same
            // tables.
            call.script->setLinkState(linkKinds().value(call.arguments.at(0)), linkStates().value(call.arguments.at(1)),
                                      call.account);
        };
        t.append(c);
    }
    {
        // The list is static, so the capture-less isField can read it. The refusal message joins
        // this same list, so the fields named there match the ones accepted.
        static const QStringList fields{QStringLiteral("city"),     QStringLiteral("country"),
                                        QStringLiteral("state"),    QStringLiteral("countryCode"),
                                        QStringLiteral("timeZone"), QStringLiteral("ipAddress"),
                                        QStringLiteral("accuracy")};
        const auto isField = [](const QString& each) {
            // A word passes only if it holds '=' and the part before the first '=' is a listed
            // field: "city=Oslo" passes, while "city" and "zip=1" do not.
            return each.contains(QLatin1Char('=')) && fields.contains(each.section(QLatin1Char('='), 0, 0));
        };
        Command c = command(
            QStringLiteral("location-detected"), QStringLiteral("[field=value ...]"),
            QStringLiteral("the service places the user's network address: fields city, country, "
                           "state, countryCode, timeZone, ipAddress, accuracy"),
            Command::NeedsSession, {Arg::word().where(isField).optional().rest()},
            QStringLiteral("location-detected takes field=value pairs (%1)").arg(fields.join(QLatin1String(", "))));
        c.run = [](CommandCall& call) {
            QVariantMap record;
            for (const QString& each : call.arguments) {
                const QString key = each.section(QLatin1Char('='), 0, 0);
                // section(1) keeps everything after the first '=', so "ipAddress=a=b" gives key
                // ipAddress and value "a=b". "city=" gives an empty text.
                const QString value = each.section(QLatin1Char('='), 1);
                // accuracy is stored as an integer and the rest as text. "accuracy=50" gives 50,
                // and a non-numeric value gives 0 through toInt. A repeated field replaces the
                // earlier value in the map.
                record.insert(key, key == QLatin1String("accuracy") ? QVariant(value.toInt()) : QVariant(value));
            }
            // With no words, the record is empty and is still passed to detectLocation.
            PresenceArea::detectLocation(call.service, call.account, record);
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("outlook"), QStringLiteral("on|off"),
                            QStringLiteral("the desktop's mail and calendar program can be reached, or not"),
                            Command::NeedsSession, {Arg::choice(onOff())}, QStringLiteral("outlook takes on or off"));
        c.run = [](CommandCall& call) {
            call.script->setOutlookAvailable(call.arguments.first() == QLatin1String("on"), call.account);
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("force-signout"), QString(),
                            QStringLiteral("the service signs the account out"), Command::NeedsSession, {});
        c.run = [](CommandCall& call) { call.script->forceSignout(call.account); };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("dapi-authorization-failed"), QString(),
                            QStringLiteral("the web services refuse the credentials; the account is signed out"),
                            Command::NeedsSession, {});
        c.run = [](CommandCall& call) { call.script->failDapiAuthorization(call.account); };
        t.append(c);
    }
}

// The web link commands, meetme-error and kick need a session; the rest run without one. All of
// them take their account from the call.
void addAccountCommands(QList<Command>& t)
{
    {
        Command c = command(QStringLiteral("web-links-error"), QStringLiteral("<1|2>"),
                            QStringLiteral("the account's web links fail: 1 the configuration is unusable, 2 the "
                                           "content could not be loaded"),
                            Command::NeedsSession, {Arg::choice({QStringLiteral("1"), QStringLiteral("2")})},
                            QStringLiteral("web-links-error needs 1 or 2"));
        c.run = [](CommandCall& call) {
            // The word 1 or 2 becomes the error number given to the area.
            WebLinksArea::setError(call.service, call.account, call.arguments.first().toInt());
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("web-links-ready"), QString(),
                            QStringLiteral("the account's web links are ready again (their error is cleared)"),
                            Command::NeedsSession, {});
        c.run = [](CommandCall& call) { WebLinksArea::setReady(call.service, call.account); };
        t.append(c);
    }
    // The account's personal meeting room (area "my-room").
    {
        // The first word is a session id, marked both by IdArguments and Arg::id(). The kind is
        // chosen among the strings "0" to "4" and turned into a number in run.
        Command c = command(QStringLiteral("meetme-error"), QStringLiteral("<session> <0-4>"),
                            QStringLiteral("a moderator operation of the session failed: 0 dismiss, 1 lock, 2 "
                                           "unlock, 3 mute, 4 unmute a participant"),
                            Command::NeedsSession | Command::IdArguments,
                            {Arg::id(), Arg::choice({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                                     QStringLiteral("3"), QStringLiteral("4")})},
                            QStringLiteral("meetme-error needs a session and a kind from 0 to 4"));
        c.run = [](CommandCall& call) {
            MyRoomArea::reportMeetMeError(call.service, call.account, call.arguments.at(0),
                                          call.arguments.at(1).toInt());
        };
        t.append(c);
    }
    {
        // The name may be empty and has at most MaxTextLength characters; the session is the first
        // word, an id argument.
        Command c = command(
            QStringLiteral("kick"), QStringLiteral("<session> \"<name>\""),
            QStringLiteral("the named person removes the user from the session"),
            Command::NeedsSession | Command::IdArguments, {Arg::id(), Arg::text(0, MyRoomArea::MaxTextLength)},
            QStringLiteral("kick needs a session and a name of at most %1 characters").arg(MyRoomArea::MaxTextLength));
        c.run = [](CommandCall& call) {
            MyRoomArea::reportKicked(call.service, call.account, call.arguments.at(0), call.arguments.at(1));
        };
        t.append(c);
    }
    {
        // The room and the name each need 1 to MaxTextLength characters. Both are passed with the
        // call's account to guestKnocks.
        Command c = command(QStringLiteral("guest-knocks"), QStringLiteral("<room> \"<name>\""),
                            QStringLiteral("a guest knocks at the user's room and waits to be admitted"), Command::None,
                            {Arg::text(1, MyRoomArea::MaxTextLength), Arg::text(1, MyRoomArea::MaxTextLength)},
                            QStringLiteral("guest-knocks needs a room and a name of 1 to %1 characters")
                                .arg(MyRoomArea::MaxTextLength));
        c.run = [](CommandCall& call) {
            MyRoomArea::guestKnocks(call.service, call.account, call.arguments.at(0), call.arguments.at(1));
        };
        t.append(c);
    }
    {
        // An empty word is accepted and, per the help text, leaves the room with no guest link.
        Command c = command(
            QStringLiteral("guest-link"), QStringLiteral("<url>"),
            QStringLiteral("the room's guest link from now on (\"\" for none)"), Command::None,
            {Arg::text(0, MyRoomArea::MaxTextLength)},
            QStringLiteral("guest-link needs one link of at most %1 characters").arg(MyRoomArea::MaxTextLength));
        c.run = [](CommandCall& call) { MyRoomArea::setGuestLink(call.service, call.account, call.arguments.first()); };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("call-center-assign"), QString(),
                            QStringLiteral("the account becomes a call-centre agent (Window > Call Center shows)"),
                            Command::None, {});
        c.run = [](CommandCall& call) { CallCenterArea::assign(call.service, call.account); };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("call-center-fail"), QStringLiteral("get|put|none"),
                            QStringLiteral("the account's next call-centre fetch (get) or publish (put) fails; none: "
                                           "neither"),
                            Command::None,
                            {Arg::choice({QStringLiteral("get"), QStringLiteral("put"), QStringLiteral("none")})},
                            QStringLiteral("call-center-fail needs get, put or none"));
        // The word, none included, reaches the area unchanged rather than being converted here.
        c.run = [](CommandCall& call) { CallCenterArea::failNext(call.service, call.account, call.arguments.first()); };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("password-change-fail"), QStringLiteral("network|none"),
                            QStringLiteral("the account's next password change gets no answer (network) or is "
                                           "answered again (none)"),
                            Command::None, {Arg::choice({QStringLiteral("network"), QStringLiteral("none")})},
                            QStringLiteral("password-change-fail needs network or none"));
        c.run = [](CommandCall& call) {
            // network sets the flag, so the next change gets no answer; none clears it.
            call.service->failNextPasswordChange(call.account, call.arguments.first() == QLatin1String("network"));
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("configure"), QStringLiteral("<id> true|false|<text>"),
                            QStringLiteral("the account's configuration value from its next sign-in on"), Command::None,
                            {Arg::integer(0, 9999), Arg::text(0, 4096)},
                            QStringLiteral("configure needs a value id from 0 to 9999 and a value"));
        c.run = [](CommandCall& call) {
            const QString text = call.arguments.at(1);
            // Only the exact words true and false become booleans. "True" or "1" stays text, and
            // an empty word is stored as an empty text.
            const QVariant value = text == QLatin1String("true")    ? QVariant(true)
                                   : text == QLatin1String("false") ? QVariant(false)
                                                                    : QVariant(text);
            // The value is written under the id word into the configuration area of every account
            // that accountsMeant gives for the call's account.
            for (const QString& name : call.service->accountsMeant(call.account))
                call.service->world().account(name).areas[QStringLiteral("configuration")].insert(
                    call.arguments.first(), value);
            // The world is marked changed once, after all accounts have been written. Per the help
            // text, the value takes effect from the next sign-in.
            call.service->notifyWorldChanged();
        };
        t.append(c);
    }
    {
        Command c = command(
            QStringLiteral("guest-link-delay"), QStringLiteral("<ms>"),
            QStringLiteral("the room's guest link comes that many milliseconds after it is asked for"), Command::None,
            {Arg::integer(0, MyRoomArea::MaxLinkDelayMs)},
            QStringLiteral("guest-link-delay needs milliseconds from 0 to %1").arg(MyRoomArea::MaxLinkDelayMs));
        c.run = [](CommandCall& call) {
            // The delay is limited to 0 to MaxLinkDelayMs before it reaches the area.
            MyRoomArea::setGuestLinkDelay(call.service, call.account, call.arguments.first().toInt());
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("guest-link-fail"), QStringLiteral("on|off"),
                            QStringLiteral("asking for or resetting the room's guest link fails (on) or works (off)"),
                            Command::None, {Arg::choice(onOff())}, QStringLiteral("guest-link-fail needs on or off"));
        c.run = [](CommandCall& call) {
            // on makes asking for or resetting the guest link fail, and off lets both work again.
            MyRoomArea::setGuestLinkFails(call.service, call.account, call.arguments.first() == QLatin1String("on"));
        };
        t.append(c);
    }
}

} // namespace CommandParts
} // namespace Service
} // namespace Vyx
