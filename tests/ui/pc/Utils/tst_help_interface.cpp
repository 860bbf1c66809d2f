/*
 * Tests the window base that binds the sign-out, exit and help keys to actions supplied by a
 * lookup callable, and checks that a key reaches its action only when that action is enabled. It
 * also checks the help address, which is built from the "defaults/help_file" setting with context
 * and lang query items appended, and checks that openHelp hands this address to the desktop
 * opener, or shows a failure box or a log line instead. It also checks the language-change
 * singleton that forwards LanguageChange to registered objects in registration order. Both
 * settings scopes live in one temporary folder, and cleanup clears them and destroys the singleton
 * after every test, so each row starts with no help file, no language and no registrations.
 */
#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"
#include "Utils/browser_launcher.h"
#include "Utils/help_interface.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QPointer>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include "fake_opener.h"
#include "log_capture.h"

#include <memory>

using Hyl::Core::Logging::ApacheLogger;
using Hyl::Core::Logging::Record;
using TestSupport::LogCapture;
using Utils::ApplicationShell;
using Utils::HelpInterface;
using Utils::KeyboardShortcuts;
using Utils::QObjectLanguageChange;

namespace {

// Receives the language change as a registered object does.
class Listener : public QObject
{
    Q_OBJECT

public:
    // Logs its name for each LanguageChange, then runs m_OnChange if it is set, which lets a test
    // delete another registered object partway through forwarding.
    explicit Listener(QStringList* log, const QString& name)
        : m_Log(log)
        , m_Name(name)
    {}

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::LanguageChange) {
            m_Log->append(m_Name);
            if (m_OnChange)
                m_OnChange();
        }
        // Passing the event on to QObject::event keeps the default handling, and its result tells
        // Qt whether the event was handled.
        return QObject::event(e);
    }

    std::function<void()> m_OnChange;

private:
    QStringList* m_Log;
    QString m_Name;
};

// Answers "contacts" as the help context, which appears as the context query item in the addresses
// the openHelp tests expect.
class ContextWindow : public HelpInterface
{
    Q_OBJECT

public:
    using HelpInterface::HelpInterface;
    QString helpContext() const override { return QStringLiteral("contacts"); }
};

// sendEvent delivers the change to the application object synchronously. Flushing posted events
// afterwards makes sure any forwarding that posts events has finished before the test reads the
// log.
void sendLanguageChange()
{
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(qApp, &change);
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestHelpInterface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void shortcutsTriggerEnabledActionsOnly_data();
    void shortcutsTriggerEnabledActionsOnly();
    void missingActionCostsOnlyItsShortcut();
    void withoutApplicationNoShortcutIsBound();

    void helpUrl_data();
    void helpUrl();
    void openHelpUsesTheBrowser_data();
    void openHelpUsesTheBrowser();
    void openHelpLocalFile_data();
    void openHelpLocalFile();
    void emptyHelpFileIsSilent();
    void helpContextDefaultsToEmpty();

    void languageChangeReachesRegisteredObjectsInOrder();
    void registeringTwiceKeepsOneEntry();
    void destroyedObjectsAreForgotten();
    void objectDestroyedDuringForwardingIsNotCalled();
    void registrationAfterDestroyInstanceStartsAgain();

private:
    // Holds the Defaults and Application settings for the whole run, and stays alive as long as
    // the test object does.
    QTemporaryDir m_Folder;
};

void TestHelpInterface::initTestCase()
{
    QVERIFY(m_Folder.isValid());
    Vyx::Settings::setPath(Vyx::Settings::Defaults, m_Folder.path());
    Vyx::Settings::setPath(Vyx::Settings::Application, m_Folder.path());
}

void TestHelpInterface::cleanup()
{
    // Destroying the singleton lets the next test see instance() as null;
    // languageChangeReachesRegisteredObjectsInOrder checks this before it registers anything.
    QObjectLanguageChange::destroyInstance();
    {
        // Clearing both stores keeps a help file or language set by one row from leaking into the
        // next; emptyHelpFileIsSilent relies on there being no help file.
        Vyx::Settings defaults(Vyx::Settings::Defaults);
        defaults.clear();
        Vyx::Settings application(Vyx::Settings::Application);
        application.clear();
    }
}

