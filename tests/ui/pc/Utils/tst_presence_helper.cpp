// The presence texts and the availability menus: one vocabulary for every
// window, one set of entries shared by every menu that shows them, and a
// choice that reaches the service (a second client sees it).

#include "Utils/presence_helper.h"
#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"

#include <QActionGroup>

#include "demo_credentials.h"
#include "ui_driver.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Presence/PresenceController.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Settings.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <memory>

using Utils::PresenceHelper;
using Vyx::Sessions::SessionManagerBase;

namespace {

// Flattens a menu into its entry texts in order, with each separator written as "-", so a whole
// menu compares as one list; for example, the four choices followed by a separator and Configure
// give six items.
QStringList entryTexts(const QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Collects the state number stored in the data of every checked entry. An empty list means nothing
// is checked, and more than one item would show that the entries are not acting as one exclusive
// set.
QList<int> checkedStates(const QMenu* menu)
{
    QList<int> states;
    for (QAction* action : menu->actions()) {
        if (action->isChecked())
            states.append(action->data().toInt());
    }
    return states;
}

using Vyx::Utils::Location::Info;

// Builds a location record from a plain map through the controller's own conversion, so test rows
// can be written as field maps; fields left out come back however locationFromMap fills them.
Info record(const QVariantMap& fields)
{
    return Vyx::Presence::PresenceController::locationFromMap(fields);
}

} // namespace

// Stands in for "My Location": keeps what it is offered and told, and
// answers when the test says.
class FakeLocationPublish : public QWidget
{
    Q_OBJECT

public:
    // Counts how often the helper asks the dialog to reload its settings. Being Q_INVOKABLE, it
    // can also be reached by name through the meta-object.
    Q_INVOKABLE void loadSettings() { ++loads; }
    // Emits the same signal a real dialog would send once the user answers, so the helper's
    // reaction can be checked without any user input.
    void answer(const Info& info, bool dontAskAgain, bool accepted)
    {
        emit locationChanged(info, dontAskAgain, accepted);
    }

    // One pair per call of locationsReceived, as (automatic, manual) in arrival order; the tests
    // read its size to see how many times the helper offered records.
    QList<QPair<Info, Info>> offered;
    // Number of loadSettings calls; it goes up by one each time showLocationPublish opens the
    // dialog.
    int loads = 0;

signals:
    // Carries the user's answer: the chosen record, whether to stop asking, and whether publishing
    // was accepted. A refusal still makes the helper publish, but with an empty city and an empty
    // manual location.
    void locationChanged(Vyx::Utils::Location::Info location, bool dontAskAgain, bool accepted);

public slots:
    // Records what the helper offers, with no reply; a reply is sent only when a test calls
    // answer.
    void locationsReceived(Vyx::Utils::Location::Info automatic, Vyx::Utils::Location::Info manual)
    {
        offered.append({automatic, manual});
    }
};

// Qt Test runs init before each test function and cleanup after it, so every function gets a fresh
// clock, service and set of clients, and starts with no stored location settings.
class TestPresenceHelper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textTable_data();
    void textTable();
    void firstMenuListsTheFourChoices();
    void everyMenuSharesTheEntriesAndOneCheck();
    void menusStartInTheSharedEnabledState();
    void aWindowsMenuGoesWithTheWindow();
    void configureIsAddedOnceToEveryMenu();
    void languageChangeKeepsPlainTexts();
    void choosingByMouseReachesAnotherClient_data();
    void choosingByMouseReachesAnotherClient();
    void withoutPresenceDataNothingIsPublished();

    // The own location.
    void locationDecisions_data();
    void locationDecisions();
    void sameAddressIsRememberedUntilAReconnection();
    void xmppRecordAfterTheFirstHandlingIsOnlyRemembered();
    void emptyLocationIsPublishedOnlyWhenForced();
    void dialogAnswerPublishesOrClears_data();
    void dialogAnswerPublishesOrClears();
    void locationLineShowsTheDialogWithItsSettings();

private:
    // Returns the signed-in session, or null when sign-in fails or the session does not end up
    // signed in. The client is kept for cleanup in both cases.
    SessionManagerBase* signIn(const QString& user);
    // Alice signed in and a helper over her own presence with a stand-in
    // dialog; null when the sign-in failed.
    PresenceHelper* locationHelper();
    // Runs the scheduler first so that pending publications reach the service, then reads the
    // account's stored location; an empty map means nothing has been published.
    QVariantMap alicesPublishedLocation();

