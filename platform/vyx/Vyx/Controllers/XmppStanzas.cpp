/*
 * Converts between the console's chats and presence words and XMPP text. On the way out,
 * renderRequest and renderEvent pick a stanza shape (message, presence or a generic iq) from the
 * area and verb or event kind, and build it through a Writer and the helpers in the unnamed
 * namespace. On the way in, parse wraps the typed text in one root element, walks it with a stream
 * reader, and collects message and presence stanzas into Stanza values; any refusal empties the
 * result. stateOf and showOf map between presence states and <show> words, so rendering and
 * parsing agree.
 */
#include <Vyx/Controllers/XmppStanzas.h>

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/Vocabulary/Presence.h>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Vyx::Controllers::XmppStanzas {

namespace {

namespace ChatsWords = Backend::Vocabulary::Chats;
namespace PresenceWords = Backend::Vocabulary::Presence;

// Used both to write chat-state elements and to recognise them while parsing, so a state survives
// a render-and-parse round trip.
const QString ChatStates = QStringLiteral("http://jabber.org/protocol/chatstates");
const QString VcardNs = QStringLiteral("vcard-temp");
// An iq query's namespace is this prefix followed by the area's name.
const QString AreaNs = QStringLiteral("urn:tavo:area:");

// Only these states get names here; showOf also handles other numbers, which it groups without
// naming them.
enum PresenceState { Offline = 2, Idle = 4, Away = 5, Available = 10, Busy = 17 };

// A writer over a string, without the document's own declaration.
struct Writer
{
    // Declared before xml so that it is constructed first: members are built in declaration order,
    // and the writer is handed its address.
    QString text;
    QXmlStreamWriter xml{&text};
};

// An empty value leaves the attribute out altogether rather than writing it as "".
void attribute(QXmlStreamWriter& xml, const QString& name, const QString& value)
{
    if (!value.isEmpty())
        xml.writeAttribute(name, value);
}

// Text that XML 1.0 can carry: characters it forbids become U+FFFD, so that
// a control character in a chat message shows instead of breaking the stanza.
QString xmlText(const QString& text)
{
    // Surrogate pairs are kept only when both halves are present, so a lone surrogate falls
    // outside every allowed range and is replaced. For example, "a", U+0001, "b" becomes "a",
    // U+FFFD, "b", and U+FFFE and U+FFFF are replaced too.
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c).append(text.at(i + 1));
            ++i;
        } else if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD)) {
            out.append(c);
        } else {
            out.append(QChar(0xFFFD));
        }
    }
    return out;
}

void textElement(QXmlStreamWriter& xml, const QString& name, const QString& text)
{
    xml.writeTextElement(name, xmlText(text));
}

// The type is not filtered because every caller passes a literal; addresses, id and body go
// through xmlText.
QString message(const QString& from, const QString& to, const QString& type, const QString& id, const QString& body,
                const QString& chatState = QString())
{
    Writer w;
    w.xml.writeStartElement(QStringLiteral("message"));
    attribute(w.xml, QStringLiteral("from"), xmlText(from));
    attribute(w.xml, QStringLiteral("to"), xmlText(to));
    attribute(w.xml, QStringLiteral("type"), type);
    attribute(w.xml, QStringLiteral("id"), xmlText(id));
    if (!body.isEmpty())
        textElement(w.xml, QStringLiteral("body"), body);
    if (!chatState.isEmpty()) {
        // The chat state is an empty element named after the state, such as <composing/>, in the
        // chat-states namespace.
        w.xml.writeStartElement(chatState);
        w.xml.writeDefaultNamespace(ChatStates);
        w.xml.writeEndElement();
    }
    w.xml.writeEndElement();
    return w.text;
}

// With withState false, only from, to and the status are written, so the state argument is
// ignored. With Offline, the stanza gets type="unavailable" and no <show>, because showOf(Offline)
// is empty.
QString presence(const QString& from, const QString& to, int state, const QString& status, bool withState)
{
    Writer w;
    w.xml.writeStartElement(QStringLiteral("presence"));
    attribute(w.xml, QStringLiteral("from"), xmlText(from));
    attribute(w.xml, QStringLiteral("to"), xmlText(to));
    if (withState && state == Offline)
        w.xml.writeAttribute(QStringLiteral("type"), QStringLiteral("unavailable"));
    if (withState && !showOf(state).isEmpty())
        w.xml.writeTextElement(QStringLiteral("show"), showOf(state));
    if (!status.isEmpty())
        textElement(w.xml, QStringLiteral("status"), status);
    w.xml.writeEndElement();
    return w.text;
}

