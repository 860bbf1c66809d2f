// Voice, video and fax messages in the history: their media, made by the
// service, downloaded into the user's cache folder through the checked
// writer (or refused: network, disk-full, not-found), cut short on purpose,
// the message-waiting counts that follow reads and deletions, and the
// scenario's voice-mail, download-fail and media-cut lines and its entry
// condition. The clips are real media: the multimedia back end plays them.
#include "demo_credentials.h"

#include <Hyl/Io/CheckedWriter.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Client.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Models/TimelineEntry.h>
#include <Vyx/Service/Areas/HistoryArea.h>
#include <Vyx/Service/Areas/TimelineArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Commands.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDir>
#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

using Vyx::Service::HistoryArea;
using Vyx::Service::MessageWaitingArea;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

namespace {
// Drives one in-process service, built with a manual clock and immediate timing, signs clients in
// against it, and checks the history's voice, video and fax messages from the service side. Each
// test builds a fresh service in init() and empties the cache folder, so the file counts there
// start at zero. cleanup() deletes the clients before the service they were built on. Messages
// enter either through scenario lines run by the script or directly through HistoryArea.
// Downloads, reads, deletions and mark-unread go over the signed-in session's channel as "history"
// requests, whose replies arrive only while settle() runs the scheduler, and the message-waiting
// counts are read back from the service after each.
const QString Alice = QStringLiteral("alice@demo.tavo");

// Collects one channel reply. answered stays false when no reply came while download() was
// settling, which lets a test tell a refusal from silence. On failure, data still carries a short
// error code under "error", while error holds the readable message.
struct Answer
{
    bool answered = false;
    bool success = false;
    QString error;
    QVariantMap data;
};

// Reads the four bytes at offset at as a little-endian unsigned 32-bit number, the byte order of
// RIFF headers (WAVE and AVI). No bounds check is made, so the caller must pass an offset with at
// least four bytes after it.
quint32 le32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
} // namespace

class TestHistoryMedia : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void messagesCarryTheirMedia_data();
    void messagesCarryTheirMedia();
    void downloadWritesTheClip_data();
    void downloadWritesTheClip();
    void downloadsAreRefused_data();
    void downloadsAreRefused();
    void aFullDiskRefusesTheDownload();
    void mediaCutWritesAThirdOnce();
    void messageWaitingFollowsReadsAndDeletions();
    void markUnreadMakesMessagesNewAgain_data();
    void markUnreadMakesMessagesNewAgain();
    void demoMessagesHaveMedia();
    void scenarioLinesAreChecked_data();
    void scenarioLinesAreChecked();
    void entryConditionFollowsTheEntry();
    void clipsArePlayableMedia_data();
    void clipsArePlayableMedia();

private:
    // Builds a new client on the shared service and signs user in with the demo credentials.
    // Returns null when signin is refused or when the session is not signed in once the scheduler
    // is idle. The client is kept in m_Clients even on failure, so cleanup() still deletes it.
    SessionManagerBase* signIn(const QString& user = Alice);
    // Sends one "history"/"download" request for id, then runs the scheduler and the event loop so
    // that the reply lands before returning. The reply lambda writes into the local answer by
    // reference, so the reply has to come during that settling.
    Answer download(SessionManagerBase* session, const QString& id);
    // Looks id up among account's history entries by a linear scan and returns an empty map when
    // none matches.
    QVariantMap entry(const QString& id, const QString& account = Alice) const;
    // Runs every task the service has queued. With immediate timing, this is what makes requests,
    // scenario lines and sign-ins take effect.
    void settle() { m_Service->scheduler()->runUntilIdle(); }

    Vyx::Service::ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    // Every client signIn() made in this test, deleted in cleanup() before the service.
    QList<Vyx::Client*> m_Clients;
};

void TestHistoryMedia::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this, m_Clock);
    m_Script = new Vyx::Service::Script(m_Service, this);
    // Empties the user's cache folder before each test. downloadsAreRefused expects zero files
    // there and aFullDiskRefusesTheDownload expects exactly one, so leftovers from an earlier test
    // would break both.
    QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
}

