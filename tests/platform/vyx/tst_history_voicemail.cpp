// Voice, video and fax messages on the client (Vyx::Models::
// TimelineEntryVoiceMail): the media states from the download through the
// player of the multimedia back end to the end of playback, seeking, the
// failures that end in their own state (never a hang), the fax opened in
// the desktop's viewer, and the read state and counts that follow. Inside
// tests/with-null-sink.sh the played message is heard on the null sink.
#include "demo_credentials.h"
#include "sink_recorder.h"
#include "sound_server_main.h"

#include <Vyx/Client.h>
#include <Vyx/MediaEngine/MultimediaPlayer.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Models/TimelineEntryVoiceMail.h>
#include <Vyx/Service/Areas/HistoryArea.h>
#include <Vyx/Service/Areas/TimelineArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDesktopServices>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::SinkRecorder;
using Vyx::Models::Timeline;
using Vyx::Models::TimelineEntryVoiceMail;
using Vyx::Service::HistoryArea;
using Vyx::Sessions::SessionManagerBase;
using VM = Vyx::Models::TimelineEntryVoiceMail;

namespace {
// Signs one client in to a fresh in-process service for each test, gives its timeline a player
// factory from the multimedia back end, and then drives voice, video and fax messages on the
// client side. Messages are made by scenario lines, and newMessage() looks up the client's
// TimelineEntryVoiceMail for the new id. Each test calls the entry's download, load, play, pause,
// seek and stop methods and follows mediaState(). The service's entry state and message-waiting
// count show whether playing or opening read the message. Failure rows inject a refused download,
// a cut download, a missing factory or a spoiled cached file, and each must end in its own state.
const QString Alice = QStringLiteral("alice@demo.tavo");
// Longer than any load of a two-second clip, far shorter than a hang.
const int LoadLimitMs = 8000;
} // namespace

// Takes the file URLs the desktop would open.
class ViewerStandIn : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to open(), in the order received.
    QList<QUrl> opened;
public slots:
    // Called by name through QDesktopServices::setUrlHandler, so it must stay a slot that takes a
    // QUrl.
    void open(const QUrl& url) { opened << url; }
};

class TestHistoryVoiceMail : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void voiceMessagePlaysThroughItsStates();
    void playingFromTheStartDownloadsLoadsAndPlays_data();
    void playingFromTheStartDownloadsLoadsAndPlays();
    void failuresEndInTheirState_data();
    void failuresEndInTheirState();
    void badFilesEndInPlaybackFailed_data();
    void badFilesEndInPlaybackFailed();
    void faxOpensInTheViewer();
    void stopAndTimeAt();

private:
    TimelineEntryVoiceMail* newMessage(const QString& line);
    // Runs the service's queued tasks and then the client's events, so that replies reach the
    // timeline before a check.
    void settle()
    {
        m_Service->scheduler()->runUntilIdle();
        QCoreApplication::processEvents();
    }

    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    Vyx::Client* m_Client = nullptr;
    // The signed-in session's timeline, only borrowed: cleanup() clears this pointer and deletes
    // the client, not the timeline.
    Timeline* m_Timeline = nullptr;
};

void TestHistoryVoiceMail::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this,
                                          m_Clock);
    m_Script = new Vyx::Service::Script(m_Service, this);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    // A QVERIFY that fails in init() ends that test function before its body runs.
    QVERIFY(m_Client->signin(TestSupport::credentialsFor(Alice), nullptr, QStringLiteral("demo.tavo"), nullptr));
    settle();
    SessionManagerBase* session = m_Client->currentSession();
    QVERIFY(session && session->isSignedIn());
    m_Timeline = session->timeline();
    // Every test gets real playback unless it clears this factory, as the no-player row of
    // failuresEndInTheirState does.
    m_Timeline->setMediaPlayerFactory(Vyx::MediaEngine::MultimediaPlayer::factory());
}

void TestHistoryVoiceMail::cleanup()
{
    delete m_Client;
    delete m_Script;
    delete m_Service;
    delete m_Clock;
    m_Timeline = nullptr;
}

