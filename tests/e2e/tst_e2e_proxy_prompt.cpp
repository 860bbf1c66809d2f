// The proxy's user-name and password prompt in the running program: with a
// proxy set, signing in asks once; the answer (the typed values, or two
// empty strings on Cancel and on the frame's close button) reaches the
// sign-in once, and the sign-in goes on or stops with it.

#include "Dialogs/message_window.h"
#include "Dialogs/simple_credentials_dialog.h"
#include "application/application.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Settings.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// Collects the visible top-level SimpleCredentialsDialog widgets; a prompt that still exists but
// is hidden is left out, so the count reflects only what the user can see.
QList<Dialogs::SimpleCredentialsDialog*> shownPrompts()
{
    QList<Dialogs::SimpleCredentialsDialog*> out;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialogs::SimpleCredentialsDialog*>(widget))
            if (dialog->isVisible())
                out << dialog;
    return out;
}

// Only visible MessageWindows whose objectName is "sessionErrorMessage" are counted, so other
// message boxes on screen do not affect the error checks.
QList<Dialogs::MessageWindow*> sessionErrors()
{
    QList<Dialogs::MessageWindow*> out;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget))
            if (box->isVisible() && box->objectName() == QLatin1String("sessionErrorMessage"))
                out << box;
    return out;
}

// Counts captured records whose message contains the text as a substring, so each matching record
// adds one, however often the text occurs in it.
int logged(const TestSupport::LogCapture& log, const QString& text)
{
    return log.count([&text](const TestSupport::LogCapture::Record& r) { return r.message.contains(text); });
}

} // namespace

class TestProxyPrompt : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestProxyPrompt(Application* app)
        : ProgramTest(app)
    {}

