// The program against a real XMPP server (prosody on loopback, started by
// the test): anna signs in through the login window by keys and mouse; ben
// is a second client (our XMPP back end without windows). Presence both
// ways, a chat message each way shown in the transcript, a wrong password
// with its message; the server
// stopped under the session, back again (signed in again by itself) or
// away for good (the lost connection).

#include "xmpp_test_setup.h"
#include "e2e_sign_in.h"
#include "prosody_fixture.h"
#include "xmpp_test_user.h"
#include "ui_driver.h"
#include "xmpp_windows.h"

#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "Dialogs/message_window.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Vocabulary/Files.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>
#include <Vyx/Xmpp/XmppSession.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vyx::Backend::Event;
using Vyx::Backend::Reply;
namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
namespace PresenceWords = Vyx::Backend::Vocabulary::Presence;
namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
namespace Keys = Vyx::Backend::Keys;

namespace {

using Peer = TestSupport::XmppPeer;

using TestSupport::inChatPage;

using TestSupport::clickInPage;

// Returns the item's "text" property. When no item has that name it returns a placeholder that
// names it instead of an empty string, so a failing QCOMPARE shows which item was missing.
QString textOf(QQuickWidget* view, const QString& name)
{
    QQuickItem* item = TestSupport::findItem(view, name);
    return item ? item->property("text").toString() : QStringLiteral("<no item %1>").arg(name);
}

} // namespace

