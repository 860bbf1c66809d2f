// The service's world and its first areas: two clients on one service see
// each other's presence, the world outlives a session, the contact list
// model follows the roster, and the envelope answers from the event loop.

#include "demo_credentials.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Presence/PresenceController.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Service/Areas/ContactsArea.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QAbstractItemModelTester>

#include <memory>
#include <QMetaObject>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Contacts::ContactPtr;
using Vyx::Models::ContactListModel;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

namespace {

using TestSupport::credentialsFor;

// The rows of a contact list as "group:Name" and "Name=presence".
QStringList rowsOf(const QAbstractItemModel* model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // Rows whose item type is 0 are written as group headers and every other row as a contact
        // with its presence state, so the order of headers and members can be compared as one
        // string list.
        if (index.data(ContactListModel::ItemTypeRole).toInt() == 0)
            rows.append(QStringLiteral("group:") + index.data().toString());
        else
            rows.append(QStringLiteral("%1=%2")
                            .arg(index.data().toString())
                            .arg(index.data(ContactListModel::PresenceStateRole).toInt()));
    }
    return rows;
}

} // namespace

// init() gives each test function a fresh manual clock and service. cleanup() deletes them
// together with every client made by newClient(), so no world state carries from one test to the
// next.
class TestWorld : public QObject
{
    Q_OBJECT

private slots:
    // An object's events carry its session and peer beside their own data,
    // which they keep; an object without them gives empty values.
    void eventsCarryTheObjectsSessionAndPeer_data()
    {
        QTest::addColumn<QVariantMap>("objectData");
        QTest::addColumn<QVariantMap>("eventData");
        QTest::addColumn<QVariantMap>("expected");
        using Vyx::Backend::Keys::Peer;
        using Vyx::Backend::Keys::Session;
        QTest::newRow("both, with data") << QVariantMap{{Session, "s1"}, {Peer, "bob"}, {"other", 1}}
                                         << QVariantMap{{"to", "123"}}
                                         << QVariantMap{{Session, "s1"}, {Peer, "bob"}, {"to", "123"}};
        // The object's session and peer win over a session already present in the event data.
        QTest::newRow("event data replaced")
            << QVariantMap{{Session, "s2"}, {Peer, "carol"}} << QVariantMap{{Session, "stale"}}
            << QVariantMap{{Session, "s2"}, {Peer, "carol"}};
        // Even with no session or peer in the object, the expected map holds both keys with
        // invalid values instead of leaving them out.
        QTest::newRow("neither") << QVariantMap() << QVariantMap{{"x", true}}
                                 << QVariantMap{{Session, QVariant()}, {Peer, QVariant()}, {"x", true}};
    }

    void eventsCarryTheObjectsSessionAndPeer()
    {
        QFETCH(QVariantMap, objectData);
        QFETCH(QVariantMap, eventData);
        QFETCH(QVariantMap, expected);
        // Only id and data are set; the other members of WorldObject keep their defaults.
        Vyx::Service::WorldObject object;
        object.id = QStringLiteral("call-1");
        object.data = objectData;
        QCOMPARE(Vyx::Service::withSession(object, eventData), expected);
    }

    void init();
    void cleanup();

    void twoClientsSeeEachOther();
    void contactListFollowsTheRoster();
    void worldOutlivesTheSession();
    void presenceRequestsWaitForTheAnswer();
    void rosterArrivesInSlicesUnderTheTester();
    void envelopeAnswersLaterAndRefusesNonsense_data();
    void envelopeAnswersLaterAndRefusesNonsense();
    void lookupsByIdAddressAndMatch_data();
    void lookupsByIdAddressAndMatch();
    void profilesPlayCallsAndChats_data();
    void profilesPlayCallsAndChats();
    void presenceScheduleRunsOnTheDrivenClock();
    void everyRosterContactHasAProfile();
    void errorAndCloseAreSeparateEvents();
    void hostileEventsChangeNothingBad_data();
    void hostileEventsChangeNothingBad();
    void oneContactOneRow_data();
    void oneContactOneRow();
    void signaturesTheProgramConnectsTo_data();
    void signaturesTheProgramConnectsTo();

private:
    // Clients made here are kept in m_Clients and deleted by cleanup().
    Vyx::Client* newClient();
    // Returns the signed-in session, or null, after the scheduler has run all pending work.
    SessionManagerBase* signIn(Vyx::Client* client, const QString& user);

    // A manual clock is used so that timed service behaviour moves only when a test advances it.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    QList<Vyx::Client*> m_Clients;
};

void TestWorld::init()
{
    // The clock is made first because the service is handed it. cleanup() deletes the service
    // before the clock, so the clock outlives anything that reads it.
    m_Clock = new Vyx::Service::ManualClock(this);
    // The built-in demo data and immediate timing give every test the same accounts and rosters.
    // Both objects have the test object as parent, but that object lives for the whole run, so
    // cleanup() deletes them explicitly.
    m_Service = new Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this, m_Clock);
}

void TestWorld::cleanup()
{
    // Clients are deleted before the service they were made with.
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Service;
    delete m_Clock;
}

Vyx::Client* TestWorld::newClient()
{
    // The client has no parent and uses the test's service as its backend.
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    return client;
}

