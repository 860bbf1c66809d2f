/*
 * Builds the context menus of a conversation's participant list and carries out what the user
 * picks in them. createParticipantMenu makes a menu for one or several selected participants, and
 * addOwnParticipantMenuActions fills the user's own entry. Every action carries the room address
 * and the selected participants' ids as dynamic properties. The triggered slots read these back
 * through sender() and look the participants up again in the current participants model instead of
 * keeping pointers. Call-side requests (mute, dismiss from the call, lock) go to the MeetMe
 * handler, chat-side ones (kick, promote, demote, private chats) to the manager's chat controller,
 * and each slot returns early when the object it needs is missing.
 */
#include "participant_menu_actions.h"

#include "Utils/actions_helper.h"
#include "Utils/my_room_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/MyRoom/MeetMeDapiActionsHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QUuid>
#include <QVariant>

namespace Utils {
namespace Actions {

namespace {
// Names of the dynamic properties put on menu actions: the selected participants' ids, the room's
// address, whether a dismiss covers everyone, the text to copy, and the mute entry's intended
// state.
const char* const ParticipantIds = "participantids";
const char* const RoomJid = "roomJid";
const char* const DismissAll = "dismissAll";
const char* const MyRoomInfo = "myroominfo";
const char* const MuteIntent = "muteIntent";
// Value 70: the user has the conference's moderator controls.
constexpr int ModeratorControls = 70;
// A participant state bit, tested with & against getState(), that is set while the participant is
// in the conference's call.
constexpr int InCall = Vyx::Data::CommsSessionParticipant::Call;
// The application's menu actions the own entry offers.
constexpr int PreferencesAction = 1;
constexpr int CopyGuestJoinLinkAction = 20;
constexpr int ResetGuestJoinLinkAction = 21;
// The Preferences page that Configure My Room opens, handed over through the Preferences action's
// "tab" property.
constexpr int MyRoomPreferencesTab = 3;
// Affiliations are compared as ordered ints below: a dismiss needs the user's own value to be at
// least Administrator and above the participant's.
constexpr int Owner = Vyx::Data::CommsSessionParticipant::Owner;
constexpr int Administrator = Vyx::Data::CommsSessionParticipant::Administrator;
constexpr int GuestPending = Vyx::Data::CommsSessionParticipant::GuestPending;
constexpr int GuestDeclined = Vyx::Data::CommsSessionParticipant::GuestDeclined;
} // namespace

// The chat controller is fetched once here; a null manager leaves it null, and every chat-side
// slot then returns without acting.
ParticipantMenuActions::ParticipantMenuActions(Vyx::Sessions::SessionManagerBase* manager, QObject* provider,
                                               QObject* parent)
    : QObject(parent)
    , m_Manager(manager)
    , m_Chats(manager ? manager->xmppChatController() : nullptr)
    , m_Provider(provider)
{}

// participantsOf and everyoneButMe read this model; until it is set they return empty lists, so
// the triggered slots do nothing.
void ParticipantMenuActions::setParticipantsModel(Vyx::Data::CommsSessionParticipants* participants)
{
    m_Participants = participants;
}

// Stores ids rather than pointers, skipping null participants, so that a later lookup finds only
// participants still in the model; a null action is ignored.
void ParticipantMenuActions::setParticipantIds(QObject* action, const QList<Participant*>& participants)
{
    if (!action)
        return;
    QVariantList ids;
    for (const Participant* participant : participants) {
        if (participant)
            ids.append(participant->getId());
    }
    action->setProperty(ParticipantIds, ids);
}

// Example: a My Room or zelt session gives "Dismiss" or "Dismiss All"; otherwise shareActive picks
// the "from Chat and Share" wording. The callers in this file always pass false for shareActive.
QString ParticipantMenuActions::dismissText(bool zeltOrMyRoom, bool shareActive, bool all)
{
    if (zeltOrMyRoom)
        return all ? tr("Dismiss All") : tr("Dismiss");
    if (shareActive)
        return all ? tr("Dismiss All from Chat and Share") : tr("Dismiss from Chat and Share");
    return all ? tr("Dismiss All from Chat") : tr("Dismiss from Chat");
}

// Keeps a participant only if it is not the Owner, ranks strictly below the user, and is not a
// pending or declined guest. Example: the user is Owner and the selection holds the Owner, a
// pending guest and one participant ranked below Owner, so only that last one is kept.
QList<ParticipantMenuActions::Participant*> ParticipantMenuActions::dismissable(int ownAffiliation,
                                                                                const QList<Participant*>& participants)
{
    // A selection follows the rules of one participant, whatever its size.
    QList<Participant*> kept;
    if (ownAffiliation < Administrator)
        return kept;
    for (Participant* participant : participants) {
        if (!participant)
            continue;
        const int affiliation = participant->getChatAffiliation();
        if (affiliation != Owner && affiliation < ownAffiliation && affiliation != GuestPending
            && affiliation != GuestDeclined)
            kept.append(participant);
    }
    return kept;
}

// Filters the selection with dismissable, asks the MeetMe handler to drop the whole kept list from
// the call, then kicks each one from the chat. Returns the addresses the chat controller was asked
// to kick. With no chat controller the call-side request is still made, but the returned list is
// empty.
QStringList ParticipantMenuActions::dismissParticipants(const QList<Participant*>& participants, const QString& roomJid)
{
    QStringList asked;
    const QList<Participant*> kept = dismissable(m_OwnAffiliation, participants);
    // Out of the conference's call first; the handler never dismisses the owner.
    if (m_MeetMe && !kept.isEmpty())
        m_MeetMe->dismiss(kept);
    if (!m_Chats)
        return asked;
    for (Participant* participant : kept) {
        // One who is only in the call has no place in the chat to lose.
        if ((participant->getState() & InCall) && !(participant->getState() & Participant::Chat))
            continue;
        const QString jid = participant->address();
        // A participant without an address cannot be kicked from the chat, so it is logged and
        // skipped while the rest go ahead.
        if (jid.isEmpty()) {
            LOG_WARNING() << "Participant: " << participant->name() << " in room " << roomJid
                          << " has no contact linked.";
            continue;
        }
        // The leave reason is set on the participant before the kick request goes out.
        participant->setParticipantLeaveReason(Participant::Dismissed);
        m_Chats->kickParticipant(roomJid, jid);
        asked.append(jid);
    }
    return asked;
}

QList<ParticipantMenuActions::Participant*> ParticipantMenuActions::everyoneButMe() const
{
    return m_Participants ? m_Participants->getParticipantsExcludeSelf() : QList<Participant*>();
}

// Looks the ids up among the model's participants minus the user, so the user's own entry and
// anyone who has left since the menu was built are never returned. The result follows the model's
// order, not the selection's.
QList<ParticipantMenuActions::Participant*> ParticipantMenuActions::participantsOf(const QObject* action) const
{
    QList<Participant*> found;
    if (!action || !m_Participants)
        return found;
    const QVariantList ids = action->property(ParticipantIds).toList();
    for (Participant* participant : m_Participants->getParticipantsExcludeSelf()) {
        if (ids.contains(participant->getId()))
            found.append(participant);
    }
    return found;
}

// Returns null for no session, for an empty selection, or for a session that has neither a chat
// nor a started conference. The returned menu has no parent, so the caller owns it.
QMenu* ParticipantMenuActions::createParticipantMenu(Vyx::Controllers::CommunicationSession* session,
                                                     const QList<Participant*>& participants)
{
    // A conference of the user's offers its controls without a chat as well.
    if (!session || (!session->getChat() && !session->meetMeConferenceStarted()) || participants.isEmpty())
        return nullptr;
    // The peer address is stored as RoomJid on every action at the end and is the room the
    // chat-side slots act on.
    const QString room = session->getPeerAddress();
    const bool myRoom = session->isMyRoomSession();
    const bool zelt = session->isZeltSession();
    const bool chatActive = session->chatActive();
    auto* menu = new QMenu;
    // Adds a single Dismiss entry for group sessions when at least one selected participant can be
    // dismissed. It returns whether it did, so the caller knows whether a separator is needed.
    auto addDismiss = [&](const QList<Participant*>& selection) {
        if (!session->isGroup() || dismissable(m_OwnAffiliation, selection).isEmpty())
            return false;
        QAction* action = menu->addAction(dismissText(zelt || myRoom, false, false));
        action->setProperty(DismissAll, false);
        action->setEnabled(chatActive || zelt || myRoom);
        CONNECT4(action, &QAction::triggered, this, &ParticipantMenuActions::dismissTriggered);
        return true;
    };
    if (participants.size() == 1) {
        Participant* participant = participants.first();
        const int d = participant->getChatAffiliation();
        // The same test as dismissable for one participant, so Mute is offered only to someone the
        // user could also dismiss. A Guest can be dismissed but gets no Mute entry.
        if (m_OwnAffiliation >= Administrator && m_OwnAffiliation > d && d != GuestPending && d != GuestDeclined) {
            addDismiss(participants);
            if (d != Vyx::Data::CommsSessionParticipant::Guest)
                addMuteEntry(menu, participant);
        }
        // Moderators are a room's: a conference's call alone has none.
        auto* chat = qobject_cast<Vyx::Controllers::XmppChat*>(session->getChat());
        if (!myRoom && chat && chat->isRoom() && m_OwnAffiliation == Owner && d != GuestDeclined) {
            QAction* action = nullptr;
            // An affiliation above Member other than Administrator gets neither entry, and the
            // action stays null.
            if (d <= Vyx::Data::CommsSessionParticipant::Member) {
                action = menu->addAction(tr("Promote to Moderator"));
                CONNECT4(action, &QAction::triggered, this, &ParticipantMenuActions::promoteTriggered);
            } else if (d == Administrator) {
                action = menu->addAction(tr("Demote from Moderator"));
                CONNECT4(action, &QAction::triggered, this, &ParticipantMenuActions::demoteTriggered);
            }
            if (action)
                action->setEnabled(chatActive);
        }
        // Pending guests and guests get no contact entries.
        if (d != GuestPending && d != Vyx::Data::CommsSessionParticipant::Guest)
            addContactEntries(menu, participant, myRoom);
        // The one-participant menu is scheduled for deletion once that participant object is
        // destroyed.
        CONNECT4(participant, &QObject::destroyed, menu, &QObject::deleteLater);
    } else {
        // Dismiss shows when at least one participant in the selection can be dismissed. On
        // trigger, dismissParticipants filters again, so the rest of the selection is left alone.
        if (m_OwnAffiliation >= Administrator) {
            const bool dismiss = addDismiss(participants);
            // addMuteAllEntries is evaluated before the dismiss flag so that || cannot skip it;
            // swapping the operands would drop Mute All whenever Dismiss was added.
            if (addMuteAllEntries(menu, participants) || dismiss)
                menu->addSeparator();
        }
        QAction* privateGroupChat = menu->addAction(tr("Private Group Chat"));
        privateGroupChat->setEnabled(chatActive);
        CONNECT4(privateGroupChat, &QAction::triggered, this, &ParticipantMenuActions::privateGroupChatTriggered);
    }
    // Stamps every entry with the room and the whole selection, including the contact entries made
    // by the helper. For one participant this rewrites the mute entry's ids with the same single
    // id.
    for (QAction* action : menu->actions()) {
        action->setProperty(RoomJid, room);
        setParticipantIds(action, participants);
    }
    return menu;
}

// Offered only when configuration value 70 is set and the participant is in the call.
void ParticipantMenuActions::addMuteEntry(QMenu* menu, Participant* participant)
{
    if (!configurationSet(ModeratorControls) || !(participant->getState() & InCall))
        return;
    QAction* action = menu->addAction(participant->isMuted() ? tr("Unmute") : tr("Mute"));
    action->setObjectName(QStringLiteral("participantMuteAction"));
    // What choosing the entry does is what it says now, never a turn-over of
    // a state the service may have changed meanwhile.
    action->setProperty(MuteIntent, !participant->isMuted());
    setParticipantIds(action, {participant});
    CONNECT4(action, &QAction::triggered, this, &ParticipantMenuActions::muteTriggered);
    // The participant's mute drives the action's own change, which re-reads the text.
    CONNECT4(participant, &Participant::participantMuteChanged, action, [action]() { emit action->changed(); });
    // Each change re-runs participantMuteChanged, which sets the text and MuteIntent from the
    // participant's current state.
    CONNECT4(action, &QAction::changed, this, &ParticipantMenuActions::participantMuteChanged);
    // Out of the call, nothing to mute.
    CONNECT4(participant, &Participant::stateChanged, action, ([action, participant]() {
                 if (!(participant->getState() & InCall))
                     action->deleteLater();
             }));
}

// Looks the contact up by its id first and then by its address, and adds nothing when neither
// finds one or when the provider or manager is missing.
void ParticipantMenuActions::addContactEntries(QMenu* menu, Participant* participant, bool privateChat)
{
    auto* provider = qobject_cast<Vyx::Actions::Provider*>(m_Provider.data());
    if (!provider || !m_Manager)
        return;
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = m_Manager->contactsManager();
    if (!contacts)
        return;
    Vyx::Contacts::ContactPtr contact
        = participant->contactId() >= 0 ? contacts->getContact(participant->contactId()) : Vyx::Contacts::ContactPtr();
    if (!contact)
        contact = contacts->getMatchingContact(participant->address(), true, false);
    if (!contact)
        return;
    // The provider is given this contact as its action source before the entries below are created
    // from its actions.
    provider->setActionSource(contact.data());
    ::Utils::ActionsHelper helper(contacts.data(), m_Manager->commsSessionController(), nullptr);
    // The separator goes in only when the helper returns an entry, so no stray separator is left
    // when View Profile cannot be made.
    auto add = [&](int id, bool separator) {
        QAction* entry
            = helper.createAction(provider->getActionById(id), provider, menu, ::Utils::ActionsHelper::ContactContext);
        if (!entry)
            return static_cast<QAction*>(nullptr);
        if (separator)
            menu->addSeparator();
        menu->addAction(entry);
        return entry;
    };
    // The caller passes the session's My Room flag here, so Private Chat shows only in My Room
    // sessions that have a chat controller.
    if (privateChat && m_Chats) {
        // The chat goes through the room, to the occupant as the room shows
        // it, not to the contact's own address (which the contact's own
        // chat action would take).
        menu->addSeparator();
        QAction* chat = menu->addAction(tr("Private Chat"));
        setParticipantIds(chat, {participant});
        CONNECT4(chat, &QAction::triggered, this, &ParticipantMenuActions::privateChatTriggered);
    }
    add(Vyx::Actions::Action::ViewProfile, true);
    add(Vyx::Actions::Action::EditProfile, false);
    add(Vyx::Actions::Action::AddContact, false);
}

// Returns whether Mute All and Unmute All were added, which needs configuration value 70 and at
// least one non-null participant in the call.
bool ParticipantMenuActions::addMuteAllEntries(QMenu* menu, const QList<Participant*>& participants)
{
    if (!configurationSet(ModeratorControls))
        return false;
    const bool anyInCall = std::any_of(participants.begin(), participants.end(),
                                       [](const Participant* p) { return p && (p->getState() & InCall); });
    if (!anyInCall)
        return false;
    QAction* muteAll = menu->addAction(tr("Mute All"));
    CONNECT4(muteAll, &QAction::triggered, this, &ParticipantMenuActions::muteAllTriggered);
    QAction* unmuteAll = menu->addAction(tr("Unmute All"));
    CONNECT4(unmuteAll, &QAction::triggered, this, &ParticipantMenuActions::unmuteAllTriggered);
    return true;
}

void ParticipantMenuActions::setMeetMeDapiActionsHandler(Vyx::MyRoom::MeetMeDapiActionsHandler* handler)
{
    m_MeetMe = handler;
}

// Acts only when the variant holds a Participant and a MeetMe handler is set.
void ParticipantMenuActions::muteParticipant(QVariant participant)
{
    auto* which = qobject_cast<Participant*>(participant.value<QObject*>());
    if (!which || !m_MeetMe)
        return;
    m_MeetMe->muteParticipant(which);
}

// Requires a QAction sender, so a direct call does nothing. The flag goes to the handler
// unchanged, and it covers everyone but the user, not the action's selection. Mute All passes
// false and Unmute All passes true.
void ParticipantMenuActions::setMute(bool unmute)
{
    if (!qobject_cast<QAction*>(sender()) || !m_MeetMe)
        return;
    m_MeetMe->setParticipantsMute(everyoneButMe(), unmute);
}

void ParticipantMenuActions::muteAllTriggered()
{
    setMute(false);
}

void ParticipantMenuActions::unmuteAllTriggered()
{
    setMute(true);
}

// Rebuilds the entry from the first participant: "Unmute" only when that participant is in the
// call and muted, otherwise "Mute". MuteIntent is true exactly when the entry would mute.
void ParticipantMenuActions::participantMuteChanged()
{
    auto* action = qobject_cast<QAction*>(sender());
    const QList<Participant*> participants = participantsOf(action);
    if (!action || participants.isEmpty())
        return;
    const QString text
        = (participants.first()->getState() & InCall) && participants.first()->isMuted() ? tr("Unmute") : tr("Mute");
    action->setProperty(MuteIntent, text == tr("Mute"));
    // Setting the text emits changed() again: only when it differs.
    if (action->text() != text)
        action->setText(text);
}

// Example: a participant muted when the menu opened gets "Unmute" with MuteIntent false, so
// choosing it calls setParticipantMute(participant, false). An action without the property falls
// back to the handler's muteParticipant.
void ParticipantMenuActions::muteTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    const QList<Participant*> participants = participantsOf(action);
    if (!action || participants.isEmpty() || !m_MeetMe)
        return;
    const QVariant intent = action->property(MuteIntent);
    if (intent.isValid())
        m_MeetMe->setParticipantMute(participants.first(), intent.toBool());
    else
        m_MeetMe->muteParticipant(participants.first());
}

// Only the first participant of the action's selection is changed.
void ParticipantMenuActions::setParticipantMute(bool mute)
{
    auto* action = qobject_cast<QAction*>(sender());
    const QList<Participant*> participants = participantsOf(action);
    if (!action || participants.isEmpty() || !m_MeetMe)
        return;
    m_MeetMe->setParticipantMute(participants.first(), mute);
}

void ParticipantMenuActions::muteParticipantTriggered()
{
    setParticipantMute(true);
}

void ParticipantMenuActions::unmuteParticipantTriggered()
{
    setParticipantMute(false);
}

void ParticipantMenuActions::lockConferenceTriggered()
{
    if (m_MeetMe)
        m_MeetMe->lockConference(true);
}

void ParticipantMenuActions::unlockConferenceTriggered()
{
    if (m_MeetMe)
        m_MeetMe->lockConference(false);
}

// False when there is no manager or no configuration.
bool ParticipantMenuActions::configurationSet(int id) const
{
    const Vyx::Configuration::Config* config = m_Manager ? m_Manager->getConfig() : nullptr;
    return config && config->isSet(id);
}

// DismissAll true makes dismissTriggered use everyone but the user instead of stored ids, so no
// ids are set here. Who may be dismissed is still decided in dismissParticipants.
QAction* ParticipantMenuActions::addDismissAll(QMenu* menu, Vyx::Controllers::CommunicationSession* session)
{
    const bool myRoom = session->isMyRoomSession();
    const bool zelt = session->isZeltSession();
    QAction* action = menu->addAction(dismissText(zelt || myRoom, false, true));
    action->setProperty(DismissAll, true);
    action->setProperty(RoomJid, session->getPeerAddress());
    action->setEnabled(session->chatActive() || zelt || myRoom);
    CONNECT4(action, &QAction::triggered, this, &ParticipantMenuActions::dismissTriggered);
    return action;
}

// A null session is logged as an error and a null menu is ignored. Sections are added in this
// order: Copy for a selected text, then conference controls, then the My Room entries.
void ParticipantMenuActions::addOwnParticipantMenuActions(QMenu* menu, Vyx::Controllers::CommunicationSession* session,
                                                          const QString& selectedText)
{
    if (!session) {
        LOG_ERROR() << "Assertion failed: session";
        return;
    }
    if (!menu)
        return;
    if (!selectedText.isEmpty()) {
        QAction* copy = menu->addAction(tr("Copy"));
        copy->setProperty(MyRoomInfo, selectedText);
        CONNECT4(copy, &QAction::triggered, this, &ParticipantMenuActions::copyMyRoomInfoTriggered);
        menu->addSeparator();
    }
    // Value 70: the user runs the room's conference.
    if (configurationSet(ModeratorControls)) {
        if (session->meetMeConferenceStarted()) {
            if (session->meetMeConferenceLocked()) {
                QAction* unlock = menu->addAction(tr("Unlock Audio Conference"));
                CONNECT4(unlock, &QAction::triggered, this, &ParticipantMenuActions::unlockConferenceTriggered);
            } else {
                QAction* lock = menu->addAction(tr("Lock Audio Conference"));
                CONNECT4(lock, &QAction::triggered, this, &ParticipantMenuActions::lockConferenceTriggered);
            }
            menu->addSeparator();
        }
        // Mute All and Dismiss All need a group session with at least one other participant.
        if (!everyoneButMe().isEmpty() && session->isGroup()) {
            if (addMuteAllEntries(menu, everyoneButMe()))
                menu->addSeparator();
            addDismissAll(menu, session);
            menu->addSeparator();
        }
    }
    if (session->isMyRoomSession()) {
        QAction* copyInvitation = menu->addAction(tr("Copy My Room Invitation"));
        CONNECT4(copyInvitation, &QAction::triggered, this, &ParticipantMenuActions::copyInvitationTriggered);
        QAction* emailInvitation = menu->addAction(tr("Email My Room Invitation"));
        CONNECT4(emailInvitation, &QAction::triggered, this, &ParticipantMenuActions::emailInvitationTriggered);
        // The application's own guest-link actions are added, not copies, so their state and
        // handlers are shared with the other menus. They show only when both exist, a guest
        // handler exists and Copy is visible.
        QAction* copyLink = m_ApplicationAction ? m_ApplicationAction(CopyGuestJoinLinkAction) : nullptr;
        QAction* resetLink = m_ApplicationAction ? m_ApplicationAction(ResetGuestJoinLinkAction) : nullptr;
        if (m_Manager && m_Manager->guestHandler() && copyLink && resetLink && copyLink->isVisible()) {
            menu->addSeparator();
            menu->addAction(copyLink);
            menu->addAction(resetLink);
        }
        QAction* preferences = m_ApplicationAction ? m_ApplicationAction(PreferencesAction) : nullptr;
        if (preferences && configurationSet(85) && !configurationSet(68) && !configurationSet(61)) {
            menu->addSeparator();
            QAction* configure = menu->addAction(tr("Configure My Room"));
            // Checked inside the lambda, so a Preferences action deleted meanwhile is never
            // triggered.
            QPointer<QAction> target(preferences);
            CONNECT4(configure, &QAction::triggered, preferences, [target]() {
                if (!target)
                    return;
                // The page is set before the trigger, because the Preferences action carries the
                // page to open in its "tab" property.
                target->setProperty("tab", MyRoomPreferencesTab);
                target->trigger();
            });
        }
    }
}

// A null sender yields no participants, so the action is non-null past the early return.
void ParticipantMenuActions::privateGroupChatTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    const QList<Participant*> participants = participantsOf(action);
    if (!m_Chats || participants.isEmpty())
        return;
    // Accounts only: a room's own occupant ("room/nick") cannot be asked in.
    QStringList jids;
    for (const Participant* participant : participants) {
        const QString address = participant->address();
        if (!address.isEmpty() && !address.contains(QLatin1Char('/')))
            jids.append(address);
    }
    const QString domain
        = action->property(RoomJid).toString().section(QLatin1Char('@'), 1).section(QLatin1Char('/'), 0, 0);
    if (jids.isEmpty() || domain.isEmpty()) {
        LOG_INFO() << "Private group chat: none of the " << participants.size() << " participants can be invited";
        return;
    }
    const QString room
        = QStringLiteral("groupchat-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@') + domain;
    m_Chats->createPrivateGroupChat(room, jids);
}

void ParticipantMenuActions::copyMyRoomInfoTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (action)
        QGuiApplication::clipboard()->setText(action->property(MyRoomInfo).toString());
}

