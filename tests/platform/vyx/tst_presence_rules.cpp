// Presence rules against the embedded service: the client's handler loads
// and saves the account's rules (scripted failures give their code and
// text), the service refuses rule documents it cannot use, and a call to
// the user follows the rule of the user's current presence state.

#include "demo_world.h"

#include <Vyx/Backend/Vocabulary/PresenceRules.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Areas/PresenceArea.h>
#include <Vyx/Service/Areas/PresenceRulesArea.h>
#include <Vyx/Service/World.h>
#include <Vyx/Services/PresenceRulesHandler.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Services::PresenceRulesData;
using Vyx::Services::PresenceRulesHandler;
namespace Words = Vyx::Backend::Vocabulary::PresenceRules;

namespace {

// rule() builds one rule record as a map with the keys state, action and param. The values are
// QVariants, so callers can pass text, fractions or lists to probe the service's checks. param
// defaults to an empty string for actions that need no number.
QVariantMap rule(const QVariant& state, const QVariant& action, const QVariant& param = QString())
{
    return {{QStringLiteral("state"), state}, {QStringLiteral("action"), action}, {QStringLiteral("param"), param}};
}

// Four valid rules, with `changed` in place of the busy one.
QVariantList rulesWithBusy(const QVariantMap& changed)
{
    // The states come in the order 0, 2, 4, 5, so the busy rule always sits at index 1. For
    // example, rulesWithBusy(rule(2, 1, "+15550123")) gives four rules in which only the second
    // one forwards.
    return {rule(0, 0), changed, rule(4, 0), rule(5, 0)};
}

} // namespace

class TestPresenceRules : public QObject
{
    Q_OBJECT

private:
    // m_World owns the embedded service and every session signed in through it. Resetting it in
    // cleanup tears them all down, so the raw pointers below are cleared along with it.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    // Alice's session comes from m_World->signIn and is not owned here. It is also passed to the
    // handler as both of its constructor arguments.
    Vyx::Sessions::SessionManagerBase* m_Alice = nullptr;
    // The handler is created in init and is never deleted by this class. cleanup only forgets the
    // pointer.
    PresenceRulesHandler* m_Handler = nullptr;
    // The tester watches the handler's rules model for the whole test function and reports any
    // model-contract break as a QtTest failure. It is reset first in cleanup, before the world and
    // its sessions go.
    std::unique_ptr<QAbstractItemModelTester> m_Tester;

    Vyx::Service::Service* service() const { return m_World->service(); }

    // The reply to a raw request of the area.
    Vyx::Backend::Reply ask(const QString& verb, const QVariantMap& arguments)
    {
        // answer stays default-constructed if no reply arrives. A timed-out ask therefore returns
        // a Reply the caller has to judge by its success field.
        Vyx::Backend::Reply answer;
        bool answered = false;
        // The request goes straight to the presence-rules area over Alice's channel. This bypasses
        // the handler and its model, so only the service's own checks decide the outcome.
        m_Alice->channel()->request(Words::Area, verb, QString(), arguments, this,
                                    [&](const Vyx::Backend::Reply& reply) {
                                        answer = reply;
                                        answered = true;
                                    });
        // run() drives the service so that the request is handled. The wait then allows up to 5000
        // ms for the callback, and its result is ignored.
        m_World->run();
        (void)QTest::qWaitFor([&answered] { return answered; }, 5000);
        return answer;
    }

    // Alice's own presence becomes `state` (1 to 19).
    void setAlicePresence(int state)
    {
        // The presence area changes state by contact id, so Alice's own contact is looked up in
        // the service's account table.
        const int own = service()->world().account(QStringLiteral("alice@demo.tavo")).ownContact;
        // The change is made on the service side, not through Alice's client.
        Vyx::Service::PresenceArea::change(service(), own, state, QString(), true);
        // Running the world lets the new presence take effect before a test places a call.
        m_World->run();
    }

