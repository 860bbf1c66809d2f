// The program's sign-in to a real XMPP server (prosody on loopback, started
// by the test) as a person meets its failures: a server certificate from an
// authority the program does not know opens the certificate's window with
// its fingerprint; Cancel ends the sign-in at the login window, "Trust this
// certificate" signs in and a second sign-in asks nothing; the server's new
// certificate is asked again. Every other failure shows a message of its
// own: a wrong password, a refused port, an unknown host, a domain the
// server does not serve (with the server's words), an expired certificate,
// and one for another name.

#include "e2e_sign_in.h"
#include "prosody_fixture.h"
#include "ui_driver.h"
#include "xmpp_windows.h"

#include "Dialogs/certificate_trust_dialog.h"
#include "Dialogs/message_window.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Client.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/CertificatePins.h>

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSslCertificate>
#include <QTcpServer>
#include <QtTest>

namespace {

Dialogs::CertificateTrustDialog* certificateWindow()
{
    return TestSupport::shownWindow<Dialogs::CertificateTrustDialog>(QStringLiteral("certificateTrustDialog"));
}

QString fingerprintOf(const QString& pemFile)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(pemFile);
    return certificates.isEmpty()
               ? QString()
               : QString::fromLatin1(certificates.first().digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

} // namespace

class TestXmppCertificatesE2E : public TestSupport::XmppProgramTest
{
    Q_OBJECT

public:
    using XmppProgramTest::XmppProgramTest;

private:
    // Writes the host, port and authority file into the application settings and saves them, so
    // the next sign-in reads them. An empty host falls back to the fixture's host, and a port of 0
    // to its client port.
    void useServer(const QString& authority, const QString& host = QString(), int port = 0)
    {
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.setValue(QStringLiteral("xmpp/host"), host.isEmpty() ? m_Server.host() : host);
        settings.setValue(QStringLiteral("xmpp/port"), port ? port : int(m_Server.clientPort()));
        settings.setValue(QStringLiteral("xmpp/cafile"), authority);
        QVERIFY(settings.save());
    }

    // The server shows a new certificate of the test's authority.
    bool newServerCertificate(TestSupport::ProsodyFixture::Certificate kind)
    {
        // A failed reissue skips the restart, because || stops at the first false. Either failure
        // leaves the fixture's reason in why for the warning.
        QString why;
        if (!m_Server.reissueCertificate(kind, &why) || !m_Server.restart(&why)) {
            qWarning() << "The server's certificate cannot be changed:" << why;
            return false;
        }
        return true;
    }

    // Counts every certificateTrustRequested signal since initTestCase. Tests take a snapshot
    // before a sign-in and compare afterwards to tell whether the program asked.
    int m_Questions = 0;

private slots:
    void initTestCase()
    {
        // Registers the single account anna. The "unknown account" row relies on nobody being
        // absent.
        START_SERVER_OR_SKIP({{QStringLiteral("anna"), QStringLiteral("anna-pw")}});
        QVERIFY(m_App->initialize());
        // Connected before any sign-in, so every trust request of every test is counted.
        connect(m_App->client(), &Vyx::Client::certificateTrustRequested, this, [this] { ++m_Questions; });
        // Points the program at the server's own authority, so a plain sign-in meets a verifiable
        // certificate and asks nothing.
        useServer(m_Server.caFile());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanupTestCase() { m_Server.stop(); }

    void failuresShowTheirOwnMessage_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("host");     // empty: the server's
        QTest::addColumn<bool>("refusedPort"); // a port nobody listens on
        // The kind is stored as an int because -1 must mean "keep the current certificate".
        QTest::addColumn<int>("certificate");  // -1: the sound one; else the kind shown
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text"); // "%1": the server's name, "%2": its port
        QTest::addColumn<bool>("critical");

        using Kind = TestSupport::ProsodyFixture::Certificate;
        // Wrong password and unknown account expect the same words: the message does not tell
        // which of the two the server refused.
        QTest::newRow("wrong password")
            << "anna"
            << "wrong"
            << "" << false << -1 << "Invalid User"
            << "Authentication failed: the server refused the user name or the password. Check both and try again."
            << true;
        QTest::newRow("unknown account")
            << "nobody"
            << "anna-pw"
            << "" << false << -1 << "Invalid User"
            << "Authentication failed: the server refused the user name or the password. Check both and try again."
            << true;
        QTest::newRow("connection refused")
            << "anna"
            << "anna-pw"
            << "" << true << -1 << "Connection Refused"
            << "The server \"%1:%2\" refused the connection: no service answers there. Check the server's port, or "
               "try again later."
            << false;
        // Names under .invalid are reserved and never resolve, so the lookup fails whatever the
        // network.
        QTest::newRow("unknown host")
            << "anna"
            << "anna-pw"
            << "no-such-host.invalid" << false << -1 << "Server Not Found"
            << "The server \"no-such-host.invalid\" cannot be found. Check the server's name and your internet "
               "connection."
            << false;
        QTest::newRow("domain the server does not serve")
            << "anna@elsewhere.invalid"
            << "anna-pw"
            << "" << false << -1 << "Connection Error"
            << "The server ended the connection. The server said: host-unknown" << false;
        // The server is restarted with an expired certificate from the test's own authority, so
        // only its dates are at fault.
        QTest::newRow("expired certificate")
            << "anna"
            << "anna-pw"
            << "" << false << int(Kind::Expired) << "Certificate Expired"
            << "The certificate of the server \"tavo.test\" has expired or is not valid yet. The sign-in was stopped "
               "to keep your password safe. Ask your service provider to renew the certificate."
            << false;
        QTest::newRow("certificate for another name")
            << "anna"
            << "anna-pw"
            << "" << false << int(Kind::OtherName) << "Certificate for Another Server"
            << "The server's certificate is not for \"tavo.test\": it was issued for another name. The sign-in was "
               "stopped to keep your password safe. Check the server's name, or ask your service provider."
            << false;
    }

