/*
 * Bridges the backend's channel requests and events to a signed-in QXmpp client for three areas:
 * contacts, presence and chats. Roster manager signals become contact and presence events, and
 * idOf hands out the contact ids. Chat and room work goes to XmppChats and XmppRooms, and roster
 * groups and slices go to XmppRosterGroups and RosterSender, which call back into contactRecord
 * and rosterJidOf. Replies, and the events a request causes, are queued through later(). The
 * opening (own record, then groups and roster) is sent once, after the event loop has run and the
 * roster has arrived, and presence changes collect in m_ChangedPresence and leave in one flush per
 * pass.
 */
#include "XmppChannel.h"

#include "XmppChats.h"
#include "XmppPresenceTable.h"
#include "XmppReplies.h"
#include "XmppRooms.h"
#include "XmppRosterGroups.h"
#include "XmppRosterSender.h"
#include "XmppText.h"

#include <Vyx/Backend/AvatarImage.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Vocabulary/Presence.h>

#include <Hyl/Core/Logging/Log.h>

#include <QDateTime>
#include <QTimer>

#include <QXmppClient.h>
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

// Upper bound on a status text's length, used both for the contacts' statuses and the user's own.
const int MaxStatusLength = 4096;

// Maps a QXmpp presence onto the presence table's show. Any type but Available (unavailable,
// subscription or error presences) reads as Unavailable, and an available one with any other
// status type reads as Online.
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

// The reverse of showOf, used when publishing: Unavailable and Online both become Online, because
// unavailability travels in the presence type, not the status type.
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
    // The roster manager may be missing; every roster path checks m_Roster and then answers empty
    // or refused.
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
    // m_Chats is created a few lines below this connection, so the lambda checks it before use.
    connect(client, &QXmppClient::messageReceived, this, [this](const QXmppMessage& message) {
        if (m_Chats)
            m_Chats->receive(message);
    });
    // One sink shared by the helpers: whatever they tell goes out as this channel's events.
    const auto tell = [this](const Backend::Event& told) { receiveEvent(told); };
    // Rooms come first, because XmppChats takes m_Rooms to tell room occupants apart from plain
    // contacts.
    m_Rooms = new XmppRooms(client, m_Account, tell, this);
    m_Chats = new XmppChats(client, m_Account, m_Rooms, tell, this);
    // The groups map ids back to the roster's spelling of an address, and the sender builds each
    // record through contactRecord, so both work from this channel's id table.
    m_Groups = new XmppRosterGroups(
        m_Roster, [this](int id) { return rosterJidOf(id); }, tell, this);
    m_RosterSender = new RosterSender([this](const QString& jid) { return contactRecord(jid); }, tell, this);
    // The controllers join after the channel is made: what a session starts
    // with follows from the event loop.
    later([this] { sendOpening(); });
}

XmppChannel::~XmppChannel() = default;

QString XmppChannel::chatIdOf(const QString& peer)
{
    return XmppChats::chatIdOf(peer);
}

QString XmppChannel::sessionIdOf(const QString& peer)
{
    return XmppChats::sessionIdOf(peer);
}

QStringList XmppChannel::carriedAreas()
{
    return {ContactsWords::Area, PresenceWords::Area, ChatsWords::Area};
}

bool XmppChannel::carries(const QString& area) const
{
    return carriedAreas().contains(area);
}

// Every verb of presence and chats counts as offered here, and one the code does not handle is
// still answered by notOffered when sent. In contacts, only the favourite and
// subscribe/unsubscribe verbs are left to another service.
bool XmppChannel::offers(const QString& area, const QString& verb) const
{
    if (!carries(area))
        return false;
    if (area != ContactsWords::Area)
        return true;
    return verb != ContactsWords::Verb::AddFavourite && verb != ContactsWords::Verb::RemoveFavourite
           && verb != ContactsWords::Verb::Subscribe && verb != ContactsWords::Verb::Unsubscribe;
}

// Queues work for the next pass of the event loop. Because this channel is the timer's context,
// work still pending when the channel is destroyed is dropped.
void XmppChannel::later(std::function<void()> work)
{
    QTimer::singleShot(0, this, std::move(work));
}

void XmppChannel::event(const QString& area, const QString& kind, const QString& objectId, const QVariantMap& data)
{
    receiveEvent(Backend::Event{area, kind, objectId, data});
}

