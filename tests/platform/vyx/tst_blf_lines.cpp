// Team telephony on the service and its client controller: a ringing
// watched line names its caller (shown as plain, one-line text however the
// network spells it), the user picks the ring up into a call of their own,
// a blind transfer to a colleague's address rings that colleague's line,
// demo colleagues' lines move on their schedule, and the scenario commands
// `line ... caller` and `expect line` play and check it.

#include "demo_credentials.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Service/Areas/BlfArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/Sip/Utils/IServiceHolder.h>

#include <QSignalSpy>
#include <QtTest>

using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

namespace {
// Contact ids in the built-in demo data; the same number picks the contact in alice's contacts
// manager, the line in the service's world and, as text, the target of a pickup request.
const int Bob = 2;
const int Carol = 3;
const int Dave = 4;
const int Grace = 7; // in alice's roster without an account: no line of hers
} // namespace

// Each slot gets a fresh service, script and signed-in alice from init, and cleanup tears them
// down, so line states never carry over between tests or data rows.
class TestBlfLines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ringingLineNamesItsCaller_data();
    void ringingLineNamesItsCaller();
    void callerIsForgottenWhenTheLineStopsRinging();
    void linesAtSessionOpeningCarryTheCaller();
    void pickupTakesTheRingingCall();
    void pickupIsRefusedUnlessTheLineRings_data();
    void pickupIsRefusedUnlessTheLineRings();
    void clientPickupAndItsRefusal();
    void blindTransferToAWatchedLineRingsTheColleague();
    void transferredCallPickedUpJoinsTheWaitingParty();
    void scenarioLineCommands_data();
    void scenarioLineCommands();
    void expectLine_data();
    void expectLine();
    void lineScheduleMovesTheLine();
    void lineScheduleParsing_data();
    void lineScheduleParsing();

private:
    // Drains the work the scheduler can do now; tests call it after every request or script line
    // so replies and pushed line updates reach the client before any assertion, while steps set
    // for later still need scheduler()->advance, as the transfer tests show.
    void run() { m_Service->scheduler()->runUntilIdle(); }
    // Runs one scenario line, logs the script's complaint when the line is refused, hands that
    // complaint back through error if asked, and drains the scheduler in either case.
    bool play(const QString& line, QString* error = nullptr)
    {
        QString problem;
        const bool ok = m_Script->run(line, nullptr, &problem);
        if (!ok)
            qInfo() << line << "->" << problem;
        if (error)
            *error = problem;
        run();
        return ok;
    }
    // Each client is kept in m_Clients so cleanup can delete it; null comes back when signin
    // refuses the credentials or when, after draining, there is no session or it is not signed in.
    SessionManagerBase* signIn(const QString& account)
    {
        auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
        m_Clients << client;
        if (!client->signin(TestSupport::credentialsFor(account), nullptr, QStringLiteral("demo.tavo"), nullptr))
            return nullptr;
        run();
        SessionManagerBase* session = client->currentSession();
        return session && session->isSignedIn() ? session : nullptr;
    }
    // Scans every world object and keeps the calls owned by the given account, in the order the
    // world lists them.
    QList<Vyx::Service::WorldObject> callsOf(const QString& account) const
    {
        QList<Vyx::Service::WorldObject> calls;
        for (const Vyx::Service::WorldObject& object : m_Service->world().objects())
            if (object.kind == QLatin1String("call") && object.account == account)
                calls << object;
        return calls;
    }
    // The reply handler writes into locals captured by reference, so run() must deliver the reply
    // before this returns; when nothing arrived the error becomes "no reply", which fails both the
    // tests expecting an empty error and those expecting "not-ringing".
    Vyx::Backend::Reply pickup(SessionManagerBase* session, const QString& target)
    {
        Vyx::Backend::Reply answer;
        bool answered = false;
        session->channel()->request(QStringLiteral("blf"), QStringLiteral("pickup"), target, QVariantMap(), this,
                                    [&](const Vyx::Backend::Reply& reply) {
                                        answered = true;
                                        answer = reply;
                                    });
        run();
        if (!answered)
            answer.error = QStringLiteral("no reply");
        return answer;
    }

    // A manual clock: service time moves only when a test advances the scheduler, which keeps the
    // 300 ms transfer and the 40 s schedule exact.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    QList<Vyx::Client*> m_Clients;
    SessionManagerBase* m_Alice = nullptr;
};

