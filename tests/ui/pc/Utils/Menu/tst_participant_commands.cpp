// The participant entries of a participant's menu (Mute ... Demote from
// Moderator): when each applies, by the participant's state and
// affiliation, the user's own affiliation, the session's ownership and the
// user's own room; numbers out of range hide them all. Bound through a
// participant's own store, they follow the participant and act on it alone.

#include "Utils/Actions/participant_menu_actions.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/participant_commands.h"

#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Data/CommsSessionParticipant.h>

#include "log_capture.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <memory>

using Utils::ParticipantCommands;
using Utils::MenuBar::ActionId;
using Facts = Utils::ParticipantCommands::Facts;

// Drives Utils::ParticipantCommands from three sides: the static isVisible rules over a Facts
// value, the entries a MenuBarHandler makes when its parent is a participant, and
// ParticipantCommands binders attached to plain actions. The table cases build Facts with facts()
// and compare the six entries' visibility in kCommands order. The store and binder cases bind
// first and then change participant, session or chat-room state, so the QActions must follow those
// changes on their own. Registering Facts as a metatype is what lets QTest::addColumn<Facts> and
// QFETCH carry it through a data table.
Q_DECLARE_METATYPE(Facts)

namespace {

// Visibility of Mute, Unmute, Private Chat, Dismiss, Promote, Demote, in this order.
using Seen = QList<bool>;
// entriesApplyAsTheRulesSay builds its Seen list by walking this list, so every Seen row in the
// table must give its flags in this same order; entriesWithoutParticipantStayHidden walks it too,
// to create each entry.
const QList<ActionId::Value> kCommands{ActionId::EMuteParticipant,    ActionId::EUnmuteParticipant,
                                       ActionId::EPrivateChat,        ActionId::EDismissParticipant,
                                       ActionId::EPromoteToModerator, ActionId::EDemoteFromModerator};

// The defaults are the table's common case: not muted, the user owns the session, the room is not
// the user's own, and the session is a group. State and both affiliations stay QVariant so rows
// can pass text, fractions or an empty QVariant. For example, facts(3, 5, 7) means in both chat
// and call, a member participant and a user who owns the room.
Facts facts(QVariant state, QVariant affiliation, QVariant own, bool muted = false, bool owner = true,
            bool myRoom = false, bool group = true)
{
    // Every field is set, so no row depends on Facts' own defaults.
    Facts f;
    f.state = state;
    f.chatAffiliation = affiliation;
    f.ownAffiliation = own;
    f.muted = muted;
    f.sessionOwner = owner;
    f.myRoom = myRoom;
    f.group = group;
    return f;
}

} // namespace

// QtTest pairs each slot with its _data partner by name and runs the slot once per row of that
// table.
class TestParticipantCommands : public QObject
{
    Q_OBJECT

private slots:
    void entriesApplyAsTheRulesSay_data();
    void entriesApplyAsTheRulesSay();
    void storeEntriesFollowTheParticipant_data();
    void storeEntriesFollowTheParticipant();
    void entriesWithoutParticipantStayHidden();
    void bindersOfOneSessionFollowIt_data();
    void bindersOfOneSessionFollowIt();
    void entriesFollowTheOwnAffiliation_data();
    void entriesFollowTheOwnAffiliation();
};

