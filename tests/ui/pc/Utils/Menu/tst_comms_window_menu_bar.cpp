/*
 * Drives the communications window's menu bar, built by MenuBarHandler, against a signed-in demo
 * session that holds one running call, and checks which menus and entries show, grey out or act.
 * initTestCase signs in once, builds the shared Factory and MenuActionProvider, and places the
 * call. For each test, init makes a fresh window that carries the call as its "session" property
 * and builds a handler whose bar the test inspects; cleanup deletes that window. Some tests build
 * their own handler on a local window to vary the layout or leave out services. QtTest runs slots
 * in declaration order, and every earlier test needs the call running, so the slot that ends the
 * call is declared last.
 */
#include "Providers/Factory/factory.h"
#include "libqml/style/qml_style.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/comms_actions_handler.h"
#include "Utils/Menu/Windows/contact_actions_handler.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/text_field_actions_handler.h"

#include "demo_session.h"
#include "log_capture.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

using Utils::MenuBar::ActionId;
using Utils::MenuBar::Context;

namespace {

// Lists a menu's visible entries in order, writing a separator as "-" so a test can compare the
// shape of a menu. Hidden entries are skipped entirely, and so are hidden separators.
QStringList visibleTexts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return out;
}

// Matches the exact title, mnemonic ampersand included, so "&File" is found and "File" is not. It
// returns null when no bar action that has a menu carries that text.
QMenu* topMenu(QMenuBar* bar, const QString& title)
{
    for (QAction* action : bar->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// Returns the first entry with exactly this text, whether it is visible or not, so callers check
// visibility themselves. A null result means the entry was never built.
QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

// The communications window's menu bar over a real session of the embedded
// service, with a call to bob.
class TestCommsWindowMenuBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void topMenus();
    void fileMenuClosesTheWindow();
    void communicationMenuOffersThePartysActions();
    void emptySubMenusAreHidden();
    void subMenuFollowsItsEntries_data();
    void subMenuFollowsItsEntries();
    void windowMenu();
    void commandsLeftToTheWindowExist();
    void sectionTwiceOneHandler_data();
    void sectionTwiceOneHandler();
    void contactsComeFromTheSession();
    void withoutSessionServicesNothingActs();
    void buildsWithoutErrors();
    // Last: it ends the call.
    void callEntriesReturnWhenTheCallEnds();

private:
    // Signed-in demo session and service, shared by every test in the run.
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    Providers::MenuActionProvider* m_Menus = nullptr;
    // Guarded pointer to the call placed in initTestCase; each window built here gets it as its
    // "session" property.
    QPointer<Vyx::Controllers::CommunicationSession> m_Call;
    QWidget* m_Window = nullptr;
    // Rebuilt by init for each test function and each data row, so hidden or triggered entries do
    // not carry over between tests.
    Utils::MenuBarHandler* m_Handler = nullptr;
    QMenuBar* m_Bar = nullptr;
};

void TestCommsWindowMenuBar::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Demo Phone"));
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    // The factory gets the session's contacts manager; it lives for the whole run and is deleted
    // in cleanupTestCase.
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext());
    m_Menus = Providers::MenuActionProvider::create(this);
    m_Demo.session->commsSessionController()->createCall(QStringLiteral("sip:bob@demo.tavo"), false);
    // The call is set up through the service's scheduler, so the scheduler is run until idle
    // before the session list is read.
    m_Demo.service->scheduler()->runUntilIdle();
    QVERIFY(!m_Demo.session->commsSessionController()->getSessions().isEmpty());
    // The first session is the call that every Communication-menu check reads its party actions
    // from.
    m_Call = m_Demo.session->commsSessionController()->getSessions().constFirst();
    QVERIFY(m_Call->getContact());
}

void TestCommsWindowMenuBar::cleanupTestCase()
{
    delete m_Factory;
}

