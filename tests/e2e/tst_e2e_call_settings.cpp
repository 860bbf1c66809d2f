// The call-settings button of the main window in the running program, as a
// person uses it: alice turns Do Not Disturb on from the button's menu; the
// badge "-" and the tooltip say so; bob's call to her ends busy; her second
// client shows the check; after sign-out and sign-in it is still on. Then,
// with frank's number given to her forward-always service by the scenario,
// she checks Call Forwarding > Call Forward Always and bob's call rings
// frank. Last, with frank's number as her remote office, she enables it
// from the menu and calls bob: frank's profile is rung first, then bob.

#include "application/application.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/items/qml_tool_tip.h"
#include "Utils/Menu/call_settings_toolbar_helper.h"

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Client.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QToolTip>
#include <QtTest>

namespace {

const QString MenuName = QStringLiteral("callSettingsMenu");

} // namespace

class TestCallSettings : public TestSupport::SignedInTest
{
    Q_OBJECT

public:
    using SignedInTest::SignedInTest;

private:
    std::unique_ptr<Vyx::Client> m_Elsewhere;

    Utils::CallSettingsToolbarHelper* helper() const { return m_Main ? m_Main->callSettingsToolbarHelper() : nullptr; }

    // Clicks the call-settings button: its menu opens.
    QMenu* openMenu()
    {
        const QString problem = TestSupport::clickItem(m_Main->view(), QStringLiteral("callSettingsButton"));
        if (!problem.isEmpty()) {
            qWarning() << problem;
            return nullptr;
        }
        if (!QTest::qWaitFor([] { return TestSupport::openPopupMenu(MenuName) != nullptr; }))
            return nullptr;
        return TestSupport::openPopupMenu(MenuName);
    }

    bool badgeShown() const
    {
        QQuickItem* badge = TestSupport::findItem(m_Main->view(), QStringLiteral("callSettingsBadge"));
        return badge && badge->isVisible();
    }

    // bob calls alice; the call as bob's client has it.
    Vyx::MediaEngine::Call bobCallsAlice()
    {
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        if (!bob)
            return Vyx::MediaEngine::Call();
        Vyx::Controllers::CommsSessionController* comms = bob->commsSessionController();
        comms->createCall(QStringLiteral("alice@demo.tavo"));
        if (!QTest::qWaitFor(
                [comms] { return !comms->getSessions().isEmpty() && comms->getSessions().last()->getCall(); }))
            return Vyx::MediaEngine::Call();
        return comms->getSessions().last()->getCall();
    }

    // The id of alice's call that still rings, empty when there is none.
    QString ringingCallOfAlice() const
    {
        for (const Vyx::Service::WorldObject& object : service()->world().objects())
            if (object.kind == QLatin1String("call") && object.account == QLatin1String("alice@demo.tavo")
                && object.state == QLatin1String("ringing"))
                return object.id;
        return QString();
    }

    // Opens `submenu` of the open `menu` with a click, rests the pointer on
    // its greyed `entry` and returns the tool tip that shows (empty with a
    // warning when something is amiss).
    QString restOnGreyedEntry(QMenu* menu, const QString& submenu, const QString& entry)
    {
        QAction* holder = nullptr;
        for (QAction* action : menu->actions())
            if (action->menu() && action->isVisible() && action->text().remove(QLatin1Char('&')) == submenu)
                holder = action;
        if (!holder) {
            qWarning() << "no" << submenu << "in" << TestSupport::menuEntries(menu);
            return QString();
        }
        const QPoint centre = menu->actionGeometry(holder).center();
        QTest::mouseMove(menu, centre);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
        QMenu* sub = holder->menu();
        if (!QTest::qWaitFor([sub] { return sub->isVisible(); })) {
            qWarning() << submenu << "did not open";
            return QString();
        }
        QAction* greyed = nullptr;
        for (QAction* action : sub->actions())
            if (action->text().remove(QLatin1Char('&')) == entry)
                greyed = action;
        if (!greyed || greyed->isEnabled()) {
            qWarning() << "no greyed" << entry << "in" << TestSupport::menuEntries(sub);
            return QString();
        }
        // The pointer comes onto the entry and rests there.
        const QRect at = sub->actionGeometry(greyed);
        QTest::mouseMove(sub, QPoint(at.left() + 5, at.center().y()));
        QTest::mouseMove(sub, at.center());
        if (!QTest::qWaitFor([] { return QToolTip::isVisible(); })) {
            qWarning() << "no tool tip on" << entry;
            return QString();
        }
        return QToolTip::text();
    }

private slots:
    void initTestCase()
    {
        STEP_DONE(startSignedIn());
        QTRY_VERIFY(helper() && helper()->isToolbarEnabled());
        QTRY_VERIFY(TestSupport::clickable(m_Main->view(),
                                           TestSupport::findItem(m_Main->view(), QStringLiteral("callSettingsButton")))
                        .isEmpty());
    }