// Most rows change one fact from the first row, so a flipped flag points at the rule that depends
// on that fact.
void TestParticipantCommands::entriesApplyAsTheRulesSay_data()
{
    QTest::addColumn<Facts>("given");
    QTest::addColumn<Seen>("seen");
    // State bits: 1 in the chat, 2 in the call. Affiliations: 7 owner, 6
    // moderator, 5 member, 4 guest, 3 declined and 2 pending guests.
    //                                                                  mute   unmute private dismiss promote demote
    QTest::newRow("member in chat and call, user owns the room")
        << facts(3, 5, 7) << Seen{true, false, true, true, true, false};
    // Only muted differs from the first row, and Mute gives way to Unmute.
    QTest::newRow("muted member") << facts(3, 5, 7, true) << Seen{false, true, true, true, true, false};
    // Mute and Unmute both need the call bit; state 1 has only the chat bit, so both go while the
    // other entries stay.
    QTest::newRow("not in the call") << facts(1, 5, 7) << Seen{false, false, true, true, true, false};
    QTest::newRow("muted, not in the call") << facts(1, 5, 7, true) << Seen{false, false, true, true, true, false};
    // Without session ownership neither mute entry shows, even though the participant is in the
    // call.
    QTest::newRow("user does not own the session")
        << facts(3, 5, 7, false, false) << Seen{false, false, true, true, true, false};
    // A moderator participant trades Promote for Demote.
    QTest::newRow("moderator participant") << facts(3, 6, 7) << Seen{true, false, true, true, false, true};
    // Pending and declined guests can still be muted and chatted with, but they can be neither
    // dismissed nor promoted.
    QTest::newRow("pending guest") << facts(3, 2, 7) << Seen{true, false, true, false, false, false};
    QTest::newRow("declined guest") << facts(3, 3, 7) << Seen{true, false, true, false, false, false};
    QTest::newRow("guest") << facts(3, 4, 7) << Seen{true, false, true, true, true, false};
    // A participant with the same owner affiliation as the user can't be dismissed, promoted or
    // demoted.
    QTest::newRow("participant owns as well") << facts(3, 7, 7) << Seen{true, false, true, false, false, false};
    // A moderating user may dismiss a member but not promote one; against another moderator (next
    // row) no role entry shows.
    QTest::newRow("user moderates, member") << facts(3, 5, 6) << Seen{true, false, true, true, false, false};
    QTest::newRow("user moderates, moderator") << facts(3, 6, 6) << Seen{true, false, true, false, false, false};
    QTest::newRow("user is a member") << facts(3, 4, 5) << Seen{true, false, true, false, false, false};
    // State 2 lacks the chat bit, so Dismiss and Promote go even though both affiliations would
    // allow them.
    QTest::newRow("call only: not in the chat") << facts(2, 5, 7) << Seen{true, false, true, false, false, false};
    // A missing own affiliation together with affiliation 0 is not out of range: the in-call
    // entries still show. Compare the missing state further down, which hides everything.
    QTest::newRow("no room") << facts(2, 0, QVariant()) << Seen{true, false, true, false, false, false};
    // In the user's own room Dismiss still shows, but Promote and Demote are hidden whatever the
    // participant's affiliation.
    QTest::newRow("my room, moderator") << facts(3, 6, 7, false, true, true)
                                        << Seen{true, false, true, true, false, false};
    QTest::newRow("my room, member") << facts(3, 5, 7, false, true, true)
                                     << Seen{true, false, true, true, false, false};
    // Outside a group only Private Chat goes; the rest match the first row.
    QTest::newRow("not a group") << facts(3, 5, 7, false, true, false, false)
                                 << Seen{true, false, false, true, true, false};
    // Out of range: every entry hidden.
    const Seen none{false, false, false, false, false, false};
    // Each value is range-checked before any rule applies. Negative numbers, numbers above the
    // owner value, non-numeric text, digit text and fractions all hide every entry.
    QTest::newRow("negative affiliation") << facts(3, -1, 7) << none;
    QTest::newRow("affiliation 99") << facts(3, 99, 7) << none;
    QTest::newRow("affiliation as text") << facts(3, QStringLiteral("member"), 7) << none;
    // The text "5" is not taken as member, so the check is on the variant's type and not only its
    // contents.
    QTest::newRow("affiliation as digits text") << facts(3, QStringLiteral("5"), 7) << none;
    QTest::newRow("own affiliation negative") << facts(3, 5, -7) << none;
    QTest::newRow("own affiliation 99") << facts(3, 5, 99) << none;
    QTest::newRow("own affiliation as text") << facts(3, 5, QStringLiteral("owner")) << none;
    QTest::newRow("state negative") << facts(-1, 5, 7) << none;
    QTest::newRow("state 99") << facts(99, 5, 7) << none;
    QTest::newRow("state as text") << facts(QStringLiteral("in call"), 5, 7) << none;
    // INT_MAX has both the chat and call bits set and is still out of range.
    QTest::newRow("state largest int") << facts(std::numeric_limits<int>::max(), 5, 7) << none;
    // An empty state hides every entry, unlike the empty own affiliation in the "no room" row.
    QTest::newRow("state missing") << facts(QVariant(), 5, 7) << none;
    // A fraction is rejected even though it would truncate to member.
    QTest::newRow("affiliation as a fraction") << facts(3, 5.5, 7) << none;
}

