// The main window's rules over a signed-in demo session, slot by slot (the
// window's document is not loaded; the end-to-end tests press its buttons):
// the search's delay on a driven clock, the contact list's source per view
// and text, the selection rules between the lists (Ctrl), the rooms filter
// by the literal text, the hover pop-up's placement over a few screens.

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/selection_handlers.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"
#include "driven_view_timer.h"
#include "log_capture.h"

#include <Vyx/Actions/ActionData.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/SearchFilter.h>
#include <Vyx/Models/SearchGroups.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCursor>
#include <QItemSelectionModel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QtTest>

#include <memory>

namespace {

// A running communication of the active-communications list.
class FakeCommunication : public Vyx::Actions::Source
{
public:
    using Vyx::Actions::Source::Source;
    QList<Vyx::Actions::Action::Id> getActions() const override { return {Vyx::Actions::Action::EndAllCalls}; }
    int getSourceType() const override { return SessionSource; }
};

} // namespace

class TestMainWindowRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchRunsOneSecondAfterTheLastEdit_data();
    void searchRunsOneSecondAfterTheLastEdit();
    void contactListSourcePerViewAndText_data();
    void contactListSourcePerViewAndText();
    void ownSearchHoldsNoContactWhileNothingIsTyped_data();
    void ownSearchHoldsNoContactWhileNothingIsTyped();
    void ownResultsMatchTheTextLiterally_data();
    void ownResultsMatchTheTextLiterally();
    void directoryListsAndFiltersTheWholeDirectory_data();
    void directoryListsAndFiltersTheWholeDirectory();
    void roomsAreFilteredByTheLiteralText_data();
    void roomsAreFilteredByTheLiteralText();
    void selectionRules_data();
    void selectionRules();
    void newViewClearsTheSelections_data();
    void newViewClearsTheSelections();
    void moveSelectionMovesOneList_data();
    void moveSelectionMovesOneList();
    void communicationActionClearsTheSearchField_data();
    void communicationActionClearsTheSearchField();
    void dialPadNumberIsWhatTheButtonsCall_data();
    void dialPadNumberIsWhatTheButtonsCall();
    void popUpPlacement_data();
    void popUpPlacement();
    void popUpShowsBesideThePointerAndGoesWithTheFocus();

private:
    Vyx::Models::SearchFilter* ownFilter() const;
    QString dialled() const;
    // The rows of kind `kind` (role 317) of a list.
    static QList<int> rowsOfKind(const QAbstractItemModel* model, int kind);
    // Runs "c0" (contact row 0), "a1^" (active row 1 with Ctrl), "t0"
    // (history row 0), "r" (a room chosen).
    void runSelections(const QStringList& steps);

    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
    Providers::MenuActionProvider* m_Menus = nullptr;
    QPointer<QML::MainWindow> m_Main;
    DrivenViewTimer* m_Timer = nullptr;
    QStandardItemModel* m_Active = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_ContactTester;
};

void TestMainWindowRules::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    // The theme of the views made without a window.
    m_Theme = new QML::Style(this);
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext(nullptr, m_Theme));
    m_Menus = Providers::MenuActionProvider::create(this);
}

