// The Language, Add-ins and Team Telephony pages of the preferences and the
// tab check boxes, over private settings and the embedded service's
// sessions: what each offers, what OK writes and what Cancel leaves alone.
// The preferences window's own OK and Cancel buttons are pressed, and the
// add-in list's "Enabled" box is clicked where it is drawn.

#include "Dialogs/preferences_window.h"
#include "Preferences/preferences_watcher.h"
#include "Utils/application_shell.h"
#include "Widgets/Preferences/addins_handler.h"
#include "Widgets/Preferences/credential_widget.h"
#include "Widgets/Preferences/credentials_handler.h"
#include "Widgets/Preferences/language_handler.h"
#include "Widgets/Preferences/preferences_widget.h"
#include "Widgets/Preferences/tab_check_boxes.h"
#include "application/ApplicationInfo.h"
#include "i18n/i18n.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "ui_preferences_form.h"

#include "demo_credentials.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/ApiProvider/ConnectorData.h>
#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Dapi/DapiCredentialsControl.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/Sip/Utils/IServiceHolder.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QQuickWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using Vyx::ApiProvider::ConnectorData;

namespace {

// A shell whose program runs from a folder the test makes.
class FolderShell : public Utils::ApplicationShell
{
public:
    // FolderShell answers null, false or nothing for everything except the program folder, so the
    // preferences code built over it gets no configuration, main window, window action or drag
    // support. Only programFolder carries data.
    const Vyx::Configuration::Config* config() const override { return nullptr; }
    QAction* windowAction(WindowAction) const override { return nullptr; }
    QWidget* mainWindowWidget() const override { return nullptr; }
    bool isMessageOnTop() const override { return false; }
    void registerWindow(QWidget*) override {}
    void startDrag(QString, QByteArray, QPixmap) override {}
    // init sets folder to <temp>/program/bin. The language rows' "translations/..." files
    // therefore land under bin, and "../translations/..." files land in <temp>/program, one level
    // above.
    QString programFolder() const override { return folder; }

    QString folder;
};

// Counts the language changes Qt announces to the application.
class LanguageChanges : public QObject
{
public:
    // This is only ever compared with zero, so it does not matter how many LanguageChange events
    // one translator swap produces.
    int count = 0;

protected:
    // A filter installed on qApp sees events for every object in the application. The watched
    // check keeps only those sent to the application object itself. Returning false lets every
    // event carry on to its target unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::LanguageChange)
            ++count;
        return false;
    }
};

// Creates every missing parent folder, then writes one byte. It returns true only when the open
// succeeds and exactly one byte is written, so a caller's QVERIFY fails on an unwritable path.
bool touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Lists each entry as "text=code", with the code read from Qt::UserRole. One comparison then
// checks the shown names, the codes behind them and their order together. An empty box gives an
// empty list.
QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i) + QLatin1Char('=') + box->itemData(i, Qt::UserRole).toString();
    return texts;
}

// Returns "(missing)" for an absent key. This lets a row tell a key that was never written apart
// from one written with an empty value.
QString appSetting(const QString& key)
{
    const Vyx::Settings settings(Vyx::Settings::Application);
    return settings.contains(key) ? settings.value(key).toString() : QStringLiteral("(missing)");
}

} // namespace

// QTest calls each slot below once per row of its _data function. The slot runs between init and
// cleanup, which give it fresh settings folders, a fresh program folder and its own log capture.
// When the slot calls session, it also gets its own demo service and client.
class TestPreferencesAccountPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void languagesOffered_data();
    void languagesOffered();
    void languageSavedOnlyWhenChosen_data();
    void languageSavedOnlyWhenChosen();

    void permissionLetterCase_data();
    void permissionLetterCase();
    void radioButtonsFollowNoConfirmation_data();
    void radioButtonsFollowNoConfirmation();
    void connectorEnabledActsAtOk_data();
    void connectorEnabledActsAtOk();

    void teamTelephonySwitches_data();
    void teamTelephonySwitches();
    void teamTelephonyHiddenWithoutSession();

    void tabBoxesByKey_data();
    void tabBoxesByKey();

    void credentialWidgetEdits_data();
    void credentialWidgetEdits();
    void credentialsPageShape_data();
    void credentialsPageShape();
    void credentialsSavedThroughControl_data();
    void credentialsSavedThroughControl();
    void removingLoginAccountAsksWithNoPreset_data();
    void removingLoginAccountAsksWithNoPreset();
    void myRoomFields_data();
    void myRoomFields();
    void directoryCheckedAtNextSignIn_data();
    void directoryCheckedAtNextSignIn();

private:
    // Returns nullptr when sign-in fails, so callers end with QVERIFY(signedIn). The values
    // argument goes into the service's global configuration; the directory argument goes to the
    // demo login account.
    Vyx::Sessions::SessionManagerBase* session(const QMap<int, QVariant>& values = {},
                                               const QVariantMap& directory = {});
    // Returns nullptr if the window is never exposed. The page argument chooses which preferences
    // page the window opens on.
    Dialogs::PreferencesWindow* openWindow(Vyx::Sessions::SessionManagerBase* session, int page,
                                           QAbstractItemModel* addins = nullptr,
                                           const QMap<int, QTranslator*>& translators = {});

    // Recreated by init for every test and removed at the end of cleanup. Every redirected
    // settings folder and the program folder live inside it.
    std::unique_ptr<QTemporaryDir> m_Folder;
    // Holds the settings path of each redirected type as it was before init, so cleanup can put
    // them back.
    QMap<int, QString> m_OldPaths;
    // I18N::languages is global state that the language rows overwrite. This copy restores it in
    // cleanup.
    QMap<QString, QString> m_OldLanguages;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Client* m_Client = nullptr;
    Vyx::Service::ManualClock* m_Clock = nullptr;
    // Parent of the preferences watchers that openWindow creates. Deleting it in cleanup removes
    // them before the client and service go away.
    QObject* m_Owner = nullptr;
    FolderShell m_Shell;
    QML::Style* m_Style = nullptr;
    // The installation's configuration of the credentials store: accounts
    // keep directory and web-collaboration credentials.
    std::unique_ptr<Vyx::Configuration::Config> m_Installation;
    // Every record of the whole test: no password may be in one.
    std::unique_ptr<TestSupport::LogCapture> m_Log;
    // Cleanup searches every captured log message for each of these. The list is emptied in init
    // and filled by session and by the tests that type passwords.
    QStringList m_Passwords;
};

void TestPreferencesAccountPages::initTestCase()
{
    // Resources and QML types are registered once, before any window loads QML such as the add-in
    // list.
    ApplicationInfo::initResources();
    registerQmlTypes();
    // One style, parented to the test object, serves every window through the WindowContext built
    // in openWindow.
    m_Style = new QML::Style(this);
    // connectorEnabledActsAtOk reuses this organization name as the publisher when it connects its
    // add-in.
    QCoreApplication::setOrganizationName(QStringLiteral("Ardel Global"));
}

void TestPreferencesAccountPages::init()
{
    m_Folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_Folder->isValid());
    // Each of the three settings types is redirected to a new subfolder named after its numeric
    // value, so every test starts from an empty profile. The old path is recorded first for
    // cleanup.
    for (int type : {Vyx::Settings::User, Vyx::Settings::Application, Vyx::Settings::Proxy}) {
        m_OldPaths.insert(type, Vyx::Settings::path(type));
        const QString folder = m_Folder->path() + QStringLiteral("/type%1").arg(type);
        QVERIFY(QDir().mkpath(folder));
        Vyx::Settings::setPath(type, folder);
    }
    m_Shell.folder = m_Folder->path() + QStringLiteral("/program/bin");
    QVERIFY(QDir().mkpath(m_Shell.folder));
    m_OldLanguages = I18N::languages;
    m_Owner = new QObject(this);
    {
        // The Defaults location is redirected as well. writeDefaults reaches this folder through
        // Settings::path(Defaults), so no test touches the real defaults file.
        const QString defaults = m_Folder->path() + QStringLiteral("/type2");
        QVERIFY(QDir().mkpath(defaults));
        m_OldPaths.insert(Vyx::Settings::Defaults, Vyx::Settings::path(Vyx::Settings::Defaults));
        Vyx::Settings::setPath(Vyx::Settings::Defaults, defaults);
    }
    // Capture starts before any session or window exists, so the password check in cleanup covers
    // the whole test.
    m_Log = std::make_unique<TestSupport::LogCapture>();
    m_Passwords.clear();
}

