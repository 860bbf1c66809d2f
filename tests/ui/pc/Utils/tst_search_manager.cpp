// The directory search manager and its four sources, driven the way the
// main window's search field drives them, against the embedded service on
// a driven clock: groups per directory, cancelling, clearing, the
// Directory view's single load, the minimum length, disabled sources, the
// result-to-property table, the large-directory rule, the address book's
// error texts, and hostile results.

#include "demo_credentials.h"
#include "log_capture.h"

#include "Utils/Search/outlook/search_outlook.h"
#include "Utils/Search/search.h"
#include "Utils/Search/search_manager.h"
#include "Utils/Search/search_sources.h"

#include <Vyx/Backend/Vocabulary/Search.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/ContactsImpl.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Models/SearchGroups.h>
#include <Vyx/Service/Areas/SearchArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Utils::Search::Search;
using Utils::Search::SearchManager;
using Vyx::Contacts::IContact;
using Vyx::Controllers::Search::ContactSearchResult;
using Vyx::Models::SearchGroup;
using Vyx::Models::SearchGroups;
using Vyx::Service::SearchArea;
namespace Keys = Vyx::Contacts::Properties;
namespace V = Vyx::Backend::Vocabulary::Search;

namespace {

// Account signed in by every test; the demo address books and the area's entries are keyed by this
// same address.
const QString Alice = QStringLiteral("alice@demo.tavo");

// Lets test rows be written as plain maps keyed by the vocabulary's field names and turned into
// the controller's result type in one step.
ContactSearchResult resultOf(const QVariantMap& map)
{
    return ContactSearchResult::fromVariant(map);
}

// Builds `count` results named "<prefix> 0" to "<prefix> count-1", each with its own sip address,
// so stores and batches can be filled without the service; people(3, "Second") ends in "Second 2".
QList<ContactSearchResult> people(int count, const QString& prefix = QStringLiteral("Person"))
{
    QList<ContactSearchResult> list;
    for (int i = 0; i < count; ++i)
        list.append(resultOf({{V::Field::DisplayName, QStringLiteral("%1 %2").arg(prefix).arg(i)},
                              {V::Field::Uri, QStringLiteral("sip:p%1@demo.tavo").arg(i)}}));
    return list;
}

// Lists the names in store order, so comparing against an ordered QStringList also checks the
// order the source kept.
QStringList namesIn(const Search* source)
{
    QStringList names;
    for (IContact* contact : source->contactStore()->contacts())
        names.append(contact->getName());
    return names;
}

} // namespace

// Each test builds its own service, client and session through start() and then one manager
// through newManager(); init() and cleanup() make and tear down the shared groups model around
// every test function and data row.
class TestSearchManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Every slot with a _data twin runs once per row added there, each row getting a fresh init(),
    // start() and cleanup().
    void typingAPrefixAtATimeThenClearing();
    void newTextCancelsTheRunningQueriesFirst();
    void directoryLoadsOncePerSignIn();
    void checksComingAfterTheWindowShowGroupsAndLoad();
    void oneLetterUnderTheConfiguredMinimum_data();
    void oneLetterUnderTheConfiguredMinimum();
    void disabledSourceLeavesAndComesBackWithItsGroup();
    void retranslateNamesTheGroups();
    void firstTimeCheckByName_data();
    void firstTimeCheckByName();
    void wildcardIsAppendedOnce_data();
    void wildcardIsAppendedOnce();
    void tenResultsOpenTheGroupElevenCloseIt_data();
    void tenResultsOpenTheGroupElevenCloseIt();
    void batchesReplaceOrAccumulate_data();
    void batchesReplaceOrAccumulate();
    void displayNameRule_data();
    void displayNameRule();
    void addressLines_data();
    void addressLines();
    void resultToPropertyTable();
    void namesSharingAProperty_data();
    void namesSharingAProperty();
    void largeDirectoryRule_data();
    void largeDirectoryRule();
    void addressBookErrorsAreLogged_data();
    void addressBookErrorsAreLogged();
    void errorEndsSearchingAndEmptiesTheGroup();
    void hostileResultsLandAsText_data();
    void hostileResultsLandAsText();
    void hundredThousandResultsDoNotBlock();
    void resultsAfterCancelOrSignOut_data();
    void resultsAfterCancelOrSignOut();

private:
    // Signs alice in to a new service made from `data`.
    bool start(const Vyx::Service::DemoData& data);
    // Signs in against the built-in demo data; tests that need other settings or entries copy
    // builtIn(), change it and call the overload.
    bool start() { return start(Vyx::Service::DemoData::builtIn()); }
    // Makes the manager under test and attaches a model tester to each source it holds at that
    // moment.
    SearchManager* newManager();
    // Returns null while there is no session, so start()'s final check fails instead of
    // dereferencing nothing.
    Vyx::Controllers::Search::SearchController* controller() const
    {
        return m_Session ? m_Session->searchController() : nullptr;
    }
    // Finds a source by its search type in the manager's list, or null if none has that type, as
    // for type 2 before the directory is loaded.
    Search* source(int type) const;
    // Moves the manual clock forward by `ms` and drains what became due; 5000 ms is the default
    // step used between typing and checking.
    void runClock(int ms = 5000);

    // Time moves only when a test calls the scheduler, so results arrive exactly where the test
    // chooses.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Client* m_Client = nullptr;
    Vyx::Sessions::SessionManagerBase* m_Session = nullptr;
    SearchGroups* m_Groups = nullptr;
    // Reports through QtTest, so any inconsistent row or signal from the groups model fails the
    // running test.
    std::unique_ptr<QAbstractItemModelTester> m_GroupsTester;
    // Raw testers owned here and deleted in cleanup(), one per source store present when
    // newManager() ran.
    QList<QAbstractItemModelTester*> m_StoreTesters;
    SearchManager* m_Manager = nullptr;
};

void TestSearchManager::init()
{
    // Made before start(), because newManager() hands this model to the manager it builds.
    m_Groups = new SearchGroups(this);
    m_GroupsTester.reset(
        new QAbstractItemModelTester(m_Groups, QAbstractItemModelTester::FailureReportingMode::QtTest));
}

void TestSearchManager::cleanup()
{
    // The manager goes first, ahead of the groups model and the session's controller it was built
    // with; the client goes before the service it was given, and the clock last.
    delete m_Manager;
    m_Manager = nullptr;
    qDeleteAll(m_StoreTesters);
    m_StoreTesters.clear();
    // The tester is dropped before the model it watches is deleted.
    m_GroupsTester.reset();
    delete m_Groups;
    delete m_Client;
    m_Client = nullptr;
    // Only cleared: the pointer came from m_Client->currentSession() and is not deleted here.
    m_Session = nullptr;
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
}

