// Menus of the running program as a person meets them: every entry offered
// does something, the tray's Sign Out only while there is something to sign
// out of, each window's check marks and shortcuts, About closing with
// Escape, and help that no browser opens.

#include "Dialogs/message_window.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/menu_bar_layout_filter.h"
#include "Utils/Menu/proxy_action.h"
#include "Utils/browser_launcher.h"
#include "Utils/presence_helper.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/about/about.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "fake_opener.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Client.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using QML::CommunicationsWindow;

namespace {

// Reads who listens to an action's triggered().
class ReceiverCount : public QAction
{
public:
    static int of(const QAction* action)
    {
        return static_cast<const ReceiverCount*>(action)->receivers(SIGNAL(triggered(bool)));
    }
};

// The action a menu entry stands for: a mirror's source, all the way down.
const QAction* realAction(const QAction* action)
{
    while (const auto* proxy = qobject_cast<const Utils::ProxyAction*>(action)) {
        if (!proxy->sourceAction())
            break;
        action = proxy->sourceAction();
    }
    return action;
}

QString entryText(const QAction* action)
{
    return action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
}

// The submenu of a menu whose entry reads `title`.
QMenu* submenuOf(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->menu() && entryText(action) == title)
            return action->menu();
    }
    return nullptr;
}

// Opens the submenu `title` of an open menu with the mouse.
QMenu* openSubmenu(QMenu* menu, const QString& title)
{
    QMenu* sub = submenuOf(menu, title);
    if (!sub)
        return nullptr;
    const QPoint centre = menu->actionGeometry(sub->menuAction()).center();
    QTest::mouseMove(menu, centre);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
    return QTest::qWaitFor([sub] { return sub->isVisible(); }) ? sub : nullptr;
}

// The entries of an open menu as a person reads them: "text|shortcut",
// with "[x]" for a check mark, visible entries only; submenus as "text >".
QStringList shownEntries(const QMenu* menu)
{
    QStringList out;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        if (action->menu()) {
            out << entryText(action) + QStringLiteral(" >");
            continue;
        }
        QString text = entryText(action);
        if (action->isCheckable() && action->isChecked())
            text.prepend(QStringLiteral("[x] "));
        out << text + QLatin1Char('|') + action->shortcut().toString(QKeySequence::NativeText);
    }
    return out;
}

// The visible, enabled entries of a menu and its visible submenus whose
// action nobody listens to ("Menu > Entry").
QStringList inertEntries(const QMenu* menu, const QString& path)
{
    QStringList out;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator() || !action->isEnabled())
            continue;
        const QString here = path + QStringLiteral(" > ") + entryText(action);
        if (action->menu()) {
            out << inertEntries(action->menu(), here);
            continue;
        }
        if (ReceiverCount::of(realAction(action)) == 0)
            out << here;
    }
    return out;
}

QStringList inertEntries(QMenuBar* bar)
{
    QStringList out;
    for (QAction* top : bar->actions()) {
        if (top->menu() && top->isVisible())
            out << inertEntries(top->menu(), entryText(top));
    }
    return out;
}

// The commands and sub-menus of a description as "Menu > Entry" paths (a
// sub-menu ends in " >"), with the texts the menus show.
void describedPaths(const QList<Utils::MenuBarLayoutItem>& items, const QString& path, QSet<QString>& out)
{
    using Utils::MenuBar::ItemType;
    auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
    for (const Utils::MenuBarLayoutItem& item : items) {
        if (item.getType() == ItemType::EMenuBarAction) {
            const QString text
                = plain(Utils::MenuActionStore::getText(static_cast<Utils::MenuBar::ActionId::Value>(item.getId())));
            if (!text.isEmpty())
                out << path + QStringLiteral(" > ") + text;
        } else if (item.getType() == ItemType::EMenu && item.getId() == Utils::MenuBar::MenuId::EAvailability) {
            // The session's availability menu: its title and entries are the
            // presence helper's, not the description's.
            continue;
        } else if (item.getType() == ItemType::EMenu) {
            const QString title
                = plain(Utils::MenuActionStore::getText(static_cast<Utils::MenuBar::MenuId::Value>(item.getId())));
            const QString here = path.isEmpty() ? title : path + QStringLiteral(" > ") + title;
            if (!path.isEmpty())
                out << here + QStringLiteral(" >");
            describedPaths(item.getSubItems(), here, out);
        }
    }
}

