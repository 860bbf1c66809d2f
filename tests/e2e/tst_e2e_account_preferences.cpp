// The Credentials and Team Telephony pages of the Preferences window in the
// running program, as a person uses them: Ctrl+, on the main window, the tab
// clicked in the tab bar, the web-collaboration account and the My Room
// PINs typed, Save and OK pressed; after signing out and in again the page
// shows what was kept and My Room > Copy Invitation carries the own dial-in
// number and PIN. Unchecking "Always ask before closing the Team
// Telephony window" and OK: Ctrl+W on the team-telephony window hides it
// without a question. A web-collaboration account the service does not
// accept shows its banner until the right one is typed on the page.

#include "Dialogs/preferences_window.h"
#include "Dialogs/team_telephony_close_dialog.h"
#include "Widgets/Preferences/credential_widget.h"
#include "Widgets/Preferences/credentials_handler.h"
#include "application/application.h"
#include "application/application_commands.h"
#include "application/program.h"
#include "libqml/components/blf_window/blf_window.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "Models/Banners/error_info_model.h"

#include "e2e_sign_in.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Settings.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

class TestAccountPreferencesE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestAccountPreferencesE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    static void clickTab(QWidget* window, const QString& objectName)
    {
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("preferencesTabs"));
        QVERIFY(tabs);
        const int index = tabs->indexOf(tabs->findChild<QWidget*>(objectName));
        QVERIFY(index >= 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), index);
    }

    static void typeOver(QLineEdit* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    QPointer<Dialogs::PreferencesWindow> openPreferences(QML::MainWindow* main)
    {
        QPointer<Dialogs::PreferencesWindow> window;
        if (!TestSupport::activate(main))
            return window;
        QTest::keyClick(main, Qt::Key_Comma, Qt::ControlModifier);
        // A window that never shows is returned as null for the caller to report.
        (void)QTest::qWaitFor([&window, this] { return (window = shownPreferences()) != nullptr; });
        return window;
    }

    void signOut(QML::MainWindow* main)
    {
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        QTRY_VERIFY(!m_App->client()->currentSession());
    }

    static Dialogs::TeamTelephonyCloseDialog* shownCloseQuestion()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<Dialogs::TeamTelephonyCloseDialog*>(w); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        if (Dialogs::TeamTelephonyCloseDialog* dialog = shownCloseQuestion())
            dialog->close();
        if (QPointer<Dialogs::PreferencesWindow> window = m_App->commands()->preferencesWindow()) {
            window->close();
            QTRY_VERIFY(window.isNull());
        }
        if (QPointer<QML::MainWindow> main = m_App->mainWindow())
            signOut(main);
    }

    // The My Room banner's line, when a view of the window shows it.
    static bool myRoomAudioWarningShown(QWidget* window)
    {
        for (QQuickWidget* view : window->findChildren<QQuickWidget*>()) {
            QQuickItem* root = view->rootObject();
            QQuickItem* line
                = root ? TestSupport::findVisualChild(root, QStringLiteral("warningMyRoomAudio")) : nullptr;
            if (view->isVisible() && line && line->isVisible())
                return true;
        }
        return false;
    }

    // Alice's own room without a dial-in number: the room's window says the
    // audio conference information is missing, until she gives it in the
    // preferences; the line goes as soon as she presses OK.
    void myRoomBannerGoesOnceTheConferenceInformationIsGiven()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("security/myRoomDialInNumber"));
        QTRY_VERIFY(main->isMyRoomReady());
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "Conversations", "My Room");
        QPointer<QML::CommunicationsWindow> room;
        QTRY_VERIFY((room = TestSupport::shownWindow<QML::CommunicationsWindow>()));
        QTRY_VERIFY(myRoomAudioWarningShown(room));

        // File > Preferences... of the room's window.
        QVERIFY(TestSupport::activate(room));
        CHOOSE(TestSupport::menuBarOf(room), "File", "Preferences...");
        QPointer<Dialogs::PreferencesWindow> window;
        QTRY_VERIFY((window = shownPreferences()));
        clickTab(window, QStringLiteral("credentialsTab"));
        typeOver(window->findChild<QLineEdit*>(QStringLiteral("textDialInNumber")), QStringLiteral("+1 555 0100"));
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
        QTRY_VERIFY(!myRoomAudioWarningShown(room));

        // Emptied again, the line comes back.
        QVERIFY(TestSupport::activate(room));
        CHOOSE(TestSupport::menuBarOf(room), "File", "Preferences...");
        QTRY_VERIFY((window = shownPreferences()));
        clickTab(window, QStringLiteral("credentialsTab"));
        typeOver(window->findChild<QLineEdit*>(QStringLiteral("textDialInNumber")), QString());
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
        QTRY_VERIFY(myRoomAudioWarningShown(room));
    }

    void webCollaborationAndPinsKeptOverSignIn()
    {
        const QString password = QStringLiteral("webE2e-Secret-42");
        TestSupport::LogCapture log;
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<Dialogs::PreferencesWindow> window = openPreferences(main);
        QVERIFY(window);
        clickTab(window, QStringLiteral("credentialsTab"));
        auto* handler = window->findChild<Preferences::CredentialsHandler*>();
        QVERIFY(handler);
        Preferences::Widgets::CredentialWidget* web = handler->widgetOf(4);
        QVERIFY(web && web->isVisible());
        typeOver(web->usernameField(), QStringLiteral("alice.web"));
        typeOver(web->passwordField(), password);
        QVERIFY(web->saveButton()->isEnabled());
        QTest::mouseClick(web->saveButton(), Qt::LeftButton);
        typeOver(window->findChild<QLineEdit*>(QStringLiteral("textDialInNumber")), QStringLiteral("+49 30 1234"));
        typeOver(window->findChild<QLineEdit*>(QStringLiteral("textHostPin")), QStringLiteral("97531"));
        typeOver(window->findChild<QLineEdit*>(QStringLiteral("textPin1")), QStringLiteral("13579"));
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());

        signOut(main);
        main = signInAlice();
        QVERIFY(main);
        window = openPreferences(main);
        QVERIFY(window);
        clickTab(window, QStringLiteral("credentialsTab"));
        handler = window->findChild<Preferences::CredentialsHandler*>();
        QVERIFY(handler && handler->widgetOf(4));
        QCOMPARE(handler->widgetOf(4)->usernameField()->text(), QStringLiteral("alice.web"));
        QCOMPARE(handler->widgetOf(4)->passwordField()->text(), password);
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("textHostPin"))->text(), QStringLiteral("97531"));
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("textPin1"))->text(), QStringLiteral("13579"));
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());

        // The own dial-in number and PIN 1 go into the My Room invitation;
        // the host PIN stays the host's.
        QTRY_VERIFY(main->isMyRoomReady());
        QVERIFY(TestSupport::activate(main));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        CHOOSE_SUB(TestSupport::menuBarOf(main), "Conversations", "My Room Invitations", "Copy My Room Invitation");
        QTRY_VERIFY2(
            QGuiApplication::clipboard()->text().endsWith(QLatin1String("Audio Only: +49 30 1234,4711#,13579#")),
            qPrintable(QGuiApplication::clipboard()->text()));
        QVERIFY(!QGuiApplication::clipboard()->text().contains(QLatin1String("97531")));
        log.stop();
        for (const QString& message : log.messages())
            QVERIFY2(!message.contains(password), "the password reached the log");
    }

    // The service's web-collaboration account differs from the one kept:
    // the main window's banner says so at sign-in; typed on the Credentials
    // page, OK, signed in again: the banner stays away.
    void webCollaborationRefusedUntilTheAccountIsSet()
    {
        Vyx::Service::Account* account = service()->dataAccount(QStringLiteral("alice@demo.tavo"));
        QVERIFY(account);
        account->webCollaboration = {{QStringLiteral("user"), QStringLiteral("alice.collab")},
                                     {QStringLiteral("password"), QStringLiteral("collabRight-5")}};
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_VERIFY(main->errorInfoModel()
                    && main->errorInfoModel()->kinds().contains(Models::ErrorInfoModel::DesktopShare));
        QTRY_COMPARE(
            TestSupport::findItem(main->view(), QStringLiteral("errorInfoTitle0"))
                ? TestSupport::findItem(main->view(), QStringLiteral("errorInfoTitle0"))->property("text").toString()
                : QString(),
            QStringLiteral("Desktop share credential error"));

        QPointer<Dialogs::PreferencesWindow> window = openPreferences(main);
        QVERIFY(window);
        clickTab(window, QStringLiteral("credentialsTab"));
        auto* handler = window->findChild<Preferences::CredentialsHandler*>();
        QVERIFY(handler);
        Preferences::Widgets::CredentialWidget* web = handler->widgetOf(4);
        QVERIFY(web && web->isVisible());
        typeOver(web->usernameField(), QStringLiteral("alice.collab"));
        typeOver(web->passwordField(), QStringLiteral("collabRight-5"));
        QTest::mouseClick(web->saveButton(), Qt::LeftButton);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());

        signOut(main);
        main = signInAlice();
        QVERIFY(main);
        QVERIFY(serviceIdle());
        QTRY_VERIFY(main->errorInfoModel());
        QVERIFY(!main->errorInfoModel()->kinds().contains(Models::ErrorInfoModel::DesktopShare));
        account = service()->dataAccount(QStringLiteral("alice@demo.tavo"));
        QVERIFY(account);
        account->webCollaboration.clear();
    }

    void closeQuestionSwitchedOff()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_VERIFY(main->blfWindow() && main->blfWindow()->isVisible());
        QPointer<Dialogs::PreferencesWindow> window = openPreferences(main);
        QVERIFY(window);
        auto* ask = window->findChild<QCheckBox*>(QStringLiteral("closeTeamTelephonyWindow"));
        QVERIFY(ask && ask->isVisible() && ask->isEnabled());
        QVERIFY(ask->isChecked());
        QTest::mouseClick(ask, Qt::LeftButton, {}, QPoint(8, ask->height() / 2));
        QVERIFY(!ask->isChecked());
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());

        QML::BlfWindow* lines = main->blfWindow();
        QVERIFY(TestSupport::activate(lines));
        QTest::keyClick(lines->view(), Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!lines->isVisible());
        QVERIFY(!shownCloseQuestion());
        // Asked again for the next user of this profile.
        Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/closeTeamTelephonyWindow"), true);
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestAccountPreferencesE2E>(argc, argv);
}
#include "tst_e2e_account_preferences.moc"
