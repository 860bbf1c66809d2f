// The own location in the running program: the first sign-in publishes the
// place the service derives from the network address; the own presence
// block's location line opens "My Location", whose answer publishes or
// clears the place bob's client sees on alice's contact.

#include "Dialogs/location_publish.h"
#include "Utils/string_helper.h"
#include "application/application.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

namespace {

// Returns the item's text property, or a placeholder naming the missing item. The placeholder
// never equals an expected text, so a failed comparison shows which item was absent.
QString textOf(QQuickWidget* view, const QString& name)
{
    QQuickItem* item = TestSupport::findItem(view, name);
    return item ? item->property("text").toString() : QStringLiteral("<no item %1>").arg(name);
}

// Returns the first visible LocationPublish dialog, or nullptr if none is showing.
Dialogs::LocationPublish* shownLocationDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialogs::LocationPublish*>(w))
            if (dialog->isVisible())
                return dialog;
    return nullptr;
}

} // namespace

// Builds on ProgramTest's signInAlice, signInBob and serviceIdle. cleanup brings each test back to
// the login window, so every test begins with a fresh sign-in.
class TestOwnLocation : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestOwnLocation(Application* app)
        : ProgramTest(app)
    {}

private:
    // Alice as bob's client sees her.
    QString aliceSeenByBob(Vyx::Sessions::SessionManagerBase* bob) const
    {
        // If alice is not on bob's list, a placeholder is returned, which no expected location
        // matches.
        const Vyx::Contacts::ContactPtr alice
            = bob->contactsManager()->getContactByAddress(QStringLiteral("sip:alice@demo.tavo"), false, false);
        return alice ? alice->getPresence()->location() : QStringLiteral("<alice is not on bob's list>");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        // Hides a dialog left open by a failed test before the next one starts.
        if (Dialogs::LocationPublish* dialog = shownLocationDialog())
            dialog->hide();
        QVERIFY(serviceIdle());
        // If still signed in, signs out with File > Sign Out, then waits for the main window to be
        // destroyed and the login window to be ready.
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
            QTRY_VERIFY(m_App->mainWindow().isNull());
            QVERIFY(TestSupport::readyLoginWindow(m_App));
        }
    }

    // Declared first, so it runs before the other tests have published any place; that is the
    // sign-in at which the automatic place is expected.
    void firstSignInPublishesTheAutomaticPlace()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        QVERIFY(bob);
        QTRY_COMPARE(aliceSeenByBob(bob), QStringLiteral("Leeds, UNITED KINGDOM"));
        QTRY_COMPARE(textOf(main->view(), QStringLiteral("locationText")), QStringLiteral("Leeds, UNITED KINGDOM"));
        // Nothing asked the first time.
        QVERIFY(!shownLocationDialog());
    }

    // In every row the typed text and the text bob sees are the same. The markup row shows tags
    // and & pass through unchanged, and the empty row takes the Clear button path.
    void locationLineOpensMyLocation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("seen");
        QTest::newRow("a place of one's own") << "Home office"
                                              << "Home office";
        QTest::newRow("markup stays text") << "<b>Lab</b> & co"
                                           << "<b>Lab</b> & co";
        QTest::newRow("cleared") << ""
                                 << "";
    }

    void locationLineOpensMyLocation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, seen);

        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        QVERIFY(bob);
        // Waits for the XMPP connection before opening the dialog.
        QTRY_VERIFY(main->isXmppConnected());
        QVERIFY(TestSupport::activate(main));
        PRESS(main->view(), "locationMouseArea");
        Dialogs::LocationPublish* dialog = nullptr;
        // The assignment inside the double parentheses keeps the found dialog for the rest of the
        // test.
        QTRY_VERIFY((dialog = shownLocationDialog()));
        if (typed.isEmpty()) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("clearLocationButton")), Qt::LeftButton);
        } else {
            auto* manual = dialog->findChild<QRadioButton*>(QStringLiteral("manualLocation"));
            QVERIFY(manual);
            // Clicks near the left edge at mid-height, not at the button's centre.
            QTest::mouseClick(manual, Qt::LeftButton, Qt::NoModifier, QPoint(5, manual->height() / 2));
            QTRY_VERIFY(manual->isChecked());
            auto* region = dialog->findChild<QLineEdit*>(QStringLiteral("regionEdit"));
            QVERIFY(region);
            region->setFocus();
            // Ctrl+A selects any existing text, so the typed text replaces it.
            QTest::keyClick(region, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(region, typed);
            auto* set = dialog->findChild<QPushButton*>(QStringLiteral("setLocationButton"));
            // Waits until Set is enabled before clicking it.
            QTRY_VERIFY(set->isEnabled());
            QTest::mouseClick(set, Qt::LeftButton);
        }
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_COMPARE(aliceSeenByBob(bob), seen);
        // For the cleared row, the main window's line is not compared.
        if (!seen.isEmpty())
            QTRY_COMPARE(textOf(main->view(), QStringLiteral("locationText")), seen);
        QQuickItem* line = TestSupport::findItem(main->view(), QStringLiteral("locationText"));
        QVERIFY(line);
        // PlainText keeps "<b>Lab</b> & co" from being rendered as markup.
        QCOMPARE(line->property("textFormat").toInt(), int(Qt::PlainText));
    }

    // "Berlin" typed, its zone chosen from the list with the mouse, daylight
    // saving checked, Publish: bob's client shows the place, and the own
    // presence carries the zone an hour later.
    void manualPlaceWithZoneAndDaylightSaving()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        QVERIFY(bob);
        QTRY_VERIFY(main->isXmppConnected());
        QVERIFY(TestSupport::activate(main));
        PRESS(main->view(), "locationMouseArea");
        Dialogs::LocationPublish* dialog = nullptr;
        QTRY_VERIFY((dialog = shownLocationDialog()));
        auto* region = dialog->findChild<QLineEdit*>(QStringLiteral("regionEdit"));
        region->setFocus();
        QTest::keyClicks(region, QStringLiteral("Berlin"));
        // Typing a region alone is enough to select the manual option.
        QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("manualLocation"))->isChecked());
        auto* zones = dialog->findChild<QComboBox*>(QStringLiteral("timeComboBox"));
        // Greater than 0 means the zone was found and is not the first entry, so at least one Down
        // press is needed.
        const int berlin = zones->findText(QStringLiteral("(UTC+01:00) Berlin, Paris, Rome, Stockholm"));
        QVERIFY(berlin > 0);
        QTest::mouseClick(zones, Qt::LeftButton);
        QAbstractItemView* list = zones->view();
        QTRY_VERIFY(list->isVisible());
        // Down through the open list to the entry, then Return.
        for (int step = 0; step < 200 && list->currentIndex().row() < berlin; ++step)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), berlin);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(zones->currentIndex(), berlin);
        auto* dst = dialog->findChild<QCheckBox*>(QStringLiteral("dstCheckBox"));
        QVERIFY(dst->isEnabled());
        QTest::mouseClick(dst, Qt::LeftButton, Qt::NoModifier, QPoint(5, dst->height() / 2));
        QVERIFY(dst->isChecked());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("setLocationButton")), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_COMPARE(aliceSeenByBob(bob), QStringLiteral("Berlin"));
        const Vyx::Contacts::ContactPtr own = m_App->session()->contactsManager()->ownContact();
        QVERIFY(own);
        // The UTC+01:00 zone with daylight saving checked is published as +02:00.
        QTRY_COMPARE(own->getPresence()->getLocationInfo().value(QStringLiteral("timeZone")).toString(),
                     QStringLiteral("+02:00"));
    }

    // A manual place in UTC-04, published: the main window shows the time
    // there (not the sign-in time), and it moves on with the minutes. The
    // own presence's clock is driven, its minute timer fired by the test.
    void manualPlaceShowsItsLocalTimeTicking()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_VERIFY(main->isXmppConnected());
        const Vyx::Contacts::ContactPtr own = m_App->session()->contactsManager()->ownContact();
        QVERIFY(own);
        Vyx::Presence::PresenceData* presence = own->getPresence();
        // A fixed time of 15:42:20 UTC. The lambda captures now by reference, so moving now moves
        // the presence's clock.
        QDateTime now(QDate(2026, 7, 14), QTime(15, 42, 20), Qt::UTC);
        presence->setClock([&now] { return now; });

        QVERIFY(TestSupport::activate(main));
        PRESS(main->view(), "locationMouseArea");
        Dialogs::LocationPublish* dialog = nullptr;
        QTRY_VERIFY((dialog = shownLocationDialog()));
        auto* region = dialog->findChild<QLineEdit*>(QStringLiteral("regionEdit"));
        region->setFocus();
        QTest::keyClick(region, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(region, QStringLiteral("Halifax"));
        auto* zones = dialog->findChild<QComboBox*>(QStringLiteral("timeComboBox"));
        const int atlantic = zones->findText(QStringLiteral("(UTC-04:00) Atlantic Time (Canada)"));
        QVERIFY(atlantic > 0);
        QTest::mouseClick(zones, Qt::LeftButton);
        QAbstractItemView* list = zones->view();
        QTRY_VERIFY(list->isVisible());
        // Moves down or up, depending on which side of the target the current row starts.
        for (int step = 0; step < 200 && list->currentIndex().row() != atlantic; ++step)
            QTest::keyClick(list, list->currentIndex().row() < atlantic ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(list->currentIndex().row(), atlantic);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        auto* dst = dialog->findChild<QCheckBox*>(QStringLiteral("dstCheckBox"));
        // Daylight saving is unchecked so the offset stays a plain -04:00, and the expected time
        // is 11:42.
        if (dst->isChecked())
            QTest::mouseClick(dst, Qt::LeftButton, Qt::NoModifier, QPoint(5, dst->height() / 2));
        QVERIFY(!dst->isChecked());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("setLocationButton")), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());

        // 15:42 UTC is 11:42 in UTC-04.
        QTRY_COMPARE(textOf(main->view(), QStringLiteral("locationText")), QStringLiteral("Halifax"));
        QTRY_COMPARE(textOf(main->view(), QStringLiteral("locationTime")),
                     Utils::StringHelper::formatTime(QTime(11, 42)));
        // Two ticks: each advances now by 60 s, and the shown time must follow, 11:43 and then
        // 11:44.
        for (const QTime& next : {QTime(11, 43), QTime(11, 44)}) {
            now = now.addSecs(60);
            QTimer* minute = presence->minuteTimer();
            QVERIFY(minute && minute->isActive());
            // Restarting the active timer with a zero interval makes it fire on the next
            // event-loop pass instead of a minute later.
            minute->start(0);
            QTRY_COMPARE(textOf(main->view(), QStringLiteral("locationTime")), Utils::StringHelper::formatTime(next));
        }
        // Restores a default-constructed Clock before the local now that the lambda refers to goes
        // out of scope.
        presence->setClock(Vyx::Presence::PresenceData::Clock());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestOwnLocation>(argc, argv);
}

#include "tst_e2e_own_location.moc"
