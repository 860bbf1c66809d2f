#include "XmppChannel.h"

#include "XmppArchive.h"
#include "XmppPresenceTable.h"
#include "XmppRooms.h"
#include "XmppText.h"

#include <Vyx/Backend/AvatarImage.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Vocabulary/Presence.h>

#include <Hyl/Core/Logging/Log.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QTimer>
#include <QUuid>

#include <QXmppClient.h>
#include <QXmppElement.h>
#include <QXmppMessage.h>
#include <QXmppPresence.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

namespace Vyx {
namespace Xmpp {

namespace ContactsWords = Backend::Vocabulary::Contacts;
namespace PresenceWords = Backend::Vocabulary::Presence;
namespace ChatsWords = Backend::Vocabulary::Chats;

namespace {

// The contact list's slices, as the embedded service sends them.
const int BatchSize = 250;
// Longest text taken from a peer into a name, group or status (the rest is
// cut; the whole stays on the server).
const int MaxNameLength = 1024;
const int MaxStatusLength = 4096;
// The longest message text sent (the chats area's limit).
const int MaxTextLength = 64 * 1024;

PresenceTable::Show showOf(const QXmppPresence& presence)
{
    if (presence.type() != QXmppPresence::Available)
        return PresenceTable::Show::Unavailable;
    switch (presence.availableStatusType()) {
    case QXmppPresence::Away: return PresenceTable::Show::Away;
    case QXmppPresence::XA: return PresenceTable::Show::ExtendedAway;
    case QXmppPresence::DND: return PresenceTable::Show::DoNotDisturb;
    case QXmppPresence::Chat: return PresenceTable::Show::Chat;
    default: return PresenceTable::Show::Online;
    }
}

QXmppPresence::AvailableStatusType statusTypeOf(PresenceTable::Show show)
{
    switch (show) {
    case PresenceTable::Show::Away: return QXmppPresence::Away;
    case PresenceTable::Show::ExtendedAway: return QXmppPresence::XA;
    case PresenceTable::Show::DoNotDisturb: return QXmppPresence::DND;
    case PresenceTable::Show::Chat: return QXmppPresence::Chat;
    default: return QXmppPresence::Online;
    }
}

} // namespace

XmppChannel::XmppChannel(QXmppClient* client, const QString& account, QObject* parent)
    : Channel(parent)
    , m_Client(client)
    , m_Account(account.toLower())
{
    CHECK_RETURN(client);
    m_Roster = client->findExtension<QXmppRosterManager>();
    if (m_Roster) {
        connect(m_Roster, &QXmppRosterManager::rosterReceived, this, &XmppChannel::onRosterReceived);
        connect(m_Roster, &QXmppRosterManager::presenceChanged, this, &XmppChannel::onPresenceChanged);
        connect(m_Roster, &QXmppRosterManager::subscriptionReceived, this, &XmppChannel::onSubscriptionReceived);
        connect(m_Roster, &QXmppRosterManager::itemAdded, this,
                [this](const QString& jid) { onItem(jid, ContactsWords::Event::ContactAdded); });
        connect(m_Roster, &QXmppRosterManager::itemChanged, this,
                [this](const QString& jid) { onItem(jid, ContactsWords::Event::ContactChanged); });
        connect(m_Roster, &QXmppRosterManager::itemRemoved, this,
                [this](const QString& jid) { onItem(jid, ContactsWords::Event::ContactRemoved); });
    } else {
        LOG_ERROR() << "XMPP: the client has no roster manager; contacts and presence stay empty";
    }
    connect(client, &QXmppClient::messageReceived, this, &XmppChannel::onMessage);
    m_Rooms = new XmppRooms(
        client, m_Account, [this](const Backend::Event& told) { receiveEvent(told); }, this);
    m_Archive = new XmppArchive(
        client, m_Account,
        [this](const QXmppMessage& message, const QString& peer, bool sent, bool archived) {
            if (!m_Rooms->isRoom(peer)) // copies of private chats through rooms are left out
                tellMessage(message, peer, sent, archived);
        },
        this);
    // The controllers join after the channel is made: what a session starts
    // with follows from the event loop.
    later([this] { sendOpening(); });
}

XmppChannel::~XmppChannel() = default;

QString XmppChannel::chatIdOf(const QString& peer)
{
    return QStringLiteral("chat:") + peer;
}

QString XmppChannel::sessionIdOf(const QString& peer)
{
    return QStringLiteral("xmpp-session:") + peer;
}

QStringList XmppChannel::carriedAreas()
{
    return {ContactsWords::Area, PresenceWords::Area, ChatsWords::Area};
}

bool XmppChannel::carries(const QString& area) const
{
    return carriedAreas().contains(area);
}

void XmppChannel::later(std::function<void()> work)
{
    QTimer::singleShot(0, this, std::move(work));
}

void XmppChannel::event(const QString& area, const QString& kind, const QString& objectId, const QVariantMap& data)
{
    receiveEvent(Backend::Event{area, kind, objectId, data});
}

bool XmppChannel::transmit(const Backend::Request& request)
{
    if (!m_Client || !m_Client->isConnected())
        return false;
    if (request.area == ChatsWords::Area && XmppRooms::isRoomRequest(request)) {
        m_Rooms->handle(request, [this, id = request.id, verb = request.verb](Backend::Reply answer) {
            answer.id = id;
            if (!answer.success)
                LOG_WARNING() << "XMPP: chats/" << verb << " refused: " << answer.error;
            later([this, answer] { receiveReply(answer); });
        });
        return true;
    }
    Backend::Reply answer;
    if (request.area == ContactsWords::Area)
        answer = contacts(request);
    else if (request.area == PresenceWords::Area)
        answer = presence(request);
    else if (request.area == ChatsWords::Area)
        answer = chats(request);
    else
        return false;
    answer.id = request.id;
    if (!answer.success)
        LOG_WARNING() << "XMPP: " << request.area << "/" << request.verb << " refused: " << answer.error;
    later([this, answer] { receiveReply(answer); });
    return true;
}

namespace {

Backend::Reply ok(const QVariantMap& data = QVariantMap())
{
    return Backend::Reply{0, true, QString(), data};
}

Backend::Reply refused(const QString& why)
{
    return Backend::Reply{0, false, why, QVariantMap()};
}

Backend::Reply notOffered(const Backend::Request& request)
{
    return refused(QStringLiteral("%1/%2 is not offered over XMPP").arg(request.area, request.verb.left(64)));
}

} // namespace

// ---- contacts -------------------------------------------------------------

int XmppChannel::idOf(const QString& bareJid)
{
    const QString key = bareJid.toLower();
    auto it = m_Ids.find(key);
    if (it == m_Ids.end())
        it = m_Ids.insert(key, m_NextId++);
    return it.value();
}

int XmppChannel::groupIdOf(const QString& name)
{
    auto it = m_GroupIds.find(name);
    if (it == m_GroupIds.end())
        it = m_GroupIds.insert(name, m_NextGroupId++);
    return it.value();
}

QPair<int, QString> XmppChannel::presenceOf(const QString& bareJid) const
{
    if (!m_Roster)
        return {PresenceTable::fromXmpp(PresenceTable::Show::Unavailable), QString()};
    const QMap<QString, QXmppPresence> all = m_Roster->getAllPresencesForBareJid(bareJid);
    const QXmppPresence* best = nullptr;
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->type() != QXmppPresence::Available)
            continue;
        if (!best || it->priority() > best->priority())
            best = &it.value();
    }
    if (!best)
        return {PresenceTable::fromXmpp(PresenceTable::Show::Unavailable), QString()};
    return {PresenceTable::fromXmpp(showOf(*best)),
            Text::plainLogged(best->statusText(), MaxStatusLength, "a status", bareJid)};
}

