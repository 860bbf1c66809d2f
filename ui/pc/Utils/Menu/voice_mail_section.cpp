/*
 * Builds the Voicemail section from a voice-mail layout filtered by the session's configuration,
 * through a fresh store whose provider acts on the voice-mail box's contact.
 */
#include "Utils/Menu/voice_mail_section.h"

#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/menu_bar_layout_filter.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QMenu>
#include <QWidget>

namespace Utils {

bool VoiceMailSection::fill(QMenu* menu, Vyx::Sessions::SessionManagerBase* session, Vyx::Actions::Provider* provider,
                            Vyx::Contacts::IContact* mailbox, QWidget* window)
{
    // On any missing input the provider handed over by the caller is deleted here, so it is not
    // left without an owner; nothing is added to the menu.
    if (!menu || !session || !provider || !mailbox) {
        LOG_DEBUG() << "Voicemail: " << (mailbox ? "no session or provider" : "no voice-mail box");
        delete provider;
        return false;
    }
    MenuBarLayout layout(MenuBar::Context::EVoiceMailCommsActions, true);
    MenuBarLayoutFilter::filter(session->getConfig(), layout, session);
    auto* store = new MenuBarHandler(layout, nullptr, nullptr, window);
    store->setSessionServices(session, provider);
    provider->setActionSource(mailbox);
    store->createActions(menu);
    return true;
}

} // namespace Utils
