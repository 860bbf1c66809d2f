// The program under the X server's own pointer, on a desktop with a window
// manager and a tray host (tests/with-window-manager.sh): the pointer moves
// and clicks through the server (TestSupport::XPointer), so what a person
// meets is what the test meets. The sub-menus of the Conversations menu's
// active communications open when the pointer rests on them, as every other
// sub-menu does; a call that comes in while the user works in a call's
// window shows its pop-up on top, whose Audio answers it.

#include "Dialogs/message_window.h"
#include "Widgets/Notifications/communication_notification.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"
#include "x_pointer.h"

#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtTest>

using QML::CommunicationNotification;
using QML::CommunicationsWindow;

namespace {

QList<CommunicationNotification*> popups()
{
    QList<CommunicationNotification*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<CommunicationNotification*>(w))
            if (popup->isVisible())
                out << popup;
    return out;
}

QList<CommunicationsWindow*> shownCommsWindows()
{
    QList<CommunicationsWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<CommunicationsWindow*>(w))
            if (window->isVisible())
                out << window;
    return out;
}

QList<QMenu*> shownMenus()
{
    QList<QMenu*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w))
            if (menu->isVisible())
                out << menu;
    return out;
}

// The entry of a menu whose text (without "&") holds `text`.
QAction* entryOf(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->isVisible() && action->text().remove(QLatin1Char('&')).contains(text))
            return action;
    return nullptr;
}

// The centre of a menu's entry on the screen.
QPoint centreOf(const QMenu* menu, QAction* entry)
{
    return menu->mapToGlobal(menu->actionGeometry(entry).center());
}

} // namespace

class TestRealPointer : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestRealPointer(Application* app)
        : ProgramTest(app)
    {}

