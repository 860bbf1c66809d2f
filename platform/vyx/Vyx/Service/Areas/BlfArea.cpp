/*
 * Serves the "blf" area from the service's world, where each line's state and caller are kept per
 * contact, while an account's watched lines are recomputed from its roster whenever they are
 * needed. setLineState is the one path that changes a line: it stores the state and caller, then
 * sends the new entry to every open session whose account watches that contact. A pickup reads the
 * ringing line's caller, sets the line idle and offers the caller to the picking session as an
 * incoming call answered at once, linked to any call a transfer left waiting.
 */
#include "BlfArea.h"

#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Backend/Vocabulary/Blf.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Service/Areas/CallsArea.h>

namespace BlfWords = Vyx::Backend::Vocabulary::Blf;

namespace Vyx {
namespace Service {

namespace {

const QString Blf = BlfWords::Area;
// Kept in the world beside the caller, never sent: the call a transfer
// handed to the line.
const QString KeyWaitingCall = QStringLiteral("waitingCall");
// The caller's address when a line rings and nobody is known.
const QString AnonymousAddress = QStringLiteral("sip:anonymous@anonymous.invalid");

// The entry a watcher sees: the state always, the caller only while the line rings with a known
// caller, since callerOf is empty otherwise.
QVariantMap lineEntry(Service* service, int id)
{
    QVariantMap entry{{BlfWords::Field::State, service->world().lineState(id)}};
    const QVariantMap caller = BlfArea::callerOf(service, id);
    if (!caller.isEmpty())
        entry.insert(BlfWords::Field::Caller, caller);
    return entry;
}

} // namespace

QList<int> BlfArea::lines(Service* service, const QString& account)
{
    World& world = service->world();
    const AccountState& state = world.account(account);
    QList<int> lines;
    // By the directory's index: linear in the roster, whatever the directory's size.
    for (int id : state.contacts) {
        const Contact* contact = world.data().findContact(id);
        // Contacts missing from the directory, without an account of their own, or the account's
        // own contact are no lines; the loop stops at the MaxLines-th line, so a roster of 30 such
        // colleagues yields its first 20.
        if (!contact || contact->account.isEmpty() || id == state.ownContact)
            continue;
        lines.append(id);
        if (lines.size() == MaxLines)
            break;
    }
    return lines;
}

int BlfArea::stateNumber(const QString& text)
{
    static const QStringList words{BlfWords::Value::Offline, BlfWords::Value::Idle, BlfWords::Value::Ringing,
                                   BlfWords::Value::RingingOut, BlfWords::Value::InCall};
    // A word counts by its place in the list plus one, so "ringing" gives 3; otherwise a number
    // text from 1 to 5 is taken as is, and anything else, "7" or an empty text included, gives 0.
    const int word = words.indexOf(text);
    if (word >= 0)
        return word + 1;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number >= 1 && number <= 5 ? number : 0;
}

QVariantMap BlfArea::callerOf(Service* service, int contactId)
{
    QVariantMap caller = service->world().lineCaller(contactId);
    caller.remove(KeyWaitingCall);
    return service->world().lineState(contactId) == 3 ? caller : QVariantMap();
}

bool BlfArea::setLineState(Service* service, int contactId, int state, const QString& callerName,
                           const QString& callerAddress, const QString& waitingCall)
{
    if (state < 1 || state > 5)
        return false;
    World& world = service->world();
    world.setLineState(contactId, state);
    QVariantMap caller;
    // A caller is stored only for a ringing line with a name or an address; every other call
    // stores an empty caller, so leaving state 3 forgets the caller and its waiting call.
    if (state == 3 && !(callerName.isEmpty() && callerAddress.isEmpty())) {
        caller = {{BlfWords::Field::Name, callerName}, {BlfWords::Field::Address, callerAddress}};
        if (!waitingCall.isEmpty())
            caller.insert(KeyWaitingCall, waitingCall);
    }
    world.setLineCaller(contactId, caller);
    const Backend::Event changed{Blf, BlfWords::Field::State, QString::number(contactId),
                                 lineEntry(service, contactId)};
    // Each session's watched lines are recomputed from its account's roster, so only accounts that
    // watch this contact hear of the change.
    for (Connection* connection : service->openConnections()) {
        if (lines(service, connection->accountName()).contains(contactId))
            connection->send(changed);
    }
    service->notifyWorldChanged();
    return true;
}

bool BlfArea::ringForTransfer(Service* service, const QString& to, const QString& callerAddress,
                              const QString& waitingCall)
{
    const QString account = CallsArea::accountOf(to);
    const Contact* colleague = nullptr;
    for (const Contact& contact : service->data().contacts) {
        if (!contact.account.isEmpty() && contact.account.toLower() == account) {
            colleague = &contact;
            break;
        }
    }
    // Only a colleague with no open session rings; while anyone is signed in to that account the
    // transfer does not become a ringing line.
    if (!colleague || !service->openConnections(colleague->account).isEmpty())
        return false;
    QString name;
    const QString callerAccount = CallsArea::accountOf(callerAddress);
    // The name comes from the first contact whose account or SIP address matches the caller; with
    // none, the line still rings with the address alone.
    for (const Contact& contact : service->data().contacts) {
        if ((!contact.account.isEmpty() && contact.account.toLower() == callerAccount)
            || (!contact.sip.isEmpty() && contact.sip.compare(callerAddress, Qt::CaseInsensitive) == 0)) {
            name = contact.name;
            break;
        }
    }
    return setLineState(service, colleague->id, 3, name, callerAddress, waitingCall);
}

Backend::Reply BlfArea::handle(Connection* from, const Backend::Request& request)
{
    if (request.verb != BlfWords::Verb::Pickup)
        return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
    bool valid = false;
    const int contactId = request.target.toInt(&valid);
    Service* svc = service();
    World& world = svc->world();
    // Refused alike when the target is no number, the line is not among this account's watched
    // lines, or it does not ring.
    if (!valid || !lines(svc, from->accountName()).contains(contactId) || world.lineState(contactId) != 3) {
        Backend::Reply refused;
        refused.id = request.id;
        refused.error = BlfWords::Value::NotRinging;
        refused.data.insert(BlfWords::Field::Error, BlfWords::Value::NotRinging);
        return refused;
    }
    // The caller is read before the line goes idle, because setLineState with state 2 clears the
    // stored caller and waiting call.
    const QVariantMap kept = world.lineCaller(contactId);
    const QString name = kept.value(BlfWords::Field::Name).toString();
    QString address = kept.value(BlfWords::Field::Address).toString();
    if (address.isEmpty())
        address = AnonymousAddress;
    const QString waiting = kept.value(KeyWaitingCall).toString();
    // The colleague's line stops ringing before the call comes to the user.
    setLineState(svc, contactId, 2);
    QVariantMap details;
    if (!name.isEmpty())
        details.insert(Backend::Vocabulary::Calls::Field::Name, name);
    const QString callId = CallsArea::offer(svc, from, address, false, details);
    // A call a transfer left waiting is joined to the new call by links both ways, and its
    // transfer target is dropped.
    if (WorldObject* other = world.object(waiting)) {
        if (other->kind == QLatin1String("call")) {
            other->data.remove(Backend::Vocabulary::Calls::Field::TransferTo);
            other->data.insert(Backend::Vocabulary::Calls::Field::Link, callId);
            world.object(callId)->data.insert(Backend::Vocabulary::Calls::Field::Link, waiting);
        }
    }
    CallsArea::remoteAnswer(svc, callId);
    return ok(request, {{Backend::Vocabulary::Calls::Field::Call, callId}});
}

void BlfArea::sessionOpened(Connection* connection)
{
    QVariantList list;
    for (int id : lines(service(), connection->accountName())) {
        QVariantMap entry = lineEntry(service(), id);
        entry.insert(Backend::Keys::Id, id);
        list.append(entry);
    }
    connection->send(Backend::Event{Blf, BlfWords::Event::Lines, QString(), {{BlfWords::Field::Lines, list}}});
}

} // namespace Service
} // namespace Vyx
