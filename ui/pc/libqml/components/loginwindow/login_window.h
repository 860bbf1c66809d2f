#pragma once

// The window shown while no session is open: user name, password, "Remember
// password", "Sign in automatically" and, on installations without a preset
// device-management address, the Dapi login address. It shows the progress
// of a sign-in or sign-out and hands the entered credentials to the
// application through signin().

#include "libqml/window/qml_window.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Validator.h>

#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class QAction;
class QStringListModel;

namespace Providers {
class MenuActionProvider;
}

namespace Vyx {
class ConfigContainer;
namespace Configuration {
class Config;
}
namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils
} // namespace Vyx

namespace Utils {
class MenuBarHandler;
}

namespace QML {

class LoginWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool autologinChecked READ autologinChecked WRITE setAutologinChecked NOTIFY autologinChanged)
    Q_PROPERTY(bool rememberPasswordChecked READ rememberPasswordChecked WRITE setRememberPasswordChecked NOTIFY
                   rememberPasswordChanged)
    Q_PROPERTY(QString configName READ configName WRITE setConfigName NOTIFY configNameChanged)
    Q_PROPERTY(int configIdx READ configIdx WRITE setConfigIdx NOTIFY configIdxChanged)
    Q_PROPERTY(bool showDapiField READ showDapiField WRITE setShowDapiField NOTIFY showDapiFieldChanged)
    Q_PROPERTY(QString dapiAddress READ dapiAddress WRITE setDapiAddress NOTIFY dapiAddressChanged)
    Q_PROPERTY(QString versionInfo READ versionInfo CONSTANT)
    Q_PROPERTY(bool showHelpLink READ showHelpLink NOTIFY showHelpLinkChanged)
    Q_PROPERTY(bool showPreferencesLink READ showPreferencesLink NOTIFY showPreferencesLinkChanged)
    Q_PROPERTY(bool showPwHelpLink READ showPwHelpLink NOTIFY showPwHelpLinkChanged)
    Q_PROPERTY(int loginState READ loginState NOTIFY loginStateChanged)
    Q_PROPERTY(QString signinError READ signinError NOTIFY signinErrorChanged)

public:
    enum LoginState { None = 0, DetectingProxy = 1, SigningIn = 2, SignedIn = 3, SigningOut = 4 };
    Q_ENUM(LoginState)

    // Neither the container nor the credentials manager is owned. The menu
    // action provider (the application's, when null) feeds the menu bar.
    LoginWindow(Vyx::ConfigContainer* configContainer, Vyx::Utils::Credentials::CredentialsManager* credentialsManager,
                Utils::WindowOwner parent, Providers::MenuActionProvider* menuActionProvider = nullptr);
    ~LoginWindow() override;

    // Sets the document's context properties, loads it and connects its
    // signals; false when the document does not load.
    bool initialize();
    void showWindow(bool autoSignin, bool noRaise);
    // Reloads the fields from the settings and the credentials store.
    void updateData(bool resetConfiguration);
    void setPreferencesAction(QAction* action);

    // A sign-in request refused before it reached the service: the screen
    // goes back to its sign-in state and shows why. Cleared by the next
    // sign-in or a change of the user name.
    void showSigninError(const QString& text);
    QString signinError() const { return m_SigninError; }

    // The session signed in last is still closing: the window shows its
    // signing-out look, with no field and no Sign In, until the session has
    // closed (cbSessionClosed). Nothing while quitting.
    void showSessionClosing();

    Q_INVOKABLE int configsNum() const;
    Q_INVOKABLE void triggerPreferencesAction();

    QString username() const { return m_Username; }
    void setUsername(const QString& username);
    QString password() const { return m_Password; }
    void setPassword(const QString& password);
    bool autologinChecked() const { return m_Autologin; }
    void setAutologinChecked(bool checked);
    bool rememberPasswordChecked() const { return m_RememberPassword; }
    void setRememberPasswordChecked(bool checked);
    QString configName() const { return m_ConfigName; }
    void setConfigName(const QString& name);
    int configIdx() const { return m_ConfigIdx; }
    void setConfigIdx(int idx);
    bool showDapiField() const { return m_ShowDapiField; }
    void setShowDapiField(bool show);
    QString dapiAddress() const { return m_DapiAddress; }
    void setDapiAddress(const QString& address);
    QString versionInfo() const;
    bool showHelpLink() const;
    bool showPreferencesLink() const;
    bool showPwHelpLink() const;
    int loginState() const { return m_LoginState; }

    bool isQuitting() const { return m_Quitting; }
    QStringListModel* usernamesModel() const { return m_UsernamesModel; }
    QStringListModel* configsModel() const { return m_ConfigsModel; }
    Utils::MenuBarHandler* menuBarHandler() const { return m_MenuBarHandler; }

    QString helpContext() const override;
    bool canClose() override;
    QSize minimumWindowSize() const override;
    QSize maximumWindowSize() const override;

    // The device-management address preset by the installation (setting
    // "dm/url", Base64, optionally in double quotes); empty when none.
    static QString presetDmUrl();

