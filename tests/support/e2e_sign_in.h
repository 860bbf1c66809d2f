#pragma once

// The first steps of an end-to-end test on the real application object:
// waiting for the login window, and signing in the way a person does.

#include "Dialogs/message_window.h"
#include "Dialogs/preferences_window.h"
#include "Providers/menu_action_provider.h"
#include "Widgets/Notifications/communication_notification.h"
#include "application/application.h"
#include "application/application_commands.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/contactcard/contact_card.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "demo_credentials.h"
#include "ui_driver.h"

#include <Vyx/Backend/Session.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

#include <memory>

namespace TestSupport {

// The main of an end-to-end test: the real program's start, without the
// single-instance check, without the simulated network delays, and with the
// start-up sequence left to the test functions, which run `Test` on the
// application object.
template <class Test>
int runInProgram(int argc, char** argv)
{
    qputenv("TAVO_SERVICE_DELAY_SCALE", "0");
    Program::Options options;
    options.singleInstance = false;
    options.initialize = false;
    options.run = [&argc, argv](Application& app) {
        Test test(&app);
        return QTest::qExec(&test, argc, argv);
    };
    return Program::main(argc, argv, options);
}

// Whether the session signed in last is still open or closing: the client
// refuses a sign-in meanwhile, and its close resets the login window's
// fields.
inline bool previousSessionOpen(Application* app)
{
    Vyx::Sessions::SessionManagerBase* session = app->client() ? app->client()->currentSession() : nullptr;
    const Vyx::Backend::Session* running = session ? session->backendSession() : nullptr;
    return running && running->wasOpened() && !running->isFinished();
}

// Whether the login window's fields have faded in (after a sign-in or a
// sign-out they come back over some 600 ms, and take no click meanwhile).
inline bool fieldsShown(QML::LoginWindow* login)
{
    QQuickItem* fields = findItem(login->view(), QStringLiteral("fields"));
    return fields && fields->opacity() >= 1.0;
}

// The login window once it is on screen and ready for a sign-in, or null
// after ten seconds. A sign-out shows the login window at once, in its
// signing-out look while the session is still closing: it is ready once the
// session has closed.
inline QML::LoginWindow* readyLoginWindow(Application* app)
{
    QML::LoginWindow* login = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            login = app->loginWindow();
            return login && login->isVisible() && login->loginState() == QML::LoginWindow::None
                   && login->view()->rootObject()->property("state").toString() == QLatin1String("signin")
                   && fieldsShown(login) && !previousSessionOpen(app);
        },
        10000);
    return login && login->isVisible() ? login : nullptr;
}

// Chooses File > Sign Out on the menu bar of `main` and waits for the
// login window: empty, or what went wrong.
inline QString signOutFrom(QWidget* main, Application* app)
{
    const QString problem = chooseMenuEntry(menuBarOf(main), QStringLiteral("File"), QStringLiteral("Sign Out"));
    if (!problem.isEmpty())
        return QStringLiteral("File > Sign Out: ") + problem;
    return readyLoginWindow(app) ? QString() : QStringLiteral("no login window after signing out");
}

// Signs out as a person would, by File > Sign Out in the main window's menu
// bar, and waits until the login window is ready again. True when no main
// window is open (nothing to do) or the sign-out ended at the login window;
// a problem with the menu is printed.
inline bool signOutByMenu(Application* app)
{
    QPointer<QML::MainWindow> main = app->mainWindow();
    if (!main)
        return true;
    const QString problem = signOutFrom(main, app);
    if (!problem.isEmpty()) {
        qWarning() << problem;
        return false;
    }
    return true;
}

// Signed in is the main window and the team-telephony window beside it:
// that one comes a few passes later, and showing it moves the focus on a
// platform that activates every window it shows (the offscreen one).
inline void waitForBlfWindowPlaced(const QPointer<QML::MainWindow>& main)
{
    if (!QTest::qWaitFor([main] { return !main || main->isBlfWindowPlaced(); }, 10000))
        qWarning("The team-telephony window was not placed beside the main window");
}

// Types the user name and password into the login window and presses Sign
// In; the main window once it shows, or null.
// Types the user name and password into the login window, by keys; true
// once Sign In takes a click (both fields have reached the document, which a
// loaded machine may take a while to do).
inline bool typeAccount(QML::LoginWindow* login, const QString& user, const QString& password)
{
    typeInto(login->view(), QStringLiteral("usernameCombo"), user);
    QTest::keyClick(login->view(), Qt::Key_Tab);
    typeInto(login->view(), QStringLiteral("passwordField"), password);
    return QTest::qWaitFor(
        [login] { return clickable(login->view(), findItem(login->view(), QStringLiteral("signInButton"))).isEmpty(); },
        10000);
}

