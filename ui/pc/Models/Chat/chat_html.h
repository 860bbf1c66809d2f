#pragma once

// The HTML of the chat page: the fixed templates and the conversion of
// untrusted text (messages, names, file names, ids) into them. Everything
// from outside goes through escape() or convertText() before it reaches the
// page; templates are filled with the one-pass QString::arg, so a "%1" in a
// name never pulls another value in.

#include <QDateTime>
#include <QString>

namespace Vyx {
namespace Models {
class SmileysPtr;
}
} // namespace Vyx

namespace Models {
namespace Chat {
namespace Html {

// Page parts.
QString pageHead(const QString& styleSheet);
QString emptyBody();
QString bodyStart();
QString bodyEnd();

// Text for element content or a quoted attribute: control characters
// (all but line feed and tab) removed, then &, <, >, " and ' escaped.
QString escape(const QString& text);
// A string as a JavaScript string literal (quotes included) that is also
// safe inside a quoted HTML attribute.
QString scriptString(const QString& text);
// The inside of a double-quoted JavaScript string in an HTML attribute.
QString scriptStringBody(const QString& text);
// Markup from outside text (a name, a message) set apart from what stands
// around it, so that its direction (bidirectional controls, right-to-left
// letters) reaches nothing outside it.
QString isolate(const QString& html);
// The sender id as a CSS class: only a-z, A-Z, 0-9, "_" and "-" remain.
QString cleanId(const QString& id);

// Message text to HTML: the text is cut once into smiley codes, addresses
// (when `links`) and plain text, and each becomes its own markup:
// images, links, escaped text with line breaks. Only http, https and mailto
// become links; nothing is looked for inside markup made before.
QString convertText(const QString& text, bool links, const Vyx::Models::SmileysPtr* smileys);

QString dateLine(const QDate& date);
// `own`: the own-run template; otherwise the received-run one. The name is
// escaped here; `id` is cleaned here.
QString runHeader(bool own, const QString& senderId, const QString& name, const QString& time);
QString content(bool local, const QString& html);
QString systemLine(const QString& html);

// File-transfer parts.
QString ftBlock(const QString& id, const QString& inner);
QString ftInner(const QString& fileName, const QString& progress, const QString& status);
int progressOffset(int percent);
QString ftProgress(const QString& id, int percent);
QString ftAcceptDecline(const QString& id, const QString& accept, const QString& decline);
QString ftTextAndCancel(const QString& id, const QString& text, const QString& cancel);
QString ftOpenAndFolder(const QString& id, const QString& open, const QString& folder);
QString ftTypeNotAllowed(const QString& reason, const QString& readMore);
QString ftBytesSoFar(const QString& id);

} // namespace Html
} // namespace Chat
} // namespace Models
