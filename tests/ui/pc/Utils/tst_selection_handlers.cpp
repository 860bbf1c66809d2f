// The selection handlers: the click, Ctrl, Shift and keyboard rules driven by
// real mouse and key events on a QML list, the selection as objects and as
// text for each list, and the handlers over the real contact list model.

#include "Utils/selection_handlers.h"

#include "ui_driver.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Models/TimelineEntry.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QStandardItemModel>
#include <QtTest>

#include <algorithm>
#include <memory>

using Vyx::Contacts::IContact;

namespace {

// Role under which TestList stores each row's kind; the contact-model test reads the same role
// back from the real model.
const int KindRole = 317;

// A list model of rows of the given kinds; rows of kind 0 are group rows,
// which the model does not let anyone select. Each row of another kind
// holds its object in `role`.
struct TestList
{
    // One non-editable item per entry of `kinds`, with the text "row N" and the kind under
    // KindRole. `objects` pairs with rows by position and may be shorter. For TestList({1, 1, 0,
    // 1}, 351, {nullptr, &shared, &header, &shared}), row 0 gets a fresh object, rows 1 and 3
    // share one, and group row 2 keeps `header`.
    TestList(const QList<int>& kinds, int role, const QList<QObject*>& objects = {})
    {
        for (int row = 0; row < kinds.size(); ++row) {
            auto* item = new QStandardItem(QStringLiteral("row %1").arg(row));
            item->setData(kinds[row], KindRole);
            QObject* object = row < objects.size() ? objects[row] : nullptr;
            // A missing or null entry on a non-group row gets a named object owned by `owner`. A
            // group row with no entry stays null.
            if (!object && kinds[row] != 0) {
                object = new QObject(&owner);
                object->setObjectName(QStringLiteral("object %1").arg(row));
            }
            // The pointer is stored even when null, so every row answers `role`, with a null
            // object for group rows that have none.
            item->setData(QVariant::fromValue(object), role);
            item->setEditable(false);
            // Replacing the flags with ItemIsEnabled alone drops ItemIsSelectable, which is what
            // keeps group rows out of the selection model.
            if (kinds[row] == 0)
                item->setFlags(Qt::ItemIsEnabled);
            model.appendRow(item);
        }
    }

    // Members are built in declaration order and destroyed in reverse. The owned objects therefore
    // outlive the model, and the model exists before the tester and the selection model take its
    // address.
    QObject owner;
    QStandardItemModel model;
    // Checks each change the model announces against Qt's model rules and turns any breach into a
    // failure of the running test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QItemSelectionModel selectionModel{&model};
};

// selectedIndexes() gives no fixed order, so the rows are sorted before they are compared with the
// expected lists. Each model here has one column, so no row repeats.
QList<int> selectedRows(const QItemSelectionModel& selection)
{
    QList<int> rows;
    const QModelIndexList indexes = selection.selectedIndexes();
    for (const QModelIndex& index : indexes)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The contacts manager of a session that knows the given ids.
void fillContacts(Vyx::Contacts::Contacts& contacts, const QList<int>& ids)
{
    // Each id becomes a record with that id and the name "Person N". All of them arrive in one
    // batch event.
    QVariantList records;
    for (int id : ids)
        records.append(
            QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("Person %1").arg(id)}});
    contacts.handleEvent(
        {QStringLiteral("contacts"), QStringLiteral("batch"), QString(), {{QStringLiteral("contacts"), records}}});
}

