/*
 * Binds up to six participant commands (mute, unmute, private chat, dismiss, promote, demote) for
 * one participant of a communication session, connects their triggers to ParticipantMenuActions,
 * and shows or hides them. Changes arrive from the participant's signals, from one
 * ParticipantSessionWatch shared by all binders of a session, and from the chat room's
 * ownAffiliationChanged. Each change goes through update, which caches Facts and checked Numbers;
 * updateEntries then applies isVisible to the bound entries. Raw values outside the 0 to 7 range,
 * or values that are not integers, hide every entry. An entry that has an AggregationEnabler
 * receives this binder's vote instead of having its visibility set directly.
 */
#include "Utils/Menu/participant_commands.h"

#include "Utils/Actions/participant_menu_actions.h"
#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_action_store.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Data/CommsSessionParticipant.h>

#include <QAction>

namespace Utils {

using MenuBar::ActionId;
using Participant = Vyx::Data::CommsSessionParticipant;

namespace {

// Bounds for numberInRange; a value outside them makes the facts invalid and is not clamped.
constexpr int LowestValue = 0;
constexpr int HighestValue = 7;

// A number in 0 to 7 (a text, even of digits, is none).
bool numberInRange(const QVariant& value, int* number)
{
    // Only integer types pass. For example, QVariant(3) gives 3, while QVariant(9), a string "3",
    // a bool, a double or an invalid variant all give false.
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong: break;
    default: return false;
    }
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok || n < LowestValue || n > HighestValue)
        return false;
    *number = int(n);
    return true;
}

// The place of a participant command among the binder's entries (-1: none).
int commandIndex(int id)
{
    // The indices 0 to 5 address m_Entries and have to match the order of kCommandIds.
    switch (id) {
    case ActionId::EMuteParticipant: return 0;
    case ActionId::EUnmuteParticipant: return 1;
    case ActionId::EPrivateChat: return 2;
    case ActionId::EDismissParticipant: return 3;
    case ActionId::EPromoteToModerator: return 4;
    case ActionId::EDemoteFromModerator: return 5;
    default: return -1;
    }
}

// The reverse of commandIndex: element i is the id whose index is i, so updateEntries can go from
// a slot back to its command.
constexpr ActionId::Value kCommandIds[]
    = {ActionId::EMuteParticipant,    ActionId::EUnmuteParticipant,  ActionId::EPrivateChat,
       ActionId::EDismissParticipant, ActionId::EPromoteToModerator, ActionId::EDemoteFromModerator};

// Pending and declined guests can be neither dismissed nor promoted.
bool pendingGuest(int affiliation)
{
    return affiliation == Participant::GuestPending || affiliation == Participant::GuestDeclined;
}

} // namespace

bool ParticipantCommands::isParticipantCommand(int id)
{
    return commandIndex(id) >= 0;
}

// The fields are checked in order and checking stops at the first failure. The problem text names
// the field and the value's text, cut to 40 characters; for example, a state of 12 gives "state:
// 12".
ParticipantCommands::Numbers ParticipantCommands::numbersOf(const Facts& facts)
{
    Numbers numbers;
    auto fail = [&numbers](const char* what, const QVariant& value) {
        numbers.problem = QString::fromLatin1(what) + QStringLiteral(": ") + value.toString().left(40);
        return numbers;
    };
    if (!numberInRange(facts.state, &numbers.state))
        return fail("state", facts.state);
    if (!numberInRange(facts.chatAffiliation, &numbers.chatAffiliation))
        return fail("chatAffiliation", facts.chatAffiliation);
    // No room: no own affiliation, which is no fault.
    if (facts.ownAffiliation.isValid() && !numberInRange(facts.ownAffiliation, &numbers.ownAffiliation))
        return fail("ownAffiliation", facts.ownAffiliation);
    numbers.valid = true;
    return numbers;
}

// problem is optional and is written only when the facts are invalid.
bool ParticipantCommands::inRange(const Facts& facts, QString* problem)
{
    const Numbers numbers = numbersOf(facts);
    if (problem && !numbers.valid)
        *problem = numbers.problem;
    return numbers.valid;
}

