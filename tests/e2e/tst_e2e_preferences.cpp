// The Preferences window in the running program, opened the way a person
// does: the login window's link, File > Preferences and its shortcut after
// sign-in; OK, Cancel and a second request; the window at sign-out.

#include "Dialogs/preferences_window.h"
#include "Preferences/preferences_watcher.h"
#include "Providers/menu_action_provider.h"
#include "application/application.h"
#include "application/application_commands.h"
#include "application/program.h"
#include "application/startup_sequence.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// Each case starts at the login window with no Preferences window open, and `cleanup` restores
// that state afterwards, so cases can run in any order against one running program.
class TestPreferencesE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestPreferencesE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    static QTabWidget* tabsOf(QWidget* window)
    {
        return window->findChild<QTabWidget*>(QStringLiteral("preferencesTabs"));
    }

    // Returns an empty string when the window has no tab widget or no current page, so a
    // comparison against a tab name fails instead of dereferencing null.
    static QString currentTab(QWidget* window)
    {
        QTabWidget* tabs = tabsOf(window);
        return tabs && tabs->currentWidget() ? tabs->currentWidget()->objectName() : QString();
    }

    // Clicks a tab's title in the tab bar.
    static void clickTab(QWidget* window, const QString& objectName)
    {
        QTabWidget* tabs = tabsOf(window);
        // When no page has that object name, `findChild` gives null and `indexOf` gives -1; the
        // `QVERIFY` then records the failure and returns from this helper only, not from the
        // calling test.
        const int index = tabs->indexOf(tabs->findChild<QWidget*>(objectName));
        QVERIFY(index >= 0);
        // Clicks the centre of the tab's title, so the change goes through the tab bar's mouse
        // handling as a person's would, not through `setCurrentIndex`.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
    }

    // `initTestCase` checks this is non-null once, so the spies in later cases can attach to it.
    Preferences::Watcher* watcher() const { return m_App->startupSequence()->preferencesWatcher(); }

    // The order matters: the main window must be gone, then the login window ready, then the
    // session cleared, before the next case signs in again.
    void signOut(QML::MainWindow* main)
    {
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        QTRY_VERIFY(!m_App->client()->currentSession());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        QVERIFY(watcher());
    }

    void cleanup()
    {
        // The scripted scenario is dropped before checking that the service is idle, so a running
        // script cannot keep it busy.
        m_Scenario.reset();
        QVERIFY(serviceIdle());
        if (QPointer<Dialogs::PreferencesWindow> window = m_App->commands()->preferencesWindow()) {
            window->close();
            // The guarded pointer turning null shows the window is destroyed on close, not merely
            // hidden; the next case then gets a fresh window.
            QTRY_VERIFY(window.isNull());
        }
        if (QPointer<QML::MainWindow> main = m_App->mainWindow())
            signOut(main);
    }

    // Before sign-in the link opens the Proxy tab alone; pressing it again
    // raises the same window; Cancel writes nothing.
    void loginWindowLinkOpensProxy()
    {
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QVERIFY(TestSupport::activate(login));
        // The spy is attached before the press, so a change emitted merely by opening the window
        // would also be counted.
        QSignalSpy notified(watcher(), &Preferences::Watcher::preferencesChanged);
        PRESS(login->view(), "preferencesLink");
        QPointer<Dialogs::PreferencesWindow> window;
        // The double parentheses make the assignment the condition; it is retried until
        // `shownPreferences` yields a window, which stays in `window` for the checks below.
        QTRY_VERIFY((window = shownPreferences()));
        QCOMPARE(window->windowTitle(), QStringLiteral("Preferences"));
        QCOMPARE(currentTab(window), QStringLiteral("proxyTab"));
        QTabWidget* tabs = tabsOf(window);
        // Before sign-in only some pages apply; each disabled tab is checked separately, and its
        // name is the failure message.
        for (const char* name : {"audioTab", "videoTab", "credentialsTab", "addinsTab"})
            QVERIFY2(!tabs->isTabEnabled(tabs->indexOf(tabs->findChild<QWidget*>(name))), name);

        QVERIFY(TestSupport::activate(login));
        // A second press must raise the window already open: the active window and the one
        // `commands` holds both equal the first.
        PRESS(login->view(), "preferencesLink");
        QTRY_COMPARE(QApplication::activeWindow(), window.data());
        QCOMPARE(m_App->commands()->preferencesWindow(), window.data());

        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
        // Flushes queued events, so a queued `preferencesChanged` would already be counted when
        // the count is compared with 0.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(notified.count(), 0);
    }

    // What the user typed into the login window stays there when the
    // preferences opened from it are saved (a saved proxy, say, before
    // signing in).
    void typedCredentialsSurviveSavedPreferences()
    {
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QVERIFY(TestSupport::activate(login));
        QString problem
            = TestSupport::typeInto(login->view(), QStringLiteral("usernameCombo"), QStringLiteral("alice"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Tab moves focus from the username combo to the password field before typing there.
        QTest::keyClick(login->view(), Qt::Key_Tab);
        problem = TestSupport::typeInto(login->view(), QStringLiteral("passwordField"), QStringLiteral("alice"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(login->username(), QStringLiteral("alice"));
        QTRY_COMPARE(login->password(), QStringLiteral("alice"));

        QSignalSpy notified(watcher(), &Preferences::Watcher::preferencesChanged);
        PRESS(login->view(), "preferencesLink");
        QPointer<Dialogs::PreferencesWindow> window;
        QTRY_VERIFY((window = shownPreferences()));
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
        QTRY_VERIFY(notified.count() > 0);
        // Any queued reaction to the saved preferences runs before the typed values are compared,
        // so a late reset of the fields would be caught.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(login->username(), QStringLiteral("alice"));
        QCOMPARE(login->password(), QStringLiteral("alice"));
        // And it signs in with them.
        QVERIFY(TestSupport::activate(login));
        const QString button = QStringLiteral("signInButton");
        // Retried until `clickable` reports no problem (an empty string); the message repeats the
        // call so the failure shows the current reason.
        QTRY_VERIFY2(TestSupport::clickable(login->view(), TestSupport::findItem(login->view(), button)).isEmpty(),
                     qPrintable(TestSupport::clickable(login->view(), TestSupport::findItem(login->view(), button))));
        problem = TestSupport::clickItem(login->view(), button);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY_WITH_TIMEOUT(m_App->mainWindow() && m_App->mainWindow()->isVisible(), 15000);
        // Accepts any session username that begins with "alice".
        QVERIFY2(m_App->client()->currentSession()->getUsername().startsWith(QStringLiteral("alice")),
                 qPrintable(m_App->client()->currentSession()->getUsername()));
    }

    // The window opened before sign-in shows the pages of no session: the
    // sign-in closes it.
    void signingInClosesTheLoginWindowsPreferences()
    {
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QVERIFY(TestSupport::activate(login));
        PRESS(login->view(), "preferencesLink");
        QPointer<Dialogs::PreferencesWindow> window;
        QTRY_VERIFY((window = shownPreferences()));
        QVERIFY(TestSupport::activate(login));
        // Signs in while the login window's Preferences window is still open.
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_VERIFY(window.isNull());
    }

    // Values of "tab" that name no page open General.
    void hostilePageOpensGeneral_data()
    {
        // Text, negative, too large, and 64-bit values; only the text "2" names a real page.
        QTest::addColumn<QVariant>("tab");
        QTest::newRow("text") << QVariant(QStringLiteral("audio"));
        QTest::newRow("-5") << QVariant(-5);
        QTest::newRow("-1") << QVariant(-1);
        QTest::newRow("6") << QVariant(6);
        QTest::newRow("7") << QVariant(7);
        QTest::newRow("99") << QVariant(99);
        QTest::newRow("huge") << QVariant(Q_INT64_C(9223372036854775807));
        // 4294967298 is 2^32 + 2, so a conversion that kept only the low 32 bits would give page
        // 2; the expected page is still 0.
        QTest::newRow("past the int range") << QVariant(Q_INT64_C(4294967298));
        QTest::newRow("number as text") << QVariant(QStringLiteral("2"));
    }

    void hostilePageOpensGeneral()
    {
        QFETCH(QVariant, tab);
        QAction* preferences = action(Providers::MenuActionProvider::Preferences);
        preferences->setProperty("tab", tab);
        preferences->trigger();
        // Compares the text form. For "2", `toString` gives "2", so page 2 is expected. For -5 it
        // gives "-5" and for 6 it gives "6", so page 0 (General) is expected.
        const int expected = tab.toString() == QLatin1String("2") ? 2 : 0;
        QCOMPARE(m_App->commands()->lastPreferencesPage(), expected);
        // The request consumes the property; otherwise a stale value would steer the next trigger
        // of the same action.
        QVERIFY(!preferences->property("tab").isValid());
        // A rejected page value still opens the window rather than refusing the request.
        QTRY_VERIFY(shownPreferences());
    }

    // After sign-in File > Preferences opens General; a second request
    // raises the open window on the tab the user chose; OK closes it and
    // the listeners hear one change.
    void filePreferencesAfterSignIn()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(TestSupport::activate(main));
        QSignalSpy notified(watcher(), &Preferences::Watcher::preferencesChanged);
        CHOOSE(TestSupport::menuBarOf(main), "File", "Preferences...");
        QPointer<Dialogs::PreferencesWindow> window;
        QTRY_VERIFY((window = shownPreferences()));
        QCOMPARE(currentTab(window), QStringLiteral("generalTab"));
        QTabWidget* tabs = tabsOf(window);
        // After sign-in every page is enabled, unlike before sign-in.
        for (int i = 0; i < tabs->count(); ++i)
            QVERIFY(tabs->isTabEnabled(i));
        clickTab(window, QStringLiteral("credentialsTab"));
        QCOMPARE(currentTab(window), QStringLiteral("credentialsTab"));

        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "File", "Preferences...");
        QTRY_COMPARE(QApplication::activeWindow(), window.data());
        QCOMPARE(m_App->commands()->preferencesWindow(), window.data());
        // The second request keeps the tab the user chose instead of resetting to General.
        QCOMPARE(currentTab(window), QStringLiteral("credentialsTab"));

        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
        // Waits for the single change that OK produces; the flush and the repeated check then
        // prove no queued second notification follows.
        QTRY_COMPARE(notified.count(), 1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(notified.count(), 1);
    }

    // Ctrl+, opens General: on the main window alone, and while a call's
    // window (which has a menu bar with Preferences of its own) is open, in
    // either window.
    void shortcutOpensGeneral_data()
    {
        QTest::addColumn<bool>("withCall");
        QTest::addColumn<bool>("inCallWindow");
        QTest::newRow("the main window alone") << false << false;
        QTest::newRow("the main window beside a call's") << true << false;
        QTest::newRow("the call's window") << true << true;
    }

    void shortcutOpensGeneral()
    {
        QFETCH(bool, withCall);
        QFETCH(bool, inCallWindow);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<QWidget> target = main.data();
        if (withCall) {
            QVERIFY(play(QStringLiteral("call bob\n")));
            // The lambda is called at once on each retry of `QTRY_VERIFY`; it succeeds as soon as
            // any visible communications window exists, and moves `target` to that window only in
            // the call-window row.
            QTRY_VERIFY(([&target, inCallWindow] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->inherits("QML::CommunicationsWindow") && w->isVisible()) {
                        if (inCallWindow)
                            target = w;
                        return true;
                    }
                return false;
            }()));
        }
        // The shortcut goes to whichever window is active, so the target is activated first.
        QVERIFY(TestSupport::activate(target));
        // The same Ctrl+Comma must reach General whether the main window or the call's window,
        // with its own Preferences entry, receives it.
        QTest::keyClick(target, Qt::Key_Comma, Qt::ControlModifier);
        QPointer<Dialogs::PreferencesWindow> window;
        QTRY_VERIFY((window = shownPreferences()));
        QCOMPARE(currentTab(window), QStringLiteral("generalTab"));
    }

    // The window goes at sign-out.
    void signOutClosesTheWindow()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "File", "Preferences...");
        QPointer<Dialogs::PreferencesWindow> window;
        QTRY_VERIFY((window = shownPreferences()));
        // The main window is activated again because its File menu is driven for the sign-out.
        QVERIFY(TestSupport::activate(main));
        signOut(main);
        // Accepts the window either destroyed or only hidden.
        QTRY_VERIFY(window.isNull() || !window->isVisible());
    }
};

int main(int argc, char** argv)
{
    // Runs the test class inside the program's own start-up, so the cases drive the real
    // application objects.
    return TestSupport::runInProgram<TestPreferencesE2E>(argc, argv);
}

#include "tst_e2e_preferences.moc"
