// The main window's rooms view in the running program, clicked and typed as a
// person would: entering the view lists alice's own room under "My Room"
// and the rooms she may enter under "All Rooms"; the search field filters
// the rooms by the literal text; the keyboard skips the group rows; a room
// made meanwhile joins the list; room names with markup, entities and
// bidirectional text show as the characters they are; a double click on
// the lobby enters it and its window opens. The server gives alice project
// rooms for these tests.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>

#include <QPointer>
#include <QQuickItem>
#include <QtTest>

namespace {

const QString Lobby = QStringLiteral("chatRoom_lobby@conference.demo.tavo");
const QString Secret = QStringLiteral("chatRoom_secret@conference.demo.tavo");
const QString MyRoom = QStringLiteral("chatRoom_myroom-alice@rooms.demo.tavo");

// Whether the room's row is on screen in the list.
bool shown(QQuickWidget* view, const QString& name)
{
    QQuickItem* item = TestSupport::findItem(view, name);
    return item && item->isVisible() && TestSupport::clickable(view, item).isEmpty();
}

QString nameShown(QQuickWidget* view, const QString& row)
{
    QQuickItem* item = TestSupport::findItem(view, row);
    QQuickItem* text = item ? TestSupport::findVisualChild(item, QStringLiteral("chatRoomName")) : nullptr;
    return text ? text->property("text").toString() : QStringLiteral("<no row %1>").arg(row);
}

QQuickItem* listView(QQuickWidget* view)
{
    return TestSupport::findItem(view, QStringLiteral("roomsListView"));
}

} // namespace

class TestRooms : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestRooms(Application* app)
        : ProgramTest(app)
    {}

