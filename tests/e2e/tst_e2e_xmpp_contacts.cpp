// The contact list and the chat window of the program against a real XMPP
// server (prosody on loopback, started by the test): anna signs in through
// the login window by keys; ben is a second client (our XMPP back end
// without windows). Ben asks to see anna's presence and she accepts in the
// program's request window by mouse; a roster group shows with its members
// and anna edits groups from the contact's menu, which the server keeps; in
// a chat, typing notices go both ways, a web address arrives as a link and
// markup, script and script links stay text; with the server copying
// messages, anna's second client of the same account and the program see
// each other's messages.

#include "xmpp_test_setup.h"
#include "e2e_sign_in.h"
#include "prosody_fixture.h"
#include "xmpp_test_user.h"
#include "xmpp_windows.h"
#include "ui_driver.h"

#include "Widgets/group_name_input.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/presencerequest/presence_request_dialog.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>
#include <Vyx/Xmpp/XmppSession.h>

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QQmlContext>
#include <QSignalSpy>
#include <QtTest>

#include <QXmppCarbonManager.h>
#include <QXmppMessage.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

#include <memory>

using Vyx::Backend::Event;
using Vyx::Backend::Reply;
namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
namespace PresenceWords = Vyx::Backend::Vocabulary::Presence;
namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
namespace Keys = Vyx::Backend::Keys;

namespace {

// A client of the server without windows: the session, its channel and the
// events it told.
using Peer = TestSupport::XmppPeer;

using TestSupport::inChatPage;

int countInPage(QQuickWidget* chat, const QString& selector)
{
    return inChatPage(chat, QStringLiteral("document.querySelectorAll(\"%1\").length").arg(selector)).toInt();
}

using TestSupport::requestWindows;

} // namespace

class TestXmppContactsE2E : public TestSupport::XmppProgramTest
{
    Q_OBJECT

public:
    using XmppProgramTest::XmppProgramTest;

private:
    void useServer() { QVERIFY(TestSupport::pointProgramAt(m_Server)); }

    QPointer<QML::MainWindow> signInAnna()
    {
        return TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
    }

    Vyx::Sessions::SessionManagerBase* session() const { return m_App->client()->currentSession(); }

