/*
 * Drives the menu handler against one signed-in session and its embedded service. Each case builds
 * a handler over a configuration document of values set true, asks it for a menu, and checks the
 * entries, their enabled state, and the signals or service changes their triggers cause. The
 * handler announces each menu through openMenu, and the fixture collects these in m_Opened. The
 * texts() and entry() helpers read menus by their visible text, with each separator shown as "-".
 * All cases share the session's contacts, groups and history, so a case that changes them puts
 * them back. A custom main installs object counting before anything else exists, so that menus can
 * be checked for leaks.
 */
#include "Providers/Factory/factory.h"
#include "libqml/style/qml_style.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/Windows/chat_room_actions.h"
#include "Utils/Windows/menu_handler.h"
#include "libqml/components/contactcard/contact_card.h"

#include "Dialogs/file_dialog.h"

#include "demo_session.h"
#include "live_objects.h"
#include "log_capture.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Models/TimelineEntryVoiceMail.h>

#include <QFileDialog>
#include <QItemSelectionModel>
#include <QTemporaryDir>

#include <Vyx/Client.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Service/Areas/ContactsArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QApplication>
#include <QtTest>

using Utils::MenuHandler;

namespace {

// Builds a configuration document in which each listed id is a value holding true; ids that are
// not listed are simply absent. For {62, 85} it yields the configuration element with two value
// elements, id 62 and id 85. An empty list yields a configuration with no values at all.
QByteArray document(const QList<int>& trueValues)
{
    QByteArray xml("<configuration name=\"Test\" version=\"1\">");
    for (int id : trueValues)
        xml += "<value id=\"" + QByteArray::number(id) + "\">true</value>";
    return xml + "</configuration>";
}

// Flattens a menu into its entry texts, with each separator as "-", so a whole menu can be
// compared with one expected list. A null menu gives an empty list, which lets callers pass the
// result of a findChild that found nothing.
QStringList texts(const QMenu* menu)
{
    QStringList out;
    if (!menu)
        return out;
    for (const QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// Returns the first action whose text matches exactly, or null when none does. Hidden and disabled
// actions are found too, so callers check visibility or enabled state themselves.
QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The chat-room actions of the rooms list: a menu per room.
class RoomActions : public QObject
{
    Q_OBJECT

public:
    // Each request the handler made, written as the room's jid and name joined by "|", so a case
    // can check that both arrived unchanged.
    QStringList asked;

    // Records the request and returns a new menu with a single "Join Room" entry. The menu has no
    // parent, so whoever receives it owns it. Because it is Q_INVOKABLE, it can also be reached by
    // name through the meta-object system.
    Q_INVOKABLE QMenu* createMenu(const QString& jid, const QString& name)
    {
        asked << jid + QLatin1Char('|') + name;
        auto* menu = new QMenu;
        menu->addAction(QStringLiteral("Join Room"));
        return menu;
    }
};

} // namespace

// Test fixture over a single session that every case uses. Menus reach it only through the
// handler's openMenu signal.
class TestMenuHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void historyMenu_data();
    void historyMenu();
    void myRoomMenu_data();
    void myRoomMenu();
    void configureMyRoomOpensItsPage();
    void addMenu_data();
    void addMenu();
    void ownContactMenu();
    void ownContactMenuByPresence_data();
    void ownContactMenuByPresence();
    void contactsMenuIsTheSortMenu();
    void onePopupAtATime();
    void escapeClosesAndClearsTheFlag();
    void chatRoomMenu_data();
    void chatRoomMenu();
    void chatRoomMenuOfTheRoomActions_data();
    void chatRoomMenuOfTheRoomActions();
    void textFieldMenu();
    void groupMenu();
    void groupMenuByKind_data();
    void groupMenuByKind();
    void namesInMenus_data();
    void namesInMenus();
    void entriesFollowTheSession_data();
    void entriesFollowTheSession();
    void providerActionChecked();
    void groupSubMenus_data();
    void groupSubMenus();
    void groupSubMenusOfAReadOnlyList();
    void groupSubMenusOf200Groups();
    void groupRemovedWhileItsSubMenuIsOpen();
    void popupMenuGroupSubMenus_data();
    void popupMenuGroupSubMenus();
    void mixedOrNot_data();
    void mixedOrNot();
    void menusLeaveNoObjects_data();
    void menusLeaveNoObjects();
    void tenMenusOneTriggerForwardsOnce();
    void voiceMailMenu_data();
    void voiceMailMenu();
    void markAsNewAndViewedReachTheService();
    void badMessageFiles_data();
    void badMessageFiles();
    void entryRemovedWhileItsMenuIsOpen();
    void safeFileName_data();
    void safeFileName();
    void saveAsCopiesTheMessage();
    void buttonEnabledByConfiguration_data();
    void buttonEnabledByConfiguration();
    void optionsMenu();
    void searchFieldMenu();

    // Last: it destroys alice's demo room "lobby" in this run's service.
    void roomDestroyedWhileItsMenuIsOpen_data();
    void roomDestroyedWhileItsMenuIsOpen();

private:
    // Returns a new handler that the caller owns, built over a fresh configuration made from
    // values. That configuration replaces and deletes the previous one, and every menu the handler
    // opens is appended to m_Opened.
    MenuHandler* handler(const QList<int>& values);
    // A handler over the two selections (either may be null).
    MenuHandler* selectionHandler(Vyx::Actions::SourceComposite* contacts, Vyx::Actions::SourceComposite* comms);
    // The history's first message of that kind and read state (null: none).
    Vyx::Models::TimelineEntryVoiceMail* message(int subType, bool read) const;
    // Replaces the selection with the rows whose entries are in the list, matched by pointer.
    void selectHistory(QItemSelectionModel* selection, const QList<Vyx::Models::TimelineEntry*>& entries) const;
    void settle();

    // The signed-in session and its embedded service. It is made once in initTestCase and used by
    // every case.
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    Providers::MenuActionProvider* m_Menus = nullptr;
    // Configuration of the latest handler. Each handler or selectionHandler call replaces it, and
    // cleanup deletes it.
    Vyx::Configuration::Config* m_Configuration = nullptr;
    // Recording room actions given to the handlers that handler() and selectionHandler() make. It
    // has no parent, so cleanupTestCase deletes it.
    RoomActions* m_Rooms = nullptr;
    // Menus announced through openMenu during the current case, in order. cleanup clears the list
    // without deleting the menus.
    QList<QMenu*> m_Opened;
};

// Signs in once for the whole run. The factory is built over that session and its contacts. The
// provider is parented to the fixture, so it needs no delete of its own.
void TestMenuHandler::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Demo Phone"));
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext());
    m_Menus = Providers::MenuActionProvider::create(this);
    m_Rooms = new RoomActions;
}

// Deletes the two objects made without a parent; the provider goes with the fixture.
void TestMenuHandler::cleanupTestCase()
{
    delete m_Rooms;
    delete m_Factory;
}

// Runs after each case, so a configuration or a list of opened menus never outlives the case that
// made it.
void TestMenuHandler::cleanup()
{
    delete m_Configuration;
    m_Configuration = nullptr;
    m_Opened.clear();
}

MenuHandler* TestMenuHandler::handler(const QList<int>& values)
{
    delete m_Configuration;
    m_Configuration = new Vyx::Configuration::Config(document(values), QString());
    auto* made = new MenuHandler(m_Demo.session, m_Factory, m_Menus, m_Configuration, nullptr, nullptr, m_Rooms,
                                 nullptr, m_Menus);
    // Only records the menu. Whether it is shown or deleted stays with the handler; cases use
    // QPointer when they need to see a menu go.
    connect(made, &MenuHandler::openMenu, this, [this](QMenu* menu) { m_Opened << menu; });
    return made;
}

// Each row lists the configuration values set true and the menu expected. With neither value only
// the calls entry appears, with no "Mark All" heading and no separator. With both values all five
// entries appear, with the separator after the heading.
void TestMenuHandler::historyMenu_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("menu");
    QTest::newRow("calls only") << QList<int>{} << QStringList{"Mark Calls as Viewed"};
    QTest::newRow("with chats") << QList<int>{
        129} << QStringList{"Mark All as Viewed", "-", "Mark Chats as Viewed", "Mark Calls as Viewed"};
    QTest::newRow("with voice mail") << QList<int>{
        126} << QStringList{"Mark All as Viewed", "-", "Mark Calls as Viewed", "Mark Voicemails as Viewed"};
    QTest::newRow("everything") << QList<int>{126, 129}
                                << QStringList{"Mark All as Viewed", "-", "Mark Chats as Viewed",
                                               "Mark Calls as Viewed", "Mark Voicemails as Viewed"};
}

void TestMenuHandler::historyMenu()
{
    QFETCH(QList<int>, values);
    QFETCH(QStringList, menu);
    QScopedPointer<MenuHandler> menus(handler(values));
    menus->showHistoryMenu();
    QCOMPARE(m_Opened.size(), 1);
    QCOMPARE(texts(m_Opened.at(0)), menu);
    // The history menu is made without a parent.
    QCOMPARE(m_Opened.at(0)->parent(), nullptr);

    // Pairs every possible entry with a spy on the signal it should emit, including entries the
    // row does not expect.
    const QList<QPair<QString, QSharedPointer<QSignalSpy>>> signals_{
        {QStringLiteral("Mark All as Viewed"),
         QSharedPointer<QSignalSpy>::create(menus.data(), &MenuHandler::clearMissedHistory)},
        {QStringLiteral("Mark Chats as Viewed"),
         QSharedPointer<QSignalSpy>::create(menus.data(), &MenuHandler::clearMissedChats)},
        {QStringLiteral("Mark Calls as Viewed"),
         QSharedPointer<QSignalSpy>::create(menus.data(), &MenuHandler::clearMissedCalls)},
        {QStringLiteral("Mark Voicemails as Viewed"),
         QSharedPointer<QSignalSpy>::create(menus.data(), &MenuHandler::clearUnreadVoiceMails)}};
    for (const auto& each : signals_) {
        if (QAction* action = entry(m_Opened.at(0), each.first))
            action->trigger();
        // An entry that is present must emit its signal exactly once. An absent entry is never
        // triggered, so its spy staying at zero also shows that no other entry emits that signal.
        QCOMPARE(each.second->count(), menu.contains(each.first) ? 1 : 0);
    }
}

