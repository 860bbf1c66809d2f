// The reader of a mailbox's message-summary notices (RFC 3842): the new
// voice and video messages of well-formed bodies, whatever their spelling,
// and bodies from a hostile or broken server (garbage, huge or negative
// counts, missing lines, control characters, a megabyte) read in part or
// refused with a reason, never more than the largest count.

#include <Vyx/Sip/SipMessageSummary.h>

#include <QtTest>

using Vyx::Sip::SipMessageSummary::MaxCount;
using Vyx::Sip::SipMessageSummary::parse;
using Vyx::Sip::SipMessageSummary::Summary;

// Runs a table of message-summary bodies through parse and checks each Summary it returns. Each
// row gives a body and the expected valid and waiting flags, voice and video counts, and whether a
// problem text is set. Well-formed rows show how the pair and line spellings map onto the counts.
// Hostile rows show which faults make the whole body invalid and which only drop or cap a count.
// Every problem text must also be short and printable.
class TestSipMessageSummary : public QObject
{
    Q_OBJECT

private slots:
    void readsTheCounts_data()
    {
        QTest::addColumn<QByteArray>("body");
        // valid false comes with waiting false and both counts zero in every refused row below.
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<int>("voice");
        QTest::addColumn<int>("video");
        QTest::addColumn<bool>("problem");
        // Well-formed.
        QTest::newRow("voice with urgent counts")
            << QByteArray("Messages-Waiting: yes\r\nMessage-Account: sip:alice@tavo.test\r\n"
                          "Voice-Message: 2/8 (0/2)\r\n")
            << true << true << 2 << 0 << false;
        QTest::newRow("voice and video") << QByteArray("Messages-Waiting: yes\r\nVoice-Message: 1/0\r\n"
                                                       "Video-Message: 3/1\r\n")
                                         << true << true << 1 << 3 << false;
        QTest::newRow("multimedia counts as video")
            << QByteArray("Messages-Waiting: yes\r\nMultimedia-Message: 4/0\r\n") << true << true << 0 << 4 << false;
        QTest::newRow("nothing waiting") << QByteArray("Messages-Waiting: no\r\nVoice-Message: 0/3\r\n") << true
                                         << false << 0 << 0 << false;
        QTest::newRow("no says nothing new whatever the lines")
            << QByteArray("Messages-Waiting: no\r\nVoice-Message: 5/3\r\n") << true << false << 0 << 0 << false;
        // Names match in any case, a line may end in a bare line feed, and spaces may sit around
        // the colon, slash and parentheses: 6 / 1 still reads as voice 6.
        QTest::newRow("bare line feeds, other case, spaces")
            << QByteArray("messages-waiting:YES\nvoice-message :  6 / 1 ( 1 / 0 )\n") << true << true << 6 << 0
            << false;
        QTest::newRow("other kinds are skipped")
            << QByteArray("Messages-Waiting: yes\r\nFax-Message: 2/0\r\nVoice-Message: 1/0\r\n") << true << true << 1
            << 0 << false;
        // With yes and no usable count, voice becomes 1 so that something shows as waiting. Rows
        // 590, 595 and 597 expect the same fallback, while 587 and 592 keep voice at 0 because a
        // video count survives.
        QTest::newRow("waiting without counts is one")
            << QByteArray("Messages-Waiting: yes\r\n") << true << true << 1 << 0 << false;
        QTest::newRow("leading zeros") << QByteArray("Messages-Waiting: yes\r\nVoice-Message: 0007/0\r\n") << true
                                       << true << 7 << 0 << false;
        // Hostile or broken.
        QTest::newRow("empty") << QByteArray() << false << false << 0 << 0 << true;
        // The explicit length keeps the bytes after the leading NUL, which a plain C string would
        // cut off.
        QTest::newRow("garbage") << QByteArray("\x00\x01\xff\xfe garbage", 14) << false << false << 0 << 0 << true;
        QTest::newRow("no Messages-Waiting")
            << QByteArray("Voice-Message: 3/3\r\n") << false << false << 0 << 0 << true;
        QTest::newRow("Messages-Waiting neither yes nor no")
            << QByteArray("Messages-Waiting: maybe\r\nVoice-Message: 3/3\r\n") << false << false << 0 << 0 << true;
        // A repeated Messages-Waiting line refuses the body even when the two values disagree only
        // in order.
        QTest::newRow("Messages-Waiting twice")
            << QByteArray("Messages-Waiting: no\r\nMessages-Waiting: yes\r\n") << false << false << 0 << 0 << true;
        QTest::newRow("a huge count is the largest")
            << QByteArray("Messages-Waiting: yes\r\nVoice-Message: 99999999999999999999999/0\r\n") << true << true
            << MaxCount << 0 << true;
        // The lines add up to 9000 + 9000 = 18000, which this row expects to read as MaxCount with
        // no problem. A capped sum is not reported as a fault, unlike the single huge count above.
        QTest::newRow("counts that add up past the largest")
            << QByteArray("Messages-Waiting: yes\r\nVoice-Message: 9000/0\r\nVoice-Message: 9000/0\r\n") << true << true
            << MaxCount << 0 << false;
        QTest::newRow("a negative count is left out")
            << QByteArray("Messages-Waiting: yes\r\nVoice-Message: -3/1\r\nVideo-Message: 2/0\r\n") << true << true << 0
            << 2 << true;
        QTest::newRow("a count that is no number")
            << QByteArray("Messages-Waiting: yes\r\nVoice-Message: two/one\r\n") << true << true << 1 << 0 << true;
        QTest::newRow("control characters leave the line out")
            << QByteArray("Messages-Waiting: yes\r\nVoice-Message: \x1b[31m4/0\r\nVideo-Message: 1/0\r\n") << true
            << true << 0 << 1 << true;
        QTest::newRow("a NUL in a count")
            << QByteArray("Messages-Waiting: yes\r\nVoice-Message: 4\x00/0\r\n", 43) << true << true << 1 << 0 << true;
        QTest::newRow("markup") << QByteArray("Messages-Waiting: yes\r\nVoice-Message: <b>4</b>/0\r\n") << true << true
                                << 1 << 0 << true;
        // Well-formed lines followed by a megabyte of filler still make the whole body invalid.
        QTest::newRow("a megabyte") << QByteArray("Messages-Waiting: yes\r\nVoice-Message: 4/0\r\n")
                                           + QByteArray(1024 * 1024, 'x')
                                    << false << false << 0 << 0 << true;
        // 50000 lines of 20 bytes make about a megabyte, and the body is refused rather than
        // capped at MaxCount.
        QTest::newRow("a megabyte of lines")
            << QByteArray("Messages-Waiting: yes\r\n") + QByteArray("Voice-Message: 1/0\r\n").repeated(50000) << false
            << false << 0 << 0 << true;
    }
    void readsTheCounts()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(bool, waiting);
        QFETCH(int, voice);
        QFETCH(int, video);
        QFETCH(bool, problem);
        const Summary summary = parse(body);
        QCOMPARE(summary.valid, valid);
        QCOMPARE(summary.waiting, waiting);
        QCOMPARE(summary.voice, voice);
        QCOMPARE(summary.video, video);
        // A problem text is set exactly when the row expects one, and it is printed if the check
        // fails.
        QVERIFY2(summary.problem.isEmpty() != problem, qPrintable(summary.problem));
        // The reason is short plain text (it goes to the log).
        QVERIFY(summary.problem.size() < 300);
        for (const QChar c : summary.problem)
            QVERIFY(c.isPrint());
    }
};

QTEST_MAIN(TestSipMessageSummary)
#include "tst_sip_message_summary.moc"
