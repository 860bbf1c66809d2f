// Recording a call in the running program, in a call from alice (the
// program) to bob (a second client signed in to the same embedded service):
// the service tells each side how its calls are recorded (alice: mode 5,
// start and stop), alice starts, pauses, resumes and stops the recording
// from the options menu and the menu bar's Communication menu as a person
// would, the entries' texts and enabled states follow, and bob's client
// learns each state; the network's recording states (scenario command
// `recording <call> <state>`) reach the same entries.

#include "application/application.h"
#include "application/program.h"
#include "Dialogs/message_window.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

#include <memory>

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

using QML::CommunicationsWindow;
using Utils::Actions::CommunicationsWindowMenuActions;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

namespace {

QString plain(const QAction* action)
{
    return action ? action->text().remove(QLatin1Char('&')) : QStringLiteral("<no entry>");
}

QStringList entries(const QMenu* menu)
{
    QStringList out;
    if (!menu)
        return {QStringLiteral("<no menu>")};
    for (QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : plain(action));
    return out;
}

QAction* entry(const QMenu* menu, const QString& text)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (plain(action) == text)
            return action;
    return nullptr;
}

} // namespace

class TestCallRecordingE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestCallRecordingE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    // Presses the footer's Options and returns the menu that opened.
    static QMenu* openOptions(CommunicationsWindow* window)
    {
        if (!TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")),
                                    QStringLiteral("footerOptionsButton"))
                 .isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }))
            return nullptr;
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // Opens the menu bar's menu with the mouse.
    static QMenu* openBarMenu(QWidget* window, const QString& title)
    {
        return TestSupport::openBarMenu(TestSupport::menuBarOf(window), title);
    }

    QVariant worldValue(const QString& id, const QString& key) const
    {
        const Vyx::Service::WorldObject* object = service()->world().object(id);
        return object ? object->data.value(key) : QVariant();
    }

    static QAction* action(CommunicationsWindow* window, CommunicationsWindowMenuActions::ActionType type)
    {
        return window && window->getMenuActions() ? window->getMenuActions()->getAction(type) : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        m_Scenario.reset();
        closeQuestions();
        QCOMPARE(signOutAfterBob(), QString());
    }

    // Alice's calls are recorded on request with a stop (mode 5): the
    // options menu's "Record Call" holds Start and Stop; the menu bar's
    // Communication > Call Recording holds the same entries. Each press
    // reaches the service, bob's client learns the state, and the entries'
    // texts and enabled states follow.
    void recordingFromTheMenusReachesBob()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QPointer<CommunicationSession> bobSession(atBob);
        const QString bobCall = atBob->getCall()->objectId();
        const QString aliceCall = window->getSession()->getCall()->objectId();
        auto bobsState = [bobSession] {
            return bobSession && bobSession->getCall() ? bobSession->getCall()->getCallRecordingState() : -9;
        };
        QCOMPARE(bobsState(), -1);

        QMenu* menu = openOptions(window);
        QVERIFY(menu);
        QAction* holder = entry(menu, QStringLiteral("Record Call"));
        QVERIFY2(holder && holder->menu(), qPrintable(entries(menu).join(QLatin1Char('|'))));
        QVERIFY(holder->isEnabled());
        QCOMPARE(entries(holder->menu()),
                 (QStringList{QStringLiteral("Start Recording"), QStringLiteral("Stop Recording")}));
        QVERIFY(entry(holder->menu(), QStringLiteral("Start Recording"))->isEnabled());
        QVERIFY(!entry(holder->menu(), QStringLiteral("Stop Recording"))->isEnabled());
        QString problem
            = TestSupport::clickSubmenuEntry(menu, QStringLiteral("Record Call"), QStringLiteral("Start Recording"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(worldValue(aliceCall, QStringLiteral("recording")).toInt(), 1);
        QTRY_COMPARE(bobsState(), 1);
        QCOMPARE(worldValue(bobCall, QStringLiteral("recording")).toInt(), 1);
        QAction* start = action(window, CommunicationsWindowMenuActions::ActionCallRecordStart);
        QAction* stop = action(window, CommunicationsWindowMenuActions::ActionCallRecordStop);
        QVERIFY(start && stop);
        QTRY_COMPARE(plain(start), QStringLiteral("Pause Recording"));
        QVERIFY(stop->isEnabled());

        // The menu bar: Communication > Call Recording pauses it.
        QVERIFY(TestSupport::activate(window));
        QMenu* communication = openBarMenu(window, QStringLiteral("Communication"));
        QVERIFY(communication);
        QAction* barHolder = entry(communication, QStringLiteral("Call Recording"));
        QVERIFY2(barHolder && barHolder->menu(), qPrintable(entries(communication).join(QLatin1Char('|'))));
        QCOMPARE(entries(barHolder->menu()),
                 (QStringList{QStringLiteral("Pause Recording"), QStringLiteral("Stop Recording")}));
        problem = TestSupport::clickSubmenuEntry(communication, QStringLiteral("Call Recording"),
                                                 QStringLiteral("Pause Recording"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(bobsState(), 2);
        QTRY_COMPARE(plain(start), QStringLiteral("Resume Recording"));
        QVERIFY(stop->isEnabled());

        problem = TestSupport::clickSubmenuEntry(openOptions(window), QStringLiteral("Record Call"),
                                                 QStringLiteral("Resume Recording"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(bobsState(), 1);
        QTRY_COMPARE(plain(start), QStringLiteral("Pause Recording"));

        problem = TestSupport::clickSubmenuEntry(openOptions(window), QStringLiteral("Record Call"),
                                                 QStringLiteral("Stop Recording"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(bobsState(), 0);
        QCOMPARE(worldValue(aliceCall, QStringLiteral("recording")).toInt(), 0);
        QTRY_COMPARE(plain(start), QStringLiteral("Start Recording"));
        QVERIFY(!stop->isEnabled());

        // Once the call ends nothing is offered to record.
        atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
        QTRY_VERIFY(!start->isEnabled());
        QVERIFY(!stop->isEnabled());
    }

    // The network reports the call's recording state (-1 none, 0 stopped,
    // 1 recording, 2 paused): alice's entries follow it, and bob's client
    // learns it too.
    void recordingStateFromTheNetwork_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("startText");
        QTest::addColumn<bool>("stopEnabled");
        QTest::newRow("-1 none") << -1 << "Start Recording" << false;
        QTest::newRow("0 stopped") << 0 << "Start Recording" << false;
        QTest::newRow("1 recording") << 1 << "Pause Recording" << true;
        QTest::newRow("2 paused") << 2 << "Resume Recording" << true;
    }

    void recordingStateFromTheNetwork()
    {
        QFETCH(int, state);
        QFETCH(QString, startText);
        QFETCH(bool, stopEnabled);
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QPointer<CommunicationSession> bobSession(atBob);
        const QString aliceCall = window->getSession()->getCall()->objectId();
        // From another state first, so that the change is seen.
        const int before = state == 1 ? 2 : 1;
        QVERIFY(play(QStringLiteral("recording %1 %2\n").arg(aliceCall).arg(before)));
        QTRY_COMPARE(window->getSession()->getCall()->getCallRecordingState(), before);
        QVERIFY(play(QStringLiteral("recording %1 %2\n").arg(aliceCall).arg(state)));
        QTRY_COMPARE(window->getSession()->getCall()->getCallRecordingState(), state);
        QTRY_COMPARE(bobSession->getCall()->getCallRecordingState(), state);

        // What a person sees in the options menu.
        QMenu* menu = openOptions(window);
        QVERIFY(menu);
        QAction* holder = entry(menu, QStringLiteral("Record Call"));
        QVERIFY2(holder && holder->menu(), qPrintable(entries(menu).join(QLatin1Char('|'))));
        QCOMPARE(entries(holder->menu()), (QStringList{startText, QStringLiteral("Stop Recording")}));
        QVERIFY(entry(holder->menu(), startText)->isEnabled());
        QCOMPARE(entry(holder->menu(), QStringLiteral("Stop Recording"))->isEnabled(), stopEnabled);
        menu->close();
        QTRY_VERIFY(!menu->isVisible());
        atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestCallRecordingE2E>(argc, argv);
}

#include "tst_e2e_call_recording.moc"
