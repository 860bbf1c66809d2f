// The calls area's play-file and invite, and the files area's offer from a
// scenario: two clients on one service and a driven clock. A sound file
// played into a call is read while the request runs (so a copy removed
// right after the request is still read whole) and the far party's linked
// call records its bytes; contacts invited by id join the call, which
// becomes a conference, and the session becomes a group.
#include "demo_world.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Data/FTAdapter.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Commands.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;
namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

// init() builds a new DemoWorld before each test function and cleanup() destroys it, so no
// sign-in, call or world object carries over from one test to the next. The temporary folder is
// the one exception: it belongs to the test object and is shared by all tests.
class TestPlayFileInvite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void playedFileReachesThePeersCall();
    void removedCopyIsStillReadWhole();
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
    void playedConditionRefusesBadArguments_data();
    void playedConditionRefusesBadArguments();
    void invitedContactsMakeAConference();
    void invitedPartiesSignedInRing();
    void hostileInvitations_data();
    void hostileInvitations();
    void invitedNumbers_data();
    void invitedNumbers();
    void hostileInvitedEvents_data();
    void hostileInvitedEvents();
    void scenarioOfferReachesTheUser();
    void invitingOverTheLimitIsRefused_data();
    void invitingOverTheLimitIsRefused();
    void hostileGroupRequests_data();
    void hostileGroupRequests();
    void offerFileRefusesBadArguments_data();
    void offerFileRefusesBadArguments();

private:
    // Delegates to the world. Callers check the result for null before using it.
    SessionManagerBase* signIn(const QString& user) { return m_World->signIn(user); }
    // alice calls bob and bob answers: alice's session and the call ids of
    // both sides.
    CommunicationSession* aliceCallsBob(SessionManagerBase* alice, SessionManagerBase* bob, QString* aliceCall,
                                        QString* bobCall);
    // A request of the calls area from `session`; the reply.
    Vyx::Backend::Reply ask(SessionManagerBase* session, const QString& verb, const QString& target,
                            const QVariantMap& arguments);
    // The byte count that the service's world object for callId records as played. It is -1 when
    // no such object exists and 0 when the object has no such field yet.
    qint64 playedOn(const QString& callId) const;

    // Owns the service, its script and the signed-in clients; replaced for each test by init().
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    // The world's service and script.
    Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    // Shared by every test function, so files left here by one test can still be present in the
    // next.
    QTemporaryDir m_Dir;
};

void TestPlayFileInvite::init()
{
    // The service and script pointers are only borrowed from the world. They are valid until
    // cleanup() resets it.
    m_World = std::make_unique<TestSupport::DemoWorld>();
    m_Service = m_World->service();
    m_Script = m_World->script();
}

void TestPlayFileInvite::cleanup()
{
    m_World.reset();
}

CommunicationSession* TestPlayFileInvite::aliceCallsBob(SessionManagerBase* alice, SessionManagerBase* bob,
                                                        QString* aliceCall, QString* bobCall)
{
    CommunicationSession* ours = nullptr;
    CommunicationSession* theirs = nullptr;
    // connectCall places the call and has the callee answer. A null return lets the caller fail
    // with QVERIFY.
    if (!m_World->connectCall(alice, QStringLiteral("sip:bob@demo.tavo"), bob, &ours, &theirs))
        return nullptr;
    *aliceCall = ours->getCall()->objectId();
    *bobCall = theirs->getCall()->objectId();
    return ours;
}

Vyx::Backend::Reply TestPlayFileInvite::ask(SessionManagerBase* session, const QString& verb, const QString& target,
                                            const QVariantMap& arguments)
{
    Vyx::Backend::Reply answer;
    bool answered = false;
    // The callback writes into locals captured by reference; this object is the context. The
    // callback can only run while the scheduler below drives the service.
    session->channel()->request(CallsWords::Area, verb, target, arguments, this, [&](const Vyx::Backend::Reply& reply) {
        answer = reply;
        answered = true;
    });
    // Runs the driven clock until no work is left, so a reply that will come at all has been
    // delivered.
    m_Service->scheduler()->runUntilIdle();
    // A request that got no reply carries the error "no answer", which the caller's QVERIFY2 then
    // prints.
    if (!answered)
        answer.error = QStringLiteral("no answer");
    return answer;
}