    bool saveBusyRule(int action, const QString& param)
    {
        // The busy rule (state 2) is replaced inside an otherwise valid document. The result is
        // true only when the service accepts the save.
        const Vyx::Backend::Reply reply
            = ask(Words::Verb::Save, {{Words::Field::Rules, rulesWithBusy(rule(2, action, param))}});
        return reply.success;
    }

private slots:
    void init()
    {
        // Each test function, and each data row, gets a fresh world, so rules saved in one run
        // never reach the next.
        m_World = std::make_unique<TestSupport::DemoWorld>();
        m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Alice);
        // The handler is built before any fetch, so its transaction state starts at None.
        m_Handler = new PresenceRulesHandler(m_Alice, m_Alice);
        // The tester is attached before the first load, so it also checks the rows that arrive
        // with the fetch.
        m_Tester = std::make_unique<QAbstractItemModelTester>(m_Handler->rulesModel(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        m_Tester.reset();
        m_Handler = nullptr;
        m_Alice = nullptr;
        m_World.reset();
    }

    // Every state rings until the user saves; saved rules come back.
    void loadAndSave()
    {
        // The transaction state moves from None to Fetching as soon as requestPresenceRules is
        // called. It reaches Fetched only after the world has run.
        QCOMPARE(m_Handler->transactionState(), int(PresenceRulesHandler::None));
        m_Handler->requestPresenceRules();
        QCOMPARE(m_Handler->transactionState(), int(PresenceRulesHandler::Fetching));
        m_World->run();
        QTRY_COMPARE(m_Handler->transactionState(), int(PresenceRulesHandler::Fetched));
        PresenceRulesData* model = m_Handler->rulesModel();
        // An account that has never saved has four rules, for states 0, 2, 4 and 5, all with
        // action 0.
        QCOMPARE(model->rowCount(), 4);
        QList<int> states;
        for (int row = 0; row < 4; ++row) {
            states << model->rule(row)->state();
            QCOMPARE(model->rule(row)->action(), 0);
        }
        QCOMPARE(states, (QList<int>{0, 2, 4, 5}));
        QVERIFY(model->hasActions());

        model->rule(1)->setAction(1);
        QVERIFY(!model->hasActions()); // forwarding needs a number
        // Removing the spaces gives "+15550123", the exact text the second handler reads back
        // below.
        model->rule(1)->setParam(QStringLiteral("+1 555 0123").remove(QLatin1Char(' ')));
        QVERIFY(model->hasActions());
        m_Handler->setPresenceRules();
        // Saving follows the same pattern as fetching: Saving at once, then Saved after the world
        // has run.
        QCOMPARE(m_Handler->transactionState(), int(PresenceRulesHandler::Saving));
        m_World->run();
        QTRY_COMPARE(m_Handler->transactionState(), int(PresenceRulesHandler::Saved));
        // expect checks a line of the form "rule <state> <action>" against the rules the service
        // stored. Forward on 2 and ring on 0 hold, and ring on 2 does not.
        QVERIFY(m_World->expect(QStringLiteral("rule 2 forward")));
        QVERIFY(m_World->expect(QStringLiteral("rule 0 ring")));
        QVERIFY(!m_World->expect(QStringLiteral("rule 2 ring")));

        // A second handler of the session loads what was saved.
        auto* again = new PresenceRulesHandler(m_Alice, m_Alice);
        // This fresh handler has its own model, so the values it reads come from the service, not
        // from the first handler's edits.
        again->requestPresenceRules();
        m_World->run();
        QTRY_COMPARE(again->transactionState(), int(PresenceRulesHandler::Fetched));
        QCOMPARE(again->rulesModel()->rule(1)->action(), 1);
        QCOMPARE(again->rulesModel()->rule(1)->param(), QStringLiteral("+15550123"));
    }

    // A scripted failure gives its text; the next try succeeds.
    void scriptedFailures_data()
    {
        // which chooses whether the scripted failure hits a load or a save. errorState is the
        // handler state that failure must leave.
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("errorState");
        QTest::newRow("load") << "load" << int(PresenceRulesHandler::ErrorFetching);
        QTest::newRow("save") << "save" << int(PresenceRulesHandler::ErrorSaving);
    }

    void scriptedFailures()
    {
        QFETCH(QString, which);
        QFETCH(int, errorState);
        m_Handler->requestPresenceRules();
        m_World->run();
        // The rules are loaded first so that the save row has a model to send.
        QTRY_COMPARE(m_Handler->transactionState(), int(PresenceRulesHandler::Fetched));
        // The scenario line makes the next load or save fail with code 503 and the quoted text.
        // The markup in the text checks that lastError returns it verbatim. play returns false if
        // the line is refused.
        QVERIFY(m_World->play(QStringLiteral("rules-fail %1 503 \"<b>Rules server</b> away\"").arg(which)));
        // The same call is repeated after the failure, so save decides both the failing try and
        // the retry.
        const bool save = which == QLatin1String("save");
        if (save)
            m_Handler->setPresenceRules();
        else
            m_Handler->requestPresenceRules();
        m_World->run();
        QTRY_COMPARE(m_Handler->transactionState(), errorState);
        QCOMPARE(m_Handler->lastError(), QStringLiteral("<b>Rules server</b> away"));
        // Once only.
        if (save)
            m_Handler->setPresenceRules();
        else
            m_Handler->requestPresenceRules();
        // The retry reaches Saved or Fetched, which shows that the scripted failure applied to one
        // attempt only.
        m_World->run();
        QTRY_COMPARE(m_Handler->transactionState(),
                     int(save ? PresenceRulesHandler::Saved : PresenceRulesHandler::Fetched));
    }

    void scenarioCommandsAreChecked_data()
    {
        // Each row is a malformed scenario line that play must refuse: a missing or non-numeric
        // code, an operation other than load or save, or an expect rule with no action, state 3,
        // or an action word wrapped in markup.
        QTest::addColumn<QString>("line");
        QTest::newRow("no code") << "rules-fail load";
        QTest::newRow("not a number") << "rules-fail save x \"t\"";
        QTest::newRow("neither load nor save") << "rules-fail keep 1 \"t\"";
        QTest::newRow("rule without action") << "expect rule 2";
        QTest::newRow("rule of an unknown state") << "expect rule 3 ring";
        QTest::newRow("rule of an unknown action") << "expect rule 2 <b>ring</b>";
    }

    void scenarioCommandsAreChecked()
    {
        QFETCH(QString, line);
        QVERIFY(!m_World->play(line));
    }

    // Rule documents the service cannot use are refused whole with a code
    // and a text; the rules stay as they were.
    void hostileDocumentsAreRefused_data()
    {
        // Each row is the whole Rules value to send. An invalid QVariant means the field is left
        // out of the arguments.
        QTest::addColumn<QVariant>("rules");
        QTest::newRow("no list") << QVariant(QStringLiteral("forward everything"));
        QTest::newRow("missing") << QVariant();
        // Only the first element is bad here, yet the whole document has to be refused.
        QTest::newRow("a rule that is text")
            << QVariant(QVariantList{QStringLiteral("x"), rule(2, 0), rule(4, 0), rule(5, 0)});
        // State 5 is missing here, and in the next row state 2 appears twice in place of 4. Each
        // of the four states must appear exactly once.
        QTest::newRow("a state missing") << QVariant(QVariantList{rule(0, 0), rule(2, 0), rule(4, 0)});
        QTest::newRow("a state twice") << QVariant(QVariantList{rule(0, 0), rule(2, 0), rule(2, 0), rule(5, 0)});
        QTest::newRow("unknown state") << QVariant(rulesWithBusy(rule(3, 0)));
        QTest::newRow("state as text") << QVariant(rulesWithBusy(rule(QStringLiteral("2"), 0)));
        QTest::newRow("fractional state") << QVariant(rulesWithBusy(rule(2.5, 0)));
        QTest::newRow("unknown action") << QVariant(rulesWithBusy(rule(2, 9)));
        QTest::newRow("negative action") << QVariant(rulesWithBusy(rule(2, -1)));
        QTest::newRow("action missing") << QVariant(rulesWithBusy({{QStringLiteral("state"), 2}}));
        QTest::newRow("forwarding without number") << QVariant(rulesWithBusy(rule(2, 1, QString())));
        // This number is one character over the 80 that forwardingNumbers shows is accepted.
        QTest::newRow("number of 81 characters") << QVariant(rulesWithBusy(rule(2, 1, QString(81, QLatin1Char('1')))));
        QTest::newRow("number with letters") << QVariant(rulesWithBusy(rule(2, 1, QStringLiteral("555-CALL-NOW"))));
        QTest::newRow("number with markup") << QVariant(rulesWithBusy(rule(2, 1, QStringLiteral("<b>5550123</b>"))));
        QTest::newRow("number with control characters")
            << QVariant(rulesWithBusy(rule(2, 1, QStringLiteral("555\n0123"))));
        // The number here is a list holding an integer rather than text.
        QTest::newRow("number that is a list") << QVariant(rulesWithBusy(rule(2, 1, QVariantList{5550123})));
    }

    void hostileDocumentsAreRefused()
    {
        QFETCH(QVariant, rules);
        QVERIFY(saveBusyRule(2, QString()));
        QVariantMap arguments;
        if (rules.isValid())
            arguments.insert(Words::Field::Rules, rules);
        const Vyx::Backend::Reply reply = ask(Words::Verb::Save, arguments);
        QVERIFY(!reply.success);
        // Every refusal carries code 400 and some non-empty text in the reply data.
        QCOMPARE(reply.data.value(Words::Field::Code).toInt(), 400);
        QVERIFY(!reply.data.value(Words::Field::Text).toString().isEmpty());
        QVERIFY(m_World->expect(QStringLiteral("rule 2 voicemail")));
    }

    // Numbers of the number field's expression, up to 80 characters, are taken.
    void forwardingNumbers_data()
    {
        // Each number is saved as the busy rule's forwarding target and must be accepted,
        // including sip: and tel: addresses and exactly 80 characters.
        QTest::addColumn<QString>("number");
        QTest::newRow("digits") << "5550123";
        QTest::newRow("international") << "+15550123";
        QTest::newRow("star and hash") << "*86#";
        QTest::newRow("sip address") << "sip:frank@demo.tavo";
        QTest::newRow("tel address") << "tel:+1-555-0123";
        QTest::newRow("80 characters") << QString(80, QLatin1Char('7'));
    }

    void forwardingNumbers()
    {
        QFETCH(QString, number);
        QVERIFY(saveBusyRule(1, number));
        // expect confirms the service stored a forward on state 2, not just that the save replied
        // with success.
        QVERIFY(m_World->expect(QStringLiteral("rule 2 forward")));
    }

    // The model takes what it can use of a rules document and leaves the rest.
    void modelLeavesOutUnusableRecords()
    {
        // The model is used on its own here, with no handler or service behind it.
        PresenceRulesData model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The seven records trace as follows. rule(0,0) is kept. The plain text and the textual
        // state "2" are dropped. rule(2,1,42) is kept with an empty param. The second state-2
        // record is dropped, because row 1 keeps action 1. rule(4,7) is dropped. The 200-digit
        // forward to state 5 is kept, cut to 80 characters. That leaves three rows.
        model.setRules({rule(0, 0), QStringLiteral("text"), rule(QStringLiteral("2"), 0), rule(2, 1, 42), rule(2, 0),
                        rule(4, 7), rule(5, 1, QString(200, QLatin1Char('1')))});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.rule(1)->state(), 2);
        QCOMPARE(model.rule(1)->action(), 1);
        QCOMPARE(model.rule(1)->param(), QString()); // a number that is no text
        QCOMPARE(model.rule(2)->param().size(), 80);
        // The model has no usable actions because row 1 forwards with an empty number.
        QVERIFY(!model.hasActions());
        model.rollbackInvalidData(1); // back to what was loaded: still forwarding without number
        QCOMPARE(model.rule(1)->action(), 1);
        // RuleRole returns the same rule object that rule(row) gives. Its role name,
        // "presence_rule", is the name views bind to.
        QCOMPARE(model.data(model.index(0), PresenceRulesData::RuleRole).value<QObject*>(), model.rule(0));
        QCOMPARE(model.roleNames().value(PresenceRulesData::RuleRole), QByteArray("presence_rule"));
    }

