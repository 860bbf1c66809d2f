// The media engine configurator: the preferences reaching the media engine at
// creation and at every change (camera, resolution, gain control, recording
// folder, in the audio handler's order), cameras plugged in and unplugged,
// and the same through the embedded service's scripted cameras.

#include "media_engine_configurator.h"

#include "Preferences/preferences_watcher.h"

#include <Vyx/Client.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/MediaEngine/IMediaHandlerVideo.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "demo_credentials.h"

using Vyx::MediaEngine::IMediaHandlerVideo;
using Camera = IMediaHandlerVideo::Camera;

namespace {

// Records the order of the audio handler's operations.
class RecordingAudio : public Vyx::MediaEngine::IMediaHandlerAudio
{
public:
    QStringList calls;
    void reloadSettings() override
    {
        calls << QStringLiteral("reload");
        IMediaHandlerAudio::reloadSettings();
    }
    void setAutomaticGainControl(bool enabled) override
    {
        calls << QStringLiteral("agc %1").arg(enabled);
        IMediaHandlerAudio::setAutomaticGainControl(enabled);
    }
    void setRecordingFolder(const QString& folder) override
    {
        calls << QStringLiteral("folder ") + folder;
        IMediaHandlerAudio::setRecordingFolder(folder);
    }
};

void setUser(const char* key, const QVariant& value)
{
    Vyx::Settings(Vyx::Settings::User).setValue(QLatin1String(key), value);
}

QVariant userValue(const char* key)
{
    return Vyx::Settings(Vyx::Settings::User).value(QLatin1String(key));
}

} // namespace

class TestMediaEngineConfigurator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void creationPushesEveryPreference();
    void resolutionReachesThePreferredCamera_data();
    void resolutionReachesThePreferredCamera();
    void noPreferredCameraLeavesTheSelection();
    void preferencesChangeReachesTheEngine();
    void preferredCameraPluggedInLaterIsSelected();
    void otherCameraPluggedInIsNotSelected();
    void emptyStoredNameMatchesACameraWithoutName();
    void unpluggedCurrentCameraIsReplacedByTheEngine();
    void emptyRecordingFolderGetsTheDocumentsDefault();
    void storedRecordingFolderIsKept();
    void cameraNames_data();
    void cameraNames();
    void scriptedCamerasReachTheSession();
    void soundDevicesReachTheEngine_data();
    void soundDevicesReachTheEngine();

private:
    Preferences::WatcherImpl* m_Watcher = nullptr;
    RecordingAudio* m_Audio = nullptr;
    IMediaHandlerVideo* m_Video = nullptr;
};

// Runs before each test function, so every test starts with empty preferences in both scopes and
// builds a fresh watcher, audio handler and video handler with the same two cameras.
void TestMediaEngineConfigurator::init()
{
    // Both scopes are cleared because the configurator reads the camera, resolution and folder
    // from the user scope and the gain-control mode from the application scope; a value left by an
    // earlier test would change what these tests see.
    Vyx::Settings(Vyx::Settings::User).clear();
    Vyx::Settings(Vyx::Settings::Application).clear();
    m_Watcher = new Preferences::WatcherImpl(this);
    m_Audio = new RecordingAudio;
    m_Video = new IMediaHandlerVideo(this);
    // The first camera added is the current one whenever no stored preference names another, which
    // the tests below rely on ("integrated-camera" is the fallback).
    m_Video->addCamera("integrated-camera", QStringLiteral("Integrated Camera"));
    m_Video->addCamera("usb-cam", QStringLiteral("USB Camera"));
}

// Runs after each test function and deletes the objects made in init(), so the next test never
// sees state from this one.
void TestMediaEngineConfigurator::cleanup()
{
    delete m_Watcher;
    delete m_Audio;
    delete m_Video;
}

