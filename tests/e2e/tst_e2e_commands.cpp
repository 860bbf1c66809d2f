// The application's commands and dialogs in the running program against the
// embedded service: the emergency-address verification set up when a
// session opens (its web service is an HTTP server on the loopback address
// that the test starts), the emergency-address update, the password notice
// and form, the proxy credentials, always on top, activation, help, the
// preferences' page, the disclosure and the log folder. Buttons are pressed
// with the mouse and fields typed into.

#include "Dialogs/message_window.h"
#include "Dialogs/password_change_notification.h"
#include "Dialogs/simple_credentials_dialog.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Windows/external_service_verification.h"
#include "application/application.h"
#include "application/application_commands.h"
#include "application/program.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Client.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include "e2e_sign_in.h"
#include "log_capture.h"
#include "loopback_http_server.h"
#include "ui_driver.h"

using Hyl::Core::Logging::ApacheLogger;
using TestSupport::LoopbackHttpServer;
using Utils::ExternalServiceVerification;

// An object of the core library that asks for proxy credentials.
class ProxyCaller : public QObject
{
    Q_OBJECT

public:
    // Each call of the answer slot appends one [user, password] pair, so the tests can check both
    // whether the program answered and how often. A Cancel or an error answers with two empty
    // strings.
    QList<QStringList> answers;

public slots:
    // The application calls this slot by the callback name passed with requestProxyCredentials.
    // Recording the pair, rather than acting on it, lets the test compare exactly what came back.
    void answer(const QString& user, const QString& password) { answers << QStringList{user, password}; }
};

// Most tests sign in through the real login window and press buttons with the mouse. cleanup signs
// out, puts bob's password and every changed account configuration back, and waits for the login
// window, so each test starts signed out. The loopback HTTP server is built anew in init and
// destroyed in cleanup.
class TestCommands : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestCommands(Application* app)
        : ProgramTest(app)
    {}

public slots:
    // The desktop's browser and file manager.
    void openUrl(const QUrl& url) { m_OpenedUrls << url; }

