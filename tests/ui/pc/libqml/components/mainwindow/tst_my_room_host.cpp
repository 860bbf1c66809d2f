// The main window's my room on its own, over a signed-in demo session and
// a menu store with the main window's entries: the room's state, the menu
// bar's My Room and invitation entries offered and acting (the invitation
// on the clipboard, the room started), joining a room by id, and a session
// without a room service.

#include "Providers/menu_action_provider.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "libqml/components/mainwindow/my_room_host.h"

#include "demo_session.h"
#include "log_capture.h"

#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QMenuBar>
#include <QWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using QML::MyRoomHost;
using Utils::MenuBar::ActionId;

// Each test builds a fresh MyRoomHost over the one demo session and a menu store that init makes
// anew. This keeps the enabled and visible flags set by one test from carrying into the next.
class TestMyRoomHost : public QObject
{
    Q_OBJECT

private:
    // Signed in once in initTestCase and shared by every test.
    TestSupport::DemoSignIn m_Demo;
    // The menu bar's window.
    QWidget m_Owner;
    // Recreated in init and released in cleanup around every test and every data row.
    std::unique_ptr<Utils::MenuBarHandler> m_Store;

    // Drains the demo service's scheduler, so queued replies arrive before the checks that follow.
    void run() { m_Demo.service->scheduler()->runUntilIdle(); }
    // Used only after initTestCase has verified that it is not null.
    Vyx::MyRoom::Controller* rooms() const { return m_Demo.session->myroomController(); }

private slots:
    void initTestCase()
    {
        m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Demo.session);
        QVERIFY(rooms());
    }

    void init()
    {
        // A store with the main-window layout and no action provider; the entries must already
        // exist before any host is built, so tests can change them first.
        m_Store = std::make_unique<Utils::MenuBarHandler>(
            Utils::MenuBarLayout(Utils::MenuBar::Context::EMainWindow, true),
            static_cast<Providers::MenuActionProvider*>(nullptr), nullptr, &m_Owner);
        // The entries are made with the bar.
        QVERIFY(m_Store->createMenuBar());
        QVERIFY(m_Store->getAction(ActionId::EOpenMyRoom));
    }

    void cleanup() { m_Store.reset(); }

    void readyFollowsTheRoomService()
    {
        MyRoomHost host(m_Demo.client, m_Demo.session, m_Store.get(), nullptr);
        QVERIFY(host.hasMyRoom());
        QCOMPARE(host.isMyRoomReady(), rooms()->isReady());
        // The spy starts after construction, so it counts only changes caused by the two emits
        // below.
        QSignalSpy changed(&host, &MyRoomHost::myRoomReadyChanged);
        // Told once, however often the service says it.
        emit rooms()->myRoomReady();
        emit rooms()->myRoomReady();
        QVERIFY(host.isMyRoomReady());
        // Worked count: if the service was already ready when the host was built, the two emits
        // tell nothing; otherwise they tell exactly one change, because the second emit finds the
        // host ready already.
        QCOMPARE(changed.size(), rooms()->isReady() ? 0 : 1);
        QVERIFY(!host.getMyRoomToolTip().trimmed().isEmpty());
    }

    // The own room's tool tip shows the host PIN stored on the Credentials
    // page as the moderator PIN, and the PIN stored as Security PIN.
    void toolTipShowsTheStoredPins_data()
    {
        // Per row: the stored host PIN and security PIN, then the moderator and security PINs the
        // tip must show.
        QTest::addColumn<QString>("hostPin");
        QTest::addColumn<QString>("pin1");
        QTest::addColumn<QString>("moderator");
        QTest::addColumn<QString>("security");
        // With nothing stored, the room's own values appear. A malformed host PIN such as
        // "80<b>24" also falls back to the room's moderator value, while the security value is
        // unaffected.
        QTest::newRow("none stored: the room's") << ""
                                                 << ""
                                                 << "1357"
                                                 << "2468";
        QTest::newRow("host PIN") << "8024"
                                  << ""
                                  << "8024"
                                  << "2468";
        QTest::newRow("both") << "8024"
                              << "97531"
                              << "8024"
                              << "97531";
        QTest::newRow("malformed host PIN") << "80<b>24"
                                            << ""
                                            << "1357"
                                            << "2468";
    }

    void toolTipShowsTheStoredPins()
    {
        QFETCH(QString, hostPin);
        QFETCH(QString, pin1);
        QFETCH(QString, moderator);
        QFETCH(QString, security);
        {
            // Written in a scope of their own, before the host is made, so this Settings object is
            // gone before the host reads the keys.
            Vyx::Settings user(Vyx::Settings::User);
            user.setValue(QStringLiteral("security/myRoomHostPin"), hostPin);
            user.setValue(QStringLiteral("security/myRoomPin1"), pin1);
        }
        MyRoomHost host(m_Demo.client, m_Demo.session, m_Store.get(), nullptr);
        const QString tip = host.getMyRoomToolTip();
        // QVERIFY2 prints the whole tip on failure. The moderator check matches a prefix, but the
        // security check needs a newline right after the value. For example, a tip showing
        // "Security PIN: 975312" would not match the expected "97531".
        QVERIFY2(tip.contains(QStringLiteral("Moderator PIN: ") + moderator), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("Security PIN: %1\n").arg(security)), qPrintable(tip));
        // Both keys are removed, so tests that follow see the room's own PINs.
        Vyx::Settings user(Vyx::Settings::User);
        user.remove(QStringLiteral("security/myRoomHostPin"));
        user.remove(QStringLiteral("security/myRoomPin1"));
    }

    void entriesAreOfferedWithARoom_data()
    {
        QTest::addColumn<int>("id");
        // The three room entries of the menu bar, each checked on its own row by its action id.
        QTest::newRow("My Room") << int(ActionId::EOpenMyRoom);
        QTest::newRow("Copy My Room Invitation") << int(ActionId::ECopyMyRoomInvitation);
        QTest::newRow("E-mail My Room Invitation") << int(ActionId::EEmailMyRoomInvitation);
    }

    void entriesAreOfferedWithARoom()
    {
        QFETCH(int, id);
        QAction* entry = m_Store->getAction(id);
        QVERIFY(entry);
        // The entry is disabled and hidden first, so only the host's constructor can turn it back
        // on.
        entry->setEnabled(false);
        entry->setVisible(false);
        MyRoomHost host(m_Demo.client, m_Demo.session, m_Store.get(), nullptr);
        QVERIFY(entry->isEnabled());
        QVERIFY(entry->isVisible());
        // Without a room service they stay as they were.
        entry->setEnabled(false);
        // A host without a session leaves the entry that was just disabled untouched.
        MyRoomHost none(m_Demo.client, nullptr, m_Store.get(), nullptr);
        QVERIFY(!entry->isEnabled());
    }

    void copyEntryPutsTheInvitationOnTheClipboard()
    {
        MyRoomHost host(m_Demo.client, m_Demo.session, m_Store.get(), nullptr);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // A known text, so any change made by the copy entry can be detected.
        clipboard->setText(QStringLiteral("before"));
        m_Store->getAction(ActionId::ECopyMyRoomInvitation)->trigger();
        // The invitation may arrive only through the demo service, so the scheduler is drained and
        // the clipboard is then polled.
        run();
        QTRY_VERIFY(clipboard->text() != QLatin1String("before"));
        QVERIFY(!clipboard->text().trimmed().isEmpty());
    }

    void myRoomEntryStartsTheOwnRoom()
    {
        MyRoomHost host(m_Demo.client, m_Demo.session, m_Store.get(), nullptr);
        // Spies on the room controller itself; the second argument of the first roomStarted must
        // be true.
        QSignalSpy started(rooms(), &Vyx::MyRoom::Controller::roomStarted);
        m_Store->getAction(ActionId::EOpenMyRoom)->trigger();
        run();
        QTRY_VERIFY(!started.isEmpty());
        QVERIFY(started.first().at(1).toBool());
    }

    // Each room, whether empty, an id, markup or control characters, must give the same single log
    // line and start nothing.
    void withoutARoomServiceNothingStarts_data()
    {
        QTest::addColumn<QString>("room");
        QTest::newRow("own room") << QString();
        QTest::newRow("an id") << QStringLiteral("room-1");
        QTest::newRow("markup") << QStringLiteral("<script>alert(1)</script>");
        QTest::newRow("control characters") << QStringLiteral("\x01\x02\n");
    }

    void withoutARoomServiceNothingStarts()
    {
        QFETCH(QString, room);
        // Only the menu store is given; client and session are null.
        MyRoomHost host(nullptr, nullptr, m_Store.get(), nullptr);
        QVERIFY(!host.hasMyRoom());
        QVERIFY(!host.isMyRoomReady());
        // Collects log records while it lives. Exactly one matching message per startRoom call is
        // expected, whatever the room text.
        TestSupport::LogCapture log;
        host.startRoom(room);
        QCOMPARE(log.count([](const TestSupport::LogCapture::Record& r) {
            return r.message.contains(QLatin1String("My room: no room service in this session"));
        }),
                 1);
    }
};

QTEST_MAIN(TestMyRoomHost)
#include "tst_my_room_host.moc"