void TestPreferencesAccountPages::cleanup()
{
    // A QVERIFY2 failing here fails the current row. Capture stops before the records are read, so
    // messages logged while the objects below are deleted are not checked.
    if (m_Log) {
        m_Log->stop();
        for (const TestSupport::LogCapture::Record& record : m_Log->records()) {
            for (const QString& password : qAsConst(m_Passwords))
                QVERIFY2(!record.message.contains(password), "a password reached the log");
        }
        m_Log.reset();
    }
    // Deletion runs in reverse order of construction: the client was built over the service, and
    // the service over the clock. The watchers under m_Owner go first.
    delete m_Owner;
    m_Owner = nullptr;
    delete m_Client;
    m_Client = nullptr;
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
    m_Clock = nullptr;
    I18N::languages = m_OldLanguages;
    // The paths are restored before the temporary folder is removed, so no settings type is left
    // pointing at a deleted folder.
    for (auto it = m_OldPaths.cbegin(); it != m_OldPaths.cend(); ++it)
        Vyx::Settings::setPath(it.key(), it.value());
    m_Folder.reset();
}

Vyx::Sessions::SessionManagerBase* TestPreferencesAccountPages::session(const QMap<int, QVariant>& values,
                                                                        const QVariantMap& directory)
{
    // Starts from the built-in demo data. The demo login account's directory entry is replaced by
    // the argument, which is an empty map unless directoryCheckedAtNextSignIn passes a user and
    // password.
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    for (Vyx::Service::Account& account : data.accounts) {
        if (account.user == QLatin1String("alice@demo.tavo"))
            account.directory = directory;
    }
    // Each requested id is written into the service's global configuration.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        data.configuration[it.key()] = it.value();
    // The same ids are then removed from every account's own configuration, so the global value is
    // the only one the service holds for them.
    for (Vyx::Service::Account& account : data.accounts) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            account.configuration.remove(it.key());
    }
    m_Clock = new Vyx::Service::ManualClock(this);
    // The service gets the clock and the immediate timing. cleanup deletes it before the clock it
    // was given.
    m_Service = new Vyx::Service::Service(data, Vyx::Service::Timing::immediate(), nullptr, m_Clock);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    if (!m_Client->signin(TestSupport::credentialsFor(QStringLiteral("alice")), nullptr, QStringLiteral("demo.tavo"),
                          nullptr))
        return nullptr;
    // Runs the service's scheduled work until it is idle, so the sign-in has finished before
    // currentSession is read.
    m_Service->scheduler()->runUntilIdle();
    // After sign-in, the User settings are pointed at the type0 subfolder of this test's folder.
    // Every later read and write of User settings in the tests goes there.
    Vyx::Settings::setPath(Vyx::Settings::User, m_Folder->path() + QStringLiteral("/type0"));
    Vyx::Sessions::SessionManagerBase* s = m_Client->currentSession();
    if (!s || !s->isSignedIn())
        return nullptr;
    // The login account in the store, as the sign-in window leaves it.
    Vyx::Utils::Credentials::CredentialsManager* store = s->getCredentialsManager();
    // The installation configuration is kept in m_Installation for the whole test, because the
    // store is only handed a raw pointer to it.
    m_Installation = std::make_unique<Vyx::Configuration::Config>(
        QByteArrayLiteral("<configuration name=\"test\" version=\"1\"><value id=\"1002\">2</value>"
                          "<value id=\"1003\">true</value><value id=\"1004\">true</value></configuration>"),
        QString());
    store->setConfiguration(m_Installation.get());
    // Builds the stored login account from the demo credentials and adds a directory credential
    // and a web-collaboration credential to it, each with its own user and password.
    Vyx::Utils::Credentials::UserCredentials account = TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo"));
    Vyx::Utils::Credentials::CredentialsData ldap(QStringLiteral("alice.ldap"));
    ldap.setPassword(QStringLiteral("dirSecret-1"));
    account.setCredentials(Vyx::Utils::Credentials::Ldap, ldap);
    Vyx::Utils::Credentials::CredentialsData web(QStringLiteral("alice.web"));
    web.setPassword(QStringLiteral("webOld-77"));
    account.setCredentials(Vyx::Utils::Credentials::WebCollaboration, web);
    // Both passwords are listed so cleanup fails the test if either appears in any log message.
    m_Passwords << QStringLiteral("dirSecret-1") << QStringLiteral("webOld-77");
    store->setLoginUsername(QStringLiteral("alice@demo.tavo"));
    store->addCredentials(account);
    return s;
}