void TestMenuHandler::myRoomMenu_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<bool>("leftPane");
    QTest::addColumn<QStringList>("menu");
    // The four room entries, shared by the rows that have a room.
    const QStringList room{"Join My Room", "-", "Copy My Room Invitation", "Email My Room Invitation"};
    // Without a room, the rooms list gets an empty menu while the left pane may offer "Add Room".
    // Adding 68 or 61 to the room-with-settings values takes the configure part away again.
    QTest::newRow("no room, rooms list") << QList<int>{63, 64} << false << QStringList{};
    QTest::newRow("no room, left pane with rooms") << QList<int>{63, 64} << true << QStringList{"-", "Add Room"};
    QTest::newRow("room") << QList<int>{62} << false << room;
    QTest::newRow("room with its settings")
        << QList<int>{62, 85} << false << room + QStringList{"-", "Configure My Room"};
    QTest::newRow("settings hidden (68)") << QList<int>{62, 85, 68} << false << room;
    QTest::newRow("settings hidden (61)") << QList<int>{62, 85, 61} << false << room;
    QTest::newRow("left pane, rooms not allowed") << QList<int>{62, 63} << true << room;
}

void TestMenuHandler::myRoomMenu()
{
    QFETCH(QList<int>, values);
    QFETCH(bool, leftPane);
    QFETCH(QStringList, menu);
    QScopedPointer<MenuHandler> menus(handler(values));
    QSignalSpy start(menus.data(), &MenuHandler::startMyRoom);
    QSignalSpy copy(menus.data(), &MenuHandler::copyMyRoomInvitation);
    QSignalSpy email(menus.data(), &MenuHandler::emailMyRoomInvitation);
    menus->showMyRoomMenu(leftPane);
    QCOMPARE(m_Opened.size(), 1);
    QCOMPARE(texts(m_Opened.at(0)), menu);
    // Menus without the room entries end the case after the text check.
    if (!menu.contains(QStringLiteral("Join My Room")))
        return;
    entry(m_Opened.at(0), QStringLiteral("Join My Room"))->trigger();
    entry(m_Opened.at(0), QStringLiteral("Copy My Room Invitation"))->trigger();
    entry(m_Opened.at(0), QStringLiteral("Email My Room Invitation"))->trigger();
    QCOMPARE(start.count(), 1);
    QCOMPARE(copy.count(), 1);
    QCOMPARE(email.count(), 1);
}

void TestMenuHandler::configureMyRoomOpensItsPage()
{
    QScopedPointer<MenuHandler> menus(handler({62, 85}));
    QAction* preferences = m_Menus->getAction(Providers::MenuActionProvider::Preferences);
    // tab starts at 0, so a change to 3 can come only from triggering Configure My Room.
    preferences->setProperty("tab", 0);
    QSignalSpy opened(preferences, &QAction::triggered);
    menus->showMyRoomMenu(false);
    entry(m_Opened.at(0), QStringLiteral("Configure My Room"))->trigger();
    QCOMPARE(opened.count(), 1);
    QCOMPARE(preferences->property("tab").toInt(), 3);

    // Merely opening the menu leaves the page of Preferences alone.
    preferences->setProperty("tab", QVariant());
    // With tab cleared first, opening the menu in either pane must neither choose a page nor
    // trigger Preferences a second time.
    menus->showMyRoomMenu(false);
    menus->showMyRoomMenu(true);
    QVERIFY(!preferences->property("tab").isValid());
    QCOMPARE(opened.count(), 1);
}

void TestMenuHandler::addMenu_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("menu");
    // The room part appears only when both 63 and 64 are set. With 63 alone the menu is the same
    // as in the row without rooms.
    QTest::newRow("no rooms") << QList<int>{} << QStringList{"Add Contact", "Add Conference Contact", "-", "Add Group"};
    QTest::newRow("rooms allowed") << QList<int>{
        63, 64} << QStringList{"Add Contact", "Add Conference Contact", "-", "Add Group", "-", "Add Room"};
    QTest::newRow("rooms half allowed") << QList<int>{63}
                                        << QStringList{"Add Contact", "Add Conference Contact", "-", "Add Group"};
}

void TestMenuHandler::addMenu()
{
    QFETCH(QList<int>, values);
    QFETCH(QStringList, menu);
    QScopedPointer<MenuHandler> menus(handler(values));
    QSignalSpy visible(menus.data(), &MenuHandler::addMenuVisibleChanged);
    QSignalSpy addContact(menus.data(), &MenuHandler::addContactTriggered);
    QSignalSpy addGroup(menus.data(), &MenuHandler::addGroupTriggered);
    QVERIFY(!menus->isAddMenuVisible());
    menus->showAddMenu();
    QVERIFY(menus->isAddMenuVisible());
    // Showing the menu changes the visible flag exactly once.
    QCOMPARE(visible.count(), 1);
    QCOMPARE(texts(m_Opened.at(0)), menu);
    entry(m_Opened.at(0), QStringLiteral("Add Contact"))->trigger();
    entry(m_Opened.at(0), QStringLiteral("Add Group"))->trigger();
    QCOMPARE(addContact.count(), 1);
    QCOMPARE(addGroup.count(), 1);
    // Add Conference Contact opens the card of a new conference contact.
    QAction* conference = entry(m_Opened.at(0), QStringLiteral("Add Conference Contact"));
    QVERIFY(conference->isEnabled());
    conference->trigger();
    QML::ContactCard* card = nullptr;
    // The card is found among the top-level widgets, and the last match wins. It is deleted here
    // so that no later case can find it.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QML::ContactCard*>(widget))
            card = found;
    QVERIFY(card);
    QVERIFY(card->isConference());
    QVERIFY(card->addMode());
    QCOMPARE(card->windowTitle2(), QStringLiteral("Add Conference Contact"));
    QVERIFY(card->ownsContact());
    delete card;
    if (QAction* room = entry(m_Opened.at(0), QStringLiteral("Add Room")))
        QCOMPARE(room->isEnabled(), false); // no chat action on an empty selection
}

void TestMenuHandler::ownContactMenu()
{
    QScopedPointer<MenuHandler> menus(handler({}));
    QSignalSpy change(menus.data(), &MenuHandler::changeAvatarTriggered);
    QSignalSpy clear(menus.data(), &MenuHandler::clearAvatarTriggered);
    // Without the availability menu: the photo entries alone.
    menus->showOwnContactMenu(false);
    // Triggering every action of this menu fires the two photo signals once each.
    QCOMPARE(texts(m_Opened.at(0)), (QStringList{"Change Profile Photo", "Clear Profile Photo"}));
    for (QAction* action : m_Opened.at(0)->actions())
        action->trigger();
    QCOMPARE(change.count(), 1);
    QCOMPARE(clear.count(), 1);

    // With it: the session's shared availability menu and a separator first.
    menus->showOwnContactMenu(true);
    // The second menu has four actions: the availability sub-menu, a separator, and then the two
    // photo entries, which mid(2) picks out.
    QCOMPARE(m_Opened.size(), 2);
    const QList<QAction*> actions = m_Opened.at(1)->actions();
    QCOMPARE(actions.size(), 4);
    QVERIFY(actions.at(0)->menu());
    QCOMPARE(actions.at(0)->menu()->title(), QStringLiteral("&Availability"));
    // The availability sub-menu's title keeps its mnemonic ampersand, and the sub-menu holds four
    // entries.
    QCOMPARE(actions.at(0)->menu()->actions().size(), 4);
    QVERIFY(actions.at(1)->isSeparator());
    QCOMPARE(texts(m_Opened.at(1)).mid(2), (QStringList{"Change Profile Photo", "Clear Profile Photo"}));
}

void TestMenuHandler::ownContactMenuByPresence_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("photoEntries");
    // The photo entries are expected to be enabled only in the available and away rows; offline
    // and inactive disable them.
    QTest::newRow("available") << int(Vyx::Presence::PresenceData::Available) << true;
    QTest::newRow("away") << int(Vyx::Presence::PresenceData::Away) << true;
    QTest::newRow("offline") << int(Vyx::Presence::PresenceData::Offline) << false;
    QTest::newRow("inactive") << int(Vyx::Presence::PresenceData::Inactive) << false;
}

void TestMenuHandler::ownContactMenuByPresence()
{
    QFETCH(int, state);
    QFETCH(bool, photoEntries);
    Vyx::Presence::PresenceData* presence = m_Demo.session->contactsManager()->ownContact()->getPresence();
    QVERIFY(presence);
    // The presence is saved here and set back at the end, so that later cases see the session's
    // own state.
    const int was = presence->internalPresence();
    presence->setInternalPresence(state);
    QScopedPointer<MenuHandler> menus(handler({}));
    menus->showOwnContactMenu(true);
    QMenu* menu = m_Opened.last();
    QCOMPARE(entry(menu, QStringLiteral("Change Profile Photo"))->isEnabled(), photoEntries);
    QCOMPARE(entry(menu, QStringLiteral("Clear Profile Photo"))->isEnabled(), photoEntries);
    // The availability sub-menu is there whatever the presence.
    QVERIFY(menu->actions().constFirst()->menu());
    presence->setInternalPresence(was);
}

void TestMenuHandler::contactsMenuIsTheSortMenu()
{
    QScopedPointer<MenuHandler> menus(handler({}));
    menus->showContactsMenu();
    QCOMPARE(m_Opened.size(), 1);
    QCOMPARE(m_Opened.at(0)->title(), QStringLiteral("Sort Contacts"));
    // This compares pointers: the sort menu holds the provider's own action object, not a copy of
    // it.
    QCOMPARE(m_Opened.at(0)->actions().at(0), m_Menus->getAction(Providers::MenuActionProvider::SortByFirstName));
}

