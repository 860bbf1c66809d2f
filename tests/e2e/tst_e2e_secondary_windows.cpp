// The main window's secondary windows in the running program, reached as a
// person reaches them: the XMPP console by its shortcut (a second press
// raises the same console, Sign Out closes it) and the user's room by the
// menu bar's Conversations > My Room, which opens the room's communications
// window.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/xmppconsole/xmpp_debug_console.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QPointer>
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
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestSecondaryWindowsE2e>(argc, argv);
}

#include "tst_e2e_secondary_windows.moc"