qint64 TestPlayFileInvite::playedOn(const QString& callId) const
{
    const Vyx::Service::WorldObject* call = m_Service->world().object(callId);
    // A call unknown to the service gives -1, so a missing call cannot be mistaken for one that
    // played nothing.
    return call ? call->data.value(CallsWords::Field::Played).toLongLong() : -1;
}

void TestPlayFileInvite::playedFileReachesThePeersCall()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    QString aliceCall, bobCall;
    CommunicationSession* session = aliceCallsBob(alice, bob, &aliceCall, &bobCall);
    QVERIFY(session);

    const QString path = m_Dir.filePath(QStringLiteral("hello.wav"));
    QFile file(path);
    // 70000 bytes of filler. The played count is the file's size in bytes, whatever the content.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(70000, 'w')) == 70000);
    file.close();
    bool ok = false;
    QString error = QStringLiteral("not answered");
    // error starts as "not answered", so a callback that never runs shows that text when the check
    // fails.
    session->getCall()->playFile(path, [&](bool success, const QString& why) {
        ok = success;
        error = why;
    });
    m_Service->scheduler()->runUntilIdle();
    QVERIFY2(ok, qPrintable(error));
    // The bytes are recorded on the far party's linked call; the call that played stays at 0.
    QCOMPARE(playedOn(bobCall), qint64(70000));
    QCOMPARE(playedOn(aliceCall), qint64(0));

    // Twice: bob's call counts both.
    session->getCall()->playFile(path);
    m_Service->scheduler()->runUntilIdle();
    // Counts add up across plays: 70000 + 70000 = 140000.
    QCOMPARE(playedOn(bobCall), qint64(140000));

    // The scenario's condition reads the same.
    const Vyx::Service::Condition* played = Vyx::Service::Commands::findCondition(QStringLiteral("call"));
    QVERIFY(played);
    QString actual;
    // holds is true only for the exact total, so 70000 fails once 140000 have been played.
    QVERIFY(
        played->holds(m_Service, QString(), {bobCall, QStringLiteral("played"), QStringLiteral("140000")}, &actual));
    QVERIFY(
        !played->holds(m_Service, QString(), {bobCall, QStringLiteral("played"), QStringLiteral("70000")}, &actual));
    // When the condition fails, it writes the actual value into the text it returns.
    QCOMPARE(actual, bobCall + QStringLiteral(" was played 140000 bytes"));
}

void TestPlayFileInvite::removedCopyIsStillReadWhole()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    QString aliceCall, bobCall;
    CommunicationSession* session = aliceCallsBob(alice, bob, &aliceCall, &bobCall);
    QVERIFY(session);
    const QString path = m_Dir.filePath(QStringLiteral("sound_copy.amr"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(1234, 'a')) == 1234);
    file.close();
    // Only the request is sent here; the scheduler has not run yet.
    session->getCall()->playFile(path);
    // Removed before the service answers, as the window's temporary copy is.
    QVERIFY(QFile::remove(path));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(playedOn(bobCall), qint64(1234));
}

void TestPlayFileInvite::hostileFilesAreRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    // Empty, overlong and NUL-containing names are refused before any file is looked up, all with
    // the same message.
    QTest::newRow("empty") << QString() << "play-file needs a file";
    QTest::newRow("too long a name") << QString(5000, QLatin1Char('a')) << "play-file needs a file";
    QTest::newRow("a NUL in the name") << QStringLiteral("a\0b.wav").replace(QStringLiteral("\\0"), QString(QChar(0)))
                                       << "play-file needs a file";
    QTest::newRow("missing") << "/nonexistent/sound.wav"
                             << "is no file to play";
    // "@dir" and "@fifo" stand for the temporary folder and a new FIFO, whose paths are only known
    // at run time.
    QTest::newRow("a folder") << "@dir"
                              << "is no file to play";
    QTest::newRow("a FIFO") << "@fifo"
                            << "is no file to play";
    // Only regular files are played: a folder, a FIFO and a device all get the same refusal as a
    // missing file.
    QTest::newRow("a device") << "/dev/zero"
                              << "is no file to play";
    QTest::newRow("line breaks and markup") << "/tmp/<b>\n</b>\r.wav"
                                            << "is no file to play";
}

