/*
 * Data-driven Qt tests of the text cleaners in Vyx::Xmpp::Text: plain, oneLine, withoutControls,
 * and the logging wrapper plainLogged. Each *_data slot builds rows of input, limit and expected
 * output, and its partner slot fetches one row and compares a single call's result. hugeText and
 * cutCounted send the same input through all three cleaners. They check that sixteen million
 * characters come back cut to the limit, and that the optional out-parameter counts what a cut
 * left out. cutLogged captures log output to check the one warning line a cut produces, and that
 * whole text produces none.
 */
#include <Vyx/Xmpp/XmppText.h>

#include "log_capture.h"

#include <QtTest>

// Text from outside as the XMPP back end keeps it: control characters out
// (line breaks and tabs kept, turned into spaces on one line, or dropped
// from a file's name), lone
// surrogate halves out, the limit never crossing a character.
class TestXmppText : public QObject
{
    Q_OBJECT

private slots:
    void plain_data();
    void plain();
    void oneLine_data();
    void oneLine();
    void withoutControls_data();
    void withoutControls();
    void hugeText_data();
    void hugeText();
    void cutCounted_data();
    void cutCounted();
    void cutLogged_data();
    void cutLogged();
};

namespace {

const QChar High(0xD83D); // U+1F600 (a face) is D83D DE00
const QChar Low(0xDE00);
// A valid pair is two UTF-16 units and counts two toward a limit: "ab" + Face + "d" with limit 4
// keeps "ab" + Face, exactly four units.
const QString Face = QString(High) + Low;
const QChar Rlo(0x202E);     // right-to-left override
const QChar Pdf(0x202C);     // pop directional formatting
const QChar Isolate(0x2067); // right-to-left isolate
const QChar Zwj(0x200D);
const QChar LineSeparator(QChar::LineSeparator);
const QChar ParagraphSeparator(QChar::ParagraphSeparator);

// Builds a string from raw UTF-16 code units, one QChar each, so rows can name controls and lone
// halves by number.
QString chars(std::initializer_list<ushort> codes)
{
    QString out;
    for (ushort code : codes)
        out.append(QChar(code));
    return out;
}

} // namespace

// The limit counts units of kept text, not of input: three controls then "abcdef" with limit 4
// still give "abcd".
void TestXmppText::plain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << 10 << QString();
    QTest::newRow("ordinary") << QStringLiteral("Hello, Bob") << 100 << QStringLiteral("Hello, Bob");
    QTest::newRow("line breaks and tabs kept") << QStringLiteral("a\nb\tc") << 100 << QStringLiteral("a\nb\tc");
    // "\r" is dropped as a control while "\n" stays, so CRLF comes out as a bare LF.
    QTest::newRow("carriage return dropped") << QStringLiteral("a\r\nb") << 100 << QStringLiteral("a\nb");
    QTest::newRow("C0 controls dropped") << (QStringLiteral("a") + chars({0x00, 0x01, 0x07, 0x08, 0x1B, 0x1F}) + "b")
                                         << 100 << QStringLiteral("ab");
    QTest::newRow("DEL and C1 controls dropped")
        << (QStringLiteral("a") + chars({0x7F, 0x85, 0x9B, 0x9F}) + "b") << 100 << QStringLiteral("ab");
    QTest::newRow("only controls") << chars({0x01, 0x02, 0x0D, 0x1B}) << 100 << QString();
    QTest::newRow("line and paragraph separators kept")
        << (QStringLiteral("a") + LineSeparator + "b" + ParagraphSeparator + "c") << 100
        << (QStringLiteral("a") + LineSeparator + "b" + ParagraphSeparator + "c");
    QTest::newRow("pair kept") << (QStringLiteral("a") + Face + "b") << 100 << (QStringLiteral("a") + Face + "b");
    QTest::newRow("lone high half dropped") << (QStringLiteral("a") + High + "b") << 100 << QStringLiteral("ab");
    QTest::newRow("lone low half dropped") << (QStringLiteral("a") + Low + "b") << 100 << QStringLiteral("ab");
    QTest::newRow("high half at the end dropped") << (QStringLiteral("ab") + High) << 100 << QStringLiteral("ab");
    // A low half followed by a high half is no pair, so both are dropped and nothing is left.
    QTest::newRow("halves the wrong way round") << (QString(Low) + High) << 100 << QString();
    // The first high half has no low half after it and is dropped; the second pairs with the low
    // and survives as Face.
    QTest::newRow("two highs then a low") << (QString(High) + High + Low) << 100 << Face;
    // Bidi overrides, isolates, joiners and markup are not controls here; they come out unchanged.
    QTest::newRow("bidi overrides pass") << (Rlo + QStringLiteral("gpj.exe") + Pdf) << 100
                                         << (Rlo + QStringLiteral("gpj.exe") + Pdf);
    QTest::newRow("isolates and joiners pass")
        << (Isolate + QStringLiteral("x") + Zwj + "y") << 100 << (Isolate + QStringLiteral("x") + Zwj + "y");
    QTest::newRow("markup passes") << QStringLiteral("<b>&amp;</b><script>") << 100
                                   << QStringLiteral("<b>&amp;</b><script>");
    QTest::newRow("cut at the limit") << QStringLiteral("abcdef") << 4 << QStringLiteral("abcd");
    QTest::newRow("dropped characters do not count")
        << (chars({0x01, 0x02, 0x03}) + "abcdef") << 4 << QStringLiteral("abcd");
    // "abc" + Face with limit 4: the pair would need units four and five, so it is left out whole
    // rather than split, giving three units.
    QTest::newRow("a pair crossing the limit is left out")
        << (QStringLiteral("abc") + Face) << 4 << QStringLiteral("abc");
    // The text is cut in one place: the mark of the cut stands where it was.
    QTest::newRow("nothing follows a pair left out")
        << (QStringLiteral("abc") + Face + "d") << 4 << QStringLiteral("abc");
    QTest::newRow("a pair ending at the limit is kept")
        << (QStringLiteral("ab") + Face + "d") << 4 << (QStringLiteral("ab") + Face);
    // A limit of zero or below keeps nothing.
    QTest::newRow("limit zero") << QStringLiteral("abc") << 0 << QString();
    QTest::newRow("limit below zero") << QStringLiteral("abc") << -5 << QString();
}