    // The main window's contact list: its model, the names of its rows in
    // order ("group:" before a group's), and the mouse on a row.
    QAbstractItemModel* contactModel(QML::MainWindow* main) const
    {
        return qobject_cast<QAbstractItemModel*>(
            main->view()->rootContext()->contextProperty(QStringLiteral("contactModel")).value<QObject*>());
    }
    QStringList rows(QML::MainWindow* main) const
    {
        QStringList names;
        QAbstractItemModel* m = contactModel(main);
        for (int row = 0; m && row < m->rowCount(); ++row) {
            const QModelIndex index = m->index(row, 0);
            names << (index.data(Vyx::Models::ContactListModel::ItemTypeRole).toInt() == 0 ? QStringLiteral("group:")
                                                                                           : QString())
                         + index.data().toString();
        }
        return names;
    }
    // The group a contact's row stands under, or empty.
    QString groupOfRow(QML::MainWindow* main, const QString& name) const
    {
        const QStringList all = rows(main);
        for (int i = all.indexOf(name) - 1; i >= 0; --i)
            if (all.at(i).startsWith(QLatin1String("group:")))
                return all.at(i).mid(6);
        return QString();
    }
    // The groups the contact's rows stand under, sorted.
    QStringList groupsOfRows(QML::MainWindow* main, const QString& name) const
    {
        QStringList out;
        QString group;
        for (const QString& row : rows(main)) {
            if (row.startsWith(QLatin1String("group:")))
                group = row.mid(6);
            else if (row == name && !out.contains(group))
                out << group;
        }
        out.sort();
        return out;
    }
    bool rowShown(QML::MainWindow* main, const QString& name) const
    {
        const int row = rows(main).indexOf(name);
        QQuickItem* item
            = row < 0 ? nullptr : TestSupport::findItem(main->view(), QStringLiteral("contactRow%1").arg(row));
        QQuickItem* text = item ? TestSupport::findVisualChild(item, QStringLiteral("contactName")) : nullptr;
        return text && text->property("text").toString() == name;
    }
    QString clickRow(QML::MainWindow* main, const QString& name, Qt::MouseButton button) const
    {
        QQuickItem* list = TestSupport::findItem(main->view(), QStringLiteral("contactList"));
        (void)QTest::qWaitFor([this, main, list, name] {
            const int row = rows(main).indexOf(name);
            if (row >= 0 && list)
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* Center */));
            return rowShown(main, name);
        });
        if (!rowShown(main, name))
            return name + QStringLiteral(" is not in the list");
        return TestSupport::clickItem(main->view(), QStringLiteral("contactRow%1").arg(rows(main).indexOf(name)),
                                      button);
    }
    // Right button on the contact's row, then `submenu` > `entry` of its
    // menu, with the mouse.
    QString chooseFromRowMenu(QML::MainWindow* main, const QString& row, const QString& submenu,
                              const QString& entry) const
    {
        const QString clicked = clickRow(main, row, Qt::RightButton);
        if (!clicked.isEmpty())
            return clicked;
        const QString name = QStringLiteral("contactMenu");
        if (!QTest::qWaitFor([name] { return TestSupport::openPopupMenu(name) != nullptr; }))
            return QStringLiteral("no menu opened on ") + row;
        QMenu* menu = TestSupport::openPopupMenu(name);
        return TestSupport::clickSubMenuEntry(menu, submenu, entry);
    }

    // Right button on a group's header row, then `entry` of its menu.
    QString chooseFromGroupMenu(QML::MainWindow* main, const QString& name, const QString& entry) const
    {
        const QString key = QStringLiteral("group:") + name;
        QQuickItem* list = TestSupport::findItem(main->view(), QStringLiteral("contactList"));
        QQuickItem* area = nullptr;
        (void)QTest::qWaitFor([this, main, list, key, &area] {
            const int row = rows(main).indexOf(key);
            if (row < 0)
                return false;
            if (list)
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* Center */));
            QQuickItem* item = TestSupport::findItem(main->view(), QStringLiteral("groupRow%1").arg(row));
            area = item ? TestSupport::findVisualChild(item, QStringLiteral("groupHeaderArea")) : nullptr;
            return area && TestSupport::clickable(main->view(), area).isEmpty();
        });
        const QString problem = TestSupport::clickable(main->view(), area);
        if (!problem.isEmpty())
            return key + QStringLiteral(": ") + problem;
        const QPoint centre = area->mapToScene(QPointF(area->width() / 2, area->height() / 2)).toPoint();
        QTest::mouseMove(main->view(), centre);
        QTest::mouseClick(main->view(), Qt::RightButton, Qt::NoModifier, centre);
        if (!QTest::qWaitFor([] { return TestSupport::openPopupMenu(QStringLiteral("groupMenu")) != nullptr; }))
            return QStringLiteral("no menu opened on ") + key;
        return TestSupport::clickMenuEntry(TestSupport::openPopupMenu(QStringLiteral("groupMenu")), entry);
    }

    // Ben writes `text`; its pop-up, clicked, opens anna's chat window.
    QPointer<QML::CommunicationsWindow> chatFromBen(Peer& ben, const QString& text)
    {
        if (!ben.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                     {{ChatsWords::Field::To, jid(QStringLiteral("anna"))}, {Keys::Text, text}})
                 .success)
            return nullptr;
        if (!QTest::qWaitFor([] { return shownPopups().size() == 1; }, 10000))
            return nullptr;
        if (!TestSupport::clickItem(shownPopups().first(), QStringLiteral("notificationArea")).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([] { return commsWindows().size() == 1 && commsWindows().first()->isVisible(); }, 10000))
            return nullptr;
        return commsWindows().first();
    }

