/*
 * Turns a RIFF/WAVE file or byte array into PCM samples and a matching QAudioFormat. read()
 * refuses paths that name something other than a regular file, opens the file and hands at most
 * MaxFileSize + 1 bytes to parse(). parse() walks the chunks after the 12-byte header. It takes
 * the format from the "fmt " chunk and the samples from the first "data" chunk after it, then
 * stops. Any failure leaves a reason in the error and no samples.
 */
#include "WaveFile.h"

#include <Hyl/Io/RegularFile.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace Vyx {
namespace MediaEngine {

namespace {

// Reads little-endian integers at p. Callers keep every read in bounds: header fields sit within
// the 8 bytes the loop has checked, and format fields lie within a body of at least 16 bytes.
quint32 u32(const char* p)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(p));
}
quint16 u16(const char* p)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(p));
}

} // namespace

WaveFile WaveFile::read(const QString& file)
{
    WaveFile result;
    // Devices and pipes (a setting naming /dev/zero or a FIFO) would block
    // or never end.
    if (!Hyl::Io::RegularFile::isMissingOrRegular(file)) {
        result.m_Error = QStringLiteral("not a regular file");
        return result;
    }
    QFile in;
    QString reason;
    if (!Hyl::Io::RegularFile::open(in, file, &reason)) {
        result.m_Error = QStringLiteral("cannot open the file: %1").arg(reason);
        return result;
    }
    // Reading one byte past the limit lets parse() tell a file of exactly MaxFileSize bytes from a
    // larger one.
    return parse(in.read(MaxFileSize + 1));
}

WaveFile WaveFile::parse(const QByteArray& bytes)
{
    WaveFile result;
    // Every failure also clears the samples, so an invalid result never carries partial data.
    const auto fail = [&result](const QString& reason) {
        result.m_Error = reason;
        result.m_Samples.clear();
        return result;
    };
    if (bytes.size() > MaxFileSize)
        return fail(QStringLiteral("the file is larger than %1 bytes").arg(MaxFileSize));
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return fail(QStringLiteral("not a RIFF/WAVE file"));

    const char* data = bytes.constData();
    const qint64 size = bytes.size();
    // Chunks begin after "RIFF", the four-byte size and "WAVE"; the RIFF size field itself is not
    // consulted.
    qint64 pos = 12;
    bool haveFormat = false;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    while (pos + 8 <= size) {
        const QByteArray id(data + pos, 4);
        const qint64 length = u32(data + pos + 4);
        const qint64 body = pos + 8;
        // A chunk whose stated length runs past the end of the bytes is cut to what is there, so a
        // truncated data chunk still yields its whole frames.
        const qint64 available = qMin(length, size - body);
        if (id == "fmt ") {
            if (available < 16)
                return fail(QStringLiteral("the format chunk is too short"));
            if (u16(data + body) != 1)
                return fail(QStringLiteral("not PCM (format %1)").arg(u16(data + body)));
            channels = u16(data + body + 2);
            rate = int(u32(data + body + 4));
            bits = u16(data + body + 14);
            if (channels < 1 || channels > 8)
                return fail(QStringLiteral("unsupported channel count %1").arg(channels));
            if (rate < 1000 || rate > 192000)
                return fail(QStringLiteral("unsupported sample rate %1").arg(u32(data + body + 4)));
            if (bits != 8 && bits != 16)
                return fail(QStringLiteral("unsupported sample size %1").arg(bits));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return fail(QStringLiteral("the data chunk comes before the format chunk"));
            // Bytes per frame, never zero since channels is at least 1 and bits is 8 or 16. For
            // example, 2 channels of 16 bits give 4; with 10 bytes available, whole is 8 and the
            // last 2 bytes are dropped.
            const int frame = channels * bits / 8;
            const qint64 whole = available - available % frame;
            if (whole <= 0)
                return fail(QStringLiteral("no samples"));
            result.m_Samples = QByteArray(data + body, int(whole));
            result.m_Format.setSampleRate(rate);
            result.m_Format.setChannelCount(channels);
            result.m_Format.setSampleSize(bits);
            result.m_Format.setCodec(QStringLiteral("audio/pcm"));
            result.m_Format.setByteOrder(QAudioFormat::LittleEndian);
            result.m_Format.setSampleType(bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
            // Clearing the default "no data" error is what makes isValid() true.
            result.m_Error.clear();
            return result;
        }
        // An odd-length body is followed by one pad byte. For example, a 5-byte chunk at 12 puts
        // the next chunk at 12 + 8 + 5 + 1 = 26. Unknown chunks are skipped the same way, and a
        // later "fmt " chunk overrides an earlier one.
        pos = body + length + (length & 1);
    }
    return fail(haveFormat ? QStringLiteral("no data chunk") : QStringLiteral("no format chunk"));
}

} // namespace MediaEngine
} // namespace Vyx
