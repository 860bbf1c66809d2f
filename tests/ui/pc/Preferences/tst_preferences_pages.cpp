// The General, Logging, Proxy and Confirmations pages of the preferences
// over a private settings folder and a private $XDG_CONFIG_HOME: what each
// loads, what OK writes and what it leaves alone.

#include "Utils/application_shell.h"
#include "Widgets/Preferences/autostart_entry.h"
#include "Widgets/Preferences/confirmations_handler.h"
#include "Widgets/Preferences/logging_handler.h"
#include "Widgets/Preferences/preferences_widget.h"
#include "Widgets/Preferences/proxy_settings_page.h"
#include "application/url_protocols.h"
#include "ui_preferences_form.h"

#include "demo_credentials.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Io/CheckedWriter.h>
#include <Vyx/Client.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using Hyl::Core::Logging::ApacheLogger;
using Preferences::AutostartEntry;

namespace {

// Records what the preferences ask of the desktop's "callto:" handling. It
// is handed to the preferences, never registered as the application's.
class FakeShell : public Utils::ApplicationShell
{
public:
    // These overrides give the preferences no configuration, window, action or main widget, and
    // ignore registration and drags, so only the click-to-call pair below keeps any state.
    const Vyx::Configuration::Config* config() const override { return nullptr; }
    QAction* windowAction(WindowAction) const override { return nullptr; }
    QWidget* mainWindowWidget() const override { return nullptr; }
    bool isMessageOnTop() const override { return false; }
    void registerWindow(QWidget*) override {}
    void startDrag(QString, QByteArray, QPixmap) override {}
    // Reports the handler field, so a test sets it before building the widget to choose whether
    // this program already looks like the desktop's handler.
    bool isClickToCallHandler() const override { return handler; }
    // Appends each requested value to calls, in order, and then updates handler, so a later
    // isClickToCallHandler sees the change; clickToCallOnlyWhenChanged compares calls with the
    // list each row expects.
    void setClickToCallHandler(bool enable) override
    {
        calls << enable;
        handler = enable;
    }

    // The state the page loads; false until a test sets it.
    bool handler = false;
    // One entry per setClickToCallHandler call, so an empty list proves the preferences asked
    // nothing of the desktop.
    QList<bool> calls;
};

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty file compare equal in the checks below.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, because init and cleanup delete autostart and handler files,
// and the machine-wide etc-xdg folder exists only once a test makes it.
bool writeFile(const QString& path, const QByteArray& data)
{
    // The mkpath result is not checked: if the folder cannot be made, the open below fails and the
    // function returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // True only if the open succeeded and every byte was written; Truncate cuts off any longer old
    // content, so the file holds exactly data.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Configuration values are given as the texts "true" and "false" rather than as booleans;
// session() copies them into the demo service's configuration as they are.
QVariant text(bool on)
{
    return QVariant(on ? QStringLiteral("true") : QStringLiteral("false"));
}

// Presses OK as the window does: every page saves.
void pressOk(Widgets::PreferencesWidget& widget)
{
    // Emitting saveSettings reaches every page connected to it, as OK does; the tests then read
    // failedPages() and the settings stores to see what each page did.
    emit widget.saveSettings();
}

} // namespace

// Every test runs between init and cleanup, which point the User, Application and Proxy stores and
// XDG_CONFIG_DIRS at a new temporary folder and put them back afterwards, so no test sees
// another's settings.
class TestPreferencesPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Each _data function fills a table for the slot of the same name; QtTest runs that slot once
    // per row, with init and cleanup around each run.
    void autoSigninIsStored_data();
    void autoSigninIsStored();
    void autostartEntry_data();
    void autostartEntry();
    void machineEntryChecksAndDisables();

    void loggingLoads_data();
    void loggingLoads();
    void advancedNeedsBasic_data();
    void advancedNeedsBasic();
    void loggingSaveSignalsOnlyChanges_data();
    void loggingSaveSignalsOnlyChanges();
    void clearLogsKeepsOtherFiles();

    void proxyServerChecked_data();
    void proxyServerChecked();
    void proxyLoads_data();
    void proxyLoads();
    void proxySaves_data();
    void proxySaves();
    void proxyRefusedAtOk_data();
    void proxyRefusedAtOk();

    void hiddenBoxesKeepStoredValues_data();
    void hiddenBoxesKeepStoredValues();
    void ringDeviceTexts_data();
    void ringDeviceTexts();
    void ringDeviceUncheckedIsDropped();
    void outlookBoxesOnFreshProfile_data();
    void outlookBoxesOnFreshProfile();
    void clickToCallOnlyWhenChanged_data();
    void clickToCallOnlyWhenChanged();

    void calltoHandlerRecognised_data();
    void calltoHandlerRecognised();
    void calltoOffRemovesOnlyOurs_data();
    void calltoOffRemovesOnlyOurs();

private:
    // Signs in to a demo service whose configuration carries the given key-value pairs; returns
    // the signed-in session, or nullptr when signing in fails.
    Vyx::Sessions::SessionManagerBase* session(const QMap<int, QVariant>& values);

    // Owns the folder that every redirected store writes into; resetting it in cleanup deletes the
    // folder and all its files.
    std::unique_ptr<QTemporaryDir> m_Settings;
    // The store paths in force before init, keyed by store type, so cleanup can restore them.
    QMap<int, QString> m_OldPaths;
    // XDG_CONFIG_DIRS as it was before init, restored in cleanup.
    QByteArray m_OldConfigDirs;
    // These three are made only by session() and deleted in cleanup; they stay null in tests that
    // never sign in.
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Client* m_Client = nullptr;
    Vyx::Service::ManualClock* m_Clock = nullptr;
};

// Starts from the built-in demo data, writes each given key into the service-wide configuration,
// builds a clock, service and client over it, signs in as "alice", and points the User store at
// this test's folder before returning the session.
Vyx::Sessions::SessionManagerBase* TestPreferencesPages::session(const QMap<int, QVariant>& values)
{
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        data.configuration[it.key()] = it.value();
    // The same keys are removed from every account's configuration, so the service-wide value set
    // above is the only one present for them.
    for (Vyx::Service::Account& account : data.accounts) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            account.configuration.remove(it.key());
    }
    // The service is built on this clock and the client on the service; cleanup deletes them in
    // the reverse order.
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Vyx::Service::Service(data, Vyx::Service::Timing::immediate(), nullptr, m_Clock);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    // A refused sign-in returns nullptr, and the caller's QVERIFY on the result then fails the
    // test.
    if (!m_Client->signin(TestSupport::credentialsFor(QStringLiteral("alice")), nullptr, QStringLiteral("demo.tavo"),
                          nullptr))
        return nullptr;
    // Runs the work the sign-in put on the scheduler until none is left, so the session's state is
    // settled before it is read.
    m_Service->scheduler()->runUntilIdle();
    // The account's settings go to this test's folder.
    Vyx::Settings::setPath(Vyx::Settings::User, m_Settings->path() + QStringLiteral("/user"));
    Vyx::Sessions::SessionManagerBase* s = m_Client->currentSession();
    // Null both when there is no current session and when it is not signed in, so callers need
    // only one check.
    return s && s->isSignedIn() ? s : nullptr;
}

