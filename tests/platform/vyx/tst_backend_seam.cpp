// The client signs in through the back-end interface alone: a fake back end
// written here (a few lines) takes the embedded service's place. This test
// links the client-facing library and not the service.

#include <Vyx/Actions/ActionsProviderFactory.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Sessions/SessionOffers.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Client.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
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
#include "fake_back_end.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <memory>

using Manager = Vyx::Sessions::SessionManagerBase;
namespace Protocol = Vyx::Backend::Protocol;

using TestSupport::FakeBackEnd;
using TestSupport::FakeChannel;
using TestSupport::FakeSession;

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
    void sessionAnswersWhatItOffers_data();
    void sessionAnswersWhatItOffers();
};

// Each row gives what signin() returns, the last session state reached, the error reported
// (NoError when the session opens) and the account name the session ends up with.
void TestBackendSeam::signsInThroughTheInterface_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("lastState");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("account");

    // The accepted name gains the fake back end's domain, which the config check below also reads
    // back.
    QTest::newRow("accepted") << "alice"
                              << "secret" << true << int(Manager::SignedIn) << int(Manager::NoError)
                              << "alice@fake.example";
    // A refused password leaves the account as typed, without a domain.
    QTest::newRow("wrong password") << "alice"
                                    << "nope" << true << int(Manager::Failed) << int(Manager::AuthenticationError)
                                    << "alice";
    // A name of spaces alone never reaches the back end and the session stays Idle, yet an
    // AuthenticationError still arrives afterwards.
    QTest::newRow("no user name") << "   "
                                  << "secret" << false << int(Manager::Idle) << int(Manager::AuthenticationError) << "";
    // The row named hostile user name must come back unchanged as the account, neither trimmed nor
    // escaped.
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
    // The fake back end is the fourth argument; the client is given nothing else, so all it does
    // here goes through the back-end interface.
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

    // signin() only reports whether it started; every state, open and error signal comes later
    // from the event loop, which is why the checks below use QTRY.
    QCOMPARE(client.signin(credentialsFor(user, password), nullptr, QString(), nullptr), started);
    QCOMPARE(states.count() + opened + errors.count(), 0); // nothing inside the call
    // The fake records each user name it was asked to sign in, so a call refused before the back
    // end leaves the list empty.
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
        // The exact run of state numbers is fixed: a state added, dropped or reordered in the
        // sign-in path fails here.
        QCOMPARE(states, (QList<int>{3, 4, 5, 6, 7, 10, 12, 14}));
    } else {
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).second, error);
        QCOMPARE(opened, 0);
        QVERIFY(!client.isSignedIn());
        // Only a started sign-in has a state run and a recorded user; the blank-name row stops
        // after the error count.
        if (started) {
            // The refusal arrives while the session is Authenticating, not later.
            QCOMPARE(errors.at(0).first, int(Manager::Authenticating));
            QCOMPARE(states.last(), lastState);
            QCOMPARE(backEnd.users, QStringList{account});
        }
    }
}

// The fake's channel takes the place of the service: an event pushed into it must reach the
// session's timeline model.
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
    // The session uses the very channel object the fake session holds, not a copy.
    QCOMPARE(manager->channel(), backEnd.session->channel.data());

    Vyx::Backend::Event event;
    event.area = QStringLiteral("timeline");
    event.kind = QStringLiteral("new-comms");
    event.data = {{QStringLiteral("count"), 3}};
    // The count is read right after, without QTRY, so the event is applied inside receiveEvent().
    backEnd.session->channel->receiveEvent(event);
    QCOMPARE(manager->timeline()->newCommsCount(), 3);

    // A hostile event changes nothing.
    event.data = {{QStringLiteral("count"), QStringLiteral("-7; drop")}};
    // The count arrives as text instead of a number; the timeline keeps its earlier value of 3.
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

    // signout() returns before the session closes: closed is still 0 on the next line and the
    // current session is cleared only later.
    client.signout();
    QCOMPARE(closed, 0);
    QTRY_COMPARE(closed, 1);
    QTRY_VERIFY(!client.currentSession());
    QVERIFY(!client.isSignedIn());
}