private:
    // Scans the current top-level widgets for a visible MessageWindow with that object name and
    // returns the first match, or nullptr. Tests use it both to wait for a box to appear and to
    // confirm it has gone.
    static Dialogs::MessageWindow* message(const QString& name)
    {
        // The scan runs anew on each call and skips hidden boxes, so a box that has closed but is
        // not yet deleted already counts as gone.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<Dialogs::MessageWindow*>(w);
            if (box && box->isVisible() && box->objectName() == name)
                return box;
        }
        return nullptr;
    }

    // Returns any visible password window, or nullptr. Tests keep the result in a QPointer, so the
    // window's deletion after OK or Cancel can be watched.
    static Dialogs::PasswordChangeNotification* passwordWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<Dialogs::PasswordChangeNotification*>(w))
                if (window->isVisible())
                    return window;
        return nullptr;
    }

    // The same visible-only scan for the proxy credentials dialog; nullptr when none is on screen.
    static Dialogs::SimpleCredentialsDialog* credentialsDialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<Dialogs::SimpleCredentialsDialog*>(w))
                if (dialog->isVisible())
                    return dialog;
        return nullptr;
    }

    // The click gives the field focus. selectAll makes the typed text replace what is already
    // there, such as the "preset" user name. keyClicks then sends each character as its own key
    // event.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Returns an empty string when it clicked, or else the reason it did not. This matches the
    // TestSupport helpers, so callers can write QVERIFY2(press(...).isEmpty(), ...). A hidden
    // button is reported, not clicked, because no user could press it.
    static QString press(QWidget* button)
    {
        if (!button)
            return QStringLiteral("no button");
        if (!button->isVisible())
            return QStringLiteral("the button is not on screen");
        QTest::mouseClick(button, Qt::LeftButton);
        return QString();
    }

    // Waits up to 10 s for the named box, then presses its standard button. If the box has no such
    // button, press receives null and returns "no button".
    static QString pressBoxButton(const QString& box, QDialogButtonBox::StandardButton which)
    {
        Dialogs::MessageWindow* found = nullptr;
        if (!QTest::qWaitFor([&] { return (found = message(box)) != nullptr; }, 10000))
            return QStringLiteral("no box ") + box;
        return press(found->buttonBox()->button(which));
    }

    // Changes only the given keys of an account's configuration on the embedded service. QVERIFY
    // inside this void helper ends only the helper on failure, not the calling test.
    void setConfiguration(const QString& user, const QMap<int, QVariant>& values)
    {
        Vyx::Service::Account* account = service()->dataAccount(user);
        QVERIFY(account);
        // Only the first change per user saves the configuration, so a second call in the same
        // test cannot overwrite the saved original with values that were already changed; cleanup
        // restores from this copy.
        if (!m_SavedConfiguration.contains(user))
            m_SavedConfiguration.insert(user, account->configuration);
        for (auto it = values.begin(); it != values.end(); ++it)
            account->configuration.insert(it.key(), it.value());
    }

    // Signs out with the main window's button and waits for the login window.
    void signOut()
    {
        // The QPointer becomes null if the window is deleted meanwhile. No main window means
        // nothing is signed in, so there is nothing to do.
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        if (!main)
            return;
        // The spy is created before Sign Out is chosen, so it catches the sessionClosed signal
        // that the sign-out emits.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // The main window is shown a pass or two after the session opened.
        QTRY_VERIFY(main->isVisible());
        QVERIFY(TestSupport::activate(main));
        // Sign-out goes through the File menu as a person would, not through a direct call.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_COMPARE(closed.count(), 1);
    }

    // This is the JSON body the /session route returns: the page the desktop browser is sent to,
    // the status address the program streams from, and a token. Both addresses point at this
    // test's loopback server, so the verification never leaves the machine.
    QByteArray description() const
    {
        return QJsonDocument(QJsonObject{{"redirect_url", m_Server->url(QStringLiteral("/page")).toString()},
                                         {"status_url", m_Server->url(QStringLiteral("/status")).toString()},
                                         {"token", "t-1"}})
            .toJson(QJsonDocument::Compact);
    }

    // Every URL the program hands to QDesktopServices for the schemes routed to openUrl. Cleared
    // in init, so each test sees only its own.
    QList<QUrl> m_OpenedUrls;
    // Keyed by account name; holds each account's configuration from before its first
    // setConfiguration. cleanup writes it back and then clears it.
    QMap<QString, QMap<int, QVariant>> m_SavedConfiguration;
    std::unique_ptr<LoopbackHttpServer> m_Server;
    // One entry per connection that asked for /status. The reply is kept open as a stream, so the
    // test decides when a status arrives and which one.
    QList<QPointer<QTcpSocket>> m_StatusSockets;

