#pragma once

#include <QByteArray>
#include <QString>

namespace Vyx {
namespace Service {

// The media of the demo's voice, video and fax messages, made by the
// service itself: the same arguments give the same bytes, so a message's
// size is known before its media is fetched.
namespace Clips {

// A voice message: PCM WAVE, 8 kHz, 8 bits, mono: a tone that rises and
// falls once a second. `seconds` is held within 1..MaxVoiceSeconds.
constexpr int MaxVoiceSeconds = 120;
constexpr int VoiceRate = 8000;
QByteArray voice(int seconds);

// A video message: an AVI file of uncompressed 24-bit frames, VideoWidth x
// VideoHeight at VideoFps frames a second, a bar moving across a grey
// field. `seconds` is held within 1..MaxVideoSeconds.
constexpr int MaxVideoSeconds = 10;
constexpr int VideoWidth = 160;
constexpr int VideoHeight = 120;
constexpr int VideoFps = 5;
QByteArray video(int seconds);

// A fax: a one-page PDF that says who sent it (printable ASCII of `from`,
// at most 80 characters; everything else becomes '?').
QByteArray fax(const QString& from);

// The size in bytes of each, without making it.
qint64 voiceSize(int seconds);
qint64 videoSize(int seconds);

} // namespace Clips
} // namespace Service
} // namespace Vyx