// Returns false and handles nothing when no client is connected or the area is not one of the
// three; otherwise it returns true and the reply follows through receiveReply.
bool XmppChannel::transmit(const Backend::Request& request)
{
    if (!m_Client || !m_Client->isConnected())
        return false;
    // Room requests answer through a callback, possibly later. The reply gets the request's id
    // there and is still posted through later, so it never arrives inside the handler's call.
    if (request.area == ChatsWords::Area && XmppRooms::isRoomRequest(request)) {
        m_Rooms->handle(request, [this, id = request.id, verb = request.verb](Backend::Reply answer) {
            answer.id = id;
            if (!answer.success)
                LOG_WARNING() << "XMPP: chats/" << verb << " refused: " << answer.error;
            later([this, answer] { receiveReply(answer); });
        });
        return true;
    }
    // The other requests answer at once; the reply is stamped with the request's id and posted for
    // the next pass.
    Backend::Reply answer;
    if (request.area == ContactsWords::Area)
        answer = contacts(request);
    else if (request.area == PresenceWords::Area)
        answer = presence(request);
    else if (request.area == ChatsWords::Area)
        answer = m_Chats->handle(request);
    else
        return false;
    answer.id = request.id;
    if (!answer.success)
        LOG_WARNING() << "XMPP: " << request.area << "/" << request.verb << " refused: " << answer.error;
    later([this, answer] { receiveReply(answer); });
    return true;
}

using Replies::notOffered;
using Replies::ok;
using Replies::refused;

// ---- contacts -------------------------------------------------------------

int XmppChannel::idOf(const QString& bareJid)
{
    // Ids are keyed by the lowercased address, so spellings that differ only in case share one id.
    // A new address takes m_NextId, which starts at 1, leaving 0 for the own record and for
    // "none". Example: "Ann@x" first gets 1, "ann@x" then gets 1 again, and the next new address
    // gets 2.
    const QString key = bareJid.toLower();
    auto it = m_Ids.find(key);
    if (it == m_Ids.end())
        it = m_Ids.insert(key, m_NextId++);
    return it.value();
}

QPair<int, QString> XmppChannel::presenceOf(const QString& bareJid) const
{
    if (!m_Roster)
        return {PresenceTable::fromXmpp(PresenceTable::Show::Unavailable), QString()};
    // Among the available resources, the one with the highest priority wins. On equal priority the
    // first in the map's resource order stays, since only a strictly greater priority replaces it.
    // Example: resources at priority 0 and 5 give the state and status of the one at 5.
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
    // An address not in the roster, or no roster at all, gives an empty item: no name, and a
    // subscription that is neither From nor Both.
    const QXmppRosterIq::Item item = m_Roster ? m_Roster->getRosterEntry(bareJid) : QXmppRosterIq::Item();
    const auto presence = presenceOf(bareJid);
    // The name comes from the roster, else from the name source (looked up by the lowercased
    // address), else the address itself.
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
    // The avatar field is added only when the photo source gives bytes; onItem adds an empty one
    // so that a removed picture is cleared.
    if (m_PhotoOf) {
        const QByteArray photo = m_PhotoOf(bareJid.toLower());
        if (!photo.isEmpty())
            record.insert(ContactsWords::Field::Avatar, photo);
    }
    return record;
}

void XmppChannel::sendOpening()
{
    // Runs once per channel. The own record has the fixed id 0 and the account as both name and
    // address.
    if (m_Opened)
        return;
    m_Opened = true;
    event(ContactsWords::Area, ContactsWords::Event::Own, QStringLiteral("0"),
          {{Backend::Keys::Id, 0},
           {ContactsWords::Field::Name, m_Account},
           {ContactsWords::Field::Jid, m_Account},
           {ContactsWords::Field::Presence, m_OwnState},
           {ContactsWords::Field::Status, m_OwnStatus}});
    // If the roster is already here, it follows at once; otherwise onRosterReceived sends it when
    // it arrives.
    if (m_Roster && m_Roster->isRosterReceived())
        sendRoster();
}

