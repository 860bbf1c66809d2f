#include "CommsSessionController.h"

#include <QRegularExpression>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Controllers/SecurityClassificationController.h>

#include <QAction>
#include <QUuid>
#include <Vyx/Utils/Jid.h>

#include <cmath>

#include <Vyx/Backend/Keys.h>
#include <Vyx/Actions/ActionData.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Controllers/ContactCommsStarter.h>
#include <Vyx/Controllers/ExecutiveHandler.h>
#include <Vyx/Controllers/SupplementaryServicesController.h>
#include <Vyx/Dapi/DapiCallback.h>

#include <Vyx/Controllers/CallParking.h>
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

namespace {} // namespace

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
{
    qRegisterMetaType<Vyx::Controllers::CommunicationSession*>("Vyx::Controllers::CommunicationSession*");
    qRegisterMetaType<Vyx::MediaEngine::Call>("Vyx::MediaEngine::Call");
    // An executive whose contact arrives later gets its row then.
    if (m_Contacts)
        connect(m_Contacts.data(), &Contacts::Contacts::contactsAdded, this,
                &CommsSessionController::resolveExecutives);
}

void CommsSessionController::resolveExecutives()
{
    if (!m_Contacts)
        return;
    QList<int> ids;
    for (const QString& address : qAsConst(m_ExecutiveAddresses)) {
        const Contacts::ContactPtr contact = m_Contacts->getContactByAddress(address, false, false);
        if (contact && contact->getId() != 0 && !ids.contains(contact->getId()))
            ids.append(contact->getId());
    }
    m_Contacts->setExecutives(ids);
}

CommsSessionController::~CommsSessionController()
{
    // Signing out ends every call still going (a ringing one stops ringing).
    for (CommunicationSession* session : qAsConst(m_Sessions)) {
        const MediaEngine::Call call = session->getCall();
        if (call && call->getCallState() != MediaEngine::CallBasePtr::NotInACall)
            call->setEnded(CallsWords::Value::SignedOut);
    }
}

CommunicationSession* CommsSessionController::findSession(const QString& id) const
{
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
        opened->setId(id);
        return opened;
    }
    Contacts::ContactPtr contact;
    QString name = peer;
    // A room is no contact: its session goes by the room's address.
    if (m_Contacts && !id.startsWith(QLatin1String("local-room:"))) {
        contact = m_Contacts->getContactByAddress(peer, true, true);
        if (contact && !contact->getDisplayName().isEmpty())
            name = contact->getDisplayName();
    }
    auto* session = new CommunicationSession(id, peer, name, incoming, contact, this);
    session->setCallRecordingMode(recordingMode);
    if (const SecurityClassificationController* classes
        = m_Session ? m_Session->securityClassificationController() : nullptr)
        session->setSecurityClassificationsEnabled(classes->chatClassificationsEnabled(),
                                                   classes->callClassificationsEnabled());
    m_Sessions.append(session);
    LOG_INFO() << "CommsSessionController: session " << id << (incoming ? " from " : " to ") << peer;
    emit sessionCreated(session, incoming);
    return session;
}

namespace {

// A call's recording mode as the service tells it: exactly 3, 4 or 5;
// anything else (a fraction, a number past the range, text, a list) is none.
int recordingModeOf(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || number != std::floor(number) || number < 3 || number > 5)
        return 0;
    return int(number);
}

} // namespace

void CommsSessionController::handleEvent(const Backend::Event& event)
{
    handleCallEvent(event);
}

