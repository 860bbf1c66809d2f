// The conference a user holds in a communication session: its participants
// from the calls area's conference events, and its meet-me requests.

#include "CommsSessionController.h"
#include "CommunicationSession.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/MyRoom/MeetMeDapiActionsHandler.h>

namespace Conf = Vyx::Backend::Vocabulary::Calls::Conference;

namespace Vyx {
namespace Controllers {

namespace {

// Keeps a session's conference in step with the calls area's events. A start event sets the
// started and locked flags, drops the call's own party row the first time, applies every record
// and marks the session a group. A change event updates one record, and a leave event removes a
// row with its reason. Each record passes through applyRecord, which checks jid and role and cuts
// text to MaxTextLength. Meet-me requests go to the service under the session's id only while a
// conference is started; a refusal is only logged.
constexpr int MaxTextLength = 1024;

// Returns false when it rejects a record (blank or over-long jid, a role that is no number or lies
// outside 0..RoleParticipant). Otherwise it returns true, also for the user's own record, which
// adds no row.
bool applyRecord(Data::CommsSessionParticipants* participants, const QVariantMap& record)
{
    const QString jid = record.value(Conf::Jid).toString();
    bool number = false;
    const int role = record.value(Conf::Role).toInt(&number);
    if (jid.trimmed().isEmpty() || jid.size() > MaxTextLength || !number || role < 0
        || role > Data::CommsSessionParticipant::RoleParticipant) {
        LOG_WARNING() << "CommunicationSession: a conference participant without jid or role ignored";
        return false;
    }
    // The user's own record is no participant row.
    if (record.value(Conf::Self).toBool())
        return true;
    if (!participants->find(jid)) {
        const QString name = record.value(Conf::Name).toString().left(MaxTextLength);
        participants->add(jid, name.isEmpty() ? jid : name, -1);
    }
    // Looked up again so that an existing row and one just added get the same update; the Call bit
    // is OR-ed in, keeping the row's other state bits.
    if (Data::CommsSessionParticipant* participant = participants->find(jid)) {
        participant->setCallRole(role);
        participant->setState(participant->getState() | Data::CommsSessionParticipant::Call);
        participant->setMuted(record.value(Conf::Muted).toBool());
        participant->setActiveTalker(record.value(Conf::Talking).toBool());
    }
    return true;
}

} // namespace

void CommunicationSession::conferenceEvent(const QString& kind, const QVariantMap& data)
{
    if (kind == Conf::ParticipantLeft) {
        // Any reason but Dismissed, a missing one included, counts as leaving by themselves.
        const bool dismissed = data.value(Conf::Reason).toString() == Conf::Dismissed;
        m_Participants->remove(data.value(Conf::Jid).toString(), dismissed
                                                                     ? Data::CommsSessionParticipant::Dismissed
                                                                     : Data::CommsSessionParticipant::LeftByThemselves);
        return;
    }
    if (kind == Conf::Started) {
        const bool locked = data.value(Conf::Locked).toBool();
        // Worked out before the flags are overwritten: a repeated start with an unchanged lock
        // emits nothing, while started-unlocked followed by a locked start emits once.
        const bool changed = !m_MeetMeStarted || m_MeetMeLocked != locked;
        // The call's own party is one of the conference's records, by its jid.
        if (!m_MeetMeStarted)
            m_Participants->forget(getPeerAddress());
        m_MeetMeStarted = true;
        m_MeetMeLocked = locked;
        for (const QVariant& item : data.value(Conf::Participants).toList())
            applyRecord(m_Participants, item.toMap());
        setState(getState() | GroupMedia);
        if (changed)
            emit meetMeConferenceChanged();
        return;
    }
    if (kind == Conf::ParticipantChanged)
        applyRecord(m_Participants, data);
}

void CommunicationSession::meetMeRequest(const QString& verb, const QVariantMap& arguments)
{
    if (!m_Controller || !m_MeetMeStarted) {
        LOG_WARNING() << "CommunicationSession " << m_Id << ": no conference for " << verb;
        return;
    }
    m_Controller->meetMe(this, verb, arguments);
}

MyRoom::MeetMeDapiActionsHandler* CommunicationSession::getMeetMeDapiActionsHandler()
{
    // The QPointer empties if the handler is destroyed, so the next call makes a new one.
    if (!m_MeetMeActions)
        m_MeetMeActions = new MyRoom::MeetMeDapiActionsHandler(this);
    return m_MeetMeActions;
}

void CommsSessionController::meetMe(CommunicationSession* session, const QString& verb, const QVariantMap& arguments)
{
    if (!session)
        return;
    const QString id = session->getId();
    // The reply handler keeps copies of id and verb and never touches the session.
    request(verb, id, arguments, [id, verb](const Backend::Reply& reply) {
        if (!reply.success)
            LOG_INFO() << "CommsSessionController: " << verb << " refused in " << id << ": " << reply.error;
    });
}

} // namespace Controllers
} // namespace Vyx