void TestPlayFileInvite::hostileFilesAreRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, error);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    QString aliceCall, bobCall;
    QVERIFY(aliceCallsBob(alice, bob, &aliceCall, &bobCall));
    if (file == QLatin1String("@dir")) {
        file = m_Dir.path();
    } else if (file == QLatin1String("@fifo")) {
        file = m_Dir.filePath(QStringLiteral("pipe.wav"));
        // Removes any FIFO left by an earlier row, since mkfifo fails when the path already exists
        // and the folder is shared.
        QFile::remove(file);
        // Mode 0600 makes the FIFO readable and writable by its owner only.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    }
    // First the service is asked directly, so its own check is tested apart from the client's.
    const Vyx::Backend::Reply reply
        = ask(alice, CallsWords::Verb::PlayFile, aliceCall, {{CallsWords::Field::File, file}});
    QVERIFY(!reply.success);
    QVERIFY2(reply.error.contains(error), qPrintable(reply.error));
    // Nothing was played to the far party's call.
    QCOMPARE(playedOn(bobCall), qint64(0));
    // The client refuses the same at once, without asking.
    bool answered = false;
    bool ok = true;
    // The first session is the call set up above. Refusing an invalid file takes no service round
    // trip.
    alice->commsSessionController()->getSessions().first()->getCall()->playFile(file,
                                                                                [&](bool success, const QString&) {
                                                                                    answered = true;
                                                                                    ok = success;
                                                                                });
    // The callback has already run before the scheduler is driven, which shows the client refused
    // the file itself.
    QVERIFY(answered);
    QVERIFY(!ok);
}

void TestPlayFileInvite::playedConditionRefusesBadArguments_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    // Only "played" followed by a non-negative whole number is accepted.
    QTest::newRow("bytes") << "expect call c1 played 10" << true;
    QTest::newRow("no bytes") << "expect call c1 played" << false;
    QTest::newRow("negative") << "expect call c1 played -1" << false;
    QTest::newRow("not a number") << "expect call c1 played ten" << false;
    // A byte count after another state word is refused instead of ignored.
    QTest::newRow("bytes after a state") << "expect call c1 active 10" << false;
}

void TestPlayFileInvite::playedConditionRefusesBadArguments()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    const Vyx::Service::Command* expect = Vyx::Service::Commands::find(QStringLiteral("expect"));
    QVERIFY(expect && expect->check);
    // Drops the command word, so check sees only the arguments.
    QStringList arguments = line.split(QLatin1Char(' ')).mid(1);
    // check returns an empty string when it accepts the arguments, otherwise the problem it found.
    const QString problem = expect->check(arguments);
    QVERIFY2(problem.isEmpty() == accepted, qPrintable(problem));
}

void TestPlayFileInvite::invitedContactsMakeAConference()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    QString aliceCall, bobCall;
    CommunicationSession* session = aliceCallsBob(alice, bob, &aliceCall, &bobCall);
    QVERIFY(session);
    Vyx::Data::CommsSessionParticipants* participants = session->getParticipants();
    // Checks the participants model for consistent rows and signals on every change, failing the
    // test on any violation.
    QAbstractItemModelTester tester(participants, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(!session->isGroup());
    QVERIFY(!session->isConferenceCall());
    // Records state changes. The new state is the argument at index 2.
    QSignalSpy changed(session, &CommunicationSession::sessionStateChanged);

    // Frank and carol by id, bob (already the party) and frank again left out.
    session->addParticipants(QStringLiteral("6,3,2,6"), QString());
    QCOMPARE(participants->rowCount(), 1); // nothing before the service answers
    m_Service->scheduler()->runUntilIdle();
    QVERIFY(session->isGroup());
    // The state is the bitwise OR of call media and group media.
    QCOMPARE(session->getState(), uint(CommunicationSession::CallMedia | CommunicationSession::GroupMedia));
    QVERIFY(session->isConferenceCall());
    // Three rows: bob plus the two new contacts. Row 1 is contact 6 and row 2 is contact 3's
    // address.
    QCOMPARE(participants->rowCount(), 3);
    QCOMPARE(participants->participant(1)->contactId(), 6);
    QCOMPARE(participants->index(2).data(Vyx::Data::CommsSessionParticipants::AddressRole).toString(),
             QStringLiteral("sip:carol@demo.tavo"));
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(2).toUInt(), uint(CommunicationSession::CallMedia | CommunicationSession::GroupMedia));
    // The service's own record of the session carries the group flag too.
    const Vyx::Service::WorldObject* world = m_Service->world().object(session->getId());
    QVERIFY(world && world->data.value(CallsWords::Field::Group).toBool());
}

