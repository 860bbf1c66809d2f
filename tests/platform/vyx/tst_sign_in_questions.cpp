// The questions a sign-in waits on: each goes out only when someone listens,
// else takes its default answer at once; an answer reaches the session of the
// sign-in that asked, while it runs, and once only; a trusted certificate is
// kept by fingerprint before the session hears the answer; a certificate
// other than the one trusted before is marked as changed.

#include "stub_session.h"

#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/SignInQuestions.h>
#include <Vyx/Utils/CertificatePins.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Vyx::SignInQuestions;
using Vyx::Backend::ServerCertificate;
using Vyx::Sessions::SessionManagerBase;

namespace {

// A sign-in that only keeps the answers it was given.
class AskingSession : public TestSupport::StubSession
{
public:
    // The flag is set by abandon or directly by answerForASignInThatIsGone, to mark a sign-in that
    // has ended.
    bool isFinished() const override { return finished; }
    void abandon() override { finished = true; }
    // Each answer is recorded as a short string, so a test can compare the whole sequence a
    // session heard.
    void answerDisclaimer(bool accepted) override { answers << (accepted ? "disclosure yes" : "disclosure no"); }
    void answerProxyCredentials(const QString& user, const QString& password) override
    {
        answers << QStringLiteral("proxy %1/%2").arg(user, password);
    }
    // Reads the pins file afresh each time, so the recorded fingerprint shows whether the pin was
    // saved before the session was told. An empty fingerprint, as in "certificate no ", means
    // nothing is held for server.
    void answerCertificate(bool trusted) override
    {
        // What the store holds when the session hears the answer.
        Vyx::Utils::CertificatePins pins(pinsPath);
        pins.load();
        answers << QStringLiteral("certificate %1 %2").arg(trusted ? "yes" : "no", pins.fingerprintFor(server));
    }

    QStringList answers;
    bool finished = false;
    // Filled in by signInWith; server names the entry whose pin answerCertificate reads.
    QString pinsPath;
    QString server;
};

// A well-formed fingerprint: 32 pairs of the byte's hexadecimal digits.
QString fingerprint(char byte)
{
    // 32 bytes give 64 hex digits joined by 31 colons, 95 characters in all, in upper case.
    return QString::fromLatin1(QByteArray(32, byte).toHex(':').toUpper());
}

ServerCertificate certificateOf(const QString& server, const QString& sha256)
{
    // Only server, sha256 and subject are set; subject is "CN=" plus the server, e.g.
    // "CN=chat.example".
    ServerCertificate certificate;
    certificate.server = server;
    certificate.sha256 = sha256;
    certificate.subject = QStringLiteral("CN=") + server;
    return certificate;
}

} // namespace

class TestSignInQuestions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void askedOrAnsweredAtOnce_data();
    void askedOrAnsweredAtOnce();
    void certificateKeptWhenTrusted_data();
    void certificateKeptWhenTrusted();
    void changedCertificateMarked();
    void answerForASignInThatIsGone_data();
    void answerForASignInThatIsGone();

private:
    // Creates a manager with a new AskingSession attached and hands the session back through the
    // out-parameter.
    SessionManagerBase* signInWith(AskingSession** session);
    // Poses the chosen question with fixed arguments, so data rows can select a question by its
    // int value.
    static void ask(SignInQuestions& questions, int question, SessionManagerBase* manager);

    // Fresh for each test function: init creates the directory and credentials manager, and
    // cleanup deletes both, so no test sees a pins file left by another.
    QTemporaryDir* m_Dir = nullptr;
    Vyx::Utils::Credentials::CredentialsManager* m_Store = nullptr;
    QString m_PinsPath;
};

void TestSignInQuestions::init()
{
    // Registered under its qualified name, so QSignalSpy can keep certificateAsked arguments and
    // tests can read them back with value<ServerCertificate>().
    qRegisterMetaType<ServerCertificate>("Vyx::Backend::ServerCertificate");
    m_Dir = new QTemporaryDir;
    QVERIFY(m_Dir->isValid());
    m_PinsPath = m_Dir->filePath(QStringLiteral("trusted-certificates.json"));
    m_Store = new Vyx::Utils::Credentials::CredentialsManager;
}

