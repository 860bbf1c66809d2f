#pragma once

#include <QString>

namespace Vyx {
namespace Utils {

// Phone numbers as people type or paste them: "+44 20 7946 0107",
// "(555) 010-2", "0800.123/45". Pure functions over untrusted text.
//
// A number is an optional leading "+" followed by ASCII digits, "*", "#"
// and "," (a pause), with blanks, "-", ".", "/" and parentheses as
// separators, and 3 to 20 digits. Anything else (letters, digits of other
// scripts, a second "+", control characters) makes the text no number.
class PhoneNumberParser
{
public:
    // The number without separators ("+44 20 7946 0107" -> "+442079460107");
    // empty when the text is no number.
    static QString normalizePhoneNumber(const QString& number);
    // True for a text normalizePhoneNumber accepts.
    static bool isValidPhoneNumber(const QString& number);
    // What a call to the text dials: a phone number (also "tel:...")
    // normalised; a SIP or chat address ("sip:bob@demo.tavo",
    // "bob@demo.tavo") as typed, trimmed; empty for anything else.
    static QString getCallableAddress(const QString& text);

    // Longest text looked at; longer input is no number and no address.
    static constexpr int MaxInputLength = 512;
};

} // namespace Utils
} // namespace Vyx
