// Closing the main window by its frame puts it away (here no tray host
// runs: it is minimised, so that the task bar can bring it back); the
// tray's Open Application or a second start of the program brings it back,
// and the session goes on.

#include "Providers/menu_action_provider.h"
#include "application/application.h"
#include "libqml/components/blf_window/blf_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <QCoreApplication>
#include <QMenu>
#include <QProcess>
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
        // The team-telephony window comes a few passes after the main window;
        // a new window closes an open menu.
        QTRY_VERIFY(main->blfWindow() && main->blfWindow()->isVisible());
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

    // Starting the program again while it runs hands over to this instance,
    // which brings its main window back; the second start ends at once.
    void closingByTheFrameThenASecondStartBringsItBack()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_VERIFY(main->isVisible());
        QWindow* frame = main->windowHandle();
        QVERIFY(frame);
        frame->close();
        QTRY_VERIFY(main && main->isMinimized());

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tavo"), QStringList());
        QVERIFY2(second.waitForStarted(10000), qPrintable(second.errorString()));
        // The event loop runs while the second start waits for its answer.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(main && main->isVisible() && !main->isMinimized());
        QVERIFY(m_App->mainWindow() == main);
        QVERIFY(m_App->client()->currentSession() && m_App->client()->currentSession()->isSignedIn());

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