QVariantMap XmppChannel::contactRecord(const QString& bareJid)
{
    const QXmppRosterIq::Item item = m_Roster ? m_Roster->getRosterEntry(bareJid) : QXmppRosterIq::Item();
    const auto presence = presenceOf(bareJid);
    QString name = Text::plainLogged(item.name(), MaxNameLength, "a roster name", bareJid);
    if (name.isEmpty() && m_NameOf)
        name = Text::plainLogged(m_NameOf(bareJid.toLower()), MaxNameLength, "a name", bareJid);
    const auto subscription = item.subscriptionType();
    QVariantMap record{{Backend::Keys::Id, idOf(bareJid)},
                       {ContactsWords::Field::Name, name.isEmpty() ? bareJid : name},
                       {ContactsWords::Field::Jid, bareJid},
                       {ContactsWords::Field::Presence, presence.first},
                       {ContactsWords::Field::Status, presence.second},
                       // The contact may watch the user's presence.
                       {ContactsWords::Field::Subscribed,
                        subscription == QXmppRosterIq::Item::From || subscription == QXmppRosterIq::Item::Both}};
    if (m_PhotoOf) {
        const QByteArray photo = m_PhotoOf(bareJid.toLower());
        if (!photo.isEmpty())
            record.insert(ContactsWords::Field::Avatar, photo);
    }
    return record;
}

