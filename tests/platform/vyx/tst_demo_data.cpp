// The demo data shipped with the program, its loading, the service's clock
// and its timing.

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>

#include <QSet>
#include <QtTest>

#include "log_capture.h"

using Vyx::Service::DemoData;
using Vyx::Service::Scheduler;
using Vyx::Service::Timing;

// Each slot builds its own DemoData or Scheduler, so no state passes from one slot to the next
// except the delay-scale environment variable, which timingFromEnvironment clears again right
// after reading it.
class TestDemoData : public QObject
{
    Q_OBJECT

private slots:
    void shippedDataIsComplete();
    void defaultAccountSignsIn();
    void hostOf_data();
    void hostOf();
    void badDocuments();
    void badEntriesAreSkipped();
    void recordingModeOfAnAccount_data();
    void recordingModeOfAnAccount();
    void profiles_data();
    void profiles();
    void timingFromEnvironment_data();
    void timingFromEnvironment();
    void schedulerOrder();
    void schedulerNeverRunsInsidePost();
    void schedulerOneEventPerPass();
    void schedulerCancelAndGoneContext();
};

// Checks the rules the shipped set must keep: unique contact ids, presence within 1 to 19, a named
// contact, every account's domain served by some address with a password set, every roster key a
// known account and every roster contact a known contact.
void TestDemoData::shippedDataIsComplete()
{
    const DemoData data = DemoData::builtIn();
    QVERIFY(data.accounts.size() >= 3);
    QVERIFY(data.addresses.size() >= 3);
    QVERIFY(data.findAddress(data.defaultAddress));
    QSet<int> ids;
    for (const Vyx::Service::Contact& contact : data.contacts) {
        QVERIFY(!ids.contains(contact.id));
        ids.insert(contact.id);
        QVERIFY(contact.presence >= 1 && contact.presence <= 19);
        QVERIFY(!contact.name.isEmpty());
    }
    for (const Vyx::Service::Account& account : data.accounts) {
        bool served = false;
        for (const Vyx::Service::ServiceAddress& address : data.addresses)
            served = served || address.domain == account.domain();
        QVERIFY2(served, qPrintable(account.user));
        QVERIFY(!account.password.isEmpty());
    }
    for (auto it = data.rosters.begin(); it != data.rosters.end(); ++it) {
        QVERIFY2(data.findAccount(it.key()), qPrintable(it.key()));
        for (int id : it.value().contacts)
            QVERIFY(data.findContact(id));
    }
    // The presence numbers the user can choose all occur.
    QSet<int> presences;
    for (const Vyx::Service::Contact& contact : data.contacts)
        presences.insert(contact.presence);
    for (int presence : {10, 5, 17, 2})
        QVERIFY(presences.contains(presence));
    QVERIFY(data.findContactByAddress(QStringLiteral("sip:Bob@demo.tavo")));
    QCOMPARE(data.findContactByAddress(QStringLiteral("bob@demo.tavo"))->id, 2);
    // A bare scheme with nothing after it finds no contact.
    QVERIFY(!data.findContactByAddress(QStringLiteral("sip:")));
    // Letter case and the scheme's case do not matter; a part of an address
    // is no address.
    const auto idOf = [&data](const char* address) {
        const Vyx::Service::Contact* found = data.findContactByAddress(QLatin1String(address));
        return found ? found->id : -1;
    };
    // The third form shows that surrounding blanks are trimmed as well as case ignored in scheme,
    // user and domain.
    for (const char* address : {"SIP:bob@demo.tavo", "BOB@DEMO.TAVO", " sip:bob@Demo.Tavo "})
        QCOMPARE(idOf(address), 2);
    // The test checks != 2 rather than -1 because these near misses may still match some other
    // contact; they must only not match bob.
    for (const char* address : {"bob@demo.tav", "ob@demo.tavo", "sip:sip:bob@demo.tavo", "bob@demo.tavo bob"})
        QVERIFY2(idOf(address) != 2, address);
    // A dialled number reaches the person whose phone it is, however written.
    for (const char* number : {"+44 20 7946 0107", "+442079460107", "sip:+44-20-7946-0107"}) {
        // Blanks, hyphens and a sip: scheme are all ignored, so the three forms reduce to the same
        // plus sign and digits.
        const Vyx::Service::Contact* grace = data.findContactByAddress(QLatin1String(number));
        QVERIFY2(grace, number);
        QCOMPARE(grace->name, QStringLiteral("Grace Green"));
    }
    // Each of these fails: one digit short, no leading plus, one digit extra, a plus alone, a plus
    // inside, a trailing letter. So the whole number must match, with exactly one leading plus.
    for (const char* number :
         {"+44 20 7946 010", "442079460107", "+44 20 7946 0107 9", "+", "+44 20 7946 01+07", "+44 20 7946 0107x"})
        QVERIFY2(!data.findContactByAddress(QLatin1String(number)), number);
}

