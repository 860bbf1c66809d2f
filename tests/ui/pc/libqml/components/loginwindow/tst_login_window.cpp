// The login window: its property rules, the login states as the embedded
// service drives them, the stored user names and passwords it offers, the
// settings it reads and writes, and its document as the user meets it.

#include "libqml/components/loginwindow/login_window.h"

#include "Providers/menu_action_provider.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "application/ApplicationInfo.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Bytes.h>
#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Crypto/Blowfish.h>
#include <Vyx/Client.h>
#include <Vyx/ConfigContainer.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QtTest>

#include "log_capture.h"

#include <memory>

using Vyx::Sessions::SessionManagerBase;
using Vyx::Utils::Credentials::CredentialsData;
using Vyx::Utils::Credentials::CredentialsManager;
using Vyx::Utils::Credentials::UserCredentials;

// Lets QSignalSpy store, and QVariant hand back, the Config pointer carried by
// setCredentialsConfig and signin; initTestCase also registers the type at run time.
Q_DECLARE_METATYPE(const Vyx::Configuration::Config*)

namespace {

// The login type under which every credentials record in these tests is stored and looked up.
const int kDapi = 2;

// Builds a record with one entry under kDapi. An empty dmUrl gives an account with no address, and
// storedUsersFollowAddress lists such accounts for every address.
UserCredentials account(const QString& user, const QString& password, const QString& dmUrl)
{
    CredentialsData data(user);
    data.setPassword(password);
    data.setDmUrl(dmUrl);
    UserCredentials credentials;
    credentials.setCredentials(kDapi, data);
    return credentials;
}

// Each helper opens a short-lived Settings object on a scope that init() pointed at the current
// test's folder.
QVariant appSetting(const QString& key)
{
    return Vyx::Settings(Vyx::Settings::Application).value(key);
}

void setAppSetting(const QString& key, const QVariant& value)
{
    Vyx::Settings(Vyx::Settings::Application).setValue(key, value);
}

// The Defaults scope holds installation values such as presets and help links; the window reads
// them, and the tests here write them.
void setInstallationSetting(const QString& key, const QVariant& value)
{
    Vyx::Settings(Vyx::Settings::Defaults).setValue(key, value);
}

// A minimal configuration document whose name attribute is the only part that varies; writeConfigs
// encrypts it so the container can load it.
QByteArray configXml(const QString& name)
{
    return QStringLiteral("<configuration name=\"%1\" version=\"1\"><value id=\"4\">true</value></configuration>")
        .arg(name)
        .toUtf8();
}

} // namespace

// The style, menu action provider and cipher are built once and shared by every window. init()
// gives each test a fresh temporary folder and configuration container.
class TestLoginWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void usernameIsTrimmedAndClearsPassword();
    void unchangedWritesDoNothing_data();
    void unchangedWritesDoNothing();
    void configNameSelectsConfiguration();
    void selectConfigurationFromSetting_data();
    void selectConfigurationFromSetting();
    void fixedSizeAndTexts();

    void sessionStateMapping_data();
    void sessionStateMapping();
    void repeatedStateEmitsOnce();
    void serviceDrivesSignIn();
    void serviceRefusesSignIn();
    void serviceSignOutAndExit();

    void storedUsersFollowAddress();
    void storedPasswordNeedsMatchingAddress();
    void addressChangeRestoresLastSignIn();
    void presetAddressHidesField_data();
    void presetAddressHidesField();
    void automaticSignIn_data();
    void automaticSignIn();
    void signinWritesSettings();
    void quitKeepsSigningOutLook();
    void sessionOpenedForgetsPassword();
    void noCredentialsManager();

    void menuBarEntries();
    void documentSignsInWithKeyboard();
    void documentFollowsWindowState();
    void screenshotIsNotBlank();
    void placedWhereItLastStood_data();
    void placedWhereItLastStood();

private:
    // Uses the shared container when none is given. The manager may be null, which
    // noCredentialsManager relies on.
    std::unique_ptr<QML::LoginWindow> makeWindow(CredentialsManager* manager,
                                                 Vyx::ConfigContainer* container = nullptr);
    void writeConfigs(const QStringList& names);

    QML::Style* m_Style = nullptr;
    // Recreated for each test so settings and config files never carry over; cleanup() deletes it
    // only after the container that searches it.
    std::unique_ptr<QTemporaryDir> m_Dir;
    // Initialized once from the application's configuration key. The same instance encrypts the
    // test files and is handed to the container, the config class and the client.
    Hyl::Crypto::Blowfish m_Cipher;
    Providers::MenuActionProvider* m_Provider = nullptr;
    // Reset before the folder in cleanup(), so it never outlives the folder it searches.
    std::unique_ptr<Vyx::ConfigContainer> m_Container;
};

void TestLoginWindow::initTestCase()
{
    // Run-time registration that goes with the declaration above, so spies can record signals
    // carrying the pointer.
    qRegisterMetaType<const Vyx::Configuration::Config*>();
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Style = new QML::Style(this);
    m_Provider = Providers::MenuActionProvider::create(this);
    // The key is copied into the cipher's own byte type. A failed Initialize stops the whole run,
    // because every encrypted config file below depends on it.
    const QByteArray key = ApplicationInfo::configurationKey();
    Hyl::Bytes keyBytes;
    keyBytes.Copy(key.constData(), key.size());
    QVERIFY(m_Cipher.Initialize(keyBytes, 2));
    // From here on, Config reads and writes encrypted files with this cipher.
    Vyx::Configuration::Config::setFileCipher(&m_Cipher);
}

void TestLoginWindow::init()
{
    m_Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_Dir->isValid());
    // Each of these settings scopes is pointed at the fresh folder, so no test sees values written
    // by another.
    for (int type : {0, 1, 2, 4})
        Vyx::Settings::setPath(type, m_Dir->path());
    // The container searches only this test's folder, so configNames() lists just what
    // writeConfigs put there.
    m_Container = std::make_unique<Vyx::ConfigContainer>();
    m_Container->setCipher(&m_Cipher);
    m_Container->setSearchFolders({m_Dir->path()});
}

void TestLoginWindow::cleanup()
{
    m_Container.reset();
    m_Dir.reset();
}

std::unique_ptr<QML::LoginWindow> TestLoginWindow::makeWindow(CredentialsManager* manager,
                                                              Vyx::ConfigContainer* container)
{
    // The window gets a context with no shell, the shared style and the shared provider.
    auto window = std::make_unique<QML::LoginWindow>(container ? container : m_Container.get(), manager,
                                                     Utils::WindowContext(nullptr, m_Style), m_Provider);
    // Every item model of the window stays consistent whatever the test does.
    for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(window->usernamesModel()),
                                      static_cast<QAbstractItemModel*>(window->configsModel())})
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    return window;
}