void TestMenuHandler::onePopupAtATime()
{
    QScopedPointer<MenuHandler> menus(handler({126, 129}));
    menus->showAddMenu();
    // QPointer clears when the menu is deleted, which shows when the Add menu goes.
    QPointer<QMenu> first = m_Opened.at(0);
    QVERIFY(menus->isAddMenuVisible());
    menus->showHistoryMenu();
    QCOMPARE(menus->currentMenu(), m_Opened.at(1));
    // The Add menu ended: its flag is down and it goes (later).
    QVERIFY(!menus->isAddMenuVisible());
    // The Add menu is deleted later, so the check spins the event loop until the pointer clears.
    QTRY_VERIFY(first.isNull());
    QVERIFY(QPointer<QMenu>(m_Opened.at(1)));

    // The handler's own menus go with it.
    QPointer<QMenu> second = m_Opened.at(1);
    // Resetting the handler deletes its current menu at once; the check that follows runs without
    // any event processing.
    menus.reset();
    QVERIFY(second.isNull());
}

void TestMenuHandler::escapeClosesAndClearsTheFlag()
{
    QScopedPointer<MenuHandler> menus(handler({}));
    // This second connection shows each menu at a fixed point, so the key press reaches a visible
    // menu. m_Opened still records the menu through the connection that handler() made first.
    connect(menus.data(), &MenuHandler::openMenu, this, [](QMenu* menu) { menu->popup(QPoint(100, 100)); });
    menus->showAddMenu();
    QPointer<QMenu> menu = m_Opened.at(0);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(menus->isAddMenuVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menus->isAddMenuVisible());
    QCOMPARE(menus->currentMenu(), nullptr);
    // Closing by Escape lowers the flag, clears the current menu and finally deletes the menu.
    QTRY_VERIFY(menu.isNull());
}

void TestMenuHandler::chatRoomMenu_data()
{
    QTest::addColumn<QString>("jid");
    QTest::addColumn<QString>("name");
    // The rows cover an empty jid and name, markup mixed with control characters, and
    // 100,000-character strings. Each must reach the room actions exactly as given.
    QTest::newRow("plain") << QStringLiteral("team@rooms.demo.tavo") << QStringLiteral("Team");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("markup and controls") << QStringLiteral("<script>x</script>@r\n\t") << QStringLiteral("<b>\0x</b>");
    QTest::newRow("huge") << QString(100000, QLatin1Char('r')) << QString(100000, QLatin1Char('n'));
}

void TestMenuHandler::chatRoomMenu()
{
    QFETCH(QString, jid);
    QFETCH(QString, name);
    QScopedPointer<MenuHandler> menus(handler({}));
    m_Rooms->asked.clear();
    menus->showChatRoomMenu(jid, name);
    QCOMPARE(m_Rooms->asked, QStringList{jid + QLatin1Char('|') + name});
    QCOMPARE(texts(m_Opened.at(0)), QStringList{"Join Room"});

    // Without room actions nothing opens.
    MenuHandler bare(m_Demo.session, m_Factory, m_Menus, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    QSignalSpy opened(&bare, &MenuHandler::openMenu);
    bare.showChatRoomMenu(jid, name);
    QCOMPARE(opened.count(), 0);
}

void TestMenuHandler::chatRoomMenuOfTheRoomActions_data()
{
    QTest::addColumn<QString>("jid");
    QTest::addColumn<QString>("name");
    // Markup, bidirectional marks and 10,000-character strings must all come back unchanged in the
    // delete signal.
    QTest::newRow("plain") << QStringLiteral("lobby@conference.demo.tavo") << QStringLiteral("Lobby");
    QTest::newRow("markup") << QStringLiteral("<b>r</b>@c") << QStringLiteral("<i>Room</i>&amp;");
    QTest::newRow("bidirectional") << QStringLiteral("\u202Er@c") << QStringLiteral("\u202Bmoor\u202C");
    QTest::newRow("10000 characters") << QString(10000, QLatin1Char('r')) << QString(10000, QLatin1Char('n'));
}

// The room actions the main window gives the handler: their menu is the one
// that opens, and its choices carry the room.
void TestMenuHandler::chatRoomMenuOfTheRoomActions()
{
    QFETCH(QString, jid);
    QFETCH(QString, name);
    // Real room actions with all four arguments null; the menu they build is all this case needs.
    Utils::ChatRoomActions rooms(nullptr, nullptr, nullptr, nullptr);
    MenuHandler menus(m_Demo.session, m_Factory, m_Menus, nullptr, nullptr, nullptr, &rooms, nullptr, nullptr);
    // QPointer entries let the check see whether the opened menu still exists.
    QList<QPointer<QMenu>> opened;
    connect(&menus, &MenuHandler::openMenu, this, [&opened](QMenu* menu) { opened << menu; });
    menus.showChatRoomMenu(jid, name);
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.first());
    QCOMPARE(texts(opened.first()), (QStringList{"Join Room", "Edit Room", "-", "Delete Room"}));
    // deleteRoom is overloaded, so qOverload picks the form that takes a jid and a name.
    QSignalSpy deletes(&rooms, qOverload<const QString&, const QString&>(&Utils::ChatRoomActions::deleteRoom));
    entry(opened.first(), QStringLiteral("Delete Room"))->trigger();
    QCOMPARE(deletes.size(), 1);
    // The delete carries the exact jid and name the handler was given.
    QCOMPARE(deletes.first().at(0).toString(), jid);
    QCOMPARE(deletes.first().at(1).toString(), name);
}

void TestMenuHandler::textFieldMenu()
{
    QScopedPointer<MenuHandler> menus(handler({}));
    QSignalSpy opened(menus.data(), &MenuHandler::openMenu);
    menus->openTextFieldMenu();
    QCOMPARE(opened.count(), 0); // no handler yet
    Utils::TextFieldActionsHandler fields(nullptr);
    QSignalSpy changed(menus.data(), &MenuHandler::textfieldActionsHandlerChanged);
    // The text-field handler is set through the property system. setProperty returns true only for
    // a declared property, and the change signal must fire once.
    QVERIFY(menus->setProperty("textfieldActionsHandler", QVariant::fromValue<QObject*>(&fields)));
    QCOMPARE(changed.count(), 1);
    // Selected text and clipboard text are both set before the menu opens, and the row expects
    // Cut, Copy and Paste all to be there.
    fields.setSelectedText(QStringLiteral("selected"));
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    QSignalSpy copy(&fields, &Utils::TextFieldActionsHandler::copy);
    menus->openTextFieldMenu();
    QCOMPARE(texts(m_Opened.at(0)), (QStringList{"Cut", "Copy", "Paste", "-", "Select All"}));
    entry(m_Opened.at(0), QStringLiteral("Copy"))->trigger();
    // Triggering Copy reaches the text-field handler's own copy signal.
    QCOMPARE(copy.count(), 1);
}

void TestMenuHandler::groupMenu()
{
    QScopedPointer<MenuHandler> menus(handler({}));
    QSignalSpy opened(menus.data(), &MenuHandler::openMenu);
    // Neither null nor an object that is not a group opens a menu; the handler itself serves as
    // that second object.
    menus->popupGroupMenu(nullptr);
    menus->popupGroupMenu(menus.data());
    QCOMPARE(opened.count(), 0);
    // A favourites group built on its own, outside the list, still opens a menu, and that menu has
    // no entries.
    Vyx::Contacts::IGroup favourites(Vyx::Contacts::IGroup::FavoritesId, QStringLiteral("Favorites"));
    menus->popupGroupMenu(&favourites);
    QCOMPARE(opened.count(), 1);
    QVERIFY(menus->isPopUpMenuVisible());
    QCOMPARE(texts(m_Opened.at(0)), QStringList{});
}

void TestMenuHandler::groupMenuByKind_data()
{
    // alice's groups in list order: Favorites, Team (1), Friends (2),
    // External (3), All Contacts.
    QTest::addColumn<int>("groupId"); // a group of the list; 0: one that is not
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QStringList>("shown");
    // Favourites opens a menu with no visible entries, while the all-contacts group opens none.
    QTest::newRow("favourites") << int(Vyx::Contacts::IGroup::FavoritesId) << true << QStringList{};
    QTest::newRow("all others") << int(Vyx::Contacts::IGroup::AllContactsId) << false << QStringList{};
    // The list's groups: their commands, with the moves their places allow.
    QTest::newRow("first group") << 1 << true << QStringList{"Edit Team", "Remove Team", "-", "Move Down", "Move Last"};
    // A group in the middle offers all four moves. The first group lacks Move First and Move Up,
    // and the last lacks Move Down and Move Last.
    QTest::newRow("middle group") << 2 << true
                                  << QStringList{"Edit Friends", "Remove Friends", "-",        "Move First",
                                                 "Move Up",      "Move Down",      "Move Last"};
    QTest::newRow("last group") << 3 << true
                                << QStringList{"Edit External", "Remove External", "-", "Move First", "Move Up"};
    QTest::newRow("search results") << 0 << false << QStringList{};
}

void TestMenuHandler::groupMenuByKind()
{
    QFETCH(int, groupId);
    QFETCH(bool, offered);
    QFETCH(QStringList, shown);
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    // A group the list does not hold (a group of search results, or one with
    // a list group's id that is not the list's own).
    Vyx::Contacts::IGroup results(1, QStringLiteral("Team"));
    // Id 0 uses the group built above. It shares the first list group's id and name but is not the
    // list's own object, and it must get no menu.
    Vyx::Contacts::IGroup* group = groupId ? contacts->getGroup(groupId).data() : &results;
    QVERIFY(group);
    QScopedPointer<MenuHandler> menus(handler({}));
    QSignalSpy opened(menus.data(), &MenuHandler::openMenu);
    menus->popupGroupMenu(group);
    QCOMPARE(opened.count(), offered ? 1 : 0);
    QCOMPARE(menus->isPopUpMenuVisible(), offered);
    if (!offered)
        return;
    QMenu* menu = m_Opened.last();
    QStringList visible;
    // Only visible actions count, so entries that the handler hides but keeps in the menu drop out
    // of the comparison.
    for (const QAction* action : menu->actions())
        if (action->isVisible())
            visible << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(visible, shown);
    // No core action of a contact reaches a group's menu.
    for (const char* core : {"Chat", "Call", "Video Call", "Delete Contact", "Add Contact"})
        QVERIFY2(!visible.contains(QLatin1String(core)), core);
    // Not a group at all: nothing.
    menus->popupGroupMenu(nullptr);
    menus->popupGroupMenu(menus.data());
    // The two calls that are not given a group leave the number of opened menus at one.
    QCOMPARE(opened.count(), 1);
}

