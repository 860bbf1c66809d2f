// The history: the service's history area records every call that ends and
// every chat, per account and across sign-outs; the client's history model
// (Vyx::Models::Timeline) lists the entries with their counts, deletes them
// and marks them read, and says when the service refuses.
#include "demo_credentials.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Models/TimelineEntry.h>
#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/Areas/HistoryArea.h>
#include <Vyx/Service/Areas/TimelineArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Commands.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Models::Timeline;
using Vyx::Models::TimelineEntry;
using Vyx::Models::TimelineFilter;
using Vyx::Service::HistoryArea;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

namespace {
const QString Alice = QStringLiteral("alice@demo.tavo");
} // namespace

// Each test slot runs against a fresh service built in init and destroyed in cleanup, so a count
// taken at the start of a test is the demo data plus only that test's own actions.
class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyCallEndingLeavesAnEntry_data();
    void everyCallEndingLeavesAnEntry();
    void chatsLeaveOneEntryPerChat();
    void entriesSurviveSignOut();
    void demoHistoryHasEveryKind();
    void listAnswersInBatchesOf250();
    void deletionAndReadStateCanFail_data();
    void deletionAndReadStateCanFail();
    void visitedMarksTheMissedCallsSeen();
    void clearMissedByKind_data();
    void clearMissedByKind();
    void timelineCountFollowsTheMissedCalls();
    void modelsUnderTheTester();
    void outsideTextsAreKeptAsTheyCame_data();
    void outsideTextsAreKeptAsTheyCame();
    void scenarioCommandsAreChecked_data();
    void scenarioCommandsAreChecked();
    void scenarioConditionCountsEntries();
    void refusedEntriesAndUnknownVerbs();

private:
    // Returns the signed-in session only when it is signed in and has a timeline, and nullptr
    // otherwise, so every caller can simply QVERIFY the result.
    SessionManagerBase* signIn(const QString& user);
    // Reads the service's own list, not the client's model; the tests take its last item as the
    // entry their latest action added, whereas the client's Timeline shows the newest entry at row
    // 0.
    QVariantMap lastEntry(const QString& account = Alice) const
    {
        return HistoryArea::entries(m_Service, account).last().toMap();
    }
    // Runs queued work until none is left, so replies and events reach the client before the
    // assertions; timed steps such as ringing use advance() instead.
    void settle() { m_Service->scheduler()->runUntilIdle(); }

    // Passed to the service so that its time moves only when a test moves it.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    // Owns every client made by signIn, including ones whose sign-in failed; cleanup deletes them.
    QList<Vyx::Client*> m_Clients;
};

// Every service starts from the built-in demo data with immediate timing, so only scheduler
// advances add delays.
void TestHistory::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this, m_Clock);
    m_Script = new Vyx::Service::Script(m_Service, this);
}

void TestHistory::cleanup()
{
    // Teardown runs in reverse order of dependency: the clients and the script were built on the
    // service, and the service uses the clock. Deleting them here frees each test's objects now,
    // rather than when the parent test object dies.
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Script;
    delete m_Service;
    delete m_Clock;
}

SessionManagerBase* TestHistory::signIn(const QString& user)
{
    // The client is appended before sign-in is tried, so cleanup deletes it even when signin fails
    // and this returns nullptr.
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    // Lets the sign-in replies arrive before the session state is read.
    settle();
    SessionManagerBase* session = client->currentSession();
    return session && session->isSignedIn() && session->timeline() ? session : nullptr;
}

