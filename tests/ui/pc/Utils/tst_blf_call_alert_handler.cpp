// The team-telephony alert over the embedded service's watched lines: a
// ringing line sounds the ringer once and reports the alert, leaving the
// ringing state stops it, the user's own ringer keeps it quiet, the alert
// settings, and hostile line events from the service. The team-telephony
// window shows itself for a ring and hides again when it was only opened
// for it.

#include "Utils/Sounds/blf_call_alert_handler.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/blf_window/blf_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/MediaEngine/MediaHandlerBase.h>
#include <Vyx/MediaEngine/Sound.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/Sip/Utils/IServiceHolder.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include "log_capture.h"

using TestSupport::LogCapture;

#include "demo_credentials.h"
#include "ui_driver.h"

#include <memory>

using Utils::BlfCallAlertHandler;
using Vyx::Contacts::IContact;
using namespace Vyx::Service;

namespace {

// What the media engine was asked to do with the team-telephony ringer.
QStringList g_Calls;

// Plays nothing. Each start and each real stop is appended to g_Calls, so the tests can compare
// the exact order of ringer actions.
class RecordingSound : public Vyx::MediaEngine::ISound
{
public:
    explicit RecordingSound(const QString& file)
        : m_File(file)
    {}
    // Records "start once" or "start repeat", which lets the tests tell a single chime apart from
    // a looping ringer.
    bool start(bool repeat) override
    {
        g_Calls << QStringLiteral("start %1").arg(repeat ? QStringLiteral("repeat") : QStringLiteral("once"));
        m_Playing = true;
        return true;
    }
    bool isPlaying() const override { return m_Playing; }
    // A stop is recorded only if the sound was playing, so g_Calls shows only real transitions
    // from playing to quiet.
    void stop() override
    {
        if (m_Playing)
            g_Calls << QStringLiteral("stop");
        m_Playing = false;
    }

private:
    QString m_File;
    bool m_Playing = false;
};

// Every sound the media handler creates through this factory is a RecordingSound for the requested
// file.
class RecordingFactory : public Vyx::MediaEngine::ISoundFactory
{
public:
    Vyx::MediaEngine::ISound* createSound(const QString& file) override { return new RecordingSound(file); }
};

// Writes into user-scope settings. init clears that scope, so a value set here lasts only for the
// current test.
void setUser(const QString& key, const QVariant& value)
{
    Vyx::Settings(Vyx::Settings::User).setValue(key, value);
}

} // namespace

class TestBlfCallAlertHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void watchedLinesArriveWithTheSession();
    void ringingLineSoundsOnceAndAlerts();
    void leavingTheRingingStateStops();
    void otherLineLeavingRingingStopsTheSound();
    void ownRingerKeepsTheAlertQuiet();
    void furtherRingingReportNeitherRestartsNorStops();
    void alertSettings_data();
    void alertSettings();
    void nothingSoundsBeforeTheFirstPreferences();
    void initializeAgainDoublesNoConnection();
    void hostileLineEvents_data();
    void hostileLineEvents();
    void initTestCase()
    {
        ApplicationInfo::initResources();
        // The window's rows are drag and drop areas with a tool tip.
        registerQmlTypes();
        // A single style, parented to the test object, serves every window built during the run.
        m_Style = new QML::Style(this);
    }
    void windowShowsForARingAndHidesAfter();
    void windowClosedByTheUserHides();

private:
    BlfCallAlertHandler* makeHandler();
    void run(const QString& line);
    IContact* contact(const QString& name) const;

    std::unique_ptr<Vyx::MediaEngine::MediaHandlerBase> m_Handler;
    ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    Script* m_Script = nullptr;
    Vyx::Client* m_Client = nullptr;
    Vyx::Sessions::SessionManagerBase* m_Session = nullptr;
    QAbstractItemModel* m_Model = nullptr;
    QML::Style* m_Style = nullptr;
};

