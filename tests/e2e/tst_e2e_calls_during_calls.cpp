// Calls while a call goes on, in the running program, used as a person
// would: a second call that comes in shows its notification and names its
// caller in the main window's active communications; a number typed into
// the search field and sent with Return holds the running call before the
// new one goes out, and the field is empty once it has; Exit (Ctrl+Q) with
// calls going asks first; the help desk's number finds the help desk, and
// Calls > Test Call leaves one history entry named after whom it reached.

#include "application/application.h"
#include "application/program.h"
#include "Dialogs/message_window.h"
#include "Widgets/Notifications/communication_notification.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QQuickItem>
#include <QTextDocumentFragment>
#include <QtTest>

using QML::CommunicationNotification;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

class TestCallsDuringCalls : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestCallsDuringCalls(Application* app)
        : ProgramTest(app)
    {}

private:
    QPointer<QML::MainWindow> m_Main;

    QQuickWidget* view() const { return m_Main ? m_Main->view() : nullptr; }

    // Alice's calls in that state, by the party's address.
    QStringList partiesIn(const QString& state) const
    {
        QStringList out;
        for (const Vyx::Service::WorldObject& call : alicesCalls())
            if (call.state == state)
                out << call.data.value(QStringLiteral("peer")).toString();
        out.sort();
        return out;
    }

    QString stateOf(const QString& id) const
    {
        const Vyx::Service::WorldObject* object = service()->world().object(id);
        return object ? object->state : QStringLiteral("gone");
    }

    // The rows of the active communications on screen: "title / status".
    QStringList activeRows() const
    {
        QStringList out;
        QQuickItem* list = TestSupport::findItem(view(), QStringLiteral("activeCommsList"));
        for (int i = 0; list && i < 20; ++i) {
            QQuickItem* row = TestSupport::findVisualChild(list, QStringLiteral("activeComm%1").arg(i));
            if (!row || !row->isVisible())
                continue;
            QQuickItem* title = TestSupport::findVisualChild(row, QStringLiteral("activeCommTitle"));
            QQuickItem* status = TestSupport::findVisualChild(row, QStringLiteral("activeCommStatus"));
            out << (title ? title->property("text").toString() : QStringLiteral("<no title>")) + QStringLiteral(" / ")
                       + (status ? status->property("text").toString() : QStringLiteral("<no status>"));
        }
        return out;
    }

    // The row of the session whose call waits for the user.
    QString waitingRow() const
    {
        QQuickItem* list = TestSupport::findItem(view(), QStringLiteral("activeCommsList"));
        for (int i = 0; list && i < 20; ++i) {
            QQuickItem* row = TestSupport::findVisualChild(list, QStringLiteral("activeComm%1").arg(i));
            auto* session
                = row ? qobject_cast<CommunicationSession*>(row->property("activecomm").value<QObject*>()) : nullptr;
            if (!session || !session->getCall() || session->getCall()->getCallState() != CallBasePtr::WaitingForUs)
                continue;
            QQuickItem* title = TestSupport::findVisualChild(row, QStringLiteral("activeCommTitle"));
            return title ? title->property("text").toString() : QStringLiteral("<no title>");
        }
        return QStringLiteral("<no waiting row>");
    }

    QString searchText() const
    {
        QQuickItem* field = TestSupport::findItem(view(), QStringLiteral("searchField"));
        return field ? field->property("searchText").toString() : QStringLiteral("<no search field>");
    }

    // Types a number into the search field and sends it with Return.
    void dial(const QString& number)
    {
        PRESS(view(), "searchField");
        QTest::keyClicks(view(), number);
        QTRY_COMPARE(searchText(), number);
        QTest::keyClick(view(), Qt::Key_Return);
    }

    // Alice's program calls `name` from a scenario, and the call is in
    // progress (the party answers at once or is made to).
    bool answeredCallTo(const QString& name)
    {
        const QString peer
            = name.startsWith(QLatin1String("sip:")) ? name : QStringLiteral("sip:%1@demo.tavo").arg(name);
        if (!play(QStringLiteral("call %1\n").arg(name)))
            return false;
        QString id;
        if (!QTest::qWaitFor(
                [&] {
                    for (const Vyx::Service::WorldObject& call : alicesCalls())
                        if (call.data.value(QStringLiteral("peer")).toString() == peer && call.state != "ended")
                            id = call.id;
                    return !id.isEmpty();
                },
                10000))
            return false;
        if (stateOf(id) != CallsWords::Value::Active && !play(QStringLiteral("answer %1\n").arg(id)))
            return false;
        // In call in the program too, its window on screen (it came forward
        // as the call went out).
        return QTest::qWaitFor(
            [&] {
                for (const QPointer<QML::CommunicationsWindow>& window : commsWindows()) {
                    CommunicationSession* session = window ? window->getSession() : nullptr;
                    if (session && session->getPeerAddress() == peer && session->getCall()
                        && session->getCall()->getCallState() == CallBasePtr::InACall && window->isVisible())
                        return stateOf(id) == CallsWords::Value::Active;
                }
                return false;
            },
            10000);
    }

    // The entries the history view draws, top first: "name|missed".
    QStringList historyRows() const
    {
        QStringList out;
        QQuickItem* list = TestSupport::findItem(view(), QStringLiteral("historyList"));
        for (int i = 0; list && i < 200; ++i) {
            QQuickItem* row = TestSupport::findVisualChild(list, QStringLiteral("historyEntry%1").arg(i));
            if (!row)
                break;
            QQuickItem* name = TestSupport::findVisualChild(row, QStringLiteral("historyEntryName"));
            const QString text
                = name ? QTextDocumentFragment::fromHtml(name->property("text").toString()).toPlainText().trimmed()
                       : QStringLiteral("<no name>");
            out << text + (row->property("isMissedCall").toBool() ? QStringLiteral("|missed") : QString());
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init()
    {
        m_Main = signInAlice();
        QVERIFY(m_Main);
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("contactsView"));
    }

    void cleanup()
    {
        m_Scenario.reset();
        while (Dialogs::MessageWindow* box = shownQuestion())
            box->close();
        Vyx::Service::Script script(service());
        for (const Vyx::Service::WorldObject& call : alicesCalls())
            if (call.state != QLatin1String("ended"))
                script.hangUp(call.id);
        QVERIFY(serviceIdle());
        if (m_Main && m_Main->activeView() != QLatin1String("contactsView"))
            PRESS(m_Main->view(), "contactsButton");
        QVERIFY(TestSupport::signOutByMenu(m_App));
    }

    // A second call during a call: the same notification as a first call,
    // naming its caller, and its row in the main window names the caller too.
    void secondCallShowsItsNotificationAndCaller_data()
    {
        QTest::addColumn<QString>("first");  // how the first call came: placed, answered
        QTest::addColumn<QString>("caller"); // the scenario's second caller
        QTest::addColumn<QString>("name");   // the name the notification and the row show

        QTest::newRow("placed call, carol waits") << "placed"
                                                  << "carol"
                                                  << "Carol Chen";
        QTest::newRow("answered call, frank waits") << "answered"
                                                    << "frank"
                                                    << "Frank Fischer";
        QTest::newRow("a number nobody has") << "placed"
                                             << "sip:+15550999@demo.tavo"
                                             << "+15550999";
        // The help desk's profile calls back from its phone 4 s into a call
        // to its address.
        QTest::newRow("the help desk calls back") << "helpdesk"
                                                  << ""
                                                  << "+15550100";
    }

    void secondCallShowsItsNotificationAndCaller()
    {
        QFETCH(QString, first);
        QFETCH(QString, caller);
        QFETCH(QString, name);

        if (first == QLatin1String("placed")) {
            QVERIFY(answeredCallTo(QStringLiteral("bob")));
        } else if (first == QLatin1String("helpdesk")) {
            QVERIFY(answeredCallTo(QStringLiteral("sip:helpdesk@demo.tavo")));
        } else {
            QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\n")));
            QTRY_COMPARE(shownPopups().size(), 1);
            QVERIFY2(TestSupport::clickItem(shownPopups().first(), QStringLiteral("audioButton")).isEmpty(),
                     "audioButton");
            QTRY_COMPARE(partiesIn(CallsWords::Value::Active), QStringList{QStringLiteral("sip:bob@demo.tavo")});
        }
        QTRY_VERIFY(shownPopups().isEmpty());
        if (!caller.isEmpty())
            QVERIFY(play(QStringLiteral("call-waiting %1\n").arg(caller)));
        else
            QVERIFY(serviceIdle());
        QTRY_COMPARE(shownPopups().size(), 1);
        QPointer<CommunicationNotification> popup = shownPopups().first();
        QCOMPARE(popup->getType(), CommunicationNotification::CallNotification);
        QCOMPARE(TestSupport::findItem(popup, QStringLiteral("headerText"))->property("text").toString(), name);
        QCOMPARE(popup->getSession()->getCall()->getCallState(), CallBasePtr::WaitingForUs);
        QTRY_COMPARE(waitingRow(), name);
        // The notification's Audio answers: the question comes first, Yes
        // holds bob's call and takes the waiting one.
        QVERIFY2(TestSupport::clickItem(popup, QStringLiteral("audioButton")).isEmpty(), "audioButton");
        QTRY_VERIFY(shownQuestion());
        QAbstractButton* yes = shownQuestion()->buttonBox()->button(QDialogButtonBox::Yes);
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_COMPARE(partiesIn(CallsWords::Value::Held).size(), 1);
        QTRY_COMPARE(partiesIn(CallsWords::Value::Active).size(), 1);
    }

    // A number typed and sent with Return during a call: "Confirm Call"
    // first; Yes holds the running call before the new one goes out, and
    // the search field is empty once it has; No places nothing and keeps
    // the number.
    void numberDialledDuringACallHoldsItFirst_data()
    {
        QTest::addColumn<int>("running"); // calls going on before the number
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("yes");

        QTest::newRow("one call, grace's number, Yes") << 1 << "+44 20 7946 0107"
                                                       << "+442079460107" << true;
        QTest::newRow("two calls, one held, frank's number, Yes") << 2 << "+1 555 0106"
                                                                  << "+15550106" << true;
        QTest::newRow("one call, No") << 1 << "+1 555 0106"
                                      << "" << false;
    }

    void numberDialledDuringACallHoldsItFirst()
    {
        QFETCH(int, running);
        QFETCH(QString, typed);
        QFETCH(QString, to);
        QFETCH(bool, yes);

        QVERIFY(answeredCallTo(QStringLiteral("bob")));
        if (running == 2) {
            // Carol's call, answered as a person does: bob's is held by it.
            QVERIFY(play(QStringLiteral("call-waiting carol\n")));
            QTRY_COMPARE(shownPopups().size(), 1);
            QVERIFY2(TestSupport::clickItem(shownPopups().first(), QStringLiteral("audioButton")).isEmpty(),
                     "audioButton");
            QTRY_VERIFY(shownQuestion());
            QTest::mouseClick(shownQuestion()->buttonBox()->button(QDialogButtonBox::Yes), Qt::LeftButton);
            QTRY_COMPARE(partiesIn(CallsWords::Value::Active), QStringList{QStringLiteral("sip:carol@demo.tavo")});
            QTRY_VERIFY(!shownQuestion());
        }
        const QStringList going = partiesIn(CallsWords::Value::Active);
        QCOMPARE(going.size(), 1);
        QVERIFY(TestSupport::activate(m_Main));
        const int before = alicesCalls().size();
        QStringList knownIds;
        for (const Vyx::Service::WorldObject& call : alicesCalls())
            knownIds << call.id;
        dial(typed);
        QTRY_VERIFY(shownQuestion());
        Dialogs::MessageWindow* box = shownQuestion();
        QCOMPARE(box->windowTitle(), QStringLiteral("Confirm Call"));
        QCOMPARE(box->text(), QStringLiteral("Starting a call will put ongoing call on hold. Continue?"));
        // Nothing happens before the answer.
        QVERIFY(serviceIdle());
        QCOMPARE(alicesCalls().size(), before);
        QCOMPARE(partiesIn(CallsWords::Value::Active), going);
        QCOMPARE(searchText(), typed);
        QTest::mouseClick(box->buttonBox()->button(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No), Qt::LeftButton);
        if (!yes) {
            QTRY_VERIFY(!shownQuestion());
            QVERIFY(serviceIdle());
            QCOMPARE(alicesCalls().size(), before);
            QCOMPARE(partiesIn(CallsWords::Value::Active), going);
            QCOMPARE(searchText(), typed);
            return;
        }
        QTRY_COMPARE(alicesCalls().size(), before + 1);
        Vyx::Service::WorldObject placed;
        for (const Vyx::Service::WorldObject& call : alicesCalls())
            if (!knownIds.contains(call.id))
                placed = call;
        QCOMPARE(placed.data.value(QStringLiteral("to")).toString(), to);
        // The running call was held by the time the new one went out.
        QVERIFY(partiesIn(CallsWords::Value::Held).contains(going.first()));
        QCOMPARE(partiesIn(CallsWords::Value::Held).size(), running);
        QVERIFY(partiesIn(CallsWords::Value::Active).isEmpty()
                || partiesIn(CallsWords::Value::Active) == QStringList{placed.data.value("peer").toString()});
        QTRY_COMPARE(searchText(), QString());
    }

    // Without a call a number sent with Return empties the field too; a
    // text that calls nobody stays.
    void searchFieldIsClearedOnceTheCallStarts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("calls");

        QTest::newRow("frank's number") << "+1 555 0106" << true;
        QTest::newRow("a name") << "zzqx" << false;
        QTest::newRow("signs only") << "*#+()" << false;
    }

    void searchFieldIsClearedOnceTheCallStarts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, calls);

        const int before = alicesCalls().size();
        dial(typed);
        if (!calls) {
            QVERIFY(serviceIdle());
            QCOMPARE(alicesCalls().size(), before);
            QCOMPARE(searchText(), typed);
            return;
        }
        QTRY_COMPARE(alicesCalls().size(), before + 1);
        QTRY_COMPARE(searchText(), QString());
    }

    // Exit with calls going asks as closing a call's window does; Cancel
    // keeps the program and the calls, End ends them and the program.
    void exitWithCallsAsksFirst_data()
    {
        QTest::addColumn<QString>("how"); // Ctrl+Q or the File menu
        QTest::newRow("Ctrl+Q, Cancel") << "Ctrl+Q";
        QTest::newRow("File, Exit, Cancel") << "menu";
    }

    void exitWithCallsAsksFirst()
    {
        QFETCH(QString, how);

        QVERIFY(answeredCallTo(QStringLiteral("bob")));
        QVERIFY(answeredCallTo(QStringLiteral("frank")));
        QTRY_COMPARE(alicesCalls().size() - partiesIn(QStringLiteral("ended")).size(), 2);
        QVERIFY(TestSupport::activate(m_Main));
        if (how == QLatin1String("Ctrl+Q"))
            QTest::keyClick(m_Main, Qt::Key_Q, Qt::ControlModifier);
        else
            QVERIFY(TestSupport::chooseMenuEntry(TestSupport::menuBarOf(m_Main), QStringLiteral("File"),
                                                 QStringLiteral("Exit ") + QCoreApplication::applicationName())
                        .isEmpty());
        QTRY_VERIFY(shownQuestion());
        Dialogs::MessageWindow* box = shownQuestion();
        QCOMPARE(box->windowTitle(), QStringLiteral("Ending Communication"));
        QVERIFY(buttonOf(box, QStringLiteral("End")));
        QAbstractButton* cancel = buttonOf(box, QStringLiteral("Cancel"));
        QVERIFY(cancel);
        // Nothing ended while the question is open.
        QVERIFY(serviceIdle());
        QCOMPARE(partiesIn(QStringLiteral("ended")).size(), alicesCalls().size() - 2);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(!shownQuestion());
        QVERIFY(serviceIdle());
        QVERIFY(m_App->mainWindow());
        QVERIFY(m_App->mainWindow()->isVisible());
        QCOMPARE(alicesCalls().size() - partiesIn(QStringLiteral("ended")).size(), 2);
        // A second Ctrl+Q asks once more.
        QVERIFY(TestSupport::activate(m_Main));
        QTest::keyClick(m_Main, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(shownQuestion());
        QCOMPARE(shownQuestion()->windowTitle(), QStringLiteral("Ending Communication"));
        QTest::mouseClick(buttonOf(shownQuestion(), QStringLiteral("Cancel")), Qt::LeftButton);
        QTRY_VERIFY(!shownQuestion());
    }

    // The help desk's own number, typed into the search field, finds it.
    void helpDeskFoundByItsNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("as written") << "+1 555 0100";
        QTest::newRow("digits only") << "15550100";
        QTest::newRow("with dashes") << "+1-555-0100";
    }

    void helpDeskFoundByItsNumber()
    {
        QFETCH(QString, typed);
        PRESS(view(), "searchField");
        QTest::keyClicks(view(), typed);
        QTRY_VERIFY(TestSupport::findItem(view(), QStringLiteral("contactList")));
        const auto found = [this] {
            QQuickItem* list = TestSupport::findItem(view(), QStringLiteral("contactList"));
            auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
            for (QQuickItem* row : content ? content->childItems() : QList<QQuickItem*>()) {
                if (!row->objectName().startsWith(QLatin1String("contactRow")) || !row->isVisible())
                    continue;
                QQuickItem* name = TestSupport::findVisualChild(row, QStringLiteral("contactName"));
                if (name
                    && QTextDocumentFragment::fromHtml(name->property("text").toString()).toPlainText().trimmed()
                           == QLatin1String("Help Desk"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(found());
        // The directories find it too, not only the own contacts.
        const auto directoryCounts = [this] {
            QStringList titles;
            QQuickItem* list = TestSupport::findItem(view(), QStringLiteral("contactList"));
            auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
            for (QQuickItem* row : content ? content->childItems() : QList<QQuickItem*>()) {
                if (!row->objectName().startsWith(QLatin1String("groupRow")) || !row->isVisible())
                    continue;
                QQuickItem* title = TestSupport::findVisualChild(row, QStringLiteral("groupTitle"));
                const QString text
                    = title ? QTextDocumentFragment::fromHtml(title->property("text").toString()).toPlainText()
                            : QString();
                if (text.contains(QLatin1String("Directory")))
                    titles << text.trimmed();
            }
            titles.sort();
            return titles.join(QLatin1String(", "));
        };
        QTRY_COMPARE(directoryCounts(), QStringLiteral("Corporate Directory (1), Telephony Directory (1)"));
        for (int i = 0; i < typed.size(); ++i)
            QTest::keyClick(view(), Qt::Key_Backspace);
        QTRY_COMPARE(searchText(), QString());
    }

    // Calls > Test Call: the help desk answers; once it is over the
    // history holds one entry for it, named after the help desk.
    void testCallLeavesOneNamedEntry()
    {
        PRESS(view(), "historyButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("historyView"));
        QTRY_VERIFY(!historyRows().isEmpty());
        const QStringList before = historyRows();
        const int calls = alicesCalls().size();
        QStringList knownIds;
        for (const Vyx::Service::WorldObject& call : alicesCalls())
            knownIds << call.id;
        CHOOSE(TestSupport::menuBarOf(m_Main), "Calls", "Test Call");
        QTRY_COMPARE(alicesCalls().size(), calls + 1);
        QString id;
        for (const Vyx::Service::WorldObject& call : alicesCalls())
            if (!knownIds.contains(call.id))
                id = call.id;
        QTRY_COMPARE(stateOf(id), CallsWords::Value::Active);
        // Whatever the service has planned for the call has happened (the
        // help desk's profile calls back 4 s into a call to its address).
        QVERIFY(serviceIdle());
        QCOMPARE(alicesCalls().size(), calls + 1);
        Vyx::Service::Script(service()).hangUp(id);
        QTRY_VERIFY(stateOf(id) == QLatin1String("ended") || stateOf(id) == QLatin1String("gone"));
        // One entry more, on top, named after the help desk; the entries
        // before it follow as they were.
        QTRY_COMPARE(historyRows().value(0), QStringLiteral("Help Desk"));
        QVERIFY(serviceIdle());
        QCOMPARE(historyRows().value(0), QStringLiteral("Help Desk"));
        QCOMPARE(historyRows().mid(1, 3), before.mid(0, 3));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestCallsDuringCalls>(argc, argv);
}

#include "tst_e2e_calls_during_calls.moc"