    // Points at the last dialog the factory in locationHelper built; it stays null in tests that
    // never create a location helper.
    FakeLocationPublish* m_Dialog = nullptr;
    // Held by the fixture rather than on the stack so that cleanup can destroy it before the
    // clients and the service whose presence it watches.
    std::unique_ptr<PresenceHelper> m_Helper;

    // A manual clock, so time moves only when a test moves it and results do not depend on the
    // wall clock.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    // Every client made by signIn, including those whose sign-in failed, so cleanup can delete
    // them all.
    QList<Vyx::Client*> m_Clients;
};

void TestPresenceHelper::init()
{
    // The clock and the service are parented to the test object, but cleanup deletes them
    // explicitly. Because that object lives across all test functions, relying on the parent alone
    // would let services pile up.
    m_Clock = new Vyx::Service::ManualClock(this);
    // Uses the built-in demo accounts and immediate timing. Work still waits in the service's
    // scheduler until a test calls runUntilIdle.
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this,
                                          m_Clock);
}

void TestPresenceHelper::cleanup()
{
    // The helper goes first because it observes presence data owned by the clients deleted below.
    m_Helper.reset();
    // Removes the whole location-publish group, so stored addresses and answers from one test
    // cannot steer the decisions in the next.
    Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("presence/location_publish"));
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Service;
    // The clock is deleted last because the service was built with it.
    delete m_Clock;
}

SessionManagerBase* TestPresenceHelper::signIn(const QString& user)
{
    // Built with no UI parents and bound to this test's service, so a second client made the same
    // way talks to the same service.
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    // On failure the client stays in m_Clients and is deleted in cleanup.
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    // Lets queued service work finish; without this the session would not yet report that it is
    // signed in.
    m_Service->scheduler()->runUntilIdle();
    SessionManagerBase* session = client->currentSession();
    // A session that exists but is not signed in counts as a failure as well.
    return session && session->isSignedIn() ? session : nullptr;
}

// Each row gives a state, its plain text, and its text when shown as manual.
void TestPresenceHelper::textTable_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("manual");

    const QString none;
    // Rows -1, 0, 20 and 1<<30 lie outside the named states and must give empty text. Rows 1, 8, 9
    // and 12 to 15 read the same in both columns; every other named state gains a "Manual " prefix
    // in its manual form.
    const struct
    {
        int state;
        const char* plain;
        const char* manual;
    } rows[] = {
        {-1, "", ""},
        {0, "", ""},
        {1, "Pending", "Pending"},
        {2, "Offline", "Manual Offline"},
        {3, "Offline", "Manual Offline"},
        {4, "Away", "Manual Away"},
        {5, "Away", "Manual Away"},
        {6, "Away", "Manual Away"},
        {7, "Available", "Manual Available"},
        {8, "Deskphone", "Deskphone"},
        {9, "Mobile", "Mobile"},
        {10, "Available", "Manual Available"},
        {11, "Busy", "Manual Busy"},
        {12, "Meeting", "Meeting"},
        {13, "Meeting", "Meeting"},
        {14, "Call", "Call"},
        {15, "Call", "Call"},
        {16, "Busy", "Manual Busy"},
        {17, "Busy", "Manual Busy"},
        {18, "Busy", "Manual Busy"},
        {19, "Busy", "Manual Busy"},
        {20, "", ""},
        {1 << 30, "", ""},
    };
    // Rows are named by their state, so a failure reads as, for example, row "17".
    for (const auto& row : rows)
        QTest::addRow("%d", row.state) << row.state << QString::fromLatin1(row.plain)
                                       << QString::fromLatin1(row.manual);
}

