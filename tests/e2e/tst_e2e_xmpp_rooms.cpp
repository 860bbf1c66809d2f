// Rooms in the program against a real XMPP server (prosody on loopback,
// started by the test): anna signs in through the login window by keys; ben
// is a second client (our XMPP back end without windows) who owns a room
// with a password. Ben invites anna: her program enters the room, asks for
// the password (a wrong one is refused with its own text), and the two
// exchange room messages typed and shown as text. A room that sends anna
// away, or goes, while its window is open says so in the window.

#include "xmpp_test_setup.h"
#include "e2e_sign_in.h"
#include "prosody_fixture.h"
#include "xmpp_test_user.h"
#include "xmpp_windows.h"
#include "ui_driver.h"

#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Settings.h>
#include <Vyx/Xmpp/XmppSession.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vyx::Backend::Event;
using Vyx::Backend::Reply;
namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
namespace Keys = Vyx::Backend::Keys;

namespace {

// A client of the server without windows.
struct Peer : TestSupport::XmppPeer
{
    Reply ask(const QString& verb, const QString& target, const QVariantMap& arguments = {})
    {
        return XmppUser::ask(ChatsWords::Area, verb, target, arguments);
    }

    // Makes the room and configures it with a password; false when it failed.
    bool makeRoom(const QString& room, const QString& password)
    {
        const Reply made = ask(ChatsWords::Verb::Join, room);
        if (!made.success || !made.data.value(ChatsWords::Field::Created).toBool())
            return false;
        QVariantList form = made.data.value(ChatsWords::Field::Form).toList();
        bool found = false;
        for (QVariant& item : form) {
            QVariantMap field = item.toMap();
            if (field.value(ChatsWords::Field::Var) == QStringLiteral("muc#roomconfig_roomsecret")) {
                field.insert(ChatsWords::Field::Value, password);
                item = field;
                found = true;
            }
        }
        return found && ask(ChatsWords::Verb::Configure, room, {{ChatsWords::Field::Form, form}}).success;
    }
};

// The password prompt on screen, or null.
QWidget* passwordPrompt()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() == QLatin1String("xmppPasswordDialog"))
            return widget;
    }
    return nullptr;
}

} // namespace

class TestXmppRoomsE2E : public TestSupport::XmppProgramTest
{
    Q_OBJECT

public:
    using XmppProgramTest::XmppProgramTest;

private:
    QString room(const QString& name) const { return name + QLatin1Char('@') + m_Server.mucDomain(); }

    // Types the password into the prompt and presses OK; the prompt's reason
    // text is returned.
    QString answerPrompt(const QString& password)
    {
        QWidget* prompt = nullptr;
        if (!QTest::qWaitFor([&prompt] { return (prompt = passwordPrompt()) != nullptr; }, 15000))
            return QStringLiteral("<no password prompt>");
        const QString reason = prompt->findChild<QLabel*>(QStringLiteral("reasonText"))->text();
        auto* field = prompt->findChild<QLineEdit*>(QStringLiteral("passwordField"));
        field->setFocus();
        QTest::keyClicks(field, password);
        auto* ok = prompt->findChild<QPushButton*>(QStringLiteral("okButton"));
        if (!ok || !ok->isEnabled())
            return QStringLiteral("<OK not enabled>");
        QTest::mouseClick(ok, Qt::LeftButton);
        return reason;
    }

    // Anna, signed in through the login window, invited by ben into `roomJid`
    // and in it after typing the password; her room's window, or null.
    QPointer<QML::CommunicationsWindow> annaInRoom(Peer& ben, const QString& roomJid)
    {
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        if (!main)
            return nullptr;
        const Reply invited = ben.ask(ChatsWords::Verb::Invite, roomJid,
                                      {{ChatsWords::Field::Jids, QStringList{jid(QStringLiteral("anna"))}}});
        if (!invited.success) {
            qWarning() << "the invitation failed:" << invited.error;
            return nullptr;
        }
        // A wrong password first: the prompt comes back saying so.
        const QString first = answerPrompt(QStringLiteral("wrong"));
        if (first != QStringLiteral("A password is required to enter this room")) {
            qWarning() << "the first prompt said" << first;
            return nullptr;
        }
        const QString second = answerPrompt(QStringLiteral("sesame"));
        if (second != QStringLiteral("Incorrect password")) {
            qWarning() << "the second prompt said" << second;
            return nullptr;
        }
        QPointer<QML::CommunicationsWindow> window = TestSupport::enteredRoomWindow(15000);
        if (!window)
            qWarning() << "anna's room window did not show entered:" << commsWindows().size();
        return window;
    }