Dialogs::PreferencesWindow* TestPreferencesAccountPages::openWindow(Vyx::Sessions::SessionManagerBase* session,
                                                                    int page, QAbstractItemModel* addins,
                                                                    const QMap<int, QTranslator*>& translators)
{
    // The watcher is parented to m_Owner and is deleted in cleanup, not by the window.
    Preferences::Watcher* watcher = Preferences::Watcher::create(m_Owner);
    Dialogs::PreferencesWindow* window = Dialogs::PreferencesWindow::create(
        watcher, session, &m_Shell, translators, page, addins, false, Utils::WindowContext(&m_Shell, m_Style));
    window->show();
    // The tests click by mouse, so the window must be exposed before anything is pressed.
    // Otherwise the caller gets nullptr and fails at QVERIFY(window).
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

// --- Language ---------------------------------------------------------------

void TestPreferencesAccountPages::languagesOffered_data()
{
    // Entries are separated by ';', and each splits into code and name at its first '='.
    QTest::addColumn<QString>("table");     // code=name;...
    QTest::addColumn<QStringList>("files"); // relative to the program folder
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<int>("current");

    // The list is sorted by name: "Aaa pseudo" comes before "Deutsch", "English" and "Suomi". The
    // stored "en" therefore sits at index 2, not at its code's position.
    QTest::newRow("ordered by name, not by code")
        << "de=Deutsch;en=English;fi=Suomi;zz=Aaa pseudo"
        << QStringList{"translations/ui_de.qm", "translations/ui_en.qm", "translations/ui_fi.qm",
                       "translations/ui_zz.qm"}
        << "en" << QStringList{"Aaa pseudo=zz", "Deutsch=de", "English=en", "Suomi=fi"} << 2;
    QTest::newRow("a language without its file is left out")
        << "de=Deutsch;en=English" << QStringList{"translations/ui_en.qm"} << "en" << QStringList{"English=en"} << 0;
    // The ui_de file is found one folder above bin while ui_en is found inside it. Both languages
    // are offered, and the stored "de" is at index 0.
    QTest::newRow("the folder one level above the program")
        << "de=Deutsch;en=English" << QStringList{"../translations/ui_de.qm", "translations/ui_en.qm"} << "de"
        << QStringList{"Deutsch=de", "English=en"} << 0;
    // "fr" is in the table, but ui_fr.qm was never created, so it is not offered. The box falls
    // back to index 0, Deutsch.
    QTest::newRow("stored language without its file: first item")
        << "de=Deutsch;en=English;fr=Français" << QStringList{"translations/ui_de.qm", "translations/ui_en.qm"} << "fr"
        << QStringList{"Deutsch=de", "English=en"} << 0;
    // Codes containing "../", '/' or a line break are not offered, even though a ui_en file
    // exists. Only the plain "en" entry shows.
    QTest::newRow("codes that are no file name")
        << "../en=Up;a/b=Slash;en=English;e\nn=Line" << QStringList{"translations/ui_en.qm"} << "en"
        << QStringList{"English=en"} << 0;
    QTest::newRow("a name with markup is text")
        << "en=<b>English</b>" << QStringList{"translations/ui_en.qm"} << "en" << QStringList{"<b>English</b>=en"} << 0;
    // An empty table offers English alone, even with a ui_de file present. The stored "de" is not
    // honoured.
    QTest::newRow("damaged or empty table: English only")
        << "" << QStringList{"translations/ui_en.qm", "translations/ui_de.qm"} << "de" << QStringList{"English=en"}
        << 0;
    // With no translation file at all, the box is empty and its current index is -1, yet the
    // Language group stays enabled.
    QTest::newRow("no translation at all") << "en=English" << QStringList{} << "en" << QStringList{} << -1;
    {
        // A table of 10,000 entries, two of them installed.
        QStringList huge;
        // arg(i, 5, 10, '0') pads to five digits, so i = 42 gives "x00042" and i = 9999 gives
        // "x09999". Only those two files exist, and "Language 00042" sorts first, which puts the
        // stored x09999 at index 1.
        for (int i = 0; i < 10000; ++i)
            huge << QStringLiteral("x%1=Language %1").arg(i, 5, 10, QLatin1Char('0'));
        QTest::newRow("10,000 entries") << huge.join(QLatin1Char(';'))
                                        << QStringList{"translations/ui_x09999.qm", "translations/ui_x00042.qm"}
                                        << "x09999" << QStringList{"Language 00042=x00042", "Language 09999=x09999"}
                                        << 1;
    }
}

void TestPreferencesAccountPages::languagesOffered()
{
    QFETCH(QString, table);
    QFETCH(QStringList, files);
    QFETCH(QString, stored);
    QFETCH(QStringList, offered);
    QFETCH(int, current);
    I18N::languages.clear();
    // section(0, 0) takes the text before the first '=' and section(1) takes everything after it,
    // so a name may itself contain '='. SkipEmptyParts drops the single empty entry of an empty
    // table.
    for (const QString& entry : table.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        I18N::languages.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    for (const QString& file : files)
        QVERIFY(touch(m_Shell.folder + QLatin1Char('/') + file));
    // The stored language is written before the widget is built, so the widget reads it when it
    // fills the box.
    Vyx::Settings(Vyx::Settings::Application).setValue(QStringLiteral("settings/language/active"), stored);
    // The widget is built on page 0 with no session and no window. The language box is filled
    // without being shown.
    Widgets::PreferencesWidget widget(nullptr, &m_Shell, {}, 0, nullptr, nullptr);
    QComboBox* select = widget.form()->languageSelect;
    QCOMPARE(items(select), offered);
    QCOMPARE(select->currentIndex(), current);
    QVERIFY(widget.form()->LanguageBox->isEnabled());
}

void TestPreferencesAccountPages::languageSavedOnlyWhenChosen_data()
{
    // An empty string here means the key is not written at all, not that it is written empty.
    QTest::addColumn<QString>("stored"); // empty: never written
    QTest::addColumn<int>("choose");     // the item chosen, -1: the box is not touched
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<bool>("reloaded");

    // Items: Deutsch (de), English (en); French has no file.
    QTest::newRow("stored language without item, OK untouched") << "fr" << -1 << "fr" << false;
    // Deutsch is already shown at index 0 in place of the missing French, so Home changes nothing.
    // OK keeps "fr" and no reload happens.
    QTest::newRow("stored language without item, first shown, Home pressed") << "fr" << 0 << "fr" << false;
    // End moves from the fallback Deutsch to English. This is a real choice, so OK writes "en" and
    // the translators are reloaded.
    QTest::newRow("stored language without item, another chosen") << "fr" << 1 << "en" << true;
    QTest::newRow("another language chosen") << "en" << 0 << "de" << true;
    QTest::newRow("the stored language chosen again") << "en" << 1 << "en" << false;
    // With no stored key, End lands on English, which is already current. Nothing is written and
    // the key stays missing.
    QTest::newRow("never written, English chosen: nothing changes") << "" << 1 << "(missing)" << false;
    QTest::newRow("never written, untouched") << "" << -1 << "(missing)" << false;
}

void TestPreferencesAccountPages::languageSavedOnlyWhenChosen()
{
    QFETCH(QString, stored);
    QFETCH(int, choose);
    QFETCH(QString, storedAfter);
    QFETCH(bool, reloaded);
    I18N::languages = {{QStringLiteral("de"), QStringLiteral("Deutsch")},
                       {QStringLiteral("en"), QStringLiteral("English")},
                       {QStringLiteral("fr"), QStringLiteral("Français")}};
    QVERIFY(touch(m_Shell.folder + QStringLiteral("/translations/ui_de.qm")));
    QVERIFY(touch(m_Shell.folder + QStringLiteral("/translations/ui_en.qm")));
    if (!stored.isEmpty())
        Vyx::Settings(Vyx::Settings::Application).setValue(QStringLiteral("settings/language/active"), stored);
    // The two translators are installed before the window exists and are handed to it under keys 0
    // and 1.
    QTranslator texts;
    QTranslator qtTexts;
    QCoreApplication::installTranslator(&texts);
    QCoreApplication::installTranslator(&qtTexts);
    // Installing a translator posts a LanguageChange event. Flushing those events before the
    // filter goes in means the count only reflects what OK does.
    QCoreApplication::sendPostedEvents();
    LanguageChanges changes;
    qApp->installEventFilter(&changes);
    QPointer<Dialogs::PreferencesWindow> window = openWindow(nullptr, 0, nullptr, {{0, &texts}, {1, &qtTexts}});
    QVERIFY(window);
    QComboBox* select = window->findChild<QComboBox*>(QStringLiteral("languageSelect"));
    QVERIFY(select);
    QCOMPARE(select->count(), 2);
    if (choose >= 0) {
        // Chosen with the keyboard, as a person would: Home or End in the box.
        select->setFocus();
        // Home selects the first item and End the last. The selection changes only when the chosen
        // item is not already current.
        QTest::keyClick(select, choose == 0 ? Qt::Key_Home : Qt::Key_End);
        QCOMPARE(select->currentIndex(), choose);
    }
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    // OK closes the window and deletes it. The QPointer turning null shows this has happened.
    QTRY_VERIFY(window.isNull());
    // Delivers any LanguageChange events posted by a reload at OK before the count is compared.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(appSetting(QStringLiteral("settings/language/active")), storedAfter);
    QCOMPARE(changes.count > 0, reloaded);
    // The filter and both translators are removed before these locals are destroyed at the end of
    // the function.
    qApp->removeEventFilter(&changes);
    QCoreApplication::removeTranslator(&texts);
    QCoreApplication::removeTranslator(&qtTexts);
}

// --- Add-ins ----------------------------------------------------------------

void TestPreferencesAccountPages::permissionLetterCase_data()
{
    // An invalid QVariant leaves the key unwritten.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("press");
    QTest::addColumn<QString>("after");

    QTest::newRow("missing, left") << QVariant() << false << false << "(missing)";
    QTest::newRow("missing, pressed") << QVariant() << false << true << "all";
    QTest::newRow("all, left") << QVariant(QStringLiteral("all")) << true << false << "all";
    // Only the exact lowercase "all" shows the box ticked. Pressing it then writes "first-party".
    QTest::newRow("all, pressed") << QVariant(QStringLiteral("all")) << true << true << "first-party";
    // "ALL" in other letter case shows the box unticked. Since nothing is pressed, OK leaves the
    // stored text as it was.
    QTest::newRow("ALL reads as not allowed and stays") << QVariant(QStringLiteral("ALL")) << false << false << "ALL";
    // "All" also reads as unticked. Pressing the box ticks it, and OK then writes the lowercase
    // "all".
    QTest::newRow("All, pressed: written all") << QVariant(QStringLiteral("All")) << false << true << "all";
    QTest::newRow("other text stays") << QVariant(QStringLiteral("<b>every</b>")) << false << false << "<b>every</b>";
    QTest::newRow("first-party, pressed") << QVariant(QStringLiteral("first-party")) << false << true << "all";
}

void TestPreferencesAccountPages::permissionLetterCase()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, shown);
    QFETCH(bool, press);
    QFETCH(QString, after);
    if (stored.isValid())
        Vyx::Settings(Vyx::Settings::Application)
            .setValue(QStringLiteral("settings/api_provider_allow_connectors"), stored);
    // Every add-ins test signs in with configuration id 312 set to "true" and opens page 5.
    Vyx::Sessions::SessionManagerBase* signedIn = session({{312, QStringLiteral("true")}});
    QVERIFY(signedIn);
    QPointer<Dialogs::PreferencesWindow> window = openWindow(signedIn, 5);
    QVERIFY(window);
    auto* box = window->findChild<QCheckBox*>(QStringLiteral("enableAPIProvider"));
    QVERIFY(box && box->isVisible() && box->isEnabled());
    QCOMPARE(box->isChecked(), shown);
    // The click lands 8 pixels in from the left, halfway down the box, rather than at the centre
    // of its label.
    if (press)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    // A click toggles the box. Without one, it keeps the state it was shown with.
    QCOMPARE(box->isChecked(), press ? !shown : shown);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(appSetting(QStringLiteral("settings/api_provider_allow_connectors")), after);
}

