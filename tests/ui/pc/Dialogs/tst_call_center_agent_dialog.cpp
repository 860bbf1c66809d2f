// The call-centre agent window over a session of the embedded service: the
// state list with its reason codes (each item keeps its state and code, so
// a code name with ": " is saved right), the queues with In and Out, the
// read-only form of a basic agent, saving and its errors, and hostile data
// from the service.

#include "demo_world.h"

#include "Dialogs/call_center_agent_dialog.h"
#include "Widgets/cutting_label.h"

#include <Vyx/Backend/Vocabulary/CallCenter.h>
#include <Vyx/Models/CallCenterAgentModel.h>
#include <Vyx/Service/Areas/CallCenterArea.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

using Dialogs::CallCenterAgentDialog;
namespace Field = Vyx::Backend::Vocabulary::CallCenter::Field;

namespace {

// Drives the call-centre agent window against the demo world's embedded service. Each test may
// first replace the agent record the service holds, then signs in, builds the window with a model
// tester on its queue model, and lets the service answer the fetch. It then works the state list,
// the queue boxes and the buttons, and reads back what the service stored. open() must come before
// any helper that touches m_Dialog. cleanup() drops the tester before deleting the window whose
// model it watches, and only then the world.
const QString Alice = QStringLiteral("alice@demo.tavo");

// One queue entry as the service stores it, every queue with the same number; available is what In
// and Out show, and a false logOff gives that queue a disabled box, as the basicAgent rows check.
QVariantMap queue(const QString& userId, const QString& name, bool available = true, bool logOff = true)
{
    return {{Field::UserId, userId},
            {Field::Name, name},
            {Field::Number, QStringLiteral("+1 555 0400")},
            {Field::Available, available},
            {Field::LogOffAllowed, logOff}};
}

// A reason code pairs an id with a display name: the state list shows the name after the state's,
// while Save sends the id.
QVariantMap code(const QString& id, const QString& name)
{
    return {{Field::Code, id}, {Field::Name, name}};
}

// Looks a child up by object name anywhere below parent, yielding null when no child has that
// name.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QLatin1String(name));
}