void TestLoginWindow::writeConfigs(const QStringList& names)
{
    // Files are numbered by position; for example, {Alpha, Beta} become config_0.xml and
    // config_1.xml, each encrypted with the shared cipher.
    int i = 0;
    for (const QString& name : names) {
        const QString path = m_Dir->filePath(QStringLiteral("config_%1.xml").arg(i++));
        QVERIFY(Vyx::Configuration::Config::writeEncryptedFile(path, configXml(name), m_Cipher));
    }
    m_Container->reloadConfigFiles();
    // Reloading and then counting catches a file the container could not read, because
    // configNames() would come up short.
    QCOMPARE(m_Container->configNames().size(), names.size());
}

// Properties --------------------------------------------------------------------

void TestLoginWindow::usernameIsTrimmedAndClearsPassword()
{
    CredentialsManager manager;
    auto window = makeWindow(&manager);
    // The password is set first, so that a new name clearing it can be observed.
    window->setPassword(QStringLiteral("secret"));

    QSignalSpy user(window.get(), &QML::LoginWindow::usernameChanged);
    QSignalSpy password(window.get(), &QML::LoginWindow::passwordChanged);
    // The surrounding spaces are dropped and the new name clears the password; each property
    // notifies once.
    window->setUsername(QStringLiteral("  alice  "));
    QCOMPARE(window->username(), QStringLiteral("alice"));
    QCOMPARE(window->password(), QString());
    QCOMPARE(user.count(), 1);
    QCOMPARE(password.count(), 1);

    // The same name, trimmed, is no change: the new password stays.
    window->setPassword(QStringLiteral("again"));
    window->setUsername(QStringLiteral("alice "));
    // The trimmed text equals the stored name, so there is no second usernameChanged.
    QCOMPARE(user.count(), 1);
    QCOMPARE(window->password(), QStringLiteral("again"));
}

void TestLoginWindow::unchangedWritesDoNothing_data()
{
    // Each row names a property, a value that differs from its initial one, and the notify signal
    // expected once for the first write and not again for a repeated write.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("notify");

    QTest::newRow("password") << QByteArray("password") << QVariant(QStringLiteral("pw"))
                              << QByteArray("passwordChanged");
    QTest::newRow("autologin") << QByteArray("autologinChecked") << QVariant(true) << QByteArray("autologinChanged");
    QTest::newRow("remember") << QByteArray("rememberPasswordChecked") << QVariant(true)
                              << QByteArray("rememberPasswordChanged");
    QTest::newRow("configIdx") << QByteArray("configIdx") << QVariant(2) << QByteArray("configIdxChanged");
    QTest::newRow("showDapiField") << QByteArray("showDapiField") << QVariant(true)
                                   << QByteArray("showDapiFieldChanged");
    QTest::newRow("dapiAddress") << QByteArray("dapiAddress") << QVariant(QStringLiteral("demo.tavo"))
                                 << QByteArray("dapiAddressChanged");
    QTest::newRow("username") << QByteArray("username") << QVariant(QStringLiteral("bob"))
                              << QByteArray("usernameChanged");
}

void TestLoginWindow::unchangedWritesDoNothing()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, notify);

    CredentialsManager manager;
    auto window = makeWindow(&manager);
    // Builds the string form the SIGNAL macro produces, with a leading '2', so one spy can be
    // built from a signal name held in the row.
    const QByteArray signal = QByteArray("2") + notify + "()";
    QSignalSpy spy(window.get(), signal.constData());
    QVERIFY(spy.isValid());

    // setProperty returns true only for a declared, writable property, so a misspelt row fails
    // here instead of passing unnoticed.
    QVERIFY(window->setProperty(property.constData(), value));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(window->property(property.constData()), value);
    // Writing the same value again must not notify, which keeps the count at one.
    QVERIFY(window->setProperty(property.constData(), value));
    QCOMPARE(spy.count(), 1);
}

