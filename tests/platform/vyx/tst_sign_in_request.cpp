// What a sign-in starts with: the login address in its order of sources,
// the settings a person keeps in the preferences (proxy, XMPP server, TLS,
// authorities), hostile values in them, the directory and web-collaboration
// accounts as given or as the store keeps them, the certificates trusted by
// hand, and the settings a self-reconnecting back end is told.

#include "stub_session.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>
#include <Vyx/SignInRequest.h>
#include <Vyx/Utils/CertificatePins.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QTemporaryDir>
#include <QtTest>

using Vyx::SignInRequest;
using Vyx::Backend::SignIn;
using Vyx::Utils::Credentials::CredentialsData;
using Vyx::Utils::Credentials::UserCredentials;
namespace Credentials = Vyx::Utils::Credentials;

namespace {

using Values = QMap<QString, QVariant>;

// Builds a SignInRequest against settings written into a fresh temporary folder and checks the
// SignIn value that build returns, field by field. Small helpers make credentials (account,
// login), configuration XML that may carry value 1000 (configurationWithAddress) and whole
// settings stores (write). Each test writes the stores first and then builds, because the request
// reads them during build. The address is checked both through the static address() and through
// build(). Trusted certificates go through a pins file whose path the request is given, and
// back-end tuning goes through the static tune() on a session that records what it was told.
CredentialsData account(const QString& user, const QString& password, const QString& address = QString())
{
    CredentialsData data;
    data.setUsername(user);
    data.setPassword(password);
    data.setDmUrl(address);
    return data;
}

// Wraps one Dapi account with the fixed password "pw" in a UserCredentials; the settings test
// compares made.password against that "pw".
UserCredentials login(const QString& user, const QString& address = QString())
{
    UserCredentials credentials;
    credentials.setCredentials(Credentials::Dapi, account(user, QStringLiteral("pw"), address));
    return credentials;
}

// A null address gives a configuration with no value 1000 at all; an empty but non-null one would
// still write an empty value element. toHtmlEscaped writes markup as text, so "a<b" goes in as
// "a&lt;b" and cannot break the XML's structure.
QByteArray configurationWithAddress(const QString& address)
{
    if (address.isNull())
        return "<configuration name=\"none\" version=\"1\"/>";
    return QStringLiteral("<configuration name=\"c\" version=\"1\"><value id=\"1000\">%1</value></configuration>")
        .arg(address.toHtmlEscaped())
        .toUtf8();
}

// Replaces the whole store of one settings type. Clearing first keeps values from an earlier row
// from lingering, and saving puts the values in the folder init chose before anything is built.
void write(int type, const Values& values)
{
    Vyx::Settings settings(type);
    settings.clear();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        settings.setValue(it.key(), it.value());
    QVERIFY(settings.save());
}

// A back end's session that takes the reconnection and stanza settings.
class TunableSession : public TestSupport::StubSession
{
    Q_OBJECT

public:
    // Each setter only records its call as text, so the order and values that tune passed can be
    // compared as one list; a reconnect of 30 is kept as "reconnect 30".
    Q_INVOKABLE void setReconnectSeconds(int seconds) { told << QStringLiteral("reconnect %1").arg(seconds); }
    Q_INVOKABLE void setStanzaLimitKiB(int kib) { told << QStringLiteral("stanza %1").arg(kib); }

    // What tune passed, in call order; empty when nothing was told.
    QStringList told;
};

} // namespace

// QtTest runs init and cleanup around every data row, so each row gets its own temporary settings
// folder and its own pins file.
class TestSignInRequest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void address_data();
    void address();
    void settings_data();
    void settings();
    void otherAccounts_data();
    void otherAccounts();
    void trustedCertificates();
    void tune_data();
    void tune();

private:
    // Made in init and deleted in cleanup; deleting it removes the folder and everything written
    // there, including pins.json.
    QTemporaryDir* m_Dir = nullptr;
};

void TestSignInRequest::init()
{
    m_Dir = new QTemporaryDir;
    QVERIFY(m_Dir->isValid());
    // Only these three types are redirected, and every settings type this file writes is among
    // them, so all writes land in the temporary folder.
    for (int type : {Vyx::Settings::Application, Vyx::Settings::Defaults, Vyx::Settings::Proxy})
        Vyx::Settings::setPath(type, m_Dir->path());
}

