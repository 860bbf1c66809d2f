#pragma once

// SIP written by hand over UDP on loopback, for hostile peers and servers:
// RawSipPeer sends requests a test writes itself straight to a SIP core's
// port and keeps what comes back (acknowledging final answers, answering the
// core's own requests); FakeRegistrar answers every REGISTER the way a test
// chooses (or never) and counts them.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

#include <functional>

namespace SipTests {

// The `index`th word of `text` split at `sep` (empty when there is none).
inline QByteArray word(const QByteArray& text, char sep, int index)
{
    return text.split(sep).value(index);
}

// A SIP message as received: its first line, headers and body.
struct SipMessage
{
    QByteArray firstLine;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static SipMessage parse(const QByteArray& datagram)
    {
        SipMessage message;
        const int split = datagram.indexOf("\r\n\r\n");
        const QByteArray head = split < 0 ? datagram : datagram.left(split);
        message.body = split < 0 ? QByteArray() : datagram.mid(split + 4);
        const QList<QByteArray> lines = head.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            if (i == 0) {
                message.firstLine = line;
                continue;
            }
            const int colon = line.indexOf(':');
            if (colon > 0)
                message.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
        return message;
    }
    // The first header of `name` (or its compact form).
    QByteArray header(const QByteArray& name, const QByteArray& compact = QByteArray()) const
    {
        for (const auto& h : headers)
            if (h.first == name || (!compact.isEmpty() && h.first == compact))
                return h.second;
        return QByteArray();
    }
    QList<QByteArray> all(const QByteArray& name, const QByteArray& compact) const
    {
        QList<QByteArray> found;
        for (const auto& h : headers)
            if (h.first == name || h.first == compact)
                found.append(h.second);
        return found;
    }
    bool isResponse() const { return firstLine.startsWith("SIP/2.0 "); }
    int status() const { return isResponse() ? firstLine.mid(8, 3).toInt() : 0; }
    QByteArray method() const { return isResponse() ? QByteArray() : word(firstLine, ' ', 0); }
    QByteArray callId() const { return header("call-id", "i"); }
    QByteArray cseqMethod() const { return word(header("cseq").simplified(), ' ', 1); }
};

// An audio offer of G.711 µ-law from `port`, in its version `version`.
inline QByteArray audioOffer(int port, int version = 1, const QByteArray& direction = "sendrecv")
{
    return QByteArray("v=0\r\no=raw 1 ") + QByteArray::number(version)
           + " IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio " + QByteArray::number(port)
           + " RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=" + direction + "\r\n";
}

// A peer that writes SIP by hand. Every INVITE it sends opens a dialog of
// its own Call-ID; final answers to them are acknowledged as a user agent
// must (so the core stops sending them again).
class RawSipPeer : public QObject
{
public:
    struct Dialog
    {
        QByteArray uri;
        QByteArray from;
        QByteArray to;
        QByteArray branch;
        int cseq = 1;
        int finalStatus = 0;
        QList<int> statuses;
        QByteArray answer;
        QByteArray toWithTag;
    };

    explicit RawSipPeer(QObject* parent = nullptr)
        : QObject(parent)
    {
        m_Socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        connect(&m_Socket, &QUdpSocket::readyRead, this, [this] { read(); });
    }

    quint16 port() const { return m_Socket.localPort(); }
    // Where requests go (the core's SIP port on loopback).
    void setTarget(quint16 port) { m_Target = port; }
    QList<SipMessage> received;
    QHash<QByteArray, Dialog> dialogs;
    int requestsAnswered = 0;

    const Dialog dialog(const QByteArray& callId) const { return dialogs.value(callId); }
    bool hasFinal(const QByteArray& callId) const { return dialogs.value(callId).finalStatus != 0; }
    // The responses to `method` requests of a Call-ID.
    QList<int> statusesOf(const QByteArray& callId, const QByteArray& method) const
    {
        QList<int> found;
        for (const SipMessage& m : received)
            if (m.isResponse() && m.callId() == callId && m.cseqMethod() == method)
                found.append(m.status());
        return found;
    }