void TestHistory::everyCallEndingLeavesAnEntry_data()
{
    // "ending" picks the code path in the test; the other four columns are the values expected on
    // the one new entry.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("unseen");
    // The user's own calls, as the demo's profiles take them.
    QTest::newRow("answered by bob, 5 s") << "answered"
                                          << "sip:bob@demo.tavo"
                                          << "outgoing" << 5 << false;
    // The three "placed" rows take the same path in the test; for each of them the expected entry
    // is outgoing, 0 s long and read.
    QTest::newRow("carol is busy") << "placed"
                                   << "sip:carol@demo.tavo"
                                   << "outgoing" << 0 << false;
    QTest::newRow("dave declines") << "placed"
                                   << "sip:dave@demo.tavo"
                                   << "outgoing" << 0 << false;
    QTest::newRow("unreachable") << "placed"
                                 << "sip:nobody@nowhere.example"
                                 << "outgoing" << 0 << false;
    // Calls to the user.
    QTest::newRow("no answer (ring time-out)") << "no answer"
                                               << "sip:carol@demo.tavo"
                                               << "missed" << 0 << true;
    QTest::newRow("caller gives up") << "caller hangs up"
                                     << "sip:carol@demo.tavo"
                                     << "missed" << 0 << true;
    QTest::newRow("user declines") << "declined"
                                   << "sip:carol@demo.tavo"
                                   << "incoming" << 0 << false;
    QTest::newRow("user answers, 7 s") << "accepted"
                                       << "sip:carol@demo.tavo"
                                       << "incoming" << 7 << false;
    // The program ends its calls as it signs out: not missed.
    QTest::newRow("user signs out while it rings") << "signed out"
                                                   << "sip:carol@demo.tavo"
                                                   << "incoming" << 0 << false;
}

// Drives one call to the chosen ending, then checks that exactly one history entry was added,
// first on the service and then in the client's Timeline.
void TestHistory::everyCallEndingLeavesAnEntry()
{
    QFETCH(QString, ending);
    QFETCH(QString, party);
    QFETCH(QString, direction);
    QFETCH(int, seconds);
    QFETCH(bool, unseen);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    const int before = HistoryArea::count(m_Service, Alice);
    auto* comms = alice->commsSessionController();
    if (ending == QLatin1String("answered")) {
        comms->createCall(party);
        // The 3 s of ringing do not count toward the duration. After 3000 ms and then 5000 ms the
        // entry must show 5, not 8.
        m_Service->scheduler()->advance(3000); // bob answers after 3 s
        m_Service->scheduler()->advance(seconds * 1000);
        comms->getSessions().first()->endCall();
    } else if (ending == QLatin1String("placed")) {
        comms->createCall(party);
        // Five seconds must be enough for each of the three placed calls to end by itself.
        m_Service->scheduler()->advance(5000);
    } else {
        // The returned call id is what hangUp needs later to end the call from the caller's side.
        const QString call = m_Script->incomingCall(party);
        settle();
        Vyx::Controllers::CommunicationSession* session = comms->getSessions().first();
        if (ending == QLatin1String("no answer")) {
            // Goes one second past the ring time-out, so the call ends unanswered and is recorded
            // as missed.
            m_Service->scheduler()->advance(Vyx::Service::CallsArea::RingTimeoutMs + 1000);
        } else if (ending == QLatin1String("caller hangs up")) {
            QVERIFY(m_Script->hangUp(call));
        } else if (ending == QLatin1String("declined")) {
            // Ending a call that was never accepted counts as a decline: the entry is incoming and
            // read, not missed.
            session->endCall();
        } else if (ending == QLatin1String("accepted")) {
            session->getCall()->accept();
            settle();
            m_Service->scheduler()->advance(seconds * 1000);
            QVERIFY(m_Script->hangUp(call));
        } else {
            // Signing out while the call still rings must record an incoming, read entry and no
            // missed call.
            m_Clients.first()->signout();
        }
    }
    settle();
    QCOMPARE(HistoryArea::count(m_Service, Alice), before + 1);
    const QVariantMap entry = lastEntry();
    QCOMPARE(entry.value("type").toString(), QStringLiteral("call"));
    QCOMPARE(entry.value("party").toString(), party);
    QCOMPARE(entry.value("direction").toString(), direction);
    QCOMPARE(entry.value("duration").toInt(), seconds);
    // Only the two missed endings leave the entry unread, and each of them raises the service's
    // missed-call count to exactly 1.
    QCOMPARE(entry.value("read").toBool(), !unseen);
    QCOMPARE(HistoryArea::missedCalls(m_Service, Alice), unseen ? 1 : 0);
    // The client has signed out, so its timeline is no longer checked.
    if (ending == QLatin1String("signed out"))
        return;
    // The client's model has it too, newest first.
    Timeline* timeline = alice->timeline();
    // This compares the model's row count with the service's count, so the model must list the
    // whole history.
    QCOMPARE(timeline->rowCount(), before + 1);
    TimelineEntry* shown = timeline->entry(0);
    QCOMPARE(shown->contact(), party);
    QCOMPARE(shown->type(), int(TimelineEntry::Call));
    // The service records "missed" as its own direction, while the model reports such a call as
    // Incoming with isMissed set.
    QCOMPARE(shown->isMissed(), direction == QLatin1String("missed"));
    QCOMPARE(shown->direction(),
             int(direction == QLatin1String("outgoing") ? TimelineEntry::Outgoing : TimelineEntry::Incoming));
    QCOMPARE(shown->duration(), seconds);
    QCOMPARE(timeline->missedCallsCount(), unseen ? 1 : 0);
}

