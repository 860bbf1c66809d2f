// The presence texts and the availability menus: one vocabulary for every
// window, one set of entries shared by every menu that shows them, and a
// choice that reaches the service (a second client sees it).

#include "Utils/presence_helper.h"
#include "Utils/Menu/keyboard_shortcuts.h"

#include "demo_credentials.h"
#include "ui_driver.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using Utils::PresenceHelper;
using Vyx::Sessions::SessionManagerBase;

namespace {

QStringList entryTexts(const QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QList<int> checkedStates(const QMenu* menu)
{
    QList<int> states;
    for (QAction* action : menu->actions()) {
        if (action->isChecked())
            states.append(action->data().toInt());
    }
    return states;
}

} // namespace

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
    void configureIsAddedOnceToEveryMenu();
    void languageChangeKeepsPlainTexts();
    void choosingByMouseReachesAnotherClient_data();
    void choosingByMouseReachesAnotherClient();
    void withoutPresenceDataNothingIsPublished();

private:
    SessionManagerBase* signIn(const QString& user);

    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    QList<Vyx::Client*> m_Clients;
};

void TestPresenceHelper::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this,
                                          m_Clock);
}

void TestPresenceHelper::cleanup()
{
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Service;
    delete m_Clock;
}

SessionManagerBase* TestPresenceHelper::signIn(const QString& user)
{
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    m_Service->scheduler()->runUntilIdle();
    SessionManagerBase* session = client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

void TestPresenceHelper::textTable_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("manual");

    const QString none;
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
    for (const auto& row : rows)
        QTest::addRow("%d", row.state) << row.state << QString::fromLatin1(row.plain)
                                       << QString::fromLatin1(row.manual);
}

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
    QVERIFY(QMetaObject::invokeMethod(&helper, "availabilityText", Q_RETURN_ARG(QString, viaMeta), Q_ARG(int, state),
                                      Q_ARG(bool, true), Q_ARG(bool, true)));
    QCOMPARE(viaMeta, manual);
}

void TestPresenceHelper::firstMenuListsTheFourChoices()
{
    PresenceHelper helper(nullptr, nullptr);
    QMenu* menu = helper.menu();
    QVERIFY(menu);
    QCOMPARE(helper.property("menu").value<QMenu*>(), menu);
    QCOMPARE(menu->title(), QStringLiteral("&Availability"));
    QCOMPARE(entryTexts(menu), (QStringList{"Available", "Away", "Busy", "Offline"}));
    const QList<int> states{10, 5, 17, 2};
    const QList<Utils::KeyboardShortcuts::Shortcut> shortcuts{
        Utils::KeyboardShortcuts::sPresenceAvailable, Utils::KeyboardShortcuts::sPresenceAway,
        Utils::KeyboardShortcuts::sPresenceBusy, Utils::KeyboardShortcuts::sPresenceOffline};
    const QStringList keys{"Ctrl+Shift+A", "Ctrl+Shift+Y", "Ctrl+Shift+B", "Ctrl+Shift+O"};
    for (int i = 0; i < states.size(); ++i) {
        QAction* action = menu->actions().at(i);
        QVERIFY(qobject_cast<Utils::PresenceAction*>(action));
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
    QCOMPARE(menuBar->actions(), tray->actions());
    QCOMPARE(other->actions(), tray->actions());
    QCOMPARE(checkedStates(tray), QList<int>{10});

    // The service reports a state of the busy kind: Busy is checked, once.
    own->publishInternalPresence(16, false);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(own->internalPresence(), 16);
    QCOMPARE(checkedStates(tray), QList<int>{17});
    QCOMPARE(checkedStates(menuBar), QList<int>{17});
    own->publishInternalPresence(6, false);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(checkedStates(other), QList<int>{5});
    own->publishInternalPresence(12, false);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(checkedStates(other), QList<int>{});
}

void TestPresenceHelper::menusStartInTheSharedEnabledState()
{
    PresenceHelper helper(nullptr, nullptr);
    helper.setMenusEnabled(false);
    QMenu* later = helper.createAvailabilityMenu();
    QVERIFY(!later->isEnabled());
    helper.setMenusEnabled(true);
    for (QMenu* menu : helper.menus())
        QVERIFY(menu->isEnabled());
}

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
    third->actions().last()->trigger();
    QCOMPARE(configure.count(), 1);
}

void TestPresenceHelper::languageChangeKeepsPlainTexts()
{
    PresenceHelper helper(nullptr, nullptr);
    QMenu* second = helper.createAvailabilityMenu();
    for (QMenu* menu : helper.menus())
        menu->setTitle(QStringLiteral("stale"));
    helper.menu()->actions().first()->setText(QStringLiteral("stale"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&helper, &change);
    QCOMPARE(second->title(), QStringLiteral("&Availability"));
    QCOMPARE(helper.menu()->title(), QStringLiteral("&Availability"));
    QCOMPARE(entryTexts(second), (QStringList{"Available", "Away", "Busy", "Offline"}));
}

void TestPresenceHelper::choosingByMouseReachesAnotherClient_data()
{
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
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    const Vyx::Contacts::ContactPtr aliceAtBob
        = bob->contactsManager()->getContactByAddress(QStringLiteral("sip:alice@demo.tavo"), false, false);
    QVERIFY(aliceAtBob);
    Vyx::Presence::PresenceData* own = alice->contactsManager()->ownContact()->getPresence();
    PresenceHelper helper(own, nullptr);
    QMenu* later = helper.createAvailabilityMenu();
    QMenu* menu = whichMenu == 0 ? helper.menu() : later;

    menu->popup(QPoint(40, 40));
    const QString problem = TestSupport::clickMenuEntry(menu, entry);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(own->internalPresence(), state);
    QVERIFY(own->isManual());
    QCOMPARE(aliceAtBob->getPresence()->internalPresence(), state);
    QCOMPARE(checkedStates(helper.menu()), QList<int>{state});
}

void TestPresenceHelper::withoutPresenceDataNothingIsPublished()
{
    PresenceHelper helper(nullptr, nullptr);
    helper.menu()->actions().at(1)->trigger();
    QCOMPARE(checkedStates(helper.menu()), QList<int>{});
}

QTEST_MAIN(TestPresenceHelper)
#include "tst_presence_helper.moc"
