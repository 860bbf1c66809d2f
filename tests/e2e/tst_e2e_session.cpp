// Drives the real application object headless: start-up, sign-in, sign-out,
// errors, a forced sign-out and exit, against the embedded service.

#include "Dialogs/message_window.h"
#include "Providers/menu_action_provider.h"
#include "application/application.h"
#include "libqml/components/callsettings/call_settings.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/style/qml_style.h"

#include <Vyx/Client.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TestSession : public QObject
{
    Q_OBJECT

public:
    explicit TestSession(Application* app)
        : m_App(app)
    {
    }

private:
    QAction* action(int id) const { return m_App->menuActionProvider()->getAction(id); }

    // Every message window on screen with the given object name.
    static QList<Dialogs::MessageWindow*> messages(const QString& name)
    {
        QList<Dialogs::MessageWindow*> out;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<Dialogs::MessageWindow*>(w);
            if (box && box->isVisible() && box->objectName() == name)
                out << box;
        }
        return out;
    }

    static void closeAllMessages()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
                box->close();
        }
        QCoreApplication::processEvents();
    }

    bool signIn(const QString& user, const QString& password)
    {
        QML::LoginWindow* login = m_App->loginWindow();
        if (!login)
            return false;
        login->setUsername(user);
        login->setPassword(password);
        login->onSigninClicked();
        return true;
    }

    Application* m_App;
    // The blocking notices of a sign-out by the service are answered from
    // the event loop; their titles are kept in order.
    QTimer m_Answer;
    QStringList m_Answered;
    bool m_RefuseQuestions = false;

