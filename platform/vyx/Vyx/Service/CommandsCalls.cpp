// The command table: calls (the far side's part, the network's reports, the
// user's program placing a call) and entering a chat room.

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Service/Areas/CallPickups.h>
#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/CommandParts.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>

#include <algorithm>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace Vyx {
namespace Service {
namespace CommandParts {

namespace {

// True when no character is in the Unicode Other_Control category (C0 and C1 controls such as tab
// or newline). An empty text has no characters, so it passes.
bool hasNoControlCharacter(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar ch) { return ch.category() == QChar::Other_Control; });
}

// A detail must contain '=' and its key, the part before the first '=', must be one of the offer
// details. "name=Ann" passes with key "name", while a bare "name" without '=' fails.
bool isDetail(const QString& text)
{
    return text.contains(QLatin1Char('=')) && CallsArea::offerDetails().contains(text.section(QLatin1Char('='), 0, 0));
}

// The directory contact's SIP address when the text names one, else the text.
QString addressOf(const CommandCall& call, const QString& text)
{
    // Looks the text up as a directory contact name. When no contact matches, or the contact has
    // an empty SIP address, the text is used unchanged as the address.
    const Contact* contact = contactNamed(call.service->data(), text);
    return contact && !contact->sip.isEmpty() ? contact->sip : text;
}

// A command of the far side of one call: <call id>.
Command farSide(const QString& name, const QString& help)
{
    // Builds a command that takes exactly one call id and needs a session. Callers only add the
    // run body, so answer, hold, resume, mute and unmute share one argument shape and one error
    // text, which is built from the command's name.
    return command(name, QStringLiteral("<call id>"), help, Command::NeedsSession | Command::IdArguments, {Arg::id()},
                   QStringLiteral("%1 needs one call id").arg(name));
}

} // namespace

