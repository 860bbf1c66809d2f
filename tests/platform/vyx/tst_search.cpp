// The directory search area against the embedded service: the per-type
// checks, queries in batches, errors, cancelling (a cancelled job sends
// nothing more), the generated whole directory, the contact
// synchronisation, the scenario commands, and the result stores and groups
// under the model tester.

#include "demo_credentials.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Vocabulary/Search.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/ContactsImpl.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Models/SearchGroups.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Service/Areas/SearchArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Commands.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Controllers::Search::ContactSearchData;
using Vyx::Controllers::Search::ContactSearchResult;
using Vyx::Controllers::Search::SearchController;
using Vyx::Controllers::Search::SearchJob;
using Vyx::Service::SearchArea;
using Vyx::Sessions::SessionManagerBase;
namespace V = Vyx::Backend::Vocabulary::Search;

// Drives the search area of an in-process demo service through a signed-in client's search
// controller: query jobs, cancelling, failures, contact synchronisation, scenario commands and the
// result models. init builds a manual clock, a service on the built-in demo data with immediate
// timing, a client on that service and a signed-in session; cleanup deletes them so each test
// starts fresh. Nothing happens until a test steps the service's scheduler or the clock, so tests
// start a job, step the scheduler, then read QSignalSpy counts on the job's signals. Script lines
// set delays, batch sizes, failures and availability before a job starts.
class TestSearchArea : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checksArriveAtSessionOpening();
    void queryComesInBatchesThenDone_data();
    void queryComesInBatchesThenDone();
    void cancelledJobSendsNothingMore_data();
    void cancelledJobSendsNothingMore();
    void failureReachesTheJob();
    void unavailableTypeIsRefused();
    void unknownVerbAndTypeAreRefused_data();
    void unknownVerbAndTypeAreRefused();
    void generatedDirectoryIsFixed();
    void wholeDirectoryLoadsInBatches();
    void wholeDirectoryIsMadeInSlices();
    void queryTextIsNoPattern_data();
    void queryTextIsNoPattern();
    void syncAnswersWithProperties_data();
    void syncAnswersWithProperties();
    void syncFailure();
    void syncOnASharedImAddressFindsSeveral_data();
    void syncOnASharedImAddressFindsSeveral();
    void resultsAfterSignOutAreDropped();
    void scenarioCommandsAreChecked_data();
    void scenarioCommandsAreChecked();
    void searchIdleCondition();
    void storeAndGroupsUnderTheTester();
    void textsAskingForEveryEntry_data();
    void textsAskingForEveryEntry();
    void contactNameFollowsTheNameProperty_data();
    void contactNameFollowsTheNameProperty();
    void presenceIsMadeOnceWhenAsked();
    void endedJobLeavesNothingQueued_data();
    void endedJobLeavesNothingQueued();

private:
    // Returns the session only if signin was accepted and, once the scheduler has run everything
    // queued, the client's current session reports being signed in; any other outcome gives null,
    // which the callers' QVERIFY turns into a failure.
    SessionManagerBase* signIn(const QString& user);
    // Null when no session was obtained, so tests reach the controller only after init has
    // verified it.
    SearchController* controller() const { return m_Session ? m_Session->searchController() : nullptr; }

    // Given to the service as its time source; wholeDirectoryIsMadeInSlices also advances it
    // directly when the scheduler has nothing due.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Client* m_Client = nullptr;
    // Taken from the client after sign-in; cleanup only clears it, deleting the client instead.
    SessionManagerBase* m_Session = nullptr;
};

void TestSearchArea::init()
{
    // Created first because the service takes it at construction.
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this,
                                          m_Clock);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    // Every test starts with this demo user signed in.
    m_Session = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Session);
    QVERIFY(controller());
}

void TestSearchArea::cleanup()
{
    // The client goes before the service it was built on, and the clock goes last because the
    // service was given it.
    delete m_Client;
    m_Client = nullptr;
    m_Session = nullptr;
    // Deleted explicitly rather than left to the test object as parent, so the next init gets a
    // fresh service; textsAskingForEveryEntry may have replaced it, and this deletes the
    // replacement.
    delete m_Service;
    delete m_Clock;
}