void TestLoginWindow::configNameSelectsConfiguration()
{
    // Two loaded files give two names the window can select.
    writeConfigs({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    CredentialsManager manager;
    auto window = makeWindow(&manager);

    // setCredentialsConfig is a signal of the window; the spy captures the Config pointer it
    // carries.
    QSignalSpy credentialsConfig(window.get(), &QML::LoginWindow::setCredentialsConfig);
    QSignalSpy name(window.get(), &QML::LoginWindow::configNameChanged);
    QSignalSpy helpLink(window.get(), &QML::LoginWindow::showHelpLinkChanged);

    // An empty name is ignored.
    window->setConfigName(QString());
    QCOMPARE(name.count(), 0);

    // Selecting Beta makes it the container's current configuration and emits the name, help-link
    // and credentials notifications once each.
    window->setConfigName(QStringLiteral("Beta"));
    QCOMPARE(window->configName(), QStringLiteral("Beta"));
    QCOMPARE(m_Container->getCurrentName(), QStringLiteral("Beta"));
    QCOMPARE(name.count(), 1);
    QCOMPARE(helpLink.count(), 1);
    QCOMPARE(credentialsConfig.count(), 1);
    // value<>() works here because the pointer type is a registered metatype.
    const auto* config = credentialsConfig.first().at(0).value<const Vyx::Configuration::Config*>();
    QVERIFY(config);
    QCOMPARE(config->getName(), QStringLiteral("Beta"));
    // The window's own signal reaches the credentials manager.
    QCOMPARE(manager.getConfiguration(), config);

    // Selecting the name that is already current sends no second credentials configuration.
    window->setConfigName(QStringLiteral("Beta"));
    QCOMPARE(credentialsConfig.count(), 1);
}

void TestLoginWindow::selectConfigurationFromSetting_data()
{
    // With two or more files, a stored name selects its position and an unknown one falls back to
    // index 0. With one file or none the index stays -1, yet a single file still becomes current.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("current");

    QTest::newRow("stored choice") << QStringList{"Alpha", "Beta", "Gamma"} << "Gamma" << 2 << "Gamma";
    QTest::newRow("unknown choice") << QStringList{"Alpha", "Beta"} << "Zeta" << 0 << "Alpha";
    QTest::newRow("single file") << QStringList{"Alpha"} << "Alpha" << -1 << "Alpha";
    QTest::newRow("no file") << QStringList{} << QString() << -1 << QString();
}

void TestLoginWindow::selectConfigurationFromSetting()
{
    QFETCH(QStringList, names);
    QFETCH(QString, setting);
    QFETCH(int, index);
    QFETCH(QString, current);

    writeConfigs(names);
    // Written only when the row has a value, so the "no file" row leaves the key absent.
    if (!setting.isEmpty())
        setAppSetting(QStringLiteral("login/config"), setting);
    CredentialsManager manager;
    auto window = makeWindow(&manager);
    window->updateData(true);
    QCOMPARE(window->configIdx(), index);
    QCOMPARE(m_Container->getCurrentName(), current);
}

void TestLoginWindow::fixedSizeAndTexts()
{
    CredentialsManager manager;
    auto window = makeWindow(&manager);
    // Equal minimum and maximum sizes fix the window at 285 by 425, the size screenshotIsNotBlank
    // expects from a grab.
    QCOMPARE(window->minimumWindowSize(), QSize(285, 425));
    QCOMPARE(window->maximumWindowSize(), QSize(285, 425));
    QCOMPARE(window->helpContext(), QStringLiteral("loginWindow"));
    QCOMPARE(window->versionInfo(), QStringLiteral("Version: 21.3.0.1347"));
    // This test wrote no configuration files, so the count is zero.
    QCOMPARE(window->configsNum(), 0);
    QVERIFY(!window->showHelpLink());
    QVERIFY(!window->showPwHelpLink());
    // The links are queried after the values are written, with no new window, and turn on. The
    // padded URL still counts.
    setInstallationSetting(QStringLiteral("defaults/help_file"), QStringLiteral("help.html"));
    setInstallationSetting(QStringLiteral("defaults/forgot_password_url"), QStringLiteral("  https://demo.tavo/pw "));
    QVERIFY(window->showHelpLink());
    QVERIFY(window->showPwHelpLink());

    QVERIFY(!window->showPreferencesLink());
    QSignalSpy link(window.get(), &QML::LoginWindow::showPreferencesLinkChanged);
    {
        // The action lives only inside this block, so the checks after the brace observe its
        // destruction.
        QAction preferences(nullptr);
        QSignalSpy triggered(&preferences, &QAction::triggered);
        window->setPreferencesAction(&preferences);
        QVERIFY(window->showPreferencesLink());
        window->triggerPreferencesAction();
        QCOMPARE(triggered.count(), 1);
    }
    // A destroyed action is no action.
    QVERIFY(!window->showPreferencesLink());
    window->triggerPreferencesAction();
    // Setting the action, destroying it and triggering afterwards produce a single
    // showPreferencesLinkChanged in all.
    QCOMPARE(link.count(), 1);

    // Closing asks the client whether to quit.
    QSignalSpy closed(window.get(), &QML::LoginWindow::windowClosed);
    // canClose returns true and emits windowClosed once, leaving the quit decision to whoever
    // listens.
    QVERIFY(window->canClose());
    QCOMPARE(closed.count(), 1);
}

// Login states ---------------------------------------------------------------------

void TestLoginWindow::sessionStateMapping_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("loginState");

    // Entry s is the login state expected for core state s; for example, row "core state 14"
    // expects 3. The row count follows the array, so each new core state needs an entry here.
    const int expected[] = {0, 1, 1, 2, 2, 2, 2, 2, 0, 0, 2, 2, 2, 2, 3, 4, 0, 0};
    for (int s = 0; s < int(sizeof(expected) / sizeof(expected[0])); ++s)
        QTest::addRow("core state %d", s) << s << expected[s];
}

void TestLoginWindow::sessionStateMapping()
{
    QFETCH(int, state);
    QFETCH(int, loginState);

    CredentialsManager manager;
    auto window = makeWindow(&manager);
    // Start from a state that maps to none of the results.
    window->sessionStateChange(nullptr, loginState == QML::LoginWindow::SigningOut ? SessionManagerBase::SignedIn
                                                                                   : SessionManagerBase::SigningOut);
    // These tests pass a null session pointer throughout; the integer from the row is cast to the
    // core state enum.
    window->sessionStateChange(nullptr, static_cast<SessionManagerBase::State>(state));
    QCOMPARE(window->loginState(), loginState);
}

void TestLoginWindow::repeatedStateEmitsOnce()
{
    CredentialsManager manager;
    auto window = makeWindow(&manager);
    QSignalSpy spy(window.get(), &QML::LoginWindow::loginStateChanged);
    // Connecting and Authenticating give the same login state, so these three calls produce one
    // loginStateChanged.
    window->sessionStateChange(nullptr, SessionManagerBase::Connecting);
    window->sessionStateChange(nullptr, SessionManagerBase::Authenticating);
    window->sessionStateChange(nullptr, SessionManagerBase::Connecting);
    QCOMPARE(spy.count(), 1);
    // A pause in the sign-in shows no wait text.
    window->sessionStateChange(nullptr, SessionManagerBase::WaitingForDisclaimer);
    QCOMPARE(window->loginState(), int(QML::LoginWindow::None));
    // Moving to None is the second notification.
    QCOMPARE(spy.count(), 2);
}

namespace {

// The embedded service, a client on it and a login window wired the way the
// application wires them, with the application's part of a sign-in.
struct SignInRig
{
    // Uses the service's built-in data and immediate timing, so the QTRY loops below finish
    // quickly.
    Vyx::Service::Service service{Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate()};
    // Steers the service's next answers; serviceRefusesSignIn uses it to refuse one sign-in.
    Vyx::Service::Script script{&service};
    // Sign-out and exit actions handed to the client; their triggers reach the window through the
    // connections in the constructor.
    QAction signOut{nullptr};
    QAction exit{nullptr};
    // Declared after the service and the actions, so the window and then the client are destroyed
    // before the objects they point at.
    std::unique_ptr<Vyx::Client> client;
    std::unique_ptr<QML::LoginWindow> window;
    // Every loginState the window passes through, appended in order on each loginStateChanged.
    QList<int> states;

    SignInRig(const QString& folder, Hyl::Crypto::Blowfish& cipher, Vyx::ConfigContainer* container,
              Providers::MenuActionProvider* provider, QML::Style* theme)
    {
        client = std::make_unique<Vyx::Client>(&signOut, &exit, folder, &service);
        // The credential files live in the test folder, so stored accounts disappear with it.
        client->Initialize(container, folder + "/credentials_encrypted.db", folder + "/credentials.dat", cipher);
        // The window shares the client's container and credentials manager, not the test's own.
        window = std::make_unique<QML::LoginWindow>(client->getConfigContainer(), client->getCredentialsManager(),
                                                    Utils::WindowContext(nullptr, theme), provider);
        QObject::connect(&signOut, &QAction::triggered, window.get(), &QML::LoginWindow::cbActionSignout);
        QObject::connect(&exit, &QAction::triggered, window.get(), [this]() { window->cbActionQuit(); });
        // Both session end and session error lead to cbSessionClosed, so a refused sign-in returns
        // to the sign-in look the same way a sign-out does.
        QObject::connect(client.get(), &Vyx::Client::sessionClosed, window.get(), &QML::LoginWindow::cbSessionClosed);
        QObject::connect(client.get(), &Vyx::Client::sessionError, window.get(), &QML::LoginWindow::cbSessionClosed);
        QObject::connect(client.get(), &Vyx::Client::sessionStateChange, window.get(),
                         &QML::LoginWindow::sessionStateChange);
        QObject::connect(window.get(), &QML::LoginWindow::loginStateChanged, window.get(),
                         [this]() { states.append(window->loginState()); });
        // The application's side of signin: the name is expanded to a full URI and any stored
        // entry for it is reused. The typed password and address replace its values, and the
        // record is stored before the client signs in with it.
        QObject::connect(window.get(), &QML::LoginWindow::signin, window.get(),
                         [this, &cipher](const QString& user, const QString& password,
                                         const Vyx::Configuration::Config* config, const QString& address) {
                             CredentialsManager* manager = client->getCredentialsManager();
                             QString full = user;
                             CredentialsManager::toFullUri(full);
                             UserCredentials credentials;
                             CredentialsData data(full);
                             // Keeps the other fields of an existing entry; a user with no stored
                             // entry starts from a bare record.
                             if (manager->getCredentials(manager->loginType(), full, credentials))
                                 data = credentials.getCredentials(manager->loginType());
                             data.setPassword(password);
                             data.setDmUrl(address);
                             credentials.setCredentials(manager->loginType(), data);
                             // Password saving follows the window's checkbox at the moment of
                             // sign-in.
                             manager->setSavePassword(window->rememberPasswordChecked());
                             manager->setLoginUsername(full);
                             manager->addCredentials(credentials);
                             client->signin(credentials, config, address, &cipher);
                         });
    }

    void enter(const QString& user, const QString& password)
    {
        // The address goes first because changing it clears the user name and password, as
        // addressChangeRestoresLastSignIn shows.
        window->setDapiAddress(QStringLiteral("demo.tavo"));
        window->setUsername(user);
        window->setPassword(password);
    }
};

} // namespace

void TestLoginWindow::serviceDrivesSignIn()
{
    SignInRig rig(m_Dir->path(), m_Cipher, m_Container.get(), m_Provider, m_Style);
    QSignalSpy signingIn(rig.window.get(), &QML::LoginWindow::showSigningin);
    QSignalSpy opened(rig.client.get(), &Vyx::Client::sessionOpened);

    rig.enter(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    rig.window->onSigninClicked();
    QCOMPARE(signingIn.count(), 1);
    // The session opens asynchronously, hence the polling compare, while showSigningin has already
    // been counted synchronously.
    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(rig.window->loginState(), int(QML::LoginWindow::SignedIn));

    // Proxy detection first, then signing in, then signed in; no repeats.
    QVERIFY(rig.states.size() >= 2);
    QCOMPARE(rig.states.last(), int(QML::LoginWindow::SignedIn));
    QCOMPARE(rig.states.at(rig.states.size() - 2), int(QML::LoginWindow::SigningIn));
    // Proxy detection may not appear at all; when it does, it must come before signing in.
    const int proxy = rig.states.indexOf(QML::LoginWindow::DetectingProxy);
    QVERIFY(proxy == -1 || proxy < rig.states.indexOf(QML::LoginWindow::SigningIn));
    // Adjacent entries differ, so each state change was reported once.
    for (int i = 1; i < rig.states.size(); ++i)
        QVERIFY(rig.states.at(i) != rig.states.at(i - 1));
}

void TestLoginWindow::serviceRefusesSignIn()
{
    SignInRig rig(m_Dir->path(), m_Cipher, m_Container.get(), m_Provider, m_Style);
    // The script makes the service reject the next sign-in with an authentication error.
    rig.script.refuseNextSignin(SessionManagerBase::AuthenticationError);
    QSignalSpy error(rig.client.get(), &Vyx::Client::sessionError);
    QSignalSpy signin(rig.window.get(), &QML::LoginWindow::showSignin);

    rig.enter(QStringLiteral("alice@demo.tavo"), QStringLiteral("wrong"));
    rig.window->onSigninClicked();
    QTRY_COMPARE(error.count(), 1);
    // The error code arrives as the third argument of sessionError.
    QCOMPARE(error.first().at(2).toInt(), int(SessionManagerBase::AuthenticationError));
    // The window is back in its sign-in look, and shows no wait text.
    QCOMPARE(signin.count(), 1);
    // Polled because the state reset follows the error signal.
    QTRY_COMPARE(rig.window->loginState(), int(QML::LoginWindow::None));
    QVERIFY(rig.window->isVisible());
}

void TestLoginWindow::serviceSignOutAndExit()
{
    SignInRig rig(m_Dir->path(), m_Cipher, m_Container.get(), m_Provider, m_Style);
    QSignalSpy opened(rig.client.get(), &Vyx::Client::sessionOpened);
    QSignalSpy closed(rig.client.get(), &Vyx::Client::sessionClosed);
    QSignalSpy signin(rig.window.get(), &QML::LoginWindow::showSignin);
    QSignalSpy signingOut(rig.window.get(), &QML::LoginWindow::showSigningout);

    rig.enter(QStringLiteral("bob@demo.tavo"), QStringLiteral("bob"));
    rig.window->onSigninClicked();
    QTRY_COMPARE(opened.count(), 1);

    // Sign Out: signing out, then back to the sign-in look.
    rig.signOut.trigger();
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(rig.states.contains(QML::LoginWindow::SigningOut));
    QCOMPARE(signin.count(), 1);
    // A sign-out does not count as quitting.
    QVERIFY(!rig.window->isQuitting());

    // Sign in again, then Exit: the window keeps its signing-out look.
    rig.window->setPassword(QStringLiteral("bob"));
    rig.window->onSigninClicked();
    QTRY_COMPARE(opened.count(), 2);
    // Exit switches to the signing-out look at once. The close that follows leaves showSignin at
    // its single earlier emission.
    rig.exit.trigger();
    QCOMPARE(signingOut.count(), 1);
    QVERIFY(rig.window->isQuitting());
    QTRY_COMPARE(closed.count(), 2);
    QCOMPARE(signin.count(), 1);
}

// Stored credentials -----------------------------------------------------------------

void TestLoginWindow::storedUsersFollowAddress()
{
    CredentialsManager manager;
    // Two accounts have no address and one belongs to each of two addresses; the accounts without
    // an address appear in both lists.
    manager.addCredentials(account(QStringLiteral("carol@demo.tavo"), QString(), QString()));
    manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), QString(), QStringLiteral("demo.tavo")));
    manager.addCredentials(account(QStringLiteral("bob@other.tavo"), QString(), QStringLiteral("other.tavo")));
    manager.addCredentials(account(QStringLiteral("Zed@demo.tavo"), QString(), QString()));
    auto window = makeWindow(&manager);

    window->setDapiAddress(QStringLiteral(" demo.tavo "));
    QCOMPARE(window->dapiAddress(), QStringLiteral("demo.tavo"));
    // Sorted case-sensitively; users of another address are left out.
    QCOMPARE(window->usernamesModel()->stringList(),
             (QStringList{"Zed@demo.tavo", "alice@demo.tavo", "carol@demo.tavo"}));

    window->setDapiAddress(QStringLiteral("other.tavo"));
    // After the switch, the first address's user drops out and the other address's user takes its
    // place between the two accounts without an address.
    QCOMPARE(window->usernamesModel()->stringList(),
             (QStringList{"Zed@demo.tavo", "bob@other.tavo", "carol@demo.tavo"}));
}

