// The communications window's form of the menu-bar handler: it needs the
// session's action-provider factory, which belongs to the windows layer.

#include "Utils/Menu/menu_bar_handler.h"

#include "Providers/factory.h"
#include "Utils/Menu/text_field_actions_handler.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QWidget>

namespace Utils {

// Builds the communications window's menu-bar handler. The window becomes the store's Qt parent
// and the layout is copied. The window's own action sets are kept as given, and either may be
// null. The session services are installed last, after the menu action provider and the optional
// text-field handler are already in place.
MenuBarHandler::MenuBarHandler(const MenuBarLayout& layout, Vyx::Sessions::SessionManagerBase* session,
                               Providers::MenuActionProvider* menuActionProvider, Providers::Factory* factory,
                               Utils::Actions::CommunicationsWindowMenuActions* menuActions,
                               Utils::Actions::ParticipantMenuActions* participantMenuActions,
                               TextFieldActionsHandler* textFieldActionsHandler, QWidget* window)
    : MenuActionStore(window)
    , m_Layout(layout)
    , m_CommsWindowMenuActions(menuActions)
    , m_ParticipantMenuActions(participantMenuActions)
{
    m_MenuActionProvider = menuActionProvider;
    if (textFieldActionsHandler)
        setTextFieldActionsHandler(textFieldActionsHandler);
    // Without a factory the session is still set, but with no actions provider.
    setSessionServices(session, factory ? factory->createActionsProvider(this, true) : nullptr);
}

} // namespace Utils