SessionManagerBase* TestSearchArea::signIn(const QString& user)
{
    if (!m_Client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    // Sign-in is answered through the scheduler, so the session only reports signed in after the
    // queued work has run.
    m_Service->scheduler()->runUntilIdle();
    SessionManagerBase* session = m_Client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

void TestSearchArea::checksArriveAtSessionOpening()
{
    // Types 1, 2, 6 and 7 pass all four checks as soon as sign-in has finished, with no extra
    // scheduler step; type 3 is not even enabled.
    for (int type : {1, 2, 6, 7}) {
        QVERIFY(controller()->isSearchAllowed(type));
        QVERIFY(controller()->isSearchEnabled(type));
        QVERIFY(controller()->isSearchAvailable(type));
        QVERIFY(controller()->isSearchReady(type));
    }
    QVERIFY(!controller()->isSearchEnabled(3));
    // The configuration values the sources read come with the session.
    QVERIFY(controller()->config());
    // The -1 defaults differ from both expected values, so a key missing from the session's
    // configuration fails here.
    QCOMPARE(controller()->config()->getInt(193, -1), 2);
    QCOMPARE(controller()->config()->getInt(158, -1), 0);
}

void TestSearchArea::queryComesInBatchesThenDone_data()
{
    // batch is the size set by script; partials counts partialResult signals, lastSize is the size
    // of the list carried by searchDone, and total is the controller's resultCount for the type.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("batch");
    QTest::addColumn<int>("partials");
    QTest::addColumn<int>("lastSize");
    QTest::addColumn<int>("total");

    // "Bob Baker" in the telephony directory; the address book has a
    // private Bob too.
    QTest::newRow("telephony, one batch") << 1 << "bob*" << 25 << 0 << 1 << 1;
    // With one match and a larger batch, the lone result travels with searchDone and no
    // partialResult is sent.
    QTest::newRow("address book") << 6 << "bob*" << 50 << 0 << 1 << 1;
    // No match still ends with one searchDone, carrying an empty list.
    QTest::newRow("nobody") << 7 << "zzz*" << 25 << 0 << 0 << 0;
    // Every person of the corporate directory, two at a time.
    QTest::newRow("corporate, batches of 2") << 7 << "*" << 2 << -1 << -1 << -1;
}

void TestSearchArea::queryComesInBatchesThenDone()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, batch);
    QFETCH(int, partials);
    QFETCH(int, lastSize);
    QFETCH(int, total);
    // Script commands change the service before the job starts: results of this type come batch
    // entries at a time, 500 ms after the query.
    Vyx::Service::Script script(m_Service);
    QVERIFY(script.run(QStringLiteral("search-batch %1 %2").arg(type).arg(batch)));
    QVERIFY(script.run(QStringLiteral("search-delay %1 500").arg(type)));

    SearchJob* job = controller()->startSearch(type, ContactSearchData(text, 0xffffffffu));
    QVERIFY(job);
    QSignalSpy partial(job, &SearchJob::partialResult);
    QSignalSpy done(job, &SearchJob::searchDone);
    QSignalSpy failed(job, &SearchJob::searchError);
    // Nothing before the directory's delay.
    m_Service->scheduler()->advance(499);
    QCOMPARE(partial.count() + done.count(), 0);
    m_Service->scheduler()->advance(1);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(done.count(), 1);
    QCOMPARE(failed.count(), 0);
    // The service records the text as it received it, so the query reached it unchanged.
    QCOMPARE(SearchArea::of(m_Service)->lastQuery(type), text);
    // Every directory entry of this type for the signed-in user; used only by the row that derives
    // its counts.
    const int matched = SearchArea::of(m_Service)->entries(type, QStringLiteral("alice@demo.tavo")).size();
    // Rows with -1 derive their counts from the directory: the last batch goes with searchDone and
    // is never empty, so partials = (total - 1) / batch and lastSize is the rest. For 7 entries in
    // batches of 2, partials = 3 and lastSize = 1; for 8 entries, partials = 3 and lastSize = 2.
    if (total < 0) {
        total = matched;
        // More than 4 entries make sure that batches of 2 give several partial results.
        QVERIFY(total > 4);
        partials = (total - 1) / batch;
        lastSize = total - partials * batch;
    }
    QCOMPARE(partial.count(), partials);
    // Every partial result is a full batch; only the final list may be shorter.
    for (const QList<QVariant>& each : partial)
        QCOMPARE(each.at(0).value<QList<ContactSearchResult>>().size(), batch);
    QCOMPARE(done.at(0).at(0).value<QList<ContactSearchResult>>().size(), lastSize);
    QCOMPARE(controller()->resultCount(type), total);
    // Once the job is done, the area holds no running job.
    QVERIFY(SearchArea::of(m_Service)->isIdle());
}

void TestSearchArea::cancelledJobSendsNothingMore_data()
{
    QTest::addColumn<int>("deliveredBefore");
    // Cancelled before anything came, and after the first of many batches.
    QTest::newRow("at once") << 0;
    QTest::newRow("after a batch") << 1;
}

void TestSearchArea::cancelledJobSendsNothingMore()
{
    // 0 cancels before any result has come; 1 first waits until one partial result has arrived.
    QFETCH(int, deliveredBefore);
    Vyx::Service::Script script(m_Service);
    // Batches of one with no delay give one batch per corporate entry, so more are still queued
    // when the first arrives.
    QVERIFY(script.run(QStringLiteral("search-batch 7 1")));
    QVERIFY(script.run(QStringLiteral("search-delay 7 0")));
    SearchJob* job = controller()->startSearch(7, ContactSearchData(QStringLiteral("*"), 0xffffffffu));
    QVERIFY(job);
    // Turns null when the job object is deleted, which is how the end of the test sees the
    // controller dispose of it.
    QPointer<SearchJob> guard(job);
    QSignalSpy partial(job, &SearchJob::partialResult);
    QSignalSpy done(job, &SearchJob::searchDone);
    // What reaches the session's channel: the job's id from the start's
    // reply, the cancel's reply, and the job's events after it.
    QString jobId;
    bool cancelAnswered = false;
    QStringList eventsAfterCancel;
    // The first successful reply carrying a job field gives the id; any later successful reply is
    // taken as the answer to the cancel.
    connect(m_Session->channel(), &Vyx::Backend::Channel::replied, this, [&](const Vyx::Backend::Reply& reply) {
        if (reply.success && reply.data.contains(V::Field::Job))
            jobId = reply.data.value(V::Field::Job).toString();
        else if (reply.success && !jobId.isEmpty())
            cancelAnswered = true;
    });
    // Only events for this job that arrive after the cancel was answered are recorded; any one of
    // them fails the test and is printed.
    connect(m_Session->channel(), &Vyx::Backend::Channel::eventReceived, this, [&](const Vyx::Backend::Event& event) {
        if (cancelAnswered && event.objectId == jobId)
            eventsAfterCancel << event.kind;
    });
    if (deliveredBefore) {
        // One step at a time until the first batch reached the job (it is
        // held until the second comes), more batches on their way.
        for (int step = 0; step < 1000 && partial.isEmpty(); ++step)
            m_Service->scheduler()->runOne();
        // The loop stops after 1000 steps, so a job that never delivers fails here instead of
        // hanging.
        QCOMPARE(partial.count(), 1);
    }
    controller()->cancelSearch(job);
    // Whatever arrived before cancelling may stay; nothing may be added after it.
    const int partialsAtCancel = partial.count();
    // Moves well past any delay, so anything still queued for the job would have run.
    m_Service->scheduler()->advance(10000);
    m_Service->scheduler()->runUntilIdle();
    QVERIFY(!jobId.isEmpty());
    QVERIFY(cancelAnswered);
    QVERIFY2(eventsAfterCancel.isEmpty(), qPrintable(eventsAfterCancel.join(QLatin1Char(','))));
    QCOMPARE(partial.count(), partialsAtCancel);
    QCOMPARE(done.count(), 0);
    QVERIFY(SearchArea::of(m_Service)->isIdle());
    QTRY_VERIFY(!guard); // deleted later by the controller
}

