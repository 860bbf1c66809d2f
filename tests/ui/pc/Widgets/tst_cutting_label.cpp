// The one-line cutting label: what it shows for a width, measured with the
// font metrics of the machine the test runs on; its tool tip with the
// installation's length limit and lines broken at half the screen width;
// rich text with images; and whatever text a server may send.

#include "Widgets/cutting_label.h"

#include <Vyx/Settings.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using Widgets::CuttingLabel;

namespace {

// The tests tell two cut marks apart: a width cut made by font-metrics elision ends in Ellipsis,
// while a cut at a line feed, at the tool-tip length limit or at an image that does not fit ends
// in Dots.
const QChar Ellipsis(0x2026);               // what the font metrics' elision appends
const QString Dots = QStringLiteral("..."); // the label's own ellipsis

// The tool tip breaks lines at this width, truncated toward zero; a 1366-pixel screen gives 683.
int halfScreen()
{
    return int(QGuiApplication::primaryScreen()->geometry().width() * 0.5);
}

// The pieces of a tool tip, one per line.
QStringList toolTipLines(const QWidget& label)
{
    return label.toolTip().split(QLatin1Char('\n'));
}

// Reduces pieces to their lengths so a split can be checked without comparing contents; {"xxx",
// "ab"} gives {"3", "2"}.
QStringList pieceLengths(const QStringList& pieces)
{
    QStringList result;
    for (const QString& piece : pieces)
        result << QString::number(piece.size());
    return result;
}

} // namespace

// Each private slot is one test, and each _data slot feeds rows to the slot of the same name. The
// tool-tip length limit lives in settings backed by m_Folder.
class TestCuttingLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void plainElision_data();
    void plainElision();
    void lineFeedEndsTheShownText_data();
    void lineFeedEndsTheShownText();
    void unfinishedTagIsDropped();
    void resizeCutsAgain();
    void layoutShrinksToMinimum();
    void sizeHints();

    void toolTipLimit_data();
    void toolTipLimit();
    void toolTipBrokenIntoEqualPieces();
    void toolTipShortTailStays();
    void toolTipBreaksOnlyLongLines();
    void toolTipOfVeryWideCharacters();
    void toolTipKeepsCharactersWhole();
    void hugeText();

    void richText_data();
    void richText();
    void richTextAdjustsSize();

    void hostileText_data();
    void hostileText();

private:
    void setToolTipLimit(const QVariant& limit);

    // Temporary folder that backs the default settings for the whole run, so limits written by the
    // tests stay out of real settings.
    QTemporaryDir m_Folder;
};

// The defaults path must be set before any label is built, because labels read the limit when they
// are constructed. A primary screen is required because halfScreen dereferences it.
void TestCuttingLabel::initTestCase()
{
    QVERIFY(m_Folder.isValid());
    Vyx::Settings::setPath(Vyx::Settings::Defaults, m_Folder.path());
    QVERIFY(QGuiApplication::primaryScreen());
    QVERIFY(halfScreen() > 0);
}

// Runs before every test function and every data row, so a limit set by one test never leaks into
// the next.
void TestCuttingLabel::init()
{
    setToolTipLimit(QVariant());
}

// An invalid QVariant removes the key, which is the "limit not set" case. Any other value is
// written as is, even a negative number or a word. sync and the status check make sure the value
// is on disk before a label reads it.
void TestCuttingLabel::setToolTipLimit(const QVariant& limit)
{
    Vyx::Settings settings(Vyx::Settings::Defaults);
    if (limit.isValid())
        settings.setValue(QStringLiteral("widgets/cuttingLabel/maxTooltipTextLength"), limit);
    else
        settings.remove(QStringLiteral("widgets/cuttingLabel/maxTooltipTextLength"));
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}

void TestCuttingLabel::plainElision_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");

    const QString queue = QStringLiteral("Customer Service Queue North-East Region (Overflow)");
    QTest::newRow("fits") << "Sales" << 200;
    QTest::newRow("wider than the label") << queue << 120;
    QTest::newRow("much wider") << queue << 45;
    QTest::newRow("number") << "+49 30 1234 5678 9012 3456" << 60;
    QTest::newRow("empty") << "" << 100;
    QTest::newRow("right to left") << QString::fromUtf8(
        "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d5\u05e2\u05d5\u05d3 \u05d4\u05e8\u05d1\u05d4")
                                   << 60;
}

