// The loopback SIP registrar the calls back end's tests stand on: it asks
// for digest credentials and takes only the right ones, keeps the
// registrations, answers calls to absent and unknown users as such, relays
// a call to where the callee registered with itself on the route, comes
// back on the same port after a restart, speaks TLS with a certificate of
// the test's authority where asked, and leaves no folder behind.

#include "kamailio_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

using TestSupport::KamailioFixture;

namespace {

QByteArray md5(const QByteArray& text)
{
    // The hash is returned as lowercase hex, the form in which digest authentication combines and
    // compares its hashes.
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// A SIP user agent of a few lines over UDP on 127.0.0.1: sends requests,
// answers a digest challenge once, and reads what arrives.
class RawAgent
{
public:
    // Binding to port 0 lets the system choose a free loopback port, which port() then reports.
    // The registrar is held by reference, so it must outlive the agent.
    RawAgent(const KamailioFixture& registrar, const QString& user, const QString& password)
        : m_Registrar(registrar)
        , m_User(user)
        , m_Password(password)
    {
        m_Socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
    }

    quint16 port() const { return m_Socket.localPort(); }

    // The next message that arrives within 5 s (empty: none).
    QByteArray receive()
    {
        // A datagram already queued is read without waiting. Otherwise the agent waits up to 5 s,
        // and an empty result means nothing came.
        if (!m_Socket.hasPendingDatagrams() && !m_Socket.waitForReadyRead(5000))
            return QByteArray();
        QByteArray datagram(int(m_Socket.pendingDatagramSize()), '\0');
        m_Socket.readDatagram(datagram.data(), datagram.size());
        return datagram;
    }

    // The final status of a request, challenged once with the agent's
    // credentials; provisional answers are read past.
    int send(const QByteArray& method, const QString& to, const QByteArray& body = QByteArray())
    {
        // REGISTER is addressed to the domain itself; any other method goes to the callee at the
        // domain. For example, INVITE to bob gives sip: + bob + @ + domain.
        const QByteArray uri = method == "REGISTER" ? "sip:" + KamailioFixture::domain().toUtf8()
                                                    : "sip:" + to.toUtf8() + "@" + KamailioFixture::domain().toUtf8();
        QByteArray authorization;
        // There are at most two sends: the first without credentials, the second with the answer
        // to a 401 or 407.
        for (int attempt = 0; attempt < 2; ++attempt) {
            transmit(request(method, uri, to, authorization, body));
            QByteArray answer;
            int status = 0;
            // Provisional 1xx answers are skipped. An empty read gives status 0, which also ends
            // the loop.
            do {
                answer = receive();
                status = statusOf(answer);
            } while (status > 0 && status < 200);
            // Any status other than a challenge is returned as it stands, and so is a second
            // challenge. A status of 0 means no final answer came within 5 s.
            if ((status != 401 && status != 407) || attempt == 1)
                return status;
            authorization = answerChallenge(answer, method, uri, status);
        }
        return 0;
    }

    static int statusOf(const QByteArray& message)
    {
        // Only a status line at the very start counts, so a request such as a relayed INVITE gives
        // 0.
        static const QRegularExpression line(QStringLiteral("^SIP/2.0 (\\d{3}) "));
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(message));
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }

private:
    QByteArray request(const QByteArray& method, const QByteArray& uri, const QString& to,
                       const QByteArray& authorization, const QByteArray& body)
    {
        // From is always the agent's own address. To is the agent's own address for REGISTER and
        // the request URI otherwise.
        const QByteArray self = "sip:" + m_User.toUtf8() + "@" + KamailioFixture::domain().toUtf8();
        const QByteArray target = method == "REGISTER" ? self : uri;
        const QByteArray contact = "<sip:" + m_User.toUtf8() + "@127.0.0.1:" + QByteArray::number(port()) + ">";
        QByteArray text = method + " " + uri + " SIP/2.0\r\n";
        // The sequence is incremented here, before the CSeq line reads it. The challenged retry
        // therefore gets a new branch and a CSeq one higher, while the From tag and Call-ID, both
        // taken from the port, stay the same.
        text += "Via: SIP/2.0/UDP 127.0.0.1:" + QByteArray::number(port()) + ";rport;branch=z9hG4bK"
                + QByteArray::number(++m_Sequence) + "x" + QByteArray::number(m_Socket.localPort()) + "\r\n";
        text += "Max-Forwards: 70\r\n";
        text += "From: <" + self + ">;tag=" + QByteArray::number(port()) + "\r\n";
        text += "To: <" + target + ">\r\n";
        text += "Call-ID: " + method + QByteArray::number(port()) + "@127.0.0.1\r\n";
        text += "CSeq: " + QByteArray::number(m_Sequence) + " " + method + "\r\n";
        text += "Contact: " + contact + "\r\n";
        if (method == "REGISTER")
            text += "Expires: 300\r\n";
        // On the first try this is empty; on the retry it is a full header line ending in CRLF,
        // built by answerChallenge.
        text += authorization;
        if (!body.isEmpty())
            text += "Content-Type: application/sdp\r\n";
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        Q_UNUSED(to)
        return text;
    }

    void transmit(const QByteArray& message)
    {
        // Every request goes to the registrar's UDP port on loopback. The port is read at each
        // send, so it follows whatever the registrar reports at that moment.
        m_Socket.writeDatagram(message, QHostAddress::LocalHost, m_Registrar.port());
    }

    // Builds the MD5 digest: HA1 over user, realm and password, HA2 over method and URI, then the
    // response over HA1, nonce and HA2. When the challenge offers qop, the nonce count, client
    // nonce and "auth" go between the nonce and HA2.
    QByteArray answerChallenge(const QByteArray& answer, const QByteArray& method, const QByteArray& uri, int status)
    {
        // Reads a quoted parameter from the challenge; a missing parameter gives an empty value.
        const auto field = [&answer](const char* name) {
            const QRegularExpression pattern(QStringLiteral("%1=\"([^\"]*)\"").arg(QLatin1String(name)));
            return pattern.match(QString::fromUtf8(answer)).captured(1).toUtf8();
        };
        const QByteArray realm = field("realm");
        const QByteArray nonce = field("nonce");
        // qop is detected anywhere in the challenge and is always answered as qop=auth.
        const bool qop = answer.contains("qop=");
        const QByteArray ha1 = md5(m_User.toUtf8() + ":" + realm + ":" + m_Password.toUtf8());
        const QByteArray ha2 = md5(method + ":" + uri);
        // The client nonce is fixed and the nonce count is always 00000001, since each send
        // answers at most one challenge.
        const QByteArray cnonce = "0a4f113b";
        const QByteArray response = qop ? md5(ha1 + ":" + nonce + ":00000001:" + cnonce + ":auth:" + ha2)
                                        : md5(ha1 + ":" + nonce + ":" + ha2);
        // A 407 is answered with Proxy-Authorization and a 401 with Authorization.
        QByteArray header = status == 407 ? "Proxy-Authorization" : "Authorization";
        header += ": Digest username=\"" + m_User.toUtf8() + "\", realm=\"" + realm + "\", nonce=\"" + nonce
                  + "\", uri=\"" + uri + "\", response=\"" + response + "\", algorithm=MD5";
        if (qop)
            header += ", qop=auth, nc=00000001, cnonce=\"" + cnonce + "\"";
        return header + "\r\n";
    }

    const KamailioFixture& m_Registrar;
    QString m_User;
    QString m_Password;
    QUdpSocket m_Socket;
    // Counts the requests this agent has sent and feeds both the Via branch and the CSeq.
    int m_Sequence = 0;
};

// A minimal SDP offer: PCMU on payload type 0, audio port 40000 on loopback.
const QByteArray Offer = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                         "m=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";

} // namespace

