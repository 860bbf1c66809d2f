// The media engine's sound devices and camera sizes: the embedded service's
// audio devices (the sound server's when one runs, else the demo pair), the
// scenario commands that plug devices in and out and set the microphone's
// level, the level measurement of the audio handler, and device names and
// profile levels from outside made safe by the device watcher.

#include <Vyx/Backend/Vocabulary/Media.h>
#include <Vyx/Client.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/MediaEngine/IMediaHandlerVideo.h>
#include <Vyx/MediaEngine/MediaDevices.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QSignalSpy>
#include <QtTest>

#include "demo_credentials.h"
#include "sound_server_main.h"

using Vyx::MediaEngine::IMediaHandlerAudio;
using Vyx::MediaEngine::IMediaHandlerVideo;
namespace MediaWords = Vyx::Backend::Vocabulary::Media;

namespace {

// Device ids are bytes, so each is read as UTF-8 to compare with string lists; list order and any
// duplicates are kept, which lets the test rows check both the order and the number of devices.
QStringList idsOf(const QList<IMediaHandlerAudio::Device>& devices)
{
    QStringList ids;
    for (const IMediaHandlerAudio::Device& device : devices)
        ids << QString::fromUtf8(device.id);
    return ids;
}

// Names are taken exactly as the handler holds them, with no trimming, so the tests see any
// cleaning the handler or watcher has already done.
QStringList namesOf(const QList<IMediaHandlerAudio::Device>& devices)
{
    QStringList names;
    for (const IMediaHandlerAudio::Device& device : devices)
        names << device.name;
    return names;
}

} // namespace

// Each test function runs against a fresh service, script and signed-in client, made in init and
// torn down in cleanup, so commands run by one row never leak into the next.
class TestMediaDevices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void demoPairWithoutSoundServer();
    void soundServerDevicesListed();
    void scriptedDevicesReachTheSession_data();
    void scriptedDevicesReachTheSession();
    void microphoneLevel_data();
    void microphoneLevel();
    void refusedCommands_data();
    void refusedCommands();
    void deviceNamesFromOutside_data();
    void deviceNamesFromOutside();
    void cameraLevels_data();
    void cameraLevels();

private:
    bool run(const QString& line);

    // The clock, service, script and client are owned here and deleted in cleanup; the audio and
    // video handlers come from the session's call controller and are only borrowed.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    Vyx::Client* m_Client = nullptr;
    IMediaHandlerAudio* m_Audio = nullptr;
    IMediaHandlerVideo* m_Video = nullptr;
};

// The order matters: the service runs on the built-in demo data with immediate timing over the
// manual clock, and the script and client are both made over that service. The scheduler is then
// run until idle so the queued sign-in work is done before the session is checked.
void TestMediaDevices::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), nullptr,
                                          m_Clock);
    m_Script = new Vyx::Service::Script(m_Service, nullptr);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    QVERIFY(m_Client->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                             QStringLiteral("demo.tavo"), nullptr));
    m_Service->scheduler()->runUntilIdle();
    Vyx::Sessions::SessionManagerBase* session = m_Client->currentSession();
    QVERIFY(session && session->isSignedIn());
    m_Audio = session->callController()->GetMediaHandlerAudio();
    m_Video = session->callController()->GetMediaHandlerVideo();
}

void TestMediaDevices::cleanup()
{
    // Teardown runs in the reverse order of init: the client and script go before the service they
    // were made over, and the service goes before its clock. Each pointer is reset to null so
    // nothing points at freed objects between tests.
    delete m_Client;
    m_Client = nullptr;
    delete m_Script;
    m_Script = nullptr;
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
    m_Clock = nullptr;
}

// After each command the scheduler runs until idle, so the command's effect has reached the audio
// and video handlers before the test reads them. The error text is dropped and only success or
// refusal is returned.
bool TestMediaDevices::run(const QString& line)
{
    QString error;
    const bool ran = m_Script->run(line, nullptr, &error);
    m_Service->scheduler()->runUntilIdle();
    return ran;
}

void TestMediaDevices::demoPairWithoutSoundServer()
{
    // When the environment names a null sink, a sound server is running and its devices replace
    // the demo pair, so this test does not apply.
    if (!qEnvironmentVariableIsEmpty("TAVO_TEST_NULL_SINK"))
        QSKIP("a sound server runs: its devices are listed (soundServerDevicesListed)");
    QCOMPARE(idsOf(m_Audio->outputDevices()), QStringList{"demo-speakers"});
    QCOMPARE(namesOf(m_Audio->outputDevices()), QStringList{"Speakers"});
    QCOMPARE(idsOf(m_Audio->inputDevices()), QStringList{"demo-microphone"});
    QCOMPARE(namesOf(m_Audio->inputDevices()), QStringList{"Microphone"});
}