// A communication session with the contact (none for a null one).
std::unique_ptr<Vyx::Controllers::CommunicationSession> makeSession(IContact* contact)
{
    // Every session shares the same id, address and display name and differs only in its contact,
    // which may be null.
    return std::make_unique<Vyx::Controllers::CommunicationSession>(
        QStringLiteral("session-1"), QStringLiteral("sip:someone@demo.tavo"), QStringLiteral("Someone"), false,
        Vyx::Contacts::ContactPtr(contact), nullptr);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table of the slot
// with the same name, which runs once per row.
class TestSelectionHandlers : public QObject
{
    Q_OBJECT

private slots:
    void clickAndKeyRules_data();
    void clickAndKeyRules();
    void selectOutsideTheModelClears();
    void removingRowsClearsTheSelection();
    void movedRowsKeepTheSelectionAndTellIt();
    void emptyListIgnoresKeys();
    void selectionSkipsGroupRowsAndDuplicates();
    void setSelectionSelectsTheObjectsRows();
    void contactSelectionOverTheContactListModel();
    void contactSelectionLeavesOutForeignAndUnremovable();
    void activeSelectionAsStringAndContacts();
    void activeSessionLookup_data();
    void activeSessionLookup();
    void participantsAndWatchedLines();
    void missedHistoryEntries_data();
    void missedHistoryEntries();
};

// Rows: 0 group, 1, 2, 3 group, 4, 5, 6, 7 group, 8, 9 group.
static const QList<int> kListKinds{0, 1, 1, 0, 1, 1, 1, 0, 1, 0};

// Expectations over kListKinds. For "click 2, shift 6", the range from current row 2 to 6 skips
// group row 3, giving 2, 4, 5, 6. Current stays on the anchor 2, so a later "shift 4" narrows it
// to 2, 4.
void TestSelectionHandlers::clickAndKeyRules_data()
{
    // Steps: "click N", "ctrl N", "shift N", "ctrlshift N" (a mouse click on
    // row N with those keys held), "down", "up" (arrow keys on the list).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");

    QTest::newRow("plain click selects one row") << "click 4" << QList<int>{4} << 4;
    QTest::newRow("plain click keeps only that row") << "ctrl 1, ctrl 4, ctrl 6, click 4" << QList<int>{4} << 4;
    QTest::newRow("ctrl adds a row") << "click 1, ctrl 5" << QList<int>{1, 5} << 5;
    // A Ctrl click that deselects row 1 still makes it the current row.
    QTest::newRow("ctrl removes a selected row") << "click 1, ctrl 5, ctrl 1" << QList<int>{5} << 1;
    QTest::newRow("ctrl on the only selected row") << "click 2, ctrl 2" << QList<int>{} << 2;
    QTest::newRow("shift from the current row") << "click 2, shift 6" << QList<int>{2, 4, 5, 6} << 2;
    QTest::newRow("second shift replaces the range") << "click 2, shift 6, shift 4" << QList<int>{2, 4} << 2;
    QTest::newRow("shift upwards") << "click 6, shift 1" << QList<int>{1, 2, 4, 5, 6} << 6;
    // With no current row, the range runs from the top of the list: group rows 0 and 3 drop out,
    // leaving 1, 2, 4, and current stays -1.
    QTest::newRow("shift without a current row") << "shift 4" << QList<int>{1, 2, 4} << -1;
    QTest::newRow("shift on the current row") << "click 5, shift 5" << QList<int>{5} << 5;
    // Ctrl+Shift from current row 8 back to 5 adds 5 and 6 (row 7 is a group) to the rows 1 and 8
    // already held, without moving current.
    QTest::newRow("ctrl+shift adds the range") << "click 1, ctrl 8, ctrlshift 5" << QList<int>{1, 5, 6, 8} << 8;
    QTest::newRow("down to a selectable row") << "click 4, down" << QList<int>{5} << 5;
    // An arrow key replaces a multi-row selection with the single next row after current.
    QTest::newRow("down after a ctrl selection") << "ctrl 1, ctrl 5, down" << QList<int>{6} << 6;
    QTest::newRow("down skips a group row") << "click 2, down" << QList<int>{4} << 4;
    QTest::newRow("up skips a group row") << "click 4, up" << QList<int>{2} << 2;
    QTest::newRow("up twice skips and steps") << "click 5, up, up" << QList<int>{2} << 2;
    QTest::newRow("up from the first selectable row") << "click 1, up" << QList<int>{1} << 1;
    QTest::newRow("down from the last selectable row") << "click 8, down" << QList<int>{8} << 8;
    // With no current row, Down lands on the first selectable row, 1, stepping over group row 0.
    QTest::newRow("down with no current row") << "down" << QList<int>{1} << 1;
}

void TestSelectionHandlers::clickAndKeyRules()
{
    QFETCH(QString, steps);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);

    // A real QML view drives the handler here, so the rules are checked through mouse and key
    // events rather than direct calls.
    TestList list(kListKinds, 327);
    Utils::BlfSelectionHandler handler(&list.model, &list.selectionModel, nullptr);
    QQuickWidget view;
    view.rootContext()->setContextProperty(QStringLiteral("listModel"), &list.model);
    view.rootContext()->setContextProperty(QStringLiteral("handler"), &handler);
    // The list's QML comes from the test's resources and sees the model and handler through the
    // two context properties set above.
    view.setSource(QUrl(QStringLiteral("qrc:/selectiontest/SelectionList.qml")));
    // On a load failure the message shows the first QML error, or is empty when there is none.
    QVERIFY2(view.status() == QQuickWidget::Ready,
             qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
    view.resize(200, 320);
    view.show();
    // Key clicks go to the active window, so the test stops if the view cannot be activated.
    QVERIFY(TestSupport::activate(&view));
    // Before any step there is neither a current row nor a selection, so each expectation comes
    // from the steps alone.
    QCOMPARE(handler.currentIndex(), -1);
    QVERIFY(!list.selectionModel.hasSelection());

    // Only mouse steps update it, so the last check expects getModifiers() to report the keys held
    // on the last click, or 0 if there was no click.
    int lastModifiers = 0;
    const QStringList parts = steps.split(QStringLiteral(", "));
    for (const QString& step : parts) {
        const QStringList words = step.split(QLatin1Char(' '));
        // Arrow steps are sent as key clicks to the view, so the list's own key handling reaches
        // the handler.
        if (words[0] == QLatin1String("down") || words[0] == QLatin1String("up")) {
            QTest::keyClick(&view, words[0] == QLatin1String("down") ? Qt::Key_Down : Qt::Key_Up);
            continue;
        }
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        if (words[0].contains(QLatin1String("ctrl")))
            modifiers |= Qt::ControlModifier;
        if (words[0].contains(QLatin1String("shift")))
            modifiers |= Qt::ShiftModifier;
        // Delegates are found by name, for example "row4" for "click 4".
        const QString row = QStringLiteral("row") + words[1];
        // An empty string means the click was delivered; otherwise it gives the reason it could
        // not be.
        const QString problem = TestSupport::clickItem(&view, row, Qt::LeftButton, modifiers);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        lastModifiers = int(modifiers);
    }

    QCOMPARE(selectedRows(list.selectionModel), selected);
    QCOMPARE(handler.currentIndex(), current);
    QCOMPARE(handler.getModifiers(), lastModifiers);
    // The text and the objects follow the selected rows.
    QCOMPARE(handler.selection().size(), selected.size());
}

// Row -1 is outside the model. It clears the selection and the current row, and each change of
// current emits once: 4, then 6, then -1 makes three.
void TestSelectionHandlers::selectOutsideTheModelClears()
{
    TestList list(kListKinds, 327);
    Utils::BlfSelectionHandler handler(&list.model, &list.selectionModel, nullptr);
    QSignalSpy currentChanged(&handler, &Utils::SelectionHandlerBase::currentIndexChanged);
    handler.select(4, 0);
    handler.select(6, Qt::ControlModifier);
    QCOMPARE(currentChanged.count(), 2);
    handler.select(-1, 0);
    QVERIFY(!list.selectionModel.hasSelection());
    QCOMPARE(handler.currentIndex(), -1);
    QCOMPARE(currentChanged.count(), 3);
}

// Removing any row, even the unselected row 4, drops the whole selection. Inserting a row leaves
// it in place, and it shifts with its row from 1 to 2.
void TestSelectionHandlers::removingRowsClearsTheSelection()
{
    TestList list(kListKinds, 327);
    Utils::BlfSelectionHandler handler(&list.model, &list.selectionModel, nullptr);
    handler.select(1, 0);
    handler.select(8, Qt::ControlModifier);
    QCOMPARE(selectedRows(list.selectionModel), (QList<int>{1, 8}));
    list.model.removeRow(4);
    QVERIFY(!list.selectionModel.hasSelection());
    // Inserted rows leave it alone.
    handler.select(1, 0);
    // The new item has neither a kind nor an object, which does not matter for where the selection
    // ends up.
    list.model.insertRow(0, new QStandardItem(QStringLiteral("new")));
    QCOMPARE(selectedRows(list.selectionModel), QList<int>{2});
}

// The list sorts again: the selected object stays selected at its new row,
// and the rows are told to read the selection again.
void TestSelectionHandlers::movedRowsKeepTheSelectionAndTellIt()
{
    // Rows read "row 0" to "row 9", so a descending sort reverses them and the object from row 1
    // moves to row 8.
    TestList list(kListKinds, 327);
    Utils::BlfSelectionHandler handler(&list.model, &list.selectionModel, nullptr);
    handler.select(1, 0);
    QObject* selected = handler.selection().value(0);
    QVERIFY(selected);
    QSignalSpy told(&handler, &Utils::SelectionHandlerBase::selectionChanged);
    // The revision is read before the sort so the check can show that the handler raised it for
    // the moved rows.
    const int revision = handler.selectionRevision();
    list.model.sort(0, Qt::DescendingOrder);
    // The sort is reported as a layout change, and the handler answers it with at least one
    // selectionChanged.
    QVERIFY(told.size() >= 1);
    QVERIFY(handler.selectionRevision() > revision);
    QCOMPARE(handler.selection(), QList<QObject*>{selected});
    const int moved = selectedRows(list.selectionModel).value(0, -1);
    QVERIFY(moved != 1);
    // isSelected follows the object's new row, not the row it had before the sort.
    QVERIFY(handler.isSelected(moved));
    QVERIFY(!handler.isSelected(1));
}

// Every call on an empty model is ignored. Index 0 does not exist, there is no row to step to, and
// `owner` is found in no row.
void TestSelectionHandlers::emptyListIgnoresKeys()
{
    TestList list({}, 327);
    Utils::BlfSelectionHandler handler(&list.model, &list.selectionModel, nullptr);
    handler.setCurrentIndex(0);
    handler.moveSelection(false);
    handler.setSelection({&list.owner});
    handler.select(0, Qt::ShiftModifier);
    QCOMPARE(handler.currentIndex(), -1);
    QVERIFY(!list.selectionModel.hasSelection());
    QVERIFY(handler.selectionAsString().isEmpty());
}

// Shift from row 3 up to row 0 selects all four rows, including selectable group row 2.
// selection() leaves out the group row's object and lists the shared object once, so only row 0's
// object and `shared` remain.
void TestSelectionHandlers::selectionSkipsGroupRowsAndDuplicates()
{
    // Row 2 is a group row that the model lets select and that carries an
    // object; rows 1 and 3 carry the same object.
    QObject shared;
    QObject header;
    TestList list({1, 1, 0, 1}, 351, {nullptr, &shared, &header, &shared});
    list.model.item(2)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    Utils::TimelineSelectionHandler handler(&list.model, &list.selectionModel, nullptr);
    handler.select(3, 0);
    handler.select(0, Qt::ShiftModifier);
    QCOMPARE(selectedRows(list.selectionModel), (QList<int>{0, 1, 2, 3}));
    const QList<QObject*> objects = handler.selection();
    QCOMPARE(objects.size(), 2);
    QVERIFY(objects.contains(&shared));
    QVERIFY(!objects.contains(&header));
}

// setSelection replaces the earlier selection of row 8, ignores objects found in no row such as
// `stranger`, and clears the current row. selection() reports objects in row order (2 before 5),
// not in the order they were given.
void TestSelectionHandlers::setSelectionSelectsTheObjectsRows()
{
    TestList list(kListKinds, 327);
    Utils::BlfSelectionHandler handler(&list.model, &list.selectionModel, nullptr);
    handler.select(8, 0);
    QObject* fifth = list.model.item(5)->data(327).value<QObject*>();
    QObject* second = list.model.item(2)->data(327).value<QObject*>();
    QObject stranger;
    handler.setSelection({fifth, &stranger, second});
    QCOMPARE(selectedRows(list.selectionModel), (QList<int>{2, 5}));
    QCOMPARE(handler.currentIndex(), -1);
    QCOMPARE(handler.selection(), (QList<QObject*>{second, fifth}));
}

void TestSelectionHandlers::contactSelectionOverTheContactListModel()
{
    Vyx::Contacts::Contacts contacts;
    // The real contact list model, fed by `contacts`. The tester is attached before fillContacts
    // so the rows that fill adds are checked too.
    QAbstractItemModel* model = contacts.getModel(Vyx::Contacts::Contacts::ContactListModel);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fillContacts(contacts, {12, 7, 30});
    QItemSelectionModel selectionModel(model);
    Utils::ContactSelectionHandler handler(model, &selectionModel,
                                           Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(&contacts), nullptr);
    // Finds the row whose index carries the id under role 296, or -1 when no row has it.
    auto rowOf = [model](int id) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(296).toInt() == id)
                return row;
        }
        return -1;
    };
    // Row 0 is taken by the group row, so the first contact sits below it.
    QVERIFY(rowOf(12) > 0);
    QVERIFY(handler.selectionAsString().isEmpty());
    handler.select(rowOf(12), 0);
    handler.select(rowOf(7), Qt::ControlModifier);
    // Ids are joined by commas with no spaces.
    QCOMPARE(handler.selectionAsString(), QStringLiteral("12,7"));
    handler.select(rowOf(30), Qt::ControlModifier);
    QCOMPARE(handler.selectionAsString(), QStringLiteral("12,7,30"));
    QCOMPARE(handler.selectedContacts().size(), 3);

    // The group row above the contacts is stepped over, and the keys never
    // leave the list.
    handler.select(-1, 0);
    handler.moveSelection(true);
    QCOMPARE(handler.currentIndex(), -1);
    handler.moveSelection(false);
    QCOMPARE(model->index(handler.currentIndex(), 0).data(KindRole).toInt(), 1);
}