// Every preference is written before the configurator is built, because the tests expect its
// constructor to push them to the engine at once.
void TestMediaEngineConfigurator::creationPushesEveryPreference()
{
    setUser("settings/video/capturedevice", QStringLiteral("usb-cam"));
    setUser("settings/video/captureresolution", 4);
    setUser("settings/audio/saveDirectory", QStringLiteral("/tmp/recordings"));
    Vyx::Settings(Vyx::Settings::Application).setValue(QStringLiteral("audioprocessing/agc_mode"), false);

    MediaEngineConfigurator configurator(m_Watcher, m_Audio, m_Video, nullptr);
    QCOMPARE(m_Video->currentCamera().name(), QByteArray("usb-cam"));
    QCOMPARE(m_Video->currentCamera().selectedProfileLevel(), 4);
    // The other camera keeps -1, so the resolution reaches only the selected camera.
    QCOMPARE(m_Video->camera("integrated-camera").selectedProfileLevel(), -1);
    // The audio handler must see a settings reload first, then the gain-control flag, then the
    // recording folder.
    QCOMPARE(m_Audio->calls, (QStringList{QStringLiteral("reload"), QStringLiteral("agc 0"),
                                          QStringLiteral("folder /tmp/recordings")}));
    QVERIFY(!m_Audio->automaticGainControl());
}

void TestMediaEngineConfigurator::resolutionReachesThePreferredCamera_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("earlierLevel");
    QTest::addColumn<int>("expected");
    // Zero and a missing value both fall back to this engine default, not to level 0.
    const int def = IMediaHandlerVideo::DefaultProfileLevel;
    QTest::newRow("none stored") << QVariant() << -1 << def;
    QTest::newRow("zero means the default") << QVariant(0) << -1 << def;
    QTest::newRow("stored") << QVariant(5) << -1 << 5;
    // A camera that kept a level from an earlier pass still gets the
    // configured one.
    QTest::newRow("camera had a level") << QVariant(1) << 4 << 1;
    // Even when the camera already holds a level (5), a stored zero resets it to the default.
    QTest::newRow("camera had a level, zero stored") << QVariant(0) << 5 << def;
}

void TestMediaEngineConfigurator::resolutionReachesThePreferredCamera()
{
    QFETCH(QVariant, stored);
    QFETCH(int, earlierLevel);
    // An invalid QVariant leaves the key unwritten, so the "none stored" row tests a preference
    // that was never saved.
    if (stored.isValid())
        setUser("settings/video/captureresolution", stored);
    setUser("settings/video/capturedevice", QStringLiteral("usb-cam"));
    // The level is seeded on the camera before construction to show that configuring replaces it
    // rather than keeping it.
    m_Video->camera("usb-cam").setSelectedProfileLevel(earlierLevel);
    MediaEngineConfigurator configurator(m_Watcher, m_Audio, m_Video, nullptr);
    QCOMPARE(m_Video->currentCamera().name(), QByteArray("usb-cam"));
    QTEST(m_Video->currentCamera().selectedProfileLevel(), "expected");
}

void TestMediaEngineConfigurator::noPreferredCameraLeavesTheSelection()
{
    setUser("settings/video/captureresolution", 2);
    // The spy counts current-camera switches; with no stored device the constructor must switch
    // nothing, so the count stays 0.
    QSignalSpy selected(m_Video, &IMediaHandlerVideo::currentCameraChanged);
    MediaEngineConfigurator configurator(m_Watcher, m_Audio, m_Video, nullptr);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(m_Video->currentCamera().name(), QByteArray("integrated-camera"));
    // The resolution still goes to whatever camera is current, here the fallback camera.
    QCOMPARE(m_Video->currentCamera().selectedProfileLevel(), 2);
    QCOMPARE(m_Video->camera("usb-cam").selectedProfileLevel(), -1);
}

void TestMediaEngineConfigurator::preferencesChangeReachesTheEngine()
{
    setUser("settings/video/capturedevice", QStringLiteral("usb-cam"));
    setUser("settings/video/captureresolution", 2);
    MediaEngineConfigurator configurator(m_Watcher, m_Audio, m_Video, nullptr);
    // The spy is made after construction, so it counts only the relays caused by the changes
    // below.
    QSignalSpy relayed(m_Video, &IMediaHandlerVideo::preferencesChanged);
    QCOMPARE(m_Video->currentCamera().selectedProfileLevel(), 2);

    // The user picks another resolution, the other camera and no gain
    // control; the preferences window announces the change.
    setUser("settings/video/captureresolution", 5);
    m_Watcher->changed();
    // Posted events are delivered before the checks, so the work queued by changed() has run by
    // then.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(relayed.count(), 1);
    QCOMPARE(m_Video->currentCamera().selectedProfileLevel(), 5);

    setUser("settings/video/capturedevice", QStringLiteral("integrated-camera"));
    Vyx::Settings(Vyx::Settings::Application).setValue(QStringLiteral("audioprocessing/agc_mode"), false);
    setUser("settings/audio/saveDirectory", QStringLiteral("/elsewhere"));
    // The record is cleared so the next comparison holds only the calls of the second change.
    m_Audio->calls.clear();
    m_Watcher->changed();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_Video->currentCamera().name(), QByteArray("integrated-camera"));
    QCOMPARE(m_Video->currentCamera().selectedProfileLevel(), 5);
    QCOMPARE(m_Audio->calls,
             (QStringList{QStringLiteral("reload"), QStringLiteral("agc 0"), QStringLiteral("folder /elsewhere")}));
    // Three reloads: one at construction and one for each of the two changed() passes.
    QCOMPARE(m_Audio->settingsReloads(), 3);
}