// An invited party signed in to the service rings with the conference; one
// who is not (carol) is only listed. The conference ending ends the
// invited call too.
void TestPlayFileInvite::invitedPartiesSignedInRing()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    SessionManagerBase* frank = signIn(QStringLiteral("frank@demo.tavo"));
    QVERIFY(alice && bob && frank);
    QString aliceCall, bobCall;
    CommunicationSession* session = aliceCallsBob(alice, bob, &aliceCall, &bobCall);
    QVERIFY(session);
    QVERIFY(frank->commsSessionController()->getSessions().isEmpty());

    // Only contacts 6 and 3 are invited; 6 is the user signed in above.
    session->addParticipants(QStringLiteral("6,3"), QString());
    m_Service->scheduler()->runUntilIdle();
    // Exactly one session appears for the signed-in invitee. Contact 3 is not signed in and gets
    // none.
    const QList<CommunicationSession*> atFrank = frank->commsSessionController()->getSessions();
    QCOMPARE(atFrank.size(), 1);
    const Vyx::MediaEngine::Call rung = atFrank.first()->getCall();
    QVERIFY(rung);
    QVERIFY(rung->isIncoming());
    QCOMPARE(rung->getCallState(), CallBasePtr::Incoming);
    QVERIFY(rung->isConferenceCall());
    // Both ends report the same conference URI, which ties the invited call to the conference.
    QCOMPARE(rung->getConferenceUri(), session->getCall()->getConferenceUri());
    // The invitee sees the inviter as the peer, not the original callee.
    QCOMPARE(atFrank.first()->getPeerAddress(), QStringLiteral("sip:alice@demo.tavo"));

    // QPointer because ending the conference may delete the invitee's session; it becomes null
    // instead of dangling.
    QPointer<CommunicationSession> franks = atFrank.first();
    session->endCall();
    m_Service->scheduler()->runUntilIdle();
    // Any of three outcomes is accepted: the session gone, its call gone, or its call in
    // NotInACall.
    QVERIFY(!franks || !franks->getCall() || franks->getCall()->getCallState() == CallBasePtr::NotInACall);
    // After the end, no call object remains anywhere in the service's world, including the
    // invitee's.
    for (const Vyx::Service::WorldObject& object : m_Service->world().objects())
        QVERIFY2(object.kind != QLatin1String("call"), qPrintable(object.id));
}

void TestPlayFileInvite::hostileInvitations_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QVariant>("contacts");
    QTest::addColumn<QString>("error");
    // "@session", "@call" and "@bobs" are replaced at run time with the inviter's session id, the
    // inviter's call id and the callee's session id.
    QTest::newRow("no session") << "session-999" << QVariant(QVariantList{6}) << "no session";
    // A call id is not accepted as a session id.
    QTest::newRow("a call, not a session") << "@call" << QVariant(QVariantList{6}) << "no session";
    QTest::newRow("markup as session") << "<b>\n\"" << QVariant(QVariantList{6}) << "no session";
    // The contact list must hold 1 to 50 entries; an empty list, a non-list and 51 entries get the
    // same error.
    QTest::newRow("no contacts") << "@session" << QVariant(QVariantList{}) << "1 to 50 contact ids";
    QTest::newRow("contacts not a list") << "@session" << QVariant(QStringLiteral("6")) << "1 to 50 contact ids";
    QVariantList many;
    for (int i = 0; i < 51; ++i)
        many << 6;
    QTest::newRow("51 contacts") << "@session" << QVariant(many) << "1 to 50 contact ids";
    QTest::newRow("not a number") << "@session" << QVariant(QVariantList{QStringLiteral("six")}) << "no contact";
    QTest::newRow("unknown id") << "@session" << QVariant(QVariantList{99999}) << "no contact";
    QTest::newRow("negative id") << "@session" << QVariant(QVariantList{-1}) << "no contact";
    QTest::newRow("the party itself") << "@session" << QVariant(QVariantList{2}) << "nobody new";
    QTest::newRow("the user") << "@session" << QVariant(QVariantList{1}) << "nobody new";
    // The integer 2 and the string "2" count as the same id, so the request adds nobody new.
    QTest::newRow("the party twice") << "@session" << QVariant(QVariantList{2, QStringLiteral("2")}) << "nobody new";
    // The callee's session is "no session" for the inviter, exactly like an unknown id.
    QTest::newRow("bob's session") << "@bobs" << QVariant(QVariantList{6}) << "no session";
}

