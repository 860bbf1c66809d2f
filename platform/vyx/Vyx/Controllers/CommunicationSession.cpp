/*
 * Models one communication session: its id, peer, call, chat, participant list, share and transfer
 * helpers, and a bitmask state (CallMedia, ChatMedia, GroupMedia, ShareMedia). The owning
 * CommsSessionController is the QObject parent, and requests that need the service (close, invite,
 * growChat, sendFile, chat sending) are passed to it. The chat is created lazily, either as a
 * one-to-one XmppChat or as a room. A one-to-one chat can later become a room, which rewrites the
 * session's peer and id. setState() is the single path for state changes, folding a chat that was
 * put away during a call and then emitting stateChanged, chatActiveChanged and
 * sessionStateChanged.
 */
#include "CommunicationSession.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Controllers/CallParking.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Data/CommsSessionParticipant.h>

#include <Vyx/Backend/Vocabulary/Calls.h>

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Controllers {

CommunicationSession::CommunicationSession(const QString& id, const QString& peer, const QString& peerName,
                                           bool incoming, Contacts::ContactPtr contact,
                                           CommsSessionController* controller)
    : QObject(controller)
    , m_Id(id)
    , m_Peer(peer)
    , m_PeerName(peerName)
    , m_Incoming(incoming)
    , m_Contact(contact)
    , m_Controller(controller)
    , m_Participants(new Data::CommsSessionParticipants(controller ? controller->contactsManager() : nullptr, this))
    , m_Share(new CommsSessionShare(this, controller))
    , m_Transfer(new CommsCallTransfer(this, controller))
{
    // The peer is always the first participant; the contact id is -1 when the session has no
    // contact.
    m_Participants->add(peer, peerName, contact ? contact->getId() : -1);
}

CommunicationSession::~CommunicationSession() = default;

QObject* CommunicationSession::chatObject() const
{
    return m_Chat;
}

bool CommunicationSession::isOnlyAudioCall() const
{
    // Only a non-video call with no other state bit qualifies; a state of CallMedia|ChatMedia, for
    // instance, yields false.
    return m_Call && !m_Call->isVideo() && !(m_State & ~uint(CallMedia));
}

void CommunicationSession::acceptChat()
{
    m_ChatAccepted = true;
}

void CommunicationSession::acceptCall()
{
    if (m_Call)
        m_Call->accept();
}

void CommunicationSession::endCall()
{
    if (m_Call)
        m_Call->close();
}

void CommunicationSession::close()
{
    if (m_Controller)
        m_Controller->closeSession(this);
}

Actions::Provider* CommunicationSession::getActionsProvider() const
{
    return qobject_cast<Actions::Provider*>(m_ActionsProvider.data());
}

QObject* CommunicationSession::actionsProviderObject() const
{
    return m_ActionsProvider.data();
}

void CommunicationSession::setActionsProvider(Actions::Provider* provider)
{
    if (m_ActionsProvider == provider)
        return;
    // The old provider's destroyed signal is disconnected so that its later destruction does not
    // signal a change for this session. A new provider's destruction emits actionsProviderChanged
    // so that watchers read the provider again.
    if (m_ActionsProvider)
        disconnect(m_ActionsProvider.data(), &QObject::destroyed, this, &CommunicationSession::actionsProviderChanged);
    m_ActionsProvider = provider;
    if (provider)
        connect(provider, &QObject::destroyed, this, &CommunicationSession::actionsProviderChanged);
    emit actionsProviderChanged();
}

void CommunicationSession::activated()
{
    if (m_Controller)
        m_Controller->activateSession(this);
}

void CommunicationSession::addParticipants(const QString& contactIds, const QString& uri)
{
    QVariantList ids;
    // Accepts only non-negative integers. For example, "3, x,-1,7" yields the ids [3, 7] and logs
    // a warning for "x" and "-1".
    for (const QString& part : contactIds.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && id >= 0)
            ids << id;
        else
            LOG_WARNING() << "Session " << m_Id << ": no contact id \"" << part.left(64) << "\" to add";
    }
    // Growing a one-to-one chat into a room takes precedence over inviting into a call. Both paths
    // need at least one valid id.
    if (m_Controller && canGrowIntoRoom() && !ids.isEmpty()) {
        m_Controller->growChat(this, ids);
        return;
    }
    if (m_Controller && isAllowedToInvite() && !ids.isEmpty()) {
        m_Controller->invite(this, ids);
        return;
    }
    // A number typed for nobody's contact: dialled into the call as typed.
    if (m_Controller && ids.isEmpty() && !uri.trimmed().isEmpty() && isAllowedToInvite() && !canGrowIntoRoom()) {
        m_Controller->invite(this, {}, {uri.trimmed()});
        return;
    }
    // Reached without a controller or when no request path applies. A single id with a uri is then
    // only listed locally and nothing is sent.
    if (ids.size() == 1 && !uri.isEmpty())
        m_Participants->add(uri, uri, ids.first().toInt());
}

