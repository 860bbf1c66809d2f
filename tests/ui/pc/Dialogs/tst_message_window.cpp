/*
 * Exercises the MessageWindow dialog through its constructor, its signal-based helpers (which
 * return the box and report answers by signals) and its blocking *Exec helpers (which run the box
 * and return an int plus the clicked standard button). Boxes are driven by clicks, close(), the
 * Escape key and timers. Recorder turns the box's signals into an ordered text log, and openBoxes
 * finds what is still on screen. A blocking helper does not return until its box is done, so each
 * such test first queues a step with whenBoxOpens. initTestCase points user settings at a
 * temporary folder once, and cleanup deletes leftover boxes after every test so each test starts
 * with none.
 */
#include "Dialogs/message_window.h"

#include "test_helpers.h"

#include <Vyx/Settings.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using Dialogs::MessageWindow;
using Button = QDialogButtonBox::StandardButton;

// QTest data columns and QFETCH can only carry registered metatypes, so the button flags and the
// single button must be declared before blockingHelpers_data can use them.
Q_DECLARE_METATYPE(QDialogButtonBox::StandardButtons)
Q_DECLARE_METATYPE(QDialogButtonBox::StandardButton)

namespace {

using TestSupport::flushDeferredDeletes;

// The open message windows (not yet closed).
QList<MessageWindow*> openBoxes()
{
    // Only visible boxes count, so a closed box still waiting for its deferred delete is not
    // reported as open.
    QList<MessageWindow*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<MessageWindow*>(widget);
        if (box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

// Runs `step` on the one open box as soon as the event loop runs (inside a
// blocking helper's run of the dialog).
void whenBoxOpens(std::function<void(MessageWindow*)> step)
{
    // A zero-delay timer fires from the first event loop that runs, which inside a blocking helper
    // is the helper's own loop, so the step sees the box already shown. It must be queued before
    // the helper is called, since the call blocks.
    QTimer::singleShot(0, qApp, [step]() {
        const QList<MessageWindow*> boxes = openBoxes();
        // Closing every box when the count is not exactly one lets the blocking helper return
        // instead of hanging; the test then fails on its own comparisons.
        if (boxes.size() != 1) {
            qWarning("expected one open box, found %d", boxes.size());
            for (MessageWindow* box : boxes)
                box->close();
            return;
        }
        step(boxes.first());
    });
}

// Everything a signal-based box says, in order.
class Recorder : public QObject
{
    Q_OBJECT

public:
    // The Recorder has no parent and lives on the test's stack. Connections use it as context, so
    // they drop when it goes out of scope, even if the box outlives it. Booleans are logged as 0
    // or 1: accepted(true,false) becomes "accepted(1,0)".
    explicit Recorder(MessageWindow* box)
    {
        connect(box, &MessageWindow::messageAccepted, this,
                [this](bool dontAsk) { log << QStringLiteral("messageAccepted(%1)").arg(dontAsk); });
        connect(box, &MessageWindow::messageRejected, this,
                [this](bool dontAsk) { log << QStringLiteral("messageRejected(%1)").arg(dontAsk); });
        connect(box, &MessageWindow::accepted, this, [this](bool accepted, bool dontAsk) {
            log << QStringLiteral("accepted(%1,%2)").arg(accepted).arg(dontAsk);
        });
        connect(box, &MessageWindow::closed, this, [this]() { log << QStringLiteral("closed"); });
    }
    // One entry per signal, in emission order; the tests compare the whole list, so order and
    // count both matter.
    QStringList log;
};

// Each value is one way signalBasedAnswers ends a box; CloseAfter ends it from a timer rather than
// a direct call.
enum class Answer { ClickYes, ClickNo, Close, AcceptAndClose, EscapeKey, CloseAfter };

} // namespace

// Registered so the "answer" column of signalBasedAnswers_data can hold an Answer.
Q_DECLARE_METATYPE(Answer)

class TestMessageWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test, so every box in the suite reads and writes settings in the
    // temporary folder.
    void initTestCase();
    // Runs after every test function and after every data row.
    void cleanup();

    void construction();
    void plainTextOnly();
    void neverAskAgainBox();
    void alwaysOnTopChoice();

    void signalBasedAnswers_data();
    void signalBasedAnswers();
    void closedOnlyOnce();
    void customButtons();

    void informationShowsFromTheEventLoop();
    void signalHelpers();

    void blockingHelpers_data();
    void blockingHelpers();
    void blockingCustomActionButtonLeavesBoxOpen();
    void questionExecFocusesButton();
    void informationTimedClosesItself();
    void closeAfterClosesSignalBasedBox();

    void focusUserDataAndModality();
    void reshownBoxKeepsPlace();
    void languageChangeRetranslates();

private:
    // Lives as long as the test object. User settings go here rather than to the real profile, and
    // the folder is removed when the object is destroyed.
    QTemporaryDir m_Folder;
};

void TestMessageWindow::initTestCase()
{
    // Checked first so settings are never pointed at the path of a folder that failed to be
    // created.
    QVERIFY(m_Folder.isValid());
    Vyx::Settings::setPath(Vyx::Settings::User, m_Folder.path());
}

void TestMessageWindow::cleanup()
{
    // Every MessageWindow is deleted, visible or not; a leftover box would otherwise be counted by
    // openBoxes and trip the one-box check in whenBoxOpens.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageWindow*>(widget))
            delete widget;
    }
    // Closed boxes delete themselves later, so pending deletes are processed here before the next
    // test starts.
    flushDeferredDeletes();
}

