// What the user is told about failed and ended sessions: the box of a
// failed sign-in or session (its texts by error, logged, hostile reasons
// from the server kept as text), and the notices of a forced sign-out and of
// refused credentials, which wait for the session's close.
#include "application/session_notices.h"

#include "Dialogs/message_window.h"
#include "Utils/Services/window_manager.h"
#include "Utils/application_shell.h"
#include "application/session_error_text.h"

#include "demo_session.h"
#include "log_capture.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using Dialogs::MessageWindow;
using TestSupport::LogCapture;
using Vyx::Sessions::SessionManagerBase;

namespace {

QList<MessageWindow*> openBoxes()
{
    QList<MessageWindow*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<MessageWindow*>(w))
            if (box->isVisible())
                boxes << box;
    return boxes;
}

// Answers every notice that opens (a blocking box runs its own loop) with
// its first button, and keeps their titles and texts.
class Answerer : public QObject
{
public:
    Answerer()
    {
        m_Timer.setInterval(0);
        connect(&m_Timer, &QTimer::timeout, this, [this] {
            for (MessageWindow* box : openBoxes()) {
                seen << box->windowTitle() + QLatin1String(": ") + box->text();
                box->close();
            }
        });
        m_Timer.start();
    }
    QStringList seen;

private:
    QTimer m_Timer;
};

// The application's part in the notices: top-level windows go to its
// window manager, which closes them at sign-out and deletes them when the
// session closes; message windows open always on top when it says so.
class ManagingShell : public Utils::ApplicationShell
{
public:
    explicit ManagingShell(Utils::WindowManager& windows)
        : m_Windows(windows)
    {}
    const Vyx::Configuration::Config* config() const override { return nullptr; }
    QAction* windowAction(WindowAction) const override { return nullptr; }
    QWidget* mainWindowWidget() const override { return nullptr; }
    bool isMessageOnTop() const override { return false; }
    void registerWindow(QWidget* window) override { m_Windows.registerWindow(window); }
    void startDrag(QString, QByteArray, QPixmap) override {}

private:
    Utils::WindowManager& m_Windows;
};

} // namespace

class TestSessionNotices : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { qDeleteAll(openBoxes()); }

    void sessionErrorBox_data();
    void sessionErrorBox();
    void noticesWithoutASession_data();
    void noticesWithoutASession();
    void noticeWaitsForTheSessionsClose_data();
    void noticeWaitsForTheSessionsClose();
};

void TestSessionNotices::sessionErrorBox_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("logged");
    QTest::newRow("no reason") << int(SessionManagerBase::NoError) << "Error=NoError";
    QTest::newRow("connection") << int(SessionManagerBase::ConnectionError) << "Error=ConnectionError";
    QTest::newRow("authentication") << int(SessionManagerBase::AuthenticationError) << "Error=AuthenticationError";
    QTest::newRow("busy") << int(SessionManagerBase::SessionBusy) << "Error=SessionBusy";
    QTest::newRow("outside the enumeration") << 999 << "Error=";
}

void TestSessionNotices::sessionErrorBox()
{
    QFETCH(int, error);
    QFETCH(QString, logged);
    Utils::WindowManager windows;
    ManagingShell shell(windows);
    bool onTopAsked = false;
    SessionNotices notices(
        nullptr, windows, Utils::WindowContext(&shell, nullptr), [&onTopAsked] { return onTopAsked = true; }, nullptr);
    LogCapture log;
    notices.sessionError(nullptr, SessionManagerBase::Authenticating, SessionManagerBase::Error(error));
    log.stop();
    const QStringList lines = log.messages("Application::cbSessionError");
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("State=Authenticating")), qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(logged), qPrintable(lines.first()));
    QTRY_COMPARE(openBoxes().size(), 1);
    MessageWindow* box = openBoxes().first();
    const SessionErrorText expected = sessionErrorText(error);
    QCOMPARE(box->objectName(), QStringLiteral("sessionErrorMessage"));
    QCOMPARE(box->text(), expected.text);
    QVERIFY(!box->text().isEmpty());
    QVERIFY(onTopAsked);
    // Neither a sign-out nor the close of a session, which take the
    // session's windows away, takes this box.
    QPointer<MessageWindow> kept = box;
    auto* other = new QWidget;
    windows.registerWindow(other);
    QPointer<QWidget> sessionWindow = other;
    windows.cbSigningOut();
    windows.cbSessionClosed();
    QTRY_VERIFY(!sessionWindow);
    QVERIFY(kept);
    QCOMPARE(openBoxes(), QList<MessageWindow*>{box});
}

