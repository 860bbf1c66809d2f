// The service's presence details: a contact's own location, the date of its
// presence, its signed-in devices and IM address (with the roster and in the
// presence area's "changed"), the scenario commands that change them, and
// the test-call numbers of the demo configuration.

#include "demo_credentials.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Envelope.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
namespace PresenceWords = Vyx::Backend::Vocabulary::Presence;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

namespace {

// Devices as "name:presence:status" joined by "|", the way the rows write them.
QString devicesText(const QVariant& devices)
{
    // A value that is not a list yields no parts, so the result is an empty string. Rows with no
    // devices expect exactly that "".
    QStringList parts;
    for (const QVariant& value : devices.toList()) {
        const QVariantMap device = value.toMap();
        // Each device map becomes name:state:status. A missing status leaves the last part empty,
        // so bob's laptop reads "laptop:5:". A missing state reads as 0.
        parts.append(QStringLiteral("%1:%2:%3")
                         .arg(device.value(PresenceWords::Field::Resource).toString())
                         .arg(device.value(PresenceWords::Field::State).toInt())
                         .arg(device.value(PresenceWords::Field::Status).toString()));
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace

// Each test builds a fresh service on a manual clock and a client on that service in init. Where
// needed, it signs alice in. It then checks the events her session's channel delivered, which are
// recorded in m_Events, and the client's contact objects.
class TestPresenceDetails : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rosterCarriesImAddressAndDevices_data();
    void rosterCarriesImAddressAndDevices();
    void locationReachesTheWatchers_data();
    void locationReachesTheWatchers();
    void devicesReachTheWatchers_data();
    void devicesReachTheWatchers();
    void hostileCommandsAreRefused_data();
    void hostileCommandsAreRefused();
    void presenceChangeKeepsLocationAndDevices();
    void demoDevicesAreChecked_data();
    void demoDevicesAreChecked();
    void testCallNumbersByLanguage_data();
    void testCallNumbersByLanguage();
    void dateIsTheTimeAtTheLocation_data();
    void dateIsTheTimeAtTheLocation();
    void dateMovesOnEveryMinute();

private:
    // Signs alice in and records every event her session's channel hands on.
    bool signInAlice();
    // The client's contact of the service's contact id (null: none).
    Vyx::Contacts::ContactPtr clientContact(int serverId) const;
    // The last event of the area and kind for the object, or an empty one.
    Vyx::Backend::Event lastEvent(const QString& area, const QString& kind, const QString& objectId) const;
    QVariantMap rosterRecord(int contactId) const;

    // The time source the service was built on. It is created first and deleted last.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    Vyx::Client* m_Client = nullptr;
    // Every event alice's channel delivered since the last clear, in arrival order. lastEvent
    // searches it from the end and rosterRecord from the start.
    QList<Vyx::Backend::Event> m_Events;
};

void TestPresenceDetails::init()
{
    // The service gets the manual clock and Timing::immediate(). Tests then drive its scheduler by
    // hand with runUntilIdle and advance.
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this, m_Clock);
    // The client gets no parent, so cleanup has to delete it. It is built on m_Service.
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    // Without this, events left from a previous test could be found by lastEvent and rosterRecord.
    m_Events.clear();
}

void TestPresenceDetails::cleanup()
{
    // Objects are deleted in reverse order of creation. The client, built on the service, goes
    // before the service, and the service, built on the clock, goes before the clock.
    delete m_Client;
    m_Client = nullptr;
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
    m_Clock = nullptr;
}

Vyx::Contacts::ContactPtr TestPresenceDetails::clientContact(int serverId) const
{
    // Null when there is no client or no open session. With no contacts manager there is nothing
    // to search either.
    SessionManagerBase* session = m_Client ? m_Client->currentSession() : nullptr;
    if (!session || !session->contactsManager())
        return Vyx::Contacts::ContactPtr();
    // A linear scan on the service-side id. The first contact with that id wins, and null entries
    // are skipped.
    for (const Vyx::Contacts::ContactPtr& contact : session->contactsManager()->contacts())
        if (contact && contact->serverId() == serverId)
            return contact;
    return Vyx::Contacts::ContactPtr();
}

bool TestPresenceDetails::signInAlice()
{
    // The channel comes with the opening, before the service sends the roster.
    connect(m_Client, &Vyx::Client::sessionOpened, this, [this](SessionManagerBase& session) {
        // The hook is made per client. Each sign-in on a new client, as in
        // devicesReachTheWatchers, attaches that client's channel, and every event goes into the
        // shared m_Events.
        if (session.channel())
            connect(session.channel(), &Vyx::Backend::Channel::eventReceived, this,
                    [this](const Vyx::Backend::Event& event) { m_Events.append(event); });
    });
    // Returns false at once if the client refuses the sign-in. The credentials come from the test
    // support helper for alice's address.
    if (!m_Client->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                          QStringLiteral("demo.tavo"), nullptr))
        return false;
    // Running the scheduler until idle lets the service's queued replies, the roster among them,
    // reach the channel before the checks below.
    m_Service->scheduler()->runUntilIdle();
    SessionManagerBase* session = m_Client->currentSession();
    // Success needs a signed-in session and at least one recorded event. A sign-in whose channel
    // delivered nothing counts as a failure.
    return session && session->isSignedIn() && !m_Events.isEmpty();
}