bool TestSearchManager::start(const Vyx::Service::DemoData& data)
{
    m_Clock = new Vyx::Service::ManualClock(this);
    // The service gets the manual clock, so every delay it schedules waits for runClock() or an
    // explicit scheduler call.
    m_Service = new Vyx::Service::Service(data, Vyx::Service::Timing::immediate(), nullptr, m_Clock);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    // A refused sign-in makes start() return false, which the calling QVERIFY turns into a
    // failure.
    if (!m_Client->signin(TestSupport::credentialsFor(Alice), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return false;
    // Drains all sign-in work without moving time, so the session exists and is signed in before
    // it is read.
    m_Service->scheduler()->runUntilIdle();
    m_Session = m_Client->currentSession();
    // All three must hold: a session, signed in, with a search controller.
    return m_Session && m_Session->isSignedIn() && controller();
}

SearchManager* TestSearchManager::newManager()
{
    // Kept in m_Manager so cleanup() deletes it even when a check fails part way through a test.
    m_Manager = new SearchManager(m_Groups, controller(), nullptr);
    // Sources added later, such as the type 2 directory after its load, get no tester from this
    // loop.
    for (Search* each : m_Manager->searches())
        m_StoreTesters.append(new QAbstractItemModelTester(each->contactStore()->getModel(3),
                                                           QAbstractItemModelTester::FailureReportingMode::QtTest));
    return m_Manager;
}

Search* TestSearchManager::source(int type) const
{
    for (Search* each : m_Manager->searches())
        if (each->searchType() == type)
            return each;
    return nullptr;
}

void TestSearchManager::runClock(int ms)
{
    // Advancing alone only makes work due; runUntilIdle then runs it and anything it schedules
    // without further delay.
    m_Service->scheduler()->advance(ms);
    m_Service->scheduler()->runUntilIdle();
}

// Drives the field the way typing does, one more letter of "Bob Baker" each pass, checking the
// state before and after the clock runs, and ends by clearing the text.
void TestSearchManager::typingAPrefixAtATimeThenClearing()
{
    QVERIFY(start());
    newManager();
    // One group per directory from the start, empty, in type order.
    QCOMPARE(m_Groups->rowCount(), 3);
    QCOMPARE(m_Groups->index(0).data().toString(), QStringLiteral("Telephony Directory"));
    QCOMPARE(m_Groups->index(1).data().toString(), QStringLiteral("Outlook"));
    QCOMPARE(m_Groups->index(2).data().toString(), QStringLiteral("Corporate Directory"));

    const QString name = QStringLiteral("Bob Baker");
    SearchArea* area = SearchArea::of(m_Service);
    // Nine passes: "B", "Bo", "Bob", up to the whole "Bob Baker".
    for (int length = 1; length <= name.size(); ++length) {
        const QString text = name.left(length);
        // Right after the text is set and before any time passes, every store is empty and only
        // the sources that will be asked show as searching.
        m_Manager->setSearchText(text);
        QCOMPARE(SearchManager::currentSearchText(), text);
        for (int type : {1, 6, 7}) {
            Search* each = source(type);
            // Types 1 and 7 wait for two letters (value 193 of the demo).
            const bool queried = type == 6 || length >= 2;
            auto* group = qobject_cast<SearchGroup*>(each->group().data());
            QVERIFY(group);
            QCOMPARE(group->isSearching(), queried);
            QCOMPARE(each->contactStore()->count(), 0);
        }
        // Results are delivered only once the clock runs.
        runClock();
        for (int type : {1, 6, 7}) {
            Search* each = source(type);
            QVERIFY(!qobject_cast<SearchGroup*>(each->group().data())->isSearching());
            QStringList expected;
            // The expected names come from the demo area's own entries filtered with the same text
            // plus "*", so the test follows the demo data rather than a fixed list; at length 1
            // only type 6 gets any.
            if (type == 6 || length >= 2) {
                for (const QVariant& entry : area->entries(type, Alice))
                    if (SearchArea::matches(entry.toMap(), text + QLatin1Char('*')))
                        expected.append(entry.toMap().value(V::Field::DisplayName).toString());
            }
            if (type == 7) // the corporate directory leaves out names made of first and last name
                QCOMPARE(each->contactStore()->count(), expected.size());
            else
                QCOMPARE(namesIn(each), expected);
            // Every stored contact is marked as a search result and carries the text as typed,
            // without the added star.
            for (IContact* contact : each->contactStore()->contacts()) {
                QVERIFY(contact->isSearchResult());
                QCOMPARE(contact->searchHitString(), text);
            }
        }
    }
    // With the whole name typed, each source is down to its single match.
    QCOMPARE(namesIn(source(1)), QStringList{name});
    QCOMPARE(namesIn(source(6)), QStringList{QStringLiteral("Bob Baker (private)")});
    QCOMPARE(source(7)->contactStore()->count(), 1);
    // The first group's count role reports the one telephony match.
    QCOMPARE(m_Groups->index(0).data(SearchGroups::CountRole).toInt(), 1);

    // Clearing empties every store at once while the three groups stay in place.
    m_Manager->setSearchText(QString());
    QCOMPARE(SearchManager::currentSearchText(), QString());
    QCOMPARE(m_Groups->rowCount(), 3);
    for (Search* each : m_Manager->searches())
        QCOMPARE(each->contactStore()->count(), 0);
    // Running the clock afterwards shows no late result refills a store.
    runClock();
    for (Search* each : m_Manager->searches())
        QCOMPARE(each->contactStore()->count(), 0);
    // Nothing is left queued in the search area after the clear.
    QVERIFY(area->isIdle());
}

// Checks that a second text cancels every job of the first before its own queries start, and that
// only the second text's matches arrive.
void TestSearchManager::newTextCancelsTheRunningQueriesFirst()
{
    QVERIFY(start());
    newManager();
    m_Manager->setSearchText(QStringLiteral("Be"));
    // Runs without moving time: the jobs exist but their delayed results have not been delivered.
    m_Service->scheduler()->runUntilIdle(); // the jobs are named, their results wait
    // QPointer reads as null if a job is deleted, so the loop below fails cleanly instead of
    // touching a dangling job.
    QList<QPointer<Vyx::Controllers::Search::SearchJob>> first;
    for (Search* each : m_Manager->searches()) {
        QVERIFY(each->job());
        first.append(each->job());
    }
    QSignalSpy searching(source(1), &Search::searching);
    // The text changes while the first jobs are still pending.
    m_Manager->setSearchText(QStringLiteral("Da"));
    // Cancelled (false), then the new query (true), in that order.
    QCOMPARE(searching.count(), 2);
    QCOMPARE(searching.at(0).at(0).toBool(), false);
    QCOMPARE(searching.at(1).at(0).toBool(), true);
    // Each first job must still exist and report itself cancelled.
    for (const auto& job : first)
        QVERIFY(job && job->isCancelled());
    runClock();
    // Only the new text's matches arrived.
    QVERIFY(namesIn(source(1)).contains(QStringLiteral("Dana Dimitrov")));
    // No result of the old "Be" text reached the store after the clock ran.
    QCOMPARE(namesIn(source(1)).filter(QStringLiteral("Be")), QStringList());
    // The telephony directory was last asked for the new text with the wildcard added.
    QCOMPARE(SearchArea::of(m_Service)->lastQuery(1), QStringLiteral("Da*"));
}

// The Directory view's model is made on request and loaded once; later field texts, clears and
// first-time checks must not load it again.
void TestSearchManager::directoryLoadsOncePerSignIn()
{
    QVERIFY(start());
    newManager();
    QSignalSpy searching(m_Manager, &SearchManager::enterpriseSearching);
    QAbstractItemModel* model = m_Manager->createEnterpriseSearch();
    QVERIFY(model);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A second request returns the same model and starts no second load.
    QCOMPARE(m_Manager->createEnterpriseSearch(), model);
    QCOMPARE(searching.count(), 1);
    QCOMPARE(searching.at(0).at(0).toBool(), true);
    // This is not a group of the search field.
    QCOMPARE(m_Groups->rowCount(), 3); // not a group of the search field
    runClock();
    // The whole demo directory of 10,000 entries arrives after one run of the clock.
    QCOMPARE(model->rowCount(), 10000);
    QCOMPARE(searching.last().at(0).toBool(), false);
    // The load records no field query for type 2.
    QCOMPARE(SearchArea::of(m_Service)->lastQuery(2), QString());
    // The search field's texts and clearing leave it alone.
    m_Manager->setSearchText(QStringLiteral("Bo"));
    runClock();
    m_Manager->setSearchText(QString());
    runClock();
    m_Manager->clearSearch();
    // Both the by-type first-time check and the directory's own check come after the load, and
    // neither loads again.
    m_Manager->firstTimeCheck(Vyx::Contacts::Search::DapiEnterprise);
    m_Manager->enterpriseSearch()->firstTimeCheck();
    runClock();
    QCOMPARE(model->rowCount(), 10000);
    QCOMPARE(searching.count(), 2); // one load: on, off
}

// Builds the manager while the session's first events are still queued, so the checks that enable
// the sources arrive after construction.
void TestSearchManager::checksComingAfterTheWindowShowGroupsAndLoad()
{
    // The program makes its main window, and with it the manager, the moment
    // the session opens; the checks come with the session's first events.
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), nullptr,
                                          m_Clock);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    QVERIFY(m_Client->signin(TestSupport::credentialsFor(Alice), nullptr, QStringLiteral("demo.tavo"), nullptr));
    // Steps one scheduled event at a time, at most 1000, stopping the moment the session is signed
    // in and leaving the rest queued, unlike start(), which runs until idle.
    for (int step = 0; step < 1000 && !(m_Client->currentSession() && m_Client->currentSession()->isSignedIn()); ++step)
        m_Service->scheduler()->runOne();
    m_Session = m_Client->currentSession();
    QVERIFY(m_Session && m_Session->isSignedIn() && controller());
    // At this point the telephony search is not yet enabled.
    QVERIFY(!controller()->isSearchEnabled(1));
    newManager();
    // No source is enabled yet, so the manager has made no groups.
    QCOMPARE(m_Groups->rowCount(), 0);
    QSignalSpy searching(m_Manager, &SearchManager::enterpriseSearching);
    QAbstractItemModel* directory = m_Manager->createEnterpriseSearch();
    // Asking for the directory before the checks arrive starts no load yet.
    QCOMPARE(searching.count(), 0);
    // The queued checks now run: the three groups appear and the directory loads once.
    runClock();
    QCOMPARE(m_Groups->rowCount(), 3);
    QCOMPARE(directory->rowCount(), 10000);
    QCOMPARE(searching.count(), 2); // one load: on, off
    // A later change of the checks loads nothing again.
    SearchArea::of(m_Service)->setAvailable(1, false);
    runClock();
    QCOMPARE(searching.count(), 2);
    QCOMPARE(directory->rowCount(), 10000);
}

