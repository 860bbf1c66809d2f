/*
 * Checks the preferences widget and its window against the rules they keep. These cover which tabs
 * and groups appear or are enabled for a given session and server configuration, which page opens
 * first, that OK saves once and notifies once, that Cancel or closing writes nothing, and that a
 * failed save keeps the window open and names the page. session() builds a signed-in session on a
 * demo service whose configuration the test sets, and cleanup() frees what it made after each test
 * function. Window tests build the window through its factory with a watcher, spy on the widget's
 * saveSettings and cancelSettings signals, click buttons, then wait for the watcher's queued
 * notification.
 */
#include "Dialogs/preferences_window.h"
#include "Preferences/preferences_watcher.h"
#include "Widgets/Preferences/preferences_widget.h"
#include "ui_preferences_form.h"

#include "demo_credentials.h"
#include "small_disk.h"

#include <Vyx/Client.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/Sip/Utils/IServiceHolder.h>
#include <Vyx/Settings.h>

#include <QCheckBox>
#include <QListWidget>
#include <QScreen>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

// Translates the window's own texts as themselves between brackets.
class BracketTranslator : public QTranslator
{
public:
    // Gives "[source]" for the four window contexts and an empty string for any other, so a test
    // can tell translated text from untranslated text at a glance.
    QString translate(const char* context, const char* source, const char* disambiguation = nullptr,
                      int n = -1) const override
    {
        // The plural count and disambiguation are ignored, so every form of a source text gets the
        // same bracketed result.
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        const QByteArray name(context);
        // Contexts are compared as raw bytes against the class and form names whose texts the
        // window shows; any context not listed here keeps its source text.
        if (name == "preferencesForm" || name == "Widgets::PreferencesWidget" || name == "Dialogs::SettingsEditor"
            || name == "Dialogs::PreferencesWindow")
            return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
        // An empty result means "no translation", so Qt falls back to the next installed
        // translator or to the source text itself.
        return QString();
    }
    // installTranslator reports failure for an empty translator, and with no file loaded the base
    // class counts as empty; returning false lets the QVERIFY around installTranslator pass.
    bool isEmpty() const override { return false; }
};

// The preferences widget and its window: tabs and groups by session and
// server configuration, the page asked for, OK and Cancel.
class TestPreferencesWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and frees the objects session() made, so each row starts
    // without a session left over from the previous one.
    void cleanup();
    // Rows cover every page from -1 to 7 plus both ends of the int range; with no session, the
    // requested page never matters.
    void withoutSessionOnlyProxy_data();
    void withoutSessionOnlyProxy();
    // Each row sets four configuration flags and a requested page, then gives the tabs expected,
    // the tab that should be current and whether the add-in settings group shows.
    void tabsBySessionAndConfiguration_data();
    void tabsBySessionAndConfiguration();
    // One row per control of the form, named by its object name, with its expected text or title;
    // an empty text only checks that the control exists.
    void formHasEveryControl_data();
    void formHasEveryControl();
    void teamTelephonyGroupFollowsItsPage_data();
    void teamTelephonyGroupFollowsItsPage();
    void okSavesOnceAndNotifiesOnce_data();
    void okSavesOnceAndNotifiesOnce();
    void cancelAndCloseWriteNothing_data();
    void cancelAndCloseWriteNothing();
    void failedPageKeepsWindowOpen();
    void unwritableSettingsFolderKeepsTheOldFile_data();
    void unwritableSettingsFolderKeepsTheOldFile();
    void okButtonEnabledBeforeAnyEdit();
    void textsFollowTheLanguage();
    void soundListFitsItsEvents();

private:
    // A session of alice on a service whose configuration has `values`.
    Vyx::Sessions::SessionManagerBase* session(const QMap<int, QVariant>& values);

    // Owned by the test, not parented; session() creates it and cleanup() deletes it.
    Vyx::Service::Service* m_Service = nullptr;
    // Created by session() on top of m_Service and deleted first in cleanup().
    Vyx::Client* m_Client = nullptr;
    // Parented to the test object, but deleted explicitly in cleanup(); deleting a QObject removes
    // it from its parent's children, so it is not freed twice.
    Vyx::Service::ManualClock* m_Clock = nullptr;
};

