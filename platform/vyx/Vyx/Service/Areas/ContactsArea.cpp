#include "ContactsArea.h"
#include "PresenceArea.h"

#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Keys.h>

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;

namespace Vyx {
namespace Service {

namespace {

QString groupObjectId(int id)
{
    return ContactsWords::Value::GroupTarget.arg(id);
}

int groupIdOf(const QString& objectId)
{
    if (!objectId.startsWith(QLatin1Char('g')))
        return 0;
    bool ok = false;
    const int id = objectId.mid(1).toInt(&ok);
    return ok ? id : 0;
}

QVariantMap groupRecord(const Group& group)
{
    QVariantList members;
    for (int id : group.contacts)
        members.append(id);
    return {{Backend::Keys::Id, group.id},
            {ContactsWords::Field::Name, group.name},
            {ContactsWords::Field::Contacts, members}};
}

const QString PresenceRequests = QStringLiteral("presence-requests");
// The ids (as text) of the groups the account keeps closed.
const QString ClosedGroups = QStringLiteral("closed-groups");
const QString Watchers = QStringLiteral("presence-watchers");
const int MaximumAddressLength = 1024;

// Addresses compare without "sip:", blanks and letter case.
QString requestKey(const QString& address)
{
    QString key = address.trimmed().toLower();
    if (key.startsWith(QLatin1String("sip:")))
        key = key.mid(4);
    return key;
}

Backend::Event requestEvent(const QString& address, const QString& name)
{
    return Backend::Event{ContactsWords::Area,
                          ContactsWords::Event::PresenceRequest,
                          address,
                          {{ContactsWords::Field::Address, address}, {ContactsWords::Field::Name, name}}};
}

} // namespace

bool ContactsArea::addPresenceRequest(Service* service, const QString& account, const QString& address,
                                      const QString& name)
{
    const QString key = requestKey(address);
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
    const QString shown = address.trimmed();
    for (const QString& who : accounts) {
        service->world().account(who).areas[PresenceRequests].insert(
            key, QVariantMap{{ContactsWords::Field::Address, shown}, {ContactsWords::Field::Name, name}});
        service->sendToAccount(who, requestEvent(shown, name));
    }
    service->notifyWorldChanged();
    return true;
}

QStringList ContactsArea::presenceRequests(Service* service, const QString& account)
{
    return service->world().account(account).areas.value(PresenceRequests).keys();
}

bool ContactsArea::isWatcher(Service* service, const QString& account, const QString& address)
{
    return service->world().account(account).areas.value(Watchers).value(requestKey(address)).toBool();
}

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

void ContactsArea::sessionOpened(Connection* connection)
{
    World& world = service()->world();
    AccountState& state = world.account(connection->accountName());
    const DemoData& data = world.data();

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
    connection->send(event(area(), ContactsWords::Field::Groups, QString(),
                           {{ContactsWords::Field::Groups, groups},
                            {ContactsWords::Field::Favourites, favourites},
                            {ContactsWords::Field::Count, state.contacts.size()},
                            {ContactsWords::Field::ClosedGroups, closedGroups(state)}}));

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

void ContactsArea::sendBatch(Connection* connection, int from)
{
    Service* svc = service();
    svc->scheduler()->post(0, connection, [this, svc, connection, from] {
        if (!connection->isOpen())
            return;
        World& world = svc->world();
        const QList<int> roster = world.account(connection->accountName()).contacts;
        const DemoData& data = world.data();
        QVariantList batch;
        int index = from;
        for (; index < roster.size() && batch.size() < batchSize; ++index) {
            if (const Contact* contact = data.findContact(roster.at(index)))
                batch.append(contactRecord(*contact, world.presence(contact->id)));
        }
        if (!batch.isEmpty())
            connection->send(
                event(area(), ContactsWords::Event::Batch, QString(), {{ContactsWords::Field::Contacts, batch}}));
        if (index < roster.size())
            sendBatch(connection, index);
        else
            connection->send(event(area(), ContactsWords::Event::Complete, QString(),
                                   {{ContactsWords::Field::Count, roster.size()}}));
    });
}

Backend::Reply ContactsArea::handle(Connection* from, const Backend::Request& request)
{
    AccountState& state = service()->world().account(from->accountName());
    const QString account = from->accountName();
    if (request.verb == ContactsWords::Verb::SetGroupOpen)
        return setGroupOpen(from, state, request);
    if (request.verb == ContactsWords::Verb::AddGroup) {
        const QString name = request.arguments.value(ContactsWords::Field::Name).toString().trimmed();
        if (name.isEmpty() || name.size() > 256)
            return error(request, QStringLiteral("a group needs a name of 1 to 256 characters"));
        Group group;
        group.id = service()->world().newGroupId(account);
        group.name = name;
        state.groups.append(group);
        service()->sendToAccount(
            account, event(area(), ContactsWords::Event::GroupAdded, groupObjectId(group.id), groupRecord(group)));
        return ok(request, {{ContactsWords::Field::Group, groupObjectId(group.id)}});
    }
    if (request.verb == ContactsWords::Verb::RemoveGroup) {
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
    if (request.verb == ContactsWords::Verb::AcceptRequest || request.verb == ContactsWords::Verb::DeclineRequest) {
        const QString key = requestKey(request.target);
        QVariantMap& waiting = state.areas[PresenceRequests];
        if (key.isEmpty() || !waiting.contains(key))
            return error(request, QStringLiteral("no presence request from \"%1\"").arg(request.target));
        const QString address = waiting.value(key).toMap().value(ContactsWords::Field::Address).toString();
        const bool accepted = request.verb == ContactsWords::Verb::AcceptRequest;
        waiting.remove(key);
        state.areas[Watchers].insert(key, accepted);
        service()->sendToAccount(account, event(area(), ContactsWords::Event::RequestRemoved, address,
                                                {{ContactsWords::Field::Accepted, accepted}}));
        service()->notifyWorldChanged();
        return ok(request);
    }
    return error(request, QStringLiteral("contacts: unknown verb \"%1\"").arg(request.verb));
}

// --- The groups' open state ---

QVariantList ContactsArea::closedGroups(const AccountState& state)
{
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
    for (Connection* connection : service()->openConnections(from->accountName())) {
        if (connection != from)
            connection->send(told);
    }
    service()->notifyWorldChanged();
    return ok(request);
}

} // namespace Service
} // namespace Vyx
