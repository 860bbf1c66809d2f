// Drags onto the main window's active communications in the running
// program: a person presses on a row (a call, or a contact of the contact
// list), moves past the drag distance and lets go over another call's row.
// The press and moves are real mouse events on the rendered rows; the drag
// they start carries the payload the row made (its request is read off the
// row's drag area), and reaches the target row as Qt delivers a drag:
// drag-enter, move and drop on the view at the target's centre (the
// offscreen platform has no drag of its own: QDrag::exec returns at once
// there). The question box that follows is answered with a mouse click.
// Also a waiting second call answered from its window's in-call strip.

#include "application/application.h"
#include "application/program.h"
#include "Dialogs/message_window.h"
#include "Models/active_comms_model.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/communicationswindow/notifications_widget.h"
#include "libqml/components/mainwindow/main_window.h"
#include "Utils/Windows/communications_window_manager.h"
#include "libqml/items/declarative_drag_area.h"
#include "Utils/selection_handlers.h"

#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QAbstractItemModelTester>
#include <QDialogButtonBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStyleHints>
#include <QWindow>
#include <QtTest>

#include "e2e_sign_in.h"
#include "ui_driver.h"

using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

// Each test function, and each data row, runs between init and cleanup: init signs alice in and
// attaches a model tester to the main window's active comms model, and cleanup closes any question
// box still shown, drops the tester and the scenario, and signs out. So every case starts from a
// fresh sign-in.
class TestActiveCommsDropE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestActiveCommsDropE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    // A guarded pointer: it turns null if the main window is destroyed, which view() and signOut()
    // check before using it.
    QPointer<QML::MainWindow> m_Main;
    // Checks every change signal of the active comms model against the model's contents for the
    // length of one test, and reports a breach as a QtTest failure. cleanup resets it before
    // signing out.
    std::unique_ptr<QAbstractItemModelTester> m_Tester;

    // Null once the main window is gone. contactRow and dragOnto call through it unchecked, so
    // they rely on init having set m_Main.
    QQuickWidget* view() const { return m_Main ? m_Main->view() : nullptr; }

    QQuickItem* rowOf(const QString& peer) const { return activeCommRow(peer); }

    // The contact list's row of the contact of that name.
    QQuickItem* contactRow(const QString& name) const
    {
        // qobject_cast gives null when the context property is missing or not a model; the loop
        // then never runs and the result is null.
        auto* model = qobject_cast<QAbstractItemModel*>(
            view()->rootContext()->contextProperty(QStringLiteral("contactModel")).value<QObject*>());
        for (int row = 0; model && row < model->rowCount(); ++row) {
            // The rendered item is looked up by the model row in its object name: a match at row 2
            // is searched as "contactRow2". With two contacts of the same display name, the lower
            // row wins.
            auto* contact = qobject_cast<Vyx::Contacts::IContact*>(
                model->index(row, 0).data(Vyx::Models::ContactListModel::ContactRole).value<QObject*>());
            if (contact && contact->getDisplayName() == name)
                return TestSupport::findItem(view(), QStringLiteral("contactRow%1").arg(row));
        }
        // Also null when no contact has that name. findItem may return null too, for a row that is
        // not rendered.
        return nullptr;
    }

    // A press on `source` (at its left part), a move past the drag
    // distance, the release over `target`, and the drag delivered there.
    // Empty on success; *accepted: whether the target took the drag.
    QString dragOnto(QQuickItem* source, const QString& areaName, QQuickItem* target, bool* accepted)
    {
        *accepted = false;
        // Checked first, so that a missing row reports a problem instead of dereferencing null in
        // mapToScene.
        if (!source || !target)
            return QStringLiteral("no row to drag from or onto");
        if (!TestSupport::activate(m_Main))
            return QStringLiteral("the main window does not become active");
        // The drag area is a visual child of the row, named by the caller: "activeCommArea" for a
        // call's row, "contactRowArea" for a contact's row.
        auto* area = qobject_cast<DeclarativeDragArea*>(TestSupport::findVisualChild(source, areaName));
        if (!area)
            return QStringLiteral("no drag area ") + areaName;
        // Created before the press, so a request emitted synchronously during the move is already
        // recorded; that is why the isEmpty check comes before the wait.
        QSignalSpy requested(area, &DeclarativeDragArea::dragRequested);
        // Both points are in the view's scene. The press lands 12 px in from the row's left edge
        // at half its height; the release lands a third of the way across the target.
        const QPoint start = source->mapToScene(QPointF(12, source->height() / 2)).toPoint();
        const QPoint end = target->mapToScene(QPointF(target->width() / 3, target->height() / 2)).toPoint();
        // The move goes one pixel beyond this threshold, so it is strictly past it: with a
        // distance of 10 the pointer goes from x to x + 11.
        const int distance = QGuiApplication::styleHints()->startDragDistance();
        // Through the window, as the platform sends them: the moves carry
        // the pressed button.
        QWindow* window = m_Main->windowHandle();
        // Events go to the main window's native window, so view coordinates are mapped into
        // main-window coordinates first.
        auto inWindow = [this](const QPoint& p) { return view()->mapTo(m_Main, p); };
        // The pointer is moved to the start before pressing, so the press arrives where the cursor
        // already is.
        QTest::mouseMove(window, inWindow(start));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(start));
        QTest::mouseMove(window, inWindow(start + QPoint(distance + 1, 0)));
        // Waits up to 5 s when no request arrived during the move itself.
        if (requested.isEmpty() && !requested.wait(5000))
            return QStringLiteral("the press and move started no drag");
        // The release comes before the hand-made drag events, because the drag that the area
        // started does not run a loop here.
        QTest::mouseMove(window, inWindow(end));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(end));
        // Only the first request is used: argument 0 is the MIME type, argument 1 the payload
        // bytes.
        const QString mimeType = requested.first().at(0).toString();
        const QByteArray payload = requested.first().at(1).toByteArray();
        QMimeData mime;
        mime.setData(mimeType, payload);
        // The same bytes are also offered as UTF-8 text, so a target that reads the text form sees
        // the payload too.
        mime.setText(QString::fromUtf8(payload));
        const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
        QDragEnterEvent enter(end, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        // Cleared before sending, so the accepted flag afterwards reflects only the view's own
        // handling.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(view(), &enter);
        QDragMoveEvent move(end, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        move.setAccepted(false);
        QCoreApplication::sendEvent(view(), &move);
        // A refused move is not a problem: a leave event ends the drag, and the call returns empty
        // with *accepted still false. Dragging a call onto its own row expects exactly this.
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(view(), &leave);
            return QString();
        }
        // The drop carries no button, since the mouse was already released at `end`.
        QDropEvent drop(end, actions, &mime, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view(), &drop);
        *accepted = true;
        return QString();
    }

    // Does nothing when the main window is already gone. On a mismatch, QCOMPARE records the
    // failure and returns from this function only.
    void signOut()
    {
        if (!m_Main)
            return;
        QCOMPARE(TestSupport::signOutFrom(m_Main, m_App), QString());
    }