void TestSignInRequest::cleanup()
{
    delete m_Dir;
}

void TestSignInRequest::address_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");       // with the credentials
    QTest::addColumn<QString>("installation"); // "dm/url", base64 as installed
    QTest::addColumn<QString>("chosen");       // value 1000 of the chosen configuration (null: none)
    QTest::addColumn<QString>("current");      // of the configuration in force
    QTest::addColumn<QString>("address");

    // The installation value is stored base64-encoded, so the expected address is the plain URL it
    // decodes to.
    const QString base64 = QString::fromLatin1(QByteArray("https://installed.example/dm").toBase64());
    // Rows walk down the order of sources: a non-blank given address beats the stored one, which
    // beats the installation's dm/url, then value 1000 of the chosen configuration, then that of
    // the configuration in force. The chosen source is trimmed, as " given.example " shows.
    QTest::newRow("given wins") << " given.example "
                                << "stored.example" << base64 << "chosen.example"
                                << "current.example"
                                << "given.example";
    QTest::newRow("blank given: stored") << "   "
                                         << " stored.example" << base64 << "chosen.example"
                                         << "current.example"
                                         << "stored.example";
    QTest::newRow("installation") << ""
                                  << "" << base64 << "chosen.example"
                                  << "current.example"
                                  << "https://installed.example/dm";
    // Quotes around the base64 text are removed before it is decoded.
    QTest::newRow("installation, quoted") << ""
                                          << ""
                                          << "\"" + base64 + "\""
                                          << "chosen.example"
                                          << "current.example"
                                          << "https://installed.example/dm";
    QTest::newRow("chosen configuration") << ""
                                          << ""
                                          << ""
                                          << "chosen.example"
                                          << "current.example"
                                          << "chosen.example";
    // Only the configuration in force has an address here, and its blanks are trimmed.
    QTest::newRow("configuration in force") << ""
                                            << ""
                                            << "" << QString() << " current.example "
                                            << "current.example";
    // With no source at all, the address comes out empty.
    QTest::newRow("none") << ""
                          << ""
                          << "" << QString() << QString() << "";
    // Installation text that does not decode as base64 is skipped, and the next source, the chosen
    // configuration, decides.
    QTest::newRow("installation not base64: next") << ""
                                                   << ""
                                                   << "%%%***"
                                                   << "chosen.example" << QString() << "chosen.example";
    // A given address is passed through unchanged as text; markup in it is neither escaped nor
    // rejected.
    QTest::newRow("markup and script kept as text") << "<script>alert(1)</script>"
                                                    << ""
                                                    << "" << QString() << QString() << "<script>alert(1)</script>";
}

void TestSignInRequest::address()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    QFETCH(QString, installation);
    QFETCH(QString, chosen);
    QFETCH(QString, current);
    QFETCH(QString, address);

    // An empty installation column writes no dm/url key at all, rather than an empty one.
    write(Vyx::Settings::Defaults, installation.isEmpty() ? Values() : Values{{"dm/url", installation}});
    // Both configurations get no file path; only their value 1000 matters here.
    const Vyx::Configuration::Config chosenConfig(configurationWithAddress(chosen), QString());
    const Vyx::Configuration::Config currentConfig(configurationWithAddress(current), QString());
    const UserCredentials credentials = login(QStringLiteral("pia@tavo.test"), stored);
    QCOMPARE(SignInRequest::address(given, credentials, Credentials::Dapi, &chosenConfig, &currentConfig), address);
    // The same through the whole request; without configurations.
    SignInRequest request(nullptr, m_Dir->filePath(QStringLiteral("pins.json")));
    // build must pick the same address as the static address() from the same sources. The request
    // has no credentials store, so only the given credentials count.
    QCOMPARE(request.build(credentials, Credentials::Dapi, given, &chosenConfig, &currentConfig).address, address);
    // Leaving both configurations out can only give the same result when neither of them had an
    // address to offer.
    if (chosen.isNull() && current.isNull())
        QCOMPARE(request.build(credentials, Credentials::Dapi, given, nullptr, nullptr).address, address);
}