// Types the account and presses Sign In once, for a sign-in that may fail;
// true once the click was taken.
inline bool clickSignIn(Application* app, const QString& user, const QString& password)
{
    QML::LoginWindow* login = readyLoginWindow(app);
    return login && typeAccount(login, user, password)
           && clickItem(login->view(), QStringLiteral("signInButton")).isEmpty();
}

inline QPointer<QML::MainWindow> pressSignIn(Application* app, const QString& user, const QString& password)
{
    QML::LoginWindow* login = readyLoginWindow(app);
    if (!login)
        return nullptr;
    (void)typeAccount(login, user, password);
    const QString button = QStringLiteral("signInButton");
    const auto signedIn = [app] { return app->mainWindow() && app->mainWindow()->isVisible(); };
    // A click that starts nothing is said with the login window's state and
    // pressed once more, as a person would; a second one that starts nothing
    // fails the test. (A click while the previous session was still closing
    // did that: readyLoginWindow now waits for its close.)
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString problem = clickItem(login->view(), button);
        if (!problem.isEmpty()) {
            qWarning() << "Sign In:" << problem;
            return nullptr;
        }
        if (QTest::qWaitFor(signedIn, 10000))
            break;
        QPointer<QML::LoginWindow> still = app->loginWindow();
        qWarning() << "Sign In started no session in 10 s; login window"
                   << (still ? still->view()->rootObject()->property("state").toString() : QStringLiteral("gone"))
                   << "state" << (still ? still->loginState() : -1) << "error"
                   << (still ? still->signinError() : QString());
        if (!still || still != login)
            break;
    }
    return app->mainWindow();
}

// Signs in as pressSignIn does; the main window once it shows with the
// team-telephony window beside it, or null.
inline QPointer<QML::MainWindow> signInByKeys(Application* app, const QString& user, const QString& password)
{
    QPointer<QML::MainWindow> main = pressSignIn(app, user, password);
    if (main && main->isVisible())
        waitForBlfWindowPlaced(main);
    return main;
}

// The base of an end-to-end test class on the real application object: the
// embedded service, the application's menu actions, waiting until the
// service owes nothing, and alice signed in with her main window's document
// loaded.
class ProgramTest : public QObject
{
public:
    explicit ProgramTest(Application* app)
        : m_App(app)
    {}

protected:
    Vyx::Service::Service* service() const { return m_App->service(); }

    // The signed-in user's contact at `address`, or none.
    Vyx::Contacts::ContactPtr contact(const QString& address) const
    {
        Vyx::Sessions::SessionManagerBase* session = m_App->client()->currentSession();
        return session ? session->contactsManager()->getContactByAddress(address, false, false)
                       : Vyx::Contacts::ContactPtr();
    }

    // The Preferences window while it is shown.
    Dialogs::PreferencesWindow* shownPreferences() const
    {
        Dialogs::PreferencesWindow* window = m_App->commands()->preferencesWindow();
        return window && window->isVisible() ? window : nullptr;
    }

    // Preferences from the login window's link, as before sign-in.
    QPointer<Dialogs::PreferencesWindow> openPreferencesFromLogin()
    {
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        if (!login || !TestSupport::activate(login))
            return nullptr;
        // The link takes a click once the window has settled (a loaded
        // machine may take a while after a sign-out).
        const QString link = QStringLiteral("preferencesLink");
        (void)QTest::qWaitFor(
            [&] { return TestSupport::clickable(login->view(), TestSupport::findItem(login->view(), link)).isEmpty(); },
            10000);
        const QString problem = TestSupport::clickItem(login->view(), link);
        if (!problem.isEmpty())
            qWarning() << "Preferences link:" << problem;
        QPointer<Dialogs::PreferencesWindow> window;
        (void)QTest::qWaitFor([&] { return (window = shownPreferences()) != nullptr; }, 10000);
        return window;
    }

