// Hostile chat messages in the running program: a message of megabytes on
// one line and messages that look like links keep the window's event loop
// answering. Against a hostile XMPP server on loopback (the program signs
// in to it through the login window): a roster of 50,000 contacts, refused
// at the default stanza limit and shown whole with the limit raised; chat
// messages from 20,000 strangers, of whom the last ten stand, each in its
// window with its pop-up.

#include "application/application.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "Widgets/Notifications/communication_notification.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "e2e_sign_in.h"
#include "hostile_xmpp_server.h"
#include "log_capture.h"
#include "ui_driver.h"
#include "loop_watch.h"
#include "windows_made.h"

using QML::CommunicationNotification;
using QML::CommunicationsWindow;

namespace {

using TestSupport::HostileXmppServer;
using TestSupport::LoopWatch;
using TestSupport::WindowsMade;

// The resident memory of the process, in MiB.
qint64 residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

} // namespace

class TestHostileMessagesE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestHostileMessagesE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    void signOut(QML::MainWindow* main) { QCOMPARE(TestSupport::signOutFrom(main, m_App), QString()); }

    // The scenario of those lines, parsed: the parse of a line of megabytes
    // is the test's own work, done before the event loop is watched. Null,
    // with the reason as a warning, when they do not parse.
    std::unique_ptr<Vyx::Service::Scenario> parsed(const QString& lines)
    {
        std::unique_ptr<Vyx::Service::Scenario> scenario(new Vyx::Service::Scenario(service()));
        QString error;
        if (!scenario->parse(lines, &error)) {
            qWarning() << error;
            return nullptr;
        }
        return scenario;
    }

    // Frank's chat opened from the notification of his first message (the
    // scenario that sends it), the message shown: its chat pane.
    QPointer<QQuickWidget> openFranksChat(std::unique_ptr<Vyx::Service::Scenario> first)
    {
        if (!first)
            return nullptr;
        m_Scenario = std::move(first);
        m_Scenario->start();
        if (!QTest::qWaitFor([] { return shownPopups().size() == 1; }, 60000))
            return nullptr;
        if (!TestSupport::clickItem(shownPopups().first(), QStringLiteral("notificationArea")).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([] { return commsWindows().size() == 1 && commsWindows().first()->isVisible(); }, 60000))
            return nullptr;
        QPointer<QQuickWidget> chat = commsWindows().first()->views()->pane(QStringLiteral("ChatWidget"));
        if (!QTest::qWaitFor([chat] { return chat && TestSupport::transcriptMessages(chat).size() == 1; }, 60000))
            return nullptr;
        return chat;
    }

    // The program's XMPP sign-ins go to `server` (TLS off), taking stanzas
    // up to `limitKiB` (0: the default).
    static bool useServer(const HostileXmppServer& server, int limitKiB)
    {
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.setValue(QStringLiteral("xmpp/host"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("xmpp/port"), server.port());
        settings.setValue(QStringLiteral("xmpp/tls"), QStringLiteral("off"));
        if (limitKiB > 0)
            settings.setValue(QStringLiteral("xmpp/stanzalimit"), limitKiB);
        else
            settings.remove(QStringLiteral("xmpp/stanzalimit"));
        return settings.save();
    }

    QPointer<QML::MainWindow> signInAnna()
    {
        return TestSupport::signInByKeys(m_App, QStringLiteral("anna@hostile.test"), QStringLiteral("anna-pw"));
    }

    // The names of the contact rows of the main window's list, each once.
    static QSet<QString> contactRows(QML::MainWindow* main)
    {
        QSet<QString> names;
        auto* model = qobject_cast<QAbstractItemModel*>(
            main->view()->rootContext()->contextProperty(QStringLiteral("contactModel")).value<QObject*>());
        for (int row = 0; model && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(Vyx::Models::ContactListModel::ItemTypeRole).toInt() == 1)
                names.insert(index.data().toString());
        }
        return names;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        // A first chat window of the process, not measured: what the rows
        // measure is the messages' own work, not the program's first page.
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(openFranksChat(parsed(QStringLiteral("message sip:frank@demo.tavo Hello\n"))));
        signOut(main);
    }

    void cleanupTestCase()
    {
        Vyx::Settings settings(Vyx::Settings::Application);
        for (const char* key : {"xmpp/host", "xmpp/port", "xmpp/tls", "xmpp/stanzalimit"})
            settings.remove(QLatin1String(key));
        QVERIFY(settings.save());
    }

    void cleanup()
    {
        m_Scenario.reset();
        if (QPointer<QML::MainWindow> main = m_App->mainWindow())
            signOut(main);
    }

    // Messages that arrive in an open chat; the start of the last one the
    // page shows.
    void hostileMessagesKeepTheWindowAnswering_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("4 MiB on one line") << QString(4 * 1024 * 1024, QLatin1Char('x')) << 1;
        QTest::newRow("20 KB web address")
            << QStringLiteral("http://example.com/") + QString(20000, QLatin1Char('a')) << 3;
        QTest::newRow("20 KB of dotted words") << QStringLiteral("www.") + QStringLiteral("ab.").repeated(6700) << 3;
        QTest::newRow("20 KB of at signs") << QStringLiteral("a@b.").repeated(5000) << 3;
        QTest::newRow("20 KB of addresses with spaces") << QStringLiteral("www.a.com ").repeated(2000) << 3;
    }

    void hostileMessagesKeepTheWindowAnswering()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        const QString line = QStringLiteral("message sip:frank@demo.tavo \"%1\"\n").arg(text);
        std::unique_ptr<Vyx::Service::Scenario> first = parsed(line);
        QVERIFY(first);
        std::unique_ptr<Vyx::Service::Scenario> more = parsed(line.repeated(count));
        QVERIFY(more);
        LoopWatch watch;
        // The first one in its notification, the chat opened from there.
        QPointer<QQuickWidget> chat = openFranksChat(std::move(first));
        QVERIFY(chat);
        m_Scenario = std::move(more);
        m_Scenario->start();
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::transcriptMessages(chat).size(), count + 1, 120000);
        // The page has laid the messages out when it answers a script again.
        QVERIFY(TestSupport::inChatPage(chat, QStringLiteral("document.body.scrollHeight")).toInt() > 0);
        fprintf(stderr, "longest pass of the event loop: %lld ms\n", watch.longestMs());
        const QString shown = TestSupport::transcriptMessages(chat).last();
        QVERIFY(shown.startsWith(text.left(100)));
        // No pass of the window's event loop over a second, whatever the
        // message's length.
        QVERIFY2(watch.longestMs() < 1000, qPrintable(QString::number(watch.longestMs())));
    }

    // A roster of 50,000 contacts (5 MB in one stanza) from the server: at
    // the default stanza limit it is refused with a line in the log, the
    // program signs in again (the server sends none the second time) and
    // the list stays empty; with the limit raised, the contact list shows
    // every contact. The window answers throughout.
    void aHugeRosterFromTheServer_data()
    {
        QTest::addColumn<int>("limitKiB");
        QTest::addColumn<int>("contacts");
        QTest::addColumn<QString>("logged");
        QTest::newRow("refused at the default limit")
            << 0 << 0 << "the connection is lost (the server sent a stanza larger than 1024 KiB";
        QTest::newRow("taken with the limit raised to 8 MiB") << 8192 << 50000 << QString();
    }
    void aHugeRosterFromTheServer()
    {
        QFETCH(int, limitKiB);
        QFETCH(int, contacts);
        QFETCH(QString, logged);
        HostileXmppServer server;
        server.setAttack(HostileXmppServer::HugeRoster, HostileXmppServer::AfterSignIn);
        server.setCount(50000);
        QVERIFY(useServer(server, limitKiB));
        TestSupport::LogCapture log;
        LoopWatch watch;
        QElapsedTimer clock;
        clock.start();
        QPointer<QML::MainWindow> main = signInAnna();
        QVERIFY(main);
        Vyx::Sessions::SessionManagerBase* session = m_App->client()->currentSession();
        QVERIFY(session);
        if (!logged.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(server.boundClients(), 2, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EWarning, logged) >= 1, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(session->isSignedIn(), 10000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(contactRows(main).size(), contacts, 60000);
        const qint64 filled = clock.elapsed();
        QVERIFY(main);
        if (contacts > 0) {
            const QSet<QString> names = contactRows(main);
            QVERIFY(names.contains(QStringLiteral("Member 1")));
            QVERIFY(names.contains(QStringLiteral("Member 50000")));
        }
        fprintf(stderr,
                "roster of 50,000, limit %d KiB: %lld ms from Sign In to the list filled, longest pass %lld ms, "
                "resident %lld MiB\n",
                limitKiB, filled, watch.longestMs(), residentMiB());
        QVERIFY2(watch.longestMs() < LoopWatch::allowedMs(1000), qPrintable(QString::number(watch.longestMs())));
    }

    // 20,000 chat messages from 20,000 strangers, as fast as the server
    // sends them. The program keeps at most ten communications at once,
    // closing the oldest chat to make room: in the end the last ten
    // senders' chats stand, each with its message, its window and its
    // pop-up, and no window was made for a chat closed while it waited.
    // The window answers throughout.
    void messagesFromManyStrangers()
    {
        const int senders = 20000;
        const int kept = 10;
        HostileXmppServer server;
        server.setAttack(HostileXmppServer::ManySenders, HostileXmppServer::OnDemand);
        server.setCount(senders);
        QVERIFY(useServer(server, 0));
        QPointer<QML::MainWindow> main = signInAnna();
        QVERIFY(main);
        Vyx::Sessions::SessionManagerBase* session = m_App->client()->currentSession();
        QVERIFY(session);
        Vyx::Controllers::CommsSessionController* comms = session->commsSessionController();
        QVERIFY(comms);
        QTRY_COMPARE_WITH_TIMEOUT(server.boundClients(), 1, 15000);
        QSet<QString> expected;
        for (int i = senders - kept + 1; i <= senders; ++i)
            expected.insert(QStringLiteral("sender%1@hostile.test").arg(i));
        const auto peers = [comms] {
            QSet<QString> out;
            for (Vyx::Controllers::CommunicationSession* s : comms->getSessions())
                out.insert(s->getPeerAddress());
            return out;
        };
        const qint64 before = residentMiB();
        // Every window made meanwhile is counted as it comes.
        WindowsMade made;
        LoopWatch watch;
        QElapsedTimer clock;
        clock.start();
        server.attackNow();
        const bool stood = QTest::qWaitFor(
            [&] { return peers() == expected && shownPopups().size() == kept && commsWindows().size() == kept; },
            120000);
        const qint64 arrived = clock.elapsed();
        fprintf(stderr,
                "%d messages from as many strangers: %lld ms to the last ten chats shown%s, longest pass %lld ms, "
                "%d windows made, resident %lld -> %lld MiB\n",
                senders, arrived, stood ? "" : " (not reached)", watch.longestMs(), made.count(), before,
                residentMiB());
        QVERIFY2(stood, qPrintable(QStringLiteral("%1 sessions, %2 windows, %3 pop-ups")
                                       .arg(comms->getSessions().size())
                                       .arg(commsWindows().size())
                                       .arg(shownPopups().size())));
        // Each of the ten has its window and its pop-up.
        QSet<QString> windowed, announced;
        for (const QPointer<CommunicationsWindow>& window : commsWindows())
            if (window && window->getSession())
                windowed.insert(window->getSession()->getPeerAddress());
        for (const QPointer<CommunicationNotification>& popup : shownPopups())
            if (popup && popup->getSession())
                announced.insert(popup->getSession()->getPeerAddress());
        QCOMPARE(windowed, expected);
        QCOMPARE(announced, expected);
        for (Vyx::Controllers::CommunicationSession* s : comms->getSessions()) {
            QVERIFY(s->getChat());
            const QString number = s->getPeerAddress().mid(6).section(QLatin1Char('@'), 0, 0);
            QVERIFY2(s->getChat()
                         ->messages()
                         .join(QLatin1Char('\n'))
                         .endsWith(QStringLiteral("Hello from sender ") + number),
                     qPrintable(s->getChat()->messages().join(QLatin1Char('\n'))));
        }
        QVERIFY2(watch.longestMs() < LoopWatch::allowedMs(1000), qPrintable(QString::number(watch.longestMs())));
        // A chat closed to make room before its window came never got one:
        // the ten that stand, and the first two, whose windows came at once
        // before the flood was known.
        QVERIFY2(made.count() <= kept + 2, qPrintable(QString::number(made.count())));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestHostileMessagesE2E>(argc, argv);
}

#include "tst_e2e_hostile_messages.moc"
