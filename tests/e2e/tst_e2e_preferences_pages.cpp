// The General, Proxy and Confirmations pages of the Preferences in the running
// program, pressed as a person does: the boxes, the radio buttons, the typed
// fields and OK; then what the desktop and the next sign-in see, and that
// the window opened again shows what was saved.

#include "Dialogs/preferences_window.h"
#include "Dialogs/simple_credentials_dialog.h"
#include "Widgets/Preferences/autostart_entry.h"
#include "application/application.h"
#include "application/application_commands.h"
#include "application/url_protocols.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "ui_preferences_form.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The proxy's credentials dialog, once it is shown.
Dialogs::SimpleCredentialsDialog* credentialsDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Dialogs::SimpleCredentialsDialog*>(widget))
            if (dialog->isVisible())
                return dialog;
    }
    return nullptr;
}

} // namespace

class TestPreferencesPagesE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestPreferencesPagesE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    template <typename T>
    static T* child(QWidget* window, const char* name)
    {
        return window->findChild<T*>(QLatin1String(name));
    }

    static void clickTab(QWidget* window, const char* name)
    {
        auto* tabs = child<QTabWidget>(window, "preferencesTabs");
        const int index = tabs->indexOf(tabs->findChild<QWidget*>(QLatin1String(name)));
        QVERIFY(index >= 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), index);
    }

    // A check box or radio button clicked on its indicator, where a person
    // clicks (the widget may be wider than its box and text).
    static void clickBox(QAbstractButton* button)
    {
        QStyleOptionButton option;
        option.initFrom(button);
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        const QRect indicator = button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, indicator.center());
    }

    static void pressOk(QPointer<Dialogs::PreferencesWindow>& window)
    {
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
    }

    void signOut(QML::MainWindow* main)
    {
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        QTRY_VERIFY(!m_App->client()->currentSession());
    }

    void setProxy(const QString& host, const QString& port)
    {
        QPointer<Dialogs::PreferencesWindow> window = openPreferencesFromLogin();
        QVERIFY(window);
        QCOMPARE(child<QTabWidget>(window, "preferencesTabs")->currentWidget()->objectName(),
                 QStringLiteral("proxyTab"));
        clickBox(child<QRadioButton>(window, "tavoProxy"));
        QVERIFY(child<QRadioButton>(window, "tavoProxy")->isChecked());
        retype(child<QLineEdit>(window, "proxyhostfield"), host);
        retype(child<QLineEdit>(window, "proxyportfield"), port);
        pressOk(window);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        if (QPointer<Dialogs::SimpleCredentialsDialog> dialog = credentialsDialog()) {
            dialog->close();
            QTRY_VERIFY(dialog.isNull());
        }
        if (QPointer<Dialogs::PreferencesWindow> window = m_App->commands()->preferencesWindow()) {
            window->close();
            QTRY_VERIFY(window.isNull());
        }
        if (QPointer<QML::MainWindow> main = m_App->mainWindow())
            signOut(main);
        Vyx::Settings(Vyx::Settings::Proxy).clear();
    }

    // "Start with the desktop session" writes this program's autostart
    // entry and unchecking removes it; automatic sign-in is kept; the window
    // opened again shows both.
    void generalPageBoxes()
    {
        const QString entry = Preferences::AutostartEntry::userPath();
        QVERIFY(!QFileInfo::exists(entry));
        QPointer<Dialogs::PreferencesWindow> window = openPreferencesFromLogin();
        QVERIFY(window);
        clickTab(window, "generalTab");
        auto* autoStart = child<QCheckBox>(window, "autoStart");
        auto* autoSignin = child<QCheckBox>(window, "autoSignin");
        QVERIFY(autoStart->isEnabled());
        QVERIFY(!autoStart->isChecked());
        clickBox(autoStart);
        clickBox(autoSignin);
        QVERIFY(QFileInfo::exists(entry) == false);
        pressOk(window);
        QVERIFY(Preferences::AutostartEntry::isOurs(readFile(entry)));
        QCOMPARE(UrlProtocols::execProgram(readFile(entry)), QCoreApplication::applicationFilePath());
        QVERIFY(Vyx::Settings(Vyx::Settings::Application).value(QStringLiteral("login/autologin")).toBool());

        window = openPreferencesFromLogin();
        QVERIFY(window);
        clickTab(window, "generalTab");
        autoStart = child<QCheckBox>(window, "autoStart");
        autoSignin = child<QCheckBox>(window, "autoSignin");
        QVERIFY(autoStart->isChecked());
        QVERIFY(autoSignin->isChecked());
        clickBox(autoStart);
        clickBox(autoSignin);
        pressOk(window);
        QVERIFY(!QFileInfo::exists(entry));
        QVERIFY(!Vyx::Settings(Vyx::Settings::Application).value(QStringLiteral("login/autologin")).toBool());
    }

    // The demonstration proxy set on the Proxy tab: the next sign-in asks
    // for its credentials and goes on with them; with the host cleared the
    // sign-in goes straight through again.
    void proxyPageReachesTheSignIn()
    {
        setProxy(QStringLiteral("proxy.demo.tavo"), QStringLiteral("3128"));
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QVERIFY(TestSupport::activate(login));
        TYPE_INTO(login->view(), "usernameCombo", QStringLiteral("alice"));
        QTest::keyClick(login->view(), Qt::Key_Tab);
        TYPE_INTO(login->view(), "passwordField", QStringLiteral("alice"));
        PRESS(login->view(), "signInButton");
        QPointer<Dialogs::SimpleCredentialsDialog> dialog;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = credentialsDialog()), 20000);
        QTest::keyClicks(dialog->usernameEdit(), QStringLiteral("proxy"));
        QTest::keyClicks(dialog->passwordEdit(), QStringLiteral("proxy"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_App->mainWindow() && m_App->mainWindow()->isVisible(), 30000);
        signOut(m_App->mainWindow());

        // The tab shows what was saved; the host is cleared.
        QPointer<Dialogs::PreferencesWindow> window = openPreferencesFromLogin();
        QVERIFY(window);
        QVERIFY(child<QRadioButton>(window, "tavoProxy")->isChecked());
        QCOMPARE(child<QLineEdit>(window, "proxyhostfield")->text(), QStringLiteral("proxy.demo.tavo"));
        QCOMPARE(child<QLineEdit>(window, "proxyportfield")->text(), QStringLiteral("3128"));
        retype(child<QLineEdit>(window, "proxyhostfield"), QString());
        pressOk(window);
        QVERIFY(!Vyx::Settings(Vyx::Settings::Proxy).contains(QStringLiteral("proxy_settings/httpserver")));
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(!credentialsDialog());
    }

    // Ports outside 1 to 65535 are refused at OK: the window stays open on
    // the Proxy tab and says why; nothing is stored.
    void proxyPageRefusesBadPorts_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("0") << "0";
        QTest::newRow("65536") << "65536";
        QTest::newRow("abc") << "abc";
        QTest::newRow("-1") << "-1";
    }

    void proxyPageRefusesBadPorts()
    {
        QFETCH(QString, port);
        QPointer<Dialogs::PreferencesWindow> window = openPreferencesFromLogin();
        QVERIFY(window);
        clickBox(child<QRadioButton>(window, "tavoProxy"));
        retype(child<QLineEdit>(window, "proxyhostfield"), QStringLiteral("proxy.demo.tavo"));
        retype(child<QLineEdit>(window, "proxyportfield"), port);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QVERIFY(window && window->isVisible());
        QVERIFY2(window->statusLabel()->text().contains(QStringLiteral("1 to 65535")),
                 qPrintable(window->statusLabel()->text()));
        QVERIFY(!Vyx::Settings(Vyx::Settings::Proxy).contains(QStringLiteral("proxy_settings/httpport")));
    }

    // Clear All Logs empties the log while logging runs, at once and even
    // when the window is then cancelled; the next record lands in the file;
    // other files of the log folder stay.
    void clearAllLogsButton()
    {
        const QString log = Hyl::Core::Logging::ApacheLogger::currentLogFile();
        QVERIFY(!log.isEmpty());
        LOG_WARNING() << "marker before the clearing";
        QTRY_VERIFY(readFile(log).contains("marker before the clearing"));
        const QString notes = QFileInfo(log).absolutePath() + QStringLiteral("/notes.txt");
        QVERIFY(writeFile(notes, "the user's notes"));
        QPointer<Dialogs::PreferencesWindow> window = openPreferencesFromLogin();
        QVERIFY(window);
        clickTab(window, "generalTab");
        QTest::mouseClick(child<QPushButton>(window, "clearLogs"), Qt::LeftButton);
        QVERIFY(!readFile(log).contains("marker before the clearing"));
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
        LOG_WARNING() << "marker after the clearing";
        const QByteArray after = readFile(log);
        QVERIFY2(after.contains("marker after the clearing"), after.constData());
        QVERIFY(!after.contains("marker before the clearing"));
        QCOMPARE(readFile(notes), QByteArray("the user's notes"));
        QFile::remove(notes);
    }

    // Unchecking click-to-call removes only this program's "callto:" entry
    // and default; another program's lines stay byte for byte; the next
    // sign-in does not register it again; checking it brings it back.
    void clickToCallBox()
    {
        const QByteArray others = "[Default Applications]\n"
                                  "x-scheme-handler/mailto=other-mail.desktop;\n"
                                  "text/html=caf\xe9-browser.desktop;\n"
                                  "\n[Added Associations]\n"
                                  "x-scheme-handler/callto=other-dialer.desktop;\n";
        QVERIFY(writeFile(UrlProtocols::mimeAppsPath(), others));
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        // The sign-in made this program the handler.
        QTRY_VERIFY(UrlProtocols::isCalltoHandler());
        const QString entry = UrlProtocols::desktopEntryPath(QStringLiteral("callto"));
        QVERIFY(QFileInfo::exists(entry));

        QPointer<Dialogs::PreferencesWindow> window = openPreferencesFromMain(main);
        QVERIFY(window);
        auto* box = child<QCheckBox>(window, "enableCallToHandler");
        QVERIFY(!box->isHidden());
        QVERIFY(box->isChecked());
        clickBox(box);
        pressOk(window);
        QVERIFY(!QFileInfo::exists(entry));
        QCOMPARE(readFile(UrlProtocols::mimeAppsPath()), others);
        QVERIFY(!UrlProtocols::isCalltoHandler());

        // The choice survives the next sign-in.
        signOut(main);
        main = signInAlice();
        QVERIFY(main);
        QVERIFY(!QFileInfo::exists(entry));
        window = openPreferencesFromMain(main);
        QVERIFY(window);
        box = child<QCheckBox>(window, "enableCallToHandler");
        QVERIFY(!box->isChecked());
        clickBox(box);
        pressOk(window);
        QVERIFY(UrlProtocols::isCalltoHandler());
        // The other program's lines are still there.
        const QByteArray after = readFile(UrlProtocols::mimeAppsPath());
        QVERIFY(after.contains("text/html=caf\xe9-browser.desktop;\n"));
        QVERIFY(after.contains("[Added Associations]\nx-scheme-handler/callto=other-dialer.desktop;\n"));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestPreferencesPagesE2E>(argc, argv);
}

#include "tst_e2e_preferences_pages.moc"