// Run inside tests/with-null-sink.sh: the private server's null sink and its
// monitor are the devices.
void TestMediaDevices::soundServerDevicesListed()
{
    const QString sink = qEnvironmentVariable("TAVO_TEST_NULL_SINK");
    if (sink.isEmpty())
        QSKIP("no private sound server (run through tests/with-null-sink.sh)");
    // The sink name and its ".monitor" form must both be listed: the sink as an output and its
    // monitor as an input. The full id list goes into the failure message.
    QVERIFY2(idsOf(m_Audio->outputDevices()).contains(sink), qPrintable(idsOf(m_Audio->outputDevices()).join(',')));
    QVERIFY2(idsOf(m_Audio->inputDevices()).contains(sink + QStringLiteral(".monitor")),
             qPrintable(idsOf(m_Audio->inputDevices()).join(',')));
    // With a server running, the demo speakers must not be mixed in with the server's devices.
    QVERIFY(!idsOf(m_Audio->outputDevices()).contains(QStringLiteral("demo-speakers")));
    for (const IMediaHandlerAudio::Device& device : m_Audio->outputDevices())
        QVERIFY(!device.name.isEmpty());
}

void TestMediaDevices::scriptedDevicesReachTheSession_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QStringList>("inputs");
    // The changes column counts audioDeviceAvailabilityChanged signals. Plugging in a device that
    // is already listed emits nothing, and neither does unplugging an unknown id.
    QTest::addColumn<int>("changes");

    const QString speakers = QStringLiteral("demo-speakers");
    const QString microphone = QStringLiteral("demo-microphone");
    QTest::newRow("headset plugged in") << QStringList{"audio-device-plugged output headset \"USB Headset\""}
                                        << QStringList{speakers, "headset"} << QStringList{microphone} << 1;
    QTest::newRow("microphone plugged in") << QStringList{"audio-device-plugged input mic2"} << QStringList{speakers}
                                           << QStringList{microphone, "mic2"} << 1;
    QTest::newRow("plugged twice counts once")
        << QStringList{"audio-device-plugged output headset", "audio-device-plugged output headset"}
        << QStringList{speakers, "headset"} << QStringList{microphone} << 1;
    QTest::newRow("plugged in and out") << QStringList{"audio-device-plugged output headset",
                                                       "audio-device-unplugged output headset"}
                                        << QStringList{speakers} << QStringList{microphone} << 2;
    QTest::newRow("the demo speakers unplugged")
        << QStringList{"audio-device-unplugged output demo-speakers"} << QStringList{} << QStringList{microphone} << 1;
    QTest::newRow("unknown device unplugged")
        << QStringList{"audio-device-unplugged input nothing"} << QStringList{speakers} << QStringList{microphone} << 0;
    // Ids are matched per kind: an input with the speakers' id is added to the inputs as a
    // separate device, and the outputs stay as they were.
    QTest::newRow("same identifier, other kind") << QStringList{"audio-device-plugged input demo-speakers"}
                                                 << QStringList{speakers} << QStringList{microphone, speakers} << 1;
}

void TestMediaDevices::scriptedDevicesReachTheSession()
{
    // The expected lists assume the demo pair, so this test is skipped while a sound server is
    // running.
    if (!qEnvironmentVariableIsEmpty("TAVO_TEST_NULL_SINK"))
        QSKIP("the demo pair is needed");
    QFETCH(QStringList, lines);
    // The spy is made before any command runs, so it counts only the signals those commands cause.
    QSignalSpy changes(m_Audio, &IMediaHandlerAudio::audioDeviceAvailabilityChanged);
    for (const QString& line : lines)
        QVERIFY2(run(line), qPrintable(line));
    QTEST(idsOf(m_Audio->outputDevices()), "outputs");
    QTEST(idsOf(m_Audio->inputDevices()), "inputs");
    QTEST(int(changes.count()), "changes");
}

void TestMediaDevices::microphoneLevel_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("measuring");
    QTest::addColumn<long>("level");
    // Full scale is 32768.
    QTest::newRow("half, measured") << "mic-level 50" << true << 16384L;
    QTest::newRow("full, measured") << "mic-level 100" << true << 32768L;
    QTest::newRow("silence, measured") << "mic-level 0" << true << 0L;
    // When no measurement has been started, the level reads 0 even after the command has set it.
    QTest::newRow("half, not measured") << "mic-level 50" << false << 0L;
}

void TestMediaDevices::microphoneLevel()
{
    QFETCH(QString, line);
    QFETCH(bool, measuring);
    if (measuring)
        m_Audio->startLevelMeasurement();
    QVERIFY(run(line));
    QTEST(m_Audio->microphoneLevel(), "level");
    // Once measurement stops, the level goes back to 0 whatever was set before.
    m_Audio->stopLevelMeasurement();
    QCOMPARE(m_Audio->microphoneLevel(), 0L);
}

