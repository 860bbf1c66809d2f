// The main window's active communications on their own, over signed-in
// demo sessions: the call in progress follows the calls (ringing, answered,
// held, ended), the list's selection feeds the active composite, another
// list may take the session's place, and a window without a session still
// has its helpers.

#include "Models/active_comms_model.h"
#include "Utils/Windows/active_comms_drag_drop_handler.h"
#include "Utils/guest_helper.h"
#include "Utils/selection_handlers.h"
#include "Utils/window_context.h"
#include "libqml/components/mainwindow/active_communications.h"
#include "libqml/components/mainwindow/list_selections.h"

#include "demo_world.h"

#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using QML::ActiveCommunications;
using QML::ListSelections;
using Vyx::Controllers::CommunicationSession;

// Each test function gets a fresh demo world from init() with alice signed in, builds its own
// ListSelections and ActiveCommunications on the stack, and drops the world in cleanup().
class TestActiveCommunications : public QObject
{
    Q_OBJECT

private:
    // Owns the demo world; m_Client and m_Alice come from its signIn and are only valid while it
    // lives.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    Vyx::Client* m_Client = nullptr;
    Vyx::Sessions::SessionManagerBase* m_Alice = nullptr;
    // Names reported through the Step callback from steps(), cleared before each test.
    QStringList m_Steps;

    void run() { m_World->run(); }
    // Plays one script line in the world, then runs it so the scripted event has reached alice
    // before the caller looks; returns what play reported, not the outcome of running.
    bool script(const QString& line)
    {
        const bool ok = m_World->play(line);
        run();
        return ok;
    }
    // Linear search of alice's sessions by peer address; the first match wins and nullptr means no
    // session with that peer exists yet.
    CommunicationSession* session(const QString& peer) const
    {
        for (CommunicationSession* each : m_Alice->commsSessionController()->getSessions())
            if (each->getPeerAddress() == peer)
                return each;
        return nullptr;
    }
    // One step of a table row on alice's side.
    bool step(const QString& what)
    {
        const QString peer = what.section(QLatin1Char(' '), 1);
        // A ring has no session to act on yet, so it goes through the world script, which makes
        // the incoming call on alice's side.
        if (what.startsWith(QLatin1String("ring ")))
            return script(QStringLiteral("@alice incoming-call ") + peer);
        // Answer, hold and hangup act on the session the ring created; an unknown peer or an
        // unknown verb returns false so QVERIFY2 fails with the step's text.
        CommunicationSession* call = session(peer);
        if (!call)
            return false;
        if (what.startsWith(QLatin1String("answer ")))
            call->acceptCall();
        else if (what.startsWith(QLatin1String("hold ")))
            call->getCall()->hold();
        else if (what.startsWith(QLatin1String("hangup ")))
            call->endCall();
        else
            return false;
        // Runs the world so the effects of the call action are delivered before the next step or
        // the check.
        run();
        return true;
    }
    ActiveCommunications::Step steps()
    {
        // The callback only records the name it is given; madeWithTheSessionsList expects exactly
        // one name after construction.
        return [this](const char* name) { m_Steps.append(QString::fromLatin1(name)); };
    }

private slots:
    void init()
    {
        m_Steps.clear();
        // Runs before every test function and every data row, so no call or session leaks from one
        // row into the next.
        m_World = std::make_unique<TestSupport::DemoWorld>();
        m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"), &m_Client);
        // Every test except the session-less one depends on these three being present.
        QVERIFY(m_Alice && m_Alice->isSignedIn() && m_Alice->commsSessionController());
    }

    void cleanup()
    {
        // The world goes first, then the raw pointers obtained from it are cleared so nothing
        // points into a world that no longer exists.
        m_World.reset();
        m_Client = nullptr;
        m_Alice = nullptr;
    }