void TestSelectionHandlers::contactSelectionLeavesOutForeignAndUnremovable()
{
    Vyx::Contacts::Contacts contacts;
    fillContacts(contacts, {12, 7});
    // Contact 44 is unknown to the manager, unlike 12 and the own contact.
    IContact foreign(44, nullptr);
    IContact* own = contacts.ownContact().data();
    IContact* twelve = contacts.getContact(12).data();
    TestList list({1, 1, 1}, 327, {twelve, &foreign, own});
    Utils::ContactSelectionHandler handler(&list.model, &list.selectionModel,
                                           Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(&contacts), nullptr);
    handler.select(0, 0);
    handler.select(2, Qt::ShiftModifier);
    // The text keeps contact 12 and the own contact, which reads as 0, and leaves out the unknown
    // contact. selectedContacts() keeps the unknown one and drops the own contact.
    QCOMPARE(handler.selectionAsString(), QStringLiteral("12,0"));
    const QList<Vyx::Contacts::ContactPtr> removable = handler.selectedContacts();
    QCOMPARE(removable.size(), 2);
    QCOMPARE(removable[0].data(), twelve);
    QCOMPARE(removable[1].data(), &foreign);

    // Without a contacts manager nothing reads as text.
    Utils::ContactSelectionHandler orphan(&list.model, &list.selectionModel, {}, nullptr);
    QVERIFY(orphan.selectionAsString().isEmpty());
}

