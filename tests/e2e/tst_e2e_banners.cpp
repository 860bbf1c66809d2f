// The main window's banner strip in the running program: a dropped
// connection shows "Network connection lost" until it is back; "More"
// opens the explanation once and a second click raises it; OK in a
// credentials explanation asks for the preferences' credentials tab; bob's
// password-expiry banner offers "[X]" and "More".

#include "Dialogs/message_window.h"
#include "Dialogs/password_change_notification.h"
#include "Models/Banners/error_info_model.h"
#include "Providers/menu_action_provider.h"
#include "application/application.h"
#include "application/application_commands.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Dapi/DapiCredentialsControl.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

QString textOf(QQuickWidget* view, const QString& name)
{
    QQuickItem* item = TestSupport::findItem(view, name);
    // A missing item yields a text naming it, never an empty string, so a failing QTRY_COMPARE
    // reports which item was absent.
    return item ? item->property("text").toString() : QStringLiteral("<no item %1>").arg(name);
}

bool shown(QQuickWidget* view, const QString& name)
{
    QQuickItem* item = TestSupport::findItem(view, name);
    // False both when the item is not found and when it exists but is hidden.
    return item && item->isVisible();
}

// The strip, once it has grown to `rows` banners (it grows over 300 ms, and
// takes no click outside its height meanwhile).
bool stripHolds(QQuickWidget* view, int rows)
{
    QQuickItem* strip = TestSupport::findItem(view, QStringLiteral("errorInfo"));
    // Each banner row is 20 px tall. The +1.0 on both sides keeps qFuzzyCompare usable at zero
    // rows, where a relative compare with 0.0 would fail; for one row it compares 21 with 21.
    return strip && qFuzzyCompare(strip->height() + 1.0, 20.0 * rows + 1.0);
}

QList<Dialogs::MessageWindow*> explanationWindows()
{
    QList<Dialogs::MessageWindow*> out;
    // Only visible windows named errorInfoWindow count, so one that is closed but not yet deleted
    // is left out of the tally.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
            if (box->objectName() == QLatin1String("errorInfoWindow") && box->isVisible())
                out << box;
    return out;
}

} // namespace

class TestBanners : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestBanners(Application* app)
        : ProgramTest(app)
    {}

