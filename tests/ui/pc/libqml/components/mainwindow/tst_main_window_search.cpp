// The main window's search on its own, over a signed-in demo session and a
// driven clock: the delay after the last edit, what the contact list shows
// per view and text, the rooms filtered by the literal text, the number
// typed as the number the buttons dial, Enter running a waiting search,
// and the group "Own Contacts" renamed with the language.

#include "Providers/Factory/factory.h"
#include "Utils/selection_handlers.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/list_selections.h"
#include "libqml/components/mainwindow/main_window_contact_list.h"
#include "libqml/components/mainwindow/main_window_search.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_window.h"

#include "demo_session.h"
#include "driven_view_timer.h"

#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Models/ChatRoomsFilter.h>
#include <Vyx/Models/SearchFilter.h>
#include <Vyx/Models/SearchGroups.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStringListModel>

#include <QtTest>

#include <memory>

// Each private slot is a test function that QtTest runs in declaration order, and each `_data`
// slot feeds rows to the slot of the same name without the suffix.
class TestMainWindowSearch : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls `initTestCase` once per run, and calls `init` and `cleanup` around every test
    // function and every data row, so each row gets a fresh window.
    void initTestCase();
    void init();
    void cleanup();

    void searchWaitsForTheLastEdit();
    void listShowsPerViewAndText_data();
    void listShowsPerViewAndText();
    void roomsAreFilteredByTheLiteralText_data();
    void roomsAreFilteredByTheLiteralText();
    void aDialableTextIsTheNumberDialled_data();
    void aDialableTextIsTheNumberDialled();
    void enterRunsTheWaitingSearchNow();
    void anEditClearsTheContactSelection_data();
    void anEditClearsTheContactSelection();
    void theTimerBelongsToTheWindow();
    void theRoomsListShowsTheSessionsRooms();

private:
    // Reads the Address property of the dial contact, which stays empty until a search takes the
    // typed text as a number to dial.
    QString dialled() const { return m_Dial->getProperty(Vyx::Contacts::Properties::Address).toString(); }

    // Signed in once in `initTestCase` and shared by every test, so a test's effects on the demo
    // session can reach the tests after it.
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
    // Held as a `QPointer` so `cleanup` deletes the window built in `init`, and with it the
    // objects that `init` parents to it.
    QPointer<QML::Window> m_Window;
    QML::ListSelections* m_Selections = nullptr;
    QML::MainWindowContactList* m_List = nullptr;
    QML::MainWindowSearch* m_Search = nullptr;
    DrivenViewTimer* m_Timer = nullptr;
    Vyx::Contacts::IContact* m_Dial = nullptr;
    // The view-name lambda given to the search returns this member when it is called, so a test
    // can switch the search's view by assigning it.
    QString m_View = QStringLiteral("contactsView");
    // Each tester watches one model and turns any breach of the item-model contract into a QtTest
    // failure in the running test.
    std::unique_ptr<QAbstractItemModelTester> m_ListTester;
    std::unique_ptr<QAbstractItemModelTester> m_OwnTester;
    std::unique_ptr<QAbstractItemModelTester> m_DirectoryTester;
};

void TestMainWindowSearch::initTestCase()
{
    // Resources and QML types are set up before any window or style is built, and only once for
    // the whole run.
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    // The factory and style are parented to the test object, so they live across every test
    // function, while the windows built in `init` do not.
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext(nullptr, m_Theme));
}

