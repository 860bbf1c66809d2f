// The clipboard adapter: copying, reading back, and the cleaning of pasted
// text for dial pads and number fields, with whatever another program may
// have put on the clipboard.

#include "libqml/items/qml_clipboard_adapter.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

// Lets QVariant carry QClipboard::Mode, so the spy's recorded arguments can be read back with
// value<QClipboard::Mode>().
Q_DECLARE_METATYPE(QClipboard::Mode)

class TestClipboardAdapter : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test, so every test starts from an empty clipboard.
    void init();

    void cleaning_data();
    void cleaning();
    void setTextFillsClipboardAndSelection();
    void getTextIsUnchanged();
    void emptyOrNonTextClipboard();
    void hugeText();

private:
    // The application-wide clipboard, which every test here shares.
    QClipboard* clipboard() const { return QGuiApplication::clipboard(); }
};

void TestClipboardAdapter::init()
{
    clipboard()->clear(QClipboard::Clipboard);
}

// Columns are the pasted text, getDialpadText with tones, the same without tones, and
// getPhoneNumberOrTelUri. The tones default is shown by getDialpadText() and getDialpadText(true)
// being compared to the same value. In the first row, " +49 (30) 123-456 " becomes +4930123456 on
// the dial pad, but the number result keeps the dash: +4930123-456.
void TestClipboardAdapter::cleaning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dialpad");       // getDialpadText()
    QTest::addColumn<QString>("dialpadNoDtmf"); // getDialpadText(false)
    QTest::addColumn<QString>("number");        // getPhoneNumberOrTelUri()

    // Numbers as people write them.
    QTest::newRow("grouped with brackets and dashes") << " +49 (30) 123-456 "
                                                      << "+4930123456"
                                                      << "+4930123456"
                                                      << "+4930123-456";
    QTest::newRow("plain digits") << "0123456789"
                                  << "0123456789"
                                  << "0123456789"
                                  << "0123456789";
    QTest::newRow("dots and slashes") << "030/123.45.67"
                                      << "0301234567"
                                      << "0301234567"
                                      << "0301234567";
    // A plus survives once, and only if it comes before the first digit: ++4+2 gives +42, while
    // 4+2 gives 42.
    QTest::newRow("several leading plus signs") << "++4+2"
                                                << "+42"
                                                << "+42"
                                                << "+42";
    QTest::newRow("inner plus") << "4+2"
                                << "42"
                                << "42"
                                << "42";
    // With no digits at all, the single plus still survives.
    QTest::newRow("plus only") << "+++"
                               << "+"
                               << "+"
                               << "+";
    // Letters before the plus do not stop it from leading, because no digit comes before it.
    QTest::newRow("plus after junk") << "call +1 555"
                                     << "+1555"
                                     << "+1555"
                                     << "+1555";
    // * and # are tones: they are dropped when tones are off and kept in the number result.
    QTest::newRow("tones") << "*2*3#"
                           << "*2*3#"
                           << "23"
                           << "*2*3#";
    // The comma pause is kept only on the dial pad with tones on; the other two results drop it.
    QTest::newRow("pause") << "12,34"
                           << "12,34"
                           << "1234"
                           << "1234";
    QTest::newRow("letters only") << "call me"
                                  << ""
                                  << ""
                                  << "";
    // A lone dash survives only in the number result.
    QTest::newRow("dash only") << "-"
                               << ""
                               << ""
                               << "-";

    // Addresses.
    QTest::newRow("sip address with a blank") << "sip:12; user=phone"
                                              << "12"
                                              << "12"
                                              << "sip:12;user=phone";
    // The scheme check is case-sensitive, so SIP:12 is cleaned like any other text.
    QTest::newRow("sip in capitals is a number") << "SIP:12"
                                                 << "12"
                                                 << "12"
                                                 << "12";
    // A sips: address with no digits leaves both dial-pad results empty, while the number result
    // is the address itself.
    QTest::newRow("sips address") << "sips:alice@demo.tavo"
                                  << ""
                                  << ""
                                  << "sips:alice@demo.tavo";
    // After tel:, the whole text is kept, inner plus and dashes included; the dial pad still reads
    // it as one leading + and its digits.
    QTest::newRow("tel address keeps plus and dashes") << "tel:+1-555+2-3"
                                                       << "+155523"
                                                       << "+155523"
                                                       << "tel:+1-555+2-3";
    // Only a scheme at the very start, followed directly by a colon, makes an address; these three
    // rows are reduced to their digit.
    QTest::newRow("address only at the start") << "x sip:1"
                                               << "1"
                                               << "1"
                                               << "1";
    QTest::newRow("other scheme") << "sipx:1"
                                  << "1"
                                  << "1"
                                  << "1";
    QTest::newRow("scheme without colon") << "sip 1"
                                          << "1"
                                          << "1"
                                          << "1";
    // Tabs, line ends and blanks at both ends are trimmed before the scheme check.
    QTest::newRow("trimmed before the scheme test") << "\t\n sip:bob@x \r\n"
                                                    << ""
                                                    << ""
                                                    << "sip:bob@x";
    // U+00A0 is trimmed as whitespace as well.
    QTest::newRow("non-breaking spaces trimmed") << QString::fromUtf8("\u00a0sip:1\u00a0") << "1"
                                                 << "1"
                                                 << "sip:1";
    // Inside an address, non-ASCII letters are dropped.
    QTest::newRow("address with other letters") << QString::fromUtf8("sip:j\u00fcrgen@b\u00fcro.example") << ""
                                                << ""
                                                << "sip:jrgen@bro.example";
    // In an address, letters, digits, @, '.', ';', ':' and '=' are kept, while ?, &, blanks and
    // angle brackets are removed.
    QTest::newRow("address with query and brackets") << "sip:alice@x?subject=hi&x=<y>"
                                                     << ""
                                                     << ""
                                                     << "sip:alice@xsubject=hix=y";

    // Hostile texts.
    QTest::newRow("markup") << "<a href='tel:+1'>+1 555</a>"
                            << "+11555"
                            << "+11555"
                            << "+11555";
    // Angle brackets, slashes and parentheses go, leaving sip:scriptalert1script@x; its one digit
    // is the dial-pad result.
    QTest::newRow("script in an address") << "sip:<script>alert(1)</script>@x"
                                          << "1"
                                          << "1"
                                          << "sip:scriptalert1script@x";
    // Controls are dropped but the digits between them stay in order, including 3 and 1 after the
    // ESC character: +1, 2, 31, 3, 4.
    QTest::newRow("control characters") << (QStringLiteral("\x01+1") + QChar(0) + QStringLiteral("2\x1b[31m3\x7f\b4"))
                                        << "+123134"
                                        << "+123134"
                                        << "+123134";
    // Line breaks and U+2028 inside the text are dropped like any other character that is not
    // kept.
    QTest::newRow("line breaks inside") << "+1\n2\r3\u20284"
                                        << "+1234"
                                        << "+1234"
                                        << "+1234";
    // Only ASCII digits count: the Arabic-Indic digits vanish, yet the plus still leads because no
    // ASCII digit comes before it.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("+\u0664\u0669 30") << "+30"
                                         << "+30"
                                         << "+30";
    // The full-width plus is not a plus, so nothing leads the 3.
    QTest::newRow("full-width digits and plus") << QString::fromUtf8("\uff0b\uff11\uff12 3") << "3"
                                                << "3"
                                                << "3";
    // Superscript digits are not ASCII digits and are dropped.
    QTest::newRow("superscript digits") << QString::fromUtf8("1\u00b2\u00b3") << "1"
                                        << "1"
                                        << "1";
    // A character outside the basic plane, stored as a surrogate pair, is dropped whole.
    QTest::newRow("emoji") << QString::fromUtf8("\U0001F4DE+1 2") << "+12"
                           << "+12"
                           << "+12";
    // Direction marks are dropped.
    QTest::newRow("direction marks") << QString::fromUtf8("\u200f+1\u200e2\u202e3") << "+123"
                                     << "+123"
                                     << "+123";
    // An unpaired surrogate is dropped without disturbing the rest.
    QTest::newRow("lone surrogate") << (QString(QChar(0xd800)) + QStringLiteral("+12")) << "+12"
                                    << "+12"
                                    << "+12";
    // Empty and whitespace-only text give empty strings from all three getters.
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("blanks only") << " \t "
                                 << ""
                                 << ""
                                 << "";
}