// Returns the current session only if it is signed in; on a failed sign-in it returns nullptr but
// leaves the members set, so cleanup() still frees them.
Vyx::Sessions::SessionManagerBase* TestPreferencesWindow::session(const QMap<int, QVariant>& values)
{
    // Starts from a copy of the built-in demo data, so the test's changes never touch the shared
    // built-in set.
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    // Each key in values replaces the service-wide configuration value; keys not given keep their
    // demo values.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        data.configuration[it.key()] = it.value();
    // Drops every overridden key from each account's own configuration, so only the service-wide
    // value the test set remains for those keys.
    for (Vyx::Service::Account& account : data.accounts) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            account.configuration.remove(it.key());
    }
    // A manual clock gives the service a time that advances only when the test moves it.
    m_Clock = new Vyx::Service::ManualClock(this);
    // Immediate timing and runUntilIdle below let sign-in finish inside this call without waiting
    // for real time.
    m_Service = new Vyx::Service::Service(data, Vyx::Service::Timing::immediate(), nullptr, m_Clock);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    // A false return means sign-in could not even start, so there is no session to hand back.
    if (!m_Client->signin(TestSupport::credentialsFor(QStringLiteral("alice")), nullptr, QStringLiteral("demo.tavo"),
                          nullptr))
        return nullptr;
    // Runs every scheduled step of the service until none is left, so the sign-in has completed
    // before the session is read.
    m_Service->scheduler()->runUntilIdle();
    Vyx::Sessions::SessionManagerBase* s = m_Client->currentSession();
    // A session that exists but is not signed in counts as failure; callers check the result with
    // QVERIFY.
    return s && s->isSignedIn() ? s : nullptr;
}

// Frees objects in the reverse order of creation: the client before the service it was built on,
// and the service before its clock; deleting a null pointer does nothing for tests that never
// called session().
void TestPreferencesWindow::cleanup()
{
    delete m_Client;
    m_Client = nullptr;
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
    m_Clock = nullptr;
}

// Lists the object names of the tabs in display order; comparing names checks both which tabs are
// present and their order.
static QStringList tabNames(const Ui_preferencesForm* form)
{
    QStringList names;
    for (int i = 0; i < form->preferencesTabs->count(); ++i)
        names << form->preferencesTabs->widget(i)->objectName();
    return names;
}

void TestPreferencesWindow::withoutSessionOnlyProxy_data()
{
    QTest::addColumn<QVariant>("page");
    // Nine rows from -1 to 7 cover one before the first page, the six pages and two past the last.
    for (int page = -1; page <= 7; ++page)
        QTest::newRow(qPrintable(QStringLiteral("page %1").arg(page))) << QVariant(page);
    // The largest int, to show that an out-of-range page is not used as an index.
    QTest::newRow("huge") << QVariant(2147483647);
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int, so
    // negating it would not give the smallest int.
    QTest::newRow("very negative") << QVariant(-2147483647 - 1);
}

void TestPreferencesWindow::withoutSessionOnlyProxy()
{
    QFETCH(QVariant, page);
    // A null session with every other argument empty; page.toInt() passes the row's value through
    // unchanged.
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, page.toInt(), nullptr, nullptr);
    const Ui_preferencesForm* f = widget.form();
    // Whatever page was asked for, the proxy tab is current, since it is the one page that works
    // without a session.
    QCOMPARE(f->preferencesTabs->currentWidget(), f->proxyTab);
    QCOMPARE(tabNames(f),
             (QStringList{"generalTab", "audioTab", "videoTab", "credentialsTab", "proxyTab", "addinsTab"}));
    // With no session, the audio, video, credentials and add-in tabs remain in place but are
    // disabled rather than removed; the failing tab's name is reported.
    for (QWidget* tab : {f->videoTab, f->audioTab, f->credentialsTab, f->addinsTab})
        QVERIFY2(!f->preferencesTabs->isTabEnabled(f->preferencesTabs->indexOf(tab)), qPrintable(tab->objectName()));
    QVERIFY(f->preferencesTabs->isTabEnabled(f->preferencesTabs->indexOf(f->generalTab)));
    QVERIFY(f->preferencesTabs->isTabEnabled(f->preferencesTabs->indexOf(f->proxyTab)));
    // Groups that need a signed-in session are hidden on the general page.
    QVERIFY(f->confirmationsBox->isHidden());
    QVERIFY(f->miscellaneousBox->isHidden());
    QVERIFY(f->teamTelephonyOptionsBox->isHidden());
    QVERIFY(f->deviceIdBox->isHidden());
}

