// The connections of the application's slots: the application-wide menu
// actions (the application's call first, queued where the table says), the
// signals the client takes from the application, the session flow's
// requests and the messages of later starts. QApplication is a singleton:
// one Application for the whole run, wired again by each test.
#include "application/application_wiring.h"

#include "Providers/menu_action_provider.h"
#include "application/application.h"
#include "application/session_flow.h"

#include "demo_world.h"
#include "log_capture.h"
#include "menu_action_wiring_cases.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Crypto/Blowfish.h>
#include <Vyx/Client.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using TestSupport::LogCapture;

namespace {

// Base64 of the bytes as text, the payload put after "tavo:" or "--tavo:"; for example "ab" gives
// "YWI=".
QString roomPayload(const QByteArray& text)
{
    return QString::fromLatin1(text.toBase64());
}

} // namespace

// Every test uses the one Application made in main. A wiring may be a temporary, because the
// connections it makes outlive it.
class TestApplicationWiring : public QObject
{
    Q_OBJECT

private slots:
    void hostGivesTheApplication();
    void menuActions_data();
    void menuActions();
    void applicationRunsAheadOfLaterReceivers_data();
    void applicationRunsAheadOfLaterReceivers();
    void clientTakesTheApplicationsSignals_data();
    void clientTakesTheApplicationsSignals();
    void sessionFlowRequests_data();
    void sessionFlowRequests();
    void laterStartsAreReadOnceListenedTo();
    void storedAdvancedLoggingHoldsFromTheStart_data();
    void storedAdvancedLoggingHoldsFromTheStart();
};

// Application converts to both bases, and each pointer is cast to the type it is compared with.
// QCOMPARE needs one type on both sides, and with two bases the addresses can differ.
void TestApplicationWiring::hostGivesTheApplication()
{
    Application* app = Application::instance();
    ApplicationWiring wiring(*app);
    QCOMPARE(&wiring.runOwner(), static_cast<QObject*>(app));
    QCOMPARE(wiring.windowContext().shell(), static_cast<Utils::ApplicationShell*>(app));
}

void TestApplicationWiring::menuActions_data()
{
    // The shared table gives the id, slot and queued columns fetched below. The extra row's slot
    // is only the class prefix, so any function of the application that ran would fail it.
    MenuActionWiringCases::addRows();
    // Not the application's: nothing of it runs.
    QTest::newRow("Call Settings") << 3 << QByteArray("Application::") << false;
}

void TestApplicationWiring::menuActions()
{
    QFETCH(int, id);
    QFETCH(QByteArray, slot);
    QFETCH(bool, queued);
    const QByteArray function = slot;
    // A provider of the test's own, wired by a wiring of its own.
    Providers::MenuActionProvider menus(nullptr);
    ApplicationWiring wiring(*Application::instance());
    wiring.connectMenuActions(menus);
    QAction* action = menus.getAction(id);
    QVERIFY(action);
    // QAction::trigger does nothing while the action is disabled.
    action->setEnabled(true);
    LogCapture log;
    action->trigger();
    // Once queued calls have had their turn, no record may come from a function of the
    // application.
    if (function == "Application::") {
        QCoreApplication::processEvents();
        for (const LogCapture::Record& record : log.records())
            QVERIFY2(!record.function.startsWith(function), record.function.constData());
        return;
    }
    // A queued slot has logged nothing yet, and a direct one has logged once. After the event loop
    // runs, both have logged exactly once, so the slot neither ran twice nor was lost.
    QCOMPARE(log.messages(function).size(), queued ? 0 : 1);
    QCoreApplication::processEvents();
    QCOMPARE(log.messages(function).size(), 1);
}

void TestApplicationWiring::applicationRunsAheadOfLaterReceivers_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("said");
    QTest::newRow("Sign Out") << 14 << QStringLiteral("Sign Out requested");
    QTest::newRow("Exit") << 15 << QStringLiteral("Exit requested");
}