    // Sends an INVITE of a new dialog `callId` from `from` (a name-addr,
    // without tag) carrying `body` as SDP.
    void invite(const QByteArray& callId, const QByteArray& from, const QByteArray& body,
                const QByteArray& contentType = "application/sdp")
    {
        Dialog d;
        d.uri = "sip:bob@127.0.0.1:" + QByteArray::number(m_Target);
        d.from = from + ";tag=f" + callId.toHex();
        d.to = "<sip:bob@tavo.test>";
        d.branch = "z9hG4bK" + callId.toHex().left(24) + "1";
        dialogs.insert(callId, d);
        send(request("INVITE", d.uri, d.branch, d.from, d.to, callId, 1, body, contentType));
    }
    // Sends a re-INVITE in the dialog (after it was answered).
    void reinvite(const QByteArray& callId, const QByteArray& body)
    {
        Dialog& d = dialogs[callId];
        ++d.cseq;
        d.branch = "z9hG4bK" + callId.toHex().left(24) + QByteArray::number(d.cseq);
        send(request("INVITE", d.uri, d.branch, d.from, d.toWithTag, callId, d.cseq, body, "application/sdp"));
    }
    void cancel(const QByteArray& callId)
    {
        const Dialog d = dialogs.value(callId);
        send(request("CANCEL", d.uri, d.branch, d.from, d.to, callId, 1, QByteArray(), QByteArray()));
    }
    // A request outside any dialog (OPTIONS, a BYE of an unknown dialog).
    void lone(const QByteArray& method, const QByteArray& callId)
    {
        const QByteArray uri = "sip:bob@127.0.0.1:" + QByteArray::number(m_Target);
        send(request(method, uri, "z9hG4bK" + callId.toHex().left(24) + method, "<sip:raw@127.0.0.1>;tag=lone",
                     method == "BYE" ? QByteArray("<sip:bob@tavo.test>;tag=nobody") : QByteArray("<sip:bob@tavo.test>"),
                     callId, 1, QByteArray(), QByteArray()));
    }
    void send(const QByteArray& datagram) { m_Socket.writeDatagram(datagram, QHostAddress::LocalHost, m_Target); }
    // An OPTIONS whose answer tells that the core read all sent before it.
    QByteArray ping()
    {
        const QByteArray callId = "ping-" + QByteArray::number(++m_Pings);
        lone("OPTIONS", callId);
        return callId;
    }

private:
    QByteArray request(const QByteArray& method, const QByteArray& uri, const QByteArray& branch,
                       const QByteArray& from, const QByteArray& to, const QByteArray& callId, int cseq,
                       const QByteArray& body, const QByteArray& contentType) const
    {
        QByteArray out = method + ' ' + uri + " SIP/2.0\r\n";
        out += "Via: SIP/2.0/UDP 127.0.0.1:" + QByteArray::number(port()) + ";branch=" + branch + ";rport\r\n";
        out += "Max-Forwards: 70\r\nFrom: " + from + "\r\nTo: " + to + "\r\nCall-ID: " + callId + "\r\n";
        out += "CSeq: " + QByteArray::number(cseq) + ' ' + method + "\r\n";
        out += "Contact: <sip:raw@127.0.0.1:" + QByteArray::number(port()) + ">\r\n";
        if (!contentType.isEmpty())
            out += "Content-Type: " + contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        return out;
    }

    void read()
    {
        while (m_Socket.hasPendingDatagrams()) {
            QByteArray datagram(int(m_Socket.pendingDatagramSize()), Qt::Uninitialized);
            QHostAddress sender;
            quint16 senderPort = 0;
            m_Socket.readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
            const SipMessage message = SipMessage::parse(datagram);
            received.append(message);
            if (message.isResponse())
                took(message);
            else
                answer(message, sender, senderPort);
        }
    }