void XmppChannel::onRosterReceived()
{
    // The first roster after the opening is sent in full. A roster that comes before the opening
    // does nothing here, because sendOpening sends it.
    if (m_Opened && !m_RosterSent) {
        sendRoster();
        return;
    }
    // Signed in again after a lost connection: what the contacts show now
    // comes anew (the presences told before the drop are gone).
    if (m_RosterSent) {
        // Every address ever given an id is queued, so presences lost with the connection are read
        // again. flushPresence sends them as one changed-many event when there are several.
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
    // Set first, so that roster pushes (onItem) and presence changes are told from now on.
    m_RosterSent = true;
    const QStringList jids = m_Roster->getRosterBareJids();
    // Groups first, with their members, as the contact list expects them.
    event(ContactsWords::Area, ContactsWords::Event::Groups, QString(),
          {{ContactsWords::Field::Groups, m_Groups->opening(jids, [this](const QString& jid) { return idOf(jid); })},
           {ContactsWords::Field::Favourites, QVariantList()},
           {ContactsWords::Field::Count, jids.size()},
           {ContactsWords::Field::ClosedGroups, QVariantList()}});
    // The roster in slices, each in a pass of its own.
    m_RosterSender->send(jids);
}

void XmppChannel::onItem(const QString& bareJid, const QString& kind)
{
    // Roster pushes that come before the roster was sent are left out, because the full roster
    // carries them.
    if (!m_RosterSent)
        return;
    const int id = idOf(bareJid);
    // A removal carries only the id. The address stays in m_Ids, so the same address added again
    // gets the same id.
    if (kind == ContactsWords::Event::ContactRemoved) {
        event(ContactsWords::Area, kind, QString::number(id), {{Backend::Keys::Id, id}});
        m_Groups->dropEmpty();
        return;
    }
    // A group the contact list does not know yet comes before its member.
    const QSet<QString> names = m_Groups->groupsOf(bareJid);
    m_Groups->tellNew(names);
    QVariantMap record = contactRecord(bareJid);
    // A change may take the picture away.
    if (m_PhotoOf && !record.contains(ContactsWords::Field::Avatar))
        record.insert(ContactsWords::Field::Avatar, QByteArray());
    // The record lists the contact's groups by the group ids that XmppRosterGroups hands out.
    QVariantList groups;
    for (const QString& name : names)
        groups.append(m_Groups->idOf(name));
    record.insert(ContactsWords::Field::Groups, groups);
    event(ContactsWords::Area, kind, QString::number(id), record);
    m_Groups->dropEmpty();
}

QString XmppChannel::rosterJidOf(int id) const
{
    // Looks the id up by value in m_Ids, then scans the roster for a case-insensitive match, so
    // the roster's own spelling is returned. An unknown id, or no roster, gives an empty string.
    const QString key = m_Ids.key(id);
    if (key.isEmpty() || !m_Roster)
        return QString();
    for (const QString& jid : m_Roster->getRosterBareJids())
        if (jid.toLower() == key)
            return jid;
    return QString();
}

void XmppChannel::refreshContact(const QString& bareJid)
{
    // Only roster contacts are told again, matched case-insensitively; other addresses are
    // ignored.
    if (m_Roster && m_Roster->getRosterBareJids().contains(bareJid, Qt::CaseInsensitive))
        onItem(bareJid, ContactsWords::Event::ContactChanged);
}

void XmppChannel::setOwnPhotoHash(const QString& hash)
{
    // QString's == treats null and empty as equal, so nullness is compared too. Going from not
    // known (null) to no picture (empty) therefore still republishes.
    if (hash == m_OwnPhotoHash && hash.isNull() == m_OwnPhotoHash.isNull())
        return;
    m_OwnPhotoHash = hash;
    // Without a connection, the hash waits in m_OwnPhotoHash for the next publishOwn.
    if (m_Client && m_Client->isConnected())
        publishOwn();
}

void XmppChannel::tellOwnAvatar(const QByteArray& bytes)
{
    // A picture that fails inspection is told with empty bytes; the type field is passed on as
    // inspect gives it.
    const Backend::AvatarImage::Info info = Backend::AvatarImage::inspect(bytes);
    event(ContactsWords::Area, ContactsWords::Event::Avatar, QString(),
          {{ContactsWords::Field::Bytes, info.error.isEmpty() ? bytes : QByteArray()},
           {ContactsWords::Field::Type, info.type}});
}

void XmppChannel::onSubscriptionReceived(const QString& bareJid)
{
    // The address comes from the network, so it goes through Text::plainLogged with the name limit
    // before it is logged or used as the event's object id.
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
        // Accept both answers the request and subscribes back; decline only refuses. The
        // request-removed event is queued before transmit queues this reply, so it arrives first.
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
        // The resource is stripped and the address must contain '@'. An address already in the
        // roster in the same spelling is answered with the Exists value instead of being added
        // twice.
        const QString jid = QXmppUtils::jidToBareJid(properties.value(ContactsWords::Field::Jid).toString().trimmed());
        if (jid.isEmpty() || !jid.contains(QLatin1Char('@')) || !m_Roster)
            return refused(QStringLiteral("a contact needs an XMPP address"));
        if (m_Roster->getRosterBareJids().contains(jid))
            return Backend::Reply{
                0, false, ContactsWords::Value::Exists, {{ContactsWords::Field::Error, ContactsWords::Value::Exists}}};
        // Adds the contact with its name cut to MaxNameLength and asks for its presence. The reply
        // carries the id the address now has, and later roster pushes share that id.
        m_Roster->addItem(jid, properties.value(ContactsWords::Field::Name).toString().left(MaxNameLength));
        m_Roster->subscribe(jid);
        return ok({{Backend::Keys::Id, idOf(jid)}});
    }
    if (verb == ContactsWords::Verb::RemoveContacts) {
        if (!m_Roster)
            return refused(QStringLiteral("no roster"));
        // Ids are turned back into addresses through m_Ids. An unknown id is skipped, and the
        // reply is ok either way.
        for (const QVariant& value : request.arguments.value(ContactsWords::Field::Ids).toList()) {
            const QString jid = m_Ids.key(value.toInt());
            if (!jid.isEmpty())
                m_Roster->removeItem(jid);
        }
        return ok();
    }
    if (verb == ContactsWords::Verb::SetGroupOpen)
        return ok(); // kept by the contact list only
    // Avatar verbs reach the setter only when one was set; otherwise they fall through to the
    // groups check and then to notOffered.
    if (verb == ContactsWords::Verb::SetAvatar && m_SetOwnPhoto) {
        const QByteArray bytes = request.arguments.value(ContactsWords::Field::Bytes).toByteArray();
        return bytes.isEmpty() ? refused(QStringLiteral("the picture is empty")) : m_SetOwnPhoto(bytes);
    }
    if (verb == ContactsWords::Verb::ClearAvatar && m_SetOwnPhoto)
        return m_SetOwnPhoto(QByteArray());
    if (XmppRosterGroups::handles(verb))
        return m_Groups->handle(request);
    return notOffered(request);
}

