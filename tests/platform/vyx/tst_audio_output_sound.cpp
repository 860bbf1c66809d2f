// The media engine's sounds. Without a sound server they refuse to start and
// say why; with one (tests/with-null-sink.sh) they really play: the null
// sink's monitor is recorded and must carry the tone, repeated or once, and
// fall silent after stop().

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/MediaEngine/AudioInputLevel.h>
#include <Vyx/MediaEngine/AudioOutputSound.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/MediaEngine/LoadedSoundFactory.h>
#include <Vyx/MediaEngine/MediaHandlerBase.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "log_capture.h"
#include "sink_recorder.h"
#include "sound_server_main.h"

using Hyl::Core::Logging::ApacheLogger;
using TestSupport::SinkRecorder;
using Vyx::MediaEngine::AudioOutputSound;

namespace {

// The theme's ringer: 0.4 s tone, 0.2 s pause, 0.4 s tone, 0.8 s pause.
QString ringer()
{
    return QStringLiteral(THEME_SOUNDS "/ring_classic.wav");
}

// Whether the audio output library is mapped into this process.
bool libraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(VYX_SOUND_MODULE_FILE);
}

constexpr int RingerSamples = 18 * SinkRecorder::Rate / 10; // 1.8 s

} // namespace

class TestAudioOutputSound : public QObject
{
    Q_OBJECT

private slots:
    // The handler's own sounds come from the audio output library, loaded
    // when the first of them starts (making a sound loads nothing); this
    // process has the same class linked in, so the library's is told by its
    // class name.
    void handlerIsTheProcessWideOne()
    {
        QVERIFY(!Vyx::MediaEngine::MediaHandlerBase::m_This);
        QCoreApplication::addLibraryPath(QStringLiteral(VYX_SOUND_MODULE_FOLDER));
        {
            Vyx::MediaEngine::MediaHandlerBase handler;
            QCOMPARE(Vyx::MediaEngine::MediaHandlerBase::m_This, &handler);
            QVERIFY(handler.soundFactory());
            std::unique_ptr<Vyx::MediaEngine::ISound> sound(handler.soundFactory()->createSound(ringer()));
            QVERIFY(sound);
            QVERIFY(sound->inherits("Vyx::MediaEngine::ISound"));
            QVERIFY2(!libraryMapped(), "a sound made, none started: the library is loaded");
            QVERIFY(sound->findChildren<Vyx::MediaEngine::ISound*>().isEmpty());
            QVERIFY(!sound->isPlaying());

            sound->start(false);
            sound->stop();
            QVERIFY(libraryMapped());
            QVERIFY(Vyx::MediaEngine::LoadedSoundFactory::module());
            const QList<Vyx::MediaEngine::ISound*> made = sound->findChildren<Vyx::MediaEngine::ISound*>();
            QCOMPARE(made.size(), 1);
            QCOMPARE(made.constFirst()->metaObject()->className(), "Vyx::MediaEngine::AudioOutputSound");
            // Started again: the same library sound.
            sound->start(false);
            sound->stop();
            QCOMPARE(sound->findChildren<Vyx::MediaEngine::ISound*>(), made);
        }
        QVERIFY(!Vyx::MediaEngine::MediaHandlerBase::m_This);
    }

    void badFileDoesNotStart()
    {
        TestSupport::LogCapture log;
        AudioOutputSound sound(QStringLiteral(THEME_SOUNDS "/ring_signals.xml"));
        QVERIFY(!sound.start(false));
        QVERIFY(!sound.isPlaying());
        QVERIFY(log.count(ApacheLogger::EWarning, QStringLiteral("not a RIFF/WAVE file")) >= 1);
    }

    // Run without a sound server.
    void noDeviceDoesNotStart()
    {
        if (!SinkRecorder::sinkName().isEmpty())
            QSKIP("a sound server runs");
        TestSupport::LogCapture log;
        AudioOutputSound sound(ringer());
        QVERIFY(!sound.start(true));
        QVERIFY(!sound.isPlaying());
        sound.stop();
        QCOMPARE(log.count(ApacheLogger::EWarning, QStringLiteral("No audio output device")), 1);
    }

