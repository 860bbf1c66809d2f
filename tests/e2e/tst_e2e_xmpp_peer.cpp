// The program against a real XMPP server (prosody on loopback, started by
// the test) with the independent client (python3-slixmpp, not our code, not
// QXmpp: tests/platform/vyx/xmpp/peer_client_driven.py) on the other side:
// anna signs in through the login window by keys and works with the mouse
// and keys; cleo is the independent client, driven line by line.
// - A chat both ways; cleo's message of 100,000 characters shows its start
//   and the count of every character not shown at the cut, and the log says
//   how many were cut and from whom; two messages of cleo's under one id
//   both show.
// - In a room, cleo's message shows under the nickname the room gives her.
// - After a room and a presence request accepted by mouse, cleo is one
//   contact, in one row, with her presence and her vCard's name.
// - A presence request answered by mouse in the request window: accepted,
//   the independent client sees anna's presence and is one row of her
//   list; declined, it is told so, sees nothing of her and has no row.

#include "xmpp_test_setup.h"
#include "e2e_sign_in.h"
#include "line_peer.h"
#include "log_capture.h"
#include "prosody_fixture.h"
#include "xmpp_test_user.h"
#include "xmpp_windows.h"
#include "ui_driver.h"

#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/presencerequest/presence_request_dialog.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QProcess>
#include <QQmlContext>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using Vyx::Backend::Reply;
namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
namespace Keys = Vyx::Backend::Keys;

namespace {

// The independent client as a child process: commands in, what happened out
// (one line each, see the script).
class DrivenPeer
{
public:
    // Starts it signed in as `user`; false (with the reason) when it did
    // not get ready.
    bool start(const TestSupport::ProsodyFixture& server, const QString& user, const QString& password, QString* why)
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        if (python.isEmpty()) {
            *why = QStringLiteral("python3 is not installed");
            return false;
        }
        return m_Peer.start(python,
                            {QStringLiteral(TAVO_XMPP_DRIVEN_PEER_SCRIPT), user + QLatin1Char('@') + server.domain(),
                             password, server.host(), QString::number(server.clientPort()), server.caFile()},
                            QProcessEnvironment::systemEnvironment(), QStringLiteral("ready"), why);
    }

    void command(const QString& line) { m_Peer.command(line); }
    // Runs a command and waits until the peer says it is done; false when
    // it said it failed or said nothing in time.
    bool run(const QString& line, int timeoutMs = 20000) { return m_Peer.run(line, timeoutMs); }
    // Waits for a line that starts with `start`; the line, or empty.
    QString waitFor(const QString& start, int timeoutMs = 20000) { return m_Peer.waitFor(start, timeoutMs); }
    // Whether a line that starts with `start` came so far (no waiting).
    bool said(const QString& start) { return m_Peer.said(start); }
    QString errors() { return m_Peer.errors(); }

private:
    TestSupport::LinePeer m_Peer;
};

// A client of the server without windows (our back end): makes rooms.
struct Owner : TestSupport::XmppPeer
{
    // Makes an open room (its form taken as the server offers it); false
    // when it failed.
    bool makeRoom(const QString& room)
    {
        const Reply made = ask(ChatsWords::Area, ChatsWords::Verb::Join, room);
        if (!made.success || !made.data.value(ChatsWords::Field::Created).toBool())
            return false;
        return ask(ChatsWords::Area, ChatsWords::Verb::Configure, room,
                   {{ChatsWords::Field::Form, made.data.value(ChatsWords::Field::Form)}})
            .success;
    }
};

using TestSupport::requestWindows;

// The names in the headers of the runs of others' messages in a chat pane's
// transcript, oldest first.
QStringList remoteSenders(QQuickWidget* pane)
{
    return TestSupport::inChatPage(pane, QStringLiteral("Array.prototype.map.call(document.querySelectorAll("
                                                        "'.remote_sender .sender'), function(e) { return "
                                                        "e.textContent; })"))
        .toStringList();
}

} // namespace

class TestXmppPeerE2E : public TestSupport::XmppProgramTest
{
    Q_OBJECT

public:
    using XmppProgramTest::XmppProgramTest;

private:
    QString room(const QString& name) const { return name + QLatin1Char('@') + m_Server.mucDomain(); }
    Vyx::Sessions::SessionManagerBase* session() const { return m_App->client()->currentSession(); }

    // Anna, invited by `owner` into `roomJid`, in it: her room's window, or
    // null.
    QPointer<QML::CommunicationsWindow> annaInRoom(Owner& owner, const QString& roomJid)
    {
        const Reply invited = owner.ask(ChatsWords::Area, ChatsWords::Verb::Invite, roomJid,
                                        {{ChatsWords::Field::Jids, QStringList{jid(QStringLiteral("anna"))}}});
        if (!invited.success) {
            qWarning() << "the invitation failed:" << invited.error;
            return nullptr;
        }
        return TestSupport::enteredRoomWindow(20000);
    }