void TestMainWindowRules::init()
{
    m_Timer = new DrivenViewTimer;
    m_Main = new QML::MainWindow(m_Demo.client, m_Factory, m_Menus, nullptr, nullptr, false,
                                 Utils::WindowContext(nullptr, m_Theme), m_Timer);
    QCOMPARE(m_Timer->parent(), m_Main.data());
    m_ContactTester = std::make_unique<QAbstractItemModelTester>(
        m_Main->contactListModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The active communications: three running ones.
    m_Active = new QStandardItemModel(m_Main);
    for (int i = 0; i < 3; ++i) {
        auto* item = new QStandardItem(QStringLiteral("communication %1").arg(i));
        item->setData(2, 317);
        item->setData(QVariant::fromValue<QObject*>(new FakeCommunication(m_Active)), 349);
        m_Active->appendRow(item);
    }
    m_Main->setActiveCommsModel(m_Active);
    m_Main->activeViewChanged(QStringLiteral("contactsView"));
    m_Demo.service->scheduler()->runUntilIdle();
}

void TestMainWindowRules::cleanup()
{
    m_ContactTester.reset();
    delete m_Main.data();
}

Vyx::Models::SearchFilter* TestMainWindowRules::ownFilter() const
{
    return m_Main->ownSearchFilter();
}

QString TestMainWindowRules::dialled() const
{
    return m_Main->dialContact()->getProperty(Vyx::Contacts::Properties::Address).toString();
}

QList<int> TestMainWindowRules::rowsOfKind(const QAbstractItemModel* model, int kind)
{
    QList<int> rows;
    for (int row = 0; model && row < model->rowCount(); ++row)
        if (model->index(row, 0).data(317).toInt() == kind)
            rows << row;
    return rows;
}

void TestMainWindowRules::searchRunsOneSecondAfterTheLastEdit_data()
{
    // Steps: "type:<text>" an edit of the field, "wait:<ms>" the clock,
    // "enter" the Enter key, "search:<text>" the search that has run,
    // "dial:<number>" the number the call buttons dial.
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("runs 1000 ms after the edit, not at 999")
        << QStringList{"type:bob", "wait:999", "search:", "wait:1", "search:bob"};
    QTest::newRow("each edit starts the second anew")
        << QStringList{"type:b", "wait:600", "type:bo", "wait:600", "search:", "wait:400", "search:bo"};
    QTest::newRow("clearing runs at once")
        << QStringList{"type:bob", "wait:1000", "search:bob", "type:", "search:", "wait:5000", "search:"};
    QTest::newRow("clearing within the second: nothing runs later")
        << QStringList{"type:bo", "wait:500", "type:", "search:", "wait:1000", "search:"};
    QTest::newRow("Enter within the second dials at once")
        << QStringList{"type:+1 555 0106", "wait:300", "dial:", "enter", "dial:+15550106", "search:+1 555 0106"};
    QTest::newRow("a number typed is dialled after the second")
        << QStringList{"type:+44 20 7946 0107", "wait:1000", "dial:+442079460107"};
    QTest::newRow("a name dials nothing") << QStringList{"type:bob b", "wait:1000", "dial:", "search:bob b"};
    QTest::newRow("markup is searched as text")
        << QStringList{"type:<b>bob</b>", "wait:1000", "search:<b>bob</b>", "dial:"};
    QTest::newRow("control characters") << QStringList{QStringLiteral("type:a\u0001\tb"), "wait:1000",
                                                       QStringLiteral("search:a\u0001\tb"), "dial:"};
    const QString huge(10000, QLatin1Char('x'));
    QTest::newRow("10,000 characters") << QStringList{"type:" + huge, "wait:999", "search:", "wait:1",
                                                      "search:" + huge};
}

void TestMainWindowRules::searchRunsOneSecondAfterTheLastEdit()
{
    QFETCH(QStringList, steps);
    QVERIFY(ownFilter());
    for (const QString& step : steps) {
        const QString value = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QLatin1String("type:")))
            m_Main->searchTextChanged(value);
        else if (step.startsWith(QLatin1String("wait:")))
            m_Timer->advanceBy(value.toInt());
        else if (step == QLatin1String("enter"))
            m_Main->triggerDefaultAction(QString(), false);
        else if (step.startsWith(QLatin1String("search:")))
            QVERIFY2(ownFilter()->searchText() == value, qPrintable(step + " at " + QString::number(m_Timer->now())));
        else if (step.startsWith(QLatin1String("dial:")))
            QVERIFY2(dialled() == value, qPrintable(step + ", dialled " + dialled()));
        else
            QFAIL(qPrintable("unknown step " + step));
    }
}