// Separators are items too and read as empty strings, which is why expected lists put QString()
// where the separator sits.
QStringList itemTexts(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

class TestCallCenterAgentDialog : public QObject
{
    Q_OBJECT

private:
    // Made fresh in init() for every test, so no record or session carries over between tests.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    // A QPointer nulls itself once the window deletes itself, which the save, cancel and close
    // tests wait for with QTRY_VERIFY(m_Dialog.isNull()).
    QPointer<CallCenterAgentDialog> m_Dialog;
    // Reports any inconsistency in the window's model as a QtTest failure while the test runs.
    std::unique_ptr<QAbstractItemModelTester> m_Tester;

    // Alice's record replaced by `record` (none: the demo's), signed in, the
    // window made; `run`: the service answers the fetch.
    bool open(const QVariantMap& record = QVariantMap(), bool run = true)
    {
        if (!record.isEmpty())
            Vyx::Service::CallCenterArea::setAgent(m_World->service(), Alice, record);
        // When sign-in yields no session, open() returns false and the caller's QVERIFY fails,
        // before any window is built.
        Vyx::Sessions::SessionManagerBase* session = m_World->signIn(Alice);
        if (!session)
            return false;
        m_Dialog = new CallCenterAgentDialog(session, false, Utils::WindowContext());
        m_Dialog->initWidget();
        // The tester is attached before the service answers, so it also watches the rows arriving.
        m_Tester = std::make_unique<QAbstractItemModelTester>(m_Dialog->model(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Without run the fetch stays unanswered and the window stays hidden; fullAgent,
        // stateBeforeQueueNames and errors use this to act before the answer.
        if (run)
            m_World->run();
        return true;
    }

    QComboBox* states() const { return child<QComboBox>(m_Dialog, "acdStatusComboBox"); }
    QPushButton* button(const char* name) const { return child<QPushButton>(m_Dialog, name); }
    QList<QComboBox*> queueBoxes() const { return m_Dialog->findChildren<QComboBox*>(QStringLiteral("queueComboBox")); }
    // Read from the service, not the window, so it shows only what a Save actually sent.
    QVariantMap stored() const { return Vyx::Service::CallCenterArea::agent(m_World->service(), Alice); }

    // findText needs an exact match of the whole item text. A failing QVERIFY2 returns from this
    // helper only, with the failure already recorded for the running test.
    void choose(const QString& text)
    {
        const int index = states()->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        states()->setCurrentIndex(index);
    }

private slots:
    void init() { m_World = std::make_unique<TestSupport::DemoWorld>(); }

    // Order matters: the tester goes before the window that owns what it watches, and the window
    // before the world whose session it uses.
    void cleanup()
    {
        m_Tester.reset();
        delete m_Dialog.data();
        m_World.reset();
    }

    // Alice's demo window: the five states, a separator, her two codes; her
    // current state chosen with its description; both queues In and
    // enabled; nothing to save until she changes something.
    void fullAgent()
    {
        // No answer yet, so the window must still be hidden; it shows itself only after the run
        // below.
        QVERIFY(open(QVariantMap(), false));
        QVERIFY(!m_Dialog->isVisible());
        m_World->run();
        QTRY_VERIFY(m_Dialog->isVisible());
        QCOMPARE(m_Dialog->windowTitle(), QStringLiteral("Queues"));
        // The five fixed states come first, then the separator, then one item per code as
        // "Unavailable: name".
        QCOMPARE(itemTexts(states()), (QStringList{"Sign-In", "Available", "Unavailable", "Wrap-Up", "Sign-Out",
                                                   QString(), "Unavailable: Lunch", "Unavailable: Training"}));
        QCOMPARE(states()->currentText(), QStringLiteral("Available"));
        QCOMPARE(child<QLabel>(m_Dialog, "acdStatus")->text(), QStringLiteral("You are ready to receive calls."));
        const QList<QComboBox*> boxes = queueBoxes();
        QCOMPARE(boxes.size(), 2);
        for (QComboBox* box : boxes) {
            QVERIFY(box->isEnabled());
            QCOMPARE(box->currentText(), QStringLiteral("In"));
            QCOMPARE(itemTexts(box), (QStringList{"In", "Out"}));
        }
        QStringList names;
        for (QLabel* label : m_Dialog->findChildren<QLabel*>(QStringLiteral("queueName")))
            names << label->text();
        QCOMPARE(names, (QStringList{"Sales", "Support"}));
        // Nothing differs from what was fetched, so there is nothing to save or cancel; Close is
        // only for the read-only form, and the status label waits for a save or an error.
        QVERIFY(!button("saveButton")->isEnabled());
        QVERIFY(!button("cancelButton")->isEnabled());
        QVERIFY(button("closeButton")->isHidden());
        QVERIFY(child<QLabel>(m_Dialog, "publishStatus")->isHidden());
        // One model row per queue in the demo record.
        QCOMPARE(m_Dialog->model()->rowCount(), 2);

        // A state change alone enables both Save and Cancel, and the description follows the newly
        // chosen state.
        choose(QStringLiteral("Wrap-Up"));
        QCOMPARE(child<QLabel>(m_Dialog, "acdStatus")->text(),
                 QStringLiteral("You are wrapping up and not available to receive calls."));
        QVERIFY(button("saveButton")->isEnabled());
        QVERIFY(button("cancelButton")->isEnabled());
    }

    // What Save sends for each kind of item: a code item its code, even
    // when the code's name holds ": "; the plain unavailable state the
    // default reason; other states no reason.
    void savedReasons_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("code");
        // Currently Available (1); default reason 9; code 7's name holds ": " and code 5's holds
        // markup.
        const QVariantMap codes{
            {Field::State, 1},
            {Field::DefaultReason, "9"},
            {Field::Codes, QVariantList{code("7", "Break: long"), code("9", "Other"), code("5", "<b>Meeting</b>")}}};
        // Split at the first ": " this text gives "Break: long", and at the last gives "long"; the
        // expected 7 shows the window sends the code kept on the item, not one parsed from the
        // text.
        QTest::newRow("code with a colon") << codes << "Unavailable: Break: long" << 2 << "7";
        QTest::newRow("code in markup") << codes << "Unavailable: <b>Meeting</b>" << 2 << "5";
        // The plain state 2 has no code of its own, so the record's default reason 9 is sent.
        QTest::newRow("plain unavailable: the default") << codes << "Unavailable" << 2 << "9";
        // States other than Unavailable send no code, so stored() reads an empty string for it.
        QTest::newRow("wrap-up: no reason") << codes << "Wrap-Up" << 3 << QString();
        QTest::newRow("sign-out") << codes << "Sign-Out" << 4 << QString();
        QVariantMap named = codes;
        // Renames the states by index; state 2 becomes "Away: busy", and its code items take that
        // name as their prefix.
        named.insert(
            Field::States,
            QVariantMap{{"0", "In: not ready"}, {"1", "Ready"}, {"2", "Away: busy"}, {"3", "Wrap"}, {"4", "Out"}});
        // "Away: busy: Other" holds two ": ", yet it must come out as state 2 with code 9.
        QTest::newRow("state name with a colon, code") << named << "Away: busy: Other" << 2 << "9";
        QTest::newRow("state name with a colon, code with one") << named << "Away: busy: Break: long" << 2 << "7";
        // A plain state whose own name holds ": " is not read as a code item: state 0 with no
        // code.
        QTest::newRow("state name with a colon, plain") << named << "In: not ready" << 0 << QString();
    }

    void savedReasons()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, item);
        QFETCH(int, state);
        QFETCH(QString, code);
        QVERIFY(open(record));
        QTRY_VERIFY(m_Dialog->isVisible());
        choose(item);
        QTest::mouseClick(button("saveButton"), Qt::LeftButton);
        // Shown as soon as Save is clicked, before the service has answered.
        QCOMPARE(child<QLabel>(m_Dialog, "publishStatus")->text(), QStringLiteral("Saving..."));
        // The answer closes the window, and only then does the stored record change.
        m_World->run();
        QTRY_VERIFY(m_Dialog.isNull());
        QCOMPARE(stored().value(Field::State).toInt(), state);
        // A record with no code reads as an empty string, matching the QString() rows.
        QCOMPARE(stored().value(Field::Code).toString(), code);
    }

    // With codes required the plain unavailable state is not offered; the
    // codes are listed after a separator either way.
    void requiredCodes_data()
    {
        QTest::addColumn<bool>("required");
        QTest::newRow("required") << true;
        QTest::newRow("not required") << false;
    }

    void requiredCodes()
    {
        QFETCH(bool, required);
        // State 0, so the current item plays no part; the record lists Training (id 2) before
        // Lunch (id 1).
        QVERIFY(open({{Field::State, 0},
                      {Field::CodesRequired, required},
                      {Field::Codes, QVariantList{code("2", "Training"), code("1", "Lunch")}}}));
        QTRY_VERIFY(m_Dialog->isVisible());
        QStringList expected{"Sign-In", "Available", "Unavailable", "Wrap-Up", "Sign-Out"};
        if (required)
            expected.removeAll(QStringLiteral("Unavailable"));
        // Lunch comes first although the record gave Training first, so the window does not keep
        // the record's order.
        expected << QString() << "Unavailable: Lunch"
                 << "Unavailable: Training";
        QCOMPARE(itemTexts(states()), expected);
        // The separator sits right after the states.
        QVERIFY(states()->itemData(expected.indexOf(QString()), Qt::AccessibleDescriptionRole).toString()
                == QLatin1String("separator"));
    }

    // The current state with an unknown code, or the plain unavailable
    // state while codes are required, matches no item: none is chosen.
    void currentStateMatching_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("current");
        const QVariantList codes{code("1", "Lunch")};
        QTest::newRow("code known") << QVariantMap{{Field::State, 2}, {Field::Code, "1"}, {Field::Codes, codes}}
                                    << "Unavailable: Lunch";
        QTest::newRow("code unknown") << QVariantMap{{Field::State, 2}, {Field::Code, "3"}, {Field::Codes, codes}}
                                      << QString();
        QTest::newRow("plain, codes required")
            << QVariantMap{{Field::State, 2}, {Field::CodesRequired, true}, {Field::Codes, codes}} << QString();
        QTest::newRow("plain") << QVariantMap{{Field::State, 2}, {Field::Codes, codes}} << "Unavailable";
    }

    void currentStateMatching()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, current);
        QVERIFY(open(record));
        QTRY_VERIFY(m_Dialog->isVisible());
        // The separator's text is empty too, so an empty currentText alone could not tell "nothing
        // chosen" from "separator chosen"; the index check does.
        QCOMPARE(states()->currentIndex() >= 0, !current.isEmpty());
        QCOMPARE(states()->currentText(), current);
    }

    // A change of state before the queue names came enables nothing.
    void stateBeforeQueueNames()
    {
        // The fixed states are listed before the service answers, which choose needs in order to
        // find Wrap-Up.
        QVERIFY(open(QVariantMap(), false));
        choose(QStringLiteral("Wrap-Up"));
        QVERIFY(!button("saveButton")->isEnabled());
        QVERIFY(!button("cancelButton")->isEnabled());
        // The answer arriving after the change still leaves Save off.
        m_World->run();
        QTRY_VERIFY(m_Dialog->isVisible());
        QVERIFY(!button("saveButton")->isEnabled());
    }

    // Out for Support, Save: the service keeps it; Sales stays In.
    void queueOut()
    {
        QVERIFY(open());
        QTRY_VERIFY(m_Dialog->isVisible());
        // value(1) returns null if fewer than two boxes exist, so the QVERIFY below fails cleanly.
        QComboBox* support = queueBoxes().value(1);
        QVERIFY(support);
        // Each box carries its queue's user id as a property, tying it to the matching stored
        // queue.
        QCOMPARE(support->property("queueUserId").toString(), QStringLiteral("support@demo.tavo"));
        // Index 1 is Out, the second of the box's two items.
        support->setCurrentIndex(1);
        QVERIFY(button("saveButton")->isEnabled());
        QTest::mouseClick(button("saveButton"), Qt::LeftButton);
        m_World->run();
        QTRY_VERIFY(m_Dialog.isNull());
        const QVariantList queues = stored().value(Field::Queues).toList();
        QCOMPARE(queues.size(), 2);
        // Stored queues keep the demo order: Sales first and still In, Support second and now Out.
        QCOMPARE(queues.at(0).toMap().value(Field::Available).toBool(), true);
        QCOMPARE(queues.at(1).toMap().value(Field::Available).toBool(), false);
        // The state was not touched, so it stays Available (1).
        QCOMPARE(stored().value(Field::State).toInt(), 1);
    }

    // A basic agent: no state list; only Close when there is nothing to
    // leave; a queue that may not be left has a disabled In/Out box.
    void basicAgent_data()
    {
        QTest::addColumn<QVariantList>("queues");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QList<bool>>("enabled");
        // With no queue at all there is nothing to leave, so the window is read-only.
        QTest::newRow("no queue") << QVariantList() << true << QList<bool>();
        QTest::newRow("one queue, no log-off")
            << QVariantList{queue("q1@x", "Sales", true, false)} << true << QList<bool>{false};
        QTest::newRow("one queue, log-off")
            << QVariantList{queue("q1@x", "Sales", true, true)} << false << QList<bool>{true};
        // The second queue is already Out, yet its box is still disabled: availability does not
        // decide whether a box is enabled.
        QTest::newRow("two, none leavable")
            << QVariantList{queue("q1@x", "A", true, false), queue("q2@x", "B", false, false)} << true
            << QList<bool>{false, false};
        // One leavable queue is enough for Save and Cancel instead of Close.
        QTest::newRow("mixed: editable") << QVariantList{queue("q1@x", "A", true, false), queue("q2@x", "B")} << false
                                         << QList<bool>{false, true};
    }

    void basicAgent()
    {
        QFETCH(QVariantList, queues);
        QFETCH(bool, readOnly);
        QFETCH(QList<bool>, enabled);
        // A basic agent in state Available with the row's queues.
        QVERIFY(open({{Field::Basic, true}, {Field::State, 1}, {Field::Queues, queues}}));
        QTRY_VERIFY(m_Dialog->isVisible());
        QVERIFY(child<QWidget>(m_Dialog, "acdArea")->isHidden());
        QCOMPARE(button("closeButton")->isVisible(), readOnly);
        QCOMPARE(button("saveButton")->isVisible(), !readOnly);
        QCOMPARE(button("cancelButton")->isVisible(), !readOnly);
        // With no queues the scroll area is hidden altogether.
        QCOMPARE(child<QWidget>(m_Dialog, "scrollArea")->isVisible(), !queues.isEmpty());
        QList<bool> boxes;
        for (QComboBox* box : queueBoxes())
            boxes << box->isEnabled();
        QCOMPARE(boxes, enabled);
        // Only the read-only form offers Close, and Close destroys the window.
        if (readOnly) {
            QTest::mouseClick(button("closeButton"), Qt::LeftButton);
            QTRY_VERIFY(m_Dialog.isNull());
        }
    }

    // Fetching fails: read-only with the error, shown; publishing fails:
    // the error, the window stays.
    void errors_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("text");
        QTest::newRow("fetch") << "get"
                               << "Error: There was an error getting the Call Center Agent content. Please try again "
                                  "later or contact your system administrator";
        QTest::newRow("publish") << "put"
                                 << "Error: There was an error saving your changes. Please try again later or "
                                    "contact your system administrator";
    }

    void errors()
    {
        QFETCH(QString, failing);
        QFETCH(QString, text);
        QVERIFY(open(QVariantMap(), false));
        // Arms the world to fail requests of the given kind before the fetch is answered; the
        // QVERIFY stops the test if the command is refused.
        QVERIFY(m_World->play(QStringLiteral("call-center-fail ") + failing));
        m_World->run();
        QTRY_VERIFY(m_Dialog->isVisible());
        QLabel* status = child<QLabel>(m_Dialog, "publishStatus");
        // A failed fetch still shows the window, now read-only with only Close and the error.
        if (failing == QLatin1String("get")) {
            QVERIFY(child<QWidget>(m_Dialog, "acdArea")->isHidden());
            QVERIFY(child<QWidget>(m_Dialog, "scrollArea")->isHidden());
            QVERIFY(button("closeButton")->isVisible());
            QVERIFY(!button("saveButton")->isVisible());
        } else {
            // Sign-Out differs from the current state, so Save is enabled and sends a request that
            // then fails.
            choose(QStringLiteral("Sign-Out"));
            QTest::mouseClick(button("saveButton"), Qt::LeftButton);
            m_World->run();
            QVERIFY(m_Dialog);
            // statusKind() is compared as an int, so the enum value is cast to match.
            QTRY_COMPARE(m_Dialog->statusKind(), int(CallCenterAgentDialog::ErrorSaving));
            QVERIFY(m_Dialog->isVisible());
            // The failed save left the stored state at Available (1).
            QCOMPARE(stored().value(Field::State).toInt(), 1);
        }
        QCOMPARE(status->text(), text);
        QVERIFY(status->isVisible());
        // Both kinds of error share the red label.
        QCOMPARE(status->styleSheet(), QStringLiteral("QLabel { color : red; }"));
    }

    // Queue data from the service: shown as plain text, an empty name by
    // the queue's user id, duplicates and 500 queues all listed in the
    // scroll area, the window no taller than 600.
    void hostileQueues_data()
    {
        QTest::addColumn<QVariantList>("queues");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("markup") << QVariantList{queue("q@x", "<b>Sales</b><img src=x>")}
                                << QStringList{"<b>Sales</b><img src=x>"};
        QTest::newRow("colon") << QVariantList{queue("q@x", "Sales: East")} << QStringList{"Sales: East"};
        // An empty name falls back to the queue's user id.
        QTest::newRow("empty name") << QVariantList{queue("q7@demo.tavo", QString())} << QStringList{"q7@demo.tavo"};
        // Identical queues each get their own row; nothing is merged.
        QTest::newRow("duplicates") << QVariantList{queue("q@x", "Dup"), queue("q@x", "Dup")}
                                    << QStringList{"Dup", "Dup"};
        QVariantList many;
        QStringList manyNames;
        for (int i = 0; i < 500; ++i) {
            many << queue(QStringLiteral("q%1@x").arg(i), QStringLiteral("Queue %1").arg(i));
            manyNames << QStringLiteral("Queue %1").arg(i);
        }
        QTest::newRow("500 queues") << many << manyNames;
    }

    void hostileQueues()
    {
        QFETCH(QVariantList, queues);
        QFETCH(QStringList, shown);
        // Each row replaces the whole queue list, with the agent Available.
        QVERIFY(open({{Field::State, 1}, {Field::Queues, queues}}));
        QTRY_VERIFY(m_Dialog->isVisible());
        auto* area = child<QScrollArea>(m_Dialog, "scrollArea");
        QVERIFY(area->isVisible());
        QStringList names;
        // Searching only inside the scroll area's widget counts the queue rows and nothing else.
        for (QLabel* label : area->widget()->findChildren<QLabel*>(QStringLiteral("queueName"))) {
            // Plain text, so markup from the service is shown literally instead of being rendered.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            names << static_cast<Widgets::CuttingLabel*>(label)->fullText();
        }
        QCOMPARE(names, shown);
        QCOMPARE(queueBoxes().size(), shown.size());
        // Even 500 rows keep the window at 600 or less, since the rows sit inside the scroll area.
        QVERIFY(m_Dialog->height() <= 600);
    }

    // Closed while saving: the late answer goes nowhere.
    void replyAfterClose()
    {
        QVERIFY(open());
        QTRY_VERIFY(m_Dialog->isVisible());
        choose(QStringLiteral("Wrap-Up"));
        QTest::mouseClick(button("saveButton"), Qt::LeftButton);
        // Closed right after the click, before the service has answered.
        m_Dialog->close();
        QTRY_VERIFY(m_Dialog.isNull());
        // The reply now arrives with no window left to take it.
        m_World->run();
        // The request had left before the close, so Wrap-Up (3) is stored all the same.
        QCOMPARE(stored().value(Field::State).toInt(), 3);
    }

    // Cancel closes without saving.
    void cancel()
    {
        QVERIFY(open());
        QTRY_VERIFY(m_Dialog->isVisible());
        choose(QStringLiteral("Sign-Out"));
        QTest::mouseClick(button("cancelButton"), Qt::LeftButton);
        QTRY_VERIFY(m_Dialog.isNull());
        // Lets any request the window might have sent reach the service before checking that none
        // did.
        m_World->run();
        QCOMPARE(stored().value(Field::State).toInt(), 1);
    }

    // A language change keeps the chosen item and the queue choices.
    void languageChange()
    {
        QVERIFY(open());
        QTRY_VERIFY(m_Dialog->isVisible());
        // Both a code item and a queue choice are changed, so both must survive retranslation.
        choose(QStringLiteral("Unavailable: Training"));
        queueBoxes().value(0)->setCurrentIndex(1);
        QEvent change(QEvent::LanguageChange);
        // Delivered synchronously, so the checks below see the result at once.
        QApplication::sendEvent(m_Dialog, &change);
        QCOMPARE(states()->currentText(), QStringLiteral("Unavailable: Training"));
        QCOMPARE(child<QLabel>(m_Dialog, "acdStatus")->text(),
                 QStringLiteral("You are not available to receive calls."));
        QCOMPARE(queueBoxes().value(0)->currentText(), QStringLiteral("Out"));
        QCOMPARE(m_Dialog->windowTitle(), QStringLiteral("Queues"));
    }
};

QTEST_MAIN(TestCallCenterAgentDialog)
#include "tst_call_center_agent_dialog.moc"
