/*
 * Builds the menus around a communications window. makeFor creates the window's
 * CommunicationsWindowMenuActions, ties them to the window and its chat pane, and gives them a
 * contact-actions provider from the factory. It then builds the menu bar through a MenuBarHandler
 * and, for room chats, adds a Room menu. The options, text-field and call-classification menus are
 * made on demand, each new and parentless. makeFor must run first, because the other methods use
 * the actions, handler and menu bar it stores; it also replaces the m_MenuActions given to the
 * constructor.
 */
#include "libqml/components/communicationswindow/communications_window_menus.h"

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/menu_bar_layout_filter.h"
#include "Utils/Menu/my_room_audio_hints.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/Windows/chat_room_actions.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/Windows/window_manager_chat_helper.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QQmlContext>
#include <QQmlEngine>

namespace QML {

using Vyx::Controllers::CommunicationSession;

// Parented to the window, so it is deleted with it.
CommsWindowMenus::CommsWindowMenus(Vyx::Sessions::SessionManagerBase* sessionManager, CommunicationSession* session,
                                   Providers::Factory* factory, Providers::MenuActionProvider* applicationActions,
                                   Utils::Actions::CommunicationsWindowMenuActions* menuActions, QWidget* window)
    : QObject(window)
    , m_SessionManager(sessionManager)
    , m_Session(session)
    , m_Factory(factory)
    , m_ApplicationActions(applicationActions)
    , m_MenuActions(menuActions)
    , m_Window(window)
{}

void CommsWindowMenus::makeFor(CommunicationsWindow* window)
{
    using Utils::Actions::CommunicationsWindowMenuActions;
    // One text handler serves both the window and the menu bar built below.
    auto* textHandler = new Utils::TextFieldActionsHandler(window);
    window->setTextFieldActionsHandler(textHandler);
    // The window's own actions on its session, call and itself.
    Vyx::Sessions::SessionManagerBase* manager = m_SessionManager;
    // The window serves as both the actions' window and their QObject parent. Without a session
    // manager, the contacts, controller and configuration are all null.
    auto* actions = new CommunicationsWindowMenuActions(
        manager ? manager->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(),
        manager ? manager->commsSessionController() : nullptr, manager ? manager->getConfig() : nullptr, window, window,
        manager);
    // Toggling own video changes the Show/Hide My Video text, which only the call refresh
    // rewrites.
    CONNECT4(window, &CommunicationsWindow::showOwnVideoChanged, actions,
             &CommunicationsWindowMenuActions::refreshCallSpecificActions);
    CONNECT4(actions, &CommunicationsWindowMenuActions::deleteChatHistory, window->chatPane(),
             &CommsChatPane::deleteHistory);
    // Stored before the menu bar is built, since makeMenuBar hands m_MenuActions to the handler.
    m_MenuActions = actions;
    // The options menu's entries on the session's contact.
    if (Providers::Factory* factory = m_Factory) {
        using Id = Vyx::Actions::Action::Id;
        Vyx::Actions::Provider* contactActions = factory->createActionsProvider(actions, true);
        if (contactActions) {
            contactActions->setAcceptedActions(
                {Id::Chat, Id::Call, Id::JoinRoom, Id::JoinHangout, Id::ViewProfile, Id::EditProfile, Id::AddContact},
                true);
            actions->setContactActionsProvider(contactActions);
        }
    }
    // A window that already has its call wires the call's signals now; otherwise activateCall is
    // left to later callers.
    if (m_Session && m_Session->getCall())
        actions->activateCall();
    // The menus beside them: the menu bar, the options menu.
    CONNECT4(this, &CommsWindowMenus::optionsMenuVisibleChanged, window,
             &CommunicationsWindow::optionsMenuVisibleChanged);
    CONNECT4(this, &CommsWindowMenus::soundFileWanted, window, [window] { window->insertFileIntoCall(QString()); });
    // makeMenuBar stores the handler and bar that finishMenuBar and updateRoomMenu use, so it must
    // run before them.
    window->setMenuBar(makeMenuBar(textHandler, window->views()->footer()));
    // Each session update retries the Room menu, which is only ever built once.
    CONNECT4(window, &CommunicationsWindow::sessionUpdated, this, &CommsWindowMenus::updateRoomMenu);
    finishMenuBar(window->configXML(), window->audioEnabled());
}

QMenuBar* CommsWindowMenus::makeMenuBar(Utils::TextFieldActionsHandler* textHandler, View* footer)
{
    Utils::MenuBarLayout menuLayout(Utils::MenuBar::Context::ECommsWindow, true);
    Utils::MenuBarLayoutFilter::filter(m_SessionManager ? m_SessionManager->getConfig() : nullptr, menuLayout,
                                       m_SessionManager);
    // The application's actions and the session's on the party.
    m_MenuBarHandler
        = new Utils::MenuBarHandler(menuLayout, m_SessionManager.data(), m_ApplicationActions.data(), m_Factory.data(),
                                    m_MenuActions.data(), nullptr, textHandler, m_Window.data());
    if (footer)
        footer->context()->setContextProperty(QStringLiteral("menuBarHandler"), m_MenuBarHandler);
    m_MenuBar = m_MenuBarHandler->createMenuBar();
    return m_MenuBar;
}

void CommsWindowMenus::finishMenuBar(QObject* config, bool audioEnabled)
{
    new Utils::MyRoomAudioHints(m_MenuBarHandler->getMenu(Utils::MenuBar::MenuId::ECommunication), m_Session, config,
                                audioEnabled);
    updateRoomMenu();
}

void CommsWindowMenus::updateRoomMenu()
{
    Vyx::Controllers::ChatInterface* chat = m_Session ? m_Session->getChat() : nullptr;
    Vyx::Sessions::SessionManagerBase* manager = m_SessionManager;
    // Returns early once a Room menu exists, for non-room chats, without an XMPP chat controller,
    // or before the menu bar exists.
    if (m_RoomMenu || !chat || !chat->isRoom() || !manager || !manager->xmppChatController() || !m_MenuBar)
        return;
    Utils::CommunicationsWindowManager* windows = m_Factory ? m_Factory->windowManager() : nullptr;
    auto* actions = new Utils::ChatRoomActions(manager->commsSessionController(), manager->xmppChatController(),
                                               windows ? windows->chatHelper() : nullptr, this);
    auto* xmpp = qobject_cast<Vyx::Controllers::XmppChat*>(chat);
    // An XmppChat supplies its room JID directly; other chats use getRoomJid.
    const QString roomJid = xmpp ? xmpp->roomJid() : chat->getRoomJid();
    QMenu* menu = actions->createMenu(roomJid, chat->getRoomName());
    // Reparented to the menu bar while keeping its own window flags, so it stays a popup and is
    // deleted with the bar.
    menu->setParent(m_MenuBar, menu->windowFlags());
    menu->setTitle(tr("Room"));
    menu->setObjectName(QStringLiteral("roomMenu"));
    m_RoomMenu = menu;
    m_MenuBar->addMenu(menu);
    // Joining is for the rooms' list; this window is in the room already.
    // Editing and deleting are the owner's. The room's name comes with its
    // details.
    const auto follow = [this, chat]() {
        if (!m_RoomMenu)
            return;
        for (QAction* action : m_RoomMenu->actions()) {
            // The room name is copied only when known, so an empty name never overwrites an
            // earlier one.
            if (!chat->getRoomName().isEmpty())
                action->setProperty("roomName", chat->getRoomName());
            if (action->objectName() == QLatin1String("joinRoom"))
                action->setVisible(false);
            else if (!action->isSeparator())
                action->setEnabled(chat->isRoomOwner());
        }
    };
    // The room menu is the connection's context, so the connection ends when the menu is deleted.
    CONNECT4(chat, &Vyx::Controllers::ChatInterface::roomDetailsChanged, m_RoomMenu.data(), follow);
    follow();
}

QMenu* CommsWindowMenus::createOptionsMenu()
{
    if (!m_MenuActions)
        return nullptr;
    QMenu* menu = m_MenuActions->createMenu();
    // A sound file into a call in progress (the window's chooser).
    using CallState = Vyx::MediaEngine::CallBasePtr::CallState;
    // Without a call, the state counts as NotInACall and the sound-file entry is omitted. It
    // appears only in the five states tested below.
    const CallState state = m_Session && m_Session->getCall() ? m_Session->getCall()->getCallState()
                                                              : Vyx::MediaEngine::CallBasePtr::NotInACall;
    if (state == CallState::InACall || state == CallState::InConference || state == CallState::OnHold
        || state == CallState::OnHoldByPeer || state == CallState::OnHoldBoth) {
        menu->addSeparator();
        QAction* play = menu->addAction(tr("Play Sound File into Call..."));
        play->setObjectName(QStringLiteral("playSoundFileAction"));
        CONNECT4(play, &QAction::triggered, this, &CommsWindowMenus::soundFileWanted);
    }
    m_OptionsMenu = menu;
    // Queued, so listeners hear of the close after the menu has gone and optionsMenu() no longer
    // returns it.
    CONNECT5(menu, &QObject::destroyed, this, &CommsWindowMenus::optionsMenuVisibleChanged, Qt::QueuedConnection);
    // Also emitted on creation, so the window hears of both opening and closing.
    emit optionsMenuVisibleChanged();
    return menu;
}

QMenu* CommsWindowMenus::createTextFieldMenu(Utils::TextFieldActionsHandler* handler)
{
    if (!handler) {
        LOG_CAT_FN(4, "AppLogger", "QML::CommsWindowMenus::createTextFieldMenu") << "No text field handler!";
        return nullptr;
    }
    auto* menu = new QMenu();
    menu->setObjectName(QStringLiteral("textFieldMenu"));
    menu->addActions(handler->createContextMenuActions(menu, false));
    return menu;
}

QMenu* CommsWindowMenus::callClassificationsMenu()
{
    auto* menu = new QMenu();
    menu->setObjectName(QStringLiteral("callClassificationsMenu"));
    CONNECT4(menu, &QMenu::triggered, this, &CommsWindowMenus::callClassificationsMenuTriggered);
    // The window deletes it, not the document's garbage collector: shown by
    // the bar's item, gone once it hides.
    QQmlEngine::setObjectOwnership(menu, QQmlEngine::CppOwnership);
    // Queued, so the menu is deleted only after its hide and any triggered action have been
    // handled.
    CONNECT5(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater, Qt::QueuedConnection);
    return menu;
}

void CommsWindowMenus::callClassificationsMenuTriggered(QAction* action)
{
    CommunicationSession* session = m_Session.data();
    if (!action || !session)
        return;
    const QString data = action->data().toString();
    // An action's data, when set, is the classification; otherwise the visible text is used.
    session->setCurrentCallSecurityClassification(data.isEmpty() ? action->text() : data);
}

QMenu* CommsWindowMenus::optionsMenu() const
{
    return m_OptionsMenu.data();
}

Utils::Actions::CommunicationsWindowMenuActions* CommsWindowMenus::menuActions() const
{
    return m_MenuActions.data();
}

} // namespace QML
