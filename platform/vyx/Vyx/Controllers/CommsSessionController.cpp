/*
 * Keeps the communication sessions of the calls area and routes work between them, the back end
 * and helper controllers. Events of the area go to CommsCallEvents, which finds or makes sessions
 * through sessionFor. Chats go through XmppChatController, and contact-based starts go through
 * ContactCommsStarter. Call requests (place, consult, transfer, invite) go through
 * AreaController's request, with a reply handler that logs a failure or signals it. sessionFor
 * appends sessions to m_Sessions. removeSession takes them out, drops their call from the call
 * controller and deletes them later. Most methods ignore a session pointer that is not in the
 * list.
 */
#include "CommsSessionController.h"

#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Controllers/SecurityClassificationController.h>

#include <QAction>
#include <QUuid>
#include <Vyx/Utils/Jid.h>

#include <Vyx/Actions/ActionData.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Controllers/ContactCommsStarter.h>
#include <Vyx/Controllers/ExecutiveHandler.h>
#include <Vyx/Controllers/SupplementaryServicesController.h>
#include <Vyx/Dapi/DapiCallback.h>

#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Webcollab/ShareController.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SessionOffers.h>

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Backend/Vocabulary/Chats.h>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace Vyx {
namespace Controllers {

CommsSessionController::CommsSessionController(Sessions::SessionManagerBase* session,
                                               Vyx::Utils::SharedPointer<Contacts::Contacts> contacts, QObject* parent)
    : Backend::AreaController(CallsWords::Area, parent)
    , m_Session(session)
    , m_Contacts(contacts)
    , m_Chats(new XmppChatController(this))
    , m_Share(new Webcollab::ShareController(this, this))
    , m_CallController(new MediaEngine::CallControllerBase(this))
    , m_Dapi(new Dapi::DapiCallback(this))
    , m_Executive(new ExecutiveHandler(this))
    , m_Services(new SupplementaryServicesController(this))
    , m_Starter(new ContactCommsStarter(this, session))
    , m_CallEvents(new CommsCallEvents(this, session))
{
    // Registering these types by name lets them travel through queued signal connections and
    // QVariant values.
    qRegisterMetaType<Vyx::Controllers::CommunicationSession*>("Vyx::Controllers::CommunicationSession*");
    qRegisterMetaType<Vyx::MediaEngine::Call>("Vyx::MediaEngine::Call");
    // Re-emitted as the controller's own signal, so listeners never need to reach CommsCallEvents
    // directly.
    connect(m_CallEvents, &CommsCallEvents::parkedCallsChanged, this, &CommsSessionController::parkedCallsChanged);
}

CommsSessionController::~CommsSessionController()
{
    // Signing out ends every call still going (a ringing one stops ringing).
    for (CommunicationSession* session : qAsConst(m_Sessions)) {
        const MediaEngine::Call call = session->getCall();
        // Calls already in NotInACall are left alone, so an ended call gets no second end reason.
        if (call && call->getCallState() != MediaEngine::CallBasePtr::NotInACall)
            call->setEnded(CallsWords::Value::SignedOut);
    }
}

CommunicationSession* CommsSessionController::findSession(const QString& id) const
{
    // Linear search by id; the first match wins, and null means no session has that id.
    for (CommunicationSession* session : m_Sessions) {
        if (session->getId() == id)
            return session;
    }
    return nullptr;
}

CommunicationSession* CommsSessionController::getSession(const MediaEngine::Call& call) const
{
    if (!call)
        return nullptr;
    // Matches by the call handle itself, not by the call's object id.
    for (CommunicationSession* session : m_Sessions) {
        if (session->getCall() == call)
            return session;
    }
    return nullptr;
}

CommunicationSession* CommsSessionController::sessionFor(const QString& id, const QString& peer, bool incoming,
                                                         int recordingMode)
{
    if (CommunicationSession* session = findSession(id))
        return session;
    // A chat the user opened before writing has a session of its own until
    // the service names it: the service's session is that one.
    if (CommunicationSession* opened = findSession(QStringLiteral("local-chat:") + peer)) {
        // After the rename, the local-chat: id matches nothing, so a later chat opened with this
        // peer gets a fresh session.
        opened->setId(id);
        return opened;
    }
    Contacts::ContactPtr contact;
    // The display name falls back to the raw peer address when no contact is found or the contact
    // has no display name.
    QString name = peer;
    // A room is no contact: its session goes by the room's address.
    if (m_Contacts && !id.startsWith(QLatin1String("local-room:"))) {
        contact = m_Contacts->getContactByAddress(peer, true, true);
        if (contact && !contact->getDisplayName().isEmpty())
            name = contact->getDisplayName();
    }
    auto* session = new CommunicationSession(id, peer, name, incoming, contact, this);
    // The recording mode and classification flags are set before sessionCreated is emitted, so
    // listeners already see them. Without a session manager, the classification flags keep the
    // session's defaults.
    session->setCallRecordingMode(recordingMode);
    if (const SecurityClassificationController* classes
        = m_Session ? m_Session->securityClassificationController() : nullptr)
        session->setSecurityClassificationsEnabled(classes->chatClassificationsEnabled(),
                                                   classes->callClassificationsEnabled());
    // Appended last, so findSession and the other lookups cannot see a half-set session.
    m_Sessions.append(session);
    LOG_INFO() << "CommsSessionController: session " << id << (incoming ? " from " : " to ") << peer;
    emit sessionCreated(session, incoming);
    return session;
}

void CommsSessionController::handleEvent(const Backend::Event& event)
{
    m_CallEvents->handle(event);
}

// A one-to-one session with the contact is returned at once. Otherwise the result is the first
// group session carrying that contact, or null.
CommunicationSession* CommsSessionController::getSession(int contactId) const
{
    CommunicationSession* found = nullptr;
    for (CommunicationSession* session : m_Sessions) {
        const Contacts::ContactPtr contact = session->getContact();
        if (!contact || contact->getId() != contactId)
            continue;
        if (!session->isGroup())
            return session;
        if (!found)
            found = session;
    }
    return found;
}

void CommsSessionController::consult(CommunicationSession* session, const QString& to, bool video)
{
    if (!session || !session->getCall())
        return;
    // The call id is copied now, so the reply handler never touches the session, which may be
    // closed by the time the answer comes.
    const QString callId = session->getCall()->objectId();
    request(CallsWords::Verb::Consult, callId, {{CallsWords::Field::To, to}, {CallsWords::Field::Video, video}},
            [callId](const Backend::Reply& reply) {
                if (!reply.success)
                    LOG_WARNING() << "CommsSessionController: no consultation beside " << callId << ": " << reply.error;
            });
}

void CommsSessionController::transferToThis(const MediaEngine::Call& first, const MediaEngine::Call& second)
{
    if (!first || !second)
        return;
    const QString callId = first->objectId();
    // The request targets the first call's id and names the consultation call in the Consultation
    // field. A refusal is only logged.
    request(CallsWords::Verb::TransferToThis, callId, {{CallsWords::Field::Consultation, second->objectId()}},
            [callId](const Backend::Reply& reply) {
                if (!reply.success)
                    LOG_WARNING() << "CommsSessionController: the transfer of " << callId
                                  << " was refused: " << reply.error;
            });
}

void CommsSessionController::invite(CommunicationSession* session, const QVariantList& contactIds,
                                    const QStringList& numbers)
{
    if (!session)
        return;
    const QString id = session->getId();
    // QPointer guards the reply: if the controller is destroyed before the answer, the failure is
    // still logged but no signal is emitted.
    QPointer<CommsSessionController> self(this);
    QVariantMap arguments{{CallsWords::Field::Contacts, contactIds}};
    // Numbers are sent only when there are some, so an invite of contacts alone carries no empty
    // Numbers field.
    if (!numbers.isEmpty())
        arguments.insert(CallsWords::Field::Numbers, numbers);
    request(CallsWords::Verb::Invite, id, arguments, [self, id](const Backend::Reply& reply) {
        if (reply.success)
            return;
        LOG_WARNING() << "CommsSessionController: nobody added to session " << id << ": " << reply.error;
        // Only the group-limit error reaches the user, together with the service's Max value (0
        // when the field is missing, through toInt).
        if (self && reply.error == CallsWords::Value::GroupLimit)
            emit self->groupCommunicationError(reply.data.value(CallsWords::Field::Max).toInt(), true);
    });
}

void CommsSessionController::growChat(CommunicationSession* session, const QVariantList& contactIds)
{
    // Requires a session held by this controller that may grow into a room, and a contacts manager
    // to turn ids into addresses.
    if (!session || !m_Sessions.contains(session) || !session->canGrowIntoRoom() || !m_Contacts)
        return;
    // The room asks accounts in by their XMPP addresses.
    const QString peer = Vyx::Utils::Jid::fromAddress(session->getPeerAddress());
    // The current peer comes first. Contacts without a chat address and duplicates are skipped, so
    // every JID appears once.
    QStringList jids{peer};
    for (const QVariant& id : contactIds) {
        const QString address
            = Vyx::Utils::Jid::fromAddress(addressOf(m_Contacts->getContact(id.toInt()), Contacts::Properties::Sip));
        if (address.isEmpty()) {
            LOG_WARNING() << "CommsSessionController: contact " << id.toInt() << " has no chat address; not invited";
            continue;
        }
        if (!jids.contains(address))
            jids.append(address);
    }
    // Fewer than two JIDs means nobody was added beyond the current peer.
    if (peer.isEmpty() || jids.size() < 2) {
        LOG_INFO() << "CommsSessionController: nobody new to add to the chat with " << session->getPeerAddress();
        return;
    }
    const QString domain = peer.section(QLatin1Char('@'), 1).section(QLatin1Char('/'), 0, 0);
    if (domain.isEmpty()) {
        LOG_WARNING() << "CommsSessionController: the chat's party has no domain; the chat stays one-to-one";
        return;
    }
    const QString room = QStringLiteral("groupchat-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                         + QStringLiteral("@conference.") + domain;
    m_Chats->growIntoGroupChat(session, room, jids);
}

bool CommsSessionController::sendFile(CommunicationSession* session, const QString& path, QString* reason)
{
    // Without a session manager there is no file transfer controller. In that case, or with a null
    // session, reason (when given) is set and false is returned.
    Controllers::FileTransferController* files = m_Session ? m_Session->fileTransferController() : nullptr;
    if (!session || !files) {
        if (reason)
            *reason = QStringLiteral("not signed in");
        return false;
    }
    return files->sendFile(session->getPeerAddress(), path, reason);
}

void CommsSessionController::createCall(const QString& address, bool video)
{
    const QString to = address.trimmed();
    // A blank address or a missing back-end channel fails at once, and the failure is signalled
    // with the trimmed address.
    if (to.isEmpty() || !channel()) {
        emit callFailed(to, QStringLiteral("no address"));
        return;
    }
    QVariantMap arguments{{CallsWords::Field::To, to}, {CallsWords::Field::Video, video}};
    // Placed as the executive the user chose, when that is still one of
    // the user's executives.
    const QString executive = executiveCallAddress();
    if (!executive.isEmpty())
        arguments.insert(CallsWords::Field::Executive, executive);
    QPointer<CommsSessionController> self(this);
    // Shared by the reply handler. The QPointer keeps it from emitting on a controller that is
    // already gone.
    const auto failed = [self, to](const QString& error) {
        LOG_WARNING() << "CommsSessionController: call to " << to << " not placed: " << error;
        if (self)
            emit self->callFailed(to, error);
    };
    // placeAfterHolding runs the lambda later, so the controller is checked again through self
    // before the Place request is sent. The request has no object id because the call does not
    // exist yet.
    m_Starter->placeAfterHolding(to, [self, arguments, failed] {
        if (self)
            self->request(CallsWords::Verb::Place, QString(), arguments, [failed](const Backend::Reply& reply) {
                if (!reply.success)
                    failed(reply.error);
            });
    });
}

void CommsSessionController::createChat(const QString& address, const QString& text)
{
    m_Chats->createChat(address, text);
}

void CommsSessionController::sendChatMessage(CommunicationSession* session, const QString& text)
{
    m_Chats->sendMessage(session, text);
}

bool CommsSessionController::offersSharing() const
{
    // A temporary SessionOffers over the session manager answers each time; nothing is cached.
    return Sessions::SessionOffers(m_Session).isSharingAvailable();
}

void CommsSessionController::activateSession(CommunicationSession* session)
{
    // Emitted only for sessions in the list, so a stale pointer held by a window is ignored.
    if (session && m_Sessions.contains(session))
        emit sessionReady(session);
}

void CommsSessionController::updateSession(CommunicationSession* session)
{
    if (session && m_Sessions.contains(session))
        emit sessionModified(session);
}

void CommsSessionController::closeSession(CommunicationSession* session)
{
    if (!session || !m_Sessions.contains(session))
        return;
    // Closing ends the communication: the user's share goes with it (the
    // others stop viewing it), and a viewed share is left.
    session->closeWebcollab();
    // Only a call in a state other than NotInACall is closed. Only a chat with an object id is
    // closed through the chat controller.
    if (session->getCall() && session->getCall()->getCallState() != MediaEngine::CallBasePtr::NotInACall)
        session->getCall()->close();
    if (session->getChat() && !session->getChat()->objectId().isEmpty())
        m_Chats->closeChat(session->getChat()->objectId());
    removeSession(session);
}

void CommsSessionController::removeSession(CommunicationSession* session)
{
    // removeOne fails for an unknown or already removed session, and the method then returns at
    // once, so removing twice emits nothing.
    if (!m_Sessions.removeOne(session))
        return;
    LOG_INFO() << "CommsSessionController: session " << session->getId() << " removed";
    // Its call goes with it: no window reaches it any more, and a call left
    // behind would count as in progress and be held before every new call.
    if (const MediaEngine::Call call = session->getCall())
        m_CallController->removeCall(call.get());
    emit sessionRemoved(session);
    // deleteLater keeps the pointer valid while sessionRemoved listeners run during this event.
    session->deleteLater();
}

QString CommsSessionController::addressOf(const Contacts::ContactPtr& contact, Contacts::Properties::Key key) const
{
    if (!contact)
        return QString();
    // Falls back to the SIP property when the requested one is empty. With key Sip, the same
    // property is simply read twice.
    QString address = contact->getProperty(key).toString();
    if (address.isEmpty())
        address = contact->getProperty(Contacts::Properties::Sip).toString();
    return address;
}

void CommsSessionController::createCall(const QList<Vyx::Contacts::ContactPtr>& contacts,
                                        Vyx::Contacts::Properties::Key key, Vyx::Actions::Action::Id action)
{
    // Contacts without a usable address are collected by display name (an empty name for a null
    // contact) and reported together once. The others are called one by one.
    QStringList failed;
    for (const Contacts::ContactPtr& contact : contacts) {
        const QString address = addressOf(contact, key);
        if (address.isEmpty()) {
            failed.append(contact ? contact->getDisplayName() : QString());
            continue;
        }
        // Only the VideoCall action asks for video; any other action id places an audio call.
        createCall(address, action == Actions::Action::VideoCall);
    }
    if (!failed.isEmpty())
        emit failedToAddContacts(failed);
}

void CommsSessionController::createChat(const QList<Vyx::Contacts::ContactPtr>& contacts)
{
    // Nobody named: a new chat room of the user's own, configured before
    // anyone enters it (the room's configuration form follows).
    if (contacts.isEmpty()) {
        // section('@', 1) keeps everything after the first @ of the user name. A user name without
        // @ gives an empty domain, and no room is made.
        const QString domain = m_Session ? m_Session->getUsername().section(QLatin1Char('@'), 1) : QString();
        if (domain.isEmpty() || !m_Chats) {
            LOG_WARNING() << "CommsSessionController: no account domain for a new chat room";
            return;
        }
        // Only the first group of the UUID is used, giving a room such as
        // room-xxxxxxxx@conference.<domain>.
        const QString room = QStringLiteral("room-")
                             + QUuid::createUuid().toString(QUuid::WithoutBraces).section(QLatin1Char('-'), 0, 0)
                             + QStringLiteral("@conference.") + domain;
        m_Chats->joinRoom(room);
        return;
    }
    for (const Contacts::ContactPtr& contact : contacts) {
        // A contact known by its chat address alone (a roster entry) chats
        // there as well.
        const QString address = ContactCommsStarter::chatAddressOf(contact.data());
        // Contacts with no chat address are skipped silently; nothing is reported for them.
        if (address.isEmpty())
            continue;
        // A chat opens empty: the session is there before the first message.
        const QString id = QStringLiteral("local-chat:") + address;
        CommunicationSession* session = findSession(id);
        if (!session)
            session = sessionFor(id, address, false);
        // ensureChat gets an empty id because the service has not named the chat yet.
        session->ensureChat(QString());
        // ChatMedia is added to the existing state bits rather than replacing them, so a call on
        // the session is kept.
        session->setState(session->getState() | CommunicationSession::ChatMedia);
        // A back end that keeps an archive brings the chat's recent history.
        if (Backend::Channel* channel = m_Session ? m_Session->channel() : nullptr)
            channel->request(Backend::Vocabulary::Chats::Area, Backend::Vocabulary::Chats::Verb::Open, QString(),
                             {{Backend::Vocabulary::Chats::Field::To, Vyx::Utils::Jid::fromAddress(address)}}, this,
                             [address](const Backend::Reply& reply) {
                                 if (!reply.success)
                                     LOG_WARNING() << "CommsSessionController: the history of the chat with "
                                                   << address.left(256) << " was not brought: " << reply.error;
                             });
    }
}

void CommsSessionController::createMyRoomSession(Vyx::Contacts::Const::ContactPtr contact, const QString& text)
{
    Q_UNUSED(contact);
    Q_UNUSED(text);
    // Only logs; the contact and the text are ignored.
    LOG_INFO() << "CommsSessionController: rooms are not offered by the service; request ignored";
}

void CommsSessionController::createMyRoomSession(const QString& call, const QString& chat, const QString& webcollab)
{
    LOG_INFO() << "CommsSessionController: room session requested for chat " << chat << " call " << call << " sharing "
               << webcollab;
    // Listeners hear the request before any check, even when nothing is joined afterwards.
    emit roomSessionRequested(call, chat, webcollab);
    if (!call.isEmpty() || !webcollab.isEmpty())
        LOG_INFO() << "CommsSessionController: the room's call and sharing are not offered by the service; its chat "
                      "only";
    if (chat.isEmpty())
        return;
    // The room's session is its chat room: entered only when the service
    // knows the room (a link never makes one); the window follows the
    // session. A room the service refuses ends its session and says why.
    XmppChat* room = m_Chats->joinRoom(chat, QString(), true);
    if (!room) {
        LOG_WARNING() << "Room link: \"" << chat.left(200) << "\" is no room address; nothing is joined";
        return;
    }
    // A copy cut to 200 characters is captured, so the failure log stays short even for a long
    // link.
    const QString address = chat.left(200);
    // The controller is the connection's context, so the handler stops being called once the
    // controller is destroyed.
    connect(room, &ChatInterface::authorizationFailed, this,
            [address](const QString&, ChatError::ChatRoomJoinError error) {
                LOG_WARNING() << "Room link: the room \"" << address << "\" was refused ("
                              << (error == ChatError::RoomNotFound ? "the service knows no such room"
                                                                   : "the room does not let the user in")
                              << ")";
            });
}

void CommsSessionController::createWebCollabSession(const QStringList& addresses)
{
    // Only logs the number of addresses; nothing is shared.
    LOG_INFO() << "CommsSessionController: screen sharing is not offered by the service; request for "
               << addresses.size() << " addresses ignored";
}

void CommsSessionController::createGroupChat(const QString& roomJid)
{
    // The room is joined with XmppChatController's default arguments; compare the three-argument
    // join used for room links.
    m_Chats->joinRoom(roomJid);
}

void CommsSessionController::handleCommsCustomActions()
{
    // Works only as a slot: called directly, sender() is null and nothing happens.
    const QObject* action = sender();
    if (!action)
        return;
    const QVariant data = action->property("data");
    int kind = data.toInt();
    // A QAction's own data overrides the dynamic data property.
    if (auto* qaction = qobject_cast<const QAction*>(action))
        kind = qaction->data().toInt();
    if (!transferOrJoin(kind, action->property(getOriginatorKey()).toString(),
                        action->property(getDestinationKey()).toString()))
        LOG_WARNING() << "CommsSessionController: custom action " << kind << " without its two sessions; ignored";
}

bool CommsSessionController::transferOrJoin(int kind, const QString& originatorUri, const QString& destinationUri)
{
    auto byUri = [this](const QString& uri) -> CommunicationSession* {
        // Finds the first session whose peer address equals the uri exactly and whose call is
        // still in progress. An empty uri never matches.
        for (CommunicationSession* session : m_Sessions)
            if (!uri.isEmpty() && session->getPeerAddress() == uri && session->getCall()
                && session->getCall()->getCallState() != MediaEngine::CallBasePtr::NotInACall)
                return session;
        return nullptr;
    };
    return handleAction(kind, byUri(originatorUri), byUri(destinationUri));
}

bool CommsSessionController::handleAction(int kind, CommunicationSession* originator, CommunicationSession* destination)
{
    auto live = [this](const CommunicationSession* session) {
        // The const_cast only lets contains take the pointer; the session is not changed.
        return session && m_Sessions.contains(const_cast<CommunicationSession*>(session)) && session->getCall()
               && session->getCall()->getCallState() != MediaEngine::CallBasePtr::NotInACall;
    };
    // Both sides must be distinct sessions in the list, each with a call in progress.
    if (!live(originator) || !live(destination) || originator == destination) {
        LOG_WARNING() << "transfer or conference: a communication without a call in progress";
        return false;
    }
    if (kind == TransferActionData) {
        // The party of this call goes to the other call's party; the other
        // call ends, as the user leaves both.
        originator->getCall()->transfer(destination->getPeerAddress());
        destination->getCall()->close();
        return true;
    }
    if (kind == ConferenceActionData) {
        // The join request goes on the originator's call and carries both session ids.
        originator->getCall()->join(originator->getId(), destination->getId());
        return true;
    }
    // Any other kind returns false, which handleCommsCustomActions logs.
    return false;
}

void CommsSessionController::handleActivateSessionOfCall(Vyx::MediaEngine::Call call)
{
    // Nothing is emitted for a call that no session holds.
    if (CommunicationSession* session = getSession(call))
        emit sessionReady(session);
}

void CommsSessionController::actionTriggered(Vyx::Actions::ActionData& data, Vyx::Actions::Source& source)
{
    // Contact actions are handled entirely by the starter.
    m_Starter->actionTriggered(data, source);
}

void CommsSessionController::sessionActionTriggered(CommunicationSession* session, Vyx::Actions::ActionData& data)
{
    m_Starter->sessionActionTriggered(session, data.getId());
}

void CommsSessionController::startGroupChat(const QList<Vyx::Contacts::ContactPtr>& contacts)
{
    m_Starter->startGroupChat(contacts);
}

} // namespace Controllers
} // namespace Vyx