SessionManagerBase* TestWorld::signIn(Vyx::Client* client, const QString& user)
{
    // If signin refuses at once, no session is looked for and the caller gets null.
    if (!client->signin(credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    // Sign-in completes only through scheduled work, so the session is checked after the scheduler
    // has run until nothing is left.
    m_Service->scheduler()->runUntilIdle();
    SessionManagerBase* session = client->currentSession();
    // A session that exists but is not signed in counts as failure, so callers need to test only
    // one pointer.
    return session && session->isSignedIn() ? session : nullptr;
}

void TestWorld::twoClientsSeeEachOther()
{
    Vyx::Client* aliceClient = newClient();
    Vyx::Client* bobClient = newClient();
    // Alice signs in before Bob, so Bob's roster arrives with her presence already in the world.
    SessionManagerBase* alice = signIn(aliceClient, QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(bobClient, QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    QVERIFY(bob->contactsManager()->rosterReceived());
    const ContactPtr aliceAtBob
        = bob->contactsManager()->getContactByAddress(QStringLiteral("sip:alice@demo.tavo"), false, false);
    QVERIFY(aliceAtBob);
    // Before she changes anything, Bob sees Alice with the state the world holds for her, 10.
    QCOMPARE(aliceAtBob->getPresence()->internalPresence(), 10);
    QAbstractItemModel* bobsList = bob->contactsManager()->getModel(Vyx::Contacts::Contacts::ContactListModel);
    // From here on the tester checks every signal Bob's list emits and fails the test on any
    // inconsistent one.
    QAbstractItemModelTester tester(bobsList, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(bobsList, &QAbstractItemModel::dataChanged);

    // Alice chooses Away with a text: Bob's list shows it, after the event loop.
    Vyx::Presence::PresenceData* own = alice->contactsManager()->ownContact()->getPresence();
    own->publishInternalPresence(5, true);
    own->setStatusText(QStringLiteral("Lunch"));
    // Inside the calls neither Bob's copy nor Alice's own changes; both wait for the scheduler.
    QCOMPARE(aliceAtBob->getPresence()->internalPresence(), 10);
    QCOMPARE(own->internalPresence(), 10); // her own shows it when the service confirms
    // Running the scheduler delivers the publish and the status text to the service, and the
    // resulting events to both sessions.
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(own->internalPresence(), 5);
    QVERIFY(own->isManual());
    QCOMPARE(aliceAtBob->getPresence()->internalPresence(), 5);
    QCOMPARE(aliceAtBob->getPresence()->statusText(), QStringLiteral("Lunch"));
    QVERIFY(!changed.isEmpty());
    // Together with the next check this shows Alice's row now carries 5 and no row with her old
    // value is left.
    QVERIFY(rowsOf(bobsList).contains(QStringLiteral("Alice Archer=5")));
    QVERIFY(!rowsOf(bobsList).contains(QStringLiteral("Alice Archer=10")));

    // A contact of no roster of Bob's changes: Bob hears nothing of it.
    changed.clear();
    // The spy is attached only now, so events caused by Alice's change above are not counted.
    QSignalSpy bobEvents(bob->channel(), &Vyx::Backend::Channel::eventReceived);
    Vyx::Service::Script script(m_Service);
    QCOMPARE(script.setPresence(QStringLiteral("erin"), 17), 1); // only Alice watches Erin
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(bobEvents.count(), 0);
    // Alice's contact 5 got the new state in the same run in which Bob received no event at all.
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
    // An unknown model number gives null, not a model.
    QVERIFY(!contacts->getModel(77));
    QAbstractItemModelTester listTester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester groupsTester(groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The expected rows show the layout: a header for each group, each followed by its members,
    // with Favorites first even while it has no members, and All Contacts last.
    QCOMPARE(rowsOf(list), (QStringList{QStringLiteral("group:Favorites"), QStringLiteral("group:Team"),
                                        QStringLiteral("Bob Baker=10"), QStringLiteral("Carol Chen=5"),
                                        QStringLiteral("Dave Dunn=17"), QStringLiteral("group:Friends"),
                                        QStringLiteral("Erin Ellis=2"), QStringLiteral("Frank Fischer=10"),
                                        QStringLiteral("group:External"), QStringLiteral("Grace Green=2"),
                                        QStringLiteral("group:All Contacts"), QStringLiteral("Help Desk=10")}));
    // The roles the windows read.
    const QModelIndex header = list->index(1, 0);
    const QModelIndex bob = list->index(2, 0);
    // Raw role numbers are read here, as the windows read them.
    QCOMPARE(header.data(317).toInt(), 0);
    QVERIFY(!(list->flags(header) & Qt::ItemIsSelectable));
    // Headers give a null object for role 327, so code that takes the contact from a row must
    // handle null.
    QCOMPARE(header.data(327).value<QObject*>(), static_cast<QObject*>(nullptr));
    QCOMPARE(bob.data(317).toInt(), 1);
    QCOMPARE(bob.data(296).toInt(), 2);
    QCOMPARE(bob.data(314).toBool(), true);
    // Role 327 gives the same object the contacts manager holds for id 2.
    QCOMPARE(bob.data(327).value<QObject*>(), static_cast<QObject*>(contacts->getContact(2).data()));
    QVERIFY(list->flags(bob) & Qt::ItemIsSelectable);
    // The role name "contact" is the name under which role 327 is exposed to the windows.
    QCOMPARE(list->roleNames().value(327), QByteArray("contact"));

    // Groups and favourites through the service, with their signals.
    QSignalSpy added(contacts, &Vyx::Contacts::Contacts::groupAdded);
    QSignalSpy removed(contacts, &Vyx::Contacts::Contacts::groupRemoved);
    contacts->addGroup(QStringLiteral("Project Blue"));
    contacts->setFavourite(contacts->getContact(6), true);
    // Both requests go to the service, and the signal waits for its answer, so nothing has been
    // added before the scheduler runs.
    QCOMPARE(added.count(), 0);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(added.count(), 1);
    // The signal's first argument carries the new group as a GroupPtr.
    const auto group = added.first().first().value<Vyx::Contacts::GroupPtr>();
    QCOMPARE(group->getName(), QStringLiteral("Project Blue"));
    // The contact made a favourite above now sits directly under the Favorites header.
    QCOMPARE(rowsOf(list).mid(0, 2),
             (QStringList{QStringLiteral("group:Favorites"), QStringLiteral("Frank Fischer=10")}));
    QVERIFY(rowsOf(list).contains(QStringLiteral("group:Project Blue")));
    // The groups model goes from five rows to six with Project Blue, and back to five after the
    // removal below.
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
    // The presence, the text and the new group reach the service before sign-out, so the world has
    // stored them.
    m_Service->scheduler()->runUntilIdle();
    client->signout();
    m_Service->scheduler()->runUntilIdle();
    // Sign-out also completes through the scheduler; after it the client has no current session.
    QVERIFY(!client->currentSession());

    // Signing in again on the same client reads everything back from the service's world, not from
    // the old session.
    SessionManagerBase* again = signIn(client, QStringLiteral("alice@demo.tavo"));
    QVERIFY(again);
    QCOMPARE(again->contactsManager()->ownContact()->getPresence()->internalPresence(), 17);
    QCOMPARE(again->contactsManager()->ownContact()->getPresence()->statusText(), QStringLiteral("Writing"));
    // The group added before sign-out is found again under id 4, with its name.
    QVERIFY(again->contactsManager()->getGroup(4));
    QCOMPARE(again->contactsManager()->getGroup(4)->getName(), QStringLiteral("Later"));
}

void TestWorld::rosterArrivesInSlicesUnderTheTester()
{
    // 600 contacts: two groups of 200, the rest in no group, 50 favourites
    // and 100 in both groups.
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    Vyx::Service::Roster roster;
    roster.groups
        = {Vyx::Service::Group{1, QStringLiteral("Even"), {}}, Vyx::Service::Group{2, QStringLiteral("Low"), {}}};
    for (int id = 1000; id < 1600; ++id) {
        Vyx::Service::Contact contact;
        contact.id = id;
        contact.name = QStringLiteral("Person %1").arg(id);
        contact.sip = QStringLiteral("sip:p%1@demo.tavo").arg(id);
        // 1 + id % 19 keeps every presence within 1 to 19; for id 1000 this is 1 + 12 = 13.
        contact.presence = 1 + id % 19;
        data.contacts.append(contact);
        roster.contacts.append(id);
        // Even takes the even ids below 1400 (1000, 1002 … 1398), which is 200 ids.
        if (id % 2 == 0 && id < 1400)
            roster.groups[0].contacts.append(id);
        // Low takes 1000 to 1199, which is 200 ids; the 100 even ones among them are in both
        // groups, so 300 contacts have a group and 300 have none.
        if (id < 1200)
            roster.groups[1].contacts.append(id);
    }
    // Erin's roster is set to the 600 contacts built above.
    data.rosters.insert(QStringLiteral("erin@demo.tavo"), roster);
    data.accounts[4].configurationAvailable = true; // erin signs in here
    // This test uses its own service on the stack, sharing the test's clock, so the large world is
    // gone when the test returns.
    Service service(data, Vyx::Service::Timing::immediate(), nullptr, m_Clock);
    Vyx::Client client(nullptr, nullptr, QString(), &service);
    std::unique_ptr<QAbstractItemModelTester> tester;
    QSignalSpy* inserted = nullptr;
    // The tester and the spy are attached when the session opens during sign-in, so they see the
    // row insertions made while the scheduler delivers the roster.
    connect(&client, &Vyx::Client::sessionOpened, this, [&](SessionManagerBase& session) {
        QAbstractItemModel* list = session.contactsManager()->getModel(1);
        tester
            = std::make_unique<QAbstractItemModelTester>(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spy is created with new because the lambda cannot hand back a local; the unique_ptr
        // below takes ownership once it exists.
        inserted = new QSignalSpy(list, &QAbstractItemModel::rowsInserted);
    });
    QVERIFY(
        client.signin(credentialsFor(QStringLiteral("erin@demo.tavo")), nullptr, QStringLiteral("demo.tavo"), nullptr));
    service.scheduler()->runUntilIdle();
    QVERIFY(inserted);
    std::unique_ptr<QSignalSpy> spy(inserted);
    SessionManagerBase* session = client.currentSession();
    QVERIFY(session && session->contactsManager()->rosterReceived());
    QAbstractItemModel* list = session->contactsManager()->getModel(1);
    // Favourites (empty), Even 200, Low 200, all others: 600 - 300 in a group.
    QCOMPARE(list->rowCount(), 4 + 200 + 200 + 300);
    QVERIFY(spy->count() >= 3); // slices, not one insertion
    // Row 0 is the Favorites header, so Even is the first group header and row 2 is its first
    // member, contact 1000, with presence 13.
    QCOMPARE(list->index(1, 0).data().toString(), QStringLiteral("Even"));
    QCOMPARE(list->index(2, 0).data(296).toInt(), 1000);
    QCOMPARE(list->index(2, 0).data(315).toInt(), 1 + 1000 % 19);
    // A presence change shows in every row of the contact (it is in both groups).
    Vyx::Service::Script script(&service);
    // Contact 1000 is in both Even and Low.
    QCOMPARE(script.setPresence(QStringLiteral("sip:p1000@demo.tavo"), 19), 1);
    service.scheduler()->runUntilIdle();
    int rows = 0;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QModelIndex index = list->index(row, 0);
        // Counts the rows that hold contact 1000. It is in two groups, so there must be two such
        // rows, and both must show the new state.
        if (index.data(296).toInt() == 1000) {
            ++rows;
            QCOMPARE(index.data(315).toInt(), 19);
        }
    }
    QCOMPARE(rows, 2);
}

// Someone asks to watch the user's presence: the request waits in the
// contacts manager's list (also across a sign-out) until the user answers
// it through the requester's contact; the service remembers the answer.
void TestWorld::presenceRequestsWaitForTheAnswer()
{
    using Vyx::Service::ContactsArea;
    Vyx::Client* client = newClient();
    SessionManagerBase* alice = signIn(client, QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QAbstractItemModel* requests = alice->contactsManager()->getModel(132);
    QVERIFY(requests);
    QAbstractItemModelTester tester(requests, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(requests->rowCount(), 0);

    Vyx::Service::Script script(m_Service);
    QString error;
    // script.run reports failure through the error string, which is printed if the check fails.
    QVERIFY2(script.run(QStringLiteral("presence-request sip:zoe@elsewhere.example \"Zoe Zimmer\""), nullptr, &error),
             qPrintable(error));
    QVERIFY(script.run(QStringLiteral("presence-request yann@elsewhere.example")));
    // The same person asking again stays one request.
    QVERIFY(script.run(QStringLiteral("presence-request SIP:Zoe@Elsewhere.example \"Zoe Z.\"")));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(requests->rowCount(), 2);
    // Zoe's request is row 0 and shows the name from her second request.
    QCOMPARE(requests->index(0, 0).data(Qt::UserRole + 1).toString(), QStringLiteral("Zoe Z."));
    auto* zoe = qobject_cast<Vyx::Contacts::IContact*>(requests->index(0, 0).data(327).value<QObject*>());
    QVERIFY(zoe && zoe->isTemporary());
    QCOMPARE(requests->roleNames().value(327), QByteArray("contact"));

    // Subscribing to the requester's contact answers the request: her row goes away and isWatcher
    // then holds for the pair of addresses.
    zoe->subscribe();
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(requests->rowCount(), 1);
    QVERIFY(
        ContactsArea::isWatcher(m_Service, QStringLiteral("alice@demo.tavo"), QStringLiteral("zoe@elsewhere.example")));
    // A contact without a request has nothing to answer.
    zoe->unsubscribe();
    m_Service->scheduler()->runUntilIdle();
    // Unsubscribing after the answer leaves the recorded answer as it was.
    QVERIFY(
        ContactsArea::isWatcher(m_Service, QStringLiteral("alice@demo.tavo"), QStringLiteral("zoe@elsewhere.example")));

    // Yann's unanswered request survives sign-out and sign-in because the service holds it.
    client->signout();
    m_Service->scheduler()->runUntilIdle();
    SessionManagerBase* again = signIn(client, QStringLiteral("alice@demo.tavo"));
    QVERIFY(again);
    QAbstractItemModel* waiting = again->contactsManager()->getModel(132);
    QCOMPARE(waiting->rowCount(), 1);
    QCOMPARE(waiting->index(0, 0).data(Qt::UserRole + 2).toString(), QStringLiteral("yann@elsewhere.example"));
    auto* yann = qobject_cast<Vyx::Contacts::IContact*>(waiting->index(0, 0).data(327).value<QObject*>());
    QVERIFY(yann);
    // Unsubscribing a contact with a waiting request declines it: the row goes away, no watcher is
    // recorded, and the service keeps no requests for Alice.
    yann->unsubscribe();
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(waiting->rowCount(), 0);
    QVERIFY(!ContactsArea::isWatcher(m_Service, QStringLiteral("alice@demo.tavo"),
                                     QStringLiteral("yann@elsewhere.example")));
    QVERIFY(ContactsArea::presenceRequests(m_Service, QStringLiteral("alice@demo.tavo")).isEmpty());

    // Lines that are refused before anything plays.
    for (const QString& line : {QStringLiteral("presence-request"), QStringLiteral("presence-request \"  \""),
                                QStringLiteral("presence-request a b c"),
                                QStringLiteral("presence-request ") + QString(2000, QLatin1Char('x'))})
        QVERIFY2(!script.run(line), qPrintable(line));
}

void TestWorld::envelopeAnswersLaterAndRefusesNonsense_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<bool>("success");
    // Each row is one request on Alice's channel; success tells whether the service accepts it.
    QTest::newRow("publish") << "presence"
                             << "publish"
                             << "" << QVariantMap{{"state", 17}} << true;
    // The state is range-checked: 17 passes and 20 is refused, as is a state given as text.
    QTest::newRow("presence out of range") << "presence"
                                           << "publish"
                                           << "" << QVariantMap{{"state", 20}} << false;
    QTest::newRow("presence as text") << "presence"
                                      << "publish"
                                      << "" << QVariantMap{{"state", "busy"}} << false;
    QTest::newRow("unknown verb") << "presence"
                                  << "explode"
                                  << "" << QVariantMap() << false;
    QTest::newRow("unknown area") << "weather"
                                  << "get"
                                  << "" << QVariantMap() << false;
    QTest::newRow("group without name") << "contacts"
                                        << "add-group"
                                        << "" << QVariantMap{{"name", "   "}} << false;
    // A 5000-character name is refused, while the markup and control characters in the next row
    // are accepted. Blankness and length decide, not the characters.
    QTest::newRow("huge group name") << "contacts"
                                     << "add-group"
                                     << "" << QVariantMap{{"name", QString(5000, 'x')}} << false;
    QTest::newRow("markup group name") << "contacts"
                                       << "add-group"
                                       << "" << QVariantMap{{"name", "<b>x</b>\t\n"}} << true;
    QTest::newRow("unknown group") << "contacts"
                                   << "remove-group"
                                   << "g99" << QVariantMap() << false;
    QTest::newRow("favourite not on roster") << "contacts"
                                             << "add-favourite"
                                             << "1" << QVariantMap() << false;
    QTest::newRow("hang up unknown call") << "calls"
                                          << "hang-up"
                                          << "call-77" << QVariantMap() << false;
    QTest::newRow("call without address") << "calls"
                                          << "place"
                                          << "" << QVariantMap() << false;
    // Accepting needs a waiting request from that address; none exists for it in Alice's world.
    QTest::newRow("accept without request") << "contacts"
                                            << "accept-request"
                                            << "sip:zoe@x.example" << QVariantMap() << false;
    QTest::newRow("decline without address") << "contacts"
                                             << "decline-request"
                                             << "" << QVariantMap() << false;
    QTest::newRow("accept markup address") << "contacts"
                                           << "accept-request"
                                           << "<b>x</b>\n"
                                           << QVariantMap() << false;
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
    // The request gets a non-zero id at once; the reply is delivered later, by the scheduler.
    const quint64 id = alice->channel()->request(
        area, verb, target, arguments, this, [&replies](const Vyx::Backend::Reply& reply) { replies.append(reply); });
    QVERIFY(id > 0);
    QVERIFY(replies.isEmpty()); // never inside the call
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(replies.size(), 1);
    // Exactly one reply arrives, it carries the request's id, and it has an error text exactly
    // when it failed.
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
    // The display name, angle brackets and URI parameters do not stop the address from matching.
    QTest::newRow("display name and parameters") << "\"Bob\" <sip:bob@demo.tavo;transport=tls>" << 2;
    QTest::newRow("im address") << "bob@demo.tavo" << 2;
    // Blanks inside the tel: number do not stop the match; this number belongs to contact 3.
    QTest::newRow("phone with blanks") << "tel:+1 555 0103" << 3;
    // %40 is the percent encoding of @, and the encoded form still finds Bob.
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
        // Looking up by id and by the contact object returns the same shared pointer the match
        // gave.
        QCOMPARE(contacts->getContact(id), found);
        QCOMPARE(contacts->getContactEntry(found.data()), found);
    }
    // Alice's own contact has id 0 and her display name, and it cannot be removed.
    QCOMPARE(contacts->ownContact()->getId(), 0);
    QCOMPARE(contacts->ownContact()->getName(), QStringLiteral("Alice Archer"));
    QVERIFY(contacts->ownContact()->isUnremovable());
}

void TestWorld::profilesPlayCallsAndChats_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("outcome");
    // after is the scheduler time at which the outcome event must arrive; the outcome is the text
    // the handler below builds from that event.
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
        // Each calls event is recorded as its kind followed by state, reason and to joined
        // together, giving texts such as "ended busy" or "outgoing" plus the address.
        seen.append(QStringLiteral("%1 %2").arg(event.kind, d.value(QStringLiteral("state")).toString()
                                                                + d.value(QStringLiteral("reason")).toString()
                                                                + d.value(QStringLiteral("to")).toString()));
    });
    alice->channel()->request(QStringLiteral("calls"), QStringLiteral("place"), QString(),
                              {{QStringLiteral("to"), to}});
    // Advancing one unit short of the delay shows the outcome does not come early; only the
    // outgoing event has been seen.
    m_Service->scheduler()->advance(after - 1);
    QCOMPARE(seen, QStringList{QStringLiteral("outgoing ") + to});
    // The last unit brings exactly one more event, the outcome.
    m_Service->scheduler()->advance(1);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.last(), outcome);

    // The same world answers chat messages of parties with a reply.
    QList<Vyx::Backend::Event> messages;
    // A second handler on the same signal. The first keeps recording calls events, which does not
    // touch the chat count.
    connect(alice->channel(), &Vyx::Backend::Channel::eventReceived, this,
            [&messages](const Vyx::Backend::Event& event) {
                if (event.area == QLatin1String("chats"))
                    messages.append(event);
            });
    alice->channel()->request(QStringLiteral("chats"), QStringLiteral("send"), QString(),
                              {{QStringLiteral("to"), QStringLiteral("sip:frank@demo.tavo")},
                               {QStringLiteral("text"), QStringLiteral("Hi")}});
    // Frank's reply arrives within 1500 units of the send.
    m_Service->scheduler()->advance(1500);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().data.value(QStringLiteral("text")).toString(),
             QStringLiteral("Thanks, I will look at it today."));
    // The reply carries an object id that begins with "chat-".
    QVERIFY(messages.first().objectId.startsWith(QLatin1String("chat-")));
}

void TestWorld::presenceScheduleRunsOnTheDrivenClock()
{
    SessionManagerBase* alice = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // Contact 7 is checked at fixed points: 2 at the start, 5 with its text at 20000, 10 at 60000,
    // and 5 again at 80000.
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

void TestWorld::everyRosterContactHasAProfile()
{
    const Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    QSet<QString> behaviours;
    // Walks every contact of every built-in roster; a roster id with no contact fails the test.
    for (auto it = data.rosters.constBegin(); it != data.rosters.constEnd(); ++it) {
        for (int id : it.value().contacts) {
            const Vyx::Service::Contact* contact = data.findContact(id);
            QVERIFY(contact);
            const Vyx::Service::Profile& p = contact->profile;
            QVERIFY2(!p.isEmpty(), qPrintable(contact->name));
            // An answersAfterMs of zero or more counts as answering; a negative value does not.
            if (p.answersAfterMs >= 0)
                behaviours << QStringLiteral("answers");
            if (p.busy)
                behaviours << QStringLiteral("busy");
            if (p.declines)
                behaviours << QStringLiteral("declines");
            if (p.voicemail)
                behaviours << QStringLiteral("voicemail");
            if (!p.chatReply.isEmpty())
                behaviours << QStringLiteral("chat");
            if (!p.presenceSchedule.isEmpty())
                behaviours << QStringLiteral("presence");
        }
    }
    // All six behaviours must appear across the rosters, so the demo world covers each of them.
    QCOMPARE(behaviours.size(), 6);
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
    // With reconnect set to 3000, the outcome of the dropped connection waits for the clock to
    // move.
    timing.reconnect = 3000;
    m_Service->setTiming(timing);
    Vyx::Service::Script script(m_Service);
    QCOMPARE(script.dropConnection(false), 1);
    m_Service->scheduler()->runUntilIdle();
    // Running all pending work does not reach the outcome; it needs the manual clock to advance by
    // 3000.
    QVERIFY(seen.isEmpty());
    // The clock is advanced directly rather than through the scheduler, so the due work runs only
    // when runOne is called.
    m_Clock->advance(3000);
    // One event at a time: the error alone, then the close.
    while (seen.isEmpty() && m_Service->scheduler()->runOne()) {}
    QCOMPARE(seen, QStringList{QStringLiteral("error")});
    QVERIFY(m_Service->scheduler()->runOne());
    QCOMPARE(seen, (QStringList{QStringLiteral("error"), QStringLiteral("closed")}));
}

void TestWorld::hostileEventsChangeNothingBad_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<QVariantMap>("data");
    const QVariantMap bob{{"id", 2}, {"name", "Bob"}, {"sip", "sip:bob@demo.tavo"}, {"presence", 10}};
    QTest::newRow("contact without id") << "contacts"
                                        << "batch"
                                        << "" << QVariantMap{{"contacts", QVariantList{QVariantMap{{"name", "x"}}}}};
    QTest::newRow("negative id") << "contacts"
                                 << "batch"
                                 << "" << QVariantMap{{"contacts", QVariantList{QVariantMap{{"id", -4}}}}};
    // Bob twice in one batch must still give a single contact.
    QTest::newRow("same contact twice") << "contacts"
                                        << "batch"
                                        << "" << QVariantMap{{"contacts", QVariantList{bob, bob}}};
    QTest::newRow("contacts not a list") << "contacts"
                                         << "batch"
                                         << "" << QVariantMap{{"contacts", "<script>"}};
    // 100000 '<' characters, with a presence of 99, outside 1 to 19.
    QTest::newRow("huge and markup name")
        << "contacts"
        << "batch"
        << ""
        << QVariantMap{
               {"contacts", QVariantList{QVariantMap{{"id", 9}, {"name", QString(100000, '<')}, {"presence", 99}}}}};
    QTest::newRow("presence out of range") << "presence"
                                           << "changed"
                                           << "2" << QVariantMap{{"state", 25}};
    QTest::newRow("presence of nobody") << "presence"
                                        << "changed"
                                        << "777" << QVariantMap{{"state", 5}};
    QTest::newRow("presence id not a number") << "presence"
                                              << "changed"
                                              << "bob\n"
                                              << QVariantMap{{"state", 5}};
    QTest::newRow("unknown group removed") << "contacts"
                                           << "group-removed"
                                           << "gx" << QVariantMap();
    QTest::newRow("unknown kind") << "contacts"
                                  << "explode"
                                  << "" << QVariantMap();
}

void TestWorld::hostileEventsChangeNothingBad()
{
    QFETCH(QString, area);
    QFETCH(QString, kind);
    QFETCH(QString, objectId);
    QFETCH(QVariantMap, data);
    // A bare contacts manager with no session or service; events are fed to it by hand.
    Vyx::Contacts::Contacts contacts;
    Vyx::Presence::PresenceController presence(&contacts);
    QAbstractItemModelTester tester(contacts.getModel(1), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QVariantMap bob{{"id", 2}, {"name", "Bob"}, {"sip", "sip:bob@demo.tavo"}, {"presence", 10}};
    // Bob is seeded with state 10 so each row can check that he is unchanged.
    contacts.handleEvent(
        {QStringLiteral("contacts"), QStringLiteral("batch"), QString(), {{"contacts", QVariantList{bob}}}});
    const Vyx::Backend::Event event{area, kind, objectId, data};
    if (area == QLatin1String("presence"))
        presence.handleEvent(event);
    else
        contacts.handleEvent(event);
    QCOMPARE(contacts.getContact(2)->getPresence()->internalPresence(), 10);
    // Whatever the event, at most one contact may appear beside Bob, every id must be positive,
    // and every state must be 0 or within 1 to 19.
    QVERIFY(contacts.count() <= 2);
    for (const ContactPtr& contact : contacts.contacts()) {
        QVERIFY(contact->getId() > 0);
        const int state = contact->getPresence()->internalPresence();
        QVERIFY(state == 0 || (state >= 1 && state <= 19));
    }
}

void TestWorld::oneContactOneRow_data()
{
    QTest::addColumn<QString>("how");       // how the person became a contact here first
    QTest::addColumn<QString>("address");   // as it came first
    QTest::addColumn<QString>("listedJid"); // as the list gives it
    QTest::addColumn<bool>("samePerson");

    QTest::newRow("a requester, accepted") << "accepted"
                                           << "carol@example.test"
                                           << "carol@example.test" << true;
    QTest::newRow("a requester, not answered") << "request"
                                               << "carol@example.test"
                                               << "carol@example.test" << true;
    QTest::newRow("a chat's party") << "chat"
                                    << "carol@example.test"
                                    << "carol@example.test" << true;
    QTest::newRow("the address in other case") << "accepted"
                                               << "Carol@EXAMPLE.test"
                                               << "carol@example.test" << true;
    QTest::newRow("the list in other case") << "chat"
                                            << "carol@example.test"
                                            << "CAROL@example.TEST" << true;
    QTest::newRow("another person") << "accepted"
                                    << "carol@example.test"
                                    << "dave@example.test" << false;
    // A longer domain is another person: the whole address must match, not a prefix of it.
    QTest::newRow("a longer address") << "chat"
                                      << "carol@example.test"
                                      << "carol@example.test.evil" << false;
}

// A person who became a contact here (a requester accepted, a chat's party)
// and then comes on the list is one contact: the same object, with the
// list's id, name and presence, in one row; every holder sees it.
void TestWorld::oneContactOneRow()
{
    QFETCH(QString, how);
    QFETCH(QString, address);
    QFETCH(QString, listedJid);
    QFETCH(bool, samePerson);
    Vyx::Contacts::Contacts contacts;
    auto* list = contacts.getModel(Vyx::Contacts::Contacts::ContactListModel);
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // An empty group list and then complete are sent before the person first appears here.
    contacts.handleEvent(
        {QStringLiteral("contacts"), QStringLiteral("groups"), QString(), {{"groups", QVariantList()}}});
    contacts.handleEvent({QStringLiteral("contacts"), QStringLiteral("complete"), QString(), {}});
    ContactPtr first;
    if (how == QLatin1String("chat")) {
        // For a chat the contact is made by an address lookup. For the other cases a presence
        // request makes it first and the lookup then finds it.
        first = contacts.getContactByAddress(address, true, true);
    } else {
        contacts.handleEvent({QStringLiteral("contacts"),
                              QStringLiteral("presence-request"),
                              address,
                              {{"address", address}, {"name", QString()}}});
        first = contacts.getContactByAddress(address, true, false);
        if (how == QLatin1String("accepted"))
            first->setTemporary(false); // as the request window does on Accept
    }
    QVERIFY(first);
    // A QPointer becomes null if the first object is deleted; the checks below need it still
    // alive.
    const QPointer<Vyx::Contacts::IContact> held(first.data());
    // The list then brings id 7, whose address is listedJid.
    contacts.handleEvent({QStringLiteral("contacts"),
                          QStringLiteral("contact-added"),
                          QStringLiteral("7"),
                          {{"id", 7}, {"name", "Carol Vcard"}, {"jid", listedJid}, {"presence", 10}}});
    // The rows of contacts in the list, by id.
    QList<int> rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QModelIndex index = list->index(row, 0);
        if (index.data(ContactListModel::ItemTypeRole).toInt() != 0)
            rows << index.data(ContactListModel::ContactIdRole).toInt();
    }
    const ContactPtr listed = contacts.getContact(7);
    QVERIFY(listed);
    QCOMPARE(listed->getName(), QStringLiteral("Carol Vcard"));
    QCOMPARE(listed->getPresence()->internalPresence(), 10);
    QVERIFY(!listed->isTemporary());
    if (!samePerson) {
        QVERIFY(held);
        QVERIFY(held.data() != listed.data());
        // For another person, the first contact stays reachable by its own address.
        QCOMPARE(contacts.getContactByAddress(address, true, false).data(), held.data());
        return;
    }
    QCOMPARE(held.data(), listed.data()); // the holder's contact is the listed one
    QCOMPARE(held->getId(), 7);
    // The listed contact is found by the first address and by the listed address in upper case.
    QCOMPARE(contacts.getContactByAddress(address, false, false).data(), listed.data());
    QCOMPARE(contacts.getContactByAddress(listedJid.toUpper(), false, false).data(), listed.data());
    QCOMPARE(rows, QList<int>{7});
    int withAddress = 0;
    for (const ContactPtr& contact : contacts.contacts())
        if (contact->getJid().compare(listedJid, Qt::CaseInsensitive) == 0
            || contact->getJid().compare(address, Qt::CaseInsensitive) == 0)
            ++withAddress;
    // Only one contact in the manager has either address, so no second copy of the person remains.
    QCOMPARE(withAddress, 1);
}

void TestWorld::signaturesTheProgramConnectsTo_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<bool>("isSignal");
    const QString api = QStringLiteral("Vyx::ApiProvider::Controller");
    const QString contacts = QStringLiteral("Vyx::Contacts::Contacts");
    const QString contact = QStringLiteral("Vyx::Contacts::IContact");
    const QString presence = QStringLiteral("Vyx::Presence::PresenceData");
    QTest::newRow("showClientWindowCommand") << api << QByteArray("showClientWindowCommand()") << true;
    // Spacing and const placement vary from row to row. normalizedSignature turns each into the
    // form the meta-object records.
    QTest::newRow("createCall") << api
                                << QByteArray("createCall( const QList<Vyx::Contacts::ContactPtr>&, "
                                              "Vyx::Contacts::Properties::Key, Vyx::Actions::Action::Id )")
                                << true;
    QTest::newRow("createChat") << api << QByteArray("createChat(const QList< Vyx::Contacts::ContactPtr >&)") << true;
    QTest::newRow("createMyRoomSession")
        << api << QByteArray("createMyRoomSession( Vyx::Contacts::Const::ContactPtr, const QString&)") << true;
    QTest::newRow("createWebCollabSession") << api << QByteArray("createWebCollabSession(const QStringList&)") << true;
    QTest::newRow("activateSession") << api << QByteArray("activateSession(Vyx::MediaEngine::Call)") << true;
    QTest::newRow("setPresence") << api << QByteArray("setPresence(int, bool)") << true;
    QTest::newRow("setFreeText") << api << QByteArray("setFreeText(QString)") << true;
    QTest::newRow("callVoicemail") << api << QByteArray("callVoicemail()") << true;
    QTest::newRow("groupAdded") << contacts << QByteArray("groupAdded( Vyx::Contacts::GroupPtr )") << true;
    QTest::newRow("groupRemoved") << contacts << QByteArray("groupRemoved( Vyx::Contacts::GroupPtr )") << true;
    QTest::newRow("blfStateChanged") << contact << QByteArray("blfStateChanged(BlfState)") << true;
    // These two rows are looked up as slots, the rest as signals.
    QTest::newRow("publishInternalPresence") << presence << QByteArray("publishInternalPresence(int, bool)") << false;
    QTest::newRow("setStatusText") << presence << QByteArray("setStatusText(const QString &)") << false;
}

