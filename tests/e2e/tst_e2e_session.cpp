// Drives the real application object headless against the embedded service,
// the way a person does: text typed into the login window's fields, the
// rendered buttons and links clicked, menu entries chosen from the real
// menus, shortcuts pressed as keys. Who receives Sign Out and the close of a
// session, and in which order, is checked where it shows.

#include "Dialogs/message_window.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/presence_helper.h"
#include "application/application.h"
#include "Dialogs/preferences_window.h"
#include "application/application_commands.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/Windows/window_manager_chat_helper.h"
#include "application/url_protocols.h"
#include "libqml/components/about/about.h"
#include "Widgets/Notifications/communication_notification.h"
#include "libqml/components/callsettings/call_settings.h"
#include "libqml/components/connectornotification/connector_notification.h"
#include "libqml/components/presencerequest/presence_request_dialog.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "application/program.h"
#include "e2e_sign_in.h"
#include "fake_opener.h"
#include "libqml/style/qml_style.h"

#include <Vyx/ApiProvider/ConnectorData.h>
#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/Presence/LocationService.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Service/World.h>
#include <Vyx/Service/Areas/ContactsArea.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QAction>
#include <QJsonObject>
#include <QClipboard>
#include <QDesktopServices>
#include <QDesktopWidget>
#include <QScreen>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQmlContext>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include "live_objects.h"
#include "log_capture.h"
#include "pseudo_translation.h"
#include "ui_driver.h"

using Vyx::Sessions::SessionManagerBase;

// Marks every text it translates, so that a test sees who took the new language.
class MarkingTranslator : public QTranslator
{
public:
    // Reports itself as never empty even though it loads no file. QCoreApplication sends its
    // language-change event on install only for a translator that is not empty, and this event is
    // what makes the bar, the tray and the QML texts ask for their texts again.
    bool isEmpty() const override { return false; }
    // Ignores context, disambiguation and count, and puts "~" in front of the untranslated source
    // text. For example "&File" comes back as "~&File", which is what the language test expects
    // for the bar's titles.
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override
    {
        // The mark depends on the source text alone, so two contexts with the same text get the
        // same marked result.
        Q_UNUSED(context)
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        return QStringLiteral("~") + QString::fromUtf8(sourceText);
    }
};

// How many receivers a signal of an object has (QObject keeps the count
// for its own class and those derived from it).
class ReceiverCount : public QObject
{
public:
    // Gives QObject::receivers() for the signal, which counts connections: a receiver connected
    // twice counts twice. The signal must be in SIGNAL() form, with its leading code, as the
    // snapshot of the sign-in rounds passes it.
    static int of(QObject* sender, const char* signal)
    {
        return static_cast<ReceiverCount*>(sender)->receivers(signal);
    }
};

// A window registered with the window manager that notes what the
// application showed when the window manager closed it.
class ProbeWindow : public QWidget
{
public:
    // Left empty until the test sets it after registering the window; empty, the window closes
    // like any widget.
    std::function<void()> onClose;

protected:
    // The callback runs before the base handling, so it records the application's state at the
    // moment the window manager asks the window to close, not after.
    void closeEvent(QCloseEvent* event) override
    {
        // An empty std::function would throw if called, so it is called only when one was set.
        if (onClose)
            onClose();
        // The base handler accepts the event, so the close goes ahead.
        QWidget::closeEvent(event);
    }
};

// All slots drive the one application object in declaration order, sharing its login window,
// client and embedded service. Almost every slot ends by signing out and waiting for a ready login
// window, so the next slot begins at a login window ready for a sign-in. The timer started in
// initTestCase keeps answering certain message boxes for the whole run. cleanup requires an idle
// service and removes every message box after each function and data row.
class TestSession : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    // The application the slots drive is handed to ProgramTest; the slots reach it through m_App.
    explicit TestSession(Application* app)
        : ProgramTest(app)
    {}

public slots:
    // Addresses the program hands to the desktop (the help page).
    void openUrl(const QUrl& url) { m_OpenedUrls << url; }

private:
    // Every message window on screen with the given object name.
    static QList<Dialogs::MessageWindow*> messages(const QString& name)
    {
        // Only visible boxes count, so a box that was closed but not yet deleted is not seen
        // twice. With none on screen the list is empty.
        QList<Dialogs::MessageWindow*> out;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<Dialogs::MessageWindow*>(w);
            // A top-level widget of another type gives a null cast and is skipped along with boxes
            // of another object name.
            if (box && box->isVisible() && box->objectName() == name)
                out << box;
        }
        // Callers take first() only after checking the size, since an empty list has no first
        // entry.
        return out;
    }

    // Closes every message window, shown or hidden, whatever its name, so boxes left by one test
    // or data row do not count in the next one's messages().
    static void closeAllMessages()
    {
        // Iterates a copy of the top-level list taken at the start, so windows closed during the
        // loop do not disturb it.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
                box->close();
        }
        // Any deletion the closes posted runs now instead of in some later pass, so the boxes are
        // gone before the next test starts counting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Keeps the last visible About window found; the loop does not stop at the first match.
    static QML::About* aboutWindow()
    {
        // Stays null when no About window is visible, which is what the QTRY checks wait on.
        QML::About* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<QML::About*>(w))
                if (window->isVisible())
                    found = window;
        // Callers compare it with an earlier one to show that File > About raised the same window
        // instead of making a second.
        return found;
    }

    // Returns a QPointer, so a caller's handle goes null when the window is deleted. The
    // call-settings test waits on exactly that after each way of ending the session.
    static QPointer<QML::CallSettings> callSettingsWindow()
    {
        // Returns the first visible one; a hidden CallSettings window is passed over.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<QML::CallSettings*>(w))
                if (window->isVisible())
                    return window;
        // Null when none is visible; QTRY_VERIFY keeps retrying the lookup until one shows.
        return nullptr;
    }

    // Waits until the service has nothing more to send: whatever a step
    // caused has reached the program.
    // The login window on screen and ready for a sign-in.
    QML::LoginWindow* readyLoginWindow() const
    {
        // Filled inside the wait, so after a timeout it holds whatever the last poll saw.
        QML::LoginWindow* login = nullptr;
        // Polls for up to ten seconds until every condition holds together.
        const bool ready = QTest::qWaitFor(
            [&] {
                // Looked up again on every poll, because sign-out and sign-in can replace the
                // login window object.
                login = m_App->loginWindow();
                // Ready means all of these: visible, not signing in, the QML root in its "signin"
                // state, the fields shown, and no earlier session still open. A window that is
                // visible but in the middle of a sign-in does not count.
                return login && login->isVisible() && login->loginState() == QML::LoginWindow::None
                       && login->view()->rootObject()->property("state").toString() == QLatin1String("signin")
                       && TestSupport::fieldsShown(login) && !TestSupport::previousSessionOpen(m_App);
            },
            10000);
        // The wait running out only logs a warning; the caller's own checks decide whether the
        // test fails.
        if (!ready)
            qWarning("The login window did not get ready for a sign-in");
        // A visible window is returned even when the wait ran out; then the warning is the only
        // sign. A hidden or missing window gives null.
        return login && login->isVisible() ? login : nullptr;
    }

    // Types the name and the password and presses Sign In (or Return).
    void signIn(const QString& user, const QString& password, bool byReturn = false)
    {
        // A failed check here returns from this helper only; the failure is still recorded against
        // the running test.
        QML::LoginWindow* login = readyLoginWindow();
        // Without a ready window there is nothing to type into, so nothing below runs.
        QVERIFY(login);
        TYPE_INTO(login->view(), "usernameCombo", user);
        // The list of stored names that typing opens lies over the password
        // field: Tab closes it and moves on.
        QTest::keyClick(login->view(), Qt::Key_Tab);
        // Typed after the Tab, so the password goes into the password field and not into the list
        // of stored names.
        TYPE_INTO(login->view(), "passwordField", password);
        // With byReturn the Return key submits from the password field; otherwise the rendered
        // Sign In button is pressed, so both ways are covered.
        if (byReturn)
            QTest::keyClick(login->view(), Qt::Key_Return);
        else
            PRESS(login->view(), "signInButton");
    }

    // What the primary screen says when it changes its size.
    static void desktopResized()
    {
        // Emits the screen's own geometryChanged with its unchanged geometry. The program's
        // handler runs as if the desktop changed, without any real change of screen.
        QScreen* screen = QGuiApplication::primaryScreen();
        // Emitting another object's signal from outside is allowed because Qt signals are public
        // members.
        emit screen->geometryChanged(screen->geometry());
    }

    // The texts of the entries, separators left out.
    static QStringList entryTexts(const QList<QAction*>& actions)
    {
        // The texts are kept raw, "&" marks included, so the language tests can compare against
        // "~&File" and "[&File]".
        QStringList out;
        // Separators have no text and would add empty entries, so they are left out.
        for (QAction* a : actions)
            if (!a->isSeparator())
                out << a->text();
        // The order follows the menu's actions, so a comparison also checks the order of the
        // entries.
        return out;
    }

    // The main window once it is shown, and the team-telephony window
    // beside it once that stands too (it comes a few passes after the main
    // window, and showing it may move the focus).
    QPointer<QML::MainWindow> shownMainWindow() const
    {
        // Waits up to ten seconds for the main window to exist and be visible. For a
        // call-settings-only account none comes, and the wait just runs out with a warning.
        if (!QTest::qWaitFor([this] { return m_App->mainWindow() && m_App->mainWindow()->isVisible(); }, 10000))
            qWarning("The main window did not show");
        // A QPointer, so a caller can wait for it to go null once the window is deleted after Sign
        // Out.
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        // Called before returning, so a caller that activates the main window or sends it keys is
        // not disturbed by the second window taking the focus afterwards.
        TestSupport::waitForBlfWindowPlaced(main);
        // May be null; every caller checks with QVERIFY before using it.
        return main;
    }

    // Filled by openUrl, which initTestCase installs as the handler for https; the new-version
    // test clears it before each row and looks for the download address in it.
    QList<QUrl> m_OpenedUrls;
    // The blocking notices of a sign-out by the service are answered from
    // the event loop; their titles are kept in order.
    QTimer m_Answer;
    // Each title is added once when the timer clicks a button on that box. Tests clear the list
    // first and compare it with the titles they expect, in order, afterwards.
    QStringList m_Answered;
    // When set, blocking notices are answered with Cancel instead of Ok. Only the
    // emergency-disclosure test sets it, and it clears it again before its final check.
    bool m_RefuseQuestions = false;
    // Other boxes the timer answers, by title: the button it presses.
    QHash<QString, QDialogButtonBox::StandardButton> m_AnswerWith;

