// Closing the main window by its frame puts it away (here no tray host
// runs: it is minimised, so that the task bar can bring it back); the
// tray's Open Application brings it back, and the session goes on.

#include "Providers/menu_action_provider.h"
#include "application/application.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <QMenu>
#include <QWindow>
#include <QtTest>

class TestMainWindowClose : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestMainWindowClose(Application* app)
        : ProgramTest(app)
    {}

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void closingByTheFrameThenTheTrayBringsItBack()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_VERIFY(main->isVisible());
        // The frame's close button: the window system asks the window to close.
        QWindow* frame = main->windowHandle();
        QVERIFY(frame);
        frame->close();
        QTRY_VERIFY(main && main->isMinimized());
        QVERIFY(m_App->mainWindow() == main);
        QVERIFY(m_App->client()->currentSession() && m_App->client()->currentSession()->isSignedIn());

        QMenu* tray = trayMenu();
        QVERIFY(tray);
        tray->popup(QPoint(40, 40));
        QVERIFY(QTest::qWaitForWindowExposed(tray));
        const QString problem = TestSupport::clickMenuEntry(tray, QStringLiteral("Open Application"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(main && main->isVisible() && !main->isMinimized());

        // Put away again, and once more back.
        frame->close();
        QTRY_VERIFY(main && main->isMinimized());
        tray->popup(QPoint(40, 40));
        QVERIFY(QTest::qWaitForWindowExposed(tray));
        QVERIFY(TestSupport::clickMenuEntry(tray, QStringLiteral("Open Application")).isEmpty());
        QTRY_VERIFY(main && main->isVisible() && !main->isMinimized());

        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestMainWindowClose>(argc, argv);
}

#include "tst_e2e_main_window_close.moc"
