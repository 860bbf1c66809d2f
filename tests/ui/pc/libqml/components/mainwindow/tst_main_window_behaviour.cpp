// The main window as a top-level window: its size limits, closing that
// puts it away, the pinned task-bar check, the offline mode it tells, the
// search group re-titled on a language change and the crash key's absence.

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "demo_session.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Says every text of the main window's context with a marker.
class MarkingTranslator : public QTranslator
{
public:
    // Only texts whose context is QML::MainWindow come back wrapped, so "Own Contacts" reads
    // "<<Own Contacts>>". For any other context the null QString lets Qt fall through to the next
    // translator or to the source text.
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "QML::MainWindow") != 0)
            return QString();
        return QStringLiteral("<<") + QString::fromUtf8(sourceText) + QStringLiteral(">>");
    }
    // QCoreApplication::installTranslator returns false for a translator that reports itself
    // empty, and this one loads no file. Without this override the install check would fail and no
    // language change would be sent.
    bool isEmpty() const override { return false; }
};

// Builds the XML that the Config type parses, one value element per map entry in key order. For
// example, {"162": "true"} gives <configuration name="t" version="1"><value
// id="162">true</value></configuration>. Keys and values go in as they are, so the row whose value
// is "<b>tall</b>" puts child elements inside that value element.
QByteArray configurationDocument(const QVariantMap& values)
{
    QByteArray xml = "<configuration name=\"t\" version=\"1\">";
    for (auto it = values.begin(); it != values.end(); ++it)
        xml += "<value id=\"" + it.key().toUtf8() + "\">" + it.value().toString().toUtf8() + "</value>";
    return xml + "</configuration>";
}

} // namespace

// Each test builds its window through makeWindow, which stores the window and its factory so
// cleanup can delete both. The theme, the menu provider and the call-button images are made once
// in initTestCase and shared by every test.
class TestMainWindowBehaviour : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void minimumSize_data();
    void minimumSize();
    void maximumSize();
    void pinnedToTaskBar_data();
    void pinnedToTaskBar();
    void closingPutsTheWindowAway_data();
    void closingPutsTheWindowAway();
    void offlineModeIsToldOnce();
    void languageChangeRetitlesOwnContacts();
    void crashKeyOnlyWhereAllowed_data();
    void crashKeyOnlyWhereAllowed();
    void helpContextIsTheViewShown();
    void firstFramePreparedWhileHidden_data();
    void firstFramePreparedWhileHidden();

private:
    QML::MainWindow* makeWindow(const QString& user = QStringLiteral("alice@demo.tavo"),
                                const QVariantMap& values = {});

    // Holds the button images for the whole run; QTemporaryDir removes its files when the test
    // object is destroyed.
    QTemporaryDir m_Dir;
    // Paths in the order they were made, which minimumSize passes on as the call-button pictures.
    QStringList m_Images;
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
    Providers::MenuActionProvider* m_Menus = nullptr;
    // QPointer nulls itself if the window is deleted. Cleanup may therefore delete whatever it
    // holds, null included, and closingPutsTheWindowAway can check that closing left the window
    // alive.
    QPointer<QML::MainWindow> m_Main;
};

// Resources and QML types are registered before any window is made. The images are 16 high and
// filled red, and the minimumSize rows expect only their widths to show in the result.
void TestMainWindowBehaviour::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Menus = Providers::MenuActionProvider::create(this);
    // The three call buttons: 30, 20 and 12 pixels wide.
    const int widths[] = {30, 20, 12};
    for (int i = 0; i < 3; ++i) {
        const QString path = m_Dir.filePath(QStringLiteral("button%1.png").arg(i));
        QImage image(widths[i], 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        // A failed save fails initTestCase, and QtTest then runs no test function.
        QVERIFY(image.save(path, "PNG"));
        m_Images << path;
    }
}

// Runs after every test function and data row. The window is deleted before the factory it was
// built over, and m_Factory is reset so that a later test that makes no window deletes nothing
// twice.
void TestMainWindowBehaviour::cleanup()
{
    delete m_Main.data();
    delete m_Factory;
    m_Factory = nullptr;
}

