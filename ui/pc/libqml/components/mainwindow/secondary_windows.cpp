/*
 * Opens on demand, and keeps track of, the windows the main window opens beside itself: the XMPP
 * debug console, the call-centre agent dialog, and the presence rules window with its handler. The
 * constructor connects the Call Center menu action and a console shortcut on the window. It sets
 * up presence rules when the config has both XMPP and presence rules set. Each window is held in a
 * QPointer, so the getters return null once it is deleted. The destructor deletes the dialog and
 * the rules window, and the console is closed when the session signs out.
 */
#include "libqml/components/mainwindow/secondary_windows.h"
#include "libqml/components/mainwindow/main_window_config_ids.h"

#include "Dialogs/call_center_agent_dialog.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"
#include "Utils/presence_helper.h"
#include "libqml/components/presencerules/presence_rules_window.h"
#include "libqml/components/xmppconsole/xmpp_debug_console.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/XmppDebugStream.h>
#include <Vyx/Services/PresenceRulesHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QShortcut>
#include <QWidget>

namespace QML {

SecondaryWindows::SecondaryWindows(QWidget* window, Vyx::Sessions::SessionManagerBase* session,
                                   const Vyx::Configuration::Config* config, Providers::Factory* factory,
                                   Providers::MenuActionProvider* menuActions, const Utils::WindowContext& context)
    : QObject(window)
    , m_Session(session)
    , m_ProvidersFactory(factory)
    , m_Context(context)
{
    // Window > Call Center.
    if (menuActions)
        if (QAction* callCenter = menuActions->getAction(Providers::MenuActionProvider::CallCenter))
            CONNECT4(callCenter, &QAction::triggered, this, &SecondaryWindows::showCallCenterAgentDialog);

    // Without a window there is no shortcut, and the console opens only through the slot.
    if (window) {
        auto* consoleKey = new QShortcut(
            Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sShowXmppDebugConsole), window);
        consoleKey->setObjectName(QStringLiteral("xmppConsoleShortcut"));
        CONNECT4(consoleKey, &QShortcut::activated, this, &SecondaryWindows::showXmppDebugConsole);
    }

    // Presence rules, when the session has them.
    if (session && config && config->isSet(MainWindowConfig::XmppEnabled)
        && config->isSet(MainWindowConfig::PresenceRules))
        presenceRulesEnabled();
}

SecondaryWindows::~SecondaryWindows()
{
    // Deleting a null pointer does nothing, so a window that is already gone needs no check.
    delete m_CallCenterAgentDialog.data();
    delete m_PresenceRulesWindow.data();
}

XmppDebugConsole* SecondaryWindows::xmppDebugConsole() const
{
    return m_XmppDebugConsole.data();
}

Dialogs::CallCenterAgentDialog* SecondaryWindows::callCenterAgentDialog() const
{
    return m_CallCenterAgentDialog.data();
}

PresenceRulesWindow* SecondaryWindows::presenceRulesWindow() const
{
    return m_PresenceRulesWindow.data();
}

Vyx::Services::PresenceRulesHandler* SecondaryWindows::presenceRulesHandler() const
{
    return m_PresenceRulesHandler.data();
}

// The handler is made before the helper check, so it exists even when the Configure action cannot
// be offered.
void SecondaryWindows::presenceRulesEnabled()
{
    // The handler follows the XMPP connection itself (xmppConnected).
    m_PresenceRulesHandler = new Vyx::Services::PresenceRulesHandler(m_Session.data(), this);
    Utils::PresenceHelper* helper = m_ProvidersFactory ? m_ProvidersFactory->getPresenceHelper() : nullptr;
    if (!helper)
        return;
    helper->createConfigureAction();
    // Qt::UniqueConnection keeps a repeated call from connecting the Configure signal to this slot
    // twice.
    CONNECT5(helper, &Utils::PresenceHelper::configureActionTriggered, this, &SecondaryWindows::showPresenceRulesWindow,
             Qt::UniqueConnection);
}

void SecondaryWindows::showPresenceRulesWindow()
{
    if (!m_PresenceRulesWindow)
        m_PresenceRulesWindow
            = new PresenceRulesWindow(m_PresenceRulesHandler.data(), m_ProvidersFactory.data(), m_Context);
    // Rules are requested only when the window was hidden, so raising a window that is already on
    // screen keeps its current contents.
    if (!m_PresenceRulesWindow->isVisible() && m_PresenceRulesHandler)
        m_PresenceRulesHandler->requestPresenceRules();
    m_PresenceRulesWindow->showAndActivate();
}

void SecondaryWindows::showXmppDebugConsole()
{
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    // The debug stream is asked for only when the session has an XMPP sub-session.
    Vyx::Controllers::XmppDebugStream* stream = s && s->xmppSession() ? s->xmppDebugStream() : nullptr;
    if (!stream) {
        LOG_ERROR() << "No XMPP available.";
        return;
    }
    if (!m_XmppDebugConsole) {
        m_XmppDebugConsole = new XmppDebugConsole(stream, m_Context);
        // The console goes when the session starts signing out.
        XmppDebugConsole* console = m_XmppDebugConsole.data();
        // The console is the connection's context object, so the connection ends when the console
        // is destroyed. Any state from SigningOut onward, by enum order, closes it.
        CONNECT4(s, &Vyx::Sessions::SessionManagerBase::stateChange, console,
                 [console](Vyx::Sessions::SessionManagerBase*, Vyx::Sessions::SessionManagerBase::State state) {
                     if (state >= Vyx::Sessions::SessionManagerBase::SigningOut)
                         console->closeOnSignOut();
                 });
    }
    // Runs for a new console and an existing one alike.
    m_XmppDebugConsole->connectAndShow();
}

void SecondaryWindows::showCallCenterAgentDialog()
{
    // A fresh dialog each time: the one still open goes first.
    delete m_CallCenterAgentDialog.data();
    // The always-on-top flag falls back to false when the factory is gone.
    m_CallCenterAgentDialog = new Dialogs::CallCenterAgentDialog(
        m_Session.data(), m_ProvidersFactory ? m_ProvidersFactory->isAlwaysOnTop() : false, m_Context);
    // It shows itself when the agent's queues have arrived, or could not.
    m_CallCenterAgentDialog->initWidget();
}

} // namespace QML
