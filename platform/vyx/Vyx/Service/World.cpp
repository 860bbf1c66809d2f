/*
 * Keeps the changeable state of the simulated service: its own copy of the demo data, per-account
 * state built on first use from that data's roster, presence per contact, line states and callers,
 * and objects with ids. Account names are lowercased wherever they serve as keys. createObject()
 * and newId() share one counter per kind, so every id of a kind is unique whether or not it names
 * a stored object. fillRoster() extends both the data and an account's roster at once, reindexing
 * the data afterwards.
 */
#include "World.h"

#include <limits>

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Presence.h>

namespace Vyx {
namespace Service {

QVariantMap withSession(const WorldObject& object, QVariantMap data)
{
    // Missing keys in the object's data are copied as invalid QVariants.
    data.insert(Backend::Keys::Session, object.data.value(Backend::Keys::Session));
    data.insert(Backend::Keys::Peer, object.data.value(Backend::Keys::Peer));
    return data;
}

World::World(const DemoData& data)
    : m_Data(data)
{
    // Each contact starts with date 0 until setPresenceEpoch() stamps it.
    for (const Contact& contact : m_Data.contacts)
        m_Presence.insert(contact.id,
                          PresenceState{contact.presence, contact.statusText, false, QString(), 0, contact.devices});
    m_Data.indexContacts();
}

void World::setPresenceEpoch(qint64 wallTime)
{
    m_PresenceEpoch = wallTime;
    // Only dates still at 0 are set, so a presence that has already changed keeps its own date.
    for (PresenceState& presence : m_Presence) {
        if (presence.date == 0)
            presence.date = wallTime;
    }
}

bool World::hasAccount(const QString& account) const
{
    return m_Accounts.contains(account.toLower());
}

AccountState& World::account(const QString& name)
{
    const QString key = name.toLower();
    auto it = m_Accounts.find(key);
    if (it != m_Accounts.end())
        return *it;
    AccountState state;
    state.account = key;
    const Roster roster = m_Data.roster(key);
    state.groups = roster.groups;
    // The groups' order (q values) starts as the directory lists them.
    for (int i = 0; i < state.groups.size(); ++i)
        state.groups[i].q = i + 1;
    state.contacts = roster.contacts;
    // An account that is not in the directory gets -1, then -2, and so on, so these ids never
    // clash with directory ids.
    if (const Contact* own = m_Data.findContactByAddress(key))
        state.ownContact = own->id;
    else
        state.ownContact = m_NextOwnId--;
    return *m_Accounts.insert(key, state);
}

PresenceState World::presence(int contactId) const
{
    return m_Presence.value(contactId);
}

void World::setPresence(int contactId, const PresenceState& presence)
{
    m_Presence.insert(contactId, presence);
}

bool World::watches(const QString& accountName, int contactId) const
{
    const auto it = m_Accounts.constFind(accountName.toLower());
    if (it == m_Accounts.constEnd())
        return false;
    if (it->ownContact == contactId || it->contacts.contains(contactId))
        return true;
    // Presence on demand: directory people the account's sessions show.
    return it->areas.value(Backend::Vocabulary::Presence::Area)
        .value(Backend::Vocabulary::Presence::Field::OnDemand)
        .toList()
        .contains(contactId);
}

WorldObject& World::createObject(const QString& kind, const QString& accountName)
{
    // Pre-increment per kind: the first call object is "call-1"; a newId("call") after it gives
    // "call-2".
    const int number = ++m_NextObject[kind];
    WorldObject object;
    object.id = QStringLiteral("%1-%2").arg(kind).arg(number);
    object.kind = kind;
    object.account = accountName.toLower();
    return *m_Objects.insert(object.id, object);
}

QString World::newId(const QString& kind)
{
    return QStringLiteral("%1-%2").arg(kind).arg(++m_NextObject[kind]);
}

WorldObject* World::object(const QString& id)
{
    auto it = m_Objects.find(id);
    // The pointer points into the map and stays valid only until that object is removed.
    return it == m_Objects.end() ? nullptr : &*it;
}

void World::removeObject(const QString& id)
{
    m_Objects.remove(id);
}

int World::newGroupId(const QString& accountName) const
{
    int highest = 0;
    const auto it = m_Accounts.constFind(accountName.toLower());
    if (it != m_Accounts.constEnd()) {
        for (const Group& group : it->groups)
            highest = qMax(highest, group.id);
    }
    // An unknown account, or one with no groups, gets id 1.
    return highest + 1;
}

QList<int> World::fillRoster(const QString& accountName, int count)
{
    // Available, away, busy and offline in turn, as a large team would show.
    static const int States[] = {10, 5, 17, 2};
    AccountState& state = account(accountName);
    // Generated ids start past the largest existing contact id, so they never collide.
    int nextId = 1;
    for (const Contact& contact : m_Data.contacts)
        nextId = qMax(nextId, contact.id + 1);
    // Taken from the part after '@'; an account name without a domain falls back to the demo
    // domain.
    QString domain = accountName.section(QLatin1Char('@'), 1);
    if (domain.isEmpty())
        domain = QStringLiteral("demo.tavo");
    Group group;
    group.id = newGroupId(accountName);
    group.name = QStringLiteral("Generated");
    QList<int> added;
    added.reserve(count);
    for (int i = 0; i < count; ++i) {
        Contact contact;
        contact.id = nextId + i;
        // Zero-padded to five digits: i = 0 gives "Member 00001" with the address
        // "member00001@<domain>".
        const QString number = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        contact.name = QStringLiteral("Member %1").arg(number);
        const QString user = QStringLiteral("member%1@%2").arg(number, domain);
        contact.sip = QStringLiteral("sip:") + user;
        contact.jid = user;
        contact.presence = States[i % 4];
        m_Data.contacts.append(contact);
        m_Presence.insert(contact.id,
                          PresenceState{contact.presence, QString(), false, QString(), m_PresenceEpoch, {}});
        state.contacts.append(contact.id);
        group.contacts.append(contact.id);
        added.append(contact.id);
    }
    // A count of zero or less adds nothing: no group is made and the data is not reindexed.
    if (!added.isEmpty()) {
        // Last among the account's groups.
        for (const Group& other : state.groups)
            group.q = qMax(group.q, other.q < std::numeric_limits<int>::max() ? other.q + 1 : other.q);
        state.groups.append(group);
        m_Data.indexContacts();
    }
    return added;
}

} // namespace Service
} // namespace Vyx
