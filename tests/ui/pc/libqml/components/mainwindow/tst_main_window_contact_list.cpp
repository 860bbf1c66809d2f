// The main window's contact list on its own, over a signed-in demo session:
// what it shows and when it counts as searching, the steps of its making,
// the status option's setting, the contact card and the default action
// (the number typed first, the user's kind of call, else a plain call);
// the favourites' list and the count of contacts online the document reads;
// the list's changes passed on to the window's signals of the same names.

#include "Providers/Factory/factory.h"
#include "Utils/selection_handlers.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/list_selections.h"
#include "libqml/components/mainwindow/main_window_contact_list.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

// Stands in for the main window: the signals the list passes its changes on to.
class RelayedWindow : public QObject
{
    Q_OBJECT

signals:
    void searchingChanged();
    void showOfflineContactsChanged();
    void showStatusChanged();
    void onlineContactsCountChanged();
    // Carries the contact the list was asked to show.
    void contactCardRequested(QObject* contact);
};

// One sign-in and one factory serve every test, so tests that change presence or favourites put
// them back. Each test builds its own MainWindowContactList with a parent QObject standing for the
// window and a ListSelections under it.
class TestMainWindowContactList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void stepsOfItsMaking_data();
    void stepsOfItsMaking();
    void showsTheWholeListUntilASearch();
    void withoutContactsThereIsNoList();
    void statusFollowsTheSetting_data();
    void statusFollowsTheSetting();
    void offlineContactsAreTold();
    void favouritesAndOnlineCountFollowTheService_data();
    void favouritesAndOnlineCountFollowTheService();
    void withoutSessionNoFavouritesAndNoneOnline();
    void defaultActionIsAKindOfCall_data();
    void defaultActionIsAKindOfCall();
    void defaultActionTriesTheNumberTypedFirst_data();
    void defaultActionTriesTheNumberTypedFirst();
    void contactCardIsAskedForAContactOnly();
    void changesReachTheWindow_data();
    void changesReachTheWindow();

private:
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
};

// A failed sign-in here fails initTestCase, and then no test runs.
void TestMainWindowContactList::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext(nullptr, m_Theme));
}

// Runs after every test and row, so the "not set" row of statusFollowsTheSetting never sees a
// value left by an earlier row.
void TestMainWindowContactList::cleanup()
{
    Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("contactlist/showPresenceStatus"));
}

// The contact model step is always reported. The selection handler step needs a session and the
// actions provider step needs a factory, and they come in that order.
void TestMainWindowContactList::stepsOfItsMaking_data()
{
    QTest::addColumn<bool>("session");
    QTest::addColumn<bool>("factory");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("signed in") << true << true
                               << QStringList{"contact model", "contact selection handler", "actions provider"};
    QTest::newRow("no factory") << true << false << QStringList{"contact model", "contact selection handler"};
    QTest::newRow("no session") << false << true << QStringList{"contact model", "actions provider"};
    QTest::newRow("nothing") << false << false << QStringList{"contact model"};
}

void TestMainWindowContactList::stepsOfItsMaking()
{
    QFETCH(bool, session);
    QFETCH(bool, factory);
    QFETCH(QStringList, steps);
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QStringList made;
    // Arguments in order: session, factory, selections, dial-pad probe, step callback and parent.
    // The callback gets each step's name as construction goes.
    QML::MainWindowContactList list(
        session ? m_Demo.session : nullptr, factory ? m_Factory : nullptr, &selections, nullptr,
        [&made](const char* step) { made << QString::fromLatin1(step); }, &window);
    QCOMPARE(made, steps);
    QCOMPARE(list.parent(), &window);
    // The selection handler exists only with a session, and the same pointer is the
    // ListSelections' contact handler; without a session both are null.
    QCOMPARE(bool(list.selectionHandler()), session);
    QCOMPARE(selections.contactHandler(), list.selectionHandler());
    // Both providers exist only with a factory.
    QCOMPARE(bool(list.actionsProvider()), factory);
    QCOMPARE(bool(list.defaultActionsProvider()), factory);
    // The providers belong to the window.
    if (factory)
        QCOMPARE(list.actionsProvider()->parent(), &window);
    // Nothing selected: nothing to act on.
    QCOMPARE(list.selectionAction(Vyx::Actions::Action::Call), nullptr);
}

