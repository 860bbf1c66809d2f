// The menu-bar commands' wiring: Exit and Sign Out on the next turn of the
// event loop, the window commands with and without a window, the history
// entries' filter types.

#include "Providers/Factory/factory.h"
#include "libqml/style/qml_style.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/menu_bar_handler.h"

#include "demo_session.h"

#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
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
    // Records the sender's "timelineFilterType" property, or an invalid QVariant when the slot is
    // called directly with no sender, so `shown` keeps one entry per call, in call order.
    void showHistory() { shown << (sender() ? sender()->property("timelineFilterType") : QVariant()); }
};

} // namespace

// Each test slot with a `_data` partner runs once per row of that table. Every test builds its own
// MenuBarHandler on a stack window, so no handler state carries from one row to the next; only the
// signed-in session, the factory and the menu provider are shared.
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
    void volumeEntriesStopAtTheLimits_data();
    void volumeEntriesStopAtTheLimits();
    void volumeFromOutsideIsClamped_data();
    void volumeFromOutsideIsClamped();

private:
    // Set once in initTestCase. The history and volume tests reach the session and its call
    // controller through it.
    TestSupport::DemoSignIn m_Demo;
    // Owned by the test and deleted in cleanupTestCase. The handlers only receive the pointer.
    Providers::Factory* m_Factory = nullptr;
    Providers::MenuActionProvider* m_Menus = nullptr;
};

void TestMenuBarCommands::initTestCase()
{
    // A failed QVERIFY in initTestCase stops the whole run, so every later test can assume a live
    // session.
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    // Built from the session and its contacts manager, with the remaining collaborators left null
    // and a default window context.
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext());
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
    // This handler is built from the layout, the menu provider and the window only, with no
    // session or factory.
    Utils::MenuBarHandler store(Utils::MenuBarLayout(Context::ELoginWindow, true), m_Menus, nullptr, &window);
    // The command column is stored as int for QTest and cast back to the enum here.
    QAction* entry = store.getCreateAction(static_cast<ActionId::Value>(command), &window);
    QVERIFY(entry);
    QAction* target = m_Menus->getAction(providerAction);
    QVERIFY(target);
    // No receiver of the application action here: only its signal counts.
    const bool blocked = target->blockSignals(false);
    QSignalSpy ran(target, &QAction::triggered);
    // trigger() returns before the application action fires. The zero count below shows the
    // handler defers the command instead of calling it inline.
    entry->trigger();
    // Not while the menu that was chosen from is still closing.
    QCOMPARE(ran.count(), 0);
    // wait() spins the event loop for up to a second, which lets the deferred call run. The next
    // check then demands exactly one firing, not a repeat.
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
    // A plain QObject rather than a widget: the handler is given no window, so every window
    // command is expected to come back disabled.
    QObject owner;
    Utils::MenuBarHandler store(Utils::MenuBarLayout(Context::ELoginWindow, true), m_Menus, nullptr, &owner);
    QAction* entry = store.getCreateAction(static_cast<ActionId::Value>(command), &owner);
    QVERIFY(entry);
    QVERIFY(!entry->isEnabled());
    // Always on Top is the one command also checked as checkable and hidden when no window is
    // present.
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
    // For a plain QWidget, Minimize, Zoom and Close are shown, while Always on Top is not.
    QCOMPARE(entry->isVisible(), visible);
    // A hidden entry cannot be chosen: Qt disables it with its visibility.
    QCOMPARE(entry->isEnabled(), visible);
    // Only Close is actually triggered. The window must be shown and exposed first, or its hiding
    // could not be observed.
    if (command == ActionId::EClose) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        entry->trigger();
        // QTRY_VERIFY polls while running the event loop, so a close that happens later still
        // passes.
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
    // This is the full constructor, with the session and factory. The history entries are only
    // checked through this form.
    Utils::MenuBarHandler store(Utils::MenuBarLayout(Context::ELoginWindow, true), m_Demo.session, m_Menus, m_Factory,
                                nullptr, nullptr, nullptr, &window);
    QAction* entry = store.getCreateAction(static_cast<ActionId::Value>(command), &window);
    QVERIFY(entry);
    // The filter type travels as a dynamic property on the entry. The window's slot reads it back
    // from sender(), so both checks must agree.
    QCOMPARE(entry->property("timelineFilterType"), QVariant(filterType));
    entry->trigger();
    // A list of exactly one element shows the entry reached the slot once per trigger.
    QCOMPARE(window.shown, QList<QVariant>{QVariant(filterType)});
}

void TestMenuBarCommands::volumeEntriesStopAtTheLimits_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("ups");
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("upEnabled");
    QTest::addColumn<bool>("downEnabled");
    // The volume runs from 0 to 100 in steps of 10.
    QTest::newRow("at 100") << 100 << 0 << 0 << 100 << false << true;
    QTest::newRow("at 0") << 0 << 0 << 0 << 0 << true << false;
    QTest::newRow("in between") << 50 << 0 << 0 << 50 << true << true;
    QTest::newRow("up to 100") << 90 << 1 << 0 << 100 << false << true;
    QTest::newRow("up stops at 100") << 95 << 1 << 0 << 100 << false << true;
    QTest::newRow("down to 0") << 10 << 0 << 1 << 0 << true << false;
    QTest::newRow("down stops at 0") << 5 << 0 << 1 << 0 << true << false;
    QTest::newRow("down from 100") << 100 << 0 << 1 << 90 << true << true;
    QTest::newRow("up from 0") << 0 << 1 << 0 << 10 << true << true;
    QTest::newRow("to the top and back") << 70 << 3 << 1 << 90 << true << true;
}

