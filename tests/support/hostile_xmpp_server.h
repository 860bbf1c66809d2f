#pragma once

// A small XMPP server on loopback that the test drives, for what a hostile
// server sends: it answers a client's stream like a plain server (SASL
// PLAIN without TLS, any password, resource binding, an empty result to
// every other query) and, at the chosen moment, sends its hostile bytes.
//
//     TestSupport::HostileXmppServer server;
//     server.setAttack(HostileXmppServer::DeepNesting, HostileXmppServer::BeforeSignIn);
//     signIn.serverHost = "127.0.0.1"; signIn.serverPort = server.port();
//
// The attack is made on the first connection only: a client that signs in
// again meets a plain server.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace TestSupport {

class HostileXmppServer : public QObject
{
public:
    enum Attack {
        None,
        Garbage,       // binary bytes instead of a stream, then silence
        Stall,         // the connection is taken and nothing is said
        Endless,       // a stream header, then text without end
        BillionLaughs, // entities that expand to gigabytes
        DeepNesting,   // 200,000 nested elements
        HugeElement,   // one 10 MB element
        HugeRoster,    // the roster asked for, of `count()` contacts (50,000: 5 MB)
        ManySenders,   // `count()` chat messages (20,000), each from a sender of its own
    };
    enum When {
        AtConnect,    // in place of the stream header
        BeforeSignIn, // in the first stream features
        AfterSignIn,  // once the resource is bound, as a message (a huge
                      // roster: as the answer to the roster's query)
        OnDemand,     // when the test calls attackNow() (ManySenders)
    };

    HostileXmppServer()
    {
        m_Server.listen(QHostAddress::LocalHost, 0);
        connect(&m_Server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_Server.nextPendingConnection())
                take(socket);
        });
    }

    quint16 port() const { return m_Server.serverPort(); }
    void setAttack(Attack attack, When when)
    {
        m_Attack = attack;
        m_When = when;
    }
    // How many contacts a huge roster holds, how many messages many senders
    // send.
    void setCount(int count) { m_Count = count; }
    int count() const { return m_Count; }
    int connections() const { return m_Connections; }
    // Sends the attack (OnDemand) to the clients signed in on the first
    // connection.
    void attackNow()
    {
        // A peer lives as long as its socket.
        for (const auto& target : m_Attackable)
            if (target.first)
                attack(target.first, target.second);
    }
    // Bytes of the attack sent so far.
    qint64 attackBytes() const { return m_AttackBytes; }
    // Clients signed in (resource bound).
    int boundClients() const { return m_Bound; }

    static QByteArray payload(Attack attack, int count = 0)
    {
        switch (attack) {
        case HugeRoster: {
            // A third of the contacts in no group, the others in ten groups.
            QByteArray items;
            items.reserve(count * 110);
            for (int i = 1; i <= count; ++i) {
                const QByteArray n = QByteArray::number(i);
                items += "<item jid='member" + n + "@hostile.test' name='Member " + n + "' subscription='both'>";
                if (i % 3)
                    items += "<group>Group " + QByteArray::number(i % 10) + "</group>";
                items += "</item>";
            }
            return items;
        }
        case ManySenders: {
            QByteArray messages;
            messages.reserve(count * 150);
            for (int i = 1; i <= count; ++i) {
                const QByteArray n = QByteArray::number(i);
                messages += "<message from='sender" + n
                            + "@hostile.test/r' to='anna@hostile.test/tavo' type='chat' id='m" + n
                            + "'><body>Hello from sender " + n + "</body></message>";
            }
            return messages;
        }
        case Garbage: {
            QByteArray bytes;
            quint32 x = 2463534242u;
            for (int i = 0; i < 256 * 1024; ++i) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                bytes += char(x & 0xFF);
            }
            return bytes;
        }
        case BillionLaughs: {
            QByteArray doc = "<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
            doc += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
            for (int i = 2; i <= 9; ++i)
                doc += "<!ENTITY lol" + QByteArray::number(i) + " \""
                       + QByteArray("&lol" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
            doc += "]><message><body>&lol9;</body></message>";
            return doc;
        }
        case DeepNesting: return QByteArray("<a>").repeated(200000);
        case HugeElement:
            return "<message from='x@hostile.test' type='chat'><body>" + QByteArray(10 * 1000 * 1000, 'x')
                   + "</body></message>";
        default: return QByteArray();
        }
    }

