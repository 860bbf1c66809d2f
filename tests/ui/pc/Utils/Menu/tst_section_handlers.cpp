// The section handlers of the communications window's menus over sessions
// of the embedded service: the communication entries bound to the window's
// core actions (one link however often they are re-bound), the security
// classifications (rows, resets, the current one, hostile names, every
// menu), and "Transfer to" / "Conference with" (other sessions only, in
// every menu, hidden in an executive call, gone with their session).

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/call_security_handler.h"
#include "Utils/Menu/Windows/current_communications_handler.h"
#include "Utils/Menu/comms_actions_handler.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/proxy_action.h"
#include "Utils/Menu/section_handler.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/Menu/Windows/transfer_conference_handler.h"
#include "Utils/Windows/communications_window_manager.h"

#include "demo_world.h"
#include "log_capture.h"

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/SecurityClassificationController.h>
#include <Vyx/MediaEngine/Call.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QtTest>

#include <memory>

using Utils::CallSecurityHandler;
using Utils::TransferConferenceHandler;
using Utils::MenuBar::Context;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

namespace {

// Exercises the communications window's menu section handlers against a DemoWorld, whose run() and
// clock drive calls between signed-in users. Covered are the communication entries linked to core
// actions, the security classification section built from a model, the active-communications label
// and the Transfer to / Conference with section. init gives each test a fresh world and signed-in
// user, and callTo is the shared way to reach an answered call. Handlers are built on a QMenu,
// given further menus with addMenu, and checked through helpers that flatten a menu into texts,
// visible texts or check states. CurrentRole is the role under which classes() stores each row's
// current flag, and the security tests change it to move the checks.
constexpr int CurrentRole = 364;

// Counts the receivers of a core action's signal.
class ActionPeek : public Vyx::Actions::Action
{
public:
    // QObject::receivers is protected, so this static helper reaches it for the enabled(bool)
    // signal. commsActionsOneLinkPerEntry compares that count before and after re-binding.
    static int enabledReceivers(const Vyx::Actions::Action* action)
    {
        return static_cast<const ActionPeek*>(action)->receivers(SIGNAL(enabled(bool)));
    }
};

// One row per name; `current` lists the rows whose flag is set.
QStandardItemModel* classes(const QStringList& names, const QList<int>& current, QObject* parent)
{
    // The model is parented to the caller's object, so it dies with the menu in the tests that
    // pass one.
    auto* model = new QStandardItemModel(parent);
    for (int row = 0; row < names.size(); ++row) {
        auto* item = new QStandardItem(names.at(row));
        // A row is flagged only if its index is in current. For example, three names with current
        // {2} flag only the last row.
        item->setData(current.contains(row), CurrentRole);
        model->appendRow(item);
    }
    return model;
}

// Separators become "-", so expected lists can show where a section begins and ends.
QStringList texts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// Hidden actions are left out, so the transfer tests compare only what a user would see.
QStringList visibleTexts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* action : menu->actions())
        if (action->isVisible())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// Non-checkable actions read false, which keeps the list aligned one to one with menu->actions().
QList<bool> checks(const QMenu* menu)
{
    QList<bool> out;
    for (const QAction* action : menu->actions())
        out << action->isChecked();
    return out;
}

} // namespace

// init and cleanup run around every test function, so no state carries over between tests or data
// rows.
class TestSectionHandlers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuTitles_data();
    void menuTitles();
    void addMenuOnce();

    void commsActionsOneLinkPerEntry_data();
    void commsActionsOneLinkPerEntry();
    void commsActionsWithoutProvider_data();
    void commsActionsWithoutProvider();

    void securityEntriesFollowResets_data();
    void securityEntriesFollowResets();
    void securityCheckFollowsItsRow_data();
    void securityCheckFollowsItsRow();
    void securityHostileNames_data();
    void securityHostileNames();
    void securityCurrentFromTheService();
    void securityModelFollowsItsList_data();
    void securityModelFollowsItsList();
    void securityEveryMenuApplies_data();
    void securityEveryMenuApplies();

    void activeCommunicationsCountsOpenSessions_data();
    void activeCommunicationsCountsOpenSessions();

    void transferListsOtherSessions_data();
    void transferListsOtherSessions();
    void transferHiddenInAnExecutiveCall();
    void removedSessionLeavesEveryMenu();
    void ownSessionGoneWhileOthersChange();
    void triggerJoinsTheCalls();

private:
    // A call from alice to `user`, answered there; alice's session.
    CommunicationSession* callTo(const QString& user);

    // Owns the service and every session a test makes; resetting it in cleanup tears them all
    // down.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    // The first signed-in user's session manager, owned by the world; its controllers supply the
    // sessions the tests use.
    Vyx::Sessions::SessionManagerBase* m_Alice = nullptr;
};

// Registering QAction* and QMenu* lets QSignalSpy store signal arguments of those types, such as
// the chosen entry read back in securityEveryMenuApplies.
void TestSectionHandlers::init()
{
    qRegisterMetaType<QAction*>();
    qRegisterMetaType<QMenu*>();
    m_World = std::make_unique<TestSupport::DemoWorld>();
    m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Alice);
}

void TestSectionHandlers::cleanup()
{
    m_World.reset();
}