Vyx::Backend::Event TestPresenceDetails::lastEvent(const QString& area, const QString& kind,
                                                   const QString& objectId) const
{
    // The search goes from the newest event back, so after several changes to one contact the
    // latest one wins.
    for (int i = m_Events.size() - 1; i >= 0; --i) {
        const Vyx::Backend::Event& event = m_Events.at(i);
        if (event.area == area && event.kind == kind && event.objectId == objectId)
            return event;
    }
    // A default Event matches none of the wanted area, kind or id. Tests that compare its kind
    // then fail on that comparison instead of reading missing data.
    return Vyx::Backend::Event{};
}

QVariantMap TestPresenceDetails::rosterRecord(int contactId) const
{
    // Unlike lastEvent, the first matching record in arrival order wins. Events outside the
    // contacts area, or that are not batches, are skipped.
    for (const Vyx::Backend::Event& event : m_Events) {
        if (event.area != ContactsWords::Area || event.kind != ContactsWords::Event::Batch)
            continue;
        for (const QVariant& value : event.data.value(ContactsWords::Field::Contacts).toList()) {
            const QVariantMap record = value.toMap();
            // Ids compare as integers. A record without an id reads as 0, which none of the ids
            // used here (2, 3 and 7) equals.
            if (record.value(Vyx::Backend::Keys::Id).toInt() == contactId)
                return record;
        }
    }
    return QVariantMap();
}

void TestPresenceDetails::rosterCarriesImAddressAndDevices_data()
{
    // Each row names a contact id on alice's roster, its expected IM address and its devices in
    // devicesText form.
    QTest::addColumn<int>("contactId");
    QTest::addColumn<QString>("jid");
    QTest::addColumn<QString>("devices");

    QTest::newRow("bob: two devices") << 2 << "bob@demo.tavo"
                                      << "desk-phone:10:At my desk|laptop:5:";
    QTest::newRow("carol: one device") << 3 << "carol@demo.tavo"
                                       << "mobile:5:Back at two";
    // For grace, an absent IM address and no devices both come back as empty strings, while the
    // record itself is still present.
    QTest::newRow("grace: no IM address, no device") << 7 << ""
                                                     << "";
}

