/*
 * Builds the main window's menus once, while the window is constructed. It creates a text-field
 * actions handler, a chat-room action set when the session has chats, the menu handler over the
 * shared list selections, and the menu bar made from that handler. History and presence attach to
 * the menu handler before the bar exists. The handler learns of the bar as its action store only
 * after the bar is made. Afterwards the object keeps just the two pointers and re-emits the
 * handler's openMenu and my-room signals.
 */
#include "libqml/components/mainwindow/main_window_menus.h"

#include "Utils/Menu/history_mark_entries.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/menu_bar_layout_filter.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/Windows/chat_room_actions.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/Windows/menu_handler.h"
#include "Utils/Windows/window_manager_chat_helper.h"
#include "Utils/selection_handlers.h"
#include "libqml/components/mainwindow/list_selections.h"
#include "libqml/components/mainwindow/main_window_history.h"
#include "libqml/components/mainwindow/own_presence_block.h"
#include "libqml/window/qml_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QItemSelectionModel>

namespace QML {

MainWindowMenus::MainWindowMenus(Window* window, Vyx::Client* client, Vyx::Sessions::SessionManagerBase* s,
                                 Providers::Factory* factory, Providers::MenuActionProvider* menuActions,
                                 Utils::CommunicationsWindowManager* commsManager, ListSelections* selections,
                                 MainWindowHistory* history, OwnPresenceBlock* presence, const Step& step)
    : QObject(window)
{
    // The pop-up menus of the buttons and lists.
    step("menu handler");
    // One handler serves both the pop-up menus and the window's text fields.
    auto* textHandler = new Utils::TextFieldActionsHandler(window);
    // The rooms' menu, when the session has chat rooms at all.
    Utils::ChatRoomActions* roomActions = nullptr;
    // Without a chat controller, the menu handler gets no room actions; a missing communications
    // manager passes a null chat helper.
    if (s && s->xmppChatController())
        roomActions = new Utils::ChatRoomActions(s->commsSessionController(), s->xmppChatController(),
                                                 commsManager ? commsManager->chatHelper() : nullptr, window);
    m_MenuHandler = new Utils::MenuHandler(s, factory, menuActions, nullptr, selections->activeComposite(),
                                           selections->contactComposite(), roomActions, commsManager, window);
    // The window listens to this object rather than to the menu handler.
    CONNECT4(m_MenuHandler, &Utils::MenuHandler::openMenu, this, &MainWindowMenus::openMenu);
    CONNECT4(m_MenuHandler, &Utils::MenuHandler::startMyRoom, this, &MainWindowMenus::startMyRoom);
    CONNECT4(m_MenuHandler, &Utils::MenuHandler::copyMyRoomInvitation, this, &MainWindowMenus::copyMyRoomInvitation);
    CONNECT4(m_MenuHandler, &Utils::MenuHandler::emailMyRoomInvitation, this, &MainWindowMenus::emailMyRoomInvitation);
    // Changing the picture goes straight to the presence block.
    CONNECT4(m_MenuHandler, &Utils::MenuHandler::changeAvatarTriggered, presence, &OwnPresenceBlock::changeAvatar);
    history->connectMenus(m_MenuHandler);
    m_MenuHandler->setTextfieldActionsHandler(textHandler);
    // History has a selection handler only when it has a timeline, so without one the menu handler
    // gets no history selection.
    if (history->selectionHandler())
        m_MenuHandler->setHistorySelection(history->selectionHandler()->selectionModel());
    window->setTextFieldActionsHandler(textHandler);

    // The menu bar of the session (through the menu handler), with the
    // session's availability menu in its Window menu.
    step("menu bar");
    // Cut by the server configuration once, when the window is built.
    Utils::MenuBarLayout layout(Utils::MenuBar::Context::EMainWindow, true);
    // Without a client, the layout is filtered with a null configuration.
    Utils::MenuBarLayoutFilter::filter(client ? client->getConfig() : nullptr, layout, s);
    m_MenuBar = new Utils::MenuBarHandler(layout, m_MenuHandler, window);
    // The window takes the bar built from the filtered layout; later configuration changes do not
    // rebuild it.
    window->setMenuBar(m_MenuBar->createMenuBar());
    // Only possible now that the bar exists.
    m_MenuHandler->setMenuActionStore(m_MenuBar);
    // Not kept here; its timeline may be null when the session has none.
    new Utils::HistoryMarkEntries(m_MenuBar, history->timeline());
}

} // namespace QML