void TestMessageWindow::construction()
{
    // With the last three flags false, the box is shown non-modal and its never-ask-again check
    // box stays hidden.
    auto* box = new MessageWindow(Utils::WindowContext(), QStringLiteral("Delete"), QStringLiteral("Delete the group?"),
                                  false, MessageWindow::Question,
                                  QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel, false, false,
                                  false);
    QCOMPARE(box->windowTitle(), QStringLiteral("Delete"));
    QCOMPARE(box->text(), QStringLiteral("Delete the group?"));
    // The same value signalHelpers expects from question().
    QCOMPARE(box->iconType(), 12);
    // Closing deletes the box; this is why later tests hold boxes in QPointer and check that the
    // pointer clears.
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!box->isAnswered());
    QVERIFY(!box->dontAskAgain());
    QVERIFY(!box->userData().isValid());
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QVERIFY(!box->canMinimize());
    QVERIFY(!box->canMaximize());

    QDialogButtonBox* buttons = box->buttonBox();
    QCOMPARE(buttons->objectName(), QStringLiteral("buttonBox"));
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    QCOMPARE(buttons->button(QDialogButtonBox::No)->objectName(), QStringLiteral("noButton"));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->objectName(), QStringLiteral("cancelButton"));
    QCOMPARE(buttons->button(QDialogButtonBox::Yes)->text(), QStringLiteral("Yes"));
    QCOMPARE(buttons->button(QDialogButtonBox::No)->text(), QStringLiteral("No"));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
    QVERIFY(buttons->centerButtons());

    // The dialog is a child of the box and is also its content widget; Escape in
    // signalBasedAnswers is sent to this dialog.
    QDialog* dialog = box->dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("messageWindowDialog"));
    QCOMPARE(dialog->parentWidget(), box);
    QCOMPARE(box->content(), dialog);
    // The dialog's width is bounded between 350 and 500 pixels.
    QCOMPARE(dialog->minimumWidth(), 350);
    QCOMPARE(dialog->maximumWidth(), 500);
    QVERIFY(box->findChild<QLabel*>(QStringLiteral("icon")));
    // The icon label exists even though this box has no pixmap in it.
    QVERIFY(box->findChild<QLabel*>(QStringLiteral("icon"))->pixmap(Qt::ReturnByValue).isNull());

    QCheckBox* check = box->neverAskAgainCheckBox();
    // The object name is compared exactly as spelled here.
    QCOMPARE(check->objectName(), QStringLiteral("newerAskAgain"));
    QCOMPARE(check->text(), QStringLiteral("Never ask again"));
    QVERIFY(check->isHidden());
    QVERIFY(!check->isChecked());

    // With the last two flags true, the check box shows and the box is application-modal. This box
    // is never answered; cleanup deletes it.
    auto* ok = new MessageWindow(Utils::WindowContext(), QString(), QString(), false, MessageWindow::Information,
                                 QDialogButtonBox::Ok, false, true, true);
    QCOMPARE(ok->buttonBox()->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    QVERIFY(!ok->neverAskAgainCheckBox()->isHidden());
    QCOMPARE(ok->windowModality(), Qt::ApplicationModal);
    QVERIFY(ok->isModalBox());
}