// Rows set the configured minimum (value 193 of the demo) and the typed text; "directoriesAsked"
// says whether types 1 and 7 are sent the text, e.g. minimum 3 with "bo" is not.
void TestSearchManager::oneLetterUnderTheConfiguredMinimum_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("directoriesAsked");
    QTest::newRow("3, one letter") << 3 << "b" << false;
    QTest::newRow("3, two letters") << 3 << "bo" << false;
    QTest::newRow("3, three letters") << 3 << "bob" << true;
    QTest::newRow("0, one letter") << 0 << "b" << true;
}

void TestSearchManager::oneLetterUnderTheConfiguredMinimum()
{
    QFETCH(int, minimum);
    QFETCH(QString, text);
    QFETCH(bool, directoriesAsked);
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    // Inserted before start() so the session reads the changed value at sign-in.
    data.configuration.insert(193, minimum);
    QVERIFY(start(data));
    newManager();
    QCOMPARE(source(1)->minimumLength(), minimum);
    QCOMPARE(source(7)->minimumLength(), minimum);
    // The address book keeps a minimum of 1 whatever is configured.
    QCOMPARE(source(6)->minimumLength(), 1);
    // Something found before, to see it emptied.
    m_Manager->setSearchText(QStringLiteral("bob b"));
    runClock();
    QCOMPARE(source(1)->contactStore()->count(), 1);
    m_Manager->setSearchText(text);
    // A text under the minimum empties the directory stores at once, without waiting for the
    // clock.
    QCOMPARE(source(1)->contactStore()->count(), 0);
    QCOMPARE(source(7)->contactStore()->count(), 0);
    runClock();
    SearchArea* area = SearchArea::of(m_Service);
    // The address book is asked in every row.
    QCOMPARE(area->lastQuery(6), text + QLatin1Char('*'));
    // For a row that is not asked, the last query stays "bob b*", so it differs from the new text
    // plus "*".
    QCOMPARE(area->lastQuery(1) == text + QLatin1Char('*'), directoriesAsked);
    QCOMPARE(area->lastQuery(7) == text + QLatin1Char('*'), directoriesAsked);
    QCOMPARE(source(1)->contactStore()->count() > 0, directoriesAsked);
    QVERIFY(source(6)->contactStore()->count() > 0);
}