    void doNotDisturbFromTheButton()
    {
        QVERIFY(!badgeShown());
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QVERIFY(helper()->isCallSettingsMenuVisible());
        QCOMPARE(TestSupport::menuEntries(menu),
                 (QStringList{"Do Not Disturb", "Call Forwarding", "Remote Office", "Orvanta Anywhere",
                              "Simultaneous Ring", "Hide Number", "", "Call Settings..."}));
        const QString problem = TestSupport::clickMenuEntry(menu, QStringLiteral("Do Not Disturb"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(expect(QStringLiteral("call-service alice 18 on")));
        QTRY_VERIFY(badgeShown());
        QVERIFY(!helper()->isCallSettingsMenuVisible());

        // Hovering the button again tells what is on.
        QQuickItem* button = TestSupport::findItem(m_Main->view(), QStringLiteral("callSettingsButton"));
        QTest::mouseMove(m_Main->view(),
                         button->mapToScene(QPointF(button->width() + 200, button->height() / 2)).toPoint());
        QTest::mouseMove(m_Main->view(),
                         button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        auto* tip
            = qobject_cast<QML::QmlToolTip*>(TestSupport::findItem(m_Main->view(), QStringLiteral("leftPaneToolTip")));
        QVERIFY(tip);
        QTRY_COMPARE(tip->view() ? tip->view()->text() : QString(), QStringLiteral("Do Not Disturb enabled"));

        // bob's call ends busy.
        const Vyx::MediaEngine::Call call = bobCallsAlice();
        QVERIFY(call);
        QTRY_COMPARE(call->getEndReason(), QStringLiteral("busy"));

        // Her second client shows the check.
        m_Elsewhere.reset(new Vyx::Client(nullptr, nullptr, QString(), service()));
        QVERIFY(m_Elsewhere->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                                    QStringLiteral("demo.tavo"), nullptr));
        Vyx::Client* elsewhere = m_Elsewhere.get();
        QTRY_VERIFY(elsewhere->currentSession() && elsewhere->currentSession()->isSignedIn());
        Utils::CallSettingsToolbarHelper theirs(elsewhere->currentSession(), nullptr);
        QMenu theirMenu;
        theirs.createCallSettingsMenu(&theirMenu);
        QTRY_VERIFY(theirs.doNotDisturbAction() && theirs.doNotDisturbAction()->isChecked());
    }

    void keptAfterSignOutAndIn()
    {
        CHOOSE(TestSupport::menuBarOf(m_Main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        m_Main = signInAlice();
        QVERIFY(m_Main);
        QTRY_VERIFY(badgeShown());
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QAction* dnd = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String("Do Not Disturb"))
                dnd = action;
        QVERIFY(dnd);
        QTRY_VERIFY(dnd->isChecked());
        // Off again with a click: the badge goes.
        const QString problem = TestSupport::clickMenuEntry(menu, QStringLiteral("Do Not Disturb"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(expect(QStringLiteral("call-service alice 18 off")));
        QTRY_VERIFY(!badgeShown());
    }

    // A greyed forwarding, remote-office or simultaneous-ring entry of the
    // Calls menu says, when the pointer rests on it, what it waits for.
    void greyedEntriesSayWhatTheyMiss_data()
    {
        QTest::addColumn<QString>("submenu");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Call Forwarding") << "Call Forwarding"
                                         << "Call Forward Always";
        QTest::newRow("Remote Office") << "Remote Office"
                                       << "Enable";
        QTest::newRow("Simultaneous Ring") << "Simultaneous Ring"
                                           << "Enable";
    }

    void greyedEntriesSayWhatTheyMiss()
    {
        QFETCH(QString, submenu);
        QFETCH(QString, entry);
        const auto closeMenus = qScopeGuard([] {
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        QVERIFY(TestSupport::activate(m_Main));
        m_Main->resize(qMax(m_Main->width(), 700), m_Main->height());
        QMenuBar* bar = TestSupport::menuBarOf(m_Main);
        QMenu* calls = TestSupport::barMenu(bar, QStringLiteral("Calls"));
        QVERIFY(calls);
        const QPoint title = bar->actionGeometry(calls->menuAction()).center();
        QTest::mouseMove(bar, title);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title);
        QTRY_VERIFY(calls->isVisible());
        const QString tip = restOnGreyedEntry(calls, submenu, entry);
        QVERIFY2(tip.contains(QStringLiteral("Configure")), qPrintable(tip));
    }

    // The same entries in the call-settings button's menu say it too, each
    // time the menu opens anew.
    void greyedButtonEntriesSayWhatTheyMiss_data() { greyedEntriesSayWhatTheyMiss_data(); }

    void greyedButtonEntriesSayWhatTheyMiss()
    {
        QFETCH(QString, submenu);
        QFETCH(QString, entry);
        QVERIFY(TestSupport::activate(m_Main));
        for (int opening = 0; opening < 2; ++opening) {
            const auto closeMenus = qScopeGuard([] {
                while (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
            });
            QMenu* menu = openMenu();
            QVERIFY(menu);
            const QString tip = restOnGreyedEntry(menu, submenu, entry);
            QVERIFY2(tip.contains(QStringLiteral("Configure")), qPrintable(tip));
        }
    }

    void forwardAlwaysRingsFrank()
    {
        QVERIFY(play(QStringLiteral("call-service alice 0 off +1 555 0106\n")));
        QMenu* menu = openMenu();
        QVERIFY(menu);
        const QString problem = TestSupport::clickSubmenuEntry(menu, QStringLiteral("Call Forwarding"),
                                                               QStringLiteral("Call Forward Always"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(expect(QStringLiteral("call-service alice 0 on")));
        QTRY_VERIFY(badgeShown());
        const Vyx::MediaEngine::Call call = bobCallsAlice();
        QVERIFY(call);
        QTRY_COMPARE(call->transferredTo(), QStringLiteral("+1 555 0106"));
        // Frank's profile answers.
        QTRY_COMPARE_WITH_TIMEOUT(int(call->getCallState()), int(Vyx::MediaEngine::CallBasePtr::InACall), 10000);
    }

    // Remote office: with frank's number given to her remote-office
    // service by the scenario, alice enables it from the button's menu and
    // calls bob by his address from the search bar: frank's profile rings first (1.5 s),
    // and only once it has answered does bob's client ring.
    void remoteOfficeRingsFrankFirst()
    {
        QVERIFY(play(QStringLiteral("call-service alice 0 off +1 555 0106\n")));
        QVERIFY(play(QStringLiteral("call-service alice 19 off +1 555 0106\n")));
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        QVERIFY(bob);
        Vyx::Controllers::CommsSessionController* bobsCalls = bob->commsSessionController();
        QMenu* menu = openMenu();
        QVERIFY(menu);
        const QString problem
            = TestSupport::clickSubmenuEntry(menu, QStringLiteral("Remote Office"), QStringLiteral("Enable"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(expect(QStringLiteral("call-service alice 19 on")));
        QTRY_VERIFY(badgeShown());
        const int before = bobsCalls->getSessions().size();

        QVERIFY2(TestSupport::clickItem(m_Main->view(), QStringLiteral("searchField")).isEmpty(), "searchField");
        QTest::keyClicks(m_Main->view(), QStringLiteral("sip:bob@demo.tavo"));
        QTest::keyClick(m_Main->view(), Qt::Key_Return);
        QString placed;
        QTRY_VERIFY(!(placed = ringingCallOfAlice()).isEmpty());
        // frank's number is rung for her call; bob's client does not ring yet.
        const Vyx::Service::WorldObject* call = service()->world().object(placed);
        QVERIFY(call);
        QCOMPARE(call->data.value(QStringLiteral("remoteOffice")).toString(), QStringLiteral("+1 555 0106"));
        QCOMPARE(bobsCalls->getSessions().size(), before);
        // frank's profile answers: now bob's client rings.
        QTRY_COMPARE_WITH_TIMEOUT(bobsCalls->getSessions().size(), before + 1, 10000);
        QVERIFY(service()->world().object(placed));
    }

    void cleanupTestCase()
    {
        m_Elsewhere.reset();
        m_Bob.reset();
    }

private:
    bool expect(const QString& condition)
    {
        QString error;
        Vyx::Service::Script script(service());
        return script.run(QStringLiteral("expect ") + condition, nullptr, &error);
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestCallSettings>(argc, argv);
}

#include "tst_e2e_call_settings.moc"