void TestClipboardAdapter::cleaning()
{
    QFETCH(QString, text);
    QFETCH(QString, dialpad);
    QFETCH(QString, dialpadNoDtmf);
    QFETCH(QString, number);

    // A fresh adapter is built after the text is set, so it reads the clipboard as it now stands.
    clipboard()->setText(text);
    QmlClipboardAdapter adapter;
    QCOMPARE(adapter.getDialpadText(), dialpad);
    QCOMPARE(adapter.getDialpadText(true), dialpad);
    QCOMPARE(adapter.getDialpadText(false), dialpadNoDtmf);
    QCOMPARE(adapter.getPhoneNumberOrTelUri(), number);
    // Reading never changes the clipboard.
    QCOMPARE(clipboard()->text(), text);
}

void TestClipboardAdapter::setTextFillsClipboardAndSelection()
{
    // QSignalSpy can only record an argument whose type is registered at runtime.
    qRegisterMetaType<QClipboard::Mode>();
    QmlClipboardAdapter adapter;
    QSignalSpy changed(clipboard(), &QClipboard::changed);
    adapter.setText(QStringLiteral("https://demo.tavo/join/42"));
    QCOMPARE(clipboard()->text(QClipboard::Clipboard), QStringLiteral("https://demo.tavo/join/42"));
    // At least one emission; the exact count depends on selection support, which is checked next.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(changed.first().first().value<QClipboard::Mode>(), QClipboard::Clipboard);
    if (clipboard()->supportsSelection()) {
        QCOMPARE(clipboard()->text(QClipboard::Selection), QStringLiteral("https://demo.tavo/join/42"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).first().value<QClipboard::Mode>(), QClipboard::Selection);
    }
    QCOMPARE(adapter.getText(), QStringLiteral("https://demo.tavo/join/42"));
}

