// The sound players: the sound object per file, play/stop/repeat, the
// settings that switch each player off, the ringer choices and the theme's
// ring-signal list (hostile lists keep the defaults), the preview list, and
// (inside tests/with-null-sink.sh) the ringer really sounding on a PulseAudio
// null sink until it is stopped.

#include "Utils/Sounds/ring_choice.h"
#include "Utils/Sounds/temporary_file_player.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/MediaEngine/MediaHandlerBase.h>
#include <Vyx/MediaEngine/Sound.h>
#include <Vyx/Settings.h>

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include "log_capture.h"
#include "recording_sounds.h"
#include "sink_recorder.h"
#include "sound_server_main.h"
#include "wave_writer.h"

#include <memory>

#include <sys/stat.h>

using Hyl::Core::Logging::ApacheLogger;
using namespace Utils::Sounds;

namespace {

// What the media engine was asked to do, in order.
QStringList& g_Calls = TestSupport::soundCalls();
using FakeSound = TestSupport::RecordingSound;
using FakeFactory = TestSupport::RecordingSoundFactory;

// Valid only while the player has a sound made by the recording factory that init() installs;
// otherwise the cast pointer is null or of the wrong type.
FakeSound* fake(const TemporaryFilePlayer& player)
{
    return static_cast<FakeSound*>(player.sound());
}

// A fresh Settings object on each call, so it reads what the code under test has just written. A
// key that was never written reads as an empty string.
QString userValue(const char* key)
{
    return Vyx::Settings(Vyx::Settings::User).value(QLatin1String(key)).toString();
}

// Writes into the user scope that initTestCase points at the temporary folder.
void setUser(const char* key, const QVariant& value)
{
    Vyx::Settings(Vyx::Settings::User).setValue(QLatin1String(key), value);
}

} // namespace

class TestSounds : public QObject
{
    Q_OBJECT

private:
    // Holds the user settings and every WAVE or list file the tests write. All of it goes when the
    // test object is destroyed.
    QTemporaryDir m_Folder;
    // Players built while this handler lives take their sounds from its factory. A reset to null
    // leaves new players without a sound.
    std::unique_ptr<Vyx::MediaEngine::MediaHandlerBase> m_Handler;

    // A short PCM WAVE file (16 kHz, mono, 16 bits, 0.1 s of silence).
    QString writeWave(const QString& name)
    {
        // 16000 samples a second × 2 bytes × 0.1 s = 3200 bytes of zeros.
        return TestSupport::writePcmWave(m_Folder.filePath(name), QByteArray(3200, '\0'));
    }