// Checks that disabling source 7 removes its group and stops its queries, that re-enabling brings
// back the same group object, and that an unavailable directory keeps its group.
void TestSearchManager::disabledSourceLeavesAndComesBackWithItsGroup()
{
    QVERIFY(start());
    newManager();
    // Kept to show the group that comes back is this same object.
    const Vyx::Contacts::GroupPtr corporate = source(7)->group();
    QVERIFY(corporate);
    SearchArea::of(m_Service)->setEnabled(7, false);
    runClock();
    m_Manager->setSearchText(QStringLiteral("Ca"));
    // With source 7 disabled, the field shows only two groups.
    QCOMPARE(m_Groups->rowCount(), 2);
    runClock();
    // The disabled source was never asked.
    QCOMPARE(SearchArea::of(m_Service)->lastQuery(7), QString());
    SearchArea::of(m_Service)->setEnabled(7, true);
    runClock();
    m_Manager->setSearchText(QStringLiteral("Car"));
    QCOMPARE(m_Groups->rowCount(), 3);
    // The re-enabled group returns at its old place, row 2, as the same object.
    QCOMPARE(m_Groups->index(2).data(SearchGroups::GroupRole).value<QObject*>(), corporate.data());
    QCOMPARE(source(7)->group(), corporate);
    runClock();
    QVERIFY(source(7)->contactStore()->count() > 0);
    // An unreachable directory keeps its group but is not asked.
    Vyx::Service::Script script(m_Service);
    // The script marks type 1 as unavailable rather than disabled.
    QVERIFY(script.run(QStringLiteral("search-available 1 off")));
    runClock();
    m_Manager->setSearchText(QStringLiteral("Carl"));
    runClock();
    QCOMPARE(m_Groups->rowCount(), 3);
    // Type 1 keeps "Car*" as its last query: "Carl" was not sent to it.
    QCOMPARE(SearchArea::of(m_Service)->lastQuery(1), QStringLiteral("Car*"));
}

// Checks that retranslate() rewrites the group names of enabled sources and leaves a disabled one
// untouched.
void TestSearchManager::retranslateNamesTheGroups()
{
    QVERIFY(start());
    newManager();
    // Set to "stale" so any rewrite by retranslate() is visible.
    source(1)->group()->setName(QStringLiteral("stale"));
    source(7)->group()->setName(QStringLiteral("stale"));
    SearchArea::of(m_Service)->setEnabled(7, false);
    runClock();
    m_Manager->retranslate();
    QCOMPARE(source(1)->group()->getName(), QStringLiteral("Telephony Directory"));
    // A disabled source is left out.
    QCOMPARE(source(7)->group()->getName(), QStringLiteral("stale"));
}

// Only type 2 adds a source through the first-time check; 1 and an unknown 3 change nothing.
void TestSearchManager::firstTimeCheckByName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("loads");
    QTest::newRow("directory") << 2 << true;
    QTest::newRow("telephony") << 1 << false;
    QTest::newRow("unknown type") << 3 << false;
}

void TestSearchManager::firstTimeCheckByName()
{
    QFETCH(int, type);
    QFETCH(bool, loads);
    QVERIFY(start());
    newManager();
    const int sources = m_Manager->searches().size();
    // Calls through the meta-object by name, which also proves firstTimeCheck is invokable with a
    // SearchType argument; the call fails if it is not.
    QVERIFY(
        QMetaObject::invokeMethod(m_Manager, "firstTimeCheck",
                                  Q_ARG(Vyx::Contacts::Search::SearchType, Vyx::Contacts::Search::SearchType(type))));
    runClock();
    // A load adds exactly one source, the directory, to the manager's list.
    QCOMPARE(m_Manager->searches().size(), sources + (loads ? 1 : 0));
    if (loads)
        QCOMPARE(source(2)->contactStore()->count(), 10000);
}

// A "*" is added only when the text does not already end in one: "a*b" gains one, "*" stays as it
// is, and a trailing blank is kept before the star.
void TestSearchManager::wildcardIsAppendedOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    QTest::newRow("plain") << "ab"
                           << "ab*";
    QTest::newRow("ends in a star") << "ab*"
                                    << "ab*";
    QTest::newRow("star inside") << "a*b"
                                 << "a*b*";
    QTest::newRow("only a star") << "*"
                                 << "*";
    QTest::newRow("blank at the end") << "ab "
                                      << "ab *";
}

void TestSearchManager::wildcardIsAppendedOnce()
{
    QFETCH(QString, text);
    QFETCH(QString, sent);
    QVERIFY(start());
    newManager();
    m_Manager->setSearchText(text);
    runClock();
    QCOMPARE(SearchArea::of(m_Service)->lastQuery(6), sent);
    // The manager keeps the text as typed, without the added star.
    QCOMPARE(SearchManager::currentSearchText(), text);
}

// Up to 10 results leave the group open, 11 close it; no results counts as open.
void TestSearchManager::tenResultsOpenTheGroupElevenCloseIt_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("open");
    QTest::newRow("none") << 0 << true;
    QTest::newRow("10") << 10 << true;
    QTest::newRow("11") << 11 << false;
}

void TestSearchManager::tenResultsOpenTheGroupElevenCloseIt()
{
    QFETCH(int, count);
    QFETCH(bool, open);
    QVERIFY(start());
    newManager();
    auto* group = qobject_cast<SearchGroup*>(source(1)->group().data());
    // Set to the opposite first, so the check sees a change made by onSearchDone.
    group->setOpen(!open);
    // Results go straight into the source, without the service.
    source(1)->onSearchDone(people(count));
    QCOMPARE(group->isOpen(), open);
    QCOMPARE(source(1)->contactStore()->count(), count);
}

// Two batches of 5 and then 3: telephony keeps only the last batch (3), the directory keeps both
// (8).
void TestSearchManager::batchesReplaceOrAccumulate_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("expected");
    QTest::newRow("telephony replaces") << 1 << 3;
    QTest::newRow("directory accumulates") << 2 << 8;
}