// With no values, the shared demo sign-in is used for the user. With values, the built-in demo
// data are copied and each value is put into that user's account configuration under its key read
// as a number, so "1005" becomes key 1005; a fresh service and client then sign in. Any failed
// step returns nullptr, which callers meet with QVERIFY.
QML::MainWindow* TestMainWindowBehaviour::makeWindow(const QString& user, const QVariantMap& values)
{
    if (values.isEmpty()) {
        m_Demo = TestSupport::signInToDemoService(this, user);
    } else {
        // The account with these configuration values.
        Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
        // Only the account whose user matches gets the values; if none matches, the sign-in goes
        // ahead with unchanged data.
        for (Vyx::Service::Account& account : data.accounts)
            if (account.user == user)
                for (auto it = values.begin(); it != values.end(); ++it)
                    account.configuration.insert(it.key().toInt(), it.value());
        m_Demo = TestSupport::DemoSignIn();
        m_Demo.clock = new Vyx::Service::ManualClock(this);
        m_Demo.service = new Vyx::Service::Service(data, Vyx::Service::Timing::immediate(), nullptr, m_Demo.clock);
        m_Demo.client = new Vyx::Client(nullptr, nullptr, QString(), m_Demo.service);
        // A rejected sign-in ends here with nullptr.
        if (!m_Demo.client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
            return nullptr;
        // Runs the service's queued work so the sign-in has finished before its session is read
        // and checked.
        m_Demo.service->scheduler()->runUntilIdle();
        m_Demo.session = m_Demo.client->currentSession();
        if (!m_Demo.session || !m_Demo.session->isSignedIn())
            return nullptr;
    }
    // Also covers a shared sign-in that produced no session.
    if (!m_Demo.session)
        return nullptr;
    // Both objects are kept in members so cleanup deletes them even when a test fails early.
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext(nullptr, m_Theme));
    m_Main = new QML::MainWindow(m_Demo.client, m_Factory, m_Menus, nullptr, nullptr, false,
                                 Utils::WindowContext(nullptr, m_Theme));
    return m_Main;
}

// Sizes traced from 245 by 445 with base height 20. Each of 162, 163 and 164 set to true widens
// the result by its picture's width (30, 20 and 12), so all three give 245 + 62 = 307. Missing
// pictures add nothing even when the value is set. With 402 true, a numeric 404 adds its value to
// the height: 445 + 48 = 493. A 404 on its own, or one that is not a number, adds nothing. A base
// height of -1 gives 20 less, so 425.
void TestMainWindowBehaviour::minimumSize_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<bool>("imagesThere");
    QTest::addColumn<int>("baseHeight");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("nothing offered") << QVariantMap() << true << 20 << QSize(245, 445);
    QTest::newRow("162, 163 and 164 false")
        << QVariantMap{{"162", "false"}, {"163", "false"}, {"164", "false"}} << true << 20 << QSize(245, 445);
    QTest::newRow("transfer") << QVariantMap{{"162", "true"}} << true << 20 << QSize(245 + 30, 445);
    QTest::newRow("conference") << QVariantMap{{"163", "true"}} << true << 20 << QSize(245 + 20, 445);
    QTest::newRow("park") << QVariantMap{{"164", "true"}} << true << 20 << QSize(245 + 12, 445);
    QTest::newRow("all three") << QVariantMap{{"162", "true"}, {"163", "true"}, {"164", "true"}} << true << 20
                               << QSize(245 + 62, 445);
    QTest::newRow("pictures missing") << QVariantMap{{"162", "true"}, {"163", "true"}, {"164", "true"}} << false << 20
                                      << QSize(245, 445);
    QTest::newRow("banner 48 high") << QVariantMap{{"402", "true"}, {"404", "48"}} << true << 20
                                    << QSize(245, 445 + 48);
    QTest::newRow("banner height without the banner") << QVariantMap{{"404", "48"}} << true << 20 << QSize(245, 445);
    QTest::newRow("banner height not a number")
        << QVariantMap{{"402", "true"}, {"404", "<b>tall</b>"}} << true << 20 << QSize(245, 445);
    QTest::newRow("no menu bar") << QVariantMap() << true << -1 << QSize(245, 425);
}