void TestSearchArea::failureReachesTheJob()
{
    Vyx::Service::Script script(m_Service);
    // Code 3 and a message with markup; the message must reach the job unchanged, markup included.
    QVERIFY(script.run(QStringLiteral("search-fail 6 3 \"Address book <b>locked</b>\"")));
    SearchJob* job = controller()->startSearch(6, ContactSearchData(QStringLiteral("b*"), 0xffffffffu));
    QVERIFY(job);
    QSignalSpy failed(job, &SearchJob::searchError);
    QSignalSpy done(job, &SearchJob::searchDone);
    // Advancing alone delivers the failure, with no runUntilIdle.
    m_Service->scheduler()->advance(1000);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), 3);
    QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("Address book <b>locked</b>"));
    QCOMPARE(done.count(), 0);
    // Only the next query failed.
    SearchJob* second = controller()->startSearch(6, ContactSearchData(QStringLiteral("b*"), 0xffffffffu));
    QSignalSpy secondDone(second, &SearchJob::searchDone);
    m_Service->scheduler()->advance(1000);
    QCOMPARE(secondDone.count(), 1);
}

void TestSearchArea::unavailableTypeIsRefused()
{
    Vyx::Service::Script script(m_Service);
    // Watched from before the change: switching availability must notify exactly once.
    QSignalSpy typesChanged(controller(), &SearchController::typesChanged);
    QVERIFY(script.run(QStringLiteral("search-available 1 off")));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(typesChanged.count(), 1);
    QVERIFY(!controller()->isSearchAvailable(1));
    // Availability and enablement are separate: the type stays enabled while unavailable.
    QVERIFY(controller()->isSearchEnabled(1));
    // The service refuses a query that reaches it anyway.
    SearchJob* job = controller()->startSearch(1, ContactSearchData(QStringLiteral("b*"), 0xffffffffu));
    // The controller still creates a job for an unavailable type; the refusal comes from the
    // service as searchError.
    QVERIFY(job);
    QSignalSpy failed(job, &SearchJob::searchError);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(failed.count(), 1);
    QVERIFY(script.run(QStringLiteral("search-available 1 on")));
    m_Service->scheduler()->runUntilIdle();
    QVERIFY(controller()->isSearchAvailable(1));
    // A type switched off starts no job at all.
    SearchArea::of(m_Service)->setEnabled(7, false);
    m_Service->scheduler()->runUntilIdle();
    QVERIFY(!controller()->startSearch(7, ContactSearchData(QStringLiteral("b*"), 0xffffffffu)));
}

void TestSearchArea::unknownVerbAndTypeAreRefused_data()
{
    // target is the object a request names, which cancel uses for the job id.
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<QString>("target");
    QTest::newRow("unknown verb") << "explode" << QVariantMap() << QString();
    // Type 3 is a number yet still refused; the next rows give the type as markup text, give no
    // type, name an unknown job, or name no job at all.
    QTest::newRow("type 3") << "start" << QVariantMap{{"type", 3}, {"text", "a*"}} << QString();
    QTest::newRow("type text") << "start" << QVariantMap{{"type", "<b>1</b>"}, {"text", "a*"}} << QString();
    QTest::newRow("no type") << "start" << QVariantMap{{"text", "a*"}} << QString();
    QTest::newRow("cancel unknown job") << "cancel" << QVariantMap() << "search-999";
    QTest::newRow("cancel nothing") << "cancel" << QVariantMap() << QString();
}

void TestSearchArea::unknownVerbAndTypeAreRefused()
{
    QFETCH(QString, verb);
    QFETCH(QVariantMap, arguments);
    QFETCH(QString, target);
    bool answered = false;
    Vyx::Backend::Reply answer;
    // Sent over the channel directly rather than through the controller, so the service's own
    // checks are reached even for requests the controller would not build.
    m_Session->channel()->request(V::Area, verb, target, arguments, this, [&](const Vyx::Backend::Reply& reply) {
        answered = true;
        answer = reply;
    });
    // The reply never comes synchronously; only running the scheduler delivers it.
    QVERIFY(!answered);
    m_Service->scheduler()->runUntilIdle();
    QVERIFY(answered);
    QVERIFY(!answer.success);
    QVERIFY(!answer.error.isEmpty());
}

void TestSearchArea::generatedDirectoryIsFixed()
{
    // Built with the static generator, with no service or job involved.
    const QVariantList first = SearchArea::generateDirectory(SearchArea::GeneratedSize, SearchArea::GeneratedSeed);
    QCOMPARE(first.size(), 10000);
    // The same size and seed give the same list, and the next seed gives a different one.
    QCOMPARE(SearchArea::generateDirectory(10000, SearchArea::GeneratedSeed), first);
    QVERIFY(SearchArea::generateDirectory(10000, SearchArea::GeneratedSeed + 1) != first);
    // Every entry is someone with a name, an address and a phone number.
    QSet<QString> addresses;
    for (const QVariant& each : first) {
        const QVariantMap entry = each.toMap();
        QVERIFY(!entry.value(V::Field::DisplayName).toString().isEmpty());
        QVERIFY(!entry.value(V::Field::Phone).toString().isEmpty());
        addresses.insert(entry.value(V::Field::Uri).toString());
    }
    // 10,000 distinct addresses: no two entries share a Uri.
    QCOMPARE(addresses.size(), 10000);
}

