// The main window's list selections on their own, over small lists: what
// the buttons act on (the composites), the rules between the lists (a
// selection in one clears the others', Ctrl keeps the contacts and the
// communications together), the number typed giving way to a selection,
// the keys and a new view.

#include "Utils/selection_handlers.h"
#include "libqml/components/mainwindow/list_selections.h"

#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

// A running communication of the active-communications list.
class FakeCommunication : public Vyx::Actions::Source
{
public:
    using Vyx::Actions::Source::Source;
    // Gives it the one action a running communication offers and the session type, so the
    // active-communications handling takes it as a communication.
    QList<Vyx::Actions::Action::Id> getActions() const override { return {Vyx::Actions::Action::EndAllCalls}; }
    int getSourceType() const override { return SessionSource; }
};

} // namespace

class TestListSelections : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test, so each test starts from a fresh owner, fresh lists and fresh
    // handlers.
    void init();
    void cleanup();

    void rules_data();
    void rules();
    void oneSourcePerContact();
    void whatIsNoContactHasNoSource_data();
    void whatIsNoContactHasNoSource();
    void theNumberTypedGivesWayToAContact();
    void keysMoveOneList_data();
    void keysMoveOneList();
    void aNewViewClearsContactsAndHistory();
    void withoutHandlersNothingBreaks();

private:
    // A list of `rows` rows of kind `kind` (role 317), each with a contact
    // (or a communication) in `role`.
    QStandardItemModel* makeList(int kind, int role, bool communications);
    // Plays the steps in order: "r" tells the selections that a room was chosen; otherwise the
    // first letter picks the list (c for contacts, t for history, anything else for the
    // communications), the second character is the row, and a trailing ^ adds Ctrl, so "c2^" is
    // row 2 of the contacts with Ctrl.
    void run(const QStringList& steps);

    // Parent of everything init makes, so deleting it in cleanup frees the lists, the handlers and
    // the selections together.
    QObject* m_Owner = nullptr;
    QML::ListSelections* m_Selections = nullptr;
    QStandardItemModel* m_Contacts = nullptr;
    QStandardItemModel* m_History = nullptr;
    QStandardItemModel* m_Active = nullptr;
    Utils::ContactSelectionHandler* m_ContactHandler = nullptr;
    Utils::TimelineSelectionHandler* m_TimelineHandler = nullptr;
    Utils::ActiveSelectionHandler* m_ActiveHandler = nullptr;
    // Held here so each tester stays alive as long as its list; cleanup clears them before it
    // deletes the lists.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_Testers;
};

