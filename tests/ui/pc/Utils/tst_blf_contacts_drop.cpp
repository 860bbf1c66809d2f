// Active calls dropped onto the team-telephony window's rows, as the drop
// handler carries them out with the sessions of a real embedded service:
// alice in a call with bob, her colleague carol (not signed in) watched.
// The refusals (two ids, a call still being set up, drops off by the
// server's value 74, a colleague without an address, hostile payloads),
// the "Transfer" question, its button ringing the colleague's line at
// property 25 or else the call address, and the question closing when the
// call ends.

#include "Dialogs/message_window.h"
#include "Utils/Windows/blf_contacts_drag_drop_handler.h"

#include "demo_world.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using Dialogs::MessageWindow;
using Utils::BlfContactsDragDropHandler;
using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::Sessions::SessionManagerBase;

// Each test gets a fresh demo world with alice, bob and frank signed in. Carol is not signed in,
// so she can only be a drop target.
class TestBlfContactsDrop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void settledCallMayBeDropped_data();
    void settledCallMayBeDropped();
    void refusals_data();
    void refusals();
    void hostilePayloadsAskNothing_data();
    void hostilePayloadsAskNothing();
    void questionNamesCallerAndColleague();
    void transferRingsTheColleaguesLine_data();
    void transferRingsTheColleaguesLine();
    void questionClosesWhenTheCallEnds();

private:
    static CommsSessionController* comms(SessionManagerBase* s) { return TestSupport::DemoWorld::comms(s); }
    void run() { m_World->run(); }
    // Looks the contact up by its call address in alice's contacts and returns -1 when there is
    // none.
    int idOf(const QString& name) const;
    Vyx::Contacts::IContact* contactOf(const QString& name) const
    {
        return m_Alice->contactsManager()->getContact(idOf(name)).data();
    }
    // Alice in a call with `name`, answered (or still ringing).
    CommunicationSession* callWith(const QString& name, bool answer = true);
    std::unique_ptr<BlfContactsDragDropHandler> handler(bool dropsAllowed)
    {
        return std::make_unique<BlfContactsDragDropHandler>(comms(m_Alice), m_Alice->contactsManager(), dropsAllowed,
                                                            Utils::WindowContext(), nullptr);
    }
    // The question's MessageWindow is the first argument of questionShown. The result is nullptr
    // when no question appeared, which is how a refusal shows up.
    MessageWindow* drop(BlfContactsDragDropHandler* h, QObject* target, const QString& payload)
    {
        QSignalSpy shown(h, &BlfContactsDragDropHandler::questionShown);
        h->handleDrop(target, payload);
        return shown.isEmpty() ? nullptr : shown.first().at(0).value<MessageWindow*>();
    }
    // Finds a button by its exact text and returns nullptr when none matches.
    static QPushButton* button(MessageWindow* box, const QString& text)
    {
        for (QAbstractButton* b : box->buttonBox()->buttons())
            if (b->text() == text)
                return qobject_cast<QPushButton*>(b);
        return nullptr;
    }

    std::unique_ptr<TestSupport::DemoWorld> m_World;
    SessionManagerBase* m_Alice = nullptr;
    QMap<QString, SessionManagerBase*> m_Others;
};

void TestBlfContactsDrop::init()
{
    m_World = std::make_unique<TestSupport::DemoWorld>();
    m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Alice);
    for (const QString& name : {QStringLiteral("bob"), QStringLiteral("frank")}) {
        m_Others.insert(name, m_World->signIn(name + QStringLiteral("@demo.tavo")));
        QVERIFY(m_Others.value(name));
    }
}

void TestBlfContactsDrop::cleanup()
{
    // Question windows left over from a test are deleted before the world goes away.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<MessageWindow*>(widget))
            delete widget;
    m_Others.clear();
    m_World.reset();
}

int TestBlfContactsDrop::idOf(const QString& name) const
{
    const Vyx::Contacts::ContactPtr contact
        = m_Alice->contactsManager()->getContactByAddress(QStringLiteral("sip:%1@demo.tavo").arg(name), false, false);
    return contact ? contact->getId() : -1;
}