void TestPlayFileInvite::hostileInvitations()
{
    QFETCH(QString, target);
    QFETCH(QVariant, contacts);
    QFETCH(QString, error);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    QString aliceCall, bobCall;
    CommunicationSession* session = aliceCallsBob(alice, bob, &aliceCall, &bobCall);
    QVERIFY(session);
    if (target == QLatin1String("@session"))
        target = session->getId();
    else if (target == QLatin1String("@call"))
        target = aliceCall;
    else if (target == QLatin1String("@bobs"))
        target = bob->commsSessionController()->getSessions().first()->getId();
    const Vyx::Backend::Reply reply
        = ask(alice, CallsWords::Verb::Invite, target, {{CallsWords::Field::Contacts, contacts}});
    QVERIFY(!reply.success);
    QVERIFY2(reply.error.contains(error), qPrintable(reply.error));
    // Every refusal leaves the session unchanged, both on the client and in the service's world.
    QVERIFY(!session->isGroup());
    QCOMPARE(session->getParticipants()->rowCount(), 1);
    QVERIFY(!m_Service->world().object(session->getId())->data.value(CallsWords::Field::Group).toBool());
}

// Numbers typed for nobody's contact join the call as typed (a contact's
// number names the contact); anything that is no number to dial is refused
// and the call stays as it was.
void TestPlayFileInvite::invitedNumbers_data()
{
    // A numbers field is invited alongside an empty contact list.
    QTest::addColumn<QVariant>("numbers");
    QTest::addColumn<QString>("address"); // the party added; "" refused
    QTest::addColumn<QString>("error");
    QTest::newRow("a number of nobody") << QVariant(QVariantList{QStringLiteral("+1 555 0999")}) << "+1 555 0999"
                                        << "";
    QTest::newRow("an extension") << QVariant(QVariantList{QStringLiteral("4711")}) << "4711"
                                  << "";
    QTest::newRow("dial characters") << QVariant(QVariantList{QStringLiteral("+1 (555) 09-99#")}) << "+1 (555) 09-99#"
                                     << "";
    // A number that belongs to a contact is shown as that contact's address.
    QTest::newRow("frank's mobile number")
        << QVariant(QVariantList{QStringLiteral("+1 555 0206")}) << "sip:frank@demo.tavo"
        << "";
    // Thirty-two digits is the longest number accepted.
    QTest::newRow("32 digits") << QVariant(QVariantList{QString(32, QLatin1Char('7'))}) << QString(32, QLatin1Char('7'))
                               << "";
    // One digit more is refused.
    QTest::newRow("33 digits") << QVariant(QVariantList{QString(33, QLatin1Char('7'))}) << ""
                               << "no number to dial";
    QTest::newRow("10,000 digits") << QVariant(QVariantList{QString(10000, QLatin1Char('7'))}) << ""
                                   << "no number to dial";
    QTest::newRow("empty") << QVariant(QVariantList{QString()}) << ""
                           << "no number to dial";
    QTest::newRow("no digit") << QVariant(QVariantList{QStringLiteral("+*#")}) << ""
                              << "no number to dial";
    QTest::newRow("markup") << QVariant(QVariantList{QStringLiteral("<b>555</b>")}) << ""
                            << "no number to dial";
    QTest::newRow("letters") << QVariant(QVariantList{QStringLiteral("555 call me")}) << ""
                             << "no number to dial";
    QTest::newRow("control characters") << QVariant(QVariantList{QStringLiteral("555\x01\n0999")}) << ""
                                        << "no number to dial";
    // A right-to-left override character inside the digits.
    QTest::newRow("bidirectional text") << QVariant(QVariantList{QStringLiteral("555\u202E0999")}) << ""
                                        << "no number to dial";
    // A map instead of a list gets the contacts field's error message.
    QTest::newRow("not a list") << QVariant(QVariantMap{{QStringLiteral("x"), 5550999}}) << ""
                                << "1 to 50 contact ids";
    QVariantList many;
    // Fifty-one distinct numbers, each padded to four digits; for example, i = 7 gives 5550007.
    for (int i = 0; i < 51; ++i)
        many << QStringLiteral("555%1").arg(i, 4, 10, QLatin1Char('0'));
    QTest::newRow("51 numbers") << QVariant(many) << ""
                                << "1 to 50 contact ids";
}