private:
    // Alice's main window showing the rooms view with its rooms listed.
    QPointer<QML::MainWindow> roomsOfAlice()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        if (!main)
            return main;
        const int patience = 30000;
        // A button that never becomes clickable is reported by the click below.
        (void)QTest::qWaitFor(
            [main] {
                return main
                       && TestSupport::clickable(main->view(),
                                                 TestSupport::findItem(main->view(), QStringLiteral("roomsButton")))
                              .isEmpty();
            },
            patience);
        const QString problem = TestSupport::clickItem(main->view(), QStringLiteral("roomsButton"));
        if (!problem.isEmpty()) {
            qWarning() << problem;
            return nullptr;
        }
        if (!QTest::qWaitFor([main] { return main && shown(main->view(), Lobby); }, patience)) {
            qWarning() << "the rooms did not show:" << (main ? main->activeView() : QString());
            return nullptr;
        }
        return main;
    }

    void signOut(QML::MainWindow* main)
    {
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        // The server gives alice project rooms (value 63): the rooms button
        // shows the rooms view instead of starting her own room.
        Vyx::Service::Account* alice = service()->dataAccount(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        alice->configuration[63] = QStringLiteral("true");
    }

    void cleanup()
    {
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows())
            if (window)
                window->close();
        QTRY_VERIFY(commsWindows().isEmpty());
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            if (main->activeView() != QLatin1String("contactsView"))
                PRESS(main->view(), "contactsButton");
            QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
            signOut(main);
        }
    }

    // Entering the view lists the own room first, then the rooms alice may
    // enter; the members-only room of others is not among them.
    void listsTheOwnRoomAndTheOpenRooms()
    {
        QPointer<QML::MainWindow> main = roomsOfAlice();
        QVERIFY(main);
        QCOMPARE(main->activeView(), QStringLiteral("roomsView"));
        QTRY_VERIFY(shown(main->view(), MyRoom));
        QVERIFY(shown(main->view(), Secret));
        QVERIFY(!TestSupport::findItem(main->view(), QStringLiteral("chatRoom_board@conference.demo.tavo")));
        QCOMPARE(nameShown(main->view(), MyRoom), QStringLiteral("My Room"));
        QCOMPARE(nameShown(main->view(), Lobby), QStringLiteral("Lobby"));
        // The own room above the others.
        QVERIFY(TestSupport::findItem(main->view(), MyRoom)->mapToScene(QPointF()).y()
                < TestSupport::findItem(main->view(), Lobby)->mapToScene(QPointF()).y());
    }

    // The search field filters by the literal text, letter case not counting.
    void searchFiltersLiterally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lobby");
        QTest::addColumn<bool>("secret");

        QTest::newRow("part of a name") << "lob" << true << false;
        QTest::newRow("upper case") << "SECR" << false << true;
        QTest::newRow("a dot is no wildcard") << "l.bby" << false << false;
        QTest::newRow("a star is no wildcard") << "lo*" << false << false;
        QTest::newRow("a bracket") << "(" << false << false;
        QTest::newRow("markup") << "<b>" << false << false;
        QTest::newRow("nothing typed") << "" << true << true;
    }

    void searchFiltersLiterally()
    {
        QFETCH(QString, text);
        QFETCH(bool, lobby);
        QFETCH(bool, secret);
        QPointer<QML::MainWindow> main = roomsOfAlice();
        QVERIFY(main);
        TYPE_INTO(main->view(), "searchField", text);
        QTRY_COMPARE(shown(main->view(), Lobby), lobby);
        QTRY_COMPARE(shown(main->view(), Secret), secret);
        // Clearing the text brings every room back.
        TYPE_INTO(main->view(), "searchField", QString());
        QTRY_VERIFY(shown(main->view(), Lobby) && shown(main->view(), Secret));
    }

    // Down and Up move over the rooms only: from the own room the next
    // row down is the first room under "All Rooms", past its group row.
    void keyboardSkipsGroupRows()
    {
        QPointer<QML::MainWindow> main = roomsOfAlice();
        QVERIFY(main);
        PRESS(main->view(), "chatRoom_myroom-alice@rooms.demo.tavo");
        QQuickItem* list = listView(main->view());
        QVERIFY(list);
        QTRY_COMPARE(list->property("currentIndex").toInt(), 1);
        QTest::keyClick(main->view(), Qt::Key_Down);
        QTRY_COMPARE(list->property("currentIndex").toInt(), 3);
        QTest::keyClick(main->view(), Qt::Key_Up);
        QTRY_COMPARE(list->property("currentIndex").toInt(), 1);
        // Nothing above the own room: the current row stays.
        QTest::keyClick(main->view(), Qt::Key_Up);
        QTest::keyClick(main->view(), Qt::Key_Tab);
        QTRY_COMPARE(list->property("currentIndex").toInt(), 3);
        // The lobby is the first room under "All Rooms"; a Ctrl-click on the
        // current row clears it.
        QTRY_VERIFY(TestSupport::findItem(main->view(), Lobby)->property("current").toBool());
        QVERIFY2(TestSupport::clickItem(main->view(), Lobby, Qt::LeftButton, Qt::ControlModifier).isEmpty(),
                 "the lobby cannot be clicked");
        QTRY_COMPARE(list->property("currentIndex").toInt(), -1);
    }

    // A room made while the list shows joins it, its name as plain text.
    void aNewRoomJoinsTheListAsPlainText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");

        QTest::newRow("markup") << "room-created m1@conference.demo.tavo \"<b>Bold</b> &amp; <i>x\""
                                << "chatRoom_m1@conference.demo.tavo"
                                << "&lt;b&gt;Bold&lt;/b&gt; &amp;amp; &lt;i&gt;x";
        QTest::newRow("bidi") << QStringLiteral("room-created b1@conference.demo.tavo \"\u202Eevil\u05D0\"")
                              << "chatRoom_b1@conference.demo.tavo" << QStringLiteral("\u202Eevil\u05D0");
        QTest::newRow("apostrophe and entity") << "room-created q1@conference.demo.tavo \"Tom's &lt;room&gt;\""
                                               << "chatRoom_q1@conference.demo.tavo"
                                               << "Tom&#39;s &amp;lt;room&amp;gt;";
    }

    void aNewRoomJoinsTheListAsPlainText()
    {
        QFETCH(QString, line);
        QFETCH(QString, row);
        QFETCH(QString, name);
        QPointer<QML::MainWindow> main = roomsOfAlice();
        QVERIFY(main);
        QVERIFY(!TestSupport::findItem(main->view(), row));
        QVERIFY(play(line + QLatin1Char('\n')));
        QTRY_VERIFY(shown(main->view(), row));
        // The styled text holds the name escaped, no element of its own.
        QCOMPARE(nameShown(main->view(), row), name);
        QQuickItem* item
            = TestSupport::findVisualChild(TestSupport::findItem(main->view(), row), QStringLiteral("chatRoomName"));
        QVERIFY(item);
        QCOMPARE(item->property("lineCount").toInt(), 1);
    }

    // A double click on the lobby enters it: the room's window opens.
    void doubleClickJoinsTheLobby()
    {
        QPointer<QML::MainWindow> main = roomsOfAlice();
        QVERIFY(main);
        QVERIFY(commsWindows().isEmpty());
        QQuickItem* lobby = TestSupport::findItem(main->view(), Lobby);
        QVERIFY(lobby);
        const QPoint centre = lobby->mapToScene(QPointF(lobby->width() / 2, lobby->height() / 2)).toPoint();
        QTest::mouseMove(main->view(), centre);
        QTest::mouseDClick(main->view(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_COMPARE(commsWindows().size(), 1);
        QTRY_VERIFY(commsWindows().first() && commsWindows().first()->isVisible());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestRooms>(argc, argv);
}

#include "tst_e2e_rooms.moc"