void TestSearchArea::wholeDirectoryLoadsInBatches()
{
    // Type 2 with empty search data asks for the whole generated directory.
    SearchJob* job = controller()->startSearch(2, ContactSearchData());
    QVERIFY(job);
    QSignalSpy partial(job, &SearchJob::partialResult);
    QSignalSpy done(job, &SearchJob::searchDone);
    m_Service->scheduler()->advance(1000);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(done.count(), 1);
    int received = done.at(0).at(0).value<QList<ContactSearchResult>>().size();
    for (const QList<QVariant>& each : partial)
        received += each.at(0).value<QList<ContactSearchResult>>().size();
    // The partial results and the final list together add up to all 10,000 entries.
    QCOMPARE(received, 10000);
    // At least one partial result shows the directory was not sent as a single list.
    QVERIFY(partial.count() >= 1);
    QCOMPARE(controller()->resultCount(2), 10000);
}

// The service runs in the program's event loop: its first query of the
// whole directory makes the 10,000 entries at most 1,000 a step of the
// scheduler (a pass of the event loop each), then answers with all of them,
// the same entries as the directory made at once.
void TestSearchArea::wholeDirectoryIsMadeInSlices()
{
    SearchArea* area = SearchArea::of(m_Service);
    QVERIFY(area);
    // Nothing is generated when the service starts; the first whole-directory query starts it.
    QCOMPARE(area->generatedCount(), 0);
    SearchJob* job = controller()->startSearch(2, ContactSearchData());
    QVERIFY(job);
    QSignalSpy partial(job, &SearchJob::partialResult);
    QSignalSpy done(job, &SearchJob::searchDone);
    int steps = 0;
    int growingSteps = 0;
    int largestStep = 0;
    int made = 0;
    // Each pass runs one scheduled step; when none is due, the clock jumps to the next due time. A
    // negative nextDueIn ends the loop, and 5000 steps bound it.
    while (done.isEmpty() && steps < 5000) {
        if (!m_Service->scheduler()->runOne()) {
            const qint64 due = m_Service->scheduler()->nextDueIn();
            if (due < 0)
                break;
            // At least 1, so each pass with nothing run moves the clock forward.
            m_Clock->advance(qMax<qint64>(1, due));
        }
        ++steps;
        // Tracks how far the generated count grows per step: the largest growth must stay at most
        // 1000, and there must be at least 10 growing steps, as 10,000 entries at 1000 a step need
        // 10.
        const int now = area->generatedCount();
        if (now > made) {
            ++growingSteps;
            largestStep = qMax(largestStep, now - made);
            // Nothing is answered before the directory is whole.
            QCOMPARE(partial.count(), 0);
        }
        made = now;
    }
    QCOMPARE(done.count(), 1);
    QCOMPARE(made, 10000);
    QVERIFY2(largestStep <= 1000, qPrintable(QString::number(largestStep)));
    QVERIFY(growingSteps >= 10);
    QList<ContactSearchResult> received;
    for (const QList<QVariant>& each : partial)
        received += each.at(0).value<QList<ContactSearchResult>>();
    received += done.at(0).at(0).value<QList<ContactSearchResult>>();
    // Same seed as the service uses, so the received list must match it in order.
    const QVariantList expected = SearchArea::generateDirectory(10000, SearchArea::GeneratedSeed);
    QCOMPARE(received.size(), expected.size());
    // Checks every 997th entry (0, 997, 1994 and so on) and then the last one, comparing addresses
    // in order.
    for (int i = 0; i < expected.size(); i += 997)
        QCOMPARE(received.at(i).uri(), expected.at(i).toMap().value(V::Field::Uri).toString());
    QCOMPARE(received.last().uri(), expected.last().toMap().value(V::Field::Uri).toString());
    // Made once: a second query finds it whole.
    SearchJob* second = controller()->startSearch(2, ContactSearchData(QStringLiteral("anna*"), 0xffffffffu));
    QVERIFY(second);
    QSignalSpy secondDone(second, &SearchJob::searchDone);
    m_Service->scheduler()->advance(1000);
    QCOMPARE(secondDone.count(), 1);
    // Still exactly 10,000 after the second query: nothing was generated again.
    QCOMPARE(area->generatedCount(), 10000);
}

void TestSearchArea::queryTextIsNoPattern_data()
{
    // Each text is matched against the fixed entry built in the test function.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchesBob");
    QTest::newRow("prefix") << "bo*" << true;
    // Matching ignores case, and the last-name row shows that a text may match the start of a
    // later name.
    QTest::newRow("capitals") << "BOB B" << true;
    QTest::newRow("last name") << "bak" << true;
    // Dots, regular expressions, brackets and markup are taken as plain characters, so none of
    // these rows match.
    QTest::newRow("dot is no wildcard") << "b.b" << false;
    QTest::newRow("regular expression") << "(b|x).*" << false;
    QTest::newRow("broken pattern") << "[b" << false;
    QTest::newRow("markup") << "<b>Bob</b>" << false;
    QTest::newRow("control characters") << QString::fromUtf8("b\x01\x02") << false;
    // Stars alone ask for everything and match.
    QTest::newRow("only stars") << "***" << true;
    // 10,000 letters are longer than any name, so nothing matches.
    QTest::newRow("huge") << QString(10000, QLatin1Char('b')) << false;
    // Numbers find the telephone or mobile number by its digits.
    QTest::newRow("phone as written") << "+1 555 0102" << true;
    QTest::newRow("phone, digits only") << "15550102" << true;
    // A number is compared by its digits alone: signs, spaces, dashes and brackets are dropped, so
    // +1 (555) 01-02 gives 15550102, the phone's digits.
    QTest::newRow("phone with dashes and brackets") << "+1 (555) 01-02" << true;
    // Leading digits match, as a name prefix does; the number's last digits alone do not.
    QTest::newRow("phone, its beginning") << "+1 555" << true;
    // The mobile number is read from the entry's additional data.
    QTest::newRow("mobile") << "+1 555 0202" << true;
    QTest::newRow("another number") << "+1 555 0103" << false;
    QTest::newRow("the number's end is no beginning") << "0102" << false;
    // With no digits left, signs alone match nothing; digits mixed with letters match nothing
    // either.
    QTest::newRow("signs only") << "+ ()" << false;
    QTest::newRow("number and letters") << "1555 bob" << false;
    QTest::newRow("huge number") << QString(10000, QLatin1Char('1')) << false;
}