void CommsSessionController::handleCallEvent(const Backend::Event& event)
{
    if (event.kind == CallsWords::Event::Services) {
        QStringList services;
        for (const QVariant& item : event.data.value(CallsWords::Field::Services).toList())
            if (!item.toString().isEmpty())
                services.append(item.toString().left(64));
        m_Services->setServices(services);
        return;
    }
    if (event.kind == CallsWords::Event::Executives) {
        m_ExecutiveAddresses.clear();
        for (const QVariant& item : event.data.value(CallsWords::Field::Executives).toList()) {
            const QString address = item.toString().trimmed();
            if (address.isEmpty() || address.size() > 1024)
                LOG_WARNING() << "CommsSessionController: refused executive \"" << address.left(64) << "\"";
            else
                m_ExecutiveAddresses.append(address);
        }
        resolveExecutives();
        return;
    }
    if (event.kind == CallsWords::Event::ParkedCalls) {
        QStringList codes;
        for (const QVariant& item : event.data.value(CallsWords::Field::Extensions).toList()) {
            const QString code = item.toString();
            static const QRegularExpression digits(QStringLiteral("^[0-9]{1,16}$"));
            if (digits.match(code).hasMatch())
                codes.append(code);
            else
                LOG_WARNING() << "CommsSessionController: refused park code \"" << code.left(64) << "\"";
        }
        if (codes != m_ParkedCalls) {
            m_ParkedCalls = codes;
            emit parkedCallsChanged();
        }
        return;
    }
    if (event.kind == CallsWords::Event::DivertedElsewhere) {
        if (m_Session)
            emit m_Session->callDiverted(event.data.value(Backend::Keys::From).toString());
        return;
    }
    if (event.kind == CallsWords::Event::Failure) {
        handleFailure(event);
        return;
    }
    if (event.kind == CallsWords::Event::Dial) {
        createCall(event.data.value(CallsWords::Field::To).toString(),
                   event.data.value(CallsWords::Field::Video).toBool());
        return;
    }
    const QString sessionId = event.data.value(Backend::Keys::Session).toString();
    if (event.kind == CallsWords::Conference::Started || event.kind == CallsWords::Conference::ParticipantChanged
        || event.kind == CallsWords::Conference::ParticipantLeft) {
        if (CommunicationSession* session = findSession(sessionId))
            session->conferenceEvent(event.kind, event.data);
        else
            LOG_WARNING() << "CommsSessionController: conference event for unknown session " << sessionId.left(64)
                          << "; ignored";
        return;
    }
    if (event.kind == CallsWords::Event::Invited) {
        if (CommunicationSession* session = findSession(sessionId)) {
            session->partiesInvited(event.data.value(CallsWords::Field::Parties).toList());
            emit sessionModified(session);
        } else {
            LOG_WARNING() << "CommsSessionController: parties invited into unknown session " << sessionId.left(64)
                          << "; ignored";
        }
        return;
    }
    if (event.kind == CallsWords::Event::Incoming || event.kind == CallsWords::Event::Outgoing) {
        const bool incoming = event.kind == CallsWords::Event::Incoming;
        const QString peer = event.data.value(Backend::Keys::Peer).toString();
        if (sessionId.isEmpty() || peer.isEmpty()) {
            LOG_WARNING() << "CommsSessionController: call " << event.objectId << " without session or party; ignored";
            return;
        }
        // How the service records this call (3 to 5; none otherwise): the
        // session knows it before its window builds its recording entries.
        const int recordingMode = recordingModeOf(event.data.value(CallsWords::Field::Mode));
        CommunicationSession* session = sessionFor(sessionId, peer, incoming, recordingMode);
        session->setCallRecordingMode(recordingMode);
        QPointer<CommsSessionController> self(this);
        MediaEngine::Call call(new MediaEngine::CallBasePtr(
            event.objectId, peer, incoming, event.data.value(CallsWords::Field::Video).toBool(),
            [self](const QString& verb, const QString& callId, const QVariantMap& arguments,
                   const MediaEngine::CallBasePtr::Done& done) {
                if (self)
                    self->requestForCall(verb, callId, arguments, done);
                else if (done)
                    done(false, QStringLiteral("signed out"));
            }));
        const QVariantMap& data = event.data;
        // The other party's address (for an outgoing call, the called one).
        const QString from = incoming ? data.value(Backend::Keys::From, peer).toString() : peer;
        call->setAddresses(from, data.value(CallsWords::Field::Transferred).toString(),
                           data.value(CallsWords::Field::Executive).toString(),
                           data.value(CallsWords::Field::Conference).toString(),
                           data.value(CallsWords::Field::Identities).toStringList());
        call->setRingSuppressed(data.value(CallsWords::Field::Silent).toBool());
        // The own video is what the capturing camera sends.
        QPointer<MediaEngine::IMediaHandlerVideo> cameras = m_CallController->GetMediaHandlerVideo();
        call->setLocalVideoSizeSource([cameras]() { return cameras ? cameras->captureSize() : QSize(); });
        if (incoming)
            call->setOnBehalfOf(data.value(CallsWords::Field::OnBehalfOf).toString().trimmed().left(1024));
        if (const SecurityClassificationController* classes
            = m_Session ? m_Session->securityClassificationController() : nullptr)
            call->setSecurityClassificationSubscribed(classes->isSubscribed());
        if (call->isExecutiveCall() && m_Contacts) {
            const Contacts::ContactPtr executive
                = m_Contacts->getContactByAddress(data.value(CallsWords::Field::Executive).toString(), false, false);
            if (executive)
                m_Executive->setModes(executive->getId(), data.value(CallsWords::Field::NameMode).toString(),
                                      data.value(CallsWords::Field::NumberMode).toString());
        }
        // Call waiting: it rings while another call of the user goes on.
        if (incoming && data.value(CallsWords::Field::Waiting).toBool())
            call->setCallState(MediaEngine::CallBasePtr::WaitingForUs);
        session->setCall(call);
        m_CallController->addCall(call);
        session->setState(session->getState() | CommunicationSession::CallMedia);
        emit session->ringing(call);
        emit sessionModified(session);
        return;
    }
    CommunicationSession* session = findSession(sessionId);
    if (!session || !session->getCall() || session->getCall()->objectId() != event.objectId)
        return;
    MediaEngine::Call call = session->getCall();
    if (event.kind == CallsWords::Event::State) {
        const auto state = MediaEngine::callStateFromService(event.data.value(CallsWords::Field::State).toString(),
                                                             call->isIncoming());
        if (event.data.contains(CallsWords::Field::Conference))
            call->setConferenceUri(event.data.value(CallsWords::Field::Conference).toString());
        const bool answered = state == MediaEngine::CallBasePtr::InACall
                              && (call->getCallState() == MediaEngine::CallBasePtr::Calling
                                  || call->getCallState() == MediaEngine::CallBasePtr::Incoming
                                  || call->getCallState() == MediaEngine::CallBasePtr::WaitingForUs);
        // A consultation call: its session and the first call's are the
        // two sides of a transfer.
        const QString firstCall = event.data.value(CallsWords::Field::ConsultationOf).toString();
        if (!firstCall.isEmpty()) {
            for (CommunicationSession* other : qAsConst(m_Sessions)) {
                if (other != session && other->getCall() && other->getCall()->objectId() == firstCall) {
                    other->setCallTransferAssociatedSession(session, false);
                    session->setCallTransferAssociatedSession(other, true);
                }
            }
        }
        // A waiting call keeps showing as waiting until it is answered.
        if (state == MediaEngine::CallBasePtr::Incoming
            && call->getCallState() == MediaEngine::CallBasePtr::WaitingForUs) {
            emit sessionModified(session);
            return;
        }
        call->setCallState(state);
        if (answered) {
            emit session->opened();
            emit sessionReady(session);
        }
    } else if (event.kind == CallsWords::Event::Muted) {
        const bool on = event.data.value(CallsWords::Field::On).toBool();
        if (event.data.value(CallsWords::Field::Remote).toBool())
            call->setPeerMuted(on);
        else
            call->setMicrophoneMuted(on);
    } else if (event.kind == CallsWords::Event::Video) {
        call->setVideoOn(event.data.value(CallsWords::Field::On).toBool());
    } else if (event.kind == CallsWords::Event::Classification) {
        const QString name = event.data.value(CallsWords::Field::Class).toString().trimmed();
        if (name.isEmpty() || CallsWords::isValidClass(name))
            call->setInCallSecurityClassification(name);
        else
            LOG_WARNING() << "CommsSessionController: refused security class \"" << name.left(64) << "\"";
    } else if (event.kind == CallsWords::Event::BackgroundActive) {
        emit handleBackgroundActivationChange();
        emit session->backgroundActiveChanged();
    } else if (event.kind == CallsWords::Event::Recording) {
        // -1 none, 0 stopped, 1 recording, 2 paused; anything else is no state.
        bool ok = false;
        const double state = event.data.value(CallsWords::Field::State).toDouble(&ok);
        if (ok && state == std::floor(state) && state >= -1 && state <= 2)
            call->setCallRecordingState(int(state));
        else
            LOG_WARNING() << "CommsSessionController: call " << event.objectId.left(64)
                          << " got a recording state that is none of -1 to 2; ignored";
    } else if (event.kind == CallsWords::Event::Transfer) {
        if (event.data.value(CallsWords::Field::Result).toString() == CallsWords::Value::Done) {
            emit session->transferDone();
        } else {
            bool ok = false;
            const int code = event.data.value(CallsWords::Field::Code).toInt(&ok);
            emit session->transferFailed(call, ok ? code : 0);
        }
    } else if (event.kind == CallsWords::Event::Transferred) {
        call->setTransferredTo(event.data.value(CallsWords::Field::To).toString());
        emit callTransferred(session);
    } else if (event.kind == CallsWords::Event::Diverted) {
        // Voice mail took the call: it goes on.
        call->setCallState(MediaEngine::CallBasePtr::InACall);
        emit session->opened();
    } else if (event.kind == CallsWords::Event::Ended) {
        const bool missed = call->isIncoming() && call->getCallState() == MediaEngine::CallBasePtr::Incoming;
        call->setEnded(event.data.value(CallsWords::Field::Reason).toString());
        m_CallController->removeCall(call.get());
        session->setState(session->getState() & ~uint(CommunicationSession::CallMedia));
        emit session->closed();
        if (missed && session->getState() == CommunicationSession::NoMedia)
            removeSession(session);
    }
    if (findSession(sessionId))
        emit sessionModified(session);
}