void TestCuttingLabel::plainElision()
{
    QFETCH(QString, text);
    QFETCH(int, width);

    CuttingLabel label(QString(), nullptr);
    label.resize(width, 20);
    label.setText(text);
    const QFontMetrics metrics = label.fontMetrics();
    // Which branch is expected depends on the font of the machine running the test; "Sales" at 200
    // pixels normally fits.
    const bool fits = metrics.horizontalAdvance(text) <= width;

    QCOMPARE(label.text(), metrics.elidedText(text, Qt::ElideRight, width));
    QVERIFY(metrics.horizontalAdvance(label.text()) <= width);
    // The tool tip holds the whole text (broken into lines when it is wider
    // than half the screen).
    QCOMPARE(label.toolTip().remove(QLatin1Char('\n')), text);
    // The tool tip is compared unchanged only when the whole text fits in half the screen.
    if (metrics.horizontalAdvance(text) <= halfScreen())
        QCOMPARE(label.toolTip(), text);
    QCOMPARE(label.fullText(), text);
    if (fits) {
        QCOMPARE(label.text(), text);
    } else {
        QVERIFY(label.text().endsWith(Ellipsis));
        // chopped(1) drops the ellipsis, and what remains must be the start of the text.
        QVERIFY(text.startsWith(label.text().chopped(1)));
    }
}

void TestCuttingLabel::lineFeedEndsTheShownText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");

    // At 300 pixels the first line fits, so the label shows it with Dots, not Ellipsis. Only '\n'
    // ends the shown text, so "Queue\r\nnext" keeps its '\r' and shows "Queue\r...".
    QTest::newRow("first line fits") << "Queue\nsecond line" << 300 << "Queue...";
    QTest::newRow("empty first line") << "\nsecond" << 300 << "...";
    QTest::newRow("line feed at the end") << "Queue\n" << 300 << "Queue...";
    QTest::newRow("carriage return and line feed") << "Queue\r\nnext" << 300 << "Queue\r...";
}

void TestCuttingLabel::lineFeedEndsTheShownText()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, shown);

    CuttingLabel label(QString(), nullptr);
    label.resize(width, 20);
    label.setText(text);
    QCOMPARE(label.text(), shown);
    // Short texts keep their line feeds in the tool tip.
    QCOMPARE(label.toolTip(), text);

    // Cut within the first line: the elided first line, then the ellipsis.
    const QString longFirst = QStringLiteral("A rather long first line of text\nsecond");
    // The width of "A rather" is too narrow even for the first line. Font-metrics elision then
    // cuts before the line feed, and the label shows that elision with no Dots added.
    const int narrow = label.fontMetrics().horizontalAdvance(QStringLiteral("A rather"));
    label.resize(narrow, 20);
    label.setText(longFirst);
    const QString elided = label.fontMetrics().elidedText(longFirst, Qt::ElideRight, narrow);
    QVERIFY(!elided.contains(QLatin1Char('\n')));
    QCOMPARE(label.text(), elided);
}

void TestCuttingLabel::unfinishedTagIsDropped()
{
    const QString text = QStringLiteral("Hi <b>bold</b> and <i>more</i>");
    CuttingLabel label(QString(), nullptr);
    const QFontMetrics metrics = label.fontMetrics();
    // A width at which the elision ends inside "<i>".
    const int width
        = metrics.horizontalAdvance(QStringLiteral("Hi <b>bold</b> and <i")) + metrics.horizontalAdvance(Ellipsis);
    const QString elided = metrics.elidedText(text, Qt::ElideRight, width);
    QVERIFY2(elided.lastIndexOf(QLatin1Char('<')) > elided.lastIndexOf(QLatin1Char('>')), qPrintable(elided));

    label.resize(width, 20);
    label.setText(text);
    // The label drops everything from that '<' on, ellipsis included, leaving "Hi <b>bold</b> and
    // ".
    QCOMPARE(label.text(), elided.left(elided.lastIndexOf(QLatin1Char('<'))));
    QCOMPARE(label.text(), QStringLiteral("Hi <b>bold</b> and "));
    QCOMPARE(label.toolTip(), text);

    // Plain text with a "<" is no tag.
    label.setText(QStringLiteral("a < b"));
    QCOMPARE(label.text(), label.fontMetrics().elidedText(QStringLiteral("a < b"), Qt::ElideRight, width));
}