QSet<QString> describedPaths(const QList<Utils::MenuBarLayoutItem>& items)
{
    QSet<QString> out;
    describedPaths(items, QString(), out);
    return out;
}

// The visible entries of a menu and its sub-menus as "Menu > Entry" paths.
void shownPaths(const QMenu* menu, const QString& path, QSet<QString>& out)
{
    for (QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        const QString here = path + QStringLiteral(" > ") + entryText(action);
        if (action->menu()) {
            out << here + QStringLiteral(" >");
            shownPaths(action->menu(), here, out);
        } else {
            out << here;
        }
    }
}

// The ids of a description, menus with their entries, for comparing two.
QString layoutIds(const QList<Utils::MenuBarLayoutItem>& items)
{
    QStringList out;
    for (const Utils::MenuBarLayoutItem& item : items) {
        QString text = QString::number(item.getType()) + QLatin1Char(':') + QString::number(item.getId());
        if (!item.getSubItems().isEmpty())
            text += QLatin1Char('[') + layoutIds(item.getSubItems()) + QLatin1Char(']');
        out << text;
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestMenusE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestMenusE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    QPointer<QML::MainWindow> signIn() { return signInAlice(); }

    void signOut(QML::MainWindow* main)
    {
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        // The login window fills its fields again once the session has closed.
        QTRY_VERIFY(!m_App->client()->currentSession());
    }

    // The box that says why a sign-in failed, once it shows.
    static Dialogs::MessageWindow* sessionErrorBox()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<Dialogs::MessageWindow*>(w);
            if (box && box->isVisible() && box->objectName() == QLatin1String("sessionErrorMessage"))
                return box;
        }
        return nullptr;
    }

    // Signs in with the keys and answers the box of the failure.
    QString failSignIn(const QString& user, const QString& password)
    {
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        if (!login)
            return QStringLiteral("no login window");
        TestSupport::typeInto(login->view(), QStringLiteral("usernameCombo"), user);
        QTest::keyClick(login->view(), Qt::Key_Escape);
        TestSupport::typeInto(login->view(), QStringLiteral("passwordField"), password);
        const QString problem = TestSupport::clickItem(login->view(), QStringLiteral("signInButton"));
        if (!problem.isEmpty())
            return problem;
        Dialogs::MessageWindow* box = nullptr;
        if (!QTest::qWaitFor([&box] { return (box = sessionErrorBox()) != nullptr; }, 10000))
            return QStringLiteral("no error box");
        QPointer<Dialogs::MessageWindow> guard(box);
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        if (!QTest::qWaitFor([guard] { return guard.isNull() || !guard->isVisible(); }))
            return QStringLiteral("the error box stayed");
        return TestSupport::readyLoginWindow(m_App) ? QString() : QStringLiteral("no login window afterwards");
    }

    // The login window's control that holds the keyboard focus (the focus
    // may sit on an item inside it, such as a field's text input).
    static QString focusedName(QQuickWidget* view)
    {
        static const QStringList controls{"dapiField",       "usernameCombo", "passwordField", "rememberBox",
                                          "autologinBox",    "configCombo",   "signInButton",  "helpLink",
                                          "preferencesLink", "pwHelpLink"};
        QQuickItem* item = view->quickWindow()->activeFocusItem();
        while (item && !controls.contains(item->objectName()))
            item = item->parentItem();
        return item ? item->objectName() : QString();
    }

    static QMessageBox* noBrowserBox()
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                if (box->objectName() == Utils::BrowserLauncher::failureBoxName() && box->isVisible())
                    return box;
        return nullptr;
    }

    static QML::About* aboutWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<QML::About*>(w))
                if (window->isVisible())
                    return window;
        return nullptr;
    }

    // The pop-up menu that is open (not the tray's).
    QMenu* openPopupMenu() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w))
                if (menu->isVisible() && menu != trayMenu() && !menu->actions().isEmpty())
                    return menu;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        m_Scenario.reset();
        QVERIFY(serviceIdle());
        if (QPointer<QML::MainWindow> main = m_App->mainWindow())
            signOut(main);
    }

    // With nobody signed in the tray's Sign Out is disabled, as the login
    // window's File > Sign In is without a user name; signed in, it signs
    // out; after the sign-out, or a sign-in that failed, it is disabled again.
    void trayOffersSignOutOnlyWhileSignedIn()
    {
        QMenu* tray = trayMenu();
        QVERIFY(tray);
        auto chooseSignOut = [tray] {
            tray->popup(QPoint(40, 40));
            if (!QTest::qWaitForWindowExposed(tray))
                return QStringLiteral("the tray menu did not show");
            return TestSupport::clickMenuEntry(tray, QStringLiteral("Sign Out"));
        };
        QCOMPARE(chooseSignOut(), QStringLiteral("Sign Out is not available"));
        // Its shortcut (which runs the command whatever the entry shows)
        // changes nothing either.
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QVERIFY(TestSupport::activate(login));
        QTest::keyClick(login->view(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(login->loginState(), int(QML::LoginWindow::None));

        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        // The team-telephony window comes beside the main window once the
        // service has told the lines and its document is made; a new
        // window closes an open menu.
        QTRY_VERIFY(main->blfWindow() && main->blfWindow()->isVisible());
        QCOMPARE(chooseSignOut(), QString());
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        // The session closes a moment after the login window is back.
        QTRY_COMPARE(chooseSignOut(), QStringLiteral("Sign Out is not available"));

        // A sign-in the service refuses leaves nobody signed in.
        QCOMPARE(failSignIn(QStringLiteral("alice"), QStringLiteral("wrong")), QString());
        QCOMPARE(chooseSignOut(), QStringLiteral("Sign Out is not available"));
    }

    // Every entry a menu offers does something: no visible, enabled entry
    // nobody listens to, in any window's menus or the tray's; the
    // communication window's own entries act when chosen.
    void everyOfferedEntryDoesSomething()
    {
        QStringList inert = inertEntries(TestSupport::menuBarOf(TestSupport::readyLoginWindow(m_App)));
        inert << inertEntries(trayMenu(), QStringLiteral("tray"));
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QTRY_VERIFY(main->isXmppConnected());
        inert << inertEntries(TestSupport::menuBarOf(main)) << inertEntries(trayMenu(), QStringLiteral("tray"));

        // A call with bob: his window's menus.
        QVERIFY(play(QStringLiteral("call bob\n")));
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<CommunicationsWindow> window = commsWindows().first();
        QTRY_VERIFY(window->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("In call"), 10000);
        QMenuBar* bar = TestSupport::menuBarOf(window);
        inert << inertEntries(bar);
        QVERIFY2(inert.isEmpty(), qPrintable(inert.join(QLatin1String(", "))));

        // Communication: each entry the party's chat and calls offer, chosen
        // by mouse, reaches something that carries it out.
        QVERIFY(TestSupport::activate(window));
        QMenu* communication = TestSupport::openBarMenu(bar, QStringLiteral("Communication"));
        QVERIFY(communication);
        QStringList offered;
        for (QAction* entry : communication->actions())
            if (entry->isVisible() && entry->isEnabled() && entry->property("coreActionId").isValid())
                offered << entryText(entry);
        communication->close();
        TestSupport::LogCapture log;
        for (const QString& entry : offered) {
            QVERIFY(TestSupport::activate(window));
            const QString problem = TestSupport::chooseMenuEntry(bar, QStringLiteral("Communication"), entry);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QVERIFY(serviceIdle());
        const QStringList unserved = TestSupport::LogCapture::messagesOf(log.where([](const auto& record) {
            return record.message.contains(QLatin1String("not offered yet"))
                   || record.message.contains(QLatin1String("has nothing to act on"));
        }));
        QVERIFY2(unserved.isEmpty(), qPrintable(unserved.join(QLatin1Char('\n'))));
    }

    // The login window and alice's and bob's main windows show the menu bars
    // their server configuration cuts: each menu of the bar, opened with the
    // mouse, is one the filtered description kept and shows no entry it
    // removed, and the entries the values ask for are there. The login
    // window's description is not cut.
    void menuBarsFollowTheConfiguration_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("callWindow");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        QTest::newRow("login window") << QString() << false
                                      << QStringList{"File", "Edit", "Help", "File > Sign In", "Help > Help"}
                                      << QStringList{"File > Sign Out"};
        // Every account has the demo service's values 5, 6, 85 and 128 and
        // the service's 129. alice adds 157 (the directory), 159 (team
        // telephony), 212 (call history), 421 (web links) and 126 (visual
        // voice mail) and 62 (my room: Conversations > My Room starts it);
        // bob adds 421 alone.
        QTest::newRow("alice") << QStringLiteral("alice") << false
                               << QStringList{"Conversations > My Room",
                                              "Window > Dialpad",
                                              "Window > Team Telephony",
                                              "Window > Enterprise Directory",
                                              "Window > Web Links",
                                              "Window > History - Calls >",
                                              "Window > History - Chats >",
                                              "Window > History - Voicemail >",
                                              "Window > Show Availability Panel"}
                               << QStringList{};
        QTest::newRow("bob") << QStringLiteral("bob") << false
                             << QStringList{"Window > Dialpad", "Window > History - Chats >",
                                            "Window > Show Availability Panel", "Window > Web Links"}
                             << QStringList{"Window > Team Telephony", "Window > Enterprise Directory",
                                            "Window > History - Calls >", "Window > History - Voicemail >",
                                            "Conversations > My Room"};
        // The call window: its description is cut too (no 172 file transfer,
        // no 70 conference controls for alice); she has 305 sharing, and her
        // call can be shared.
        QTest::newRow("alice's call window")
            << QStringLiteral("alice") << true
            << QStringList{"Communication", "File > Close", "Window > Main Window", "Window > Always on Top",
                           "Communication > Sharing >"}
            << QStringList{"Communication > Send File", "Communication > Lock Audio Conference"};
    }

    void menuBarsFollowTheConfiguration()
    {
        QFETCH(QString, user);
        QFETCH(bool, callWindow);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);

        // Building, opening and retranslating the menus writes no error.
        TestSupport::LogCapture log;
        QWidget* window = nullptr;
        Utils::MenuBarHandler* handler = nullptr;
        Utils::MenuBar::Context::Value context = Utils::MenuBar::Context::ELoginWindow;
        QPointer<QML::MainWindow> main;
        if (user.isEmpty()) {
            QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
            QVERIFY(login);
            window = login;
            handler = login->menuBarHandler();
        } else {
            main = TestSupport::signInByKeys(m_App, user, user);
            QVERIFY(main);
            // bob's window starts minimised: brought back as from the task bar.
            main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
            window = main;
            handler = main->menuBarHandler();
            context = Utils::MenuBar::Context::EMainWindow;
        }
        if (callWindow) {
            // A call with bob: its window's menu bar.
            QVERIFY(play(QStringLiteral("call bob\n")));
            QTRY_COMPARE(commsWindows().size(), 1);
            QPointer<CommunicationsWindow> comms = commsWindows().first();
            QTRY_VERIFY(comms->isVisible());
            window = comms;
            handler = comms->menus()->menuBarHandler();
            context = Utils::MenuBar::Context::ECommsWindow;
        }
        QVERIFY(handler);

        // The description the window was built from is the filtered one.
        const Utils::MenuBarLayout unfiltered(context, true);
        Utils::MenuBarLayout expected(context, true);
        if (main)
            Utils::MenuBarLayoutFilter::filter(m_App->client()->getConfig(), expected);
        QCOMPARE(layoutIds(handler->layout().getSubItems()), layoutIds(expected.getSubItems()));
        const QSet<QString> kept = describedPaths(expected.getSubItems());
        const QSet<QString> removed = describedPaths(unfiltered.getSubItems()) - kept;
        QCOMPARE(removed.isEmpty(), !main);

        QMenuBar* bar = TestSupport::menuBarOf(window);
        QVERIFY(bar);
        QSet<QString> shown;
        QStringList titles;
        for (QAction* top : bar->actions()) {
            if (!top->menu() || !top->isVisible())
                continue;
            const QString title = entryText(top);
            titles << title;
            QVERIFY(TestSupport::activate(window));
            QMenu* menu = TestSupport::openBarMenu(bar, title);
            QVERIFY2(menu, qPrintable(title));
            shownPaths(menu, title, shown);
            menu->close();
            QTRY_VERIFY(!menu->isVisible());
        }
        // Every menu of the bar is one the description kept.
        QSet<QString> keptTitles;
        for (const Utils::MenuBarLayoutItem& item : expected.getSubItems())
            keptTitles << Utils::MenuActionStore::getText(static_cast<Utils::MenuBar::MenuId::Value>(item.getId()))
                              .remove(QLatin1Char('&'));
        for (const QString& title : titles)
            QVERIFY2(keptTitles.contains(title), qPrintable(title));
        // No entry the filter removed shows.
        const QSet<QString> wrong = shown & removed;
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringList(wrong.values()).join(QLatin1String(", "))));
        // The figures of the configuration, written out.
        QStringList everything = titles + QStringList(shown.values());
        std::sort(everything.begin(), everything.end());
        for (const QString& path : present)
            QVERIFY2(shown.contains(path) || titles.contains(path),
                     qPrintable(QStringLiteral("missing: ") + path + QStringLiteral(" in ")
                                + everything.join(QLatin1String(", "))));
        for (const QString& path : absent)
            QVERIFY2(!shown.contains(path) && !titles.contains(path), qPrintable(QStringLiteral("shown: ") + path));
        const QStringList errors
            = TestSupport::LogCapture::messagesOf(log.atLeast(Hyl::Core::Logging::ApacheLogger::EError));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    }

    // Window > Availability shows the shortcuts the tray's and the own
    // presence flag's availability menus show.
    void availabilityShowsTheSameShortcutsEverywhere()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QTRY_VERIFY(main->isXmppConnected());
        // alice has presence rules (values 372 and 15): "Configure" ends each menu.
        const QStringList expected{QStringLiteral("[x] Available|Ctrl+Shift+A"), QStringLiteral("Away|Ctrl+Shift+Y"),
                                   QStringLiteral("Busy|Ctrl+Shift+B"), QStringLiteral("Offline|Ctrl+Shift+O"),
                                   QStringLiteral("Configure|")};

        QVERIFY(TestSupport::activate(main));
        QMenu* window = TestSupport::openBarMenu(TestSupport::menuBarOf(main), QStringLiteral("Window"));
        QVERIFY(window);
        QMenu* fromBar = openSubmenu(window, QStringLiteral("Availability"));
        QVERIFY(fromBar);
        QCOMPARE(shownEntries(fromBar), expected);
        window->close();
        QTRY_VERIFY(!window->isVisible());

        QMenu* tray = trayMenu();
        tray->popup(QPoint(40, 40));
        QVERIFY(QTest::qWaitForWindowExposed(tray));
        QMenu* fromTray = openSubmenu(tray, QStringLiteral("Availability"));
        QVERIFY(fromTray);
        QCOMPARE(shownEntries(fromTray), expected);
        tray->close();
        QTRY_VERIFY(!tray->isVisible());

        const QString pressed
            = TestSupport::clickItem(main->view(), QStringLiteral("ownPresenceFlag"), Qt::RightButton);
        QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        QMenu* own = nullptr;
        QTRY_VERIFY((own = openPopupMenu()) != nullptr);
        QMenu* fromFlag = openSubmenu(own, QStringLiteral("Availability"));
        QVERIFY(fromFlag);
        QCOMPARE(shownEntries(fromFlag), expected);
        own->close();
    }

    // A call window's Dial Pad and Always on Top check nothing in the main
    // window's menus, and the main window's check nothing in the call's.
    void checkMarksFollowTheirOwnWindow()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("call bob\n")));
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<CommunicationsWindow> call = commsWindows().first();
        QTRY_VERIFY(call->isVisible());
        PRESS(call->views()->pane(QStringLiteral("Footer")), "footerDialpadButton");
        QTRY_VERIFY(call->dialpadVisible());
        QVERIFY(TestSupport::activate(call));
        CHOOSE(TestSupport::menuBarOf(call), "Window", "Always on Top");
        QTRY_VERIFY(call->property("alwaysOnTop").toBool());

        // With a communication, the main window's menu bar also has
        // Conversations: wide enough, Window keeps its place on the bar.
        main->resize(qMax(main->width(), 600), main->height());
        QTRY_VERIFY(TestSupport::menuBarOf(main)->width() >= 600);
        QVERIFY(TestSupport::activate(main));
        QMenu* mainWindowMenu = TestSupport::openBarMenu(TestSupport::menuBarOf(main), QStringLiteral("Window"));
        QVERIFY(mainWindowMenu);
        const QStringList mainEntries = shownEntries(mainWindowMenu);
        mainWindowMenu->close();
        QVERIFY2(mainEntries.contains(QStringLiteral("Dialpad|Ctrl+Shift+D")), qPrintable(mainEntries.join('|')));
        QVERIFY2(mainEntries.contains(QStringLiteral("Always on Top|Ctrl+T")), qPrintable(mainEntries.join('|')));

        // The main window on top: the call's entry keeps the call's state.
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "Window", "Always on Top");
        QTRY_VERIFY(main->property("alwaysOnTop").toBool());
        QVERIFY(TestSupport::activate(call));
        CHOOSE(TestSupport::menuBarOf(call), "Window", "Always on Top");
        QTRY_VERIFY(!call->property("alwaysOnTop").toBool());
        QVERIFY(TestSupport::activate(main));
        mainWindowMenu = TestSupport::openBarMenu(TestSupport::menuBarOf(main), QStringLiteral("Window"));
        QVERIFY(mainWindowMenu);
        QVERIFY2(shownEntries(mainWindowMenu).contains(QStringLiteral("[x] Always on Top|Ctrl+T")),
                 qPrintable(shownEntries(mainWindowMenu).join('|')));
        mainWindowMenu->close();
        CHOOSE(TestSupport::menuBarOf(main), "Window", "Always on Top");
        QTRY_VERIFY(!main->property("alwaysOnTop").toBool());
    }

    // About closes with Escape, from wherever it was opened.
    void aboutClosesWithEscape_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("menu");
        QTest::newRow("login window, Help") << false << "Help";
        QTest::newRow("main window, Help") << true << "Help";
        QTest::newRow("main window, File") << true << "File";
    }

    void aboutClosesWithEscape()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, menu);
        QPointer<QML::MainWindow> main = signedIn ? signIn() : nullptr;
        QWidget* window = signedIn ? static_cast<QWidget*>(main.data()) : TestSupport::readyLoginWindow(m_App);
        QVERIFY(window);
        QVERIFY(TestSupport::activate(window));
        const QString problem
            = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(window), menu, QStringLiteral("About Ardel Telvano"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QPointer<QML::About> about;
        QTRY_VERIFY((about = aboutWindow()) && about->isVisible());
        QVERIFY(TestSupport::activate(about));
        QTest::keyClick(about->view(), Qt::Key_Escape);
        QTRY_VERIFY(about.isNull());
    }

    // Help that no browser opens says so, with the address to copy; help a
    // browser takes says nothing.
    void helpWithoutABrowserSaysSo_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("openerInstalled");
        QTest::addColumn<int>("exitCode");
        for (const char* how : {"F1", "Help menu", "Help link"}) {
            QTest::addRow("%s, the opener finds no browser", how) << QString::fromLatin1(how) << true << 3;
            QTest::addRow("%s, no opener", how) << QString::fromLatin1(how) << false << 0;
            QTest::addRow("%s, a browser takes it", how) << QString::fromLatin1(how) << true << 0;
        }
    }

    void helpWithoutABrowserSaysSo()
    {
        QFETCH(QString, how);
        QFETCH(bool, openerInstalled);
        QFETCH(int, exitCode);
        TestSupport::FakeOpener opener(exitCode, openerInstalled);
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QVERIFY(TestSupport::activate(login));
        if (how == QLatin1String("F1"))
            QTest::keyClick(login->view(), Qt::Key_F1);
        else if (how == QLatin1String("Help menu"))
            CHOOSE(TestSupport::menuBarOf(login), "Help", "Help");
        else
            PRESS(login->view(), "helpLink");
        const QString address = QStringLiteral("https://help.tavo.example/client/index.html?context=loginWindow&lang=");
        if (openerInstalled)
            QTRY_COMPARE(opener.urls().value(0).section(QLatin1String("&lang="), 0, 0) + QStringLiteral("&lang="),
                         address);
        if (openerInstalled && exitCode == 0) {
            QTRY_VERIFY(qApp->findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
            QVERIFY(!noBrowserBox());
            return;
        }
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = noBrowserBox()) && box->isVisible());
        QVERIFY2(box->text().contains(QStringLiteral("No web browser could open")), qPrintable(box->text()));
        QVERIFY2(box->text().contains(address), qPrintable(box->text()));
        QPointer<QMessageBox> guard(box);
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(guard.isNull());
    }

    // Tab visits every control of the login window in reading order and
    // comes round again; Back-tab goes the other way; Space on Sign In signs in.
    void tabReachesEveryControlInReadingOrder()
    {
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        TYPE_INTO(login->view(), "usernameCombo", QStringLiteral("alice"));
        QTest::keyClick(login->view(), Qt::Key_Escape);
        TYPE_INTO(login->view(), "passwordField", QStringLiteral("alice"));
        TestSupport::clickItem(login->view(), QStringLiteral("usernameCombo"));
        QTest::keyClick(login->view(), Qt::Key_Escape);
        QTRY_COMPARE(focusedName(login->view()), QStringLiteral("usernameCombo"));
        // The help address is configured, the forgotten-password one is not,
        // and Sign in automatically waits for Remember password.
        const QStringList forward{"passwordField", "rememberBox",     "signInButton",
                                  "helpLink",      "preferencesLink", "usernameCombo"};
        QStringList visited;
        for (int i = 0; i < forward.size(); ++i) {
            QTest::keyClick(login->view(), Qt::Key_Tab);
            visited << focusedName(login->view());
        }
        QCOMPARE(visited, forward);
        QStringList back;
        for (int i = 0; i < forward.size(); ++i) {
            QTest::keyClick(login->view(), Qt::Key_Backtab);
            back << focusedName(login->view());
        }
        QCOMPARE(back, (QStringList{"preferencesLink", "helpLink", "signInButton", "rememberBox", "passwordField",
                                    "usernameCombo"}));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(login->view(), Qt::Key_Backtab);
        QCOMPARE(focusedName(login->view()), QStringLiteral("signInButton"));
        QTest::keyClick(login->view(), Qt::Key_Space);
        QTRY_VERIFY(m_App->mainWindow() && m_App->mainWindow()->isVisible());
    }

    // After a sign-in of bob, typing "bo" proposes him; a click on the
    // password field reaches the field (the list is above the user name),
    // takes nothing from the list, and the password typed there stays.
    void suggestionsLeaveThePasswordFieldFree()
    {
        // Bob's main window starts minimised.
        (void)TestSupport::signInByKeys(m_App, QStringLiteral("bob"), QStringLiteral("bob"));
        QPointer<QML::MainWindow> bob;
        QTRY_VERIFY(bob = m_App->mainWindow());
        bob->showNormal();
        signOut(bob);
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QVERIFY(login->usernamesModel()->stringList().contains(QStringLiteral("bob")));
        TYPE_INTO(login->view(), "passwordField", QString());
        TYPE_INTO(login->view(), "usernameCombo", QStringLiteral("bo"));
        QQuickItem* combo = TestSupport::findItem(login->view(), QStringLiteral("usernameCombo"));
        QTRY_VERIFY(combo->property("popupVisible").toBool());
        QQuickItem* list = nullptr;
        QTRY_VERIFY((list = TestSupport::findItem(login->view(), QStringLiteral("popupList"))) && list->isVisible()
                    && list->height() > 0);
        QQuickItem* password = TestSupport::findItem(login->view(), QStringLiteral("passwordField"));
        const QRectF listArea = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        const QRectF passwordArea = password->mapRectToScene(QRectF(0, 0, password->width(), password->height()));
        QVERIFY2(!listArea.intersects(passwordArea), "the suggestions cover the password field");

        PRESS(login->view(), "passwordField");
        QTRY_VERIFY(!combo->property("popupVisible").toBool());
        QCOMPARE(focusedName(login->view()), QStringLiteral("passwordField"));
        QTest::keyClicks(login->view(), QStringLiteral("bob"));
        QCOMPARE(login->username(), QStringLiteral("bo"));
        QCOMPARE(login->password(), QStringLiteral("bob"));
        QQuickItem* signIn = TestSupport::findItem(login->view(), QStringLiteral("signInButton"));
        QVERIFY(signIn->isEnabled());
        TYPE_INTO(login->view(), "passwordField", QString());
        TYPE_INTO(login->view(), "usernameCombo", QString());
    }

    // The list of user names keeps only names the service took: a disabled
    // account, an account without configuration and an unknown name go
    // again; a name that signed in before stays after a wrong password.
    void onlyUserNamesThatSignedInAreRemembered_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("kept");
        QTest::newRow("disabled account") << "dave"
                                          << "dave" << false;
        QTest::newRow("no configuration") << "erin"
                                          << "erin" << false;
        QTest::newRow("unknown name") << "zed"
                                      << "zed" << false;
        QTest::newRow("markup as a name") << "<b>x</b>"
                                          << "x" << false;
        QTest::newRow("known name, wrong password") << "alice"
                                                    << "wrong" << true;
    }

    void onlyUserNamesThatSignedInAreRemembered()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, kept);
        if (kept) {
            QPointer<QML::MainWindow> main = signIn();
            QVERIFY(main);
            signOut(main);
        }
        QCOMPARE(failSignIn(user, password), QString());
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QCOMPARE(login->usernamesModel()->stringList().contains(user), kept);
        TYPE_INTO(login->view(), "usernameCombo", QString());
        TYPE_INTO(login->view(), "passwordField", QString());
    }

    // Edit > Cut, Copy, Paste and Select All of the login window act on the
    // focused field: Cut and Copy are greyed while nothing is selected,
    // Paste while the clipboard is empty; Copy also fills the primary
    // selection where the desktop has one, and a paste reaches the field.
    void editMenuActsOnTheFocusedField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("alice");
        QTest::newRow("ampersand and markup") << QStringLiteral("Tom & <b>Jerry</b>");
        QTest::newRow("quotes and separators") << QStringLiteral("O'Brien; \"x\"\\%1");
    }

    void editMenuActsOnTheFocusedField()
    {
        QFETCH(QString, name);
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QMenuBar* bar = TestSupport::menuBarOf(login);
        QVERIFY(bar);
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        if (clipboard->supportsSelection())
            clipboard->clear(QClipboard::Selection);

        // Typed, nothing selected.
        TYPE_INTO(login->view(), "usernameCombo", name);
        QTRY_COMPARE(login->username(), name);
        QCOMPARE(TestSupport::chooseMenuEntry(bar, QStringLiteral("Edit"), QStringLiteral("Copy")),
                 QStringLiteral("Edit: Copy is not available"));
        QCOMPARE(TestSupport::chooseMenuEntry(bar, QStringLiteral("Edit"), QStringLiteral("Cut")),
                 QStringLiteral("Edit: Cut is not available"));
        QCOMPARE(TestSupport::chooseMenuEntry(bar, QStringLiteral("Edit"), QStringLiteral("Paste")),
                 QStringLiteral("Edit: Paste is not available"));

        CHOOSE(bar, "Edit", "Select All");
        CHOOSE(bar, "Edit", "Copy");
        QTRY_COMPARE(clipboard->text(), name);
        if (clipboard->supportsSelection())
            QCOMPARE(clipboard->text(QClipboard::Selection), name);
        QCOMPARE(login->username(), name);

        CHOOSE(bar, "Edit", "Cut");
        QTRY_COMPARE(login->username(), QString());
        CHOOSE(bar, "Edit", "Paste");
        QTRY_COMPARE(login->username(), name);
        TYPE_INTO(login->view(), "usernameCombo", QString());
        clipboard->clear();
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestMenusE2E>(argc, argv);
}

#include "tst_e2e_menus.moc"