void TestMenuHandler::namesInMenus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown"); // the name as an entry holds it
    // The second column is the entry text expected. Ampersands are doubled so the menu shows them
    // literally instead of as mnemonics. Line breaks and control characters become spaces, with
    // none left at the end. Names over 80 characters are cut to 79 plus "...". The cut comes
    // before the doubling: 10,000 ampersands give 79, which double to 158, followed by "...".
    QTest::newRow("ampersand") << "Sales & Support"
                               << "Sales && Support";
    QTest::newRow("markup") << "<b>Team</b><img src=x>"
                            << "<b>Team</b><img src=x>";
    QTest::newRow("line breaks") << "two\nlines\r\n"
                                 << "two lines";
    QTest::newRow("control characters") << QStringLiteral("a\x01"
                                                          "b\tc\x1b")
                                        << "a b c";
    QTest::newRow("right-to-left") << QString::fromUtf8("\u05E6\u05D5\u05D5\u05EA")
                                   << QString::fromUtf8("\u05E6\u05D5\u05D5\u05EA");
    QTest::newRow("80 characters") << QString(80, QLatin1Char('g')) << QString(80, QLatin1Char('g'));
    QTest::newRow("81 characters") << QString(81, QLatin1Char('g')) << QString(79, QLatin1Char('g')) + "...";
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('g')) << QString(79, QLatin1Char('g')) + "...";
    QTest::newRow("10,000 ampersands") << QString(10000, QLatin1Char('&')) << QString(79 * 2, QLatin1Char('&')) + "...";
}

void TestMenuHandler::namesInMenus()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    // Friends (2) as another client named it; Bob (2) and Carol (3) are not in it.
    Vyx::Contacts::IGroup* friends = contacts->getGroup(2).data();
    QVERIFY(friends);
    // applyName renames group 2 as a change from another client would. The guard restores the name
    // even when a failed check ends the case early.
    friends->applyName(name);
    auto restore = qScopeGuard([friends] { friends->applyName(QStringLiteral("Friends")); });
    // Finds a sub-menu by object name anywhere below the menu. A missing menu or sub-menu yields
    // an empty list.
    const auto subMenuEntries = [](QMenu* menu, const QString& objectName) {
        auto* sub = menu ? menu->findChild<QMenu*>(objectName) : nullptr;
        return texts(sub);
    };

    // The group's own menu.
    {
        QScopedPointer<MenuHandler> menus(handler({}));
        menus->popupGroupMenu(friends);
        QVERIFY(!m_Opened.isEmpty());
        const QStringList entries = texts(m_Opened.last());
        QVERIFY2(entries.size() > 1, qPrintable(entries.join('|').left(200)));
        QCOMPARE(entries.at(0), "Edit " + shown);
        QCOMPARE(entries.at(1), "Remove " + shown);
        // The group's menu carries no title, so the name appears only in its entries.
        QVERIFY(m_Opened.last()->title().isEmpty());
    }
    // The sub-menus of the menu bar's contact sections.
    {
        QMenu addMenu;
        QMenu removeMenu;
        MenuHandler::populateAddRemoveGroupMenus(contacts, m_Factory, {contacts->getContact(2).data()}, &addMenu,
                                                 &removeMenu);
        // Contact 2 is not in group 2, so the renamed group appears in the add sub-menu.
        QVERIFY(texts(&addMenu).contains(shown));
    }
    // The pop-ups of one contact and of two.
    for (const QList<int>& ids : {QList<int>{2}, QList<int>{2, 3}}) {
        Vyx::Actions::ContactSourceComposite selection;
        QList<Vyx::Contacts::IContact*> selected;
        for (int id : ids)
            selected << contacts->getContact(id).data();
        selection.setContacts(selected);
        QScopedPointer<MenuHandler> menus(selectionHandler(&selection, nullptr));
        menus->showPopupMenu(false, false);
        QVERIFY(!m_Opened.isEmpty());
        // The pop-up's add sub-menu, found by its object name, must show the name in the same form
        // for one contact and for two.
        QVERIFY2(subMenuEntries(m_Opened.last(), QStringLiteral("addToGroupMenu")).contains(shown),
                 qPrintable(QString::number(ids.size())));
    }
    // A room's menu: the name reaches the room actions whole; the entries
    // are the room actions' own.
    {
        QScopedPointer<MenuHandler> menus(handler({}));
        m_Rooms->asked.clear();
        menus->showChatRoomMenu(QStringLiteral("room@rooms.demo.tavo"), name);
        // The room's name reaches the room actions whole, uncut and unescaped, even though group
        // names are cut and escaped.
        QCOMPARE(m_Rooms->asked, QStringList{"room@rooms.demo.tavo|" + name});
        QCOMPARE(texts(m_Opened.last()), QStringList{"Join Room"});
    }
}

void TestMenuHandler::entriesFollowTheSession_data()
{
    // What the embedded service reports of the account's servers.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("chat"); // a chat with the two contacts can start
    QTest::addColumn<bool>("call");
    // Each row runs its lines in order on the service. Chat follows the xmpp sub-session and Call
    // the sip one. Only the connected state offers either, so "idle" followed by "connected"
    // brings Chat back.
    QTest::newRow("connected") << QStringList{} << true << true;
    QTest::newRow("chat server disconnecting") << QStringList{"subsession xmpp disconnecting"} << false << true;
    QTest::newRow("chat server idle") << QStringList{"subsession xmpp idle"} << false << true;
    QTest::newRow("chat server reconnecting") << QStringList{"subsession xmpp reconnecting"} << false << true;
    QTest::newRow("call server reconnecting") << QStringList{"subsession sip reconnecting"} << true << false;
    QTest::newRow("both down") << QStringList{"subsession sip reconnecting", "subsession xmpp reconnecting"} << false
                               << false;
    QTest::newRow("chat server back") << QStringList{"subsession xmpp idle", "subsession xmpp connected"} << true
                                      << true;
}

void TestMenuHandler::entriesFollowTheSession()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, chat);
    QFETCH(bool, call);
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    // Runs one script line on the service and lets both sides settle. It returns an empty string
    // on success, or the line followed by the script's error.
    const auto run = [this](const QString& line) {
        Vyx::Service::Script script(m_Demo.service);
        QString error;
        const bool ran = script.run(line, nullptr, &error);
        settle();
        return ran ? QString() : line + QStringLiteral(": ") + error;
    };
    // If a check ends the case early, both sub-sessions are connected again, so later cases start
    // connected.
    auto reconnect = qScopeGuard([&run] {
        run(QStringLiteral("subsession sip connected"));
        run(QStringLiteral("subsession xmpp connected"));
    });
    Vyx::Actions::ContactSourceComposite selection;
    selection.setContacts({contacts->getContact(2).data(), contacts->getContact(3).data()});
    QScopedPointer<MenuHandler> menus(selectionHandler(&selection, nullptr));
    // An entry counts as offered only when it exists, is visible and is enabled.
    const auto offered = [](QMenu* menu, const QString& text) {
        const QAction* action = entry(menu, text);
        return action && action->isVisible() && action->isEnabled();
    };

    // A menu opened while connected follows the change.
    menus->showPopupMenu(false, false);
    QVERIFY(!m_Opened.isEmpty());
    // QPointer shows that the menu opened while connected survives the changes and is updated in
    // place.
    QPointer<QMenu> open = m_Opened.last();
    QVERIFY2(offered(open, QStringLiteral("Chat")), qPrintable(texts(open).join('|')));
    QVERIFY2(offered(open, QStringLiteral("Call")), qPrintable(texts(open).join('|')));
    for (const QString& line : lines) {
        const QString error = run(line);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    QVERIFY(open);
    QCOMPARE(offered(open, QStringLiteral("Chat")), chat);
    QCOMPARE(offered(open, QStringLiteral("Call")), call);

    // A menu opened now offers what the session can carry.
    menus->showPopupMenu(false, false);
    QMenu* now = m_Opened.last();
    // A second request builds a new menu instead of reusing the open one.
    QVERIFY(now != open);
    QCOMPARE(offered(now, QStringLiteral("Chat")), chat);
    QCOMPARE(offered(now, QStringLiteral("Call")), call);
    // What needs no server stays.
    QVERIFY(entry(now, QStringLiteral("Add to Group")));

    // Back to connected: everything again.
    reconnect.dismiss();
    // The guard is dismissed first, so these reconnections are checked here instead of running
    // unchecked on exit.
    QVERIFY(run(QStringLiteral("subsession sip connected")).isEmpty());
    QVERIFY(run(QStringLiteral("subsession xmpp connected")).isEmpty());
    menus->showPopupMenu(false, false);
    QVERIFY(offered(m_Opened.last(), QStringLiteral("Chat")));
    QVERIFY(offered(m_Opened.last(), QStringLiteral("Call")));
}

void TestMenuHandler::providerActionChecked()
{
    QScopedPointer<MenuHandler> menus(handler({}));
    QAction* first = m_Menus->getAction(Providers::MenuActionProvider::SortByFirstName);
    // The provider action starts out uncheckable; asking for it to be checked makes it checkable
    // as well.
    QVERIFY(!first->isCheckable());
    menus->setProviderActionChecked(Providers::MenuActionProvider::SortByFirstName, true);
    QVERIFY(first->isCheckable());
    QVERIFY(first->isChecked());
    menus->setProviderActionChecked(Providers::MenuActionProvider::SortByFirstName, false);
    QVERIFY(!first->isChecked());
    menus->setProviderActionChecked(4711, true); // no such action: nothing
}

void TestMenuHandler::groupSubMenus_data()
{
    // alice's groups: Team (1) with Bob (2), Carol (3) and 4; Friends (2)
    // with Erin (5) and 6; External (3) with 7; 8 is in none.
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("add");
    QTest::addColumn<QStringList>("remove");
    // The add list holds the groups that do not contain every selected contact, and the remove
    // list holds the groups that contain all of them. Contacts 2 and 5 are in different groups, so
    // they can be added to all three groups and removed from none.
    const QStringList all{"Team", "Friends", "External"};
    QTest::newRow("Bob, in Team") << QList<int>{2} << QStringList{"Friends", "External"} << QStringList{"Team"};
    QTest::newRow("a contact in no group") << QList<int>{8} << all << QStringList{};
    QTest::newRow("Bob and Carol, both in Team")
        << QList<int>{2, 3} << QStringList{"Friends", "External"} << QStringList{"Team"};
    QTest::newRow("Bob and Erin, no group in common") << QList<int>{2, 5} << all << QStringList{};
    QTest::newRow("no contact") << QList<int>{} << QStringList{} << QStringList{};
}