void TestMediaDevices::refusedCommands_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("mic-level above 100") << "mic-level 101";
    QTest::newRow("mic-level negative") << "mic-level -1";
    QTest::newRow("mic-level not a number") << "mic-level loud";
    QTest::newRow("mic-level nothing") << "mic-level";
    QTest::newRow("plugged without kind") << "audio-device-plugged headset";
    QTest::newRow("plugged, other kind") << "audio-device-plugged speaker headset";
    QTest::newRow("unplugged without identifier") << "audio-device-unplugged output";
    QTest::newRow("camera-levels without camera") << "camera-levels";
    QTest::newRow("camera-levels, words") << "camera-levels integrated-camera big";
}

void TestMediaDevices::refusedCommands()
{
    QFETCH(QString, line);
    // The outputs and the level are read before the command, with measurement on, so the test can
    // prove that a refused line changes neither of them.
    const QList<IMediaHandlerAudio::Device> outputs = m_Audio->outputDevices();
    m_Audio->startLevelMeasurement();
    const long level = m_Audio->microphoneLevel();
    // Each row's line is refused, either because a value is out of the 0–100 range, is not a
    // number or is missing, or because the kind is neither input nor output.
    QVERIFY(!run(line));
    QCOMPARE(idsOf(m_Audio->outputDevices()), idsOf(outputs));
    QCOMPARE(m_Audio->microphoneLevel(), level);
}

void TestMediaDevices::deviceNamesFromOutside_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << "hs"
                           << "Headset"
                           << "Headset";
    // An empty or blank name falls back to the device's id.
    QTest::newRow("empty name: the identifier") << "hs"
                                                << ""
                                                << "hs";
    QTest::newRow("blank name: the identifier") << "hs"
                                                << "   "
                                                << "hs";
    // Control characters are dropped and the rest of the text is kept, so newline, tab and escape
    // vanish and "Headset[31m" remains.
    QTest::newRow("control characters") << "hs" << QStringLiteral("Head\nset\t\x1b[31m") << "Headset[31m";
    QTest::newRow("markup stays text") << "hs"
                                       << "<b>Headset</b>"
                                       << "<b>Headset</b>";
    // Overlong names are cut to their first 256 characters.
    QTest::newRow("10,000 characters") << "hs" << QString(10000, QLatin1Char('x')) << QString(256, QLatin1Char('x'));
}

void TestMediaDevices::deviceNamesFromOutside()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    // The handlers here are bare objects, not a session's, so this test needs neither the service
    // nor the sign-in done in init.
    IMediaHandlerAudio audio;
    IMediaHandlerVideo video;
    Vyx::MediaEngine::MediaDevices watcher(&video, &audio, nullptr);
    const QVariantMap device{{MediaWords::Field::Id, id}, {MediaWords::Field::Name, name}};
    // The same device is sent twice as outputs, with no inputs; the watcher keeps both entries, as
    // the size check below shows.
    watcher.handleEvent(Vyx::Backend::Event{
        MediaWords::Area,
        MediaWords::Event::AudioDevices,
        QString(),
        {{MediaWords::Field::Outputs, QVariantList{device, device}}, {MediaWords::Field::Inputs, QVariantList{}}}});
    QCOMPARE(audio.outputDevices().size(), 2);
    QTEST(audio.outputDevices().first().name, "shown");
    // The id passes through as UTF-8 bytes, unchanged.
    QCOMPARE(audio.outputDevices().first().id, id.toUtf8());
}

void TestMediaDevices::cameraLevels_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<int>>("levels");
    // An empty line runs no command, so the demo camera's own levels are read.
    QTest::newRow("the demo camera") << QString() << QList<int>{12, 20, 30, 31};
    QTest::newRow("none") << "camera-levels integrated-camera" << QList<int>{};
    // A camera-levels command replaces the camera's list of levels. Numbers with no name attached
    // are still kept, while negative numbers and 99 are left out.
    QTest::newRow("unnamed level kept") << "camera-levels integrated-camera 13 30" << QList<int>{13, 30};
    QTest::newRow("negative and 99 left out") << "camera-levels integrated-camera -5 99 12" << QList<int>{12};
    // A camera id that is not known is still accepted by the command, but it leaves the integrated
    // camera's levels as they were.
    QTest::newRow("unknown camera changes nothing") << "camera-levels desk-cam 12" << QList<int>{12, 20, 30, 31};
}

void TestMediaDevices::cameraLevels()
{
    QFETCH(QString, line);
    if (!line.isEmpty())
        QVERIFY(run(line));
    // Only the keys of the camera's profile levels are compared, in the order the map returns
    // them.
    QTEST(m_Video->camera("integrated-camera").getProfileLevels().keys(), "levels");
}

TAVO_SOUND_SERVER_TEST_MAIN(TestMediaDevices)
#include "tst_media_devices.moc"