// Any other word of the two areas: an <iq> carrying the verb or event, so
// that the console shows every exchange.
QString iq(const QString& from, const QString& to, const QString& type, const QString& id, const QString& area,
           const QString& word, const QString& target)
{
    Writer w;
    w.xml.writeStartElement(QStringLiteral("iq"));
    attribute(w.xml, QStringLiteral("from"), xmlText(from));
    attribute(w.xml, QStringLiteral("to"), xmlText(to));
    w.xml.writeAttribute(QStringLiteral("type"), type);
    attribute(w.xml, QStringLiteral("id"), xmlText(id));
    // The vcard verb becomes an empty vCard query; every other word becomes a query that names the
    // word and, when present, its target.
    if (area == ChatsWords::Area && word == ChatsWords::Verb::Vcard) {
        w.xml.writeStartElement(QStringLiteral("vCard"));
        w.xml.writeDefaultNamespace(VcardNs);
        w.xml.writeEndElement();
    } else {
        w.xml.writeStartElement(QStringLiteral("query"));
        w.xml.writeDefaultNamespace(AreaNs + area);
        w.xml.writeAttribute(QStringLiteral("name"), xmlText(word));
        attribute(w.xml, QStringLiteral("target"), xmlText(target));
        w.xml.writeEndElement();
    }
    w.xml.writeEndElement();
    return w.text;
}

} // namespace

// Only the state decides the word. The named Available and Offline, together with the other
// numbers in the first group, give no <show>. Away and its group give "away", Idle gives "xa", and
// everything else, Busy included, gives "dnd".
QString showOf(int state)
{
    switch (state) {
    case Offline:
    case 0:
    case 1:
    case Available:
    case 7:
    case 8:
    case 9: return QString();
    case 3:
    case Away:
    case 6: return QStringLiteral("away");
    case Idle: return QStringLiteral("xa");
    default: return QStringLiteral("dnd");
    }
}

// Any type other than "unavailable" (for example "subscribe" or "error") is not a state, so it
// gives -1 before <show> is looked at.
int stateOf(const Stanza& presence)
{
    if (presence.type == QLatin1String("unavailable"))
        return Offline;
    if (!presence.type.isEmpty())
        return -1;
    if (presence.show.isEmpty() || presence.show == QLatin1String("chat"))
        return Available;
    if (presence.show == QLatin1String("away"))
        return Away;
    if (presence.show == QLatin1String("xa"))
        return Idle;
    if (presence.show == QLatin1String("dnd"))
        return Busy;
    return -1;
}

QString renderRequest(const Backend::Request& request, const QString& ownJid)
{
    // The request's numeric id becomes the stanza id, so a rendered request can be matched to its
    // exchange.
    const QString id = QString::number(request.id);
    const QVariantMap& args = request.arguments;
    if (request.area == ChatsWords::Area) {
        const QString to = args.value(ChatsWords::Field::To).toString();
        if (request.verb == ChatsWords::Verb::Send)
            return message(ownJid, to, QStringLiteral("chat"), id, args.value(Backend::Keys::Text).toString());
        if (request.verb == ChatsWords::Verb::RoomSend)
            return message(ownJid, request.target, QStringLiteral("groupchat"), id,
                           args.value(Backend::Keys::Text).toString());
        // A typing request with a target goes to the room as groupchat; without one, it goes to
        // the "to" party as chat. A true flag gives "composing" and false gives "paused".
        if (request.verb == ChatsWords::Verb::Typing)
            return message(ownJid, request.target.isEmpty() ? to : request.target,
                           request.target.isEmpty() ? QStringLiteral("chat") : QStringLiteral("groupchat"), id,
                           QString(),
                           args.value(ChatsWords::Field::Typing).toBool() ? QStringLiteral("composing")
                                                                          : QStringLiteral("paused"));
        // Only these four verbs read; every other verb of the area is rendered as a "set".
        const bool get = request.verb == ChatsWords::Verb::Vcard || request.verb == ChatsWords::Verb::ListRooms
                         || request.verb == ChatsWords::Verb::GetConfig || request.verb == ChatsWords::Verb::GetMembers;
        // A vcard is asked of the "to" party, while every other iq is addressed to the request's
        // target.
        return iq(ownJid, request.verb == ChatsWords::Verb::Vcard ? to : request.target,
                  get ? QStringLiteral("get") : QStringLiteral("set"), id, request.area, request.verb, request.target);
    }
    if (request.area == PresenceWords::Area) {
        if (request.verb == PresenceWords::Verb::Publish)
            return presence(ownJid, QString(), args.value(PresenceWords::Field::State).toInt(), QString(), true);
        // Only the status text is written; with withState false, no <show> or type appears, so the
        // user's state is left alone.
        if (request.verb == PresenceWords::Verb::SetStatusText)
            return presence(ownJid, QString(), 0, args.value(Backend::Keys::Text).toString(), false);
        return iq(ownJid, QString(), QStringLiteral("set"), id, request.area, request.verb, request.target);
    }
    return QString();
}