// The default account must sign in with its shipped password, and findAccount must find it even
// when given in mixed case.
void TestDemoData::defaultAccountSignsIn()
{
    const DemoData data = DemoData::builtIn();
    QCOMPARE(data.defaultAccount, QStringLiteral("alice@demo.tavo"));
    const Vyx::Service::Account* alice = data.findAccount(QStringLiteral("Alice@Demo.Tavo"));
    QVERIFY(alice);
    QCOMPARE(alice->password, QStringLiteral("alice"));
    QVERIFY(alice->enabled);
    QVERIFY(alice->configurationAvailable);
    const Vyx::Service::Roster roster = data.roster(alice->user);
    QVERIFY(roster.groups.size() >= 2);
    QVERIFY(roster.contacts.size() >= 5);
    // Groups keep the order of the data, so the first one is Team.
    QCOMPARE(roster.groups.first().name, QStringLiteral("Team"));
    QVERIFY(!roster.contacts.contains(1)); // not herself
}

// hostOf lower-cases and trims, strips scheme, port, path and query from a URL, and yields an
// empty string for empty or unparseable input instead of failing.
void TestDemoData::hostOf_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::newRow("host") << "demo.tavo"
                          << "demo.tavo";
    QTest::newRow("case and blanks") << "  Demo.TAVO "
                                     << "demo.tavo";
    QTest::newRow("url") << "https://demo.tavo:8443/dm?x=1"
                         << "demo.tavo";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("garbage") << "::::"
                             << "";
}

void TestDemoData::hostOf()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QCOMPARE(DemoData::hostOf(address), host);
}