void TestLoginWindow::storedPasswordNeedsMatchingAddress()
{
    CredentialsManager manager;
    // Both the manager and the setting allow saving here, so a stored password can be filled in.
    manager.setSavePassword(true);
    manager.addCredentials(
        account(QStringLiteral("alice@demo.tavo"), QStringLiteral("pw-a"), QStringLiteral("demo.tavo")));
    manager.addCredentials(
        account(QStringLiteral("bob@demo.tavo"), QStringLiteral("pw-b"), QStringLiteral("other.tavo")));
    setAppSetting(QStringLiteral("login/savepassword"), true);
    // The stored address matches alice's entry and not bob's, which decides whose password is
    // filled in below.
    setAppSetting(QStringLiteral("defaults/dm_config_file"), QStringLiteral("demo.tavo"));
    auto window = makeWindow(&manager);

    manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
    // updateData(false) fills the name, password and remember box from the manager's login user.
    window->updateData(false);
    QCOMPARE(window->username(), QStringLiteral("alice@demo.tavo"));
    QCOMPARE(window->password(), QStringLiteral("pw-a"));
    QVERIFY(window->rememberPasswordChecked());

    // Stored for another address: no password, and nothing to remember.
    manager.setLoginUsername(QStringLiteral("bob@demo.tavo"));
    window->updateData(false);
    QCOMPARE(window->username(), QStringLiteral("bob@demo.tavo"));
    QCOMPARE(window->password(), QString());
    QVERIFY(!window->rememberPasswordChecked());

    // "Remember password" off: the stored password is not shown.
    setAppSetting(QStringLiteral("login/savepassword"), false);
    manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
    window->updateData(false);
    QCOMPARE(window->password(), QString());
    QVERIFY(!window->rememberPasswordChecked());
}