void TestMediaEngineConfigurator::preferredCameraPluggedInLaterIsSelected()
{
    // No camera named "studio-cam" exists yet, so the preference cannot be met at construction.
    setUser("settings/video/capturedevice", QStringLiteral("studio-cam"));
    setUser("settings/video/captureresolution", 4);
    MediaEngineConfigurator configurator(m_Watcher, m_Audio, m_Video, nullptr);
    // Not plugged in: the current camera gets the stored resolution.
    QCOMPARE(m_Video->currentCamera().name(), QByteArray("integrated-camera"));
    QCOMPARE(m_Video->currentCamera().selectedProfileLevel(), 4);

    m_Video->addCamera("studio-cam", QStringLiteral("Studio"));
    // Adding the preferred camera makes it current without a preferences change.
    QCOMPARE(m_Video->currentCamera().name(), QByteArray("studio-cam"));
    // Plugging in does not touch the level; the next pass gives it.
    QCOMPARE(m_Video->currentCamera().selectedProfileLevel(), -1);
    // A later pass applies the stored level 4 to the camera that was plugged in.
    m_Watcher->changed();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_Video->currentCamera().selectedProfileLevel(), 4);
}

void TestMediaEngineConfigurator::otherCameraPluggedInIsNotSelected()
{
    setUser("settings/video/capturedevice", QStringLiteral("usb-cam"));
    MediaEngineConfigurator configurator(m_Watcher, m_Audio, m_Video, nullptr);
    // A camera that is not the stored preference is plugged in; the selection must stay on the
    // preferred one.
    m_Video->addCamera("studio-cam", QStringLiteral("Studio"));
    QCOMPARE(m_Video->currentCamera().name(), QByteArray("usb-cam"));
}

void TestMediaEngineConfigurator::emptyStoredNameMatchesACameraWithoutName()
{
    MediaEngineConfigurator configurator(m_Watcher, m_Audio, m_Video, nullptr);
    QCOMPARE(m_Video->currentCamera().name(), QByteArray("integrated-camera"));
    // No device was stored, so the stored name reads as empty bytes and matches this camera, whose
    // name is also empty.
    m_Video->addCamera(QByteArray(), QStringLiteral("Nameless"));
    QCOMPARE(m_Video->currentCamera().dispname(), QStringLiteral("Nameless"));
}

void TestMediaEngineConfigurator::unpluggedCurrentCameraIsReplacedByTheEngine()
{
    setUser("settings/video/capturedevice", QStringLiteral("usb-cam"));
    MediaEngineConfigurator configurator(m_Watcher, m_Audio, m_Video, nullptr);
    QCOMPARE(m_Video->currentCamera().name(), QByteArray("usb-cam"));
    // The engine itself picks the remaining camera when the current one goes away; the
    // configurator does not have to.
    m_Video->removeCamera("usb-cam");
    QCOMPARE(m_Video->currentCamera().name(), QByteArray("integrated-camera"));
    m_Video->removeCamera("integrated-camera");
    // With both cameras gone the current camera is a null one.
    QVERIFY(m_Video->currentCamera().isNull());
    // With no camera at all a pass still configures the audio.
    m_Audio->calls.clear();
    m_Watcher->changed();
    QCoreApplication::sendPostedEvents();
    // Three calls: reload, gain control and folder, the same sequence as when a camera is present.
    QCOMPARE(m_Audio->calls.size(), 3);
    // The preference still names "usb-cam", so plugging it back in selects it again.
    m_Video->addCamera("usb-cam", QStringLiteral("USB Camera"));
    QCOMPARE(m_Video->currentCamera().name(), QByteArray("usb-cam"));
}