    // File > Preferences... of the main window.
    QPointer<Dialogs::PreferencesWindow> openPreferencesFromMain(QML::MainWindow* main)
    {
        if (!TestSupport::activate(main))
            return nullptr;
        if (!TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"),
                                          QStringLiteral("Preferences..."))
                 .isEmpty())
            return nullptr;
        QPointer<Dialogs::PreferencesWindow> window;
        (void)QTest::qWaitFor([&] { return (window = shownPreferences()) != nullptr; }, 10000);
        return window;
    }

    // A field emptied and typed into as a person does.
    static void retype(QLineEdit* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QCOMPARE(field->text(), text);
    }
    QAction* action(int id) const { return m_App->menuActionProvider()->getAction(id); }

    bool serviceIdle() const
    {
        return QTest::qWaitFor([this] { return service()->scheduler()->pendingCount() == 0; }, 10000);
    }

    QPointer<QML::MainWindow> signInAlice()
    {
        QPointer<QML::MainWindow> main = signInByKeys(m_App, QStringLiteral("alice"), QStringLiteral("alice"));
        if (main)
            (void)QTest::qWaitFor([main] { return main && main->view()->rootObject(); }, 30000);
        return main;
    }

    // Plays scenario lines the way TAVO_SCENARIO files do; false, with the
    // reason as a warning, when they do not parse.
    bool play(const QString& lines)
    {
        m_Scenario.reset(new Vyx::Service::Scenario(service()));
        QString error;
        if (!m_Scenario->parse(lines, &error)) {
            qWarning() << error;
            return false;
        }
        m_Scenario->start();
        return true;
    }

    // The tray icon's menu: the pop-up menu that holds Sign Out (no tray host
    // runs headless: it is popped up where a click on the icon would open it).
    QMenu* trayMenu() const
    {
        QMenu* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w))
                if (menu->actions().contains(action(Providers::MenuActionProvider::SignOut)))
                    found = menu;
        return found;
    }

    // The call and chat pop-ups on screen and not closing.
    static QList<QPointer<QML::CommunicationNotification>> shownPopups()
    {
        QList<QPointer<QML::CommunicationNotification>> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<QML::CommunicationNotification*>(w))
                if (popup->isVisible() && !popup->isClosed())
                    out << popup;
        return out;
    }

    // Bob's own client, signed in to the program's service (the one before
    // goes): his session, null when the sign-in fails.
    Vyx::Sessions::SessionManagerBase* signInBob()
    {
        m_Bob.reset(new Vyx::Client(nullptr, nullptr, QString(), service()));
        if (!m_Bob->signin(TestSupport::credentialsFor(QStringLiteral("bob@demo.tavo")), nullptr,
                           QStringLiteral("demo.tavo"), nullptr))
            return nullptr;
        Vyx::Client* bob = m_Bob.get();
        if (!QTest::qWaitFor([bob] { return bob->currentSession() && bob->currentSession()->isSignedIn(); }, 10000))
            return nullptr;
        return bob->currentSession();
    }

    // Alice calls bob from a scenario line and bob answers: alice's window,
    // in call; bob's session of the call in `atBob`. Null when a step fails.
    QPointer<QML::CommunicationsWindow> callBob(Vyx::Controllers::CommunicationSession** atBob)
    {
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        if (!bob || !play(QStringLiteral("call bob\n")))
            return nullptr;
        if (!QTest::qWaitFor([] { return commsWindows().size() == 1; }, 10000))
            return nullptr;
        Vyx::Controllers::CommsSessionController* comms = bob->commsSessionController();
        if (!QTest::qWaitFor([comms] { return !comms->getSessions().isEmpty(); }, 10000))
            return nullptr;
        *atBob = comms->getSessions().last();
        (*atBob)->acceptCall();
        QPointer<QML::CommunicationsWindow> window = commsWindows().first();
        if (!QTest::qWaitFor(
                [window] { return window && window->isVisible() && window->stateText() == QLatin1String("In call"); },
                10000))
            return nullptr;
        return window;
    }

    // The end of a test with bob: his client goes first, what the service
    // owes anyone is delivered, alice signs out by the menu bar and her
    // communications windows go. Empty, or the step that failed.
    QString signOutAfterBob()
    {
        m_Bob.reset();
        if (!serviceIdle())
            return QStringLiteral("the service still owes events before the sign-out");
        if (!signOutByMenu(m_App))
            return QStringLiteral("File > Sign Out did not end at the login window");
        if (!serviceIdle())
            return QStringLiteral("the service still owes events after the sign-out");
        if (!QTest::qWaitFor([] { return commsWindows().isEmpty(); }, 5000))
            return QStringLiteral("a communications window stays after the sign-out");
        return QString();
    }

    // The contact card on screen with its document loaded; null while none
    // is.
    static QML::ContactCard* shownCard()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* card = qobject_cast<QML::ContactCard*>(widget))
                if (card->isVisible() && card->view() && card->view()->rootObject())
                    return card;
        return nullptr;
    }

    // Every communications window, shown or not.
    static QList<QPointer<QML::CommunicationsWindow>> commsWindows()
    {
        QList<QPointer<QML::CommunicationsWindow>> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<QML::CommunicationsWindow*>(w))
                out << window;
        return out;
    }

    // Signs alice out from the menu bar of `*main` (when there is one) and
    // in again by keys: whether her new main window, in `*main`, is active.
    bool signInAliceAgain(QPointer<QML::MainWindow>* main)
    {
        if (*main) {
            const QString problem = signOutFrom(*main, m_App);
            if (!problem.isEmpty()) {
                qWarning() << problem;
                return false;
            }
        } else if (!readyLoginWindow(m_App)) {
            return false;
        }
        *main = signInAlice();
        return *main && activate(*main);
    }

    // A call that the scenario `lines` ring in (a conference's, say: one
    // pop-up), answered with the pop-up's audio button: its window, shown;
    // null when a step fails, the step printed.
    QPointer<QML::CommunicationsWindow> answerByAudio(const QString& lines)
    {
        if (!play(lines)) {
            qWarning() << "the scenario did not play";
            return nullptr;
        }
        if (!QTest::qWaitFor([] { return shownPopups().size() == 1; }, 15000)) {
            qWarning() << "the call did not ring";
            return nullptr;
        }
        const QString problem = clickItem(shownPopups().first(), QStringLiteral("audioButton"));
        if (!problem.isEmpty()) {
            qWarning() << problem;
            return nullptr;
        }
        if (!QTest::qWaitFor([] { return commsWindows().size() == 1 && commsWindows().first()->isVisible(); }, 15000)) {
            qWarning() << "the call's window did not show";
            return nullptr;
        }
        return commsWindows().first();
    }

    // A chat that the scenario `lines` bring (one pop-up), opened with a
    // click on its pop-up: the window, shown; null when a step fails.
    QPointer<QML::CommunicationsWindow> openChat(const QString& lines)
    {
        if (!play(lines) || !QTest::qWaitFor([] { return shownPopups().size() == 1; }))
            return nullptr;
        QPointer<QML::CommunicationNotification> popup = shownPopups().first();
        QPointer<QML::CommunicationsWindow> window = commsWindows().value(0);
        if (!window || !clickItem(popup, QStringLiteral("notificationArea")).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([window] { return window && window->isVisible(); }))
            return nullptr;
        return window;
    }

    // A call that the scenario `lines` bring in (one pop-up), answered with
    // the pop-up's `button`: empty once its window (the only one, in
    // `*window`) shows in call, else the step that failed.
    QString answerFromPopup(const QString& lines, const QString& button, QPointer<QML::CommunicationsWindow>* window)
    {
        if (!play(lines))
            return QStringLiteral("the scenario does not play");
        if (!QTest::qWaitFor([] { return shownPopups().size() == 1; }))
            return QStringLiteral("%1 pop-ups on screen, not one").arg(shownPopups().size());
        const QString pressed = clickItem(shownPopups().first(), button);
        if (!pressed.isEmpty())
            return pressed;
        if (!QTest::qWaitFor([] { return commsWindows().size() == 1; }))
            return QStringLiteral("%1 communications windows, not one").arg(commsWindows().size());
        QPointer<QML::CommunicationsWindow> shown = *window = commsWindows().first();
        if (!QTest::qWaitFor(
                [shown] { return shown && shown->isVisible() && shown->stateText() == QLatin1String("In call"); }))
            return QStringLiteral("the call's window is not on screen in call");
        return QString();
    }

    // Alice's calls in the service, oldest first.
    QList<Vyx::Service::WorldObject> alicesCalls() const
    {
        QList<Vyx::Service::WorldObject> calls;
        for (const Vyx::Service::WorldObject& object : service()->world().objects())
            if (object.kind == QLatin1String("call") && object.account == QLatin1String("alice@demo.tavo"))
                calls << object;
        return calls;
    }

    // Every call of alice's that has not ended is hung up in the service;
    // whether the service then owes nothing.
    bool hangUpEverything()
    {
        Vyx::Service::Script script(service());
        for (const Vyx::Service::WorldObject& call : alicesCalls())
            if (call.state != QLatin1String("ended"))
                script.hangUp(call.id);
        return serviceIdle();
    }

    // Alice's call with `peer` in the service, null when there is none.
    const Vyx::Service::WorldObject* callTo(const QString& peer) const
    {
        for (const Vyx::Service::WorldObject& object : service()->world().objects())
            if (object.kind == QLatin1String("call") && object.account == QLatin1String("alice@demo.tavo")
                && object.data.value(QStringLiteral("peer")).toString() == peer)
                return service()->world().object(object.id);
        return nullptr;
    }

    // The shown row of the main window's active communications whose
    // session is with `peer`, null when there is none.
    QQuickItem* activeCommRow(const QString& peer) const
    {
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        QQuickItem* list = main ? findItem(main->view(), QStringLiteral("activeCommsList")) : nullptr;
        for (int i = 0; list && i < 20; ++i) {
            QQuickItem* row = findVisualChild(list, QStringLiteral("activeComm%1").arg(i));
            auto* session = row ? qobject_cast<Vyx::Controllers::CommunicationSession*>(
                                row->property("activecomm").value<QObject*>())
                                : nullptr;
            if (session && session->getPeerAddress() == peer && row->isVisible())
                return row;
        }
        return nullptr;
    }

    // Alice's program calls `name` (a directory contact) from a scenario
    // line; the party answers (at once, or made to), and the call's row in
    // the active communications is in call.
    bool answeredCallTo(const QString& name)
    {
        namespace CallsWords = Vyx::Backend::Vocabulary::Calls;
        using Vyx::MediaEngine::CallBasePtr;
        const QString peer = QStringLiteral("sip:%1@demo.tavo").arg(name);
        if (!play(QStringLiteral("call %1\n").arg(name)))
            return false;
        if (!QTest::qWaitFor([&] { return callTo(peer) != nullptr; }, 10000))
            return false;
        if (callTo(peer)->state != CallsWords::Value::Active
            && !play(QStringLiteral("answer %1\n").arg(callTo(peer)->id)))
            return false;
        return QTest::qWaitFor(
            [&] {
                QQuickItem* row = activeCommRow(peer);
                auto* session = row ? qobject_cast<Vyx::Controllers::CommunicationSession*>(
                                    row->property("activecomm").value<QObject*>())
                                    : nullptr;
                return session && session->getCall() && session->getCall()->getCallState() == CallBasePtr::InACall;
            },
            10000);
    }

    // The question box on screen, null when none shows.
    static Dialogs::MessageWindow* shownQuestion()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w); box && box->isVisible())
                return box;
        return nullptr;
    }

    // Closes every question box (one a failed test left open).
    static void closeQuestions()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
                box->close();
    }

    // The button of the question box with that text, null when none has it.
    static QPushButton* buttonOf(Dialogs::MessageWindow* box, const QString& text)
    {
        for (QAbstractButton* b : box->buttonBox()->buttons())
            if (b->text() == text)
                return qobject_cast<QPushButton*>(b);
        return nullptr;
    }

    Application* m_App;
    std::unique_ptr<Vyx::Service::Scenario> m_Scenario;
    // Bob's client, of signInBob().
    std::unique_ptr<Vyx::Client> m_Bob;
};