    // The fixed name means each call overwrites the previous list. An open failure gives an empty
    // path, which the caller checks.
    QString writeList(const QByteArray& content)
    {
        const QString path = m_Folder.filePath(QStringLiteral("ring_signals.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(content);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_Folder.isValid());
        // Done once, before any slot runs, so that settings are only read and written inside the
        // temporary folder.
        Vyx::Settings::setPath(Vyx::Settings::User, m_Folder.path());
    }

    // Every slot starts with no stored settings, starts that succeed and a new engine. The call
    // record is cleared last, so anything logged while the engine is built is not counted.
    void init()
    {
        Vyx::Settings(Vyx::Settings::User).clear();
        FakeSound::s_Works = true;
        m_Handler.reset(new Vyx::MediaEngine::MediaHandlerBase(std::make_unique<FakeFactory>(), nullptr));
        g_Calls.clear();
    }

    // Dropping the engine after each slot means init() always installs a new one.
    void cleanup() { m_Handler.reset(); }

    // Construction creates exactly one sound, and repeated play() calls keep it. setFile with an
    // empty name is ignored: no calls, and the old file stays. A new name stops and deletes the
    // old sound before the new one is created.
    void oneSoundObjectPerFile()
    {
        TemporaryFilePlayer player(QStringLiteral(":/sounds/calling.wav"), nullptr);
        QCOMPARE(player.loopCount(), 1);
        QCOMPARE(g_Calls, QStringList{QStringLiteral("create :/sounds/calling.wav")});
        // A QPointer is used so that the later deletion of this sound can be seen as a null
        // pointer.
        QPointer<Vyx::MediaEngine::ISound> first = player.sound();
        player.play();
        player.play();
        QCOMPARE(player.sound(), first.data());

        g_Calls.clear();
        player.setFile(QString());
        QCOMPARE(g_Calls, QStringList());
        QCOMPARE(player.file(), QStringLiteral(":/sounds/calling.wav"));

        player.setFile(QStringLiteral(":/sounds/call_waiting.wav"));
        QCOMPARE(g_Calls, (QStringList{QStringLiteral("stop :/sounds/calling.wav"),
                                       QStringLiteral("delete :/sounds/calling.wav"),
                                       QStringLiteral("create :/sounds/call_waiting.wav")}));
        QVERIFY(first.isNull());
    }

    // A loop count of 1 starts in "once" mode. Both -1 and any other count, such as 3, start in
    // "repeat" mode.
    void playRestartsWithRepeat_data()
    {
        QTest::addColumn<int>("loops");
        QTest::addColumn<QString>("mode");
        QTest::newRow("once") << 1 << QStringLiteral("once");
        QTest::newRow("until stopped") << -1 << QStringLiteral("repeat");
        QTest::newRow("other counts repeat") << 3 << QStringLiteral("repeat");
    }

    // Every play() stops before it starts, so a second play() restarts from the beginning. That is
    // why the record is stop, start, stop, start, and then the final stop.
    void playRestartsWithRepeat()
    {
        QFETCH(int, loops);
        QFETCH(QString, mode);
        TemporaryFilePlayer player(QStringLiteral("a.wav"), nullptr);
        player.setLoopCount(loops);
        g_Calls.clear();
        player.play();
        QVERIFY(!player.isIdle());
        player.play(); // from the beginning again
        player.stop();
        QVERIFY(player.isIdle());
        QCOMPARE(g_Calls, (QStringList{QStringLiteral("stop a.wav"), QStringLiteral("start a.wav ") + mode,
                                       QStringLiteral("stop a.wav"), QStringLiteral("start a.wav ") + mode,
                                       QStringLiteral("stop a.wav")}));
    }

    // A failed start is a warning under the AppLogger category, with the player's play function
    // named. The player stays idle, and once starting works again the next play() starts normally,
    // so one failure does not switch the player off.
    void failedStartIsLoggedAndRetried()
    {
        TestSupport::LogCapture log;
        FakeSound::s_Works = false;
        TemporaryFilePlayer player(QStringLiteral("a.wav"), nullptr);
        player.play();
        const auto records
            = log.withMessage(QStringLiteral("Error playing audio; probably no audio output device available"));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().level, quint16(ApacheLogger::EWarning));
        QCOMPARE(records.first().category, QByteArray("AppLogger"));
        QCOMPARE(records.first().function, QByteArray("Utils::Sounds::TemporaryFilePlayer::play"));
        QVERIFY(player.isIdle());
        FakeSound::s_Works = true;
        g_Calls.clear();
        player.play();
        QCOMPARE(g_Calls.last(), QStringLiteral("start a.wav once"));
        QVERIFY(!player.isIdle());
    }

    // With no engine, the player gets no sound, play() and stop() do nothing, and nothing is
    // logged or recorded. An engine without a sound factory behaves the same.
    void withoutMediaEngineSilent()
    {
        m_Handler.reset();
        TestSupport::LogCapture log;
        TemporaryFilePlayer player(QStringLiteral("a.wav"), nullptr);
        QVERIFY(!player.sound());
        player.play();
        player.stop();
        QVERIFY(player.isIdle());
        QCOMPARE(log.records().size(), 0);
        QCOMPARE(g_Calls, QStringList());

        m_Handler.reset(new Vyx::MediaEngine::MediaHandlerBase(nullptr, nullptr)); // no sound factory
        TemporaryFilePlayer second(QStringLiteral("a.wav"), nullptr);
        QVERIFY(!second.sound());
        second.play();
        QVERIFY(second.isIdle());
    }

    // Deleting the sound from outside clears the player's pointer and leaves it idle. play() and
    // stop() must then still be callable.
    void soundDeletedByTheEngine()
    {
        TemporaryFilePlayer player(QStringLiteral("a.wav"), nullptr);
        player.play();
        delete player.sound();
        QVERIFY(!player.sound());
        QVERIFY(player.isIdle());
        player.play();
        player.stop();
        // The same name makes no new sound; another name does.
        player.setFile(QStringLiteral("b.wav"));
        QVERIFY(player.sound());
    }

    // For each of the three players, five rows cover the setting. Unset and true play; false, the
    // string "false" as read back from the file, and 0 keep the player silent.
    void settingSwitchesEachPlayer_data()
    {
        QTest::addColumn<QString>("player");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("plays");
        const QList<QPair<QString, QString>> players{
            {QStringLiteral("incoming call"), QLatin1String(Keys::IncomingCallEnabled)},
            {QStringLiteral("incoming message"), QLatin1String(Keys::IncomingMessageEnabled)},
            {QStringLiteral("contact online"), QLatin1String(Keys::ContactOnlineEnabled)}};
        for (const auto& p : players) {
            const QByteArray name = p.first.toLatin1();
            QTest::newRow(QByteArray(name + ", not set").constData()) << p.first << p.second << QVariant() << true;
            QTest::newRow(QByteArray(name + ", true").constData()) << p.first << p.second << QVariant(true) << true;
            QTest::newRow(QByteArray(name + ", false").constData()) << p.first << p.second << QVariant(false) << false;
            QTest::newRow(QByteArray(name + ", \"false\" in the file").constData())
                << p.first << p.second << QVariant(QStringLiteral("false")) << false;
            QTest::newRow(QByteArray(name + ", 0").constData()) << p.first << p.second << QVariant(0) << false;
        }
    }

    void settingSwitchesEachPlayer()
    {
        QFETCH(QString, player);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, plays);
        // The contact-online player is not a subclass here. It is a SettingsBoolPlayer built from
        // its key and its file.
        std::unique_ptr<SettingsBoolPlayer> p;
        if (player == QLatin1String("incoming call"))
            p.reset(new IncomingCallPlayer(nullptr));
        else if (player == QLatin1String("incoming message"))
            p.reset(new IncomingMessagePlayer(nullptr));
        else
            p.reset(new SettingsBoolPlayer(key, QLatin1String(ContactOnlineFile), nullptr));
        QCOMPARE(p->settingsKey(), key);
        QVERIFY(p->sound());
        // A sound that plays already: stop() stops it whatever the setting.
        p->TemporaryFilePlayer::play();
        QVERIFY(!p->isIdle());
        // An invalid QVariant leaves the key unwritten, for the "not set" row.
        if (value.isValid())
            setUser(key.toLatin1().constData(), value);
        p->stop();
        QVERIFY(p->isIdle());
        // Read at every play().
        p->play();
        QCOMPARE(!p->isIdle(), plays);
    }

