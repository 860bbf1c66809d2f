// The corporate directory over LDAP against a real directory (slapd on the
// loopback, tools/slapd_fixture): tables of searches, typed text that
// tries to change the filter (the server's log shows it escaped), the size
// limit on thousands of matches, photos and long values, a wrong and a
// missing password, a server that accepts and never answers, a stopped
// server, and cancelling. Every query runs off this thread: the test's
// event loop waits on signals only.

#include "log_capture.h"
#include "slapd_fixture.h"

#include <Vyx/Backend/Vocabulary/Search.h>
#include <Vyx/Ldap/LdapDirectory.h>
#include <Vyx/Ldap/LdapEntry.h>
#include <Vyx/Ldap/LdapFilter.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using TestSupport::SlapdFixture;
using Vyx::Ldap::LdapConfig;
using Vyx::Ldap::LdapDirectory;
namespace V = Vyx::Backend::Vocabulary::Search;

namespace {

// The uids of the results (from their entries' names), sorted.
QStringList uidsOf(const QVariantList& results)
{
    QStringList uids;
    for (const QVariant& each : results) {
        // Takes the entry's name from AdditionalData's "dn", keeps its first part and takes what
        // follows '='. For example, "uid=anna,ou=people,..." gives "anna". The sort makes the
        // comparison independent of the server's result order.
        const QString dn = each.toMap().value(V::Field::AdditionalData).toMap().value(QStringLiteral("dn")).toString();
        uids.append(dn.section(QLatin1Char(','), 0, 0).section(QLatin1Char('='), 1));
    }
    uids.sort();
    return uids;
}

// Filled by ask() from the directory's signals. When ended never arrives in time, answered and
// failed both stay false, which callers' checks then catch.
struct Answer
{
    bool answered = false;
    bool failed = false;
    bool refused = false;
    bool truncated = false;
    QString error;
    QVariantList results;
};

// Runs one query to its end (at most `timeoutMs`).
Answer ask(LdapDirectory& directory, const QString& text, int timeoutMs = 20000)
{
    Answer answer;
    // The spy is attached before search() so an ended emitted during the wait cannot be missed.
    QSignalSpy ended(&directory, &LdapDirectory::ended);
    // The lambdas write into the local answer by reference. They are disconnected before ask()
    // returns so a late signal cannot touch it afterwards. The leading int, the query's number, is
    // ignored because only one query runs here.
    const QMetaObject::Connection a = QObject::connect(&directory, &LdapDirectory::answered, &directory,
                                                       [&answer](int, const QVariantList& results, bool truncated) {
                                                           answer.answered = true;
                                                           answer.results = results;
                                                           answer.truncated = truncated;
                                                       });
    const QMetaObject::Connection f = QObject::connect(&directory, &LdapDirectory::failed, &directory,
                                                       [&answer](int, bool refused, const QString& error) {
                                                           answer.failed = true;
                                                           answer.refused = refused;
                                                           answer.error = error;
                                                       });
    directory.search(text);
    // The wait's result is ignored: on a timeout the answer simply keeps its false flags.
    ended.wait(timeoutMs);
    QObject::disconnect(a);
    QObject::disconnect(f);
    return answer;
}

} // namespace

class TestLdapDirectory : public QObject
{
    Q_OBJECT

    SlapdFixture m_Server;
    // Holds why the server could not start; when it is non-empty, init() skips every test with it.
    QString m_NotStarted;

    // Defaults to the reader's name and password; passing two empty strings gives an anonymous
    // bind. The 5 second time limit keeps a stuck query from outlasting ask()'s wait.
    LdapConfig config(const QString& bindDn = SlapdFixture::readerDn(),
                      const QString& password = SlapdFixture::readerPassword()) const
    {
        LdapConfig config;
        config.url = m_Server.url();
        config.base = SlapdFixture::base();
        config.bindDn = bindDn;
        config.password = password;
        config.filter = Vyx::Ldap::LdapFilter::defaultTemplate();
        config.timeLimitSeconds = 5;
        return config;
    }

private slots:
    void initTestCase()
    {
        // A start that fails without saying why still gets a reason, so the tests are skipped
        // instead of run against no server.
        if (!m_Server.start(&m_NotStarted) && m_NotStarted.isEmpty())
            m_NotStarted = QStringLiteral("no reason given");
        if (!m_NotStarted.isEmpty())
            return;
        QString why;
        // 5000 bulk people are imported because the size-limit rows rely on exactly that many
        // matching "Bulk".
        QVERIFY2(m_Server.import(SlapdFixture::samplePeople() + SlapdFixture::bulkPeople(5000), &why), qPrintable(why));
    }