void TestHistoryMedia::cleanup()
{
    // Clients go first, since each was built on m_Service; the script, the service and the clock
    // follow in that order.
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Script;
    delete m_Service;
    delete m_Clock;
}

SessionManagerBase* TestHistoryMedia::signIn(const QString& user)
{
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    // The sign-in completes only once the scheduler has run its queued steps.
    settle();
    SessionManagerBase* session = client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

Answer TestHistoryMedia::download(SessionManagerBase* session, const QString& id)
{
    Answer answer;
    session->channel()->request(QStringLiteral("history"), QStringLiteral("download"), id, {}, this,
                                [&answer](const Vyx::Backend::Reply& reply) {
                                    answer.answered = true;
                                    answer.success = reply.success;
                                    answer.error = reply.error;
                                    answer.data = reply.data;
                                });
    settle();
    QCoreApplication::processEvents();
    return answer;
}

QVariantMap TestHistoryMedia::entry(const QString& id, const QString& account) const
{
    for (const QVariant& item : HistoryArea::entries(m_Service, account)) {
        if (item.toMap().value(QStringLiteral("id")).toString() == id)
            return item.toMap();
    }
    return {};
}

// Each row gives a scenario line and what the newest history entry must then hold. A size of -1
// means the size is not fixed and is only checked to be over 100 bytes. Worked sizes: voice of 3 s
// is 44 + 24000 = 24044 bytes; video of 2 s is 10 frames of 8 + 57600 + 16 = 57624 bytes, plus
// 232, so 576472.
void TestHistoryMedia::messagesCarryTheirMedia_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("mediaType");
    QTest::addColumn<qint64>("size");
    // Voice: WAVE, 8000 one-byte samples a second after a 44-byte header.
    QTest::newRow("voice, 3 s") << "voice-mail sip:bob@demo.tavo 3"
                                << "voice" << 3 << "audio/x-wav" << qint64(44 + 3 * 8000);
    // With no seconds given, the message is expected to be voice of 5 s, which is 44 + 40000 =
    // 40044 bytes.
    QTest::newRow("voice by default, 5 s") << "voice-mail sip:bob@demo.tavo"
                                           << "voice" << 5 << "audio/x-wav" << qint64(44 + 5 * 8000);
    // The test expects 3600 s, the largest accepted length, to be held at 120 s for voice, which
    // is 44 + 960000 = 960044 bytes.
    QTest::newRow("voice held at 120 s") << "voice-mail sip:bob@demo.tavo voice 3600"
                                         << "voice" << 120 << "audio/x-wav" << qint64(44 + 120 * 8000);
    // Video: a 232-byte AVI header (the index's head with it), then per frame (5 a second) an 8-byte
    // chunk head, 160 x 120 x 3 bytes and a 16-byte index record.
    QTest::newRow("video, 2 s") << "voice-mail sip:carol@demo.tavo video 2"
                                << "video" << 2 << "video/x-msvideo" << qint64(232 + 10 * (8 + 57600 + 16));
    // Sixty seconds of video is expected to be held at 10 s, which is 50 frames: 232 + 50 × 57624
    // = 2881432 bytes.
    QTest::newRow("video held at 10 s") << "voice-mail sip:carol@demo.tavo video 60"
                                        << "video" << 10 << "video/x-msvideo" << qint64(232 + 50 * (8 + 57600 + 16));
    // A fax has no duration, so 0 is expected, and the size of -1 leaves its size unchecked beyond
    // being over 100 bytes.
    QTest::newRow("fax") << "voice-mail sip:erin@demo.tavo fax"
                         << "fax" << 0 << "application/pdf" << qint64(-1);
}