void TestSignInQuestions::cleanup()
{
    delete m_Store;
    delete m_Dir;
}

SessionManagerBase* TestSignInQuestions::signInWith(AskingSession** session)
{
    // The same credentials manager is passed as both constructor arguments.
    auto* manager = new SessionManagerBase(m_Store, m_Store);
    *session = new AskingSession;
    (*session)->pinsPath = m_PinsPath;
    (*session)->server = QStringLiteral("chat.example");
    // The questions later reach this session through the manager passed to each ask call.
    manager->attach(*session, nullptr);
    return manager;
}

void TestSignInQuestions::ask(SignInQuestions& questions, int question, SessionManagerBase* manager)
{
    switch (SignInQuestions::Question(question)) {
    // The true flag returns as the first argument of proxyCredentialsAsked, which
    // askedOrAnsweredAtOnce checks.
    case SignInQuestions::ProxyCredentials: questions.askProxyCredentials(manager, true); break;
    case SignInQuestions::Certificate:
        questions.askCertificate(manager, certificateOf(QStringLiteral("chat.example"), fingerprint('A')));
        break;
    case SignInQuestions::Disclaimer: questions.askDisclaimer(manager); break;
    }
}

void TestSignInQuestions::askedOrAnsweredAtOnce_data()
{
    // The row's question, whether a listener takes it, what the session should record, and the
    // trace events expected, in order.
    QTest::addColumn<int>("question");
    QTest::addColumn<bool>("listened");
    QTest::addColumn<bool>("yes"); // the user's answer when asked
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("trace");

    using Q = SignInQuestions;
    // With no listener, each question gets its default answer at once. Proxy credentials are
    // empty, recorded as "proxy /". A certificate is untrusted and nothing is kept, so no
    // fingerprint follows "certificate no ". A disclosure is accepted even though yes is false.
    QTest::newRow("proxy, no one listens") << int(Q::ProxyCredentials) << false << true << QStringList{"proxy /"}
                                           << QStringList{"proxy credentials asked"};
    QTest::newRow("proxy, given") << int(Q::ProxyCredentials) << true << true << QStringList{"proxy proxy/pass word"}
                                  << QStringList{"proxy credentials asked"};
    QTest::newRow("proxy, none given") << int(Q::ProxyCredentials) << true << false << QStringList{"proxy /"}
                                       << QStringList{"proxy credentials asked"};
    QTest::newRow("certificate, no one listens")
        << int(Q::Certificate) << false << true << QStringList{"certificate no "}
        << QStringList{"certificate of chat.example asked", "certificate not trusted"};
    QTest::newRow("certificate, not trusted")
        << int(Q::Certificate) << true << false << QStringList{"certificate no "}
        << QStringList{"certificate of chat.example asked", "certificate not trusted"};
    QTest::newRow("certificate, trusted")
        << int(Q::Certificate) << true << true << QStringList{"certificate yes " + fingerprint('A')}
        << QStringList{"certificate of chat.example asked", "certificate trusted"};
    // An unheard disclosure traces only its acceptance, while the proxy and certificate rows trace
    // their "asked" line whether or not anyone listens.
    QTest::newRow("disclosure, no one listens")
        << int(Q::Disclaimer) << false << false << QStringList{"disclosure yes"} << QStringList{"disclosure accepted"};
    QTest::newRow("disclosure, accepted") << int(Q::Disclaimer) << true << true << QStringList{"disclosure yes"}
                                          << QStringList{"emergency-call disclosure asked", "disclosure accepted"};
    QTest::newRow("disclosure, refused") << int(Q::Disclaimer) << true << false << QStringList{"disclosure no"}
                                         << QStringList{"emergency-call disclosure asked", "disclosure refused"};
}