void TestBlfCallAlertHandler::init()
{
    g_Calls.clear();
    m_Clock = new ManualClock(this);
    // The service runs on built-in demo data with immediate timing and a manual clock, so nothing
    // advances unless the test drives the scheduler.
    m_Service = new Service(DemoData::builtIn(), Timing::immediate(), nullptr, m_Clock);
    m_Script = new Script(m_Service, nullptr);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    // The client made the process's media handler; this one takes its place.
    m_Handler.reset(new Vyx::MediaEngine::MediaHandlerBase(std::make_unique<RecordingFactory>(), nullptr));
    QVERIFY(m_Client->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                             QStringLiteral("demo.tavo"), nullptr));
    // Drains the service's queued work so that sign-in has finished before the session is checked.
    m_Service->scheduler()->runUntilIdle();
    m_Session = m_Client->currentSession();
    QVERIFY(m_Session && m_Session->isSignedIn());
    // Cleared after sign-in in every test, so a setting written by an earlier test cannot change
    // this one's defaults.
    Vyx::Settings(Vyx::Settings::User).clear();
    // The model of watched lines that both the handler and the window read from.
    m_Model = m_Session->contactsManager()->getModel(Vyx::Contacts::Contacts::BlfContactsModel);
    QVERIFY(m_Model);
}

void TestBlfCallAlertHandler::cleanup()
{
    // The client is the test's: it goes before the service it talks to.
    delete m_Client;
    m_Client = nullptr;
    // The script was built on the service, so it is deleted before the service.
    delete m_Script;
    m_Script = nullptr;
    delete m_Service;
    m_Service = nullptr;
    m_Session = nullptr;
    m_Handler.reset();
}

// initialize connects the handler to the contacts in the model; the test object is its parent.
BlfCallAlertHandler* TestBlfCallAlertHandler::makeHandler()
{
    auto* handler = new BlfCallAlertHandler(m_Model, this);
    handler->initialize();
    return handler;
}

// A refused script line fails the test and shows the script's error text. Running the scheduler
// afterwards lets the model update before the caller checks anything.
void TestBlfCallAlertHandler::run(const QString& line)
{
    QString error;
    QVERIFY2(m_Script->run(line, nullptr, &error), qPrintable(error));
    m_Service->scheduler()->runUntilIdle();
}

// Walks the model rows; role 327 yields the contact object. The match is on the start of the
// display name, so "Bob" finds "Bob Baker". Returns nullptr when no row matches.
IContact* TestBlfCallAlertHandler::contact(const QString& name) const
{
    for (int row = 0; row < m_Model->rowCount(); ++row) {
        auto* object = qobject_cast<IContact*>(m_Model->index(row, 0).data(327).value<QObject*>());
        if (object && object->getDisplayName().startsWith(name))
            return object;
    }
    return nullptr;
}