// Qt Test runs these private slots in declaration order: initTestCase, the five tests, then
// cleanupTestCase. They share m_Server, m_App and m_Running from XmppProgramTest. Every slot that
// signs Anna in signs her out through the menu before it ends, so the next slot starts again from
// the login window. The last test changes a saved setting and stops the server, so it has to stay
// last.
class TestXmppE2E : public TestSupport::XmppProgramTest
{
    Q_OBJECT

public:
    using XmppProgramTest::XmppProgramTest;

private:
    // Points the program at the test server's certificate authority file. The caller passes either
    // the server's own CA file or the other one.
    void useServer(const QString& authority) { QVERIFY(TestSupport::pointProgramAt(m_Server, authority)); }

private slots:
    // Prepares the shared accounts before any window exists. Ben must be on Anna's roster with
    // presence seen both ways, because the later tests rely on that roster entry and on Anna's
    // presence being known to Ben.
    void initTestCase()
    {
        // When m_Running is false, every test below skips with "no server".
        START_SERVER_OR_SKIP(annaAndBen());
        // Anna and Ben see each other's presence: both asked, both accepted.
        {
            // These two windowless peers are declared inside a block, so they go out of scope at
            // its closing brace, before m_App->initialize().
            Peer anna;
            Peer ben;
            QVERIFY(anna.signIn(m_Server, QStringLiteral("anna"), QStringLiteral("anna-pw")));
            QVERIFY(ben.signIn(m_Server, QStringLiteral("ben"), QStringLiteral("ben-pw")));
            // Anna adds Ben with the display name "Ben Brook". presenceAndChatBothWays later reads
            // this name back from the roster.
            QVERIFY(anna.ask(ContactsWords::Area, ContactsWords::Verb::AddContact, QString(),
                             {{ContactsWords::Field::Properties,
                               QVariantMap{{ContactsWords::Field::Jid, jid(QStringLiteral("ben"))},
                                           {ContactsWords::Field::Name, QStringLiteral("Ben Brook")}}}})
                        .success);
            // Ben can accept only once the request event has reached him. The wait allows up to 10
            // s for it to arrive through the server.
            QTRY_VERIFY_WITH_TIMEOUT(
                ben.find(ContactsWords::Area, ContactsWords::Event::PresenceRequest, jid(QStringLiteral("anna"))),
                10000);
            QVERIFY(ben.ask(ContactsWords::Area, ContactsWords::Verb::AcceptRequest, jid(QStringLiteral("anna")), {})
                        .success);
            // The subscription is mutual: after accepting Anna, Ben's side sends a request back,
            // which Anna must also accept.
            QTRY_VERIFY_WITH_TIMEOUT(
                anna.find(ContactsWords::Area, ContactsWords::Event::PresenceRequest, jid(QStringLiteral("ben"))),
                10000);
            QVERIFY(anna.ask(ContactsWords::Area, ContactsWords::Verb::AcceptRequest, jid(QStringLiteral("ben")), {})
                        .success);
            // Setup is done only when Anna's peer reads Ben's presence as 10. That value is the
            // same one presenceAndChatBothWays later expects in the program's roster.
            QTRY_COMPARE_WITH_TIMEOUT(anna.presenceOf(jid(QStringLiteral("ben"))), 10, 10000);
        }
        // Runs only after the windowless peers are gone, so at this point only the program's own
        // client is signed in as Anna.
        QVERIFY(m_App->initialize());
        // The settings folder is the program's once it has started.
        useServer(m_Server.caFile());
        // Leaves a login window ready, so the first test can type into it.
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // Also runs after serverStoppedForGoodShowsTheLostConnection has restarted the server, so the
    // server is stopped at the end in either case.
    void cleanupTestCase() { m_Server.stop(); }

    void presenceAndChatBothWays()
    {
        if (!m_Running)
            QSKIP("no server");
        // Ben's peer lives only for this slot. Its events are queried below with find().
        Peer ben;
        QVERIFY(ben.signIn(m_Server, QStringLiteral("ben"), QStringLiteral("ben-pw")));

        // Signs Anna in through the login window's keys. A null pointer means no main window
        // appeared.
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(main);
        Vyx::Sessions::SessionManagerBase* session = m_App->client()->currentSession();
        QVERIFY(session);
        QCOMPARE(session->getUsername(), jid(QStringLiteral("anna")));
        // Areas the server does not carry have no controller.
        QVERIFY(!session->timeline());
        QVERIFY(!session->searchController());

        // Ben on the roster, available; then busy in a meeting.
        Vyx::Contacts::ContactPtr contact;
        // The assignment inside the condition keeps the contact that was found, so it can be used
        // after the wait. The loop retries until the roster holds Ben or 10 s pass.
        QTRY_VERIFY_WITH_TIMEOUT(
            (contact = session->contactsManager()->getContactByAddress(jid(QStringLiteral("ben")), false, false)),
            10000);
        QCOMPARE(contact->getName(), QStringLiteral("Ben Brook"));
        QTRY_COMPARE_WITH_TIMEOUT(contact->getPresence()->internalPresence(), 10, 10000);
        // Ben publishes state 12 with Manual set. Anna's roster is expected to report 17 for it,
        // not the published number.
        QVERIFY(ben.ask(PresenceWords::Area, PresenceWords::Verb::Publish, QString(),
                        {{PresenceWords::Field::State, 12}, {PresenceWords::Field::Manual, true}})
                    .success);
        QTRY_COMPARE_WITH_TIMEOUT(contact->getPresence()->internalPresence(), 17, 10000);

        // Anna chooses Busy by its shortcut: Ben sees it.
        QVERIFY(TestSupport::activate(main));
        QTest::keyClick(main->view(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        // Checks the change from Ben's side, through the server. It confirms the shortcut changed
        // what was published, not just what the window shows.
        QTRY_COMPARE_WITH_TIMEOUT(ben.presenceOf(jid(QStringLiteral("anna"))), 17, 10000);

        // Ben writes: the pop-up opens Anna's window with the message in
        // its transcript, as text.
        QVERIFY(ben.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                        {{ChatsWords::Field::To, jid(QStringLiteral("anna"))},
                         {Keys::Text, QStringLiteral("Hello <b>Anna</b>")}})
                    .success);
        // Exactly one pop-up is expected. An extra pop-up from an earlier event would also fail
        // this count.
        QTRY_VERIFY_WITH_TIMEOUT(shownPopups().size() == 1, 10000);
        // The test helpers report success with an empty string, so isEmpty() here means the click
        // landed.
        QVERIFY(TestSupport::clickItem(shownPopups().first(), QStringLiteral("notificationArea")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(commsWindows().size() == 1 && commsWindows().first()->isVisible(), 10000);
        QPointer<QML::CommunicationsWindow> window = commsWindows().first();
        Vyx::Controllers::ChatInterface* chat = nullptr;
        // Picks the chat of the session that has one. If several sessions held chats, the last one
        // in the list would win.
        for (Vyx::Controllers::CommunicationSession* s : session->commsSessionController()->getSessions())
            if (s->getChat())
                chat = s->getChat();
        QVERIFY(chat);
        QTRY_VERIFY(!chat->messages().isEmpty());
        // endsWith allows whatever the transcript puts before the text. The <b> tags must still be
        // there literally, which shows the message was kept as text rather than turned into
        // markup. On failure the whole line is printed.
        QVERIFY2(chat->messages().last().endsWith(QStringLiteral("Hello <b>Anna</b>")),
                 qPrintable(chat->messages().last()));

        // Anna answers by keys: Ben reads it.
        QQuickWidget* pane = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(pane);
        // Clicking the input gives it focus, so the typed keys and Return go into the chat field.
        QVERIFY(TestSupport::clickItem(pane, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(pane, QStringLiteral("Hi Ben"));
        QTest::keyClick(pane, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(ben.find(ChatsWords::Area, ChatsWords::Event::Message), 10000);
        // The same event is read twice: once for its text and once for its sender, which must be
        // Anna's address.
        QCOMPARE(ben.find(ChatsWords::Area, ChatsWords::Event::Message)->data.value(Keys::Text).toString(),
                 QStringLiteral("Hi Ben"));
        QCOMPARE(ben.find(ChatsWords::Area, ChatsWords::Event::Message)->data.value(Keys::From).toString(),
                 jid(QStringLiteral("anna")));

        // Signing out closes the communications window. The QPointer turns null once that window
        // is deleted.
        QVERIFY(TestSupport::signOutByMenu(m_App));
        QTRY_VERIFY(window.isNull());
    }

    // Over XMPP the left pane offers no history view (the server carries no
    // history); a message from someone not on the roster pops up under the
    // sender's XMPP address, not as a call address.
    void unknownPeerAndNoHistoryView()
    {
        if (!m_Running)
            QSKIP("no server");
        QString why;
        // Dora is registered on the server here and is never added to Anna's roster, so she counts
        // as an unknown sender.
        QVERIFY2(m_Server.registerUser(QStringLiteral("dora"), QStringLiteral("dora-pw"), &why), qPrintable(why));
        Peer dora;
        QVERIFY(dora.signIn(m_Server, QStringLiteral("dora"), QStringLiteral("dora-pw")));
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(main);
        // Waiting for contactsButton first makes sure the left pane has loaded. Without this wait,
        // the missing historyButton could be missing only because the QML isn't built yet.
        QTRY_VERIFY(TestSupport::findItem(main->view(), QStringLiteral("contactsButton")));
        QVERIFY(TestSupport::findItem(main->view(), QStringLiteral("leftPaneButtons")));
        QVERIFY(!TestSupport::findItem(main->view(), QStringLiteral("historyButton")));
        QVERIFY(!m_App->client()->currentSession()->timeline());

        QVERIFY(dora.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                         {{ChatsWords::Field::To, jid(QStringLiteral("anna"))}, {Keys::Text, QStringLiteral("Hi")}})
                    .success);
        QTRY_VERIFY_WITH_TIMEOUT(shownPopups().size() == 1, 10000);
        QQuickWidget* popup = shownPopups().first();
        // The pop-up header has to show Dora's plain XMPP address, because she has no roster name.
        QTRY_COMPARE(textOf(popup, QStringLiteral("headerText")), jid(QStringLiteral("dora")));
        QVERIFY(TestSupport::clickItem(popup, QStringLiteral("notificationArea")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(commsWindows().size() == 1 && commsWindows().first()->isVisible(), 10000);
        QPointer<QML::CommunicationsWindow> window = commsWindows().first();
        // The window title must not carry a "sip:" form of the address.
        QVERIFY(!window->windowTitle().contains(QStringLiteral("sip:")));
        QVERIFY(TestSupport::signOutByMenu(m_App));
        QTRY_VERIFY(window.isNull());
    }

    // Ben offers a file over the server: Accept in Anna's transcript asks
    // for a folder, and the file arrives there whole; Ben's side ends sent.
    void fileFromBenIntoTheChosenFolder()
    {
        if (!m_Running)
            QSKIP("no server");
        namespace FilesWords = Vyx::Backend::Vocabulary::Files;
        Peer ben;
        QVERIFY(ben.signIn(m_Server, QStringLiteral("ben"), QStringLiteral("ben-pw")));
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(main);
        // The file transfer controller must exist for this session. Without it, the offer below
        // would have nowhere to land on Anna's side.
        QVERIFY(m_App->client()->currentSession()->fileTransferController());
        // The chat message goes first so that its pop-up opens Anna's communications window. The
        // offer then appears in that window's transcript pane.
        QVERIFY(ben.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                        {{ChatsWords::Field::To, jid(QStringLiteral("anna"))}, {Keys::Text, QStringLiteral("A file")}})
                    .success);
        QTRY_VERIFY_WITH_TIMEOUT(shownPopups().size() == 1, 10000);
        QVERIFY(TestSupport::clickItem(shownPopups().first(), QStringLiteral("notificationArea")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(commsWindows().size() == 1 && commsWindows().first()->isVisible(), 10000);
        QPointer<QML::CommunicationsWindow> window = commsWindows().first();
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);

        // Fills 90000 bytes with i*7 truncated to char. The pattern repeats every 256 bytes, so a
        // byte that is dropped or shifted in transit fails the final comparison.
        QByteArray content(90000, Qt::Uninitialized);
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7);
        Reply offered;
        // Offered once Anna's presence is known (refused before: not online).
        QVERIFY(QTest::qWaitFor(
            [&] {
                offered = ben.ask(FilesWords::Area, FilesWords::Verb::Offer, QString(),
                                  {{FilesWords::Field::To, jid(QStringLiteral("anna"))},
                                   {FilesWords::Field::Name, QStringLiteral("notes <1>.bin")},
                                   {FilesWords::Field::Data, content}});
                return offered.success;
            },
            10000));
        // Run as script in the chat page, this counts the elements with class ft_buttons. The wait
        // expects exactly one, meaning a single offer is shown.
        const QString acceptShown = QStringLiteral("document.querySelectorAll('.ft_buttons').length");
        QTRY_COMPARE_WITH_TIMEOUT(inChatPage(chat, acceptShown).toInt(), 1, 10000);
        QVERIFY(clickInPage(chat, QStringLiteral("Accept")).isEmpty());
        QFileDialog* chooser = nullptr;
        // The folder chooser has to appear as a window named saveFolderChooser. The assignment
        // inside the wait keeps it for typing.
        QTRY_VERIFY(chooser = TestSupport::shownWindow<QFileDialog>(QStringLiteral("saveFolderChooser")));
        QTemporaryDir dir;
        // A subfolder of the temporary dir is created first. QTemporaryDir removes it when the
        // slot returns.
        const QString folder = dir.filePath(QStringLiteral("from-ben"));
        QVERIFY(QDir().mkpath(folder));
        // The path is typed into whichever widget has focus in the chooser. The Open button must
        // then be enabled before it is clicked.
        QTest::keyClicks(chooser->focusWidget(), folder);
        QDialogButtonBox* buttons = chooser->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QPushButton* choose = buttons->button(QDialogButtonBox::Open);
        QVERIFY(choose && choose->isEnabled());
        QTest::mouseClick(choose, Qt::LeftButton);
        // Waiting for the chooser to close confirms the folder choice was accepted, before the
        // test polls for the file.
        QTRY_VERIFY(!TestSupport::shownWindow<QFileDialog>(QStringLiteral("saveFolderChooser")));
        const QString path = QDir(folder).filePath(QStringLiteral("notes <1>.bin"));
        // The size check allows 20 s for the transfer to finish. The full byte comparison follows,
        // so a file of the right size but wrong content still fails.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(path).size(), qint64(content.size()), 20000);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        const QString id = offered.data.value(Keys::Id).toString();
        // Ben's own state event for this offer's id must reach 7. The event is looked up twice in
        // the expression, once to test that it exists and once to read its state.
        QTRY_VERIFY_WITH_TIMEOUT(ben.find(FilesWords::Area, FilesWords::Event::State, id)
                                     && ben.find(FilesWords::Area, FilesWords::Event::State, id)
                                                ->data.value(FilesWords::Field::State)
                                                .toInt()
                                            == 7,
                                 10000);

        QVERIFY(TestSupport::signOutByMenu(m_App));
        QTRY_VERIFY(window.isNull());
    }

    // Each row gives a password and whether to use the other CA file, plus the exact title and
    // text expected in the error box.
    void refusedSignInsShowTheirMessage_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("otherAuthority");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong password")
            << "wrong" << false << "Invalid User"
            << "Authentication failed: the server refused the user name or the password. Check both and try again.";
        // A certificate of an unknown authority is asked about in a window of
        // its own (tst_e2e_xmpp_certificates).
    }

    // After a refused sign-in there must be exactly one session error box, its text must match
    // word for word, and no main window may exist.
    void refusedSignInsShowTheirMessage()
    {
        if (!m_Running)
            QSKIP("no server");
        QFETCH(QString, password);
        QFETCH(bool, otherAuthority);
        QFETCH(QString, title);
        QFETCH(QString, text);
        useServer(otherAuthority ? m_Server.otherCaFile() : m_Server.caFile());
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        TestSupport::typeInto(login->view(), QStringLiteral("usernameCombo"), jid(QStringLiteral("anna")));
        // Tab moves focus out of the user name combo before the password field is filled.
        QTest::keyClick(login->view(), Qt::Key_Tab);
        TestSupport::typeInto(login->view(), QStringLiteral("passwordField"), password);
        // Waits until the sign-in button can be clicked. An empty reason from clickable() means it
        // is ready.
        QTRY_VERIFY(
            TestSupport::clickable(login->view(), TestSupport::findItem(login->view(), QStringLiteral("signInButton")))
                .isEmpty());
        QVERIFY(TestSupport::clickItem(login->view(), QStringLiteral("signInButton")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::sessionErrorBoxes().size(), 1, 15000);
        Dialogs::MessageWindow* box = TestSupport::sessionErrorBoxes().first();
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(box->text(), text);
        QVERIFY(m_App->mainWindow().isNull());
        // Clicking OK must close the box. The next wait checks that no session error box is left
        // over for later tests.
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(TestSupport::sessionErrorBoxes().isEmpty());
        useServer(m_Server.caFile());
    }

    // The server stops under the open session and comes back on the same
    // port: the main window shows the lost connection until the session has
    // signed in again by itself; the chat window and its transcript stay,
    // and a message sent meanwhile arrives.
    void serverStoppedAndBackSignsInAgain()
    {
        if (!m_Running)
            QSKIP("no server");
        Peer ben;
        QVERIFY(ben.signIn(m_Server, QStringLiteral("ben"), QStringLiteral("ben-pw")));
        // Ben's peer must reconnect by itself after the restart. The test later waits for
        // isReconnecting() to clear before he sends again.
        ben.session->setReconnectPolicy({200, 1000, 120000});
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(main);
        QPointer<Vyx::Sessions::SessionManagerBase> session = m_App->client()->currentSession();
        QVERIFY(session);
        // Counts sessionClosed emissions. The count must stay zero, which shows that Anna's
        // session was kept and not ended and replaced.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));

        QVERIFY(ben.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                        {{ChatsWords::Field::To, jid(QStringLiteral("anna"))},
                         {Keys::Text, QStringLiteral("Before the break")}})
                    .success);
        QTRY_VERIFY_WITH_TIMEOUT(shownPopups().size() == 1, 10000);
        QVERIFY(TestSupport::clickItem(shownPopups().first(), QStringLiteral("notificationArea")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(commsWindows().size() == 1 && commsWindows().first()->isVisible(), 10000);
        QPointer<QML::CommunicationsWindow> window = commsWindows().first();
        QPointer<Vyx::Controllers::ChatInterface> chat;
        for (Vyx::Controllers::CommunicationSession* s : session->commsSessionController()->getSessions())
            if (s->getChat())
                chat = s->getChat();
        QVERIFY(chat);
        QTRY_VERIFY(!chat->messages().isEmpty());

        m_Server.stop();
        QTRY_COMPARE_WITH_TIMEOUT(textOf(main->view(), QStringLiteral("errorInfoTitle0")),
                                  QStringLiteral("Network connection lost"), 20000);
        QVERIFY(TestSupport::sessionErrorBoxes().isEmpty());

        QString why;
        // restart() brings the server back. The next wait allows 30 s for the session to sign in
        // again and for the error row to disappear.
        QVERIFY2(m_Server.restart(&why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(!TestSupport::findItem(main->view(), QStringLiteral("errorInfoRow0")), 30000);
        QVERIFY(TestSupport::sessionErrorBoxes().isEmpty());
        QCOMPARE(closed.count(), 0);
        // Compares against the session pointer saved before the outage. It must still be the
        // client's current session.
        QCOMPARE(m_App->client()->currentSession(), session.data());
        QVERIFY(main && main->isVisible());

        // Ben (signed in again too) writes: the same window's transcript
        // holds both messages.
        QTRY_VERIFY_WITH_TIMEOUT(!ben.session->isReconnecting(), 30000);
        QVERIFY(ben.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                        {{ChatsWords::Field::To, jid(QStringLiteral("anna"))},
                         {Keys::Text, QStringLiteral("After the break")}})
                    .success);
        QVERIFY(window && chat);
        // The newest transcript line must end with the new message. The loop below then checks
        // that the earlier "Before the break" line is still there.
        QTRY_VERIFY_WITH_TIMEOUT(
            chat->messages().size() >= 2 && chat->messages().last().endsWith(QStringLiteral("After the break")), 15000);
        bool before = false;
        for (const QString& line : chat->messages())
            before = before || line.endsWith(QStringLiteral("Before the break"));
        QVERIFY2(before, qPrintable(chat->messages().join(QLatin1Char('\n'))));

        // Anna answers by keys in the same window: Ben reads it.
        QQuickWidget* pane = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(pane);
        QVERIFY(TestSupport::clickItem(pane, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(pane, QStringLiteral("Welcome back"));
        QTest::keyClick(pane, Qt::Key_Return);
        // The wait repeats until Ben's message event holds "Welcome back". This shows the reply
        // went out over the session that signed in again by itself.
        QTRY_VERIFY_WITH_TIMEOUT(ben.find(ChatsWords::Area, ChatsWords::Event::Message)
                                     && ben.find(ChatsWords::Area, ChatsWords::Event::Message)->data.value(Keys::Text)
                                            == QStringLiteral("Welcome back"),
                                 15000);

        QVERIFY(TestSupport::signOutByMenu(m_App));
        QTRY_VERIFY(window.isNull());
    }

    // Last: the server stops and stays away longer than the configured
    // reconnection time ("xmpp/reconnect", seconds). The session ends as a
    // lost connection: its message, then the login window; the server
    // started again takes the next sign-in.
    void serverStoppedForGoodShowsTheLostConnection()
    {
        if (!m_Running)
            QSKIP("no server");
        {
            // The settings object lives only inside this block. The value is saved before sign-in
            // and before the server is stopped.
            Vyx::Settings settings(Vyx::Settings::Application);
            settings.setValue(QStringLiteral("xmpp/reconnect"), 1);
            QVERIFY(settings.save());
        }
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(main);
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        m_Server.stop();
        // This time the outage outlasts the reconnection time, so it ends in a modal "Connection
        // Error" box instead of the in-window row.
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::sessionErrorBoxes().size(), 1, 20000);
        Dialogs::MessageWindow* box = TestSupport::sessionErrorBoxes().first();
        QCOMPARE(box->windowTitle(), QStringLiteral("Connection Error"));
        // The session must close exactly once. The main window is then either deleted or hidden.
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 10000);
        QTRY_VERIFY(main.isNull() || !main->isVisible());
        // The box is dismissed so no session error box remains. Then the restarted server has to
        // accept a new sign-in through the login window.
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(TestSupport::sessionErrorBoxes().isEmpty());

        QString why;
        QVERIFY2(m_Server.restart(&why), qPrintable(why));
        QVERIFY(TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw")));
        QVERIFY(TestSupport::signOutByMenu(m_App));
    }
};

// Hands argc and argv and the test class to runInProgram, and returns its result as the process
// exit code.
int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestXmppE2E>(argc, argv);
}

#include "tst_e2e_xmpp.moc"