// Only the call with both flags true gives the manual form; the default arguments and each flag
// alone give the plain text. For state 4 that means "Away" four times, then "Manual Away".
void TestPresenceHelper::textTable()
{
    QFETCH(int, state);
    QFETCH(QString, plain);
    QFETCH(QString, manual);
    PresenceHelper helper(nullptr, nullptr);
    QCOMPARE(helper.availabilityText(state), plain);
    QCOMPARE(helper.availabilityText(state, true), plain);
    QCOMPARE(helper.availabilityText(state, true, false), plain);
    QCOMPARE(helper.availabilityText(state, false, true), plain);
    QCOMPARE(helper.availabilityText(state, true, true), manual);
    // QML reaches the same texts through the meta-object.
    QString viaMeta;
    // invokeMethod returns false when the method is not invokable with these argument types, so
    // this also checks that the three-argument form is exposed to the meta-object.
    QVERIFY(QMetaObject::invokeMethod(&helper, "availabilityText", Q_RETURN_ARG(QString, viaMeta), Q_ARG(int, state),
                                      Q_ARG(bool, true), Q_ARG(bool, true)));
    QCOMPARE(viaMeta, manual);
}

void TestPresenceHelper::firstMenuListsTheFourChoices()
{
    // Runs with null presence data; building and inspecting the menu needs no session.
    PresenceHelper helper(nullptr, nullptr);
    // menu() returns the first menu and is also exposed as the "menu" property, which the next
    // check compares against.
    QMenu* menu = helper.menu();
    QVERIFY(menu);
    QCOMPARE(helper.property("menu").value<QMenu*>(), menu);
    QCOMPARE(menu->title(), QStringLiteral("&Availability"));
    QCOMPARE(entryTexts(menu), (QStringList{"Available", "Away", "Busy", "Offline"}));
    // Reading the text table, the entries stand for states 10, 5, 17 and 2; the order of this list
    // must match the entry order above.
    const QList<int> states{10, 5, 17, 2};
    const QList<Utils::KeyboardShortcuts::Shortcut> shortcuts{
        Utils::KeyboardShortcuts::sPresenceAvailable, Utils::KeyboardShortcuts::sPresenceAway,
        Utils::KeyboardShortcuts::sPresenceBusy, Utils::KeyboardShortcuts::sPresenceOffline};
    // Literal key strings pin the default bindings, not just agreement with the shortcut table.
    const QStringList keys{"Ctrl+Shift+A", "Ctrl+Shift+Y", "Ctrl+Shift+B", "Ctrl+Shift+O"};
    for (int i = 0; i < states.size(); ++i) {
        QAction* action = menu->actions().at(i);
        QVERIFY(qobject_cast<Utils::PresenceAction*>(action));
        // Reads QAction's "data" property, which holds the state number that choosing the entry
        // publishes.
        QCOMPARE(action->property("data").toInt(), states.at(i));
        QCOMPARE(action->shortcut(), Utils::KeyboardShortcuts::getShortcut(shortcuts.at(i)));
        QCOMPARE(action->shortcut().toString(), keys.at(i));
    }
}

void TestPresenceHelper::everyMenuSharesTheEntriesAndOneCheck()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    Vyx::Presence::PresenceData* own = alice->contactsManager()->ownContact()->getPresence();
    PresenceHelper helper(own, nullptr);
    // Menu bar, tray and own-contact menu each show one.
    QMenu* menuBar = helper.createAvailabilityMenu();
    QMenu* tray = helper.menu();
    QMenu* other = helper.createAvailabilityMenu();
    QCOMPARE(helper.menus().size(), 3);
    // The same QAction objects appear in every menu, so checking an entry in one menu checks it
    // everywhere.
    QCOMPARE(menuBar->actions(), tray->actions());
    QCOMPARE(other->actions(), tray->actions());
    // Right after sign-in, own presence is state 10, so Available is the only checked entry.
    QCOMPARE(checkedStates(tray), QList<int>{10});
    // The choices are one exclusive set in every menu.
    for (QAction* action : tray->actions())
        if (action->isCheckable())
            QVERIFY(action->actionGroup() && action->actionGroup() == tray->actions().first()->actionGroup()
                    && action->actionGroup()->exclusionPolicy() == QActionGroup::ExclusionPolicy::Exclusive);

    // The service reports a state of the busy kind: Busy is checked, once.
    own->publishInternalPresence(16, false);
    // Lets the publication go to the service and come back before the menus are read.
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(own->internalPresence(), 16);
    // State 16 has no entry of its own but shares the text "Busy", so entry 17 is checked in every
    // menu.
    QCOMPARE(checkedStates(tray), QList<int>{17});
    QCOMPARE(checkedStates(menuBar), QList<int>{17});
    own->publishInternalPresence(6, false);
    m_Service->scheduler()->runUntilIdle();
    // In the same way, state 6 ("Away") checks entry 5.
    QCOMPARE(checkedStates(other), QList<int>{5});
    own->publishInternalPresence(12, false);
    m_Service->scheduler()->runUntilIdle();
    // State 12 ("Meeting") matches no entry, so nothing is left checked at all.
    QCOMPARE(checkedStates(other), QList<int>{});
}