// Each of the three keys is tried twice, once with its action enabled and once with it disabled.
void TestHelpInterface::shortcutsTriggerEnabledActionsOnly_data()
{
    QTest::addColumn<int>("shortcut");
    QTest::addColumn<int>("actionId");
    QTest::addColumn<bool>("enabled");

    const int signOut = int(ApplicationShell::WindowAction::SignOut);
    const int exit = int(ApplicationShell::WindowAction::Exit);
    const int help = int(ApplicationShell::WindowAction::Help);
    QTest::newRow("Exit") << int(KeyboardShortcuts::sQuit) << exit << true;
    QTest::newRow("Sign Out") << int(KeyboardShortcuts::sSignOut) << signOut << true;
    QTest::newRow("Help") << int(KeyboardShortcuts::sHelp) << help << true;
    QTest::newRow("disabled Exit") << int(KeyboardShortcuts::sQuit) << exit << false;
    QTest::newRow("disabled Sign Out") << int(KeyboardShortcuts::sSignOut) << signOut << false;
    QTest::newRow("disabled Help") << int(KeyboardShortcuts::sHelp) << help << false;
}

// All three actions exist, and the one under test has its enabled flag set. Spies on every action
// check that a key reaches only its own action and only when enabled. For example, with "disabled
// Help" all three counts stay 0.
void TestHelpInterface::shortcutsTriggerEnabledActionsOnly()
{
    QFETCH(int, shortcut);
    QFETCH(int, actionId);
    QFETCH(bool, enabled);

    QAction signOut(QStringLiteral("Sign Out"));
    QAction exit(QStringLiteral("Exit"));
    QAction help(QStringLiteral("Help"));
    QMap<int, QAction*> actions{{int(ApplicationShell::WindowAction::SignOut), &signOut},
                                {int(ApplicationShell::WindowAction::Exit), &exit},
                                {int(ApplicationShell::WindowAction::Help), &help}};
    actions.value(actionId)->setEnabled(enabled);

    QMap<int, std::shared_ptr<QSignalSpy>> spies;
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        spies.insert(it.key(), std::make_shared<QSignalSpy>(it.value(), &QAction::triggered));

    // QMap::value returns nullptr for an action id that is not in the map.
    ContextWindow window(Utils::WindowContext(),
                         [&actions](ApplicationShell::WindowAction action) { return actions.value(int(action)); });
    window.resize(200, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    // The window must be active because shortcuts with the default window context fire only in the
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const QKeySequence sequence = KeyboardShortcuts::getShortcut(shortcut);
    QVERIFY(!sequence.isEmpty());
    QTest::keySequence(&window, sequence);

    for (auto it = spies.cbegin(); it != spies.cend(); ++it) {
        const int expected = (it.key() == actionId && enabled) ? 1 : 0;
        QCOMPARE(it.value()->count(), expected);
    }
}

// The lookup gives nullptr for SignOut, so exactly one connection fails. That failure is logged
// once at level 4 from the HelpInterface constructor, and the exit and help keys still trigger
// their actions.
void TestHelpInterface::missingActionCostsOnlyItsShortcut()
{
    LogCapture records;
    QAction exit(QStringLiteral("Exit"));
    QAction help(QStringLiteral("Help"));
    QSignalSpy exitSpy(&exit, &QAction::triggered);
    QSignalSpy helpSpy(&help, &QAction::triggered);
    ContextWindow window(Utils::WindowContext(), [&](ApplicationShell::WindowAction action) -> QAction* {
        if (action == ApplicationShell::WindowAction::Exit)
            return &exit;
        if (action == ApplicationShell::WindowAction::Help)
            return &help;
        return nullptr;
    });

    // The capture is created before the window, so it sees the records made during construction.
    const QList<Record> failures = records.withMessage(QStringLiteral("___connect4_check___ failed"));
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.first().level, quint16(4));
    QCOMPARE(failures.first().function, QByteArray("Utils::HelpInterface::HelpInterface"));

    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The sign-out key is pressed first and goes nowhere. The counts below show it does not
    // disturb the other two keys.
    QTest::keySequence(&window, KeyboardShortcuts::getShortcut(KeyboardShortcuts::sSignOut));
    QTest::keySequence(&window, KeyboardShortcuts::getShortcut(KeyboardShortcuts::sQuit));
    QTest::keySequence(&window, KeyboardShortcuts::getShortcut(KeyboardShortcuts::sHelp));
    QCOMPARE(exitSpy.count(), 1);
    QCOMPARE(helpSpy.count(), 1);
}