void TestPresenceDetails::rosterCarriesImAddressAndDevices()
{
    QFETCH(int, contactId);
    QFETCH(QString, jid);
    QFETCH(QString, devices);

    QVERIFY(signInAlice());
    const QVariantMap record = rosterRecord(contactId);
    QVERIFY2(!record.isEmpty(), "the contact is on alice's roster");
    QCOMPARE(record.value(ContactsWords::Field::Jid).toString(), jid);
    QCOMPARE(devicesText(record.value(ContactsWords::Field::Devices)), devices);
    // No location command has run yet, so the roster location is empty.
    QCOMPARE(record.value(ContactsWords::Field::PresenceLocation).toString(), QString());
    // Nobody changed the presence yet: its date is the service's start.
    QCOMPARE(record.value(ContactsWords::Field::PresenceDate).toLongLong(), m_Service->wallTime());
    // The client's contact has them.
    const Vyx::Contacts::ContactPtr contact = clientContact(contactId);
    QVERIFY(contact);
    QCOMPARE(contact->getJid(), jid);
    // The client holds the devices as the presence's extended infos. devicesText reads them with
    // the same fields as the roster record.
    QCOMPARE(devicesText(contact->getPresence()->extendedInfos()), devices);
    QCOMPARE(contact->getPresence()->changedDate().toMSecsSinceEpoch(), m_Service->wallTime());
}

void TestPresenceDetails::locationReachesTheWatchers_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("location");

    // The location command takes a contact followed by the location text.
    QTest::newRow("one word") << "location bob Lisbon"
                              << "Lisbon";
    QTest::newRow("quoted with blanks") << "location bob \"Room 4.12, second floor\""
                                        << "Room 4.12, second floor";
    // Without quotes, the words after the contact together become the location.
    QTest::newRow("unquoted with blanks") << "location bob Room 4.12"
                                          << "Room 4.12";
    // The contact can be named by its address as well as by its short name. Both resolve to bob,
    // contact 2.
    QTest::newRow("by address") << "location sip:bob@demo.tavo Home"
                                << "Home";
    // No text after the contact clears the location.
    QTest::newRow("none") << "location bob"
                          << "";
    // Markup comes back character for character, with no escaping or stripping, in both the event
    // and the client.
    QTest::newRow("markup stays text") << "location bob \"<b>Home</b> & <img src=x>\""
                                       << "<b>Home</b> & <img src=x>";
    QTest::newRow("other scripts") << QString::fromUtf8("location bob \"Zürich 東京\"")
                                   << QString::fromUtf8("Zürich 東京");
    // A 10000-character location arrives as its first 1024 characters only.
    QTest::newRow("10000 characters cut at 1024")
        << QStringLiteral("location bob %1").arg(QString(10000, QLatin1Char('x'))) << QString(1024, QLatin1Char('x'));
}

void TestPresenceDetails::locationReachesTheWatchers()
{
    QFETCH(QString, line);
    QFETCH(QString, location);

    QVERIFY(signInAlice());
    // Moving on a minute first makes the new presence date differ from the service's start. The
    // Date check then shows that the change stamped the current wall time.
    m_Service->scheduler()->advance(60000);
    Vyx::Service::Script script(m_Service);
    QString error;
    // If the line is refused, the script's error text becomes the failure message.
    QVERIFY2(script.run(line, nullptr, &error), qPrintable(error));
    // The change reaches alice's channel only once the scheduler runs.
    m_Service->scheduler()->runUntilIdle();

    // Object id "2" is bob's contact id written as text. The latest changed event for him is the
    // one taken.
    const Vyx::Backend::Event changed = lastEvent(PresenceWords::Area, PresenceWords::Event::Changed, "2");
    QCOMPARE(changed.kind, PresenceWords::Event::Changed);
    QCOMPARE(changed.data.value(PresenceWords::Field::Location).toString(), location);
    QCOMPARE(changed.data.value(PresenceWords::Field::Date).toLongLong(), m_Service->wallTime());
    // The rest of the presence stays as it was.
    QCOMPARE(changed.data.value(PresenceWords::Field::State).toInt(), 10);
    QCOMPARE(changed.data.value(PresenceWords::Field::Status).toString(), QStringLiteral("At my desk"));
    // The devices stay those of the built-in demo data, the same as bob's roster row in
    // rosterCarriesImAddressAndDevices.
    QCOMPARE(devicesText(changed.data.value(PresenceWords::Field::Devices)),
             QStringLiteral("desk-phone:10:At my desk|laptop:5:"));
    // The client's contact shows them.
    const Vyx::Contacts::ContactPtr bob = clientContact(2);
    QVERIFY(bob);
    // Location and date must also land on the client's presence, with the status text untouched.
    QCOMPARE(bob->getPresence()->location(), location);
    QCOMPARE(bob->getPresence()->changedDate().toMSecsSinceEpoch(), m_Service->wallTime());
    QCOMPARE(bob->getPresence()->statusText(), QStringLiteral("At my desk"));
}

