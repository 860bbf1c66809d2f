#include "XmppStreamGuard.h"

#include <Hyl/Core/Logging/Log.h>

#include <QSslSocket>
#include <QTimer>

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
    ending += c;
    if (ending.size() > 3)
        ending.remove(0, ending.size() - 3);
}

} // namespace

void XmlStreamMeter::reset()
{
    m_State = Text;
    m_Depth = 0;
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
        return;
    }
    ++m_Depth;
    if (m_Depth > maxDepth)
        m_Problem = QStringLiteral("elements nested more than %1 levels deep").arg(maxDepth);
}

void XmlStreamMeter::endElement()
{
    if (m_Depth > 0)
        --m_Depth;
    if (m_Depth <= 1)
        m_StanzaBytes = 0; // a stanza ended
}

QString XmlStreamMeter::feed(const char* data, qint64 size, qint64* whole)
{
    if (whole)
        *whole = 0;
    for (qint64 i = 0; i < size && m_Problem.isEmpty(); ++i) {
        const char c = data[i];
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
                else if (m_Depth <= 1)
                    m_StanzaBytes = 0; // an empty stanza ended
            } else if (c == '/') {
                m_SelfClosing = true;
                m_State = Attributes;
            } else if (isBlank(c)) {
                m_State = Attributes;
            } else if (m_State == StartName) {
                if (m_Name.size() < 32)
                    m_Name += c;
            } else {
                m_SelfClosing = false;
                if (c == '"' || c == '\'') {
                    m_Quote = c;
                    m_State = Quoted;
                }
            }
            break;
        case Quoted:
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
        if (whole && m_State == Text && m_Depth <= 1)
            *whole = i + 1;
    }
    return m_Problem;
}

XmppStreamGuard::XmppStreamGuard(QXmppClient* client, QObject* parent)
    : QObject(parent)
    , m_Stream(client->findChild<QXmppOutgoingClient*>())
{
    if (!m_Stream)
        LOG_ERROR() << "XMPP: the client has no stream to guard";
    attach();
    // A new connection is a new stream.
    connect(client, &QXmppClient::stateChanged, this, [this](QXmppClient::State state) {
        if (state != QXmppClient::ConnectingState)
            return;
        m_Meter.reset();
        m_Refused = false;
        m_Held.clear();
        attach();
    });
}

void XmppStreamGuard::attach()
{
    QSslSocket* socket = m_Stream ? m_Stream->socket() : nullptr;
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
    // Everything is taken from the socket; what leads up to the end of the
    // last whole stanza is put back for QXmpp's reading, which follows.
    const QByteArray fresh = m_Socket->readAll();
    if (m_Refused || fresh.isEmpty())
        return;
    qint64 whole = 0;
    const QString problem = m_Meter.feed(fresh, &whole);
    if (!problem.isEmpty()) {
        m_Refused = true;
        m_Held.clear();
        LOG_WARNING() << "XMPP: the server sent " << problem << "; the connection is closed";
        emit refused(problem);
        QTimer::singleShot(0, m_Socket, [socket = m_Socket] {
            if (socket)
                socket->abort();
        });
        return;
    }
    m_Held += fresh;
    const int given = m_Held.size() - int(fresh.size() - whole);
    for (int i = given - 1; i >= 0; --i)
        m_Socket->ungetChar(m_Held.at(i));
    m_Held.remove(0, given);
}

} // namespace Xmpp
} // namespace Vyx