    // An edit that leaves a rule unusable is rolled back; a usable one stays.
    void rollbackOfInvalidEdits()
    {
        m_Handler->requestPresenceRules();
        m_World->run();
        QTRY_COMPARE(m_Handler->transactionState(), int(PresenceRulesHandler::Fetched));
        PresenceRulesData* model = m_Handler->rulesModel();
        // "abc" is not an acceptable number, so rolling back row 1 restores the loaded action 0.
        model->rule(1)->setAction(1);
        model->rule(1)->setParam(QStringLiteral("abc"));
        model->rollbackInvalidData(1);
        QCOMPARE(model->rule(1)->action(), 0);
        // Voicemail needs no number, so rolling back row 2 leaves action 2 in place.
        model->rule(2)->setAction(2);
        model->rollbackInvalidData(2);
        QCOMPARE(model->rule(2)->action(), 2);
    }

    void presenceStates()
    {
        // Rule states map to presence values: 0 to 10, 2 to 17, 4 to 5 and 5 to 2. A state with no
        // rule, such as 3, maps to 0. The values 17 and 10 are the busy and available presences
        // used in callsFollowTheRule.
        QCOMPARE(PresenceRulesData::PresenceStateToIMPState(0), 10);
        QCOMPARE(PresenceRulesData::PresenceStateToIMPState(2), 17);
        QCOMPARE(PresenceRulesData::PresenceStateToIMPState(4), 5);
        QCOMPARE(PresenceRulesData::PresenceStateToIMPState(5), 2);
        QCOMPARE(PresenceRulesData::PresenceStateToIMPState(3), 0);
    }

