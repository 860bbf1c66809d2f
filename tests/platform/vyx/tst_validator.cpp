// Checks of what users type.

#include <Vyx/Configuration/Config.h>
#include <Vyx/Utils/Validator.h>

#include <QtTest>

using Vyx::Utils::Validator;

class TestValidator : public QObject
{
    Q_OBJECT

private slots:
    void usernames_data();
    void usernames();
    void completeUsername();
    void addresses_data();
    void addresses();
    void phoneNumbers_data();
    void phoneNumbers();
    void serviceAddresses_data();
    void serviceAddresses();
    void configurationIsWatched();
};

// The rows pin down what a username may be. It has at most one at sign, with text on both sides,
// and a domain of non-empty labels that do not end in a dash. Blanks, quotes and control
// characters are not allowed inside, though blanks around the name are.
void TestValidator::usernames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "alice" << true;
    QTest::newRow("with domain") << "alice@demo.tavo" << true;
    QTest::newRow("surrounding blanks") << "  alice@demo.tavo " << true;
    QTest::newRow("dots and plus") << "alice.archer+work@demo.tavo" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank inside") << "alice archer" << false;
    QTest::newRow("two at signs") << "alice@demo@tavo" << false;
    QTest::newRow("nothing before at") << "@demo.tavo" << false;
    QTest::newRow("nothing after at") << "alice@" << false;
    QTest::newRow("bad domain") << "alice@demo..tavo" << false;
    QTest::newRow("domain label with dash at end") << "alice@demo-.tavo" << false;
    QTest::newRow("control character") << QStringLiteral("ali\u0007ce") << false;
    QTest::newRow("quote") << "ali\"ce" << false;
    // 300 plain letters fail on length alone.
    QTest::newRow("too long") << QString(300, QLatin1Char('a')) << false;
}

void TestValidator::usernames()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(Validator().isValidUsername(text), valid);
}

void TestValidator::completeUsername()
{
    // This configuration holds one value, demo.tavo, which completeUsername appends to a name
    // given without a domain.
    Vyx::Configuration::Config config(
        "<configuration name=\"D\" version=\"1\"><value id=\"1001\">demo.tavo</value></configuration>", QString());
    Validator validator(&config);
    QCOMPARE(validator.completeUsername(QStringLiteral("alice")), QStringLiteral("alice@demo.tavo"));
    // A name that has its own domain is only trimmed, and its domain wins over the configured one.
    QCOMPARE(validator.completeUsername(QStringLiteral(" bob@other.example ")), QStringLiteral("bob@other.example"));
    // A name that fails validation completes to an empty string.
    QCOMPARE(validator.completeUsername(QStringLiteral("bad name")), QString());
    // Without a configuration, a bare name comes back unchanged.
    QCOMPARE(Validator().completeUsername(QStringLiteral("alice")), QStringLiteral("alice"));
}

void TestValidator::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // The scheme may be sip or xmpp in any case, or left out, but a domain part must follow.
    QTest::newRow("sip") << "sip:bob@demo.tavo" << true;
    QTest::newRow("SIP") << "SIP:bob@demo.tavo" << true;
    QTest::newRow("xmpp") << "xmpp:bob@demo.tavo" << true;
    QTest::newRow("bare") << "bob@demo.tavo" << true;
    QTest::newRow("without domain") << "bob" << false;
    QTest::newRow("scheme only") << "sip:" << false;
}

void TestValidator::addresses()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(Validator().isValidAddress(text), valid);
}

void TestValidator::phoneNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    // Normalizing drops blanks, brackets, dashes, dots and slashes, and keeps a leading plus. "+1
    // (555) 010-2" becomes "+15550102".
    QTest::newRow("international") << "+1 (555) 010-2"
                                   << "+15550102";
    QTest::newRow("dots and slashes") << "030/123.45"
                                      << "03012345";
    // Star and hash are kept, so service codes pass.
    QTest::newRow("service code") << "*86#"
                                  << "*86#";
    QTest::newRow("two digits") << "12"
                                << "12";
    // Two digits is the shortest number accepted; one digit yields an empty string.
    QTest::newRow("one digit") << "1"
                               << "";
    // A plus counts only at the start.
    QTest::newRow("plus inside") << "12+34"
                                 << "";
    QTest::newRow("letters") << "555-CALL"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    // Only ASCII digits count.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662\u0663") << "";
    // 33 digits is over the length limit.
    QTest::newRow("too many digits") << QString(33, QLatin1Char('9')) << "";
}

void TestValidator::phoneNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    Validator validator;
    QCOMPARE(validator.normalizePhoneNumber(text), normalized);
    // A number is valid exactly when its normalized form is not empty, and every row checks this.
    QCOMPARE(validator.isValidPhoneNumber(text), !normalized.isEmpty());
}

void TestValidator::serviceAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // A bare host, an IP address, or an http or https address with a path or port is accepted.
    // Other schemes, blank text and blanks inside the host are refused.
    QTest::newRow("host") << "demo.tavo" << true;
    QTest::newRow("https with path") << "https://demo.tavo/dm" << true;
    QTest::newRow("http with port") << "http://demo.tavo:8080" << true;
    QTest::newRow("ip address") << "10.0.0.1" << true;
    QTest::newRow("ftp") << "ftp://demo.tavo" << false;
    QTest::newRow("blank") << "  " << false;
    QTest::newRow("spaces in host") << "demo tavo" << false;
}

void TestValidator::serviceAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(Validator().isValidServiceAddress(text), valid);
}

void TestValidator::configurationIsWatched()
{
    Validator validator;
    // A validator built without a configuration has none.
    QVERIFY(!validator.config());
    {
        Vyx::Configuration::Config config(
            "<configuration name=\"D\" version=\"1\"><value id=\"1001\">demo.tavo</value></configuration>", QString());
        validator.setConfig(&config);
        QCOMPARE(validator.config(), &config);
        // A copy made while the configuration exists uses it as well.
        Validator copy = validator;
        QCOMPARE(copy.completeUsername(QStringLiteral("carol")), QStringLiteral("carol@demo.tavo"));
    }
    // The configuration is gone: no dangling use.
    QVERIFY(!validator.config());
    // Once the configuration is gone, completion falls back to returning the name unchanged.
    QCOMPARE(validator.completeUsername(QStringLiteral("carol")), QStringLiteral("carol"));
}

QTEST_MAIN(TestValidator)
#include "tst_validator.moc"