void CommunicationSession::partiesInvited(const QVariantList& parties)
{
    int added = 0;
    for (const QVariant& item : parties) {
        const QVariantMap party = item.toMap();
        const QString address = party.value(Backend::Vocabulary::Calls::Field::Address).toString().trimmed();
        // Trimmed addresses that are empty or longer than 1024 characters are skipped. Names are
        // cut to 256 characters and fall back to the address.
        if (address.isEmpty() || address.size() > 1024) {
            LOG_WARNING() << "Session " << m_Id << ": an invited party without a usable address; ignored";
            continue;
        }
        const QString name = party.value(Backend::Vocabulary::Calls::Field::Name).toString().left(256);
        bool isNumber = false;
        // A contact value that does not convert to an integer is stored as -1.
        const int contact = party.value(Backend::Vocabulary::Calls::Field::Contact).toInt(&isNumber);
        m_Participants->add(address, name.isEmpty() ? address : name, isNumber ? contact : -1);
        ++added;
    }
    // Nobody usable: the session stays as it was.
    if (added == 0) {
        LOG_WARNING() << "Session " << m_Id << ": parties invited, none usable; ignored";
        return;
    }
    setState(m_State | GroupMedia);
}

bool CommunicationSession::fileDropped(const QUrl& url, QString* reason)
{
    // Logs the reason, copies it to the caller when a pointer was given, and returns false so that
    // every rejection reads the same way.
    const auto fail = [&](const QString& why) {
        LOG_WARNING() << "Session " << m_Id << ": dropped file " << url.toString().left(256) << " not sent: " << why;
        if (reason)
            *reason = why;
        return false;
    };
    if (!url.isLocalFile())
        return fail(QStringLiteral("not a local file"));
    if (isGroup() || (m_Chat && m_Chat->isRoom()))
        return fail(QStringLiteral("files go to one party only"));
    if (!m_Controller)
        return fail(QStringLiteral("not signed in"));
    // The controller decides the rest and fills in the reason itself.
    return m_Controller->sendFile(this, url.toLocalFile(), reason);
}

void CommunicationSession::setState(uint state)
{
    if (state == m_State)
        return;
    const uint old = m_State;
    // The flag is read before m_State changes so that chatActiveChanged fires only on a real flip.
    const bool wasActive = chatActive();
    // A chat put away during a call ends with the call.
    if ((old & CallMedia) && !(state & CallMedia) && (state & ChatMedia) && m_ChatFolded)
        state &= ~uint(ChatMedia);
    m_State = state;
    // A chat part that starts, or starts again, is shown.
    if (!(old & ChatMedia) && (state & ChatMedia))
        m_ChatFolded = false;
    emit stateChanged();
    if (wasActive != chatActive())
        emit chatActiveChanged();
    // Carries the old state and the adjusted new state together with the direction, so listeners
    // can tell which bits changed.
    emit sessionStateChanged(this, old, state, m_Incoming);
}