// Malformed JSON and a non-object top level make the loaders return false and fill the error text;
// an empty object loads and adds nothing.
void TestDemoData::badDocuments()
{
    DemoData data;
    QString error;
    QVERIFY(!data.loadService("not json", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!data.loadDirectory("[1, 2]", &error));
    QCOMPARE(error, QStringLiteral("the document is not a JSON object"));
    // The error pointer may be left out.
    QVERIFY(data.loadService("{}"));
    QVERIFY(data.accounts.isEmpty());
}

// Bad entries are logged and skipped one by one, while the rest of each document still loads and
// both calls return true.
void TestDemoData::badEntriesAreSkipped()
{
    // The capture starts before loading so the warnings are caught, and it is stopped before
    // messages() is read.
    TestSupport::LogCapture capture;
    DemoData data;
    QVERIFY(data.loadService(R"({
        "services": [ {"address": "a.example", "domain": "a.example", "status": "sleepy"},
                      {"address": "", "domain": "a.example"},
                      {"address": "b.example", "domain": "b.example"} ],
        "configuration": { "x": 1, "5": true, "6": {"a": 1}, "72": [["en", "1"]] },
        "accounts": [ {"user": "nodomain", "password": "p"},
                      {"user": "Zed@B.example", "password": "p"},
                      {"user": "zed@b.example", "password": "q"} ]
    })"));
    QVERIFY(data.loadDirectory(R"({
        "contacts": [ {"id": 1, "name": "One", "presence": 42}, {"id": 1, "name": "Again"}, {"id": 0, "name": "Zero"},
                      {"id": 2} ],
        "rosters": { "zed@b.example": { "contacts": [1, 9], "groups": [ {"id": 1, "name": "G", "contacts": [1, 7]},
                                                                     {"name": "nameless"} ] } }
    })"));
    capture.stop();
    const QStringList log = capture.messages();

    // Of the three services, the one with status "sleepy" and the one with an empty address are
    // dropped, leaving b.example.
    QCOMPARE(data.addresses.size(), 1);
    QCOMPARE(data.addresses.first().host, QStringLiteral("b.example"));
    QCOMPARE(data.configuration.keys(), (QList<int>{5, 72})); // a list is a value (72's pairs), an object is not
    QCOMPARE(data.configuration.value(72).toList().value(0).toList().value(1).toString(), QStringLiteral("1"));
    // "nodomain" has no domain, and the two zed entries differ only in letter case, so they count
    // as one account.
    QCOMPARE(data.accounts.size(), 1);
    QCOMPARE(data.accounts.first().password, QStringLiteral("p")); // the first entry is kept
    // The contact with presence 42 is kept, with a warning and presence 2. The repeated id 1, id 0
    // and the nameless id 2 are dropped.
    QCOMPARE(data.contacts.size(), 1);
    QCOMPARE(data.contacts.first().presence, 2);
    // Roster keys are matched without regard to letter case.
    const Vyx::Service::Roster roster = data.roster(QStringLiteral("ZED@b.example"));
    // Contact 9 is unknown, so it is removed from the roster's contacts.
    QCOMPARE(roster.contacts, QList<int>{1});
    // The group without a name is dropped, and its unknown contact 7 is removed from group 1.
    QCOMPARE(roster.groups.size(), 1);
    QCOMPARE(roster.groups.first().contacts, QList<int>{1});
    QVERIFY(!log.filter(QStringLiteral("unknown status \"sleepy\"")).isEmpty());
    QVERIFY(!log.filter(QStringLiteral("has no domain")).isEmpty());
    QVERIFY(!log.filter(QStringLiteral("listed twice")).isEmpty());
    QVERIFY(!log.filter(QStringLiteral("outside 1 to 19")).isEmpty());
    QVERIFY(!log.filter(QStringLiteral("unknown contact 9")).isEmpty());
    QVERIFY(!log.filter(QStringLiteral("configuration value 6 is neither")).isEmpty());
}

// An account's recording mode: 3, 4 or 5; anything else is logged and none
// is used (the account's calls are not recorded).
void TestDemoData::recordingModeOfAnAccount_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("warned");
    // A missing field gives 0 without a warning; only a value that is present but not accepted
    // warns.
    QTest::newRow("none given") << QString() << 0 << false;
    QTest::newRow("3") << "3" << 3 << false;
    QTest::newRow("4") << "4" << 4 << false;
    QTest::newRow("5") << "5" << 5 << false;
    QTest::newRow("2") << "2" << 0 << true;
    QTest::newRow("6") << "6" << 0 << true;
    QTest::newRow("negative") << "-1" << 0 << true;
    // Only JSON integers 3 to 5 pass. A fraction, a huge number, a string (even "5"), a list and
    // null all fall back to 0.
    QTest::newRow("fraction") << "4.5" << 0 << true;
    QTest::newRow("huge") << "1e300" << 0 << true;
    QTest::newRow("text") << "\"5\"" << 0 << true;
    QTest::newRow("markup") << "\"<b>5</b>\"" << 0 << true;
    QTest::newRow("list") << "[5]" << 0 << true;
    QTest::newRow("null") << "null" << 0 << true;
}

void TestDemoData::recordingModeOfAnAccount()
{
    QFETCH(QString, value);
    QFETCH(int, mode);
    QFETCH(bool, warned);
    TestSupport::LogCapture capture;
    DemoData data;
    // The value is spliced into the JSON text as it stands, which is why the text rows carry their
    // own quotes.
    const QString field = value.isEmpty() ? QString() : QStringLiteral(", \"recordingMode\": ") + value;
    QVERIFY(data.loadService(
        QStringLiteral(R"({"accounts": [ {"user": "zed@b.example", "password": "p"%1} ]})").arg(field).toUtf8()));
    capture.stop();
    QCOMPARE(data.accounts.size(), 1);
    QCOMPARE(data.accounts.first().recordingMode, mode);
    QCOMPARE(!capture.messages().filter(QStringLiteral("recording mode")).isEmpty(), warned);
}