void TestSearchArea::queryTextIsNoPattern()
{
    QFETCH(QString, text);
    QFETCH(bool, matchesBob);
    const QVariantMap bob{
        {V::Field::DisplayName, "Bob Baker"}, {V::Field::FirstName, "Bob"},
        {V::Field::LastName, "Baker"},        {V::Field::Uri, "sip:bob@demo.tavo"},
        {V::Field::Phone, "+1 555 0102"},     {V::Field::AdditionalData, QVariantMap{{"mobile", "+1 555 0202"}}}};
    // Static matching, with no service or job involved.
    QCOMPARE(SearchArea::matches(bob, text), matchesBob);
}

void TestSearchArea::syncAnswersWithProperties_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sip");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("company");
    // A propertyCount of -1 only asks for more than 5 properties; 0 and 1 are exact counts.
    QTest::addColumn<int>("propertyCount");

    QTest::newRow("corporate person by address") << ""
                                                 << "sip:aaron.abbott@demo.tavo" << QStringList() << "+1 555 3000"
                                                 << "Demo Ltd" << -1;
    QTest::newRow("by name, in capitals") << "AARON ABBOTT"
                                          << "" << QStringList() << "+1 555 3000"
                                          << "Demo Ltd" << -1;
    // Asking only for the phone leaves the company out, giving one property.
    QTest::newRow("only the phone") << ""
                                    << "sip:aaron.abbott@demo.tavo" << QStringList{"phone"} << "+1 555 3000"
                                    << "" << 1;
    // An unknown contact still ends with syncDone, carrying no properties.
    QTest::newRow("nobody knows") << "Nobody Known"
                                  << "sip:nobody@nowhere.example" << QStringList() << ""
                                  << "" << 0;
    // A name wrapped in markup finds nobody.
    QTest::newRow("markup is no name") << "<b>Aaron Abbott</b>"
                                       << "" << QStringList() << ""
                                       << "" << 0;
}

void TestSearchArea::syncAnswersWithProperties()
{
    QFETCH(QString, name);
    QFETCH(QString, sip);
    QFETCH(QStringList, keys);
    QFETCH(QString, phone);
    QFETCH(QString, company);
    QFETCH(int, propertyCount);
    // A contact on the stack with no store; the result refers to this object, so it must outlive
    // the result.
    Vyx::Contacts::IContact contact(-1, nullptr);
    contact.setProperty(Vyx::Contacts::Properties::Name, name);
    contact.setProperty(Vyx::Contacts::Properties::Sip, sip);
    // With an empty key list the answer carries many properties; naming keys restricts it to them.
    Vyx::Controllers::Search::ContactSyncResult* result = controller()->syncContact(&contact, keys);
    QVERIFY(result);
    QCOMPARE(result->getContact(), &contact);
    QSignalSpy done(result, &Vyx::Controllers::Search::ContactSyncResult::syncDone);
    QSignalSpy failed(result, &Vyx::Controllers::Search::ContactSyncResult::syncError);
    // Advancing delivers the answer without a further runUntilIdle.
    m_Service->scheduler()->advance(1000);
    QCOMPARE(done.count(), 1);
    QCOMPARE(failed.count(), 0);
    const auto properties = result->getProperties();
    QCOMPARE(properties.value(Vyx::Contacts::Properties::Phone).toString(), phone);
    QCOMPARE(properties.value(Vyx::Contacts::Properties::Company).toString(), company);
    if (propertyCount >= 0)
        QCOMPARE(properties.size(), propertyCount);
    else
        QVERIFY(properties.size() > 5);
    QVERIFY(!result->hasMultipleMatches());
    // The caller owns the result and deletes it.
    delete result;
}

void TestSearchArea::syncFailure()
{
    Vyx::Service::Script script(m_Service);
    // Code 503 and a message with markup, both of which must reach the result unchanged.
    QVERIFY(script.run(QStringLiteral("sync-fail 503 \"Directory <i>down</i>\"")));
    Vyx::Contacts::IContact contact(-1, nullptr);
    contact.setProperty(Vyx::Contacts::Properties::Sip, QStringLiteral("sip:aaron.abbott@demo.tavo"));
    Vyx::Controllers::Search::ContactSyncResult* result = controller()->syncContact(&contact);
    QSignalSpy failed(result, &Vyx::Controllers::Search::ContactSyncResult::syncError);
    QSignalSpy done(result, &Vyx::Controllers::Search::ContactSyncResult::syncDone);
    m_Service->scheduler()->advance(1000);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), 503);
    QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("Directory <i>down</i>"));
    QCOMPARE(done.count(), 0);
    // A failed sync leaves no properties.
    QVERIFY(result->getProperties().isEmpty());
    // A null contact gives no result at all.
    QVERIFY(!controller()->syncContact(nullptr));
    delete result;
}

// Two partners of the corporate directory share one office IM address: a
// match on it finds both, so the card says "Multiple Matches Found".
void TestSearchArea::syncOnASharedImAddressFindsSeveral_data()
{
    QTest::addColumn<QString>("jid");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("several");
    QTest::addColumn<QString>("phone");
    QTest::newRow("the shared address") << "quist.office@demo.tavo"
                                        << "" << true << "+1 555 3036";
    // The IM address is compared without regard to case.
    QTest::newRow("in capitals") << "QUIST.OFFICE@DEMO.TAVO"
                                 << "" << true << "+1 555 3036";
    QTest::newRow("one partner by e-mail") << ""
                                           << "petra.quist@demo.tavo" << false << "+1 555 3037";
    // An address of a single person gives one match.
    QTest::newRow("an address of one person") << "aaron.abbott@demo.tavo"
                                              << "" << false << "+1 555 3000";
    // Markup around the shared address finds no one, leaving the phone empty.
    QTest::newRow("the shared address with markup") << "<b>quist.office@demo.tavo</b>"
                                                    << "" << false << "";
}

