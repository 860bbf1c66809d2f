// Where the running program's windows appear and how they stack, on a real
// X server with a window manager and a tray host (tests/with-window-manager.sh
// starts them): message boxes in the middle of the screen, on top as the user
// chose, other dialogs above the team-telephony window that stays on top,
// communications windows cascading in the middle of the screen, pop-ups clear
// of the tray's icon, and the login window back at its place after Sign Out.

#include "Dialogs/message_window.h"
#include "Utils/window_geometry.h"
#include "Widgets/Notifications/communication_notification.h"
#include "Widgets/window.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/about/about.h"
#include "libqml/components/blf_window/blf_window.h"
#include "libqml/components/callsettings/call_settings.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/presencerequest/presence_request_dialog.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Models/ChatModel.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Settings.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

using QML::CommsWindowAlerts;
using QML::CommunicationNotification;
using QML::CommunicationsWindow;

namespace {

// One property of an X window as a list of 32-bit values (window ids, atoms).
QList<quint32> windowProperty(quint32 window, const char* name, bool root = false)
{
    QList<quint32> values;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return values;
    }
    if (root) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        window = it.data->root;
    }
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, quint16(qstrlen(name)), name), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_ANY, 0, 4096), nullptr);
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                values.append(data[i]);
        }
        free(reply);
    }
    free(atom);
    xcb_disconnect(connection);
    return values;
}

quint32 atomOf(const char* name)
{
    quint32 value = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (connection && !xcb_connection_has_error(connection)) {
        xcb_intern_atom_reply_t* atom
            = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name), nullptr);
        if (atom)
            value = atom->atom;
        free(atom);
    }
    if (connection)
        xcb_disconnect(connection);
    return value;
}

// The window manager's stacking order of the managed windows, bottom first.
QList<quint32> stackingOrder()
{
    return windowProperty(0, "_NET_CLIENT_LIST_STACKING", true);
}

bool windowManagerRuns()
{
    return !windowProperty(0, "_NET_SUPPORTING_WM_CHECK", true).isEmpty();
}

// The X window that shows a widget now (a window whose flags changed may
// have a new one).
quint32 nativeWindow(const QWidget* window)
{
    return window->windowHandle() ? quint32(window->windowHandle()->winId()) : 0;
}

// Whether the window manager keeps the window in the layer above normal windows.
// Whether the window asks the task bar for attention (what Qt's alert sets).
bool demandsAttention(const QWidget* window)
{
    return windowProperty(nativeWindow(window), "_NET_WM_STATE").contains(atomOf("_NET_WM_STATE_DEMANDS_ATTENTION"));
}

bool keptAbove(const QWidget* window)
{
    return windowProperty(nativeWindow(window), "_NET_WM_STATE").contains(atomOf("_NET_WM_STATE_ABOVE"));
}

// Whether `upper` stacks above `lower` in the window manager's order.
bool stacksAbove(const QWidget* upper, const QWidget* lower)
{
    const QList<quint32> order = stackingOrder();
    const int up = order.indexOf(nativeWindow(upper));
    const int low = order.indexOf(nativeWindow(lower));
    return up >= 0 && low >= 0 && up > low;
}

// Whether a window's frame is centred on a rectangle: within a few pixels,
// or within half its decoration for a window placed before the window
// manager framed it (it cannot know the frame's size before).
bool centredOn(const QWidget* window, const QRect& owner)
{
    const QPoint d = window->frameGeometry().center() - owner.center();
    const QSize slack = (window->frameSize() - window->size()) / 2 + QSize(3, 3);
    return std::abs(d.x()) <= slack.width() && std::abs(d.y()) <= slack.height();
}

// Where a widget window (a message box) stands: made with the first size of
// every widget window, it is centred in the available area for that size, a
// window at least a third of the area wide and high; it keeps the place when
// its contents size it.
QPoint widgetWindowPlace(const QRect& area)
{
    Widgets::Window made(Utils::WindowContext(), false, false);
    const QSize first = made.frameSize();
    const int width = std::max(area.width() / 3, first.width());
    const int height = std::max(area.height() / 3, first.height());
    return QPoint((area.left() + area.right()) / 2 - width / 2, (area.top() + area.bottom()) / 2 - height / 2);
}

using TestSupport::clickInPage;

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