// Each block builds one Command, sets its run body, then appends it to t. The table therefore
// lists commands in the order of these blocks, and any existing entries in t are kept ahead of
// them.
void addCallCommands(QList<Command>& t)
{
    {
        Command c
            = command(QStringLiteral("incoming-call"), QStringLiteral("<from> [video] [detail=value ...]"),
                      QStringLiteral("a remote party calls; makes a call object (name it with \"as c1\"); details: "
                                     "name, transferred, executive, name-mode, number-mode, conference, "
                                     "identities (a,b), silent=1, on-behalf-of"),
                      Command::NeedsSession | Command::MakesObject,
                      {Arg::word(), Arg::choice({QStringLiteral("video")}).optional(),
                       Arg::word().where(isDetail).optional().rest().orSay(
                           QStringLiteral("incoming-call needs an address; \"%1\" is neither video nor a detail (")
                           + CallsArea::offerDetails().join(QLatin1String(", ")) + QLatin1Char(')'))},
                      QStringLiteral("incoming-call needs an address"));
        // The arguments are the from address, then the optional "video", then any details. For
        // "incoming-call bob video name=Bob silent=1", the arguments are [bob, video, name=Bob,
        // silent=1] and the details become {name: "Bob", silent: true}.
        c.run = [](CommandCall& call) {
            // value(1) yields an empty string when only the address was given, so video is true
            // only when the second word is literally "video".
            const bool video = call.arguments.value(1) == QLatin1String("video");
            QVariantMap details;
            // Details start after "video" when it is present, otherwise right after the address.
            for (int i = video ? 2 : 1; i < call.arguments.size(); ++i) {
                const QString key = call.arguments.at(i).section(QLatin1Char('='), 0, 0);
                // section(…, 1) keeps everything after the first '=', so "name=a=b" gives the
                // value "a=b". When the same key appears twice, the later insert replaces the
                // earlier one.
                const QString value = call.arguments.at(i).section(QLatin1Char('='), 1);
                // Identities become a list split on commas with empty parts dropped ("a,,b" gives
                // [a, b]). Silent becomes a boolean that is true only for "1" or "true". Every
                // other key stays a string.
                if (key == QLatin1String("identities"))
                    details.insert(key, value.split(QLatin1Char(','), Qt::SkipEmptyParts));
                else if (key == QLatin1String("silent"))
                    details.insert(key, value == QLatin1String("1") || value == QLatin1String("true"));
                else
                    details.insert(key, value);
            }
            // The from address goes to the script as typed, without the directory lookup that
            // call-waiting applies. The returned id becomes the object a later "as c1" can name.
            call.objectId = call.script->incomingCall(call.arguments.first(), video, call.account, details);
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("fail-call"),
                            QStringLiteral("<call id> video|emergency|room|transfer|sip403|dapi|audio-device|"
                                           "sample-rate [argument]"),
                            QStringLiteral("something fails for the call: the argument is the room's name, the "
                                           "transfer's or the web services' code, the SIP error's user data, "
                                           "or the missing audio devices (0 all, 1 output, 2 input)"),
                            Command::NeedsSession | Command::IdArguments,
                            {Arg::id(), Arg::choice(CallsArea::failureKinds()), Arg::word().optional()},
                            QStringLiteral("fail-call needs a call id and one of %1, and may end in an argument")
                                .arg(CallsArea::failureKinds().join(QLatin1Char('|'))));
        c.run = [](CommandCall& call) {
            // value(2) is an empty string when no argument follows the failure kind, so the script
            // always receives three strings.
            call.script->failCall(call.arguments.at(0), call.arguments.at(1), call.arguments.value(2));
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("hang-up"), QStringLiteral("<call id>"),
                            QStringLiteral("the far side ends the call"), Command::NeedsSession | Command::IdArguments,
                            {Arg::id(), Arg::choice({CallsWords::Value::Busy, CallsWords::Value::Declined,
                                                     CallsWords::Value::Unreachable, CallsWords::Value::NoAnswer})
                                            .optional()},
                            QStringLiteral("hang-up needs one call id and may end in busy, declined, unreachable or "
                                           "no-answer"));
        c.run = [](CommandCall& call) {
            // With no reason given, the hang-up is reported with the Remote value. The optional
            // argument only allows busy, declined, unreachable or no-answer.
            call.script->hangUp(call.arguments.first(), call.arguments.value(1, CallsWords::Value::Remote));
        };
        t.append(c);
    }
    {
        Command c = farSide(QStringLiteral("answer"), QStringLiteral("the far side answers the user's ringing call"));
        c.run = [](CommandCall& call) { call.script->answer(call.arguments.first()); };
        t.append(c);
    }
    {
        Command c = farSide(QStringLiteral("hold"), QStringLiteral("the far side puts the call on hold"));
        // Hold and resume differ only in the flag passed to the same script method.
        c.run = [](CommandCall& call) { call.script->hold(call.arguments.first(), true); };
        t.append(c);
    }
    {
        Command c = farSide(QStringLiteral("resume"), QStringLiteral("the far side takes the call off hold"));
        c.run = [](CommandCall& call) { call.script->hold(call.arguments.first(), false); };
        t.append(c);
    }
    // Creates two commands, mute and unmute, from one body. Each lambda captures its own copy of
    // on, so the two commands do not share the flag.
    for (const bool on : {true, false}) {
        Command c = farSide(on ? CallsWords::Verb::Mute : CallsWords::Verb::Unmute,
                            on ? QStringLiteral("the far side mutes its microphone")
                               : QStringLiteral("the far side unmutes its microphone"));
        c.run = [on](CommandCall& call) {
            // remoteMute returning false is only logged. The command itself does not fail, and the
            // same warning text is used for unmute.
            if (!CallsArea::remoteMute(call.service, call.arguments.first(), on))
                LOG_WARNING() << "Script: no call \"" << call.arguments.first() << "\" to mute";
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("recording"), QStringLiteral("<call id> <-1..2>"),
                            QStringLiteral("the network reports the call's recording state (-1 none, 0 stopped, 1 "
                                           "recording, 2 paused)"),
                            Command::NeedsSession | Command::IdArguments, {Arg::id(), Arg::integer(-1, 2)},
                            QStringLiteral("recording needs one call id and a state from -1 to 2"));
        c.run = [](CommandCall& call) {
            // The validator limits the state to -1 through 2, so toInt here always gets one of
            // those four values.
            if (!CallsArea::setRecording(call.service, call.arguments.at(0), call.arguments.at(1).toInt()))
                LOG_WARNING() << "Script: no call \"" << call.arguments.at(0) << "\" to record";
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("video"), QStringLiteral("<call id> on|off"),
                            QStringLiteral("the far side adds or drops video in the call"),
                            Command::NeedsSession | Command::IdArguments, {Arg::id(), Arg::choice(onOff())},
                            QStringLiteral("video needs one call id and on or off"));
        c.run = [](CommandCall& call) {
            // Anything but "on" means off. Since the argument is restricted to onOff(), that can
            // only be "off".
            if (!CallsArea::setVideo(call.service, call.arguments.at(0), call.arguments.at(1) == QLatin1String("on"),
                                     true))
                LOG_WARNING() << "Script: no call \"" << call.arguments.at(0) << "\" in progress for video";
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("classify"), QStringLiteral("<call or chat id> [class]"),
                            QStringLiteral("the network gives the call or chat a security class (no class: none); "
                                           "both sides see it; quote a class with blanks"),
                            Command::NeedsSession | Command::IdArguments,
                            {Arg::id(), Arg::word()
                                            .where([](const QString& text) { return CallsWords::isValidClass(text); })
                                            .optional()
                                            .orSay(QStringLiteral("classify: a class has 1 to %1 characters and no "
                                                                  "control characters")
                                                       .arg(CallsWords::MaxClassLength))},
                            QStringLiteral("classify needs a call or chat id and a class"));
        c.run = [](CommandCall& call) {
            QString refused;
            // When the class is omitted, value(1) is an empty string, which the help text treats
            // as no class. On refusal, classify fills refused with the reason, and only that
            // reason is logged.
            if (!CallsArea::classify(call.service, call.arguments.at(0), call.arguments.value(1), false, &refused))
                LOG_WARNING() << "Script: classify: " << refused;
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("background-activate"), QStringLiteral("<call id>"),
                            QStringLiteral("the user's session of the call becomes active away from the program "
                                           "(answered on another device): the program brings its windows forward"),
                            Command::NeedsSession | Command::IdArguments, {Arg::id()},
                            QStringLiteral("background-activate needs one call id"));
        c.run = [](CommandCall& call) {
            // A false result means the id did not match a call. This is only logged as a warning.
            if (!CallsArea::backgroundActivate(call.service, call.arguments.first()))
                LOG_WARNING() << "Script: no call \"" << call.arguments.first() << "\" to activate";
        };
        t.append(c);
    }
    {
        // Accepts the ok word, or text that toInt parses and that is at most six characters long.
        // "403" and "-12345" pass, "1234567" fails on length, and "abc" fails to parse.
        const auto isResult = [](const QString& text) {
            bool number = false;
            text.toInt(&number);
            return text == CallsWords::Value::Ok || (number && text.size() <= 6);
        };
        Command c = command(QStringLiteral("transfer-result"), QStringLiteral("<call id> ok|<code>"),
                            QStringLiteral("the network completes or fails the call's pending transfer"),
                            Command::NeedsSession | Command::IdArguments, {Arg::id(), Arg::word().where(isResult)},
                            QStringLiteral("transfer-result needs one call id and ok or a code"));
        c.run = [](CommandCall& call) {
            // The result text is passed as typed: the ok word or the code's digits, not a
            // converted number.
            if (!CallsArea::transferResult(call.service, call.arguments.at(0), call.arguments.at(1)))
                LOG_WARNING() << "Script: call \"" << call.arguments.at(0) << "\" has no transfer pending";
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("transfer-fail"), QStringLiteral("<call id> <code>"),
                            QStringLiteral("the network fails the call's transfer with that code (1 to 999999): a "
                                           "blind transfer on its way at once, else the next attended one"),
                            Command::NeedsSession | Command::IdArguments, {Arg::id(), Arg::integer(1, 999999)},
                            QStringLiteral("transfer-fail needs one call id and a code"));
        c.run = [](CommandCall& call) {
            // The code is already limited to 1 through 999999, so toInt cannot fail here.
            if (!CallsArea::failNextTransfer(call.service, call.arguments.at(0), call.arguments.at(1).toInt()))
                LOG_WARNING() << "Script: no call \"" << call.arguments.at(0) << "\" to fail a transfer of";
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("call-waiting"), QStringLiteral("<from>"),
                            QStringLiteral("a second party calls while a call goes on (an address, or a directory "
                                           "contact: carol); the program shows it as waiting; makes a call object"),
                            Command::NeedsSession | Command::MakesObject, {Arg::text(1, 1024)},
                            QStringLiteral("call-waiting needs one address"));
        c.run = [](CommandCall& call) {
            // Unlike incoming-call, the caller goes through the directory lookup first, is never
            // video and carries no details.
            call.objectId = call.script->incomingCall(addressOf(call, call.arguments.first()), false, call.account);
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("executive"), QStringLiteral("<contact>"),
                            QStringLiteral("makes the contact (an address, or a directory contact: carol) an executive "
                                           "of the user: the user may push the "
                                           "executive's calls back and transfer calls to their executives"),
                            Command::NeedsSession, {Arg::text(1, 1024).where(hasNoControlCharacter)},
                            QStringLiteral("executive needs one contact address of 1 to 1024 characters"));
        c.run = [](CommandCall& call) {
            // The address is resolved once, then added as an executive for every account
            // accountsFor returns. A failure on one account is logged and the loop continues with
            // the others.
            const QString address = addressOf(call, call.arguments.first());
            for (const QString& account : accountsFor(call.service, call.account))
                if (!CallsArea::addExecutive(call.service, account, address))
                    LOG_WARNING() << "Script: \"" << call.arguments.first().left(64) << "\" cannot be an executive";
        };
        t.append(c);
    }
    {
        Command c
            = command(QStringLiteral("call"), QStringLiteral("<to> [video]"),
                      QStringLiteral("the user's program places a call (an address, or a directory contact: bob)"),
                      Command::NeedsSession, {Arg::word(), Arg::choice({QStringLiteral("video")}).optional()},
                      QStringLiteral("call needs an address or a contact and may end in video"));
        c.run = [](CommandCall& call) {
            // The second argument can only be "video", so a size of 2 means a video call.
            call.script->dial(addressOf(call, call.arguments.first()), call.arguments.size() == 2, call.account);
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("join-room"), QStringLiteral("<room> [password]"),
                            QStringLiteral("the user's program enters a chat room (lobby@conference.demo.tavo; a "
                                           "room nobody has is made and configured first)"),
                            Command::NeedsSession,
                            {Arg::word().where([](const QString& text) { return text.contains(QLatin1Char('@')); }),
                             Arg::word().optional()},
                            QStringLiteral("join-room needs a room address and may end in a password"));
        c.run = [](CommandCall& call) {
            // With no password given, value(1) passes an empty string.
            call.script->joinRoom(call.arguments.first(), call.arguments.value(1), call.account);
        };
        t.append(c);
    }
    {
        Command c = command(
            QStringLiteral("parked-call"), QStringLiteral("<party> [extension]"),
            QStringLiteral("a party (an address, or a directory contact: frank) waits in the user's park, at the "
                           "extension (1 to 20 digits; none: the next free one from 701 on); the program hears the "
                           "park's extensions, and a call to the call-park retrieval code picks it up"),
            Command::NeedsSession,
            {Arg::text(1, 1024).where(hasNoControlCharacter),
             Arg::word()
                 .where([](const QString& text) {
                     // An empty extension is refused, and every character must satisfy
                     // QChar::isDigit. That check accepts any Unicode decimal digit, not only
                     // ASCII 0 to 9.
                     return !text.isEmpty() && text.size() <= CallsWords::MaxParkExtensionDigits
                            && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
                 })
                 .optional()},
            QStringLiteral("parked-call needs a party and may end in a park extension of 1 to %1 digits")
                .arg(CallsWords::MaxParkExtensionDigits));
        c.run = [](CommandCall& call) {
            const QString party = addressOf(call, call.arguments.first());
            for (const QString& account : accountsFor(call.service, call.account))
                if (CallPickups::parkParty(call.service, account, party, call.arguments.value(1)).isEmpty())
                    LOG_WARNING() << "Script: \"" << party.left(64) << "\" cannot wait in the park";
        };
        t.append(c);
    }
    {
        Command c = command(
            QStringLiteral("call-elsewhere"), QStringLiteral("<party> [video]"),
            QStringLiteral("the user is in a call with the party (an address, or a directory contact: frank) on "
                           "another of the user's devices; a call to the call-pull code takes it over; makes a call "
                           "object"),
            Command::NeedsSession | Command::MakesObject,
            {Arg::text(1, 1024).where(hasNoControlCharacter), Arg::choice({QStringLiteral("video")}).optional()},
            QStringLiteral("call-elsewhere needs a party and may end in video"));
        c.run = [](CommandCall& call) {
            const QString party = addressOf(call, call.arguments.first());
            // objectId is overwritten on each pass, so when several accounts are returned, the
            // call object is the one made for the last account.
            for (const QString& account : accountsFor(call.service, call.account))
                call.objectId = CallPickups::callElsewhere(call.service, account, party, call.arguments.size() == 2);
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("call-diverted"), QStringLiteral("[from]"),
                            QStringLiteral("a call to the user was diverted elsewhere (the program shows a notice); "
                                           "makes a call object"),
                            Command::NeedsSession | Command::MakesObject, {Arg::word().optional()},
                            QStringLiteral("call-diverted takes at most an address"));
        c.run = [](CommandCall& call) {
            // With no from address, value(0) passes an empty string to the script.
            call.objectId = call.script->callDiverted(call.arguments.value(0), call.account);
        };
        t.append(c);
    }
}

} // namespace CommandParts
} // namespace Service
} // namespace Vyx
