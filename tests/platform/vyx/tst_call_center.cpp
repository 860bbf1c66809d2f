// The call-centre agent area against the embedded service: the demo's full
// agent (alice) and basic agent (bob), publishing a state and queue choices
// that the account's second client sees, the service's refusals, scripted
// failures, and a password change that gets no answer.

#include "demo_world.h"

#include <Vyx/Backend/Vocabulary/CallCenter.h>
#include <Vyx/Models/CallCenterAgentModel.h>
#include <Vyx/Service/Areas/CallCenterArea.h>
#include <Vyx/Services/CallCenter/AgentHandler.h>
#include <Vyx/Services/CallCenter/AgentQueue.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Models::CallCenterAgentModel;
using Vyx::Services::CallCenterAgentHandler;
using Vyx::Services::CallCenterAgentQueue;
namespace Words = Vyx::Backend::Vocabulary::CallCenter;

// Each slot builds a fresh DemoWorld in init and destroys it in cleanup, so agent records changed
// by one test never reach the next.
class TestCallCenter : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::DemoWorld> m_World;

    // Tolerates a null session, so a failed sign-in shows up as a null handler caught by the
    // QVERIFY that follows.
    static CallCenterAgentHandler* handlerOf(Vyx::Sessions::SessionManagerBase* session)
    {
        return session ? session->callCenterAgentHandler() : nullptr;
    }

    // A model fed by the handler's fetch, under the model tester.
    struct Fetched
    {
        // The model is constructed with the handler as argument; the tester checks the model's
        // consistency while rows arrive.
        CallCenterAgentModel* model = nullptr;
        std::unique_ptr<QAbstractItemModelTester> tester;
    };

    // The tester and both connections are set up before the fetch so the parsed queues and their
    // names reach the model and every insertion is checked; run() drains the fetch so the rows are
    // in place on return.
    void fetch(CallCenterAgentHandler* handler, Fetched* into)
    {
        into->model = new CallCenterAgentModel(handler);
        into->tester = std::make_unique<QAbstractItemModelTester>(
            into->model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        connect(handler, &CallCenterAgentHandler::callCenterQueuesParsed, into->model,
                &CallCenterAgentModel::callCenterDetailsReceived);
        connect(handler, &CallCenterAgentHandler::callCenterAgentQueueNameReceived, into->model,
                &CallCenterAgentModel::onCallCenterAgentQueueNameReceived);
        handler->fetchCallCenterAgentDetails();
        m_World->run();
    }

    // Reads a row's queue object through the model's role 368; value() yields null when the row
    // holds none.
    static CallCenterAgentQueue* queueAt(CallCenterAgentModel* model, int row)
    {
        return model->data(model->index(row), 368).value<CallCenterAgentQueue*>();
    }

private slots:
    void init() { m_World = std::make_unique<TestSupport::DemoWorld>(); }
    void cleanup() { m_World.reset(); }

    // Alice is a full agent: five states, two reason codes, two queues with
    // names, user ids and numbers; bob is a basic agent whose only queue
    // forbids leaving; carol is none.
    void demoAgents_data()
    {
        // assigned and basic are the handler's agent flags, codes the unavailable reason names,
        // queues the queue names in row order and logOffAllowed one flag per queue.
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("assigned");
        QTest::addColumn<bool>("basic");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("queues");
        QTest::addColumn<QList<bool>>("logOffAllowed");
        QTest::newRow("alice, full") << "alice@demo.tavo" << true << false << QStringList{"Lunch", "Training"}
                                     << QStringList{"Sales", "Support"} << QList<bool>{true, true};
        QTest::newRow("bob, basic") << "bob@demo.tavo" << true << true << QStringList() << QStringList{"Sales"}
                                    << QList<bool>{false};
        QTest::newRow("carol, no agent") << "carol@demo.tavo" << false << false << QStringList() << QStringList()
                                         << QList<bool>();
    }

    void demoAgents()
    {
        QFETCH(QString, user);
        QFETCH(bool, assigned);
        QFETCH(bool, basic);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, queues);
        QFETCH(QList<bool>, logOffAllowed);
        CallCenterAgentHandler* handler = handlerOf(m_World->signIn(user));
        QVERIFY(handler);
        QCOMPARE(handler->isAssigned(), assigned);
        QCOMPARE(handler->getIsOnlyBasicAgent(), basic);
        QCOMPARE(handler->getACDUnavailableCodes().values(), codes);

        QSignalSpy all(handler, &CallCenterAgentHandler::allQueueNamesReceived);
        QSignalSpy failed(handler, &CallCenterAgentHandler::errorReceivingCallCenterAgentData);
        Fetched fetched;
        fetch(handler, &fetched);
        // An unassigned account is answered with errorReceivingCallCenterAgentData instead of
        // allQueueNamesReceived, and its model stays empty.
        QCOMPARE(all.count(), assigned ? 1 : 0);
        QCOMPARE(failed.count(), assigned ? 0 : 1);
        QCOMPARE(fetched.model->rowCount(), queues.size());
        for (int row = 0; row < queues.size(); ++row) {
            CallCenterAgentQueue* queue = queueAt(fetched.model, row);
            QVERIFY(queue);
            QCOMPARE(queue->getQueueName(), queues.at(row));
            QCOMPARE(fetched.model->index(row).data().toString(), queues.at(row));
            // The queue's service user id and phone number are checked by suffix and prefix only.
            QVERIFY(queue->getServiceUserId().endsWith(QStringLiteral("@demo.tavo")));
            QVERIFY(queue->getPhoneNumber().startsWith(QStringLiteral("+1 555 04")));
            QVERIFY(queue->getAvailable());
            QCOMPARE(queue->getIsLogOffAllowed(), logOffAllowed.at(row));
        }
        if (assigned) {
            // The status map has keys 0 to 4; a freshly signed-in agent's current status is the
            // entry under 1.
            const QMap<int, QString> states = handler->getACDStatusMap();
            QCOMPARE(states.keys(), (QList<int>{0, 1, 2, 3, 4}));
            QCOMPARE(handler->getCurrentACDStatus(), states.value(1));
        }
    }

    // Alice publishes "unavailable, Lunch" and leaves Support: the reply
    // succeeds, her second client hears it at once and fetches the same.
    void publishReachesSecondClient()
    {
        CallCenterAgentHandler* first = handlerOf(m_World->signIn(QStringLiteral("alice@demo.tavo")));
        // Two sign-ins of the same account give two handlers, so one can observe what the other
        // publishes.
        CallCenterAgentHandler* second = handlerOf(m_World->signIn(QStringLiteral("alice@demo.tavo")));
        QVERIFY(first && second && first != second);
        Fetched fetched;
        fetch(first, &fetched);
        QCOMPARE(fetched.model->rowCount(), 2);
        // Marks the second queue, Support, unavailable in the first client's model; those model
        // queues are what gets published.
        queueAt(fetched.model, 1)->setAvailable(false);

        QSignalSpy published(first, &CallCenterAgentHandler::callCenterAgentDataPublished);
        QSignalSpy heard(second, &CallCenterAgentHandler::agentChanged);
        // Reason codes map code to name, so key() finds the code whose name is Lunch.
        const QString lunch = first->getACDUnavailableCodes().key(QStringLiteral("Lunch"));
        // Publishes the status stored under 2 together with Lunch's code.
        first->putCallCenterAgentDetails(first->getACDStatusMap().value(2), lunch,
                                         fetched.model->getCallCenterAgentQueues());
        m_World->run();
        QCOMPARE(published.count(), 1);
        QCOMPARE(published.first().first().toBool(), true);
        // At least one agentChanged is required, since the second client may hear more than one
        // change.
        QVERIFY(heard.count() >= 1);
        QCOMPARE(second->getCurrentACDStatus(), second->getACDStatusMap().value(2));
        QCOMPARE(second->getACDUnavailableCodes().value(second->getCurrentACDUnavailableCode()),
                 QStringLiteral("Lunch"));

        Fetched again;
        // A fresh fetch on the second client reads the stored queues back: Sales still available,
        // Support not.
        fetch(second, &again);
        QCOMPARE(again.model->rowCount(), 2);
        QVERIFY(queueAt(again.model, 0)->getAvailable());
        QVERIFY(!queueAt(again.model, 1)->getAvailable());
    }

    // What the service refuses leaves the stored record as it was.
    void refusals_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("accepted");
        // The base record has state 1 and one reason code "7" named "A: B"; required and basic are
        // copies adding CodesRequired and Basic.
        const QVariantMap codes{
            {Words::Field::State, 1},
            {Words::Field::Codes, QVariantList{QVariantMap{{Words::Field::Code, "7"}, {Words::Field::Name, "A: B"}}}}};
        QVariantMap required = codes;
        required.insert(Words::Field::CodesRequired, true);
        QVariantMap basic = codes;
        basic.insert(Words::Field::Basic, true);
        QTest::newRow("known code") << codes << "Unavailable"
                                    << "7" << true;
        QTest::newRow("unknown code") << codes << "Unavailable"
                                      << "<b>8</b>" << false;
        QTest::newRow("code required, none given") << required << "Unavailable" << QString() << false;
        QTest::newRow("code not required, none given") << codes << "Unavailable" << QString() << true;
        // "Unavailable: A" is not a state, even though a code's name begins with A.
        QTest::newRow("state of no name") << codes << "Unavailable: A" << QString() << false;
        QTest::newRow("basic agent changes state") << basic << "Wrap-Up" << QString() << false;
        // A basic agent may publish queues with an empty status but may not change state.
        QTest::newRow("basic agent, queues only") << basic << QString() << QString() << true;
    }

    void refusals()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, status);
        QFETCH(QString, reason);
        QFETCH(bool, accepted);
        // The record is set before sign-in so the handler starts from it.
        Vyx::Service::CallCenterArea::setAgent(m_World->service(), QStringLiteral("alice@demo.tavo"), record);
        CallCenterAgentHandler* handler = handlerOf(m_World->signIn(QStringLiteral("alice@demo.tavo")));
        QVERIFY(handler);
        QSignalSpy published(handler, &CallCenterAgentHandler::callCenterAgentDataPublished);
        handler->putCallCenterAgentDetails(status, reason, {});
        m_World->run();
        QCOMPARE(published.count(), 1);
        QCOMPARE(published.first().first().toBool(), accepted);
        const QVariantMap stored
            = Vyx::Service::CallCenterArea::agent(m_World->service(), QStringLiteral("alice@demo.tavo"));
        // Only an accepted change with a status moves the stored state from 1 to 2: "known code"
        // stores 2, "basic agent, queues only" is accepted but keeps 1, and each refused row keeps
        // 1.
        const int expected = accepted && !status.isEmpty() ? 2 : 1;
        QCOMPARE(stored.value(Words::Field::State).toInt(), expected);
    }

    // A scenario fails the next fetch or publish once; "none" takes it back.
    void scriptedFailures_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("fetchFails");
        QTest::addColumn<bool>("publishFails");
        QTest::newRow("get") << "get" << true << false;
        QTest::newRow("put") << "put" << false << true;
        QTest::newRow("none") << "none" << false << false;
    }

    void scriptedFailures()
    {
        QFETCH(QString, which);
        QFETCH(bool, fetchFails);
        QFETCH(bool, publishFails);
        CallCenterAgentHandler* handler = handlerOf(m_World->signIn(QStringLiteral("alice@demo.tavo")));
        QVERIFY(handler);
        QVERIFY(m_World->play(QStringLiteral("call-center-fail ") + which));
        // Two rounds with fresh spies; every expectation differs only on attempt 0, so the second
        // round must succeed in every row.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QSignalSpy failed(handler, &CallCenterAgentHandler::errorReceivingCallCenterAgentData);
            QSignalSpy all(handler, &CallCenterAgentHandler::allQueueNamesReceived);
            handler->fetchCallCenterAgentDetails();
            m_World->run();
            QCOMPARE(failed.count(), fetchFails && attempt == 0 ? 1 : 0);
            QCOMPARE(all.count(), fetchFails && attempt == 0 ? 0 : 1);
            QSignalSpy published(handler, &CallCenterAgentHandler::callCenterAgentDataPublished);
            // Publishes the status stored under 3 with no reason and no queues.
            handler->putCallCenterAgentDetails(handler->getACDStatusMap().value(3), QString(), {});
            m_World->run();
            QCOMPARE(published.count(), 1);
            QCOMPARE(published.first().first().toBool(), !(publishFails && attempt == 0));
        }
    }

    void scriptArguments_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("no argument") << "call-center-fail";
        QTest::newRow("unknown verb") << "call-center-fail <b>get</b>";
        QTest::newRow("two arguments") << "call-center-fail get put";
        QTest::newRow("password, no argument") << "password-change-fail";
        QTest::newRow("password, unknown") << "password-change-fail timeout";
    }

    void scriptArguments()
    {
        QFETCH(QString, line);
        // Each of these script lines must be refused.
        QVERIFY(!m_World->play(line));
    }

    // A change that gets no answer is a network error, once; the next one
    // is answered.
    void passwordChangeWithoutAnswer()
    {
        // Signs in through a bare client so the Client's own password signals can be spied.
        Vyx::Client* client = m_World->newClient();
        QVERIFY(client->signin(TestSupport::credentialsFor(QStringLiteral("bob@demo.tavo")), nullptr,
                               QStringLiteral("demo.tavo"), nullptr));
        m_World->run();
        QVERIFY(client->currentSession() && client->currentSession()->isSignedIn());
        QVERIFY(m_World->play(QStringLiteral("password-change-fail network")));
        QSignalSpy network(client, &Vyx::Client::pwdUpdateNetworkError);
        QSignalSpy result(client, &Vyx::Client::passwordChangeResult);
        // sendCredentials carries the old and the new password; the scripted failure leaves this
        // first attempt unanswered.
        emit client->sendCredentials(QStringLiteral("bob"), QStringLiteral("b0b"));
        m_World->run();
        // QTRY_COMPARE keeps processing events until the count matches, so a network error raised
        // later is still counted.
        QTRY_COMPARE(network.count(), 1);
        QCOMPARE(result.count(), 0);
        // The stored password is unchanged after the unanswered attempt.
        QVERIFY(m_World->service()->data().findAccount(QStringLiteral("bob@demo.tavo"))->password
                == QStringLiteral("bob"));
        // The repeat is answered and succeeds, and no second network error is raised.
        emit client->sendCredentials(QStringLiteral("bob"), QStringLiteral("b0b"));
        m_World->run();
        QTRY_COMPARE(result.count(), 1);
        QCOMPARE(result.first().first().toBool(), true);
        QCOMPARE(network.count(), 1);
        QCOMPARE(m_World->service()->data().findAccount(QStringLiteral("bob@demo.tavo"))->password,
                 QStringLiteral("b0b"));
    }
};

QTEST_GUILESS_MAIN(TestCallCenter)
#include "tst_call_center.moc"
