// The password notice and form, and the user-name and password prompt:
// their buttons pressed and their fields typed into.

#include "Dialogs/password_change_notification.h"
#include "Dialogs/simple_credentials_dialog.h"

#include "log_capture.h"

#include <Vyx/Settings.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>

#include <QCheckBox>
#include <QEvent>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using Dialogs::PasswordChangeNotification;
using Dialogs::SimpleCredentialsDialog;
using Vyx::Utils::Credentials::UserCredentials;

namespace {

// Builds the credentials each test hands to the window: one entry under the Dapi key with a fixed
// user name and the given password. Every test passes "bob", so the form's check of the current
// password compares the typed text against "bob"; typing "bib" fails that check.
UserCredentials credentials(const QString& password)
{
    Vyx::Utils::Credentials::CredentialsData data(QStringLiteral("bob@demo.tavo"));
    data.setPassword(password);
    UserCredentials all;
    all.setCredentials(Vyx::Utils::Credentials::Dapi, data);
    return all;
}

// Clicks into the field to focus it, then selects all so that keyClicks replaces any earlier text
// instead of appending to it. An empty text types nothing and leaves the old text selected, so
// callers that need an empty field press Delete afterwards.
void typeInto(QLineEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestCredentialDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Registers the credentials type under its fully qualified name so that QSignalSpy can record
    // saveCredentials arguments of that type and the tests can read them back with
    // value<UserCredentials>().
    void initTestCase() { qRegisterMetaType<UserCredentials>("Vyx::Utils::Credentials::UserCredentials"); }

    // Runs after every test function and every data row. It deletes each top-level widget left
    // behind, so one row's windows cannot take focus or activation from the next row.
    void cleanup()
    {
        // Takes guarded pointers first: deleting one window can destroy another listed window,
        // whose QPointer then reads null, and deleting null does nothing, so no window is freed
        // twice.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
    }

    // --- the password notice and form ---------------------------------------------------

    void expiryTexts_data()
    {
        // Each row gives a day count, whether the user opened the window, and the message expected
        // in the mode that expiryTexts picks. Positive counts read "expires in N day(s)", 0 reads
        // "today", and negative counts read "expired N day(s) ago". The int minimum asks for a
        // change before logging in. For example, min + 1 is -2147483647, whose magnitude still
        // fits in an int, so it reads "2147483647 day(s) ago". A user-opened window ignores the
        // count.
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 days") << 5 << false << "Your password expires in 5 day(s). Please update your password.";
        QTest::newRow("today") << 0 << false << "Your password expires today. Please update your password.";
        QTest::newRow("3 days ago") << -3 << false
                                    << "Your password expired 3 day(s) ago. Please update your password.";
        QTest::newRow("before signing in")
            << std::numeric_limits<int>::min() << false << "You must change your password before logging in.";
        QTest::newRow("asked by the user") << 0 << true << "Enter the information below to update your password.";
        QTest::newRow("1 day") << 1 << false << "Your password expires in 1 day(s). Please update your password.";
        QTest::newRow("most days") << std::numeric_limits<int>::max() << false
                                   << "Your password expires in 2147483647 day(s). Please update your password.";
        QTest::newRow("1 day ago") << -1 << false << "Your password expired 1 day(s) ago. Please update your password.";
        QTest::newRow("one above the lowest") << std::numeric_limits<int>::min() + 1 << false
                                              << "Your password expired 2147483647 day(s) ago. Please update your "
                                                 "password.";
    }

    void expiryTexts()
    {
        // The window's constructor takes the credentials, 2, the day count, the signed-in flag
        // (true here), false and a window context. It is created with new and no parent, so
        // cleanup deletes it.
        QFETCH(int, days);
        QFETCH(bool, userInitiated);
        QFETCH(QString, text);
        auto* window = new PasswordChangeNotification(credentials("bob"), 2, days, true, false, Utils::WindowContext());
        window->setUserInitiated(userInitiated);
        // Negative counts, including the int minimum, and user-opened windows go to the update
        // form; all other rows show the notice. Each row's expected text is the message of the
        // mode chosen here, and both modes share the title "Update Password".
        if (userInitiated || days < 0)
            window->showUpdateForm();
        else
            window->showExpiryNotice();
        QCOMPARE(window->message(), text);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Update Password"));
    }

    void noticeThenForm()
    {
        // Day count 5 with a signed-in session: the notice appears first and is non-modal, so the
        // rest of the application stays usable while it is shown.
        auto* window = new PasswordChangeNotification(credentials("bob"), 2, 5, true, false, Utils::WindowContext());
        window->showExpiryNotice();
        QCOMPARE(window->mode(), PasswordChangeNotification::ExpiryNotice);
        // The password fields are hidden in notice mode. Pressing OK ("Update Now") is the only
        // step shown that reaches the form.
        QVERIFY(!window->oldPasswordEdit()->isVisible());
        QCOMPARE(window->okButton()->text(), QStringLiteral("Update Now"));
        QCOMPARE(window->cancelButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(window->windowModality() == Qt::NonModal);

        // After the click the same window switches to UpdateForm. It shows all three fields, masks
        // them, and renames OK to "Update".
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QCOMPARE(window->mode(), PasswordChangeNotification::UpdateForm);
        QVERIFY(window->oldPasswordEdit()->isVisible());
        QVERIFY(window->newPasswordEdit2()->isVisible());
        QCOMPARE(window->okButton()->text(), QStringLiteral("Update"));
        QCOMPARE(window->oldPasswordEdit()->echoMode(), QLineEdit::Password);
    }

    // The checks of the form, in order; the first that fails shows its warning.
    void formChecks_data()
    {
        // Rows follow the order of the checks. The first row's new passwords match and are not
        // empty, so only the wrong current password can fail it, which shows that this check runs
        // first. Both new fields are empty in "empty new", so the emptiness check wins over the
        // equality check. The field column holds the object name of the widget that should then
        // have focus.
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("field");
        QTest::newRow("wrong current") << "bib"
                                       << "n"
                                       << "n"
                                       << "Check Password"
                                       << "oldPassEdit";
        QTest::newRow("empty new") << "bob"
                                   << ""
                                   << ""
                                   << "Cannot be Empty"
                                   << "newPassEdit";
        QTest::newRow("not the same") << "bob"
                                      << "new1"
                                      << "new2"
                                      << "Check Password"
                                      << "newPassEdit2";
        // Markup, ampersand and quotes in a valid new password must pass all checks and be sent
        // unchanged. An empty warning marks this row as the success case.
        QTest::newRow("fine, markup and quotes") << "bob"
                                                 << "n3w <b>&\"'"
                                                 << "n3w <b>&\"'"
                                                 << ""
                                                 << "";
    }

    void formChecks()
    {
        QFETCH(QString, old);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(QString, warning);
        QFETCH(QString, field);
        // Day count 0 with a user-opened window gives the form with its prompt text; typeInto then
        // replaces whatever each field held.
        auto* window = new PasswordChangeNotification(credentials("bob"), 2, 0, true, false, Utils::WindowContext());
        window->setUserInitiated(true);
        window->showUpdateForm();
        // sendCredentials carries the current password as argument 0 and the new one as argument
        // 1. The spy counts how many times the form really sent.
        QSignalSpy sent(window, &PasswordChangeNotification::sendCredentials);
        typeInto(window->oldPasswordEdit(), old);
        typeInto(window->newPasswordEdit(), new1);
        typeInto(window->newPasswordEdit2(), new2);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        // On success, argument 1 is compared with new2, which equals new1 in this row. The window
        // moves to Sending and disables both buttons, so a second click cannot send again.
        if (warning.isEmpty()) {
            QCOMPARE(sent.count(), 1);
            QCOMPARE(sent.first().at(0).toString(), old);
            QCOMPARE(sent.first().at(1).toString(), new2);
            QCOMPARE(window->mode(), PasswordChangeNotification::Sending);
            QVERIFY(!window->okButton()->isEnabled());
            QVERIFY(!window->cancelButton()->isEnabled());
            QCOMPARE(window->message(), QStringLiteral("Sending request, please wait..."));
        } else {
            // On failure nothing is sent, the warning label shows the row's text, focus moves to
            // the failing field, and the mode stays UpdateForm so the user can correct it.
            QCOMPARE(sent.count(), 0);
            QVERIFY(window->warningLabel()->isVisible());
            QCOMPARE(window->warningLabel()->text(), warning);
            QCOMPARE(window->focusWidget()->objectName(), field);
            QCOMPARE(window->mode(), PasswordChangeNotification::UpdateForm);
        }
    }

    // Return moves through the fields and sends from the last.
    void returnKeys()
    {
        auto* window = new PasswordChangeNotification(credentials("bob"), 2, 0, true, false, Utils::WindowContext());
        window->showUpdateForm();
        // focusWidget is null until the window is active, so the test waits for activation before
        // comparing focus.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QSignalSpy sent(window, &PasswordChangeNotification::sendCredentials);
        typeInto(window->oldPasswordEdit(), "bob");
        // Return in the current-password field moves focus to the first new-password field; the
        // next Return moves it to the second.
        QTest::keyClick(window->oldPasswordEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window->newPasswordEdit());
        QTest::keyClicks(QApplication::focusWidget(), "x1");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window->newPasswordEdit2());
        QTest::keyClicks(QApplication::focusWidget(), "x1");
        // Return in the last field submits just as OK would, so exactly one send follows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(sent.count(), 1);
    }

    // How the matter ends, and what is reported.
    void outcomes_data()
    {
        // Each row counts three signals over the window's whole life: successful, failed or
        // cancelled, and notice dismissed. With a session, only closing after the notice was shown
        // reports a dismissal; success or a network error reports nothing. Without a session the
        // outcome is always reported as success or failure.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<QString>("result"); // "ok", "refused", "network", "" (cancel at once)
        QTest::addColumn<int>("successful");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("dismissed");
        QTest::newRow("signed in, notice cancelled") << true << false << "" << 0 << 0 << 1;
        QTest::newRow("signed in, form from the menu cancelled") << true << true << "" << 0 << 0 << 0;
        QTest::newRow("signed in, changed") << true << false << "ok" << 0 << 0 << 0;
        QTest::newRow("signed in, network error") << true << false << "network" << 0 << 0 << 0;
        QTest::newRow("signed in, refused then cancelled") << true << false << "refused" << 0 << 0 << 1;
        QTest::newRow("signed out, changed") << false << false << "ok" << 1 << 0 << 0;
        QTest::newRow("signed out, cancelled") << false << false << "" << 0 << 1 << 0;
        QTest::newRow("signed out, network error") << false << false << "network" << 0 << 1 << 0;
    }

    void outcomes()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, userInitiated);
        QFETCH(QString, result);
        QFETCH(int, successful);
        QFETCH(int, failed);
        QFETCH(int, dismissed);
        QPointer<PasswordChangeNotification> window
            = new PasswordChangeNotification(credentials("bob"), 2, 5, signedIn, false, Utils::WindowContext());
        // The window is application-modal exactly when no one is signed in, and non-modal
        // otherwise.
        QCOMPARE(window->windowModality() == Qt::ApplicationModal, !signedIn);
        window->setUserInitiated(userInitiated);
        window->showExpiryNotice();
        // The spies are attached after the notice is shown, so they count only what follows the
        // user's actions.
        QSignalSpy successSpy(window.data(), &PasswordChangeNotification::pwdUpdateSuccessful);
        QSignalSpy failedSpy(window.data(), &PasswordChangeNotification::pwdUpdateFailedOrCancelled);
        QSignalSpy dismissedSpy(window.data(), &PasswordChangeNotification::expiryNotifyCancelled);
        QSignalSpy saved(window.data(), &PasswordChangeNotification::saveCredentials);

