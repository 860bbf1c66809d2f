// What a SIP account keeps of its calls, against a real registrar (kamailio,
// started by the test on loopback): the library's call log, in the
// account's own folder, served as the history area's entries of type call
// (missed, incoming, outgoing, with their times and durations) and the
// timeline's count of missed calls not yet seen; calls that end are added
// while the account runs, on both sides, a long history is kept whole, and
// a hostile caller's name is kept as plain text. Marking entries read and unread,
// deleting them and clearing the missed calls are kept: an account opened
// again on the same folder finds its past calls as they were left. A
// mailbox's message-summary notices, sent through the registrar, give the
// message-waiting area's counts; notices that cannot be read are logged and
// change nothing.

#include "log_capture.h"
#include "sip_mailbox.h"
#include "sip_parties.h"

#include <Vyx/Backend/Vocabulary/MessageWaiting.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>
#include <Vyx/Sip/SipCallHistory.h>
#include <Vyx/Sip/SipCore.h>
#include <Vyx/Sip/SipMessageSummary.h>
#include <Vyx/Sip/SipText.h>
#include <Vyx/Sip/SipVoiceMail.h>

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <linphone++/linphone.hh>

using namespace SipTests;
using TestSupport::KamailioFixture;
namespace V = Vyx::Backend::Vocabulary::Timeline;
namespace Mwi = Vyx::Backend::Vocabulary::MessageWaiting;
using Level = Hyl::Core::Logging::ApacheLogger;

namespace {

// The history's entries a side heard, by id: added, then changed.
QHash<QString, QVariantMap> entriesOf(const Side& side)
{
    QHash<QString, QVariantMap> entries;
    for (const Event& event : side.events) {
        if (event.area != V::HistoryArea)
            continue;
        if (event.kind == V::Event::Added || event.kind == V::Event::Changed)
            for (const QVariant& item : event.data.value(V::Field::Entries).toList())
                entries.insert(item.toMap().value(Vyx::Backend::Keys::Id).toString(), item.toMap());
        if (event.kind == V::Event::Removed)
            for (const QVariant& id : event.data.value(V::Field::Ids).toList())
                entries.remove(id.toString());
    }
    return entries;
}

// The last timeline count a side heard (-1: none yet).
int newComms(const Side& side)
{
    int count = -1;
    for (const Event& event : side.events)
        if (event.area == V::Area && event.kind == V::Event::NewComms)
            count = event.data.value(V::Field::Count).toInt();
    return count;
}

// The last counts of the mailbox a side heard ({-1, -1}: none yet).
QPair<int, int> messages(const Side& side)
{
    QPair<int, int> counts{-1, -1};
    for (const Event& event : side.events)
        if (event.area == Mwi::Area && event.kind == Mwi::Event::Messages)
            counts = {event.data.value(Mwi::Field::Voice).toInt(), event.data.value(Mwi::Field::Video).toInt()};
    return counts;
}

int messageEvents(const Side& side)
{
    int count = 0;
    for (const Event& event : side.events)
        count += event.area == Mwi::Area ? 1 : 0;
    return count;
}

// Sends a request of an area beside the calls and waits for its reply.
Reply ask(Side& side, const QString& area, const QString& verb, const QVariantMap& arguments = QVariantMap())
{
    Reply reply;
    bool answered = false;
    side.channel->request(area, verb, QString(), arguments, side.channel, [&](const Reply& r) {
        reply = r;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, StepMs))
        reply.error = QStringLiteral("no reply");
    return reply;
}

// The entries with `party` and `direction`.
QList<QVariantMap> entriesWith(const Side& side, const QString& party, const QString& direction)
{
    QList<QVariantMap> found;
    for (const QVariantMap& entry : entriesOf(side))
        if (entry.value(V::Field::Party).toString() == party
            && entry.value(V::Field::Direction).toString() == direction)
            found << entry;
    return found;
}

} // namespace

class TestSipHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_P.startOrSkip(); }
    void cleanup() { m_P.cleanup(); }

    void carriesTheHistoryAndTheMailboxBesideTheCalls()
    {
        m_P.openRegistered(*m_P.alice, QStringLiteral("alice"));
        SipCallsChannel* channel = m_P.alice->channel;
        for (const QString& area : {CallsWords::Area, V::HistoryArea, V::Area, Mwi::Area})
            QVERIFY2(channel->carries(area), qPrintable(area));
        QVERIFY(!channel->carries(QStringLiteral("chats")));
        for (const QString& verb : {V::Verb::List, V::Verb::Delete, V::Verb::MarkEntriesRead,
                                    V::Verb::MarkEntriesUnread, V::Verb::ClearMissed, V::Verb::Visited})
            QVERIFY2(channel->offers(V::HistoryArea, verb), qPrintable(verb));
        // No voice messages to fetch here, and no verbs of the mailbox.
        QVERIFY(!channel->offers(V::HistoryArea, V::Verb::Download));
        QVERIFY(channel->offers(V::Area, V::Verb::MarkRead));
        QVERIFY(!channel->offers(Mwi::Area, QStringLiteral("messages")));
        QVERIFY(!channel->offers(CallsWords::Area, V::Verb::List));
        const Reply refused = ask(*m_P.alice, V::HistoryArea, V::Verb::Download);
        QVERIFY(!refused.success);
        QVERIFY2(refused.error.contains(QStringLiteral("not offered")), qPrintable(refused.error));
        // The log is the account's own, in its folder; the empty history is
        // told with its count at the opening.
        const QString folder = channel->core()->account().dataFolder;
        QCOMPARE(QString::fromStdString(channel->core()->library()->getCallLogsDatabasePath()),
                 QDir(folder).filePath(QStringLiteral("call-history.db")));
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.alice), 0, StepMs);
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("call-history.db"))));
        QVERIFY(entriesOf(*m_P.alice).isEmpty());
        // No call log anywhere else in the home folder (the library's own
        // default place among them).
        QDirIterator logs(QDir::homePath(), {QStringLiteral("call-history.db")}, QDir::Files | QDir::Hidden,
                          QDirIterator::Subdirectories);
        while (logs.hasNext()) {
            const QString path = logs.next();
            QVERIFY2(
                QFileInfo(path).absolutePath().startsWith(QDir::home().filePath(QStringLiteral("sip-")))
                    || QFileInfo(path).absolutePath().startsWith(QDir::home().filePath(QStringLiteral("mailbox-"))),
                qPrintable(path));
        }
    }

    void endedCallsAreAddedOnBothSides_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("bobsDirection");
        QTest::addColumn<bool>("bobsRead");
        QTest::addColumn<int>("bobsNewComms");
        QTest::newRow("answered, then hung up") << "answered"
                                                << "incoming" << true << 0;
        QTest::newRow("given up while it rang") << "given-up"
                                                << "missed" << false << 1;
        QTest::newRow("declined") << "declined"
                                  << "incoming" << true << 0;
    }
    void endedCallsAreAddedOnBothSides()
    {
        QFETCH(QString, ending);
        QFETCH(QString, bobsDirection);
        QFETCH(bool, bobsRead);
        QFETCH(int, bobsNewComms);
        const qint64 before = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
        QString outgoing;
        QString incoming;
        QVERIFY(m_P.callRinging(&outgoing, &incoming));
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), 0, StepMs);
        QElapsedTimer connected;
        if (ending == QLatin1String("answered")) {
            Parties::answer(*m_P.alice, outgoing, *m_P.bob, incoming);
            connected.start();
            // The call lasts two seconds at least.
            QVERIFY(QTest::qWaitFor([&connected] { return connected.elapsed() > 2200; }, StepMs));
            m_P.aliceHangsUp(outgoing, incoming);
        } else if (ending == QLatin1String("declined")) {
            QVERIFY(m_P.bob->ask(CallsWords::Verb::Decline, incoming).success);
            QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->has(CallsWords::Event::Ended, outgoing), StepMs);
        } else {
            m_P.aliceHangsUp(outgoing, incoming);
        }
        const QString bobAddress = QStringLiteral("sip:bob@tavo.test");
        const QString aliceAddress = QStringLiteral("sip:alice@tavo.test");
        QTRY_COMPARE_WITH_TIMEOUT(entriesWith(*m_P.alice, bobAddress, V::Value::Outgoing).size(), 1, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(entriesWith(*m_P.bob, aliceAddress, bobsDirection).size(), 1, StepMs);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        const QVariantMap placed = entriesWith(*m_P.alice, bobAddress, V::Value::Outgoing).first();
        const QVariantMap taken = entriesWith(*m_P.bob, aliceAddress, bobsDirection).first();
        QCOMPARE(entriesOf(*m_P.alice).size(), 1);
        QCOMPARE(entriesOf(*m_P.bob).size(), 1);
        for (const QVariantMap& entry : {placed, taken}) {
            QCOMPARE(entry.value(V::Field::Type).toString(), V::Value::Call);
            const qint64 time = entry.value(Vyx::Backend::Keys::Time).toLongLong();
            QVERIFY2(time >= before && time <= after, qPrintable(QString::number(time - before)));
            if (ending == QLatin1String("answered")) {
                // The seconds it was connected: two or more, not more than
                // the test took.
                const int seconds = entry.value(V::Field::Duration).toInt();
                QVERIFY2(seconds >= 2 && seconds <= (after - before) / 1000 + 1, qPrintable(QString::number(seconds)));
            } else {
                QCOMPARE(entry.value(V::Field::Duration).toInt(), 0);
            }
        }
        QVERIFY(placed.value(V::Field::Read).toBool());
        QCOMPARE(taken.value(V::Field::Read).toBool(), bobsRead);
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), bobsNewComms, StepMs);
        QCOMPARE(newComms(*m_P.alice), 0);
        // A list gives the same entries again, after its reply.
        const int heard = m_P.bob->events.size();
        const Reply listed = ask(*m_P.bob, V::HistoryArea, V::Verb::List, {{V::Field::Since, 0}});
        QVERIFY2(listed.success, qPrintable(listed.error));
        QCOMPARE(listed.data.value(V::Field::Count).toInt(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->events.size() > heard, StepMs);
        QCOMPARE(m_P.bob->events.at(heard).kind, V::Event::Added);
        QCOMPARE(m_P.bob->events.at(heard).data.value(V::Field::Entries).toList().first().toMap(), taken);
        // Chats and messages: none here.
        const Reply chats = ask(*m_P.bob, V::HistoryArea, V::Verb::List, {{V::Field::Filter, V::Value::Chat}});
        QVERIFY(chats.success);
        QCOMPARE(chats.data.value(V::Field::Count).toInt(), 0);
    }

    // Bob misses two calls of alice's and takes one: marking read and
    // unread, deleting, clearing and visiting change the entries and the
    // count, and bob's account opened again finds them as left.
    void theReadStatesAndDeletionsAreKept()
    {
        m_P.dataFolders.insert(QStringLiteral("bob"), QDir::home().filePath(QStringLiteral("bob-kept")));
        m_P.registerBoth();
        QStringList missed;
        for (int i = 0; i < 3; ++i) {
            QString outgoing;
            QString incoming;
            Parties::ring(*m_P.alice, QStringLiteral("alice"), *m_P.bob, QStringLiteral("bob"), &outgoing, &incoming);
            if (i == 2)
                Parties::answer(*m_P.alice, outgoing, *m_P.bob, incoming);
            m_P.aliceHangsUp(outgoing, incoming);
            QTRY_COMPARE_WITH_TIMEOUT(entriesOf(*m_P.bob).size(), i + 1, StepMs);
        }
        const QString aliceAddress = QStringLiteral("sip:alice@tavo.test");
        for (const QVariantMap& entry : entriesWith(*m_P.bob, aliceAddress, V::Value::Missed))
            missed << entry.value(Vyx::Backend::Keys::Id).toString();
        QCOMPARE(missed.size(), 2);
        const QString taken
            = entriesWith(*m_P.bob, aliceAddress, V::Value::Incoming).value(0).value(Vyx::Backend::Keys::Id).toString();
        QVERIFY(!taken.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), 2, StepMs);

        QVERIFY(ask(*m_P.bob, V::HistoryArea, V::Verb::MarkEntriesRead, {{V::Field::Ids, QStringList{missed.at(0)}}})
                    .success);
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), 1, StepMs);
        QVERIFY(entriesOf(*m_P.bob).value(missed.at(0)).value(V::Field::Read).toBool());
        QVERIFY(
            ask(*m_P.bob, V::HistoryArea, V::Verb::MarkEntriesUnread, {{V::Field::Ids, QStringList{taken}}}).success);
        QTRY_VERIFY_WITH_TIMEOUT(!entriesOf(*m_P.bob).value(taken).value(V::Field::Read).toBool(), StepMs);
        // An unread call that was taken is no missed call.
        QCOMPARE(newComms(*m_P.bob), 1);
        // Unknown ids and hostile ones change nothing.
        const Reply odd = ask(*m_P.bob, V::HistoryArea, V::Verb::Delete,
                              {{V::Field::Ids, QStringList{QString(), QStringLiteral("sip-log-\n\u202e"),
                                                           QString(100000, QLatin1Char('x'))}}});
        QVERIFY(odd.success);
        QCOMPARE(odd.data.value(V::Field::Count).toInt(), 0);
        QCOMPARE(entriesOf(*m_P.bob).size(), 3);
        const Reply deleted
            = ask(*m_P.bob, V::HistoryArea, V::Verb::Delete, {{V::Field::Ids, QStringList{missed.at(1)}}});
        QVERIFY(deleted.success);
        QCOMPARE(deleted.data.value(V::Field::Count).toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(entriesOf(*m_P.bob).size(), 2, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), 0, StepMs);
        QCOMPARE(int(m_P.bob->channel->core()->library()->getCallLogs().size()), 2);

        // Bob's account again, on the same folder.
        const QHash<QString, QVariantMap> left = entriesOf(*m_P.bob);
        m_P.holders.clear();
        m_P.bob = std::make_unique<Side>();
        m_P.openRegistered(*m_P.bob, QStringLiteral("bob"));
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), 0, StepMs);
        QCOMPARE(entriesOf(*m_P.bob), left);
        QVERIFY(entriesOf(*m_P.bob).value(missed.at(0)).value(V::Field::Read).toBool());
        QVERIFY(!entriesOf(*m_P.bob).value(taken).value(V::Field::Read).toBool());

        // The missed call unread again, then cleared, then unread and
        // visited: each time the count follows.
        QVERIFY(ask(*m_P.bob, V::HistoryArea, V::Verb::MarkEntriesUnread, {{V::Field::Ids, QStringList{missed.at(0)}}})
                    .success);
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), 1, StepMs);
        QVERIFY(ask(*m_P.bob, V::HistoryArea, V::Verb::ClearMissed, {{V::Field::Kind, V::Field::Calls}}).success);
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), 0, StepMs);
        QVERIFY(ask(*m_P.bob, V::HistoryArea, V::Verb::MarkEntriesUnread, {{V::Field::Ids, QStringList{missed.at(0)}}})
                    .success);
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), 1, StepMs);
        QVERIFY(!ask(*m_P.bob, V::HistoryArea, V::Verb::Visited).success);
        QVERIFY(
            !ask(*m_P.bob, V::HistoryArea, V::Verb::ClearMissed, {{V::Field::Kind, QStringLiteral("<b>")}}).success);
        QCOMPARE(newComms(*m_P.bob), 1);
        QVERIFY(ask(*m_P.bob, V::HistoryArea, V::Verb::Visited,
                    {{Vyx::Backend::Keys::Time, QDateTime::currentMSecsSinceEpoch()}})
                    .success);
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), 0, StepMs);
        QVERIFY(ask(*m_P.bob, V::HistoryArea, V::Verb::MarkEntriesUnread, {{V::Field::Ids, QStringList{missed.at(0)}}})
                    .success);
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), 1, StepMs);
        QVERIFY(ask(*m_P.bob, V::Area, V::Verb::MarkRead).success);
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), 0, StepMs);
    }

    // A history longer than the library keeps by default: every call is
    // listed, and a list gives them all in batches.
    void aLongHistoryIsKeptWhole()
    {
        constexpr int Calls = 40;
        m_P.registerBoth();
        for (int i = 0; i < Calls; ++i) {
            QString outgoing;
            QString incoming;
            Parties::ring(*m_P.alice, QStringLiteral("alice"), *m_P.bob, QStringLiteral("bob"), &outgoing, &incoming);
            m_P.aliceHangsUp(outgoing, incoming);
            if (QTest::currentTestFailed())
                return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(entriesOf(*m_P.bob).size(), Calls, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), Calls, StepMs);
        QCOMPARE(m_P.bob->channel->history()->entries().size(), Calls);
        const Reply listed = ask(*m_P.bob, V::HistoryArea, V::Verb::List, {{V::Field::Since, 0}});
        QVERIFY(listed.success);
        QCOMPARE(listed.data.value(V::Field::Count).toInt(), Calls);
    }

    // A caller whose library sends any display name: the history names it
    // in plain text.
    void hostileCallersArePlainText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bidi overrides") << QString::fromUtf8("\xe2\x80\xae"
                                                             "evE\xe2\x80\xac \xe2\x81\xa6x\xe2\x81\xa9")
                                        << "evE x";
        QTest::newRow("control characters") << QString::fromUtf8("E\x01v\x1b"
                                                                 "e\x7f\t")
                                            << "Eve";
        QTest::newRow("markup") << "<img src=x onerror=alert(1)>"
                                << "<img src=x onerror=alert(1)>";
        QTest::newRow("longer than a name")
            << QString(300, QLatin1Char('e')) << QString(Vyx::Sip::SipText::MaxNameLength, QLatin1Char('e'));
    }
    void hostileCallersArePlainText()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        m_P.open(*m_P.bob, QStringLiteral("bob"), QStringLiteral("bob-secret"), QString(), QStringLiteral("tcp"));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.bob->linkState(), int(Protocol::LinkConnected), StepMs);
        Mailbox carol;
        QString why;
        QVERIFY2(carol.start(m_P.registrar, QStringLiteral("carol"), &why, QStringLiteral("tcp"), name),
                 qPrintable(why));
        QVERIFY(carol.call(QStringLiteral("bob")));
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->has(CallsWords::Event::Incoming), StepMs);
        carol.hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(entriesOf(*m_P.bob).size(), 1, StepMs);
        const QVariantMap entry = entriesOf(*m_P.bob).values().first();
        QCOMPARE(entry.value(V::Field::Name).toString(), shown);
        QCOMPARE(entry.value(V::Field::Party).toString(), QStringLiteral("sip:carol@tavo.test"));
        QCOMPARE(entry.value(V::Field::Direction).toString(), V::Value::Missed);
    }

    void damagedReadStatesAreLeftForTheCallsOwn_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("\x00\xff{{{not json", 14);
        QTest::newRow("a list") << QByteArray("[1,2,3]");
        QTest::newRow("ids of the wrong kind") << QByteArray("{\"seen\": [1, null, {\"a\": 2}], \"unseen\": \"x\"}");
        QTest::newRow("huge") << QByteArray(2 * 1024 * 1024, ' ');
    }
    void damagedReadStatesAreLeftForTheCallsOwn()
    {
        QFETCH(QByteArray, content);
        const QString folder = QDir::home().filePath(QStringLiteral("damaged-%1").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        QFile state(QDir(folder).filePath(QStringLiteral("history-read.json")));
        QVERIFY(state.open(QIODevice::WriteOnly));
        QCOMPARE(state.write(content), content.size());
        state.close();
        m_P.dataFolders.insert(QStringLiteral("bob"), folder);
        QString outgoing;
        QString incoming;
        TestSupport::LogCapture log;
        QVERIFY(m_P.callRinging(&outgoing, &incoming));
        m_P.aliceHangsUp(outgoing, incoming);
        // The missed call counts as new, and its state is written whole
        // once it is read.
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), 1, StepMs);
        if (!content.startsWith('{'))
            QVERIFY(log.countAtLeast(Level::EWarning, QStringLiteral("read states")) >= 1);
        QVERIFY(ask(*m_P.bob, V::Area, V::Verb::MarkRead).success);
        QTRY_COMPARE_WITH_TIMEOUT(newComms(*m_P.bob), 0, StepMs);
        QVERIFY(state.open(QIODevice::ReadOnly));
        const QJsonObject written = QJsonDocument::fromJson(state.readAll()).object();
        QCOMPARE(written.value(QStringLiteral("seen")).toArray().size(), 1);
    }

    void aMailboxNoticeGivesTheWaitingMessages_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("voice");
        QTest::addColumn<int>("video");
        QTest::newRow("voice messages") << QByteArray(
            "Messages-Waiting: yes\r\nMessage-Account: sip:alice@tavo.test\r\n"
            "Voice-Message: 2/8 (0/2)\r\n")
                                        << 2 << 0;
        QTest::newRow("voice and video") << QByteArray("Messages-Waiting: yes\r\nVoice-Message: 1/0\r\n"
                                                       "Video-Message: 3/1 (1/0)\r\n")
                                         << 1 << 3;
        QTest::newRow("none waiting") << QByteArray("Messages-Waiting: no\r\nVoice-Message: 0/4\r\n") << 0 << 0;
    }
    void aMailboxNoticeGivesTheWaitingMessages()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, voice);
        QFETCH(int, video);
        m_P.openRegistered(*m_P.alice, QStringLiteral("alice"));
        Mailbox mailbox;
        QString why;
        QVERIFY2(mailbox.start(m_P.registrar, QStringLiteral("carol"), &why), qPrintable(why));
        QVERIFY(mailbox.notify(QStringLiteral("alice"), body));
        QTRY_COMPARE_WITH_TIMEOUT(messages(*m_P.alice), qMakePair(voice, video), StepMs);
        QCOMPARE(m_P.alice->channel->voiceMail()->voice(), voice);
        QCOMPARE(messageEvents(*m_P.alice), 1);
        // The same counts again say nothing new; new ones are told. (Each
        // notice is awaited: notices sent at once may pass each other.)
        TestSupport::LogCapture log;
        QVERIFY(mailbox.notify(QStringLiteral("alice"), body));
        QTRY_COMPARE_WITH_TIMEOUT(log.count(Level::EInfo, QStringLiteral("the mailbox holds")), 1, StepMs);
        QCOMPARE(messageEvents(*m_P.alice), 1);
        QVERIFY(mailbox.notify(QStringLiteral("alice"), "Messages-Waiting: yes\r\nVoice-Message: 7/9\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(messages(*m_P.alice), qMakePair(7, 0), StepMs);
        QCOMPARE(messageEvents(*m_P.alice), 2);
    }

    void hostileNoticesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("logged");
        QTest::newRow("garbage") << QByteArray("\x01\x02garbage\xff\xfe") << "message-summary"
                                 << "cannot be read";
        QTest::newRow("no Messages-Waiting") << QByteArray("Voice-Message: 3/3\r\n") << "message-summary"
                                             << "cannot be read";
        QTest::newRow("a body longer than a summary")
            << QByteArray("Messages-Waiting: yes\r\nVoice-Message: 4/4\r\n") + QByteArray(10000, 'x')
            << "message-summary"
            << "cannot be read";
        QTest::newRow("another event") << QByteArray("Messages-Waiting: yes\r\nVoice-Message: 4/4\r\n") << "dialog"
                                       << "ignored";
        QTest::newRow("control characters and a negative count")
            << QByteArray("Messages-Waiting: yes\r\nVoice-Message: \x1b[2J9/9\r\nVideo-Message: -3/1\r\n")
            << "message-summary"
            << "read in part";
    }
    void hostileNoticesChangeNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, event);
        QFETCH(QString, logged);
        // Over TCP, which takes a body of any length.
        m_P.open(*m_P.alice, QStringLiteral("alice"), QStringLiteral("alice-secret"), QString(), QStringLiteral("tcp"));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->linkState(), int(Protocol::LinkConnected), StepMs);
        Mailbox mailbox;
        QString why;
        QVERIFY2(mailbox.start(m_P.registrar, QStringLiteral("carol"), &why, QStringLiteral("tcp")), qPrintable(why));
        TestSupport::LogCapture log;
        QVERIFY(mailbox.notify(QStringLiteral("alice"), body, event));
        QTRY_VERIFY_WITH_TIMEOUT(log.countAtLeast(Level::EInfo, logged) >= 1, StepMs);
        // A good notice after it is the first the account tells (the
        // hostile one told nothing, or nothing but what it could read).
        QVERIFY(mailbox.notify(QStringLiteral("alice"), "Messages-Waiting: yes\r\nVoice-Message: 5/0\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(messages(*m_P.alice), qMakePair(5, 0), StepMs);
        QVERIFY(messageEvents(*m_P.alice) <= 2);
        for (const Event& told : m_P.alice->events)
            if (told.area == Mwi::Area)
                QVERIFY(told.data.value(Mwi::Field::Voice).toInt() <= SipMessageSummaryMax);
        // The account goes on: its registration holds.
        QVERIFY(m_P.alice->channel->core()->isRegistered());
    }

private:
    static constexpr int SipMessageSummaryMax = 9999;
    KamailioFixture m_Registrar;
    Parties m_P{&m_Registrar};
};

QTEST_MAIN(TestSipHistory)
#include "tst_sip_history.moc"