// Two messages from the same sender must update one chat entry: its snippet becomes the latest
// text, it stays unread, and its name comes from the demo contact.
void TestHistory::chatsLeaveOneEntryPerChat()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    const int before = alice->timeline()->rowCount();
    QVERIFY(!m_Script->sendMessage(QStringLiteral("bob@demo.tavo"), QStringLiteral("First")).isEmpty());
    QVERIFY(!m_Script->sendMessage(QStringLiteral("bob@demo.tavo"), QStringLiteral("Second")).isEmpty());
    settle();
    Timeline* timeline = alice->timeline();
    QCOMPARE(timeline->rowCount(), before + 1);
    TimelineEntry* entry = timeline->entry(0);
    QCOMPARE(entry->type(), int(TimelineEntry::Chat));
    QCOMPARE(entry->snippet(), QStringLiteral("Second"));
    QVERIFY(!entry->isRead());
    QCOMPARE(entry->displayName(), QStringLiteral("Bob Baker"));
}

// History lives on the service per account. A second client signing in after the sign-out must see
// the same entries, with the missed call still unseen.
void TestHistory::entriesSurviveSignOut()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    QVERIFY(m_Script->run(QStringLiteral("missed-call sip:carol@demo.tavo")));
    settle();
    const int count = HistoryArea::count(m_Service, Alice);
    m_Clients.first()->signout();
    settle();
    // signIn makes a new client, which becomes the second item in m_Clients.
    SessionManagerBase* again = signIn(Alice);
    QVERIFY(again);
    QCOMPARE(again->timeline()->rowCount(), count);
    QCOMPARE(again->timeline()->missedCallsCount(), 1);
    QCOMPARE(again->timeline()->newCommsCount(), 1);
    QCOMPARE(again->timeline()->entry(0)->contact(), QStringLiteral("sip:carol@demo.tavo"));
}

void TestHistory::demoHistoryHasEveryKind()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    QHash<QString, int> kinds;
    for (const QVariant& item : HistoryArea::entries(m_Service, Alice))
        ++kinds[item.toMap().value("type").toString()];
    // The demo history must hold at least twelve entries of each of the five types.
    for (const char* kind : {"call", "chat", "voice", "video", "fax"})
        QVERIFY2(kinds.value(QLatin1String(kind)) >= 12, kind);
    // The demo starts without missed calls: the history's badge is the
    // user's own.
    QCOMPARE(alice->timeline()->newCommsCount(), 0);
    // Unread chats and voice mails exist while newCommsCount is 0. As clearMissedByKind shows,
    // that count follows the missed calls only.
    QVERIFY(alice->timeline()->missedChatCount() > 0);
    QVERIFY(alice->timeline()->unreadVoiceMailsCount() > 0);
}

void TestHistory::listAnswersInBatchesOf250()
{
    // A generated history of 10,000 entries (the benchmarks' size).
    QCOMPARE(HistoryArea::fill(m_Service, Alice, 10000), 10000);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    // The total is the demo entries plus the 10,000 generated ones.
    const int total = HistoryArea::count(m_Service, Alice);
    QCOMPARE(alice->timeline()->rowCount(), total);
    QList<int> batches;
    // Connected after sign-in, so only the batches sent in answer to the fetch below are counted.
    connect(alice->channel(), &Vyx::Backend::Channel::eventReceived, this,
            [&batches](const Vyx::Backend::Event& event) {
                if (event.area == QLatin1String("history") && event.kind == QLatin1String("added"))
                    batches << event.data.value("entries").toList().size();
            });
    alice->timeline()->fetchCallLogs();
    settle();
    int sum = 0;
    for (int size : batches) {
        QVERIFY(size >= 1 && size <= 250);
        sum += size;
    }
    QCOMPARE(sum, total);
    // The batch count is the total divided by 250, rounded up. For example, 10,100 entries give
    // (10100 + 249) / 250 = 41 batches: forty of 250 and one of 100.
    QCOMPARE(batches.size(), (total + 249) / 250);
    // Listed again, nothing doubles.
    QCOMPARE(alice->timeline()->rowCount(), total);
}