void TestMenuHandler::groupSubMenus()
{
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, add);
    QFETCH(QStringList, remove);
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    QList<QObject*> selected;
    for (int id : ids)
        selected << contacts->getContact(id).data();
    QMenu addMenu;
    QMenu removeMenu;
    // This is the static form the menu bar uses; it fills both given menus from the selected
    // objects.
    MenuHandler::populateAddRemoveGroupMenus(contacts, m_Factory, selected, &addMenu, &removeMenu);
    QCOMPARE(texts(&addMenu), add);
    QCOMPARE(texts(&removeMenu), remove);
    // A sub-menu without entries is disabled.
    QCOMPARE(addMenu.isEnabled(), !add.isEmpty());
    QCOMPARE(removeMenu.isEnabled(), !remove.isEmpty());
    const QHash<QString, int> groupIds{{"Team", 1}, {"Friends", 2}, {"External", 3}};
    for (QAction* entry : addMenu.actions() + removeMenu.actions()) {
        QCOMPARE(entry->data().toInt(), groupIds.value(entry->text()));
        // Each entry carries its group id as data and the selected ids, in selection order, in
        // CONTACT_ID. An empty selection leaves no entries to check.
        QCOMPARE(entry->property("CONTACT_ID").value<QList<int>>(), ids);
    }
}

void TestMenuHandler::groupSubMenusOfAReadOnlyList()
{
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    // The service marks the list read-only. Running its scheduler until idle lets the session take
    // that up before the check.
    Vyx::Service::ContactsArea::setReadOnly(m_Demo.service, QStringLiteral("alice@demo.tavo"), true);
    m_Demo.service->scheduler()->runUntilIdle();
    QVERIFY(contacts->isReadOnly());
    QMenu addMenu;
    QMenu removeMenu;
    MenuHandler::populateAddRemoveGroupMenus(contacts, m_Factory, {contacts->getContact(2).data()}, &addMenu,
                                             &removeMenu);
    QCOMPARE(texts(&addMenu), QStringList{});
    QCOMPARE(texts(&removeMenu), QStringList{});
    // A read-only list offers no group changes at all: both sub-menus are empty and disabled.
    QVERIFY(!addMenu.isEnabled() && !removeMenu.isEnabled());

    // The pop-up of two contacts: no sub-menus, "Delete Contacts" disabled.
    Vyx::Actions::ContactSourceComposite selection;
    selection.setContacts({contacts->getContact(2).data(), contacts->getContact(5).data()});
    // Built by hand over the two-contact selection, with an empty configuration instead of
    // selectionHandler's.
    delete m_Configuration;
    m_Configuration = new Vyx::Configuration::Config(document({}), QString());
    MenuHandler menus(m_Demo.session, m_Factory, m_Menus, m_Configuration, nullptr, &selection, m_Rooms, nullptr,
                      nullptr);
    connect(&menus, &MenuHandler::openMenu, this, [this](QMenu* menu) { m_Opened << menu; });
    menus.showPopupMenu(false, false);
    QVERIFY(!m_Opened.isEmpty());
    const QStringList shown = texts(m_Opened.last());
    QVERIFY(!shown.contains(QStringLiteral("Add to Group")));
    QVERIFY(!shown.contains(QStringLiteral("Remove from Group")));
    QAction* removeContacts = entry(m_Opened.last(), QStringLiteral("Delete Contacts"));
    QVERIFY(removeContacts);
    QVERIFY(!removeContacts->isEnabled());
    // Makes the list writable again, so the cases after this one can change groups.
    Vyx::Service::ContactsArea::setReadOnly(m_Demo.service, QStringLiteral("alice@demo.tavo"), false);
    m_Demo.service->scheduler()->runUntilIdle();
    QVERIFY(!contacts->isReadOnly());
}

void TestMenuHandler::groupSubMenusOf200Groups()
{
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    QStringList made;
    // 197 groups, named "Group 000" to "Group 196" with zero-padding to three digits, join the
    // user's three to make 200.
    for (int i = 0; i < 197; ++i) {
        made << QStringLiteral("Group %1").arg(i, 3, 10, QLatin1Char('0'));
        contacts->addGroup(made.last());
    }
    m_Demo.service->scheduler()->runUntilIdle();
    QMenu addMenu;
    QMenu removeMenu;
    MenuHandler::populateAddRemoveGroupMenus(contacts, m_Factory, {contacts->getContact(2).data()}, &addMenu,
                                             &removeMenu);
    // 200 groups: Bob is in one of them.
    QCOMPARE(addMenu.actions().size(), 199);
    QCOMPARE(removeMenu.actions().size(), 1);
    // mid(2) skips the two user groups that contact 2 is not in, which come first. The rest must
    // be the new names in the order they were made.
    QCOMPARE(texts(&addMenu).mid(2), made);
    // Removes only the groups made here, leaving the user's groups and the built-in ones.
    for (const Vyx::Contacts::GroupPtr& group : contacts->groups())
        if (made.contains(group->getName()))
            contacts->removeGroup(group);
    m_Demo.service->scheduler()->runUntilIdle();
    QCOMPARE(contacts->groups().size(), 5); // the user's three and the two built-in ones
}

void TestMenuHandler::groupRemovedWhileItsSubMenuIsOpen()
{
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    // The spy captures the new group as the service reports it.
    QSignalSpy added(contacts, &Vyx::Contacts::Contacts::groupAdded);
    contacts->addGroup(QStringLiteral("Short-lived"));
    m_Demo.service->scheduler()->runUntilIdle();
    QCOMPARE(added.count(), 1);
    // The id is kept so the other client can find the same group on its own side.
    const auto group = added.first().first().value<Vyx::Contacts::GroupPtr>();
    const int groupId = group->getId();
    QMenu addMenu;
    QMenu removeMenu;
    MenuHandler::populateAddRemoveGroupMenus(contacts, m_Factory, {contacts->getContact(2).data()}, &addMenu,
                                             &removeMenu);
    QAction* shortLived = entry(&addMenu, QStringLiteral("Short-lived"));
    QVERIFY(shortLived && shortLived->isEnabled());
    // Another client of the account removes it.
    Vyx::Client other(nullptr, nullptr, QString(), m_Demo.service);
    // A second sign-in to the same account on the same service, whose changes reach this session
    // only after the scheduler runs.
    QVERIFY(other.signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                         QStringLiteral("demo.tavo"), nullptr));
    m_Demo.service->scheduler()->runUntilIdle();
    Vyx::Contacts::Contacts* theirs = other.currentSession()->contactsManager().data();
    theirs->removeGroup(theirs->getGroup(groupId));
    m_Demo.service->scheduler()->runUntilIdle();
    // Once the removal reaches this session, the group is gone and its entry in the open sub-menu
    // is disabled.
    QVERIFY(!contacts->getGroup(groupId));
    QVERIFY(!shortLived->isEnabled());
    // Chosen all the same (the entry was pressed as it went): nothing, and a word in the log.
    TestSupport::LogCapture log;
    // Contact 2's groups before the forced trigger, to show that the trigger changes nothing.
    const QList<int> groupsOfBob = contacts->groupsOf(2);
    shortLived->setEnabled(true);
    shortLived->trigger();
    m_Demo.service->scheduler()->runUntilIdle();
    QCOMPARE(contacts->groupsOf(2), groupsOfBob);
    // Exactly one log record must name the missing group.
    QCOMPARE(log.count([](const TestSupport::LogCapture::Record& r) {
        return r.message.contains(QLatin1String("does not exist"));
    }),
             1);
}

void TestMenuHandler::popupMenuGroupSubMenus_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("history");
    QTest::addColumn<QStringList>("groupEntries"); // the entries of the group part, in order
    // groupEntries is the expected run that starts at "Add to Group". Two contacts add a separator
    // and "Delete Contacts". History pop-ups, and a selection that includes a contact outside the
    // list, have no group part.
    QTest::newRow("one contact") << QList<int>{2} << false << QStringList{"Add to Group", "Remove from Group"};
    QTest::newRow("two contacts") << QList<int>{2, 3} << false
                                  << QStringList{"Add to Group", "Remove from Group", "-", "Delete Contacts"};
    // The history's pop-up never has group entries.
    QTest::newRow("two contacts in the history") << QList<int>{2, 3} << true << QStringList{};
    QTest::newRow("one contact in the history") << QList<int>{2} << true << QStringList{};
    QTest::newRow("a temporary contact among them") << QList<int>{2, -1} << false << QStringList{};
}