    // Run inside tests/with-null-sink.sh.
    void repeatsUntilStopped()
    {
        if (SinkRecorder::sinkName().isEmpty())
            QSKIP("plays in tst_vyx_audio_output_sound_playback, inside tests/with-null-sink.sh");
        SinkRecorder recorder;
        QVERIFY2(recorder.start(), "needs parec and the null sink of tests/with-null-sink.sh");
        QTRY_VERIFY(recorder.count() > SinkRecorder::Rate / 10);
        QCOMPARE(recorder.loudSampleAfter(0), -1);

        AudioOutputSound sound(ringer());
        QVERIFY(sound.start(true));
        QVERIFY(sound.isPlaying());
        int first = -1;
        QTRY_VERIFY_WITH_TIMEOUT((first = recorder.loudSampleAfter(0)) >= 0, 10000);
        // The second round of the ringer: the sound repeats.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.loudSampleAfter(first + RingerSamples + SinkRecorder::Rate / 20) >= 0, 10000);
        QVERIFY(sound.isPlaying());

        sound.stop();
        QVERIFY(!sound.isPlaying());
        const int stoppedAt = recorder.count();
        // Longer than any pause of the ringer: silence means it stopped.
        const int from = stoppedAt + SinkRecorder::Rate / 2;
        const int to = from + 15 * SinkRecorder::Rate / 10;
        QTRY_VERIFY_WITH_TIMEOUT(recorder.count() >= to, 10000);
        QVERIFY(recorder.silentBetween(from, to));
    }

    void playsOnceAndStartsAgain()
    {
        if (SinkRecorder::sinkName().isEmpty())
            QSKIP("plays in tst_vyx_audio_output_sound_playback, inside tests/with-null-sink.sh");
        SinkRecorder recorder;
        QVERIFY(recorder.start());
        AudioOutputSound sound(ringer());
        QSignalSpy finished(&sound, &Vyx::MediaEngine::ISound::finished);
        QVERIFY(sound.start(false));
        int first = -1;
        QTRY_VERIFY_WITH_TIMEOUT((first = recorder.loudSampleAfter(0)) >= 0, 10000);
        QVERIFY(finished.wait(10000));
        QVERIFY(!sound.isPlaying());
        // Once only: nothing after the end of the first round.
        const int to = first + RingerSamples + 2 * SinkRecorder::Rate;
        QTRY_VERIFY_WITH_TIMEOUT(recorder.count() >= to, 10000);
        QVERIFY(recorder.silentBetween(first + RingerSamples, to));

        // A finished sound starts again.
        QVERIFY(sound.start(false));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.loudSampleAfter(to) >= 0, 10000);
    }

    // An input device that does not exist is not measured.
    void unknownInputDeviceIsNotMeasured()
    {
        Vyx::MediaEngine::AudioInputLevel meter;
        QVERIFY(!meter.start("no-such-input-device"));
        QCOMPARE(meter.level(), 0L);
    }

    // The level of the null sink's monitor, the input device of the sound
    // server, follows what the sink plays; the audio handler's microphone
    // test reads it through the engine's factory.
    void inputLevelFollowsWhatTheSinkPlays()
    {
        if (SinkRecorder::sinkName().isEmpty())
            QSKIP("measures in tst_vyx_audio_output_sound_playback, inside tests/with-null-sink.sh");
        QCoreApplication::addLibraryPath(QStringLiteral(VYX_SOUND_MODULE_FOLDER));
        Vyx::MediaEngine::MediaHandlerBase engine;
        Vyx::MediaEngine::IMediaHandlerAudio audio;
        audio.setInputDevice((SinkRecorder::sinkName() + QStringLiteral(".monitor")).toUtf8());
        audio.startLevelMeasurement();
        QVERIFY(audio.isMeasuringLevel());
        AudioOutputSound sound(ringer());
        QVERIFY(sound.start(true));
        // Each reading is the peak since the one before: the loudest is kept.
        long loudest = 0;
        QTRY_VERIFY_WITH_TIMEOUT((loudest = qMax(loudest, audio.microphoneLevel())) >= SinkRecorder::LoudLevel, 10000);
        sound.stop();
        audio.stopLevelMeasurement();
        QCOMPARE(audio.microphoneLevel(), 0L);
    }
};

TAVO_SOUND_SERVER_TEST_GUILESS_MAIN(TestAudioOutputSound)
#include "tst_audio_output_sound.moc"