void TestLoginWindow::addressChangeRestoresLastSignIn()
{
    CredentialsManager manager;
    auto window = makeWindow(&manager);
    window->setDapiAddress(QStringLiteral("demo.tavo"));
    window->setUsername(QStringLiteral("alice"));
    window->setPassword(QStringLiteral("alice"));
    // proceedSignin records this user and password against the current address, which is why
    // switching back restores them.
    window->proceedSignin();

    QSignalSpy address(window.get(), &QML::LoginWindow::dapiAddressChanged);
    // An address with no recorded sign-in empties both fields.
    window->setDapiAddress(QStringLiteral("other.tavo"));
    QCOMPARE(window->username(), QString());
    QCOMPARE(window->password(), QString());
    window->setDapiAddress(QStringLiteral("demo.tavo"));
    QCOMPARE(window->username(), QStringLiteral("alice"));
    QCOMPARE(window->password(), QStringLiteral("alice"));
    // Two address changes give two notifications; restoring the fields adds none.
    QCOMPARE(address.count(), 2);
}

void TestLoginWindow::presetAddressHidesField_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<bool>("showField");

    // The installation stores the preset address in Base64; a value wrapped in double quotes
    // decodes to the same address.
    const QByteArray encoded = QByteArray("https://dm.demo.tavo/login").toBase64();
    QTest::newRow("plain") << QVariant(QString::fromLatin1(encoded)) << "https://dm.demo.tavo/login" << false;
    QTest::newRow("quoted") << QVariant(QString::fromLatin1("\"" + encoded + "\"")) << "https://dm.demo.tavo/login"
                            << false;
    QTest::newRow("none") << QVariant() << QString() << true;
}

void TestLoginWindow::presetAddressHidesField()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, decoded);
    QFETCH(bool, showField);

    if (stored.isValid())
        setInstallationSetting(QStringLiteral("dm/url"), stored);
    setAppSetting(QStringLiteral("defaults/dm_config_file"), QStringLiteral("demo.tavo"));
    // An obsolete key, written so the test can see updateData remove it.
    setAppSetting(QStringLiteral("login/username"), QStringLiteral("old"));
    CredentialsManager manager;
    auto window = makeWindow(&manager);
    // Expected once when the stored address fills the visible field, and not at all when a preset
    // hides the field.
    QSignalSpy external(window.get(), &QML::LoginWindow::dapiAddressChangedExternally);
    window->updateData(false);

    QCOMPARE(QML::LoginWindow::presetDmUrl(), decoded);
    QCOMPARE(window->showDapiField(), showField);
    // With a preset, the address property stays empty instead of taking the stored address.
    QCOMPARE(window->dapiAddress(), showField ? QStringLiteral("demo.tavo") : QString());
    QCOMPARE(external.count(), showField ? 1 : 0);
    // The obsolete key is gone.
    QVERIFY(!appSetting(QStringLiteral("login/username")).isValid());
}

void TestLoginWindow::automaticSignIn_data()
{
    // Automatic sign-in happens only when it is requested and a password is stored.
    QTest::addColumn<QString>("storedPassword");
    QTest::addColumn<bool>("autoSignin");
    QTest::addColumn<int>("signins");

    QTest::newRow("stored password") << "alice" << true << 1;
    QTest::newRow("no stored password") << QString() << true << 0;
    QTest::newRow("not asked") << "alice" << false << 0;
}

void TestLoginWindow::automaticSignIn()
{
    QFETCH(QString, storedPassword);
    QFETCH(bool, autoSignin);
    QFETCH(int, signins);

    CredentialsManager manager;
    manager.setSavePassword(true);
    manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), storedPassword, QString()));
    manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
    setAppSetting(QStringLiteral("login/autologin"), true);
    setAppSetting(QStringLiteral("login/savepassword"), true);
    // A Base64 preset, as the installation stores it, so the account needs no address of its own.
    setInstallationSetting(QStringLiteral("dm/url"), QString::fromLatin1(QByteArray("demo.tavo").toBase64()));

    auto window = makeWindow(&manager);
    window->updateData(false);
    QVERIFY(window->autologinChecked());
    QSignalSpy signin(window.get(), &QML::LoginWindow::signin);
    // The first argument requests automatic sign-in; the window is shown in every row.
    window->showWindow(autoSignin, false);
    QVERIFY(window->isVisible());
    QCOMPARE(signin.count(), signins);
    if (signins) {
        QCOMPARE(signin.first().at(0).toString(), QStringLiteral("alice@demo.tavo"));
        QCOMPARE(signin.first().at(1).toString(), QStringLiteral("alice"));
    }
}

