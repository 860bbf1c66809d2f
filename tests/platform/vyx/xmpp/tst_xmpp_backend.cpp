// The XMPP back end against a real server (prosody on loopback, one per run
// of this test): sign-in and each of its failures, the roster and a
// subscription request, the user's groups as roster edits, presence both
// ways through the one presence table,
// chat messages with ids and the server's times, typing notices, and an
// independent client (python3-slixmpp) on the other side.

#include "xmpp_test_setup.h"
#include "prosody_fixture.h"
#include "xmpp_test_user.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/RoutedChannel.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Xmpp/XmppPresenceTable.h>
#include <Vyx/Xmpp/XmppConnector.h>
#include <Vyx/Xmpp/XmppSession.h>
#include <Vyx/Xmpp/XmppTraffic.h>

#include <QDateTime>
#include <QCryptographicHash>
#include <QProcess>
#include <QSslCertificate>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

#include <QXmppRosterManager.h>

#include <memory>

using Vyx::Backend::Event;
using Vyx::Backend::Reply;
using Vyx::Backend::SignIn;
namespace Protocol = Vyx::Backend::Protocol;
namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
namespace PresenceWords = Vyx::Backend::Vocabulary::Presence;
namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
namespace Keys = Vyx::Backend::Keys;
namespace Table = Vyx::Xmpp::PresenceTable;

namespace {

// One signed-in user: the session, its channel and what the channel told.
struct User : TestSupport::XmppUser
{
    // The contact id the roster gave an address.
    int contactId(const QString& jid) const
    {
        // Walks the events oldest first and returns the first id found for the address, whether it
        // came inside a contacts batch or in a single contact-added or contact-changed event; an
        // id told earlier therefore wins over a later one for the same address.
        for (const Event& event : events) {
            if (event.area != ContactsWords::Area)
                continue;
            // A batch holds a list of contact records under the contacts field; each record is
            // matched by its address and gives its id under the shared id key.
            if (event.kind == ContactsWords::Event::Batch) {
                for (const QVariant& value : event.data.value(ContactsWords::Field::Contacts).toList()) {
                    const QVariantMap record = value.toMap();
                    if (record.value(ContactsWords::Field::Jid).toString() == jid)
                        return record.value(Keys::Id).toInt();
                }
            } else if ((event.kind == ContactsWords::Event::ContactAdded
                        || event.kind == ContactsWords::Event::ContactChanged)
                       && event.data.value(ContactsWords::Field::Jid).toString() == jid) {
                return event.data.value(Keys::Id).toInt();
            }
        }
        // 0 means the address was never told; callers that wait for a contact test for a value
        // above 0.
        return 0;
    }

    // The latest presence state told of a contact id ("changed" or one
    // record of "changed-many"), or 0.
    int presenceOf(int id, QString* status = nullptr) const
    {
        // Walks backwards, so the newest presence wins: after a state 10 and then a 17 for the
        // same id, the result is 17.
        for (int i = events.size() - 1; i >= 0; --i) {
            const Event& event = events.at(i);
            if (event.area != PresenceWords::Area)
                continue;
            // A single change names its contact in the event's object id, while a batch carries
            // the id inside each change record; both forms are checked, so either way of telling
            // counts.
            if (event.kind == PresenceWords::Event::Changed && event.objectId.toInt() == id) {
                // The status text is written only when a record is found, so a caller's string
                // keeps its old value when 0 is returned.
                if (status)
                    *status = event.data.value(PresenceWords::Field::Status).toString();
                return event.data.value(PresenceWords::Field::State).toInt();
            }
            if (event.kind == PresenceWords::Event::ChangedMany) {
                for (const QVariant& value : event.data.value(PresenceWords::Field::Changes).toList()) {
                    const QVariantMap change = value.toMap();
                    if (change.value(Keys::Id).toInt() == id) {
                        if (status)
                            *status = change.value(PresenceWords::Field::Status).toString();
                        return change.value(PresenceWords::Field::State).toInt();
                    }
                }
            }
        }
        // Tests that wait for a real state compare with a nonzero value, so this "nothing told"
        // result never passes for one.
        return 0;
    }
};

} // namespace

// QtTest runs the private slots in the order they are declared and runs each _data slot to feed
// its namesake; every test shares one server, and the two that stop it are declared last.
class TestXmppBackend : public QObject
{
    Q_OBJECT

private slots:
    // Starts the one server for the whole run with five accounts; a failure here skips the tests.
    void initTestCase();
    void cleanupTestCase();

    void presenceTable_data();
    void presenceTable();

    void signInOpens();
    void signInFails_data();
    void signInFails();
    void certificateTrustedByTheUser();
    void signOutCloses();

    void subscriptionRosterAndPresence();
    void groupsByRosterEdits();
    void groupOrderForTheSession();
    void groupVerbsRefused_data();
    void groupVerbsRefused();
    void chatMessagesBothWays();
    void offlineMessageKeepsServerTime();
    void hostileMessageBodies_data();
    void hostileMessageBodies();
    void notCarriedAreasAndVerbs();
    void independentClient();
    void redactHidesSecrets_data();
    void redactHidesSecrets();
    void trafficShowsStanzasButNoPassword();
    void serverStoppedAndBackReconnects();
    void serverStoppedForGoodEndsTheSession();

private:
    // Builds a sign-in for the shared server through the test support, so each test names only the
    // account and the password.
    SignIn signInFor(const QString& user, const QString& password) const;
    // Signs in and waits until the session is open and its roster came.
    bool signIn(User& user, const QString& name, const QString& password);

    // The prosody instance shared by every test; its domain, host, ports and certificate files are
    // read from here.
    TestSupport::ProsodyFixture m_Server;
    // Set once by initTestCase; each test that needs the server skips when it is false.
    bool m_Running = false;
};

SignIn TestXmppBackend::signInFor(const QString& user, const QString& password) const
{
    return TestSupport::xmppSignIn(m_Server, user, password);
}

bool TestXmppBackend::signIn(User& user, const QString& name, const QString& password)
{
    // Both steps must succeed: an open session without its roster would leave contactId and
    // presenceOf with nothing to read.
    if (!TestSupport::openXmppSession(user, signInFor(name, password)))
        return false;
    return TestSupport::waitForXmppRoster(user);
}

void TestXmppBackend::initTestCase()
{
    // why receives the fixture's reason when the start fails and goes into the skip message.
    QString why;
    // The five accounts of the run; dora is signed in only after a message was sent to her, and
    // emil is the contact whose groups are edited.
    m_Running = m_Server.start({{QStringLiteral("anna"), QStringLiteral("anna-pw")},
                                {QStringLiteral("ben"), QStringLiteral("ben-pw")},
                                {QStringLiteral("cleo"), QStringLiteral("cleo-pw")},
                                {QStringLiteral("dora"), QStringLiteral("dora-pw")},
                                {QStringLiteral("emil"), QStringLiteral("emil-pw")}},
                               &why);
    // A skip in initTestCase skips every test of the class.
    if (!m_Running)
        QSKIP(qPrintable(QStringLiteral("prosody cannot be started: ") + why));
}

void TestXmppBackend::cleanupTestCase()
{
    m_Server.stop();
    // Passes when the server is down after stop, or when it never ran in the first place.
    QVERIFY(!m_Server.isRunning() || !m_Running);
}

void TestXmppBackend::presenceTable_data()
{
    // Each row gives a state number, the show value and priority it is published with, and the
    // state that show value reads back as.
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("show");
    QTest::addColumn<int>("priority");
    QTest::addColumn<int>("readBack");
    using S = Table::Show;
    // States 1 and 2 both publish as unavailable and both read back as 2, so a published pending
    // state comes back offline.
    QTest::newRow("1 pending") << 1 << int(S::Unavailable) << 0 << 2;
    QTest::newRow("2 offline") << 2 << int(S::Unavailable) << 0 << 2;
    QTest::newRow("3 inactive") << 3 << int(S::ExtendedAway) << 0 << 3;
    // Several states share one show value: 4, 5 and 6 all publish as away with priority 0 and all
    // read back as 5.
    QTest::newRow("4 idle") << 4 << int(S::Away) << 0 << 5;
    QTest::newRow("5 away") << 5 << int(S::Away) << 0 << 5;
    QTest::newRow("6 be right back") << 6 << int(S::Away) << 0 << 5;
    QTest::newRow("7 present") << 7 << int(S::Online) << 5 << 10;
    QTest::newRow("8 on desk") << 8 << int(S::Online) << 5 << 10;
    // State 9 differs from its neighbours only in its priority, 1 instead of 5, and still reads
    // back as 10.
    QTest::newRow("9 on mobile") << 9 << int(S::Online) << 1 << 10;
    QTest::newRow("10 available") << 10 << int(S::Online) << 5 << 10;
    // States 11 to 18 are generated as rows named by their number and "busy"; each publishes as
    // do-not-disturb with priority 1 and reads back as 17, like 19.
    for (int state = 11; state <= 18; ++state)
        QTest::newRow(qPrintable(QStringLiteral("%1 busy").arg(state))) << state << int(S::DoNotDisturb) << 1 << 17;
    QTest::newRow("19 do not disturb") << 19 << int(S::DoNotDisturb) << 1 << 17;
    // The out-of-range states 0 and 20 fall back to online with priority 5 rather than being
    // refused here.
    QTest::newRow("0 unknown: online") << 0 << int(S::Online) << 5 << 10;
    QTest::newRow("20 unknown: online") << 20 << int(S::Online) << 5 << 10;
}

void TestXmppBackend::presenceTable()
{
    QFETCH(int, state);
    QFETCH(int, show);
    QFETCH(int, priority);
    QFETCH(int, readBack);
    // toXmpp gives the show and priority to publish, while fromXmpp maps only the show back, so
    // the round trip loses the exact state wherever rows share a show.
    const Table::Published published = Table::toXmpp(state);
    QCOMPARE(int(published.show), show);
    QCOMPARE(published.priority, priority);
    QCOMPARE(Table::fromXmpp(published.show), readBack);
}

