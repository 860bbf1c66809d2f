// The contacts manager's list of the roster contacts online (model 17) and
// of the favourites (model 4099) against the embedded service: rows come
// and go with presence and with the favourites the service reports, one
// insertion or removal each (the main window counts them); temporary
// contacts and unknown ids have none. And the own picture's address: a
// dropped file's "file:" address names its local file, anything else is
// handed on as it is (never as an empty path, which clears the picture).

#include "demo_world.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/BlfContactsModel.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vyx::Contacts::Contacts;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

namespace {
// Alice's roster: Bob, Carol, Dave, Frank and the help desk are online at
// the start; Erin and Grace are offline.
const int Bob = 2;
// Roster ids of contacts used by the rows below.
const int Carol = 3;
const int Erin = 5;
const int Grace = 7;
// Sorted ids of the contacts online at sign-in; tests sort the model's ids before comparing, since
// row order is not assumed.
const QList<int> OnlineAtStart{2, 3, 4, 6, 8};
} // namespace

// Each test signs Alice in to a fresh world, and QAbstractItemModelTester watches both lists
// throughout, so any inconsistent model signal fails the test.
class TestOnlineAndFavouriteModels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onlineContactsAtTheStart();
    void presenceMovesTheRow_data();
    void presenceMovesTheRow();
    void removedContactLeavesTheList();
    void temporaryContactsAndUnknownIdsHaveNoRow();
    void favouritesFollowTheService();
    void otherKindsHaveNoModel_data();
    void otherKindsHaveNoModel();
    void avatarAddressNamesItsFile_data();
    void avatarAddressNamesItsFile();

private:
    // Drains the world so that service-side changes reach the models before the checks.
    void run() { m_World->run(); }
    // Collects the value of role 296 for each row of column 0; onlineContactsAtTheStart shows it
    // equals the contact's id.
    QList<int> ids(QAbstractItemModel* model) const
    {
        QList<int> out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data(296).toInt();
        return out;
    }
    Contacts* contacts() const { return m_Alice->contactsManager().data(); }
    // getModel returns null for any kind other than the two lists.
    QAbstractItemModel* online() const { return contacts()->getModel(Contacts::OnlineContactsModel); }
    QAbstractItemModel* favourites() const { return contacts()->getModel(Contacts::FavouritesModel); }

    std::unique_ptr<TestSupport::DemoWorld> m_World;
    SessionManagerBase* m_Alice = nullptr;
    // Reset in cleanup before the world, since the models they watch are destroyed along with it.
    std::unique_ptr<QAbstractItemModelTester> m_OnlineTester;
    std::unique_ptr<QAbstractItemModelTester> m_FavouritesTester;
};

