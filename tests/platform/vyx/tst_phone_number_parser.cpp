// Phone numbers typed or pasted into the dial pad and the search field.

#include <Vyx/Utils/PhoneNumberParser.h>

#include <QtTest>

using Vyx::Utils::PhoneNumberParser;

class TestPhoneNumberParser : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void callableAddress_data();
    void callableAddress();
};

// Each row pairs an input with its expected normal form. An empty expected string means the input
// is no phone number.
void TestPhoneNumberParser::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    // Blanks are dropped and a leading plus is kept.
    QTest::newRow("international with blanks") << "+44 20 7946 0107"
                                               << "+442079460107";
    QTest::newRow("parentheses and dashes") << "(555) 010-2"
                                            << "5550102";
    QTest::newRow("dots and slash") << "0800.123/45"
                                    << "080012345";
    QTest::newRow("no-break spaces") << QString::fromUtf8("+43\u00a01\u00a0234") << "+431234";
    // Star and hash are dial characters, so a service code passes through unchanged.
    QTest::newRow("service code") << "*21*1234#"
                                  << "*21*1234#";
    // Commas are pauses and are kept in place.
    QTest::newRow("pause") << "1234,,56"
                           << "1234,,56";
    QTest::newRow("surrounding blanks") << "  12 34 \t"
                                        << "1234";
    // Three digits is the shortest accepted number, so short emergency-style numbers still pass.
    QTest::newRow("three digits") << "112"
                                  << "112";
    // Twenty digits is the longest accepted number.
    QTest::newRow("20 digits") << QString(20, QLatin1Char('9')) << QString(20, QLatin1Char('9'));
    // Hostile and malformed text is no number.
    QTest::newRow("21 digits") << QString(21, QLatin1Char('9')) << "";
    QTest::newRow("two digits") << "12"
                                << "";
    QTest::newRow("one digit") << "7"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("lone plus") << "+"
                               << "";
    // The plus does not count as a digit: "+12" has only two digits and falls below the minimum of
    // three.
    QTest::newRow("plus and two digits") << "+12"
                                         << "";
    QTest::newRow("only separators") << " -./() "
                                     << "";
    // A plus is accepted only as the very first character.
    QTest::newRow("second plus") << "+12+34"
                                 << "";
    // Here a digit comes before the plus, so the plus is refused even though only a blank
    // separates it from the digits.
    QTest::newRow("plus after separator and digit") << "1 +234"
                                                    << "";
    QTest::newRow("letters") << "1-800-FLOWERS"
                             << "";
    // Only ASCII digits count. Digits from other scripts are refused, not converted.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662\u0663\u0664") << "";
    QTest::newRow("fullwidth digits") << QString::fromUtf8("\uff11\uff12\uff13") << "";
    // The literal is split in two so the hex escape ends after 01; otherwise the following 34
    // would be read as part of the escape.
    QTest::newRow("control character") << QString::fromLatin1("12\x01"
                                                              "34")
                                       << "";
    QTest::newRow("new line inside") << "12\n34"
                                     << "";
    QTest::newRow("markup") << "<b>1234</b>"
                            << "";
    QTest::newRow("1 KB of digits") << QString(1024, QLatin1Char('5')) << "";
    // 510 blanks on each side plus four digits make 1024 characters. The input is refused although
    // trimming would leave a valid number, so the length limit applies to the raw text.
    QTest::newRow("1 KB of blanks around a number")
        << QString(510, QLatin1Char(' ')) + "1234" + QString(510, ' ') << "";
}

void TestPhoneNumberParser::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(PhoneNumberParser::normalizePhoneNumber(text), normalized);
    // isValidPhoneNumber must agree with normalisation: valid exactly when the normal form is not
    // empty.
    QCOMPARE(PhoneNumberParser::isValidPhoneNumber(text), !normalized.isEmpty());
    // A normalised number stays as it is.
    if (!normalized.isEmpty())
        QCOMPARE(PhoneNumberParser::normalizePhoneNumber(normalized), normalized);
}

// Rows for getCallableAddress. Phone numbers come back in normal form, tel links in any letter
// case are unwrapped to their number, and sip or chat addresses are trimmed and kept. Anything
// else gives an empty string.
void TestPhoneNumberParser::callableAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("number") << "+44 20 7946 0107"
                            << "+442079460107";
    // The dashes in the tel link are dropped, just as for a typed number.
    QTest::newRow("tel link") << "tel:+44-20-7946-0107"
                              << "+442079460107";
    QTest::newRow("tel link in capitals") << "TEL:5550102"
                                          << "5550102";
    QTest::newRow("sip address") << " sip:bob@demo.tavo "
                                 << "sip:bob@demo.tavo";
    QTest::newRow("chat address") << "bob@demo.tavo"
                                  << "bob@demo.tavo";
    // A tel link whose body is no number is refused, not passed on as it stands.
    QTest::newRow("tel link with letters") << "tel:call-me"
                                           << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("lone plus") << "+"
                               << "";
    QTest::newRow("a name") << "Grace Green"
                            << "";
    // A scheme other than tel or sip is refused.
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    // More than one at sign does not make an address.
    QTest::newRow("two at signs") << "a@b@c"
                                  << "";
    // A name part of 1000 characters puts the address over the length limit.
    QTest::newRow("1 KB address") << QString(1000, QLatin1Char('a')) + "@demo.tavo"
                                  << "";
}

void TestPhoneNumberParser::callableAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QCOMPARE(PhoneNumberParser::getCallableAddress(text), address);
}

QTEST_APPLESS_MAIN(TestPhoneNumberParser)
#include "tst_phone_number_parser.moc"