void TestXmppBackend::signInOpens()
{
    if (!m_Running)
        QSKIP("no server");
    // The session is opened with owner as its owner, and owner lives until the end of this test.
    QObject owner;
    Vyx::Xmpp::XmppConnector connector;
    auto* session = connector.open(signInFor(QStringLiteral("anna"), QStringLiteral("anna-pw")), &owner);
    // The spies are attached only after open() returned; the check below that none fired yet shows
    // the session emits from the event loop, so a caller that connects right after open() misses
    // no signal.
    QSignalSpy states(session, &Vyx::Backend::Session::stateChanged);
    QSignalSpy ready(session, &Vyx::Backend::Session::configurationReady);
    QSignalSpy opened(session, &Vyx::Backend::Session::opened);
    QSignalSpy failed(session, &Vyx::Backend::Session::failed);
    QCOMPARE(states.count(), 0); // nothing inside the call that started it
    // When opened does not come within 15 seconds, the tail of the server's log is printed as the
    // failure message.
    QVERIFY2(opened.wait(15000), qPrintable(m_Server.logTail()));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(ready.count(), 1);
    QList<int> steps;
    for (const QList<QVariant>& args : states)
        steps << args.at(0).toInt();
    // This is the exact sequence of state values told on the way in, so a step added, dropped or
    // reordered in the sign-in makes this fail.
    QCOMPARE(steps, (QList<int>{3, 4, 5, 6, 7, 10, 12, 14}));
    // The account name is the bare address, the account followed by the server's domain.
    QCOMPARE(session->accountName(), QStringLiteral("anna@") + m_Server.domain());
    QCOMPARE(session->subSessionTypes(), QList<int>{Protocol::Xmpp});
    QVERIFY(session->wasOpened());

    // The channel carries contacts, presence, chats and files, nothing else.
    auto* channel = session->createChannel(&owner);
    // "files" has no vocabulary constant in this file, so it is written out.
    for (const QString& area : {ContactsWords::Area, PresenceWords::Area, ChatsWords::Area, QStringLiteral("files")})
        QVERIFY2(channel->carries(area), qPrintable(area));
    // Each of these areas must be refused by carries(), so no request for them reaches the
    // session.
    for (const QString& area :
         {QStringLiteral("calls"), QStringLiteral("history"), QStringLiteral("timeline"), QStringLiteral("share"),
          QStringLiteral("search"), QStringLiteral("my-room"), QStringLiteral("blf"), QStringLiteral("call-center")})
        QVERIFY2(!channel->carries(area), qPrintable(area));
    // signOut() returns true when it starts a sign-out; finished comes later from the event loop,
    // so its spy can still be made after the call.
    QVERIFY(session->signOut());
    QSignalSpy finished(session, &Vyx::Backend::Session::finished);
    QVERIFY(finished.wait(10000));
}

void TestXmppBackend::signInFails_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port"); // -1: the server's, 0: a port nobody listens on
    // True points the sign-in at the other certificate authority's file, so the server's
    // certificate cannot be verified and the user is asked.
    QTest::addColumn<bool>("otherAuthority");
    // error is compared with the second argument of failed(), cause with failureCause().
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("reason"); // what failureReason() holds ("*": the domain)
    QTest::addColumn<QString>("text");

    // A wrong password, an empty password and an unknown account all give the same error and
    // cause, with an empty reason.
    QTest::newRow("wrong password") << "anna"
                                    << "wrong"
                                    << "" << -1 << false << int(Protocol::AuthenticationError)
                                    << int(Protocol::WrongPassword) << ""
                                    << "authentication failed";
    QTest::newRow("empty password") << "anna"
                                    << ""
                                    << "" << -1 << false << int(Protocol::AuthenticationError)
                                    << int(Protocol::WrongPassword) << ""
                                    << "authentication failed";
    QTest::newRow("unknown account") << "nobody"
                                     << "x"
                                     << "" << -1 << false << int(Protocol::AuthenticationError)
                                     << int(Protocol::WrongPassword) << ""
                                     << "authentication failed";
    // Asked, and answered "not trusted".
    QTest::newRow("unknown certificate authority")
        << "anna"
        << "anna-pw"
        << "" << -1 << true << int(Protocol::ConfigurationError) << int(Protocol::CertificateUntrusted) << "*"
        << "certificate is not trusted";
    // The port is picked free and then released, so the attempt is refused at once; the reason
    // starts with the loopback address and a colon, followed by the port.
    QTest::newRow("connection refused") << "anna"
                                        << "anna-pw"
                                        << "" << 0 << false << int(Protocol::ServerError)
                                        << int(Protocol::ConnectionRefused) << "127.0.0.1:"
                                        << "connection refused";
    // The .invalid top-level name is reserved and never resolves, so this row always fails the
    // lookup.
    QTest::newRow("host not found") << "anna"
                                    << "anna-pw"
                                    << "no-such-host.invalid" << -1 << false << int(Protocol::ConnectionError)
                                    << int(Protocol::ServerNotFound) << "no-such-host.invalid"
                                    << "host not found";
    // The server's own words: prosody serves no such domain.
    QTest::newRow("domain not served") << "anna@elsewhere.invalid"
                                       << "anna-pw"
                                       << "" << -1 << false << int(Protocol::ServerError) << int(Protocol::StreamError)
                                       << "host-unknown"
                                       << "the server ended the stream";
    // The empty user is replaced below by a bare name with no domain; the failure text then names
    // the user@domain form.
    QTest::newRow("no domain") << ""
                               << "anna-pw"
                               << "" << -1 << false << int(Protocol::AuthenticationError) << int(Protocol::NoCause)
                               << ""
                               << "user@domain";
}

void TestXmppBackend::signInFails()
{
    if (!m_Running)
        QSKIP("no server");
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, otherAuthority);
    QFETCH(int, error);
    QFETCH(int, cause);
    QFETCH(QString, reason);
    QFETCH(QString, text);

    // Starts from the server's usual sign-in and changes only what the row asks for.
    SignIn signIn = signInFor(user, password);
    // An empty name becomes the bare account name, and a name with '@' replaces the user whole, so
    // its own domain is used; other names keep signInFor's form.
    if (user.isEmpty())
        signIn.user = QStringLiteral("anna");
    else if (user.contains(QLatin1Char('@')))
        signIn.user = user;
    if (!host.isEmpty())
        signIn.serverHost = host;
    // The probe listens on a port the system chooses and is destroyed at the closing brace, so the
    // port number stays in the sign-in while nothing listens on it any more.
    if (port == 0) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        signIn.serverPort = probe.serverPort();
    }
    if (otherAuthority)
        signIn.caCertificatesFile = m_Server.otherCaFile();

    QObject owner;
    // The session is built directly, not through the connector, and the spies below are attached
    // before the event loop runs, so none of its signals is missed.
    Vyx::Xmpp::XmppSession session(signIn, &owner);
    QSignalSpy failed(&session, &Vyx::Backend::Session::failed);
    QSignalSpy opened(&session, &Vyx::Backend::Session::opened);
    QSignalSpy finished(&session, &Vyx::Backend::Session::finished);
    int asked = 0;
    // Answers every certificate question with "not trusted" and counts the questions; only the
    // other-authority row may be asked, once.
    connect(&session, &Vyx::Backend::Session::certificateQuestion, &owner, [&] {
        ++asked;
        session.answerCertificate(false);
    });
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.count(), 1);
    // failed() carries the state first and the error kind second.
    QCOMPARE(failed.at(0).at(1).toInt(), error);
    QVERIFY2(session.failureText().contains(text), qPrintable(session.failureText()));
    QCOMPARE(session.failureCause(), cause);
    // "*" stands for the server's domain and an empty reason must stay empty; anything else is a
    // prefix, as for the refused port, whose reason is the address and the port.
    if (reason == QLatin1String("*"))
        QCOMPARE(session.failureReason(), m_Server.domain());
    else if (reason.isEmpty())
        QVERIFY2(session.failureReason().isEmpty(), qPrintable(session.failureReason()));
    else
        QVERIFY2(session.failureReason().startsWith(reason), qPrintable(session.failureReason()));
    QCOMPARE(asked, otherAuthority ? 1 : 0);
    QCOMPARE(opened.count(), 0);
    // A failed sign-in still finishes exactly once, and a finished session refuses to sign out.
    QCOMPARE(finished.count(), 1);
    QVERIFY(session.isFinished());
    QVERIFY(!session.signOut());
}