// getText returns the clipboard text untouched, with no trimming or cleaning.
void TestClipboardAdapter::getTextIsUnchanged()
{
    const QString text = QStringLiteral("  <b>sip:alice@demo.tavo</b>\n\ttel:+1  ");
    clipboard()->setText(text);
    QCOMPARE(QmlClipboardAdapter().getText(), text);
}

// First with the clipboard cleared by init, then holding only an image: every getter must return
// an empty string.
void TestClipboardAdapter::emptyOrNonTextClipboard()
{
    QmlClipboardAdapter adapter;
    QCOMPARE(adapter.getText(), QString());
    QCOMPARE(adapter.getDialpadText(), QString());
    QCOMPARE(adapter.getDialpadText(false), QString());
    QCOMPARE(adapter.getPhoneNumberOrTelUri(), QString());

    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    clipboard()->setImage(image);
    QCOMPARE(adapter.getText(), QString());
    QCOMPARE(adapter.getDialpadText(), QString());
    QCOMPARE(adapter.getPhoneNumberOrTelUri(), QString());
}

void TestClipboardAdapter::hugeText()
{
    // Four million characters of which one in four is a digit.
    QString text;
    // Reserving four million characters up front saves repeated growth in the loop.
    text.reserve(4000000);
    for (int i = 0; i < 1000000; ++i)
        text += QStringLiteral("+1 -");
    clipboard()->setText(text);
    QmlClipboardAdapter adapter;
    // Each "+1 -" group adds one 1; only the first plus leads, and blanks and dashes leave the
    // dial pad.
    QCOMPARE(adapter.getDialpadText(), QStringLiteral("+") + QString(1000000, QLatin1Char('1')));
    // "+1-" for the first group, "1-" for each further one.
    QString number = QStringLiteral("+");
    for (int i = 0; i < 1000000; ++i)
        number += QStringLiteral("1-");
    QCOMPARE(adapter.getPhoneNumberOrTelUri(), number);
}

QTEST_MAIN(TestClipboardAdapter)
#include "tst_clipboard_adapter.moc"