void TestSelectionHandlers::activeSelectionAsStringAndContacts()
{
    IContact five(5, nullptr);
    IContact nine(9, nullptr);
    const auto withFive = makeSession(&five);
    const auto withNobody = makeSession(nullptr);
    const auto withNine = makeSession(&nine);
    const auto alsoFive = makeSession(&five);
    // Session rows are kind 2. Row 1 is a group row with no object, and row 2's session has no
    // contact.
    TestList list({2, 0, 2, 2, 2}, 349, {withNine.get(), nullptr, withNobody.get(), withFive.get(), alsoFive.get()});
    Utils::ActiveSelectionHandler handler(&list.model, &list.selectionModel, nullptr);
    QVERIFY(handler.selectionAsString().isEmpty());
    QVERIFY(handler.selectionAsContacts().isEmpty());
    handler.select(3, 0);
    handler.select(2, Qt::ControlModifier);
    handler.select(0, Qt::ControlModifier);
    handler.select(4, Qt::ControlModifier);
    // The text follows the order of selection, 3, 2, 0, 4. The contactless session adds nothing,
    // and contact 5 appears twice. selectionAsContacts keeps the same order but lists each contact
    // once.
    QCOMPARE(handler.selectionAsString(), QStringLiteral("5,9,5"));
    QCOMPARE(handler.selectionAsContacts(), (QList<QObject*>{&five, &nine}));
}