private slots:
    // Runs once before all tests: the application is initialised and the login window made ready,
    // so that each init can sign in.
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init()
    {
        m_Main = signInAlice();
        QVERIFY(m_Main);
        // The tester is attached only after activation is done.
        QTRY_VERIFY(m_Main->isActivationDone());
        m_Tester = std::make_unique<QAbstractItemModelTester>(m_Main->activeCommsSessions(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        // Closes question boxes one at a time until none is shown, for example one left open when
        // a test failed before clicking.
        while (Dialogs::MessageWindow* box = shownQuestion())
            box->close();
        m_Tester.reset();
        // The scenario is dropped before the sign-out, after the tester.
        m_Scenario.reset();
        signOut();
    }

    // Three rows: the same two-call setup is answered with each button of the question.
    void callDraggedOntoCall_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("Transfer") << QStringLiteral("Transfer");
        QTest::newRow("Conference") << QStringLiteral("Conference");
        QTest::newRow("Cancel") << QStringLiteral("Cancel");
    }

    void callDraggedOntoCall()
    {
        QFETCH(QString, choice);
        const QString bob = QStringLiteral("sip:bob@demo.tavo");
        const QString frank = QStringLiteral("sip:frank@demo.tavo");
        QVERIFY(answeredCallTo(QStringLiteral("bob")));
        QVERIFY(answeredCallTo(QStringLiteral("frank")));
        // Onto itself: the row refuses.
        bool accepted = true;
        // Source and target are the same row; the test then expects no acceptance and no question.
        QString problem = dragOnto(rowOf(bob), QStringLiteral("activeCommArea"), rowOf(bob), &accepted);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(!accepted);
        QVERIFY(!shownQuestion());
        // Frank's call onto bob's.
        problem = dragOnto(rowOf(frank), QStringLiteral("activeCommArea"), rowOf(bob), &accepted);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(accepted);
        QTRY_VERIFY(shownQuestion());
        Dialogs::MessageWindow* box = shownQuestion();
        QCOMPARE(box->windowTitle(), QStringLiteral("Transfer or Conference"));
        QCOMPARE(box->text(),
                 QStringLiteral("Do you want to transfer Frank Fischer to Bob Baker or start a conference?"));
        // Cancel is found by its standard button role; the other choices are looked up by their
        // text through buttonOf.
        QPushButton* button = choice == QLatin1String("Cancel") ? box->buttonBox()->button(QDialogButtonBox::Cancel)
                                                                : buttonOf(box, choice);
        QVERIFY(button);
        // The guard turns null only when the box is destroyed, so the wait that follows needs more
        // than the box being hidden.
        QPointer<Dialogs::MessageWindow> guard(box);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!guard);
        QVERIFY(serviceIdle());
        if (choice == QLatin1String("Transfer")) {
            // Alice is out of both calls: bob and frank talk to each other.
            QTRY_VERIFY(alicesCalls().isEmpty());
            // Passes once either row has left the list.
            QTRY_VERIFY(!rowOf(frank) || !rowOf(bob));
        } else if (choice == QLatin1String("Conference")) {
            // Frank is invited into bob's call, which becomes a conference.
            QTRY_VERIFY(callTo(bob)
                        && callTo(bob)->data.value(CallsWords::Field::Identities).toStringList().contains(frank));
            // A non-empty Conference field on bob's call marks it as a conference.
            QVERIFY(!callTo(bob)->data.value(CallsWords::Field::Conference).toString().isEmpty());
        } else {
            // Bob's call was held as frank's went out; Cancel changes nothing.
            QCOMPARE(alicesCalls().size(), 2);
            QCOMPARE(callTo(bob)->state, CallsWords::Value::Held);
            QCOMPARE(callTo(frank)->state, CallsWords::Value::Active);
            QVERIFY(callTo(bob)->data.value(CallsWords::Field::Conference).toString().isEmpty());
        }
    }

    // Frank already has a call of his own when dropped, and the question's title is then "Transfer
    // or Conference". Carol has none, and the title is just "Conference".
    void contactDraggedOntoCall_data()
    {
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("choice");
        QTest::newRow("a contact in a call of its own, transferred") << "Frank Fischer"
                                                                     << "Transfer or Conference"
                                                                     << "Transfer";
        QTest::newRow("a contact without a call, conference") << "Carol Chen"
                                                              << "Conference"
                                                              << "Conference";
    }

    void contactDraggedOntoCall()
    {
        QFETCH(QString, contact);
        QFETCH(QString, title);
        QFETCH(QString, choice);
        const QString bob = QStringLiteral("sip:bob@demo.tavo");
        QVERIFY(answeredCallTo(QStringLiteral("bob")));
        // Only the Frank row sets up his call first.
        if (contact == QLatin1String("Frank Fischer"))
            QVERIFY(answeredCallTo(QStringLiteral("frank")));
        QVERIFY(TestSupport::activate(m_Main));
        // The contacts button is pressed only when another view is shown.
        if (m_Main->activeView() != QLatin1String("contactsView"))
            PRESS(view(), "contactsButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("contactsView"));
        QTRY_VERIFY(contactRow(contact));
        bool accepted = false;
        const QString problem = dragOnto(contactRow(contact), QStringLiteral("contactRowArea"), rowOf(bob), &accepted);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(accepted);
        QTRY_VERIFY(shownQuestion());
        Dialogs::MessageWindow* box = shownQuestion();
        QCOMPARE(box->windowTitle(), title);
        QPointer<Dialogs::MessageWindow> guard(box);
        // buttonOf's result is used unchecked here, whereas callDraggedOntoCall verifies its
        // button first.
        QTest::mouseClick(buttonOf(box, choice), Qt::LeftButton);
        QTRY_VERIFY(!guard);
        QVERIFY(serviceIdle());
        if (choice == QLatin1String("Transfer")) {
            QTRY_VERIFY(alicesCalls().isEmpty());
        } else {
            QTRY_VERIFY(callTo(bob)
                        && callTo(bob)
                               ->data.value(CallsWords::Field::Identities)
                               .toStringList()
                               .contains(QStringLiteral("sip:carol@demo.tavo")));
        }
    }

    // A second party calls while a call goes on: its row, double-clicked,
    // brings its window, whose strip shows the answer buttons; Audio asks
    // first ("Confirm Call"), then the call goes on hold and the waiting
    // one is answered.
    void waitingCallIsAnsweredFromTheStrip()
    {
        const QString bob = QStringLiteral("sip:bob@demo.tavo");
        const QString carol = QStringLiteral("sip:carol@demo.tavo");
        QVERIFY(answeredCallTo(QStringLiteral("bob")));
        QVERIFY(play(QStringLiteral("call-waiting carol\n")));
        QTRY_VERIFY(rowOf(carol));
        CommunicationSession* waiting
            = qobject_cast<CommunicationSession*>(rowOf(carol)->property("activecomm").value<QObject*>());
        QVERIFY(waiting && waiting->getCall());
        QTRY_COMPARE(waiting->getCall()->getCallState(), CallBasePtr::WaitingForUs);
        QVERIFY(TestSupport::activate(m_Main));
        QQuickItem* row = rowOf(carol);
        const QPoint point = row->mapToScene(QPointF(12, row->height() / 2)).toPoint();
        QTest::mouseMove(view(), point);
        // The double-click lands at the same spot a drag would start from: 12 px in, at half the
        // row's height.
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, point);
        QML::CommunicationsWindow* window = nullptr;
        // The window is looked up by the waiting session's id on every retry, since it may not
        // exist yet when the wait begins.
        QTRY_VERIFY((window = m_Main->commsWindowManager()->windowOfSession(waiting->getId())) && window->isVisible());
        auto* strip = window->findChild<QML::NotificationsWidget*>(QStringLiteral("NotificationsWidget"));
        QVERIFY(strip);
        QTRY_VERIFY(strip->isVisible());
        // The strip's height must be exactly 40 px.
        QCOMPARE(strip->height(), 40);
        QTRY_VERIFY(TestSupport::findItem(strip, QStringLiteral("stripAnswerButtons"))->isVisible());
        PRESS(strip, "audioButton");
        QTRY_VERIFY(shownQuestion());
        Dialogs::MessageWindow* box = shownQuestion();
        QCOMPARE(box->windowTitle(), QStringLiteral("Confirm Call"));
        QPushButton* yes = box->buttonBox()->button(QDialogButtonBox::Yes);
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        // Until carol's call exists, callTo gives null; the empty string then makes the comparison
        // fail and retry, instead of dereferencing null.
        QTRY_COMPARE(callTo(carol) ? callTo(carol)->state : QString(), CallsWords::Value::Active);
        // Answering the waiting call must put bob's call on hold.
        QCOMPARE(callTo(bob)->state, CallsWords::Value::Held);
        // Answered: the strip has nothing left to show.
        QTRY_VERIFY(!strip->isVisible());
    }

    // A plain click selects Carol and a Ctrl-click adds Frank, so the drag carries both. One drop
    // of Carol's row alone brings both into bob's call, without a question.
    void twoContactsOntoAConferenceJoinAtOnce()
    {
        const QString bob = QStringLiteral("sip:bob@demo.tavo");
        QVERIFY(answeredCallTo(QStringLiteral("bob")));
        QVERIFY(TestSupport::activate(m_Main));
        if (m_Main->activeView() != QLatin1String("contactsView"))
            PRESS(view(), "contactsButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("contactsView"));
        QTRY_VERIFY(contactRow(QStringLiteral("Carol Chen")) && contactRow(QStringLiteral("Frank Fischer")));
        // Carol, then Frank with Ctrl: both selected.
        for (const QString& name : {QStringLiteral("Carol Chen"), QStringLiteral("Frank Fischer")}) {
            // The Ctrl modifier goes only to the Frank click, so the second click adds to the
            // selection instead of replacing it.
            const QString problem = TestSupport::clickItem(view(), contactRow(name)->objectName(), Qt::LeftButton,
                                                           name.startsWith(QLatin1String("Frank")) ? Qt::ControlModifier
                                                                                                   : Qt::NoModifier);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        // The selection string is split on commas: "carol,frank" gives 2. An empty selection still
        // splits into one element, so only two entries pass.
        QTRY_COMPARE(m_Main->contactSelectionHandler()->selectionAsString().split(QLatin1Char(',')).size(), 2);
        bool accepted = false;
        // Only Carol's row is dragged; Frank joins through the selection made above.
        const QString problem = dragOnto(contactRow(QStringLiteral("Carol Chen")), QStringLiteral("contactRowArea"),
                                         rowOf(bob), &accepted);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(accepted);
        QVERIFY(serviceIdle());
        // No question: both are in bob's call.
        QTRY_VERIFY(callTo(bob) && callTo(bob)->data.value(CallsWords::Field::Identities).toStringList().size() == 2);
        const QStringList parties = callTo(bob)->data.value(CallsWords::Field::Identities).toStringList();
        QVERIFY(parties.contains(QStringLiteral("sip:carol@demo.tavo")));
        QVERIFY(parties.contains(QStringLiteral("sip:frank@demo.tavo")));
        QVERIFY(!shownQuestion());
    }
};

// runInProgram builds the test object around the running application and runs its slots.
int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestActiveCommsDropE2E>(argc, argv);
}
#include "tst_e2e_active_comms_drop.moc"