void TestSignInRequest::settings_data()
{
    QTest::addColumn<Values>("proxy");
    QTest::addColumn<Values>("application");
    QTest::addColumn<QStringList>("request"); // the fields as "name=value"

    // What build gives when nothing is stored: proxy type 0, empty proxy hosts and ports, server
    // port 0, TLS policy 0 and no CA file. The proxy ports are text, while the server port is a
    // number.
    const QStringList defaults{"proxyType=0", "proxyHost=",   "proxyPort=",  "secureProxyHost=",   "secureProxyPort=",
                               "serverHost=", "serverPort=0", "tlsPolicy=0", "caCertificatesFile="};
    QTest::newRow("nothing set") << Values() << Values() << defaults;
    // Proxy values are copied as written; the port "3128" stays text.
    QTest::newRow("client proxy") << Values{{"proxy_settings/type", 2},
                                            {"proxy_settings/httpserver", "proxy.tavo.test"},
                                            {"proxy_settings/httpport", "3128"},
                                            {"proxy_settings/httpsserver", "secure.tavo.test"},
                                            {"proxy_settings/httpsport", "8443"}}
                                  << Values() << QStringList{"proxyType=2",          "proxyHost=proxy.tavo.test",
                                                             "proxyPort=3128",       "secureProxyHost=secure.tavo.test",
                                                             "secureProxyPort=8443", "serverHost=",
                                                             "serverPort=0",         "tlsPolicy=0",
                                                             "caCertificatesFile="};
    // A proxy type that is not a number falls back to 0, and the request equals the one with
    // nothing set.
    QTest::newRow("proxy type not a number") << Values{{"proxy_settings/type", "<b>two</b>"}} << Values() << defaults;
    // Host and CA file lose their blanks, and TLS words are read without their blanks: " Optional"
    // gives policy 1 here, and "OFF" below gives 2.
    QTest::newRow("XMPP server, TLS when offered")
        << Values()
        << Values{{"xmpp/host", " xmpp.tavo.test "},
                  {"xmpp/port", 5223},
                  {"xmpp/tls", " Optional"},
                  {"xmpp/cafile", " /etc/ca.pem "}}
        << QStringList{"proxyType=0",      "proxyHost=",       "proxyPort=",
                       "secureProxyHost=", "secureProxyPort=", "serverHost=xmpp.tavo.test",
                       "serverPort=5223",  "tlsPolicy=1",      "caCertificatesFile=/etc/ca.pem"};
    QTest::newRow("TLS off") << Values() << Values{{"xmpp/tls", "OFF"}}
                             << QStringList{"proxyType=0",      "proxyHost=",       "proxyPort=",
                                            "secureProxyHost=", "secureProxyPort=", "serverHost=",
                                            "serverPort=0",     "tlsPolicy=2",      "caCertificatesFile="};
    // An unknown TLS word gives policy 0, and a port that is not a number gives 0, so the whole
    // request equals the defaults.
    QTest::newRow("TLS policy unknown: required")
        << Values() << Values{{"xmpp/tls", "sometimes\x01"}, {"xmpp/port", "fifty"}} << defaults;
}

void TestSignInRequest::settings()
{
    QFETCH(Values, proxy);
    QFETCH(Values, application);
    QFETCH(QStringList, request);

    write(Vyx::Settings::Proxy, proxy);
    write(Vyx::Settings::Application, application);
    // The user name is given with blanks around it and comes back trimmed. There is no store and
    // there are no configurations, so only the settings written above shape the proxy and server
    // fields.
    const SignIn made
        = SignInRequest(nullptr, m_Dir->filePath(QStringLiteral("pins.json")))
              .build(login(QStringLiteral(" pia@tavo.test ")), Credentials::Dapi, QString(), nullptr, nullptr);
    QCOMPARE(made.user, QStringLiteral("pia@tavo.test"));
    QCOMPARE(made.password, QStringLiteral("pw"));
    // Turning the nine fields into "name=value" text lets one list comparison cover them all and
    // show the first field that differs.
    const QStringList fields{QStringLiteral("proxyType=%1").arg(made.proxyType),
                             QStringLiteral("proxyHost=") + made.proxyHost,
                             QStringLiteral("proxyPort=") + made.proxyPort,
                             QStringLiteral("secureProxyHost=") + made.secureProxyHost,
                             QStringLiteral("secureProxyPort=") + made.secureProxyPort,
                             QStringLiteral("serverHost=") + made.serverHost,
                             QStringLiteral("serverPort=%1").arg(made.serverPort),
                             QStringLiteral("tlsPolicy=%1").arg(made.tlsPolicy),
                             QStringLiteral("caCertificatesFile=") + made.caCertificatesFile};
    QCOMPARE(fields, request);
}