void TestPresenceDetails::devicesReachTheWatchers_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("devices");

    // Bare device names get presence 10.
    QTest::newRow("names only: available") << "devices bob desk laptop"
                                           << "desk:10:|laptop:10:";
    QTest::newRow("with presence") << "devices bob desk:17 phone:5"
                                   << "desk:17:|phone:5:";
    // Quoting lets the status hold blanks and colons. Only the first two colons split name,
    // presence and status.
    QTest::newRow("quoted status with blanks") << "devices bob \"laptop:17:In a meeting: room 2\""
                                               << "laptop:17:In a meeting: room 2";
    QTest::newRow("none") << "devices bob"
                          << "";
    QTest::newRow("markup in the status stays text") << "devices bob \"web:10:<i>x</i>\""
                                                     << "web:10:<i>x</i>";
    // Twenty repeats of " d" give twenty devices named d. The expected text repeats "|d:10:"
    // twenty times, and mid(1) drops the leading bar. Twenty is the limit;
    // hostileCommandsAreRefused shows that 21 is refused.
    QTest::newRow("twenty devices") << QStringLiteral("devices bob") + QString(" d").repeated(20)
                                    << QString("|d:10:").repeated(20).mid(1);
}

void TestPresenceDetails::devicesReachTheWatchers()
{
    QFETCH(QString, line);
    QFETCH(QString, devices);

    QVERIFY(signInAlice());
    Vyx::Service::Script script(m_Service);
    QString error;
    QVERIFY2(script.run(line, nullptr, &error), qPrintable(error));
    m_Service->scheduler()->runUntilIdle();

    const Vyx::Backend::Event changed = lastEvent(PresenceWords::Area, PresenceWords::Event::Changed, "2");
    QCOMPARE(changed.kind, PresenceWords::Event::Changed);
    QCOMPARE(devicesText(changed.data.value(PresenceWords::Field::Devices)), devices);
    // Changing the devices leaves bob's own presence at 10.
    QCOMPARE(changed.data.value(PresenceWords::Field::State).toInt(), 10);
    QVERIFY(clientContact(2));
    QCOMPARE(devicesText(clientContact(2)->getPresence()->extendedInfos()), devices);

    // The next sign-in's roster has them too.
    delete m_Client;
    // Clearing matters because rosterRecord takes the first batch it finds. Without it, the first
    // sign-in's roster would answer instead of the new one.
    m_Events.clear();
    // A fresh client on the same service signs in again. Its roster must carry the changed
    // devices, which shows the service kept them and did not only forward the event.
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    QVERIFY(signInAlice());
    QCOMPARE(devicesText(rosterRecord(2).value(ContactsWords::Field::Devices)), devices);
}

void TestPresenceDetails::hostileCommandsAreRefused_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");

    // The expected text quotes the refused token. A presence must be 1 to 19, and a name 1 to 256
    // characters.
    const QString device = QStringLiteral(
        "devices: \"%1\" is no device (name of 1 to 256 characters, then optionally :1-19 and :status text)");
    QTest::newRow("location of nobody") << "location"
                                        << "location needs a contact";
    QTest::newRow("devices of nobody") << "devices"
                                       << "devices needs a contact";
    QTest::newRow("device without a name") << "devices bob :5" << device.arg(":5");
    QTest::newRow("presence 0") << "devices bob desk:0" << device.arg("desk:0");
    QTest::newRow("presence 20") << "devices bob desk:20" << device.arg("desk:20");
    QTest::newRow("presence in words") << "devices bob desk:away" << device.arg("desk:away");
    QTest::newRow("empty presence") << "devices bob desk:" << device.arg("desk:");
    // A 257-character name is refused, and the message quotes only its first 40 characters.
    QTest::newRow("name of 257 characters")
        << QStringLiteral("devices bob ") + QString(257, QLatin1Char('n')) << device.arg(QString(40, QLatin1Char('n')));
    // Twenty-one devices exceed the 20-device limit. They are refused with their own message
    // rather than the per-device one.
    QTest::newRow("21 devices") << QStringLiteral("devices bob") + QString(" d").repeated(21)
                                << "devices takes at most 20 devices";
}