void TestMessageWindow::plainTextOnly()
{
    // Markup containing a bare "<" checks that the text is not interpreted.
    MessageWindow* box = MessageWindow::warning(Utils::WindowContext(), QStringLiteral("Error"),
                                                QStringLiteral("<b>1 < 2</b>"), false);
    auto* label = box->findChild<QLabel*>(QStringLiteral("messageText"));
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Plain-text format means the label gives back the exact string, tags included, rather than
    // rendering it.
    QCOMPARE(label->text(), QStringLiteral("<b>1 < 2</b>"));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);
}

void TestMessageWindow::neverAskAgainBox()
{
    MessageWindow* box
        = MessageWindow::question(Utils::WindowContext(), QStringLiteral("Quit"), QStringLiteral("Quit now?"), false,
                                  QDialogButtonBox::Yes | QDialogButtonBox::No, true);
    Recorder recorder(box);
    // Toggling the check box is reflected at once by dontAskAgain(); there is no separate commit
    // step.
    QCheckBox* check = box->neverAskAgainCheckBox();
    QVERIFY(check->isVisible());
    check->setChecked(true);
    QVERIFY(box->dontAskAgain());
    check->setChecked(false);
    QVERIFY(!box->dontAskAgain());
    check->setChecked(true);
    // With the box checked, No logs messageRejected(1), then accepted(0,1), then closed.
    box->buttonBox()->button(QDialogButtonBox::No)->click();
    QCOMPARE(recorder.log, QStringList({QStringLiteral("messageRejected(1)"), QStringLiteral("accepted(0,1)"),
                                        QStringLiteral("closed")}));
}

void TestMessageWindow::alwaysOnTopChoice()
{
    MessageWindow* onTop
        = MessageWindow::warning(Utils::WindowContext(), QStringLiteral("t"), QStringLiteral("x"), true);
    // Passing true as the last argument sets the stay-on-top hint directly.
    QVERIFY(onTop->windowFlags() & Qt::WindowStaysOnTopHint);
    // While a window of the program stays on top, a new box stacks above it
    // (a question never hides under the team-telephony window).
    MessageWindow* above
        = MessageWindow::warning(Utils::WindowContext(), QStringLiteral("t"), QStringLiteral("y"), false);
    // This box is built while onTop is still visible, so it gets the hint even though it passed
    // false.
    QVERIFY(above->isVisible());
    QVERIFY(above->windowFlags() & Qt::WindowStaysOnTopHint);
    // Both are closed so the next box sees no on-top window of the program.
    onTop->close();
    above->close();
    MessageWindow* normal
        = MessageWindow::warning(Utils::WindowContext(), QStringLiteral("t"), QStringLiteral("x"), false);
    QVERIFY(!(normal->windowFlags() & Qt::WindowStaysOnTopHint));
    normal->close();

    // The user keeps the main window on top: every box stays on top as well.
    Vyx::Settings user(Vyx::Settings::User);
    // The guard removes the setting even if a check below returns early, so later tests do not
    // inherit an on-top main window.
    const auto forget = qScopeGuard([&user] {
        user.remove(QStringLiteral("mainWindow/alwaysontop"));
        user.save();
    });
    // The value is saved before the box is built, since the check below is made right after
    // construction.
    user.setValue(QStringLiteral("mainWindow/alwaysontop"), true);
    QVERIFY(user.save());
    MessageWindow* chosen
        = MessageWindow::warning(Utils::WindowContext(), QStringLiteral("t"), QStringLiteral("z"), false);
    QVERIFY(chosen->windowFlags() & Qt::WindowStaysOnTopHint);
}