bool ParticipantCommands::isVisible(MenuBar::ActionId::Value id, const Facts& facts)
{
    return isVisible(id, facts, numbersOf(facts));
}

// numbers is passed in so that update can compute it once for all entries. state is tested bitwise
// for call and chat membership. The affiliation comparisons rely on the numeric order of
// Participant's affiliation values; for example, dismiss needs the participant's value to be below
// the user's own.
bool ParticipantCommands::isVisible(MenuBar::ActionId::Value id, const Facts& facts, const Numbers& numbers)
{
    if (!isParticipantCommand(id) || !numbers.valid)
        return false;
    const int affiliation = numbers.chatAffiliation;
    const int own = numbers.ownAffiliation;
    const bool inCall = numbers.state & Participant::Call;
    const bool inChat = numbers.state & Participant::Chat;
    switch (id) {
    case ActionId::EMuteParticipant: return inCall && facts.sessionOwner && !facts.muted;
    case ActionId::EUnmuteParticipant: return inCall && facts.sessionOwner && facts.muted;
    case ActionId::EPrivateChat: return facts.group;
    case ActionId::EDismissParticipant:
        return own >= Participant::Administrator && inChat && !pendingGuest(affiliation) && affiliation < own;
    case ActionId::EPromoteToModerator:
        return !facts.myRoom && own == Participant::Owner && inChat && !pendingGuest(affiliation)
               && affiliation < Participant::Administrator;
    case ActionId::EDemoteFromModerator:
        return !facts.myRoom && own == Participant::Owner && inChat && affiliation == Participant::Administrator;
    default: return false;
    }
}

// One per session with participant binders, a child of the session: it
// follows the session's changes once and hands them to each binder (a
// conference of 500 had 3,000 connections on its session). When the session
// goes, each binder hides its entries from the event loop.
class ParticipantSessionWatch : public QObject
{
public:
    using Session = Vyx::Controllers::CommunicationSession;

    // All binders of one session share the watch found among the session's children; when there is
    // none, a new one is made as a child of the session and is deleted with it.
    static ParticipantSessionWatch* of(Session* session)
    {
        for (QObject* child : session->children())
            if (auto* watch = dynamic_cast<ParticipantSessionWatch*>(child))
                return watch;
        return new ParticipantSessionWatch(session);
    }

    void add(ParticipantCommands* commands) { m_Binders.append(commands); }
    void remove(ParticipantCommands* commands) { m_Binders.removeOne(commands); }

    // This runs while the session deletes its children. The update is queued so that each binder
    // reads its facts only after that deletion has finished.
    ~ParticipantSessionWatch() override
    {
        for (const QPointer<ParticipantCommands>& binder : qAsConst(m_Binders))
            if (binder)
                QMetaObject::invokeMethod(binder.data(), &ParticipantCommands::update, Qt::QueuedConnection);
    }

private:
    explicit ParticipantSessionWatch(Session* session)
        : QObject(session)
    {
        // Changes to state, owner, room or conference trigger a re-read; a change of chat activity
        // goes through followRoom, which may switch rooms first.
        auto update = [this] { tell(&ParticipantCommands::update); };
        CONNECT4(session, &Session::stateChanged, this, update);
        CONNECT4(session, &Session::sessionOwnerChanged, this, update);
        CONNECT4(session, &Session::myRoomChanged, this, update);
        CONNECT4(session, &Session::meetMeConferenceChanged, this, update);
        CONNECT4(session, &Session::chatActiveChanged, this, [this] { tell(&ParticipantCommands::followRoom); });
    }

    // A copy: a binder may go while another is told.
    void tell(void (ParticipantCommands::*change)())
    {
        const QList<QPointer<ParticipantCommands>> binders = m_Binders;
        for (const QPointer<ParticipantCommands>& binder : binders)
            if (binder)
                (binder.data()->*change)();
    }

    QList<QPointer<ParticipantCommands>> m_Binders;
};