void TestPreferencesWindow::tabsBySessionAndConfiguration_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("video");      // 100
    QTest::addColumn<bool>("addins");     // 401
    QTest::addColumn<bool>("outlook");    // 186
    QTest::addColumn<bool>("connectors"); // 312
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("addinSettingsShown");

    // Expected tab lists: all six, without video, and without add-ins; a tab turned off by
    // configuration is removed, not disabled.
    const QStringList all{"generalTab", "audioTab", "videoTab", "credentialsTab", "proxyTab", "addinsTab"};
    const QStringList noVideo{"generalTab", "audioTab", "credentialsTab", "proxyTab", "addinsTab"};
    const QStringList noAddins{"generalTab", "audioTab", "videoTab", "credentialsTab", "proxyTab"};
    // Maps pages 0 to 5 to the tab each opens when all tabs are present.
    const char* pageTabs[] = {"generalTab", "audioTab", "videoTab", "credentialsTab", "proxyTab", "addinsTab"};
    for (int page = -1; page <= 7; ++page) {
        // Pages outside 0 to 5 fall back to the general tab; for example page 3 gives
        // credentialsTab, while page -1, 6 or 7 gives generalTab.
        const QString current = (page >= 0 && page <= 5) ? QString::fromLatin1(pageTabs[page]) : "generalTab";
        QTest::newRow(qPrintable(QStringLiteral("page %1, everything on").arg(page)))
            << page << true << true << false << true << all << current << true;
    }
    // With video off the tab list shifts left, so page 2 now names credentialsTab, the tab that
    // sat to the right of the removed video tab.
    QTest::newRow("video off, page 2: the tab to its right")
        << 2 << false << true << false << true << noVideo << "credentialsTab" << true;
    QTest::newRow("video off, page 1") << 1 << false << true << false << true << noVideo << "audioTab" << true;
    // The add-ins tab is removed only when 401, 186 and 312 are all off; any one of them on keeps
    // it.
    QTest::newRow("401, 186, 312 off: no add-ins")
        << 0 << true << false << false << false << noAddins << "generalTab" << false;
    // The removed tab was the last: the one to its left becomes current.
    QTest::newRow("401, 186, 312 off, page 5")
        << 5 << true << false << false << false << noAddins << "proxyTab" << false;
    // With 186 alone the tab stays but its add-in settings group is hidden; the settings group
    // shows only when 312 is on.
    QTest::newRow("186 only: Outlook alone") << 5 << true << false << true << false << all << "addinsTab" << false;
    QTest::newRow("401 only: Outlook alone") << 5 << true << true << false << false << all << "addinsTab" << false;
    QTest::newRow("312 only") << 5 << true << false << false << true << all << "addinsTab" << true;
}

void TestPreferencesWindow::tabsBySessionAndConfiguration()
{
    QFETCH(int, page);
    QFETCH(bool, video);
    QFETCH(bool, addins);
    QFETCH(bool, outlook);
    QFETCH(bool, connectors);
    QFETCH(QStringList, tabs);
    QFETCH(QString, current);
    QFETCH(bool, addinSettingsShown);

    // Configuration values are stored as the strings "true" and "false", not as booleans, so the
    // session reads them the way they arrive from a server.
    const auto text = [](bool on) { return QVariant(on ? QStringLiteral("true") : QStringLiteral("false")); };
    // Keys 85 and 190 are set on in every row; only the four keys of the data columns vary.
    Vyx::Sessions::SessionManagerBase* signedIn = session({{85, text(true)},
                                                           {100, text(video)},
                                                           {401, text(addins)},
                                                           {186, text(outlook)},
                                                           {312, text(connectors)},
                                                           {190, text(true)}});
    QVERIFY(signedIn);
    QStandardItemModel model;
    // The model is the add-in list the widget watches; it starts empty so the manage-add-ins group
    // can be checked before and after a row is added.
    Widgets::PreferencesWidget widget(signedIn, nullptr, {}, page, &model, nullptr);
    const Ui_preferencesForm* f = widget.form();
    QCOMPARE(tabNames(f), tabs);
    QCOMPARE(f->preferencesTabs->currentWidget()->objectName(), current);
    // With a signed-in session every remaining tab is enabled, unlike the session-less case where
    // most are disabled.
    for (int i = 0; i < f->preferencesTabs->count(); ++i)
        QVERIFY(f->preferencesTabs->isTabEnabled(i));
    QVERIFY(!f->confirmationsBox->isHidden());
    QVERIFY(!f->miscellaneousBox->isHidden());
    if (tabs.contains("addinsTab")) {
        // A fresh profile holds no Outlook keys: the confirmations page
        // offers none of the Outlook boxes.
        QVERIFY(f->outlookBox->isHidden());
        // Compares visibility with the row's expectation; isHidden is used rather than isVisible
        // because the widget is never shown.
        QCOMPARE(!f->addinSettingsBox->isHidden(), addinSettingsShown);
        // The list of add-ins shows once the model has one.
        QVERIFY(f->manageAddinsBox->isHidden());
        // Adding a row must show the manage group at once, and removing it must hide it again, so
        // the widget follows the model's row count both ways.
        model.appendRow(new QStandardItem(QStringLiteral("connector")));
        // The manage group follows the same condition as the settings group: with 312 off, a
        // non-empty model still leaves it hidden.
        QCOMPARE(!f->manageAddinsBox->isHidden(), addinSettingsShown);
        model.removeRow(0);
        QVERIFY(f->manageAddinsBox->isHidden());
    }
}