// Alice places the call and the world runs. nullptr comes back when the callee is not signed in or
// has no incoming session. Otherwise the callee's newest session accepts when `answer` is set, and
// the result is alice's session with that contact.
CommunicationSession* TestBlfContactsDrop::callWith(const QString& name, bool answer)
{
    comms(m_Alice)->createCall(QStringLiteral("sip:%1@demo.tavo").arg(name));
    run();
    SessionManagerBase* other = m_Others.value(name);
    if (!other || comms(other)->getSessions().isEmpty())
        return nullptr;
    if (answer) {
        comms(other)->getSessions().last()->acceptCall();
        run();
    }
    return comms(m_Alice)->getSession(idOf(name));
}

void TestBlfContactsDrop::settledCallMayBeDropped_data()
{
    QTest::addColumn<bool>("hold");
    QTest::newRow("in a call (state 3)") << false;
    QTest::newRow("held by the user (state 7)") << true;
}

void TestBlfContactsDrop::settledCallMayBeDropped()
{
    QFETCH(bool, hold);
    CommunicationSession* atBob = callWith(QStringLiteral("bob"));
    QVERIFY(atBob && atBob->getCall());
    if (hold) {
        atBob->getCall()->hold();
        run();
        // Holding moves the call to state 7 and an answered call sits in state 3; a drop is
        // allowed in both states.
        QCOMPARE(int(atBob->getCall()->getCallState()), 7);
    } else {
        QCOMPARE(int(atBob->getCall()->getCallState()), 3);
    }
    auto h = handler(true);
    // The payload is the caller's contact id written as decimal text.
    QVERIFY(h->checkDropAllowed(contactOf(QStringLiteral("carol")), QString::number(idOf(QStringLiteral("bob")))));
}

void TestBlfContactsDrop::refusals_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("two active communications") << "two ids";
    QTest::newRow("a call still ringing") << "ringing";
    QTest::newRow("drops off (value 74)") << "drops off";
    QTest::newRow("a colleague without any address") << "no address";
    QTest::newRow("no colleague") << "no target";
    QTest::newRow("a contact without a call") << "no call";
}

void TestBlfContactsDrop::refusals()
{
    QFETCH(QString, situation);
    // In the "ringing" row the call is left unanswered; in the "drops off" row the handler is
    // built with drops disallowed.
    CommunicationSession* atBob = callWith(QStringLiteral("bob"), situation != QLatin1String("ringing"));
    QVERIFY(atBob && atBob->getCall());
    auto h = handler(situation != QLatin1String("drops off"));
    QObject* target = contactOf(QStringLiteral("carol"));
    QString payload = QString::number(idOf(QStringLiteral("bob")));
    if (situation == QLatin1String("two ids")) {
        QVERIFY(callWith(QStringLiteral("frank")));
        // Two comma-separated ids of active calls make the payload refused as a whole.
        payload += QLatin1Char(',') + QString::number(idOf(QStringLiteral("frank")));
    } else if (situation == QLatin1String("no address")) {
        // Grace is known by her phone number alone: no call address.
        const Vyx::Contacts::ContactPtr grace = m_Alice->contactsManager()->getContact(7);
        QVERIFY(grace);
        QVERIFY(grace->getProperty(Vyx::Contacts::Properties::Sip).toString().isEmpty());
        target = grace.data();
    } else if (situation == QLatin1String("no target")) {
        target = nullptr;
    } else if (situation == QLatin1String("no call")) {
        // Frank's id refers to a contact with no call to alice, so there is nothing to transfer.
        payload = QString::number(idOf(QStringLiteral("frank")));
    }
    // checkDropAllowed and handleDrop must agree: every refusal also shows no question.
    QVERIFY(!h->checkDropAllowed(target, payload));
    QVERIFY(!drop(h.get(), target, payload));
}

void TestBlfContactsDrop::hostilePayloadsAskNothing_data()
{
    QTest::addColumn<QString>("payload");
    QTest::newRow("empty") << QString();
    QTest::newRow("a comma") << QStringLiteral(",");
    QTest::newRow("an empty id") << QStringLiteral("2,,3");
    QTest::newRow("a negative id") << QStringLiteral("-2");
    QTest::newRow("a word") << QStringLiteral("abc");
    QTest::newRow("markup") << QStringLiteral("<b>2</b>");
    QTest::newRow("an id past the range") << QStringLiteral("99999999999");
    QTest::newRow("control characters") << QStringLiteral("2\n");
    // 10,001 valid-looking ids joined by commas.
    QTest::newRow("10,001 ids") << [] {
        QStringList many;
        for (int i = 1; i <= 10001; ++i)
            many << QString::number(i);
        return many.join(QLatin1Char(','));
    }();
    QTest::newRow("a huge text") << QString(200000, QLatin1Char('7'));
}