void TestPreferencesAccountPages::radioButtonsFollowNoConfirmation_data()
{
    QTest::addColumn<bool>("noConfirmation");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("pressNoConfirmation");
    QTest::newRow("asking, accept kept") << false << true << false;
    QTest::newRow("asking, reject kept") << false << false << false;
    // When no confirmation is asked, the two radio buttons are enabled and keep the stored choice.
    QTest::newRow("not asking, radios usable") << true << true << false;
    // The radios start disabled. Clicking the confirmation box enables them, and OK then stores
    // that no confirmation is asked.
    QTest::newRow("asking, then not asking") << false << false << true;
}

void TestPreferencesAccountPages::radioButtonsFollowNoConfirmation()
{
    QFETCH(bool, noConfirmation);
    QFETCH(bool, accept);
    QFETCH(bool, pressNoConfirmation);
    {
        // The braces end this settings object's life before the session and window are built.
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.setValue(QStringLiteral("settings/api_connection_no_confirmation"), noConfirmation);
        settings.setValue(QStringLiteral("settings/api_connection_accept_by_default"), accept);
    }
    Vyx::Sessions::SessionManagerBase* signedIn = session({{312, QStringLiteral("true")}});
    QVERIFY(signedIn);
    QPointer<Dialogs::PreferencesWindow> window = openWindow(signedIn, 5);
    QVERIFY(window);
    auto* ask = window->findChild<QCheckBox*>(QStringLiteral("apiAccessConfirmation"));
    auto* acceptButton = window->findChild<QRadioButton*>(QStringLiteral("apiAcceptByDefault"));
    auto* rejectButton = window->findChild<QRadioButton*>(QStringLiteral("apiRejectByDefault"));
    QVERIFY(ask && acceptButton && rejectButton);
    // The radio buttons are enabled exactly when no confirmation is asked. Either way, they show
    // the stored default.
    QCOMPARE(acceptButton->isEnabled(), noConfirmation);
    QCOMPARE(rejectButton->isEnabled(), noConfirmation);
    QCOMPARE(acceptButton->isChecked(), accept);
    QCOMPARE(rejectButton->isChecked(), !accept);
    if (pressNoConfirmation) {
        QTest::mouseClick(ask, Qt::LeftButton, {}, QPoint(8, ask->height() / 2));
        QVERIFY(acceptButton->isEnabled() && rejectButton->isEnabled());
    }
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    QTRY_VERIFY(window.isNull());
    const Vyx::Settings settings(Vyx::Settings::Application);
    // No row touches the radio buttons, so the stored default comes back unchanged. The
    // no-confirmation flag ends true if it was stored true or the box was pressed.
    QCOMPARE(settings.value(QStringLiteral("settings/api_connection_accept_by_default")).toBool(), accept);
    QCOMPARE(settings.value(QStringLiteral("settings/api_connection_no_confirmation")).toBool(),
             noConfirmation || pressNoConfirmation);
}

void TestPreferencesAccountPages::connectorEnabledActsAtOk_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("after");
    // Only OK applies the untick. Cancel leaves an accepted connector accepted.
    QTest::newRow("accepted, unticked, Cancel")
        << int(ConnectorData::Accepted) << false << int(ConnectorData::Accepted);
    QTest::newRow("accepted, unticked, OK") << int(ConnectorData::Accepted) << true << int(ConnectorData::Rejected);
    QTest::newRow("rejected, ticked, Cancel") << int(ConnectorData::Rejected) << false << int(ConnectorData::Rejected);
    QTest::newRow("rejected, ticked, OK") << int(ConnectorData::Rejected) << true << int(ConnectorData::Accepted);
}