// Each store type gets its own subfolder "type<N>", named by its numeric value, so keys written to
// one store are never read from another; the old paths are saved first so cleanup can restore
// them.
void TestPreferencesPages::init()
{
    m_Settings = std::make_unique<QTemporaryDir>();
    QVERIFY(m_Settings->isValid());
    for (int type : {Vyx::Settings::User, Vyx::Settings::Application, Vyx::Settings::Proxy}) {
        m_OldPaths.insert(type, Vyx::Settings::path(type));
        const QString folder = m_Settings->path() + QStringLiteral("/type%1").arg(type);
        QVERIFY(QDir().mkpath(folder));
        Vyx::Settings::setPath(type, folder);
    }
    // The folder session() points the User store at; it is made here so that store has a folder to
    // write into.
    QVERIFY(QDir().mkpath(m_Settings->path() + QStringLiteral("/user")));
    // No machine-wide autostart entry unless a test makes one.
    m_OldConfigDirs = qgetenv("XDG_CONFIG_DIRS");
    // XDG_CONFIG_DIRS now names an etc-xdg folder that does not exist yet, so the page finds a
    // machine-wide autostart entry only when machineEntryChecksAndDisables writes one.
    qputenv("XDG_CONFIG_DIRS", (m_Settings->path() + QStringLiteral("/etc-xdg")).toUtf8());
    // QFile::remove takes away a file at the entry path; removeRecursively takes away a folder
    // left there by the "folder" row of autostartEntry.
    QFile::remove(AutostartEntry::userPath());
    QDir(AutostartEntry::userPath()).removeRecursively();
    // The desktop's default-handler list and the "callto" entry are removed so each calltoHandler
    // test starts from files it writes itself.
    QFile::remove(UrlProtocols::mimeAppsPath());
    QFile::remove(UrlProtocols::desktopEntryPath(QStringLiteral("callto")));
}

// Deleting null pointers does nothing, so tests that never signed in pass through here too.
void TestPreferencesPages::cleanup()
{
    delete m_Client;
    m_Client = nullptr;
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
    m_Clock = nullptr;
    // Puts back the store paths saved in init, so code outside these tests writes where it did
    // before.
    for (auto it = m_OldPaths.cbegin(); it != m_OldPaths.cend(); ++it)
        Vyx::Settings::setPath(it.key(), it.value());
    qputenv("XDG_CONFIG_DIRS", m_OldConfigDirs);
    // The "read-only" row of autostartEntry leaves this folder at mode 0500; giving the owner
    // write access again lets the removals below and later tests write there. The chmod result is
    // ignored, so a missing folder does no harm.
    const QString autostart = QFileInfo(AutostartEntry::userPath()).absolutePath();
    ::chmod(QFile::encodeName(autostart).constData(), 0700);
    QFile::remove(AutostartEntry::userPath());
    QDir(AutostartEntry::userPath()).removeRecursively();
    // Deletes the temporary folder, with every settings file the test wrote.
    m_Settings.reset();
}

// --- General ----------------------------------------------------------------

void TestPreferencesPages::autoSigninIsStored_data()
{
    // An invalid QVariant means the key is never written; any other value is stored as given, text
    // or boolean.
    QTest::addColumn<QVariant>("stored");
    // shown is the box's state on opening, press clicks it once, and written is the key read back
    // as a boolean after OK.
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("press");
    QTest::addColumn<bool>("written");
    // A missing key shows unchecked; leaving the box as it is still reads false afterwards,
    // because a missing key reads as false.
    QTest::newRow("never written, pressed") << QVariant() << false << true << true;
    QTest::newRow("never written, left") << QVariant() << false << false << false;
    // Stored true shows the box checked; one click unchecks it, so OK must write false.
    QTest::newRow("on, pressed off") << QVariant(true) << true << true << false;
    QTest::newRow("on, left") << QVariant(true) << true << false << true;
    // Any text but "false", "0" or nothing reads as on.
    QTest::newRow("text that is no boolean") << QVariant(QStringLiteral("maybe")) << true << false << true;
    // The text "false" loads unchecked, as the boolean false does.
    QTest::newRow("\"false\" as text") << QVariant(QStringLiteral("false")) << false << false << false;
}

void TestPreferencesPages::autoSigninIsStored()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, shown);
    QFETCH(bool, press);
    QFETCH(bool, written);
    // Writes the key only when the row gives a value, so "never written" rows really leave it
    // absent.
    if (stored.isValid())
        Vyx::Settings(Vyx::Settings::Application).setValue(QStringLiteral("login/autologin"), stored);
    // No session and no shell: the General page must still show an enabled auto sign-in box from
    // the Application store alone.
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 0, nullptr, nullptr);
    QCheckBox* box = widget.form()->autoSignin;
    QCOMPARE(box->isChecked(), shown);
    QVERIFY(box->isEnabled());
    // Each click on the box must raise enableSave exactly once; opening the widget raises none.
    QSignalSpy enableSave(&widget, &Widgets::PreferencesWidget::enableSave);
    if (press)
        box->click();
    QCOMPARE(enableSave.count(), press ? 1 : 0);
    pressOk(widget);
    // QVariant::toBool on text is false only for empty text, "0" and "false", so "maybe" reads
    // true here whether OK rewrote it or left it.
    QCOMPARE(Vyx::Settings(Vyx::Settings::Application).value(QStringLiteral("login/autologin")).toBool(), written);
}

void TestPreferencesPages::autostartEntry_data()
{
    // What is at the user's autostart path before the window opens.
    QTest::addColumn<QString>("place");
    // shown is the autostart box on opening, press clicks it, and failure means exactly one failed
    // page is expected after OK.
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("press");
    QTest::addColumn<bool>("failure");
    QTest::addColumn<bool>("entryAfter"); // ours is there after OK

    // With nothing at the path, checking the box and pressing OK must create the entry.
    QTest::newRow("nothing, checked") << "nothing" << false << true << false << true;
    QTest::newRow("nothing, left") << "nothing" << false << false << false << false;
    // With our entry present the box starts checked; unchecking it must remove the entry.
    QTest::newRow("ours, unchecked") << "ours" << true << true << false << false;
    QTest::newRow("ours, left") << "ours" << true << false << false << true;
    // Another program's file at the path shows unchecked; checking the box must fail the page and
    // leave that file as it was.
    QTest::newRow("another program's file, checked") << "foreign" << false << true << true << false;
    QTest::newRow("another program's file, left") << "foreign" << false << false << false << false;
    // A symbolic link to a file with our content still shows unchecked; checking must fail and
    // keep the link.
    QTest::newRow("a symbolic link to ours, checked") << "link" << false << true << true << false;
    QTest::newRow("a folder in its place, checked") << "folder" << false << true << true << false;
    QTest::newRow("a read-only folder, checked") << "read-only" << false << true << true << false;
    // As a full disk or a folder the user may not write (also for the
    // super-user, whom permissions do not stop).
    QTest::newRow("the write fails, checked") << "write fails" << false << true << true << false;
}

