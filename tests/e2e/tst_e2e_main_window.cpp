// The main window in the running program: built in its order with every
// context property before its document, the own presence block with live
// presence, the availability menu chosen by mouse from the block, the menu
// bar and the tray (one set of entries, one check), groups reaching the
// document, the geometry kept between sign-ins, the menu bar built for the
// session without an error and its entries chosen by mouse, and Sign Out and
// Exit from the menu bar and the tray's own menu.

#include "Dialogs/message_window.h"
#include "Dialogs/password_change_notification.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Windows/menu_handler.h"
#include "Utils/presence_helper.h"
#include "Utils/window_geometry.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QQmlContext>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

using Vyx::Sessions::SessionManagerBase;

namespace {

QString textOf(QQuickWidget* view, const QString& name)
{
    QQuickItem* item = TestSupport::findItem(view, name);
    return item ? item->property("text").toString() : QStringLiteral("<no item %1>").arg(name);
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

// The submenu of an open menu whose entry reads `title` (without "&").
QMenu* submenuOf(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->menu() && action->text().remove(QLatin1Char('&')) == title)
            return action->menu();
    }
    return nullptr;
}

// Opens the submenu `title` of an open menu with the mouse and clicks its
// entry `entry`.
QString chooseFromSubmenu(QMenu* menu, const QString& title, const QString& entry)
{
    if (!menu || !QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return QStringLiteral("the menu is not open");
    QMenu* sub = submenuOf(menu, title);
    if (!sub)
        return QStringLiteral("no submenu ") + title;
    const QPoint centre = menu->actionGeometry(sub->menuAction()).center();
    QTest::mouseMove(menu, centre);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
    if (!QTest::qWaitFor([sub] { return sub->isVisible(); }))
        return QStringLiteral("the submenu ") + title + QStringLiteral(" did not open");
    const QString problem = TestSupport::clickMenuEntry(sub, entry);
    if (!problem.isEmpty())
        return problem;
    if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }))
        menu->close();
    return QString();
}

// Opens every visible submenu of an open menu with the mouse, depth first;
// what did not open is added to `problems`.
void openEverySubmenu(QMenu* menu, QStringList& problems)
{
    for (QAction* action : menu->actions()) {
        QMenu* sub = action->menu();
        if (!sub || !action->isVisible() || !action->isEnabled())
            continue;
        const QPoint centre = menu->actionGeometry(action).center();
        QTest::mouseMove(menu, centre);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
        if (!QTest::qWaitFor([sub] { return sub->isVisible(); })) {
            problems << sub->title();
            continue;
        }
        openEverySubmenu(sub, problems);
        sub->close();
    }
}

// The visible entries of a menu, without "&" and shortcuts ("-" for a
// separator).
QStringList visibleEntries(const QMenu* menu)
{
    QStringList out;
    for (QAction* action : menu->actions()) {
        if (action->isVisible())
            out << (action->isSeparator() ? QStringLiteral("-")
                                          : action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0));
    }
    return out;
}

// Runs its step once, when a main window first becomes the active window
// (as a person opening a menu the moment the window is theirs).
class OnMainWindowActive : public QObject
{
public:
    explicit OnMainWindowActive(std::function<void(QML::MainWindow*)> step)
        : m_Step(std::move(step))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && m_Step)
            if (auto* main = qobject_cast<QML::MainWindow*>(watched)) {
                const auto step = std::move(m_Step);
                m_Step = nullptr;
                step(main);
            }
        return false;
    }

private:
    std::function<void(QML::MainWindow*)> m_Step;
};

} // namespace

class TestMainWindow : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestMainWindow(Application* app)
        : ProgramTest(app)
    {}