// All six are compared at once, so a failing row prints the whole visibility list.
void TestParticipantCommands::entriesApplyAsTheRulesSay()
{
    QFETCH(Facts, given);
    QFETCH(Seen, seen);
    Seen now;
    // isVisible is static and takes only the Facts, so no menu or session is needed here.
    for (ActionId::Value id : kCommands)
        now << ParticipantCommands::isVisible(id, given);
    QCOMPARE(now, seen);
    // Other commands are none of these.
    QVERIFY(!ParticipantCommands::isVisible(ActionId::EMuteMicrophone, given));
}

// State here is the call bit (2) or the chat bit (1); muted and owner choose between Mute and
// Unmute as in the rule table. The last two rows put state out of range, one of them muted, to
// show that muted can't bring back Unmute.
void TestParticipantCommands::storeEntriesFollowTheParticipant_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("muteSeen");
    QTest::addColumn<bool>("unmuteSeen");
    QTest::newRow("in the call") << 2 << false << true << true << false;
    QTest::newRow("muted") << 2 << true << true << false << true;
    QTest::newRow("left the call") << 1 << false << true << false << false;
    QTest::newRow("not the owner") << 2 << false << false << false << false;
    QTest::newRow("state out of range") << 99 << false << true << false << false;
    QTest::newRow("negative state") << -3 << true << true << false << false;
}

// The entries are fetched before any fact changes, so their visibility must come from what the
// store listens to, not from values read when they were created.
void TestParticipantCommands::storeEntriesFollowTheParticipant()
{
    QFETCH(int, state);
    QFETCH(bool, muted);
    QFETCH(bool, owner);
    QFETCH(bool, muteSeen);
    QFETCH(bool, unmuteSeen);
    Vyx::Controllers::CommunicationSession session(QStringLiteral("s1"), QStringLiteral("room@conference.demo.tavo"),
                                                   QString(), false, Vyx::Contacts::ContactPtr(), nullptr);
    // Null services are enough here: the test only reads visibility and the participantids
    // property and triggers nothing.
    Utils::Actions::ParticipantMenuActions actions(nullptr, nullptr, nullptr);
    // The participant is a child of the session, and the store is a child of the participant.
    // Deleting the participant at the end must take the store and its entries with it.
    auto* participant
        = new Vyx::Data::CommsSessionParticipant(QStringLiteral("bob@demo.tavo"), QStringLiteral("Bob"), 2, &session);
    // Id 4 is what each entry's participantids property must carry.
    participant->setId(4);
    // Affiliation stays member throughout, so only state, muted and ownership vary.
    participant->setChatAffiliation(5);
    // The participant's own store, as the participants' section makes it.
    auto* store = new Utils::MenuBarHandler(Utils::MenuBarLayout(Utils::MenuBar::Context::ECommsWindow, true), nullptr,
                                            nullptr, participant);
    // Handing the store this session is what lets the entries follow setSessionOwner below.
    store->setParticipantServices(&session, &actions);
    // A null parent asks the store to create the entry itself; the final QPointer check shows such
    // entries die with the participant.
    QAction* mute = store->getCreateAction(ActionId::EMuteParticipant, nullptr);
    QAction* unmute = store->getCreateAction(ActionId::EUnmuteParticipant, nullptr);
    QAction* privateChat = store->getCreateAction(ActionId::EPrivateChat, nullptr);
    QVERIFY(mute && unmute && privateChat);
    // Each entry names its participant.
    QCOMPARE(mute->property("participantids"), QVariant(QVariantList{4}));
    QCOMPARE(privateChat->property("participantids"), QVariant(QVariantList{4}));

    // The capture starts after binding, so only errors raised by the changes below are counted.
    TestSupport::LogCapture log;
    session.setSessionOwner(owner);
    participant->setMuted(muted);
    participant->setState(state);
    // Seen again: still told once.
    participant->setMuted(!muted);
    participant->setMuted(muted);
    QCOMPARE(mute->isVisible(), muteSeen);
    QCOMPARE(unmute->isVisible(), unmuteSeen);
    // The valid range is 0 to 7, so only the 99 and -3 rows expect a log line. Toggling muted
    // above re-evaluated the entries under the same bad state, yet the count must still be exactly
    // 1.
    const bool outOfRange = state < 0 || state > 7;
    QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EError, "out of range"), outOfRange ? 1 : 0);
    // A one-to-one session: no private chat.
    QVERIFY(!privateChat->isVisible());

    // Back in range and in the call: the entries come back.
    participant->setState(2);
    participant->setMuted(false);
    session.setSessionOwner(true);
    // Once state is back at 2 the entries show again, so an out-of-range state is not latched.
    QVERIFY(mute->isVisible());
    QVERIFY(!unmute->isVisible());
    participant->setMuted(true);
    QVERIFY(!mute->isVisible());
    QVERIFY(unmute->isVisible());

    // The participant goes, its store and entries with it: nothing dangles.
    QPointer<QAction> gone(mute);
    // The QPointer turns null only if deleting the participant destroyed the store and, through
    // it, the entry.
    delete participant;
    QVERIFY(!gone);
}

