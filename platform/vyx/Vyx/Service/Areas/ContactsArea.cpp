/*
 * Keeps each account's roster in the world's account state and answers the contacts area's verbs.
 * Groups, favourites and the contact id list sit in fields of AccountState. The account's edits of
 * contacts, its picture, its roster flags, closed groups, pending presence requests and watcher
 * decisions sit in string-keyed bags of its `areas` map. A contact the client sees is the
 * directory's Contact with the account's edits laid over it (accountRecord, newContactRecord).
 * sessionOpened sends the account's own contact, its groups, picture, read-only flag and pending
 * requests, then posts the roster in scheduled slices. handle checks the read-only flag, then
 * dispatches each verb; a change sends an event to the account's connections and then calls
 * notifyWorldChanged.
 */
#include "ContactsArea.h"
#include "PresenceArea.h"

#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/AvatarImage.h>

#include <QHash>

#include <algorithm>
#include <limits>
#include <Vyx/Backend/AddressKey.h>

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;

namespace Vyx {
namespace Service {

namespace {

// A group's object id, built from the vocabulary's GroupTarget pattern; groupIdOf reads back ids
// that begin with 'g'.
QString groupObjectId(int id)
{
    return ContactsWords::Value::GroupTarget.arg(id);
}

// Gives 12 for "g12" and 0 for "x12", "g" or "gabc". A malformed target therefore looks for group
// 0, which matches only a group whose id is 0.
int groupIdOf(const QString& objectId)
{
    if (!objectId.startsWith(QLatin1Char('g')))
        return 0;
    bool ok = false;
    const int id = objectId.mid(1).toInt(&ok);
    return ok ? id : 0;
}

// The group as sent in events: its id, name, member contact ids in list order, and its sort value
// q.
QVariantMap groupRecord(const Group& group)
{
    QVariantList members;
    for (int id : group.contacts)
        members.append(id);
    return {{Backend::Keys::Id, group.id},
            {ContactsWords::Field::Name, group.name},
            {ContactsWords::Field::Contacts, members},
            {ContactsWords::Field::Q, group.q}};
}

// Pending presence requests: the requester's addressKey maps to {address as shown, name}.
const QString PresenceRequests = QStringLiteral("presence-requests");
// The account's own edits of its contacts (by contact id), its picture and
// its roster's flags.
const QString EditsBag = QStringLiteral("contact-edits");
const QString AvatarBag = QStringLiteral("avatar");
const QString RosterBag = QStringLiteral("roster");
// The ids (as text) of the groups the account keeps closed.
const QString ClosedGroups = QStringLiteral("closed-groups");
// Watcher decisions: the addressKey maps to true when accepted and false when declined.
const QString Watchers = QStringLiteral("presence-watchers");
// Limit on the length of an address key, used by addPresenceRequest and addContactFor.
const int MaximumAddressLength = 1024;

// The request event's target and address field are both the shown (trimmed) address, not the key.
Backend::Event requestEvent(const QString& address, const QString& name)
{
    return Backend::Event{ContactsWords::Area,
                          ContactsWords::Event::PresenceRequest,
                          address,
                          {{ContactsWords::Field::Address, address}, {ContactsWords::Field::Name, name}}};
}

} // namespace

// An empty or over-long key is refused with false and nothing is stored. An empty `account` sends
// the request to each account that has an open connection, each listed once. A second request from
// the same key replaces the first, so it waits only once.
bool ContactsArea::addPresenceRequest(Service* service, const QString& account, const QString& address,
                                      const QString& name)
{
    const QString key = Backend::addressKey(address);
    if (key.isEmpty() || key.size() > MaximumAddressLength)
        return false;
    QStringList accounts;
    if (!account.isEmpty()) {
        accounts << account;
    } else {
        for (Connection* connection : service->openConnections())
            if (!accounts.contains(connection->accountName()))
                accounts << connection->accountName();
    }
    // The trimmed text is what the user sees. Lookups and later answers go by `key`.
    const QString shown = address.trimmed();
    for (const QString& who : accounts) {
        service->world().account(who).areas[PresenceRequests].insert(
            key, QVariantMap{{ContactsWords::Field::Address, shown}, {ContactsWords::Field::Name, name}});
        service->sendToAccount(who, requestEvent(shown, name));
    }
    service->notifyWorldChanged();
    return true;
}

// Returns the address keys, not the shown addresses.
QStringList ContactsArea::presenceRequests(Service* service, const QString& account)
{
    return service->world().account(account).areas.value(PresenceRequests).keys();
}

// True only for an accepted address. An unknown address or a declined one gives false.
bool ContactsArea::isWatcher(Service* service, const QString& account, const QString& address)
{
    return service->world().account(account).areas.value(Watchers).value(Backend::addressKey(address)).toBool();
}

// Gives every field, empty ones included, with the presence data and device records. Used for the
// own contact and as the base of accountRecord.
QVariantMap ContactsArea::contactRecord(const Contact& contact, const PresenceState& presence)
{
    return {{Backend::Keys::Id, contact.id},
            {ContactsWords::Field::Name, contact.name},
            {ContactsWords::Field::Sip, contact.sip},
            {ContactsWords::Field::Jid, contact.jid},
            {ContactsWords::Field::Phone, contact.phone},
            {ContactsWords::Field::Mobile, contact.mobile},
            {ContactsWords::Field::Email, contact.email},
            {ContactsWords::Field::Title, contact.title},
            {ContactsWords::Field::Company, contact.company},
            {ContactsWords::Field::Location, contact.location},
            {ContactsWords::Field::Presence, presence.state},
            {ContactsWords::Field::Status, presence.statusText},
            {ContactsWords::Field::PresenceLocation, presence.location},
            {ContactsWords::Field::PresenceDate, presence.date},
            {ContactsWords::Field::Devices, PresenceArea::deviceRecords(presence.devices)}};
}

// The order of the events matters: the own contact comes first, then groups, picture, read-only
// flag and pending requests. The roster slices come last, so the groups event can list members
// before their contacts arrive.
void ContactsArea::sessionOpened(Connection* connection)
{
    World& world = service()->world();
    AccountState& state = world.account(connection->accountName());
    const DemoData& data = world.data();

    // The account's own contact comes from the directory when the account names one. Otherwise one
    // is made from the connection's name and address.
    if (const Contact* own = data.findContact(state.ownContact)) {
        connection->send(event(area(), ContactsWords::Event::Own, QString::number(own->id),
                               contactRecord(*own, world.presence(own->id))));
    } else {
        Contact self;
        self.name = connection->displayName();
        self.sip = QStringLiteral("sip:") + connection->accountName();
        self.jid = connection->accountName();
        PresenceState presence = world.presence(state.ownContact);
        if (!world.hasPresence(state.ownContact))
            presence.state = 10; // signed in: available until the user says otherwise
        connection->send(
            event(area(), ContactsWords::Event::Own, QString::number(state.ownContact), contactRecord(self, presence)));
    }

    QVariantList groups;
    for (const Group& group : state.groups)
        groups.append(groupRecord(group));
    QVariantList favourites;
    for (int id : state.favourites)
        favourites.append(id);
    // The event is named by the Groups field. Its count is the roster size that the later slices
    // and Complete will deliver.
    connection->send(event(area(), ContactsWords::Field::Groups, QString(),
                           {{ContactsWords::Field::Groups, groups},
                            {ContactsWords::Field::Favourites, favourites},
                            {ContactsWords::Field::Count, state.contacts.size()},
                            {ContactsWords::Field::ClosedGroups, closedGroups(state)}}));

    // The own picture and a read-only roster.
    const QVariantMap avatar = state.areas.value(AvatarBag);
    // A stored picture with no bytes is not sent.
    if (!avatar.value(ContactsWords::Field::Bytes).toByteArray().isEmpty())
        connection->send(event(area(), ContactsWords::Event::Avatar, QString(), avatar));
    if (isReadOnly(service(), connection->accountName()))
        connection->send(
            event(area(), ContactsWords::Event::ReadOnly, QString(), {{ContactsWords::Field::ReadOnly, true}}));

    // Presence requests that wait for the user's answer.
    for (const QVariant& value : state.areas.value(PresenceRequests)) {
        const QVariantMap request = value.toMap();
        connection->send(requestEvent(request.value(ContactsWords::Field::Address).toString(),
                                      request.value(ContactsWords::Field::Name).toString()));
    }

    // The roster in slices, each made and sent in a pass of its own, so
    // that neither side spends long in one pass however long the roster.
    sendBatch(connection, 0);
}

// Each slice runs in its own scheduler pass with no delay. A pass reads the roster and the edits
// anew, so changes made between passes are seen. If batchSize were 500, a roster of 1200 would go
// as slices 0–500, 500–1000 and 1000–1200, followed by Complete.
void ContactsArea::sendBatch(Connection* connection, int from)
{
    Service* svc = service();
    // The pass is dropped once the connection has closed, and so are all later slices.
    svc->scheduler()->post(0, connection, [this, svc, connection, from] {
        if (!connection->isOpen())
            return;
        World& world = svc->world();
        const AccountState& state = world.account(connection->accountName());
        const QList<int> roster = state.contacts;
        const DemoData& data = world.data();
        // `end` never passes the roster's end, so the last slice may be short.
        const int end = std::min<int>(roster.size(), from + batchSize);
        const QVariantMap edits = state.areas.value(EditsBag);
        QVariantList batch;
        batch.reserve(end - from);
        int index = from;
        for (; index < end; ++index) {
            // An id the directory does not know is skipped, but the index still moves on.
            // Complete's count still includes such ids.
            if (const Contact* contact = data.findContact(roster.at(index)))
                batch.append(newContactRecord(*contact, world.presence(contact->id),
                                              edits.isEmpty() ? QVariantMap()
                                                              : edits.value(QString::number(contact->id)).toMap()));
        }
        // No empty batch event is sent, for example when a slice holds only unknown ids.
        if (!batch.isEmpty())
            connection->send(
                event(area(), ContactsWords::Event::Batch, QString(), {{ContactsWords::Field::Contacts, batch}}));
        // The next slice is posted from inside this pass, so slices go out one after another in
        // order.
        if (index < roster.size())
            sendBatch(connection, index);
        else
            connection->send(event(area(), ContactsWords::Event::Complete, QString(),
                                   {{ContactsWords::Field::Count, roster.size()}}));
    });
}

// The read-only check here covers only group, favourite and move verbs. Subscriptions, request
// answers and set-group-open pass even on a read-only roster. Contact commands are checked in
// handleContactCommand.
Backend::Reply ContactsArea::handle(Connection* from, const Backend::Request& request)
{
    AccountState& state = service()->world().account(from->accountName());
    const QString account = from->accountName();
    const bool rosterChange
        = request.verb == ContactsWords::Verb::AddGroup || request.verb == ContactsWords::Verb::RemoveGroup
          || request.verb == ContactsWords::Verb::RenameGroup || request.verb == ContactsWords::Verb::AddFavourite
          || request.verb == ContactsWords::Verb::RemoveFavourite || isMoveVerb(request.verb);
    if (rosterChange && isReadOnly(service(), account)) {
        // The reason goes both into the reply's error and into its data's Error field, so the
        // client can read it as a value.
        Backend::Reply refused = error(request, ContactsWords::Value::ReadOnly);
        refused.data.insert(ContactsWords::Field::Error, ContactsWords::Value::ReadOnly);
        return refused;
    }
    if (request.verb == ContactsWords::Verb::SetGroupOpen)
        return setGroupOpen(from, state, request);
    if (request.verb == ContactsWords::Verb::AddGroup) {
        // The name is trimmed first, so "  " is refused as empty. 256 is the upper limit after
        // trimming.
        const QString name = request.arguments.value(ContactsWords::Field::Name).toString().trimmed();
        if (name.isEmpty() || name.size() > 256)
            return error(request, QStringLiteral("a group needs a name of 1 to 256 characters"));
        const QString refused = checkGroupName(state, name, 0);
        if (!refused.isEmpty())
            return groupNameRefusal(request, refused);
        Group group;
        // The world hands out the new id. q one above the highest puts the group last in the
        // order.
        group.id = service()->world().newGroupId(account);
        group.name = name;
        group.q = nextGroupQ(state);
        state.groups.append(group);
        // Every connection of the account hears of the new group, the asking one included.
        service()->sendToAccount(
            account, event(area(), ContactsWords::Event::GroupAdded, groupObjectId(group.id), groupRecord(group)));
        return ok(request, {{ContactsWords::Field::Group, groupObjectId(group.id)}});
    }
    if (request.verb == ContactsWords::Verb::RemoveGroup) {
        // Removing a group drops only the group and its member list; the contacts stay on the
        // roster. A closed-group entry for it stays stored, but closedGroups no longer lists it.
        const int id = groupIdOf(request.target);
        for (int i = 0; i < state.groups.size(); ++i) {
            if (state.groups.at(i).id == id) {
                state.groups.removeAt(i);
                service()->sendToAccount(account, event(area(), ContactsWords::Event::GroupRemoved, request.target));
                return ok(request);
            }
        }
        return error(request, QStringLiteral("no group %1").arg(request.target));
    }
    if (request.verb == ContactsWords::Verb::RenameGroup)
        return renameGroup(from, state, request);
    if (isMoveVerb(request.verb))
        return moveGroup(from, state, request);
    if (request.verb == ContactsWords::Verb::Subscribe || request.verb == ContactsWords::Verb::Unsubscribe)
        return setSubscription(from, state, request);
    // The target must be a numeric id of a contact on the roster. If the contact is already in the
    // asked state, the reply is ok and no event is sent.
    if (request.verb == ContactsWords::Verb::AddFavourite || request.verb == ContactsWords::Verb::RemoveFavourite) {
        bool numeric = false;
        const int id = request.target.toInt(&numeric);
        if (!numeric || !state.contacts.contains(id))
            return error(request, QStringLiteral("no contact %1 on the roster").arg(request.target));
        const bool add = request.verb == ContactsWords::Verb::AddFavourite;
        if (add == state.favourites.contains(id))
            return ok(request);
        if (add)
            state.favourites.append(id);
        else
            state.favourites.removeAll(id);
        service()->sendToAccount(
            account, event(area(), add ? ContactsWords::Event::FavouriteAdded : ContactsWords::Event::FavouriteRemoved,
                           request.target));
        return ok(request);
    }
    // The target is turned into a key the same way addPresenceRequest made it. The event carries
    // the address as it was first shown, not the target's text.
    if (request.verb == ContactsWords::Verb::AcceptRequest || request.verb == ContactsWords::Verb::DeclineRequest) {
        const QString key = Backend::addressKey(request.target);
        QVariantMap& waiting = state.areas[PresenceRequests];
        if (key.isEmpty() || !waiting.contains(key))
            return error(request, QStringLiteral("no presence request from \"%1\"").arg(request.target));
        const QString address = waiting.value(key).toMap().value(ContactsWords::Field::Address).toString();
        const bool accepted = request.verb == ContactsWords::Verb::AcceptRequest;
        waiting.remove(key);
        // The decision is kept even after the request is gone, so isWatcher can answer later.
        state.areas[Watchers].insert(key, accepted);
        service()->sendToAccount(account, event(area(), ContactsWords::Event::RequestRemoved, address,
                                                {{ContactsWords::Field::Accepted, accepted}}));
        service()->notifyWorldChanged();
        return ok(request);
    }
    return handleContactCommand(from, request);
}

// Contact commands.

namespace {

// The fields a Contact carries, by their envelope names.
const QStringList& contactFields()
{
    // The envelope names that cleanProperties accepts besides property numbers.
    static const QStringList fields{
        ContactsWords::Field::Name,  ContactsWords::Field::Sip,     ContactsWords::Field::Jid,
        ContactsWords::Field::Phone, ContactsWords::Field::Mobile,  ContactsWords::Field::Email,
        ContactsWords::Field::Title, ContactsWords::Field::Company, ContactsWords::Field::Location};
    return fields;
}

// Addresses compare without a scheme and letter case.
QString addressKeyOf(const QString& address)
{
    QString key = address.trimmed().toLower();
    for (const char* scheme : {"sip:", "xmpp:", "im:"}) {
        if (key.startsWith(QLatin1String(scheme))) {
            key = key.mid(int(qstrlen(scheme)));
            break;
        }
    }
    return key;
}

// The properties a request carries, as texts: a key is a field name or a
// property number (1 to 9999); other keys and values with no text are left
// out; every text is cut to MaxFieldLength.
QVariantMap cleanProperties(const QVariant& value)
{
    // Example: {"name": "Ann", "42": 7, "x": "y", "5": [1]} gives {"42": "7", "name": "Ann"}. An
    // empty text is kept, so laid over a contact it can blank a field.
    QVariantMap clean;
    const QVariantMap properties = value.toMap();
    int taken = 0;
    // `taken` counts only kept keys. Once 256 are kept, the remaining keys are not looked at.
    for (auto it = properties.constBegin(); it != properties.constEnd() && taken < 256; ++it) {
        bool number = false;
        const int key = it.key().toInt(&number);
        // A key such as "0012" counts as 12 and is stored under the text "0012".
        if (!contactFields().contains(it.key()) && !(number && key > 0 && key < 10000))
            continue;
        if (!it.value().canConvert<QString>() || it.value().type() == QVariant::List
            || it.value().type() == QVariant::Map)
            continue;
        clean.insert(it.key(), it.value().toString().left(ContactsArea::MaxFieldLength));
        ++taken;
    }
    return clean;
}

// 7, "7" and "g7" all give 7. Any other text gives 0.
int groupIdFrom(const QVariant& value)
{
    bool number = false;
    const int id = value.toInt(&number);
    if (number)
        return id;
    return groupIdOf(value.toString());
}

// Non-numeric items and repeats are dropped and the first order is kept: [3, "3", "x", 5] gives
// [3, 5].
QList<int> idsFrom(const QVariant& value)
{
    QList<int> ids;
    for (const QVariant& item : value.toList()) {
        bool number = false;
        const int id = item.toInt(&number);
        if (number && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// A refusal copies the request id and puts the reason both in the error and in the data's Error
// field.
Backend::Reply refusal(const Backend::Request& request, const QString& reason)
{
    Backend::Reply reply;
    reply.id = request.id;
    reply.error = reason;
    reply.data.insert(ContactsWords::Field::Error, reason);
    return reply;
}

// One above the highest directory id, or 1 for an empty directory. Each call scans the whole
// directory.
int nextContactId(const DemoData& data)
{
    int next = 1;
    for (const Contact& contact : data.contacts)
        next = qMax(next, contact.id + 1);
    return next;
}

} // namespace

QVariantMap ContactsArea::newContactRecord(const Contact& contact, const PresenceState& presence,
                                           const QVariantMap& edits)
{
    // Only what the contact has: a contact the client does not know yet
    // has no text to clear, and a roster comes by the thousand. The fields
    // go in in the map's own order, each after the last (no search for its
    // place); the edits then go over them. No groups: the groups' event
    // before the slices lists their members.
    QVariantMap record;
    // The calls below go in the keys' sorted order, so each insert at the map's end is already in
    // place. A new field must keep to that order.
    const auto add
        = [&record](const QString& field, const QVariant& value) { record.insert(record.cend(), field, value); };
    // An empty text is left out. Id, presence state and presence date always go in.
    const auto text = [&add](const QString& field, const QString& value) {
        if (!value.isEmpty())
            add(field, value);
    };
    text(ContactsWords::Field::Company, contact.company);
    if (!presence.devices.isEmpty())
        add(ContactsWords::Field::Devices, PresenceArea::deviceRecords(presence.devices));
    text(ContactsWords::Field::Email, contact.email);
    add(Backend::Keys::Id, contact.id);
    text(ContactsWords::Field::Jid, contact.jid);
    text(ContactsWords::Field::Location, contact.location);
    text(ContactsWords::Field::Mobile, contact.mobile);
    text(ContactsWords::Field::Name, contact.name);
    text(ContactsWords::Field::Phone, contact.phone);
    add(ContactsWords::Field::Presence, presence.state);
    add(ContactsWords::Field::PresenceDate, presence.date);
    text(ContactsWords::Field::PresenceLocation, presence.location);
    text(ContactsWords::Field::Sip, contact.sip);
    text(ContactsWords::Field::Status, presence.statusText);
    text(ContactsWords::Field::Title, contact.title);
    // Edits replace any field of the same name and can add property numbers the contact lacks.
    for (auto it = edits.constBegin(); it != edits.constEnd(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// Unlike newContactRecord, this record holds every field and lists the ids of the groups that
// contain the contact. Address comparisons elsewhere use it, so an edited jid or sip counts there.
QVariantMap ContactsArea::accountRecord(Service* service, const QString& account, const Contact& contact)
{
    World& world = service->world();
    QVariantMap record = contactRecord(contact, world.presence(contact.id));
    const AccountState& state = world.account(account);
    const QVariantMap edits = state.areas.value(EditsBag).value(QString::number(contact.id)).toMap();
    for (auto it = edits.constBegin(); it != edits.constEnd(); ++it)
        record.insert(it.key(), it.value());
    QVariantList groups;
    for (const Group& group : state.groups) {
        if (group.contacts.contains(contact.id))
            groups.append(group.id);
    }
    record.insert(ContactsWords::Field::Groups, groups);
    return record;
}

// False when the flag was never set.
bool ContactsArea::isReadOnly(Service* service, const QString& account)
{
    return service->world().account(account).areas.value(RosterBag).value(ContactsWords::Field::ReadOnly).toBool();
}

// Every connection of the account is told, even when the flag does not change.
void ContactsArea::setReadOnly(Service* service, const QString& account, bool readOnly)
{
    service->world().account(account).areas[RosterBag].insert(ContactsWords::Field::ReadOnly, readOnly);
    service->sendToAccount(account, Backend::Event{ContactsWords::Area,
                                                   ContactsWords::Event::ReadOnly,
                                                   QString(),
                                                   {{ContactsWords::Field::ReadOnly, readOnly}}});
    service->notifyWorldChanged();
}

// Compares the key with each roster contact's jid and sip after the account's edits. An empty key
// is never found. One record is built per roster contact.
bool ContactsArea::hasContact(Service* service, const QString& account, const QString& address)
{
    const QString key = addressKeyOf(address);
    if (key.isEmpty())
        return false;
    World& world = service->world();
    for (int id : world.account(account).contacts) {
        const Contact* contact = world.data().findContact(id);
        if (!contact)
            continue;
        const QVariantMap record = accountRecord(service, account, *contact);
        if (addressKeyOf(record.value(ContactsWords::Field::Jid).toString()) == key
            || addressKeyOf(record.value(ContactsWords::Field::Sip).toString()) == key)
            return true;
    }
    return false;
}

// Returns an empty text on success, else the refusal reason. The address is normalised by
// addressKeyOf before any check.
QString ContactsArea::addContactFor(Service* service, const QString& account, const QString& name,
                                    const QString& address)
{
    if (isReadOnly(service, account))
        return ContactsWords::Value::ReadOnly;
    const QString key = addressKeyOf(address);
    if (key.isEmpty() || key.size() > MaximumAddressLength)
        return QStringLiteral("a contact needs an address of 1 to %1 characters").arg(MaximumAddressLength);
    if (hasContact(service, account, key))
        return ContactsWords::Value::Exists;
    World& world = service->world();
    int id = 0;
    // A directory contact with that address is reused. Otherwise a new directory contact gets the
    // key as its jid and "sip:" plus the key as its sip.
    if (const Contact* known = world.data().findContactByAddress(key)) {
        id = known->id;
    } else {
        Contact contact;
        contact.id = nextContactId(world.data());
        contact.name = name.left(MaxFieldLength);
        contact.jid = key;
        contact.sip = QStringLiteral("sip:") + key;
        world.editableData().contacts.append(contact);
        id = contact.id;
    }
    AccountState& state = world.account(account);
    // Guards against listing an id twice when the directory contact was found by an address that
    // the account's edits no longer show.
    if (!state.contacts.contains(id))
        state.contacts.append(id);
    // A blank name stores no edit. A non-blank name replaces every earlier edit of that contact
    // with the name alone.
    if (!name.trimmed().isEmpty())
        state.areas[EditsBag].insert(QString::number(id),
                                     QVariantMap{{ContactsWords::Field::Name, name.left(MaxFieldLength)}});
    // Looked up again after the append, then sent with the account's view of the contact.
    const Contact* contact = world.data().findContact(id);
    service->sendToAccount(account, Backend::Event{ContactsWords::Area, ContactsWords::Event::ContactAdded,
                                                   QString::number(id), accountRecord(service, account, *contact)});
    service->notifyWorldChanged();
    return QString();
}

// Every verb here is refused on a read-only roster, setting or clearing the picture included. Any
// verb not in the list is an error.
Backend::Reply ContactsArea::handleContactCommand(Connection* from, const Backend::Request& request)
{
    using namespace ContactsWords;
    static const QStringList verbs{Verb::AddContact,    Verb::RemoveContacts, Verb::AddToGroup, Verb::RemoveFromGroup,
                                   Verb::UpdateContact, Verb::SetAvatar,      Verb::ClearAvatar};
    if (!verbs.contains(request.verb))
        return error(request, QStringLiteral("contacts: unknown verb \"%1\"").arg(request.verb));
    Service* svc = service();
    const QString account = from->accountName();
    if (isReadOnly(svc, account))
        return refusal(request, Value::ReadOnly);
    World& world = svc->world();
    AccountState& state = world.account(account);
    // Sends the contact's full account record to every connection of the account, and only for an
    // id the directory knows.
    const auto changed = [&](int id) {
        if (const Contact* contact = world.data().findContact(id))
            svc->sendToAccount(account, event(area(), Event::ContactChanged, QString::number(id),
                                              accountRecord(svc, account, *contact)));
    };

    if (request.verb == Verb::AddContact) {
        // AddContact: after cleaning, a name or a jid or a sip is needed. An empty jid skips the
        // duplicate check, because hasContact never matches an empty key.
        const QVariantMap properties = cleanProperties(request.arguments.value(Field::Properties));
        const QString jid = addressKeyOf(properties.value(Field::Jid).toString());
        const QString sip = addressKeyOf(properties.value(Field::Sip).toString());
        if (properties.value(Field::Name).toString().trimmed().isEmpty() && jid.isEmpty() && sip.isEmpty())
            return error(request, QStringLiteral("a contact needs a name or an address"));
        if (hasContact(svc, account, jid))
            return refusal(request, Value::Exists);
        // A person of the directory joins the roster as they are; anyone
        // else becomes a contact of the account's own.
        const Contact* known = nullptr;
        // The directory is searched by jid first, then by sip.
        if (!jid.isEmpty())
            known = world.data().findContactByAddress(jid);
        if (!known && !sip.isEmpty())
            known = world.data().findContactByAddress(sip);
        if (known && state.contacts.contains(known->id))
            return refusal(request, Value::Exists);
        int id = known ? known->id : 0;
        // A contact that is not in the directory gets an empty directory entry with only an id;
        // all its fields live in this account's edits.
        if (!known) {
            Contact contact;
            contact.id = nextContactId(world.data());
            world.editableData().contacts.append(contact);
            id = contact.id;
        }
        state.contacts.append(id);
        // The cleaned properties become the contact's whole edit set.
        if (!properties.isEmpty())
            state.areas[EditsBag].insert(QString::number(id), properties);
        // Group ids that name no group of the account are ignored. The new contact's groups show
        // in the ContactAdded record rather than in events of their own.
        for (const QVariant& value : request.arguments.value(Field::Groups).toList()) {
            const int groupId = groupIdFrom(value);
            for (Group& group : state.groups) {
                if (group.id == groupId && !group.contacts.contains(id))
                    group.contacts.append(id);
            }
        }
        svc->sendToAccount(account, event(area(), Event::ContactAdded, QString::number(id),
                                          accountRecord(svc, account, *world.data().findContact(id))));
        svc->notifyWorldChanged();
        return ok(request, {{Backend::Keys::Id, id}});
    }
    if (request.verb == Verb::RemoveContacts) {
        // Example: ids [4, 9] with only 4 on the roster give one ContactRemoved and ok. If none of
        // the ids is on the roster, the reply is an error and nothing changes.
        const QList<int> ids = idsFrom(request.arguments.value(Field::Ids));
        int removed = 0;
        for (int id : ids) {
            if (!state.contacts.removeAll(id))
                continue;
            // The contact also leaves the favourites, every group and the edit store, so a later
            // add starts afresh.
            state.favourites.removeAll(id);
            for (Group& group : state.groups)
                group.contacts.removeAll(id);
            state.areas[EditsBag].remove(QString::number(id));
            svc->sendToAccount(account, event(area(), Event::ContactRemoved, QString::number(id)));
            ++removed;
        }
        if (removed == 0)
            return error(request, QStringLiteral("none of the contacts is on the roster"));
        svc->notifyWorldChanged();
        return ok(request);
    }
    // Ids off the roster, or already in the asked state, are skipped. Only the contacts that
    // changed get a ContactChanged event.
    if (request.verb == Verb::AddToGroup || request.verb == Verb::RemoveFromGroup) {
        const int groupId = groupIdFrom(request.arguments.value(Field::Group));
        Group* group = nullptr;
        for (Group& candidate : state.groups) {
            if (candidate.id == groupId)
                group = &candidate;
        }
        if (!group)
            return error(request, QStringLiteral("no group %1").arg(groupId));
        const bool add = request.verb == Verb::AddToGroup;
        QList<int> touched;
        for (int id : idsFrom(request.arguments.value(Field::Ids))) {
            if (!state.contacts.contains(id) || add == group->contacts.contains(id))
                continue;
            if (add)
                group->contacts.append(id);
            else
                group->contacts.removeAll(id);
            touched.append(id);
        }
        for (int id : touched)
            changed(id);
        svc->notifyWorldChanged();
        return ok(request);
    }
    // The target must be a numeric roster id. A new jid that another roster contact already shows,
    // after edits, is refused; the sip is not checked.
    if (request.verb == Verb::UpdateContact) {
        bool number = false;
        const int id = request.target.toInt(&number);
        if (!number || !state.contacts.contains(id))
            return error(request, QStringLiteral("no contact %1 on the roster").arg(request.target.left(64)));
        const QVariantMap properties = cleanProperties(request.arguments.value(Field::Properties));
        const QString jid = addressKeyOf(properties.value(Field::Jid).toString());
        if (!jid.isEmpty()) {
            for (int other : state.contacts) {
                const Contact* contact = world.data().findContact(other);
                if (other != id && contact
                    && addressKeyOf(accountRecord(svc, account, *contact).value(Field::Jid).toString()) == jid)
                    return refusal(request, Value::Exists);
            }
        }
        // Properties are merged into the earlier edits: {name: A, phone: 1} with {phone: 2} gives
        // {name: A, phone: 2}.
        QVariantMap edits = state.areas.value(EditsBag).value(QString::number(id)).toMap();
        for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
            edits.insert(it.key(), it.value());
        state.areas[EditsBag].insert(QString::number(id), edits);
        changed(id);
        svc->notifyWorldChanged();
        return ok(request);
    }
    if (request.verb == Verb::SetAvatar) {
        // AvatarImage::inspect decides whether the bytes are accepted. Its error text becomes the
        // reply, and its type is stored beside the bytes.
        const QByteArray bytes = request.arguments.value(Field::Bytes).toByteArray();
        const Backend::AvatarImage::Info info = Backend::AvatarImage::inspect(bytes);
        if (!info.error.isEmpty())
            return error(request, info.error);
        const QVariantMap avatar{{Field::Bytes, bytes}, {Field::Type, info.type}};
        state.areas.insert(AvatarBag, avatar);
        svc->sendToAccount(account, event(area(), Event::Avatar, QString(), avatar));
        svc->notifyWorldChanged();
        return ok(request);
    }
    // clear-avatar
    state.areas.remove(AvatarBag);
    svc->sendToAccount(
        account, event(area(), Event::Avatar, QString(), {{Field::Bytes, QByteArray()}, {Field::Type, QString()}}));
    svc->notifyWorldChanged();
    return ok(request);
}

// --- The groups' open state ---

QVariantList ContactsArea::closedGroups(const AccountState& state)
{
    // Reads ids from the stored keys and leaves out any group the account no longer has. Keys are
    // text, so "10" comes before "2".
    QVariantList closed;
    const QVariantMap stored = state.areas.value(ClosedGroups);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const int id = it.key().toInt();
        if (isKnownGroup(state, id))
            closed.append(id);
    }
    return closed;
}

bool ContactsArea::isKnownGroup(const AccountState& state, int id)
{
    // The all-contacts and favourites ids count as known even though no Group holds them.
    if (id == AllContactsGroupId || id == FavouritesGroupId)
        return true;
    for (const Group& group : state.groups) {
        if (group.id == id)
            return true;
    }
    return false;
}

Backend::Reply ContactsArea::setGroupOpen(Connection* from, AccountState& state, const Backend::Request& request)
{
    // The group must convert to a known numeric id, so "g3" is refused. Open must be a real
    // boolean, so "true" or 1 are refused.
    const QVariant groupValue = request.arguments.value(ContactsWords::Field::Group);
    const QVariant openValue = request.arguments.value(ContactsWords::Field::Open);
    bool numeric = false;
    const int id = groupValue.toInt(&numeric);
    if (!numeric || !isKnownGroup(state, id))
        return error(request, QStringLiteral("no group \"%1\"").arg(groupValue.toString().left(64)));
    if (openValue.userType() != QMetaType::Bool)
        return error(request, QStringLiteral("set-group-open needs \"open\" as true or false"));
    const bool open = openValue.toBool();
    QVariantMap& closed = state.areas[ClosedGroups];
    const QString key = QString::number(id);
    // Already in the asked state: ok without an event.
    if (open == !closed.contains(key))
        return ok(request);
    if (open)
        closed.remove(key);
    else
        closed.insert(key, true);
    // The asking session shows it already; an echo of an older choice
    // would close again what the user opened meanwhile.
    const Backend::Event told = event(area(), ContactsWords::Event::GroupOpen, QString(),
                                      {{ContactsWords::Field::Group, id}, {ContactsWords::Field::Open, open}});
    // Only the account's other connections hear of it.
    for (Connection* connection : service()->openConnections(from->accountName())) {
        if (connection != from)
            connection->send(told);
    }
    service()->notifyWorldChanged();
    return ok(request);
}

// --- Renaming groups, and who may watch the user's presence ---

QString ContactsArea::checkGroupName(const AccountState& state, const QString& name, int except)
{
    // "|" separates a contact's groups in the service's records; "/" is an
    // ordinary character (closing tags of a name in markup hold one).
    if (name.contains(QLatin1Char('|')))
        return ContactsWords::Value::Separator;
    // Names compare without letter case. `except` skips the group being renamed, so "Work" can
    // become "work".
    for (const Group& group : state.groups) {
        if (group.id != except && group.name.compare(name, Qt::CaseInsensitive) == 0)
            return ContactsWords::Value::GroupExists;
    }
    return QString();
}

// The reason goes both into the error and into the data's Error field, as with the read-only
// refusal.
Backend::Reply ContactsArea::groupNameRefusal(const Backend::Request& request, const QString& reason)
{
    Backend::Reply refused = error(request, reason);
    refused.data.insert(ContactsWords::Field::Error, reason);
    return refused;
}

// Checks run in this order: group, length, name rule. Renaming to the same text replies ok with no
// event.
Backend::Reply ContactsArea::renameGroup(Connection* from, AccountState& state, const Backend::Request& request)
{
    const int id = groupIdOf(request.target);
    Group* group = nullptr;
    for (Group& candidate : state.groups) {
        if (candidate.id == id)
            group = &candidate;
    }
    if (!group)
        return error(request, QStringLiteral("no group %1").arg(request.target.left(64)));
    const QString name = request.arguments.value(ContactsWords::Field::Name).toString().trimmed();
    if (name.isEmpty() || name.size() > 256)
        return error(request, QStringLiteral("a group needs a name of 1 to 256 characters"));
    const QString refused = checkGroupName(state, name, id);
    if (!refused.isEmpty())
        return groupNameRefusal(request, refused);
    if (group->name == name)
        return ok(request);
    group->name = name;
    service()->sendToAccount(from->accountName(), event(area(), ContactsWords::Event::GroupRenamed, groupObjectId(id),
                                                        {{ContactsWords::Field::Name, name}}));
    service()->notifyWorldChanged();
    return ok(request);
}

// The contact must be in the directory and on the roster. Its key comes from its edited sip, or
// from its jid when the sip is empty.
Backend::Reply ContactsArea::setSubscription(Connection* from, AccountState& state, const Backend::Request& request)
{
    bool numeric = false;
    const int id = request.target.toInt(&numeric);
    const Contact* contact = numeric ? service()->world().data().findContact(id) : nullptr;
    if (!contact || !state.contacts.contains(id))
        return error(request, QStringLiteral("no contact %1 on the roster").arg(request.target.left(64)));
    const QVariantMap record = accountRecord(service(), from->accountName(), *contact);
    // Backend::addressKey is used here, not addressKeyOf, so the key matches the keys of
    // PresenceRequests and Watchers.
    QString key = Backend::addressKey(record.value(ContactsWords::Field::Sip).toString());
    if (key.isEmpty())
        key = Backend::addressKey(record.value(ContactsWords::Field::Jid).toString());
    if (key.isEmpty())
        return error(request, QStringLiteral("contact %1 has no address").arg(id));
    const bool subscribed = request.verb == ContactsWords::Verb::Subscribe;
    const QString account = from->accountName();
    // A request still waiting from that address is answered by the choice.
    QVariantMap& waiting = state.areas[PresenceRequests];
    // A pending request from that address is removed and answered with the same choice.
    if (waiting.contains(key)) {
        const QString address = waiting.value(key).toMap().value(ContactsWords::Field::Address).toString();
        waiting.remove(key);
        service()->sendToAccount(account, event(area(), ContactsWords::Event::RequestRemoved, address,
                                                {{ContactsWords::Field::Accepted, subscribed}}));
    }
    // The choice is stored even when no request was pending.
    state.areas[Watchers].insert(key, subscribed);
    service()->sendToAccount(account, event(area(), ContactsWords::Event::Subscription, QString::number(id),
                                            {{ContactsWords::Field::Subscribed, subscribed}}));
    service()->notifyWorldChanged();
    return ok(request);
}

// --- The groups' order ---

bool ContactsArea::isMoveVerb(const QString& verb)
{
    // The four verbs that moveGroup handles, also gated by the read-only check.
    return verb == ContactsWords::Verb::MoveFirst || verb == ContactsWords::Verb::MoveUp
           || verb == ContactsWords::Verb::MoveDown || verb == ContactsWords::Verb::MoveLast;
}

QList<int> ContactsArea::groupOrder(const AccountState& state)
{
    // Indexes into state.groups sorted by q: q values [3, 1, 3] give [1, 0, 2].
    QList<int> order;
    for (int i = 0; i < state.groups.size(); ++i)
        order.append(i);
    // Equal q values keep the list's order.
    std::stable_sort(order.begin(), order.end(),
                     [&state](int a, int b) { return state.groups.at(a).q < state.groups.at(b).q; });
    return order;
}

int ContactsArea::nextGroupQ(const AccountState& state)
{
    // With no groups, or only values at or below 0, the result is 1. At the int limit it stays
    // there, so new groups may share that q.
    int highest = 0;
    for (const Group& group : state.groups)
        highest = qMax(highest, group.q);
    return highest < std::numeric_limits<int>::max() ? highest + 1 : highest;
}

Backend::Reply ContactsArea::moveGroup(Connection* from, AccountState& state, const Backend::Request& request)
{
    // The group's place is found in the sorted order, not in the list's own order.
    const int id = groupIdOf(request.target);
    QList<int> order = groupOrder(state);
    int at = -1;
    for (int i = 0; i < order.size(); ++i) {
        if (state.groups.at(order.at(i)).id == id)
            at = i;
    }
    if (at < 0)
        return error(request, QStringLiteral("no group %1").arg(request.target.left(64)));
    // Moves are clamped: up from the top or down from the bottom stays put.
    const int last = order.size() - 1;
    int to = at;
    if (request.verb == ContactsWords::Verb::MoveFirst)
        to = 0;
    else if (request.verb == ContactsWords::Verb::MoveUp)
        to = qMax(0, at - 1);
    else if (request.verb == ContactsWords::Verb::MoveDown)
        to = qMin(last, at + 1);
    else
        to = last;
    // Example: A (q 1), B (q 2), C (q 3), move-up C: at 2 becomes 1, the order is A, C, B and the
    // new q values are 1, 2, 3.
    order.move(at, to);
    // Numbered afresh from 1, so that values from elsewhere (repeated, far
    // apart) end in a plain order.
    QList<Group> groups;
    QVariantList told;
    bool changed = false;
    for (int i = 0; i < order.size(); ++i) {
        Group group = state.groups.at(order.at(i));
        // A change is either a q other than its place or a list out of order. Otherwise no event
        // is sent.
        changed = changed || group.q != i + 1 || order.at(i) != i;
        group.q = i + 1;
        groups.append(group);
        told.append(QVariantMap{{Backend::Keys::Id, group.id}, {ContactsWords::Field::Q, group.q}});
    }
    // The list is stored in the new order in any case, so it matches the q values.
    state.groups = groups;
    if (changed) {
        service()->sendToAccount(from->accountName(), event(area(), ContactsWords::Event::GroupOrder, QString(),
                                                            {{ContactsWords::Field::Groups, told}}));
        service()->notifyWorldChanged();
    }
    return ok(request);
}

// Returns false when the account has no such group. The q is taken as given, so it may equal
// another group's.
bool ContactsArea::setGroupQ(Service* service, const QString& account, int groupId, int q)
{
    AccountState& state = service->world().account(account);
    for (Group& group : state.groups) {
        if (group.id != groupId)
            continue;
        group.q = q;
        // The list stays in the groups' order, equal values as they stood,
        // as every session sorts them.
        QList<Group> sorted;
        // The stable sort keeps groups of equal q in their earlier order.
        for (int index : groupOrder(state))
            sorted.append(state.groups.at(index));
        state.groups = sorted;
        // The event names only this group's new q; sessions sort with it themselves.
        const QVariantList told{QVariantMap{{Backend::Keys::Id, groupId}, {ContactsWords::Field::Q, q}}};
        service->sendToAccount(account, Backend::Event{ContactsWords::Area,
                                                       ContactsWords::Event::GroupOrder,
                                                       QString(),
                                                       {{ContactsWords::Field::Groups, told}}});
        service->notifyWorldChanged();
        return true;
    }
    return false;
}

} // namespace Service
} // namespace Vyx