void TestCuttingLabel::resizeCutsAgain()
{
    const QString text = QStringLiteral("Technical Support Second Level Escalations");
    CuttingLabel label(text, nullptr);
    label.resize(400, 20);
    const QFontMetrics metrics = label.fontMetrics();
    QCOMPARE(label.text(), metrics.elidedText(text, Qt::ElideRight, 400));

    // Once the label is shown, a resize alone must re-cut the text, with no new setText.
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    label.resize(90, 20);
    QCOMPARE(label.text(), metrics.elidedText(text, Qt::ElideRight, 90));
    QCOMPARE(label.toolTip(), text);

    // With the size hint on the shown text a resize leaves 20 pixels free.
    label.setElidedSizeHint(true);
    label.resize(110, 20);
    // With the elided size hint, 20 pixels are held free. A width of 110 cuts as if it were 90,
    // and 110 plus the full advance leaves exactly the full advance, so the text shows whole.
    QCOMPARE(label.text(), metrics.elidedText(text, Qt::ElideRight, 90));
    label.resize(110 + metrics.horizontalAdvance(text), 20);
    QCOMPARE(label.text(), text);
}

void TestCuttingLabel::layoutShrinksToMinimum()
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString text = QStringLiteral("A queue name far wider than forty pixels");
    auto* label = new CuttingLabel(text, nullptr);
    layout->addWidget(label);
    // The minimum size hint is 40 by 20 whatever the text, and with zero margins the window's hint
    // matches it.
    QCOMPARE(label->minimumSizeHint(), QSize(40, 20));
    QCOMPARE(window.minimumSizeHint(), QSize(40, 20));

    window.setFixedSize(40, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QTRY_COMPARE waits because the layout may give the label its geometry only after the window
    // is shown.
    QTRY_COMPARE(label->size(), QSize(40, 20));
    QCOMPARE(label->text(), label->fontMetrics().elidedText(text, Qt::ElideRight, 40));
}

void TestCuttingLabel::sizeHints()
{
    const QString text = QStringLiteral("Billing and Accounts");
    CuttingLabel label(text, nullptr);
    label.resize(60, 20);
    label.setText(text);
    const QFontMetrics metrics = label.fontMetrics();
    QCOMPARE(label.sizeHint(), metrics.size(Qt::TextSingleLine, text));
    label.setElidedSizeHint(true);
    // By default the size hint fits the full text; with the elided hint it fits the shown text,
    // which is narrower at 60 pixels.
    QCOMPARE(label.sizeHint(), metrics.size(Qt::TextSingleLine, label.text()));
    QVERIFY(label.sizeHint().width() < metrics.size(Qt::TextSingleLine, text).width());
}

void TestCuttingLabel::toolTipLimit_data()
{
    QTest::addColumn<QVariant>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");

    // 30 characters, the 20th a blank.
    const QString text = QStringLiteral("Support line number for agents");
    QCOMPARE(text.size(), 30);
    QCOMPARE(text.at(19), QLatin1Char(' '));

    // Limit 20 keeps "Support line number " and the trailing blank is dropped before Dots is
    // added.
    QTest::newRow("blank at the limit") << QVariant(20) << text << "Support line number" + Dots;
    // Zero, a negative number, a non-number and an unset key all leave the tool tip uncut, as does
    // a text exactly as long as the limit.
    QTest::newRow("no limit") << QVariant(0) << text << text;
    QTest::newRow("limit not set") << QVariant() << text << text;
    QTest::newRow("negative limit") << QVariant(-5) << text << text;
    QTest::newRow("limit no number") << QVariant("twenty") << text << text;
    QTest::newRow("text as long as the limit") << QVariant(30) << text << text;
    // The cut does not move back to a word boundary: limit 10 keeps "Support li".
    QTest::newRow("limit cuts a word") << QVariant(10) << text << "Support li" + Dots;
    // The first 12 characters are "Queue" and seven blanks; all trailing blanks go, leaving
    // "Queue" with Dots.
    QTest::newRow("several blanks") << QVariant(12) << "Queue       more"
                                    << "Queue" + Dots;
    // Three blanks strip to nothing, and an empty result gets no Dots.
    QTest::newRow("only blanks") << QVariant(3) << "      x"
                                 << "";
    // Only blanks are stripped, so the tab at position 6 stays.
    QTest::newRow("tab is no blank") << QVariant(6) << "Queue\t\tmore"
                                     << "Queue\t" + Dots;
    QTest::newRow("limit 1") << QVariant(1) << "ab"
                             << "a" + Dots;
    // The first 20 characters end in "<img src", an unclosed tag; it is dropped with no Dots,
    // leaving the 12 characters "Hi <b>x</b> ".
    QTest::newRow("rich text cut inside a tag") << QVariant(20) << "Hi <b>x</b> <img src=x width=16> after"
                                                << "Hi <b>x</b> ";
}

