// The calls back end over SIP against a real registrar (kamailio, started by
// the test on loopback): two accounts register with digest credentials and
// call each other through it. A call rings, is answered and hung up on
// either side, declined, given up while it rings, or placed to someone who
// cannot be reached; each side hears the calls area's events with the
// reasons the windows show. A wrong password is a failed link with the
// registrar's words, and a call is then refused. Display names from the
// network arrive as plain text. Media goes to and from files (no sound card):
// a tone one side plays is heard on the other. A registration lost with the
// registrar comes back with it.

#include "sip_parties.h"

#include <Vyx/Sip/SipCore.h>
#include <Vyx/Sip/SipText.h>

using namespace SipTests;
using TestSupport::KamailioFixture;

class TestSipBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_P.startOrSkip(); }
    void cleanup() { m_P.cleanup(); }

    // The library's files go into the account's folder; those an earlier
    // version left beside it ("<folder>zrtp-secrets.db") move in, and one
    // the folder already has is not replaced.
    void theLibrarysFilesStayInTheAccountsFolder()
    {
        const QString folder = QDir::home().filePath(QStringLiteral("sip-files/alice"));
        QVERIFY(QDir().mkpath(folder));
        QFile beside(folder + QStringLiteral("zrtp-secrets.db"));
        QVERIFY(beside.open(QIODevice::WriteOnly));
        beside.close();
        QFile besideToo(folder + QStringLiteral("linphone.db"));
        QVERIFY(besideToo.open(QIODevice::WriteOnly));
        besideToo.write("left beside");
        besideToo.close();
        QFile inside(QDir(folder).filePath(QStringLiteral("linphone.db")));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.close();
        m_P.dataFolders.insert(QStringLiteral("alice"), folder);
        m_P.openRegistered(*m_P.alice, QStringLiteral("alice"));
        QVERIFY(!QFile::exists(folder + QStringLiteral("zrtp-secrets.db")));
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("zrtp-secrets.db"))));
        // The folder's own is kept; the one beside stays where it is.
        QVERIFY(QFile::exists(folder + QStringLiteral("linphone.db")));
        // Nothing else of the library lands beside the folder.
        QDir parent = QFileInfo(folder).dir();
        QStringList strays = parent.entryList({QStringLiteral("alice?*")}, QDir::Files);
        strays.removeAll(QStringLiteral("alicelinphone.db"));
        QVERIFY2(strays.isEmpty(), qPrintable(strays.join(QStringLiteral(", "))));
    }

    void registersAndTellsTheLink()
    {
        m_P.open(*m_P.alice, QStringLiteral("alice"), QStringLiteral("alice-secret"));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->linkState(), int(Protocol::LinkConnected), StepMs);
        QVERIFY(m_P.alice->linkStates.contains(Protocol::LinkConnecting));
        QVERIFY(m_P.alice->channel->core()->isRegistered());
        // Only what the back end performs is offered.
        QVERIFY(m_P.alice->channel->carries(CallsWords::Area));
        QVERIFY(!m_P.alice->channel->carries(QStringLiteral("chats")));
        for (const QString& verb :
             {CallsWords::Verb::Place, CallsWords::Verb::Answer, CallsWords::Verb::Decline, CallsWords::Verb::HangUp,
              CallsWords::Verb::Hold, CallsWords::Verb::Resume, CallsWords::Verb::Mute, CallsWords::Verb::Unmute,
              CallsWords::Verb::Dtmf, CallsWords::Verb::Transfer, CallsWords::Verb::Consult,
              CallsWords::Verb::TransferToThis, CallsWords::Verb::Join, CallsWords::Verb::SetVideo,
              CallsWords::Verb::VideoWindows})
            QVERIFY2(m_P.alice->channel->offers(CallsWords::Area, verb), qPrintable(verb));
        for (const QString& verb : {CallsWords::Verb::Park, CallsWords::Verb::Record, CallsWords::Verb::Invite,
                                    CallsWords::Verb::ExecutivePush})
            QVERIFY2(!m_P.alice->channel->offers(CallsWords::Area, verb), qPrintable(verb));
        const Reply refused = m_P.alice->ask(CallsWords::Verb::Park, QStringLiteral("sip-call-1"));
        QVERIFY(!refused.success);
        QVERIFY(refused.error.contains(QStringLiteral("not offered")));
    }

    void aWrongPasswordFailsClearly_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "alice"
                                        << "bob-secret";
        QTest::newRow("empty password") << "alice"
                                        << "";
        QTest::newRow("unknown user") << "mallory"
                                      << "mallory-secret";
    }
    void aWrongPasswordFailsClearly()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        m_P.open(*m_P.alice, user, password);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->linkState(), int(Protocol::LinkFailed), StepMs);
        QVERIFY(!m_P.alice->linkStates.contains(Protocol::LinkConnected));
        QVERIFY2(
            m_P.alice->linkReason.startsWith(QStringLiteral("the registrar refused the user name or the password")),
            qPrintable(m_P.alice->linkReason));
        const Reply placed = m_P.alice->ask(CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, "bob"}});
        QVERIFY(!placed.success);
        QVERIFY2(placed.error.contains(QStringLiteral("not registered")), qPrintable(placed.error));
    }

    // A registered side given another account registers as that one: the
    // calls to it ring there, and a call to the first finds no one.
    void registersAgainWithAnotherAccount()
    {
        m_P.openRegistered(*m_P.alice, QStringLiteral("alice"));
        m_P.openRegistered(*m_P.carol, QStringLiteral("carol"));
        Vyx::Sip::SipCore* core = m_P.alice->channel->core();
        QString why;
        for (const QString& address : {QString(), QStringLiteral("bob"), QStringLiteral("@tavo.test"),
                                       QStringLiteral("bob@"), QStringLiteral("b<o>b@tavo.test")}) {
            QVERIFY2(!core->useCredentials(address, QStringLiteral("bob-secret"), &why), qPrintable(address));
            QVERIFY2(why.contains(QStringLiteral("no SIP address")), qPrintable(why));
        }
        QVERIFY(core->isRegistered());
        m_P.alice->linkStates.clear();
        QVERIFY2(core->useCredentials(QStringLiteral("bob@tavo.test"), QStringLiteral("bob-secret"), &why),
                 qPrintable(why));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->linkState(), int(Protocol::LinkConnected), StepMs);
        QCOMPARE(m_P.alice->linkStates.first(), int(Protocol::LinkConnecting));
        QCOMPARE(core->account().address, QStringLiteral("bob@tavo.test"));
        QString outgoing;
        QString incoming;
        Parties::ring(*m_P.carol, QStringLiteral("carol"), *m_P.alice, QStringLiteral("bob"), &outgoing, &incoming);
        QVERIFY(m_P.carol->ask(CallsWords::Verb::HangUp, outgoing).success);
        const Reply placed = m_P.carol->ask(CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, "alice"}});
        QVERIFY(placed.success);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.carol->endReason(placed.data.value(CallsWords::Field::Call).toString()),
                                  CallsWords::Value::Unreachable, StepMs);
        // A wrong password for the next account is a refusal, not a retry.
        QVERIFY(core->useCredentials(QStringLiteral("alice@tavo.test"), QStringLiteral("bob-secret"), &why));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->linkState(), int(Protocol::LinkFailed), StepMs);
        QVERIFY2(Vyx::Backend::SipModule::isRefusal(m_P.alice->linkReason), qPrintable(m_P.alice->linkReason));
    }

    void aCallIsAnsweredAndHungUp_data()
    {
        QTest::addColumn<bool>("callerHangsUp");
        QTest::newRow("the caller hangs up") << true;
        QTest::newRow("the callee hangs up") << false;
    }
    void aCallIsAnsweredAndHungUp()
    {
        QFETCH(bool, callerHangsUp);
        QString outgoing;
        QString incoming;
        if (!m_P.callRinging(&outgoing, &incoming))
            return;

        QVERIFY(m_P.bob->ask(CallsWords::Verb::Answer, incoming).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->isActive(outgoing), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->isActive(incoming), StepMs);

        Side& hanger = callerHangsUp ? *m_P.alice : *m_P.bob;
        Side& other = callerHangsUp ? *m_P.bob : *m_P.alice;
        const QString hangersCall = callerHangsUp ? outgoing : incoming;
        const QString othersCall = callerHangsUp ? incoming : outgoing;
        QVERIFY(hanger.ask(CallsWords::Verb::HangUp, hangersCall).success);
        QTRY_COMPARE_WITH_TIMEOUT(hanger.endReason(hangersCall), CallsWords::Value::HungUp, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(other.endReason(othersCall), CallsWords::Value::Remote, StepMs);
        // Each call ends once, and is gone after.
        QCOMPARE(hanger.of(CallsWords::Event::Ended, hangersCall).size(), 1);
        QVERIFY(!hanger.ask(CallsWords::Verb::HangUp, hangersCall).success);
    }

    void aCallIsDeclined()
    {
        QString outgoing;
        QString incoming;
        if (!m_P.callRinging(&outgoing, &incoming))
            return;
        QVERIFY(m_P.bob->ask(CallsWords::Verb::Decline, incoming).success);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.bob->endReason(incoming), CallsWords::Value::Declined, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(outgoing), CallsWords::Value::Declined, StepMs);
        QVERIFY(!m_P.alice->has(CallsWords::Event::State) || !m_P.alice->isActive(outgoing));
    }

    void aCallGivenUpWhileItRingsEndsOnBothSides()
    {
        QString outgoing;
        QString incoming;
        if (!m_P.callRinging(&outgoing, &incoming))
            return;
        QVERIFY(m_P.alice->ask(CallsWords::Verb::HangUp, outgoing).success);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(outgoing), CallsWords::Value::HungUp, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.bob->endReason(incoming), CallsWords::Value::Remote, StepMs);
        QVERIFY(!m_P.bob->isActive(incoming));
        // Answering it now is refused.
        QVERIFY(!m_P.bob->ask(CallsWords::Verb::Answer, incoming).success);
    }

    void aCallToSomeoneUnreachableEnds_data()
    {
        QTest::addColumn<QString>("to");
        QTest::newRow("known, not registered") << "carol";
        QTest::newRow("unknown") << "dave@tavo.test";
    }
    void aCallToSomeoneUnreachableEnds()
    {
        QFETCH(QString, to);
        m_P.open(*m_P.alice, QStringLiteral("alice"), QStringLiteral("alice-secret"));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->linkState(), int(Protocol::LinkConnected), StepMs);
        const Reply placed = m_P.alice->ask(CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, to}});
        QVERIFY2(placed.success, qPrintable(placed.error));
        const QString call = placed.data.value(CallsWords::Field::Call).toString();
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(call), CallsWords::Value::Unreachable, StepMs);
    }

    void displayNamesArriveAsPlainText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("markup and script") << "<b>Eve</b><script>alert(1)</script>"
                                           << "<b>Eve</b><script>alert(1)</script>";
        QTest::newRow("bidi overrides") << QString::fromUtf8("\xe2\x80\xae"
                                                             "evE\xe2\x80\xac \xe2\x81\xa6x\xe2\x81\xa9")
                                        << "evE x";
        QTest::newRow("control characters") << QString::fromUtf8("E\x01v\x1b"
                                                                 "e\x7f")
                                            << "Eve";
        QTest::newRow("10 KB") << QString(10 * 1024, QLatin1Char('e'))
                               << QString(Vyx::Sip::SipText::MaxNameLength, QLatin1Char('e'));
    }
    void displayNamesArriveAsPlainText()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // The name the caller's own side sends is already plain; the
        // callee's side is checked with the same rule on what arrives.
        QCOMPARE(Vyx::Sip::SipText::plainName(name), shown);
        QString outgoing;
        QString incoming;
        if (!m_P.callRinging(&outgoing, &incoming, name))
            return;
        const Event offer = m_P.bob->of(CallsWords::Event::Incoming, incoming).first();
        QCOMPARE(offer.data.value(CallsWords::Field::Name).toString(), shown);
        QCOMPARE(offer.data.value(Vyx::Backend::Keys::Peer).toString(), QStringLiteral("sip:alice@tavo.test"));
        m_P.aliceHangsUp(outgoing, incoming);
    }

    void aToneOnOneSideIsHeardOnTheOther()
    {
        m_P.alicePlaysTone(4);
        QString outgoing;
        QString incoming;
        if (!m_P.callRinging(&outgoing, &incoming))
            return;
        QVERIFY(m_P.bob->ask(CallsWords::Verb::Answer, incoming).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->isActive(incoming), StepMs);
        // Bob's side writes what it hears: at least a second of it at the
        // highest rate a call has (48 kHz, two channels of 16 bits).
        const QString heard = m_P.recordFiles.value(QStringLiteral("bob"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(heard).size() > 44 + 48000 * 2 * 2, 2 * StepMs);
        m_P.aliceHangsUp(outgoing, incoming);
        // Half a second or more of it, with the tone standing out of it.
        QVERIFY(hasTone(heard, ToneHz));
    }

    // Last: it stops and restarts the registrar.
    void aLostRegistrationComesBack()
    {
        m_P.open(*m_P.alice, QStringLiteral("alice"), QStringLiteral("alice-secret"), QString(), QStringLiteral("tcp"));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->linkState(), int(Protocol::LinkConnected), StepMs);
        m_Registrar.stop();
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->linkState(), int(Protocol::LinkReconnecting), 2 * StepMs);
        QVERIFY(!m_P.alice->channel->core()->isRegistered());
        const Reply refused = m_P.alice->ask(CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, "bob"}});
        QVERIFY(!refused.success);
        QString why;
        QVERIFY2(m_Registrar.restart(&why), qPrintable(why));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->linkState(), int(Protocol::LinkConnected), 3 * StepMs);
        QVERIFY(m_P.alice->channel->core()->isRegistered());
        QVERIFY(!m_P.alice->linkStates.contains(Protocol::LinkFailed));
    }

private:
    KamailioFixture m_Registrar;
    Parties m_P{&m_Registrar};
};

QTEST_GUILESS_MAIN(TestSipBackend)
#include "tst_sip_backend.moc"