void XmppChannel::sendOpening()
{
    if (m_Opened)
        return;
    m_Opened = true;
    event(ContactsWords::Area, ContactsWords::Event::Own, QStringLiteral("0"),
          {{Backend::Keys::Id, 0},
           {ContactsWords::Field::Name, m_Account},
           {ContactsWords::Field::Jid, m_Account},
           {ContactsWords::Field::Presence, m_OwnState},
           {ContactsWords::Field::Status, m_OwnStatus}});
    if (m_Roster && m_Roster->isRosterReceived())
        sendRoster();
}

void XmppChannel::onRosterReceived()
{
    if (m_Opened && !m_RosterSent) {
        sendRoster();
        return;
    }
    // Signed in again after a lost connection: what the contacts show now
    // comes anew (the presences told before the drop are gone).
    if (m_RosterSent) {
        for (auto it = m_Ids.cbegin(); it != m_Ids.cend(); ++it)
            m_ChangedPresence.insert(it.key());
        if (!m_FlushQueued && !m_ChangedPresence.isEmpty()) {
            m_FlushQueued = true;
            later([this] { flushPresence(); });
        }
    }
}

void XmppChannel::sendRoster()
{
    m_RosterSent = true;
    const QStringList jids = m_Roster->getRosterBareJids();
    // Groups first, with their members, as the contact list expects them.
    QMap<QString, QVariantList> members;
    for (const QString& jid : jids) {
        for (const QString& group : m_Roster->getRosterEntry(jid).groups()) {
            const QString name = Text::plainLogged(group, MaxNameLength, "a group's name", jid);
            if (!name.isEmpty())
                members[name].append(idOf(jid));
        }
    }
    QVariantList groups;
    for (auto it = members.begin(); it != members.end(); ++it) {
        m_ToldGroups.insert(it.key());
        m_GroupOrder.append(it.key());
        groups.append(QVariantMap{{Backend::Keys::Id, groupIdOf(it.key())},
                                  {ContactsWords::Field::Name, it.key()},
                                  {ContactsWords::Field::Contacts, it.value()},
                                  {ContactsWords::Field::Q, m_GroupOrder.size()}});
    }
    event(ContactsWords::Area, ContactsWords::Event::Groups, QString(),
          {{ContactsWords::Field::Groups, groups},
           {ContactsWords::Field::Favourites, QVariantList()},
           {ContactsWords::Field::Count, jids.size()},
           {ContactsWords::Field::ClosedGroups, QVariantList()}});
    // The roster in slices, each in a pass of its own.
    sendRosterSlice(std::make_shared<const QStringList>(jids), 0);
}

void XmppChannel::sendRosterSlice(const std::shared_ptr<const QStringList>& jids, int from)
{
    QVariantList batch;
    int index = from;
    for (; index < jids->size() && batch.size() < BatchSize; ++index)
        batch.append(contactRecord(jids->at(index)));
    if (!batch.isEmpty())
        event(ContactsWords::Area, ContactsWords::Event::Batch, QString(), {{ContactsWords::Field::Contacts, batch}});
    if (index < jids->size())
        later([this, jids, index] { sendRosterSlice(jids, index); });
    else
        event(ContactsWords::Area, ContactsWords::Event::Complete, QString(),
              {{ContactsWords::Field::Count, jids->size()}});
}

void XmppChannel::onItem(const QString& bareJid, const QString& kind)
{
    if (!m_RosterSent)
        return;
    const int id = idOf(bareJid);
    if (kind == ContactsWords::Event::ContactRemoved) {
        event(ContactsWords::Area, kind, QString::number(id), {{Backend::Keys::Id, id}});
        dropEmptyGroups();
        return;
    }
    // A group the contact list does not know yet comes before its member.
    const QSet<QString> names = groupsOf(bareJid);
    tellNewGroups(names);
    QVariantMap record = contactRecord(bareJid);
    // A change may take the picture away.
    if (m_PhotoOf && !record.contains(ContactsWords::Field::Avatar))
        record.insert(ContactsWords::Field::Avatar, QByteArray());
    QVariantList groups;
    for (const QString& name : names)
        groups.append(groupIdOf(name));
    record.insert(ContactsWords::Field::Groups, groups);
    event(ContactsWords::Area, kind, QString::number(id), record);
    dropEmptyGroups();
}

QString XmppChannel::rosterJidOf(int id) const
{
    const QString key = m_Ids.key(id);
    if (key.isEmpty() || !m_Roster)
        return QString();
    for (const QString& jid : m_Roster->getRosterBareJids())
        if (jid.toLower() == key)
            return jid;
    return QString();
}