// minimumSizeFor is static, so no window or session is needed. The parsed config must still be
// valid, even for the row whose value holds markup.
void TestMainWindowBehaviour::minimumSize()
{
    QFETCH(QVariantMap, values);
    QFETCH(bool, imagesThere);
    QFETCH(int, baseHeight);
    QFETCH(QSize, expected);
    const Vyx::Configuration::Config config(configurationDocument(values), QString());
    QVERIFY(config.isValid());
    // The missing-pictures row passes three paths that were never written, so none of the pictures
    // can be loaded.
    const QStringList images = imagesThere ? m_Images
                                           : QStringList{m_Dir.filePath("none1.png"), m_Dir.filePath("none2.png"),
                                                         m_Dir.filePath("none3.png")};
    QCOMPARE(QML::MainWindow::minimumSizeFor(&config, baseHeight, images), expected);
}

// Uses a signed-in window. The maximum height follows the desktop's height. The minimum is only
// held to at least 245 by 425, the figures minimumSize gets with nothing offered and no menu bar.
void TestMainWindowBehaviour::maximumSize()
{
    QML::MainWindow* main = makeWindow();
    QVERIFY(main);
    QCOMPARE(main->maximumWindowSize().height(), QApplication::desktop()->height());
    // The theme has no call-button pictures: 245 wide, or the menu bar's
    // width where that is more.
    QVERIFY(main->minimumWindowSize().width() >= 245);
    QVERIFY(main->minimumWindowSize().height() >= 425);
}

// Each file's bytes are kept as Base64 text so their NUL bytes survive the QStringList column; the
// test decodes them before writing. A file holding the program path means pinned, and a lower-case
// drive letter still matches. A different path, an empty program path or a 2 MiB file without the
// path all give false.
void TestMainWindowBehaviour::pinnedToTaskBar_data()
{
    QTest::addColumn<QStringList>("files"); // contents, one file each
    QTest::addColumn<bool>("folderThere");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("pinned");

    const QByteArray shortcut
        = QByteArray("L\0\0\0\x01\x14\x02 ", 8) + "C:\\Program Files\\Tavo\\tavo.exe" + QByteArray(1, '\0');
    const QString stored = QString::fromLatin1(shortcut.toBase64());
    // The no-folder rows carry no files, so the write loop never touches the missing folder.
    QTest::newRow("no folder") << QStringList() << false << "C:\\Program Files\\Tavo\\tavo.exe" << false;
    QTest::newRow("empty folder") << QStringList() << true << "C:\\Program Files\\Tavo\\tavo.exe" << false;
    QTest::newRow("same path") << QStringList{stored} << true << "C:\\Program Files\\Tavo\\tavo.exe" << true;
    QTest::newRow("lower-case drive letter")
        << QStringList{stored} << true << "c:\\Program Files\\Tavo\\tavo.exe" << true;
    QTest::newRow("another program") << QStringList{stored} << true << "c:\\Program Files\\Other\\other.exe" << false;
    // The first file holds text with no path in it, so the check has to go on to the second.
    QTest::newRow("among others") << QStringList{QString::fromLatin1(QByteArray("nothing here").toBase64()), stored}
                                  << true << "c:\\Program Files\\Tavo\\tavo.exe" << true;
    QTest::newRow("no program path") << QStringList{stored} << true << "" << false;
    // One letter of the program path differs from the stored path, so there is no match.
    QTest::newRow("path of another encoding")
        << QStringList{stored} << true << "c:\\Program Files\\Tävo\\tavo.exe" << false;
    // 2 MiB of one repeated byte, with no path in it.
    QTest::newRow("huge file without it")
        << QStringList{QString::fromLatin1(QByteArray(2 * 1024 * 1024, 'x').toBase64())} << true
        << "c:\\Program Files\\Tavo\\tavo.exe" << false;
}