void TestSignInQuestions::askedOrAnsweredAtOnce()
{
    QFETCH(int, question);
    QFETCH(bool, listened);
    QFETCH(bool, yes);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, trace);

    QList<SignInQuestions::Question> wondered;
    // The callback records the question it was asked about and returns the row's listened flag.
    // That flag decides whether the question is sent out as a signal or answered at once.
    SignInQuestions questions(m_PinsPath, [&](SignInQuestions::Question asked) {
        wondered << asked;
        return listened;
    });
    QStringList traced;
    connect(&questions, &SignInQuestions::traced, this, [&traced](const QString& event) { traced << event; });
    QSignalSpy proxyAsked(&questions, &SignInQuestions::proxyCredentialsAsked);
    QSignalSpy certificateAsked(&questions, &SignInQuestions::certificateAsked);
    QSignalSpy disclaimerAsked(&questions, &SignInQuestions::disclaimerAsked);

    AskingSession* session = nullptr;
    SessionManagerBase* manager = signInWith(&session);
    ask(questions, question, manager);
    QCOMPARE(wondered, QList<SignInQuestions::Question>{SignInQuestions::Question(question)});
    // Exactly one of the three asked signals fires when someone listens, and none when no one
    // does.
    const int asked = proxyAsked.count() + certificateAsked.count() + disclaimerAsked.count();
    QCOMPARE(asked, listened ? 1 : 0);
    if (listened) {
        QVERIFY(session->answers.isEmpty()); // the sign-in waits for the user
        if (question == SignInQuestions::ProxyCredentials) {
            QCOMPARE(proxyAsked.takeFirst().at(0).toBool(), true);
            questions.answerProxyCredentials(yes ? QStringLiteral("proxy") : QString(),
                                             yes ? QStringLiteral("pass word") : QString());
        } else if (question == SignInQuestions::Certificate) {
            // The fresh pins file holds no earlier fingerprint for chat.example, so the
            // certificate shown must not be marked changed.
            const auto shown = certificateAsked.takeFirst().at(0).value<ServerCertificate>();
            QCOMPARE(shown.server, QStringLiteral("chat.example"));
            QVERIFY(!shown.changed);
            questions.answerCertificate(yes);
        } else {
            questions.answerDisclaimer(yes);
        }
    }
    // Unheard rows were answered inside ask() and heard rows by the answer call above; either way
    // the session holds exactly the row's expected answers.
    QCOMPARE(session->answers, answers);
    QCOMPARE(traced, trace);

    // A second answer finds no sign-in waiting: the session hears nothing more.
    questions.answerProxyCredentials(QStringLiteral("late"), QStringLiteral("late"));
    questions.answerCertificate(true);
    questions.answerDisclaimer(false);
    QCOMPARE(session->answers, answers);
}

void TestSignInQuestions::certificateKeptWhenTrusted_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("sha256");
    QTest::addColumn<QString>("kept"); // the fingerprint the store holds after
    // A trusted, well-formed fingerprint for a plain server name is kept, and the session's answer
    // already carries it.
    QTest::newRow("sound") << "chat.example" << fingerprint('B') << fingerprint('B');
    // Names and fingerprints the store does not take: the answer still goes
    // through, nothing is kept.
    QTest::newRow("fingerprint of script") << "chat.example"
                                           << "<script>alert(1)</script>" << QString();
    // An empty fingerprint is refused too, so the answer ends right after "certificate yes ".
    QTest::newRow("fingerprint empty") << "chat.example" << QString() << QString();
    QTest::newRow("server with blanks") << "chat example" << fingerprint('C') << QString();
    QTest::newRow("server with controls") << QStringLiteral("chat\n\x01.example") << fingerprint('C') << QString();
    // A name of 300 characters is refused, like the names with blanks or control characters above.
    QTest::newRow("server 300 characters") << QString(300, QLatin1Char('a')) << fingerprint('D') << QString();
}

void TestSignInQuestions::certificateKeptWhenTrusted()
{
    QFETCH(QString, server);
    QFETCH(QString, sha256);
    QFETCH(QString, kept);

    // Every question is listened to, so askCertificate waits until answerCertificate gives the
    // user's answer.
    SignInQuestions questions(m_PinsPath, [](SignInQuestions::Question) { return true; });
    AskingSession* session = nullptr;
    SessionManagerBase* manager = signInWith(&session);
    // Pointing the session at the row's server makes its recorded fingerprint the one stored under
    // that name, which is empty when nothing was kept.
    session->server = server;
    questions.askCertificate(manager, certificateOf(server, sha256));
    questions.answerCertificate(true);
    QCOMPARE(session->answers, QStringList{QStringLiteral("certificate yes ") + kept});

    Vyx::Utils::CertificatePins pins(m_PinsPath);
    // The pins file must load in every row, including those where nothing was kept.
    QVERIFY(pins.load());
    QCOMPARE(pins.fingerprintFor(server), kept);
}