    void useServer() { QVERIFY(TestSupport::pointProgramAt(m_Server)); }

private slots:
    void initTestCase()
    {
        START_SERVER_OR_SKIP(annaAndBen());
        QVERIFY(m_App->initialize());
        useServer();
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanupTestCase() { m_Server.stop(); }

    void cleanup()
    {
        if (!m_App->mainWindow().isNull())
            QVERIFY(TestSupport::signOutByMenu(m_App));
    }

    // Invited into a room with a password, anna types it and writes there;
    // ben's words show in her window as text.
    void roomMessagesBothWays()
    {
        if (!m_Running)
            QSKIP("no server");
        Peer ben;
        QVERIFY(ben.signIn(m_Server, QStringLiteral("ben"), QStringLiteral("ben-pw")));
        const QString secret = room(QStringLiteral("secret"));
        QVERIFY(ben.makeRoom(secret, QStringLiteral("sesame")));
        QPointer<QML::CommunicationsWindow> window = annaInRoom(ben, secret);
        QVERIFY(window);

        QQuickWidget* pane = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(pane);
        QVERIFY(TestSupport::clickItem(pane, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(pane, QStringLiteral("Hello room"));
        QTest::keyClick(pane, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(ben.find(ChatsWords::Area, ChatsWords::Event::RoomMessage, secret), 10000);
        const Event* heard = ben.find(ChatsWords::Area, ChatsWords::Event::RoomMessage, secret);
        QCOMPARE(heard->data.value(Keys::Text).toString(), QStringLiteral("Hello room"));
        QCOMPARE(heard->data.value(Keys::From).toString(), secret + QStringLiteral("/anna"));

        QVERIFY(
            ben.ask(ChatsWords::Verb::RoomSend, secret, {{Keys::Text, QStringLiteral("Welcome <b>anna</b>")}}).success);
        Vyx::Controllers::ChatInterface* chat = window->getSession()->getChat();
        QVERIFY(chat);
        QTRY_VERIFY_WITH_TIMEOUT(!chat->messages().isEmpty()
                                     && chat->messages().last().endsWith(QStringLiteral("Welcome <b>anna</b>")),
                                 10000);
        // Ben is among the room's people in anna's window.
        QTRY_VERIFY_WITH_TIMEOUT(window->participants() && window->participants()->rowCount() >= 1, 10000);
    }

    void sentAwayWhileOpen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("kicked") << QStringLiteral("kick");
        QTest::newRow("destroyed") << QStringLiteral("destroy");
    }

    // The room sends anna away, or goes, while its window is open: the
    // window says so (a box naming who did it; the banner of a room that
    // no longer exists).
    void sentAwayWhileOpen()
    {
        if (!m_Running)
            QSKIP("no server");
        QFETCH(QString, how);
        Peer ben;
        QVERIFY(ben.signIn(m_Server, QStringLiteral("ben"), QStringLiteral("ben-pw")));
        const QString jidOfRoom = room(QStringLiteral("gone-") + how);
        QVERIFY(ben.makeRoom(jidOfRoom, QStringLiteral("sesame")));
        QPointer<QML::CommunicationsWindow> window = annaInRoom(ben, jidOfRoom);
        QVERIFY(window);
        if (how == QLatin1String("kick")) {
            QTRY_VERIFY_WITH_TIMEOUT(ben.find(ChatsWords::Area, ChatsWords::Event::OccupantChanged, jidOfRoom), 10000);
            QVERIFY(ben.ask(ChatsWords::Verb::Kick, jidOfRoom, {{ChatsWords::Field::Jid, jid(QStringLiteral("anna"))}})
                        .success);
            QMessageBox* box = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(
                (box = window->findChild<QMessageBox*>(QStringLiteral("dismissedBox"))) && box->isVisible(), 10000);
            QCOMPARE(box->windowTitle(), QStringLiteral("Dismissed from Chat"));
            QVERIFY2(box->text().startsWith(QStringLiteral("You have been dismissed from chat by ")),
                     qPrintable(box->text()));
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            QTRY_VERIFY(!window || !window->findChild<QMessageBox*>(QStringLiteral("dismissedBox")));
        } else {
            QVERIFY(ben.ask(ChatsWords::Verb::Destroy, jidOfRoom).success);
            QTRY_VERIFY_WITH_TIMEOUT(window->getSession()->getChat()->roomNotExistent(), 10000);
            QQuickWidget* pane = window->views()->pane(QStringLiteral("ChatWidget"));
            QVERIFY(pane);
            QTRY_VERIFY_WITH_TIMEOUT(TestSupport::findItem(pane, QStringLiteral("warningRoomGone"))
                                         && TestSupport::findItem(pane, QStringLiteral("warningRoomGone"))->isVisible(),
                                     10000);
            QCOMPARE(TestSupport::findItem(pane, QStringLiteral("warningRoomGone"))->property("text").toString(),
                     QStringLiteral("Chat room no longer exists"));
        }
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestXmppRoomsE2E>(argc, argv);
}

#include "tst_e2e_xmpp_rooms.moc"