void TestPresenceHelper::menusStartInTheSharedEnabledState()
{
    PresenceHelper helper(nullptr, nullptr);
    // The enabled flag is remembered by the helper, not only applied to menus that already exist.
    helper.setMenusEnabled(false);
    QMenu* later = helper.createAvailabilityMenu();
    QVERIFY(!later->isEnabled());
    helper.setMenusEnabled(true);
    for (QMenu* menu : helper.menus())
        QVERIFY(menu->isEnabled());
}

// A menu created with a window as parent is owned by that window; the QPointer lets the test see
// when it is destroyed.
void TestPresenceHelper::aWindowsMenuGoesWithTheWindow()
{
    PresenceHelper helper(nullptr, nullptr);
    auto* window = new QMenu;
    QPointer<QMenu> windowsMenu = helper.createAvailabilityMenu(window);
    QMenu* kept = helper.createAvailabilityMenu();
    // Counts the first menu, the window's menu, and the kept one.
    QCOMPARE(helper.menus().size(), 3);
    QCOMPARE(windowsMenu->parentWidget(), window);
    // Still a pop-up of its own, over the shared entries.
    QVERIFY(windowsMenu->windowFlags().testFlag(Qt::Popup));
    QCOMPARE(windowsMenu->actions(), helper.menu()->actions());

    // Windows built and closed leave nothing behind in the helper.
    delete window;
    QVERIFY(windowsMenu.isNull());
    QCOMPARE(helper.menus(), (QList<QMenu*>{helper.menu(), kept}));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&helper, &change);
    helper.setMenusEnabled(false);
    QVERIFY(!kept->isEnabled());
    QCOMPARE(entryTexts(kept), (QStringList{"Available", "Away", "Busy", "Offline"}));
}

// Asking twice still adds only one separator and one Configure entry. Menus created later must
// receive them too.
void TestPresenceHelper::configureIsAddedOnceToEveryMenu()
{
    PresenceHelper helper(nullptr, nullptr);
    QMenu* second = helper.createAvailabilityMenu();
    helper.createConfigureAction();
    helper.createConfigureAction();
    const QStringList expected{"Available", "Away", "Busy", "Offline", "-", "Configure"};
    QCOMPARE(entryTexts(helper.menu()), expected);
    QCOMPARE(entryTexts(second), expected);
    QMenu* third = helper.createAvailabilityMenu();
    QCOMPARE(entryTexts(third), expected);

    QSignalSpy configure(&helper, &PresenceHelper::configureActionTriggered);
    // Configure is the last entry; triggering it from any menu emits configureActionTriggered
    // exactly once.
    third->actions().last()->trigger();
    QCOMPARE(configure.count(), 1);
}

