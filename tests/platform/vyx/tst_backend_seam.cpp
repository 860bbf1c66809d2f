// The client signs in through the back-end interface alone: a fake back end
// written here (a few lines) takes the embedded service's place. This test
// links the client-facing library and not the service.

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Client.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Presence/PresenceController.h>
#include <Vyx/Services/CallCenter/AgentHandler.h>
#include <Vyx/Services/WebButtonHandler.h>
#include <Vyx/Sessions/MessageWaiting.h>
#include <Vyx/Sessions/Sip/Utils/IServiceHolder.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Presence/PresenceData.h>

#include "demo_credentials.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <limits>

using Manager = Vyx::Sessions::SessionManagerBase;
namespace Protocol = Vyx::Backend::Protocol;

namespace {

class FakeChannel : public Vyx::Backend::Channel
{
public:
    using Channel::Channel;
    using Channel::receiveEvent;
    QList<Vyx::Backend::Request> sent;
    // The areas it carries; empty: every area.
    QStringList carried;

    bool carries(const QString& area) const override { return carried.isEmpty() || carried.contains(area); }

protected:
    bool transmit(const Vyx::Backend::Request& request) override
    {
        sent.append(request);
        return true;
    }
};

// Accepts the password "secret"; everything comes from the event loop.
class FakeSession : public Vyx::Backend::Session
{
public:
    FakeSession(const Vyx::Backend::SignIn& signIn, QObject* parent)
        : Session(parent)
        , m_SignIn(signIn)
    {
        later([this] { step(0); });
    }

    const Vyx::Backend::SignIn& signIn() const override { return m_SignIn; }
    bool wasOpened() const override { return m_Opened; }
    bool isFinished() const override { return m_Finished; }
    QString accountName() const override
    {
        return m_Accepted ? m_SignIn.user + QStringLiteral("@fake.example") : QString();
    }
    QString displayName() const override { return QStringLiteral("Fake Person"); }
    QString serviceAddress() const override { return QStringLiteral("fake.example"); }
    QMap<int, QVariant> configuration() const override { return {{1000, QStringLiteral("fake.example")}}; }
    int sessionType() const override { return 1; }
    QList<int> subSessionTypes() const override { return {Protocol::Xmpp}; }
    bool signOut() override
    {
        if (m_Finished || m_Closing)
            return false;
        m_Closing = true;
        later([this] {
            emit stateChanged(Protocol::SigningOut);
            emit stateChanged(Protocol::SignedOut);
            emit closed();
            finish();
        });
        return true;
    }
    void abandon() override { m_Finished = true; }
    void answerDisclaimer(bool) override {}
    Vyx::Backend::Channel* createChannel(QObject* parent) override
    {
        channel = new FakeChannel(parent);
        channel->carried = carried;
        return channel;
    }

    QStringList carried;

    QPointer<FakeChannel> channel;

private:
    void later(std::function<void()> work)
    {
        QTimer::singleShot(0, this, [this, work] {
            if (!m_Finished)
                work();
        });
    }
    void step(int index)
    {
        static const QList<int> steps{Protocol::Connecting,
                                      Protocol::Authenticating,
                                      Protocol::FetchingConfiguration,
                                      Protocol::ConfigurationReceived,
                                      Protocol::PreparingSession,
                                      Protocol::StartingServices,
                                      Protocol::ConnectingXmpp,
                                      Protocol::SignedIn};
        const int state = steps.at(index);
        if (state == Protocol::FetchingConfiguration && m_SignIn.password != QLatin1String("secret")) {
            emit failed(Protocol::Authenticating, Protocol::AuthenticationError);
            emit stateChanged(Protocol::Failed);
            finish();
            return;
        }
        m_Accepted = state >= Protocol::FetchingConfiguration;
        emit stateChanged(state);
        if (state == Protocol::ConfigurationReceived)
            emit configurationReady();
        if (state == Protocol::SignedIn) {
            m_Opened = true;
            emit opened();
            return;
        }
        later([this, index] { step(index + 1); });
    }
    void finish()
    {
        m_Finished = true;
        emit finished();
    }