void TestCuttingLabel::toolTipLimit()
{
    QFETCH(QVariant, limit);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);

    setToolTipLimit(limit);
    CuttingLabel label(text, nullptr);
    QCOMPARE(label.toolTip(), toolTip);
    // The limit is read once, at construction.
    setToolTipLimit(2);
    label.setText(text);
    QCOMPARE(label.toolTip(), toolTip);
}

void TestCuttingLabel::toolTipBrokenIntoEqualPieces()
{
    CuttingLabel label(QString(), nullptr);
    const QFontMetrics metrics = label.fontMetrics();
    const int half = halfScreen();
    // The shortest run of "x" at least twice as wide as half the screen whose
    // length divides by 3; narrower than three halves, it makes 3 pieces.
    int length = 3;
    // Stepping by 3 keeps the length divisible into three equal pieces.
    while (metrics.horizontalAdvance(QString(length, QLatin1Char('x'))) < 2 * half)
        length += 3;
    const QString line(length, QLatin1Char('x'));
    QVERIFY(metrics.horizontalAdvance(line) < 3 * half);

    label.setText(line + QStringLiteral("\nshort line"));
    const QStringList lines = toolTipLines(label);
    // A line between two and three halves wide is split into 3 pieces of equal length, so 300
    // characters give 100, 100 and 100. The short second line stays whole.
    QCOMPARE(pieceLengths(lines), pieceLengths({QString(length / 3, 'x'), QString(length / 3, 'x'),
                                                QString(length / 3, 'x'), QStringLiteral("short line")}));
    QCOMPARE(lines.join(QString()), line + QStringLiteral("short line"));
    // A piece may overshoot half the screen by at most one widest character.
    for (int i = 0; i < 3; ++i)
        QVERIFY(metrics.horizontalAdvance(lines.at(i)) <= half + metrics.maxWidth());
}

void TestCuttingLabel::toolTipShortTailStays()
{
    CuttingLabel label(QString(), nullptr);
    const QFontMetrics metrics = label.fontMetrics();
    const int half = halfScreen();
    // 3k + 2 characters between twice and three times half the screen: three
    // pieces of k, the last two characters stay on the third.
    int k = 1;
    while (metrics.horizontalAdvance(QString(3 * k + 2, QLatin1Char('m'))) < 2 * half)
        ++k;
    const QString line(3 * k + 2, QLatin1Char('m'));
    QVERIFY(metrics.horizontalAdvance(line) < 3 * half);
    // k above 2 and k characters narrower than half the screen make sure three pieces of k are the
    // expected split.
    QVERIFY(k > 2);
    QVERIFY(metrics.horizontalAdvance(QString(k, QLatin1Char('m'))) < half);

    label.setText(line);
    // The two extra characters join the third piece rather than opening a fourth; k = 50 gives 152
    // characters split as 50, 50 and 52.
    QCOMPARE(pieceLengths(toolTipLines(label)),
             (QStringList{QString::number(k), QString::number(k), QString::number(k + 2)}));
}

