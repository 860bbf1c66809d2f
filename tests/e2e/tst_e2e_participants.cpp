// The participants pane of a room's window in the running program, clicked
// and typed as a person would: alice enters the lobby she owns, scripted
// occupants and bob's own client come in; rows are selected by click, Ctrl,
// Shift and the arrow keys; a right click opens the menu alice's place in
// the room gives; promote, demote and dismiss reach the service and bob's
// client sees each; a pending guest's Accept and Decline; names from
// outside show as the characters they are; the header folds the list;
// resting on a row shows the hover pop-up.

#include "Utils/selection_handlers.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/window/qml_view.h"

#include "driven_clock.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/World.h>
#include <Vyx/Service/Service.h>

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

namespace {

const QString Lobby = QStringLiteral("lobby@conference.demo.tavo");
const QString Bob = QStringLiteral("bob@demo.tavo");

QString occupantJid(const QString& nick)
{
    return Lobby + QLatin1Char('/') + nick;
}

QString rowName(const QString& jid)
{
    return QStringLiteral("participant_") + jid;
}

} // namespace

class TestParticipantsE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestParticipantsE2e(Application* app)
        : ProgramTest(app)
    {}

private:
    QPointer<QML::CommunicationsWindow> m_Window;

    QML::View* pane() const { return m_Window ? m_Window->views()->pane(QStringLiteral("ParticipantsPane")) : nullptr; }

    // Alice in the lobby (or another room) with the room's window on screen
    // and its list shown.
    bool enterLobby(const QString& room = Lobby, const QString& password = QString())
    {
        QPointer<QML::MainWindow> main = signInAlice();
        if (!main || !play(QStringLiteral("join-room ") + room + QLatin1Char(' ') + password + QLatin1Char('\n'))) {
            qWarning() << "alice did not sign in or the scenario did not play";
            return false;
        }
        if (!QTest::qWaitFor([] { return commsWindows().size() == 1 && commsWindows().first()->isVisible(); }, 15000)) {
            qWarning() << "the lobby's window did not show:" << commsWindows().size();
            return false;
        }
        m_Window = commsWindows().first();
        // Shown, and entered: the service's answer names the room's session.
        const bool shown = QTest::qWaitFor(
            [this] {
                return m_Window && m_Window->participants() && pane() && pane()->isVisible()
                       && !m_Window->getSession()->getId().startsWith(QLatin1String("local-room:"))
                       && TestSupport::findItem(pane(), QStringLiteral("participantsList"));
            },
            15000);
        if (!shown)
            qWarning() << "the participants pane did not show:" << (m_Window && m_Window->participants())
                       << (pane() && pane()->isVisible());
        return shown;
    }

    // A scripted occupant comes in with that affiliation; true once its row shows.
    bool occupantJoins(const QString& nick, int affiliation)
    {
        const QString refused
            = Vyx::Service::ChatsArea::scriptOccupant(service(), Lobby, nick, QStringLiteral("join"), affiliation);
        if (!refused.isEmpty()) {
            qWarning() << refused;
            return false;
        }
        return rowShows(occupantJid(nick));
    }

    bool rowShows(const QString& jid)
    {
        return QTest::qWaitFor(
            [this, jid] {
                QQuickItem* row = pane() ? TestSupport::findItem(pane(), rowName(jid)) : nullptr;
                return row && TestSupport::clickable(pane(), row).isEmpty();
            },
            10000);
    }

    QString clickRow(const QString& jid, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return TestSupport::clickItem(pane(), rowName(jid), button, modifiers);
    }

    // The names of the selected participants, in the order of the rows the
    // pane draws (the participants sorted by name).
    QStringList selectedNames() const
    {
        QStringList names;
        const QAbstractItemModel* rows = m_Window ? m_Window->participantsModel() : nullptr;
        Utils::ParticipantSelectionHandler* handler = m_Window ? m_Window->participantsPart()->selection() : nullptr;
        if (!rows || !handler)
            return names;
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (handler->isSelected(row))
                names << rows->index(row, 0).data(Vyx::Data::CommsSessionParticipants::NameRole).toString();
        }
        return names;
    }

    Vyx::Data::CommsSessionParticipant* atAlice(const QString& jid) const
    {
        return m_Window && m_Window->participants() ? m_Window->participants()->find(jid) : nullptr;
    }

    // Bob's client in the lobby: his room chat; null when a step fails.
    Vyx::Controllers::XmppChat* bobEnters()
    {
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        if (!bob)
            return nullptr;
        Vyx::Controllers::XmppChat* chat = bob->xmppChatController()->joinRoom(Lobby);
        if (!chat || !rowShows(Bob))
            return nullptr;
        return chat;
    }

    Vyx::Data::CommsSessionParticipants* bobsList() const
    {
        Vyx::Sessions::SessionManagerBase* bob = m_Bob ? m_Bob->currentSession() : nullptr;
        if (!bob)
            return nullptr;
        for (Vyx::Controllers::CommunicationSession* session : bob->commsSessionController()->getSessions()) {
            if (session->getPeerAddress() == Lobby)
                return session->getParticipants();
        }
        return nullptr;
    }

    // Right-clicks the row and chooses the entry of the menu that opens.
    QString chooseFromRowMenu(const QString& jid, const QString& entry)
    {
        return TestSupport::chooseFromItemMenu(pane(), rowName(jid), QStringLiteral("participantMenu"), entry);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init()
    {
        QVERIFY(enterLobby());
        new QAbstractItemModelTester(m_Window->participants(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m_Window);
    }

    void cleanup()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(widget))
                menu->close();
        }
        for (const QString& nick :
             {QStringLiteral("Ann"), QStringLiteral("Ben"), QStringLiteral("Cid"), QStringLiteral("Gus")})
            Vyx::Service::ChatsArea::scriptOccupant(service(), Lobby, nick, QStringLiteral("leave"), 0);
        if (m_Bob && m_Bob->currentSession()) {
            // Bob leaves the room before his client goes.
            m_Bob->currentSession()->xmppChatController()->closeChat(Lobby);
            QVERIFY(serviceIdle());
            QTRY_VERIFY(Vyx::Service::ChatsArea::occupantNamed(service(), Lobby, QStringLiteral("bob")).isEmpty());
        }
        m_Bob.reset();
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows())
            if (window)
                window->close();
        QTRY_VERIFY(commsWindows().isEmpty());
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
            QTRY_VERIFY(m_App->mainWindow().isNull());
            QVERIFY(TestSupport::readyLoginWindow(m_App));
        }
    }

    // Clicks with Ctrl and Shift, and the arrow keys, choose the rows a
    // person means.
    void selectRows_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("selected");

        QTest::newRow("click") << QStringList{"Ann"} << QStringList{"Ann"};
        QTest::newRow("another click") << QStringList{"Ann", "Cid"} << QStringList{"Cid"};
        QTest::newRow("ctrl adds") << QStringList{"Ann", "ctrl Cid"} << QStringList{"Ann", "Cid"};
        QTest::newRow("ctrl takes away") << QStringList{"Ann", "ctrl Cid", "ctrl Ann"} << QStringList{"Cid"};
        QTest::newRow("shift takes the range") << QStringList{"Ann", "shift Cid"} << QStringList{"Ann", "Ben", "Cid"};
        QTest::newRow("down") << QStringList{"Ann", "key Down"} << QStringList{"Ben"};
        QTest::newRow("down twice") << QStringList{"Ann", "key Down", "key Down"} << QStringList{"Cid"};
        QTest::newRow("down at the end stays") << QStringList{"Cid", "key Down"} << QStringList{"Cid"};
        QTest::newRow("up") << QStringList{"Cid", "key Up"} << QStringList{"Ben"};
        QTest::newRow("up at the top stays") << QStringList{"Ann", "key Up"} << QStringList{"Ann"};
    }

    void selectRows()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, selected);
        QVERIFY(occupantJoins(QStringLiteral("Ann"), 5));
        QVERIFY(occupantJoins(QStringLiteral("Ben"), 5));
        QVERIFY(occupantJoins(QStringLiteral("Cid"), 6));
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("key "))) {
                QTest::keyClick(pane(), step.endsWith(QLatin1String("Up")) ? Qt::Key_Up : Qt::Key_Down);
                continue;
            }
            Qt::KeyboardModifiers modifiers = Qt::NoModifier;
            QString nick = step;
            if (step.startsWith(QLatin1String("ctrl "))) {
                modifiers = Qt::ControlModifier;
                nick = step.mid(5);
            } else if (step.startsWith(QLatin1String("shift "))) {
                modifiers = Qt::ShiftModifier;
                nick = step.mid(6);
            }
            const QString problem = clickRow(occupantJid(nick), Qt::LeftButton, modifiers);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QTRY_COMPARE(selectedNames(), selected);
    }

    // A right click opens the menu alice's place as the room's owner gives
    // for the participant's own place.
    void rightClickOpensTheMenu_data()
    {
        QTest::addColumn<int>("affiliation");
        QTest::addColumn<QStringList>("entries");

        QTest::newRow("member") << 5 << QStringList{"Dismiss from Chat", "Promote to Moderator"};
        QTest::newRow("moderator") << 6 << QStringList{"Dismiss from Chat", "Demote from Moderator"};
        QTest::newRow("guest") << 4 << QStringList{"Dismiss from Chat", "Promote to Moderator"};
        QTest::newRow("pending guest") << 2 << QStringList{"Promote to Moderator"};
    }

    void rightClickOpensTheMenu()
    {
        QFETCH(int, affiliation);
        QFETCH(QStringList, entries);
        QVERIFY(occupantJoins(QStringLiteral("Gus"), affiliation));
        QTRY_COMPARE(atAlice(occupantJid(QStringLiteral("Gus")))->getChatAffiliation(), affiliation);
        const QString problem = clickRow(occupantJid(QStringLiteral("Gus")), Qt::RightButton);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(TestSupport::openPopupMenu(QStringLiteral("participantMenu")));
        QCOMPARE(TestSupport::menuEntries(TestSupport::openPopupMenu(QStringLiteral("participantMenu"))), entries);
        // The row clicked is the selection the menu is for.
        QCOMPARE(selectedNames(), QStringList{QStringLiteral("Gus")});
    }

    // Several rows selected: one menu for all of them.
    void rightClickOnASelection()
    {
        QVERIFY(occupantJoins(QStringLiteral("Ann"), 5));
        QVERIFY(occupantJoins(QStringLiteral("Ben"), 6));
        QVERIFY(clickRow(occupantJid(QStringLiteral("Ann"))).isEmpty());
        QVERIFY(clickRow(occupantJid(QStringLiteral("Ben")), Qt::LeftButton, Qt::ControlModifier).isEmpty());
        QVERIFY(clickRow(occupantJid(QStringLiteral("Ben")), Qt::RightButton).isEmpty());
        QTRY_VERIFY(TestSupport::openPopupMenu(QStringLiteral("participantMenu")));
        QCOMPARE(TestSupport::menuEntries(TestSupport::openPopupMenu(QStringLiteral("participantMenu"))),
                 (QStringList{"Dismiss from Chat", "", "Private Group Chat"}));
        QCOMPARE(selectedNames(), (QStringList{"Ann", "Ben"}));
    }

    // Promote, demote and dismiss from the menu: the service changes the
    // room, and bob's client sees each change.
    void promoteDemoteDismissReachBob()
    {
        Vyx::Controllers::XmppChat* bobsChat = bobEnters();
        QVERIFY(bobsChat);
        QTRY_COMPARE(bobsChat->getOwnAffiliation(), 5);

        QString problem = chooseFromRowMenu(Bob, QStringLiteral("Promote to Moderator"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(bobsChat->getOwnAffiliation(), 6);
        QTRY_COMPARE(atAlice(Bob)->getChatAffiliation(), 6);
        // The row paints its place line: what the participant is.
        QQuickItem* line = TestSupport::findItem(pane(), rowName(Bob));
        QVERIFY(line);
        QTRY_COMPARE(line->property("placeText").toString(), QStringLiteral("moderator"));

        problem = chooseFromRowMenu(Bob, QStringLiteral("Demote from Moderator"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(bobsChat->getOwnAffiliation(), 5);
        QTRY_COMPARE(line->property("placeText").toString(), QStringLiteral("participant"));

        QVERIFY(occupantJoins(QStringLiteral("Ann"), 5));
        QTRY_VERIFY(bobsList() && bobsList()->find(occupantJid(QStringLiteral("Ann"))));
        problem = chooseFromRowMenu(occupantJid(QStringLiteral("Ann")), QStringLiteral("Dismiss from Chat"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(!bobsList()->find(occupantJid(QStringLiteral("Ann"))));
        QTRY_VERIFY(!atAlice(occupantJid(QStringLiteral("Ann"))));
        // Bob stays.
        QVERIFY(atAlice(Bob));
    }

    // "Private Group Chat" for several participants: a new room of alice's
    // own opens in its window with the room's default settings (nothing
    // asked), and bob's client, selected with her, enters it too; a room's
    // scripted occupant cannot be asked in.
    void privateGroupChatInvitesTheSelection()
    {
        QVERIFY(bobEnters());
        QVERIFY(occupantJoins(QStringLiteral("Ann"), 5));
        // Ann's row sorts above bob's: his row is drawn again at its new place.
        QVERIFY(rowShows(Bob));
        QVERIFY(clickRow(Bob).isEmpty());
        QVERIFY(clickRow(occupantJid(QStringLiteral("Ann")), Qt::LeftButton, Qt::ControlModifier).isEmpty());
        QCOMPARE(selectedNames().size(), 2);
        const QString problem
            = chooseFromRowMenu(occupantJid(QStringLiteral("Ann")), QStringLiteral("Private Group Chat"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(commsWindows().size(), 2);
        QPointer<QML::CommunicationsWindow> created;
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows()) {
            if (window && window != m_Window)
                created = window;
        }
        QVERIFY(created && created->getSession());
        const QString room = created->getSession()->getPeerAddress();
        QVERIFY2(room.startsWith(QLatin1String("groupchat-")) && room.endsWith(QLatin1String("@conference.demo.tavo")),
                 qPrintable(room));
        QTRY_VERIFY(created->isVisible());
        // Bob's client entered the new room; Ann, a room's own occupant, did not.
        QTRY_VERIFY([&] {
            const Vyx::Service::WorldObject* made = Vyx::Service::ChatsArea::findRoom(service(), room);
            const QStringList occupants
                = made ? made->data.value(QStringLiteral("occupants")).toStringList() : QStringList();
            return occupants.contains(QStringLiteral("alice@demo.tavo")) && occupants.contains(Bob)
                   && occupants.size() == 2;
        }());
        QTRY_VERIFY(created->participants() && created->participants()->find(Bob));
        // Nothing asked about the room's settings.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible()
                         || QLatin1String(widget->metaObject()->className()) != "Dialogs::ConfigureRoom",
                     "the room's configuration was asked for");
    }

    // In her own room alice picks "Private Chat" from bob's row: a window of
    // its own opens on the chat with bob through the room; what she types
    // reaches bob's client from her place in the room, and his answer shows
    // in her window. The room hears neither.
    void privateChatFromARowsMenu()
    {
        cleanup();
        const QString room = QStringLiteral("myroom-alice@rooms.demo.tavo");
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_VERIFY(main->isMyRoomReady());
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "Conversations", "My Room");
        QTRY_COMPARE(commsWindows().size(), 1);
        m_Window = commsWindows().first();
        QTRY_VERIFY(m_Window && m_Window->isVisible() && m_Window->participants() && pane() && pane()->isVisible());
        QVERIFY(m_Window->getSession()->isOwnMyRoomSession());
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        QVERIFY(bob);
        QTRY_VERIFY(Vyx::Service::ChatsArea::occupantsOf(service(), room).size() == 1);
        QVERIFY(bob->xmppChatController()->joinRoom(room));
        QVERIFY(rowShows(Bob));

        const QString problem = chooseFromRowMenu(Bob, QStringLiteral("Private Chat"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(commsWindows().size(), 2);
        QPointer<QML::CommunicationsWindow> opened;
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows()) {
            if (window && window != m_Window)
                opened = window;
        }
        QVERIFY(opened && opened->getSession());
        QCOMPARE(opened->getSession()->getPeerAddress(), room + QStringLiteral("/bob"));
        // Titled by bob's nick in the room.
        QTRY_COMPARE(opened->windowTitle2(), QStringLiteral("bob"));
        QTRY_VERIFY(opened->isVisible());
        QQuickWidget* chat = opened->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QTRY_VERIFY(TestSupport::findItem(chat, QStringLiteral("chatInput")));
        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(chat, QStringLiteral("only for you"));
        QTest::keyClick(chat, Qt::Key_Return);

        // Bob's client reads it in a chat with alice as the room shows her.
        Vyx::Controllers::CommunicationSession* bobs = nullptr;
        QTRY_VERIFY([&] {
            for (Vyx::Controllers::CommunicationSession* session : bob->commsSessionController()->getSessions()) {
                if (session->getPeerAddress() == room + QStringLiteral("/alice"))
                    bobs = session;
            }
            return bobs && bobs->getChat() && bobs->getChat()->getLastMessage() == QLatin1String("only for you");
        }());
        // Not as a room message: bob's room chat has none.
        Vyx::Controllers::XmppChat* bobsRoom = bob->xmppChatController()->roomChat(room);
        QVERIFY(bobsRoom);
        QVERIFY(bobsRoom->messages().isEmpty());

        bob->commsSessionController()->sendChatMessage(bobs, QStringLiteral("<i>thanks</i>"));
        QTRY_COMPARE(opened->getSession()->getChat()->getLastMessage(), QStringLiteral("<i>thanks</i>"));
        // Both ways in the one window; the room's own window has neither.
        QCOMPARE(commsWindows().size(), 2);
        QVERIFY(m_Window->getSession()->getChat()->messages().isEmpty());
    }

    // A pending guest's row offers Accept and Decline: accepted, the guest
    // becomes a participant; declined, the guest goes. Bob sees both.
    void guestAcceptAndDecline_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("stays");

        QTest::newRow("accept") << "guestAcceptButton" << true;
        QTest::newRow("decline") << "guestDeclineButton" << false;
    }

    void guestAcceptAndDecline()
    {
        QFETCH(QString, button);
        QFETCH(bool, stays);
        QVERIFY(bobEnters());
        const QString gus = occupantJid(QStringLiteral("Gus"));
        QVERIFY(occupantJoins(QStringLiteral("Gus"), 2));
        QTRY_VERIFY(bobsList() && bobsList()->find(gus));
        QQuickItem* row = TestSupport::findItem(pane(), rowName(gus));
        QPointer<QQuickItem> press;
        QTRY_VERIFY((press = TestSupport::findVisualChild(row, button)) && press->isVisible());
        // The row's marks stand left of the buttons.
        const qreal buttonsX = press->parentItem()->x();
        QVERIFY(row->property("marksX").toReal() <= buttonsX - 4);
        QCOMPARE(row->property("marksRightMargin").toReal(), press->parentItem()->width() + 8);
        QVERIFY(TestSupport::activate(m_Window));
        const QPoint centre = press->mapToScene(QPointF(press->width() / 2, press->height() / 2)).toPoint();
        QTest::mouseMove(pane(), centre);
        QTest::mouseClick(pane(), Qt::LeftButton, Qt::NoModifier, centre);
        if (stays) {
            QTRY_COMPARE(atAlice(gus)->getChatAffiliation(), 4);
            QTRY_COMPARE(bobsList()->find(gus)->getChatAffiliation(), 4);
            // The buttons go with the pending state, and the marks take their room.
            QTRY_VERIFY(!press || !press->isVisible());
            QTRY_COMPARE(row->property("marksRightMargin").toReal(), 4.0);
        } else {
            QTRY_VERIFY(!atAlice(gus));
            QTRY_VERIFY(!bobsList()->find(gus));
        }
    }

    // In bob's room alice is a member: a pending guest's row offers her no
    // Accept or Decline, and a right click on another member opens no menu.
    void aMemberMayNotAdmitNorDismiss()
    {
        cleanup();
        const QString secret = QStringLiteral("secret@conference.demo.tavo");
        QVERIFY(enterLobby(secret, QStringLiteral("sesame")));
        auto* chat = qobject_cast<Vyx::Controllers::XmppChat*>(m_Window->getSession()->getChat());
        QVERIFY(chat);
        QTRY_COMPARE(chat->getOwnAffiliation(), 5);
        const QString gus = secret + QStringLiteral("/Gus");
        const QString cid = secret + QStringLiteral("/Cid");
        QCOMPARE(Vyx::Service::ChatsArea::scriptOccupant(service(), secret, QStringLiteral("Gus"),
                                                         QStringLiteral("join"), 2),
                 QString());
        QCOMPARE(Vyx::Service::ChatsArea::scriptOccupant(service(), secret, QStringLiteral("Cid"),
                                                         QStringLiteral("join"), 5),
                 QString());
        QVERIFY(rowShows(gus));
        QVERIFY(rowShows(cid));
        QQuickItem* row = TestSupport::findItem(pane(), rowName(gus));
        QVERIFY(row);
        QCOMPARE(row->property("placeText").toString(), QStringLiteral("pending chat"));
        QVERIFY(!TestSupport::findVisualChild(row, QStringLiteral("guestAcceptButton")));
        QVERIFY(!TestSupport::findVisualChild(row, QStringLiteral("guestDeclineButton")));
        QVERIFY(clickRow(cid, Qt::RightButton).isEmpty());
        QCOMPARE(selectedNames(), QStringList{QStringLiteral("Cid")});
        QVERIFY(!TestSupport::openPopupMenu(QStringLiteral("participantMenu")));
        for (const QString& nick : {QStringLiteral("Gus"), QStringLiteral("Cid")})
            Vyx::Service::ChatsArea::scriptOccupant(service(), secret, nick, QStringLiteral("leave"), 0);
    }

    // Names from outside show as the characters they are, never as markup.
    void namesShowPlain_data()
    {
        QTest::addColumn<QString>("nick");

        QTest::newRow("markup") << "<b>Bold</b> <img src=x onerror=alert(1)>";
        QTest::newRow("entities") << "Tom &amp; &lt;Jerry&gt;";
        QTest::newRow("control characters") << QStringLiteral("A\u0001B\u0007C\u001bD");
        QTest::newRow("bidirectional") << QStringLiteral("\u202Eevil\u202C \u05D0\u05D1\u05D2 abc");
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('w'));
    }

    void namesShowPlain()
    {
        QFETCH(QString, nick);
        QTRY_COMPARE(m_Window->participants()->rowCount(), 0);
        const QString refused
            = Vyx::Service::ChatsArea::scriptOccupant(service(), Lobby, nick, QStringLiteral("join"), 5);
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QTRY_COMPARE(m_Window->participants()->rowCount(), 1);
        Vyx::Data::CommsSessionParticipant* participant = m_Window->participants()->participant(0);
        const QString kept = participant->address().section(QLatin1Char('/'), 1);
        QVERIFY(rowShows(participant->address()));
        // The row paints its name.
        QQuickItem* name = TestSupport::findItem(pane(), rowName(participant->address()));
        QVERIFY(name);
        QCOMPARE(name->property("nameText").toString(), participant->name());
        QVERIFY(!participant->name().isEmpty());
        // Drawn as the characters it is (controls as spaces), never as
        // markup; shortened with an ellipsis only when too long.
        QString plain = participant->name();
        for (QChar& c : plain)
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char(' ');
        const QString shown = name->property("shownName").toString();
        if (name->property("nameElided").toBool()) {
            QVERIFY(shown.endsWith(QChar(0x2026)));
            QVERIFY(plain.startsWith(shown.chopped(1)));
            QVERIFY(shown.size() < plain.size());
        } else {
            QCOMPARE(shown, plain);
        }
        if (plain.size() > 1000)
            QVERIFY(name->property("nameElided").toBool());
        // The row stays one line high however long the name.
        QCOMPARE(name->property("nameLineCount").toInt(), 1);
        Vyx::Service::ChatsArea::scriptOccupant(service(), Lobby, kept, QStringLiteral("leave"), 0);
        QTRY_COMPARE(m_Window->participants()->rowCount(), 0);
    }

    // The header folds the list to the header and opens it again.
    void headerFoldsTheList()
    {
        QVERIFY(occupantJoins(QStringLiteral("Ann"), 5));
        QQuickItem* list = TestSupport::findItem(pane(), QStringLiteral("participantsList"));
        QVERIFY(list && list->isVisible());
        const int openHeight = pane()->height();
        PRESS(pane(), "participantsHeader");
        QTRY_VERIFY(!list->isVisible());
        // Folded: 22 for the header and one for its divider.
        QTRY_COMPARE(pane()->height(), 23);
        PRESS(pane(), "participantsHeader");
        QTRY_VERIFY(list->isVisible());
        QTRY_VERIFY(pane()->height() > 23);
        QVERIFY(openHeight > 23);
        QVERIFY(rowShows(occupantJid(QStringLiteral("Ann"))));
    }

    // With moderator controls (value 70) the room's owner has "More" on her
    // own entry (and its right click): "Dismiss All from Chat" dismisses
    // every occupant below her; the menu's state shows while it is open.
    void ownEntryMenuDismissesAll_data()
    {
        QTest::addColumn<bool>("rightClick");

        QTest::newRow("More") << false;
        QTest::newRow("right click") << true;
    }

    void ownEntryMenuDismissesAll()
    {
        QFETCH(bool, rightClick);
        // Without moderator controls a room's owner has no own-entry menu
        // (and no "More", which is made only while the menu is offered).
        QQuickItem* more = TestSupport::findItem(pane(), QStringLiteral("ownMoreButton"));
        QVERIFY(!more || !more->isVisible());
        cleanup();
        Vyx::Service::Account* alice = service()->dataAccount(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        alice->configuration[70] = QStringLiteral("true");
        const bool entered = enterLobby();
        alice->configuration[70] = QStringLiteral("false");
        QVERIFY(entered);
        QVERIFY(occupantJoins(QStringLiteral("Ann"), 5));
        QVERIFY(occupantJoins(QStringLiteral("Ben"), 6));
        QTRY_VERIFY(m_Window->participantsPart()->menuActions()
                    && TestSupport::findItem(pane(), QStringLiteral("ownMoreButton")) != nullptr
                    && TestSupport::findItem(pane(), QStringLiteral("ownMoreButton"))->isVisible());
        QVERIFY(!m_Window->ownParticipantMenuVisible());
        const QString problem = rightClick
                                    ? TestSupport::clickItem(pane(), QStringLiteral("ownInformation"), Qt::RightButton)
                                    : TestSupport::clickItem(pane(), QStringLiteral("ownMoreButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(TestSupport::openPopupMenu(QStringLiteral("ownParticipantMenu")));
        QVERIFY(m_Window->ownParticipantMenuVisible());
        QCOMPARE(TestSupport::menuEntries(TestSupport::openPopupMenu(QStringLiteral("ownParticipantMenu"))),
                 (QStringList{"Dismiss All from Chat", ""}));
        const QString chosen = TestSupport::clickMenuEntry(
            TestSupport::openPopupMenu(QStringLiteral("ownParticipantMenu")), "Dismiss All from Chat");
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        QTRY_COMPARE(m_Window->participants()->rowCount(), 0);
        QVERIFY(Vyx::Service::ChatsArea::occupantNamed(service(), Lobby, QStringLiteral("Ann")).isEmpty());
        QVERIFY(Vyx::Service::ChatsArea::occupantNamed(service(), Lobby, QStringLiteral("Ben")).isEmpty());
        QTRY_VERIFY(!m_Window->ownParticipantMenuVisible());
    }

    // A failed moderator operation shows its line above the participants;
    // a click clears it, and so do 60 seconds (driven clock).
    void meetMeErrorLineClears_data()
    {
        QTest::addColumn<bool>("click");

        QTest::newRow("a click") << true;
        QTest::newRow("60 seconds") << false;
    }

    void meetMeErrorLineClears()
    {
        QFETCH(bool, click);
        QQuickItem* line = TestSupport::findItem(pane(), QStringLiteral("meetMeErrorLine"));
        QVERIFY(line);
        QVERIFY(!line->isVisible());
        // The line's text is made only while there is an error.
        QVERIFY(!TestSupport::findItem(pane(), QStringLiteral("meetMeErrorText")));
        TestSupport::DrivenClock clock(pane()->engine());
        QVERIFY(play(QStringLiteral("meetme-error %1 1\n").arg(m_Window->getSession()->getId())));
        QTRY_VERIFY(line->isVisible());
        QQuickItem* text = TestSupport::findItem(pane(), QStringLiteral("meetMeErrorText"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Lock conference failed"));
        if (click) {
            PRESS(pane(), "meetMeErrorLine");
        } else {
            clock.advanceBy(59000);
            QVERIFY(line->isVisible());
            clock.advanceBy(1100);
        }
        QTRY_VERIFY(!line->isVisible());
        QVERIFY(m_Window->meetMeError().isEmpty());
    }

    // Resting on a row shows the participant's hover pop-up; leaving hides it.
    void hoverShowsThePopUp()
    {
        QVERIFY(occupantJoins(QStringLiteral("Ann"), 6));
        // The pointer reaches the window that lies under it: the room's
        // window is moved beside the main window, as a person would drag it.
        QVERIFY(m_App->mainWindow());
        const QRect mainArea = m_App->mainWindow()->frameGeometry();
        m_Window->move(mainArea.right() + 20, mainArea.top());
        QTRY_VERIFY(!m_Window->frameGeometry().intersects(mainArea));
        QVERIFY(TestSupport::activate(m_Window));
        QQuickItem* row = TestSupport::findItem(pane(), rowName(occupantJid(QStringLiteral("Ann"))));
        const QPoint centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        TestSupport::DrivenClock clock(pane()->engine());
        QTest::mouseMove(pane(), QPoint(2, 2));
        QTest::mouseMove(pane(), centre);
        // Not before 200 ms on the row.
        clock.advanceBy(150);
        QTRY_VERIFY(row->property("hovered").toBool());
        QVERIFY(!m_Window->participantsPart()->mouseOver());
        clock.advanceBy(100);
        QTRY_VERIFY(m_Window->participantsPart()->mouseOver());
        QVERIFY(m_Window->participantsPart()->mouseOver()->isVisible());
        QTest::mouseMove(pane(), QPoint(2, pane()->height() - 2));
        clock.advanceBy(10);
        QTRY_VERIFY(!m_Window->participantsPart()->mouseOver());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestParticipantsE2e>(argc, argv);
}

#include "tst_e2e_participants.moc"