void TestPreferencesWindow::formHasEveryControl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    const QList<QPair<const char*, const char*>> controls{
        {"LanguageBox", "Language"},
        {"languageSelect", ""},
        {"clientSettingsBox", "Log In"},
        {"autoSignin", "Sign in automatically"},
        {"autoStart", "Run this program when the system starts"},
        {"confirmationsBox", "Confirmations"},
        {"removeContactConfirmation", "Ask before removing contact"},
        {"historyRecordConfirmation", "Ask before removing history record"},
        {"deleteChatRoomConfirmation", "Ask before deleting project room"},
        {"locationPublishConfirmation", "Ask before publishing location information"},
        {"enableCallToHandler", "Enable click-to-call "},
        {"useDefaultRingDevice", "Use <Device> as default ring device"},
        {"miscellaneousBox", "Miscellaneous"},
        {"enableLdapSearch", "Enable Corporate Directory (LDAP) contacts search"},
        {"loggingBox", "Logging"},
        {"enableBasicLogging", "Enable basic logging"},
        {"enableAdvancedLogging", "Enable advanced logging"},
        {"clearLogs", "Clear All Logs"},
        {"openLogFolder", "Open Folder"},
        {"teamTelephonyOptionsBox", "Team Telephony"},
        {"showTeamTelephonyWindow", "Show window"},
        {"teamTelephonyWindowAlwaysOnTop", "Set to be Always on Top"},
        {"openTeamTelephonyWindowWhenLineRings", "Open when a team member's line rings"},
        {"bringTeamTelephonyWindowToFrontWhenRings", "Bring to front when line rings"},
        {"closeTeamTelephonyWindow", "Always ask before closing the Team Telephony window"},
        {"playTeamTelephonyAlert", "Play alert when team member's line rings (only when window is open)"},
        {"teamTelephonyRingSignalLabel", "Use this sound as the default ring signal"},
        {"previewTeamTelephonyRingSignal", "Play"},
        {"teamTelephonyRingSelect", ""},
        {"deviceIdBox", "Device ID"},
        {"deviceId", ""},
        {"voicePlaybackBox", "Voice Playback"},
        {"playbackDeviceLabel", "Output Device:"},
        {"playbackSelect", ""},
        {"voiceRecordingBox", "Voice Recording"},
        {"recordingDeviceLabel", "Input Device:"},
        {"levelMicrophone", ""},
        {"TestMicrophone", "Test"},
        {"recordingSelect", ""},
        {"automaticGainControl", "Use Automatic Gain Control"},
        {"ringSignalBox", "Alert Signal"},
        {"ringDeviceLabel_3", "Ringing Device:"},
        {"ringDeviceSelect", ""},
        {"ringSignalLabel", "Use this sound as the default ring signal:"},
        {"previewRingSignal", "P&lay"},
        {"ringSignalSelect", ""},
        {"soundBox", "Sounds"},
        {"soundEventsWidget", ""},
        {"previewSoundEvent", "&Play"},
        {"videoCaptureBox", "Video Capture"},
        {"videoCaptureLabel", "&Capture Device:"},
        {"videoCaptureSelect", ""},
        {"videoSizeBox", "Video Size"},
        {"myRoomConfigBox", "My Room"},
        {"label1", "Dial-in Number"},
        {"label2", "Moderator PIN"},
        {"textDialInNumber", ""},
        {"textHostPin", ""},
        {"label3", "Conference ID"},
        {"label4", "Security PIN"},
        {"textPin1", ""},
        {"textPin2", ""},
        {"webCollab", "Web Collaboration"},
        {"ldap", "Corporate Directory (LDAP)"},
        {"credentialsLabel", ""},
        {"protocols", "Protocols"},
        {"groupDeviceManagement", "Device Management"},
        {"label", "Configuration URL"},
        {"textDMUrl", ""},
        {"ProxySettingsBox", "Proxy Settings"},
        {"proxyCautionUserText", "Please restart the application after changing the proxy settings below."},
        {"noProxy", "No proxy"},
        {"systemProxy", "Use system proxy settings"},
        {"tavoProxy", "Use client proxy settings"},
        {"proxyhostlabel", "Web Proxy Server"},
        {"proxyhostfield", ""},
        {"proxyportlabel", "Port"},
        {"proxyportfield", ""},
        {"secureproxyhostlabel", "Secure Web Proxy Server"},
        {"secureproxyhostfield", ""},
        {"secureproxyportlabel", "Port"},
        {"secureproxyportfield", ""},
        {"outlookBox", "Outlook"},
        {"enableOutlookSearch", "Enable Outlook contacts search"},
        {"enableOutlookCalendar", "Enable Outlook Calendar"},
        {"addinSettingsBox", "Add-in Settings"},
        {"enableAPIProvider", ""},
        {"apiAccessConfirmation", "Do not ask about incoming Add-in connection requests"},
        {"apiAcceptByDefault", "Accept incoming requests by default"},
        {"apiRejectByDefault", "Reject incoming requests by default"},
        {"manageAddinsBox", "Manage Add-ins"},
        {"restartInstructionText", "You need to restart your client for any changes made to take effect."},
        {"manageAddinsWidget", ""}};
    // The object name also names each row, so a failing row points straight at the missing
    // control.
    for (const auto& control : controls)
        QTest::newRow(control.first) << QString::fromLatin1(control.first) << QString::fromUtf8(control.second);
}