void TestSearchArea::syncOnASharedImAddressFindsSeveral()
{
    QFETCH(QString, jid);
    QFETCH(QString, email);
    QFETCH(bool, several);
    QFETCH(QString, phone);
    Vyx::Contacts::IContact contact(-1, nullptr);
    contact.setProperty(Vyx::Contacts::Properties::Jid, jid);
    contact.setProperty(Vyx::Contacts::Properties::Email, email);
    // Asks for jid and phone; even with several matches a phone comes back, as the shared-address
    // rows expect.
    Vyx::Controllers::Search::ContactSyncResult* result
        = controller()->syncContact(&contact, {QStringLiteral("jid"), QStringLiteral("phone")});
    QVERIFY(result);
    QSignalSpy done(result, &Vyx::Controllers::Search::ContactSyncResult::syncDone);
    m_Service->scheduler()->advance(1000);
    QCOMPARE(done.count(), 1);
    QCOMPARE(result->hasMultipleMatches(), several);
    QCOMPARE(result->getProperties().value(Vyx::Contacts::Properties::Phone).toString(), phone);
    delete result;
}

void TestSearchArea::resultsAfterSignOutAreDropped()
{
    SearchJob* job = controller()->startSearch(2, ContactSearchData());
    QVERIFY(job);
    QPointer<SearchJob> guard(job);
    QSignalSpy partial(job, &SearchJob::partialResult);
    QSignalSpy done(job, &SearchJob::searchDone);
    // Guards the controller too, to see whether it survives sign-out.
    QPointer<SearchController> searchController(controller());
    m_Service->scheduler()->runUntilIdle(); // the reply, not the results
    m_Client->signout();
    m_Service->scheduler()->runOne(); // signing out
    // Signing out ends the session's jobs here and asks nothing more.
    QVERIFY(searchController);
    {
        QVERIFY(!searchController->isSessionOpen());
        QVERIFY(!searchController->startSearch(2, ContactSearchData()));
        QVERIFY(!searchController->isSearchEnabled(2));
        // Either the job is already deleted or it is marked cancelled.
        QVERIFY(!guard || guard->isCancelled());
    }
    // Past any delay: whatever was queued for the job must be gone or dropped.
    m_Service->scheduler()->advance(10000);
    m_Service->scheduler()->runUntilIdle();
    QVERIFY(SearchArea::of(m_Service)->isIdle());
    // If the job object still exists, it received nothing.
    if (guard) {
        QCOMPARE(partial.count(), 0);
        QCOMPARE(done.count(), 0);
    }
}

void TestSearchArea::scenarioCommandsAreChecked_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    // Accepted lines need a type the area knows, a delay of zero or more, a batch of at least 1, a
    // failure code, on or off for availability and a numeric sync code; expect search only knows
    // idle.
    QTest::newRow("delay") << "search-delay 1 250" << true;
    QTest::newRow("delay of type 3") << "search-delay 3 250" << false;
    QTest::newRow("negative delay") << "search-delay 1 -5" << false;
    QTest::newRow("batch") << "search-batch 2 500" << true;
    QTest::newRow("batch 0") << "search-batch 2 0" << false;
    QTest::newRow("fail") << "search-fail 6 2 \"Operation timeout\"" << true;
    QTest::newRow("fail without code") << "search-fail 6" << false;
    QTest::newRow("available") << "search-available 7 off" << true;
    QTest::newRow("available maybe") << "search-available 7 maybe" << false;
    QTest::newRow("sync-fail") << "sync-fail 404 \"not there\"" << true;
    QTest::newRow("sync-fail word") << "sync-fail x" << false;
    QTest::newRow("expect search idle") << "expect search idle" << true;
    QTest::newRow("expect search busy") << "expect search busy" << false;
}

void TestSearchArea::scenarioCommandsAreChecked()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    Vyx::Service::Script script(m_Service);
    QString error;
    // run returns whether the line was accepted, and fills the error exactly when it was not.
    QCOMPARE(script.run(line, nullptr, &error), accepted);
    QCOMPARE(error.isEmpty(), accepted);
}

void TestSearchArea::searchIdleCondition()
{
    // Looked up by name from the command table, as an expect line in a scenario would be.
    const Vyx::Service::Condition* condition = Vyx::Service::Commands::findCondition(QStringLiteral("search"));
    QVERIFY(condition);
    // Holds before any job, when nothing runs.
    QVERIFY(condition->holds(m_Service, QString(), {QStringLiteral("idle")}, nullptr));
    SearchJob* job = controller()->startSearch(7, ContactSearchData(QStringLiteral("a*"), 0xffffffffu));
    QVERIFY(job);
    m_Service->scheduler()->runUntilIdle(); // the service has the job, its results wait for the delay
    QString actual;
    // Fails while the job waits, and writes what it found instead.
    QVERIFY(!condition->holds(m_Service, QString(), {QStringLiteral("idle")}, &actual));
    QCOMPARE(actual, QStringLiteral("a search runs"));
    // After the delay the job has answered and the area is idle again.
    m_Service->scheduler()->advance(1000);
    QVERIFY(condition->holds(m_Service, QString(), {QStringLiteral("idle")}, nullptr));
}

