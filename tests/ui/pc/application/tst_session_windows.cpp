// The windows of the sign-in and the session, made and wired over demo
// sessions: the login window's requests leave as signals and it offers
// Preferences; the main window's requests leave as signals, Always on Top
// is connected once however often a session shows; the call-settings
// window signs out when it goes, but not when the session closes it; the
// presence-request window is made anew and goes with the session; saved
// preferences reach the session's own room, its communications, the session
// and its receiver of preferences.
#include "application/session_windows.h"

#include "Preferences/preferences_watcher.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/callsettings/call_settings.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/presencerequest/presence_request_dialog.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Databases/Comms.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using Providers::MenuActionProvider;

Q_DECLARE_METATYPE(const Vyx::Configuration::Config*)

namespace {

// Alice's session with its factory, and the main window made for it.
struct MainWindowFixture
{
    // `beforeMaking` runs on the open session before the windows are made.
    explicit MainWindowFixture(const Utils::WindowContext& windows, Preferences::Watcher* preferences = nullptr,
                               const std::function<void(TestSupport::DemoSignIn&)>& beforeMaking = {})
    {
        demo = TestSupport::signInToDemoService(&owner, QStringLiteral("alice@demo.tavo"));
        if (!demo.session)
            return;
        if (beforeMaking)
            beforeMaking(demo);
        factory = std::make_unique<Providers::Factory>(demo.session, demo.session->contactsManager(), nullptr, nullptr,
                                                       windows);
        made = std::make_unique<SessionWindows>(demo.client, &menus, preferences, nullptr, windows, nullptr);
        main = made->makeMainWindow(*demo.session, factory.get(), nullptr, nullptr, false,
                                    [this](const char* name) { steps << QLatin1String(name); });
    }
    // The service goes with the fixture: its clock does, and work it still
    // has scheduled must not run in a later test.
    ~MainWindowFixture()
    {
        delete main.data();
        made.reset();
        factory.reset();
        delete demo.client;
        delete demo.service;
    }

    QObject owner;
    TestSupport::DemoSignIn demo;
    MenuActionProvider menus{nullptr};
    std::unique_ptr<Providers::Factory> factory;
    std::unique_ptr<SessionWindows> made;
    QPointer<QML::MainWindow> main;
    QStringList steps;
};

} // namespace

class TestSessionWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loginWindowRequestsLeave();
    void mainWindowRequestsLeave();
    void alwaysOnTopIsConnectedOnce();
    void callSettingsWindowSignsOutWhenItGoes_data();
    void callSettingsWindowSignsOutWhenItGoes();
    void presenceRequestWindow();
    void mainWindowGetsTheCommsDatabase_data();
    void mainWindowGetsTheCommsDatabase();
    void savedPreferencesReachTheSessionsReceivers_data();
    void savedPreferencesReachTheSessionsReceivers();

private:
    Utils::WindowContext windows() const { return Utils::WindowContext(nullptr, m_Theme); }

    QML::Style* m_Theme = nullptr;
};

void TestSessionWindows::initTestCase()
{
    qRegisterMetaType<const Vyx::Configuration::Config*>();
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
}

void TestSessionWindows::loginWindowRequestsLeave()
{
    // The clock lives as long as the test: the service outlives the test
    // function, and its scheduled work reads the clock.
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(demo.client);
    MenuActionProvider menus(nullptr);
    SessionWindows made(demo.client, &menus, nullptr, nullptr, windows(), nullptr);
    QPointer<QML::LoginWindow> login = made.makeLoginWindow();
    QVERIFY(login);
    QSignalSpy signin(&made, &SessionWindows::signinRequested);
    QSignalSpy help(&made, &SessionWindows::helpRequested);
    emit login->signin(QStringLiteral("bob"), QStringLiteral("pw"), nullptr, QStringLiteral("dm"));
    QCOMPARE(signin.size(), 1);
    QCOMPARE(signin.first().at(0).toString(), QStringLiteral("bob"));
    QCOMPARE(signin.first().at(3).toString(), QStringLiteral("dm"));
    emit login->showHelpClicked();
    QCOMPARE(help.size(), 1);
    // Preferences is offered from the application's menu actions: the
    // window's link triggers the application's Preferences.
    QSignalSpy preferences(menus.getAction(MenuActionProvider::Preferences), &QAction::triggered);
    login->triggerPreferencesAction();
    QCOMPARE(preferences.size(), 0);
    made.setLoginActions(login);
    login->triggerPreferencesAction();
    QCOMPARE(preferences.size(), 1);
    // No login window: nothing to offer it to.
    made.setLoginActions(nullptr);
    delete login.data();
}

