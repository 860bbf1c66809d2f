#pragma once

#include <Vyx/Backend/Channel.h>
#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/Contacts/ContactRecords.h>
#include <Vyx/Contacts/ContactTable.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Contacts/LocalContactAdoption.h>
#include <Vyx/Contacts/RosterCommands.h>

#include <QList>
#include <QMap>
#include <QSet>

#include <functional>

class QAbstractItemModel;

namespace Vyx {
namespace Models {
class ContactListModel;
class Groups;
class BlfContactsModel;
class OnlineContactsModel;
class PresenceRequests;
} // namespace Models
namespace Contacts {

class UserGroups;

// The session's contacts manager, the client side of area "contacts": the
// own contact (id 0), the roster (ids as the service numbers the people),
// temporary contacts made for unknown addresses, groups and favourites,
// and the list models over them. Contacts and groups belong to it.
class Contacts : public Backend::AreaController
{
    Q_OBJECT

public:
    // Model flags for getModel.
    enum ModelFlag {
        ContactListModel = 1,
        GroupsModel = 2,
        OnlineContactsModel = 17,
        PresenceRequestsModel = 132,
        FavouritesModel = 4099,
        BlfContactsModel = 0x4000,
        ExecutivesModel = 0x8000
    };

    explicit Contacts(QObject* parent = nullptr);
    ~Contacts() override;

    ContactPtr ownContact() const;
    ContactPtr getContact(int id) const;
    // The same contact without an observing handle, for a look-up used and
    // dropped at once (a model's data, a sort): null when there is none.
    IContact* contactById(int id) const { return id == 0 ? m_Own : m_Table.value(id); }
    // The contact with exactly this address (SIP, IM, phone; "sip:" and
    // letter case do not matter). With `includeTemporary` temporary
    // contacts count; with `createTemporary` an unknown address gets a new
    // temporary contact.
    ContactPtr getContactByAddress(const QString& address, bool includeTemporary, bool createTemporary);
    // The same after reducing the address to its user and host (a display
    // name, parameters and a "tel:" prefix are left out); `decode` first
    // percent-decodes it.
    ContactPtr getMatchingContact(const QString& address, bool includeTemporary, bool decode);
    // The manager's entry for a contact object (null when it is not one of its).
    ContactPtr getContactEntry(const IContact* contact) const;
    ContactPtr createTemporaryContact(const QString& address);
    QList<ContactPtr> contacts() const;
    int count() const { return m_Table.size(); }
    bool rosterReceived() const { return m_RosterReceived; }

    QList<GroupPtr> groups() const;
    GroupPtr getGroup(int id) const;
    // The groups a contact is in (the built-in ones included).
    QList<int> groupsOf(int contactId) const;
    QList<int> favourites() const { return m_Favourites; }

    // 1: the contact list (groups with their contacts); 2: the groups;
    // 17: the roster contacts online now; 132: the presence requests
    // waiting for an answer (the requesters as temporary contacts); 4099:
    // the favourites that are on the roster, in the service's order (same
    // roles as 0x4000); 0x4000: the watched lines of team telephony;
    // 0x8000: the user's executives (same roles as 0x4000). Null
    // for other flags. The models belong to the manager.
    QAbstractItemModel* getModel(int flags) const;

    // Requests; the change shows when the service reports it.
    void addGroup(const QString& name) { m_Commands->addGroup(name); }
    void removeGroup(const GroupPtr& group);
    void setFavourite(const ContactPtr& contact, bool favourite) { m_Commands->setFavourite(contact, favourite); }
    // The contact may watch the user's presence (answers its presence
    // request; a roster contact without one: subscribe), or may not
    // (declines it; unsubscribe).
    void subscribe(IContact* contact) { answerPresenceRequest(contact, true); }
    void unsubscribe(IContact* contact) { answerPresenceRequest(contact, false); }

    // Contact commands. Each is a request; the change shows when the
    // service reports it (to every session of the account). While the
    // roster is read-only they are refused.
    //
    // A new contact from its properties (texts by key) in the user's groups
    // `groupIds`; `done` runs (while `context` lives) with the new id, or 0
    // and the reason ("exists": a contact has that IM address; "read-only").
    using AddDone = std::function<void(int id, const QString& error)>;
    void addContact(const QMap<Properties::Key, QVariant>& properties, const QList<int>& groupIds,
                    QObject* context = nullptr, AddDone done = AddDone());
    // Removes the contact (given by the manager's pointer) from the roster.
    void removeContact(const ContactPtr& contact) { m_Commands->removeContact(contact); }
    void removeContacts(const QList<int>& ids) { m_Commands->removeContacts(ids); }
    void addToGroup(int groupId, const QList<int>& ids) { m_Commands->addToGroup(groupId, ids); }
    void removeFromGroup(int groupId, const QList<int>& ids) { m_Commands->removeFromGroup(groupId, ids); }
    void updateContact(int id, const QMap<Properties::Key, QVariant>& properties, QObject* context = nullptr,
                       AddDone done = AddDone());
    // The own picture from a PNG or JPEG file: checked from its header
    // (at most 1 MiB and 4096 pixels a side); a refusal is logged and
    // returned (empty when sent). An empty path clears the picture.
    QString setAvatarFile(const QString& path) { return m_Commands->setAvatarFile(path); }
    void clearAvatar() { m_Commands->clearAvatar(); }
    // The own picture as the service keeps it (a data address; empty: none).
    QString avatar() const { return m_Avatar; }
    // Whether the service refuses every change of the roster.
    bool isReadOnly() const { return m_ReadOnly; }