void TestWorld::signaturesTheProgramConnectsTo()
{
    QFETCH(QString, className);
    const QHash<QString, const QMetaObject*> metas{
        {QStringLiteral("Vyx::ApiProvider::Controller"), &Vyx::ApiProvider::Controller::staticMetaObject},
        {QStringLiteral("Vyx::Contacts::Contacts"), &Vyx::Contacts::Contacts::staticMetaObject},
        {QStringLiteral("Vyx::Contacts::IContact"), &Vyx::Contacts::IContact::staticMetaObject},
        {QStringLiteral("Vyx::Presence::PresenceData"), &Vyx::Presence::PresenceData::staticMetaObject}};
    const QMetaObject* meta = metas.value(className);
    QVERIFY(meta);
    // The row's class name must equal the name the meta-object reports, namespaces included.
    QCOMPARE(QString::fromLatin1(meta->className()), className);
    QFETCH(QByteArray, signature);
    QFETCH(bool, isSignal);
    const QByteArray normal = QMetaObject::normalizedSignature(signature.constData());
    const int index = isSignal ? meta->indexOfSignal(normal.constData()) : meta->indexOfSlot(normal.constData());
    // On failure the normalized signature that was not found is printed.
    QVERIFY2(index >= 0, normal.constData());
}

QTEST_GUILESS_MAIN(TestWorld)
#include "tst_world.moc"
