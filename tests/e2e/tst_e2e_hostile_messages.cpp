// Hostile chat messages in the running program: a message of megabytes on
// one line and messages that look like links keep the window's event loop
// answering.

#include "application/application.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "Widgets/Notifications/communication_notification.h"

#include <Vyx/Service/Scenario.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "e2e_sign_in.h"
#include "ui_driver.h"
#include "loop_watch.h"

using QML::CommunicationNotification;
using QML::CommunicationsWindow;

namespace {

using TestSupport::LoopWatch;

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
        QPointer<QQuickWidget> chat = commsWindows().first()->pane(QStringLiteral("ChatWidget"));
        if (!QTest::qWaitFor([chat] { return chat && TestSupport::transcriptMessages(chat).size() == 1; }, 60000))
            return nullptr;
        return chat;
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
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestHostileMessagesE2E>(argc, argv);
}

#include "tst_e2e_hostile_messages.moc"
