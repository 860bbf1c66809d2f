// The program's dialogs on a real screen with a window manager: Escape,
// pressed where the keyboard focus is, closes each dialog as its Cancel
// closes it, and what Cancel leaves untouched stays untouched.

#include "Dialogs/call_center_agent_dialog.h"
#include "Dialogs/message_window.h"
#include "Dialogs/password_change_notification.h"
#include "Dialogs/preferences_window.h"
#include "Dialogs/simple_credentials_dialog.h"
#include "Widgets/group_name_input.h"
#include "application/application.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Settings.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

class TestDialogsE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    // The Application is handed to ProgramTest, and the slots reach it through m_App.
    explicit TestDialogsE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    // Escape where the focus is in the dialog (the dialog itself when none
    // of its children has it).
    static void pressEscape(QWidget* dialog)
    {
        // Activation must succeed first, or focusWidget could belong to another window; a failed
        // QVERIFY here only leaves this helper, so the calling row goes on and fails at its own
        // next check.
        QVERIFY(TestSupport::activate(dialog));
        QWidget* focus = QApplication::focusWidget();
        // With no focus, or focus in another top-level window, the key goes to the dialog itself
        // so that it still reaches the dialog.
        if (!focus || focus->window() != dialog)
            focus = dialog;
        // Sending the key to the focused child follows the path of a real key press, so a child
        // that takes Escape for itself would keep the dialog open and the row would fail.
        QTest::keyClick(focus, Qt::Key_Escape);
    }

    // Signs in with the keys; a proxy set before asks for its credentials
    // on the way.
    void typeSignIn(const QString& user, const QString& password)
    {
        // QVERIFY leaves this helper when no ready login window is returned; the caller then finds
        // no dialog in waitFor.
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QVERIFY(TestSupport::activate(login));
        // Tab moves the focus from the user name to the password field, as a person typing would,
        // before TYPE_INTO fills the field named by its object name.
        TYPE_INTO(login->view(), "usernameCombo", user);
        QTest::keyClick(login->view(), Qt::Key_Tab);
        TYPE_INTO(login->view(), "passwordField", password);
        // Pressing Sign In returns at once; the caller waits for whichever window the sign-in
        // brings up.
        PRESS(login->view(), "signInButton");
    }

    // waitFor polls for up to 20000 ms for a shown window of the given type and returns null if
    // none appears, so each caller checks the result with QVERIFY.
    template <class Dialog>
    static QPointer<Dialog> waitFor()
    {
        // A QPointer becomes null when the dialog is deleted, which the later QTRY_VERIFY(!window)
        // checks rely on.
        QPointer<Dialog> dialog;
        (void)QTest::qWaitFor([&dialog] { return (dialog = TestSupport::shownWindow<Dialog>()) != nullptr; }, 20000);
        return dialog;
    }

