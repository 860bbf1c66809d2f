// Calls placed as an executive: the service takes a place request naming
// one of the user's executives and keeps the executive with the call; any
// other value (someone else, markup, control characters, a huge text) is
// refused and no call is made. On the client, the executive chosen through
// the executive handler goes with the next calls; the user's own contact,
// or none, places them as the user.

#include "demo_credentials.h"
#include "demo_world.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/ExecutiveHandler.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Utils/Conversions.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

// Each test function gets a fresh world from init(), so scenario changes, placed calls and
// executive choices never carry over from one row to the next.
class TestExecutiveCalls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void placeRequestKeepsOnlyTheUsersExecutive_data();
    void placeRequestKeepsOnlyTheUsersExecutive();
    void chosenExecutiveGoesWithTheNextCall_data();
    void chosenExecutiveGoesWithTheNextCall();
    void farSideSeesOnWhoseBehalf_data();
    void farSideSeesOnWhoseBehalf();
    void hostileExecutiveNames_data();
    void hostileExecutiveNames();

private:
    // Runs the demo world. Every test calls it after a request or a call, so that replies and new
    // call objects exist before anything is checked.
    void run() { m_World->run(); }
    // Collects the service world's objects of kind "call" whose account is alice's, in the world's
    // own order. Tests compare its size before and after a request and read the last entry as the
    // newest call.
    QList<Vyx::Service::WorldObject> alicesCalls() const
    {
        QList<Vyx::Service::WorldObject> calls;
        for (const Vyx::Service::WorldObject& object : m_World->service()->world().objects())
            if (object.kind == QLatin1String("call") && object.account == QLatin1String("alice@demo.tavo"))
                calls << object;
        return calls;
    }

    // Owns the world for one test. m_Alice points into it and is cleared together with it in
    // cleanup().
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    SessionManagerBase* m_Alice = nullptr;
};

void TestExecutiveCalls::init()
{
    m_World = std::make_unique<TestSupport::DemoWorld>();
    m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Alice && m_Alice->isSignedIn() && m_Alice->commsSessionController());
    QString error;
    // The scenario line makes carol an executive of alice, on top of bob and frank from the demo,
    // so that carol's rows can pass. A script error fails init with the script's own message.
    QVERIFY2(m_World->script()->run(QStringLiteral("@alice executive carol"), nullptr, &error), qPrintable(error));
    run();
}

void TestExecutiveCalls::cleanup()
{
    // The world goes first; m_Alice is then set to null so that nothing can reach the freed
    // session.
    m_World.reset();
    m_Alice = nullptr;
}

void TestExecutiveCalls::placeRequestKeepsOnlyTheUsersExecutive_data()
{
    // The executive column is a QVariant so that rows can send numbers and lists as well as texts.
    // The kept column is the value expected in the new call's data, and is empty when nothing is
    // placed.
    QTest::addColumn<QVariant>("executive");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("carol's address") << QVariant(QStringLiteral("sip:carol@demo.tavo")) << true
                                     << QStringLiteral("sip:carol@demo.tavo");
    // Capitals are expected back in lower case: the call stores one spelling of the address, not
    // whatever spelling was sent.
    QTest::newRow("carol in capitals") << QVariant(QStringLiteral("sip:CAROL@demo.tavo")) << true
                                       << QStringLiteral("sip:carol@demo.tavo");
    // The demo makes bob and frank executives of alice.
    QTest::newRow("bob, of the demo") << QVariant(QStringLiteral("sip:bob@demo.tavo")) << true
                                      << QStringLiteral("sip:bob@demo.tavo");
    // erin's address is well formed but names no executive of alice, so a proper address alone is
    // not enough.
    QTest::newRow("erin is nobody's executive") << QVariant(QStringLiteral("sip:erin@demo.tavo")) << false << QString();
    QTest::newRow("empty") << QVariant(QString()) << false << QString();
    QTest::newRow("markup") << QVariant(QStringLiteral("sip:<b>carol</b>@demo.tavo")) << false << QString();
    QTest::newRow("control characters") << QVariant(QStringLiteral("sip:carol\n\u0000@demo.tavo")) << false
                                        << QString();
    QTest::newRow("10,000 characters") << QVariant(QString(10000, QLatin1Char('c'))) << false << QString();
    // A value that is not a text must be refused rather than converted. The same holds for the
    // one-entry list below, even though it holds carol's address.
    QTest::newRow("a number, not a text") << QVariant(42) << false << QString();
    QTest::newRow("a list") << QVariant(QVariantList{QStringLiteral("sip:carol@demo.tavo")}) << false << QString();
}

