// Reading sound files for the media engine: PCM WAVE files of the theme
// package, and whatever else a theme or a user may hand it.

#include <Vyx/MediaEngine/WaveFile.h>

#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

using Vyx::MediaEngine::WaveFile;

namespace {

// Writes a value as the four little-endian bytes used by RIFF size and rate fields.
QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, reinterpret_cast<uchar*>(bytes.data()));
    return bytes;
}

QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, reinterpret_cast<uchar*>(bytes.data()));
    return bytes;
}

// Builds a 24-byte "fmt " chunk with a 16-byte body, deriving the byte rate and block alignment
// from the frame size. Two channels of 16 bits give a 4-byte frame, which at 44100 Hz is a byte
// rate of 176400.
QByteArray fmtChunk(int format, int channels, int rate, int bits)
{
    const int frame = channels * bits / 8;
    return "fmt " + le32(16) + le16(quint16(format)) + le16(quint16(channels)) + le32(quint32(rate))
           + le32(quint32(rate) * quint32(frame)) + le16(quint16(frame)) + le16(quint16(bits));
}

// Wraps the chunks in a RIFF header. The size field counts "WAVE" together with the chunks, hence
// the +4.
QByteArray riff(const QByteArray& chunks)
{
    return "RIFF" + le32(quint32(chunks.size() + 4)) + "WAVE" + chunks;
}

// The length field is the real size of the samples unless a declared value is given, which lets a
// row claim more bytes than follow. The default acts as the "not given" marker, so it cannot
// itself be declared.
QByteArray dataChunk(const QByteArray& samples, quint32 declared = 0xffffffffu)
{
    return "data" + le32(declared == 0xffffffffu ? quint32(samples.size()) : declared) + samples;
}

} // namespace