private:
    QPointer<QML::MainWindow> signIn() { return signInAlice(); }

    void signOutByMenuBar(QML::MainWindow* main)
    {
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    static Dialogs::PasswordChangeNotification* passwordNotice()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* notice = qobject_cast<Dialogs::PasswordChangeNotification*>(w))
                if (notice->isVisible())
                    return notice;
        return nullptr;
    }

    static Utils::PresenceHelper* presenceHelperOf(QML::MainWindow* main)
    {
        return qobject_cast<Utils::PresenceHelper*>(
            main->view()->rootContext()->contextProperty(QStringLiteral("presenceHelper")).value<QObject*>());
    }

    int alicesPresenceInTheService() const
    {
        Vyx::Service::World& world = service()->world();
        return world.presence(world.account(QStringLiteral("alice@demo.tavo")).ownContact).state;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        QVERIFY(serviceIdle());
        if (QPointer<QML::MainWindow> main = m_App->mainWindow())
            signOutByMenuBar(main);
        // Alice starts every test Available, without a status text.
        Vyx::Service::Script(service()).setPresence(QStringLiteral("alice"), 10, QString());
        QVERIFY(serviceIdle());
    }

    // Models, handlers, providers, badge and menus first; every context
    // property and the image provider before the document.
    void buildsInOrderAndSetsTheContextBeforeTheDocument()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        const QStringList steps = main->constructionSteps();
        const QStringList built{"base window",
                                "settings",
                                "relays",
                                "contact model",
                                "contact selection handler",
                                "actions provider",
                                "timeline",
                                "timeline selection handler",
                                "badge handler",
                                "menu handler",
                                "menu bar"};
        QCOMPARE(steps.mid(0, built.size()), built);
        const int document = steps.indexOf(QStringLiteral("document"));
        QVERIFY(document > 0);
        QVERIFY(steps.indexOf(QStringLiteral("badge image provider")) < document);
        QStringList context;
        for (const QString& name : QML::MainWindow::contextPropertyNames()) {
            const int at = steps.indexOf(QStringLiteral("context ") + name);
            QVERIFY2(at > 0 && at < document, qPrintable(name));
            context.append(name);
        }
        QCOMPARE(context.size(), 19);
        QCOMPARE(steps.last(), QStringLiteral("geometry"));

        // What the document was handed.
        QQmlContext* root = main->view()->rootContext();
        QVERIFY(presenceHelperOf(main));
        QCOMPARE(root->contextProperty(QStringLiteral("badgeHandler")).value<QObject*>(),
                 static_cast<QObject*>(main->badgeHandler()));
        QVERIFY(root->contextProperty(QStringLiteral("contactModel")).value<QObject*>());
        QVERIFY(root->contextProperty(QStringLiteral("selectionHandler")).value<QObject*>());
        QVERIFY(root->contextProperty(QStringLiteral("actionsProvider")).value<QObject*>());
        QVERIFY(root->contextProperty(QStringLiteral("focusHelper")).value<QObject*>());
        QCOMPARE(main->view()->engine()->imageProvider(QStringLiteral("badge")),
                 static_cast<QQmlImageProviderBase*>(main->badgeHandler()));
        // The root contract the window relies on.
        QQuickItem* rootItem = main->view()->rootObject();
        QVERIFY(rootItem->metaObject()->indexOfMethod("clearSearchField()") >= 0);
        QVERIFY(rootItem->metaObject()->indexOfMethod("setSearchFieldFocused()") >= 0);
        QVERIFY(rootItem->metaObject()->indexOfMethod("windowResized()") >= 0);
        QVERIFY(rootItem->metaObject()->indexOfProperty("voiceMailMessagesCount") >= 0);
        QCOMPARE(main->activeView(), QStringLiteral("contactsView"));
        PRESS(main->view(), "historyButton");
        QTRY_COMPARE(main->activeView(), QStringLiteral("historyView"));
    }

    void ownBlockShowsLivePresence()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(main->isOwnPresenceExpanded());
        QQuickItem* block = TestSupport::findItem(main->view(), QStringLiteral("presenceInfo"));
        QVERIFY(block);
        QTRY_COMPARE(block->height(), 63.0);
        QTRY_COMPARE(textOf(main->view(), QStringLiteral("ownName")), QStringLiteral("Alice Archer"));
        QTRY_COMPARE(textOf(main->view(), QStringLiteral("availabilityText")), QStringLiteral("Available"));
        QVERIFY(TestSupport::clickable(main->view(), TestSupport::findItem(main->view(), "ownAvatar")).isEmpty());
        QVERIFY(TestSupport::findItem(main->view(), QStringLiteral("statusText")));

        // The service changes alice's presence and status text: the block follows.
        Vyx::Service::Script(service()).setPresence(QStringLiteral("alice"), 12, QStringLiteral("Planning"));
        QTRY_COMPARE(textOf(main->view(), QStringLiteral("availabilityText")), QStringLiteral("Meeting"));
        QTRY_COMPARE(TestSupport::findItem(main->view(), QStringLiteral("statusText"))->property("editText").toString(),
                     QStringLiteral("Planning"));

        // The flag in the left pane folds the block away and back.
        PRESS(main->view(), "ownPresenceFlag");
        QTRY_COMPARE(block->height(), 0.0);
        QVERIFY(!main->isOwnPresenceExpanded());
        PRESS(main->view(), "ownPresenceFlag");
        QTRY_COMPARE(block->height(), 63.0);
    }

    // Status texts from the service, hostile ones included, show as plain
    // text on one line, and looking at them changes nothing.
    void statusTextFromTheServiceShowsPlainly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Lunch") << QStringLiteral("Lunch");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("markup") << QStringLiteral("<b>bold</b><img src=\"http://x.invalid/a.png\">")
                                << QStringLiteral("<b>bold</b><img src=\"http://x.invalid/a.png\">");
        QTest::newRow("script") << QStringLiteral("<script>Qt.quit()</script>")
                                << QStringLiteral("<script>Qt.quit()</script>");
        QTest::newRow("line breaks") << QStringLiteral("one\ntwo\r\nthree") << QStringLiteral("one two  three");
        QTest::newRow("control characters") << QStringLiteral("a\x01b\x1bc") << QStringLiteral("a\x01b\x1bc");
        QTest::newRow("huge") << QString(1024, QLatin1Char('x')) << QString(160, QLatin1Char('x'));
    }

    void statusTextFromTheServiceShowsPlainly()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        Vyx::Service::Script(service()).setPresence(QStringLiteral("alice"), 10, stored);
        QQuickItem* field = TestSupport::findItem(main->view(), QStringLiteral("statusText"));
        QVERIFY(field);
        // Enabled once the own presence arrived (online).
        QTRY_VERIFY(field->isEnabled());
        QTRY_COMPARE(field->property("editText").toString(), shown);
        // In and out of the field without typing: the stored text stays whole.
        QTRY_VERIFY(main->isXmppConnected());
        PRESS(main->view(), "statusText");
        // The search bar shows in the contacts view (the history has none).
        PRESS(main->view(), "contactsButton");
        QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
        PRESS(main->view(), "searchField");
        QVERIFY(serviceIdle());
        Vyx::Service::World& world = service()->world();
        QCOMPARE(world.presence(world.account(QStringLiteral("alice@demo.tavo")).ownContact).statusText, stored);
    }

    // Typed into the field, the status text reaches the service when the
    // field is left with Return; Escape restores the stored one.
    void statusTextTypedReachesTheService()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QTRY_VERIFY(main->isXmppConnected());
        Vyx::Service::World& world = service()->world();
        const int own = world.account(QStringLiteral("alice@demo.tavo")).ownContact;
        QTRY_VERIFY(TestSupport::findItem(main->view(), QStringLiteral("statusText"))->isEnabled());
        PRESS(main->view(), "statusText");
        QTest::keyClicks(main->view(), QStringLiteral("Writing the plan"));
        QTest::keyClick(main->view(), Qt::Key_Return);
        QTRY_COMPARE(world.presence(own).statusText, QStringLiteral("Writing the plan"));
        PRESS(main->view(), "statusText");
        QTest::keyClicks(main->view(), QStringLiteral("never mind"));
        QTest::keyClick(main->view(), Qt::Key_Escape);
        QTRY_COMPARE(TestSupport::findItem(main->view(), QStringLiteral("statusText"))->property("editText").toString(),
                     QStringLiteral("Writing the plan"));
        QVERIFY(serviceIdle());
        QCOMPARE(world.presence(own).statusText, QStringLiteral("Writing the plan"));
    }

    void availabilityMenuOfTheBlockByMouse_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("state");
        QTest::newRow("Away") << QStringLiteral("Away") << 5;
        QTest::newRow("Busy") << QStringLiteral("Busy") << 17;
        QTest::newRow("Offline") << QStringLiteral("Offline") << 2;
    }

    void availabilityMenuOfTheBlockByMouse()
    {
        QFETCH(QString, entry);
        QFETCH(int, state);
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        Utils::PresenceHelper* presence = presenceHelperOf(main);
        QVERIFY(presence);
        QTRY_VERIFY(presence->menu()->isEnabled());
        PRESS(main->view(), "availabilityLine");
        const QString problem = TestSupport::clickMenuEntry(presence->menu(), entry);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(textOf(main->view(), QStringLiteral("availabilityText")), entry);
        QCOMPARE(alicesPresenceInTheService(), state);
        Vyx::Service::World& world = service()->world();
        QVERIFY(world.presence(world.account(QStringLiteral("alice@demo.tavo")).ownContact).manual);

        // The menu bar's and the tray's menus show the same single check.
        QMenu* window = TestSupport::barMenu(TestSupport::menuBarOf(main), QStringLiteral("Window"));
        QVERIFY(window);
        QMenu* barAvailability = submenuOf(window, QStringLiteral("Availability"));
        QVERIFY(barAvailability);
        QMenu* tray = trayMenu();
        QVERIFY(tray);
        QMenu* trayAvailability = submenuOf(tray, QStringLiteral("Availability"));
        QVERIFY(trayAvailability);
        QCOMPARE(checkedStates(presence->menu()), QList<int>{state});
        QCOMPARE(checkedStates(barAvailability), QList<int>{state});
        QCOMPARE(checkedStates(trayAvailability), QList<int>{state});
        QCOMPARE(barAvailability->actions(), presence->menu()->actions());
    }

    void availabilityFromTheMenuBarAndTheTray()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(presenceHelperOf(main));
        QTRY_VERIFY(presenceHelperOf(main)->menu()->isEnabled());

        // Window > Availability > Busy.
        QMenuBar* bar = TestSupport::menuBarOf(main);
        QMenu* window = TestSupport::barMenu(bar, QStringLiteral("Window"));
        QVERIFY(window);
        QVERIFY(TestSupport::activate(main));
        const QPoint title = bar->actionGeometry(window->menuAction()).center();
        QTest::mouseMove(bar, title);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title);
        QString problem = chooseFromSubmenu(window, QStringLiteral("Availability"), QStringLiteral("Busy"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(textOf(main->view(), QStringLiteral("availabilityText")), QStringLiteral("Busy"));
        QCOMPARE(alicesPresenceInTheService(), 17);

        // The tray's menu > Availability > Away.
        QMenu* tray = trayMenu();
        QVERIFY(tray);
        tray->popup(QPoint(40, 40));
        QVERIFY(QTest::qWaitForWindowExposed(tray));
        problem = chooseFromSubmenu(tray, QStringLiteral("Availability"), QStringLiteral("Away"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(textOf(main->view(), QStringLiteral("availabilityText")), QStringLiteral("Away"));
        QCOMPARE(alicesPresenceInTheService(), 5);
    }

    // A menu opened as soon as the main window is there stays open: the
    // team-telephony window comes beside it once the menu closed, and the
    // main window keeps the focus.
    void menuOpenAtSignInStaysOpen()
    {
        QPointer<QMenu> file;
        // The File title of the menu bar clicked.
        OnMainWindowActive opener([&file](QML::MainWindow* main) {
            QMenuBar* bar = TestSupport::menuBarOf(main);
            file = TestSupport::barMenu(bar, QStringLiteral("File"));
            if (!file)
                return;
            // (No pointer move first: it would run the pending events
            // inside this one.)
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(file->menuAction()).center());
        });
        qApp->installEventFilter(&opener);
        QPointer<QML::MainWindow> main
            = TestSupport::pressSignIn(m_App, QStringLiteral("alice"), QStringLiteral("alice"));
        qApp->removeEventFilter(&opener);
        QVERIFY(main);
        QVERIFY(file && file->isVisible());
        // The lines are told and the window's document made; the passes
        // after that leave it waiting for the menu.
        QTRY_VERIFY(main->blfWindow() && main->blfWindow()->isReady());
        QVERIFY(serviceIdle());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(file->isVisible());
        QVERIFY(!main->isBlfWindowPlaced());
        QVERIFY(!main->blfWindow()->isVisible());

        QTest::keyClick(file, Qt::Key_Escape);
        QTRY_VERIFY(!file->isVisible());
        QTRY_VERIFY(main->isBlfWindowPlaced());
        QVERIFY(main->blfWindow()->isVisible());
        QTRY_VERIFY(main->isActiveWindow());
        QVERIFY(!main->blfWindow()->isActiveWindow());
    }

    // The own-contact menu of the left pane's flag starts with the same
    // availability menu.
    void availabilityFromTheOwnContactMenu()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        Utils::PresenceHelper* presence = presenceHelperOf(main);
        QVERIFY(presence);
        QTRY_VERIFY(presence->menu()->isEnabled());
        QTRY_VERIFY(main->isXmppConnected());
        auto* menus = qobject_cast<Utils::MenuHandler*>(
            main->view()->rootContext()->contextProperty(QStringLiteral("menuHandler")).value<QObject*>());
        QVERIFY(menus);
        const QString pressed
            = TestSupport::clickItem(main->view(), QStringLiteral("ownPresenceFlag"), Qt::RightButton);
        QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        QTRY_VERIFY(menus->currentMenu() && menus->currentMenu()->isVisible());
        QMenu* own = menus->currentMenu();
        QCOMPARE(own->actions().first()->menu(), presence->menu());
        const QString problem = chooseFromSubmenu(own, QStringLiteral("Availability"), QStringLiteral("Busy"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(textOf(main->view(), QStringLiteral("availabilityText")), QStringLiteral("Busy"));
        QCOMPARE(alicesPresenceInTheService(), 17);
        QCOMPARE(checkedStates(presence->menu()), QList<int>{17});
    }

    // The application relays the contacts manager's groupAdded and
    // groupRemoved to hasGroupsChanged; the document follows.
    void groupsReachTheDocument()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QQuickItem* root = main->view()->rootObject();
        Vyx::Contacts::Contacts* contacts = m_App->client()->currentSession()->contactsManager().data();
        // The roster's groups arrive after the document loaded.
        QTRY_VERIFY(root->property("hasGroups").toBool());
        QSignalSpy changed(main.data(), &QML::MainWindow::hasGroupsChanged);
        const QList<Vyx::Contacts::GroupPtr> before = contacts->groups();
        QStringList removedNames;
        for (const Vyx::Contacts::GroupPtr& group : before) {
            if (contacts->getGroup(group->getId()) && group->getId() < 1000) {
                removedNames.append(group->getName());
                contacts->removeGroup(group);
            }
        }
        QVERIFY(!removedNames.isEmpty());
        QTRY_VERIFY(!root->property("hasGroups").toBool());
        QVERIFY(changed.count() >= removedNames.size());
        contacts->addGroup(QStringLiteral("Project Blue"));
        QTRY_VERIFY(root->property("hasGroups").toBool());
        // Put the demo's groups back for the tests after this one.
        for (const QString& name : removedNames)
            contacts->addGroup(name);
        QVERIFY(serviceIdle());
        for (const Vyx::Contacts::GroupPtr& group : contacts->groups())
            if (group->getName() == QLatin1String("Project Blue"))
                contacts->removeGroup(group);
    }

    // Signing in builds the menu bar of the session; opening every menu and
    // submenu with the mouse writes no error to the log.
    void menuBarOpensWithoutErrors()
    {
        TestSupport::LogCapture log;
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QMenuBar* bar = TestSupport::menuBarOf(main);
        QVERIFY(bar);
        QVERIFY(TestSupport::activate(main));
        QStringList titles;
        QStringList problems;
        for (QAction* top : bar->actions()) {
            if (!top->menu() || !top->isVisible())
                continue;
            const QString title = top->text().remove(QLatin1Char('&'));
            titles << title;
            QMenu* menu = TestSupport::openBarMenu(bar, title);
            if (!menu) {
                problems << title;
                continue;
            }
            openEverySubmenu(menu, problems);
            menu->close();
            QTRY_VERIFY(!menu->isVisible());
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String(", "))));
        QVERIFY(serviceIdle());
        const QStringList errors
            = TestSupport::LogCapture::messagesOf(log.atLeast(Hyl::Core::Logging::ApacheLogger::EError));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // Conversations holds alice's room (value 62); Calls holds Test Call
        // (value 71), but not Call Settings, which waits for the call
        // services that this service's sessions lack.
        QVERIFY2(titles == (QStringList{"File", "Edit", "Contacts", "Calls", "Conversations", "Window", "Help"}),
                 qPrintable(titles.join(QLatin1Char('|'))));
        const QStringList calls = visibleEntries(TestSupport::barMenu(bar, QStringLiteral("Calls")));
        QVERIFY2(calls.contains(QStringLiteral("Test Call")), qPrintable(calls.join(QLatin1Char('|'))));
        QVERIFY2(!calls.contains(QStringLiteral("Call Settings")), qPrintable(calls.join(QLatin1Char('|'))));

        // The window's own entries it serves; those of windows still to come are hidden.
        const QStringList window = visibleEntries(TestSupport::barMenu(bar, QStringLiteral("Window")));
        for (const char* shown :
             {"Always on Top", "Show Availability Panel", "Availability", "Contacts", "Enterprise Directory",
              "History - Calls", "Mark All Messages as Viewed", "Dialpad", "Web Links"})
            QVERIFY2(window.contains(QLatin1String(shown)), qPrintable(window.join(QLatin1Char('|'))));
        for (const char* hidden : {"Profile Photo"})
            QVERIFY2(!window.contains(QLatin1String(hidden)), qPrintable(window.join(QLatin1Char('|'))));
        // The contact list's sort order and show switches.
        const QStringList contacts = visibleEntries(TestSupport::barMenu(bar, QStringLiteral("Contacts")));
        QVERIFY2(contacts.contains(QStringLiteral("Search Contacts")), qPrintable(contacts.join(QLatin1Char('|'))));
        for (const char* shown : {"Sort by First Name", "Sort by Last Name"})
            QVERIFY2(contacts.contains(QLatin1String(shown)), qPrintable(contacts.join(QLatin1Char('|'))));
    }

    // The window's views from the menu bar, by mouse.
    void viewsFromTheMenuBar_data()
    {
        QTest::addColumn<QString>("startButton");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("submenu");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("view");
        QTest::newRow("Dialpad") << "contactsButton"
                                 << "Window" << QString() << "Dialpad"
                                 << "dialpadView";
        QTest::newRow("Enterprise Directory") << "contactsButton"
                                              << "Window" << QString() << "Enterprise Directory"
                                              << "directoryView";
        QTest::newRow("Web Links") << "contactsButton"
                                   << "Window" << QString() << "Web Links"
                                   << "webButtonView";
        QTest::newRow("Show Calls") << "contactsButton"
                                    << "Window"
                                    << "History - Calls"
                                    << "Show Calls"
                                    << "historyView";
        QTest::newRow("Show Chats") << "contactsButton"
                                    << "Window"
                                    << "History - Chats"
                                    << "Show Chats"
                                    << "historyView";
        QTest::newRow("Contacts") << "historyButton"
                                  << "Window" << QString() << "Contacts"
                                  << "contactsView";
        QTest::newRow("Search Contacts") << "historyButton"
                                         << "Contacts" << QString() << "Search Contacts"
                                         << "contactsView";
    }

    void viewsFromTheMenuBar()
    {
        QFETCH(QString, startButton);
        QFETCH(QString, menu);
        QFETCH(QString, submenu);
        QFETCH(QString, entry);
        QFETCH(QString, view);
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        const QString pressed = TestSupport::clickItem(main->view(), startButton);
        QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        QTRY_VERIFY(main->activeView() != view);
        QMenuBar* bar = TestSupport::menuBarOf(main);
        QVERIFY(TestSupport::activate(main));
        if (submenu.isEmpty()) {
            const QString problem = TestSupport::chooseMenuEntry(bar, menu, entry);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        } else {
            QMenu* open = TestSupport::openBarMenu(bar, menu);
            QVERIFY(open);
            const QString problem = chooseFromSubmenu(open, submenu, entry);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QTRY_COMPARE(main->activeView(), view);
    }

    // Window > Show Availability Panel folds the own presence block away and
    // back, and its check follows the block's flag in the left pane.
    void availabilityPanelFromTheMenuBar()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(main->isOwnPresenceExpanded());
        QQuickItem* block = TestSupport::findItem(main->view(), QStringLiteral("presenceInfo"));
        QVERIFY(block);
        QTRY_COMPARE(block->height(), 63.0);
        QMenuBar* bar = TestSupport::menuBarOf(main);
        QVERIFY(TestSupport::activate(main));
        CHOOSE(bar, "Window", "Show Availability Panel");
        QTRY_COMPARE(block->height(), 0.0);
        QVERIFY(!main->isOwnPresenceExpanded());
        PRESS(main->view(), "ownPresenceFlag");
        QTRY_COMPARE(block->height(), 63.0);
        QMenu* window = TestSupport::openBarMenu(bar, QStringLiteral("Window"));
        QVERIFY(window);
        QAction* panel = nullptr;
        for (QAction* action : window->actions())
            if (action->text().remove(QLatin1Char('&')) == QLatin1String("Show Availability Panel"))
                panel = action;
        QVERIFY(panel);
        QVERIFY(panel->isChecked());
        const QString problem = TestSupport::clickMenuEntry(window, QStringLiteral("Show Availability Panel"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(block->height(), 0.0);
        CHOOSE(bar, "Window", "Show Availability Panel");
        QTRY_COMPARE(block->height(), 63.0);
        QVERIFY(main->isOwnPresenceExpanded());
    }

    // The own presence block and its menu entry start shown for every
    // account, whether or not its service offers instant messaging (bob's
    // does not; his main window starts minimised and his password notice is
    // answered with Cancel first).
    void availabilityPanelShownForEveryAccount_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("name");
        QTest::newRow("alice") << QStringLiteral("alice") << QStringLiteral("Alice Archer");
        QTest::newRow("bob") << QStringLiteral("bob") << QStringLiteral("Bob Baker");
        QTest::newRow("frank") << QStringLiteral("frank") << QStringLiteral("Frank Fischer");
    }

    void availabilityPanelShownForEveryAccount()
    {
        QFETCH(QString, user);
        QFETCH(QString, name);
        // frank's service asks him to acknowledge the emergency-call
        // disclosure before each session: OK, as he would.
        QTimer disclosure;
        connect(&disclosure, &QTimer::timeout, this, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<Dialogs::MessageWindow*>(w);
                if (box && box->isVisible() && !box->isAnswered()
                    && box->windowTitle() == QLatin1String("E911 Disclosure"))
                    QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            }
        });
        disclosure.start(20);
        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, user, user);
        QVERIFY(main);
        QTRY_VERIFY(main->view()->rootObject());
        if (user == QLatin1String("bob")) {
            QPointer<Dialogs::PasswordChangeNotification> notice;
            QTRY_VERIFY((notice = passwordNotice()));
            QTest::mouseClick(notice->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(notice.isNull() || !notice->isVisible());
            // Restored from the task bar.
            QTRY_VERIFY(main->isMinimized());
            main->windowHandle()->showNormal();
            QTRY_VERIFY(!main->isMinimized());
        }
        QQuickItem* block = TestSupport::findItem(main->view(), QStringLiteral("presenceInfo"));
        QVERIFY(block);
        QTRY_COMPARE(block->height(), 63.0);
        QVERIFY(block->isVisible());
        QTRY_COMPARE(textOf(main->view(), QStringLiteral("ownName")), name);
        QVERIFY(TestSupport::activate(main));
        QMenu* window = TestSupport::openBarMenu(TestSupport::menuBarOf(main), QStringLiteral("Window"));
        QVERIFY(window);
        QAction* panel = nullptr;
        for (QAction* action : window->actions())
            if (action->text().remove(QLatin1Char('&')) == QLatin1String("Show Availability Panel"))
                panel = action;
        QVERIFY(panel);
        QVERIFY(panel->isChecked());
        // The entry folds the block away, and so it stays at the next sign-in.
        const QString problem = TestSupport::clickMenuEntry(window, QStringLiteral("Show Availability Panel"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(block->height(), 0.0);
        signOutByMenuBar(main);
        QPointer<QML::MainWindow> again = TestSupport::signInByKeys(m_App, user, user);
        QVERIFY(again);
        QTRY_VERIFY(again->view()->rootObject());
        QVERIFY(!again->isOwnPresenceExpanded());
        if (user == QLatin1String("bob")) {
            QPointer<Dialogs::PasswordChangeNotification> notice;
            QTRY_VERIFY((notice = passwordNotice()));
            QTest::mouseClick(notice->cancelButton(), Qt::LeftButton);
        }
        // Shown again for the next test.
        again->setOwnPresenceExpanded(true);
    }

    void geometryIsRestored_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("keepsSize");
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Sizes the window allows (at least 425 high below the menu bar).
        QTest::newRow("inside the screen") << QRect(area.left() + 40, area.top() + 30, 560, 500) << true << true;
        QTest::newRow("first start") << QRect() << false << false;
        QTest::newRow("against the left edge") << QRect(area.left(), area.top() + 30, 560, 500) << false << true;
        QTest::newRow("on a screen no longer there") << QRect(area.right() + 500, 40, 560, 500) << false << true;
        QTest::newRow("larger than the screen")
            << QRect(area.left() + 10, area.top() + 10, area.width() * 2, area.height() * 2) << false << false;
    }

    void geometryIsRestored()
    {
        QFETCH(QRect, saved);
        QFETCH(bool, applied);
        QFETCH(bool, keepsSize);
        {
            Vyx::Settings settings(Vyx::Settings::Application);
            settings.setValue(QStringLiteral("mainwindowpos/x"), saved.x());
            settings.setValue(QStringLiteral("mainwindowpos/y"), saved.y());
            settings.setValue(QStringLiteral("mainwindowsize/w"), saved.isValid() ? saved.width() : 0);
            settings.setValue(QStringLiteral("mainwindowsize/h"), saved.isValid() ? saved.height() : 0);
        }
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        if (applied) {
            QCOMPARE(main->pos(), saved.topLeft());
            QCOMPARE(main->size(), saved.size());
        } else {
            QVERIFY(area.contains(main->frameGeometry()));
            QCOMPARE(main->size() == saved.size(), keepsSize);
        }
        // Moved and resized by the user: the next sign-in finds it there.
        const QRect moved(area.left() + 60, area.top() + 50, 540, 480);
        main->move(moved.topLeft());
        main->resize(moved.size());
        signOutByMenuBar(main);
        QPointer<QML::MainWindow> again = signIn();
        QVERIFY(again);
        QCOMPARE(again->pos(), moved.topLeft());
        QCOMPARE(again->size(), moved.size());
    }

    void signOutFromTheTray()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        // The team-telephony window comes beside the main window once the
        // service has told the lines and its document is made; a new
        // window closes an open menu.
        QTRY_VERIFY(main->blfWindow() && main->blfWindow()->isVisible());
        QMenu* tray = trayMenu();
        QVERIFY(tray);
        tray->popup(QPoint(40, 40));
        QVERIFY(QTest::qWaitForWindowExposed(tray));
        const QString problem = TestSupport::clickMenuEntry(tray, QStringLiteral("Sign Out"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(main.isNull());
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        // The session's availability menu left the tray with it.
        QVERIFY(!submenuOf(tray, QStringLiteral("Availability")));
    }

    // Exit ends the program: the last test, from the tray's menu of a
    // signed-in session, leaves the event loop with 0.
    void exitFromTheTrayLeavesWithZero()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QTRY_VERIFY(main->blfWindow() && main->blfWindow()->isVisible());
        QMenu* tray = trayMenu();
        QVERIFY(tray);
        QSignalSpy quitting(m_App->client(), SIGNAL(quit()));
        QString problem = QStringLiteral("not run");
        QTimer::singleShot(0, m_App, [&] {
            tray->popup(QPoint(40, 40));
            if (!QTest::qWaitForWindowExposed(tray)) {
                problem = QStringLiteral("the tray menu did not show");
                QCoreApplication::exit(98);
                return;
            }
            problem = TestSupport::clickMenuEntry(tray, QStringLiteral("Exit"));
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, m_App, [] { QCoreApplication::exit(99); });
        watchdog.start(20000);
        const int code = QApplication::exec();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(code, 0);
        QCOMPARE(quitting.count(), 1);
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestMainWindow>(argc, argv);
}

#include "tst_e2e_main_window.moc"
