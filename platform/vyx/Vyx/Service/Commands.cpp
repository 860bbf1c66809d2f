#include "Commands.h"
#include <Vyx/Service/Areas/ContactsArea.h>

#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/Areas/CallsConference.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Areas/FilesArea.h>
#include <Vyx/Service/Areas/BlfArea.h>
#include <Vyx/Service/Areas/MediaArea.h>
#include <Vyx/Service/Areas/PresenceArea.h>
#include <Vyx/Service/Areas/PresenceRulesArea.h>
#include <Vyx/Service/Areas/CallServicesArea.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>
#include <Vyx/Service/Areas/HistoryArea.h>
#include <Vyx/Service/Areas/TimelineArea.h>
#include <Vyx/Service/Areas/SearchArea.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <BrevClient/ScreenCapture.h>
#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Service/World.h>

#include <Hyl/Core/Logging/Log.h>

#include <Vyx/Backend/Protocol.h>

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Service/Areas/CallCenterArea.h>
#include <Vyx/Service/Areas/MyRoomArea.h>
#include <Vyx/Service/Areas/ShareArea.h>
#include <Vyx/Service/Areas/WebLinksArea.h>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;
namespace PresenceWords = Vyx::Backend::Vocabulary::Presence;
namespace MyRoomWords = Vyx::Backend::Vocabulary::MyRoom;

