#pragma once

#include <Vyx/Service/DemoData.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

namespace Vyx {
namespace Service {

// What the service keeps per account, across sign-out and sign-in: the
// account's own presence, status text and location; its roster, groups
// and favourites; and a bag per later area (calls, chats, rooms,
// transfers, history, voice mail, call services, watched lines) that the
// area's handler fills as it needs.
struct AccountState
{
    QString account;
    // The directory contact of the account; an account that is in no
    // directory gets an id of its own below 0.
    int ownContact = 0;
    QList<Group> groups; // the account's own groups, with members
    QList<int> contacts; // every contact of the roster
    QList<int> favourites;
    QVariantMap location;
    QHash<QString, QVariantMap> areas; // by area name
};

// The presence of a directory contact, as every watcher sees it.
struct PresenceState
{
    int state = 2;
    QString statusText;
    bool manual = false;
    QString location;      // where the person says they are (not the directory's office)
    qint64 date = 0;       // when the presence last changed, ms since 1970 (the service's wall time)
    QList<Device> devices; // the signed-in devices, each with its own presence
};

// An object of the service with an id: a call, chat, room, transfer or
// voice mail. The id is what events and replies carry and what a scenario
// names ("call-3").
struct WorldObject
{
    QString id;
    QString kind;    // "call", "chat", "room", "transfer", "voicemail"
    QString account; // the account whose object it is
    QString state;
    QVariantMap data;
};

// `data` with the object's session and peer, as every event of a call or a
// chat carries them.
QVariantMap withSession(const WorldObject& object, QVariantMap data);

// The world the service owns: loaded from the demo data, changed by
// requests and scripts, kept as long as the service lives.
class World
{
public:
    explicit World(const DemoData& data);

    const DemoData& data() const { return m_Data; }
    // The data itself, for what changes it (a password, generated contacts).
    DemoData& editableData() { return m_Data; }

    // Adds `count` generated directory contacts with varied presence to the
    // account's roster, in a group of their own ("Generated"); they reach a
    // session at its next sign-in. Returns the ids added.
    QList<int> fillRoster(const QString& account, int count);

    // The account's state, made from its demo roster on first use.
    AccountState& account(const QString& account);
    bool hasAccount(const QString& account) const;

    PresenceState presence(int contactId) const;
    bool hasPresence(int contactId) const { return m_Presence.contains(contactId); }
    void setPresence(int contactId, const PresenceState& presence);
    // The presence date of every contact whose presence has not changed
    // since the service started (also of contacts generated later).
    void setPresenceEpoch(qint64 wallTime);

    // Whether `contactId` is on the account's roster or is its own contact.
    bool watches(const QString& account, int contactId) const;

    // A new object of `kind` with a fresh id ("call-1", "call-2", ...).
    WorldObject& createObject(const QString& kind, const QString& account);
    // A new id of the form "<kind>-<n>" for something that is no object of
    // its own (a chat message).
    QString newId(const QString& kind);
    WorldObject* object(const QString& id);
    void removeObject(const QString& id);
    QList<WorldObject> objects() const { return m_Objects.values(); }

    int newGroupId(const QString& account) const;

    // The line state of a directory contact (team telephony), the same for
    // everyone who watches the line: 1 offline, 2 idle, 3 ringing, 4 ringing
    // out, 5 in a call; 2 until set.
    int lineState(int contactId) const { return m_LineStates.value(contactId, 2); }
    void setLineState(int contactId, int state) { m_LineStates.insert(contactId, state); }
    // Who calls a ringing line: {name, address}; empty while it does not ring.
    QVariantMap lineCaller(int contactId) const { return m_LineCallers.value(contactId); }
    void setLineCaller(int contactId, const QVariantMap& caller)
    {
        if (caller.isEmpty())
            m_LineCallers.remove(contactId);
        else
            m_LineCallers.insert(contactId, caller);
    }

private:
    DemoData m_Data;
    QHash<QString, AccountState> m_Accounts;
    QHash<int, PresenceState> m_Presence;
    qint64 m_PresenceEpoch = 0;
    QHash<int, int> m_LineStates;
    QHash<int, QVariantMap> m_LineCallers;
    QMap<QString, WorldObject> m_Objects;
    QHash<QString, int> m_NextObject;
    int m_NextOwnId = -1;
};

} // namespace Service
} // namespace Vyx