void TestSessionNotices::noticesWithoutASession_data()
{
    QTest::addColumn<bool>("forced");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("function");
    QTest::newRow("forced sign-out")
        << true
        << QStringLiteral("Forced Logout: You have been signed out due to signing in from another %1 client.")
               .arg(QCoreApplication::applicationName())
        << QByteArray("Application::showForcedLogoutDialog");
    QTest::newRow("credentials changed")
        << false
        << QStringLiteral("Credentials Changed: Your credentials have been changed and the client was forced to sign "
                          "out. Please add your new credentials and sign in again.")
        << QByteArray("Application::showAuthorizationFailedDialog");
}

void TestSessionNotices::noticesWithoutASession()
{
    QFETCH(bool, forced);
    QFETCH(QString, shown);
    QFETCH(QByteArray, function);
    Utils::WindowManager windows;
    SessionNotices notices(nullptr, windows, Utils::WindowContext(), {}, nullptr);
    Answerer answerer;
    LogCapture log;
    // No session to wait for: the notice comes at once (and blocks until
    // answered).
    if (forced)
        notices.forcedLogout();
    else
        notices.authorizationFailed();
    QCOMPARE(answerer.seen, QStringList{shown});
    QCOMPARE(log.messages(function).size(), 1);
}

void TestSessionNotices::noticeWaitsForTheSessionsClose_data()
{
    QTest::addColumn<bool>("forced");
    QTest::addColumn<QString>("title");
    QTest::newRow("forced sign-out") << true << "Forced Logout";
    QTest::newRow("credentials changed") << false << "Credentials Changed";
}

void TestSessionNotices::noticeWaitsForTheSessionsClose()
{
    QFETCH(bool, forced);
    QFETCH(QString, title);
    // The clock outlives the sessions, which the client deletes later.
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(demo.session);
    Utils::WindowManager windows;
    SessionNotices notices(demo.client, windows, Utils::WindowContext(), {}, nullptr);
    Answerer answerer;
    if (forced)
        notices.forcedLogout();
    else
        notices.authorizationFailed();
    QCoreApplication::processEvents();
    QVERIFY(answerer.seen.isEmpty());
    // The session closes: the notice follows from the event loop.
    int closed = 0;
    connect(demo.client, &Vyx::Client::sessionClosed, &answerer, [&closed] { ++closed; });
    demo.client->signout();
    QTRY_VERIFY((demo.service->scheduler()->runUntilIdle(), closed == 1));
    QTRY_COMPARE(answerer.seen.size(), 1);
    QVERIFY2(answerer.seen.first().startsWith(title + QLatin1String(": ")), qPrintable(answerer.seen.first()));
    // The next session's close brings no second notice.
    QVERIFY(demo.client->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                                QStringLiteral("demo.tavo"), nullptr));
    QTRY_VERIFY((demo.service->scheduler()->runUntilIdle(),
                 demo.client->currentSession() && demo.client->currentSession()->isSignedIn()));
    demo.client->signout();
    QTRY_VERIFY((demo.service->scheduler()->runUntilIdle(), closed == 2));
    QCoreApplication::processEvents();
    QCOMPARE(answerer.seen.size(), 1);
}

QTEST_MAIN(TestSessionNotices)
#include "tst_session_notices.moc"