void TestMainWindowSearch::init()
{
    // Data-driven tests assign `m_View`, so it is reset here to keep one row's view from leaking
    // into the next row.
    m_View = QStringLiteral("contactsView");
    m_Window = new QML::Window(false, Utils::WindowContext(nullptr, m_Theme));
    m_Selections = new QML::ListSelections(m_Demo.session, m_Window);
    // The lambda that takes a `const char*` does nothing here.
    m_List = new QML::MainWindowContactList(
        m_Demo.session, m_Factory, m_Selections, nullptr, [](const char*) {}, m_Window);
    // The search reads `m_View` through the captured `this` each time it asks for the view, not
    // once at construction.
    m_Search = new QML::MainWindowSearch(
        m_List, m_Selections, nullptr, m_Demo.session, [this] { return m_View; }, m_Window);
    // A temporary contact serves as the dial target, and the same one is handed both to the
    // selections and to the directory search.
    m_Dial = new Vyx::Contacts::IContact(-1, m_Window);
    m_Dial->setTemporary(true);
    m_Selections->setDialContact(m_Dial);
    // Built with no parent; `theTimerBelongsToTheWindow` checks that after `makeDirectorySearch`
    // its parent is the window, so deleting the window also deletes it.
    m_Timer = new DrivenViewTimer;
    // This call creates the directory list, so the check below fails if it is skipped or
    // reordered.
    m_Search->makeDirectorySearch(m_Timer, m_Dial);
    m_ListTester = std::make_unique<QAbstractItemModelTester>(m_List->listModel(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_OwnTester = std::make_unique<QAbstractItemModelTester>(m_Search->ownSearchResults(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(m_Search->directoryList());
    m_DirectoryTester = std::make_unique<QAbstractItemModelTester>(
        m_Search->directoryList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Lets the demo service finish its queued work so each test starts from a settled session and
    // settled models.
    m_Demo.service->scheduler()->runUntilIdle();
}

void TestMainWindowSearch::cleanup()
{
    // The testers are released before the window is deleted, so none of them is left watching
    // models that go with the window.
    m_ListTester.reset();
    m_OwnTester.reset();
    m_DirectoryTester.reset();
    delete m_Window.data();
}

void TestMainWindowSearch::theTimerBelongsToTheWindow()
{
    QCOMPARE(m_Timer->parent(), m_Window.data());
    QCOMPARE(m_Search->parent(), m_Window.data());
    QVERIFY(m_Search->searchGroups());
    QVERIFY(m_Search->searchManager());
}

// Traces the one-second wait: "bo" arms the timer, and after 999 ms "bob" restarts it. After
// another 999 ms the whole list still shows, and 1 ms more (1000 since the last edit) switches to
// the own results. That gives one searching change, and clearing the text gives a second.
void TestMainWindowSearch::searchWaitsForTheLastEdit()
{
    QSignalSpy searching(m_List, &QML::MainWindowContactList::searchingChanged);
    m_Search->searchTextChanged(QStringLiteral("bo"), true);
    QVERIFY(m_Timer->isActive());
    QCOMPARE(m_List->source(), m_List->wholeContactList());
    m_Timer->advanceBy(999);
    QCOMPARE(m_List->source(), m_List->wholeContactList());
    // Another edit starts the second again.
    m_Search->searchTextChanged(QStringLiteral("bob"), true);
    m_Timer->advanceBy(999);
    QCOMPARE(m_List->source(), m_List->wholeContactList());
    m_Timer->advanceBy(1);
    QCOMPARE(m_List->source(), m_Search->ownSearchResults());
    QCOMPARE(m_Search->ownSearchFilter()->searchText(), QStringLiteral("bob"));
    QCOMPARE(searching.count(), 1);
    // Emptied: the whole list at once.
    m_Search->searchTextChanged(QString(), true);
    QVERIFY(!m_Timer->isActive());
    QCOMPARE(m_List->source(), m_List->wholeContactList());
    QCOMPARE(searching.count(), 2);
}

// The directory view shows the directory list whether or not there is text. Markup, regex syntax
// and control characters are searched as plain text and come back from `text()` unchanged.
void TestMainWindowSearch::listShowsPerViewAndText_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // whole, own, directory
    QTest::newRow("contacts, nothing typed") << "contactsView"
                                             << ""
                                             << "whole";
    QTest::newRow("contacts, a name") << "contactsView"
                                      << "bob"
                                      << "own";
    QTest::newRow("directory, nothing typed") << "directoryView"
                                              << ""
                                              << "directory";
    QTest::newRow("directory, a name") << "directoryView"
                                       << "bob"
                                       << "directory";
    QTest::newRow("web links, a name: the own contacts") << "webButtonView"
                                                         << "bob"
                                                         << "own";
    QTest::newRow("markup") << "contactsView"
                            << "<b>bob</b>"
                            << "own";
    QTest::newRow("regular expression") << "contactsView"
                                        << ".*("
                                        << "own";
    QTest::newRow("control characters") << "contactsView"
                                        << "\x01\x1b[2J"
                                        << "own";
}

void TestMainWindowSearch::listShowsPerViewAndText()
{
    QFETCH(QString, view);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    m_View = view;
    m_Search->viewChanged(view);
    m_Search->searchTextChanged(text, true);
    // Exactly the 1000 ms wait, so a non-empty text has just fired. An empty text needs no wait.
    m_Timer->advanceBy(1000);
    // Maps the row's "shown" word to the model the list should now be using as its source.
    QAbstractItemModel* expected = shown == QLatin1String("whole") ? m_List->wholeContactList()
                                   : shown == QLatin1String("own") ? m_Search->ownSearchResults()
                                                                   : m_Search->directoryList();
    QCOMPARE(m_List->source(), expected);
    QCOMPARE(m_Search->text(), text);
}

// Room matching is a literal, case-insensitive substring test. "a.b" leaves out "Project axb", so
// the dot is not a wildcard, and "*" matches nothing because no room name holds an asterisk.
void TestMainWindowSearch::roomsAreFilteredByTheLiteralText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    const QStringList rooms{"Project a.b", "Project axb", "Sales (west)", "sales [east]"};
    QTest::newRow("nothing") << QString() << rooms;
    QTest::newRow("a dot is a dot") << "a.b" << QStringList{"Project a.b"};
    QTest::newRow("parentheses") << "(west" << QStringList{"Sales (west)"};
    QTest::newRow("any case") << "SALES" << QStringList{"Sales (west)", "sales [east]"};
    QTest::newRow("a bracket") << "[" << QStringList{"sales [east]"};
    QTest::newRow("nothing matches") << "*" << QStringList();
}

// With a session, the search's rooms filter is the chat controller's own filter. Built with a null
// session, it has none.
void TestMainWindowSearch::theRoomsListShowsTheSessionsRooms()
{
    // The search made, the rooms list filters the session's chat rooms.
    QVERIFY(m_Demo.session->xmppChatController());
    QVERIFY(m_Search->chatRoomsFilter());
    QCOMPARE(m_Search->chatRoomsFilter(),
             static_cast<QSortFilterProxyModel*>(m_Demo.session->xmppChatController()->getChatRoomsFilter()));
    // Without a session it filters nothing.
    QML::MainWindowSearch none(
        m_List, m_Selections, nullptr, nullptr, [] { return QString(); }, m_Window);
    none.makeDirectorySearch(new DrivenViewTimer, nullptr);
    QVERIFY(!none.chatRoomsFilter());
}

// A local, unsorted proxy replaces the session's rooms filter, so the names come out in source
// order. The rooms view is set only through `m_View`, which the lambda reads, with no
// `viewChanged` call.
void TestMainWindowSearch::roomsAreFilteredByTheLiteralText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    QStringListModel rooms({"Project a.b", "Project axb", "Sales (west)", "sales [east]"});
    QSortFilterProxyModel filter;
    filter.setSourceModel(&rooms);
    m_Search->setChatRoomsFilter(&filter);
    QCOMPARE(m_Search->chatRoomsFilter(), &filter);
    m_View = QStringLiteral("roomsView");
    m_Search->searchTextChanged(text, true);
    // At once, without the search's wait, and the contact list as it was.
    QVERIFY(!m_Timer->isActive());
    QCOMPARE(m_List->source(), m_List->wholeContactList());
    // Collects the names the proxy lets through, row by row, to compare with the expected list.
    QStringList names;
    for (int row = 0; row < filter.rowCount(); ++row)
        names << filter.index(row, 0).data().toString();
    QCOMPARE(names, shown);
}

void TestMainWindowSearch::aDialableTextIsTheNumberDialled_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dialable");
    QTest::newRow("a number") << "5551234" << true;
    QTest::newRow("markup") << "<b>bob</b>" << false;
    QTest::newRow("nothing") << "" << false;
}

// After the wait, a dialable text both sets the dial contact's address and adds the dial's source
// to the contact composite. A non-dialable text does neither.
void TestMainWindowSearch::aDialableTextIsTheNumberDialled()
{
    QFETCH(QString, text);
    QFETCH(bool, dialable);
    m_Search->searchTextChanged(text, true);
    m_Timer->advanceBy(1000);
    QCOMPARE(dialled().isEmpty(), !dialable);
    // The dial contact has a source whether or not anything was dialled; only its membership in
    // the composite changes.
    Vyx::Actions::Source* dial = m_Selections->sourceOf(m_Dial);
    QVERIFY(dial);
    QCOMPARE(m_Selections->contactComposite()->getSources().contains(dial), dialable);
    // Emptied: nothing is dialled.
    m_Search->searchTextChanged(QString(), true);
    QVERIFY(dialled().isEmpty());
    QVERIFY(!m_Selections->contactComposite()->getSources().contains(dial));
}

// Enter runs the waiting search without the delay. The first call, with empty text and false,
// searches the number already typed; the second, with true, searches the given "bob"; and once
// nothing is waiting, a further call changes nothing.
void TestMainWindowSearch::enterRunsTheWaitingSearchNow()
{
    m_Search->searchTextChanged(QStringLiteral("5551234"), true);
    QVERIFY(dialled().isEmpty());
    m_Search->runPending(QString(), false);
    QVERIFY(!m_Timer->isActive());
    QVERIFY(!dialled().isEmpty());
    // The field's text given with Enter is the one searched.
    m_Search->searchTextChanged(QStringLiteral("bo"), true);
    m_Search->runPending(QStringLiteral("bob"), true);
    QCOMPARE(m_Search->text(), QStringLiteral("bob"));
    QCOMPARE(m_Search->ownSearchFilter()->searchText(), QStringLiteral("bob"));
    // Nothing waiting: nothing runs again.
    m_Search->runPending(QStringLiteral("other"), false);
    QCOMPARE(m_Search->ownSearchFilter()->searchText(), QStringLiteral("bob"));
}

void TestMainWindowSearch::anEditClearsTheContactSelection_data()
{
    QTest::addColumn<bool>("clear");
    QTest::newRow("an edit") << true;
    QTest::newRow("a new view's search") << false;
}

// Selects the first row whose data under role 317 is 1, failing if no row has it. An edit passed
// with true clears that selection; with false it stays.
void TestMainWindowSearch::anEditClearsTheContactSelection()
{
    QFETCH(bool, clear);
    Utils::ContactSelectionHandler* handler = m_List->selectionHandler();
    QVERIFY(handler);
    int row = 0;
    while (row < m_List->listModel()->rowCount() && m_List->listModel()->index(row, 0).data(317).toInt() != 1)
        ++row;
    QVERIFY(row < m_List->listModel()->rowCount());
    handler->select(row, 0);
    QCOMPARE(handler->selection().size(), 1);
    m_Search->searchTextChanged(QStringLiteral("b"), clear);
    QCOMPARE(handler->selection().size(), clear ? 0 : 1);
}

// `QTEST_MAIN` supplies `main` and runs the slots. The moc include is needed because the
// `Q_OBJECT` class is declared in this .cpp file.
QTEST_MAIN(TestMainWindowSearch)
#include "tst_main_window_search.moc"