void TestPreferencesWindow::formHasEveryControl()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    // A session-less widget on page 0 still builds every control of the form, including those in
    // hidden groups and disabled tabs.
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 0, nullptr, nullptr);
    // findChild searches the whole widget tree recursively, so controls nested inside tabs and
    // group boxes are found.
    auto* control = widget.findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    // Selects, fields and lists have no fixed text; for them, existing is enough.
    if (text.isEmpty())
        return;
    // Buttons and labels expose "text"; group boxes have no such property and expose "title"
    // instead. For example, "confirmationsBox" reads its title "Confirmations".
    const QString shown = control->property("text").isValid() ? control->property("text").toString()
                                                              : control->property("title").toString();
    // Compared exactly, so the trailing space of "Enable click-to-call " and the mnemonic
    // ampersands in "P&lay" and "&Play" must match.
    QCOMPARE(shown, text);
}

void TestPreferencesWindow::teamTelephonyGroupFollowsItsPage_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("signed out") << false;
    QTest::newRow("alice, team telephony ready") << true;
}

void TestPreferencesWindow::teamTelephonyGroupFollowsItsPage()
{
    QFETCH(bool, signedIn);
    // An empty map keeps the demo configuration unchanged.
    Vyx::Sessions::SessionManagerBase* s = signedIn ? session({}) : nullptr;
    QVERIFY(!signedIn || s);
    // The group is expected when the session has the team-telephony holder and it reports itself
    // available.
    const bool ready = s && s->blfServiceHolder() && s->blfServiceHolder()->available();
    // Checks the fixture itself: signed out never has the service, and the demo session always
    // does.
    QCOMPARE(ready, signedIn);
    Widgets::PreferencesWidget widget(s, nullptr, {}, 0, nullptr, nullptr);
    // Only the team-telephony page reads and saves these boxes: the group
    // is offered with it alone.
    QCOMPARE(widget.form()->teamTelephonyOptionsBox->isHidden(), !ready);
    // The close-confirmation box is also enabled only when the service is ready, not merely shown.
    QCOMPARE(widget.form()->closeTeamTelephonyWindow->isEnabled(), ready);
}