void TestOnlineAndFavouriteModels::init()
{
    m_World = std::make_unique<TestSupport::DemoWorld>();
    m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
    // The roster must already be received, so the online list is populated before the testers
    // attach.
    QVERIFY(m_Alice && m_Alice->isSignedIn() && m_Alice->contactsManager());
    QVERIFY(contacts()->rosterReceived());
    QVERIFY(online() && favourites());
    m_OnlineTester
        = std::make_unique<QAbstractItemModelTester>(online(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_FavouritesTester = std::make_unique<QAbstractItemModelTester>(
        favourites(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestOnlineAndFavouriteModels::cleanup()
{
    // The testers go first and the world last, because the models belong to Alice's session.
    m_OnlineTester.reset();
    m_FavouritesTester.reset();
    m_World.reset();
    m_Alice = nullptr;
}

void TestOnlineAndFavouriteModels::onlineContactsAtTheStart()
{
    QList<int> shown = ids(online());
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, OnlineAtStart);
    const QModelIndex first = online()->index(0, 0);
    // Role 327 holds the contact object itself, as a QObject cast to IContact.
    auto* contact = qobject_cast<Vyx::Contacts::IContact*>(first.data(327).value<QObject*>());
    QVERIFY(contact);
    QCOMPARE(contact->getId(), first.data(296).toInt());
    QCOMPARE(first.data(Qt::DisplayRole).toString(), contact->getDisplayName());
    // Role 327 is exposed under the name "contact".
    QCOMPARE(online()->roleNames().value(327), QByteArray("contact"));
    // A role the model does not serve returns an invalid value.
    QVERIFY(!online()->index(0, 0).data(Qt::UserRole + 77).isValid());
    // Alice has no favourites at the start.
    QVERIFY(!favourites()->rowCount());
}

void TestOnlineAndFavouriteModels::presenceMovesTheRow_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    // For example, state 2 for Bob removes one row, 10 for Erin adds one, and 5, 0 and 99 leave
    // the list as it is.
    QTest::newRow("online goes offline") << "bob" << Bob << 2 << 0 << 1;
    QTest::newRow("online goes inactive") << "carol" << Carol << 3 << 0 << 1;
    QTest::newRow("online stays online (busy)") << "bob" << Bob << 5 << 0 << 0;
    QTest::newRow("offline comes online") << "erin" << Erin << 10 << 1 << 0;
    QTest::newRow("offline stays offline") << "grace" << Grace << 2 << 0 << 0;
    QTest::newRow("no state: nothing changes") << "erin" << Erin << 0 << 0 << 0;
    QTest::newRow("state out of range: nothing changes") << "bob" << Bob << 99 << 0 << 0;
}

void TestOnlineAndFavouriteModels::presenceMovesTheRow()
{
    QFETCH(QString, who);
    QFETCH(int, id);
    QFETCH(int, state);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QSignalSpy insertions(online(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(online(), &QAbstractItemModel::rowsRemoved);
    const int before = online()->rowCount();
    m_World->script()->setPresence(who, state);
    run();
    QCOMPARE(insertions.size(), inserted);
    QCOMPARE(removals.size(), removed);
    // Each change is exactly one insertion or one removal, so the count moves by at most one.
    QCOMPARE(online()->rowCount(), before + inserted - removed);
    // After the change, membership in the list agrees with the contact's own isOnline.
    QCOMPARE(ids(online()).contains(id), contacts()->getContact(id)->isOnline());
    // Back: the row comes back at the end.
    if (removed) {
        // Coming back online appends the row at the end rather than restoring its old place.
        m_World->script()->setPresence(who, 10);
        run();
        QCOMPARE(ids(online()).last(), id);
    }
}

void TestOnlineAndFavouriteModels::removedContactLeavesTheList()
{
    QSignalSpy removals(online(), &QAbstractItemModel::rowsRemoved);
    // Removing Bob from the roster removes his row with one rowsRemoved, leaving four rows.
    contacts()->removeContact(contacts()->getContact(Bob));
    run();
    QVERIFY(!ids(online()).contains(Bob));
    QCOMPARE(removals.size(), 1);
    QCOMPARE(online()->rowCount(), OnlineAtStart.size() - 1);
}

void TestOnlineAndFavouriteModels::temporaryContactsAndUnknownIdsHaveNoRow()
{
    const int before = online()->rowCount();
    const Vyx::Contacts::ContactPtr stranger
        = contacts()->createTemporaryContact(QStringLiteral("sip:stranger@example.org"));
    // A temporary contact has an id but is not on the roster.
    QVERIFY(stranger && stranger->isTemporary());
    // Presence reported for ids no roster contact has.
    contacts()->applyPresence(stranger->getId(), 10, QString(), false);
    contacts()->applyPresence(0, 10, QString(), false);
    contacts()->applyPresence(-1, 10, QString(), false);
    contacts()->applyPresence(123456, 10, QString(), false);
    contacts()->applyPresences({{987654, 10, QStringLiteral("<b>x</b>"), true}, {Erin, 2, QString(), false}});
    QCOMPARE(online()->rowCount(), before);
    QVERIFY(!ids(online()).contains(stranger->getId()));
}

void TestOnlineAndFavouriteModels::favouritesFollowTheService()
{
    // Favourites changes are counted as model resets.
    QSignalSpy reset(favourites(), &QAbstractItemModel::modelReset);
    contacts()->setFavourite(contacts()->getContact(Carol), true);
    run();
    // The list follows what the service reports back, hence run() before each check.
    QCOMPARE(ids(favourites()), QList<int>{Carol});
    auto* contact = qobject_cast<Vyx::Contacts::IContact*>(favourites()->index(0, 0).data(327).value<QObject*>());
    // The row holds the same contact object the contacts manager returns, not a copy.
    QCOMPARE(contact, contacts()->getContact(Carol).data());
    contacts()->setFavourite(contacts()->getContact(Erin), true);
    run();
    // Favourites are listed in the order they were added.
    QCOMPARE(ids(favourites()), (QList<int>{Carol, Erin}));
    // The same again changes nothing.
    const int resets = reset.size();
    contacts()->setFavourite(contacts()->getContact(Erin), true);
    run();
    // Setting a contact that is already a favourite causes no further reset.
    QCOMPARE(reset.size(), resets);
    contacts()->setFavourite(contacts()->getContact(Carol), false);
    run();
    QCOMPARE(ids(favourites()), QList<int>{Erin});
    // A favourite taken off the roster leaves the list.
    contacts()->removeContact(contacts()->getContact(Erin));
    run();
    QCOMPARE(favourites()->rowCount(), 0);
}

void TestOnlineAndFavouriteModels::otherKindsHaveNoModel_data()
{
    QTest::addColumn<int>("kind");
    // Kinds other than the two lists, including 0 and a negative, give a null model.
    QTest::newRow("0") << 0;
    QTest::newRow("16") << 16;
    QTest::newRow("18") << 18;
    QTest::newRow("4098") << 4098;
    QTest::newRow("negative") << -17;
}

void TestOnlineAndFavouriteModels::otherKindsHaveNoModel()
{
    QFETCH(int, kind);
    QCOMPARE(contacts()->getModel(kind), static_cast<QAbstractItemModel*>(nullptr));
}

void TestOnlineAndFavouriteModels::avatarAddressNamesItsFile_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("plain path") << "/tmp/me.png"
                                << "/tmp/me.png";
    // A file address becomes its local path, with escapes such as %20 decoded and the scheme
    // matched without regard to case.
    QTest::newRow("file address") << "file:///tmp/me.png"
                                  << "/tmp/me.png";
    QTest::newRow("file address, blanks escaped") << "file:///tmp/my%20picture.png"
                                                  << "/tmp/my picture.png";
    QTest::newRow("file address in capitals") << "FILE:///tmp/me.png"
                                              << "/tmp/me.png";
    // Never empty: an empty path would clear the picture.
    QTest::newRow("file address without a path") << "file://"
                                                 << "file://";
    // Any other address, even a script one, is passed on exactly as given.
    QTest::newRow("web address") << "http://example.org/me.png"
                                 << "http://example.org/me.png";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "javascript:alert(1)";
    // Only an empty input gives an empty path.
    QTest::newRow("empty: clears") << QString() << QString();
}

void TestOnlineAndFavouriteModels::avatarAddressNamesItsFile()
{
    QFETCH(QString, given);
    QFETCH(QString, chosen);
    Vyx::Presence::PresenceData presence;
    // Each setAvatarPath emits avatarPathChosen exactly once, carrying the chosen path.
    QSignalSpy spy(&presence, &Vyx::Presence::PresenceData::avatarPathChosen);
    presence.setAvatarPath(given);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), chosen);
}

QTEST_MAIN(TestOnlineAndFavouriteModels)
#include "tst_online_and_favourite_models.moc"