void TestMainWindowRules::contactListSourcePerViewAndText_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("source"); // whole, own, directory
    QTest::addColumn<bool>("logged");    // "Activeview error: "

    QTest::newRow("contacts, nothing typed") << "contactsView"
                                             << ""
                                             << "whole" << false;
    QTest::newRow("contacts, a name") << "contactsView"
                                      << "bo"
                                      << "own" << false;
    QTest::newRow("directory, nothing typed") << "directoryView"
                                              << ""
                                              << "directory" << false;
    QTest::newRow("directory, a name") << "directoryView"
                                       << "bo"
                                       << "directory" << false;
    QTest::newRow("web links, nothing typed") << "webButtonView"
                                              << ""
                                              << "whole" << false;
    QTest::newRow("web links, a name: own behind") << "webButtonView"
                                                   << "bo"
                                                   << "own" << true;
    QTest::newRow("unknown view, a name") << "<b>x</b>"
                                          << "bo"
                                          << "own" << true;
}

void TestMainWindowRules::ownSearchHoldsNoContactWhileNothingIsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bobFound");

    QTest::newRow("a name") << "bob" << true;
    QTest::newRow("a name nobody has") << "<b>zz\x01</b>" << false;
    QTest::newRow("spaces only") << "   " << false;
}

// The own contacts found are shown only while something is typed; while
// nothing is, the roster's changes do not go through a hidden, sorted copy
// of the whole list (at 20,000 contacts that copy made each slice of the
// roster a pass of a few hundred milliseconds).
void TestMainWindowRules::ownSearchHoldsNoContactWhileNothingIsTyped()
{
    QFETCH(QString, text);
    QFETCH(bool, bobFound);
    QAbstractItemModel* own = m_Main->ownSearchResults();
    QVERIFY(own);
    QAbstractItemModelTester tester(own, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(m_Main->wholeContactList()->rowCount() > 1);
    // Contact rows (type 1), not the heading.
    const auto contactRows = [own] { return rowsOfKind(own, 1); };
    QCOMPARE(contactRows().size(), 0);

    m_Main->searchTextChanged(text);
    m_Timer->advanceBy(1000);
    bool bob = false;
    for (int row : contactRows())
        bob = bob
              || own->index(row, 0)
                     .data(Qt::DisplayRole)
                     .toString()
                     .contains(QLatin1String("bob"), Qt::CaseInsensitive);
    QCOMPARE(bob, bobFound);

    m_Main->searchTextChanged(QString());
    m_Timer->advanceBy(1000);
    QCOMPARE(contactRows().size(), 0);
    QCOMPARE(m_Main->contactListSource(), m_Main->wholeContactList());
}

void TestMainWindowRules::contactListSourcePerViewAndText()
{
    QFETCH(QString, view);
    QFETCH(QString, text);
    QFETCH(QString, source);
    QFETCH(bool, logged);

    QCOMPARE(m_Main->contactListSource(), m_Main->wholeContactList());
    QVERIFY(!m_Main->isSearching());
    QSignalSpy searching(m_Main.data(), &QML::MainWindow::searchingChanged);
    TestSupport::LogCapture log;
    m_Main->activeViewChanged(view);
    m_Main->searchTextChanged(text);
    m_Timer->advanceBy(1000);
    QAbstractItemModel* expected = source == QLatin1String("whole") ? m_Main->wholeContactList()
                                   : source == QLatin1String("own") ? m_Main->ownSearchResults()
                                                                    : m_Main->directoryList();
    QCOMPARE(m_Main->contactListSource(), expected);
    QCOMPARE(m_Main->isSearching(), source != QLatin1String("whole"));
    QCOMPARE(searching.count(), source == QLatin1String("whole") ? 0 : 1);
    QCOMPARE(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EError, QStringLiteral("Activeview error: ") + view),
             logged ? 1 : 0);

    // Clearing the field in the contacts view brings the whole list back
    // at once.
    m_Main->activeViewChanged(QStringLiteral("contactsView"));
    m_Main->searchTextChanged(QString());
    QCOMPARE(m_Main->contactListSource(), m_Main->wholeContactList());
    QVERIFY(!m_Main->isSearching());
}