// A server certificate from an authority the client does not know: the
// sign-in asks, shows what identifies the certificate, and goes on once it
// is trusted; a sign-in that names that certificate as trusted asks
// nothing; one that trusted another certificate of the server is asked.
void TestXmppBackend::certificateTrustedByTheUser()
{
    if (!m_Running)
        QSKIP("no server");
    // QSignalSpy can keep an argument only of a type known to the meta-type system, so the
    // certificate type is registered before any spy on the question is made.
    qRegisterMetaType<Vyx::Backend::ServerCertificate>("Vyx::Backend::ServerCertificate");
    // The server's certificate file must hold exactly one certificate; it is the one the question
    // has to describe.
    const QList<QSslCertificate> shown = QSslCertificate::fromPath(m_Server.certificateFile());
    QCOMPARE(shown.size(), 1);
    // toHex(':') puts a colon between the bytes and toUpper makes the letters capital, the form
    // the question's sha256 field is compared with.
    const QString fingerprint
        = QString::fromLatin1(shown.first().digest(QCryptographicHash::Sha256).toHex(':').toUpper());
    // SHA-256 is 32 bytes: 64 hex digits plus 31 colons give 95 characters.
    QCOMPARE(fingerprint.size(), 95);

    SignIn signIn = signInFor(QStringLiteral("anna"), QStringLiteral("anna-pw"));
    // The other authority's file leaves the server's certificate unverified, so each sign-in made
    // from this one is asked.
    signIn.caCertificatesFile = m_Server.otherCaFile();
    {
        QObject owner;
        Vyx::Xmpp::XmppSession session(signIn, &owner);
        QSignalSpy asked(&session, &Vyx::Backend::Session::certificateQuestion);
        QSignalSpy opened(&session, &Vyx::Backend::Session::opened);
        QSignalSpy failed(&session, &Vyx::Backend::Session::failed);
        QVERIFY(asked.wait(15000));
        // The question's only argument is the certificate to show.
        const auto certificate = asked.first().first().value<Vyx::Backend::ServerCertificate>();
        QCOMPARE(certificate.server, m_Server.domain());
        QCOMPARE(certificate.sha256, fingerprint);
        QCOMPARE(certificate.subject, m_Server.domain());
        QVERIFY2(certificate.issuer.contains(QStringLiteral("Tavo test authority ca")), qPrintable(certificate.issuer));
        // Both dates must be those of the certificate read from the file.
        QCOMPARE(certificate.validFrom, shown.first().effectiveDate().toUTC());
        QCOMPARE(certificate.validUntil, shown.first().expiryDate().toUTC());
        QVERIFY(certificate.validFrom < certificate.validUntil);
        // Waiting for the answer: nothing else happens meanwhile.
        QVERIFY(!session.isFinished());
        QCOMPARE(failed.count(), 0);
        // Trusting the certificate lets this same sign-in go on; the count below shows it is not
        // asked a second time.
        session.answerCertificate(true);
        QVERIFY(opened.wait(15000));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(failed.count(), 0);
        // The spy is made before signOut() is called.
        QSignalSpy finished(&session, &Vyx::Backend::Session::finished);
        QVERIFY(session.signOut());
        QVERIFY(finished.wait(10000));
    }
    // The same certificate trusted before, then another one of the server.
    QString other = fingerprint;
    // Swapping the first two hex digits for "00", or for "01" when they already are "00", gives a
    // fingerprint of the same form that differs from the real one.
    other.replace(0, 2, fingerprint.startsWith(QLatin1String("00")) ? QStringLiteral("01") : QStringLiteral("00"));
    // The first pass trusts the server's own fingerprint, the second a different fingerprint for
    // the same domain.
    for (const bool same : {true, false}) {
        // A fingerprint that matches the server's certificate lets the sign-in go on without
        // asking; a different one for the same domain still asks.
        signIn.trustedCertificates = {{m_Server.domain(), same ? fingerprint : other}};
        QObject owner;
        Vyx::Xmpp::XmppSession session(signIn, &owner);
        QSignalSpy asked(&session, &Vyx::Backend::Session::certificateQuestion);
        QSignalSpy opened(&session, &Vyx::Backend::Session::opened);
        QSignalSpy failed(&session, &Vyx::Backend::Session::failed);
        // Trusted before: the session opens without a question and is signed out, so the next pass
        // starts fresh.
        if (same) {
            QVERIFY(opened.wait(15000));
            QCOMPARE(asked.count(), 0);
            QSignalSpy finished(&session, &Vyx::Backend::Session::finished);
            QVERIFY(session.signOut());
            QVERIFY(finished.wait(10000));
            continue;
        }
        // The question shows the server's real fingerprint, not the one that was trusted.
        QVERIFY(asked.wait(15000));
        QCOMPARE(asked.first().first().value<Vyx::Backend::ServerCertificate>().sha256, fingerprint);
        // Cancelled: the sign-in ends as a sign-out, with no failure.
        QSignalSpy closed(&session, &Vyx::Backend::Session::closed);
        // Signing out while the question is open cancels it: the session closes, and neither
        // failed nor opened is emitted.
        QVERIFY(session.signOut());
        // The event loop is polled until closed has fired once, for at most 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 10000);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(opened.count(), 0);
        QVERIFY(session.isFinished());
    }
}

void TestXmppBackend::signOutCloses()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    QSignalSpy states(anna.session, &Vyx::Backend::Session::stateChanged);
    QSignalSpy closed(anna.session, &Vyx::Backend::Session::closed);
    QSignalSpy finished(anna.session, &Vyx::Backend::Session::finished);
    QVERIFY(anna.session->signOut());
    // Right after the call nothing has been emitted yet; the state changes come later from the
    // event loop.
    QCOMPARE(states.count(), 0);
    QVERIFY(finished.wait(10000));
    // closed comes once, with SigningOut as the first state told and SignedOut as the last.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(states.first().at(0).toInt(), int(Protocol::SigningOut));
    QCOMPARE(states.last().at(0).toInt(), int(Protocol::SignedOut));
    // A second signOut() on the closed session returns false.
    QVERIFY(!anna.session->signOut());
}

void TestXmppBackend::subscriptionRosterAndPresence()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    User ben;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    QVERIFY(signIn(ben, QStringLiteral("ben"), QStringLiteral("ben-pw")));
    // The two bare addresses, each the account followed by the server's domain.
    const QString annaJid = QStringLiteral("anna@") + m_Server.domain();
    const QString benJid = QStringLiteral("ben@") + m_Server.domain();

    // Anna adds Ben: Ben is asked.
    const Reply added = anna.ask(
        ContactsWords::Area, ContactsWords::Verb::AddContact, QString(),
        {{ContactsWords::Field::Properties,
          QVariantMap{{ContactsWords::Field::Jid, benJid}, {ContactsWords::Field::Name, QStringLiteral("Ben B")}}}});
    QVERIFY2(added.success, qPrintable(added.error));
    // Ben's side tells the request as a presence request whose object is Anna's address and whose
    // address field holds it again.
    QTRY_VERIFY_WITH_TIMEOUT(ben.find(ContactsWords::Area, ContactsWords::Event::PresenceRequest, annaJid), 10000);
    QCOMPARE(ben.find(ContactsWords::Area, ContactsWords::Event::PresenceRequest, annaJid)
                 ->data.value(ContactsWords::Field::Address)
                 .toString(),
             annaJid);
    // Anna's roster has Ben, with an id, before he answers.
    QTRY_VERIFY_WITH_TIMEOUT(anna.contactId(benJid) > 0, 10000);

    // Ben accepts: each sees the other, available.
    const Reply accepted = ben.ask(ContactsWords::Area, ContactsWords::Verb::AcceptRequest, annaJid, {});
    QVERIFY2(accepted.success, qPrintable(accepted.error));
    // Accepting removes the pending request on Ben's side.
    QTRY_VERIFY(ben.find(ContactsWords::Area, ContactsWords::Event::RequestRemoved, annaJid));
    const int benId = anna.contactId(benJid);
    // 10 is what an online show reads back as, per the presence table rows.
    QTRY_COMPARE_WITH_TIMEOUT(anna.presenceOf(benId), 10, 10000);

    // The roster keeps the name Anna gave.
    const Event* changed = anna.find(ContactsWords::Area, ContactsWords::Event::ContactChanged);
    QVERIFY(changed);
    QCOMPARE(changed->data.value(ContactsWords::Field::Name).toString(), QStringLiteral("Ben B"));

    // Ben is busy with a status text; then away; Anna reads each.
    Reply published = ben.ask(PresenceWords::Area, PresenceWords::Verb::SetStatusText, QString(),
                              {{Keys::Text, QStringLiteral("in a <b>meeting</b>")}});
    QVERIFY(published.success);
    // 14 is one of the busy states, published with manual set.
    published = ben.ask(PresenceWords::Area, PresenceWords::Verb::Publish, QString(),
                        {{PresenceWords::Field::State, 14}, {PresenceWords::Field::Manual, true}});
    QVERIFY(published.success);
    QString status;
    // Ben published 14, but Anna reads 17: busy states publish as do-not-disturb, which reads back
    // as 17, and the status text arrives with its markup untouched.
    QTRY_COMPARE_WITH_TIMEOUT(anna.presenceOf(benId, &status), 17, 10000);
    QCOMPARE(status, QStringLiteral("in a <b>meeting</b>"));
    // Ben's own state comes back to Ben as the own contact's (id 0).
    QCOMPARE(ben.presenceOf(0), 14);

    // 5 publishes as away with priority 0 and reads back as 5.
    published = ben.ask(PresenceWords::Area, PresenceWords::Verb::Publish, QString(),
                        {{PresenceWords::Field::State, 5}, {PresenceWords::Field::Manual, true}});
    QVERIFY(published.success);
    QTRY_COMPARE_WITH_TIMEOUT(anna.presenceOf(benId), 5, 10000);

    // An invalid state is refused, nothing published.
    const Reply refused
        = ben.ask(PresenceWords::Area, PresenceWords::Verb::Publish, QString(), {{PresenceWords::Field::State, 42}});
    // 42 is outside the states in the table; the publish is refused, unlike toXmpp, which maps 0
    // and 20 to online.
    QVERIFY(!refused.success);

    // And the other way: Ben asked back on accepting; once Anna accepts,
    // her presence reaches Ben.
    QTRY_VERIFY_WITH_TIMEOUT(anna.find(ContactsWords::Area, ContactsWords::Event::PresenceRequest, benJid), 10000);
    // Accepting Ben's request back makes the subscription mutual, so Anna's presence now reaches
    // Ben.
    QVERIFY(anna.ask(ContactsWords::Area, ContactsWords::Verb::AcceptRequest, benJid, {}).success);
    // Ben's roster now has Anna, and then her online state, 10.
    QTRY_VERIFY_WITH_TIMEOUT(ben.contactId(annaJid) > 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ben.presenceOf(ben.contactId(annaJid)), 10, 10000);
    // 19, do not disturb, reads back on Ben's side as 17, like every busy state.
    QVERIFY(anna.ask(PresenceWords::Area, PresenceWords::Verb::Publish, QString(),
                     {{PresenceWords::Field::State, 19}, {PresenceWords::Field::Manual, true}})
                .success);
    QTRY_COMPARE_WITH_TIMEOUT(ben.presenceOf(ben.contactId(annaJid)), 17, 10000);

    // Ben signs out: Anna sees him offline.
    QVERIFY(ben.session->signOut());
    // Signing out makes Ben unavailable, which reads back as 2.
    QTRY_COMPARE_WITH_TIMEOUT(anna.presenceOf(benId), 2, 10000);
}