void TestPlayFileInvite::invitedNumbers()
{
    QFETCH(QVariant, numbers);
    QFETCH(QString, address);
    QFETCH(QString, error);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    QString aliceCall, bobCall;
    CommunicationSession* session = aliceCallsBob(alice, bob, &aliceCall, &bobCall);
    QVERIFY(session);
    Vyx::Data::CommsSessionParticipants* participants = session->getParticipants();
    QAbstractItemModelTester tester(participants, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The contacts field is an empty list, so only the numbers field names parties.
    const Vyx::Backend::Reply reply
        = ask(alice, CallsWords::Verb::Invite, session->getId(),
              {{CallsWords::Field::Contacts, QVariantList()}, {CallsWords::Field::Numbers, numbers}});
    if (address.isEmpty()) {
        QVERIFY(!reply.success);
        QVERIFY2(reply.error.contains(error), qPrintable(reply.error));
        QVERIFY(!session->isGroup());
        QCOMPARE(participants->rowCount(), 1);
        return;
    }
    QVERIFY2(reply.success, qPrintable(reply.error));
    QVERIFY(session->isGroup());
    QVERIFY(session->isConferenceCall());
    QCOMPARE(participants->rowCount(), 2);
    QCOMPARE(participants->index(1).data(Vyx::Data::CommsSessionParticipants::AddressRole).toString(), address);
    // The added address is also listed in the identities of the inviter's call.
    const QStringList identities
        = m_Service->world().object(aliceCall)->data.value(CallsWords::Field::Identities).toStringList();
    QVERIFY2(identities.contains(address), qPrintable(identities.join(QLatin1Char(','))));
}

void TestPlayFileInvite::hostileInvitedEvents_data()
{
    QTest::addColumn<QVariant>("parties");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("name");
    // Builds one party map from an address, a name and a contact value, each of any variant type.
    const auto party = [](const QVariant& address, const QVariant& name, const QVariant& contact) {
        return QVariant(QVariantMap{{CallsWords::Field::Address, address},
                                    {CallsWords::Field::Name, name},
                                    {CallsWords::Field::Contact, contact}});
    };
    // Malformed party lists are ignored: the session stays a one-to-one call.
    QTest::newRow("not a list") << QVariant(QStringLiteral("sip:frank@demo.tavo")) << false << "";
    QTest::newRow("empty list") << QVariant(QVariantList{}) << false << "";
    QTest::newRow("no address") << QVariant(QVariantList{party(QString(), QStringLiteral("F"), 6)}) << false << "";
    QTest::newRow("blank address") << QVariant(QVariantList{party(QStringLiteral("  "), QStringLiteral("F"), 6)})
                                   << false << "";
    QTest::newRow("address too long") << QVariant(
        QVariantList{party(QString(2000, QLatin1Char('a')), QStringLiteral("F"), 6)})
                                      << false << "";
    QTest::newRow("a party not a map") << QVariant(QVariantList{42}) << false << "";
    // Markup, line breaks and quotes in a name are kept verbatim as text.
    QTest::newRow("markup and line breaks as name, kept as text")
        << QVariant(QVariantList{party(QStringLiteral("sip:x@demo.tavo"), QStringLiteral("<b>X</b>\n\"&"), 6)}) << true
        << "<b>X</b>\n\"&";
    // A contact that is no number leaves the participant with contact id -1, and the address is
    // shown as the name.
    QTest::newRow("a contact that is no number")
        << QVariant(QVariantList{party(QStringLiteral("sip:x@demo.tavo"), QString(), QStringLiteral("six"))}) << true
        << "sip:x@demo.tavo";
}

void TestPlayFileInvite::hostileInvitedEvents()
{
    QFETCH(QVariant, parties);
    QFETCH(bool, group);
    QFETCH(QString, name);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    QString aliceCall, bobCall;
    CommunicationSession* session = aliceCallsBob(alice, bob, &aliceCall, &bobCall);
    QVERIFY(session);
    // The service's open connection to the inviter. Events sent on it reach the client as if the
    // service had sent them.
    Vyx::Service::Connection* connection = m_Service->openConnections(QStringLiteral("alice@demo.tavo")).first();
    // Also an event for a session alice does not have: nothing changes.
    connection->send(Vyx::Backend::Event{
        CallsWords::Area,
        CallsWords::Event::Invited,
        QStringLiteral("session-999"),
        {{CallsWords::Field::Parties, parties}, {Vyx::Backend::Keys::Session, QStringLiteral("session-999")}}});
    // The same parties for the session the client does have.
    connection->send(
        Vyx::Backend::Event{CallsWords::Area,
                            CallsWords::Event::Invited,
                            session->getId(),
                            {{CallsWords::Field::Parties, parties}, {Vyx::Backend::Keys::Session, session->getId()}}});
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(session->isGroup(), group);
    QCOMPARE(session->getParticipants()->rowCount(), group ? 2 : 1);
    if (group) {
        QCOMPARE(session->getParticipants()->index(1).data(Vyx::Data::CommsSessionParticipants::NameRole).toString(),
                 name);
        // -1 when the contact value was not a number, otherwise contact 6.
        QCOMPARE(session->getParticipants()->participant(1)->contactId(),
                 name == QLatin1String("sip:x@demo.tavo") ? -1 : 6);
    }
}

void TestPlayFileInvite::invitingOverTheLimitIsRefused_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<bool>("refused");
    // The parties besides alice: bob and those invited.
    QTest::newRow("two more over a limit of 2") << 2 << "6,3" << true;
    QTest::newRow("one more within 2") << 2 << "6" << false;
    // A limit of zero or below refuses any invitation.
    QTest::newRow("limit 0: nobody more") << 0 << "6" << true;
    QTest::newRow("negative limit") << -5 << "6" << true;
    // Three parties are within a limit of 10.
    QTest::newRow("default limit") << 10 << "6,3" << false;
}