    // The message player has a fixed file and plays once. The ringer and the line player take
    // their files from the theme's list, and building them stores the defaults they found in the
    // user settings.
    void playerFiles()
    {
        IncomingMessagePlayer message(nullptr);
        QCOMPARE(message.file(), QStringLiteral(":/sounds/incoming_message.wav"));
        QCOMPARE(message.loopCount(), 1);
        // The theme's list marks the classic ringer and, for team telephony, the chime.
        IncomingCallPlayer ringer(nullptr);
        QCOMPARE(ringer.file(), QStringLiteral(":/sounds/ring_classic.wav"));
        QCOMPARE(userValue(Keys::DefaultRinger), QStringLiteral(":/sounds/ring_classic.wav"));
        BlfRingPlayer line(nullptr);
        QCOMPARE(line.file(), QStringLiteral(":/sounds/ring_chime.wav"));
        QCOMPARE(line.loopCount(), 1);
        QCOMPARE(userValue(Keys::DefaultTeamTelephony), QStringLiteral(":/sounds/ring_chime.wav"));
    }

    // Stored choices override the theme's marks. The ringer's choice is a real WAVE file written
    // here, and the team-telephony choice is a resource path.
    void storedChoiceWins()
    {
        const QString mine = writeWave(QStringLiteral("my ring.wav"));
        setUser(Keys::DefaultRinger, mine);
        setUser(Keys::DefaultTeamTelephony, QStringLiteral(":/sounds/ring_classic.wav"));
        QCOMPARE(IncomingCallPlayer(nullptr).file(), mine);
        QCOMPARE(BlfRingPlayer(nullptr).file(), QStringLiteral(":/sounds/ring_classic.wav"));
    }