// The shown list starts as the contacts manager's whole list. Another source counts as searching,
// the same source again emits nothing, and going back to the whole list ends the search.
void TestMainWindowContactList::showsTheWholeListUntilASearch()
{
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QML::MainWindowContactList list(
        m_Demo.session, m_Factory, &selections, nullptr, [](const char*) {}, &window);
    QVERIFY(list.listModel());
    // The model tester checks that the shown model's signals stay consistent while its source
    // changes below.
    QAbstractItemModelTester tester(list.listModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(list.wholeContactList(),
             m_Demo.session->contactsManager()->getModel(Vyx::Contacts::Contacts::ContactListModel));
    QCOMPARE(list.source(), list.wholeContactList());
    QVERIFY(!list.isSearching());
    QVERIFY(list.listModel()->rowCount() > 0);
    QCOMPARE(list.listModel()->rowCount(), list.wholeContactList()->rowCount());
    // The favourites' list is the contacts manager's.
    QCOMPARE(list.favoriteModel(),
             m_Demo.session->contactsManager()->getModel(Vyx::Contacts::Contacts::FavouritesModel));

    QSignalSpy searching(&list, &QML::MainWindowContactList::searchingChanged);
    QStandardItemModel found;
    found.appendRow(new QStandardItem(QStringLiteral("found")));
    list.setSource(&found);
    QCOMPARE(searching.count(), 1);
    QVERIFY(list.isSearching());
    // The shown model now reflects the one-row search result.
    QCOMPARE(list.listModel()->rowCount(), 1);
    list.setSource(&found);
    QCOMPARE(searching.count(), 1);
    list.setSource(list.wholeContactList());
    QCOMPARE(searching.count(), 2);
    QVERIFY(!list.isSearching());
}

// With no session and no factory there is no list, and setSource is ignored without a signal. The
// last two calls only have to return on a null list.
void TestMainWindowContactList::withoutContactsThereIsNoList()
{
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QML::MainWindowContactList list(
        nullptr, nullptr, &selections, nullptr, [](const char*) {}, &window);
    QCOMPARE(list.listModel(), nullptr);
    QSignalSpy searching(&list, &QML::MainWindowContactList::searchingChanged);
    QStandardItemModel found;
    list.setSource(&found);
    QCOMPARE(searching.count(), 0);
    QVERIFY(!list.isSearching());
    QVERIFY(!list.hasGroups());
    list.contactRowsShown(0, 10);
    list.triggerDefaultAction();
}

void TestMainWindowContactList::statusFollowsTheSetting_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<bool>("shown");
    QTest::newRow("not set") << QVariant() << false;
    QTest::newRow("shown") << QVariant(true) << true;
    QTest::newRow("hidden") << QVariant(false) << false;
}

// The setting is read when the list is built, and an unset value counts as hidden. setShowStatus
// emits once and writes the new value back to the user settings.
void TestMainWindowContactList::statusFollowsTheSetting()
{
    QFETCH(QVariant, setting);
    QFETCH(bool, shown);
    const QString key = QStringLiteral("contactlist/showPresenceStatus");
    // The not-set row relies on cleanup having removed the key.
    if (setting.isValid())
        Vyx::Settings(Vyx::Settings::User).setValue(key, setting);
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QML::MainWindowContactList list(
        m_Demo.session, nullptr, &selections, nullptr, [](const char*) {}, &window);
    QCOMPARE(list.showStatus(), shown);
    QSignalSpy changed(&list, &QML::MainWindowContactList::showStatusChanged);
    list.setShowStatus(!shown);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.showStatus(), !shown);
    QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(key).toBool(), !shown);
}