// With a plain QObject as parent instead of a participant, the store has no participant facts, so
// each of the six entries must be created hidden.
void TestParticipantCommands::entriesWithoutParticipantStayHidden()
{
    QObject owner;
    Utils::MenuBarHandler store(Utils::MenuBarLayout(Utils::MenuBar::Context::ECommsWindow, true), nullptr, nullptr,
                                &owner);
    for (ActionId::Value id : kCommands) {
        QAction* action = store.getCreateAction(id, nullptr);
        QVERIFY(action);
        // The id's name goes into the failure message, so a failure shows which entry was visible.
        QVERIFY2(!action->isVisible(), qPrintable(Utils::MenuBar::enumToString(id)));
    }
}

// Dismiss needs at least moderator and Promote needs owner, as in the rule table. The last three
// rows are out of range, down to the lowest int.
void TestParticipantCommands::entriesFollowTheOwnAffiliation_data()
{
    QTest::addColumn<int>("own");
    QTest::addColumn<bool>("dismissSeen");
    QTest::addColumn<bool>("promoteSeen");
    // Affiliations: 7 owner, 6 moderator, 5 member; out of range hides all.
    QTest::newRow("owner") << 7 << true << true;
    // A moderating user gets Dismiss for a member participant but not Promote.
    QTest::newRow("moderator") << 6 << true << false;
    QTest::newRow("member") << 5 << false << false;
    QTest::newRow("negative") << -7 << false << false;
    QTest::newRow("99") << 99 << false << false;
    QTest::newRow("int min") << std::numeric_limits<int>::min() << false << false;
}

// The entries exist before the chat does. They must pick up the room and each later change of the
// user's own affiliation without being fetched again.
void TestParticipantCommands::entriesFollowTheOwnAffiliation()
{
    QFETCH(int, own);
    QFETCH(bool, dismissSeen);
    QFETCH(bool, promoteSeen);
    Vyx::Controllers::CommunicationSession session(QStringLiteral("s1"), QStringLiteral("room@conference.demo.tavo"),
                                                   QString(), false, Vyx::Contacts::ContactPtr(), nullptr);
    session.setSessionOwner(true);
    Utils::Actions::ParticipantMenuActions actions(nullptr, nullptr, nullptr);
    auto* participant
        = new Vyx::Data::CommsSessionParticipant(QStringLiteral("bob@demo.tavo"), QStringLiteral("Bob"), 2, &session);
    participant->setId(4);
    participant->setChatAffiliation(5);
    // In the chat and the call.
    participant->setState(3);
    auto* store = new Utils::MenuBarHandler(Utils::MenuBarLayout(Utils::MenuBar::Context::ECommsWindow, true), nullptr,
                                            nullptr, participant);
    store->setParticipantServices(&session, &actions);
    QAction* dismiss = store->getCreateAction(ActionId::EDismissParticipant, nullptr);
    QAction* promote = store->getCreateAction(ActionId::EPromoteToModerator, nullptr);
    QVERIFY(dismiss && promote);

    // The chat comes after the entries; the user's place in its room
    // arrives later still, and changes while the menu lives.
    session.setChatActive(true);
    auto* room = qobject_cast<Vyx::Controllers::XmppChat*>(session.chatObject());
    QVERIFY(room);
    TestSupport::LogCapture log;
    // Member first, which hides Promote, so that the change to `own` is a real transition in both
    // directions.
    room->setOwnAffiliation(5);
    QVERIFY(!promote->isVisible());
    room->setOwnAffiliation(own);
    QCOMPARE(dismiss->isVisible(), dismissSeen);
    QCOMPARE(promote->isVisible(), promoteSeen);
    // Unlike the participant-state case, this checks only that an error was logged, not that it
    // was logged once.
    const bool outOfRange = own < 0 || own > 7;
    QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EError, "out of range") > 0, outOfRange);
    // Going back to owner shows both entries again, so an out-of-range value leaves nothing stuck
    // hidden.
    room->setOwnAffiliation(7);
    QVERIFY(dismiss->isVisible());
    QVERIFY(promote->isVisible());
}