private:
    void signOut()
    {
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        // No main window, as when a test failed before or during sign-in, leaves nothing to sign
        // out of.
        if (!main)
            return;
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // Signing out destroys the main window, which turns the QPointer null.
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    static Dialogs::PasswordChangeNotification* passwordNotice()
    {
        // Returns the first visible notice found among the top-level widgets, or nullptr while
        // none is shown.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* notice = qobject_cast<Dialogs::PasswordChangeNotification*>(w))
                if (notice->isVisible())
                    return notice;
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
        // Explanations are closed first. The next step waits for the service to go idle before
        // signing out. The dismissal time bob's test stores is then removed, so it cannot hide his
        // banner in a later test.
        for (Dialogs::MessageWindow* box : explanationWindows())
            box->close();
        QVERIFY(serviceIdle());
        signOut();
        Vyx::Settings(Vyx::Settings::User)
            .remove(QLatin1String(Vyx::Dapi::DapiCredentialsControl::NotificationCancelledKey));
    }

    void networkLostWhileReconnecting()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QQuickItem* strip = TestSupport::findItem(main->view(), QStringLiteral("errorInfo"));
        QVERIFY(strip);
        // The strip starts collapsed while no banner is shown.
        QCOMPARE(strip->height(), 0.0);
        // The reconnection takes a while, as on a real network.
        const Vyx::Service::Timing before = service()->timing();
        // Only the reconnect time is lengthened, to 1500, so the banner stays long enough to
        // check. The saved timing is put back at the end.
        Vyx::Service::Timing slow = before;
        slow.reconnect = 1500;
        service()->setTiming(slow);
        QVERIFY(play(QStringLiteral("drop-connection reconnect\n")));
        QTRY_COMPARE(textOf(main->view(), QStringLiteral("errorInfoTitle0")),
                     QStringLiteral("Network connection lost"));
        QTRY_COMPARE(strip->height(), 20.0);
        QVERIFY(shown(main->view(), QStringLiteral("errorInfoMore0")));
        // This banner offers "More" but no "[X]" to dismiss it.
        QVERIFY(!shown(main->view(), QStringLiteral("errorInfoIgnore0")));
        // The connection comes back: so does the window's whole content.
        QTRY_VERIFY_WITH_TIMEOUT(!TestSupport::findItem(main->view(), QStringLiteral("errorInfoRow0")), 10000);
        QTRY_COMPARE(strip->height(), 0.0);
        service()->setTiming(before);
    }

    void moreOpensOnceAndRaises()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("subsession xmpp reconnecting\n")));
        QTRY_COMPARE(textOf(main->view(), QStringLiteral("errorInfoTitle0")), QStringLiteral("Chat unavailable"));
        // The strip must reach its full height first, since it takes no click outside its height
        // while growing.
        QTRY_VERIFY(stripHolds(main->view(), 1));
        PRESS(main->view(), "errorInfoMore0");
        QTRY_COMPARE(explanationWindows().size(), 1);
        // Held in a QPointer because the window may be deleted when its banner goes.
        QPointer<Dialogs::MessageWindow> box = explanationWindows().first();
        QCOMPARE(box->text(), QStringLiteral("Chat is unavailable. Please check your network connection and ensure "
                                             "that XMPP is allowed."));
        QCOMPARE(box->buttonBox()->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
        // Another window comes in front; the second click brings the one
        // explanation back.
        QVERIFY(TestSupport::activate(main));
        PRESS(main->view(), "errorInfoMore0");
        QTRY_VERIFY(box && box->isActiveWindow());
        QCOMPARE(explanationWindows().size(), 1);
        QCOMPARE(explanationWindows().first(), box.data());
        // The chat is back: the banner goes and takes its window along.
        QVERIFY(play(QStringLiteral("subsession xmpp connected\n")));
        QTRY_VERIFY(!TestSupport::findItem(main->view(), QStringLiteral("errorInfoRow0")));
        // Both a deleted box and a merely hidden one count as gone.
        QTRY_VERIFY(box.isNull() || !box->isVisible());
    }

    void credentialsExplanationAsksForThePreferences()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        // The script sets up a refusal for the directory search made below. serviceIdle waits
        // until the service has taken it up.
        QVERIFY(play(QStringLiteral("search-fail 7 401 \"<b>refused</b>\"\n")));
        QVERIFY(serviceIdle());
        // A search in the directory meets the refusal.
        QVERIFY(TestSupport::activate(main));
        // typeInto returns an empty string on success and a description of the problem otherwise.
        QVERIFY2(TestSupport::typeInto(main->view(), QStringLiteral("searchField"), QStringLiteral("ann")).isEmpty(),
                 "no search field");
        QTest::keyClick(main->view(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(main->view(), QStringLiteral("errorInfoTitle0")),
                                  QStringLiteral("Corporate Directory (LDAP) Error"), 10000);
        QTRY_VERIFY(stripHolds(main->view(), 1));
        QAction* preferences = action(Providers::MenuActionProvider::Preferences);
        QVERIFY(preferences);
        // The spy counts triggers of the Preferences action, which OK must fire exactly once.
        QSignalSpy opened(preferences, &QAction::triggered);
        PRESS(main->view(), "errorInfoMore0");
        QTRY_COMPARE(explanationWindows().size(), 1);
        Dialogs::MessageWindow* box = explanationWindows().first();
        // Unlike the chat explanation's lone Ok, this one offers Ok and Cancel.
        QCOMPARE(box->buttonBox()->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_COMPARE(opened.count(), 1);
        // The credentials' tab.
        QCOMPARE(m_App->commands()->lastPreferencesPage(), 3);
    }

    void bobsPasswordExpiryOffersIgnoreAndMore()
    {
        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, QStringLiteral("bob"), QStringLiteral("bob"));
        QVERIFY(main);
        QTRY_VERIFY(main->view()->rootObject());
        // The notice of sign-in first, answered later.
        QPointer<Dialogs::PasswordChangeNotification> notice;
        // The assignment inside QTRY_VERIFY is retried until a visible notice exists; the double
        // parentheses mark it as intended.
        QTRY_VERIFY((notice = passwordNotice()));
        QTest::mouseClick(notice->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(notice.isNull() || !notice->isVisible());
        // After the notice is cancelled, the code expects the main window minimized. It is
        // restored and activated so the strip can take clicks.
        QTRY_VERIFY(main->isMinimized());
        main->windowHandle()->showNormal();
        QTRY_VERIFY(!main->isMinimized());
        QVERIFY(TestSupport::activate(main));

        QTRY_COMPARE(textOf(main->view(), QStringLiteral("errorInfoTitle0")), QStringLiteral("Password expires soon"));
        // On failure the message lists the kinds of banners the model holds.
        QTRY_VERIFY2(stripHolds(main->view(), 1),
                     qPrintable(QStringLiteral("banners of kinds %1")
                                    .arg(QVariant::fromValue(main->errorInfoModel()->kinds()).toString())));
        QVERIFY(shown(main->view(), QStringLiteral("errorInfoMore0")));
        QVERIFY(shown(main->view(), QStringLiteral("errorInfoIgnore0")));
        QCOMPARE(textOf(main->view(), QStringLiteral("errorInfoIgnore0")), QStringLiteral("[X]"));

        // "More" asks for the password change.
        PRESS(main->view(), "errorInfoMore0");
        QTRY_VERIFY((notice = passwordNotice()));
        // For this banner "More" brings back the password notice rather than an explanation
        // window.
        QVERIFY(explanationWindows().isEmpty());
        QTest::mouseClick(notice->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(notice.isNull() || !notice->isVisible());

        // "[X]" dismisses it, and the time is kept.
        QVERIFY(TestSupport::activate(main));
        // Taken before the press, so a stored value at least this large can only come from this
        // dismissal.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        PRESS(main->view(), "errorInfoIgnore0");
        QTRY_VERIFY(!TestSupport::findItem(main->view(), QStringLiteral("errorInfoRow0")));
        QVERIFY(Vyx::Settings(Vyx::Settings::User)
                    .value(QLatin1String(Vyx::Dapi::DapiCredentialsControl::NotificationCancelledKey))
                    .toLongLong()
                >= before);
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestBanners>(argc, argv);
}

#include "tst_e2e_banners.moc"
