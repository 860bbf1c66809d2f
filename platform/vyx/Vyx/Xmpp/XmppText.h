#pragma once

#include <QString>

namespace Vyx {
namespace Xmpp {

// Text from outside (a server or a peer: names, groups, statuses, subjects,
// message bodies, labels of forms), made fit to keep and show. Everything
// else (bidirectional marks, format characters, private use) passes as it
// came: the views that show the text isolate it.
namespace Text {

// No control characters but line breaks and tabs, no lone surrogate halves,
// at most `limit` characters, cut at a character's end (a pair that would
// cross the limit is left out whole).
QString plain(const QString& text, int limit);

// The same without any control character, line breaks and tabs too (the
// line and paragraph separators stay), for a file's name.
QString withoutControls(const QString& text, int limit);

// The same on one line, for a name: line breaks, carriage returns, tabs and
// the line and paragraph separators become spaces; runs of white space fold
// into one and the ends are trimmed. `limit` holds before the folding.
QString oneLine(const QString& text, int limit);

} // namespace Text
} // namespace Xmpp
} // namespace Vyx