    void failuresShowTheirOwnMessage()
    {
        if (!m_Running)
            QSKIP("no server");
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, host);
        QFETCH(bool, refusedPort);
        QFETCH(int, certificate);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, critical);

        // Stays 0 unless a refused port is wanted, so useServer keeps the server's port.
        int port = 0;
        if (refusedPort) {
            QTcpServer probe;
            // Listening on port 0 lets the system pick a free port. The probe is destroyed at the
            // end of the block, which closes it, so nothing answers there. If it picked 40123, the
            // expected text ends in ":40123".
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        // Runs before useServer so the restarted server already shows the faulty certificate when
        // the sign-in starts.
        if (certificate >= 0)
            QVERIFY(newServerCertificate(TestSupport::ProsodyFixture::Certificate(certificate)));
        useServer(m_Server.caFile(), host, port);
        const int questions = m_Questions;

        // Bare names such as anna go through jid, while names with '@' are sent as written.
        QVERIFY(TestSupport::clickSignIn(m_App, user.contains(QLatin1Char('@')) ? user : jid(user), password));
        // Waits up to 20 seconds for exactly one error box. Two boxes would fail the check.
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::sessionErrorBoxes().size(), 1, 20000);
        Dialogs::MessageWindow* box = TestSupport::sessionErrorBoxes().first();
        QCOMPARE(box->windowTitle(), title);
        // Only the refused-port text holds %1. The chained arg calls fill %1 with the host and
        // then %2 with the port.
        const QString expected = text.contains(QLatin1String("%1")) ? text.arg(m_Server.host()).arg(port) : text;
        if (title == QLatin1String("Connection Error"))
            QVERIFY2(box->text().startsWith(expected), qPrintable(box->text()));
        else
            QCOMPARE(box->text(), expected);
        QCOMPARE(box->objectName(), QStringLiteral("sessionErrorMessage"));
        // Only the two authentication rows expect the critical icon, and every other row expects a
        // warning.
        QCOMPARE(box->iconType(), int(critical ? Dialogs::MessageWindow::Critical : Dialogs::MessageWindow::Warning));
        // A failed sign-in must leave no main window and no trust window, and must raise no trust
        // request.
        QVERIFY(m_App->mainWindow().isNull());
        QVERIFY(!certificateWindow());
        QCOMPARE(m_Questions, questions);
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(TestSupport::sessionErrorBoxes().isEmpty());
        QVERIFY(TestSupport::readyLoginWindow(m_App));

