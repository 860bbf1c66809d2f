// The participant menu's actions: the dismiss text table, which of a
// selection may be dismissed (by one's own affiliation; never the owner,
// never a pending participant) and that only those reach the service, the
// menu's entries per affiliation, promote and demote; a participant's
// contact entries, with "Private Chat" in the user's own room.
#include "demo_credentials.h"

#include "Utils/Actions/participant_menu_actions.h"

#include <Vyx/Actions/ActionData.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/MyRoom/MeetMeDapiActionsHandler.h>
#include <Vyx/Service/Areas/CallsConference.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Utils::Actions::ParticipantMenuActions;
using Vyx::Data::CommsSessionParticipant;
using Vyx::Data::CommsSessionParticipants;
using Vyx::Sessions::SessionManagerBase;

namespace {
const QString Lobby = QStringLiteral("lobby@conference.demo.tavo");

// "name:affiliation,..." as participants of a fresh list.
QList<CommsSessionParticipant*> fill(CommsSessionParticipants* model, const QString& spec)
{
    QList<CommsSessionParticipant*> list;
    for (const QString& item : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The text before the first colon serves as both the nick and the local part of the
        // address.
        const QString name = item.section(QLatin1Char(':'), 0, 0);
        // Every participant gets the fixed demo.tavo domain, so the tables can name expected
        // addresses as "<name>@demo.tavo".
        const int row = model->add(name + QStringLiteral("@demo.tavo"), name, -1);
        CommsSessionParticipant* participant = model->participant(row);
        // section(':', 1) takes everything after the first colon, and toInt turns it into the
        // affiliation. A missing or non-numeric part gives 0.
        participant->setChatAffiliation(item.section(QLatin1Char(':'), 1).toInt());
        list.append(participant);
    }
    return list;
}
} // namespace

// Each test function, and each row of a data-driven one, gets its own service built by init and
// torn down by cleanup. Nothing a row changes, such as account configuration or room occupants,
// carries into the next row.
class TestParticipantMenuActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dismissText_data();
    void dismissText();
    void dismissSelection_data();
    void dismissSelection();
    void participantMenu_data();
    void participantMenu();
    void contactEntries_data();
    void contactEntries();
    void entriesReachTheService();
    void menuBarPrivateChatGoesThroughTheRoom_data();
    void menuBarPrivateChatGoesThroughTheRoom();
    void ownEntryMenu_data();
    void ownEntryMenu();
    void configureMyRoomOpensTheRoomPage();
    void conferenceMenus_data();
    void conferenceMenus();
    void muteEntryFollowsTheParticipant();
    void muteAndUnmuteNeverTurnOver_data();
    void muteAndUnmuteNeverTurnOver();
    void dismissLeavesTheConference_data();
    void dismissLeavesTheConference();

private:
    // Returns the signed-in session for a demo user, or null if sign-in fails or does not
    // complete. Callers only need one QVERIFY on the result.
    SessionManagerBase* signIn(const QString& user);
    // alice, with value 70 as given, hosts a conference of bob and two
    // scripted parties (answered, the parties joined); her session.
    Vyx::Controllers::CommunicationSession* hostConference(bool moderatorControls, SessionManagerBase** alice);
    // Runs the service's scheduler until it has no queued work, so every request made so far has
    // its answer delivered. Tests call it after each step that reaches the service and before they
    // check the result.
    void settle() { m_Service->scheduler()->runUntilIdle(); }

    // A manual clock handed to the service. Time only moves when a test advances the scheduler, as
    // hostConference does.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    // Every client that signIn creates, including ones whose sign-in failed. cleanup deletes them
    // all.
    QList<Vyx::Client*> m_Clients;
};

void TestParticipantMenuActions::init()
{
    // Both objects are created fresh for every row from the built-in demo data. A row's writes to
    // account configuration therefore start from that data each time.
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this,
                                          m_Clock);
}

void TestParticipantMenuActions::cleanup()
{
    // Clients go first because each one was built with a pointer to m_Service. Then the service
    // goes, then the clock it was given, in the reverse of creation order.
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Service;
    delete m_Clock;
}

SessionManagerBase* TestParticipantMenuActions::signIn(const QString& user)
{
    // The client is recorded before signing in, so cleanup deletes it even when this helper
    // returns null.
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    // Sign-in completes through the scheduler, so the session's state is checked only after
    // settling.
    settle();
    SessionManagerBase* session = client->currentSession();
    // A session that exists but is not signed in counts as a failure, the same as a missing one.
    return session && session->isSignedIn() ? session : nullptr;
}

void TestParticipantMenuActions::dismissText_data()
{
    // Each row gives the three flags and the exact text dismissText must return. The own-room flag
    // takes precedence: with it set, the share flag changes nothing, as the "own room with a
    // share" row shows.
    QTest::addColumn<bool>("zeltOrMyRoom");
    QTest::addColumn<bool>("shareActive");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("text");
    QTest::newRow("own room, all") << true << false << true << "Dismiss All";
    QTest::newRow("own room, selection") << true << false << false << "Dismiss";
    QTest::newRow("own room with a share, selection") << true << true << false << "Dismiss";
    QTest::newRow("share, all") << false << true << true << "Dismiss All from Chat and Share";
    QTest::newRow("share, selection") << false << true << false << "Dismiss from Chat and Share";
    QTest::newRow("chat, all") << false << false << true << "Dismiss All from Chat";
    QTest::newRow("chat, selection") << false << false << false << "Dismiss from Chat";
}

void TestParticipantMenuActions::dismissText()
{
    QFETCH(bool, zeltOrMyRoom);
    QFETCH(bool, shareActive);
    QFETCH(bool, all);
    QFETCH(QString, text);
    // dismissText is static, so this test needs no sign-in, room or model.
    QCOMPARE(ParticipantMenuActions::dismissText(zeltOrMyRoom, shareActive, all), text);
}