// Timing::immediate and the manual clock go to the service; the checks at the end make every test
// depend on alice having an available BLF controller.
void TestBlfLines::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this, m_Clock);
    m_Script = new Vyx::Service::Script(m_Service, this);
    m_Alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Alice && m_Alice->getBlfController());
    QVERIFY(m_Alice->getBlfController()->available());
}

void TestBlfLines::cleanup()
{
    // Clients go first because each was built on m_Service; the service is deleted before the
    // clock it was given, and all three are freed here although parented to the test object, so
    // the next init starts from nothing.
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Script;
    delete m_Service;
    delete m_Clock;
}

// Columns are the caller name and address set on bob's line and the text alice's controller is
// expected to show for it.
void TestBlfLines::ringingLineNamesItsCaller_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Zoe"
                           << "sip:zoe@elsewhere.example"
                           << "Zoe";
    // An empty name falls back to the address.
    QTest::newRow("no name: the address") << ""
                                          << "sip:zoe@elsewhere.example"
                                          << "sip:zoe@elsewhere.example";
    QTest::newRow("markup kept as text") << "<b>Zoe</b><img src=x>"
                                         << "sip:zoe@elsewhere.example"
                                         << "<b>Zoe</b><img src=x>";
    // Control and direction characters become spaces and a run of them becomes one: "Zo", NUL,
    // "e", newline+CR+BEL, "Z", U+202E, "ed" gives "Zo e Z ed".
    QTest::newRow("control characters") << QStringLiteral("Zo\u0000e\n\r\u0007Z\u202Eed") << "sip:zoe@x"
                                        << QStringLiteral("Zo e Z ed");
    // With nothing but blanks on both sides there is no caller at all: a null string, neither the
    // address nor the spaces.
    QTest::newRow("blank name, blank address") << "   "
                                               << "" << QString();
    // A 10,000-character name is cut to its first 256 characters rather than refused.
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('z')) << "sip:z@x"
                                       << QString(256, QLatin1Char('z'));
}

// Sets the line straight through the service rather than by a script line, so names the scenario
// parser would refuse still reach the client.
void TestBlfLines::ringingLineNamesItsCaller()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, shown);
    Vyx::Sessions::Sip::Utils::IServiceHolder* blf = m_Alice->getBlfController();
    // State 3 is the one the client shows as BlfRinging, as the next comparison checks.
    QVERIFY(Vyx::Service::BlfArea::setLineState(m_Service, Bob, 3, name, address));
    run();
    QCOMPARE(m_Alice->contactsManager()->getContact(Bob)->getBlfState(), Vyx::Contacts::IContact::BlfRinging);
    QCOMPARE(blf->getBlfRemoteCallerName(Bob), shown);
    // Carol's line was never set, so the caller belongs to bob's line only.
    QCOMPARE(blf->getBlfRemoteCallerName(Carol), QString());
}

// Both the client's name and the service's stored caller must go when the line leaves ringing,
// with exactly one remoteCallerChanged for that change.
void TestBlfLines::callerIsForgottenWhenTheLineStopsRinging()
{
    Vyx::Sessions::Sip::Utils::IServiceHolder* blf = m_Alice->getBlfController();
    QVERIFY(play(QStringLiteral("line bob ringing caller \"Zoe\" sip:zoe@elsewhere.example")));
    QCOMPARE(blf->getBlfRemoteCallerName(Bob), QStringLiteral("Zoe"));
    QCOMPARE(Vyx::Service::BlfArea::callerOf(m_Service, Bob).value(QStringLiteral("address")).toString(),
             QStringLiteral("sip:zoe@elsewhere.example"));
    // The spy is created after the ringing line was set, so only the change caused by in-call is
    // counted.
    QSignalSpy changed(blf, &Vyx::Sessions::Sip::Utils::IServiceHolder::remoteCallerChanged);
    QVERIFY(play(QStringLiteral("line bob in-call")));
    QCOMPARE(blf->getBlfRemoteCallerName(Bob), QString());
    QCOMPARE(changed.size(), 1);
    QVERIFY(Vyx::Service::BlfArea::callerOf(m_Service, Bob).isEmpty());
}