// Runs line, which hands back the new entry's id, and returns null if the line fails or the entry
// is not a TimelineEntryVoiceMail. Each entry made here gets LoadLimitMs as its load timeout, the
// same limit the tests' waits allow.
TimelineEntryVoiceMail* TestHistoryVoiceMail::newMessage(const QString& line)
{
    QString id;
    if (!m_Script->run(line, &id))
        return nullptr;
    settle();
    auto* entry = qobject_cast<TimelineEntryVoiceMail*>(m_Timeline->entry(id));
    if (entry)
        entry->setLoadTimeout(LoadLimitMs);
    return entry;
}

void TestHistoryVoiceMail::voiceMessagePlaysThroughItsStates()
{
    TimelineEntryVoiceMail* entry = newMessage(QStringLiteral("voice-mail sip:bob@demo.tavo 2"));
    QVERIFY(entry);
    QCOMPARE(entry->mediaState(), int(VM::MediaNone));
    // 44 + 2 × 8000 = 16044 bytes is known before anything is downloaded.
    QCOMPARE(entry->mediaFileSize(), qint64(44 + 2 * 8000));
    const int waiting = Vyx::Service::MessageWaitingArea::voiceCount(m_Service, Alice);
    QList<int> states;
    // Records every state change, so the order of states can be compared as a whole below.
    connect(entry, &VM::mediaStateChanged, this, [&] { states << entry->mediaState(); });

    entry->downloadMedia();
    QCOMPARE(entry->mediaState(), int(VM::MediaLoading));
    settle();
    QCOMPARE(entry->mediaState(), int(VM::MediaReady));
    QVERIFY(QFile::exists(entry->mediaPath()));

    entry->loadMedia();
    QTRY_COMPARE_WITH_TIMEOUT(entry->mediaState(), int(VM::MediaReadyToPlay), LoadLimitMs);
    QTRY_VERIFY(entry->mediaDuration() > 1500);
    // Downloading goes Loading then Ready, and loading into the player goes Loading again then
    // ReadyToPlay.
    QCOMPARE(states, (QList<int>{VM::MediaLoading, VM::MediaReady, VM::MediaLoading, VM::MediaReadyToPlay}));

    SinkRecorder recorder;
    // Heard only inside tests/with-null-sink.sh.
    const bool hearing = !SinkRecorder::sinkName().isEmpty();
    if (hearing) {
        QVERIFY2(recorder.start(), "needs parec and the null sink of tests/with-null-sink.sh");
        // Recording must have run for a tenth of a second's worth of samples with no loud sample
        // found yet, so that the sound found later comes from this message.
        QTRY_VERIFY(recorder.count() > SinkRecorder::Rate / 10);
        QCOMPARE(recorder.loudSampleAfter(0), -1);
    }
    // Samples before this index were recorded before playing, so only later ones count as heard.
    const int before = hearing ? recorder.count() : 0;
    QSignalSpy ended(entry, &VM::mediaPlaybackEnded);
    entry->playMedia();
    QCOMPARE(entry->mediaState(), int(VM::MediaPlaying));
    // Playing reads it: the service and the mailbox's count follow.
    settle();
    QCOMPARE(HistoryArea::entryState(m_Service, Alice, entry->identifier()), QStringLiteral("read"));
    // qMax keeps the expected count at 0 when the mailbox had no waiting message to take away.
    QCOMPARE(Vyx::Service::MessageWaitingArea::voiceCount(m_Service, Alice), qMax(0, waiting - 1));
    QTRY_VERIFY(entry->mediaPosition() > 100);
    if (hearing)
        QTRY_VERIFY_WITH_TIMEOUT(recorder.loudSampleAfter(before) >= 0, 10000);

    entry->pauseMedia();
    QCOMPARE(entry->mediaState(), int(VM::MediaPaused));
    const qint64 pausedAt = entry->mediaPosition();
    // The seek is made only once the player says the media is seekable.
    QTRY_VERIFY(entry->mediaSeekable());
    entry->setMediaPosition(1500);
    QCOMPARE(entry->mediaPosition(), qint64(1500));
    // Shows that the seek moved the position, rather than finding it already at 1500.
    QVERIFY(pausedAt != 1500);
    entry->playMedia();
    QCOMPARE(entry->mediaState(), int(VM::MediaPlaying));
    // From 1.5 s of 2 s the end comes soon: back at the start, ready (the
    // sound server's stream may be slow to drain on a loaded machine).
    QVERIFY(ended.count() > 0 || ended.wait(3 * LoadLimitMs));
    QCOMPARE(entry->mediaState(), int(VM::MediaReadyToPlay));
    QCOMPARE(entry->mediaPosition(), qint64(0));
}