void CommsSessionController::requestForCall(const QString& verb, const QString& callId, const QVariantMap& arguments,
                                            const MediaEngine::CallBasePtr::Done& done)
{
    Backend::Channel::ReplyHandler onReply;
    if (done)
        onReply = [done](const Backend::Reply& reply) { done(reply.success, CallParking::detailOf(reply)); };
    if (request(verb, callId, arguments, onReply) == 0 && done)
        done(false, QStringLiteral("the link to the service is closed"));
}

void CommsSessionController::handleFailure(const Backend::Event& event)
{
    const QString kind = event.data.value(CallsWords::Field::Kind).toString();
    CommunicationSession* session = findSession(event.data.value(Backend::Keys::Session).toString());
    const MediaEngine::Call call = session ? session->getCall() : MediaEngine::Call();
    if (kind == CallsWords::Value::VideoFailure) {
        emit m_CallController->failedToStartVideo();
    } else if (kind == CallsWords::Value::Emergency) {
        emit emergencyCallNotification();
    } else if (kind == CallsWords::Value::RoomFailure) {
        emit errorJoiningRoom(event.data.value(CallsWords::Field::Name).toString());
    } else if (kind == CallsWords::Value::Transfer) {
        if (session && call)
            emit session->transferFailed(call, event.data.value(CallsWords::Field::Code).toInt());
    } else if (kind == CallsWords::Value::Sip) {
        emit m_CallController->addingParticipantCallToConferenceFailed(
            event.data.value(CallsWords::Field::Code).toInt(),
            event.data.value(CallsWords::Field::Userdata).toString());
    } else if (kind == CallsWords::Value::Dapi) {
        emit m_Dapi->requestDapiCallErrorDialog(
            static_cast<Dapi::DapiCallback::Error>(event.data.value(CallsWords::Field::Code).toInt()));
    } else if (kind == CallsWords::Value::AudioDevice) {
        const int devices = event.data.value(CallsWords::Field::Devices, -1).toInt();
        if (devices < 0)
            emit m_CallController->GetMediaHandlerAudio()->audioDeviceError();
        else
            emit m_CallController->audioDeviceError(
                static_cast<MediaEngine::IMediaHandlerAudio::AvailableAudioDevices>(devices));
    } else if (kind == CallsWords::Value::SampleRate) {
        m_CallController->setSampleRateSupported(false);
        m_CallController->checkAudioSampleRate();
    } else {
        LOG_WARNING() << "CommsSessionController: unknown call failure " << kind << "; ignored";
    }
}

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
    QPointer<CommsSessionController> self(this);
    QVariantMap arguments{{CallsWords::Field::Contacts, contactIds}};
    if (!numbers.isEmpty())
        arguments.insert(CallsWords::Field::Numbers, numbers);
    request(CallsWords::Verb::Invite, id, arguments, [self, id](const Backend::Reply& reply) {
        if (reply.success)
            return;
        LOG_WARNING() << "CommsSessionController: nobody added to session " << id << ": " << reply.error;
        if (self && reply.error == CallsWords::Value::GroupLimit)
            emit self->groupCommunicationError(reply.data.value(CallsWords::Field::Max).toInt(), true);
    });
}