// A language change must reset the titles and entry texts of every tracked menu, not only the
// first one.
void TestPresenceHelper::languageChangeKeepsPlainTexts()
{
    PresenceHelper helper(nullptr, nullptr);
    QMenu* second = helper.createAvailabilityMenu();
    for (QMenu* menu : helper.menus())
        menu->setTitle(QStringLiteral("stale"));
    // The entries are shared, so this stale text is also seen in the second menu until the helper
    // retranslates it.
    helper.menu()->actions().first()->setText(QStringLiteral("stale"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&helper, &change);
    QCOMPARE(second->title(), QStringLiteral("&Availability"));
    QCOMPARE(helper.menu()->title(), QStringLiteral("&Availability"));
    QCOMPARE(entryTexts(second), (QStringList{"Available", "Away", "Busy", "Offline"}));
}

void TestPresenceHelper::choosingByMouseReachesAnotherClient_data()
{
    // 0 selects the first menu and 1 a menu created later; state is the number the chosen entry
    // must publish.
    QTest::addColumn<int>("whichMenu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("state");
    QTest::newRow("first menu, Away") << 0 << QStringLiteral("Away") << 5;
    QTest::newRow("later menu, Busy") << 1 << QStringLiteral("Busy") << 17;
    QTest::newRow("later menu, Offline") << 1 << QStringLiteral("Offline") << 2;
}

void TestPresenceHelper::choosingByMouseReachesAnotherClient()
{
    QFETCH(int, whichMenu);
    QFETCH(QString, entry);
    QFETCH(int, state);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    // Two clients on one service; the second sees the first account's presence through a contact.
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    const Vyx::Contacts::ContactPtr aliceAtBob
        = bob->contactsManager()->getContactByAddress(QStringLiteral("sip:alice@demo.tavo"), false, false);
    QVERIFY(aliceAtBob);
    Vyx::Presence::PresenceData* own = alice->contactsManager()->ownContact()->getPresence();
    PresenceHelper helper(own, nullptr);
    QMenu* later = helper.createAvailabilityMenu();
    QMenu* menu = whichMenu == 0 ? helper.menu() : later;

    // The menu is popped up at a fixed point so it is really shown. clickMenuEntry returns an
    // empty string on success and a description of the problem otherwise.
    menu->popup(QPoint(40, 40));
    const QString problem = TestSupport::clickMenuEntry(menu, entry);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Carries the change through the service to the second client before comparing.
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(own->internalPresence(), state);
    // A choice made from the menu marks own presence as manual.
    QVERIFY(own->isManual());
    QCOMPARE(aliceAtBob->getPresence()->internalPresence(), state);
    QCOMPARE(checkedStates(helper.menu()), QList<int>{state});
}

void TestPresenceHelper::withoutPresenceDataNothingIsPublished()
{
    // Null presence data: triggering Away (index 1) must leave no entry checked, since there is no
    // presence to publish to.
    PresenceHelper helper(nullptr, nullptr);
    helper.menu()->actions().at(1)->trigger();
    QCOMPARE(checkedStates(helper.menu()), QList<int>{});
}

PresenceHelper* TestPresenceHelper::locationHelper()
{
    // A null return lets each caller stop with QVERIFY instead of crashing.
    SessionManagerBase* session = signIn(QStringLiteral("alice"));
    if (!session)
        return nullptr;
    Vyx::Presence::PresenceData* presence = session->contactsManager()->ownContact()->getPresence();
    m_Helper = std::make_unique<PresenceHelper>(presence, nullptr, [this] {
        m_Dialog = new FakeLocationPublish;
        return m_Dialog;
    });
    return m_Helper.get();
}

QVariantMap TestPresenceHelper::alicesPublishedLocation()
{
    m_Service->scheduler()->runUntilIdle();
    return m_Service->world().account(QStringLiteral("alice@demo.tavo")).location;
}

void TestPresenceHelper::locationDecisions_data()
{
    // Stored settings are written into user settings before any record arrives.
    QTest::addColumn<QVariantMap>("settings");
    // Fed to the helper before the service record; a map holding "none" skips it.
    QTest::addColumn<QVariantMap>("xmpp"); // {"none": true}: no record
    // The service record, whose arrival triggers the initial handling.
    QTest::addColumn<QVariantMap>("soap");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("published");
    // Only the fields listed here are compared, each as a string.
    QTest::addColumn<QVariantMap>("expected"); // fields of the published record
    // The stored last-received address after handling; "" means it was cleared or never stored.
    QTest::addColumn<QString>("storedIp");
    QTest::addColumn<bool>("manuallyPublished");

    const QVariantMap none{{"none", true}};
    const QVariantMap helsinki{
        {"ipAddress", "192.0.2.10"}, {"city", "Helsinki"}, {"country", "Finland"}, {"timeZone", "+02:00"}};
    const QVariantMap published{{"city", "Helsinki"},
                                {"country", "Finland"},
                                {"timeZone", "+02:00"},
                                {"ipAddress", "192.0.2.10"},
                                {"manualLocation", ""}};
    const QString key = QStringLiteral("presence/location_publish/");

    // With nothing stored, the service record is published without asking, and its address is
    // remembered.
    QTest::newRow("first sign-in") << QVariantMap() << none << helsinki << false << true << published << "192.0.2.10"
                                   << false;
    // Stored address equals the incoming one: published, no dialog.
    QTest::newRow("same address as stored") << QVariantMap{{key + "last_received_ip_address", "192.0.2.10"}} << none
                                            << helsinki << false << true << published << "192.0.2.10" << false;
    // Stored address differs and the earlier answer asked to keep asking: the dialog opens,
    // nothing is published, and the old address stays stored.
    QTest::newRow("new address, accepted, always ask")
        << QVariantMap{{key + "last_received_ip_address", "198.51.100.1"},
                       {key + "accepted", true},
                       {key + "dontAskAgain", false}}
        << none << helsinki << true << false << QVariantMap() << "198.51.100.1" << false;
    // Same change but with dontAskAgain: published without the dialog, and the new address
    // replaces the stored one.
    QTest::newRow("new address, accepted, do not ask")
        << QVariantMap{{key + "last_received_ip_address", "198.51.100.1"},
                       {key + "accepted", true},
                       {key + "dontAskAgain", true}}
        << none << helsinki << false << true << published << "192.0.2.10" << false;
    // An earlier refusal still publishes, but with empty automatic fields and no stored address.
    QTest::newRow("declined earlier") << QVariantMap{{key + "accepted", false}} << none << helsinki << false << true
                                      << QVariantMap{{"city", ""}, {"timeZone", ""}, {"manualLocation", ""}} << ""
                                      << false;
    // A manual XMPP record whose time zone is "-" is published with that time zone empty and no
    // automatic fields, and manually_published is stored as true.
    QTest::newRow("manual record, time zone -")
        << QVariantMap() << QVariantMap{{"manualLocation", "Home office"}, {"timeZone", "-"}} << helsinki << false
        << true
        << QVariantMap{{"manualLocation", "Home office"},
                       {"city", ""},
                       {"country", ""},
                       {"ipAddress", ""},
                       {"timeZone", ""}}
        << "192.0.2.10" << true;
    QTest::newRow("manual record with its time zone")
        << QVariantMap() << QVariantMap{{"manualLocation", "Lab"}, {"timeZone", "+05:30"}} << helsinki << false << true
        << QVariantMap{{"manualLocation", "Lab"}, {"city", ""}, {"timeZone", "+05:30"}} << "192.0.2.10" << true;
    // An XMPP record that is present but empty counts as manual: nothing is published, yet
    // manually_published becomes true.
    QTest::newRow("empty XMPP record counts as manual")
        << QVariantMap() << QVariantMap() << helsinki << false << false << QVariantMap() << "192.0.2.10" << true;
    // An XMPP record with no manual location does not win; the service record is published
    // instead.
    QTest::newRow("automatic XMPP record") << QVariantMap() << QVariantMap{{"city", "Oslo"}, {"timeZone", "+01:00"}}
                                           << helsinki << false << true << published << "192.0.2.10" << false;
    // What the service says is stored as it came: markup, control
    // characters and long texts are the documents' to show plainly.
    const QString markup = QStringLiteral("<b>Hel</b><script>x()</script>&amp;");
    const QString control = QStringLiteral("Hel\nsin") + QChar(0x01) + QStringLiteral("ki\t") + QChar(0x7f);
    const QString huge(10000, QLatin1Char('h'));
    QTest::newRow("markup") << QVariantMap() << none
                            << QVariantMap{{"ipAddress", "192.0.2.10"}, {"city", markup}, {"timeZone", "+02:00"}}
                            << false << true << QVariantMap{{"city", markup}} << "192.0.2.10" << false;
    QTest::newRow("control characters") << QVariantMap() << none
                                        << QVariantMap{{"ipAddress", "192.0.2.10"}, {"city", control}} << false << true
                                        << QVariantMap{{"city", control}} << "192.0.2.10" << false;
    // The 10,000-character address is stored as it came, and the manual record is published rather
    // than the automatic one.
    QTest::newRow("10,000 characters") << QVariantMap() << QVariantMap{{"manualLocation", huge}}
                                       << QVariantMap{{"ipAddress", huge}, {"city", huge}} << false << true
                                       << QVariantMap{{"manualLocation", huge}, {"city", ""}} << huge << true;
}

void TestPresenceHelper::locationDecisions()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QVariantMap, xmpp);
    QFETCH(QVariantMap, soap);
    QFETCH(bool, asked);
    QFETCH(bool, published);
    QFETCH(QVariantMap, expected);
    QFETCH(QString, storedIp);
    QFETCH(bool, manuallyPublished);

    PresenceHelper* helper = locationHelper();
    QVERIFY(helper);
    {
        Vyx::Settings user(Vyx::Settings::User);
        for (auto it = settings.begin(); it != settings.end(); ++it)
            user.setValue(it.key(), it.value());
    }
    QSignalSpy changed(helper, &PresenceHelper::ownLocationChanged);
    if (!xmpp.contains(QStringLiteral("none")))
        helper->cbXmppLocationReceived(record(xmpp));
    // An XMPP record alone does not count as the initial handling; only the service record does.
    QVERIFY(!helper->isInitialLocationHandled());
    helper->cbSoapActionLocationReceived(record(soap));
    QVERIFY(helper->isInitialLocationHandled());

    QCOMPARE(m_Dialog->isVisible(), asked);
    // The dialog reloads its settings only when it is shown.
    QCOMPARE(m_Dialog->loads, asked ? 1 : 0);
    // Every row offers the records to the dialog exactly once, whether the dialog is shown or not.
    QCOMPARE(m_Dialog->offered.size(), 1);
    QCOMPARE(m_Dialog->offered.first().first.city, soap.value("city").toString());
    QCOMPARE(changed.count(), published ? 1 : 0);
    const QVariantMap location = alicesPublishedLocation();
    QCOMPARE(location.isEmpty(), !published);
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(location.value(it.key()).toString(), it.value().toString());
    const Vyx::Settings user(Vyx::Settings::User);
    QCOMPARE(user.value(QStringLiteral("presence/location_publish/last_received_ip_address")).toString(), storedIp);
    QCOMPARE(user.value(QStringLiteral("presence/location_publish/manually_published"), false).toBool(),
             manuallyPublished);
}