namespace {

// The group id a channel told for `name` ("group-added", or "groups" at
// sign-in), 0 for none.
int groupIdOf(const User& user, const QString& name)
{
    // Walks every contacts event oldest first and overwrites id on each match, so the last
    // group-added or groups event that names the group decides its id.
    int id = 0;
    for (const Event& event : user.events) {
        if (event.area != ContactsWords::Area)
            continue;
        if (event.kind == ContactsWords::Event::GroupAdded
            && event.data.value(ContactsWords::Field::Name).toString() == name)
            id = event.data.value(Keys::Id).toInt();
        // The groups list told at sign-in carries each group's name and id.
        if (event.kind == ContactsWords::Event::Groups)
            for (const QVariant& value : event.data.value(ContactsWords::Field::Groups).toList())
                if (value.toMap().value(ContactsWords::Field::Name).toString() == name)
                    id = value.toMap().value(Keys::Id).toInt();
    }
    // 0 when the name was never told.
    return id;
}

// The groups last told for a contact (contact-added or -changed).
QVariantList groupsTold(const User& user, int contactId)
{
    // Newest first: the most recent contact-added or contact-changed for the id gives its groups.
    for (int i = user.events.size() - 1; i >= 0; --i) {
        const Event& event = user.events.at(i);
        if (event.area == ContactsWords::Area
            && (event.kind == ContactsWords::Event::ContactChanged || event.kind == ContactsWords::Event::ContactAdded)
            && event.objectId.toInt() == contactId)
            return event.data.value(ContactsWords::Field::Groups).toList();
    }
    // This sentinel list is returned when nothing was told, so "never told" cannot pass a
    // comparison with an empty group list.
    return {QStringLiteral("none told")};
}

bool told(const User& user, const QString& kind, const QString& objectId)
{
    // True when the channel told an event of that kind about that object in the contacts area.
    return user.find(ContactsWords::Area, kind, objectId) != nullptr;
}

} // namespace