void TestMenuHandler::popupMenuGroupSubMenus()
{
    QFETCH(QList<int>, ids);
    QFETCH(bool, history);
    QFETCH(QStringList, groupEntries);
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    QList<Vyx::Contacts::IContact*> selected;
    // A negative id selects the contact found by an address outside the list instead of a listed
    // contact.
    for (int id : ids)
        selected << (id < 0 ? contacts->getContactByAddress(QStringLiteral("sip:zoe@elsewhere.example"), true, true)
                            : contacts->getContact(id))
                        .data();
    Vyx::Actions::ContactSourceComposite selection;
    selection.setContacts(selected);
    delete m_Configuration;
    m_Configuration = new Vyx::Configuration::Config(document({}), QString());
    MenuHandler menus(m_Demo.session, m_Factory, m_Menus, m_Configuration, nullptr, &selection, m_Rooms, nullptr,
                      nullptr);
    connect(&menus, &MenuHandler::openMenu, this, [this](QMenu* menu) { m_Opened << menu; });
    QSignalSpy addTo(&menus, &MenuHandler::addContactsToGroup);
    QSignalSpy removeContacts(&menus, &MenuHandler::removeContactsTriggered);
    menus.showPopupMenu(history, false);
    QVERIFY(!m_Opened.isEmpty());
    QMenu* menu = m_Opened.last();
    const QStringList shown = texts(menu);
    // Menus without a group part end the case once the absence is checked.
    if (groupEntries.isEmpty()) {
        QVERIFY(!shown.contains(QStringLiteral("Add to Group")));
        QVERIFY(!shown.contains(QStringLiteral("Delete Contacts")));
        return;
    }
    // A contact's own commands act on exactly one contact: offered only then.
    for (const QString& own :
         {QStringLiteral("Delete Contact"), QStringLiteral("Set as Favorite"), QStringLiteral("Copy Phone Number")}) {
        if (ids.size() > 1)
            QVERIFY2(!shown.contains(own), qPrintable(own));
    }
    if (ids.size() == 1)
        QVERIFY(shown.contains(QStringLiteral("Delete Contact")));
    const int at = shown.indexOf(QStringLiteral("Add to Group"));
    QVERIFY2(at >= 0, qPrintable(shown.join(QLatin1Char('|'))));
    // The group part must appear as one consecutive run starting at "Add to Group".
    QCOMPARE(shown.mid(at, groupEntries.size()), groupEntries);
    QMenu* addMenu = entry(menu, QStringLiteral("Add to Group"))->menu();
    QVERIFY(addMenu);
    QVERIFY(entry(addMenu, QStringLiteral("Friends")));
    if (ids.size() > 1) {
        // The main window acts on the selection.
        entry(addMenu, QStringLiteral("Friends"))->trigger();
        QCOMPARE(addTo.count(), 1);
        // The first argument is the group id, which is 2 for Friends.
        QCOMPARE(addTo.first().first().toInt(), 2);
        if (QAction* remove = entry(menu, QStringLiteral("Delete Contacts"))) {
            remove->trigger();
            QCOMPARE(removeContacts.count(), 1);
        }
    } else {
        // The factory acts: Bob joins Friends on the service.
        entry(addMenu, QStringLiteral("Friends"))->trigger();
        m_Demo.service->scheduler()->runUntilIdle();
        QVERIFY(contacts->getGroup(2)->members().contains(2));
        // Takes contact 2 out of group 2 again, so later rows and cases see the original
        // membership.
        contacts->removeFromGroup(2, {2});
        m_Demo.service->scheduler()->runUntilIdle();
        QVERIFY(!contacts->getGroup(2)->members().contains(2));
    }
}

// Like handler(), but with values 126 and 129 set and the two selections passed in. The caller
// owns the result, and each of its menus is added to m_Opened.
MenuHandler* TestMenuHandler::selectionHandler(Vyx::Actions::SourceComposite* contacts,
                                               Vyx::Actions::SourceComposite* comms)
{
    delete m_Configuration;
    m_Configuration = new Vyx::Configuration::Config(document({126, 129}), QString());
    auto* made = new MenuHandler(m_Demo.session, m_Factory, m_Menus, m_Configuration, comms, contacts, m_Rooms, nullptr,
                                 nullptr);
    connect(made, &MenuHandler::openMenu, this, [this](QMenu* menu) { m_Opened << menu; });
    return made;
}

// Scans the history from the top and returns the first voice-mail entry with that sub-type and
// read state, or null.
Vyx::Models::TimelineEntryVoiceMail* TestMenuHandler::message(int subType, bool read) const
{
    Vyx::Models::Timeline* timeline = m_Demo.session->timeline();
    for (int row = 0; row < timeline->rowCount(); ++row) {
        auto* entry = qobject_cast<Vyx::Models::TimelineEntryVoiceMail*>(timeline->entry(row));
        if (entry && entry->subType() == subType && entry->isRead() == read)
            return entry;
    }
    return nullptr;
}

void TestMenuHandler::selectHistory(QItemSelectionModel* selection,
                                    const QList<Vyx::Models::TimelineEntry*>& entries) const
{
    Vyx::Models::Timeline* timeline = m_Demo.session->timeline();
    // Clearing first means only the given entries end up selected.
    selection->clearSelection();
    for (int row = 0; row < timeline->rowCount(); ++row)
        if (entries.contains(timeline->entry(row)))
            selection->select(timeline->index(row), QItemSelectionModel::Select);
}

// Runs the service's scheduler and the Qt event queue twice in turn. That way a step on one side
// that queues work on the other, and the reply that comes back, both complete before the checks.
void TestMenuHandler::settle()
{
    m_Demo.service->scheduler()->runUntilIdle();
    QCoreApplication::processEvents();
    m_Demo.service->scheduler()->runUntilIdle();
    QCoreApplication::processEvents();
}

void TestMenuHandler::mixedOrNot_data()
{
    QTest::addColumn<bool>("history");
    QTest::addColumn<bool>("activeSelected");
    QTest::addColumn<QString>("menuName");
    // A contact selected together with an active communication gives mixedMenu. A history pop-up
    // is historyEntryMenu either way.
    QTest::newRow("contact with an active communication") << false << true << "mixedMenu";
    QTest::newRow("history entry with an active communication") << true << true << "historyEntryMenu";
    QTest::newRow("contact alone") << false << false << "contactMenu";
    QTest::newRow("history entry alone") << true << false << "historyEntryMenu";
}

void TestMenuHandler::mixedOrNot()
{
    QFETCH(bool, history);
    QFETCH(bool, activeSelected);
    QFETCH(QString, menuName);
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    Vyx::Actions::ContactSourceComposite selection;
    selection.setContacts({contacts->getContact(2).data()});
    Vyx::Actions::ActiveCommsSourceComposite active;
    // A source for contact 3, added to the active communications only in the rows that want one.
    Vyx::Actions::ContactActionSource party(contacts->getContact(3).data(), nullptr);
    if (activeSelected)
        active.addSource(&party);
    QScopedPointer<MenuHandler> menus(selectionHandler(&selection, &active));
    menus->showPopupMenu(history, false);
    QCOMPARE(m_Opened.size(), 1);
    QCOMPARE(m_Opened.first()->objectName(), menuName);
    QVERIFY(!m_Opened.first()->actions().isEmpty());
    // The right click on the active communication shows the same mixed menu.
    m_Opened.clear();
    menus->showActiveCommsPopupMenu(false);
    // With no active source, the right click on the communications area gets its own menu instead
    // of the mixed one.
    QCOMPARE(m_Opened.first()->objectName(),
             activeSelected ? QStringLiteral("mixedMenu") : QStringLiteral("activeCommsMenu"));
}

void TestMenuHandler::menusLeaveNoObjects_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("mixed") << "mixed";
    QTest::newRow("contact") << "contact";
    QTest::newRow("history voice mail") << "voicemail";
    QTest::newRow("active communications More") << "more";
    QTest::newRow("Add") << "add";
    QTest::newRow("My Room") << "myroom";
    QTest::newRow("own contact") << "own";
    QTest::newRow("options") << "options";
}

