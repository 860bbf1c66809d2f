#pragma once

#include <Vyx/Backend/Envelope.h>

#include <QList>
#include <QString>

namespace Vyx::Controllers::XmppStanzas {

// The XMPP form of the chats and presence areas, for the debug console:
// requests and events rendered as the stanzas a server would carry, and the
// message and presence stanzas a developer types parsed back into the
// areas' words. Plain Qt XML streams; no XMPP library.

// What a text of stanzas may hold before it is read at all, and how deep
// its elements may nest.
constexpr int MaxTextBytes = 256 * 1024;
constexpr int MaxDepth = 16;
// The longest body a parsed message keeps (the chats area's limit is lower).
constexpr int MaxBodyLength = 64 * 1024;

// One stanza read from text.
struct Stanza
{
    enum Kind { Message, Presence };
    Kind kind = Message;
    QString to;
    QString from;
    QString type;
    QString id;
    QString body;
    // A chat state ("composing", "paused", "active", ...) without a body.
    QString chatState;
    QString show;
    QString status;
};

struct Parsed
{
    QList<Stanza> stanzas;
    // Why the text was refused (nothing of it is used then).
    QString error;
};

// The stanza a request of the chats or presence area puts on the wire, from
// `ownJid`; empty for any other area.
QString renderRequest(const Backend::Request& request, const QString& ownJid);
// The stanza an event of the chats or presence area arrives as, to
// `ownJid`; empty for any other area.
QString renderEvent(const Backend::Event& event, const QString& ownJid);

// Reads one stanza or several in a row (a script). Refused as a whole: more
// than MaxTextBytes (UTF-8), a document type or entity declaration, an
// entity reference beyond XML's own five, malformed XML, nesting deeper
// than MaxDepth, or a top-level element other than <message> and <presence>.
Parsed parse(const QString& text);

// The presence state (1 to 19) a <presence> stanza gives: "unavailable" is
// 2, show "away" 5, "xa" 4, "dnd" 17, none or "chat" 10; -1 for another
// show or type.
int stateOf(const Stanza& presence);
// The <show> of a presence state (empty when available), and whether the
// state is offline.
QString showOf(int state);

} // namespace Vyx::Controllers::XmppStanzas