// Runs the row's line once signed in, then checks the last entry in the history list as an unread
// incoming message of the expected type, duration and media.
void TestHistoryMedia::messagesCarryTheirMedia()
{
    QFETCH(QString, line);
    QFETCH(QString, type);
    QFETCH(int, seconds);
    QFETCH(QString, mediaType);
    QFETCH(qint64, size);
    QVERIFY(signIn());
    QString error;
    QVERIFY2(m_Script->run(line, nullptr, &error), qPrintable(error));
    settle();
    const QVariantMap last = HistoryArea::entries(m_Service, Alice).last().toMap();
    QCOMPARE(last.value(QStringLiteral("type")).toString(), type);
    QCOMPARE(last.value(QStringLiteral("direction")).toString(), QStringLiteral("incoming"));
    QCOMPARE(last.value(QStringLiteral("read")).toBool(), false);
    QCOMPARE(last.value(QStringLiteral("duration")).toInt(), seconds);
    QCOMPARE(last.value(QStringLiteral("media-type")).toString(), mediaType);
    if (size >= 0)
        QCOMPARE(last.value(QStringLiteral("media-size")).toLongLong(), size);
    else
        QVERIFY(last.value(QStringLiteral("media-size")).toLongLong() > 100);
}

// Each kind of message must start with its format's magic bytes and be saved with the matching
// suffix.
void TestHistoryMedia::downloadWritesTheClip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("voice") << "voice" << QByteArray("RIFF") << ".wav";
    QTest::newRow("video") << "video" << QByteArray("RIFF") << ".avi";
    QTest::newRow("fax") << "fax" << QByteArray("%PDF-") << ".pdf";
}

void TestHistoryMedia::downloadWritesTheClip()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, head);
    QFETCH(QString, suffix);
    SessionManagerBase* alice = signIn();
    QVERIFY(alice);
    // A 2-second message made directly in the service, with no scenario line; the returned id
    // names both the entry and the cached file.
    const QString id = HistoryArea::addMessage(m_Service, Alice, kind, QStringLiteral("sip:bob@demo.tavo"), 2);
    settle();
    const Answer answer = download(alice, id);
    QVERIFY(answer.answered);
    QVERIFY2(answer.success, qPrintable(answer.error));
    const QString path = answer.data.value(QStringLiteral("path")).toString();
    // In the user's cache folder, named by the entry.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The path must lie inside the cache folder itself, separator included, so a sibling folder
    // whose name merely begins the same way would not pass.
    QVERIFY2(path.startsWith(cache + QLatin1Char('/')), qPrintable(path));
    QVERIFY(path.endsWith(id + suffix));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Three sizes must agree: the file on disk, the entry's media-size and the media-size in the
    // reply.
    QCOMPARE(qint64(bytes.size()), entry(id).value(QStringLiteral("media-size")).toLongLong());
    QCOMPARE(answer.data.value(QStringLiteral("media-size")).toLongLong(), qint64(bytes.size()));
    QVERIFY(bytes.startsWith(head));
    if (kind == QLatin1String("voice")) {
        // Offset 40 of a canonical WAVE header holds the data chunk's length in bytes. With one
        // byte per sample, 2 s gives 2 × 8000 = 16000.
        QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));
        QCOMPARE(le32(bytes, 24), quint32(8000)); // samples a second
        QCOMPARE(le32(bytes, 40), quint32(2 * 8000));
    } else if (kind == QLatin1String("video")) {
        QCOMPARE(bytes.mid(8, 4), QByteArray("AVI "));
        // The offset 8 + 4 + 8 + 4 + 8 + 16 = 48 skips the RIFF head, the AVI form tag, the header
        // list's head and tag, the main header's chunk head and its first four fields. That
        // reaches the total frame count: 2 s × 5 = 10.
        QCOMPARE(le32(bytes, 8 + 4 + 8 + 4 + 8 + 16), quint32(2 * 5)); // frames
        // The RIFF size at offset 4 counts every byte after the first 8, so adding 8 must give the
        // file's length.
        QCOMPARE(le32(bytes, 4) + 8, quint32(bytes.size()));
    } else {
        // A PDF ends with its %%EOF marker; trimmed() drops any line break that follows it.
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
    }
    // Downloading again gives the same file.
    const Answer again = download(alice, id);
    QVERIFY(again.success);
    QCOMPARE(again.data.value(QStringLiteral("path")).toString(), path);
}

