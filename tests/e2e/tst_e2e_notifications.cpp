// Text notifications in the running program: a diverted call (the scenario
// command "call-diverted", as a person watching the program would use it)
// shows one in the corner of the main window's screen; Sign Out (button and
// Ctrl+O), a session the service ends, and Exit (Ctrl+Q, last) remove them.

#include "Dialogs/message_window.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/style/qml_style.h"
#include "Utils/Services/window_manager.h"
#include "Widgets/Notifications/notification.h"

#include <Vyx/Client.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "e2e_sign_in.h"
#include "ui_driver.h"

using Widgets::Notifications::Notification;

// Each private slot runs once in declaration order inside the program's own Application, with
// cleanup after each test; removedAtExit must stay last because it ends the program's event loop.
class TestNotificationsE2E : public QObject
{
    Q_OBJECT

public:
    explicit TestNotificationsE2E(Application* app)
        : m_App(app)
    {}

private:
    Vyx::Service::Service* service() const { return m_App->service(); }

    // Collects the visible Notification top-level windows in the order QApplication lists them,
    // which is not their order on screen. QPointer lets callers see when a notification is
    // deleted, not just hidden.
    static QList<QPointer<Notification>> popups()
    {
        QList<QPointer<Notification>> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<Notification*>(w))
                if (popup->isVisible())
                    out << popup;
        return out;
    }

    QML::LoginWindow* readyLoginWindow() const { return TestSupport::readyLoginWindow(m_App); }

    // Signs in as alice by typing and pressing Sign In; returns the main window.
    QPointer<QML::MainWindow> signIn()
    {
        return TestSupport::signInByKeys(m_App, QStringLiteral("alice"), QStringLiteral("alice"));
    }

    // Plays "call-diverted" the way TAVO_SCENARIO files do.
    bool divertACall(int expected)
    {
        // A scenario that fails to parse logs its error and returns false. Otherwise it waits up
        // to 10 s for exactly expected visible notifications, so a surplus also fails.
        Vyx::Service::Scenario scenario(service());
        QString error;
        if (!scenario.parse(QStringLiteral("call-diverted sip:bob@demo.tavo\n"), &error)) {
            qWarning() << error;
            return false;
        }
        scenario.start();
        return QTest::qWaitFor([expected] { return popups().size() == expected; }, 10000);
    }

    Application* m_App;
    // A sign-out by the service ends with a blocking notice, answered from
    // the event loop as a person would.
    QTimer m_Answer;