void CommsSessionController::growChat(CommunicationSession* session, const QVariantList& contactIds)
{
    if (!session || !m_Sessions.contains(session) || !session->canGrowIntoRoom() || !m_Contacts)
        return;
    // The room asks accounts in by their XMPP addresses.
    const QString peer = Vyx::Utils::Jid::fromAddress(session->getPeerAddress());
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
    const auto failed = [self, to](const QString& error) {
        LOG_WARNING() << "CommsSessionController: call to " << to << " not placed: " << error;
        if (self)
            emit self->callFailed(to, error);
    };
    m_Starter->placeAfterHolding(to, [self, arguments, failed] {
        if (self)
            self->request(CallsWords::Verb::Place, QString(), arguments, [failed](const Backend::Reply& reply) {
                if (!reply.success)
                    failed(reply.error);
            });
    });
}

QString CommsSessionController::executiveCallAddress() const
{
    const Contacts::IContact* chosen = m_Executive ? m_Executive->getExecutiveCallContact() : nullptr;
    if (!chosen || !m_Contacts)
        return QString();
    for (const QString& address : m_ExecutiveAddresses) {
        const Contacts::ContactPtr contact = m_Contacts->getContactByAddress(address, false, false);
        if (contact && contact->getId() == chosen->getId())
            return address;
    }
    return QString();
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
    return Sessions::SessionOffers(m_Session).isSharingAvailable();
}

