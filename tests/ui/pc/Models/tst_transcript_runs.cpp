// The transcript's blocks as they follow one another: the date line at a
// new day, the run's header where a message starts a run or a transfer
// comes from another party, the cut of a huge text and the line of a
// message that timed out.
#include "Models/Chat/chat_html.h"
#include "Models/Chat/transcript_runs.h"
#include "Utils/string_helper.h"

#include <QtTest>

#include <memory>

using Models::Chat::TranscriptRuns;
using Vyx::Data::FTAdapter;
namespace Html = Models::Chat::Html;

namespace {

// A fixed mid-morning time: adding 60 seconds stays on the same date, while addDays(1) or
// addDays(-1) moves to another date.
const QDateTime kDay(QDate(2026, 3, 4), QTime(10, 15));

// direction 0: the user's own; 1: received.
Vyx::Data::Message::Data message(int direction, const QString& sender, const QString& text, const QDateTime& time,
                                 bool first, int status = Vyx::Data::Comms::Status::Delivered)
{
    // Every message shares the id "m"; the status defaults to Delivered, so only timedOutMessage
    // sees the timeout notice.
    Vyx::Data::Message::Data data(QStringLiteral("m"), direction, time, sender, text, status);
    // The first flag marks a message that opens a run; messageBlocks expects a run header exactly
    // when it is set.
    data.setIsFirstMessage(first);
    return data;
}

QString header(bool own, const QString& sender, const QString& name, const QDateTime& time)
{
    // Builds the expected header with the same Html helper and time formatting the blocks are
    // compared against; own picks the user's side. An invalid QDateTime gives an invalid time
    // here, which the timeless transfer relies on.
    return Html::runHeader(own, sender, name, Utils::StringHelper::formatTime(time.time()));
}

} // namespace

class TestTranscriptRuns : public QObject
{
    Q_OBJECT

private slots:
    void messageBlocks_data();
    void messageBlocks();
    void transferLeads_data();
    void transferLeads();
    void messageThenTransfer();
    void hugeTextShowsItsStart_data();
    void hugeTextShowsItsStart();
    void timedOutMessage();
    void restartStartsADayAndARun();
};

// Each row gives the time of an optional earlier message, the time and first flag of the message
// under test, and whether a date line must lead its block.
void TestTranscriptRuns::messageBlocks_data()
{
    QTest::addColumn<QDateTime>("before"); // invalid: no block before
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("dateLine");
    // The first block on a page always gets a date line.
    QTest::newRow("first block of the page") << QDateTime() << kDay << true << true;
    // A later message on the same date adds no date line, so first alone decides the header.
    QTest::newRow("same day, same run") << kDay << kDay.addSecs(60) << false << false;
    QTest::newRow("same day, new run") << kDay << kDay.addSecs(60) << true << false;
    QTest::newRow("next day") << kDay << kDay.addDays(1) << false << true;
    // Going back a day also writes a date line: any change of date counts, not only a later one.
    QTest::newRow("a day earlier") << kDay << kDay.addDays(-1) << true << true;
}

// Renders the optional earlier message and then the message under test. It compares the whole
// second block against the date line, header and content joined in that order.
void TestTranscriptRuns::messageBlocks()
{
    QFETCH(QDateTime, before);
    QFETCH(QDateTime, time);
    QFETCH(bool, first);
    QFETCH(bool, dateLine);
    TranscriptRuns runs;
    // The earlier block's text is thrown away; it only sets the day and the sender that the second
    // block is measured against.
    if (before.isValid())
        runs.messageBlock(message(1, QStringLiteral("bob"), QStringLiteral("hi"), before, true), QStringLiteral("Bob"),
                          true, nullptr);
    const QString block = runs.messageBlock(message(1, QStringLiteral("bob"), QStringLiteral("there"), time, first),
                                            QStringLiteral("<Bob>"), true, nullptr);
    QString expected;
    // The date line carries the new message's date, not the earlier one's.
    if (dateLine)
        expected += Html::dateLine(time.date());
    if (first)
        expected += header(false, QStringLiteral("bob"), QStringLiteral("<Bob>"), time);
    // A received message (direction 1) renders with own set to false, and its text passes through
    // Html::isolate before Html::content.
    expected += Html::content(false, Html::isolate(QStringLiteral("there")));
    QCOMPARE(block, expected);
    // The writer's name from outside is escaped.
    QVERIFY(!block.contains(QStringLiteral("<Bob>")));
}