    // The roster contact that stands for the same person as `contact` (same
    // IM address, else SIP address, else phone); null for null, for a
    // contact without addresses and when there is none.
    ContactPtr getSimilarContact(const IContact* contact) const
    {
        return ContactPtr(m_Table.similarRosterContact(contact));
    }
    // The roster contact of an IM address; null for an empty one.
    ContactPtr getContactByJid(const QString& jid) const { return ContactPtr(m_Table.rosterContactByJid(jid)); }

    void handleEvent(const Backend::Event& event) override;
    // Called by the presence controller with the service's contact id.
    void applyPresence(int serverId, int state, const QString& statusText, bool manual);
    // A person's own location, presence date (ms since 1970) and signed-in
    // devices, as the service tells them.
    void applyPresenceDetails(int serverId, const QString& location, qint64 dateMs, const QVariantList& devices);
    struct PresenceChange
    {
        int serverId;
        int state;
        QString statusText;
        bool manual;
    };
    // Many contacts at once: one presencesChanged() for all of them.
    void applyPresences(const QList<PresenceChange>& changes);
    // The team-telephony lines the user watches (contact ids, in order).
    void setWatchedLines(const QList<int>& ids);
    // The user's executives (contact ids, in the service's order).
    void setExecutives(const QList<int>& ids);

signals:
    void groupAdded(Vyx::Contacts::GroupPtr group);
    void groupRemoved(Vyx::Contacts::GroupPtr group);
    // A user group has a new name (the service's word).
    void groupRenamed(int id);
    // The user's groups stand in a new order (new q values from the
    // service; each changed group also emits its qValueChanged()).
    void groupsReordered();
    // Contacts of the roster arrived (one slice of it).
    void contactsAdded(const QList<int>& ids);
    void presenceChanged(int contactId);
    // The presence of many contacts changed in one go.
    void presencesChanged(const QList<int>& contactIds);
    void favouritesChanged();
    // The user's groups and favourites arrived (at the start of a session).
    void groupsReceived();
    void rosterComplete();
    // Contact commands' effects as the service reports them.
    void contactAdded(int id);
    // Before the contact is deleted (later, from the event loop).
    void contactRemoved(int id);
    void contactChanged(int id);
    // Contacts went into or out of the user's groups.
    void membershipsChanged();
    void avatarChanged();
    void readOnlyChanged(bool readOnly);
    // The user let a roster contact watch the user's presence, or stopped it.
    void subscriptionChanged(int id, bool subscribed);
    // A picture file was refused before anything was sent (why).
    void avatarRefused(const QString& reason);
    // The service refused a contact command (verb, reason).
    void commandRefused(const QString& verb, const QString& reason);

private:
    void answerPresenceRequest(IContact* contact, bool accept);
    void rebuildBuiltInGroups();
    void handleContactEvent(const Backend::Event& event);

    ContactTable m_Table;
    ContactRecords m_Records;
    LocalContactAdoption m_Adoption;
    RosterCommands* m_Commands;
    UserGroups* m_UserGroups;
    IContact* m_Own = nullptr;
    IGroup* m_AllContacts;
    IGroup* m_Favorites;
    QList<int> m_Favourites;
    QSet<int> m_Grouped; // ids in at least one of the user's groups
    int m_NextTemporaryId = ContactTable::FirstLocalId;
    bool m_RosterReceived = false;
    bool m_ReadOnly = false;
    QString m_Avatar;
    Models::ContactListModel* m_ListModel;
    Models::Groups* m_GroupsModel;
    Models::BlfContactsModel* m_BlfModel;
    Models::BlfContactsModel* m_ExecutivesModel;
    Models::BlfContactsModel* m_FavouritesModel;
    Models::OnlineContactsModel* m_OnlineModel;
    Models::PresenceRequests* m_Requests;
};

} // namespace Contacts
} // namespace Vyx
