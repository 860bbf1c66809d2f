/*
 * Judges whether a session link works for the banners from its enabled, started and reconnection
 * state, and gives the calls banner a refused-account text in place of the network one.
 */
#include "Models/Banners/link_availability.h"

#include <Vyx/Backend/SipModule.h>
#include <Vyx/Sessions/SubSession.h>

namespace Models {

using Vyx::Sessions::SubSession;

bool LinkAvailability::isAvailable(const SubSession* link)
{
    // Tested before the not-started check, so an enabled failed link counts as unavailable even
    // when it is not started.
    if (link && link->isEnabled() && link->getState() == SubSession::Failed)
        return false;
    if (!link || !link->isStarted())
        return true;
    switch (link->getState()) {
    case SubSession::Idle:
    case SubSession::Initializing:
    case SubSession::Reconnecting:
    case SubSession::Disconnecting: return false;
    default: break;
    }
    return !link->reconnectionActive();
}

QString LinkAvailability::callsText(const SubSession* sip, const QString& networkText)
{
    // A refused account is no network's fault.
    if (sip && Vyx::Backend::SipModule::isRefusal(sip->failure()))
        return tr("Calling is unavailable: the call server refused your user name or password.");
    return networkText;
}

} // namespace Models