void TestSessionWindows::mainWindowRequestsLeave()
{
    MainWindowFixture f(windows());
    QVERIFY(f.main);
    QCOMPARE(f.steps, (QStringList{QStringLiteral("main window"), QStringLiteral("main window wiring")}));
    QSignalSpy link(f.made.get(), &SessionWindows::tavoLinkClicked);
    QSignalSpy debug(f.made.get(), &SessionWindows::sessionDebugWindowRequested);
    emit f.main->tavoLinkClicked(QStringLiteral("tavo:<b>x</b>"));
    emit f.main->showSessionDebugWindow();
    QCOMPARE(link.size(), 1);
    QCOMPARE(link.first().first().toString(), QStringLiteral("tavo:<b>x</b>"));
    QCOMPARE(debug.size(), 1);
}

void TestSessionWindows::alwaysOnTopIsConnectedOnce()
{
    MainWindowFixture f(windows());
    QVERIFY(f.main);
    QSignalSpy toggled(f.made.get(), &SessionWindows::alwaysOnTopToggled);
    QAction* onTop = f.menus.getAction(MenuActionProvider::AlwaysOnTop);
    // Each sign-in of the run shows a main window: one toggle per trigger.
    for (int shows = 1; shows <= 3; ++shows) {
        f.made->prepareShownMainWindow(*f.demo.session, f.main);
        toggled.clear();
        onTop->trigger();
        QCOMPARE(toggled.size(), 1);
    }
}

void TestSessionWindows::callSettingsWindowSignsOutWhenItGoes_data()
{
    QTest::addColumn<bool>("closedBySession");
    QTest::newRow("the user closes it: sign-out") << false;
    QTest::newRow("the session closes it: no second sign-out") << true;
}

void TestSessionWindows::callSettingsWindowSignsOutWhenItGoes()
{
    QFETCH(bool, closedBySession);
    // The clock lives as long as the test: the service outlives the test
    // function, and its scheduled work reads the clock.
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(this, QStringLiteral("carol@demo.tavo"));
    QVERIFY(demo.session);
    MenuActionProvider menus(nullptr);
    SessionWindows made(demo.client, &menus, nullptr, nullptr, windows(), nullptr);
    // Signed in: Sign Out has a session to end.
    menus.setSignOutAvailable(true);
    QSignalSpy signOut(menus.getAction(MenuActionProvider::SignOut), &QAction::triggered);
    made.openCallSettings(*demo.session);
    QPointer<QML::CallSettings> window;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QML::CallSettings*>(w))
            window = found;
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    if (closedBySession) {
        made.closeCallSettings();
        QTRY_VERIFY(!window || !window->isVisible());
        delete window.data();
        QCOMPARE(signOut.size(), 0);
        // Closed once: a second close finds nothing.
        made.closeCallSettings();
    } else {
        delete window.data();
        QCOMPARE(signOut.size(), 1);
    }
}

void TestSessionWindows::presenceRequestWindow()
{
    // The clock lives as long as the test: the service outlives the test
    // function, and its scheduled work reads the clock.
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(demo.session);
    auto made = std::make_unique<SessionWindows>(demo.client, nullptr, nullptr, nullptr, windows(), nullptr);
    QCOMPARE(made->presenceRequestDialog(), nullptr);
    made->openPresenceRequestDialog(*demo.session, false);
    QPointer<QML::PresenceRequestDialog> first = made->presenceRequestDialog();
    QVERIFY(first);
    // Made anew at the next opening.
    made->openPresenceRequestDialog(*demo.session, true);
    QVERIFY(!first);
    QPointer<QML::PresenceRequestDialog> second = made->presenceRequestDialog();
    QVERIFY(second);
    made->closePresenceRequestDialog();
    QVERIFY(!second);
    QCOMPARE(made->presenceRequestDialog(), nullptr);
    made->openPresenceRequestDialog(*demo.session, false);
    QPointer<QML::PresenceRequestDialog> third = made->presenceRequestDialog();
    made.reset();
    QVERIFY(!third);
}

void TestSessionWindows::mainWindowGetsTheCommsDatabase_data()
{
    // Whether the session opened its local communications database.
    QTest::addColumn<bool>("opened");
    QTest::newRow("opened") << true;
    QTest::newRow("none") << false;
}