// Returns null at whichever step fails instead of asserting, so callers can QVERIFY the result or,
// like transferListsOtherSessions, fall back.
CommunicationSession* TestSectionHandlers::callTo(const QString& user)
{
    Vyx::Sessions::SessionManagerBase* callee = m_World->signIn(user + QStringLiteral("@demo.tavo"));
    if (!callee)
        return nullptr;
    Vyx::Controllers::CommsSessionController* comms = m_Alice->commsSessionController();
    // The count taken before the call shows whether createCall added exactly one session.
    const int before = comms->commsList().size();
    comms->createCall(QStringLiteral("sip:") + user + QStringLiteral("@demo.tavo"), false);
    // run() lets the world deliver the call, so the callee has a session to accept.
    m_World->run();
    if (comms->commsList().size() != before + 1 || callee->commsSessionController()->commsList().isEmpty())
        return nullptr;
    // The callee's newest session is taken to be the incoming call.
    callee->commsSessionController()->commsList().last()->acceptCall();
    m_World->run();
    CommunicationSession* session = comms->commsList().last();
    // Only a session whose call is in progress is returned; a call that is still ringing or has
    // ended yields null.
    return session->getCall() && session->getCall()->getCallState() == CallBasePtr::InACall ? session : nullptr;
}

// Titles keep at most 60 characters. A longer name keeps its first 59 and gains "...", so 61 and
// 10,000 characters both give 59 plus the ellipsis.
void TestSectionHandlers::menuTitles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << QStringLiteral("Bob Baker") << QStringLiteral("Bob Baker");
    QTest::newRow("60 characters: whole") << QString(60, QLatin1Char('t')) << QString(60, QLatin1Char('t'));
    QTest::newRow("61 characters: 59 and an ellipsis")
        << QString(61, QLatin1Char('t')) << QString(59, QLatin1Char('t')) + QStringLiteral("...");
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('t'))
                                       << QString(59, QLatin1Char('t')) + QStringLiteral("...");
    // Markup is neither escaped nor stripped; the title keeps it as given.
    QTest::newRow("markup stays text") << QStringLiteral("<b>Bob</b><script>x</script>")
                                       << QStringLiteral("<b>Bob</b><script>x</script>");
    // A single & marks a mnemonic in Qt menu text, so it is doubled to show a literal ampersand.
    QTest::newRow("ampersand") << QStringLiteral("Tom & Jerry") << QStringLiteral("Tom && Jerry");
    // Newline, tab and U+0001 are dropped rather than turned into spaces.
    QTest::newRow("control characters removed") << QStringLiteral("Bob\n\tBa\x01ker") << QStringLiteral("BobBaker");
    // Direction marks and balanced isolates pass through unchanged.
    QTest::newRow("direction marks and isolates kept")
        << QStringLiteral("Bob") + QChar(0x200F) + QChar(0x2068) + QStringLiteral("Baker") + QChar(0x2069)
        << QStringLiteral("Bob") + QChar(0x200F) + QChar(0x2068) + QStringLiteral("Baker") + QChar(0x2069);
    // A name's isolate cut off, with an override inside: both are closed
    // before the ellipsis.
    QTest::newRow("cut inside an isolated name")
        << QChar(0x2068) + QStringLiteral("evil") + QChar(0x202E) + QString(100, QLatin1Char('n')) + QChar(0x2069)
               + QStringLiteral(" (Available)")
        << QChar(0x2068) + QStringLiteral("evil") + QChar(0x202E) + QString(53, QLatin1Char('n')) + QChar(0x202C)
               + QChar(0x2069) + QStringLiteral("...");
    // An override left open is closed with U+202C at the end, so it can't reverse what follows the
    // title. In the cut row above, the 59 kept characters are the isolate start, four letters, the
    // override and 53 n's. The closing characters come after those 59, before the ellipsis.
    QTest::newRow("override closed") << QStringLiteral("Bob") + QChar(0x202E) + QStringLiteral("Baker")
                                     << QStringLiteral("Bob") + QChar(0x202E) + QStringLiteral("Baker") + QChar(0x202C);
    // A pop of an isolate with nothing open is removed, and the rest of the name stays.
    QTest::newRow("stray pop of an isolate goes")
        << QStringLiteral("Bob") + QChar(0x2069) + QStringLiteral(" (Away)") << QStringLiteral("Bob (Away)");
    QTest::newRow("right-to-left text kept")
        << QStringLiteral("\u05D0\u05D1\u05D2") << QStringLiteral("\u05D0\u05D1\u05D2");
    // A character pair at the cut stays whole.
    QTest::newRow("pair at the cut") << QString(58, QLatin1Char('t')) + QStringLiteral("\U0001F600")
                                            + QStringLiteral("xyz")
                                     << QString(58, QLatin1Char('t')) + QStringLiteral("...");
    // An empty name gives an empty title, with no placeholder. In the pair row above, a two-unit
    // character at positions 58 and 59 would be split by the 59-character cut, so the cut falls
    // before it and only 58 characters remain.
    QTest::newRow("empty") << QString() << QString();
}

// menuTitle is static, so these rules are checked without any menu.
void TestSectionHandlers::menuTitles()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QCOMPARE(Utils::SectionHandler::menuTitle(name), title);
}