void TestSignInQuestions::changedCertificateMarked()
{
    {
        // Pins chat.example to fingerprint('A') and saves it, in an inner scope so this writer is
        // gone before SignInQuestions reads the file.
        Vyx::Utils::CertificatePins pins(m_PinsPath);
        QVERIFY(pins.pin(QStringLiteral("chat.example"), fingerprint('A')));
        QVERIFY(pins.save());
    }
    SignInQuestions questions(m_PinsPath, [](SignInQuestions::Question) { return true; });
    QSignalSpy asked(&questions, &SignInQuestions::certificateAsked);
    AskingSession* session = nullptr;
    SessionManagerBase* manager = signInWith(&session);

    questions.askCertificate(manager, certificateOf(QStringLiteral("chat.example"), fingerprint('E')));
    QCOMPARE(asked.count(), 1);
    // fingerprint('E') differs from the stored fingerprint('A') for the same server, so the
    // certificate is marked changed.
    QVERIFY(asked.takeFirst().at(0).value<ServerCertificate>().changed);
    // Refusing leaves fingerprint('A') as the stored pin, which the last check depends on.
    questions.answerCertificate(false);
    // Another server's certificate, or the one trusted before, is no change.
    questions.askCertificate(manager, certificateOf(QStringLiteral("other.example"), fingerprint('E')));
    QVERIFY(!asked.takeFirst().at(0).value<ServerCertificate>().changed);
    questions.answerCertificate(false);
    questions.askCertificate(manager, certificateOf(QStringLiteral("chat.example"), fingerprint('A')));
    QVERIFY(!asked.takeFirst().at(0).value<ServerCertificate>().changed);
}

void TestSignInQuestions::answerForASignInThatIsGone_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<bool>("deleted"); // else finished
    QTest::addColumn<QStringList>("answers");
    using Q = SignInQuestions;
    QTest::newRow("proxy, sign-in deleted") << int(Q::ProxyCredentials) << true << QStringList();
    QTest::newRow("certificate, sign-in deleted") << int(Q::Certificate) << true << QStringList();
    // Only the certificate question is tried with a finished session; its answers must stay empty,
    // so nothing reaches the session after it finishes.
    QTest::newRow("certificate, sign-in finished") << int(Q::Certificate) << false << QStringList();
    QTest::newRow("disclosure, sign-in deleted") << int(Q::Disclaimer) << true << QStringList();
}

void TestSignInQuestions::answerForASignInThatIsGone()
{
    QFETCH(int, question);
    QFETCH(bool, deleted);
    QFETCH(QStringList, answers);

    SignInQuestions questions(m_PinsPath, [](SignInQuestions::Question) { return true; });
    QStringList traced;
    connect(&questions, &SignInQuestions::traced, this, [&traced](const QString& event) { traced << event; });
    AskingSession* session = nullptr;
    SessionManagerBase* manager = signInWith(&session);
    ask(questions, question, manager);
    // Clearing after asking leaves only the events the answers might trace.
    traced.clear();
    // Deleting the manager ends the sign-in outright; the session is read only in the finished
    // case.
    if (deleted)
        delete manager;
    else
        session->finished = true;
    // All three answers are given, not just the one for the pending question. None may reach the
    // session, trace anything or keep a pin.
    questions.answerProxyCredentials(QStringLiteral("u"), QStringLiteral("p"));
    questions.answerCertificate(true);
    questions.answerDisclaimer(true);
    if (!deleted)
        QCOMPARE(session->answers, answers);
    QCOMPARE(traced, QStringList());
    // Although the certificate answer was yes, the pins file must load and hold no entries.
    Vyx::Utils::CertificatePins pins(m_PinsPath);
    QVERIFY(pins.load());
    QVERIFY(pins.all().isEmpty()); // nothing kept for a sign-in that ended
}

QTEST_GUILESS_MAIN(TestSignInQuestions)
#include "tst_sign_in_questions.moc"
