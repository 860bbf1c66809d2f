#pragma once

#include "Utils/window_context.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Services {
class PresenceRulesHandler;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Dialogs {
class CallCenterAgentDialog;
}
namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers

namespace QML {

class PresenceRulesWindow;
class XmppDebugConsole;

// The windows the main window opens beside itself and hands out while they
// live: the XMPP console (shortcut 66 on the main window), the call-centre
// agent dialog (Window > Call Center) and the presence rules window
// ("Configure" in the availability menus, when the session has presence
// rules: configuration values 372 and 15). Deleting this closes the dialog
// and the rules window; the console closes when the session signs out.
class SecondaryWindows : public QObject
{
    Q_OBJECT

public:
    // `window` carries the console's shortcut and parents this object;
    // `config` is read here only.
    SecondaryWindows(QWidget* window, Vyx::Sessions::SessionManagerBase* session,
                     const Vyx::Configuration::Config* config, Providers::Factory* factory,
                     Providers::MenuActionProvider* menuActions, const Utils::WindowContext& context);
    ~SecondaryWindows() override;

    // The windows while they live (null otherwise).
    XmppDebugConsole* xmppDebugConsole() const;
    Dialogs::CallCenterAgentDialog* callCenterAgentDialog() const;
    PresenceRulesWindow* presenceRulesWindow() const;
    Vyx::Services::PresenceRulesHandler* presenceRulesHandler() const;

public slots:
    // The XMPP console: made once, raised again while it lives, closed when
    // the session signs out. Nothing without XMPP.
    void showXmppDebugConsole();
    // A fresh call-centre agent dialog each time (a living one is closed
    // first).
    void showCallCenterAgentDialog();
    // The session has presence rules: a new rules handler, and "Configure"
    // in the availability menus opens the rules window.
    void presenceRulesEnabled();
    // Made once, the rules fetched again whenever it was not on screen.
    void showPresenceRulesWindow();

private:
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QPointer<Providers::Factory> m_ProvidersFactory;
    Utils::WindowContext m_Context;
    QPointer<XmppDebugConsole> m_XmppDebugConsole;
    QPointer<Dialogs::CallCenterAgentDialog> m_CallCenterAgentDialog;
    QPointer<Vyx::Services::PresenceRulesHandler> m_PresenceRulesHandler;
    QPointer<PresenceRulesWindow> m_PresenceRulesWindow;
};

} // namespace QML