void TestParticipantMenuActions::dismissSelection_data()
{
    // own is the affiliation the actions act with. selection is a fill spec. asked lists the
    // addresses expected to reach the service, in selection order.
    QTest::addColumn<int>("own");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("asked");

    // The spec covers affiliations 7 down to 2, one participant each. The row names call 7 the
    // owner, 6 an administrator, 5 a member, and 2 and 3 pending.
    const QString everyone = QStringLiteral("olga:7,adam:6,bob:5,gus:4,dora:3,pam:2");
    // Traced for the owner: olga (7) is skipped because she is the owner, dora (3) and pam (2) are
    // skipped as pending, and adam, bob and gus are passed on.
    QTest::newRow("owner, everyone") << 7 << everyone
                                     << QStringList{"adam@demo.tavo", "bob@demo.tavo", "gus@demo.tavo"};
    // An administrator passes only those below an administrator's own level, so adam at 6 is left
    // out along with everyone the owner row skips.
    QTest::newRow("administrator, everyone") << 6 << everyone << QStringList{"bob@demo.tavo", "gus@demo.tavo"};
    QTest::newRow("administrator, two administrators") << 6 << "adam:6,ann:6" << QStringList{};
    QTest::newRow("member, everyone") << 5 << everyone << QStringList{};
    QTest::newRow("owner, only pending ones") << 7 << "dora:3,pam:2" << QStringList{};
    QTest::newRow("owner, the owner alone") << 7 << "olga:7" << QStringList{};
    QTest::newRow("owner, a member") << 7 << "bob:5" << QStringList{"bob@demo.tavo"};
    // Affiliation 0 is neither the owner's nor one of the pending values, so the owner may dismiss
    // such a participant.
    QTest::newRow("owner, no affiliation told") << 7 << "nia:0" << QStringList{"nia@demo.tavo"};
}

void TestParticipantMenuActions::dismissSelection()
{
    QFETCH(int, own);
    QFETCH(QString, selection);
    QFETCH(QStringList, asked);
    // bob signs in and joins the room so he is a real occupant. His removal in the service can
    // then be checked, while the other names exist only in the local model.
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    alice->xmppChatController()->joinRoom(Lobby);
    settle();
    // Each join is settled before the next so both occupants are in the room before any dismiss is
    // sent.
    bob->xmppChatController()->joinRoom(Lobby);
    settle();

    CommsSessionParticipants model;
    // The tester checks the model's signals and indexes as fill inserts rows, failing the test on
    // any inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QList<CommsSessionParticipant*> participants = fill(&model, selection);
    ParticipantMenuActions actions(alice, nullptr, nullptr);
    actions.setParticipantsModel(&model);
    // The own affiliation comes from this setter, not from alice's real standing in the room. That
    // lets one signed-in user act as owner, administrator or member across the rows.
    actions.setOwnAffiliation(own);
    // dismissParticipants returns the addresses it passed on. The comparison covers both which
    // participants were chosen and their order.
    QCOMPARE(actions.dismissParticipants(participants, Lobby), asked);
    // Settling lets the service's answers come back before the leave reasons and the room's
    // occupants are checked.
    settle();
    // Those passed on leave as dismissed; the others keep their reason.
    for (const CommsSessionParticipant* participant : participants)
        QCOMPARE(participant->getParticipantLeaveReason(), asked.contains(participant->address())
                                                               ? int(CommsSessionParticipant::Dismissed)
                                                               : int(CommsSessionParticipant::LeftByThemselves));
    // Bob, in the room, is gone exactly when he was asked for.
    const bool bobStays = !Vyx::Service::ChatsArea::occupantNamed(m_Service, Lobby, QStringLiteral("bob")).isEmpty();
    // Only bob is checked in the service, since he is the only listed name that actually joined
    // the room.
    QCOMPARE(bobStays, !asked.contains(QStringLiteral("bob@demo.tavo")));
}

void TestParticipantMenuActions::participantMenu_data()
{
    // entries holds the menu's texts in order, with an empty string for each separator.
    QTest::addColumn<int>("own");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("entries");

    // With a single member selected, the owner gets dismiss and promote. Selecting a moderator (6)
    // instead turns promote into demote.
    QTest::newRow("owner, a member") << 7 << "bob:5" << QStringList{"Dismiss from Chat", "Promote to Moderator"};
    QTest::newRow("owner, a moderator") << 7 << "adam:6" << QStringList{"Dismiss from Chat", "Demote from Moderator"};
    // A pending guest may not be dismissed but may still be promoted. A declined guest (3) gets no
    // entries at all.
    QTest::newRow("owner, a pending guest") << 7 << "pam:2" << QStringList{"Promote to Moderator"};
    QTest::newRow("owner, a declined guest") << 7 << "dora:3" << QStringList{};
    QTest::newRow("moderator, a moderator") << 6 << "adam:6" << QStringList{};
    QTest::newRow("moderator, a member") << 6 << "bob:5" << QStringList{"Dismiss from Chat"};
    QTest::newRow("member, a member") << 5 << "bob:5" << QStringList{};
    // With more than one participant selected, promote and demote are left out. A separator comes
    // before "Private Group Chat", which appears whatever the affiliations, as the two rows below
    // show.
    QTest::newRow("owner, several") << 7 << "bob:5,adam:6"
                                    << QStringList{"Dismiss from Chat", "", "Private Group Chat"};
    QTest::newRow("owner, several pending only") << 7 << "dora:3,pam:2" << QStringList{"Private Group Chat"};
    QTest::newRow("member, several") << 5 << "bob:5,adam:6" << QStringList{"Private Group Chat"};
}

void TestParticipantMenuActions::participantMenu()
{
    QFETCH(int, own);
    QFETCH(QString, selection);
    QFETCH(QStringList, entries);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // joinRoom returns the chat controller for the room. The communication session wrapping it is
    // then found by matching getChat, and the last match is kept.
    Vyx::Controllers::XmppChat* chat = alice->xmppChatController()->joinRoom(Lobby);
    settle();
    QVERIFY(chat);
    Vyx::Controllers::CommunicationSession* session = nullptr;
    for (Vyx::Controllers::CommunicationSession* candidate : alice->commsSessionController()->getSessions()) {
        if (candidate->getChat() == chat)
            session = candidate;
    }
    QVERIFY(session);

    CommsSessionParticipants model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QList<CommsSessionParticipant*> participants = fill(&model, selection);
    ParticipantMenuActions actions(alice, nullptr, nullptr);
    actions.setParticipantsModel(&model);
    actions.setOwnAffiliation(own);
    // The caller owns the returned menu, and unique_ptr deletes it when the test ends.
    std::unique_ptr<QMenu> menu(actions.createParticipantMenu(session, participants));
    QVERIFY(menu);
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        // Separators are recorded as empty strings, so the expected list fixes both the entries
        // and where the separators fall.
        texts.append(action->isSeparator() ? QString() : action->text());
        if (!action->isSeparator()) {
            // Every real entry carries the room's address and one id per selected participant. The
            // slots behind the entries read these properties.
            QCOMPARE(action->property("roomJid").toString(), Lobby);
            QCOMPARE(action->property("participantids").toList().size(), participants.size());
        }
    }
    QCOMPARE(texts, entries);
}