void TestMessageWindow::signalBasedAnswers_data()
{
    // modal and neverAsk set up the box, answer says how it is ended, and expected is the full
    // Recorder log.
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("neverAsk");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("expected");

    const QString closed = QStringLiteral("closed");
    QTest::newRow("Yes") << false << false << Answer::ClickYes
                         << QStringList{"messageAccepted(0)", "accepted(1,0)", closed};
    QTest::newRow("No") << false << false << Answer::ClickNo
                        << QStringList{"messageRejected(0)", "accepted(0,0)", closed};
    QTest::newRow("Yes, never ask again")
        << false << true << Answer::ClickYes << QStringList{"messageAccepted(1)", "accepted(1,1)", closed};
    QTest::newRow("title bar, not modal")
        << false << false << Answer::Close << QStringList{"messageRejected(0)", "accepted(0,0)", closed};
    QTest::newRow("title bar, not modal, never ask again")
        << false << true << Answer::Close << QStringList{"messageRejected(1)", "accepted(0,1)", closed};
    // A modal box closed from the title bar gives no answer at all, only closed, while the
    // non-modal rows above report a rejection.
    QTest::newRow("title bar, modal") << true << false << Answer::Close << QStringList{closed};
    QTest::newRow("Yes, modal") << true << false << Answer::ClickYes
                                << QStringList{"messageAccepted(0)", "accepted(1,0)", closed};
    // Modal boxes still pass the check box state: here No logs messageRejected(1).
    QTest::newRow("No, modal") << true << true << Answer::ClickNo
                               << QStringList{"messageRejected(1)", "accepted(0,1)", closed};
    // One answer per box: accepting and closing does not reject as well.
    QTest::newRow("acceptAndClose") << false << true << Answer::AcceptAndClose
                                    << QStringList{"messageAccepted(0)", closed};
    // The modal row also reports only the accept.
    QTest::newRow("acceptAndClose, modal")
        << true << false << Answer::AcceptAndClose << QStringList{"messageAccepted(0)", closed};
    QTest::newRow("Escape") << false << false << Answer::EscapeKey
                            << QStringList{"messageRejected(0)", "accepted(0,0)", closed};
    QTest::newRow("closed after a delay")
        << false << false << Answer::CloseAfter << QStringList{"messageRejected(0)", "accepted(0,0)", closed};
    // As with the title bar, a timed close of a modal box reports only closed.
    QTest::newRow("closed after a delay, modal") << true << false << Answer::CloseAfter << QStringList{closed};
}

void TestMessageWindow::signalBasedAnswers()
{
    QFETCH(bool, modal);
    QFETCH(bool, neverAsk);
    QFETCH(Answer, answer);
    QFETCH(QStringList, expected);

    // QPointer because the box deletes itself on close; it lets the test prove that deletion
    // below.
    QPointer<MessageWindow> box
        = MessageWindow::question(Utils::WindowContext(), QStringLiteral("Call"), QStringLiteral("End the call?"),
                                  false, QDialogButtonBox::Yes | QDialogButtonBox::No, true, modal);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowModality(), modal ? Qt::ApplicationModal : Qt::NonModal);
    Recorder recorder(box);
    // Set before answering so the flag travels in the answer's signals.
    box->neverAskAgainCheckBox()->setChecked(neverAsk);

    switch (answer) {
    case Answer::ClickYes: box->buttonBox()->button(QDialogButtonBox::Yes)->click(); break;
    case Answer::ClickNo: box->buttonBox()->button(QDialogButtonBox::No)->click(); break;
    case Answer::Close: QVERIFY(box->close()); break;
    case Answer::AcceptAndClose: box->acceptAndClose(); break;
    // The key goes to the inner dialog, which is where Escape is handled.
    case Answer::EscapeKey: QTest::keyClick(box->dialog(), Qt::Key_Escape); break;
    case Answer::CloseAfter:
        // The box must still be shown right after the call; QTRY_VERIFY then spins the event loop
        // until the 20 ms timer has ended it.
        box->closeAfter(20);
        QVERIFY(box->isVisible());
        QTRY_VERIFY(!recorder.log.isEmpty());
        break;
    }

    QCOMPARE(recorder.log, expected);
    if (answer != Answer::CloseAfter) { // there the waiting loop already deleted it
        QVERIFY(box);
        QVERIFY(!box->isVisible());
        QVERIFY(box->isAnswered());
    }
    // After pending deletes run, the pointer is null for every row, proving each ending path
    // deletes the box.
    flushDeferredDeletes();
    QVERIFY(!box);
}

void TestMessageWindow::closedOnlyOnce()
{
    MessageWindow* box
        = MessageWindow::question(Utils::WindowContext(), QStringLiteral("t"), QStringLiteral("x"), false);
    Recorder recorder(box);
    // A pending timed close, then a click and a second close, are three ways to end one box; the
    // log must still hold one answer and one closed.
    box->closeAfter(10);
    box->buttonBox()->button(QDialogButtonBox::Yes)->click();
    box->close();
    // A timer started after the box's closeAfter(10) fires after it.
    bool late = false;
    // Waiting lets the box's timer fire before the log is checked, so a late second closed would
    // show up.
    QTimer::singleShot(10, [&late] { late = true; });
    QTRY_VERIFY(late);
    QCOMPARE(recorder.log, QStringList({QStringLiteral("messageAccepted(0)"), QStringLiteral("accepted(1,0)"),
                                        QStringLiteral("closed")}));
}