private slots:
    void initTestCase()
    {
        connect(&m_Answer, &QTimer::timeout, this, [this] {
            const QStringList blocking{QStringLiteral("Forced Logout"), QStringLiteral("Credentials Changed"),
                                       QStringLiteral("E911 Disclosure")};
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<Dialogs::MessageWindow*>(w);
                if (box && box->isVisible() && !box->isAnswered() && blocking.contains(box->windowTitle())) {
                    m_Answered << box->windowTitle();
                    QPushButton* cancel = box->buttonBox()->button(QDialogButtonBox::Cancel);
                    if (m_RefuseQuestions && cancel)
                        cancel->click();
                    else
                        box->acceptAndClose();
                }
            }
        });
        m_Answer.start(20);

        QVERIFY(m_App->initialize());
        QTRY_VERIFY(m_App->loginWindow() && m_App->loginWindow()->isVisible());
        QVERIFY(m_App->mainWindow().isNull());
        QVERIFY(m_App->config() != nullptr);
    }

    void signInSignOutAndSignInAgain()
    {
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));

        QPointer<QML::LoginWindow> firstLogin = m_App->loginWindow();
        QVERIFY(signIn(QStringLiteral("alice"), QStringLiteral("alice")));
        QTRY_COMPARE(opened.count(), 1);
        QPointer<QML::MainWindow> firstMain = m_App->mainWindow();
        QVERIFY(firstMain);
        QTRY_VERIFY(firstMain->isVisible());
        QTRY_VERIFY(firstLogin.isNull());
        QVERIFY(m_App->loginWindow() == nullptr);
        QPointer<Vyx::Sessions::SessionManagerBase> firstSession = m_App->client()->currentSession();
        QVERIFY(firstSession);
        QCOMPARE(firstMain->userName(), QStringLiteral("alice@demo.tavo"));

        // Sign Out: the main window goes at once, the login window comes back.
        action(Providers::MenuActionProvider::SignOut)->trigger();
        QVERIFY(firstMain.isNull());
        QVERIFY(m_App->loginWindow());
        QTRY_COMPARE(closed.count(), 1);
        QTRY_VERIFY(m_App->loginWindow() && m_App->loginWindow()->isVisible());
        QTRY_VERIFY(firstSession.isNull());
        QCOMPARE(m_App->loginWindow()->loginState(), int(QML::LoginWindow::None));

        // Nothing of the first session survives into the second.
        QPointer<QML::LoginWindow> secondLogin = m_App->loginWindow();
        QVERIFY(signIn(QStringLiteral("alice"), QStringLiteral("alice")));
        QTRY_COMPARE(opened.count(), 2);
        QTRY_VERIFY(secondLogin.isNull());
        QVERIFY(m_App->mainWindow());
        QVERIFY(m_App->mainWindow() != firstMain);
        int mainWindows = 0, loginWindows = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            mainWindows += w->inherits("QML::MainWindow");
            loginWindows += w->inherits("QML::LoginWindow");
        }
        QCOMPARE(mainWindows, 1);
        QTRY_COMPARE(loginWindows, 0);

        action(Providers::MenuActionProvider::SignOut)->trigger();
        QTRY_COMPARE(closed.count(), 2);
        QTRY_VERIFY(m_App->loginWindow() && m_App->loginWindow()->isVisible());
    }

    void wrongPasswordShowsItsMessageAndKeepsTheLoginWindowUsable()
    {
        QSignalSpy errors(m_App->client(), SIGNAL(sessionError(Vyx::Sessions::SessionManagerBase*,
                                                                Vyx::Sessions::SessionManagerBase::State,
                                                                Vyx::Sessions::SessionManagerBase::Error)));
        QVERIFY(signIn(QStringLiteral("alice"), QStringLiteral("wrong")));
        QTRY_COMPARE(errors.count(), 1);
        QTRY_COMPARE(messages(QStringLiteral("sessionErrorMessage")).size(), 1);
        Dialogs::MessageWindow* box = messages(QStringLiteral("sessionErrorMessage")).first();
        QCOMPARE(box->windowTitle(), QStringLiteral("Invalid User"));
        QCOMPARE(box->text(), QStringLiteral("Authentication failed"));
        QVERIFY(m_App->mainWindow().isNull());
        QTRY_COMPARE(m_App->loginWindow()->loginState(), int(QML::LoginWindow::None));
        closeAllMessages();

        // The same window signs in right afterwards.
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        QVERIFY(signIn(QStringLiteral("alice"), QStringLiteral("alice")));
        QTRY_COMPARE(opened.count(), 1);
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        action(Providers::MenuActionProvider::SignOut)->trigger();
        QTRY_COMPARE(closed.count(), 1);
        QTRY_VERIFY(m_App->loginWindow() && m_App->loginWindow()->isVisible());
    }

    void typedNamesWithStrayAtSignsAreRefusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("two at signs") << QStringLiteral("a@b@c");
        QTest::newRow("trailing at sign") << QStringLiteral("alice@");
        QTest::newRow("only an at sign") << QStringLiteral("@");
    }

    void typedNamesWithStrayAtSignsAreRefusedBeforeAnythingIsSent()
    {
        QFETCH(QString, typed);
        QSignalSpy states(m_App->client(), SIGNAL(sessionStateChange(Vyx::Sessions::SessionManagerBase*,
                                                                      Vyx::Sessions::SessionManagerBase::State)));
        QSignalSpy errors(m_App->client(), SIGNAL(sessionError(Vyx::Sessions::SessionManagerBase*,
                                                                Vyx::Sessions::SessionManagerBase::State,
                                                                Vyx::Sessions::SessionManagerBase::Error)));
        Vyx::Utils::Credentials::CredentialsManager* manager = m_App->client()->getCredentialsManager();
        const QString loginBefore = manager->getLoginUsername();
        const int storedBefore = manager->getAllCredentials(manager->loginType()).size();

        QVERIFY(signIn(typed, QStringLiteral("secret")));
        QML::LoginWindow* login = m_App->loginWindow();
        QTRY_VERIFY(!login->signinError().isEmpty());
        QTRY_COMPARE(login->loginState(), int(QML::LoginWindow::None));
        QTest::qWait(50);
        QCOMPARE(states.count(), 0);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(manager->getLoginUsername(), loginBefore);
        QCOMPARE(manager->getAllCredentials(manager->loginType()).size(), storedBefore);

        // Typing another name clears the message.
        login->setUsername(QStringLiteral("alice"));
        QVERIFY(login->signinError().isEmpty());
    }

    void fullUserNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("full");
        QTest::addColumn<bool>("noDomain");
        QTest::newRow("no domain") << "alice" << "alice" << true;
        QTest::newRow("one at sign") << "alice@demo.tavo" << "alice@demo.tavo" << false;
        QTest::newRow("empty user") << "@demo.tavo" << "@demo.tavo" << false;
    }

    void fullUserNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, full);
        QFETCH(bool, noDomain);
        bool none = !noDomain;
        QVERIFY(Application::userNameProblem(typed).isEmpty());
        QCOMPARE(Application::fullUserName(typed, &none), full);
        QCOMPARE(none, noDomain);
    }

    void forcedSignOutReturnsToTheLoginWindow_data()
    {
        QTest::addColumn<bool>("authorization");
        QTest::addColumn<QString>("notice");
        QTest::newRow("signed in elsewhere") << false << QStringLiteral("Forced Logout");
        QTest::newRow("credentials changed") << true << QStringLiteral("Credentials Changed");
    }

    void forcedSignOutReturnsToTheLoginWindow()
    {
        QFETCH(bool, authorization);
        QFETCH(QString, notice);
        m_Answered.clear();
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        QVERIFY(signIn(QStringLiteral("alice"), QStringLiteral("alice")));
        QTRY_COMPARE(opened.count(), 1);
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        QVERIFY(main);

        Vyx::Service::Script script(m_App->client()->service());
        QVERIFY((authorization ? script.failDapiAuthorization() : script.forceSignout()) > 0);
        QTRY_VERIFY(main.isNull());
        QTRY_COMPARE(closed.count(), 1);
        QTRY_VERIFY(m_App->loginWindow() && m_App->loginWindow()->isVisible());
        // The sign-out ran first; its message came afterwards and stayed
        // until answered.
        QTRY_COMPARE(m_Answered, QStringList{notice});
        // Signed out by the service: no automatic sign-in afterwards.
        QTest::qWait(50);
        QCOMPARE(opened.count(), 1);
        closeAllMessages();
    }

    void emergencyDisclosureComesBeforeTheSession_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }

    void emergencyDisclosureComesBeforeTheSession()
    {
        QFETCH(bool, accept);
        m_Answered.clear();
        m_RefuseQuestions = !accept;
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        QSignalSpy errors(m_App->client(), SIGNAL(sessionError(Vyx::Sessions::SessionManagerBase*,
                                                                Vyx::Sessions::SessionManagerBase::State,
                                                                Vyx::Sessions::SessionManagerBase::Error)));
        QVERIFY(signIn(QStringLiteral("frank"), QStringLiteral("frank")));
        QTRY_COMPARE(m_Answered, QStringList{QStringLiteral("E911 Disclosure")});
        if (accept) {
            QTRY_COMPARE(opened.count(), 1);
            QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
            action(Providers::MenuActionProvider::SignOut)->trigger();
            QTRY_COMPARE(closed.count(), 1);
        } else {
            // Refused: no session, and the login window can sign in again.
            QTRY_VERIFY(errors.count() > 0 || m_App->loginWindow()->loginState() == int(QML::LoginWindow::None));
            QTRY_COMPARE(m_App->loginWindow()->loginState(), int(QML::LoginWindow::None));
            QCOMPARE(opened.count(), 0);
        }
        m_RefuseQuestions = false;
        QTRY_VERIFY(m_App->loginWindow() && m_App->loginWindow()->isVisible());
        closeAllMessages();
    }

    void callSettingsOnlyAccountGetsOnlyItsWindow()
    {
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        QVERIFY(signIn(QStringLiteral("carol"), QStringLiteral("carol")));
        QTRY_COMPARE(opened.count(), 1);

        QPointer<QML::CallSettings> callSettings;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<QML::CallSettings*>(w))
                callSettings = window;
        QVERIFY(callSettings);
        QTRY_VERIFY(callSettings->isVisible());
        QVERIFY(m_App->mainWindow().isNull());
        QTRY_VERIFY(!m_App->loginWindow() || !m_App->loginWindow()->isVisible());

        // Closing the window signs out.
        callSettings->close();
        QTRY_VERIFY(callSettings.isNull());
        QTRY_COMPARE(closed.count(), 1);
        QTRY_VERIFY(m_App->loginWindow() && m_App->loginWindow()->isVisible());
    }

    void secondStartMessageActivatesTheLoginWindow()
    {
        m_App->loginWindow()->hide();
        m_App->onMessageReceived(QStringLiteral("activate!"));
        QVERIFY(!m_App->loginWindow()->isVisible());
        m_App->loginWindow()->show();
        m_App->onMessageReceived(QStringLiteral("ACTIVATE!"));
        QVERIFY(m_App->loginWindow()->isVisible());
    }

    void exitLeavesTheEventLoopWithZero()
    {
        QSignalSpy quitting(m_App->client(), SIGNAL(quit()));
        QTimer::singleShot(0, m_App, [this] { action(Providers::MenuActionProvider::Exit)->trigger(); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, m_App, [] { QCoreApplication::exit(99); });
        watchdog.start(20000);
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(quitting.count(), 1);
    }
};

int main(int argc, char** argv)
{
    qputenv("TAVO_SERVICE_DELAY_SCALE", "0");
    Application app(argc, argv);
    QML::Style style;
    TestSession test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_session.moc"