// The rows give the current and the new password, whether the change succeeds and the error code
// reported: 0 on success, 401 for both refusals.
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
    // An empty new password is refused even with the right current one.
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

    // The request goes out by emitting the client's own signal, the way a window would ask for it.
    emit client.sendCredentials(oldPassword, newPassword);
    // No answer inside the emit: the result comes asynchronously, within five seconds.
    QCOMPARE(result.count(), 0);
    QVERIFY(result.wait(5000));
    // The first argument is the success flag, the second a DapiErrorInfo carrying the code.
    QCOMPARE(result.at(0).at(0).toBool(), succeeded);
    QCOMPARE(result.at(0).at(1).value<Vyx::Dapi::DapiErrorInfo>().code, code);
}

void TestBackendSeam::withoutBackEndEverySignInIsRefused()
{
    // With no back end at all, signin() must refuse, and the refusal must still surface as a
    // session error.
    Vyx::Client client(nullptr, nullptr, QString(), nullptr);
    QList<int> errors;
    connect(&client, &Vyx::Client::sessionError, this,
            [&errors](Manager*, Manager::State, Manager::Error error) { errors.append(error); });
    int quits = 0;
    connect(&client, &Vyx::Client::quit, this, [&quits] { ++quits; });

    QVERIFY(
        !client.signin(credentialsFor(QStringLiteral("alice"), QStringLiteral("secret")), nullptr, QString(), nullptr));
    // The ConnectionError is delivered later, never inside the call.
    QVERIFY(errors.isEmpty());
    QTRY_COMPARE(errors, QList<int>{int(Manager::ConnectionError)});
    QVERIFY(!client.isSignedIn());

    // exit() also defers: quit is not emitted inside the call, but exactly once afterwards.
    client.exit();
    QCOMPARE(quits, 0);
    QTRY_COMPARE(quits, 1);
}

// Rows probe both ends of the range and just past them; the int extremes check that an
// out-of-range state is refused without any arithmetic wrap letting it through.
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
    // The own contact's presence object is what a window changes; it must be allowed to publish
    // once the session is open.
    Vyx::Presence::PresenceData* own = client.currentSession()->contactsManager()->ownContact()->getPresence();
    QVERIFY(own->canPublish());

    // The second argument shows up as "manual" = true in the request sent.
    own->publishInternalPresence(state, true);
    // The status text holds markup and a direction-control character; it must leave exactly as
    // given.
    own->setStatusText(QStringLiteral("<b>back</b>\u202e soon"));

    // Only requests of the presence area are kept, in the order the channel received them.
    QList<Vyx::Backend::Request> presence;
    for (const Vyx::Backend::Request& request : channel->sent) {
        if (request.area == QLatin1String("presence"))
            presence.append(request);
    }
    // A refused state sends nothing, so only the status-text request remains: state 20 gives one
    // request, state 5 gives two.
    QCOMPARE(presence.size(), sent ? 2 : 1);
    if (sent) {
        QCOMPARE(presence.first().verb, QStringLiteral("publish"));
        QCOMPARE(presence.first().arguments.value(QStringLiteral("state")).toInt(), state);
        QCOMPARE(presence.first().arguments.value(QStringLiteral("manual")).toBool(), true);
    }
    // The status text goes out whether or not the state was sent.
    QCOMPARE(presence.last().verb, QStringLiteral("set-status-text"));
    QCOMPARE(presence.last().arguments.value(QStringLiteral("text")).toString(),
             QStringLiteral("<b>back</b>\u202e soon"));
    // The state shows only when the back end reports it back.
    QCOMPARE(own->internalPresence(), int(Vyx::Presence::PresenceData::Unknown));
}