        // Restores the default settings and, for certificate rows, the sound certificate, so the
        // next row starts from a normal server.
        useServer(m_Server.caFile());
        if (certificate >= 0)
            QVERIFY(newServerCertificate(TestSupport::ProsodyFixture::Certificate::Sound));
    }

    // The program trusts only another authority: the server's certificate is
    // one it does not know.
    void unknownAuthorityAskedTrustedOnceAskedAgainWhenChanged()
    {
        if (!m_Running)
            QSKIP("no server");
        // With only the other authority trusted, the server's certificate cannot be verified, so
        // the sign-in must ask.
        useServer(m_Server.otherCaFile());
        const QString pinsFile = Vyx::Utils::CertificatePins::defaultPath();
        // Removes any trust kept by earlier runs, so the first sign-in meets no pinned
        // fingerprint.
        QFile::remove(pinsFile);
        const QString first = fingerprintOf(m_Server.certificateFile());
        QCOMPARE(first.size(), 95);

        // Cancel: the sign-in ends at the login window, with no message.
        QVERIFY(TestSupport::clickSignIn(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw")));
        Dialogs::CertificateTrustDialog* window = nullptr;
        // The assignment inside the retry keeps the window once it appears, for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT((window = certificateWindow()), 20000);
        QCOMPARE(window->windowTitle(), QStringLiteral("Certificate Not Trusted"));
        QCOMPARE(window->value(QStringLiteral("server")), m_Server.domain());
        QCOMPARE(window->value(QStringLiteral("subject")), m_Server.domain());
        QVERIFY2(window->value(QStringLiteral("issuer")).contains(QStringLiteral("Tavo test authority ca")),
                 qPrintable(window->value(QStringLiteral("issuer"))));
        // The window shows the fingerprint over two lines, with one colon replaced by a line
        // break. Without the break it has 94 characters, and with the break turned back into a
        // colon it equals the file's 95-character fingerprint.
        QCOMPARE(window->value(QStringLiteral("fingerprint")).remove(QLatin1Char('\n')).size(), 94);
        QCOMPARE(window->value(QStringLiteral("fingerprint")).replace(QLatin1Char('\n'), QLatin1Char(':')), first);
        const QSslCertificate shown = QSslCertificate::fromPath(m_Server.certificateFile()).first();
        // Only the UTC date part is compared, so the window's time format and the local time zone
        // do not matter.
        QVERIFY2(window->value(QStringLiteral("validFrom"))
                     .startsWith(shown.effectiveDate().toUTC().toString(QStringLiteral("yyyy-MM-dd"))),
                 qPrintable(window->value(QStringLiteral("validFrom"))));
        QVERIFY2(window->value(QStringLiteral("validUntil"))
                     .startsWith(shown.expiryDate().toUTC().toString(QStringLiteral("yyyy-MM-dd"))),
                 qPrintable(window->value(QStringLiteral("validUntil"))));
        QVERIFY(window->message().startsWith(QStringLiteral("The server's certificate is not trusted")));
        QCOMPARE(window->trustButton()->text(), QStringLiteral("Trust this certificate"));
        QCOMPARE(window->cancelButton()->text(), QStringLiteral("Cancel"));
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!certificateWindow());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        QVERIFY(TestSupport::sessionErrorBoxes().isEmpty());
        QVERIFY(m_App->mainWindow().isNull());
        QVERIFY(!m_App->client()->currentSession());
        // Cancel must store nothing, so no pins file exists yet.
        QVERIFY(!QFile::exists(pinsFile));

        // Trust: signed in, and the certificate kept for the server.
        QVERIFY(TestSupport::clickSignIn(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw")));
        QTRY_VERIFY_WITH_TIMEOUT((window = certificateWindow()), 20000);
        QTest::mouseClick(window->trustButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_App->mainWindow() && m_App->mainWindow()->isVisible(), 20000);
        QVERIFY(TestSupport::sessionErrorBoxes().isEmpty());
        {
            // The scoped block reads the file afresh from disk and drops the object before the
            // next sign-in.
            Vyx::Utils::CertificatePins pins(pinsFile);
            QVERIFY(pins.load());
            // The pin is kept under the server's domain, and its value is the colon-joined
            // fingerprint.
            QCOMPARE(pins.fingerprintFor(m_Server.domain()), first);
        }
        QVERIFY(TestSupport::signOutByMenu(m_App));

        // A second sign-in asks nothing.
        const int questions = m_Questions;
        QVERIFY(TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw")));
        QCOMPARE(m_Questions, questions);
        QVERIFY(!certificateWindow());
        QVERIFY(TestSupport::signOutByMenu(m_App));

        // The server's certificate changed: asked again, and said so.
        QVERIFY(newServerCertificate(TestSupport::ProsodyFixture::Certificate::Sound));
        const QString second = fingerprintOf(m_Server.certificateFile());
        QVERIFY(second != first);
        QVERIFY(TestSupport::clickSignIn(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw")));
        QTRY_VERIFY_WITH_TIMEOUT((window = certificateWindow()), 20000);
        // Exactly one new request is raised for the changed certificate.
        QCOMPARE(m_Questions, questions + 1);
        QCOMPARE(window->value(QStringLiteral("fingerprint")).replace(QLatin1Char('\n'), QLatin1Char(':')), second);
        QVERIFY2(
            window->message().startsWith(QStringLiteral("The server's certificate has changed since you trusted it")),
            qPrintable(window->message()));
        // Escape takes the safe answer, as Cancel.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!certificateWindow());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        QVERIFY(TestSupport::sessionErrorBoxes().isEmpty());
        QVERIFY(m_App->mainWindow().isNull());
        {
            Vyx::Utils::CertificatePins pins(pinsFile);
            QVERIFY(pins.load());
            // Declining the changed certificate leaves the old pin in place.
            QCOMPARE(pins.fingerprintFor(m_Server.domain()), first);
        }
        QVERIFY(TestSupport::clickSignIn(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw")));
        QTRY_VERIFY_WITH_TIMEOUT((window = certificateWindow()), 20000);
        QTest::mouseClick(window->trustButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_App->mainWindow() && m_App->mainWindow()->isVisible(), 20000);
        {
            Vyx::Utils::CertificatePins pins(pinsFile);
            QVERIFY(pins.load());
            // Trusting the changed certificate replaces the pin with the new fingerprint.
            QCOMPARE(pins.fingerprintFor(m_Server.domain()), second);
        }
        QVERIFY(TestSupport::signOutByMenu(m_App));
        // Puts back the server's own authority, so later tests sign in without a question.
        useServer(m_Server.caFile());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestXmppCertificatesE2E>(argc, argv);
}

#include "tst_e2e_xmpp_certificates.moc"