void TestPreferencesWindow::okSavesOnceAndNotifiesOnce_data()
{
    // Repeated presses check that a second click on OK before the window goes away starts no
    // second save.
    QTest::addColumn<int>("presses");
    QTest::newRow("one press") << 1;
    QTest::newRow("two quick presses") << 2;
    QTest::newRow("five quick presses") << 5;
}

void TestPreferencesWindow::okSavesOnceAndNotifiesOnce()
{
    QFETCH(int, presses);
    QObject owner;
    Preferences::Watcher* watcher = Preferences::Watcher::create(&owner);
    QSignalSpy notified(watcher, &Preferences::Watcher::preferencesChanged);
    // A QPointer turns null once the window is deleted, so the test can tell when it has closed
    // and destroyed itself.
    QPointer<Dialogs::PreferencesWindow> window
        = Dialogs::PreferencesWindow::create(watcher, nullptr, nullptr, {}, 0, nullptr, false, Utils::WindowContext());
    auto* widget = window->findChild<Widgets::PreferencesWidget*>(QStringLiteral("preferencesWidget"));
    QVERIFY(widget);
    QSignalSpy saved(widget, &Widgets::PreferencesWidget::saveSettings);
    QSignalSpy cancelled(widget, &Widgets::PreferencesWidget::cancelSettings);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QPushButton* ok = window->okButton();
    // Stops clicking as soon as the window is gone, so no click is sent after the window has been
    // destroyed.
    for (int i = 0; i < presses && window; ++i)
        QTest::mouseClick(ok, Qt::LeftButton);
    // However many presses, exactly one save and no cancel.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(cancelled.count(), 0);
    // Nothing is heard while the clicks run, because the watcher's notification is queued for a
    // later turn of the event loop.
    QCOMPARE(notified.count(), 0);
    // QTRY spins the event loop until the queued notification arrives.
    QTRY_COMPARE(notified.count(), 1);
    QTRY_VERIFY(window.isNull());
    // Flushes any posted event still pending to show that no second notification was left queued.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(notified.count(), 1);
}

void TestPreferencesWindow::cancelAndCloseWriteNothing_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Cancel") << true;
    QTest::newRow("close of the window") << false;
}

// Both ways out send one cancel, no save, and leave the watcher silent; the window still destroys
// itself.
void TestPreferencesWindow::cancelAndCloseWriteNothing()
{
    QFETCH(bool, byButton);
    QObject owner;
    Preferences::Watcher* watcher = Preferences::Watcher::create(&owner);
    QSignalSpy notified(watcher, &Preferences::Watcher::preferencesChanged);
    QPointer<Dialogs::PreferencesWindow> window
        = Dialogs::PreferencesWindow::create(watcher, nullptr, nullptr, {}, 0, nullptr, false, Utils::WindowContext());
    auto* widget = window->findChild<Widgets::PreferencesWidget*>(QStringLiteral("preferencesWidget"));
    QSignalSpy saved(widget, &Widgets::PreferencesWidget::saveSettings);
    QSignalSpy cancelled(widget, &Widgets::PreferencesWidget::cancelSettings);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (byButton)
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    else
        window->close();
    QTRY_VERIFY(window.isNull());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(saved.count(), 0);
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(notified.count(), 0);
}

