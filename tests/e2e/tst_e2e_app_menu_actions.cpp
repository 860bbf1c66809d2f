// The application's menu actions in the running program, chosen as a person
// would from the main window's menu bar: Contacts > Sort by First Name kept
// across a sign-out and sign-in, Calls > Default Call Type > Video Call (the
// tray shows the same choice, and the default call then reaches bob's
// client as a video call), Conversations > My Room Invitations > Copy Guest
// Join Link (the link on the clipboard, pasted into the search field), and
// Calls > Retrieve Parked Call bringing back a parked call.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/communicationswindow/notifications_widget.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QtTest>

namespace {

// The sub-menu titled `title` of a menu (null when it has none shown).
QMenu* subMenu(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
        if (action->menu() && action->isVisible() && action->text().remove(QLatin1Char('&')) == title)
            return action->menu();
    }
    return nullptr;
}

// The checked entries of a menu.
QStringList checkedEntries(const QMenu* menu)
{
    QStringList out;
    for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
        if (action->isChecked())
            out << action->text().remove(QLatin1Char('&'));
    }
    return out;
}

} // namespace

class TestAppMenuActionsE2e : public TestSupport::SignedInTest
{
    Q_OBJECT

public:
    using SignedInTest::SignedInTest;

private:
    QStringList rows() const
    {
        QStringList names;
        QAbstractItemModel* m = model();
        for (int row = 0; m && row < m->rowCount(); ++row)
            names << m->index(row, 0).data().toString();
        return names;
    }
    int rowOf(const QString& name) const { return rows().indexOf(name); }
    QString clickRow(const QString& name) const
    {
        if (QQuickItem* list = TestSupport::findItem(view(), QStringLiteral("contactList")))
            (void)QTest::qWaitFor([this, list, name] {
                const int row = rowOf(name);
                if (row >= 0)
                    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
                return row >= 0 && TestSupport::findItem(view(), QStringLiteral("contactRow%1").arg(row));
            });
        if (rowOf(name) < 0)
            return name + QStringLiteral(" is not in the list");
        return TestSupport::clickItem(view(), QStringLiteral("contactRow%1").arg(rowOf(name)));
    }

    // Signs alice out from the menu bar and in again by keys.
    bool signInAgain() { return signInAliceAgain(&m_Main); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        // Alice may also call from her phone and retrieve parked calls.
        QVERIFY(play(QStringLiteral("@alice configure 398 true\n@alice configure 80 true\n")));
        QVERIFY(serviceIdle());
        m_Main = signInAlice();
        QVERIFY(m_Main);
        QVERIFY(TestSupport::activate(m_Main));
    }

