#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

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

    // Places in the bytes fed, as counts of the bytes up to them.
    struct Marks
    {
        QVector<qint64> stanzaEnds;     // the end of every stanza (and of the stream's start tag)
        QVector<qint64> childStarts;    // the end of the start tag of a stanza's child
        QVector<qint64> grandchildEnds; // the end of an element inside a stanza's child
    };

    // Empty while the stream stays within the limits; else what went
    // beyond them (and every later call gives the same). `whole`, when
    // given, is set to how many of the bytes lead up to the last place
    // between two stanzas (0 when none in them is such a place); `marks`,
    // when given, get the places in the bytes.
    QString feed(const char* data, qint64 size, qint64* whole = nullptr, Marks* marks = nullptr);
    QString feed(const QByteArray& data, qint64* whole = nullptr, Marks* marks = nullptr)
    {
        return feed(data.constData(), data.size(), whole, marks);
    }
    // A new stream (a new connection).
    void reset();

    int depth() const { return m_Depth; }

private:
    enum State { Text, Open, StartName, Attributes, Quoted, EndTag, Instruction, Declaration, Comment, CData };
    void startElement();
    void endElement();

    State m_State = Text;
    int m_Depth = 0;
    // What the character just read ended.
    bool m_Ended = false;           // a stanza
    bool m_ChildStarted = false;    // the start tag of a stanza's child
    bool m_GrandchildEnded = false; // an element inside a stanza's child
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
// growing with the square of its size. It is given at most `SliceBytes` of
// them in a pass of the event loop (or one stanza when that is larger): a
// flood of stanzas read at once is parsed and handled over several passes.
// A roster larger than that (the answer to the roster's query, of
// thousands of contacts) is handed on in slices of contacts, each a roster
// result of its own in a pass of its own, the last one with the query's id
// (QXmpp's roster manager keeps the contacts of every roster result, and
// tells the roster received at the one that answers its query). A stream
// beyond the limits is not given to QXmpp: `refused` tells why, and the
// connection is cut on the next pass of the event loop.
class XmppStreamGuard : public QObject
{
    Q_OBJECT

public:
    explicit XmppStreamGuard(QXmppClient* client, QObject* parent = nullptr);

    static constexpr int SliceBytes = 16 * 1024;

    XmlStreamMeter& meter() { return m_Meter; }

    // A roster result (whole, in UTF-8) cut into roster results of about
    // `sliceBytes` each, its contacts in order; all but the last with an id
    // of their own. Anything else, or a roster that does not parse: itself.
    static QList<QByteArray> sliceRoster(const QByteArray& stanza, int sliceBytes = SliceBytes);

signals:
    void refused(const QString& why);

private:
    void attach();
    void onReadyRead();
    // Puts the stanzas' bytes in line for QXmpp, in slices.
    void queue(const QByteArray& stanzas, const QVector<qint64>& ends);
    // Gives QXmpp the next slice: `now` from inside the socket's signal,
    // where QXmpp's reading follows; else by calling it.
    void giveNext(bool now);

    QPointer<QXmppOutgoingClient> m_Stream;
    QPointer<QSslSocket> m_Socket;
    XmlStreamMeter m_Meter;
    QByteArray m_Held;        // the start of a stanza not yet whole
    QList<QByteArray> m_Line; // whole stanzas not yet given to QXmpp, a slice each
    bool m_Scheduled = false; // a later pass gives the next slice
    int m_Generation = 0;     // counts the connections
    bool m_Refused = false;
};

} // namespace Xmpp
} // namespace Vyx
