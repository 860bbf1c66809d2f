// The objects that serve a session while it lives, over a demo session:
// made in their steps as the session opens (the menu actions following the
// session), the tray's menus and the mail integration's question once the
// main window shows, the screen's size handed to the calls, and everything
// gone at the close.
#include "application/session_helpers.h"

#include "Dialogs/message_window.h"
#include "Providers/Factory/factory.h"
#include "Providers/default_call_action_provider.h"
#include "Providers/menu_action_provider.h"
#include "Tray/tray.h"
#include "Utils/presence_helper.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/Windows/window_manager_chat_helper.h"

#include "demo_session.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Databases/Comms.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/Models/Smileys.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Vyx::Sessions::SessionManagerBase;

class TestSessionHelpers : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void openAndClose_data();
    void openAndClose();
    void preferencesRequestsLeave();
    void sessionShown_data();
    void sessionShown();
    void noConfiguratorWithoutPreferences();
    void screenSize();
    void commsDatabaseFollowsTheConfiguration_data();
    void commsDatabaseFollowsTheConfiguration();
    void emoticonModelMadeAndHandedOver_data();
    void emoticonModelMadeAndHandedOver();
};

// Deletes any message boxes a test left, so the next function starts with none.
void TestSessionHelpers::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
            delete box;
}

void TestSessionHelpers::openAndClose_data()
{
    QTest::addColumn<QString>("user");
    // Configuration value 5: the account chooses its default kind of call.
    QTest::addColumn<bool>("defaultCallType");
    // Only alice's demo account has value 5, so only her session gets a default call action
    // provider after open().
    QTest::newRow("alice: default call type") << "alice@demo.tavo" << true;
    QTest::newRow("bob: none") << "bob@demo.tavo" << false;
}

void TestSessionHelpers::openAndClose()
{
    QFETCH(QString, user);
    QFETCH(bool, defaultCallType);
    QObject owner;
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(&owner, user);
    QVERIFY(demo.session);
    Providers::MenuActionProvider menus(nullptr);
    // Before open() the menu actions have no core provider; open() gives them the session's.
    QVERIFY(!menus.coreProvider());
    SessionHelpers helpers(nullptr, &menus, Utils::WindowContext(), &owner, nullptr);
    QStringList steps;
    // The callback is called once per stage with its name, so the list shows both what was built
    // and in what order.
    helpers.open(*demo.session, nullptr, {}, [&steps](const char* name) { steps << QLatin1String(name); });
    // A full session (not one for call settings only) plays the sound of
    // contacts coming online.
    const QStringList expected{QStringLiteral("communications window manager"),
                               QStringLiteral("contact presence sound"), QStringLiteral("action-provider factory"),
                               QStringLiteral("menu actions of the session"),
                               QStringLiteral("communications windows initialised")};
    QCOMPARE(steps, expected);

    // QPointers turn null when their objects are deleted, which is how the checks after close()
    // show the helpers were deleted and not merely forgotten.
    QPointer<Utils::CommunicationsWindowManager> comms = helpers.commsWindowManager();
    QPointer<Providers::Factory> factory = helpers.providersFactory();
    QVERIFY(comms);
    QVERIFY(factory);
    QVERIFY(helpers.contactOnlinePlayer());
    // The menu actions run the session's core actions now, and Call
    // Settings follows the factory.
    QVERIFY(menus.coreProvider());
    QPointer<Providers::DefaultCallActionProvider> defaultCall = helpers.defaultCallActionProvider();
    QCOMPARE(defaultCall != nullptr, defaultCallType);

    // close() deletes every helper and clears each accessor, including the media engine
    // configurator that open() did not make here.
    helpers.close();
    QVERIFY(!comms);
    QVERIFY(!factory);
    QVERIFY(!defaultCall);
    QCOMPARE(helpers.commsWindowManager(), nullptr);
    QCOMPARE(helpers.providersFactory(), nullptr);
    QCOMPARE(helpers.defaultCallActionProvider(), nullptr);
    QCOMPARE(helpers.contactOnlinePlayer(), nullptr);
    QCOMPARE(helpers.mediaEngineConfigurator(), nullptr);
    // A second close finds nothing left.
    helpers.close();
    QCOMPARE(helpers.providersFactory(), nullptr);
}

