#include "Contacts.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Models/BlfContactsModel.h>
#include <Vyx/Models/Groups.h>
#include <Vyx/Models/PresenceRequests.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Presence/PresenceData.h>

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <Vyx/Backend/AvatarImage.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Backend/Keys.h>

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;

namespace Vyx {
namespace Contacts {

namespace {

// Ids from this side (temporary contacts, and one a person kept from a
// presence request) start here, where m_NextTemporaryId starts; the back
// end's contacts have the ids below.
const int FirstLocalId = 1000000000;

// A list in a record, to be read: a loop over a list that is not const
// detaches it from the record first, copying every entry (3,333 members of a
// group at 5,000 contacts: half of the groups' event).
const QVariantList listIn(const QVariantMap& record, const QString& field)
{
    return record.value(field).toList();
}

// Most addresses are lower-case ASCII without blanks, a display name or
// parameters: their key is the text after the scheme, given as a view of the
// text (no copy). False for any other address (addressKey() makes its key).
bool plainAddressKey(const QString& text, QStringView* key)
{
    const int size = text.size();
    if (size == 0)
        return false;
    const ushort* chars = text.utf16();
    for (int i = 0; i < size; ++i) {
        const ushort u = chars[i];
        if (u <= ' ' || u > 0x7e || (u >= 'A' && u <= 'Z') || u == '<' || u == ';' || u == '-')
            return false;
    }
    *key = QStringView(text);
    // A scheme ends at the fourth or fifth character.
    const int colon = size > 3 && chars[3] == ':' ? 3 : size > 4 && chars[4] == ':' ? 4 : -1;
    if (colon < 0)
        return true;
    for (const QLatin1String scheme :
         {QLatin1String("sip:"), QLatin1String("sips:"), QLatin1String("tel:"), QLatin1String("xmpp:")}) {
        if (scheme.size() == colon + 1 && key->startsWith(scheme)) {
            *key = key->mid(scheme.size());
            break;
        }
    }
    return true;
}

// "Bob <sip:Bob@Demo.Tavo;transport=tls>" -> "bob@demo.tavo"; "tel:+1 555" -> "+1555".
QString addressKey(QString text)
{
    QStringView plain;
    if (plainAddressKey(text, &plain))
        return plain.size() == text.size() ? text : plain.toString();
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

// The contact card field a record's key names by its number ("12"); 0 for
// any other key (the named fields, anything malformed or out of range).
int numberedKey(const QString& key)
{
    const ushort first = key.isEmpty() ? 0 : key.at(0).unicode();
    if (first < '1' || first > '9')
        return 0;
    bool number = false;
    const int value = key.toInt(&number);
    return number && value < 10000 ? value : 0;
}

// A contact's picture from its record's bytes (none: the default picture);
// bytes that are no acceptable picture leave the default one, logged.
void applyAvatar(IContact* contact, const QByteArray& bytes)
{
    QString refused;
    const QString address = Backend::AvatarImage::dataAddress(bytes, &refused);
    if (!refused.isEmpty())
        LOG_WARNING() << "The picture of contact " << contact->getId() << " is ignored: " << refused;
    contact->getPresence()->setAvatar(address);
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
    connect(m_Own->getPresence(), &Presence::PresenceData::avatarPathChosen, this,
            [this](const QString& path) { setAvatarFile(path); });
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
    // A session without calls reaches people by their chat address only:
    // the contact shows it as it is, not as a call address.
    const bool calls = !channel() || channel()->carries(Backend::Vocabulary::Calls::Area);
    if (phone)
        contact->setProperty(Properties::Phone, key);
    else if (calls)
        contact->setProperty(Properties::Sip, QStringLiteral("sip:") + key);
    else
        contact->setProperty(Properties::Jid, key);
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
        if (contact && m_Contacts.value(contact->getId()) == contact && !contact->isTemporary()) {
            commandRequest(ContactsWords::Verb::Subscribe, QString::number(contact->getId()), QVariantMap());
            return;
        }
        LOG_WARNING() << "No presence request to answer for contact " << (contact ? contact->getId() : -1);
        return;
    }
    request(ContactsWords::Verb::AcceptRequest, address);
}

void Contacts::unsubscribe(IContact* contact)
{
    const QString address = m_Requests->addressOf(contact);
    if (address.isEmpty()) {
        if (contact && m_Contacts.value(contact->getId()) == contact && !contact->isTemporary()) {
            commandRequest(ContactsWords::Verb::Unsubscribe, QString::number(contact->getId()), QVariantMap());
            return;
        }
        LOG_WARNING() << "No presence request to decline for contact " << (contact ? contact->getId() : -1);
        return;
    }
    request(ContactsWords::Verb::DeclineRequest, address);
}

void Contacts::addGroup(const QString& name)
{
    commandRequest(ContactsWords::Verb::AddGroup, QString(), {{ContactsWords::Field::Name, name}});
}

void Contacts::removeGroup(const GroupPtr& group)
{
    if (group && group->getId() != IGroup::AllContactsId && group->getId() != IGroup::FavoritesId)
        commandRequest(ContactsWords::Verb::RemoveGroup, ContactsWords::Value::GroupTarget.arg(group->getId()),
                       QVariantMap());
}

void Contacts::setFavourite(const ContactPtr& contact, bool favourite)
{
    if (contact && !contact->isTemporary() && contact->getId() != 0)
        commandRequest(favourite ? ContactsWords::Verb::AddFavourite : ContactsWords::Verb::RemoveFavourite,
                       QString::number(contact->getId()), QVariantMap());
}

void Contacts::fill(IContact* contact, const QVariantMap& record)
{
    static const QList<QPair<const char*, Properties::Key>> fields{
        {"name", Properties::Name},   {"sip", Properties::Sip},         {"jid", Properties::Jid},
        {"phone", Properties::Phone}, {"mobile", Properties::Mobile},   {"email", Properties::Email},
        {"title", Properties::Title}, {"company", Properties::Company}, {"location", Properties::Location}};
    for (const auto& field : fields) {
        const QString value = record.value(QLatin1String(field.first)).toString();
        if (value.isEmpty() && record.contains(QLatin1String(field.first))
            && !contact->getProperty(field.second).toString().isEmpty())
            contact->setProperty(field.second, QString()); // cleared by an edit
        if (!value.isEmpty()) {
            contact->setProperty(field.second, value);
            const QString key = addressKey(value);
            if (field.second != Properties::Name && field.second != Properties::Title
                && field.second != Properties::Company && field.second != Properties::Location && !key.isEmpty()
                && !m_ByAddress.contains(key))
                m_ByAddress.insert(key, contact->getId());
        }
    }
    // Other properties travel by their key number (the contact card's fields).
    for (auto it = record.constBegin(); it != record.constEnd(); ++it)
        if (const int key = numberedKey(it.key()))
            contact->setProperty(Properties::Key(key), it.value().toString());
    const int state = record.value(ContactsWords::Field::Presence).toInt();
    if (Backend::Vocabulary::Presence::isValidState(state))
        contact->getPresence()->update(state, record.value(ContactsWords::Field::Status).toString(), false);
    contact->getPresence()->setDetails(record.value(ContactsWords::Field::PresenceLocation).toString(),
                                       record.value(ContactsWords::Field::PresenceDate).toLongLong(),
                                       record.value(ContactsWords::Field::Devices).toList());
    const auto avatar = record.constFind(ContactsWords::Field::Avatar);
    if (avatar != record.constEnd())
        applyAvatar(contact, avatar.value().toByteArray());
}

IContact* Contacts::makeContact(int id, const QVariantMap& record)
{
    // What fill() does for a contact that has nothing yet, in one walk of
    // the record: a roster brings thousands of these.
    enum Field { Text, Presence, Status, PresenceLocation, PresenceDate, Devices, ServerId, Avatar };
    struct Known
    {
        Field field;
        Properties::Key key;
    };
    // Looked for by length first: a handful of short names, read for every
    // field of every contact of a roster.
    struct Name
    {
        QLatin1String name;
        Known known;
    };
    static const Name names[]{{QLatin1String("name"), {Text, Properties::Name}},
                              {QLatin1String("sip"), {Text, Properties::Sip}},
                              {QLatin1String("jid"), {Text, Properties::Jid}},
                              {QLatin1String("phone"), {Text, Properties::Phone}},
                              {QLatin1String("mobile"), {Text, Properties::Mobile}},
                              {QLatin1String("email"), {Text, Properties::Email}},
                              {QLatin1String("title"), {Text, Properties::Title}},
                              {QLatin1String("company"), {Text, Properties::Company}},
                              {QLatin1String("location"), {Text, Properties::Location}},
                              {QLatin1String("presence"), {Presence, Properties::Name}},
                              {QLatin1String("status"), {Status, Properties::Name}},
                              {QLatin1String("presence-location"), {PresenceLocation, Properties::Name}},
                              {QLatin1String("presence-date"), {PresenceDate, Properties::Name}},
                              {QLatin1String("devices"), {Devices, Properties::Name}},
                              {QLatin1String("id"), {ServerId, Properties::Name}},
                              {QLatin1String("avatar"), {Avatar, Properties::Name}}};
    const auto knownField = [](const QString& key) -> const Known* {
        for (const Name& each : names) {
            if (each.name.size() == key.size() && each.name == key)
                return &each.known;
        }
        return nullptr;
    };
    // The addresses a contact is found by, the first of a key winning. The
    // chat address first: it is often the call address without its scheme,
    // whose key is then known without a copy.
    static const Properties::Key addresses[]
        = {Properties::Jid, Properties::Sip, Properties::Phone, Properties::Mobile, Properties::Email};

    auto* contact = new IContact(id, this);
    PropertyList::Builder texts;
    QVarLengthArray<QPair<Properties::Key, QString>, 4> numbered;
    int state = 0;
    QString status;
    QString presenceLocation;
    qint64 presenceDate = 0;
    QVariantList devices;
    QByteArray avatar;
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        const Known* field = knownField(it.key());
        if (!field) {
            // Other properties travel by their key number (the contact
            // card's fields); they go over the named ones, as in fill().
            if (const int key = numberedKey(it.key()))
                numbered.append({Properties::Key(key), it.value().toString()});
            continue;
        }
        switch (field->field) {
        case Text: {
            const QString value = it.value().toString();
            if (!value.isEmpty())
                texts.set(field->key, value);
            break;
        }
        case Presence: state = it.value().toInt(); break;
        case Status: status = it.value().toString(); break;
        case PresenceLocation: presenceLocation = it.value().toString(); break;
        case PresenceDate: presenceDate = it.value().toLongLong(); break;
        case Devices: devices = it.value().toList(); break;
        case ServerId: contact->setServerId(it.value().toInt()); break;
        case Avatar: avatar = it.value().toByteArray(); break;
        }
    }
    // The contact's own keys so far: an address whose key it has already is
    // not looked up again.
    QVarLengthArray<QString, 5> keys;
    for (Properties::Key key : addresses) {
        const QString address = texts.value(key);
        if (address.isEmpty())
            continue;
        // The call address that is "sip:" and a key the contact has already
        // (its chat address, most often) is not read through.
        if (std::any_of(keys.cbegin(), keys.cend(), [&address](const QString& known) {
                return address.size() == known.size() + 4 && address.startsWith(QLatin1String("sip:"))
                       && address.endsWith(known);
            }))
            continue;
        QStringView view;
        QString made;
        if (!plainAddressKey(address, &view)) {
            made = addressKey(address);
            view = made;
        }
        if (view.isEmpty() || std::any_of(keys.cbegin(), keys.cend(), [view](const QString& known) {
                return QStringView(known) == view;
            }))
            continue;
        keys.append(!made.isNull() ? made : view.size() == address.size() ? address : view.toString());
        const int size = m_ByAddress.size();
        int& holder = m_ByAddress[keys.last()];
        if (m_ByAddress.size() != size)
            holder = id;
    }
    for (const auto& each : numbered)
        texts.set(each.first, each.second);
    contact->takeProperties(texts.take());
    // Kept by the contact until its presence object is first asked for.
    contact->setInitialPresence(state, status, presenceLocation, presenceDate, devices);
    if (!avatar.isEmpty())
        applyAvatar(contact, avatar);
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
    if (kind == ContactsWords::Event::ContactAdded || kind == ContactsWords::Event::ContactRemoved
        || kind == ContactsWords::Event::ContactChanged || kind == ContactsWords::Event::Avatar
        || kind == ContactsWords::Event::ReadOnly) {
        handleContactEvent(event);
        return;
    }
    if (kind == ContactsWords::Event::Own) {
        m_Own->setServerId(event.objectId.toInt());
        fill(m_Own, event.data);
    } else if (kind == ContactsWords::Event::Groups) {
        for (const QVariant& value : listIn(event.data, ContactsWords::Field::Groups)) {
            const QVariantMap record = value.toMap();
            auto* group = new IGroup(record.value(Backend::Keys::Id).toInt(),
                                     record.value(ContactsWords::Field::Name).toString(), this);
            QList<int> members;
            for (const QVariant& id : listIn(record, ContactsWords::Field::Contacts))
                members.append(id.toInt());
            group->setMembers(members);
            group->applyQValue(qValueOf(record.value(ContactsWords::Field::Q)).value_or(0));
            watchOpen(group);
            watchName(group);
            watchOrder(group);
            m_Groups.append(group);
        }
        sortGroups();
        applyGroupOpen(event);
        m_Favourites.clear();
        for (const QVariant& id : listIn(event.data, ContactsWords::Field::Favourites))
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
        for (const QVariant& value : listIn(event.data, ContactsWords::Field::Contacts)) {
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
        group->applyQValue(qValueOf(event.data.value(ContactsWords::Field::Q)).value_or(0));
        watchOpen(group);
        watchName(group);
        watchOrder(group);
        insertGroup(group);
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
    } else if (kind == ContactsWords::Event::GroupRenamed) {
        const int id = event.objectId.mid(1).toInt();
        for (IGroup* group : qAsConst(m_Groups)) {
            if (group->getId() == id) {
                group->applyName(event.data.value(ContactsWords::Field::Name).toString());
                emit groupRenamed(id);
            }
        }
    } else if (kind == ContactsWords::Event::Subscription) {
        const int id = event.objectId.toInt();
        if (m_Contacts.contains(id))
            emit subscriptionChanged(id, event.data.value(ContactsWords::Field::Subscribed).toBool());
    } else if (kind == ContactsWords::Event::GroupOrder) {
        applyGroupOrder(event);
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

void Contacts::watchName(IGroup* group)
{
    group->setServed(true);
    connect(group, &IGroup::renameRequested, this, [this, group](const QString& name) {
        commandRequest(ContactsWords::Verb::RenameGroup, ContactsWords::Value::GroupTarget.arg(group->getId()),
                       {{ContactsWords::Field::Name, name}});
    });
}

// --- The groups' order ---

void Contacts::watchOrder(IGroup* group)
{
    connect(group, &IGroup::moveRequested, this, [this, group](int move) {
        static const QStringList verbs{ContactsWords::Verb::MoveFirst, ContactsWords::Verb::MoveUp,
                                       ContactsWords::Verb::MoveDown, ContactsWords::Verb::MoveLast};
        if (move < 0 || move >= verbs.size())
            return;
        commandRequest(verbs.at(move), ContactsWords::Value::GroupTarget.arg(group->getId()), QVariantMap());
    });
}

void Contacts::sortGroups()
{
    std::stable_sort(m_Groups.begin(), m_Groups.end(),
                     [](const IGroup* a, const IGroup* b) { return a->qValue() < b->qValue(); });
}

void Contacts::insertGroup(IGroup* group)
{
    int at = 0;
    while (at < m_Groups.size() && m_Groups.at(at)->qValue() <= group->qValue())
        ++at;
    m_Groups.insert(at, group);
}

void Contacts::applyGroupOrder(const Backend::Event& event)
{
    // Every value is checked before any is taken: a record that names no
    // group of the user's, or carries no usable number, is left out.
    QList<QPair<IGroup*, int>> changes;
    for (const QVariant& value : listIn(event.data, ContactsWords::Field::Groups)) {
        const QVariantMap record = value.toMap();
        const std::optional<int> q = qValueOf(record.value(ContactsWords::Field::Q));
        const int id = record.value(Backend::Keys::Id).toInt();
        IGroup* group = nullptr;
        for (IGroup* candidate : qAsConst(m_Groups)) {
            if (candidate->getId() == id)
                group = candidate;
        }
        if (!group || !q) {
            LOG_WARNING() << "A group order entry without a known group or a q value is ignored";
            continue;
        }
        if (*q != group->qValue())
            changes.append({group, *q});
    }
    if (changes.isEmpty())
        return;
    QHash<const IGroup*, int> next;
    for (const auto& change : qAsConst(changes))
        next.insert(change.first, change.second);
    std::stable_sort(m_Groups.begin(), m_Groups.end(), [&next](const IGroup* a, const IGroup* b) {
        return next.value(a, a->qValue()) < next.value(b, b->qValue());
    });
    // The list stands in its new order before any group tells its change.
    for (const auto& change : qAsConst(changes))
        change.first->applyQValue(change.second);
    emit groupsReordered();
}

std::optional<int> Contacts::qValueOf(const QVariant& value)
{
    // A whole number in int's range; a fraction is cut, a value beyond
    // the range held at its end.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number) || !value.isValid())
        return std::nullopt;
    const double bounded
        = qBound(double(std::numeric_limits<int>::min()), std::trunc(number), double(std::numeric_limits<int>::max()));
    return int(bounded);
}

void Contacts::applyGroupOpen(const Backend::Event& event)
{
    QList<IGroup*> all = m_Groups;
    all << m_AllContacts << m_Favorites;
    if (event.kind == ContactsWords::Event::Groups) {
        // At session start: closed are the groups listed, all others open.
        QSet<int> closed;
        for (const QVariant& id : listIn(event.data, ContactsWords::Field::ClosedGroups))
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

// Contact commands.

namespace {

// Field names of the envelope for the properties a Contact of the service
// carries; other properties travel by their key number.
QString fieldOf(Properties::Key key)
{
    switch (key) {
    case Properties::Name: return ContactsWords::Field::Name;
    case Properties::Sip: return ContactsWords::Field::Sip;
    case Properties::Jid: return ContactsWords::Field::Jid;
    case Properties::Phone: return ContactsWords::Field::Phone;
    case Properties::Mobile: return ContactsWords::Field::Mobile;
    case Properties::Email: return ContactsWords::Field::Email;
    case Properties::Title: return ContactsWords::Field::Title;
    case Properties::Company: return ContactsWords::Field::Company;
    case Properties::Location: return ContactsWords::Field::Location;
    default: return QString::number(int(key));
    }
}

QVariantMap propertiesRecord(const QMap<Properties::Key, QVariant>& properties)
{
    QVariantMap record;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (it.key() != Properties::None)
            record.insert(fieldOf(it.key()), it.value().toString());
    }
    return record;
}

QVariantList idList(const QList<int>& ids)
{
    QVariantList list;
    for (int id : ids)
        list.append(id);
    return list;
}

} // namespace

void Contacts::commandRequest(const QString& verb, const QString& target, const QVariantMap& arguments,
                              QObject* context, AddDone done)
{
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    request(verb, target, arguments, [this, verb, guard, hasContext, done](const Backend::Reply& reply) {
        if (!reply.success) {
            LOG_WARNING() << "Contacts: " << verb << " refused: " << reply.error;
            emit commandRefused(verb, reply.error);
        }
        if (!done || (hasContext && !guard))
            return;
        done(reply.success ? reply.data.value(Backend::Keys::Id).toInt() : 0,
             reply.success ? QString() : reply.data.value(ContactsWords::Field::Error, reply.error).toString());
    });
}

void Contacts::addContact(const QMap<Properties::Key, QVariant>& properties, const QList<int>& groupIds,
                          QObject* context, AddDone done)
{
    commandRequest(ContactsWords::Verb::AddContact, QString(),
                   {{ContactsWords::Field::Properties, propertiesRecord(properties)},
                    {ContactsWords::Field::Groups, idList(groupIds)}},
                   context, std::move(done));
}

void Contacts::removeContact(const ContactPtr& contact)
{
    if (!contact || contact->isTemporary() || contact->getId() == 0 || getContactEntry(contact.data()) != contact)
        return;
    removeContacts({contact->getId()});
}

void Contacts::removeContacts(const QList<int>& ids)
{
    QList<int> known;
    for (int id : ids) {
        const IContact* contact = m_Contacts.value(id);
        if (contact && !contact->isTemporary() && !known.contains(id))
            known.append(id);
    }
    if (!known.isEmpty())
        commandRequest(ContactsWords::Verb::RemoveContacts, QString(), {{ContactsWords::Field::Ids, idList(known)}});
}

void Contacts::addToGroup(int groupId, const QList<int>& ids)
{
    if (groupId == IGroup::FavoritesId) {
        for (int id : ids)
            setFavourite(getContact(id), true);
        return;
    }
    if (!ids.isEmpty() && groupId != IGroup::AllContactsId)
        commandRequest(ContactsWords::Verb::AddToGroup, QString(),
                       {{ContactsWords::Field::Group, groupId}, {ContactsWords::Field::Ids, idList(ids)}});
}

void Contacts::removeFromGroup(int groupId, const QList<int>& ids)
{
    if (groupId == IGroup::FavoritesId) {
        for (int id : ids)
            setFavourite(getContact(id), false);
        return;
    }
    if (!ids.isEmpty() && groupId != IGroup::AllContactsId)
        commandRequest(ContactsWords::Verb::RemoveFromGroup, QString(),
                       {{ContactsWords::Field::Group, groupId}, {ContactsWords::Field::Ids, idList(ids)}});
}

void Contacts::updateContact(int id, const QMap<Properties::Key, QVariant>& properties, QObject* context, AddDone done)
{
    commandRequest(ContactsWords::Verb::UpdateContact, QString::number(id),
                   {{ContactsWords::Field::Properties, propertiesRecord(properties)}}, context, std::move(done));
}

QString Contacts::setAvatarFile(const QString& path)
{
    if (path.isEmpty()) {
        clearAvatar();
        return QString();
    }
    QFile file(path);
    QString refused;
    if (!file.open(QIODevice::ReadOnly)) {
        refused = QStringLiteral("the file cannot be read");
    } else if (file.size() > Backend::AvatarImage::MaxBytes) {
        refused = QStringLiteral("the picture is larger than 1 MiB");
    } else {
        // One byte more than allowed: a file that grows while read is refused too.
        const QByteArray bytes = file.read(Backend::AvatarImage::MaxBytes + 1);
        const Backend::AvatarImage::Info info = Backend::AvatarImage::inspect(bytes);
        if (info.error.isEmpty()) {
            commandRequest(ContactsWords::Verb::SetAvatar, QString(),
                           {{ContactsWords::Field::Bytes, bytes}, {ContactsWords::Field::Type, info.type}});
            return QString();
        }
        refused = info.error;
    }
    LOG_WARNING() << "Own picture not changed: " << refused;
    emit avatarRefused(refused);
    return refused;
}

void Contacts::clearAvatar()
{
    commandRequest(ContactsWords::Verb::ClearAvatar, QString(), QVariantMap());
}

ContactPtr Contacts::getContactByJid(const QString& jid) const
{
    const QString key = addressKey(jid);
    if (key.isEmpty())
        return ContactPtr();
    for (int id : m_Order) {
        IContact* contact = m_Contacts.value(id);
        if (contact && !contact->isTemporary() && addressKey(contact->getJid()) == key)
            return ContactPtr(contact);
    }
    return ContactPtr();
}

ContactPtr Contacts::getSimilarContact(const IContact* contact) const
{
    if (!contact)
        return ContactPtr();
    for (Properties::Key key : {Properties::Jid, Properties::Sip, Properties::Phone}) {
        const QString wanted = addressKey(contact->getProperty(key).toString());
        if (wanted.isEmpty())
            continue;
        for (int id : m_Order) {
            IContact* candidate = m_Contacts.value(id);
            if (candidate && candidate != contact && !candidate->isTemporary()
                && addressKey(candidate->getProperty(key).toString()) == wanted)
                return ContactPtr(candidate);
        }
    }
    return ContactPtr();
}

void Contacts::indexAddresses(IContact* contact)
{
    for (Properties::Key key :
         {Properties::Sip, Properties::Jid, Properties::Phone, Properties::Mobile, Properties::Email}) {
        const QString address = addressKey(contact->getProperty(key).toString());
        if (!address.isEmpty()) {
            const auto it = m_ByAddress.constFind(address);
            const IContact* holder = it == m_ByAddress.constEnd() ? nullptr : m_Contacts.value(it.value());
            // A roster contact takes its address from one made on this side
            // (a requester kept on accepting, say): lookups by address then
            // find the contact whose presence and changes the back end tells.
            const bool fromRoster = contact->getId() < FirstLocalId && contact->getId() > 0;
            if (!holder || holder->isTemporary() || (fromRoster && it.value() >= FirstLocalId))
                m_ByAddress.insert(address, contact->getId());
        }
    }
}

IContact* Contacts::localContactFor(const QVariantMap& record) const
{
    for (const char* field : {"jid", "sip", "phone", "mobile", "email"}) {
        const QString key = addressKey(record.value(QLatin1String(field)).toString());
        if (key.isEmpty())
            continue;
        const auto it = m_ByAddress.constFind(key);
        // Made here: temporary, or kept by the user's accepting its request
        // before the list had it.
        if (it != m_ByAddress.constEnd() && it.value() >= FirstLocalId)
            if (IContact* holder = m_Contacts.value(it.value()))
                return holder;
    }
    return nullptr;
}

void Contacts::adoptAs(IContact* contact, int id, const QVariantMap& record)
{
    const int old = contact->getId();
    m_Contacts.remove(old);
    m_Order.removeAll(old);
    for (auto it = m_ByAddress.begin(); it != m_ByAddress.end(); ++it) {
        if (it.value() == old)
            it.value() = id;
    }
    contact->setId(id);
    contact->setTemporary(false);
    fill(contact, record);
    LOG_INFO() << "Contact " << old << " made on this side is the listed contact " << id << " now";
}

void Contacts::handleContactEvent(const Backend::Event& event)
{
    const QString& kind = event.kind;
    if (kind == ContactsWords::Event::ReadOnly) {
        const bool readOnly = event.data.value(ContactsWords::Field::ReadOnly).toBool();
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
    if (!number || id <= 0)
        return;
    // The user's groups holding the contact, as the service tells them.
    const auto applyGroups = [this, id, &event]() {
        if (!event.data.contains(ContactsWords::Field::Groups))
            return false;
        QList<int> wanted;
        for (const QVariant& value : listIn(event.data, ContactsWords::Field::Groups))
            wanted.append(value.toInt());
        bool changed = false;
        for (IGroup* group : m_Groups) {
            QList<int> members = group->members();
            const bool in = members.contains(id);
            if (in == wanted.contains(group->getId()))
                continue;
            if (in)
                members.removeAll(id);
            else
                members.append(id);
            group->setMembers(members);
            changed = true;
        }
        return changed;
    };
    if (kind == ContactsWords::Event::ContactAdded) {
        IContact* contact = m_Contacts.value(id);
        if (contact && !contact->isTemporary())
            return;
        if (contact) { // a temporary contact had the id: it stays as it is
            m_Contacts.remove(id);
            m_Order.removeAll(id);
        }
        if (IContact* known = localContactFor(event.data)) {
            adoptAs(known, id, event.data);
            contact = known;
        } else {
            contact = makeContact(id, event.data);
        }
        m_Contacts.insert(id, contact);
        m_Order.append(id);
        indexAddresses(contact);
        applyGroups();
        rebuildBuiltInGroups();
        emit contactAdded(id);
        emit membershipsChanged();
        // Then the contact itself tells it: the views that took it up on
        // the manager's word (a session's participant) show it as added.
        emit contact->contactAdded();
    } else if (kind == ContactsWords::Event::ContactRemoved) {
        IContact* contact = m_Contacts.value(id);
        if (!contact || contact->isTemporary())
            return;
        emit contactRemoved(id);
        m_Contacts.remove(id);
        m_Order.removeAll(id);
        for (auto it = m_ByAddress.begin(); it != m_ByAddress.end();) {
            if (it.value() == id)
                it = m_ByAddress.erase(it);
            else
                ++it;
        }
        for (IGroup* group : m_Groups) {
            if (group->members().contains(id)) {
                QList<int> members = group->members();
                members.removeAll(id);
                group->setMembers(members);
            }
        }
        m_Favourites.removeAll(id);
        rebuildBuiltInGroups();
        emit membershipsChanged();
        contact->deleteLater();
    } else if (kind == ContactsWords::Event::ContactChanged) {
        IContact* contact = m_Contacts.value(id);
        if (!contact || contact->isTemporary())
            return;
        fill(contact, event.data);
        indexAddresses(contact);
        emit contactChanged(id);
        if (applyGroups()) {
            rebuildBuiltInGroups();
            emit membershipsChanged();
        }
    }
}

} // namespace Contacts
} // namespace Vyx