void TestMenuHandler::menusLeaveNoObjects()
{
    QFETCH(QString, kind);
    using TestSupport::LiveObjects;
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    Vyx::Actions::ContactSourceComposite selection;
    selection.setContacts({contacts->getContact(2).data()});
    Vyx::Actions::ActiveCommsSourceComposite active;
    Vyx::Actions::ContactActionSource party(contacts->getContact(3).data(), nullptr);
    active.addSource(&party);
    QScopedPointer<MenuHandler> menus(selectionHandler(&selection, &active));
    // A history selection holding one read voice message, which the voice-mail and mixed kinds
    // draw on.
    QItemSelectionModel history(m_Demo.session->timeline());
    menus->setHistorySelection(&history);
    Vyx::Models::TimelineEntryVoiceMail* voiceMail = message(Vyx::Models::TimelineEntry::Audio, true);
    QVERIFY(voiceMail);
    selectHistory(&history, {voiceMail});
    // Opens the menu of one kind; the same call is repeated for the warm-up round and for every
    // measured round.
    auto openOne = [&] {
        if (kind == QLatin1String("mixed"))
            menus->showPopupMenu(false, false);
        else if (kind == QLatin1String("contact"))
            menus->showBlfContactMenu(contacts->getContact(2).data());
        else if (kind == QLatin1String("voicemail"))
            menus->showPopupMenu(true, false);
        else if (kind == QLatin1String("more"))
            menus->showActiveCommsPopupMenu(true);
        else if (kind == QLatin1String("add"))
            menus->showAddMenu();
        else if (kind == QLatin1String("myroom"))
            menus->showMyRoomMenu(true);
        else if (kind == QLatin1String("own"))
            menus->showOwnContactMenu(true);
        else
            menus->showOptionsMenu();
    };
    // Each menu is shown, as the main window does, and closed.
    connect(menus.data(), &MenuHandler::openMenu, this, [](QMenu* menu) { menu->popup(QPoint(100, 100)); });
    // A first round makes what stays for the session (the provider's actions).
    openOne();
    QVERIFY(menus->currentMenu());
    menus->currentMenu()->hide();
    // Sending the posted deferred deletes removes the closed menu now, so the handler's current
    // menu is already null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(menus->currentMenu(), nullptr);
    // Counts per class after the warm-up, so objects that stay for the session are not counted as
    // growth.
    const QHash<QByteArray, int> before = LiveObjects::countByClass();
    for (int round = 0; round < 1000; ++round) {
        openOne();
        QVERIFY(menus->currentMenu());
        menus->currentMenu()->hide();
        // Deferred deletes are flushed after rounds 99, 199 and so on, and once more after the
        // loop, so no more than a hundred closed menus wait at a time.
        if (round % 100 == 99)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(LiveObjects::countOf("Vyx::Actions::MixedSourceComposite"), 0);
    const QHash<QByteArray, int> after = LiveObjects::countByClass();
    QStringList grown;
    // Each class that grew is listed as "class: before -> after" in the failure message.
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        if (it.value() > before.value(it.key()))
            grown << QStringLiteral("%1: %2 -> %3")
                         .arg(QLatin1String(it.key()))
                         .arg(before.value(it.key()))
                         .arg(it.value());
    QVERIFY2(grown.isEmpty(), qPrintable(grown.join(QStringLiteral(", "))));
}

void TestMenuHandler::tenMenusOneTriggerForwardsOnce()
{
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    Vyx::Actions::ContactSourceComposite selection;
    selection.setContacts({contacts->getContact(2).data()});
    QScopedPointer<MenuHandler> menus(selectionHandler(&selection, nullptr));
    QSignalSpy forwarded(menus.data(), &MenuHandler::commActionTriggered);
    // Ten menus for the same selection, opened one after another without closing any.
    for (int i = 0; i < 10; ++i)
        menus->showPopupMenu(false, false);
    QMenu* last = m_Opened.last();
    QAction* call = entry(last, QStringLiteral("Call"));
    QVERIFY2(call && call->isEnabled(), qPrintable(texts(last).join(QLatin1Char('|'))));
    call->trigger();
    // Exactly one forward, so the nine earlier menus must not also react to the last menu's
    // trigger.
    QCOMPARE(forwarded.count(), 1);
}

void TestMenuHandler::voiceMailMenu_data()
{
    QTest::addColumn<int>("subType");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("head");
    // Voice messages start with Play and faxes with Open. The read state picks Mark as New or Mark
    // as Viewed. Two selected messages get the "Selected" commands instead.
    QTest::newRow("one new voice message") << int(Vyx::Models::TimelineEntry::Audio) << false << 1
                                           << QStringList{"Play", "Mark as Viewed", "Save As...", "Delete", "-"};
    QTest::newRow("one old voice message") << int(Vyx::Models::TimelineEntry::Audio) << true << 1
                                           << QStringList{"Play", "Mark as New", "Save As...", "Delete", "-"};
    QTest::newRow("one old fax") << int(Vyx::Models::TimelineEntry::Fax) << true << 1
                                 << QStringList{"Open", "Mark as New", "Save As...", "Delete", "-"};
    QTest::newRow("one new fax") << int(Vyx::Models::TimelineEntry::Fax) << false << 1
                                 << QStringList{"Open", "Mark as Viewed", "Save As...", "Delete", "-"};
    QTest::newRow("two messages, one new")
        << int(Vyx::Models::TimelineEntry::Audio) << false << 2
        << QStringList{"Mark Selected Viewed", "Mark Selected New", "Delete Selected", "-"};
}

void TestMenuHandler::voiceMailMenu()
{
    QFETCH(int, subType);
    QFETCH(bool, read);
    QFETCH(int, count);
    QFETCH(QStringList, head);
    Vyx::Models::TimelineEntryVoiceMail* first = message(subType, read);
    QVERIFY(first);
    QList<Vyx::Models::TimelineEntry*> picked{first};
    // The second message is a read voice message, so the row mixes a new message with an old one.
    if (count == 2)
        picked << message(Vyx::Models::TimelineEntry::Audio, true);
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    Vyx::Actions::ContactSourceComposite selection;
    selection.setContacts({contacts->getContact(2).data()});
    QScopedPointer<MenuHandler> menus(selectionHandler(&selection, nullptr));
    QItemSelectionModel history(m_Demo.session->timeline());
    menus->setHistorySelection(&history);
    selectHistory(&history, picked);
    // The second argument says whether the first entry has new communications.
    menus->showPopupMenu(true, first->hasNewComms());
    const QStringList shown = texts(m_Opened.last());
    QCOMPARE(shown.mid(0, head.size()), head);
    QVERIFY(!shown.contains(QStringLiteral("Add to Group")));
    QSignalSpy deletes(menus.data(), &MenuHandler::deleteVoiceMails);
    // Delete is the fourth head entry for one message, and "Delete Selected" is the third for two.
    // Either one must emit deleteVoiceMails once.
    entry(m_Opened.last(), head.at(count == 2 ? 2 : 3))->trigger();
    QCOMPARE(deletes.count(), 1);
}

void TestMenuHandler::markAsNewAndViewedReachTheService()
{
    Vyx::Models::Timeline* timeline = m_Demo.session->timeline();
    Vyx::Models::TimelineEntryVoiceMail* old = message(Vyx::Models::TimelineEntry::Audio, true);
    QVERIFY(old);
    // The unread count before the change, used to check a rise of one and the return to this
    // value.
    const int unread = timeline->unreadVoiceMailsCount();
    Vyx::Actions::ContactSourceComposite selection;
    QScopedPointer<MenuHandler> menus(selectionHandler(&selection, nullptr));
    QItemSelectionModel history(timeline);
    menus->setHistorySelection(&history);
    selectHistory(&history, {old});
    menus->showPopupMenu(true, old->hasNewComms());
    entry(m_Opened.last(), QStringLiteral("Mark as New"))->trigger();
    settle();
    QTRY_VERIFY(!old->isRead());
    QVERIFY(old->hasNewComms());
    // Mark as New reaches the service: the entry becomes unread and the timeline counts one more
    // unread voice message.
    QTRY_COMPARE(timeline->unreadVoiceMailsCount(), unread + 1);

    menus->showPopupMenu(true, old->hasNewComms());
    // The entry is new now, so the menu offers Mark as Viewed instead of Mark as New.
    QVERIFY(!entry(m_Opened.last(), QStringLiteral("Mark as New")));
    entry(m_Opened.last(), QStringLiteral("Mark as Viewed"))->trigger();
    settle();
    QTRY_VERIFY(old->isRead());
    QTRY_COMPARE(timeline->unreadVoiceMailsCount(), unread);
}

void TestMenuHandler::badMessageFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // "-": the file is removed
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("why");
    // "=" keeps the fetched file, "-" removes it, and any other content overwrites it. why is the
    // text that an error record must contain when the file is not usable.
    QTest::newRow("as fetched") << QByteArray("=") << true << QString();
    QTest::newRow("missing") << QByteArray("-") << false << "is missing";
    QTest::newRow("empty") << QByteArray() << false << "is empty";
    QTest::newRow("not WAVE") << QByteArray("<html><script>alert(1)</script></html>") << false << "no WAVE file";
    QTest::newRow("RIFF but no WAVE") << QByteArray("RIFF\x10\0\0\0AVI LIST", 16) << false << "no WAVE file";
}

void TestMenuHandler::badMessageFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, usable);
    QFETCH(QString, why);
    Vyx::Models::TimelineEntryVoiceMail* voiceMail = message(Vyx::Models::TimelineEntry::Audio, true);
    QVERIFY(voiceMail);
    // The file is fetched first whenever the message has no path yet or the file is missing.
    if (voiceMail->mediaPath().isEmpty() || !QFile::exists(voiceMail->mediaPath())) {
        voiceMail->downloadMedia();
        settle();
        QTRY_VERIFY(!voiceMail->mediaPath().isEmpty());
    }
    const QString path = voiceMail->mediaPath();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The original bytes are kept so they can be written back at the end.
    const QByteArray original = file.readAll();
    file.close();
    if (content == "-") {
        QVERIFY(QFile::remove(path));
    } else if (content != "=") {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
    }
    Vyx::Actions::ContactSourceComposite selection;
    QScopedPointer<MenuHandler> menus(selectionHandler(&selection, nullptr));
    QItemSelectionModel history(m_Demo.session->timeline());
    menus->setHistorySelection(&history);
    selectHistory(&history, {voiceMail});
    TestSupport::LogCapture log;
    menus->showPopupMenu(true, false);
    QMenu* menu = m_Opened.last();
    QCOMPARE(entry(menu, QStringLiteral("Play"))->isEnabled(), usable);
    QCOMPARE(entry(menu, QStringLiteral("Save As..."))->isEnabled(), usable);
    // Delete never depends on the file, so it is enabled in every row.
    QVERIFY(entry(menu, QStringLiteral("Delete"))->isEnabled());
    // Only records containing why are counted, and an empty why counts nothing, so the usable row
    // passes by having nothing to match.
    const int told = log.count(
        [&why](const TestSupport::LogCapture::Record& r) { return !why.isEmpty() && r.message.contains(why); });
    QCOMPARE(told > 0, !usable);
    // The message's file as the service gave it, for the next rows.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(original);
}

void TestMenuHandler::entryRemovedWhileItsMenuIsOpen()
{
    // A message of its own, which the service then deletes.
    Vyx::Models::TimelineEntryVoiceMail* voiceMail = message(Vyx::Models::TimelineEntry::Video, true);
    QVERIFY(voiceMail);
    // QPointer shows when the service's deletion has destroyed the entry.
    QPointer<Vyx::Models::TimelineEntryVoiceMail> guarded = voiceMail;
    Vyx::Actions::ContactSourceComposite selection;
    QScopedPointer<MenuHandler> menus(selectionHandler(&selection, nullptr));
    QItemSelectionModel history(m_Demo.session->timeline());
    menus->setHistorySelection(&history);
    selectHistory(&history, {voiceMail});
    menus->showPopupMenu(true, false);
    QPointer<QMenu> menu = m_Opened.last();
    QAction* markNew = entry(menu, QStringLiteral("Mark as New"));
    QVERIFY(markNew->isEnabled());
    // The deletion goes through the timeline by the entry's identifier, as a change from the
    // service would.
    m_Demo.session->timeline()->deleteEntries({voiceMail->identifier()});
    settle();
    QTRY_VERIFY(guarded.isNull());
    // The open menu's entry is disabled once its entry is gone.
    QVERIFY(!markNew->isEnabled());
    // A trigger that gets through anyway does nothing and is logged.
    TestSupport::LogCapture log;
    markNew->trigger();
    // The forced trigger must leave exactly one record saying the entry was removed.
    QVERIFY(log.count([](const TestSupport::LogCapture::Record& r) {
        return r.message.contains(QStringLiteral("after its entry was removed"));
    }) == 1);
}

void TestMenuHandler::safeFileName_data()
{
    // Only the last path component is kept, with both "/" and "\" treated as separators. Control
    // characters and the right-to-left override are dropped outright, leading dots are removed, a
    // colon is dropped, and the result is cut to 200 characters. A result that ends up empty, as
    // from "..", "a/b/" or "", becomes the fallback "message".
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "h12.wav"
                           << "h12.wav";
    QTest::newRow("parent folder") << "../x"
                                   << "x";
    QTest::newRow("folders") << "a/b"
                             << "b";
    QTest::newRow("backslash folders") << "..\\..\\evil.wav"
                                       << "evil.wav";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "passwd";
    QTest::newRow("control characters") << QString("a\x01"
                                                   "b\nc\td.wav")
                                        << "abcd.wav";
    QTest::newRow("right-to-left override") << QString::fromUtf8("voice\u202Evaw.exe") << "voicevaw.exe";
    QTest::newRow("hidden") << ".bashrc"
                            << "bashrc";
    QTest::newRow("only dots") << ".."
                               << "message";
    QTest::newRow("trailing separator") << "a/b/"
                                        << "message";
    QTest::newRow("empty") << ""
                           << "message";
    QTest::newRow("drive") << "C:evil.wav"
                           << "Cevil.wav";
    QTest::newRow("markup") << "<b>x</b>.wav"
                            << "b>.wav";
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('a')) << QString(200, QLatin1Char('a'));
}