QSet<QString> XmppChannel::groupsOf(const QString& bareJid) const
{
    QSet<QString> names;
    if (!m_Roster)
        return names;
    for (const QString& group : m_Roster->getRosterEntry(bareJid).groups()) {
        const QString name = Text::plain(group, MaxNameLength);
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

void XmppChannel::editGroups(const QString& bareJid, const QSet<QString>& groups)
{
    // A roster set of the whole item: the name goes along unchanged.
    m_Roster->addItem(bareJid, m_Roster->getRosterEntry(bareJid).name(), groups);
}

void XmppChannel::tellNewGroups(const QSet<QString>& names)
{
    for (const QString& name : names) {
        if (m_ToldGroups.contains(name))
            continue;
        m_ToldGroups.insert(name);
        m_GroupOrder.append(name);
        const int id = groupIdOf(name);
        event(ContactsWords::Area, ContactsWords::Event::GroupAdded, ContactsWords::Value::GroupTarget.arg(id),
              {{Backend::Keys::Id, id},
               {ContactsWords::Field::Name, name},
               {ContactsWords::Field::Contacts, QVariantList()},
               {ContactsWords::Field::Q, m_GroupOrder.size()}});
    }
}

void XmppChannel::dropEmptyGroups()
{
    if (!m_Roster)
        return;
    QSet<QString> used;
    for (const QString& jid : m_Roster->getRosterBareJids())
        used.unite(groupsOf(jid));
    const QSet<QString> told = m_ToldGroups;
    for (const QString& name : told) {
        if (used.contains(name) || m_OwnGroups.contains(name))
            continue;
        m_ToldGroups.remove(name);
        m_GroupOrder.removeAll(name);
        event(ContactsWords::Area, ContactsWords::Event::GroupRemoved,
              ContactsWords::Value::GroupTarget.arg(groupIdOf(name)), QVariantMap());
    }
}

Backend::Reply XmppChannel::groups(const Backend::Request& request)
{
    const QString& verb = request.verb;
    if (!m_Roster)
        return refused(QStringLiteral("no roster"));
    // A group of the list by its id ("g<id>" or the number).
    const auto groupNamed = [this](const QVariant& value) {
        bool number = false;
        int id = value.toInt(&number);
        if (!number && value.toString().startsWith(QLatin1Char('g')))
            id = value.toString().mid(1).toInt(&number);
        const QString name = number ? m_GroupIds.key(id) : QString();
        return m_ToldGroups.contains(name) ? name : QString();
    };
    const auto nameRefused = [](const QString& reason) {
        return Backend::Reply{0, false, reason, {{ContactsWords::Field::Error, reason}}};
    };
    if (verb == ContactsWords::Verb::AddGroup || verb == ContactsWords::Verb::RenameGroup) {
        const QString name
            = Text::plain(request.arguments.value(ContactsWords::Field::Name).toString(), MaxNameLength + 1)
                  .simplified();
        if (name.isEmpty() || name.size() > 256)
            return refused(QStringLiteral("a group needs a name of 1 to 256 characters"));
        const QString old = verb == ContactsWords::Verb::RenameGroup ? groupNamed(request.target) : QString();
        if (verb == ContactsWords::Verb::RenameGroup && old.isEmpty())
            return refused(QStringLiteral("no group %1").arg(request.target.left(64)));
        if (name == old)
            return ok();
        if (m_ToldGroups.contains(name))
            return nameRefused(ContactsWords::Value::GroupExists);
        if (verb == ContactsWords::Verb::AddGroup) {
            m_OwnGroups.insert(name);
            const int id = groupIdOf(name);
            m_ToldGroups.insert(name);
            m_GroupOrder.append(name);
            later([this, id, name, q = m_GroupOrder.size()] {
                event(ContactsWords::Area, ContactsWords::Event::GroupAdded, ContactsWords::Value::GroupTarget.arg(id),
                      {{Backend::Keys::Id, id},
                       {ContactsWords::Field::Name, name},
                       {ContactsWords::Field::Contacts, QVariantList()},
                       {ContactsWords::Field::Q, q}});
            });
            return ok({{ContactsWords::Field::Group, ContactsWords::Value::GroupTarget.arg(id)}});
        }
        // The group keeps its id under the new name: the members' pushes
        // find it there.
        const int id = groupIdOf(old);
        m_GroupIds.remove(old);
        m_GroupIds.insert(name, id);
        m_ToldGroups.remove(old);
        m_ToldGroups.insert(name);
        const int place = m_GroupOrder.indexOf(old);
        if (place >= 0)
            m_GroupOrder[place] = name;
        // Kept while the members' pushes are on their way.
        m_OwnGroups.remove(old);
        m_OwnGroups.insert(name);
        for (const QString& jid : m_Roster->getRosterBareJids()) {
            QSet<QString> names = groupsOf(jid);
            if (names.remove(old))
                editGroups(jid, names << name);
        }
        later([this, id, name] {
            event(ContactsWords::Area, ContactsWords::Event::GroupRenamed, ContactsWords::Value::GroupTarget.arg(id),
                  {{ContactsWords::Field::Name, name}});
        });
        return ok();
    }
    if (verb == ContactsWords::Verb::RemoveGroup) {
        const QString name = groupNamed(request.target);
        if (name.isEmpty())
            return refused(QStringLiteral("no group %1").arg(request.target.left(64)));
        m_ToldGroups.remove(name);
        m_OwnGroups.remove(name);
        m_GroupOrder.removeAll(name);
        for (const QString& jid : m_Roster->getRosterBareJids()) {
            QSet<QString> names = groupsOf(jid);
            if (names.remove(name))
                editGroups(jid, names);
        }
        const QString target = ContactsWords::Value::GroupTarget.arg(groupIdOf(name));
        later(
            [this, target] { event(ContactsWords::Area, ContactsWords::Event::GroupRemoved, target, QVariantMap()); });
        return ok();
    }
    if (verb == ContactsWords::Verb::MoveFirst || verb == ContactsWords::Verb::MoveUp
        || verb == ContactsWords::Verb::MoveDown || verb == ContactsWords::Verb::MoveLast) {
        const int at = m_GroupOrder.indexOf(groupNamed(request.target));
        if (at < 0)
            return refused(QStringLiteral("no group %1").arg(request.target.left(64)));
        const int last = m_GroupOrder.size() - 1;
        const int to = verb == ContactsWords::Verb::MoveFirst  ? 0
                       : verb == ContactsWords::Verb::MoveUp   ? qMax(0, at - 1)
                       : verb == ContactsWords::Verb::MoveDown ? qMin(last, at + 1)
                                                               : last;
        if (to == at)
            return ok();
        m_GroupOrder.move(at, to);
        QVariantList order;
        for (int i = 0; i < m_GroupOrder.size(); ++i)
            order.append(
                QVariantMap{{Backend::Keys::Id, groupIdOf(m_GroupOrder.at(i))}, {ContactsWords::Field::Q, i + 1}});
        later([this, order] {
            event(ContactsWords::Area, ContactsWords::Event::GroupOrder, QString(),
                  {{ContactsWords::Field::Groups, order}});
        });
        return ok();
    }
    // add-to-group and remove-from-group
    const QString name = groupNamed(request.arguments.value(ContactsWords::Field::Group));
    if (name.isEmpty())
        return refused(QStringLiteral("no group %1")
                           .arg(request.arguments.value(ContactsWords::Field::Group).toString().left(64)));
    const bool add = verb == ContactsWords::Verb::AddToGroup;
    int edited = 0;
    for (const QVariant& value : request.arguments.value(ContactsWords::Field::Ids).toList()) {
        const QString jid = rosterJidOf(value.toInt());
        if (jid.isEmpty())
            continue;
        QSet<QString> names = groupsOf(jid);
        if (add == names.contains(name))
            continue;
        if (add)
            names.insert(name);
        else
            names.remove(name);
        editGroups(jid, names);
        ++edited;
    }
    if (!add)
        m_OwnGroups.insert(name); // emptied here: it stays for the session
    if (edited == 0)
        LOG_INFO() << "XMPP: no roster entry to " << (add ? "add to" : "take out of") << " a group";
    return ok();
}

void XmppChannel::refreshContact(const QString& bareJid)
{
    if (m_Roster && m_Roster->getRosterBareJids().contains(bareJid, Qt::CaseInsensitive))
        onItem(bareJid, ContactsWords::Event::ContactChanged);
}

void XmppChannel::setOwnPhotoHash(const QString& hash)
{
    if (hash == m_OwnPhotoHash && hash.isNull() == m_OwnPhotoHash.isNull())
        return;
    m_OwnPhotoHash = hash;
    if (m_Client && m_Client->isConnected())
        publishOwn();
}

void XmppChannel::tellOwnAvatar(const QByteArray& bytes)
{
    const Backend::AvatarImage::Info info = Backend::AvatarImage::inspect(bytes);
    event(ContactsWords::Area, ContactsWords::Event::Avatar, QString(),
          {{ContactsWords::Field::Bytes, info.error.isEmpty() ? bytes : QByteArray()},
           {ContactsWords::Field::Type, info.type}});
}

void XmppChannel::onSubscriptionReceived(const QString& bareJid)
{
    const QString address = Text::plainLogged(bareJid, MaxNameLength, "an address", bareJid);
    LOG_INFO() << "XMPP: " << address << " asks to see the user's presence";
    event(ContactsWords::Area, ContactsWords::Event::PresenceRequest, address,
          {{ContactsWords::Field::Address, address},
           {ContactsWords::Field::Name, m_Roster ? Text::plainLogged(m_Roster->getRosterEntry(bareJid).name(),
                                                                     MaxNameLength, "a roster name", address)
                                                 : QString()}});
}

Backend::Reply XmppChannel::contacts(const Backend::Request& request)
{
    const QString& verb = request.verb;
    if (verb == ContactsWords::Verb::AcceptRequest || verb == ContactsWords::Verb::DeclineRequest) {
        const QString address = request.target.trimmed();
        if (address.isEmpty() || !m_Roster)
            return refused(QStringLiteral("no address to answer"));
        const bool accepted = verb == ContactsWords::Verb::AcceptRequest;
        if (accepted) {
            m_Roster->acceptSubscription(address);
            // Watching back, as a person who accepts expects.
            m_Roster->subscribe(address);
        } else {
            m_Roster->refuseSubscription(address);
        }
        later([this, address, accepted] {
            event(ContactsWords::Area, ContactsWords::Event::RequestRemoved, address,
                  {{ContactsWords::Field::Address, address}, {ContactsWords::Field::Accepted, accepted}});
        });
        return ok();
    }
    if (verb == ContactsWords::Verb::AddContact) {
        const QVariantMap properties = request.arguments.value(ContactsWords::Field::Properties).toMap();
        const QString jid = QXmppUtils::jidToBareJid(properties.value(ContactsWords::Field::Jid).toString().trimmed());
        if (jid.isEmpty() || !jid.contains(QLatin1Char('@')) || !m_Roster)
            return refused(QStringLiteral("a contact needs an XMPP address"));
        if (m_Roster->getRosterBareJids().contains(jid))
            return Backend::Reply{
                0, false, ContactsWords::Value::Exists, {{ContactsWords::Field::Error, ContactsWords::Value::Exists}}};
        m_Roster->addItem(jid, properties.value(ContactsWords::Field::Name).toString().left(MaxNameLength));
        m_Roster->subscribe(jid);
        return ok({{Backend::Keys::Id, idOf(jid)}});
    }
    if (verb == ContactsWords::Verb::RemoveContacts) {
        if (!m_Roster)
            return refused(QStringLiteral("no roster"));
        for (const QVariant& value : request.arguments.value(ContactsWords::Field::Ids).toList()) {
            const QString jid = m_Ids.key(value.toInt());
            if (!jid.isEmpty())
                m_Roster->removeItem(jid);
        }
        return ok();
    }
    if (verb == ContactsWords::Verb::SetGroupOpen)
        return ok(); // kept by the contact list only
    if (verb == ContactsWords::Verb::SetAvatar && m_SetOwnPhoto) {
        const QByteArray bytes = request.arguments.value(ContactsWords::Field::Bytes).toByteArray();
        return bytes.isEmpty() ? refused(QStringLiteral("the picture is empty")) : m_SetOwnPhoto(bytes);
    }
    if (verb == ContactsWords::Verb::ClearAvatar && m_SetOwnPhoto)
        return m_SetOwnPhoto(QByteArray());
    if (verb == ContactsWords::Verb::AddGroup || verb == ContactsWords::Verb::RenameGroup
        || verb == ContactsWords::Verb::RemoveGroup || verb == ContactsWords::Verb::AddToGroup
        || verb == ContactsWords::Verb::RemoveFromGroup || verb == ContactsWords::Verb::MoveFirst
        || verb == ContactsWords::Verb::MoveUp || verb == ContactsWords::Verb::MoveDown
        || verb == ContactsWords::Verb::MoveLast)
        return groups(request);
    return notOffered(request);
}

// ---- presence -------------------------------------------------------------

void XmppChannel::publishOwn()
{
    const PresenceTable::Published published = PresenceTable::toXmpp(m_OwnState);
    QXmppPresence presence(published.show == PresenceTable::Show::Unavailable ? QXmppPresence::Unavailable
                                                                              : QXmppPresence::Available);
    presence.setAvailableStatusType(statusTypeOf(published.show));
    presence.setPriority(published.priority);
    presence.setStatusText(m_OwnStatus);
    // The picture's hash, for those who take the picture from the vCard.
    if (!m_OwnPhotoHash.isNull()) {
        presence.setVCardUpdateType(m_OwnPhotoHash.isEmpty() ? QXmppPresence::VCardUpdateNoPhoto
                                                             : QXmppPresence::VCardUpdateValidPhoto);
        presence.setPhotoHash(QByteArray::fromHex(m_OwnPhotoHash.toLatin1()));
    }
    // The client closes its stream when told an unavailable presence; the
    // user only wants to look offline.
    if (presence.type() == QXmppPresence::Unavailable)
        m_Client->sendPacket(presence);
    else
        m_Client->setClientPresence(presence);
}

Backend::Reply XmppChannel::presence(const Backend::Request& request)
{
    if (request.verb == PresenceWords::Verb::Publish || request.verb == PresenceWords::Verb::SetStatusText) {
        if (request.verb == PresenceWords::Verb::Publish) {
            const int state = request.arguments.value(PresenceWords::Field::State).toInt();
            if (!PresenceWords::isValidState(state))
                return refused(QStringLiteral("no presence state %1").arg(state));
            m_OwnState = state;
            m_OwnManual = request.arguments.value(PresenceWords::Field::Manual).toBool();
        } else {
            m_OwnStatus = Text::plain(request.arguments.value(Backend::Keys::Text).toString(), MaxStatusLength);
        }
        publishOwn();
        const QVariantMap changed{{PresenceWords::Field::State, m_OwnState},
                                  {PresenceWords::Field::Status, m_OwnStatus},
                                  {PresenceWords::Field::Manual, m_OwnManual},
                                  {PresenceWords::Field::Date, QDateTime::currentMSecsSinceEpoch()}};
        later([this, changed] {
            event(PresenceWords::Area, PresenceWords::Event::Changed, QStringLiteral("0"), changed);
        });
        return ok();
    }
    if (request.verb == PresenceWords::Verb::Watch || request.verb == PresenceWords::Verb::Unwatch)
        return ok({{PresenceWords::Field::Watched, QVariantList()}}); // no directory over XMPP
    return notOffered(request);
}

void XmppChannel::onPresenceChanged(const QString& bareJid, const QString& resource)
{
    Q_UNUSED(resource)
    if (!m_RosterSent || QXmppUtils::jidToBareJid(bareJid).toLower() == m_Account)
        return;
    m_ChangedPresence.insert(bareJid);
    if (!m_FlushQueued) {
        m_FlushQueued = true;
        later([this] { flushPresence(); });
    }
}

void XmppChannel::flushPresence()
{
    m_FlushQueued = false;
    const QSet<QString> changed = std::exchange(m_ChangedPresence, {});
    if (changed.size() == 1) {
        const QString jid = *changed.begin();
        const auto presence = presenceOf(jid);
        event(PresenceWords::Area, PresenceWords::Event::Changed, QString::number(idOf(jid)),
              {{PresenceWords::Field::State, presence.first},
               {PresenceWords::Field::Status, presence.second},
               {PresenceWords::Field::Manual, false},
               {PresenceWords::Field::Date, QDateTime::currentMSecsSinceEpoch()}});
        return;
    }
    QVariantList changes;
    for (const QString& jid : changed) {
        const auto presence = presenceOf(jid);
        changes.append(QVariantMap{{Backend::Keys::Id, idOf(jid)},
                                   {PresenceWords::Field::State, presence.first},
                                   {PresenceWords::Field::Status, presence.second},
                                   {PresenceWords::Field::Manual, false}});
    }
    if (!changes.isEmpty())
        event(PresenceWords::Area, PresenceWords::Event::ChangedMany, QString(),
              {{PresenceWords::Field::Changes, changes}});
}

// ---- chats ----------------------------------------------------------------

Backend::Reply XmppChannel::chats(const Backend::Request& request)
{
    if (request.verb == ChatsWords::Verb::Send) {
        const QString to = addressee(request.arguments.value(ChatsWords::Field::To).toString());
        const QString text = request.arguments.value(Backend::Keys::Text).toString();
        if (to.isEmpty() || text.isEmpty())
            return refused(QStringLiteral("a chat message needs an address and a text"));
        if (text.size() > MaxTextLength)
            return refused(QStringLiteral("a chat message may have at most %1 characters").arg(MaxTextLength));
        QXmppMessage message(QString(), to, text);
        message.setType(QXmppMessage::Chat);
        message.setState(QXmppMessage::Active);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        message.setId(id);
        markPrivate(message);
        if (!m_Client->sendPacket(message))
            return refused(QStringLiteral("the message could not be sent"));
        m_Told.remember(to, m_Account, id, text);
        return ok({{ChatsWords::Field::Chat, chatIdOf(to)},
                   {Backend::Keys::Session, sessionIdOf(to)},
                   {Backend::Keys::Id, id},
                   {Backend::Keys::Time, QDateTime::currentMSecsSinceEpoch()}});
    }
    if (request.verb == ChatsWords::Verb::Typing && request.target.isEmpty()) {
        const QString to = addressee(request.arguments.value(ChatsWords::Field::To).toString());
        if (to.isEmpty())
            return refused(QStringLiteral("a typing notice needs an address"));
        QXmppMessage message(QString(), to);
        message.setType(QXmppMessage::Chat);
        message.setState(request.arguments.value(ChatsWords::Field::Typing).toBool() ? QXmppMessage::Composing
                                                                                     : QXmppMessage::Paused);
        markPrivate(message);
        m_Client->sendPacket(message);
        return ok();
    }
    if (request.verb == ChatsWords::Verb::Open) {
        const QString with
            = QXmppUtils::jidToBareJid(request.arguments.value(ChatsWords::Field::To).toString().trimmed());
        if (with.isEmpty())
            return refused(QStringLiteral("a chat needs an address"));
        m_Archive->fetch(with);
        return ok();
    }
    if (request.verb == ChatsWords::Verb::Close || request.verb == ChatsWords::Verb::DeleteHistory)
        return ok(); // the server keeps no chats of ours
    return notOffered(request);
}

void XmppChannel::onMessage(const QXmppMessage& message)
{
    const QString from = QXmppUtils::jidToBareJid(message.from()).toLower();
    if (message.type() == QXmppMessage::Error) {
        LOG_WARNING() << "XMPP: a message to " << from.left(256)
                      << " came back as an error: " << message.error().text().left(256);
        return;
    }
    if (message.type() == QXmppMessage::GroupChat || message.type() == QXmppMessage::Headline)
        return; // rooms have their own path; headlines are no chat
    // An occupant of a room the user is in, in private.
    const QString occupant = m_Rooms->privateAddress(message.from());
    if (!occupant.isEmpty()) {
        tellMessage(message, occupant, false, false);
        return;
    }
    if (m_Rooms->isRoom(from))
        return; // the room itself, or the user's own place in it
    if (from.isEmpty() || from == m_Account || !from.contains(QLatin1Char('@')))
        return;
    tellMessage(message, from, false, false);
}

QString XmppChannel::addressee(const QString& to) const
{
    const QString trimmed = to.trimmed();
    const QString occupant = m_Rooms->privateAddress(trimmed);
    return occupant.isEmpty() ? QXmppUtils::jidToBareJid(trimmed).toLower() : occupant;
}

void XmppChannel::markPrivate(QXmppMessage& message) const
{
    // A private message through a room says so (multi-user chat's user
    // extension), as other clients expect.
    if (!m_Rooms->isRoom(QXmppUtils::jidToBareJid(message.to())))
        return;
    QXmppElement x;
    x.setTagName(QStringLiteral("x"));
    x.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://jabber.org/protocol/muc#user"));
    message.setExtensions({x});
}

void XmppChannel::tellMessage(const QXmppMessage& message, const QString& peer, bool sent, bool archived)
{
    const QVariantMap where{{Backend::Keys::Session, sessionIdOf(peer)}, {Backend::Keys::Peer, peer}};
    if (message.body().isEmpty()) {
        // Typing elsewhere is no typing here.
        if (message.state() == QXmppMessage::None || sent || archived)
            return;
        QVariantMap data = where;
        data.insert(Backend::Keys::From, peer);
        data.insert(ChatsWords::Field::Typing, message.state() == QXmppMessage::Composing);
        event(ChatsWords::Area, ChatsWords::Event::Typing, chatIdOf(peer), data);
        return;
    }
    // The server's time when it kept the message for us (delayed delivery,
    // or the archive's).
    const QDateTime stamp = message.stamp();
    const qint64 time = stamp.isValid() ? stamp.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    QString id = message.id().left(256);
    if (id.isEmpty() && archived) {
        // The same archived message gets the same id every time.
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(peer.toUtf8());
        hash.addData(QByteArray::number(time));
        hash.addData(message.body().toUtf8());
        id = QStringLiteral("archived-") + QString::fromLatin1(hash.result().toHex().left(24));
    }
    if (id.isEmpty())
        id = QStringLiteral("xmpp-%1-%2").arg(time).arg(++m_NextMessage);
    // Told once: a copy of a message told before (the same sender, id and
    // body) is left out, another message under a reused id is not.
    const QString toldId = m_Told.take(peer, sent ? m_Account : peer, id, message.body());
    if (toldId.isNull())
        return;
    int cut = 0;
    const QString text = Text::plainLogged(message.body(), MaxTextLength, "a message", sent ? m_Account : peer, &cut);
    QVariantMap data = where;
    data.insert(Backend::Keys::Id, toldId);
    data.insert(Backend::Keys::From, sent ? m_Account : peer);
    data.insert(Backend::Keys::Text, text);
    data.insert(Backend::Keys::Time, time);
    if (cut > 0)
        data.insert(ChatsWords::Field::Cut, cut);
    if (sent)
        data.insert(ChatsWords::Field::Sent, true);
    event(ChatsWords::Area, ChatsWords::Event::Message, chatIdOf(peer), data);
}

} // namespace Xmpp
} // namespace Vyx