void TestExecutiveCalls::placeRequestKeepsOnlyTheUsersExecutive()
{
    QFETCH(QVariant, executive);
    QFETCH(bool, placed);
    QFETCH(QString, kept);
    const int before = alicesCalls().size();
    bool answered = false;
    bool succeeded = false;
    QString error;
    // The reply lambda captures locals by reference. The run() below delivers the reply while
    // those locals are still alive, and answered shows that the reply came.
    m_Alice->channel()->request(
        QStringLiteral("calls"), QStringLiteral("place"), QString(),
        {{QStringLiteral("to"), QStringLiteral("sip:5550106@demo.tavo")}, {QStringLiteral("executive"), executive}},
        this, [&](const Vyx::Backend::Reply& reply) {
            answered = true;
            succeeded = reply.success;
            error = reply.error;
        });
    run();
    QVERIFY(answered);
    QCOMPARE(succeeded, placed);
    if (!placed) {
        // A refusal must explain itself in a short message. For the 10,000-character row this
        // shows that the error does not echo the refused value back.
        QVERIFY(!error.isEmpty());
        QVERIFY(error.size() < 200);
        // No call object may appear for a refused request.
        QCOMPARE(alicesCalls().size(), before);
        return;
    }
    QCOMPARE(alicesCalls().size(), before + 1);
    // The newest call of alice carries the executive in its data under "executive", spelled
    // exactly as in kept.
    QCOMPARE(alicesCalls().last().data.value(QStringLiteral("executive")).toString(), kept);
}

void TestExecutiveCalls::chosenExecutiveGoesWithTheNextCall_data()
{
    QTest::addColumn<QString>("chosen"); // the executive's display name; empty: none chosen
    QTest::addColumn<QString>("kept");
    QTest::newRow("carol") << QStringLiteral("Carol Chen") << QStringLiteral("sip:carol@demo.tavo");
    QTest::newRow("nobody") << QString() << QString();
    // The user's own contact is a real choice and raises the change signal, yet the call is placed
    // as the user, so kept stays empty.
    QTest::newRow("the own contact") << QStringLiteral("own") << QString();
}