void TestXmppText::plain()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    QCOMPARE(Vyx::Xmpp::Text::plain(text, limit), expected);
}

void TestXmppText::oneLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << 10 << QString();
    QTest::newRow("ordinary") << QStringLiteral("Bob Smith") << 100 << QStringLiteral("Bob Smith");
    // Breaks, tabs and CRLF all end as single spaces, since runs of white space fold to one.
    QTest::newRow("breaks become spaces")
        << QStringLiteral("Bob\nSmith\r\nJr\tIII") << 100 << QStringLiteral("Bob Smith Jr III");
    QTest::newRow("separators become spaces")
        << (QStringLiteral("Bob") + LineSeparator + "Smith" + ParagraphSeparator + "Jr") << 100
        << QStringLiteral("Bob Smith Jr");
    QTest::newRow("white space folded and trimmed")
        << QStringLiteral("  Bob \n\n  Smith  ") << 100 << QStringLiteral("Bob Smith");
    QTest::newRow("controls dropped") << (QStringLiteral("Bo") + chars({0x00, 0x1B, 0x7F, 0x9B}) + "b") << 100
                                      << QStringLiteral("Bob");
    QTest::newRow("only white space and controls")
        << (QStringLiteral(" \n\t") + chars({0x01, 0x0B})) << 100 << QString();
    QTest::newRow("lone halves dropped") << (QString(Low) + "Bob" + High) << 100 << QStringLiteral("Bob");
    QTest::newRow("pair kept") << (QStringLiteral("Bob ") + Face) << 100 << (QStringLiteral("Bob ") + Face);
    QTest::newRow("bidi override passes")
        << (QStringLiteral("Bob") + Rlo + "evil") << 100 << (QStringLiteral("Bob") + Rlo + "evil");
    // The limit is applied first: "a    b" cut to three units is "a" plus two spaces, which
    // trimming reduces to "a".
    QTest::newRow("limit before folding") << QStringLiteral("a    b") << 3 << QStringLiteral("a");
    QTest::newRow("a pair crossing the limit is left out")
        << (QStringLiteral("abc") + Face) << 4 << QStringLiteral("abc");
}

void TestXmppText::oneLine()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    QCOMPARE(Vyx::Xmpp::Text::oneLine(text, limit), expected);
}