// Anna's groups are roster edits on the server, which her phone (a plain
// client of another resource) reads: a group she makes is hers for the
// session until a contact is in it; a group that comes with a roster push
// is told before its member, and one no entry has any more goes.
void TestXmppBackend::groupsByRosterEdits()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    // A second, plain QXmpp client of the same account on its own resource; its roster shows what
    // the server keeps.
    std::unique_ptr<QXmppClient> phone = TestSupport::bareXmppClient(
        m_Server, QStringLiteral("anna"), QStringLiteral("anna-pw"), QStringLiteral("phone"));
    QVERIFY(phone);
    // The roster manager is looked up as a client extension and must be present before its roster
    // can be read.
    auto* roster = phone->findExtension<QXmppRosterManager>();
    QVERIFY(roster);
    // The phone's roster must have arrived before its entries can be compared.
    QTRY_VERIFY_WITH_TIMEOUT(roster->isRosterReceived(), 10000);
    const QString emilJid = QStringLiteral("emil@") + m_Server.domain();
    // The groups of Emil's entry as the server tells the phone, sorted so the comparisons do not
    // depend on set order.
    const auto onPhone = [roster, emilJid] {
        QStringList groups = roster->getRosterEntry(emilJid).groups().values();
        groups.sort();
        return groups;
    };
    // Emil is added with a name; his groups are edited below.
    const Reply added = anna.ask(
        ContactsWords::Area, ContactsWords::Verb::AddContact, QString(),
        {{ContactsWords::Field::Properties,
          QVariantMap{{ContactsWords::Field::Jid, emilJid}, {ContactsWords::Field::Name, QStringLiteral("Emil")}}}});
    QVERIFY2(added.success, qPrintable(added.error));
    // Both Anna's channel and the phone must know Emil before any group edit starts.
    QTRY_VERIFY_WITH_TIMEOUT(anna.contactId(emilJid) > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(roster->getRosterBareJids().contains(emilJid), 10000);
    const int emil = anna.contactId(emilJid);

    // A new group: told here, not on the server yet.
    const Reply made = anna.ask(ContactsWords::Area, ContactsWords::Verb::AddGroup, QString(),
                                {{ContactsWords::Field::Name, QStringLiteral("Friends")}});
    QVERIFY2(made.success, qPrintable(made.error));
    // The reply gives the new group's target string, the same string GroupTarget builds from the
    // group's id.
    const QString target = made.data.value(ContactsWords::Field::Group).toString();
    QTRY_VERIFY(told(anna, ContactsWords::Event::GroupAdded, target));
    const int friends = groupIdOf(anna, QStringLiteral("Friends"));
    QCOMPARE(ContactsWords::Value::GroupTarget.arg(friends), target);
    // A group with no members exists only in this session: XMPP rosters keep groups only as names
    // on roster entries, so the phone still sees Emil in no group.
    QCOMPARE(onPhone(), QStringList());

    // Emil into it: the server's roster has him there.
    QVERIFY(anna.ask(ContactsWords::Area, ContactsWords::Verb::AddToGroup, QString(),
                     {{ContactsWords::Field::Group, friends}, {ContactsWords::Field::Ids, QVariantList{emil}}})
                .success);
    // The group is passed by id and the contacts as a list of ids; Emil's groups are told back as
    // a list of group ids, here only friends.
    QTRY_COMPARE_WITH_TIMEOUT(groupsTold(anna, emil), QVariantList{friends}, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(onPhone(), QStringList{QStringLiteral("Friends")}, 10000);
    // The roster edit keeps the entry's name.
    QCOMPARE(roster->getRosterEntry(emilJid).name(), QStringLiteral("Emil"));

    // Renamed: the same group here under its new name, on the server too.
    QVERIFY(anna.ask(ContactsWords::Area, ContactsWords::Verb::RenameGroup, target,
                     {{ContactsWords::Field::Name, QStringLiteral("Close friends")}})
                .success);
    // The rename keeps the group's id and target; only its name changes.
    QTRY_VERIFY(told(anna, ContactsWords::Event::GroupRenamed, target));
    QCOMPARE(anna.find(ContactsWords::Area, ContactsWords::Event::GroupRenamed, target)
                 ->data.value(ContactsWords::Field::Name)
                 .toString(),
             QStringLiteral("Close friends"));
    QTRY_COMPARE_WITH_TIMEOUT(onPhone(), QStringList{QStringLiteral("Close friends")}, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(groupsTold(anna, emil), QVariantList{friends}, 10000);
    // A rename is not told as a removal.
    QVERIFY(!told(anna, ContactsWords::Event::GroupRemoved, target));

    // A name taken already is refused, saying so.
    const Reply taken = anna.ask(ContactsWords::Area, ContactsWords::Verb::AddGroup, QString(),
                                 {{ContactsWords::Field::Name, QStringLiteral("Close friends")}});
    // After the rename the name "Close friends" is taken, and the reply's error field carries the
    // GroupExists value.
    QVERIFY(!taken.success);
    QCOMPARE(taken.data.value(ContactsWords::Field::Error).toString(), ContactsWords::Value::GroupExists);

    // The phone puts Emil into a group of its own: told before him; taken
    // out again, the group goes.
    QVERIFY(roster->addItem(emilJid, QStringLiteral("Emil"),
                            {QStringLiteral("Close friends"), QStringLiteral("From the phone")}));
    // The phone's edit reaches Anna's channel with a group she never made, which gets an id of its
    // own.
    QTRY_VERIFY_WITH_TIMEOUT(groupIdOf(anna, QStringLiteral("From the phone")) > 0, 10000);
    const int fromPhone = groupIdOf(anna, QStringLiteral("From the phone"));
    // Emil is now in two groups, the renamed one and the phone's.
    QTRY_COMPARE_WITH_TIMEOUT(groupsTold(anna, emil).size(), 2, 10000);
    QVERIFY(groupsTold(anna, emil).contains(fromPhone) && groupsTold(anna, emil).contains(friends));
    // Index of the phone group's group-added and of the first contact-changed for Emil that lists
    // it; both start at -1, so the check below fails if either is missing.
    int groupAt = -1;
    int memberAt = -1;
    for (int i = 0; i < anna.events.size(); ++i) {
        const Event& event = anna.events.at(i);
        if (event.kind == ContactsWords::Event::GroupAdded && event.data.value(Keys::Id).toInt() == fromPhone)
            groupAt = i;
        if (event.kind == ContactsWords::Event::ContactChanged && event.objectId.toInt() == emil && memberAt < 0
            && event.data.value(ContactsWords::Field::Groups).toList().contains(fromPhone))
            memberAt = i;
    }
    // The group must be told strictly before the member change that uses it, so a listener already
    // knows every id it is given.
    QVERIFY2(groupAt >= 0 && groupAt < memberAt, qPrintable(QStringLiteral("%1 %2").arg(groupAt).arg(memberAt)));
    // Putting Emil back into "Close friends" only leaves the phone's group with no entry, which
    // ends it.
    QVERIFY(roster->addItem(emilJid, QStringLiteral("Emil"), {QStringLiteral("Close friends")}));
    QTRY_VERIFY_WITH_TIMEOUT(
        told(anna, ContactsWords::Event::GroupRemoved, ContactsWords::Value::GroupTarget.arg(fromPhone)), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(groupsTold(anna, emil), QVariantList{friends}, 10000);

    // A fresh sign-in is told the group with its member, as the server
    // keeps it (its sign-in takes the place of the first one).
    anna.session->signOut();
    {
        User fresh;
        // A second session of the same account, after the first one was asked to sign out.
        QVERIFY(signIn(fresh, QStringLiteral("anna"), QStringLiteral("anna-pw")));
        const Event* groups = fresh.find(ContactsWords::Area, ContactsWords::Event::Groups);
        QVERIFY(groups);
        // Only "Close friends" comes back, the one group an entry still holds on the server.
        QCOMPARE(groups->data.value(ContactsWords::Field::Groups).toList().size(), 1);
        const QVariantMap group = groups->data.value(ContactsWords::Field::Groups).toList().first().toMap();
        QCOMPARE(group.value(ContactsWords::Field::Name).toString(), QStringLiteral("Close friends"));
        // The group's contacts are listed by the fresh session's own id for Emil.
        QCOMPARE(group.value(ContactsWords::Field::Contacts).toList(), QVariantList{fresh.contactId(emilJid)});

        // Removed: gone here, and Emil is in no group on the server.
        const QString close = ContactsWords::Value::GroupTarget.arg(group.value(Keys::Id).toInt());
        // Removing the group by its target takes Emil out of it on the server.
        QVERIFY(fresh.ask(ContactsWords::Area, ContactsWords::Verb::RemoveGroup, close).success);
        QTRY_VERIFY(told(fresh, ContactsWords::Event::GroupRemoved, close));
        // Now an empty list, not the sentinel: Emil was told again with no groups.
        QTRY_COMPARE_WITH_TIMEOUT(groupsTold(fresh, fresh.contactId(emilJid)), QVariantList(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(onPhone(), QStringList(), 10000);
        // Emil is removed from Anna's roster, which the phone sees as his entry going away.
        QVERIFY(fresh
                    .ask(ContactsWords::Area, ContactsWords::Verb::RemoveContacts, QString(),
                         {{ContactsWords::Field::Ids, QVariantList{fresh.contactId(emilJid)}}})
                    .success);
        QTRY_VERIFY_WITH_TIMEOUT(!roster->getRosterBareJids().contains(emilJid), 10000);
    }
}

// The groups' order moves as the user asks, for the session (a server
// keeps no order of groups): each move tells every group's new place.
void TestXmppBackend::groupOrderForTheSession()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    // names maps each group id to its letter, targets each letter to the target string its reply
    // gave.
    QHash<int, QString> names;
    QHash<QString, QString> targets;
    // Three groups, made in the order A, B, C.
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        const Reply made = anna.ask(ContactsWords::Area, ContactsWords::Verb::AddGroup, QString(),
                                    {{ContactsWords::Field::Name, name}});
        QVERIFY2(made.success, qPrintable(made.error));
        targets.insert(name, made.data.value(ContactsWords::Field::Group).toString());
        // Waits for the group-added event, so the id is known before it is recorded.
        QTRY_VERIFY(groupIdOf(anna, name) > 0);
        names.insert(groupIdOf(anna, name), name);
    }
    // New groups go last, in the order made.
    const auto qOf = [&anna](const QString& name) {
        // Reads the q value, the place, that group-added told for a name; -1 when none was told.
        for (const Event& event : anna.events)
            if (event.kind == ContactsWords::Event::GroupAdded
                && event.data.value(ContactsWords::Field::Name).toString() == name)
                return event.data.value(ContactsWords::Field::Q).toInt();
        return -1;
    };
    // A's place is above 0, and B and C follow it by one each: if A got 3, B gets 4 and C gets 5.
    QVERIFY(qOf(QStringLiteral("A")) > 0);
    QCOMPARE(qOf(QStringLiteral("B")), qOf(QStringLiteral("A")) + 1);
    QCOMPARE(qOf(QStringLiteral("C")), qOf(QStringLiteral("B")) + 1);

    // The order the last "group-order" told, of these three.
    const auto order = [&anna, &names] {
        // Reads the groups list of the group-order event find() returns, keeps only these three
        // groups by id, and sorts them by q in a QMap, so q 1 for C, 2 for A and 3 for B gives
        // "CAB".
        const Event* told = anna.find(ContactsWords::Area, ContactsWords::Event::GroupOrder);
        QMap<int, QString> byQ;
        for (const QVariant& value : told ? told->data.value(ContactsWords::Field::Groups).toList() : QVariantList()) {
            const QString name = names.value(value.toMap().value(Keys::Id).toInt());
            // Groups made elsewhere have no entry in names and are left out.
            if (!name.isEmpty())
                byQ.insert(value.toMap().value(ContactsWords::Field::Q).toInt(), name);
        }
        return QStringList(byQ.values()).join(QString());
    };
    // Traced from ABC: C first gives CAB, C last gives ABC again, C up one gives ACB, and A down
    // one, past C, gives CAB.
    const QList<QPair<QString, QString>> moves{{ContactsWords::Verb::MoveFirst, QStringLiteral("C")},
                                               {ContactsWords::Verb::MoveLast, QStringLiteral("C")},
                                               {ContactsWords::Verb::MoveUp, QStringLiteral("C")},
                                               {ContactsWords::Verb::MoveDown, QStringLiteral("A")}};
    const QStringList expected{QStringLiteral("CAB"), QStringLiteral("ABC"), QStringLiteral("ACB"),
                               QStringLiteral("CAB")};
    for (int i = 0; i < moves.size(); ++i) {
        QVERIFY(anna.ask(ContactsWords::Area, moves.at(i).first, targets.value(moves.at(i).second)).success);
        // Each move is checked against the order told, polled until it matches.
        QTRY_COMPARE(order(), expected.at(i));
    }
    // Up from the top: nothing to tell.
    const int told = anna.events.size();
    // C is already at the top; the move still succeeds but tells no new order.
    QVERIFY(anna.ask(ContactsWords::Area, ContactsWords::Verb::MoveUp, targets.value(QStringLiteral("C"))).success);
    for (int i = told; i < anna.events.size(); ++i)
        QVERIFY(anna.events.at(i).kind != ContactsWords::Event::GroupOrder);
    // A target that names no group is refused.
    QVERIFY(!anna.ask(ContactsWords::Area, ContactsWords::Verb::MoveDown, QStringLiteral("g424242")).success);
    // The three groups are removed again at the end.
    for (const QString& target : targets)
        QVERIFY(anna.ask(ContactsWords::Area, ContactsWords::Verb::RemoveGroup, target).success);
}

void TestXmppBackend::groupVerbsRefused_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QVariantMap>("arguments");
    // A missing name is refused.
    QTest::newRow("no name") << ContactsWords::Verb::AddGroup << QString() << QVariantMap();
    // A name made only of blanks, control characters and a tab is refused like a missing one.
    QTest::newRow("blanks and controls only")
        << ContactsWords::Verb::AddGroup << QString()
        << QVariantMap{{ContactsWords::Field::Name, QStringLiteral("  \x01\x1b\t ")}};
    // A name of 257 characters is refused.
    QTest::newRow("257 characters") << ContactsWords::Verb::AddGroup << QString()
                                    << QVariantMap{{ContactsWords::Field::Name, QString(257, QLatin1Char('g'))}};
    // A target of the usual form for an id no group has.
    QTest::newRow("rename no group") << ContactsWords::Verb::RenameGroup << QStringLiteral("g999999")
                                     << QVariantMap{{ContactsWords::Field::Name, QStringLiteral("x")}};
    // A target with markup in it.
    QTest::newRow("rename garbage target") << ContactsWords::Verb::RenameGroup << QStringLiteral("g<b>")
                                           << QVariantMap{{ContactsWords::Field::Name, QStringLiteral("x")}};
    // A target of the wrong form.
    QTest::newRow("remove no group") << ContactsWords::Verb::RemoveGroup << QStringLiteral("zzz") << QVariantMap();
    // A group id no group has, with one contact id.
    QTest::newRow("add to no group") << ContactsWords::Verb::AddToGroup << QString()
                                     << QVariantMap{{ContactsWords::Field::Group, 999999},
                                                    {ContactsWords::Field::Ids, QVariantList{1}}};
    // A group given as a string of markup instead of an id.
    QTest::newRow("take out of a garbage group")
        << ContactsWords::Verb::RemoveFromGroup << QString()
        << QVariantMap{{ContactsWords::Field::Group, QStringLiteral("<script>")},
                       {ContactsWords::Field::Ids, QVariantList{1}}};
}

// Group verbs with no group or no usable name are refused with a reason;
// nothing is told.
void TestXmppBackend::groupVerbsRefused()
{
    if (!m_Running)
        QSKIP("no server");
    QFETCH(QString, verb);
    QFETCH(QString, target);
    QFETCH(QVariantMap, arguments);
    User anna;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    // Events told before the request are left out of the check below.
    const int before = anna.events.size();
    const Reply refused = anna.ask(ContactsWords::Area, verb, target, arguments);
    QVERIFY(!refused.success);
    QVERIFY(!refused.error.isEmpty());
    // The refusal must come from the checks on the arguments, not from the verb being unsupported,
    // which gives a "not offered" error.
    QVERIFY2(!refused.error.contains(QStringLiteral("not offered")), qPrintable(refused.error));
    // The reply comes after anything told in the same pass: no group was.
    for (int i = before; i < anna.events.size(); ++i)
        QVERIFY2(!anna.events.at(i).kind.startsWith(QLatin1String("group")), qPrintable(anna.events.at(i).kind));
}

void TestXmppBackend::chatMessagesBothWays()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    User ben;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    QVERIFY(signIn(ben, QStringLiteral("ben"), QStringLiteral("ben-pw")));
    const QString annaJid = QStringLiteral("anna@") + m_Server.domain();
    const QString benJid = QStringLiteral("ben@") + m_Server.domain();

    // Typing first: Ben hears it.
    QVERIFY(anna.ask(ChatsWords::Area, ChatsWords::Verb::Typing, QString(),
                     {{ChatsWords::Field::To, benJid}, {ChatsWords::Field::Typing, true}})
                .success);
    // The typing notice reaches Ben as its own chats event, with Anna's address both as sender and
    // as peer.
    QTRY_VERIFY_WITH_TIMEOUT(ben.find(ChatsWords::Area, ChatsWords::Event::Typing), 10000);
    const Event* typing = ben.find(ChatsWords::Area, ChatsWords::Event::Typing);
    QCOMPARE(typing->data.value(Keys::From).toString(), annaJid);
    QCOMPARE(typing->data.value(ChatsWords::Field::Typing).toBool(), true);
    QCOMPARE(typing->data.value(Keys::Peer).toString(), annaJid);

    // Local clock before the send; the reply's time and the received message's time must not be
    // earlier than this.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const Reply sent = anna.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                                {{ChatsWords::Field::To, benJid}, {Keys::Text, QStringLiteral("Hello Ben")}});
    QVERIFY2(sent.success, qPrintable(sent.error));
    // The reply gives the message id, the chat session and the time of sending; the same id is the
    // one Ben's side tells.
    const QString id = sent.data.value(Keys::Id).toString();
    QVERIFY(!id.isEmpty());
    QVERIFY(!sent.data.value(Keys::Session).toString().isEmpty());
    QVERIFY(sent.data.value(Keys::Time).toLongLong() >= before);

    QTRY_VERIFY_WITH_TIMEOUT(ben.find(ChatsWords::Area, ChatsWords::Event::Message), 10000);
    const Event* received = ben.find(ChatsWords::Area, ChatsWords::Event::Message);
    QCOMPARE(received->data.value(Keys::Id).toString(), id); // the same id on both sides
    QCOMPARE(received->data.value(Keys::Text).toString(), QStringLiteral("Hello Ben"));
    QCOMPARE(received->data.value(Keys::From).toString(), annaJid);
    QCOMPARE(received->data.value(Keys::Peer).toString(), annaJid);
    QVERIFY(!received->data.value(Keys::Session).toString().isEmpty());
    QVERIFY(received->data.value(Keys::Time).toLongLong() >= before);
    // The message ends the typing notice on Ben's side (its own state).
    QVERIFY(ben.find(ChatsWords::Area, ChatsWords::Event::Typing)->data.value(ChatsWords::Field::Typing).toBool()
                == false
            || ben.find(ChatsWords::Area, ChatsWords::Event::Typing) == typing);

    // And back.
    const Reply answer = ben.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                                 {{ChatsWords::Field::To, annaJid}, {Keys::Text, QStringLiteral("Hi Anna")}});
    QVERIFY(answer.success);
    QTRY_VERIFY_WITH_TIMEOUT(anna.find(ChatsWords::Area, ChatsWords::Event::Message), 10000);
    QCOMPARE(anna.find(ChatsWords::Area, ChatsWords::Event::Message)->data.value(Keys::Text).toString(),
             QStringLiteral("Hi Anna"));
    // The reply's id and the id Anna receives match in this direction too.
    QCOMPARE(anna.find(ChatsWords::Area, ChatsWords::Event::Message)->data.value(Keys::Id).toString(),
             answer.data.value(Keys::Id).toString());

    // Refused sends: no address, no text, over 64 KiB.
    QVERIFY(
        !anna.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(), {{Keys::Text, QStringLiteral("x")}}).success);
    // A send without text is refused.
    QVERIFY(!anna.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(), {{ChatsWords::Field::To, benJid}}).success);
    // 64 × 1024 + 1 = 65537 characters, one past 64 KiB, is refused.
    QVERIFY(!anna.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                      {{ChatsWords::Field::To, benJid}, {Keys::Text, QString(64 * 1024 + 1, QLatin1Char('x'))}})
                 .success);
}

