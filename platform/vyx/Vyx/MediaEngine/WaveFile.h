#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QString>

namespace Vyx {
namespace MediaEngine {

// The samples of an uncompressed RIFF/WAVE file (PCM, 8 or 16 bits, 1 to 8
// channels). Anything else, a truncated header or a file larger than
// MaxFileSize gives an invalid result with the reason in error().
class WaveFile
{
public:
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    // Reads a file path or a ":/" resource path.
    static WaveFile read(const QString& file);
    static WaveFile parse(const QByteArray& bytes);

    bool isValid() const { return m_Error.isEmpty(); }
    QString error() const { return m_Error; }
    QAudioFormat format() const { return m_Format; }
    // The sample bytes, whole frames only.
    QByteArray samples() const { return m_Samples; }

private:
    QString m_Error = QStringLiteral("no data");
    QAudioFormat m_Format;
    QByteArray m_Samples;
};

} // namespace MediaEngine
} // namespace Vyx