private:
    bool run(const QString& line)
    {
        QString error;
        const bool ok = Vyx::Service::Script(service()).run(line, nullptr, &error);
        if (!ok)
            qWarning() << error;
        return ok;
    }

    QPointer<QML::MainWindow> signIn()
    {
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, QStringLiteral("alice"), QStringLiteral("alice"));
        if (!main || !QTest::qWaitForWindowExposed(main))
            return nullptr;
        return main;
    }

    // The window comes forward as a person brings it: a click on its title
    // bar (the window manager gives the focus to what the user clicks).
    bool bringForward(QWidget* window)
    {
        if (window->isActiveWindow())
            return true;
        const QRect frame = window->frameGeometry();
        const int titleBar = window->geometry().top() - frame.top();
        if (titleBar <= 0)
            return TestSupport::activate(window);
        // The title bar is the window manager's: the program does not hear
        // the pointer there.
        m_Pointer->glideTo(QPoint(frame.center().x(), frame.top() + titleBar / 2), 8, 100);
        m_Pointer->click();
        return QTest::qWaitForWindowActive(window);
    }

    // A real click on the centre of a rendered item of a view.
    QString clickWithThePointer(QQuickWidget* view, const QString& name)
    {
        QPointer<QQuickItem> item = TestSupport::findItem(view, name);
        QPoint centre;
        QString problem = TestSupport::settle(view, item, &centre);
        if (problem.isEmpty())
            problem = TestSupport::clickable(view, item);
        if (!problem.isEmpty())
            return name + QStringLiteral(": ") + problem;
        if (!m_Pointer->glideTo(view->mapToGlobal(centre)))
            return name + QStringLiteral(": the pointer does not reach it (something covers it)");
        m_Pointer->click();
        return QString();
    }

    // The call with bob answered from its pop-up with the pointer; its
    // window, in call.
    QPointer<CommunicationsWindow> callWithBob()
    {
        if (!run(QStringLiteral("incoming-call sip:bob@demo.tavo")))
            return nullptr;
        CommunicationNotification* popup = nullptr;
        if (!QTest::qWaitFor([&popup] { return (popup = popups().value(0)) != nullptr; }, 10000)
            || !QTest::qWaitForWindowExposed(popup))
            return nullptr;
        const QString problem = clickWithThePointer(popup, QStringLiteral("audioButton"));
        if (!problem.isEmpty()) {
            qWarning() << problem;
            return nullptr;
        }
        QPointer<CommunicationsWindow> window;
        if (!QTest::qWaitFor(
                [&window] {
                    window = shownCommsWindows().value(0);
                    return window && window->stateText() == QLatin1String("In call");
                },
                10000))
            return nullptr;
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (tst_e2e_real_pointer_x11)");
        m_Pointer.reset(new TestSupport::XPointer);
        if (!m_Pointer->isReady())
            QSKIP("no X server with the XTEST extension to drive the pointer");
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        for (QMenu* menu : shownMenus())
            menu->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w); box && box->isVisible())
                box->close();
        QVERIFY(QTest::qWaitFor([this] { return service()->scheduler()->pendingCount() == 0; }, 10000));
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            QVERIFY(bringForward(main));
            QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
            QTRY_VERIFY(m_App->mainWindow().isNull());
            QVERIFY(TestSupport::readyLoginWindow(m_App));
        }
    }

    void cleanupTestCase() { m_Pointer.reset(); }

    // Conversations > the window of a chat or of a call: the pointer rests
    // on the entry and its sub-menu opens, without a click; inside it, the
    // pointer rests on "Sharing" and that opens too. The second time the
    // menu opens, the same.
    void activeCommunicationOpensOnRest_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("nested");
        QTest::newRow("a chat") << QStringLiteral("message sip:bob@demo.tavo \"Are you there?\"")
                                << QStringLiteral("Sharing");
        QTest::newRow("a call") << QStringLiteral("incoming-call sip:bob@demo.tavo") << QStringLiteral("Transfer To");
    }

    void activeCommunicationOpensOnRest()
    {
        QFETCH(QString, line);
        QFETCH(QString, nested);
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        if (line.startsWith(QLatin1String("incoming-call"))) {
            QVERIFY(callWithBob());
        } else {
            QVERIFY(run(line));
            CommunicationNotification* popup = nullptr;
            QTRY_VERIFY((popup = popups().value(0)) != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(popup));
            const QString problem = clickWithThePointer(popup, QStringLiteral("notificationArea"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QTRY_VERIFY(!shownCommsWindows().isEmpty());
        }
        QMenuBar* bar = TestSupport::menuBarOf(main);
        QMenu* conversations = TestSupport::barMenu(bar, QStringLiteral("Conversations"));
        QVERIFY(conversations);
        QTRY_VERIFY(entryOf(conversations, QStringLiteral("Bob Baker")));

        for (int time = 1; time <= 2; ++time) {
            QVERIFY(bringForward(main));
            QVERIFY(m_Pointer->glideTo(bar->mapToGlobal(bar->actionGeometry(conversations->menuAction()).center())));
            m_Pointer->click();
            QTRY_VERIFY(conversations->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(conversations));
            QAction* entry = entryOf(conversations, QStringLiteral("Bob Baker"));
            QVERIFY(entry && entry->menu());
            QMenu* sub = entry->menu();
            QVERIFY(m_Pointer->glideTo(centreOf(conversations, entry)));
            // Resting there: no click.
            QTRY_VERIFY2(sub->isVisible(),
                         qPrintable(QStringLiteral("time %1: %2 did not open on rest").arg(time).arg(entry->text())));
            QCOMPARE(conversations->activeAction(), entry);
            QVERIFY(QTest::qWaitForWindowExposed(sub));

            QAction* inner = entryOf(sub, nested);
            QVERIFY2(inner && inner->menu(), qPrintable(TestSupport::menuEntries(sub).join(QLatin1Char('|'))));
            // Across into the sub-menu along the entry's row, then down to
            // the nested entry.
            QVERIFY(m_Pointer->glideTo(
                QPoint(sub->mapToGlobal(QPoint(sub->width() / 2, 0)).x(), centreOf(conversations, entry).y())));
            QVERIFY(m_Pointer->glideTo(centreOf(sub, inner)));
            QTRY_VERIFY2(inner->menu()->isVisible(),
                         qPrintable(QStringLiteral("time %1: %2 did not open on rest").arg(time).arg(nested)));

            QTest::keyClick(inner->menu(), Qt::Key_Escape);
            QTest::keyClick(sub, Qt::Key_Escape);
            QTest::keyClick(conversations, Qt::Key_Escape);
            QTRY_VERIFY(shownMenus().isEmpty());
        }
    }

    // While the user works in a call's window (the pointer on it, the window
    // active), a second call comes in: its pop-up shows on top of the
    // window, and Audio, clicked with the pointer, asks "Confirm Call"; Yes
    // holds bob and takes carol's call.
    void secondCallShowsItsPopUpOnTop_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("a call waiting") << QStringLiteral("call-waiting carol");
        QTest::newRow("an incoming call") << QStringLiteral("incoming-call sip:carol@demo.tavo");
    }

    void secondCallShowsItsPopUpOnTop()
    {
        QFETCH(QString, line);
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QPointer<CommunicationsWindow> bob = callWithBob();
        QVERIFY(bob);
        QVERIFY(m_Pointer->glideTo(bob->mapToGlobal(bob->rect().center())));
        m_Pointer->click();
        QTRY_VERIFY(bob->isActiveWindow());

        QVERIFY(run(line));
        QPointer<CommunicationNotification> popup;
        QTRY_VERIFY((popup = popups().value(0)) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // Its document lays out once shown, and the stack is laid out again
        // (after a slide, when another pop-up just closed).
        QTRY_VERIFY2(QGuiApplication::primaryScreen()->geometry().contains(popup->frameGeometry()),
                     "the pop-up is not on the screen");
        // The row of the strip comes as well.
        QTRY_VERIFY(TestSupport::findItem(main->view(), QStringLiteral("activeComm1")));

        const QString problem = clickWithThePointer(popup, QStringLiteral("audioButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QPointer<Dialogs::MessageWindow> box;
        QTRY_VERIFY(([&box] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<Dialogs::MessageWindow*>(w); shown && shown->isVisible())
                    box = shown;
            return box != nullptr;
        }()));
        QCOMPARE(box->windowTitle(), QStringLiteral("Confirm Call"));
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QPushButton* yes = qobject_cast<QPushButton*>(box->buttonBox()->button(QDialogButtonBox::Yes));
        QVERIFY(yes);
        QVERIFY(m_Pointer->glideTo(yes->mapToGlobal(yes->rect().center())));
        m_Pointer->click();
        QTRY_VERIFY(box.isNull() || !box->isVisible());
        QTRY_COMPARE(bob->stateText(), QStringLiteral("On hold"));
        CommunicationsWindow* carol = nullptr;
        QTRY_VERIFY(([&carol, &bob] {
            for (CommunicationsWindow* w : shownCommsWindows())
                if (w != bob && w->stateText() == QLatin1String("In call"))
                    carol = w;
            return carol != nullptr;
        }()));
    }

    // A call's or a chat's window where the program puts it, with the
    // tray's icon in the bottom-right corner of a screen whose tray host
    // reserves no strip: the footer's Options button lies inside the
    // screen's available area and clear of the icon, and the pointer
    // presses it: its menu opens.
    void optionsButtonClearOfTheTray_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("a call") << QStringLiteral("incoming-call sip:bob@demo.tavo");
        QTest::newRow("a chat") << QStringLiteral("message sip:bob@demo.tavo \"Are you there?\"");
    }

    void optionsButtonClearOfTheTray()
    {
        QFETCH(QString, line);
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QSystemTrayIcon* tray = nullptr;
        for (QSystemTrayIcon* icon : m_App->findChildren<QSystemTrayIcon*>())
            tray = icon;
        if (!tray || !QTest::qWaitFor([tray] { return tray->geometry().isValid(); }))
            QSKIP("no tray host reports the icon's place");
        QPointer<CommunicationsWindow> window;
        if (line.startsWith(QLatin1String("incoming-call"))) {
            window = callWithBob();
        } else {
            QVERIFY(run(line));
            CommunicationNotification* popup = nullptr;
            QTRY_VERIFY((popup = popups().value(0)) != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(popup));
            const QString problem = clickWithThePointer(popup, QStringLiteral("notificationArea"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QTRY_VERIFY((window = shownCommsWindows().value(0)) != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        QVERIFY(window);
        QQuickWidget* footer = window->views()->pane(QStringLiteral("Footer"));
        QVERIFY(footer);
        QPointer<QQuickItem> options = TestSupport::findItem(footer, QStringLiteral("footerOptionsButton"));
        QVERIFY(options);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect icon = tray->geometry();
        const auto onScreen = [&] {
            if (!options || !options->isVisible())
                return QRect();
            const QRectF inView = options->mapRectToScene(QRectF(0, 0, options->width(), options->height()));
            return QRect(footer->mapToGlobal(inView.topLeft().toPoint()), inView.size().toSize());
        };
        const auto where = [&] {
            return QStringLiteral("Options at %1,%2 %3x%4, the window at %5,%6 %7x%8, the icon at %9,%10 %11x%12")
                .arg(onScreen().x())
                .arg(onScreen().y())
                .arg(onScreen().width())
                .arg(onScreen().height())
                .arg(window->frameGeometry().x())
                .arg(window->frameGeometry().y())
                .arg(window->frameGeometry().width())
                .arg(window->frameGeometry().height())
                .arg(icon.x())
                .arg(icon.y())
                .arg(icon.width())
                .arg(icon.height());
        };
        // The window takes its place once its document laid it out.
        QTRY_VERIFY2(area.contains(onScreen()) && !onScreen().intersects(icon), qPrintable(where()));
        QVERIFY2(area.contains(window->frameGeometry()), qPrintable(where()));

        QVERIFY(bringForward(window));
        const QString problem = clickWithThePointer(footer, QStringLiteral("footerOptionsButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral("; ") + where()));
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(shownMenus().isEmpty());
    }

private:
    QScopedPointer<TestSupport::XPointer> m_Pointer;
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestRealPointer>(argc, argv);
}

#include "tst_e2e_real_pointer.moc"
