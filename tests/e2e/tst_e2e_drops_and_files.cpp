// Files and contacts dropped on a communications window, sound files played
// into a call and files received, in the running program: alice in the
// program, bob on his own client of the same service.
//
// The drops travel as Qt delivers a drag from the desktop: drag-enter, move
// and drop events to the widget under the pointer that takes drops (the
// window; its panes pass drops up), at the position of a pane's item. The
// offscreen platform the tests run on has no drag of its own (QDrag::exec
// returns at once there), so the events are sent as Qt's window would send
// them.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "Widgets/Notifications/communication_notification.h"

#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Data/FTAdapter.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Models/ChatModel.h>
#include <Vyx/Data/Message.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QCursor>
#include <QDialogButtonBox>
#include <QDrag>
#include <QMouseEvent>
#include <QTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

using QML::CommunicationNotification;
using QML::CommunicationsWindow;
using Vyx::Controllers::ChatInterface;
using Vyx::Controllers::CommunicationSession;
namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace {

// Runs a script in the transcript page; its result.
using TestSupport::inChatPage;

using TestSupport::clickInPage;

} // namespace

class TestDropsAndFilesE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestDropsAndFilesE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    // The program calls bob (a scenario's "call bob"); bob's client sees it
    // ring. Alice's window, and bob's session in *bobs.
    QPointer<CommunicationsWindow> callToBob(QPointer<CommunicationSession>* bobs)
    {
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        if (!bob || !play(QStringLiteral("call bob\n")))
            return nullptr;
        Vyx::Controllers::CommsSessionController* comms = bob->commsSessionController();
        if (!QTest::qWaitFor(
                [comms] { return comms->getSessions().size() == 1 && comms->getSessions().first()->getCall(); }, 10000))
            return nullptr;
        *bobs = comms->getSessions().first();
        if (!QTest::qWaitFor([] { return commsWindows().size() == 1 && commsWindows().first()->isVisible(); }, 10000))
            return nullptr;
        return commsWindows().first();
    }

    // Bob writes to alice; alice opens the chat from its pop-up.
    QPointer<CommunicationsWindow> chatFromBob()
    {
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        if (!bob)
            return nullptr;
        bob->commsSessionController()->createChat(QStringLiteral("sip:alice@demo.tavo"), QStringLiteral("Hi alice"));
        if (!QTest::qWaitFor([] { return shownPopups().size() == 1; }, 10000))
            return nullptr;
        QPointer<CommunicationNotification> popup = shownPopups().first();
        if (!TestSupport::clickItem(popup, QStringLiteral("notificationArea")).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([] { return commsWindows().size() == 1 && commsWindows().first()->isVisible(); }, 10000))
            return nullptr;
        return commsWindows().first();
    }

    qint64 playedAt(CommunicationSession* session) const
    {
        const Vyx::Service::WorldObject* call
            = session && session->getCall() ? service()->world().object(session->getCall()->objectId()) : nullptr;
        return call ? call->data.value(CallsWords::Field::Played).toLongLong() : -1;
    }

    // A drag from a window of its own (a file manager's stand-in) through
    // the X server's drag and drop: the pointer presses there, moves to
    // `over` (global) and lets go. What the drop did.
    // With `awaitAcceptance` the pointer is let go only once the window
    // under it has answered that it takes the drop (over X the answer comes
    // back through the server, after the pointer's move), as a person sees
    // the pointer's shape change before letting go.
    static Qt::DropAction dragFromAnotherWindow(QMimeData* mime, const QPoint& over, bool awaitAcceptance = false)
    {
        QWidget source;
        source.setWindowTitle(QStringLiteral("Files"));
        source.resize(160, 100);
        source.move(0, 0);
        source.show();
        if (!QTest::qWaitForWindowExposed(&source))
            return Qt::IgnoreAction;
        const QPoint from = source.mapToGlobal(QPoint(80, 50));
        Qt::DropAction result = Qt::IgnoreAction;
        bool done = false;
        QTimer::singleShot(0, &source, [&] {
            auto* drag = new QDrag(&source);
            drag->setMimeData(mime);
            bool accepted = false;
            QObject::connect(drag, &QDrag::actionChanged, &source,
                             [&accepted](Qt::DropAction action) { accepted = action != Qt::IgnoreAction; });
            // Inside the drag: the pointer moves across and lets go.
            QTimer::singleShot(0, &source, [&] {
                for (const QPoint& at : {from + QPoint(20, 0), (from + over) / 2, over}) {
                    QCursor::setPos(at);
                    QMouseEvent move(QEvent::MouseMove, source.mapFromGlobal(at), at, Qt::NoButton, Qt::LeftButton,
                                     Qt::NoModifier);
                    QCoreApplication::sendEvent(&source, &move);
                }
                if (awaitAcceptance)
                    (void)QTest::qWaitFor([&accepted] { return accepted; }, 5000);
                QMouseEvent release(QEvent::MouseButtonRelease, source.mapFromGlobal(over), over, Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&source, &release);
            });
            result = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
            done = true;
        });
        (void)QTest::qWaitFor([&done] { return done; }, 10000);
        return result;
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

    void cleanup() { m_Bob.reset(); }

    // A contact dragged onto a call still ringing is refused; once bob has
    // answered, frank dropped on the call's window joins it: the call is a
    // conference, the session a group, and the window lists frank; the main
    // window's search that found him is cleared.
    void contactDroppedOnACallMakesAConference()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<CommunicationSession> bobs;
        QPointer<CommunicationsWindow> window = callToBob(&bobs);
        QVERIFY(window);
        QVERIFY(bobs);
        QCOMPARE(window->stateText(), QStringLiteral("Calling..."));
        QQuickWidget* call = window->views()->pane(QStringLiteral("CallWidget"));
        QSignalSpy dropped(window.data(), &CommunicationsWindow::dropped);

        QMimeData frank;
        frank.setData(QStringLiteral("application/tavo.contact"), "6");
        bool accepted = true;
        QString problem = TestSupport::dropOnItem(call, QStringLiteral("callPane"), &frank, &accepted);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(!accepted);
        QCOMPARE(dropped.size(), 0);

        bobs->acceptCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("In call"));
        // Alice found frank with the main window's search; the drop that
        // takes him ends that search.
        QQuickItem* search = TestSupport::findItem(main->view(), QStringLiteral("searchField"));
        QVERIFY(search);
        PRESS(main->view(), "searchField");
        QTest::keyClicks(main->view(), QStringLiteral("frank"));
        QTRY_COMPARE(search->property("searchText").toString(), QStringLiteral("frank"));
        problem = TestSupport::dropOnItem(call, QStringLiteral("callPane"), &frank, &accepted);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(accepted);
        QCOMPARE(dropped.size(), 1);
        QTRY_COMPARE(search->property("searchText").toString(), QString());
        CommunicationSession* session = window->getSession();
        QTRY_VERIFY(session->isGroup());
        QVERIFY(session->isConferenceCall());
        QCOMPARE(session->getParticipants()->rowCount(), 2);
        QCOMPARE(session->getParticipants()->participant(1)->contactId(), 6);
        QCOMPARE(session->getParticipants()->index(1).data(Vyx::Data::CommsSessionParticipants::NameRole).toString(),
                 QStringLiteral("Frank Fischer"));
        // A group's window opens its left pane with the participants.
        QTRY_VERIFY(window->leftPaneVisible());

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // Three files dropped on the chat, one of a type alice may not send:
    // bob is offered the two others, and the transcript says so once.
    void threeDroppedFilesOneForbidden()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<CommunicationsWindow> window = chatFromBob();
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QTRY_COMPARE(TestSupport::transcriptMessages(chat), QStringList{QStringLiteral("Hi alice")});
        QSignalSpy offered(m_Bob->currentSession()->fileTransferController(),
                           &Vyx::Controllers::FileTransferController::incomingTransfer);

        QTemporaryDir dir;
        QList<QUrl> urls;
        for (const QString& name :
             {QStringLiteral("notes.txt"), QStringLiteral("Run.BAT"), QStringLiteral("plan.pdf")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(name.toUtf8()) > 0);
            urls << QUrl::fromLocalFile(file.fileName());
        }
        QMimeData files;
        files.setUrls(urls);
        bool accepted = false;
        const QString problem = TestSupport::dropOnItem(chat, QStringLiteral("messageView"), &files, &accepted);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(accepted);

        QTRY_COMPARE(offered.size(), 2);
        QCOMPARE(offered.at(0).at(0).value<Vyx::Data::FTAdapter*>()->getFileName(), QStringLiteral("notes.txt"));
        QCOMPARE(offered.at(1).at(0).value<Vyx::Data::FTAdapter*>()->getFileName(), QStringLiteral("plan.pdf"));
        const QString notices
            = QStringLiteral("(function(){ var n = 0; var l = document.querySelectorAll('.system_msg');"
                             " for (var i = 0; i < l.length; ++i) if (l[i].textContent.indexOf("
                             "'Type of selected file(s) is not allowed to be sent.') === 0) ++n; return n; })()");
        QTRY_COMPARE(inChatPage(chat, notices).toInt(), 1);
        QVERIFY(serviceIdle());
        QCOMPARE(offered.size(), 2);
        QCOMPARE(inChatPage(chat, notices).toInt(), 1);

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // During the call the options menu offers a sound file; the chooser
    // (sound files only) takes the typed path, and bob's side of the call
    // records the file's bytes.
    void soundFilePlayedIntoTheCall()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<CommunicationSession> bobs;
        QPointer<CommunicationsWindow> window = callToBob(&bobs);
        QVERIFY(window);
        bobs->acceptCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("In call"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("greeting.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(4000, 'r')) == 4000);
        file.close();

        PRESS(window->views()->pane(QStringLiteral("Footer")), "footerOptionsButton");
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = window->menus()->optionsMenu()) && menu->isVisible());
        const QString chosen = TestSupport::clickMenuEntry(menu, QStringLiteral("Play Sound File into Call..."));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY(chooser = TestSupport::shownWindow<QFileDialog>(QStringLiteral("insertFileChooser")));
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Select File to Send..."));
        QCOMPARE(chooser->nameFilters(), QStringList{QStringLiteral("*.wav *.amr")});
        QTest::keyClicks(chooser->focusWidget(), path);
        QTest::keyClick(chooser->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!TestSupport::shownWindow<QFileDialog>(QStringLiteral("insertFileChooser")));
        QTRY_COMPARE(playedAt(bobs), qint64(4000));
        QCOMPARE(playedAt(window->getSession()), qint64(0));

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // Bob offers a file (a scenario's offer-file): Accept in alice's
    // transcript asks for a folder, the file arrives there, and the next
    // offer's chooser starts in that folder.
    void offeredFileReceivedIntoAChosenFolder()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<CommunicationsWindow> window = chatFromBob();
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QTRY_COMPARE(TestSupport::transcriptMessages(chat), QStringList{QStringLiteral("Hi alice")});

        QVERIFY(play(QStringLiteral("@alice offer-file bob \"report <1>.txt\" 70000\n")));
        const QString acceptShown = QStringLiteral("document.querySelectorAll('.ft_buttons').length");
        QTRY_COMPARE(inChatPage(chat, acceptShown).toInt(), 1);
        QVERIFY(clickInPage(chat, QStringLiteral("Accept")).isEmpty());
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY(chooser = TestSupport::shownWindow<QFileDialog>(QStringLiteral("saveFolderChooser")));
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Save \"report <1>.txt\" in"));
        // The first starts in the downloads folder, or the home folder without one.
        const QString downloads = Vyx::Controllers::FileTransferController::defaultFolder();
        QCOMPARE(chooser->directory().absolutePath(),
                 QDir(QFileInfo(downloads).isDir() ? downloads : QDir::homePath()).absolutePath());
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("received"));
        QVERIFY(QDir().mkpath(folder));
        QTest::keyClicks(chooser->focusWidget(), folder);
        // The chooser's own accept button (its text is the platform's).
        QDialogButtonBox* buttons = chooser->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QPushButton* choose = buttons->button(QDialogButtonBox::Open);
        QVERIFY(choose && choose->isEnabled());
        QTest::mouseClick(choose, Qt::LeftButton);
        QTRY_VERIFY(!TestSupport::shownWindow<QFileDialog>(QStringLiteral("saveFolderChooser")));
        QTRY_COMPARE(QFileInfo(QDir(folder).filePath(QStringLiteral("report <1>.txt"))).size(), qint64(70000));

        QVERIFY(play(QStringLiteral("@alice offer-file bob second.txt 10\n")));
        QTRY_COMPARE(inChatPage(chat, acceptShown).toInt(), 1);
        QVERIFY(clickInPage(chat, QStringLiteral("Accept")).isEmpty());
        QTRY_VERIFY(chooser = TestSupport::shownWindow<QFileDialog>(QStringLiteral("saveFolderChooser")));
        QCOMPARE(chooser->directory().absolutePath(), QDir(folder).absolutePath());
        chooser->close();
        QTRY_VERIFY(!TestSupport::shownWindow<QFileDialog>(QStringLiteral("saveFolderChooser")));

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // On an X server (tst_e2e_drops_and_files_x11): files dragged from
    // another window, as from a file manager, through the X server's
    // drag-and-drop protocol: the pointer presses in the source window,
    // moves over alice's chat and lets go. Bob is offered the allowed file,
    // the forbidden one is announced once.
    void filesDraggedFromAnotherWindowUnderX11()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server: runs as tst_e2e_drops_and_files_x11");
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<CommunicationsWindow> window = chatFromBob();
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QTRY_COMPARE(TestSupport::transcriptMessages(chat), QStringList{QStringLiteral("Hi alice")});
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QSignalSpy offered(m_Bob->currentSession()->fileTransferController(),
                           &Vyx::Controllers::FileTransferController::incomingTransfer);
        QTemporaryDir dir;
        QList<QUrl> urls;
        for (const QString& name : {QStringLiteral("agenda.txt"), QStringLiteral("macro.vbs")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
            urls << QUrl::fromLocalFile(file.fileName());
        }

        QQuickItem* page = TestSupport::findItem(chat, QStringLiteral("messageView"));
        QVERIFY(page);
        auto* mime = new QMimeData;
        mime->setUrls(urls);
        const Qt::DropAction result = dragFromAnotherWindow(
            mime, chat->mapToGlobal(page->mapToScene(QPointF(page->width() / 2, page->height() / 2)).toPoint()), true);
        QCOMPARE(result, Qt::CopyAction);
        QTRY_COMPARE(offered.size(), 1);
        QCOMPARE(offered.first().first().value<Vyx::Data::FTAdapter*>()->getFileName(), QStringLiteral("agenda.txt"));
        const QString notices
            = QStringLiteral("(function(){ var n = 0; var l = document.querySelectorAll('.system_msg');"
                             " for (var i = 0; i < l.length; ++i) if (l[i].textContent.indexOf("
                             "'Type of selected file(s) is not allowed to be sent.') === 0) ++n; return n; })()");
        QTRY_COMPARE(inChatPage(chat, notices).toInt(), 1);

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // On an X server: frank dragged from another window onto the call's
    // window; refused while the call rings, taken once bob has answered.
    void contactDraggedOntoTheCallUnderX11()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server: runs as tst_e2e_drops_and_files_x11");
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<CommunicationSession> bobs;
        QPointer<CommunicationsWindow> window = callToBob(&bobs);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickWidget* call = window->views()->pane(QStringLiteral("CallWidget"));
        QQuickItem* name = TestSupport::findItem(call, QStringLiteral("callPane"));
        QVERIFY(name);
        const QPoint over
            = call->mapToGlobal(name->mapToScene(QPointF(name->width() / 2, name->height() / 2)).toPoint());
        const auto frank = [] {
            auto* mime = new QMimeData;
            mime->setData(QStringLiteral("application/tavo.contact"), "6");
            return mime;
        };
        QCOMPARE(dragFromAnotherWindow(frank(), over), Qt::IgnoreAction);
        bobs->acceptCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("In call"));
        QTRY_VERIFY(window->getSession()->isAllowedToInvite());
        QCOMPARE(dragFromAnotherWindow(frank(), over, true), Qt::CopyAction);
        QTRY_VERIFY(window->getSession()->isGroup());
        QVERIFY(window->getSession()->isConferenceCall());
        QCOMPARE(window->getSession()->getParticipants()->participant(1)->contactId(), 6);

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // "Send File..." offers the typed file to bob, who is offered it; the
    // next chooser starts in the folder the file came from.
    void fileSentWithSendFileReachesBob()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<CommunicationsWindow> window = chatFromBob();
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QTRY_COMPARE(TestSupport::transcriptMessages(chat), QStringList{QStringLiteral("Hi alice")});
        QSignalSpy offered(m_Bob->currentSession()->fileTransferController(),
                           &Vyx::Controllers::FileTransferController::incomingTransfer);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("minutes & notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("minutes") == 7);
        file.close();

        PRESS(chat, "sendFileButton");
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = window->findChild<QFileDialog*>()) && chooser->isVisible());
        QTest::keyClicks(chooser->focusWidget(), path);
        QTest::keyClick(chooser->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!window->findChild<QFileDialog*>());
        QTRY_COMPARE(offered.size(), 1);
        auto* transfer = offered.first().first().value<Vyx::Data::FTAdapter*>();
        QCOMPARE(transfer->getFileName(), QStringLiteral("minutes & notes.txt"));
        QCOMPARE(transfer->getFileSize(), qint64(7));

        PRESS(chat, "sendFileButton");
        QTRY_VERIFY((chooser = window->findChild<QFileDialog*>()) && chooser->isVisible());
        QCOMPARE(chooser->directory().absolutePath(), QDir(dir.path()).absolutePath());
        chooser->close();
        QTRY_VERIFY(!window->findChild<QFileDialog*>());

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // The history selector above the transcript: "Yesterday" shows the
    // last two days, "Last Week" and "All History" reach further back; the
    // entry clicked is the one marked.
    void olderHistoryFromTheSelector()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<CommunicationsWindow> window = chatFromBob();
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QTRY_COMPARE(TestSupport::transcriptMessages(chat), QStringList{QStringLiteral("Hi alice")});
        // Older messages the chat keeps (as from an earlier conversation),
        // then bob's newest.
        Vyx::Models::ChatModel* kept = window->getSession()->getChat()->getChatModel();
        const QDateTime now = QDateTime::currentDateTime();
        namespace Msg = Vyx::Data::Message;
        kept->addMessage(Msg::Data(QStringLiteral("old-1"), Msg::Received, now.addDays(-40),
                                   QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("forty days ago")));
        kept->addMessage(Msg::Data(QStringLiteral("old-2"), Msg::Received, now.addDays(-5),
                                   QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("five days ago")));
        m_Bob->currentSession()->commsSessionController()->getSessions().first()->getChat()->sendMessage(
            QStringLiteral("latest"));
        QTRY_COMPARE(TestSupport::transcriptMessages(chat).size(), 4);

        const auto shown = [chat] {
            QStringList texts = TestSupport::transcriptMessages(chat);
            texts.sort();
            return texts;
        };
        QQuickItem* yesterday = TestSupport::findItem(chat, QStringLiteral("historyAge1"));
        QVERIFY(yesterday);
        QCOMPARE(yesterday->property("text").toString(), QStringLiteral("Yesterday"));
        PRESS(chat, "historyAge1");
        QTRY_COMPARE(shown(), (QStringList{QStringLiteral("Hi alice"), QStringLiteral("latest")}));
        QVERIFY(yesterday->property("marked").toBool());
        PRESS(chat, "historyAge2");
        QTRY_COMPARE(shown(), (QStringList{QStringLiteral("Hi alice"), QStringLiteral("five days ago"),
                                           QStringLiteral("latest")}));
        QVERIFY(!yesterday->property("marked").toBool());
        QVERIFY(TestSupport::findItem(chat, QStringLiteral("historyAge2"))->property("marked").toBool());
        PRESS(chat, "historyAge4");
        QTRY_COMPARE(shown().size(), 4);
        QCOMPARE(TestSupport::findItem(chat, QStringLiteral("historyAge4"))->property("text").toString(),
                 QStringLiteral("All History"));

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

private:
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestDropsAndFilesE2E>(argc, argv);
}

#include "tst_e2e_drops_and_files.moc"