// An empty carried list means the fake channel carries every area, which is why the first row
// expects all the optional parts to exist.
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
    // The carried areas are set before signing in, so the channel is built with them.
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
    // File transfer also exists when "files" is carried alone, as in the third row.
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
    // The property key is stored as an int and turned back into a Properties::Key at the check.
    QTest::addColumn<QStringList>("carried");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("property");
    const QStringList xmpp{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
    const int sip = Vyx::Contacts::Properties::Sip;
    const int jid = Vyx::Contacts::Properties::Jid;
    const int phone = Vyx::Contacts::Properties::Phone;
    // With every area carried, an unknown address gets the "sip:" scheme and is kept as a Sip
    // property.
    QTest::newRow("calls carried") << QStringList() << "dora@example.org"
                                   << "sip:dora@example.org" << sip;
    QTest::newRow("xmpp: bare address") << xmpp << "dora@example.org"
                                        << "dora@example.org" << jid;
    QTest::newRow("xmpp: upper case, scheme") << xmpp << "xmpp:Dora@Example.ORG"
                                              << "dora@example.org" << jid;
    QTest::newRow("xmpp: a sip scheme is dropped") << xmpp << "sip:dora@example.org"
                                                   << "dora@example.org" << jid;
    // A number keeps its digits and leading plus, loses its spaces and is stored as a Phone
    // property.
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
    // With both flags set, an address not on the list yields a new temporary contact instead of
    // null.
    const Vyx::Contacts::ContactPtr contact = contacts->getContactByAddress(address, true, true);
    QVERIFY(contact);
    QVERIFY(contact->isTemporary());
    // The display name and the stored property both show the same normalised form.
    QCOMPARE(contact->getDisplayName(), shown);
    QCOMPARE(contact->getProperty(Vyx::Contacts::Properties::Key(property)).toString(), shown);
    // The same address finds the same contact.
    QCOMPARE(contacts->getContactByAddress(address, true, true).data(), contact.data());
}