void TestPreferencesPages::autostartEntry()
{
    QFETCH(QString, place);
    QFETCH(bool, shown);
    QFETCH(bool, press);
    QFETCH(bool, failure);
    QFETCH(bool, entryAfter);

    // The path at which the user's own autostart entry is written and checked.
    const QString path = AutostartEntry::userPath();
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n";
    const QString target = m_Settings->path() + QStringLiteral("/elsewhere.desktop");
    if (place == QLatin1String("ours")) {
        // "ours" means the content AutostartEntry builds for this test program's own path.
        QVERIFY(writeFile(path, AutostartEntry::content(QCoreApplication::applicationFilePath())));
    } else if (place == QLatin1String("foreign")) {
        QVERIFY(writeFile(path, foreign));
    } else if (place == QLatin1String("link")) {
        QVERIFY(writeFile(target, AutostartEntry::content(QCoreApplication::applicationFilePath())));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(target, path));
    } else if (place == QLatin1String("folder")) {
        // A folder sits exactly where the entry file would go.
        QVERIFY(QDir().mkpath(path));
    } else if (place == QLatin1String("read-only")) {
        QVERIFY(QDir().mkpath(folder));
        // Mode 0500 lets the owner read and enter the folder but not create files in it, so
        // writing the entry fails.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0500) == 0);
        // Skipped as the super-user, because permissions do not stop that user from writing.
        if (::geteuid() == 0)
            QSKIP("The super-user writes into read-only folders");
    }

    // The page names its failure itself: the store's notice about the
    // settings files is not raised by the autostart entry.
    int storeNotices = 0;
    Hyl::Io::CheckedWriter::setFailureObserver([&storeNotices](const QString&, const QString&) { ++storeNotices; });
    if (place == QLatin1String("write fails")) {
        // The hook fails only the Write step for the entry's own path, with the given message; for
        // every other step and file it returns empty text, and the write goes ahead.
        Hyl::Io::CheckedWriter::setFaultHook([path](Hyl::Io::CheckedWriter::Step step, const QString& file) {
            return step == Hyl::Io::CheckedWriter::Write && file == path ? QStringLiteral("No space left on device")
                                                                         : QString();
        });
    }
    // Built after the hooks are in place, so any write the widget makes is already observed.
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 0, nullptr, nullptr);
    QCheckBox* box = widget.form()->autoStart;
    QCOMPARE(box->isChecked(), shown);
    QVERIFY(box->isEnabled());
    if (press)
        box->click();
    pressOk(widget);
    // Both hooks are cleared before any check below, since a failing QCOMPARE returns at once and
    // would otherwise leave them installed for later tests.
    Hyl::Io::CheckedWriter::setFaultHook({});
    Hyl::Io::CheckedWriter::setFailureObserver({});
    QCOMPARE(storeNotices, 0);
    // The failed page is named "General (" followed by further text; the message is printed when
    // the check fails.
    QCOMPARE(widget.failedPages().size(), failure ? 1 : 0);
    if (failure)
        QVERIFY2(widget.failedPages().first().startsWith(QLatin1String("General (")),
                 qPrintable(widget.failedPages().first()));
    // The entry counts as ours after OK exactly when the row expects it, checked through the same
    // state the page reads.
    QCOMPARE(AutostartEntry::userState() == AutostartEntry::UserState::Ours, entryAfter);
    // Whatever was there and not ours is left as it was.
    if (place == QLatin1String("foreign"))
        QCOMPARE(readFile(path), foreign);
    if (place == QLatin1String("link")) {
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(AutostartEntry::isOurs(readFile(target)));
    }
    if (place == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir());
    // The entry written must start this test program, whose path it was given.
    if (entryAfter) {
        // The entry starts this program.
        QCOMPARE(UrlProtocols::execProgram(readFile(path)), QCoreApplication::applicationFilePath());
    }
}

// A machine-wide entry, even one naming another program path, must show the box checked but
// disabled, and OK must neither fail, nor write a user entry, nor touch the machine file.
void TestPreferencesPages::machineEntryChecksAndDisables()
{
    // Under the etc-xdg folder that init made XDG_CONFIG_DIRS name, so the page finds it as the
    // machine-wide entry.
    const QString machine = m_Settings->path() + QStringLiteral("/etc-xdg/autostart/") + AutostartEntry::fileName();
    QVERIFY(writeFile(machine, AutostartEntry::content(QStringLiteral("/opt/tavo/tavo"))));
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 0, nullptr, nullptr);
    QCheckBox* box = widget.form()->autoStart;
    QVERIFY(box->isChecked());
    QVERIFY(!box->isEnabled());
    pressOk(widget);
    QVERIFY(widget.failedPages().isEmpty());
    QVERIFY(!QFileInfo::exists(AutostartEntry::userPath()));
    QVERIFY(QFileInfo::exists(machine));
}

// --- Logging ----------------------------------------------------------------

void TestPreferencesPages::loggingLoads_data()
{
    // Each of the three keys is left unwritten when its column holds an invalid QVariant.
    QTest::addColumn<QVariant>("logging");
    QTest::addColumn<QVariant>("xmpp");
    QTest::addColumn<QVariant>("advanced");
    QTest::addColumn<bool>("basicShown");
    QTest::addColumn<bool>("advancedShown");
    // With nothing written, basic logging shows on and advanced off.
    QTest::newRow("never written") << QVariant() << QVariant() << QVariant() << true << false;
    // Basic logging shows on when the XMPP key is on, even with the basic key off.
    QTest::newRow("logging off, xmpp on") << QVariant(false) << QVariant(true) << QVariant() << true << false;
    // The advanced box can load checked while basic loads unchecked; the link between them is
    // enforced only when a box is clicked, as advancedNeedsBasic shows.
    QTest::newRow("both off") << QVariant(false) << QVariant(false) << QVariant(true) << false << true;
    QTest::newRow("on and advanced") << QVariant(true) << QVariant() << QVariant(true) << true << true;
    // The texts "0" and "false" both read as off.
    QTest::newRow("\"0\" as text") << QVariant(QStringLiteral("0")) << QVariant(QStringLiteral("false")) << QVariant()
                                   << false << false;
}

void TestPreferencesPages::loggingLoads()
{
    QFETCH(QVariant, logging);
    QFETCH(QVariant, xmpp);
    QFETCH(QVariant, advanced);
    QFETCH(bool, basicShown);
    QFETCH(bool, advancedShown);
    {
        Vyx::Settings settings(Vyx::Settings::Application);
        if (logging.isValid())
            settings.setValue(QStringLiteral("settings/loggingenabled"), logging);
        if (xmpp.isValid())
            settings.setValue(QStringLiteral("settings/xmpploggingenabled"), xmpp);
        if (advanced.isValid())
            settings.setValue(QStringLiteral("settings/advloggingenabled"), advanced);
    }
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 0, nullptr, nullptr);
    QCOMPARE(widget.form()->enableBasicLogging->isChecked(), basicShown);
    QCOMPARE(widget.form()->enableAdvancedLogging->isChecked(), advancedShown);
    pressOk(widget);
    const Vyx::Settings settings(Vyx::Settings::Application);
    // Both basic keys follow the box.
    QCOMPARE(settings.value(QStringLiteral("settings/loggingenabled")).toBool(), basicShown);
    QCOMPARE(settings.value(QStringLiteral("settings/xmpploggingenabled")).toBool(), basicShown);
}

// Rows set both keys, click one box once, and give the two boxes' states afterwards.
void TestPreferencesPages::advancedNeedsBasic_data()
{
    QTest::addColumn<bool>("basicBefore");
    QTest::addColumn<bool>("advancedBefore");
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("basicAfter");
    QTest::addColumn<bool>("advancedAfter");
    // Checking advanced while basic is off turns basic on as well.
    QTest::newRow("advanced checked while basic off") << false << false << "advanced" << true << true;
    // Unchecking basic while advanced is on turns advanced off as well.
    QTest::newRow("basic unchecked while advanced on") << true << true << "basic" << false << false;
    QTest::newRow("advanced unchecked") << true << true << "advanced" << true << false;
    QTest::newRow("basic checked") << false << false << "basic" << true << false;
}