    void took(const SipMessage& response)
    {
        const QByteArray callId = response.callId();
        if (!dialogs.contains(callId) || response.cseqMethod() != "INVITE")
            return;
        Dialog& d = dialogs[callId];
        d.statuses.append(response.status());
        if (response.status() < 200)
            return;
        d.finalStatus = response.status();
        d.toWithTag = response.header("to", "t");
        const int cseq = word(response.header("cseq").simplified(), ' ', 0).toInt();
        if (response.status() >= 300) {
            // The ACK of a refusal belongs to the INVITE's transaction.
            send(request("ACK", d.uri, d.branch, d.from, d.toWithTag, callId, cseq, QByteArray(), QByteArray()));
        } else {
            d.answer = response.body;
            send(request("ACK", d.uri, "z9hG4bKack" + QByteArray::number(++m_Acks), d.from, d.toWithTag, callId, cseq,
                         QByteArray(), QByteArray()));
        }
    }

    // Answers the core's requests: 200 to each but ACK (an INVITE of the
    // core gets this peer's offer back as the answer).
    void answer(const SipMessage& request, const QHostAddress& sender, quint16 senderPort)
    {
        if (request.method() == "ACK" || request.method().isEmpty())
            return;
        ++requestsAnswered;
        QByteArray body;
        if (request.method() == "INVITE")
            body = audioOffer(40000, 100 + requestsAnswered);
        QByteArray out = "SIP/2.0 200 OK\r\n";
        for (const QByteArray& via : request.all("via", "v"))
            out += "Via: " + via + "\r\n";
        QByteArray to = request.header("to", "t");
        if (!to.contains(";tag="))
            to += ";tag=raw";
        out += "From: " + request.header("from", "f") + "\r\nTo: " + to + "\r\nCall-ID: " + request.callId()
               + "\r\nCSeq: " + request.header("cseq") + "\r\n";
        out += "Contact: <sip:raw@127.0.0.1:" + QByteArray::number(port()) + ">\r\n";
        if (!body.isEmpty())
            out += "Content-Type: application/sdp\r\n";
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        m_Socket.writeDatagram(out, sender, senderPort);
    }

    QUdpSocket m_Socket;
    quint16 m_Target = 0;
    int m_Pings = 0;
    int m_Acks = 0;
};

// A registrar on loopback that answers every REGISTER as `reply` makes its
// answer (an empty answer: none at all), counting them.
class FakeRegistrar : public QObject
{
public:
    // Makes the answer's first line and extra headers from the count of
    // REGISTERs so far (1 for the first).
    using Reply = std::function<QByteArray(int count)>;

    explicit FakeRegistrar(Reply reply, QObject* parent = nullptr)
        : QObject(parent)
        , m_Reply(std::move(reply))
    {
        m_Socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        connect(&m_Socket, &QUdpSocket::readyRead, this, [this] { read(); });
    }
    quint16 port() const { return m_Socket.localPort(); }
    int registers = 0;

private:
    void read()
    {
        while (m_Socket.hasPendingDatagrams()) {
            QByteArray datagram(int(m_Socket.pendingDatagramSize()), Qt::Uninitialized);
            QHostAddress sender;
            quint16 senderPort = 0;
            m_Socket.readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
            const SipMessage request = SipMessage::parse(datagram);
            if (request.method() != "REGISTER")
                continue;
            const QByteArray head = m_Reply(++registers);
            if (head.isEmpty())
                continue;
            QByteArray out = head;
            for (const QByteArray& via : request.all("via", "v"))
                out += "Via: " + via + "\r\n";
            out += "From: " + request.header("from", "f") + "\r\nTo: " + request.header("to", "t")
                   + ";tag=registrar\r\nCall-ID: " + request.callId() + "\r\nCSeq: " + request.header("cseq")
                   + "\r\nContent-Length: 0\r\n\r\n";
            m_Socket.writeDatagram(out, sender, senderPort);
        }
    }

    Reply m_Reply;
    QUdpSocket m_Socket;
};

} // namespace SipTests
