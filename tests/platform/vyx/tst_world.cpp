// The service's world and its first areas: two clients on one service see
// each other's presence, the world outlives a session, the contact list
// model follows the roster, and the envelope answers from the event loop.

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Contacts::ContactPtr;
using Vyx::Models::ContactListModel;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

namespace {

Vyx::Utils::Credentials::UserCredentials credentialsFor(const QString& user)
{
    Vyx::Utils::Credentials::CredentialsData data(user);
    data.setPassword(user.section(QLatin1Char('@'), 0, 0));
    Vyx::Utils::Credentials::UserCredentials credentials;
    credentials.setCredentials(2, data);
    return credentials;
}

// The rows of a contact list as "group:Name" and "Name=presence".
QStringList rowsOf(const QAbstractItemModel* model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(ContactListModel::ItemTypeRole).toInt() == 0)
            rows.append(QStringLiteral("group:") + index.data().toString());
        else
            rows.append(QStringLiteral("%1=%2").arg(index.data().toString()).arg(index.data(ContactListModel::PresenceStateRole).toInt()));
    }
    return rows;
}

} // namespace

class TestWorld : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void twoClientsSeeEachOther();
    void contactListFollowsTheRoster();
    void worldOutlivesTheSession();
    void envelopeAnswersLaterAndRefusesNonsense_data();
    void envelopeAnswersLaterAndRefusesNonsense();
    void lookupsByIdAddressAndMatch_data();
    void lookupsByIdAddressAndMatch();
    void profilesPlayCallsAndChats_data();
    void profilesPlayCallsAndChats();
    void presenceScheduleRunsOnTheDrivenClock();
    void errorAndCloseAreSeparateEvents();

private:
    Vyx::Client* newClient();
    SessionManagerBase* signIn(Vyx::Client* client, const QString& user);

    Vyx::Service::ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    QList<Vyx::Client*> m_Clients;
};

void TestWorld::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this, m_Clock);
}

void TestWorld::cleanup()
{
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Service;
    delete m_Clock;
}

Vyx::Client* TestWorld::newClient()
{
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    return client;
}