void TestCommsWindowMenuBar::init()
{
    m_Window = new QWidget;
    // The call is attached as the window's "session" property before the handler is made. The
    // local windows in later tests repeat this when they need the call's entries.
    m_Window->setProperty("session", QVariant::fromValue<QObject*>(m_Call.data()));
    m_Handler = new Utils::MenuBarHandler(Utils::MenuBarLayout(Context::ECommsWindow, true), m_Demo.session, m_Menus,
                                          m_Factory, nullptr, nullptr, new Utils::TextFieldActionsHandler(m_Window),
                                          m_Window);
    // A null bar would make every later lookup in the test fail, so the build is checked here.
    m_Bar = m_Handler->createMenuBar();
    QVERIFY(m_Bar);
}

void TestCommsWindowMenuBar::cleanup()
{
    // The pointer is cleared after deletion so that nothing stale reaches the next init.
    delete m_Window;
    m_Window = nullptr;
}

// The window's menus in their order; a menu shows exactly while it offers
// an entry (Communication holds nothing when neither the party's chat nor a
// call is offered, as in a call the window already shows).
void TestCommsWindowMenuBar::topMenus()
{
    QStringList titles;
    QStringList shown;
    // For each top-level entry, its visibility must equal whether its menu has at least one
    // visible entry that is not a separator. For example, a menu holding only a visible separator
    // must be hidden. Every bar action is assumed to have a menu.
    for (QAction* action : m_Bar->actions()) {
        titles << action->text();
        bool offers = false;
        for (const QAction* entry : action->menu()->actions())
            offers = offers || (entry->isVisible() && !entry->isSeparator());
        QVERIFY2(action->isVisible() == offers, qPrintable(action->text()));
        if (action->isVisible())
            shown << action->text();
    }
    // All six titles must be present in this order whether shown or not. Only Calls and
    // Communication may be hidden.
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "C&alls", "&Communication", "&Window", "&Help"}));
    for (const char* always : {"&File", "&Edit", "&Window", "&Help"})
        QVERIFY2(shown.contains(QLatin1String(always)), always);
}

void TestCommsWindowMenuBar::fileMenuClosesTheWindow()
{
    QMenu* file = topMenu(m_Bar, QStringLiteral("&File"));
    QVERIFY(file);
    QAction* close = entry(file, QStringLiteral("&Close"));
    QVERIFY(close);
    QVERIFY(close->isEnabled());
    // The window must be exposed before Close is triggered. Otherwise it is already invisible and
    // the final check would pass without Close doing anything.
    m_Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window));
    close->trigger();
    // QTRY allows the close to take effect after control returns to the event loop.
    QTRY_VERIFY(!m_Window->isVisible());
    QVERIFY(entry(file, QStringLiteral("&Sign Out")));
}

