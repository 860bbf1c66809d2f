// What the XMPP back end makes of a TLS handshake's faults (ask the user,
// take a certificate the user trusted, or fail with the reason), and of the
// server's words when it ends the stream, whatever those words are.

#include <Vyx/Xmpp/XmppSignInChecks.h>

#include <QDomDocument>
#include <QSslCertificate>
#include <QtTest>

using Vyx::Xmpp::XmppCertificates;
using Vyx::Xmpp::XmppStreamErrorReader;

// This registers the list of error kinds so it can serve as a test column.
Q_DECLARE_METATYPE(QList<QSslError::SslError>)

class TestXmppSignInChecks : public QObject
{
    Q_OBJECT

private slots:
    void judge_data();
    void judge();
    void describeWithoutCertificate();
    void streamError_data();
    void streamError();
};

void TestXmppSignInChecks::judge_data()
{
    using E = QSslError;
    using V = XmppCertificates::Verdict;
    QTest::addColumn<QList<QSslError::SslError>>("errors");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<int>("verdict");

    // An empty list of faults is accepted.
    QTest::newRow("no fault") << QList<E::SslError>{} << false << int(V::Accepted);
    // An unknown authority asks the user unless the user already trusted the certificate.
    QTest::newRow("unknown authority") << QList<E::SslError>{E::UnableToGetLocalIssuerCertificate,
                                                             E::UnableToVerifyFirstCertificate}
                                       << false << int(V::Ask);
    QTest::newRow("unknown authority, trusted by the user")
        << QList<E::SslError>{E::UnableToGetLocalIssuerCertificate, E::UnableToVerifyFirstCertificate} << true
        << int(V::Accepted);
    QTest::newRow("self-signed") << QList<E::SslError>{E::SelfSignedCertificate} << false << int(V::Ask);
    QTest::newRow("self-signed in the chain")
        << QList<E::SslError>{E::SelfSignedCertificateInChain} << false << int(V::Ask);
    // An untrusted certificate that the user trusted is accepted.
    QTest::newRow("untrusted") << QList<E::SslError>{E::CertificateUntrusted} << true << int(V::Accepted);
    // Never taken, trusted by the user or not.
    QTest::newRow("expired") << QList<E::SslError>{E::CertificateExpired} << false << int(V::Expired);
    QTest::newRow("expired, trusted by the user")
        << QList<E::SslError>{E::SelfSignedCertificate, E::CertificateExpired} << true << int(V::Expired);
    QTest::newRow("not yet valid") << QList<E::SslError>{E::CertificateNotYetValid} << false << int(V::Expired);
    QTest::newRow("another name") << QList<E::SslError>{E::HostNameMismatch} << false << int(V::OtherName);
    QTest::newRow("another name, trusted by the user")
        << QList<E::SslError>{E::SelfSignedCertificate, E::HostNameMismatch} << true << int(V::OtherName);
    // Expired is the verdict even though the name fault comes first in the list.
    QTest::newRow("expired and another name")
        << QList<E::SslError>{E::HostNameMismatch, E::CertificateExpired} << false << int(V::Expired);
    QTest::newRow("revoked") << QList<E::SslError>{E::CertificateRevoked} << true << int(V::Untrusted);
    QTest::newRow("bad signature") << QList<E::SslError>{E::CertificateSignatureFailed} << false << int(V::Untrusted);
    // A blacklisted certificate is untrusted, even beside a fault the user trusted.
    QTest::newRow("blacklisted among trust faults")
        << QList<E::SslError>{E::SelfSignedCertificate, E::CertificateBlacklisted} << true << int(V::Untrusted);
    // A missing certificate, or one not meant for a server, is untrusted.
    QTest::newRow("no certificate") << QList<E::SslError>{E::NoPeerCertificate} << false << int(V::Untrusted);
    QTest::newRow("not for a server") << QList<E::SslError>{E::InvalidPurpose} << false << int(V::Untrusted);
}

