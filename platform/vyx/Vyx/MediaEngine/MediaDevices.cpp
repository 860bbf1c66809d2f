/*
 * Passes the service's device events to the media engine's handlers. handleEvent sends the four
 * audio kinds to handleAudioEvent and handles the camera kinds itself, each after checking its
 * handler pointer, so events for a missing or destroyed handler are dropped. Entries with empty or
 * overlong identifiers are refused before any handler sees them, and names meant for display pass
 * through plainName.
 */
#include "MediaDevices.h"

#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/MediaEngine/IMediaHandlerVideo.h>

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/Media.h>

namespace MediaWords = Vyx::Backend::Vocabulary::Media;

namespace Vyx {
namespace MediaEngine {

namespace {

// Longer device names than this are refused.
constexpr int MaxNameLength = 1024;

// Keeps the entries that convert to int, in order; for example, [10, "x", "20"] gives [10, 20].
QList<int> levelsOf(const QVariant& value)
{
    QList<int> levels;
    for (const QVariant& level : value.toList()) {
        bool number = false;
        const int each = level.toInt(&number);
        if (number)
            levels.append(each);
    }
    return levels;
}

// When plainName leaves the name blank, the cleaned identifier replaces it, so every device has a
// label.
IMediaHandlerAudio::Device audioDevice(const QVariantMap& data)
{
    const QString id = data.value(MediaWords::Field::Id).toString();
    QString name = MediaDevices::plainName(data.value(MediaWords::Field::Name).toString());
    if (name.trimmed().isEmpty())
        name = MediaDevices::plainName(id);
    return IMediaHandlerAudio::Device{id.toUtf8(), name};
}

// Skips each entry whose identifier is empty or longer than MaxNameLength, with a warning for
// each.
QList<IMediaHandlerAudio::Device> audioDevices(const QVariant& list)
{
    QList<IMediaHandlerAudio::Device> devices;
    for (const QVariant& entry : list.toList()) {
        const IMediaHandlerAudio::Device device = audioDevice(entry.toMap());
        if (device.id.isEmpty() || device.id.size() > MaxNameLength) {
            LOG_WARNING() << "MediaDevices: refused audio device identifier";
            continue;
        }
        devices.append(device);
    }
    return devices;
}

} // namespace

MediaDevices::MediaDevices(IMediaHandlerVideo* video, QObject* parent)
    : MediaDevices(video, nullptr, parent)
{}

MediaDevices::MediaDevices(IMediaHandlerVideo* video, IMediaHandlerAudio* audio, QObject* parent)
    : Backend::AreaController(MediaWords::Area, parent)
    , m_Video(video)
    , m_Audio(audio)
{}

// The cap counts only kept characters, so skipped control, format and separator characters do not
// use it up.
QString MediaDevices::plainName(const QString& name)
{
    QString plain;
    for (const QChar c : name) {
        if (plain.size() >= MaxShownNameLength)
            break;
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            continue;
        plain.append(c);
    }
    return plain;
}

// The name is the camera's identifier and must be non-empty and within MaxNameLength; the display
// name is only truncated. Levels are set only when the entry carries that field.
void MediaDevices::add(const QVariantMap& camera)
{
    const QString name = camera.value(MediaWords::Field::Name).toString();
    if (name.isEmpty() || name.size() > MaxNameLength) {
        LOG_WARNING() << "MediaDevices: refused camera name";
        return;
    }
    QString display = camera.value(MediaWords::Field::Display).toString();
    if (display.size() > MaxNameLength)
        display.truncate(MaxNameLength);
    m_Video->addCamera(name.toUtf8(), plainName(display));
    if (camera.contains(MediaWords::Field::Levels))
        m_Video->setCameraLevels(name.toUtf8(), levelsOf(camera.value(MediaWords::Field::Levels)));
}

// Kind tells whether an added or removed device is an input.
void MediaDevices::handleAudioEvent(const Backend::Event& event)
{
    CHECK_RETURN(m_Audio);
    const bool input = event.data.value(MediaWords::Field::Kind).toString() == MediaWords::Value::Input;
    if (event.kind == MediaWords::Event::AudioDevices) {
        m_Audio->setDevices(audioDevices(event.data.value(MediaWords::Field::Outputs)),
                            audioDevices(event.data.value(MediaWords::Field::Inputs)));
    } else if (event.kind == MediaWords::Event::AudioDeviceAdded) {
        // The event data is a single device entry, wrapped in a list so it passes the same checks;
        // a refused entry adds nothing.
        const QList<IMediaHandlerAudio::Device> added = audioDevices(QVariantList{event.data});
        if (!added.isEmpty())
            m_Audio->addDevice(input, added.first());
    } else if (event.kind == MediaWords::Event::AudioDeviceRemoved) {
        m_Audio->removeDevice(input, event.data.value(MediaWords::Field::Id).toString().toUtf8());
    } else if (event.kind == MediaWords::Event::MicrophoneLevel) {
        // A missing or non-numeric level reads as 0.
        m_Audio->setPickedUpLevel(event.data.value(MediaWords::Field::Level).toInt());
    }
}

// Audio kinds are routed before the video check, so they still work without a video handler.
void MediaDevices::handleEvent(const Backend::Event& event)
{
    if (event.kind == MediaWords::Event::AudioDevices || event.kind == MediaWords::Event::AudioDeviceAdded
        || event.kind == MediaWords::Event::AudioDeviceRemoved || event.kind == MediaWords::Event::MicrophoneLevel) {
        handleAudioEvent(event);
        return;
    }
    CHECK_RETURN(m_Video);
    // Cameras are added one at a time, so a refused entry does not drop the others.
    if (event.kind == MediaWords::Event::Cameras) {
        for (const QVariant& camera : event.data.value(MediaWords::Field::Cameras).toList())
            add(camera.toMap());
    } else if (event.kind == MediaWords::Event::CameraAdded) {
        add(event.data);
    } else if (event.kind == MediaWords::Event::CameraRemoved) {
        m_Video->removeCamera(event.data.value(MediaWords::Field::Name).toString().toUtf8());
    } else if (event.kind == MediaWords::Event::CameraLevels) {
        m_Video->setCameraLevels(event.data.value(MediaWords::Field::Name).toString().toUtf8(),
                                 levelsOf(event.data.value(MediaWords::Field::Levels)));
    } else {
        LOG_WARNING() << "MediaDevices: unknown event " << event.kind;
    }
}

} // namespace MediaEngine
} // namespace Vyx