void TestMediaEngineConfigurator::emptyRecordingFolderGetsTheDocumentsDefault()
{
    MediaEngineConfigurator configurator(m_Watcher, m_Audio, m_Video, nullptr);
    // An empty or missing folder becomes this folder under the user's Documents location.
    const QString expected
        = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/My Recording Files");
    // The default is also written back into the user preferences, not only handed to the audio
    // handler.
    QCOMPARE(userValue("settings/audio/saveDirectory").toString(), expected);
    QCOMPARE(m_Audio->recordingFolder(), expected);
    // With "agc_mode" never written, gain control ends up on.
    QVERIFY(m_Audio->automaticGainControl());
}

void TestMediaEngineConfigurator::storedRecordingFolderIsKept()
{
    setUser("settings/audio/saveDirectory", QStringLiteral("/data/calls"));
    MediaEngineConfigurator configurator(m_Watcher, m_Audio, m_Video, nullptr);
    QCOMPARE(userValue("settings/audio/saveDirectory").toString(), QStringLiteral("/data/calls"));
    QCOMPARE(m_Audio->recordingFolder(), QStringLiteral("/data/calls"));
}

// Stored device names come from the preferences file: whatever it holds is
// compared as bytes and never selects another camera.
void TestMediaEngineConfigurator::cameraNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("selected");
    QTest::newRow("exact") << "usb-cam" << QByteArray("usb-cam");
    // Names are compared exactly, so a different case selects nothing and the fallback camera
    // stays current.
    QTest::newRow("other case") << "USB-CAM" << QByteArray("integrated-camera");
    // A prefix of a real name does not match it.
    QTest::newRow("prefix") << "usb" << QByteArray("integrated-camera");
    QTest::newRow("control characters") << QStringLiteral("usb-cam\n\t") << QByteArray("integrated-camera");
    QTest::newRow("markup") << "<script>alert(1)</script>" << QByteArray("integrated-camera");
    // A 100000-character name must be handled without matching and without failing.
    QTest::newRow("huge") << QString(100000, QLatin1Char('x')) << QByteArray("integrated-camera");
}

void TestMediaEngineConfigurator::cameraNames()
{
    QFETCH(QString, stored);
    setUser("settings/video/capturedevice", stored);
    MediaEngineConfigurator configurator(m_Watcher, m_Audio, m_Video, nullptr);
    QTEST(m_Video->currentCamera().name(), "selected");
}

// Cameras plugged in and unplugged by the service's script reach the
// session's media engine, and the configurator selects the preferred one.
void TestMediaEngineConfigurator::scriptedCamerasReachTheSession()
{
    // The clock is handed to the service, and the service uses immediate timing, so the queued
    // work below runs when runUntilIdle() is called.
    auto* clock = new Vyx::Service::ManualClock(this);
    Vyx::Service::Service service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), nullptr, clock);
    Vyx::Service::Script script(&service, nullptr);
    Vyx::Client client(nullptr, nullptr, QString(), &service);
    QVERIFY(client.signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                          QStringLiteral("demo.tavo"), nullptr));
    // Sign-in completes only after the scheduler has run the service's queued work.
    service.scheduler()->runUntilIdle();
    Vyx::Sessions::SessionManagerBase* session = client.currentSession();
    QVERIFY(session && session->isSignedIn());
    IMediaHandlerVideo* video = session->callController()->GetMediaHandlerVideo();
    // The account's own settings are in force once the session is open.
    setUser("settings/video/capturedevice", QStringLiteral("desk-cam"));
    MediaEngineConfigurator configurator(m_Watcher, session->callController()->GetMediaHandlerAudio(), video, nullptr);
    // The configurator is built on the session's own audio and video handlers, not on the
    // fixture's.
    service.scheduler()->runUntilIdle();
    QList<Camera> cameras;
    video->getCameras(cameras);
    // Before the script runs, the session sees one camera, so "desk-cam" cannot be selected yet.
    QCOMPARE(cameras.size(), 1);
    QCOMPARE(video->currentCamera().name(), QByteArray("integrated-camera"));

    QString error;
    // The script line plugs in "desk-cam" with a display name; on failure the error text becomes
    // the test's message.
    QVERIFY2(script.run(QStringLiteral("camera-plugged desk-cam \"Desk Camera\""), nullptr, &error), qPrintable(error));
    service.scheduler()->runUntilIdle();
    QCOMPARE(video->currentCamera().name(), QByteArray("desk-cam"));
    QCOMPARE(video->currentCamera().dispname(), QStringLiteral("Desk Camera"));

    QVERIFY2(script.run(QStringLiteral("camera-unplugged desk-cam"), nullptr, &error), qPrintable(error));
    service.scheduler()->runUntilIdle();
    // Unplugging the preferred camera returns the selection to the one camera left.
    QCOMPARE(video->currentCamera().name(), QByteArray("integrated-camera"));
    video->getCameras(cameras);
    QCOMPARE(cameras.size(), 1);

    // Refused lines change nothing.
    QVERIFY(!script.run(QStringLiteral("camera-plugged"), nullptr, &error));
    // An unplug line with two names is refused as well.
    QVERIFY(!script.run(QStringLiteral("camera-unplugged a b"), nullptr, &error));
    // Signing out and draining the scheduler lets the session close before the service is
    // destroyed.
    client.signout();
    service.scheduler()->runUntilIdle();
}