void TestSearchManager::batchesReplaceOrAccumulate()
{
    QFETCH(int, type);
    QFETCH(int, expected);
    QVERIFY(start());
    newManager();
    // A standalone source of the row's type, outside the manager's list and owned here.
    std::unique_ptr<Search> each(Search::create(m_Manager, type, controller()->config(), m_Groups));
    QVERIFY(each);
    QAbstractItemModelTester tester(each->contactStore()->getModel(3),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    each->onPartialResult(people(5, QStringLiteral("First")));
    each->onPartialResult(people(3, QStringLiteral("Second")));
    QCOMPARE(each->contactStore()->count(), expected);
    // Either way the last stored name is "Second 2", so batch order is kept.
    QCOMPARE(namesIn(each.get()).last(), QStringLiteral("Second 2"));
    // An error keeps the directory's entries and empties the others.
    each->onSearchError(1, QStringLiteral("gone"));
    QCOMPARE(each->contactStore()->count(), type == 2 ? expected : 0);
}

// Corporate results drop the Name property when the display name is empty or is exactly first and
// last name with one blank; two blanks or another name keep it. Telephony keeps Name in every
// case, even when empty.
void TestSearchManager::displayNameRule_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<bool>("hasName");
    QTest::newRow("corporate, first and last") << 7 << "Ada Lovelace" << false;
    QTest::newRow("corporate, empty") << 7 << "" << false;
    QTest::newRow("corporate, other name") << 7 << "Countess Ada" << true;
    QTest::newRow("corporate, two blanks") << 7 << "Ada  Lovelace" << true;
    QTest::newRow("telephony, first and last") << 1 << "Ada Lovelace" << true;
    QTest::newRow("telephony, empty") << 1 << "" << true;
}

void TestSearchManager::displayNameRule()
{
    QFETCH(int, type);
    QFETCH(QString, displayName);
    QFETCH(bool, hasName);
    QVERIFY(start());
    newManager();
    IContact* contact = source(type)->addResultContact(resultOf(
        {{V::Field::DisplayName, displayName}, {V::Field::FirstName, "Ada"}, {V::Field::LastName, "Lovelace"}}));
    QVERIFY(contact);
    QCOMPARE(contact->getProperties().contains(Keys::Name), hasName);
    if (hasName)
        QCOMPARE(contact->getName(), displayName);
    // The first name is stored in every row, whatever happens to Name.
    QCOMPARE(contact->getProperty(Keys::FirstName).toString(), QStringLiteral("Ada"));
}

// Address lines are joined with one blank even if one is missing, "1 Main St" plus "" giving "1
// Main St "; either line replaces "streetaddress", and with neither the property is absent.
void TestSearchManager::addressLines_data()
{
    QTest::addColumn<QVariantMap>("additional");
    QTest::addColumn<QVariant>("street");
    QTest::newRow("both lines") << QVariantMap{{"addressLine1", "1 Main St"}, {"addressLine2", "Floor 2"}}
                                << QVariant(QStringLiteral("1 Main St Floor 2"));
    QTest::newRow("first line only") << QVariantMap{{"addressLine1", "1 Main St"}}
                                     << QVariant(QStringLiteral("1 Main St "));
    QTest::newRow("second line only") << QVariantMap{{"addressLine2", "Floor 2"}}
                                      << QVariant(QStringLiteral(" Floor 2"));
    QTest::newRow("neither, street address stays")
        << QVariantMap{{"streetaddress", "2 Side Rd"}} << QVariant(QStringLiteral("2 Side Rd"));
    QTest::newRow("neither, nothing") << QVariantMap() << QVariant();
    QTest::newRow("lines over street address")
        << QVariantMap{{"streetaddress", "2 Side Rd"}, {"addressLine1", "1 Main St"}}
        << QVariant(QStringLiteral("1 Main St "));
}

void TestSearchManager::addressLines()
{
    QFETCH(QVariantMap, additional);
    QFETCH(QVariant, street);
    QVERIFY(start());
    newManager();
    IContact* contact = source(1)->addResultContact(
        resultOf({{V::Field::DisplayName, "Someone"}, {V::Field::AdditionalData, additional}}));
    QVERIFY(contact);
    // Compared as QVariant, so an absent property and an empty string differ.
    QCOMPARE(contact->getProperty(Keys::StreetAddress), street);
}

