// The user's Exit: without a call it runs at once; while a call rings, goes
// on or is held it asks "Ending Communication" first, once however often
// it is asked for; End runs the exit, Cancel (or closing the box) leaves it.

#include "Dialogs/message_window.h"
#include "application/exit_question.h"

#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MediaEngine/CallControllerBase.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QSignalSpy>
#include <QtTest>

using Vyx::MediaEngine::Call;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::MediaEngine::CallControllerBase;

// Each test builds a program Exit action, a spy on it and an ExitQuestion around it. The test
// triggers the question's own entry, while the spy counts only the program's Exit actually being
// run.
class TestExitQuestion : public QObject
{
    Q_OBJECT

    static QAbstractButton* buttonOf(Dialogs::MessageWindow* box, const QString& text)
    {
        // Matches the button's shown text exactly; gives nullptr when no button has it.
        for (QAbstractButton* b : box->buttonBox()->buttons())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    // Counts visible top-level message boxes, which is how the tests see whether a question is on
    // screen.
    static int shownBoxes()
    {
        int shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Dialogs::MessageWindow*>(w) && w->isVisible())
                ++shown;
        return shown;
    }

private slots:
    // Closes any box a test left open and waits, processing events, until none is visible, so each
    // test starts without one.
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
                box->close();
        QTRY_COMPARE(shownBoxes(), 0);
    }

    // asks is true only for a live call. No session (the provider gives nullptr), no call and an
    // ended call all exit at once.
    void exitsOrAsks_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<int>("state"); // of the one call; -1: no call
        QTest::addColumn<bool>("asks");

        QTest::newRow("signed out") << false << -1 << false;
        QTest::newRow("no call") << true << -1 << false;
        QTest::newRow("a call that ended") << true << int(CallBasePtr::NotInACall) << false;
        QTest::newRow("ringing out") << true << int(CallBasePtr::Calling) << true;
        QTest::newRow("ringing in") << true << int(CallBasePtr::Incoming) << true;
        QTest::newRow("waiting") << true << int(CallBasePtr::WaitingForUs) << true;
        QTest::newRow("in a call") << true << int(CallBasePtr::InACall) << true;
        QTest::newRow("held") << true << int(CallBasePtr::OnHold) << true;
        QTest::newRow("in a conference") << true << int(CallBasePtr::InConference) << true;
    }

    void exitsOrAsks()
    {
        QFETCH(bool, session);
        QFETCH(int, state);
        QFETCH(bool, asks);

        QAction exit(QStringLiteral("Exit"));
        QSignalSpy exited(&exit, &QAction::triggered);
        CallControllerBase calls;
        if (state >= 0) {
            Call call(
                new CallBasePtr(QStringLiteral("call-1"), QStringLiteral("sip:bob@demo.tavo"), false, false, nullptr));
            call->setCallState(CallBasePtr::CallState(state));
            calls.addCall(call);
        }
        // The lambda is the call provider and captures by reference. session and calls are
        // declared before question, so they outlive it.
        ExitQuestion question(
            &exit, [&] { return session ? &calls : nullptr; }, Utils::WindowContext());
        QCOMPARE(question.action()->text(), QStringLiteral("Exit"));

        // The question's entry is triggered; the spy counts only the program's Exit.
        question.action()->trigger();
        if (!asks) {
            QCOMPARE(exited.count(), 1);
            QVERIFY(!question.question());
            return;
        }
        QCOMPARE(exited.count(), 0);
        QVERIFY(question.question());
        QCOMPARE(question.question()->windowTitle(), QStringLiteral("Ending Communication"));
        QCOMPARE(question.question()->text(), QStringLiteral("Closing this window will end the communication."));
        // Asked again while it is open: the same box.
        Dialogs::MessageWindow* box = question.question();
        question.action()->trigger();
        QCOMPARE(question.question(), box);
        QCOMPARE(shownBoxes(), 1);

        // The box may go only after events run, hence the QTRY wait. Running the event loop
        // afterwards shows that no exit was queued either.
        QTest::mouseClick(buttonOf(box, QStringLiteral("Cancel")), Qt::LeftButton);
        QTRY_VERIFY(!question.question());
        QCoreApplication::processEvents();
        QCOMPARE(exited.count(), 0);

        // Asking again after Cancel opens a new box. End runs the exit once, and the box goes.
        question.action()->trigger();
        QVERIFY(question.question());
        QAbstractButton* end = buttonOf(question.question(), QStringLiteral("End"));
        QVERIFY(end);
        QTest::mouseClick(end, Qt::LeftButton);
        QTRY_COMPARE(exited.count(), 1);
        QTRY_VERIFY(!question.question());
    }

    // The entry follows the program's Exit: its text in another language,
    // and its enabled state.
    void followsTheExit()
    {
        QAction exit(QStringLiteral("Exit"));
        // The provider gives nullptr; here only the entry's text and enabled state are checked.
        ExitQuestion question(
            &exit, [] { return nullptr; }, Utils::WindowContext());
        exit.setText(QStringLiteral("Beenden"));
        QCOMPARE(question.action()->text(), QStringLiteral("Beenden"));
        exit.setEnabled(false);
        QVERIFY(!question.action()->isEnabled());
    }

    // Without the program's Exit (gone before it), nothing runs.
    void exitGone()
    {
        // The Exit is made on the heap so it can be deleted while the question still points at it.
        auto* exit = new QAction(QStringLiteral("Exit"));
        ExitQuestion question(
            exit, [] { return nullptr; }, Utils::WindowContext());
        delete exit;
        question.action()->trigger();
        // No box shows, and with the Exit gone there is nothing to spy on.
        QVERIFY(!question.question());
    }
};

// QTEST_MAIN makes the QApplication the message boxes need.
QTEST_MAIN(TestExitQuestion)
#include "tst_exit_question.moc"