void TestExecutiveCalls::chosenExecutiveGoesWithTheNextCall()
{
    QFETCH(QString, chosen);
    QFETCH(QString, kept);
    Vyx::Controllers::ExecutiveHandler* handler = m_Alice->getExecutiveHandler();
    QVERIFY(handler);
    // The model from getModel(0x8000) is watched by QAbstractItemModelTester for the rest of the
    // test, so any inconsistent model change during the choice or the call fails the row.
    QAbstractItemModel* executives = m_Alice->contactsManager()->getModel(0x8000);
    QAbstractItemModelTester tester(executives, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(handler, &Vyx::Controllers::ExecutiveHandler::executiveCallContactChanged);
    Vyx::Contacts::IContact* contact = nullptr;
    if (chosen == QLatin1String("own")) {
        contact = m_Alice->contactsManager()->ownContact().data();
    } else {
        // The executive is matched by the text in column 0, and the contact object is read from
        // the same index under role 327, then cast to IContact.
        for (int row = 0; row < executives->rowCount(); ++row)
            if (executives->index(row, 0).data().toString() == chosen)
                contact = qobject_cast<Vyx::Contacts::IContact*>(executives->index(row, 0).data(327).value<QObject*>());
    }
    // This check holds both ways: a named executive must be found, and "nobody" must leave contact
    // null.
    QCOMPARE(contact != nullptr, !chosen.isEmpty());
    handler->setExecutiveCallContact(contact);
    QCOMPARE(handler->getExecutiveCallContact(), contact);
    // Setting a contact emits executiveCallContactChanged once, while setting null here emits
    // nothing.
    QCOMPARE(changed.size(), contact ? 1 : 0);
    // The same choice again tells nothing.
    handler->setExecutiveCallContact(contact);
    QCOMPARE(changed.size(), contact ? 1 : 0);

    const int before = alicesCalls().size();
    // The call goes through the client's controller rather than a raw request, so kept is checked
    // on the call that the handler's choice produced.
    m_Alice->commsSessionController()->createCall(QStringLiteral("sip:5550106@demo.tavo"));
    run();
    QCOMPARE(alicesCalls().size(), before + 1);
    QCOMPARE(alicesCalls().last().data.value(QStringLiteral("executive")).toString(), kept);
}

// A call placed as an executive reaches the far side's client as placed on
// that executive's behalf (from the assistant); an ordinary call does not.
void TestExecutiveCalls::farSideSeesOnWhoseBehalf_data()
{
    QTest::addColumn<QString>("chosen"); // the executive's account; empty: none
    QTest::addColumn<QString>("onBehalfOf");
    QTest::newRow("as bob") << QStringLiteral("bob") << QStringLiteral("sip:bob@demo.tavo");
    QTest::newRow("as frank") << QStringLiteral("frank") << QStringLiteral("sip:frank@demo.tavo");
    QTest::newRow("as alice") << QString() << QString();
}

void TestExecutiveCalls::farSideSeesOnWhoseBehalf()
{
    QFETCH(QString, chosen);
    QFETCH(QString, onBehalfOf);
    // A second client, signed in as carol on the same service, receives the call. It lives on the
    // stack and goes at the end of the test.
    Vyx::Client carol(nullptr, nullptr, QString(), m_World->service());
    QVERIFY(carol.signin(TestSupport::credentialsFor(QStringLiteral("carol@demo.tavo")), nullptr,
                         QStringLiteral("demo.tavo"), nullptr));
    run();
    QVERIFY(carol.currentSession() && carol.currentSession()->commsSessionController());
    Vyx::Contacts::IContact* executive = nullptr;
    // The executive is looked up by address among alice's contacts; bob and frank are the
    // executives the demo gives alice.
    if (!chosen.isEmpty())
        executive = m_Alice->contactsManager()
                        ->getContactByAddress(QStringLiteral("sip:%1@demo.tavo").arg(chosen), false, false)
                        .data();
    QCOMPARE(executive != nullptr, !chosen.isEmpty());
    m_Alice->getExecutiveHandler()->setExecutiveCallContact(executive);
    m_Alice->commsSessionController()->createCall(QStringLiteral("sip:carol@demo.tavo"));
    run();
    const QList<Vyx::Controllers::CommunicationSession*> atCarol
        = carol.currentSession()->commsSessionController()->commsList();
    // Exactly one session must be present at carol: the one created by this test's call.
    QCOMPARE(atCarol.size(), 1);
    const Vyx::MediaEngine::Call call = atCarol.first()->getCall();
    QVERIFY(call && call->isIncoming());
    // The on-behalf-of address is checked twice, through the getter and through the "onBehalfOf"
    // object property. For an ordinary call both must be empty.
    QCOMPARE(call->getOnBehalfOf(), onBehalfOf);
    QCOMPARE(call->property("onBehalfOf").toString(), onBehalfOf);
    // The one on the line is the assistant, and carol is no assistant of alice.
    QCOMPARE(BTQS(call->getFromUri()->Username()), QStringLiteral("alice"));
    QVERIFY(!call->isExecutiveCall());
}

// Names a scenario makes executives of: refused when they are no address;
// others are kept, and the client lists only those on the roster.
void TestExecutiveCalls::hostileExecutiveNames_data()
{
    // The taken column holds what addExecutive is expected to return, true when the name is
    // stored.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blank") << QStringLiteral("  ") << false;
    QTest::newRow("markup") << QStringLiteral("<b>x</b>") << true;
    QTest::newRow("ampersand") << QStringLiteral("a&b") << true;
    // A name in a right-to-left script is accepted, like the markup and ampersand rows. Only the
    // empty, blank, control-character and 10,000-character names are refused.
    QTest::newRow("right to left") << QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d") << true;
    QTest::newRow("control character") << QStringLiteral("bo\nb") << false;
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('x')) << false;
}

void TestExecutiveCalls::hostileExecutiveNames()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    QAbstractItemModel* executives = m_Alice->contactsManager()->getModel(0x8000);
    QAbstractItemModelTester tester(executives, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Rows are counted before the change, so that every name, taken or not, is shown to leave the
    // list unchanged.
    const int rows = executives->rowCount();
    QCOMPARE(Vyx::Service::CallsArea::addExecutive(m_World->service(), QStringLiteral("alice@demo.tavo"), name), taken);
    run();
    // None of them is a contact of alice's: the list stays as it was.
    QCOMPARE(executives->rowCount(), rows);
    // Every remaining row must still give an object under role 327.
    for (int row = 0; row < executives->rowCount(); ++row)
        QVERIFY(executives->index(row, 0).data(327).value<QObject*>());
}

QTEST_MAIN(TestExecutiveCalls)
#include "tst_executive_calls.moc"
