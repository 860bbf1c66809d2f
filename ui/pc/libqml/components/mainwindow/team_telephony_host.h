#pragma once

#include "Utils/window_context.h"
#include "libqml/components/blf_window/blf_window.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace Vyx {
class Client;
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Providers {
class Factory;
}
namespace Utils {
class CommunicationsWindowManager;
class MenuActionStore;
} // namespace Utils

namespace QML {

// The team-telephony window beside the main window. It is made when the
// line offers team telephony and the account has it (configuration value
// 159); its document is made over the passes after that, and it is placed
// beside the main window and shown (unless the user keeps it hidden) in the
// pass after the main window's first show, later while a menu is open: a
// new window's activation would close the menu. The window the user works
// in keeps the focus. Window > Team Telephony shows it again once the user
// hid it. Deleting this deletes the window.
class TeamTelephonyHost : public QObject
{
    Q_OBJECT

public:
    // `mainWindow` is the window it stands beside, and this object's parent.
    // `menuBar` holds Window > Team Telephony (may be null).
    TeamTelephonyHost(QWidget* mainWindow, Vyx::Client* client, Vyx::Sessions::SessionManagerBase* session,
                      QObject* menuHandler, Providers::Factory* factory,
                      Utils::CommunicationsWindowManager* commsManager, Utils::MenuActionStore* menuBar,
                      const Utils::WindowContext& context);
    ~TeamTelephonyHost() override;

    // The team-telephony window (null until the service offers it).
    BlfWindow* blfWindow() const { return m_BlfWindow.data(); }
    // The window, when there is one, has been placed beside the main window
    // (and shown, unless the user keeps it hidden).
    bool isBlfWindowPlaced() const { return !m_BlfWindow || m_BlfPlaced; }
    // The window, when there is one, sorts its lines by `field` as the
    // contact list does.
    void changePrimarySortField(int field);

public slots:
    // The line offers team telephony (available) or not: the window is made
    // once, when the account has it.
    void createBlfWindow(bool available);
    // Shows the window again (the user hid it).
    void showBlfWindow();
    // Beside the main window's frame, with its settings applied (not when
    // the program starts minimised).
    void placeBlfWindow();
    // The main window was shown: the pass after its first show is the one
    // the new window waits for.
    void mainWindowShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window, its document made, placed and shown.
    void showNewBlfWindow();
    void retryBlfShow();

    QWidget* m_MainWindow = nullptr;
    QPointer<Vyx::Client> m_Client;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QPointer<QObject> m_MenuHandler;
    QPointer<Providers::Factory> m_ProvidersFactory;
    QPointer<Utils::CommunicationsWindowManager> m_CommsWindowManager;
    QPointer<Utils::MenuActionStore> m_MenuBar;
    Utils::WindowContext m_Context;
    QPointer<BlfWindow> m_BlfWindow;
    // The window waits for the pass after the main window's first show,
    // and for a menu open then to close.
    bool m_BlfShowPending = false;
    bool m_FirstShowSettled = false;
    bool m_BlfPlaced = false;
    QPointer<QWidget> m_PopupBeforeBlf;
};

} // namespace QML
