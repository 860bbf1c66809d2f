#pragma once

#include <QString>

namespace Vyx {
namespace Xmpp {

// Text from outside (a server or a peer: names, groups, statuses, subjects,
// message bodies, labels of forms), made fit to keep and show. Everything
// else (bidirectional marks, format characters, private use) passes as it
// came: the views that show the text isolate it.
// The longest text taken from a peer or the server into a name (of a
// contact, a group, a room, a form's field; the rest is cut, the whole stays
// on the server).
const int MaxNameLength = 1024;

namespace Text {

// No control characters but line breaks and tabs, no lone surrogate halves,
// at most `limit` characters, cut at a character's end (a pair that would
// cross the limit is left out whole, with all that follows it). When `cut`
// is given, it gets how many characters of `text` the limit left out (0
// when the whole text fitted; control characters and lone halves, dropped
// anyway, do not count).
QString plain(const QString& text, int limit, int* cut = nullptr);

// The same without any control character, line breaks and tabs too (the
// line and paragraph separators stay), for a file's name.
QString withoutControls(const QString& text, int limit, int* cut = nullptr);

// The same on one line, for a name: line breaks, carriage returns, tabs and
// the line and paragraph separators become spaces; runs of white space fold
// into one and the ends are trimmed. `limit` holds before the folding.
QString oneLine(const QString& text, int limit, int* cut = nullptr);

// Says in the log that a text was cut for length: what it was (a message
// body, a name, a status...), how many characters were cut and from whom.
// Nothing when `cut` is 0.
void logCut(const char* what, int cut, int limit, const QString& from);

// plain(), with the cut said in the log (logCut()); `cut` as for plain().
QString plainLogged(const QString& text, int limit, const char* what, const QString& from, int* cut = nullptr);
// oneLine(), with the cut said in the log.
QString oneLineLogged(const QString& text, int limit, const char* what, const QString& from);

// An address or name from outside, fit for one log line: its first 256
// characters, without control or format characters.
QString loggable(const QString& text);

} // namespace Text
} // namespace Xmpp
} // namespace Vyx