    Vyx::Backend::SignIn m_SignIn;
    bool m_Accepted = false;
    bool m_Opened = false;
    bool m_Closing = false;
    bool m_Finished = false;
};

class FakeBackEnd : public Vyx::Backend::Connector
{
public:
    QPointer<FakeSession> session;
    QStringList users;   // of every sign-in started
    QStringList carried; // the areas its channels carry; empty: all

    Vyx::Backend::Session* open(const Vyx::Backend::SignIn& signIn, QObject* parent) override
    {
        users.append(signIn.user);
        session = new FakeSession(signIn, parent);
        session->carried = carried;
        return session;
    }
    void changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                        QObject* context, PasswordChangeDone done) override
    {
        const bool ok = oldPassword == QLatin1String("secret") && !newPassword.isEmpty();
        post(0, context,
             [done, ok, account] { done(ok, ok ? QString() : account + QStringLiteral(" refused"), ok ? 0 : 401); });
    }
    void post(int delayMs, QObject* context, std::function<void()> work) override
    {
        QTimer::singleShot(delayMs, context, std::move(work));
    }
};

} // namespace

using TestSupport::credentialsFor;

class TestBackendSeam : public QObject
{
    Q_OBJECT

private slots:
    void signsInThroughTheInterface_data();
    void signsInThroughTheInterface();
    void areaEventsComeThroughTheBackEndsChannel();
    void signsOutThroughTheInterface();
    void changesThePasswordThroughTheInterface_data();
    void changesThePasswordThroughTheInterface();
    void withoutBackEndEverySignInIsRefused();
    void ownPresenceLeavesThroughThePresenceController_data();
    void ownPresenceLeavesThroughThePresenceController();
    void areasTheChannelDoesNotCarryStayNull_data();
    void areasTheChannelDoesNotCarryStayNull();
    void unknownAddressShowsAsTheServerReachesIt_data();
    void unknownAddressShowsAsTheServerReachesIt();
};

void TestBackendSeam::signsInThroughTheInterface_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("lastState");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("account");

    QTest::newRow("accepted") << "alice"
                              << "secret" << true << int(Manager::SignedIn) << int(Manager::NoError)
                              << "alice@fake.example";
    QTest::newRow("wrong password") << "alice"
                                    << "nope" << true << int(Manager::Failed) << int(Manager::AuthenticationError)
                                    << "alice";
    QTest::newRow("no user name") << "   "
                                  << "secret" << false << int(Manager::Idle) << int(Manager::AuthenticationError) << "";
    QTest::newRow("hostile user name") << QString::fromUtf8("al\xe2\x80\xaeice\n\x01") << "nope" << true
                                       << int(Manager::Failed) << int(Manager::AuthenticationError)
                                       << QString::fromUtf8("al\xe2\x80\xaeice\n\x01");
}

void TestBackendSeam::signsInThroughTheInterface()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, started);
    QFETCH(int, lastState);
    QFETCH(int, error);
    QFETCH(QString, account);

    FakeBackEnd backEnd;
    Vyx::Client client(nullptr, nullptr, QString(), &backEnd);
    QList<int> states;
    connect(&client, &Vyx::Client::sessionStateChange, this,
            [&states](Manager*, Manager::State state) { states.append(state); });
    int opened = 0;
    connect(&client, &Vyx::Client::sessionOpened, this, [&opened] { ++opened; });
    QList<QPair<int, int>> errors; // state, error
    connect(&client, &Vyx::Client::sessionError, this, [&errors](Manager*, Manager::State state, Manager::Error error) {
        errors.append({state, error});
    });

    QCOMPARE(client.signin(credentialsFor(user, password), nullptr, QString(), nullptr), started);
    QCOMPARE(states.count() + opened + errors.count(), 0); // nothing inside the call
    QCOMPARE(backEnd.users.size(), started ? 1 : 0);

    if (error == Manager::NoError) {
        QTRY_COMPARE(opened, 1);
        QVERIFY(errors.isEmpty());
        Manager* manager = client.currentSession();
        QVERIFY(manager);
        QCOMPARE(int(manager->getState()), lastState);
        QCOMPARE(manager->getUsername(), account);
        QVERIFY(client.isSignedIn());
        // The back end's configuration values are the session's.
        QCOMPARE(manager->getConfig()->getString(1000), QStringLiteral("fake.example"));
        QCOMPARE(states, (QList<int>{3, 4, 5, 6, 7, 10, 12, 14}));
    } else {
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).second, error);
        QCOMPARE(opened, 0);
        QVERIFY(!client.isSignedIn());
        if (started) {
            QCOMPARE(errors.at(0).first, int(Manager::Authenticating));
            QCOMPARE(states.last(), lastState);
            QCOMPARE(backEnd.users, QStringList{account});
        }
    }
}