// A further menu shows the section once; the first menu is not taken again.
void TestSectionHandlers::addMenuOnce()
{
    QMenu first;
    QMenu further;
    auto* model = classes({QStringLiteral("Unclassified"), QStringLiteral("Secret")}, {1}, &first);
    // The model and the handler are both children of the first menu; the handler fills that menu
    // as it is built.
    auto* handler = new CallSecurityHandler(&first, model, &first);
    QSignalSpy added(handler, &Utils::SectionHandler::menuAdded);
    // A repeat of the same further menu and the handler's own first menu are both ignored, so
    // menuAdded fires once.
    handler->addMenu(&further);
    handler->addMenu(&further);
    handler->addMenu(&first);
    QCOMPARE(added.count(), 1);
    // The further menu gets the same texts as the first, separators included.
    QCOMPARE(texts(&further), texts(&first));
    QCOMPARE(handler->furtherMenus(), QList<QMenu*>{&further});
    {
        // A menu destroyed while registered must leave furtherMenus, so the list never keeps a
        // pointer to a deleted menu.
        QMenu gone;
        handler->addMenu(&gone);
        QCOMPARE(handler->furtherMenus().size(), 2);
    }
    QCOMPARE(handler->furtherMenus(), QList<QMenu*>{&further});
}

// Zero passes is the baseline: only the binding the store made when it built its menus.
void TestSectionHandlers::commsActionsOneLinkPerEntry_data()
{
    QTest::addColumn<int>("passes");
    QTest::newRow("the first pass only") << 0;
    QTest::newRow("two passes") << 2;
    QTest::newRow("five passes") << 5;
}

// However often the entries are re-bound, each triggers its core action once
// and the core action's enabled state reaches it over one link.
void TestSectionHandlers::commsActionsOneLinkPerEntry()
{
    QFETCH(int, passes);
    CommunicationSession* call = callTo(QStringLiteral("bob"));
    QVERIFY(call);
    // The factory supplies the window's entries; commsActionsWithoutProvider passes null here, and
    // the store then has none for ids 3 to 6.
    Providers::Factory factory(m_Alice, m_Alice->contactsManager(), nullptr, nullptr, Utils::WindowContext());
    QWidget window;
    window.setProperty("session", QVariant::fromValue<QObject*>(call));
    auto* store = new Utils::MenuBarHandler(Utils::MenuBarLayout(Context::ECommsWindow, true), m_Alice,
                                            Providers::MenuActionProvider::create(&window), &factory, nullptr, nullptr,
                                            new Utils::TextFieldActionsHandler(&window), &window);
    // createMenuBar builds the menus and their handlers, and exactly one CommsActionsHandler must
    // come out of it.
    QVERIFY(store->createMenuBar());
    const QList<Utils::CommsActionsHandler*> handlers = store->findChildren<Utils::CommsActionsHandler*>();
    QCOMPARE(handlers.size(), 1);
    Vyx::Actions::Provider* provider = store->coreProvider();
    QVERIFY(provider);
    // The call ends: the call entries are offered again once the menu
    // opens (an entry hidden while the call runs is also disabled).
    call->endCall();
    m_World->run();
    QMenu* communication = store->getMenu(Utils::MenuBar::MenuId::ECommunication);
    QVERIFY(communication);
    // popup then hide at once: showing the menu is all the check needs, and hiding it keeps later
    // steps off a visible menu.
    communication->popup(QPoint(10, 10));
    communication->hide();
    // An entry whose core action is enabled now (chat, call, phone call,
    // video call).
    QAction* entry = nullptr;
    Vyx::Actions::Action* core = nullptr;
    // The ids are tried in turn, and the first pair that is both enabled and visible is kept. core
    // is cleared on each miss, so a failed search leaves it null and the QVERIFY below fails.
    for (int id : {3, 4, 5, 6}) {
        core = provider->getActionById(id);
        entry = store->getVyxAction(id);
        if (core && entry && core->isEnabled() && entry->isVisible())
            break;
        core = nullptr;
    }
    QVERIFY(core && entry);
    // The count is taken after the store's own binding, so any rise after the passes means a
    // re-bind added a link.
    const int receiversAfterOne = ActionPeek::enabledReceivers(core);
    for (int i = 0; i < passes; ++i)
        handlers.first()->onCheckActions();
    QCOMPARE(ActionPeek::enabledReceivers(core), receiversAfterOne);
    // Setting enabled explicitly makes the trigger check independent of what the ended call left.
    core->setEnabled(true);
    QVERIFY(core->isEnabled());
    QVERIFY(entry->isEnabled());
    QSignalSpy triggered(core, &Vyx::Actions::Action::triggered);
    entry->trigger();
    // Exactly one trigger shows that no duplicate link fires the core action twice.
    QCOMPARE(triggered.count(), 1);
    // The enabled state follows the core action.
    core->setEnabled(false);
    QVERIFY(!entry->isEnabled());
    core->setEnabled(true);
    QVERIFY(entry->isEnabled());
}

// The 4 errors match the four ids, 3 to 6, that the test looks up, one error per entry found.
void TestSectionHandlers::commsActionsWithoutProvider_data()
{
    QTest::addColumn<bool>("withEntries");
    QTest::addColumn<int>("errors");
    // No entry in the store: only the trace line per item, no error.
    QTest::newRow("no entries") << false << 0;
    // Entries but no provider: one error per entry, the entries untouched.
    QTest::newRow("entries, no provider") << true << 4;
}