// The helper is made on first use and kept as a child for later invitations.
void ParticipantMenuActions::copyInvitationTriggered()
{
    if (!m_MyRoomHelper)
        m_MyRoomHelper = new Utils::MyRoomHelper(m_Manager, this);
    m_MyRoomHelper->copyInvitation();
}

void ParticipantMenuActions::emailInvitationTriggered()
{
    if (!m_MyRoomHelper)
        m_MyRoomHelper = new Utils::MyRoomHelper(m_Manager, this);
    m_MyRoomHelper->sendInvitation();
}

// The webcollab argument is ignored; everyone but the user is passed in and filtered by
// dismissParticipants.
void ParticipantMenuActions::dismissAllTriggered(const QString& roomJid, QObject* webcollab)
{
    Q_UNUSED(webcollab);
    dismissParticipants(everyoneButMe(), roomJid);
}

// A Dismiss All entry takes everyone but the user at trigger time, and a Dismiss entry takes the
// stored ids of those still present.
void ParticipantMenuActions::dismissTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QList<Participant*> participants
        = action->property(DismissAll).toBool() ? everyoneButMe() : participantsOf(action);
    if (!participants.isEmpty())
        dismissParticipants(participants, action->property(RoomJid).toString());
}

// Only the first selected participant is promoted, in the room stored on the action.
void ParticipantMenuActions::promoteTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    const QList<Participant*> participants = participantsOf(action);
    if (m_Chats && !participants.isEmpty())
        m_Chats->promoteParticipant(action->property(RoomJid).toString(), participants.first()->address());
}