private slots:
    // Every test function starts from the login window, so initialization and a ready login window
    // are required once, before the first data row.
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // Runs after every data row: it closes leftover prompts and error boxes, signs out if a
    // session opened, and clears the Proxy settings, so no row's proxy or window carries into the
    // next.
    void cleanup()
    {
        for (Dialogs::SimpleCredentialsDialog* dialog : shownPrompts())
            dialog->close();
        for (Dialogs::MessageWindow* box : sessionErrors())
            box->close();
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
            // Waits until the main window is actually gone, so the proxy settings are cleared and
            // the login window checked only after sign-out has finished.
            QTRY_VERIFY(m_App->mainWindow().isNull());
        }
        Vyx::Settings(Vyx::Settings::Proxy).clear();
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // Four ways to answer: OK and Return hand over the typed values and expect a session; Cancel
    // and the frame's close button give the empty answer and expect none.
    void answersTheSignInOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("Return in the password") << "return" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("frame closed") << "close" << false;
    }

    void answersTheSignInOnce()
    {
        QFETCH(QString, how);
        QFETCH(bool, signedIn);
        // The program's own proxy, as the Proxy tab stores it.
        Vyx::Settings proxy(Vyx::Settings::Proxy);
        proxy.setValue(QStringLiteral("proxy_settings/type"), 2);
        proxy.setValue(QStringLiteral("proxy_settings/httpserver"), QStringLiteral("proxy.demo.tavo"));
        proxy.setValue(QStringLiteral("proxy_settings/httpport"), QStringLiteral("3128"));
        // The values are flushed before the sign-in starts, so the sign-in reads this proxy and
        // not an older one.
        proxy.sync();
        // Created before the sign-in, so the capture holds every record of the whole flow that the
        // checks below count.
        TestSupport::LogCapture log;
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QVERIFY(TestSupport::activate(login));
        TYPE_INTO(login->view(), "usernameCombo", QStringLiteral("alice"));
        // Tab moves focus from the user-name combo to the password field before typing into it.
        QTest::keyClick(login->view(), Qt::Key_Tab);
        TYPE_INTO(login->view(), "passwordField", QStringLiteral("alice"));
        PRESS(login->view(), "signInButton");
        // Waits up to 20 s for exactly one visible prompt; a second prompt for the same sign-in
        // would fail the comparison.
        QTRY_COMPARE_WITH_TIMEOUT(shownPrompts().size(), 1, 20000);
        QPointer<Dialogs::SimpleCredentialsDialog> dialog = shownPrompts().first();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("HTTP Connectivity"));
        QVERIFY(dialog->message().startsWith(QStringLiteral("Secured HTTP proxy was detected")));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("titleLabel"))->textFormat(), Qt::PlainText);
        // The spy is attached before anything is typed or pressed, so the single emission of
        // credentialsProvided is recorded.
        QSignalSpy answers(dialog.data(), &Dialogs::SimpleCredentialsDialog::credentialsProvided);
        QTest::keyClicks(dialog->usernameEdit(), QStringLiteral("proxy"));
        QTest::keyClicks(dialog->passwordEdit(), QStringLiteral("proxy"));
        if (how == QLatin1String("ok"))
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        else if (how == QLatin1String("return"))
            QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else
            dialog->close();
        // The QPointer only becomes null when the dialog is deleted, so this waits for destruction
        // and not merely for the dialog to hide.
        QTRY_VERIFY(!dialog);
        QCOMPARE(answers.size(), 1);
        // The first argument is the user name: for the "ok" row it must be "proxy", for the
        // "cancel" row a null QString, which compares equal to the empty string the prompt sends.
        QCOMPARE(answers.first().at(0).toString(), signedIn ? QStringLiteral("proxy") : QString());
        if (signedIn) {
            // A session may take up to 30 s to open; the main window must exist and be visible.
            QTRY_VERIFY_WITH_TIMEOUT(m_App->mainWindow() && m_App->mainWindow()->isVisible(), 30000);
        } else {
            // Two empty strings: the proxy refuses, the sign-in stops there.
            QTRY_COMPARE(logged(log, QStringLiteral("The proxy refused the credentials")), 1);
            // After the refusal the login window is back and ready, and no main window was
            // created.
            QVERIFY(TestSupport::readyLoginWindow(m_App));
            QVERIFY(!m_App->mainWindow());
        }
        // One question, one answer.
        QVERIFY(shownPrompts().isEmpty());
        // A record of credentials arriving for a finished sign-in would mean a second answer
        // reached it, so the count must stay 0.
        QCOMPARE(logged(log, QStringLiteral("Proxy credentials arrived for a sign-in that is gone")), 0);
    }

    // A proxy that refuses the sign-in is named in the message: a wrong
    // proxy password, no answer to the prompt, or no proxy at the address.
    void proxyRefusalIsNamed_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("password"); // empty: Cancel
        QTest::newRow("wrong proxy password") << "proxy.demo.tavo"
                                              << "not-the-proxy's";
        QTest::newRow("prompt cancelled") << "proxy.demo.tavo"
                                          << "";
        QTest::newRow("no proxy at the address") << "nowhere.demo.tavo"
                                                 << "";
    }

    // Runs the same sign-in for each row, but with the host and answer taken from the data.
    void proxyRefusalIsNamed()
    {
        QFETCH(QString, host);
        QFETCH(QString, password);
        Vyx::Settings proxy(Vyx::Settings::Proxy);
        proxy.setValue(QStringLiteral("proxy_settings/type"), 2);
        proxy.setValue(QStringLiteral("proxy_settings/httpserver"), host);
        proxy.setValue(QStringLiteral("proxy_settings/httpport"), QStringLiteral("3128"));
        proxy.sync();
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        QVERIFY(login);
        QVERIFY(TestSupport::activate(login));
        TYPE_INTO(login->view(), "usernameCombo", QStringLiteral("alice"));
        QTest::keyClick(login->view(), Qt::Key_Tab);
        TYPE_INTO(login->view(), "passwordField", QStringLiteral("alice"));
        PRESS(login->view(), "signInButton");
        // Only this host produces a prompt here; for the other host the test waits for no prompt
        // and goes straight to the error box.
        if (host == QLatin1String("proxy.demo.tavo")) {
            QTRY_COMPARE_WITH_TIMEOUT(shownPrompts().size(), 1, 20000);
            QPointer<Dialogs::SimpleCredentialsDialog> dialog = shownPrompts().first();
            // An empty password stands for the Cancel row; otherwise the user name "proxy" and the
            // row's password are submitted with OK.
            if (password.isEmpty()) {
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            } else {
                QTest::keyClicks(dialog->usernameEdit(), QStringLiteral("proxy"));
                QTest::keyClicks(dialog->passwordEdit(), password);
                QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            }
            QTRY_VERIFY(!dialog);
        }
        // All three rows must end in exactly one session error box within 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(sessionErrors().size(), 1, 20000);
        Dialogs::MessageWindow* box = sessionErrors().first();
        QCOMPARE(box->windowTitle(), QStringLiteral("Proxy Error"));
        // The text is identical for every row, so the message names the proxy without telling the
        // three causes apart.
        QCOMPARE(box->text(), QStringLiteral("The proxy server refused the connection. Check the proxy settings, "
                                             "and the proxy user name and password, or ask your system "
                                             "administrator."));
        QVERIFY(!m_App->mainWindow());
        // Dismissing the box with OK must return the program to a ready login window.
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(sessionErrors().isEmpty());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestProxyPrompt>(argc, argv);
}

#include "tst_e2e_proxy_prompt.moc"