void TestMessageWindow::customButtons()
{
    MessageWindow* box
        = MessageWindow::question(Utils::WindowContext(), QStringLiteral("Transfer"),
                                  QStringLiteral("Transfer the call?"), false, QDialogButtonBox::NoButton);
    Recorder recorder(box);
    // The last argument chooses the default button; only "Now" is default.
    QPushButton* later = box->addButton(QStringLiteral("Later"), QDialogButtonBox::ActionRole, false);
    QPushButton* now = box->addButton(QStringLiteral("Now"), QDialogButtonBox::AcceptRole, true);
    QVERIFY(later && now);
    QVERIFY(now->isDefault());
    QVERIFY(!later->isDefault());
    QCOMPARE(box->buttonBox()->buttonRole(later), QDialogButtonBox::ActionRole);

    // An ActionRole button neither answers nor closes the box: it stays visible and nothing is
    // logged.
    later->click();
    QVERIFY(box->isVisible());
    QVERIFY(recorder.log.isEmpty());

    // An AcceptRole button answers exactly like a standard Yes.
    now->click();
    QCOMPARE(recorder.log, QStringList({QStringLiteral("messageAccepted(0)"), QStringLiteral("accepted(1,0)"),
                                        QStringLiteral("closed")}));

    MessageWindow* second = MessageWindow::question(Utils::WindowContext(), QStringLiteral("t"), QStringLiteral("x"),
                                                    false, QDialogButtonBox::NoButton);
    Recorder secondRecorder(second);
    // A NoRole button is treated as a rejection and also closes the box.
    second->addButton(QStringLiteral("Decline"), QDialogButtonBox::NoRole, false)->click();
    QCOMPARE(secondRecorder.log, QStringList({QStringLiteral("messageRejected(0)"), QStringLiteral("accepted(0,0)"),
                                              QStringLiteral("closed")}));
}

void TestMessageWindow::informationShowsFromTheEventLoop()
{
    // information() returns a box that is not yet shown; it appears only once the event loop runs,
    // which QTRY_VERIFY provides.
    QPointer<MessageWindow> box
        = MessageWindow::information(Utils::WindowContext(), QStringLiteral("Info"), QStringLiteral("Saved"), false);
    QVERIFY(box);
    QVERIFY(!box->isVisible());
    // The value the information icon reports here, next to 10, 11 and 12 for the other kinds.
    QCOMPARE(box->iconType(), 9);
    QVERIFY(box->neverAskAgainCheckBox()->isHidden());
    QTRY_VERIFY(box->isVisible());

    QPointer<MessageWindow> later
        = MessageWindow::information(Utils::WindowContext(), QStringLiteral("Info"), QStringLiteral("Later"), false,
                                     100, QDialogButtonBox::Ok | QDialogButtonBox::Help, true);
    QVERIFY(!later->isVisible());
    QVERIFY(!later->neverAskAgainCheckBox()->isHidden());
    QCOMPARE(later->buttonBox()->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Help);
    QTRY_VERIFY(later->isVisible());
}

void TestMessageWindow::signalHelpers()
{
    // Unlike information(), warning, critical and question show their box before returning.
    MessageWindow* warning
        = MessageWindow::warning(Utils::WindowContext(), QStringLiteral("W"), QStringLiteral("w"), false);
    QVERIFY(warning->isVisible());
    QCOMPARE(warning->iconType(), 10);
    QVERIFY(!warning->isModalBox());
    // Without a button argument, warning offers only Ok and question offers Yes and No.
    QCOMPARE(warning->buttonBox()->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));

    MessageWindow* critical = MessageWindow::critical(Utils::WindowContext(), QStringLiteral("C"), QStringLiteral("c"),
                                                      false, QDialogButtonBox::Close);
    QVERIFY(critical->isVisible());
    QCOMPARE(critical->iconType(), 11);
    QCOMPARE(critical->buttonBox()->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Close));

    MessageWindow* question
        = MessageWindow::question(Utils::WindowContext(), QStringLiteral("Q"), QStringLiteral("q"), false);
    QVERIFY(question->isVisible());
    QCOMPARE(question->iconType(), 12);
    QCOMPARE(question->buttonBox()->standardButtons(), QDialogButtonBox::Yes | QDialogButtonBox::No);
    QVERIFY(question->neverAskAgainCheckBox()->isHidden());
}