// Rows name a target id, an optional scenario line that makes the next download fail, and the
// error code the reply must carry. "$voice" and "$call" are replaced by real ids in the test. A
// call entry, and ids shaped like paths, control characters, markup or 100,000 characters, must
// all be refused as not-found, the same as an unknown id.
void TestHistoryMedia::downloadsAreRefused_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("error");
    QTest::newRow("network") << "$voice"
                             << "download-fail $voice network"
                             << "network";
    QTest::newRow("disk full") << "$voice"
                               << "download-fail $voice disk-full"
                               << "disk-full";
    QTest::newRow("a call has no media") << "$call" << QString() << "not-found";
    QTest::newRow("no such entry") << "h99999" << QString() << "not-found";
    QTest::newRow("empty id") << "" << QString() << "not-found";
    QTest::newRow("a path") << "../../../../etc/passwd" << QString() << "not-found";
    QTest::newRow("control characters") << QStringLiteral("h1\n\x01\x1b[31m") << QString() << "not-found";
    QTest::newRow("markup") << "<img src=x onerror=alert(1)>" << QString() << "not-found";
    QTest::newRow("100,000 characters") << QString(100000, QLatin1Char('h')) << QString() << "not-found";
}

void TestHistoryMedia::downloadsAreRefused()
{
    QFETCH(QString, target);
    QFETCH(QString, scenario);
    QFETCH(QString, error);
    SessionManagerBase* alice = signIn();
    QVERIFY(alice);
    // One voice message with media and one call entry without any, both for Alice, give the
    // placeholders real ids.
    const QString voice = HistoryArea::addMessage(m_Service, Alice, QStringLiteral("voice"), QStringLiteral("bob"), 1);
    const QString call = HistoryArea::record(m_Service, Alice, QStringLiteral("call"), QStringLiteral("incoming"),
                                             QStringLiteral("sip:bob@demo.tavo"), 4);
    settle();
    // Placeholders are swapped only after both entries exist; rows with a literal id are left as
    // they are.
    target.replace(QLatin1String("$voice"), voice).replace(QLatin1String("$call"), call);
    scenario.replace(QLatin1String("$voice"), voice);
    if (!scenario.isEmpty())
        QVERIFY(m_Script->run(scenario));
    // The history's length before the download, so that a refusal can be shown to remove nothing.
    const int entries = HistoryArea::count(m_Service, Alice);
    const Answer answer = download(alice, target);
    QVERIFY(answer.answered);
    QVERIFY(!answer.success);
    QVERIFY(!answer.error.isEmpty());
    QCOMPARE(answer.data.value(QStringLiteral("error")).toString(), error);
    // Nothing written, nothing lost.
    QCOMPARE(QDir(HistoryArea::cacheFolder(Alice)).entryList(QDir::Files | QDir::Hidden).size(), 0);
    QCOMPARE(HistoryArea::count(m_Service, Alice), entries);
    // A refusal of the scenario is for the next download only.
    if (!scenario.isEmpty()) {
        const Answer next = download(alice, voice);
        QVERIFY2(next.success, qPrintable(next.error));
        QVERIFY(QFile::exists(next.data.value(QStringLiteral("path")).toString()));
    }
}