void TestPreferencesWindow::failedPageKeepsWindowOpen()
{
    QObject owner;
    Preferences::Watcher* watcher = Preferences::Watcher::create(&owner);
    QSignalSpy notified(watcher, &Preferences::Watcher::preferencesChanged);
    QPointer<Dialogs::PreferencesWindow> window
        = Dialogs::PreferencesWindow::create(watcher, nullptr, nullptr, {}, 0, nullptr, false, Utils::WindowContext());
    auto* widget = window->findChild<Widgets::PreferencesWidget*>(QStringLiteral("preferencesWidget"));
    // A page whose settings file cannot be written.
    bool failNext = true;
    // Uses owner as the context object, so the connection ends when owner is destroyed at the end
    // of the test.
    connect(widget, &Widgets::PreferencesWidget::saveSettings, &owner, [widget, &failNext] {
        // Reporting a failure from within saveSettings is how a page tells the window its store
        // could not be written.
        if (failNext)
            widget->saveFailed(QStringLiteral("Proxy"));
    });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    // The window survives a failed save and stays visible, so the user can try again.
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The status label names the failed page; its text is printed if the check fails.
    QVERIFY2(window->statusLabel()->text().contains(QStringLiteral("Proxy")),
             qPrintable(window->statusLabel()->text()));
    // The General and Logging pages wrote theirs: the listeners re-read.
    QTRY_COMPARE(notified.count(), 1);
    // The second try writes: the window closes.
    failNext = false;
    // The count is taken again because the first attempt has already produced one notification.
    const int before = notified.count();
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    // A save without failure closes and destroys the window and gives one more notification.
    QTRY_VERIFY(window.isNull());
    QTRY_COMPARE(notified.count(), before + 1);
}

void TestPreferencesWindow::unwritableSettingsFolderKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("full disk") << true;
}