// Qt calls directly connected slots in the order they were connected. The application's slot,
// wired first, must therefore log before a receiver added later. Other lines may fall between, so
// only the first and last are checked.
void TestApplicationWiring::applicationRunsAheadOfLaterReceivers()
{
    QFETCH(int, id);
    QFETCH(QString, said);
    Providers::MenuActionProvider menus(nullptr);
    ApplicationWiring(*Application::instance()).connectMenuActions(menus);
    QAction* action = menus.getAction(id);
    action->setEnabled(true);
    LogCapture log;
    QObject later;
    connect(action, &QAction::triggered, &later, [] { LOG_INFO() << "later receiver"; });
    action->trigger();
    const QStringList all = log.messages();
    QVERIFY(all.size() >= 2);
    QCOMPARE(all.first(), said);
    QCOMPARE(all.last(), QStringLiteral("later receiver"));
}

void TestApplicationWiring::clientTakesTheApplicationsSignals_data()
{
    QTest::addColumn<QString>("signal");
    QTest::newRow("advanced logging") << "advancedLoggingEnabled";
    QTest::newRow("clear logs") << "clearLogs";
    QTest::newRow("disclaimer accepted") << "disclaimerAccepted";
    QTest::newRow("disclaimer rejected") << "disclaimerRejected";
}

void TestApplicationWiring::clientTakesTheApplicationsSignals()
{
    QFETCH(QString, signal);
    Application* app = Application::instance();
    TestSupport::DemoWorld world;
    Vyx::Client& client = *world.newClient();
    ApplicationWiring wiring(*app);
    wiring.connectClient(client);
    wiring.connectClientRequests(client);
    // The spies start after connectClient, which tells the client the stored logging setting once
    // (see the last test). That emission stays out of the counts.
    QSignalSpy logging(&client, &Vyx::Client::advancedLoggingEnabled);
    QSignalSpy clear(&client, &Vyx::Client::clearLogs);
    QSignalSpy accepted(&client, &Vyx::Client::disclaimerAccepted);
    QSignalSpy rejected(&client, &Vyx::Client::disclaimerRejected);
    if (signal == QLatin1String("advancedLoggingEnabled"))
        emit app->advancedLoggingEnabled(true);
    else if (signal == QLatin1String("clearLogs"))
        emit app->clearLogs();
    else if (signal == QLatin1String("disclaimerAccepted"))
        emit app->disclaimerAccepted();
    else
        emit app->disclaimerRejected();
    // Each reaches its own signal of the client, and only that one.
    QCOMPARE(logging.size(), signal == QLatin1String("advancedLoggingEnabled") ? 1 : 0);
    QCOMPARE(clear.size(), signal == QLatin1String("clearLogs") ? 1 : 0);
    QCOMPARE(accepted.size(), signal == QLatin1String("disclaimerAccepted") ? 1 : 0);
    QCOMPARE(rejected.size(), signal == QLatin1String("disclaimerRejected") ? 1 : 0);
    if (signal == QLatin1String("advancedLoggingEnabled"))
        QCOMPARE(logging.first().first().toBool(), true);
    // The client goes before the application: nothing is left connected.
    QObject::disconnect(app, nullptr, &client, nullptr);
}

void TestApplicationWiring::sessionFlowRequests_data()
{
    // Losing the session either way leads to startSignOut. A room link leads to cbTavoLinkClicked,
    // whose line, in a flow without a session, starts with the given text.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QString>("said");
    QTest::newRow("forced out: signed out at once")
        << "forcedOut" << QByteArray("Application::startSignOut") << "Sign Out requested";
    QTest::newRow("authorization failed: signed out at once")
        << "authorization" << QByteArray("Application::startSignOut") << "Sign Out requested";
    QTest::newRow("room link clicked") << "link" << QByteArray("Application::cbTavoLinkClicked")
                                       << "Room link not opened: the session offers no rooms";
}