void TestMainWindowRules::ownResultsMatchTheTextLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a name") << "bo";
    QTest::newRow("capitals") << "BO";
    QTest::newRow("a dot is a dot") << ".";
    QTest::newRow("star") << "*";
    QTest::newRow("bracket") << "(";
    QTest::newRow("plus") << "+1";
    QTest::newRow("backslash") << "\\";
    QTest::newRow("markup") << "<b>";
    QTest::newRow("huge") << QString(10000, QLatin1Char('a'));
}

void TestMainWindowRules::ownResultsMatchTheTextLiterally()
{
    QFETCH(QString, text);
    QAbstractItemModel* whole = m_Main->wholeContactList();
    QVERIFY(whole);
    QStringList expected;
    for (int row : rowsOfKind(whole, 1)) {
        const QString name = whole->index(row, 0).data().toString();
        if (name.contains(text, Qt::CaseInsensitive))
            expected << name;
    }
    m_Main->searchTextChanged(text);
    m_Timer->advanceBy(1000);
    QAbstractItemModel* list = m_Main->contactListModel();
    // First the group "Own Contacts", then the contacts found (up to the
    // directories' groups, which follow).
    QVERIFY(list->rowCount() >= 1);
    QCOMPARE(list->index(0, 0).data().toString(), QStringLiteral("Own Contacts"));
    QCOMPARE(list->index(0, 0).data(317).toInt(), 0);
    QStringList shown;
    for (int row = 1; row < list->rowCount() && list->index(row, 0).data(317).toInt() == 1; ++row)
        shown << list->index(row, 0).data().toString();
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(shown, expected);
}

void TestMainWindowRules::directoryListsAndFiltersTheWholeDirectory_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing typed") << "";
    QTest::newRow("a name") << "bob";
    QTest::newRow("capitals") << "BOB";
    QTest::newRow("a dot is a dot") << ".";
    QTest::newRow("bracket") << "(";
    QTest::newRow("star") << "*";
    QTest::newRow("markup") << "<b>";
    QTest::newRow("control characters") << "\x01\x1b";
    QTest::newRow("right-to-left mark") << QString(QChar(0x202E));
    QTest::newRow("huge") << QString(10000, QLatin1Char('a'));
}

// The Directory view lists every person of the directory under one group
// row, and the search text narrows them (literally, without letter case).
void TestMainWindowRules::directoryListsAndFiltersTheWholeDirectory()
{
    QFETCH(QString, text);
    QAbstractItemModel* directory = m_Main->directoryModel();
    QVERIFY(directory);
    // The whole directory loads in slices, on the service's clock.
    const auto loaded = [this, directory] {
        m_Demo.service->scheduler()->advance(1000);
        return directory->rowCount() >= 10000;
    };
    QTRY_VERIFY_WITH_TIMEOUT(loaded(), 20000);
    QAbstractItemModelTester tester(m_Main->directoryList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList expected;
    for (int row = 0; row < directory->rowCount(); ++row) {
        const QString name = directory->index(row, 0).data().toString();
        if (name.contains(text, Qt::CaseInsensitive))
            expected << name;
    }
    m_Main->activeViewChanged(QStringLiteral("directoryView"));
    m_Main->searchTextChanged(text);
    m_Timer->advanceBy(1000);
    QAbstractItemModel* list = m_Main->contactListModel();
    QCOMPARE(m_Main->contactListSource(), m_Main->directoryList());
    QVERIFY(list->rowCount() >= 1);
    QCOMPARE(list->index(0, 0).data().toString(), QStringLiteral("Directory"));
    QCOMPARE(list->index(0, 0).data(317).toInt(), 0);
    QObject* group = list->index(0, 0).data(318).value<QObject*>();
    QVERIFY(group);
    QCOMPARE(group->property("resultCount").toInt(), expected.size());
    QStringList shown;
    for (int row = 1; row < list->rowCount(); ++row) {
        QCOMPARE(list->index(row, 0).data(317).toInt(), 1);
        QVERIFY(list->index(row, 0).data(327).value<QObject*>());
        shown << list->index(row, 0).data().toString();
    }
    QCOMPARE(shown, expected);
    // A directory row can be selected, and the selection is its person.
    if (!expected.isEmpty()) {
        m_Main->contactSelectionHandler()->select(1, Qt::NoModifier);
        QCOMPARE(m_Main->contactSelectionHandler()->selection().size(), 1);
    }
}

void TestMainWindowRules::roomsAreFilteredByTheLiteralText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rooms");
    const QStringList all{"a.b", "axb", "c(d", "x*y", "plus+", "back\\slash", "Team"};
    QTest::newRow("nothing typed") << "" << all;
    QTest::newRow("a dot matches only a dot") << "." << QStringList{"a.b"};
    QTest::newRow("bracket") << "(" << QStringList{"c(d"};
    QTest::newRow("star") << "*" << QStringList{"x*y"};
    QTest::newRow("plus") << "+" << QStringList{"plus+"};
    QTest::newRow("backslash") << "\\" << QStringList{"back\\slash"};
    QTest::newRow("letter case") << "team" << QStringList{"Team"};
    QTest::newRow("a pattern finds nothing") << "a.*" << QStringList{};
    QTest::newRow("markup") << "<b>" << QStringList{};
}