signals:
    void signin(const QString& username, const QString& password, const Vyx::Configuration::Config* config,
                QString dapiAddress = QString());
    void signoutClicked();
    void windowClosed();
    void showSignin();
    void showSigningin();
    void showSigningout();
    void configsModelChanged();
    void setCredentialsConfig(const Vyx::Configuration::Config* config);
    void usernameChanged();
    void passwordChanged();
    void autologinChanged();
    void rememberPasswordChanged();
    void configNameChanged();
    void configIdxChanged();
    void showDapiFieldChanged();
    void dapiAddressChanged();
    void dapiAddressChangedExternally();
    void showHelpLinkChanged();
    void showPreferencesLinkChanged();
    void showPwHelpLinkChanged();
    void loginStateChanged();
    void signinErrorChanged();
    void showHelpClicked();

public slots:
    void sessionStateChange(Vyx::Sessions::SessionManagerBase* manager, Vyx::Sessions::SessionManagerBase::State state);
    void onSigninClicked();
    void onShowHelpClicked();
    void onShowPwHelpClicked();
    void cbSessionOpened();
    void cbSessionClosed();
    void cbActionSignout();
    void cbActionQuit(bool checkSavePassword = false);
    void preferencesChanged();
    void proceedSignin(QString newConfig = QString());
    void openTextFieldMenu(bool passwordField);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Puts the window where it stood when it last went ("loginwindowpos/x",
    // "loginwindowpos/y" in the application's settings) while a screen's
    // available area still holds it there; else in the centre of the
    // available area, as at the first start.
    void placeAtSavedPosition();

    QStringList storedUsernames();
    void updateUsernamesList();
    QString storedPassword(const QString& username) const;
    void selectConfiguration(bool reset);
    void setUsernamesFiltered(const QString& address);
    void refreshAndShow();
    const Vyx::Configuration::Config* currentConfig() const;

    QString m_Username;
    QString m_Password;
    bool m_Autologin = false;
    bool m_RememberPassword = false;
    QString m_ConfigName;
    int m_ConfigIdx = -1;
    bool m_ShowDapiField = false;
    bool m_Quitting = false;
    QString m_DapiAddress;
    QString m_LastDapiAddress;
    QString m_LastUsername;
    QString m_LastPassword;
    QStringListModel* m_UsernamesModel = nullptr;
    QStringListModel* m_ConfigsModel = nullptr;
    QMap<QString, QString> m_DmUrlByUser;
    Vyx::Utils::Credentials::CredentialsManager* m_CredentialsManager = nullptr;
    Vyx::ConfigContainer* m_ConfigContainer = nullptr;
    Vyx::Utils::Validator m_Validator;
    QPointer<QAction> m_PreferencesAction;
    int m_LoginState = None;
    Utils::MenuBarHandler* m_MenuBarHandler = nullptr;
    QString m_SigninError;
};

} // namespace QML