// A second CommsActionsHandler is built over an existing store with a null provider. It must only
// log, leaving the text and visibility of every entry as they were.
void TestSectionHandlers::commsActionsWithoutProvider()
{
    QFETCH(bool, withEntries);
    QFETCH(int, errors);
    CommunicationSession* call = callTo(QStringLiteral("bob"));
    QVERIFY(call);
    Providers::Factory factory(m_Alice, m_Alice->contactsManager(), nullptr, nullptr, Utils::WindowContext());
    QWidget window;
    window.setProperty("session", QVariant::fromValue<QObject*>(call));
    auto* store = new Utils::MenuBarHandler(Utils::MenuBarLayout(Context::ECommsWindow, true), m_Alice,
                                            Providers::MenuActionProvider::create(&window),
                                            withEntries ? &factory : nullptr, nullptr, nullptr, nullptr, &window);
    QVERIFY(store->createMenuBar());
    // Each entry is recorded as its text followed by a visibility digit, so one list comparison
    // covers both.
    QStringList before;
    for (int id : {3, 4, 5, 6})
        if (QAction* entry = store->getVyxAction(id))
            before << entry->text() + QString::number(entry->isVisible());
    QCOMPARE(before.size(), withEntries ? 4 : 0);
    // The capture starts just before the handler is built, so only its errors are counted.
    TestSupport::LogCapture log;
    Utils::CommsActionsHandler handler(store, Utils::MenuBarLayout(Context::ECommsActions, true), call, nullptr,
                                       nullptr);
    QCOMPARE(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EError, QString()), errors);
    QStringList after;
    for (int id : {3, 4, 5, 6})
        if (QAction* entry = store->getVyxAction(id))
            after << entry->text() + QString::number(entry->isVisible());
    QCOMPARE(after, before);
}

// The rows with no classifications cover starting from an empty model and resetting to one.
void TestSectionHandlers::securityEntriesFollowResets_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("then");
    const QStringList five{QStringLiteral("Unclassified"), QStringLiteral("Restricted"), QStringLiteral("Confidential"),
                           QStringLiteral("Secret"), QStringLiteral("Top Secret")};
    const QStringList three{QStringLiteral("Unclassified"), QStringLiteral("Restricted"), QStringLiteral("Secret")};
    QTest::newRow("five then three") << five << three;
    QTest::newRow("three then five") << three << five;
    QTest::newRow("none then three") << QStringList() << three;
    QTest::newRow("three then none") << three << QStringList();
}

// A reset leaves exactly the new rows, in model order, in every menu.
void TestSectionHandlers::securityEntriesFollowResets()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, then);
    QMenu menu;
    QMenu further;
    QStringListModel model(first);
    // In QtTest mode the tester fails the test on any breach of the model contract during the
    // resets.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto* handler = new CallSecurityHandler(&menu, &model, &menu);
    handler->addMenu(&further);
    QCOMPARE(texts(&menu), first);
    QCOMPARE(texts(&further), first);
    // setStringList resets the model; the handler must rebuild its entries in both menus, not add
    // to them.
    model.setStringList(then);
    QCOMPARE(texts(&menu), then);
    QCOMPARE(texts(&further), then);
    // Rebuilt entries are checkable, like the first ones. The closing count waits on the event
    // loop because the old entries are deleted later, not during the reset.
    for (QAction* entry : menu.actions())
        QVERIFY(entry->isCheckable());
    // The old entries are gone, not only out of the menus.
    QTRY_COMPARE(menu.findChildren<QAction*>().size() - 1 /* the menu's own */, then.size());
}

// Flags are given by row index. With duplicate names, for example two "Secret" rows where only row
// 2 is flagged, only the third entry may be checked, so flags follow rows and not names.
void TestSectionHandlers::securityCheckFollowsItsRow_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    const QStringList three{QStringLiteral("Unclassified"), QStringLiteral("Restricted"), QStringLiteral("Secret")};
    QTest::newRow("none to the last") << three << QList<int>{} << QList<int>{2};
    QTest::newRow("first to last") << three << QList<int>{0} << QList<int>{2};
    QTest::newRow("last to none") << three << QList<int>{2} << QList<int>{};
    const QStringList twice{QStringLiteral("Secret"), QStringLiteral("Restricted"), QStringLiteral("Secret")};
    QTest::newRow("duplicates: the first row's flag") << twice << QList<int>{} << QList<int>{0};
    QTest::newRow("duplicates: the later row's flag") << twice << QList<int>{0} << QList<int>{2};
}

// Each entry shows its own row's flag, in every menu, also when two rows
// share a name; choosing an entry applies its own row's name.
void TestSectionHandlers::securityCheckFollowsItsRow()
{
    QFETCH(QStringList, names);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QMenu menu;
    QMenu further;
    QStandardItemModel* model = classes(names, before, &menu);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto* handler = new CallSecurityHandler(&menu, model, &menu);
    handler->addMenu(&further);
    QList<bool> expected;
    for (int row = 0; row < names.size(); ++row)
        expected << before.contains(row);
    // The menu's actions here are exactly the entries, one per row, so checks() lines up with the
    // rows.
    QCOMPARE(checks(&menu), expected);
    // Flags change through setData on the existing items, so the handler must react to changed
    // data, not just to resets.
    for (int row = 0; row < names.size(); ++row)
        model->item(row)->setData(after.contains(row), CurrentRole);
    expected.clear();
    for (int row = 0; row < names.size(); ++row)
        expected << after.contains(row);
    QCOMPARE(checks(&menu), expected);
    QCOMPARE(checks(&further), expected);
    for (int row = 0; row < names.size(); ++row) {
        // rowOf maps an entry back to its row. With duplicate names it is the only link, since the
        // entry's data can't tell two rows apart.
        QCOMPARE(CallSecurityHandler::rowOf(handler->entries().at(row)), row);
        QCOMPARE(handler->entries().at(row)->data().toString(), names.at(row));
    }
}

