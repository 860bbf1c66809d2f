#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace Vyx {
namespace Data {

// One party of a communication session, by address; `contactId` is the
// contacts manager's id of the party (-1: no contact).
class CommsSessionParticipant : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int contactId READ contactId CONSTANT)
    Q_PROPERTY(int chatAffiliation READ getChatAffiliation NOTIFY chatAffiliationChanged)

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

    CommsSessionParticipant(const QString& address, const QString& name, int contactId, QObject* parent = nullptr);

    QString address() const { return m_Address; }
    QString name() const { return m_Name; }
    int contactId() const { return m_ContactId; }
    // The participant's place in the chat room (ChatAffiliation).
    int getChatAffiliation() const { return m_ChatAffiliation; }
    void setChatAffiliation(int affiliation);
    // The participant's number in its session's list (given by the list; -1 alone).
    int getId() const { return m_Id; }
    void setId(int id) { m_Id = id; }
    // Why the participant leaves (ParticipantLeaveReason), set before it is dismissed.
    int getParticipantLeaveReason() const { return m_LeaveReason; }
    void setParticipantLeaveReason(int reason) { m_LeaveReason = reason; }

signals:
    void chatAffiliationChanged(int affiliation);

private:
    QString m_Address;
    QString m_Name;
    int m_ContactId;
    int m_ChatAffiliation = NoAffiliation;
    int m_Id = -1;
    int m_LeaveReason = LeftByThemselves;
};

// The parties of a session, one row each (roles "name", "address",
// "participant"). The model owns its participants.
class CommsSessionParticipants : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { NameRole = Qt::UserRole + 1, AddressRole, ParticipantRole };

    explicit CommsSessionParticipants(QObject* parent = nullptr);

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
    // Every party but the user (the model holds only the others).
    QList<CommsSessionParticipant*> getParticipantsExcludeSelf() const { return m_Participants; }

signals:
    // A participant's display name is new (id: the address messages carry).
    void participantNameChanged(QString contactId, QString newName);
    void participantAdded(const QStringList& names, bool initialList);
    void participantGuestPending(const QString& id, const QString& name);
    void participantRemoved(const QString& name, const Vyx::Data::CommsSessionParticipant::ChatAffiliation affiliation,
                            const Vyx::Data::CommsSessionParticipant::ParticipantLeaveReason reason);
    void guestParticipantAccepted(const QString& name);

private:
    QList<CommsSessionParticipant*> m_Participants;
    int m_NextId = 1;
};

} // namespace Data
} // namespace Vyx