// Unlike plain, line breaks and tabs are dropped, and unlike oneLine, white space is neither
// folded nor trimmed.
void TestXmppText::withoutControls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << 10 << QString();
    QTest::newRow("ordinary") << QStringLiteral("report.pdf") << 100 << QStringLiteral("report.pdf");
    QTest::newRow("line breaks and tabs dropped") << QStringLiteral("a\nb\r\nc\td") << 100 << QStringLiteral("abcd");
    QTest::newRow("C0 and C1 controls dropped")
        << (QStringLiteral("a") + chars({0x00, 0x1B, 0x7F, 0x85, 0x9F}) + "b") << 100 << QStringLiteral("ab");
    QTest::newRow("separators stay") << (QStringLiteral("a") + LineSeparator + "b" + ParagraphSeparator) << 100
                                     << (QStringLiteral("a") + LineSeparator + "b" + ParagraphSeparator);
    QTest::newRow("white space kept as it came") << QStringLiteral("  a  b  ") << 100 << QStringLiteral("  a  b  ");
    QTest::newRow("lone halves dropped") << (QString(Low) + "a" + High + "b" + High) << 100 << QStringLiteral("ab");
    QTest::newRow("pair kept") << (Face + QStringLiteral(".png")) << 100 << (Face + QStringLiteral(".png"));
    QTest::newRow("bidi override passes")
        << (QStringLiteral("invoice") + Rlo + "fdp.exe") << 100 << (QStringLiteral("invoice") + Rlo + "fdp.exe");
    // No path handling: dots and slashes pass as ordinary characters.
    QTest::newRow("path signs pass") << QStringLiteral("../../etc/passwd") << 100 << QStringLiteral("../../etc/passwd");
    QTest::newRow("cut at the limit") << QStringLiteral("abcdef") << 3 << QStringLiteral("abc");
    QTest::newRow("a pair crossing the limit is left out")
        << (QStringLiteral("abc") + Face) << 4 << QStringLiteral("abc");
}

void TestXmppText::withoutControls()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    QCOMPARE(Vyx::Xmpp::Text::withoutControls(text, limit), expected);
}

// `unit` is repeated to make the input; `expectedUnit` is what one unit becomes after cleaning. No
// unit holds white space, so all three cleaners agree.
void TestXmppText::hugeText_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expectedUnit");

    QTest::newRow("letters") << QStringLiteral("a") << 64 * 1024 << QStringLiteral("a");
    QTest::newRow("controls among letters") << (QStringLiteral("ab") + QChar(0x01)) << 1024 << QStringLiteral("ab");
    QTest::newRow("pairs") << Face << 1023 << Face;
    QTest::newRow("lone halves among letters") << (QStringLiteral("x") + Low) << 4096 << QStringLiteral("x");
}

// Sixteen million characters in: the limit out, whatever the mix.
void TestXmppText::hugeText()
{
    QFETCH(QString, unit);
    QFETCH(int, limit);
    QFETCH(QString, expectedUnit);
    // About 16 Mi units of input, e.g. Face of size 2 gives 8,388,608 copies, 16,777,216 units.
    const QString text = unit.repeated(16 * 1024 * 1024 / unit.size());
    // Rounds the limit down to whole expected units: for pairs, 1023 becomes 1022 because the last
    // pair would cross the limit. For "ab" + 0x01 with limit 1024 it stays 1024, since controls
    // take no room.
    const int whole = limit / expectedUnit.size() * expectedUnit.size();
    const QString expected = expectedUnit.repeated(whole / expectedUnit.size());

    QCOMPARE(Vyx::Xmpp::Text::plain(text, limit), expected);
    QCOMPARE(Vyx::Xmpp::Text::oneLine(text, limit), expected);
    QCOMPARE(Vyx::Xmpp::Text::withoutControls(text, limit), expected);
}

// `cut` counts characters past the limit that would otherwise have been kept. Dropped controls and
// lone halves never count; a pair counts two.
void TestXmppText::cutCounted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("cut");

    QTest::newRow("empty") << QString() << 10 << 0 << 0;
    QTest::newRow("fits") << QStringLiteral("abc") << 3 << 3 << 0;
    QTest::newRow("one over") << QStringLiteral("abcd") << 3 << 3 << 1;
    // A peer's message of 100,018 characters against the body's limit.
    QTest::newRow("a message of 100,018 characters") << QStringLiteral("x").repeated(100018) << 65536 << 65536 << 34482;
    QTest::newRow("100,000 characters") << QStringLiteral("y").repeated(100000) << 65536 << 65536 << 34464;
    QTest::newRow("a name of 5,000 characters") << QStringLiteral("n").repeated(5000) << 1024 << 1024 << 3976;
    QTest::newRow("a status of 10,000 characters") << QStringLiteral("s").repeated(10000) << 4096 << 4096 << 5904;
    QTest::newRow("sixteen million characters")
        << QStringLiteral("z").repeated(16 * 1024 * 1024) << 65536 << 65536 << (16 * 1024 * 1024 - 65536);
    // Controls are removed, not cut: "abc" fits the limit of 3 and the count stays 0.
    QTest::newRow("controls only dropped, never cut") << (chars({0x01, 0x02}) + "abc" + chars({0x1B})) << 3 << 3 << 0;
    // "abcd", two controls, then "e" with limit 3: only "d" and "e" are counted, so 2.
    QTest::newRow("controls past the limit not counted")
        << (QStringLiteral("abcd") + chars({0x01, 0x02}) + "e") << 3 << 3 << 2;
    QTest::newRow("a pair crossing the limit counts two") << (QStringLiteral("abc") + Face) << 4 << 3 << 2;
    // The pair crossing the limit counts 2 and "de" adds 2, for 4.
    QTest::newRow("a pair crossing the limit and what follows") << (QStringLiteral("abc") + Face + "de") << 4 << 3 << 4;
    QTest::newRow("a pair past the limit counts two") << (QStringLiteral("abcd") + Face) << 4 << 4 << 2;
    // The lone halves after "abcd" are dropped uncounted; only "e" counts, 1.
    QTest::newRow("lone halves past the limit not counted")
        << (QStringLiteral("abcd") + Low + High + "e") << 4 << 4 << 1;
    // With nothing kept, every one of the three characters counts as cut.
    QTest::newRow("limit zero") << QStringLiteral("abc") << 0 << 0 << 3;
    QTest::newRow("limit below zero") << QStringLiteral("abc") << -5 << 0 << 3;
}