void TestXmppBackend::offlineMessageKeepsServerTime()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    // Dora is not signed in at this point, so the server keeps the message for her.
    const QString doraJid = QStringLiteral("dora@") + m_Server.domain();
    const Reply sent = anna.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                                {{ChatsWords::Field::To, doraJid}, {Keys::Text, QStringLiteral("while you were out")}});
    QVERIFY(sent.success);
    // The time of sending, as the reply gave it.
    const qint64 sentAt = sent.data.value(Keys::Time).toLongLong();
    // Dora signs in afterwards: the server's time of keeping the message
    // (before her sign-in began) comes with it, not the time of its arrival
    // (after her sign-in).
    const qint64 signInAt = QDateTime::currentMSecsSinceEpoch();
    User dora;
    QVERIFY(signIn(dora, QStringLiteral("dora"), QStringLiteral("dora-pw")));
    QTRY_VERIFY_WITH_TIMEOUT(dora.find(ChatsWords::Area, ChatsWords::Event::Message), 10000);
    const Event* message = dora.find(ChatsWords::Area, ChatsWords::Event::Message);
    QCOMPARE(message->data.value(Keys::Text).toString(), QStringLiteral("while you were out"));
    const qint64 time = message->data.value(Keys::Time).toLongLong();
    // The message's time must come before Dora's sign-in started, so it is the server's stored
    // time, not the time of arrival.
    QVERIFY2(time < signInAt, qPrintable(QStringLiteral("%1 >= %2").arg(time).arg(signInAt)));
    // Up to 1000 ms before sentAt is accepted: with sentAt at 5000, a time of 4000 passes and 3999
    // fails.
    QVERIFY2(time >= sentAt - 1000, qPrintable(QStringLiteral("%1 < %2").arg(time).arg(sentAt)));
}

void TestXmppBackend::hostileMessageBodies_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Markup and a script tag arrive as the same text, neither escaped nor stripped.
    QTest::newRow("markup stays text") << "<b>bold</b> <script>alert(1)</script>"
                                       << "<b>bold</b> <script>alert(1)</script>";
    QTest::newRow("javascript link") << "javascript:alert(1)"
                                     << "javascript:alert(1)";
    // U+202E, the right-to-left override character, is kept as it is.
    QTest::newRow("bidi override kept as text") << QStringLiteral("a\u202Eb") << QStringLiteral("a\u202Eb");
    // Newline and tab pass through unchanged.
    QTest::newRow("line breaks kept") << "one\ntwo\tthree"
                                      << "one\ntwo\tthree";
}

void TestXmppBackend::hostileMessageBodies()
{
    if (!m_Running)
        QSKIP("no server");
    QFETCH(QString, text);
    QFETCH(QString, shown);
    User anna;
    User emil;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    QVERIFY(signIn(emil, QStringLiteral("emil"), QStringLiteral("emil-pw")));
    const Reply sent
        = anna.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                   {{ChatsWords::Field::To, QStringLiteral("emil@") + m_Server.domain()}, {Keys::Text, text}});
    QVERIFY(sent.success);
    QTRY_VERIFY_WITH_TIMEOUT(emil.find(ChatsWords::Area, ChatsWords::Event::Message), 10000);
    // The text the receiver is told must equal the expected one character for character.
    QCOMPARE(emil.find(ChatsWords::Area, ChatsWords::Event::Message)->data.value(Keys::Text).toString(), shown);
}

void TestXmppBackend::notCarriedAreasAndVerbs()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    // An area XMPP does not carry: not sent at all.
    QCOMPARE(anna.channel->request(QStringLiteral("calls"), QStringLiteral("place"), QString(),
                                   {{QStringLiteral("to"), QStringLiteral("x")}}),
             quint64(0));
    // A verb of a carried area not offered yet: refused with its reason.
    const Reply refused = anna.ask(ChatsWords::Area, ChatsWords::Verb::Classify, QStringLiteral("chat:x@y"),
                                   {{ChatsWords::Field::Class, QStringLiteral("secret")}});
    // A verb of a carried area that is not offered is refused by the channel, not sent to the
    // server.
    QVERIFY(!refused.success);
    // The error names the reason, so a caller can tell an unsupported verb from arguments that
    // were refused.
    QVERIFY2(refused.error.contains(QStringLiteral("not offered over XMPP")), qPrintable(refused.error));
    // The session's channel says which verbs of its carried areas it does,
    // and refuses exactly those it says it does not (so that no entry sends
    // them).
    QVERIFY(!anna.channel->offers(QStringLiteral("calls"), QStringLiteral("place")));
    QVERIFY(anna.channel->offers(ContactsWords::Area, ContactsWords::Verb::AddContact));
    QVERIFY(anna.channel->offers(ChatsWords::Area, ChatsWords::Verb::Send));
    // Favourites and subscribing or unsubscribing contacts are not offered; each must both say so
    // through offers() and refuse when asked anyway.
    for (const QString& verb : {ContactsWords::Verb::AddFavourite, ContactsWords::Verb::RemoveFavourite,
                                ContactsWords::Verb::Subscribe, ContactsWords::Verb::Unsubscribe}) {
        QVERIFY2(!anna.channel->offers(ContactsWords::Area, verb), qPrintable(verb));
        const Reply answer = anna.ask(ContactsWords::Area, verb, QStringLiteral("1"), {});
        QVERIFY2(!answer.success, qPrintable(verb));
        QVERIFY2(answer.error.contains(QStringLiteral("not offered over XMPP")), qPrintable(answer.error));
    }
}

