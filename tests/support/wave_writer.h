#pragma once

// Writes the PCM WAVE files the sound tests play: 16-bit mono at 16 kHz.
//
//     const QString path = TestSupport::writePcmWave(folder.filePath("ring.wav"), QByteArray(3200, '\0'));

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QString>

namespace TestSupport {

// The whole file: the RIFF header, the format chunk and the samples.
inline QByteArray pcmWave(const QByteArray& samples)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(16000) << quint32(32000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    return header + samples;
}

// Writes the file; its path, or an empty text when it cannot be written.
inline QString writePcmWave(const QString& path, const QByteArray& samples)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(pcmWave(samples)) < 0)
        return QString();
    return path;
}

} // namespace TestSupport