// Offline contacts start hidden; showing them is announced once through
// showOfflineContactsChanged.
void TestMainWindowContactList::offlineContactsAreTold()
{
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QML::MainWindowContactList list(
        m_Demo.session, nullptr, &selections, nullptr, [](const char*) {}, &window);
    QVERIFY(!list.showOfflineContacts());
    QSignalSpy changed(&list, &QML::MainWindowContactList::showOfflineContactsChanged);
    list.setShowOfflineContacts(true);
    QVERIFY(list.showOfflineContacts());
    QCOMPARE(changed.count(), 1);
}

// Each row sets one demo contact's presence to state and expects the online count to move by
// change; was restores the presence the demo starts with. For example, in the second row presence
// 2 becomes 10 and the count rises by one.
void TestMainWindowContactList::favouritesAndOnlineCountFollowTheService_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("change"); // of the count
    QTest::addColumn<int>("was");    // the state the demo starts with
    QTest::newRow("online goes offline") << "bob" << 2 << 2 << -1 << 10;
    QTest::newRow("offline comes online") << "erin" << 5 << 10 << 1 << 2;
    QTest::newRow("online stays online") << "carol" << 3 << 6 << 0 << 5;
    QTest::newRow("no state") << "grace" << 7 << 0 << 0 << 2;
}

// Marks contact id as a favourite and checks that the favourites model lists it alone. It then
// changes the contact's presence through a script, checks the count and its signal, and puts both
// back.
void TestMainWindowContactList::favouritesAndOnlineCountFollowTheService()
{
    QFETCH(QString, who);
    QFETCH(int, id);
    QFETCH(int, state);
    QFETCH(int, change);
    QFETCH(int, was);
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QML::MainWindowContactList list(
        m_Demo.session, nullptr, &selections, nullptr, [](const char*) {}, &window);
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    // The favourites' list is the contacts manager's.
    QAbstractItemModel* favourites = list.favoriteModel();
    QVERIFY(favourites);
    // Manager model 4099 must be the one the list hands out.
    QCOMPARE(favourites, contacts->getModel(4099));
    QAbstractItemModelTester tester(favourites, QAbstractItemModelTester::FailureReportingMode::QtTest);
    contacts->setFavourite(contacts->getContact(id), true);
    // The favourite change goes through the service's scheduler, so running it until idle lets the
    // model update before it is read.
    m_Demo.service->scheduler()->runUntilIdle();
    QCOMPARE(favourites->rowCount(), 1);
    // Data role 296 of the single row must be the contact's id.
    QCOMPARE(favourites->index(0, 0).data(296).toInt(), id);

    // The count of contacts online, told on every change.
    QAbstractItemModel* online = contacts->getModel(17);
    QVERIFY(online);
    // The list's count must match the row count of manager model 17. The demo must start with
    // someone online so that a drop can show.
    const int before = list.onlineContactsCount();
    QCOMPARE(before, online->rowCount());
    QVERIFY(before > 0);
    QSignalSpy told(&list, &QML::MainWindowContactList::onlineContactsCountChanged);
    Vyx::Service::Script script(m_Demo.service);
    script.setPresence(who, state);
    m_Demo.service->scheduler()->runUntilIdle();
    QCOMPARE(list.onlineContactsCount(), before + change);
    // A change emits exactly one signal; no change emits none.
    QCOMPARE(told.size(), change == 0 ? 0 : 1);

    // Back as the demo starts.
    script.setPresence(who, was);
    contacts->setFavourite(contacts->getContact(id), false);
    m_Demo.service->scheduler()->runUntilIdle();
    QCOMPARE(favourites->rowCount(), 0);
    QCOMPARE(list.onlineContactsCount(), before);
    // Restoring is a second change of the same size, so a second signal, and the count returns to
    // where it started; later tests share this session.
    QCOMPARE(told.size(), change == 0 ? 0 : 2);
}