// A flush fault injected into the checked writer must refuse a second download with disk-full, and
// must leave the first download's file as it was.
void TestHistoryMedia::aFullDiskRefusesTheDownload()
{
    SessionManagerBase* alice = signIn();
    QVERIFY(alice);
    const QString id = HistoryArea::addMessage(m_Service, Alice, QStringLiteral("voice"), QStringLiteral("bob"), 1);
    settle();
    // A earlier download stays as it was when the next one fails.
    const Answer first = download(alice, id);
    QVERIFY(first.success);
    const QString path = first.data.value(QStringLiteral("path")).toString();
    // Shrinking the cached file to 10 bytes marks it, so the check below can see whether the
    // failed download replaced it.
    QFile::resize(path, 10);
    {
        // While fault is in scope, the writer's Flush step fails with the disk-full message. Every
        // other step gets an empty string and goes on. Leaving the block removes the fault.
        Hyl::Io::ScopedWriteFault fault([](Hyl::Io::CheckedWriter::Step step, const QString&) {
            return step == Hyl::Io::CheckedWriter::Flush ? QStringLiteral("No space left on device") : QString();
        });
        const Answer answer = download(alice, id);
        QVERIFY(answer.answered);
        QVERIFY(!answer.success);
        QCOMPARE(answer.data.value(QStringLiteral("error")).toString(), QStringLiteral("disk-full"));
        // The readable error keeps the system's message, while the code in data is the short
        // disk-full.
        QVERIFY(answer.error.contains(QStringLiteral("No space left on device")));
    }
    QCOMPARE(QFileInfo(path).size(), qint64(10));
    // Still exactly one file: the failed write left nothing beside it.
    QCOMPARE(QDir(HistoryArea::cacheFolder(Alice)).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// media-cut shortens only the next download, to a third of the clip; the one after it is whole
// again.
void TestHistoryMedia::mediaCutWritesAThirdOnce()
{
    SessionManagerBase* alice = signIn();
    QVERIFY(alice);
    QVERIFY(m_Script->run(QStringLiteral("voice-mail sip:bob@demo.tavo 3")));
    settle();
    const QVariantMap message = HistoryArea::entries(m_Service, Alice).last().toMap();
    const QString id = message.value(QStringLiteral("id")).toString();
    const qint64 size = message.value(QStringLiteral("media-size")).toLongLong();
    // 44 + 3 × 8000 = 24044 bytes, so the cut download is 24044 / 3 = 8014 bytes by integer
    // division.
    QCOMPARE(size, qint64(44 + 3 * 8000));
    QVERIFY(m_Script->run(QStringLiteral("media-cut %1").arg(id)));
    const Answer cut = download(alice, id);
    QVERIFY(cut.success);
    QCOMPARE(QFileInfo(cut.data.value(QStringLiteral("path")).toString()).size(), size / 3);
    // The entry still says its whole size, so that the client can tell.
    QCOMPARE(cut.data.value(QStringLiteral("media-size")).toLongLong(), size);
    const Answer whole = download(alice, id);
    QVERIFY(whole.success);
    QCOMPARE(QFileInfo(whole.data.value(QStringLiteral("path")).toString()).size(), size);
}

// The counts start from whatever the demo data already holds, so every check is relative to voice
// and video.
void TestHistoryMedia::messageWaitingFollowsReadsAndDeletions()
{
    SessionManagerBase* alice = signIn();
    QVERIFY(alice);
    const int voice = MessageWaitingArea::voiceCount(m_Service, Alice);
    const int video = MessageWaitingArea::videoCount(m_Service, Alice);
    // A voice-mail line with no kind and one naming voice both count as voice. The video line adds
    // one video, and the fax line is expected to change neither count.
    QVERIFY(m_Script->run(QStringLiteral("voice-mail sip:bob@demo.tavo 2")));
    QVERIFY(m_Script->run(QStringLiteral("voice-mail sip:bob@demo.tavo voice 2")));
    QVERIFY(m_Script->run(QStringLiteral("voice-mail sip:carol@demo.tavo video 2")));
    QVERIFY(m_Script->run(QStringLiteral("voice-mail sip:erin@demo.tavo fax")));
    settle();
    QCOMPARE(MessageWaitingArea::voiceCount(m_Service, Alice), voice + 2);
    QCOMPARE(MessageWaitingArea::videoCount(m_Service, Alice), video + 1);
    const QVariantList all = HistoryArea::entries(m_Service, Alice);
    // The four new entries sit at the end of the list in the order they were made, fax last, so
    // each is picked by its distance from the end.
    const QString voice1 = all.at(all.size() - 4).toMap().value(QStringLiteral("id")).toString();
    const QString voice2 = all.at(all.size() - 3).toMap().value(QStringLiteral("id")).toString();
    const QString video1 = all.at(all.size() - 2).toMap().value(QStringLiteral("id")).toString();
    // The client sees each count as it changes.
    auto request = [&](const QString& verb, const QStringList& ids) {
        bool success = false;
        alice->channel()->request(QStringLiteral("history"), verb, QString(), {{QStringLiteral("ids"), QVariant(ids)}},
                                  this, [&success](const Vyx::Backend::Reply& reply) { success = reply.success; });
        settle();
        QCoreApplication::processEvents();
        return success;
    };
    QVERIFY(request(QStringLiteral("mark-read"), {voice1}));
    QCOMPARE(MessageWaitingArea::voiceCount(m_Service, Alice), voice + 1);
    // Reading it again changes nothing; deleting a read one neither.
    QVERIFY(request(QStringLiteral("mark-read"), {voice1}));
    QVERIFY(request(QStringLiteral("delete"), {voice1}));
    QCOMPARE(MessageWaitingArea::voiceCount(m_Service, Alice), voice + 1);
    // Deleting unread ones takes them away.
    QVERIFY(request(QStringLiteral("delete"), {voice2, video1}));
    QCOMPARE(MessageWaitingArea::voiceCount(m_Service, Alice), voice);
    QCOMPARE(MessageWaitingArea::videoCount(m_Service, Alice), video);
}

// Rows give the ids argument of a mark-unread request and how much the voice count must then rise.
// A repeated id counts once. Unknown ids, an empty list, a value that is not a list, and markup or
// long strings must all be answered with success while changing nothing.
void TestHistoryMedia::markUnreadMakesMessagesNewAgain_data()
{
    QTest::addColumn<QVariant>("ids"); // "$read": the read voice message's id
    QTest::addColumn<int>("voiceMore");
    QTest::newRow("a read voice message") << QVariant(QStringList{QStringLiteral("$read")}) << 1;
    QTest::newRow("twice the same") << QVariant(QStringList{QStringLiteral("$read"), QStringLiteral("$read")}) << 1;
    QTest::newRow("an unknown id") << QVariant(QStringList{QStringLiteral("h999999")}) << 0;
    QTest::newRow("no ids") << QVariant(QStringList{}) << 0;
    QTest::newRow("not a list") << QVariant(42) << 0;
    QTest::newRow("markup and control characters")
        << QVariant(QStringList{QStringLiteral("<b>\x01</b>"), QString(10000, QLatin1Char('x'))}) << 0;
}

void TestHistoryMedia::markUnreadMakesMessagesNewAgain()
{
    QFETCH(QVariant, ids);
    QFETCH(int, voiceMore);
    SessionManagerBase* alice = signIn();
    QVERIFY(alice);
    QVERIFY(m_Script->run(QStringLiteral("voice-mail sip:bob@demo.tavo voice 2")));
    settle();
    const QVariantList all = HistoryArea::entries(m_Service, Alice);
    const QString id = all.last().toMap().value(QStringLiteral("id")).toString();
    // Unlike the lambda in messageWaitingFollowsReadsAndDeletions, which always sends a string
    // list, this one passes which as it is, so a row can send a bare number.
    auto request = [&](const QString& verb, const QVariant& which) {
        bool success = false;
        alice->channel()->request(QStringLiteral("history"), verb, QString(), {{QStringLiteral("ids"), which}}, this,
                                  [&success](const Vyx::Backend::Reply& reply) { success = reply.success; });
        settle();
        QCoreApplication::processEvents();
        return success;
    };
    // Reading the message first lowers its count, so voice below is the count with it read, and
    // the client's own entry must show it read.
    QVERIFY(request(QStringLiteral("mark-read"), QStringList{id}));
    const int voice = MessageWaitingArea::voiceCount(m_Service, Alice);
    Vyx::Models::TimelineEntry* entry = alice->timeline()->entry(id);
    QVERIFY(entry);
    QVERIFY(entry->isRead());
    // Only a string list has its "$read" placeholder replaced; a value that is not a list, such as
    // 42, is sent unchanged.
    QVariant asked = ids;
    if (ids.type() == QVariant::StringList)
        asked = ids.toStringList().replaceInStrings(QStringLiteral("$read"), id);
    QVERIFY(request(QStringLiteral("mark-unread"), asked));
    QCOMPARE(MessageWaitingArea::voiceCount(m_Service, Alice), voice + voiceMore);
    // The client's entry follows: new again, or as it was.
    QCOMPARE(entry->isRead(), voiceMore == 0);
    QCOMPARE(entry->hasNewComms(), voiceMore == 1);
}

// Every voice, video or fax entry in the demo history must state a media type and a positive size.
// No other entry may carry a media type, and there must be at least three messages.
void TestHistoryMedia::demoMessagesHaveMedia()
{
    QVERIFY(signIn());
    int messages = 0;
    for (const QVariant& item : HistoryArea::entries(m_Service, Alice)) {
        const QVariantMap e = item.toMap();
        const QString type = e.value(QStringLiteral("type")).toString();
        if (type != QLatin1String("voice") && type != QLatin1String("video") && type != QLatin1String("fax")) {
            QVERIFY(!e.contains(QStringLiteral("media-type")));
            continue;
        }
        ++messages;
        QVERIFY(!e.value(QStringLiteral("media-type")).toString().isEmpty());
        QVERIFY(e.value(QStringLiteral("media-size")).toLongLong() > 0);
    }
    QVERIFY(messages >= 3);
}

// Each row is a scenario line and whether the command checker accepts it. Every row must still
// split, so rejected rows test the checker, not the splitter. The rows mark voice-mail's limits: a
// party that is not blank and under 10001 characters, a kind of voice, video or fax, seconds from
// 1 to 3600, and at most one kind and one length. download-fail wants an id and either network or
// disk-full, media-cut wants exactly one id, and the entry condition wants an id and a known
// state.
void TestHistoryMedia::scenarioLinesAreChecked_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("voice from bob") << "voice-mail sip:bob@demo.tavo" << true;
    QTest::newRow("video of 4 s") << "voice-mail bob video 4" << true;
    QTest::newRow("fax") << "voice-mail bob fax" << true;
    QTest::newRow("seconds only") << "voice-mail bob 30" << true;
    QTest::newRow("no party") << "voice-mail" << false;
    QTest::newRow("blank party") << "voice-mail \"  \"" << false;
    QTest::newRow("unknown kind") << "voice-mail bob telegram" << false;
    QTest::newRow("zero seconds") << "voice-mail bob voice 0" << false;
    QTest::newRow("negative seconds") << "voice-mail bob -4" << false;
    QTest::newRow("too long") << "voice-mail bob 3601" << false;
    QTest::newRow("too many") << "voice-mail bob video 4 5" << false;
    QTest::newRow("huge party") << QStringLiteral("voice-mail ") + QString(10001, QLatin1Char('x')) << false;
    QTest::newRow("download fails: network") << "download-fail h1 network" << true;
    QTest::newRow("download fails: disk full") << "download-fail h1 disk-full" << true;
    QTest::newRow("download fails: other") << "download-fail h1 rain" << false;
    QTest::newRow("download fails: no entry") << "download-fail network" << false;
    QTest::newRow("cut") << "media-cut h1" << true;
    QTest::newRow("cut nothing") << "media-cut" << false;
    QTest::newRow("cut two") << "media-cut h1 h2" << false;
    QTest::newRow("condition read") << "expect entry h1 read" << true;
    QTest::newRow("condition deleted") << "wait entry h1 deleted" << true;
    QTest::newRow("condition other") << "expect entry h1 burnt" << false;
    QTest::newRow("condition no state") << "expect entry h1" << false;
}

void TestHistoryMedia::scenarioLinesAreChecked()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    Vyx::Service::CommandLine split;
    QString error;
    QVERIFY2(Vyx::Service::Commands::split(line, &split, &error), qPrintable(error));
    // check() returns an empty string for an accepted line and a readable problem otherwise; here
    // it runs with an empty third argument.
    const QString problem = Vyx::Service::Commands::check(split, m_Service, {});
    QVERIFY2(problem.isEmpty() == accepted, qPrintable(problem));
    // Accepted voice-mail lines are also run, once signed in, and each must add exactly one
    // history entry; the other commands are only checked.
    if (accepted && line.startsWith(QLatin1String("voice-mail"))) {
        QVERIFY(signIn());
        const int before = HistoryArea::count(m_Service, Alice);
        QVERIFY(m_Script->run(line));
        settle();
        QCOMPARE(HistoryArea::count(m_Service, Alice), before + 1);
    }
}