void TestCuttingLabel::toolTipBreaksOnlyLongLines()
{
    CuttingLabel label(QString(), nullptr);
    const QFontMetrics metrics = label.fontMetrics();
    const int half = halfScreen();
    QString fits = QStringLiteral("a");
    // fits ends as the longest run of 'a' no wider than half the screen; wide is two of those plus
    // "bb", so it must be broken.
    while (metrics.horizontalAdvance(fits + QLatin1Char('a')) <= half)
        fits += QLatin1Char('a');
    QString wide = fits + fits + QStringLiteral("bb");

    // The first line fits exactly, an empty line, then a long one.
    label.setText(fits + QStringLiteral("\n\n") + wide);
    const QStringList lines = toolTipLines(label);
    // The first line, the empty line and at least two pieces of wide make more than three lines.
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines.at(0), fits);
    QCOMPARE(lines.at(1), QString());
    QCOMPARE(lines.mid(2).join(QString()), wide);
    for (const QString& piece : lines.mid(2))
        QVERIFY(piece.size() < wide.size());

    // A line exactly as wide as half the screen stays whole.
    label.setText(fits);
    QCOMPARE(label.toolTip(), fits);

    // A rich tool tip wraps by itself: no line feed goes into it.
    const QString rich = QStringLiteral("<b>") + wide + wide + QStringLiteral("</b><img src=\"x\" width=\"16\">");
    label.setText(rich);
    QCOMPARE(label.toolTip(), rich);
}

void TestCuttingLabel::toolTipOfVeryWideCharacters()
{
    // A character wider than half the screen cannot be cut finer: the tool
    // tip keeps it, and the label does not hang.
    CuttingLabel label(QString(), nullptr);
    QFont font = label.font();
    font.setPixelSize(2 * halfScreen() + 10);
    label.setFont(font);
    QVERIFY(label.fontMetrics().horizontalAdvance(QStringLiteral("W")) > halfScreen());
    label.setText(QStringLiteral("W"));
    QCOMPARE(label.toolTip(), QStringLiteral("W"));
    label.setText(QStringLiteral("WW\nW"));
    // Only the characters are checked; where the breaks fall is left open.
    QCOMPARE(label.toolTip().remove(QLatin1Char('\n')), QStringLiteral("WWW"));
}

void TestCuttingLabel::toolTipKeepsCharactersWhole()
{
    // Emoji are two UTF-16 units: no break falls between them.
    CuttingLabel label(QString(), nullptr);
    // Built from UTF-8, this character takes a surrogate pair in QString. The loop then repeats
    // "a" plus that pair until the line is wider than three halves of the screen.
    const QString emoji = QString::fromUtf8("\U0001F4DE");
    QString line;
    while (label.fontMetrics().horizontalAdvance(line) <= 3 * halfScreen())
        line += QStringLiteral("a") + emoji;
    label.setText(line);
    const QStringList lines = toolTipLines(label);
    QVERIFY(lines.size() > 1);
    for (const QString& piece : lines) {
        QVERIFY(!piece.isEmpty());
        // A piece that starts with a low surrogate or ends with a high surrogate would mean a pair
        // had been split.
        QVERIFY2(!piece.at(0).isLowSurrogate(), qPrintable(piece));
        QVERIFY2(!piece.at(piece.size() - 1).isHighSurrogate(), qPrintable(piece));
    }
    QCOMPARE(lines.join(QString()), line);

    // Nor does the length limit cut one.
    setToolTipLimit(2);
    CuttingLabel limited(QStringLiteral("a") + emoji + emoji, nullptr);
    // Limit 2 would end between the halves of the first pair, so the whole pair goes and "a" with
    // Dots remains.
    QCOMPARE(limited.toolTip(), QStringLiteral("a") + Dots);
}

void TestCuttingLabel::hugeText()
{
    QString text;
    // 20000 entries make a text far wider than any screen; elision and line breaking must finish
    // and lose no characters.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("Queue %1 ").arg(i);
    CuttingLabel label(QString(), nullptr);
    label.resize(200, 20);
    label.setText(text);
    QCOMPARE(label.text(), label.fontMetrics().elidedText(text, Qt::ElideRight, 200));
    const QStringList lines = toolTipLines(label);
    QVERIFY(lines.size() > 100);
    QCOMPARE(lines.join(QString()), text);

    setToolTipLimit(100);
    CuttingLabel limited(text, nullptr);
    QVERIFY(limited.toolTip().remove(QLatin1Char('\n')).endsWith(Dots));
    // The bound allows the 100 kept characters, the three dots and two line feeds.
    QVERIFY(limited.toolTip().size() <= 100 + Dots.size() + 2);
}

