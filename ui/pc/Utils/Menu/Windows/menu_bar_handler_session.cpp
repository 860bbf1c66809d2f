// The session forms of the menu-bar handler (the communications window's
// and the main window's): they need the session's action-provider factory
// and the main window's menu handler, which belong to the windows layer.

#include "Utils/Menu/menu_bar_handler.h"

#include "Providers/Factory/factory.h"
#include "Utils/Menu/call_settings_entry_hints.h"
#include "Utils/Menu/Windows/contact_actions_handler.h"
#include "Utils/Menu/Windows/current_communications_handler.h"
#include "Utils/Menu/groups_handler.h"
#include "Utils/Menu/profile_section.h"
#include "Utils/Menu/call_settings_toolbar_helper.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/Menu/voice_mail_section.h"
#include "Utils/Windows/menu_handler.h"
#include "Utils/presence_helper.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QGuiApplication>
#include <QWidget>

namespace Utils {

// Communications-window form. The store serves one window, its window actions come from
// menuActions, and the session's provider is made by the factory for this store.
MenuBarHandler::MenuBarHandler(const MenuBarLayout& layout, Vyx::Sessions::SessionManagerBase* session,
                               Providers::MenuActionProvider* menuActionProvider, Providers::Factory* factory,
                               Utils::Actions::CommunicationsWindowMenuActions* menuActions,
                               Utils::Actions::ParticipantMenuActions* participantMenuActions,
                               TextFieldActionsHandler* textFieldActionsHandler, QWidget* window)
    : MenuActionStore(window)
    , m_Layout(layout)
    , m_CommsWindowMenuActions(menuActions)
    , m_ParticipantMenuActions(participantMenuActions)
    , m_Factory(factory)
{
    m_MenuActionProvider = menuActionProvider;
    if (textFieldActionsHandler)
        setTextFieldActionsHandler(textFieldActionsHandler);
    // A null factory passes a null provider to setSessionServices, and m_WindowManager below is
    // null too.
    setSessionServices(session, factory ? factory->createActionsProvider(this, true) : nullptr);
    using Actions::CommunicationsWindowMenuActions;
    // The lookup holds the actions through a QPointer, so once that object is destroyed every id
    // maps to null. The int id is cast straight to ActionType, so ids must follow that enum's
    // numbering.
    QPointer<CommunicationsWindowMenuActions> actions(menuActions);
    m_CommsWindowActionLookup = [actions](int id) -> QAction* {
        return actions ? actions->getAction(CommunicationsWindowMenuActions::ActionType(id)) : nullptr;
    };
    m_WindowManager = factory ? factory->windowManager() : nullptr;
    // The placer is a member of this store, so the captured this never outlives it.
    m_WindowGroupPlacer
        = [this](QMenu* menu, const MenuBarLayoutItem& item) { return placeCommsWindowGroup(menu, item); };
    // A contact card's Contact menu acts on the card's contact, the source
    // of the store's provider.
    QPointer<Providers::Factory> groups(factory);
    // The factory is held through a QPointer, so sections built after it is gone receive a null
    // groups factory.
    m_ContactSectionFactory = [groups](MenuBarHandler* store, const MenuBarLayout& section) {
        // Communication > Profile: while the session has one contact.
        if (section.getContext() == MenuBar::Context::EProfile) {
            // The session is read from the window's dynamic "session" property. A parent that is
            // not a widget, or a property that holds no CommunicationSession, gives ProfileSection
            // a null session.
            auto* window = qobject_cast<QWidget*>(store->parent());
            new ProfileSection(store, window ? qobject_cast<Vyx::Controllers::CommunicationSession*>(
                                          window->property("session").value<QObject*>())
                                             : nullptr);
            return true;
        }
        // Edit actions get a ContactActionsHandler. Every other context gets a
        // SelectionActionsHandler with null selection and active-communications sources, which
        // only the main-window form supplies.
        ContactActionsHandler* handler = nullptr;
        if (section.getContext() == MenuBar::Context::EContactsEditActions)
            handler = new ContactActionsHandler(store, section, store->coreProvider(), groups, store);
        else
            handler
                = new SelectionActionsHandler(store, section, store->coreProvider(), groups, nullptr, nullptr, store);
        // Called once now, so the section reflects the current actions before any change arrives.
        handler->onActionsChanged();
        return true;
    };
}

// Main-window form: its session, providers and text-field handler all come from menuHandler, and
// its action groups are placed by the lambda below.
MenuBarHandler::MenuBarHandler(const MenuBarLayout& layout, Utils::MenuHandler* menuHandler, QWidget* parent)
    : MenuActionStore(parent)
    , m_Layout(layout)
{
    // Without a menu handler the constructor stops here: no group placer, providers or contact
    // sections are installed.
    CHECK_RETURN(menuHandler);
    QPointer<MenuHandler> menus(menuHandler);
    QPointer<QWidget> window(parent);
    m_WindowGroupPlacer = [this, menus, window](QMenu* menu, const MenuBarLayoutItem& item) {
        // session is non-null only while menus is alive. The branches below that dereference menus
        // all require session, so they run only in that state.
        Vyx::Sessions::SessionManagerBase* session = menus ? menus->session() : nullptr;
        // Executive groups are tried first. placeExecutiveGroup returns false for every other id,
        // so the chain continues.
        if (placeExecutiveGroup(menu, item))
            return true;
        // Calls > the call-settings entries (action group 157).
        if (item.getId() == MenuBar::ActionGroupId::ECallSettings) {
            new CallSettingsEntryHints(menu);
            return CallSettingsToolbarHelper::fillActionGroup(menu, session, window);
        }
        // Contacts > Groups: the user's groups, a new handler for every
        // occurrence, living with its menu.
        if (item.getId() == MenuBar::ActionGroupId::EGroups && session) {
            new GroupsHandler(menu, session->contactsManager().data(), menus->factory(), menu);
            return true;
        }
        // Calls > Voicemail: the calls to the voice-mail box.
        if (item.getId() == MenuBar::ActionGroupId::EVoiceMailCommsActions && session && menus->factory()
            && menus->windowManager())
            return VoiceMailSection::fill(menu, session, menus->factory()->createActionsProvider(nullptr, true),
                                          menus->windowManager()->voiceMailContact(), window);
        // Any other group, and every group while there is no session, returns false: nothing was
        // placed here.
        if (item.getId() != MenuBar::ActionGroupId::ECurrentCommunications || !session)
            return false;
        // A new one for every occurrence, living with its menu.
        new CurrentCommunicationsHandler(menu, this, menus->windowManager(), session->commsSessionController(),
                                         session->getConfig(), menu, session);
        return true;
    };
    m_MenuActionProvider = menuHandler->menuActionProvider();
    // A text-field handler of another type fails the qobject_cast and is not installed.
    if (auto* handler = qobject_cast<TextFieldActionsHandler*>(menuHandler->textfieldActionsHandler()))
        setTextFieldActionsHandler(handler);
    Providers::Factory* factory = menuHandler->factory();
    // A null factory leaves both the presence helper and the session provider null.
    setPresenceHelper(factory ? factory->getPresenceHelper() : nullptr);
    setSessionServices(menuHandler->session(), factory ? factory->createActionsProvider(this, true) : nullptr);
    installMainWindowSections(factory);
}

// Only in the main-window form is the parent a MainWindow; with any other parent both sources are
// null, and selection sections have no selection to act on.
void MenuBarHandler::installMainWindowSections(Providers::Factory* factory)
{
    // The Contacts menu's section acts on the contacts selected in the main
    // window, or on the contact of a card while the card is the window in
    // use (each window announces its activation; the store also hears of
    // the other windows of the application).
    auto* main = qobject_cast<QML::MainWindow*>(parent());
    // Both sources are held through QPointers, so a section built after the main window has
    // dropped them receives null.
    QPointer<Vyx::Actions::Source> selection(main ? main->contactSourceComposite() : nullptr);
    QPointer<Vyx::Actions::SourceComposite> activeComms(main ? main->activeCommsSourceComposite() : nullptr);
    QPointer<Providers::Factory> groups(factory);
    m_ContactSectionFactory = [selection, activeComms, groups](MenuBarHandler* store, const MenuBarLayout& section) {
        // In this form the Profile section is refused: returning false leaves it unplaced in the
        // main window's menus.
        if (section.getContext() == MenuBar::Context::EProfile)
            return false;
        ContactActionsHandler* handler = nullptr;
        if (section.getContext() == MenuBar::Context::EContactsEditActions) {
            handler = new ContactActionsHandler(store, section, store->coreProvider(), groups, store);
        } else {
            auto* selectionHandler = new SelectionActionsHandler(store, section, store->coreProvider(), groups,
                                                                 selection, activeComms, store);
            // Only the selected-contacts context is connected to windowChanged; other selection
            // contexts are not.
            if (section.getContext() == MenuBar::Context::ESelectedContactsActions)
                CONNECT4(store, &MenuBarHandler::windowChanged, selectionHandler,
                         &SelectionActionsHandler::onWindowChanged);
            handler = selectionHandler;
        }
        handler->onActionsChanged();
        return true;
    };
    // qOverload picks the no-argument setWindow. The store hears of every window in the
    // application that gains focus, not only its own.
    CONNECT4(qApp, &QGuiApplication::focusWindowChanged, this, qOverload<>(&MenuBarHandler::setWindow));
}

} // namespace Utils