void TestHistoryMedia::entryConditionFollowsTheEntry()
{
    SessionManagerBase* alice = signIn();
    QVERIFY(alice);
    const Vyx::Service::Condition* condition = Vyx::Service::Commands::findCondition(QStringLiteral("entry"));
    QVERIFY(condition);
    const QString id = HistoryArea::addMessage(m_Service, Alice, QStringLiteral("voice"), QStringLiteral("bob"), 1);
    settle();
    auto holds = [&](const QString& state) {
        QString actual;
        // holds() gets the id and the state wanted; actual receives the state it found, which is
        // read only in the last check.
        const bool result = condition->holds(m_Service, QString(), {id, state}, &actual);
        return result;
    };
    QVERIFY(holds(QStringLiteral("unread")));
    QVERIFY(!holds(QStringLiteral("read")));
    QVERIFY(!holds(QStringLiteral("deleted")));
    // No reply callback is needed here; settle() below is what applies the request.
    alice->channel()->request(QStringLiteral("history"), QStringLiteral("mark-read"), QString(),
                              {{QStringLiteral("ids"), QVariantList{id}}});
    settle();
    QVERIFY(holds(QStringLiteral("read")));
    alice->channel()->request(QStringLiteral("history"), QStringLiteral("delete"), QString(),
                              {{QStringLiteral("ids"), QVariantList{id}}});
    settle();
    QVERIFY(holds(QStringLiteral("deleted")));
    // Once the entry is deleted, asking for read fails and actual names the state it found,
    // deleted.
    QString actual;
    QVERIFY(!condition->holds(m_Service, QString(), {id, QStringLiteral("read")}, &actual));
    QVERIFY2(actual.contains(QStringLiteral("deleted")), qPrintable(actual));
}