// Contacts added to a call over the account's limit: the service refuses
// them and the client tells the limit, for an existing session.
void TestPlayFileInvite::invitingOverTheLimitIsRefused()
{
    QFETCH(int, limit);
    QFETCH(QString, ids);
    QFETCH(bool, refused);
    // The limit is set on the service's account before anyone signs in.
    Vyx::Service::Account* account = m_Service->dataAccount(QStringLiteral("alice@demo.tavo"));
    QVERIFY(account);
    account->groupCommunicationLimit = limit;
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    QString aliceCall, bobCall;
    CommunicationSession* session = aliceCallsBob(alice, bob, &aliceCall, &bobCall);
    QVERIFY(session);
    // The signal carries the limit, then a flag; per the comment above, this case is an existing
    // session.
    QSignalSpy errors(alice->commsSessionController(),
                      &Vyx::Controllers::CommsSessionController::groupCommunicationError);
    session->addParticipants(ids, QString());
    m_Service->scheduler()->runUntilIdle();
    if (refused) {
        QCOMPARE(errors.size(), 1);
        // The client reports the account's limit as the service applied it, negative values
        // included.
        QCOMPARE(errors.first().at(0).toInt(), limit);
        QCOMPARE(errors.first().at(1).toBool(), true);
        QVERIFY(!session->isGroup());
        QCOMPARE(session->getParticipants()->rowCount(), 1);
    } else {
        QCOMPARE(errors.size(), 0);
        QVERIFY(session->isGroup());
    }
}

