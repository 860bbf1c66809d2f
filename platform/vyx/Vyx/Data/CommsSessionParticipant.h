#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace Vyx {
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace Data {

// One party of a communication session, by address; `contactId` is the
// contacts manager's id of the party (-1: no contact). `contact` is the
// contact that stands for the party now (its list sets it, see
// CommsSessionParticipants::contactOf), null when there is none.
class CommsSessionParticipant : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int contactId READ contactId CONSTANT)
    Q_PROPERTY(QObject* contact READ contactObject NOTIFY contactChanged)
    Q_PROPERTY(int chatAffiliation READ getChatAffiliation NOTIFY chatAffiliationChanged)
    // What the participant takes part in (State bits), its place in the
    // call, whether the call mutes it and whether it talks now.
    Q_PROPERTY(int state READ getState NOTIFY stateChanged)
    Q_PROPERTY(int callRole READ getCallRole NOTIFY stateChanged)
    Q_PROPERTY(bool muted READ isMuted NOTIFY participantMuteChanged)
    Q_PROPERTY(bool activeTalker READ isActiveTalker NOTIFY activeTalkerChanged)
    Q_PROPERTY(bool isOwnParticipant READ isOwnParticipant CONSTANT)

public:
    // The participant's place in a chat room: 7 owner, 6 administrator, 5
    // and below members; 2, 3 and 4 pending and guest states.
    enum ChatAffiliation {
        NoAffiliation = 0,
        Outcast = 1,
        GuestPending = 2,
        GuestDeclined = 3,
        Guest = 4,
        Member = 5,
        Administrator = 6,
        Owner = 7
    };
    Q_ENUM(ChatAffiliation)
    // Why a participant left: 0 by themselves, others by the room.
    enum ParticipantLeaveReason { LeftByThemselves = 0, Dismissed = 1, RoomClosed = 2 };
    Q_ENUM(ParticipantLeaveReason)
    // What the participant takes part in.
    enum State { Chat = 1, Call = 2, Webcollab = 4 };
    Q_ENUM(State)
    // The participant's place in the session's call.
    enum CallRole { RoleNone = 0, RolePending = 1, RoleModerator = 2, RoleParticipant = 3 };
    Q_ENUM(CallRole)

    CommsSessionParticipant(const QString& address, const QString& name, int contactId, QObject* parent = nullptr);

    QString address() const { return m_Address; }
    QString name() const { return m_Name; }
    int contactId() const { return m_ContactId; }
    Contacts::IContact* contact() const;
    QObject* contactObject() const;
    void setContact(Contacts::IContact* contact);
    // The participant's place in the chat room (ChatAffiliation).
    int getChatAffiliation() const { return m_ChatAffiliation; }
    void setChatAffiliation(int affiliation);
    // The participant's number in its session's list (given by the list; -1 alone).
    int getId() const { return m_Id; }
    void setId(int id) { m_Id = id; }
    // Why the participant leaves (ParticipantLeaveReason), set before it is dismissed.
    int getParticipantLeaveReason() const { return m_LeaveReason; }
    void setParticipantLeaveReason(int reason) { m_LeaveReason = reason; }
    int getState() const { return m_State; }
    void setState(int state);
    int getCallRole() const { return m_CallRole; }
    void setCallRole(int role);
    bool isMuted() const { return m_Muted; }
    void setMuted(bool muted);
    bool isActiveTalker() const { return m_ActiveTalker; }
    void setActiveTalker(bool talking);
    bool isOwnParticipant() const { return false; }
    // A mute or unmute was asked for it (the row's button waits for the
    // answer); a refusal tells participantError().
    void noteMuteTriggered() { emit muteTriggered(); }
    void noteError() { emit participantError(); }

signals:
    void chatAffiliationChanged(int affiliation);
    void contactChanged();
    void stateChanged();
    void participantMuteChanged();
    void activeTalkerChanged();
    void muteTriggered();
    void participantError();
    // It left the session's call.
    void participantCallClosed();