void TestLoginWindow::signinWritesSettings()
{
    writeConfigs({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    CredentialsManager manager;
    auto window = makeWindow(&manager);
    window->setConfigName(QStringLiteral("Beta"));
    window->setDapiAddress(QStringLiteral("demo.tavo"));
    window->setUsername(QStringLiteral("bob"));
    window->setPassword(QStringLiteral("pw"));
    window->setRememberPasswordChecked(true);

    // The two connections record order: the signing-in look is shown before signin is emitted.
    QList<QByteArray> order;
    connect(window.get(), &QML::LoginWindow::showSigningin, this, [&order]() { order << "showSigningin"; });
    connect(window.get(), &QML::LoginWindow::signin, this, [&order]() { order << "signin"; });
    QSignalSpy signin(window.get(), &QML::LoginWindow::signin);
    window->onSigninClicked();

    QCOMPARE(order, (QList<QByteArray>{"showSigningin", "signin"}));
    QCOMPARE(signin.first().at(0).toString(), QStringLiteral("bob"));
    QCOMPARE(signin.first().at(1).toString(), QStringLiteral("pw"));
    QCOMPARE(signin.first().at(2).value<const Vyx::Configuration::Config*>()->getName(), QStringLiteral("Beta"));
    QCOMPARE(signin.first().at(3).toString(), QStringLiteral("demo.tavo"));
    // Auto sign-in was never checked, so false is written; remember-password comes from the
    // checkbox, and the address is saved as the last one used.
    QCOMPARE(appSetting(QStringLiteral("login/autologin")).toBool(), false);
    QCOMPARE(appSetting(QStringLiteral("login/savepassword")).toBool(), true);
    QCOMPARE(appSetting(QStringLiteral("defaults/dm_config_file")).toString(), QStringLiteral("demo.tavo"));
}

void TestLoginWindow::quitKeepsSigningOutLook()
{
    CredentialsManager manager;
    auto window = makeWindow(&manager);
    setAppSetting(QStringLiteral("login/savepassword"), true);
    QSignalSpy signingOut(window.get(), &QML::LoginWindow::showSigningout);
    QSignalSpy signin(window.get(), &QML::LoginWindow::showSignin);

    // Exit with an empty password forgets "Remember password".
    window->cbActionQuit(true);
    QCOMPARE(appSetting(QStringLiteral("login/savepassword")).toBool(), false);
    QCOMPARE(signingOut.count(), 1);
    QVERIFY(window->isVisible());
    // A session closing while quitting does not bring back the sign-in look.
    window->cbSessionClosed();
    QCOMPARE(signin.count(), 0);

    // Without the check the setting stays.
    auto second = makeWindow(&manager);
    setAppSetting(QStringLiteral("login/savepassword"), true);
    second->cbActionQuit();
    QCOMPARE(appSetting(QStringLiteral("login/savepassword")).toBool(), true);
}

void TestLoginWindow::sessionOpenedForgetsPassword()
{
    CredentialsManager manager;
    manager.setSavePassword(true);
    manager.addCredentials(
        account(QStringLiteral("alice@demo.tavo"), QStringLiteral("pw"), QStringLiteral("old.tavo")));
    auto window = makeWindow(&manager);
    window->setDapiAddress(QStringLiteral("demo.tavo"));
    window->setUsername(QStringLiteral("alice@demo.tavo"));
    window->setPassword(QStringLiteral("pw"));
    window->setAutologinChecked(true);
    window->show();

    // Opening the session rewrites the stored entry: the password is dropped and the address
    // becomes the window's.
    window->cbSessionOpened();
    UserCredentials stored;
    QVERIFY(manager.getCredentials(kDapi, QStringLiteral("alice@demo.tavo"), stored));
    QCOMPARE(stored.getCredentials(kDapi).getPassword(), QString());
    QCOMPARE(stored.getCredentials(kDapi).getDmUrl(), QStringLiteral("demo.tavo"));
    QCOMPARE(appSetting(QStringLiteral("login/autologin")).toBool(), true);
    // Written false although the manager allows saving, because the window's remember box was left
    // unchecked.
    QCOMPARE(appSetting(QStringLiteral("login/savepassword")).toBool(), false);
    QCOMPARE(appSetting(QStringLiteral("defaults/dm_config_file")).toString(), QStringLiteral("demo.tavo"));
}

void TestLoginWindow::noCredentialsManager()
{
    // Captures log records so the errors caused by the null manager can be counted.
    TestSupport::LogCapture log;
    auto window = makeWindow(nullptr);
    window->setUsername(QStringLiteral("keep"));
    window->updateData(false);
    window->showWindow(true, true);
    log.stop();
    const int failures = log.count([](const Hyl::Core::Logging::Record& r) {
        return r.level == Hyl::Core::Logging::ApacheLogger::EError
               && r.message.startsWith(QLatin1String("m_CredentialsManager failed."));
    });
    // Exactly two error records start with this text across the three calls, and the name typed
    // earlier survives updateData.
    QCOMPARE(failures, 2);
    QCOMPARE(window->username(), QStringLiteral("keep"));
}

// The document ------------------------------------------------------------------------

void TestLoginWindow::menuBarEntries()
{
    CredentialsManager manager;
    auto window = makeWindow(&manager);
    // initialize() builds the view and the menu bar that the checks below look up.
    QVERIFY(window->initialize());
    QMenuBar* bar = window->findChild<QMenuBar*>();
    QVERIFY(bar);

    QStringList titles;
    QStringList visibleTitles;
    for (QAction* menu : bar->actions()) {
        titles << menu->text();
        if (menu->isVisible())
            visibleTitles << menu->text();
    }
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Window", "&Help"}));
    // The Window menu holds only separators here.
    QCOMPARE(visibleTitles, (QStringList{"&File", "&Edit", "&Help"}));

    QMenu* file = bar->actions().at(0)->menu();
    QStringList entries;
    for (QAction* a : file->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QAction* about = m_Provider->getAction(Providers::MenuActionProvider::About);
    QAction* preferences = m_Provider->getAction(Providers::MenuActionProvider::Preferences);
    // Provider actions appear as mirrors at the top of File; separators are written as "-".
    QCOMPARE(entries, (QStringList{about->text(), "-", preferences->text(), "-", "&Sign In", "&Cancel Sign In",
                                   QStringLiteral("&Exit %1").arg(QCoreApplication::applicationName())}));
    // Index 2 is the preferences mirror, with the platform's preferences role and an
    // application-wide shortcut.
    QAction* prefsEntry = file->actions().at(2);
    QCOMPARE(prefsEntry->menuRole(), QAction::PreferencesRole);
    QCOMPARE(prefsEntry->shortcutContext(), Qt::ApplicationShortcut);

    // Exit goes to the application's Exit action, on the next pass of the loop.
    QAction* exitEntry = file->actions().at(6);
    QCOMPARE(exitEntry->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_Q));
    // The spy is on the provider's action, not on the menu entry triggered below.
    QSignalSpy exit(m_Provider->getAction(Providers::MenuActionProvider::Exit), &QAction::triggered);
    exitEntry->trigger();
    QCOMPARE(exit.count(), 0);
    QTRY_COMPARE(exit.count(), 1);

    // A mirror of a provider action follows its source.
    about->setEnabled(false);
    QVERIFY(!file->actions().at(0)->isEnabled());
    about->setEnabled(true);
    QVERIFY(file->actions().at(0)->isEnabled());

    // Sign In runs the window's sign-in.
    window->setUsername(QStringLiteral("carol"));
    window->setPassword(QStringLiteral("carol"));
    QSignalSpy signin(window.get(), &QML::LoginWindow::signin);
    // Triggering the menu's Sign In emits signin once, using the name and password set above.
    window->menuBarHandler()->getAction(Utils::MenuBar::ActionId::ESignIn)->trigger();
    QCOMPARE(signin.count(), 1);

    // The edit entries follow the focused field.
    QMenu* edit = bar->actions().at(1)->menu();
    QCOMPARE(edit->actions().size(), 4);
    QCOMPARE(edit->actions().at(1)->text(), QStringLiteral("C&opy"));
    // The fourth edit entry stays disabled until the text-field handler is enabled for the root
    // item.
    QVERIFY(!edit->actions().at(3)->isEnabled());
    window->textFieldActionsHandler()->setEnabled(true, window->view()->rootObject());
    QVERIFY(edit->actions().at(3)->isEnabled());

    // Invalid ids give nothing.
    QVERIFY(!window->menuBarHandler()->getAction(Utils::MenuBar::MenuId::EFileOrAppName));
    QVERIFY(!window->menuBarHandler()->getVoterObject(Utils::MenuBar::ActionId::ESignOut));
}

void TestLoginWindow::documentSignsInWithKeyboard()
{
    CredentialsManager manager;
    // A preset address, so the document hides its address field.
    setInstallationSetting(QStringLiteral("dm/url"), QString::fromLatin1(QByteArray("demo.tavo").toBase64()));
    auto window = makeWindow(&manager);
    QVERIFY(window->initialize());
    // The window must be exposed and active before key clicks can reach the focused field.
    window->showWindow(false, false);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    window->view()->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    QQuickItem* root = window->view()->rootObject();
    QVERIFY(root);
    QCOMPARE(root->property("state").toString(), QStringLiteral("signin"));
    QQuickItem* dapiField = root->findChild<QQuickItem*>(QStringLiteral("dapiField"));
    QVERIFY(dapiField);
    QVERIFY(!dapiField->isVisible());

    // The menu bar has the login entries.
    QMenuBar* bar = window->findChild<QMenuBar*>();
    QVERIFY(bar);
    QAction* signIn = window->menuBarHandler()->getAction(Utils::MenuBar::ActionId::ESignIn);
    QAction* cancel = window->menuBarHandler()->getAction(Utils::MenuBar::ActionId::ECancelSignIn);
    QVERIFY(signIn && cancel);
    QVERIFY(signIn->isVisible());
    // Sign In is visible but disabled while the password is empty.
    QVERIFY(!signIn->isEnabled());
    QVERIFY(!cancel->isVisible());

    // Typing into the password field writes the property.
    QQuickItem* password = root->findChild<QQuickItem*>(QStringLiteral("passwordFieldInput"));
    QVERIFY(password);
    window->setUsername(QStringLiteral("alice"));
    password->forceActiveFocus();
    // Typing into the focused input writes the window's password property, which enables Sign In.
    QTest::keyClicks(window->view(), QStringLiteral("alice"));
    QCOMPARE(window->password(), QStringLiteral("alice"));
    QVERIFY(signIn->isEnabled());

    QSignalSpy signin(window.get(), &QML::LoginWindow::signin);
    // Return emits signin and switches the document to its signing-in state, where Cancel replaces
    // Sign In in the menu.
    QTest::keyClick(window->view(), Qt::Key_Return);
    QCOMPARE(signin.count(), 1);
    QCOMPARE(signin.first().at(0).toString(), QStringLiteral("alice"));
    QCOMPARE(root->property("state").toString(), QStringLiteral("signingin"));
    QVERIFY(!signIn->isVisible());
    QVERIFY(cancel->isVisible());

    // Cancel from the menu bar asks for the sign-out.
    QSignalSpy cancelled(window.get(), &QML::LoginWindow::signoutClicked);
    cancel->trigger();
    QCOMPARE(cancelled.count(), 1);

    // Return while signing in cancels too, and the fields come back.
    QTest::keyClick(window->view(), Qt::Key_Return);
    QCOMPARE(cancelled.count(), 2);
    QCOMPARE(root->property("state").toString(), QStringLiteral("signin"));
}

void TestLoginWindow::documentFollowsWindowState()
{
    CredentialsManager manager;
    auto window = makeWindow(&manager);
    QVERIFY(window->initialize());
    window->show();
    QQuickItem* root = window->view()->rootObject();
    QQuickItem* wait = root->findChild<QQuickItem*>(QStringLiteral("waitText"));
    QVERIFY(wait);

    emit window->showSigningin();
    QCOMPARE(root->property("state").toString(), QStringLiteral("signingin"));
    // The wait text follows the session state: proxy detection and connecting each have a text,
    // while a disclaimer pause shows none.
    window->sessionStateChange(nullptr, SessionManagerBase::ProxyDetection);
    QCOMPARE(wait->property("text").toString(), QStringLiteral("Fetching Proxy Settings..."));
    window->sessionStateChange(nullptr, SessionManagerBase::Connecting);
    QCOMPARE(wait->property("text").toString(), QStringLiteral("Signing In..."));
    window->sessionStateChange(nullptr, SessionManagerBase::WaitingForDisclaimer);
    QCOMPARE(wait->property("text").toString(), QString());

    emit window->showSigningout();
    QCOMPARE(root->property("state").toString(), QStringLiteral("signingout"));
    window->sessionStateChange(nullptr, SessionManagerBase::SigningOut);
    QCOMPARE(wait->property("text").toString(), QStringLiteral("Signing Out..."));
    QQuickItem* button = root->findChild<QQuickItem*>(QStringLiteral("signInButton"));
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->property("text").toString(), QStringLiteral("Signing Out"));

    emit window->showSignin();
    QCOMPARE(root->property("state").toString(), QStringLiteral("signin"));
}

void TestLoginWindow::screenshotIsNotBlank()
{
    CredentialsManager manager;
    setInstallationSetting(QStringLiteral("defaults/help_file"), QStringLiteral("help.html"));
    setInstallationSetting(QStringLiteral("defaults/forgot_password_url"), QStringLiteral("https://demo.tavo/pw"));
    auto window = makeWindow(&manager);
    QVERIFY(window->initialize());
    window->showWindow(false, false);
    window->setUsername(QStringLiteral("alice@demo.tavo"));
    window->setPassword(QStringLiteral("alice"));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QQuickItem* fields = window->view()->rootObject()->findChild<QQuickItem*>(QStringLiteral("fields"));
    QQuickItem* progress = window->view()->rootObject()->findChild<QQuickItem*>(QStringLiteral("progress"));
    QVERIFY(fields && progress);
    // The fields fade in, so the test polls until they are fully opaque before grabbing.
    QTRY_COMPARE(fields->opacity(), 1.0);

    // RGB32 pixels carry a full alpha, like QColor::rgb(), so the exact comparisons below can
    // match.
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(285, 425));
    // Saved images are optional and made only when the variable is set; the checks below use the
    // first grab either way.
    const QString shots = qEnvironmentVariable("TAVO_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        // For a look at the window: the filled form, then signing in.
        image.save(shots + QStringLiteral("/login_window.png"));
        window->onSigninClicked();
        window->sessionStateChange(nullptr, SessionManagerBase::Authenticating);
        QTRY_COMPARE(progress->opacity(), 1.0);
        window->grab().save(shots + QStringLiteral("/login_window_signing_in.png"));
        emit window->showSignin();
        window->setDapiAddress(QStringLiteral("demo.tavo"));
        window->setShowDapiField(false);
        QTRY_COMPARE(fields->opacity(), 1.0);
        window->grab().save(shots + QStringLiteral("/login_window_preset.png"));
    }

    const QColor background = m_Style->color(QStringLiteral("loginBackground"));
    const QColor text = m_Style->color(QStringLiteral("loginDarkText"));
    const QColor button = m_Style->color(QStringLiteral("defaultButton"));
    QSet<QRgb> colours;
    int backgroundPixels = 0;
    int darkPixels = 0;
    int buttonPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            colours.insert(p);
            if (p == background.rgb())
                ++backgroundPixels;
            // A pixel counts as dark when its grey level is at most 20 above the text colour's;
            // for example, text at grey 40 admits 0 to 60.
            if (qGray(p) <= qGray(text.rgb()) + 20)
                ++darkPixels;
            if (p == button.rgb())
                ++buttonPixels;
        }
    }
    const int total = image.width() * image.height();
    QVERIFY2(colours.size() > 50, qPrintable(QString::number(colours.size())));
    // More than a third of 285 × 425 = 121125 pixels, so above 40375 pixels must be exactly the
    // background colour.
    QVERIFY2(backgroundPixels > total / 3, qPrintable(QString::number(backgroundPixels)));
    QVERIFY2(darkPixels > 100, qPrintable(QString::number(darkPixels)));
    QVERIFY2(buttonPixels > 500, qPrintable(QString::number(buttonPixels)));
}