void TestPresenceDetails::hostileCommandsAreRefused()
{
    QFETCH(QString, line);
    QFETCH(QString, error);

    QVERIFY(signInAlice());
    Vyx::Service::Script script(m_Service);
    // The count of events seen before the command. A refused line must add none, even after the
    // scheduler runs.
    const int before = m_Events.size();
    QString refused;
    // The command must fail and fill in the error text exactly as the row gives it.
    QVERIFY(!script.run(line, nullptr, &refused));
    QCOMPARE(refused, error);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(m_Events.size(), before);
}

void TestPresenceDetails::presenceChangeKeepsLocationAndDevices()
{
    QVERIFY(signInAlice());
    Vyx::Service::Script script(m_Service);
    QString error;
    // Location and devices are set first, then five seconds pass, then carol's presence changes.
    // Carol is contact 3.
    QVERIFY2(script.run(QStringLiteral("location carol \"Lab 3\""), nullptr, &error), qPrintable(error));
    QVERIFY2(script.run(QStringLiteral("devices carol \"phone:17:On a call\""), nullptr, &error), qPrintable(error));
    m_Service->scheduler()->advance(5000);
    // This command sets state and status only. The checks below show that the location and devices
    // set earlier survive it.
    QVERIFY2(script.run(QStringLiteral("presence carol 10 Free"), nullptr, &error), qPrintable(error));
    m_Service->scheduler()->runUntilIdle();

    const Vyx::Backend::Event changed = lastEvent(PresenceWords::Area, PresenceWords::Event::Changed, "3");
    QCOMPARE(changed.data.value(PresenceWords::Field::State).toInt(), 10);
    QCOMPARE(changed.data.value(PresenceWords::Field::Status).toString(), QStringLiteral("Free"));
    QCOMPARE(changed.data.value(PresenceWords::Field::Location).toString(), QStringLiteral("Lab 3"));
    QCOMPARE(devicesText(changed.data.value(PresenceWords::Field::Devices)), QStringLiteral("phone:17:On a call"));
    // The date is the time of the last change, five seconds after the others, read now from the
    // service's wall time.
    QCOMPARE(changed.data.value(PresenceWords::Field::Date).toLongLong(), m_Service->wallTime());
}

void TestPresenceDetails::demoDevicesAreChecked_data()
{
    QTest::addColumn<QString>("devices");
    QTest::addColumn<QString>("kept");

    // Each row is the devices value of one demo contact in JSON. kept is what survives the checks,
    // in devicesText form.
    QTest::newRow("good") << R"([{"resource": "desk", "presence": 17, "status": "x"}])"
                          << "desk:17:x";
    QTest::newRow("presence left out: available") << R"([{"resource": "desk"}])"
                                                  << "desk:10:";
    // Entries without a name, or with only blanks as the name, are dropped.
    QTest::newRow("no name") << R"([{"presence": 5}, {"resource": "  "}])"
                             << "";
    // Presence 0 and 20 lie outside 1 to 19, so both entries are dropped.
    QTest::newRow("presence out of range") << R"([{"resource": "a", "presence": 0}, {"resource": "b", "presence": 20}])"
                                           << "";
    // Entries that are not objects are dropped, and so is a devices value that is not a list.
    QTest::newRow("not objects") << R"([1, "desk", null, []])"
                                 << "";
    QTest::newRow("not a list") << R"("desk")"
                                << "";
    QTest::newRow("name of 257 characters") << QStringLiteral(R"([{"resource": "%1"}])").arg(QString(257, 'n')) << "";
    // Builds a JSON list of 25 devices, d0 to d24, with a comma before each one except the first.
    QString many = QStringLiteral("[");
    for (int i = 0; i < 25; ++i)
        many += QStringLiteral(R"(%1{"resource": "d%2"})").arg(i ? "," : "").arg(i);
    many += QLatin1Char(']');
    // Only d0 to d19 are expected, each with the default presence 10 and no status.
    QStringList first20;
    for (int i = 0; i < 20; ++i)
        first20.append(QStringLiteral("d%1:10:").arg(i));
    QTest::newRow("25 devices: the first 20 kept") << many << first20.join(QLatin1Char('|'));
}