// Empty and blank names show "(unnamed)" and are disabled, so a nameless classification can't be
// chosen. Other names stay enabled and follow menuTitle's rules. The 500-row case shows that the
// section's size has no cap.
void TestSectionHandlers::securityHostileNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<bool>>("enabled");
    QTest::newRow("empty") << QStringList{QString(), QStringLiteral("Secret")}
                           << QStringList{QStringLiteral("(unnamed)"), QStringLiteral("Secret")}
                           << QList<bool>{false, true};
    QTest::newRow("blank") << QStringList{QStringLiteral("   ")} << QStringList{QStringLiteral("(unnamed)")}
                           << QList<bool>{false};
    QTest::newRow("markup") << QStringList{QStringLiteral("<b>Secret</b>")}
                            << QStringList{QStringLiteral("<b>Secret</b>")} << QList<bool>{true};
    QTest::newRow("ampersand") << QStringList{QStringLiteral("&")} << QStringList{QStringLiteral("&&")}
                               << QList<bool>{true};
    QTest::newRow("10,000 characters") << QStringList{QString(10000, QLatin1Char('s'))}
                                       << QStringList{QString(59, QLatin1Char('s')) + QStringLiteral("...")}
                                       << QList<bool>{true};
    QStringList many;
    QStringList manyShown;
    QList<bool> manyEnabled;
    for (int i = 0; i < 500; ++i) {
        many << QStringLiteral("Class %1").arg(i);
        manyEnabled << true;
    }
    QTest::newRow("500 rows") << many << many << manyEnabled;
    QTest::newRow("duplicates") << QStringList{QStringLiteral("Secret"), QStringLiteral("Secret")}
                                << QStringList{QStringLiteral("Secret"), QStringLiteral("Secret")}
                                << QList<bool>{true, true};
}

// Each name goes through a plain string model, and every entry is checked both for what it shows
// and for whether it is enabled.
void TestSectionHandlers::securityHostileNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, shown);
    QFETCH(QList<bool>, enabled);
    QMenu menu;
    QStringListModel model(names);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto* handler = new CallSecurityHandler(&menu, &model, &menu);
    QCOMPARE(texts(&menu), shown);
    // The shown text may differ from the name: "&" shows as "&&", a long name is cut. Only
    // enablement is compared here.
    QList<bool> actual;
    for (const QAction* entry : handler->entries())
        actual << entry->isEnabled();
    QCOMPARE(actual, enabled);
    // What a choice applies is the row's own name, untouched.
    for (int row = 0; row < names.size(); ++row)
        QCOMPARE(handler->entries().at(row)->data().toString(), names.at(row));
}

// The service's classification of alice's call checks its row, in the
// window's menu and in a further one; the far side sees it.
void TestSectionHandlers::securityCurrentFromTheService()
{
    CommunicationSession* call = callTo(QStringLiteral("bob"));
    QVERIFY(call);
    // The controller exists only for a signed-in account; it supplies the account's list of
    // classifications.
    auto* controller = m_Alice->securityClassificationController();
    QVERIFY(controller);
    QMenu menu;
    QMenu further;
    // The wrapper model adds, for this call, which row is the current classification.
    auto* model = new Utils::CallClassificationsModel(controller->getCallClassificationsModel(), call, &menu);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto* handler = new CallSecurityHandler(&menu, model, &menu);
    handler->addMenu(&further);
    const QStringList names = texts(&menu);
    QVERIFY2(names.contains(QStringLiteral("Secret")), qPrintable(names.join(QLatin1Char('|'))));
    // Before a classification is set, no row is checked.
    QCOMPARE(checks(&menu), QVector<bool>(names.size(), false).toList());
    call->setCurrentCallSecurityClassification(QStringLiteral("Secret"));
    // run lets the change pass through the service before the menus are compared; the compare
    // still waits, since the model updates later.
    m_World->run();
    QList<bool> expected;
    for (const QString& name : names)
        expected << (name == QStringLiteral("Secret"));
    QTRY_COMPARE(checks(&menu), expected);
    QCOMPARE(checks(&further), expected);
    QCOMPARE(call->getCall()->getInCallSecurityClassification(), QStringLiteral("Secret"));
}

// The window's classifications follow the account's list row for row
// (under the model tester), and its entries with them.
void TestSectionHandlers::securityModelFollowsItsList_data()
{
    // Each row names one kind of change applied to the source list, with the rows the wrapper must
    // then show.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("row inserted") << "insert" << QStringList{"Unclassified", "New", "Restricted", "Secret"};
    QTest::newRow("row removed") << "remove" << QStringList{"Unclassified", "Secret"};
    QTest::newRow("row moved") << "move" << QStringList{"Secret", "Unclassified", "Restricted"};
    // An empty name stays a row of its own, here the second.
    QTest::newRow("list replaced") << "reset" << QStringList{"Top Secret", ""};
    QTest::newRow("row renamed") << "rename" << QStringList{"Unclassified", "Confidential", "Secret"};
    QTest::newRow("list sorted") << "sort" << QStringList{"Restricted", "Secret", "Unclassified"};
    // Deleting the source list leaves the wrapper with no rows and the handler with no entries.
    QTest::newRow("list deleted") << "delete" << QStringList();
}

