#pragma once

// What the tests of calls check in sound: a sine tone's samples to play,
// the samples of a recorded WAV file, and whether a tone stands out in
// them.

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QVector>

#include <cmath>

namespace TestSupport::Tones {

// The samples of a sine tone at the sound tests' rate (16 kHz, 16-bit mono).
inline QByteArray toneSamples(double hz, int seconds)
{
    QByteArray pcm;
    QDataStream out(&pcm, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < 16000 * seconds; ++i)
        out << qint16(12000 * std::sin(2 * M_PI * hz * i / 16000));
    return pcm;
}

// The 16-bit samples of a WAV file (its first channel), its rate and its
// channels. The recorder writes the header when it closes the file: read
// recordings after the call.
inline QVector<qint16> readWave(const QString& path, int* rate, int* channelCount = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    int pos = 12;
    quint16 channels = 1;
    QVector<qint16> samples;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        in.device()->seek(pos + 4);
        quint32 size = 0;
        in >> size;
        if (id == "fmt ") {
            quint16 format = 0;
            quint32 sampleRate = 0;
            in >> format >> channels >> sampleRate;
            *rate = int(sampleRate);
            if (channelCount)
                *channelCount = channels;
        } else if (id == "data") {
            const int end = qMin(bytes.size(), pos + 8 + int(size));
            for (int at = pos + 8; at + 2 * channels <= end; at += 2 * channels)
                samples.append(qint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8)));
            break;
        }
        pos += 8 + int(size);
    }
    return samples;
}

// The power of one frequency in the samples (Goertzel).
inline double power(const QVector<qint16>& samples, int rate, double hz)
{
    const double coefficient = 2 * std::cos(2 * M_PI * hz / rate);
    double previous = 0;
    double beforePrevious = 0;
    for (const qint16 sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// Whether the samples hold half a second or more in which `hz` stands far
// out of other frequencies (a silent or garbled stream has no such peak).
inline bool hasTone(const QVector<qint16>& samples, int rate, double hz)
{
    if (rate <= 0 || samples.size() < rate / 2)
        return false;
    const double atTone = power(samples, rate, hz);
    for (const double other : {hz * 0.3, hz * 0.6, hz * 1.5, hz * 2.5})
        if (!(atTone > 20 * power(samples, rate, other)))
            return false;
    return true;
}

inline bool hasTone(const QString& path, double hz)
{
    int rate = 0;
    const QVector<qint16> samples = readWave(path, &rate);
    return hasTone(samples, rate, hz);
}

} // namespace TestSupport::Tones