void TestPresenceDetails::demoDevicesAreChecked()
{
    QFETCH(QString, devices);
    QFETCH(QString, kept);

    Vyx::Service::DemoData data;
    QString error;
    const QString json
        = QStringLiteral(R"({"contacts": [{"id": 1, "name": "Ann", "devices": %1}], "rosters": {}})").arg(devices);
    // The data loads straight from JSON bytes, with no service running. The rosters are empty
    // because only the contact's devices matter here.
    QVERIFY2(data.loadDirectory(json.toUtf8(), &error), qPrintable(error));
    QCOMPARE(data.contacts.size(), 1); // the contact stays whatever its devices
    QVariantList records;
    // The Device structs are turned into the same maps the events carry, so devicesText can
    // compare them.
    for (const Vyx::Service::Device& device : data.contacts.first().devices)
        records.append(QVariantMap{{PresenceWords::Field::Resource, device.resource},
                                   {PresenceWords::Field::State, device.presence},
                                   {PresenceWords::Field::Status, device.statusText}});
    QCOMPARE(devicesText(records), kept);
}

void TestPresenceDetails::testCallNumbersByLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("answers");

    // Each language maps to a test-call number. answers says whether the contact found at that
    // number picks up.
    QTest::newRow("English: the help desk answers") << "en"
                                                    << "+1 555 0100" << true;
    QTest::newRow("German") << "de"
                            << "+49 30 5550 0199" << false;
    QTest::newRow("French") << "fr"
                            << "+33 1 5550 0199" << false;
}

void TestPresenceDetails::testCallNumbersByLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, number);
    QFETCH(bool, answers);

    const Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    const Vyx::Service::Account* alice = data.findAccount(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QString found;
    // The configuration entry is a list of [language, number] pairs. Every pair must have exactly
    // two parts, and a later pair for the same language would replace an earlier one.
    for (const QVariant& pair : alice->configuration.value(72).toList()) {
        const QVariantList parts = pair.toList();
        QCOMPARE(parts.size(), 2);
        if (parts.at(0).toString() == language)
            found = parts.at(1).toString();
    }
    QCOMPARE(found, number);
    // The number is looked up as a contact address in the demo data.
    const Vyx::Service::Contact* reached = data.findContactByAddress(number);
    // A call counts as answered only when a contact exists at that address and its answer delay is
    // not negative.
    QCOMPARE(reached && reached->profile.answersAfterMs >= 0, answers);
}

QTEST_GUILESS_MAIN(TestPresenceDetails)
void TestPresenceDetails::dateIsTheTimeAtTheLocation_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("shown"); // "hh:mm" there at 12:00:30 UTC; empty: no date

    QTest::newRow("UTC-04") << "-04:00"
                            << "08:00";
    QTest::newRow("UTC+05:30") << "+05:30"
                               << "17:30";
    // At 12:00 UTC, +14:00 is 02:00 on the next day and -12:00 is 00:00 on the same day. These are
    // the two ends of the accepted range.
    QTest::newRow("UTC+14") << "+14:00"
                            << "02:00";
    QTest::newRow("UTC-12") << "-12:00"
                            << "00:00";
    QTest::newRow("blanks around") << " +01:00 "
                                   << "13:00";
    QTest::newRow("none") << ""
                          << "";
    QTest::newRow("a name") << "EST"
                            << "";
    QTest::newRow("no sign") << "04:00"
                             << "";
    // Offsets beyond 14 hours either way are refused, and so are minutes of 60 or more.
    QTest::newRow("hours past 14") << "+15:00"
                                   << "";
    QTest::newRow("past 14:00") << "-14:30"
                                << "";
    QTest::newRow("minutes past 59") << "+01:60"
                                     << "";
    QTest::newRow("trailing text") << "+01:00<b>"
                                   << "";
    // A trailing newline is trimmed like the blanks above, while trailing markup is refused.
    QTest::newRow("control characters") << QStringLiteral("+01:00\n") << "13:00";
    // A very long string of digits gives no date.
    QTest::newRow("huge") << QString(100000, QLatin1Char('9')) << "";
}

