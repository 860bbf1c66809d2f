/*
 * Guards QXmpp against oversized or hostile XML streams by metering every byte before QXmpp parses
 * it. XmlStreamMeter is a byte-at-a-time state machine that tracks element depth, counts bytes per
 * stanza, rejects document type declarations, and records offsets where stanzas, a stanza's child,
 * and that child's elements end. XmppStreamGuard takes over the socket's readyRead ahead of QXmpp.
 * It reads everything, meters it, and holds back an unfinished stanza. Whole stanzas are queued in
 * slices and pushed back into the socket with ungetChar, one slice per event-loop pass. An
 * oversized roster result is split by sliceRoster into several results.
 */
#include "XmppStreamGuard.h"

#include <Hyl/Core/Logging/Log.h>

#include <QRegularExpression>
#include <QSslSocket>
#include <QTimer>
#include <QXmlStreamReader>

#include <utility>

#include <QXmppClient.h>
#include <QXmppOutgoingClient.h>

namespace Vyx {
namespace Xmpp {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Keeps the last three characters seen.
void keepEnding(QByteArray& ending, char c)
{
    // Three characters are enough to recognise "-->", "]]>" and "?>".
    ending += c;
    if (ending.size() > 3)
        ending.remove(0, ending.size() - 3);
}

} // namespace

void XmlStreamMeter::reset()
{
    m_State = Text;
    m_Depth = 0;
    m_Ended = false;
    m_ChildStarted = false;
    m_GrandchildEnded = false;
    m_StanzaBytes = 0;
    m_Quote = 0;
    m_SelfClosing = false;
    m_Name.clear();
    m_Ending.clear();
    m_Declaration.clear();
    m_Problem.clear();
}

void XmlStreamMeter::startElement()
{
    // The stream's own element: at the start, and again at each restart
    // of the stream (after STARTTLS and after authentication) without its
    // end tag.
    if (m_Depth <= 1 && (m_Name == "stream:stream" || m_Name == "stream")) {
        m_Depth = 1;
        m_StanzaBytes = 0;
        m_Ended = true;
        return;
    }
    ++m_Depth;
    // Depth 1 is the stream, 2 a stanza, and 3 a stanza's child, such as a roster query.
    m_ChildStarted = m_Depth == 3;
    // Once set, the problem stops feed() and is returned by every later call.
    if (m_Depth > maxDepth)
        m_Problem = QStringLiteral("elements nested more than %1 levels deep").arg(maxDepth);
}

void XmlStreamMeter::endElement()
{
    if (m_Depth > 0)
        --m_Depth;
    // Reaching depth 3 here means an element at depth 4 closed, such as a roster item.
    m_GrandchildEnded = m_Depth == 3;
    // Depth 1 means a stanza closed; depth 0 means the stream's end tag did.
    if (m_Depth <= 1) {
        m_StanzaBytes = 0; // a stanza ended
        m_Ended = true;
    }
}

// Each byte counts toward the current stanza, including blanks between stanzas. The three flags
// are raised by the byte that ends something, and cleared after its offset is recorded.
QString XmlStreamMeter::feed(const char* data, qint64 size, qint64* whole, Marks* marks)
{
    if (whole)
        *whole = 0;
    for (qint64 i = 0; i < size && m_Problem.isEmpty(); ++i) {
        const char c = data[i];
        // Counted before the byte is parsed, so the limit also catches a stanza that never closes.
        if (++m_StanzaBytes > maxStanzaBytes) {
            m_Problem = QStringLiteral("a stanza larger than %1 KiB").arg(maxStanzaBytes / 1024);
            break;
        }
        switch (m_State) {
        case Text:
            if (c == '<')
                m_State = Open;
            break;
        case Open:
            if (c == '/') {
                m_State = EndTag;
            } else if (c == '?') {
                m_Ending.clear();
                m_State = Instruction;
            } else if (c == '!') {
                m_Declaration.clear();
                m_State = Declaration;
            } else {
                m_Name = QByteArray(1, c);
                m_SelfClosing = false;
                m_State = StartName;
            }
            break;
        case StartName:
        case Attributes:
            if (c == '>') {
                m_State = Text;
                if (!m_SelfClosing)
                    startElement();
                else if (m_Depth <= 1) {
                    m_StanzaBytes = 0; // an empty stanza ended
                    m_Ended = true;
                } else if (m_Depth == 3) {
                    m_GrandchildEnded = true;
                }
            } else if (c == '/') {
                m_SelfClosing = true;
                m_State = Attributes;
            } else if (isBlank(c)) {
                m_State = Attributes;
            } else if (m_State == StartName) {
                // 32 characters are enough to compare the name with "stream:stream".
                if (m_Name.size() < 32)
                    m_Name += c;
            } else {
                // Any non-blank character after "/" clears it, so only "/" followed by blanks and
                // ">" makes an empty element.
                m_SelfClosing = false;
                if (c == '"' || c == '\'') {
                    m_Quote = c;
                    m_State = Quoted;
                }
            }
            break;
        case Quoted:
            // Inside a quoted value, ">" and "/" mean nothing.
            if (c == m_Quote)
                m_State = Attributes;
            break;
        case EndTag:
            if (c == '>') {
                m_State = Text;
                endElement();
            }
            break;
        case Instruction:
            keepEnding(m_Ending, c);
            if (m_Ending.endsWith("?>"))
                m_State = Text;
            break;
        case Declaration:
            m_Declaration += c;
            // The text after "<!" grows only while it can still become "--" or "[CDATA[". For
            // example, "<!D" is refused at the "D", so this buffer stays short.
            if (m_Declaration == "--") {
                m_Ending.clear();
                m_State = Comment;
            } else if (m_Declaration == "[CDATA[") {
                m_Ending.clear();
                m_State = CData;
            } else if (!QByteArray("--").startsWith(m_Declaration)
                       && !QByteArray("[CDATA[").startsWith(m_Declaration)) {
                // <!DOCTYPE, <!ENTITY...: entities are what a "billion
                // laughs" document is made of.
                m_Problem = QStringLiteral("a document type declaration (XMPP allows none)");
            }
            break;
        case Comment:
            keepEnding(m_Ending, c);
            if (m_Ending == "-->")
                m_State = Text;
            break;
        case CData:
            keepEnding(m_Ending, c);
            if (m_Ending == "]]>")
                m_State = Text;
            break;
        }
        // Set only outside any tag at depth 1 or less, that is, between stanzas.
        if (whole && m_State == Text && m_Depth <= 1)
            *whole = i + 1;
        if (marks) {
            if (m_Ended)
                marks->stanzaEnds.append(i + 1);
            if (m_ChildStarted)
                marks->childStarts.append(i + 1);
            if (m_GrandchildEnded)
                marks->grandchildEnds.append(i + 1);
        }
        m_Ended = m_ChildStarted = m_GrandchildEnded = false;
    }
    return m_Problem;
}

// If the client has no QXmppOutgoingClient child, there is nothing to attach to and the guard
// stays idle.
XmppStreamGuard::XmppStreamGuard(QXmppClient* client, QObject* parent)
    : QObject(parent)
    , m_Stream(client->findChild<QXmppOutgoingClient*>())
{
    if (!m_Stream)
        LOG_ERROR() << "XMPP: the client has no stream to guard";
    attach();
    // A new connection is a new stream.
    connect(client, &QXmppClient::stateChanged, this, [this](QXmppClient::State state) {
        // Each new connection gets a fresh meter and empty buffers. Bumping the generation makes
        // any slice timer from the old connection do nothing.
        if (state != QXmppClient::ConnectingState)
            return;
        m_Meter.reset();
        m_Refused = false;
        m_Held.clear();
        m_Line.clear();
        m_Scheduled = false;
        ++m_Generation;
        attach();
    });
}

void XmppStreamGuard::attach()
{
    QSslSocket* socket = m_Stream ? m_Stream->socket() : nullptr;
    // No work when the socket is unchanged; the old socket's connections to the guard are dropped
    // before a new one is taken.
    if (socket == m_Socket)
        return;
    if (m_Socket)
        m_Socket->disconnect(this);
    m_Socket = socket;
    if (!socket)
        return;
    // Connections are called in the order they were made: the guard's
    // first, then QXmpp's own reading.
    QObject::disconnect(socket, SIGNAL(readyRead()), m_Stream, nullptr);
    connect(socket, &QIODevice::readyRead, this, &XmppStreamGuard::onReadyRead);
    if (!QObject::connect(socket, SIGNAL(readyRead()), m_Stream, SLOT(_q_socketReadyRead())))
        LOG_ERROR() << "XMPP: the stream's reading could not be put behind its guard";
}

void XmppStreamGuard::onReadyRead()
{
    if (!m_Socket)
        return;
    // Everything is taken from the socket; the whole stanzas are put back
    // for QXmpp's reading, which follows, a slice at a time.
    const QByteArray fresh = m_Socket->readAll();
    // After a refusal, bytes are still drained from the socket but dropped.
    if (m_Refused || fresh.isEmpty())
        return;
    XmlStreamMeter::Marks marks;
    const QString problem = m_Meter.feed(fresh, nullptr, &marks);
    QVector<qint64>& ends = marks.stanzaEnds;
    if (!problem.isEmpty()) {
        m_Refused = true;
        m_Held.clear();
        m_Line.clear();
        LOG_WARNING() << "XMPP: the server sent " << problem << "; the connection is closed";
        emit refused(problem);
        // The socket is aborted on the next pass, not inside its own signal; the captured pointer
        // is checked in case the socket is gone by then.
        QTimer::singleShot(0, m_Socket, [socket = m_Socket] {
            if (socket)
                socket->abort();
        });
        return;
    }
    const qint64 before = m_Held.size();
    m_Held += fresh;
    if (!ends.isEmpty()) {
        // Offsets count from the start of the new bytes and are moved past what was held. For
        // example, 100 held bytes and a stanza ending at 40 give an end of 140.
        for (qint64& end : ends)
            end += before;
        queue(m_Held.left(int(ends.last())), ends);
        // What remains is the start of a stanza not yet whole.
        m_Held.remove(0, int(ends.last()));
    }
    // Giving a slice now lets QXmpp's slot, which runs next in this signal, read it.
    if (!m_Scheduled)
        giveNext(true);
}

void XmppStreamGuard::queue(const QByteArray& stanzas, const QVector<qint64>& ends)
{
    QByteArray slice;
    qint64 from = 0;
    // Consecutive stanzas are packed up to SliceBytes. For example, stanzas of 10 KiB and 8 KiB go
    // in two slices. A stanza over SliceBytes first flushes the pending slice and then goes
    // through sliceRoster, which returns anything other than a roster unchanged.
    for (const qint64 end : ends) {
        const QByteArray stanza = stanzas.mid(int(from), int(end - from));
        from = end;
        if (stanza.size() > SliceBytes) {
            if (!slice.isEmpty())
                m_Line.append(std::exchange(slice, QByteArray()));
            m_Line.append(sliceRoster(stanza));
            continue;
        }
        if (!slice.isEmpty() && slice.size() + stanza.size() > SliceBytes)
            m_Line.append(std::exchange(slice, QByteArray()));
        slice += stanza;
    }
    if (!slice.isEmpty())
        m_Line.append(slice);
}

void XmppStreamGuard::giveNext(bool now)
{
    m_Scheduled = false;
    if (!m_Socket || m_Line.isEmpty())
        return;
    const QByteArray slice = m_Line.takeFirst();
    // Bytes are pushed back last first, because each ungetChar goes in front of the previous one.
    // Pushing "b" and then "a" reads back as "ab".
    for (int i = slice.size() - 1; i >= 0; --i)
        m_Socket->ungetChar(slice.at(i));
    if (!m_Line.isEmpty()) {
        m_Scheduled = true;
        // The timer does nothing if the connection changed or the guard's own readyRead already
        // gave the next slice.
        QTimer::singleShot(0, this, [this, generation = m_Generation] {
            if (generation == m_Generation && m_Scheduled)
                giveNext(false);
        });
    }
    // Outside the signal no readyRead follows, so QXmpp's read slot is called directly.
    if (!now && m_Stream)
        QMetaObject::invokeMethod(m_Stream, "_q_socketReadyRead");
}

QList<QByteArray> XmppStreamGuard::sliceRoster(const QByteArray& stanza, int sliceBytes)
{
    // The places of the roster's parts: the query's start tag and the end
    // of each contact. A meter of its own reads them, linear in the bytes.
    static const QByteArray stream = "<stream:stream>";
    // Its own meter is fed a stream tag first, so the stanza sits at depth 2. The size limit is
    // set one above the stanza's size so it cannot trip.
    XmlStreamMeter meter;
    meter.maxStanzaBytes = stanza.size() + 1;
    XmlStreamMeter::Marks marks;
    // The stanza must be exactly one stanza ending at its last byte, with one child and at least
    // two elements inside it; otherwise it is returned unchanged.
    if (!meter.feed(stream).isEmpty() || !meter.feed(stanza, nullptr, &marks).isEmpty() || marks.stanzaEnds.size() != 1
        || marks.stanzaEnds.last() != stanza.size() || marks.childStarts.size() != 1 || marks.grandchildEnds.size() < 2)
        return {stanza};
    // queryEnd is just past the query's start tag, and itemsEnd is just past the last contact.
    const int queryEnd = int(marks.childStarts.first());
    const int itemsEnd = int(marks.grandchildEnds.last());
    const QByteArray head = stanza.left(queryEnd);
    const QByteArray tail = stanza.mid(itemsEnd);
    // Nothing but a roster result: the iq and its query, as a document
    // without the contacts.
    static const QRegularExpression ending(QStringLiteral("^\\s*</query\\s*>\\s*</iq\\s*>\\s*$"));
    if (!ending.match(QString::fromUtf8(tail)).hasMatch())
        return {stanza};
    // Parsing only the head and tail checks that the first element is an iq result and that every
    // other element is a roster query.
    QXmlStreamReader reader(head + tail);
    int iqEnd = -1;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (iqEnd < 0) {
            if (reader.name() != QLatin1String("iq")
                || reader.attributes().value(QLatin1String("type")) != QLatin1String("result"))
                return {stanza};
            // The offset just past the iq's start tag limits the id search to that tag.
            iqEnd = int(reader.characterOffset());
        } else if (reader.name() != QLatin1String("query")
                   || reader.namespaceUri() != QLatin1String("jabber:iq:roster")) {
            return {stanza};
        }
    }
    if (reader.hasError() || iqEnd < 0)
        return {stanza};
    // The slices before the last answer no query of QXmpp's: an id of
    // their own. (The iq's start tag is ASCII up to its id.)
    static const QRegularExpression idAttribute(QStringLiteral("\\sid\\s*=\\s*['\"]"));
    QByteArray sliceHead = head;
    const QRegularExpressionMatch id = idAttribute.match(QString::fromLatin1(head));
    // The prefix goes right after the opening quote, so id='r1' becomes id='tavo-slice-r1'. With
    // no id, the head stays as it is.
    if (id.hasMatch() && id.capturedEnd() <= iqEnd)
        sliceHead.insert(id.capturedEnd(), "tavo-slice-");
    QList<QByteArray> slices;
    qint64 from = queryEnd;
    for (int i = 0; i < marks.grandchildEnds.size(); ++i) {
        const qint64 end = marks.grandchildEnds.at(i);
        const bool last = i == marks.grandchildEnds.size() - 1;
        // Contacts collect until a slice reaches sliceBytes. For example, with a limit of 16384
        // and ten 5000-byte contacts, slices hold 4, 4 and 2. The last slice always keeps the
        // original head.
        if (!last && end - from < sliceBytes)
            continue;
        slices.append((last ? head : sliceHead) + stanza.mid(int(from), int(end - from)) + tail);
        from = end;
    }
    return slices;
}

} // namespace Xmpp
} // namespace Vyx