void TestMainWindowRules::roomsAreFilteredByTheLiteralText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rooms);
    QStringListModel names({"a.b", "axb", "c(d", "x*y", "plus+", "back\\slash", "Team"});
    QSortFilterProxyModel filter;
    filter.setSourceModel(&names);
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_Main->setChatRoomsFilter(&filter);
    m_Main->activeViewChanged(QStringLiteral("roomsView"));
    m_Main->searchTextChanged(text);
    QStringList shown;
    for (int row = 0; row < filter.rowCount(); ++row)
        shown << filter.index(row, 0).data().toString();
    QCOMPARE(shown, rooms);
    // In the rooms view the search of contacts does not run.
    QVERIFY(!m_Timer->isActive());
    QCOMPARE(ownFilter()->searchText(), QString());
}

void TestMainWindowRules::runSelections(const QStringList& steps)
{
    Utils::SelectionHandlerBase* contacts = m_Main->contactSelectionHandler();
    Utils::SelectionHandlerBase* history = m_Main->timelineSelectionHandler();
    Utils::SelectionHandlerBase* active = m_Main->activeSelectionHandler();
    for (const QString& step : steps) {
        if (step == QLatin1String("r")) {
            m_Main->roomsSelectionChanged(0);
            continue;
        }
        const int modifiers = step.endsWith(QLatin1Char('^')) ? int(Qt::ControlModifier) : 0;
        const int n = step.mid(1, 1).toInt();
        Utils::SelectionHandlerBase* handler = step.startsWith(QLatin1Char('c'))   ? contacts
                                               : step.startsWith(QLatin1Char('t')) ? history
                                                                                   : active;
        const int kind = handler == contacts ? 1 : handler == history ? 4 : 2;
        const QList<int> rows = rowsOfKind(handler->model(), kind);
        QVERIFY2(rows.size() > n, qPrintable(step));
        handler->select(rows.at(n), modifiers);
    }
}

void TestMainWindowRules::selectionRules_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("selected"); // contacts, history, active
    QTest::addColumn<int>("contactSources");
    QTest::addColumn<int>("activeSources");

    using L = QList<int>;
    QTest::newRow("a contact") << QStringList{"c0"} << L{1, 0, 0} << 1 << 0;
    QTest::newRow("two contacts with Ctrl") << QStringList{"c0", "c1^"} << L{2, 0, 0} << 2 << 0;
    QTest::newRow("a contact again with Ctrl: none") << QStringList{"c0", "c0^"} << L{0, 0, 0} << 0 << 0;
    QTest::newRow("a contact clears the communications") << QStringList{"a0", "c0"} << L{1, 0, 0} << 1 << 0;
    QTest::newRow("a contact with Ctrl keeps them") << QStringList{"a0", "c0^"} << L{1, 0, 1} << 1 << 1;
    QTest::newRow("a communication clears the contacts") << QStringList{"c0", "a0"} << L{0, 0, 1} << 0 << 1;
    QTest::newRow("a communication with Ctrl keeps them") << QStringList{"c0", "a0^"} << L{1, 0, 1} << 1 << 1;
    QTest::newRow("two communications with Ctrl") << QStringList{"a0", "a2^"} << L{0, 0, 2} << 0 << 2;
    QTest::newRow("history clears the communications, keeps the contacts")
        << QStringList{"c1", "a0^", "t0"} << L{1, 1, 0} << 2 << 0;
    QTest::newRow("a communication clears the history") << QStringList{"t0", "a0"} << L{0, 0, 1} << 0 << 1;
    QTest::newRow("a communication with Ctrl clears the history too")
        << QStringList{"t0", "a0^"} << L{0, 0, 1} << 0 << 1;
    QTest::newRow("a room clears the communications") << QStringList{"c0", "a0^", "r"} << L{1, 0, 0} << 1 << 0;
}

