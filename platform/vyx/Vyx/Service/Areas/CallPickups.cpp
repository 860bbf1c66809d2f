/*
 * Handles calls placed to a park extension, the retrieval code or the pull code. Parked calls live
 * in the account's "calls" state as a map from extension to peer, link, video and serial. Dialling
 * a parked extension takes the party back at once; dialling a code creates a ringing call to the
 * code, and AnswerAfterMs later takeOver either retrieves a parked call or pulls the user's call
 * in progress elsewhere, then ends the code call with an outcome. Both retrieval paths build the
 * new call with callWith, which also relinks the held far-party call.
 */
#include "CallPickups.h"
#include "CallObjects.h"
#include "CallsArea.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Service/AreaHandler.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Utils/ConfigurationIds.h>

#include <QPointer>
#include <QRegularExpression>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace Vyx {
namespace Service {

using namespace CallObjects;

namespace {

const QString Calls = CallsWords::Area;
// In the account's "calls" state: the parked calls, and the serial the
// next one gets.
const QString KeyParked = QStringLiteral("parked");
// The per-account counter; each parked entry stores its value under serial, which takeOver uses to
// find the call parked last.
const QString KeyParkSerial = QStringLiteral("parkSerial");
const QString KeySerial = QStringLiteral("serial");

// A new call of `account` to `to`, its party, in the session with it.
WorldObject& newCall(Service* service, const QString& account, const QString& to, bool video, const QString& state)
{
    // The call names `to` as both its target and its peer, in the session CallsArea::sessionFor
    // gives for that account and party.
    const QString session = CallsArea::sessionFor(service, account, to);
    WorldObject& call = service->world().createObject(QStringLiteral("call"), account);
    call.state = state;
    call.data = {{CallsWords::Field::To, to},
                 {Backend::Keys::Peer, to},
                 {CallsWords::Field::Video, video},
                 {Backend::Keys::Session, session}};
    return call;
}

bool isParkExtension(const QString& text)
{
    // Only digits, 1 to MaxParkExtensionDigits of them; an empty text or any other sign fails.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,%1}$").arg(CallsWords::MaxParkExtensionDigits));
    return digits.match(text).hasMatch();
}

} // namespace

QVariantMap CallPickups::parkedOf(Service* service, const QString& account)
{
    return service->world().account(account).areas.value(Calls).value(KeyParked).toMap();
}

Backend::Event CallPickups::parkedEvent(Service* service, const QString& account)
{
    return Backend::Event{Calls,
                          CallsWords::Event::ParkedCalls,
                          QString(),
                          {{CallsWords::Field::Extensions, QStringList(parkedOf(service, account).keys())}}};
}

void CallPickups::park(Service* service, const QString& account, const QString& extension, const QString& peer,
                       const QString& link, bool video)
{
    QVariantMap& calls = service->world().account(account).areas[Calls];
    // Serials start at 1 for an account's first park and only grow, so a later park has the larger
    // serial; parking at a taken extension replaces that entry.
    const int serial = calls.value(KeyParkSerial).toInt() + 1;
    calls.insert(KeyParkSerial, serial);
    QVariantMap parked = calls.value(KeyParked).toMap();
    parked.insert(extension, QVariantMap{{Backend::Keys::Peer, peer},
                                         {CallsWords::Field::Link, link},
                                         {CallsWords::Field::Video, video},
                                         {KeySerial, serial}});
    calls.insert(KeyParked, parked);
    service->notifyWorldChanged();
    service->sendToAccount(account, parkedEvent(service, account));
}

QString CallPickups::retrievalCodeOf(const Connection* connection)
{
    // A null connection gives an empty code, which callers treat as no code.
    return connection
               ? CallsWords::serviceCodeOf(connection->configuration().value(ConfigurationId::RetrieveParkedCallCode))
               : QString();
}

QString CallPickups::pullCodeOf(const Connection* connection)
{
    return connection ? CallsWords::serviceCodeOf(connection->configuration().value(ConfigurationId::CallPullCode))
                      : QString();
}

bool CallPickups::handles(Service* service, Connection* from, const QString& to)
{
    // Checked in order: a parked extension, then the pull code, then the retrieval code followed
    // by nothing or by a valid park extension; a parked extension wins even where it equals a
    // code.
    if (parkedOf(service, from->accountName()).contains(to))
        return true;
    const QString pull = pullCodeOf(from);
    if (!pull.isEmpty() && to == pull)
        return true;
    const QString retrieval = retrievalCodeOf(from);
    if (retrieval.isEmpty() || !to.startsWith(retrieval))
        return false;
    const QString extension = to.mid(retrieval.size());
    return extension.isEmpty() || isParkExtension(extension);
}

Backend::Reply CallPickups::place(Service* service, Connection* from, const Backend::Request& request,
                                  const QString& to, bool video)
{
    const QString account = from->accountName();
    QVariantMap parked = parkedOf(service, account);
    // One of the user's park extensions: the party is back, in call at once.
    if (parked.contains(to)) {
        const QVariantMap waiting = parked.value(to).toMap();
        // The entry leaves the map before callWith runs, so the same party cannot be taken back
        // twice.
        parked.remove(to);
        service->world().account(account).areas[Calls].insert(KeyParked, parked);
        service->sendToAccount(account, parkedEvent(service, account));
        const QString id = callWith(service, account, waiting.value(Backend::Keys::Peer).toString(), video,
                                    waiting.value(CallsWords::Field::Link).toString(), from);
        const WorldObject* call = service->world().object(id);
        return AreaHandler::ok(request, {{CallsWords::Field::Call, id},
                                         {Backend::Keys::Session, call->data.value(Backend::Keys::Session)}});
    }
    // A code: the call rings at the code first, in a session of its own.
    WorldObject& call = newCall(service, account, to, video, CallsWords::Value::Ringing);
    const QString id = call.id;
    const QString session = call.data.value(Backend::Keys::Session).toString();
    const QString pull = pullCodeOf(from);
    // An empty code tells takeOver that the pull code was dialled; otherwise it gets the retrieval
    // code to strip from the dialled number.
    const QString code = !pull.isEmpty() && to == pull ? QString() : retrievalCodeOf(from);
    from->send(AreaHandler::event(
        Calls, CallsWords::Event::Outgoing, id,
        withSession(call, withRecordingMode(service, account,
                                            {{CallsWords::Field::To, to}, {CallsWords::Field::Video, video}}))));
    service->notifyWorldChanged();
    // A QPointer, so takeOver sees null when the placing connection is destroyed before the delay
    // ends.
    QPointer<Connection> placing(from);
    later(service, id, AnswerAfterMs, [service, placing, id, code] { takeOver(service, placing, id, code); });
    return AreaHandler::ok(request, {{CallsWords::Field::Call, id}, {Backend::Keys::Session, session}});
}

void CallPickups::takeOver(Service* service, Connection* from, const QString& codeCallId, const QString& code)
{
    World& world = service->world();
    const WorldObject* dialled = world.object(codeCallId);
    // Nothing happens when the code call is gone or no longer rings, for instance after a hang-up
    // during the delay.
    if (!dialled || dialled->state != CallsWords::Value::Ringing)
        return;
    const QString account = dialled->account;
    const bool video = dialled->data.value(CallsWords::Field::Video).toBool();
    // The program that placed it went: nothing is taken over.
    if (!from || !from->isOpen()) {
        CallsArea::end(service, codeCallId, CallsWords::Value::HungUp);
        return;
    }
    // The retrieval code: the call parked there, or the one parked last.
    if (!code.isEmpty()) {
        QVariantMap parked = parkedOf(service, account);
        QString extension = dialled->data.value(CallsWords::Field::To).toString().mid(code.size());
        // With no extension after the code, the highest serial wins: the first entry is taken,
        // then any larger serial replaces it; with serials 701:1, 702:3, 703:2 the call at 702 is
        // taken.
        if (extension.isEmpty()) {
            int last = 0;
            for (auto it = parked.cbegin(); it != parked.cend(); ++it) {
                const int serial = it.value().toMap().value(KeySerial).toInt();
                if (extension.isEmpty() || serial > last) {
                    extension = it.key();
                    last = serial;
                }
            }
        }
        // An empty map, or an extension where nothing is parked, ends the code call as
        // NothingParked.
        if (extension.isEmpty() || !parked.contains(extension)) {
            CallsArea::end(service, codeCallId, CallsWords::Value::NothingParked);
            return;
        }
        const QVariantMap waiting = parked.value(extension).toMap();
        parked.remove(extension);
        world.account(account).areas[Calls].insert(KeyParked, parked);
        service->sendToAccount(account, parkedEvent(service, account));
        callWith(service, account, waiting.value(Backend::Keys::Peer).toString(), video,
                 waiting.value(CallsWords::Field::Link).toString(), from);
        CallsArea::end(service, codeCallId, CallsWords::Value::Retrieved);
        return;
    }
    // The pull code: the user's call in progress elsewhere comes here.
    QString elsewhereId;
    // When several of the account's calls are in progress elsewhere, the last one in world order
    // is pulled.
    for (const WorldObject& object : world.objects())
        if (object.kind == QLatin1String("call") && object.account == account
            && object.data.value(CallsWords::Field::Elsewhere).toBool() && inProgress(object))
            elsewhereId = object.id;
    WorldObject* elsewhere = elsewhereId.isEmpty() ? nullptr : world.object(elsewhereId);
    if (!elsewhere) {
        CallsArea::end(service, codeCallId, CallsWords::Value::NothingToPull);
        return;
    }
    // The call keeps its id: dropping the elsewhere flag and announcing it as outgoing to this
    // connection moves it here before it is made active.
    elsewhere->data.remove(CallsWords::Field::Elsewhere);
    const QString peer = elsewhere->data.value(Backend::Keys::Peer).toString();
    from->send(AreaHandler::event(
        Calls, CallsWords::Event::Outgoing, elsewhere->id,
        withSession(*elsewhere,
                    withRecordingMode(service, account,
                                      {{CallsWords::Field::To, peer},
                                       {CallsWords::Field::Video, elsewhere->data.value(CallsWords::Field::Video)}}))));
    CallsArea::setState(service, *elsewhere, CallsWords::Value::Active);
    CallsArea::end(service, codeCallId, CallsWords::Value::Pulled);
}

QString CallPickups::callWith(Service* service, const QString& account, const QString& peer, bool video,
                              const QString& link, Connection* from)
{
    World& world = service->world();
    WorldObject& call = newCall(service, account, peer, video, CallsWords::Value::Ringing);
    const QString id = call.id;
    const Backend::Event outgoing = AreaHandler::event(
        Calls, CallsWords::Event::Outgoing, id,
        withSession(call, withRecordingMode(service, account,
                                            {{CallsWords::Field::To, peer}, {CallsWords::Field::Video, video}})));
    // Only the connection that asked hears of the new call, and before it is linked.
    from->send(outgoing);
    WorldObject* held = world.object(link);
    // A link that names a call is unparked and linked both ways, and that call goes back to active
    // on the next pass if it still exists.
    if (held && held->kind == QLatin1String("call")) {
        held->data.remove(CallsWords::Field::Parked);
        held->data.insert(CallsWords::Field::Link, id);
        world.object(id)->data.insert(CallsWords::Field::Link, held->id);
        const QString heldId = held->id;
        service->scheduler()->post(0, service, [service, heldId] {
            if (WorldObject* back = service->world().object(heldId))
                CallsArea::setState(service, *back, CallsWords::Value::Active);
        });
    }
    // The new call becomes active on the next pass, after the outgoing event, and only if it still
    // exists then.
    service->scheduler()->post(0, service, [service, id] {
        if (WorldObject* picked = service->world().object(id))
            CallsArea::setState(service, *picked, CallsWords::Value::Active);
    });
    service->notifyWorldChanged();
    return id;
}

QString CallPickups::parkParty(Service* service, const QString& account, const QString& peer, const QString& extension)
{
    QString at = extension.trimmed();
    // With no extension given, the first free one counting up from 701 is taken, e.g. 702 when 701
    // is taken.
    if (at.isEmpty()) {
        const QVariantMap parked = parkedOf(service, account);
        for (int next = 701; at.isEmpty(); ++next)
            if (!parked.contains(QString::number(next)))
                at = QString::number(next);
    }
    // An extension that is not 1 to MaxParkExtensionDigits digits, or a blank peer, parks nothing
    // and returns an empty text.
    if (!isParkExtension(at) || peer.trimmed().isEmpty())
        return QString();
    park(service, account, at, peer.trimmed(), QString(), false);
    return at;
}

QString CallPickups::callElsewhere(Service* service, const QString& account, const QString& peer, bool video)
{
    // The call starts active and flagged elsewhere, and no calls event is sent here, so it reaches
    // a session through the pull code.
    WorldObject& call = newCall(service, account, peer, video, CallsWords::Value::Active);
    call.data.insert(CallsWords::Field::Elsewhere, true);
    service->notifyWorldChanged();
    return call.id;
}

} // namespace Service
} // namespace Vyx
