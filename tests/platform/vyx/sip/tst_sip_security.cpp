// Calls over SIP kept from the network's eyes, against a real registrar
// (kamailio, started by the test on loopback with TLS beside UDP and TCP):
// accounts register and call each other over TLS when they trust the
// authority of the registrar's certificate, and are refused with the reason
// when they do not; calls whose both sides ask for SRTP carry SRTP (and so
// do calls of a caller requiring it to a side asking for none), and a call
// without SRTP to a side that requires it fails with the reason.

#include "sip_parties.h"

#include <Vyx/Sip/SipCore.h>

#include <linphone++/linphone.hh>

using namespace SipTests;
using TestSupport::KamailioFixture;

namespace {

// The media encryption of the one call a side's library has now.
linphone::MediaEncryption encryptionOf(const Side& side)
{
    const auto calls = side.channel->core()->library()->getCalls();
    return calls.size() == 1 ? calls.front()->getCurrentParams()->getMediaEncryption()
                             : linphone::MediaEncryption::ZRTP; // never asked for here: "no one call"
}

} // namespace

class TestSipSecurity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_Registrar.setTls(true);
        m_P.startOrSkip();
    }
    void cleanup() { m_P.cleanup(); }

    void registersAndCallsOverTls()
    {
        QString outgoing;
        QString incoming;
        if (!m_P.callConnected(&outgoing, &incoming, QStringLiteral("tls")))
            return;
        // The registrations and the call went over TLS to the registrar's
        // TLS port, and nothing of them over UDP or TCP.
        const QString log = m_Registrar.logText();
        for (const QString& request :
             {QStringLiteral("REGISTER sip:tavo.test"), QStringLiteral("INVITE sip:bob@tavo.test")})
            QVERIFY2(log.contains(QRegularExpression(QStringLiteral("request %1 from 127.0.0.1:\\d+ over tls ")
                                                         .arg(QRegularExpression::escape(request)))),
                     qPrintable(request));
        QVERIFY(!log.contains(QStringLiteral(" over udp ")));
        QVERIFY(!log.contains(QStringLiteral(" over tcp ")));
        m_P.aliceHangsUp(outgoing, incoming);
        QCOMPARE(m_P.alice->endReason(outgoing), CallsWords::Value::HungUp);
    }

    void anUntrustedRegistrarIsRefused_data()
    {
        QTest::addColumn<bool>("systemOnly");
        QTest::newRow("another authority") << false;
        QTest::newRow("the system's authorities alone") << true;
    }
    void anUntrustedRegistrarIsRefused()
    {
        QFETCH(bool, systemOnly);
        m_P.caFile = m_Registrar.otherCaFile();
        m_P.systemAuthoritiesOnly = systemOnly;
        const int logged = m_Registrar.logText().size();
        m_P.open(*m_P.alice, QStringLiteral("alice"), QStringLiteral("alice-secret"), QString(), QStringLiteral("tls"));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->linkState(), int(Protocol::LinkFailed), StepMs);
        QVERIFY(!m_P.alice->linkStates.contains(Protocol::LinkConnected));
        // The reason says it is the certificate, in words a person reads.
        QVERIFY2(m_P.alice->linkReason.startsWith(QStringLiteral("no TLS connection to the registrar: its certificate "
                                                                 "is not trusted: ")),
                 qPrintable(m_P.alice->linkReason));
        QVERIFY2(m_P.alice->linkReason.contains(QStringLiteral("issuer certificate")),
                 qPrintable(m_P.alice->linkReason));
        // No request reached the registrar.
        QVERIFY(!m_Registrar.logText().mid(logged).contains(QStringLiteral("request REGISTER")));
    }

    void aFileOfAuthoritiesThatCannotBeUsedIsSaid_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing") << QByteArray() << "cannot be read";
        QTest::newRow("empty") << QByteArray("") << "holds no certificate authority";
        QTest::newRow("garbage") << QByteArray("\x01\x02-----BEGIN nothing\n\xff", 20)
                                 << "holds no certificate authority";
        QTest::newRow("markup") << QByteArray("<script>alert(1)</script>") << "holds no certificate authority";
    }
    void aFileOfAuthoritiesThatCannotBeUsedIsSaid()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, said);
        const QString file = QDir::home().filePath(QStringLiteral("authorities-%1.pem").arg(QTest::currentDataTag()));
        if (!content.isNull()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(content);
        }
        m_P.caFile = file;
        m_P.open(*m_P.alice, QStringLiteral("alice"), QStringLiteral("alice-secret"), QString(), QStringLiteral("tls"));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->linkState(), int(Protocol::LinkFailed), StepMs);
        QVERIFY2(m_P.alice->linkReason.contains(said), qPrintable(m_P.alice->linkReason));
    }

    void callsCarryTheMediaEncryptionBothAskFor_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("encryption");
        QTest::addColumn<int>("carried");
        QTest::newRow("srtp over udp") << "udp"
                                       << "srtp" << int(linphone::MediaEncryption::SRTP);
        QTest::newRow("srtp over tls") << "tls"
                                       << "srtp" << int(linphone::MediaEncryption::SRTP);
        QTest::newRow("none") << "udp"
                              << "none" << int(linphone::MediaEncryption::None);
    }
    void callsCarryTheMediaEncryptionBothAskFor()
    {
        QFETCH(QString, transport);
        QFETCH(QString, encryption);
        QFETCH(int, carried);
        m_P.encryptions = {{QStringLiteral("alice"), encryption}, {QStringLiteral("bob"), encryption}};
        m_P.alicePlaysTone(10);
        QString outgoing;
        QString incoming;
        if (!m_P.callConnected(&outgoing, &incoming, transport))
            return;
        QTRY_COMPARE_WITH_TIMEOUT(int(encryptionOf(*m_P.alice)), carried, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(int(encryptionOf(*m_P.bob)), carried, StepMs);
        // The sound goes through it: a second or more of what bob hears, at
        // the highest rate a call has (48 kHz, two channels of 16 bits),
        // with alice's tone standing out of it.
        const QString heard = m_P.recordFiles.value(QStringLiteral("bob"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(heard).size() > 44 + 48000 * 2 * 2, 2 * StepMs);
        m_P.aliceHangsUp(outgoing, incoming);
        QVERIFY(hasTone(heard, ToneHz));
    }

    // A side that asks for no encryption takes the SRTP a caller requires:
    // the call carries SRTP.
    void aCallerRequiringSrtpIsTakenBySideOfNone()
    {
        m_P.encryptions
            = {{QStringLiteral("alice"), QStringLiteral("srtp")}, {QStringLiteral("bob"), QStringLiteral("none")}};
        QString outgoing;
        QString incoming;
        if (!m_P.callConnected(&outgoing, &incoming))
            return;
        QTRY_COMPARE_WITH_TIMEOUT(int(encryptionOf(*m_P.alice)), int(linphone::MediaEncryption::SRTP), StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(int(encryptionOf(*m_P.bob)), int(linphone::MediaEncryption::SRTP), StepMs);
        m_P.aliceHangsUp(outgoing, incoming);
    }

    // A side that requires SRTP turns down a call without it before it
    // rings, and the caller's call ends saying why.
    void aCallWithoutSrtpToSideRequiringItFailsClearly()
    {
        m_P.encryptions
            = {{QStringLiteral("alice"), QStringLiteral("none")}, {QStringLiteral("bob"), QStringLiteral("srtp")}};
        m_P.registerBoth();
        const Reply placed = m_P.alice->ask(CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, "bob"}});
        QVERIFY2(placed.success, qPrintable(placed.error));
        const QString outgoing = placed.data.value(CallsWords::Field::Call).toString();
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->has(CallsWords::Event::Ended, outgoing), StepMs);
        const Event ended = m_P.alice->of(CallsWords::Event::Ended, outgoing).first();
        QCOMPARE(ended.data.value(CallsWords::Field::Reason).toString(), CallsWords::Value::Unreachable);
        const QString detail = ended.data.value(CallsWords::Field::Detail).toString();
        QVERIFY2(detail.startsWith(QStringLiteral("the far side refused the media of the call: it may require SRTP")),
                 qPrintable(detail));
        QVERIFY2(detail.contains(QStringLiteral("488")), qPrintable(detail));
        QVERIFY(!m_P.alice->isActive(outgoing));
        // Nothing rang at bob's, and no call of his is left.
        QVERIFY(!m_P.bob->has(CallsWords::Event::Incoming));
        QVERIFY(m_P.bob->channel->core()->library()->getCalls().empty());
    }

    // A call refused for any other reason carries no such words.
    void aCallEndedOtherwiseHasNoDetail()
    {
        m_P.encryptions
            = {{QStringLiteral("alice"), QStringLiteral("srtp")}, {QStringLiteral("bob"), QStringLiteral("srtp")}};
        QString outgoing;
        QString incoming;
        if (!m_P.callRinging(&outgoing, &incoming))
            return;
        QVERIFY(m_P.bob->ask(CallsWords::Verb::Decline, incoming).success);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(outgoing), CallsWords::Value::Declined, StepMs);
        QVERIFY(!m_P.alice->of(CallsWords::Event::Ended, outgoing).first().data.contains(CallsWords::Field::Detail));
    }

private:
    KamailioFixture m_Registrar;
    Parties m_P{&m_Registrar};
};

QTEST_GUILESS_MAIN(TestSipSecurity)
#include "tst_sip_security.moc"