    void sortByFirstNameSurvivesSignOut()
    {
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(play(QStringLiteral("@alice contact-added \"Zed Adams\" zed@example.org\n"
                                    "@alice contact-added \"Amy Zorn\" amy@example.org\n")));
        QTRY_VERIFY(rowOf(QStringLiteral("Zed Adams")) >= 0 && rowOf(QStringLiteral("Amy Zorn")) >= 0);
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "Sort by Last Name");
        QTRY_VERIFY(rowOf(QStringLiteral("Zed Adams")) < rowOf(QStringLiteral("Amy Zorn")));
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "Sort by First Name");
        QTRY_VERIFY(rowOf(QStringLiteral("Amy Zorn")) < rowOf(QStringLiteral("Zed Adams")));

        QVERIFY(signInAgain());
        QAbstractItemModelTester again(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_VERIFY(rowOf(QStringLiteral("Zed Adams")) >= 0 && rowOf(QStringLiteral("Amy Zorn")) >= 0);
        QVERIFY(rowOf(QStringLiteral("Amy Zorn")) < rowOf(QStringLiteral("Zed Adams")));
        // Still chosen in the menu.
        QMenu* contacts = TestSupport::barMenu(TestSupport::menuBarOf(m_Main), QStringLiteral("Contacts"));
        QVERIFY(contacts);
        QAction* first = action(Providers::MenuActionProvider::SortByFirstName);
        QVERIFY(contacts->actions().contains(first) || !contacts->findChildren<QMenu*>().isEmpty());
        QVERIFY(first->isChecked());
        QVERIFY(!action(Providers::MenuActionProvider::SortByLastName)->isChecked());
    }

    void defaultCallTypeVideoCall()
    {
        QMenu* calls = TestSupport::barMenu(TestSupport::menuBarOf(m_Main), QStringLiteral("Calls"));
        QMenu* types = subMenu(calls, QStringLiteral("Default Call Type"));
        QVERIFY(types);
        QCOMPARE(
            TestSupport::menuEntries(types),
            (QStringList{QStringLiteral("Call"), QStringLiteral("Call from Phone"), QStringLiteral("Video Call")}));
        QCOMPARE(checkedEntries(types), QStringList{QStringLiteral("Call")});
        CHOOSE_SUB(TestSupport::menuBarOf(m_Main), "Calls", "Default Call Type", "Video Call");
        QCOMPARE(checkedEntries(types), QStringList{QStringLiteral("Video Call")});
        QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("settings/defaultCallAction")).toInt(), 6);
        QCOMPARE(m_Main->defaultAction(), Vyx::Actions::Action::VideoCall);
        // The tray's menu shows the same choice.
        QMenu* tray = trayMenu();
        QVERIFY(tray);
        QCOMPARE(checkedEntries(subMenu(tray, QStringLiteral("Default Call Type"))),
                 QStringList{QStringLiteral("Video Call")});

        // The default call to bob, by Enter on his row: his client sees a video call.
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        QVERIFY(bob);
        QVERIFY(TestSupport::activate(m_Main));
        const QString problem = clickRow(QStringLiteral("Bob Baker"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTest::keyClick(view(), Qt::Key_Return);
        Vyx::Controllers::CommsSessionController* atBob = bob->commsSessionController();
        QTRY_VERIFY(!atBob->getSessions().isEmpty());
        Vyx::MediaEngine::Call incoming = atBob->getSessions().last()->getCall();
        QVERIFY(incoming);
        QVERIFY(incoming->isVideo());
        // Bob ends it.
        atBob->getSessions().last()->endCall();
        QVERIFY(serviceIdle());
    }

    void copyGuestJoinLink()
    {
        QVERIFY(TestSupport::activate(m_Main));
        QTRY_VERIFY(action(Providers::MenuActionProvider::CopyGuestJoinLink)->isEnabled());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        CHOOSE_SUB(TestSupport::menuBarOf(m_Main), "Conversations", "My Room Invitations", "Copy Guest Join Link");
        const QString link = QStringLiteral("https://guest.demo.tavo/join?room=4711&key=a1#go");
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), link);
        // A paste into the search field shows it.
        PRESS(view(), "searchInput");
        QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
        QQuickItem* input = TestSupport::findItem(view(), QStringLiteral("searchInput"));
        QVERIFY(input);
        QTRY_COMPARE(input->property("text").toString(), link);
        QTest::keyClick(view(), Qt::Key_Escape);
        QTRY_COMPARE(input->property("text").toString(), QString());
    }

    void retrieveParkedCall()
    {
        QVERIFY(TestSupport::activate(m_Main));
        // Alice calls Frank (his profile answers) and parks the call from
        // its window's menu.
        QVERIFY(play(QStringLiteral("call frank\n")));
        QPointer<QML::CommunicationsWindow> window;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&window] {
                for (const QPointer<QML::CommunicationsWindow>& shown : commsWindows())
                    if (shown && shown->isVisible() && shown->stateText() == QLatin1String("In call"))
                        window = shown;
                return !window.isNull();
            }(),
            10000);
        QVERIFY(TestSupport::activate(window));
        CHOOSE(TestSupport::menuBarOf(window), "Communication", "Park Call");
        // The in-call strip asks where: the own extension, as it offers.
        auto* strip = window->findChild<QML::NotificationsWidget*>(QStringLiteral("NotificationsWidget"));
        QVERIFY(strip);
        QTRY_VERIFY(strip->isVisible());
        QTRY_VERIFY(TestSupport::findItem(strip, QStringLiteral("stripParkPanel"))->isVisible());
        PRESS(strip, "callParkButton");
        Vyx::Controllers::CommsSessionController* comms = m_App->session()->commsSessionController();
        QTRY_COMPARE(comms->parkedCalls().size(), 1);

        QVERIFY(TestSupport::activate(m_Main));
        // With calls from the program and from a phone, both ways stand in
        // a sub-menu.
        const QString fromHere = QStringLiteral("With ") + QCoreApplication::applicationName();
        const QString problem = TestSupport::chooseSubmenuEntry(TestSupport::menuBarOf(m_Main), QStringLiteral("Calls"),
                                                                QStringLiteral("Retrieve Parked Call"), fromHere);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(comms->parkedCalls().isEmpty());
        // In call with Frank again.
        QTRY_VERIFY_WITH_TIMEOUT(
            [comms] {
                for (Vyx::Controllers::CommunicationSession* session : comms->getSessions()) {
                    const Vyx::MediaEngine::Call call = session->getCall();
                    if (call && call->getCallState() == Vyx::MediaEngine::CallBasePtr::InACall
                        && call->getPeer().contains(QLatin1String("frank")))
                        return true;
                }
                return false;
            }(),
            10000);
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestAppMenuActionsE2e>(argc, argv);
}

#include "tst_e2e_app_menu_actions.moc"
