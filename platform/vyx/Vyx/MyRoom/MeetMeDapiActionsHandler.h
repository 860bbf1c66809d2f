#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
namespace Data {
class CommsSessionParticipant;
}
namespace MyRoom {

// The moderator's controls of the conference held in a communication
// session: mute or unmute one participant, mute or unmute several, lock the
// conference, dismiss participants. Each goes to the service as the calls
// area's meet-me verb; a refusal comes back as the session's meet-me error.
// The session owns it (CommunicationSession::getMeetMeDapiActionsHandler).
class MeetMeDapiActionsHandler : public QObject
{
    Q_OBJECT

public:
    explicit MeetMeDapiActionsHandler(Controllers::CommunicationSession* session);

    // Turns the participant's mute over (muted: unmuted, else muted).
    void muteParticipant(Data::CommsSessionParticipant* participant);
    // Mutes (`mute` true) or unmutes the participant whatever its state is
    // now: a second press, or one on a state seen late, changes nothing.
    void setParticipantMute(Data::CommsSessionParticipant* participant, bool mute);
    // `unmute` false mutes the participants, true unmutes them. Everybody
    // in the conference at once when they are all of its participants.
    void setParticipantsMute(const QList<Data::CommsSessionParticipant*>& participants, bool unmute);
    void lockConference(bool lock);
    // The participants leave the conference; the owner (affiliation 7) never.
    void dismiss(const QList<Data::CommsSessionParticipant*>& participants);

private:
    QPointer<Controllers::CommunicationSession> m_Session;
};

} // namespace MyRoom
} // namespace Vyx