void TestParticipantMenuActions::contactEntries_data()
{
    // myRoom marks the session as the user's own room. privateChat and profile say whether
    // "Private Chat" and "View Profile" are expected for the participant.
    QTest::addColumn<bool>("myRoom");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("affiliation");
    QTest::addColumn<bool>("privateChat"); // "Private Chat" offered
    QTest::addColumn<bool>("profile");     // the contact's profile entry offered

    const QString bob = QStringLiteral("bob@demo.tavo");
    // In the own room, a member or moderator who is a demo contact gets both entries. Another room
    // keeps the profile but drops "Private Chat".
    QTest::newRow("own room, a member with a contact") << true << bob << 5 << true << true;
    QTest::newRow("own room, a moderator with a contact") << true << bob << 6 << true << true;
    QTest::newRow("another room, a member with a contact") << false << bob << 5 << false << true;
    // Guests (4) and pending guests (2) get neither entry, even though bob's address is a contact.
    QTest::newRow("own room, a guest") << true << bob << 4 << false << false;
    QTest::newRow("own room, a pending guest") << true << bob << 2 << false << false;
    // Each address from here on matches no demo contact: an unknown domain, markup, control and
    // bidi characters, and 10,000 characters. None of them gets either entry.
    QTest::newRow("own room, nobody's contact") << true << "zed@nowhere.example" << 5 << false << false;
    QTest::newRow("own room, markup address") << true << "<b>bob</b>@demo.tavo" << 5 << false << false;
    QTest::newRow("own room, control and bidi address")
        << true << QStringLiteral("b\x01o\u202Eb@demo.tavo") << 5 << false << false;
    QTest::newRow("own room, 10,000 characters") << true << QString(10000, QLatin1Char('b')) << 5 << false << false;
}

void TestParticipantMenuActions::contactEntries()
{
    QFETCH(bool, myRoom);
    QFETCH(QString, address);
    QFETCH(int, affiliation);
    QFETCH(bool, privateChat);
    QFETCH(bool, profile);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    Vyx::Controllers::XmppChat* chat = alice->xmppChatController()->joinRoom(Lobby);
    settle();
    QVERIFY(chat);
    Vyx::Controllers::CommunicationSession* session = nullptr;
    for (Vyx::Controllers::CommunicationSession* candidate : alice->commsSessionController()->getSessions()) {
        if (candidate->getChat() == chat)
            session = candidate;
    }
    QVERIFY(session);
    // Both arguments get the same flag. The own-room flag is the only thing that varies the
    // session between rows.
    session->setMyRoomSession(myRoom, myRoom);

    CommsSessionParticipants model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A room's participant is named by its nick.
    const int row = model.add(address, QStringLiteral("bob"), -1);
    QVERIFY(row >= 0);
    CommsSessionParticipant* participant = model.participant(row);
    participant->setChatAffiliation(affiliation);
    using Id = Vyx::Actions::Action::Id;
    Vyx::Actions::Provider provider;
    // The provider accepts the contact actions and records each id that reaches it. An empty
    // record later shows that "Private Chat" did not go through the contact's own chat action.
    provider.setAcceptedActions({Id::Chat, Id::ViewProfile, Id::EditProfile, Id::AddContact}, true);
    QList<int> triggered;
    connect(&provider, &Vyx::Actions::Provider::actionTriggered, this,
            [&triggered](Vyx::Actions::ActionData& data, Vyx::Actions::Source&) { triggered.append(data.getId()); });
    // The actions are given the provider here, unlike the tests that pass null, so the contact
    // entries have somewhere to send their actions.
    ParticipantMenuActions actions(alice, &provider, nullptr);
    actions.setParticipantsModel(&model);
    // A member: no dismiss, mute or moderator entries, only the contact's.
    actions.setOwnAffiliation(5);
    std::unique_ptr<QMenu> menu(actions.createParticipantMenu(session, {participant}));
    QVERIFY(menu);
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QString() : action->text().remove(QLatin1Char('&')));
    QCOMPARE(texts.contains(QStringLiteral("Private Chat")), privateChat);
    QCOMPARE(texts.contains(QStringLiteral("View Profile")), profile);
    // Every entry is the participant's: its id and the room go with it.
    for (const QAction* action : menu->actions()) {
        // Even with a single participant, every entry must carry exactly one id.
        if (!action->isSeparator())
            QCOMPARE(action->property("participantids").toList().size(), 1);
    }
    if (!privateChat)
        return;
    // "Private Chat" comes after a separator, first of the contact entries,
    // and opens the chat with that participant through the room: bob, in
    // the room as "bob", is its party as "<room>/bob", not his own address.
    const int at = texts.indexOf(QStringLiteral("Private Chat"));
    // at > 0 guarantees there is an entry before "Private Chat" to check for the separator.
    QVERIFY(at > 0);
    QCOMPARE(texts.at(at - 1), QString());
    QAction* entry = nullptr;
    for (QAction* action : menu->actions()) {
        // The raw text is compared here without stripping '&', so this search matches only while
        // the entry's text has no mnemonic.
        if (action->text() == QLatin1String("Private Chat"))
            entry = action;
    }
    QVERIFY(entry && entry->isEnabled());
    // bob joins only after the menu is built. The chat needs an occupant named "bob" in the room
    // when the entry is triggered.
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(bob);
    bob->xmppChatController()->joinRoom(Lobby);
    settle();
    // The spy counts sessions the controller reports ready. Exactly one should appear for the
    // private chat.
    QSignalSpy ready(alice->commsSessionController(), &Vyx::Controllers::CommsSessionController::sessionReady);
    entry->trigger();
    settle();
    // The provider received nothing, so the chat was opened by the actions themselves and not by
    // the contact's chat action.
    QVERIFY(triggered.isEmpty());
    QCOMPARE(ready.size(), 1);
    auto* opened = ready.first().first().value<Vyx::Controllers::CommunicationSession*>();
    QVERIFY(opened && opened != session);
    QCOMPARE(opened->getPeerAddress(), Lobby + QStringLiteral("/bob"));
    QVERIFY(opened->getChat());
    // The opened session has a chat with a non-empty object id and chat media in its state flags.
    QVERIFY(!opened->getChat()->objectId().isEmpty());
    QVERIFY(opened->getState() & Vyx::Controllers::CommunicationSession::ChatMedia);
}