void TestPreferencesPages::advancedNeedsBasic()
{
    QFETCH(bool, basicBefore);
    QFETCH(bool, advancedBefore);
    QFETCH(QString, press);
    QFETCH(bool, basicAfter);
    QFETCH(bool, advancedAfter);
    {
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.setValue(QStringLiteral("settings/loggingenabled"), basicBefore);
        settings.setValue(QStringLiteral("settings/advloggingenabled"), advancedBefore);
    }
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 0, nullptr, nullptr);
    // The spy is made after construction, so only the click's notices are counted.
    QSignalSpy enableSave(&widget, &Widgets::PreferencesWidget::enableSave);
    (press == QLatin1String("basic") ? widget.form()->enableBasicLogging : widget.form()->enableAdvancedLogging)
        ->click();
    QCOMPARE(widget.form()->enableBasicLogging->isChecked(), basicAfter);
    QCOMPARE(widget.form()->enableAdvancedLogging->isChecked(), advancedAfter);
    // One press, one notice: the box set in passing raises none.
    QCOMPARE(enableSave.count(), 1);
}

void TestPreferencesPages::loggingSaveSignalsOnlyChanges_data()
{
    // press names the box to click, or is empty for no click; the counts are the change signals
    // expected from the logging handler after OK.
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("basicSignals");
    QTest::addColumn<int>("advancedSignals");
    QTest::newRow("nothing changed") << "" << 0 << 0;
    // With nothing stored, basic loads on and advanced off, so one click on basic turns it off:
    // one basic signal and no advanced one.
    QTest::newRow("basic off") << "basic" << 1 << 0;
    // Clicking advanced turns it on while basic is already on, so only the advanced signal is
    // raised.
    QTest::newRow("advanced on") << "advanced" << 0 << 1;
}

void TestPreferencesPages::loggingSaveSignalsOnlyChanges()
{
    QFETCH(QString, press);
    QFETCH(int, basicSignals);
    QFETCH(int, advancedSignals);
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 0, nullptr, nullptr);
    // The logging handler is a child object of the widget and is found by type; the test stops if
    // none is found.
    auto* handler = widget.findChild<Preferences::LoggingHandler*>();
    QVERIFY(handler);
    QSignalSpy basic(handler, &Preferences::LoggingHandler::enableBasicLogging);
    QSignalSpy advanced(handler, &Preferences::LoggingHandler::enableAdvancedLogging);
    if (press == QLatin1String("basic"))
        widget.form()->enableBasicLogging->click();
    else if (press == QLatin1String("advanced"))
        widget.form()->enableAdvancedLogging->click();
    pressOk(widget);
    QCOMPARE(basic.count(), basicSignals);
    QCOMPARE(advanced.count(), advancedSignals);
    // A second OK with nothing changed since tells nothing again.
    pressOk(widget);
    QCOMPARE(basic.count(), basicSignals);
    QCOMPARE(advanced.count(), advancedSignals);
}

// The running logger is moved to a private folder, cleared, and checked: numbered rotated files
// go, the current file is emptied in place, and anything else under the folder or reached through
// a link stays.
void TestPreferencesPages::clearLogsKeepsOtherFiles()
{
    // The logger's folder and running state are saved so they can be put back at the end.
    const QString previousFolder = ApacheLogger::logFolder();
    const bool wasRunning = ApacheLogger::isRunning();
    const QString folder = m_Settings->path() + QStringLiteral("/logs");
    // A folder carrying a rotated log's name; it must survive the clearing.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/tavo.log.9")));
    ApacheLogger::setLogFolder(folder);
    // Restarted so the logger writes into the new folder before the first record.
    ApacheLogger::ReStart();
    ApacheLogger(__FILE__, __LINE__, "test", ApacheLogger::EError, "AppLogger").stream() << "before the clearing";
    const QString current = ApacheLogger::currentLogFile();
    QVERIFY(readFile(current).contains("before the clearing"));
    // A reader that holds the file open sees it start over.
    QFile reader(current);
    // This handle opens the current file before clearing and reads nothing yet. Had the file been
    // deleted and made anew, the handle would still point at the old one and miss the record
    // written after the clearing.
    QVERIFY(reader.open(QIODevice::ReadOnly));
    const QString outside = m_Settings->path() + QStringLiteral("/outside.txt");
    QVERIFY(writeFile(outside, "not a log"));
    // Both numbered files, with one digit and with two, must be removed.
    QVERIFY(writeFile(folder + QStringLiteral("/tavo.log.1"), "rotated"));
    QVERIFY(writeFile(folder + QStringLiteral("/tavo.log.12"), "rotated"));
    // A suffix that is not a number, and a file of another name, must be kept.
    QVERIFY(writeFile(folder + QStringLiteral("/tavo.log.bak"), "the user's copy"));
    QVERIFY(writeFile(folder + QStringLiteral("/notes.txt"), "the user's notes"));
    // A link carrying a rotated log's name must stay, and the file it points to outside the folder
    // must stay unchanged.
    QVERIFY(QFile::link(outside, folder + QStringLiteral("/tavo.log.2")));

    ApacheLogger::clearLogs(true);

    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/tavo.log.1")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/tavo.log.12")));
    QCOMPARE(readFile(folder + QStringLiteral("/tavo.log.bak")), QByteArray("the user's copy"));
    QCOMPARE(readFile(folder + QStringLiteral("/notes.txt")), QByteArray("the user's notes"));
    QVERIFY(QFileInfo(folder + QStringLiteral("/tavo.log.2")).isSymLink());
    QCOMPARE(readFile(outside), QByteArray("not a log"));
    QVERIFY(QFileInfo(folder + QStringLiteral("/tavo.log.9")).isDir());
    // The current file is still there but empty, so the clearing truncates it rather than removing
    // it.
    QCOMPARE(QFileInfo(current).size(), qint64(0));

    // The next record lands in the same file.
    ApacheLogger(__FILE__, __LINE__, "test", ApacheLogger::EError, "AppLogger").stream() << "after the clearing";
    const QByteArray after = readFile(current);
    QVERIFY2(after.contains("after the clearing"), after.constData());
    QVERIFY(!after.contains("before the clearing"));
    // Read from its start, the old handle now sees the new record: the same file was reused.
    QVERIFY(reader.readAll().contains("after the clearing"));

    // Restores the previous folder and stops the logger only if it was not running before this
    // test.
    ApacheLogger::setLogFolder(previousFolder);
    if (!wasRunning)
        ApacheLogger::Stop();
}

// --- Proxy ------------------------------------------------------------------