void TestXmppBackend::independentClient()
{
    if (!m_Running)
        QSKIP("no server");
    QString python;
    // Returns why the peer cannot run, empty when it can, and fills in the python interpreter to
    // use.
    const QString noPeer = TestSupport::independentClientMissing(&python);
    if (!noPeer.isEmpty())
        QSKIP(qPrintable(noPeer));
    User anna;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    const QString annaJid = QStringLiteral("anna@") + m_Server.domain();
    const QString cleoJid = QStringLiteral("cleo@") + m_Server.domain();

    QProcess peer;
    // Merged channels put the peer's error output into the text printed when it fails.
    peer.setProcessChannelMode(QProcess::MergedChannels);
    // The script path, Cleo's account and password, the server host, the client port, the CA file
    // and Anna's address.
    peer.start(python, {QStringLiteral(TAVO_XMPP_PEER_SCRIPT), cleoJid, QStringLiteral("cleo-pw"), m_Server.host(),
                        QString::number(m_Server.clientPort()), m_Server.caFile(), annaJid});
    QVERIFY(peer.waitForStarted(10000));

    // Anna asks to see Cleo; the other client accepts and asks back.
    QVERIFY(anna.ask(ContactsWords::Area, ContactsWords::Verb::AddContact, QString(),
                     {{ContactsWords::Field::Properties, QVariantMap{{ContactsWords::Field::Jid, cleoJid}}}})
                .success);
    // Waits up to 20 seconds, since the other client runs as a separate python process and
    // connects on its own.
    QTRY_VERIFY_WITH_TIMEOUT(anna.find(ChatsWords::Area, ChatsWords::Event::Message), 20000);
    const Event* hello = anna.find(ChatsWords::Area, ChatsWords::Event::Message);
    // The peer's greeting and its sender.
    QCOMPARE(hello->data.value(Keys::Text).toString(), QStringLiteral("hello from slixmpp"));
    QCOMPARE(hello->data.value(Keys::From).toString(), cleoJid);
    // The peer asks back for Anna's presence, and Anna accepts it.
    QTRY_VERIFY_WITH_TIMEOUT(anna.find(ContactsWords::Area, ContactsWords::Event::PresenceRequest, cleoJid), 20000);
    QVERIFY(anna.ask(ContactsWords::Area, ContactsWords::Verb::AcceptRequest, cleoJid, {}).success);
    const int cleoId = anna.contactId(cleoJid);
    QVERIFY(cleoId > 0);
    QString status;
    // The peer publishes do not disturb with a status text, read here as 17.
    QTRY_COMPARE_WITH_TIMEOUT(anna.presenceOf(cleoId, &status), 17, 20000); // dnd
    QCOMPARE(status, QStringLiteral("busy in python"));

    // Anna writes; the other client answers what it read.
    QVERIFY(anna.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                     {{ChatsWords::Field::To, cleoJid}, {Keys::Text, QStringLiteral("ping from tavo")}})
                .success);
    // The peer answers with "got: " in front of the text it read, so this shows the message
    // arrived intact.
    QTRY_VERIFY_WITH_TIMEOUT(anna.find(ChatsWords::Area, ChatsWords::Event::Message)->data.value(Keys::Text)
                                 == QStringLiteral("got: ping from tavo"),
                             20000);
    // The peer must end by itself within 20 seconds, with exit code 0; its merged output explains
    // a failure.
    QVERIFY2(TestSupport::independentClientEnded(peer, 20000), peer.readAll().constData());
    QCOMPARE(peer.exitCode(), 0);
}

void TestXmppBackend::redactHidesSecrets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The SASL namespace attribute, shared by most rows.
    const QString sasl = QStringLiteral("xmlns='urn:ietf:params:xml:ns:xmpp-sasl'");
    // An empty text stays empty.
    QTest::newRow("empty") << QString() << QString();
    // The payload between the opening and the closing tag is replaced by the hidden marker; the
    // tag and its attributes stay.
    QTest::newRow("SASL PLAIN") << "<auth " + sasl + " mechanism='PLAIN'>AGFubmEAYW5uYS1wdw==</auth>"
                                << "<auth " + sasl + " mechanism='PLAIN'>[hidden]</auth>";
    QTest::newRow("SCRAM first message") << "<auth " + sasl + " mechanism='SCRAM-SHA-1'>biwsbj1hbm5hLHI9eHl6</auth>"
                                         << "<auth " + sasl + " mechanism='SCRAM-SHA-1'>[hidden]</auth>";
    // Challenge and response are both hidden, each up to its own closing tag.
    QTest::newRow("challenge and response")
        << "<challenge " + sasl + ">cj14eXosczE=</challenge><response " + sasl + ">Yz1iaXdz</response>"
        << "<challenge " + sasl + ">[hidden]</challenge><response " + sasl + ">[hidden]</response>";
    QTest::newRow("success with data") << "<success " + sasl + ">dj1zaWc=</success>"
                                       << "<success " + sasl + ">[hidden]</success>";
    // A self-closing success has no payload and stays as it was.
    QTest::newRow("success without data") << "<success " + sasl + "/>"
                                          << "<success " + sasl + "/>";
    // The password element of an old-style sign-in is hidden, while username and resource stay.
    QTest::newRow("old sign-in") << "<iq type='set' id='a1'><query xmlns='jabber:iq:auth'><username>anna</username>"
                                    "<password>anna-pw</password><resource>r</resource></query></iq>"
                                 << "<iq type='set' id='a1'><query xmlns='jabber:iq:auth'><username>anna</username>"
                                    "<password>[hidden]</password><resource>r</resource></query></iq>";
    // A namespace prefix on the element name still matches.
    QTest::newRow("prefixed") << "<sasl:auth xmlns:sasl='urn:ietf:params:xml:ns:xmpp-sasl'>c2VjcmV0</sasl:auth>"
                              << "<sasl:auth xmlns:sasl='urn:ietf:params:xml:ns:xmpp-sasl'>[hidden]</sasl:auth>";
    // Element names match regardless of case.
    QTest::newRow("upper case") << "<AUTH>c2VjcmV0</AUTH>"
                                << "<AUTH>[hidden]</AUTH>";
    // Without a closing tag, everything after the opening tag is hidden.
    QTest::newRow("cut off") << "<auth mechanism='PLAIN'>AGFubmEAYW5u"
                             << "<auth mechanism='PLAIN'>[hidden]";
    // A closing tag of another name does not end the secret, so nothing after the marker is kept.
    QTest::newRow("closing tag of another name only") << "<password>anna-pw</passwd>"
                                                      << "<password>[hidden]";
    // The first > ends the opening tag, even inside a quoted attribute value; the rest up to the
    // closing tag is hidden.
    QTest::newRow("a quoted > in the tag") << "<auth mechanism='a>b'>c2VjcmV0</auth>"
                                           << "<auth mechanism='a>[hidden]</auth>";
    // A nested element of the same name is counted, so hiding runs to the outer closing tag and
    // the text after it stays.
    QTest::newRow("nested of the same name") << "<password><password>x</password>anna-pw</password><b/>"
                                             << "<password>[hidden]</password><b/>";
    // Only element names are matched; the same words in message text stay.
    QTest::newRow("words in a message stay") << "<message><body>auth, response, password</body></message>"
                                             << "<message><body>auth, response, password</body></message>";
    // Names that only begin with a secret element's name do not match.
    QTest::newRow("longer names stay") << "<authors>x</authors><responses/>"
                                       << "<authors>x</authors><responses/>";
    // Hiding stops at the secret's closing tag; what follows it is kept.
    QTest::newRow("a message after a secret") << "<response>c2VjcmV0</response><message><body>hi</body></message>"
                                              << "<response>[hidden]</response><message><body>hi</body></message>";
}

void TestXmppBackend::redactHidesSecrets()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // redact() is called statically and needs no server, so these rows run even when none was
    // started.
    QCOMPARE(Vyx::Xmpp::XmppTraffic::redact(text), shown);
}

// The console's stanzas are the client's own, from the first of the
// sign-in: the SASL exchange shows, its payload and the password never do.
void TestXmppBackend::trafficShowsStanzasButNoPassword()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    // The session is opened here rather than through signIn(), so the stanza signal is connected
    // before the first stanza of the sign-in.
    Vyx::Xmpp::XmppConnector connector;
    // open() returns the backend's session type; the cast reaches traffic(), which is
    // XmppSession's.
    anna.session = static_cast<Vyx::Xmpp::XmppSession*>(
        connector.open(signInFor(QStringLiteral("anna"), QStringLiteral("anna-pw")), anna.owner.get()));
    QStringList sent;
    QStringList received;
    // Each stanza goes into sent or received by its direction flag.
    connect(anna.session->traffic(), &Vyx::Xmpp::XmppTraffic::stanza, anna.owner.get(),
            [&](bool out, const QString& text) { (out ? sent : received) << text; });
    QSignalSpy opened(anna.session, &Vyx::Backend::Session::opened);
    QVERIFY(opened.wait(15000));
    // All stanzas in both directions, for the checks on secrets below.
    const QString all = sent.join(QLatin1Char('\n')) + received.join(QLatin1Char('\n'));
    QVERIFY2(sent.join(QString()).contains(QLatin1String("<auth")), qPrintable(sent.join(QLatin1Char('\n'))));
    // The auth stanza goes out with its payload replaced by the hidden marker.
    QVERIFY(sent.join(QString()).contains(Vyx::Xmpp::XmppTraffic::Hidden));
    // Roster traffic shows in the console.
    QVERIFY(all.contains(QLatin1String("jabber:iq:roster")));
    // The password, and what SASL makes of the account and password.
    const QList<QByteArray> secrets{
        QByteArrayLiteral("anna-pw"), QByteArrayLiteral("anna-pw").toBase64(),
        QByteArray("\0anna\0anna-pw", 14).toBase64(),
        (QByteArray("\0", 1) + "anna@" + m_Server.domain().toLatin1() + QByteArray("\0", 1) + "anna-pw").toBase64(),
        QByteArrayLiteral("n,,n=anna").toBase64().left(12)};
    // Each form is searched as Latin-1 text: the password, its base64, the base64 PLAIN payload
    // NUL, account, NUL, password with the bare name and the full address, and the first 12 base64
    // characters of the SCRAM header "n,,n=anna", which is 9 bytes, a multiple of 3, so those 12
    // characters also begin the full first message with its nonce.
    for (const QByteArray& secret : secrets)
        QVERIFY2(!all.contains(QString::fromLatin1(secret)), secret.constData());

    // A message goes out as its stanza, with the id the area was told.
    anna.channel = anna.session->createChannel(anna.owner.get());
    // The channel is created only after opened; the cast checks it is a routed channel, which must
    // also say it tells traffic.
    auto* routed = qobject_cast<Vyx::Backend::RoutedChannel*>(anna.channel);
    QVERIFY(routed);
    QVERIFY(routed->tellsTraffic());
    // The channel's own traffic signal must fire for the send as well.
    QSignalSpy toldOnChannel(routed, &Vyx::Backend::RoutedChannel::traffic);
    const Reply reply = anna.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                                 {{ChatsWords::Field::To, QStringLiteral("ben@") + m_Server.domain()},
                                  {Keys::Text, QStringLiteral("console check")}});
    QVERIFY2(reply.success, qPrintable(reply.error));
    // The body and the reply's id must appear in one sent stanza, so the id told to the area is
    // the stanza's id.
    QTRY_VERIFY(std::any_of(sent.cbegin(), sent.cend(), [&reply](const QString& text) {
        return text.contains(QLatin1String("<body>console check</body>"))
               && text.contains(reply.data.value(Keys::Id).toString());
    }));
    QVERIFY(!toldOnChannel.isEmpty());
}