void TestHistory::deletionAndReadStateCanFail_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("delete") << "delete";
    QTest::newRow("read") << "read";
}

// While the service refuses an operation, each attempt must emit that operation's failure signal
// once and leave the model untouched. After "history-fail none" the same call must succeed.
void TestHistory::deletionAndReadStateCanFail()
{
    QFETCH(QString, operation);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Timeline* timeline = alice->timeline();
    // Both failure signals are watched, so the test can show that only the signal of the refused
    // operation fires.
    QSignalSpy deleteFailed(timeline, &Timeline::voicemailDeleteFailed);
    QSignalSpy readFailed(timeline, &Timeline::voicemailSetReadStatusFailed);
    // An unread voice message.
    QString id;
    // The out parameter receives the new entry's id, which both operations below then use.
    QVERIFY(m_Script->run(QStringLiteral("history-entry voice sip:bob@demo.tavo 12"), &id));
    settle();
    QVERIFY(timeline->entry(id));
    const int rows = timeline->rowCount();
    const int unread = timeline->unreadVoiceMailsCount();
    // From now on the service refuses this operation, until "history-fail none" is run.
    QVERIFY(m_Script->run(QStringLiteral("history-fail ") + operation));
    auto act = [&] {
        if (operation == QLatin1String("delete"))
            timeline->deleteVoiceMail(id);
        else
            timeline->setReadStatus({id});
        settle();
    };
    // Trying twice shows that the refusal persists and that each refused try emits exactly one
    // signal, giving a count of 2.
    act();
    act();
    QSignalSpy& failed = operation == QLatin1String("delete") ? deleteFailed : readFailed;
    QSignalSpy& other = operation == QLatin1String("delete") ? readFailed : deleteFailed;
    QCOMPARE(failed.count(), 2);
    QCOMPARE(other.count(), 0);
    // Nothing was lost or changed.
    QCOMPARE(timeline->rowCount(), rows);
    QCOMPARE(timeline->unreadVoiceMailsCount(), unread);
    QVERIFY(!timeline->entry(id)->isRead());
    // Working again.
    QVERIFY(m_Script->run(QStringLiteral("history-fail none")));
    act();
    // A successful try emits no further failure signal.
    QCOMPARE(failed.count(), 2);
    // The unread count drops by one in both cases, since deleting an unread message removes it
    // from the count as well.
    QCOMPARE(timeline->unreadVoiceMailsCount(), unread - 1);
    if (operation == QLatin1String("delete")) {
        QCOMPARE(timeline->rowCount(), rows - 1);
        QVERIFY(!timeline->entry(id));
    } else {
        QVERIFY(timeline->entry(id)->isRead());
    }
}

void TestHistory::visitedMarksTheMissedCallsSeen()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Timeline* timeline = alice->timeline();
    QVERIFY(m_Script->run(QStringLiteral("missed-call sip:carol@demo.tavo")));
    QVERIFY(m_Script->run(QStringLiteral("missed-call sip:bob@demo.tavo")));
    settle();
    QCOMPARE(timeline->missedCallsCount(), 2);
    QCOMPARE(timeline->newCommsCount(), 2);
    QVERIFY(timeline->entry(0)->hasNewComms());
    // Missed calls from before the visit time stop counting as missed or new, and the first row
    // loses its new mark.
    const QDateTime visit = QDateTime::currentDateTime();
    timeline->setLastCallLogsVisitedTime(visit);
    settle();
    QCOMPARE(timeline->lastCallLogsVisitedTime(), visit);
    QCOMPARE(timeline->missedCallsCount(), 0);
    QCOMPARE(timeline->newCommsCount(), 0);
    QVERIFY(!timeline->entry(0)->hasNewComms());
    // A call missed after the visit counts again.
    m_Service->scheduler()->advance(60 * 1000);
    QVERIFY(m_Script->run(QStringLiteral("missed-call sip:erin@demo.tavo")));
    settle();
    QCOMPARE(timeline->missedCallsCount(), 1);
    // An invalid time changes nothing.
    timeline->setLastCallLogsVisitedTime(QDateTime());
    settle();
    QCOMPARE(timeline->missedCallsCount(), 1);
}