void TestBlfContactsDrop::hostilePayloadsAskNothing()
{
    QFETCH(QString, payload);
    // Bob's call is real and answered, so only the payload can cause the refusal.
    QVERIFY(callWith(QStringLiteral("bob")));
    auto h = handler(true);
    QVERIFY(!h->checkDropAllowed(contactOf(QStringLiteral("carol")), payload));
    QVERIFY(!drop(h.get(), contactOf(QStringLiteral("carol")), payload));
}

void TestBlfContactsDrop::questionNamesCallerAndColleague()
{
    QVERIFY(callWith(QStringLiteral("bob")));
    auto h = handler(true);
    QPointer<MessageWindow> box
        = drop(h.get(), contactOf(QStringLiteral("carol")), QString::number(idOf(QStringLiteral("bob"))));
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Transfer"));
    bool found = false;
    for (QLabel* label : box->findChildren<QLabel*>())
        found = found || label->text() == QStringLiteral("Do you want to transfer Bob Baker to Carol Chen?");
    QVERIFY(found);
    QStringList texts;
    for (QAbstractButton* b : box->buttonBox()->buttons())
        texts << b->text();
    // Sorted so the test does not depend on the order of buttons in the box.
    texts.sort();
    QCOMPARE(texts, (QStringList{"Cancel", "Transfer"}));
    // Transfer is not the default button.
    QVERIFY(!button(box, QStringLiteral("Transfer"))->isDefault());
}

void TestBlfContactsDrop::transferRingsTheColleaguesLine_data()
{
    QTest::addColumn<QString>("property25");
    QTest::addColumn<int>("ringingLine");
    // Carol is 3, erin 5 in the demo directory.
    QTest::newRow("property 25 empty: the call address") << QString() << 3;
    QTest::newRow("blank property 25: the call address") << QStringLiteral("   ") << 3;
    QTest::newRow("property 25 set") << QStringLiteral("sip:erin@demo.tavo") << 5;
}

void TestBlfContactsDrop::transferRingsTheColleaguesLine()
{
    QFETCH(QString, property25);
    QFETCH(int, ringingLine);
    Vyx::Contacts::IContact* carol = contactOf(QStringLiteral("carol"));
    QVERIFY(carol);
    carol->setProperty(Vyx::Contacts::Properties::Key(25), property25);
    QVERIFY(callWith(QStringLiteral("bob")));
    auto h = handler(true);
    QPointer<MessageWindow> box = drop(h.get(), carol, QString::number(idOf(QStringLiteral("bob"))));
    QVERIFY(box);
    QPushButton* transfer = button(box, QStringLiteral("Transfer"));
    QVERIFY(transfer);
    // Clicking Transfer, running the world and advancing 300 ms lets the transfer finish; the
    // question then closes by itself.
    QTest::mouseClick(transfer, Qt::LeftButton);
    run();
    // The network completes a blind transfer after 300 ms.
    m_World->service()->scheduler()->advance(300);
    run();
    QTRY_VERIFY(!box);
    // The chosen line is in state 3 in the world.
    QCOMPARE(m_World->service()->world().lineState(ringingLine), 3);
    // Alice is out of the call.
    for (const Vyx::Service::WorldObject& object : m_World->service()->world().objects())
        QVERIFY(object.kind != QLatin1String("call") || object.account != QLatin1String("alice@demo.tavo"));
}

void TestBlfContactsDrop::questionClosesWhenTheCallEnds()
{
    QVERIFY(callWith(QStringLiteral("bob")));
    auto h = handler(true);
    QPointer<MessageWindow> box
        = drop(h.get(), contactOf(QStringLiteral("carol")), QString::number(idOf(QStringLiteral("bob"))));
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    // Bob hangs up from his side while the question is open; the box closes on its own.
    comms(m_Others.value(QStringLiteral("bob")))->getSessions().last()->endCall();
    run();
    QTRY_VERIFY(!box);
    QCOMPARE(m_World->service()->world().lineState(3), 2);
}

QTEST_MAIN(TestBlfContactsDrop)
#include "tst_blf_contacts_drop.moc"
