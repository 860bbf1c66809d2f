/*
 * Builds the list of conditions a scenario line can test, each with a name, synopsis, help text,
 * an argument check and a holds predicate that reads the service's live state. takes() turns an
 * Argument list into count limits and a check closure, and checkCondition uses both to vet a line
 * before any predicate runs. Each holds predicate returns whether the condition is true and, when
 * given a non-null actual, writes what it saw there, so a failed expectation can report the real
 * state. Several predicates treat an empty account as every open session's account or the first
 * open one.
 */
#include <Vyx/Service/CommandParts.h>

#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Backend/Vocabulary/Share.h>
#include <Vyx/Service/Areas/BlfArea.h>
#include <Vyx/Service/Areas/CallServicesArea.h>
#include <Vyx/Service/Areas/CallsConference.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Areas/ContactsArea.h>
#include <Vyx/Service/Areas/HistoryArea.h>
#include <Vyx/Service/Areas/PresenceRulesArea.h>
#include <Vyx/Service/Areas/SearchArea.h>
#include <Vyx/Service/Areas/ShareArea.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <limits>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace Vyx {
namespace Service {
namespace CommandParts {

namespace {

// A condition's arguments, checked by the one checker (Arguments::check)
// and then by `rule`, a rule between them.
void takes(Condition& condition, const QList<Argument>& arguments, const QString& problem,
           std::function<QString(const QStringList&)> rule = {})
{
    // The minimum counts only non-optional arguments; the maximum is the list size, so a rest
    // argument counts as a single word toward it.
    condition.minArguments = 0;
    for (const Argument& argument : arguments)
        condition.minArguments += argument.isOptional ? 0 : 1;
    condition.maxArguments = arguments.size();
    condition.check = [arguments, problem, rule](const QStringList& given) {
        const QString wrong = Arguments::check(arguments, given, problem);
        // The rule runs only when the common check passed and a rule was given; its result
        // replaces the empty answer.
        return wrong.isEmpty() && rule ? rule(given) : wrong;
    };
}

} // namespace

QList<Condition> makeConditions()
{
    QList<Condition> list;
    auto sessionCondition
        = [](const QString& name, const QString& help, std::function<bool(Service*, const QString&)> test) {
              Condition c;
              c.name = name;
              c.help = help;
              // The name is captured so that a failing condition says which one did not hold.
              c.holds = [test, name](Service* service, const QString& account, const QStringList&, QString* actual) {
                  const bool yes = test(service, account);
                  if (!yes && actual)
                      *actual = QStringLiteral("%1 does not hold").arg(name);
                  return yes;
              };
              return c;
          };
    list.append(
        sessionCondition(QStringLiteral("signed-in"), QStringLiteral("a session (of the account) is open"),
                         [](Service* s, const QString& account) { return !s->openConnections(account).isEmpty(); }));
    list.append(sessionCondition(QStringLiteral("signed-out"), QStringLiteral("no session is open or signing in"),
                                 [](Service* s, const QString& account) {
                                     // Any connection counts, including one still signing in whose
                                     // request names the account; with an empty account, any
                                     // connection at all makes this false.
                                     for (Connection* c : s->connections()) {
                                         if (account.isEmpty() || c->accountName() == account
                                             || c->request().user == account)
                                             return false;
                                     }
                                     return true;
                                 }));
    list.append(sessionCondition(QStringLiteral("signing-in"), QStringLiteral("a sign-in runs"),
                                 [](Service* s, const QString&) {
                                     // The account is ignored: a sign-in by any connection makes
                                     // this true.
                                     for (Connection* c : s->connections()) {
                                         if (c->isSigningIn())
                                             return true;
                                     }
                                     return false;
                                 }));
    Condition presence;
    presence.name = QStringLiteral("presence");
    presence.synopsis = QStringLiteral("<contact> <1-19>");
    presence.help = QStringLiteral("the contact's presence is the number");
    // The number must lie from 1 to 19 and also map to a nonzero presence, so both tests must
    // pass.
    takes(presence, {Arg::word(), Arg::integer(1, 19).where([](const QString& t) { return presenceNumber(t) != 0; })},
          QStringLiteral("presence needs a contact and a number from 1 to 19"));
    presence.holds = [](Service* s, const QString&, const QStringList& a, QString* actual) {
        // A contact that cannot be found by that name makes the condition false and says so.
        const Contact* contact = contactNamed(s->data(), a.at(0));
        if (!contact) {
            if (actual)
                *actual = QStringLiteral("there is no contact \"%1\"").arg(a.at(0));
            return false;
        }
        const int state = s->world().presence(contact->id).state;
        if (actual)
            *actual = QStringLiteral("the presence of %1 is %2").arg(a.at(0)).arg(state);
        // The world's presence state is compared with the number the argument text stands for.
        return state == presenceNumber(a.at(1));
    };
    list.append(presence);
    Condition line;
    line.name = QStringLiteral("line");
    line.synopsis = QStringLiteral("<contact> offline|idle|ringing|ringing-out|in-call");
    line.help = QStringLiteral("the contact's line (team telephony) is in that state");
    takes(line, {Arg::word(), Arg::word().where([](const QString& t) { return BlfArea::stateNumber(t) != 0; })},
          QStringLiteral("line needs a contact and offline, idle, ringing, ringing-out or in-call"));
    line.holds = [](Service* s, const QString&, const QStringList& a, QString* actual) {
        const Contact* contact = contactNamed(s->data(), a.at(0));
        if (!contact) {
            if (actual)
                *actual = QStringLiteral("there is no contact \"%1\"").arg(a.at(0));
            return false;
        }
        const int state = s->world().lineState(contact->id);
        if (actual)
            *actual = QStringLiteral("the line of %1 is in state %2").arg(a.at(0)).arg(state);
        // The stored line state is compared with the number that the state word maps to.
        return state == BlfArea::stateNumber(a.at(1));
    };
    list.append(line);
    Condition call;
    call.name = QStringLiteral("call");
    call.synopsis = QStringLiteral(
        "<call id> ringing|active|held|held-by-peer|diverted|ended|muted|parked|recording|video|audio|transferred|"
        "consulting|played <bytes>");
    call.help = QStringLiteral("the call is in that state; muted: either side's microphone is off; parked: the "
                               "call waits in a park; recording: it is being recorded; video or audio: it has "
                               "video or not; transferred: the user's party was handed to someone else and the call "
                               "goes on; consulting: a consultation call goes on beside it; played: the far party "
                               "played that many bytes of sound files into it");
    static const QStringList callStates{
        CallsWords::Value::Ringing,    CallsWords::Value::Active,   CallsWords::Value::Held,
        CallsWords::Value::HeldByPeer, CallsWords::Value::Diverted, CallsWords::Event::Ended,
        CallsWords::Field::Muted,      CallsWords::Field::Parked,   CallsWords::Field::Recording,
        CallsWords::Value::VideoCall,  CallsWords::Value::Audio,    CallsWords::Value::TransferredAway,
        CallsWords::Value::Consulting, CallsWords::Field::Played};
    // The optional third word only means something for played; the rule demands exactly two
    // arguments for every other state.
    takes(call, {Arg::word(), Arg::choice(callStates), Arg::word().optional()},
          QStringLiteral("call needs an id and ringing, active, held, held-by-peer, diverted, ended, muted, parked, "
                         "recording, video, audio, transferred or consulting"),
          [](const QStringList& a) {
              if (a.at(1) == CallsWords::Field::Played)
                  return a.size() == 3 && Arg::integer(0, std::numeric_limits<qint64>::max()).fits(a.at(2))
                             ? QString()
                             : QStringLiteral("call <call> played needs a number of bytes");
              return a.size() == 2 ? QString() : QStringLiteral("call takes an id and a state");
          });
    call.holds = [](Service* s, const QString&, const QStringList& a, QString* actual) {
        // A call that is no longer in the world has no object, and each branch below treats that
        // as ended.
        const WorldObject* object = s->world().object(a.at(0));
        if (a.at(1) == CallsWords::Field::Played) {
            const qint64 played = object ? object->data.value(CallsWords::Field::Played).toLongLong() : 0;
            if (actual)
                *actual = QStringLiteral("%1 was played %2 bytes").arg(a.at(0)).arg(played);
            // A missing call fails even when 0 bytes are expected.
            return object && played == a.at(2).toLongLong();
        }
        if (a.at(1) == CallsWords::Value::VideoCall || a.at(1) == CallsWords::Value::Audio) {
            // An ended call has neither.
            const bool video = object && object->data.value(CallsWords::Field::Video).toBool();
            // An absent call fails for both video and audio.
            const bool holds = object && video == (a.at(1) == CallsWords::Value::VideoCall);
            if (actual)
                *actual = object ? QStringLiteral("%1 is %2")
                                       .arg(a.at(0), video ? QStringLiteral("video") : QStringLiteral("audio"))
                                 : QStringLiteral("%1 has ended").arg(a.at(0));
            return holds;
        }
        if (a.at(1) == CallsWords::Value::TransferredAway || a.at(1) == CallsWords::Value::Consulting) {
            bool holds = false;
            if (object && a.at(1) == CallsWords::Value::TransferredAway) {
                // Transferred holds once the call carries a TransferTo field, whatever its value.
                holds = object->data.contains(CallsWords::Field::TransferTo);
            } else if (object) {
                const WorldObject* second
                    = s->world().object(object->data.value(CallsWords::Field::Consultation).toString());
                // Consulting holds when the Consultation field names another world object that is
                // a call.
                holds = second && second->kind == QLatin1String("call");
            }
            if (actual)
                *actual
                    = QStringLiteral("%1 is %2%3").arg(a.at(0), holds ? QString() : QStringLiteral("not "), a.at(1));
            return holds;
        }
        if (a.at(1) == CallsWords::Field::Muted || a.at(1) == CallsWords::Field::Parked
            || a.at(1) == CallsWords::Field::Recording) {
            // A missing call gives empty data, so muted, parked and recording all read false.
            const QVariantMap data = object ? object->data : QVariantMap();
            bool holds = false;
            // Muted holds when either the user's or the peer's side is muted.
            if (a.at(1) == CallsWords::Field::Muted)
                holds = data.value(CallsWords::Field::Muted).toBool()
                        || data.value(CallsWords::Field::PeerMuted).toBool();
            else if (a.at(1) == CallsWords::Field::Parked)
                holds = !data.value(CallsWords::Field::Parked).toString().isEmpty();
            else
                holds = data.value(CallsWords::Field::Recording, -1).toInt() == 1;
            if (actual)
                *actual
                    = QStringLiteral("%1 is %2%3").arg(a.at(0), holds ? QString() : QStringLiteral("not "), a.at(1));
            return holds;
        }
        // Plain states compare the object's state, and a missing call reads as ended, so "call X
        // ended" holds once the object is gone.
        const QString state = object ? object->state : CallsWords::Event::Ended;
        if (actual)
            *actual = QStringLiteral("%1 is %2").arg(a.at(0), state);
        return state == a.at(1);
    };
    list.append(call);
    Condition history;
    history.name = QStringLiteral("history");
    history.synopsis = QStringLiteral("count <n>");
    history.help = QStringLiteral("the account's history holds that many entries");
    takes(history, {Arg::choice({QStringLiteral("count")}), Arg::integer(0)},
          QStringLiteral("history needs \"count\" and a number"));
    history.holds = [](Service* s, const QString& account, const QStringList& a, QString* actual) {
        const QList<Connection*> open = s->openConnections(account);
        // An empty account falls back to the first open session's account; with no session the
        // condition fails.
        const QString name = !account.isEmpty() ? account : open.isEmpty() ? QString() : open.first()->accountName();
        if (name.isEmpty()) {
            if (actual)
                *actual = QStringLiteral("no account is signed in");
            return false;
        }
        const int count = HistoryArea::count(s, name);
        if (actual)
            *actual = QStringLiteral("the history of %1 holds %2 entries").arg(name).arg(count);
        // The expected count is read from the argument, already checked as an integer of at least
        // 0.
        return count == a.at(1).toInt();
    };
    list.append(history);
    Condition entry;
    entry.name = QStringLiteral("entry");
    entry.synopsis = QStringLiteral("<entry> read|unread|deleted");
    entry.help = QStringLiteral("the history entry (a message a voice-mail line named) is read, unread, or gone");
    takes(entry,
          {Arg::text(1, 64).orSay(QStringLiteral("entry needs an entry of 1 to 64 characters")),
           Arg::choice({QStringLiteral("read"), QStringLiteral("unread"), QStringLiteral("deleted")})},
          QStringLiteral("entry needs an entry and read, unread or deleted"));
    entry.holds = [](Service* s, const QString& account, const QStringList& a, QString* actual) {
        // Every account given must have the entry in the wanted state; the reported state is the
        // last account's.
        const QStringList accounts = accountsFor(s, account);
        // With no account to check, the condition is false.
        bool holds = !accounts.isEmpty();
        QString state = QStringLiteral("unknown: no account is signed in");
        for (const QString& who : accounts) {
            state = HistoryArea::entryState(s, who, a.at(0));
            holds = holds && state == a.at(1);
        }
        if (actual)
            *actual = QStringLiteral("%1 is %2").arg(a.at(0).left(64), state);
        return holds;
    };
    list.append(entry);

    Condition search;
    search.name = QStringLiteral("search");
    search.synopsis = QStringLiteral("idle");
    search.help = QStringLiteral("no directory search or contact synchronisation runs");
    takes(search, {Arg::choice({QStringLiteral("idle")})}, QStringLiteral("search needs idle"));
    search.holds = [](Service* s, const QString&, const QStringList&, QString* actual) {
        const SearchArea* area = SearchArea::of(s);
        // A service without a search area counts as idle.
        const bool idle = !area || area->isIdle();
        if (actual)
            *actual = idle ? QStringLiteral("no search runs") : QStringLiteral("a search runs");
        return idle;
    };
    list.append(search);

    // The user's conference (the newest of the account's sessions holding one).
    Condition conference;
    conference.name = QStringLiteral("conference");
    conference.synopsis = QStringLiteral("locked|unlocked | <jid> present|absent|muted|unmuted");
    conference.help = QStringLiteral("the user's conference is (un)locked, or has (or has not) a participant of "
                                     "that jid, muted or not");
    // A word plus an optional choice covers both forms: ["locked"] leaves the choice out, while
    // ["jid", "bogus"] leaves "bogus" over and so fails the count.
    takes(conference,
          {Arg::word(), Arg::choice({QStringLiteral("present"), QStringLiteral("absent"), QStringLiteral("muted"),
                                     QStringLiteral("unmuted")})
                            .optional()},
          QStringLiteral("conference needs a jid and present, absent, muted or unmuted"), [](const QStringList& a) {
              // With one argument, the word must be locked or unlocked rather than a jid.
              if (a.size() == 1)
                  return a.at(0) == QLatin1String("locked") || a.at(0) == QLatin1String("unlocked")
                             ? QString()
                             : QStringLiteral("conference needs locked or unlocked");
              return a.at(0).isEmpty() ? QStringLiteral("conference needs a jid and present, absent, muted or unmuted")
                                       : QString();
          });
    conference.holds = [](Service* s, const QString& account, const QStringList& a, QString* actual) {
        const QString session = CallsConference::sessionOf(s, account);
        if (a.size() == 1) {
            // With no conference, neither locked nor unlocked holds.
            const bool locked = !session.isEmpty() && CallsConference::locked(s, session);
            if (actual)
                *actual = session.isEmpty() ? QStringLiteral("no conference")
                          : locked          ? QStringLiteral("locked")
                                            : QStringLiteral("unlocked");
            return !session.isEmpty() && locked == (a.at(0) == QLatin1String("locked"));
        }
        const QVariantMap record
            = session.isEmpty() ? QVariantMap() : CallsConference::participant(s, session, a.at(0));
        // An empty participant record, or no conference at all, means the jid is absent.
        const bool present = !record.isEmpty();
        const bool muted = record.value(QStringLiteral("muted")).toBool();
        if (actual)
            *actual = !present ? QStringLiteral("%1 is absent").arg(a.at(0).left(64))
                               : QStringLiteral("%1 is present%2")
                                     .arg(a.at(0).left(64), muted ? QStringLiteral(" and muted") : QString());
        if (a.at(1) == QLatin1String("absent"))
            return !present;
        if (a.at(1) == QLatin1String("muted"))
            return present && muted;
        if (a.at(1) == QLatin1String("unmuted"))
            return present && !muted;
        // Only present is left here: it holds whenever a record exists, muted or not.
        return present;
    };
    list.append(conference);

    // Room occupants (the scripted ones by their nick, an account's by its user part).
    Condition occupant;
    occupant.name = QStringLiteral("occupant");
    occupant.synopsis = QStringLiteral("<room> <nick> present|absent|muted");
    occupant.help = QStringLiteral("the room has (or has not) an occupant of that nick, or has it muted");
    // The room must contain '@' and the nick must not be empty.
    takes(occupant,
          {Arg::word().where([](const QString& t) { return t.contains(QLatin1Char('@')); }),
           Arg::word().where([](const QString& t) { return !t.isEmpty(); }),
           Arg::choice({QStringLiteral("present"), QStringLiteral("absent"), QStringLiteral("muted")})},
          QStringLiteral("occupant needs a room address, a nick and present, absent or muted"));
    occupant.holds = [](Service* s, const QString&, const QStringList& a, QString* actual) {
        // The room address is lowercased before the lookup; the nick is used as given.
        const QVariantMap record = ChatsArea::occupantNamed(s, a.at(0).toLower(), a.at(1));
        const bool present = !record.isEmpty();
        const bool muted = record.value(QStringLiteral("muted")).toBool();
        if (actual)
            *actual = !present ? QStringLiteral("%1 is absent").arg(a.at(1).left(64))
                               : QStringLiteral("%1 is present%2")
                                     .arg(a.at(1).left(64), muted ? QStringLiteral(" and muted") : QString());
        if (a.at(2) == QLatin1String("absent"))
            return !present;
        if (a.at(2) == QLatin1String("muted"))
            return muted;
        return present;
    };
    list.append(occupant);
    // Screen sharing: the state of a share on the account's side.
    Condition share;
    share.name = QStringLiteral("share");
    share.synopsis = QStringLiteral("<share> <state>");
    share.help = QStringLiteral("the share is in that state (0 to 12 or its name: none, joining, reconnecting, "
                                "joined, sharing, share-paused, viewing, ended, ...) on the account's side");
    takes(share, {Arg::word(), Arg::word().where([](const QString& t) {
                      return Vyx::Backend::Vocabulary::Share::Value::stateOf(t) >= 0;
                  })},
          QStringLiteral("share needs a share and a state from 0 to 12 or its name"));
    share.holds = [](Service* s, const QString& account, const QStringList& a, QString* actual) {
        // An empty account falls back to the first open session's account, or an empty side when
        // no session is open.
        QString side = account;
        if (side.isEmpty()) {
            const QList<Connection*> open = s->openConnections();
            side = open.isEmpty() ? QString() : open.first()->accountName();
        }
        const int state = ShareArea::stateOf(s, a.at(0), side);
        if (actual)
            *actual = QStringLiteral("share %1 is in state %2").arg(a.at(0)).arg(state);
        // The state argument may be a number or a name; both go through stateOf for the
        // comparison.
        return state == Vyx::Backend::Vocabulary::Share::Value::stateOf(a.at(1));
    };
    list.append(share);

    // Contact commands: whether the account's roster holds an address.
    Condition contact;
    contact.name = QStringLiteral("contact");
    contact.synopsis = QStringLiteral("<address> present|absent");
    contact.help = QStringLiteral("the roster of the account (of every open session without @account) has, or "
                                  "has not, a contact of that IM or SIP address");
    takes(contact, {Arg::text(1, 1024), Arg::choice({QStringLiteral("present"), QStringLiteral("absent")})},
          QStringLiteral("contact needs an address and present or absent"));
    contact.holds = [](Service* s, const QString& account, const QStringList& a, QString* actual) {
        const QStringList accounts = accountsFor(s, account);
        const bool wanted = a.at(1) == QLatin1String("present");
        bool holds = !accounts.isEmpty();
        // Each account's roster must match the wanted answer, so absent holds only when every
        // roster lacks the address.
        for (const QString& who : accounts)
            holds = holds && ContactsArea::hasContact(s, who, a.at(0)) == wanted;
        if (actual)
            *actual
                = QStringLiteral("%1 is %2")
                      .arg(a.at(0).left(64), holds == wanted ? QStringLiteral("present") : QStringLiteral("absent"));
        return holds;
    };
    list.append(contact);

    // Presence rules: the action of the account's rule for a state.
    Condition rule;
    rule.name = QStringLiteral("rule");
    rule.synopsis = QStringLiteral("<state 0|2|4|5> ring|forward|voicemail|reject");
    rule.help = QStringLiteral("the presence rule of the state (of every open session's account without @account) "
                               "takes that action");
    static const QStringList ruleActions{QStringLiteral("ring"), QStringLiteral("forward"), QStringLiteral("voicemail"),
                                         QStringLiteral("reject")};
    takes(rule,
          {Arg::choice({QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5")}),
           Arg::choice(ruleActions)},
          QStringLiteral("rule needs a state (0, 2, 4 or 5) and ring, forward, voicemail or reject"));
    rule.holds = [](Service* s, const QString& account, const QStringList& a, QString* actual) {
        const QStringList accounts = accountsFor(s, account);
        // The index of the action within ruleActions, 0 to 3, is what actionOf's result is
        // compared with.
        const int wanted = ruleActions.indexOf(a.at(1));
        bool holds = !accounts.isEmpty();
        QString found;
        for (const QString& who : accounts) {
            // The state is one of the choices 0, 2, 4 or 5, so toInt always succeeds here.
            const int action = PresenceRulesArea::actionOf(s, who, a.at(0).toInt());
            holds = holds && action == wanted;
            // The last account's action is reported; an action outside 0 to 3 is shown as none.
            found = ruleActions.value(action, QStringLiteral("none"));
        }
        if (actual)
            *actual = QStringLiteral("the rule of state %1 is %2").arg(a.at(0), found);
        return holds;
    };
    list.append(rule);
    // Call services: whether an account's service is on or off.
    Condition callService;
    callService.name = QStringLiteral("call-service");
    callService.synopsis = QStringLiteral("<account> <service id> on|off");
    callService.help = QStringLiteral("the account's call service (0, 2, 3, 4, 11, 18 or 19) is on or off");
    takes(callService,
          {Arg::word(),
           Arg::integer().where([](const QString& t) { return CallServicesArea::knownServices().contains(t.toInt()); }),
           Arg::choice(onOff())},
          QStringLiteral("call-service needs an account, a service id (0, 2, 3, 4, 11, 18 or 19) and on or off"));
    callService.holds = [](Service* s, const QString&, const QStringList& a, QString* actual) {
        // The account comes from the first argument through serviceAccount, not from the line's
        // account.
        const bool on = CallServicesArea::isOn(s, serviceAccount(s, a.at(0)), a.at(1).toInt());
        if (actual)
            *actual
                = QStringLiteral("service %1 is %2").arg(a.at(1), on ? QStringLiteral("on") : QStringLiteral("off"));
        return on == (a.at(2) == QLatin1String("on"));
    };
    list.append(callService);
    return list;
}

QString checkCondition(const QString& command, const QStringList& a)
{
    if (a.isEmpty())
        return QStringLiteral("%1 needs one of signed-in, signed-out, signing-in, presence, line, call, history, entry")
            .arg(command);
    // The first word names the condition; the rest are its arguments.
    const Condition* condition = Commands::findCondition(a.first());
    if (!condition)
        return QStringLiteral("%1 needs one of signed-in, signed-out, signing-in, presence, line, call, history, entry "
                              "(not \"%2\")")
            .arg(command, a.first().left(Arguments::QuotedLength));
    const QStringList rest = a.mid(1);
    // The count is checked before the closure, and a wrong count is answered with the condition's
    // synopsis.
    if (rest.size() < condition->minArguments || rest.size() > condition->maxArguments)
        return QStringLiteral("%1 %2 takes %3")
            .arg(command, condition->name,
                 condition->synopsis.isEmpty() ? QStringLiteral("no arguments") : condition->synopsis);
    // Conditions built without takes(), such as the session ones, have no check closure and pass
    // once the count fits.
    return condition->check ? condition->check(rest) : QString();
}

} // namespace CommandParts
} // namespace Service
} // namespace Vyx