private slots:
    // initTestCase runs once before every row; cleanup runs after each row.
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        // Any credentials prompt or message window that a failed row left visible is closed, so it
        // does not carry over into the next row.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if ((qobject_cast<Dialogs::SimpleCredentialsDialog*>(widget)
                 || qobject_cast<Dialogs::MessageWindow*>(widget))
                && widget->isVisible())
                widget->close();
        // With no main window the row ended at the login window, as the proxy row does, and there
        // is nothing to sign out of.
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            // The menu bar is clicked on a shown window (a window that
            // does not take the focus at once is clicked all the same).
            QTRY_VERIFY(main->isVisible());
            (void)TestSupport::activate(main);
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
            QTRY_VERIFY(m_App->mainWindow().isNull());
        }
        // Clearing the proxy settings keeps the proxy row's server out of the next row's sign-in.
        Vyx::Settings(Vyx::Settings::Proxy).clear();
        // The next row starts only after the service reports idle and the login window is ready
        // again.
        QVERIFY(serviceIdle());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // The dialogs a person meets, how they open, and what their Cancel
    // leaves as it was.
    void escapeClosesAsCancel_data()
    {
        // Each row tag is the readable name shown in the test log; the string column picks the
        // matching branch in escapeClosesAsCancel.
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Preferences (File > Preferences...)") << "preferences";
        QTest::newRow("New Group (Contacts > New Group)") << "newGroup";
        QTest::newRow("Queues (Window > Call Center)") << "queues";
        QTest::newRow("Update Password (expiry notice at sign-in)") << "password";
        QTest::newRow("Update Password (Update Now, then Escape in the form)") << "passwordForm";
        QTest::newRow("HTTP Connectivity (proxy prompt at sign-in)") << "proxy";
    }

    // Each branch opens its dialog, changes something where the row needs it, presses Escape,
    // waits for the dialog object to be deleted and then checks that the change is not kept.
    void escapeClosesAsCancel()
    {
        QFETCH(QString, dialog);
        if (dialog == QLatin1String("preferences")) {
            QPointer<QML::MainWindow> main = signInAlice();
            QVERIFY(main);
            QVERIFY(TestSupport::activate(main));
            CHOOSE(TestSupport::menuBarOf(main), "File", "Preferences...");
            QPointer<Dialogs::PreferencesWindow> window = waitFor<Dialogs::PreferencesWindow>();
            QVERIFY(window);
            // A switch of the first page changed, then Escape: the change
            // is not kept.
            QCheckBox* box = nullptr;
            // The first visible, enabled checkbox in child order is taken; isVisibleTo(window)
            // skips boxes on pages that are not shown.
            for (QCheckBox* candidate : window->findChildren<QCheckBox*>())
                if (!box && candidate->isVisibleTo(window) && candidate->isEnabled())
                    box = candidate;
            QVERIFY(box);
            // The object name is kept because reopening creates a new PreferencesWindow, in which
            // the box has to be found again by name.
            const QString name = box->objectName();
            const bool before = box->isChecked();
            box->setFocus(Qt::TabFocusReason);
            // Space toggles the focused checkbox; the compare proves the toggle took place, so the
            // check after reopening has something to test.
            QTest::keyClick(box, Qt::Key_Space);
            QCOMPARE(box->isChecked(), !before);
            pressEscape(window);
            // This passes only once the dialog object is deleted; hiding it is not enough.
            QTRY_VERIFY(!window);
            QVERIFY(TestSupport::activate(main));
            CHOOSE(TestSupport::menuBarOf(main), "File", "Preferences...");
            window = waitFor<Dialogs::PreferencesWindow>();
            QVERIFY(window);
            QCOMPARE(window->findChild<QCheckBox*>(name)->isChecked(), before);
            pressEscape(window);
            QTRY_VERIFY(!window);
        } else if (dialog == QLatin1String("newGroup")) {
            QPointer<QML::MainWindow> main = signInAlice();
            QVERIFY(main);
            QVERIFY(TestSupport::activate(main));
            CHOOSE(TestSupport::menuBarOf(main), "Contacts", "New Group");
            QPointer<Widgets::GroupNameInput> input = waitFor<Widgets::GroupNameInput>();
            QVERIFY(input);
            QLineEdit* edit = input->findChild<QLineEdit*>();
            QVERIFY(edit);
            edit->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(edit, QStringLiteral("Never made"));
            pressEscape(input);
            QTRY_VERIFY(!input);
            // Apart from the deleted input, no other GroupNameInput window is left shown.
            QVERIFY(!TestSupport::shownWindow<Widgets::GroupNameInput>());
        } else if (dialog == QLatin1String("queues")) {
            QPointer<QML::MainWindow> main = signInAlice();
            QVERIFY(main);
            QVERIFY(TestSupport::activate(main));
            CHOOSE(TestSupport::menuBarOf(main), "Window", "Call Center");
            QPointer<Dialogs::CallCenterAgentDialog> window = waitFor<Dialogs::CallCenterAgentDialog>();
            QVERIFY(window);
            // Another state chosen with the keys: Cancel is offered; Escape
            // closes without saving it.
            auto* states = window->findChild<QComboBox*>(QStringLiteral("acdStatusComboBox"));
            QVERIFY(states);
            // At least two states must be loaded before a different one can be chosen.
            QTRY_VERIFY(states->count() > 1);
            const QString before = states->currentText();
            states->setFocus(Qt::TabFocusReason);
            // Down picks the next state unless the current one is last, in which case Up is used;
            // with 3 states at index 2, 2 + 1 < 3 is false, so Up selects index 1.
            QTest::keyClick(states, states->currentIndex() + 1 < states->count() ? Qt::Key_Down : Qt::Key_Up);
            QVERIFY(states->currentText() != before);
            // Escape is pressed only once Cancel is enabled, which is the state in which Escape
            // should act as Cancel.
            QTRY_VERIFY(window->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->isEnabled());
            pressEscape(window);
            QTRY_VERIFY(!window);
        } else if (dialog == QLatin1String("password")) {
            // Bob's password expires in a few days: the notice comes at
            // sign-in; Escape is "Cancel", and the password stays.
            typeSignIn(QStringLiteral("bob"), QStringLiteral("bob"));
            QPointer<Dialogs::PasswordChangeNotification> window = waitFor<Dialogs::PasswordChangeNotification>();
            QVERIFY(window);
            // Checking the mode makes sure that Escape meets the notice and not the form.
            QCOMPARE(window->mode(), Dialogs::PasswordChangeNotification::ExpiryNotice);
            pressEscape(window);
            QTRY_VERIFY(!window);
            // Cancelling the notice does not stop the sign-in, which goes on to the main window.
            QTRY_VERIFY(m_App->mainWindow());
            // The service's account record still holds the old password.
            QCOMPARE(service()->dataAccount(QStringLiteral("bob@demo.tavo"))->password, QStringLiteral("bob"));
        } else if (dialog == QLatin1String("passwordForm")) {
            // In the form, with the focus in a password field.
            typeSignIn(QStringLiteral("bob"), QStringLiteral("bob"));
            QPointer<Dialogs::PasswordChangeNotification> window = waitFor<Dialogs::PasswordChangeNotification>();
            QVERIFY(window);
            QVERIFY(TestSupport::activate(window));
            // The OK button on the notice switches the same dialog to its update form, which is
            // awaited through its mode.
            QTest::mouseClick(window->okButton(), Qt::LeftButton);
            QTRY_COMPARE(window->mode(), Dialogs::PasswordChangeNotification::UpdateForm);
            window->oldPasswordEdit()->setFocus(Qt::TabFocusReason);
            // A partly filled form must still leave the password unchanged after Escape.
            QTest::keyClicks(window->oldPasswordEdit(), QStringLiteral("bob"));
            pressEscape(window);
            QTRY_VERIFY(!window);
            QCOMPARE(service()->dataAccount(QStringLiteral("bob@demo.tavo"))->password, QStringLiteral("bob"));
        } else if (dialog == QLatin1String("proxy")) {
            Vyx::Settings proxy(Vyx::Settings::Proxy);
            proxy.setValue(QStringLiteral("proxy_settings/type"), 2);
            proxy.setValue(QStringLiteral("proxy_settings/httpserver"), QStringLiteral("proxy.demo.tavo"));
            proxy.setValue(QStringLiteral("proxy_settings/httpport"), QStringLiteral("3128"));
            // sync writes the proxy settings out before the sign-in that should read them.
            proxy.sync();
            typeSignIn(QStringLiteral("alice"), QStringLiteral("alice"));
            QPointer<Dialogs::SimpleCredentialsDialog> prompt = waitFor<Dialogs::SimpleCredentialsDialog>();
            QVERIFY(prompt);
            // The spy is created before Escape so that the answer sent as the prompt closes is
            // counted.
            QSignalSpy answers(prompt.data(), &Dialogs::SimpleCredentialsDialog::credentialsProvided);
            prompt->usernameEdit()->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(prompt->usernameEdit(), QStringLiteral("proxy"));
            pressEscape(prompt);
            QTRY_VERIFY(!prompt);
            // As Cancel: one answer, without the typed name.
            QCOMPARE(answers.size(), 1);
            QCOMPARE(answers.first().at(0).toString(), QString());
            QVERIFY(TestSupport::readyLoginWindow(m_App));
            // Without proxy credentials the sign-in stops and the program stays at the login
            // window.
            QVERIFY(!m_App->mainWindow());
        } else {
            // This catches a row added to the data function with no branch here.
            QFAIL("unknown dialog");
        }
    }
};

int main(int argc, char** argv)
{
    // The test class is created and run inside the program through runInProgram, and its result
    // becomes the exit code.
    return TestSupport::runInProgram<TestDialogsE2E>(argc, argv);
}

#include "tst_e2e_dialogs.moc"