private slots:
    void initTestCase()
    {
        START_SERVER_OR_SKIP({{QStringLiteral("anna"), QStringLiteral("anna-pw")},
                              {QStringLiteral("ben"), QStringLiteral("ben-pw")},
                              {QStringLiteral("carl"), QStringLiteral("carl-pw")}});
        QString why;
        // Carl stands in anna's roster group "Team" from the start; ben is
        // not on her roster yet.
        QVERIFY2(m_Server.writeRoster(QStringLiteral("anna"),
                                      {{jid(QStringLiteral("carl")),
                                        QStringLiteral("Carl Cole"),
                                        {QStringLiteral("Team")},
                                        QStringLiteral("both")}},
                                      &why),
                 qPrintable(why));
        QVERIFY(m_App->initialize());
        // The settings folder is the program's once it has started.
        useServer();
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanupTestCase() { m_Server.stop(); }

    // A test that failed half-way leaves no session to the next one.
    void cleanup()
    {
        if (m_Running)
            QVERIFY(TestSupport::signOutByMenu(m_App));
    }

    // Ben asks to see anna's presence: the program's request window names
    // him, Accept pressed by mouse answers the server (and asks back); once
    // ben accepts too, both see each other's presence.
    void subscriptionRequestAcceptedByMouse()
    {
        if (!m_Running)
            QSKIP("no server");
        Peer ben;
        QVERIFY(ben.signIn(m_Server, QStringLiteral("ben"), QStringLiteral("ben-pw")));
        QPointer<QML::MainWindow> main = signInAnna();
        QVERIFY(main);
        QCOMPARE(requestWindows().size(), 1);
        QPointer<QML::PresenceRequestDialog> dialog = requestWindows().first();
        QVERIFY(!dialog->isVisible());

        QVERIFY(ben.ask(ContactsWords::Area, ContactsWords::Verb::AddContact, QString(),
                        {{ContactsWords::Field::Properties,
                          QVariantMap{{ContactsWords::Field::Jid, jid(QStringLiteral("anna"))},
                                      {ContactsWords::Field::Name, QStringLiteral("Anna Ash")}}}})
                    .success);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 10000);
        QTRY_VERIFY(TestSupport::findItem(dialog->view(), QStringLiteral("acceptButton_0")));
        QVERIFY(!TestSupport::findItem(dialog->view(), QStringLiteral("acceptButton_1")));
        const QString address
            = TestSupport::findItem(dialog->view(), QStringLiteral("requesterAddress_0"))->property("text").toString();
        QVERIFY2(address.contains(jid(QStringLiteral("ben"))), qPrintable(address));
        PRESS(dialog->view(), "acceptButton_0");
        QTRY_VERIFY(!dialog->isVisible());

        // Accepting asked ben back: he accepts.
        QTRY_VERIFY_WITH_TIMEOUT(
            ben.find(ContactsWords::Area, ContactsWords::Event::PresenceRequest, jid(QStringLiteral("anna"))), 10000);
        QVERIFY(
            ben.ask(ContactsWords::Area, ContactsWords::Verb::AcceptRequest, jid(QStringLiteral("anna")), {}).success);

        // Ben sees anna available, then busy when she chooses it by keys.
        QTRY_COMPARE_WITH_TIMEOUT(ben.presenceOf(jid(QStringLiteral("anna"))), 10, 10000);
        QVERIFY(TestSupport::activate(main));
        QTest::keyClick(main->view(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(ben.presenceOf(jid(QStringLiteral("anna"))), 17, 10000);

        // Anna has ben on her list, available (the contact found by his
        // address, as chats and cards find it), then in a meeting.
        Vyx::Contacts::ContactPtr contact;
        const auto available = [this, &contact] {
            contact = session()->contactsManager()->getContactByAddress(jid(QStringLiteral("ben")), false, false);
            return contact && contact->getPresence()->internalPresence() == 10;
        };
        QTRY_VERIFY_WITH_TIMEOUT(available(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rows(main).contains(jid(QStringLiteral("ben"))), 10000);
        QVERIFY(ben.ask(PresenceWords::Area, PresenceWords::Verb::Publish, QString(),
                        {{PresenceWords::Field::State, 12}, {PresenceWords::Field::Manual, true}})
                    .success);
        QTRY_COMPARE_WITH_TIMEOUT(contact->getPresence()->internalPresence(), 17, 10000);

        QVERIFY(TestSupport::signOutByMenu(m_App));
        QTRY_VERIFY(dialog.isNull());
    }

    // Carl, in the roster's group "Team", shows under it in anna's list.
    // From ben's menu anna puts him into "Team" and into a group she makes
    // with Contacts > New Group, then takes him out of "Team": the list
    // shows it, and the server keeps it (her phone, another client of her
    // account, reads the roster from there). The group's own menu moves it
    // up and renames it, on the server too.
    void rosterGroupsShownAndEditedFromTheMenu()
    {
        if (!m_Running)
            QSKIP("no server");
        QPointer<QML::MainWindow> main = signInAnna();
        QVERIFY(main);
        QAbstractItemModelTester tester(contactModel(main), QAbstractItemModelTester::FailureReportingMode::QtTest);
        if (main->activeView() != QLatin1String("contactsView"))
            PRESS(main->view(), "contactsButton");
        QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
        QTRY_VERIFY_WITH_TIMEOUT(rows(main).contains(QStringLiteral("Carl Cole")), 10000);
        QCOMPARE(groupOfRow(main, QStringLiteral("Carl Cole")), QStringLiteral("Team"));
        QTRY_VERIFY(rows(main).contains(QStringLiteral("Ben Brook"))
                    || rows(main).contains(jid(QStringLiteral("ben"))));
        const QString benRow = rows(main).contains(QStringLiteral("Ben Brook")) ? QStringLiteral("Ben Brook")
                                                                                : jid(QStringLiteral("ben"));
        // Ungrouped, ben stands under "All Contacts".
        QCOMPARE(groupsOfRows(main, benRow), QStringList{QStringLiteral("All Contacts")});

        QString problem = chooseFromRowMenu(main, benRow, QStringLiteral("Add to Group"), QStringLiteral("Team"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE_WITH_TIMEOUT(groupsOfRows(main, benRow), QStringList{QStringLiteral("Team")}, 10000);

        CHOOSE(TestSupport::menuBarOf(main), "Contacts", "New Group");
        Widgets::GroupNameInput* input = nullptr;
        QTRY_VERIFY(input = TestSupport::shownWindow<Widgets::GroupNameInput>());
        QTest::keyClicks(input->findChild<QLineEdit*>(), QStringLiteral("Partners"));
        QTest::mouseClick(TestSupport::buttonOf(input, QStringLiteral("OK")), Qt::LeftButton);
        QTRY_VERIFY(!TestSupport::shownWindow<Widgets::GroupNameInput>());
        QTRY_VERIFY_WITH_TIMEOUT(rows(main).contains(QStringLiteral("group:Partners")), 10000);
        problem = chooseFromRowMenu(main, benRow, QStringLiteral("Add to Group"), QStringLiteral("Partners"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE_WITH_TIMEOUT(groupsOfRows(main, benRow),
                                  (QStringList{QStringLiteral("Partners"), QStringLiteral("Team")}), 10000);
        problem = chooseFromRowMenu(main, benRow, QStringLiteral("Remove from Group"), QStringLiteral("Team"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE_WITH_TIMEOUT(groupsOfRows(main, benRow), QStringList{QStringLiteral("Partners")}, 10000);
        QCOMPARE(groupOfRow(main, QStringLiteral("Carl Cole")), QStringLiteral("Team"));

        // What the server keeps, as anna's phone (another resource) reads it.
        std::unique_ptr<QXmppClient> phone = TestSupport::bareXmppClient(
            m_Server, QStringLiteral("anna"), QStringLiteral("anna-pw"), QStringLiteral("phone"));
        QVERIFY(phone);
        auto* roster = phone->findExtension<QXmppRosterManager>();
        QVERIFY(roster);
        QTRY_VERIFY_WITH_TIMEOUT(roster->isRosterReceived(), 10000);
        QCOMPARE(roster->getRosterEntry(jid(QStringLiteral("ben"))).groups(),
                 QSet<QString>{QStringLiteral("Partners")});
        QCOMPARE(roster->getRosterEntry(jid(QStringLiteral("carl"))).groups(), QSet<QString>{QStringLiteral("Team")});
        QCOMPARE(roster->getRosterEntry(jid(QStringLiteral("carl"))).name(), QStringLiteral("Carl Cole"));
        // The program is still signed in beside it.
        QVERIFY(main && main->isVisible());
        QCOMPARE(session()->backendSession()->isFinished(), false);

        // The group's menu: Move Up puts the new group first (for the
        // session); Edit renames it on the server.
        const auto before = [this, main](const QString& first, const QString& second) {
            const QStringList all = rows(main);
            const int a = all.indexOf(QStringLiteral("group:") + first);
            const int b = all.indexOf(QStringLiteral("group:") + second);
            return a >= 0 && b >= 0 && a < b;
        };
        QVERIFY(before(QStringLiteral("Team"), QStringLiteral("Partners")));
        problem = chooseFromGroupMenu(main, QStringLiteral("Partners"), QStringLiteral("Move Up"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY_WITH_TIMEOUT(before(QStringLiteral("Partners"), QStringLiteral("Team")), 10000);
        problem = chooseFromGroupMenu(main, QStringLiteral("Partners"), QStringLiteral("Edit Partners"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(input = TestSupport::shownWindow<Widgets::GroupNameInput>());
        QCOMPARE(input->findChild<QLineEdit*>()->selectedText(), QStringLiteral("Partners"));
        QTest::keyClicks(input->findChild<QLineEdit*>(), QStringLiteral("Suppliers"));
        QTest::mouseClick(TestSupport::buttonOf(input, QStringLiteral("OK")), Qt::LeftButton);
        QTRY_VERIFY(!TestSupport::shownWindow<Widgets::GroupNameInput>());
        QTRY_COMPARE_WITH_TIMEOUT(roster->getRosterEntry(jid(QStringLiteral("ben"))).groups(),
                                  QSet<QString>{QStringLiteral("Suppliers")}, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(groupsOfRows(main, benRow), QStringList{QStringLiteral("Suppliers")}, 10000);
        QVERIFY(!rows(main).contains(QStringLiteral("group:Partners")));
        QVERIFY(before(QStringLiteral("Suppliers"), QStringLiteral("Team")));

        QVERIFY(TestSupport::signOutByMenu(m_App));
    }

    // Anna typing in the chat line reaches ben as "composing"; ben typing
    // shows on anna's typing line; a web address arrives as a link.
    void typingNoticesBothWaysAndALink()
    {
        if (!m_Running)
            QSKIP("no server");
        Peer ben;
        QVERIFY(ben.signIn(m_Server, QStringLiteral("ben"), QStringLiteral("ben-pw")));
        QPointer<QML::MainWindow> main = signInAnna();
        QVERIFY(main);
        QPointer<QML::CommunicationsWindow> window = chatFromBen(ben, QStringLiteral("Hello"));
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::transcriptMessages(chat), QStringList{QStringLiteral("Hello")}, 10000);

        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(chat, QStringLiteral("Hel"));
        QTRY_VERIFY_WITH_TIMEOUT(ben.typing(jid(QStringLiteral("anna")), true), 10000);
        QTest::keyClicks(chat, QStringLiteral("lo Ben"));
        QTest::keyClick(chat, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(ben.messages().value(ben.messages().size() - 1), QStringLiteral("Hello Ben"), 10000);

        QQuickItem* line = TestSupport::findItem(chat, QStringLiteral("typingLine"));
        QVERIFY(line);
        QVERIFY(!line->property("text").toString().contains(QStringLiteral("typing")));
        QVERIFY(ben.ask(ChatsWords::Area, ChatsWords::Verb::Typing, QString(),
                        {{ChatsWords::Field::To, jid(QStringLiteral("anna"))}, {ChatsWords::Field::Typing, true}})
                    .success);
        QTRY_VERIFY2_WITH_TIMEOUT(line->property("text").toString().endsWith(QStringLiteral(" is typing...")),
                                  qPrintable(line->property("text").toString()), 10000);
        QCOMPARE(line->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(ben.ask(ChatsWords::Area, ChatsWords::Verb::Typing, QString(),
                        {{ChatsWords::Field::To, jid(QStringLiteral("anna"))}, {ChatsWords::Field::Typing, false}})
                    .success);
        QTRY_VERIFY_WITH_TIMEOUT(!line->property("text").toString().contains(QStringLiteral("typing")), 10000);

        const QString link = QStringLiteral("http://example.org/notes?a=1&b=2");
        QVERIFY(
            ben.ask(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                    {{ChatsWords::Field::To, jid(QStringLiteral("anna"))}, {Keys::Text, QStringLiteral("See ") + link}})
                .success);
        QTRY_COMPARE_WITH_TIMEOUT(countInPage(chat, QStringLiteral(".remote_content a")), 1, 10000);
        QCOMPARE(inChatPage(chat, QStringLiteral("document.querySelector('.remote_content a').getAttribute('href')"))
                     .toString(),
                 link);
        QCOMPARE(inChatPage(chat, QStringLiteral("document.querySelector('.remote_content a').textContent")).toString(),
                 link);

        QVERIFY(TestSupport::signOutByMenu(m_App));
        QTRY_VERIFY(window.isNull());
    }

    // Markup, script and script links from a peer are shown as the text
    // they are: nothing runs, no element of theirs is made, no link but
    // web ones.
    void markupFromAPeerStaysText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold") << QStringLiteral("Hello <b>Anna</b>");
        QTest::newRow("script") << QStringLiteral("<script>window.pwned=1</script>");
        QTest::newRow("image handler") << QStringLiteral("<img src=x onerror=\"window.pwned=1\">");
        QTest::newRow("javascript link") << QStringLiteral("javascript:window.pwned=1");
        QTest::newRow("javascript anchor") << QStringLiteral("<a href=\"javascript:window.pwned=1\">click</a>");
        QTest::newRow("attribute break in a web link")
            << QStringLiteral("http://example.org/x\"onmouseover=\"window.pwned=1\"style=\"width:9999px");
    }

    void markupFromAPeerStaysText()
    {
        if (!m_Running)
            QSKIP("no server");
        QFETCH(QString, text);
        Peer ben;
        QVERIFY(ben.signIn(m_Server, QStringLiteral("ben"), QStringLiteral("ben-pw")));
        QPointer<QML::MainWindow> main = signInAnna();
        QVERIFY(main);
        QPointer<QML::CommunicationsWindow> window = chatFromBen(ben, text);
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::transcriptMessages(chat), QStringList{text}, 10000);
        QCOMPARE(inChatPage(chat, QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
        QCOMPARE(countInPage(chat, QStringLiteral("#messagelist script, #messagelist img, #messagelist b")), 0);
        QCOMPARE(countInPage(chat, QStringLiteral("[onmouseover], [onerror], #messagelist [style]")), 0);
        QCOMPARE(countInPage(chat,
                             QStringLiteral("a:not([href^='http://']):not([href^='https://']):not([href^='mailto:'])")),
                 0);
        QVERIFY(TestSupport::signOutByMenu(m_App));
        QTRY_VERIFY(window.isNull());
    }

    // The server copies messages between the programs of one account: what
    // anna types in the program reaches her phone (a plain client of
    // another resource) as a copy of a sent message, and what she writes to
    // ben from the phone shows in the program's window of that chat as hers.
    void messagesCopiedBetweenTwoProgramsOfOneAccount()
    {
        if (!m_Running)
            QSKIP("no server");
        Peer ben;
        QVERIFY(ben.signIn(m_Server, QStringLiteral("ben"), QStringLiteral("ben-pw")));
        QPointer<QML::MainWindow> main = signInAnna();
        QVERIFY(main);
        auto* own = qobject_cast<Vyx::Xmpp::XmppSession*>(session()->backendSession());
        QVERIFY(own);
        auto* ownCarbons = own->client()->findExtension<QXmppCarbonManager>();
        QVERIFY(ownCarbons);
        QTRY_VERIFY_WITH_TIMEOUT(ownCarbons->carbonsEnabled(), 10000);

        // The copies of sent messages the phone gets: to whom, what.
        QList<QPair<QString, QString>> copiedSent;
        std::unique_ptr<QXmppClient> phone = TestSupport::bareXmppClient(
            m_Server, QStringLiteral("anna"), QStringLiteral("anna-pw"), QStringLiteral("phone"));
        QVERIFY(phone);
        auto* carbons = new QXmppCarbonManager;
        phone->addExtension(carbons);
        carbons->setCarbonsEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(carbons->carbonsEnabled(), 10000);
        connect(carbons, &QXmppCarbonManager::messageSent, phone.get(), [&copiedSent](const QXmppMessage& message) {
            copiedSent.append({QXmppUtils::jidToBareJid(message.to()), message.body()});
        });

        QPointer<QML::CommunicationsWindow> window = chatFromBen(ben, QStringLiteral("Are you there?"));
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::transcriptMessages(chat), QStringList{QStringLiteral("Are you there?")},
                                  10000);

        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(chat, QStringLiteral("From the program"));
        QTest::keyClick(chat, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(ben.messages().contains(QStringLiteral("From the program")), 10000);
        const QPair<QString, QString> copy{jid(QStringLiteral("ben")), QStringLiteral("From the program")};
        QTRY_VERIFY_WITH_TIMEOUT(copiedSent.contains(copy), 10000);

        QXmppMessage fromPhone(QString(), jid(QStringLiteral("ben")), QStringLiteral("From the phone"));
        fromPhone.setType(QXmppMessage::Chat);
        QVERIFY(phone->sendPacket(fromPhone));
        QTRY_VERIFY_WITH_TIMEOUT(ben.messages().contains(QStringLiteral("From the phone")), 10000);
        const QStringList expected{QStringLiteral("Are you there?"), QStringLiteral("From the program"),
                                   QStringLiteral("From the phone")};
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::transcriptMessages(chat), expected, 10000);
        QCOMPARE(inChatPage(chat, QStringLiteral("Array.prototype.map.call(document.querySelectorAll('.local_content'),"
                                                 " function(e) { return e.textContent; })"))
                     .toStringList(),
                 (QStringList{QStringLiteral("From the program"), QStringLiteral("From the phone")}));
        QCOMPARE(commsWindows().size(), 1);

        QVERIFY(TestSupport::signOutByMenu(m_App));
        QTRY_VERIFY(window.isNull());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestXmppContactsE2E>(argc, argv);
}

#include "tst_e2e_xmpp_contacts.moc"