void TestMessageWindow::blockingHelpers_data()
{
    // result is the helper's return value; clicked is what it writes to its button out parameter.
    QTest::addColumn<QString>("helper");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<QDialogButtonBox::StandardButtons>("buttons");
    QTest::addColumn<QDialogButtonBox::StandardButton>("press"); // NoButton: close without answer
    QTest::addColumn<int>("result");
    QTest::addColumn<QDialogButtonBox::StandardButton>("clicked");

    const QDialogButtonBox::StandardButtons yesNo = QDialogButtonBox::Yes | QDialogButtonBox::No;
    QTest::newRow("question Yes") << "question" << false << yesNo << Button::Yes << 1 << Button::Yes;
    QTest::newRow("question No") << "question" << false << yesNo << Button::No << 0 << Button::No;
    // A modal question closed without a click still writes No, while the non-modal row below
    // writes NoButton.
    QTest::newRow("modal question closed") << "question" << true << yesNo << Button::NoButton << 0 << Button::No;
    QTest::newRow("question closed") << "question" << false << yesNo << Button::NoButton << 0 << Button::NoButton;
    // With Cancel present, closing the modal box writes Cancel instead of No.
    QTest::newRow("modal question with Cancel closed")
        << "question" << true << (yesNo | QDialogButtonBox::Cancel) << Button::NoButton << 0 << Button::Cancel;
    QTest::newRow("information Ok") << "information" << false << QDialogButtonBox::StandardButtons(Button::Ok)
                                    << Button::Ok << 1 << Button::Ok;
    QTest::newRow("modal information closed") << "information" << true << QDialogButtonBox::StandardButtons(Button::Ok)
                                              << Button::NoButton << 0 << Button::Ok;
    // Yes and Retry give the modal close no button to fall back on, so NoButton is written.
    QTest::newRow("modal without escape button")
        << "information" << true << (QDialogButtonBox::Yes | QDialogButtonBox::Retry) << Button::NoButton << 0
        << Button::NoButton;
    QTest::newRow("warning Ok") << "warning" << false << QDialogButtonBox::StandardButtons(Button::Ok) << Button::Ok
                                << 1 << Button::Ok;
    QTest::newRow("warning closed") << "warning" << false << QDialogButtonBox::StandardButtons(Button::Ok)
                                    << Button::NoButton << 0 << Button::NoButton;
    QTest::newRow("critical Retry") << "critical" << false << (QDialogButtonBox::Retry | QDialogButtonBox::Abort)
                                    << Button::Retry << 1 << Button::Retry;
    QTest::newRow("critical Abort") << "critical" << false << (QDialogButtonBox::Retry | QDialogButtonBox::Abort)
                                    << Button::Abort << 0 << Button::Abort;
    // Help returns 0 and writes Help; the box stays open, so the step closes it.
    QTest::newRow("help only reports") << "question" << false << (yesNo | QDialogButtonBox::Help) << Button::Help << 0
                                       << Button::Help;
}