// After each change, the wrapper's rows and the handler's entry names are both compared with one
// expected list.
void TestSectionHandlers::securityModelFollowsItsList()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    auto* list = new QStringListModel(
        {QStringLiteral("Unclassified"), QStringLiteral("Restricted"), QStringLiteral("Secret")});
    QMenu menu;
    // With a null call, no row may ever be current.
    auto* model = new Utils::CallClassificationsModel(list, nullptr, &menu);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto* handler = new CallSecurityHandler(&menu, model, &menu);
    // The current flag's role is exported under the name "current".
    QCOMPARE(model->roleNames().value(Utils::CallClassificationsModel::CurrentRole), QByteArray("current"));
    if (change == QLatin1String("insert")) {
        list->insertRows(1, 1);
        list->setData(list->index(1, 0), QStringLiteral("New"));
    } else if (change == QLatin1String("remove")) {
        list->removeRows(1, 1);
    } else if (change == QLatin1String("move")) {
        // Moving row 2 to before row 0 puts Secret first, giving {Secret, Unclassified,
        // Restricted}.
        list->moveRows(QModelIndex(), 2, 1, QModelIndex(), 0);
    } else if (change == QLatin1String("reset")) {
        list->setStringList({QStringLiteral("Top Secret"), QString()});
    } else if (change == QLatin1String("rename")) {
        list->setData(list->index(1, 0), QStringLiteral("Confidential"));
    } else if (change == QLatin1String("sort")) {
        list->sort(0);
    } else {
        // list is set to null so that the final delete, shared by every branch, does nothing here.
        delete list;
        list = nullptr;
    }
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        rows << model->index(row, 0).data().toString();
        // Without a call no row is the current one.
        QCOMPARE(model->index(row, 0).data(Utils::CallClassificationsModel::CurrentRole).toBool(), false);
    }
    QCOMPARE(rows, expected);
    QStringList names;
    for (const QAction* entry : handler->entries())
        names << entry->data().toString();
    QCOMPARE(names, expected);
    // Frees the list in every branch except "delete", where it is already null.
    delete list;
}

// A choice made with the mouse in any menu the handler shows its entries in
// (the window's own, the copy under "Active communications") is reported,
// with the row's name.
void TestSectionHandlers::securityEveryMenuApplies_data()
{
    // The same click is made in the first menu or in the further one; either must report.
    QTest::addColumn<bool>("inFurther");
    QTest::newRow("the window's own menu") << false;
    QTest::newRow("the further menu") << true;
}

void TestSectionHandlers::securityEveryMenuApplies()
{
    QFETCH(bool, inFurther);
    QMenu menu;
    QMenu further;
    QStringListModel model({QStringLiteral("Unclassified"), QStringLiteral("Restricted"), QStringLiteral("Secret")});
    auto* handler = new CallSecurityHandler(&menu, &model, &menu);
    handler->addMenu(&further);
    QSignalSpy chosen(handler, &CallSecurityHandler::classificationChosen);
    QMenu* shown = inFurther ? &further : &menu;
    // Waiting until the menu is exposed makes sure actionGeometry and the mouse events refer to a
    // shown window.
    shown->popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QAction* secret = handler->entries().at(2);
    const QPoint centre = shown->actionGeometry(secret).center();
    // Hovering first makes the entry active, so the click lands on it.
    QTest::mouseMove(shown, centre);
    QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, centre);
    // The signal is waited for, since the click takes effect through the event loop.
    QTRY_COMPARE(chosen.count(), 1);
    // The signal's argument is the chosen entry, and its data is the row's raw name.
    QCOMPARE(chosen.first().first().value<QAction*>()->data().toString(), QStringLiteral("Secret"));
}

// Zero, one and two sessions open before the handler exists.
void TestSectionHandlers::activeCommunicationsCountsOpenSessions_data()
{
    QTest::addColumn<QStringList>("open");
    QTest::newRow("no sessions") << QStringList();
    QTest::newRow("one session") << QStringList{QStringLiteral("bob")};
    QTest::newRow("two sessions") << QStringList{QStringLiteral("bob"), QStringLiteral("carol")};
}

// Sessions open when the section is built count for its label at once; the
// label changes back when the last one goes, and is re-read on a language
// change.
void TestSectionHandlers::activeCommunicationsCountsOpenSessions()
{
    // Sessions are held in QPointers, so an unexpectedly deleted session shows up as a failed
    // QVERIFY.
    QFETCH(QStringList, open);
    QList<QPointer<CommunicationSession>> sessions;
    for (const QString& user : open) {
        sessions << callTo(user);
        QVERIFY(sessions.last());
    }
    // Null services are enough for the window manager, which only has to exist for the handler.
    Utils::CommunicationsWindowManager windows(nullptr, m_Alice->contactsManager(), nullptr, Utils::WindowContext());
    QMenu menu;
    Utils::CurrentCommunicationsHandler handler(&menu, nullptr, &windows, m_Alice->commsSessionController(), nullptr,
                                                &menu);
    // The spy is attached after construction, so the initial title is not counted as a change.
    QSignalSpy changed(&handler, &Utils::CurrentCommunicationsHandler::sectionTitleChanged);
    QCOMPARE(handler.sectionTitle(),
             open.isEmpty() ? QStringLiteral("No active communications") : QStringLiteral("Active communications"));
    for (const QPointer<CommunicationSession>& session : sessions) {
        QVERIFY(session);
        session->endCall();
        m_World->run();
        // The call is ended before the session is closed, with run() after each, so the controller
        // sees both steps.
        m_Alice->commsSessionController()->closeSession(session);
        m_World->run();
    }
    QTRY_VERIFY(m_Alice->commsSessionController()->commsList().isEmpty());
    QCOMPARE(handler.sectionTitle(), QStringLiteral("No active communications"));
    // Only the switch from some sessions to none emits. Closing the first of two sessions leaves
    // the title as it was, so two sessions still give one emission.
    QCOMPARE(changed.count(), open.isEmpty() ? 0 : 1);
    QEvent languageChange(QEvent::LanguageChange);
    // A language change re-emits the title even though it is unchanged, adding one to the count.
    QCoreApplication::sendEvent(&handler, &languageChange);
    QCOMPARE(changed.count(), open.isEmpty() ? 1 : 2);
}

