/*
 * Turns the service's events for area "contacts" into the manager's state and forwards the user's
 * commands to RosterCommands, which sends them through this controller's request(). A Groups event
 * brings the user's groups and favourites and reserves the table; Batch events then append roster
 * slices, and Complete marks the roster as received. Single contact events add, change or remove
 * one roster contact. "All Contacts" (roster contacts in no user group) and "Favorites" are
 * rebuilt in full by rebuildBuiltInGroups() after membership changes, while batches append to
 * them. m_Table is the one store that the records, adoption and commands objects all read.
 */
#include "Contacts.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/AvatarImage.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Contacts/RosterCommands.h>
#include <Vyx/Contacts/UserGroups.h>
#include <Vyx/Models/BlfContactsModel.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Models/Groups.h>
#include <Vyx/Models/OnlineContactsModel.h>
#include <Vyx/Models/PresenceRequests.h>
#include <Vyx/Presence/PresenceData.h>

#include <QUrl>

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;

namespace Vyx {
namespace Contacts {

// m_Records and m_Adoption take m_Table by reference; members are built in declaration order, and
// the header declares m_Table before both, so the table exists when they receive it.
Contacts::Contacts(QObject* parent)
    : Backend::AreaController(ContactsWords::Area, parent)
    , m_Records(m_Table)
    , m_Adoption(m_Table, m_Records)
    , m_AllContacts(new IGroup(IGroup::AllContactsId, QStringLiteral("All Contacts"), this))
    , m_Favorites(new IGroup(IGroup::FavoritesId, QStringLiteral("Favorites"), this))
{
    // Registered so that the pointer types can travel in queued signals and variants; groupAdded()
    // and groupRemoved() spell the type by the same full name.
    registerContactPtrMetaType();
    qRegisterMetaType<Vyx::Contacts::GroupPtr>("Vyx::Contacts::GroupPtr");
    // Commands go out on this area's channel through request(); their refusals come back as this
    // manager's own signals.
    m_Commands = new RosterCommands(
        m_Table,
        [this](const QString& verb, const QString& target, const QVariantMap& arguments,
               Backend::Channel::ReplyHandler onReply) { request(verb, target, arguments, std::move(onReply)); },
        this);
    connect(m_Commands, &RosterCommands::commandRefused, this, &Contacts::commandRefused);
    connect(m_Commands, &RosterCommands::avatarRefused, this, &Contacts::avatarRefused);
    m_UserGroups = new UserGroups(m_Commands, this);
    connect(m_UserGroups, &UserGroups::groupRenamed, this, &Contacts::groupRenamed);
    connect(m_UserGroups, &UserGroups::groupsReordered, this, &Contacts::groupsReordered);
    // The own contact exists from the start; the service fills it in.
    m_Own = new IContact(0, this);
    connect(m_Own->getPresence(), &Presence::PresenceData::avatarPathChosen, this,
            [this](const QString& path) { setAvatarFile(path); });
    m_ListModel = new Models::ContactListModel(this, this);
    m_GroupsModel = new Models::Groups(this, this);
    m_BlfModel = new Models::BlfContactsModel(this, this);
    m_ExecutivesModel = new Models::BlfContactsModel(this, this);
    m_FavouritesModel = new Models::BlfContactsModel(this, this);
    m_OnlineModel = new Models::OnlineContactsModel(this, this);
    m_Requests = new Models::PresenceRequests(this);
    // The two built-in groups are given to UserGroups here, the same pair later passed to
    // applyOpen().
    m_UserGroups->watchOpen(m_AllContacts);
    m_UserGroups->watchOpen(m_Favorites);
}

Contacts::~Contacts() = default;

ContactPtr Contacts::ownContact() const
{
    return ContactPtr(m_Own);
}

ContactPtr Contacts::getContact(int id) const
{
    // Id 0 is the own contact; any id not in the table gives a null handle.
    if (id == 0)
        return ownContact();
    return ContactPtr(m_Table.value(id));
}

ContactPtr Contacts::getContactByAddress(const QString& address, bool includeTemporary, bool createTemporary)
{
    const QString key = ContactTable::addressKey(address);
    if (key.isEmpty())
        return ContactPtr();
    const int holder = m_Table.holderOf(key);
    if (holder >= 0) {
        // The holder may be an id that has left the table while its keys stayed; then contact is
        // null and the lookup falls through. A temporary holder with includeTemporary false also
        // falls through, and with createTemporary a second temporary contact is made and takes the
        // key.
        IContact* contact = holder == 0 ? m_Own : m_Table.value(holder);
        if (contact && (includeTemporary || !contact->isTemporary()))
            return ContactPtr(contact);
    }
    return createTemporary ? createTemporaryContact(address) : ContactPtr();
}

ContactPtr Contacts::getMatchingContact(const QString& address, bool includeTemporary, bool decode)
{
    // With decode, "sip%3Abob%40x" becomes "sip:bob@x" before the look-up; this path never creates
    // a temporary contact.
    const QString text = decode ? QUrl::fromPercentEncoding(address.toUtf8()) : address;
    return getContactByAddress(text, includeTemporary, false);
}

ContactPtr Contacts::getContactEntry(const IContact* contact) const
{
    if (!contact)
        return ContactPtr();
    if (contact == m_Own)
        return ownContact();
    // Compares objects, not just ids: a temporary contact dropped from the table when a roster
    // contact arrived with its id gets a null handle here.
    IContact* entry = m_Table.value(contact->getId());
    return entry == contact ? ContactPtr(entry) : ContactPtr();
}

ContactPtr Contacts::createTemporaryContact(const QString& address)
{
    const QString key = ContactTable::addressKey(address);
    if (key.isEmpty())
        return ContactPtr();
    // Temporary ids count up from FirstLocalId, away from the service's roster ids.
    auto* contact = new IContact(m_NextTemporaryId++, this);
    contact->setTemporary(true);
    // A key without '@' is a phone number: "tel:+1 555" gives "+1555".
    const bool phone = !key.contains(QLatin1Char('@'));
    // A session without calls reaches people by their chat address only:
    // the contact shows it as it is, not as a call address.
    const bool calls = !channel() || channel()->carries(Backend::Vocabulary::Calls::Area);
    if (phone)
        contact->setProperty(Properties::Phone, key);
    else if (calls)
        contact->setProperty(Properties::Sip, QStringLiteral("sip:") + key);
    else
        contact->setProperty(Properties::Jid, key);
    m_Table.insert(contact->getId(), contact);
    // setHolder() takes the key from whoever held it, so the new contact is what later look-ups of
    // that address find.
    m_Table.setHolder(key, contact->getId());
    return ContactPtr(contact);
}

QList<ContactPtr> Contacts::contacts() const
{
    QList<ContactPtr> list;
    // Arrival order of roster and temporary contacts; the own contact is not in it.
    for (int id : m_Table.order())
        list.append(ContactPtr(m_Table.value(id)));
    return list;
}

QList<GroupPtr> Contacts::groups() const
{
    QList<GroupPtr> list;
    // Order is Favorites, the user's groups, then All Contacts; getGroup() and groupsOf() scan
    // this list, so their cost grows with the number of groups and members.
    list.append(GroupPtr(m_Favorites));
    for (IGroup* group : m_UserGroups->list())
        list.append(GroupPtr(group));
    list.append(GroupPtr(m_AllContacts));
    return list;
}

GroupPtr Contacts::getGroup(int id) const
{
    for (const GroupPtr& group : groups()) {
        if (group->getId() == id)
            return group;
    }
    return GroupPtr();
}

QList<int> Contacts::groupsOf(int contactId) const
{
    QList<int> ids;
    for (const GroupPtr& group : groups()) {
        if (group->members().contains(contactId))
            ids.append(group->getId());
    }
    return ids;
}

QAbstractItemModel* Contacts::getModel(int flags) const
{
    // Flags are compared whole, not as bits: 4099 shares bits with 1 and 2 but gives only the
    // favourites model.
    if (flags == ContactListModel)
        return m_ListModel;
    if (flags == GroupsModel)
        return m_GroupsModel;
    if (flags == BlfContactsModel)
        return m_BlfModel;
    if (flags == ExecutivesModel)
        return m_ExecutivesModel;
    if (flags == FavouritesModel)
        return m_FavouritesModel;
    if (flags == OnlineContactsModel)
        return m_OnlineModel;
    if (flags == PresenceRequestsModel)
        return m_Requests;
    return nullptr;
}

void Contacts::answerPresenceRequest(IContact* contact, bool accept)
{
    const QString address = m_Requests->addressOf(contact);
    // Without a pending request, a roster contact in the table is subscribed or unsubscribed by
    // its id; null, foreign or temporary contacts are only logged.
    if (address.isEmpty()) {
        if (contact && m_Table.value(contact->getId()) == contact && !contact->isTemporary()) {
            m_Commands->command(accept ? ContactsWords::Verb::Subscribe : ContactsWords::Verb::Unsubscribe,
                                QString::number(contact->getId()), QVariantMap());
            return;
        }
        LOG_WARNING() << "No presence request to " << (accept ? "answer" : "decline") << " for contact "
                      << (contact ? contact->getId() : -1);
        return;
    }
    // A pending request is answered by the requester's address, not by contact id.
    request(accept ? ContactsWords::Verb::AcceptRequest : ContactsWords::Verb::DeclineRequest, address);
}

void Contacts::removeGroup(const GroupPtr& group)
{
    if (group)
        m_Commands->removeGroup(group->getId());
}

void Contacts::addContact(const QMap<Properties::Key, QVariant>& properties, const QList<int>& groupIds,
                          QObject* context, AddDone done)
{
    m_Commands->addContact(properties, groupIds, context, std::move(done));
}

void Contacts::updateContact(int id, const QMap<Properties::Key, QVariant>& properties, QObject* context, AddDone done)
{
    m_Commands->updateContact(id, properties, context, std::move(done));
}

void Contacts::rebuildBuiltInGroups()
{
    // m_Grouped is recomputed here and read by Batch handling. Example: user group {5}, order [5,
    // 7, 1000000000 (temporary)] gives All Contacts [7]. Cost follows the whole roster, which is
    // why slices avoid this call.
    m_Grouped.clear();
    for (IGroup* group : m_UserGroups->list()) {
        for (int id : group->members())
            m_Grouped.insert(id);
    }
    QList<int> ungrouped;
    for (int id : m_Table.order()) {
        const IContact* contact = m_Table.value(id);
        if (contact && !contact->isTemporary() && !m_Grouped.contains(id))
            ungrouped.append(id);
    }
    m_AllContacts->setMembers(ungrouped);
    QList<int> favourites;
    // Favorites shows only ids present in the table, in m_Favourites order; the favourites model
    // gets the full list unfiltered.
    for (int id : m_Favourites) {
        if (m_Table.contains(id))
            favourites.append(id);
    }
    m_Favorites->setMembers(favourites);
    m_FavouritesModel->setLines(m_Favourites);
}

void Contacts::handleEvent(const Backend::Event& event)
{
    const QString& kind = event.kind;
    if (kind == ContactsWords::Event::ContactAdded || kind == ContactsWords::Event::ContactRemoved
        || kind == ContactsWords::Event::ContactChanged || kind == ContactsWords::Event::Avatar
        || kind == ContactsWords::Event::ReadOnly) {
        handleContactEvent(event);
        return;
    }
    if (kind == ContactsWords::Event::Own) {
        // The own contact keeps id 0; the service's id is kept apart and matched by the presence
        // calls.
        m_Own->setServerId(event.objectId.toInt());
        m_Records.fill(m_Own, event.data);
    } else if (kind == ContactsWords::Event::Groups) {
        // User groups and favourites are taken in before the rebuild so that m_Grouped and the
        // favourite list are current for it and for later batches.
        m_UserGroups->receive(ContactRecords::listIn(event.data, ContactsWords::Field::Groups));
        m_UserGroups->applyOpen(event, {m_AllContacts, m_Favorites});
        m_Favourites.clear();
        for (const QVariant& id : ContactRecords::listIn(event.data, ContactsWords::Field::Favourites))
            m_Favourites.append(id.toInt());
        // Room for the whole roster now, so that no slice of it pays for
        // growing the tables.
        m_Table.reserve(qBound(0, event.data.value(ContactsWords::Field::Count).toInt(), 1000000));
        rebuildBuiltInGroups();
        emit groupsReceived();
    } else if (kind == ContactsWords::Event::Batch) {
        // One slice of the roster: work proportional to the slice only.
        QList<int> added;
        QList<int> ungrouped;
        QList<int> favourites;
        for (const QVariant& value : ContactRecords::listIn(event.data, ContactsWords::Field::Contacts)) {
            const QVariantMap record = value.toMap();
            const int id = record.value(Backend::Keys::Id).toInt();
            // Ids not above 0 and ids already present are skipped, so a repeated slice adds
            // nothing twice.
            if (id <= 0 || m_Table.contains(id))
                continue;
            m_Table.insert(id, m_Records.make(id, record, this));
            added.append(id);
            // Uses m_Grouped and m_Favourites from the last Groups event instead of a full
            // rebuild.
            if (!m_Grouped.contains(id))
                ungrouped.append(id);
            if (m_Favourites.contains(id))
                favourites.append(id);
        }
        m_AllContacts->appendMembers(ungrouped);
        m_Favorites->appendMembers(favourites);
        emit contactsAdded(added);
    } else if (kind == ContactsWords::Event::Complete) {
        m_RosterReceived = true;
        emit rosterComplete();
    } else if (kind == ContactsWords::Event::GroupAdded) {
        emit groupAdded(GroupPtr(m_UserGroups->add(event.data)));
    } else if (kind == ContactsWords::Event::GroupRemoved) {
        // The group number follows the object id's first character; an unknown group changes
        // nothing.
        if (IGroup* group = m_UserGroups->take(event.objectId.mid(1).toInt())) {
            rebuildBuiltInGroups();
            emit groupRemoved(GroupPtr(group));
            // Deleted from the event loop, so receivers of groupRemoved() can still read it.
            group->deleteLater();
        }
    } else if (kind == ContactsWords::Event::GroupRenamed) {
        m_UserGroups->rename(event.objectId.mid(1).toInt(), event.data.value(ContactsWords::Field::Name).toString());
    } else if (kind == ContactsWords::Event::Subscription) {
        const int id = event.objectId.toInt();
        // Subscription changes for ids not in the table are dropped.
        if (m_Table.contains(id))
            emit subscriptionChanged(id, event.data.value(ContactsWords::Field::Subscribed).toBool());
    } else if (kind == ContactsWords::Event::GroupOrder) {
        m_UserGroups->applyOrder(ContactRecords::listIn(event.data, ContactsWords::Field::Groups));
    } else if (kind == ContactsWords::Event::GroupOpen) {
        m_UserGroups->applyOpen(event, {m_AllContacts, m_Favorites});
    } else if (kind == ContactsWords::Event::PresenceRequest) {
        // The requester is the contact of that address: a roster contact,
        // else a temporary one named as the request says.
        const QString address = event.data.value(ContactsWords::Field::Address).toString();
        const QString name = event.data.value(ContactsWords::Field::Name).toString();
        // An existing contact, temporary ones included, is reused, so a repeated request from one
        // address makes no second contact.
        ContactPtr contact = getContactByAddress(address, true, true);
        if (!contact) {
            LOG_WARNING() << "A presence request without a usable address is ignored";
            return;
        }
        // Only a temporary contact takes the request's name; a roster contact keeps its own.
        if (contact->isTemporary() && !name.isEmpty())
            contact->setProperty(Properties::Name, name);
        m_Requests->add(address, name, contact);
    } else if (kind == ContactsWords::Event::RequestRemoved) {
        m_Requests->remove(event.objectId);
    } else if (kind == ContactsWords::Event::FavouriteAdded || kind == ContactsWords::Event::FavouriteRemoved) {
        const int id = event.objectId.toInt();
        // Removing first keeps ids unique and moves a re-added favourite to the end: [3, 5] with 3
        // added becomes [5, 3].
        m_Favourites.removeAll(id);
        if (kind == ContactsWords::Event::FavouriteAdded)
            m_Favourites.append(id);
        rebuildBuiltInGroups();
        emit favouritesChanged();
    }
}

void Contacts::setWatchedLines(const QList<int>& ids)
{
    m_BlfModel->setLines(ids);
}

void Contacts::setExecutives(const QList<int>& ids)
{
    m_ExecutivesModel->setLines(ids);
}

void Contacts::applyPresences(const QList<PresenceChange>& changes)
{
    QList<int> changed;
    for (const PresenceChange& change : changes) {
        // The own contact is matched by its service id and updated but never listed in the
        // signal's ids.
        if (m_Own && m_Own->serverId() == change.serverId)
            m_Own->getPresence()->update(change.state, change.statusText, change.manual);
        // Roster contacts are looked up with the service's id as their table id.
        if (IContact* contact = m_Table.value(change.serverId)) {
            contact->getPresence()->update(change.state, change.statusText, change.manual);
            changed.append(change.serverId);
        }
    }
    if (!changed.isEmpty())
        emit presencesChanged(changed);
}

void Contacts::applyPresenceDetails(int serverId, const QString& location, qint64 dateMs, const QVariantList& devices)
{
    // Details for ids not in the table are dropped without a signal.
    if (IContact* contact = m_Table.value(serverId)) {
        contact->getPresence()->setDetails(location, dateMs, devices);
        emit presenceChanged(serverId);
    }
}

void Contacts::applyPresence(int serverId, int state, const QString& statusText, bool manual)
{
    // The own contact and a roster contact with the same id are both updated; only the latter
    // emits.
    if (m_Own && m_Own->serverId() == serverId)
        m_Own->getPresence()->update(state, statusText, manual);
    if (IContact* contact = m_Table.value(serverId)) {
        contact->getPresence()->update(state, statusText, manual);
        emit presenceChanged(serverId);
    }
}

void Contacts::handleContactEvent(const Backend::Event& event)
{
    const QString& kind = event.kind;
    if (kind == ContactsWords::Event::ReadOnly) {
        const bool readOnly = event.data.value(ContactsWords::Field::ReadOnly).toBool();
        // Emitted only when the flag actually changes.
        if (readOnly != m_ReadOnly) {
            m_ReadOnly = readOnly;
            emit readOnlyChanged(readOnly);
        }
        return;
    }
    if (kind == ContactsWords::Event::Avatar) {
        QString refused;
        const QString avatar
            = Backend::AvatarImage::dataAddress(event.data.value(ContactsWords::Field::Bytes).toByteArray(), &refused);
        if (!refused.isEmpty())
            LOG_WARNING() << "Own picture from the service ignored: " << refused;
        if (avatar != m_Avatar) {
            m_Avatar = avatar;
            m_Own->getPresence()->setAvatar(avatar);
            emit avatarChanged();
        }
        return;
    }
    bool number = false;
    const int id = event.objectId.toInt(&number);
    // Contact events need a positive numeric object id; others are ignored.
    if (!number || id <= 0)
        return;
    // The user's groups holding the contact, as the service tells them.
    const auto applyGroups = [this, id, &event]() {
        if (!event.data.contains(ContactsWords::Field::Groups))
            return false;
        QList<int> wanted;
        for (const QVariant& value : ContactRecords::listIn(event.data, ContactsWords::Field::Groups))
            wanted.append(value.toInt());
        return m_UserGroups->setGroupsOf(id, wanted);
    };
    if (kind == ContactsWords::Event::ContactAdded) {
        IContact* contact = m_Table.value(id);
        // A roster contact already under this id makes the event a duplicate, ignored.
        if (contact && !contact->isTemporary())
            return;
        // The temporary contact leaves the table but is not deleted; the manager remains its
        // parent.
        if (contact) // a temporary contact had the id: it stays as it is
            m_Table.remove(id);
        // A contact made on this side that matches the record is adopted under the roster id, so
        // objects held by views stay the same.
        if (IContact* known = m_Adoption.localContactFor(event.data)) {
            m_Adoption.adoptAs(known, id, event.data);
            contact = known;
        } else {
            contact = m_Records.make(id, event.data, this);
        }
        // Inserted before its addresses are indexed and its groups applied; the rebuild then sees
        // the new memberships.
        m_Table.insert(id, contact);
        m_Table.indexAddresses(contact);
        applyGroups();
        rebuildBuiltInGroups();
        emit contactAdded(id);
        emit membershipsChanged();
        // Then the contact itself tells it: the views that took it up on
        // the manager's word (a session's participant) show it as added.
        emit contact->contactAdded();
    } else if (kind == ContactsWords::Event::ContactRemoved) {
        IContact* contact = m_Table.value(id);
        // Temporary contacts are never removed by the service's events.
        if (!contact || contact->isTemporary())
            return;
        // Emitted while the contact is still in the table, so receivers can still look it up.
        emit contactRemoved(id);
        m_Table.remove(id);
        m_Table.forgetAddresses(id);
        m_UserGroups->removeMember(id);
        m_Favourites.removeAll(id);
        rebuildBuiltInGroups();
        emit membershipsChanged();
        contact->deleteLater();
    } else if (kind == ContactsWords::Event::ContactChanged) {
        IContact* contact = m_Table.value(id);
        if (!contact || contact->isTemporary())
            return;
        // Addresses are re-indexed because the changed record may carry new ones.
        m_Records.fill(contact, event.data);
        m_Table.indexAddresses(contact);
        emit contactChanged(id);
        // The built-in groups are rebuilt only when the contact's groups actually changed.
        if (applyGroups()) {
            rebuildBuiltInGroups();
            emit membershipsChanged();
        }
    }
}

} // namespace Contacts
} // namespace Vyx