// The caller must come with the lines a new session receives when it opens, not only with later
// changes.
void TestBlfLines::linesAtSessionOpeningCarryTheCaller()
{
    QVERIFY(play(QStringLiteral("line carol ringing caller \"Yan\" sip:yan@elsewhere.example")));
    // A second client of alice's opens while carol's line rings.
    SessionManagerBase* second = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(second && second->getBlfController());
    QCOMPARE(second->getBlfController()->getBlfRemoteCallerName(Carol), QStringLiteral("Yan"));
    QCOMPARE(second->contactsManager()->getContact(Carol)->getBlfState(), Vyx::Contacts::IContact::BlfRinging);
}

// Pickup of a ringing line gives alice an active call to the waiting caller, idles the watched
// line and clears its caller.
void TestBlfLines::pickupTakesTheRingingCall()
{
    QVERIFY(play(QStringLiteral("line bob ringing caller \"Zoe\" sip:zoe@elsewhere.example")));
    const Vyx::Backend::Reply reply = pickup(m_Alice, QString::number(Bob));
    QVERIFY2(reply.error.isEmpty(), qPrintable(reply.error));
    const QList<Vyx::Service::WorldObject> calls = callsOf(QStringLiteral("alice@demo.tavo"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().state, QStringLiteral("active"));
    QCOMPARE(calls.first().data.value(QStringLiteral("peer")).toString(), QStringLiteral("sip:zoe@elsewhere.example"));
    // The reply names the new call by the same id the world object carries.
    QCOMPARE(reply.data.value(QStringLiteral("call")).toString(), calls.first().id);
    // The line falls back to state 2, which alice's contact shows as BlfIdle.
    QCOMPARE(m_Service->world().lineState(Bob), 2);
    QCOMPARE(m_Alice->contactsManager()->getContact(Bob)->getBlfState(), Vyx::Contacts::IContact::BlfIdle);
    QCOMPARE(m_Alice->getBlfController()->getBlfRemoteCallerName(Bob), QString());
    // A second pickup finds the line quiet.
    QCOMPARE(pickup(m_Alice, QString::number(Bob)).error, QStringLiteral("not-ringing"));
}

// Every row must be refused with "not-ringing", including targets that are not a number at all, so
// the service gives one answer for a bad target and for a quiet line.
void TestBlfLines::pickupIsRefusedUnlessTheLineRings_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("target");
    QTest::newRow("idle line") << "line bob idle" << QString::number(Bob);
    QTest::newRow("ringing out") << "line bob ringing-out" << QString::number(Bob);
    QTest::newRow("in a call") << "line bob in-call" << QString::number(Bob);
    // The script accepts setting grace's line ringing, yet pickup of her id is still answered
    // "not-ringing".
    QTest::newRow("line nobody watches") << "line grace ringing" << QString::number(Grace);
    QTest::newRow("empty target") << "line bob ringing" << QString();
    QTest::newRow("not a number") << "line bob ringing"
                                  << "bob";
    QTest::newRow("markup") << "line bob ringing"
                            << "<b>2</b>";
    QTest::newRow("negative") << "line bob ringing"
                              << "-2";
    QTest::newRow("huge") << "line bob ringing" << QString(10000, QLatin1Char('9'));
}

// The error comes back both in the reply's error field and under "error" in its data, and no call
// is made for alice.
void TestBlfLines::pickupIsRefusedUnlessTheLineRings()
{
    QFETCH(QString, setup);
    QFETCH(QString, target);
    QVERIFY(play(setup));
    const Vyx::Backend::Reply reply = pickup(m_Alice, target);
    QCOMPARE(reply.error, QStringLiteral("not-ringing"));
    QCOMPARE(reply.data.value(QStringLiteral("error")).toString(), QStringLiteral("not-ringing"));
    QVERIFY(callsOf(QStringLiteral("alice@demo.tavo")).isEmpty());
}

