/*
 * Turns call events from the service into changes on the session controller, its sessions and
 * their calls. handle() picks a path by the event kind. Account-wide kinds (services, executives,
 * parked calls, failures and dial requests) need no session. Conference and invitation events go
 * to the session the event names. A call start builds a call object and attaches it to a session,
 * and every other kind applies only to the call a session holds now. The object keeps its own
 * executive addresses and parked-call codes, and it turns the addresses into contact ids whenever
 * the addresses or the contacts change.
 */
#include "CommsCallEvents.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CallParking.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/ExecutiveHandler.h>
#include <Vyx/Controllers/SecurityClassificationController.h>
#include <Vyx/Controllers/SupplementaryServicesController.h>
#include <Vyx/Dapi/DapiCallback.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <Hyl/Core/Logging/Log.h>

#include <QRegularExpression>

#include <cmath>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace Vyx {
namespace Controllers {

namespace {

// A call's recording mode as the service tells it: exactly 3, 4 or 5;
// anything else (a fraction, a number past the range, text, a list) is none.
int recordingModeOf(const QVariant& value)
{
    // For example, 4 or 4.0 gives 4; 4.5 fails the floor test, 2 and 6 fail the range, and a value
    // that cannot convert leaves ok false, so all of these give 0.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || number != std::floor(number) || number < 3 || number > 5)
        return 0;
    return int(number);
}

} // namespace

// The controller is the parent, so this object does not outlive it.
CommsCallEvents::CommsCallEvents(CommsSessionController* sessions, Sessions::SessionManagerBase* session)
    : QObject(sessions)
    , m_Sessions(sessions)
    , m_Session(session)
{
    // An executive whose contact arrives later gets its row then.
    if (Contacts::Contacts* contacts = sessions->contactsManager())
        connect(contacts, &Contacts::Contacts::contactsAdded, this, &CommsCallEvents::resolveExecutives);
}

void CommsCallEvents::handle(const Backend::Event& event)
{
    // Empty service names are dropped and each kept name is cut to 64 characters; the result
    // replaces the whole list of supplementary services.
    if (event.kind == CallsWords::Event::Services) {
        QStringList services;
        for (const QVariant& item : event.data.value(CallsWords::Field::Services).toList())
            if (!item.toString().isEmpty())
                services.append(item.toString().left(64));
        m_Sessions->supplementaryServices()->setServices(services);
        return;
    }
    if (event.kind == CallsWords::Event::Executives) {
        setExecutives(event.data.value(CallsWords::Field::Executives).toList());
        return;
    }
    if (event.kind == CallsWords::Event::ParkedCalls) {
        setParkedCalls(event.data.value(CallsWords::Field::Extensions).toList());
        return;
    }
    // Without a session manager the diversion is dropped without a log.
    if (event.kind == CallsWords::Event::DivertedElsewhere) {
        if (m_Session)
            emit m_Session->callDiverted(event.data.value(Backend::Keys::From).toString());
        return;
    }
    if (event.kind == CallsWords::Event::Failure) {
        handleFailure(event);
        return;
    }
    // A dial request asks the controller to place a call to the given address, with video when the
    // flag is set.
    if (event.kind == CallsWords::Event::Dial) {
        m_Sessions->createCall(event.data.value(CallsWords::Field::To).toString(),
                               event.data.value(CallsWords::Field::Video).toBool());
        return;
    }
    // The session id is read only after the kinds that need no session; an absent id becomes an
    // empty string and is looked up as is.
    const QString sessionId = event.data.value(Backend::Keys::Session).toString();
    // Conference events go unchanged to the named session; for an unknown session only a warning
    // is logged, with the id cut to 64 characters.
    if (event.kind == CallsWords::Conference::Started || event.kind == CallsWords::Conference::ParticipantChanged
        || event.kind == CallsWords::Conference::ParticipantLeft) {
        if (CommunicationSession* session = m_Sessions->findSession(sessionId))
            session->conferenceEvent(event.kind, event.data);
        else
            LOG_WARNING() << "CommsSessionController: conference event for unknown session " << sessionId.left(64)
                          << "; ignored";
        return;
    }
    if (event.kind == CallsWords::Event::Invited) {
        if (CommunicationSession* session = m_Sessions->findSession(sessionId)) {
            session->partiesInvited(event.data.value(CallsWords::Field::Parties).toList());
            // Once the parties are added, the controller announces the session as modified.
            emit m_Sessions->sessionModified(session);
        } else {
            LOG_WARNING() << "CommsSessionController: parties invited into unknown session " << sessionId.left(64)
                          << "; ignored";
        }
        return;
    }
    // Both directions go through callStarted, which takes the direction from the kind.
    if (event.kind == CallsWords::Event::Incoming || event.kind == CallsWords::Event::Outgoing) {
        callStarted(event, sessionId);
        return;
    }
    // Anything else is about the call a session has now.
    CommunicationSession* session = m_Sessions->findSession(sessionId);
    // The event's object id must match the session's present call; an event for a call the session
    // no longer holds, or for a session without a call, is dropped.
    if (session && session->getCall() && session->getCall()->objectId() == event.objectId)
        callChanged(session, event);
}

void CommsCallEvents::setExecutives(const QVariantList& addresses)
{
    // Each event replaces the whole list.
    m_ExecutiveAddresses.clear();
    for (const QVariant& item : addresses) {
        // Addresses are trimmed; an empty one, or one over 1,024 characters, is logged by its
        // first 64 characters and skipped.
        const QString address = item.toString().trimmed();
        if (address.isEmpty() || address.size() > 1024)
            LOG_WARNING() << "CommsSessionController: refused executive \"" << address.left(64) << "\"";
        else
            m_ExecutiveAddresses.append(address);
    }
    resolveExecutives();
}

void CommsCallEvents::resolveExecutives()
{
    // Without a contacts manager nothing is resolved; the contactsAdded connection made in the
    // constructor runs this again when contacts arrive.
    Contacts::Contacts* contacts = m_Sessions->contactsManager();
    if (!contacts)
        return;
    // For example, three addresses where two belong to contact 7 and one has no contact give [7].
    // Missing contacts and id 0 are skipped, and no id is added twice. The result replaces the
    // executives in the contacts manager.
    QList<int> ids;
    for (const QString& address : qAsConst(m_ExecutiveAddresses)) {
        const Contacts::ContactPtr contact = contacts->getContactByAddress(address, false, false);
        if (contact && contact->getId() != 0 && !ids.contains(contact->getId()))
            ids.append(contact->getId());
    }
    contacts->setExecutives(ids);
}

QString CommsCallEvents::executiveCallAddress() const
{
    // Returns the first stored address whose contact has the id of the executive the handler chose
    // for the call; it is empty when there is no handler, no choice, no contacts manager or no
    // match.
    const ExecutiveHandler* executives = m_Sessions->executiveHandler();
    const Contacts::IContact* chosen = executives ? executives->getExecutiveCallContact() : nullptr;
    Contacts::Contacts* contacts = m_Sessions->contactsManager();
    if (!chosen || !contacts)
        return QString();
    for (const QString& address : m_ExecutiveAddresses) {
        const Contacts::ContactPtr contact = contacts->getContactByAddress(address, false, false);
        if (contact && contact->getId() == chosen->getId())
            return address;
    }
    return QString();
}

void CommsCallEvents::setParkedCalls(const QVariantList& extensions)
{
    QStringList codes;
    for (const QVariant& item : extensions) {
        const QString code = item.toString();
        // Only 1 to 16 ASCII digits pass: "0123" is kept, while "12a", an empty code and a
        // 17-digit code are logged and dropped; the expression is static, so it is built once.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,16}$"));
        if (digits.match(code).hasMatch())
            codes.append(code);
        else
            LOG_WARNING() << "CommsSessionController: refused park code \"" << code.left(64) << "\"";
    }
    // parkedCallsChanged fires only when the accepted list differs from the stored one, order
    // included.
    if (codes != m_ParkedCalls) {
        m_ParkedCalls = codes;
        emit parkedCallsChanged();
    }
}

void CommsCallEvents::callStarted(const Backend::Event& event, const QString& sessionId)
{
    const bool incoming = event.kind == CallsWords::Event::Incoming;
    const QString peer = event.data.value(Backend::Keys::Peer).toString();
    // Both values are needed: the session is found or created by them, and the peer is the call's
    // party.
    if (sessionId.isEmpty() || peer.isEmpty()) {
        LOG_WARNING() << "CommsSessionController: call " << event.objectId << " without session or party; ignored";
        return;
    }
    // How the service records this call (3 to 5; none otherwise): the
    // session knows it before its window builds its recording entries.
    const int recordingMode = recordingModeOf(event.data.value(CallsWords::Field::Mode));
    // The mode goes to sessionFor, which may create the session, and is then set on the session
    // whether it was found or created.
    CommunicationSession* session = m_Sessions->sessionFor(sessionId, peer, incoming, recordingMode);
    session->setCallRecordingMode(recordingMode);
    // The call's requests go through the controller while it lives.
    QPointer<CommsSessionController> self(m_Sessions);
    MediaEngine::Call call(new MediaEngine::CallBasePtr(
        event.objectId, peer, incoming, event.data.value(CallsWords::Field::Video).toBool(),
        [self](const QString& verb, const QString& callId, const QVariantMap& arguments,
               const MediaEngine::CallBasePtr::Done& done) {
            // When the controller is gone and the request has no done callback, the request is
            // dropped without a word.
            if (self)
                requestForCall(self, verb, callId, arguments, done);
            else if (done)
                done(false, QStringLiteral("signed out"));
        }));
    const QVariantMap& data = event.data;
    // The other party's address (for an outgoing call, the called one).
    const QString from = incoming ? data.value(Backend::Keys::From, peer).toString() : peer;
    // The transferred, executive and conference addresses and the identities are taken as the
    // service sends them; an absent field gives an empty value.
    call->setAddresses(from, data.value(CallsWords::Field::Transferred).toString(),
                       data.value(CallsWords::Field::Executive).toString(),
                       data.value(CallsWords::Field::Conference).toString(),
                       data.value(CallsWords::Field::Identities).toStringList());
    call->setRingSuppressed(data.value(CallsWords::Field::Silent).toBool());
    MediaEngine::CallControllerBase* calls = m_Sessions->callController();
    // The own video is what the capturing camera sends.
    QPointer<MediaEngine::IMediaHandlerVideo> cameras = calls->GetMediaHandlerVideo();
    // Both camera lambdas hold the video handler by QPointer; once it is gone they return an empty
    // size or an empty name.
    call->setLocalVideoSizeSource([cameras]() { return cameras ? cameras->captureSize() : QSize(); });
    // A back end that draws the video itself captures from the chosen camera.
    call->setVideoDrawnByBackEnd(data.value(CallsWords::Field::VideoWindows).toBool());
    call->setCameraSource([cameras]() { return cameras ? cameras->currentCamera().name() : QByteArray(); });
    if (incoming)
        call->setOnBehalfOf(data.value(CallsWords::Field::OnBehalfOf).toString().trimmed().left(1024));
    // Without a session manager or a classification controller, the call keeps its default
    // subscription flag.
    if (const SecurityClassificationController* classes
        = m_Session ? m_Session->securityClassificationController() : nullptr)
        call->setSecurityClassificationSubscribed(classes->isSubscribed());
    Contacts::Contacts* contacts = m_Sessions->contactsManager();
    // For an executive call whose executive is a known contact, the handler stores the event's
    // name and number modes under that contact's id; an unknown executive changes nothing.
    if (call->isExecutiveCall() && contacts) {
        const Contacts::ContactPtr executive
            = contacts->getContactByAddress(data.value(CallsWords::Field::Executive).toString(), false, false);
        if (executive)
            m_Sessions->executiveHandler()->setModes(executive->getId(),
                                                     data.value(CallsWords::Field::NameMode).toString(),
                                                     data.value(CallsWords::Field::NumberMode).toString());
    }
    // Call waiting: it rings while another call of the user goes on.
    if (incoming && data.value(CallsWords::Field::Waiting).toBool())
        call->setCallState(MediaEngine::CallBasePtr::WaitingForUs);
    // By the time ringing and sessionModified are emitted, the call is on the session and
    // registered with the call controller, and the session carries the CallMedia bit.
    session->setCall(call);
    calls->addCall(call);
    session->setState(session->getState() | CommunicationSession::CallMedia);
    emit session->ringing(call);
    emit m_Sessions->sessionModified(session);
}

void CommsCallEvents::callChanged(CommunicationSession* session, const Backend::Event& event)
{
    // The id is copied first because the Ended branch may take the session out of the controller;
    // the final lookup uses this copy.
    const QString sessionId = session->getId();
    MediaEngine::Call call = session->getCall();
    if (event.kind == CallsWords::Event::State) {
        const auto state = MediaEngine::callStateFromService(event.data.value(CallsWords::Field::State).toString(),
                                                             call->isIncoming());
        // The conference address changes only when the event carries the field, so a missing field
        // keeps the old one.
        if (event.data.contains(CallsWords::Field::Conference))
            call->setConferenceUri(event.data.value(CallsWords::Field::Conference).toString());
        // answered is judged against the state before it is replaced. A move into InACall from
        // Calling, Incoming or WaitingForUs counts, but a repeated InACall does not, so opened and
        // sessionReady fire once for each answer.
        const bool answered = state == MediaEngine::CallBasePtr::InACall
                              && (call->getCallState() == MediaEngine::CallBasePtr::Calling
                                  || call->getCallState() == MediaEngine::CallBasePtr::Incoming
                                  || call->getCallState() == MediaEngine::CallBasePtr::WaitingForUs);
        // A consultation call: its session and the first call's are the
        // two sides of a transfer.
        const QString firstCall = event.data.value(CallsWords::Field::ConsultationOf).toString();
        // Each other session whose present call has the named id is linked both ways: that session
        // gets this one with false, and this session gets it with true.
        if (!firstCall.isEmpty()) {
            for (CommunicationSession* other : m_Sessions->getSessions()) {
                if (other != session && other->getCall() && other->getCall()->objectId() == firstCall) {
                    other->setCallTransferAssociatedSession(session, false);
                    session->setCallTransferAssociatedSession(other, true);
                }
            }
        }
        // A waiting call keeps showing as waiting until it is answered.
        if (state == MediaEngine::CallBasePtr::Incoming
            && call->getCallState() == MediaEngine::CallBasePtr::WaitingForUs) {
            // Returning here skips the state change and the final sessionModified, so the session
            // is announced once.
            emit m_Sessions->sessionModified(session);
            return;
        }
        call->setCallState(state);
        if (answered) {
            emit session->opened();
            emit m_Sessions->sessionReady(session);
        }
    } else if (event.kind == CallsWords::Event::Muted) {
        const bool on = event.data.value(CallsWords::Field::On).toBool();
        // The Remote flag picks between the peer's mute and the user's microphone.
        if (event.data.value(CallsWords::Field::Remote).toBool())
            call->setPeerMuted(on);
        else
            call->setMicrophoneMuted(on);
    } else if (event.kind == CallsWords::Event::Video) {
        call->setVideoOn(event.data.value(CallsWords::Field::On).toBool());
    } else if (event.kind == CallsWords::Event::Classification) {
        const QString name = event.data.value(CallsWords::Field::Class).toString().trimmed();
        // An empty class is passed on as it is; a non-empty one must be a known class name, or it
        // is logged and ignored.
        if (name.isEmpty() || CallsWords::isValidClass(name))
            call->setInCallSecurityClassification(name);
        else
            LOG_WARNING() << "CommsSessionController: refused security class \"" << name.left(64) << "\"";
    } else if (event.kind == CallsWords::Event::BackgroundActive) {
        // The main window first, so that the call's own window ends above it.
        emit m_Sessions->handleBackgroundActivationChange();
        emit session->backgroundActiveChanged();
    } else if (event.kind == CallsWords::Event::Recording) {
        // -1 none, 0 stopped, 1 recording, 2 paused; anything else is no state.
        bool ok = false;
        // For example, 1 or 1.0 sets the state to recording, while 1.5, 3 or a value that cannot
        // convert is logged and ignored.
        const double state = event.data.value(CallsWords::Field::State).toDouble(&ok);
        if (ok && state == std::floor(state) && state >= -1 && state <= 2)
            call->setCallRecordingState(int(state));
        else
            LOG_WARNING() << "CommsSessionController: call " << event.objectId.left(64)
                          << " got a recording state that is none of -1 to 2; ignored";
    } else if (event.kind == CallsWords::Event::Transfer) {
        // Any result other than done counts as a failure; a missing or non-numeric code is
        // reported as 0.
        if (event.data.value(CallsWords::Field::Result).toString() == CallsWords::Value::Done) {
            emit session->transferDone();
        } else {
            bool ok = false;
            const int code = event.data.value(CallsWords::Field::Code).toInt(&ok);
            emit session->transferFailed(call, ok ? code : 0);
        }
    } else if (event.kind == CallsWords::Event::Transferred) {
        call->setTransferredTo(event.data.value(CallsWords::Field::To).toString());
        emit m_Sessions->callTransferred(session);
    } else if (event.kind == CallsWords::Event::Diverted) {
        // Voice mail took the call: it goes on.
        call->setCallState(MediaEngine::CallBasePtr::InACall);
        emit session->opened();
    } else if (event.kind == CallsWords::Event::Ended) {
        // missed is judged before setEnded: an incoming call still in the Incoming state was never
        // answered.
        const bool missed = call->isIncoming() && call->getCallState() == MediaEngine::CallBasePtr::Incoming;
        const QString reason = event.data.value(CallsWords::Field::Reason).toString();
        // A call to a call-service code went on as the call with the party,
        // in the party's session: the code's session has nothing more to show.
        const bool wentOn = reason == CallsWords::Value::Retrieved || reason == CallsWords::Value::Pulled;
        // The call is ended, taken off the call controller and its CallMedia bit cleared, all
        // before closed is emitted.
        call->setEnded(reason);
        m_Sessions->callController()->removeCall(call.get());
        session->setState(session->getState() & ~uint(CommunicationSession::CallMedia));
        emit session->closed();
        // The session is removed only when the call was missed or went on elsewhere, and only if
        // no other media bit is left on it.
        if ((missed || wentOn) && session->getState() == CommunicationSession::NoMedia)
            m_Sessions->removeSession(session);
    }
    // Every kind handled here ends with sessionModified, except the waiting case that returned
    // early and a session that was just removed.
    if (m_Sessions->findSession(sessionId))
        emit m_Sessions->sessionModified(session);
}

void CommsCallEvents::requestForCall(CommsSessionController* sessions, const QString& verb, const QString& callId,
                                     const QVariantMap& arguments, const MediaEngine::CallBasePtr::Done& done)
{
    // Without done no reply handler is made, so nobody hears the request's result.
    Backend::Channel::ReplyHandler onReply;
    if (done)
        onReply = [done](const Backend::Reply& reply) { done(reply.success, CallParking::detailOf(reply)); };
    // A return of 0 is taken to mean the request was never sent, and done hears of it at once.
    if (sessions->request(verb, callId, arguments, onReply) == 0 && done)
        done(false, QStringLiteral("the link to the service is closed"));
}

void CommsCallEvents::handleFailure(const Backend::Event& event)
{
    const QString kind = event.data.value(CallsWords::Field::Kind).toString();
    CommunicationSession* session = m_Sessions->findSession(event.data.value(Backend::Keys::Session).toString());
    // The session and its call may be missing; only the transfer kind needs them.
    const MediaEngine::Call call = session ? session->getCall() : MediaEngine::Call();
    MediaEngine::CallControllerBase* calls = m_Sessions->callController();
    if (kind == CallsWords::Value::VideoFailure) {
        emit calls->failedToStartVideo();
    } else if (kind == CallsWords::Value::Emergency) {
        emit m_Sessions->emergencyCallNotification();
    } else if (kind == CallsWords::Value::RoomFailure) {
        emit m_Sessions->errorJoiningRoom(event.data.value(CallsWords::Field::Name).toString());
    } else if (kind == CallsWords::Value::Transfer) {
        // A transfer failure is reported only when there is both a session and its call; a missing
        // or non-numeric code becomes 0.
        if (session && call)
            emit session->transferFailed(call, event.data.value(CallsWords::Field::Code).toInt());
    } else if (kind == CallsWords::Value::Sip) {
        emit calls->addingParticipantCallToConferenceFailed(event.data.value(CallsWords::Field::Code).toInt(),
                                                            event.data.value(CallsWords::Field::Userdata).toString());
    } else if (kind == CallsWords::Value::Dapi) {
        // The numeric code is cast straight to the callback's error enum.
        emit m_Sessions->dapiCallback()->requestDapiCallErrorDialog(
            static_cast<Dapi::DapiCallback::Error>(event.data.value(CallsWords::Field::Code).toInt()));
    } else if (kind == CallsWords::Value::AudioDevice) {
        // An absent Devices field gives -1, which raises the audio handler's general error; 0 or
        // more goes to the call controller as its set of available devices.
        const int devices = event.data.value(CallsWords::Field::Devices, -1).toInt();
        if (devices < 0)
            emit calls->GetMediaHandlerAudio()->audioDeviceError();
        else
            emit calls->audioDeviceError(static_cast<MediaEngine::IMediaHandlerAudio::AvailableAudioDevices>(devices));
    } else if (kind == CallsWords::Value::SampleRate) {
        // The rate is marked unsupported before the check runs again.
        calls->setSampleRateSupported(false);
        calls->checkAudioSampleRate();
    } else {
        // Unknown kinds are logged and dropped.
        LOG_WARNING() << "CommsSessionController: unknown call failure " << kind << "; ignored";
    }
}

} // namespace Controllers
} // namespace Vyx
