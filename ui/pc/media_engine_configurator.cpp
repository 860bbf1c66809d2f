/*
 * Reads the audio and video preferences from the user settings and applies them to the media
 * engine's audio and video handlers. The constructor connects the preferences watcher to both this
 * object and the video handler, then applies the settings once; each later change applies all of
 * them again. Camera plug events are logged, and a plugged-in camera whose name matches the stored
 * device name is selected.
 */
#include "media_engine_configurator.h"

#include "Preferences/preferences_watcher.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/Settings.h>

#include <QStandardPaths>

namespace {

// These keys are read from the user-scope settings, except the AGC key, which is read from the
// application scope.
const QString SaveDirectoryKey = QStringLiteral("settings/audio/saveDirectory");
const QString CaptureResolutionKey = QStringLiteral("settings/video/captureresolution");
const QString CaptureDeviceKey = QStringLiteral("settings/video/capturedevice");
const QString AgcModeKey = QStringLiteral("audioprocessing/agc_mode");
const QString OutputDeviceKey = QStringLiteral("settings/audio/duringacalldevice");
const QString InputDeviceKey = QStringLiteral("settings/audio/recordingdevice");
const QString RingDeviceKey = QStringLiteral("settings/audio/withoutacalldevice");

// The stored capture device name in UTF-8, which is the form compared with Camera::name().
QByteArray preferredCamera()
{
    return Vyx::Settings(Vyx::Settings::User).value(CaptureDeviceKey, QString()).toString().toUtf8();
}

} // namespace

MediaEngineConfigurator::MediaEngineConfigurator(Preferences::Watcher* watcher,
                                                 Vyx::MediaEngine::IMediaHandlerAudio* audio,
                                                 Vyx::MediaEngine::IMediaHandlerVideo* video, QObject* parent)
    : QObject(parent)
    , m_Watcher(watcher)
    , m_Audio(audio)
    , m_Video(video)
{
    using Vyx::MediaEngine::IMediaHandlerVideo;
    // The video handler also hears of preference changes directly; the call at the end applies the
    // current settings without waiting for a change.
    CONNECT4(watcher, &Preferences::Watcher::preferencesChanged, this, &MediaEngineConfigurator::configChanged);
    CONNECT4(watcher, &Preferences::Watcher::preferencesChanged, video, &IMediaHandlerVideo::preferencesChanged);
    CONNECT4(video, &IMediaHandlerVideo::cameraAdded, this, &MediaEngineConfigurator::cameraAdded);
    CONNECT4(video, &IMediaHandlerVideo::cameraRemoved, this, &MediaEngineConfigurator::cameraRemoved);
    configChanged();
}

void MediaEngineConfigurator::configChanged()
{
    const char* const function = "MediaEngineConfigurator::configChanged";
    // Goes no further once either handler is gone, since each QPointer turns null when its object
    // is destroyed.
    CHECK_RETURN(m_Audio && m_Video);
    Vyx::Settings settings(Vyx::Settings::User);

    // A missing or empty save directory is filled in and stored, for example the Documents folder
    // plus "/My Recording Files" (translated), so the recording folder set below reads that value
    // back.
    if (settings.value(SaveDirectoryKey, QString()).toString().isEmpty()) {
        settings.setValue(SaveDirectoryKey, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                                + QLatin1Char('/') + tr("My Recording Files"));
    }

    const int defaultLevel = m_Video->defaultProfileLevel();
    int level = settings.value(CaptureResolutionKey, defaultLevel).toInt();
    // A stored level of 0 counts as unset: with 0 saved, the handler's default profile level is
    // used.
    if (level == 0)
        level = defaultLevel;

    const QByteArray device = settings.value(CaptureDeviceKey, QString()).toString().toUtf8();
    LOG_CAT_FN(Hyl::Core::Logging::ApacheLogger::EInfo, "AppLogger", function) << "device: " << device;

    // Cameras are visited by reference, so the level set on the matching camera travels with it
    // into selectCamera.
    QList<Vyx::MediaEngine::IMediaHandlerVideo::Camera> cameras;
    m_Video->getCameras(cameras);
    bool taken = false;
    if (!device.isEmpty()) {
        for (Vyx::MediaEngine::IMediaHandlerVideo::Camera& camera : cameras) {
            LOG_CAT_FN(Hyl::Core::Logging::ApacheLogger::EInfo, "AppLogger", function)
                << "Comparing: " << device << ", " << camera.name();
            if (camera.name() != device)
                continue;
            // The configured level always reaches the preferred camera: a
            // level it had from an earlier pass must not hide a changed
            // capture resolution.
            camera.setSelectedProfileLevel(level);
            taken = m_Video->selectCamera(camera);
            break;
        }
    }
    // With no stored device, no matching camera, or a refused selection, the level goes to the
    // camera the handler already uses, if there is one.
    if (!taken) {
        Vyx::MediaEngine::IMediaHandlerVideo::Camera current = m_Video->currentCamera();
        if (!current.isNull())
            current.setSelectedProfileLevel(level);
    }

    // The audio settings are reloaded before the individual values below are applied.
    m_Audio->reloadSettings();
    m_Audio->setAutomaticGainControl(Vyx::Settings(Vyx::Settings::Application).value(AgcModeKey, true).toBool());
    m_Audio->setRecordingFolder(settings.value(SaveDirectoryKey, QString()).toString());
    // The devices the user chose (empty: the system's default; the ringing
    // device empty: the output device).
    m_Audio->setOutputDevice(settings.value(OutputDeviceKey, QByteArray()).toByteArray());
    m_Audio->setInputDevice(settings.value(InputDeviceKey, QByteArray()).toByteArray());
    m_Audio->setRingDevice(settings.value(RingDeviceKey, QByteArray()).toByteArray());
}

void MediaEngineConfigurator::cameraAdded(Vyx::MediaEngine::IMediaHandlerVideo::Camera camera)
{
    const char* const function = "MediaEngineConfigurator::cameraAdded";
    LOG_CAT_FN(Hyl::Core::Logging::ApacheLogger::EInfo, "AppLogger", function) << camera.dispname();
    CHECK_RETURN(m_Video);
    // Only the preferred camera is selected again on plug-in; the resolution level is not applied
    // here.
    if (preferredCamera() == camera.name()) {
        LOG_CAT_FN(Hyl::Core::Logging::ApacheLogger::EInfo, "AppLogger", function)
            << "Setting plugged in capture device as default";
        m_Video->selectCamera(camera);
    }
}

void MediaEngineConfigurator::cameraRemoved(Vyx::MediaEngine::IMediaHandlerVideo::Camera camera)
{
    LOG_CAT_FN(Hyl::Core::Logging::ApacheLogger::EInfo, "AppLogger", "MediaEngineConfigurator::cameraRemoved")
        << camera.dispname();
}