void TestPreferencesAccountPages::connectorEnabledActsAtOk()
{
    QFETCH(int, before);
    QFETCH(bool, ok);
    QFETCH(int, after);
    Vyx::ApiProvider::Controller controller;
    // The controller must be initialized before the model it gives for index 0 is used.
    QVERIFY(controller.InitializeController());
    // The tester checks the model's consistency for as long as it lives, which covers opening the
    // window and the clicks, and reports any failure through QtTest.
    QAbstractItemModelTester tester(controller.getModel(0), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A name with markup, and a long one: shown as text.
    ConnectorData* connector
        = controller.connectAddin(QStringLiteral("<b>CRM</b> ") + QString(10000, QLatin1Char('x')),
                                  QCoreApplication::organizationName(), QStringLiteral("Dials"), QStringLiteral("1"));
    QVERIFY(connector);
    // The connector's state is set directly, before any window exists, so the page opens showing
    // that state.
    connector->setState(before);
    Vyx::Sessions::SessionManagerBase* signedIn = session({{312, QStringLiteral("true")}});
    QVERIFY(signedIn);
    // The controller's model is passed to the window as the add-in list's data.
    QPointer<Dialogs::PreferencesWindow> window = openWindow(signedIn, 5, controller.getModel(0));
    QVERIFY(window);
    auto* list = window->findChild<QQuickWidget*>(QStringLiteral("manageAddinsWidget"));
    QVERIFY(list && list->isVisible());
    // The list must load without QML errors. The first error's text is the failure message.
    QVERIFY2(list->errors().isEmpty(), qPrintable(list->errors().value(0).toString()));
    QQuickItem* name = TestSupport::findItem(list, QStringLiteral("connectorName_0"));
    QVERIFY(name);
    // The 10,000-character name with markup is shown exactly as given, with the markup not
    // interpreted, and the item stays narrower than the list.
    QCOMPARE(name->property("text").toString(), connector->name());
    QVERIFY(name->width() < list->width());
    // clickItem returns an empty string when the click was made, or a description of what went
    // wrong.
    const QString problem = TestSupport::clickItem(list, QStringLiteral("enabledCheckBox_0"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QQuickItem* box = TestSupport::findItem(list, QStringLiteral("enabledCheckBox_0"));
    // The click flips the box: an accepted connector becomes unticked, and a rejected one becomes
    // ticked.
    QTRY_COMPARE(box->property("checked").toBool(), before != ConnectorData::Accepted);
    QCoreApplication::processEvents();
    // Nothing changes before the window's answer.
    QCOMPARE(connector->state(), before);
    QTest::mouseClick(ok ? window->okButton() : window->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(window.isNull());
    QCoreApplication::sendPostedEvents();
    // After OK, the connector's state follows the box. After Cancel, it keeps the state set before
    // the window opened.
    QCOMPARE(connector->state(), after);
}

// --- Team telephony ---------------------------------------------------------

void TestPreferencesAccountPages::teamTelephonySwitches_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    // Each row pairs a check box's object name with the User settings key it stands for.
    const char* const rows[][2] = {
        {"showTeamTelephonyWindow", "settings/showTeamTelephonyWindow"},
        {"teamTelephonyWindowAlwaysOnTop", "settings/teamTelephonyWindowAlwaysOnTop"},
        {"openTeamTelephonyWindowWhenLineRings", "settings/openTeamTelephonyWindowWhenLineRings"},
        {"bringTeamTelephonyWindowToFrontWhenRings", "settings/bringTeamTelephonyWindowToFrontWhenRings"},
        {"closeTeamTelephonyWindow", "settings/closeTeamTelephonyWindow"},
        {"playTeamTelephonyAlert", "settings/playTeamTelephonyAlert"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void TestPreferencesAccountPages::teamTelephonySwitches()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    Vyx::Sessions::SessionManagerBase* signedIn = session();
    QVERIFY(signedIn);
    // The session's service holder is awaited first. teamTelephonyHiddenWithoutSession shows the
    // group hidden when there is no session.
    QTRY_VERIFY(signedIn->blfServiceHolder() && signedIn->blfServiceHolder()->available());
    // Cancel runs before OK in the same test. The Cancel pass can then check that the key is
    // absent, and the OK pass still starts with every box ticked, because Cancel wrote nothing.
    for (bool ok : {false, true}) {
        QPointer<Dialogs::PreferencesWindow> window = openWindow(signedIn, 0);
        QVERIFY(window);
        auto* group = window->findChild<QGroupBox*>(QStringLiteral("teamTelephonyOptionsBox"));
        QVERIFY(group && group->isVisible() && group->isEnabled());
        auto* check = window->findChild<QCheckBox*>(box);
        QVERIFY(check && check->isVisible());
        // Every switch is on on a fresh profile.
        QVERIFY(check->isChecked());
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
        QVERIFY(!check->isChecked());
        QTest::mouseClick(ok ? window->okButton() : window->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
        const Vyx::Settings settings(Vyx::Settings::User);
        if (ok) {
            QCOMPARE(settings.value(key).toBool(), false);
        } else {
            QVERIFY(!settings.contains(key));
        }
    }
}

void TestPreferencesAccountPages::teamTelephonyHiddenWithoutSession()
{
    // With no session, the Team Telephony group is not shown. Pressing OK writes none of its keys.
    QPointer<Dialogs::PreferencesWindow> window = openWindow(nullptr, 0);
    QVERIFY(window);
    auto* group = window->findChild<QGroupBox*>(QStringLiteral("teamTelephonyOptionsBox"));
    QVERIFY(group && !group->isVisible());
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    QTRY_VERIFY(window.isNull());
    const Vyx::Settings settings(Vyx::Settings::User);
    QVERIFY(!settings.contains(QStringLiteral("settings/closeTeamTelephonyWindow")));
    QVERIFY(!settings.contains(QStringLiteral("settings/showTeamTelephonyWindow")));
}

// --- Tab check boxes --------------------------------------------------------

void TestPreferencesAccountPages::tabBoxesByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    // An empty text means createTabBox returns no box for the key.
    QTest::addColumn<QString>("text"); // empty: no box
    QTest::addColumn<bool>("checked");

    QTest::newRow("Dialpad, fresh profile") << "settings/dialpadTabEnabled" << QVariant() << "Dialpad" << true;
    QTest::newRow("Dialpad, switched off") << "settings/dialpadTabEnabled" << QVariant(false) << "Dialpad" << false;
    QTest::newRow("Messages") << "settings/messagesTabEnabled" << QVariant() << "Messages" << true;
    QTest::newRow("History") << "settings/callhistoryTabEnabled" << QVariant(false) << "History" << false;
    QTest::newRow("News") << "settings/newsTabEnabled" << QVariant() << "News" << true;
    QTest::newRow("Facebook") << "settings/facebookTabEnabled" << QVariant() << "Facebook" << true;
    QTest::newRow("Services") << "settings/servicesTabEnabled" << QVariant() << "Services" << true;
    // Keys must match exactly. Another letter case, surrounding blanks, an empty key or a line
    // break all give no box.
    QTest::newRow("other letter case") << "settings/DialpadTabEnabled" << QVariant() << "" << false;
    QTest::newRow("blank around") << " settings/dialpadTabEnabled" << QVariant() << "" << false;
    QTest::newRow("empty") << "" << QVariant() << "" << false;
    QTest::newRow("control characters") << "settings/dialpad\nTabEnabled" << QVariant() << "" << false;
}

void TestPreferencesAccountPages::tabBoxesByKey()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, text);
    QFETCH(bool, checked);
    if (stored.isValid())
        Vyx::Settings(Vyx::Settings::User).setValue(key, stored);
    // The box comes back without a parent (checked below), so the unique_ptr is its only owner.
    std::unique_ptr<Preferences::Widgets::CheckBox> box(Preferences::Widgets::CheckBoxes::createTabBox(key));
    if (text.isEmpty()) {
        QVERIFY(!box);
        return;
    }
    QVERIFY(box);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->isChecked(), checked);
    // The box carries the exact key it was made for in its m_Setting property.
    QCOMPARE(box->property("m_Setting").toString(), key);
    QVERIFY(!box->parent());
    // Building and toggling it writes nothing.
    box->toggle();
    // The key exists afterwards only where the row wrote it before building the box.
    QCOMPARE(Vyx::Settings(Vyx::Settings::User).contains(key), stored.isValid());
}

// --- Credentials ------------------------------------------------------------

using Values = QMap<int, QVariant>;

namespace {

bool writeDefaults(const QString& folder, const QString& dmUrl)
{
    QFile file(folder + QStringLiteral("/default_settings.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A null URL gives an empty file. An empty but non-null URL writes "[dm]" with an empty url=
    // line, so a row can have the key missing or present and empty.
    const QByteArray text = dmUrl.isNull() ? QByteArray() : "[dm]\nurl=" + dmUrl.toUtf8() + "\n";
    // Returns true only when every byte is written. For the empty file, that is zero bytes.
    return file.write(text) == text.size();
}

QStringList shownWidgets(QGroupBox* group)
{
    QStringList names;
    // isVisibleTo(group) works on a widget that was never shown. Each shown widget's type is
    // listed as a number, and the list is sorted, so child order does not matter.
    for (auto* widget : group->findChildren<Preferences::Widgets::CredentialWidget*>()) {
        if (widget->isVisibleTo(group))
            names << QString::number(widget->type());
    }
    names.sort();
    return names;
}

} // namespace

void TestPreferencesAccountPages::credentialWidgetEdits_data()
{
    // Per the row names, type 3 is the directory widget and type 4 is the web-collaboration
    // widget.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("user"); // typed over the stored "kept" / "keptPw-1"
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<bool>("changed");

    QTest::newRow("directory, stored values typed back") << 3 << "kept"
                                                         << "keptPw-1" << true << false;
    QTest::newRow("directory, new password") << 3 << "kept"
                                             << "other" << true << true;
    // Directory credentials need a user name. Emptying both fields, or keeping only a password,
    // leaves Save disabled.
    QTest::newRow("directory, both emptied") << 3 << ""
                                             << "" << false << true;
    QTest::newRow("directory, password only") << 3 << ""
                                              << "pw" << false << true;
    // Web-collaboration credentials may be emptied completely, but a name without a password
    // cannot be saved.
    QTest::newRow("web collaboration, both emptied") << 4 << ""
                                                     << "" << true << true;
    QTest::newRow("web collaboration, name only") << 4 << "kept"
                                                  << "" << false << true;
    QTest::newRow("web collaboration, stored values typed back") << 4 << "kept"
                                                                 << "keptPw-1" << true << false;
}

void TestPreferencesAccountPages::credentialWidgetEdits()
{
    QFETCH(int, type);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, saveEnabled);
    QFETCH(bool, changed);
    m_Passwords << QStringLiteral("keptPw-1");
    QWidget host;
    // The widget is owned by host and is destroyed with it at the end of the test.
    auto* widget = new Preferences::Widgets::CredentialWidget(type, &host);
    widget->setUsername(QStringLiteral("kept"));
    widget->setPassword(QStringLiteral("keptPw-1"));
    // With the buttons hidden, Remove is gone but Save is still shown. Save stays disabled until
    // an edit is made.
    widget->hideButtons(true);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(widget->passwordField()->isVisible());
    QCOMPARE(widget->passwordField()->echoMode(), QLineEdit::Password);
    QVERIFY(!widget->removeButton()->isVisible());
    QVERIFY(widget->saveButton()->isVisible());
    QVERIFY(!widget->saveButton()->isEnabled());
    QSignalSpy changes(widget, &Preferences::Widgets::CredentialWidget::changed);
    QSignalSpy saves(widget, &Preferences::Widgets::CredentialWidget::saveCredentials);
    for (const auto& [field, text] : {std::pair<QLineEdit*, QString>{widget->usernameField(), user},
                                      std::pair<QLineEdit*, QString>{widget->passwordField(), password}}) {
        field->setFocus();
        // Backspaces over the stored text, then the new text.
        QTest::keyClick(field, Qt::Key_End);
        // One Backspace is sent per character, so the field is emptied key by key before the new
        // text is typed.
        for (int i = field->text().size(); i > 0; --i)
            QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    QCOMPARE(widget->saveButton()->isEnabled(), saveEnabled);
    // The stored text typed back: the last edit raises nothing.
    QCOMPARE(changes.isEmpty(), false);
    // Backspace followed by "1" turns the typed "keptPw-1" back into itself. Only the Backspace
    // emits changed, so the count is 1.
    if (!changed) {
        changes.clear();
        QTest::keyClick(widget->passwordField(), Qt::Key_Backspace);
        QTest::keyClick(widget->passwordField(), Qt::Key_1);
        QCOMPARE(changes.count(), 1); // the backspace only
    }
    if (saveEnabled) {
        QTest::mouseClick(widget->saveButton(), Qt::LeftButton);
        QCOMPARE(saves.count(), 1);
        // The first argument of saveCredentials carries the typed user and password as
        // CredentialsData.
        const auto data = saves.at(0).at(0).value<Vyx::Utils::Credentials::CredentialsData>();
        QCOMPARE(data.getUsername(), user);
        QCOMPARE(data.getPassword(), password);
        // A save disables Save again until the next edit.
        QVERIFY(!widget->saveButton()->isEnabled());
    }
}

void TestPreferencesAccountPages::credentialsPageShape_data()
{
    QTest::addColumn<QString>("dmUrl"); // null: never written
    QTest::addColumn<Values>("values");
    QTest::addColumn<bool>("deviceManagement");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("webCollaboration");
    QTest::addColumn<QStringList>("directory");
    QTest::addColumn<QStringList>("protocols");
    QTest::addColumn<bool>("tab");
    QTest::addColumn<bool>("accountTypes"); // the store offers directory and web-collaboration accounts

    const QString network
        = QStringLiteral("The credentials below are downloaded from the network, they cannot be modified here.");
    const QString above = QStringLiteral(" Web Collaboration credentials can be edited above.");
    const QVariant on = QStringLiteral("true");
    const QVariant off = QStringLiteral("false");
    QTest::newRow("dm/url set: no device management, no notice")
        << "https://dm.example/cfg" << Values{{305, on}} << false << "" << QStringList{"4"} << QStringList{"3"}
        << QStringList{} << true << true;
    // An empty dm/url with id 305 on shows the device-management group, both notice sentences and
    // protocol widgets 0 to 2.
    QTest::newRow("dm/url empty, 305: both sentences")
        << "" << Values{{305, on}, {306, off}, {310, off}} << true << network + above << QStringList{"4"}
        << QStringList{"3"} << QStringList{"0", "1", "2"} << true << true;
    QTest::newRow("dm/url missing, 305 off: first sentence")
        << QString() << Values{{305, off}} << true << network << QStringList{"4"} << QStringList{"3"}
        << QStringList{"0", "1", "2"} << true << true;
    QTest::newRow("306: no web collaboration") << "" << Values{{305, on}, {306, on}} << true << network << QStringList{}
                                               << QStringList{"3"} << QStringList{"0", "1", "2"} << true << true;
    QTest::newRow("310: no web collaboration") << "" << Values{{305, on}, {310, on}} << true << network << QStringList{}
                                               << QStringList{"3"} << QStringList{"0", "1", "2"} << true << true;
    // With a dm/url set, id 61 on and no account types in the store, every group is empty and the
    // credentials tab is removed.
    QTest::newRow("everything hidden: no tab") << "https://dm.example/cfg" << Values{{61, on}} << false << ""
                                               << QStringList{} << QStringList{} << QStringList{} << false << false;
}

void TestPreferencesAccountPages::credentialsPageShape()
{
    QFETCH(QString, dmUrl);
    QFETCH(Values, values);
    QFETCH(bool, deviceManagement);
    QFETCH(QString, notice);
    QFETCH(QStringList, webCollaboration);
    QFETCH(QStringList, directory);
    QFETCH(QStringList, protocols);
    QFETCH(bool, tab);
    QFETCH(bool, accountTypes);
    // The defaults file is written before the session, so it is in place when the page is built.
    QVERIFY(writeDefaults(Vyx::Settings::path(Vyx::Settings::Defaults), dmUrl));
    Vyx::Sessions::SessionManagerBase* signedIn = session(values);
    QVERIFY(signedIn);
    if (!accountTypes)
        signedIn->getCredentialsManager()->setConfiguration(nullptr);
    // The widget is built on page 3 with no window. The checks below use isVisibleTo instead of
    // isVisible for that reason.
    Widgets::PreferencesWidget widget(signedIn, &m_Shell, {}, 3, nullptr, nullptr);
    Ui_preferencesForm* f = widget.form();
    // indexOf gives -1 once the credentials tab has been taken out of the tabs.
    QCOMPARE(f->preferencesTabs->indexOf(f->credentialsTab) >= 0, tab);
    QCOMPARE(f->groupDeviceManagement->isVisibleTo(f->credentialsTab), deviceManagement);
    QCOMPARE(f->credentialsLabel->text(), notice);
    QCOMPARE(f->credentialsLabel->isVisibleTo(f->credentialsTab), !notice.isEmpty());
    QCOMPARE(shownWidgets(f->webCollab), webCollaboration);
    QCOMPARE(f->webCollab->isVisibleTo(f->credentialsTab), !webCollaboration.isEmpty());
    QCOMPARE(shownWidgets(f->ldap), directory);
    QCOMPARE(shownWidgets(f->protocols), protocols);
    QCOMPARE(f->protocols->isVisibleTo(f->credentialsTab), !protocols.isEmpty());
    if (!tab)
        return;
    // The stored directory account shows, with no Remove account button.
    auto* handler = widget.findChild<Preferences::CredentialsHandler*>();
    QVERIFY(handler);
    Preferences::Widgets::CredentialWidget* ldap = handler->widgetOf(3);
    QVERIFY(ldap);
    QCOMPARE(ldap->usernameField()->text(), QStringLiteral("alice.ldap"));
    QVERIFY(!ldap->removeButton()->isVisibleTo(ldap));
    QVERIFY(ldap->saveButton()->isVisibleTo(ldap));
}

void TestPreferencesAccountPages::credentialsSavedThroughControl_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("paste"); // through the clipboard, as control characters cannot be typed
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("storedUser");

    // A 10,000-character password, used with a 10,000-character user name in one row.
    const QString longText(10000, QLatin1Char('p'));
    QTest::newRow("web collaboration account") << 4 << "alice.web"
                                               << "webSecret-9" << false << true << true << "alice.web";
    QTest::newRow("web collaboration emptied") << 4 << ""
                                               << "" << false << true << true << "";
    QTest::newRow("web collaboration, name only") << 4 << "alice.web"
                                                  << "" << false << false << false << "alice.web";
    QTest::newRow("directory emptied cannot be saved") << 3 << ""
                                                       << "" << false << false << false << "alice.ldap";
    // Blanks around the name are stripped, so "bob.ldap" is stored. The password keeps its blanks.
    QTest::newRow("directory, blanks around the name") << 3 << "  bob.ldap  "
                                                       << " sp ace d " << false << true << true << "bob.ldap";
    QTest::newRow("directory, 10,000 characters") << 3 << QString(10000, QLatin1Char('u')) << longText << false << true
                                                  << true << QString(10000, QLatin1Char('u'));
    QTest::newRow("directory, non-ASCII") << 3 << QStringLiteral("jürgen.ßø") << QStringLiteral("pässwörd€✓") << true
                                          << true << true << QStringLiteral("jürgen.ßø");
    // A control character in the name still enables Save, but the control never raises
    // credentialsChanged, and the stored name stays the old one.
    QTest::newRow("directory, control characters in the name")
        << 3 << QStringLiteral("bad\x01name") << QStringLiteral("ctrlSecret-3") << true << true << false
        << "alice.ldap";
    QTest::newRow("directory, control characters in the password")
        << 3 << QStringLiteral("carl") << QStringLiteral("tab\there\x02") << true << true << true << "carl";
}

void TestPreferencesAccountPages::credentialsSavedThroughControl()
{
    QFETCH(int, type);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, paste);
    QFETCH(bool, saveEnabled);
    QFETCH(bool, kept);
    QFETCH(QString, storedUser);
    // An empty or very short password would match unrelated log text, so only passwords of six or
    // more characters are checked against the log.
    if (password.size() >= 6)
        m_Passwords << password;
    // The defaults get a dm/url, so the page shows no device-management group.
    QVERIFY(writeDefaults(Vyx::Settings::path(Vyx::Settings::Defaults), QStringLiteral("https://dm.example")));
    Vyx::Sessions::SessionManagerBase* signedIn = session();
    QVERIFY(signedIn);
    QSignalSpy changedSpy(signedIn->credentialsControl(), &Vyx::Dapi::DapiCredentialsControl::credentialsChanged);
    Vyx::Utils::Credentials::CredentialsManager* store = signedIn->getCredentialsManager();
    Vyx::Utils::Credentials::UserCredentials before;
    // The stored account is read before the page opens. Rows that keep nothing are then compared
    // with these values.
    QVERIFY(store->getCredentials(2, QStringLiteral("alice@demo.tavo"), before));

    QPointer<Dialogs::PreferencesWindow> window = openWindow(signedIn, 3);
    QVERIFY(window);
    auto* handler = window->findChild<Preferences::CredentialsHandler*>();
    QVERIFY(handler);
    Preferences::Widgets::CredentialWidget* widget = handler->widgetOf(type);
    QVERIFY(widget && widget->isVisible());
    // Select-all and Delete clear the field. The new text is then either typed or pasted with
    // Ctrl+V, because control and non-ASCII characters cannot be sent as key clicks.
    const auto enter = [paste](QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        if (paste) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(field, text);
        }
    };
    enter(widget->usernameField(), user);
    enter(widget->passwordField(), password);
    QCOMPARE(widget->saveButton()->isEnabled(), saveEnabled);
    if (saveEnabled)
        QTest::mouseClick(widget->saveButton(), Qt::LeftButton);
    // Each kept save raises credentialsChanged on the session's control exactly once. A refused or
    // disabled save raises it zero times.
    QCOMPARE(changedSpy.count(), kept ? 1 : 0);
    Vyx::Utils::Credentials::UserCredentials after;
    QVERIFY(store->getCredentials(2, QStringLiteral("alice@demo.tavo"), after));
    // The stored user and password become the typed ones when kept, or stay as they were before.
    QCOMPARE(after.getCredentials(type).getUsername(), kept ? storedUser : before.getCredentials(type).getUsername());
    QCOMPARE(after.getCredentials(type).getPassword(), kept ? password : before.getCredentials(type).getPassword());
    // The login credentials are untouched.
    QCOMPARE(after.getCredentials(2), before.getCredentials(2));
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    QTRY_VERIFY(window.isNull());

    // Signed out and in again: the page shows what was kept.
    m_Client->signout();
    m_Service->scheduler()->runUntilIdle();
    // The sign-out counts as done when there is no current session, or when the current one is no
    // longer signed in.
    QTRY_VERIFY(!m_Client->currentSession() || !m_Client->currentSession()->isSignedIn());
    QVERIFY(m_Client->signin(TestSupport::credentialsFor(QStringLiteral("alice")), nullptr, QStringLiteral("demo.tavo"),
                             nullptr));
    m_Service->scheduler()->runUntilIdle();
    Vyx::Sessions::SessionManagerBase* again = m_Client->currentSession();
    QVERIFY(again && again->isSignedIn());
    Widgets::PreferencesWidget reopened(again, &m_Shell, {}, 3, nullptr, nullptr);
    auto* handlerAgain = reopened.findChild<Preferences::CredentialsHandler*>();
    QVERIFY(handlerAgain && handlerAgain->widgetOf(type));
    QCOMPARE(handlerAgain->widgetOf(type)->usernameField()->text(), after.getCredentials(type).getUsername());
    QCOMPARE(handlerAgain->widgetOf(type)->passwordField()->text(), after.getCredentials(type).getPassword());
}

void TestPreferencesAccountPages::removingLoginAccountAsksWithNoPreset_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("removed");
    // Enter takes the message box's default button, which must be No, so the account stays.
    QTest::newRow("Enter takes the preset") << "enter" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("No") << "no" << false;
    QTest::newRow("Yes") << "yes" << true;
}