    // Bob calls alice: the rule of alice's presence decides.
    void callsFollowTheRule_data()
    {
        // presence is the value Alice's presence is set to. action and param form the busy rule
        // saved before the call.
        QTest::addColumn<int>("presence");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("param");
        // What happens: "rings" at alice, "forwarded", or the end reason.
        QTest::addColumn<QString>("outcome");
        QTest::newRow("busy, ring") << 17 << 0 << QString() << "rings";
        QTest::newRow("busy, forward") << 17 << 1 << "+15550123"
                                       << "forwarded";
        QTest::newRow("busy, forward to someone signed in") << 17 << 1 << "sip:carol@demo.tavo"
                                                            << "rings carol";
        QTest::newRow("busy, voice mail") << 17 << 2 << QString() << "voicemail";
        QTest::newRow("busy, do not disturb") << 17 << 3 << QString() << "busy";
        // Presences 14 and 19 fall under the busy rule as well as 17.
        QTest::newRow("in a call counts as busy") << 14 << 2 << QString() << "voicemail";
        QTest::newRow("do not disturb counts as busy") << 19 << 3 << QString() << "busy";
        // With presence 10 the saved voicemail rule is ignored and the call rings.
        QTest::newRow("available: the busy rule does not apply") << 10 << 2 << QString() << "rings";
    }