namespace Vyx {
namespace Service {

namespace {

// The accounts a scenario line speaks for: its own (@account), or every
// account with a session open, each once.
QStringList accountsFor(const Service* service, const QString& account)
{
    QStringList accounts;
    if (!account.isEmpty())
        return {account};
    for (Connection* connection : service->openConnections())
        if (!accounts.contains(connection->accountName()))
            accounts << connection->accountName();
    return accounts;
}

// An account named in a call-service line: "alice" or "alice@demo.tavo".
QString serviceAccount(const Service* service, const QString& name)
{
    const QString lowered = name.trimmed().toLower();
    if (lowered.contains(QLatin1Char('@')))
        return lowered;
    for (const Account& account : service->data().accounts)
        if (account.user.section(QLatin1Char('@'), 0, 0).compare(lowered, Qt::CaseInsensitive) == 0)
            return account.user.toLower();
    return lowered;
}

// The words of the subsession command.
const QHash<QString, int>& linkKinds()
{
    static const QHash<QString, int> kinds{{QStringLiteral("sip"), Backend::Protocol::Sip},
                                           {QStringLiteral("xmpp"), Backend::Protocol::Xmpp},
                                           {QStringLiteral("dapi"), Backend::Protocol::Dapi}};
    return kinds;
}

const QHash<QString, int>& linkStates()
{
    static const QHash<QString, int> states{{QStringLiteral("idle"), Backend::Protocol::LinkIdle},
                                            {QStringLiteral("initializing"), Backend::Protocol::LinkInitializing},
                                            {QStringLiteral("connected"), Backend::Protocol::LinkConnected},
                                            {QStringLiteral("reconnecting"), Backend::Protocol::LinkReconnecting},
                                            {QStringLiteral("disconnecting"), Backend::Protocol::LinkDisconnecting}};
    return states;
}

QString noArguments(const QString& name, const QStringList& a)
{
    return a.isEmpty() ? QString() : QStringLiteral("%1 takes no arguments").arg(name);
}

int presenceNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && PresenceWords::isValidState(value) ? value : 0;
}

// The directory contact a scenario names: an address, an account, or a
// user name ("bob").
const Contact* contactNamed(const DemoData& data, const QString& text)
{
    if (const Contact* contact = data.findContactByAddress(text))
        return contact;
    for (const Contact& contact : data.contacts) {
        if (!contact.account.isEmpty() && contact.account.section(QLatin1Char('@'), 0, 0) == text.toLower())
            return &contact;
    }
    return nullptr;
}

QList<Condition> makeConditions()
{
    QList<Condition> list;
    auto sessionCondition
        = [](const QString& name, const QString& help, std::function<bool(Service*, const QString&)> test) {
              Condition c;
              c.name = name;
              c.help = help;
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
                                     for (Connection* c : s->connections()) {
                                         if (account.isEmpty() || c->accountName() == account
                                             || c->request().user == account)
                                             return false;
                                     }
                                     return true;
                                 }));
    list.append(sessionCondition(QStringLiteral("signing-in"), QStringLiteral("a sign-in runs"),
                                 [](Service* s, const QString&) {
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
    presence.minArguments = presence.maxArguments = 2;
    presence.check = [](const QStringList& a) {
        return presenceNumber(a.at(1)) ? QString()
                                       : QStringLiteral("presence needs a contact and a number from 1 to 19");
    };
    presence.holds = [](Service* s, const QString&, const QStringList& a, QString* actual) {
        const Contact* contact = contactNamed(s->data(), a.at(0));
        if (!contact) {
            if (actual)
                *actual = QStringLiteral("there is no contact \"%1\"").arg(a.at(0));
            return false;
        }
        const int state = s->world().presence(contact->id).state;
        if (actual)
            *actual = QStringLiteral("the presence of %1 is %2").arg(a.at(0)).arg(state);
        return state == presenceNumber(a.at(1));
    };
    list.append(presence);
    Condition line;
    line.name = QStringLiteral("line");
    line.synopsis = QStringLiteral("<contact> offline|idle|ringing|ringing-out|in-call");
    line.help = QStringLiteral("the contact's line (team telephony) is in that state");
    line.minArguments = line.maxArguments = 2;
    line.check = [](const QStringList& a) {
        return BlfArea::stateNumber(a.at(1))
                   ? QString()
                   : QStringLiteral("line needs a contact and offline, idle, ringing, ringing-out or in-call");
    };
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
    call.minArguments = 2;
    call.maxArguments = 3;
    call.check = [](const QStringList& a) {
        if (a.at(1) == CallsWords::Field::Played) {
            bool ok = false;
            const qint64 bytes = a.value(2).toLongLong(&ok);
            return a.size() == 3 && ok && bytes >= 0 ? QString()
                                                     : QStringLiteral("call <call> played needs a number of bytes");
        }
        if (a.size() != 2)
            return QStringLiteral("call takes an id and a state");
        static const QStringList states{
            CallsWords::Value::Ringing,    CallsWords::Value::Active,   CallsWords::Value::Held,
            CallsWords::Value::HeldByPeer, CallsWords::Value::Diverted, CallsWords::Event::Ended,
            CallsWords::Field::Muted,      CallsWords::Field::Parked,   CallsWords::Field::Recording,
            CallsWords::Value::VideoCall,  CallsWords::Value::Audio,    CallsWords::Value::TransferredAway,
            CallsWords::Value::Consulting};
        return states.contains(a.at(1)) ? QString()
                                        : QStringLiteral("call needs an id and ringing, active, held, held-by-peer, "
                                                         "diverted, ended, muted, parked, recording, video, audio, "
                                                         "transferred or consulting");
    };
    call.holds = [](Service* s, const QString&, const QStringList& a, QString* actual) {
        const WorldObject* object = s->world().object(a.at(0));
        if (a.at(1) == CallsWords::Field::Played) {
            const qint64 played = object ? object->data.value(CallsWords::Field::Played).toLongLong() : 0;
            if (actual)
                *actual = QStringLiteral("%1 was played %2 bytes").arg(a.at(0)).arg(played);
            return object && played == a.at(2).toLongLong();
        }
        if (a.at(1) == CallsWords::Value::VideoCall || a.at(1) == CallsWords::Value::Audio) {
            // An ended call has neither.
            const bool video = object && object->data.value(CallsWords::Field::Video).toBool();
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
                holds = object->data.contains(CallsWords::Field::TransferTo);
            } else if (object) {
                const WorldObject* second
                    = s->world().object(object->data.value(CallsWords::Field::Consultation).toString());
                holds = second && second->kind == QLatin1String("call");
            }
            if (actual)
                *actual
                    = QStringLiteral("%1 is %2%3").arg(a.at(0), holds ? QString() : QStringLiteral("not "), a.at(1));
            return holds;
        }
        if (a.at(1) == CallsWords::Field::Muted || a.at(1) == CallsWords::Field::Parked
            || a.at(1) == CallsWords::Field::Recording) {
            const QVariantMap data = object ? object->data : QVariantMap();
            bool holds = false;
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
    history.minArguments = history.maxArguments = 2;
    history.check = [](const QStringList& a) {
        bool ok = false;
        const int n = a.at(1).toInt(&ok);
        return a.at(0) == QLatin1String("count") && ok && n >= 0
                   ? QString()
                   : QStringLiteral("history needs \"count\" and a number");
    };
    history.holds = [](Service* s, const QString& account, const QStringList& a, QString* actual) {
        const QList<Connection*> open = s->openConnections(account);
        const QString name = !account.isEmpty() ? account : open.isEmpty() ? QString() : open.first()->accountName();
        if (name.isEmpty()) {
            if (actual)
                *actual = QStringLiteral("no account is signed in");
            return false;
        }
        const int count = HistoryArea::count(s, name);
        if (actual)
            *actual = QStringLiteral("the history of %1 holds %2 entries").arg(name).arg(count);
        return count == a.at(1).toInt();
    };
    list.append(history);
    Condition entry;
    entry.name = QStringLiteral("entry");
    entry.synopsis = QStringLiteral("<entry> read|unread|deleted");
    entry.help = QStringLiteral("the history entry (a message a voice-mail line named) is read, unread, or gone");
    entry.minArguments = entry.maxArguments = 2;
    entry.check = [](const QStringList& a) {
        static const QStringList states{QStringLiteral("read"), QStringLiteral("unread"), QStringLiteral("deleted")};
        if (a.at(0).trimmed().isEmpty() || a.at(0).size() > 64)
            return QStringLiteral("entry needs an entry of 1 to 64 characters");
        return states.contains(a.at(1)) ? QString()
                                        : QStringLiteral("entry needs an entry and read, unread or deleted");
    };
    entry.holds = [](Service* s, const QString& account, const QStringList& a, QString* actual) {
        const QStringList accounts = accountsFor(s, account);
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
    search.minArguments = search.maxArguments = 1;
    search.check = [](const QStringList& a) {
        return a.at(0) == QLatin1String("idle") ? QString() : QStringLiteral("search needs idle");
    };
    search.holds = [](Service* s, const QString&, const QStringList&, QString* actual) {
        const SearchArea* area = SearchArea::of(s);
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
    conference.minArguments = 1;
    conference.maxArguments = 2;
    conference.check = [](const QStringList& a) {
        static const QStringList states{QStringLiteral("present"), QStringLiteral("absent"), QStringLiteral("muted"),
                                        QStringLiteral("unmuted")};
        if (a.size() == 1)
            return a.at(0) == QLatin1String("locked") || a.at(0) == QLatin1String("unlocked")
                       ? QString()
                       : QStringLiteral("conference needs locked or unlocked");
        return !a.at(0).isEmpty() && states.contains(a.at(1))
                   ? QString()
                   : QStringLiteral("conference needs a jid and present, absent, muted or unmuted");
    };
    conference.holds = [](Service* s, const QString& account, const QStringList& a, QString* actual) {
        const QString session = CallsConference::sessionOf(s, account);
        if (a.size() == 1) {
            const bool locked = !session.isEmpty() && CallsConference::locked(s, session);
            if (actual)
                *actual = session.isEmpty() ? QStringLiteral("no conference")
                          : locked          ? QStringLiteral("locked")
                                            : QStringLiteral("unlocked");
            return !session.isEmpty() && locked == (a.at(0) == QLatin1String("locked"));
        }
        const QVariantMap record
            = session.isEmpty() ? QVariantMap() : CallsConference::participant(s, session, a.at(0));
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
        return present;
    };
    list.append(conference);

    // Room occupants (the scripted ones by their nick, an account's by its user part).
    Condition occupant;
    occupant.name = QStringLiteral("occupant");
    occupant.synopsis = QStringLiteral("<room> <nick> present|absent|muted");
    occupant.help = QStringLiteral("the room has (or has not) an occupant of that nick, or has it muted");
    occupant.minArguments = occupant.maxArguments = 3;
    occupant.check = [](const QStringList& a) {
        static const QStringList states{QStringLiteral("present"), QStringLiteral("absent"), QStringLiteral("muted")};
        return a.at(0).contains(QLatin1Char('@')) && !a.at(1).isEmpty() && states.contains(a.at(2))
                   ? QString()
                   : QStringLiteral("occupant needs a room address, a nick and present, absent or muted");
    };
    occupant.holds = [](Service* s, const QString&, const QStringList& a, QString* actual) {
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
    share.minArguments = share.maxArguments = 2;
    share.check = [](const QStringList& a) {
        return Vyx::Backend::Vocabulary::Share::Value::stateOf(a.at(1)) >= 0
                   ? QString()
                   : QStringLiteral("share needs a share and a state from 0 to 12 or its name");
    };
    share.holds = [](Service* s, const QString& account, const QStringList& a, QString* actual) {
        QString side = account;
        if (side.isEmpty()) {
            const QList<Connection*> open = s->openConnections();
            side = open.isEmpty() ? QString() : open.first()->accountName();
        }
        const int state = ShareArea::stateOf(s, a.at(0), side);
        if (actual)
            *actual = QStringLiteral("share %1 is in state %2").arg(a.at(0)).arg(state);
        return state == Vyx::Backend::Vocabulary::Share::Value::stateOf(a.at(1));
    };
    list.append(share);

    // Contact commands: whether the account's roster holds an address.
    Condition contact;
    contact.name = QStringLiteral("contact");
    contact.synopsis = QStringLiteral("<address> present|absent");
    contact.help = QStringLiteral("the roster of the account (of every open session without @account) has, or "
                                  "has not, a contact of that IM or SIP address");
    contact.minArguments = contact.maxArguments = 2;
    contact.check = [](const QStringList& a) {
        return !a.at(0).trimmed().isEmpty() && a.at(0).size() <= 1024
                       && (a.at(1) == QLatin1String("present") || a.at(1) == QLatin1String("absent"))
                   ? QString()
                   : QStringLiteral("contact needs an address and present or absent");
    };
    contact.holds = [](Service* s, const QString& account, const QStringList& a, QString* actual) {
        const QStringList accounts = accountsFor(s, account);
        const bool wanted = a.at(1) == QLatin1String("present");
        bool holds = !accounts.isEmpty();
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
    rule.minArguments = rule.maxArguments = 2;
    static const QStringList ruleActions{QStringLiteral("ring"), QStringLiteral("forward"), QStringLiteral("voicemail"),
                                         QStringLiteral("reject")};
    rule.check = [](const QStringList& a) {
        static const QStringList states{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("4"),
                                        QStringLiteral("5")};
        return states.contains(a.at(0)) && ruleActions.contains(a.at(1))
                   ? QString()
                   : QStringLiteral("rule needs a state (0, 2, 4 or 5) and ring, forward, voicemail or reject");
    };
    rule.holds = [](Service* s, const QString& account, const QStringList& a, QString* actual) {
        const QStringList accounts = accountsFor(s, account);
        const int wanted = ruleActions.indexOf(a.at(1));
        bool holds = !accounts.isEmpty();
        QString found;
        for (const QString& who : accounts) {
            const int action = PresenceRulesArea::actionOf(s, who, a.at(0).toInt());
            holds = holds && action == wanted;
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
    callService.minArguments = callService.maxArguments = 3;
    callService.check = [](const QStringList& a) {
        bool isNumber = false;
        const int id = a.at(1).toInt(&isNumber);
        return isNumber && CallServicesArea::knownServices().contains(id)
                       && (a.at(2) == QLatin1String("on") || a.at(2) == QLatin1String("off"))
                   ? QString()
                   : QStringLiteral(
                       "call-service needs an account, a service id (0, 2, 3, 4, 11, 18 or 19) and on or off");
    };
    callService.holds = [](Service* s, const QString&, const QStringList& a, QString* actual) {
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
    const Condition* condition = Commands::findCondition(a.first());
    if (!condition)
        return QStringLiteral("%1 needs one of signed-in, signed-out, signing-in, presence, line, call, history, entry "
                              "(not \"%2\")")
            .arg(command, a.first());
    const QStringList rest = a.mid(1);
    if (rest.size() < condition->minArguments || rest.size() > condition->maxArguments)
        return QStringLiteral("%1 %2 takes %3")
            .arg(command, condition->name,
                 condition->synopsis.isEmpty() ? QStringLiteral("no arguments") : condition->synopsis);
    return condition->check ? condition->check(rest) : QString();
}

// The text of the arguments from `from` on, as written.
QString textFrom(const CommandCall& call, int from)
{
    if (from < call.tails.size())
        return call.tails.at(from);
    return call.arguments.mid(from).join(QLatin1Char(' '));
}

// "desk", "desk:5" or "desk:5:In a meeting" as a device; nothing when
// the name is empty or too long or the presence is not 1 to 19.
std::optional<Device> deviceFrom(const QString& text)
{
    Device device;
    device.resource = text.section(QLatin1Char(':'), 0, 0).trimmed();
    if (device.resource.isEmpty() || device.resource.size() > MaxDeviceNameLength)
        return std::nullopt;
    const QString presence = text.section(QLatin1Char(':'), 1, 1);
    if (text.contains(QLatin1Char(':'))) {
        device.presence = presenceNumber(presence);
        if (device.presence == 0)
            return std::nullopt;
    }
    device.statusText = text.section(QLatin1Char(':'), 2);
    return device;
}

// The most contacts one roster-fill adds.
const int MaxRosterFill = 50000;
// The longest name a room made by a scenario may have.
const int MaxRoomNameLength = 200;

Command command(const QString& name, const QString& synopsis, const QString& help, int flags = Command::None)
{
    Command c;
    c.name = name;
    c.synopsis = synopsis;
    c.help = help;
    c.flags = flags;
    return c;
}

QList<Command> makeTable()
{
    QList<Command> t;
    auto add = [&t](Command c) { t.append(std::move(c)); };

    {
        Command c = command(QStringLiteral("wait"), QStringLiteral("<condition> [arguments]"),
                            QStringLiteral("waits until the condition holds (conditions below)"));
        c.check = [](const QStringList& a) { return checkCondition(QStringLiteral("wait"), a); };
        c.idArguments = {1};
        add(c);
    }
    {
        Command c = command(QStringLiteral("expect"), QStringLiteral("<condition> [arguments]"),
                            QStringLiteral("fails the run with a message unless the condition holds now"));
        c.check = [](const QStringList& a) { return checkCondition(QStringLiteral("expect"), a); };
        c.idArguments = {1};
        add(c);
    }
    auto errorCommand = [&add](const QString& name, const QString& help, bool all) {
        Command c = command(name, QStringLiteral("<error>"), help);
        c.check = [name](const QStringList& a) {
            bool ok = false;
            if (a.size() != 1 || (Script::errorFromName(a.first(), &ok), !ok))
                return QStringLiteral("%1 needs one error name (connection, authentication, server, proxy, "
                                      "configuration, device-configuration, session-busy or a number)")
                    .arg(name);
            return QString();
        };
        c.run = [all](CommandCall& call) {
            const int error = Script::errorFromName(call.arguments.first());
            all ? call.script->refuseSignins(error) : call.script->refuseNextSignin(error);
        };
        add(c);
    };
    errorCommand(QStringLiteral("refuse-signin"), QStringLiteral("the next sign-in fails with the error"), false);
    errorCommand(QStringLiteral("refuse-signins"),
                 QStringLiteral("every sign-in fails with the error, until accept-signins"), true);
    {
        Command c = command(QStringLiteral("accept-signins"), QString(),
                            QStringLiteral("sign-ins are judged by the data again"));
        c.check = [](const QStringList& a) { return noArguments(QStringLiteral("accept-signins"), a); };
        c.run = [](CommandCall& call) { call.script->acceptSignins(); };
        add(c);
    }
    {
        Command c = command(QStringLiteral("hold-signin"), QStringLiteral("<state>"),
                            QStringLiteral("sign-ins stop in the state (connecting, authenticating, ... or a number)"));
        c.check = [](const QStringList& a) {
            bool ok = false;
            if (a.size() != 1 || (Script::stateFromName(a.first(), &ok), !ok))
                return QStringLiteral("hold-signin needs one state name");
            return QString();
        };
        c.run = [](CommandCall& call) { call.script->holdSigninAt(Script::stateFromName(call.arguments.first())); };
        add(c);
    }
    {
        Command c = command(QStringLiteral("release-signin"), QString(), QStringLiteral("held sign-ins go on"));
        c.check = [](const QStringList& a) { return noArguments(QStringLiteral("release-signin"), a); };
        c.run = [](CommandCall& call) { call.script->releaseSignin(); };
        add(c);
    }
    {
        Command c
            = command(QStringLiteral("drop-connection"), QStringLiteral("[reconnect|lost]"),
                      QStringLiteral("the connection drops; it comes back after the reconnection delay, or is lost"),
                      Command::NeedsSession);
        c.check = [](const QStringList& a) {
            if (a.size() > 1
                || (a.size() == 1 && a.first() != QLatin1String("reconnect") && a.first() != QLatin1String("lost")))
                return QStringLiteral("drop-connection takes reconnect or lost");
            return QString();
        };
        c.run = [](CommandCall& call) {
            call.script->dropConnection(
                call.arguments.isEmpty() || call.arguments.first() == QLatin1String("reconnect"), call.account);
        };
        add(c);
    }
    {
        Command c
            = command(QStringLiteral("subsession"),
                      QStringLiteral("<sip|xmpp|dapi> <idle|initializing|connected|reconnecting|disconnecting>"),
                      QStringLiteral("one of the session's links fails or recovers on its own"), Command::NeedsSession);
        c.check = [](const QStringList& a) {
            if (a.size() != 2 || linkKinds().value(a.at(0), -1) < 0 || linkStates().value(a.at(1), -1) < 0)
                return QStringLiteral("subsession needs sip, xmpp or dapi and idle, initializing, connected, "
                                      "reconnecting or disconnecting");
            return QString();
        };
        c.run = [](CommandCall& call) {
            call.script->setLinkState(linkKinds().value(call.arguments.at(0)), linkStates().value(call.arguments.at(1)),
                                      call.account);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("location-detected"), QStringLiteral("[field=value ...]"),
                            QStringLiteral("the service places the user's network address: fields city, country, "
                                           "state, countryCode, timeZone, ipAddress, accuracy"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            static const QStringList fields{QStringLiteral("city"),     QStringLiteral("country"),
                                            QStringLiteral("state"),    QStringLiteral("countryCode"),
                                            QStringLiteral("timeZone"), QStringLiteral("ipAddress"),
                                            QStringLiteral("accuracy")};
            for (const QString& each : a) {
                if (!each.contains(QLatin1Char('=')) || !fields.contains(each.section(QLatin1Char('='), 0, 0)))
                    return QStringLiteral("location-detected takes field=value pairs (%1)")
                        .arg(fields.join(QLatin1String(", ")));
            }
            return QString();
        };
        c.run = [](CommandCall& call) {
            QVariantMap record;
            for (const QString& each : call.arguments) {
                const QString key = each.section(QLatin1Char('='), 0, 0);
                const QString value = each.section(QLatin1Char('='), 1);
                record.insert(key, key == QLatin1String("accuracy") ? QVariant(value.toInt()) : QVariant(value));
            }
            PresenceArea::detectLocation(call.service, call.account, record);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("outlook"), QStringLiteral("on|off"),
                            QStringLiteral("the desktop's mail and calendar program can be reached, or not"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.size() == 1 && (a.first() == QLatin1String("on") || a.first() == QLatin1String("off"))
                       ? QString()
                       : QStringLiteral("outlook takes on or off");
        };
        c.run = [](CommandCall& call) {
            call.script->setOutlookAvailable(call.arguments.first() == QLatin1String("on"), call.account);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("force-signout"), QString(),
                            QStringLiteral("the service signs the account out"), Command::NeedsSession);
        c.check = [](const QStringList& a) { return noArguments(QStringLiteral("force-signout"), a); };
        c.run = [](CommandCall& call) { call.script->forceSignout(call.account); };
        add(c);
    }
    {
        Command c = command(QStringLiteral("dapi-authorization-failed"), QString(),
                            QStringLiteral("the web services refuse the credentials; the account is signed out"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) { return noArguments(QStringLiteral("dapi-authorization-failed"), a); };
        c.run = [](CommandCall& call) { call.script->failDapiAuthorization(call.account); };
        add(c);
    }
    {
        Command c
            = command(QStringLiteral("incoming-call"), QStringLiteral("<from> [video] [detail=value ...]"),
                      QStringLiteral("a remote party calls; makes a call object (name it with \"as c1\"); details: "
                                     "name, transferred, executive, name-mode, number-mode, conference, "
                                     "identities (a,b), silent=1, on-behalf-of"),
                      Command::NeedsSession | Command::MakesObject);
        c.check = [](const QStringList& a) {
            if (a.isEmpty())
                return QStringLiteral("incoming-call needs an address");
            for (int i = 1; i < a.size(); ++i) {
                if (i == 1 && a.at(i) == QLatin1String("video"))
                    continue;
                const QString key = a.at(i).section(QLatin1Char('='), 0, 0);
                if (!a.at(i).contains(QLatin1Char('=')) || !CallsArea::offerDetails().contains(key))
                    return QStringLiteral("incoming-call needs an address; \"%1\" is neither video nor a detail (%2)")
                        .arg(a.at(i), CallsArea::offerDetails().join(QLatin1String(", ")));
            }
            return QString();
        };
        c.run = [](CommandCall& call) {
            const bool video = call.arguments.value(1) == QLatin1String("video");
            QVariantMap details;
            for (int i = video ? 2 : 1; i < call.arguments.size(); ++i) {
                const QString key = call.arguments.at(i).section(QLatin1Char('='), 0, 0);
                const QString value = call.arguments.at(i).section(QLatin1Char('='), 1);
                if (key == QLatin1String("identities"))
                    details.insert(key, value.split(QLatin1Char(','), Qt::SkipEmptyParts));
                else if (key == QLatin1String("silent"))
                    details.insert(key, value == QLatin1String("1") || value == QLatin1String("true"));
                else
                    details.insert(key, value);
            }
            call.objectId = call.script->incomingCall(call.arguments.first(), video, call.account, details);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("fail-call"),
                            QStringLiteral("<call id> video|emergency|room|transfer|sip403|dapi|audio-device|"
                                           "sample-rate [argument]"),
                            QStringLiteral("something fails for the call: the argument is the room's name, the "
                                           "transfer's or the web services' code, the SIP error's user data, "
                                           "or the missing audio devices (0 all, 1 output, 2 input)"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            if (a.size() < 2 || a.size() > 3 || !CallsArea::failureKinds().contains(a.at(1)))
                return QStringLiteral("fail-call needs a call id and one of %1, and may end in an argument")
                    .arg(CallsArea::failureKinds().join(QLatin1Char('|')));
            return QString();
        };
        c.run = [](CommandCall& call) {
            call.script->failCall(call.arguments.at(0), call.arguments.at(1), call.arguments.value(2));
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("hang-up"), QStringLiteral("<call id>"),
                            QStringLiteral("the far side ends the call"), Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            static const QStringList reasons{CallsWords::Value::Busy, CallsWords::Value::Declined,
                                             CallsWords::Value::Unreachable, CallsWords::Value::NoAnswer};
            return a.size() == 1 || (a.size() == 2 && reasons.contains(a.at(1)))
                       ? QString()
                       : QStringLiteral(
                           "hang-up needs one call id and may end in busy, declined, unreachable or no-answer");
        };
        c.run = [](CommandCall& call) {
            call.script->hangUp(call.arguments.first(), call.arguments.value(1, CallsWords::Value::Remote));
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("answer"), QStringLiteral("<call id>"),
                            QStringLiteral("the far side answers the user's ringing call"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            return a.size() == 1 ? QString() : QStringLiteral("answer needs one call id");
        };
        c.run = [](CommandCall& call) { call.script->answer(call.arguments.first()); };
        add(c);
    }
    {
        Command c = command(QStringLiteral("hold"), QStringLiteral("<call id>"),
                            QStringLiteral("the far side puts the call on hold"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check
            = [](const QStringList& a) { return a.size() == 1 ? QString() : QStringLiteral("hold needs one call id"); };
        c.run = [](CommandCall& call) { call.script->hold(call.arguments.first(), true); };
        add(c);
    }
    {
        Command c = command(QStringLiteral("resume"), QStringLiteral("<call id>"),
                            QStringLiteral("the far side takes the call off hold"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            return a.size() == 1 ? QString() : QStringLiteral("resume needs one call id");
        };
        c.run = [](CommandCall& call) { call.script->hold(call.arguments.first(), false); };
        add(c);
    }
    for (const bool on : {true, false}) {
        const QString name = on ? CallsWords::Verb::Mute : CallsWords::Verb::Unmute;
        Command c = command(name, QStringLiteral("<call id>"),
                            on ? QStringLiteral("the far side mutes its microphone")
                               : QStringLiteral("the far side unmutes its microphone"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [name](const QStringList& a) {
            return a.size() == 1 ? QString() : QStringLiteral("%1 needs one call id").arg(name);
        };
        c.run = [on](CommandCall& call) {
            if (!CallsArea::remoteMute(call.service, call.arguments.first(), on))
                LOG_WARNING() << "Script: no call \"" << call.arguments.first() << "\" to mute";
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("recording"), QStringLiteral("<call id> <-1..2>"),
                            QStringLiteral("the network reports the call's recording state (-1 none, 0 stopped, 1 "
                                           "recording, 2 paused)"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            static const QStringList states{QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"),
                                            QStringLiteral("2")};
            return a.size() == 2 && states.contains(a.at(1))
                       ? QString()
                       : QStringLiteral("recording needs one call id and a state from -1 to 2");
        };
        c.run = [](CommandCall& call) {
            if (!CallsArea::setRecording(call.service, call.arguments.at(0), call.arguments.at(1).toInt()))
                LOG_WARNING() << "Script: no call \"" << call.arguments.at(0) << "\" to record";
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("video"), QStringLiteral("<call id> on|off"),
                            QStringLiteral("the far side adds or drops video in the call"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            return a.size() == 2 && (a.at(1) == QLatin1String("on") || a.at(1) == QLatin1String("off"))
                       ? QString()
                       : QStringLiteral("video needs one call id and on or off");
        };
        c.run = [](CommandCall& call) {
            if (!CallsArea::setVideo(call.service, call.arguments.at(0), call.arguments.at(1) == QLatin1String("on"),
                                     true))
                LOG_WARNING() << "Script: no call \"" << call.arguments.at(0) << "\" in progress for video";
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("classify"), QStringLiteral("<call or chat id> [class]"),
                            QStringLiteral("the network gives the call or chat a security class (no class: none); "
                                           "both sides see it; quote a class with blanks"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            if (a.isEmpty() || a.size() > 2)
                return QStringLiteral("classify needs a call or chat id and a class");
            if (a.size() == 2 && !CallsWords::isValidClass(a.at(1)))
                return QStringLiteral("classify: a class has 1 to %1 characters and no control characters")
                    .arg(CallsWords::MaxClassLength);
            return QString();
        };
        c.run = [](CommandCall& call) {
            QString refused;
            if (!CallsArea::classify(call.service, call.arguments.at(0), call.arguments.value(1), false, &refused))
                LOG_WARNING() << "Script: classify: " << refused;
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("background-activate"), QStringLiteral("<call id>"),
                            QStringLiteral("the user's session of the call becomes active away from the program "
                                           "(answered on another device): the program brings its windows forward"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            return a.size() == 1 ? QString() : QStringLiteral("background-activate needs one call id");
        };
        c.run = [](CommandCall& call) {
            if (!CallsArea::backgroundActivate(call.service, call.arguments.first()))
                LOG_WARNING() << "Script: no call \"" << call.arguments.first() << "\" to activate";
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("transfer-result"), QStringLiteral("<call id> ok|<code>"),
                            QStringLiteral("the network completes or fails the call's pending transfer"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            bool number = false;
            if (a.size() == 2)
                a.at(1).toInt(&number);
            return a.size() == 2 && (a.at(1) == CallsWords::Value::Ok || (number && a.at(1).size() <= 6))
                       ? QString()
                       : QStringLiteral("transfer-result needs one call id and ok or a code");
        };
        c.run = [](CommandCall& call) {
            if (!CallsArea::transferResult(call.service, call.arguments.at(0), call.arguments.at(1)))
                LOG_WARNING() << "Script: call \"" << call.arguments.at(0) << "\" has no transfer pending";
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("transfer-fail"), QStringLiteral("<call id> <code>"),
                            QStringLiteral("the network fails the call's transfer with that code (1 to 999999): a "
                                           "blind transfer on its way at once, else the next attended one"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            bool number = false;
            const int code = a.size() == 2 && a.at(1).size() <= 6 ? a.at(1).toInt(&number) : 0;
            return number && code > 0 ? QString() : QStringLiteral("transfer-fail needs one call id and a code");
        };
        c.run = [](CommandCall& call) {
            if (!CallsArea::failNextTransfer(call.service, call.arguments.at(0), call.arguments.at(1).toInt()))
                LOG_WARNING() << "Script: no call \"" << call.arguments.at(0) << "\" to fail a transfer of";
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("call-waiting"), QStringLiteral("<from>"),
                            QStringLiteral("a second party calls while a call goes on (an address, or a directory "
                                           "contact: carol); the program shows it as waiting; makes a call object"),
                            Command::NeedsSession | Command::MakesObject);
        c.check = [](const QStringList& a) {
            return a.size() == 1 && !a.first().trimmed().isEmpty() && a.first().size() <= 1024
                       ? QString()
                       : QStringLiteral("call-waiting needs one address");
        };
        c.run = [](CommandCall& call) {
            const Contact* contact = contactNamed(call.service->data(), call.arguments.first());
            const QString from = contact && !contact->sip.isEmpty() ? contact->sip : call.arguments.first();
            call.objectId = call.script->incomingCall(from, false, call.account);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("executive"), QStringLiteral("<contact>"),
                            QStringLiteral("makes the contact (an address, or a directory contact: carol) an executive "
                                           "of the user: the user may push the "
                                           "executive's calls back and transfer calls to their executives"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            const bool control = a.size() == 1 && std::any_of(a.first().begin(), a.first().end(), [](QChar ch) {
                                     return ch.category() == QChar::Other_Control;
                                 });
            return a.size() == 1 && !a.first().trimmed().isEmpty() && a.first().size() <= 1024 && !control
                       ? QString()
                       : QStringLiteral("executive needs one contact address of 1 to 1024 characters");
        };
        c.run = [](CommandCall& call) {
            const QStringList accounts = accountsFor(call.service, call.account);
            const Contact* contact = contactNamed(call.service->data(), call.arguments.first());
            const QString address = contact && !contact->sip.isEmpty() ? contact->sip : call.arguments.first();
            for (const QString& account : accounts)
                if (!CallsArea::addExecutive(call.service, account, address))
                    LOG_WARNING() << "Script: \"" << call.arguments.first().left(64) << "\" cannot be an executive";
        };
        add(c);
    }
    {
        Command c
            = command(QStringLiteral("call"), QStringLiteral("<to> [video]"),
                      QStringLiteral("the user's program places a call (an address, or a directory contact: bob)"),
                      Command::NeedsSession);
        c.check = [](const QStringList& a) {
            if (a.isEmpty() || a.size() > 2 || (a.size() == 2 && a.at(1) != QLatin1String("video")))
                return QStringLiteral("call needs an address or a contact and may end in video");
            return QString();
        };
        c.run = [](CommandCall& call) {
            const QString& to = call.arguments.first();
            const Contact* contact = contactNamed(call.service->data(), to);
            const QString address = contact && !contact->sip.isEmpty() ? contact->sip : to;
            call.script->dial(address, call.arguments.size() == 2, call.account);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("join-room"), QStringLiteral("<room> [password]"),
                            QStringLiteral("the user's program enters a chat room (lobby@conference.demo.tavo; a "
                                           "room nobody has is made and configured first)"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            if (a.isEmpty() || a.size() > 2 || !a.first().contains(QLatin1Char('@')))
                return QStringLiteral("join-room needs a room address and may end in a password");
            return QString();
        };
        c.run = [](CommandCall& call) {
            call.script->joinRoom(call.arguments.first(), call.arguments.value(1), call.account);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("call-diverted"), QStringLiteral("[from]"),
                            QStringLiteral("a call to the user was diverted elsewhere (the program shows a notice); "
                                           "makes a call object"),
                            Command::NeedsSession | Command::MakesObject);
        c.check = [](const QStringList& a) {
            return a.size() <= 1 ? QString() : QStringLiteral("call-diverted takes at most an address");
        };
        c.run = [](CommandCall& call) {
            call.objectId = call.script->callDiverted(call.arguments.value(0), call.account);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("message"), QStringLiteral("<from> <text>"),
                            QStringLiteral("a remote party writes; makes a chat object"),
                            Command::NeedsSession | Command::MakesObject);
        c.check = [](const QStringList& a) {
            return a.size() < 2 ? QStringLiteral("message needs an address and a text") : QString();
        };
        c.run = [](CommandCall& call) {
            call.objectId = call.script->sendMessage(call.arguments.first(), textFrom(call, 1), call.account);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("presence"), QStringLiteral("<contact> <1-19> [status text]"),
                            QStringLiteral("the contact's presence changes; every session watching it sees it"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            if (a.size() < 2 || !presenceNumber(a.at(1)))
                return QStringLiteral("presence needs a contact and a number from 1 to 19");
            return QString();
        };
        c.run = [](CommandCall& call) {
            call.script->setPresence(call.arguments.at(0), presenceNumber(call.arguments.at(1)), textFrom(call, 2),
                                     call.account);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("location"), QStringLiteral("<contact> [text]"),
                            QStringLiteral("the contact's own location changes (no text: none); every session "
                                           "watching it sees it with the presence"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            if (a.isEmpty() || a.first().trimmed().isEmpty())
                return QStringLiteral("location needs a contact");
            return QString();
        };
        c.run = [](CommandCall& call) { call.script->setLocation(call.arguments.at(0), textFrom(call, 1)); };
        add(c);
    }
    {
        Command c = command(QStringLiteral("devices"), QStringLiteral("<contact> [name[:1-19[:status text]]...]"),
                            QStringLiteral("the contact's signed-in devices change (none: no device), each with "
                                           "its presence (10 when not given) and status text; quote a device "
                                           "whose status has blanks"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            if (a.isEmpty() || a.first().trimmed().isEmpty())
                return QStringLiteral("devices needs a contact");
            if (a.size() - 1 > MaxDevices)
                return QStringLiteral("devices takes at most %1 devices").arg(MaxDevices);
            for (int i = 1; i < a.size(); ++i) {
                if (!deviceFrom(a.at(i)))
                    return QStringLiteral("devices: \"%1\" is no device (name of 1 to %2 characters, then "
                                          "optionally :1-19 and :status text)")
                        .arg(a.at(i).left(40))
                        .arg(MaxDeviceNameLength);
            }
            return QString();
        };
        c.run = [](CommandCall& call) {
            QList<Device> devices;
            for (int i = 1; i < call.arguments.size(); ++i)
                devices.append(*deviceFrom(call.arguments.at(i)));
            call.script->setDevices(call.arguments.at(0), devices);
        };
        add(c);
    }
    {
        Command c = command(
            QStringLiteral("presence-everyone"), QStringLiteral("<1-19> [status text]"),
            QStringLiteral("every directory contact takes the presence at once; each session hears of it in one event"),
            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            if (a.isEmpty() || !presenceNumber(a.at(0)))
                return QStringLiteral("presence-everyone needs a number from 1 to 19");
            return QString();
        };
        c.run = [](CommandCall& call) {
            PresenceArea::changeEveryone(call.service, presenceNumber(call.arguments.at(0)), textFrom(call, 1));
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("room-created"), QStringLiteral("<room> \"<name>\""),
                            QStringLiteral("someone made a public chat room (new@conference.demo.tavo); every "
                                           "signed-in program is told that the rooms changed"));
        c.check = [](const QStringList& a) {
            static const QRegularExpression address(QStringLiteral("^[^\\s@<>\"'/]+@[^\\s@<>\"'/]+$"));
            if (a.size() < 2 || a.first().size() > 1024 || !address.match(a.first()).hasMatch())
                return QStringLiteral("room-created needs a room address and a name");
            const QString name = a.mid(1).join(QLatin1Char(' '));
            if (name.trimmed().isEmpty() || name.size() > MaxRoomNameLength)
                return QStringLiteral("room-created needs a name of 1 to %1 characters").arg(MaxRoomNameLength);
            return QString();
        };
        c.run = [](CommandCall& call) {
            const QString jid = call.arguments.first().toLower();
            const QString name = textFrom(call, 1);
            if (ChatsArea::findRoom(call.service, jid)) {
                LOG_WARNING() << "Script: the room \"" << jid << "\" exists already; no room made";
                return;
            }
            const QString owner = call.account.isEmpty() ? ChatsArea::conferenceDomain() : call.account;
            ChatsArea::createRoom(call.service, jid, owner, {{QStringLiteral("name"), name}});
            call.service->notifyWorldChanged();
            ChatsArea::announceRoomsChanged(call.service);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("roster-fill"), QStringLiteral("<account> <1-50000>"),
                            QStringLiteral("adds that many generated contacts with varied presence to the account's "
                                           "roster, in the group \"Generated\" (seen from the next sign-in)"));
        c.check = [](const QStringList& a) {
            bool ok = false;
            const int count = a.value(1).toInt(&ok);
            if (a.size() != 2 || !ok || count < 1 || count > MaxRosterFill)
                return QStringLiteral("roster-fill needs an account and a number from 1 to %1").arg(MaxRosterFill);
            return QString();
        };
        c.run = [](CommandCall& call) {
            const QString account = Commands::resolveAccount(call.service, call.arguments.at(0));
            if (account.isEmpty()) {
                LOG_WARNING() << "Script: no account \"" << call.arguments.at(0) << "\"; no contacts added";
                return;
            }
            const int added = call.service->world().fillRoster(account, call.arguments.at(1).toInt()).size();
            LOG_INFO() << "Script: " << added << " generated contacts added to the roster of " << account;
            call.service->notifyWorldChanged();
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("missed-call"), QStringLiteral("<from>"),
                            QStringLiteral("a call from the party went unanswered: one more new communication"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.size() == 1 ? QString() : QStringLiteral("missed-call needs the caller's address");
        };
        c.run = [](CommandCall& call) {
            TimelineArea::addMissedCall(call.service, call.account, call.arguments.first());
        };
        add(c);
    }
    {
        namespace V = Backend::Vocabulary::Timeline;
        Command c = command(
            QStringLiteral("history-entry"), QStringLiteral("<call|missed|chat|voice|video|fax> <from> [seconds]"),
            QStringLiteral("adds an entry to the history (a call of that length, a missed call, a chat, "
                           "a voice, video or fax message from the party)"),
            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            static const QStringList kinds{QStringLiteral("call"),  QStringLiteral("missed"), QStringLiteral("chat"),
                                           QStringLiteral("voice"), QStringLiteral("video"),  QStringLiteral("fax")};
            bool ok = true;
            const int seconds = a.size() == 3 ? a.at(2).toInt(&ok) : 0;
            if (a.size() < 2 || a.size() > 3 || !kinds.contains(a.at(0)) || !ok || seconds < 0)
                return QStringLiteral("history-entry needs call, missed, chat, voice, video or fax, the party, and "
                                      "may give seconds");
            if (a.at(1).trimmed().isEmpty() || a.at(1).size() > 10000)
                return QStringLiteral("history-entry needs a party of 1 to 10000 characters");
            return QString();
        };
        c.run = [](CommandCall& call) {
            const QString kind = call.arguments.at(0);
            const QString party = call.arguments.at(1);
            const int seconds = call.arguments.value(2).toInt();
            const QStringList accounts = accountsFor(call.service, call.account);
            for (const QString& account : accounts) {
                if (kind == QLatin1String("missed"))
                    call.objectId = HistoryArea::record(call.service, account, V::Value::Call, V::Value::Missed, party);
                else if (kind == QLatin1String("call"))
                    call.objectId = HistoryArea::record(call.service, account, V::Value::Call, V::Value::Incoming,
                                                        party, seconds);
                else
                    call.objectId
                        = HistoryArea::record(call.service, account, kind, V::Value::Incoming, party, seconds,
                                              kind == V::Value::Chat ? QStringLiteral("New message") : QString());
            }
        };
        add(c);
    }
    {
        namespace V = Backend::Vocabulary::Timeline;
        Command c = command(QStringLiteral("voice-mail"), QStringLiteral("<from> [voice|video|fax] [seconds]"),
                            QStringLiteral("a new message from the party reaches the mailbox (voice unless named; "
                                           "the clip lasts that long: voice 1 to 120 s, video 1 to 10 s); the "
                                           "history and the message-waiting counts follow"),
                            Command::NeedsSession | Command::MakesObject);
        c.check = [](const QStringList& a) {
            static const QStringList kinds{QStringLiteral("voice"), QStringLiteral("video"), QStringLiteral("fax")};
            if (a.isEmpty() || a.size() > 3)
                return QStringLiteral("voice-mail needs the party, and may give voice, video or fax and seconds");
            if (a.at(0).trimmed().isEmpty() || a.at(0).size() > 10000)
                return QStringLiteral("voice-mail needs a party of 1 to 10000 characters");
            int at = 1;
            if (a.size() > at && kinds.contains(a.at(at)))
                ++at;
            if (a.size() > at) {
                bool ok = false;
                const int seconds = a.at(at).toInt(&ok);
                if (!ok || seconds < 1 || seconds > 3600)
                    return QStringLiteral("voice-mail needs seconds from 1 to 3600 (not \"%1\")")
                        .arg(a.at(at).left(64));
                ++at;
            }
            return at == a.size() ? QString() : QStringLiteral("voice-mail takes <from> [voice|video|fax] [seconds]");
        };
        c.run = [](CommandCall& call) {
            const QStringList& a = call.arguments;
            const bool kindGiven
                = a.size() > 1
                  && (a.at(1) == V::Value::Voice || a.at(1) == V::Value::Video || a.at(1) == V::Value::Fax);
            const QString kind = kindGiven ? a.at(1) : V::Value::Voice;
            const int seconds = a.value(kindGiven ? 2 : 1, QStringLiteral("5")).toInt();
            for (const QString& account : accountsFor(call.service, call.account))
                call.objectId = HistoryArea::addMessage(call.service, account, kind, a.at(0), seconds);
        };
        add(c);
    }
    {
        namespace V = Backend::Vocabulary::Timeline;
        Command c = command(QStringLiteral("download-fail"), QStringLiteral("<entry> network|disk-full"),
                            QStringLiteral("the next download of the message fails: the mailbox cannot be reached, "
                                           "or the cache folder is full"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.size() == 2 && !a.at(0).trimmed().isEmpty() && a.at(0).size() <= 64
                           && (a.at(1) == V::Value::Network || a.at(1) == V::Value::DiskFull)
                       ? QString()
                       : QStringLiteral("download-fail needs an entry and network or disk-full");
        };
        c.run = [](CommandCall& call) {
            for (const QString& account : accountsFor(call.service, call.account))
                HistoryArea::failNextDownload(call.service, account, call.arguments.at(0), call.arguments.at(1));
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("media-cut"), QStringLiteral("<entry>"),
                            QStringLiteral("the next download of the message is cut short (a third of its media)"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.size() == 1 && !a.at(0).trimmed().isEmpty() && a.at(0).size() <= 64
                       ? QString()
                       : QStringLiteral("media-cut needs an entry");
        };
        c.run = [](CommandCall& call) {
            for (const QString& account : accountsFor(call.service, call.account))
                HistoryArea::cutNextDownload(call.service, account, call.arguments.at(0));
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("history-fail"), QStringLiteral("delete|read|fetch|none"),
                            QStringLiteral("from now on the history refuses to delete entries, to change their read "
                                           "state or to be fetched (none: it works again)"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            static const QStringList operations{QStringLiteral("delete"), QStringLiteral("read"),
                                                QStringLiteral("fetch"), QStringLiteral("none")};
            return a.size() == 1 && operations.contains(a.at(0))
                       ? QString()
                       : QStringLiteral("history-fail needs delete, read, fetch or none");
        };
        c.run = [](CommandCall& call) {
            const QStringList accounts = accountsFor(call.service, call.account);
            for (const QString& account : accounts)
                HistoryArea::failFrom(call.service, account, call.arguments.at(0));
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("history-fill"), QStringLiteral("<account> <1-10000>"),
                            QStringLiteral("adds that many generated entries of every kind to the account's history"));
        c.check = [](const QStringList& a) {
            bool ok = false;
            const int count = a.value(1).toInt(&ok);
            if (a.size() != 2 || !ok || count < 1 || count > HistoryArea::MaxFill)
                return QStringLiteral("history-fill needs an account and a number from 1 to %1")
                    .arg(HistoryArea::MaxFill);
            return QString();
        };
        c.run = [](CommandCall& call) {
            const QString account = Commands::resolveAccount(call.service, call.arguments.at(0));
            if (account.isEmpty()) {
                LOG_WARNING() << "Script: no account \"" << call.arguments.at(0) << "\"; no history added";
                return;
            }
            HistoryArea::fill(call.service, account, call.arguments.at(1).toInt());
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("presence-request"), QStringLiteral("<from> [name]"),
                            QStringLiteral("someone asks to watch the user's presence (the presence-request window)"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            if (a.isEmpty() || a.size() > 2)
                return QStringLiteral("presence-request needs the address of who asks, and may name them");
            if (a.first().trimmed().isEmpty() || a.first().size() > 1024)
                return QStringLiteral("presence-request needs an address of 1 to 1024 characters");
            return QString();
        };
        c.run = [](CommandCall& call) {
            ContactsArea::addPresenceRequest(call.service, call.account, call.arguments.first(),
                                             call.arguments.value(1));
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("voice-mails"), QStringLiteral("<voice count> [video count]"),
                            QStringLiteral("the mailbox holds this many waiting voice (and video) messages"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            bool ok = !a.isEmpty() && a.size() <= 2;
            for (const QString& text : a) {
                bool number = false;
                const int value = text.toInt(&number);
                ok = ok && number && value >= 0 && value <= 9999;
            }
            return ok ? QString() : QStringLiteral("voice-mails needs one or two counts from 0 to 9999");
        };
        c.run = [](CommandCall& call) {
            MessageWaitingArea::setMessages(call.service, call.account, call.arguments.at(0).toInt(),
                                            call.arguments.value(1, QStringLiteral("0")).toInt());
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("web-links-error"), QStringLiteral("<1|2>"),
                            QStringLiteral("the account's web links fail: 1 the configuration is unusable, 2 the "
                                           "content could not be loaded"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.size() == 1 && (a.first() == QLatin1String("1") || a.first() == QLatin1String("2"))
                       ? QString()
                       : QStringLiteral("web-links-error needs 1 or 2");
        };
        c.run = [](CommandCall& call) {
            WebLinksArea::setError(call.service, call.account, call.arguments.first().toInt());
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("web-links-ready"), QString(),
                            QStringLiteral("the account's web links are ready again (their error is cleared)"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.isEmpty() ? QString() : QStringLiteral("web-links-ready takes no arguments");
        };
        c.run = [](CommandCall& call) { WebLinksArea::setReady(call.service, call.account); };
        add(c);
    }
    // The account's personal meeting room (area "my-room").
    {
        Command c = command(QStringLiteral("meetme-error"), QStringLiteral("<session> <0-4>"),
                            QStringLiteral("a moderator operation of the session failed: 0 dismiss, 1 lock, 2 "
                                           "unlock, 3 mute, 4 unmute a participant"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            static const QRegularExpression kind(QStringLiteral("^[0-4]$"));
            return a.size() == 2 && kind.match(a.at(1)).hasMatch()
                       ? QString()
                       : QStringLiteral("meetme-error needs a session and a kind from 0 to 4");
        };
        c.run = [](CommandCall& call) {
            MyRoomArea::reportMeetMeError(call.service, call.account, call.arguments.at(0),
                                          call.arguments.at(1).toInt());
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("kick"), QStringLiteral("<session> \"<name>\""),
                            QStringLiteral("the named person removes the user from the session"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            return a.size() == 2 && a.at(1).size() <= MyRoomArea::MaxTextLength
                       ? QString()
                       : QStringLiteral("kick needs a session and a name of at most %1 characters")
                             .arg(MyRoomArea::MaxTextLength);
        };
        c.run = [](CommandCall& call) {
            MyRoomArea::reportKicked(call.service, call.account, call.arguments.at(0), call.arguments.at(1));
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("guest-knocks"), QStringLiteral("<room> \"<name>\""),
                            QStringLiteral("a guest knocks at the user's room and waits to be admitted"));
        c.check = [](const QStringList& a) {
            return a.size() == 2 && !a.at(0).isEmpty() && !a.at(1).isEmpty()
                           && a.at(0).size() <= MyRoomArea::MaxTextLength && a.at(1).size() <= MyRoomArea::MaxTextLength
                       ? QString()
                       : QStringLiteral("guest-knocks needs a room and a name of 1 to %1 characters")
                             .arg(MyRoomArea::MaxTextLength);
        };
        c.run = [](CommandCall& call) {
            MyRoomArea::guestKnocks(call.service, call.account, call.arguments.at(0), call.arguments.at(1));
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("guest-link"), QStringLiteral("<url>"),
                            QStringLiteral("the room's guest link from now on (\"\" for none)"));
        c.check = [](const QStringList& a) {
            return a.size() == 1 && a.first().size() <= MyRoomArea::MaxTextLength
                       ? QString()
                       : QStringLiteral("guest-link needs one link of at most %1 characters")
                             .arg(MyRoomArea::MaxTextLength);
        };
        c.run = [](CommandCall& call) { MyRoomArea::setGuestLink(call.service, call.account, call.arguments.first()); };
        add(c);
    }
    {
        Command c = command(QStringLiteral("call-center-assign"), QString(),
                            QStringLiteral("the account becomes a call-centre agent (Window > Call Center shows)"));
        c.check = [](const QStringList& a) {
            return a.isEmpty() ? QString() : QStringLiteral("call-center-assign takes no arguments");
        };
        c.run = [](CommandCall& call) { CallCenterArea::assign(call.service, call.account); };
        add(c);
    }
    {
        Command c = command(QStringLiteral("call-center-fail"), QStringLiteral("get|put|none"),
                            QStringLiteral("the account's next call-centre fetch (get) or publish (put) fails; none: "
                                           "neither"));
        c.check = [](const QStringList& a) {
            return a.size() == 1
                           && (a.first() == QLatin1String("get") || a.first() == QLatin1String("put")
                               || a.first() == QLatin1String("none"))
                       ? QString()
                       : QStringLiteral("call-center-fail needs get, put or none");
        };
        c.run = [](CommandCall& call) { CallCenterArea::failNext(call.service, call.account, call.arguments.first()); };
        add(c);
    }
    {
        Command c = command(QStringLiteral("password-change-fail"), QStringLiteral("network|none"),
                            QStringLiteral("the account's next password change gets no answer (network) or is "
                                           "answered again (none)"));
        c.check = [](const QStringList& a) {
            return a.size() == 1 && (a.first() == QLatin1String("network") || a.first() == QLatin1String("none"))
                       ? QString()
                       : QStringLiteral("password-change-fail needs network or none");
        };
        c.run = [](CommandCall& call) {
            call.service->failNextPasswordChange(call.account, call.arguments.first() == QLatin1String("network"));
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("configure"), QStringLiteral("<id> true|false|<text>"),
                            QStringLiteral("the account's configuration value from its next sign-in on"));
        c.check = [](const QStringList& a) {
            bool ok = false;
            const int id = a.value(0).toInt(&ok);
            return a.size() == 2 && ok && id >= 0 && id <= 9999 && a.at(1).size() <= 4096
                       ? QString()
                       : QStringLiteral("configure needs a value id from 0 to 9999 and a value");
        };
        c.run = [](CommandCall& call) {
            const QString text = call.arguments.at(1);
            const QVariant value = text == QLatin1String("true")    ? QVariant(true)
                                   : text == QLatin1String("false") ? QVariant(false)
                                                                    : QVariant(text);
            for (const QString& name : call.service->accountsMeant(call.account))
                call.service->world().account(name).areas[QStringLiteral("configuration")].insert(
                    call.arguments.first(), value);
            call.service->notifyWorldChanged();
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("guest-link-delay"), QStringLiteral("<ms>"),
                            QStringLiteral("the room's guest link comes that many milliseconds after it is asked for"));
        c.check = [](const QStringList& a) {
            bool ok = false;
            const int ms = a.value(0).toInt(&ok);
            return a.size() == 1 && ok && ms >= 0 && ms <= MyRoomArea::MaxLinkDelayMs
                       ? QString()
                       : QStringLiteral("guest-link-delay needs milliseconds from 0 to %1")
                             .arg(MyRoomArea::MaxLinkDelayMs);
        };
        c.run = [](CommandCall& call) {
            MyRoomArea::setGuestLinkDelay(call.service, call.account, call.arguments.first().toInt());
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("guest-link-fail"), QStringLiteral("on|off"),
                            QStringLiteral("asking for or resetting the room's guest link fails (on) or works (off)"));
        c.check = [](const QStringList& a) {
            return a.size() == 1 && (a.first() == QLatin1String("on") || a.first() == QLatin1String("off"))
                       ? QString()
                       : QStringLiteral("guest-link-fail needs on or off");
        };
        c.run = [](CommandCall& call) {
            MyRoomArea::setGuestLinkFails(call.service, call.account, call.arguments.first() == QLatin1String("on"));
        };
        add(c);
    }
    // A contact offers the user a file (area "files").
    {
        Command c = command(QStringLiteral("offer-file"), QStringLiteral("<from> <name> <size>"),
                            QStringLiteral("the contact offers the user a file of that name and size in bytes (at "
                                           "most 64 MiB of generated bytes)"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            bool ok = false;
            const qint64 size = a.value(2).toLongLong(&ok);
            if (a.size() != 3 || a.at(0).trimmed().isEmpty() || !ok || size < 0 || size > FilesArea::MaxFileSize)
                return QStringLiteral("offer-file needs an address, a name and a size from 0 to %1")
                    .arg(FilesArea::MaxFileSize);
            if (a.at(1).trimmed().isEmpty() || a.at(1).size() > FilesArea::MaxOfferedNameLength)
                return QStringLiteral("offer-file needs a name of 1 to %1 characters")
                    .arg(FilesArea::MaxOfferedNameLength);
            return QString();
        };
        c.run = [](CommandCall& call) {
            QString from = call.arguments.at(0);
            if (const Contact* contact = contactNamed(call.service->data(), from))
                from = !contact->sip.isEmpty() ? contact->sip : CallsArea::addressOf(contact->account);
            for (Connection* connection : call.service->openConnections(call.account))
                FilesArea::offerFrom(call.service, connection, from, call.arguments.at(1),
                                     call.arguments.at(2).toInt());
        };
        add(c);
    }
    {
        Command c = command(
            QStringLiteral("line"),
            QStringLiteral("<contact> offline|idle|ringing|ringing-out|in-call [caller \"<name>\" <address>]"),
            QStringLiteral("the contact's line (team telephony) is in that state; every session watching it hears "
                           "of it; a ringing line can name who calls it"));
        c.check = [](const QStringList& a) {
            if ((a.size() != 2 && a.size() != 5) || !BlfArea::stateNumber(a.at(1)))
                return QStringLiteral("line needs a contact and offline, idle, ringing, ringing-out or in-call");
            if (a.size() == 5) {
                if (a.at(2) != QLatin1String("caller") || BlfArea::stateNumber(a.at(1)) != 3)
                    return QStringLiteral("only a ringing line takes caller \"<name>\" <address>");
                if (a.at(4).trimmed().isEmpty() || a.at(3).size() > 256 || a.at(4).size() > 256)
                    return QStringLiteral("line ... caller needs a name and an address of at most 256 characters");
            }
            return QString();
        };
        c.run = [](CommandCall& call) {
            const Contact* contact = contactNamed(call.service->data(), call.arguments.at(0));
            if (!contact) {
                LOG_WARNING() << "Script: no contact \"" << call.arguments.at(0) << "\"; no line state sent";
                return;
            }
            BlfArea::setLineState(call.service, contact->id, BlfArea::stateNumber(call.arguments.at(1)),
                                  call.arguments.value(3), call.arguments.value(4).trimmed());
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("camera-plugged"), QStringLiteral("<name> [display name]"),
                            QStringLiteral("a camera is plugged into the user's computer (the media engine sees it)"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return !a.isEmpty() && !a.first().isEmpty() ? QString()
                                                        : QStringLiteral("camera-plugged needs the camera's name");
        };
        c.run = [](CommandCall& call) {
            MediaArea::plugCamera(call.service, call.account, call.arguments.first(), textFrom(call, 1));
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("camera-unplugged"), QStringLiteral("<name>"),
                            QStringLiteral("a camera is unplugged from the user's computer"), Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.size() == 1 ? QString() : QStringLiteral("camera-unplugged needs the camera's name");
        };
        c.run = [](CommandCall& call) { MediaArea::unplugCamera(call.service, call.account, call.arguments.first()); };
        add(c);
    }
    // The audio devices and the microphone of the user's computer.
    {
        Command c = command(QStringLiteral("camera-levels"), QStringLiteral("<name> [level...]"),
                            QStringLiteral("the camera offers these profile levels (12 Small, 20 Medium, 30 Large, "
                                           "31 HD; none: no choice of size)"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            if (a.isEmpty() || a.first().isEmpty())
                return QStringLiteral("camera-levels needs the camera's name");
            for (const QString& level : a.mid(1)) {
                bool number = false;
                level.toInt(&number);
                if (!number)
                    return QStringLiteral("camera-levels takes whole numbers as levels (not \"%1\")").arg(level);
            }
            return QString();
        };
        c.run = [](CommandCall& call) {
            QVariantList levels;
            for (const QString& level : call.arguments.mid(1))
                levels.append(level.toInt());
            MediaArea::setCameraLevels(call.service, call.account, call.arguments.first(), levels);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("audio-device-plugged"), QStringLiteral("output|input <id> [name]"),
                            QStringLiteral("a loudspeaker or headset (output) or a microphone (input) is plugged in"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.size() >= 2 && (a.first() == QLatin1String("output") || a.first() == QLatin1String("input"))
                           && !a.at(1).isEmpty()
                       ? QString()
                       : QStringLiteral("audio-device-plugged needs output or input and the device's identifier");
        };
        c.run = [](CommandCall& call) {
            MediaArea::plugAudioDevice(call.service, call.account, call.arguments.first() == QLatin1String("input"),
                                       call.arguments.at(1), textFrom(call, 2));
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("audio-device-unplugged"), QStringLiteral("output|input <id>"),
                            QStringLiteral("an audio device is unplugged"), Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.size() == 2 && (a.first() == QLatin1String("output") || a.first() == QLatin1String("input"))
                       ? QString()
                       : QStringLiteral("audio-device-unplugged needs output or input and the device's identifier");
        };
        c.run = [](CommandCall& call) {
            MediaArea::unplugAudioDevice(call.service, call.account, call.arguments.first() == QLatin1String("input"),
                                         call.arguments.at(1));
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("mic-level"), QStringLiteral("<0-100>"),
                            QStringLiteral("the microphone picks up this level (what a microphone test shows)"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            bool number = false;
            const int level = a.size() == 1 ? a.first().toInt(&number) : -1;
            return number && level >= 0 && level <= 100 ? QString()
                                                        : QStringLiteral("mic-level needs a level from 0 to 100");
        };
        c.run = [](CommandCall& call) {
            MediaArea::setMicrophoneLevel(call.service, call.account, call.arguments.first().toInt());
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("new-version"), QStringLiteral("[mandatory] <url>"),
                            QStringLiteral("the service announces a new program version"));
        c.check = [](const QStringList& a) {
            const QString url = a.isEmpty() ? QString() : a.last();
            const bool mandatory = a.size() == 2 && a.first() == QLatin1String("mandatory");
            const QUrl parsed(url, QUrl::StrictMode);
            const bool isUrl = parsed.isValid() && !parsed.scheme().isEmpty() && !parsed.host().isEmpty();
            if (a.isEmpty() || a.size() > 2 || (a.size() == 2 && !mandatory) || !isUrl)
                return QStringLiteral("new-version needs a URL, optionally after mandatory");
            return QString();
        };
        c.run = [](CommandCall& call) {
            call.script->announceNewVersion(call.arguments.size() == 2, QUrl(call.arguments.last()));
        };
        add(c);
    }
    // Directory search: types 1 telephony, 2 whole directory, 6 address book, 7 corporate.
    {
        const auto isType = [](const QString& text) {
            static const QStringList types{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("6"),
                                           QStringLiteral("7")};
            return types.contains(text);
        };
        const auto isNumber = [](const QString& text, int lowest) {
            bool ok = false;
            return text.toInt(&ok) >= lowest && ok;
        };
        Command delay = command(QStringLiteral("search-delay"), QStringLiteral("<type> <ms>"),
                                QStringLiteral("the directory of the type answers its queries after that many ms"));
        delay.check = [isType, isNumber](const QStringList& a) {
            return a.size() == 2 && isType(a.at(0)) && isNumber(a.at(1), 0)
                       ? QString()
                       : QStringLiteral("search-delay needs a type (1, 2, 6 or 7) and milliseconds");
        };
        delay.run = [](CommandCall& call) {
            if (SearchArea* area = SearchArea::of(call.service))
                area->setDelay(call.arguments.at(0).toInt(), call.arguments.at(1).toInt());
        };
        add(delay);
        Command batch = command(QStringLiteral("search-batch"), QStringLiteral("<type> <n>"),
                                QStringLiteral("the directory of the type sends its results n at a time"));
        batch.check = [isType, isNumber](const QStringList& a) {
            return a.size() == 2 && isType(a.at(0)) && isNumber(a.at(1), 1)
                       ? QString()
                       : QStringLiteral("search-batch needs a type (1, 2, 6 or 7) and a count of at least 1");
        };
        batch.run = [](CommandCall& call) {
            if (SearchArea* area = SearchArea::of(call.service))
                area->setBatch(call.arguments.at(0).toInt(), call.arguments.at(1).toInt());
        };
        add(batch);
        Command fail = command(QStringLiteral("search-fail"), QStringLiteral("<type> <code> \"<text>\""),
                               QStringLiteral("the next query of the type fails with the code and text"));
        fail.check = [isType, isNumber](const QStringList& a) {
            return a.size() >= 2 && isType(a.at(0)) && isNumber(a.at(1), 0)
                       ? QString()
                       : QStringLiteral("search-fail needs a type (1, 2, 6 or 7), a code and a text");
        };
        fail.run = [](CommandCall& call) {
            if (SearchArea* area = SearchArea::of(call.service))
                area->failNext(call.arguments.at(0).toInt(), call.arguments.at(1).toInt(), textFrom(call, 2));
        };
        add(fail);
        Command available = command(QStringLiteral("search-available"), QStringLiteral("<type> on|off"),
                                    QStringLiteral("the directory of the type becomes reachable or unreachable"));
        available.check = [isType](const QStringList& a) {
            return a.size() == 2 && isType(a.at(0))
                           && (a.at(1) == QLatin1String("on") || a.at(1) == QLatin1String("off"))
                       ? QString()
                       : QStringLiteral("search-available needs a type (1, 2, 6 or 7) and on or off");
        };
        available.run = [](CommandCall& call) {
            if (SearchArea* area = SearchArea::of(call.service))
                area->setAvailable(call.arguments.at(0).toInt(), call.arguments.at(1) == QLatin1String("on"));
        };
        add(available);
        Command syncFail = command(QStringLiteral("sync-fail"), QStringLiteral("<code> \"<text>\""),
                                   QStringLiteral("the next contact synchronisation fails with the code and text"));
        syncFail.check = [isNumber](const QStringList& a) {
            return !a.isEmpty() && isNumber(a.at(0), 0) ? QString()
                                                        : QStringLiteral("sync-fail needs a code and a text");
        };
        syncFail.run = [](CommandCall& call) {
            if (SearchArea* area = SearchArea::of(call.service))
                area->failNextSync(call.arguments.at(0).toInt(), textFrom(call, 1));
        };
        add(syncFail);
    }
    {
        // Presence rules: the next load or save fails.
        Command c
            = command(QStringLiteral("rules-fail"), QStringLiteral("load|save <code> \"<text>\""),
                      QStringLiteral("the next loading or saving of presence rules fails with the code and text"));
        c.check = [](const QStringList& a) {
            bool isNumber = false;
            if (a.size() >= 2)
                a.at(1).toInt(&isNumber);
            return a.size() >= 2 && (a.at(0) == QLatin1String("load") || a.at(0) == QLatin1String("save")) && isNumber
                       ? QString()
                       : QStringLiteral("rules-fail needs load or save, a code and a text");
        };
        c.run = [](CommandCall& call) {
            if (PresenceRulesArea* area = PresenceRulesArea::of(call.service))
                area->failNext(call.arguments.at(0) == QLatin1String("save"), call.arguments.at(1).toInt(),
                               textFrom(call, 2));
        };
        add(c);
    }
    {
        // Call services: switch an account's service, with its number.
        Command c = command(QStringLiteral("call-service"), QStringLiteral("<account> <service id> on|off [number]"),
                            QStringLiteral("switches the account's call service (0 forward always, 2 busy, 3 not "
                                           "reachable, 4 no answer, 11 hide number, 18 do not disturb, 19 remote "
                                           "office) and sets its number; every session of the account follows"));
        c.check = [](const QStringList& a) {
            bool isNumber = false;
            const int id = a.value(1).toInt(&isNumber);
            return a.size() >= 3 && isNumber && CallServicesArea::knownServices().contains(id)
                           && (a.at(2) == QLatin1String("on") || a.at(2) == QLatin1String("off"))
                       ? QString()
                       : QStringLiteral("call-service needs an account, a service id (0, 2, 3, 4, 11, 18 or 19), on "
                                        "or off and maybe a number");
        };
        c.run = [](CommandCall& call) {
            CallServicesArea* area = CallServicesArea::of(call.service);
            if (!area)
                return;
            const QString number = call.arguments.size() > 3 ? textFrom(call, 3) : QString();
            QString problem;
            if (!area->setService(serviceAccount(call.service, call.arguments.at(0)), call.arguments.at(1).toInt(),
                                  call.arguments.at(2) == QLatin1String("on"), number, &problem))
                LOG_WARNING() << "Script: call-service refused: " << problem;
        };
        add(c);
    }
    {
        // Call services: the next request fails.
        Command c
            = command(QStringLiteral("call-service-fail"), QStringLiteral("<verb|any> <kind> <code> [\"<text>\"]"),
                      QStringLiteral("the next call-services request (of that verb) fails with the kind (1 no "
                                     "credentials, 2 authentication, 3 network, 5 server text, others), code "
                                     "and text"));
        c.check = [](const QStringList& a) {
            bool kindOk = false;
            a.value(1).toInt(&kindOk);
            return a.size() >= 3 && kindOk ? QString()
                                           : QStringLiteral("call-service-fail needs a verb or any, a kind and a code");
        };
        c.run = [](CommandCall& call) {
            if (CallServicesArea* area = CallServicesArea::of(call.service))
                area->failNext(call.arguments.at(0) == QLatin1String("any") ? QString() : call.arguments.at(0),
                               call.arguments.at(1).toInt(), call.arguments.at(2).toInt(),
                               call.arguments.size() > 3 ? textFrom(call, 3) : QString());
        };
        add(c);
    }
    {
        // A demo conference of the user's.
        Command c = command(QStringLiteral("conference"), QStringLiteral("<from> <n>"),
                            QStringLiteral("the user hosts a conference: <from> calls in (the call rings) and n "
                                           "scripted participants (0 to 50, \"party<k>@conference.demo.tavo\") "
                                           "join, talk, mute and leave on the world's schedule; makes the session"),
                            Command::NeedsSession | Command::MakesObject);
        c.check = [](const QStringList& a) {
            static const QRegularExpression count(QStringLiteral("^[0-9]{1,2}$"));
            return a.size() == 2 && !a.at(0).trimmed().isEmpty() && a.at(0).size() <= 256
                           && count.match(a.at(1)).hasMatch()
                           && a.at(1).toInt() <= CallsConference::MaxScriptedParticipants
                       ? QString()
                       : QStringLiteral("conference needs a caller and a number of participants from 0 to %1")
                             .arg(CallsConference::MaxScriptedParticipants);
        };
        c.run = [](CommandCall& call) {
            QString refused;
            call.objectId = CallsConference::startDemo(call.service, call.account, call.arguments.at(0),
                                                       call.arguments.at(1).toInt(), &refused);
            if (!refused.isEmpty())
                LOG_WARNING() << "Script: conference: " << refused;
        };
        add(c);
    }
    {
        // Scripted room occupants.
        Command c = command(QStringLiteral("occupant"),
                            QStringLiteral("<room> \"<nick>\" join|leave|talk|mute|unmute [affiliation]"),
                            QStringLiteral("a scripted occupant enters the room (affiliation 2 to 6, a member "
                                           "without), leaves, talks, is muted or unmuted; everyone in the room "
                                           "is told"));
        c.check = [](const QStringList& a) {
            static const QStringList actions{QStringLiteral("join"), QStringLiteral("leave"), QStringLiteral("talk"),
                                             QStringLiteral("mute"), QStringLiteral("unmute")};
            if (a.size() < 3 || a.size() > 4 || !a.at(0).contains(QLatin1Char('@')) || a.at(1).isEmpty()
                || !actions.contains(a.at(2)))
                return QStringLiteral("occupant needs a room address, a nick and join, leave, talk, mute or unmute");
            if (a.size() == 4) {
                bool number = false;
                const int affiliation = a.at(3).toInt(&number);
                if (a.at(2) != QLatin1String("join") || !number || affiliation < 2 || affiliation > 6)
                    return QStringLiteral("occupant takes an affiliation (2 to 6) only with join");
            }
            return QString();
        };
        c.run = [](CommandCall& call) {
            const QString refused
                = ChatsArea::scriptOccupant(call.service, call.arguments.at(0).toLower(), call.arguments.at(1),
                                            call.arguments.at(2), call.arguments.value(3).toInt());
            if (!refused.isEmpty())
                LOG_WARNING() << "Script: occupant: " << refused;
        };
        add(c);
    }
    // Screen sharing in a communication session (area "share").
    {
        Command c = command(QStringLiteral("share"), QStringLiteral("<from> [display]"),
                            QStringLiteral("a contact shares a display (a painted moving picture) with the user; "
                                           "makes a share object"),
                            Command::NeedsSession | Command::MakesObject);
        c.check = [](const QStringList& a) {
            static const QRegularExpression display(QStringLiteral("^[0-9]{1,3}$"));
            return !a.isEmpty() && a.size() <= 2 && !a.first().trimmed().isEmpty() && a.first().size() <= 256
                           && (a.size() == 1 || display.match(a.at(1)).hasMatch())
                       ? QString()
                       : QStringLiteral("share needs a contact and may take a display number");
        };
        c.run = [](CommandCall& call) {
            call.objectId = ShareArea::contactShares(call.service, call.account, call.arguments.at(0),
                                                     call.arguments.value(1, QStringLiteral("0")).toInt());
            if (call.objectId.isEmpty())
                LOG_WARNING() << "Script: share: nobody to share with";
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("share-invite"), QStringLiteral("<from>"),
                            QStringLiteral("a contact invites the user to view its share: the user's side waits in "
                                           "state 1 (confirming join) until it accepts or declines; makes a share "
                                           "object"),
                            Command::NeedsSession | Command::MakesObject);
        c.check = [](const QStringList& a) {
            return a.size() == 1 && !a.first().trimmed().isEmpty() && a.first().size() <= 256
                       ? QString()
                       : QStringLiteral("share-invite needs a contact");
        };
        c.run = [](CommandCall& call) {
            call.objectId = ShareArea::contactInvites(call.service, call.account, call.arguments.at(0));
            if (call.objectId.isEmpty())
                LOG_WARNING() << "Script: share-invite: nobody to invite";
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("share-orphan"), QStringLiteral("<from>"),
                            QStringLiteral("a contact's share invitation that names no share reaches the user's "
                                           "session with the contact: it cannot be joined"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.size() == 1 && !a.first().trimmed().isEmpty() && a.first().size() <= 256
                       ? QString()
                       : QStringLiteral("share-orphan needs a contact");
        };
        c.run = [](CommandCall& call) {
            if (!ShareArea::orphanInvitation(call.service, call.account, call.arguments.at(0)))
                LOG_WARNING() << "Script: share-orphan: nobody to invite";
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("share-tag"), QStringLiteral("<from> \"<message>\""),
                            QStringLiteral("a contact's chat message carries a share tag (\"[share-invite]\", "
                                           "\"[share-start]\" or \"[share-stop]\") that names no share: it cannot "
                                           "be joined"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.size() == 2 && !a.first().trimmed().isEmpty() && a.first().size() <= 256
                           && !a.at(1).trimmed().isEmpty() && a.at(1).size() <= 4096
                       ? QString()
                       : QStringLiteral("share-tag needs a contact and a message of at most 4096 characters");
        };
        c.run = [](CommandCall& call) {
            if (!ShareArea::mismatchedTag(call.service, call.account, call.arguments.at(0), call.arguments.at(1)))
                LOG_WARNING() << "Script: share-tag: nobody to tell";
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("share-state"), QStringLiteral("<share> <state>"),
                            QStringLiteral("every side of the share is told the state (0 to 12 or its name)"),
                            Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            return a.size() == 2 && Vyx::Backend::Vocabulary::Share::Value::stateOf(a.at(1)) >= 0
                       ? QString()
                       : QStringLiteral("share-state needs a share and a state from 0 to 12 or its name");
        };
        c.run = [](CommandCall& call) {
            if (!ShareArea::setState(call.service, call.arguments.at(0),
                                     Vyx::Backend::Vocabulary::Share::Value::stateOf(call.arguments.at(1))))
                LOG_WARNING() << "Script: share-state: no share " << call.arguments.at(0).left(64);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("share-error"), QStringLiteral("<share> <type> <code>"),
                            QStringLiteral("everyone in the share gets a share report (type 0 to 99, code 0 to "
                                           "999999)"),
                            Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            static const QRegularExpression type(QStringLiteral("^[0-9]{1,2}$"));
            static const QRegularExpression code(QStringLiteral("^[0-9]{1,6}$"));
            return a.size() == 3 && type.match(a.at(1)).hasMatch() && code.match(a.at(2)).hasMatch()
                       ? QString()
                       : QStringLiteral("share-error needs a share, a type from 0 to 99 and a code from 0 to 999999");
        };
        c.run = [](CommandCall& call) {
            if (!ShareArea::reportError(call.service, call.arguments.at(0), call.arguments.at(1).toInt(),
                                        call.arguments.at(2).toInt()))
                LOG_WARNING() << "Script: share-error: no share " << call.arguments.at(0).left(64);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("share-inactive"), QStringLiteral("<share> <seconds>"),
                            QStringLiteral("the sharer is warned that the share closes after that many seconds "
                                           "(0 to 86400) unless it is used"),
                            Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            static const QRegularExpression seconds(QStringLiteral("^[0-9]{1,5}$"));
            return a.size() == 2 && seconds.match(a.at(1)).hasMatch()
                           && a.at(1).toInt() <= Vyx::Backend::Vocabulary::Share::Value::MaxInactiveSeconds
                       ? QString()
                       : QStringLiteral("share-inactive needs a share and 0 to 86400 seconds");
        };
        c.run = [](CommandCall& call) {
            if (!ShareArea::reportInactive(call.service, call.arguments.at(0), call.arguments.at(1).toInt()))
                LOG_WARNING() << "Script: share-inactive: no share " << call.arguments.at(0).left(64);
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("share-kick"), QStringLiteral("<share>"),
                            QStringLiteral("the share's owner dismisses the user from the share"),
                            Command::NeedsSession | Command::IdArguments);
        c.idArguments = {0};
        c.check = [](const QStringList& a) {
            return a.size() == 1 ? QString() : QStringLiteral("share-kick needs a share");
        };
        c.run = [](CommandCall& call) {
            if (!ShareArea::kick(call.service, call.arguments.at(0), call.account))
                LOG_WARNING() << "Script: share-kick: nobody views " << call.arguments.at(0).left(64);
        };
        add(c);
    }
    {
        // The user's own desktop: a demo application's window opens or
        // closes (the share selector's list follows).
        Command c = command(QStringLiteral("app-window"), QStringLiteral("\"<name>\""),
                            QStringLiteral("an application's window opens on the user's desktop; it can be shared "
                                           "while open"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.size() == 1 && !a.first().trimmed().isEmpty() && a.first().size() <= 256
                       ? QString()
                       : QStringLiteral("app-window needs a name of 1 to 256 characters");
        };
        c.run = [](CommandCall& call) {
            for (const QString& account : accountsFor(call.service, call.account)) {
                if (!ShareArea::openAppWindow(call.service, account, call.arguments.at(0)))
                    LOG_WARNING() << "Script: app-window: refused for " << account;
            }
        };
        add(c);
    }
    {
        Command c
            = command(QStringLiteral("app-window-closed"), QStringLiteral("\"<name>\""),
                      QStringLiteral("the application's window that app-window opened closes"), Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.size() == 1 && !a.first().trimmed().isEmpty() && a.first().size() <= 256
                       ? QString()
                       : QStringLiteral("app-window-closed needs a name of 1 to 256 characters");
        };
        c.run = [](CommandCall& call) {
            for (const QString& account : accountsFor(call.service, call.account)) {
                if (!ShareArea::closeAppWindow(call.service, account, call.arguments.at(0)))
                    LOG_WARNING() << "Script: app-window-closed: no window " << call.arguments.at(0).left(64);
            }
        };
        add(c);
    }
    {
        // The user's own desktop: a display is plugged in or unplugged (the
        // share selector's displays follow; a share of an unplugged display
        // ends).
        const auto displayCheck = [](const QString& name) {
            return [name](const QStringList& a) {
                bool number = false;
                const int id = a.size() == 1 ? a.first().toInt(&number) : -1;
                return number && id >= 0 && id <= BrevClient::ScreenCapture::LastDemoDisplay
                           ? QString()
                           : QStringLiteral("%1 needs a display number of 0 to %2")
                                 .arg(name)
                                 .arg(BrevClient::ScreenCapture::LastDemoDisplay);
            };
        };
        Command added = command(QStringLiteral("display-added"), QStringLiteral("<n>"),
                                QStringLiteral("a display is plugged in on the user's desktop (64 to 79, or a screen "
                                               "unplugged before); it can be shared"),
                                Command::NeedsSession);
        added.check = displayCheck(QStringLiteral("display-added"));
        added.run = [](CommandCall& call) {
            for (const QString& account : accountsFor(call.service, call.account)) {
                if (!ShareArea::addDisplay(call.service, account, call.arguments.at(0).toInt()))
                    LOG_WARNING() << "Script: display-added: refused for " << account;
            }
        };
        add(added);
        Command removed = command(QStringLiteral("display-removed"), QStringLiteral("<n>"),
                                  QStringLiteral("a display of the user's desktop is unplugged; a share showing it "
                                                 "ends"),
                                  Command::NeedsSession);
        removed.check = displayCheck(QStringLiteral("display-removed"));
        removed.run = [](CommandCall& call) {
            for (const QString& account : accountsFor(call.service, call.account)) {
                if (!ShareArea::removeDisplay(call.service, account, call.arguments.at(0).toInt()))
                    LOG_WARNING() << "Script: display-removed: no display " << call.arguments.at(0).left(16) << " for "
                                  << account;
            }
        };
        add(removed);
    }
    {
        // Contact commands: another device of the user adds a contact; the
        // roster becomes read-only or writable again.
        Command c = command(QStringLiteral("contact-added"), QStringLiteral("\"<name>\" <address>"),
                            QStringLiteral("another device of the user adds a contact; every session of the "
                                           "account sees it"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            if (a.size() != 2 || a.at(1).trimmed().isEmpty() || a.at(1).size() > 1024 || a.at(0).size() > 1024)
                return QStringLiteral("contact-added needs a name and an address of 1 to 1024 characters");
            return QString();
        };
        c.run = [](CommandCall& call) {
            const QStringList accounts = accountsFor(call.service, call.account);
            for (const QString& account : accounts) {
                const QString refused
                    = ContactsArea::addContactFor(call.service, account, call.arguments.at(0), call.arguments.at(1));
                if (!refused.isEmpty())
                    LOG_WARNING() << "Script: contact-added for " << account << ": " << refused;
            }
        };
        add(c);
    }
    {
        Command c = command(QStringLiteral("contacts-read-only"), QStringLiteral("on|off"),
                            QStringLiteral("the roster refuses every change (on) or takes them again (off)"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            return a.size() == 1 && (a.first() == QLatin1String("on") || a.first() == QLatin1String("off"))
                       ? QString()
                       : QStringLiteral("contacts-read-only needs on or off");
        };
        c.run = [](CommandCall& call) {
            const QStringList accounts = accountsFor(call.service, call.account);
            for (const QString& account : accounts)
                ContactsArea::setReadOnly(call.service, account, call.arguments.first() == QLatin1String("on"));
        };
        add(c);
    }
    {
        // Any q value for a group, as another program of the account might
        // leave it: repeated and far-off values are ordered stably.
        Command c = command(QStringLiteral("group-q"), QStringLiteral("<group id> <q>"),
                            QStringLiteral("gives the account's group a q value (its place among the groups)"),
                            Command::NeedsSession);
        c.check = [](const QStringList& a) {
            bool idOk = false;
            bool qOk = false;
            if (a.size() == 2) {
                a.at(0).toInt(&idOk);
                a.at(1).toInt(&qOk);
            }
            return idOk && qOk ? QString() : QStringLiteral("group-q needs a group id and a whole number");
        };
        c.run = [](CommandCall& call) {
            const QStringList accounts = accountsFor(call.service, call.account);
            for (const QString& account : accounts) {
                if (!ContactsArea::setGroupQ(call.service, account, call.arguments.at(0).toInt(),
                                             call.arguments.at(1).toInt()))
                    LOG_WARNING() << "Script: group-q for " << account << ": no group " << call.arguments.at(0);
            }
        };
        add(c);
    }
    return t;
}

} // namespace

const QList<Command>& Commands::table()
{
    static const QList<Command> commands = makeTable();
    return commands;
}

const Command* Commands::find(const QString& name)
{
    for (const Command& command : table()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

const QList<Condition>& Commands::conditions()
{
    static const QList<Condition> list = makeConditions();
    return list;
}

const Condition* Commands::findCondition(const QString& name)
{
    for (const Condition& condition : conditions()) {
        if (condition.name == name)
            return &condition;
    }
    return nullptr;
}

QString Commands::helpText()
{
    QString text = QStringLiteral("Scenario lines: [after <n> ms|s:] [@account] <command> [arguments] [as <name>]\n"
                                  "Quote texts with blanks: \"like this\". Names made with \"as\" stand for the\n"
                                  "object's id in later lines.\n\nCommands:\n");
    for (const Command& command : table())
        text += QStringLiteral("  %1 %2\n      %3\n").arg(command.name, command.synopsis, command.help);
    text += QStringLiteral("\nConditions of wait and expect:\n");
    for (const Condition& condition : conditions())
        text += QStringLiteral("  %1 %2\n      %3\n").arg(condition.name, condition.synopsis, condition.help);
    return text;
}

bool Commands::split(const QString& input, CommandLine* out, QString* error)
{
    static const QRegularExpression afterPattern(QStringLiteral("^after\\s+(\\d{1,9})\\s*(ms|s)\\s*:\\s*(.*)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString line = input.trimmed();
    const QRegularExpressionMatch after = afterPattern.match(line);
    if (after.hasMatch()) {
        const qint64 amount = after.captured(1).toLongLong();
        const qint64 ms
            = after.captured(2).compare(QLatin1String("s"), Qt::CaseInsensitive) == 0 ? amount * 1000 : amount;
        out->delayMs = int(std::min<qint64>(ms, 24LL * 3600 * 1000));
        line = after.captured(3).trimmed();
    } else if (line.startsWith(QLatin1String("after"), Qt::CaseInsensitive)
               && (line.size() == 5 || line.at(5).isSpace())) {
        *error = QStringLiteral("\"after\" needs a delay like \"after 2000 ms:\"");
        return false;
    }
    QStringList words;
    QList<int> starts;
    QList<int> ends;
    QList<bool> quotedWords;
    QString current;
    bool inWord = false;
    bool quoted = false;
    bool wordQuoted = false;
    auto endWord = [&](int at) {
        words.append(current);
        ends.append(at);
        quotedWords.append(wordQuoted);
        current.clear();
        inWord = false;
        wordQuoted = false;
    };
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\t')) {
            *error = QStringLiteral("control character in the line");
            return false;
        }
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < line.size()
                && (line.at(i + 1) == QLatin1Char('"') || line.at(i + 1) == QLatin1Char('\\'))) {
                current += line.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c.isSpace()) {
            if (inWord)
                endWord(i);
            continue;
        }
        if (!inWord) {
            inWord = true;
            starts.append(i);
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            wordQuoted = true;
        } else {
            current += c;
        }
    }
    if (quoted) {
        *error = QStringLiteral("a quoted text is not closed");
        return false;
    }
    if (inWord)
        endWord(line.size());
    int first = 0;
    if (!words.isEmpty() && words.first().startsWith(QLatin1Char('@')) && words.first().size() > 1
        && !quotedWords.first()) {
        out->account = words.first();
        first = 1;
    }
    if (first >= words.size()) {
        *error = QStringLiteral("no command after the delay");
        return false;
    }
    out->command = words.at(first).toLower();
    int last = words.size(); // one past the last argument
    if (last - first >= 3 && words.at(last - 2) == QLatin1String("as") && !quotedWords.at(last - 2)) {
        out->name = words.at(last - 1);
        last -= 2;
    }
    out->arguments = words.mid(first + 1, last - first - 1);
    out->tails.clear(); // the first MaxTails only: each can be as long as the line
    const int lastQuoted = quotedWords.mid(0, last).lastIndexOf(true);
    for (int i = first + 1; i < std::min(last, first + 1 + CommandLine::MaxTails); ++i) {
        if (i <= lastQuoted)
            out->tails.append(words.mid(i, last - i).join(QLatin1Char(' ')));
        else
            out->tails.append(line.mid(starts.at(i), ends.at(last - 1) - starts.at(i)));
    }
    return true;
}

QString Commands::resolveAccount(const Service* service, const QString& text)
{
    if (!service)
        return QString();
    QString name = text.startsWith(QLatin1Char('@')) ? text.mid(1) : text;
    name = name.toLower();
    if (const Account* account = service->data().findAccount(name))
        return account->user;
    for (const Account& account : service->data().accounts) {
        if (account.user.section(QLatin1Char('@'), 0, 0) == name)
            return account.user;
    }
    return QString();
}

bool Commands::looksLikeObjectId(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(call|chat|session|room|transfer|voicemail|share)-\\d+$"));
    return pattern.match(text).hasMatch();
}

QString Commands::check(const CommandLine& line, const Service* service, const QStringList& known)
{
    const Command* command = find(line.command);
    if (!command)
        return QStringLiteral("unknown command \"%1\"").arg(line.command);
    if (!line.account.isEmpty() && resolveAccount(service, line.account).isEmpty())
        return QStringLiteral("unknown account \"%1\"").arg(line.account);
    if (!line.name.isEmpty()) {
        if (!(command->flags & Command::MakesObject))
            return QStringLiteral("%1 makes no object to name").arg(line.command);
        if (known.contains(line.name) || looksLikeObjectId(line.name))
            return QStringLiteral("the name \"%1\" is taken").arg(line.name);
    }
    const QString problem = command->check ? command->check(line.arguments) : QString();
    if (!problem.isEmpty())
        return problem;
    for (int index : command->idArguments) {
        if (index >= line.arguments.size())
            continue;
        // wait/expect: only the call and share conditions take an id.
        if ((command->name == QLatin1String("wait") || command->name == QLatin1String("expect"))
            && line.arguments.first() != QLatin1String("call") && line.arguments.first() != QLatin1String("share"))
            continue;
        const QString& id = line.arguments.at(index);
        if (!known.contains(id) && !looksLikeObjectId(id))
            return QStringLiteral("unknown id \"%1\" (name it with \"as %1\" on an earlier line)").arg(id);
    }
    return QString();
}

} // namespace Service
} // namespace Vyx