void TestSearchArea::storeAndGroupsUnderTheTester()
{
    // A store with no configuration: model 3 exists, model 1 does not.
    Vyx::Contacts::ContactsImpl store(nullptr);
    QAbstractItemModel* model = store.getModel(3);
    QVERIFY(model);
    QVERIFY(!store.getModel(1));
    // Both testers check the models' consistency on every change, failing through QtTest.
    QAbstractItemModelTester storeTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Vyx::Models::SearchGroups groups;
    QAbstractItemModelTester groupsTester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);

    const Vyx::Contacts::GroupPtr group = groups.addSearchModel(model);
    QVERIFY(group);
    QCOMPARE(groups.rowCount(), 1);
    // Markup in a group name is kept as text.
    group->setName(QStringLiteral("<b>Directory</b>"));
    QCOMPARE(groups.index(0).data().toString(), QStringLiteral("<b>Directory</b>"));
    QSignalSpy changed(&groups, &QAbstractItemModel::dataChanged);
    // Each contact is added once; adding it again is refused, and the first add gives it a
    // positive id.
    for (int i = 0; i < 3; ++i) {
        Vyx::Contacts::IContact* contact = store.createContact(-1);
        QMap<Vyx::Contacts::Properties::Key, QVariant> out;
        QVERIFY(contact->setProperties({{Vyx::Contacts::Properties::Name, QStringLiteral("Person %1").arg(i)}}, out,
                                       false));
        QVERIFY(store.addContact(contact, false, true));
        QVERIFY(!store.addContact(contact, false, true));
        QVERIFY(contact->getId() > 0);
    }
    // A null contact is refused.
    QVERIFY(!store.addContact(nullptr, false, true));
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("Person 2"));
    QCOMPARE(groups.index(0).data(Vyx::Models::SearchGroups::CountRole).toInt(), 3);
    // Added rows update the group's count through dataChanged, at least once per contact.
    QVERIFY(changed.count() >= 3);
    // Hidden and shown again: the same object.
    QVERIFY(groups.removeGroup(group));
    // A second remove, like a second add below, is refused.
    QVERIFY(!groups.removeGroup(group));
    QCOMPARE(groups.rowCount(), 0);
    QVERIFY(groups.addGroup(group));
    QVERIFY(!groups.addGroup(group));
    QCOMPARE(groups.index(0).data(Vyx::Models::SearchGroups::GroupRole).value<QObject*>(), group.data());
    // Resetting the store empties its model, and the group's count follows.
    store.reset();
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(groups.index(0).data(Vyx::Models::SearchGroups::CountRole).toInt(), 0);
}

void TestSearchArea::textsAskingForEveryEntry_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxResults");
    QTest::newRow("whole directory, empty") << 2 << "" << 0;
    QTest::newRow("corporate, empty") << 7 << "" << 0;
    QTest::newRow("corporate, star") << 7 << "*" << 0;
    QTest::newRow("corporate, blanks and stars") << 7 << "  ** " << 0;
    QTest::newRow("corporate, capped at 3") << 7 << "*" << 3;
    QTest::newRow("telephony, capped at 1") << 1 << "" << 1;
}

void TestSearchArea::textsAskingForEveryEntry()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, maxResults);
    // A service of its own: the result cap is the demo's configuration.
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    data.search.insert(QStringLiteral("maxResults"), maxResults);
    // Client before service, as in cleanup; cleanup later deletes the new pair.
    delete m_Client;
    m_Client = nullptr;
    delete m_Service;
    // The same clock is reused.
    m_Service = new Vyx::Service::Service(data, Vyx::Service::Timing::immediate(), this, m_Clock);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Session = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Session);

    // All entries of the type for the signed-in user, the reference for counts and order.
    const QVariantList all = SearchArea::of(m_Service)->entries(type, QStringLiteral("alice@demo.tavo"));
    QVERIFY(all.size() > 3);
    SearchJob* job = controller()->startSearch(type, ContactSearchData(text, 0xffffffffu));
    QVERIFY(job);
    QSignalSpy partial(job, &SearchJob::partialResult);
    QSignalSpy done(job, &SearchJob::searchDone);
    m_Service->scheduler()->advance(1000);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(done.count(), 1);
    QList<ContactSearchResult> received;
    for (const QList<QVariant>& each : partial)
        received += each.at(0).value<QList<ContactSearchResult>>();
    received += done.at(0).at(0).value<QList<ContactSearchResult>>();
    // Every entry counts; the cap (not for the whole directory) bounds what
    // is sent, in the directory's order.
    QCOMPARE(controller()->resultCount(type), all.size());
    // The cap applies when above 0 and the type is not 2: corporate capped at 3 gives 3 results,
    // telephony capped at 1 gives 1, and a cap of 0 gives all entries.
    const int expected = maxResults > 0 && type != 2 ? qMin(maxResults, all.size()) : all.size();
    QCOMPARE(received.size(), expected);
    // The last result received is the entry at expected - 1 in the directory's order.
    QCOMPARE(received.last().displayName(), all.at(expected - 1).toMap().value(V::Field::DisplayName).toString());
}

void TestSearchArea::contactNameFollowsTheNameProperty_data()
{
    QTest::addColumn<QVariantMap>("first");
    QTest::addColumn<QVariantMap>("then");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("displayName");
    namespace Keys = Vyx::Contacts::Properties;
    // QVariantMap keys are text, so each property key is written as its number; the test function
    // turns them back with keyed.
    const auto k = [](Keys::Key key) { return QString::number(int(key)); };
    QTest::newRow("a new contact's map") << QVariantMap{{k(Keys::Name), "Ann Lee"}, {k(Keys::Sip), "sip:ann@x"}}
                                         << QVariantMap() << "Ann Lee"
                                         << "Ann Lee";
    // A number given as the name is stored as its text.
    QTest::newRow("a number becomes text") << QVariantMap{{k(Keys::Name), 42}} << QVariantMap() << "42"
                                           << "42";
    QTest::newRow("renamed later") << QVariantMap{{k(Keys::Name), "Ann"}} << QVariantMap{{k(Keys::Name), "Bea"}}
                                   << "Bea"
                                   << "Bea";
    QTest::newRow("named later") << QVariantMap{{k(Keys::Sip), "sip:ann@x"}} << QVariantMap{{k(Keys::Name), "Ann"}}
                                 << "Ann"
                                 << "Ann";
    // With no name, the display name falls back to the SIP address.
    QTest::newRow("no name: the address") << QVariantMap{{k(Keys::Sip), "sip:ann@x"}} << QVariantMap() << ""
                                          << "sip:ann@x";
    // With the name emptied and only a phone left, the display name is the phone.
    QTest::newRow("name emptied") << QVariantMap{{k(Keys::Name), "Ann"}, {k(Keys::Phone), "+1 5"}}
                                  << QVariantMap{{k(Keys::Name), ""}} << ""
                                  << "+1 5";
}