void TestBlfCallAlertHandler::watchedLinesArriveWithTheSession()
{
    // The tester checks the model's consistency for as long as this test runs.
    QAbstractItemModelTester tester(m_Model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Vyx::Sessions::Sip::Utils::IServiceHolder* holder = m_Session->blfServiceHolder();
    QVERIFY(holder && holder->enabled() && holder->available());
    QCOMPARE(m_Model->rowCount(), 5);
    QCOMPARE(m_Model->index(0, 0).data().toString(), QStringLiteral("Bob Baker"));
    QCOMPARE(m_Model->index(0, 0).data(330).toInt(), int(IContact::BlfIdle));
    QSignalSpy changed(m_Model, &QAbstractItemModel::dataChanged);
    run(QStringLiteral("line bob ringing"));
    // A single line change produces exactly one dataChanged, and role 330 then reads ringing.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_Model->index(0, 0).data(330).toInt(), int(IContact::BlfRinging));
    // Refused script lines change nothing.
    QString error;
    // A missing state, a numeric state and a state wrapped in markup are all refused by the
    // script.
    QVERIFY(!m_Script->run(QStringLiteral("line bob"), nullptr, &error));
    QVERIFY(!m_Script->run(QStringLiteral("line bob 9"), nullptr, &error));
    QVERIFY(!m_Script->run(QStringLiteral("line bob <b>ringing</b>"), nullptr, &error));
}

void TestBlfCallAlertHandler::ringingLineSoundsOnceAndAlerts()
{
    BlfCallAlertHandler* handler = makeHandler();
    // preferencesChanged must run before a ring can sound; see
    // nothingSoundsBeforeTheFirstPreferences.
    handler->preferencesChanged();
    QSignalSpy alert(handler, &BlfCallAlertHandler::blfAlert);
    // No ring player exists until the first alert; it then plays the chime file once, never
    // repeating.
    QVERIFY(!handler->ringPlayer());
    run(QStringLiteral("line bob ringing"));
    QCOMPARE(g_Calls, QStringList{QStringLiteral("start once")});
    QCOMPARE(alert.count(), 1);
    // The first argument of blfAlert is true while some line rings.
    QCOMPARE(alert.last().first().toBool(), true);
    QVERIFY(handler->ringPlayer());
    QCOMPARE(handler->ringPlayer()->file(), QStringLiteral(":/sounds/ring_chime.wav"));
}

void TestBlfCallAlertHandler::leavingTheRingingStateStops()
{
    BlfCallAlertHandler* handler = makeHandler();
    handler->preferencesChanged();
    QSignalSpy alert(handler, &BlfCallAlertHandler::blfAlert);
    run(QStringLiteral("line bob ringing"));
    run(QStringLiteral("line bob in-call"));
    // Moving from ringing to in-call stops the chime, and the alert reports false.
    QCOMPARE(g_Calls, (QStringList{QStringLiteral("start once"), QStringLiteral("stop")}));
    QCOMPARE(alert.count(), 2);
    QCOMPARE(alert.last().first().toBool(), false);
}

// A state change decides by that contact alone: another line leaving the
// ringing state stops the sound, while the alert stays on for the line
// still ringing.
void TestBlfCallAlertHandler::otherLineLeavingRingingStopsTheSound()
{
    BlfCallAlertHandler* handler = makeHandler();
    handler->preferencesChanged();
    QSignalSpy alert(handler, &BlfCallAlertHandler::blfAlert);
    run(QStringLiteral("line bob ringing"));
    run(QStringLiteral("line carol ringing"));
    QCOMPARE(g_Calls, QStringList{QStringLiteral("start once")}); // still sounding: left alone
    run(QStringLiteral("line carol idle"));
    // Carol going idle stops the sound even though Bob still rings.
    QCOMPARE(g_Calls.last(), QStringLiteral("stop"));
    // Bob is still ringing, so the alert stays true.
    QCOMPARE(alert.last().first().toBool(), true);
    run(QStringLiteral("line frank ringing"));
    // A fresh ring after that stop starts the chime again.
    QCOMPARE(g_Calls.last(), QStringLiteral("start once"));
}

void TestBlfCallAlertHandler::ownRingerKeepsTheAlertQuiet()
{
    BlfCallAlertHandler* handler = makeHandler();
    handler->preferencesChanged();
    run(QStringLiteral("line bob ringing"));
    // The user's own incoming-call ringer takes over: the chime is stopped at once.
    handler->incomingCallRingerPlaying();
    QCOMPARE(g_Calls, (QStringList{QStringLiteral("start once"), QStringLiteral("stop")}));
    // Another line rings while the own ringer sounds: quiet.
    run(QStringLiteral("line carol ringing"));
    // While the own ringer plays, a new ring adds nothing to g_Calls.
    QCOMPARE(g_Calls.size(), 2);
    // The own ringer stops while lines still ring: the alert sounds again.
    handler->incomingCallRingerStopped();
    QCOMPARE(g_Calls.last(), QStringLiteral("start once"));
    QCOMPARE(g_Calls.size(), 3);
    // With no line ringing any more, the ringer's stop brings no sound.
    run(QStringLiteral("line bob idle"));
    run(QStringLiteral("line carol idle"));
    handler->incomingCallRingerPlaying();
    handler->incomingCallRingerStopped();
    // Exactly two starts in total: the first ring and the restart when the own ringer stopped with
    // lines still ringing.
    QCOMPARE(g_Calls.count(QStringLiteral("start once")), 2);
}

void TestBlfCallAlertHandler::furtherRingingReportNeitherRestartsNorStops()
{
    BlfCallAlertHandler* handler = makeHandler();
    handler->preferencesChanged();
    run(QStringLiteral("line bob ringing"));
    // Emitting ringing again for a contact already ringing must neither restart the chime nor stop
    // it.
    emit contact(QStringLiteral("Bob"))->blfStateChanged(IContact::BlfRinging);
    QCOMPARE(g_Calls, QStringList{QStringLiteral("start once")});
}

void TestBlfCallAlertHandler::alertSettings_data()
{
    QTest::addColumn<QVariant>("play");
    QTest::addColumn<QVariant>("show");
    QTest::addColumn<QVariant>("open");
    QTest::addColumn<bool>("sounds");
    // Sounding needs the play setting on and the window either shown or opened when a line rings.
    // Every row whose setting is left unset keeps its default, and all three defaults sound.
    QTest::newRow("defaults") << QVariant() << QVariant() << QVariant() << true;
    QTest::newRow("no alert") << QVariant(false) << QVariant() << QVariant() << false;
    QTest::newRow("window neither shown nor opened") << QVariant(true) << QVariant(false) << QVariant(false) << false;
    QTest::newRow("window opened when a line rings") << QVariant(true) << QVariant(false) << QVariant(true) << true;
    QTest::newRow("window shown") << QVariant(true) << QVariant(true) << QVariant(false) << true;
}

void TestBlfCallAlertHandler::alertSettings()
{
    QFETCH(QVariant, play);
    QFETCH(QVariant, show);
    QFETCH(QVariant, open);
    // An invalid column leaves the key unwritten, so the handler falls back to that key's default.
    if (play.isValid())
        setUser(QStringLiteral("settings/playTeamTelephonyAlert"), play);
    if (show.isValid())
        setUser(QStringLiteral("settings/showTeamTelephonyWindow"), show);
    if (open.isValid())
        setUser(QStringLiteral("settings/openTeamTelephonyWindowWhenLineRings"), open);
    BlfCallAlertHandler* handler = makeHandler();
    handler->preferencesChanged();
    QSignalSpy alert(handler, &BlfCallAlertHandler::blfAlert);
    LogCapture log;
    run(QStringLiteral("line bob ringing"));
    QFETCH(bool, sounds);
    QCOMPARE(g_Calls.contains(QStringLiteral("start once")), sounds);
    QCOMPARE(handler->playAlertEnabled(), sounds);
    // The check is logged with its flags as "yes" or "no".
    const QString check = QStringLiteral("Contact id: %1, play alert enabled: %2, call ringer playing: no")
                              .arg(contact(QStringLiteral("Bob"))->getId())
                              .arg(sounds ? QStringLiteral("yes") : QStringLiteral("no"));
    // Exactly one debug-level log line reports the check for Bob's contact id with its flags.
    QCOMPARE(log.withMessage(check).size(), 1);
    QCOMPARE(log.withMessage(check).first().level, quint16(Hyl::Core::Logging::ApacheLogger::EDebug));
    // The window hears of the ring either way.
    QCOMPARE(alert.count(), 1);
}

void TestBlfCallAlertHandler::nothingSoundsBeforeTheFirstPreferences()
{
    BlfCallAlertHandler* handler = makeHandler();
    QSignalSpy alert(handler, &BlfCallAlertHandler::blfAlert);
    run(QStringLiteral("line bob ringing"));
    QVERIFY(!g_Calls.contains(QStringLiteral("start once")));
    // blfAlert is emitted before any preferences have been read, but nothing sounds yet.
    QCOMPARE(alert.count(), 1);
    // The preferences count from the next change.
    handler->preferencesChanged();
    // Reading the preferences does not start a chime for Bob, whose line was already ringing.
    QVERIFY(!g_Calls.contains(QStringLiteral("start once")));
    run(QStringLiteral("line carol ringing"));
    // Only a ring that arrives after the preferences were read sounds.
    QVERIFY(g_Calls.contains(QStringLiteral("start once")));
}

void TestBlfCallAlertHandler::initializeAgainDoublesNoConnection()
{
    BlfCallAlertHandler* handler = makeHandler();
    handler->initialize();
    handler->initialize();
    // initialize has run three times in total, yet there are 5 states, one per line, and each ring
    // gives exactly one alert, so no connection was made twice.
    QCOMPARE(handler->blfStates().size(), 5);
    // No ringer until an alert sounds.
    QVERIFY(!handler->ringPlayer());
    QSignalSpy alert(handler, &BlfCallAlertHandler::blfAlert);
    run(QStringLiteral("line bob ringing"));
    QCOMPARE(alert.count(), 1);
}

// Line events of the service that make no sense are refused and change no
// line.
void TestBlfCallAlertHandler::hostileLineEvents_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<QVariantMap>("data");
    QTest::newRow("state of an unwatched contact") << "state"
                                                   << "999" << QVariantMap{{"state", 3}};
    QTest::newRow("state out of range") << "state"
                                        << "2" << QVariantMap{{"state", 9}};
    QTest::newRow("state zero") << "state"
                                << "2" << QVariantMap{{"state", 0}};
    QTest::newRow("state as markup") << "state"
                                     << "2" << QVariantMap{{"state", "<b>3</b>"}};
    QTest::newRow("id not a number") << "state"
                                     << "bob\n\t" << QVariantMap{{"state", 3}};
    QTest::newRow("empty") << "state"
                           << "" << QVariantMap();
    QTest::newRow("unknown kind") << "<script>"
                                  << "2" << QVariantMap{{"state", 3}};
    QTest::newRow("huge id") << "state" << QString(100000, QLatin1Char('9')) << QVariantMap{{"state", 3}};
}