void TestApplicationWiring::sessionFlowRequests()
{
    QFETCH(QString, request);
    QFETCH(QByteArray, function);
    QFETCH(QString, said);
    Application* app = Application::instance();
    Hyl::Crypto::Blowfish cipher;
    // Only the window manager, window context and application are real; the rest is null or local.
    // That is enough for the flow to emit its requests.
    SessionFlow flow(nullptr, nullptr, app->windowManager(), cipher, nullptr, nullptr, app->windowContext(), app,
                     nullptr);
    ApplicationWiring(*app).connectSessionFlow(flow);
    LogCapture log;
    if (request == QLatin1String("forcedOut"))
        emit flow.sessionForcedOut();
    else if (request == QLatin1String("authorization"))
        emit flow.sessionAuthorizationFailed();
    else
        emit flow.tavoLinkClicked(QStringLiteral("tavo:") + roomPayload("chat=\"x@rooms.demo.tavo\""));
    // At once, not from the event loop.
    const QStringList lines = log.messages(function);
    // One line from that function, written during the emission itself; the table gives only its
    // start.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(said), qPrintable(lines.first()));
    // The notices that follow find no session flow of the application's.
    QCoreApplication::processEvents();
    // The event loop adds no second line, so no queued call went along with the direct one.
    QCOMPARE(log.messages(function).size(), 1);
}

// Before listenToLaterStarts, a later start's message is ignored. After it, the message gives one
// openTavoLink record, and the pending link is the payload without "--tavo:". The count stays at
// one, so the earlier message is not acted on later.
void TestApplicationWiring::laterStartsAreReadOnceListenedTo()
{
    Application* app = Application::instance();
    const QString link = roomPayload("chat=\"later@rooms.demo.tavo\"");
    const QString message
        = Application::messageForArguments({QStringLiteral("tavo"), QStringLiteral("--tavo:") + link});
    LogCapture log;
    emit app->messageReceived(message);
    QVERIFY(log.messages("Application::openTavoLink").isEmpty());
    ApplicationWiring(*app).listenToLaterStarts();
    emit app->messageReceived(message);
    QCOMPARE(log.messages("Application::openTavoLink").size(), 1);
    QCOMPARE(app->pendingTavoLink(), link);
}

void TestApplicationWiring::storedAdvancedLoggingHoldsFromTheStart_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: never written
    QTest::addColumn<bool>("on");
    // Only boolean true and the text "true" turn logging on.
    QTest::newRow("stored on") << QVariant(true) << true;
    QTest::newRow("stored off") << QVariant(false) << false;
    QTest::newRow("never written") << QVariant() << false;
    QTest::newRow("text false") << QVariant(QStringLiteral("false")) << false;
    QTest::newRow("text true") << QVariant(QStringLiteral("true")) << true;
    QTest::newRow("empty text") << QVariant(QString()) << false;
}

void TestApplicationWiring::storedAdvancedLoggingHoldsFromTheStart()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, on);
    const QString key = QStringLiteral("settings/advloggingenabled");
    {
        // The Settings object ends with the block, before the wiring reads the key. An invalid
        // value removes the key, which is the never-written case.
        Vyx::Settings settings(Vyx::Settings::Application);
        if (stored.isValid())
            settings.setValue(key, stored);
        else
            settings.remove(key);
    }
    Application* app = Application::instance();
    TestSupport::DemoWorld world;
    Vyx::Client& client = *world.newClient();
    // This spy starts before connectClient, since connectClient itself emits the stored setting.
    QSignalSpy logging(&client, &Vyx::Client::advancedLoggingEnabled);
    LogCapture log;
    ApplicationWiring wiring(*app);
    wiring.connectClient(client);
    // The client is told once, at the start, before any preferences window.
    QCOMPARE(logging.size(), 1);
    QCOMPARE(logging.first().first().toBool(), on);
    QCOMPARE(log.count([](const LogCapture::Record& r) {
        return r.message.contains(QLatin1String("Service event logging on"));
    }),
             on ? 1 : 0);
    // Disconnect before the world removes the client, and remove the key so later tests start
    // without it.
    QObject::disconnect(app, nullptr, &client, nullptr);
    Vyx::Settings(Vyx::Settings::Application).remove(key);
}

int main(int argc, char** argv)
{
    // Application gets only a copy of the program name, so the framework's arguments stay for
    // qExec. QApplication needs argc and argv valid for its whole life, so both live until main
    // returns. argv ends with a null pointer, and appArgc is 1.
    QList<QByteArray> storage{argv[0]};
    std::vector<char*> appArgv;
    for (QByteArray& a : storage)
        appArgv.push_back(a.data());
    appArgv.push_back(nullptr);
    int appArgc = int(storage.size());
    Application app(appArgc, appArgv.data());
    TestApplicationWiring test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application_wiring.moc"
