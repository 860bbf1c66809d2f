#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAction;
class QMenu;

namespace Vyx {
namespace Controllers {
class CommunicationSession;
class XmppChatController;
} // namespace Controllers
namespace Data {
class CommsSessionParticipant;
class CommsSessionParticipants;
} // namespace Data
namespace MyRoom {
class MeetMeDapiActionsHandler;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {
class MyRoomHelper;
namespace Actions {

// The menus of the communications window's participants: the one of a
// selection of participants (dismiss, promote and demote, private group
// chat) and the commands the participant actions carry. Every action holds
// its participants' ids in "participantids" and the room in "roomJid".
class ParticipantMenuActions : public QObject
{
    Q_OBJECT

public:
    using Participant = Vyx::Data::CommsSessionParticipant;
    // An application-wide menu action by its id (null when there is none).
    using ApplicationAction = std::function<QAction*(int)>;

    ParticipantMenuActions(Vyx::Sessions::SessionManagerBase* manager, QObject* provider, QObject* parent);

    void setParticipantsModel(Vyx::Data::CommsSessionParticipants* participants);
    // The user's own affiliation in the session's room (7 owner, 6 administrator, 5 and below members).
    void setOwnAffiliation(int affiliation) { m_OwnAffiliation = affiliation; }
    int ownAffiliation() const { return m_OwnAffiliation; }

    // A new parentless menu for the selection, or null without a chat.
    QMenu* createParticipantMenu(Vyx::Controllers::CommunicationSession* session,
                                 const QList<Participant*>& participants);
    static void setParticipantIds(QObject* action, const QList<Participant*>& participants);
    // The own entry's commands added to `menu`: "Copy" of the selected
    // room text, "Dismiss All" (value 70, with anybody else there), the
    // own room's invitations, guest join link (application actions 20
    // and 21) and "Configure My Room" (value 85 without 68 and 61).
    void addOwnParticipantMenuActions(QMenu* menu, Vyx::Controllers::CommunicationSession* session,
                                      const QString& selectedText);
    // Where the own entry's application actions come from.
    void setApplicationActions(const ApplicationAction& actions) { m_ApplicationAction = actions; }

    // The dismiss entry's text: for the whole room or the selection, in a
    // zelt session or the user's own room, or with a share active.
    static QString dismissText(bool zeltOrMyRoom, bool shareActive, bool all);
    // Of a selection, those the user may dismiss: below the user's own
    // affiliation (which is 6 or more), never the owner, never pending (2 and 3).
    static QList<Participant*> dismissable(int ownAffiliation, const QList<Participant*>& participants);

    // Dismisses the participants from the room; returns the jids asked for.
    QStringList dismissParticipants(const QList<Participant*>& participants, const QString& roomJid);

public slots:
    // The conference's moderator controls (mute, lock, dismiss from the call).
    void setMeetMeDapiActionsHandler(Vyx::MyRoom::MeetMeDapiActionsHandler* handler);
    // Mutes or unmutes the participant (a row's call button); nothing for
    // anything else or without the conference's controls.
    void muteParticipant(QVariant participant);
    void muteAllTriggered();
    void unmuteAllTriggered();
    // The sender action's text follows its first participant's mute.
    void participantMuteChanged();
    // The sender action's participant muted, or unmuted, as the entry
    // said when it was chosen (its "muteIntent"; without one, turned over).
    void muteTriggered();
    // Mute Participant and Unmute Participant: each only ever does what it
    // says, whatever the participant's state is seen as now.
    void muteParticipantTriggered();
    void unmuteParticipantTriggered();
    void lockConferenceTriggered();
    void unlockConferenceTriggered();
    void dismissAllTriggered(const QString& roomJid, QObject* webcollab);
    void dismissTriggered();
    void promoteTriggered();
    void demoteTriggered();
    // "Private Chat": a one-to-one chat with the action's first participant
    // through the room ("<room>/<nick>"), in a window of its own. An action
    // without "roomJid" (the menu bar's, tagged by setParticipantIds only)
    // takes the room of the session these participants belong to.
    void privateChatTriggered();
    // A new room of the user's own ("groupchat-..." beside the room) into
    // which the selected participants' accounts are invited.
    void privateGroupChatTriggered();
    void copyMyRoomInfoTriggered();
    void copyInvitationTriggered();
    void emailInvitationTriggered();

private:
    // "Mute" or "Unmute" for the participant, following its mute.
    void addMuteEntry(QMenu* menu, Participant* participant);
    // The participant's contact entries from the actions provider: "Private
    // Chat" (when asked for) and the profile after a separator each, then
    // the contact's own; nothing without a provider or a contact.
    void addContactEntries(QMenu* menu, Participant* participant, bool privateChat);
    // "Mute All" and "Unmute All" for the participants, when any is in the call.
    bool addMuteAllEntries(QMenu* menu, const QList<Participant*>& participants);
    void setMute(bool unmute);
    void setParticipantMute(bool mute);
    QAction* addDismissAll(QMenu* menu, Vyx::Controllers::CommunicationSession* session);
    bool configurationSet(int id) const;
    QList<Participant*> participantsOf(const QObject* action) const;
    QList<Participant*> everyoneButMe() const;
    // The room of the session whose participants model this is (empty
    // when that session is no room).
    QString roomOfParticipants() const;

    Vyx::Sessions::SessionManagerBase* m_Manager = nullptr;
    QPointer<Vyx::Data::CommsSessionParticipants> m_Participants;
    QPointer<Vyx::Controllers::XmppChatController> m_Chats;
    QPointer<QObject> m_Provider;
    QPointer<Vyx::MyRoom::MeetMeDapiActionsHandler> m_MeetMe;
    int m_OwnAffiliation = 0;
    ApplicationAction m_ApplicationAction;
    QPointer<Utils::MyRoomHelper> m_MyRoomHelper;
};

} // namespace Actions
} // namespace Utils