void TestPreferencesPages::proxyServerChecked_data()
{
    // host and port go in and come back changed; storedHost and storedPort are what they hold
    // afterwards, and portRefused says whether the refusal was about the port.
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("storedHost");
    QTest::addColumn<QString>("storedPort");
    QTest::addColumn<bool>("portRefused");

    QTest::newRow("plain") << "proxy.demo.tavo"
                           << "3128" << true << "proxy.demo.tavo"
                           << "3128" << false;
    // Blanks and tabs around either field are trimmed off.
    QTest::newRow("blanks around") << "  proxy.demo.tavo \t"
                                   << " 8080 " << true << "proxy.demo.tavo"
                                   << "8080" << false;
    // An empty port takes the default passed to checkServer, "80" in this test.
    QTest::newRow("empty port: 80") << "proxy.demo.tavo"
                                    << "" << true << "proxy.demo.tavo"
                                    << "80" << false;
    // An empty host is accepted, and its port, even "abc", is not checked or changed.
    QTest::newRow("empty host") << ""
                                << "abc" << true << ""
                                << "abc" << false;
    // A blank, newline or tab inside the host is refused, and the refusal is not about the port.
    QTest::newRow("blank inside") << "proxy demo"
                                  << "80" << false << ""
                                  << "" << false;
    QTest::newRow("a newline") << "proxy\n.demo"
                               << "80" << false << ""
                               << "" << false;
    QTest::newRow("a tab inside") << "proxy\t.demo"
                                  << "80" << false << ""
                                  << "" << false;
    // A scheme or a port written into the host field is refused.
    QTest::newRow("with http://") << "http://proxy.demo.tavo"
                                  << "80" << false << ""
                                  << "" << false;
    QTest::newRow("with a port") << "proxy.demo.tavo:3128"
                                 << "80" << false << ""
                                 << "" << false;
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('a')) << "80" << false << ""
                                       << "" << false;
    // A non-ASCII name is accepted and stored in the ASCII form shown.
    QTest::newRow("non-ASCII name") << QStringLiteral("prøxy.example") << "3128" << true << "xn--prxy-hra.example"
                                    << "3128" << false;
    QTest::newRow("address") << "192.0.2.7"
                             << "3128" << true << "192.0.2.7"
                             << "3128" << false;
    // Ports must be plain digits between 1 and 65535: 0, 65536, signs, letters and a value too
    // large for 32 bits are all refused as port errors.
    QTest::newRow("port 0") << "proxy"
                            << "0" << false << ""
                            << "" << true;
    QTest::newRow("port 65536") << "proxy"
                                << "65536" << false << ""
                                << "" << true;
    QTest::newRow("port 65535") << "proxy"
                                << "65535" << true << "proxy"
                                << "65535" << false;
    QTest::newRow("port 1") << "proxy"
                            << "1" << true << "proxy"
                            << "1" << false;
    QTest::newRow("port abc") << "proxy"
                              << "abc" << false << ""
                              << "" << true;
    QTest::newRow("port -1") << "proxy"
                             << "-1" << false << ""
                             << "" << true;
    QTest::newRow("port +80") << "proxy"
                              << "+80" << false << ""
                              << "" << true;
    QTest::newRow("port 99999999999") << "proxy"
                                      << "99999999999" << false << ""
                                      << "" << true;
}

void TestPreferencesPages::proxyServerChecked()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(bool, accepted);
    QFETCH(QString, storedHost);
    QFETCH(QString, storedPort);
    QFETCH(bool, portRefused);
    QString error;
    bool refusedPort = false;
    // checkServer rewrites host and port through its reference arguments and reports an error text
    // and whether the port was to blame.
    QCOMPARE(Preferences::ProxySettingsPage::checkServer(host, port, QStringLiteral("80"), &error, &refusedPort),
             accepted);
    // An error text is given exactly when the server is refused.
    QCOMPARE(error.isEmpty(), accepted);
    QCOMPARE(refusedPort, portRefused);
    if (accepted) {
        QCOMPARE(host, storedHost);
        // With an empty host the port is not compared, since no server is stored.
        if (!host.isEmpty())
            QCOMPARE(port, storedPort);
    }
}

void TestPreferencesPages::proxyLoads_data()
{
    // type is the stored proxy type; checked is the object name of the radio button expected
    // checked, empty for none.
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QString>("checked");
    // fieldsEnabled is the host and port fields' state on opening; savedType is the type read back
    // after OK.
    QTest::addColumn<bool>("fieldsEnabled");
    QTest::addColumn<int>("savedType");
    QTest::newRow("never written") << QVariant() << "noProxy" << false << 0;
    QTest::newRow("0") << QVariant(0) << "noProxy" << false << 0;
    QTest::newRow("1") << QVariant(1) << "systemProxy" << false << 1;
    QTest::newRow("2") << QVariant(2) << "tavoProxy" << true << 2;
    // An unknown number checks no button, and OK then writes 0.
    QTest::newRow("5: none checked, saved as 0") << QVariant(5) << "" << false << 0;
    // Text reads as 0 through QVariant::toInt and loads as no proxy.
    QTest::newRow("text") << QVariant(QStringLiteral("two")) << "noProxy" << false << 0;
}

void TestPreferencesPages::proxyLoads()
{
    QFETCH(QVariant, type);
    QFETCH(QString, checked);
    QFETCH(bool, fieldsEnabled);
    QFETCH(int, savedType);
    {
        Vyx::Settings settings(Vyx::Settings::Proxy);
        if (type.isValid())
            settings.setValue(QStringLiteral("proxy_settings/type"), type);
        settings.setValue(QStringLiteral("proxy_settings/httpserver"), QStringLiteral("proxy.demo.tavo"));
        settings.setValue(QStringLiteral("proxy_settings/httpport"), QStringLiteral("3128"));
    }
    // Opened with the index 4 that proxySaves also uses.
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 4, nullptr, nullptr);
    const Ui_preferencesForm* f = widget.form();
    // Each button is checked exactly when its object name matches the row.
    for (QRadioButton* button : {f->noProxy, f->systemProxy, f->tavoProxy})
        QCOMPARE(button->isChecked(), button->objectName() == checked);
    QCOMPARE(f->proxyhostfield->text(), QStringLiteral("proxy.demo.tavo"));
    QCOMPARE(f->proxyportfield->text(), QStringLiteral("3128"));
    QCOMPARE(f->proxyhostfield->isEnabled(), fieldsEnabled);
    QCOMPARE(f->secureproxyportfield->isEnabled(), fieldsEnabled);
    // The radio buttons switch the fields.
    f->tavoProxy->click();
    QVERIFY(f->proxyhostfield->isEnabled());
    f->noProxy->click();
    QVERIFY(!f->proxyhostfield->isEnabled());
    // The loaded choice is put back before OK, so the saved type reflects the row.
    if (!checked.isEmpty())
        (checked == QLatin1String("systemProxy") ? f->systemProxy
         : checked == QLatin1String("tavoProxy") ? f->tavoProxy
                                                 : f->noProxy)
            ->click();
    else {
        // A checked auto-exclusive radio button cannot be unchecked with setChecked(false);
        // turning auto-exclusivity off for a moment clears it, so no button is checked, as loaded
        // for type 5.
        f->noProxy->setAutoExclusive(false);
        f->noProxy->setChecked(false);
        f->noProxy->setAutoExclusive(true);
    }
    pressOk(widget);
    QVERIFY(widget.failedPages().isEmpty());
    QCOMPARE(Vyx::Settings(Vyx::Settings::Proxy).value(QStringLiteral("proxy_settings/type")).toInt(), savedType);
}

void TestPreferencesPages::proxySaves_data()
{
    // Each row types into the four fields; the stored columns are the keys read back after OK,
    // with an invalid QVariant meaning the key is absent.
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("secureHost");
    QTest::addColumn<QString>("securePort");
    QTest::addColumn<QVariant>("storedHost");
    QTest::addColumn<QVariant>("storedPort");
    QTest::addColumn<QVariant>("storedSecureHost");
    QTest::addColumn<QVariant>("storedSecurePort");
    const QVariant none;
    // The host is trimmed and an empty secure port becomes "443".
    QTest::newRow("both servers") << " proxy.demo.tavo "
                                  << "3128"
                                  << "secure.demo.tavo"
                                  << "" << QVariant("proxy.demo.tavo") << QVariant("3128")
                                  << QVariant("secure.demo.tavo") << QVariant("443");
    // An empty host removes both the server and its port, even though the port field still holds
    // "3128".
    QTest::newRow("host emptied: the server goes") << ""
                                                   << "3128"
                                                   << ""
                                                   << "" << none << none << none << none;
    // Blanks alone count as empty and remove the plain server, while the secure server is stored
    // as typed.
    QTest::newRow("blanks only: the server goes") << "   "
                                                  << "3128"
                                                  << "secure"
                                                  << "8443" << none << none << QVariant("secure") << QVariant("8443");
}

