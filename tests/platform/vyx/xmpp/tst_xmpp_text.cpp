#include <Vyx/Xmpp/XmppText.h>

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
};

namespace {

const QChar High(0xD83D); // U+1F600 (a face) is D83D DE00
const QChar Low(0xDE00);
const QString Face = QString(High) + Low;
const QChar Rlo(0x202E);     // right-to-left override
const QChar Pdf(0x202C);     // pop directional formatting
const QChar Isolate(0x2067); // right-to-left isolate
const QChar Zwj(0x200D);
const QChar LineSeparator(QChar::LineSeparator);
const QChar ParagraphSeparator(QChar::ParagraphSeparator);

QString chars(std::initializer_list<ushort> codes)
{
    QString out;
    for (ushort code : codes)
        out.append(QChar(code));
    return out;
}

} // namespace

void TestXmppText::plain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << 10 << QString();
    QTest::newRow("ordinary") << QStringLiteral("Hello, Bob") << 100 << QStringLiteral("Hello, Bob");
    QTest::newRow("line breaks and tabs kept") << QStringLiteral("a\nb\tc") << 100 << QStringLiteral("a\nb\tc");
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
    QTest::newRow("halves the wrong way round") << (QString(Low) + High) << 100 << QString();
    QTest::newRow("two highs then a low") << (QString(High) + High + Low) << 100 << Face;
    QTest::newRow("bidi overrides pass") << (Rlo + QStringLiteral("gpj.exe") + Pdf) << 100
                                         << (Rlo + QStringLiteral("gpj.exe") + Pdf);
    QTest::newRow("isolates and joiners pass")
        << (Isolate + QStringLiteral("x") + Zwj + "y") << 100 << (Isolate + QStringLiteral("x") + Zwj + "y");
    QTest::newRow("markup passes") << QStringLiteral("<b>&amp;</b><script>") << 100
                                   << QStringLiteral("<b>&amp;</b><script>");
    QTest::newRow("cut at the limit") << QStringLiteral("abcdef") << 4 << QStringLiteral("abcd");
    QTest::newRow("dropped characters do not count")
        << (chars({0x01, 0x02, 0x03}) + "abcdef") << 4 << QStringLiteral("abcd");
    QTest::newRow("a pair crossing the limit is left out")
        << (QStringLiteral("abc") + Face) << 4 << QStringLiteral("abc");
    QTest::newRow("what follows a pair left out may fill")
        << (QStringLiteral("abc") + Face + "d") << 4 << QStringLiteral("abcd");
    QTest::newRow("a pair ending at the limit is kept")
        << (QStringLiteral("ab") + Face + "d") << 4 << (QStringLiteral("ab") + Face);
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
    const QString text = unit.repeated(16 * 1024 * 1024 / unit.size());
    const int whole = limit / expectedUnit.size() * expectedUnit.size();
    const QString expected = expectedUnit.repeated(whole / expectedUnit.size());

    QCOMPARE(Vyx::Xmpp::Text::plain(text, limit), expected);
    QCOMPARE(Vyx::Xmpp::Text::oneLine(text, limit), expected);
    QCOMPARE(Vyx::Xmpp::Text::withoutControls(text, limit), expected);
}

QTEST_APPLESS_MAIN(TestXmppText)
#include "tst_xmpp_text.moc"
