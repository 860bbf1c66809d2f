// The main window's secondary windows in the running program, reached as a
// person reaches them: the XMPP console by its shortcut (a second press
// raises the same console, Sign Out closes it); the user's room by the menu
// bar's Conversations > My Room, which opens the room's communications
// window; "Configure Presence" from the availability menu, whose forwarding
// rule for Busy then forwards bob's call (a scripted save failure shows its
// text and keeps the window); and a presence request from someone in the
// corporate directory, accepted, adds the contact completed from the
// directory.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "Utils/presence_helper.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/presencerequest/presence_request_dialog.h"
#include "libqml/components/presencerules/presence_rules_window.h"
#include "libqml/components/xmppconsole/xmpp_debug_console.h"
#include "libqml/window/qml_view.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Areas/PresenceRulesArea.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QtTest>

class TestSecondaryWindowsE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestSecondaryWindowsE2e(Application* app)
        : ProgramTest(app)
    {}

private:
    // The XMPP consoles alive, shown or not.
    static QList<QPointer<QML::XmppDebugConsole>> consoles()
    {
        QList<QPointer<QML::XmppDebugConsole>> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* console = qobject_cast<QML::XmppDebugConsole*>(w))
                out << console;
        return out;
    }

    void signOut()
    {
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        if (!main)
            return;
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    template <class W>
    static QPointer<W> shownWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<W*>(w))
                if (window->isVisible())
                    return window;
        return nullptr;
    }

    static Utils::PresenceHelper* presenceHelperOf(QML::MainWindow* main)
    {
        return qobject_cast<Utils::PresenceHelper*>(
            main->view()->rootContext()->contextProperty(QStringLiteral("presenceHelper")).value<QObject*>());
    }

    // Chooses an entry of the own presence block's availability menu.
    QString chooseAvailability(QML::MainWindow* main, const QString& entry)
    {
        Utils::PresenceHelper* presence = presenceHelperOf(main);
        if (!presence)
            return QStringLiteral("no presence helper");
        if (!QTest::qWaitFor([presence] { return presence->menu()->isEnabled(); }))
            return QStringLiteral("the availability menu stays disabled");
        if (!TestSupport::activate(main))
            return QStringLiteral("the main window is not active");
        const QString problem = TestSupport::clickItem(main->view(), QStringLiteral("availabilityLine"));
        if (!problem.isEmpty())
            return problem;
        return TestSupport::clickMenuEntry(presence->menu(), entry);
    }

    // "Configure" in the availability menu: the rules window, its rules loaded.
    QPointer<QML::PresenceRulesWindow> openConfigurePresence(QML::MainWindow* main)
    {
        const QString problem = chooseAvailability(main, QStringLiteral("Configure"));
        if (!problem.isEmpty()) {
            qWarning() << problem;
            return nullptr;
        }
        QPointer<QML::PresenceRulesWindow> window;
        if (!QTest::qWaitFor([&window] { return (window = shownWindow<QML::PresenceRulesWindow>()) != nullptr; }))
            return nullptr;
        if (!QTest::qWaitFor(
                [window] { return window && TestSupport::findItem(window->rulesView(), QStringLiteral("ruleRow_3")); }))
            return nullptr;
        return window;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup() { signOut(); }

    void consoleShortcutOpensRaisesAndSignOutCloses()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(TestSupport::activate(main));
        QVERIFY(consoles().isEmpty());

        // Ctrl+Shift+Alt+X, as the shortcut table gives it.
        QTest::keyClick(main->windowHandle(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QTRY_COMPARE(consoles().size(), 1);
        QPointer<QML::XmppDebugConsole> console = consoles().first();
        QTRY_VERIFY(console->isVisible());

        // The main window takes the focus back; the shortcut again raises
        // the same console.
        QVERIFY(TestSupport::activate(main));
        QTRY_VERIFY(QApplication::activeWindow() == main.data());
        QTest::keyClick(main->windowHandle(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QTRY_VERIFY(QApplication::activeWindow() == console.data());
        QCOMPARE(consoles().size(), 1);
        QVERIFY(console->isVisible());

        // Closed by its own Close, the shortcut opens one again.
        PRESS(console->view(), "closeButton");
        QTRY_VERIFY(console.isNull() || !console->isVisible());
        QVERIFY(TestSupport::activate(main));
        QTest::keyClick(main->windowHandle(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QTRY_VERIFY(!consoles().isEmpty() && consoles().last() && consoles().last()->isVisible());
        QTRY_COMPARE(consoles().size(), 1);
        console = consoles().first();

        // Sign Out closes it for good.
        signOut();
        QTRY_VERIFY(console.isNull());
        QVERIFY(consoles().isEmpty());
    }

    void myRoomFromTheMenuBarOpensTheRoomWindow()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_VERIFY(main->isMyRoomReady());
        QVERIFY(TestSupport::activate(main));
        QVERIFY(commsWindows().isEmpty());

        CHOOSE(TestSupport::menuBarOf(main), "Conversations", "My Room");

        // The room's window opens on alice's own room session, and the
        // service has her in the room.
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<QML::CommunicationsWindow> window = commsWindows().first();
        QTRY_VERIFY(window && window->isVisible());
        Vyx::Controllers::CommsSessionController* comms = m_App->session()->commsSessionController();
        QCOMPARE(comms->commsList().size(), 1);
        QVERIFY(comms->commsList().first()->isOwnMyRoomSession());
        QTRY_COMPARE(
            Vyx::Service::ChatsArea::occupantsOf(service(), QStringLiteral("myroom-alice@rooms.demo.tavo")).size(), 1);
    }

    // Join My Room from the rooms button's menu opens the room's window.
    void joinMyRoomFromTheRoomsButton()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_VERIFY(main->isMyRoomReady());
        QTRY_VERIFY(main->isXmppConnected());
        QVERIFY(commsWindows().isEmpty());
        const QString problem = TestSupport::clickItem(main->view(), QStringLiteral("roomsButton"), Qt::RightButton);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QMenu* menu = nullptr;
        const auto openMenu = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* open = qobject_cast<QMenu*>(w))
                    if (open->isVisible() && TestSupport::menuEntries(open).contains(QStringLiteral("Join My Room")))
                        return open;
            return static_cast<QMenu*>(nullptr);
        };
        QTRY_VERIFY((menu = openMenu()) != nullptr);
        const QString chosen = TestSupport::clickMenuEntry(menu, QStringLiteral("Join My Room"));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        QTRY_COMPARE(commsWindows().size(), 1);
        QTRY_VERIFY(commsWindows().first() && commsWindows().first()->isVisible());
        QVERIFY(m_App->session()->commsSessionController()->commsList().first()->isOwnMyRoomSession());
    }

    // The forwarding rule for Busy, chosen and typed in "Configure
    // Presence" and saved with OK; with Busy set, bob's call goes to the
    // number and alice's program does not ring.
    void busyRuleForwardsBobsCall()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<QML::PresenceRulesWindow> window = openConfigurePresence(main);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Configure Presence"));
        QML::View* rules = window->rulesView();
        QTRY_COMPARE(TestSupport::findItem(rules, QStringLiteral("ruleState_1"))->property("text").toString(),
                     QStringLiteral("Busy"));
        PRESS(rules, "ruleRow_1");
        PRESS(rules, "actionChoice_1");
        TYPE_INTO(rules, "forwardNumber_1", "+15550123");
        QTRY_VERIFY(window->saveButton()->isEnabled());
        QTest::mouseClick(window->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
        QCOMPARE(Vyx::Service::PresenceRulesArea::actionOf(service(), QStringLiteral("alice@demo.tavo"), 2), 1);

        const QString problem = chooseAvailability(main, QStringLiteral("Busy"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(serviceIdle());

        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        QVERIFY(bob);
        bob->commsSessionController()->createCall(QStringLiteral("alice@demo.tavo"));
        QTRY_COMPARE(bob->commsSessionController()->getSessions().size(), 1);
        const Vyx::MediaEngine::Call call = bob->commsSessionController()->getSessions().first()->getCall();
        QVERIFY(call);
        QTRY_COMPARE(call->transferredTo(), QStringLiteral("+15550123"));
        QVERIFY(serviceIdle());
        QVERIFY(commsWindows().isEmpty());
        QVERIFY(m_App->session()->commsSessionController()->getSessions().isEmpty());
        m_Bob.reset();
    }

    // A save the service refuses shows the text and keeps the window.
    void refusedSaveKeepsTheWindow()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<QML::PresenceRulesWindow> window = openConfigurePresence(main);
        QVERIFY(window);
        PRESS(window->rulesView(), "ruleRow_2");
        PRESS(window->rulesView(), "actionChoice_2");
        QTRY_VERIFY(window->saveButton()->isEnabled());
        QVERIFY(play(QStringLiteral("rules-fail save 503 \"Rules service down\"\n")));
        QTest::mouseClick(window->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(window->statusText()->text(),
                     QStringLiteral("Unable to save set presence rules. Please try again later."));
        QVERIFY(window->isVisible());
        QVERIFY(serviceIdle());
        QCOMPARE(Vyx::Service::PresenceRulesArea::actionOf(service(), QStringLiteral("alice@demo.tavo"), 4), 0);
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
    }

    // Someone of the corporate directory asks to watch alice's presence:
    // Accept adds the contact, which has the directory's company and keeps
    // the name the request gave.
    void acceptedRequesterHasTheDirectorysData()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("presence-request aaron.abbott@demo.tavo \"Aaron A.\"\n")));
        QPointer<QML::PresenceRequestDialog> dialog;
        QTRY_VERIFY((dialog = shownWindow<QML::PresenceRequestDialog>()));
        QTRY_VERIFY(!dialog->isSyncing());
        QVERIFY(serviceIdle());
        QTRY_VERIFY(TestSupport::findItem(dialog->view(), QStringLiteral("acceptButton_0")));
        PRESS(dialog->view(), "acceptButton_0");
        QTRY_VERIFY(!dialog->isVisible());
        Vyx::Contacts::Contacts* contacts = m_App->session()->contactsManager().data();
        QTRY_VERIFY(contacts->getContactByAddress(QStringLiteral("aaron.abbott@demo.tavo"), false, false));
        const auto contact = contacts->getContactByAddress(QStringLiteral("aaron.abbott@demo.tavo"), false, false);
        QVERIFY(!contact->isTemporary());
        QCOMPARE(contact->getProperty(Vyx::Contacts::Properties::Company).toString(), QStringLiteral("Demo Ltd"));
        QCOMPARE(contact->getName(), QStringLiteral("Aaron A."));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestSecondaryWindowsE2e>(argc, argv);
}

#include "tst_e2e_secondary_windows.moc"