void TestBackendSeam::areaEventsComeThroughTheBackEndsChannel()
{
    FakeBackEnd backEnd;
    Vyx::Client client(nullptr, nullptr, QString(), &backEnd);
    int opened = 0;
    connect(&client, &Vyx::Client::sessionOpened, this, [&opened] { ++opened; });
    QVERIFY(
        client.signin(credentialsFor(QStringLiteral("alice"), QStringLiteral("secret")), nullptr, QString(), nullptr));
    QTRY_COMPARE(opened, 1);
    Manager* manager = client.currentSession();
    QVERIFY(backEnd.session && backEnd.session->channel);
    QCOMPARE(manager->channel(), backEnd.session->channel.data());

    Vyx::Backend::Event event;
    event.area = QStringLiteral("timeline");
    event.kind = QStringLiteral("new-comms");
    event.data = {{QStringLiteral("count"), 3}};
    backEnd.session->channel->receiveEvent(event);
    QCOMPARE(manager->timeline()->newCommsCount(), 3);

    // A hostile event changes nothing.
    event.data = {{QStringLiteral("count"), QStringLiteral("-7; drop")}};
    backEnd.session->channel->receiveEvent(event);
    QCOMPARE(manager->timeline()->newCommsCount(), 3);
}

void TestBackendSeam::signsOutThroughTheInterface()
{
    FakeBackEnd backEnd;
    Vyx::Client client(nullptr, nullptr, QString(), &backEnd);
    int opened = 0;
    connect(&client, &Vyx::Client::sessionOpened, this, [&opened] { ++opened; });
    int closed = 0;
    connect(&client, &Vyx::Client::sessionClosed, this, [&closed] { ++closed; });
    QVERIFY(
        client.signin(credentialsFor(QStringLiteral("alice"), QStringLiteral("secret")), nullptr, QString(), nullptr));
    QTRY_COMPARE(opened, 1);

    client.signout();
    QCOMPARE(closed, 0);
    QTRY_COMPARE(closed, 1);
    QTRY_VERIFY(!client.currentSession());
    QVERIFY(!client.isSignedIn());
}

void TestBackendSeam::changesThePasswordThroughTheInterface_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<int>("code");

    QTest::newRow("accepted") << "secret"
                              << "better" << true << 0;
    QTest::newRow("wrong current password") << "guess"
                                            << "better" << false << 401;
    QTest::newRow("empty new password") << "secret"
                                        << "" << false << 401;
}

void TestBackendSeam::changesThePasswordThroughTheInterface()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(bool, succeeded);
    QFETCH(int, code);

    FakeBackEnd backEnd;
    Vyx::Client client(nullptr, nullptr, QString(), &backEnd);
    int opened = 0;
    connect(&client, &Vyx::Client::sessionOpened, this, [&opened] { ++opened; });
    QSignalSpy result(&client, &Vyx::Client::passwordChangeResult);
    QVERIFY(
        client.signin(credentialsFor(QStringLiteral("alice"), QStringLiteral("secret")), nullptr, QString(), nullptr));
    QTRY_COMPARE(opened, 1);

    emit client.sendCredentials(oldPassword, newPassword);
    QCOMPARE(result.count(), 0);
    QVERIFY(result.wait(5000));
    QCOMPARE(result.at(0).at(0).toBool(), succeeded);
    QCOMPARE(result.at(0).at(1).value<Vyx::Dapi::DapiErrorInfo>().code, code);
}