void TestParticipantMenuActions::entriesReachTheService()
{
    // Both users are in the room so promote, demote and dismiss act on a real occupant whose
    // service record can be read.
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    Vyx::Controllers::XmppChat* chat = alice->xmppChatController()->joinRoom(Lobby);
    settle();
    bob->xmppChatController()->joinRoom(Lobby);
    settle();
    Vyx::Controllers::CommunicationSession* session = nullptr;
    for (Vyx::Controllers::CommunicationSession* candidate : alice->commsSessionController()->getSessions()) {
        if (candidate->getChat() == chat)
            session = candidate;
    }
    QVERIFY(session);
    CommsSessionParticipants model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // bob's local participant lives in a separate model, not the room's. The test updates its
    // affiliation by hand after each service change so the next menu offers the right entry.
    const QList<CommsSessionParticipant*> participants = fill(&model, QStringLiteral("bob:5"));
    ParticipantMenuActions actions(alice, nullptr, nullptr);
    actions.setParticipantsModel(&model);
    // Acting as owner, so promote, demote and dismiss are all offered for a member or moderator.
    actions.setOwnAffiliation(7);
    // Reads bob's affiliation from the service's occupant record, which is what the entries must
    // change.
    auto affiliationOfBob = [this] {
        return Vyx::Service::ChatsArea::occupantNamed(m_Service, Lobby, QStringLiteral("bob"))
            .value(QStringLiteral("affiliation"))
            .toInt();
    };
    // A fresh menu is built for every choice, so its entries follow the affiliation as it stands.
    // The first entry with the exact text is triggered and the result settled. The lambda returns
    // false when no entry has that text.
    auto choose = [&](const QString& text) {
        std::unique_ptr<QMenu> menu(actions.createParticipantMenu(session, participants));
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                settle();
                return true;
            }
        }
        return false;
    };

    QVERIFY(choose(QStringLiteral("Promote to Moderator")));
    // Promotion moves bob from 5 to 6 in the service.
    QCOMPARE(affiliationOfBob(), 6);
    // Mirroring the service's value locally makes the rebuilt menu offer "Demote from Moderator"
    // instead of promote.
    participants.first()->setChatAffiliation(6);
    QVERIFY(choose(QStringLiteral("Demote from Moderator")));
    QCOMPARE(affiliationOfBob(), 5);
    participants.first()->setChatAffiliation(5);
    // Dismiss is chosen at affiliation 5. Afterwards bob has no occupant record in the room.
    QVERIFY(choose(QStringLiteral("Dismiss from Chat")));
    QVERIFY(Vyx::Service::ChatsArea::occupantNamed(m_Service, Lobby, QStringLiteral("bob")).isEmpty());
}

void TestParticipantMenuActions::menuBarPrivateChatGoesThroughTheRoom_data()
{
    // The menu bar tags its own entry with the participant's id only (no
    // room): the chat still goes through the session's room.
    QTest::addColumn<bool>("tagged");
    // With no participant id on the entry there is nobody to chat with, so no session is expected.
    QTest::addColumn<bool>("opens");
    QTest::newRow("the participant's entry") << true << true;
    QTest::newRow("an entry without participant") << false << false;
}

void TestParticipantMenuActions::menuBarPrivateChatGoesThroughTheRoom()
{
    QFETCH(bool, tagged);
    QFETCH(bool, opens);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    Vyx::Controllers::XmppChat* chat = alice->xmppChatController()->joinRoom(Lobby);
    settle();
    bob->xmppChatController()->joinRoom(Lobby);
    settle();
    Vyx::Controllers::CommunicationSession* session = nullptr;
    for (Vyx::Controllers::CommunicationSession* candidate : alice->commsSessionController()->getSessions()) {
        if (candidate->getChat() == chat)
            session = candidate;
    }
    // This test uses the session's own participants model, so bob's entry is the room's real one
    // with his nick.
    QVERIFY(session && session->getParticipants());
    CommsSessionParticipants* model = session->getParticipants();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    CommsSessionParticipant* bobInRoom = nullptr;
    // bob is found by nick among everyone but the user.
    for (CommsSessionParticipant* participant : model->getParticipantsExcludeSelf()) {
        if (participant->name() == QLatin1String("bob"))
            bobInRoom = participant;
    }
    QVERIFY(bobInRoom);
    // The window's instance, which the menu bar handler is given.
    using Id = Vyx::Actions::Action::Id;
    Vyx::Actions::Provider provider;
    provider.setAcceptedActions({Id::Chat, Id::ViewProfile, Id::EditProfile, Id::AddContact}, true);
    QList<int> triggered;
    connect(&provider, &Vyx::Actions::Provider::actionTriggered, this,
            [&triggered](Vyx::Actions::ActionData& data, Vyx::Actions::Source&) { triggered.append(data.getId()); });
    ParticipantMenuActions actions(alice, &provider, nullptr);
    actions.setParticipantsModel(model);
    // A bare action that createParticipantMenu did not build, so it carries no roomJid. Only the
    // ids, when tagged, say whom to chat with.
    QAction entry(QStringLiteral("Private Chat"));
    if (tagged)
        ParticipantMenuActions::setParticipantIds(&entry, {bobInRoom});
    // Triggering the action calls the same slot the menu bar would, and the result is checked
    // through the spy.
    connect(&entry, &QAction::triggered, &actions, &ParticipantMenuActions::privateChatTriggered);
    QSignalSpy ready(alice->commsSessionController(), &Vyx::Controllers::CommsSessionController::sessionReady);
    entry.trigger();
    settle();
    // Never the contact's own chat action (bob's own address).
    QVERIFY(triggered.isEmpty());
    // No session ever opens to bob's own address, whether or not a chat opened through the room.
    for (Vyx::Controllers::CommunicationSession* candidate : alice->commsSessionController()->getSessions())
        QVERIFY(candidate->getPeerAddress() != QLatin1String("bob@demo.tavo"));
    if (!opens) {
        QCOMPARE(ready.size(), 0);
        return;
    }
    QCOMPARE(ready.size(), 1);
    auto* opened = ready.first().first().value<Vyx::Controllers::CommunicationSession*>();
    QVERIFY(opened && opened != session);
    QCOMPARE(opened->getPeerAddress(), Lobby + QStringLiteral("/bob"));
    // The opened session keeps the nick it reached bob by.
    QCOMPARE(opened->privateChatNick(), QStringLiteral("bob"));
    QVERIFY(opened->getState() & Vyx::Controllers::CommunicationSession::ChatMedia);
}

