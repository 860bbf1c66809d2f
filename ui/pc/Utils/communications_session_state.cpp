/*
 * Holds one communication session for a window and reads it into what the window shows: layout
 * inputs, state text, titles and the new-message count. start() must run first; it wires the
 * session's signals to slots that turn media changes into arrangementChanged, chatEnded, callGone
 * or raiseWanted. contactNameOrPresenceChanged chooses the title by the session's kind, and
 * setTitle stores it and emits roomTitleChanged for rooms and groups or titleChanged for a party.
 * The session, the manager and both helpers are held as QPointers, so each method checks them and
 * falls back to an empty or default result once one is gone.
 */
#include "Utils/communications_session_state.h"

#include "Utils/communication_session_ui_helper.h"
#include "Utils/presence_helper.h"
#include "Utils/string_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CallParking.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/ExecutiveHandler.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>

namespace QML {

using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
namespace L = CommsLayout;

namespace {

// Configuration ids passed to Config::isSet: audioEnabled reads the first, wantsLeftPane the other
// two.
constexpr int AudioEnabledId = 85;
constexpr int GroupLeftPaneHiddenA = 305;
constexpr int GroupLeftPaneHiddenB = 306;

} // namespace

CommsSessionState::CommsSessionState(Vyx::Sessions::SessionManagerBase* sessionManager, CommunicationSession* session,
                                     Utils::CommunicationSessionUiHelper* texts, Utils::PresenceHelper* presence,
                                     QObject* parent)
    : QObject(parent)
    , m_SessionManager(sessionManager)
    , m_Session(session)
    , m_Texts(texts)
    , m_Presence(presence)
{
    // The XMPP sub-session is followed from construction rather than from start(), so
    // xmppConnectedChanged can fire before the session is wired; without a session manager or an
    // XMPP sub-session nothing is connected.
    if (sessionManager) {
        if (Vyx::Sessions::SubSession* xmpp = sessionManager->xmppSession())
            CONNECT4(xmpp, &Vyx::Sessions::SubSession::stateChanged, this, &CommsSessionState::xmppConnectedChanged);
    }
}

CommunicationSession* CommsSessionState::session() const
{
    // Null once the session object has been deleted, because m_Session is a QPointer.
    return m_Session.data();
}

Vyx::Sessions::SessionManagerBase* CommsSessionState::sessionManager() const
{
    return m_SessionManager.data();
}

void CommsSessionState::start()
{
    // Runs before the session's signals are connected, so the window learns about the call as it
    // is now: callGone when the session has no call, then sessionUpdated in every case, even with
    // no session.
    callChanged();
    CommunicationSession* session = m_Session;
    if (!session)
        return;
    // Each session signal goes to the slot that rereads the affected part;
    // hasAssociatedFirstCallChanged rebuilds the title because a transfer puts a prefix on it.
    CONNECT4(session, &QObject::destroyed, this, &CommsSessionState::sessionGone);
    CONNECT4(session, &CommunicationSession::sessionStateChanged, this, &CommsSessionState::sessionStateChanged);
    CONNECT4(session, &CommunicationSession::stateChanged, this, &CommsSessionState::sessionUpdated);
    CONNECT4(session, &CommunicationSession::callChanged, this, &CommsSessionState::callChanged);
    CONNECT4(session, &CommunicationSession::chatActiveChanged, this, &CommsSessionState::chatActiveChanged);
    CONNECT4(session, &CommunicationSession::videoStateChanged, this, &CommsSessionState::videoStateChanged);
    CONNECT4(session, &CommunicationSession::hasAssociatedFirstCallChanged, this,
             &CommsSessionState::contactNameOrPresenceChanged);
}

void CommsSessionState::showTitle()
{
    // The GroupMedia bit of the state mask selects the room title; every other case, including a
    // deleted session, goes to contactChanged, which returns at once without a session.
    if (m_Session && (m_Session->getState() & CommunicationSession::GroupMedia))
        setRoomTitle();
    else
        contactChanged();
}

void CommsSessionState::connectCall()
{
    // UniqueConnection matters because connectCall runs on every callChanged and activateCall;
    // without it the same call would emit sessionUpdated once for each earlier run.
    if (m_Session && m_Session->getCall())
        CONNECT5(m_Session->getCall().get(), &CallBasePtr::stateChanged, this, &CommsSessionState::sessionUpdated,
                 Qt::UniqueConnection);
}

// ---------------------------------------------------------------------------
// Media coming and going

void CommsSessionState::sessionStateChanged(CommunicationSession* session, unsigned int oldState, unsigned int newState,
                                            bool incoming)
{
    // A new state of zero, or a deleted session, changes nothing here: there is no title to redo
    // and no arrangement to ask for.
    Q_UNUSED(session)
    if (newState == 0 || !m_Session)
        return;
    // The title is redone first so that it matches the new media: a room by its own title, a
    // one-to-one session that has a contact by name and presence.
    if (newState & CommunicationSession::GroupMedia)
        setRoomTitle();
    else if (m_Session->getContact())
        contactNameOrPresenceChanged();
    // chatEnded fires only when the chat bit goes from set to clear; for example, chat plus call
    // becoming call only.
    if ((oldState & CommunicationSession::ChatMedia) && !(newState & CommunicationSession::ChatMedia))
        emit chatEnded();
    emit arrangementChanged();
    // The states are compared as numbers, and a state that only gained bits is never smaller. With
    // old = ChatMedia, new = ChatMedia|CallMedia and incoming false, the window is raised; an
    // incoming change never raises it.
    if (!incoming && newState >= oldState)
        emit raiseWanted();
}

void CommsSessionState::callChanged()
{
    // callGone needs a live session that has lost its call; a deleted session does not emit it.
    if (m_Session && !m_Session->getCall())
        emit callGone();
    connectCall();
    emit sessionUpdated();
}

void CommsSessionState::videoStateChanged()
{
    // Nothing is rearranged once the session is gone.
    if (m_Session)
        emit arrangementChanged();
}

void CommsSessionState::chatActiveChanged()
{
    // Activating the chat resets the unread count, and signals it only when the count was nonzero,
    // then emits chatShown. arrangementChanged fires on activation and on deactivation alike.
    if (m_Session && m_Session->chatActive()) {
        if (m_NewMessageCount != 0) {
            m_NewMessageCount = 0;
            emit newMessageCountChanged();
        }
        emit chatShown();
    }
    emit arrangementChanged();
}

void CommsSessionState::activateCall()
{
    connectCall();
}

void CommsSessionState::activateChat()
{
    if (!m_Session)
        return;
    // Only a group chat's subject changes reach the title; UniqueConnection keeps repeated
    // activations from adding more connections.
    if (Vyx::Controllers::ChatInterface* chat = m_Session->getChat()) {
        if (chat->isGroupChat())
            CONNECT5(chat, &Vyx::Controllers::ChatInterface::subjectChanged, this, &CommsSessionState::setRoomTitle,
                     Qt::UniqueConnection);
    }
}

L::Inputs CommsSessionState::layoutInputs() const
{
    L::Inputs in;
    CommunicationSession* session = m_Session;
    // A deleted session gives the default-constructed inputs.
    if (!session)
        return in;
    const uint state = session->getState();
    const Vyx::MediaEngine::Call call = session->getCall();
    // Without a call the kind is -1, so the kind test in the video check fails.
    const int kind = call ? call->getType() : -1;
    in.videoCall
        = (state & CommunicationSession::CallMedia) && call && (kind == 1 || kind == 4) && call->getVideoState() != 0;
    // Audio means call media without the video conditions, so audioCall and videoCall are never
    // both true.
    in.audioCall = (state & CommunicationSession::CallMedia) && !in.videoCall;
    in.chatVisible = session->chatActive();
    in.chatActivated = session->chatActivated();
    // share starts from the ShareMedia bit or an active web collaboration. It is then narrowed by
    // the collaboration object's "state" property, which is read through Qt's property system.
    in.share = (state & CommunicationSession::ShareMedia) || session->webCollabActive();
    in.brev = session->getBrevHandler() != nullptr;
    if (const QObject* share = session->getWebCollab()) {
        const int shareState = share->property("state").toInt();
        // With a brev handler, share and participant are both set only when the share state is 9.
        // Otherwise share is cleared in state 4, and the user counts as a participant whenever the
        // object's isFloorHolder is false.
        if (in.brev) {
            in.share = in.participant = shareState == 9;
        } else {
            in.share = in.share && shareState != 4;
            in.participant = !share->property("isFloorHolder").toBool();
        }
    }
    // The security bar needs classifications enabled for a medium that is present: chat
    // classifications with a visible chat, or call classifications with an audio or video call.
    in.security = (session->getChatSecurityClassificationsEnabled() && in.chatVisible)
                  || (session->getCallSecurityClassificationsEnabled() && (in.audioCall || in.videoCall));
    in.myRoom = session->isMyRoomSession();
    in.ownMyRoom = session->isOwnMyRoomSession();
    return in;
}

bool CommsSessionState::wantsLeftPane(const L::Inputs& in) const
{
    // Only group sessions can open the left pane. With no configuration both hide flags read
    // false, so the pane opens.
    if (!m_Session || !(m_Session->getState() & CommunicationSession::GroupMedia))
        return false;
    const Vyx::Configuration::Config* config = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    const bool hideA = config && config->isSet(GroupLeftPaneHiddenA);
    const bool hideB = config && config->isSet(GroupLeftPaneHiddenB);
    // The pane stays closed only when both flags are set and there is neither a visible chat nor a
    // brev handler. With only the first flag set, !hideB is true and the pane opens.
    return in.chatVisible || in.brev || !hideA || !hideB;
}

// ---------------------------------------------------------------------------
// Texts

QString CommsSessionState::peerName() const
{
    if (!m_Session)
        return QString();
    // The helper's session title comes first; when it is empty or the helper is gone, the peer
    // name is used, passed through callServiceTitle when the helper exists.
    const QString title = m_Texts ? m_Texts->getFormCommunicationTitle(m_Session.data()) : QString();
    if (!title.isEmpty())
        return title;
    // Before its first medium the session has no title of its own: its
    // party's name, a call-service code by the service's name.
    return m_Texts ? m_Texts->callServiceTitle(m_Session->getPeerName()) : m_Session->getPeerName();
}

bool CommsSessionState::callOngoing() const
{
    // A call that exists but is in the NotInACall state does not count as ongoing.
    return m_Session && m_Session->getCall() && m_Session->getCall()->getCallState() != CallBasePtr::NotInACall;
}

QString CommsSessionState::stateText() const
{
    // A deleted session always reads "Ended".
    if (!m_Session)
        return tr("Ended");
    const Vyx::MediaEngine::Call call = m_Session->getCall();
    if (call) {
        // Each live call state maps directly to its text; only NotInACall falls through to the end
        // reason.
        switch (call->getCallState()) {
        case CallBasePtr::Calling:
        case CallBasePtr::WaitingForThem: return tr("Calling...");
        case CallBasePtr::Incoming:
        case CallBasePtr::WaitingForUs: return call->isVideo() ? tr("Incoming video call") : tr("Incoming call");
        case CallBasePtr::InACall:
        case CallBasePtr::InConference:
        case CallBasePtr::UpdatingVideo: return tr("In call");
        case CallBasePtr::OnHold:
        case CallBasePtr::OnHoldBoth:
        case CallBasePtr::OnHoldElsewhere: return tr("On hold");
        case CallBasePtr::OnHoldByPeer: return tr("Held by the other party");
        case CallBasePtr::NotInACall: break;
        }
        // End reasons are compared as exact strings in this order; an unrecognised reason goes on
        // to the parking check.
        const QString reason = call->getEndReason();
        if (reason == QLatin1String("busy"))
            return tr("Busy");
        if (reason == QLatin1String("declined"))
            return tr("Call declined");
        if (reason == QLatin1String("unreachable"))
            return tr("Not reachable");
        if (reason == QLatin1String("no-answer"))
            return tr("No answer");
        if (reason == QLatin1String("remote-office"))
            return tr("Remote office number not reachable");
        if (reason == QLatin1String("nothing-parked"))
            return tr("No parked call");
        if (reason == QLatin1String("nothing-to-pull"))
            return tr("No call to pull");
        const QString parkedAt = Vyx::Controllers::CallParking::extensionOf(call.get());
        // "parked" names the extension only when CallParking knows one; otherwise it falls through
        // like any other reason.
        if (reason == QLatin1String("parked") && !parkedAt.isEmpty())
            return tr("Call parked at %1").arg(parkedAt);
        // After a finished call, a session that still carries chat media does not say "Call
        // ended". It falls to the last line, which gives "Chat" while the chat is active and an
        // empty text otherwise.
        if (!(m_Session->getState() & CommunicationSession::ChatMedia))
            return tr("Call ended");
    }
    return m_Session->chatActive() ? tr("Chat") : QString();
}

QString CommsSessionState::meetMeError() const
{
    // No error set, or a code outside 0 to 4, gives an empty text.
    if (!m_MeetMeError)
        return QString();
    switch (*m_MeetMeError) {
    case 0: return tr("Dismiss participant failed");
    case 1: return tr("Lock conference failed");
    case 2: return tr("Unlock conference failed");
    case 3: return tr("Mute participant failed");
    case 4: return tr("Unmute participant failed");
    default: return QString();
    }
}

void CommsSessionState::setMeetMeError(int kind)
{
    // The signal fires even when the same kind is set again.
    m_MeetMeError = kind;
    emit meetMeErrorChanged();
}

void CommsSessionState::countNewMessage()
{
    // The count only grows here; chatActiveChanged sets it back to zero when the chat becomes
    // active.
    ++m_NewMessageCount;
    emit newMessageCountChanged();
}

void CommsSessionState::clearMeetMeError()
{
    // Emits even when no error was set.
    m_MeetMeError.reset();
    emit meetMeErrorChanged();
}

void CommsSessionState::acceptCall()
{
    if (m_Session)
        m_Session->acceptCall();
}

bool CommsSessionState::endCall()
{
    // callOngoing also guarantees that m_Session is non-null before it is used below.
    if (!callOngoing())
        return false;
    m_Session->endCall();
    return true;
}

// ---------------------------------------------------------------------------
// The signed-in user's side

QObject* CommsSessionState::ownContact() const
{
    if (!m_SessionManager || !m_SessionManager->contactsManager())
        return nullptr;
    return m_SessionManager->contactsManager()->ownContact().data();
}

QString CommsSessionState::ownName() const
{
    // qobject_cast gives null when the own contact is missing or is not an IContact, and the name
    // is then empty.
    const auto* contact = qobject_cast<const Vyx::Contacts::IContact*>(ownContact());
    return contact ? contact->getDisplayName() : QString();
}

bool CommsSessionState::xmppConnected() const
{
    const Vyx::Sessions::SubSession* xmpp = m_SessionManager ? m_SessionManager->xmppSession() : nullptr;
    // True only while the XMPP sub-session exists and is in its Connected state.
    return xmpp && xmpp->getState() == Vyx::Sessions::SubSession::Connected;
}

bool CommsSessionState::audioEnabled() const
{
    const Vyx::Configuration::Config* config = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    // False when the manager or its configuration is missing.
    return config && config->isSet(AudioEnabledId);
}

// ---------------------------------------------------------------------------
// Title

void CommsSessionState::contactChanged()
{
    if (!m_Session)
        return;
    const Vyx::Contacts::ContactPtr contact = m_Session->getContact();
    if (contact) {
        // The name is followed for any contact. Presence is tracked only for a one-to-one session
        // whose contact has presence data, and only such a session refreshes its party title here.
        CONNECT5(contact.data(), &Vyx::Contacts::IContact::nameChanged, this,
                 &CommsSessionState::contactNameOrPresenceChanged, Qt::UniqueConnection);
        if (!m_Session->isGroup() && contact->getPresence())
            setSessionContactToPresenceController(true);
    }
    if (!m_Session->isGroup())
        contactNameOrPresenceChanged();
}

QString CommsSessionState::helpContext(bool videoVisible) const
{
    // For example, an active chat and call with the video showing give "comm|chat|video"; "|call"
    // is left out because the video is visible.
    QString context = QStringLiteral("comm");
    const CommunicationSession* session = m_Session;
    if (session && session->chatActive())
        context += QStringLiteral("|chat");
    if (session && session->callActive() && !videoVisible)
        context += QStringLiteral("|call");
    if (session && session->webCollabActive())
        context += QStringLiteral("|share");
    if (session && session->isMyRoomSession())
        context += QStringLiteral("|myroom");
    if (videoVisible)
        context += QStringLiteral("|video");
    return context;
}

void CommsSessionState::setSessionContactToPresenceController(bool track)
{
    // Without a session, a contact or presence data, tracking is recorded as off and nothing is
    // connected or disconnected.
    const Vyx::Contacts::ContactPtr contact = m_Session ? m_Session->getContact() : Vyx::Contacts::ContactPtr();
    Vyx::Presence::PresenceData* presence = contact ? contact->getPresence() : nullptr;
    if (!presence) {
        m_TracksPresence = false;
        return;
    }
    // UniqueConnection makes repeated calls with true harmless; false removes that single
    // connection.
    if (track)
        CONNECT5(presence, &Vyx::Presence::PresenceData::presenceChanged, this,
                 &CommsSessionState::contactNameOrPresenceChanged, Qt::UniqueConnection);
    else
        disconnect(presence, &Vyx::Presence::PresenceData::presenceChanged, this,
                   &CommsSessionState::contactNameOrPresenceChanged);
    m_TracksPresence = track;
}

void CommsSessionState::contactNameOrPresenceChanged()
{
    CommunicationSession* session = m_Session;
    if (!session) {
        // Logs and returns when the session is gone.
        LOG_CAT_FN(4, "AppLogger", "QML::CommunicationsWindow::contactNameOrPresenceChanged") << "No session!";
        return;
    }
    // Personal-room and group sessions always take the room title instead of a party title.
    if (session->isMyRoomSession() || session->isGroup()) {
        setRoomTitle();
        return;
    }
    // A private chat through a room goes by the occupant's nick, without
    // the presence of an address nobody lists.
    if (!session->privateChatNick().isEmpty()) {
        setTitle(session->privateChatNick(), false);
        return;
    }
    const Vyx::Contacts::ContactPtr contact = session->getContact();
    if (!contact)
        return;
    const Vyx::MediaEngine::Call call = session->getCall();
    const bool executive = call && call->isExecutiveCall();
    QString name;
    // An incoming executive call names the caller from its From URI: the display name, or else the
    // username. Without a From URI the name stays empty and falls back to the contact's display
    // name below.
    if (executive && call->isIncoming()) {
        if (const CallBasePtr::Uri remote = call->getFromUri()) {
            name = QString::fromUtf8(remote->DisplayName().toByteArray());
            if (name.isEmpty())
                name = QString::fromUtf8(remote->Username().toByteArray());
        }
    } else {
        name = contact->getName();
    }
    // A contact the call made for a number nobody has goes by the name
    // its call gave it, else its address.
    if (name.isEmpty())
        name = contact->getDisplayName();
    // A call to a call-service code goes by the service's name, without the
    // presence of a code nobody lists.
    const QString service = m_Texts ? m_Texts->callServiceTitle(name) : name;
    // When the helper maps the name to a different text, that text alone is the title, with no
    // presence or executive part.
    if (service != name) {
        setTitle(service, false);
        return;
    }
    // The party's name among the title's words is isolated: a name from
    // outside with bidirectional controls cannot turn the words around it.
    const QString shownName = Utils::StringHelper::isolate(name);
    QString title = name;
    Vyx::Presence::PresenceData* presence = contact->getPresence();
    // Presence text needs presence data, a non-empty primary text and a call that is not
    // executive; it is "Unknown" when the helper is gone or gives nothing. For example, "Ann" who
    // is away becomes "Ann (Away)", with Ann isolated.
    if (presence && !contact->getPrimaryText().isEmpty() && !executive) {
        QString text
            = m_Presence ? m_Presence->availabilityText(presence->internalPresence(), false, false) : QString();
        if (text.isEmpty())
            text = tr("Unknown");
        title = tr("%1 (%2)").arg(shownName, text);
    } else if (executive) {
        title = executiveTitle(title);
    }
    // When title still equals name, nothing was added, so the isolated name is used; otherwise the
    // decorated title is kept, giving for example "Transfer Call: Ann (Away)".
    if (session->getHasAssociatedFirstCall())
        title = tr("%1: %2").arg(tr("Transfer Call"), title == name ? shownName : title);
    setTitle(title, false);
}

QString CommsSessionState::executiveTitle(const QString& title) const
{
    Vyx::Controllers::ExecutiveHandler* handler = m_SessionManager ? m_SessionManager->getExecutiveHandler() : nullptr;
    CommunicationSession* session = m_Session;
    // The title comes back unchanged whenever the executive handler, the session or its call is
    // missing.
    if (!handler || !session || !session->getCall())
        return title;
    const Vyx::MediaEngine::Call call = session->getCall();
    if (!call->isIncoming()) {
        // A call the user placed as an executive names whom it is for.
        const Vyx::Contacts::IContact* chosen = handler->getExecutiveCallContact();
        if (!chosen)
            return title;
        return tr("%1 on behalf of %2")
            .arg(Utils::StringHelper::isolate(title), Utils::StringHelper::isolate(chosen->getName()));
    }
    // For an incoming call, the executive's contact is looked up by the address of the call's
    // executive URI. The handler's name mode and number mode for that contact's id then decide the
    // form of the title.
    const CallBasePtr::Uri called = call->getExecutiveUri();
    if (!called || !m_SessionManager->contactsManager())
        return title;
    const QString user = QString::fromUtf8(called->Username().toByteArray());
    const Vyx::Contacts::ContactPtr executive = m_SessionManager->contactsManager()->getContactByAddress(
        QString::fromUtf8(called->toString(false).toByteArray()), true, false);
    if (!executive || user.isEmpty())
        return title;
    const QString nameMode = handler->getNameMode(executive->getId());
    const QString numberMode = handler->getNumberMode(executive->getId());
    QString callerUser;
    if (const CallBasePtr::Uri from = call->getFromUri())
        callerUser = QString::fromUtf8(from->Username().toByteArray());
    const bool executiveNumber = numberMode == QLatin1String("Executive");
    // Example: name mode "Originator", a number mode other than "Executive", caller username
    // "200", title "Bob" and executive "Eve" give "Bob (200) is calling for Eve".
    if (nameMode == QLatin1String("Originator")) {
        const QString number = executiveNumber ? QString() : QStringLiteral("(") + callerUser + QStringLiteral(")");
        return tr("%1 %2 is calling for %3")
            .arg(Utils::StringHelper::isolate(title), number, Utils::StringHelper::isolate(executive->getName()));
    }
    // Any other name mode appends the caller's number unless the number mode is "Executive"; in
    // that case the title stays as it was.
    if (!executiveNumber)
        return Utils::StringHelper::isolate(title) + tr(" (%1)").arg(callerUser);
    return title;
}

QSize CommsSessionState::localVideoSize() const
{
    const Vyx::MediaEngine::Call call = m_Session ? m_Session->getCall() : Vyx::MediaEngine::Call();
    // An empty QSize when there is no session or no call.
    return call ? call->getLocalVideoSize() : QSize();
}

void CommsSessionState::updateSession()
{
    CommunicationSession* session = m_Session;
    Vyx::Controllers::CommsSessionController* controller
        = m_SessionManager ? m_SessionManager->commsSessionController() : nullptr;
    // Does nothing unless both the session and the controller exist.
    if (session && controller)
        controller->updateSession(session);
}

void CommsSessionState::setRoomTitle()
{
    // Without the texts helper the room title is empty.
    setTitle(m_Texts ? m_Texts->getFormCommunicationTitle(m_Session.data()) : QString(), true);
}

void CommsSessionState::setTitle(const QString& title, bool room)
{
    // m_Title keeps the last title of either kind, so title() returns it even while the window
    // holds back a party title.
    m_Title = title;
    if (room)
        emit roomTitleChanged(title);
    else
        emit titleChanged(title);
}

} // namespace QML