void TestDemoData::profiles_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<int>("answers");
    QTest::addColumn<int>("scheduled");
    QTest::addColumn<bool>("empty");
    // answers -1 means no answer delay is set; empty is true only when there is neither an answer
    // delay nor a schedule.
    QTest::newRow("none") << QByteArray("{}") << -1 << 0 << true;
    QTest::newRow("answers") << QByteArray(R"({"answersAfterMs": 1200})") << 1200 << 0 << false;
    QTest::newRow("schedule") << QByteArray(
        R"({"presenceSchedule": {"everyMs": 5000, "states": [[5, "a"], [10, ""]]}})")
                              << -1 << 2 << false;
    // [25, "x"] is out of range, [0] is out of range and lacks text, and "junk" is not a pair, so
    // only [10, "ok"] is kept.
    QTest::newRow("state out of range skipped")
        << QByteArray(R"({"presenceSchedule": {"everyMs": 5000, "states": [[25, "x"], [0], "junk", [10, "ok"]]}})")
        << -1 << 1 << false;
    // An everyMs of 10 is too fast, so the whole schedule is dropped and the profile ends up
    // empty.
    QTest::newRow("schedule too fast dropped")
        << QByteArray(R"({"presenceSchedule": {"everyMs": 10, "states": [[5, "a"]]}})") << -1 << 0 << true;
    // A profile that is not an object leaves the contact with an empty profile, and loading still
    // succeeds.
    QTest::newRow("profile not an object") << QByteArray(R"("<script>")") << -1 << 0 << true;
}

void TestDemoData::profiles()
{
    QFETCH(QByteArray, profile);
    QFETCH(int, answers);
    QFETCH(int, scheduled);
    QFETCH(bool, empty);
    Vyx::Service::DemoData data;
    // The profile bytes are spliced in raw, so each row must be a valid JSON value.
    QVERIFY(data.loadDirectory(R"({"contacts": [{"id": 1, "name": "P", "profile": )" + profile + "}]}"));
    const Vyx::Service::Contact* contact = data.findContact(1);
    QVERIFY(contact);
    QCOMPARE(contact->profile.answersAfterMs, answers);
    QCOMPARE(contact->profile.presenceSchedule.size(), scheduled);
    QCOMPARE(contact->profile.isEmpty(), empty);
}

void TestDemoData::timingFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<double>("factor");
    // Negative and non-numeric values fall back to a factor of 1, zero is taken as is, and blanks
    // around a number are trimmed.
    QTest::newRow("unset") << QByteArray() << 1.0;
    QTest::newRow("zero") << QByteArray("0") << 0.0;
    QTest::newRow("double") << QByteArray("2") << 2.0;
    QTest::newRow("half") << QByteArray(" 0.5 ") << 0.5;
    QTest::newRow("negative") << QByteArray("-1") << 1.0;
    QTest::newRow("text") << QByteArray("fast") << 1.0;
}

void TestDemoData::timingFromEnvironment()
{
    QFETCH(QByteArray, value);
    QFETCH(double, factor);
    // A null array stands for an unset variable. It is unset again after reading so that later
    // slots see the default.
    if (value.isNull())
        qunsetenv("TAVO_SERVICE_DELAY_SCALE");
    else
        qputenv("TAVO_SERVICE_DELAY_SCALE", value);
    const Timing timing = Timing::fromEnvironment();
    qunsetenv("TAVO_SERVICE_DELAY_SCALE");
    const Timing standard = Timing::standard();
    // The expected value truncates as the code does: for example, a standard delay of 1501 ms at
    // factor 0.5 gives 750.
    QCOMPARE(timing.authenticate, int(standard.authenticate * factor));
    QCOMPARE(timing.reconnect, int(standard.reconnect * factor));
    QCOMPARE(timing.signOut, int(standard.signOut * factor));
    QVERIFY(standard.authenticate > 0);
    // delayFor(4) is 0 under immediate timing and equals the authenticate delay under standard
    // timing.
    QCOMPARE(Timing::immediate().delayFor(4), 0);
    QCOMPARE(standard.delayFor(4), standard.authenticate);
}

