/*
 * Drives the sign-in window. It exposes the typed name, password, device-management address and
 * configuration choice to the QML document, fills them from the application settings and the
 * credentials manager, and emits signin with them. initialize must run after construction: it sets
 * the context properties, loads the document, connects its root signals and fills the fields.
 * Session callbacks move the window between its sign-in, signing-in and signing-out looks, and
 * m_Quitting keeps a closing session from bringing the sign-in look back. The window's position is
 * saved on destruction and restored when it loads.
 */
#include "libqml/components/loginwindow/login_window.h"

#include "Providers/menu_action_provider.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/browser_launcher.h"
#include "Utils/string_helper.h"
#include "Utils/window_geometry.h"
#include "libqml/window/qml_view.h"

#include "tavo_version.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/ConfigContainer.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QMenu>
#include <QMenuBar>
#include <QQmlContext>
#include <QQuickItem>
#include <QStringListModel>
#include <QTemporaryFile>

namespace QML {

namespace {

using Vyx::Utils::Credentials::CredentialsData;
using Vyx::Utils::Credentials::CredentialsManager;
using Vyx::Utils::Credentials::UserCredentials;

const char* const kLoginDocument = "qrc:/windows/LoginWindow/LoginWindow.qml";
// Where the login window stood when it last went (application settings).
const char* const kPositionX = "loginwindowpos/x";
const char* const kPositionY = "loginwindowpos/y";

QVariant appSetting(const QString& key, const QVariant& defaultValue = QVariant())
{
    return Vyx::Settings(Vyx::Settings::Application).value(key, defaultValue);
}

void setAppSetting(const QString& key, const QVariant& value)
{
    Vyx::Settings(Vyx::Settings::Application).setValue(key, value);
}

// These values come from the installation's defaults scope, which this window only reads.
QVariant installationSetting(const QString& key, const QVariant& defaultValue = QVariant())
{
    return Vyx::Settings(Vyx::Settings::Defaults).value(key, defaultValue);
}

// The user name of the last sign-in as the user typed it.
QString loginUsernameAsTyped(const CredentialsManager* manager)
{
    return Vyx::Settings::getLoginUsername(manager, false);
}

} // namespace

LoginWindow::LoginWindow(Vyx::ConfigContainer* configContainer, CredentialsManager* credentialsManager,
                         Utils::WindowOwner parent, Providers::MenuActionProvider* menuActionProvider)
    : Window(false, parent)
    , m_CredentialsManager(credentialsManager)
    , m_ConfigContainer(configContainer)
{
    setResizable(false);

    m_UsernamesModel = new QStringListModel(this);
    m_ConfigsModel = new QStringListModel(this);
    setWindowTitle(QCoreApplication::applicationName());

    // Every configuration change made in setConfigName reaches the credentials manager through
    // this signal; without a manager the signal goes nowhere.
    if (m_CredentialsManager)
        CONNECT4(this, &LoginWindow::setCredentialsConfig, m_CredentialsManager,
                 &Vyx::Utils::Credentials::CredentialsManager::setConfiguration);

    Utils::TextFieldActionsHandler* textHandler = new Utils::TextFieldActionsHandler(this);
    setTextFieldActionsHandler(textHandler);

    // The menu bar uses the login window's layout and is handed to the document as menuBarHandler.
    const Utils::MenuBarLayout layout(Utils::MenuBar::Context::ELoginWindow, true);
    m_MenuBarHandler = new Utils::MenuBarHandler(layout, menuActionProvider, textHandler, this);
    setMenuBar(m_MenuBarHandler->createMenuBar());
    view()->rootContext()->setContextProperty(QStringLiteral("menuBarHandler"), m_MenuBarHandler);
}

LoginWindow::~LoginWindow()
{
    // A window that was on screen leaves its place for the next one (after a
    // sign-out, or at the next start).
    if (testAttribute(Qt::WA_WState_Created)) {
        setAppSetting(QLatin1String(kPositionX), pos().x());
        setAppSetting(QLatin1String(kPositionY), pos().y());
    }
    // The document binds to this object: let it go while the object is whole.
    if (view())
        view()->setSource(QUrl());
}

bool LoginWindow::initialize()
{
    qDebug() << "Loading QML";
    QQmlContext* context = view()->rootContext();
    // Context properties are set before loadQML so that the document's bindings find them when it
    // is created.
    context->setContextProperty(QStringLiteral("rootItem"), this);
    context->setContextProperty(QStringLiteral("usernamesFilterModel"), m_UsernamesModel);
    context->setContextProperty(QStringLiteral("configsFilterModel"), m_ConfigsModel);
    context->setContextProperty(QStringLiteral("textActionsHandler"), textFieldActionsHandler());

    if (!loadQML(QString::fromLatin1(kLoginDocument)))
        return false;

    qDebug() << "Connecting QML signals";
    QQuickItem* root = view()->rootObject();
    // A document without a root object fails initialize the same way a failed load does.
    CHECK_RETURN_VALUE(root, false);
    // By signature: the document's root signals are known by name only.
    CONNECT4(root, SIGNAL(signinClicked()), this, SLOT(onSigninClicked()));
    // Cancelling the sign-in is passed on directly as signoutClicked, with no handling in this
    // class.
    CONNECT4(root, SIGNAL(cancelSigninClicked()), this, SIGNAL(signoutClicked()));
    CONNECT4(root, SIGNAL(showHelpClicked()), this, SLOT(onShowHelpClicked()));
    CONNECT4(root, SIGNAL(showPwHelpClicked()), this, SLOT(onShowPwHelpClicked()));

    // The fields are filled only after the document exists, so their change signals reach its
    // bindings; updateData(false) keeps the configuration index unless no configurations exist.
    updateUsernamesList();
    updateData(false);
    setResizable(false);
    placeAtSavedPosition();
    return true;
}

void LoginWindow::placeAtSavedPosition()
{
    // Both coordinates must read as integers; a missing or damaged value falls through to
    // centring.
    const QVariant x = appSetting(QLatin1String(kPositionX));
    const QVariant y = appSetting(QLatin1String(kPositionY));
    bool xValid = false;
    bool yValid = false;
    const QPoint saved(x.toInt(&xValid), y.toInt(&yValid));
    if (xValid && yValid) {
        const QRect wanted(saved, frameSize());
        const QList<QRect> areas = Utils::WindowGeometry::availableGeometries();
        for (const QRect& area : areas) {
            // The whole frame must fit inside a single screen's available area. Example: a saved
            // position of (1800, 100) with a frame about 285 wide on one 1920-wide screen sticks
            // out on the right, so the window is centred instead.
            if (area.contains(wanted)) {
                move(saved);
                return;
            }
        }
        LOG_INFO() << "The login window's saved place lies off every screen: centring it";
    }
    const QRect area = Utils::WindowGeometry::availableGeometry();
    // Centred within the area returned by availableGeometry.
    move(Utils::WindowGeometry::centredOver(area, area, frameSize()));
}

// Properties ------------------------------------------------------------------

void LoginWindow::setUsername(const QString& value)
{
    // Names are compared after trimming, so added blanks alone change nothing. A new name empties
    // the password and clears any sign-in error, since both belonged to the previous name.
    const QString trimmed = value.trimmed();
    if (trimmed == m_Username)
        return;
    m_Username = trimmed;
    setPassword(QString());
    if (!m_SigninError.isEmpty()) {
        m_SigninError.clear();
        emit signinErrorChanged();
    }
    emit usernameChanged();
}

void LoginWindow::setPassword(const QString& value)
{
    if (value == m_Password)
        return;
    m_Password = value;
    emit passwordChanged();
}

void LoginWindow::setAutologinChecked(bool checked)
{
    if (checked == m_Autologin)
        return;
    m_Autologin = checked;
    emit autologinChanged();
}

void LoginWindow::setRememberPasswordChecked(bool checked)
{
    if (checked == m_RememberPassword)
        return;
    m_RememberPassword = checked;
    emit rememberPasswordChanged();
}

void LoginWindow::setConfigName(const QString& name)
{
    // An empty name is ignored, so the current configuration is never cleared here.
    if (name.isEmpty() || name == m_ConfigName)
        return;
    m_ConfigName = name;
    if (m_ConfigContainer)
        m_ConfigContainer->setCurrentConfig(name);
    const Vyx::Configuration::Config* config = currentConfig();
    m_Validator.setConfig(config);
    emit setCredentialsConfig(config);
    emit configNameChanged();
    emit showHelpLinkChanged();
    emit showPwHelpLinkChanged();
}

void LoginWindow::setConfigIdx(int idx)
{
    // Only the index is stored; selectConfiguration sets the container's configuration itself.
    if (idx == m_ConfigIdx)
        return;
    m_ConfigIdx = idx;
    emit configIdxChanged();
    emit showHelpLinkChanged();
    emit showPwHelpLinkChanged();
}

void LoginWindow::setShowDapiField(bool show)
{
    if (show == m_ShowDapiField)
        return;
    m_ShowDapiField = show;
    emit showDapiFieldChanged();
}

void LoginWindow::setDapiAddress(const QString& value)
{
    const QString address = value.trimmed();
    if (address == m_DapiAddress)
        return;
    m_DapiAddress = address;

    // Offer only the users stored for this address (or for none).
    setUsernamesFiltered(address);

    // Returning to the last sign-in's address restores its name and password; moving away from a
    // used address empties them. The password is set after the name because setUsername empties
    // it. Example: the last sign-in was user u at address A; typing B clears both fields, and
    // typing A again brings u back.
    if (address == m_LastDapiAddress) {
        setUsername(m_LastUsername);
        setPassword(m_LastPassword);
    } else if (!m_LastDapiAddress.isEmpty()) {
        setUsername(QString());
        setPassword(QString());
    }
    emit dapiAddressChanged();
}

QString LoginWindow::versionInfo() const
{
    return tr("Version: %1").arg(QStringLiteral(TAVO_VERSION_STRING));
}

bool LoginWindow::showHelpLink() const
{
    // The help link is shown only when the installation names a help file.
    return !installationSetting(QString(Vyx::SettingsKey::HelpFile)).toString().isEmpty();
}

bool LoginWindow::showPreferencesLink() const
{
    // The link is offered where the command is.
    return m_PreferencesAction && m_PreferencesAction->isVisible() && m_PreferencesAction->isEnabled();
}

bool LoginWindow::showPwHelpLink() const
{
    // A value made only of blanks counts as no link.
    const QString url = installationSetting(QString(Vyx::SettingsKey::ForgotPasswordUrl)).toString().trimmed();
    LOG_TRACE() << "Pwd help link: " << url;
    return !url.isEmpty();
}

void LoginWindow::setPreferencesAction(QAction* action)
{
    // The previous action's connection is dropped, so only the current action's changes update the
    // link.
    if (m_PreferencesAction)
        disconnect(m_PreferencesAction, &QAction::changed, this, &LoginWindow::showPreferencesLinkChanged);
    m_PreferencesAction = action;
    if (action)
        CONNECT4(action, &QAction::changed, this, &LoginWindow::showPreferencesLinkChanged);
    emit showPreferencesLinkChanged();
}

int LoginWindow::configsNum() const
{
    return m_ConfigsModel ? m_ConfigsModel->rowCount() : -1;
}

void LoginWindow::triggerPreferencesAction()
{
    if (m_PreferencesAction)
        m_PreferencesAction->trigger();
}

// Window ----------------------------------------------------------------------

QString LoginWindow::helpContext() const
{
    return QStringLiteral("loginWindow");
}

bool LoginWindow::canClose()
{
    // Every close request reports windowClosed and is allowed.
    emit windowClosed();
    return true;
}

QSize LoginWindow::minimumWindowSize() const
{
    return QSize(285, 425);
}

QSize LoginWindow::maximumWindowSize() const
{
    // Minimum and maximum are equal, which fixes the window at 285 by 425.
    return minimumWindowSize();
}

void LoginWindow::changeEvent(QEvent* event)
{
    Window::changeEvent(event);
}

// Stored users ----------------------------------------------------------------

const Vyx::Configuration::Config* LoginWindow::currentConfig() const
{
    return m_ConfigContainer ? m_ConfigContainer->getCurrentConfig() : nullptr;
}

QStringList LoginWindow::storedUsernames()
{
    // The address map is rebuilt on every call; setUsernamesFiltered reads it right after.
    m_DmUrlByUser.clear();
    QStringList names;
    if (!m_CredentialsManager)
        return names;

    const int type = m_CredentialsManager->loginType();
    const QList<UserCredentials> all = m_CredentialsManager->getAllCredentials(type);
    for (const UserCredentials& credentials : all) {
        const CredentialsData data = credentials.getCredentials(type);
        const QString name = data.getDisplayname();
        names.append(name);
        // When several stored credentials share a display name, the address of the first one is
        // kept.
        if (!m_DmUrlByUser.contains(name))
            m_DmUrlByUser.insert(name, data.getDmUrl());
    }
    names.removeDuplicates();
    // Case-sensitive sorting puts capitals first, so "Bob" comes before "alice".
    names.sort(Qt::CaseSensitive);
    return names;
}

void LoginWindow::setUsernamesFiltered(const QString& address)
{
    QStringList names = storedUsernames();
    for (auto it = names.begin(); it != names.end();) {
        const QString url = m_DmUrlByUser.value(*it);
        // A name is kept when it has no stored address or the same address. Example: with address
        // B, a user stored for A is dropped, while users stored for B or for no address stay.
        if (!url.isEmpty() && url != address)
            it = names.erase(it);
        else
            ++it;
    }
    m_UsernamesModel->setStringList(names);
}

void LoginWindow::updateUsernamesList()
{
    CHECK_RETURN(m_CredentialsManager);

    setUsernamesFiltered(m_DapiAddress);
    // setUsername empties the password, so the stored password is filled in again only when
    // remembering is on.
    setUsername(loginUsernameAsTyped(m_CredentialsManager));
    setRememberPasswordChecked(appSetting(QString(Vyx::SettingsKey::LoginSavePassword)).toBool());
    if (m_RememberPassword && !m_Username.isEmpty())
        setPassword(storedPassword(m_Username));
}

QString LoginWindow::storedPassword(const QString& username) const
{
    if (username.isEmpty() || !m_CredentialsManager)
        return QString();

    QString fullName = username;
    // Credentials are looked up by the name converted in place to its full URI form.
    CredentialsManager::toFullUri(fullName);
    UserCredentials credentials;
    if (!m_CredentialsManager->getCredentials(m_CredentialsManager->loginType(), fullName, credentials))
        return QString();

    const CredentialsData data = credentials.getCredentials(m_CredentialsManager->loginType());
    const QString dmUrl = data.getDmUrl();
    // A stored password is offered only when the credentials have no address, no address is typed,
    // or the two addresses match.
    if (dmUrl.isEmpty() || m_DapiAddress.isEmpty() || dmUrl == m_DapiAddress)
        return data.getPassword();
    return QString();
}

QString LoginWindow::presetDmUrl()
{
    // The preset address is stored base64-encoded and may be wrapped in double quotes, which are
    // stripped before decoding.
    QByteArray raw = installationSetting(QStringLiteral("dm/url")).toByteArray();
    if (raw.startsWith('"')) {
        raw.remove(0, 1);
        raw.chop(1);
    }
    return QString::fromUtf8(QByteArray::fromBase64(raw));
}

void LoginWindow::updateData(bool resetConfiguration)
{
    CHECK_RETURN(m_CredentialsManager);

    {
        // These two keys are removed on every refresh; the settings scope closes at the brace,
        // before the name is read.
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.remove(QString(Vyx::SettingsKey::LoginUserName));
        settings.remove(QString(Vyx::SettingsKey::LoginDisplayName));
    }

    const QString name = loginUsernameAsTyped(m_CredentialsManager);
    setUsername(name);
    QString password = storedPassword(name);

    setAutologinChecked(appSetting(QString(Vyx::SettingsKey::LoginAutologin)).toBool());

    // Remember-password stays ticked only when a password is stored and the setting asks for it;
    // otherwise the password field is emptied.
    const bool remember
        = password.isEmpty() ? false : appSetting(QString(Vyx::SettingsKey::LoginSavePassword), false).toBool();
    setRememberPasswordChecked(remember);
    if (!remember)
        password.clear();
    setPassword(password);

    // With a preset address the address field is hidden. Otherwise the saved address is shown and
    // recorded, together with the current name and password, as the last sign-in, so
    // setDapiAddress keeps the fields rather than clearing them.
    if (!presetDmUrl().isEmpty()) {
        setShowDapiField(false);
    } else {
        const QString address = appSetting(QString(Vyx::SettingsKey::DeviceManagementAddress), QString()).toString();
        setShowDapiField(true);
        m_LastDapiAddress = address;
        m_LastUsername = m_Username;
        m_LastPassword = m_Password;
        setDapiAddress(address);
        // Emitted even when the address did not change, so the document can refill its field.
        emit dapiAddressChangedExternally();
    }

    selectConfiguration(resetConfiguration);
}

void LoginWindow::selectConfiguration(bool reset)
{
    const QStringList names = m_ConfigContainer ? m_ConfigContainer->configNames() : QStringList();
    // A reset, or having no configurations, clears the selected index.
    if (reset || names.isEmpty())
        setConfigIdx(-1);

    // With a single configuration no index is chosen here. With more than one, the configuration
    // named by the login setting is chosen, otherwise the first. Example: with names [A, B] and
    // the setting B, index 1 is chosen and B becomes current.
    if (names.size() > 1) {
        const QString wanted = appSetting(QString(Vyx::SettingsKey::LoginConfig)).toString();
        for (int i = 0; i < names.size(); ++i) {
            if (!names.at(i).isEmpty() && names.at(i) == wanted) {
                setConfigIdx(i);
                m_ConfigContainer->setCurrentConfig(names.at(i));
                return;
            }
        }
        setConfigIdx(0);
        m_ConfigContainer->setCurrentConfig(names.first());
    }
}

// Showing and signing in ------------------------------------------------------

void LoginWindow::showWindow(bool autoSignin, bool noRaise)
{
    updateUsernamesList();
    showNormal();
    if (!noRaise)
        raise();

    // The stored password is filled in again only while the shown name is still the last sign-in's
    // name and remembering is on.
    if (m_CredentialsManager && loginUsernameAsTyped(m_CredentialsManager) == m_Username
        && appSetting(QString(Vyx::SettingsKey::LoginSavePassword)).toBool())
        setPassword(storedPassword(m_Username));

    // Automatic sign-in needs the caller's request, the autologin choice and a non-empty password.
    if (autoSignin && m_Autologin && !m_Password.isEmpty())
        onSigninClicked();
}

void LoginWindow::showSigninError(const QString& text)
{
    // Back to the sign-in look with the typed fields as they are.
    emit showSignin();
    // The state goes back to None so the document leaves its signing-in look.
    if (m_LoginState != None) {
        m_LoginState = None;
        emit loginStateChanged();
    }
    showNormal();
    if (m_SigninError != text) {
        m_SigninError = text;
        emit signinErrorChanged();
    }
}

void LoginWindow::onSigninClicked()
{
    LOG_INFO() << "onSigninClicked";
    if (!m_SigninError.isEmpty()) {
        m_SigninError.clear();
        emit signinErrorChanged();
    }
    {
        // The checkbox choices and a typed address are saved before the sign-in starts, so they
        // are kept even if it fails.
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.setValue(QString(Vyx::SettingsKey::LoginAutologin), m_Autologin);
        settings.setValue(QString(Vyx::SettingsKey::LoginSavePassword), m_RememberPassword);
        if (!m_DapiAddress.isEmpty())
            settings.setValue(QString(Vyx::SettingsKey::DeviceManagementAddress), m_DapiAddress);
    }
    proceedSignin(QString());
}

void LoginWindow::proceedSignin(QString newConfig)
{
    LOG_INFO() << "proceedSignin";

    // A received configuration text is written to a temporary file and passed to the file loader
    // with the current configuration's path; the container reloads its files only when the loader
    // reports a change. onSigninClicked passes an empty text, which skips this block.
    if (!newConfig.isEmpty()) {
        const Vyx::Configuration::Config* config = currentConfig();
        const QString configPath = config ? config->getPath() : QString();
        if (!configPath.isEmpty()) {
            // The temporary file is removed when it goes out of scope at the end of this block.
            QTemporaryFile file;
            if (file.open()) {
                file.write(newConfig.toUtf8());
                file.close();
            }
            bool changed = false;
            Vyx::Configuration::Config* loaded
                = Vyx::Configuration::Config::FileConfig(configPath, file.fileName(), false, &changed);
            // The loader's object is not used here; the container reloads its files.
            delete loaded;
            if (changed) {
                LOG_INFO() << "new configuration received via OMA DM from OmaDmController applied successfully (length="
                           << newConfig.length() << ")";
                m_ConfigContainer->reloadConfigFiles();
            } else {
                LOG_INFO() << "new configuration received via OMA DM from OmaDmController, but ignored (length="
                           << newConfig.length() << ")";
            }
        }
    }

    // The current address, name and password are kept as the last sign-in; setDapiAddress restores
    // them when the user returns to this address.
    if (!m_DapiAddress.isEmpty()) {
        m_LastDapiAddress = m_DapiAddress;
        m_LastUsername = m_Username;
        m_LastPassword = m_Password;
    }

    emit showSigningin();
    emit signin(m_Username, m_Password, currentConfig(), m_DapiAddress);
}

void LoginWindow::sessionStateChange(Vyx::Sessions::SessionManagerBase*, Vyx::Sessions::SessionManagerBase::State state)
{
    int mapped = None;
    // The session manager's states are mapped by their numeric value onto the window's login
    // states; any value not listed gives None, and an unchanged state emits nothing.
    switch (static_cast<int>(state)) {
    case 1:
    case 2: mapped = DetectingProxy; break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12:
    case 13: mapped = SigningIn; break;
    case 14: mapped = SignedIn; break;
    case 15: mapped = SigningOut; break;
    default: mapped = None; break;
    }
    if (mapped == m_LoginState)
        return;
    m_LoginState = mapped;
    emit loginStateChanged();
}

void LoginWindow::cbActionQuit(bool checkSavePassword)
{
    // When the caller asks for this check, quitting with an empty password turns remembering off.
    if (checkSavePassword && m_Password.isEmpty())
        setAppSetting(QString(Vyx::SettingsKey::LoginSavePassword), false);
    // While set, m_Quitting makes showSessionClosing and cbSessionClosed do nothing, so the
    // closing session does not bring back the sign-in look.
    m_Quitting = true;
    emit showSigningout();
    refreshAndShow();
}

void LoginWindow::cbActionSignout()
{
    refreshAndShow();
}

void LoginWindow::showSessionClosing()
{
    if (m_Quitting)
        return;
    emit showSigningout();
}

void LoginWindow::refreshAndShow()
{
    updateUsernamesList();
    show();
}

void LoginWindow::cbSessionClosed()
{
    if (m_Quitting)
        return;
    // After the session closes, the configuration choice is reset and the window is shown without
    // being raised and without automatic sign-in.
    emit showSignin();
    updateData(true);
    showWindow(false, true);
}

void LoginWindow::cbSessionOpened()
{
    {
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.setValue(QString(Vyx::SettingsKey::LoginAutologin), m_Autologin);
        settings.setValue(QString(Vyx::SettingsKey::LoginSavePassword), m_RememberPassword);
    }

    // When the password is not to be remembered, the credentials of login types 0 and 2 are stored
    // with an empty password. An unknown user gets a new entry holding only the name, and type 2
    // also stores the typed address.
    if (!m_RememberPassword && m_CredentialsManager) {
        const int type = m_CredentialsManager->loginType();
        if (type == 0 || type == 2) {
            UserCredentials credentials;
            CredentialsData data;
            if (m_CredentialsManager->getCredentials(type, m_Username, credentials))
                data = credentials.getCredentials(type);
            else
                data.setUsername(m_Username);
            data.setPassword(QString());
            if (type == 2)
                data.setDmUrl(m_DapiAddress);
            credentials.setCredentials(type, data);
            m_CredentialsManager->updateCredentials(credentials);
        }
    }

    if (!m_DapiAddress.isEmpty())
        setAppSetting(QString(Vyx::SettingsKey::DeviceManagementAddress), m_DapiAddress);
    // The window closes once the session is open; canClose then emits windowClosed.
    close();
}

void LoginWindow::preferencesChanged()
{
    // The stored choices are read again; what the user has typed into the
    // name and password fields meanwhile stays.
    const QString typedName = m_Username;
    const QString typedPassword = m_Password;
    updateData(false);
    // Example: the user typed "ann" while "bob" is stored; updateData sets "bob", so "ann" and the
    // typed password are put back. With the same name, or an empty one, only a typed password is
    // restored.
    if (!typedName.isEmpty() && typedName != m_Username) {
        setUsername(typedName);
        setPassword(typedPassword);
    } else if (!typedPassword.isEmpty()) {
        setPassword(typedPassword);
    }
}

void LoginWindow::onShowHelpClicked()
{
    emit showHelpClicked();
}

void LoginWindow::onShowPwHelpClicked()
{
    const QUrl url = Utils::StringHelper::forgotPasswordUrl();
    LOG_INFO() << "Opening pw help link: " << url.toString();
    Utils::BrowserLauncher::open(url, this);
}

void LoginWindow::openTextFieldMenu(bool passwordField)
{
    Utils::TextFieldActionsHandler* handler = textFieldActionsHandler();
    CHECK_RETURN(handler);
    QMenu* menu = new QMenu();
    // The flag tells the handler that the menu is for the password field.
    menu->addActions(handler->createContextMenuActions(menu, passwordField));
    openMenu(menu);
}

} // namespace QML