// Only voice and video are listed: the fax is a document, not media for the player.
void TestHistoryMedia::clipsArePlayableMedia_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("voice") << "voice";
    QTest::newRow("video") << "video";
}

void TestHistoryMedia::clipsArePlayableMedia()
{
    QFETCH(QString, kind);
    SessionManagerBase* alice = signIn();
    QVERIFY(alice);
    // A 1-second message, so playback ends quickly and should last about 1000 ms.
    const QString id = HistoryArea::addMessage(m_Service, Alice, kind, QStringLiteral("bob"), 1);
    settle();
    const Answer answer = download(alice, id);
    QVERIFY(answer.success);
    QMediaPlayer player;
    // The download is checked before the skip, so machines without a multimedia back end still
    // test it.
    if (!player.isAvailable())
        QSKIP("no multimedia back end on this machine");
    // Muted so nothing is heard; the status still reaches the end of the media.
    player.setMuted(true);
    player.setMedia(QUrl::fromLocalFile(answer.data.value(QStringLiteral("path")).toString()));
    player.play();
    // One second of media plays to its end, and says how long it was.
    QTRY_COMPARE_WITH_TIMEOUT(player.mediaStatus(), QMediaPlayer::EndOfMedia, 15000);
    QCOMPARE(player.error(), QMediaPlayer::NoError);
    // Any reported duration within 250 ms of one second passes, so from 750 to 1250 ms.
    QVERIFY2(qAbs(player.duration() - 1000) <= 250, qPrintable(QString::number(player.duration())));
}

QTEST_MAIN(TestHistoryMedia)
#include "tst_history_media.moc"
