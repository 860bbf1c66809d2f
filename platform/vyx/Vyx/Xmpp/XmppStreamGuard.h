#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QSslSocket;
class QXmppClient;
class QXmppOutgoingClient;

namespace Vyx {
namespace Xmpp {

// Reads an XML stream as it arrives, a piece at a time, and tells when it
// goes beyond what a client takes in: elements nested deeper than
// `maxDepth` (the stream's own element counts), one stanza (a child of the
// stream, with what came before it since the last one) longer than
// `maxStanzaBytes`, or a document type declaration (entities, which XMPP
// does not allow). Linear in the bytes; keeps no copy of them.
class XmlStreamMeter
{
public:
    static constexpr int DefaultMaxDepth = 256;
    static constexpr qint64 DefaultMaxStanzaBytes = 1024 * 1024;

    int maxDepth = DefaultMaxDepth;
    qint64 maxStanzaBytes = DefaultMaxStanzaBytes;

    // Empty while the stream stays within the limits; else what went
    // beyond them (and every later call gives the same). `whole`, when
    // given, is set to how many of the bytes lead up to the last place
    // between two stanzas (0 when none in them is such a place).
    QString feed(const char* data, qint64 size, qint64* whole = nullptr);
    QString feed(const QByteArray& data, qint64* whole = nullptr) { return feed(data.constData(), data.size(), whole); }
    // A new stream (a new connection).
    void reset();

    int depth() const { return m_Depth; }

private:
    enum State { Text, Open, StartName, Attributes, Quoted, EndTag, Instruction, Declaration, Comment, CData };
    void startElement();
    void endElement();

    State m_State = Text;
    int m_Depth = 0;
    qint64 m_StanzaBytes = 0;
    char m_Quote = 0;
    bool m_SelfClosing = false; // a "/" was the last character of the start tag
    QByteArray m_Name;          // the start tag's name (its first characters)
    QByteArray m_Ending;        // the last characters of a comment, instruction or CDATA section
    QByteArray m_Declaration;   // what follows "<!" until it is known
    QString m_Problem;
};

// Stands between a QXmppClient's socket and QXmpp: every piece of the
// stream the server sends goes through an XmlStreamMeter before QXmpp reads
// it (QXmpp 1.4 parses each stanza with QDom, with no bound on depth or
// size). QXmpp is given whole stanzas only: it parses what it has buffered
// again at every read, so a stanza that came in many pieces cost it time
// growing with the square of its size. A stream beyond the limits is not
// given to QXmpp: `refused` tells why, and the connection is cut on the
// next pass of the event loop.
class XmppStreamGuard : public QObject
{
    Q_OBJECT

public:
    explicit XmppStreamGuard(QXmppClient* client, QObject* parent = nullptr);

    XmlStreamMeter& meter() { return m_Meter; }

signals:
    void refused(const QString& why);

private:
    void attach();
    void onReadyRead();

    QPointer<QXmppOutgoingClient> m_Stream;
    QPointer<QSslSocket> m_Socket;
    XmlStreamMeter m_Meter;
    QByteArray m_Held; // the start of a stanza not yet whole
    bool m_Refused = false;
};

} // namespace Xmpp
} // namespace Vyx