void TestXmppSignInChecks::judge()
{
    QFETCH(QList<QSslError::SslError>, errors);
    QFETCH(bool, pinned);
    QFETCH(int, verdict);
    // The faults carry no certificate, so judge sees only their kinds.
    QList<QSslError> faults;
    for (QSslError::SslError error : errors)
        faults << QSslError(error);
    QCOMPARE(int(XmppCertificates::judge(faults, pinned)), verdict);
}

void TestXmppSignInChecks::describeWithoutCertificate()
{
    // The server name holds a line break and U+202E, a right-to-left override.
    const auto shown = XmppCertificates::describe(QSslCertificate(), QStringLiteral("tavo\n.test\u202e"));
    // The line break becomes a space and U+202E is dropped.
    QCOMPARE(shown.server, QStringLiteral("tavo .test"));
    // With a null certificate there is no fingerprint, and the description is not valid.
    QVERIFY(shown.sha256.isEmpty());
    QVERIFY(!shown.isValid());
}

void TestXmppSignInChecks::streamError_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("reason"); // empty: none kept

    // These are the stream prefix's namespace and the namespace that conditions and text must
    // carry.
    const QString streams = QStringLiteral("xmlns:stream='http://etherx.jabber.org/streams'");
    const QString ns = QStringLiteral("xmlns='urn:ietf:params:xml:ns:xmpp-streams'");
    // The reason is the condition, then ": ", then the text.
    QTest::newRow("condition and text")
        << QStringLiteral("<stream:error %1><host-unknown %2/><text %2>This server does not serve x</text>"
                          "</stream:error>")
               .arg(streams, ns)
        << "host-unknown: This server does not serve x";
    QTest::newRow("condition alone")
        << QStringLiteral("<stream:error %1><conflict %2/></stream:error>").arg(streams, ns) << "conflict";
    // With no condition, the reason reads "undefined-condition".
    QTest::newRow("nothing inside") << QStringLiteral("<stream:error %1/>").arg(streams) << "undefined-condition";
    QTest::newRow("lines and controls in the text")
        << QStringLiteral("<stream:error %1><policy-violation %2/><text %2>one\ntwo \u202ethree</text>"
                          "</stream:error>")
               .arg(streams, ns)
        << "policy-violation: one two three";
    // The text is cut to 256 characters after the condition and ": ".
    QTest::newRow("huge text") << QStringLiteral("<stream:error %1><see-other-host %2/><text %2>%3</text>"
                                                 "</stream:error>")
                                      .arg(streams, ns, QString(100000, QLatin1Char('x')))
                               << "see-other-host: " + QString(256, QLatin1Char('x')); // cut at 256
    // The escaped markup is kept as plain text. With text and no condition, the reason is only the
    // text.
    QTest::newRow("markup as text") << QStringLiteral("<stream:error %1><text %2>&lt;b&gt;hi&lt;/b&gt;</text>"
                                                      "</stream:error>")
                                           .arg(streams, ns)
                                    << "<b>hi</b>";
    // Children outside the streams namespace are ignored, so the reason falls back to
    // "undefined-condition".
    QTest::newRow("foreign children")
        << QStringLiteral("<stream:error %1><evil xmlns='urn:x'>x</evil></stream:error>").arg(streams)
        << "undefined-condition";
    // Elements that are not stream errors leave the reason empty.
    QTest::newRow("a message is no stream error")
        << QStringLiteral("<message xmlns='jabber:client'><error/></message>") << "";
    QTest::newRow("an error of another namespace") << QStringLiteral("<error xmlns='jabber:client'/>") << "";
}

void TestXmppSignInChecks::streamError()
{
    QFETCH(QString, element);
    QFETCH(QString, reason);
    QDomDocument document;
    // Namespace processing is on, so the reader can tell elements apart by namespace.
    QVERIFY(document.setContent(element, true));
    XmppStreamErrorReader reader;
    // The reader returns false for every row, including real stream errors; it only keeps the
    // reason.
    QVERIFY(!reader.handleStanza(document.documentElement())); // handles nothing
    QCOMPARE(reader.reason(), reason);
    // Clearing empties the reason, ready for the next stream.
    reader.clear();
    QVERIFY(reader.reason().isEmpty());
}

QTEST_GUILESS_MAIN(TestXmppSignInChecks)

#include "tst_xmpp_sign_in_checks.moc"