void TestHelpInterface::withoutApplicationNoShortcutIsBound()
{
    // Tests have no application object: the three connections fail and are
    // logged, and the window is built all the same.
    LogCapture records;
    HelpInterface window{Utils::WindowContext()};
    // All three keys are still made into QShortcut children even though each connection fails and
    // is logged.
    QCOMPARE(records.withMessage(QStringLiteral("___connect4_check___ failed")).size(), 3);
    QCOMPARE(window.findChildren<QShortcut*>().size(), 3);
    QVERIFY(HelpInterface::contextActions(window.windowContext()));
    QCOMPARE(HelpInterface::contextActions(window.windowContext())(ApplicationShell::WindowAction::Exit),
             static_cast<QAction*>(nullptr));
}

void TestHelpInterface::helpUrl_data()
{
    QTest::addColumn<QString>("helpFile");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("expected");

    QTest::newRow("existing query items stay first")
        << "https://help.example.com/tavo/index.html?product=tavo&ver=21"
        << "de"
        << "contacts"
        << "https://help.example.com/tavo/index.html?product=tavo&ver=21&context=contacts&lang=de";
    QTest::newRow("empty context still sent")
        << "https://help.example.com/index.html"
        << "fi" << QString() << "https://help.example.com/index.html?context=&lang=fi";
    QTest::newRow("no language stored") << "https://help.example.com/index.html" << QString() << "chat"
                                        << "https://help.example.com/index.html?context=chat&lang=";
    QTest::newRow("local help file") << "file:///opt/tavo/help/index.html"
                                     << "en"
                                     << "call"
                                     << "file:///opt/tavo/help/index.html?context=call&lang=en";
    QTest::newRow("local help file by its path") << "/opt/tavo/help/index.html"
                                                 << "en"
                                                 << "call"
                                                 << "file:///opt/tavo/help/index.html?context=call&lang=en";
    QTest::newRow("no help file") << QString() << "en"
                                  << "call" << QString();
}

void TestHelpInterface::helpUrl()
{
    QFETCH(QString, helpFile);
    QFETCH(QString, language);
    QFETCH(QString, context);
    QFETCH(QString, expected);

    {
        Vyx::Settings defaults(Vyx::Settings::Defaults);
        // A null string leaves the setting unwritten, which is different from storing an empty
        // value.
        if (!helpFile.isNull())
            defaults.setValue(QStringLiteral("defaults/help_file"), helpFile);
        Vyx::Settings application(Vyx::Settings::Application);
        if (!language.isNull())
            application.setValue(QStringLiteral("settings/language/active"), language);
    }
    // currentLanguage reads "settings/language/active"; when that is unset it answers an empty
    // string.
    QCOMPARE(HelpInterface::currentLanguage(), language.isNull() ? QString() : language);
    const QUrl url = HelpInterface::helpUrl(context);
    QCOMPARE(url.toString(), expected);
    // The decoded items must give back the inputs; for example, the first row yields context
    // "contacts" and lang "de".
    if (!expected.isEmpty()) {
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("context")), context);
        QCOMPARE(query.queryItemValue(QStringLiteral("lang")), language);
    }
}

// Only an installed opener exiting with 0 counts as opened. The other exit codes, or no opener at
// all, lead to the failure box.
void TestHelpInterface::openHelpUsesTheBrowser_data()
{
    QTest::addColumn<bool>("openerInstalled");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("opened");
    QTest::newRow("a browser takes it") << true << 0 << true;
    QTest::newRow("the opener finds no browser") << true << 3 << false;
    QTest::newRow("the browser fails") << true << 4 << false;
    QTest::newRow("no opener at all") << false << 0 << false;
}