// The server goes away under open sessions and comes back on the same port:
// each session says it is reconnecting, signs in again by itself and goes
// on with the same channel; a message sent meanwhile is not lost, and the
// contacts' presence is told anew.
void TestXmppBackend::serverStoppedAndBackReconnects()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    User ben;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    QVERIFY(signIn(ben, QStringLiteral("ben"), QStringLiteral("ben-pw")));
    const QString annaJid = QStringLiteral("anna@") + m_Server.domain();
    const QString benJid = QStringLiteral("ben@") + m_Server.domain();
    // Ben is on Anna's roster from the subscription test earlier in the run.
    const int benId = anna.contactId(benJid);
    QVERIFY(benId > 0);
    // Ben must be seen online before the stop, so the presence checked after the restart is told
    // anew.
    QTRY_COMPARE_WITH_TIMEOUT(anna.presenceOf(benId), 10, 10000);
    // Both sessions get the same policy; in the last test the policy ending in 2000 gives up while
    // the one ending in 120000 keeps trying, and these sessions must keep trying through the
    // restart.
    anna.session->setReconnectPolicy({200, 1000, 120000});
    ben.session->setReconnectPolicy({200, 1000, 120000});
    // The spies are attached before the stop, so no signal of the outage is missed.
    QSignalSpy reconnecting(anna.session, &Vyx::Backend::Session::reconnecting);
    QSignalSpy reconnected(anna.session, &Vyx::Backend::Session::reconnected);
    QSignalSpy links(anna.session, &Vyx::Backend::Session::subSessionStateChanged);
    QSignalSpy failed(anna.session, &Vyx::Backend::Session::failed);
    QSignalSpy finished(anna.session, &Vyx::Backend::Session::finished);
    QSignalSpy benBack(ben.session, &Vyx::Backend::Session::reconnected);

    // Stopping the shared server affects every session until the restart below.
    m_Server.stop();
    QTRY_COMPARE_WITH_TIMEOUT(reconnecting.count(), 1, 20000);
    // The reconnecting signal carries true when trying starts and false when it ends.
    QCOMPARE(reconnecting.at(0).at(0).toBool(), true);
    QVERIFY(anna.session->isReconnecting());
    // The sub-session signal carries the protocol first and the link state second.
    QVERIFY(!links.isEmpty());
    QCOMPARE(links.last().at(0).toInt(), int(Protocol::Xmpp));
    QCOMPARE(links.last().at(1).toInt(), int(Protocol::LinkReconnecting));
    // Nothing is sent while the link is away.
    QCOMPARE(anna.channel->request(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                                   {{ChatsWords::Field::To, benJid}, {Keys::Text, QStringLiteral("into the void")}}),
             quint64(0));

    QString why;
    // The server comes back on the same port with the same data, which the sessions' own
    // reconnects depend on.
    QVERIFY2(m_Server.restart(&why), qPrintable(why));
    // Ben may be back before the wait starts; checking the count first avoids waiting for a signal
    // that already fired.
    QVERIFY(benBack.count() == 1 || benBack.wait(30000));
    // Ben writes while Anna may still be away: the server keeps it for her.
    const Reply sent = ben.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                               {{ChatsWords::Field::To, annaJid}, {Keys::Text, QStringLiteral("still there?")}});
    // Ben's send must succeed even while Anna may still be away.
    QVERIFY2(sent.success, qPrintable(sent.error));
    QVERIFY(reconnected.count() == 1 || reconnected.wait(30000));
    // Two reconnecting signals: true at the stop, false once back.
    QCOMPARE(reconnecting.count(), 2);
    QCOMPARE(reconnecting.at(1).at(0).toBool(), false);
    QVERIFY(!anna.session->isReconnecting());
    QCOMPARE(links.last().at(1).toInt(), int(Protocol::LinkConnected));
    // Neither failed nor finished: the same session carried on.
    QVERIFY(failed.isEmpty());
    QVERIFY(finished.isEmpty());
    QVERIFY(!anna.session->isFinished());

    // Waits for a message whose id is the one Ben's reply gave.
    QTRY_VERIFY_WITH_TIMEOUT(anna.find(ChatsWords::Area, ChatsWords::Event::Message)
                                 && anna.find(ChatsWords::Area, ChatsWords::Event::Message)->data.value(Keys::Id)
                                        == sent.data.value(Keys::Id),
                             20000);
    QCOMPARE(anna.find(ChatsWords::Area, ChatsWords::Event::Message)->data.value(Keys::Text).toString(),
             QStringLiteral("still there?"));
    // Ben's presence is told again on the same channel.
    QTRY_COMPARE_WITH_TIMEOUT(anna.presenceOf(benId), 10, 20000);
    // And the channel sends again.
    const Reply answer = anna.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                                  {{ChatsWords::Field::To, benJid}, {Keys::Text, QStringLiteral("back again")}});
    QVERIFY2(answer.success, qPrintable(answer.error));
    QTRY_VERIFY_WITH_TIMEOUT(ben.find(ChatsWords::Area, ChatsWords::Event::Message)
                                 && ben.find(ChatsWords::Area, ChatsWords::Event::Message)->data.value(Keys::Text)
                                        == QStringLiteral("back again"),
                             20000);
    // The session ends by signing out, closed and with no failure.
    QSignalSpy closed(anna.session, &Vyx::Backend::Session::closed);
    QVERIFY(anna.session->signOut());
    QVERIFY(closed.wait(10000));
    QVERIFY(failed.isEmpty());
}

// Last: the server goes away and stays away. A session whose time is up
// ends as a lost connection (the program's lost-connection box); one signed
// out while reconnecting closes as a sign-out; the server started again on
// the same data takes the next sign-in.
void TestXmppBackend::serverStoppedForGoodEndsTheSession()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    User cleo;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    QVERIFY(signIn(cleo, QStringLiteral("cleo"), QStringLiteral("cleo-pw")));
    // Anna's policy ends in 2000 and Cleo's in 120000; after the stop Anna's session gives up
    // while Cleo's keeps trying.
    anna.session->setReconnectPolicy({100, 400, 2000});
    cleo.session->setReconnectPolicy({100, 400, 120000});
    QSignalSpy reconnecting(anna.session, &Vyx::Backend::Session::reconnecting);
    QSignalSpy failed(anna.session, &Vyx::Backend::Session::failed);
    QSignalSpy closed(anna.session, &Vyx::Backend::Session::closed);
    QSignalSpy finished(anna.session, &Vyx::Backend::Session::finished);
    QSignalSpy cleoReconnecting(cleo.session, &Vyx::Backend::Session::reconnecting);
    QSignalSpy cleoFailed(cleo.session, &Vyx::Backend::Session::failed);
    QSignalSpy cleoStates(cleo.session, &Vyx::Backend::Session::stateChanged);
    QSignalSpy cleoClosed(cleo.session, &Vyx::Backend::Session::closed);
    m_Server.stop();
    // Anna's session must finish within 20 seconds of the stop.
    QVERIFY(finished.wait(20000));
    QCOMPARE(reconnecting.count(), 2); // on, then off with the failure
    QCOMPARE(failed.count(), 1);
    // failed carries the state the session was in, signed in, and a connection error.
    QCOMPARE(failed.at(0).at(0).toInt(), int(Protocol::SignedIn));
    QCOMPARE(failed.at(0).at(1).toInt(), int(Protocol::ConnectionError));
    // A session that failed is also closed, once.
    QCOMPARE(closed.count(), 1);
    QVERIFY(anna.session->isFinished());
    QVERIFY(!anna.session->isReconnecting());
    // The ended session refuses signOut().
    QVERIFY(!anna.session->signOut());
    // Nothing more is sent on the ended session's channel.
    QCOMPARE(anna.channel->request(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                                   {{ChatsWords::Field::To, QStringLiteral("ben@") + m_Server.domain()},
                                    {Keys::Text, QStringLiteral("lost")}}),
             quint64(0));

    // Cleo is still trying; she signs out.
    QTRY_VERIFY(cleo.session->isReconnecting());
    // Cleo started trying once and is still at it.
    QCOMPARE(cleoReconnecting.count(), 1);
    // Signing out while reconnecting closes without a failure, with SignedOut as the last state
    // told.
    QVERIFY(cleo.session->signOut());
    // Checks the count first, so a closed already emitted is not waited for again.
    QVERIFY(cleoClosed.count() == 1 || cleoClosed.wait(10000));
    QVERIFY(cleoFailed.isEmpty());
    QCOMPARE(cleoStates.last().at(0).toInt(), int(Protocol::SignedOut));
    QVERIFY(!cleo.session->isReconnecting());

    QString why;
    // Restarted on the same data: a fresh sign-in works and the roster kept before the stop, with
    // Ben in it, is back.
    QVERIFY2(m_Server.restart(&why), qPrintable(why));
    User again;
    QVERIFY(signIn(again, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    // The roster the server kept is back.
    QVERIFY(again.contactId(QStringLiteral("ben@") + m_Server.domain()) > 0);
    // The ended sessions stayed ended.
    QCOMPARE(failed.count(), 1);
    // Cleo's session did not start trying again after the restart.
    QVERIFY(!cleo.session->isReconnecting());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestXmppBackend)
#include "tst_xmpp_backend.moc"