// The base of an end-to-end test that signs alice in once, in its
// initTestCase, and out in its cleanupTestCase: her main window, its view
// and what its documents are given.
class SignedInTest : public ProgramTest
{
public:
    using ProgramTest::ProgramTest;

protected:
    // Starts the program and signs alice in by keys: empty once her main
    // window shows, else the step that failed.
    QString startSignedIn()
    {
        if (!m_App->initialize())
            return QStringLiteral("the program does not start");
        if (!readyLoginWindow(m_App))
            return QStringLiteral("no login window");
        m_Main = signInAlice();
        return m_Main ? QString() : QStringLiteral("alice is not signed in");
    }

    // Signs alice out by File > Sign Out: empty once her main window has
    // gone (or when none is open), else the step that failed.
    QString signOutAtTheEnd()
    {
        if (!m_Main)
            return QString();
        const QString problem = chooseMenuEntry(menuBarOf(m_Main), QStringLiteral("File"), QStringLiteral("Sign Out"));
        if (!problem.isEmpty())
            return problem;
        return QTest::qWaitFor([this] { return m_App->mainWindow().isNull(); })
                   ? QString()
                   : QStringLiteral("the main window stays after the sign-out");
    }

    QQuickWidget* view() const { return m_Main->view(); }
    // The object the main window's documents know by that name.
    QObject* context(const char* name) const
    {
        return view()->rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject*>();
    }
    // The main window's contact list.
    QAbstractItemModel* model() const { return qobject_cast<QAbstractItemModel*>(context("contactModel")); }
    // The row of the list that shows the contact of that name (-1: none).
    int rowOf(const QString& name) const
    {
        QAbstractItemModel* m = model();
        for (int row = 0; m && row < m->rowCount(); ++row) {
            auto* contact = qobject_cast<Vyx::Contacts::IContact*>(
                m->index(row, 0).data(Vyx::Models::ContactListModel::ContactRole).value<QObject*>());
            if (contact && contact->getDisplayName() == name)
                return row;
        }
        return -1;
    }

    QPointer<QML::MainWindow> m_Main;
};

} // namespace TestSupport