void TestParticipantMenuActions::ownEntryMenu_data()
{
    QTest::addColumn<bool>("myRoom");
    // values lists configuration ids set to "true" for alice. selectedText is the text selected in
    // the chat. others is a fill spec for the model.
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("selectedText");
    QTest::addColumn<QString>("others");
    QTest::addColumn<QStringList>("entries");

    const QString dismissRoom = QStringLiteral("Dismiss All from Chat");
    const QStringList invitations{"Copy My Room Invitation", "Email My Room Invitation"};
    // With nothing set, not the own room, and no selection, the own entry's menu is empty.
    QTest::newRow("room, nothing set") << false << ""
                                       << ""
                                       << "bob:5" << QStringList{};
    // Value 70 with someone in the model gives "Dismiss All from Chat" and a separator. With
    // nobody there, nothing is added.
    QTest::newRow("room, 70, somebody there") << false << "70"
                                              << ""
                                              << "bob:5" << QStringList{dismissRoom, ""};
    QTest::newRow("room, 70, nobody there") << false << "70"
                                            << ""
                                            << "" << QStringList{};
    // Selected text adds "Copy" and a separator, with no other setting needed.
    QTest::newRow("room, selected text") << false << ""
                                         << "dial 555"
                                         << "" << QStringList{"Copy", ""};
    QTest::newRow("room, 85 (not the own room)") << false << "85"
                                                 << ""
                                                 << "" << QStringList{};
    // In the own room, the two invitation entries appear even with nothing set.
    QTest::newRow("own room, nothing set") << true << ""
                                           << ""
                                           << "" << invitations;
    // Value 85 adds a separator and "Configure My Room" in the own room. Adding 68 or 61 alongside
    // it takes "Configure My Room" away again, and not being the own room gives nothing.
    QTest::newRow("own room, 85") << true << "85"
                                  << ""
                                  << "" << (invitations + QStringList{"", "Configure My Room"});
    QTest::newRow("own room, 85 and 68") << true << "85,68"
                                         << ""
                                         << "" << invitations;
    QTest::newRow("own room, 85 and 61") << true << "85,61"
                                         << ""
                                         << "" << invitations;
    // In the own room, dismissing everyone reads "Dismiss All" instead of "Dismiss All from Chat".
    QTest::newRow("own room, 70, somebody there") << true << "70"
                                                  << ""
                                                  << "bob:5" << (QStringList{"Dismiss All", ""} + invitations);
    // All parts together keep this order: Copy, dismiss, invitations, configure, with a separator
    // between each part.
    QTest::newRow("own room, everything")
        << true << "70,85"
        << "pin 1234"
        << "bob:5,adam:6"
        << (QStringList{"Copy", "", "Dismiss All", ""} + invitations + QStringList{"", "Configure My Room"});
}

void TestParticipantMenuActions::ownEntryMenu()
{
    QFETCH(bool, myRoom);
    QFETCH(QString, values);
    QFETCH(QString, selectedText);
    QFETCH(QString, others);
    QFETCH(QStringList, entries);
    Vyx::Service::Account* account = m_Service->dataAccount(QStringLiteral("alice@demo.tavo"));
    QVERIFY(account);
    // All four ids are reset to "false" first, then the listed ones are set to "true". They are
    // written into the service's account before sign-in.
    for (int id : {70, 85, 68, 61})
        account->configuration[id] = QStringLiteral("false");
    for (const QString& id : values.split(QLatin1Char(','), Qt::SkipEmptyParts))
        account->configuration[id.toInt()] = QStringLiteral("true");
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    Vyx::Controllers::XmppChat* chat = alice->xmppChatController()->joinRoom(Lobby);
    settle();
    QVERIFY(chat);
    Vyx::Controllers::CommunicationSession* session = nullptr;
    for (Vyx::Controllers::CommunicationSession* candidate : alice->commsSessionController()->getSessions()) {
        if (candidate->getChat() == chat)
            session = candidate;
    }
    QVERIFY(session);
    session->setMyRoomSession(myRoom, myRoom);
    CommsSessionParticipants model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The returned list is not needed. Only whether the model has rows matters for the dismiss
    // entry.
    fill(&model, others);
    ParticipantMenuActions actions(alice, nullptr, nullptr);
    actions.setParticipantsModel(&model);
    actions.setOwnAffiliation(7);
    QAction preferences(QStringLiteral("Preferences"));
    // Maps application action ids to actions. Only id 1 yields the Preferences action, and every
    // other id yields null.
    actions.setApplicationActions([&preferences](int id) { return id == 1 ? &preferences : nullptr; });
    QMenu menu;
    // Unlike createParticipantMenu, this adds its entries to a menu the caller already owns.
    actions.addOwnParticipantMenuActions(&menu, session, selectedText);
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QString() : action->text());
    QCOMPARE(texts, entries);
    // A null session adds nothing.
    QMenu empty;
    // The same actions with a null session leave the menu untouched.
    actions.addOwnParticipantMenuActions(&empty, nullptr, selectedText);
    QVERIFY(empty.actions().isEmpty());
}