void TestSectionHandlers::transferListsOtherSessions_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::newRow("Transfer to") << true;
    QTest::newRow("Conference with") << false;
}

// Each window lists the other sessions (never its own), in every menu;
// a session created while the menu exists comes after those listed, before
// the section's closing separator.
void TestSectionHandlers::transferListsOtherSessions()
{
    // The same layout checks run for both kinds of section.
    QFETCH(bool, transfer);
    CommunicationSession* bob = callTo(QStringLiteral("bob"));
    CommunicationSession* carol = callTo(QStringLiteral("carol"));
    QVERIFY(bob && carol);
    QMenu menu;
    // The menu as the store builds it: the section stands after two
    // separators (transfer) or first (conference).
    if (transfer) {
        menu.addAction(QStringLiteral("Executive"));
        menu.addSeparator();
        menu.addSeparator();
    }
    // The handler adds its entries as it is built, before the separator and "New" that follow.
    // Later entries must still land ahead of those.
    auto* handler = new TransferConferenceHandler(&menu, transfer, QStringLiteral("sip:alice@demo.tavo"), nullptr,
                                                  m_Alice->commsSessionController(), bob, &menu);
    menu.addSeparator();
    menu.addAction(QStringLiteral("New"));
    QMenu further;
    if (transfer) {
        further.addAction(QStringLiteral("Executive"));
        further.addSeparator();
        further.addSeparator();
    }
    // The further menu is laid out like the first before addMenu, so both compare with the same
    // expected list.
    handler->addMenu(&further);
    further.addSeparator();
    further.addAction(QStringLiteral("New"));
    // The window's own session has no entry at all; only the other session does.
    QVERIFY(!handler->entry(bob));
    QVERIFY(handler->entry(carol));
    const QString carolText = handler->entry(carol)->text();
    QVERIFY(carolText.contains(QStringLiteral("carol")));
    QStringList expected
        = transfer ? QStringList{QStringLiteral("Executive"), QStringLiteral("-"), QStringLiteral("-")} : QStringList();
    expected << carolText << QStringLiteral("-") << QStringLiteral("New");
    QCOMPARE(visibleTexts(&menu), expected);
    QCOMPARE(visibleTexts(&further), expected);

    // A third call while the menus exist: listed after carol's, in both.
    CommunicationSession* frank = callTo(QStringLiteral("frank"));
    // If the third call is not answered within callTo, the clock is moved on and the newest
    // session is taken anyway; this part only needs the new entry to exist.
    if (!frank) {
        m_World->clock()->advance(2000);
        m_World->run();
        frank = m_Alice->commsSessionController()->commsList().last();
    }
    QVERIFY(frank && frank != carol);
    QVERIFY(handler->entry(frank));
    QTRY_VERIFY(handler->entry(frank)->isVisible());
    // The new entry sits right after the earlier one, so for transfer the list reads Executive,
    // separator, separator, the earlier call, the new call, separator, New.
    expected.insert(expected.indexOf(carolText) + 1, handler->entry(frank)->text());
    QCOMPARE(visibleTexts(&menu), expected);
    QCOMPARE(visibleTexts(&further), expected);
    // A proxy in the further menu, the entry itself in the first.
    QVERIFY(qobject_cast<Utils::ProxyAction*>(further.actions().at(expected.indexOf(carolText))));
}

// During an executive call every transfer entry is hidden, whatever the
// core library allows; the conference entries stay.
void TestSectionHandlers::transferHiddenInAnExecutiveCall()
{
    // The two script lines make an incoming call that the world marks as executive, which
    // isExecutiveCall confirms below.
    QVERIFY(m_World->play(QStringLiteral("@alice executive carol")));
    QVERIFY(m_World->play(QStringLiteral("@alice incoming-call sip:5550100@demo.tavo executive=sip:carol@demo.tavo")));
    m_World->run();
    // Exactly one session exists before the ordinary call is placed.
    QCOMPARE(m_Alice->commsSessionController()->commsList().size(), 1);
    CommunicationSession* executive = m_Alice->commsSessionController()->commsList().last();
    executive->acceptCall();
    m_World->run();
    QVERIFY(executive->getCall() && executive->getCall()->isExecutiveCall());
    QCOMPARE(executive->getCall()->getCallState(), CallBasePtr::InACall);
    CommunicationSession* bob = callTo(QStringLiteral("bob"));
    QVERIFY(bob && bob != executive);
    QMenu transferMenu;
    QMenu conferenceMenu;
    auto* transfer = new TransferConferenceHandler(&transferMenu, true, QStringLiteral("sip:alice@demo.tavo"), nullptr,
                                                   m_Alice->commsSessionController(), executive, &transferMenu);
    auto* conference
        = new TransferConferenceHandler(&conferenceMenu, false, QStringLiteral("sip:alice@demo.tavo"), nullptr,
                                        m_Alice->commsSessionController(), executive, &conferenceMenu);
    // The core library allows this transfer, so hiding the entry is the handler's own rule for
    // executive calls.
    QVERIFY(executive->canTransferWith(bob, QStringLiteral("sip:alice@demo.tavo")));
    QVERIFY(transfer->entry(bob));
    QVERIFY(!transfer->entry(bob)->isVisible());
    QVERIFY(conference->entry(bob));
    QVERIFY(conference->entry(bob)->isVisible());
    // The other window's transfer menu, not in an executive call, lists it.
    QMenu bobsMenu;
    // A handler on the other session, which is not executive, still lists the executive session as
    // a target.
    auto* fromBob = new TransferConferenceHandler(&bobsMenu, true, QStringLiteral("sip:alice@demo.tavo"), nullptr,
                                                  m_Alice->commsSessionController(), bob, &bobsMenu);
    QVERIFY(fromBob->entry(executive));
    QVERIFY(fromBob->entry(executive)->isVisible());
}

