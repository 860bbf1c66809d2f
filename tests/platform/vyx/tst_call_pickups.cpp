// Calls that take over a call from elsewhere, between the embedded service
// and a client: a call to the account's call-park retrieval code picks up
// the call parked last (the code and an extension: the call parked there),
// a call to the call-pull code takes over the user's call on another
// device; each first rings at the code in a session of its own, then goes
// on in the party's session while the code's session goes; with nothing to
// take it ends with its reason. The scenario's parked-call and
// call-elsewhere set them up. The session's factory takes the codes from
// the server configuration at sign-in and drops them at sign-out; a value
// that is no code counts as none.

#include "demo_world.h"

#include <Vyx/Actions/ActionsProviderFactory.h>
#include <Vyx/Actions/CallServicesEnabler.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Areas/CallPickups.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QtTest>

using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Sessions::SessionManagerBase;

namespace {

// Drives the embedded demo service and a signed-in client through call pickups. Scenario lines set
// up parked calls or calls elsewhere for alice, the client dials a code, and the service's
// scheduler is advanced by hand to the moment the pickup answers. init builds a fresh DemoWorld
// and cleanup drops it, so each row starts from the demo's own state. The last two tests check
// CallServicesEnabler on its own, fed from an XML configuration, and through
// ActionsProviderFactory across a sign-in, a sign-out and a second sign-in. RetrievalCodeId and
// PullCodeId are the value ids under which both the XML and the account's configuration map hold
// the two codes.
constexpr int RetrievalCodeId = 1007;
constexpr int PullCodeId = 1008;

// The newest session whose call is with `party` (null: none).
CommunicationSession* sessionWith(CommsSessionController* comms, const QString& party)
{
    const QList<CommunicationSession*> sessions = comms->getSessions();
    // The list is walked from the back, so the most recently added session with that party wins; a
    // session without a call is skipped whatever its peer.
    for (auto it = sessions.crbegin(); it != sessions.crend(); ++it)
        if ((*it)->getCall() && (*it)->getPeerAddress() == party)
            return *it;
    return nullptr;
}

QByteArray configurationWith(const QString& retrieval, const QString& pull)
{
    QByteArray xml("<configuration name=\"Test\" version=\"1\">");
    // A null text leaves its value element out, while an empty one writes an empty element; the
    // enabler rows "none" and "empty values" rely on this difference. Text is HTML-escaped, so the
    // markup rows arrive as literal characters in the value rather than as XML elements.
    auto add = [&xml](int id, const QString& text) {
        if (text.isNull())
            return;
        xml += "<value id=\"" + QByteArray::number(id) + "\">" + text.toHtmlEscaped().toUtf8() + "</value>";
    };
    add(RetrievalCodeId, retrieval);
    add(PullCodeId, pull);
    return xml + "</configuration>";
}

} // namespace

class TestCallPickups : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::DemoWorld> m_World;

    SessionManagerBase* signInAlice() { return m_World->signIn(QStringLiteral("alice@demo.tavo")); }
    Vyx::Service::Account* alice() { return m_World->service()->dataAccount(QStringLiteral("alice@demo.tavo")); }
    // These are the extensions at which the service holds a parked call for alice, read straight
    // from the service rather than through the client.
    QStringList parkedExtensions()
    {
        return Vyx::Service::CallPickups::parkedOf(m_World->service(), QStringLiteral("alice@demo.tavo")).keys();
    }