void TestCommsWindowMenuBar::communicationMenuOffersThePartysActions()
{
    QMenu* communication = topMenu(m_Bar, QStringLiteral("&Communication"));
    QVERIFY(communication);
    const QStringList texts = visibleTexts(communication);
    // A chat with the party is offered, and carried out by the core.
    QVERIFY2(texts.contains(QStringLiteral("&Chat")), qPrintable(texts.join(QLatin1Char('|'))));
    // Chat is carried out by the handler's core provider. Checking that the core action is enabled
    // shows the entry can act, not merely that it is listed.
    Vyx::Actions::Provider* core = m_Handler->coreProvider();
    QVERIFY(core);
    const Vyx::Actions::Action* chat = core->getActionById(Vyx::Actions::Action::Chat);
    QVERIFY(chat);
    QVERIFY(chat->isEnabled());
    // Alice is in an audio call with bob already: no second call from this
    // menu; the running call's entry ends it, and its video entry adds video
    // rather than offering to remove what the call does not have.
    for (const char* text : {"C&all", "Call fro&m Phone", "Remove &Video"})
        QVERIFY2(!texts.contains(QLatin1String(text)), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(texts.contains(QStringLiteral("End C&all")), qPrintable(texts.join(QLatin1Char('|'))));
    // Either video text is accepted, because this test does not fix which of the two the running
    // call offers.
    QVERIFY2(texts.contains(QStringLiteral("Add &Video")) || texts.contains(QStringLiteral("&Video Call")),
             qPrintable(texts.join(QLatin1Char('|'))));
}

void TestCommsWindowMenuBar::emptySubMenusAreHidden()
{
    QMenu* communication = topMenu(m_Bar, QStringLiteral("&Communication"));
    const QStringList texts = visibleTexts(communication);
    // Sub-menus with nothing to show drop out of the visible list entirely, unlike Sharing below,
    // which keeps its place but greys.
    for (const char* title : {"&Transfer To", "Confe&rence With", "Call &Recording"})
        QVERIFY2(!texts.contains(QLatin1String(title)), title);
    // Call Security lists alice's classifications while the call runs.
    QAction* security = entry(communication, QStringLiteral("Call Sec&urity"));
    QVERIFY(security && security->isVisible() && security->isEnabled());
    // The security sub-menu must have entries, not just be shown.
    QVERIFY(security->menu() && !security->menu()->actions().isEmpty());
    // Sharing stays in its place, greyed while none of its entries shows
    // (this window has no share selector, so Start Sharing is not offered).
    QAction* sharing = entry(communication, QStringLiteral("&Sharing"));
    QVERIFY(sharing && sharing->isVisible());
    QVERIFY(!sharing->isEnabled());
    // Retrieve Parked Call: hidden while the session shows neither of its actions.
    QMenu* calls = topMenu(m_Bar, QStringLiteral("C&alls"));
    QVERIFY(!visibleTexts(calls).contains(QStringLiteral("&Retrieve Parked Call")));
}

// An entry shown after the bar was built makes its greyed sub-menu usable;
// the sub-menu greys again when its last shown entry is hidden.
void TestCommsWindowMenuBar::subMenuFollowsItsEntries_data()
{
    // Ids are kept as int so the data column needs no registered enum type.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << int(Utils::MenuBar::ActionId::EStartShare) << QStringLiteral("Sta&rt Sharing");
    QTest::newRow("pause") << int(Utils::MenuBar::ActionId::EPauseShare) << QStringLiteral("&Pause Sharing");
    QTest::newRow("resume") << int(Utils::MenuBar::ActionId::EResumeShare) << QStringLiteral("Resume Sharing");
    QTest::newRow("end") << int(Utils::MenuBar::ActionId::EStopShare) << QStringLiteral("&End Sharing");
}

void TestCommsWindowMenuBar::subMenuFollowsItsEntries()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QMenu* communication = topMenu(m_Bar, QStringLiteral("&Communication"));
    QVERIFY(communication);
    QAction* sharing = entry(communication, QStringLiteral("&Sharing"));
    QVERIFY(sharing && sharing->menu());
    QAction* action = entry(sharing->menu(), text);
    QVERIFY(action);
    // The entry is the store's command.
    QCOMPARE(action, m_Handler->getAction(id));
    // Every entry hidden: the sub-menu greys.
    QList<QAction*> shown;
    // Every entry is hidden, and the visible ones are remembered. This brings Sharing to its
    // all-hidden state whatever the session made visible.
    for (QAction* each : sharing->menu()->actions()) {
        if (each->isVisible())
            shown << each;
        each->setVisible(false);
    }
    QVERIFY(!sharing->isEnabled());
    // The guard runs on every exit from the function, including the early return of a failed
    // check.
    auto restore = qScopeGuard([shown] {
        for (QAction* each : shown)
            each->setVisible(true);
    });
    // The entry is enabled first, so the check rests on the entry being shown rather than on
    // whatever enabled state the session left it in.
    action->setEnabled(true);
    action->setVisible(true);
    QVERIFY(sharing->isVisible());
    QVERIFY(sharing->isEnabled());
    QVERIFY(visibleTexts(communication).contains(QStringLiteral("&Sharing")));
    // Hiding the only shown entry greys Sharing again, yet Sharing stays visible and keeps its
    // place.
    action->setVisible(false);
    QVERIFY(!sharing->isEnabled());
    QVERIFY(sharing->isVisible());
}