void TestSignInRequest::otherAccounts_data()
{
    QTest::addColumn<bool>("given");  // the credentials carry them
    QTest::addColumn<bool>("stored"); // the store keeps them for the login
    QTest::addColumn<QString>("directoryUser");
    QTest::addColumn<QString>("webCollabUser");
    QTest::addColumn<QString>("callsUser");
    // Neither source has the accounts, so every account field stays empty.
    QTest::newRow("none") << false << false << ""
                          << ""
                          << "";
    QTest::newRow("given") << true << false << "given-ldap"
                           << "given-web"
                           << "given-sip@tavo.test";
    // When the credentials carry the accounts, the store's values are not used, even though it
    // holds all three.
    QTest::newRow("given over stored") << true << true << "given-ldap"
                                       << "given-web"
                                       << "given-sip@tavo.test";
    // The stored user names have blanks around them, so these expected names show that they are
    // trimmed.
    QTest::newRow("from the store") << false << true << "stored-ldap"
                                    << "stored-web"
                                    << "stored-sip@tavo.test";
}

void TestSignInRequest::otherAccounts()
{
    QFETCH(bool, given);
    QFETCH(bool, stored);
    QFETCH(QString, directoryUser);
    QFETCH(QString, webCollabUser);
    QFETCH(QString, callsUser);

    // A credentials store that lives only for this row; build falls back to it when the given
    // credentials lack an account.
    Credentials::CredentialsManager store;
    if (stored) {
        UserCredentials kept = login(QStringLiteral("pia@tavo.test"));
        kept.setCredentials(Credentials::Ldap, account(QStringLiteral(" stored-ldap "), QStringLiteral("l1")));
        kept.setCredentials(Credentials::WebCollaboration, account(QStringLiteral("stored-web"), QStringLiteral("w1")));
        kept.setCredentials(Credentials::Sip, account(QStringLiteral(" stored-sip@tavo.test "), QStringLiteral("s1")));
        // The kept entry has the same login user as the credentials built below.
        store.addCredentials(kept);
    }
    UserCredentials credentials = login(QStringLiteral("pia@tavo.test"));
    if (given) {
        credentials.setCredentials(Credentials::Ldap, account(QStringLiteral("given-ldap"), QStringLiteral("l2")));
        credentials.setCredentials(Credentials::WebCollaboration,
                                   account(QStringLiteral("given-web"), QStringLiteral("w2")));
        credentials.setCredentials(Credentials::Sip,
                                   account(QStringLiteral("given-sip@tavo.test"), QStringLiteral("s2")));
    }
    const SignIn made = SignInRequest(&store, m_Dir->filePath(QStringLiteral("pins.json")))
                            .build(credentials, Credentials::Dapi, QString(), nullptr, nullptr);
    QCOMPARE(made.directoryUser, directoryUser);
    QCOMPARE(made.webCollabUser, webCollabUser);
    // Passwords follow the same source as the user names: l2, w2 and s2 when given, l1, w1 and s1
    // from the store, and empty otherwise.
    QCOMPARE(made.directoryPassword, given ? QStringLiteral("l2") : stored ? QStringLiteral("l1") : QString());
    QCOMPARE(made.webCollabPassword, given ? QStringLiteral("w2") : stored ? QStringLiteral("w1") : QString());
    QCOMPARE(made.callsUser, callsUser);
    QCOMPARE(made.callsPassword, given ? QStringLiteral("s2") : stored ? QStringLiteral("s1") : QString());
    // A sign-in with the calls account itself has no other calls account.
    if (given) {
        // With Sip as the login type, the calls account is the login itself: its user becomes
        // made.user, and no separate calls account is filled in.
        const SignIn asCalls = SignInRequest(&store, m_Dir->filePath(QStringLiteral("pins.json")))
                                   .build(credentials, Credentials::Sip, QString(), nullptr, nullptr);
        QCOMPARE(asCalls.user, QStringLiteral("given-sip@tavo.test"));
        QVERIFY(asCalls.callsUser.isEmpty());
        QVERIFY(asCalls.callsPassword.isEmpty());
    }
}

