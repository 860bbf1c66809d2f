// A communications window's menus on their own, over the embedded service
// and a plain widget standing for the window: the menu bar and the footer's
// handler, the room menu of a room's window only, the options menu with its
// sound-file entry only during a call (and its visibility signal, again
// once it is gone), the chat line's menu, and the security bar's class menu
// going once it hides; hostile entries change nothing.
#include "libqml/components/communicationswindow/communications_window_menus.h"

#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "comms_service_fixture.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQmlContext>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using QML::CommsWindowMenus;
using Utils::Actions::CommunicationsWindowMenuActions;
using Vyx::Controllers::CommunicationSession;
using Vyx::Sessions::SessionManagerBase;

// Each test slot runs against a freshly started fixture and a new plain widget standing for the
// window. Every menus object, actions object and handler made here is parented to that widget, so
// deleting it in cleanup frees them all.
class TestCommsWindowMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuBarAndTheFootersHandler();
    void roomMenuOnlyInARoom_data();
    void roomMenuOnlyInARoom();
    void optionsMenuSoundEntryOnlyDuringACall_data();
    void optionsMenuSoundEntryOnlyDuringACall();
    void textFieldMenu();
    void classesMenuGoesOnceHidden();
    void withoutMenuActions();

private:
    void settle() { m_Fixture.settle(); }
    CommunicationSession* aliceCallsBob(bool answer) { return m_Fixture.aliceCallsBob(answer); }
    CommunicationSession* aliceJoinsARoom() { return m_Fixture.aliceJoinsARoom(); }
    // Builds the menus for alice over the given session. Its menu actions come from alice's
    // contacts, session controller and config. Both objects hang off m_Window, which is why no
    // test deletes them itself.
    CommsWindowMenus* make(CommunicationSession* session);

    TestSupport::CommsServiceFixture m_Fixture;
    // Created once in initTestCase and parented to the test object, so it outlives every window
    // and footer view that the tests build over it.
    QML::Style* m_Theme = nullptr;
    SessionManagerBase* m_Alice = nullptr;
    SessionManagerBase* m_Bob = nullptr;
    // QPointer is used so that the pointer reads null once the widget is deleted. The footer is
    // the window's child and goes with it.
    QPointer<QWidget> m_Window;
    QPointer<QML::View> m_Footer;
};

void TestCommsWindowMenus::initTestCase()
{
    ApplicationInfo::initResources();
    // QML types must be registered before any QML::View loads a document, so this runs once, ahead
    // of init.
    registerQmlTypes();
    m_Theme = new QML::Style(this);
}

void TestCommsWindowMenus::init()
{
    // A failed start fails the current test here, before any widget is created for it.
    QVERIFY(m_Fixture.start());
    m_Alice = m_Fixture.alice;
    m_Bob = m_Fixture.bob;
    QVERIFY(m_Alice && m_Bob);
    m_Window = new QWidget;
    m_Footer = new QML::View(m_Theme, m_Window);
}

void TestCommsWindowMenus::cleanup()
{
    // The window goes first, so that no menus built over the fixture's sessions are still alive
    // when the fixture resets its service.
    delete m_Window.data();
    m_Fixture.reset();
}

CommsWindowMenus* TestCommsWindowMenus::make(CommunicationSession* session)
{
    auto* actions = new CommunicationsWindowMenuActions(m_Alice->contactsManager(), m_Alice->commsSessionController(),
                                                        m_Alice->getConfig(), nullptr, m_Window);
    return new CommsWindowMenus(m_Alice, session, nullptr, nullptr, actions, m_Window);
}

void TestCommsWindowMenus::menuBarAndTheFootersHandler()
{
    CommunicationSession* session = aliceCallsBob(true);
    QVERIFY(session);
    CommsWindowMenus* menus = make(session);
    // The handler exists only once makeMenuBar has run.
    QVERIFY(!menus->menuBarHandler());
    auto* text = new Utils::TextFieldActionsHandler(m_Window);
    QPointer<QMenuBar> bar = menus->makeMenuBar(text, m_Footer);
    QVERIFY(bar);
    QVERIFY(menus->menuBarHandler());
    QVERIFY(!bar->actions().isEmpty());
    // The footer's QML context must hold the very handler the menu bar uses, so footer QML and the
    // bar act through one object.
    QCOMPARE(m_Footer->context()->contextProperty(QStringLiteral("menuBarHandler")).value<QObject*>(),
             static_cast<QObject*>(menus->menuBarHandler()));
}

void TestCommsWindowMenus::roomMenuOnlyInARoom_data()
{
    QTest::addColumn<bool>("room");
    QTest::newRow("a call") << false;
    QTest::newRow("a room") << true;
}