// Each row gives the sender of an optional earlier transfer, the new transfer's time and
// direction, and whether a run header and a date line must lead it.
void TestTranscriptRuns::transferLeads_data()
{
    QTest::addColumn<QString>("previousSender"); // empty: no block before
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("dateLine");
    QTest::newRow("first block") << QString() << kDay << int(FTAdapter::Incoming) << true << true;
    // Same sender on the same day: the transfer continues the run and leads with nothing.
    QTest::newRow("same party, same day") << "sip:bob@demo.tavo" << kDay << int(FTAdapter::Incoming) << false << false;
    // A new day brings a date line but no header, so for transfers the day and the run are tracked
    // separately.
    QTest::newRow("same party, next day")
        << "sip:bob@demo.tavo" << kDay.addDays(1) << int(FTAdapter::Incoming) << false << true;
    // A different sender starts a run, but on the same day it writes no date line.
    QTest::newRow("other party") << "sip:eve@demo.tavo" << kDay << int(FTAdapter::Incoming) << true << false;
    // An outgoing transfer's sender is "me", which differs from the earlier party, so it gets a
    // header marked as own.
    QTest::newRow("own, after the party") << "sip:bob@demo.tavo" << kDay << int(FTAdapter::Outgoing) << true << false;
}

// Feeds an optional earlier transfer and then the transfer under test. It checks its lead against
// the expected date line and header, then checks that a repeat of the same transfer leads with
// nothing.
void TestTranscriptRuns::transferLeads()
{
    QFETCH(QString, previousSender);
    QFETCH(QDateTime, time);
    QFETCH(int, direction);
    QFETCH(bool, header);
    QFETCH(bool, dateLine);
    TranscriptRuns runs;
    // Only the earlier transfer's sender and time are set. Its lead must not be empty because it
    // is the first block a fresh TranscriptRuns sees.
    if (!previousSender.isEmpty()) {
        FTAdapter previous(QStringLiteral("ft0"));
        previous.setSenderId(previousSender);
        previous.setTime(kDay);
        QVERIFY(!runs.transferLead(&previous, QStringLiteral("Someone")).isEmpty());
    }
    FTAdapter ft(QStringLiteral("ft1"));
    ft.setDirection(direction);
    // Incoming transfers reuse the earlier transfer's sender, so in rows with the same party only
    // the time and direction differ.
    ft.setSenderId(direction == FTAdapter::Outgoing ? QStringLiteral("me") : QStringLiteral("sip:bob@demo.tavo"));
    ft.setTime(time);
    QString expected;
    if (dateLine)
        expected += Html::dateLine(time.date());
    // The leading :: picks the file's header() helper, because the bool fetched above has the same
    // name. The ampersand in the name checks that it is rendered exactly as runHeader renders it.
    if (header)
        expected += ::header(direction == FTAdapter::Outgoing, ft.getSenderId(), QStringLiteral("Bob & Co"), time);
    QCOMPARE(runs.transferLead(&ft, QStringLiteral("Bob & Co")), expected);
    // The next transfer of the same party on the same day leads with nothing.
    QCOMPARE(runs.transferLead(&ft, QStringLiteral("Bob & Co")), QString());
}

void TestTranscriptRuns::messageThenTransfer()
{
    // A message's run is by its sender as given; a transfer's by the
    // cleaned id: a party's transfer after their message starts a run when
    // the id holds characters the cleaning drops.
    TranscriptRuns runs;
    // A received message from a plain id opens a run; a transfer from the same id then leads with
    // nothing, so the run carries over from message to transfer.
    runs.messageBlock(message(1, QStringLiteral("bob"), QStringLiteral("hi"), kDay, true), QStringLiteral("Bob"), true,
                      nullptr);
    FTAdapter same(QStringLiteral("ft1"));
    same.setSenderId(QStringLiteral("bob"));
    same.setTime(kDay);
    QCOMPARE(runs.transferLead(&same, QStringLiteral("Bob")), QString());
    // With a sender id holding a scheme and a domain the run does not carry over: the transfer's
    // cleaned id no longer equals the message's raw sender, so it gets a header.
    runs.messageBlock(message(1, QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("hi"), kDay, true),
                      QStringLiteral("Bob"), true, nullptr);
    FTAdapter cleaned(QStringLiteral("ft2"));
    cleaned.setSenderId(QStringLiteral("sip:bob@demo.tavo"));
    cleaned.setTime(kDay);
    QCOMPARE(runs.transferLead(&cleaned, QStringLiteral("Bob")),
             header(false, QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("Bob"), kDay));
    // A transfer without a time starts no day and keeps the day of the
    // block before.
    FTAdapter timeless(QStringLiteral("ft3"));
    timeless.setSenderId(QStringLiteral("eve"));
    // The expected header is formatted from an invalid QDateTime, and no date line comes before
    // it.
    QCOMPARE(runs.transferLead(&timeless, QStringLiteral("Eve")),
             header(false, QStringLiteral("eve"), QStringLiteral("Eve"), QDateTime()));
    // The message keeps the earlier message's date, so no date line appears; first is false, so no
    // header appears; only the content is expected.
    QCOMPARE(runs.messageBlock(message(1, QStringLiteral("eve"), QStringLiteral("x"), kDay, false), QString(), true,
                               nullptr),
             Html::content(false, Html::isolate(QStringLiteral("x"))));
}

