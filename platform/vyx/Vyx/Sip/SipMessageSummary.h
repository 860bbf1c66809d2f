#pragma once

#include <QByteArray>
#include <QString>

namespace Vyx {
namespace Sip {
namespace SipMessageSummary {

// The longest body of a message-summary notice taken (a real one is a few
// lines); a longer one is refused whole.
constexpr int MaxBodyBytes = 8192;
// The most messages of a kind a notice may count; more is taken as this.
constexpr int MaxCount = 9999;

// What a message-summary notice (RFC 3842) says of the account's mailbox:
// whether messages wait, and the new messages of each kind. Voice counts
// "Voice-Message", video "Video-Message" and "Multimedia-Message".
struct Summary
{
    // False when the body is no summary at all (nothing is told then).
    bool valid = false;
    bool waiting = false;
    int voice = 0;
    int video = 0;
    // What was wrong in a body taken anyway (lines left out, counts cut),
    // or why it was refused; plain printable text, short.
    QString problem;
};

// Reads the body of a notice. Lines of other headers are skipped; lines
// with control characters, or counts that are not "new/old" or
// "new/old (urgent-new/urgent-old)" of digits, are left out (problem says
// so); "Messages-Waiting: no" counts nothing new. A body without
// "Messages-Waiting" (or with a value other than yes and no), or longer
// than MaxBodyBytes, is refused. A notice that says messages wait without
// counting them counts one voice message.
Summary parse(const QByteArray& body);

} // namespace SipMessageSummary
} // namespace Sip
} // namespace Vyx