// Always three rows, "row 0" to "row 2", whatever the caller wants; contacts get ids 100, 101 and
// 102, and each object is a child of the model, so it goes when the model goes.
QStandardItemModel* TestListSelections::makeList(int kind, int role, bool communications)
{
    auto* model = new QStandardItemModel(m_Owner);
    for (int i = 0; i < 3; ++i) {
        auto* item = new QStandardItem(QStringLiteral("row %1").arg(i));
        item->setData(kind, 317);
        QObject* object = communications ? static_cast<QObject*>(new FakeCommunication(model))
                                         : static_cast<QObject*>(new Vyx::Contacts::IContact(100 + i, model));
        item->setData(QVariant::fromValue(object), role);
        model->appendRow(item);
    }
    m_Testers.push_back(
        std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    return model;
}

void TestListSelections::init()
{
    m_Owner = new QObject;
    // The second argument is the parent, as the check that follows confirms.
    m_Selections = new QML::ListSelections(nullptr, m_Owner);
    QCOMPARE(m_Selections->parent(), m_Owner);
    // Contacts are kind 1 with the contact in role 327, history is kind 4 in role 351, and
    // communications are kind 2 in role 349.
    m_Contacts = makeList(1, 327, false);
    m_History = makeList(4, 351, false);
    m_Active = makeList(2, 349, true);
    auto* contactSelection = new QItemSelectionModel(m_Contacts, m_Owner);
    m_ContactHandler = new Utils::ContactSelectionHandler(
        m_Contacts, contactSelection, Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(), m_Owner);
    auto* historySelection = new QItemSelectionModel(m_History, m_Owner);
    m_TimelineHandler = new Utils::TimelineSelectionHandler(m_History, historySelection, m_Owner);
    auto* activeSelection = new QItemSelectionModel(m_Active, m_Owner);
    m_ActiveHandler = new Utils::ActiveSelectionHandler(m_Active, activeSelection, m_Owner);
    m_Selections->setContactHandler(m_ContactHandler);
    m_Selections->setTimelineHandler(m_TimelineHandler);
    m_Selections->setActiveHandler(m_ActiveHandler);
    // Wired as the window wires them.
    connect(contactSelection, &QItemSelectionModel::selectionChanged, m_Selections,
            &QML::ListSelections::contactSelectionChanged);
    connect(historySelection, &QItemSelectionModel::selectionChanged, m_Selections,
            &QML::ListSelections::timelineSelectionChanged);
    connect(activeSelection, &QItemSelectionModel::selectionChanged, m_Selections,
            &QML::ListSelections::activeSelectionChanged);
}

void TestListSelections::cleanup()
{
    m_Testers.clear();
    delete m_Owner;
}

void TestListSelections::run(const QStringList& steps)
{
    for (const QString& step : steps) {
        if (step == QLatin1String("r")) {
            m_Selections->roomsSelectionChanged();
            continue;
        }
        const int modifiers = step.endsWith(QLatin1Char('^')) ? int(Qt::ControlModifier) : 0;
        // Only the single character after the letter is read, so a step can reach rows 0 to 9
        // only.
        const int row = step.mid(1, 1).toInt();
        Utils::SelectionHandlerBase* handler = m_ActiveHandler;
        if (step.startsWith(QLatin1Char('c')))
            handler = m_ContactHandler;
        else if (step.startsWith(QLatin1Char('t')))
            handler = m_TimelineHandler;
        handler->select(row, modifiers);
    }
}

void TestListSelections::rules_data()
{
    QTest::addColumn<QStringList>("steps");
    // Selected rows per list in that order, then the source counts of the contact and the
    // communications composites.
    QTest::addColumn<QList<int>>("selected"); // contacts, history, active
    QTest::addColumn<int>("contactSources");
    QTest::addColumn<int>("activeSources");

    using L = QList<int>;
    QTest::newRow("nothing") << QStringList() << L{0, 0, 0} << 0 << 0;
    QTest::newRow("a contact") << QStringList{"c0"} << L{1, 0, 0} << 1 << 0;
    QTest::newRow("two contacts with Ctrl") << QStringList{"c0", "c2^"} << L{2, 0, 0} << 2 << 0;
    // A second Ctrl-click on the row already selected takes it away again, leaving nothing.
    QTest::newRow("the same contact with Ctrl: none") << QStringList{"c1", "c1^"} << L{0, 0, 0} << 0 << 0;
    QTest::newRow("a contact clears the communications") << QStringList{"a0", "c0"} << L{1, 0, 0} << 1 << 0;
    QTest::newRow("a contact with Ctrl keeps them") << QStringList{"a0", "c0^"} << L{1, 0, 1} << 1 << 1;
    QTest::newRow("a communication clears the contacts") << QStringList{"c0", "a1"} << L{0, 0, 1} << 0 << 1;
    QTest::newRow("a communication with Ctrl keeps them") << QStringList{"c0", "a1^"} << L{1, 0, 1} << 1 << 1;
    // Trace: c1 selects a contact, a0^ adds a communication and keeps it, and t0 keeps the contact
    // but clears the communication; the contact composite then holds two sources, one for the
    // contact and one for the history row's contact.
    QTest::newRow("history clears the communications") << QStringList{"c1", "a0^", "t0"} << L{1, 1, 0} << 2 << 0;
    QTest::newRow("a communication clears the history") << QStringList{"t0", "a0"} << L{0, 0, 1} << 0 << 1;
    // Ctrl does not keep the history when a communication is chosen.
    QTest::newRow("with Ctrl too") << QStringList{"t0", "a0^"} << L{0, 0, 1} << 0 << 1;
    // A room clears only the communications; the contact stays.
    QTest::newRow("a room clears the communications") << QStringList{"c0", "a0^", "r"} << L{1, 0, 0} << 1 << 0;
}

void TestListSelections::rules()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, selected);
    QFETCH(int, contactSources);
    QFETCH(int, activeSources);

    run(steps);
    const QList<int> counts{m_ContactHandler->selection().size(), m_TimelineHandler->selection().size(),
                            m_ActiveHandler->selection().size()};
    QCOMPARE(counts, selected);
    QCOMPARE(m_Selections->contactComposite()->getSources().size(), contactSources);
    QCOMPARE(m_Selections->activeComposite()->getSources().size(), activeSources);
    // Each composite keeps its own source type whatever is selected.
    QCOMPARE(m_Selections->contactComposite()->getSourceType(), int(Vyx::Actions::Source::ContactComposite));
    QCOMPARE(m_Selections->activeComposite()->getSourceType(), int(Vyx::Actions::Source::ActiveCommsComposite));
    // The contacts selected are the composite's.
    QList<QObject*> composed;
    // Gathered as plain objects so they can be compared with the handler's selection.
    for (Vyx::Contacts::IContact* contact : m_Selections->contactComposite()->getContacts())
        composed << contact;
    for (QObject* contact : m_ContactHandler->selection())
        QVERIFY(composed.contains(contact));
}