// The controller reports a refused pickup through pickupRefused carrying the contact id; a
// successful one creates a call and raises no refusal.
void TestBlfLines::clientPickupAndItsRefusal()
{
    Vyx::Sessions::Sip::Utils::IServiceHolder* blf = m_Alice->getBlfController();
    QSignalSpy refused(blf, &Vyx::Sessions::Sip::Utils::IServiceHolder::pickupRefused);
    blf->pickup(Carol);
    run();
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().at(0).toInt(), Carol);
    // Once carol's line rings, the same pickup succeeds: the refusal count stays at one and alice
    // owns one call.
    QVERIFY(play(QStringLiteral("line carol ringing caller \"Zoe\" sip:zoe@elsewhere.example")));
    blf->pickup(Carol);
    run();
    QCOMPARE(refused.size(), 1);
    QCOMPARE(callsOf(QStringLiteral("alice@demo.tavo")).size(), 1);
}

// incoming-call gives alice a call from an address with no name, so after the transfer carol's
// line shows the address as its caller, following the empty-name rule.
void TestBlfLines::blindTransferToAWatchedLineRingsTheColleague()
{
    QVERIFY(play(QStringLiteral("@alice incoming-call sip:zoe@elsewhere.example")));
    QList<Vyx::Service::WorldObject> calls = callsOf(QStringLiteral("alice@demo.tavo"));
    QCOMPARE(calls.size(), 1);
    const QString callId = calls.first().id;
    QVERIFY(m_Service->world().object(callId));
    bool answered = false;
    m_Alice->channel()->request(QStringLiteral("calls"), QStringLiteral("answer"), callId, QVariantMap(), this,
                                [&](const Vyx::Backend::Reply& reply) { answered = reply.error.isEmpty(); });
    run();
    QVERIFY(answered);
    // The transfer reply is ignored; the checks after advance(300) look at the world and the
    // controller instead.
    m_Alice->channel()->request(QStringLiteral("calls"), QStringLiteral("transfer"), callId,
                                {{QStringLiteral("to"), QStringLiteral("sip:carol@demo.tavo")}}, this,
                                [](const Vyx::Backend::Reply&) {});
    run();
    // The network completes a blind transfer after 300 ms.
    m_Service->scheduler()->advance(300);
    run();
    // Alice's call is gone once the transfer completes, and the colleague's line sits at state 3.
    QVERIFY(callsOf(QStringLiteral("alice@demo.tavo")).isEmpty());
    QCOMPARE(m_Service->world().lineState(Carol), 3);
    QCOMPARE(m_Alice->contactsManager()->getContact(Carol)->getBlfState(), Vyx::Contacts::IContact::BlfRinging);
    QCOMPARE(m_Alice->getBlfController()->getBlfRemoteCallerName(Carol), QStringLiteral("sip:zoe@elsewhere.example"));
    QString error;
    // The scenario command must agree with the controller about carol's line.
    QVERIFY2(play(QStringLiteral("expect line carol ringing"), &error), qPrintable(error));
}