void TestMenuHandler::safeFileName()
{
    QFETCH(QString, offered);
    QFETCH(QString, expected);
    // The second argument is the fallback used when nothing of the offered name is left.
    QCOMPARE(MenuHandler::safeFileName(offered, QStringLiteral("message")), expected);
}

void TestMenuHandler::saveAsCopiesTheMessage()
{
    Vyx::Models::TimelineEntryVoiceMail* voiceMail = message(Vyx::Models::TimelineEntry::Audio, true);
    QVERIFY(voiceMail);
    Vyx::Actions::ContactSourceComposite selection;
    QScopedPointer<MenuHandler> menus(selectionHandler(&selection, nullptr));
    QItemSelectionModel history(m_Demo.session->timeline());
    menus->setHistorySelection(&history);
    selectHistory(&history, {voiceMail});
    menus->showPopupMenu(true, false);
    entry(m_Opened.last(), QStringLiteral("Save As..."))->trigger();
    // Queued, and the message is fetched first when it is not there yet.
    QTRY_VERIFY((settle(), menus->saveDialog() && menus->saveDialog()->chooser()));
    // The chooser is taken only once the dialog exists. The retried check above settles before
    // each attempt, so a fetch of the message can finish.
    QFileDialog* chooser = menus->saveDialog()->chooser();
    QVERIFY(!voiceMail->mediaPath().isEmpty());
    // The chooser offers the message's own plain name; the user picks a folder.
    const QString offered = QFileInfo(voiceMail->mediaPath()).fileName();
    // The chooser starts out with the plain name of the message's file selected.
    QCOMPARE(QFileInfo(chooser->selectedFiles().value(0)).fileName(), offered);
    QTemporaryDir target;
    chooser->setDirectory(target.path());
    const QString to = target.filePath(offered);
    QSignalSpy chosen(menus->saveDialog(), &Dialogs::FileDialog::fileSelected);
    // accept is invoked through the meta-object system, as a press of the button would do, and
    // fileSelected is awaited for up to five seconds.
    QVERIFY(QMetaObject::invokeMethod(chooser, "accept"));
    QVERIFY(chosen.wait(5000));
    QTRY_VERIFY(QFile::exists(to));
    QFile saved(to);
    QFile source(voiceMail->mediaPath());
    QVERIFY(saved.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    // The saved copy must match the message's file byte for byte.
    QCOMPARE(saved.readAll(), source.readAll());
}

void TestMenuHandler::buttonEnabledByConfiguration_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("enabled");
    // Each button id is enabled only when its paired value is set: 4 with 162, 6 with 163 and 7
    // with 164. Ids 3 and -1 stay disabled even with all three values set.
    QTest::newRow("new transfer, 162 set") << QList<int>{162} << 4 << true;
    QTest::newRow("new transfer, 162 unset") << QList<int>{163, 164} << 4 << false;
    QTest::newRow("new conference, 163 set") << QList<int>{163} << 6 << true;
    QTest::newRow("new conference, 163 unset") << QList<int>{162} << 6 << false;
    QTest::newRow("call park, 164 set") << QList<int>{164} << 7 << true;
    QTest::newRow("call park, 164 unset") << QList<int>{} << 7 << false;
    QTest::newRow("another id") << QList<int>{162, 163, 164} << 3 << false;
    QTest::newRow("negative id") << QList<int>{162, 163, 164} << -1 << false;
}

void TestMenuHandler::buttonEnabledByConfiguration()
{
    QFETCH(QList<int>, values);
    QFETCH(int, id);
    QFETCH(bool, enabled);
    QScopedPointer<MenuHandler> menus(handler(values));
    QCOMPARE(menus->getButtonEnabled(id), enabled);
}

void TestMenuHandler::optionsMenu()
{
    QScopedPointer<MenuHandler> menus(handler({}));
    connect(menus.data(), &MenuHandler::openMenu, this, [](QMenu* menu) { menu->popup(QPoint(100, 100)); });
    QSignalSpy visible(menus.data(), &MenuHandler::optionsMenuVisibleChanged);
    menus->showOptionsMenu();
    QVERIFY(menus->isOptionsMenuVisible());
    QStringList shown = texts(m_Opened.last());
    // The program's own entries, in their order, those the provider made.
    QStringList order;
    // Provider ids in the order their entries must keep. Ids the provider did not make are
    // skipped.
    for (int id : {1, 0, 16, 14, 15})
        if (QAction* action = m_Menus->getAction(id))
            order << action->text();
    QStringList seen;
    for (const QString& text : shown)
        if (order.contains(text))
            seen << text;
    // seen keeps just those texts, in the menu's order. Equality therefore checks their relative
    // order while other entries may sit between them.
    QCOMPARE(seen, order);
    QVERIFY(shown.contains(QStringLiteral("Sort Contacts")));
    m_Opened.last()->hide();
    QVERIFY(!menus->isOptionsMenuVisible());
    // Two changes: one when the menu is shown and one when it is hidden.
    QCOMPARE(visible.count(), 2);
}

void TestMenuHandler::searchFieldMenu()
{
    auto* fields = new Utils::TextFieldActionsHandler(this);
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    Vyx::Actions::ContactSourceComposite selection;
    selection.setContacts({contacts->getContact(2).data()});
    QScopedPointer<MenuHandler> menus(selectionHandler(&selection, nullptr));
    menus->setTextfieldActionsHandler(fields);
    menus->openSearchFieldMenu();
    const QStringList shown = texts(m_Opened.last());
    // Communications first, then the field's own entries.
    QVERIFY2(shown.contains(QStringLiteral("Call")), qPrintable(shown.join(QLatin1Char('|'))));
    QVERIFY(!shown.contains(QStringLiteral("View Profile")));
    const int paste = shown.indexOf(QStringLiteral("Paste"));
    const int call = shown.indexOf(QStringLiteral("Call"));
    // Paste must come after Call, and a separator must sit three entries after Call, closing the
    // communication part before the field's entries.
    QVERIFY2(paste > call && shown.at(call + 3) == QLatin1String("-"), qPrintable(shown.join(QLatin1Char('|'))));
    delete fields;
}

void TestMenuHandler::roomDestroyedWhileItsMenuIsOpen_data()
{
    QTest::addColumn<QString>("choice");
    QTest::newRow("Join Room") << QStringLiteral("Join Room");
    QTest::newRow("Edit Room") << QStringLiteral("Edit Room");
    QTest::newRow("Delete Room") << QStringLiteral("Delete Room");
}

// The service destroys a room while its menu is open: that menu's entries
// disable, another room's menu stays as it was, and a choice that arrives
// all the same does nothing but say so in the log.
void TestMenuHandler::roomDestroyedWhileItsMenuIsOpen()
{
    QFETCH(QString, choice);
    const QString lobby = QStringLiteral("lobby@conference.demo.tavo");
    const QString secret = QStringLiteral("secret@conference.demo.tavo");
    auto* chats = m_Demo.session->xmppChatController();
    QVERIFY(chats);
    // These room actions get the session's chat controller, so they hear of destroyed rooms.
    Utils::ChatRoomActions rooms(nullptr, chats, nullptr, nullptr);
    QScopedPointer<QMenu> gone(rooms.createMenu(lobby, QStringLiteral("Lobby")));
    QScopedPointer<QMenu> kept(rooms.createMenu(secret, QStringLiteral("Secret")));
    QVERIFY(entry(gone.data(), choice)->isEnabled());

    // The first row destroys the room; the later ones find it gone already
    // and tell the menu the way the service did.
    QSignalSpy destroyed(chats, &Vyx::Controllers::XmppChatController::roomDestroyed);
    chats->destroyRoom(lobby);
    m_Demo.service->scheduler()->runUntilIdle();
    if (destroyed.isEmpty())
        emit chats->roomDestroyed(lobby);
    for (const QString& text :
         {QStringLiteral("Join Room"), QStringLiteral("Edit Room"), QStringLiteral("Delete Room")}) {
        // Only the menu of the destroyed room disables; the other room's entries stay enabled.
        QVERIFY2(!entry(gone.data(), text)->isEnabled(), qPrintable(text));
        QVERIFY2(entry(kept.data(), text)->isEnabled(), qPrintable(text));
    }

    QSignalSpy joins(&rooms, &Utils::ChatRoomActions::createGroupChat);
    QSignalSpy edits(&rooms, &Utils::ChatRoomActions::requestRoomConfig);
    QSignalSpy deletes(&rooms, qOverload<const QString&, const QString&>(&Utils::ChatRoomActions::deleteRoom));
    TestSupport::LogCapture log;
    QAction* late = entry(gone.data(), choice);
    late->setEnabled(true); // pressed as it went
    late->trigger();
    // A choice forced through on the destroyed room emits none of the three signals.
    QCOMPARE(joins.size() + edits.size() + deletes.size(), 0);
    QCOMPARE(log.count([](const TestSupport::LogCapture::Record& r) {
        return r.message.contains(QLatin1String("no longer exists"));
    }),
             1);
    // The other room's entry still acts.
    entry(kept.data(), choice)->trigger();
    // The same choice on the room that still exists emits exactly one of them.
    QCOMPARE(joins.size() + edits.size() + deletes.size(), 1);
}

int main(int argc, char** argv)
{
    // Every object of the run is counted (menus opened and closed).
    TestSupport::LiveObjects::install();
    QApplication app(argc, argv);
    // The fixture is run directly instead of through QTEST_MAIN, so object counting can be
    // installed before the application exists.
    TestMenuHandler test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_menu_handler.moc"