void TestCommsWindowMenuBar::windowMenu()
{
    QMenu* window = topMenu(m_Bar, QStringLiteral("&Window"));
    QAction* main = entry(window, QStringLiteral("Main &Window"));
    QVERIFY(main);
    // Main Window is expected to forward to the provider's OpenApplication action. QTRY_COMPARE
    // allows for that forwarding to be queued.
    QSignalSpy opened(m_Menus->getAction(Providers::MenuActionProvider::OpenApplication), &QAction::triggered);
    main->trigger();
    QTRY_COMPARE(opened.count(), 1);
}

void TestCommsWindowMenuBar::commandsLeftToTheWindowExist()
{
    // They exist for the window to wire, hidden until it shows them.
    for (int id : {ActionId::EShowInCallDialpad, ActionId::ELockAudioConference, ActionId::EMuteAllParticipants}) {
        // Each of these must be built and hidden; the id's name labels a failure.
        QAction* action = m_Handler->getAction(id);
        QVERIFY2(action, qPrintable(Utils::MenuBar::idToString(id)));
        QVERIFY(!action->isVisible());
    }
    // Hide Window hides the window (the main window's Conversations menu
    // shows it again).
    QAction* hide = m_Handler->getAction(ActionId::EHideCommsWindow);
    QVERIFY(hide);
    QVERIFY(hide->isVisible());
    QVERIFY(hide->isEnabled());
    m_Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window));
    // No QTRY follows, so Hide Window must hide the window before trigger() returns.
    hide->trigger();
    QVERIFY(!m_Window->isVisible());
}

// A section shown in two menus (and a group in two) builds its entries in
// each; a handler that does not exist yet is reported once per store, one
// that exists is made once per store.
void TestCommsWindowMenuBar::sectionTwiceOneHandler_data()
{
    // The handlers column is the number of ContactActionsHandler plus CommsActionsHandler children
    // expected. When it is 0, the item must instead be reported exactly once. For example, the
    // groups row expects one record starting "left out, no handler yet: " and ending
    // "ActionGroupId::EGroups".
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("handlers");
    QTest::newRow("selected contacts' section")
        << int(Utils::MenuBar::ItemType::ELayout) << int(Context::ESelectedContactsActions)
        << QStringLiteral("Context::ESelectedContactsActions") << 1;
    QTest::newRow("communications' section") << int(Utils::MenuBar::ItemType::ELayout) << int(Context::ECommsActions)
                                             << QStringLiteral("Context::ECommsActions") << 1;
    QTest::newRow("groups") << int(Utils::MenuBar::ItemType::EActionGroup)
                            << int(Utils::MenuBar::ActionGroupId::EGroups) << QStringLiteral("ActionGroupId::EGroups")
                            << 0;
}

void TestCommsWindowMenuBar::sectionTwiceOneHandler()
{
    QFETCH(int, type);
    QFETCH(int, id);
    QFETCH(QString, name);
    using Utils::MenuBar::ItemType;
    using Utils::MenuBar::MenuId;
    Utils::MenuBarLayout layout(Context::ECustom, true);
    // The custom layout's own items are removed so that only the two menus built below exist.
    layout.getSubItems().clear();
    // The same item goes into both the Contacts and the Contact menu, so any duplicate handler or
    // repeated report would show.
    for (MenuId::Value menuId : {MenuId::EContacts, MenuId::EContact}) {
        Utils::MenuBarLayoutItem menu(ItemType::EMenu, menuId, true);
        menu.appendSubItem(Utils::MenuBarLayoutItem(static_cast<ItemType::Value>(type), id, true));
        layout.appendItem(menu);
    }
    // The debug level is raised only while building, because the left-out report is read from the
    // captured log; the previous level is put back afterwards.
    const quint16 level = Hyl::Core::Logging::ApacheLogger::minimumLevel();
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(Hyl::Core::Logging::ApacheLogger::EDebug);
    TestSupport::LogCapture log;
    QWidget window;
    window.setProperty("session", QVariant::fromValue<QObject*>(m_Call.data()));
    Utils::MenuBarHandler handler(layout, m_Demo.session, m_Menus, m_Factory, nullptr, nullptr, nullptr, &window);
    QVERIFY(handler.createMenuBar());
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(level);
    const int reports = log.count([&name](const TestSupport::LogCapture::Record& r) {
        return r.message.startsWith(QStringLiteral("left out, no handler yet: ")) && r.message.endsWith(name);
    });
    QFETCH(int, handlers);
    // No handler means exactly one report; one handler means no report.
    QCOMPARE(reports, handlers == 0 ? 1 : 0);
    // Both kinds of handler are counted together, since each row expects one of the two kinds or
    // none.
    QCOMPARE(handler.findChildren<Utils::ContactActionsHandler*>().size()
                 + handler.findChildren<Utils::CommsActionsHandler*>().size(),
             handlers);
    QCOMPARE(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EError, QString()), 0);
    // The entries stand in both menus alike.
    QMenu* first = handler.getMenu(MenuId::EContacts);
    QMenu* second = handler.getMenu(MenuId::EContact);
    QVERIFY(first && second);
    // Equal entry counts in both menus show the item was built in each menu, not moved from the
    // first menu to the second.
    QCOMPARE(first->actions().size(), second->actions().size());
}