void TestPreferencesAccountPages::removingLoginAccountAsksWithNoPreset()
{
    // The page hides the Remove account buttons, so the question is asked
    // from the handler's end of the flow.
    QFETCH(QString, answer);
    QFETCH(bool, removed);
    Vyx::Sessions::SessionManagerBase* signedIn = session();
    QVERIFY(signedIn);
    Widgets::PreferencesWidget widget(signedIn, &m_Shell, {}, 3, nullptr, nullptr);
    auto* handler = widget.findChild<Preferences::CredentialsHandler*>();
    QVERIFY(handler);
    // -1 stays in preset if no modal message box was found when the timer fired.
    int preset = -1;
    // removeAccount does not return until the question is answered, so the timer's lambda has to
    // run inside that nested event loop. It reads the default button first, then answers by key or
    // by button.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        preset = box->standardButton(box->defaultButton());
        if (answer == QLatin1String("enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::mouseClick(box->button(answer == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No),
                              Qt::LeftButton);
    });
    handler->removeAccount(signedIn->getCredentialsManager()->loginType());
    // The question must offer No as its default button.
    QCOMPARE(preset, int(QMessageBox::No));
    Vyx::Utils::Credentials::UserCredentials account;
    // The account can no longer be read from the store exactly when Yes was pressed.
    QCOMPARE(signedIn->getCredentialsManager()->getCredentials(2, QStringLiteral("alice@demo.tavo"), account),
             !removed);
}