// Here the caller is a signed-in account, so the line shows his name from the demo data, and
// pickup joins alice's new call to bob's waiting call instead of dialling an address.
void TestBlfLines::transferredCallPickedUpJoinsTheWaitingParty()
{
    // bob (signed in) calls alice; alice transfers him to carol, whose line
    // rings (carol is not signed in); alice picks carol's line up again.
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(bob);
    QString bobsCall;
    bob->channel()->request(
        QStringLiteral("calls"), QStringLiteral("place"), QString(),
        {{QStringLiteral("to"), QStringLiteral("sip:alice@demo.tavo")}}, this,
        [&](const Vyx::Backend::Reply& reply) { bobsCall = reply.data.value(QStringLiteral("call")).toString(); });
    run();
    // The place reply carries bob's call id under "call"; empty means the request failed or got no
    // answer.
    QVERIFY(!bobsCall.isEmpty());
    QList<Vyx::Service::WorldObject> calls = callsOf(QStringLiteral("alice@demo.tavo"));
    QCOMPARE(calls.size(), 1);
    const QString alicesCall = calls.first().id;
    m_Alice->channel()->request(QStringLiteral("calls"), QStringLiteral("answer"), alicesCall, QVariantMap(), this,
                                [](const Vyx::Backend::Reply&) {});
    run();
    m_Alice->channel()->request(QStringLiteral("calls"), QStringLiteral("transfer"), alicesCall,
                                {{QStringLiteral("to"), QStringLiteral("sip:carol@demo.tavo")}}, this,
                                [](const Vyx::Backend::Reply&) {});
    run();
    // The network completes a blind transfer after 300 ms.
    m_Service->scheduler()->advance(300);
    run();
    QCOMPARE(m_Service->world().lineState(Carol), 3);
    QCOMPARE(m_Alice->getBlfController()->getBlfRemoteCallerName(Carol), QStringLiteral("Bob Baker"));
    QVERIFY(pickup(m_Alice, QString::number(Carol)).error.isEmpty());
    calls = callsOf(QStringLiteral("alice@demo.tavo"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().state, QStringLiteral("active"));
    // Each call's "link" names the other: alice's picked-up call points at bob's call and bob's
    // points back at it.
    QCOMPARE(calls.first().data.value(QStringLiteral("link")).toString(), bobsCall);
    QVERIFY(m_Service->world().object(bobsCall));
    QCOMPARE(m_Service->world().object(bobsCall)->data.value(QStringLiteral("link")).toString(), calls.first().id);
}

// state is bob's line state expected afterwards and caller the name alice's controller shows;
// every refused row leaves the line at 2 with no caller, so a refusal changes nothing.
void TestBlfLines::scenarioLineCommands_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("caller");
    QTest::newRow("ringing with caller") << "line bob ringing caller \"Zoe Z\" sip:zoe@elsewhere.example" << true << 3
                                         << "Zoe Z";
    QTest::newRow("ringing, no caller") << "line bob ringing" << true << 3 << QString();
    QTest::newRow("markup name") << "line bob ringing caller \"<i>Zoe</i>\" sip:zoe@x" << true << 3 << "<i>Zoe</i>";
    // A caller is allowed only with ringing; naming one on an idle line refuses the whole command.
    QTest::newRow("caller on an idle line") << "line bob idle caller \"Zoe\" sip:zoe@x" << false << 2 << QString();
    QTest::newRow("caller without address") << "line bob ringing caller \"Zoe\"" << false << 2 << QString();
    QTest::newRow("blank address") << "line bob ringing caller \"Zoe\" \" \"" << false << 2 << QString();
    QTest::newRow("other word than caller") << "line bob ringing from \"Zoe\" sip:zoe@x" << false << 2 << QString();
    QTest::newRow("too many words") << "line bob ringing caller \"Zoe\" sip:zoe@x extra" << false << 2 << QString();
    // A 300-character name is refused by the script, whereas a longer one set through the service
    // is cut to 256 characters.
    QTest::newRow("long name") << "line bob ringing caller \"" + QString(300, QLatin1Char('z')) + "\" sip:zoe@x"
                               << false << 2 << QString();
}

void TestBlfLines::scenarioLineCommands()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QFETCH(int, state);
    QFETCH(QString, caller);
    QString error;
    // A line is accepted exactly when the script reports no problem.
    QCOMPARE(play(line, &error), accepted);
    QCOMPARE(error.isEmpty(), accepted);
    QCOMPARE(m_Service->world().lineState(Bob), state);
    QCOMPARE(m_Alice->getBlfController()->getBlfRemoteCallerName(Bob), caller);
}

// holds says whether the expectation passes; a failing expectation is a refused script line with a
// problem text.
void TestBlfLines::expectLine_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expectation");
    QTest::addColumn<bool>("holds");
    QTest::newRow("ringing holds") << "line bob ringing"
                                   << "expect line bob ringing" << true;
    // A state may also be given by number: in-call compares equal to 5.
    QTest::newRow("by number") << "line bob in-call"
                               << "expect line bob 5" << true;
    // Setting carol leaves bob untouched, and a line never set counts as idle.
    QTest::newRow("idle by default") << "line carol idle"
                                     << "expect line bob idle" << true;
    QTest::newRow("wrong state") << "line bob in-call"
                                 << "expect line bob ringing" << false;
    QTest::newRow("unknown contact") << "line bob idle"
                                     << "expect line nobody idle" << false;
    QTest::newRow("unknown state") << "line bob idle"
                                   << "expect line bob <b>idle</b>" << false;
    QTest::newRow("no state") << "line bob idle"
                              << "expect line bob" << false;
}

void TestBlfLines::expectLine()
{
    QFETCH(QString, setup);
    QFETCH(QString, expectation);
    QFETCH(bool, holds);
    QVERIFY(play(setup));
    QString error;
    QCOMPARE(play(expectation, &error), holds);
    QCOMPARE(error.isEmpty(), holds);
}