void TestPresenceHelper::sameAddressIsRememberedUntilAReconnection()
{
    // Repeats of the same address are ignored until a reconnection completes.
    PresenceHelper* helper = locationHelper();
    QVERIFY(helper);
    QSignalSpy changed(helper, &PresenceHelper::ownLocationChanged);
    const Info helsinki = record({{"ipAddress", "192.0.2.10"}, {"city", "Helsinki"}});
    helper->cbSoapActionLocationReceived(helsinki);
    QCOMPARE(changed.count(), 1);
    helper->cbSoapActionLocationReceived(helsinki);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_Dialog->offered.size(), 1);
    // A reconnection reported as not yet finished (false) resets nothing, so the same address is
    // still ignored.
    helper->sessionReconnectionStateChanged(nullptr, false);
    helper->cbSoapActionLocationReceived(helsinki);
    QCOMPARE(changed.count(), 1);
    // A finished reconnection clears the initial-handling flag, so the same address is handled
    // again and the count reaches 2.
    helper->sessionReconnectionStateChanged(nullptr, true);
    QVERIFY(!helper->isInitialLocationHandled());
    helper->cbSoapActionLocationReceived(helsinki);
    QCOMPARE(changed.count(), 2);
    // A new address is handled at once.
    helper->cbSoapActionLocationReceived(record({{"ipAddress", "192.0.2.99"}, {"city", "Turku"}}));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(alicesPublishedLocation().value(QStringLiteral("city")).toString(), QStringLiteral("Turku"));
}