    void activeCallFollowsTheCalls_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("active");
        const QString bob = QStringLiteral("sip:bob@demo.tavo");
        // Rows trace a call's life: a ringing call is not yet active, a held one still is, and an
        // ended one is not.
        QTest::newRow("nothing") << QStringList() << false;
        QTest::newRow("ringing") << QStringList{QStringLiteral("ring ") + bob} << false;
        QTest::newRow("answered") << QStringList{QStringLiteral("ring ") + bob, QStringLiteral("answer ") + bob}
                                  << true;
        QTest::newRow("held") << QStringList{QStringLiteral("ring ") + bob, QStringLiteral("answer ") + bob,
                                             QStringLiteral("hold ") + bob}
                              << true;
        QTest::newRow("ended") << QStringList{QStringLiteral("ring ") + bob, QStringLiteral("answer ") + bob,
                                              QStringLiteral("hangup ") + bob}
                               << false;
    }

    void activeCallFollowsTheCalls()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, active);
        ListSelections selections(m_Alice, nullptr);
        ActiveCommunications comms(m_Alice, m_Client->getConfig(), &selections, Utils::WindowContext(), this->steps(),
                                   nullptr);
        QSignalSpy changed(&comms, &ActiveCommunications::activeCallChanged);
        // Both testers check the models' consistency while rows come and go during the steps and
        // fail the test through QtTest.
        QAbstractItemModelTester sessions(comms.sessions(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester filter(comms.filter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(!comms.activeCall());
        for (const QString& each : steps)
            QVERIFY2(step(each), qPrintable(each));
        // A removed session is looked at from the event loop.
        QTRY_COMPARE(comms.activeCall() != nullptr, active);
        // activeCallChanged is expected to fire exactly when some step answered a call; the
        // ringing-only and empty rows expect no signal at all.
        QCOMPARE(changed.isEmpty(), steps.filter(QStringLiteral("answer")).isEmpty());
    }

    void madeWithTheSessionsList()
    {
        ListSelections selections(m_Alice, nullptr);
        ActiveCommunications comms(m_Alice, m_Client->getConfig(), &selections, Utils::WindowContext(), steps(),
                                   nullptr);
        QCOMPARE(m_Steps, QStringList{QStringLiteral("active communications")});
        QVERIFY(comms.sessions());
        QVERIFY(comms.filter());
        // The list shows the filter, closed until opened.
        QCOMPARE(comms.model(), static_cast<QAbstractItemModel*>(comms.filter()));
        QVERIFY(!comms.filter()->isOpen());
        QVERIFY(selections.activeHandler());
        // The selection handler registered with the list selections watches the same model the
        // list shows.
        QCOMPARE(selections.activeHandler()->selectionModel()->model(), comms.model());
        QVERIFY(comms.uiHelper());
        QVERIFY(comms.guestHelper());
        QVERIFY(comms.dragDropHandler());
        // The open state the list returns to: closed, as the list starts.
        QVERIFY(!comms.isOpen());
        comms.setOpen(true);
        QVERIFY(comms.isOpen());
    }

    // The dial pad folds the list; any other view opens it to the state
    // the header left (whatever opened the list meanwhile).
    void dialPadFoldsAndOtherViewsRestore_data()
    {
        QTest::addColumn<bool>("headerLeftOpen");
        QTest::addColumn<bool>("openBefore"); // the list's state before the view changes
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("open");
        // Two header states times two list states times eight views give 32 rows; the dial pad
        // always expects closed, every other view expects the header's state.
        for (bool header : {false, true}) {
            const QString left = header ? QStringLiteral("header open, ") : QStringLiteral("header closed, ");
            for (bool before : {false, true}) {
                const QString was = before ? QStringLiteral("list open: ") : QStringLiteral("list closed: ");
                QTest::newRow(qPrintable(left + was + QStringLiteral("dial pad")))
                    << header << before << QStringLiteral("dialpadView") << false;
                for (const QString& view :
                     {QStringLiteral("contactsView"), QStringLiteral("historyView"), QStringLiteral("roomsView"),
                      QStringLiteral("directoryView"), QStringLiteral("webButtonView"),
                      QStringLiteral("<b>unknown</b>"), QString()})
                    QTest::newRow(qPrintable(left + was + (view.isEmpty() ? QStringLiteral("no name") : view)))
                        << header << before << view << header;
            }
        }
    }

    void dialPadFoldsAndOtherViewsRestore()
    {
        QFETCH(bool, headerLeftOpen);
        QFETCH(bool, openBefore);
        QFETCH(QString, view);
        QFETCH(bool, open);
        ListSelections selections(m_Alice, nullptr);
        ActiveCommunications comms(m_Alice, m_Client->getConfig(), &selections, Utils::WindowContext(), steps(),
                                   nullptr);
        QAbstractItemModelTester tester(comms.filter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The header state is set first, then the filter is opened or closed directly, standing in
        // for something else changing the list before the view switch.
        comms.setOpen(headerLeftOpen);
        comms.filter()->setOpen(openBefore);
        comms.viewChanged(view);
        QCOMPARE(comms.filter()->isOpen(), open);
        // The state the header left stays.
        QCOMPARE(comms.isOpen(), headerLeftOpen);
    }

    void anotherListTakesThePlace()
    {
        ListSelections selections(m_Alice, nullptr);
        ActiveCommunications comms(m_Alice, m_Client->getConfig(), &selections, Utils::WindowContext(), steps(),
                                   nullptr);
        // A QPointer lets the test see that replacing the model destroys the old handler.
        QPointer<Utils::ActiveSelectionHandler> old = selections.activeHandler();
        QVERIFY(old);
        QStandardItemModel other;
        other.appendRow(new QStandardItem(QStringLiteral("row")));
        QAbstractItemModelTester tester(&other, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Replacing the model swaps the handler for one bound to the new model.
        comms.setModel(&other);
        QVERIFY(!old);
        QCOMPARE(comms.model(), static_cast<QAbstractItemModel*>(&other));
        Utils::ActiveSelectionHandler* handler = selections.activeHandler();
        QVERIFY(handler);
        QCOMPARE(handler->selectionModel()->model(), static_cast<QAbstractItemModel*>(&other));
        // Nothing, or the same list again, changes nothing.
        comms.setModel(nullptr);
        comms.setModel(&other);
        QCOMPARE(selections.activeHandler(), handler);
        // Its selection reaches the rules between the lists: a row that is
        // no session adds no source.
        handler->selectionModel()->select(other.index(0, 0), QItemSelectionModel::Select);
        QVERIFY(selections.activeComposite()->getSources().isEmpty());
    }

    void withoutSessionTheHelpersStay()
    {
        // No session manager and no config: the session models and the selection handler are not
        // made, but the three helpers still are.
        ListSelections selections(nullptr, nullptr);
        ActiveCommunications comms(nullptr, nullptr, &selections, Utils::WindowContext(), steps(), nullptr);
        QVERIFY(!comms.sessions());
        QVERIFY(!comms.filter());
        QVERIFY(!comms.model());
        QVERIFY(!selections.activeHandler());
        QVERIFY(comms.uiHelper());
        QVERIFY(comms.guestHelper());
        QVERIFY(comms.dragDropHandler());
        // Without sessions there is no call to report, and this must not crash.
        QVERIFY(!comms.activeCall());
    }
};

// QTEST_MAIN runs every private slot in turn with init and cleanup around each; the moc include is
// needed because the Q_OBJECT class lives in this file.
QTEST_MAIN(TestActiveCommunications)
#include "tst_active_communications.moc"