// "Configure My Room" opens the preferences on the room's page (tab 3).
void TestParticipantMenuActions::configureMyRoomOpensTheRoomPage()
{
    Vyx::Service::Account* account = m_Service->dataAccount(QStringLiteral("alice@demo.tavo"));
    QVERIFY(account);
    // Only 85 is set, enough for "Configure My Room" in the own room as the ownEntryMenu table
    // shows.
    account->configuration[85] = QStringLiteral("true");
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    Vyx::Controllers::XmppChat* chat = alice->xmppChatController()->joinRoom(Lobby);
    settle();
    Vyx::Controllers::CommunicationSession* session = nullptr;
    for (Vyx::Controllers::CommunicationSession* candidate : alice->commsSessionController()->getSessions()) {
        if (candidate->getChat() == chat)
            session = candidate;
    }
    QVERIFY(session);
    session->setMyRoomSession(true, true);
    ParticipantMenuActions actions(alice, nullptr, nullptr);
    QAction preferences(QStringLiteral("Preferences"));
    // Counts triggers of the Preferences action. Configure should trigger it exactly once.
    QSignalSpy opened(&preferences, &QAction::triggered);
    actions.setApplicationActions([&preferences](int id) { return id == 1 ? &preferences : nullptr; });
    QMenu menu;
    actions.addOwnParticipantMenuActions(&menu, session, QString());
    QAction* configure = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->text() == QLatin1String("Configure My Room"))
            configure = action;
    }
    QVERIFY(configure);
    configure->trigger();
    QCOMPARE(opened.count(), 1);
    // The tab property is read from the Preferences action after the trigger, so it is set on the
    // action the callback handed out.
    QCOMPARE(preferences.property("tab").toInt(), 3);
}

Vyx::Controllers::CommunicationSession* TestParticipantMenuActions::hostConference(bool moderatorControls,
                                                                                   SessionManagerBase** alice)
{
    // The configuration is written before sign-in, the same way ownEntryMenu sets it.
    Vyx::Service::Account* account = m_Service->dataAccount(QStringLiteral("alice@demo.tavo"));
    if (!account)
        return nullptr;
    account->configuration[70] = moderatorControls ? QStringLiteral("true") : QStringLiteral("false");
    *alice = signIn(QStringLiteral("alice@demo.tavo"));
    if (!*alice)
        return nullptr;
    // Starts a demo conference in the service from alice to bob with 2 as the count argument, and
    // returns its id for finding the session.
    const QString id = Vyx::Service::CallsConference::startDemo(m_Service, QStringLiteral("alice@demo.tavo"),
                                                                QStringLiteral("sip:bob@demo.tavo"), 2, nullptr);
    settle();
    // The client's session for the conference carries the same id the service returned.
    Vyx::Controllers::CommunicationSession* session = (*alice)->commsSessionController()->findSession(id);
    if (!session)
        return nullptr;
    session->acceptCall();
    // Moves the manual clock 1000 forward through the scheduler so the scripted parties can join.
    m_Service->scheduler()->advance(1000);
    // Three rows are bob and the two parties. The user has no row, as dismissLeavesTheConference's
    // count of 3 minus the dismissed shows. Any other count returns null.
    return session->getParticipants()->rowCount() == 3 ? session : nullptr;
}

void TestParticipantMenuActions::conferenceMenus_data()
{
    QTest::addColumn<bool>("moderatorControls");
    QTest::addColumn<QString>("selection"); // jids; "own" for the own entry's menu
    QTest::addColumn<bool>("muted");        // bob muted first
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QStringList>("entries");

    const QString bob = QStringLiteral("bob@demo.tavo");
    const QString everyone = QStringLiteral("bob@demo.tavo,party1@conference.demo.tavo");
    // One selected participant with 70 set gets a single Mute or Unmute, following that
    // participant's mute state.
    QTest::newRow("one, 70") << true << bob << false << false << QStringList{"Dismiss from Chat", "Mute"};
    QTest::newRow("one muted, 70") << true << bob << true << false << QStringList{"Dismiss from Chat", "Unmute"};
    // Without 70, only dismissing remains for a single participant.
    QTest::newRow("one, no 70") << false << bob << false << false << QStringList{"Dismiss from Chat"};
    // Several selected get both "Mute All" and "Unmute All", whatever their states, then a
    // separator and "Private Group Chat".
    QTest::newRow("several, 70") << true << everyone << false << false
                                 << QStringList{"Dismiss from Chat", "Mute All", "Unmute All", "",
                                                "Private Group Chat"};
    QTest::newRow("several, no 70") << false << everyone << false << false
                                    << QStringList{"Dismiss from Chat", "", "Private Group Chat"};
    // The own entry with 70 set gets lock, mute all, unmute all and dismiss all, each part
    // followed by a separator. A locked conference reads "Unlock Audio Conference", and without 70
    // the menu is empty.
    QTest::newRow("own, 70") << true << "own" << false << false
                             << QStringList{"Lock Audio Conference", "", "Mute All", "Unmute All", "",
                                            "Dismiss All from Chat", ""};
    QTest::newRow("own, 70, locked") << true << "own" << false << true
                                     << QStringList{"Unlock Audio Conference", "", "Mute All", "Unmute All", "",
                                                    "Dismiss All from Chat",   ""};
    QTest::newRow("own, no 70") << false << "own" << false << false << QStringList{};
}