private slots:
    void initTestCase()
    {
        // Web and file addresses reach openUrl instead of a real browser or file manager, for the
        // whole test case.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init()
    {
        m_OpenedUrls.clear();
        m_StatusSockets.clear();
        // reset deletes the previous server, if any, before a new one starts listening.
        m_Server.reset(new LoopbackHttpServer);
        QVERIFY(m_Server->isListening());
        // The body is built only after the server exists, because it contains that server's URLs.
        // The lambda then captures it by value.
        const QByteArray body = description();
        m_Server->route("/session", [body](const LoopbackHttpServer::Request&, QTcpSocket* socket) {
            LoopbackHttpServer::reply(socket, 200, body);
        });
        // /status gets no complete answer. startStream keeps the socket open, so the waiting box
        // stays up until the test sends a chunk or presses Cancel.
        m_Server->route("/status", [this](const LoopbackHttpServer::Request&, QTcpSocket* socket) {
            m_StatusSockets << socket;
            LoopbackHttpServer::startStream(socket);
        });
    }

    void cleanup()
    {
        // Signing out comes first, so no session is still running when the password and
        // configuration are restored and the next sign-in reads the restored values.
        signOut();
        QVERIFY(serviceIdle());
        // The password tests change bob's password. Resetting it to "bob" with 5 days left gives
        // each test the expiry notice text it expects.
        if (Vyx::Service::Account* bob = service()->dataAccount(QStringLiteral("bob@demo.tavo"))) {
            bob->password = QStringLiteral("bob");
            bob->passwordExpiryDays = 5;
        }
        for (auto it = m_SavedConfiguration.begin(); it != m_SavedConfiguration.end(); ++it)
            service()->dataAccount(it.key())->configuration = it.value();
        m_SavedConfiguration.clear();
        closeQuestions();
        // Flushing deferred deletes makes windows closed with deleteLater really go, so their
        // QPointers are null before the next test looks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The server goes only after sign-out, so no open status stream is still in use.
        m_Server.reset();
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // --- the emergency-address verification ------------------------------------------------

    // Value 428 asks at every sign-in; the user's Yes leads through the
    // service's page to its status; a final 0 keeps the session.
    void verificationAtSignIn_data()
    {
        QTest::addColumn<bool>("inQuery");
        QTest::newRow("credentials in the address") << false;
        QTest::newRow("credentials in the query") << true;
    }

    void verificationAtSignIn()
    {
        QFETCH(bool, inQuery);
        setConfiguration(QStringLiteral("alice@demo.tavo"), {{ExternalServiceVerification::RequiredAtSignIn, true},
                                                             {ExternalServiceVerification::Allowed, true},
                                                             {ExternalServiceVerification::CredentialsInQuery, inQuery},
                                                             {ExternalServiceVerification::ServiceUrl,
                                                              m_Server->url(QStringLiteral("/session")).toString()}});
        // Capture starts before sign-in, so the status line logged later in the test is caught.
        TestSupport::LogCapture log;
        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, "alice", "alice");
        QVERIFY(main);
        // The verification is prepared at sign-in, and no emergency-address update counts as
        // requested by the user.
        QVERIFY(m_App->commands()->externalServiceVerification());
        QVERIFY(!m_App->commands()->emergencyAddressUpdateRequested());
        QVERIFY2(pressBoxButton("addressVerificationQuestion", QDialogButtonBox::Yes).isEmpty(), "Yes");
        // One status connection proves the program fetched /session, opened the page and then
        // connected to status_url. Only after that is the waiting box checked.
        QTRY_COMPARE(m_StatusSockets.size(), 1);
        QVERIFY(message(QStringLiteral("addressVerificationWaiting")));

        // Exactly one address went to the desktop: the service's redirect page, carrying the typed
        // credentials.
        QCOMPARE(m_OpenedUrls.size(), 1);
        const QUrl page = m_OpenedUrls.first();
        QCOMPARE(page.path(), QStringLiteral("/page"));
        // The web-services credentials, as the user typed the name.
        if (inQuery) {
            QCOMPARE(QUrlQuery(page).queryItemValue(QStringLiteral("username")), QStringLiteral("alice"));
            QCOMPARE(QUrlQuery(page).queryItemValue(QStringLiteral("pwd")), QStringLiteral("alice"));
        } else {
            QCOMPARE(page.userName(), QStringLiteral("alice"));
            QCOMPARE(page.password(), QStringLiteral("alice"));
        }

        // The status arrives as one newline-terminated JSON chunk on the held socket. A statusCode
        // of 0 should close the waiting box and keep the session.
        LoopbackHttpServer::sendChunk(m_StatusSockets.first(), "{\"statusCode\":0}\n");
        QTRY_VERIFY(!message(QStringLiteral("addressVerificationWaiting")));
        QVERIFY(m_App->mainWindow());
        QVERIFY(m_App->mainWindow()->isVisible());
        // The received status is logged exactly once, not once per read.
        QCOMPARE(log.count(ApacheLogger::EInfo, "Status Received: 0"), 1);
    }

    // A verification the user did not ask for that fails (here: Cancel in
    // the waiting box) signs out; one the user asked for keeps the session.
    void failedVerification_data()
    {
        QTest::addColumn<bool>("atSignIn");
        QTest::addColumn<bool>("signsOut");
        QTest::newRow("asked at sign-in") << true << true;
        QTest::newRow("the user's own update") << false << false;
    }

    void failedVerification()
    {
        QFETCH(bool, atSignIn);
        QFETCH(bool, signsOut);
        // Only one of the two "required" keys is set per row, together with permission and the
        // loopback /session address.
        setConfiguration(
            QStringLiteral("alice@demo.tavo"),
            {{atSignIn ? ExternalServiceVerification::RequiredAtSignIn : ExternalServiceVerification::RequiredOnRequest,
              true},
             {ExternalServiceVerification::Allowed, true},
             {ExternalServiceVerification::ServiceUrl, m_Server->url(QStringLiteral("/session")).toString()}});
        // The spy exists before sign-in, so a close caused at any point in the test is counted.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, "alice", "alice");
        QVERIFY(main);
        if (atSignIn) {
            QVERIFY2(pressBoxButton("addressVerificationQuestion", QDialogButtonBox::Yes).isEmpty(), "Yes");
        } else {
            // Prepared, not asked: the menu's Update Emergency Address runs it.
            QVERIFY(m_App->commands()->externalServiceVerification());
            QVERIFY(!message(QStringLiteral("addressVerificationQuestion")));
            QVERIFY(TestSupport::activate(main));
            const QString chosen = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"),
                                                                QStringLiteral("Update Emergency Address..."));
            QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        }
        // Both paths meet here: the program has opened the status stream and is waiting.
        QTRY_COMPARE(m_StatusSockets.size(), 1);
        // Cancel in the waiting box is the failed verification.
        QVERIFY2(pressBoxButton("addressVerificationWaiting", QDialogButtonBox::Cancel).isEmpty(), "Cancel");
        if (signsOut) {
            // The sign-in case closes the session once, returns to the login window and drops the
            // verification object.
            QTRY_COMPARE(closed.count(), 1);
            QVERIFY(TestSupport::readyLoginWindow(m_App));
            QTRY_VERIFY(!m_App->commands()->externalServiceVerification());
        } else {
            // serviceIdle lets pending work finish first, so "no close" is checked after anything
            // that could still sign out.
            QVERIFY(serviceIdle());
            QCOMPARE(closed.count(), 0);
            QVERIFY(m_App->mainWindow());
            QVERIFY(m_App->commands()->emergencyAddressUpdateRequested());
        }
    }

    // Without value 431 nothing is verified, whatever 428 and 429 say.
    void noVerificationWithoutPermission_data()
    {
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("onRequest");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("428 true, 431 false") << true << false << false;
        QTest::newRow("429 true, 431 false") << false << true << false;
        // Permission alone does not start a verification; one of the other two keys must ask for
        // it.
        QTest::newRow("neither 428 nor 429") << false << false << true;
    }

    void noVerificationWithoutPermission()
    {
        QFETCH(bool, required);
        QFETCH(bool, onRequest);
        QFETCH(bool, allowed);
        setConfiguration(
            QStringLiteral("alice@demo.tavo"),
            {{ExternalServiceVerification::RequiredAtSignIn, required},
             {ExternalServiceVerification::RequiredOnRequest, onRequest},
             {ExternalServiceVerification::Allowed, allowed},
             {ExternalServiceVerification::ServiceUrl, m_Server->url(QStringLiteral("/session")).toString()}});
        QVERIFY(TestSupport::signInByKeys(m_App, "alice", "alice"));
        // Waiting for the service to go idle makes the absence checks below meaningful, not merely
        // early.
        QVERIFY(serviceIdle());
        QVERIFY(!m_App->commands()->externalServiceVerification());
        QVERIFY(!message(QStringLiteral("addressVerificationQuestion")));
        // No request of any kind reached the loopback server, so /session was never fetched.
        QCOMPARE(m_Server->requests().size(), 0);
    }

    // Without a verification the update opens the configured page; without
    // a session (signed out, or call settings only) it only logs.
    void updateWithoutVerification_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("signed in") << "alice"
                                   << "https://demo.tavo/e911?who=alice" << true;
        // A configured page that is not a web address is not opened, even when signed in.
        QTest::newRow("signed in, page not http") << "alice"
                                                  << "file:///etc/passwd" << false;
        QTest::newRow("signed out") << ""
                                    << "https://demo.tavo/e911" << false;
        // carol's sign-in shows the call-settings window and no main window, as the code below
        // expects.
        QTest::newRow("call settings only") << "carol"
                                            << "https://demo.tavo/e911" << false;
    }

    void updateWithoutVerification()
    {
        QFETCH(QString, user);
        QFETCH(QString, address);
        QFETCH(bool, opened);
        if (!user.isEmpty()) {
            setConfiguration(user + QStringLiteral("@demo.tavo"), {{ExternalServiceVerification::ServiceUrl, address}});
            // This signs in through the login window's fields directly, so the test does not
            // depend on a main window appearing, and carol gets none.
            QSignalSpy sessionOpened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
            QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
            QVERIFY(login);
            TYPE_INTO(login->view(), "usernameCombo", user);
            QTest::keyClick(login->view(), Qt::Key_Tab);
            TYPE_INTO(login->view(), "passwordField", user);
            PRESS(login->view(), "signInButton");
            QTRY_COMPARE(sessionOpened.count(), 1);
            // The main window comes a few passes after the session opened.
            if (user != QLatin1String("carol"))
                QTRY_VERIFY(m_App->mainWindow() && m_App->mainWindow()->isVisible());
        }
        TestSupport::LogCapture log;
        // The menu action is triggered directly, which also works when no menu is on screen, as
        // when signed out.
        action(Providers::MenuActionProvider::UpdateEmergencyAddress)->trigger();
        // Waiting for the handler's log line ensures it has finished before its effects are
        // checked.
        QTRY_VERIFY(!log.messages("Application::cbActionUpdateEmergencyAddress").isEmpty());
        QCOMPARE(m_OpenedUrls.contains(QUrl(address)), opened);
        const QList<TestSupport::LogCapture::Record> records
            = log.byFunction("Application::cbActionUpdateEmergencyAddress");
        QCOMPARE(records.size(), 1);
        // Worked case: "signed in" opens the page and logs at EInfo; each other row opens nothing
        // and logs one EError.
        QCOMPARE(int(records.first().level), int(opened ? ApacheLogger::EInfo : ApacheLogger::EError));
        if (user == QLatin1String("carol")) {
            // Closing the call-settings window signs out.
            QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
            // Matching by class name finds the call-settings window without including its header;
            // closing it should end carol's session.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->inherits("QML::CallSettings"))
                    w->close();
            QTRY_COMPARE(closed.count(), 1);
        }
    }

    // --- the password --------------------------------------------------------------------

    // bob's service says his password expires in 5 days: the notice comes
    // after sign-in; Update Now, the form, and the service takes the new
    // password, with which bob signs in next time (without a notice).
    void bobChangesHisExpiringPassword()
    {
        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, "bob", "bob");
        QVERIFY(main);
        QPointer<Dialogs::PasswordChangeNotification> window;
        // The assignment sits inside QTRY_VERIFY and is retried until a window appears; the extra
        // parentheses mark it as intended.
        QTRY_VERIFY((window = passwordWindow()));
        QCOMPARE(window->message(), QStringLiteral("Your password expires in 5 day(s). Please update your password."));
        QCOMPARE(window->okButton()->text(), QStringLiteral("Update Now"));
        // The notice first shows only its message; the password fields appear once Update Now
        // turns it into the form.
        QVERIFY(!window->oldPasswordEdit()->isVisible());

        QVERIFY2(press(window->okButton()).isEmpty(), "Update Now");
        QVERIFY(window->oldPasswordEdit()->isVisible());
        typeInto(window->oldPasswordEdit(), "bob");
        typeInto(window->newPasswordEdit(), "b0b-2");
        typeInto(window->newPasswordEdit2(), "b0b-2");
        QVERIFY2(press(window->okButton()).isEmpty(), "Update");
        // The mode becomes Succeeded only after the service has answered, hence the wait.
        QTRY_COMPARE(window->mode(), Dialogs::PasswordChangeNotification::Succeeded);
        QCOMPARE(window->message(), QStringLiteral("The password has been changed successfully."));
        // The service's own account confirms that the new password really arrived there.
        QCOMPARE(service()->dataAccount(QStringLiteral("bob@demo.tavo"))->password, QStringLiteral("b0b-2"));
        QVERIFY2(press(window->okButton()).isEmpty(), "OK");
        // OK closes and deletes the window, so the QPointer turns null.
        QTRY_VERIFY(!window);

        signOut();
        QVERIFY(TestSupport::signInByKeys(m_App, "bob", "b0b-2"));
        // Waiting for idle first means "no notice" is checked after any password check the sign-in
        // starts.
        QVERIFY(serviceIdle());
        QVERIFY(!passwordWindow());
    }

    // A wrong current password that only the service knows is refused
    // with its text and code; OK leads back to the form.
    void refusedPasswordChange()
    {
        QVERIFY(TestSupport::signInByKeys(m_App, "bob", "bob"));
        QPointer<Dialogs::PasswordChangeNotification> window;
        QTRY_VERIFY((window = passwordWindow()));
        QVERIFY2(press(window->okButton()).isEmpty(), "Update Now");
        // The service changed the password meanwhile (another client).
        service()->dataAccount(QStringLiteral("bob@demo.tavo"))->password = QStringLiteral("elsewhere");
        // "bob" was right when the form opened but no longer matches the service's "elsewhere", so
        // only the service can refuse it.
        typeInto(window->oldPasswordEdit(), "bob");
        typeInto(window->newPasswordEdit(), "b0b-3");
        typeInto(window->newPasswordEdit2(), "b0b-3");
        QVERIFY2(press(window->okButton()).isEmpty(), "Update");
        QTRY_COMPARE(window->mode(), Dialogs::PasswordChangeNotification::Failed);
        // The failure text joins the service's message and its code, here 401, on two lines.
        QCOMPARE(window->message(), QStringLiteral("The current password is not correct.\nError Code:401"));
        QVERIFY2(press(window->okButton()).isEmpty(), "OK");
        // OK returns to the form at once, which is why no wait is needed.
        QCOMPARE(window->mode(), Dialogs::PasswordChangeNotification::UpdateForm);
        QVERIFY2(press(window->cancelButton()).isEmpty(), "Cancel");
        QTRY_VERIFY(!window);
    }

    // Update Password from the menu opens the form; asking again only raises it.
    void updatePasswordFromTheMenu()
    {
        // Value 441 offers the menu entry.
        setConfiguration(QStringLiteral("alice@demo.tavo"), {{441, true}});
        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, "alice", "alice");
        QVERIFY(main);
        QVERIFY(TestSupport::activate(main));
        const QString chosen = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"),
                                                            QStringLiteral("Update Password..."));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        QPointer<Dialogs::PasswordChangeNotification> window;
        QTRY_VERIFY((window = passwordWindow()));
        QCOMPARE(window->mode(), Dialogs::PasswordChangeNotification::UpdateForm);
        QCOMPARE(window->message(), QStringLiteral("Enter the information below to update your password."));
        // A partial entry lets the test prove that a second request reuses this window with its
        // contents kept.
        typeInto(window->oldPasswordEdit(), "al");
        TestSupport::LogCapture log;
        action(Providers::MenuActionProvider::UpdatePassword)->trigger();
        // The second request is logged as asked by the user, once, and opens nothing new.
        QTRY_COMPARE(log.count(ApacheLogger::EInfo, "(asked by the user)"), 1);
        QCOMPARE(passwordWindow(), window.data());
        QCOMPARE(window->oldPasswordEdit()->text(), QStringLiteral("al"));
        QVERIFY2(press(window->cancelButton()).isEmpty(), "Cancel");
        QTRY_VERIFY(!window);
    }

    // Without the web services' profile path there is nothing to change.
    void passwordWithoutProfilePath()
    {
        // The profile path is set to an empty string for this account.
        setConfiguration(QStringLiteral("alice@demo.tavo"), {{387, QString()}});
        QVERIFY(TestSupport::signInByKeys(m_App, "alice", "alice"));
        TestSupport::LogCapture log;
        // Called directly with 3 days; the empty path is logged as an error and no window opens.
        m_App->checkIfPasswordUpdateNeeded(3);
        QCOMPARE(log.count(ApacheLogger::EError, "Dapi profile path not configured"), 1);
        QVERIFY(!passwordWindow());
    }

    // --- proxy credentials ---------------------------------------------------------------

    void proxyCredentials_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("secured");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("answer");
        // The password holds "&" and markup characters, which must come back unchanged.
        QTest::newRow("HTTP, OK") << false << false << "ok" << QStringList{"proxy-user", "pr0xy&<b>"};
        QTest::newRow("HTTPS, Cancel") << false << true << "cancel" << QStringList{"", ""};
        QTest::newRow("error") << true << false << "" << QStringList{"", ""};
    }

    void proxyCredentials()
    {
        QFETCH(bool, error);
        QFETCH(bool, secured);
        QFETCH(QString, button);
        QFETCH(QStringList, answer);
        ProxyCaller caller;
        // SLOT() gives the callback as its string form, "1answer(QString,QString)". The program
        // resolves that name on caller and later invokes it with the answer.
        emit m_App->client()->requestProxyCredentials(error, QStringLiteral("preset"), QString(), secured, &caller,
                                                      QStringLiteral(SLOT(answer(QString, QString))));
        // The answer never comes inside the request.
        QCOMPARE(caller.answers.size(), 0);
        // On error no dialog opens, yet one answer, an empty pair, still arrives after the emit
        // returns.
        if (error) {
            QTRY_COMPARE(caller.answers.size(), 1);
            QVERIFY(!credentialsDialog());
        } else {
            // This is checked without waiting, so the dialog must already exist when the emit
            // returns.
            QPointer<Dialogs::SimpleCredentialsDialog> dialog = credentialsDialog();
            QVERIFY(dialog);
            const QString protocol = secured ? QStringLiteral("HTTPS") : QStringLiteral("HTTP");
            // Worked case: secured false gives "HTTP Connectivity" and a message naming HTTP
            // twice; secured true gives HTTPS.
            QCOMPARE(dialog->windowTitle(), protocol + QStringLiteral(" Connectivity"));
            QVERIFY(dialog->message().startsWith(QStringLiteral("Secured %1 proxy was detected during %1 "
                                                                "connectivity test.")
                                                     .arg(protocol)));
            // The preset user name reaches the field, and typeInto then replaces it.
            QCOMPARE(dialog->usernameEdit()->text(), QStringLiteral("preset"));
            if (button == QLatin1String("ok")) {
                typeInto(dialog->usernameEdit(), answer.at(0));
                typeInto(dialog->passwordEdit(), answer.at(1));
                QVERIFY2(press(dialog->okButton()).isEmpty(), "OK");
            } else {
                QVERIFY2(press(dialog->cancelButton()).isEmpty(), "Cancel");
            }
            // The dialog is deleted after OK or Cancel, and the answer has arrived by then.
            QTRY_VERIFY(!dialog);
            QCOMPARE(caller.answers.size(), 1);
        }
        QCOMPARE(caller.answers.first(), answer);
    }

    // Requests the program cannot answer are logged and open nothing.
    void proxyCredentialsWithBadCallbacks_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("callback");
        QTest::addColumn<bool>("withCaller");
        // Each row is a callback the program cannot call: empty, without an argument list, naming
        // no slot on the caller, markup, or with no caller object at all.
        QTest::newRow("empty") << false << "" << true;
        QTest::newRow("no argument list") << true << "1answer" << true;
        QTest::newRow("unknown slot") << false << "1nothing(QString,QString)" << true;
        QTest::newRow("unknown slot, error") << true << "1nothing(QString,QString)" << true;
        QTest::newRow("markup") << false << "<script>(x)</script>" << true;
        QTest::newRow("no caller") << false << "1answer(QString,QString)" << false;
    }

    void proxyCredentialsWithBadCallbacks()
    {
        QFETCH(bool, error);
        QFETCH(QString, callback);
        QFETCH(bool, withCaller);
        ProxyCaller caller;
        TestSupport::LogCapture log;
        emit m_App->client()->requestProxyCredentials(error, QString(), QString(), false,
                                                      withCaller ? &caller : nullptr, callback);
        QVERIFY(!credentialsDialog());
        // Exactly one error record from the request handler, whichever way the callback is
        // unusable.
        QCOMPARE(log.count([](const TestSupport::LogCapture::Record& r) {
            return r.level == ApacheLogger::EError
                   && r.function == QByteArray("Application::onRequestProxyCredentials");
        }),
                 1);
        // Processing events lets any queued answer arrive before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(caller.answers.size(), 0);
    }

    // --- the other commands --------------------------------------------------------------

    void alwaysOnTop()
    {
        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, "alice", "alice");
        QVERIFY(main);
        QAction* onTop = action(Providers::MenuActionProvider::AlwaysOnTop);
        QVERIFY(!m_App->isMessageOnTop());
        // Each trigger toggles the checkable action, and both the application's message flag and
        // the main window follow it. The second trigger turns all three back off.
        onTop->trigger();
        QVERIFY(onTop->isChecked());
        QVERIFY(m_App->isMessageOnTop());
        QVERIFY(main->isAlwaysOnTop());
        onTop->trigger();
        QVERIFY(!onTop->isChecked());
        QVERIFY(!m_App->isMessageOnTop());
        QVERIFY(!main->isAlwaysOnTop());
    }

    // The page comes from the action's "tab" property, which is reset after.
    void preferencesPage_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("opened");
        // 5 opens page 5; 7, -1 and 0 each end on page 0.
        QTest::newRow("5") << 5 << 5;
        QTest::newRow("7") << 7 << 0;
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("0") << 0 << 0;
    }

    void preferencesPage()
    {
        QFETCH(int, asked);
        QFETCH(int, opened);
        // openPreferences passes the page through the action's "tab" property; the next line shows
        // it is cleared again afterwards.
        m_App->openPreferences(asked);
        QCOMPARE(m_App->commands()->lastPreferencesPage(), opened);
        QAction* preferences = action(Providers::MenuActionProvider::Preferences);
        // Clearing "tab" keeps an earlier request from steering a later menu trigger.
        QVERIFY(!preferences->property("tab").isValid());
        // A plain trigger (the menu) opens the first page.
        preferences->trigger();
        QCOMPARE(m_App->commands()->lastPreferencesPage(), 0);
    }

    void sessionDebugWindowNeedsASession()
    {
        TestSupport::LogCapture log;
        // Tests start signed out, so there is no session, and the call only logs one error.
        m_App->showSessionDebugWindow();
        QCOMPARE(log.count(ApacheLogger::EError, "Session not set!"), 1);
    }

    // The service's "new version" address goes to the desktop only when it
    // is a web address: anything else (a desktop entry the desktop would
    // run, a local file, a share) is logged and no notice is shown. Every
    // box that does show is answered Yes, as the hasty user would.
    void newVersionAtAnAddressThatIsNoWebAddress_data()
    {
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<QString>("address");
        QTest::newRow("desktop entry") << false << "file://localhost/tmp/evil.desktop";
        QTest::newRow("mandatory, local file") << true << "file:///etc/passwd";
        QTest::newRow("share") << false << "smb://server/share/setup.desktop";
        QTest::newRow("script") << true << "javascript:alert(1)";
    }

    void newVersionAtAnAddressThatIsNoWebAddress()
    {
        QFETCH(bool, mandatory);
        QFETCH(QString, address);
        // smb and javascript are routed to openUrl too, so a wrong open would be recorded instead
        // of reaching the desktop.
        for (const char* scheme : {"smb", "javascript"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "openUrl");
        QVERIFY(TestSupport::signInByKeys(m_App, "alice", "alice"));
        int answered = 0;
        QTimer answer;
        // Every 20 ms, any visible unanswered message box is accepted and counted, as a hasty user
        // would click Yes. An answered count of 0 therefore means no box appeared while the timer
        // ran.
        connect(&answer, &QTimer::timeout, this, [&answered] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<Dialogs::MessageWindow*>(w);
                if (box && box->isVisible() && !box->isAnswered()) {
                    ++answered;
                    box->acceptAndClose();
                }
            }
        });
        answer.start(20);
        TestSupport::LogCapture log;
        Vyx::Service::Script script(service());
        // The service announces a new version at the given address, mandatory or not.
        script.announceNewVersion(mandatory, QUrl(address));
        // The wait ends once the handler has logged; serviceIdle then lets leftover work settle
        // before the checks.
        QTRY_VERIFY(!log.byFunction("Application::newVersionFound").isEmpty());
        QVERIFY(serviceIdle());
        const QList<TestSupport::LogCapture::Record> records = log.byFunction("Application::newVersionFound");
        QCOMPARE(records.size(), 1);
        // A single error record carries the reason for refusing the address.
        QCOMPARE(int(records.first().level), int(ApacheLogger::EError));
        QVERIFY(records.first().message.contains(QStringLiteral("only http and https addresses are opened")));
        // Nothing went to the desktop, and no notice was shown or answered.
        QCOMPARE(m_OpenedUrls, QList<QUrl>{});
        QCOMPARE(answered, 0);
        for (const char* scheme : {"smb", "javascript"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    void logFolderOpens()
    {
        // The log folder goes to the desktop synchronously, as a local file URL whose path ends in
        // "/logs".
        m_App->openLogFolder();
        QVERIFY(!m_OpenedUrls.isEmpty());
        QVERIFY(m_OpenedUrls.last().isLocalFile());
        QVERIFY(m_OpenedUrls.last().toLocalFile().endsWith(QStringLiteral("/logs")));
    }
};

int main(int argc, char** argv)
{
    // The test class runs inside the program, using the Application that runInProgram hands to the
    // TestCommands constructor.
    return TestSupport::runInProgram<TestCommands>(argc, argv);
}

#include "tst_e2e_commands.moc"