void TestSearchArea::contactNameFollowsTheNameProperty()
{
    QFETCH(QVariantMap, first);
    QFETCH(QVariantMap, then);
    QFETCH(QString, name);
    QFETCH(QString, displayName);
    using Vyx::Contacts::Properties::Key;
    const auto keyed = [](const QVariantMap& map) {
        QMap<Key, QVariant> properties;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            properties.insert(Key(it.key().toInt()), it.value());
        return properties;
    };
    Vyx::Contacts::IContact contact(-1, nullptr);
    QSignalSpy named(&contact, &Vyx::Contacts::IContact::nameChanged);
    QMap<Key, QVariant> changed;
    // For a new contact, every key given counts as changed.
    QVERIFY(contact.setProperties(keyed(first), changed, true));
    QCOMPARE(changed.size(), first.size());
    if (!then.isEmpty()) {
        // One of them through the map, the other key by key.
        QMap<Key, QVariant> more;
        QVERIFY(contact.setProperties(keyed(then), more, true));
        // Sets the name again from the second map's Name value, so setProperties and setProperty
        // both end on the same name.
        contact.setProperty(Vyx::Contacts::Properties::Name,
                            then.value(QString::number(int(Vyx::Contacts::Properties::Name))).toString());
    }
    QCOMPARE(contact.getName(), name);
    QCOMPARE(contact.getDisplayName(), displayName);
    QCOMPARE(contact.getProperty(Vyx::Contacts::Properties::Name).toString(), name);
    // The Qt property name agrees with getName.
    QCOMPARE(contact.property("name").toString(), name);
    const QString nameKey = QString::number(int(Vyx::Contacts::Properties::Name));
    // nameChanged fires at least once exactly when some map gave a name key.
    QCOMPARE(named.count() > 0, first.contains(nameKey) || then.contains(nameKey));
    // Every value is kept as text.
    for (const QVariant& value : contact.getProperties())
        QCOMPARE(value.type(), QVariant::String);
}

void TestSearchArea::presenceIsMadeOnceWhenAsked()
{
    // A store using the session's configuration.
    Vyx::Contacts::ContactsImpl store(controller()->config());
    Vyx::Contacts::IContact* contact = store.createContact(-1);
    QVERIFY(store.addContact(contact, false, true));
    // Not made with the contact: a large directory's contacts never need one.
    QVERIFY(contact->findChildren<QObject*>().isEmpty());
    // The first call creates the presence as the contact's child; later calls and both accessors
    // return that same object.
    Vyx::Presence::PresenceData* presence = contact->getPresence();
    QVERIFY(presence);
    QCOMPARE(presence->parent(), contact);
    QCOMPARE(contact->getPresence(), presence);
    QCOMPARE(contact->presenceObject(), presence);
    QCOMPARE(contact->property("presence").value<QObject*>(), presence);
}

void TestSearchArea::endedJobLeavesNothingQueued_data()
{
    QTest::addColumn<bool>("signOut");
    QTest::addColumn<bool>("failing");
    QTest::newRow("cancelled") << false << false;
    QTest::newRow("signed out") << true << false;
    QTest::newRow("failing, cancelled") << false << true;
    QTest::newRow("failing, signed out") << true << true;
}

void TestSearchArea::endedJobLeavesNothingQueued()
{
    QFETCH(bool, signOut);
    QFETCH(bool, failing);
    Vyx::Service::Scheduler* scheduler = m_Service->scheduler();
    // The directory takes an hour to answer.
    Vyx::Service::Script script(m_Service);
    // 3600000 ms: the job stays pending far beyond anything the test advances before ending it.
    QVERIFY(script.run(QStringLiteral("search-delay 2 3600000")));
    // The failing rows also make the queued answer a failure with code 7.
    if (failing)
        QVERIFY(script.run(QStringLiteral("search-fail 2 7 \"late\"")));
    // Runs the script's own effects first, so the pending count starts at 0.
    QVERIFY(scheduler->runUntilIdle() >= 0);
    QCOMPARE(scheduler->pendingCount(), 0);
    SearchJob* job = controller()->startSearch(2, ContactSearchData());
    QVERIFY(job);
    QSignalSpy partial(job, &SearchJob::partialResult);
    QSignalSpy done(job, &SearchJob::searchDone);
    QSignalSpy failed(job, &SearchJob::searchError);
    scheduler->runUntilIdle(); // the reply: the job waits for its directory
    // The delayed answer is queued and the area counts the job as running.
    QVERIFY(!SearchArea::of(m_Service)->isIdle());
    QVERIFY(scheduler->pendingCount() > 0);
    if (signOut) {
        m_Client->signout();
        // One past the sign-out time of the immediate timing, so sign-out has finished.
        scheduler->advance(Vyx::Service::Timing::immediate().signOut + 1);
        QVERIFY(!m_Client->currentSession() || !m_Client->currentSession()->isSignedIn());
    } else {
        // Cancelled through the controller, then all immediate work runs.
        controller()->cancelSearch(job);
        scheduler->runUntilIdle();
    }
    // Nothing of the job is left, and nothing waits for the hour to pass.
    QVERIFY(SearchArea::of(m_Service)->isIdle());
    // The queued answer was removed, not merely ignored when it falls due.
    QCOMPARE(scheduler->pendingCount(), 0);
    // Passing the full hour still brings no partial result, completion or failure, even in the
    // failing rows.
    scheduler->advance(3600000);
    QCOMPARE(partial.count() + done.count() + failed.count(), 0);
}

QTEST_GUILESS_MAIN(TestSearchArea)
#include "tst_search.moc"