void TestPreferencesWindow::unwritableSettingsFolderKeepsTheOldFile()
{
    QFETCH(bool, full);
    // A 64 KiB disk gives a settings folder that can be filled or made read-only; machines that
    // refuse the mount skip the test.
    TestSupport::SmallDisk disk(64 * 1024);
    if (!disk.isMounted())
        QSKIP("this machine allows no mount");
    // The current user settings folder is kept so it can be restored at the end.
    const QString folder = Vyx::Settings::path(Vyx::Settings::User);
    Vyx::Settings::setPath(Vyx::Settings::User, disk.path());
    {
        Vyx::Settings settings(Vyx::Settings::User);
        settings.setValue(QStringLiteral("settings/confirmations/deleteChatRoom"), true);
        // Writes a first file that the failed save must leave byte for byte.
        QVERIFY(settings.save());
    }
    QFile file(Vyx::Settings::filePath(Vyx::Settings::User));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The full-disk row fills the free space; the other row makes the folder read-only, which must
    // succeed for the row to mean anything.
    if (full)
        disk.fill();
    else
        QVERIFY(disk.makeReadOnly());

    QObject owner;
    Preferences::Watcher* watcher = Preferences::Watcher::create(&owner);
    QSignalSpy notified(watcher, &Preferences::Watcher::preferencesChanged);
    QPointer<Dialogs::PreferencesWindow> window
        = Dialogs::PreferencesWindow::create(watcher, nullptr, nullptr, {}, 0, nullptr, false, Utils::WindowContext());
    auto* widget = window->findChild<Widgets::PreferencesWidget*>(QStringLiteral("preferencesWidget"));
    // A page that writes a long value, as a page writes its keys.
    connect(widget, &Widgets::PreferencesWidget::saveSettings, &owner, [widget] {
        Vyx::Settings settings(Vyx::Settings::User);
        settings.setValue(QStringLiteral("settings/confirmations/deleteChatRoom"), false);
        // 128 KiB of padding is twice the whole 64 KiB disk, so the save cannot fit even if
        // filling left some room.
        settings.setValue(QStringLiteral("settings/padding"), QString(128 * 1024, QLatin1Char('x')));
        // save() reports failure, and the page passes that on to the window by name.
        if (!settings.save())
            widget->saveFailed(QStringLiteral("General"));
    });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    QVERIFY(window && window->isVisible());
    QVERIFY2(window->statusLabel()->text().contains(QStringLiteral("General")),
             qPrintable(window->statusLabel()->text()));
    // The failed page wrote nothing; the pages of the other stores did
    // write theirs, and the listeners are told of those.
    QTRY_COMPARE(notified.count(), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The settings file is unchanged, so a failed save did not truncate or partly overwrite it.
    QCOMPARE(file.readAll(), before);
    file.close();
    // Deleted by hand because after a failed save the window stays open and would otherwise
    // outlive the test.
    delete window.data();
    // Restores the saved path so later tests use the normal user folder.
    Vyx::Settings::setPath(Vyx::Settings::User, folder);
}

void TestPreferencesWindow::okButtonEnabledBeforeAnyEdit()
{
    // The window is never shown or closed here, so unique_ptr owns it and deletes it at the end of
    // the test; the watcher is null.
    std::unique_ptr<Dialogs::PreferencesWindow> window(
        Dialogs::PreferencesWindow::create(nullptr, nullptr, nullptr, {}, 0, nullptr, false, Utils::WindowContext()));
    // OK is enabled from the start, with no edit needed first.
    QVERIFY(window->okButton()->isEnabled());
    QCOMPARE(window->okButton()->text(), QStringLiteral("OK"));
    QCOMPARE(window->cancelButton()->text(), QStringLiteral("Cancel"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(window->objectName(), QStringLiteral("preferencesWindow"));
    // Help opens the page of the current tab; without a session, Proxy.
    QCOMPARE(window->helpContext(), QStringLiteral("Proxy"));
}

void TestPreferencesWindow::textsFollowTheLanguage()
{
    // The application name is substituted into the API provider checkbox text, as the check below
    // shows.
    QCoreApplication::setApplicationName(QStringLiteral("Telvano Test"));
    std::unique_ptr<Dialogs::PreferencesWindow> window(
        Dialogs::PreferencesWindow::create(nullptr, nullptr, nullptr, {}, 0, nullptr, false, Utils::WindowContext()));
    auto* widget = window->findChild<Widgets::PreferencesWidget*>(QStringLiteral("preferencesWidget"));
    QCOMPARE(widget->form()->enableAPIProvider->text(),
             QStringLiteral("Allow 3rd party applications to access Telvano Test"));
    QSignalSpy changed(widget, &Widgets::PreferencesWidget::languageChanged);
    BracketTranslator translator;
    // Installing a translator posts a language-change event to every widget; the text updates only
    // after the event loop delivers it, hence QTRY below.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(widget->form()->autoSignin->text(), QStringLiteral("[Sign in automatically]"));
    // The first tab is the general tab, so its bracketed title shows that tab texts are
    // retranslated too.
    QCOMPARE(widget->form()->preferencesTabs->tabText(0), QStringLiteral("[General]"));
    // Brackets wrap the whole translated text with %1 still in it, and the application name is
    // filled in afterwards, giving "[Allow ... Telvano Test]".
    QCOMPARE(widget->form()->enableAPIProvider->text(),
             QStringLiteral("[Allow 3rd party applications to access %1]").arg(QStringLiteral("Telvano Test")));
    QCOMPARE(window->okButton()->text(), QStringLiteral("[OK]"));
    QCOMPARE(window->cancelButton()->text(), QStringLiteral("[Cancel]"));
    QCOMPARE(window->windowTitle(), QStringLiteral("[Preferences]"));
    // Removing the translator sends another language change, and every text returns to its source.
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(window->okButton()->text(), QStringLiteral("OK"));
    QCOMPARE(widget->form()->autoSignin->text(), QStringLiteral("Sign in automatically"));
}

void TestPreferencesWindow::soundListFitsItsEvents()
{
    Widgets::PreferencesWidget widget(nullptr, nullptr, {}, 0, nullptr, nullptr);
    // Item 0 is set to 10 points so the expected row height does not depend on the platform's
    // default font.
    QListWidget* sounds = widget.form()->soundEventsWidget;
    QFont font = sounds->item(0)->font();
    font.setPointSize(10);
    sounds->item(0)->setFont(font);
    // The resize and show make the widget lay out again, so the list recomputes its height.
    widget.resize(600, 560);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Two events of 13 + 5 pixels and 3 more on a screen taller than 600
    // pixels; the form's 75 otherwise.
    const bool tall = QGuiApplication::primaryScreen()->availableGeometry().height() > 600;
    // At 10 points each event takes 18 pixels, so the height is 2 × 18 + 3 = 39; minimum and
    // maximum are set to the same value, fixing the height.
    QTRY_COMPARE(sounds->maximumHeight(), tall ? 2 * 18 + 3 : 75);
    QCOMPARE(sounds->minimumHeight(), tall ? 2 * 18 + 3 : 75);
    if (tall) {
        // At 20 points the row grows to 25 pixels, giving 2 × 25 + 3 = 53, so the height follows
        // the font rather than staying fixed.
        font.setPointSize(20);
        sounds->item(0)->setFont(font);
        widget.resize(610, 570);
        QTRY_COMPARE(sounds->maximumHeight(), 2 * 25 + 3);
    }
}

// QTEST_MAIN builds a full QApplication, which the widgets and windows here need.
QTEST_MAIN(TestPreferencesWindow)
#include "tst_preferences_window.moc"