void TestHistory::clearMissedByKind_data()
{
    // Each row names the clear to call and which of the three counts it must reset to zero.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("callsCleared");
    QTest::addColumn<bool>("chatsCleared");
    QTest::addColumn<bool>("messagesCleared");
    QTest::newRow("calls") << "calls" << true << false << false;
    QTest::newRow("chats") << "chats" << false << true << false;
    QTest::newRow("voice mails") << "messages" << false << false << true;
    QTest::newRow("all") << "all" << true << true << true;
}

void TestHistory::clearMissedByKind()
{
    QFETCH(QString, kind);
    QFETCH(bool, callsCleared);
    QFETCH(bool, chatsCleared);
    QFETCH(bool, messagesCleared);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Timeline* timeline = alice->timeline();
    // One missed call plus the demo's unread chats and voice mails make all three counts nonzero
    // before anything is cleared.
    QVERIFY(m_Script->run(QStringLiteral("missed-call sip:carol@demo.tavo")));
    settle();
    const int chats = timeline->missedChatCount();
    const int messages = timeline->unreadVoiceMailsCount();
    QVERIFY(chats > 0 && messages > 0);
    // The spy starts after the setup, so it sees only the clear. Every clear, including
    // clearMissedHistory, must emit countsChanged exactly once.
    QSignalSpy counts(timeline, &Timeline::countsChanged);
    if (kind == QLatin1String("calls"))
        timeline->clearMissedCalls();
    else if (kind == QLatin1String("chats"))
        timeline->clearMissedChats();
    else if (kind == QLatin1String("messages"))
        timeline->clearUnreadVoiceMails();
    else
        timeline->clearMissedHistory();
    settle();
    QCOMPARE(counts.count(), 1);
    QCOMPARE(timeline->missedCallsCount(), callsCleared ? 0 : 1);
    // newCommsCount follows the missed calls only, so it resets only when the calls are cleared.
    QCOMPARE(timeline->newCommsCount(), callsCleared ? 0 : 1);
    QCOMPARE(timeline->missedChatCount(), chatsCleared ? 0 : chats);
    QCOMPARE(timeline->unreadVoiceMailsCount(), messagesCleared ? 0 : messages);
}

void TestHistory::timelineCountFollowsTheMissedCalls()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Timeline* timeline = alice->timeline();
    // Adds a missed call directly as a history entry; the service's timeline count and the
    // client's count must both become 1.
    QVERIFY(m_Script->run(QStringLiteral("history-entry missed sip:carol@demo.tavo")));
    settle();
    QCOMPARE(Vyx::Service::TimelineArea::newCommsCount(m_Service, Alice), 1);
    QCOMPARE(timeline->newCommsCount(), 1);
    // Marking the timeline read marks the history's missed calls seen.
    timeline->markAllRead();
    settle();
    QCOMPARE(timeline->missedCallsCount(), 0);
    // Marking all read must reach the service's history as well, not only the client model.
    QCOMPARE(HistoryArea::missedCalls(m_Service, Alice), 0);
}