    // A stored ring signal of the user's that cannot be played: calls ring
    // with the theme's default, the choice stays stored, and the log tells
    // it once.
    void unplayableStoredRingerFallsBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("not WAVE") << "text";
        QTest::newRow("folder") << "folder";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("device") << "device";
        QTest::newRow("huge") << "huge";
    }

    // Every kind must make the ringer fall back to the theme's classic ring while the stored path
    // stays as it is. This holds both when the ringer is built and after onPreferencesChanged
    // reads the setting again, and the warning is still counted once across both.
    void unplayableStoredRingerFallsBack()
    {
        QFETCH(QString, kind);
        QString path = m_Folder.filePath(QStringLiteral("bad-") + kind);
        if (kind == QLatin1String("text")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("just some text, not a sound");
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("fifo")) {
            // mkfifo returns 0 on success, so the FIFO exists before the ringer looks at it.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            path = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("huge")) {
            // A WAVE header followed by a hole: 33 MB on paper, no disk used.
            path = writeWave(QStringLiteral("huge.wav"));
            QFile file(path);
            // 33 × 1024 × 1024 = 34603008 bytes. resize extends the short WAVE file with a hole up
            // to that size.
            QVERIFY(file.resize(qint64(33) * 1024 * 1024));
        }
        setUser(Keys::DefaultRinger, path);
        TestSupport::LogCapture log;
        IncomingCallPlayer ringer(nullptr);
        QCOMPARE(ringer.file(), QStringLiteral(":/sounds/ring_classic.wav"));
        QCOMPARE(userValue(Keys::DefaultRinger), path);
        ringer.onPreferencesChanged(false);
        QCOMPARE(ringer.file(), QStringLiteral(":/sounds/ring_classic.wav"));
        QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("cannot be played")), 1);
    }

    // The bool passed to onPreferencesChanged says whether calls are active.
    void ringerFollowsPreferences()
    {
        IncomingCallPlayer ringer(nullptr);
        ringer.setLoopCount(-1);
        ringer.play();

        // The file in use: no new sound object.
        g_Calls.clear();
        // The stored ringer equals the file in use, so nothing is stopped, deleted or created.
        ringer.onPreferencesChanged(false);
        QCOMPARE(g_Calls, QStringList());

        // The ringing call itself makes calls active: its ring goes on.
        ringer.onPreferencesChanged(true);
        QCOMPARE(g_Calls, QStringList());
        QCOMPARE(ringer.file(), QStringLiteral(":/sounds/ring_classic.wav"));
        QVERIFY(!ringer.isIdle());
        // In a call: the call-waiting sound once the ring stopped.
        ringer.stop();
        // The first stop is stop() itself. The second stop, the delete and the create are the
        // deferred switch to the call-waiting sound, made only at the stop.
        QCOMPARE(g_Calls, (QStringList{QStringLiteral("stop :/sounds/ring_classic.wav"),
                                       QStringLiteral("stop :/sounds/ring_classic.wav"),
                                       QStringLiteral("delete :/sounds/ring_classic.wav"),
                                       QStringLiteral("create :/sounds/call_waiting.wav")}));
        QCOMPARE(ringer.file(), QStringLiteral(":/sounds/call_waiting.wav"));
        // And back to the stored ringer.
        ringer.onPreferencesChanged(false);
        QCOMPARE(ringer.file(), QStringLiteral(":/sounds/ring_classic.wav"));

        setUser(Keys::DefaultRinger, QStringLiteral(":/sounds/ring_chime.wav"));
        ringer.onPreferencesChanged(false);
        QCOMPARE(ringer.file(), QStringLiteral(":/sounds/ring_chime.wav"));

        // An empty choice is noted but keeps the sound; choosing the same
        // ringer again makes its sound anew.
        setUser(Keys::DefaultRinger, QString());
        g_Calls.clear();
        ringer.onPreferencesChanged(false);
        QCOMPARE(ringer.file(), QString());
        QVERIFY(ringer.sound());
        QCOMPARE(g_Calls, QStringList());
        ringer.play();
        QCOMPARE(g_Calls.last(), QStringLiteral("start :/sounds/ring_chime.wav repeat"));
        ringer.stop();
        setUser(Keys::DefaultRinger, QStringLiteral(":/sounds/ring_chime.wav"));
        ringer.onPreferencesChanged(false);
        QCOMPARE(g_Calls.last(), QStringLiteral("create :/sounds/ring_chime.wav"));
    }

    void lineRingFollowsPreferences()
    {
        BlfRingPlayer line(nullptr);
        g_Calls.clear();
        // With no change to the team-telephony choice, no calls are made. A changed choice creates
        // the new sound.
        line.onPreferencesChanged();
        QCOMPARE(g_Calls, QStringList());
        setUser(Keys::DefaultTeamTelephony, QStringLiteral(":/sounds/ring_classic.wav"));
        line.onPreferencesChanged();
        QCOMPARE(line.file(), QStringLiteral(":/sounds/ring_classic.wav"));
        QCOMPARE(g_Calls.last(), QStringLiteral("create :/sounds/ring_classic.wav"));
    }

    // The caller's own ring signal rings their call only; the user's ringer
    // comes back at the stop. The call-waiting sound stays, and a file that
    // cannot be played gives way to the user's ringer.
    void callerRingerRingsOneCall_data()
    {
        QTest::addColumn<QString>("caller"); // "wave": a WAVE file of the user's
        QTest::addColumn<bool>("inACall");
        QTest::addColumn<QString>("rings");
        QTest::newRow("theme's chime") << ":/sounds/ring_chime.wav" << false << ":/sounds/ring_chime.wav";
        QTest::newRow("user's file") << "wave" << false << "wave";
        QTest::newRow("no choice") << "" << false << ":/sounds/ring_classic.wav";
        QTest::newRow("in a call") << ":/sounds/ring_chime.wav" << true << ":/sounds/call_waiting.wav";
        QTest::newRow("not a sound") << "/etc/hostname" << false << ":/sounds/ring_classic.wav";
        QTest::newRow("missing file") << "/nonexistent/ring.wav" << false << ":/sounds/ring_classic.wav";
        QTest::newRow("markup and controls") << "<b>\x01\n</b>.wav" << false << ":/sounds/ring_classic.wav";
    }

    // The caller's ringer is applied at play() and drops back at stop(). An unplayable path, an
    // empty choice, or the row that runs in a call all ring with the ringer that would sound
    // anyway: classic, or call waiting.
    void callerRingerRingsOneCall()
    {
        QFETCH(QString, caller);
        QFETCH(bool, inACall);
        QFETCH(QString, rings);
        // The "wave" marker is replaced by a real WAVE file in the temporary folder, and the
        // expected file follows it, so that row compares the same path.
        if (caller == QLatin1String("wave"))
            caller = writeWave(QStringLiteral("caller.wav"));
        if (rings == QLatin1String("wave"))
            rings = caller;
        IncomingCallPlayer ringer(nullptr);
        ringer.setLoopCount(-1);
        QCOMPARE(ringer.file(), QStringLiteral(":/sounds/ring_classic.wav"));
        // Calls become active before the caller's choice is set, so the call-waiting sound is
        // already chosen.
        if (inACall)
            ringer.onPreferencesChanged(true);
        g_Calls.clear();
        ringer.setCallerRinger(caller);
        ringer.play();
        QCOMPARE(ringer.file(), rings);
        QCOMPARE(g_Calls.last(), QStringLiteral("start %1 repeat").arg(rings));
        ringer.stop();
        QCOMPARE(ringer.file(),
                 inACall ? QStringLiteral(":/sounds/call_waiting.wav") : QStringLiteral(":/sounds/ring_classic.wav"));
        // The next call, without a choice of its own, rings as before.
        g_Calls.clear();
        ringer.play();
        QCOMPARE(g_Calls.last(), QStringLiteral("start %1 repeat").arg(ringer.file()));
        QCOMPARE(ringer.file(),
                 inACall ? QStringLiteral(":/sounds/call_waiting.wav") : QStringLiteral(":/sounds/ring_classic.wav"));
    }

    // A change of the user's ringer while the caller's rings is made at
    // the stop.
    void preferencesWhileTheCallersRingerRings()
    {
        IncomingCallPlayer ringer(nullptr);
        ringer.setLoopCount(-1);
        ringer.setCallerRinger(QStringLiteral(":/sounds/ring_chime.wav"));
        ringer.play();
        QCOMPARE(ringer.file(), QStringLiteral(":/sounds/ring_chime.wav"));
        // The change arrives while the caller's chime is ringing. The file stays the chime, and
        // the call-waiting sound is only taken at stop().
        ringer.onPreferencesChanged(true);
        QCOMPARE(ringer.file(), QStringLiteral(":/sounds/ring_chime.wav"));
        ringer.stop();
        QCOMPARE(ringer.file(), QStringLiteral(":/sounds/call_waiting.wav"));
    }

    // The user's default ringing device: this computer rings unless it is
    // the mobile or the desk phone.
    void ringsOnlyWhenThisComputerRings_data()
    {
        QTest::addColumn<QVariant>("device"); // invalid: never written
        QTest::addColumn<bool>("rings");
        QTest::newRow("never written") << QVariant() << true;
        QTest::newRow("PC") << QVariant(QStringLiteral("PC")) << true;
        QTest::newRow("ALL") << QVariant(QStringLiteral("ALL")) << true;
        QTest::newRow("MOBILE") << QVariant(QStringLiteral("MOBILE")) << false;
        QTest::newRow("mobile in small letters") << QVariant(QStringLiteral("mobile")) << false;
        QTest::newRow("DESKPHONE") << QVariant(QStringLiteral("DESKPHONE")) << false;
        QTest::newRow("Deskphone") << QVariant(QStringLiteral("Deskphone")) << false;
        QTest::newRow("dropped choice") << QVariant(QString()) << true;
        QTest::newRow("bool true") << QVariant(true) << true;
        QTest::newRow("padded") << QVariant(QStringLiteral(" MOBILE ")) << true;
        QTest::newRow("markup") << QVariant(QStringLiteral("<b>MOBILE</b>")) << true;
        QTest::newRow("huge") << QVariant(QString(100000, QLatin1Char('M'))) << true;
    }

    // Only "MOBILE" and "DESKPHONE", in any letter case, keep this computer silent. Padding,
    // markup, a huge string, an empty string or a bool all count as ringing here.
    void ringsOnlyWhenThisComputerRings()
    {
        QFETCH(QVariant, device);
        QFETCH(bool, rings);
        if (device.isValid())
            setUser("settings/actions/defaultRingDevice", device);
        QCOMPARE(Utils::Sounds::RingChoice::ringsOnThisComputer(), rings);
        IncomingCallPlayer ringer(nullptr);
        ringer.setLoopCount(-1);
        TestSupport::LogCapture log;
        g_Calls.clear();
        ringer.play();
        ringer.stop();
        ringer.play();
        // Two plays give two starts when ringing is allowed and none otherwise. The info message
        // about the device is logged once across both plays.
        QCOMPARE(g_Calls.filter(QStringLiteral("start ")).size(), rings ? 2 : 0);
        QCOMPARE(!ringer.isIdle(), rings);
        // Told once, not at every call.
        QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EInfo, QStringLiteral("default ringing device")),
                 rings ? 0 : 1);
        // The other sounds are not the ringer's: they play.
        IncomingMessagePlayer message(nullptr);
        g_Calls.clear();
        message.play();
        QCOMPARE(g_Calls.filter(QStringLiteral("start ")).size(), 1);
    }

    // A listed contact's ring signal is kept per contact; other contacts
    // have none.
    void contactRingerKeptPerContact_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kept");
        QTest::newRow("listed") << 7 << ":/sounds/ring_chime.wav"
                                << ":/sounds/ring_chime.wav";
        QTest::newRow("dropped") << 7 << ""
                                 << "";
        QTest::newRow("own contact") << 0 << ":/sounds/ring_chime.wav"
                                     << "";
        QTest::newRow("temporary") << -1 << ":/sounds/ring_chime.wav"
                                   << "";
        QTest::newRow("path with markup") << 9 << "/tmp/<script>x</script>.wav"
                                          << "/tmp/<script>x</script>.wav";
    }

    // Contact 8 and the row's id are first given the classic ring. That way the "dropped" row
    // shows an empty file removing an existing choice, and the 0 and -1 rows show that those ids
    // keep nothing even after a set.
    void contactRingerKeptPerContact()
    {
        QFETCH(int, id);
        QFETCH(QString, file);
        QFETCH(QString, kept);
        Utils::Sounds::RingChoice::setContactRinger(8, QStringLiteral(":/sounds/ring_classic.wav"));
        Utils::Sounds::RingChoice::setContactRinger(id, QStringLiteral(":/sounds/ring_classic.wav"));
        Utils::Sounds::RingChoice::setContactRinger(id, file);
        QCOMPARE(Utils::Sounds::RingChoice::contactRinger(id), kept);
        // Another contact's choice stays.
        QCOMPARE(Utils::Sounds::RingChoice::contactRinger(8), QStringLiteral(":/sounds/ring_classic.wav"));
    }

    // The first direct child named ringer with default exactly 'true' gives the ringer, and
    // defaultTeamTelephony gives the line ringer. Other element names, deeper levels, a different
    // letter case, malformed input and an undeclared external entity give nothing. Escaped markup
    // is decoded, and a list of 200001 entries still reaches the last one.
    void ringSignalList_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("ringer");
        QTest::addColumn<QString>("lineRinger");

        QTest::newRow("first marked") << QByteArray(
            "<r><ringer file='a.wav' default='true'/><ringer file='b.wav' default='true'/></r>")
                                      << QStringLiteral("a.wav") << QString();
        QTest::newRow("second marked for team telephony")
            << QByteArray("<r><ringer file='a.wav' default='true'/>"
                          "<ringer file='b.wav' defaultTeamTelephony='true'/></r>")
            << QStringLiteral("a.wav") << QStringLiteral("b.wav");
        QTest::newRow("capital T does not match") << QByteArray(
            "<r><ringer file='a.wav' default='True'/><ringer file='b.wav' defaultTeamTelephony='True'/></r>")
                                                  << QString() << QString();
        QTest::newRow("other elements skipped")
            << QByteArray("<r><ring file='x.wav' default='true'/><!-- c --><ringer file='a.wav' default='true'/></r>")
            << QStringLiteral("a.wav") << QString();
        QTest::newRow("grandchildren do not count")
            << QByteArray("<r><group><ringer file='x.wav' default='true'/></group></r>") << QString() << QString();
        QTest::newRow("no file attribute") << QByteArray("<r><ringer default='true'/></r>") << QString() << QString();
        QTest::newRow("empty file") << QByteArray() << QString() << QString();
        QTest::newRow("not XML") << QByteArray("ringer default=true file=a.wav") << QString() << QString();
        QTest::newRow("unclosed") << QByteArray("<r><ringer file='a.wav' default='true'>") << QString() << QString();
        QTest::newRow("script and markup")
            << QByteArray("<r><ringer file='&lt;script&gt;alert(1)&lt;/script&gt;' default='true'/></r>")
            << QStringLiteral("<script>alert(1)</script>") << QString();
        QTest::newRow("control characters")
            << QByteArray("<r>\x01<ringer file='a.wav' default='true'/></r>") << QString() << QString();
        QTest::newRow("external entity") << QByteArray(
            "<!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><r><ringer file='&x;' default='true'/></r>")
                                         << QString() << QString();
        QTest::newRow("deeply nested") << QByteArray(QByteArray("<a>").repeated(10000)
                                                     + QByteArray("</a>").repeated(10000))
                                       << QString() << QString();
        QTest::newRow("huge") << QByteArray("<r>" + QByteArray("<ringer file='x.wav'/>").repeated(200000)
                                            + "<ringer file='last.wav' default='true'/></r>")
                              << QStringLiteral("last.wav") << QString();
    }

    void ringSignalList()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, ringer);
        QFETCH(QString, lineRinger);
        const QString path = writeList(content);
        QVERIFY(!path.isEmpty());
        setUser(Keys::DefaultRinger, QStringLiteral("kept"));
        // Writing and then removing the key leaves it absent before defaultRinger runs, so any
        // value found afterwards was written by defaultRinger.
        Vyx::Settings(Vyx::Settings::User).remove(QLatin1String(Keys::DefaultRinger));

        // false asks for the ringer and true for the team-telephony ringer, both read from the
        // list at the given path.
        QCOMPARE(defaultRinger(false, path), ringer);
        QCOMPARE(defaultRinger(true, path), lineRinger);
        // Stored only when found.
        const Vyx::Settings settings(Vyx::Settings::User);
        // (a marked ringer without file stores its empty name)
        const bool marked = !ringer.isEmpty() || QByteArray(QTest::currentDataTag()) == "no file attribute";
        QCOMPARE(settings.contains(QLatin1String(Keys::DefaultRinger)), marked);
        QCOMPARE(settings.value(QLatin1String(Keys::DefaultRinger)).toString(), ringer);
        QCOMPARE(settings.contains(QLatin1String(Keys::DefaultTeamTelephony)), !lineRinger.isEmpty());
    }

    // A list file that does not exist yields an empty name and stores no ringer. It also leaves
    // the already stored empty team-telephony value as it was.
    void missingListKeepsDefaults()
    {
        setUser(Keys::DefaultTeamTelephony, QString());
        QCOMPARE(defaultRinger(false, m_Folder.filePath(QStringLiteral("missing.xml"))), QString());
        QVERIFY(!Vyx::Settings(Vyx::Settings::User).contains(QLatin1String(Keys::DefaultRinger)));
        QCOMPARE(userValue(Keys::DefaultTeamTelephony), QString());
    }

    // Exclusive previews keep a single entry, the latest. Earlier players are gone from the page's
    // children too, so only one TemporaryFilePlayer child remains.
    void exclusivePreviews()
    {
        QObject page;
        playPreview(QStringLiteral("a.wav"), &page, true);
        playPreview(QStringLiteral("b.wav"), &page, true);
        playPreview(QStringLiteral("c.wav"), &page, true);
        QCOMPARE(previewPlayers().size(), 1);
        QCOMPARE(previewPlayers().first()->file(), QStringLiteral("c.wav"));
        QCOMPARE(page.findChildren<TemporaryFilePlayer*>().size(), 1);
        QCOMPARE(g_Calls.last(), QStringLiteral("start c.wav once"));
    }

    // Entries live in a shared list that outlives the page. A destroyed player leaves a null entry
    // rather than shrinking the list.
    void sharedPreviews()
    {
        {
            QObject page;
            playPreview(QStringLiteral("x.wav"), &page, true);
            QCOMPARE(previewPlayers().size(), 1);
        }
        // The page's players died with it; their entries are empty now.
        QCOMPARE(previewPlayers(), QList<TemporaryFilePlayer*>{nullptr});

        QObject page;
        // A non-exclusive preview reuses an entry that is null or whose sound has finished. It
        // adds a new entry only while every existing one is playing.
        playPreview(QStringLiteral("a.wav"), &page, false); // reuses the empty entry
        QCOMPARE(previewPlayers().size(), 1);
        playPreview(QStringLiteral("b.wav"), &page, false); // a plays: a new entry
        QCOMPARE(previewPlayers().size(), 2);
        // end() on the recording sound marks the first preview as finished, which makes its entry
        // reusable for c.wav.
        fake(*previewPlayers().at(0))->end(); // a finished
        playPreview(QStringLiteral("c.wav"), &page, false);
        QCOMPARE(previewPlayers().size(), 2);
        QCOMPARE(previewPlayers().at(0)->file(), QStringLiteral("c.wav"));
        QCOMPARE(previewPlayers().at(1)->file(), QStringLiteral("b.wav"));
        QCOMPARE(page.findChildren<TemporaryFilePlayer*>().size(), 2);
        // An exclusive preview takes the first entry and clears the others. The list keeps its two
        // slots, with the second one now null.
        playPreview(QStringLiteral("d.wav"), &page, true);
        QCOMPARE(previewPlayers().size(), 2);
        QCOMPARE(previewPlayers().at(0)->file(), QStringLiteral("d.wav"));
        QVERIFY(!previewPlayers().at(1));
    }

    void playerDestructionStopsAndDeletes()
    {
        auto* player = new TemporaryFilePlayer(QStringLiteral("a.wav"), nullptr);
        player->play();
        g_Calls.clear();
        // The player's destructor stops the sound and only then deletes it.
        delete player;
        QCOMPARE(g_Calls, (QStringList{QStringLiteral("stop a.wav"), QStringLiteral("delete a.wav")}));
    }

    // Inside tests/with-null-sink.sh: the incoming-call ringer of the theme
    // really sounds through the media engine until it is stopped.
    void ringerSoundsUntilStopped()
    {
        // The sink name is empty outside the null-sink script, and the slot is then skipped.
        if (TestSupport::SinkRecorder::sinkName().isEmpty())
            QSKIP("plays in tst_sounds_playback, inside tests/with-null-sink.sh");
        // The media handler's own factory, from the audio output library.
        QCoreApplication::addLibraryPath(QStringLiteral(VYX_SOUND_MODULE_FOLDER));
        m_Handler.reset(new Vyx::MediaEngine::MediaHandlerBase());
        TestSupport::SinkRecorder recorder;
        QVERIFY(recorder.start());
        // More than Rate / 10 samples, that is 0.1 s, must be captured before ringing starts, so
        // the sink is shown to be delivering audio.
        QTRY_VERIFY(recorder.count() > TestSupport::SinkRecorder::Rate / 10);

        IncomingCallPlayer ringer(nullptr);
        ringer.setLoopCount(-1);
        ringer.play();
        QVERIFY(!ringer.isIdle());
        int first = -1;
        // first is the index of the first loud sample. A negative result means nothing loud yet,
        // and the wait gives up after 10000 ms.
        QTRY_VERIFY_WITH_TIMEOUT((first = recorder.loudSampleAfter(0)) >= 0, 10000);
        // Still ringing after the first round (1.8 s with its pauses).
        QTRY_VERIFY_WITH_TIMEOUT(recorder.loudSampleAfter(first + 19 * TestSupport::SinkRecorder::Rate / 10) >= 0,
                                 10000);
        ringer.stop();
        QVERIFY(ringer.isIdle());
        // The check starts Rate / 2 samples, half a second, after the count at the stop, and
        // covers 3 × Rate / 2 samples, 1.5 s. That whole window must be silent.
        const int from = recorder.count() + TestSupport::SinkRecorder::Rate / 2;
        const int to = from + 3 * TestSupport::SinkRecorder::Rate / 2;
        QTRY_VERIFY_WITH_TIMEOUT(recorder.count() >= to, 10000);
        QVERIFY(recorder.silentBetween(from, to));
    }
};

TAVO_SOUND_SERVER_TEST_MAIN(TestSounds)
#include "tst_sounds.moc"