// Without a session there is no favourites model and the count is 0.
void TestMainWindowContactList::withoutSessionNoFavouritesAndNoneOnline()
{
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QML::MainWindowContactList list(
        nullptr, nullptr, &selections, nullptr, [](const char*) {}, &window);
    QVERIFY(!list.favoriteModel());
    QCOMPARE(list.onlineContactsCount(), 0);
}

// Call, DapiCall and VideoCall are kept as given; any other id, -1 included, falls back to Call.
void TestMainWindowContactList::defaultActionIsAKindOfCall_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("kept");
    QTest::newRow("call") << int(Vyx::Actions::Action::Call) << int(Vyx::Actions::Action::Call);
    QTest::newRow("call from the phone") << int(Vyx::Actions::Action::DapiCall) << int(Vyx::Actions::Action::DapiCall);
    QTest::newRow("video call") << int(Vyx::Actions::Action::VideoCall) << int(Vyx::Actions::Action::VideoCall);
    QTest::newRow("chat: a plain call") << int(Vyx::Actions::Action::Chat) << int(Vyx::Actions::Action::Call);
    QTest::newRow("contact card: a plain call")
        << int(Vyx::Actions::Action::ViewProfile) << int(Vyx::Actions::Action::Call);
    QTest::newRow("no action: a plain call") << -1 << int(Vyx::Actions::Action::Call);
}

// Needs no session. The default starts as Call, and setDefaultAction keeps only a kind of call.
void TestMainWindowContactList::defaultActionIsAKindOfCall()
{
    QFETCH(int, asked);
    QFETCH(int, kept);
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QML::MainWindowContactList list(
        nullptr, nullptr, &selections, nullptr, [](const char*) {}, &window);
    QCOMPARE(int(list.defaultAction()), int(Vyx::Actions::Action::Call));
    list.setDefaultAction(Vyx::Actions::Action::Id(asked));
    QCOMPARE(int(list.defaultAction()), kept);
}

// tried is the order of ids the list asks the probe about. A plain call is asked once, whatever
// the answer. For video, a yes stops at video and a no goes on to ask about a plain call.
void TestMainWindowContactList::defaultActionTriesTheNumberTypedFirst_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("dialable"); // what the dial pad offers
    QTest::addColumn<QList<int>>("tried");
    const int call = Vyx::Actions::Action::Call;
    const int video = Vyx::Actions::Action::VideoCall;
    QTest::newRow("call, offered") << call << QList<int>{call} << QList<int>{call};
    QTest::newRow("call, nothing typed") << call << QList<int>() << QList<int>{call};
    QTest::newRow("video, offered") << video << QList<int>{call, video} << QList<int>{video};
    QTest::newRow("video, a plain call instead") << video << QList<int>{call} << QList<int>{video, call};
    QTest::newRow("video, nothing typed") << video << QList<int>() << QList<int>{video, call};
}

void TestMainWindowContactList::defaultActionTriesTheNumberTypedFirst()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, dialable);
    QFETCH(QList<int>, tried);
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QList<int> asked;
    // The fourth argument is the probe: it records each id it is asked about and answers whether
    // the row's dialable list holds it.
    QML::MainWindowContactList list(
        m_Demo.session, m_Factory, &selections,
        [&](int id) {
            asked << id;
            return dialable.contains(id);
        },
        [](const char*) {}, &window);
    list.setDefaultAction(Vyx::Actions::Action::Id(kind));
    // Nothing selected: with no number either, nothing is called.
    list.triggerDefaultAction();
    QCOMPARE(asked, tried);
}