void TestSignInRequest::trustedCertificates()
{
    // One path for both the request and the pins written below, so the request sees what
    // CertificatePins saved.
    const QString path = m_Dir->filePath(QStringLiteral("pins.json"));
    SignInRequest request(nullptr, path);
    // No pins file exists yet, so nothing is trusted.
    QVERIFY(request.build(login(QStringLiteral("pia")), Credentials::Dapi, QString(), nullptr, nullptr)
                .trustedCertificates.isEmpty());
    // A 32-byte value written as upper-case hex with colons, the form a SHA-256 fingerprint takes.
    const QString sha256 = QString::fromLatin1(QByteArray(32, '\xA5').toHex(':').toUpper());
    Vyx::Utils::CertificatePins pins(path);
    QVERIFY(pins.pin(QStringLiteral("chat.tavo.test"), sha256));
    QVERIFY(pins.save());
    // Read afresh at every sign-in.
    const QMap<QString, QString> expected{{QStringLiteral("chat.tavo.test"), sha256}};
    // The same request object, made before the pin existed, now returns it, so the file is read at
    // each build and not when the request was made.
    QCOMPARE(
        request.build(login(QStringLiteral("pia")), Credentials::Dapi, QString(), nullptr, nullptr).trustedCertificates,
        expected);
    // A damaged store trusts nothing.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Cut-off JSON whose value is not a fingerprint string.
    file.write("{\"chat.tavo.test\": [1, 2, {\"<script>\": null}]");
    file.close();
    QVERIFY(request.build(login(QStringLiteral("pia")), Credentials::Dapi, QString(), nullptr, nullptr)
                .trustedCertificates.isEmpty());
}

void TestSignInRequest::tune_data()
{
    QTest::addColumn<Values>("application");
    QTest::addColumn<QStringList>("told");
    // With neither key set, tune tells the session nothing.
    QTest::newRow("nothing set") << Values() << QStringList();
    // The reconnect value is told before the stanza limit.
    QTest::newRow("both") << Values{{"xmpp/reconnect", 30}, {"xmpp/stanzalimit", 2048}}
                          << QStringList{"reconnect 30", "stanza 2048"};
    // Zero is told; only negative reconnect values are left out.
    QTest::newRow("reconnect 0") << Values{{"xmpp/reconnect", 0}} << QStringList{"reconnect 0"};
    QTest::newRow("reconnect negative") << Values{{"xmpp/reconnect", -1}} << QStringList();
    // Non-numeric values are left out for both keys.
    QTest::newRow("not numbers") << Values{{"xmpp/reconnect", "soon"}, {"xmpp/stanzalimit", "<big>"}} << QStringList();
    // The back end judges the limit itself.
    QTest::newRow("stanza limit negative") << Values{{"xmpp/stanzalimit", -5}} << QStringList{"stanza -5"};
}

void TestSignInRequest::tune()
{
    QFETCH(Values, application);
    QFETCH(QStringList, told);

    // tune reads the Application settings itself, so they are written before it runs.
    write(Vyx::Settings::Application, application);
    // tune receives only a pointer, and its calls land in this session's told list.
    TunableSession session;
    SignInRequest::tune(&session);
    QCOMPARE(session.told, told);
    SignInRequest::tune(nullptr); // no session: nothing to tell
}

QTEST_GUILESS_MAIN(TestSignInRequest)
#include "tst_sign_in_request.moc"