void TestBackendSeam::withoutBackEndEverySignInIsRefused()
{
    Vyx::Client client(nullptr, nullptr, QString(), nullptr);
    QList<int> errors;
    connect(&client, &Vyx::Client::sessionError, this,
            [&errors](Manager*, Manager::State, Manager::Error error) { errors.append(error); });
    int quits = 0;
    connect(&client, &Vyx::Client::quit, this, [&quits] { ++quits; });

    QVERIFY(
        !client.signin(credentialsFor(QStringLiteral("alice"), QStringLiteral("secret")), nullptr, QString(), nullptr));
    QVERIFY(errors.isEmpty());
    QTRY_COMPARE(errors, QList<int>{int(Manager::ConnectionError)});
    QVERIFY(!client.isSignedIn());

    client.exit();
    QCOMPARE(quits, 0);
    QTRY_COMPARE(quits, 1);
}

void TestBackendSeam::ownPresenceLeavesThroughThePresenceController_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("sent");

    // The presence states run from 1 to 19.
    QTest::newRow("first state") << 1 << true;
    QTest::newRow("last state") << 19 << true;
    QTest::newRow("busy") << 5 << true;
    QTest::newRow("below the range") << 0 << false;
    QTest::newRow("above the range") << 20 << false;
    QTest::newRow("most negative") << std::numeric_limits<int>::min() << false;
    QTest::newRow("largest") << std::numeric_limits<int>::max() << false;
}

void TestBackendSeam::ownPresenceLeavesThroughThePresenceController()
{
    QFETCH(int, state);
    QFETCH(bool, sent);

    FakeBackEnd backEnd;
    Vyx::Client client(nullptr, nullptr, QString(), &backEnd);
    int opened = 0;
    connect(&client, &Vyx::Client::sessionOpened, this, [&opened] { ++opened; });
    QVERIFY(
        client.signin(credentialsFor(QStringLiteral("alice"), QStringLiteral("secret")), nullptr, QString(), nullptr));
    QTRY_COMPARE(opened, 1);
    FakeChannel* channel = backEnd.session->channel;
    QVERIFY(channel);
    Vyx::Presence::PresenceData* own = client.currentSession()->contactsManager()->ownContact()->getPresence();
    QVERIFY(own->canPublish());

    own->publishInternalPresence(state, true);
    own->setStatusText(QStringLiteral("<b>back</b>\u202e soon"));

    QList<Vyx::Backend::Request> presence;
    for (const Vyx::Backend::Request& request : channel->sent) {
        if (request.area == QLatin1String("presence"))
            presence.append(request);
    }
    QCOMPARE(presence.size(), sent ? 2 : 1);
    if (sent) {
        QCOMPARE(presence.first().verb, QStringLiteral("publish"));
        QCOMPARE(presence.first().arguments.value(QStringLiteral("state")).toInt(), state);
        QCOMPARE(presence.first().arguments.value(QStringLiteral("manual")).toBool(), true);
    }
    QCOMPARE(presence.last().verb, QStringLiteral("set-status-text"));
    QCOMPARE(presence.last().arguments.value(QStringLiteral("text")).toString(),
             QStringLiteral("<b>back</b>\u202e soon"));
    // The state shows only when the back end reports it back.
    QCOMPARE(own->internalPresence(), int(Vyx::Presence::PresenceData::Unknown));
}

void TestBackendSeam::areasTheChannelDoesNotCarryStayNull_data()
{
    QTest::addColumn<QStringList>("carried");
    QTest::addColumn<bool>("others");
    QTest::newRow("every area") << QStringList() << true;
    QTest::newRow("contacts, presence, chats")
        << QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")} << false;
    // What an XMPP server carries.
    QTest::newRow("contacts, presence, chats, files")
        << QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats"),
                       QStringLiteral("files")}
        << false;
}