// goneFirst picks a binder to delete before the session changes. Deleting the front, middle or
// only listener must not disturb the rest.
void TestParticipantCommands::bindersOfOneSessionFollowIt_data()
{
    QTest::addColumn<int>("binders");
    // A binder deleted before the session changes (-1: none).
    QTest::addColumn<int>("goneFirst");
    QTest::newRow("one") << 1 << -1;
    QTest::newRow("three") << 3 << -1;
    QTest::newRow("the middle one gone first") << 3 << 1;
    QTest::newRow("the first gone first") << 3 << 0;
    QTest::newRow("the only one gone first") << 1 << 0;
}

// Several ParticipantCommands share one session. Each binds its own action, and all must follow
// the session's owner flag, outlive another binder's deletion and hide their entries once the
// session itself is destroyed.
void TestParticipantCommands::bindersOfOneSessionFollowIt()
{
    QFETCH(int, binders);
    QFETCH(int, goneFirst);
    QObject owner;
    // The unique_ptr lets reset() below destroy the session while the binders and participants
    // live on.
    auto session = std::make_unique<Vyx::Controllers::CommunicationSession>(
        QStringLiteral("s1"), QStringLiteral("room@conference.demo.tavo"), QString(), false,
        Vyx::Contacts::ContactPtr(), nullptr);
    Utils::Actions::ParticipantMenuActions actions(nullptr, nullptr, nullptr);
    QList<QPointer<ParticipantCommands>> commands;
    QList<QPointer<QAction>> mutes;
    for (int i = 0; i < binders; ++i) {
        // Participants are parented to owner rather than the session, so they survive
        // session.reset().
        auto* participant = new Vyx::Data::CommsSessionParticipant(QStringLiteral("p%1@demo.tavo").arg(i),
                                                                   QStringLiteral("P%1").arg(i), -1, &owner);
        participant->setId(i + 1);
        participant->setChatAffiliation(5);
        participant->setState(2);
        // Binders are children of owner too, which is why all but the explicitly deleted one
        // remain at the end.
        auto* binder = new ParticipantCommands(participant, session.get(), &actions, &owner);
        // The store's own entries and plain actions alike name their participant.
        QAction* mute = i % 2 ? new QAction(QStringLiteral("Mute"), &owner)
                              : new Utils::ParticipantEntry(QStringLiteral("Mute"), &owner);
        // The first bind succeeds. Binding the same action and id again returns false, so no
        // second link is made.
        QVERIFY(binder->bind(mute, ActionId::EMuteParticipant));
        QVERIFY(!binder->bind(mute, ActionId::EMuteParticipant));
        // participantids carries the participant's id, i + 1: for three binders, 1, 2 and 3.
        QCOMPARE(mute->property("participantids"), QVariant(QVariantList{i + 1}));
        // Not the session's owner: no Mute.
        QVERIFY(!mute->isVisible());
        commands << binder;
        mutes << mute;
    }
    // This binder goes before any session change, so a link it left behind would be hit by
    // setSessionOwner below.
    if (goneFirst >= 0)
        delete commands.at(goneFirst);

    // Every binder left hears the session's change.
    session->setSessionOwner(true);
    // The deleted binder's action is skipped: nothing updates it any more, and it keeps its
    // earlier hidden state.
    for (int i = 0; i < binders; ++i)
        if (i != goneFirst)
            QVERIFY2(mutes.at(i)->isVisible(), qPrintable(QString::number(i)));
    // Turning ownership off hides every Mute, including the deleted binder's, which never became
    // visible.
    session->setSessionOwner(false);
    for (int i = 0; i < binders; ++i)
        QVERIFY(!mutes.at(i)->isVisible());

    // The session goes: the entries are hidden from the event loop.
    session->setSessionOwner(true);
    // Ownership was switched on just before, so every remaining Mute is visible when the session
    // goes. Only a hide tied to its destruction can make the waiting check pass.
    session.reset();
    for (int i = 0; i < binders; ++i)
        if (i != goneFirst)
            QTRY_VERIFY(!mutes.at(i)->isVisible());
    // The binders stay with their owner; only the one deleted is gone.
    for (int i = 0; i < binders; ++i)
        QCOMPARE(bool(commands.at(i)), i != goneFirst);
}

// QTEST_MAIN creates the application object and runs the private slots in declaration order.
QTEST_MAIN(TestParticipantCommands)
#include "tst_participant_commands.moc"