QString renderEvent(const Backend::Event& event, const QString& ownJid)
{
    const QVariantMap& data = event.data;
    if (event.area == ChatsWords::Area) {
        const QString from = data.value(Backend::Keys::From).toString();
        if (event.kind == ChatsWords::Event::Message)
            return message(from, ownJid, QStringLiteral("chat"), data.value(Backend::Keys::Id).toString(),
                           data.value(Backend::Keys::Text).toString());
        if (event.kind == ChatsWords::Event::RoomMessage)
            return message(event.objectId + QLatin1Char('/') + from, ownJid, QStringLiteral("groupchat"),
                           data.value(Backend::Keys::Id).toString(), data.value(Backend::Keys::Text).toString());
        if (event.kind == ChatsWords::Event::Typing || event.kind == ChatsWords::Event::RoomTyping)
            return message(from, ownJid,
                           event.kind == ChatsWords::Event::Typing ? QStringLiteral("chat")
                                                                   : QStringLiteral("groupchat"),
                           QString(), QString(),
                           data.value(ChatsWords::Field::Typing).toBool() ? QStringLiteral("composing")
                                                                          : QStringLiteral("paused"));
        // Other chats events become an iq from the event's object, and carry no id because the
        // exchange was not started here.
        return iq(event.objectId, ownJid, QStringLiteral("set"), QString(), event.area, event.kind, event.objectId);
    }
    if (event.area == PresenceWords::Area) {
        if (event.kind == PresenceWords::Event::Changed)
            return presence(event.objectId, ownJid, data.value(PresenceWords::Field::State).toInt(),
                            data.value(PresenceWords::Field::Status).toString(), true);
        // Several changes are written as consecutive presence stanzas, each from its change's id.
        // An empty list gives an empty string.
        if (event.kind == PresenceWords::Event::ChangedMany) {
            QString all;
            const QVariantList changes = data.value(PresenceWords::Field::Changes).toList();
            for (const QVariant& change : changes) {
                const QVariantMap one = change.toMap();
                all += presence(one.value(Backend::Keys::Id).toString(), ownJid,
                                one.value(PresenceWords::Field::State).toInt(),
                                one.value(PresenceWords::Field::Status).toString(), true);
            }
            return all;
        }
        return iq(event.objectId, ownJid, QStringLiteral("set"), QString(), event.area, event.kind, event.objectId);
    }
    return QString();
}

