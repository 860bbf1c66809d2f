// The session's location service against the embedded service: made with
// the session, over the session's presence controller; it counts the own
// locations the program publishes while it runs and ends once, after which
// nothing more is taken.

#include "demo_world.h"

#include <Vyx/Presence/LocationService.h>
#include <Vyx/Presence/PresenceController.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QSignalSpy>
#include <QtTest>

using Vyx::Presence::LocationService;

class TestLocationService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void madeWithTheSession();
    void ownLocationsUntilTheEnd_data();
    void ownLocationsUntilTheEnd();
    void withoutSource();

private:
    std::unique_ptr<TestSupport::DemoWorld> m_World;
};

void TestLocationService::init()
{
    m_World = std::make_unique<TestSupport::DemoWorld>();
}

void TestLocationService::cleanup()
{
    m_World.reset();
}

void TestLocationService::madeWithTheSession()
{
    Vyx::Sessions::SessionManagerBase* alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    LocationService* service = alice->locationService();
    QVERIFY(service);
    QCOMPARE(service->parent(), alice);
    QCOMPARE(service->source(), alice->locationSource());
    QVERIFY(service->isInitialized());
    QCOMPARE(service->ownLocationChanges(), 0);
}

void TestLocationService::ownLocationsUntilTheEnd_data()
{
    // What reaches the service, in order ("own": a published own location,
    // "end": the session closes), and what it has then.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("counted");
    QTest::addColumn<int>("ends");
    QTest::newRow("nothing") << QStringList{} << 0 << 0;
    QTest::newRow("two own locations") << QStringList{"own", "own"} << 2 << 0;
    QTest::newRow("one, then the end") << QStringList{"own", "end"} << 1 << 1;
    QTest::newRow("after the end, ignored") << QStringList{"own", "end", "own", "own"} << 1 << 1;
    QTest::newRow("ended twice: told once") << QStringList{"end", "end", "own"} << 0 << 1;
}

void TestLocationService::ownLocationsUntilTheEnd()
{
    QFETCH(QStringList, events);
    QFETCH(int, counted);
    QFETCH(int, ends);
    Vyx::Sessions::SessionManagerBase* alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    LocationService* service = alice->locationService();
    QVERIFY(service);
    QSignalSpy ended(service, &LocationService::uninitialized);
    for (const QString& event : events) {
        if (event == QLatin1String("own"))
            service->ownLocationChanged();
        else
            service->uninitialize();
    }
    QCOMPARE(service->ownLocationChanges(), counted);
    QCOMPARE(ended.count(), ends);
    QCOMPARE(service->isInitialized(), ends == 0);
    // Ended, it lets go of its source.
    QCOMPARE(service->source() == nullptr, ends > 0);
}

void TestLocationService::withoutSource()
{
    LocationService service(nullptr);
    QVERIFY(service.isInitialized());
    QCOMPARE(service.source(), nullptr);
    service.ownLocationChanged();
    QCOMPARE(service.ownLocationChanges(), 1);
    service.uninitialize();
    QVERIFY(!service.isInitialized());
}

QTEST_GUILESS_MAIN(TestLocationService)
#include "tst_location_service.moc"