// The help page goes to the desktop's opener; where no browser takes it, a
// box says so with the address to copy.
void TestHelpInterface::openHelpUsesTheBrowser()
{
    QFETCH(bool, openerInstalled);
    QFETCH(int, exitCode);
    QFETCH(bool, opened);
    {
        Vyx::Settings defaults(Vyx::Settings::Defaults);
        defaults.setValue(QStringLiteral("defaults/help_file"), QStringLiteral("https://help.example.com/index.html"));
        Vyx::Settings application(Vyx::Settings::Application);
        application.setValue(QStringLiteral("settings/language/active"), QStringLiteral("sv"));
    }
    const QString address = QStringLiteral("https://help.example.com/index.html?context=contacts&lang=sv");
    TestSupport::FakeOpener opener(exitCode, openerInstalled);

    ContextWindow window{Utils::WindowContext(), HelpInterface::ActionLookup()};
    window.show();
    window.openHelp(window.helpContext());
    // Without an opener nothing is recorded, so the recorded address is checked only when one
    // exists.
    if (openerInstalled)
        QTRY_COMPARE(opener.urls(), QStringList{address});
    QMessageBox* box = nullptr;
    if (opened) {
        // The opener is done once its process is gone.
        QTRY_VERIFY(qApp->findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
        QVERIFY(!window.findChild<QMessageBox*>());
        return;
    }
    // The box is found by its fixed object name and must show the address with the text selectable
    // by mouse. Clicking Ok destroys it, which the QPointer shows by turning null.
    QTRY_VERIFY((box = window.findChild<QMessageBox*>(Utils::BrowserLauncher::failureBoxName())) && box->isVisible());
    QVERIFY2(box->text().contains(address), qPrintable(box->text()));
    QVERIFY(box->text().contains(QStringLiteral("No web browser could open")));
    QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByMouse);
    QPointer<QMessageBox> guard(box);
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(guard.isNull());
}

// Only a readable page opens, whether named by address or by path. A missing file, a folder, an
// executable and a desktop entry are all refused.
void TestHelpInterface::openHelpLocalFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("byPath"); // the setting names the path, not a file:// address
    QTest::addColumn<bool>("opened");
    QTest::newRow("a page, by address") << "page" << false << true;
    QTest::newRow("a page, by path") << "page" << true << true;
    QTest::newRow("a missing file") << "missing" << true << false;
    QTest::newRow("a folder") << "folder" << true << false;
    QTest::newRow("a program") << "program" << true << false;
    QTest::newRow("a desktop entry") << "launcher" << true << false;
}