// The first call makes a source for a contact, and later calls for the same contact return that
// same pointer; another contact gets a different source.
void TestListSelections::oneSourcePerContact()
{
    QObject* contact = m_Contacts->index(0, 0).data(327).value<QObject*>();
    Vyx::Actions::Source* source = m_Selections->sourceOf(contact);
    QVERIFY(source);
    QCOMPARE(m_Selections->sourceOf(contact), source);
    QVERIFY(m_Selections->sourceOf(m_Contacts->index(1, 0).data(327).value<QObject*>()) != source);
    // A source is its own.
    QObject* communication = m_Active->index(0, 0).data(349).value<QObject*>();
    // An object that is already a Source is returned as it is.
    QCOMPARE(m_Selections->sourceOf(communication), qobject_cast<Vyx::Actions::Source*>(communication));
}

void TestListSelections::whatIsNoContactHasNoSource_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("null") << 0;
    QTest::newRow("a plain object") << 1;
    QTest::newRow("a model") << 2;
}

void TestListSelections::whatIsNoContactHasNoSource()
{
    QFETCH(int, kind);
    QObject plain;
    // Kind 0 is null, 1 a plain QObject, 2 a model; none of these is a contact.
    QObject* object = kind == 0 ? nullptr : kind == 1 ? &plain : static_cast<QObject*>(m_Contacts);
    QCOMPARE(m_Selections->sourceOf(object), nullptr);
}

void TestListSelections::theNumberTypedGivesWayToAContact()
{
    // The dial contact has id -1, outside the listed ids 100 to 102; its source is put in the
    // composite by hand, as a number typed would be.
    auto* dial = new Vyx::Contacts::IContact(-1, m_Owner);
    m_Selections->setDialContact(dial);
    Vyx::Actions::Source* dialled = m_Selections->sourceOf(dial);
    QVERIFY(dialled);
    m_Selections->contactComposite()->addSource(dialled);
    QCOMPARE(m_Selections->contactComposite()->getSources().size(), 1);
    run({"c0"});
    // Choosing a contact replaces the dialled source, so the count stays 1 but now holds the
    // contact's source.
    QCOMPARE(m_Selections->contactComposite()->getSources().size(), 1);
    QVERIFY(!m_Selections->contactComposite()->getSources().contains(dialled));
}

void TestListSelections::keysMoveOneList_data()
{
    QTest::addColumn<bool>("contact");
    QTest::addColumn<bool>("timeline");
    QTest::addColumn<QList<int>>("selected"); // contacts, history, active
    using L = QList<int>;
    QTest::newRow("contacts") << true << false << L{1, 0, 0};
    QTest::newRow("contacts before history") << true << true << L{1, 0, 0};
    QTest::newRow("history") << false << true << L{0, 1, 0};
    QTest::newRow("communications") << false << false << L{0, 0, 1};
}

void TestListSelections::keysMoveOneList()
{
    QFETCH(bool, contact);
    QFETCH(bool, timeline);
    QFETCH(QList<int>, selected);
    // The first argument stays false; when both flags are set the contacts move and the history
    // does not, and with neither set the communications move, one row each.
    m_Selections->moveSelection(false, contact, timeline);
    const QList<int> counts{m_ContactHandler->selection().size(), m_TimelineHandler->selection().size(),
                            m_ActiveHandler->selection().size()};
    QCOMPARE(counts, selected);
}

void TestListSelections::aNewViewClearsContactsAndHistory()
{
    // t1 clears the communication chosen by a0 but keeps the contact that c0^ added, leaving one
    // row in contacts and one in history.
    run({"a0", "c0^", "t1"});
    QCOMPARE(m_ContactHandler->selection().size(), 1);
    QCOMPARE(m_TimelineHandler->selection().size(), 1);
    m_Selections->clearForNewView();
    QCOMPARE(m_ContactHandler->selection().size(), 0);
    QCOMPARE(m_TimelineHandler->selection().size(), 0);
    QCOMPARE(m_Selections->contactComposite()->getSources().size(), 0);
}

void TestListSelections::withoutHandlersNothingBreaks()
{
    // No handlers and no parent: each call below has to return without touching a handler, and
    // both composites stay empty.
    QML::ListSelections bare(nullptr, nullptr);
    bare.moveSelection(true, true, false);
    bare.moveSelection(true, false, true);
    bare.moveSelection(true, false, false);
    bare.roomsSelectionChanged();
    bare.clearForNewView();
    bare.contactSelectionChanged(QItemSelection(), QItemSelection());
    bare.activeSelectionChanged(QItemSelection(), QItemSelection());
    bare.timelineSelectionChanged(QItemSelection(), QItemSelection());
    QCOMPARE(bare.contactComposite()->getSources().size(), 0);
    QCOMPARE(bare.activeComposite()->getSources().size(), 0);
}

QTEST_MAIN(TestListSelections)
#include "tst_list_selections.moc"