void TestHistory::modelsUnderTheTester()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Timeline* timeline = alice->timeline();
    // In QtTest mode the tester fails the test on any breach of the model contract during the
    // inserts, moves and removals below.
    QAbstractItemModelTester tester(timeline, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TimelineFilter filter;
    filter.setSourceModel(timeline);
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QHash<int, int> perType;
    // Counts the source rows per entry type, which gives each filter setting its expected row
    // count.
    for (int row = 0; row < timeline->rowCount(); ++row)
        ++perType[timeline->entry(row)->type()];
    for (TimelineFilter::Type type : {TimelineFilter::Chat, TimelineFilter::Call, TimelineFilter::VoiceMail}) {
        filter.resetFilter(type);
        const int entryType = type == TimelineFilter::Chat   ? TimelineEntry::Chat
                              : type == TimelineFilter::Call ? TimelineEntry::Call
                                                             : TimelineEntry::VoiceMail;
        QCOMPARE(filter.rowCount(), perType.value(entryType));
        for (int row = 0; row < filter.rowCount(); ++row) {
            // ObjectRole returns the row's TimelineEntry as a QObject pointer, which is then cast
            // back to check its type.
            auto* entry
                = qobject_cast<TimelineEntry*>(filter.index(row, 0).data(Timeline::ObjectRole).value<QObject*>());
            QVERIFY(entry);
            QCOMPARE(entry->type(), entryType);
        }
    }
    // Rows come, change, move up and go under the testers.
    filter.resetFilter(TimelineFilter::Chat);
    const int chats = filter.rowCount();
    QVERIFY(!m_Script->sendMessage(QStringLiteral("carol@demo.tavo"), QStringLiteral("Hello")).isEmpty());
    settle();
    QCOMPARE(filter.rowCount(), chats + 1);
    m_Service->scheduler()->advance(1000);
    // The clock moves one second first, so this message is the newest and its chat must appear at
    // row 0.
    QVERIFY(!m_Script->sendMessage(QStringLiteral("bob@demo.tavo"), QStringLiteral("Later")).isEmpty());
    settle();
    QCOMPARE(timeline->entry(0)->snippet(), QStringLiteral("Later"));
    const QString id = timeline->entry(0)->identifier();
    // Deleting through the model must remove the entry, while both testers watch the rows change.
    timeline->deleteEntries({id});
    settle();
    QVERIFY(!timeline->entry(id));
    QCOMPARE(filter.rowCount(), chats + 1);
}

void TestHistory::outsideTextsAreKeptAsTheyCame_data()
{
    QTest::addColumn<QString>("party");
    // Each string is used unchanged as the sender address, the message text and the caller; the
    // model must return it exactly as it came.
    QTest::newRow("markup") << QStringLiteral("<b>Mallory</b><img src=x onerror=alert(1)>@demo.tavo");
    QTest::newRow("script") << QStringLiteral("<script>alert('x')</script>");
    QTest::newRow("control characters") << QStringLiteral("eve\x01\x07\x1b[31m\ttab\nline\r@x");
    QTest::newRow("right-to-left") << QStringLiteral("\u202eevil\u202c@demo.tavo");
    // A 10,000-character address built from a single repeated letter.
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('w'));
}

void TestHistory::outsideTextsAreKeptAsTheyCame()
{
    QFETCH(QString, party);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    // As a chat message's sender and text, and as a missed caller.
    const QString chat = m_Script->sendMessage(party, party);
    QVERIFY(!chat.isEmpty());
    settle();
    Timeline* timeline = alice->timeline();
    TimelineEntry* entry = timeline->entry(0);
    QCOMPARE(entry->contact(), party);
    QCOMPARE(entry->snippet(), party);
    QCOMPARE(entry->displayName(), party);
    // A chat entry must not raise the timeline's new-communications count.
    QCOMPARE(Vyx::Service::TimelineArea::newCommsCount(m_Service, Alice), 0);
    // Advancing one second makes the missed call the newest entry, so it sits at row 0.
    m_Service->scheduler()->advance(1000);
    // Written through TimelineArea directly instead of through the script.
    Vyx::Service::TimelineArea::addMissedCall(m_Service, Alice, party);
    settle();
    QCOMPARE(timeline->entry(0)->contact(), party);
    QVERIFY(timeline->entry(0)->isMissed());
    QCOMPARE(timeline->entry(0)->displayName(), party);
}