private:
    QString m_Address;
    QString m_Name;
    int m_ContactId;
    QPointer<Contacts::IContact> m_Contact;
    int m_ChatAffiliation = NoAffiliation;
    int m_Id = -1;
    int m_LeaveReason = LeftByThemselves;
    int m_State = 0;
    int m_CallRole = RoleNone;
    bool m_Muted = false;
    bool m_ActiveTalker = false;
};

// The parties of a session, one row each (roles "name", "address",
// "participant", "chataffiliation", "callparticipantrole", "muted",
// "activeTalker", "contact" (327: the party's contact object, null when
// none); the selection handlers' row kind 3 in role 317 and the participant
// again in role 328). A change of a participant's affiliation, state, mute,
// talking or contact is one dataChanged of its row. The model owns its
// participants.
//
// With a contacts manager the model keeps each party's contact current: a
// party added to the contacts, or taken off them, gets its new contact (a
// row whose contact is new is one dataChanged of role 327).
class CommsSessionParticipants : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool hasParticipants READ hasParticipants NOTIFY hasParticipantsChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        AddressRole,
        ParticipantRole,
        ChatAffiliationRole,
        CallRoleRole,
        MutedRole,
        ActiveTalkerRole,
        RowKindRole = 317,
        ContactRole = 327,
        ObjectRole = 328
    };

    explicit CommsSessionParticipants(QObject* parent = nullptr);
    // `contacts` (may be null: no party has a contact) resolves the parties'
    // contacts; it outlives the model or is watched going.
    CommsSessionParticipants(Contacts::Contacts* contacts, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Adds a party unless its address is there already; the row or -1.
    int add(const QString& address, const QString& name, int contactId);
    bool contains(const QString& address) const;
    CommsSessionParticipant* participant(int row) const;
    CommsSessionParticipant* find(const QString& address) const;
    // Takes a party out (it is deleted later) and tells participantRemoved; false when unknown.
    bool remove(const QString& address, CommsSessionParticipant::ParticipantLeaveReason reason);
    // Takes out a row that is no party (a room's own address), telling
    // nobody that it left; false when unknown.
    bool forget(const QString& address);
    // Every party but the user (the model holds only the others).
    QList<CommsSessionParticipant*> getParticipantsExcludeSelf() const { return m_Participants; }
    bool hasParticipants() const { return !m_Participants.isEmpty(); }
    // The contact that stands for a party, as every view of the session
    // names and shows it: the contact of its contact id when that is on the
    // list, else the listed contact with the party's address, else the
    // (temporary) contact of its id; null without one.
    Contacts::IContact* contactOf(const CommsSessionParticipant* participant) const;
    // The same rule for any contacts manager (null: no contact).
    static Contacts::IContact* contactFor(Contacts::Contacts* contacts, const CommsSessionParticipant* participant);

signals:
    void hasParticipantsChanged();
    // A participant's display name is new (id: the address messages carry).
    void participantNameChanged(QString contactId, QString newName);
    void participantAdded(const QStringList& names, bool initialList);
    void participantGuestPending(const QString& id, const QString& name);
    void participantRemoved(const QString& name, const Vyx::Data::CommsSessionParticipant::ChatAffiliation affiliation,
                            const Vyx::Data::CommsSessionParticipant::ParticipantLeaveReason reason);
    void guestParticipantAccepted(const QString& name);

private:
    void rowChanged(CommsSessionParticipant* participant, const QVector<int>& roles);
    // Every party's contact looked up again (the contacts changed).
    void refreshContacts();
    // A contact leaves the list: the parties it stood for lose it at once.
    void contactLeaving(int id);

    QPointer<Contacts::Contacts> m_Contacts;
    QList<CommsSessionParticipant*> m_Participants;
    int m_NextId = 1;
};

} // namespace Data
} // namespace Vyx
