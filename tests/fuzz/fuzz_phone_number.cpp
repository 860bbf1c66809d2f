// Phone numbers and call addresses typed or pasted by the user.
#include "fuzz_support.h"

#include <Vyx/Utils/PhoneNumberParser.h>

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    using Vyx::Utils::PhoneNumberParser;
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const QString number = PhoneNumberParser::normalizePhoneNumber(text);
    QCOMPARE(PhoneNumberParser::isValidPhoneNumber(text), !number.isEmpty());
    if (!number.isEmpty()) {
        // Only dial characters, at most a leading plus, and a fixed point.
        static const QString dial = QStringLiteral("0123456789*#,+");
        for (int i = 0; i < number.size(); ++i) {
            QVERIFY(dial.contains(number.at(i)));
            QVERIFY(number.at(i) != QLatin1Char('+') || i == 0);
        }
        QVERIFY(number.size() <= PhoneNumberParser::MaxInputLength);
        QCOMPARE(PhoneNumberParser::normalizePhoneNumber(number), number);
        QCOMPARE(PhoneNumberParser::getCallableAddress(text), number);
    }
    const QString address = PhoneNumberParser::getCallableAddress(text);
    // An address is never longer than what was given, nor blank-edged.
    QVERIFY(address.size() <= text.size());
    QCOMPARE(address, address.trimmed());
}
