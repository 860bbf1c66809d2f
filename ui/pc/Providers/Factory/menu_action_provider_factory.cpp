// The session-bound part of the application menu action provider: it needs
// the session's action-provider factory, which belongs to the windows layer.

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"

#include <Vyx/Sessions/SessionManagerBase.h>

namespace Providers {

void MenuActionProvider::setProviderFactory(Providers::Factory* factory)
{
    setCoreProvider(factory ? factory->createActionsProvider(this, true) : nullptr);
    setProfilePictureHelper(factory ? factory->profilePictureHelper() : nullptr);
    setCallServices(factory ? factory->getCallServicesEnabler() : nullptr);
}

} // namespace Providers