class TestKamailioFixture : public QObject
{
    Q_OBJECT

private slots:
    // The registrar is started for each test function, and the test is skipped with the reason if
    // it cannot start.
    void init()
    {
        QString why;
        if (!m_Registrar.start(&why))
            QSKIP(qPrintable(why));
    }
    void cleanup() { m_Registrar.stop(); }

    // Carol is a valid user, as restartsOnTheSamePort shows, so her empty password must be refused
    // like a wrong one. Mallory is not a user at all, yet she also gets 401 rather than a
    // different answer.
    void registersOnlyTheRightCredentials_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("alice") << "alice"
                               << "alice-secret" << 200;
        QTest::newRow("bob") << "bob"
                             << "bob-secret" << 200;
        QTest::newRow("wrong password") << "alice"
                                        << "bob-secret" << 401;
        QTest::newRow("empty password") << "carol"
                                        << "" << 401;
        QTest::newRow("unknown user") << "mallory"
                                      << "mallory-secret" << 401;
    }
    void registersOnlyTheRightCredentials()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, status);
        RawAgent agent(m_Registrar, user, password);
        QCOMPARE(agent.send("REGISTER", user), status);
        // Each refusal must also be logged against the user's address.
        if (status != 200)
            QVERIFY(m_Registrar.logText().contains(QStringLiteral("registration of sip:%1@").arg(user)));
    }

    // Bob is a known user but is not registered in this test, which gives 480. Dave is not among
    // this registrar's users, which gives 404.
    void answersCallsToAbsentAndUnknownUsers_data()
    {
        QTest::addColumn<QString>("callee");
        QTest::addColumn<int>("status");
        QTest::newRow("known, not registered") << "bob" << 480;
        QTest::newRow("unknown") << "dave" << 404;
    }
    void answersCallsToAbsentAndUnknownUsers()
    {
        QFETCH(QString, callee);
        QFETCH(int, status);
        RawAgent alice(m_Registrar, QStringLiteral("alice"), QStringLiteral("alice-secret"));
        QCOMPARE(alice.send("INVITE", callee, Offer), status);
    }

    // A caller with the wrong password is challenged with 407. The retry with the same wrong
    // credentials gets 407 again, and that second status is what send returns.
    void refusesACallerWithoutCredentials()
    {
        RawAgent mallory(m_Registrar, QStringLiteral("alice"), QStringLiteral("not-alice"));
        QCOMPARE(mallory.send("INVITE", QStringLiteral("bob"), Offer), 407);
    }

    void relaysACallToWhereTheCalleeRegistered()
    {
        RawAgent bob(m_Registrar, QStringLiteral("bob"), QStringLiteral("bob-secret"));
        QCOMPARE(bob.send("REGISTER", QStringLiteral("bob")), 200);
        RawAgent alice(m_Registrar, QStringLiteral("alice"), QStringLiteral("alice-secret"));
        // Alice's INVITE is challenged, then relayed; her side reads only
        // the provisional answer, bob's side gets the request itself.
        alice.send("INVITE", QStringLiteral("bob"), Offer);
        QByteArray invite;
        // Up to five datagrams are read on bob's socket, and anything that is not the INVITE is
        // passed over.
        for (int i = 0; i < 5 && !invite.startsWith("INVITE "); ++i)
            invite = bob.receive();
        // The relayed request must target bob's registered contact with his port and carry the
        // registrar's Record-Route. Alice's Proxy-Authorization must not be passed on.
        QVERIFY2(invite.startsWith("INVITE sip:bob@127.0.0.1:" + QByteArray::number(bob.port())), invite.constData());
        QVERIFY2(invite.contains("Record-Route: <sip:127.0.0.1:" + QByteArray::number(m_Registrar.port())),
                 invite.constData());
        QVERIFY(!invite.contains("Proxy-Authorization"));
    }

    void restartsOnTheSamePort()
    {
        const quint16 port = m_Registrar.port();
        m_Registrar.stop();
        QVERIFY(!m_Registrar.isRunning());
        // Nothing answers a registration while it is stopped.
        RawAgent early(m_Registrar, QStringLiteral("carol"), QStringLiteral("carol-secret"));
        QCOMPARE(early.send("REGISTER", QStringLiteral("carol")), 0);
        QString why;
        QVERIFY2(m_Registrar.restart(&why), qPrintable(why));
        // The restarted registrar must report the port it had before it was stopped, and carol
        // must then register on it.
        QCOMPARE(m_Registrar.port(), port);
        RawAgent carol(m_Registrar, QStringLiteral("carol"), QStringLiteral("carol-secret"));
        QCOMPARE(carol.send("REGISTER", QStringLiteral("carol")), 200);
    }

    // A fixture of its own with one user whose name holds a dot, a dash and an underscore, and
    // whose password holds a space. The default user alice is then refused, which shows the list
    // given replaces the defaults.
    void takesTheUsersItIsGivenAndLeavesNoFolder()
    {
        QString folder;
        {
            KamailioFixture own;
            own.setUsers({{QStringLiteral("x.y-z_1"), QStringLiteral("p4ss word")}});
            QString why;
            QVERIFY2(own.start(&why), qPrintable(why));
            folder = own.folder();
            QVERIFY(folder.startsWith(QDir::homePath()));
            QVERIFY(QFileInfo(folder + QStringLiteral("/kamailio.cfg")).isFile());
            RawAgent user(own, QStringLiteral("x.y-z_1"), QStringLiteral("p4ss word"));
            QCOMPARE(user.send("REGISTER", QStringLiteral("x.y-z_1")), 200);
            RawAgent alice(own, QStringLiteral("alice"), QStringLiteral("alice-secret"));
            QCOMPARE(alice.send("REGISTER", QStringLiteral("alice")), 401);
        }
        // Once the fixture is destroyed at the end of the block, its folder must no longer exist.
        QVERIFY(!QFileInfo::exists(folder));
    }

    // Over TLS, it shows a certificate for its address signed by the test's
    // authority, and takes SIP over that connection; a client trusting
    // only the other authority refuses it.
    void speaksTlsWithACertificateOfItsAuthority_data()
    {
        QTest::addColumn<bool>("trustsItsAuthority");
        QTest::newRow("its authority") << true;
        QTest::newRow("another authority") << false;
    }
    void speaksTlsWithACertificateOfItsAuthority()
    {
        QFETCH(bool, trustsItsAuthority);
        KamailioFixture own;
        own.setTls(true);
        QString why;
        QVERIFY2(own.start(&why), qPrintable(why));
        // The TLS port must be set and must differ from the UDP port.
        QVERIFY(own.tlsPort() != 0 && own.tlsPort() != own.port());
        // The client trusts either the fixture's own authority or the other one. Each file must
        // hold exactly one certificate.
        const auto authority = QSslCertificate::fromPath(trustsItsAuthority ? own.caFile() : own.otherCaFile());
        QCOMPARE(authority.size(), 1);
        QSslSocket socket;
        QSslConfiguration configuration = socket.sslConfiguration();
        configuration.setCaCertificates(authority);
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket.setSslConfiguration(configuration);
        socket.connectToHostEncrypted(own.host(), own.tlsPort());
        const bool encrypted = socket.waitForEncrypted(10000);
        QCOMPARE(encrypted, trustsItsAuthority);
        if (!trustsItsAuthority) {
            // The refused handshake must report at least one SSL error.
            QVERIFY(!socket.sslHandshakeErrors().isEmpty());
            return;
        }
        // The certificate shown must name the registrar's host address among its IP address
        // entries.
        QVERIFY(socket.peerCertificate().subjectAlternativeNames().values(QSsl::IpAddressEntry).contains(own.host()));
        const QByteArray port = QByteArray::number(socket.localPort());
        // A REGISTER without credentials is sent over the encrypted connection. A 401 challenge
        // shows the registrar read SIP on it.
        const QByteArray request = "REGISTER sip:tavo.test SIP/2.0\r\n"
                                   "Via: SIP/2.0/TLS 127.0.0.1:"
                                   + port
                                   + ";branch=z9hG4bK-tls-1;rport\r\n"
                                     "Max-Forwards: 70\r\nFrom: <sip:alice@tavo.test>;tag=t1\r\n"
                                     "To: <sip:alice@tavo.test>\r\nCall-ID: tls-1@127.0.0.1\r\nCSeq: 1 REGISTER\r\n"
                                     "Contact: <sip:alice@127.0.0.1:"
                                   + port
                                   + ";transport=tls>\r\n"
                                     "Content-Length: 0\r\n\r\n";
        socket.write(request);
        QByteArray answer;
        // Reads until the end of the headers, for up to 10 s. qWaitFor keeps processing events
        // while waiting, so the socket receives its data.
        QVERIFY(QTest::qWaitFor(
            [&] {
                answer += socket.readAll();
                return answer.contains("\r\n\r\n");
            },
            10000));
        QVERIFY2(answer.startsWith("SIP/2.0 401"), answer.constData());
    }

    // Each row gives one user whose name or password start() must refuse to write into the
    // registrar's table.
    void refusesUsersItCannotWrite_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("quote in the password") << "eve"
                                               << "a\"b";
        QTest::newRow("line break in the password") << "eve"
                                                    << "a\nb";
        QTest::newRow("markup in the name") << "<eve>"
                                            << "x";
        QTest::newRow("empty name") << ""
                                    << "x";
    }
    void refusesUsersItCannotWrite()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        KamailioFixture own;
        own.setUsers({{user, password}});
        QString why;
        // start() must fail with the table reason, and nothing may be left running.
        QVERIFY(!own.start(&why));
        QVERIFY(why.contains(QStringLiteral("cannot go into kamailio's table")));
        QVERIFY(!own.isRunning());
    }

private:
    KamailioFixture m_Registrar;
};

QTEST_GUILESS_MAIN(TestKamailioFixture)
#include "tst_kamailio_fixture.moc"