void TestSessionWindows::mainWindowGetsTheCommsDatabase()
{
    QFETCH(bool, opened);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    MainWindowFixture f(windows(), nullptr, [&](TestSupport::DemoSignIn& demo) {
        if (opened)
            demo.session->initCommsDb(folder.filePath(QStringLiteral("comms_encrypted.db")),
                                      folder.filePath(QStringLiteral("comms.db")), QString());
    });
    QVERIFY(f.main);
    QCOMPARE(f.demo.session->commsDatabase() != nullptr, opened);
    QCOMPARE(f.main->commsDatabase(), f.demo.session->commsDatabase());
}

void TestSessionWindows::savedPreferencesReachTheSessionsReceivers_data()
{
    // The dial-in number the user saves for the own room (invalid: none
    // stored) and whether the room then has its conference information.
    QTest::addColumn<QVariant>("dialIn");
    QTest::addColumn<bool>("defined");
    QTest::newRow("a number") << QVariant(QStringLiteral("+1 555 0100")) << true;
    QTest::newRow("blank") << QVariant(QStringLiteral("  \t ")) << false;
    QTest::newRow("removed") << QVariant() << false;
    QTest::newRow("long, with markup and a line break")
        << QVariant(QString(4000, QLatin1Char('9')) + QStringLiteral("\n<b>x</b>")) << true;
}

void TestSessionWindows::savedPreferencesReachTheSessionsReceivers()
{
    QFETCH(QVariant, dialIn);
    QFETCH(bool, defined);
    const QString dialInKey = QStringLiteral("security/myRoomDialInNumber");
    const auto store = [&dialInKey](const QVariant& value) {
        Vyx::Settings user(Vyx::Settings::User);
        if (value.isValid())
            user.setValue(dialInKey, value);
        else
            user.remove(dialInKey);
    };
    QObject owner;
    Preferences::Watcher* watcher = Preferences::Watcher::create(&owner);
    QPointer<Vyx::Controllers::CommunicationSession> ownRoom;
    // Alice is in her own room when the main window is made; the room's
    // numbers start the other way round.
    MainWindowFixture f(windows(), watcher, [&](TestSupport::DemoSignIn& demo) {
        store(defined ? QVariant() : QVariant(QStringLiteral("+1 555 0199")));
        if (Vyx::MyRoom::Controller* own = demo.session->myroomController())
            own->startMyRoom();
        demo.service->scheduler()->runUntilIdle();
    });
    QVERIFY(f.main);
    Vyx::Sessions::SessionManagerBase* session = f.demo.session;
    Vyx::MyRoom::Controller* rooms = session->myroomController();
    Vyx::Controllers::CommsSessionController* comms = session->commsSessionController();
    QVERIFY(rooms && comms && session->preferencesReceiver());
    QTRY_COMPARE(comms->commsList().size(), 1);
    ownRoom = comms->commsList().first();
    QVERIFY(ownRoom->isOwnMyRoomSession());

    QSignalSpy roomInfo(rooms, &Vyx::MyRoom::Controller::conferenceInfoChanged);
    QSignalSpy commsTold(comms, &Vyx::Controllers::CommsSessionController::preferencesChanged);
    QSignalSpy sessionTold(session, &Vyx::Sessions::SessionManagerBase::preferencesChanged);
    watcher->changed();
    QTRY_COMPARE(sessionTold.size(), 1);
    QCOMPARE(rooms->conferenceNumberDefined(), !defined);
    QVERIFY(ownRoom);
    QCOMPARE(ownRoom->myRoomConfNumberDefined(), !defined);
    roomInfo.clear();
    commsTold.clear();
    sessionTold.clear();

    store(dialIn);
    watcher->changed();
    QTRY_COMPARE(sessionTold.size(), 1);
    // The own room's controller reads the number again and tells it.
    QCOMPARE(roomInfo.size(), 1);
    QCOMPARE(rooms->conferenceNumberDefined(), defined);
    // The communications are told.
    QCOMPARE(commsTold.size(), 1);
    // The receiver of preferences marks the open session of the own room.
    QVERIFY(ownRoom);
    QCOMPARE(ownRoom->myRoomConfNumberDefined(), defined);
    store(QVariant());
}

QTEST_MAIN(TestSessionWindows)
#include "tst_session_windows.moc"