void TestMainWindowRules::selectionRules()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, selected);
    QFETCH(int, contactSources);
    QFETCH(int, activeSources);

    QVERIFY(m_Main->contactSelectionHandler());
    QVERIFY(m_Main->timelineSelectionHandler());
    QVERIFY(m_Main->activeSelectionHandler());
    runSelections(steps);
    const QList<int> counts{m_Main->contactSelectionHandler()->selection().size(),
                            m_Main->timelineSelectionHandler()->selection().size(),
                            m_Main->activeSelectionHandler()->selection().size()};
    QCOMPARE(counts, selected);
    QCOMPARE(m_Main->contactSourceComposite()->getSources().size(), contactSources);
    QCOMPARE(m_Main->activeCommsSourceComposite()->getSources().size(), activeSources);
    // The contacts selected are what the composite's contacts are.
    QList<QObject*> composed;
    for (Vyx::Contacts::IContact* contact : m_Main->contactSourceComposite()->getContacts())
        composed << contact;
    for (QObject* contact : m_Main->contactSelectionHandler()->selection())
        QVERIFY(composed.contains(contact));
}

void TestMainWindowRules::newViewClearsTheSelections_data()
{
    QTest::addColumn<QString>("view");
    for (const char* view :
         {"contactsView", "roomsView", "historyView", "dialpadView", "directoryView", "webButtonView"})
        QTest::newRow(view) << view;
}

void TestMainWindowRules::newViewClearsTheSelections()
{
    QFETCH(QString, view);
    runSelections({"c0", "t0"});
    QCOMPARE(m_Main->contactSelectionHandler()->selection().size(), 1);
    QCOMPARE(m_Main->timelineSelectionHandler()->selection().size(), 1);
    QSignalSpy select(m_Main.data(), &QML::MainWindow::selectActiveSession);
    m_Main->activeViewChanged(view);
    QCOMPARE(m_Main->activeView(), view);
    QCOMPARE(m_Main->contactSelectionHandler()->selection().size(), 0);
    QCOMPARE(m_Main->timelineSelectionHandler()->selection().size(), 0);
    QCOMPARE(m_Main->contactSourceComposite()->getSources().size(), 0);
    QCOMPARE(select.count(), 1);
}

void TestMainWindowRules::moveSelectionMovesOneList_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("contact");
    QTest::addColumn<bool>("timeline");
    QTest::addColumn<QString>("moved"); // c, t or a

    QTest::newRow("down in the contacts") << false << true << false << "c";
    QTest::newRow("up in the contacts") << true << true << false << "c";
    QTest::newRow("contact wins over history") << false << true << true << "c";
    QTest::newRow("down in the history") << false << false << true << "t";
    QTest::newRow("up in the history") << true << false << true << "t";
    QTest::newRow("down in the communications") << false << false << false << "a";
    QTest::newRow("up in the communications") << true << false << false << "a";
}

