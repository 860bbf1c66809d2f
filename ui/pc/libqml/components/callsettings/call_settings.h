#pragma once

#include "libqml/window/qml_window.h"

#include <Vyx/Controllers/DapiSupplementaryServicesController2.h>
#include <Vyx/Dapi/DapiComponent.h>
#include <Vyx/Dapi/DapiErrorInfo.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QNetworkReply>
#include <QPointer>

namespace Vyx {
namespace Controllers {
class OrvantaAnywhereController;
class SimultaneousRingController;
} // namespace Controllers
} // namespace Vyx

namespace QML {

class CallSettingsTabDetailList;

// The call-settings window: a tab per call service the account has on the
// left, the page of the chosen tab on the right
// ("qrc:/windows/CallSettings/SettingsDialog.qml"). The pages talk to the
// core library's service controllers themselves; the window hands them the
// controllers ("ss_ctrl2", "ov_controller", "sim_ring_controller") and the
// tabs ("menuHeaders"), turns controller failures into texts
// (showErrorMessage), chooses a page on request (showPage) and closes when
// its session is being closed. It deletes itself when closed.
//
// The main window opens it from "Call Settings..." and the "Configure"
// entries; a call-settings-only account gets it as its only window, and
// closing it then signs out.
class CallSettings : public Window
{
    Q_OBJECT

public:
    CallSettings(Vyx::Sessions::SessionManagerBase* sessionManager, bool alwaysOnTop, Utils::WindowOwner parent);
    ~CallSettings() override;

    // Shows the tab of a Utils::CallSettingsPage (1 Anywhere, 2 Remote
    // Office, 3 Simultaneous Ring, 4 Forwarding, 5 Do Not Disturb, 6 Hide
    // Number; any other value the first tab). Nothing when the account has
    // no such tab.
    void showPage(int page);

    CallSettingsTabDetailList* tabs() const { return m_Tabs; }
    QString helpContext() const override { return m_HelpContext; }
    QSize minimumWindowSize() const override;
    QSize maximumWindowSize() const override;

    // True when the controller is there and the account has none of the
    // four forwarding services.
    bool noForwardingServices() const;

signals:
    void unblockUi();
    void changeSupplementaryService(Vyx::Controllers::SupplementaryService ss);
    void showErrorMessage(QString message);
    void switchTab();
    void changeTab(int tab, int tabIndex);

public slots:
    void onSupplementaryServicesReady();
    void onSaveOVROServiceData(bool isActive, QString targetPhone);
    void onSaveCFUServiceData(bool isActive, QString targetPhone);
    void onSaveCFBServiceData(bool isActive, QString targetPhone);
    void onSaveCFNRcServiceData(bool isActive, QString targetPhone);
    void onSaveCFNRServiceData(bool isActive, QString targetPhone);
    void onSaveDNDServiceData(bool isActive);
    void onSaveCLIDBlockData(bool isActive);
    QString getNumberAttribute();
    void onFetchFailed(Vyx::Dapi::DapiComponent::Error error, const Vyx::Dapi::DapiErrorInfo& info);
    void onFetchFailed(QNetworkReply::NetworkError error);
    void sessionStateChange(Vyx::Sessions::SessionManagerBase* sess, Vyx::Sessions::SessionManagerBase::State state);
    void pageChanged(QString currentPage);
    void showAndActivate() override;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Vyx::Controllers::DapiSupplementaryServicesController2* services() const;
    Vyx::Controllers::OrvantaAnywhereController* anywhere() const;
    Vyx::Controllers::SimultaneousRingController* simultaneousRing() const;
    bool hasService(int id) const;
    void rebuildTabs();
    void loadQml();

    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    CallSettingsTabDetailList* m_Tabs;
    QString m_HelpContext;
    QString m_NumberAttribute;
};

} // namespace QML