void TestSelectionHandlers::activeSessionLookup_data()
{
    // Each row gives the session's media flags, the call state or -1 for no call, and whether the
    // lookup should move the selection.
    QTest::addColumn<uint>("media");
    QTest::addColumn<int>("callState");
    QTest::addColumn<bool>("selects");
    using Session = Vyx::Controllers::CommunicationSession;
    using State = Vyx::MediaEngine::CallBasePtr;
    QTest::newRow("active call") << uint(Session::CallMedia) << int(State::InACall) << true;
    QTest::newRow("active call with chat")
        << uint(Session::CallMedia | Session::ChatMedia) << int(State::InACall) << true;
    QTest::newRow("ringing call") << uint(Session::CallMedia) << int(State::Calling) << false;
    QTest::newRow("call on hold") << uint(Session::CallMedia) << int(State::OnHold) << false;
    QTest::newRow("chat only") << uint(Session::ChatMedia) << int(State::InACall) << false;
    QTest::newRow("no call") << uint(Session::CallMedia) << -1 << false;
}

void TestSelectionHandlers::activeSessionLookup()
{
    QFETCH(uint, media);
    QFETCH(int, callState);
    QFETCH(bool, selects);
    IContact five(5, nullptr);
    const auto session = makeSession(&five);
    session->setState(media);
    // -1 leaves the session without a call.
    if (callState >= 0) {
        Vyx::MediaEngine::Call call(new Vyx::MediaEngine::CallBasePtr(
            QStringLiteral("call-1"), QStringLiteral("sip:five@demo.tavo"), false, false, {}));
        call->setCallState(Vyx::MediaEngine::CallBasePtr::CallState(callState));
        session->setCall(call);
    }
    // Only row 0 holds the session; rows 1 and 2 get plain objects.
    TestList list({2, 2, 2}, 349, {session.get()});
    Utils::ActiveSelectionHandler handler(&list.model, &list.selectionModel, nullptr);
    handler.select(1, 0);
    handler.select(2, Qt::ControlModifier);
    // The spy starts after rows 1 and 2 are selected, so it counts only what the lookup changes.
    QSignalSpy changed(&list.selectionModel, &QItemSelectionModel::selectionChanged);
    handler.activeSelectionSessionLookup();
    // Only a call-media session whose call is InACall makes the lookup replace the selection with
    // its row. Otherwise nothing changes and no signal fires. Either way the current row stays 2.
    QCOMPARE(selectedRows(list.selectionModel), selects ? QList<int>{0} : (QList<int>{1, 2}));
    QCOMPARE(handler.currentIndex(), 2);
    QCOMPARE(changed.isEmpty(), !selects);
}