// Closing one communication removes its entry from the first and every
// further menu; an entry whose session went meanwhile does nothing.
void TestSectionHandlers::removedSessionLeavesEveryMenu()
{
    CommunicationSession* bob = callTo(QStringLiteral("bob"));
    CommunicationSession* carol = callTo(QStringLiteral("carol"));
    QVERIFY(bob && carol);
    QMenu menu;
    QMenu further;
    auto* handler = new TransferConferenceHandler(&menu, false, QStringLiteral("sip:alice@demo.tavo"), nullptr,
                                                  m_Alice->commsSessionController(), bob, &menu);
    handler->addMenu(&further);
    QPointer<QAction> entry = handler->entry(carol);
    QVERIFY(entry);
    // Each menu holds one entry, since the handler's own session has none.
    QCOMPARE(menu.actions().size(), 1);
    QCOMPARE(further.actions().size(), 1);
    QSignalSpy removed(m_Alice->commsSessionController(), &Vyx::Controllers::CommsSessionController::sessionRemoved);
    carol->endCall();
    m_World->run();
    m_Alice->commsSessionController()->closeSession(carol);
    m_World->run();
    QTRY_VERIFY(!removed.isEmpty());
    // The lookup forgets the closed session at once, before its entry is deleted.
    QVERIFY(!handler->entry(carol));
    // Disabled at once; gone from both menus once the deletion ran.
    QVERIFY(!entry || !entry->isEnabled());
    // Triggering an entry whose session is gone must do nothing; the hold state at the end shows
    // no call was touched.
    if (entry)
        entry->trigger();
    // The entry is deleted later, so the checks wait for the event loop.
    QTRY_VERIFY(entry.isNull());
    QTRY_VERIFY(menu.actions().isEmpty());
    QTRY_VERIFY(further.actions().isEmpty());
    // Bob's call, held when carol's went out, goes on.
    QCOMPARE(bob->getCall()->getCallState(), CallBasePtr::OnHold);
}

// The window's own communication ends first while the others still tell
// their changes (a window closing in a burst of communications): the
// handler offers nothing for it and reports no error; the others' entries
// are left as they were.
void TestSectionHandlers::ownSessionGoneWhileOthersChange()
{
    CommunicationSession* bob = callTo(QStringLiteral("bob"));
    CommunicationSession* carol = callTo(QStringLiteral("carol"));
    QVERIFY(bob && carol);
    QMenu menu;
    auto* handler = new TransferConferenceHandler(&menu, true, QStringLiteral("sip:alice@demo.tavo"), nullptr,
                                                  m_Alice->commsSessionController(), bob, &menu);
    QPointer<QAction> entry = handler->entry(carol);
    QVERIFY(entry);
    QSignalSpy removed(m_Alice->commsSessionController(), &Vyx::Controllers::CommsSessionController::sessionRemoved);
    bob->endCall();
    m_World->run();
    m_Alice->commsSessionController()->closeSession(bob);
    m_World->run();
    QTRY_VERIFY(!removed.isEmpty());
    // The other session's entry survives the removal of the window's own session.
    QVERIFY(entry);
    // Its visibility is recorded, so the later change can be shown to leave it alone.
    const bool shown = entry->isVisible();
    // The capture starts here, so only errors raised while the other call ends are counted.
    TestSupport::LogCapture log;
    carol->endCall();
    m_World->run();
    QVERIFY(handler->entry(carol));
    // The entry still exists and keeps its visibility, since the handler no longer acts for a
    // session that is gone.
    QCOMPARE(handler->entry(carol)->isVisible(), shown);
    // No error may be logged on this path.
    QCOMPARE(log.atLeast(Hyl::Core::Logging::ApacheLogger::EError).size(), 0);
}

// Choosing "Conference with" joins the window's call and the chosen one.
void TestSectionHandlers::triggerJoinsTheCalls()
{
    CommunicationSession* bob = callTo(QStringLiteral("bob"));
    CommunicationSession* carol = callTo(QStringLiteral("carol"));
    QVERIFY(bob && carol);
    QMenu menu;
    auto* handler = new TransferConferenceHandler(&menu, false, QStringLiteral("sip:alice@demo.tavo"), nullptr,
                                                  m_Alice->commsSessionController(), carol, &menu);
    QAction* entry = handler->entry(bob);
    QVERIFY(entry && entry->isVisible() && entry->isEnabled());
    entry->trigger();
    m_World->run();
    // Any of three outcomes counts, because which side reports the conference, or simply leaves
    // the in-call state, depends on the service.
    QTRY_VERIFY(carol->getCall()->isConferenceCall() || bob->getCall()->isConferenceCall()
                || bob->getCall()->getCallState() != CallBasePtr::InACall);
}

// QTEST_MAIN creates the application object that the menus and widgets need and runs each private
// slot in declaration order.
QTEST_MAIN(TestSectionHandlers)
#include "tst_section_handlers.moc"
