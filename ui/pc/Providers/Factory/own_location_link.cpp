/*
 * Wires the own-location signals between a session's location source, the presence helper and the
 * session's location service, then replays into the helper whatever the source already holds. It
 * needs both a session and a helper, and it stops at once when the session has no location
 * service.
 */
#include "Providers/Factory/own_location_link.h"

#include "Utils/presence_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Presence/LocationService.h>
#include <Vyx/Presence/PresenceController.h>
#include <Vyx/Sessions/SessionManagerBase.h>

namespace Providers {

void OwnLocationLink::connect(Vyx::Sessions::SessionManagerBase* session, Utils::PresenceHelper* helper)
{
    Vyx::Presence::LocationService* service = session && helper ? session->locationService() : nullptr;
    if (!service)
        return;
    Vyx::Presence::PresenceController* source = session->locationSource();
    using Source = Vyx::Presence::PresenceController;
    if (source) {
        CONNECT4(source, &Source::soapActionLocationReceived, helper,
                 &Utils::PresenceHelper::cbSoapActionLocationReceived);
        CONNECT4(source, &Source::pubsubLocationReceived, helper, &Utils::PresenceHelper::cbXmppLocationReceived);
    }
    // This link is made even when the session has no location source, so the helper's published
    // location still reaches the service. Only the incoming connections and the replay below
    // depend on the source.
    CONNECT4(helper, &Utils::PresenceHelper::ownLocationChanged, service,
             &Vyx::Presence::LocationService::ownLocationChanged);
    if (!source)
        return;
    if (source->hasPubsubLocation())
        helper->cbXmppLocationReceived(source->pubsubLocation());
    if (source->hasSoapActionLocation())
        helper->cbSoapActionLocationReceived(source->soapActionLocation());
}

} // namespace Providers