// Zero-delay posts run in post order. d, posted from inside c, runs after the ones already queued
// but before the 30 ms one. pendingCount counts callbacks not yet run: 4 before d is added, and 0
// once all have run.
void TestDemoData::schedulerOrder()
{
    Scheduler scheduler;
    QObject context;
    QStringList ran;
    scheduler.post(30, &context, [&ran] { ran.append(QStringLiteral("late")); });
    scheduler.post(0, &context, [&ran] { ran.append(QStringLiteral("a")); });
    scheduler.post(0, &context, [&ran] { ran.append(QStringLiteral("b")); });
    scheduler.post(0, &context, [&ran, &scheduler, &context] {
        ran.append(QStringLiteral("c"));
        scheduler.post(0, &context, [&ran] { ran.append(QStringLiteral("d")); });
    });
    QCOMPARE(scheduler.pendingCount(), 4);
    // QTRY_COMPARE spins the event loop while polling, and that loop is what drives the scheduler.
    QTRY_COMPARE(ran.size(), 5);
    QCOMPARE(ran, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                               QStringLiteral("late")}));
    QCOMPARE(scheduler.pendingCount(), 0);
}

// post never runs a callback at once; it runs only from the event loop.
void TestDemoData::schedulerNeverRunsInsidePost()
{
    Scheduler scheduler;
    QObject context;
    bool ran = false;
    scheduler.post(0, &context, [&ran] { ran = true; });
    QVERIFY(!ran);
    QCoreApplication::processEvents();
    // A single processEvents pass may not reach the callback, so the check keeps polling.
    QTRY_VERIFY(ran);
}

void TestDemoData::schedulerOneEventPerPass()
{
    // Work queued by the first event runs before the second event.
    Scheduler scheduler;
    QObject context;
    QStringList ran;
    scheduler.post(0, &context, [&ran, &context] {
        ran.append(QStringLiteral("first"));
        // This call goes onto Qt's own event queue. Seeing it before "second" shows that the
        // scheduler runs one callback and then returns to the event loop, rather than draining its
        // queue in one pass.
        QMetaObject::invokeMethod(
            &context, [&ran] { ran.append(QStringLiteral("queued")); }, Qt::QueuedConnection);
    });
    scheduler.post(0, &context, [&ran] { ran.append(QStringLiteral("second")); });
    QTRY_COMPARE(ran.size(), 3);
    QCOMPARE(ran, (QStringList{QStringLiteral("first"), QStringLiteral("queued"), QStringLiteral("second")}));
}

// Callbacks whose context is cancelled or deleted are dropped without running. cancel(context)
// removes only that context's callbacks, and pendingCount(context) counts per context.
void TestDemoData::schedulerCancelAndGoneContext()
{
    Scheduler scheduler;
    QObject kept;
    auto* gone = new QObject;
    QObject cancelled;
    QStringList ran;
    scheduler.post(0, gone, [&ran] { ran.append(QStringLiteral("gone")); });
    scheduler.post(0, &cancelled, [&ran] { ran.append(QStringLiteral("cancelled")); });
    scheduler.post(5, &kept, [&ran] { ran.append(QStringLiteral("kept")); });
    QCOMPARE(scheduler.pendingCount(&cancelled), 1);
    scheduler.cancel(&cancelled);
    QCOMPARE(scheduler.pendingCount(&cancelled), 0);
    // gone is deleted before the event loop ever runs, so its callback never runs.
    delete gone;
    QTRY_COMPARE(ran, QStringList{QStringLiteral("kept")});
    // Dropped callbacks also leave the pending count, so it reaches 0.
    QTRY_COMPARE(scheduler.pendingCount(), 0);
}

// QTEST_MAIN creates an application object, which the scheduler's event-loop work needs, unlike
// the field-type test.
QTEST_MAIN(TestDemoData)
#include "tst_demo_data.moc"