void TestParticipantMenuActions::conferenceMenus()
{
    QFETCH(bool, moderatorControls);
    QFETCH(QString, selection);
    QFETCH(bool, muted);
    QFETCH(bool, locked);
    QFETCH(QStringList, entries);
    SessionManagerBase* alice = nullptr;
    Vyx::Controllers::CommunicationSession* session = hostConference(moderatorControls, &alice);
    QVERIFY(session);
    CommsSessionParticipants* model = session->getParticipants();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    if (muted) {
        // bob is muted through the session's handler before the menu is built, and the test checks
        // the model reflects it.
        session->getMeetMeDapiActionsHandler()->muteParticipant(model->find(QStringLiteral("bob@demo.tavo")));
        settle();
        QVERIFY(model->find(QStringLiteral("bob@demo.tavo"))->isMuted());
    }
    if (locked) {
        // Locking likewise goes through the handler and is confirmed on the session before
        // building the menu.
        session->getMeetMeDapiActionsHandler()->lockConference(true);
        settle();
        QVERIFY(session->meetMeConferenceLocked());
    }
    ParticipantMenuActions actions(alice, nullptr, nullptr);
    actions.setParticipantsModel(model);
    // The actions get the same handler the session uses, so the mute and lock entries act on this
    // conference.
    actions.setMeetMeDapiActionsHandler(session->getMeetMeDapiActionsHandler());
    actions.setOwnAffiliation(7);
    std::unique_ptr<QMenu> menu;
    if (selection == QLatin1String("own")) {
        menu = std::make_unique<QMenu>();
        actions.addOwnParticipantMenuActions(menu.get(), session, QString());
    } else {
        QList<CommsSessionParticipant*> selected;
        // model->find gives each jid's row participant from the conference model.
        for (const QString& jid : selection.split(QLatin1Char(',')))
            selected << model->find(jid);
        menu.reset(actions.createParticipantMenu(session, selected));
    }
    QVERIFY(menu);
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QString() : action->text());
    QCOMPARE(texts, entries);
}

// The row menu's Mute reaches the service; its text follows the
// participant's mute as the service tells it; Mute All, Unmute All and Lock
// reach the service as well.
void TestParticipantMenuActions::muteEntryFollowsTheParticipant()
{
    SessionManagerBase* alice = nullptr;
    Vyx::Controllers::CommunicationSession* session = hostConference(true, &alice);
    QVERIFY(session);
    CommsSessionParticipants* model = session->getParticipants();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QString party = QStringLiteral("party1@conference.demo.tavo");
    const QString id = session->getId();
    // Reads the service's mute flag for one jid in this conference. It is the service's state, not
    // the client's.
    auto held = [&](const QString& jid) {
        return Vyx::Service::CallsConference::participant(m_Service, id, jid).value(QStringLiteral("muted")).toBool();
    };
    ParticipantMenuActions actions(alice, nullptr, nullptr);
    actions.setParticipantsModel(model);
    actions.setMeetMeDapiActionsHandler(session->getMeetMeDapiActionsHandler());
    actions.setOwnAffiliation(7);
    std::unique_ptr<QMenu> menu(actions.createParticipantMenu(session, {model->find(party)}));
    QVERIFY(menu);
    // The row's mute entry is found by its object name as a child of the menu.
    QAction* mute = menu->findChild<QAction*>(QStringLiteral("participantMuteAction"));
    QVERIFY(mute);
    QCOMPARE(mute->text(), QStringLiteral("Mute"));
    mute->trigger();
    settle();
    QVERIFY(held(party));
    // After the service's answer is settled, the same entry's text flips, without the menu being
    // rebuilt.
    QCOMPARE(mute->text(), QStringLiteral("Unmute"));
    mute->trigger();
    settle();
    QVERIFY(!held(party));
    QCOMPARE(mute->text(), QStringLiteral("Mute"));
    // A row's call button: the participant as the document passes it.
    actions.muteParticipant(QVariant::fromValue<QObject*>(model->find(party)));
    settle();
    QVERIFY(held(party));
    // Anything else does nothing.
    actions.muteParticipant(QVariant(QStringLiteral("party1@conference.demo.tavo")));
    actions.muteParticipant(QVariant());
    actions.muteParticipant(QVariant::fromValue<QObject*>(menu.get()));
    settle();
    QVERIFY(held(party));

    QMenu own;
    actions.addOwnParticipantMenuActions(&own, session, QString());
    auto trigger = [&own, this](const QString& text) {
        for (QAction* action : own.actions()) {
            if (action->text() == text) {
                action->trigger();
                settle();
                return true;
            }
        }
        return false;
    };
    // "Mute All" from the own entry's menu mutes all three parties in the service.
    QVERIFY(trigger(QStringLiteral("Mute All")));
    for (const QString& jid : {QStringLiteral("bob@demo.tavo"), party, QStringLiteral("party2@conference.demo.tavo")})
        QVERIFY2(held(jid), qPrintable(jid));
    // "Unmute All" then clears the mute on all three.
    QVERIFY(trigger(QStringLiteral("Unmute All")));
    for (const QString& jid : {QStringLiteral("bob@demo.tavo"), party, QStringLiteral("party2@conference.demo.tavo")})
        QVERIFY2(!held(jid), qPrintable(jid));
    // Counts the session's conference changes. Locking must raise exactly one.
    QSignalSpy changed(session, &Vyx::Controllers::CommunicationSession::meetMeConferenceChanged);
    QVERIFY(trigger(QStringLiteral("Lock Audio Conference")));
    // The lock is checked in the service and on the client session, and both must hold.
    QVERIFY(Vyx::Service::CallsConference::locked(m_Service, id));
    QVERIFY(session->meetMeConferenceLocked());
    QCOMPARE(changed.count(), 1);
    // The participant leaves the call: the mute entry goes.
    QPointer<QAction> guarded(mute);
    // Clears only the Call bit in the party's state and keeps the other bits.
    model->find(party)->setState(model->find(party)->getState() & ~CommsSessionParticipant::Call);
    // QTRY_VERIFY keeps processing events until the entry is deleted or the timeout ends, since
    // the removal need not happen at once.
    QTRY_VERIFY(guarded.isNull());
}

void TestParticipantMenuActions::dismissLeavesTheConference_data()
{
    // gone lists the jids that must have left the conference in the service and the model.
    QTest::addColumn<QString>("selection"); // jids; "all" for the menu bar's Dismiss All
    QTest::addColumn<QStringList>("gone");

    const QString bob = QStringLiteral("bob@demo.tavo");
    const QString party1 = QStringLiteral("party1@conference.demo.tavo");
    const QString party2 = QStringLiteral("party2@conference.demo.tavo");
    QTest::newRow("one") << party1 << QStringList{party1};
    QTest::newRow("several") << QStringLiteral("%1,%2").arg(bob, party2) << QStringList{bob, party2};
    // "all" goes through dismissAllTriggered instead of a selection, and takes out all three
    // parties.
    QTest::newRow("everybody") << "all" << QStringList{bob, party1, party2};
}