// How many characters a limit cut, as the log and the transcript tell it.
void TestXmppText::cutCounted()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(int, kept);
    QFETCH(int, cut);
    // Preset to -1 so a call that never writes the count fails the compare, even on rows where 0
    // is expected.
    int counted = -1;
    QCOMPARE(Vyx::Xmpp::Text::plain(text, limit, &counted).size(), kept);
    QCOMPARE(counted, cut);
    counted = -1;
    QCOMPARE(Vyx::Xmpp::Text::withoutControls(text, limit, &counted).size(), kept);
    QCOMPARE(counted, cut);
    counted = -1;
    (void)Vyx::Xmpp::Text::oneLine(text, limit, &counted);
    QCOMPARE(counted, cut);
}

// The sender appears in the line as oneLine would give it: breaks and controls turn into spaces or
// go, and it is cut to 256 characters.
void TestXmppText::cutLogged_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("line"); // empty: no line

    QTest::newRow("whole: nothing said") << QStringLiteral("hello") << 100 << QStringLiteral("cleo@tavo.test")
                                         << QString();
    QTest::newRow("a message cut")
        << QStringLiteral("x").repeated(100018) << 65536 << QStringLiteral("cleo@tavo.test")
        << QStringLiteral("XMPP: a message from cleo@tavo.test cut for length: 34482 characters past the first "
                          "65536 left out");
    // Whoever it came from is named on one line, at most 256 characters.
    QTest::newRow("a sender with line breaks and controls")
        << QStringLiteral("abcdef") << 2 << (QStringLiteral("evil\nXMPP: forged") + chars({0x1B}))
        << QStringLiteral("XMPP: a message from evil XMPP: forged cut for length: 4 characters past the first 2 left "
                          "out");
    // Four MiB of sender shrink to 256 characters in the line, and the count of 2 is "bc" past the
    // limit of 1.
    QTest::newRow("a sender of megabytes")
        << QStringLiteral("abc") << 1 << QStringLiteral("m").repeated(4 * 1024 * 1024)
        << (QStringLiteral("XMPP: a message from ") + QStringLiteral("m").repeated(256)
            + QStringLiteral(" cut for length: 2 characters past the first 1 left out"));
}

// A cut says in the log what was cut, how many characters, and from whom.
void TestXmppText::cutLogged()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, from);
    QFETCH(QString, line);
    TestSupport::LogCapture log;
    int cut = -1;
    const QString kept = Vyx::Xmpp::Text::plainLogged(text, limit, "a message", from, &cut);
    // Logging leaves the result unchanged: plainLogged returns what plain returns for the same
    // text and limit.
    QCOMPARE(kept, Vyx::Xmpp::Text::plain(text, limit));
    const QStringList said = log.messagesOf(log.findAtLeast(Hyl::Core::Logging::ApacheLogger::EWarning, "cut"));
    // An empty expected line means the text fitted: the count is 0 and no matching message may
    // appear, listed in the failure text if one does.
    if (line.isEmpty()) {
        QCOMPARE(cut, 0);
        QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('|'))));
        return;
    }
    QVERIFY(cut > 0);
    // Exactly one matching message, equal to the expected line.
    QCOMPARE(said, QStringList{line});
}

// Runs without a QApplication; none of the cleaners tested here needs an event loop.
QTEST_APPLESS_MAIN(TestXmppText)
#include "tst_xmpp_text.moc"