ParticipantCommands::ParticipantCommands(Vyx::Data::CommsSessionParticipant* participant,
                                         Vyx::Controllers::CommunicationSession* session,
                                         Actions::ParticipantMenuActions* actions, QObject* parent)
    : QObject(parent)
    , m_Participant(participant)
    , m_Session(session)
    , m_Actions(actions)
{
    // Participant changes that affect visibility lead to a re-read of the facts.
    if (participant) {
        CONNECT4(participant, &Participant::stateChanged, this, &ParticipantCommands::update);
        CONNECT4(participant, &Participant::chatAffiliationChanged, this, &ParticipantCommands::update);
        CONNECT4(participant, &Participant::participantMuteChanged, this, &ParticipantCommands::update);
        // A binder the participant owns (through its store) goes with it;
        // any other hides its entries once the participant went.
        bool owned = false;
        // The parent chain is walked upward to see whether the participant is an ancestor of this
        // binder.
        for (const QObject* above = parent; above && !owned; above = above->parent())
            owned = above == participant;
        // The update is queued so that it runs from the event loop after the participant's
        // destruction.
        if (!owned)
            CONNECT5(participant, &QObject::destroyed, this, &ParticipantCommands::update, Qt::QueuedConnection);
    }
    if (session) {
        m_SessionWatch = ParticipantSessionWatch::of(session);
        m_SessionWatch->add(this);
    }
    // Called last so that m_Facts and m_Numbers hold real values before any entry is bound.
    followRoom();
}

ParticipantCommands::~ParticipantCommands()
{
    // Removes this binder from the watch's list so the watch does not keep an entry for it.
    if (m_SessionWatch)
        m_SessionWatch->remove(this);
}

void ParticipantCommands::followRoom()
{
    // Without a session there is no room.
    QObject* room = m_Session ? m_Session->chatObject() : nullptr;
    if (room != m_Room) {
        // Drops every connection from the old room to this binder, so a room it has left cannot
        // trigger updates.
        if (m_Room)
            disconnect(m_Room, nullptr, this, nullptr);
        m_Room = room;
        // A room's own affiliation belongs to the multi-user chats.
        if (auto* chat = qobject_cast<Vyx::Controllers::XmppChat*>(room))
            CONNECT4(chat, &Vyx::Controllers::XmppChat::ownAffiliationChanged, this, &ParticipantCommands::update);
    }
    // Runs even when the room is unchanged, because the triggering change may have altered other
    // facts.
    update();
}

ParticipantCommands::Facts ParticipantCommands::facts() const
{
    Facts facts;
    // When there is no participant or no session, those fields keep Facts' defaults.
    if (m_Participant) {
        // The declared properties "state" and "chatAffiliation", read
        // through their getters rather than looked up by name.
        facts.state = m_Participant->getState();
        facts.chatAffiliation = m_Participant->getChatAffiliation();
        facts.muted = m_Participant->isMuted();
    }
    if (m_Session) {
        // A conference the user holds is the user's own.
        facts.sessionOwner = m_Session->isSessionOwner() || m_Session->meetMeConferenceStarted();
        facts.myRoom = m_Session->isMyRoomSession();
        facts.group = m_Session->isGroup();
    }
    // Without a room ownAffiliation stays invalid, which numbersOf accepts.
    if (m_Room)
        facts.ownAffiliation = m_Room->property("ownAffiliation");
    // The conference the user holds, without a room: the owner's place.
    if (!facts.ownAffiliation.isValid() && m_Session && m_Session->meetMeConferenceStarted())
        facts.ownAffiliation = int(Participant::Owner);
    return facts;
}