void TestCuttingLabel::richText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown"); // "~" stands for the font metrics' elision
    QTest::addColumn<int>("richWidth"); // the width the shown text takes

    // Expected widths are built from this label's font metrics plus the pixel width written in
    // each image tag; dots is the width of the three periods.
    const QFontMetrics metrics = CuttingLabel(nullptr).fontMetrics();
    const auto w = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    const int dots = w(Dots);
    const QString phone = QStringLiteral("<img src=\":/phone.png\" width=\"16\">");

    // The width covers text, image, text and dots, so everything shows, and the size hint takes
    // only what the shown text needs.
    QTest::newRow("everything fits") << "Line 1 " + phone + " ready" << w("Line 1 ") + 16 + w(" ready") + dots
                                     << "Line 1 " + phone + " ready" << w("Line 1 ") + 16 + w(" ready");
    QTest::newRow("image leaves no room for the ellipsis")
        << "Line 1 " + phone << w("Line 1 ") + 16 + dots - 1 << "Line 1 ..." << w("Line 1 ") + 16 + dots - 1;
    QTest::newRow("image does not fit") << "Line 1 " + phone + " ready" << w("Line 1 ") + 10 << "Line 1 ..."
                                        << w("Line 1 ") + 10;
    QTest::newRow("text after the image is cut")
        << "Line 1 " + phone + " ready to take calls now" << w("Line 1 ") + 16 + dots + 20 << "Line 1 " + phone + "~"
        << w("Line 1 ") + 16 + dots + 20;
    QTest::newRow("text before the image is cut")
        << "A long name of a queue " + phone << w("A long") << "~" << w("A long");
    // 32 is two 16-pixel images.
    QTest::newRow("two images") << phone + phone + "x" << 32 + dots + w("x") << phone + phone + "x" << 32 + w("x");
    QTest::newRow("second image does not fit")
        << phone + "a" + phone + "b" << 16 + w("a") + dots + 10 << phone + "a..." << 16 + w("a") + dots + 10;
    // The width attribute is still read with blanks around '=' and single quotes, or with no
    // quotes and a trailing blank.
    QTest::newRow("width with blanks and single quotes") << "a<img src='x' width = '12'>b" << w("ab") + 12 + dots
                                                         << "a<img src='x' width = '12'>b" << w("a") + 12 + w("b");
    QTest::newRow("width without quotes")
        << "a<img src=x width=12 >b" << w("ab") + 12 + dots << "a<img src=x width=12 >b" << w("a") + 12 + w("b");
    // With no width, the tag is measured as ordinary characters.
    QTest::newRow("image without width is text") << "a<img src=\"x\">b" << w("a") + w("<img src=\"x\">b")
                                                 << "a<img src=\"x\">b" << w("a") + w("<img src=\"x\">b");
    // A width too large for an int never fits, so only "a" and Dots show.
    QTest::newRow("width beyond int never fits") << "a<img src=x width=99999999999>b" << 500 << "a..." << 500;
    // An upper-case tag name is not taken as an image and is measured as text.
    QTest::newRow("capital IMG is text") << "a<IMG src=x width=12>b" << w("a<IMG src=x width=12>b")
                                         << "a<IMG src=x width=12>b" << w("a<IMG src=x width=12>b");
    // The nested "<img <img width=5>" counts as one 5-pixel image.
    QTest::newRow("tag inside a tag") << "a<img <img width=5>b" << w("ab") + 5 + dots << "a<img <img width=5>b"
                                      << w("a") + 5 + w("b");
}

void TestCuttingLabel::richText()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, shown);
    QFETCH(int, richWidth);

    // In these tests the one-argument constructor makes a rich-text label and the two-argument one
    // a plain label.
    CuttingLabel label(nullptr);
    label.setFixedWidth(width);
    label.setText(text);
    // setText must not change the fixed width; otherwise a rich label resizes itself, as
    // richTextAdjustsSize shows.
    QCOMPARE(label.width(), width);

    if (shown.contains(QLatin1Char('~'))) {
        // The cut piece is the font metrics' elision of what follows the kept part.
        const QString kept = shown.left(shown.indexOf(QLatin1Char('~')));
        QVERIFY2(label.text().startsWith(kept), qPrintable(label.text()));
        const QString tail = label.text().mid(kept.size());
        QVERIFY2(tail.isEmpty() || tail.endsWith(Ellipsis), qPrintable(tail));
        // Dots would mean an image cut; a piece cut by elision must end in Ellipsis instead.
        QVERIFY(!label.text().contains(Dots));
    } else {
        QCOMPARE(label.text(), shown);
    }
    // A rich tool tip is never broken into lines: it wraps by itself.
    QCOMPARE(label.toolTip(), text);

    label.setElidedSizeHint(true);
    label.setText(text);
    // The elided size hint is the shown content's width, with images counted by their tag widths,
    // and the font's height.
    QCOMPARE(label.sizeHint(), QSize(richWidth, label.fontMetrics().height()));
}

