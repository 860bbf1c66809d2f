/*
 * Builds demo media bytes deterministically: a WAVE tone, an uncompressed AVI with a moving bar,
 * and a one-page PDF fax. voiceSize and videoSize use the same clamping helpers as the builders,
 * so they equal the lengths of voice() and video() for any argument and can be reported before the
 * bytes exist. The little-endian writers put16, put32 and fourcc append fields in file order, so
 * each builder's sequence of calls is the file layout itself and must not be reordered.
 */
#include "Clips.h"

#include <QList>
#include <QtEndian>
#include <QtMath>

namespace Vyx {
namespace Service {
namespace Clips {

namespace {

// A canonical PCM WAVE header: a 12-byte RIFF head, a 24-byte fmt chunk and an 8-byte data chunk
// head.
constexpr int WaveHeaderSize = 44;
// One 24-bit frame: 160 x 120 x 3 = 57600 bytes.
constexpr int FrameBytes = VideoWidth * VideoHeight * 3;
// RIFF, hdrl (avih, strl (strh, strf)), movi list head, idx1 head.
constexpr int AviHeaderSize = 12 + (12 + (8 + 56) + (12 + (8 + 56) + (8 + 40))) + 12 + 8;

int voiceSeconds(int seconds)
{
    // Zero or negative seconds give 1 second, and more than 120 give 120.
    return qBound(1, seconds, MaxVoiceSeconds);
}

int videoFrames(int seconds)
{
    // From 1 to 10 seconds at 5 frames a second, so 5 to 50 frames.
    return qBound(1, seconds, MaxVideoSeconds) * VideoFps;
}

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian<quint16>(value, bytes);
    out.append(bytes, 2);
}

void fourcc(QByteArray& out, const char* code)
{
    out.append(code, 4);
}

} // namespace

qint64 voiceSize(int seconds)
{
    // One byte per sample at 8000 samples a second: 3 seconds gives 44 + 24000 = 24044 bytes.
    return WaveHeaderSize + qint64(voiceSeconds(seconds)) * VoiceRate;
}

qint64 videoSize(int seconds)
{
    const int frames = videoFrames(seconds);
    // Each frame costs an 8-byte chunk head plus its pixels in movi, and a 16-byte idx1 entry;
    // with the 232-byte header, 1 second gives 232 + 5 x 57608 + 5 x 16 = 288352 bytes.
    return AviHeaderSize + qint64(frames) * (8 + FrameBytes) + qint64(frames) * 16;
}

QByteArray voice(int seconds)
{
    const int samples = voiceSeconds(seconds) * VoiceRate;
    QByteArray out;
    out.reserve(int(voiceSize(seconds)));
    fourcc(out, "RIFF");
    // The RIFF size counts everything after the 8-byte RIFF head: 4 for WAVE, 24 for fmt and 8 for
    // the data head make 36, plus one byte per sample.
    put32(out, quint32(36 + samples));
    fourcc(out, "WAVE");
    fourcc(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, VoiceRate);
    // With one byte per sample, the byte rate equals the sample rate.
    put32(out, VoiceRate); // bytes a second
    put16(out, 1);         // block
    put16(out, 8);         // bits
    fourcc(out, "data");
    put32(out, quint32(samples));
    for (int i = 0; i < samples; ++i) {
        // t is the sample's time in seconds; t - floor(t) is its fraction of the current second,
        // so the sine envelope goes 0 to 1 and back to 0 every second.
        const double t = double(i) / VoiceRate;
        // 440 Hz, loudest in the middle of each second.
        const double envelope = qSin(M_PI * (t - qFloor(t)));
        // An amplitude of 90 around the midpoint 128 keeps every sample within 38 to 218, inside
        // the unsigned 8-bit range.
        out.append(char(quint8(128 + qRound(90.0 * envelope * qSin(2 * M_PI * 440.0 * t)))));
    }
    return out;
}

QByteArray video(int seconds)
{
    const int frames = videoFrames(seconds);
    // The movi list size counts its 4-byte tag and every frame chunk with its head.
    const quint32 moviSize = 4 + quint32(frames) * (8 + FrameBytes);
    const quint32 indexSize = quint32(frames) * 16;
    QByteArray out;
    out.reserve(int(videoSize(seconds)));
    fourcc(out, "RIFF");
    // The file length minus the 8-byte RIFF head, taken from videoSize so the two cannot disagree.
    put32(out, quint32(videoSize(seconds) - 8));
    fourcc(out, "AVI ");
    fourcc(out, "LIST");
    // The hdrl list size: 4 for its tag, 64 for the avih chunk and 124 for the strl list, 192 in
    // all.
    put32(out, 4 + (8 + 56) + (12 + (8 + 56) + (8 + 40)));
    fourcc(out, "hdrl");
    fourcc(out, "avih");
    put32(out, 56);
    // Microseconds per frame: 1000000 / 5 = 200000.
    put32(out, 1000000 / VideoFps);
    put32(out, FrameBytes * VideoFps);
    put32(out, 0);
    put32(out, 0x10); // has an index
    put32(out, quint32(frames));
    put32(out, 0);
    put32(out, 1); // streams
    put32(out, FrameBytes);
    put32(out, VideoWidth);
    put32(out, VideoHeight);
    for (int i = 0; i < 4; ++i)
        put32(out, 0);
    fourcc(out, "LIST");
    // The strl list size: 4 for its tag, 64 for strh and 48 for strf, 116 in all.
    put32(out, 4 + (8 + 56) + (8 + 40));
    fourcc(out, "strl");
    fourcc(out, "strh");
    put32(out, 56);
    fourcc(out, "vids");
    fourcc(out, "DIB ");
    put32(out, 0); // flags
    put16(out, 0); // priority
    put16(out, 0); // language
    put32(out, 0); // initial frames
    put32(out, 1); // scale
    put32(out, VideoFps);
    put32(out, 0); // start
    put32(out, quint32(frames));
    put32(out, FrameBytes);
    put32(out, 0xffffffffu); // quality
    put32(out, 0);           // sample size
    put16(out, 0);
    put16(out, 0);
    put16(out, VideoWidth);
    put16(out, VideoHeight);
    fourcc(out, "strf");
    put32(out, 40);
    put32(out, 40);
    put32(out, VideoWidth);
    put32(out, VideoHeight);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0); // uncompressed
    put32(out, FrameBytes);
    for (int i = 0; i < 4; ++i)
        put32(out, 0);
    fourcc(out, "LIST");
    put32(out, moviSize);
    fourcc(out, "movi");
    // One buffer of grey (0x80) bytes is reused, and every pixel is rewritten for each frame.
    QByteArray frame(FrameBytes, char(0x80));
    for (int f = 0; f < frames; ++f) {
        fourcc(out, "00db");
        put32(out, FrameBytes);
        // A blue bar a quarter of the width wide, one step further each frame.
        const int barStart = (f * VideoWidth / qMax(1, frames)) % VideoWidth;
        for (int y = 0; y < VideoHeight; ++y) {
            for (int x = 0; x < VideoWidth; ++x) {
                const bool bar = x >= barStart && x < barStart + VideoWidth / 4;
                char* pixel = frame.data() + (y * VideoWidth + x) * 3;
                // DIB pixels are stored in blue, green, red order.
                pixel[0] = char(bar ? 0xe0 : 0x80); // blue
                pixel[1] = char(bar ? 0x40 : 0x80); // green
                pixel[2] = char(bar ? 0x20 : 0x80); // red
            }
        }
        out.append(frame);
    }
    fourcc(out, "idx1");
    put32(out, indexSize);
    for (int f = 0; f < frames; ++f) {
        fourcc(out, "00db");
        put32(out, 0x10); // a key frame
        // Offsets count from the movi tag: the first frame chunk sits at 4, and each next one
        // 57608 bytes further.
        put32(out, quint32(4 + f * (8 + FrameBytes)));
        put32(out, FrameBytes);
    }
    return out;
}

QByteArray fax(const QString& from)
{
    QByteArray sender;
    // Only the first 80 characters are used; each becomes exactly one byte.
    for (const QChar c : from.left(80))
        sender.append(c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('(') && c != QLatin1Char(')')
                              && c != QLatin1Char('\\')
                          ? char(c.unicode())
                          : '?');
    const QByteArray content = "BT /F1 24 Tf 72 760 Td (Fax) Tj ET\nBT /F1 12 Tf 72 730 Td (From: " + sender
                               + ") Tj ET\nBT /F1 12 Tf 72 710 Td (One page.) Tj ET\n";
    // Each object's number is its index plus one, which the references such as "2 0 R" and "5 0 R"
    // rely on, so the order of this list must not change.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R "
        ">> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray out = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Each offset is taken before the object's header is written, giving the byte position the
        // xref table needs.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = out.size();
    // The count includes object 0, the head of the free list, so five objects give a table of six
    // entries.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace Clips
} // namespace Service
} // namespace Vyx