void TestPresenceHelper::xmppRecordAfterTheFirstHandlingIsOnlyRemembered()
{
    PresenceHelper* helper = locationHelper();
    QVERIFY(helper);
    QSignalSpy changed(helper, &PresenceHelper::ownLocationChanged);
    helper->cbSoapActionLocationReceived(record({{"ipAddress", "192.0.2.10"}, {"city", "Helsinki"}}));
    QCOMPARE(changed.count(), 1);
    // After the first handling, an XMPP record is only kept: no signal and no new offer.
    helper->cbXmppLocationReceived(record({{"manualLocation", "Desk 4"}, {"timeZone", "+02:00"}}));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_Dialog->offered.size(), 1);
    // Used at the next handling: the same address, offered together.
    helper->sessionReconnectionStateChanged(nullptr, true);
    // At the next handling the kept manual record is offered alongside the service record and is
    // the one that gets published.
    helper->cbSoapActionLocationReceived(record({{"ipAddress", "192.0.2.10"}, {"city", "Helsinki"}}));
    QCOMPARE(m_Dialog->offered.size(), 2);
    QCOMPARE(m_Dialog->offered.last().second.manualLocation, QStringLiteral("Desk 4"));
    QCOMPARE(alicesPublishedLocation().value(QStringLiteral("manualLocation")).toString(), QStringLiteral("Desk 4"));
}