void TestPlayFileInvite::hostileGroupRequests_data()
{
    QTest::addColumn<QVariant>("contacts");
    QTest::addColumn<QString>("error");
    // The group verb needs a non-empty contact list; an empty list, a non-list and a missing value
    // are all refused.
    QTest::newRow("no contacts") << QVariant(QVariantList{}) << "needs contacts";
    QTest::newRow("not a list") << QVariant(QStringLiteral("<b>sip:bob@demo.tavo</b>")) << "needs contacts";
    QTest::newRow("nothing") << QVariant() << "needs contacts";
    QVariantList many;
    for (int i = 0; i < 10000; ++i)
        many << QStringLiteral("sip:x%1@demo.tavo").arg(i);
    // Ten thousand addresses exceed the group limit; the reply also carries that maximum.
    QTest::newRow("ten thousand") << QVariant(many) << "group-limit";
}

void TestPlayFileInvite::hostileGroupRequests()
{
    QFETCH(QVariant, contacts);
    QFETCH(QString, error);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // The group verb is sent without a target.
    const Vyx::Backend::Reply reply
        = ask(alice, CallsWords::Verb::Group, QString(), {{CallsWords::Field::Contacts, contacts}});
    QVERIFY(!reply.success);
    QVERIFY2(reply.error.contains(error), qPrintable(reply.error));
    // For the limit error, the reply data names the maximum of 10.
    if (error == QLatin1String("group-limit"))
        QCOMPARE(reply.data.value(CallsWords::Field::Max).toInt(), 10);
}

void TestPlayFileInvite::scenarioOfferReachesTheUser()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // Records offers as they reach the client.
    QSignalSpy offered(alice->fileTransferController(), &Vyx::Controllers::FileTransferController::incomingTransfer);
    // The script line gives the sender's user name, a quoted file name kept as written (markup
    // included) and a size in bytes.
    QString error;
    // Bob is not signed in: the offer comes from his address all the same.
    QVERIFY2(m_Script->run(QStringLiteral("offer-file bob \"Report <1>.pdf\" 200000"), nullptr, &error),
             qPrintable(error));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(offered.size(), 1);
    // The first argument of the first emission is the transfer adapter.
    auto* transfer = offered.first().first().value<Vyx::Data::FTAdapter*>();
    QVERIFY(transfer);
    QCOMPARE(transfer->getFileName(), QStringLiteral("Report <1>.pdf"));
    QCOMPARE(transfer->getFileSize(), qint64(200000));
    QCOMPARE(transfer->getPeerId(), QStringLiteral("sip:bob@demo.tavo"));

    // Accepted into a folder: the bytes arrive whole.
    alice->fileTransferController()->accept(transfer, m_Dir.path());
    // Runs the transfer after accepting it into the temporary folder.
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(int(transfer->getState()), int(Vyx::Data::FTAdapter::Received));
    QCOMPARE(int(transfer->getState()), int(Vyx::Data::FTAdapter::Received));
    // The file is written under the offered name, angle brackets included, with all 200000 bytes.
    QCOMPARE(QFileInfo(m_Dir.filePath(QStringLiteral("Report <1>.pdf"))).size(), qint64(200000));
}

void TestPlayFileInvite::offerFileRefusesBadArguments_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("no size") << "offer-file bob a.txt";
    QTest::newRow("size not a number") << "offer-file bob a.txt big";
    QTest::newRow("negative size") << "offer-file bob a.txt -1";
    // 67108865 is one byte over 64 MiB (67108864).
    QTest::newRow("over 64 MiB") << "offer-file bob a.txt 67108865";
    QTest::newRow("empty name") << "offer-file bob \"\" 10";
    QTest::newRow("blank name") << "offer-file bob \" \" 10";
    // A 1025-character name, one over the limit.
    QTest::newRow("name too long") << QStringLiteral("offer-file bob %1 10").arg(QString(1025, QLatin1Char('n')));
    // An extra argument after the size.
    QTest::newRow("too many") << "offer-file bob a.txt 10 more";
}

void TestPlayFileInvite::offerFileRefusesBadArguments()
{
    QFETCH(QString, line);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QSignalSpy offered(alice->fileTransferController(), &Vyx::Controllers::FileTransferController::incomingTransfer);
    QString error;
    // The script parser refuses each line with an "offer-file needs" message, and no offer reaches
    // the user.
    QVERIFY(!m_Script->run(line, nullptr, &error));
    QVERIFY2(error.contains(QStringLiteral("offer-file needs")), qPrintable(error));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(offered.size(), 0);
}

QTEST_GUILESS_MAIN(TestPlayFileInvite)
#include "tst_play_file_invite.moc"