// A null object asks for nothing; a real contact emits contactCardRequested once, carrying that
// same object.
void TestMainWindowContactList::contactCardIsAskedForAContactOnly()
{
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QML::MainWindowContactList list(
        m_Demo.session, m_Factory, &selections, nullptr, [](const char*) {}, &window);
    QSignalSpy asked(&list, &QML::MainWindowContactList::contactCardRequested);
    list.requestContactCard(nullptr);
    QCOMPARE(asked.count(), 0);
    // value(0) gives a null pointer for an empty contact list, which the QVERIFY then catches.
    QObject* contact = m_Demo.session->contactsManager()->contacts().value(0).data();
    QVERIFY(contact);
    list.requestContactCard(contact);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().first().value<QObject*>(), contact);
}

// Each row makes one change and expects only the window signal of the same name.
void TestMainWindowContactList::changesReachTheWindow_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("searching") << "searching";
    QTest::newRow("offline contacts shown") << "offline";
    QTest::newRow("status shown") << "status";
    QTest::newRow("contacts online") << "online";
    QTest::newRow("contact card") << "card";
}

void TestMainWindowContactList::changesReachTheWindow()
{
    QFETCH(QString, change);
    RelayedWindow window;
    QML::ListSelections selections(nullptr, &window);
    QML::MainWindowContactList list(
        m_Demo.session, m_Factory, &selections, nullptr, [](const char*) {}, &window);
    // relayTo connects the list's signals to the window's signals of the same names; the spies
    // below watch the window, not the list.
    list.relayTo(&window);
    QSignalSpy searching(&window, &RelayedWindow::searchingChanged);
    QSignalSpy offline(&window, &RelayedWindow::showOfflineContactsChanged);
    QSignalSpy status(&window, &RelayedWindow::showStatusChanged);
    QSignalSpy online(&window, &RelayedWindow::onlineContactsCountChanged);
    QSignalSpy card(&window, &RelayedWindow::contactCardRequested);
    QObject* contact = m_Demo.session->contactsManager()->contacts().value(0).data();
    QVERIFY(contact);
    Vyx::Service::Script script(m_Demo.service);
    if (change == QLatin1String("searching")) {
        // The new model is owned by the window, so it is freed with it.
        list.setSource(new QStandardItemModel(&window));
    } else if (change == QLatin1String("offline")) {
        list.setShowOfflineContacts(!list.showOfflineContacts());
    } else if (change == QLatin1String("status")) {
        // Flipping the status writes the user setting, which cleanup removes.
        list.setShowStatus(!list.showStatus());
    } else if (change == QLatin1String("online")) {
        // Bob, online as the demo starts, goes offline.
        const int before = list.onlineContactsCount();
        script.setPresence(QStringLiteral("bob"), 2);
        m_Demo.service->scheduler()->runUntilIdle();
        QCOMPARE(list.onlineContactsCount(), before - 1);
    } else {
        list.requestContactCard(contact);
    }
    QCOMPARE(searching.size(), change == QLatin1String("searching") ? 1 : 0);
    QCOMPARE(offline.size(), change == QLatin1String("offline") ? 1 : 0);
    QCOMPARE(status.size(), change == QLatin1String("status") ? 1 : 0);
    // For the online count, only some signal is required, not exactly one.
    QCOMPARE(online.isEmpty(), change != QLatin1String("online"));
    QCOMPARE(card.size(), change == QLatin1String("card") ? 1 : 0);
    if (change == QLatin1String("card"))
        QCOMPARE(card.first().first().value<QObject*>(), contact);
    // The contact goes back to presence 10, its state as the demo starts, since the session is
    // shared.
    if (change == QLatin1String("online")) {
        script.setPresence(QStringLiteral("bob"), 10);
        m_Demo.service->scheduler()->runUntilIdle();
    }
}

// QTEST_MAIN supplies main(), and the .moc include covers the two Q_OBJECT classes declared in
// this .cpp file.
QTEST_MAIN(TestMainWindowContactList)
#include "tst_main_window_contact_list.moc"
