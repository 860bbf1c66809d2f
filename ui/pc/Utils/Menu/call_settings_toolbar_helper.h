#pragma once

#include <Vyx/Controllers/DapiSupplementaryServicesController2.h>

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {

class AggregationEnabler;

// The pages of the call settings window that a "Configure" entry asks for;
// any other value is the window's first tab.
enum CallSettingsPage {
    OrvantaAnywherePage = 1,
    RemoteOfficePage = 2,
    SimultaneousRingPage = 3,
    CallForwardingPage = 4,
    DoNotDisturbPage = 5,
    HideNumberPage = 6,
};

// The call services at one click: the main window's call-settings button
// and the Calls menu's group of call-settings entries (Do Not Disturb,
// Call Forwarding, Remote Office, Anywhere, Simultaneous Ring, Hide Number,
// "Configure" entries and "Call Settings..."). Which parts exist is decided
// once from the server configuration (409 to 420) when it is built; their
// states follow the session's service objects and are pushed back only when
// the user triggers an entry.
class CallSettingsToolbarHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool sessionOffline READ isSessionOffline NOTIFY sessionOfflineChanged)
    Q_PROPERTY(bool toolbarEnabled READ isToolbarEnabled CONSTANT)
    Q_PROPERTY(bool callSettingsMenuVisible READ isCallSettingsMenuVisible NOTIFY callSettingsMenuVisibleChanged)
    Q_PROPERTY(bool remoteOfficeActive READ isRemoteOfficeActive NOTIFY remoteOfficeActiveChanged)
    Q_PROPERTY(bool callForwardAlwaysActive READ isCallForwardAlwaysActive NOTIFY callForwardingAlwaysActiveChanged)
    Q_PROPERTY(bool doNotDisturbActive READ isDoNotDisturbActive NOTIFY doNotDisturbActiveChanged)
    Q_PROPERTY(bool hideNumberActive READ isHideNumberActive NOTIFY hideNumberActiveChanged)

public:
    CallSettingsToolbarHelper(Vyx::Sessions::SessionManagerBase* sessionManager, QObject* parent);
    ~CallSettingsToolbarHelper() override;

    // The Calls menu's group (action group 157): a helper living with the
    // menu fills it, and its "Configure" entries reach `window`'s slot
    // openCallSettings(Utils::CallSettingsPage). True when placed.
    static bool fillActionGroup(QMenu* menu, Vyx::Sessions::SessionManagerBase* sessionManager, QObject* window);

    // Adds the entries to a menu.
    void createCallSettingsMenu(QMenu* menu);

    bool isSessionOffline() const { return m_SessionOffline; }
    bool isToolbarEnabled() const { return m_ToolbarEnabled; }
    bool isCallSettingsMenuVisible() const { return m_CallSettingsMenuVisible; }
    bool isRemoteOfficeActive() const { return m_RemoteOfficeActive; }
    bool isCallForwardAlwaysActive() const { return m_CallForwardAlwaysActive; }
    bool isDoNotDisturbActive() const { return m_DoNotDisturbActive; }
    bool isHideNumberActive() const { return m_HideNumberActive; }

    // For tests and the menus: the submenus (null when not made).
    QMenu* callForwardingMenu() const { return m_CallForwardingMenu; }
    QMenu* orvantaAnywhereMenu() const { return m_OrvantaAnywhereMenu; }
    QMenu* remoteOfficeMenu() const { return m_RemoteOfficeMenu; }
    QMenu* simultaneousRingMenu() const { return m_SimultaneousRingMenu; }
    QAction* doNotDisturbAction() const { return m_DoNotDisturbAction; }
    QAction* hideNumberAction() const { return m_HideNumberAction; }
    // The last pop-up menu of showCallSettingsMenu (null once gone).
    QMenu* popupMenu() const { return m_PopupMenu; }

    Q_INVOKABLE void showCallSettingsMenu();
    Q_INVOKABLE QString getCallSettingsTooltip();

signals:
    void sessionOfflineChanged(bool reconneting);
    void callSettingsMenuVisibleChanged(bool active);
    void remoteOfficeActiveChanged(bool active);
    void callForwardingAlwaysActiveChanged(bool active);
    void doNotDisturbActiveChanged(bool active);
    void hideNumberActiveChanged(bool active);
    void openCallSettings(Utils::CallSettingsPage page);
    void openCallSettings();

public slots:
    void supplementaryServicesReady();
    void serviceObjectReady();
    void cbReconnectionStateChanged(Vyx::Sessions::SessionManagerBase* sessionManager, bool reconnecting);
    void rebuildOrvantaAnywhereMenu();
    void orvantaAnywhereLocationChanged();
    void orvantaAnywhereLocationClicked();
    void orvantaAnywhereConfigureClicked();
    void remoteOfficeClicked();
    void remoteOfficeConfigureClicked();
    void callForwardingOptionClicked();
    void callForwardingConfigureClicked();
    void doNotDisturbClicked(bool active);
    void hideNumberClicked(bool hideNumber);
    void rebuildSimultaneousRingingMenu();
    void simultaneousRingConfigureClicked();
    void simultaneousRingEnablerClicked();
    void showingMenu();
    void hidingMenu();

protected:
    bool event(QEvent* event) override;

private:
    void retranslate();
    void getCreateAggregator(QAction* action, bool enabled, bool link);
    Vyx::Controllers::DapiSupplementaryServicesController2* services() const;
    Vyx::Controllers::DapiServiceObject* service(int id) const;
    bool anyForwardingChecked() const;
    bool anyLocationActive() const;
    bool simultaneousRingActive() const;
    void connectReady(Vyx::Controllers::DapiServiceObject* service);
    // Hides Do Not Disturb and Hide Number when the account lacks them.
    void showOffered();

    AggregationEnabler* m_MainEnabler = nullptr;
    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<QAction> m_DoNotDisturbAction;
    QPointer<QMenu> m_CallForwardingMenu;
    QPointer<QMenu> m_OrvantaAnywhereMenu;
    QPointer<QMenu> m_RemoteOfficeMenu;
    QPointer<QMenu> m_SimultaneousRingMenu;
    QPointer<QAction> m_HideNumberAction;
    QPointer<QAction> m_CallSettingsAction;
    QList<Vyx::Controllers::SupplementaryService::Id> m_ForwardingIds;
    bool m_SessionOffline = false;
    bool m_ToolbarEnabled = false;
    bool m_CallSettingsWanted = false;
    bool m_DoNotDisturbWanted = false;
    bool m_HideNumberWanted = false;
    bool m_RemoteOfficeActive = false;
    bool m_DoNotDisturbActive = false;
    bool m_HideNumberActive = false;
    bool m_CallForwardAlwaysActive = false;
    bool m_CallSettingsMenuVisible = false;
    bool m_AnywhereWanted = false;
    bool m_RemoteOfficeWanted = false;
    bool m_SimultaneousRingWanted = false;
    bool m_CallForwardingWanted = false;
    QPointer<QMenu> m_PopupMenu;
};

} // namespace Utils

Q_DECLARE_METATYPE(Utils::CallSettingsPage)