// The installation's own help file opens with the desktop's program for its
// type, with the context and language as for a web page; anything that is
// not a plain file it could show goes nowhere, said in the log.
void TestHelpInterface::openHelpLocalFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, byPath);
    QFETCH(bool, opened);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The desktop-entry case needs the .desktop suffix; every other kind uses help.html.
    QString path = dir.filePath(kind == QLatin1String("launcher") ? QStringLiteral("help.desktop")
                                                                  : QStringLiteral("help.html"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind != QLatin1String("missing")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("<html><body>Help</body></html>\n") > 0);
        file.close();
        // The program differs from the page only by its owner-execute bit, so that bit alone leads
        // to the refusal.
        if (kind == QLatin1String("program"))
            QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
    {
        Vyx::Settings defaults(Vyx::Settings::Defaults);
        defaults.setValue(QStringLiteral("defaults/help_file"), byPath ? path : QUrl::fromLocalFile(path).toString());
        Vyx::Settings application(Vyx::Settings::Application);
        application.setValue(QStringLiteral("settings/language/active"), QStringLiteral("sv"));
    }
    TestSupport::FakeOpener opener(0);
    TestSupport::LogCapture log;
    ContextWindow window{Utils::WindowContext(), HelpInterface::ActionLookup()};
    window.show();
    window.openHelp(window.helpContext());
    if (opened) {
        // The expected address is the file URL followed by the "contacts" context and the "sv"
        // language, the same as for a web page.
        const QString address = QUrl::fromLocalFile(path).toString() + QStringLiteral("?context=contacts&lang=sv");
        QTRY_COMPARE(opener.urls(), QStringList{address});
        QTRY_VERIFY(qApp->findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
        QVERIFY(!window.findChild<QMessageBox*>());
        return;
    }
    // A refused file starts no process, passes no address to the opener, and leaves a "Not handed
    // to the desktop" line in the log.
    QVERIFY(qApp->findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    QCOMPARE(opener.urls(), QStringList());
    QVERIFY(!log.messages().filter(QStringLiteral("Not handed to the desktop")).isEmpty());
}

// After cleanup no help file is set, so openHelp starts nothing, shows no box and passes no
// address.
void TestHelpInterface::emptyHelpFileIsSilent()
{
    TestSupport::FakeOpener opener(0);
    ContextWindow window{Utils::WindowContext(), HelpInterface::ActionLookup()};
    window.openHelp(QStringLiteral("contacts"));
    QVERIFY(qApp->findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    QVERIFY(!window.findChild<QMessageBox*>());
    QVERIFY(opener.urls().isEmpty());
}

void TestHelpInterface::helpContextDefaultsToEmpty()
{
    HelpInterface window{Utils::WindowContext(), HelpInterface::ActionLookup()};
    QVERIFY(window.helpContext().isEmpty());
    QVERIFY(window.helpContext().isNull() || window.helpContext() == QString());
}

// Registering second before first makes forwarding follow that order. The unregistered listener
// never logs, and the singleton is created by the first registerObject.
void TestHelpInterface::languageChangeReachesRegisteredObjectsInOrder()
{
    QStringList log;
    Listener first(&log, QStringLiteral("first"));
    Listener second(&log, QStringLiteral("second"));
    Listener unregistered(&log, QStringLiteral("unregistered"));
    QVERIFY(!QObjectLanguageChange::instance());
    QObjectLanguageChange::registerObject(&second);
    QObjectLanguageChange::registerObject(&first);
    QVERIFY(QObjectLanguageChange::instance());

    sendLanguageChange();
    QCOMPARE(log, QStringList({QStringLiteral("second"), QStringLiteral("first")}));

    // Other change events are not passed on.
    log.clear();
    // A FontChange sent to the top-level widgets is not forwarded, so the log stays empty.
    QEvent fontChange(QEvent::FontChange);
    for (QWidget* widget : QApplication::topLevelWidgets())
        QCoreApplication::sendEvent(widget, &fontChange);
    QVERIFY(log.isEmpty());
}

// A second registration of the same object is ignored, so one language change logs it once.
void TestHelpInterface::registeringTwiceKeepsOneEntry()
{
    QStringList log;
    Listener listener(&log, QStringLiteral("listener"));
    QObjectLanguageChange::registerObject(&listener);
    QObjectLanguageChange::registerObject(&listener);
    QCOMPARE(QObjectLanguageChange::instance()->registeredObjects(), QList<QObject*>{&listener});
    sendLanguageChange();
    QCOMPARE(log, QStringList{QStringLiteral("listener")});
}

// Deleting a registered object removes it from the list right away, before any forwarding happens.
void TestHelpInterface::destroyedObjectsAreForgotten()
{
    QStringList log;
    Listener kept(&log, QStringLiteral("kept"));
    auto* gone = new Listener(&log, QStringLiteral("gone"));
    QObjectLanguageChange::registerObject(gone);
    QObjectLanguageChange::registerObject(&kept);
    delete gone;
    QCOMPARE(QObjectLanguageChange::instance()->registeredObjects(), QList<QObject*>{&kept});
    sendLanguageChange();
    QCOMPARE(log, QStringList{QStringLiteral("kept")});
}

// first is registered before victim and deletes it from its handler. Forwarding must then skip the
// deleted object, so only "first" is logged.
void TestHelpInterface::objectDestroyedDuringForwardingIsNotCalled()
{
    QStringList log;
    Listener first(&log, QStringLiteral("first"));
    auto* victim = new Listener(&log, QStringLiteral("victim"));
    QPointer<Listener> guard(victim);
    first.m_OnChange = [&guard]() { delete guard.data(); };
    QObjectLanguageChange::registerObject(&first);
    QObjectLanguageChange::registerObject(victim);

    sendLanguageChange();
    QVERIFY(!guard);
    QCOMPARE(log, QStringList{QStringLiteral("first")});
}

// destroyInstance drops every registration, so a language change reaches nobody. The next
// registerObject starts a fresh instance that holds only the new object.
void TestHelpInterface::registrationAfterDestroyInstanceStartsAgain()
{
    QStringList log;
    Listener listener(&log, QStringLiteral("listener"));
    QObjectLanguageChange::registerObject(&listener);
    QObjectLanguageChange::destroyInstance();
    QVERIFY(!QObjectLanguageChange::instance());
    sendLanguageChange();
    QVERIFY(log.isEmpty());

    Listener later(&log, QStringLiteral("later"));
    QObjectLanguageChange::registerObject(&later);
    QCOMPARE(QObjectLanguageChange::instance()->registeredObjects(), QList<QObject*>{&later});
    sendLanguageChange();
    QCOMPARE(log, QStringList{QStringLiteral("later")});
}

QTEST_MAIN(TestHelpInterface)
#include "tst_help_interface.moc"
