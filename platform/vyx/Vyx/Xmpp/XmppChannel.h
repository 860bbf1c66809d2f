#pragma once

#include "XmppToldMessages.h"

#include <Vyx/Backend/Channel.h>

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class QXmppClient;
class QXmppMessage;
class QXmppPresence;
class QXmppRosterManager;

namespace Vyx {
namespace Xmpp {

// The areas an XMPP server carries, translated both ways between the
// envelope and XMPP through a signed-in QXmppClient:
// - contacts: the roster (names, groups, subscription) as "own", "groups",
//   "batch" and "complete"; roster pushes as contact-added, -changed and
//   -removed; subscription requests as "presence-request", answered by
//   accept-request and decline-request; the user's groups made, renamed,
//   removed and filled by roster edits (a group the roster gains comes as
//   "group-added" before its member, one no entry has any more goes as
//   "group-removed", but one made or emptied here stays for the session);
//   the groups' order, moved by the user, for the session ("group-order");
// - presence: "publish" and "set-status-text" through the one presence
//   table (XmppPresenceTable.h); the contacts' presence as "changed", or as
//   one "changed-many" when several changed in one pass of the event loop;
// - chats: one-to-one messages with their ids and the server's times
//   (delayed delivery), and chat-state typing notices; a message whose
//   text was cut for length carries "cut", the count of the characters cut
//   (and the log says so, naming the sender); copies of the
//   user's messages from their other programs and the archive's history
//   when the server offers them (XmppArchive.h); rooms through XmppRooms
//   (XmppRooms.h).
// Every reply and event leaves from the event loop, never inside the call
// that caused it. A verb of these areas that XMPP does not offer yet is
// refused with a clear reply.
class XmppArchive;
class XmppRooms;

class XmppChannel : public Backend::Channel
{
    Q_OBJECT

public:
    XmppChannel(QXmppClient* client, const QString& account, QObject* parent = nullptr);
    ~XmppChannel() override;

    static QStringList carriedAreas();
    // The chat and session of a one-to-one chat with `peer` (a bare address,
    // or a room's address and an occupant's nick).
    static QString chatIdOf(const QString& peer);
    static QString sessionIdOf(const QString& peer);
    bool carries(const QString& area) const override;

    // The contact id of a roster address (0 for none).
    int contactId(const QString& bareJid) const { return m_Ids.value(bareJid.toLower()); }
    // Where a contact's name comes from when the roster gives none (the
    // vCards); without it, the address is the name.
    void setNameSource(std::function<QString(const QString& bareJid)> source) { m_NameOf = std::move(source); }
    // Tells a roster contact's record anew (its name or picture was learnt).
    void refreshContact(const QString& bareJid);
    // Where a contact's picture comes from (the bytes of a PNG or JPEG that
    // passed its checks; empty: none): its records carry it.
    void setPhotoSource(std::function<QByteArray(const QString& bareJid)> source) { m_PhotoOf = std::move(source); }
    // Who changes the user's own picture: set-avatar with the bytes,
    // clear-avatar with none.
    void setOwnPhotoSetter(std::function<Backend::Reply(const QByteArray& bytes)> setter)
    {
        m_SetOwnPhoto = std::move(setter);
    }
    // The SHA-1 (hex) of the user's picture, announced in the user's
    // presence from now on: empty for no picture, null while not known.
    void setOwnPhotoHash(const QString& hash);
    // Tells the user's picture (empty: none) as the own avatar.
    void tellOwnAvatar(const QByteArray& bytes);

protected:
    bool transmit(const Backend::Request& request) override;

private:
    void sendOpening();
    void sendRoster();
    void sendRosterSlice(const std::shared_ptr<const QStringList>& jids, int from);
    void later(std::function<void()> work);
    void event(const QString& area, const QString& kind, const QString& objectId, const QVariantMap& data);

    Backend::Reply contacts(const Backend::Request& request);
    // The user's groups by roster edits: add-group, rename-group,
    // remove-group, add-to-group and remove-from-group; and their order
    // for the session: move-first, move-up, move-down and move-last.
    Backend::Reply groups(const Backend::Request& request);
    Backend::Reply presence(const Backend::Request& request);
    Backend::Reply chats(const Backend::Request& request);

    int idOf(const QString& bareJid);
    int groupIdOf(const QString& name);
    // The roster's own spelling of a contact's address (empty for none).
    QString rosterJidOf(int id) const;
    // The groups of a roster entry, as the contact list shows their names.
    QSet<QString> groupsOf(const QString& bareJid) const;
    // Sets the groups of a roster entry on the server (its name and
    // subscription stay); the server's push tells the result.
    void editGroups(const QString& bareJid, const QSet<QString>& groups);
    // Tells the groups among `names` that the contact list has not heard of
    // yet, and takes back the told ones that no roster entry has any more
    // (but those the user made here).
    void tellNewGroups(const QSet<QString>& names);
    void dropEmptyGroups();
    QVariantMap contactRecord(const QString& bareJid);
    // The best presence of a contact: state and status text.
    QPair<int, QString> presenceOf(const QString& bareJid) const;
    void publishOwn();

    void onRosterReceived();
    void onPresenceChanged(const QString& bareJid, const QString& resource);
    void flushPresence();
    void onSubscriptionReceived(const QString& bareJid);
    void onItem(const QString& bareJid, const QString& kind);
    void onMessage(const QXmppMessage& message);
    // A one-to-one message or typing notice with `peer` as an event; `sent`
    // when the user wrote it (elsewhere), `archived` when the archive
    // brought it. Each message is told once (ToldMessages: a copy is the
    // same sender, id and body; a reused id with another body is another
    // message); a body cut for length carries the count of what was cut.
    void tellMessage(const QXmppMessage& message, const QString& peer, bool sent, bool archived);
    // Where a chat message to `to` goes: an occupant's "room/nick" of a room
    // the user is in, else the bare address.
    QString addressee(const QString& to) const;
    void markPrivate(QXmppMessage& message) const;

    QPointer<QXmppClient> m_Client;
    QXmppRosterManager* m_Roster = nullptr;
    QString m_Account;
    QHash<QString, int> m_Ids; // bare address -> contact id
    int m_NextId = 1;
    QHash<QString, int> m_GroupIds;
    QSet<QString> m_ToldGroups; // the groups the contact list has
    // Their order in the list, first first (a server keeps none: sorted by
    // name at sign-in, moved by the user for the session).
    QStringList m_GroupOrder;
    // Groups made or emptied by the user here: a roster keeps no group
    // without members, the contact list keeps them for the session.
    QSet<QString> m_OwnGroups;
    int m_NextGroupId = 1;
    bool m_Opened = false;
    bool m_RosterSent = false;
    QSet<QString> m_ChangedPresence; // bare addresses, sent at the end of the pass
    bool m_FlushQueued = false;
    int m_OwnState = 10;
    QString m_OwnStatus;
    bool m_OwnManual = false;
    quint64 m_NextMessage = 0;
    std::function<QString(const QString&)> m_NameOf;
    std::function<QByteArray(const QString&)> m_PhotoOf;
    std::function<Backend::Reply(const QByteArray&)> m_SetOwnPhoto;
    QString m_OwnPhotoHash; // null: not known
    XmppRooms* m_Rooms = nullptr;
    XmppArchive* m_Archive = nullptr;
    ToldMessages m_Told; // every one-to-one message told
};

} // namespace Xmpp
} // namespace Vyx