void TestSearchManager::resultToPropertyTable()
{
    QVERIFY(start());
    newManager();
    const QVariantMap additional{{"emailAddress", "first@x.example"},
                                 {"mail", "second@x.example"},
                                 {"yahooId", "yid"},
                                 {"title", "Boss"},
                                 {"department", "R&D"},
                                 {"location", "HQ"},
                                 {"groupId", "g7"},
                                 {"city", "Town"},
                                 {"l", "Ville"},
                                 {"country", "Land"},
                                 {"st", "ST"},
                                 {"zip", "111"},
                                 {"postalcode", "222"},
                                 {"mobile", "+1 2"},
                                 {"homephone", "+1 3"},
                                 {"pager", "+1 4"},
                                 {"streetaddress", "Street"},
                                 {"state", "State"},
                                 {"web", "https://x.example"},
                                 {"confnumber", "c1"},
                                 {"confid", "c2"},
                                 {"securitypin", "c3"}};
    IContact* contact = source(1)->addResultContact(resultOf({{V::Field::Uri, "sip:a@x.example"},
                                                              {V::Field::DisplayName, "A B"},
                                                              {V::Field::FirstName, "A"},
                                                              {V::Field::LastName, "B"},
                                                              {V::Field::HiraganaFirstName, "hA"},
                                                              {V::Field::HiraganaLastName, "hB"},
                                                              {V::Field::Jid, "A.B@X.Example"},
                                                              {V::Field::Phone, "+1 1"},
                                                              {V::Field::OrvantaUid, "u-1"},
                                                              {V::Field::AdditionalData, additional}}));
    QVERIFY(contact);
    // Extension, BridgeId and RoomId appear as empty strings although the result never gives them.
    const QMap<Keys::Key, QString> expected{{Keys::Sip, "sip:a@x.example"},
                                            {Keys::Name, "A B"},
                                            {Keys::FirstName, "A"},
                                            {Keys::LastName, "B"},
                                            {Keys::HiraganaFirstName, "hA"},
                                            {Keys::HiraganaLastName, "hB"},
                                            {Keys::Jid, "a.b@x.example"},
                                            {Keys::Phone, "+1 1"},
                                            {Keys::OrvantaUid, "u-1"},
                                            {Keys::Email, "second@x.example"},
                                            {Keys::YahooId, "yid"},
                                            {Keys::Title, "Boss"},
                                            {Keys::Department, "R&D"},
                                            {Keys::Location, "HQ"},
                                            {Keys::GroupId, "g7"},
                                            {Keys::City, "Ville"},
                                            {Keys::Country, "Land"},
                                            {Keys::State, "ST"},
                                            {Keys::PostalCode, "222"},
                                            {Keys::Mobile, "+1 2"},
                                            {Keys::HomePhone, "+1 3"},
                                            {Keys::Pager, "+1 4"},
                                            {Keys::StreetAddress, "Street"},
                                            {Keys::StateName, "State"},
                                            {Keys::Web, "https://x.example"},
                                            {Keys::ConfNumber, "c1"},
                                            {Keys::ConfId, "c2"},
                                            {Keys::SecurityPin, "c3"},
                                            {Keys::Extension, ""},
                                            {Keys::BridgeId, ""},
                                            {Keys::RoomId, ""}};
    // The size check, 31 keys, makes sure no property beyond the table was set.
    QCOMPARE(contact->getProperties().size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(contact->getProperty(it.key()).toString(), it.value());
}

// The second name for a key wins only when it carries non-empty text; an empty or non-text value
// leaves the first, e.g. "a@x" with mail "" keeps "a@x".
void TestSearchManager::namesSharingAProperty_data()
{
    QTest::addColumn<QVariantMap>("additional");
    QTest::addColumn<int>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("e-mail, first name only")
        << QVariantMap{{"emailAddress", "a@x"}} << int(Keys::Email) << QVariant("a@x");
    QTest::newRow("e-mail, second name only") << QVariantMap{{"mail", "b@x"}} << int(Keys::Email) << QVariant("b@x");
    QTest::newRow("e-mail, second empty")
        << QVariantMap{{"emailAddress", "a@x"}, {"mail", ""}} << int(Keys::Email) << QVariant("a@x");
    QTest::newRow("e-mail, second no text")
        << QVariantMap{{"emailAddress", "a@x"}, {"mail", QVariantList{"b@x"}}} << int(Keys::Email) << QVariant("a@x");
    QTest::newRow("city, both") << QVariantMap{{"city", "Town"}, {"l", "Ville"}} << int(Keys::City)
                                << QVariant("Ville");
    QTest::newRow("city, first only") << QVariantMap{{"city", "Town"}} << int(Keys::City) << QVariant("Town");
    QTest::newRow("city, second empty") << QVariantMap{{"city", "Town"}, {"l", ""}} << int(Keys::City)
                                        << QVariant("Town");
    // "postalcode" comes after "zip" although it sorts before it.
    QTest::newRow("postal code, both") << QVariantMap{{"zip", "111"}, {"postalcode", "222"}} << int(Keys::PostalCode)
                                       << QVariant("222");
    QTest::newRow("postal code, zip only") << QVariantMap{{"zip", "111"}} << int(Keys::PostalCode) << QVariant("111");
    QTest::newRow("postal code, second empty")
        << QVariantMap{{"zip", "111"}, {"postalcode", ""}} << int(Keys::PostalCode) << QVariant("111");
    QTest::newRow("street, then the address lines")
        << QVariantMap{{"streetaddress", "Street"}, {"addressLine1", "1 Main"}} << int(Keys::StreetAddress)
        << QVariant("1 Main ");
    // Extension and BridgeId are always present as text, empty when absent or not text; the number
    // 42 becomes "42".
    QTest::newRow("extension absent: empty") << QVariantMap() << int(Keys::Extension) << QVariant(QString(""));
    QTest::newRow("extension a number") << QVariantMap{{"extension", 42}} << int(Keys::Extension) << QVariant("42");
    QTest::newRow("extension no text") << QVariantMap{{"extension", QVariantMap{{"a", 1}}}} << int(Keys::Extension)
                                       << QVariant(QString(""));
    QTest::newRow("room id given") << QVariantMap{{"roomId", "r-9"}} << int(Keys::RoomId) << QVariant("r-9");
    QTest::newRow("bridge id absent") << QVariantMap() << int(Keys::BridgeId) << QVariant(QString(""));
    // An empty title sets nothing, and an unknown name is ignored.
    QTest::newRow("title empty: none") << QVariantMap{{"title", ""}} << int(Keys::Title) << QVariant();
    QTest::newRow("unknown name: none") << QVariantMap{{"nickname", "Bo"}} << int(Keys::Title) << QVariant();
}

void TestSearchManager::namesSharingAProperty()
{
    QFETCH(QVariantMap, additional);
    QFETCH(int, key);
    QFETCH(QVariant, value);
    QVERIFY(start());
    newManager();
    IContact* contact = source(1)->addResultContact(
        resultOf({{V::Field::DisplayName, "A B"}, {V::Field::AdditionalData, additional}}));
    QVERIFY(contact);
    const QVariant taken = contact->getProperty(Keys::Key(key));
    // Presence is compared first, then the stored value must be a string, so numbers arrive turned
    // into text.
    QCOMPARE(taken.isValid(), value.isValid());
    if (value.isValid()) {
        QCOMPARE(taken.type(), QVariant::String);
        QCOMPARE(taken.toString(), value.toString());
    }
}

// Rows set configuration value 158 and either load the whole 10,000-entry directory (empty text)
// or search a few entries; "cleared" says whether the contacts stop fetching presence, which
// happens for 0 and 500 on the full load but not for 50, 100 or the small search.
void TestSearchManager::largeDirectoryRule_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("10,000 entries, value 50") << 50 << "" << false;
    QTest::newRow("10,000 entries, value 0") << 0 << "" << true;
    QTest::newRow("10,000 entries, value 500") << 500 << "" << true;
    QTest::newRow("10,000 entries, value 100") << 100 << "" << false;
    QTest::newRow("a few entries, value 0") << 0 << "anna adler" << false;
}