void TestMessageWindow::blockingHelpers()
{
    QFETCH(QString, helper);
    QFETCH(bool, modal);
    QFETCH(QDialogButtonBox::StandardButtons, buttons);
    QFETCH(QDialogButtonBox::StandardButton, press);
    QFETCH(int, result);
    QFETCH(QDialogButtonBox::StandardButton, clicked);

    QPointer<MessageWindow> seen;
    bool wasModal = false;
    // Queued before the blocking call below, which only returns once this step has ended the box.
    whenBoxOpens([&](MessageWindow* box) {
        seen = box;
        wasModal = box->windowModality() == Qt::ApplicationModal;
        if (press == Button::NoButton) {
            box->close();
            return;
        }
        // The pressed button must be among the row's buttons, or button() returns null.
        box->buttonBox()->button(press)->click();
        // A button without accept or reject role leaves the box open.
        if (box->isVisible())
            box->close();
    });

    // Starting values no row expects prove the helper overwrites both the out parameter and the
    // result in every row.
    Button written = Button::FirstButton;
    int answer = -1;
    if (helper == QLatin1String("question"))
        answer = MessageWindow::questionExec(Utils::WindowContext(), QStringLiteral("Q"), QStringLiteral("q"), modal,
                                             false, buttons, &written);
    else if (helper == QLatin1String("information"))
        answer = MessageWindow::informationExec(Utils::WindowContext(), QStringLiteral("I"), QStringLiteral("i"), false,
                                                buttons, &written, false, modal);
    else if (helper == QLatin1String("warning"))
        answer = MessageWindow::warningExec(Utils::WindowContext(), QStringLiteral("W"), QStringLiteral("w"), false,
                                            buttons, &written);
    else
        answer = MessageWindow::criticalExec(Utils::WindowContext(), QStringLiteral("C"), QStringLiteral("c"), false,
                                             buttons, &written);

    QCOMPARE(answer, result);
    QCOMPARE(written, clicked);
    QCOMPARE(wasModal, modal);
    // Once the helper returns, its box is closed, and after pending deletes nothing of it remains.
    flushDeferredDeletes();
    QVERIFY(!seen);
    QVERIFY(openBoxes().isEmpty());

    // Without an out parameter the helper still runs.
    whenBoxOpens([](MessageWindow* box) { box->close(); });
    // Closing a warning without a click returns 0 even with no out parameter given.
    QCOMPARE(MessageWindow::warningExec(Utils::WindowContext(), QStringLiteral("W"), QStringLiteral("w"), false), 0);
}

void TestMessageWindow::blockingCustomActionButtonLeavesBoxOpen()
{
    bool openAfterAction = false;
    bool answeredAfterAction = false;
    whenBoxOpens([&](MessageWindow* box) {
        // The button is added while the blocking helper is already running the box.
        QPushButton* details = box->addButton(QStringLiteral("Details"), QDialogButtonBox::ActionRole, false);
        details->click();
        openAfterAction = box->isVisible();
        // The ActionRole click marks the box answered even though it stays open.
        answeredAfterAction = box->isAnswered();
        box->close();
    });
    // Preset to Ok so that NoButton below proves the helper wrote it.
    Button written = Button::Ok;
    QCOMPARE(MessageWindow::informationExec(Utils::WindowContext(), QStringLiteral("I"), QStringLiteral("i"), false,
                                            QDialogButtonBox::Ok, &written, false, true),
             0);
    QVERIFY(openAfterAction);
    QVERIFY(answeredAfterAction);
    // The custom button was the answer; it has no standard value.
    QCOMPARE(written, Button::NoButton);
}

void TestMessageWindow::questionExecFocusesButton()
{
    bool noHasFocus = false;
    // Focus is read inside the step, because it is set only once the box opens.
    whenBoxOpens([&](MessageWindow* box) {
        noHasFocus = box->focusWidget() == box->buttonBox()->button(QDialogButtonBox::No);
        box->buttonBox()->button(QDialogButtonBox::Yes)->click();
    });
    Button written = Button::NoButton;
    QCOMPARE(MessageWindow::questionExec(Utils::WindowContext(), QStringLiteral("Q"), QStringLiteral("q"), false, false,
                                         QDialogButtonBox::Yes | QDialogButtonBox::No, &written, Button::No),
             1);
    QVERIFY(noHasFocus);
    QCOMPARE(written, Button::Yes);
}

void TestMessageWindow::informationTimedClosesItself()
{
    QPointer<MessageWindow> seen;
    // The step only records the box and leaves it open, so the box must end itself when the 30 ms
    // run out.
    whenBoxOpens([&](MessageWindow* box) { seen = box; });
    QCOMPARE(MessageWindow::informationTimed(Utils::WindowContext(), QStringLiteral("Copied"),
                                             QStringLiteral("Link copied"), 30, false),
             0);
    flushDeferredDeletes();
    QVERIFY(!seen);
    QVERIFY(openBoxes().isEmpty());

    // Answered before the delay runs out.
    whenBoxOpens([](MessageWindow* box) { box->buttonBox()->button(QDialogButtonBox::Ok)->click(); });
    QCOMPARE(MessageWindow::informationTimed(Utils::WindowContext(), QStringLiteral("Copied"),
                                             QStringLiteral("Link copied"), 60000, false),
             1);
}

