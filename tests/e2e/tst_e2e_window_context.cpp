// Every window of the running program is handed its context by its creator:
// along the main road (the login window, sign in, a communications window,
// the preferences, sign out and the login window again) each window works in
// the application's shell and theme, and none was made without a context
// (which the window says in a debug record naming its class).

#include "Dialogs/preferences_window.h"
#include "application/application.h"
#include "application/application_commands.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QtTest>

namespace {

const QString FallbackRecord = QStringLiteral("Window made without a context: ");

// Keeps the records of windows made without a context, from any thread,
// from the start of the program on.
class FallbackRecords
{
public:
    FallbackRecords()
    {
        m_Sink = Hyl::Core::Logging::ApacheLogger::addSink([this](const Hyl::Core::Logging::Record& record) {
            if (!record.message.startsWith(FallbackRecord))
                return;
            QMutexLocker lock(&m_Mutex);
            m_Windows << record.message.mid(FallbackRecord.size());
        });
    }
    ~FallbackRecords() { Hyl::Core::Logging::ApacheLogger::removeSink(m_Sink); }
    FallbackRecords(const FallbackRecords&) = delete;
    FallbackRecords& operator=(const FallbackRecords&) = delete;

    // The classes of the windows made without a context.
    QStringList windows() const
    {
        QMutexLocker lock(&m_Mutex);
        return m_Windows;
    }

private:
    int m_Sink = -1;
    mutable QMutex m_Mutex;
    QStringList m_Windows;
};

} // namespace

class TestWindowContextE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    TestWindowContextE2e(Application* app, const FallbackRecords& records)
        : ProgramTest(app)
        , m_Records(records)
    {}

private:
    // Whether a window works in the application's shell and theme.
    bool inApplicationContext(Utils::HelpInterface* window) const
    {
        const Utils::WindowContext application = m_App->windowContext();
        return window && window->windowContext().shell() == application.shell()
               && window->windowContext().theme() == application.theme();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        // The records asked for below are debug ones.
        QVERIFY(Hyl::Core::Logging::ApacheLogger::isEnabled(Hyl::Core::Logging::ApacheLogger::EDebug));
        QVERIFY(m_App->windowContext().shell());
        QVERIFY(m_App->windowContext().theme());
    }

    void mainRoadHandsEveryWindowItsContext()
    {
        QPointer<QML::LoginWindow> login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QVERIFY(inApplicationContext(login));

        // Sign in.
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(inApplicationContext(main));

        // A communications window: the user's room from the menu bar.
        QTRY_VERIFY(main->isMyRoomReady());
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "Conversations", "My Room");
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<QML::CommunicationsWindow> room = commsWindows().first();
        QTRY_VERIFY_WITH_TIMEOUT(room && room->isVisible(), 20000);
        QVERIFY(inApplicationContext(room));

        // The preferences, closed by Cancel.
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "File", "Preferences...");
        QPointer<Dialogs::PreferencesWindow> preferences;
        QTRY_VERIFY((preferences = m_App->commands()->preferencesWindow()) && preferences->isVisible());
        QVERIFY(inApplicationContext(preferences));
        QTest::mouseClick(preferences->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(preferences.isNull());

        // Sign out: the login window comes back.
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QTRY_VERIFY(room.isNull());
        login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QVERIFY(inApplicationContext(login));

        // The records are written once each window is whole: the loop has
        // run many times since the last one was made.
        QVERIFY(serviceIdle());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(m_Records.windows(), QStringList());
    }

private:
    const FallbackRecords& m_Records;
};

int main(int argc, char** argv)
{
    // Debug records from the start: the login window is made before the
    // first test function runs.
    qputenv("TAVO_LOG_LEVEL", QByteArray::number(int(Hyl::Core::Logging::ApacheLogger::EDebug)));
    FallbackRecords records;
    qputenv("TAVO_SERVICE_DELAY_SCALE", "0");
    Program::Options options;
    options.singleInstance = false;
    options.initialize = false;
    options.run = [&argc, argv, &records](Application& app) {
        TestWindowContextE2e test(&app, records);
        return QTest::qExec(&test, argc, argv);
    };
    return Program::main(argc, argv, options);
}

#include "tst_e2e_window_context.moc"