void TestSelectionHandlers::participantsAndWatchedLines()
{
    QObject first;
    QObject second;
    // Participant rows are kind 3 under role 328. Row 1 is a group row with no object.
    TestList participants({3, 0, 3}, 328, {&first, nullptr, &second});
    Utils::ParticipantSelectionHandler participantHandler(&participants.model, &participants.selectionModel, nullptr);
    participantHandler.select(2, 0);
    participantHandler.select(0, Qt::ControlModifier);
    // The participant list follows selection order, second then first, and the participant handler
    // gives no text.
    QCOMPARE(participantHandler.selectionAsParticipantsList(), (QList<QObject*>{&second, &first}));
    QVERIFY(participantHandler.selectionAsString().isEmpty());
    // Participant rows are kind 3: a step never lands on kind 1 rows.
    TestList mixed({3, 1, 3}, 328);
    Utils::ParticipantSelectionHandler mixedHandler(&mixed.model, &mixed.selectionModel, nullptr);
    mixedHandler.select(0, 0);
    mixedHandler.moveSelection(false);
    QCOMPARE(mixedHandler.currentIndex(), 2);

    IContact twelve(12, nullptr);
    IContact seven(7, nullptr);
    QObject notAContact;
    // The middle row's object is not a contact, so it adds nothing to the text.
    TestList lines({1, 1, 1}, 327, {&twelve, &notAContact, &seven});
    Utils::BlfSelectionHandler blf(&lines.model, &lines.selectionModel, nullptr);
    blf.select(0, 0);
    blf.select(2, Qt::ShiftModifier);
    QCOMPARE(blf.selectionAsString(), QStringLiteral("12,7"));
}