void TestCuttingLabel::richTextAdjustsSize()
{
    CuttingLabel label(nullptr);
    const QString text = QStringLiteral("Agent <img src=x width=16> available");
    label.setText(text);
    const QSize full = label.fontMetrics().size(Qt::TextSingleLine, text);
    // Without a fixed width, a rich label sizes itself to the full text but never below 40 pixels;
    // "x" leaves it at 40.
    QCOMPARE(label.width(), qMax(40, full.width()));
    QCOMPARE(label.text(), text);
    label.setText(QStringLiteral("x"));
    QCOMPARE(label.width(), 40);
}

void TestCuttingLabel::hostileText_data()
{
    QTest::addColumn<QString>("text");

    // Rows cover control characters, markup, broken brackets and images, separators, direction
    // marks, combining marks, lone surrogates and very large inputs.
    QTest::newRow("control characters") << (QStringLiteral("a\x01\x02\x1b[31mb") + QChar(0) + QStringLiteral("c\x7f"));
    QTest::newRow("script") << "<script>alert('x')</script>Queue";
    QTest::newRow("unbalanced brackets") << "<<<<a<b<c";
    QTest::newRow("lone bracket") << "<";
    QTest::newRow("closing only") << ">>>a>";
    QTest::newRow("broken image") << "<img src=\"x\" width=\"";
    QTest::newRow("many images") << QStringLiteral("<img src=x width=1>").repeated(5000);
    QTest::newRow("carriage returns") << "a\rb\rc";
    QTest::newRow("paragraph separators") << QString::fromUtf8("a\u2029b\u2028c");
    QTest::newRow("direction override") << QString::fromUtf8("\u202eevil\u202c queue");
    QTest::newRow("combining marks") << QString::fromUtf8("a\u0301\u0301\u0301\u0301\u0301\u0301b");
    QTest::newRow("lone surrogate") << (QString(QChar(0xdc00)) + QStringLiteral("x") + QChar(0xd800));
    QTest::newRow("huge single word") << QString(300000, QLatin1Char('w'));
    QTest::newRow("many lines") << QStringLiteral("line\n").repeated(20000);
}

void TestCuttingLabel::hostileText()
{
    QFETCH(QString, text);

    // A limit of 1000 bounds the tool tip of the huge rows.
    setToolTipLimit(1000);
    for (bool rich : {false, true}) {
        std::unique_ptr<CuttingLabel> label(rich ? new CuttingLabel(nullptr) : new CuttingLabel(QString(), nullptr));
        label->setFixedWidth(120);
        for (int width : {120, 50}) {
            // The first pass has the width already at 120, so setText runs; the second pass only
            // narrows to 50, which must re-cut the same text.
            if (width != label->width())
                label->setFixedWidth(width);
            else
                label->setText(text);
            // What it shows is the beginning of the text, and an ellipsis where
            // it was cut.
            QString shown = label->text();
            QVERIFY(!shown.contains(QLatin1Char('\n')));
            // Dots is checked before Ellipsis, so each kind of cut mark is stripped once before
            // the prefix test.
            if (shown.endsWith(Dots))
                shown.chop(Dots.size());
            else if (shown.endsWith(Ellipsis))
                shown.chop(1);
            QVERIFY2(text.startsWith(shown), qPrintable(shown.left(200)));
        }
        // The bound allows the 1000 kept characters, the three dots and up to 1000 more characters
        // from line breaks.
        QVERIFY(label->toolTip().size() <= 1000 + Dots.size() + 1000);
    }
}

QTEST_MAIN(TestCuttingLabel)
#include "tst_cutting_label.moc"
