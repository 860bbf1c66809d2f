// The program's back end: the embedded service for the accounts it serves,
// the XMPP back end (made on demand, once) for any other "user@domain".

#include <Vyx/Backend/Session.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/BackEndRouter.h>
#include <Vyx/Xmpp/XmppConnector.h>
#include <Vyx/Xmpp/XmppSession.h>

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// Each data row is signed in once against a fresh service; the factory lambda counts how often the
// router asks for the XMPP back end and keeps the connector it made, so the test can tell both
// back ends apart by address.
class TestBackendRouter : public QObject
{
    Q_OBJECT

private slots:
    void routesByAccount_data();
    void routesByAccount();
    void withoutXmppLibraryTheServiceAnswers();
};

void TestBackendRouter::routesByAccount_data()
{
    // The columns are the typed user, whether a domain-less name takes the default domain, and
    // whether the XMPP back end must be chosen.
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("defaultDomain");
    QTest::addColumn<bool>("xmpp");

    QTest::newRow("demo user without domain") << "alice" << true << false;
    QTest::newRow("demo user with domain") << "alice@demo.tavo" << false << false;
    QTest::newRow("demo user, letters in capitals") << "Alice@DEMO.tavo" << false << false;
    QTest::newRow("demo user as sip address") << "sip:alice@demo.tavo" << false << false;
    QTest::newRow("unknown user of the demo domain") << "nobody@demo.tavo" << false << false;
    QTest::newRow("another server") << "anna@tavo.test" << false << true;
    QTest::newRow("another server, typed without domain") << "anna" << true << false;
    QTest::newRow("empty domain") << "anna@" << false << false;
    QTest::newRow("hostile text") << QString::fromUtf8("a\xe2\x80\xae@x\n\x01.example") << false << true;
}

void TestBackendRouter::routesByAccount()
{
    QFETCH(QString, user);
    QFETCH(bool, defaultDomain);
    QFETCH(bool, xmpp);

    Vyx::Service::Service service;
    int made = 0;
    Vyx::Backend::Connector* xmppBackEnd = nullptr;
    Vyx::Sessions::BackEndRouter router(&service, [&](QObject* parent) {
        ++made;
        return xmppBackEnd = new Vyx::Xmpp::XmppConnector(parent);
    });
    Vyx::Backend::SignIn signIn;
    signIn.user = user;
    signIn.defaultDomain = defaultDomain;
    // A null result fails at once, so every row proves the router always yields some connector.
    Vyx::Backend::Connector* chosen = router.connectorFor(signIn);
    QVERIFY(chosen);
    QCOMPARE(chosen == &service, !xmpp);
    QCOMPARE(chosen == xmppBackEnd, xmpp);
    // The XMPP back end is made only for an account the service does not
    // serve, and only once.
    QCOMPARE(made, xmpp || (user.contains(QLatin1Char('@')) && !service.serves(signIn)) ? 1 : 0);
    // Asking again for the same account must reuse the back end already made, never call the
    // factory a second time.
    router.connectorFor(signIn);
    QVERIFY(made <= 1);
}

void TestBackendRouter::withoutXmppLibraryTheServiceAnswers()
{
    Vyx::Service::Service service;
    // A factory that yields null makes the router hand every account, even a foreign domain, to
    // the service.
    Vyx::Sessions::BackEndRouter router(&service, [](QObject*) -> Vyx::Backend::Connector* { return nullptr; });
    Vyx::Backend::SignIn signIn;
    signIn.user = QStringLiteral("anna@tavo.test");
    // The service then refuses the account it does not know.
    QCOMPARE(router.connectorFor(signIn), static_cast<Vyx::Backend::Connector*>(&service));
}

QTEST_GUILESS_MAIN(TestBackendRouter)
#include "tst_backend_router.moc"
