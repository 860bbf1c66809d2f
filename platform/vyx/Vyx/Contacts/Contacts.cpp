#include "Contacts.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Models/BlfContactsModel.h>
#include <Vyx/Models/Groups.h>
#include <Vyx/Models/PresenceRequests.h>
#include <Vyx/Presence/PresenceData.h>

#include <QUrl>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Backend/Keys.h>

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;

namespace Vyx {
namespace Contacts {

namespace {

// "Bob <sip:Bob@Demo.Tavo;transport=tls>" -> "bob@demo.tavo"; "tel:+1 555" -> "+1555".
QString addressKey(QString text)
{
    text = text.trimmed();
    const int open = text.indexOf(QLatin1Char('<'));
    const int close = text.indexOf(QLatin1Char('>'), open + 1);
    if (open >= 0 && close > open)
        text = text.mid(open + 1, close - open - 1);
    text = text.toLower();
    for (const char* scheme : {"sip:", "sips:", "tel:", "xmpp:"}) {
        if (text.startsWith(QLatin1String(scheme))) {
            text = text.mid(int(qstrlen(scheme)));
            break;
        }
    }
    const int semicolon = text.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        text.truncate(semicolon);
    if (!text.contains(QLatin1Char('@')))
        text.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    return text;
}

} // namespace

Contacts::Contacts(QObject* parent)
    : Backend::AreaController(ContactsWords::Area, parent)
    , m_AllContacts(new IGroup(IGroup::AllContactsId, QStringLiteral("All Contacts"), this))
    , m_Favorites(new IGroup(IGroup::FavoritesId, QStringLiteral("Favorites"), this))
{
    registerContactPtrMetaType();
    qRegisterMetaType<Vyx::Contacts::GroupPtr>("Vyx::Contacts::GroupPtr");
    // The own contact exists from the start; the service fills it in.
    m_Own = new IContact(0, this);
    m_ListModel = new Models::ContactListModel(this, this);
    m_GroupsModel = new Models::Groups(this, this);
    m_BlfModel = new Models::BlfContactsModel(this, this);
    m_ExecutivesModel = new Models::BlfContactsModel(this, this);
    m_Requests = new Models::PresenceRequests(this);
    watchOpen(m_AllContacts);
    watchOpen(m_Favorites);
}

Contacts::~Contacts() = default;

ContactPtr Contacts::ownContact() const
{
    return ContactPtr(m_Own);
}

ContactPtr Contacts::getContact(int id) const
{
    if (id == 0)
        return ownContact();
    return ContactPtr(m_Contacts.value(id));
}

ContactPtr Contacts::getContactByAddress(const QString& address, bool includeTemporary, bool createTemporary)
{
    const QString key = addressKey(address);
    if (key.isEmpty())
        return ContactPtr();
    const auto it = m_ByAddress.constFind(key);
    if (it != m_ByAddress.constEnd()) {
        IContact* contact = it.value() == 0 ? m_Own : m_Contacts.value(it.value());
        if (contact && (includeTemporary || !contact->isTemporary()))
            return ContactPtr(contact);
    }
    return createTemporary ? createTemporaryContact(address) : ContactPtr();
}

ContactPtr Contacts::getMatchingContact(const QString& address, bool includeTemporary, bool decode)
{
    const QString text = decode ? QUrl::fromPercentEncoding(address.toUtf8()) : address;
    return getContactByAddress(text, includeTemporary, false);
}

ContactPtr Contacts::getContactEntry(const IContact* contact) const
{
    if (!contact)
        return ContactPtr();
    if (contact == m_Own)
        return ownContact();
    IContact* entry = m_Contacts.value(contact->getId());
    return entry == contact ? ContactPtr(entry) : ContactPtr();
}

ContactPtr Contacts::createTemporaryContact(const QString& address)
{
    const QString key = addressKey(address);
    if (key.isEmpty())
        return ContactPtr();
    auto* contact = new IContact(m_NextTemporaryId++, this);
    contact->setTemporary(true);
    const bool phone = !key.contains(QLatin1Char('@'));
    contact->setProperty(phone ? Properties::Phone : Properties::Sip, phone ? key : QStringLiteral("sip:") + key);
    m_Contacts.insert(contact->getId(), contact);
    m_Order.append(contact->getId());
    m_ByAddress.insert(key, contact->getId());
    return ContactPtr(contact);
}

QList<ContactPtr> Contacts::contacts() const
{
    QList<ContactPtr> list;
    for (int id : m_Order)
        list.append(ContactPtr(m_Contacts.value(id)));
    return list;
}

QList<GroupPtr> Contacts::groups() const
{
    QList<GroupPtr> list;
    list.append(GroupPtr(m_Favorites));
    for (IGroup* group : m_Groups)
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
    if (flags == ContactListModel)
        return m_ListModel;
    if (flags == GroupsModel)
        return m_GroupsModel;
    if (flags == BlfContactsModel)
        return m_BlfModel;
    if (flags == ExecutivesModel)
        return m_ExecutivesModel;
    if (flags == PresenceRequestsModel)
        return m_Requests;
    return nullptr;
}

void Contacts::subscribe(IContact* contact)
{
    const QString address = m_Requests->addressOf(contact);
    if (address.isEmpty()) {
        LOG_WARNING() << "No presence request to answer for contact " << (contact ? contact->getId() : -1);
        return;
    }
    request(ContactsWords::Verb::AcceptRequest, address);
}

void Contacts::unsubscribe(IContact* contact)
{
    const QString address = m_Requests->addressOf(contact);
    if (address.isEmpty()) {
        LOG_WARNING() << "No presence request to decline for contact " << (contact ? contact->getId() : -1);
        return;
    }
    request(ContactsWords::Verb::DeclineRequest, address);
}

void Contacts::addGroup(const QString& name)
{
    request(ContactsWords::Verb::AddGroup, QString(), {{ContactsWords::Field::Name, name}});
}

void Contacts::removeGroup(const GroupPtr& group)
{
    if (group && group->getId() != IGroup::AllContactsId && group->getId() != IGroup::FavoritesId)
        request(ContactsWords::Verb::RemoveGroup, ContactsWords::Value::GroupTarget.arg(group->getId()));
}

void Contacts::setFavourite(const ContactPtr& contact, bool favourite)
{
    if (contact && !contact->isTemporary() && contact->getId() != 0)
        request(favourite ? ContactsWords::Verb::AddFavourite : ContactsWords::Verb::RemoveFavourite,
                QString::number(contact->getId()));
}

void Contacts::fill(IContact* contact, const QVariantMap& record)
{
    static const QList<QPair<const char*, Properties::Key>> fields{
        {"name", Properties::Name},   {"sip", Properties::Sip},         {"jid", Properties::Jid},
        {"phone", Properties::Phone}, {"mobile", Properties::Mobile},   {"email", Properties::Email},
        {"title", Properties::Title}, {"company", Properties::Company}, {"location", Properties::Location}};
    for (const auto& field : fields) {
        const QString value = record.value(QLatin1String(field.first)).toString();
        if (!value.isEmpty()) {
            contact->setProperty(field.second, value);
            const QString key = addressKey(value);
            if (field.second != Properties::Name && field.second != Properties::Title
                && field.second != Properties::Company && field.second != Properties::Location && !key.isEmpty()
                && !m_ByAddress.contains(key))
                m_ByAddress.insert(key, contact->getId());
        }
    }
    const int state = record.value(ContactsWords::Field::Presence).toInt();
    if (Backend::Vocabulary::Presence::isValidState(state))
        contact->getPresence()->update(state, record.value(ContactsWords::Field::Status).toString(), false);
    contact->getPresence()->setDetails(record.value(ContactsWords::Field::PresenceLocation).toString(),
                                       record.value(ContactsWords::Field::PresenceDate).toLongLong(),
                                       record.value(ContactsWords::Field::Devices).toList());
}

IContact* Contacts::makeContact(int id, const QVariantMap& record)
{
    auto* contact = new IContact(id, this);
    contact->setServerId(record.value(Backend::Keys::Id).toInt());
    fill(contact, record);
    return contact;
}

void Contacts::rebuildBuiltInGroups()
{
    m_Grouped.clear();
    for (IGroup* group : m_Groups) {
        for (int id : group->members())
            m_Grouped.insert(id);
    }
    QList<int> ungrouped;
    for (int id : m_Order) {
        const IContact* contact = m_Contacts.value(id);
        if (contact && !contact->isTemporary() && !m_Grouped.contains(id))
            ungrouped.append(id);
    }
    m_AllContacts->setMembers(ungrouped);
    QList<int> favourites;
    for (int id : m_Favourites) {
        if (m_Contacts.contains(id))
            favourites.append(id);
    }
    m_Favorites->setMembers(favourites);
}

void Contacts::handleEvent(const Backend::Event& event)
{
    const QString& kind = event.kind;
    if (kind == ContactsWords::Event::Own) {
        m_Own->setServerId(event.objectId.toInt());
        fill(m_Own, event.data);
    } else if (kind == ContactsWords::Event::Groups) {
        for (const QVariant& value : event.data.value(ContactsWords::Field::Groups).toList()) {
            const QVariantMap record = value.toMap();
            auto* group = new IGroup(record.value(Backend::Keys::Id).toInt(),
                                     record.value(ContactsWords::Field::Name).toString(), this);
            QList<int> members;
            for (const QVariant& id : record.value(ContactsWords::Field::Contacts).toList())
                members.append(id.toInt());
            group->setMembers(members);
            watchOpen(group);
            m_Groups.append(group);
            for (int id : members)
                m_Grouped.insert(id);
        }
        applyGroupOpen(event);
        m_Favourites.clear();
        for (const QVariant& id : event.data.value(ContactsWords::Field::Favourites).toList())
            m_Favourites.append(id.toInt());
        // Room for the whole roster now, so that no slice of it pays for
        // growing the tables.
        const int expected = qBound(0, event.data.value(ContactsWords::Field::Count).toInt(), 1000000);
        m_Contacts.reserve(expected);
        m_Order.reserve(expected);
        m_ByAddress.reserve(expected * 3);
        rebuildBuiltInGroups();
        emit groupsReceived();
    } else if (kind == ContactsWords::Event::Batch) {
        // One slice of the roster: work proportional to the slice only.
        QList<int> added;
        QList<int> ungrouped;
        QList<int> favourites;
        for (const QVariant& value : event.data.value(ContactsWords::Field::Contacts).toList()) {
            const QVariantMap record = value.toMap();
            const int id = record.value(Backend::Keys::Id).toInt();
            if (id <= 0 || m_Contacts.contains(id))
                continue;
            m_Contacts.insert(id, makeContact(id, record));
            m_Order.append(id);
            added.append(id);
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
        auto* group = new IGroup(event.data.value(Backend::Keys::Id).toInt(),
                                 event.data.value(ContactsWords::Field::Name).toString(), this);
        watchOpen(group);
        m_Groups.append(group);
        emit groupAdded(GroupPtr(group));
    } else if (kind == ContactsWords::Event::GroupRemoved) {
        const int id = event.objectId.mid(1).toInt();
        for (IGroup* group : m_Groups) {
            if (group->getId() == id) {
                m_Groups.removeOne(group);
                rebuildBuiltInGroups();
                emit groupRemoved(GroupPtr(group));
                group->deleteLater();
                break;
            }
        }
    } else if (kind == ContactsWords::Event::GroupOpen) {
        applyGroupOpen(event);
    } else if (kind == ContactsWords::Event::PresenceRequest) {
        // The requester is the contact of that address: a roster contact,
        // else a temporary one named as the request says.
        const QString address = event.data.value(ContactsWords::Field::Address).toString();
        const QString name = event.data.value(ContactsWords::Field::Name).toString();
        ContactPtr contact = getContactByAddress(address, true, true);
        if (!contact) {
            LOG_WARNING() << "A presence request without a usable address is ignored";
            return;
        }
        if (contact->isTemporary() && !name.isEmpty())
            contact->setProperty(Properties::Name, name);
        m_Requests->add(address, name, contact);
    } else if (kind == ContactsWords::Event::RequestRemoved) {
        m_Requests->remove(event.objectId);
    } else if (kind == ContactsWords::Event::FavouriteAdded || kind == ContactsWords::Event::FavouriteRemoved) {
        const int id = event.objectId.toInt();
        m_Favourites.removeAll(id);
        if (kind == ContactsWords::Event::FavouriteAdded)
            m_Favourites.append(id);
        rebuildBuiltInGroups();
        emit favouritesChanged();
    }
}

// --- The groups' open state ---

void Contacts::watchOpen(IGroup* group)
{
    connect(group, &IGroup::openRequested, this, [this, group](bool open) {
        request(ContactsWords::Verb::SetGroupOpen, QString(),
                {{ContactsWords::Field::Group, group->getId()}, {ContactsWords::Field::Open, open}},
                [](const Backend::Reply& reply) {
                    if (!reply.success)
                        LOG_WARNING() << "The group's open state was not kept: " << reply.error;
                });
    });
}

void Contacts::applyGroupOpen(const Backend::Event& event)
{
    QList<IGroup*> all = m_Groups;
    all << m_AllContacts << m_Favorites;
    if (event.kind == ContactsWords::Event::Groups) {
        // At session start: closed are the groups listed, all others open.
        QSet<int> closed;
        for (const QVariant& id : event.data.value(ContactsWords::Field::ClosedGroups).toList())
            closed.insert(id.toInt());
        for (IGroup* group : all)
            group->applyOpen(!closed.contains(group->getId()));
        return;
    }
    const int id = event.data.value(ContactsWords::Field::Group).toInt();
    const bool open = event.data.value(ContactsWords::Field::Open).toBool();
    for (IGroup* group : all) {
        if (group->getId() == id)
            group->applyOpen(open);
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
        if (m_Own && m_Own->serverId() == change.serverId)
            m_Own->getPresence()->update(change.state, change.statusText, change.manual);
        if (IContact* contact = m_Contacts.value(change.serverId)) {
            contact->getPresence()->update(change.state, change.statusText, change.manual);
            changed.append(change.serverId);
        }
    }
    if (!changed.isEmpty())
        emit presencesChanged(changed);
}

void Contacts::applyPresenceDetails(int serverId, const QString& location, qint64 dateMs, const QVariantList& devices)
{
    if (IContact* contact = m_Contacts.value(serverId)) {
        contact->getPresence()->setDetails(location, dateMs, devices);
        emit presenceChanged(serverId);
    }
}

void Contacts::applyPresence(int serverId, int state, const QString& statusText, bool manual)
{
    if (m_Own && m_Own->serverId() == serverId)
        m_Own->getPresence()->update(state, statusText, manual);
    if (IContact* contact = m_Contacts.value(serverId)) {
        contact->getPresence()->update(state, statusText, manual);
        emit presenceChanged(serverId);
    }
}

} // namespace Contacts
} // namespace Vyx