void TestSearchManager::largeDirectoryRule()
{
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(bool, cleared);
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    // Set before sign-in so the directory source reads it as its configured limit.
    data.configuration.insert(158, limit);
    QVERIFY(start(data));
    newManager();
    std::unique_ptr<Search> directory(Search::create(m_Manager, 2, controller()->config(), m_Groups));
    // Fails the test if type 2 does not create the enterprise directory class.
    auto* enterprise = qobject_cast<Utils::Search::SearchDapiEnterprise*>(directory.get());
    QVERIFY(enterprise);
    QCOMPARE(enterprise->configuredLimit(), limit);
    // An empty text means the full first-time load; otherwise a plain search for the row's text.
    if (text.isEmpty())
        directory->firstTimeCheck();
    else
        directory->startSearch(Vyx::Controllers::Search::ContactSearchData(text, 0xffffffffu));
    runClock();
    const QList<IContact*> contacts = directory->contactStore()->contacts();
    QVERIFY(!contacts.isEmpty());
    // The total count equals what the store holds, and is above 100 only for the full load, which
    // separates the two kinds of row.
    QCOMPARE(enterprise->totalCount(), contacts.size());
    QCOMPARE(enterprise->totalCount() > 100, text.isEmpty());
    // Every contact's presence fetching is the opposite of "cleared".
    for (IContact* contact : contacts)
        QCOMPARE(contact->fetchesPresence(), !cleared);
}

// Codes 1 and 2 log fixed texts and ignore the given one; code 3 logs the given text as it came,
// markup included, or a fixed text when empty; any other code logs the fixed unknown-error text.
void TestSearchManager::addressBookErrorsAreLogged_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    QTest::newRow("1") << 1 << "ignored"
                       << "Outlook error: Outlook search is initializing";
    QTest::newRow("2") << 2 << "ignored"
                       << "Outlook error: Operation timeout";
    QTest::newRow("3 with a text") << 3 << "Profile <b>busy</b>"
                                   << "Outlook error: Profile <b>busy</b>";
    QTest::newRow("3 without") << 3 << ""
                               << "Outlook error: Unknown error while obtaining contacts from Outlook";
    QTest::newRow("other") << 42 << "x"
                           << "Outlook error: Unknown error while obtaining contacts from Outlook";
}

void TestSearchManager::addressBookErrorsAreLogged()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, logged);
    QVERIFY(start());
    newManager();
    Vyx::Service::Script script(m_Service);
    // Builds e.g. `search-fail 6 3 ""` for the row with code 3 and no text.
    QVERIFY(script.run(QStringLiteral("search-fail 6 %1 \"%2\"").arg(code).arg(text)));
    // Made after the setup, so only messages from this search are captured.
    TestSupport::LogCapture log;
    m_Manager->setSearchText(QStringLiteral("b"));
    runClock();
    QStringList messages;
    // Only records of the search category at level 4 are compared, and exactly one is expected.
    for (const auto& record : log.inCategory("ContactSearchLogger"))
        if (record.level == 4)
            messages.append(record.message);
    QCOMPARE(messages, QStringList{logged});
    // A failed search leaves the address book's store empty.
    QCOMPARE(source(6)->contactStore()->count(), 0);
}

// Checks that a failing directory query ends the searching state, empties its store and logs
// nothing at level 4 or above.
void TestSearchManager::errorEndsSearchingAndEmptiesTheGroup()
{
    QVERIFY(start());
    newManager();
    m_Manager->setSearchText(QStringLiteral("Bob"));
    runClock();
    QCOMPARE(source(1)->contactStore()->count(), 1);
    Vyx::Service::Script script(m_Service);
    QVERIFY(script.run(QStringLiteral("search-fail 1 500 \"down\"")));
    TestSupport::LogCapture log;
    QSignalSpy searching(source(1), &Search::searching);
    m_Manager->setSearchText(QStringLiteral("Bob B"));
    runClock();
    // The last searching signal reports false once the error arrived.
    QCOMPARE(searching.last().at(0).toBool(), false);
    QVERIFY(!qobject_cast<SearchGroup*>(source(1)->group().data())->isSearching());
    QCOMPARE(source(1)->contactStore()->count(), 0);
    // Only the address book logs its errors.
    for (const auto& record : log.inCategory("ContactSearchLogger"))
        QVERIFY2(record.level < 4, qPrintable(record.message));
}

// Rows hold one address-book entry, the property to read and the value expected: markup, direction
// marks and control characters stay as given text; values of the wrong kind are dropped, except
// numbers in additional data, which become text; an absent value is an invalid QVariant.
void TestSearchManager::hostileResultsLandAsText_data()
{
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<int>("key");
    QTest::addColumn<QVariant>("expected");

    const QString markup = QStringLiteral("<b>Bold</b><img src=x onerror=alert(1)><script>x()</script>");
    QTest::newRow("markup name") << QVariantMap{{"displayName", markup}} << int(Keys::Name) << QVariant(markup);
    const QString rtl = QString::fromUtf8("\u202Eevil\u202C name \u05E9\u05DC\u05D5\u05DD");
    QTest::newRow("right to left") << QVariantMap{{"displayName", rtl}} << int(Keys::Name) << QVariant(rtl);
    // The NUL is appended, because fromUtf8 on a plain literal stops at the first NUL.
    const QString control = QString::fromUtf8("a\x01\x07\x1b[31mb\n\tc").append(QChar(0)).append(QLatin1Char('d'));
    QTest::newRow("control characters") << QVariantMap{{"displayName", control}} << int(Keys::Name)
                                        << QVariant(control);
    const QString huge(10000, QLatin1Char('x'));
    QTest::newRow("10,000 characters") << QVariantMap{{"displayName", "Huge"},
                                                      {"additionalData", QVariantMap{{"title", huge}}}}
                                       << int(Keys::Title) << QVariant(huge);
    // Empty fields set no SIP address.
    QTest::newRow("empty fields") << QVariantMap{{"displayName", ""}, {"uri", ""}, {"jid", ""}} << int(Keys::Sip)
                                  << QVariant();
    QTest::newRow("missing fields") << QVariantMap{{"phone", "+1 555 9999"}} << int(Keys::Phone)
                                    << QVariant(QStringLiteral("+1 555 9999"));
    QTest::newRow("jid in capitals") << QVariantMap{{"displayName", "Cap"}, {"jid", "JOHN.DOE@Demo.TAVO"}}
                                     << int(Keys::Jid) << QVariant(QStringLiteral("john.doe@demo.tavo"));
    QTest::newRow("additional map") << QVariantMap{{"displayName", "Map"},
                                                   {"additionalData", QVariantMap{{"title", QVariantMap{{"a", 1}}}}}}
                                    << int(Keys::Title) << QVariant();
    QTest::newRow("additional list") << QVariantMap{{"displayName", "List"},
                                                    {"additionalData", QVariantMap{{"department", QVariantList{1, 2}}}}}
                                     << int(Keys::Department) << QVariant();
    QTest::newRow("additional number") << QVariantMap{{"displayName", "Number"},
                                                      {"additionalData", QVariantMap{{"mobile", 5551234}}}}
                                       << int(Keys::Mobile) << QVariant(QStringLiteral("5551234"));
    QTest::newRow("additional data no map")
        << QVariantMap{{"displayName", "Flat"}, {"additionalData", "title"}} << int(Keys::Title) << QVariant();
    // A display name that is not text still yields an empty Name.
    QTest::newRow("name no text") << QVariantMap{{"displayName", QVariantList{"a"}}, {"uri", "sip:n@x"}}
                                  << int(Keys::Name) << QVariant(QString());
    QTest::newRow("pattern in name") << QVariantMap{{"displayName", "(a|b)*[x"}} << int(Keys::Name)
                                     << QVariant(QStringLiteral("(a|b)*[x"));
    QTest::newRow("10,000-character name") << QVariantMap{{"displayName", huge}} << int(Keys::Name) << QVariant(huge);
    QTest::newRow("address a number") << QVariantMap{{"displayName", "N"}, {"uri", 42}} << int(Keys::Sip) << QVariant();
    QTest::newRow("jid a map") << QVariantMap{{"displayName", "M"}, {"jid", QVariantMap{{"jid", "a@x"}}}}
                               << int(Keys::Jid) << QVariant();
    QTest::newRow("phone a list") << QVariantMap{{"displayName", "L"}, {"phone", QVariantList{"+1 2"}}}
                                  << int(Keys::Phone) << QVariant();
    QTest::newRow("markup in additional data")
        << QVariantMap{{"displayName", "Tag"}, {"additionalData", QVariantMap{{"department", markup}}}}
        << int(Keys::Department) << QVariant(markup);
    QTest::newRow("markup in an address line")
        << QVariantMap{{"displayName", "Line"}, {"additionalData", QVariantMap{{"addressLine2", "<i>2</i>"}}}}
        << int(Keys::StreetAddress) << QVariant(QStringLiteral(" <i>2</i>"));
    QTest::newRow("unknown additional names")
        << QVariantMap{{"displayName", "Odd"}, {"additionalData", QVariantMap{{"<x>", markup}, {"", "e"}}}}
        << int(Keys::Title) << QVariant();
}