// One-second voice and video messages, so playback ends well within the limit.
void TestHistoryVoiceMail::playingFromTheStartDownloadsLoadsAndPlays_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("voice") << "voice-mail sip:bob@demo.tavo 1";
    QTest::newRow("video") << "voice-mail sip:carol@demo.tavo video 1";
}

void TestHistoryVoiceMail::playingFromTheStartDownloadsLoadsAndPlays()
{
    QFETCH(QString, line);
    TimelineEntryVoiceMail* entry = newMessage(line);
    QVERIFY(entry);
    QSignalSpy ended(entry, &VM::mediaPlaybackEnded);
    // Play is called from MediaNone, so the entry must download and load the media on its own
    // before it plays.
    entry->playMedia();
    settle();
    QTRY_COMPARE_WITH_TIMEOUT(entry->mediaState(), int(VM::MediaPlaying), LoadLimitMs);
    QVERIFY(ended.wait(LoadLimitMs));
    QCOMPARE(entry->mediaState(), int(VM::MediaReadyToPlay));
}

// Each row gives a scenario line naming the message by "$id", whether a player factory is kept,
// and the state that playing must end in. A network refusal ends in MediaDownloadFailed, disk-full
// in MediaSaveFailed, a cut download in MediaPlayBackFailed, and no factory in MediaPlayerMissing.
void TestHistoryVoiceMail::failuresEndInTheirState_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("player");
    QTest::addColumn<int>("state");
    QTest::newRow("the mailbox cannot be reached")
        << "download-fail $id network" << true << int(VM::MediaDownloadFailed);
    QTest::newRow("the cache folder is full") << "download-fail $id disk-full" << true << int(VM::MediaSaveFailed);
    QTest::newRow("the download is cut short") << "media-cut $id" << true << int(VM::MediaPlayBackFailed);
    QTest::newRow("no media player") << QString() << false << int(VM::MediaPlayerMissing);
}

void TestHistoryVoiceMail::failuresEndInTheirState()
{
    QFETCH(QString, scenario);
    QFETCH(bool, player);
    QFETCH(int, state);
    // The factory is cleared before the message is made and played.
    if (!player)
        m_Timeline->setMediaPlayerFactory({});
    TimelineEntryVoiceMail* entry = newMessage(QStringLiteral("voice-mail sip:bob@demo.tavo 1"));
    QVERIFY(entry);
    if (!scenario.isEmpty())
        QVERIFY(m_Script->run(scenario.replace(QLatin1String("$id"), entry->identifier())));
    entry->playMedia();
    settle();
    QTRY_COMPARE_WITH_TIMEOUT(entry->mediaState(), state, LoadLimitMs);
    if (state == VM::MediaPlayerMissing)
        QVERIFY(!entry->missingComponent().isEmpty());
    // Nothing was heard, nothing marked read; a second try works (the
    // refusals are for one download).
    QCOMPARE(HistoryArea::entryState(m_Service, Alice, entry->identifier()), QStringLiteral("unread"));
    // With a player, a second download succeeds, because the scenario's refusal or cut held only
    // for the first one.
    if (player) {
        entry->downloadMedia();
        settle();
        QCOMPARE(entry->mediaState(), int(VM::MediaReady));
    }
}

// Each row gives what the cached file is replaced with, and whether it is padded to the expected
// size; rows without padding leave a file of the wrong size.
void TestHistoryVoiceMail::badFilesEndInPlaybackFailed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("sameSize");
    // A WAVE header with no channels, no rate and no bits.
    QByteArray header("RIFF\xff\xff\xff\x7fWAVEfmt \x10\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0data"
                      "\xff\xff\xff\x7f",
                      44);
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("a third of it") << QByteArray("RIFF") << false;
    QTest::newRow("text of the right size") << QByteArray("<script>alert('x')</script>") << true;
    QTest::newRow("zero bytes of the right size") << QByteArray(1, '\0') << true;
    QTest::newRow("a WAVE header of nothing, then noise") << header + QByteArray(64, '\x5a') << true;
    QTest::newRow("markup of the right size") << QByteArray("<html><body>not media</body></html>") << true;
}

