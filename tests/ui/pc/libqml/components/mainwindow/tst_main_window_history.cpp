// The main window's history on its own, over a signed-in demo session: the
// steps of its making, the tabs and the filter of the tab in force (kept in
// the setting), the menus' History entries choosing their tab, the call
// logs fetched when the calls are shown, Delete without a selection.

#include "Models/timeline_tabs_model.h"
#include "Providers/Factory/factory.h"
#include "Utils/selection_handlers.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/list_selections.h"
#include "libqml/components/mainwindow/main_window_history.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"

#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

class TestMainWindowHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void stepsOfItsMaking_data();
    void stepsOfItsMaking();
    void eachTabChoosesItsFilter();
    void theCallsFetchTheCallLogs();
    void menuEntriesChooseTheirTab_data();
    void menuEntriesChooseTheirTab();
    void deleteWithoutASelectionAsksNothing_data();
    void deleteWithoutASelectionAsksNothing();

private:
    QML::MainWindowHistory* make(QObject* window, QML::ListSelections* selections, QStringList* steps = nullptr);

    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
};

void TestMainWindowHistory::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    QVERIFY(m_Demo.session->timeline());
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext(nullptr, m_Theme));
}

void TestMainWindowHistory::cleanup()
{
    Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("timeline/filterFlag"));
}

QML::MainWindowHistory* TestMainWindowHistory::make(QObject* window, QML::ListSelections* selections,
                                                    QStringList* steps)
{
    return new QML::MainWindowHistory(
        m_Demo.session, m_Demo.client->getConfig(), m_Factory, selections, Utils::WindowContext(nullptr, m_Theme),
        [steps](const char* step) {
            if (steps)
                *steps << QString::fromLatin1(step);
        },
        window);
}

void TestMainWindowHistory::stepsOfItsMaking_data()
{
    QTest::addColumn<bool>("session");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("signed in") << true << QStringList{"timeline", "timeline selection handler"};
    QTest::newRow("no session") << false << QStringList{"timeline"};
}

void TestMainWindowHistory::stepsOfItsMaking()
{
    QFETCH(bool, session);
    QFETCH(QStringList, steps);
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QStringList made;
    QML::MainWindowHistory history(
        session ? m_Demo.session : nullptr, session ? m_Demo.client->getConfig() : nullptr, m_Factory, &selections,
        Utils::WindowContext(nullptr, m_Theme), [&made](const char* step) { made << QString::fromLatin1(step); },
        &window);
    QCOMPARE(made, steps);
    QCOMPARE(history.parent(), &window);
    QCOMPARE(bool(history.timeline()), session);
    QCOMPARE(bool(history.selectionHandler()), session);
    QCOMPARE(selections.timelineHandler(), history.selectionHandler());
    // A filter to show, with or without a timeline.
    QVERIFY(history.filter());
    QVERIFY(history.tabsModel());
    QVERIFY(history.tabsSorted());
    QAbstractItemModelTester tabs(history.tabsSorted(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester rows(history.filter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Voice mail's messages only where the account has voice mail.
    const Vyx::Configuration::Config* config = session ? m_Demo.client->getConfig() : nullptr;
    QCOMPARE(bool(history.uiHelper()), session && config && config->isSet(126));
}

void TestMainWindowHistory::eachTabChoosesItsFilter()
{
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QML::MainWindowHistory* history = make(&window, &selections);
    const int tabs = history->tabsModel()->rowCount();
    QVERIFY(tabs > 0);
    QSignalSpy changed(history, &QML::MainWindowHistory::filterFlagChanged);
    for (int index = 0; index < tabs; ++index) {
        history->setFilterForTab(index);
        const int type = history->tabsModel()->filterTypeAt(index);
        QCOMPARE(history->filterFlag(), type);
        QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("timeline/filterFlag")).toString(),
                 history->tabsModel()->tabName(type));
    }
    QCOMPARE(changed.count(), tabs);
    // The next history starts with the last tab chosen.
    const int last = history->filterFlag();
    QML::MainWindowHistory* next = make(&window, &selections);
    QCOMPARE(next->filterFlag(), last);
}

void TestMainWindowHistory::theCallsFetchTheCallLogs()
{
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QML::MainWindowHistory* history = make(&window, &selections);
    QSignalSpy fetch(history, &QML::MainWindowHistory::fetchCallLogs);
    history->setFilter(Vyx::Models::TimelineFilter::Chat);
    QCOMPARE(fetch.count(), 0);
    history->setFilter(Vyx::Models::TimelineFilter::Call);
    QCOMPARE(fetch.count(), 1);
    QCOMPARE(history->filterFlag(), int(Vyx::Models::TimelineFilter::Call));
}

void TestMainWindowHistory::menuEntriesChooseTheirTab_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<int>("chosen"); // -1: the filter stays
    QTest::newRow("chats") << QVariant(0) << 0;
    QTest::newRow("calls") << QVariant(1) << 1;
    QTest::newRow("nothing") << QVariant() << -1;
    QTest::newRow("not a number") << QVariant(QStringLiteral("calls")) << -1;
    QTest::newRow("no such type") << QVariant(7) << -1;
    QTest::newRow("negative") << QVariant(-1) << -1;
}

void TestMainWindowHistory::menuEntriesChooseTheirTab()
{
    QFETCH(QVariant, type);
    QFETCH(int, chosen);
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QML::MainWindowHistory* history = make(&window, &selections);
    // A tab of that type, or the entry does nothing.
    if (chosen >= 0 && history->tabsModel()->tabName(chosen).isEmpty())
        chosen = -1;
    // From the other filter than the one asked for.
    history->setFilter(chosen == 0 ? 1 : 0);
    const int before = history->filterFlag();
    history->showFilterOf(type);
    QCOMPARE(history->filterFlag(), chosen < 0 ? before : chosen);
}

void TestMainWindowHistory::deleteWithoutASelectionAsksNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Delete") << int(Qt::Key_Delete);
    QTest::newRow("a letter") << int(Qt::Key_D);
    QTest::newRow("garbage") << -5;
}

void TestMainWindowHistory::deleteWithoutASelectionAsksNothing()
{
    QFETCH(int, key);
    QObject window;
    QML::ListSelections selections(nullptr, &window);
    QML::MainWindowHistory* history = make(&window, &selections);
    history->handleDeleteKey(key);
    history->deleteVoiceMails();
    history->deleteConfirmed(nullptr);
    history->deleteConfirmed(&window);
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(widget->objectName() != QLatin1String("confirmDeletion"));
}

QTEST_MAIN(TestMainWindowHistory)
#include "tst_main_window_history.moc"