// Each row gives the text length, the characters already cut before the message arrived
// (setCutLength), and the count the "not shown" note must report.
void TestTranscriptRuns::hugeTextShowsItsStart_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("cutBefore");
    QTest::addColumn<qint64>("notShown"); // 0: no count
    // 4000 characters are shown, whatever the text's length.
    QTest::newRow("at the limit") << 4000 << 0 << qint64(0);
    // The count is the length beyond 4000 plus the earlier cut: 4001 − 4000 + 0 = 1.
    QTest::newRow("one over") << 4001 << 0 << qint64(1);
    // 1000000 − 4000 = 996000.
    QTest::newRow("a megabyte") << 1000000 << 0 << qint64(996000);
    // All 10 characters show, yet the earlier cut of 25 is still reported.
    QTest::newRow("cut before it came") << 10 << 25 << qint64(25);
    // 5000 − 4000 + 7 = 1007.
    QTest::newRow("both") << 5000 << 7 << qint64(1007);
}

// The text repeats one character, so the two checks on runs of it fix the visible part at exactly
// min(length, 4000) characters.
void TestTranscriptRuns::hugeTextShowsItsStart()
{
    QFETCH(int, length);
    QFETCH(int, cutBefore);
    QFETCH(qint64, notShown);
    // A received message that does not open a run, rendered without a name, so no header comes
    // before the text.
    Vyx::Data::Message::Data data = message(1, QStringLiteral("bob"), QString(length, QLatin1Char('w')), kDay, false);
    data.setCutLength(cutBefore);
    TranscriptRuns runs;
    const QString block = runs.messageBlock(data, QString(), false, nullptr);
    QVERIFY(block.contains(QString(qMin(length, 4000), QLatin1Char('w'))));
    // One character more than the visible length must appear nowhere, so the cut is not off by
    // one.
    QVERIFY(!block.contains(QString(qMin(length, 4000) + 1, QLatin1Char('w'))));
    const QString count = QStringLiteral("(%1 more characters not shown)").arg(notShown);
    QCOMPARE(block.contains(count), notShown > 0);
    // Together with the check above, this fails when a note shows a different count or appears
    // although nothing was dropped.
    QCOMPARE(block.contains(QStringLiteral("more characters not shown")), notShown > 0);
}

void TestTranscriptRuns::timedOutMessage()
{
    TranscriptRuns runs;
    // An own message (direction 0) that timed out: the block must end with its content, a newline
    // and the notice, whose apostrophe is HTML-escaped as &#39;.
    const QString block = runs.messageBlock(
        message(0, QStringLiteral("me"), QStringLiteral("lost"), kDay, false, Vyx::Data::Comms::Status::TimedOut),
        QStringLiteral("Me"), true, nullptr);
    QVERIFY(block.endsWith(Html::content(true, Html::isolate(QStringLiteral("lost")))
                           + QStringLiteral("\nRequest timed out, message wasn&#39;t sent.")));
}

void TestTranscriptRuns::restartStartsADayAndARun()
{
    TranscriptRuns runs;
    FTAdapter ft(QStringLiteral("ft1"));
    ft.setSenderId(QStringLiteral("bob"));
    ft.setTime(kDay);
    // The first lead of a fresh TranscriptRuns is not empty, and the repeat of the same transfer
    // is empty.
    QVERIFY(!runs.transferLead(&ft, QStringLiteral("Bob")).isEmpty());
    QCOMPARE(runs.transferLead(&ft, QStringLiteral("Bob")), QString());
    // restart forgets the remembered day and sender, so the same transfer again gets a date line
    // followed by a header.
    runs.restart();
    QCOMPARE(runs.transferLead(&ft, QStringLiteral("Bob")),
             Html::dateLine(kDay.date()) + header(false, QStringLiteral("bob"), QStringLiteral("Bob"), kDay));
}

// QTEST_MAIN supplies main() and runs every private slot of TestTranscriptRuns.
QTEST_MAIN(TestTranscriptRuns)
#include "tst_transcript_runs.moc"
