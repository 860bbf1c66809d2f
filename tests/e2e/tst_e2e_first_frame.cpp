// The program's first frame in the running program: the work the start-up
// leaves for after the login window's first frame (the add-ins' window)
// runs in a pass of the event loop of its own after that frame; and the
// start loads neither the TLS back end nor the XMPP library.

#include "application/application.h"
#include "application/program.h"
#include "application/startup_sequence.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/window/qml_view.h"

#include "e2e_sign_in.h"

#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TestFirstFrame : public QObject
{
    Q_OBJECT

public:
    explicit TestFirstFrame(Application* app)
        : m_App(app)
    {}

private:
    Application* m_App;

private slots:
    void workAfterTheFirstFrameTakesAPassOfItsOwn()
    {
        QVERIFY(m_App->initialize());
        StartupSequence* startup = m_App->startupSequence();
        QVERIFY(startup);
        QML::LoginWindow* login = m_App->loginWindow();
        QVERIFY(login && login->view());

        // A zero-time timer ticks once per pass of the event loop: its ticks
        // from the first frame to the end of the work count the passes the
        // work took.
        QTimer ticker;
        ticker.setInterval(0);
        int passes = 0;
        bool framed = false;
        int doneAtFirstFrame = -1;
        QByteArray mappedAtFirstFrame;
        QSignalSpy done(startup, &StartupSequence::afterFirstFrameDone);
        connect(&ticker, &QTimer::timeout, this, [&passes] { ++passes; });
        connect(
            login->view(), &QML::View::firstFrameDrawn, this,
            [&] {
                framed = true;
                doneAtFirstFrame = done.count();
                ticker.start();
                QFile maps(QStringLiteral("/proc/self/maps"));
                if (maps.open(QIODevice::ReadOnly))
                    mappedAtFirstFrame = maps.readAll();
            },
            Qt::DirectConnection);
        connect(startup, &StartupSequence::afterFirstFrameDone, this, [&ticker] { ticker.stop(); });
        QVERIFY(done.wait(10000));
        QVERIFY2(framed, "the work ran without the login window's first frame");
        // The XMPP library comes with the XMPP types' module, after the
        // first frame; nothing the program needs at its start links it.
        QVERIFY(!mappedAtFirstFrame.isEmpty());
        QVERIFY2(mappedAtFirstFrame.contains("libQt5Quick"), "the maps were not read");
        QVERIFY2(!mappedAtFirstFrame.contains("libqxmpp"), "the XMPP library was loaded before the first frame");
        QCOMPARE(done.count(), 1);
        // The add-ins' window is not made in the pass that drew the frame,
        // and takes one pass: the window's input is handled before and after.
        QCOMPARE(doneAtFirstFrame, 0);
        QVERIFY2(passes <= 1, qPrintable(QStringLiteral("the work took %1 passes").arg(passes)));
        // No encrypted connection was made: the TLS back end is not loaded.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("libssl"), "the TLS back end was loaded at start-up");
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestFirstFrame>(argc, argv);
}

#include "tst_e2e_first_frame.moc"