// The stored output, input and ringing devices reach the engine at creation
// and at every change; sounds play where deviceFor() says (a ring on the
// ringing device, else on the output device; empty: the system's default).
void TestMediaEngineConfigurator::soundDevicesReachTheEngine_data()
{
    QTest::addColumn<QVariant>("output");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("ring");
    QTest::addColumn<QByteArray>("ringsOn");
    QTest::addColumn<QByteArray>("soundsOn");
    // An invalid QVariant stands for a key never written; the store lambda below skips it.
    const QVariant none;
    QTest::newRow("never written") << none << none << none << QByteArray() << QByteArray();
    QTest::newRow("all three") << QVariant(QByteArray("speakers")) << QVariant(QByteArray("mic"))
                               << QVariant(QByteArray("bell")) << QByteArray("bell") << QByteArray("speakers");
    // An empty ring device makes rings play on the output device ("speakers").
    QTest::newRow("ring follows the output") << QVariant(QByteArray("speakers")) << none << QVariant(QByteArray())
                                             << QByteArray("speakers") << QByteArray("speakers");
    // Devices stored as text rather than bytes must reach the engine the same way.
    QTest::newRow("stored as text") << QVariant(QStringLiteral("headset")) << QVariant(QStringLiteral("mic"))
                                    << QVariant(QStringLiteral("bell")) << QByteArray("bell") << QByteArray("headset");
    // With no output device stored, other sounds go to the system's default (empty bytes), while
    // rings use "bell".
    QTest::newRow("ring only") << none << none << QVariant(QByteArray("bell")) << QByteArray("bell") << QByteArray();
}

void TestMediaEngineConfigurator::soundDevicesReachTheEngine()
{
    QFETCH(QVariant, output);
    QFETCH(QVariant, input);
    QFETCH(QVariant, ring);
    QFETCH(QByteArray, ringsOn);
    QFETCH(QByteArray, soundsOn);
    MediaEngineConfigurator configurator(m_Watcher, m_Audio, m_Video, nullptr);
    // Nothing is stored at this point, so rings go to the system's default device.
    QCOMPARE(m_Audio->deviceFor(true), QByteArray());
    // Writes a value only when it is valid, so the "never written" rows leave the keys missing
    // rather than empty.
    const auto store = [](const char* key, const QVariant& value) {
        if (value.isValid())
            setUser(key, value);
    };
    store("settings/audio/duringacalldevice", output);
    store("settings/audio/recordingdevice", input);
    store("settings/audio/withoutacalldevice", ring);
    // configChanged() is called directly rather than through the watcher, so the devices are
    // applied at once, with no posted events to deliver.
    configurator.configChanged();
    // An invalid QVariant converts to empty bytes, which is what a never-written device must give.
    QCOMPARE(m_Audio->outputDevice(), output.toByteArray());
    QCOMPARE(m_Audio->inputDevice(), input.toByteArray());
    QCOMPARE(m_Audio->deviceFor(true), ringsOn);
    QCOMPARE(m_Audio->deviceFor(false), soundsOn);
    // A new configurator (the next session) starts from what is stored.
    RecordingAudio next;
    MediaEngineConfigurator again(m_Watcher, &next, m_Video, nullptr);
    QCOMPARE(next.deviceFor(true), ringsOn);
    QCOMPARE(next.deviceFor(false), soundsOn);
}

QTEST_MAIN(TestMediaEngineConfigurator)
#include "tst_media_engine_configurator.moc"