bool ParticipantCommands::bind(QAction* action, MenuBar::ActionId::Value id)
{
    // Fails for a null action, for an id that is not a participant command, or for a slot that is
    // already bound; each command binds at most once per binder.
    const int index = commandIndex(id);
    if (!action || index < 0 || m_Entries[index])
        return false;
    m_Entries[index] = action;
    // The participant and the room the entry acts in (its session's
    // address); an entry the store made for a participant holds them as
    // members.
    const bool inRoom = id == ActionId::EDismissParticipant || id == ActionId::EPromoteToModerator
                        || id == ActionId::EDemoteFromModerator || id == ActionId::EPrivateChat;
    if (auto* entry = qobject_cast<ParticipantEntry*>(action)) {
        if (m_Participant) {
            const int participantId = m_Participant->getId();
            // The one-element list is rebuilt only when the participant id changes, so entries
            // bound later reuse the same list.
            if (!m_ParticipantIds.isValid() || m_ParticipantIdsOf != participantId) {
                m_ParticipantIds = QVariantList{participantId};
                m_ParticipantIdsOf = participantId;
            }
            entry->setParticipantIds(m_ParticipantIds);
        }
        if (m_Session && inRoom) {
            entry->setRoomJid(m_Session->getPeerAddress());
            if (id == ActionId::EDismissParticipant)
                entry->setWebCollab(QVariant::fromValue(m_Session->getWebCollab()));
        }
    } else {
        // A plain QAction gets the same data through the static setter and the "roomJid" and
        // "webcollab" dynamic properties.
        if (m_Participant)
            Actions::ParticipantMenuActions::setParticipantIds(action, {m_Participant.data()});
        if (m_Session && inRoom) {
            action->setProperty("roomJid", m_Session->getPeerAddress());
            if (id == ActionId::EDismissParticipant)
                action->setProperty("webcollab", QVariant::fromValue(m_Session->getWebCollab()));
        }
    }
    using PMA = Actions::ParticipantMenuActions;
    // The connections are made only when the actions object exists.
    if (m_Actions) {
        PMA* actions = m_Actions;
        switch (id) {
        case ActionId::EMuteParticipant:
            CONNECT4(action, &QAction::triggered, actions, &PMA::muteParticipantTriggered);
            break;
        case ActionId::EUnmuteParticipant:
            CONNECT4(action, &QAction::triggered, actions, &PMA::unmuteParticipantTriggered);
            break;
        case ActionId::EPrivateChat: CONNECT4(action, &QAction::triggered, actions, &PMA::privateChatTriggered); break;
        case ActionId::EDismissParticipant:
            CONNECT4(action, &QAction::triggered, actions, &PMA::dismissTriggered);
            break;
        case ActionId::EPromoteToModerator:
            CONNECT4(action, &QAction::triggered, actions, &PMA::promoteTriggered);
            break;
        case ActionId::EDemoteFromModerator:
            CONNECT4(action, &QAction::triggered, actions, &PMA::demoteTriggered);
            break;
        default: break;
        }
    } else {
        LOG_ERROR() << "m_ParticipantMenuActions"
                    << " failed. Continuing/breaking with failed assertion";
    }
    // Only the new entry is updated, using the facts cached by the last update.
    updateEntries(index);
    return true;
}

void ParticipantCommands::update()
{
    // Every change of the facts comes through here: read them once for all
    // the entries bound until the next.
    m_Facts = facts();
    m_Numbers = numbersOf(m_Facts);
    updateEntries(-1);
}

void ParticipantCommands::updateEntries(int onlyIndex)
{
    // Without participant, session and actions every entry is hidden.
    const bool usable = m_Participant && m_Session && m_Actions;
    // The out-of-range report is logged once per binder; nothing shown here resets the flag.
    if (usable && !m_Numbers.valid && !m_OutOfRangeLogged) {
        m_OutOfRangeLogged = true;
        LOG_ERROR() << "participant commands hidden, out of range: " << m_Numbers.problem;
    }
    for (int index = 0; index < CommandCount; ++index) {
        // An onlyIndex of -1 means every slot.
        if (onlyIndex >= 0 && index != onlyIndex)
            continue;
        QAction* action = m_Entries[index];
        if (!action)
            continue;
        const bool visible = usable && isVisible(kCommandIds[index], m_Facts, m_Numbers);
        // An entry others vote on too (its own enabler) gets this binder's
        // vote; otherwise the binder alone decides.
        if (AggregationEnabler* enabler = MenuActionStore::findAggregator(action))
            enabler->setVisible(visible, this);
        else if (action->isVisible() != visible)
            action->setVisible(visible);
    }
}

} // namespace Utils