void TestPresenceHelper::emptyLocationIsPublishedOnlyWhenForced()
{
    PresenceHelper* helper = locationHelper();
    QVERIFY(helper);
    QSignalSpy changed(helper, &PresenceHelper::ownLocationChanged);
    // An empty record is skipped unless forced.
    helper->setLocation(Info(), false);
    QCOMPARE(changed.count(), 0);
    QVERIFY(alicesPublishedLocation().isEmpty());
    helper->setLocation(Info(), true);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!alicesPublishedLocation().isEmpty());
    // Any other record goes out, even the one published now.
    const Info place = record({{"city", "Helsinki"}});
    // Any non-empty record is published even when it matches the last one, so two calls bring the
    // count from 1 to 3.
    helper->setLocation(place, false);
    helper->setLocation(place, false);
    QCOMPARE(changed.count(), 3);
}

void TestPresenceHelper::dialogAnswerPublishesOrClears_data()
{
    QTest::addColumn<QVariantMap>("chosen");
    QTest::addColumn<bool>("dontAskAgain");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("manual");

    QTest::newRow("publish, keep asking")
        << QVariantMap{{"city", "Helsinki"}, {"timeZone", "+02:00"}} << false << true << "Helsinki"
        << "";
    QTest::newRow("publish manual, stop asking")
        << QVariantMap{{"manualLocation", "Home"}, {"timeZone", "+02:00"}} << true << true << ""
        << "Home";
    // A refusal with an empty choice still publishes a record, with an empty city and an empty
    // manual location.
    QTest::newRow("clear") << QVariantMap() << true << false << ""
                           << "";
}

void TestPresenceHelper::dialogAnswerPublishesOrClears()
{
    QFETCH(QVariantMap, chosen);
    QFETCH(bool, dontAskAgain);
    QFETCH(bool, accepted);
    QFETCH(QString, city);
    QFETCH(QString, manual);

    PresenceHelper* helper = locationHelper();
    QVERIFY(helper);
    QSignalSpy changed(helper, &PresenceHelper::ownLocationChanged);
    // The dialog's answer alone drives the publication; no service record is involved.
    m_Dialog->answer(record(chosen), dontAskAgain, accepted);
    QCOMPARE(changed.count(), 1);
    const QVariantMap location = alicesPublishedLocation();
    QVERIFY(!location.isEmpty());
    QCOMPARE(location.value(QStringLiteral("city")).toString(), city);
    QCOMPARE(location.value(QStringLiteral("manualLocation")).toString(), manual);
    const Vyx::Settings user(Vyx::Settings::User);
    QCOMPARE(user.value(QStringLiteral("presence/location_publish/dontAskAgain")).toBool(), dontAskAgain);
    // Both flags of the answer are written to user settings.
    QCOMPARE(user.value(QStringLiteral("presence/location_publish/accepted")).toBool(), accepted);
}

void TestPresenceHelper::locationLineShowsTheDialogWithItsSettings()
{
    PresenceHelper* helper = locationHelper();
    QVERIFY(helper);
    QVERIFY(!m_Dialog->isVisible());
    // Each call reloads the dialog's settings before showing it, even when the dialog is already
    // visible.
    helper->showLocationPublish();
    QCOMPARE(m_Dialog->loads, 1);
    QVERIFY(m_Dialog->isVisible());
    helper->showLocationPublish();
    QCOMPARE(m_Dialog->loads, 2);
    // Without a dialog nothing opens.
    PresenceHelper bare(nullptr, nullptr);
    QVERIFY(!bare.locationPublish());
    bare.showLocationPublish();
}

// Uses QApplication because the tests build widgets. The moc include is needed because both
// Q_OBJECT classes are declared in this file.
QTEST_MAIN(TestPresenceHelper)
#include "tst_presence_helper.moc"