// What the session offers follows the areas its channel carries; the
// action providers of the session withhold the actions of the others, so
// that no window offers a call over a server without calls.
// What the session offers follows the areas its channel carries; the
// action providers of the session offer no call where it carries none, so
// that no window offers a call over a server without calls.
void TestBackendSeam::sessionAnswersWhatItOffers_data()
{
    using Id = Vyx::Actions::Action::Id;
    // The offered column holds twelve answers in the order of the list below it; the withheld
    // column names the call actions a contact's provider must lack.
    QTest::addColumn<QStringList>("carried");
    // calling, video, sharing, history, voice mail, files, my room,
    // directory, web links, team telephony, call centre, call services
    QTest::addColumn<QList<bool>>("offered");
    QTest::addColumn<QList<Id>>("withheld");
    const QStringList xmpp{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
    // Without "calls" all three call actions are withheld.
    const QList<Id> noCalls{Id::Call, Id::DapiCall, Id::VideoCall};
    QTest::newRow("every area") << QStringList() << QVector<bool>(12, true).toList() << QList<Id>();
    // Over the XMPP areas alone, nothing of the twelve is offered.
    QTest::newRow("xmpp") << xmpp << QVector<bool>(12, false).toList() << noCalls;
    // Adding "files" turns on only the sixth answer, file transfer.
    QTest::newRow("xmpp with files") << (xmpp + QStringList{QStringLiteral("files")})
                                     << QList<bool>{false, false, false, false, false, true,
                                                    false, false, false, false, false, false}
                                     << noCalls;
    // Calls, history and sharing without video: the plain and Dapi calls stay, only the video call
    // is withheld.
    QTest::newRow("calls without cameras")
        << (xmpp + QStringList{QStringLiteral("calls"), QStringLiteral("history"), QStringLiteral("share")})
        << QList<bool>{true, false, true, true, false, false, false, false, false, false, false, false}
        << QList<Id>{Id::VideoCall};
    // Every other area but calls and files: history, voice mail and the last six are offered,
    // video and sharing are not, and all three call actions stay withheld.
    QTest::newRow("the timeline alone is a history")
        << (xmpp
            + QStringList{QStringLiteral("timeline"), QStringLiteral("search"), QStringLiteral("web-links"),
                          QStringLiteral("blf"), QStringLiteral("call-center"), QStringLiteral("call-services"),
                          QStringLiteral("message-waiting"), QStringLiteral("my-room")})
        << QList<bool>{false, false, false, true, true, false, true, true, true, true, true, true} << noCalls;
}

void TestBackendSeam::sessionAnswersWhatItOffers()
{
    using Id = Vyx::Actions::Action::Id;
    QFETCH(QStringList, carried);
    QFETCH(QList<bool>, offered);
    QFETCH(QList<Id>, withheld);
    FakeBackEnd backEnd;
    backEnd.carried = carried;
    Vyx::Client client(nullptr, nullptr, QString(), &backEnd);
    // The helper signs the client in through the fake and returns the open session, checked
    // non-null before use.
    Manager* manager = TestSupport::openFakeSession(client);
    QVERIFY(manager);
    // The offers are read from the session's manager as it was built for the carried areas.
    const Vyx::Sessions::SessionOffers offers(manager);
    // Answers are listed in the same order as the offered column so the lists compare entry by
    // entry.
    const QList<bool> answers{
        offers.isCallingAvailable(),       offers.isVideoAvailable(),      offers.isSharingAvailable(),
        offers.isHistoryAvailable(),       offers.isVoiceMailAvailable(),  offers.isFileTransferAvailable(),
        offers.isMyRoomAvailable(),        offers.isDirectoryAvailable(),  offers.isWebLinksAvailable(),
        offers.isTeamTelephonyAvailable(), offers.isCallCenterAvailable(), offers.isCallServicesAvailable()};
    QCOMPARE(answers, offered);
    // The history view needs the history model: offered exactly when it is made.
    QCOMPARE(offers.isHistoryAvailable(), manager->timeline() != nullptr);
    // Without a session every area counts as offered.
    QVERIFY(Vyx::Sessions::SessionOffers(nullptr).isCallingAvailable());

    // A communication of the session shares screens only where the session
    // carries sharing.
    std::unique_ptr<Vyx::Controllers::CommunicationSession> communication(new Vyx::Controllers::CommunicationSession(
        QStringLiteral("local-chat:sip:dora@example.org"), QStringLiteral("sip:dora@example.org"),
        QStringLiteral("Dora"), false, Vyx::Contacts::ContactPtr(), manager->commsSessionController()));
    // The handler exists exactly when sharing is offered, so both lists must agree.
    QCOMPARE(communication->getBrevHandler() != nullptr, offers.isSharingAvailable());
    // The session's share controller the same.
    QCOMPARE(manager->webcollabController() != nullptr, offers.isSharingAvailable());

    // A provider of the session's factory on a contact: chat always, the
    // calls only where the session carries them.
    Vyx::Actions::ActionsProviderFactory factory(manager, manager->contactsManager());
    std::unique_ptr<Vyx::Actions::Provider> provider(factory.createActionsProvider(nullptr, false));
    // The tester checks the provider's model for consistency for as long as it lives, including
    // the changes caused by setting the action source.
    QAbstractItemModelTester tester(provider.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto contacts = manager->contactsManager();
    const Vyx::Contacts::ContactPtr contact
        = contacts->getContactByAddress(QStringLiteral("dora@example.org"), true, true);
    QVERIFY(contact);
    // Actions are computed for the contact as soon as it is set as the source.
    provider->setActionSource(contact.data());
    // Chat is offered on every row, whatever the session carries.
    QVERIFY(provider->getActionById(Id::Chat));
    // Each call action must be missing exactly when the row withholds it; a failure names the
    // action.
    for (Id id : {Id::Call, Id::DapiCall, Id::VideoCall})
        QVERIFY2((provider->getActionById(id) == nullptr) == withheld.contains(id),
                 qPrintable(Vyx::Actions::Action::enumToString(id)));
}

QTEST_MAIN(TestBackendSeam)
#include "tst_backend_seam.moc"
