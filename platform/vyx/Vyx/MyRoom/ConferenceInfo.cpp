#include "ConferenceInfo.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

namespace Vyx {
namespace MyRoom {

namespace {
const char* const DialInKey = "security/myRoomDialInNumber";
} // namespace

ConferenceInfo::ConferenceInfo(Sessions::SessionManagerBase* session, Controllers::CommsSessionController* sessions)
    : QObject(session)
    , m_Sessions(sessions)
{
    if (session)
        CONNECT4(session, &Sessions::SessionManagerBase::preferencesChanged, this, &ConferenceInfo::refresh);
    if (!m_Sessions)
        return;
    CONNECT4(m_Sessions.data(), &Controllers::CommsSessionController::sessionCreated, this,
             [this](Controllers::CommunicationSession* created, bool) { watch(created); });
    for (Controllers::CommunicationSession* open : m_Sessions->getSessions())
        watch(open);
}

bool ConferenceInfo::dialInNumberGiven()
{
    return !Settings(Settings::User).value(QLatin1String(DialInKey), QString()).toString().trimmed().isEmpty();
}

void ConferenceInfo::refresh()
{
    if (!m_Sessions)
        return;
    for (Controllers::CommunicationSession* open : m_Sessions->getSessions())
        apply(open);
}

void ConferenceInfo::watch(Controllers::CommunicationSession* session)
{
    if (!session)
        return;
    // The session becomes the own room's after it is made; marking it
    // changes nothing more, so this ends there.
    CONNECT4(session, &Controllers::CommunicationSession::myRoomChanged, this, [session] { apply(session); });
    apply(session);
}

void ConferenceInfo::apply(Controllers::CommunicationSession* session)
{
    if (session && session->isOwnMyRoomSession())
        session->setMyRoomConfNumberDefined(dialInNumberGiven());
}

} // namespace MyRoom
} // namespace Vyx
