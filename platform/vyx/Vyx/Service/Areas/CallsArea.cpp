#include "CallsArea.h"
#include "PresenceArea.h"
#include "HistoryArea.h"
#include "TimelineArea.h"

#include <Vyx/Backend/Vocabulary/Timeline.h>

#include <Vyx/Backend/Keys.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>

#include <algorithm>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QPointer>

namespace Vyx {
namespace Service {

namespace {

const QString Calls = QStringLiteral("calls");
const QString KeyLink = QStringLiteral("link");
const QString KeyAnsweredAt = QStringLiteral("answeredAt");
// The party's presence before the call: [state, status text].
const QString KeyPartyPresence = QStringLiteral("partyPresence");

// The other party of a call as a directory contact; null for an address
// nobody knows.
const Contact* partyOf(Service* service, const WorldObject& call)
{
    return service->world().data().findContactByAddress(call.data.value(Backend::Keys::Peer).toString());
}

QVariantMap withSession(const WorldObject& object, QVariantMap data)
{
    data.insert(Backend::Keys::Session, object.data.value(Backend::Keys::Session));
    data.insert(Backend::Keys::Peer, object.data.value(Backend::Keys::Peer));
    return data;
}

// Runs `what` after `ms` while the call still exists.
void later(Service* service, const QString& callId, int ms, std::function<void()> what)
{
    service->scheduler()->post(ms, service, [service, callId, what] {
        if (service->world().object(callId))
            what();
    });
}

// Ends a call that still rings after the ring time-out. The world's own
// schedule: nothing the service owes a client until it falls due.
void watchRinging(Service* service, const QString& callId)
{
    service->scheduler()->postBackground(CallsArea::RingTimeoutMs, service, [service, callId] {
        WorldObject* call = service->world().object(callId);
        if (call && call->state == QLatin1String("ringing"))
            CallsArea::end(service, callId, QStringLiteral("no-answer"));
    });
}

} // namespace

QString CallsArea::accountOf(const QString& address)
{
    QString account = address.trimmed().toLower();
    if (account.startsWith(QLatin1String("sip:")))
        account = account.mid(4);
    return account;
}

QString CallsArea::addressOf(const QString& account)
{
    return QStringLiteral("sip:") + account.toLower();
}

QString CallsArea::sessionFor(Service* service, const QString& account, const QString& peer)
{
    World& world = service->world();
    const QString owner = account.toLower();
    for (const WorldObject& object : world.objects()) {
        if (object.kind == QLatin1String("session") && object.account == owner
            && object.data.value(Backend::Keys::Peer).toString() == peer)
            return object.id;
    }
    WorldObject& session = world.createObject(QStringLiteral("session"), account);
    session.data.insert(Backend::Keys::Peer, peer);
    return session.id;
}

void CallsArea::dropSessionIfEmpty(Service* service, const QString& sessionId)
{
    World& world = service->world();
    for (const WorldObject& object : world.objects()) {
        if (object.kind != QLatin1String("session")
            && object.data.value(Backend::Keys::Session).toString() == sessionId)
            return;
    }
    world.removeObject(sessionId);
}

void CallsArea::partyInCall(Service* service, WorldObject& call)
{
    if (call.data.contains(KeyPartyPresence))
        return;
    const Contact* party = partyOf(service, call);
    if (!party)
        return;
    World& world = service->world();
    const PresenceState now = world.presence(party->id);
    if (now.manual)
        return;
    QVariantList before{now.state, now.statusText};
    // Already in a call with the user: the presence from before that one.
    for (const WorldObject& other : world.objects()) {
        if (other.kind == QLatin1String("call") && other.id != call.id && other.data.contains(KeyPartyPresence)
            && partyOf(service, other) == party) {
            before = other.data.value(KeyPartyPresence).toList();
            break;
        }
    }
    call.data.insert(KeyPartyPresence, before);
    if (now.state != InCallPresence)
        PresenceArea::change(service, party->id, InCallPresence, now.statusText, false);
}

void CallsArea::partyOutOfCall(Service* service, const WorldObject& call)
{
    if (!call.data.contains(KeyPartyPresence))
        return;
    const Contact* party = partyOf(service, call);
    if (!party)
        return;
    World& world = service->world();
    for (const WorldObject& other : world.objects()) {
        if (other.kind == QLatin1String("call") && other.id != call.id && other.data.contains(KeyPartyPresence)
            && partyOf(service, other) == party)
            return;
    }
    // A presence changed during the call (by hand, by a schedule) stays.
    const PresenceState now = world.presence(party->id);
    if (now.state != InCallPresence || now.manual)
        return;
    const QVariantList before = call.data.value(KeyPartyPresence).toList();
    PresenceArea::change(service, party->id, before.value(0).toInt(), before.value(1).toString(), false);
}

void CallsArea::setState(Service* service, WorldObject& call, const QString& state)
{
    call.state = state;
    // The history's duration counts from the first answer.
    if (state == QLatin1String("active") && !call.data.contains(KeyAnsweredAt))
        call.data.insert(KeyAnsweredAt, service->wallTime());
    service->sendToAccount(call.account, Backend::Event{Calls, QStringLiteral("state"), call.id,
                                                        withSession(call, {{QStringLiteral("state"), state}})});
    if (state == QLatin1String("active"))
        partyInCall(service, call);
    service->notifyWorldChanged();
}

const QStringList& CallsArea::offerDetails()
{
    static const QStringList names{QStringLiteral("name"),       QStringLiteral("transferred"),
                                   QStringLiteral("executive"),  QStringLiteral("name-mode"),
                                   QStringLiteral("number-mode"), QStringLiteral("conference"),
                                   QStringLiteral("identities"), QStringLiteral("silent")};
    return names;
}

QString CallsArea::offer(Service* service, Connection* connection, const QString& from, bool video,
                         const QVariantMap& details)
{
    const QString session = sessionFor(service, connection->accountName(), from);
    WorldObject& call = service->world().createObject(QStringLiteral("call"), connection->accountName());
    call.state = QStringLiteral("ringing");
    call.data = {{QStringLiteral("from"), from},
                 {Backend::Keys::Peer, from},
                 {QStringLiteral("video"), video},
                 {QStringLiteral("incoming"), true},
                 {Backend::Keys::Session, session}};
    const QString id = call.id;
    QVariantMap data{{QStringLiteral("from"), from}, {QStringLiteral("video"), video}};
    for (auto it = details.constBegin(); it != details.constEnd(); ++it) {
        if (it.key() == QLatin1String("name")) {
            // The from-address in its name-addr form.
            QString name = it.value().toString();
            name.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            data.insert(QStringLiteral("from"), QStringLiteral("\"%1\" <%2>").arg(name, from));
        } else if (offerDetails().contains(it.key())) {
            data.insert(it.key(), it.value());
        }
    }
    connection->send(Backend::Event{Calls, QStringLiteral("incoming"), id, withSession(call, data)});
    watchRinging(service, id);
    service->notifyWorldChanged();
    return id;
}

const QStringList& CallsArea::failureKinds()
{
    static const QStringList kinds{QStringLiteral("video"),    QStringLiteral("emergency"),
                                   QStringLiteral("room"),     QStringLiteral("transfer"),
                                   QStringLiteral("sip403"),   QStringLiteral("dapi"),
                                   QStringLiteral("audio-device"), QStringLiteral("sample-rate")};
    return kinds;
}

bool CallsArea::fail(Service* service, const QString& callId, const QString& kind, const QString& argument)
{
    WorldObject* call = service->world().object(callId);
    if (!call || call->kind != QLatin1String("call") || !failureKinds().contains(kind))
        return false;
    QVariantMap data{{QStringLiteral("kind"), kind}};
    if (kind == QLatin1String("room")) {
        data.insert(QStringLiteral("name"),
                    argument.isEmpty() ? call->data.value(Backend::Keys::Peer).toString() : argument);
    } else if (kind == QLatin1String("transfer")) {
        data.insert(QStringLiteral("code"), argument.isEmpty() ? 500 : argument.toInt());
    } else if (kind == QLatin1String("sip403")) {
        data.insert(QStringLiteral("kind"), QStringLiteral("sip"));
        data.insert(QStringLiteral("code"), 403);
        data.insert(QStringLiteral("userdata"),
                    argument.isEmpty() ? call->data.value(Backend::Keys::Peer).toString() : argument);
    } else if (kind == QLatin1String("dapi")) {
        data.insert(QStringLiteral("code"), argument.isEmpty() ? 2 : argument.toInt());
    } else if (kind == QLatin1String("audio-device") && !argument.isEmpty()) {
        data.insert(QStringLiteral("devices"), argument.toInt());
    }
    service->sendToAccount(call->account, Backend::Event{Calls, QStringLiteral("failure"), call->id,
                                                         withSession(*call, data)});
    return true;
}

QString CallsArea::divertElsewhere(Service* service, Connection* connection, const QString& from)
{
    WorldObject& call = service->world().createObject(QStringLiteral("call"), connection->accountName());
    call.state = QStringLiteral("diverted");
    call.data = {{QStringLiteral("from"), from}, {QStringLiteral("incoming"), true}};
    connection->send(
        Backend::Event{Calls, QStringLiteral("diverted-elsewhere"), call.id, {{QStringLiteral("from"), from}}});
    service->notifyWorldChanged();
    return call.id;
}

bool CallsArea::end(Service* service, const QString& callId, const QString& reason)
{
    World& world = service->world();
    WorldObject* call = world.object(callId);
    if (!call || call->kind != QLatin1String("call"))
        return false;
    const QString account = call->account;
    const QString link = call->data.value(KeyLink).toString();
    const QString session = call->data.value(Backend::Keys::Session).toString();
    const QVariantMap data = withSession(*call, {{QStringLiteral("reason"), reason}});
    // An incoming call that ends while it still rings, neither declined nor
    // ended by the user, is a missed call: one more new communication.
    const bool missed = call->data.value(QStringLiteral("incoming")).toBool() && call->state == QLatin1String("ringing")
                        && reason != QLatin1String("declined") && reason != QLatin1String("hung-up");
    const WorldObject ended = *call;
    world.removeObject(callId);
    if (!session.isEmpty())
        dropSessionIfEmpty(service, session);
    service->sendToAccount(account, Backend::Event{Calls, QStringLiteral("ended"), callId, data});
    partyOutOfCall(service, ended);
    // Every call that ends has its entry in the account's history.
    {
        namespace V = Backend::Vocabulary::Timeline;
        const bool incoming = ended.data.value(QStringLiteral("incoming")).toBool();
        const qint64 answeredAt = ended.data.value(KeyAnsweredAt, -1).toLongLong();
        const int seconds = answeredAt < 0 ? 0 : int((service->wallTime() - answeredAt) / 1000);
        HistoryArea::record(service, account, V::Value::Call,
                            missed ? V::Value::Missed : (incoming ? V::Value::Incoming : V::Value::Outgoing),
                            ended.data.value(Backend::Keys::Peer).toString(), seconds);
    }
    // The other side of a call between two accounts ends with it.
    if (!link.isEmpty() && world.object(link)) {
        const QString theirs = reason == QLatin1String("hung-up") ? QStringLiteral("remote") : reason;
        end(service, link, theirs);
    }
    service->notifyWorldChanged();
    return true;
}

bool CallsArea::remoteAnswer(Service* service, const QString& callId)
{
    WorldObject* call = service->world().object(callId);
    if (!call || call->kind != QLatin1String("call") || call->state != QLatin1String("ringing"))
        return false;
    setState(service, *call, QStringLiteral("active"));
    return true;
}

bool CallsArea::remoteHold(Service* service, const QString& callId, bool hold)
{
    WorldObject* call = service->world().object(callId);
    if (!call || call->kind != QLatin1String("call"))
        return false;
    const QString from = hold ? QStringLiteral("active") : QStringLiteral("held-by-peer");
    if (call->state != from)
        return false;
    setState(service, *call, hold ? QStringLiteral("held-by-peer") : QStringLiteral("active"));
    return true;
}

void CallsArea::dial(Service* service, Connection* connection, const QString& to, bool video)
{
    Q_UNUSED(service);
    connection->send(Backend::Event{
        Calls, QStringLiteral("dial"), QString(), {{QStringLiteral("to"), to}, {QStringLiteral("video"), video}}});
}

Backend::Reply CallsArea::handle(Connection* from, const Backend::Request& request)
{
    World& world = service()->world();
    Service* svc = service();
    if (request.verb == QLatin1String("place")) {
        const QString to = request.arguments.value(QStringLiteral("to")).toString().trimmed();
        if (to.isEmpty())
            return error(request, QStringLiteral("a call needs an address"));
        const bool video = request.arguments.value(QStringLiteral("video")).toBool();
        const QString session = sessionFor(svc, from->accountName(), to);
        WorldObject& call = world.createObject(QStringLiteral("call"), from->accountName());
        call.state = QStringLiteral("ringing");
        call.data = {{QStringLiteral("to"), to},
                     {Backend::Keys::Peer, to},
                     {QStringLiteral("video"), video},
                     {Backend::Keys::Session, session}};
        const QString id = call.id;
        from->send(event(area(), QStringLiteral("outgoing"), id,
                         withSession(call, {{QStringLiteral("to"), to}, {QStringLiteral("video"), video}})));

        // Another account signed in to this service: its client rings.
        const QString callee = accountOf(to);
        const QList<Connection*> theirs = svc->openConnections(callee);
        if (!theirs.isEmpty() && callee != from->accountName().toLower()) {
            const QString other = offer(svc, theirs.first(), addressOf(from->accountName()), video);
            world.object(id)->data.insert(KeyLink, other);
            world.object(other)->data.insert(KeyLink, id);
            watchRinging(svc, id);
            return ok(request, {{QStringLiteral("call"), id}, {Backend::Keys::Session, session}});
        }

        // Otherwise the remote party's profile decides what happens next.
        const Contact* party = world.data().findContactByAddress(to);
        const Profile profile = party ? party->profile : Profile();
        if (!party) {
            later(svc, id, UnreachableAfterMs, [svc, id] { end(svc, id, QStringLiteral("unreachable")); });
        } else if (profile.busy) {
            later(svc, id, 500, [svc, id] { end(svc, id, QStringLiteral("busy")); });
        } else if (profile.declines) {
            later(svc, id, 1500, [svc, id] { end(svc, id, QStringLiteral("declined")); });
        } else if (profile.voicemail) {
            later(svc, id, 2000, [svc, id] {
                WorldObject* call = svc->world().object(id);
                call->state = QStringLiteral("diverted");
                svc->sendToAccount(
                    call->account,
                    Backend::Event{QStringLiteral("calls"), QStringLiteral("diverted"), id,
                                   withSession(*call, {{QStringLiteral("to"), QStringLiteral("voicemail")}})});
                svc->notifyWorldChanged();
            });
        } else if (profile.answersAfterMs >= 0) {
            later(svc, id, profile.answersAfterMs, [svc, id] { remoteAnswer(svc, id); });
        }
        watchRinging(svc, id);
        svc->notifyWorldChanged();
        return ok(request, {{QStringLiteral("call"), id}, {Backend::Keys::Session, session}});
    }
    WorldObject* call = world.object(request.target);
    if (!call || call->kind != QLatin1String("call") || call->account != from->accountName().toLower())
        return error(request, QStringLiteral("no call \"%1\"").arg(request.target));
    const QString link = call->data.value(KeyLink).toString();
    WorldObject* other = link.isEmpty() ? nullptr : world.object(link);
    if (request.verb == QLatin1String("answer")) {
        if (call->state != QLatin1String("ringing") || !call->data.value(QStringLiteral("incoming")).toBool())
            return error(request, QStringLiteral("call \"%1\" is not ringing").arg(request.target));
        setState(svc, *call, QStringLiteral("active"));
        if (other)
            setState(svc, *other, QStringLiteral("active"));
        return ok(request);
    }
    if (request.verb == QLatin1String("decline")) {
        if (call->state != QLatin1String("ringing"))
            return error(request, QStringLiteral("call \"%1\" is not ringing").arg(request.target));
        end(svc, request.target, QStringLiteral("declined"));
        return ok(request);
    }
    if (request.verb == QLatin1String("hold") || request.verb == QLatin1String("resume")) {
        const bool hold = request.verb == QLatin1String("hold");
        if (call->state != (hold ? QLatin1String("active") : QLatin1String("held")))
            return error(request, QStringLiteral("call \"%1\" cannot be %2")
                                      .arg(request.target, hold ? QStringLiteral("held") : QStringLiteral("resumed")));
        setState(svc, *call, hold ? QStringLiteral("held") : QStringLiteral("active"));
        if (other)
            setState(svc, *other, hold ? QStringLiteral("held-by-peer") : QStringLiteral("active"));
        return ok(request);
    }
    if (request.verb == QLatin1String("hang-up")) {
        end(svc, request.target, QStringLiteral("hung-up"));
        return ok(request);
    }
    if (request.verb == QLatin1String("dtmf")) {
        // Tones reach the other party in the order they were sent; the
        // call keeps them ("dtmf"), and so does the linked call's side.
        const QString tones = request.arguments.value(QStringLiteral("tones")).toString();
        static const QString allowed = QStringLiteral("0123456789*#+,");
        const bool valid = !tones.isEmpty() && tones.size() <= 256
                           && std::all_of(tones.begin(), tones.end(), [](QChar c) { return allowed.contains(c); });
        if (!valid)
            return error(request, QStringLiteral("no tones to send"));
        if (call->state != QLatin1String("active"))
            return error(request, QStringLiteral("call \"%1\" is not in progress").arg(request.target));
        call->data[QStringLiteral("dtmf")] = call->data.value(QStringLiteral("dtmf")).toString() + tones;
        if (other)
            other->data[QStringLiteral("dtmfReceived")] = other->data.value(QStringLiteral("dtmfReceived")).toString() + tones;
        svc->notifyWorldChanged();
        return ok(request);
    }
    return error(request, QStringLiteral("calls: unknown verb \"%1\"").arg(request.verb));
}

} // namespace Service
} // namespace Vyx