void TestSearchManager::hostileResultsLandAsText()
{
    QFETCH(QVariantMap, entry);
    QFETCH(int, key);
    QFETCH(QVariant, expected);
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    // Alice's address book holds only the row's entry.
    data.addressBooks.insert(Alice, QVariantList{entry});
    QVERIFY(start(data));
    newManager();
    // "*" matches every entry, so the single entry is the only result.
    m_Manager->setSearchText(QStringLiteral("*"));
    runClock();
    QCOMPARE(source(6)->contactStore()->count(), 1);
    IContact* contact = source(6)->contactStore()->contactAt(0);
    // Compared as a whole QVariant, so both absence and type count.
    QCOMPARE(contact->getProperty(Keys::Key(key)), expected);
    QVERIFY(contact->isSearchResult());
    // The list shows the name as it came, as text.
    const QModelIndex row = source(6)->contactStore()->getModel(3)->index(0, 0);
    // The list row shows exactly the contact's display name.
    QCOMPARE(row.data().toString(), contact->getDisplayName());
}

// 100,000 address-book entries delivered in batches of 1000 must all be counted while no scheduler
// pass takes a second or more.
void TestSearchManager::hundredThousandResultsDoNotBlock()
{
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    // With maxResults at 0 the controller counts all 100,000 results, as checked below.
    data.search.insert(QStringLiteral("maxResults"), 0);
    QVariantList many;
    many.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        many.append(
            QVariantMap{{"displayName", QStringLiteral("Many %1").arg(i)}, {"phone", QStringLiteral("+1 %1").arg(i)}});
    data.addressBooks.insert(Alice, many);
    QVERIFY(start(data));
    newManager();
    Vyx::Service::Script script(m_Service);
    // The results come as 100 batches of 1000.
    QVERIFY(script.run(QStringLiteral("search-batch 6 1000")));
    m_Manager->setSearchText(QStringLiteral("Many"));
    // Resets the measurement so it covers only this search.
    m_Service->scheduler()->resetLongestRun();
    runClock();
    // Each batch replaced the one before; every result went through.
    QCOMPARE(controller()->resultCount(6), 100000);
    // The last batch holds "Many 99000" to "Many 99999", so index 999 is the final entry.
    QCOMPARE(source(6)->contactStore()->count(), 1000);
    QCOMPARE(source(6)->contactStore()->contactAt(999)->getName(), QStringLiteral("Many 99999"));
    qInfo() << "longest pass with 100,000 results in batches of 1000:"
            << m_Service->scheduler()->longestRunMicroseconds() / 1000.0 << "ms";
    // A pass handles one batch, never the whole list.
    QVERIFY(m_Service->scheduler()->longestRunMicroseconds() < 1000000);
}

// The same pending queries end either by clearing the text or by signing out.
void TestSearchManager::resultsAfterCancelOrSignOut_data()
{
    QTest::addColumn<bool>("signOut");
    QTest::newRow("cancelled by a clear") << false;
    QTest::newRow("signed out") << true;
}

void TestSearchManager::resultsAfterCancelOrSignOut()
{
    QFETCH(bool, signOut);
    QVERIFY(start());
    newManager();
    QAbstractItemModel* directory = m_Manager->createEnterpriseSearch();
    m_Manager->setSearchText(QStringLiteral("Bo"));
    // Jobs start but their results wait for the clock.
    m_Service->scheduler()->runUntilIdle();
    if (signOut)
        m_Client->signout();
    else
        m_Manager->setSearchText(QString());
    // 20,000 ms covers every delayed result the service had scheduled.
    runClock(20000);
    for (Search* each : m_Manager->searches()) {
        QCOMPARE(each->contactStore()->count(), 0);
        if (!signOut) // after a sign-out the window and its manager go
            QVERIFY(!qobject_cast<SearchGroup*>(each->group().data())->isSearching());
    }
    // Clearing leaves the loaded directory alone; signing out empties it.
    QCOMPARE(directory->rowCount(), signOut ? 0 : 10000);
    // The manager outlives the session's controller.
    m_Manager->setSearchText(QStringLiteral("Bob"));
    runClock();
}

// QTEST_MAIN makes the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(TestSearchManager)
#include "tst_search_manager.moc"