void TestPreferencesPages::proxySaves()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, secureHost);
    QFETCH(QString, securePort);
    QFETCH(QVariant, storedHost);
    QFETCH(QVariant, storedPort);
    QFETCH(QVariant, storedSecureHost);
    QFETCH(QVariant, storedSecurePort);
    {
        Vyx::Settings settings(Vyx::Settings::Proxy);
        // Type 2 with old servers for both schemes, so each key read back shows whether OK
        // replaced, kept or removed it.
        settings.setValue(QStringLiteral("proxy_settings/type"), 2);
        settings.setValue(QStringLiteral("proxy_settings/httpserver"), QStringLiteral("old.proxy"));
        settings.setValue(QStringLiteral("proxy_settings/httpport"), QStringLiteral("1"));
        settings.setValue(QStringLiteral("proxy_settings/httpsserver"), QStringLiteral("old.secure"));
        settings.setValue(QStringLiteral("proxy_settings/httpsport"), QStringLiteral("2"));
    }
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 4, nullptr, nullptr);
    Ui_preferencesForm* f = widget.form();
    f->proxyhostfield->setText(host);
    f->proxyportfield->setText(port);
    f->secureproxyhostfield->setText(secureHost);
    f->secureproxyportfield->setText(securePort);
    pressOk(widget);
    QVERIFY(widget.failedPages().isEmpty());
    const Vyx::Settings settings(Vyx::Settings::Proxy);
    QCOMPARE(settings.value(QStringLiteral("proxy_settings/httpserver")), storedHost);
    QCOMPARE(settings.value(QStringLiteral("proxy_settings/httpport")), storedPort);
    QCOMPARE(settings.value(QStringLiteral("proxy_settings/httpsserver")), storedSecureHost);
    QCOMPARE(settings.value(QStringLiteral("proxy_settings/httpsport")), storedSecurePort);
}

void TestPreferencesPages::proxyRefusedAtOk_data()
{
    // Each row has one bad field: a port out of range or not a number, or a host with a blank or a
    // scheme; focused names the field expected to get the focus.
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("focused");
    QTest::newRow("port 0") << "proxy"
                            << "0"
                            << "proxyportfield";
    QTest::newRow("port 65536") << "proxy"
                                << "65536"
                                << "proxyportfield";
    QTest::newRow("port abc") << "proxy"
                              << "abc"
                              << "proxyportfield";
    QTest::newRow("port -1") << "proxy"
                             << "-1"
                             << "proxyportfield";
    QTest::newRow("host with a blank") << "pro xy"
                                       << "80"
                                       << "proxyhostfield";
    QTest::newRow("host with http://") << "http://proxy"
                                       << "80"
                                       << "proxyhostfield";
}

void TestPreferencesPages::proxyRefusedAtOk()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, focused);
    {
        Vyx::Settings settings(Vyx::Settings::Proxy);
        // Stored as no proxy with a valid server, so any write the refused OK made would show
        // below.
        settings.setValue(QStringLiteral("proxy_settings/type"), 0);
        settings.setValue(QStringLiteral("proxy_settings/httpserver"), QStringLiteral("kept.proxy"));
        settings.setValue(QStringLiteral("proxy_settings/httpport"), QStringLiteral("8080"));
    }
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 0, nullptr, nullptr);
    // Shown, so the tab switch and focus change on refusal can take effect.
    widget.show();
    Ui_preferencesForm* f = widget.form();
    // The program's own proxy is chosen before typing, so the fields are enabled and in use.
    f->tavoProxy->click();
    f->proxyhostfield->setText(host);
    f->proxyportfield->setText(port);
    pressOk(widget);
    // The proxy page must be the only failure, named "Proxy (" followed by further text.
    QCOMPARE(widget.failedPages().size(), 1);
    QVERIFY2(widget.failedPages().first().startsWith(QLatin1String("Proxy (")),
             qPrintable(widget.failedPages().first()));
    // The window turns to the proxy tab so the user sees the problem.
    QCOMPARE(f->preferencesTabs->currentWidget(), f->proxyTab);
    // The application's focus widget is checked first; if there is none, the tab's own focus
    // widget, the child last given focus within it, is used.
    QCOMPARE(QApplication::focusWidget()  ? QApplication::focusWidget()->objectName()
             : f->proxyTab->focusWidget() ? f->proxyTab->focusWidget()->objectName()
                                          : QString(),
             focused);
    // Nothing of the tab was written.
    const Vyx::Settings settings(Vyx::Settings::Proxy);
    // The stored type stays 0 though the own-proxy button was clicked, and the server and port are
    // kept: the refused tab wrote nothing.
    QCOMPARE(settings.value(QStringLiteral("proxy_settings/type")).toInt(), 0);
    QCOMPARE(settings.value(QStringLiteral("proxy_settings/httpserver")).toString(), QStringLiteral("kept.proxy"));
    QCOMPARE(settings.value(QStringLiteral("proxy_settings/httpport")).toString(), QStringLiteral("8080"));
}

// --- Confirmations ----------------------------------------------------------

void TestPreferencesPages::hiddenBoxesKeepStoredValues_data()
{
    // Each column is the value given to the configuration key in its comment; the shown columns
    // give whether the matching confirmation box is visible.
    QTest::addColumn<bool>("history");  // 129
    QTest::addColumn<bool>("chatRoom"); // 63
    QTest::addColumn<bool>("location"); // 405
    QTest::addColumn<bool>("historyShown");
    QTest::addColumn<bool>("chatRoomShown");
    // Per these rows, the chat room box shows only when both 129 and 63 are on, and the history
    // box follows 129 alone.
    QTest::newRow("129 off, 63 on") << false << true << false << false << false;
    QTest::newRow("129 on, 63 off") << true << false << false << true << false;
    QTest::newRow("both off") << false << false << false << false << false;
    QTest::newRow("everything on") << true << true << true << true << true;
}