void TestPreferencesAccountPages::myRoomFields_data()
{
    QTest::addColumn<QString>("dialIn");
    QTest::addColumn<QString>("hostPin");
    QTest::addColumn<QString>("pin1");
    QTest::addColumn<QString>("pin2");
    QTest::addColumn<bool>("accepted");

    // The dial-in number may hold a leading '+', blanks, parentheses and dashes.
    QTest::newRow("all set") << "+1 (555) 010-2000"
                             << "4321"
                             << "123456"
                             << "9876" << true;
    QTest::newRow("all empty") << ""
                               << ""
                               << ""
                               << "" << true;
    // A PIN of 16 digits is accepted. The next row, with 17 digits, is refused.
    QTest::newRow("16 digits") << "5550100" << QString(16, QLatin1Char('7')) << "1"
                               << "2" << true;
    QTest::newRow("17 digits") << "5550100" << QString(17, QLatin1Char('7')) << "1"
                               << "2" << false;
    QTest::newRow("200 digits") << "5550100"
                                << "1" << QString(200, QLatin1Char('3')) << "2" << false;
    QTest::newRow("letters in a PIN") << "5550100"
                                      << "12a4"
                                      << "1"
                                      << "2" << false;
    QTest::newRow("# in a PIN") << "5550100"
                                << "1"
                                << "2"
                                << "12#" << false;
    QTest::newRow("blank in a PIN") << "5550100"
                                    << "12 34"
                                    << "1"
                                    << "2" << false;
    QTest::newRow("# in the dial-in number") << "555#0100"
                                             << "1"
                                             << "2"
                                             << "3" << false;
    QTest::newRow("letters in the dial-in number") << "call me"
                                                   << "1"
                                                   << "2"
                                                   << "3" << false;
    // A '+' is refused anywhere but at the start of the dial-in number.
    QTest::newRow("+ inside the dial-in number") << "555+0100"
                                                 << "1"
                                                 << "2"
                                                 << "3" << false;
    QTest::newRow("200 digits as dial-in number") << QString(200, QLatin1Char('5')) << "1"
                                                  << "2"
                                                  << "3" << false;
    // Arabic-Indic digits are not ASCII, so they arrive by paste, and the PIN is refused.
    QTest::newRow("non-ASCII digits") << "5550100" << QStringLiteral("١٢٣٤") << "1"
                                      << "2" << false;
}