void TestMessageWindow::closeAfterClosesSignalBasedBox()
{
    QPointer<MessageWindow> box
        = MessageWindow::warning(Utils::WindowContext(), QStringLiteral("W"), QStringLiteral("w"), false);
    // Spies are made before closeAfter so both the close and the rejection are counted.
    QSignalSpy closed(box.data(), &MessageWindow::closed);
    QSignalSpy rejected(box.data(), &MessageWindow::messageRejected);
    box->closeAfter(30);
    QVERIFY(box->isVisible());
    QTRY_COMPARE(closed.count(), 1);
    // A timed close reports one rejection along with one closed.
    QCOMPARE(rejected.count(), 1);
    // The box then deletes itself; QTRY_VERIFY waits for the deferred delete.
    QTRY_VERIFY(!box);
}

void TestMessageWindow::focusUserDataAndModality()
{
    MessageWindow* box
        = MessageWindow::question(Utils::WindowContext(), QStringLiteral("Q"), QStringLiteral("q"), false);
    // Cancel is not among question()'s default Yes and No, so focusing it fails and returns false.
    QVERIFY(!box->setFocusButton(QDialogButtonBox::Cancel));
    QVERIFY(box->setFocusButton(QDialogButtonBox::No));
    QCOMPARE(box->focusWidget(), box->buttonBox()->button(QDialogButtonBox::No));

    box->setUserData(QVariant(42));
    QCOMPARE(box->userData(), QVariant(42));

    // Hidden first because Qt applies a modality change to a visible window only after it is shown
    // again.
    box->hide();
    box->setModality(true, Qt::WindowModal);
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    // Passing false gives NonModal whatever modality type accompanies it.
    box->setModality(false, Qt::ApplicationModal);
    QCOMPARE(box->windowModality(), Qt::NonModal);
}

void TestMessageWindow::reshownBoxKeepsPlace()
{
    MessageWindow* box
        = MessageWindow::warning(Utils::WindowContext(), QStringLiteral("W"), QStringLiteral("w"), false);
    // Waiting until the window is exposed lets the window system place it before the move.
    QVERIFY(QTest::qWaitForWindowExposed(box));
    box->move(50, 60);
    const QPoint place = box->pos();
    box->hide();
    box->show();
    // Hiding and showing again must not move the box from where it was put.
    QCOMPARE(box->pos(), place);
}

void TestMessageWindow::languageChangeRetranslates()
{
    MessageWindow* box = MessageWindow::question(Utils::WindowContext(), QStringLiteral("Q"), QStringLiteral("q"),
                                                 false, QDialogButtonBox::Yes | QDialogButtonBox::NoToAll, true);
    // Each text is overwritten so the retranslation can be seen restoring it.
    box->buttonBox()->button(QDialogButtonBox::Yes)->setText(QStringLiteral("x"));
    box->buttonBox()->button(QDialogButtonBox::NoToAll)->setText(QStringLiteral("y"));
    box->neverAskAgainCheckBox()->setText(QStringLiteral("z"));
    QEvent change(QEvent::LanguageChange);
    // Sent straight to the box, LanguageChange restores the translated button text.
    QCoreApplication::sendEvent(box, &change);
    // Also as the application delivers it, after a new translator.
    QCOMPARE(box->buttonBox()->button(QDialogButtonBox::Yes)->text(), QStringLiteral("Yes"));
    box->buttonBox()->button(QDialogButtonBox::Yes)->setText(QStringLiteral("x"));
    QEvent appChange(QEvent::LanguageChange);
    // The same event sent to the application must also reach the box.
    QCoreApplication::sendEvent(qApp, &appChange);
    // Any events queued while the application handles the change are delivered before the checks
    // below.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(box->buttonBox()->button(QDialogButtonBox::Yes)->text(), QStringLiteral("Yes"));
    QCOMPARE(box->buttonBox()->button(QDialogButtonBox::NoToAll)->text(), QStringLiteral("No to All"));
    QCOMPARE(box->neverAskAgainCheckBox()->text(), QStringLiteral("Never ask again"));
}

// Creates the application object the widgets need and runs every private slot, with each _data
// slot feeding its test; the moc include is needed because both Q_OBJECT classes are declared in
// this file.
QTEST_MAIN(TestMessageWindow)
#include "tst_message_window.moc"