void TestPreferencesPages::hiddenBoxesKeepStoredValues()
{
    QFETCH(bool, history);
    QFETCH(bool, chatRoom);
    QFETCH(bool, location);
    QFETCH(bool, historyShown);
    QFETCH(bool, chatRoomShown);
    // The three keys are given as text, as the service's configuration holds them.
    Vyx::Sessions::SessionManagerBase* signedIn
        = session({{129, text(history)}, {63, text(chatRoom)}, {405, text(location)}});
    QVERIFY(signedIn);
    {
        // The user's answers, all "don't ask".
        Vyx::Settings settings(Vyx::Settings::User);
        settings.setValue(QStringLiteral("settings/confirmations/removeContact"), false);
        settings.setValue(QStringLiteral("settings/confirmations/historyRecord"), false);
        settings.setValue(QStringLiteral("settings/confirmations/deleteChatRoom"), false);
        settings.setValue(QStringLiteral("presence/location_publish/dontAskAgain"), true);
    }
    Widgets::PreferencesWidget widget(signedIn, nullptr, {}, 0, nullptr, nullptr);
    const Ui_preferencesForm* f = widget.form();
    // The location box is visible exactly when 405 is on.
    QCOMPARE(!f->historyRecordConfirmation->isHidden(), historyShown);
    QCOMPARE(!f->deleteChatRoomConfirmation->isHidden(), chatRoomShown);
    QCOMPARE(!f->locationPublishConfirmation->isHidden(), location);
    // A stored false shows the confirmation box unchecked.
    QVERIFY(!f->removeContactConfirmation->isChecked());
    if (historyShown)
        QVERIFY(!f->historyRecordConfirmation->isChecked());
    // A stored dontAskAgain of true also shows the location box unchecked.
    if (location)
        QVERIFY(!f->locationPublishConfirmation->isChecked());
    // The one box changed, so OK has a write to make for it.
    f->removeContactConfirmation->click();
    pressOk(widget);
    const Vyx::Settings settings(Vyx::Settings::User);
    // Clicking the unchecked box checks it, and OK stores true.
    QVERIFY(settings.value(QStringLiteral("settings/confirmations/removeContact")).toBool());
    // Hidden boxes were never loaded: the stored answers stay.
    QCOMPARE(settings.value(QStringLiteral("settings/confirmations/historyRecord")).toBool(), false);
    QCOMPARE(settings.value(QStringLiteral("settings/confirmations/deleteChatRoom")).toBool(), false);
    // Shown or hidden, the history, chat room and location answers keep the values written above,
    // since none of those boxes was clicked.
    QCOMPARE(settings.value(QStringLiteral("presence/location_publish/dontAskAgain")).toBool(), true);
}

void TestPreferencesPages::ringDeviceTexts_data()
{
    // stored is the saved default ring device; shownText is the box's label, empty where the box
    // must be hidden.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shownText");
    QTest::newRow("PC") << QVariant("PC") << "Use PC Client as default ringing device";
    // Matching ignores letter case and, per the next rows, blanks around the value.
    QTest::newRow("mobile in small letters") << QVariant("mobile") << "Use Mobile as default ringing device";
    QTest::newRow("DeskPhone") << QVariant("DeskPhone") << "Use Deskphone as default ringing device";
    QTest::newRow("ALL") << QVariant("ALL") << "Ring all devices";
    QTest::newRow("blanks around") << QVariant(" pc ") << "Use PC Client as default ringing device";
    // A value that is missing, empty, boolean, unknown, split by a blank or newline, or very long
    // hides the box.
    QTest::newRow("never written") << QVariant() << "";
    QTest::newRow("empty") << QVariant("") << "";
    QTest::newRow("true") << QVariant(true) << "";
    QTest::newRow("other text") << QVariant("TABLET") << "";
    QTest::newRow("near miss") << QVariant("P C") << "";
    QTest::newRow("a newline") << QVariant("PC\nALL") << "";
    QTest::newRow("long") << QVariant(QString(10000, QLatin1Char('A'))) << "";
}

void TestPreferencesPages::ringDeviceTexts()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shownText);
    // Configuration key 398 is on in every row, so only the stored value decides the box.
    Vyx::Sessions::SessionManagerBase* signedIn = session({{398, text(true)}});
    QVERIFY(signedIn);
    if (stored.isValid())
        Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/actions/defaultRingDevice"), stored);
    Widgets::PreferencesWidget widget(signedIn, nullptr, {}, 0, nullptr, nullptr);
    QCheckBox* box = widget.form()->useDefaultRingDevice;
    QCOMPARE(!box->isHidden(), !shownText.isEmpty());
    if (!shownText.isEmpty()) {
        QCOMPARE(box->text(), shownText);
        // A recognised stored device shows the box checked.
        QVERIFY(box->isChecked());
    }
    pressOk(widget);
    // Left as it was.
    QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("settings/actions/defaultRingDevice")), stored);
}

void TestPreferencesPages::ringDeviceUncheckedIsDropped()
{
    Vyx::Sessions::SessionManagerBase* signedIn = session({{398, text(true)}});
    QVERIFY(signedIn);
    // Stored in capitals, which still shows the box.
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/actions/defaultRingDevice"), "MOBILE");
    {
        // Scoped so the first widget is gone before the second one loads the saved result.
        Widgets::PreferencesWidget widget(signedIn, nullptr, {}, 0, nullptr, nullptr);
        // The box loads checked, so this click unchecks it.
        widget.form()->useDefaultRingDevice->click();
        pressOk(widget);
    }
    // Reads as empty text afterwards, whether the key was removed or emptied.
    QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("settings/actions/defaultRingDevice")).toString(),
             QString());
    Widgets::PreferencesWidget again(signedIn, nullptr, {}, 0, nullptr, nullptr);
    // With no device stored, the next window hides the box.
    QVERIFY(again.form()->useDefaultRingDevice->isHidden());
}

void TestPreferencesPages::outlookBoxesOnFreshProfile_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("shown");
    // On a fresh profile the Outlook boxes and their group stay hidden even with all four keys on;
    // once the keys were written before, they show.
    QTest::newRow("fresh profile") << false << false;
    QTest::newRow("keys written before") << true << true;
}

void TestPreferencesPages::outlookBoxesOnFreshProfile()
{
    QFETCH(bool, stored);
    QFETCH(bool, shown);
    // Configuration keys 401, 6, 186 and 190 are on for every row.
    Vyx::Sessions::SessionManagerBase* signedIn
        = session({{401, text(true)}, {6, text(true)}, {186, text(true)}, {190, text(true)}});
    QVERIFY(signedIn);
    if (stored) {
        Vyx::Settings settings(Vyx::Settings::User);
        settings.setValue(QStringLiteral("settings/outlook_calendar_enabled"), true);
        settings.setValue(QStringLiteral("settings/outlook_search_enabled"), false);
    }
    // Opened with the index 5.
    Widgets::PreferencesWidget widget(signedIn, nullptr, {}, 5, nullptr, nullptr);
    const Ui_preferencesForm* f = widget.form();
    QCOMPARE(!f->enableOutlookCalendar->isHidden(), shown);
    QCOMPARE(!f->enableOutlookSearch->isHidden(), shown);
    QCOMPARE(!f->outlookBox->isHidden(), shown);
    // The LDAP box shows and is checked whether or not the Outlook boxes do.
    QVERIFY(!f->enableLdapSearch->isHidden());
    QVERIFY(f->enableLdapSearch->isChecked());
    if (shown) {
        // The stored true for calendar loads checked; the search box loaded false, so the click
        // turns it on.
        QVERIFY(f->enableOutlookCalendar->isChecked());
        f->enableOutlookSearch->click();
    }
    f->enableLdapSearch->click();
    pressOk(widget);
    const Vyx::Settings settings(Vyx::Settings::User);
    // A hidden calendar box writes nothing, so the key stays absent on a fresh profile.
    QCOMPARE(settings.contains(QStringLiteral("settings/outlook_calendar_enabled")), shown);
    // True only where the search box was shown and clicked; on a fresh profile the key is missing
    // and reads false.
    QCOMPARE(settings.value(QStringLiteral("settings/outlook_search_enabled")).toBool(), shown);
    // Unchecking the LDAP box stores false.
    QCOMPARE(settings.value(QStringLiteral("settings/ldap_search_enabled")).toBool(), false);
}

