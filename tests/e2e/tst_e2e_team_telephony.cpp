// The team-telephony window in the running program, as a person uses it:
// after sign-in it stands beside the main window; a colleague's ringing
// line blinks, brings the window to the front and "Answer" takes the call
// into a communications window; an active call dragged from the main
// window onto a colleague's row asks "Do you want to transfer %1 to %2?"
// and "Transfer" moves the call to the colleague's line; Ctrl+W asks before
// hiding the window, and Window > Team Telephony shows it again. Drags are
// real mouse presses and moves on the rendered rows; the drag they start is
// delivered to the team-telephony window's view as Qt delivers one (the
// offscreen platform has no drag of its own).

#include "Dialogs/message_window.h"
#include "Dialogs/team_telephony_close_dialog.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/blf_window/blf_window.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/items/declarative_drag_area.h"
#include "Utils/Services/window_manager.h"

#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QAbstractItemModelTester>
#include <QDialogButtonBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStyleHints>
#include <QWindow>
#include <QtTest>

#include "e2e_sign_in.h"
#include "ui_driver.h"

using QML::CommunicationsWindow;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

class TestTeamTelephonyE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestTeamTelephonyE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    QPointer<QML::MainWindow> m_Main;
    std::unique_ptr<QAbstractItemModelTester> m_Tester;

    QML::BlfWindow* blf() const { return m_Main ? m_Main->blfWindow() : nullptr; }

    // The team-telephony row of the colleague of that name.
    QQuickItem* lineRow(const QString& name) const
    {
        QML::BlfWindow* window = blf();
        QAbstractItemModel* list = window ? window->listModel() : nullptr;
        for (int row = 0; list && row < list->rowCount(); ++row)
            if (list->index(row, 0).data().toString() == name)
                return TestSupport::findItem(window->view(), QStringLiteral("blfRow%1").arg(row));
        return nullptr;
    }

    int alicesCallCount() const
    {
        int count = 0;
        for (const Vyx::Service::WorldObject& object : service()->world().objects())
            if (object.kind == QLatin1String("call") && object.account == QLatin1String("alice@demo.tavo"))
                ++count;
        return count;
    }

    static QList<CommunicationsWindow*> shownCommsWindows()
    {
        QList<CommunicationsWindow*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<CommunicationsWindow*>(w))
                if (window->isVisible())
                    out << window;
        return out;
    }

    static Dialogs::TeamTelephonyCloseDialog* shownCloseQuestion()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<Dialogs::TeamTelephonyCloseDialog*>(w); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // A press on the active call's row, a move past the drag distance, the
    // release over the team-telephony row, and the drag delivered there.
    QString dragOntoLine(QQuickItem* source, QQuickItem* target, bool* accepted)
    {
        *accepted = false;
        if (!source || !target)
            return QStringLiteral("no row to drag from or onto");
        if (!TestSupport::activate(m_Main))
            return QStringLiteral("the main window does not become active");
        auto* area = qobject_cast<DeclarativeDragArea*>(TestSupport::findVisualChild(source, "activeCommArea"));
        if (!area)
            return QStringLiteral("no drag area on the active call");
        QSignalSpy requested(area, &DeclarativeDragArea::dragRequested);
        const QPoint start = source->mapToScene(QPointF(12, source->height() / 2)).toPoint();
        const int distance = QGuiApplication::styleHints()->startDragDistance();
        QWindow* window = m_Main->windowHandle();
        auto inWindow = [this](const QPoint& p) { return m_Main->view()->mapTo(m_Main, p); };
        QTest::mouseMove(window, inWindow(start));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(start));
        QTest::mouseMove(window, inWindow(start + QPoint(distance + 1, 0)));
        if (requested.isEmpty() && !requested.wait(5000))
            return QStringLiteral("the press and move started no drag");
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(start + QPoint(distance + 1, 0)));
        const QString mimeType = requested.first().at(0).toString();
        const QByteArray payload = requested.first().at(1).toByteArray();
        QMimeData mime;
        mime.setData(mimeType, payload);
        mime.setText(QString::fromUtf8(payload));
        QQuickWidget* view = blf()->view();
        const QPoint end = target->mapToScene(QPointF(target->width() / 3, target->height() / 2)).toPoint();
        const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
        QDragEnterEvent enter(end, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(view, &enter);
        QDragMoveEvent move(end, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        move.setAccepted(false);
        QCoreApplication::sendEvent(view, &move);
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(view, &leave);
            return QString();
        }
        QDropEvent drop(end, actions, &mime, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &drop);
        *accepted = true;
        return QString();
    }

    void signOut()
    {
        if (!m_Main)
            return;
        QCOMPARE(TestSupport::signOutFrom(m_Main, m_App), QString());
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
        QTRY_VERIFY(m_Main->isActivationDone());
        QTRY_VERIFY(blf() && blf()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(blf()));
        // Alice watches five lines.
        QTRY_COMPARE(blf()->listModel()->rowCount(), 5);
        m_Tester = std::make_unique<QAbstractItemModelTester>(blf()->listModel(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        while (Dialogs::MessageWindow* box = shownQuestion())
            box->close();
        if (Dialogs::TeamTelephonyCloseDialog* dialog = shownCloseQuestion())
            dialog->close();
        m_Tester.reset();
        m_Scenario.reset();
        signOut();
    }

    // Beside the main window (right of it, or left when there is no room),
    // top-aligned, inside the available area, as high as its five rows.
    void standsBesideTheMainWindow()
    {
        QML::BlfWindow* window = blf();
        QTRY_COMPARE(window->height(), 5 * 26);
        const QRect main = m_Main->frameGeometry();
        const QRect lines = window->frameGeometry();
        const QRect available = Utils::WindowManager::availableGeometry();
        // Right of the main window when it fits, else left of it, else at
        // the area's left edge.
        int x = available.left();
        if (main.right() + 1 + lines.width() <= available.right() + 1)
            x = main.right() + 1;
        else if (main.left() - lines.width() >= available.left())
            x = main.left() - lines.width();
        QCOMPARE(lines.left(), x);
        QCOMPARE(lines.top(), qBound(available.top(), main.top(), available.bottom() + 1 - lines.height()));
        QVERIFY(available.contains(lines.topLeft()));
        QVERIFY(available.contains(lines.bottomRight()));
    }

    // A ringing line blinks and brings the window to the front; "Answer"
    // takes the call into a communications window.
    void ringingLineAnsweredIntoACommunicationsWindow()
    {
        QVERIFY(TestSupport::activate(m_Main));
        QVERIFY(!blf()->isActiveWindow());
        // The rows are made a pass or two after the list has them.
        QTRY_VERIFY(lineRow(QStringLiteral("Bob Baker")));
        QQuickItem* row = lineRow(QStringLiteral("Bob Baker"));
        const QColor resting = row->property("color").value<QColor>();
        QVERIFY(play(QStringLiteral("line bob ringing caller \"Zoe\" sip:zoe@elsewhere.example\n")));
        QQuickItem* text = TestSupport::findVisualChild(row, QStringLiteral("blfRowText"));
        QVERIFY(text);
        QTRY_COMPARE(text->property("text").toString(), QStringLiteral("\u2068Bob Baker\u2069 (Ringing)"));
        QTRY_VERIFY(blf()->isActiveWindow());
        // It blinks: the row's colour leaves its resting colour and keeps
        // changing.
        QTRY_VERIFY(row->property("color").value<QColor>() != resting);
        const QColor seen = row->property("color").value<QColor>();
        QTRY_VERIFY(row->property("color").value<QColor>() != seen);
        QCOMPARE(row->property("toolTipText").toString(), QStringLiteral("Zoe is calling"));

        const int before = shownCommsWindows().size();
        QQuickItem* answer = TestSupport::findVisualChild(row, QStringLiteral("blfAnswerButton"));
        QVERIFY(answer);
        QTRY_VERIFY(answer->isVisible());
        QVERIFY(TestSupport::activate(blf()));
        const QPoint centre = answer->mapToScene(QPointF(answer->width() / 2, answer->height() / 2)).toPoint();
        QTest::mouseMove(blf()->view(), centre);
        QTest::mouseClick(blf()->view(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_VERIFY(callTo(QStringLiteral("sip:zoe@elsewhere.example")));
        QTRY_COMPARE(callTo(QStringLiteral("sip:zoe@elsewhere.example"))->state, CallsWords::Value::Active);
        QTRY_COMPARE(service()->world().lineState(2), 2);
        QTRY_COMPARE(text->property("text").toString(), QStringLiteral("\u2068Bob Baker\u2069 (Available)"));
        // The blinking stops.
        QTRY_COMPARE(row->property("color").value<QColor>(), resting);
        QTRY_VERIFY(shownCommsWindows().size() > before);
        QTRY_VERIFY(activeCommRow(QStringLiteral("sip:zoe@elsewhere.example")));
        QVERIFY(play(QStringLiteral("hang-up %1\n").arg(callTo(QStringLiteral("sip:zoe@elsewhere.example"))->id)));
        QTRY_COMPARE(alicesCallCount(), 0);
    }

    // The row's menu: a right click on a ringing colleague offers "Answer
    // Call", which picks the line up; a quiet line offers no answer.
    void contactMenuAnswersTheRingingLine()
    {
        // The rows are made a pass or two after the list has them.
        QTRY_VERIFY(lineRow(QStringLiteral("Carol Chen")));
        QQuickItem* row = lineRow(QStringLiteral("Carol Chen"));
        const QString name = row->objectName();
        QVERIFY(TestSupport::clickItem(blf()->view(), name, Qt::RightButton).isEmpty());
        QTRY_VERIFY(TestSupport::openPopupMenu(QStringLiteral("blfContactMenu")));
        QMenu* menu = TestSupport::openPopupMenu(QStringLiteral("blfContactMenu"));
        QVERIFY(!TestSupport::menuEntries(menu).contains(QStringLiteral("Answer Call")));
        QVERIFY(TestSupport::menuEntries(menu).contains(QStringLiteral("Call")));
        menu->close();
        QTRY_VERIFY(!TestSupport::openPopupMenu(QStringLiteral("blfContactMenu")));
        QVERIFY(play(QStringLiteral("line carol ringing caller \"Yan\" sip:yan@elsewhere.example\n")));
        QTRY_COMPARE(row->property("ringing").toBool(), true);
        QVERIFY2(TestSupport::chooseFromItemMenu(blf()->view(), name, QStringLiteral("blfContactMenu"),
                                                 QStringLiteral("Answer Call"))
                     .isEmpty(),
                 "Answer Call");
        QTRY_VERIFY(callTo(QStringLiteral("sip:yan@elsewhere.example")));
        QTRY_COMPARE(service()->world().lineState(3), 2);
        QVERIFY(play(QStringLiteral("hang-up %1\n").arg(callTo(QStringLiteral("sip:yan@elsewhere.example"))->id)));
        QTRY_COMPARE(alicesCallCount(), 0);
    }

    // An active call dragged onto carol's row: the question, then Transfer
    // moves the call: carol's line rings.
    void activeCallDroppedOntoALine()
    {
        QVERIFY(answeredCallTo(QStringLiteral("bob")));
        bool accepted = false;
        QTRY_VERIFY(lineRow(QStringLiteral("Carol Chen")));
        const QString problem = dragOntoLine(activeCommRow(QStringLiteral("sip:bob@demo.tavo")),
                                             lineRow(QStringLiteral("Carol Chen")), &accepted);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(accepted);
        QTRY_VERIFY(shownQuestion());
        Dialogs::MessageWindow* box = shownQuestion();
        QCOMPARE(box->windowTitle(), QStringLiteral("Transfer"));
        QCOMPARE(box->text(), QStringLiteral("Do you want to transfer Bob Baker to Carol Chen?"));
        QPushButton* transfer = nullptr;
        for (QAbstractButton* b : box->buttonBox()->buttons())
            if (b->text() == QLatin1String("Transfer"))
                transfer = qobject_cast<QPushButton*>(b);
        QVERIFY(transfer);
        QPointer<Dialogs::MessageWindow> guard(box);
        QTest::mouseClick(transfer, Qt::LeftButton);
        QTRY_VERIFY(!guard);
        QTRY_COMPARE(alicesCallCount(), 0);
        QTRY_COMPARE(service()->world().lineState(3), 3);
        QTRY_VERIFY(lineRow(QStringLiteral("Carol Chen")));
        QQuickItem* carol = lineRow(QStringLiteral("Carol Chen"));
        QTRY_COMPARE(TestSupport::findVisualChild(carol, QStringLiteral("blfRowText"))->property("text").toString(),
                     QStringLiteral("\u2068Carol Chen\u2069 (Ringing)"));
        QVERIFY(play(QStringLiteral("line carol idle\n")));
    }

    // Ctrl+W asks before the window hides; Window > Team Telephony shows
    // it again.
    void ctrlWAsksThenWindowMenuShowsItAgain()
    {
        QVERIFY(TestSupport::activate(blf()));
        QTest::keyClick(blf()->view(), Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(shownCloseQuestion());
        QVERIFY(blf()->isVisible());
        QPushButton* yes = nullptr;
        for (QPushButton* button : shownCloseQuestion()->findChildren<QPushButton*>())
            if (button->text().remove(QLatin1Char('&')) == QLatin1String("Yes"))
                yes = button;
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_VERIFY(!blf()->isVisible());
        QVERIFY(TestSupport::chooseMenuEntry(TestSupport::menuBarOf(m_Main), QStringLiteral("Window"),
                                             QStringLiteral("Team Telephony"))
                    .isEmpty());
        QTRY_VERIFY(blf()->isVisible());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestTeamTelephonyE2E>(argc, argv);
}
#include "tst_e2e_team_telephony.moc"