    void callsFollowTheRule()
    {
        QFETCH(int, presence);
        QFETCH(int, action);
        QFETCH(QString, param);
        QFETCH(QString, outcome);
        // The rule is saved before the presence changes, so the call follows the new rule as soon
        // as it arrives.
        QVERIFY(saveBusyRule(action, param));
        setAlicePresence(presence);
        // Carol is signed in for every row. Only the row that forwards to her may give her a
        // session, and the plain forward row checks that she has none.
        Vyx::Sessions::SessionManagerBase* carol = m_World->signIn(QStringLiteral("carol@demo.tavo"));
        QVERIFY(carol);
        Vyx::Sessions::SessionManagerBase* bob = m_World->signIn(QStringLiteral("bob@demo.tavo"));
        QVERIFY(bob);
        auto* bobsCalls = TestSupport::DemoWorld::comms(bob);
        auto* alicesCalls = TestSupport::DemoWorld::comms(m_Alice);
        bobsCalls->createCall(QStringLiteral("alice@demo.tavo"));
        m_World->run();
        // Bob holds exactly one session once his call to Alice exists.
        QTRY_COMPARE(bobsCalls->getSessions().size(), 1);
        // Held here: the call object stays readable after it ended.
        const Vyx::MediaEngine::Call call = bobsCalls->getSessions().first()->getCall();
        QVERIFY(call);
        // For the ring outcome, Alice receiving a session is the whole check.
        if (outcome == QLatin1String("rings")) {
            QTRY_COMPARE(alicesCalls->getSessions().size(), 1);
            return;
        }
        // The service scheduler is moved on by 600 before the checks. For every outcome except
        // ringing, Alice must still have no session afterwards.
        m_World->service()->scheduler()->advance(600);
        QCOMPARE(alicesCalls->getSessions().size(), 0);
        if (outcome.startsWith(QLatin1String("rings carol"))) {
            QTRY_COMPARE(TestSupport::DemoWorld::comms(carol)->getSessions().size(), 1);
            // The call records its forwarding target as the exact param that was saved.
            QCOMPARE(call->transferredTo(), param);
            return;
        }
        if (outcome == QLatin1String("forwarded")) {
            // The number is no one's: the forwarded call rings out there.
            QTRY_COMPARE(call->transferredTo(), param);
            QCOMPARE(TestSupport::DemoWorld::comms(carol)->getSessions().size(), 0);
            return;
        }
        // For the remaining outcomes, voicemail and busy, the end reason string equals the outcome
        // name.
        QTRY_COMPARE(call->getEndReason(), outcome);
    }
};

QTEST_GUILESS_MAIN(TestPresenceRules)
#include "tst_presence_rules.moc"
