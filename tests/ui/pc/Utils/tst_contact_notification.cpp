// The contact presence sounds over the embedded service's contact list: one
// sound per model signal however many contacts change in it (1,000 at once),
// the first sight of a contact, the setting that silences the sound, and the
// offline sound's direction.

#include "Utils/Sounds/contact_notification.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/MediaEngine/MediaHandlerBase.h>
#include <Vyx/MediaEngine/Sound.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include "demo_credentials.h"

#include <memory>

using namespace Utils::ContactNotification;
using namespace Vyx::Service;

namespace {

// Every sound started, by file.
QStringList g_Started;

class CountingSound : public Vyx::MediaEngine::ISound
{
public:
    explicit CountingSound(const QString& file)
        : m_File(file)
    {}
    bool start(bool) override
    {
        g_Started << m_File;
        return true;
    }
    bool isPlaying() const override { return false; }
    void stop() override {}

private:
    QString m_File;
};

class CountingFactory : public Vyx::MediaEngine::ISoundFactory
{
public:
    Vyx::MediaEngine::ISound* createSound(const QString& file) override { return new CountingSound(file); }
};

constexpr int Offline = 2;
constexpr int Available = 10;

// An account with `size` contacts in no group, each with `presence`.
DemoData rosterOf(int size, int presence)
{
    DemoData data;
    data.addresses.append(ServiceAddress{QStringLiteral("demo.tavo"), QStringLiteral("demo.tavo"),
                                         QStringLiteral("Demo"), ServiceAddress::Available});
    Account account;
    account.user = QStringLiteral("alice@demo.tavo");
    account.password = QStringLiteral("alice");
    account.displayName = QStringLiteral("Alice");
    data.accounts.append(account);
    Roster roster;
    for (int i = 1; i <= size; ++i) {
        Contact contact;
        contact.id = i;
        contact.name = QStringLiteral("Contact %1").arg(i);
        contact.sip = QStringLiteral("sip:c%1@demo.tavo").arg(i);
        contact.presence = presence;
        data.contacts.append(contact);
        roster.contacts.append(i);
    }
    data.rosters.insert(account.user, roster);
    return data;
}

int onlineSounds()
{
    return g_Started.count(QStringLiteral(":/sounds/contact_online.wav"));
}

int offlineSounds()
{
    return g_Started.count(QStringLiteral(":/sounds/contact_offline.wav"));
}

} // namespace

class TestContactNotification : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void contactsOnlineAtCreationMakeNoSound();
    void thousandContactsChangingAtOnceMakeOneSound();
    void eachChangeOfOneContactIsHeard();
    void initialRosterArrivesSilently();
    void silencedSettingStillRecords();
    void offlineSoundHearsTheOtherDirection();
    void withoutContactsManagerNothingIsWatched();

private:
    Vyx::Sessions::SessionManagerBase* signIn(const DemoData& data, bool untilRoster = true);
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts() const;
    void run(const QString& line);

    std::unique_ptr<Vyx::MediaEngine::MediaHandlerBase> m_Handler;
    ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    Script* m_Script = nullptr;
    Vyx::Client* m_Client = nullptr;
    Vyx::Sessions::SessionManagerBase* m_Session = nullptr;
};

void TestContactNotification::init()
{
    g_Started.clear();
}

void TestContactNotification::cleanup()
{
    // The client is the test's: it goes before the service it talks to.
    delete m_Client;
    m_Client = nullptr;
    delete m_Script;
    m_Script = nullptr;
    delete m_Service;
    m_Service = nullptr;
    m_Session = nullptr;
    m_Handler.reset();
}