    QString m_NoPeer; // why the independent client cannot run, if it cannot

private slots:
    void initTestCase()
    {
        START_SERVER_OR_SKIP({{QStringLiteral("anna"), QStringLiteral("anna-pw")},
                              {QStringLiteral("ben"), QStringLiteral("ben-pw")},
                              {QStringLiteral("cleo"), QStringLiteral("cleo-pw")},
                              {QStringLiteral("dora"), QStringLiteral("dora-pw")},
                              {QStringLiteral("emma"), QStringLiteral("emma-pw")},
                              {QStringLiteral("fay"), QStringLiteral("fay-pw")},
                              {QStringLiteral("gus"), QStringLiteral("gus-pw")}});
        m_NoPeer = TestSupport::independentClientMissing();
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::pointProgramAt(m_Server));
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init()
    {
        if (!m_Running)
            QSKIP("no server");
        if (!m_NoPeer.isEmpty())
            QSKIP(qPrintable(m_NoPeer));
    }

    void cleanupTestCase() { m_Server.stop(); }

    void cleanup()
    {
        if (!m_App->mainWindow().isNull())
            QVERIFY(TestSupport::signOutByMenu(m_App));
    }

    // Cleo writes, anna answers by keys and cleo reads it; cleo's message of
    // 100,000 characters shows its first 4,000 and, at the cut, the count
    // of all the others (61,536 not shown here and 34,464 cut on arrival,
    // which the log names); two messages of hers under one id both show.
    void chatBothWaysLongMessageAndReusedId()
    {
        QString why;
        DrivenPeer cleo;
        QVERIFY2(cleo.start(m_Server, QStringLiteral("cleo"), QStringLiteral("cleo-pw"), &why), qPrintable(why));
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(main);

        QVERIFY(cleo.run(QStringLiteral("send %1 hello-1 hello from slixmpp").arg(jid(QStringLiteral("anna")))));
        QTRY_VERIFY_WITH_TIMEOUT(shownPopups().size() == 1, 15000);
        QVERIFY(TestSupport::clickItem(shownPopups().first(), QStringLiteral("notificationArea")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(commsWindows().size() == 1 && commsWindows().first()->isVisible(), 10000);
        QPointer<QML::CommunicationsWindow> window = commsWindows().first();
        QQuickWidget* pane = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(pane);
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::transcriptMessages(pane), QStringList{"hello from slixmpp"}, 10000);

        // Anna answers by keys; the independent client reads it.
        QVERIFY(TestSupport::clickItem(pane, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(pane, QStringLiteral("ping from tavo"));
        QTest::keyClick(pane, Qt::Key_Return);
        const QString heard = cleo.waitFor(QStringLiteral("message ") + jid(QStringLiteral("anna")));
        QVERIFY2(heard.endsWith(QStringLiteral(" 14 ping from tavo")), qPrintable(heard + cleo.errors()));

        // 100,000 characters: the body's limit keeps 65,536 of them.
        TestSupport::LogCapture log;
        QVERIFY(cleo.run(QStringLiteral("send-repeat %1 long-1 100000 x").arg(jid(QStringLiteral("anna")))));
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::transcriptMessages(pane).size(), 3, 20000);
        const QString shown = TestSupport::transcriptMessages(pane).last();
        QCOMPARE(shown, QString(4000, QLatin1Char('x')) + QStringLiteral("(96000 more characters not shown)"));
        // The mark stands right after the last character shown, on a line
        // of its own.
        const QString markup = TestSupport::inChatPage(
                                   pane, QStringLiteral("(function(){ var l = document.querySelectorAll("
                                                        "'.remote_content'); return l[l.length - 1].innerHTML; })()"))
                                   .toString();
        QVERIFY2(markup.endsWith(QStringLiteral("</bdi><br>(96000 more characters not shown)")),
                 qPrintable(markup.right(120)));
        QCOMPARE(log.messagesOf(log.findAtLeast(Hyl::Core::Logging::ApacheLogger::EWarning, "cut for length")),
                 QStringList{QStringLiteral("XMPP: a message from %1 cut for length: 34464 characters past the first "
                                            "65536 left out")
                                 .arg(jid(QStringLiteral("cleo")))});

        // Two messages under one id: both show, in order.
        QVERIFY(cleo.run(QStringLiteral("send %1 same-id first under the id").arg(jid(QStringLiteral("anna")))));
        QVERIFY(cleo.run(QStringLiteral("send %1 same-id second under the id").arg(jid(QStringLiteral("anna")))));
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::transcriptMessages(pane).size(), 5, 15000);
        QCOMPARE(TestSupport::transcriptMessages(pane).mid(3),
                 (QStringList{"first under the id", "second under the id"}));
    }

    // Cleo's message in a room anna is in shows under the nickname the room
    // gives her, not the room's address; anna's answer reaches her.
    void roomMessageUnderTheNickname()
    {
        QString why;
        Owner ben;
        QVERIFY(ben.signIn(m_Server, QStringLiteral("ben"), QStringLiteral("ben-pw")));
        const QString lobby = room(QStringLiteral("lobby"));
        QVERIFY(ben.makeRoom(lobby));
        DrivenPeer cleo;
        QVERIFY2(cleo.start(m_Server, QStringLiteral("cleo"), QStringLiteral("cleo-pw"), &why), qPrintable(why));
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(main);
        QPointer<QML::CommunicationsWindow> window = annaInRoom(ben, lobby);
        QVERIFY(window);
        QQuickWidget* pane = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(pane);

        QVERIFY(cleo.run(QStringLiteral("join %1 Cleo Py").arg(lobby)));
        QVERIFY(cleo.run(QStringLiteral("room-send %1 hello room from slixmpp").arg(lobby)));
        QTRY_VERIFY_WITH_TIMEOUT(
            TestSupport::transcriptMessages(pane).contains(QStringLiteral("hello room from slixmpp")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(remoteSenders(pane).contains(QStringLiteral("Cleo Py")), 5000);
        for (const QString& sender : remoteSenders(pane))
            QVERIFY2(!sender.contains(QLatin1Char('@')) && !sender.contains(QLatin1Char('/')), qPrintable(sender));

        QVERIFY(TestSupport::clickItem(pane, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(pane, QStringLiteral("hi Cleo"));
        QTest::keyClick(pane, Qt::Key_Return);
        const QString heard = cleo.waitFor(QStringLiteral("room-message ") + lobby + QStringLiteral(" anna "));
        QVERIFY2(heard.endsWith(QStringLiteral(" 7 hi Cleo")), qPrintable(heard + cleo.errors()));
    }

    void presenceRequestAnsweredByMouse_data()
    {
        QTest::addColumn<QString>("user"); // a fresh account for each row: nobody's contact yet
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accept") << "fay"
                                << "acceptButton_0" << true;
        QTest::newRow("decline") << "gus"
                                 << "declineButton_0" << false;
    }

    // The independent client asks to see anna's presence: the request
    // window names it, and anna answers with the mouse. Accepted, the
    // client sees her presence, accepts her request back, and is one row
    // of her list with its own presence; declined, it is told so, sees
    // nothing of her, and her list holds no row of it.
    void presenceRequestAnsweredByMouse()
    {
        QFETCH(QString, user);
        QFETCH(QString, button);
        QFETCH(bool, accepted);
        QString why;
        DrivenPeer peer;
        QVERIFY2(peer.start(m_Server, user, user + QStringLiteral("-pw"), &why), qPrintable(why));
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(main);
        QCOMPARE(requestWindows().size(), 1);
        QPointer<QML::PresenceRequestDialog> dialog = requestWindows().first();
        QVERIFY(!dialog->isVisible());
        QVERIFY(TestSupport::contactRows(main).filter(user, Qt::CaseInsensitive).isEmpty());

        QVERIFY(peer.run(QStringLiteral("subscribe %1").arg(jid(QStringLiteral("anna")))));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 15000);
        QTRY_VERIFY(TestSupport::findItem(dialog->view(), QStringLiteral("requesterAddress_0")));
        QCOMPARE(
            TestSupport::findItem(dialog->view(), QStringLiteral("requesterAddress_0"))->property("text").toString(),
            jid(user));
        QVERIFY(!TestSupport::findItem(dialog->view(), QStringLiteral("requesterAddress_1")));
        QVERIFY(TestSupport::clickItem(dialog->view(), button).isEmpty());
        QTRY_VERIFY(!dialog->isVisible());

        const QString annaPresence = QStringLiteral("presence ") + jid(QStringLiteral("anna")) + QLatin1Char(' ');
        if (accepted) {
            // The client sees anna (available), and accepts her asking back.
            const QString seen = peer.waitFor(annaPresence);
            QVERIFY2(seen == annaPresence + QStringLiteral("available"), qPrintable(seen + peer.errors()));
            QVERIFY(!peer.waitFor(QStringLiteral("subscribed ") + jid(QStringLiteral("anna"))).isEmpty());
            QVERIFY(!peer.said(QStringLiteral("unsubscribed ")));
            // One row of her list, with its presence (busy: "dnd").
            Vyx::Contacts::ContactPtr contact;
            QTRY_VERIFY_WITH_TIMEOUT(
                (contact = session()->contactsManager()->getContactByAddress(jid(user), false, false))
                    && !contact->isTemporary() && contact->getPresence()->internalPresence() == 17,
                20000);
            QTRY_COMPARE_WITH_TIMEOUT(TestSupport::contactRows(main).filter(user, Qt::CaseInsensitive).size(), 1,
                                      10000);
        } else {
            // Told no; nothing of anna's presence came before or with it.
            QVERIFY2(!peer.waitFor(QStringLiteral("unsubscribed ") + jid(QStringLiteral("anna"))).isEmpty(),
                     qPrintable(peer.errors()));
            QVERIFY(!peer.said(annaPresence));
            // A chat message of the client's comes after the answer: by then
            // no row of it has come either.
            QVERIFY(peer.run(QStringLiteral("send %1 - after the answer").arg(jid(QStringLiteral("anna")))));
            QTRY_VERIFY_WITH_TIMEOUT(shownPopups().size() == 1, 15000);
            QVERIFY(TestSupport::contactRows(main).filter(user, Qt::CaseInsensitive).isEmpty());
            QVERIFY(!peer.said(annaPresence));
            QVERIFY(!dialog->isVisible());
        }
    }

    // Cleo, in a room with anna, asks to see her presence; anna accepts by
    // mouse. Cleo is then one contact: one row of the list, by her vCard's
    // name, with her presence, the same contact the room and her chat hold.
    void oneContactAfterARoomAndAnAcceptedRequest()
    {
        QString why;
        Owner ben;
        QVERIFY(ben.signIn(m_Server, QStringLiteral("ben"), QStringLiteral("ben-pw")));
        const QString team = room(QStringLiteral("team"));
        QVERIFY(ben.makeRoom(team));
        DrivenPeer dora; // a fresh account: nobody's contact yet
        QVERIFY2(dora.start(m_Server, QStringLiteral("dora"), QStringLiteral("dora-pw"), &why), qPrintable(why));
        QVERIFY(dora.run(QStringLiteral("vcard Dora Vcard")));
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(main);
        QVERIFY(annaInRoom(ben, team));
        QVERIFY(dora.run(QStringLiteral("join %1 dora").arg(team)));
        // Dora writes to anna first: a chat whose party she is.
        QVERIFY(dora.run(QStringLiteral("send %1 - hello anna").arg(jid(QStringLiteral("anna")))));
        QTRY_VERIFY_WITH_TIMEOUT(shownPopups().size() == 1, 15000);

        QCOMPARE(requestWindows().size(), 1);
        QPointer<QML::PresenceRequestDialog> dialog = requestWindows().first();
        QVERIFY(dora.run(QStringLiteral("subscribe %1").arg(jid(QStringLiteral("anna")))));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 15000);
        QTRY_VERIFY(TestSupport::findItem(dialog->view(), QStringLiteral("acceptButton_0")));
        PRESS(dialog->view(), "acceptButton_0");
        QTRY_VERIFY(!dialog->isVisible());
        // Accepting asked dora back: her client accepts.
        QVERIFY(!dora.waitFor(QStringLiteral("subscribed ") + jid(QStringLiteral("anna"))).isEmpty());

        // One contact with her presence (busy: "dnd") and her vCard's name.
        Vyx::Contacts::ContactPtr contact;
        QTRY_VERIFY_WITH_TIMEOUT(
            (contact = session()->contactsManager()->getContactByAddress(jid(QStringLiteral("dora")), false, false))
                && contact->getPresence()->internalPresence() == 17 && contact->getName() == "Dora Vcard",
            20000);
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::contactRows(main).filter(QStringLiteral("dora"), Qt::CaseInsensitive),
                                  QStringList{"Dora Vcard"}, 10000);
        int held = 0;
        for (const Vyx::Contacts::ContactPtr& each : session()->contactsManager()->contacts())
            if (each->getJid().compare(jid(QStringLiteral("dora")), Qt::CaseInsensitive) == 0
                || each->getPrimaryText().contains(jid(QStringLiteral("dora")), Qt::CaseInsensitive))
                ++held;
        QCOMPARE(held, 1);
        // Her chat holds that same contact; an address in other case finds it.
        Vyx::Controllers::CommunicationSession* chat = nullptr;
        for (Vyx::Controllers::CommunicationSession* each : session()->commsSessionController()->getSessions())
            if (each->getPeerAddress().compare(jid(QStringLiteral("dora")), Qt::CaseInsensitive) == 0)
                chat = each;
        QVERIFY(chat);
        QCOMPARE(chat->getContact().data(), contact.data());
        QCOMPARE(session()
                     ->contactsManager()
                     ->getContactByAddress(QStringLiteral("DORA@") + m_Server.domain().toUpper(), false, false)
                     .data(),
                 contact.data());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestXmppPeerE2E>(argc, argv);
}

#include "tst_e2e_xmpp_peer.moc"
