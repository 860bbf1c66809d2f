#pragma once

// Records what a PulseAudio sink plays, through "parec" on its monitor, as
// 16-bit mono samples at 16 kHz. Used by the sound tests that run inside
// tests/with-null-sink.sh (the sink's name is in TAVO_TEST_NULL_SINK).
//
//     TestSupport::SinkRecorder recorder;
//     QVERIFY(recorder.start());
//     sound.start(true);
//     QTRY_VERIFY(recorder.loudSampleAfter(0) >= 0);

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QtEndian>

#include <cstdlib>

namespace TestSupport {

class SinkRecorder
{
public:
    static constexpr int Rate = 16000;
    // Louder than any noise of the null sink (it has none) and far below
    // the test tones.
    static constexpr int LoudLevel = 1000;

    SinkRecorder()
    {
        QObject::connect(&m_Process, &QProcess::readyReadStandardOutput, &m_Process,
                         [this] { m_Data.append(m_Process.readAllStandardOutput()); });
    }
    ~SinkRecorder()
    {
        m_Process.kill();
        m_Process.waitForFinished(5000);
    }

    static QString sinkName() { return qEnvironmentVariable("TAVO_TEST_NULL_SINK"); }

    // Records the test's null sink, or the sink of that name.
    bool start(const QString& sink = QString())
    {
        const QString recorded = sink.isEmpty() ? sinkName() : sink;
        if (recorded.isEmpty())
            return false;
        m_Process.start(QStringLiteral("parec"),
                        {QStringLiteral("--device=%1.monitor").arg(recorded), QStringLiteral("--raw"),
                         QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(Rate),
                         QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
        return m_Process.waitForStarted(5000);
    }

    // Samples recorded so far.
    int count() const { return m_Data.size() / 2; }
    int sample(int index) const
    {
        return qFromLittleEndian<qint16>(reinterpret_cast<const uchar*>(m_Data.constData() + 2 * index));
    }

    // The index of the first loud sample at or after from; -1 when none.
    int loudSampleAfter(int from) const
    {
        for (int i = qMax(0, from); i < count(); ++i)
            if (std::abs(sample(i)) >= LoudLevel)
                return i;
        return -1;
    }

    // Whether every sample in [from, to) was recorded and is silent.
    bool silentBetween(int from, int to) const
    {
        if (to > count())
            return false;
        for (int i = qMax(0, from); i < to; ++i)
            if (std::abs(sample(i)) >= LoudLevel)
                return false;
        return true;
    }

private:
    QProcess m_Process;
    QByteArray m_Data;
};

} // namespace TestSupport
