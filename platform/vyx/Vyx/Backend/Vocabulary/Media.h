#pragma once

#include <QString>

// The envelope's words of the area "media", for its service handler, its
// client controller and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::Media {

inline const QString Area = QStringLiteral("media");

namespace Event {
inline const QString Cameras = QStringLiteral("cameras");
inline const QString CameraAdded = QStringLiteral("camera-added");
inline const QString CameraRemoved = QStringLiteral("camera-removed");
// The video sizes a camera offers changed: {name, levels}.
inline const QString CameraLevels = QStringLiteral("camera-levels");
// Every output and input device of the sound system: {outputs, inputs}.
inline const QString AudioDevices = QStringLiteral("audio-devices");
// One device plugged in {kind, id, name} or unplugged {kind, id}.
inline const QString AudioDeviceAdded = QStringLiteral("audio-device-added");
inline const QString AudioDeviceRemoved = QStringLiteral("audio-device-removed");
// The level the microphone picks up, 0 to 100: {level}.
inline const QString MicrophoneLevel = QStringLiteral("microphone-level");
} // namespace Event

namespace Field {
inline const QString Cameras = QStringLiteral("cameras");
inline const QString Name = QStringLiteral("name");
inline const QString Display = QStringLiteral("display");
// A camera's profile levels (ints; the video coding level times ten).
inline const QString Levels = QStringLiteral("levels");
inline const QString Outputs = QStringLiteral("outputs");
inline const QString Inputs = QStringLiteral("inputs");
// An audio device's identifier (bytes, as text) and whether it plays or
// records (Value::Output, Value::Input).
inline const QString Id = QStringLiteral("id");
inline const QString Kind = QStringLiteral("kind");
inline const QString Level = QStringLiteral("level");
} // namespace Field

namespace Value {
inline const QString Output = QStringLiteral("output");
inline const QString Input = QStringLiteral("input");
} // namespace Value

} // namespace Vyx::Backend::Vocabulary::Media