// ---- presence -------------------------------------------------------------

void XmppChannel::publishOwn()
{
    // Built from the presence table's mapping of m_OwnState, which gives a show and a priority.
    const PresenceTable::Published published = PresenceTable::toXmpp(m_OwnState);
    QXmppPresence presence(published.show == PresenceTable::Show::Unavailable ? QXmppPresence::Unavailable
                                                                              : QXmppPresence::Available);
    presence.setAvailableStatusType(statusTypeOf(published.show));
    presence.setPriority(published.priority);
    presence.setStatusText(m_OwnStatus);
    // The picture's hash, for those who take the picture from the vCard.
    if (!m_OwnPhotoHash.isNull()) {
        // Only a known hash goes out: empty means no photo, and otherwise the hex text is turned
        // into raw bytes.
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
    // Publish and set-status-text share one path. Each changes its own part of the user's
    // presence, republishes all of it, and queues a changed event for the own record "0" with
    // state, status, manual flag and the current time.
    if (request.verb == PresenceWords::Verb::Publish || request.verb == PresenceWords::Verb::SetStatusText) {
        if (request.verb == PresenceWords::Verb::Publish) {
            // An invalid state is refused before anything changes, so m_OwnState always holds a
            // state that passed isValidState or its initial value.
            const int state = request.arguments.value(PresenceWords::Field::State).toInt();
            if (!PresenceWords::isValidState(state))
                return refused(QStringLiteral("no presence state %1").arg(state));
            m_OwnState = state;
            m_OwnManual = request.arguments.value(PresenceWords::Field::Manual).toBool();
        } else {
            // The status is capped at MaxStatusLength, and the manual flag keeps its last value.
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
    // Both verbs are answered ok with an empty watched list.
    if (request.verb == PresenceWords::Verb::Watch || request.verb == PresenceWords::Verb::Unwatch)
        return ok({{PresenceWords::Field::Watched, QVariantList()}}); // no directory over XMPP
    return notOffered(request);
}

void XmppChannel::onPresenceChanged(const QString& bareJid, const QString& resource)
{
    Q_UNUSED(resource)
    if (!m_RosterSent || QXmppUtils::jidToBareJid(bareJid).toLower() == m_Account)
        return;
    // Changes that come before the roster was sent, and changes to the user's own resources, were
    // dropped above. Each address is queued once per pass (the set), and only the first change in
    // a pass queues a flush.
    m_ChangedPresence.insert(bareJid);
    if (!m_FlushQueued) {
        m_FlushQueued = true;
        later([this] { flushPresence(); });
    }
}

void XmppChannel::flushPresence()
{
    m_FlushQueued = false;
    // The set is taken and emptied at once, so changes that arrive during the flush go to the next
    // one.
    const QSet<QString> changed = std::exchange(m_ChangedPresence, {});
    // One change gives a changed event with the contact's id as object id and a timestamp; several
    // give one changed-many event listing id, state and status, with no timestamp. Example: two
    // resources of one contact changing in one pass give a changed event, and two contacts give
    // changed-many.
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
    // An empty set sends nothing.
    if (!changes.isEmpty())
        event(PresenceWords::Area, PresenceWords::Event::ChangedMany, QString(),
              {{PresenceWords::Field::Changes, changes}});
}

} // namespace Xmpp
} // namespace Vyx