void TestSessionHelpers::preferencesRequestsLeave()
{
    QObject owner;
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(&owner, QStringLiteral("alice@demo.tavo"));
    QVERIFY(demo.session);
    SessionHelpers helpers(nullptr, nullptr, Utils::WindowContext(), &owner, nullptr);
    helpers.open(*demo.session, nullptr, {}, [](const char*) {});
    QSignalSpy requested(&helpers, &SessionHelpers::preferencesRequested);
    // The manager's preferenceActivated is passed on as preferencesRequested with the same
    // argument, here 3, once per emission.
    emit helpers.commsWindowManager()->preferenceActivated(3);
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().first().toInt(), 3);
    helpers.close();
}

void TestSessionHelpers::sessionShown_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("withTray");
    // The tray's menus, in order: the default call choices (configuration
    // value 5) before the availability.
    QTest::addColumn<int>("trayMenus");
    QTest::newRow("alice, tray") << "alice@demo.tavo" << true << 2;
    QTest::newRow("bob, tray") << "bob@demo.tavo" << true << 1;
    QTest::newRow("alice, no tray") << "alice@demo.tavo" << false << 0;
}

void TestSessionHelpers::sessionShown()
{
    QFETCH(QString, user);
    QFETCH(bool, withTray);
    QFETCH(int, trayMenus);
    QObject owner;
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(&owner, user);
    QVERIFY(demo.session);
    SessionHelpers helpers(nullptr, nullptr, Utils::WindowContext(), &owner, nullptr);
    helpers.open(*demo.session, nullptr, {}, [](const char*) {});
    QVERIFY(helpers.providersFactory()->getPresenceHelper());
    // The demo accounts leave the mail integration nothing to ask: the
    // factory says so at once.
    QSignalSpy noQuestion(helpers.providersFactory(), &Providers::Factory::outlookFirstRunQueryAccepted);
    // A tray built with null collaborators is enough to own a context menu for the check below.
    Tray tray(nullptr, nullptr, nullptr, nullptr, nullptr);
    QStringList steps;
    // With a null tray both steps are still reported; only the menus are left out.
    helpers.sessionShown(withTray ? &tray : nullptr, [&steps](const char* name) { steps << QLatin1String(name); });
    QCOMPARE(steps, (QStringList{QStringLiteral("availability menu in the tray"),
                                 QStringLiteral("mail integration question")}));
    QCOMPARE(noQuestion.size(), 1);

    // The default call menu comes first when its provider exists, then the availability menu:
    // alice with a tray gives 2, bob 1, no tray 0.
    QList<QMenu*> expected;
    if (withTray) {
        if (Providers::DefaultCallActionProvider* defaultCall = helpers.defaultCallActionProvider())
            expected << defaultCall->getMenu();
        expected << helpers.providersFactory()->getPresenceHelper()->menu();
    }
    QList<QMenu*> shown;
    // Only entries that carry a submenu count; plain actions in the tray's menu are skipped.
    for (QAction* entry : tray.contextMenu()->actions())
        if (entry->menu())
            shown << entry->menu();
    QCOMPARE(shown.size(), trayMenus);
    QCOMPARE(shown, expected);
    helpers.close();
}

void TestSessionHelpers::noConfiguratorWithoutPreferences()
{
    QObject owner;
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(&owner, QStringLiteral("alice@demo.tavo"));
    QVERIFY(demo.session);
    SessionHelpers helpers(nullptr, nullptr, Utils::WindowContext(), &owner, nullptr);
    QStringList steps;
    // Without preferences no step is reported and no configurator is made.
    helpers.createMediaEngineConfigurator(*demo.session, [&steps](const char* name) { steps << QLatin1String(name); });
    QVERIFY(steps.isEmpty());
    QCOMPARE(helpers.mediaEngineConfigurator(), nullptr);
}

void TestSessionHelpers::screenSize()
{
    // Without a session there is nobody to tell.
    SessionHelpers::handScreenSize(nullptr);
    QObject owner;
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(&owner, QStringLiteral("alice@demo.tavo"));
    QVERIFY(demo.session);
    Vyx::MediaEngine::CallControllerBase* calls = demo.session->callController();
    QVERIFY(calls);
    QVERIFY(QGuiApplication::primaryScreen());
    // A 1x1 resolution set first proves that handScreenSize wrote the primary screen's size rather
    // than finding it already there.
    calls->setScreenResolution(1, 1);
    SessionHelpers::handScreenSize(demo.session);
    QCOMPARE(calls->screenResolution(), QGuiApplication::primaryScreen()->geometry().size());
}