void CommunicationSession::setCall(const MediaEngine::Call& call)
{
    if (m_Call == call)
        return;
    // Every connection from the previous call to this session is dropped, so that its signals
    // cannot reach the session after the replacement.
    if (m_Call)
        disconnect(m_Call.get(), nullptr, this, nullptr);
    m_Call = call;
    if (m_Call) {
        connect(m_Call.get(), &MediaEngine::CallBasePtr::callStateChanged, this,
                &CommunicationSession::callStateChanged);
        connect(m_Call.get(), &MediaEngine::CallBasePtr::videoStateChanged, this,
                &CommunicationSession::videoStateChanged);
        connect(m_Call.get(), &MediaEngine::CallBasePtr::callRecordingStateChanged, this,
                &CommunicationSession::callRecordingStateChanged);
        // The call's general state feeds isAllowedToInvite(), hence the relay as
        // allowedToInviteChanged.
        connect(m_Call.get(), &MediaEngine::CallBasePtr::stateChanged, this,
                &CommunicationSession::allowedToInviteChanged);
    }
    emit callChanged();
}

void CommunicationSession::callRecordClicked()
{
    if (m_Call)
        m_Call->record(m_RecordingMode, false);
}

void CommunicationSession::callRecordStopClicked()
{
    if (m_Call)
        m_Call->record(m_RecordingMode, true);
}

bool CommunicationSession::isAllowedToInvite() const
{
    // A call takes more parties; a one-to-one chat grows into a room.
    return (CommsCallTransfer::inProgress(m_Call) && (!m_MyRoom || m_OwnMyRoom)) || canGrowIntoRoom();
}

ChatInterface* CommunicationSession::ensureChat(const QString& chatId)
{
    if (!m_Chat) {
        // The senders capture guarded pointers, so text or typing sent after the controller or the
        // session is gone is dropped.
        QPointer<CommsSessionController> controller = m_Controller;
        QPointer<CommunicationSession> self(this);
        m_Chat = new XmppChat(
            chatId, QString(),
            [controller, self](const QString& text) {
                if (controller && self)
                    controller->sendChatMessage(self, text);
            },
            this);
        m_Chat->setTypingSender([controller, self](bool typing) {
            if (controller && self)
                controller->chatsController()->sendTyping(self, typing);
        });
    } else if (m_Chat->objectId().isEmpty()) {
        m_Chat->setObjectId(chatId);
    }
    return m_Chat;
}

bool CommunicationSession::canGrowIntoRoom() const
{
    auto* chat = qobject_cast<XmppChat*>(m_Chat);
    return chat && !chat->isRoom() && !chat->isGroupChat() && !isGroup() && !m_MyRoom
           && !CommsCallTransfer::inProgress(m_Call);
}

XmppChat* CommunicationSession::growIntoRoom(const QString& roomJid)
{
    auto* chat = qobject_cast<XmppChat*>(m_Chat);
    // If becomeRoom() fails, nothing changes and null is returned.
    if (!canGrowIntoRoom() || !chat->becomeRoom(roomJid))
        return nullptr;
    // The room lists its people by their places in it: the party of the
    // one-to-one chat comes back as an occupant (and from the history).
    m_Participants->forget(m_Peer);
    m_Peer = roomJid;
    // The session id and peer now name the room, so lookups by the old one-to-one id no longer
    // find this session.
    m_Id = QStringLiteral("local-room:") + roomJid;
    wireRoomChat(chat, roomJid);
    return chat;
}

XmppChat* CommunicationSession::ensureRoomChat(const QString& roomJid)
{
    // An existing chat is returned as is; the result is null when that chat is no XmppChat.
    if (m_Chat)
        return qobject_cast<XmppChat*>(m_Chat);
    auto* chat = new XmppChat(roomJid, roomJid, nullptr, this);
    m_Chat = chat;
    wireRoomChat(chat, roomJid);
    return chat;
}

void CommunicationSession::wireRoomChat(XmppChat* chat, const QString& roomJid)
{
    QPointer<CommsSessionController> controller = m_Controller;
    QPointer<CommunicationSession> self(this);
    // Room messages and typing go to the room jid, not to the session. A close request from the
    // chat closes the whole session.
    chat->setSender([controller, self, roomJid](const QString& text) {
        if (controller && self)
            controller->chatsController()->sendRoomMessage(roomJid, text);
    });
    chat->setTypingSender([controller, roomJid](bool typing) {
        if (controller)
            controller->chatsController()->sendRoomTyping(roomJid, typing);
    });
    connect(chat, &XmppChat::closeRequested, this, [self] {
        if (self)
            self->close();
    });
}

