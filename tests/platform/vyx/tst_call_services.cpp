// Call services against the embedded service: the services each demo
// account has, fetch and push through the client's service objects, the
// scripted failures and their kinds, hostile numbers, the Anywhere and
// simultaneous-ring locations, changes reaching every session of the
// account and surviving sign-out, and the calls area honouring the
// services (do not disturb, forwarding, hide number, a forward loop, the
// caller's remote office ringing first).

#include "demo_world.h"

#include <Vyx/Backend/Vocabulary/CallServices.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CallServiceLocations.h>
#include <Vyx/Controllers/DapiSupplementaryServicesController2.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Areas/CallServicesArea.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Controllers::DapiServiceObject;
using Vyx::Controllers::DapiSupplementaryServicesController2;
using Vyx::Controllers::SupplementaryService;
namespace Words = Vyx::Backend::Vocabulary::CallServices;

class TestCallServices : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::DemoWorld> m_World;

    // A failed sign-in yields nullptr, and this passes it on instead of dereferencing it, so the
    // caller's own QVERIFY reports the failure.
    static DapiSupplementaryServicesController2* services(Vyx::Sessions::SessionManagerBase* session)
    {
        return session ? session->supplementaryServicesController2() : nullptr;
    }

    // Fetches a service's state: true when ready() came.
    bool fetched(DapiServiceObject* service)
    {
        // The spy is created before fetch() so that a ready() emitted inside fetch() itself, or
        // during run(), is still counted.
        QSignalSpy ready(service, &DapiServiceObject::ready);
        service->fetch();
        m_World->run();
        // run() goes first; if ready() has not come by then, wait() spins the event loop for up to
        // 2000 ms. isEmpty() is checked first because wait() only reports an emission made while
        // it waits.
        return !ready.isEmpty() || ready.wait(2000);
    }