Parsed parse(const QString& text)
{
    Parsed result;
    // Clearing the stanzas means that an error always comes with no stanzas, even when some were
    // read before the fault.
    auto refuse = [&result](const QString& why) {
        result.stanzas.clear();
        result.error = why;
        return result;
    };
    // The length check is cheap and runs first. The UTF-8 count also catches text under the limit
    // in UTF-16 units that grows past it once encoded.
    if (text.size() > MaxTextBytes || text.toUtf8().size() > MaxTextBytes)
        return refuse(QStringLiteral("more than %1 bytes").arg(MaxTextBytes));
    if (text.trimmed().isEmpty())
        return refuse(QStringLiteral("no stanza"));
    // Declarations are refused before anything is read: no entity is ever
    // defined, so none is expanded.
    if (text.contains(QLatin1String("<!"), Qt::CaseInsensitive)) {
        // Only these two declarations are refused here; comments and CDATA also start with "<!"
        // and pass on to the reader.
        if (text.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive))
            return refuse(QStringLiteral("document types and entity declarations are not accepted"));
    }
    // Several stanzas in a row are one document inside a wrapper.
    QXmlStreamReader xml(QStringLiteral("<stanzas>") + text + QStringLiteral("</stanzas>"));
    // Depth 1 is the wrapper, depth 2 a stanza, and depth 3 a stanza's direct child.
    int depth = 0;
    Stanza current;
    QString element;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return refuse(QStringLiteral("document types and entity references are not accepted"));
        case QXmlStreamReader::ProcessingInstruction:
            return refuse(QStringLiteral("processing instructions are not accepted"));
        case QXmlStreamReader::StartElement: {
            ++depth;
            // The wrapper takes one level, so with MaxDepth 16 the deepest element allowed sits at
            // depth 17.
            if (depth > MaxDepth + 1)
                return refuse(QStringLiteral("elements nested deeper than %1").arg(MaxDepth));
            const QString name = xml.name().toString();
            if (depth == 1)
                break;
            if (depth == 2) {
                if (name == QLatin1String("message"))
                    current = Stanza{};
                else if (name == QLatin1String("presence")) {
                    current = Stanza{};
                    current.kind = Stanza::Presence;
                } else
                    return refuse(
                        QStringLiteral("only <message> and <presence> are accepted, not <%1>").arg(name.left(64)));
                // Addresses and type are trimmed of surrounding spaces; the id is kept exactly as
                // typed.
                const QXmlStreamAttributes attributes = xml.attributes();
                current.to = attributes.value(QLatin1String("to")).toString().trimmed();
                current.from = attributes.value(QLatin1String("from")).toString().trimmed();
                current.type = attributes.value(QLatin1String("type")).toString().trimmed();
                current.id = attributes.value(QLatin1String("id")).toString();
                break;
            }
            if (depth == 3) {
                element = name;
                // Any child in the chat-states namespace counts as a chat state, whatever its
                // name, and only in a message.
                if (current.kind == Stanza::Message && xml.namespaceUri() == ChatStates)
                    current.chatState = name;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Text is kept only directly under a stanza's child. Text deeper down, or loose inside
            // the stanza itself, is ignored.
            if (depth == 3 && !xml.isWhitespace()) {
                QString* field = nullptr;
                if (current.kind == Stanza::Message && element == QLatin1String("body"))
                    field = &current.body;
                else if (current.kind == Stanza::Presence && element == QLatin1String("show"))
                    field = &current.show;
                else if (current.kind == Stanza::Presence && element == QLatin1String("status"))
                    field = &current.status;
                // A text can arrive in several tokens, so the cap applies to the running total.
                // For example, 65000 characters already kept plus a chunk of 1000 adds only 536
                // when the limit is 65536.
                if (field && field->size() < MaxBodyLength)
                    field->append(xml.text().left(MaxBodyLength - field->size()));
            } else if (depth == 1 && !xml.isWhitespace()) {
                // Whitespace between stanzas is allowed; any other text there refuses the whole
                // input.
                return refuse(QStringLiteral("text outside a stanza"));
            }
            break;
        case QXmlStreamReader::EndElement:
            // A stanza is added only when its end tag is read, so one cut short by malformed input
            // is never kept.
            if (depth == 2)
                result.stanzas.append(current);
            if (depth == 3)
                element.clear();
            --depth;
            break;
        default: break;
        }
    }
    // This also covers input that ends before the wrapper closes, such as a stanza missing its end
    // tag.
    if (xml.hasError())
        return refuse(QStringLiteral("malformed XML at line %1, column %2: %3")
                          .arg(xml.lineNumber())
                          .arg(xml.columnNumber())
                          .arg(xml.errorString()));
    if (result.stanzas.isEmpty())
        return refuse(QStringLiteral("no stanza"));
    // The show is trimmed so that stateOf can compare exact words; body and status keep their
    // spaces.
    for (Stanza& stanza : result.stanzas) {
        stanza.show = stanza.show.trimmed();
    }
    return result;
}

} // namespace Vyx::Controllers::XmppStanzas