class TestWaveFile : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("sampleBytes");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");

        const QByteArray samples(400, '\x10');
        QTest::newRow("16-bit mono") << riff(fmtChunk(1, 1, 16000, 16) + dataChunk(samples)) << true << 400 << 16000
                                     << 16;
        QTest::newRow("8-bit mono") << riff(fmtChunk(1, 1, 8000, 8) + dataChunk(samples)) << true << 400 << 8000 << 8;
        // The 3-byte LIST chunk is followed by one pad byte so the next chunk starts at an even
        // offset. The parser has to skip both to reach the data.
        QTest::newRow("odd chunk padded, then data")
            << riff(fmtChunk(1, 2, 44100, 16) + "LIST" + le32(3) + "abc" + QByteArray(1, '\0') + dataChunk(samples))
            << true << 400 << 44100 << 16;
        // 403 bytes are present against 100000 declared. The parser keeps what is there and cuts
        // it to whole 4-byte frames, giving 400.
        QTest::newRow("data shorter than declared keeps whole frames")
            << riff(fmtChunk(1, 2, 22050, 16) + dataChunk(QByteArray(403, '\x01'), 100000)) << true << 400 << 22050
            << 16;
        QTest::newRow("empty") << QByteArray() << false << 0 << 0 << 0;
        QTest::newRow("text") << QByteArray("<script>alert(1)</script>") << false << 0 << 0 << 0;
        QTest::newRow("RIFF without WAVE") << QByteArray("RIFF\x04\0\0\0AVI ", 12) << false << 0 << 0 << 0;
        QTest::newRow("header only") << riff(QByteArray()) << false << 0 << 0 << 0;
        // A format tag other than the 1 used by the accepted rows is refused.
        QTest::newRow("compressed") << riff(fmtChunk(85, 1, 16000, 16) + dataChunk(samples)) << false << 0 << 0 << 0;
        // Only 8 and 16 bits per sample pass; 24 is refused.
        QTest::newRow("24-bit") << riff(fmtChunk(1, 1, 16000, 24) + dataChunk(samples)) << false << 0 << 0 << 0;
        QTest::newRow("no channels") << riff(fmtChunk(1, 0, 16000, 16) + dataChunk(samples)) << false << 0 << 0 << 0;
        QTest::newRow("absurd rate") << riff(fmtChunk(1, 1, 0x7fffffff, 16) + dataChunk(samples)) << false << 0 << 0
                                     << 0;
        // The format chunk has to come before the data chunk.
        QTest::newRow("data before format")
            << riff(dataChunk(samples) + fmtChunk(1, 1, 16000, 16)) << false << 0 << 0 << 0;
        QTest::newRow("no samples") << riff(fmtChunk(1, 1, 16000, 16) + dataChunk(QByteArray())) << false << 0 << 0
                                    << 0;
        // 3 bytes is less than one 4-byte frame of 16-bit stereo, so no whole frame remains.
        QTest::newRow("less than one frame")
            << riff(fmtChunk(1, 2, 16000, 16) + dataChunk(QByteArray(3, 'x'))) << false << 0 << 0 << 0;
        QTest::newRow("truncated format chunk") << riff("fmt " + le32(16) + le16(1)) << false << 0 << 0 << 0;
        // A chunk whose declared length runs past the end of the buffer makes the file invalid.
        QTest::newRow("chunk length past the end")
            << riff(fmtChunk(1, 1, 16000, 16) + "junk" + le32(0xfffffff0u) + "xx") << false << 0 << 0 << 0;
        QTest::newRow("control characters")
            << QByteArray("RIFF\x01\x02\x03\x04WAVE\0\0\0\0\x7f\x1b[2J", 22) << false << 0 << 0 << 0;
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(int, sampleBytes);
        QFETCH(int, rate);
        QFETCH(int, bits);

        const WaveFile wave = WaveFile::parse(bytes);
        QCOMPARE(wave.isValid(), valid);
        // The error is empty exactly when the result is valid, and an invalid result holds no
        // samples, since every invalid row expects 0 bytes.
        QCOMPARE(wave.error().isEmpty(), valid);
        QCOMPARE(wave.samples().size(), sampleBytes);
        if (valid) {
            QCOMPARE(wave.format().sampleRate(), rate);
            QCOMPARE(wave.format().sampleSize(), bits);
            // 8-bit samples are unsigned and 16-bit samples signed.
            QCOMPARE(wave.format().sampleType(), bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
            QVERIFY(wave.format().isValid());
        }
    }

    void readsFilesAndRefusesMissingOnes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tone.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(riff(fmtChunk(1, 1, 16000, 16) + dataChunk(QByteArray(64, '\x20'))));
        file.close();
        QCOMPARE(WaveFile::read(path).samples().size(), 64);

        const WaveFile missing = WaveFile::read(dir.filePath(QStringLiteral("missing.wav")));
        QVERIFY(!missing.isValid());
        // A file that cannot be opened reports an error starting with "cannot open".
        QVERIFY(missing.error().startsWith(QLatin1String("cannot open")));
    }

    void refusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        // Devices and folders are refused as "not a regular file" before anything is read;
        // /dev/zero would otherwise never end.
        QTest::newRow("endless device") << QStringLiteral("/dev/zero") << QStringLiteral("not a regular file");
        QTest::newRow("folder") << QStringLiteral("/tmp") << QStringLiteral("not a regular file");
        QTest::newRow("empty name") << QString() << QStringLiteral("cannot open");
        QTest::newRow("control characters") << QStringLiteral("\x01\x1b[2J.wav") << QStringLiteral("cannot open");
    }

    void refusesWhatIsNoFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        const WaveFile wave = WaveFile::read(path);
        QVERIFY(!wave.isValid());
        QVERIFY2(wave.error().startsWith(error), qPrintable(wave.error()));
    }

    void refusesAPipe()
    {
        // Opening a pipe for reading waits for a writer: never try.
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("pipe.wav")));
        // mkfifo returns 0 when it has made the named pipe.
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        // read refuses the pipe by its file type and returns exactly "not a regular file".
        QCOMPARE(WaveFile::read(QFile::decodeName(path)).error(), QStringLiteral("not a regular file"));
    }

    void refusesHugeData()
    {
        QByteArray huge = riff(fmtChunk(1, 1, 16000, 16) + dataChunk(QByteArray()));
        // Appends zeros until the buffer holds MaxFileSize + 9 bytes, over the limit, so parse
        // must refuse it on size.
        huge.append(QByteArray(int(WaveFile::MaxFileSize) + 1 - huge.size() + 8, '\0'));
        QVERIFY(!WaveFile::parse(huge).isValid());
    }
};

QTEST_GUILESS_MAIN(TestWaveFile)
#include "tst_wave_file.moc"