void ParticipantMenuActions::privateChatTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    const QList<Participant*> participants = participantsOf(action);
    if (!m_Chats || participants.isEmpty())
        return;
    // The menu bar's entry carries the participant only: the room is the
    // one of the session whose participants these are.
    QString room = action->property(RoomJid).toString();
    // Entries without a RoomJid get the room of the session that owns the participants model.
    if (room.isEmpty())
        room = roomOfParticipants();
    if (room.isEmpty()) {
        LOG_WARNING() << "Private chat: participant " << participants.first()->name().left(64)
                      << " is in no room of the user";
        return;
    }
    // A room's participant goes by its nick, never by the contact's own address.
    m_Chats->privateChat(room, participants.first()->name());
}

// The first session whose participants are this model decides: its peer address when its chat is a
// room, otherwise empty.
QString ParticipantMenuActions::roomOfParticipants() const
{
    Vyx::Controllers::CommsSessionController* sessions = m_Manager ? m_Manager->commsSessionController() : nullptr;
    if (!sessions || !m_Participants)
        return QString();
    for (Vyx::Controllers::CommunicationSession* session : sessions->getSessions()) {
        if (session->getParticipants() != m_Participants)
            continue;
        auto* chat = qobject_cast<Vyx::Controllers::XmppChat*>(session->getChat());
        return chat && chat->isRoom() ? session->getPeerAddress() : QString();
    }
    return QString();
}

// Only the first selected participant is demoted, in the room stored on the action.
void ParticipantMenuActions::demoteTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    const QList<Participant*> participants = participantsOf(action);
    if (m_Chats && !participants.isEmpty())
        m_Chats->demoteParticipant(action->property(RoomJid).toString(), participants.first()->address());
}

} // namespace Actions
} // namespace Utils
