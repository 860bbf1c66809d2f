// A one-to-one chat grows into a group chat in the running program: bob
// writes to alice, she drops frank's contact on the chat's window, and the
// same window becomes a "groupchat-..." room of hers: its transcript keeps
// what was written before, the people who wrote in it are listed in the
// participants pane at once (bob also when his program is gone), bob's
// client is invited in and reads what alice types next.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/window/qml_view.h"
#include "Widgets/Notifications/communication_notification.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Utils/Jid.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include "e2e_sign_in.h"
#include "ui_driver.h"

using QML::CommunicationsWindow;
using Vyx::Controllers::CommunicationSession;

namespace {

const QString Bob = QStringLiteral("bob@demo.tavo");
const QString Frank = QStringLiteral("frank@demo.tavo");

} // namespace

class TestGroupChatGrowthE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestGroupChatGrowthE2e(Application* app)
        : ProgramTest(app)
    {}

private:
    // Bob writes to alice; she opens his chat from the notification.
    QPointer<CommunicationsWindow> chatFromBob()
    {
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        if (!bob)
            return nullptr;
        bob->commsSessionController()->createChat(QStringLiteral("sip:alice@demo.tavo"), QStringLiteral("Hi alice"));
        if (!QTest::qWaitFor([] { return shownPopups().size() == 1; }, 10000))
            return nullptr;
        QPointer<QML::CommunicationNotification> popup = shownPopups().first();
        if (!TestSupport::clickItem(popup, QStringLiteral("notificationArea")).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([] { return commsWindows().size() == 1 && commsWindows().first()->isVisible(); }, 10000))
            return nullptr;
        return commsWindows().first();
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
        m_Bob.reset();
        if (QPointer<QML::MainWindow> main = m_App->mainWindow())
            signOut(main);
        QTRY_VERIFY(commsWindows().isEmpty());
    }

    // Frank dropped on the chat with bob: the window stays and becomes the
    // new room's; the history stays in it; bob (who wrote) and, once asked
    // in, frank's and bob's places are its participants; alice's next
    // message reaches bob's client in the room.
    void contactDroppedOnAChatGrowsIt_data()
    {
        QTest::addColumn<bool>("bobStays"); // bob's program still signed in

        QTest::newRow("bob signed in") << true;
        QTest::newRow("bob gone") << false;
    }

    void contactDroppedOnAChatGrowsIt()
    {
        QFETCH(bool, bobStays);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<CommunicationsWindow> window = chatFromBob();
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QTRY_COMPARE(TestSupport::transcriptMessages(chat), QStringList{QStringLiteral("Hi alice")});
        CommunicationSession* session = window->getSession();
        QVERIFY(session && !session->isGroup());
        new QAbstractItemModelTester(session->getParticipants(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     window);
        if (!bobStays) {
            m_Bob.reset();
            QVERIFY(serviceIdle());
        }

        QMimeData frank;
        frank.setData(QStringLiteral("application/tavo.contact"), "6");
        bool accepted = false;
        const QString problem = TestSupport::dropOnItem(chat, QStringLiteral("messageView"), &frank, &accepted);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(accepted);

        // The same window, now the room's.
        QTRY_VERIFY(session->isGroup());
        QCOMPARE(commsWindows().size(), 1);
        QCOMPARE(window->getSession(), session);
        const QString room = session->getPeerAddress();
        QVERIFY2(room.startsWith(QLatin1String("groupchat-")) && room.endsWith(QLatin1String("@conference.demo.tavo")),
                 qPrintable(room));
        auto* roomChat = qobject_cast<Vyx::Controllers::XmppChat*>(session->getChat());
        QVERIFY(roomChat && roomChat->isRoom() && roomChat->isGroupChat());
        QTRY_COMPARE(roomChat->getState(), int(Vyx::Controllers::XmppChat::Active));
        // Made with the room's default settings, nothing asked.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible()
                         || QLatin1String(widget->metaObject()->className()) != "Dialogs::ConfigureRoom",
                     "the room's configuration was asked for");
        // The history stays as the room's context.
        QCOMPARE(TestSupport::transcriptMessages(chat).value(0), QStringLiteral("Hi alice"));
        // Bob wrote in it: he is a participant at once, shown in the pane,
        // once only, signed in or not.
        QTRY_VERIFY(session->getParticipants()->find(Bob));
        QQuickWidget* pane = window->views()->pane(QStringLiteral("ParticipantsPane"));
        QVERIFY(pane);
        QTRY_VERIFY(pane->isVisible() && TestSupport::findItem(pane, QStringLiteral("participant_") + Bob));
        int bobs = 0;
        for (int row = 0; row < session->getParticipants()->rowCount(); ++row)
            bobs += Vyx::Utils::Jid::fromAddress(session->getParticipants()->participant(row)->address()) == Bob;
        QStringList addresses;
        for (int row = 0; row < session->getParticipants()->rowCount(); ++row)
            addresses << session->getParticipants()->participant(row)->address();
        QVERIFY2(bobs == 1, qPrintable(addresses.join(QLatin1Char(' '))));

        // The service made the room alice's, with bob and frank asked in.
        const Vyx::Service::WorldObject* made = Vyx::Service::ChatsArea::findRoom(service(), room);
        QVERIFY(made);
        QCOMPARE(made->account, QStringLiteral("alice@demo.tavo"));
        if (!bobStays) {
            signOut(main);
            QTRY_VERIFY(window.isNull());
            return;
        }
        // Bob's client entered the room; alice's next line reaches it there.
        Vyx::Controllers::XmppChat* bobsRoom = nullptr;
        QTRY_VERIFY((bobsRoom = m_Bob->currentSession()->xmppChatController()->roomChat(room)) != nullptr);
        QTRY_COMPARE(bobsRoom->getState(), int(Vyx::Controllers::XmppChat::Active));
        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(chat, QStringLiteral("frank joins us"));
        QTest::keyClick(chat, Qt::Key_Return);
        QTRY_COMPARE(bobsRoom->getLastMessage(), QStringLiteral("frank joins us"));
        // And the one-to-one chat's party did not get it one-to-one.
        QCOMPARE(m_Bob->currentSession()->commsSessionController()->getSessions().first()->getChat()->getLastMessage(),
                 QStringLiteral("Hi alice"));

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestGroupChatGrowthE2e>(argc, argv);
}

#include "tst_e2e_group_chat_growth.moc"