        // An empty result means pressing Cancel on the notice at once, without reaching the form.
        if (!result.isEmpty()) {
            QTest::mouseClick(window->okButton(), Qt::LeftButton);
            typeInto(window->oldPasswordEdit(), "bob");
            typeInto(window->newPasswordEdit(), "b0b");
            typeInto(window->newPasswordEdit2(), "b0b");
            QTest::mouseClick(window->okButton(), Qt::LeftButton);
            QCOMPARE(window->mode(), PasswordChangeNotification::Sending);
            if (result == QLatin1String("ok")) {
                // Feeds the service's answer by hand. A confirmed change emits saveCredentials
                // once, carrying the same user name with the new password "b0b".
                window->passwordChangeResult(true, {});
                QCOMPARE(window->message(), QStringLiteral("The password has been changed successfully."));
                QCOMPARE(saved.count(), 1);
                const auto stored = saved.first().at(0).value<UserCredentials>();
                QCOMPARE(stored.getCredentials(2).getPassword(), QStringLiteral("b0b"));
                QCOMPARE(stored.getCredentials(2).getUsername(), QStringLiteral("bob@demo.tavo"));
            } else if (result == QLatin1String("network")) {
                window->pwdUpdateNetworkError();
                QCOMPARE(window->message(),
                         QStringLiteral("Password update failed. Please check your network connection."));
                QCOMPARE(window->windowTitle(), QStringLiteral("Password update failed"));
            } else {
                // The service's text and code are joined with a line break. For example, "The
                // current password is not correct." with 401 gives "The current password is not
                // correct.\nError Code:401". Cancel is hidden while the error shows.
                window->passwordChangeResult(false, {QStringLiteral("The current password is not correct."), 401});
                QCOMPARE(window->message(), QStringLiteral("The current password is not correct.\nError Code:401"));
                QCOMPARE(window->windowTitle(), QStringLiteral("Password update failed"));
                QVERIFY(!window->cancelButton()->isVisible());
                // OK leads back to the emptied form.
                QTest::mouseClick(window->okButton(), Qt::LeftButton);
                QCOMPARE(window->mode(), PasswordChangeNotification::UpdateForm);
                QVERIFY(window->newPasswordEdit()->text().isEmpty());
                QVERIFY(window->cancelButton()->isVisible());
            }
            // After success or a network error only OK remains, now labelled "OK", and pressing it
            // closes the window.
            if (result != QLatin1String("refused")) {
                QVERIFY(!window->cancelButton()->isVisible());
                QCOMPARE(window->okButton()->text(), QStringLiteral("OK"));
                QTest::mouseClick(window->okButton(), Qt::LeftButton);
            }
        }
        // The window may already be gone after that OK; the guarded pointer is then null and
        // Cancel is skipped.
        if (window)
            QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        // QTRY_VERIFY keeps processing events until the window is deleted, since deletion after
        // closing is deferred.
        QTRY_VERIFY(!window);
        QCOMPARE(successSpy.count(), successful);
        QCOMPARE(failedSpy.count(), failed);
        QCOMPARE(dismissedSpy.count(), dismissed);
        // Credentials are stored only after a confirmed change; Cancel, a refusal or a network
        // error leaves saveCredentials silent.
        if (result != QLatin1String("ok"))
            QCOMPARE(saved.count(), 0);
    }

    // Closed while the change is under way, then deleted with the session:
    // the window goes out of sight, the answer that comes later is still
    // handled (a confirmed change is stored), and the outcome is reported
    // once.
    void closeWhileSending_data()
    {
        // Rows give the answer that arrives after the window was closed and deleted, and the
        // expected number of saves, successes and failures. Without a session a refusal or a
        // network error counts as a failure; with a session a network error reports nothing.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("successful");
        QTest::addColumn<int>("failed");
        QTest::newRow("signed out, confirmed") << false << "ok" << 1 << 1 << 0;
        QTest::newRow("signed out, refused") << false << "refused" << 0 << 0 << 1;
        QTest::newRow("signed out, network") << false << "network" << 0 << 0 << 1;
        QTest::newRow("signed in, confirmed") << true << "ok" << 1 << 0 << 0;
        QTest::newRow("signed in, network") << true << "network" << 0 << 0 << 0;
    }

    void closeWhileSending()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, result);
        QFETCH(int, saves);
        QFETCH(int, successful);
        QFETCH(int, failed);
        QPointer<PasswordChangeNotification> window
            = new PasswordChangeNotification(credentials("bob"), 2, 5, signedIn, false, Utils::WindowContext());
        window->showUpdateForm();
        QSignalSpy saved(window.data(), &PasswordChangeNotification::saveCredentials);
        QSignalSpy successSpy(window.data(), &PasswordChangeNotification::pwdUpdateSuccessful);
        QSignalSpy failedSpy(window.data(), &PasswordChangeNotification::pwdUpdateFailedOrCancelled);
        typeInto(window->oldPasswordEdit(), "bob");
        typeInto(window->newPasswordEdit(), "b0b");
        typeInto(window->newPasswordEdit2(), "b0b");
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QCOMPARE(window->mode(), PasswordChangeNotification::Sending);
        // In Sending mode close() returns false, yet the window is hidden, so the user no longer
        // sees a window that is still waiting.
        QVERIFY(!window->close());
        QVERIFY(!window->isVisible());
        // Flushing deferred deletions here shows the refused close queued no deletion; the window
        // must survive to receive the answer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window);
        // The session's end deletes the windows of the session (deferred):
        // the window waiting for the answer stays until it came.
        window->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window);
        // Nothing is reported before the answer arrives; closing during Sending emits neither
        // outcome.
        QCOMPARE(successSpy.count() + failedSpy.count(), 0);
        if (result == QLatin1String("ok"))
            window->passwordChangeResult(true, {});
        else if (result == QLatin1String("refused"))
            window->passwordChangeResult(false, {QStringLiteral("No."), 401});
        else
            window->pwdUpdateNetworkError();
        // Once the answer is handled the window deletes itself. A confirmed change is still saved
        // with the new password even though the window was hidden.
        QTRY_VERIFY(!window);
        QCOMPARE(saved.count(), saves);
        if (saves)
            QCOMPARE(saved.first().at(0).value<UserCredentials>().getCredentials(2).getPassword(),
                     QStringLiteral("b0b"));
        QCOMPARE(successSpy.count(), successful);
        QCOMPARE(failedSpy.count(), failed);
    }

    // The frame's close (or the window manager's at sign-out) in each mode,
    // with and without a session: what is reported, once.
    void closeReports_data()
    {
        // The reach column is how far the window gets before the frame closes it: notice, form, or
        // the result page after success or a network error. Each row expects exactly one report,
        // or none.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<QString>("reach"); // notice, form, ok, network
        QTest::addColumn<int>("successful");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("dismissed");
        QTest::newRow("session, notice") << true << false << "notice" << 0 << 0 << 1;
        QTest::newRow("session, form from the notice") << true << false << "form" << 0 << 0 << 1;
        QTest::newRow("session, form from the menu") << true << true << "form" << 0 << 0 << 0;
        QTest::newRow("session, after success") << true << false << "ok" << 0 << 0 << 0;
        QTest::newRow("session, after network error") << true << false << "network" << 0 << 0 << 0;
        QTest::newRow("no session, notice") << false << false << "notice" << 0 << 1 << 0;
        QTest::newRow("no session, form") << false << true << "form" << 0 << 1 << 0;
        QTest::newRow("no session, after success") << false << false << "ok" << 1 << 0 << 0;
        QTest::newRow("no session, after network error") << false << false << "network" << 0 << 1 << 0;
    }

    void closeReports()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, userInitiated);
        QFETCH(QString, reach);
        QFETCH(int, successful);
        QFETCH(int, failed);
        QFETCH(int, dismissed);
        QPointer<PasswordChangeNotification> window
            = new PasswordChangeNotification(credentials("bob"), 2, 5, signedIn, false, Utils::WindowContext());
        window->setUserInitiated(userInitiated);
        // User-opened rows start on the form, and the others start on the notice.
        if (userInitiated)
            window->showUpdateForm();
        else
            window->showExpiryNotice();
        QSignalSpy successSpy(window.data(), &PasswordChangeNotification::pwdUpdateSuccessful);
        QSignalSpy failedSpy(window.data(), &PasswordChangeNotification::pwdUpdateFailedOrCancelled);
        QSignalSpy dismissedSpy(window.data(), &PasswordChangeNotification::expiryNotifyCancelled);
        // OK is pressed only when the notice is showing, to move on to the form; user-opened rows
        // are already there.
        if (reach != QLatin1String("notice") && window->mode() == PasswordChangeNotification::ExpiryNotice)
            QTest::mouseClick(window->okButton(), Qt::LeftButton);
        if (reach == QLatin1String("ok") || reach == QLatin1String("network")) {
            typeInto(window->oldPasswordEdit(), "bob");
            typeInto(window->newPasswordEdit(), "b0b");
            typeInto(window->newPasswordEdit2(), "b0b");
            QTest::mouseClick(window->okButton(), Qt::LeftButton);
            // The answer is fed right after sending, so the close below happens on the result
            // page.
            if (reach == QLatin1String("ok"))
                window->passwordChangeResult(true, {});
            else
                window->pwdUpdateNetworkError();
        }
        // Outside Sending, close() succeeds, and the counts below show it reports the same outcome
        // as the buttons do.
        QVERIFY(window->close());
        QTRY_VERIFY(!window);
        QCOMPARE(successSpy.count(), successful);
        QCOMPARE(failedSpy.count(), failed);
        QCOMPARE(dismissedSpy.count(), dismissed);
    }

    // Cancel reports once, though it closes the window (whose closing
    // reports too).
    void cancelReportsOnce()
    {
        // Without a session, Cancel on the notice reports a failure and closes the window. The
        // count of exactly 1 shows that the close does not add a second report.
        QPointer<PasswordChangeNotification> window
            = new PasswordChangeNotification(credentials("bob"), 2, 5, false, false, Utils::WindowContext());
        window->showExpiryNotice();
        QSignalSpy failedSpy(window.data(), &PasswordChangeNotification::pwdUpdateFailedOrCancelled);
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!window);
        QCOMPARE(failedSpy.count(), 1);
    }

    // A language change while the form is shown keeps what was typed.
    void languageChangeKeepsTyping()
    {
        // A signed-in, user-opened form; the remember box is toggled so its state differs from its
        // starting value.
        auto* window = new PasswordChangeNotification(credentials("bob"), 2, 5, true, false, Utils::WindowContext());
        window->setUserInitiated(true);
        window->showUpdateForm();
        typeInto(window->oldPasswordEdit(), "bob");
        typeInto(window->newPasswordEdit(), "new");
        typeInto(window->newPasswordEdit2(), "ne");
        QTest::mouseClick(window->rememberCheckBox(), Qt::LeftButton);
        const bool remember = window->rememberCheckBox()->isChecked();
        QEvent change(QEvent::LanguageChange);
        // The event goes directly to the window, as Qt sends it after a translator is installed.
        // Retranslating must not rebuild the fields or reset the mode.
        QApplication::sendEvent(window, &change);
        QCOMPARE(window->mode(), PasswordChangeNotification::UpdateForm);
        QCOMPARE(window->oldPasswordEdit()->text(), QStringLiteral("bob"));
        QCOMPARE(window->newPasswordEdit()->text(), QStringLiteral("new"));
        QCOMPARE(window->newPasswordEdit2()->text(), QStringLiteral("ne"));
        QCOMPARE(window->rememberCheckBox()->isChecked(), remember);
        // QTRY_COMPARE allows the button text to be reset after the event has been handled; it
        // must still read "Update" for the form.
        QTRY_COMPARE(window->okButton()->text(), QStringLiteral("Update"));
        QCOMPARE(window->cancelButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(window->message(), QStringLiteral("Enter the information below to update your password."));
    }

    // The forgot-password link shows only for a configured web address, as
    // a link whose target is that address.
    void forgotLink_data()
    {
        // Rows pair a configured address with whether the link should appear. Only http and https
        // addresses appear. Null, blank, script and file values hide the link. The markup row
        // checks that characters in the query cannot inject tags into the rich-text label.
        QTest::addColumn<QString>("configured");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("web address") << "https://help.demo.tavo/forgot" << true;
        QTest::newRow("markup in the query") << "http://help.demo.tavo/f?a=\"><b>x</b>" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
    }

    void forgotLink()
    {
        QFETCH(QString, configured);
        QFETCH(bool, shown);
        // The address is written to the Defaults settings before the window is built, and removed
        // at the end so later rows start without it.
        Vyx::Settings(Vyx::Settings::Defaults).setValue(QStringLiteral("defaults/forgot_password_url"), configured);
        auto* window = new PasswordChangeNotification(credentials("bob"), 2, 5, true, false, Utils::WindowContext());
        window->showExpiryNotice();
        // In notice mode the link is hidden whatever is configured; it can appear only on the
        // form.
        QVERIFY(!window->forgotLink()->isVisible());
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QCOMPARE(window->forgotLink()->isVisible(), shown);
        if (shown) {
            // A shown link is rich text that opens externally and can be reached from the
            // keyboard. No raw "<b>" may appear in the label, so markup from the query must be
            // escaped.
            QCOMPARE(window->forgotLink()->textFormat(), Qt::RichText);
            QVERIFY(window->forgotLink()->openExternalLinks());
            QVERIFY(window->forgotLink()->text().contains(QStringLiteral(">Forgot Password?</a>")));
            QVERIFY(!window->forgotLink()->text().contains(QStringLiteral("<b>")));
            QVERIFY(window->forgotLink()->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
        }
        Vyx::Settings(Vyx::Settings::Defaults).remove(QStringLiteral("defaults/forgot_password_url"));
    }

    // "Remember Password" starts from the stored choice and is stored when
    // the change is sent.
    void rememberPassword_data()
    {
        // before is the stored choice, and click says whether the box is toggled. The stored value
        // after sending must equal before != click. For example, "on, unticked" has true and true,
        // so false is stored.
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("click");
        QTest::newRow("off, left") << false << false;
        QTest::newRow("off, ticked") << false << true;
        QTest::newRow("on, unticked") << true << true;
    }

    void rememberPassword()
    {
        QFETCH(bool, before);
        QFETCH(bool, click);
        // The Application-scope key is set before construction, since the box starts from it.
        Vyx::Settings(Vyx::Settings::Application).setValue(QStringLiteral("login/savepassword"), before);
        auto* window = new PasswordChangeNotification(credentials("bob"), 2, 5, true, false, Utils::WindowContext());
        window->showUpdateForm();
        QVERIFY(window->rememberCheckBox()->isVisible());
        QCOMPARE(window->rememberCheckBox()->text(), QStringLiteral("Remember Password"));
        QCOMPARE(window->rememberCheckBox()->isChecked(), before);
        if (click)
            QTest::mouseClick(window->rememberCheckBox(), Qt::LeftButton);
        typeInto(window->oldPasswordEdit(), "bob");
        typeInto(window->newPasswordEdit(), "x");
        typeInto(window->newPasswordEdit2(), "x");
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QCOMPARE(window->mode(), PasswordChangeNotification::Sending);
        // The choice is written when the change is sent; reaching Sending is enough, and no answer
        // is needed.
        QCOMPARE(Vyx::Settings(Vyx::Settings::Application).value(QStringLiteral("login/savepassword")).toBool(),
                 before != click);
    }

    // Passwords from the keyboard are sent as typed, never logged; the
    // service's error texts are shown as plain wrapped text.
    void hostilePasswords_data()
    {
        // Rows cover a long input, non-ASCII, blanks only, markup, and a new password equal to the
        // current one. None of them is rejected by the form, and each must be sent exactly as
        // typed.
        QTest::addColumn<QString>("password");
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('k'));
        QTest::newRow("non-ASCII") << QStringLiteral("p\u00e4ss\u5bc6\u7801");
        QTest::newRow("blanks only") << "     ";
        QTest::newRow("markup") << "<b>pw</b>&amp;";
        QTest::newRow("equal to the current") << "bob";
    }

    void hostilePasswords()
    {
        QFETCH(QString, password);
        // Collects the log records written while the test runs, to be searched for the password
        // after stop().
        TestSupport::LogCapture log;
        auto* window = new PasswordChangeNotification(credentials("bob"), 2, 5, true, false, Utils::WindowContext());
        window->showUpdateForm();
        QSignalSpy sent(window, &PasswordChangeNotification::sendCredentials);
        typeInto(window->oldPasswordEdit(), "bob");
        for (QLineEdit* edit : {window->newPasswordEdit(), window->newPasswordEdit2()}) {
            edit->setFocus();
            // A password is typed key by key only if it has at most 100 characters, all below 128.
            // The 10,000-character row fails the length test and the non-ASCII row fails the
            // character test, so both are inserted; "<b>pw</b>&amp;" (14 ASCII characters) is
            // typed.
            bool ascii = password.size() <= 100;
            for (QChar c : password)
                ascii = ascii && c.unicode() < 128;
            if (!ascii)
                edit->insert(password); // as a paste or an input method would
            else
                QTest::keyClicks(edit, password);
        }
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QCOMPARE(sent.count(), 1);
        // Argument 1 must match exactly, so "     " is sent untrimmed and "bob" is sent even
        // though it equals the current password.
        QCOMPARE(sent.first().at(1).toString(), password);
        // A refusal text with markup and 10,000 more characters must appear as plain, wrapped
        // text. The markup shows literally, and the width stays under 2000 pixels.
        const QString error = QStringLiteral("<b>Refused</b> ") + QString(10000, QLatin1Char('e'));
        window->passwordChangeResult(false, {error, 400});
        QCOMPARE(window->textLabel()->textFormat(), Qt::PlainText);
        QVERIFY(window->textLabel()->wordWrap());
        QVERIFY(window->message().startsWith(QStringLiteral("<b>Refused</b> ")));
        QVERIFY(window->width() < 2000);
        log.stop();
        // At least one record must exist, so the search below cannot pass merely because nothing
        // was logged.
        QVERIFY(!log.records().isEmpty());
        for (const TestSupport::LogCapture::Record& record : log.records()) {
            const QString& text = record.message;
            // Passwords shorter than 4 characters after trimming are not searched for: "     "
            // trims to empty, and "bob" also appears in the user name, so any log line naming the
            // user would match.
            if (password.trimmed().size() >= 4)
                QVERIFY2(!text.contains(password), qPrintable(text.left(200)));
            QVERIFY(!text.contains(QStringLiteral("b0b")));
        }
    }

    // --- the user-name and password prompt ----------------------------------------------

    void credentialsPrompt_data()
    {
        // The how column picks the way the prompt ends: OK, Return in the password field, Cancel,
        // or closing the frame. The expected columns hold the answer. Cancel and closing answer
        // with two empty strings, which cannot be told apart from OK pressed with both fields
        // emptied.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expectedUser");
        QTest::addColumn<QString>("expectedPassword");
        QTest::newRow("OK") << "ok"
                            << "proxy-user"
                            << "s3cr#t &<b>\""
                            << "proxy-user"
                            << "s3cr#t &<b>\"";
        QTest::newRow("Return in the password") << "return"
                                                << "u"
                                                << "p"
                                                << "u"
                                                << "p";
        QTest::newRow("OK with empty fields") << "ok"
                                              << ""
                                              << ""
                                              << ""
                                              << "";
        QTest::newRow("Cancel") << "cancel"
                                << "u"
                                << "p"
                                << ""
                                << "";
        QTest::newRow("frame closed") << "close"
                                      << "u"
                                      << "p"
                                      << ""
                                      << "";
    }

    void credentialsPrompt()
    {
        QFETCH(QString, how);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expectedUser);
        QFETCH(QString, expectedPassword);
        // The prompt takes a title, a message, and a preset user name and password, which fill the
        // two fields.
        QPointer<SimpleCredentialsDialog> dialog
            = new SimpleCredentialsDialog("HTTP Connectivity", "Secured HTTP proxy", QStringLiteral("preset"),
                                          QStringLiteral("preset-pw"), Utils::WindowContext());
        QSignalSpy provided(dialog.data(), &SimpleCredentialsDialog::credentialsProvided);
        dialog->show();
        // Waiting for activation lets the focus checks below see the prompt's own widgets.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("HTTP Connectivity"));
        QCOMPARE(dialog->message(), QStringLiteral("Secured HTTP proxy"));
        QCOMPARE(dialog->usernameEdit()->text(), QStringLiteral("preset"));
        QCOMPARE(dialog->passwordEdit()->text(), QStringLiteral("preset-pw"));
        QCOMPARE(dialog->passwordEdit()->echoMode(), QLineEdit::Password);
        // The prompt stays on top and blocks the whole application until answered.
        QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);

        typeInto(dialog->usernameEdit(), user);
        // For an empty user name, typeInto types nothing and leaves "preset" selected, so Delete
        // removes it.
        if (user.isEmpty())
            QTest::keyClick(dialog->usernameEdit(), Qt::Key_Delete);
        // Return in the user name moves on and answers nothing.
        QTest::keyClick(dialog->usernameEdit(), Qt::Key_Return);
        QCOMPARE(provided.count(), 0);
        QCOMPARE(QApplication::focusWidget(), dialog->passwordEdit());
        // Selecting all first means the typed password replaces "preset-pw"; Delete again empties
        // the field for the empty rows.
        dialog->passwordEdit()->selectAll();
        QTest::keyClicks(dialog->passwordEdit(), password);
        if (password.isEmpty())
            QTest::keyClick(dialog->passwordEdit(), Qt::Key_Delete);

        if (how == QLatin1String("ok"))
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        else if (how == QLatin1String("return"))
            QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else
            dialog->close();
        // Every way of ending the prompt answers exactly once, with the row's values.
        QCOMPARE(provided.count(), 1);
        QCOMPARE(provided.first().at(0).toString(), expectedUser);
        QCOMPARE(provided.first().at(1).toString(), expectedPassword);
        QTRY_VERIFY(!dialog);
        // The count is checked again after deletion, showing that the close which follows an
        // answer adds no second answer.
        QCOMPARE(provided.count(), 1);
    }

    void credentialsPromptHostileTexts_data()
    {
        // Rows give a title and a message with markup, 10,000 characters, or control characters.
        // The prompt must show them as text without interpreting them and without growing past its
        // normal size.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("markup") << "<b>HTTP</b> Connectivity"
                                << "Proxy <a href=\"http://evil\">realm</a><script>x</script>";
        QTest::newRow("10000 characters")
            << QString(10000, QLatin1Char('t')) << "proxy.example.org " + QString(10000, QLatin1Char('m'));
        QTest::newRow("control characters") << "HTTP\r\nConnectivity"
                                            << "realm\x01\x1b[2J";
    }

    void credentialsPromptHostileTexts()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        // The preset user name holds markup and the password is a null string, so OK answers with
        // those values unchanged.
        QPointer<SimpleCredentialsDialog> dialog = new SimpleCredentialsDialog(
            title, message, QStringLiteral("<i>u</i>"), QString(), Utils::WindowContext());
        QSignalSpy provided(dialog.data(), &SimpleCredentialsDialog::credentialsProvided);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // The message appears in the child labelled titleLabel as plain text, exactly as given, so
        // links and scripts show literally.
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("titleLabel"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), message);
        // The title is cut to its first 80 characters plus at most one more. For example, 10,000
        // 't' characters give at most 81, the first 80 of which start the original title; the
        // 24-character markup title fits whole.
        QVERIFY(dialog->windowTitle().size() <= 81);
        QVERIFY(title.startsWith(dialog->windowTitle().left(80)));
        // The content keeps the form's largest size.
        QVERIFY(dialog->width() <= 400 + 40);
        // The second click comes after the first has already answered and closed the prompt, and
        // the count of 1 shows it adds no second answer.
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QCOMPARE(provided.count(), 1);
        QCOMPARE(provided.first().at(0).toString(), QStringLiteral("<i>u</i>"));
        QTRY_VERIFY(!dialog);
    }
};

// QTEST_MAIN builds the QApplication that the widgets, focus and settings in these tests need,
// then runs every private slot in order.
QTEST_MAIN(TestCredentialDialogs)
#include "tst_credential_dialogs.moc"