void TestCommsWindowMenus::roomMenuOnlyInARoom()
{
    QFETCH(bool, room);
    CommunicationSession* session = room ? aliceJoinsARoom() : aliceCallsBob(true);
    QVERIFY(session);
    CommsWindowMenus* menus = make(session);
    QMenuBar* bar = menus->makeMenuBar(new Utils::TextFieldActionsHandler(m_Window), m_Footer);
    // The bar is finished before the room menu is updated; the update then runs against a complete
    // bar.
    menus->finishMenuBar(nullptr, true);
    // Once only, however often the session changes.
    menus->updateRoomMenu();
    // Room menus are found by object name among the bar's top-level entries. There must be exactly
    // one for a room and none for a call.
    QList<QMenu*> rooms;
    for (QAction* entry : bar->actions())
        if (entry->menu() && entry->menu()->objectName() == QLatin1String("roomMenu"))
            rooms << entry->menu();
    QCOMPARE(rooms.size(), room ? 1 : 0);
    if (!room)
        return;
    QCOMPARE(rooms.first()->title(), QStringLiteral("Room"));
    // Inside a room the entry for joining one is present but hidden.
    for (QAction* entry : rooms.first()->actions())
        if (entry->objectName() == QLatin1String("joinRoom"))
            QVERIFY(!entry->isVisible());
}

void TestCommsWindowMenus::optionsMenuSoundEntryOnlyDuringACall_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("in a call") << true;
    QTest::newRow("ringing") << false;
}

void TestCommsWindowMenus::optionsMenuSoundEntryOnlyDuringACall()
{
    QFETCH(bool, answered);
    CommunicationSession* session = aliceCallsBob(answered);
    QVERIFY(session);
    CommsWindowMenus* menus = make(session);
    // Both spies are attached before createOptionsMenu, so the visibility signal sent while the
    // menu is built is counted as the first one.
    QSignalSpy visible(menus, &CommsWindowMenus::optionsMenuVisibleChanged);
    QSignalSpy sound(menus, &CommsWindowMenus::soundFileWanted);
    QPointer<QMenu> menu = menus->createOptionsMenu();
    QVERIFY(menu);
    QCOMPARE(menus->optionsMenu(), menu.data());
    QCOMPARE(visible.size(), 1);
    QAction* play = menu->findChild<QAction*>(QStringLiteral("playSoundFileAction"));
    // The sound-file entry exists only when bob answered. While the call is still ringing,
    // findChild returns null.
    QCOMPARE(play != nullptr, answered);
    if (play) {
        QCOMPARE(play->text(), QStringLiteral("Play Sound File into Call..."));
        play->trigger();
        QCOMPARE(sound.size(), 1);
    }
    // The menus object must drop its pointer as soon as the menu is deleted, even though the
    // second visibility signal arrives only later.
    delete menu.data();
    QVERIFY(!menus->optionsMenu());
    // Told again once the menu is gone (queued).
    QTRY_COMPARE(visible.size(), 2);
}

void TestCommsWindowMenus::textFieldMenu()
{
    // With no handler there is no menu at all.
    QVERIFY(!CommsWindowMenus::createTextFieldMenu(nullptr));
    auto* handler = new Utils::TextFieldActionsHandler(m_Window);
    // The menu comes back without a parent, so the unique_ptr owns it. Its actions are the menu's
    // own children and die with it.
    std::unique_ptr<QMenu> menu(CommsWindowMenus::createTextFieldMenu(handler));
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("textFieldMenu"));
    QVERIFY(!menu->actions().isEmpty());
    for (QAction* action : menu->actions())
        QCOMPARE(action->parent(), menu.get());
}

void TestCommsWindowMenus::classesMenuGoesOnceHidden()
{
    CommunicationSession* session = aliceCallsBob(true);
    QVERIFY(session);
    CommsWindowMenus* menus = make(session);
    QPointer<QMenu> menu = menus->callClassificationsMenu();
    QVERIFY(menu);
    // The classification menu has no parent, so nothing else frees it: hiding it must schedule its
    // deletion. The QTRY below waits for that deferred delete.
    QCOMPARE(menu->parent(), nullptr);
    // Hostile or empty entries change nothing.
    menus->callClassificationsMenuTriggered(nullptr);
    // An entry text of 10000 control characters followed by markup.
    QAction hostile(QString(10000, QLatin1Char('\x01')) + QStringLiteral("<script>"));
    menus->callClassificationsMenuTriggered(&hostile);
    menu->popup(QPoint(10, 10));
    menu->hide();
    QTRY_VERIFY(menu.isNull());
}

void TestCommsWindowMenus::withoutMenuActions()
{
    // Every collaborator is null. No options menu is made and no signal is sent, while the room
    // update and a triggered class entry must simply return.
    auto* menus = new CommsWindowMenus(nullptr, nullptr, nullptr, nullptr, nullptr, m_Window);
    QSignalSpy visible(menus, &CommsWindowMenus::optionsMenuVisibleChanged);
    QVERIFY(!menus->createOptionsMenu());
    QCOMPARE(visible.size(), 0);
    menus->updateRoomMenu();
    QAction entry(QStringLiteral("Secret"));
    menus->callClassificationsMenuTriggered(&entry);
}

QTEST_MAIN(TestCommsWindowMenus)
#include "tst_comms_window_menus.moc"