void TestPreferencesPages::clickToCallOnlyWhenChanged_data()
{
    // configured is key 397, handler the shell's state on opening, calls the shell calls expected
    // after OK, and declined the stored clickToCallDeclined value, invalid when never written.
    QTest::addColumn<bool>("configured"); // 397
    QTest::addColumn<bool>("handler");    // this program handles callto: now
    QTest::addColumn<bool>("press");
    QTest::addColumn<QList<bool>>("calls");
    QTest::addColumn<QVariant>("declined");
    QTest::newRow("397 on, ours, left") << true << true << false << QList<bool>{} << QVariant();
    QTest::newRow("397 on, another program's, left") << true << false << false << QList<bool>{} << QVariant();
    // Unchecking our own handler asks the shell once to turn it off and records true as declined.
    QTest::newRow("397 on, ours, unchecked") << true << true << true << QList<bool>{false} << QVariant(true);
    // Checking while another program handles it asks once to turn it on and records false.
    QTest::newRow("397 on, another program's, checked")
        << true << false << true << QList<bool>{true} << QVariant(false);
    // With 397 off the box is hidden and nothing is asked or written.
    QTest::newRow("397 off") << false << true << false << QList<bool>{} << QVariant();
}

void TestPreferencesPages::clickToCallOnlyWhenChanged()
{
    QFETCH(bool, configured);
    QFETCH(bool, handler);
    QFETCH(bool, press);
    QFETCH(QList<bool>, calls);
    QFETCH(QVariant, declined);
    // Declared before the widget, so it is destroyed after it; the widget is given its address.
    FakeShell shell;
    shell.handler = handler;
    Vyx::Sessions::SessionManagerBase* signedIn = session({{397, text(configured)}});
    QVERIFY(signedIn);
    Widgets::PreferencesWidget widget(signedIn, &shell, {}, 0, nullptr, nullptr);
    QCheckBox* box = widget.form()->enableCallToHandler;
    // The box shows exactly when 397 is on, and then mirrors the shell's current state.
    QCOMPARE(!box->isHidden(), configured);
    if (configured)
        QCOMPARE(box->isChecked(), handler);
    if (press)
        box->click();
    pressOk(widget);
    QCOMPARE(shell.calls, calls);
    // A second OK with nothing changed must add no call.
    pressOk(widget);
    QCOMPARE(shell.calls, calls);
    QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("settings/actions/clickToCallDeclined")),
             declined);
}

// --- The desktop's "callto:" handler ------------------------------------------

void TestPreferencesPages::calltoHandlerRecognised_data()
{
    // defaultId is written as the callto default in the handler list, or no list is written when
    // empty; program is what our entry's Exec starts.
    QTest::addColumn<QString>("defaultId");
    QTest::addColumn<QString>("program"); // what our entry starts; empty: no entry
    QTest::addColumn<bool>("ours");
    const QString self = QCoreApplication::applicationFilePath();
    const QString ourId = UrlProtocols::desktopEntryId(QStringLiteral("callto"));
    QTest::newRow("ours") << ourId << self << true;
    // Per these rows, an entry starting a program with this file name in another folder, or the
    // same file by a different path, still counts as ours.
    QTest::newRow("the program moved") << ourId << QStringLiteral("/opt/old/") + QFileInfo(self).fileName() << true;
    QTest::newRow("the same file by another path")
        << ourId << QFileInfo(self).absolutePath() + QStringLiteral("/./") + QFileInfo(self).fileName() << true;
    // Our entry alone is not enough: another default, an entry starting another program, no entry
    // or no default all count as not ours.
    QTest::newRow("another program is the default") << "other-dialer.desktop" << self << false;
    QTest::newRow("our entry starts another program") << ourId << "/usr/bin/other-dialer" << false;
    QTest::newRow("no entry") << ourId << "" << false;
    QTest::newRow("no default") << "" << self << false;
}

void TestPreferencesPages::calltoHandlerRecognised()
{
    QFETCH(QString, defaultId);
    QFETCH(QString, program);
    QFETCH(bool, ours);
    // init removed both files, so an empty column leaves that file absent.
    if (!defaultId.isEmpty())
        QVERIFY(writeFile(UrlProtocols::mimeAppsPath(),
                          "[Default Applications]\nx-scheme-handler/callto=" + defaultId.toUtf8() + ";\n"));
    if (!program.isEmpty())
        QVERIFY(writeFile(UrlProtocols::desktopEntryPath(QStringLiteral("callto")),
                          "[Desktop Entry]\nType=Application\nExec=\"" + program.toUtf8()
                              + "\" %u\nMimeType=x-scheme-handler/callto;\n"));
    QCOMPARE(UrlProtocols::isCalltoHandler(), ours);
}

void TestPreferencesPages::calltoOffRemovesOnlyOurs_data()
{
    // mimeApps is the handler list before; expected is its bytes after turning the handler off;
    // ourEntry says whether the callto entry starts this program.
    QTest::addColumn<QByteArray>("mimeApps");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("ourEntry");
    // A line with a non-ASCII byte and a CRLF ending, which must come back byte for byte.
    const QByteArray latin1 = "x-scheme-handler/http=caf\xe9.desktop;\r\n";
    // Only the default line naming our entry goes; the damaged line, the blank line and the callto
    // association in the other group stay.
    QTest::newRow("ours, with other entries and a damaged line")
        << QByteArray("[Default Applications]\n" + latin1
                      + "x-scheme-handler/callto=tavo-callto-handler.desktop;\n"
                        "garbage without equals\n\n[Added Associations]\nx-scheme-handler/callto=other.desktop;\n")
        << QByteArray("[Default Applications]\n" + latin1
                      + "garbage without equals\n\n[Added Associations]\nx-scheme-handler/callto=other.desktop;\n")
        << true;
    // Another program's default and everything around it stay unchanged, and since the entry is
    // not ours it stays too.
    QTest::newRow("another program's default")
        << QByteArray("[Default Applications]\nx-scheme-handler/callto=other-dialer.desktop;\n" + latin1)
        << QByteArray("[Default Applications]\nx-scheme-handler/callto=other-dialer.desktop;\n" + latin1) << false;
    // Content with no defaults group stays byte for byte, while our own entry is still removed.
    QTest::newRow("no defaults group") << QByteArray("\x01\x02 binary\n") << QByteArray("\x01\x02 binary\n") << true;
}

void TestPreferencesPages::calltoOffRemovesOnlyOurs()
{
    QFETCH(QByteArray, mimeApps);
    QFETCH(QByteArray, expected);
    QFETCH(bool, ourEntry);
    const QString entry = UrlProtocols::desktopEntryPath(QStringLiteral("callto"));
    const QByteArray other = "[Desktop Entry]\nType=Application\nExec=/usr/bin/other-dialer %u\n";
    QVERIFY(writeFile(UrlProtocols::mimeAppsPath(), mimeApps));
    // Our entry's Exec is this test program's path, unquoted, so it counts as ours.
    QVERIFY(writeFile(entry, ourEntry ? "[Desktop Entry]\nExec=" + QCoreApplication::applicationFilePath().toUtf8()
                                            + " %u\nMimeType=x-scheme-handler/callto;\n"
                                      : other));
    // Turning the handler off is the step under test; both files are checked afterwards.
    UrlProtocols::setCalltoHandler(false);
    QCOMPARE(readFile(UrlProtocols::mimeAppsPath()), expected);
    // The entry file is removed only when it was ours; another program's entry keeps its content.
    QCOMPARE(QFileInfo::exists(entry), !ourEntry);
    if (!ourEntry)
        QCOMPARE(readFile(entry), other);
}

// Creates the application object and runs every private slot in declaration order, with init and
// cleanup around each; the .moc include below is needed because the Q_OBJECT class is declared in
// this file.
QTEST_MAIN(TestPreferencesPages)
#include "tst_preferences_pages.moc"