QTEST_MAIN(TestLoginWindow)
// The login window stands where the last one stood while a screen holds it
// there; a saved place that is off every screen, or unreadable, gives the
// middle of the screen, as at the first start. The window leaves its place
// for the next one.
void TestLoginWindow::placedWhereItLastStood_data()
{
    QTest::addColumn<QVariant>("x");
    QTest::addColumn<QVariant>("y");
    QTest::addColumn<bool>("atSaved");
    // The saved places are built from the primary screen's available area, the same area the
    // checks below use.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("first start") << QVariant() << QVariant() << false;
    QTest::newRow("on the screen") << QVariant(area.left() + 40) << QVariant(area.top() + 30) << true;
    QTest::newRow("off every screen") << QVariant(area.right() + 2000) << QVariant(area.top() + 30) << false;
    // The window is 285 wide, so starting 100 pixels from the right edge leaves part of it off the
    // screen.
    QTest::newRow("partly off the screen") << QVariant(area.right() - 100) << QVariant(area.top()) << false;
    QTest::newRow("not numbers") << QVariant(QStringLiteral("left")) << QVariant(QStringLiteral("<b>top</b>")) << false;
    // Twenty digits do not fit in an int, so the value is treated as unreadable.
    QTest::newRow("huge") << QVariant(QStringLiteral("99999999999999999999")) << QVariant(1) << false;
    // Only x is stored, which the window treats like having no saved place.
    QTest::newRow("only x") << QVariant(area.left() + 40) << QVariant() << false;
}

