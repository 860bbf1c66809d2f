// The directory search behind the running program's search field: keys
// typed into the field run the telephony, corporate and address-book
// queries (their groups fill), the Directory view's whole directory loads
// once, and clearing the field with the keyboard empties the groups.

#include "application/application.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "search_rows.h"
#include "ui_driver.h"

#include "Utils/Search/search.h"
#include "Utils/Search/search_manager.h"

#include <Vyx/Contacts/ContactsImpl.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/SearchGroups.h>
#include <Vyx/Service/Areas/SearchArea.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

namespace {

// The names a group's contact store holds.
QStringList namesOf(const Vyx::Models::SearchGroup* group)
{
    QStringList names;
    const QAbstractItemModel* model = group ? group->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data().toString());
    return names;
}

Vyx::Models::SearchGroup* groupNamed(Vyx::Models::SearchGroups* groups, const QString& name)
{
    for (Vyx::Models::SearchGroup* group : groups->shownGroups())
        if (group->getName() == name)
            return group;
    return nullptr;
}

} // namespace

class TestSearchField : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestSearchField(Application* app)
        : ProgramTest(app)
    {}

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        QVERIFY(serviceIdle());
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            QVERIFY(TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"),
                                                 QStringLiteral("Sign Out"))
                        .isEmpty());
            QTRY_VERIFY(m_App->mainWindow().isNull());
            QVERIFY(TestSupport::readyLoginWindow(m_App));
        }
    }

    void typingRunsTheDirectorySearch()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        Vyx::Models::SearchGroups* groups = main->searchGroupsModel();
        QVERIFY(groups);
        QAbstractItemModelTester tester(groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // One group per directory once the session told what can be searched.
        QTRY_COMPARE(groups->rowCount(), 3);
        // The Directory view's directory loads once, by itself.
        QAbstractItemModel* directory = main->directoryModel();
        QVERIFY(directory);
        QTRY_COMPARE_WITH_TIMEOUT(directory->rowCount(), 10000, 20000);

        PRESS(main->view(), "searchField");
        QTest::keyClicks(main->view(), QStringLiteral("bob b"));
        Vyx::Models::SearchGroup* telephony = groupNamed(groups, QStringLiteral("Telephony Directory"));
        Vyx::Models::SearchGroup* book = groupNamed(groups, QStringLiteral("Outlook"));
        Vyx::Models::SearchGroup* corporate = groupNamed(groups, QStringLiteral("Corporate Directory"));
        QVERIFY(telephony && book && corporate);
        QTRY_COMPARE(namesOf(telephony), QStringList{QStringLiteral("Bob Baker")});
        QTRY_COMPARE(namesOf(book), QStringList{QStringLiteral("Bob Baker (private)")});
        QTRY_COMPARE(corporate->resultCount(), 1);
        QTRY_VERIFY(!telephony->isSearching() && !book->isSearching() && !corporate->isSearching());

        // Cleared with the keyboard: every group empties.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(main->view(), Qt::Key_Backspace);
        QTRY_COMPARE(telephony->resultCount() + book->resultCount() + corporate->resultCount(), 0);
        QVERIFY(serviceIdle());
        QCOMPARE(telephony->resultCount() + book->resultCount() + corporate->resultCount(), 0);
        QCOMPARE(Utils::Search::SearchManager::currentSearchText(), QString());
        // Clearing leaves the directory alone.
        QCOMPARE(directory->rowCount(), 10000);
    }

    // Signing out while the whole directory loads ends its load on both
    // sides; the next sign-in loads it once more, whole and once.
    void signOutDuringTheLoadThenSignInAgain()
    {
        Vyx::Service::SearchArea* area = Vyx::Service::SearchArea::of(service());
        QVERIFY(area);
        // The directory answers after an hour: its load is under way when
        // the user signs out. The demo's delay comes back whatever happens.
        const int demoDelay = service()
                                  ->data()
                                  .search.value(QStringLiteral("types"))
                                  .toMap()
                                  .value(QStringLiteral("2"))
                                  .toMap()
                                  .value(QStringLiteral("delayMs"))
                                  .toInt();
        area->setDelay(2, 3600 * 1000);
        struct Restore
        {
            Vyx::Service::SearchArea* area;
            int delay;
            ~Restore() { area->setDelay(2, delay); }
        } restore{area, demoDelay};

        QPointer<QML::MainWindow> first = signInAlice();
        QVERIFY(first);
        QPointer<QAbstractItemModel> loading = first->directoryModel();
        QVERIFY(loading);
        QTRY_VERIFY(first->searchManager()->enterpriseSearch()->job());
        QTRY_VERIFY(!area->isIdle());
        QCOMPARE(loading->rowCount(), 0);
        QVERIFY(TestSupport::chooseMenuEntry(TestSupport::menuBarOf(first), QStringLiteral("File"),
                                             QStringLiteral("Sign Out"))
                    .isEmpty());
        QTRY_VERIFY(first.isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        // Nothing of the load is left on either side.
        QVERIFY(loading.isNull());
        QVERIFY(area->isIdle());
        QVERIFY(serviceIdle());

        area->setDelay(2, demoDelay);
        QPointer<QML::MainWindow> second = signInAlice();
        QVERIFY(second);
        QAbstractItemModel* directory = second->directoryModel();
        QVERIFY(directory);
        QAbstractItemModelTester tester(directory, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE_WITH_TIMEOUT(directory->rowCount(), 10000, 20000);
        QVERIFY(serviceIdle());
        QCOMPARE(directory->rowCount(), 10000);
        QVERIFY(!second->searchManager()->enterpriseSearch()->job());
    }

    // What the search shows on screen: the own contacts found under their
    // heading, then each directory's group with its name, count and
    // results, or its note while it has none.
    void searchViewDrawsEveryGroup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("slowDirectories");
        QTest::addColumn<QStringList>("drawn");
        const QString none = QStringLiteral("No matches found");
        QTest::newRow("found in a directory only")
            << "Beatriz" << false
            << QStringList{QStringLiteral("[Own Contacts (0)] ") + none, QStringLiteral("[Telephony Directory (1)]"),
                           QStringLiteral("Beatriz Brandt"), QStringLiteral("[Outlook (0)] ") + none,
                           QStringLiteral("[Corporate Directory (0)] ") + none};
        QTest::newRow("found in own contacts and a directory")
            << "Carol Chen" << false
            << QStringList{QStringLiteral("[Own Contacts (1)]"), QStringLiteral("Carol Chen"),
                           QStringLiteral("[Telephony Directory (1)]"), QStringLiteral("Carol Chen"),
                           QStringLiteral("[Outlook (0)] ") + none,
                           // A corporate entry named only by its first and last
                           // name shows them, not its address.
                           QStringLiteral("[Corporate Directory (1)]"), QStringLiteral("Carol Chen")};
        QTest::newRow("found nowhere") << "zzqx" << false
                                       << QStringList{QStringLiteral("[Own Contacts (0)] ") + none,
                                                      QStringLiteral("[Telephony Directory (0)] ") + none,
                                                      QStringLiteral("[Outlook (0)] ") + none,
                                                      QStringLiteral("[Corporate Directory (0)] ") + none};
        QTest::newRow("markup found nowhere")
            << "<b>x</b>" << false
            << QStringList{QStringLiteral("[Own Contacts (0)] ") + none,
                           QStringLiteral("[Telephony Directory (0)] ") + none, QStringLiteral("[Outlook (0)] ") + none,
                           QStringLiteral("[Corporate Directory (0)] ") + none};
        const QString searching = QStringLiteral("Searching...");
        QTest::newRow("directories still searching")
            << "Carol" << true
            << QStringList{QStringLiteral("[Own Contacts (1)]"), QStringLiteral("Carol Chen"),
                           QStringLiteral("[Telephony Directory (0)] ") + searching,
                           QStringLiteral("[Outlook (0)] ") + searching,
                           QStringLiteral("[Corporate Directory (0)] ") + searching};
    }

    void searchViewDrawsEveryGroup()
    {
        QFETCH(QString, text);
        QFETCH(bool, slowDirectories);
        QFETCH(QStringList, drawn);
        Vyx::Service::SearchArea* area = Vyx::Service::SearchArea::of(service());
        QVERIFY(area);
        // The directories (not the whole directory's load, type 2) answer
        // after an hour when slow; their demo delays come back whatever happens.
        struct Restore
        {
            Vyx::Service::SearchArea* area;
            QMap<int, int> delays;
            ~Restore()
            {
                for (auto it = delays.cbegin(); it != delays.cend(); ++it)
                    area->setDelay(it.key(), it.value());
            }
        } restore{area, {}};
        const QVariantMap types = service()->data().search.value(QStringLiteral("types")).toMap();
        for (auto it = types.cbegin(); it != types.cend(); ++it) {
            const int type = it.key().toInt();
            if (type == 2)
                continue;
            restore.delays.insert(type, it.value().toMap().value(QStringLiteral("delayMs")).toInt());
            if (slowDirectories)
                area->setDelay(type, 3600 * 1000);
        }

        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_COMPARE(main->searchGroupsModel()->rowCount(), 3);
        PRESS(main->view(), "searchField");
        QTest::keyClicks(main->view(), text);
        QTRY_COMPARE(TestSupport::drawnRows(main->view()).join(QLatin1String(" | ")), drawn.join(QLatin1String(" | ")));

        // Cleared with the keyboard: the whole list again, no search group.
        for (int i = 0; i < text.size(); ++i)
            QTest::keyClick(main->view(), Qt::Key_Backspace);
        QTRY_VERIFY(
            !TestSupport::drawnRows(main->view()).contains(QStringLiteral("[Own Contacts (0)] No matches found")));
        QTRY_VERIFY(!TestSupport::drawnRows(main->view()).join(QLatin1Char('|')).contains(QLatin1String("Directory")));
        QTRY_VERIFY(serviceIdle());
    }

    // A language change names the groups again in the new language.
    void languageChangeRenamesTheGroups()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        Vyx::Models::SearchGroups* groups = main->searchGroupsModel();
        QTRY_COMPARE(groups->rowCount(), 3);
        for (Vyx::Models::SearchGroup* group : groups->shownGroups())
            group->setName(QStringLiteral("stale"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(main, &change);
        QStringList names;
        for (Vyx::Models::SearchGroup* group : groups->shownGroups())
            names.append(group->getName());
        QCOMPARE(names, (QStringList{QStringLiteral("Telephony Directory"), QStringLiteral("Outlook"),
                                     QStringLiteral("Corporate Directory")}));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestSearchField>(argc, argv);
}

#include "tst_e2e_search.moc"