private slots:
    void init() { m_World = std::make_unique<TestSupport::DemoWorld>(); }
    void cleanup() { m_World.reset(); }

    void codesTakeOverTheCall_data()
    {
        // Each row gives the scenario lines run as alice, the number dialled, and the end reason
        // the code's call gets. It also gives the party alice is left talking to (empty when
        // nothing is taken) and the extensions still parked afterwards.
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("dialled");
        QTest::addColumn<QString>("ended");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QStringList>("stillParked");
        const QString frank = QStringLiteral("sip:frank@demo.tavo");
        const QString bob = QStringLiteral("sip:bob@demo.tavo");
        const QString two = QStringLiteral("parked-call frank 701\nparked-call bob 702\n");
        // With 701 and 702 parked in that order, *88 takes bob at 702, the one parked last, and
        // 701 stays.
        QTest::newRow("retrieval code: the call parked last")
            << two << QStringLiteral("*88") << QStringLiteral("retrieved") << bob << QStringList{"701"};
        QTest::newRow("retrieval code and extension")
            << two << QStringLiteral("*88701") << QStringLiteral("retrieved") << frank << QStringList{"702"};
        // The same two calls are parked the other way round. *88 again takes the one parked last,
        // now frank at 701, so the choice goes by park order and not by extension number.
        QTest::newRow("parked later at a lower extension")
            << QStringLiteral("parked-call bob 702\nparked-call frank 701\n") << QStringLiteral("*88")
            << QStringLiteral("retrieved") << frank << QStringList{"702"};
        // A parked call with no extension named lands on 701, which *88701 then retrieves.
        QTest::newRow("the next free extension") << QStringLiteral("parked-call frank\n") << QStringLiteral("*88701")
                                                 << QStringLiteral("retrieved") << frank << QStringList{};
        QTest::newRow("nothing parked") << QString() << QStringLiteral("*88") << QStringLiteral("nothing-parked")
                                        << QString() << QStringList{};
        QTest::newRow("nothing at that extension")
            << two << QStringLiteral("*88799") << QStringLiteral("nothing-parked") << QString()
            << QStringList{"701", "702"};
        QTest::newRow("pull code") << QStringLiteral("call-elsewhere frank\n") << QStringLiteral("*11")
                                   << QStringLiteral("pulled") << frank << QStringList{};
        QTest::newRow("pull code, a parked call is no call elsewhere")
            << QStringLiteral("parked-call frank 701\n") << QStringLiteral("*11") << QStringLiteral("nothing-to-pull")
            << QString() << QStringList{"701"};
        QTest::newRow("nothing to pull") << QString() << QStringLiteral("*11") << QStringLiteral("nothing-to-pull")
                                         << QString() << QStringList{};
    }

    void codesTakeOverTheCall()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, dialled);
        QFETCH(QString, ended);
        QFETCH(QString, party);
        QFETCH(QStringList, stillParked);
        SessionManagerBase* session = signInAlice();
        QVERIFY(session);
        CommsSessionController* comms = session->commsSessionController();
        QString elsewhere;
        // Each setup line runs as alice. A line that makes a call elsewhere reports its object id
        // in made, kept to check later that the pulled call is that same call.
        for (const QString& line : setUp.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QString error;
            QString made;
            QVERIFY2(m_World->script()->run(QStringLiteral("@alice ") + line, &made, &error), qPrintable(error));
            if (!made.isEmpty())
                elsewhere = made;
        }
        m_World->run();
        // Nothing of a call elsewhere reaches the program before it is pulled.
        QVERIFY(comms->getSessions().isEmpty());
        comms->createCall(dialled);
        m_World->run();
        // The call to the code shows first, ringing, in a session of its own.
        QCOMPARE(comms->getSessions().size(), 1);
        CommunicationSession* codeSession = comms->getSessions().first();
        const Vyx::MediaEngine::Call codeCall = codeSession->getCall();
        QVERIFY(codeCall);
        QCOMPARE(codeSession->getPeerAddress(), dialled);
        QCOMPARE(codeCall->getCallState(), CallBasePtr::Calling);
        // Half a second later what it takes over answers.
        QSignalSpy removed(comms, &CommsSessionController::sessionRemoved);
        // The advance is split as 499 then 1 to pin the answer at exactly 500 ms: one millisecond
        // short, the code's call is still ringing.
        m_World->service()->scheduler()->advance(499);
        QCOMPARE(codeCall->getCallState(), CallBasePtr::Calling);
        m_World->service()->scheduler()->advance(1);
        // The code's call ends either way. Its end reason tells a pickup (retrieved, pulled) from
        // a failure (nothing-parked, nothing-to-pull).
        QCOMPARE(codeCall->getEndReason(), ended);
        QCOMPARE(codeCall->getCallState(), CallBasePtr::NotInACall);
        QCOMPARE(parkedExtensions(), stillParked);
        // An empty party marks a row where nothing is taken over.
        if (party.isEmpty()) {
            // Its window tells why: the session stays.
            QCOMPARE(comms->getSessions(), QList<CommunicationSession*>{codeSession});
            QCOMPARE(removed.count(), 0);
            return;
        }
        // The code's session went; the party's is in call.
        QCOMPARE(removed.count(), 1);
        // Only the party's session is left, and sessionWith finds it by the party's address.
        QCOMPARE(comms->getSessions().size(), 1);
        CommunicationSession* withParty = sessionWith(comms, party);
        QVERIFY(withParty);
        QCOMPARE(withParty->getCall()->getCallState(), CallBasePtr::InACall);
        // The taken-over call counts as outgoing from alice, not as one ringing in.
        QVERIFY(!withParty->getCall()->isIncoming());
        // Only rows whose setup made a call elsewhere have an id to compare.
        if (!elsewhere.isEmpty())
            QCOMPARE(withParty->getCall()->objectId(), elsewhere);
        // The far side hangs up: an ordinary call ends.
        QVERIFY(m_World->play(QStringLiteral("hang-up %1").arg(withParty->getCall()->objectId())));
        m_World->run();
        QCOMPARE(withParty->getCall()->getCallState(), CallBasePtr::NotInACall);
    }

    // The user parks a call with bob's program and picks it up with the
    // retrieval code: bob's call is linked to the new one and goes on.
    void retrievedCallGoesOnWithTheParker()
    {
        SessionManagerBase* atAlice = signInAlice();
        SessionManagerBase* atBob = m_World->signIn(QStringLiteral("bob@demo.tavo"));
        QVERIFY(atAlice && atBob);
        CommunicationSession* aliceSide = nullptr;
        CommunicationSession* bobSide = nullptr;
        QVERIFY(m_World->connectCall(atAlice, QStringLiteral("sip:bob@demo.tavo"), atBob, &aliceSide, &bobSide));
        // An empty extension leaves the choice of extension to the service; one extension is
        // parked afterwards, as checked below.
        aliceSide->getCall()->park(QString(), nullptr);
        m_World->run();
        // While the call is parked, bob's side sees itself held by the peer.
        QCOMPARE(bobSide->getCall()->getCallState(), CallBasePtr::OnHoldByPeer);
        QCOMPARE(parkedExtensions().size(), 1);
        atAlice->commsSessionController()->createCall(QStringLiteral("*88"));
        // Advancing by the service's own answer delay reaches the moment the retrieval answers.
        m_World->service()->scheduler()->advance(Vyx::Service::CallPickups::AnswerAfterMs);
        QVERIFY(parkedExtensions().isEmpty());
        // Bob's original session is back in a call, and alice has a session with bob again.
        QCOMPARE(bobSide->getCall()->getCallState(), CallBasePtr::InACall);
        CommunicationSession* again
            = sessionWith(atAlice->commsSessionController(), QStringLiteral("sip:bob@demo.tavo"));
        QVERIFY(again);
        QCOMPARE(again->getCall()->getCallState(), CallBasePtr::InACall);
        // Bob hangs up: alice's call ends with it.
        bobSide->endCall();
        m_World->run();
        QCOMPARE(again->getCall()->getCallState(), CallBasePtr::NotInACall);
    }

    // Without a code in the configuration, or with a value that is no code,
    // a call to "*88" or "*11" is a call to a number nobody has.
    void withoutACodeItIsAnOrdinaryNumber_data()
    {
        QTest::addColumn<int>("valueId");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("dialled");
        // Each row writes a value into alice's account configuration before sign-in: an empty
        // value, markup, or 10,000 characters, each of which should count as no code.
        QTest::newRow("no retrieval code") << RetrievalCodeId << QString() << QStringLiteral("*88");
        QTest::newRow("no pull code") << PullCodeId << QString() << QStringLiteral("*11");
        QTest::newRow("markup") << PullCodeId << QStringLiteral("<b>*11</b>") << QStringLiteral("*11");
        QTest::newRow("10,000 characters")
            << RetrievalCodeId << QString(10000, QLatin1Char('8')) << QStringLiteral("*88");
    }

    void withoutACodeItIsAnOrdinaryNumber()
    {
        QFETCH(int, valueId);
        QFETCH(QString, value);
        QFETCH(QString, dialled);
        // An empty QString is inserted rather than the key being removed, so the demo's own code
        // for that id is overridden with nothing.
        alice()->configuration.insert(valueId, value);
        SessionManagerBase* session = signInAlice();
        QVERIFY(session);
        // A parked call and a call elsewhere are both set up, so an honoured code would have
        // something to take. The parked extension left at the end shows that nothing was taken.
        QVERIFY(m_World->play(QStringLiteral("@alice parked-call frank 701")));
        QVERIFY(m_World->play(QStringLiteral("@alice call-elsewhere frank")));
        session->commsSessionController()->createCall(dialled);
        // A full second is past the half second after which a pickup would answer.
        m_World->service()->scheduler()->advance(1000);
        CommunicationSession* placed = sessionWith(session->commsSessionController(), dialled);
        QVERIFY(placed);
        // Dialled as a plain number, the code reaches nobody and the call ends unreachable.
        QCOMPARE(placed->getCall()->getEndReason(), QStringLiteral("unreachable"));
        QCOMPARE(parkedExtensions(), QStringList{"701"});
    }

    void hostileScenarioLines_data()
    {
        QTest::addColumn<QString>("line");
        // Each line is malformed: a missing party, an extension with letters or with 21 digits, or
        // an extra word after call-elsewhere.
        QTest::newRow("parked-call without a party") << QStringLiteral("parked-call");
        QTest::newRow("extension with letters") << QStringLiteral("parked-call frank 70a");
        QTest::newRow("extension of 21 digits") << QStringLiteral("parked-call frank ") + QString(21, '7');
        QTest::newRow("call-elsewhere without a party") << QStringLiteral("call-elsewhere");
        QTest::newRow("call-elsewhere with audio") << QStringLiteral("call-elsewhere frank audio");
    }

    void hostileScenarioLines()
    {
        QFETCH(QString, line);
        QVERIFY(signInAlice());
        QString error;
        // run must refuse the line and say why, and the line must not park anything; no output
        // pointer is passed because no call should be made.
        QVERIFY(!m_World->script()->run(line, nullptr, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(parkedExtensions().isEmpty());
    }

    // The codes the enabler takes from a configuration.
    void enablerTakesTheConfigurationsCodes_data()
    {
        // Each row gives the two values written into the configuration (null omits the element)
        // and the codes the enabler should take. Blanks around a value are trimmed, and *, # and
        // digits are accepted; sixteen characters still pass. Empty values, markup, letters,
        // 10,000 characters and a control character each leave no code.
        QTest::addColumn<QString>("retrieval");
        QTest::addColumn<QString>("pull");
        QTest::addColumn<QString>("retrievalTaken");
        QTest::addColumn<QString>("pullTaken");
        QTest::newRow("none") << QString() << QString() << QString() << QString();
        QTest::newRow("both") << "*88"
                              << "*11"
                              << "*88"
                              << "*11";
        QTest::newRow("blanks around") << " *88 "
                                       << "\t#11\n"
                                       << "*88"
                                       << "#11";
        QTest::newRow("retrieval only") << "*88" << QString() << "*88" << QString();
        QTest::newRow("empty values") << ""
                                      << "" << QString() << QString();
        QTest::newRow("markup") << "<b>*88</b>"
                                << "<script>x()</script>" << QString() << QString();
        QTest::newRow("letters") << "park"
                                 << "*1a" << QString() << QString();
        QTest::newRow("sixteen characters") << QString(16, '*') << "1" << QString(16, '*') << "1";
        QTest::newRow("10,000 characters") << QString(10000, '8') << QString(10000, '*') << QString() << QString();
        QTest::newRow("a control character")
            << "*88\x7f" << QStringLiteral("*") + QChar(0x7f) + QStringLiteral("1") << QString() << QString();
    }

    void enablerTakesTheConfigurationsCodes()
    {
        QFETCH(QString, retrieval);
        QFETCH(QString, pull);
        QFETCH(QString, retrievalTaken);
        QFETCH(QString, pullTaken);
        const Vyx::Configuration::Config configuration(configurationWith(retrieval, pull), QString());
        // isValid confirms that the escaped markup rows still parse as a document.
        QVERIFY(configuration.isValid());
        Vyx::Actions::CallServicesEnabler enabler;
        // Old codes are set first, so each row shows that setCodes with a configuration replaces
        // them, even with none when the configuration holds no usable code.
        enabler.setCodes(QStringLiteral("old"), QStringLiteral("old"));
        enabler.setCodes(&configuration);
        QCOMPARE(enabler.getRetrieveCallParkCode(), retrievalTaken);
        QCOMPARE(enabler.getCallPullCode(), pullTaken);
        // A null configuration clears both codes.
        enabler.setCodes(nullptr);
        QCOMPARE(enabler.getRetrieveCallParkCode(), QString());
        QCOMPARE(enabler.getCallPullCode(), QString());
    }

    // The session's factory: the demo account's codes at sign-in, none once
    // it signs out; the next sign-in's factory takes that sign-in's codes.
    void factoryFillsTheEnablerAtSignIn_data()
    {
        // An invalid QVariant leaves the account's configuration untouched, so the demo's own *88
        // and *11 apply; a string, even an empty one, is written over them.
        QTest::addColumn<QVariant>("retrieval");
        QTest::addColumn<QVariant>("pull");
        QTest::addColumn<QString>("retrievalTaken");
        QTest::addColumn<QString>("pullTaken");
        QTest::newRow("the demo's codes") << QVariant() << QVariant() << "*88"
                                          << "*11";
        QTest::newRow("codes of the account") << QVariant("*77") << QVariant("#12") << "*77"
                                              << "#12";
        QTest::newRow("none for the account") << QVariant(QString()) << QVariant(QString()) << QString() << QString();
        QTest::newRow("hostile") << QVariant(QString(10000, '*')) << QVariant("<i>*11</i>") << QString() << QString();
    }

    void factoryFillsTheEnablerAtSignIn()
    {
        QFETCH(QVariant, retrieval);
        QFETCH(QVariant, pull);
        QFETCH(QString, retrievalTaken);
        QFETCH(QString, pullTaken);
        if (retrieval.isValid())
            alice()->configuration.insert(RetrievalCodeId, retrieval);
        if (pull.isValid())
            alice()->configuration.insert(PullCodeId, pull);
        Vyx::Client* client = nullptr;
        SessionManagerBase* session = m_World->signIn(QStringLiteral("alice@demo.tavo"), &client);
        QVERIFY(session);
        // The factory is built after sign-in and hands out its enabler already filled from the
        // signed-in session.
        Vyx::Actions::ActionsProviderFactory factory(session, session->contactsManager());
        Vyx::Actions::CallServicesEnabler* enabler = factory.getCallServicesEnabler();
        QCOMPARE(enabler->getRetrieveCallParkCode(), retrievalTaken);
        QCOMPARE(enabler->getCallPullCode(), pullTaken);
        // The enabler pointer is kept past sign-out; sign-out clears its codes once the world has
        // run.
        client->signout();
        m_World->run();
        QCOMPARE(enabler->getRetrieveCallParkCode(), QString());
        QCOMPARE(enabler->getCallPullCode(), QString());
        // Another sign-in, the demo's codes again.
        alice()->configuration.remove(RetrievalCodeId);
        alice()->configuration.remove(PullCodeId);
        SessionManagerBase* next = signInAlice();
        QVERIFY(next);
        Vyx::Actions::ActionsProviderFactory again(next, next->contactsManager());
        QCOMPARE(again.getCallServicesEnabler()->getRetrieveCallParkCode(), QStringLiteral("*88"));
        QCOMPARE(again.getCallServicesEnabler()->getCallPullCode(), QStringLiteral("*11"));
    }
};

QTEST_GUILESS_MAIN(TestCallPickups)
#include "tst_call_pickups.moc"
