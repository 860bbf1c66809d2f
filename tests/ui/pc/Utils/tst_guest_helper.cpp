// The guests waiting at the user's rooms as the main window's documents
// read them ("guestHelper"): the count goes up as guests knock (names with
// markup and other scripts counted like any), down as they are admitted or
// turned away; answers for guests nobody knows leave it; without a my-room
// controller it stays 0.

#include "Utils/guest_helper.h"

#include "demo_session.h"

#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Service/Script.h>

#include <QSignalSpy>
#include <QtTest>

class TestGuestHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void countFollowsTheGuests_data();
    void countFollowsTheGuests();
    void withoutControllerNone();

private:
    TestSupport::DemoSignIn m_Demo;
};

void TestGuestHelper::initTestCase()
{
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session && m_Demo.session->myroomController());
}

void TestGuestHelper::countFollowsTheGuests_data()
{
    QTest::addColumn<QStringList>("knock");  // guests who knock
    QTest::addColumn<QStringList>("admit");  // then admitted
    QTest::addColumn<QStringList>("refuse"); // then turned away
    QTest::addColumn<int>("count");
    QTest::newRow("nobody") << QStringList() << QStringList() << QStringList() << 0;
    QTest::newRow("two knock") << QStringList{"Gus", "Gina"} << QStringList() << QStringList() << 2;
    QTest::newRow("one admitted") << QStringList{"Gus", "Gina"} << QStringList{"Gus"} << QStringList() << 1;
    QTest::newRow("both answered") << QStringList{"Gus", "Gina"} << QStringList{"Gus"} << QStringList{"Gina"} << 0;
    QTest::newRow("markup and bidirectional names")
        << QStringList{"<b>Gus</b>", QStringLiteral("\u202Eanig")} << QStringList() << QStringList() << 2;
    QTest::newRow("an answer for nobody") << QStringList{"Gus"} << QStringList{"Nobody"} << QStringList() << 1;
}

void TestGuestHelper::countFollowsTheGuests()
{
    QFETCH(QStringList, knock);
    QFETCH(QStringList, admit);
    QFETCH(QStringList, refuse);
    QFETCH(int, count);
    const QString room = QStringLiteral("myroom-alice@rooms.demo.tavo");
    Vyx::MyRoom::Controller* rooms = m_Demo.session->myroomController();
    Utils::GuestHelper helper(rooms, nullptr);
    QCOMPARE(helper.pendingGuestsCount(), 0);
    QSignalSpy changed(&helper, &Utils::GuestHelper::myroomPendingGuestsCountChanged);
    Vyx::Service::Script script(m_Demo.service);
    for (const QString& name : knock) {
        QString error;
        QVERIFY2(script.run(QStringLiteral("@alice guest-knocks %1 \"%2\"").arg(room, name), nullptr, &error),
                 qPrintable(error));
        m_Demo.service->scheduler()->runUntilIdle();
    }
    QCOMPARE(helper.pendingGuestsCount(), knock.size());
    for (const QString& name : admit)
        rooms->admitGuest(room, name);
    for (const QString& name : refuse)
        rooms->refuseGuest(room, name);
    m_Demo.service->scheduler()->runUntilIdle();
    QCOMPARE(helper.pendingGuestsCount(), count);
    QCOMPARE(helper.property("myroomPendingGuestsCount").toInt(), count);
    QCOMPARE(changed.isEmpty(), knock.isEmpty());
    // Those still waiting are answered for the next row.
    for (const QString& name : rooms->waitingGuests(room))
        rooms->refuseGuest(room, name);
    m_Demo.service->scheduler()->runUntilIdle();
    QCOMPARE(helper.pendingGuestsCount(), 0);
}

void TestGuestHelper::withoutControllerNone()
{
    Utils::GuestHelper helper(nullptr, nullptr);
    QCOMPARE(helper.pendingGuestsCount(), 0);
}

QTEST_MAIN(TestGuestHelper)
#include "tst_guest_helper.moc"