void TestMainWindowRules::moveSelectionMovesOneList()
{
    QFETCH(bool, up);
    QFETCH(bool, contact);
    QFETCH(bool, timeline);
    QFETCH(QString, moved);

    const QString step = moved + QStringLiteral("1");
    runSelections({step});
    Utils::SelectionHandlerBase* handler = m_Main->activeSelectionHandler();
    if (moved == QLatin1String("c"))
        handler = m_Main->contactSelectionHandler();
    else if (moved == QLatin1String("t"))
        handler = m_Main->timelineSelectionHandler();
    const int kind = moved == QLatin1String("c") ? 1 : moved == QLatin1String("t") ? 4 : 2;
    const QList<int> rows = rowsOfKind(handler->model(), kind);
    QVERIFY(rows.size() > 2);
    QCOMPARE(handler->currentIndex(), rows.at(1));
    if (!contact && !timeline)
        m_Main->moveSelection(up, false, false);
    else if (!timeline)
        m_Main->moveSelection(up, contact);
    else
        m_Main->moveSelection(up, contact, timeline);
    const int expected = rows.at(up ? 0 : 2);
    QCOMPARE(handler->currentIndex(), expected);
    QCOMPARE(handler->selection().size(), 1);
}

void TestMainWindowRules::communicationActionClearsTheSearchField_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("confirm");
    QTest::addColumn<bool>("cleared");

    using A = Vyx::Actions::Action;
    using D = Vyx::Actions::ActionData;
    QTest::newRow("call") << int(A::Call) << int(D::NoConfirmation) << true;
    QTest::newRow("video call") << int(A::VideoCall) << int(D::NoConfirmation) << true;
    QTest::newRow("chat") << int(A::Chat) << int(D::NoConfirmation) << true;
    QTest::newRow("confirmed call") << int(A::Call) << int(D::Confirmed) << true;
    QTest::newRow("call waiting for confirmation") << int(A::Call) << int(D::ConfirmationRequired) << false;
    QTest::newRow("view profile") << int(A::ViewProfile) << int(D::NoConfirmation) << false;
    QTest::newRow("copy") << int(A::CopyProperty) << int(D::NoConfirmation) << false;
}

void TestMainWindowRules::communicationActionClearsTheSearchField()
{
    QFETCH(int, action);
    QFETCH(int, confirm);
    QFETCH(bool, cleared);
    // Without a document the window says that it could not clear the field.
    TestSupport::LogCapture log;
    Vyx::Actions::ActionData data{Vyx::Actions::Action::Id(action)};
    data.setConfirmState(Vyx::Actions::ActionData::ConfirmState(confirm));
    m_Main->commActionTriggered(data);
    const auto attempts = [&log] {
        return log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EError,
                                QStringLiteral("\"clearSearchField\" ) failed"));
    };
    // Not while the action's other receivers may still read the selection
    // that the field's text decides: once the event loop has them done.
    QCOMPARE(attempts(), 0);
    QCoreApplication::sendPostedEvents(m_Main, QEvent::MetaCall);
    QCOMPARE(attempts(), cleared ? 1 : 0);
}

void TestMainWindowRules::dialPadNumberIsWhatTheButtonsCall_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("dialled");
    QTest::addColumn<int>("sources"); // in the contact composite

    QTest::newRow("a number") << "+1 555 0106"
                              << "+15550106" << 1;
    QTest::newRow("not a number: kept, nothing to dial") << "abc"
                                                         << "" << 1;
    QTest::newRow("markup") << "<b>1</b>"
                            << "" << 1;
    QTest::newRow("empty: not added") << ""
                                      << "" << 0;
}

void TestMainWindowRules::dialPadNumberIsWhatTheButtonsCall()
{
    QFETCH(QString, number);
    QFETCH(QString, dialled);
    QFETCH(int, sources);
    m_Main->setDialpadLastDialedNumber(number);
    QCOMPARE(m_Main->getLastDialedNumber(), number);
    QCOMPARE(this->dialled(), dialled);
    QCOMPARE(m_Main->contactSourceComposite()->getSources().size(), sources);
    // Choosing a contact takes the typed number out.
    if (sources > 0) {
        runSelections({"c0"});
        QCOMPARE(m_Main->contactSourceComposite()->getSources().size(), 1);
        QVERIFY(!m_Main->contactSourceComposite()->getContacts().contains(m_Main->dialContact()));
    }
}