template <class T>
T* shownWindow(const QString& objectName = QString())
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(w))
            if (window->isVisible() && (objectName.isEmpty() || window->objectName() == objectName))
                return window;
    return nullptr;
}

} // namespace

class TestWindowPlacement : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestWindowPlacement(Application* app)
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

    // Signs alice in; the main window once its team-telephony window stands
    // beside it, shown and framed by the window manager.
    QPointer<QML::MainWindow> signIn()
    {
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, QStringLiteral("alice"), QStringLiteral("alice"));
        if (!main || !QTest::qWaitForWindowExposed(main))
            return nullptr;
        if (!QTest::qWaitFor([main] { return main && main->blfWindow() && main->blfWindow()->isVisible(); }))
            return nullptr;
        QWidget* lines = main->blfWindow();
        if (!QTest::qWaitForWindowExposed(lines) || !QTest::qWaitFor([lines] { return keptAbove(lines); }))
            return nullptr;
        // The window grows a row per watched line as the lines come: alice
        // watches five, at 26 pixels each. Windows placed clear of it are
        // placed once it has its size.
        if (!QTest::qWaitFor([lines] { return lines->height() >= 5 * 26; }))
            return nullptr;
        return main;
    }

    static QList<CommunicationNotification*> popups()
    {
        QList<CommunicationNotification*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<CommunicationNotification*>(w))
                if (popup->isVisible())
                    out << popup;
        return out;
    }

    static QList<CommunicationsWindow*> shownCommsWindows()
    {
        QList<CommunicationsWindow*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<CommunicationsWindow*>(w))
                if (window->isVisible())
                    out << window;
        return out;
    }

    // A chat from `from`, opened from its pop-up with a click; the window.
    QPointer<CommunicationsWindow> openChatFrom(const QString& from)
    {
        const QList<CommunicationsWindow*> before = shownCommsWindows();
        if (!run(QStringLiteral("message %1 \"Are you there?\"").arg(from)))
            return nullptr;
        CommunicationNotification* popup = nullptr;
        if (!QTest::qWaitFor([&popup] {
                popup = popups().value(0);
                return popup != nullptr;
            }))
            return nullptr;
        if (!QTest::qWaitForWindowExposed(popup)
            || !TestSupport::clickItem(popup, QStringLiteral("notificationArea")).isEmpty())
            return nullptr;
        CommunicationsWindow* opened = nullptr;
        (void)QTest::qWaitFor([&] {
            for (CommunicationsWindow* w : shownCommsWindows())
                if (!before.contains(w))
                    opened = w;
            return opened != nullptr;
        });
        return opened;
    }

    void signOutByKeys(QML::MainWindow* main)
    {
        QVERIFY(TestSupport::activate(main));
        QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !windowManagerRuns())
            QSKIP("needs an X server with a window manager (tst_e2e_window_placement_x11)");
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        closeQuestions();
        QVERIFY(serviceIdle());
        // A test that failed with the main window on top leaves no choice
        // behind for the next sign-in.
        if (m_App->mainWindow()) {
            Vyx::Settings user(Vyx::Settings::User);
            user.remove(QStringLiteral("mainWindow/alwaysontop"));
            user.save();
        }
        if (QPointer<QML::MainWindow> main = m_App->mainWindow())
            signOutByKeys(main);
    }

    // The first test: where the login window stood at start, it comes back
    // after a sign-in and Sign Out (Ctrl+O); and where the user moved it.
    void loginWindowComesBackToItsPlace_data()
    {
        QTest::addColumn<bool>("movedByTheUser");
        QTest::newRow("where it started") << false;
        QTest::newRow("where the user moved it") << true;
    }

    void loginWindowComesBackToItsPlace()
    {
        QFETCH(bool, movedByTheUser);
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QVERIFY(QTest::qWaitForWindowExposed(login));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        if (movedByTheUser) {
            login->move(area.topLeft() + QPoint(60, 40));
            QTRY_COMPARE(login->pos(), area.topLeft() + QPoint(60, 40));
        } else {
            // At the first start: in the middle of the screen.
            QVERIFY2(centredOn(login, area), qPrintable(describe(login->frameGeometry())));
        }
        const QPoint before = login->pos();
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        signOutByKeys(main);
        QML::LoginWindow* again = TestSupport::readyLoginWindow(m_App);
        QVERIFY(again);
        QVERIFY(QTest::qWaitForWindowExposed(again));
        QTRY_COMPARE(again->pos(), before);
    }

    // A wrong password: the "Invalid User" box in the middle of the screen,
    // wherever the login window stands.
    void wrongPasswordBoxInTheMiddleOfTheScreen()
    {
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        // Away from the middle of the screen, with room for the box around it.
        const QPoint place = QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(200, 60);
        login->move(place);
        QTRY_COMPARE(login->pos(), place);
        TestSupport::typeInto(login->view(), QStringLiteral("usernameCombo"), QStringLiteral("alice"));
        QTest::keyClick(login->view(), Qt::Key_Tab);
        TestSupport::typeInto(login->view(), QStringLiteral("passwordField"), QStringLiteral("not-alice"));
        QVERIFY(TestSupport::clickItem(login->view(), QStringLiteral("signInButton")).isEmpty());
        QPointer<Dialogs::MessageWindow> box;
        QTRY_VERIFY((box = shownWindow<Dialogs::MessageWindow>(QStringLiteral("sessionErrorMessage"))));
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(box->windowTitle(), QStringLiteral("Invalid User"));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_COMPARE(box->pos(), widgetWindowPlace(area));
        QVERIFY2(area.contains(box->frameGeometry()), qPrintable(describe(box->frameGeometry())));
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(box.isNull() || !box->isVisible());
    }

    // The team-telephony window keeps its defaults (shown, on top); the
    // presence request comes over the main window and above it.
    void presenceRequestOverTheMainWindowAboveTheLines()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QWidget* lines = main->blfWindow();
        QVERIFY(lines->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(run(QStringLiteral("presence-request sip:zoe@elsewhere.example \"Zoe Zimmer\"")));
        QPointer<QML::PresenceRequestDialog> request;
        QTRY_VERIFY((request = shownWindow<QML::PresenceRequestDialog>()));
        QVERIFY(QTest::qWaitForWindowExposed(request));
        QTRY_VERIFY2(centredOn(request, main->frameGeometry()),
                     qPrintable(describe(request->frameGeometry()) + " over " + describe(main->frameGeometry())));
        QTRY_VERIFY(stacksAbove(request, lines));
        // Declined with its button, once the request's row is there, it goes.
        QTRY_VERIFY(TestSupport::findItem(request->view(), QStringLiteral("declineButton_0")));
        PRESS(request->view(), "declineButton_0");
        QTRY_VERIFY(!request->isVisible());
    }

    // A second call answered from its pop-up during the first: the "Confirm
    // Call" box comes up in the middle of the screen, on top of every window
    // as the user chose (Window > Always on Top in the main window), the
    // team-telephony window among them; otherwise still above the
    // team-telephony window, which stays on top by default, also where the
    // user moved that window over the middle of the screen. No leaves the
    // first call as it is.
    void messageBoxOnTopAsTheUserChose_data()
    {
        QTest::addColumn<bool>("mainWindowOnTop");
        QTest::newRow("the user keeps the main window on top") << true;
        QTest::newRow("no window kept on top by the user") << false;
        QTest::newRow("the lines moved over the box") << false;
    }

    void messageBoxOnTopAsTheUserChose()
    {
        QFETCH(bool, mainWindowOnTop);
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QWidget* lines = main->blfWindow();
        if (mainWindowOnTop) {
            QVERIFY(TestSupport::activate(main));
            CHOOSE(TestSupport::menuBarOf(main), "Window", "Always on Top");
            QTRY_VERIFY(main->isAlwaysOnTop());
        }
        QVERIFY(run(QStringLiteral("incoming-call sip:bob@demo.tavo")));
        QPointer<CommunicationNotification> first;
        QTRY_VERIFY((first = popups().value(0)));
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QVERIFY(TestSupport::clickItem(first, QStringLiteral("audioButton")).isEmpty());
        QTRY_COMPARE(shownCommsWindows().size(), 1);
        QVERIFY(run(QStringLiteral("incoming-call sip:carol@demo.tavo")));
        QPointer<CommunicationNotification> second;
        QTRY_VERIFY((second = popups().value(0)));
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QVERIFY(TestSupport::clickItem(second, QStringLiteral("audioButton")).isEmpty());
        QPointer<Dialogs::MessageWindow> box;
        QTRY_VERIFY((box = shownWindow<Dialogs::MessageWindow>()));
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(box->windowTitle(), QStringLiteral("Confirm Call"));
        QTRY_COMPARE(box->pos(), widgetWindowPlace(QGuiApplication::primaryScreen()->availableGeometry()));
        if (mainWindowOnTop)
            QTRY_VERIFY(keptAbove(box));
        if (QTest::currentDataTag() == QByteArrayLiteral("the lines moved over the box")) {
            // The user drags the team-telephony window over the question.
            const QPoint middle = box->frameGeometry().center();
            lines->move(middle - QPoint(lines->width() / 2, lines->height() / 2));
            QTRY_VERIFY(lines->frameGeometry().contains(middle));
        }
        QTRY_VERIFY2(stacksAbove(box, lines),
                     qPrintable(describe(box->frameGeometry()) + " under " + describe(lines->frameGeometry())));
        QVERIFY(lines->isVisible());
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::No), Qt::LeftButton);
        QTRY_VERIFY(box.isNull() || !box->isVisible());
        if (mainWindowOnTop) {
            QVERIFY(TestSupport::activate(main));
            CHOOSE(TestSupport::menuBarOf(main), "Window", "Always on Top");
            QTRY_VERIFY(!main->isAlwaysOnTop());
        }
    }

    // Help > About from the main window's menu bar: over the main window,
    // above the team-telephony window.
    void aboutOverTheMainWindowAboveTheLines()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QWidget* lines = main->blfWindow();
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "Help", "About Ardel Telvano");
        QPointer<QML::About> about;
        QTRY_VERIFY((about = shownWindow<QML::About>()));
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QTRY_VERIFY2(centredOn(about, main->frameGeometry()),
                     qPrintable(describe(about->frameGeometry()) + " over " + describe(main->frameGeometry())));
        QTRY_VERIFY(stacksAbove(about, lines));
        PRESS(about->view(), "okButton");
        QTRY_VERIFY(about.isNull() || !about->isVisible());
    }

    // Windows the user opens while the team-telephony window stays on top
    // come up above it: the Call Settings window from the Calls menu, and
    // the folder chooser of a file accepted in a chat.
    void openedWindowsAboveTheLines_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Calls > Call Settings...") << "call settings";
        QTest::newRow("a file accepted in a chat") << "file in a chat";
    }

    void openedWindowsAboveTheLines()
    {
        QFETCH(QString, how);
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QWidget* lines = main->blfWindow();
        QPointer<QWidget> opened;
        if (how == QLatin1String("call settings")) {
            QVERIFY(TestSupport::activate(main));
            CHOOSE(TestSupport::menuBarOf(main), "Calls", "Call Settings...");
            QTRY_VERIFY((opened = shownWindow<QML::CallSettings>()));
        } else {
            QPointer<CommunicationsWindow> window = openChatFrom(QStringLiteral("sip:bob@demo.tavo"));
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
            QVERIFY(chat);
            QVERIFY(play(QStringLiteral("@alice offer-file bob \"notes.txt\" 2000\n")));
            const QString acceptShown = QStringLiteral("document.querySelectorAll('.ft_buttons').length");
            QTRY_COMPARE(TestSupport::inChatPage(chat, acceptShown).toInt(), 1);
            const QString accepted = clickInPage(chat, QStringLiteral("Accept"));
            QVERIFY2(accepted.isEmpty(), qPrintable(accepted));
            QTRY_VERIFY((opened = shownWindow<QFileDialog>(QStringLiteral("saveFolderChooser"))));
        }
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        QTRY_VERIFY(stacksAbove(opened, lines));
        opened->close();
        QTRY_VERIFY(opened.isNull() || !opened->isVisible());
    }

    // Two chats opened from their pop-ups: each window in the screen, the
    // second cascaded 20 pixels right of and below the first; the chat's Send
    // File dialog comes above the team-telephony window.
    void chatWindowsCascade()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QWidget* lines = main->blfWindow();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QPointer<CommunicationsWindow> first = openChatFrom(QStringLiteral("sip:bob@demo.tavo"));
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QPointer<CommunicationsWindow> second = openChatFrom(QStringLiteral("sip:frank@demo.tavo"));
        QVERIFY(second);
        QVERIFY(second != first);
        QVERIFY(QTest::qWaitForWindowExposed(second));
        for (CommunicationsWindow* window : {first.data(), second.data()}) {
            QTRY_VERIFY(window->frameSize() != window->size());
            QVERIFY2(area.contains(window->frameGeometry()), qPrintable(describe(window->frameGeometry())));
        }
        // The second one found the first at its own starting place: it steps
        // 20 pixels right and down, its title bar below the first one's.
        QTRY_COMPARE(second->frameGeometry().topLeft() - first->frameGeometry().topLeft(), QPoint(20, 20));

        // Send File... opens the file dialog above the lines that stay on top.
        QQuickWidget* chat = second->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        PRESS(chat, "sendFileButton");
        QPointer<QFileDialog> chooser;
        QTRY_VERIFY((chooser = shownWindow<QFileDialog>()));
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QTRY_VERIFY(stacksAbove(chooser, lines));
        QTest::keyClick(chooser, Qt::Key_Escape);
        QTRY_VERIFY(chooser.isNull() || !chooser->isVisible());
    }

    // A call's window grows from its first, empty size to the call's while
    // the window manager frames it: it stays where it was placed, its title
    // bar on the screen, whether the call was placed from a contact's menu
    // or answered from its pop-up.
    void callWindowOpensWithItsTitleBarOnScreen_data()
    {
        QTest::addColumn<bool>("placed");
        QTest::newRow("placed from the contact menu") << true;
        QTest::newRow("answered from the pop-up") << false;
    }

    void callWindowOpensWithItsTitleBarOnScreen()
    {
        QFETCH(bool, placed);
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        if (placed) {
            QString bob;
            QTRY_VERIFY(!(bob =
                              [&main] {
                                  for (int row = 0; row < 30; ++row) {
                                      const QString name = QStringLiteral("contactRow%1").arg(row);
                                      QQuickItem* item = TestSupport::findItem(main->view(), name);
                                      QQuickItem* text
                                          = item ? TestSupport::findVisualChild(item, QStringLiteral("contactName"))
                                                 : nullptr;
                                      if (text && text->property("text").toString() == QLatin1String("Bob Baker"))
                                          return name;
                                  }
                                  return QString();
                              }())
                             .isEmpty());
            QVERIFY(TestSupport::activate(main));
            const QString problem = TestSupport::chooseFromItemMenu(main->view(), bob, QStringLiteral("contactMenu"),
                                                                    QStringLiteral("Call"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        } else {
            QVERIFY(run(QStringLiteral("incoming-call sip:bob@demo.tavo")));
            CommunicationNotification* popup = nullptr;
            QTRY_VERIFY((popup = popups().value(0)) != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(popup));
            QVERIFY(TestSupport::clickItem(popup, QStringLiteral("audioButton")).isEmpty());
        }
        QPointer<CommunicationsWindow> window;
        QTRY_VERIFY((window = shownCommsWindows().value(0)) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Bob's demo profile answers an outgoing call after 3 s.
        QTRY_VERIFY_WITH_TIMEOUT(window && window->stateText() == QLatin1String("In call"), 15000);
        // The window manager frames the window in its own time: under load,
        // seconds after the window is shown.
        QTRY_VERIFY_WITH_TIMEOUT(window->frameSize() != window->size(), 20000);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_VERIFY2(area.contains(window->frameGeometry()),
                     qPrintable(describe(window->frameGeometry()) + " is not inside " + describe(area)));
        QVERIFY2(
            window->geometry().top() > window->frameGeometry().top(),
            qPrintable(describe(window->frameGeometry()) + " has no title bar above " + describe(window->geometry())));
    }

    // A share that bob starts in his chat with alice: the chat window makes
    // room for it by growing away from the main window, and stays on the
    // screen; whether alice looks at the window or at the main window.
    void sharedChatWindowGrowsAwayFromTheMainWindow_data()
    {
        QTest::addColumn<bool>("lookingAtIt");
        QTest::newRow("looking at it") << true;
        QTest::newRow("looking at the main window") << false;
    }

    void sharedChatWindowGrowsAwayFromTheMainWindow()
    {
        QFETCH(bool, lookingAtIt);
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QPointer<CommunicationsWindow> window = openChatFrom(QStringLiteral("sip:bob@demo.tavo"));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The user drags the window beside the main window, against the
        // screen's left edge.
        // (Under load the window manager's answer to the window's first
        // placement can come after the move, and the window reads the old
        // place for a moment: its side is where the user put it.)
        const QPoint target(area.left(), main->frameGeometry().top());
        window->move(target);
        QTRY_COMPARE(window->frameGeometry().topLeft(), target);
        QTRY_VERIFY(!window->frameGeometry().intersects(main->frameGeometry()));
        QVERIFY(TestSupport::activate(lookingAtIt ? static_cast<QWidget*>(window.data()) : main.data()));
        const QRect before = window->frameGeometry();
        QVERIFY(run(QStringLiteral("share sip:bob@demo.tavo")));
        QML::View* pane = window->views()->pane(QStringLiteral("WebCollabWidget"));
        QVERIFY(pane);
        QTRY_VERIFY(TestSupport::findItem(pane, QStringLiteral("shareViewer")));
        QTRY_VERIFY(pane->isVisible() && pane->height() > 0);
        // The pane makes the window wider than it was.
        QTRY_VERIFY(window->minimumWidth() > before.width());
        QTRY_VERIFY(window->isMaximized() || window->frameGeometry().width() >= window->minimumWidth());
        if (lookingAtIt) {
            // In front of the user, it takes the screen for the share.
            QTRY_VERIFY(window->isMaximized());
            // (The window manager hides a maximized frame's border past the
            // screen's edge: the window's own rectangle is what shows.)
            QTRY_VERIFY2(area.contains(window->geometry()), qPrintable(describe(window->geometry())));
            return;
        }
        // Behind, it grows on its side of the main window, inside the
        // screen, covering the main window only where the screen is too
        // narrow for it beside it: then it stands against the far edge.
        const QRect mainFrame = main->frameGeometry();
        const bool onTheRight = target.x() > mainFrame.center().x();
        const auto grownAway = [&] {
            const QRect now = window->frameGeometry();
            if (!area.contains(now) || (now.center().x() > mainFrame.center().x()) != onTheRight)
                return false;
            if (!now.intersects(mainFrame))
                return true;
            return onTheRight ? now.right() >= area.right() - 1 : now.left() <= area.left() + 1;
        };
        QTRY_VERIFY2(grownAway(), qPrintable(describe(before) + " grew to " + describe(window->frameGeometry())
                                             + " beside the main window " + describe(mainFrame)));
    }

    // A chat message to a window the user is not looking at: its task-bar
    // entry asks for attention, and a title that changes meanwhile waits
    // (the window manager keeps the old one) until the user comes back;
    // coming back reads the messages, shows the new title and stops asking.
    void inactiveChatWindowFlashesAndHoldsItsTitle()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QPointer<CommunicationsWindow> window = openChatFrom(QStringLiteral("sip:bob@demo.tavo"));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(TestSupport::activate(window));
        Vyx::Controllers::ChatInterface* chat = window->getSession() ? window->getSession()->getChat() : nullptr;
        QVERIFY(chat && chat->getChatModel());
        QPointer<Vyx::Models::ChatModel> model = chat->getChatModel();
        QTRY_COMPARE(model->unreadCount(), 0);
        QVERIFY(!demandsAttention(window));
        const QString before = window->windowTitle();
        QVERIFY(!before.isEmpty());

        // The user turns to the main window; bob writes again.
        QVERIFY(TestSupport::activate(main));
        QTRY_VERIFY(!window->isActiveWindow());
        QVERIFY(run(QStringLiteral("message sip:bob@demo.tavo \"Still there?\"")));
        QTRY_COMPARE(model->unreadCount(), 1);
        QTRY_VERIFY(window->alerts()->alerted());
        // The window manager answers through the X server: it may take a
        // while on a loaded machine.
        QTRY_VERIFY2_WITH_TIMEOUT(demandsAttention(window), "the task-bar entry does not ask for attention", 20000);
        QVERIFY(window->alerts()->mask() & CommsWindowAlerts::MessageAlert);

        // Bob goes away: the window's title would change; it waits.
        QSignalSpy titleSpy(window.data(), &QML::Window::windowTitle2Changed);
        QVERIFY(run(QStringLiteral("presence bob 5")));
        QTRY_VERIFY(window->windowTitle2() != before);
        const QString waiting = window->windowTitle2();
        QVERIFY(!titleSpy.isEmpty());
        QCOMPARE(window->windowTitle(), before);
        QCOMPARE(window->windowIconText(), before);
        QVERIFY(demandsAttention(window));
        QVERIFY(!window->isActiveWindow());

        // The user clicks into the window's chat line.
        QVERIFY(TestSupport::clickItem(window->views()->pane(QStringLiteral("ChatWidget")), QStringLiteral("chatInput"))
                    .isEmpty());
        QTRY_VERIFY(window->isActiveWindow());
        QTRY_COMPARE(window->windowTitle(), waiting);
        QCOMPARE(window->windowTitle2(), waiting);
        QCOMPARE(model->unreadCount(), 0);
        QVERIFY(!window->alerts()->alerted());
        QCOMPARE(window->alerts()->mask(), 0);
        QTRY_VERIFY2(!demandsAttention(window), "the task-bar entry still asks for attention");

        // An active window takes a new title at once and asks for nothing.
        QVERIFY(run(QStringLiteral("message sip:bob@demo.tavo \"Good.\"")));
        QTRY_COMPARE(model->unreadCount(), 0);
        QVERIFY(run(QStringLiteral("presence bob 10")));
        QTRY_VERIFY(window->windowTitle() != waiting);
        QCOMPARE(window->windowTitle2(), window->windowTitle());
        QVERIFY(!window->alerts()->alerted());
        QVERIFY(!demandsAttention(window));
    }

    // The user answers a call on another device while the program's
    // windows are behind others: the call's window comes to the front.
    void callActiveElsewhereBringsItsWindowForward()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(run(QStringLiteral("incoming-call sip:bob@demo.tavo")));
        CommunicationNotification* popup = nullptr;
        QTRY_VERIFY((popup = popups().value(0)) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QVERIFY(TestSupport::clickItem(popup, QStringLiteral("audioButton")).isEmpty());
        QPointer<CommunicationsWindow> window;
        QTRY_VERIFY((window = shownCommsWindows().value(0)) != nullptr);
        QTRY_COMPARE(window->stateText(), QStringLiteral("In call"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QString call = window->getSession()->getCall()->objectId();

        QVERIFY(TestSupport::activate(main));
        QTRY_VERIFY(!window->isActiveWindow());
        QVERIFY(run(QStringLiteral("background-activate ") + call));
        QTRY_VERIFY(window->isActiveWindow());
        // (The focus can come before the window manager's restacking, which
        // a loaded machine delays.)
        QTRY_VERIFY_WITH_TIMEOUT(stacksAbove(window, main), 15000);
        // A call that is not there: nothing moves, nothing breaks.
        QVERIFY(TestSupport::activate(main));
        run(QStringLiteral("background-activate call-999999"));
        QVERIFY(serviceIdle());
        QVERIFY(main->isActiveWindow());
    }

    // A text pop-up (a diverted call) with the tray's icon in the bottom
    // right corner of a screen whose panel reserves no strip: clear of it.
    void popUpsKeepClearOfTheTray()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QSystemTrayIcon* tray = nullptr;
        for (QSystemTrayIcon* icon : m_App->findChildren<QSystemTrayIcon*>())
            tray = icon;
        if (!tray || !QTest::qWaitFor([tray] { return tray->geometry().isValid(); }))
            QSKIP("no tray host reports the icon's place");
        const QRect icon = tray->geometry();
        QVERIFY(run(QStringLiteral("call-diverted sip:bob@demo.tavo")));
        QWidget* popup = nullptr;
        QTRY_VERIFY((popup = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("Widgets::Notifications::Notification") && w->isVisible())
                    return w;
            return static_cast<QWidget*>(nullptr);
        }()));
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QVERIFY2(!popup->frameGeometry().intersects(icon),
                 qPrintable(describe(popup->frameGeometry()) + " covers the tray's icon " + describe(icon)));
        QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(popup->frameGeometry()));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestWindowPlacement>(argc, argv);
}

#include "tst_e2e_window_placement.moc"