    void init()
    {
        if (!m_NotStarted.isEmpty())
            QSKIP(qPrintable(m_NotStarted));
        // stoppedServerFails stops the shared server, so the next test restarts it here.
        if (!m_Server.isRunning()) {
            QString why;
            QVERIFY2(m_Server.restart(&why), qPrintable(why));
        }
    }

    void searches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("uids");

        // Splits a space-separated list of uids; an empty string gives no uids.
        const auto list
            = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); };
        QTest::newRow("first name, as the field asks") << "ann*" << list("anna annabel");
        QTest::newRow("letter case ignored") << "ANNA" << list("anna annabel");
        QTest::newRow("surname") << "Archer" << list("anna");
        QTest::newRow("accented first name") << QStringLiteral("José") << list("jose");
        QTest::newRow("accented surname") << QStringLiteral("Ñúñ*") << list("jose");
        QTest::newRow("mail") << "jose.nunez@" << list("jose");
        QTest::newRow("uid") << "annabel" << list("annabel");
        QTest::newRow("number as written") << "+1 555 0101" << list("anna");
        QTest::newRow("number without spaces") << "+15550103" << list("annabel");
        QTest::newRow("markup is text") << "<b>Bold" << list("bold");
        QTest::newRow("a star typed is a star") << "Star**" << list("star");
        QTest::newRow("a parenthesis typed") << "(Paren" << list("star");
        QTest::newRow("nobody") << "Nobody here" << QStringList();
        // A star alone leaves no text after the field's wildcard, so the search is answered with
        // nobody rather than failing.
        QTest::newRow("the field's star alone asks nothing") << "*" << QStringList();
    }
    void searches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, uids);
        LdapDirectory directory(config());
        const Answer answer = ask(directory, text);
        QVERIFY2(answer.answered, qPrintable(answer.error));
        QCOMPARE(uidsOf(answer.results), uids);
        QVERIFY(!answer.truncated);
        // A successful search with the reader's credentials leaves the directory authenticated.
        QVERIFY(directory.isAuthenticated());
    }

    void anonymousSearch()
    {
        // Empty name and password bind anonymously, and the sample people are still readable.
        LdapDirectory directory(config(QString(), QString()));
        const Answer answer = ask(directory, QStringLiteral("Archer"));
        QVERIFY2(answer.answered, qPrintable(answer.error));
        QCOMPARE(uidsOf(answer.results), QStringList{QStringLiteral("anna")});
    }

    // A person's fields as the search area carries them.
    void resultCarriesThePerson()
    {
        LdapDirectory directory(config());
        const Answer answer = ask(directory, QStringLiteral("Archer"));
        QCOMPARE(answer.results.size(), 1);
        const QVariantMap anna = answer.results.first().toMap();
        QCOMPARE(anna.value(V::Field::DisplayName).toString(), QStringLiteral("Anna Archer"));
        QCOMPARE(anna.value(V::Field::FirstName).toString(), QStringLiteral("Anna"));
        QCOMPARE(anna.value(V::Field::LastName).toString(), QStringLiteral("Archer"));
        QCOMPARE(anna.value(V::Field::Phone).toString(), QStringLiteral("+1 555 0101"));
        const QVariantMap more = anna.value(V::Field::AdditionalData).toMap();
        QCOMPARE(more.value(QStringLiteral("mail")).toString(), QStringLiteral("anna.archer@tavo.test"));
        QCOMPARE(more.value(QStringLiteral("mobile")).toString(), QStringLiteral("+1 555 0201"));
        QCOMPARE(more.value(QStringLiteral("title")).toString(), QStringLiteral("Engineer"));
        QCOMPARE(more.value(QStringLiteral("department")).toString(), QStringLiteral("Research"));
        QCOMPARE(more.value(QStringLiteral("location")).toString(), QStringLiteral("Lisbon"));
        // The photo comes back as a JPEG data URL of the fixture's own picture, base64-encoded.
        QCOMPARE(more.value(QStringLiteral("photo")).toString(),
                 QStringLiteral("data:image/jpeg;base64,")
                     + QString::fromLatin1(SlapdFixture::samplePhoto().toBase64()));

        // The enterprise names: department and thumbnailPhoto.
        const Answer jose = ask(directory, QStringLiteral("José"));
        QCOMPARE(jose.results.size(), 1);
        const QVariantMap joseMore = jose.results.first().toMap().value(V::Field::AdditionalData).toMap();
        QCOMPARE(joseMore.value(QStringLiteral("department")).toString(), QStringLiteral("Ventes & Marketing"));
        QVERIFY(joseMore.value(QStringLiteral("photo")).toString().startsWith(QLatin1String("data:image/jpeg;")));
        QCOMPARE(jose.results.first().toMap().value(V::Field::LastName).toString(), QStringLiteral("Ñúñez"));
    }

    void longValuesAreCut()
    {
        LdapDirectory directory(config());
        const Answer answer = ask(directory, QStringLiteral("Lena"));
        QCOMPARE(answer.results.size(), 1);
        const QString surname = answer.results.first().toMap().value(V::Field::LastName).toString();
        // Lena's surname in the fixture is longer than the limit, so it comes back cut to exactly
        // MaxTextLength characters.
        QCOMPARE(surname.size(), Vyx::Ldap::LdapEntry::MaxTextLength);
        QVERIFY(surname.startsWith(QLatin1String("Longnamexxx")));
    }

    // A directory's hostile values: a megabyte title is cut, a photo that
    // is no picture is dropped, the person is still found.
    void hostileEntries()
    {
        QString why;
        const QList<SlapdFixture::Entry> hostile{
            SlapdFixture::person(QStringLiteral("huge"), QStringLiteral("Huge"), QStringLiteral("Values"),
                                 {{QStringLiteral("title"), QByteArray(1024 * 1024, 'x')},
                                  {QStringLiteral("thumbnailPhoto"), QByteArray("not a picture at all")}})};
        // An entry already added by an earlier run of this test is accepted; any other failure to
        // add fails the test.
        if (!m_Server.add(hostile, &why))
            QVERIFY2(why.contains(QLatin1String("Already exists")), qPrintable(why));
        LdapDirectory directory(config());
        const Answer answer = ask(directory, QStringLiteral("Huge"));
        QVERIFY2(answer.answered, qPrintable(answer.error));
        QCOMPARE(answer.results.size(), 1);
        const QVariantMap huge = answer.results.first().toMap();
        QCOMPARE(huge.value(V::Field::DisplayName).toString(), QStringLiteral("Huge Values"));
        const QVariantMap more = huge.value(V::Field::AdditionalData).toMap();
        // The megabyte title arrives cut to MaxTextLength characters, while the person is still
        // returned.
        QCOMPARE(more.value(QStringLiteral("title")).toString(),
                 QString(Vyx::Ldap::LdapEntry::MaxTextLength, QLatin1Char('x')));
        // A photo that is no picture leaves no "photo" key at all, not an empty one.
        QVERIFY(!more.contains(QStringLiteral("photo")));
    }

    // Whatever is typed, the filter keeps its meaning: the server's log
    // shows the text escaped, and nobody is found by syntax.
    void typedTextNeverChangesTheFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");

        // The field's "*" at the end stays the filter's own wildcard.
        QTest::newRow("closing the filter") << ")(|(uid=*"
                                            << "(cn=\\29\\28|\\28uid=*)";
        QTest::newRow("closing the filter, a star typed") << ")(|(uid=**"
                                                          << "(cn=\\29\\28|\\28uid=\\2A*)";
        QTest::newRow("star inside") << "a*z"
                                     << "(cn=a\\2Az*)";
        // The typed backslash itself is escaped, so the "5c" after it stays plain text and cannot
        // form an escape.
        QTest::newRow("backslash") << "a\\5c"
                                   << "(cn=a\\5C5c*)";
        // A directory may end a value at a NUL: control characters are dropped.
        QTest::newRow("NUL") << QString(QStringLiteral("zq") + QChar(0) + QStringLiteral("qz")) << "(cn=zqqz*)";
        QTest::newRow("new line and tab") << "zq\n\tqz"
                                          << "(cn=zqqz*)";
        // Ten thousand parentheses are cut before the search; the log must show at least 64
        // escaped ones in a row.
        QTest::newRow("ten thousand characters") << QString(10000, QLatin1Char(')')) << QString("\\29").repeated(64);
    }
    void typedTextNeverChangesTheFilter()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        LdapDirectory directory(config());
        const Answer answer = ask(directory, text);
        QVERIFY2(answer.answered, qPrintable(answer.error));
        // No results at all: the typed syntax never widened the match.
        QCOMPARE(answer.results.size(), 0);
        // The server writes its log on its own, so the check retries for up to 10 seconds. The
        // comparison ignores case because the escapes' hex digits may be written in either case.
        QTRY_VERIFY_WITH_TIMEOUT(m_Server.logText().contains(logged, Qt::CaseInsensitive), 10000);
    }

    // A query matching thousands brings the size limit's number, cut.
    void sizeLimitCutsThousands_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("found");
        QTest::addColumn<bool>("truncated");
        // Each row limits the 5000 bulk matches: any limit below 5000 returns that many with
        // truncated set.
        QTest::newRow("default") << LdapConfig::DefaultSizeLimit << LdapConfig::DefaultSizeLimit << true;
        QTest::newRow("smallest") << 1 << 1 << true;
        QTest::newRow("one short of all") << 4999 << 4999 << true;
        // MaxSizeLimit is large enough for all 5000, so nothing is cut and truncated stays false.
        QTest::newRow("largest: all of them") << LdapConfig::MaxSizeLimit << 5000 << false;
    }
    void sizeLimitCutsThousands()
    {
        QFETCH(int, limit);
        QFETCH(int, found);
        QFETCH(bool, truncated);
        LdapConfig bounded = config();
        bounded.sizeLimit = limit;
        LdapDirectory directory(bounded);
        // A 60 second wait leaves room for thousands of entries to travel.
        const Answer answer = ask(directory, QStringLiteral("Bulk"), 60000);
        QVERIFY2(answer.answered, qPrintable(answer.error));
        QCOMPARE(answer.results.size(), found);
        QCOMPARE(answer.truncated, truncated);
    }

    void wrongPasswordIsRefusedThenAccepted()
    {
        LdapDirectory directory(config(SlapdFixture::readerDn(), QStringLiteral("wrong")));
        const Answer refused = ask(directory, QStringLiteral("Archer"));
        QVERIFY(refused.failed);
        // refused marks a credentials error as distinct from other failures, and leaves the
        // directory unauthenticated.
        QVERIFY(refused.refused);
        QVERIFY(!directory.isAuthenticated());
        // The same object accepts new settings after a refusal and then binds and answers.
        directory.setConfig(config());
        const Answer answered = ask(directory, QStringLiteral("Archer"));
        QVERIFY2(answered.answered, qPrintable(answered.error));
        QVERIFY(directory.isAuthenticated());
    }

    void nameWithoutPasswordIsRefusedWithoutAsking()
    {
        LdapDirectory directory(config(SlapdFixture::readerDn(), QString()));
        const Answer answer = ask(directory, QStringLiteral("Archer"));
        // A name given with an empty password is reported as refused, like a wrong password.
        QVERIFY(answer.refused);
        QVERIFY(!directory.isAuthenticated());
    }

    void wrongBaseFails()
    {
        LdapConfig wrong = config();
        // A base outside the server's tree is a failure, but not a refusal, and its error text
        // mentions the base.
        wrong.base = QStringLiteral("dc=elsewhere,dc=test");
        LdapDirectory directory(wrong);
        const Answer answer = ask(directory, QStringLiteral("Archer"));
        QVERIFY(answer.failed);
        QVERIFY(!answer.refused);
        QVERIFY(answer.error.contains(QLatin1String("base")));
    }

    // A server that accepts and never says a word: the query ends at its
    // time limit, the event loop running all along.
    void silentServerEndsAtTheTimeLimit()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> accepted;
        // Accepted sockets are kept open and never written to, so the client connects and then
        // hears nothing.
        connect(&silent, &QTcpServer::newConnection, this, [&silent, &accepted] {
            while (QTcpSocket* socket = silent.nextPendingConnection())
                accepted.append(socket);
        });
        LdapConfig quiet = config();
        quiet.url = QStringLiteral("ldap://127.0.0.1:%1").arg(silent.serverPort());
        // With a one second time limit, the query must fail well within the 15 seconds checked
        // below.
        quiet.timeLimitSeconds = 1;
        LdapDirectory directory(quiet);
        QElapsedTimer took;
        took.start();
        const Answer answer = ask(directory, QStringLiteral("Archer"), 30000);
        QVERIFY(answer.failed);
        QVERIFY(!answer.refused);
        QVERIFY2(took.elapsed() < 15000, qPrintable(QString::number(took.elapsed())));
        // A connection was accepted, so the failure came from the silence, not from a refused
        // connection.
        QVERIFY(!accepted.isEmpty());
        // Nothing stays running after the time limit ended the query.
        QCOMPARE(directory.runningCount(), 0);
    }

    // A cancelled query says nothing more and ends at once.
    void cancelEndsTheQuery()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        LdapConfig quiet = config();
        quiet.url = QStringLiteral("ldap://127.0.0.1:%1").arg(silent.serverPort());
        // The 30 second limit means only cancel() can end the query within the 5 seconds checked.
        quiet.timeLimitSeconds = 30;
        LdapDirectory directory(quiet);
        QSignalSpy answered(&directory, &LdapDirectory::answered);
        QSignalSpy failed(&directory, &LdapDirectory::failed);
        QSignalSpy ended(&directory, &LdapDirectory::ended);
        // search() returns the query's number, which ended carries as its first argument.
        const int query = directory.search(QStringLiteral("Archer"));
        QCOMPARE(directory.runningCount(), 1);
        QElapsedTimer took;
        took.start();
        // Cancelled right away, while the silent server still holds the query.
        directory.cancel(query);
        QVERIFY(ended.wait(10000));
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(ended.first().first().toInt(), query);
        // A cancelled query emits ended only: neither answered nor failed.
        QCOMPARE(answered.count(), 0);
        QCOMPARE(failed.count(), 0);
    }

    // Destroyed with queries running: they end, nothing is told.
    void destroyedWhileAsking()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        LdapConfig quiet = config();
        quiet.url = QStringLiteral("ldap://127.0.0.1:%1").arg(silent.serverPort());
        quiet.timeLimitSeconds = 30;
        QElapsedTimer took;
        took.start();
        {
            // The directory is destroyed at the end of this block with three queries running on 30
            // second limits. Destruction must end them in under 5 seconds.
            LdapDirectory directory(quiet);
            for (int i = 0; i < 3; ++i)
                directory.search(QStringLiteral("Archer"));
            QCOMPARE(directory.runningCount(), 3);
        }
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
    }

    void stoppedServerFails()
    {
        // Stops the shared server; init() restarts it for the next test.
        m_Server.stop();
        LdapDirectory directory(config());
        const Answer answer = ask(directory, QStringLiteral("Archer"));
        QVERIFY(answer.failed);
        QVERIFY(!answer.refused);
        QVERIFY(!answer.error.isEmpty());
    }

    void addressesThatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("not ldap") << "http://127.0.0.1:1";
        QTest::newRow("nobody listening") << "ldap://127.0.0.1:1";
        // The empty row stands for ldaps to the server's plain port, filled in below once the port
        // is known.
        QTest::newRow("ldaps to a plain server") << QString();
    }
    void addressesThatCannotBeUsed()
    {
        QFETCH(QString, url);
        LdapConfig wrong = config();
        wrong.url = url.isEmpty() ? QStringLiteral("ldaps://127.0.0.1:%1").arg(m_Server.port()) : url;
        LdapDirectory directory(wrong);
        const Answer answer = ask(directory, QStringLiteral("Archer"));
        QVERIFY(answer.failed);
        QVERIFY(!answer.refused);
    }

    // TLS from the first byte (ldaps://) and StartTLS on the plain port,
    // with the authority that signed the server's certificate, with none
    // (the system's authorities do not know it) and with another one: only
    // the right authority is answered; a refused certificate fails the
    // query, is no credentials error, and the log says why.
    void secureConnections_data()
    {
        QTest::addColumn<bool>("startTls");
        QTest::addColumn<QString>("authority"); // "right", "none" or "other"
        QTest::addColumn<bool>("answered");
        // Gives six rows: both ways, each with the right authority, the system's authorities and
        // another one.
        for (const bool startTls : {false, true}) {
            const char* way = startTls ? "StartTLS" : "ldaps";
            QTest::addRow("%s, the server's authority", way) << startTls << "right" << true;
            QTest::addRow("%s, the system's authorities", way) << startTls << "none" << false;
            QTest::addRow("%s, another authority", way) << startTls << "other" << false;
        }
    }
    void secureConnections()
    {
        QFETCH(bool, startTls);
        QFETCH(QString, authority);
        QFETCH(bool, answered);
        // The fixture may have no TLS endpoint; the test is then skipped with its reason.
        if (m_Server.tlsUrl().isEmpty())
            QSKIP(qPrintable(m_Server.tlsProblem()));
        LdapConfig secured = config();
        // StartTLS upgrades a connection on the plain address, while ldaps needs the TLS address.
        secured.url = startTls ? m_Server.url() : m_Server.tlsUrl();
        secured.startTls = startTls;
        if (authority == QLatin1String("right")) {
            secured.caFile = m_Server.authorityFile();
        } else if (authority == QLatin1String("other")) {
            // A self-signed authority of its own that signed nothing here.
            QFile other(QDir(m_Server.folder()).filePath(QStringLiteral("other.pem")));
            // Made once in the server's folder with a throwaway key, then reused by both ways'
            // "other" rows.
            if (!other.exists()) {
                QProcess openssl;
                openssl.start(QStringLiteral("openssl"),
                              {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                               QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                               QStringLiteral("-keyout"), other.fileName() + QStringLiteral(".key"),
                               QStringLiteral("-out"), other.fileName(), QStringLiteral("-days"), QStringLiteral("1"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=Another Authority")});
                QVERIFY(openssl.waitForFinished(30000));
                QCOMPARE(openssl.exitCode(), 0);
            }
            secured.caFile = other.fileName();
        }
        // Captures log messages so that the warning for a refused certificate can be counted
        // below.
        TestSupport::LogCapture log;
        // Only log lines written after this point are examined, so earlier tests' lines cannot
        // match.
        const int before = m_Server.logText().size();
        LdapDirectory directory(secured);
        const Answer answer = ask(directory, QStringLiteral("Archer"));
        const QString after = m_Server.logText().mid(before);
        if (answered) {
            QVERIFY2(answer.answered, qPrintable(answer.error));
            QCOMPARE(uidsOf(answer.results), QStringList{QStringLiteral("anna")});
            // Over TLS, as the server saw it.
            QVERIFY2(after.contains(startTls ? QLatin1String("STARTTLS") : QLatin1String("TLS established")),
                     qPrintable(after.right(2000)));
            return;
        }
        QVERIFY(answer.failed);
        QVERIFY(!answer.refused);
        // The error must name the certificate, so a user can tell a TLS refusal from a credentials
        // one.
        QVERIFY2(answer.error.contains(QLatin1String("certificate"), Qt::CaseInsensitive), qPrintable(answer.error));
        // The refusal must be logged as a warning with the same text, counted once.
        QCOMPARE(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EWarning, answer.error), 1);
        // Neither the bind nor the search reached the server.
        QVERIFY2(!after.contains(QLatin1String(" BIND ")) && !after.contains(QLatin1String(" SRCH ")),
                 qPrintable(after));
    }

    // StartTLS with an authority file that holds no certificate: the query
    // fails, and nothing is sent in clear.
    void startTlsRefusedIsAFailure()
    {
        LdapConfig secured = config();
        secured.startTls = true;
        // PEM markers around text that is not base64, so the file holds no usable certificate.
        QFile garbage(QDir(m_Server.folder()).filePath(QStringLiteral("garbage.pem")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("-----BEGIN CERTIFICATE-----\n<b>not base64</b>\n-----END CERTIFICATE-----\n");
        garbage.close();
        secured.caFile = garbage.fileName();
        LdapDirectory directory(secured);
        // Taken just before the query, so only its own log lines are checked.
        const int before = m_Server.logText().size();
        const Answer answer = ask(directory, QStringLiteral("Archer"));
        QVERIFY(answer.failed);
        QVERIFY(!answer.refused);
        QVERIFY(!answer.error.isEmpty());
        // Neither the bind nor the search went out in clear.
        const QString after = m_Server.logText().mid(before);
        QVERIFY2(!after.contains(QLatin1String(" BIND ")) && !after.contains(QLatin1String(" SRCH ")),
                 qPrintable(after));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestLdapDirectory)
#include "tst_ldap_directory.moc"