void TestSelectionHandlers::missedHistoryEntries_data()
{
    QTest::addColumn<QList<bool>>("newComms");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("missed");
    // Entry 0 has new comms but is not selected, so nothing counts as missed.
    QTest::newRow("nothing selected") << QList<bool>{true, false} << QList<int>{} << false;
    QTest::newRow("one missed among others") << QList<bool>{false, true, false} << QList<int>{0, 1, 2} << true;
    QTest::newRow("none missed") << QList<bool>{false, true, false} << QList<int>{0, 2} << false;
}

// Each entry is a timeline entry owned by the local `owner`, on a kind-4 row under role 351. Every
// listed row is added with Ctrl, and the check is true when any selected entry has new comms.
void TestSelectionHandlers::missedHistoryEntries()
{
    QFETCH(QList<bool>, newComms);
    QFETCH(QList<int>, rows);
    QFETCH(bool, missed);
    QObject owner;
    QList<QObject*> entries;
    QList<int> kinds;
    for (bool value : newComms) {
        auto* entry = new Vyx::Models::TimelineEntry(&owner);
        entry->setHasNewComms(value);
        entries.append(entry);
        kinds.append(4);
    }
    TestList list(kinds, 351, entries);
    Utils::TimelineSelectionHandler handler(&list.model, &list.selectionModel, nullptr);
    for (int row : rows)
        handler.select(row, Qt::ControlModifier);
    QCOMPARE(handler.selectionHasAnyMissedEntries(), missed);
}

// Builds the application object and runs every test slot, passing the command-line arguments to Qt
// Test.
QTEST_MAIN(TestSelectionHandlers)
#include "tst_selection_handlers.moc"
