// Writing in the chat pane of the running program, alice in the program and
// bob on his own client of the same service: Enter sends, Shift+Enter breaks
// the line, bob sees alice typing until 10 s after her last key (on a driven
// clock), and alice's typing line shows bob typing as plain text.

#include "application/application.h"
#include "Dialogs/message_window.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/items/qml_tool_tip.h"
#include "Widgets/Notifications/communication_notification.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>

#include <Vyx/Data/FTAdapter.h>
#include <Vyx/Models/ChatModel.h>

#include <QAnimationDriver>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include "demo_credentials.h"
#include "driven_clock.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

using QML::CommunicationNotification;
using QML::CommunicationsWindow;
using Vyx::Controllers::ChatInterface;

namespace {

using TestSupport::DrivenClock;

} // namespace

class TestChatComposeE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestChatComposeE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    // Bob writes to alice; alice opens the chat from its pop-up. Her window,
    // and bob's chat in *bobChat.
    QPointer<CommunicationsWindow> chatFromBob(QPointer<ChatInterface>* bobChat)
    {
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        if (!bob)
            return nullptr;
        Vyx::Controllers::CommsSessionController* comms = bob->commsSessionController();
        comms->createChat(QStringLiteral("sip:alice@demo.tavo"), QStringLiteral("Hi alice"));
        if (!QTest::qWaitFor([] { return shownPopups().size() == 1; }, 10000))
            return nullptr;
        if (!QTest::qWaitFor(
                [comms] { return !comms->getSessions().isEmpty() && comms->getSessions().last()->getChat(); }, 10000))
            return nullptr;
        *bobChat = comms->getSessions().last()->getChat();
        QPointer<CommunicationNotification> popup = shownPopups().first();
        if (!TestSupport::clickItem(popup, QStringLiteral("notificationArea")).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([] { return commsWindows().size() == 1 && commsWindows().first()->isVisible(); }, 10000))
            return nullptr;
        return commsWindows().first();
    }

    // The text of bob's last message in his chat.
    static QString lastAtBob(ChatInterface* chat)
    {
        return chat && !chat->messages().isEmpty() ? chat->messages().last() : QString();
    }

    void signOut(QML::MainWindow* main)
    {
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QVERIFY(TestSupport::readyLoginWindow(m_App));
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
        m_Bob.reset();
    }

    // Return sends; Shift+Return breaks the line and the two lines go as
    // one message; bob sees alice typing until 10 s after her last key.
    void enterSendsAndTheTypingNoticeEnds()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<ChatInterface> bobChat;
        QPointer<CommunicationsWindow> window = chatFromBob(&bobChat);
        QVERIFY(window);
        QVERIFY(bobChat);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QQuickItem* input = TestSupport::findItem(chat, QStringLiteral("chatInput"));
        QVERIFY(input);

        DrivenClock clock(chat->engine());
        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(chat, QStringLiteral("Hel"));
        QTRY_COMPARE(bobChat->typers().size(), 1);

        // A key 9 s later starts the 10 s again.
        clock.advanceBy(9000);
        QVERIFY(serviceIdle());
        QCOMPARE(bobChat->typers().size(), 1);
        QTest::keyClick(chat, Qt::Key_L);
        clock.advanceBy(9900);
        QVERIFY(serviceIdle());
        QCOMPARE(bobChat->typers().size(), 1);
        clock.advanceBy(200);
        QTRY_VERIFY(bobChat->typers().isEmpty());
        QCOMPARE(input->property("text").toString(), QStringLiteral("Hell"));

        // Shift+Return breaks the line; Return sends both lines as one.
        QTest::keyClick(chat, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(chat, QStringLiteral("o world"));
        QCOMPARE(input->property("text").toString(), QStringLiteral("Hell\no world"));
        QTRY_COMPARE(bobChat->typers().size(), 1);
        QTest::keyClick(chat, Qt::Key_Return);
        QTRY_VERIFY(lastAtBob(bobChat).endsWith(QStringLiteral(": Hell\no world")));
        QCOMPARE(input->property("text").toString(), QString());
        QTRY_VERIFY(bobChat->typers().isEmpty());

        // An empty line sends nothing.
        const int before = bobChat->messages().size();
        QTest::keyClick(chat, Qt::Key_Return);
        QVERIFY(serviceIdle());
        QCOMPARE(bobChat->messages().size(), before);

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // Bob typing shows on alice's typing line, and goes when he stops.
    void peerTypingShowsOnTheLine()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<ChatInterface> bobChat;
        QPointer<CommunicationsWindow> window = chatFromBob(&bobChat);
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QQuickItem* line = TestSupport::findItem(chat, QStringLiteral("typingLine"));
        QVERIFY(line);
        QTRY_VERIFY(!line->property("text").toString().contains(QStringLiteral("typing")));
        bobChat->setComposing(true);
        QTRY_VERIFY2(line->property("text").toString().endsWith(QStringLiteral(" is typing...")),
                     qPrintable(line->property("text").toString()));
        QCOMPARE(line->property("textFormat").toInt(), int(Qt::PlainText));
        bobChat->setComposing(false);
        QTRY_VERIFY(!line->property("text").toString().contains(QStringLiteral("typing")));
        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // "Emoticons" opens the smiley selector; a click on a smiley, or the
    // arrow keys and Return, put its first code at the cursor and close it;
    // Escape closes it without a smiley.
    void smileyByMouseAndKeyboard()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<ChatInterface> bobChat;
        QPointer<CommunicationsWindow> window = chatFromBob(&bobChat);
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QQuickItem* input = TestSupport::findItem(chat, QStringLiteral("chatInput"));
        QQuickItem* selector = TestSupport::findItem(chat, QStringLiteral("smileySelector"));
        QVERIFY(input && selector);
        QVERIFY(!selector->isVisible());
        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(chat, QStringLiteral("Hi "));

        // By mouse: the third smiley is the wink. Resting on it shows its
        // codes in the tool tip.
        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("emoticonsButton")).isEmpty());
        QTRY_COMPARE(selector->opacity(), 1.0);
        auto* tip = qobject_cast<QML::QmlToolTip*>(TestSupport::findItem(chat, QStringLiteral("smileyToolTip")));
        QVERIFY(tip);
        QQuickItem* wink = TestSupport::findItem(chat, QStringLiteral("smiley2"));
        QVERIFY(wink);
        // The pointer comes to rest on it (a move with no button held).
        const QPoint over = wink->mapToScene(QPointF(wink->width() / 2, wink->height() / 2)).toPoint();
        QMouseEvent move(QEvent::MouseMove, over, chat->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chat, &move);
        QTRY_VERIFY(tip->view()->isVisible());
        QCOMPARE(tip->view()->text(), wink->property("codes").toString());
        QVERIFY(tip->view()->text().startsWith(QStringLiteral(";-)")));
        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("smiley2")).isEmpty());
        QCOMPARE(input->property("text").toString(), QStringLiteral("Hi ;-)"));
        QTRY_VERIFY(!selector->isVisible());

        // By keyboard: one step right of the first is the sad one.
        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("emoticonsButton")).isEmpty());
        QTRY_COMPARE(selector->opacity(), 1.0);
        QTest::keyClick(chat, Qt::Key_Right);
        QTest::keyClick(chat, Qt::Key_Return);
        QCOMPARE(input->property("text").toString(), QStringLiteral("Hi ;-):-("));
        QTRY_VERIFY(!selector->isVisible());

        // Escape closes without a smiley; the line has the keys again.
        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("emoticonsButton")).isEmpty());
        QTRY_COMPARE(selector->opacity(), 1.0);
        QTest::keyClick(chat, Qt::Key_Escape);
        QTRY_VERIFY(!selector->isVisible());
        QTest::keyClick(chat, Qt::Key_Return);
        QTRY_VERIFY2(lastAtBob(bobChat).endsWith(QStringLiteral(": Hi ;-):-(")), qPrintable(lastAtBob(bobChat)));
        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // A message into the active window with its chat shown is read at
    // once and alerts nothing; into an inactive one it alerts the window
    // and, the chat being shown, counts nothing.
    void incomingMessageReadOrAlerted()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<ChatInterface> bobChat;
        QPointer<CommunicationsWindow> window = chatFromBob(&bobChat);
        QVERIFY(window);
        Vyx::Models::ChatModel* model = window->getSession()->getChat()->getChatModel();
        QVERIFY(window->getSession()->chatActive());
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        window->alerts()->setAlerted(false);

        bobChat->sendMessage(QStringLiteral("one"));
        QTRY_VERIFY(window->getSession()->getChat()->getLastMessage() == QStringLiteral("one"));
        QVERIFY(serviceIdle());
        QCOMPARE(model->unreadCount(), 0);
        QVERIFY(!window->alerts()->alerted());
        QCOMPARE(window->newMessageCount(), 0);

        main->activateWindow();
        QTRY_VERIFY(main->isActiveWindow());
        bobChat->sendMessage(QStringLiteral("two"));
        QTRY_VERIFY(window->alerts()->alerted());
        QCOMPARE(window->newMessageCount(), 0);
        QCOMPARE(model->unreadCount(), 1);

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // A message the service refuses (over 64 KiB, pasted) brings up
    // "Error Sending Message" over the window; Ok closes it.
    void refusedMessageShowsTheBox()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<ChatInterface> bobChat;
        QPointer<CommunicationsWindow> window = chatFromBob(&bobChat);
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("chatInput")).isEmpty());
        QApplication::clipboard()->setText(QString(70000, QLatin1Char('x')) + QStringLiteral("<b>&</b>"));
        QTest::keyClick(chat, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(TestSupport::findItem(chat, QStringLiteral("chatInput"))->property("length").toInt(), 70008);
        QTest::keyClick(chat, Qt::Key_Return);

        QPointer<QMessageBox> box;
        QTRY_VERIFY((box = window->findChild<QMessageBox*>(QStringLiteral("sendingFailedBox"))) && box->isVisible());
        QCOMPARE(box->windowTitle(), QStringLiteral("Error Sending Message"));
        QCOMPARE(box->text(), QStringLiteral("Your message could not be sent due to a network issue. Because of this "
                                             "some chat messages might not be visible in the history."));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->buttons().size(), 1);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(box.isNull());

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // A file of a type alice may not send ("exe, bat, cmd, vbs"), chosen
    // with "Send File...": bob hears of nothing, the transcript says so once,
    // and its "Read more..." lists the types.
    void forbiddenFileGetsOneNotice()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<ChatInterface> bobChat;
        QPointer<CommunicationsWindow> window = chatFromBob(&bobChat);
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QTRY_COMPARE(TestSupport::transcriptMessages(chat), QStringList{QStringLiteral("Hi alice")});
        QSignalSpy offered(m_Bob->currentSession()->fileTransferController(),
                           &Vyx::Controllers::FileTransferController::incomingTransfer);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tool.EXE"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("MZ") == 2);
        file.close();
        QVERIFY2(TestSupport::clickItem(chat, QStringLiteral("sendFileButton")).isEmpty(), "sendFileButton");
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = window->findChild<QFileDialog*>()) && chooser->isVisible());
        QTest::keyClicks(chooser->focusWidget(), path);
        QTest::keyClick(chooser->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!window->findChild<QFileDialog*>());

        QQuickItem* page = TestSupport::findItem(chat, QStringLiteral("messageView"));
        QVERIFY(page);
        const QString notices
            = QStringLiteral("(function(){ var n = 0; var l = document.querySelectorAll('.system_msg');"
                             " for (var i = 0; i < l.length; ++i) if (l[i].textContent.indexOf("
                             "'Type of selected file(s) is not allowed to be sent.') === 0) ++n; return n; })()");
        QVariant count;
        QTRY_VERIFY(QMetaObject::invokeMethod(page, "evaluateJavaScript", Q_RETURN_ARG(QVariant, count),
                                              Q_ARG(QString, notices))
                    && count.toInt() == 1);
        QVERIFY(serviceIdle());
        QCOMPARE(offered.size(), 0);
        QCOMPARE(window->getSession()->getChat()->getLastMessage(), QStringLiteral("Hi alice"));

        // "Read more...", clicked where the page shows it.
        const QString where = QStringLiteral(
            "(function(){ var l = document.querySelectorAll('.system_msg .ft_button'); if (!l.length) return '';"
            " var r = l[l.length - 1].getBoundingClientRect(); return (r.left + r.width / 2) + ',' +"
            " (r.top + r.height / 2); })()");
        QVariant centre;
        QVERIFY(QMetaObject::invokeMethod(page, "evaluateJavaScript", Q_RETURN_ARG(QVariant, centre),
                                          Q_ARG(QString, where)));
        const QStringList xy = centre.toString().split(QLatin1Char(','));
        QCOMPARE(xy.size(), 2);
        const QPoint at = page->mapToScene(QPointF(xy[0].toDouble(), xy[1].toDouble())).toPoint();
        QTest::mouseClick(chat, Qt::LeftButton, Qt::NoModifier, at);
        Dialogs::MessageWindow* box = nullptr;
        QTRY_VERIFY(box = findBox(QStringLiteral("prohibitedExtensionsBox")));
        QCOMPARE(box->windowTitle(), QStringLiteral("File Type Not Allowed"));
        QCOMPARE(box->text(), QStringLiteral("Following file types are not allowed\n\nexe, bat, cmd, vbs"));
        box->close();

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // Communication > Send File of the window's menu bar, chosen with the
    // mouse, opens the file chooser; the chosen file is offered to bob.
    void sendFileFromTheCommunicationMenu()
    {
        // The account offers file transfers in its menus (value 172).
        QVERIFY(play(QStringLiteral("@alice configure 172 true\n")));
        QVERIFY(serviceIdle());
        auto restore = qScopeGuard([this] { play(QStringLiteral("@alice configure 172 false\n")); });
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<ChatInterface> bobChat;
        QPointer<CommunicationsWindow> window = chatFromBob(&bobChat);
        QVERIFY(window);
        QMenuBar* bar = TestSupport::menuBarOf(window);
        QVERIFY(bar);
        QSignalSpy offered(m_Bob->currentSession()->fileTransferController(),
                           &Vyx::Controllers::FileTransferController::incomingTransfer);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("minutes") == 7);
        file.close();
        QCOMPARE(TestSupport::chooseMenuEntry(bar, QStringLiteral("Communication"), QStringLiteral("Send File")),
                 QString());
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = window->findChild<QFileDialog*>()) && chooser->isVisible());
        QTest::keyClicks(chooser->focusWidget(), path);
        QTest::keyClick(chooser->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!window->findChild<QFileDialog*>());
        QTRY_COMPARE(offered.size(), 1);

        auto* transfer = offered.first().first().value<Vyx::Data::FTAdapter*>();
        QVERIFY(transfer);
        QCOMPARE(transfer->getFileName(), QStringLiteral("notes.txt"));

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

private:
    static Dialogs::MessageWindow* findBox(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
                if (box->objectName() == name && box->isVisible())
                    return box;
        return nullptr;
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestChatComposeE2E>(argc, argv);
}

#include "tst_e2e_chat_compose.moc"