Vyx::Sessions::SessionManagerBase* TestContactNotification::signIn(const DemoData& data, bool untilRoster)
{
    m_Clock = new ManualClock(this);
    m_Service = new Service(data, Timing::immediate(), nullptr, m_Clock);
    m_Script = new Script(m_Service, nullptr);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    // The client made the process's media handler; this one takes its place.
    m_Handler.reset(new Vyx::MediaEngine::MediaHandlerBase(std::make_unique<CountingFactory>(), nullptr));
    if (!m_Client->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                          QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    if (untilRoster) {
        m_Service->scheduler()->runUntilIdle();
    } else {
        bool opened = false;
        connect(m_Client, &Vyx::Client::sessionOpened, this, [&opened] { opened = true; });
        while (!opened && m_Service->scheduler()->runOne()) {}
    }
    m_Session = m_Client->currentSession();
    if (m_Session && m_Session->isSignedIn())
        Vyx::Settings(Vyx::Settings::User).clear();
    return m_Session && m_Session->isSignedIn() ? m_Session : nullptr;
}

Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> TestContactNotification::contacts() const
{
    return m_Session->contactsManager();
}

void TestContactNotification::run(const QString& line)
{
    QString error;
    QVERIFY2(m_Script->run(line, nullptr, &error), qPrintable(error));
    m_Service->scheduler()->runUntilIdle();
}

void TestContactNotification::contactsOnlineAtCreationMakeNoSound()
{
    QVERIFY(signIn(rosterOf(5, Available)));
    ContactOnlinePlayer player(contacts(), nullptr);
    QCOMPARE(onlineSounds(), 0);
    for (int id = 1; id <= 5; ++id)
        QVERIFY(player.lastKnownState(id));
}

void TestContactNotification::thousandContactsChangingAtOnceMakeOneSound()
{
    QVERIFY(signIn(rosterOf(1000, Offline)));
    QAbstractItemModel* model = contacts()->getModel(1);
    // The favourites' and the other contacts' group rows, and the contacts.
    QCOMPARE(model->rowCount(), 1002);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ContactOnlinePlayer player(contacts(), nullptr);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

    run(QStringLiteral("presence-everyone 10"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(onlineSounds(), 1);
    for (int id = 1; id <= 1000; ++id)
        QVERIFY(player.lastKnownState(id));

    // All of them go offline at once: the online sound stays quiet, but the
    // states follow, so the next coming online is heard again once.
    run(QStringLiteral("presence-everyone 2"));
    QCOMPARE(onlineSounds(), 1);
    QVERIFY(!player.lastKnownState(1000));
    run(QStringLiteral("presence-everyone 5 \"Back soon\""));
    QCOMPARE(changes.count(), 3);
    QCOMPARE(onlineSounds(), 2);
}

void TestContactNotification::eachChangeOfOneContactIsHeard()
{
    QVERIFY(signIn(rosterOf(3, Offline)));
    ContactOnlinePlayer player(contacts(), nullptr);
    run(QStringLiteral("presence sip:c2@demo.tavo 10"));
    QCOMPARE(onlineSounds(), 1);
    // A change that keeps the contact online is no arrival.
    run(QStringLiteral("presence sip:c2@demo.tavo 5"));
    QCOMPARE(onlineSounds(), 1);
    // Offline, then back online in a separate change: one more sound, at
    // the second change.
    run(QStringLiteral("presence sip:c2@demo.tavo 2"));
    QCOMPARE(onlineSounds(), 1);
    run(QStringLiteral("presence sip:c2@demo.tavo 17"));
    QCOMPARE(onlineSounds(), 2);
}

// The application makes the sound when the session opens, before the roster
// arrives in slices: the contacts of the roster the user signed in to are
// recorded without a sound, however many slices they come in; their changes
// afterwards are heard.
void TestContactNotification::initialRosterArrivesSilently()
{
    QVERIFY(signIn(rosterOf(600, Available), false));
    QAbstractItemModel* model = contacts()->getModel(1);
    QCOMPARE(model->rowCount(), 2); // the group rows only
    QVERIFY(!contacts()->rosterReceived());
    ContactOnlinePlayer player(contacts(), nullptr);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    m_Service->scheduler()->runUntilIdle();
    QVERIFY(inserted.count() >= 3); // 600 contacts come in slices of at most 250
    QVERIFY(contacts()->rosterReceived());
    QCOMPARE(onlineSounds(), 0);
    for (int id = 1; id <= 600; ++id)
        QVERIFY(player.lastKnownState(id));

    // Once the roster is in, a contact of it that goes and comes back is heard.
    run(QStringLiteral("presence sip:c7@demo.tavo 2"));
    run(QStringLiteral("presence sip:c7@demo.tavo 10"));
    QCOMPARE(onlineSounds(), 1);
}

void TestContactNotification::silencedSettingStillRecords()
{
    QVERIFY(signIn(rosterOf(4, Offline)));
    ContactOnlinePlayer player(contacts(), nullptr);
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/sounds/contactOnlineEnabled"), false);
    run(QStringLiteral("presence-everyone 10"));
    QCOMPARE(onlineSounds(), 0);
    QVERIFY(player.lastKnownState(4));
    // Switched on again: contacts already online make no sound.
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/sounds/contactOnlineEnabled"), true);
    run(QStringLiteral("presence-everyone 5"));
    QCOMPARE(onlineSounds(), 0);
    run(QStringLiteral("presence sip:c3@demo.tavo 2"));
    run(QStringLiteral("presence sip:c3@demo.tavo 10"));
    QCOMPARE(onlineSounds(), 1);
}

void TestContactNotification::offlineSoundHearsTheOtherDirection()
{
    QVERIFY(signIn(rosterOf(50, Available)));
    ContactOfflinePlayer player(contacts(), nullptr);
    run(QStringLiteral("presence-everyone 2"));
    QCOMPARE(offlineSounds(), 1);
    QCOMPARE(onlineSounds(), 0);
    run(QStringLiteral("presence-everyone 10"));
    QCOMPARE(offlineSounds(), 1);
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/sounds/contactOfflineEnabled"), false);
    run(QStringLiteral("presence-everyone 2"));
    QCOMPARE(offlineSounds(), 1);
}

void TestContactNotification::withoutContactsManagerNothingIsWatched()
{
    m_Handler.reset(new Vyx::MediaEngine::MediaHandlerBase(std::make_unique<CountingFactory>(), nullptr));
    ContactOnlinePlayer player(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(), nullptr);
    player.dataChanged(QModelIndex(), QModelIndex());
    player.rowsInserted(QModelIndex(), 0, 10);
    player.rowsRemoved(QModelIndex(), 0, 10);
    QCOMPARE(onlineSounds(), 0);
    QVERIFY(!player.knows(0));
}

QTEST_MAIN(TestContactNotification)
#include "tst_contact_notification.moc"
