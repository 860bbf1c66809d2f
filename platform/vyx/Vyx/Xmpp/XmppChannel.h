#pragma once

#include <Vyx/Backend/Channel.h>

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

class QXmppClient;
class QXmppPresence;
class QXmppRosterManager;

namespace Vyx {
namespace Xmpp {

// The areas an XMPP server carries, translated both ways between the
// envelope and XMPP through a signed-in QXmppClient:
// - contacts: the roster (names, groups, subscription) as "own", "groups",
//   "batch" and "complete" (RosterSender's slices); roster pushes as
//   contact-added, -changed and -removed; subscription requests as
//   "presence-request", answered by accept-request and decline-request; the
//   user's groups and their order (XmppRosterGroups);
// - presence: "publish" and "set-status-text" through the one presence
//   table (XmppPresenceTable.h); the contacts' presence as "changed", or as
//   one "changed-many" when several changed in one pass of the event loop;
// - chats: one-to-one chats through XmppChats (XmppChats.h), rooms
//   through XmppRooms (XmppRooms.h).
// Every reply and event leaves from the event loop, never inside the call
// that caused it. A verb of these areas that XMPP does not offer yet is
// refused with a clear reply.
class RosterSender;
class XmppChats;
class XmppRooms;
class XmppRosterGroups;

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
    // The contacts' favourite marks and the user's own watch permissions
    // are kept by the embedded service only.
    bool offers(const QString& area, const QString& verb) const override;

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
    void later(std::function<void()> work);
    void event(const QString& area, const QString& kind, const QString& objectId, const QVariantMap& data);

    Backend::Reply contacts(const Backend::Request& request);
    Backend::Reply presence(const Backend::Request& request);

    int idOf(const QString& bareJid);
    // The roster's own spelling of a contact's address (empty for none).
    QString rosterJidOf(int id) const;
    QVariantMap contactRecord(const QString& bareJid);
    // The best presence of a contact: state and status text.
    QPair<int, QString> presenceOf(const QString& bareJid) const;
    void publishOwn();

    void onRosterReceived();
    void onPresenceChanged(const QString& bareJid, const QString& resource);
    void flushPresence();
    void onSubscriptionReceived(const QString& bareJid);
    void onItem(const QString& bareJid, const QString& kind);

    QPointer<QXmppClient> m_Client;
    QXmppRosterManager* m_Roster = nullptr;
    QString m_Account;
    QHash<QString, int> m_Ids; // bare address -> contact id
    int m_NextId = 1;
    bool m_Opened = false;
    bool m_RosterSent = false;
    QSet<QString> m_ChangedPresence; // bare addresses, sent at the end of the pass
    bool m_FlushQueued = false;
    int m_OwnState = 10;
    QString m_OwnStatus;
    bool m_OwnManual = false;
    std::function<QString(const QString&)> m_NameOf;
    std::function<QByteArray(const QString&)> m_PhotoOf;
    std::function<Backend::Reply(const QByteArray&)> m_SetOwnPhoto;
    QString m_OwnPhotoHash; // null: not known
    XmppRooms* m_Rooms = nullptr;
    XmppChats* m_Chats = nullptr;
    XmppRosterGroups* m_Groups = nullptr;
    RosterSender* m_RosterSender = nullptr;
};

} // namespace Xmpp
} // namespace Vyx