void TestMenuBarCommands::volumeEntriesStopAtTheLimits()
{
    QFETCH(int, start);
    QFETCH(int, ups);
    QFETCH(int, downs);
    QFETCH(int, volume);
    QFETCH(bool, upEnabled);
    QFETCH(bool, downEnabled);
    QVERIFY(m_Demo.session->callController());
    Vyx::MediaEngine::IMediaHandlerAudio* audio = m_Demo.session->callController()->GetMediaHandlerAudio();
    QVERIFY(audio);
    // The start volume is set before the handler exists. The rows with no ups or downs therefore
    // test the entries' initial enabled state.
    audio->setSystemVolume(start);
    QWidget window;
    Utils::MenuBarHandler store(Utils::MenuBarLayout(Context::ECommsWindow, true), m_Demo.session, m_Menus, m_Factory,
                                nullptr, nullptr, nullptr, &window);
    QAction* up = store.getCreateAction(ActionId::EVolumeUp, &window);
    QAction* down = store.getCreateAction(ActionId::EVolumeDown, &window);
    QVERIFY(up && down);
    // The comms-window layout is the one expected to show both volume entries.
    QVERIFY(up->isVisible() && down->isVisible());
    // Presses are applied in order, ups first. For "to the top and back": 70 goes to 80, 90, 100,
    // the third up stops there, then one down gives 90.
    for (int i = 0; i < ups; ++i)
        up->trigger();
    for (int i = 0; i < downs; ++i)
        down->trigger();
    // Rows like "up stops at 100" (95 plus one step) show a step past a limit lands on the limit,
    // not beyond it.
    QCOMPARE(audio->systemVolume(), volume);
    QCOMPARE(up->isEnabled(), upEnabled);
    QCOMPARE(down->isEnabled(), downEnabled);
}

void TestMenuBarCommands::volumeFromOutsideIsClamped_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("upEnabled");
    QTest::addColumn<bool>("downEnabled");
    // The "reported" column is a value set from outside the menu. It must be clamped to 0..100,
    // even at the int extremes, and a value already inside, like 99, is kept unchanged.
    QTest::newRow("above 100") << 50 << 150 << 100 << false << true;
    QTest::newRow("largest int") << 50 << std::numeric_limits<int>::max() << 100 << false << true;
    QTest::newRow("below 0") << 50 << -20 << 0 << true << false;
    QTest::newRow("smallest int") << 50 << std::numeric_limits<int>::min() << 0 << true << false;
    QTest::newRow("from 100 below 0") << 100 << -1 << 0 << true << false;
    QTest::newRow("from 0 above 100") << 0 << 101 << 100 << false << true;
    QTest::newRow("exactly 100") << 0 << 100 << 100 << false << true;
    QTest::newRow("back inside") << 100 << 99 << 99 << true << true;
}

void TestMenuBarCommands::volumeFromOutsideIsClamped()
{
    QFETCH(int, start);
    QFETCH(int, reported);
    QFETCH(int, volume);
    QFETCH(bool, upEnabled);
    QFETCH(bool, downEnabled);
    QVERIFY(m_Demo.session->callController());
    Vyx::MediaEngine::IMediaHandlerAudio* audio = m_Demo.session->callController()->GetMediaHandlerAudio();
    QVERIFY(audio);
    audio->setSystemVolume(start);
    QWidget window;
    Utils::MenuBarHandler store(Utils::MenuBarLayout(Context::ECommsWindow, true), m_Demo.session, m_Menus, m_Factory,
                                nullptr, nullptr, nullptr, &window);
    QAction* up = store.getCreateAction(ActionId::EVolumeUp, &window);
    QAction* down = store.getCreateAction(ActionId::EVolumeDown, &window);
    QVERIFY(up && down);
    // The spies are attached after the start value is set, so they record only the change to
    // `reported`.
    QSignalSpy atMaximum(audio, &Vyx::MediaEngine::IMediaHandlerAudio::volumeAtMaximum);
    QSignalSpy atMinimum(audio, &Vyx::MediaEngine::IMediaHandlerAudio::volumeAtMinimum);
    // The handler is never triggered here. The entries' enabled states must follow the audio
    // handler's change on their own.
    audio->setSystemVolume(reported);
    QCOMPARE(audio->systemVolume(), volume);
    QCOMPARE(up->isEnabled(), upEnabled);
    QCOMPARE(down->isEnabled(), downEnabled);
    // The limit signals tell the value kept, and only its crossings.
    if (!atMaximum.isEmpty())
        QCOMPARE(atMaximum.last().at(0).toBool(), volume == 100);
    if (!atMinimum.isEmpty())
        QCOMPARE(atMinimum.last().at(0).toBool(), volume == 0);
    // Exactly one emission exactly when the value moves onto or off a limit. "exactly 100" from 0
    // fires once at the maximum and once at the minimum (leaving 0). "back inside" from 100 fires
    // only at the maximum.
    QCOMPARE(atMaximum.count(), (start == 100) != (volume == 100) ? 1 : 0);
    QCOMPARE(atMinimum.count(), (start == 0) != (volume == 0) ? 1 : 0);
}

// QTEST_MAIN supplies main(), which creates the application and runs each private slot, once per
// data row where a table exists.
QTEST_MAIN(TestMenuBarCommands)
#include "tst_menu_bar_commands.moc"
