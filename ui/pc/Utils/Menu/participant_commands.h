#pragma once

// The participant entries of a participant's menu (Mute, Unmute, Private
// Chat, Dismiss, Promote to Moderator, Demote from Moderator) bound to one
// participant of a communication session: each entry is shown only when it
// applies to that participant now, and does what it says to that
// participant alone.
//
// When an entry applies (isVisible):
// - Mute: the participant is in the call (state bit 2), the user owns the
//   session (or holds its conference) and the participant is not muted;
//   Unmute: the same, muted.
// - Private Chat: the session is a group session.
// - Dismiss: the user's own affiliation in the room (7 for a conference
//   the user holds without a room) is 6 or more, the
//   participant is in the chat (state bit 1) and its affiliation is below
//   the user's and no pending or declined guest's (2, 3).
// - Promote to Moderator: never in the user's own room; the user owns the
//   room (7), the participant is in the chat and is a member or less (below
//   6, not 2 or 3). Demote from Moderator: the same with a moderator (6).
// An affiliation or state that is no number in its range (0 to 7) hides
// every entry; the binder logs it once.

#include "Utils/Menu/menu_bar.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
namespace Data {
class CommsSessionParticipant;
}
} // namespace Vyx

namespace Utils {
namespace Actions {
class ParticipantMenuActions;
}
class ParticipantSessionWatch;

// A participant entry's action: what the participant actions read from it
// (its participants' ids, the room and the room's shared session) are
// declared properties, unset (invalid) until bound, so that binding one of
// a conference's many entries sets members instead of adding properties by
// name.
class ParticipantEntry : public QAction
{
    Q_OBJECT
    Q_PROPERTY(QVariant participantids MEMBER m_ParticipantIds)
    Q_PROPERTY(QVariant roomJid MEMBER m_RoomJid)
    Q_PROPERTY(QVariant webcollab MEMBER m_WebCollab)

public:
    using QAction::QAction;

    void setParticipantIds(const QVariant& ids) { m_ParticipantIds = ids; }
    void setRoomJid(const QVariant& room) { m_RoomJid = room; }
    void setWebCollab(const QVariant& webCollab) { m_WebCollab = webCollab; }

private:
    QVariant m_ParticipantIds;
    QVariant m_RoomJid;
    QVariant m_WebCollab;
};

class ParticipantCommands : public QObject
{
    Q_OBJECT

public:
    // What decides the entries, as read from the participant, its session
    // and the session's room (an invalid ownAffiliation: no room).
    struct Facts
    {
        QVariant state;
        QVariant chatAffiliation;
        QVariant ownAffiliation;
        bool muted = false;
        bool sessionOwner = false;
        bool myRoom = false;
        bool group = false;
    };

    // The numbers of the facts, read once: each in its range, or the first
    // that is not named in `problem`.
    struct Numbers
    {
        bool valid = false;
        int state = 0;
        int chatAffiliation = 0;
        // -1: no room.
        int ownAffiliation = -1;
        QString problem;
    };

    static bool isParticipantCommand(int id);
    static Numbers numbersOf(const Facts& facts);
    // Whether every number is in its range; `problem` names the first that is not.
    static bool inRange(const Facts& facts, QString* problem = nullptr);
    static bool isVisible(MenuBar::ActionId::Value id, const Facts& facts);
    static bool isVisible(MenuBar::ActionId::Value id, const Facts& facts, const Numbers& numbers);

    // All three are guarded: an entry whose participant or session went
    // stays hidden and does nothing.
    ParticipantCommands(Vyx::Data::CommsSessionParticipant* participant,
                        Vyx::Controllers::CommunicationSession* session, Actions::ParticipantMenuActions* actions,
                        QObject* parent);
    ~ParticipantCommands() override;

    // Makes `action` the entry `id` of this participant (false for an id
    // that is no participant command, or one already bound). The binder
    // shows and hides the entry itself; an entry that already has its own
    // enabler (another binder votes on it) gets a vote there instead.
    bool bind(QAction* action, MenuBar::ActionId::Value id);
    Facts facts() const;

private slots:
    void followRoom();
    void update();
    // The entries shown or hidden from the participant's and session's
    // facts; only the entry at the place given, when one is (a new entry:
    // the others' facts are unchanged).
    void updateEntries(int onlyIndex);

private:
    // The session's changes reach every binder of its participants through
    // one watch of the session (a conference has many participants).
    friend class ParticipantSessionWatch;

    QPointer<Vyx::Data::CommsSessionParticipant> m_Participant;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Actions::ParticipantMenuActions> m_Actions;
    QPointer<QObject> m_Room;
    QPointer<ParticipantSessionWatch> m_SessionWatch;
    // The bound entries, by their place in the participant commands.
    static constexpr int CommandCount = 6;
    QPointer<QAction> m_Entries[CommandCount];
    bool m_OutOfRangeLogged = false;
    // The participant's ids as its entries hold them, made once for all of
    // them (and again should its id change).
    QVariant m_ParticipantIds;
    int m_ParticipantIdsOf = -1;
    // The facts as last read (on construction and at each change), and
    // their numbers.
    Facts m_Facts;
    Numbers m_Numbers;
};

} // namespace Utils