void TestCommsWindowMenuBar::contactsComeFromTheSession()
{
    QVERIFY(m_Handler->getContactsManager());
    // The pointers are compared, so the handler must use the session's own manager and not a copy.
    QCOMPARE(m_Handler->getContactsManager().data(), m_Demo.session->contactsManager().data());
    QWidget window;
    // A login-window handler built with the short constructor and no session has no contacts
    // manager.
    Utils::MenuBarHandler login(Utils::MenuBarLayout(Context::ELoginWindow, true), m_Menus, nullptr, &window);
    QVERIFY(!login.getContactsManager());
}

void TestCommsWindowMenuBar::withoutSessionServicesNothingActs()
{
    QWidget window;
    // With no factory and no session on the window, the handler gets no core provider.
    Utils::MenuBarHandler bare(Utils::MenuBarLayout(Context::ECommsWindow, true), m_Demo.session, m_Menus, nullptr,
                               nullptr, nullptr, nullptr, &window);
    QMenuBar* bar = bare.createMenuBar();
    QVERIFY(bar);
    QVERIFY(!bare.coreProvider());
    QMenu* communication = topMenu(bar, QStringLiteral("&Communication"));
    // entry() also finds hidden entries, so a null here means Chat was never built.
    QVERIFY(!entry(communication, QStringLiteral("&Chat")));
}

void TestCommsWindowMenuBar::buildsWithoutErrors()
{
    // Capture starts before the handler exists, so every record from construction and build is
    // counted.
    TestSupport::LogCapture log;
    QWidget window;
    window.setProperty("session", QVariant::fromValue<QObject*>(m_Call.data()));
    Utils::MenuBarHandler handler(Utils::MenuBarLayout(Context::ECommsWindow, true), m_Demo.session, m_Menus, m_Factory,
                                  nullptr, nullptr, nullptr, &window);
    QVERIFY(handler.createMenuBar());
    QCOMPARE(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EError, QString()), 0);
}

void TestCommsWindowMenuBar::callEntriesReturnWhenTheCallEnds()
{
    QMenu* communication = topMenu(m_Bar, QStringLiteral("&Communication"));
    // While the call runs its entry ends it.
    QAction* call = entry(communication, QStringLiteral("End C&all"));
    QVERIFY(call);
    QVERIFY(call->isVisible());
    m_Call->endCall();
    m_Demo.service->scheduler()->runUntilIdle();
    // A session that is gone and one that is no longer active both count as ended.
    QTRY_VERIFY(m_Demo.session->commsSessionController()->getSessions().isEmpty()
                || !m_Demo.session->commsSessionController()->getSessions().constFirst()->callActive());
    // Decided again as the menu opens.
    communication->popup(QPoint(10, 10));
    QTRY_VERIFY(call->isVisible());
    QCOMPARE(call->text(), QStringLiteral("C&all"));
    QVERIFY(visibleTexts(communication).contains(QStringLiteral("&Video Call")));
    // The menu is closed so that no popup stays open when the test application exits.
    communication->hide();
}

QTEST_MAIN(TestCommsWindowMenuBar)
#include "tst_comms_window_menu_bar.moc"