void TestBackendSeam::areasTheChannelDoesNotCarryStayNull()
{
    QFETCH(QStringList, carried);
    QFETCH(bool, others);
    FakeBackEnd backEnd;
    backEnd.carried = carried;
    Vyx::Client client(nullptr, nullptr, QString(), &backEnd);
    int opened = 0;
    connect(&client, &Vyx::Client::sessionOpened, this, [&opened] { ++opened; });
    QVERIFY(
        client.signin(credentialsFor(QStringLiteral("alice"), QStringLiteral("secret")), nullptr, QString(), nullptr));
    QTRY_COMPARE(opened, 1);
    Manager* manager = client.currentSession();
    QVERIFY(manager);
    // Always: the contacts, presence and chats.
    QVERIFY(manager->contactsManager());
    QVERIFY(manager->presenceController());
    QVERIFY(manager->xmppChatController());
    QVERIFY(manager->commsSessionController());
    // The others only where the channel carries them.
    QCOMPARE(manager->timeline() != nullptr, others);
    QCOMPARE(manager->messageWaiting() != nullptr, others);
    QCOMPARE(manager->webButtonHandler() != nullptr, others);
    QCOMPARE(manager->fileTransferController() != nullptr, others || carried.contains(QStringLiteral("files")));
    QCOMPARE(manager->blfServiceHolder() != nullptr, others);
    QCOMPARE(manager->searchController() != nullptr, others);
    QCOMPARE(manager->myroomController() != nullptr, others);
    QCOMPARE(manager->guestHandler() != nullptr, others);
    QCOMPARE(manager->callCenterAgentHandler() != nullptr, others);
    QCOMPARE(manager->supplementaryServicesController2() != nullptr, others);
    // Nothing was asked of an area the channel lacks.
    for (const Vyx::Backend::Request& request : backEnd.session->channel->sent)
        QVERIFY2(backEnd.session->channel->carries(request.area), qPrintable(request.area));
}

// A person not on the contact list (a chat from an unknown peer) gets a
// temporary contact; over a server without calls (XMPP) it shows the chat
// address as it is, not as a call address.
void TestBackendSeam::unknownAddressShowsAsTheServerReachesIt_data()
{
    QTest::addColumn<QStringList>("carried");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("property");
    const QStringList xmpp{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
    const int sip = Vyx::Contacts::Properties::Sip;
    const int jid = Vyx::Contacts::Properties::Jid;
    const int phone = Vyx::Contacts::Properties::Phone;
    QTest::newRow("calls carried") << QStringList() << "dora@example.org"
                                   << "sip:dora@example.org" << sip;
    QTest::newRow("xmpp: bare address") << xmpp << "dora@example.org"
                                        << "dora@example.org" << jid;
    QTest::newRow("xmpp: upper case, scheme") << xmpp << "xmpp:Dora@Example.ORG"
                                              << "dora@example.org" << jid;
    QTest::newRow("xmpp: a sip scheme is dropped") << xmpp << "sip:dora@example.org"
                                                   << "dora@example.org" << jid;
    QTest::newRow("xmpp: a number stays a number") << xmpp << "+1 555 0100"
                                                   << "+15550100" << phone;
}

void TestBackendSeam::unknownAddressShowsAsTheServerReachesIt()
{
    QFETCH(QStringList, carried);
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QFETCH(int, property);
    FakeBackEnd backEnd;
    backEnd.carried = carried;
    Vyx::Client client(nullptr, nullptr, QString(), &backEnd);
    int opened = 0;
    connect(&client, &Vyx::Client::sessionOpened, this, [&opened] { ++opened; });
    QVERIFY(
        client.signin(credentialsFor(QStringLiteral("alice"), QStringLiteral("secret")), nullptr, QString(), nullptr));
    QTRY_COMPARE(opened, 1);
    auto contacts = client.currentSession()->contactsManager();
    QVERIFY(contacts);
    const Vyx::Contacts::ContactPtr contact = contacts->getContactByAddress(address, true, true);
    QVERIFY(contact);
    QVERIFY(contact->isTemporary());
    QCOMPARE(contact->getDisplayName(), shown);
    QCOMPARE(contact->getProperty(Vyx::Contacts::Properties::Key(property)).toString(), shown);
    // The same address finds the same contact.
    QCOMPARE(contacts->getContactByAddress(address, true, true).data(), contact.data());
}

QTEST_MAIN(TestBackendSeam)
#include "tst_backend_seam.moc"