void TestHistory::scenarioCommandsAreChecked_data()
{
    // Each line is passed to the script, which must accept or reject it as the row says.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a call of 30 s") << "history-entry call sip:bob@demo.tavo 30" << true;
    QTest::newRow("a fax") << "history-entry fax sip:bob@demo.tavo" << true;
    QTest::newRow("unknown kind") << "history-entry telegram sip:bob@demo.tavo" << false;
    QTest::newRow("no party") << "history-entry chat" << false;
    QTest::newRow("negative seconds") << "history-entry call sip:bob@demo.tavo -3" << false;
    QTest::newRow("seconds not a number") << "history-entry call sip:bob@demo.tavo ten" << false;
    QTest::newRow("too many arguments") << "history-entry call a 1 2" << false;
    QTest::newRow("fail delete") << "history-fail delete" << true;
    QTest::newRow("fail something else") << "history-fail everything" << false;
    QTest::newRow("fail nothing named") << "history-fail" << false;
    // Here 10001 and 0 are rejected as fill sizes; 10,000 is the size listTheHistoryInBatchesOf250
    // fills through HistoryArea::fill.
    QTest::newRow("fill too many") << "history-fill alice 10001" << false;
    QTest::newRow("fill none") << "history-fill alice 0" << false;
}

void TestHistory::scenarioCommandsAreChecked()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QVERIFY(signIn(Alice));
    const int before = HistoryArea::count(m_Service, Alice);
    QString error;
    // run returns true exactly when the error text stays empty.
    QCOMPARE(m_Script->run(line, nullptr, &error), accepted);
    QCOMPARE(error.isEmpty(), accepted);
    settle();
    // Only an accepted history-entry line adds an entry. history-fail lines and rejected lines
    // must leave the count unchanged.
    const bool adds = accepted && line.startsWith(QLatin1String("history-entry"));
    QCOMPARE(HistoryArea::count(m_Service, Alice), before + (adds ? 1 : 0));
}

void TestHistory::scenarioConditionCountsEntries()
{
    QVERIFY(signIn(Alice));
    // The "history" condition is looked up by name from the script's command set.
    const Vyx::Service::Condition* condition = Vyx::Service::Commands::findCondition(QStringLiteral("history"));
    QVERIFY(condition);
    // check validates the arguments alone: a count that is not a number, or a word other than
    // "count", gives a non-empty error.
    QVERIFY(!condition->check({QStringLiteral("count"), QStringLiteral("x")}).isEmpty());
    QVERIFY(!condition->check({QStringLiteral("size"), QStringLiteral("3")}).isEmpty());
    const int count = HistoryArea::count(m_Service, Alice);
    QString actual;
    // holds compares the given count with the account's real count and writes the real value into
    // actual, which the failing check then shows.
    QVERIFY(condition->holds(m_Service, Alice, {QStringLiteral("count"), QString::number(count)}, &actual));
    QVERIFY(!condition->holds(m_Service, Alice, {QStringLiteral("count"), QString::number(count + 1)}, &actual));
    QVERIFY(actual.contains(QString::number(count)));
}

void TestHistory::refusedEntriesAndUnknownVerbs()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Timeline* timeline = alice->timeline();
    const int rows = timeline->rowCount();
    // Entries that are no entries change nothing.
    timeline->handleEvent(Vyx::Backend::Event{
        QStringLiteral("history"),
        QStringLiteral("added"),
        QString(),
        {{QStringLiteral("entries"), QVariantList{QVariantMap{{QStringLiteral("type"), QStringLiteral("call")}},
                                                  QVariantMap{{QStringLiteral("id"), QStringLiteral("x1")},
                                                              {QStringLiteral("type"), QStringLiteral("pigeon")}},
                                                  QStringLiteral("not a map")}}}});
    // A negative count is not taken up: the missed-call count stays at 0.
    timeline->handleEvent(Vyx::Backend::Event{
        QStringLiteral("history"), QStringLiteral("counts"), QString(), {{QStringLiteral("calls"), -4}}});
    QCOMPARE(timeline->rowCount(), rows);
    QCOMPARE(timeline->missedCallsCount(), 0);
    // The service answers an unknown verb with an error.
    bool answered = false;
    bool success = true;
    // An unknown verb sent to the history area must get a reply that reports failure.
    alice->channel()->request(QStringLiteral("history"), QStringLiteral("burn"), QString(), {}, this,
                              [&](const Vyx::Backend::Reply& reply) {
                                  answered = true;
                                  success = reply.success;
                              });
    settle();
    // QTRY_VERIFY keeps waiting in case the reply had not arrived after settle.
    QTRY_VERIFY(answered);
    QVERIFY(!success);
}

// The moc output is included because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestHistory)
#include "tst_history.moc"