void TestBlfLines::lineScheduleMovesTheLine()
{
    // dave's line in the demo directory: every 40 s in a call, idle,
    // ringing (Zoe Zimmer), idle.
    Vyx::Contacts::IContact* dave = m_Alice->contactsManager()->getContact(Dave).data();
    QVERIFY(dave);
    QCOMPARE(dave->getBlfState(), Vyx::Contacts::IContact::BlfIdle);
    // Times in ms from the session's start: dave goes in-call at 40000, idle at 80000, ringing at
    // 120000, idle at 160000 and in-call again at 200000; 39999 is one millisecond short of the
    // first step.
    m_Service->scheduler()->advance(39999);
    QCOMPARE(dave->getBlfState(), Vyx::Contacts::IContact::BlfIdle);
    m_Service->scheduler()->advance(1);
    QCOMPARE(dave->getBlfState(), Vyx::Contacts::IContact::BlfInCall);
    // Advancing 80000 from 40000 passes the idle step at 80000 and lands on ringing at 120000,
    // where the scheduled caller name appears too.
    m_Service->scheduler()->advance(80000);
    QCOMPARE(dave->getBlfState(), Vyx::Contacts::IContact::BlfRinging);
    QCOMPARE(m_Alice->getBlfController()->getBlfRemoteCallerName(Dave), QStringLiteral("Zoe Zimmer"));
    m_Service->scheduler()->advance(40000);
    QCOMPARE(dave->getBlfState(), Vyx::Contacts::IContact::BlfIdle);
    m_Service->scheduler()->advance(40000);
    QCOMPARE(dave->getBlfState(), Vyx::Contacts::IContact::BlfInCall); // round and round
    // After the cycle the scheduler must report no pending entries.
    QCOMPARE(m_Service->scheduler()->pendingCount(), 0);
}

// profile is the JSON placed in one contact's profile; steps is how many schedule steps survive
// parsing and firstCaller the caller name of the first.
void TestBlfLines::lineScheduleParsing_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("firstCaller");
    // A step is an array of state word, caller name and address, or a bare word; here all three
    // entries are kept.
    QTest::newRow("words and caller") << QByteArray(
        R"({"lineSchedule": {"everyMs": 5000, "states": [["ringing", "Zoe", "sip:z@x"], ["idle"], "in-call"]}})")
                                      << 3 << "Zoe";
    // Only ["idle"] survives: markup, a number and an unknown word are skipped, not treated as
    // errors.
    QTest::newRow("unknown words skipped")
        << QByteArray(R"({"lineSchedule": {"everyMs": 5000, "states": [["<b>ringing</b>"], [7], "junk", ["idle"]]}})")
        << 1 << QString();
    // The step is kept but its caller is dropped because the state is not ringing.
    QTest::newRow("caller only while ringing")
        << QByteArray(R"({"lineSchedule": {"everyMs": 5000, "states": [["idle", "Zoe", "sip:z@x"]]}})") << 1
        << QString();
    // An everyMs of 10 drops the whole schedule, not just the step.
    QTest::newRow("too fast dropped") << QByteArray(R"({"lineSchedule": {"everyMs": 10, "states": [["ringing"]]}})")
                                      << 0 << QString();
    QTest::newRow("not an object") << QByteArray(R"({"lineSchedule": "ringing"})") << 0 << QString();
}

void TestBlfLines::lineScheduleParsing()
{
    QFETCH(QByteArray, profile);
    QFETCH(int, steps);
    QFETCH(QString, firstCaller);
    Vyx::Service::DemoData data;
    // The profile text is spliced into a one-contact directory with id 1 so the parsed schedule
    // can be read back through findContact.
    QVERIFY(data.loadDirectory(R"({"contacts": [{"id": 1, "name": "P", "profile": )" + profile + "}]}"));
    const Vyx::Service::Contact* contact = data.findContact(1);
    QVERIFY(contact);
    QCOMPARE(contact->profile.lineSchedule.size(), steps);
    // A profile counts as empty exactly when no schedule step survived.
    QCOMPARE(contact->profile.isEmpty(), steps == 0);
    if (steps > 0)
        QCOMPARE(contact->profile.lineSchedule.first().callerName, firstCaller);
}

QTEST_MAIN(TestBlfLines)
#include "tst_blf_lines.moc"