// The event goes straight to the service holder, bypassing the script's own checks. It must yield
// no alert, no sound and no change to the 5 rows.
void TestBlfCallAlertHandler::hostileLineEvents()
{
    QFETCH(QString, kind);
    QFETCH(QString, objectId);
    QFETCH(QVariantMap, data);
    BlfCallAlertHandler* handler = makeHandler();
    handler->preferencesChanged();
    QSignalSpy alert(handler, &BlfCallAlertHandler::blfAlert);
    m_Session->blfServiceHolder()->handleEvent(Vyx::Backend::Event{QStringLiteral("blf"), kind, objectId, data});
    QCOMPARE(alert.count(), 0);
    QVERIFY(g_Calls.isEmpty());
    QCOMPARE(m_Model->rowCount(), 5);
}

void TestBlfCallAlertHandler::windowShowsForARingAndHidesAfter()
{
    // The user closed the window earlier; it opens when a line rings.
    setUser(QStringLiteral("settings/showTeamTelephonyWindow"), false);
    // The show setting is off, so the window starts hidden and becomes visible only because a line
    // rings.
    QML::BlfWindow window(m_Model, m_Session, nullptr, nullptr, nullptr, false, false,
                          Utils::WindowContext(nullptr, m_Style));
    window.applySettings();
    QVERIFY(!window.isVisible());
    // The window makes its document over a few passes.
    QTRY_VERIFY(window.isReady());
    QQuickItem* lines = TestSupport::findItem(window.view(), QStringLiteral("blfLines"));
    QVERIFY(lines);
    // The list item is found by its object name; its count has to match the model's 5 rows.
    QCOMPARE(lines->property("count").toInt(), 5);
    run(QStringLiteral("line bob ringing"));
    QVERIFY(window.isVisible());
    QVERIFY(g_Calls.contains(QStringLiteral("start once")));
    run(QStringLiteral("line bob idle"));
    // The window was opened only for the ring, so it hides again when the line goes idle.
    QVERIFY(!window.isVisible());
}

void TestBlfCallAlertHandler::windowClosedByTheUserHides()
{
    // Closing without the question (the user turned it off) hides at once.
    setUser(QStringLiteral("settings/closeTeamTelephonyWindow"), false);
    QML::BlfWindow window(m_Model, m_Session, nullptr, nullptr, nullptr, false, false,
                          Utils::WindowContext(nullptr, m_Style));
    window.applySettings();
    // The show setting keeps its default here, so the window is visible after applySettings.
    QVERIFY(window.isVisible());
    window.close();
    QVERIFY(!window.isVisible());
    // Closing writes the show setting as false, so the window stays closed the next time settings
    // are applied.
    QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("settings/showTeamTelephonyWindow")).toBool(),
             false);
    // With the bring-to-front setting off a ring does not open it either way
    // when opening is off too.
    setUser(QStringLiteral("settings/openTeamTelephonyWindowWhenLineRings"), false);
    // Settings are applied again so the window reads the open-on-ring value that was just changed.
    window.applySettings();
    run(QStringLiteral("line bob ringing"));
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestBlfCallAlertHandler)
#include "tst_blf_call_alert_handler.moc"