void TestSessionHelpers::commsDatabaseFollowsTheConfiguration_data()
{
    // The server's value 129 for the account (invalid: not sent) and
    // whether the session opens its local communications database.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("opened");
    QTest::newRow("true") << QVariant(QStringLiteral("true")) << true;
    // The value is trimmed, so " 1 " counts like "1" or "true"; anything else, markup around true
    // or a long run of ones included, leaves the database closed.
    QTest::newRow("1, padded") << QVariant(QStringLiteral(" 1 ")) << true;
    QTest::newRow("false") << QVariant(QStringLiteral("false")) << false;
    QTest::newRow("not sent") << QVariant() << false;
    QTest::newRow("empty") << QVariant(QString()) << false;
    QTest::newRow("markup around true") << QVariant(QStringLiteral("<b>true</b>")) << false;
    QTest::newRow("a long run of ones") << QVariant(QString(100000, QLatin1Char('1'))) << false;
}

void TestSessionHelpers::commsDatabaseFollowsTheConfiguration()
{
    QFETCH(QVariant, value);
    QFETCH(bool, opened);
    // Starts from the built-in demo data and changes only value 129 for this row.
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    // The demo service sends it for every account unless told otherwise.
    if (value.isValid())
        data.configuration[129] = value;
    else
        data.configuration.remove(129);
    QObject owner;
    // The changed data goes into sign-in, so the session receives this row's value from the
    // service.
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(&owner, QStringLiteral("alice@demo.tavo"), data);
    QVERIFY(demo.session);
    // openCommsDatabase writes into this folder, which is removed when the function returns.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList steps;
    SessionHelpers::openCommsDatabase(*demo.session, folder.path(),
                                      [&steps](const char* name) { steps << QLatin1String(name); });
    Vyx::Databases::Comms* database = demo.session->commsDatabase();
    QCOMPARE(database != nullptr, opened);
    // The step is reported only when the database is opened.
    QCOMPARE(steps, opened ? QStringList{QStringLiteral("communications database")} : QStringList());
    if (database) {
        // The account's two files in its settings folder; no key.
        QCOMPARE(database->encryptedPath(), folder.path() + QStringLiteral("/comms_encrypted.db"));
        QCOMPARE(database->plainPath(), folder.path() + QStringLiteral("/comms.db"));
        QVERIFY(!database->isEncrypted());
    }
    delete demo.client;
    delete demo.service;
}

void TestSessionHelpers::emoticonModelMadeAndHandedOver_data()
{
    // How many sessions open, one after the other.
    QTest::addColumn<int>("openings");
    QTest::newRow("one session") << 1;
    QTest::newRow("three sessions") << 3;
}

void TestSessionHelpers::emoticonModelMadeAndHandedOver()
{
    QFETCH(int, openings);
    QObject owner;
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(&owner, QStringLiteral("alice@demo.tavo"));
    QVERIFY(demo.session);
    SessionHelpers helpers(nullptr, nullptr, Utils::WindowContext(), &owner, nullptr);
    // No model exists before the first createEmoticonModel call.
    QCOMPARE(helpers.smileys(), nullptr);
    QPointer<Vyx::Models::SmileysPtr> earlier;
    // Each pass makes a new model, hands it to a new communications window manager through open(),
    // closes, and checks that the previous pass's model is gone.
    for (int opening = 1; opening <= openings; ++opening) {
        QStringList steps;
        helpers.createEmoticonModel([&steps](const char* name) { steps << QLatin1String(name); });
        QCOMPARE(steps, QStringList{QStringLiteral("emoticon model")});
        QPointer<Vyx::Models::SmileysPtr> made = helpers.smileys();
        QVERIFY(made);
        QVERIFY(made != earlier);
        // The model is parented to the owner given to SessionHelpers, so it can outlive close().
        QCOMPARE(made->parent(), &owner);
        // The tester checks the model's consistency for the rest of this pass.
        QAbstractItemModelTester tester(made.data(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The communications windows' chats get it.
        helpers.open(*demo.session, nullptr, {}, [](const char*) {});
        QCOMPARE(helpers.commsWindowManager()->chatHelper()->smileys(), made.data());
        helpers.close();
        // The earlier session's model goes from the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // On the first pass earlier is null, so this holds at once; from the second pass on it
        // shows that the previous model was deleted once the deferred deletes ran.
        QVERIFY(!earlier);
        earlier = made;
    }
    // The last model outlives close() and the deferred deletes; it goes only when a later model
    // replaces it.
    QVERIFY(earlier);
    // The service goes with its clock: nothing it scheduled runs later.
    delete demo.client;
    delete demo.service;
}

QTEST_MAIN(TestSessionHelpers)
#include "tst_session_helpers.moc"