private:
    struct Peer
    {
        QByteArray received;
        int streams = 0;
        bool authenticated = false;
        bool attacking = false;
    };

    static QByteArray header(int id)
    {
        return "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
               "xmlns:stream='http://etherx.jabber.org/streams' from='hostile.test' id='s"
               + QByteArray::number(id) + "' version='1.0'>";
    }

    void take(QTcpSocket* socket)
    {
        ++m_Connections;
        const bool attack = m_Connections == 1 && m_Attack != None;
        auto* peer = new Peer;
        connect(socket, &QObject::destroyed, this, [peer] { delete peer; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (attack && m_Attack == Stall)
            return;
        if (attack && m_When == AtConnect) {
            this->attack(socket, peer);
            return;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, peer, attack] {
            peer->received += socket->readAll();
            if (peer->attacking)
                return;
            answer(socket, peer, attack);
        });
    }

    void answer(QTcpSocket* socket, Peer* peer, bool attack)
    {
        static const QRegularExpression streamStart(QStringLiteral("<stream:stream[^>]*>"));
        static const QRegularExpression iq(QStringLiteral("<iq[^>]*id=['\"]([^'\"]+)['\"][^>]*>.*?(</iq>|/>)"),
                                           QRegularExpression::DotMatchesEverythingOption);
        for (;;) {
            const QString text = QString::fromUtf8(peer->received);
            QRegularExpressionMatch m = streamStart.match(text);
            if (m.hasMatch()) {
                peer->received.remove(0, m.capturedEnd());
                ++peer->streams;
                QByteArray features = header(m_Connections * 10 + peer->streams) + "<stream:features>";
                if (attack && m_When == BeforeSignIn) {
                    socket->write(features);
                    this->attack(socket, peer);
                    return;
                }
                if (!peer->authenticated)
                    features += "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism>"
                                "</mechanisms>";
                else
                    features += "<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>";
                socket->write(features + "</stream:features>");
                continue;
            }
            const int auth = text.indexOf(QLatin1String("</auth>"));
            if (auth >= 0) {
                peer->received.remove(0, text.left(auth + 7).toUtf8().size());
                peer->authenticated = true;
                socket->write("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
                continue;
            }
            m = iq.match(text);
            if (m.hasMatch()) {
                peer->received.remove(0, text.left(m.capturedEnd()).toUtf8().size());
                const QByteArray id = m.captured(1).toUtf8();
                if (attack && m_Attack == HugeRoster && m.captured(0).contains(QLatin1String("jabber:iq:roster"))
                    && m.captured(0).contains(QLatin1String("get"))) {
                    const QByteArray bytes = "<iq type='result' id='" + id + "'><query xmlns='jabber:iq:roster'>"
                                             + payload(HugeRoster, m_Count) + "</query></iq>";
                    m_AttackBytes += bytes.size();
                    socket->write(bytes);
                    continue;
                }
                if (m.captured(0).contains(QLatin1String("xmpp-bind"))) {
                    socket->write("<iq type='result' id='" + id
                                  + "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>anna@hostile.test/tavo</jid>"
                                    "</bind></iq>");
                    ++m_Bound;
                    if (attack && m_When == OnDemand) {
                        m_Attackable.append({QPointer<QTcpSocket>(socket), peer});
                    }
                    if (attack && m_When == AfterSignIn && m_Attack != HugeRoster) {
                        QPointer<QTcpSocket> guarded(socket);
                        QTimer::singleShot(200, this, [this, guarded, peer] {
                            if (guarded)
                                this->attack(guarded, peer, "<message from='x@hostile.test' type='chat'>");
                        });
                    }
                } else {
                    socket->write("<iq type='result' id='" + id + "'/>");
                }
                continue;
            }
            return;
        }
    }

    void attack(QTcpSocket* socket, Peer* peer, const QByteArray& opening = QByteArray())
    {
        peer->attacking = true;
        if (m_Attack == Endless) {
            socket->write(opening.isEmpty() ? header(0) : opening);
            auto* timer = new QTimer(socket);
            QPointer<QTcpSocket> guarded(socket);
            connect(timer, &QTimer::timeout, socket, [this, guarded, timer] {
                // At most 64 MB, written as fast as the client reads.
                if (!guarded || m_AttackBytes > 64 * 1000 * 1000) {
                    timer->stop();
                    return;
                }
                if (guarded->bytesToWrite() < 256 * 1024) {
                    const QByteArray chunk(64 * 1024, 'z');
                    guarded->write(chunk);
                    m_AttackBytes += chunk.size();
                }
            });
            timer->start(1);
            return;
        }
        // The 10 MB element and the messages are whole messages of their own.
        const bool whole = m_Attack == HugeElement || m_Attack == ManySenders;
        const QByteArray bytes = (whole ? QByteArray() : opening) + payload(m_Attack, m_Count);
        m_AttackBytes += bytes.size();
        socket->write(bytes);
    }

    QTcpServer m_Server;
    Attack m_Attack = None;
    When m_When = AtConnect;
    int m_Connections = 0;
    int m_Bound = 0;
    int m_Count = 50000;
    qint64 m_AttackBytes = 0;
    QList<QPair<QPointer<QTcpSocket>, Peer*>> m_Attackable;
};

} // namespace TestSupport