SessionManagerBase* TestWorld::signIn(Vyx::Client* client, const QString& user)
{
    if (!client->signin(credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    m_Service->scheduler()->runUntilIdle();
    SessionManagerBase* session = client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

void TestWorld::twoClientsSeeEachOther()
{
    Vyx::Client* aliceClient = newClient();
    Vyx::Client* bobClient = newClient();
    SessionManagerBase* alice = signIn(aliceClient, QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(bobClient, QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    QVERIFY(bob->contactsManager()->rosterReceived());
    const ContactPtr aliceAtBob = bob->contactsManager()->getContactByAddress(QStringLiteral("sip:alice@demo.tavo"), false, false);
    QVERIFY(aliceAtBob);
    QCOMPARE(aliceAtBob->getPresence()->internalPresence(), 10);
    QAbstractItemModel* bobsList = bob->contactsManager()->getModel(Vyx::Contacts::Contacts::ContactListModel);
    QAbstractItemModelTester tester(bobsList, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(bobsList, &QAbstractItemModel::dataChanged);

    // Alice chooses Away with a text: Bob's list shows it, after the event loop.
    Vyx::Presence::PresenceData* own = alice->contactsManager()->ownContact()->getPresence();
    own->publishInternalPresence(5, true);
    own->setStatusText(QStringLiteral("Lunch"));
    QCOMPARE(aliceAtBob->getPresence()->internalPresence(), 10);
    QCOMPARE(own->internalPresence(), 10); // her own shows it when the service confirms
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(own->internalPresence(), 5);
    QVERIFY(own->isManual());
    QCOMPARE(aliceAtBob->getPresence()->internalPresence(), 5);
    QCOMPARE(aliceAtBob->getPresence()->statusText(), QStringLiteral("Lunch"));
    QVERIFY(!changed.isEmpty());
    QVERIFY(rowsOf(bobsList).contains(QStringLiteral("Alice Archer=5")));
    QVERIFY(!rowsOf(bobsList).contains(QStringLiteral("Alice Archer=10")));

    // A contact of no roster of Bob's changes: Bob hears nothing of it.
    changed.clear();
    QSignalSpy bobEvents(bob->channel(), &Vyx::Backend::Channel::eventReceived);
    Vyx::Service::Script script(m_Service);
    QCOMPARE(script.setPresence(QStringLiteral("erin"), 17), 1); // only Alice watches Erin
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(bobEvents.count(), 0);
    QCOMPARE(alice->contactsManager()->getContact(5)->getPresence()->internalPresence(), 17);
}

void TestWorld::contactListFollowsTheRoster()
{
    SessionManagerBase* alice = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    Vyx::Contacts::Contacts* contacts = alice->contactsManager().data();
    QAbstractItemModel* list = contacts->getModel(Vyx::Contacts::Contacts::ContactListModel);
    QAbstractItemModel* groups = contacts->getModel(Vyx::Contacts::Contacts::GroupsModel);
    QVERIFY(list && groups);
    QVERIFY(!contacts->getModel(77));
    QAbstractItemModelTester listTester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester groupsTester(groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(rowsOf(list), (QStringList{QStringLiteral("group:Favorites"), QStringLiteral("group:Team"),
                                        QStringLiteral("Bob Baker=10"), QStringLiteral("Carol Chen=5"),
                                        QStringLiteral("Dave Dunn=17"), QStringLiteral("group:Friends"),
                                        QStringLiteral("Erin Ellis=2"), QStringLiteral("Frank Fischer=10"),
                                        QStringLiteral("group:External"), QStringLiteral("Grace Green=2"),
                                        QStringLiteral("group:All Contacts"), QStringLiteral("Help Desk=10")}));
    // The roles the windows read.
    const QModelIndex header = list->index(1, 0);
    const QModelIndex bob = list->index(2, 0);
    QCOMPARE(header.data(317).toInt(), 0);
    QVERIFY(!(list->flags(header) & Qt::ItemIsSelectable));
    QCOMPARE(header.data(327).value<QObject*>(), static_cast<QObject*>(nullptr));
    QCOMPARE(bob.data(317).toInt(), 1);
    QCOMPARE(bob.data(296).toInt(), 2);
    QCOMPARE(bob.data(314).toBool(), true);
    QCOMPARE(bob.data(327).value<QObject*>(), static_cast<QObject*>(contacts->getContact(2).data()));
    QVERIFY(list->flags(bob) & Qt::ItemIsSelectable);
    QCOMPARE(list->roleNames().value(327), QByteArray("contact"));

    // Groups and favourites through the service, with their signals.
    QSignalSpy added(contacts, &Vyx::Contacts::Contacts::groupAdded);
    QSignalSpy removed(contacts, &Vyx::Contacts::Contacts::groupRemoved);
    contacts->addGroup(QStringLiteral("Project Blue"));
    contacts->setFavourite(contacts->getContact(6), true);
    QCOMPARE(added.count(), 0);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(added.count(), 1);
    const auto group = added.first().first().value<Vyx::Contacts::GroupPtr>();
    QCOMPARE(group->getName(), QStringLiteral("Project Blue"));
    QCOMPARE(rowsOf(list).mid(0, 2), (QStringList{QStringLiteral("group:Favorites"), QStringLiteral("Frank Fischer=10")}));
    QVERIFY(rowsOf(list).contains(QStringLiteral("group:Project Blue")));
    QCOMPARE(groups->rowCount(), 6);
    contacts->removeGroup(group);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(removed.count(), 1);
    QVERIFY(!rowsOf(list).contains(QStringLiteral("group:Project Blue")));
    QCOMPARE(groups->rowCount(), 5);
}

void TestWorld::worldOutlivesTheSession()
{
    Vyx::Client* client = newClient();
    SessionManagerBase* alice = signIn(client, QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    alice->contactsManager()->ownContact()->getPresence()->publishInternalPresence(17, true);
    alice->contactsManager()->ownContact()->getPresence()->setStatusText(QStringLiteral("Writing"));
    alice->contactsManager()->addGroup(QStringLiteral("Later"));
    m_Service->scheduler()->runUntilIdle();
    client->signout();
    m_Service->scheduler()->runUntilIdle();
    QVERIFY(!client->currentSession());

    SessionManagerBase* again = signIn(client, QStringLiteral("alice@demo.tavo"));
    QVERIFY(again);
    QCOMPARE(again->contactsManager()->ownContact()->getPresence()->internalPresence(), 17);
    QCOMPARE(again->contactsManager()->ownContact()->getPresence()->statusText(), QStringLiteral("Writing"));
    QVERIFY(again->contactsManager()->getGroup(4));
    QCOMPARE(again->contactsManager()->getGroup(4)->getName(), QStringLiteral("Later"));
}

void TestWorld::envelopeAnswersLaterAndRefusesNonsense_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<bool>("success");
    QTest::newRow("publish") << "presence" << "publish" << "" << QVariantMap{{"state", 17}} << true;
    QTest::newRow("presence out of range") << "presence" << "publish" << "" << QVariantMap{{"state", 20}} << false;
    QTest::newRow("presence as text") << "presence" << "publish" << "" << QVariantMap{{"state", "busy"}} << false;
    QTest::newRow("unknown verb") << "presence" << "explode" << "" << QVariantMap() << false;
    QTest::newRow("unknown area") << "weather" << "get" << "" << QVariantMap() << false;
    QTest::newRow("group without name") << "contacts" << "add-group" << "" << QVariantMap{{"name", "   "}} << false;
    QTest::newRow("huge group name") << "contacts" << "add-group" << "" << QVariantMap{{"name", QString(5000, 'x')}} << false;
    QTest::newRow("markup group name") << "contacts" << "add-group" << "" << QVariantMap{{"name", "<b>x</b>\t\n"}} << true;
    QTest::newRow("unknown group") << "contacts" << "remove-group" << "g99" << QVariantMap() << false;
    QTest::newRow("favourite not on roster") << "contacts" << "add-favourite" << "1" << QVariantMap() << false;
    QTest::newRow("hang up unknown call") << "calls" << "hang-up" << "call-77" << QVariantMap() << false;
    QTest::newRow("call without address") << "calls" << "place" << "" << QVariantMap() << false;
}

void TestWorld::envelopeAnswersLaterAndRefusesNonsense()
{
    QFETCH(QString, area);
    QFETCH(QString, verb);
    QFETCH(QString, target);
    QFETCH(QVariantMap, arguments);
    QFETCH(bool, success);
    SessionManagerBase* alice = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QList<Vyx::Backend::Reply> replies;
    const quint64 id = alice->channel()->request(area, verb, target, arguments, this,
                                                 [&replies](const Vyx::Backend::Reply& reply) { replies.append(reply); });
    QVERIFY(id > 0);
    QVERIFY(replies.isEmpty()); // never inside the call
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().id, id);
    QCOMPARE(replies.first().success, success);
    QCOMPARE(replies.first().error.isEmpty(), success);
}

void TestWorld::lookupsByIdAddressAndMatch_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("id");
    QTest::newRow("sip") << "sip:bob@demo.tavo" << 2;
    QTest::newRow("letter case") << "SIP:Bob@Demo.Tavo" << 2;
    QTest::newRow("display name and parameters") << "\"Bob\" <sip:bob@demo.tavo;transport=tls>" << 2;
    QTest::newRow("im address") << "bob@demo.tavo" << 2;
    QTest::newRow("phone with blanks") << "tel:+1 555 0103" << 3;
    QTest::newRow("percent-encoded") << "sip:bob%40demo.tavo" << 2;
    QTest::newRow("unknown") << "sip:nobody@demo.tavo" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("control characters") << "\x01\x02" << -1;
}

void TestWorld::lookupsByIdAddressAndMatch()
{
    QFETCH(QString, address);
    QFETCH(int, id);
    SessionManagerBase* alice = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    Vyx::Contacts::Contacts* contacts = alice->contactsManager().data();
    const ContactPtr found = contacts->getMatchingContact(address, false, true);
    QCOMPARE(found ? found->getId() : -1, id);
    if (found) {
        QCOMPARE(contacts->getContact(id), found);
        QCOMPARE(contacts->getContactEntry(found.data()), found);
    }
    QCOMPARE(contacts->ownContact()->getId(), 0);
    QCOMPARE(contacts->ownContact()->getName(), QStringLiteral("Alice Archer"));
    QVERIFY(contacts->ownContact()->isUnremovable());
}

void TestWorld::profilesPlayCallsAndChats_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("answers") << "sip:helpdesk@demo.tavo" << 500 << "state active";
    QTest::newRow("busy") << "sip:carol@demo.tavo" << 500 << "ended busy";
    QTest::newRow("declines") << "sip:dave@demo.tavo" << 1500 << "ended declined";
    QTest::newRow("voice mail") << "sip:erin@demo.tavo" << 2000 << "diverted voicemail";
}

void TestWorld::profilesPlayCallsAndChats()
{
    QFETCH(QString, to);
    QFETCH(int, after);
    QFETCH(QString, outcome);
    SessionManagerBase* alice = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QStringList seen;
    connect(alice->channel(), &Vyx::Backend::Channel::eventReceived, this, [&seen](const Vyx::Backend::Event& event) {
        if (event.area != QLatin1String("calls"))
            return;
        const QVariantMap& d = event.data;
        seen.append(QStringLiteral("%1 %2").arg(event.kind,
                                                d.value(QStringLiteral("state")).toString() + d.value(QStringLiteral("reason")).toString()
                                                    + d.value(QStringLiteral("to")).toString()));
    });
    alice->channel()->request(QStringLiteral("calls"), QStringLiteral("place"), QString(), {{QStringLiteral("to"), to}});
    m_Service->scheduler()->advance(after - 1);
    QCOMPARE(seen, QStringList{QStringLiteral("outgoing ") + to});
    m_Service->scheduler()->advance(1);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.last(), outcome);

    // The same world answers chat messages of parties with a reply.
    QList<Vyx::Backend::Event> messages;
    connect(alice->channel(), &Vyx::Backend::Channel::eventReceived, this, [&messages](const Vyx::Backend::Event& event) {
        if (event.area == QLatin1String("chats"))
            messages.append(event);
    });
    alice->channel()->request(QStringLiteral("chats"), QStringLiteral("send"), QString(),
                              {{QStringLiteral("to"), QStringLiteral("sip:frank@demo.tavo")}, {QStringLiteral("text"), QStringLiteral("Hi")}});
    m_Service->scheduler()->advance(1500);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().data.value(QStringLiteral("text")).toString(), QStringLiteral("Thanks, I will look at it today."));
    QVERIFY(messages.first().objectId.startsWith(QLatin1String("chat-")));
}

void TestWorld::presenceScheduleRunsOnTheDrivenClock()
{
    SessionManagerBase* alice = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    Vyx::Presence::PresenceData* grace = alice->contactsManager()->getContact(7)->getPresence();
    QCOMPARE(grace->internalPresence(), 2);
    m_Service->scheduler()->advance(19999);
    QCOMPARE(grace->internalPresence(), 2);
    m_Service->scheduler()->advance(1);
    QCOMPARE(grace->internalPresence(), 5);
    QCOMPARE(grace->statusText(), QStringLiteral("Back in five"));
    m_Service->scheduler()->advance(40000);
    QCOMPARE(grace->internalPresence(), 10);
    m_Service->scheduler()->advance(20000);
    QCOMPARE(grace->internalPresence(), 5); // round and round
    // The world's own schedule is no reply the service still owes.
    QCOMPARE(m_Service->scheduler()->pendingCount(), 0);
}

void TestWorld::errorAndCloseAreSeparateEvents()
{
    Vyx::Client* client = newClient();
    SessionManagerBase* alice = signIn(client, QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QStringList seen;
    connect(client, &Vyx::Client::sessionError, this, [&seen] { seen.append(QStringLiteral("error")); });
    connect(client, &Vyx::Client::sessionClosed, this, [&seen] { seen.append(QStringLiteral("closed")); });
    Vyx::Service::Timing timing = m_Service->timing();
    timing.reconnect = 3000;
    m_Service->setTiming(timing);
    Vyx::Service::Script script(m_Service);
    QCOMPARE(script.dropConnection(false), 1);
    m_Service->scheduler()->runUntilIdle();
    QVERIFY(seen.isEmpty());
    m_Clock->advance(3000);
    // One event at a time: the error alone, then the close.
    while (seen.isEmpty() && m_Service->scheduler()->runOne()) {
    }
    QCOMPARE(seen, QStringList{QStringLiteral("error")});
    QVERIFY(m_Service->scheduler()->runOne());
    QCOMPARE(seen, (QStringList{QStringLiteral("error"), QStringLiteral("closed")}));
}

QTEST_GUILESS_MAIN(TestWorld)
#include "tst_world.moc"
