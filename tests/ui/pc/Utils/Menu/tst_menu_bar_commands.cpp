// The menu-bar commands' wiring: Exit and Sign Out on the next turn of the
// event loop, the window commands with and without a window, the history
// entries' filter types.

#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/menu_bar_handler.h"

#include "demo_session.h"

#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

using Utils::MenuBar::ActionId;
using Utils::MenuBar::Context;

namespace {

// A window with the main window's history slot: records the filter type
// the triggering entry carries.
class HistoryWindow : public QWidget
{
    Q_OBJECT

public:
    QList<QVariant> shown;

public slots:
    void showHistory() { shown << (sender() ? sender()->property("timelineFilterType") : QVariant()); }
};

} // namespace

class TestMenuBarCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void providerCommandsRunOnTheNextTurn_data();
    void providerCommandsRunOnTheNextTurn();
    void windowCommandsWithoutAWindow_data();
    void windowCommandsWithoutAWindow();
    void windowCommandsWithAWindow_data();
    void windowCommandsWithAWindow();
    void historyEntriesNameTheirFilter_data();
    void historyEntriesNameTheirFilter();

private:
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    Providers::MenuActionProvider* m_Menus = nullptr;
};

void TestMenuBarCommands::initTestCase()
{
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr);
    m_Menus = Providers::MenuActionProvider::create(this);
}

void TestMenuBarCommands::cleanupTestCase()
{
    delete m_Factory;
}

void TestMenuBarCommands::providerCommandsRunOnTheNextTurn_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("providerAction");
    // Exit is the application's action 15, Sign Out its action 14.
    QTest::newRow("Exit") << int(ActionId::EQuit) << 15;
    QTest::newRow("Sign Out") << int(ActionId::ESignOut) << 14;
}

void TestMenuBarCommands::providerCommandsRunOnTheNextTurn()
{
    QFETCH(int, command);
    QFETCH(int, providerAction);
    QWidget window;
    Utils::MenuBarHandler store(Utils::MenuBarLayout(Context::ELoginWindow, true), m_Menus, nullptr, &window);
    QAction* entry = store.getCreateAction(static_cast<ActionId::Value>(command), &window);
    QVERIFY(entry);
    QAction* target = m_Menus->getAction(providerAction);
    QVERIFY(target);
    // No receiver of the application action here: only its signal counts.
    const bool blocked = target->blockSignals(false);
    QSignalSpy ran(target, &QAction::triggered);
    entry->trigger();
    // Not while the menu that was chosen from is still closing.
    QCOMPARE(ran.count(), 0);
    QVERIFY(ran.wait(1000));
    QCOMPARE(ran.count(), 1);
    target->blockSignals(blocked);
}

void TestMenuBarCommands::windowCommandsWithoutAWindow_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("Minimize") << int(ActionId::EMinimize);
    QTest::newRow("Zoom") << int(ActionId::EZoom);
    QTest::newRow("Close") << int(ActionId::EClose);
    QTest::newRow("Always on Top") << int(ActionId::EAlwaysOnTop);
}

void TestMenuBarCommands::windowCommandsWithoutAWindow()
{
    QFETCH(int, command);
    QObject owner;
    Utils::MenuBarHandler store(Utils::MenuBarLayout(Context::ELoginWindow, true), m_Menus, nullptr, &owner);
    QAction* entry = store.getCreateAction(static_cast<ActionId::Value>(command), &owner);
    QVERIFY(entry);
    QVERIFY(!entry->isEnabled());
    if (command == ActionId::EAlwaysOnTop) {
        QVERIFY(entry->isCheckable());
        QVERIFY(!entry->isVisible());
    }
}

void TestMenuBarCommands::windowCommandsWithAWindow_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("visible");
    QTest::newRow("Minimize") << int(ActionId::EMinimize) << true;
    QTest::newRow("Zoom") << int(ActionId::EZoom) << true;
    QTest::newRow("Close") << int(ActionId::EClose) << true;
    // Only the main and communications windows stay on top (not a card).
    QTest::newRow("Always on Top elsewhere") << int(ActionId::EAlwaysOnTop) << false;
}

void TestMenuBarCommands::windowCommandsWithAWindow()
{
    QFETCH(int, command);
    QFETCH(bool, visible);
    QWidget window;
    Utils::MenuBarHandler store(Utils::MenuBarLayout(Context::ELoginWindow, true), m_Menus, nullptr, &window);
    QAction* entry = store.getCreateAction(static_cast<ActionId::Value>(command), &window);
    QVERIFY(entry);
    QCOMPARE(entry->isVisible(), visible);
    // A hidden entry cannot be chosen: Qt disables it with its visibility.
    QCOMPARE(entry->isEnabled(), visible);
    if (command == ActionId::EClose) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        entry->trigger();
        QTRY_VERIFY(!window.isVisible());
    }
}

void TestMenuBarCommands::historyEntriesNameTheirFilter_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("filterType");
    // The history's filter types: chats 0, calls 1, voicemail 2.
    QTest::newRow("Show Calls") << int(ActionId::EShowCalls) << 1;
    QTest::newRow("Show Chats") << int(ActionId::EShowChats) << 0;
    QTest::newRow("Show Voicemail") << int(ActionId::EShowVoiceMails) << 2;
}

void TestMenuBarCommands::historyEntriesNameTheirFilter()
{
    QFETCH(int, command);
    QFETCH(int, filterType);
    HistoryWindow window;
    Utils::MenuBarHandler store(Utils::MenuBarLayout(Context::ELoginWindow, true), m_Demo.session, m_Menus, m_Factory,
                                nullptr, nullptr, nullptr, &window);
    QAction* entry = store.getCreateAction(static_cast<ActionId::Value>(command), &window);
    QVERIFY(entry);
    QCOMPARE(entry->property("timelineFilterType"), QVariant(filterType));
    entry->trigger();
    QCOMPARE(window.shown, QList<QVariant>{QVariant(filterType)});
}

QTEST_MAIN(TestMenuBarCommands)
#include "tst_menu_bar_commands.moc"