private slots:
    // init() runs before every data row as well as every test function, so each row starts from a
    // new DemoWorld and no service switched on in one row carries into the next.
    void init() { m_World = std::make_unique<TestSupport::DemoWorld>(); }
    void cleanup() { m_World.reset(); }

    // alice and carol have every service, bob none; the session's
    // controllers exist once it is open and tell the list at opening.
    void servicesOfTheDemoAccounts_data()
    {
        QTest::addColumn<QString>("user");
        // The expected ids, in the order serviceIds() is compared against; the empty list marks an
        // account with no services.
        QTest::addColumn<QList<int>>("ids");
        const QList<int> all{0, 2, 3, 4, 11, 18, 19};
        QTest::newRow("alice") << "alice@demo.tavo" << all;
        QTest::newRow("carol") << "carol@demo.tavo" << all;
        QTest::newRow("bob") << "bob@demo.tavo" << QList<int>();
    }

    void servicesOfTheDemoAccounts()
    {
        QFETCH(QString, user);
        QFETCH(QList<int>, ids);
        // No run() follows the sign-in, so isServicesListFetched() and serviceIds() must already
        // hold the list when signIn() returns.
        Vyx::Sessions::SessionManagerBase* session = m_World->signIn(user);
        QVERIFY(session);
        DapiSupplementaryServicesController2* controller = services(session);
        QVERIFY(controller);
        QVERIFY(controller->isServicesListFetched());
        QCOMPARE(controller->serviceIds(), ids);
        QVERIFY(session->orvantaAnywhereController());
        QVERIFY(session->simultaneousRingController());
        // alice and carol go through seven fetches, one per id; for bob the loop does not run at
        // all.
        for (int id : ids) {
            DapiServiceObject* service = controller->getService(id);
            QVERIFY(service);
            QCOMPARE(service->getState(), -1); // not fetched yet
            QVERIFY(fetched(service));
            QCOMPARE(service->getState(), 0);
        }
        // The name lookup is valid exactly when the account has services, so for bob it is
        // invalid.
        QCOMPARE(controller->getServiceByName(QStringLiteral("Do Not Disturb")).isValid(), !ids.isEmpty());
        // The same name wrapped in markup must not match.
        QVERIFY(!controller->getServiceByName(QStringLiteral("<b>Do Not Disturb</b>")).isValid());
    }

    // A push reaches every session of the account, and survives sign-out.
    void changesReachEverySessionAndSurviveSignOut()
    {
        Vyx::Sessions::SessionManagerBase* first = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        // Two sessions of the same account, each with its own controller and service objects.
        Vyx::Sessions::SessionManagerBase* second = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(first && second);
        DapiServiceObject* dnd = services(first)->getService(SupplementaryService::DoNotDisturb);
        DapiServiceObject* theirs = services(second)->getService(SupplementaryService::DoNotDisturb);
        QVERIFY(fetched(dnd));
        QVERIFY(fetched(theirs));
        // The spy starts after both fetches, so it counts only a ready() that the first session's
        // push causes on the second.
        QSignalSpy theirsReady(theirs, &DapiServiceObject::ready);
        dnd->setState(1);
        dnd->push();
        m_World->run();
        QTRY_COMPARE(dnd->getState(), 1);
        QTRY_COMPARE(theirs->getState(), 1);
        QVERIFY(!theirsReady.isEmpty());
        // A scenario condition on the service side, in the same syntax that
        // scenarioLinesAreChecked accepts with its "expect" prefix; it ties DoNotDisturb to id 18.
        QVERIFY(m_World->expect(QStringLiteral("call-service alice 18 on")));

        // Every client goes, and then a fresh sign-in still fetches 1, so the state is held by the
        // service and not by either earlier session.
        m_World->deleteClients();
        m_World->run();
        Vyx::Sessions::SessionManagerBase* again = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(again);
        DapiServiceObject* later = services(again)->getService(SupplementaryService::DoNotDisturb);
        QVERIFY(fetched(later));
        QCOMPARE(later->getState(), 1);
    }

    // Scripted failures give their kind, code and text; unknown kinds and
    // empty texts come through as they are. The next request succeeds.
    void scriptedFailures_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Each line reads "call-service-fail <request> <kind> <code>" with an optional quoted
        // text; the kind and code columns echo the third and fourth tokens. The text is the quoted
        // part, or empty when none is given.
        QTest::newRow("no credentials") << "call-service-fail fetch 1 401" << 1 << 401 << QString();
        // This row names "any" rather than "fetch" as the request, and the fetch below still
        // fails.
        QTest::newRow("authentication") << "call-service-fail any 2 403 \"Denied\"" << 2 << 403 << "Denied";
        QTest::newRow("network") << "call-service-fail fetch 3 0 \"Timed out\"" << 3 << 0 << "Timed out";
        QTest::newRow("server text") << "call-service-fail fetch 5 500 \"<b>Server</b> down\"" << 5 << 500
                                     << "<b>Server</b> down";
        // Kind 77 matches none of the other rows and must still arrive as 77 after the cast to
        // int.
        QTest::newRow("unknown kind") << "call-service-fail fetch 77 12 \"Odd\"" << 77 << 12 << "Odd";
    }

    void scriptedFailures()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, text);
        Vyx::Sessions::SessionManagerBase* alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        DapiServiceObject* service = services(alice)->getService(0);
        // QOverload picks the (Error, DapiErrorInfo) signature of fetchFailed. The controller
        // emits this signal, while the service object emits its own error(); both are checked
        // below.
        QSignalSpy failed(services(alice),
                          QOverload<Vyx::Dapi::DapiComponent::Error, const Vyx::Dapi::DapiErrorInfo&>::of(
                              &DapiSupplementaryServicesController2::fetchFailed));
        QSignalSpy error(service, &DapiServiceObject::error);
        // The failure is armed before the request; play() returns true for a well-formed line.
        QVERIFY(m_World->play(line));
        service->fetch();
        m_World->run();
        // QTRY because the failure may only land after run(); the count must be exactly one.
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(int(failed.first().at(0).value<Vyx::Dapi::DapiComponent::Error>()), kind);
        const auto info = failed.first().at(1).value<Vyx::Dapi::DapiErrorInfo>();
        QCOMPARE(info.code, code);
        QCOMPARE(info.text, text);
        QCOMPARE(error.size(), 1);
        // A failed fetch leaves the state at -1, not at the default 0.
        QCOMPARE(service->getState(), -1);
        // The next fetch succeeds, so the scripted failure hits once. The unchanged count of 1
        // afterwards shows that the retry raised no second fetchFailed.
        QVERIFY(fetched(service));
        QCOMPARE(service->getState(), 0);
        QCOMPARE(failed.size(), 1);
    }

    // Forward-to numbers: the service keeps numbers and addresses and
    // refuses the rest with a text; the refused push leaves the service
    // as it was.
    void forwardNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("kept");
        // Kept rows are a leading plus with digits, digits with spaces and brackets, and a sip
        // address. Every other row is refused.
        QTest::newRow("digits") << "+15550106" << true;
        QTest::newRow("with spaces and brackets") << "+44 (0) 20" << true;
        QTest::newRow("address") << "sip:frank@demo.tavo" << true;
        // The state is set to on while the number is empty, and that push is still refused.
        QTest::newRow("empty") << "" << false; // on without a number
        QTest::newRow("letters") << "call me" << false;
        QTest::newRow("200 digits") << QString(200, QLatin1Char('5')) << false;
        QTest::newRow("control characters") << "555\x01\x1b[2J" << false;
        QTest::newRow("markup") << "<b>555</b>" << false;
        QTest::newRow("script") << "<script>alert(1)</script>" << false;
    }

    void forwardNumbers()
    {
        QFETCH(QString, number);
        QFETCH(bool, kept);
        Vyx::Sessions::SessionManagerBase* alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        DapiServiceObject* service = services(alice)->getService(0);
        // Fetched first, so the state is 0 before setState(1); a refused push must bring it back
        // to that 0.
        QVERIFY(fetched(service));
        QSignalSpy error(service, &DapiServiceObject::error);
        QSignalSpy ready(service, &DapiServiceObject::ready);
        service->setState(1);
        service->setValue(number, QStringLiteral("forwardToPhoneNumber"));
        service->push();
        m_World->run();
        // Waits for whichever of error() or ready() arrives first; the checks below then tell
        // which one it was.
        QTRY_COMPARE(error.size() + ready.size() > 0, true);
        QCOMPARE(error.isEmpty(), kept);
        QCOMPARE(service->getState(), kept ? 1 : 0);
        QCOMPARE(service->getValue(QStringLiteral("forwardToPhoneNumber")), kept ? number : QString());
        // The service-side condition holds only when the number was kept, so a refused push
        // reaches the service not at all.
        QCOMPARE(m_World->expect(QStringLiteral("call-service alice 0 on")), kept);
        // A refusal must carry a non-empty text as the first argument of error().
        if (!kept)
            QVERIFY(!error.first().at(0).toString().isEmpty());
    }

    // Error replies from outside: codes that are text, empty texts and
    // unknown kinds still give a kind, a whole code and a text.
    void hostileErrorReplies_data()
    {
        // data becomes the reply's data map and error its error string; kind, code and text are
        // what fetchFailed must report.
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("code that is text")
            << QVariantMap{{"errorKind", 5}, {"code", "<b>500</b>"}, {"text", "Down"}} << "Down" << 5 << 0 << "Down";
        QTest::newRow("empty text: the reply's error")
            << QVariantMap{{"errorKind", 3}, {"code", 7}, {"text", ""}} << "refused" << 3 << 7 << "refused";
        // With no map at all the kind is 5, the same kind as the scripted "server text" row. The
        // code is 0 and the text is the reply's error.
        QTest::newRow("no kind: the server's") << QVariantMap() << "odd" << 5 << 0 << "odd";
        // A kind of "two" falls back to 5, and the code 2.5 gives 0 rather than being rounded to
        // 2; an empty error leaves the text empty.
        QTest::newRow("kind that is text") << QVariantMap{{"errorKind", "two"}, {"code", 2.5}} << "" << 5 << 0 << "";
        // Kind 99 and code 12 pass through unchanged, as kind 77 did in scriptedFailures.
        QTest::newRow("unknown kind") << QVariantMap{{"errorKind", 99}, {"code", 12}} << "x" << 99 << 12 << "x";
    }

    void hostileErrorReplies()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QString, error);
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, text);
        Vyx::Sessions::SessionManagerBase* alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        QSignalSpy failed(services(alice),
                          QOverload<Vyx::Dapi::DapiComponent::Error, const Vyx::Dapi::DapiErrorInfo&>::of(
                              &DapiSupplementaryServicesController2::fetchFailed));
        Vyx::Backend::Reply reply;
        reply.error = error;
        reply.data = data;
        // The hand-made reply goes straight to failed() without the channel or the world, so the
        // emission is synchronous and the checks need no QTRY.
        services(alice)->failed(reply);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(int(failed.first().at(0).value<Vyx::Dapi::DapiComponent::Error>()), kind);
        const auto info = failed.first().at(1).value<Vyx::Dapi::DapiErrorInfo>();
        QCOMPARE(info.code, code);
        QCOMPARE(info.text, text);
    }

    // Events from outside: unknown ids are ignored, duplicates taken once.
    void hostileServiceLists()
    {
        Vyx::Sessions::SessionManagerBase* alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        DapiSupplementaryServicesController2* controller = services(alice);
        // Counts servicesReady emissions for the single event below.
        QSignalSpy ready(controller, &DapiSupplementaryServicesController2::servicesReady);
        // The list mixes a duplicate 18, an unknown 999, the string "18", 2.5, a null, markup and
        // a doubled 0.
        controller->handleEvent(
            Vyx::Backend::Event{Words::Area,
                                Words::Event::Services,
                                QString(),
                                {{Words::Field::Services, QVariantList{18, 18, 999, QStringLiteral("18"), 2.5,
                                                                       QVariant(), QStringLiteral("<b>"), 0, 0}}}});
        // One event gives one servicesReady, whatever the list holds.
        QCOMPARE(ready.size(), 1);
        // The result is {0, 18}: each id appears once, 999 is gone, and 2.5 is not taken as 2 even
        // though alice has service 2. The new list replaces her seven ids and comes out ascending,
        // although 18 came first.
        QCOMPARE(controller->serviceIds(), (QList<int>{0, 18}));
        // A change of an unknown service changes nothing.
        controller->handleEvent(Vyx::Backend::Event{
            Words::Area, Words::Event::Changed, QString(), {{Words::Field::Service, 4}, {Words::Field::State, 1}}});
        QVERIFY(!controller->getService(4));
    }

    // The Anywhere and simultaneous-ring locations: added, saved and
    // removed, seen by the account's second session; the models stay valid.
    void locations()
    {
        Vyx::Sessions::SessionManagerBase* first = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        Vyx::Sessions::SessionManagerBase* second = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(first && second);
        auto* anywhere = first->orvantaAnywhereController();
        auto* theirs = second->orvantaAnywhereController();
        // Both testers are attached before any change, so every row inserted or removed on either
        // session's model is checked as it happens and reported through QtTest.
        QAbstractItemModelTester mine(anywhere->getLocations(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester other(theirs->getLocations(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        anywhere->addLocation(QStringLiteral("+1 555 0142"));
        // Markup is not a number: the row count of 1 on both sides below shows that this add was
        // dropped.
        anywhere->addLocation(QStringLiteral("<b>not a number</b>"));
        m_World->run();
        // The second session is polled first, since its copy may lag behind the first session's
        // own model.
        QTRY_COMPARE(theirs->getLocations()->rowCount(), 1);
        QCOMPARE(anywhere->getLocations()->rowCount(), 1);
        // The row's location object is read through LocationObjectRole; row 0 is the only row.
        auto* location = anywhere->getLocations()
                             ->index(0, 0)
                             .data(Vyx::Controllers::OrvantaAnywhereController::LocationObjectRole)
                             .value<Vyx::Controllers::OVALocation*>();
        QVERIFY(location);
        QCOMPARE(location->getPhoneNumber(), QStringLiteral("+1 555 0142"));
        // A new location starts inactive until setActive() is called.
        QVERIFY(!location->getActive());
        location->setActive(true);
        m_World->run();
        // The second session sees the change through locationList(), its first element being the
        // same location.
        QTRY_VERIFY(theirs->locationList().first()->getActive());
        QVERIFY(location->getActive());
        // Removal is by row index; both models must drop to zero rows.
        anywhere->removeLocation(0);
        m_World->run();
        QTRY_COMPARE(theirs->getLocations()->rowCount(), 0);

        // The second half does the same for simultaneous ring, its locations saved through the raw
        // channel rather than through the controller.
        auto* ring = first->simultaneousRingController();
        QAbstractItemModelTester ringModel(ring->getLocations(),
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy ringReady(second->simultaneousRingController(),
                             &Vyx::Controllers::SimultaneousRingController::serviceStatusReady);
        m_World->service()->handler(Words::Area);
        QVariantList numbers;
        // Three active numbers; for example i = 0 gives "+1 555 0100", up to "+1 555 0102".
        for (int i = 0; i < 3; ++i)
            numbers.append(QVariantMap{{Words::Field::Number, QStringLiteral("+1 555 010%1").arg(i)},
                                       {Words::Field::Active, true}});
        auto* channel = first->channel();
        // The reply callback does nothing, so the ring controller's three rows and main switch
        // must come from what the service sends to the session, not from this callback.
        channel->request(Words::Area, Words::Verb::Save, QString(),
                         {{Words::Field::Kind, Words::Value::SimRing},
                          {Words::Field::Locations, numbers},
                          {Words::Field::MainActive, true}},
                         this, [](const Vyx::Backend::Reply&) {});
        m_World->run();
        QTRY_COMPARE(ring->getLocations()->rowCount(), 3);
        QVERIFY(ring->getSimRingMainActive());
        // The second session's serviceStatusReady shows that the save reached it too.
        QVERIFY(!ringReady.isEmpty());
        // The service's own list for alice holds all three saved numbers while the main switch is
        // on.
        QCOMPARE(Vyx::Service::CallServicesArea::simRingNumbers(m_World->service(), QStringLiteral("alice@demo.tavo"))
                     .size(),
                 3);
        // Turning the main switch off from the first session must reach the second session. The
        // service's number list is then expected to be empty, although the three locations stay
        // saved.
        ring->setSimRingMainActive(false);
        m_World->run();
        QTRY_VERIFY(!second->simultaneousRingController()->getSimRingMainActive());
        QVERIFY(Vyx::Service::CallServicesArea::simRingNumbers(m_World->service(), QStringLiteral("alice@demo.tavo"))
                    .isEmpty());
    }

    // A reply that arrives after sign-out goes nowhere (no crash).
    void replyAfterSignOutIsDropped()
    {
        Vyx::Sessions::SessionManagerBase* alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        // The fetch is sent with no run() in between, so clients are deleted before any reply can
        // be handled. Reaching the check below without a crash is the point of the test.
        alice->supplementaryServicesController2()->getService(18)->fetch();
        m_World->deleteClients();
        m_World->run();
        // No connection to the embedded service may remain open once every client is gone.
        QVERIFY(m_World->service()->openConnections().isEmpty());
    }

    // The scenario lines are checked before anything plays.
    void scenarioLinesAreChecked_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        // The accepted shape is "call-service <account> <id> on|off", with an optional number
        // after "on"; an "expect" prefix turns the line into a condition.
        QTest::newRow("on with a number") << "call-service alice 0 on +15550106" << true;
        QTest::newRow("off") << "call-service alice 18 off" << true;
        // Id 7 is not a service the demo accounts have, so the line is refused, as id 99 is in the
        // condition row.
        QTest::newRow("unknown service") << "call-service alice 7 on" << false;
        QTest::newRow("neither on nor off") << "call-service alice 18 maybe" << false;
        QTest::newRow("no state") << "call-service alice 18" << false;
        QTest::newRow("text id") << "call-service alice dnd on" << false;
        QTest::newRow("condition") << "expect call-service alice 18 off" << true;
        QTest::newRow("condition of an unknown service") << "expect call-service alice 99 off" << false;
    }

    void scenarioLinesAreChecked()
    {
        QFETCH(QString, line);
        QFETCH(bool, valid);
        // play() must report the line's validity as its return value.
        QCOMPARE(m_World->play(line), valid);
    }

    // Simultaneous ring: frank's number rings alongside alice's client and
    // his profile (1.5 s) takes the call she does not answer; not while the
    // service is off, nor while she is in a call with "do not ring" set.
    void simultaneousRingAlongside_data()
    {
        QTest::addColumn<bool>("mainActive");
        QTest::addColumn<bool>("doNotRing");
        QTest::addColumn<bool>("aliceInCall");
        QTest::addColumn<bool>("frankAnswers");
        // Columns: main switch, do not ring, whether alice is already in a call, and whether
        // frank's profile ends up with bob's call.
        QTest::newRow("on") << true << false << false << true;
        QTest::newRow("off") << false << false << false << false;
        QTest::newRow("on, in a call, ringing anyway") << true << false << true << true;
        // Only being in a call with "do not ring" set, or the main switch off, stops frank's
        // number from ringing.
        QTest::newRow("on, in a call, do not ring") << true << true << true << false;
    }

    void simultaneousRingAlongside()
    {
        QFETCH(bool, mainActive);
        QFETCH(bool, doNotRing);
        QFETCH(bool, aliceInCall);
        QFETCH(bool, frankAnswers);
        Vyx::Sessions::SessionManagerBase* alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        Vyx::Sessions::SessionManagerBase* bob = m_World->signIn(QStringLiteral("bob@demo.tavo"));
        Vyx::Sessions::SessionManagerBase* carol = m_World->signIn(QStringLiteral("carol@demo.tavo"));
        QVERIFY(alice && bob && carol);
        bool saved = false;
        // The settings are saved through the raw channel, with "do not ring" among them. saved is
        // taken by reference and set from the reply's success flag.
        alice->channel()->request(
            Words::Area, Words::Verb::Save, QString(),
            {{Words::Field::Kind, Words::Value::SimRing},
             {Words::Field::Locations,
              QVariantList{QVariantMap{{Words::Field::Number, "+1 555 0106"}, {Words::Field::Active, true}}}},
             {Words::Field::MainActive, mainActive},
             {Words::Field::DoNotRing, doNotRing}},
            this, [&saved](const Vyx::Backend::Reply& reply) { saved = reply.success; });
        m_World->run();
        // Waiting for the save means the call below meets the saved settings rather than the old
        // ones.
        QTRY_VERIFY(saved);
        if (aliceInCall) {
            Vyx::Controllers::CommunicationSession* atCarol = nullptr;
            Vyx::Controllers::CommunicationSession* atAlice = nullptr;
            // carol's call to alice is connected first, so alice already has one session when bob
            // calls; the two out-pointers are not used further.
            QVERIFY(m_World->connectCall(carol, QStringLiteral("alice@demo.tavo"), alice, &atCarol, &atAlice));
        }
        auto* bobsCalls = TestSupport::DemoWorld::comms(bob);
        bobsCalls->createCall(QStringLiteral("alice@demo.tavo"));
        m_World->run();
        QTRY_VERIFY(!bobsCalls->getSessions().isEmpty());
        const Vyx::MediaEngine::Call call = bobsCalls->getSessions().last()->getCall();
        QVERIFY(call);
        // alice has one session, or two when carol's call came first; the last one is bob's call.
        QTRY_COMPARE(TestSupport::DemoWorld::comms(alice)->getSessions().size(), aliceInCall ? 2 : 1);
        const Vyx::MediaEngine::Call atAlice = TestSupport::DemoWorld::comms(alice)->getSessions().last()->getCall();
        // 1400 ms is just short of the profile's 1.5 s, so bob's call must not be in a call yet.
        m_World->service()->scheduler()->advance(1400);
        QVERIFY(call->getCallState() != Vyx::MediaEngine::CallBasePtr::InACall);
        // Another 200 ms brings the clock to 1600, past the 1.5 s.
        m_World->service()->scheduler()->advance(200);
        if (!frankAnswers) {
            QVERIFY(call->getCallState() != Vyx::MediaEngine::CallBasePtr::InACall);
            // When frank's profile does not take the call, alice's leg has no end reason and is
            // still ringing.
            QCOMPARE(atAlice->getEndReason(), QString());
            return;
        }
        QTRY_COMPARE(int(call->getCallState()), int(Vyx::MediaEngine::CallBasePtr::InACall));
        // The call is handed to the single saved location, "+1 555 0106".
        QCOMPARE(call->transferredTo(), QStringLiteral("+1 555 0106"));
        // alice's leg, left unanswered, ends with the reason "no-answer".
        QTRY_COMPARE(atAlice->getEndReason(), QStringLiteral("no-answer"));
    }

    // Remote office: alice's call to bob rings her remote-office number
    // first, and bob only once that leg has answered (frank's profile after
    // 1.5 s, carol's client when she answers). A leg that cannot answer
    // fails the call as "remote-office"; numbers the service refuses leave
    // the service off, so bob rings at once.
    void remoteOfficeRingsFirst_data()
    {
        QTest::addColumn<QStringList>("lines");
        // "bob at once", "bob after <ms>", "carol answers", "carol declines",
        // "fails after <ms>".
        QTest::addColumn<QString>("outcome");
        QTest::newRow("off") << QStringList() << "bob at once";
        // Turning the service on and then off again leaves bob ringing at once, exactly as if it
        // had never been on.
        QTest::newRow("off again") << QStringList{"call-service alice 19 on +1 555 0106", "call-service alice 19 off"}
                                   << "bob at once";
        QTest::newRow("on, frank's profile") << QStringList{"call-service alice 19 on +1 555 0106"} << "bob after 1500";
        QTest::newRow("on, frank's address")
            << QStringList{"call-service alice 19 on sip:frank@demo.tavo"} << "bob after 1500";
        // The same carol address serves two rows, split only by whether she answers or declines
        // the leg.
        QTest::newRow("on, carol signed in, answers")
            << QStringList{"call-service alice 19 on sip:carol@demo.tavo"} << "carol answers";
        QTest::newRow("on, carol signed in, declines")
            << QStringList{"call-service alice 19 on sip:carol@demo.tavo"} << "carol declines";
        QTest::newRow("unreachable number")
            << QStringList{"call-service alice 19 on +1 555 9999"} << "fails after 1000";
        QTest::newRow("a profile that declines")
            << QStringList{"call-service alice 19 on +1 555 0104"} << "fails after 500";
        // Remote office pointing at alice's own address fails the call rather than ringing her.
        QTest::newRow("her own number") << QStringList{"call-service alice 19 on sip:alice@demo.tavo"}
                                        << "fails after 500";
        // Each hostile number is refused by the service and leaves remote office off, so bob rings
        // at once.
        QTest::newRow("hostile: markup") << QStringList{"call-service alice 19 on <b>+1 555 0106</b>"} << "bob at once";
        QTest::newRow("hostile: letters") << QStringList{"call-service alice 19 on frank"} << "bob at once";
        QTest::newRow("hostile: control character")
            << QStringList{QStringLiteral("call-service alice 19 on +1\x01") + "555 0106"} << "bob at once";
        QTest::newRow("hostile: 200 digits")
            << QStringList{"call-service alice 19 on " + QString(200, QLatin1Char('5'))} << "bob at once";
        QTest::newRow("hostile: on without a number") << QStringList{"call-service alice 19 on"} << "bob at once";
        // An address on another domain fails after 1000 ms, the same as the unreachable number.
        QTest::newRow("an address nobody knows")
            << QStringList{"call-service alice 19 on sip:nobody@elsewhere.example"} << "fails after 1000";
    }

    void remoteOfficeRingsFirst()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, outcome);
        Vyx::Sessions::SessionManagerBase* alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        Vyx::Sessions::SessionManagerBase* bob = m_World->signIn(QStringLiteral("bob@demo.tavo"));
        Vyx::Sessions::SessionManagerBase* carol = m_World->signIn(QStringLiteral("carol@demo.tavo"));
        QVERIFY(alice && bob && carol);
        // The script refuses a line with a control character outright; the
        // service refuses the other hostile numbers and stays off.
        for (const QString& line : lines)
            QCOMPARE(m_World->play(line), !line.contains(QChar(1)));
        auto* alicesCalls = TestSupport::DemoWorld::comms(alice);
        auto* bobsCalls = TestSupport::DemoWorld::comms(bob);
        auto* carolsCalls = TestSupport::DemoWorld::comms(carol);
        alicesCalls->createCall(QStringLiteral("bob@demo.tavo"));
        m_World->run();
        // alice's own side has exactly one session, her call to bob.
        QTRY_COMPARE(alicesCalls->getSessions().size(), 1);
        const Vyx::MediaEngine::Call call = alicesCalls->getSessions().first()->getCall();
        QVERIFY(call);
        // With remote office off, bob rings without the clock being moved, and carol gets nothing.
        if (outcome == QLatin1String("bob at once")) {
            QTRY_COMPARE(bobsCalls->getSessions().size(), 1);
            QCOMPARE(carolsCalls->getSessions().size(), 0);
            return;
        }
        // From here remote office is on and its leg goes first, so bob must not ring yet.
        QCOMPARE(bobsCalls->getSessions().size(), 0);
        if (outcome.startsWith(QLatin1String("bob after "))) {
            // mid(10) strips "bob after ": for "bob after 1500" the test advances 1400 ms and bob
            // must not ring, then 200 ms more to reach 1600 and bob rings.
            const int ms = outcome.mid(10).toInt();
            m_World->service()->scheduler()->advance(ms - 100);
            QCOMPARE(bobsCalls->getSessions().size(), 0);
            m_World->service()->scheduler()->advance(200);
            QTRY_COMPARE(bobsCalls->getSessions().size(), 1);
            // An empty end reason shows that alice's call is still alive while bob rings.
            QCOMPARE(call->getEndReason(), QString());
            // bob accepts, and alice's call must become InACall.
            bobsCalls->getSessions().first()->acceptCall();
            m_World->run();
            QTRY_COMPARE(int(call->getCallState()), int(Vyx::MediaEngine::CallBasePtr::InACall));
            return;
        }
        if (outcome.startsWith(QLatin1String("fails after "))) {
            // mid(12) strips "fails after ": for "fails after 1000" the call still has no end
            // reason at 900 ms and ends "remote-office" by 1100 ms.
            const int ms = outcome.mid(12).toInt();
            m_World->service()->scheduler()->advance(ms - 100);
            QCOMPARE(call->getEndReason(), QString());
            m_World->service()->scheduler()->advance(200);
            QTRY_COMPARE(call->getEndReason(), QStringLiteral("remote-office"));
            QCOMPARE(bobsCalls->getSessions().size(), 0);
            return;
        }
        // The leg rings at carol's client; bob waits for her.
        QTRY_COMPARE(carolsCalls->getSessions().size(), 1);
        const Vyx::MediaEngine::Call leg = carolsCalls->getSessions().first()->getCall();
        QVERIFY(leg);
        // Five seconds of driven clock without bob ringing show that no timer releases bob here;
        // he waits on carol alone.
        m_World->service()->scheduler()->advance(5000);
        QCOMPARE(bobsCalls->getSessions().size(), 0);
        if (outcome == QLatin1String("carol declines")) {
            // carol ending her leg is the decline, and it fails alice's call as "remote-office".
            carolsCalls->getSessions().first()->endCall();
            m_World->run();
            QTRY_COMPARE(call->getEndReason(), QStringLiteral("remote-office"));
            QCOMPARE(bobsCalls->getSessions().size(), 0);
            return;
        }
        // carol accepting the leg is what lets bob ring, while alice's call stays alive.
        carolsCalls->getSessions().first()->acceptCall();
        m_World->run();
        QTRY_COMPARE(bobsCalls->getSessions().size(), 1);
        QCOMPARE(call->getEndReason(), QString());
        // alice hangs up: her remote-office leg at carol ends with the call.
        alicesCalls->getSessions().first()->endCall();
        m_World->run();
        // Any non-empty end reason shows that carol's leg ended along with alice's call.
        QTRY_VERIFY(!leg->getEndReason().isEmpty());
    }

    // What a call to alice does with her services on, under the driven clock.
    void callsHonourTheServices_data()
    {
        QTest::addColumn<QStringList>("lines");
        // "rings <account>", "busy", or "forwarded <number>" (rings a profile).
        QTest::addColumn<QString>("outcome");
        QTest::newRow("nothing on") << QStringList() << "rings alice";
        QTest::newRow("do not disturb") << QStringList{"call-service alice 18 on"} << "busy";
        QTest::newRow("do not disturb off again")
            << QStringList{"call-service alice 18 on", "call-service alice 18 off"} << "rings alice";
        QTest::newRow("forward always to a profile")
            << QStringList{"call-service alice 0 on +1 555 0106"} << "forwarded +1 555 0106";
        QTest::newRow("forward always to a signed-in account")
            << QStringList{"call-service alice 0 on sip:carol@demo.tavo"} << "rings carol";
        // Forward busy does nothing while alice is not in a call, so she rings.
        QTest::newRow("forward busy while not in a call")
            << QStringList{"call-service alice 2 on +1 555 0106"} << "rings alice";
        // alice forwards to carol and carol forwards back to alice; the call ends busy instead of
        // looping.
        QTest::newRow("forward loop stops after one hop")
            << QStringList{"call-service alice 0 on sip:carol@demo.tavo", "call-service carol 0 on sip:alice@demo.tavo"}
            << "busy";
        // Hide number is set on carol, and this is the one row where carol is the caller.
        QTest::newRow("hide number of the caller") << QStringList{"call-service carol 11 on"} << "anonymous";
        QTest::newRow("forward no answer to a profile")
            << QStringList{"call-service alice 4 on +1 555 0106"} << "no answer, forwarded +1 555 0106";
        QTest::newRow("forward no answer to a signed-in account")
            << QStringList{"call-service alice 4 on sip:carol@demo.tavo"} << "no answer, rings carol";
        // The no-answer forward reaches carol, who forwards always to a profile, and the call ends
        // busy.
        QTest::newRow("forward no answer to one who forwards always")
            << QStringList{"call-service alice 4 on sip:carol@demo.tavo", "call-service carol 0 on +1 555 0106"}
            << "no answer, busy";
    }

    void callsHonourTheServices()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, outcome);
        Vyx::Sessions::SessionManagerBase* alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        Vyx::Sessions::SessionManagerBase* carol = m_World->signIn(QStringLiteral("carol@demo.tavo"));
        Vyx::Sessions::SessionManagerBase* bob = m_World->signIn(QStringLiteral("bob@demo.tavo"));
        QVERIFY(alice && carol && bob);
        for (const QString& line : lines)
            QVERIFY(m_World->play(line));
        // bob calls alice; carol does when her own hide number is tried.
        const bool fromCarol = outcome == QLatin1String("anonymous");
        auto* callersCalls = TestSupport::DemoWorld::comms(fromCarol ? carol : bob);
        auto* alicesCalls = TestSupport::DemoWorld::comms(alice);
        auto* carolsCalls = TestSupport::DemoWorld::comms(carol);
        callersCalls->createCall(QStringLiteral("alice@demo.tavo"));
        m_World->run();
        QTRY_VERIFY(!callersCalls->getSessions().isEmpty());
        const Vyx::MediaEngine::Call call = callersCalls->getSessions().first()->getCall();
        QVERIFY(call);
        if (outcome.startsWith(QLatin1String("no answer, "))) {
            // alice's client rings; ten seconds later (the figure of the
            // no-answer time) her side stops and the call goes on.
            QTRY_COMPARE(alicesCalls->getSessions().size(), 1);
            const Vyx::MediaEngine::Call atAlice = alicesCalls->getSessions().first()->getCall();
            // 9900 ms leaves the call not yet transferred; 200 ms more passes the ten seconds, and
            // alice's leg ends "no-answer".
            m_World->service()->scheduler()->advance(9900);
            QCOMPARE(call->transferredTo(), QString());
            m_World->service()->scheduler()->advance(200);
            QTRY_COMPARE(atAlice->getEndReason(), QStringLiteral("no-answer"));
            // mid(11) strips "no answer, ", leaving "rings carol", "busy" or "forwarded <number>".
            const QString rest = outcome.mid(11);
            if (rest == QLatin1String("rings carol")) {
                QTRY_COMPARE(carolsCalls->getSessions().size(), 1);
                QCOMPARE(call->transferredTo(), QStringLiteral("sip:carol@demo.tavo"));
            } else if (rest == QLatin1String("busy")) {
                // After another 600 ms the caller's call must have ended "busy", with carol never
                // ringing.
                m_World->service()->scheduler()->advance(600);
                QTRY_COMPARE(call->getEndReason(), QStringLiteral("busy"));
                QCOMPARE(carolsCalls->getSessions().size(), 0);
            } else {
                // mid(10) strips "forwarded ", leaving the profile number that the call is handed
                // to.
                QTRY_COMPARE(call->transferredTo(), rest.mid(10));
                m_World->service()->scheduler()->advance(1600); // the profile answers after 1.5 s
                QTRY_COMPARE(int(call->getCallState()), int(Vyx::MediaEngine::CallBasePtr::InACall));
            }
            return;
        }
        // alice rings in both of these cases; they differ only in whether the peer she sees
        // contains "anonymous".
        if (outcome == QLatin1String("rings alice") || outcome == QLatin1String("anonymous")) {
            QTRY_COMPARE(alicesCalls->getSessions().size(), 1);
            const Vyx::MediaEngine::Call incoming = alicesCalls->getSessions().first()->getCall();
            QVERIFY(incoming);
            const bool anonymous = incoming->getPeer().contains(QStringLiteral("anonymous"));
            QCOMPARE(anonymous, outcome == QLatin1String("anonymous"));
            return;
        }
        // With forward always to carol, carol rings, the call is marked as transferred to her
        // address, and alice never rings.
        if (outcome == QLatin1String("rings carol")) {
            QTRY_COMPARE(carolsCalls->getSessions().size(), 1);
            QCOMPARE(call->transferredTo(), QStringLiteral("sip:carol@demo.tavo"));
            QCOMPARE(alicesCalls->getSessions().size(), 0);
            return;
        }
        // Under the driven clock: half a second later the outcome holds.
        m_World->service()->scheduler()->advance(600);
        QCOMPARE(alicesCalls->getSessions().size(), 0);
        if (outcome.startsWith(QLatin1String("forwarded "))) {
            // mid(10) strips "forwarded ", and the profile then answers within the next 1600 ms.
            QTRY_COMPARE(call->transferredTo(), outcome.mid(10));
            m_World->service()->scheduler()->advance(1600); // the profile answers after 1.5 s
            QTRY_COMPARE(int(call->getCallState()), int(Vyx::MediaEngine::CallBasePtr::InACall));
            return;
        }
        // Here the outcome text itself, "busy", is the expected end reason of the caller's call.
        QTRY_COMPARE(call->getEndReason(), outcome);
        QCOMPARE(carolsCalls->getSessions().size(), 0); // no hop on to carol
    }
};

QTEST_GUILESS_MAIN(TestCallServices)
#include "tst_call_services.moc"