// Dismissing from a conference takes the participants out of the call; the
// user, its owner, stays. The menus' dismiss entries wait for the chat.
void TestParticipantMenuActions::dismissLeavesTheConference()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, gone);
    SessionManagerBase* alice = nullptr;
    Vyx::Controllers::CommunicationSession* session = hostConference(true, &alice);
    QVERIFY(session);
    CommsSessionParticipants* model = session->getParticipants();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ParticipantMenuActions actions(alice, nullptr, nullptr);
    actions.setParticipantsModel(model);
    actions.setMeetMeDapiActionsHandler(session->getMeetMeDapiActionsHandler());
    actions.setOwnAffiliation(7);
    if (selection == QLatin1String("all")) {
        // The session's peer address serves as the room argument for dismiss all.
        actions.dismissAllTriggered(session->getPeerAddress(), nullptr);
    } else {
        QList<CommsSessionParticipant*> selected;
        for (const QString& jid : selection.split(QLatin1Char(',')))
            selected << model->find(jid);
        std::unique_ptr<QMenu> menu(actions.createParticipantMenu(session, selected));
        QVERIFY(menu);
        QVERIFY(!menu->actions().isEmpty());
        // The row menu's first entry is the dismiss, and it must still be disabled.
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Dismiss from Chat"));
        QVERIFY(!menu->actions().first()->isEnabled());
        // Because the entry is disabled, dismissParticipants is called directly with the same
        // selection.
        actions.dismissParticipants(selected, session->getPeerAddress());
    }
    settle();
    const QString id = session->getId();
    for (const QString& jid : gone) {
        QVERIFY2(Vyx::Service::CallsConference::participant(m_Service, id, jid).isEmpty(), qPrintable(jid));
        // Each dismissed jid has no row in the model as well as no record in the service.
        QVERIFY(!model->find(jid));
    }
    // The model started with three rows, so for example dismissing two leaves one.
    QCOMPARE(model->rowCount(), 3 - gone.size());
    // The user's own record stays in the service's conference after any dismiss.
    QVERIFY(!Vyx::Service::CallsConference::participant(m_Service, id, QStringLiteral("alice@demo.tavo")).isEmpty());
}

void TestParticipantMenuActions::muteAndUnmuteNeverTurnOver_data()
{
    // presses counts triggers sent before the service answers. mutedBefore and mutedAfter are the
    // service's mute state before and after.
    QTest::addColumn<QString>("entry"); // "popup": the pop-up's entry; "mute", "unmute": the two commands
    QTest::addColumn<bool>("mutedBefore");
    QTest::addColumn<int>("presses"); // pressed before the service answers
    QTest::addColumn<bool>("mutedAfter");
    // Two presses of the pop-up Mute end muted: the second press still sees the stale unmuted
    // state and must not undo the first.
    QTest::newRow("pop-up Mute pressed twice") << "popup" << false << 2 << true;
    QTest::newRow("pop-up Unmute pressed twice") << "popup" << true << 2 << false;
    QTest::newRow("pop-up Mute once") << "popup" << false << 1 << true;
    // The explicit Mute command never unmutes and Unmute never mutes, whatever the participant's
    // state or the number of presses.
    QTest::newRow("Mute on a muted participant") << "mute" << true << 1 << true;
    QTest::newRow("Mute twice") << "mute" << false << 2 << true;
    QTest::newRow("Unmute on an unmuted participant") << "unmute" << false << 1 << false;
    QTest::newRow("Unmute twice") << "unmute" << true << 2 << false;
}

void TestParticipantMenuActions::muteAndUnmuteNeverTurnOver()
{
    QFETCH(QString, entry);
    QFETCH(bool, mutedBefore);
    QFETCH(int, presses);
    QFETCH(bool, mutedAfter);
    SessionManagerBase* alice = nullptr;
    Vyx::Controllers::CommunicationSession* session = hostConference(true, &alice);
    QVERIFY(session);
    CommsSessionParticipants* model = session->getParticipants();
    const QString party = QStringLiteral("party1@conference.demo.tavo");
    const QString id = session->getId();
    auto held = [&](const QString& jid) {
        return Vyx::Service::CallsConference::participant(m_Service, id, jid).value(QStringLiteral("muted")).toBool();
    };
    ParticipantMenuActions actions(alice, nullptr, nullptr);
    actions.setParticipantsModel(model);
    actions.setMeetMeDapiActionsHandler(session->getMeetMeDapiActionsHandler());
    actions.setOwnAffiliation(7);
    if (mutedBefore) {
        // The party is muted through the handler directly and settled, so the state is in place
        // before the menu is built.
        session->getMeetMeDapiActionsHandler()->setParticipantMute(model->find(party), true);
        settle();
    }
    QCOMPARE(held(party), mutedBefore);
    // The menu is built after any muting, so its entry starts as Unmute for a muted party.
    std::unique_ptr<QMenu> menu(actions.createParticipantMenu(session, {model->find(party)}));
    QVERIFY(menu);
    QAction* action = nullptr;
    // A plain action tagged with the party's id and connected to one of the two commands.
    QAction command;
    if (entry == QStringLiteral("popup")) {
        action = menu->findChild<QAction*>(QStringLiteral("participantMuteAction"));
    } else {
        // Tagged with the party and connected to the mute or unmute slot named by the row.
        ParticipantMenuActions::setParticipantIds(&command, {model->find(party)});
        connect(&command, &QAction::triggered, &actions,
                entry == QStringLiteral("mute") ? &ParticipantMenuActions::muteParticipantTriggered
                                                : &ParticipantMenuActions::unmuteParticipantTriggered);
        action = &command;
    }
    QVERIFY(action);
    // The presses come before the service's answer: the state the client
    // shows is stale for the second one.
    for (int i = 0; i < presses; ++i)
        action->trigger();
    // A single settle lets all requests and answers play out before the service state is checked.
    settle();
    QCOMPARE(held(party), mutedAfter);
    // What the other participants' clients see: the participant's row.
    QTRY_COMPARE(model->find(party)->isMuted(), mutedAfter);
}

// QTEST_MAIN builds the application object and runs every private slot above as a test. The
// included moc file supplies the meta-object code for this class, which is defined in this source
// file.
QTEST_MAIN(TestParticipantMenuActions)
#include "tst_participant_menu_actions.moc"