// Makes the row's folder in a fresh temporary home and adds the directory and the FIFO only when
// the folder exists. It then writes shortcut0.lnk, shortcut1.lnk and so on in row order.
void TestMainWindowBehaviour::pinnedToTaskBar()
{
    QFETCH(QStringList, files);
    QFETCH(bool, folderThere);
    QFETCH(QString, program);
    QFETCH(bool, pinned);

    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("TaskBar"));
    if (folderThere) {
        QVERIFY(QDir().mkpath(folder));
        // A folder and a FIFO among the shortcuts are passed over.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub.lnk")));
        // Opening a FIFO for reading blocks until a writer appears, so a check that read every
        // .lnk entry would hang here.
        QVERIFY(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe.lnk")).constData(), 0600) == 0);
    }
    for (int i = 0; i < files.size(); ++i) {
        QFile file(folder + QStringLiteral("/shortcut%1.lnk").arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromBase64(files.at(i).toLatin1()));
    }
    QCOMPARE(QML::MainWindow::isPinnedToTaskBar(folder, program), pinned);
}

// The pinned row keeps a tray available, so being pinned on its own is what decides minimising.
void TestMainWindowBehaviour::closingPutsTheWindowAway_data()
{
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<bool>("minimised");

    QTest::newRow("tray host: hidden") << true << false << false;
    QTest::newRow("no tray host: minimised") << false << false << true;
    QTest::newRow("pinned: minimised") << true << true << true;
}