void TestLoginWindow::placedWhereItLastStood()
{
    QFETCH(QVariant, x);
    QFETCH(QVariant, y);
    QFETCH(bool, atSaved);
    if (x.isValid())
        setAppSetting(QStringLiteral("loginwindowpos/x"), x);
    if (y.isValid())
        setAppSetting(QStringLiteral("loginwindowpos/y"), y);
    CredentialsManager manager;
    auto window = makeWindow(&manager);
    QVERIFY(window->initialize());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (atSaved) {
        // The window's top-left corner stands exactly at the saved coordinates.
        QCOMPARE(window->pos(), QPoint(x.toInt(), y.toInt()));
    } else {
        // In the middle of the screen: its centre on the area's.
        QCOMPARE(QRect(window->pos(), window->frameSize()).center(), area.center());
    }
    // Shown and moved by the user, it leaves that place for the next one.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QPoint moved = area.topLeft() + QPoint(70, 50);
    // Destroying the window after the move writes the new place for the next window.
    window->move(moved);
    window.reset();
    QCOMPARE(appSetting(QStringLiteral("loginwindowpos/x")).toInt(), moved.x());
    QCOMPARE(appSetting(QStringLiteral("loginwindowpos/y")).toInt(), moved.y());
    auto next = makeWindow(&manager);
    QVERIFY(next->initialize());
    // The next window opens where this one was left.
    QCOMPARE(next->pos(), moved);
}

#include "tst_login_window.moc"