void CommsSessionController::activateSession(CommunicationSession* session)
{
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
    if (session->getCall() && session->getCall()->getCallState() != MediaEngine::CallBasePtr::NotInACall)
        session->getCall()->close();
    if (session->getChat() && !session->getChat()->objectId().isEmpty())
        m_Chats->closeChat(session->getChat()->objectId());
    removeSession(session);
}

void CommsSessionController::removeSession(CommunicationSession* session)
{
    if (!m_Sessions.removeOne(session))
        return;
    LOG_INFO() << "CommsSessionController: session " << session->getId() << " removed";
    // Its call goes with it: no window reaches it any more, and a call left
    // behind would count as in progress and be held before every new call.
    if (const MediaEngine::Call call = session->getCall())
        m_CallController->removeCall(call.get());
    emit sessionRemoved(session);
    session->deleteLater();
}

QString CommsSessionController::addressOf(const Contacts::ContactPtr& contact, Contacts::Properties::Key key) const
{
    if (!contact)
        return QString();
    QString address = contact->getProperty(key).toString();
    if (address.isEmpty())
        address = contact->getProperty(Contacts::Properties::Sip).toString();
    return address;
}

void CommsSessionController::createCall(const QList<Vyx::Contacts::ContactPtr>& contacts,
                                        Vyx::Contacts::Properties::Key key, Vyx::Actions::Action::Id action)
{
    QStringList failed;
    for (const Contacts::ContactPtr& contact : contacts) {
        const QString address = addressOf(contact, key);
        if (address.isEmpty()) {
            failed.append(contact ? contact->getDisplayName() : QString());
            continue;
        }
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
        const QString domain = m_Session ? m_Session->getUsername().section(QLatin1Char('@'), 1) : QString();
        if (domain.isEmpty() || !m_Chats) {
            LOG_WARNING() << "CommsSessionController: no account domain for a new chat room";
            return;
        }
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
        if (address.isEmpty())
            continue;
        // A chat opens empty: the session is there before the first message.
        const QString id = QStringLiteral("local-chat:") + address;
        CommunicationSession* session = findSession(id);
        if (!session)
            session = sessionFor(id, address, false);
        session->ensureChat(QString());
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
    LOG_INFO() << "CommsSessionController: rooms are not offered by the service; request ignored";
}

void CommsSessionController::createMyRoomSession(const QString& call, const QString& chat, const QString& webcollab)
{
    LOG_INFO() << "CommsSessionController: room session requested for chat " << chat << " call " << call << " sharing "
               << webcollab;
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
    const QString address = chat.left(200);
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
    LOG_INFO() << "CommsSessionController: screen sharing is not offered by the service; request for "
               << addresses.size() << " addresses ignored";
}

void CommsSessionController::createGroupChat(const QString& roomJid)
{
    m_Chats->joinRoom(roomJid);
}

void CommsSessionController::handleCommsCustomActions()
{
    const QObject* action = sender();
    if (!action)
        return;
    const QVariant data = action->property("data");
    int kind = data.toInt();
    if (auto* qaction = qobject_cast<const QAction*>(action))
        kind = qaction->data().toInt();
    if (!transferOrJoin(kind, action->property(getOriginatorKey()).toString(),
                        action->property(getDestinationKey()).toString()))
        LOG_WARNING() << "CommsSessionController: custom action " << kind << " without its two sessions; ignored";
}

bool CommsSessionController::transferOrJoin(int kind, const QString& originatorUri, const QString& destinationUri)
{
    auto byUri = [this](const QString& uri) -> CommunicationSession* {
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
        return session && m_Sessions.contains(const_cast<CommunicationSession*>(session)) && session->getCall()
               && session->getCall()->getCallState() != MediaEngine::CallBasePtr::NotInACall;
    };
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
        originator->getCall()->join(originator->getId(), destination->getId());
        return true;
    }
    return false;
}

void CommsSessionController::handleActivateSessionOfCall(Vyx::MediaEngine::Call call)
{
    if (CommunicationSession* session = getSession(call))
        emit sessionReady(session);
}

void CommsSessionController::actionTriggered(Vyx::Actions::ActionData& data, Vyx::Actions::Source& source)
{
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