private slots:
    // Installs the URL handler and the answering timer before the program is initialised, so
    // nothing shown during start-up or later sign-ins is missed.
    void initTestCase()
    {
        // From here on QDesktopServices::openUrl with an https address calls this object's openUrl
        // slot instead of a browser. The slot is found by name, so its name and signature must
        // stay as they are.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        // Runs every 20 ms for the whole run. The boxes these notices use would hold the test, so
        // they are clicked from the event loop as a person would click them.
        connect(&m_Answer, &QTimer::timeout, this, [this] {
            // Titles answered whenever they show. Other titles are answered only while the running
            // test lists them in m_AnswerWith.
            const QStringList blocking{QStringLiteral("Forced Logout"), QStringLiteral("Credentials Changed"),
                                       QStringLiteral("E911 Disclosure")};
            // Walks every top-level widget on each tick; widgets that are not message boxes give a
            // null cast and are skipped.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<Dialogs::MessageWindow*>(w);
                // A title in m_AnswerWith takes precedence over the blocking list. isAnswered
                // keeps a box that is still closing from being clicked and recorded a second time.
                if (box && box->isVisible() && !box->isAnswered() && m_AnswerWith.contains(box->windowTitle())) {
                    // Recorded before the click, so a test comparing m_Answered sees the title
                    // even if the click opens a follow-up box at once.
                    m_Answered << box->windowTitle();
                    // The box must offer the chosen standard button; for example the mandatory
                    // new-version box is answered with Close or Yes as its data row says.
                    QPushButton* button = box->buttonBox()->button(m_AnswerWith.value(box->windowTitle()));
                    // A failed check inside the lambda only leaves the lambda; the failure is
                    // still recorded against the test running at that moment.
                    QVERIFY(button);
                    QTest::mouseClick(button, Qt::LeftButton);
                    // Moves on to the next widget so one box is never answered twice in the same
                    // tick.
                    continue;
                }
                // Blocking notices are answered only when their title is on the fixed list, with
                // Ok by default.
                if (box && box->isVisible() && !box->isAnswered() && blocking.contains(box->windowTitle())) {
                    m_Answered << box->windowTitle();
                    // Cancel is chosen only while m_RefuseQuestions is set, which refuses the
                    // emergency disclosure.
                    QPushButton* button
                        = box->buttonBox()->button(m_RefuseQuestions ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok);
                    QVERIFY(button);
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            }
        });
        // Started before initialize, so a notice shown during start-up is answered as well.
        m_Answer.start(20);

        // Must succeed before any login window exists; everything after depends on it.
        QVERIFY(m_App->initialize());
        // The run begins at a login window ready for a sign-in, the state every slot expects to
        // find.
        QVERIFY(readyLoginWindow());
        // Before any sign-in there is no main window.
        QVERIFY(m_App->mainWindow().isNull());
        // A configuration object exists once initialised.
        QVERIFY(m_App->config() != nullptr);
    }

    // Runs after each test function and each data row.
    void cleanup()
    {
        // A test that left the service with work still going fails here rather than leaking that
        // work into the next test.
        QVERIFY(serviceIdle());
        // Boxes such as a session error are removed so the next row's count of sessionErrorMessage
        // boxes starts at zero.
        closeAllMessages();
    }

    // A project room made in a chat asks the main window for its rooms list.
    void projectRoomShowsTheRoomsList()
    {
        // alice's account opens a full session with a main window.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        QPointer<QML::MainWindow> main = shownMainWindow();
        QVERIFY(main);
        // The communications window manager exists only within a session, so it is checked before
        // its helper is used.
        QVERIFY(main->commsWindowManager());
        // Collects the log messages written between here and stop().
        TestSupport::LogCapture log;
        // The helper's signal is emitted directly, as if a project room had just been made in a
        // chat.
        emit main->commsWindowManager()->chatHelper()->projectRoomCreated();
        // Stopped at once, so later log output does not add to the count.
        log.stop();
        // Exactly one call to showRoomsList is logged: not none, and not one per connection.
        QCOMPARE(log.messages("QML::MainWindow::showRoomsList").size(), 1);

        // Created before the sign-out so that the close is counted.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // Signs out from the main window's own File menu, leaving the login window for the next
        // test.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_COMPARE(closed.count(), 1);
    }

    // Two full rounds with the same account show that a second session starts clean.
    void signInSignOutAndSignInAgainByMouse()
    {
        // Both spies live across the two rounds, so their counts go 1 then 2.
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));

        // A QPointer to the login window before sign-in; it goes null when that window is deleted
        // after the session opens.
        QPointer<QML::LoginWindow> firstLogin = m_App->loginWindow();
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // The session opened once.
        QTRY_COMPARE(opened.count(), 1);
        QPointer<QML::MainWindow> firstMain = shownMainWindow();
        QVERIFY(firstMain);
        // The login window that did the sign-in is deleted, not just hidden.
        QTRY_VERIFY(firstLogin.isNull());
        // The application no longer holds any login window while signed in.
        QVERIFY(m_App->loginWindow() == nullptr);
        // Kept as a QPointer so the end of the session object can be checked after the sign-out.
        QPointer<SessionManagerBase> firstSession = m_App->client()->currentSession();
        QVERIFY(firstSession);
        // The main window's ownContact property holds an object from the start.
        QVERIFY(firstMain->property("ownContact").value<QObject*>());
        // The display name can arrive later than the object, so the check is retried until it
        // reads "Alice Archer".
        QTRY_COMPARE(firstMain->property("ownContact").value<QObject*>()->property("uiName").toString(),
                     QStringLiteral("Alice Archer"));

        // Sign Out on the main window: it leaves the screen at once, the
        // login window comes back, the session closes.
        CHOOSE(TestSupport::menuBarOf(firstMain), "File", "Sign Out");
        // The application drops its main window first, while the object may still exist.
        QTRY_VERIFY(m_App->mainWindow().isNull());
        // Still existing or not, the old main window is no longer on screen.
        QVERIFY(!firstMain || !firstMain->isVisible());
        // A login window is there at once, before the session has finished closing.
        QVERIFY(m_App->loginWindow());
        // The old main window is then deleted.
        QTRY_VERIFY(firstMain.isNull());
        // The session closes exactly once.
        QTRY_COMPARE(closed.count(), 1);
        // The login window returns ready for a sign-in.
        QVERIFY(readyLoginWindow());
        // The session object of the first round is deleted.
        QTRY_VERIFY(firstSession.isNull());

        // Nothing of the first session survives into the second.
        QPointer<QML::LoginWindow> secondLogin = m_App->loginWindow();
        // Same account again, typed into the new login window.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // The second session opens, making two in all.
        QTRY_COMPARE(opened.count(), 2);
        // The second login window also goes once the session opens.
        QTRY_VERIFY(secondLogin.isNull());
        // A fresh main window for the second session.
        QPointer<QML::MainWindow> secondMain = shownMainWindow();
        QVERIFY(secondMain);
        // Counts by class name over every top-level widget, hidden ones included, so a main window
        // or login window left over from the first round would show up here.
        int mainWindows = 0, loginWindows = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            mainWindows += w->inherits("QML::MainWindow");
            loginWindows += w->inherits("QML::LoginWindow");
        }
        // Exactly one main window: the first round's is gone.
        QCOMPARE(mainWindows, 1);
        // No login window stays while signed in.
        QCOMPARE(loginWindows, 0);

        // Signs out again so the next test starts at a login window.
        CHOOSE(TestSupport::menuBarOf(secondMain), "File", "Sign Out");
        // The second close brings the count to two.
        QTRY_COMPARE(closed.count(), 2);
        // Ready for the next test.
        QVERIFY(readyLoginWindow());
    }

    // Return submits the sign-in; Ctrl+O is the sign-out shortcut pressed in the main window.
    void returnSignsInAndCtrlOSignsOut()
    {
        // Created before the sign-in so the one close is counted.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // The third argument makes signIn press Return instead of the button.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"), true);
        // The session opened and its main window is on screen.
        QPointer<QML::MainWindow> main = shownMainWindow();
        // Without a main window there is nothing to press Ctrl+O in.
        QVERIFY(main);
        // The shortcut reaches the window only while it is the active one, so it is activated
        // first.
        QVERIFY(TestSupport::activate(main));
        // Ctrl+O is pressed as a key in the main window's view.
        QTest::keyClick(main->view(), Qt::Key_O, Qt::ControlModifier);
        // Checked without waiting: handling the key drops the application's main window at once.
        QVERIFY(m_App->mainWindow().isNull());
        // The window object itself is deleted in a later pass.
        QTRY_VERIFY(main.isNull());
        // One press gives one close.
        QTRY_COMPARE(closed.count(), 1);
        // Back at a login window ready for the next test.
        QVERIFY(readyLoginWindow());
    }

    // The Sign In button turns into Cancel during a sign-in; pressing it must leave no session,
    // even when the service finishes its part afterwards.
    void cancelStopsTheSignIn()
    {
        // A script on the embedded service that controls how it answers the next sign-in.
        Vyx::Service::Script script(service());
        // The service holds the sign-in at the Authenticating step, so the cancel comes while it
        // is still in progress.
        script.holdSigninAt(SessionManagerBase::Authenticating);
        QSignalSpy states(m_App->client(), SIGNAL(sessionStateChange(Vyx::Sessions::SessionManagerBase*,
                                                                     Vyx::Sessions::SessionManagerBase::State)));
        // Counts sessions that open; it must stay at zero.
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        // Starts a sign-in that the service will not finish by itself.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // Kept so the end of the test can show that the same window object stayed.
        QML::LoginWindow* login = m_App->loginWindow();
        // Retried until the window reports SigningIn.
        QTRY_COMPARE(login->loginState(), int(QML::LoginWindow::SigningIn));
        // The same QML button, looked up by its object name.
        QQuickItem* button = TestSupport::findItem(login->view(), QStringLiteral("signInButton"));
        // During a sign-in the button reads Cancel.
        QCOMPARE(button->property("text").toString(), QStringLiteral("Cancel"));

        // Pressing the same button again cancels the sign-in.
        PRESS(login->view(), "signInButton");
        // The client drops the half-open session.
        QTRY_VERIFY(m_App->client()->currentSession() == nullptr);
        // Letting the held sign-in finish after the cancel: a late answer from the service must
        // not open a session.
        script.releaseSignin();
        // Waits until whatever the release caused has reached the program.
        QVERIFY(serviceIdle());
        // Nothing opened, not even after the release.
        QCOMPARE(opened.count(), 0);
        // The window is ready to sign in again.
        QVERIFY(readyLoginWindow());
        // The same login window object, not a new one.
        QCOMPARE(m_App->loginWindow(), login);
    }

    // Both links are pressed in the rendered login window.
    void helpAndPreferencesLinks()
    {
        // The test starts at a login window ready for a sign-in.
        QML::LoginWindow* login = readyLoginWindow();
        QVERIFY(login);
        // The window must be the active one before its links are pressed.
        QVERIFY(TestSupport::activate(login));
        // The help page goes to the desktop's opener.
        TestSupport::FakeOpener opener(0);
        // Pressing the help link hands one address to the desktop.
        PRESS(login->view(), "helpLink");
        // Exactly one address comes out.
        QTRY_COMPARE(opener.urls().size(), 1);
        // The address is taken apart below.
        const QUrl page(opener.urls().first());
        // The help page lives on the help host.
        QCOMPARE(page.host(), QStringLiteral("help.tavo.example"));
        // The "context" query item names the window the help was asked from, here the login
        // window.
        QCOMPARE(QUrlQuery(page).queryItemValue(QStringLiteral("context")), QStringLiteral("loginWindow"));

        // The link opens the preferences window.
        QQuickItem* preferences = TestSupport::findItem(login->view(), QStringLiteral("preferencesLink"));
        // The preferences link is in the login view.
        QVERIFY(preferences);
        // It is shown, not only present.
        QVERIFY(preferences->isVisible());
        // Pressed as a person would press it.
        PRESS(login->view(), "preferencesLink");
        // A QPointer, so the test can wait for the window to be deleted after closing.
        QPointer<QWidget> window;
        // Retried until the commands object has a visible preferences window.
        QTRY_VERIFY((window = static_cast<QWidget*>(m_App->commands()->preferencesWindow())) && window->isVisible());
        // Closing it with close() ends the preferences window.
        window->close();
        // The close deletes the preferences window, so it does not linger into later tests.
        QTRY_VERIFY(window.isNull());
    }

    // Each menu of the login window's bar is opened and chosen from as a person would.
    void loginWindowMenus()
    {
        // The test starts at a login window ready for a sign-in.
        QML::LoginWindow* login = readyLoginWindow();
        QVERIFY(login);
        // The menu bar answers only while its window is the active one.
        QVERIFY(TestSupport::activate(login));
        // The first QMenuBar child of the login window is the one the test uses.
        QMenuBar* bar = login->findChild<QMenuBar*>();
        // Without a bar there is nothing to choose from.
        QVERIFY(bar);

        // Help > Help opens the login window's help page.
        {
            // Scoped to this block, so the opener ends before the About and Edit steps.
            TestSupport::FakeOpener opener(0);
            // Help > Help is chosen from the bar.
            CHOOSE(bar, "Help", "Help");
            // Exactly one address is handed to the desktop.
            QTRY_COMPARE(opener.urls().size(), 1);
            // The page is the login window's help, named by its "context" query item.
            QCOMPARE(QUrlQuery(QUrl(opener.urls().first())).queryItemValue(QStringLiteral("context")),
                     QStringLiteral("loginWindow"));
        }

        // Help > About opens the About window; File > About raises the same
        // one; File offers Preferences.
        TestSupport::LogCapture log;
        // The log capture shows that the About handler ran for this choice.
        CHOOSE(bar, "Help", "About Ardel Telvano");
        // One About choice, one call to the handler.
        QTRY_COMPARE(log.messages("Application::cbActionAbout").size(), 1);
        // A QPointer, so the test can wait for the window to be deleted after Ok.
        QPointer<QML::About> about;
        // Retried until a visible About window is found.
        QTRY_VERIFY((about = aboutWindow()) && about->isVisible());
        // The window's title names the program.
        QCOMPARE(about->windowTitle(), QStringLiteral("About Ardel Telvano"));
        // File carries the same About entry.
        CHOOSE(bar, "File", "About Ardel Telvano");
        // The handler runs a second time.
        QTRY_COMPARE(log.messages("Application::cbActionAbout").size(), 2);
        // The visible About window is the one already open, not a second.
        QCOMPARE(aboutWindow(), about.data());
        // Ok closes the About window.
        PRESS(about->view(), "okButton");
        // The window is deleted once closed.
        QTRY_VERIFY(about.isNull());
        // About took the focus; the login window is activated again for the menu steps that
        // follow.
        QVERIFY(TestSupport::activate(login));
        // Set when a visible entry of the File menu is Preferences.
        bool preferencesOffered = false;
        // Matched by prefix because the text carries its "&" mark and a trailing "..." (the
        // language test shows "&Preferences...").
        for (const QAction* entry : TestSupport::barMenu(bar, QStringLiteral("File"))->actions())
            preferencesOffered |= entry->isVisible() && entry->text().startsWith(QLatin1String("&Preferences"));
        // File offers Preferences.
        QVERIFY(preferencesOffered);

        // Edit acts on the field with the focus.
        TYPE_INTO(login->view(), "usernameCombo", QStringLiteral("carol"));
        // Escape closes that list so the Edit entries act on the field.
        QTest::keyClick(login->view(), Qt::Key_Escape);
        // Select All selects the text in the field with the focus.
        CHOOSE(bar, "Edit", "Select All");
        // Cut moves the selected name to the clipboard.
        CHOOSE(bar, "Edit", "Cut");
        // The field is empty after the cut.
        QTRY_COMPARE(login->username(), QString());
        // The cut name, "carol", is on the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("carol"));
        // Paste puts it back into the field.
        CHOOSE(bar, "Edit", "Paste");
        // The field holds "carol" again.
        QTRY_COMPARE(login->username(), QStringLiteral("carol"));

        // File > Sign In signs in with what the fields hold.
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // Tab moves from the name to the password field.
        QTest::keyClick(login->view(), Qt::Key_Tab);
        // carol's password goes into the password field.
        TYPE_INTO(login->view(), "passwordField", QStringLiteral("carol"));
        // File > Sign In signs in with what the fields hold.
        CHOOSE(bar, "File", "Sign In");
        // The session opens once.
        QTRY_COMPARE(opened.count(), 1);
        // A QPointer, so the window can be looked up and pressed.
        QPointer<QML::CallSettings> callSettings;
        // carol's account gets the call-settings window instead of a main window; the test waits
        // for it.
        QTRY_VERIFY((callSettings = callSettingsWindow()));
        // Closing it ends the whole session, as the call-settings tests check for each way.
        PRESS(callSettings->view(), "closeButton");
        // That session closes once.
        QTRY_COMPARE(closed.count(), 1);
        // Back at the login window for the next test.
        QVERIFY(readyLoginWindow());
    }

    // A wrong password gives an error box, and the same login window signs in right afterwards.
    void wrongPasswordShowsItsMessageAndKeepsTheLoginWindowUsable()
    {
        // Counts the session errors the client reports.
        QSignalSpy errors(m_App->client(), SIGNAL(sessionError(Vyx::Sessions::SessionManagerBase*,
                                                               Vyx::Sessions::SessionManagerBase::State,
                                                               Vyx::Sessions::SessionManagerBase::Error)));
        // alice's name with a wrong password.
        signIn(QStringLiteral("alice"), QStringLiteral("wrong"));
        // The client reports one session error.
        QTRY_COMPARE(errors.count(), 1);
        // One error box shows for it.
        QTRY_COMPARE(messages(QStringLiteral("sessionErrorMessage")).size(), 1);
        // Taken only after the size check above, so first() exists.
        Dialogs::MessageWindow* box = messages(QStringLiteral("sessionErrorMessage")).first();
        // The box's title for a refused login.
        QCOMPARE(box->windowTitle(), QStringLiteral("Invalid User"));
        // The box's text for a refused login.
        QCOMPARE(box->text(), QStringLiteral("Authentication failed"));
        // No main window comes with a refused sign-in.
        QVERIFY(m_App->mainWindow().isNull());
        // Ok is clicked as a person would click it.
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // The box goes once answered.
        QTRY_VERIFY(messages(QStringLiteral("sessionErrorMessage")).isEmpty());

        // The same window signs in right afterwards.
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        // Signs in again with the right password, in the same window.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // The session opens this time.
        QTRY_COMPARE(opened.count(), 1);
        // Created before the sign-out below so its close is counted.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // The main window of that session.
        QPointer<QML::MainWindow> main = shownMainWindow();
        // Without a main window there is no menu to sign out from.
        QVERIFY(main);
        // Signs out from the main window's File menu.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // The session closes once.
        QTRY_COMPARE(closed.count(), 1);
        // Back at the login window for the next test.
        QVERIFY(readyLoginWindow());
    }

    // The title and text of every kind of session error, and its box.
    void sessionErrorMessages_data()
    {
        // The code passed to refuseNextSignin; each row's name starts with it.
        QTest::addColumn<int>("error");
        // The icon kind the box must show, compared with iconType().
        QTest::addColumn<int>("icon");
        // The box's window title.
        QTest::addColumn<QString>("title");
        // The box's text.
        QTest::addColumn<QString>("text");
        // Shared by the rows whose boxes read alike.
        const QString loginFailed = QStringLiteral("Login Failed");
        // Shared by the same rows, so both must show identical text.
        const QString configurationError = QStringLiteral("Configuration error, please contact your service provider.");
        // Connection failure, shown with a warning icon.
        QTest::newRow("1 connection") << 1 << int(Dialogs::MessageWindow::Warning) << "Connection Error"
                                      << "Client is unable to connect to the server. Check your internet connection. "
                                         "If the problem persists please contact your service provider.";
        // Refused credentials are the only row with a critical icon.
        QTest::newRow("2 authentication") << 2 << int(Dialogs::MessageWindow::Critical) << "Invalid User"
                                          << "Authentication failed";
        // Server failure uses the same title as the connection row but its own text.
        QTest::newRow("3 server") << 3 << int(Dialogs::MessageWindow::Warning) << "Connection Error"
                                  << "Connection to server failed. Try again later. If the problem persists please "
                                     "contact your service provider.";
        // A device refusal has its own title.
        QTest::newRow("6 device") << 6 << int(Dialogs::MessageWindow::Warning) << "Failed to retrieve configuration"
                                  << "This device is not properly registered. Please contact your system "
                                     "administrator.";
        // The proxy's refusal is named.
        QTest::newRow("4 proxy") << 4 << int(Dialogs::MessageWindow::Warning) << QStringLiteral("Proxy Error")
                                 << QStringLiteral("The proxy server refused the connection. Check the proxy settings, "
                                                   "and the proxy user name and password, or ask your system "
                                                   "administrator.");
        // The configuration row shares its title and text with the busy row.
        QTest::newRow("5 configuration") << 5 << int(Dialogs::MessageWindow::Warning) << loginFailed
                                         << configurationError;
        // Another code with the same box as the configuration row.
        QTest::newRow("7 busy") << 7 << int(Dialogs::MessageWindow::Warning) << loginFailed << configurationError;
    }

    // Each row refuses one sign-in with its code and checks the box that follows.
    void sessionErrorMessages()
    {
        // The refusal code for this row.
        QFETCH(int, error);
        // The icon expected for this row.
        QFETCH(int, icon);
        // The title expected for this row.
        QFETCH(QString, title);
        // The text expected for this row.
        QFETCH(QString, text);
        // A script on the embedded service for this row.
        Vyx::Service::Script script(service());
        // Only the next sign-in is refused, with this row's code.
        script.refuseNextSignin(error);
        // The credentials are right; the refusal comes from the service.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // One error box shows for the refusal.
        QTRY_COMPARE(messages(QStringLiteral("sessionErrorMessage")).size(), 1);
        // Taken only after the size check above, so first() exists.
        Dialogs::MessageWindow* box = messages(QStringLiteral("sessionErrorMessage")).first();
        // The row's title.
        QCOMPARE(box->windowTitle(), title);
        // The row's text.
        QCOMPARE(box->text(), text);
        // The row's icon.
        QCOMPARE(box->iconType(), icon);
        // The box offers Ok.
        QVERIFY(box->buttonBox()->button(QDialogButtonBox::Ok));
        // Ok is the only button the box has.
        QCOMPARE(box->buttonBox()->buttons().size(), 1);
        // The box is not modal, so the login window behind it stays usable.
        QVERIFY(!box->isModalBox());
        // The login window is ready for the next sign-in even with the box still on screen;
        // cleanup closes the box.
        QVERIFY(readyLoginWindow());
        // No main window for a refused sign-in.
        QVERIFY(m_App->mainWindow().isNull());
    }

    // An error from a manager other than the held session's must leave that session and its
    // windows alone.
    void errorOfAnotherSessionManagerIsIgnored()
    {
        // Created before the sign-in so the final sign-out is counted.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // alice signs in normally.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // The main window of that session.
        QPointer<QML::MainWindow> main = shownMainWindow();
        // Without a main window the test cannot go on.
        QVERIFY(main);
        // Kept as a QPointer so it can be compared after the refused attempt.
        QPointer<SessionManagerBase> session = m_App->client()->currentSession();

        // A second sign-in while the session is open: the client refuses it
        // with an error of a manager of its own, not of the held session.
        QSignalSpy errors(m_App->client(), SIGNAL(sessionError(Vyx::Sessions::SessionManagerBase*,
                                                               Vyx::Sessions::SessionManagerBase::State,
                                                               Vyx::Sessions::SessionManagerBase::Error)));
        // A second sign-in called directly on the application, not typed into a window, while the
        // first session is still open.
        m_App->signin(QStringLiteral("bob"), QStringLiteral("bob"), nullptr, QString());
        // The client reports one error for it.
        QTRY_COMPARE(errors.count(), 1);
        // (The refused manager is gone by now: only its address is compared.)
        const void* refused = *static_cast<SessionManagerBase* const*>(errors.first().at(0).constData());
        // The error belongs to another manager than the held session.
        QVERIFY(refused != session.data());
        // No error box is shown for it.
        QVERIFY(messages(QStringLiteral("sessionErrorMessage")).isEmpty());
        // The same main window stays.
        QCOMPARE(m_App->mainWindow(), main);
        // The held session is still the current one.
        QCOMPARE(m_App->client()->currentSession(), session.data());

        // Signs out of the held session.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // Only that one session closes.
        QTRY_COMPARE(closed.count(), 1);
    }

    // Sign Out: the application's own receiver runs first (the main window is
    // gone and a login window is there when the window manager closes the
    // dialogs); at the close the application's receiver runs before the
    // window manager's (the session's room link is dropped already).
    void receiversOfSignOutAndOfTheCloseRunInOrder()
    {
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        QPointer<QML::MainWindow> main = shownMainWindow();
        QVERIFY(main);
        // A message as a second start of the program would pass on, with the "--tavo:" prefix; the
        // part after the prefix becomes the pending room link checked next.
        m_App->onMessageReceived(QStringLiteral("--tavo:Y2hhdD0icm9vbS1vZi10aGlzLXNlc3Npb25Acm9vbXMuZGVtby50YXZvIg=="));
        // The pending link is the part after the prefix.
        QCOMPARE(m_App->pendingTavoLink(),
                 QStringLiteral("Y2hhdD0icm9vbS1vZi10aGlzLXNlc3Npb25Acm9vbXMuZGVtby50YXZvIg=="));

        // The window manager deletes its windows itself: the probe lives on the heap.
        QPointer<ProbeWindow> probe = new ProbeWindow;
        // Counts as shown for Qt without making a window on the real screen.
        probe->setAttribute(Qt::WA_DontShowOnScreen);
        // Shown, so the window manager has something to close.
        probe->show();
        // From here the window manager closes and deletes it with the session.
        m_App->windowManager().registerWindow(probe);
        // Notes from both receivers collect here in the order they run.
        QStringList seen;
        // Captures by reference; the probe is gone before the function returns, as checked below.
        probe->onClose = [&] {
            // Records whether the main window is already gone and a login window already there at
            // the moment of the close.
            seen << QStringLiteral("closed: main window %1, login window %2")
                        .arg(m_App->mainWindow().isNull() ? "gone" : "there", m_App->loginWindow() ? "there" : "none");
        };
        // Owns the connection below; it ends when this object is destroyed at the end of the
        // function, so later sign-outs do not write into the gone list.
        QObject context;
        // Runs when the window manager announces that it deletes its windows.
        connect(&m_App->windowManager(), &Utils::WindowManager::deleteWindows, &context, [&] {
            // Records whether the application has already dropped the pending room link by then.
            seen
                << QStringLiteral("deleted: room link %1").arg(m_App->pendingTavoLink().isEmpty() ? "dropped" : "kept");
        });

        // Counts the one close the sign-out causes.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // Signs out from the main window's File menu.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // The session closes once.
        QTRY_COMPARE(closed.count(), 1);
        // Exactly two notes, in this order: the close saw the main window gone and a login window
        // there, then deleteWindows came after the room link was dropped.
        QCOMPARE(seen, (QStringList{QStringLiteral("closed: main window gone, login window there"),
                                    QStringLiteral("deleted: room link dropped")}));
        // The window manager deleted the probe.
        QTRY_VERIFY(probe.isNull());
        // Back at the login window for the next test.
        QVERIFY(readyLoginWindow());
    }

    // A dropped connection ends the session with an error: the box says why
    // and stays after the close, the login window comes back without
    // signing in by itself although that was chosen and the password kept.
    void droppedConnectionLeavesItsErrorOnScreen()
    {
        // The test starts at a login window ready for a sign-in.
        QML::LoginWindow* login = readyLoginWindow();
        QVERIFY(login);
        // The name is typed as in signIn, but the two check boxes are pressed before signing in.
        TYPE_INTO(login->view(), "usernameCombo", QStringLiteral("alice"));
        // Tab closes the list of stored names and moves to the password field.
        QTest::keyClick(login->view(), Qt::Key_Tab);
        // alice's password.
        TYPE_INTO(login->view(), "passwordField", QStringLiteral("alice"));
        // Keeps the password.
        PRESS(login->view(), "rememberBox");
        // Asks for an automatic sign-in later.
        PRESS(login->view(), "autologinBox");
        // Both boxes report checked before the sign-in.
        QVERIFY(login->rememberPasswordChecked());
        // Automatic sign-in is on.
        QVERIFY(login->autologinChecked());
        // Signs in with both boxes checked.
        PRESS(login->view(), "signInButton");
        // The main window of that session.
        QPointer<QML::MainWindow> main = shownMainWindow();
        // Without a main window the test cannot go on.
        QVERIFY(main);
        // No login window while signed in.
        QVERIFY(!m_App->loginWindow());

        // Notes taken when the window manager deletes its windows.
        QStringList seen;
        // Owns the connection, which ends with this function.
        QObject context;
        // Notes whether the main window is gone and a login window there at that moment.
        connect(&m_App->windowManager(), &Utils::WindowManager::deleteWindows, &context, [&] {
            seen << QStringLiteral("main window %1, login window %2")
                        .arg(m_App->mainWindow().isNull() ? "gone" : "there", m_App->loginWindow() ? "there" : "none");
        });
        // The close must come exactly once.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // Counts state changes so any later sign-in attempt would show up.
        QSignalSpy states(m_App->client(), SIGNAL(sessionStateChange(Vyx::Sessions::SessionManagerBase*,
                                                                     Vyx::Sessions::SessionManagerBase::State)));
        // A script on the embedded service.
        Vyx::Service::Script script(service());
        // The service drops the connection and reports 1 for what it did.
        QCOMPARE(script.dropConnection(false), 1);
        // The session closes once.
        QTRY_COMPARE(closed.count(), 1);
        // When the windows were deleted the main window was already gone and a login window
        // already there, exactly one note.
        QCOMPARE(seen, QStringList{QStringLiteral("main window gone, login window there")});
        // The count at the close, against which any later attempt is measured.
        const int statesAtClose = states.count();

        // Whatever the close left to do has run; nothing more comes.
        QVERIFY(serviceIdle());
        // Deletions posted by the close run now, so a box that would go with the session would be
        // gone before the count below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The boxes still on screen after the close.
        const QList<Dialogs::MessageWindow*> boxes = messages(QStringLiteral("sessionErrorMessage"));
        // Exactly one error box.
        QCOMPARE(boxes.size(), 1);
        // It says why: a connection error.
        QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Connection Error"));
        // It is still waiting for its answer.
        QVERIFY(!boxes.first()->isAnswered());
        // The old main window is deleted.
        QTRY_VERIFY(main.isNull());

        // The login window that came back, once ready.
        login = readyLoginWindow();
        // Without a login window the test cannot go on.
        QVERIFY(login);
        // Automatic sign-in stays chosen.
        QVERIFY(login->autologinChecked());
        // The password is still kept.
        QCOMPARE(login->password(), QStringLiteral("alice"));
        // No new state change since the close: no sign-in started by itself.
        QCOMPARE(states.count(), statesAtClose);
        // No session is open.
        QVERIFY(m_App->client()->currentSession() == nullptr);

        // Answered, the box goes.
        QPointer<Dialogs::MessageWindow> box = boxes.first();
        // Ok is clicked as a person would click it.
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // The box goes once answered.
        QTRY_VERIFY(box.isNull());

        // Automatic sign-in is turned off again, then remembering the password, so the tests after
        // this one start with both boxes cleared.
        PRESS(login->view(), "autologinBox");
        PRESS(login->view(), "rememberBox");
        // Automatic sign-in is off again.
        QVERIFY(!login->autologinChecked());
    }

    void typedNamesWithStrayAtSignsAreRefusedBeforeAnythingIsSent_data()
    {
        // Each row is typed into the name field as it stands.
        QTest::addColumn<QString>("typed");
        // More than one "@".
        QTest::newRow("two at signs") << QStringLiteral("a@b@c");
        // Nothing after the "@".
        QTest::newRow("trailing at sign") << QStringLiteral("alice@");
        // Nothing but the "@".
        QTest::newRow("only an at sign") << QStringLiteral("@");
    }

    // These names are refused by the program itself, before anything reaches the service.
    void typedNamesWithStrayAtSignsAreRefusedBeforeAnythingIsSent()
    {
        // The name typed for this row.
        QFETCH(QString, typed);
        // Any state change would mean a session began.
        QSignalSpy states(m_App->client(), SIGNAL(sessionStateChange(Vyx::Sessions::SessionManagerBase*,
                                                                     Vyx::Sessions::SessionManagerBase::State)));
        // Any error would mean the service was asked.
        QSignalSpy errors(m_App->client(), SIGNAL(sessionError(Vyx::Sessions::SessionManagerBase*,
                                                               Vyx::Sessions::SessionManagerBase::State,
                                                               Vyx::Sessions::SessionManagerBase::Error)));
        // Where the program stores names and credentials.
        Vyx::Utils::Credentials::CredentialsManager* manager = m_App->client()->getCredentialsManager();
        // The stored login name before the attempt.
        const QString loginBefore = manager->getLoginUsername();
        // How many credentials of the login type are stored before the attempt.
        const int storedBefore = manager->getAllCredentials(manager->loginType()).size();

        // Any password: the name is refused before it is used.
        signIn(typed, QStringLiteral("secret"));
        // The window the attempt was typed into.
        QML::LoginWindow* login = m_App->loginWindow();
        // The window shows a sign-in error text.
        QTRY_VERIFY(!login->signinError().isEmpty());
        // The window is back at None, not signing in.
        QTRY_COMPARE(login->loginState(), int(QML::LoginWindow::None));
        // Nothing went to the service: no session began, nothing is on its way.
        QVERIFY(m_App->client()->currentSession() == nullptr);
        // Nothing is waiting at the service's scheduler.
        QCOMPARE(service()->scheduler()->pendingCount(), 0);
        // No state change happened.
        QCOMPARE(states.count(), 0);
        // No session error was reported.
        QCOMPARE(errors.count(), 0);
        // The stored login name is unchanged.
        QCOMPARE(manager->getLoginUsername(), loginBefore);
        // No credentials were added.
        QCOMPARE(manager->getAllCredentials(manager->loginType()).size(), storedBefore);

        // Typing another name clears the message.
        TYPE_INTO(login->view(), "usernameCombo", QStringLiteral("alice"));
        // Checked without waiting: the text is cleared while typing.
        QVERIFY(login->signinError().isEmpty());
        // Escape closes the list of stored names that typing opened.
        QTest::keyClick(login->view(), Qt::Key_Escape);
    }

    void fullUserNames_data()
    {
        // What the user typed.
        QTest::addColumn<QString>("typed");
        // The full user name expected from fullUserName.
        QTest::addColumn<QString>("full");
        // Whether fullUserName must report the name as having no domain.
        QTest::addColumn<bool>("noDomain");
        // A plain name stays as it is and has no domain.
        QTest::newRow("no domain") << "alice"
                                   << "alice" << true;
        // A name with one "@" keeps its domain.
        QTest::newRow("one at sign") << "alice@demo.tavo"
                                     << "alice@demo.tavo" << false;
        // A name with nothing before the "@" is passed through as typed and counts as having a
        // domain.
        QTest::newRow("empty user") << "@demo.tavo"
                                    << "@demo.tavo" << false;
    }

    // Calls the two static helpers directly, with no window or session.
    void fullUserNames()
    {
        // The typed name for this row.
        QFETCH(QString, typed);
        // The expected full name.
        QFETCH(QString, full);
        // The expected flag.
        QFETCH(bool, noDomain);
        // Starts as the opposite of the expected value, so the comparison below proves
        // fullUserName wrote the flag.
        bool none = !noDomain;
        // None of these names has a problem: "@demo.tavo" passes here, while "@" alone is refused
        // in the test before.
        QVERIFY(Application::userNameProblem(typed).isEmpty());
        // The full name matches the row.
        QCOMPARE(Application::fullUserName(typed, &none), full);
        // The helper set the flag to what the row expects.
        QCOMPARE(none, noDomain);
    }

    void forcedSignOutReturnsToTheLoginWindow_data()
    {
        // Chooses which way the service ends the session.
        QTest::addColumn<bool>("authorization");
        // The title of the notice the timer must answer.
        QTest::addColumn<QString>("notice");
        // Signed in elsewhere gives the Forced Logout notice.
        QTest::newRow("signed in elsewhere") << false << QStringLiteral("Forced Logout");
        // Failed authorization gives the Credentials Changed notice.
        QTest::newRow("credentials changed") << true << QStringLiteral("Credentials Changed");
    }

    // The service ends the session; the program returns to the login window, then shows the
    // notice.
    void forcedSignOutReturnsToTheLoginWindow()
    {
        // Which way the service ends the session.
        QFETCH(bool, authorization);
        // The notice expected afterwards.
        QFETCH(QString, notice);
        // Earlier tests' answers do not count here.
        m_Answered.clear();
        // Counts sessions that open; it must stay at one.
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        // The close must come once.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // alice signs in normally.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // The session opens once.
        QTRY_COMPARE(opened.count(), 1);
        // The main window of that session.
        QPointer<QML::MainWindow> main = shownMainWindow();
        // Without a main window the test cannot go on.
        QVERIFY(main);

        // A script on the embedded service.
        Vyx::Service::Script script(service());
        // The row's call must report that it acted (a count above zero).
        QVERIFY((authorization ? script.failDapiAuthorization() : script.forceSignout()) > 0);
        // The main window is deleted.
        QTRY_VERIFY(main.isNull());
        // The session closes once.
        QTRY_COMPARE(closed.count(), 1);
        // The login window is ready again.
        QVERIFY(readyLoginWindow());
        // The sign-out ran first; its message came afterwards and stayed
        // until answered.
        QTRY_COMPARE(m_Answered, QStringList{notice});
        // Signed out by the service: no automatic sign-in afterwards.
        QVERIFY(serviceIdle());
        // Still the one session: no sign-in by itself.
        QCOMPARE(opened.count(), 1);
        // No session is open.
        QVERIFY(m_App->client()->currentSession() == nullptr);
    }

    void emergencyDisclosureComesBeforeTheSession_data()
    {
        // Whether the timer answers the disclosure with Ok or Cancel.
        QTest::addColumn<bool>("accept");
        // Ok lets the session open.
        QTest::newRow("accepted") << true;
        // Cancel keeps it from opening.
        QTest::newRow("refused") << false;
    }

    // frank's account shows the disclosure before any session opens.
    void emergencyDisclosureComesBeforeTheSession()
    {
        // The answer for this row.
        QFETCH(bool, accept);
        // Earlier tests' answers do not count here.
        m_Answered.clear();
        // The timer reads this flag when it answers the disclosure.
        m_RefuseQuestions = !accept;
        // Counts sessions that open.
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        // frank's sign-in brings up the disclosure.
        signIn(QStringLiteral("frank"), QStringLiteral("frank"));
        // The disclosure was the one box answered.
        QTRY_COMPARE(m_Answered, QStringList{QStringLiteral("E911 Disclosure")});
        // Accepted: the session opens and is signed out of again.
        if (accept) {
            // The session opens once.
            QTRY_COMPARE(opened.count(), 1);
            // Counts the close of that session.
            QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
            // The main window of that session.
            QPointer<QML::MainWindow> main = shownMainWindow();
            // Without a main window there is no menu to sign out from.
            QVERIFY(main);
            // Signs out from the main window's File menu.
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
            // The session closes once.
            QTRY_COMPARE(closed.count(), 1);
        } else {
            // Refused: no session, and the login window can sign in again.
            QVERIFY(serviceIdle());
            // Refused: no session opened.
            QCOMPARE(opened.count(), 0);
        }
        // Cleared before the last check so later blocking notices get Ok again.
        m_RefuseQuestions = false;
        // Back at the login window for the next test.
        QVERIFY(readyLoginWindow());
    }

    // Configuration value 4: the main window starts minimised. A second
    // start of the program brings it back.
    void mainWindowStartsMinimisedWhenTheServerSaysSo()
    {
        // bob's account is the one whose configuration starts the main window minimised.
        signIn(QStringLiteral("bob"), QStringLiteral("bob"));
        // Retried until the main window exists; it is not waited for to be visible because it
        // starts minimised.
        QTRY_VERIFY(m_App->mainWindow());
        // A plain QPointer to the window for the checks below.
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        // The window becomes minimised.
        QTRY_VERIFY(main->isMinimized());

        // A second start's message brings the window back.
        m_App->onMessageReceived(QStringLiteral("activate!"));
        // No longer minimised.
        QTRY_VERIFY(!main->isMinimized());
        // And on screen.
        QVERIFY(main->isVisible());

        // Counts the close of bob's session.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // Signs out from the main window's File menu.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // The session closes once.
        QTRY_COMPARE(closed.count(), 1);
        // Back at the login window for the next test.
        QVERIFY(readyLoginWindow());
    }

    // About works from the tray's menu while signed out.
    void aboutFromTheTrayMenu()
    {
        // The test starts at a login window ready for a sign-in.
        QVERIFY(readyLoginWindow());
        // Stays null when no menu has the Sign Out action.
        QMenu* trayMenu = nullptr;
        // The tray's menu is the top-level QMenu holding the shared Sign Out action; if several
        // match, the last one found is kept.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w))
                if (menu->actions().contains(action(Providers::MenuActionProvider::SignOut)))
                    trayMenu = menu;
        // Without the tray's menu there is nothing to open.
        QVERIFY(trayMenu);
        // Opened at a fixed point, as a right click on the icon opens it.
        trayMenu->popup(QPoint(40, 40));
        // The entry is clicked only after the menu is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(trayMenu));
        // An empty text means the entry was found and clicked.
        const QString problem = TestSupport::clickMenuEntry(trayMenu, QStringLiteral("About Ardel Telvano"));
        // Otherwise the text says what went wrong.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // A QPointer, so the test can wait for the window to be deleted after Ok.
        QPointer<QML::About> about;
        // The About window shows.
        QTRY_VERIFY((about = aboutWindow()));
        // Ok closes the About window.
        PRESS(about->view(), "okButton");
        // The window is deleted once closed.
        QTRY_VERIFY(about.isNull());
    }

    // A session with click-to-call (alice's) registers the program for
    // "callto:" links; one without (bob's) does not.
    void clickToCallRegistersTheCalltoHandler()
    {
        // Where the desktop entry for "callto:" links is written.
        const QString entry = UrlProtocols::desktopEntryPath(QStringLiteral("callto"));
        // Removed first, so the file's presence after bob's session can only come from that
        // session.
        QFile::remove(entry);
        // bob first, then alice: the file must be missing after bob and present after alice.
        for (const char* user : {"bob", "alice"}) {
            // Each user signs in with the name as password.
            signIn(QLatin1String(user), QLatin1String(user));
            // The main window of that session.
            QPointer<QML::MainWindow> main = shownMainWindow();
            // Without a main window there is no menu to sign out from.
            QVERIFY(main);
            // Checked while the session is still open.
            QCOMPARE(QFile::exists(entry), QByteArray(user) == "alice");
            // Counts the close of this round's session.
            QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
            // Signs out from the main window's File menu.
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
            // Each round's session closes once.
            QTRY_COMPARE(closed.count(), 1);
            // Back at the login window for the next round.
            QVERIFY(readyLoginWindow());
        }
        // The list that maps URL schemes to desktop entries.
        QFile list(UrlProtocols::mimeAppsPath());
        // The list must exist and be readable.
        QVERIFY(list.open(QIODevice::ReadOnly));
        // alice's session added the "callto" handler line.
        QVERIFY(list.readAll().contains("x-scheme-handler/callto=tavo-callto-handler.desktop;"));
    }

    // An add-in's presence and status text reach the own contact through the
    // service, in every session (a second sign-in wires them anew, once).
    void addinPresenceReachesTheService()
    {
        // The add-in controller is looked up among the application's children.
        auto* api = m_App->findChild<Vyx::ApiProvider::Controller*>();
        // Without a controller there is nothing to connect to.
        QVERIFY(api);
        // Two rounds show that a second sign-in wires the add-in path again, once.
        for (int round = 0; round < 2; ++round) {
            // alice signs in for each round.
            signIn(QStringLiteral("alice"), QStringLiteral("alice"));
            // The main window of this round's session.
            QPointer<QML::MainWindow> main = shownMainWindow();
            // Without a main window there is no menu to sign out from.
            QVERIFY(main);
            // Whatever the opening sent has reached the program.
            QVERIFY(serviceIdle());
            // This round's session.
            Vyx::Sessions::SessionManagerBase* session = m_App->client()->currentSession();
            // The session must have a contacts manager.
            QVERIFY(session && session->contactsManager());
            // The own contact's presence, which the requests below must change.
            Vyx::Presence::PresenceData* own = session->contactsManager()->ownContact()->getPresence();

            // A new add-in for each round, its name carrying the round.
            Vyx::ApiProvider::ConnectorData* addin = api->connectAddin(
                QStringLiteral("Dialer %1").arg(round), QStringLiteral("Ardel Global"), QString(), QString());
            // The controller made the add-in.
            QVERIFY(addin);
            // Accepted first: an add-in still waiting has its requests refused.
            addin->setState(Vyx::ApiProvider::ConnectorData::Accepted);
            // 17 in the first round and 5 in the second, so the second round cannot pass on a
            // value left from the first.
            const int state = round == 0 ? 17 : 5;
            // Counts the replies on this session's channel.
            QSignalSpy replies(session->channel(), &Vyx::Backend::Channel::replied);
            // The presence request is handled.
            QVERIFY(api->handleRequest(addin, QJsonObject{{QStringLiteral("request"), QStringLiteral("setPresence")},
                                                          {QStringLiteral("presence"), state}}));
            // The status text request is handled.
            QVERIFY(api->handleRequest(addin, QJsonObject{{QStringLiteral("request"), QStringLiteral("setStatusText")},
                                                          {QStringLiteral("text"), QStringLiteral("Via the add-in")}}));
            // The own contact reaches the round's presence.
            QTRY_COMPARE(own->internalPresence(), state);
            // The status text arrives as sent.
            QTRY_COMPARE(own->statusText(), QStringLiteral("Via the add-in"));
            // The service's world holds the same state.
            QCOMPARE(service()->world().presence(1).state, state);
            // Nothing more is on its way.
            QVERIFY(serviceIdle());
            QCOMPARE(replies.count(), 2); // one request each: no connection made twice

            // Counts the close of this round's session.
            QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
            // Signs out from the main window's File menu.
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
            // Each round's session closes once.
            QTRY_COMPARE(closed.count(), 1);
        }
        // Back at the login window for the next test.
        QVERIFY(readyLoginWindow());
    }

    // An add-in that waits for the user's decision shows the "New Add-ins"
    // window, made when the first add-in waits (a start with none makes no
    // window); its Enable button lets the add-in's requests through. The
    // window outlives the sign-out, and no session makes a second one; one
    // the user closed comes back when an add-in waits again.
    void waitingAddinIsEnabledFromItsWindow()
    {
        // The add-in controller is looked up among the application's children.
        auto* api = m_App->findChild<Vyx::ApiProvider::Controller*>();
        // Without a controller there is nothing to connect to.
        QVERIFY(api);
        // Lists every ConnectorNotification top-level widget, visible or not, so hidden windows
        // count too.
        auto windows = [] {
            QList<QML::ConnectorNotification*> out;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<QML::ConnectorNotification*>(w))
                    out << window;
            return out;
        };
        // No window before any add-in waits.
        QVERIFY(windows().isEmpty());
        // Counts sessions across the three sign-ins.
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        // Counts the three closes.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // alice signs in.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // The main window of that session.
        QPointer<QML::MainWindow> main = shownMainWindow();
        // Without a main window the test cannot go on.
        QVERIFY(main);
        // A session with no add-in waiting makes no window.
        QVERIFY(windows().isEmpty());

        // Connected without a decision, so this add-in waits.
        QPointer<Vyx::ApiProvider::ConnectorData> addin
            = api->connectAddin(QStringLiteral("Notes"), QStringLiteral("Ardel Global"),
                                QStringLiteral("Notes of calls"), QStringLiteral("3.0"));
        // The controller made the add-in.
        QVERIFY(addin);
        // Exactly one window for it.
        QTRY_COMPARE(windows().size(), 1);
        // A QPointer, so the test can see whether the window outlives the sign-out.
        QPointer<QML::ConnectorNotification> window = windows().first();
        // The window shows the controller's model.
        QCOMPARE(window->addinsModel(), api->getModel(1));
        // The window becomes visible.
        QTRY_VERIFY(window->isVisible());
        // A request an enabled add-in may make.
        const QJsonObject showWindow{{QStringLiteral("request"), QStringLiteral("showWindow")}};
        // Refused while the add-in still waits.
        QVERIFY(!api->handleRequest(addin, showWindow)); // not enabled yet
        // Waits until the button for the first row is made.
        QTRY_VERIFY(TestSupport::findItem(window->view(), QStringLiteral("enableButton_0")));
        // Enable is pressed for that row.
        PRESS(window->view(), "enableButton_0");
        // The add-in becomes Accepted.
        QTRY_COMPARE(addin->state(), int(Vyx::ApiProvider::ConnectorData::Accepted));
        // With nothing waiting any more, the window hides.
        QTRY_VERIFY(!window->isVisible());
        // Counts the triggers of the shared Open Application action.
        QSignalSpy shown(action(Providers::MenuActionProvider::OpenApplication), &QAction::triggered);
        // The same request now goes through.
        QVERIFY(api->handleRequest(addin, showWindow));
        // It triggered Open Application once.
        QTRY_COMPARE(shown.count(), 1);

        // Signs out from the main window's File menu.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // The first session closes.
        QTRY_COMPARE(closed.count(), 1);
        // The login window is ready again.
        QVERIFY(readyLoginWindow());
        // The window outlives the sign-out.
        QVERIFY(window);
        // alice signs in again.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // The second session opens.
        QTRY_COMPARE(opened.count(), 2);
        // The main window of the second session.
        main = shownMainWindow();
        // Without a main window the test cannot go on.
        QVERIFY(main);
        // Still the same single window; the new session did not make a second one.
        QCOMPARE(windows(), QList<QML::ConnectorNotification*>{window.data()});
        // Closed by the user, it goes; the next add-in that waits makes a
        // new one.
        window->close();
        // Closing it deletes the window.
        QTRY_VERIFY(window.isNull());
        // Signs out of the second session.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // The second session closes.
        QTRY_COMPARE(closed.count(), 2);
        // The login window is ready again.
        QVERIFY(readyLoginWindow());
        // No window is left.
        QVERIFY(windows().isEmpty());
        // alice signs in a third time.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // The third session opens.
        QTRY_COMPARE(opened.count(), 3);
        // The main window of the third session.
        main = shownMainWindow();
        // Without a main window the test cannot go on.
        QVERIFY(main);
        // A session start makes no window by itself.
        QVERIFY(windows().isEmpty());
        // Another add-in that waits makes a new window.
        QPointer<Vyx::ApiProvider::ConnectorData> second
            = api->connectAddin(QStringLiteral("Dialer"), QStringLiteral("Ardel Global"),
                                QStringLiteral("Dials numbers"), QStringLiteral("1.0"));
        // The controller made the add-in.
        QVERIFY(second);
        // Exactly one new window.
        QTRY_COMPARE(windows().size(), 1);
        // It shows the same model.
        QCOMPARE(windows().first()->addinsModel(), api->getModel(1));
        // The new window becomes visible.
        QTRY_VERIFY(windows().first()->isVisible());
        // A rejection also ends the wait, and the window hides just as after Enable.
        second->setState(Vyx::ApiProvider::ConnectorData::Rejected);
        // The window is no longer visible.
        QTRY_VERIFY(!windows().first()->isVisible());
        // Signs out of the third session.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // The third session closes.
        QTRY_COMPARE(closed.count(), 3);
        // Back at the login window for the next test.
        QVERIFY(readyLoginWindow());
    }

    // Someone asks to watch the user's presence: the session's presence
    // request window shows who; Accept, pressed, tells the service. A
    // request left waiting comes again with the next session; the window
    // goes with its session.
    void presenceRequestAnsweredFromItsWindow()
    {
        // Lists every PresenceRequestDialog top-level widget, visible or not.
        auto dialogs = [] {
            QList<QML::PresenceRequestDialog*> out;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QML::PresenceRequestDialog*>(w))
                    out << dialog;
            return out;
        };
        // Counts both closes.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // alice signs in.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // The main window of that session.
        QPointer<QML::MainWindow> main = shownMainWindow();
        // Without a main window the test cannot go on.
        QVERIFY(main);
        // The session made exactly one dialog.
        QCOMPARE(dialogs().size(), 1);
        // A QPointer, so the test can wait for the dialog to go with its session.
        QPointer<QML::PresenceRequestDialog> dialog = dialogs().first();
        // Hidden while nothing waits.
        QVERIFY(!dialog->isVisible());

        // A script on the embedded service.
        Vyx::Service::Script script(service());
        // Filled with the reason if a script line fails.
        QString error;
        // The first request carries a display name.
        QVERIFY2(
            script.run(QStringLiteral("presence-request sip:zoe@elsewhere.example \"Zoe Zimmer\""), nullptr, &error),
            qPrintable(error));
        // The second request has only an address.
        QVERIFY2(script.run(QStringLiteral("presence-request sip:yann@elsewhere.example"), nullptr, &error),
                 qPrintable(error));
        // The dialog shows with the two waiting requests.
        QTRY_VERIFY(dialog->isVisible());
        // Its height with both requests.
        QTRY_COMPARE(dialog->height(), 130);
        // Waits until the accept button of the first row is made.
        QTRY_VERIFY(TestSupport::findItem(dialog->view(), QStringLiteral("acceptButton_0")));
        // The first row shows the requester's name.
        QCOMPARE(TestSupport::findItem(dialog->view(), QStringLiteral("requesterName_0"))->property("text").toString(),
                 QStringLiteral("Zoe Zimmer"));
        // Accept is pressed for the first row.
        PRESS(dialog->view(), "acceptButton_0");
        // One request left: the dialog shrinks from 130 to 80.
        QTRY_COMPARE(dialog->height(), 80);
        // Accepting made the requester a watcher of alice at the service.
        QVERIFY(Vyx::Service::ContactsArea::isWatcher(service(), QStringLiteral("alice@demo.tavo"),
                                                      QStringLiteral("sip:zoe@elsewhere.example")));
        // Only the second request still waits at the service, listed without its "sip:" prefix.
        QCOMPARE(Vyx::Service::ContactsArea::presenceRequests(service(), QStringLiteral("alice@demo.tavo")),
                 QStringList{QStringLiteral("yann@elsewhere.example")});

        // Signs out with a request still waiting.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // The session closes once.
        QTRY_COMPARE(closed.count(), 1);
        // The login window is ready again.
        QVERIFY(readyLoginWindow());
        // The dialog goes with its session.
        QTRY_VERIFY(dialog.isNull());

        // alice signs in again.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // The main window of the new session.
        main = shownMainWindow();
        // Without a main window there is no menu to sign out from.
        QVERIFY(main);
        // The new session made its own single dialog.
        QCOMPARE(dialogs().size(), 1);
        // The new dialog.
        dialog = dialogs().first();
        // The request left waiting shows again.
        QTRY_VERIFY(dialog->isVisible());
        // Waits until the decline button of the first row is made.
        QTRY_VERIFY(TestSupport::findItem(dialog->view(), QStringLiteral("declineButton_0")));
        // With no display name the row shows the address.
        QCOMPARE(
            TestSupport::findItem(dialog->view(), QStringLiteral("requesterAddress_0"))->property("text").toString(),
            QStringLiteral("sip:yann@elsewhere.example"));
        // Decline is pressed for that row.
        PRESS(dialog->view(), "declineButton_0");
        // Nothing waits now, so the dialog hides.
        QTRY_VERIFY(!dialog->isVisible());
        // No requests wait at the service.
        QVERIFY(Vyx::Service::ContactsArea::presenceRequests(service(), QStringLiteral("alice@demo.tavo")).isEmpty());
        // The declined requester is not a watcher.
        QVERIFY(!Vyx::Service::ContactsArea::isWatcher(service(), QStringLiteral("alice@demo.tavo"),
                                                       QStringLiteral("sip:yann@elsewhere.example")));
        // Signs out of the second session.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // The second close.
        QTRY_COMPARE(closed.count(), 2);
        // Back at the login window for the next test.
        QVERIFY(readyLoginWindow());
    }

    // The session's calls know the size of the primary screen from the
    // session's opening on, and again whenever the desktop changes.
    void screenSizeReachesTheCalls()
    {
        // alice signs in.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // The main window of that session.
        QPointer<QML::MainWindow> main = shownMainWindow();
        // Without a main window the test cannot go on.
        QVERIFY(main);
        // The current session.
        SessionManagerBase* session = m_App->client()->currentSession();
        // The session must have a call controller.
        QVERIFY(session && session->callController());
        // The controller the screen size is set on.
        Vyx::MediaEngine::CallControllerBase* calls = session->callController();
        // The primary screen's size.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // A real size, so the comparisons below are meaningful.
        QVERIFY(screen.width() > 0);
        // Set from the session's opening on.
        QCOMPARE(calls->screenResolution(), screen.size());

        // A value the screen never has, so only a new report can bring the real size back.
        calls->setScreenResolution(1, 1);
        // Counts the reports after the change.
        QSignalSpy told(calls, &Vyx::MediaEngine::CallControllerBase::screenResolutionChanged);
        // The primary screen announces a change of size.
        desktopResized();
        // One report for one change.
        QCOMPARE(told.count(), 1);
        // The real size again.
        QCOMPARE(calls->screenResolution(), screen.size());

        // Counts the close.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // Signs out from the main window's File menu.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // The session closes once.
        QTRY_COMPARE(closed.count(), 1);
        // The login window is ready again.
        QVERIFY(readyLoginWindow());
        // Without a session nothing is told.
        desktopResized();
        // Still the one report from before.
        QCOMPARE(told.count(), 1);
    }

    // An account for call settings only: its window, and one sign-out
    // whichever way the session ends.
    void callSettingsOnlySessionEndsOnce_data()
    {
        // Which of four ways ends the call-settings-only session.
        QTest::addColumn<QString>("way");
        // The window's close button.
        QTest::newRow("close button") << QStringLiteral("button");
        // The sign-out shortcut.
        QTest::newRow("Ctrl+O") << QStringLiteral("shortcut");
        // The tray's Sign Out entry.
        QTest::newRow("Sign Out from the tray") << QStringLiteral("tray");
        // A dropped connection.
        QTest::newRow("connection lost") << QStringLiteral("drop");
    }

    // Each way must end the session exactly once.
    void callSettingsOnlySessionEndsOnce()
    {
        // The way chosen for this row.
        QFETCH(QString, way);
        // Counts the one session that opens.
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        // Counts the one close.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // Counts triggers of the shared Sign Out action, to see which ways go through it.
        QSignalSpy signOuts(action(Providers::MenuActionProvider::SignOut), &QAction::triggered);
        // carol's account has call settings only.
        signIn(QStringLiteral("carol"), QStringLiteral("carol"));
        // The session opens once.
        QTRY_COMPARE(opened.count(), 1);

        // A QPointer, so the test can wait for the window to be deleted at the end.
        QPointer<QML::CallSettings> callSettings;
        // The call-settings window shows.
        QTRY_VERIFY((callSettings = callSettingsWindow()));
        // No main window for this account.
        QVERIFY(m_App->mainWindow().isNull());
        // The login window is hidden or gone.
        QTRY_VERIFY(!m_App->loginWindow() || !m_App->loginWindow()->isVisible());

        if (way == QLatin1String("button")) {
            // The close button of the call-settings view.
            PRESS(callSettings->view(), "closeButton");
        } else if (way == QLatin1String("shortcut")) {
            // The window must be the active one for the shortcut.
            QVERIFY(TestSupport::activate(callSettings));
            // Ctrl+O pressed in the call-settings view.
            QTest::keyClick(callSettings->view(), Qt::Key_O, Qt::ControlModifier);
        } else if (way == QLatin1String("tray")) {
            // The tray's menu, opened as a right click on the icon opens it.
            QMenu* trayMenu = nullptr;
            // The tray's menu is the top-level QMenu holding the shared Sign Out action; the last
            // match is kept.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* menu = qobject_cast<QMenu*>(w))
                    if (menu->actions().contains(action(Providers::MenuActionProvider::SignOut)))
                        trayMenu = menu;
            // Without the tray's menu there is nothing to open.
            QVERIFY(trayMenu);
            // Opened at a fixed point on the screen.
            trayMenu->popup(QPoint(600, 400));
            // An empty text means the entry was found and clicked.
            const QString problem = TestSupport::clickMenuEntry(trayMenu, QStringLiteral("Sign Out"));
            // Otherwise the text says what went wrong.
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        } else {
            // The service drops the connection and reports 1 for what it did.
            QCOMPARE(Vyx::Service::Script(service()).dropConnection(false), 1);
        }
        // The call-settings window is deleted.
        QTRY_VERIFY(callSettings.isNull());
        // The session closes once.
        QTRY_COMPARE(closed.count(), 1);
        // The login window is ready again.
        QVERIFY(readyLoginWindow());
        // First wait for the service to be idle.
        QVERIFY(serviceIdle());
        // Deletions still posted run now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Idle again, so anything a late deletion caused has been handled before the counts below.
        QVERIFY(serviceIdle());
        // The three user actions go through Sign Out exactly once; a dropped connection never
        // triggers it.
        QCOMPARE(signOuts.count(), way == QLatin1String("drop") ? 0 : 1);
        // Still one close after the late deletions.
        QCOMPARE(closed.count(), 1);
        // The login window is not signing in.
        QCOMPARE(m_App->loginWindow()->loginState(), int(QML::LoginWindow::None));
    }

    // A translator installed while the program runs reaches the login
    // window's menus, the tray's entries and the application's actions.
    void newLanguageReachesMenusTrayAndActions()
    {
        // The test starts at a login window ready for a sign-in.
        QML::LoginWindow* login = readyLoginWindow();
        // Without a login window the test cannot go on.
        QVERIFY(login);
        // The login window's bar.
        QMenuBar* bar = login->findChild<QMenuBar*>();
        // Without a bar there is nothing to check.
        QVERIFY(bar);
        // The tray's menu.
        QMenu* trayMenu = this->trayMenu();
        // Without the tray's menu there is nothing to check.
        QVERIFY(trayMenu);

        // Lives on the stack; it is removed again before the function ends.
        MarkingTranslator translator;
        // Installing it is what makes the program ask for its texts again.
        QCoreApplication::installTranslator(&translator);
        // Each bar title now carries the mark in front of its "&".
        QTRY_COMPARE(entryTexts(bar->actions()), (QStringList{"~&File", "~&Edit", "~&Window", "~&Help"}));
        // The File menu, found by its marked title, carries a marked Sign In entry.
        QVERIFY(entryTexts(TestSupport::barMenu(bar, QStringLiteral("~File"))->actions())
                    .contains(QStringLiteral("~&Sign In")));
        // The tray's four entries are marked too, in their order.
        QTRY_COMPARE(entryTexts(trayMenu->actions()),
                     (QStringList{"~Open Application", "~&About Ardel Telvano", "~&Sign Out", "~Exit"}));
        // A shared action's text carries the mark.
        QCOMPARE(action(Providers::MenuActionProvider::Preferences)->text(), QStringLiteral("~&Preferences..."));
        // The QML button of the login view.
        QQuickItem* signInButton = TestSupport::findItem(login->view(), QStringLiteral("signInButton"));
        // Its text is marked as well.
        QTRY_COMPARE(signInButton->property("text").toString(), QStringLiteral("~Sign In"));

        // Removing the translator brings back the untranslated texts.
        QCoreApplication::removeTranslator(&translator);
        // The bar's titles without the mark.
        QTRY_COMPARE(entryTexts(bar->actions()), (QStringList{"&File", "&Edit", "&Window", "&Help"}));
        // The shared Sign Out action without the mark.
        QTRY_COMPARE(action(Providers::MenuActionProvider::SignOut)->text(), QStringLiteral("&Sign Out"));
    }

    void pseudoTranslationFromTheExtractedTexts()
    {
        // The test starts at a login window ready for a sign-in.
        QML::LoginWindow* login = readyLoginWindow();
        // Without a login window the test cannot go on.
        QVERIFY(login);
        // The login window's bar.
        QMenuBar* bar = login->findChild<QMenuBar*>();
        // Without a bar there is nothing to check.
        QVERIFY(bar);
        // The tray's menu.
        QMenu* trayMenu = this->trayMenu();
        // Without the tray's menu there is nothing to check.
        QVERIFY(trayMenu);

        // The program's own extracted texts, every one marked, loaded the way
        // the program loads its translation at start.
        QTemporaryDir folder;
        // Builds a translation from the program's extracted texts with the given compiler tool; an
        // empty result means it was built.
        const QString problem = TestSupport::makePseudoTranslation(
            QStringLiteral(TAVO_UI_TS), QStringLiteral(TAVO_LRELEASE), folder.filePath(QStringLiteral("ui_en.qm")));
        // Otherwise the text says what went wrong.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Loaded from the temporary folder, the same call the program makes at start.
        m_App->loadTranslator(0, QStringLiteral("ui_en"), folder.path());

        // The bar's titles in square brackets.
        QTRY_COMPARE(entryTexts(bar->actions()), (QStringList{"[&File]", "[&Edit]", "[&Window]", "[&Help]"}));
        // The File menu, found by its marked title, has a marked Sign In.
        QVERIFY(entryTexts(TestSupport::barMenu(bar, QStringLiteral("[File]"))->actions())
                    .contains(QStringLiteral("[&Sign In]")));
        // The tray's entries are marked too, in their order.
        QTRY_COMPARE(entryTexts(trayMenu->actions()),
                     (QStringList{"[Open Application]", "[&About Ardel Telvano]", "[&Sign Out]", "[Exit]"}));
        // The QML button of the login view.
        QQuickItem* signInButton = TestSupport::findItem(login->view(), QStringLiteral("signInButton"));
        // Its text is marked as well.
        QTRY_COMPARE(signInButton->property("text").toString(), QStringLiteral("[Sign In]"));

        // The shipped translation again.
        m_App->loadTranslator(0, QStringLiteral("ui_en"),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
        // The shipped translation, loaded from the program's own folder, gives the plain bar
        // titles back.
        QTRY_COMPARE(entryTexts(bar->actions()), (QStringList{"&File", "&Edit", "&Window", "&Help"}));
        // The plain tray entries.
        QTRY_COMPARE(entryTexts(trayMenu->actions()),
                     (QStringList{"Open Application", "&About Ardel Telvano", "&Sign Out", "Exit"}));
        // The plain button text.
        QTRY_COMPARE(signInButton->property("text").toString(), QStringLiteral("Sign In"));
    }

    void secondStartMessageActivatesTheLoginWindow()
    {
        // The test starts at a login window ready for a sign-in.
        QML::LoginWindow* login = readyLoginWindow();
        // Without a login window the test cannot go on.
        QVERIFY(login);
        // A hidden login window stays hidden.
        login->hide();
        // The message of a second start.
        m_App->onMessageReceived(QStringLiteral("activate!"));
        // Checked without waiting: the message does not show a hidden window.
        QVERIFY(!login->isVisible());
        // A shown one that was minimised comes back (in any letter case).
        login->showMinimized();
        // Waits until the window reports minimised.
        QTRY_VERIFY(login->isMinimized());
        // Upper case works as well as lower case.
        m_App->onMessageReceived(QStringLiteral("ACTIVATE!"));
        // The window is no longer minimised.
        QTRY_VERIFY(!login->isMinimized());
        // And is on screen.
        QVERIFY(login->isVisible());
    }

    // The opening of a session holds the program for no more than a step at
    // a time: the pass that opens the session leaves the session's helpers
    // to the next pass, the main window (its document made over the passes
    // after) to the one after, and the showing to the end; the login window
    // stays on screen until the main window is made.
    void sessionOpeningLeavesTheMainWindowToLaterPasses()
    {
        // Whatever main window exists while sessionOpened is being handled.
        QPointer<QML::MainWindow> inOpeningPass;
        // The opening steps done by that same moment.
        QStringList stepsInOpeningPass;
        // Whether the login window was visible at that moment.
        bool loginShownInOpeningPass = false;
        // Owns the connection, which ends with this function.
        QObject context;
        // Runs while the client emits sessionOpened, which is the opening pass itself.
        connect(m_App->client(), &Vyx::Client::sessionOpened, &context, [&](Vyx::Sessions::SessionManagerBase&) {
            // Expected to be null then.
            inOpeningPass = m_App->mainWindow();
            // The steps done within the opening pass.
            stepsInOpeningPass = m_App->sessionOpenedSteps();
            // Looked up at the same moment.
            QML::LoginWindow* login = m_App->loginWindow();
            // Whether the login window is still on screen then.
            loginShownInOpeningPass = login && login->isVisible();
        });
        // Counts the one session.
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        // alice signs in.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // The session opens once.
        QTRY_COMPARE(opened.count(), 1);
        // The main window was not made in the opening pass.
        QVERIFY(inOpeningPass.isNull());
        // The login window was still on screen then.
        QVERIFY(loginShownInOpeningPass);
        // Some steps run within the opening pass.
        QVERIFY(!stepsInOpeningPass.isEmpty());
        // The last step run in that pass is the screen size; the communications window manager and
        // everything after it come later.
        QCOMPARE(stepsInOpeningPass.last(), QStringLiteral("screen size"));
        // The main window is made and shown over the following passes.
        QPointer<QML::MainWindow> main = shownMainWindow();
        // Without a main window the test cannot go on.
        QVERIFY(main);
        // Its view has a root object.
        QVERIFY(main->view()->rootObject());
        // The login window goes only after that.
        QTRY_VERIFY(!m_App->loginWindow());

        // Counts the close.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // Signs out from the main window's File menu.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // The session closes once.
        QTRY_COMPARE(closed.count(), 1);
    }

    // The set-up of an opened session runs its steps in their order; an
    // account for call settings only stops after its window.
    void sessionOpeningRunsItsStepsInOrder_data()
    {
        // The account that signs in.
        QTest::addColumn<QString>("user");
        // The step names in their expected order.
        QTest::addColumn<QStringList>("steps");
        // A full session runs 28 named steps in this order.
        QTest::newRow("full session") << QStringLiteral("alice")
                                      << QStringList{QStringLiteral("forced sign-out"),
                                                     QStringLiteral("session"),
                                                     QStringLiteral("external service verification"),
                                                     QStringLiteral("manual room numbers"),
                                                     QStringLiteral("location service"),
                                                     QStringLiteral("media engine configurator"),
                                                     QStringLiteral("communications database"),
                                                     QStringLiteral("emoticon model"),
                                                     QStringLiteral("screen size"),
                                                     QStringLiteral("communications window manager"),
                                                     QStringLiteral("contact presence sound"),
                                                     QStringLiteral("action-provider factory"),
                                                     QStringLiteral("menu actions of the session"),
                                                     QStringLiteral("communications windows initialised"),
                                                     QStringLiteral("login window deleted"),
                                                     QStringLiteral("main window"),
                                                     QStringLiteral("main window wiring"),
                                                     QStringLiteral("main window activated"),
                                                     QStringLiteral("presence-request window"),
                                                     QStringLiteral("on top, close and preferences"),
                                                     QStringLiteral("main window laid out"),
                                                     QStringLiteral("main window shown"),
                                                     QStringLiteral("add-in API"),
                                                     QStringLiteral("connector notification"),
                                                     QStringLiteral("add-in presence"),
                                                     QStringLiteral("voice mails"),
                                                     QStringLiteral("availability menu in the tray"),
                                                     QStringLiteral("mail integration question")};
        // carol's account runs the sign-out step and then only its call-settings window.
        QTest::newRow("call settings only")
            << QStringLiteral("carol")
            << QStringList{QStringLiteral("forced sign-out"), QStringLiteral("call settings only")};
    }

    // Each row signs in and compares the recorded steps.
    void sessionOpeningRunsItsStepsInOrder()
    {
        // The account for this row.
        QFETCH(QString, user);
        // The expected steps.
        QFETCH(QStringList, steps);
        // Counts the one session.
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        // Counts the one close.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // The account name doubles as its password.
        signIn(user, user);
        // The session opens once.
        QTRY_COMPARE(opened.count(), 1);
        // Retried, because the later steps are added in later passes.
        QTRY_COMPARE(m_App->sessionOpenedSteps(), steps);

        // For carol no main window comes; the ten-second wait runs out and the call-settings
        // window is closed instead.
        if (QPointer<QML::MainWindow> main = shownMainWindow()) {
            // Signs out from the main window's File menu.
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        } else {
            // A QPointer, so the window can be looked up and pressed.
            QPointer<QML::CallSettings> callSettings;
            // The call-settings window shows.
            QTRY_VERIFY((callSettings = callSettingsWindow()));
            // Its close button ends the session.
            PRESS(callSettings->view(), "closeButton");
        }
        // Either way the session closes once.
        QTRY_COMPARE(closed.count(), 1);
        // Back at the login window for the next row.
        QVERIFY(readyLoginWindow());
    }

    // What the steps of an opened session leave behind, seen from outside:
    // the objects they make and the connections they make live. Listing a
    // step's name is not enough: each one has to have worked.
    void sessionOpeningStepsTakeEffect()
    {
        using TestSupport::LiveObjects;
        // Counts the close.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // alice signs in.
        signIn(QStringLiteral("alice"), QStringLiteral("alice"));
        // The main window of that session.
        QPointer<QML::MainWindow> main = shownMainWindow();
        // Without a main window the test cannot go on.
        QVERIFY(main);

        // Media engine configurator, contact presence sounds, the factory and
        // the presence-request window: one each for the session.
        QCOMPARE(LiveObjects::countOf("MediaEngineConfigurator"), 1);
        // One contact presence player.
        QCOMPARE(LiveObjects::countOf("Utils::ContactNotification::ContactOnlinePlayer"), 1);
        // One providers factory.
        QCOMPARE(LiveObjects::countOf("Providers::Factory"), 1);
        // One presence-request dialog.
        QCOMPARE(LiveObjects::countOf("QML::PresenceRequestDialog"), 1);
        // The session's location service runs, and hears of the own
        // locations the availability helper publishes.
        QPointer<Vyx::Presence::LocationService> location = m_App->session()->locationService();
        // It exists.
        QVERIFY(location);
        // It has been initialised.
        QVERIFY(location->isInitialized());
        // Counts its end, expected once at the sign-out.
        QSignalSpy locationEnded(location.data(), &Vyx::Presence::LocationService::uninitialized);
        // The count before the signal below.
        const int published = location->ownLocationChanges();
        // The availability helper announces an own location change.
        emit m_App->providersFactory()->getPresenceHelper()->ownLocationChanged();
        // The location service heard it, exactly once.
        QCOMPARE(location->ownLocationChanges(), published + 1);
        // The login window gave way to the main window, which is on screen.
        QTRY_COMPARE(LiveObjects::countOf("QML::LoginWindow"), 0);
        // The main window is on screen.
        QVERIFY(main->isVisible());

        // The communications window manager was initialised with the session:
        // an incoming call shows its pop-up.
        auto popups = [] {
            int shown = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                shown += qobject_cast<QML::CommunicationNotification*>(w) && w->isVisible() ? 1 : 0;
            return shown;
        };
        // No pop-up yet.
        QCOMPARE(popups(), 0);
        // A script on the embedded service.
        Vyx::Service::Script script(service());
        // Filled with the reason if the script line fails.
        QString error;
        // The service sends an incoming call from bob.
        QVERIFY2(script.run(QStringLiteral("incoming-call sip:bob@demo.tavo"), nullptr, &error), qPrintable(error));
        // One pop-up shows.
        QTRY_COMPARE(popups(), 1);

        // Always on Top reaches the main window through the connection the
        // session made, from the window's own menu. (With a communication
        // the bar also has Conversations: the window is made wide enough
        // that Window keeps its place on the bar.)
        main->resize(qMax(main->width(), 600), main->height());
        // Waits until the bar has taken the new width.
        QTRY_VERIFY(TestSupport::menuBarOf(main)->width() >= 600);
        // Not on top to begin with.
        QVERIFY(!main->isAlwaysOnTop());
        // The first choice turns it on.
        CHOOSE(TestSupport::menuBarOf(main), "Window", "Always on Top");
        // The window is on top.
        QTRY_VERIFY(main->isAlwaysOnTop());
        // The second choice turns it off.
        CHOOSE(TestSupport::menuBarOf(main), "Window", "Always on Top");
        // The window is no longer on top.
        QTRY_VERIFY(!main->isAlwaysOnTop());

        // Signs out from the main window's File menu.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // The session closes once.
        QTRY_COMPARE(closed.count(), 1);
        // The location service ended with the session.
        QCOMPARE(locationEnded.count(), 1);
        // The login window is ready again.
        QVERIFY(readyLoginWindow());
        // The pop-up goes with the session.
        QTRY_COMPARE(popups(), 0);
    }

    // Ten sign-ins and sign-outs in one run: after each, the objects of the
    // session are all gone again and no receiver of the program's lasting
    // objects is left over from an earlier session.
    void tenRoundsLeaveNothingBehind()
    {
        // Classes whose live objects are counted in each round; the signed-in and the signed-out
        // counts must be the same in every round.
        const QList<QByteArray> sessionClasses{
            "QML::MainWindow",
            "QML::LoginWindow",
            "QML::CallSettings",
            "QML::ConnectorNotification",
            "QML::PresenceRequestDialog",
            "Vyx::Models::PresenceRequests",
            "Providers::Factory",
            "Providers::ConfigXML",
            "Providers::MediaVolumeHelper",
            "Providers::ProfilePictureHelper",
            "Vyx::MediaEngine::IMediaHandlerAudio",
            "Utils::CommunicationsWindowManager",
            "Vyx::Sessions::SessionManagerBase",
            "Vyx::Contacts::Contacts",
            "Vyx::Presence::PresenceController",
            "Vyx::Presence::PresenceData",
            "Vyx::Models::ContactListModel",
            "Vyx::Controllers::CommsSessionController",
            "Vyx::Controllers::CommunicationSession",
            "Vyx::Actions::Provider",
            "Vyx::Actions::CommsSessionWatcherEnabler",
            "QQuickWidget",
            "QQmlEngine",
            "QQmlComponent",
            "QAction",
            "QMenu",
        };
        // The client, whose signals last across sessions.
        QObject* client = m_App->client();
        // Signals of lasting objects paired with their senders; their receiver counts must not
        // grow from round to round.
        const QList<QPair<QObject*, QByteArray>> lasting{
            {client, SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&))},
            {client, SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&))},
            {client, SIGNAL(sessionError(Vyx::Sessions::SessionManagerBase*, Vyx::Sessions::SessionManagerBase::State,
                                         Vyx::Sessions::SessionManagerBase::Error))},
            {client,
             SIGNAL(sessionStateChange(Vyx::Sessions::SessionManagerBase*, Vyx::Sessions::SessionManagerBase::State))},
            {action(Providers::MenuActionProvider::OpenApplication), SIGNAL(triggered(bool))},
            {action(Providers::MenuActionProvider::SignOut), SIGNAL(triggered(bool))},
            {action(Providers::MenuActionProvider::Exit), SIGNAL(triggered(bool))},
            {action(Providers::MenuActionProvider::AlwaysOnTop), SIGNAL(triggered(bool))},
            {action(Providers::MenuActionProvider::Preferences), SIGNAL(triggered(bool))},
        };
        // One "class=count" line per class and one "objectName signal=count" line per lasting
        // signal, so a failed comparison shows which entry changed.
        auto snapshot = [&] {
            QStringList out;
            for (const QByteArray& name : sessionClasses)
                out << QStringLiteral("%1=%2")
                           .arg(QLatin1String(name))
                           .arg(TestSupport::LiveObjects::countOf(name.constData()));
            // Splits each pair into its sender and its signal.
            for (const auto& [sender, signal] : lasting)
                out << QStringLiteral("%1 %2=%3")
                           .arg(sender->objectName(), QLatin1String(signal))
                           .arg(ReceiverCount::of(sender, signal.constData()));
            return out;
        };
        // Three rounds of posted deletions and events, since one deletion can post more.
        auto settle = [] {
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents();
            }
        };

        // Counts one session per round.
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        // Counts one close per round.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // The snapshots of round 1, against which the later rounds are compared.
        QStringList afterFirst, signedInFirst;
        // The texture count after round 2, the baseline for the check after the loop.
        int texturesAfterSecond = 0;
        // Ten full sign-ins and sign-outs.
        for (int round = 1; round <= 10; ++round) {
            // alice signs in each round.
            signIn(QStringLiteral("alice"), QStringLiteral("alice"));
            // The round's session is the n-th to open.
            QTRY_COMPARE(opened.count(), round);
            // The main window of this round.
            QPointer<QML::MainWindow> main = shownMainWindow();
            // Without a main window there is no menu to sign out from.
            QVERIFY(main);
            // Whatever the opening sent has reached the program.
            QVERIFY(serviceIdle());
            // Deletions and events left by the opening run before counting.
            settle();
            // The snapshot while signed in.
            const QStringList signedIn = snapshot();
            // The main window's documents see the session's helpers.
            QVERIFY(
                main->view()->rootContext()->contextProperty(QStringLiteral("mediaVolumeHelper")).value<QObject*>());
            // And the profile picture helper.
            QVERIFY(
                main->view()->rootContext()->contextProperty(QStringLiteral("profilePictureHelper")).value<QObject*>());
            // Round 1 gives the reference; each later round must match it exactly.
            if (round == 1)
                signedInFirst = signedIn;
            else
                QCOMPARE(signedIn, signedInFirst);

            // Signs out from the main window's File menu.
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
            // The round's close.
            QTRY_COMPARE(closed.count(), round);
            // The login window is ready again.
            QVERIFY(readyLoginWindow());
            // This round's main window is deleted.
            QTRY_VERIFY(main.isNull());
            // Nothing more is on its way.
            QVERIFY(serviceIdle());
            // Leftover deletions run before counting.
            settle();
            // The snapshot while signed out.
            const QStringList signedOut = snapshot();
            // Round 1's signed-out snapshot is the reference for every later round.
            if (round == 1)
                afterFirst = signedOut;
            else
                QCOMPARE(signedOut, afterFirst);
            // Taken after round 2 rather than round 1, so the baseline includes what the first
            // rounds share with later login windows.
            if (round == 2)
                texturesAfterSecond = TestSupport::LiveObjects::countOf("QSGTexture");
        }
        // The closed windows' pictures go with them: what a closing window
        // shares with the new login window may stay, a texture or two a round,
        // never a whole window's pictures (over thirty).
        QVERIFY2(TestSupport::LiveObjects::countOf("QSGTexture") - texturesAfterSecond <= 16,
                 qPrintable(QStringLiteral("%1 textures after round 2, %2 after round 10")
                                .arg(texturesAfterSecond)
                                .arg(TestSupport::LiveObjects::countOf("QSGTexture"))));
        // Nothing of a session is left while signed out.
        for (const QByteArray& name : {QByteArray("QML::MainWindow"), QByteArray("Providers::Factory"),
                                       QByteArray("Utils::CommunicationsWindowManager")})
            QCOMPARE(TestSupport::LiveObjects::countOf(name.constData()), 0);
    }

    // The service announces a new version: the boxes are answered by their
    // buttons; the program quits (the event loop returns 0) after Close of
    // a mandatory one and after Yes, and goes on after No.
    void newVersionNotice_data()
    {
        // Whether the announced version is mandatory.
        QTest::addColumn<bool>("mandatory");
        // The button pressed on the first box, as a QDialogButtonBox value.
        QTest::addColumn<int>("answer");
        // The box titles the timer must answer, in order.
        QTest::addColumn<QStringList>("boxes");
        // Whether the download address reaches the desktop.
        QTest::addColumn<bool>("opened");
        // Whether the program quits.
        QTest::addColumn<bool>("quits");
        // Close on a mandatory version: one box, no download, the program quits.
        QTest::newRow("mandatory, Close")
            << true << int(QDialogButtonBox::Close) << QStringList{QStringLiteral("New Mandatory Version Available")}
            << false << true;
        // Yes on a mandatory version: a second "New Version" box follows, the address is opened
        // and the program quits.
        QTest::newRow("mandatory, Yes") << true << int(QDialogButtonBox::Yes)
                                        << QStringList{QStringLiteral("New Mandatory Version Available"),
                                                       QStringLiteral("New Version")}
                                        << true << true;
        // No on an optional version: one box, nothing opened, the program goes on.
        QTest::newRow("optional, No") << false << int(QDialogButtonBox::No)
                                      << QStringList{QStringLiteral("New Version Available")} << false << false;
        // Yes on an optional version: as with a mandatory Yes.
        QTest::newRow("optional, Yes") << false << int(QDialogButtonBox::Yes)
                                       << QStringList{QStringLiteral("New Version Available"),
                                                      QStringLiteral("New Version")}
                                       << true << true;
    }

    // The notice arrives inside a nested event loop, and the loop's return code tells whether the
    // program quit.
    void newVersionNotice()
    {
        // Mandatory or optional.
        QFETCH(bool, mandatory);
        // The button for the first box.
        QFETCH(int, answer);
        // The titles expected to be answered.
        QFETCH(QStringList, boxes);
        // Whether the address is opened.
        QFETCH(bool, opened);
        // Whether the program quits.
        QFETCH(bool, quits);
        // The address announced with the version.
        const QUrl url(QStringLiteral("https://demo.tavo/download/tavo-setup"));
        // Earlier answers do not carry into this row.
        m_AnswerWith.clear();
        // Both first-box titles get the row's answer.
        m_AnswerWith.insert(QStringLiteral("New Mandatory Version Available"),
                            QDialogButtonBox::StandardButton(answer));
        // The optional box's title gets the same answer.
        m_AnswerWith.insert(QStringLiteral("New Version Available"), QDialogButtonBox::StandardButton(answer));
        // The follow-up box after Yes is answered with Ok.
        m_AnswerWith.insert(QStringLiteral("New Version"), QDialogButtonBox::Ok);
        // Earlier answers do not count here.
        m_Answered.clear();
        // Addresses from earlier rows do not count.
        m_OpenedUrls.clear();

        // The notice comes from the service, as it would at any time. Once the
        // program has handled it, a program that goes on leaves the event
        // loop with 7; one that quit has left it with 0 before.
        // (The receiver goes with this function: a call still queued when the
        // program quit is dropped.)
        QObject afterNotice;
        // Queued, so the exit with 7 runs only after the program has finished handling the notice.
        connect(
            m_App->client(), &Vyx::Client::newVersionFound, &afterNotice, [] { QCoreApplication::exit(7); },
            Qt::QueuedConnection);
        // Sent after exec() below has started its loop, from the service, as it would come at any
        // time.
        QTimer::singleShot(0, m_App, [this, mandatory, url] { service()->announceNewVersion(mandatory, url); });
        // Ends the loop with 99 if nothing else does, so a hang fails the comparison instead of
        // blocking the run.
        QTimer watchdog;
        // Fires once.
        watchdog.setSingleShot(true);
        // 99 matches neither expected code.
        connect(&watchdog, &QTimer::timeout, m_App, [] { QCoreApplication::exit(99); });
        // Twenty seconds.
        watchdog.start(20000);
        // Runs the application's event loop until something exits it; the answering timer keeps
        // clicking the boxes meanwhile.
        const int code = QApplication::exec();
        // Cleared so the timer stops answering these titles in later tests.
        m_AnswerWith.clear();
        // The boxes answered, in order.
        QCOMPARE(m_Answered, boxes);
        // The address was opened or not, as the row says.
        QCOMPARE(m_OpenedUrls.contains(url), opened);
        // 0 when the program quit, 7 when it went on.
        QCOMPARE(code, quits ? 0 : 7);
    }

    void ctrlQLeavesTheEventLoopWithZero()
    {
        // The test starts at a login window ready for a sign-in.
        QML::LoginWindow* login = readyLoginWindow();
        // Without a login window the test cannot go on.
        QVERIFY(login);
        // The shortcut reaches the window only while it is the active one.
        QVERIFY(TestSupport::activate(login));
        // Counts the client's quit signal.
        QSignalSpy quitting(m_App->client(), SIGNAL(quit()));
        // The key is pressed once the loop below has started.
        QTimer::singleShot(0, m_App, [login] { QTest::keyClick(login->view(), Qt::Key_Q, Qt::ControlModifier); });
        // Ends the loop with 99 if the key does not, so a hang fails the comparison instead of
        // blocking the run.
        QTimer watchdog;
        // Fires once.
        watchdog.setSingleShot(true);
        // 99 is not the expected code.
        connect(&watchdog, &QTimer::timeout, m_App, [] { QCoreApplication::exit(99); });
        // Twenty seconds.
        watchdog.start(20000);
        // Ctrl+Q leaves the event loop with 0.
        QCOMPARE(QApplication::exec(), 0);
        // The client announced the quit once.
        QCOMPARE(quitting.count(), 1);
    }
};

int main(int argc, char** argv)
{
    // Every object of the run is counted (the sign-in rounds).
    TestSupport::LiveObjects::install();
    // The counting was installed before this call, so objects made while the program starts are
    // counted as well.
    return TestSupport::runInProgram<TestSession>(argc, argv);
}

#include "tst_e2e_session.moc"
