/*
 * Sends the moderator's mute, lock and dismiss actions for one communication session, each as a
 * meet-me request on that session. The session is the parent and is held through a QPointer, so
 * every action does nothing once it is gone. Mute actions on several participants become a single
 * mute-all request when the list covers everyone but the user.
 */
#include "MeetMeDapiActionsHandler.h"

#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Data/CommsSessionParticipant.h>

#include <QStringList>

namespace Words = Vyx::Backend::Vocabulary::Calls;
namespace Conf = Vyx::Backend::Vocabulary::Calls::Conference;

namespace Vyx {
namespace MyRoom {

MeetMeDapiActionsHandler::MeetMeDapiActionsHandler(Controllers::CommunicationSession* session)
    : QObject(session)
    , m_Session(session)
{}

void MeetMeDapiActionsHandler::muteParticipant(Data::CommsSessionParticipant* participant)
{
    if (!m_Session || !participant)
        return;
    // Without the "on" field the request only toggles the participant's mute.
    m_Session->meetMeRequest(Words::Verb::Mute, {{Conf::Jid, participant->address()}});
}

void MeetMeDapiActionsHandler::setParticipantMute(Data::CommsSessionParticipant* participant, bool mute)
{
    if (!m_Session || !participant)
        return;
    m_Session->meetMeRequest(Words::Verb::Mute, {{Conf::Jid, participant->address()}, {Conf::On, mute}});
}

void MeetMeDapiActionsHandler::setParticipantsMute(const QList<Data::CommsSessionParticipant*>& participants,
                                                   bool unmute)
{
    if (!m_Session)
        return;
    const QList<Data::CommsSessionParticipant*> everyone = m_Session->getParticipants()->getParticipantsExcludeSelf();
    // An empty list never means everyone; a non-empty list does when no other participants are
    // left.
    bool all = !participants.isEmpty();
    for (Data::CommsSessionParticipant* participant : everyone)
        all = all && participants.contains(participant);
    if (all) {
        // Example: unmute false sends on true, which mutes the whole conference in one request.
        m_Session->meetMeRequest(Conf::MuteAll, {{Conf::On, !unmute}});
        return;
    }
    for (Data::CommsSessionParticipant* participant : participants) {
        // Toggles only those whose state differs from the target: with unmute true, a muted
        // participant is toggled to unmuted and an unmuted one is skipped.
        if (participant && participant->isMuted() == unmute)
            muteParticipant(participant);
    }
}

void MeetMeDapiActionsHandler::lockConference(bool lock)
{
    if (m_Session)
        m_Session->meetMeRequest(Conf::Lock, {{Conf::On, lock}});
}

void MeetMeDapiActionsHandler::dismiss(const QList<Data::CommsSessionParticipant*>& participants)
{
    if (!m_Session)
        return;
    QStringList jids;
    for (const Data::CommsSessionParticipant* participant : participants) {
        // Only non-owners that are in the call are sent; an empty result sends no request at all.
        if (participant && participant->getChatAffiliation() != Data::CommsSessionParticipant::Owner
            && (participant->getState() & Data::CommsSessionParticipant::Call))
            jids << participant->address();
    }
    if (!jids.isEmpty())
        m_Session->meetMeRequest(Conf::Dismiss, {{Conf::Jids, jids}});
}

} // namespace MyRoom
} // namespace Vyx