void TestPresenceDetails::dateIsTheTimeAtTheLocation()
{
    QFETCH(QString, zone);
    QFETCH(QString, shown);
    Vyx::Presence::PresenceData presence;
    // The clock is fixed, so the zone alone decides the time that is shown.
    presence.setClock([] { return QDateTime(QDate(2026, 3, 1), QTime(12, 0, 30), Qt::UTC); });
    // The spy is set up before the location, so a dateChanged emitted by setLocationInfo is
    // caught.
    QSignalSpy dates(&presence, &Vyx::Presence::PresenceData::dateChanged);
    presence.setLocationInfo(
        {{PresenceWords::LocationField::TimeZone, zone}, {Vyx::Backend::Keys::Text, QStringLiteral("Somewhere")}});
    // A valid date exists exactly when the zone is accepted.
    QCOMPARE(presence.date().isValid(), !shown.isEmpty());
    if (!shown.isEmpty()) {
        QCOMPARE(presence.date().time().toString(QStringLiteral("hh:mm")), shown);
        // With a date, a timer runs to refresh it at the next whole minute.
        QVERIFY(presence.minuteTimer() && presence.minuteTimer()->isActive());
        // The next whole minute is 29.5 s away.
        QVERIFY(qAbs(presence.minuteTimer()->remainingTime() - 29500) < 1000);
        QVERIFY(!dates.isEmpty());
    } else {
        // Without a date, the timer is either absent or stopped.
        QVERIFY(!presence.minuteTimer() || !presence.minuteTimer()->isActive());
    }
    // The location without its time zone: no date.
    presence.setLocationInfo({{Vyx::Backend::Keys::Text, QStringLiteral("Somewhere")}});
    // Dropping the time zone clears the date and stops the timer, even after a zone was accepted.
    QVERIFY(!presence.date().isValid());
    QVERIFY(!presence.minuteTimer() || !presence.minuteTimer()->isActive());
}

void TestPresenceDetails::dateMovesOnEveryMinute()
{
    Vyx::Presence::PresenceData presence;
    // 23:59:10 UTC at -04:00 is 19:59 on the same day.
    QDateTime now(QDate(2026, 3, 1), QTime(23, 59, 10), Qt::UTC);
    presence.setClock([&now] { return now; });
    presence.setLocationInfo({{PresenceWords::LocationField::TimeZone, QStringLiteral("-04:00")}});
    QCOMPARE(presence.date().toString(QStringLiteral("yyyy-MM-dd hh:mm")), QStringLiteral("2026-03-01 19:59"));
    // The spy is created after the first date, so it sees only the minute updates.
    QSignalSpy dates(&presence, &Vyx::Presence::PresenceData::dateChanged);
    // Each turn moves the clock one minute. On the first turn UTC crosses midnight, while local
    // time goes from 19:59 to 20:00 on the same day.
    for (const char* expected : {"2026-03-01 20:00", "2026-03-01 20:01"}) {
        now = now.addSecs(60);
        // The minute's timer fires (driven here, not waited for).
        QVERIFY(presence.minuteTimer()->isActive());
        // start(0) makes the timer fire on the next event loop turn instead of up to a minute
        // later. wait spins the loop until dateChanged is emitted.
        presence.minuteTimer()->start(0);
        QVERIFY(dates.wait(1000));
        QCOMPARE(presence.date().toString(QStringLiteral("yyyy-MM-dd hh:mm")), QLatin1String(expected));
        // After firing, the timer is armed again for the following minute.
        QVERIFY(presence.minuteTimer()->isActive());
    }
}

#include "tst_presence_details.moc"