void TestHistoryVoiceMail::badFilesEndInPlaybackFailed()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, sameSize);
    TimelineEntryVoiceMail* entry = newMessage(QStringLiteral("voice-mail sip:bob@demo.tavo 1"));
    QVERIFY(entry);
    entry->downloadMedia();
    settle();
    QCOMPARE(entry->mediaState(), int(VM::MediaReady));
    // The cached file is replaced by something else before it is played.
    QByteArray bytes = content;
    // Padding repeats content until it reaches the expected size, then cuts it there; for 1 s that
    // is 44 + 8000 = 8044 bytes. Empty content would never grow, so single zero bytes are added
    // instead.
    if (sameSize) {
        while (bytes.size() < entry->mediaFileSize())
            bytes += content.isEmpty() ? QByteArray(1, '\0') : content;
        bytes.truncate(int(entry->mediaFileSize()));
    }
    QFile file(entry->mediaPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    file.close();
    entry->playMedia();
    // The wait allows the load limit plus two more seconds for the failure to show.
    QTRY_COMPARE_WITH_TIMEOUT(entry->mediaState(), int(VM::MediaPlayBackFailed), LoadLimitMs + 2000);
    // A file that fails to play leaves the message unread.
    QCOMPARE(HistoryArea::entryState(m_Service, Alice, entry->identifier()), QStringLiteral("unread"));
}

void TestHistoryVoiceMail::faxOpensInTheViewer()
{
    ViewerStandIn viewer;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
    TimelineEntryVoiceMail* entry = newMessage(QStringLiteral("voice-mail sip:erin@demo.tavo fax"));
    QVERIFY(entry);
    QCOMPARE(entry->subType(), int(Vyx::Models::TimelineEntry::Fax));
    // Playing and loading a fax do nothing; opening it fetches and opens it.
    entry->playMedia();
    entry->loadMedia();
    QCOMPARE(entry->mediaState(), int(VM::MediaNone));
    entry->openFaxMessage();
    settle();
    // Unset before the checks, since a failing check returns at once and would leave the handler
    // pointing at the local viewer.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(entry->mediaState(), int(VM::MediaReady));
    QCOMPARE(viewer.opened.size(), 1);
    QCOMPARE(viewer.opened.first().toLocalFile(), entry->mediaPath());
    QVERIFY(entry->mediaPath().endsWith(QLatin1String(".pdf")));
    // Opening the fax reads it, as playing does for voice.
    QCOMPARE(HistoryArea::entryState(m_Service, Alice, entry->identifier()), QStringLiteral("read"));
}

void TestHistoryVoiceMail::stopAndTimeAt()
{
    TimelineEntryVoiceMail* entry = newMessage(QStringLiteral("voice-mail sip:bob@demo.tavo 2"));
    QVERIFY(entry);
    // timeAt turns milliseconds into whole seconds and drops the rest: 61500 gives 61, and a
    // negative time gives 0.
    QCOMPARE(entry->timeAt(61500), 61);
    QCOMPARE(entry->timeAt(-5), 0);
    // Stopping before anything is loaded changes nothing.
    entry->stopMedia();
    QCOMPARE(entry->mediaState(), int(VM::MediaNone));
    entry->playMedia();
    settle();
    QTRY_COMPARE_WITH_TIMEOUT(entry->mediaState(), int(VM::MediaPlaying), LoadLimitMs);
    QTRY_VERIFY(entry->mediaPosition() > 0);
    entry->stopMedia();
    // Stopping a playing message goes back to ReadyToPlay at position 0, not to MediaNone.
    QCOMPARE(entry->mediaState(), int(VM::MediaReadyToPlay));
    QCOMPARE(entry->mediaPosition(), qint64(0));
}

TAVO_SOUND_SERVER_TEST_MAIN(TestHistoryVoiceMail)
#include "tst_history_voicemail.moc"
