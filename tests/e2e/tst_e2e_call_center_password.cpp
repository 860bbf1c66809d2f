// The password change and the call-centre window in the running program,
// pressed as a person does: bob's expiry notice, Update Now, the new password
// typed twice, Update, and the window closed while the change is under way:
// the confirmed change is still stored, and the next sign-in from the login
// window needs no typing. Alice opens Window > Call Center, chooses
// "Unavailable: Lunch" and Out for "Support", Save: her second client shows
// the same; bob, a basic agent, sees only Close.

#include "Dialogs/call_center_agent_dialog.h"
#include "Dialogs/password_change_notification.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Client.h>
#include <Vyx/Service/Areas/CallCenterArea.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Services/CallCenter/AgentHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestCallCenterPasswordE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    // Passes the application to ProgramTest, which supplies m_App, m_Bob, service(), play() and
    // signInAlice() to the slots below.
    explicit TestCallCenterPasswordE2e(Application* app)
        : ProgramTest(app)
    {}

private:
    template <typename T>
    static T* shown()
    {
        // Returns the first visible top-level widget of type T, in topLevelWidgets() order. Hidden
        // ones are skipped, so a dialog that was closed but not yet deleted is not returned. If
        // none is shown, the result is nullptr and QTRY_VERIFY keeps polling.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<T*>(w))
                if (window->isVisible())
                    return window;
        return nullptr;
    }

    static void typeInto(QLineEdit* edit, const QString& text)
    {
        // The click gives the field focus. selectAll() then makes the typed text replace the old
        // contents: a field holding "x" ends as "bob", not "xbob".
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Returns an empty string when the click was made, otherwise the first obstacle found, which
    // callers pass to QVERIFY2. A click on a hidden or disabled button would otherwise pass
    // silently and do nothing.
    static QString press(QWidget* button)
    {
        if (!button)
            return QStringLiteral("no button");
        if (!button->isVisible())
            return QStringLiteral("the button is not on screen");
        if (!button->isEnabled())
            return QStringLiteral("the button is disabled");
        QTest::mouseClick(button, Qt::LeftButton);
        return QString();
    }

    // Opens the combo box with a click and takes the item of that text from
    // its list.
    static QString chooseInCombo(QComboBox* box, const QString& text)
    {
        if (!box || !box->isVisible() || !box->isEnabled())
            return QStringLiteral("the box is not on screen");
        // The item is looked up before the list is opened, so a missing item returns without
        // leaving a popup open.
        const int index = box->findText(text);
        if (index < 0)
            return QStringLiteral("no item ") + text;
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView* list = box->view();
        // The list gets up to 5 s to show. The walk below is capped at count() presses, so it ends
        // even if the current row stops moving.
        if (!QTest::qWaitFor([list] { return list->isVisible(); }, 5000))
            return QStringLiteral("the list did not open");
        // The open list takes no click for a moment after it opens: the
        // arrow keys walk to the item (over separators), Return takes it.
        for (int step = 0; step < box->count() && list->currentIndex().row() != index; ++step)
            QTest::keyClick(list, list->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
        // For example, with the current row 0 and the target at 2, two Down presses come before
        // Return. If the walk falls short, the check below reports "chose" and the text actually
        // taken.
        QTest::keyClick(list, Qt::Key_Return);
        if (!QTest::qWaitFor([list] { return !list->isVisible(); }, 5000))
            return QStringLiteral("the list did not close");
        return box->currentText() == text ? QString() : QStringLiteral("chose ") + box->currentText();
    }

    // Does nothing when there is no main window, so cleanup after a test that never signed in, or
    // already signed out, does not fail.
    void signOut()
    {
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        if (!main)
            return;
        // The spy exists before Sign Out is chosen, so the sessionClosed emission cannot be
        // missed. Exactly one is expected.
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        QTRY_VERIFY(main->isVisible());
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_COMPARE(closed.count(), 1);
    }

    // Returns a null pointer if the main window cannot be activated, if the menu choice fails (its
    // reason goes to the warning log), or if no dialog is shown within 10 s. Being a QPointer, it
    // also turns null once the dialog is deleted.
    QPointer<Dialogs::CallCenterAgentDialog> openCallCenter(QML::MainWindow* main)
    {
        QPointer<Dialogs::CallCenterAgentDialog> dialog;
        if (!TestSupport::activate(main))
            return dialog;
        const QString chosen = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("Window"),
                                                            QStringLiteral("Call Center"));
        if (!chosen.isEmpty()) {
            qWarning() << chosen;
            return dialog;
        }
        (void)QTest::qWaitFor([&dialog] { return (dialog = shown<Dialogs::CallCenterAgentDialog>()) != nullptr; },
                              10000);
        return dialog;
    }

private slots:
    // Runs once before all tests. Every test starts from a ready login window.
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // Runs after every test. The service must be idle before bob's demo account is reset. Password
    // "bob" and 5 expiry days let the next signInByKeys(…, "bob", "bob") succeed and show the
    // expiry notice again. Dropping m_Bob signs out any second client.
    void cleanup()
    {
        signOut();
        QVERIFY(serviceIdle());
        if (Vyx::Service::Account* bob = service()->dataAccount(QStringLiteral("bob@demo.tavo"))) {
            bob->password = QStringLiteral("bob");
            bob->passwordExpiryDays = 5;
        }
        m_Bob.reset();
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // Bob's notice, Update Now, the new password twice, Update, and the
    // window closed at once: the service's later confirmation is stored,
    // and the login window then signs bob in with it untouched.
    void bobChangesPasswordAndClosesWhileSending()
    {
        // Capture starts before sign-in, so every record up to the second sign-in is searched for
        // the new password.
        TestSupport::LogCapture log;
        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, "bob", "bob");
        QVERIFY(main);
        QPointer<Dialogs::PasswordChangeNotification> window;
        // The notice appears because bob's account has a password expiry set. The same button
        // reads "Update Now" first and "Update" after the fields are shown.
        QTRY_VERIFY((window = shown<Dialogs::PasswordChangeNotification>()));
        QCOMPARE(window->okButton()->text(), QStringLiteral("Update Now"));
        QVERIFY2(press(window->okButton()).isEmpty(), "Update Now");
        // One click, then a second only if the box is still unchecked. This leaves it checked
        // whatever its first state, so the new password is remembered for the later sign-in.
        QTest::mouseClick(window->rememberCheckBox(), Qt::LeftButton);
        if (!window->rememberCheckBox()->isChecked())
            QTest::mouseClick(window->rememberCheckBox(), Qt::LeftButton);
        QVERIFY(window->rememberCheckBox()->isChecked());
        typeInto(window->oldPasswordEdit(), "bob");
        typeInto(window->newPasswordEdit(), "b0b-new");
        typeInto(window->newPasswordEdit2(), "b0b-new");
        QVERIFY2(press(window->okButton()).isEmpty(), "Update");
        // Right after Update the window is Sending, before the service has answered. The close
        // below lands inside that gap.
        QCOMPARE(window->mode(), Dialogs::PasswordChangeNotification::Sending);
        // The window manager's close, while the change is under way.
        window->close();
        QVERIFY(!window->isVisible());
        // The QPointer becomes null only once the window is deleted. Both stores are checked after
        // that, so the answer was still handled after the window closed.
        QTRY_VERIFY(!window);
        QCOMPARE(service()->dataAccount(QStringLiteral("bob@demo.tavo"))->password, QStringLiteral("b0b-new"));
        QCOMPARE(m_App->client()->getUserCredentials().getCredentials(2).getPassword(), QStringLiteral("b0b-new"));

        signOut();
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QPointer<QML::MainWindow> again;
        // Nothing is typed: the sign-in must succeed with the remembered new password alone.
        QVERIFY2(TestSupport::clickItem(login->view(), QStringLiteral("signInButton")).isEmpty(), "Sign In");
        QTRY_VERIFY_WITH_TIMEOUT((again = m_App->mainWindow()) && again->isVisible(), 20000);
        QVERIFY(m_App->session() && m_App->session()->isSignedIn());
        QCOMPARE(m_App->session()->getUsername(), QStringLiteral("bob@demo.tavo"));
        // The new password was never written to the log.
        log.stop();
        // More than ten records shows the capture really ran. Without this, a count of zero would
        // prove nothing.
        QVERIFY(log.records().size() > 10);
        QCOMPARE(log.count([](const TestSupport::LogCapture::Record& r) {
            return r.message.contains(QStringLiteral("b0b-new"));
        }),
                 0);
    }

    // A change that gets no answer: the network text, OK closes.
    void passwordChangeWithoutAnswer()
    {
        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, "bob", "bob");
        QVERIFY(main);
        // Queued before Update, so the change gets the network failure instead of a confirmation.
        QVERIFY(play(QStringLiteral("password-change-fail network\n")));
        QPointer<Dialogs::PasswordChangeNotification> window;
        QTRY_VERIFY((window = shown<Dialogs::PasswordChangeNotification>()));
        QVERIFY2(press(window->okButton()).isEmpty(), "Update Now");
        typeInto(window->oldPasswordEdit(), "bob");
        typeInto(window->newPasswordEdit(), "b0b-x");
        typeInto(window->newPasswordEdit2(), "b0b-x");
        QVERIFY2(press(window->okButton()).isEmpty(), "Update");
        QTRY_COMPARE(window->mode(), Dialogs::PasswordChangeNotification::NetworkError);
        QCOMPARE(window->message(), QStringLiteral("Password update failed. Please check your network connection."));
        // In the network-error mode only OK is offered, and OK closes the window.
        QVERIFY(!window->cancelButton()->isVisible());
        QVERIFY2(press(window->okButton()).isEmpty(), "OK");
        QTRY_VERIFY(!window);
        // The failed change left the stored password as it was.
        QCOMPARE(service()->dataAccount(QStringLiteral("bob@demo.tavo"))->password, QStringLiteral("bob"));
    }

    // Alice: Window > Call Center, "Unavailable: Lunch", Out for Support,
    // Save; her second client fetches the same, and was told at once.
    void aliceSavesHerStateForHerSecondClient()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        // Alice's second client.
        m_Bob.reset(new Vyx::Client(nullptr, nullptr, QString(), service()));
        QVERIFY(m_Bob->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                              QStringLiteral("demo.tavo"), nullptr));
        Vyx::Client* second = m_Bob.get();
        QTRY_VERIFY(second->currentSession() && second->currentSession()->isSignedIn());
        Vyx::Services::CallCenterAgentHandler* other = second->currentSession()->callCenterAgentHandler();
        QVERIFY(other);
        // Created before Save, so the change notice that the second client gets is counted.
        QSignalSpy told(other, &Vyx::Services::CallCenterAgentHandler::agentChanged);

        QPointer<Dialogs::CallCenterAgentDialog> dialog = openCallCenter(main);
        QVERIFY(dialog);
        auto* states = dialog->findChild<QComboBox*>(QStringLiteral("acdStatusComboBox"));
        QVERIFY(states);
        QCOMPARE(states->currentText(), QStringLiteral("Available"));
        QString chosen = chooseInCombo(states, QStringLiteral("Unavailable: Lunch"));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("acdStatus"))->text(),
                 QStringLiteral("You are not available to receive calls."));
        QComboBox* support = nullptr;
        for (QComboBox* box : dialog->findChildren<QComboBox*>(QStringLiteral("queueComboBox")))
            if (box->property("queueUserId").toString() == QLatin1String("support@demo.tavo"))
                support = box;
        chosen = chooseInCombo(support, QStringLiteral("Out"));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        QVERIFY2(press(dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))).isEmpty(), "Save");
        // Save closes the dialog, and the QPointer goes null once it is deleted.
        QTRY_VERIFY(!dialog);
        QTRY_VERIFY(told.count() >= 1);
        QCOMPARE(other->getCurrentACDStatus(), QStringLiteral("Unavailable"));
        // The unavailable code is mapped through the code list, so this checks the reason's text
        // as well as the status.
        QCOMPARE(other->getACDUnavailableCodes().value(other->getCurrentACDUnavailableCode()), QStringLiteral("Lunch"));

        // The second client's own window shows the same.
        Dialogs::CallCenterAgentDialog secondDialog(second->currentSession(), false, Utils::WindowContext());
        // The dialog lives on the stack. Deleting it when closed would destroy it a second time
        // when the function returns.
        secondDialog.setAttribute(Qt::WA_DeleteOnClose, false);
        secondDialog.initWidget();
        QTRY_VERIFY(secondDialog.isVisible());
        QCOMPARE(secondDialog.findChild<QComboBox*>(QStringLiteral("acdStatusComboBox"))->currentText(),
                 QStringLiteral("Unavailable: Lunch"));
        QStringList inOut;
        for (QComboBox* box : secondDialog.findChildren<QComboBox*>(QStringLiteral("queueComboBox")))
            inOut << box->currentText();
        // The queues read in dialog order: one still In, and Support Out as alice saved it.
        QCOMPARE(inOut, (QStringList{"In", "Out"}));
        secondDialog.hide();
        // Puts alice's agent state back to her account's stored call-centre data, so later tests
        // open the dialog at Available.
        Vyx::Service::CallCenterArea::setAgent(
            service(), QStringLiteral("alice@demo.tavo"),
            service()->data().findAccount(QStringLiteral("alice@demo.tavo"))->callCenter);
    }

    // Bob is a basic agent whose queue may not be left: Close only.
    void bobSeesOnlyClose()
    {
        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, "bob", "bob");
        QVERIFY(main);
        QPointer<Dialogs::PasswordChangeNotification> notice;
        QTRY_VERIFY((notice = shown<Dialogs::PasswordChangeNotification>()));
        // The expiry notice is cancelled first so it does not stand in front of the main window
        // while the menu is used.
        QVERIFY2(press(notice->cancelButton()).isEmpty(), "Cancel");
        QTRY_VERIFY(!notice);
        QPointer<Dialogs::CallCenterAgentDialog> dialog = openCallCenter(main);
        QVERIFY(dialog);
        // A basic agent gets no status box, Save or Cancel. Only Close remains.
        QVERIFY(!dialog->findChild<QComboBox*>(QStringLiteral("acdStatusComboBox"))->isVisible());
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->isVisible());
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isVisible());
        const QList<QComboBox*> queues = dialog->findChildren<QComboBox*>(QStringLiteral("queueComboBox"));
        QCOMPARE(queues.size(), 1);
        // The single queue is shown but disabled, so bob cannot leave it.
        QVERIFY(!queues.first()->isEnabled());
        QVERIFY2(press(dialog->findChild<QPushButton*>(QStringLiteral("closeButton"))).isEmpty(), "Close");
        QTRY_VERIFY(!dialog);
    }
};

int main(int argc, char** argv)
{
    // Starts the application and runs this test class inside it.
    return TestSupport::runInProgram<TestCallCenterPasswordE2e>(argc, argv);
}

#include "tst_e2e_call_center_password.moc"