void TestPreferencesAccountPages::myRoomFields()
{
    QFETCH(QString, dialIn);
    QFETCH(QString, hostPin);
    QFETCH(QString, pin1);
    QFETCH(QString, pin2);
    QFETCH(bool, accepted);
    Vyx::Sessions::SessionManagerBase* signedIn = session();
    QVERIFY(signedIn);
    QVERIFY(signedIn->myroomController());
    // A stored host PIN is set before the page opens, so the field shows it. A refused OK must
    // leave it unchanged.
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("security/myRoomHostPin"), QStringLiteral("1111"));
    QPointer<Dialogs::PreferencesWindow> window = openWindow(signedIn, 3);
    QVERIFY(window);
    auto* widget = window->findChild<Widgets::PreferencesWidget*>(QStringLiteral("preferencesWidget"));
    Ui_preferencesForm* f = widget->form();
    QVERIFY(f->myRoomConfigBox->isVisible() && f->myRoomConfigBox->isEnabled());
    QCOMPARE(f->textHostPin->text(), QStringLiteral("1111"));
    const QList<std::pair<QLineEdit*, QString>> fields{
        {f->textDialInNumber, dialIn}, {f->textHostPin, hostPin}, {f->textPin1, pin1}, {f->textPin2, pin2}};
    for (const auto& [field, text] : fields) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        // Keys for ASCII; other text arrives pasted.
        if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; })) {
            QTest::keyClicks(field, text);
        } else {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        }
        // Every field must hold the exact text before OK is pressed, so a refusal comes from OK's
        // check and not from the field itself.
        QCOMPARE(field->text(), text);
    }
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    const Vyx::Settings user(Vyx::Settings::User);
    if (accepted) {
        // An accepted OK closes the window and writes all four values to the User settings as
        // typed.
        QTRY_VERIFY(window.isNull());
        QCOMPARE(user.value(QStringLiteral("security/myRoomDialInNumber")).toString(), dialIn);
        QCOMPARE(user.value(QStringLiteral("security/myRoomHostPin")).toString(), hostPin);
        QCOMPARE(user.value(QStringLiteral("security/myRoomPin1")).toString(), pin1);
        QCOMPARE(user.value(QStringLiteral("security/myRoomPin2")).toString(), pin2);
        return;
    }
    // Gives the window the chance to close before the checks confirm that it stayed open.
    QCoreApplication::processEvents();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The refused group is reported as one failed page whose name begins with "Credentials (", and
    // the tabs switch to the credentials tab.
    QCOMPARE(widget->failedPages().size(), 1);
    QVERIFY2(widget->failedPages().first().startsWith(QLatin1String("Credentials (")),
             qPrintable(widget->failedPages().first()));
    QCOMPARE(f->preferencesTabs->currentWidget(), f->credentialsTab);
    // Nothing of the group was written.
    QCOMPARE(user.value(QStringLiteral("security/myRoomHostPin")).toString(), QStringLiteral("1111"));
    QVERIFY(!user.contains(QStringLiteral("security/myRoomPin1")));
    // Closing the window deletes it, so the QPointer becomes null and nothing is left for cleanup.
    window->close();
    QTRY_VERIFY(window.isNull());
}

void TestPreferencesAccountPages::directoryCheckedAtNextSignIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("refused");
    // The directory knows alice as "alice.ldap" with "dirSecret-1".
    QTest::newRow("the stored account, untouched") << ""
                                                   << "" << false;
    QTest::newRow("right password typed again") << "alice.ldap"
                                                << "dirSecret-1" << false;
    QTest::newRow("wrong password") << "alice.ldap"
                                    << "wrongDir-55" << true;
    QTest::newRow("wrong user") << "alice.other"
                                << "dirSecret-1" << true;
    // Blanks around the user are stripped on save, so the directory accepts the name.
    QTest::newRow("blanks around the user are not part of it") << "  alice.ldap "
                                                               << "dirSecret-1" << false;
}

void TestPreferencesAccountPages::directoryCheckedAtNextSignIn()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, refused);
    // Listed in every row, so cleanup also checks this password against the log.
    m_Passwords << QStringLiteral("wrongDir-55");
    QVERIFY(writeDefaults(Vyx::Settings::path(Vyx::Settings::Defaults), QStringLiteral("https://dm.example")));
    Vyx::Sessions::SessionManagerBase* signedIn
        = session({}, {{QStringLiteral("user"), QStringLiteral("alice.ldap")},
                       {QStringLiteral("password"), QStringLiteral("dirSecret-1")}});
    QVERIFY(signedIn);
    if (!user.isEmpty()) {
        QPointer<Dialogs::PreferencesWindow> window = openWindow(signedIn, 3);
        QVERIFY(window);
        Preferences::Widgets::CredentialWidget* widget
            = window->findChild<Preferences::CredentialsHandler*>()->widgetOf(3);
        QVERIFY(widget);
        for (const auto& [field, text] : {std::pair<QLineEdit*, QString>{widget->usernameField(), user},
                                          std::pair<QLineEdit*, QString>{widget->passwordField(), password}}) {
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, text);
        }
        // Save stores the credentials through the page. OK then closes the window before the
        // sign-out.
        QTest::mouseClick(widget->saveButton(), Qt::LeftButton);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
    }
    m_Client->signout();
    m_Service->scheduler()->runUntilIdle();
    // Signed in again as the sign-in window does: with the stored account.
    Vyx::Utils::Credentials::UserCredentials stored;
    QVERIFY(signedIn->getCredentialsManager()->getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    QVERIFY(m_Client->signin(stored, nullptr, QStringLiteral("demo.tavo"), nullptr));
    m_Service->scheduler()->runUntilIdle();
    Vyx::Sessions::SessionManagerBase* again = m_Client->currentSession();
    QVERIFY(again && again->isSignedIn() && again->searchController());
    // Only the directory search is started here. The service is given no time to answer until the
    // scheduler is advanced.
    Vyx::Controllers::Search::SearchJob* job = again->searchController()->startSearch(
        7, Vyx::Controllers::Search::ContactSearchData(QStringLiteral("a"), 0xffffffffu));
    QVERIFY(job);
    QSignalSpy errors(job, &Vyx::Controllers::Search::SearchJob::searchError);
    QSignalSpy done(job, &Vyx::Controllers::Search::SearchJob::searchDone);
    // The directory answers after its delay.
    m_Service->scheduler()->advance(60000);
    // Exactly one of the two outcomes must arrive.
    QCOMPARE(errors.count() + done.count(), 1);
    bool loginFailed = false;
    // A refused directory login makes isLdapAuthenticated return false and set loginFailed. An
    // accepted one returns true and leaves loginFailed false.
    QCOMPARE(!again->isLdapAuthenticated(loginFailed), refused);
    QCOMPARE(loginFailed, refused);
    if (refused)
        QCOMPARE(errors.value(0).value(0).toInt(), 401);
}

// QTEST_MAIN creates the application object and runs every slot. Each data-driven slot runs once
// per row.
QTEST_MAIN(TestPreferencesAccountPages)
#include "tst_preferences_account_pages.moc"