private slots:
    void initTestCase()
    {
        // Polls every 20 ms for a visible, unanswered MessageWindow titled "Forced Logout" and
        // clicks its OK button. It fires only while the event loop runs, such as inside QTRY and
        // qWaitFor waits, and stays active for every test after initTestCase.
        connect(&m_Answer, &QTimer::timeout, this, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<Dialogs::MessageWindow*>(w);
                if (box && box->isVisible() && !box->isAnswered()
                    && box->windowTitle() == QLatin1String("Forced Logout")) {
                    if (QPushButton* ok = box->buttonBox()->button(QDialogButtonBox::Ok))
                        QTest::mouseClick(ok, Qt::LeftButton);
                }
            }
        });
        m_Answer.start(20);
        QVERIFY(m_App->initialize());
        QVERIFY(readyLoginWindow());
    }

    void cleanup()
    {
        // Waits until the service scheduler has nothing pending, so steps one test queued cannot
        // land in the next.
        QVERIFY(QTest::qWaitFor([this] { return service()->scheduler()->pendingCount() == 0; }, 10000));
    }

    void divertedCallShowsATextNotification()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(divertACall(1));
        QPointer<Notification> popup = popups().first();
        QCOMPARE(popup->text(), QStringLiteral("a call was diverted"));
        const QRect area = Utils::WindowManager::availableGeometry();
        // The notification's bottom-right corner sits 6 px left of and 8 px above the available
        // area's bottom-right corner.
        QCOMPARE(popup->geometry().bottomRight(), area.bottomRight() - QPoint(6, 8));
        // Drawn as a light box, not a black one.
        const QImage image = popup->grab().toImage();
        // Samples one pixel mid-width, 4 px above the bottom edge. A lightness above 200 (of 255)
        // means a light background.
        QVERIFY(image.pixelColor(image.width() / 2, image.height() - 4).lightness() > 200);

        // A second one stacks above it.
        QVERIFY(divertACall(2));
        const QList<QPointer<Notification>> both = popups();
        QCOMPARE(both.size(), 2);
        // Because popups() follows window-list order, the upper notification is whichever one is
        // not the first.
        const Notification* upper = both.at(0) == popup ? both.at(1) : both.at(0);
        // Stacked notifications keep a 3 px gap: the upper one's bottom is 3 px above the lower
        // one's top.
        QCOMPARE(upper->geometry().bottom(), popup->geometry().top() - 3);

        // Its close button takes it away; the other slides down.
        auto* close = popup->findChild<QWidget*>(QStringLiteral("notificationCloseButton"));
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        // Null means the notification was deleted, not merely hidden.
        QTRY_VERIFY(popup.isNull());
        QTRY_COMPARE(upper->geometry().bottomRight(), area.bottomRight() - QPoint(6, 8));

        // chooseMenuEntry must return an empty string here.
        QVERIFY(TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"),
                                             QStringLiteral("Sign Out"))
                    .isEmpty());
        QTRY_VERIFY(popups().isEmpty());
    }

    // Each row runs removedWhenTheSessionEnds once, followed by cleanup.
    void removedWhenTheSessionEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Sign Out button") << QStringLiteral("button");
        QTest::newRow("Ctrl+O") << QStringLiteral("keys");
        QTest::newRow("signed out by the service") << QStringLiteral("forced");
        QTest::newRow("connection lost") << QStringLiteral("lost");
    }

    void removedWhenTheSessionEnds()
    {
        QFETCH(QString, how);
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(divertACall(1));
        QVERIFY(divertACall(2));
        const QList<QPointer<Notification>> shown = popups();

        // Uses the string SIGNAL form; isValid confirms that the client has this signal.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        QVERIFY(closed.isValid());
        Vyx::Service::Script script(service());
        if (how == QLatin1String("button")) {
            QVERIFY(TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"),
                                                 QStringLiteral("Sign Out"))
                        .isEmpty());
        } else if (how == QLatin1String("keys")) {
            QVERIFY(TestSupport::activate(main));
            QTest::keyClick(main->view(), Qt::Key_O, Qt::ControlModifier);
        } else if (how == QLatin1String("forced")) {
            // The forced sign-out ends in the "Forced Logout" notice, which m_Answer clicks.
            QVERIFY(script.forceSignout() > 0);
        } else {
            // Covers "lost" and any other value of how.
            QVERIFY(script.dropConnection(false) > 0);
        }
        QTRY_COMPARE(closed.count(), 1);
        // Checks the notifications recorded before the sign-out, so each one must have been
        // deleted.
        for (const QPointer<Notification>& popup : shown)
            QTRY_VERIFY(popup.isNull());
        QVERIFY(popups().isEmpty());
        // Close what the lost connection left on screen.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
                box->close();
        QVERIFY(readyLoginWindow());
    }

    // Last: Exit ends the program.
    void removedAtExit()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(divertACall(1));
        QPointer<Notification> popup = popups().first();
        QVERIFY(TestSupport::activate(main));
        // Posted with a zero delay so that Ctrl+Q arrives inside the exec() call below, not before
        // the loop starts.
        QTimer::singleShot(0, m_App, [main] { QTest::keyClick(main->view(), Qt::Key_Q, Qt::ControlModifier); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // If Exit never ends the loop, this exits with 99 after 20 s so the comparison fails
        // instead of hanging.
        connect(&watchdog, &QTimer::timeout, m_App, [] { QCoreApplication::exit(99); });
        watchdog.start(20000);
        QCOMPARE(QApplication::exec(), 0);
        // Delivers the deleteLater deletions left queued when exec() returned, so the notification
        // can be destroyed and its QPointer cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(popup.isNull());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestNotificationsE2E>(argc, argv);
}

#include "tst_e2e_notifications.moc"