void TestMainWindowRules::popUpPlacement_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("placed");

    const QRect one(0, 0, 1280, 800);
    const QSize popup(300, 120);
    QTest::newRow("middle: right of and below the pointer") << one << popup << QPoint(600, 400) << QPoint(605, 400);
    QTest::newRow("just fits on the right") << one << popup << QPoint(975, 400) << QPoint(980, 400);
    QTest::newRow("right edge: left of the pointer") << one << popup << QPoint(976, 400) << QPoint(671, 400);
    QTest::newRow("bottom edge: above") << one << popup << QPoint(600, 750) << QPoint(605, 630);
    QTest::newRow("just fits below") << one << popup << QPoint(600, 680) << QPoint(605, 680);
    QTest::newRow("bottom right corner") << one << popup << QPoint(1270, 790) << QPoint(965, 670);
    QTest::newRow("too wide for either side: pinned, 5 lower")
        << one << QSize(1000, 100) << QPoint(600, 400) << QPoint(5, 405);
    QTest::newRow("too wide near the bottom") << one << QSize(1000, 100) << QPoint(600, 750) << QPoint(5, 645);
    const QRect second(1280, 0, 1920, 1080);
    QTest::newRow("second screen, right edge") << second << popup << QPoint(3100, 500) << QPoint(2795, 500);
    QTest::newRow("second screen, bottom") << second << popup << QPoint(1300, 1070) << QPoint(1305, 950);
    const QRect panel(0, 30, 1280, 770);
    QTest::newRow("top panel, bottom") << panel << popup << QPoint(100, 780) << QPoint(105, 660);
    QTest::newRow("top panel, fits below") << panel << popup << QPoint(100, 640) << QPoint(105, 640);
    const QRect left(-1024, 0, 1024, 768);
    QTest::newRow("screen on the left") << left << popup << QPoint(-1000, 100) << QPoint(-995, 100);
    QTest::newRow("screen on the left, corner") << left << popup << QPoint(-30, 700) << QPoint(-335, 580);
    QTest::newRow("screen on the left, pinned") << left << QSize(1100, 100) << QPoint(-500, 100) << QPoint(-1019, 105);
}

void TestMainWindowRules::popUpPlacement()
{
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, placed);
    QCOMPARE(QML::MainWindow::contactMouseOverPosition(cursor, available, size), placed);
}

void TestMainWindowRules::popUpShowsBesideThePointerAndGoesWithTheFocus()
{
    QML::ContactMouseOver* popUp = m_Main->contactMouseOver();
    QVERIFY(popUp);
    QVERIFY(!popUp->isVisible());
    const QList<int> rows = rowsOfKind(m_Main->contactListModel(), 1);
    QVERIFY(!rows.isEmpty());
    QObject* contact = m_Main->contactListModel()->index(rows.first(), 0).data(327).value<QObject*>();
    QVERIFY(contact);

    // Only while the main window is the active one.
    m_Main->showContactMouseOver(QVariant::fromValue(contact));
    QVERIFY(!popUp->isVisible());

    m_Main->show();
    QApplication::setActiveWindow(m_Main);
    QTRY_COMPARE(QApplication::activeWindow(), m_Main.data());
    QCursor::setPos(QPoint(200, 150));
    m_Main->showContactMouseOver(QVariant::fromValue(contact));
    QVERIFY(popUp->isVisible());
    QCOMPARE(popUp->contact(), contact);
    QCOMPARE(popUp->timelineEntry(), nullptr);
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    QVERIFY(screen);
    QCOMPARE(popUp->pos(),
             QML::MainWindow::contactMouseOverPosition(QCursor::pos(), screen->availableGeometry(), popUp->size()));

    // An edit of the search hides it; so does another window's activation.
    m_Main->searchTextChanged(QStringLiteral("b"));
    QVERIFY(!popUp->isVisible());
    m_Main->showContactMouseOver(QVariant::fromValue(contact));
    QVERIFY(popUp->isVisible());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QTRY_VERIFY(!popUp->isVisible());
}

QTEST_MAIN(TestMainWindowRules)
#include "tst_main_window_rules.moc"