// The window is pointed at a fresh folder and given a tray probe that returns the row's value, all
// before it is shown.
void TestMainWindowBehaviour::closingPutsTheWindowAway()
{
    QFETCH(bool, tray);
    QFETCH(bool, pinned);
    QFETCH(bool, minimised);

    QML::MainWindow* main = makeWindow();
    QVERIFY(main);
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("TaskBar"));
    QVERIFY(QDir().mkpath(folder));
    if (pinned) {
        QFile file(folder + QStringLiteral("/tavo.lnk"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The shortcut is two bytes, then the test's own program path with its first character
        // upper-cased, then a NUL. The match must therefore hold whatever the case of that
        // character.
        QString program = QCoreApplication::arguments().value(0);
        program[0] = program.at(0).toUpper();
        file.write("\x01\x02" + program.toLatin1() + '\0');
    }
    main->setPinnedTaskBarFolder(folder);
    main->setTrayAvailability([tray] { return tray; });
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // close() returns false, so the window is only put away. m_Main still holding it shows the
    // window was not deleted.
    QVERIFY(!main->close());
    QVERIFY(m_Main);
    // QTRY_VERIFY keeps spinning the event loop, so the minimised or hidden state may arrive after
    // close() has returned.
    if (minimised) {
        QTRY_VERIFY(main->isMinimized());
    } else {
        QTRY_VERIFY(!main->isVisible());
        QVERIFY(!main->isMinimized());
    }
}

// The state signal is emitted for each of the three calls, repeats included. Offline mode changes
// at most once: zero times if it was already on at creation, otherwise once. The final connected
// call still leaves offline mode on for this account.
void TestMainWindowBehaviour::offlineModeIsToldOnce()
{
    // An account without instant messaging (value 1005): its presence is
    // in offline mode.
    QML::MainWindow* main = makeWindow(QStringLiteral("alice@demo.tavo"), {{"1005", true}});
    QVERIFY(main);
    QSignalSpy offline(main, &QML::MainWindow::offlineModeChanged);
    QSignalSpy state(main, &QML::MainWindow::xmppConnectStateChanged);
    // Captured before the calls because the window may already be in offline mode when it is
    // created.
    const bool before = main->isOfflineMode();
    main->onXmppConnectStateChanged(false);
    main->onXmppConnectStateChanged(false);
    main->onXmppConnectStateChanged(true);
    QCOMPARE(state.count(), 3);
    QCOMPARE(offline.count(), before ? 0 : 1);
    QVERIFY(main->isOfflineMode());
}

// The model tester watches the search-results model for inconsistent signals while its first row
// is retitled. Installing the translator sends a language change and row 0 then reads "<<Own
// Contacts>>". Removing it sends another, and the plain title returns. QTRY_COMPARE allows the
// retitle to land after the event.
void TestMainWindowBehaviour::languageChangeRetitlesOwnContacts()
{
    QML::MainWindow* main = makeWindow();
    QVERIFY(main);
    QAbstractItemModel* results = main->ownSearchResults();
    QAbstractItemModelTester tester(results, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Before any translator is installed, row 0 carries the untranslated group title.
    QCOMPARE(results->index(0, 0).data().toString(), QStringLiteral("Own Contacts"));
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QTRY_COMPARE(results->index(0, 0).data().toString(), QStringLiteral("<<Own Contacts>>"));
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(results->index(0, 0).data().toString(), QStringLiteral("Own Contacts"));
}

// Only a real true offers the key; a missing setting, false or a text value do not.
void TestMainWindowBehaviour::crashKeyOnlyWhereAllowed_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<bool>("offered");
    QTest::newRow("not set") << QVariant() << false;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("text") << QVariant(QStringLiteral("<script>")) << false;
    QTest::newRow("true") << QVariant(true) << true;
}

// The shortcut is looked for right after the window is built, so the application-scope setting has
// to be written or removed before makeWindow.
void TestMainWindowBehaviour::crashKeyOnlyWhereAllowed()
{
    QFETCH(QVariant, setting);
    QFETCH(bool, offered);
    {
        Vyx::Settings app(Vyx::Settings::Application);
        if (setting.isValid())
            app.setValue(QStringLiteral("settings/crashing_enabled"), setting);
        else
            app.remove(QStringLiteral("settings/crashing_enabled"));
    }
    QML::MainWindow* main = makeWindow();
    QVERIFY(main);
    // The key is found as a child QShortcut by its object name. When it is offered, it must be
    // Ctrl+Shift+Alt+F10.
    auto* key = main->findChild<QShortcut*>(QStringLiteral("crashShortcut"));
    QCOMPARE(key != nullptr, offered);
    if (key)
        QCOMPARE(key->key(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F10));
    // Removed again so that later tests and runs start with the setting not set.
    Vyx::Settings(Vyx::Settings::Application).remove(QStringLiteral("settings/crashing_enabled"));
}

// The help context starts as the active view and then follows activeViewChanged, which is called
// directly here with a view name.
void TestMainWindowBehaviour::helpContextIsTheViewShown()
{
    QML::MainWindow* main = makeWindow();
    QVERIFY(main);
    QCOMPARE(main->helpContext(), main->activeView());
    main->activeViewChanged(QStringLiteral("historyView"));
    QCOMPARE(main->helpContext(), QStringLiteral("historyView"));
}

// Before its show the window lays its document out at the view's size and
// draws it, still hidden; the show keeps that size. Without a document there
// is nothing to lay out.
void TestMainWindowBehaviour::firstFramePreparedWhileHidden_data()
{
    QTest::addColumn<bool>("activated");
    QTest::addColumn<QSize>("size");
    QTest::newRow("document made") << true << QSize(600, 500);
    QTest::newRow("document made, larger") << true << QSize(760, 560);
    QTest::newRow("no document yet") << false << QSize(400, 600);
}

// With a document, activate() starts it and isActivationDone is polled until the document is made.
// Without one, the view has no root item and the test ends there.
void TestMainWindowBehaviour::firstFramePreparedWhileHidden()
{
    QFETCH(bool, activated);
    QFETCH(QSize, size);
    QML::MainWindow* main = makeWindow();
    QVERIFY(main);
    if (activated) {
        QVERIFY(main->activate());
        QTRY_VERIFY(main->isActivationDone());
    }
    main->resize(size);
    main->prepareFirstFrame();
    QVERIFY(!main->isVisible());
    QQuickItem* root = main->view()->rootObject();
    if (!activated) {
        QVERIFY(!root);
        return;
    }
    QVERIFY(root);
    // Only the width must equal the requested size; the height just has to be non-zero. The root
    // item must match the view after rounding.
    const QSize view = main->view()->size();
    QVERIFY(!view.isEmpty());
    QCOMPARE(view.width(), size.width());
    QCOMPARE(QSize(qRound(root->width()), qRound(root->height())), view);
    // Showing the window must not resize what was prepared.
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QCOMPARE(main->view()->size(), view);
    QCOMPARE(QSize(qRound(root->width()), qRound(root->height())), view);
    // Once shown, nothing more is done.
    main->prepareFirstFrame();
    QCOMPARE(main->view()->size(), view);
}

// QTEST_MAIN supplies main() with an application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindowBehaviour)
#include "tst_main_window_behaviour.moc"