void CommunicationSession::closeChat()
{
    // During a call the chat is put away, not ended: the other party's
    // messages still land in it and are counted until the user opens it
    // again; it ends with the call.
    if (m_Call && m_Call->getCallState() != MediaEngine::CallBasePtr::NotInACall) {
        if (chatActive())
            setChatActive(false);
        return;
    }
    close();
}

void CommunicationSession::parkCall(const QString& extension)
{
    // The session id is passed so that the parking is tied to this session.
    CallParking::park(m_Call, extension, m_Id);
}

void CommunicationSession::setMyRoomSession(bool myRoom, bool own)
{
    if (myRoom == m_MyRoom && own == m_OwnMyRoom)
        return;
    m_MyRoom = myRoom;
    m_OwnMyRoom = own;
    emit myRoomChanged();
}

void CommunicationSession::setSecurityClassificationsEnabled(bool chat, bool call)
{
    if (chat == m_ChatClassifications && call == m_CallClassifications)
        return;
    m_ChatClassifications = chat;
    m_CallClassifications = call;
    emit securityClassificationsChanged();
}

void CommunicationSession::setChatSecurityClassification(const QString& name)
{
    if (name == m_ChatClassification)
        return;
    m_ChatClassification = name;
    emit chatSecurityClassificationChanged();
}

void CommunicationSession::setCurrentCallSecurityClassification(const QString& name)
{
    // Classification is forwarded to the call or the chats controller; the session keeps no local
    // value for it.
    if (m_Call)
        m_Call->classify(name);
}

void CommunicationSession::setCurrentChatSecurityClassification(const QString& name)
{
    if (m_Controller && m_Controller->chatsController())
        m_Controller->chatsController()->classify(this, name);
}

QObject* CommunicationSession::participantsObject() const
{
    return m_Participants;
}

void CommunicationSession::setChatActive(bool active)
{
    if (active == chatActive())
        return;
    // A running chat is folded away or shown again; it does not end.
    if (m_State & ChatMedia) {
        m_ChatFolded = !active;
        emit stateChanged();
        emit chatActiveChanged();
        return;
    }
    // With no running chat, a request to hide it is ignored. A request to show it creates or
    // reuses the chat, keeping its object id, marks it accepted and sets ChatMedia; setState()
    // then clears the fold.
    if (!active)
        return;
    ensureChat(m_Chat ? m_Chat->objectId() : QString());
    m_ChatAccepted = true;
    setState(m_State | ChatMedia);
}

void CommunicationSession::setMyRoomConfNumberDefined(bool defined)
{
    if (defined == m_MyRoomConfNumber)
        return;
    m_MyRoomConfNumber = defined;
    emit myRoomChanged();
}

void CommunicationSession::setSessionOwner(bool owner)
{
    if (owner == m_SessionOwner)
        return;
    m_SessionOwner = owner;
    emit sessionOwnerChanged();
}

void CommunicationSession::setCallRecordingMode(int mode)
{
    if (mode == m_RecordingMode)
        return;
    m_RecordingMode = mode;
    emit callRecordingModeChanged();
}

void CommunicationSession::handleNewGuestRequestAccepted(const QString& jid)
{
    LOG_INFO() << "Session " << m_Id << ": guest " << jid << " admitted";
    // The jid is reported as admitted (true) here and as rejected (false) by the sibling handler.
    emit guestRequestAnswered(jid, true);
}

void CommunicationSession::handleNewGuestRequestRejected(const QString& jid)
{
    LOG_INFO() << "Session " << m_Id << ": guest " << jid << " turned away";
    emit guestRequestAnswered(jid, false);
}

QObject* CommunicationSession::contactObject() const
{
    // Null when the session has no contact.
    return m_Contact ? m_Contact.data() : nullptr;
}

} // namespace Controllers
} // namespace Vyx
