/*
 * Carries a SIP account's calls and media areas as a back-end Channel. It also carries the history
 * and message-waiting areas through a SipCallHistory and a SipVoiceMail it owns. The constructor
 * takes the SipCore as a child and turns its signals into Backend events, each tagged with the
 * call's session and peer. transmit routes requests in a fixed order: other areas, then transfers
 * and conference, placing, muting, video, and last the one-call verbs. Replies are queued to the
 * event loop, so they never arrive inside transmit and come before the events the same request
 * causes. open builds the core and starts it, and opens the history only when the start succeeds.
 */
#include "SipCallsChannel.h"

#include "SipCallHistory.h"
#include "SipConference.h"
#include "SipCore.h"
#include "SipText.h"
#include "SipTransfers.h"
#include "SipVoiceMail.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Backend/Vocabulary/Media.h>

#include <Hyl/Core/Logging/Log.h>

#include <QTimer>

#include <cmath>

namespace Vyx {
namespace Sip {

namespace CallsWords = Backend::Vocabulary::Calls;
namespace MediaWords = Backend::Vocabulary::Media;

// History and voice mail are made and connected before the core is checked.
SipCallsChannel::SipCallsChannel(SipCore* core, QObject* parent)
    : Channel(parent)
    , m_Core(core)
    , m_History(new SipCallHistory(core, this))
    , m_VoiceMail(new SipVoiceMail(this))
{
    connect(m_History, &SipCallHistory::replied, this, &SipCallsChannel::receiveReply);
    connect(m_History, &SipCallHistory::told, this, &SipCallsChannel::receiveEvent);
    connect(m_VoiceMail, &SipVoiceMail::told, this, &SipCallsChannel::receiveEvent);
    CHECK_RETURN(core);
    // The channel becomes the core's parent, so the core is deleted along with the channel.
    core->setParent(this);
    connect(core, &SipCore::notified, m_VoiceMail, &SipVoiceMail::take);
    // Each incoming call is told with the caller's address and name, plus the call's video fields.
    connect(core, &SipCore::incoming, this, [this](const QString& call, const QString& peer, const QString& name) {
        QString from = QStringLiteral("sip:") + peer;
        if (!name.isEmpty()) {
            // The from-address in its name-addr form, as the embedded
            // service gives it.
            QString quoted = name;
            // Backslashes are escaped before quotes, so a name A"B gives "A\"B" <sip:peer>, and a
            // backslash is not doubled twice.
            quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            from = QStringLiteral("\"%1\" <sip:%2>").arg(quoted, peer);
        }
        QVariantMap data = videoOf(call);
        data.insert(Backend::Keys::From, from);
        data.insert(CallsWords::Field::Name, name);
        tell(CallsWords::Event::Incoming, call, data);
    });
    connect(core, &SipCore::stateChanged, this, [this](const QString& call, const QString& state) {
        QVariantMap data{{CallsWords::Field::State, state}};
        // A consultation's first state pairs it with the call it consults beside.
        if (const QString first = m_Core->transfers()->takeConsultationOf(call); !first.isEmpty())
            data.insert(CallsWords::Field::ConsultationOf, first);
        tell(CallsWords::Event::State, call, data);
    });
    connect(core, &SipCore::transferred, this, [this](const QString& call, const QString& to, bool remote) {
        QVariantMap data{{CallsWords::Field::To, to}};
        if (remote)
            data.insert(CallsWords::Field::Remote, true);
        tell(CallsWords::Event::Transferred, call, data);
    });
    // The core's failure text, when it has one, goes along as the end's detail.
    connect(core, &SipCore::ended, this, [this, core](const QString& call, const QString& reason) {
        QVariantMap data{{CallsWords::Field::Reason, reason}};
        const QString failure = core->failureOf(call);
        if (!failure.isEmpty())
            data.insert(CallsWords::Field::Detail, failure);
        tell(CallsWords::Event::Ended, call, data);
    });
    followTransfersAndConference();
    connect(core, &SipCore::videoChanged, this, [this](const QString& call, bool on, bool remote) {
        tell(CallsWords::Event::Video, call, {{CallsWords::Field::On, on}, {CallsWords::Field::Remote, remote}});
    });
    // Cameras are told on the first connected link state only; tellCameras ignores the later ones.
    connect(core, &SipCore::linkStateChanged, this, [this](int state) {
        if (state == Backend::Protocol::LinkConnected)
            tellCameras();
    });
}

SipCallsChannel* SipCallsChannel::open(const Backend::SipAccount& account, Backend::SipModule::LinkStateSink linkState,
                                       QObject* parent)
{
    // The core is owned by the channel once the constructor reparents it.
    auto* core = new SipCore(account);
    auto* channel = new SipCallsChannel(core, parent);
    // The sink is connected before start, so the states that start emits reach it too.
    if (linkState)
        connect(core, &SipCore::linkStateChanged, channel, linkState);
    QString why;
    // On failure the history stays closed, so its requests are refused as unavailable; the failure
    // state is queued for the sink.
    if (!core->start(&why)) {
        LOG_WARNING() << "SIP: calls of " << account.address.left(256) << " are not available: " << why;
        if (linkState)
            QTimer::singleShot(0, channel, [linkState, why] { linkState(Backend::Protocol::LinkFailed, why); });
    } else
        channel->m_History->open();
    return channel;
}

// Built once; the verbs handled by transmitTransfersAndConference and transmitVideo are in this
// list too.
const QStringList& SipCallsChannel::offeredVerbs()
{
    static const QStringList verbs{
        CallsWords::Verb::Place,    CallsWords::Verb::Answer,   CallsWords::Verb::Decline,
        CallsWords::Verb::HangUp,   CallsWords::Verb::Hold,     CallsWords::Verb::Resume,
        CallsWords::Verb::Mute,     CallsWords::Verb::Unmute,   CallsWords::Verb::Dtmf,
        CallsWords::Verb::Transfer, CallsWords::Verb::Consult,  CallsWords::Verb::TransferToThis,
        CallsWords::Verb::Join,     CallsWords::Verb::SetVideo, CallsWords::Verb::VideoWindows};
    return verbs;
}

bool SipCallsChannel::carries(const QString& area) const
{
    return area == CallsWords::Area || area == MediaWords::Area || carriesBeside(area);
}

bool SipCallsChannel::offers(const QString& area, const QString& verb) const
{
    // Other areas go to offersBeside, where only history verbs pass, so a media or message-waiting
    // request is refused.
    if (area != CallsWords::Area)
        return offersBeside(area, verb);
    return offeredVerbs().contains(verb);
}

QString SipCallsChannel::peerOf(const QString& call) const
{
    return QStringLiteral("sip:") + m_Core->peerOf(call);
}

// "sip:bob@host" gives "sip-session:bob@host"; a peer without the prefix is used as it is.
QString SipCallsChannel::sessionOf(const QString& peer)
{
    return QStringLiteral("sip-session:") + (peer.startsWith(QLatin1String("sip:")) ? peer.mid(4) : peer);
}

// Events told here target the call, while tellSession targets the session.
void SipCallsChannel::tell(const QString& kind, const QString& call, QVariantMap data)
{
    const QString peer = peerOf(call);
    data.insert(Backend::Keys::Session, sessionOf(peer));
    data.insert(Backend::Keys::Peer, peer);
    receiveEvent(Backend::Event{CallsWords::Area, kind, call, data});
}

void SipCallsChannel::answerLater(const Backend::Request& request, bool success, const QString& error,
                                  const QVariantMap& data)
{
    // Only the id, outcome and data are captured, so the request itself need not outlive this
    // call.
    const quint64 id = request.id;
    if (!success)
        LOG_WARNING() << "SIP: " << request.verb << " " << request.target.left(64) << " refused: " << error;
    QTimer::singleShot(0, this, [this, id, success, error, data] {
        receiveReply(Backend::Reply{id, success, error, data});
    });
}

bool SipCallsChannel::transmit(const Backend::Request& request)
{
    // transmit always returns true: every request gets a reply, if only a refusal.
    if (!offers(request.area, request.verb)) {
        answerLater(request, false, QStringLiteral("%1 is not offered over SIP").arg(request.verb.left(64)));
        return true;
    }
    if (request.area != CallsWords::Area) {
        m_History->handle(request);
        return true;
    }
    // Transfers and conference go first, so that a conference's host refuses hold, resume and
    // transfer before the plain branches below could run them.
    if (transmitTransfersAndConference(request))
        return true;
    QString why;
    if (request.verb == CallsWords::Verb::Place) {
        // Placing a call needs a registration; the refusal is queued like any other reply.
        if (!m_Core->isRegistered()) {
            answerLater(request, false, QStringLiteral("not registered with the SIP registrar"));
            return true;
        }
        const QString call = m_Core->place(request.arguments.value(CallsWords::Field::To).toString(), &why,
                                           request.arguments.value(CallsWords::Field::Video).toBool());
        if (call.isEmpty()) {
            answerLater(request, false, why);
            return true;
        }
        const QString peer = peerOf(call);
        const quint64 id = request.id;
        QVariantMap data = videoOf(call);
        data.insert(CallsWords::Field::To, peer);
        // The reply names the call; its first event follows.
        QTimer::singleShot(0, this, [this, id, call, peer, data] {
            // The reply and the outgoing event are sent in the same queued call, the reply first.
            receiveReply(Backend::Reply{
                id, true, QString(), {{CallsWords::Field::Call, call}, {Backend::Keys::Session, sessionOf(peer)}}});
            tell(CallsWords::Event::Outgoing, call, data);
        });
        return true;
    }
    if (request.verb == CallsWords::Verb::Mute || request.verb == CallsWords::Verb::Unmute) {
        const bool on = request.verb == CallsWords::Verb::Mute;
        if (!m_Core->setMuted(request.target, on, &why)) {
            answerLater(request, false, why);
            return true;
        }
        // The far side hears silence and is told nothing (SIP has no word
        // for it), so only this side's call says "muted".
        const quint64 id = request.id;
        const QString call = request.target;
        QTimer::singleShot(0, this, [this, id, call, on] {
            receiveReply(Backend::Reply{id, true, QString(), {}});
            tell(CallsWords::Event::Muted, call, {{CallsWords::Field::On, on}});
        });
        return true;
    }
    if (transmitVideo(request))
        return true;
    // Each branch below sets done from the core and leaves the reason in why on failure.
    bool done = false;
    if (request.verb == CallsWords::Verb::Dtmf) {
        // An empty tone string is refused with "no tones to send (0 characters)".
        const QString tones = request.arguments.value(CallsWords::Field::Tones).toString();
        // What the embedded service refuses is refused here too (and
        // logged with the refusal).
        if (SipText::isToneRequest(tones))
            done = m_Core->sendTones(request.target, tones, &why);
        else
            why = QStringLiteral("no tones to send (%1 characters)").arg(tones.size());
    } else if (request.verb == CallsWords::Verb::Transfer)
        done = m_Core->transfer(request.target, request.arguments.value(CallsWords::Field::To).toString().trimmed(),
                                &why);
    else if (request.verb == CallsWords::Verb::Hold)
        done = m_Core->hold(request.target, &why);
    else if (request.verb == CallsWords::Verb::Resume)
        done = m_Core->resume(request.target, &why);
    else if (request.verb == CallsWords::Verb::Answer)
        // With video as the caller offered it, unless asked without.
        done = m_Core->answer(request.target, &why, request.arguments.value(CallsWords::Field::Video, true).toBool());
    else if (request.verb == CallsWords::Verb::Decline)
        done = m_Core->decline(request.target, &why);
    else if (request.verb == CallsWords::Verb::HangUp)
        done = m_Core->hangUp(request.target, &why);
    // Success sends no error text; failure sends the core's reason.
    answerLater(request, done, done ? QString() : why);
    return true;
}

bool SipCallsChannel::carriesBeside(const QString& area) const
{
    // Message-waiting is carried here, yet it offers no verbs.
    return SipCallHistory::carriesArea(area) || SipVoiceMail::carriesArea(area);
}

bool SipCallsChannel::offersBeside(const QString& area, const QString& verb) const
{
    // The message-waiting area has no verbs.
    return SipCallHistory::offersVerb(area, verb);
}

void SipCallsChannel::followTransfersAndConference()
{
    // Transfer outcomes become transfer events on the call; a failure adds its code, and a remote
    // transfer adds where it went.
    connect(m_Core->transfers(), &SipTransfers::transferResult, this,
            [this](const QString& call, const QString& result, int code, bool remote, const QString& to) {
                QVariantMap data{{CallsWords::Field::Result, result}};
                if (result == CallsWords::Value::Failed)
                    data.insert(CallsWords::Field::Code, code);
                if (remote) {
                    data.insert(CallsWords::Field::Remote, true);
                    data.insert(CallsWords::Field::To, to);
                }
                tell(CallsWords::Event::Transfer, call, data);
            });
    SipConference* conference = m_Core->conference();
    connect(conference, &SipConference::changed, this,
            [this](const QString& call, const QString& address, const QStringList& identities) {
                // A conference change with no known call state is told as active.
                const QString state = m_Core->stateOf(call);
                tell(CallsWords::Event::State, call,
                     {{CallsWords::Field::State, state.isEmpty() ? CallsWords::Value::Active : state},
                      {CallsWords::Field::Conference, address},
                      {CallsWords::Field::Identities, identities}});
            });
    // The session's participants: those joined are invited into it, and
    // leave it when they hang up.
    connect(conference, &SipConference::partyJoined, this, [this](const QString& call, const QString& party) {
        // The joined party's name is its address without the first four characters.
        const QVariantMap joined{{CallsWords::Field::Address, party}, {CallsWords::Field::Name, party.mid(4)}};
        tellSession(CallsWords::Event::Invited, call, {{CallsWords::Field::Parties, QVariantList{joined}}});
    });
    connect(conference, &SipConference::partyLeft, this, [this](const QString& call, const QString& party) {
        tellSession(
            CallsWords::Conference::ParticipantLeft, call,
            {{CallsWords::Conference::Jid, party}, {CallsWords::Conference::Reason, CallsWords::Conference::Left}});
    });
}

// Session events target the session id built from the call's peer, not the call itself.
void SipCallsChannel::tellSession(const QString& kind, const QString& call, QVariantMap data)
{
    const QString peer = peerOf(call);
    const QString session = sessionOf(peer);
    data.insert(Backend::Keys::Session, session);
    data.insert(Backend::Keys::Peer, peer);
    receiveEvent(Backend::Event{CallsWords::Area, kind, session, data});
}

bool SipCallsChannel::transmitTransfersAndConference(const Backend::Request& request)
{
    const QString& verb = request.verb;
    const QString& target = request.target;
    // A call hosting a conference refuses hold, resume, transfer, consult and transfer-to-this.
    if (m_Core->conference()->hosts(target)
        && (verb == CallsWords::Verb::Hold || verb == CallsWords::Verb::Resume || verb == CallsWords::Verb::Transfer
            || verb == CallsWords::Verb::Consult || verb == CallsWords::Verb::TransferToThis)) {
        answerLater(request, false, QStringLiteral("the call %1 is a conference").arg(target.left(64)));
        return true;
    }
    QString why;
    if (verb == CallsWords::Verb::Consult) {
        // Consulting is tried only while registered, and the refusal says which case failed.
        const QString call = m_Core->isRegistered() ? m_Core->transfers()->consult(
                                 target, request.arguments.value(CallsWords::Field::To).toString(), &why)
                                                    : QString();
        if (call.isEmpty()) {
            answerLater(request, false,
                        m_Core->isRegistered() ? why : QStringLiteral("not registered with the SIP registrar"));
            return true;
        }
        const QString peer = peerOf(call);
        const quint64 id = request.id;
        // As a placed call: the reply names it, its first event follows.
        QTimer::singleShot(0, this, [this, id, call, peer] {
            receiveReply(Backend::Reply{
                id, true, QString(), {{CallsWords::Field::Call, call}, {Backend::Keys::Session, sessionOf(peer)}}});
            tell(CallsWords::Event::Outgoing, call, {{CallsWords::Field::To, peer}, {CallsWords::Field::Video, false}});
        });
        return true;
    }
    if (verb == CallsWords::Verb::TransferToThis) {
        const bool done = m_Core->transfers()->transferToThis(
            target, request.arguments.value(CallsWords::Field::Consultation).toString(), &why);
        answerLater(request, done, done ? QString() : why);
        return true;
    }
    // Any other verb returns false, so transmit goes on to its own branches.
    if (verb != CallsWords::Verb::Join)
        return false;
    // Joined from the event loop, so that the reply comes before the
    // events the join causes.
    const QString destination = request.arguments.value(CallsWords::Field::Destination).toString();
    const quint64 id = request.id;
    QTimer::singleShot(0, this, [this, id, target, destination] {
        QString refused;
        // The destination names a session; a call there to join with is looked up, and a join is
        // tried only if one is found.
        const QString other = m_Core->conference()->callInSession(destination, target);
        const QString conference = other.isEmpty() ? QString() : m_Core->conference()->join(target, other, &refused);
        // When no such call exists, this message replaces whatever join left in refused.
        if (other.isEmpty())
            refused = QStringLiteral("no call in session \"%1\" to join").arg(destination.left(64));
        if (conference.isEmpty()) {
            LOG_WARNING() << "SIP: join " << target.left(64) << " refused: " << refused;
            receiveReply(Backend::Reply{id, false, refused, {}});
            return;
        }
        receiveReply(Backend::Reply{id, true, QString(), {{CallsWords::Field::Conference, conference}}});
    });
    return true;
}

void SipCallsChannel::tellCameras()
{
    // Cameras are told once per channel, at the first connected link.
    if (m_CamerasTold)
        return;
    m_CamerasTold = true;
    QVariantList cameras;
    for (const QString& name : m_Core->cameras())
        cameras.append(QVariantMap{{MediaWords::Field::Name, name}, {MediaWords::Field::Display, name}});
    receiveEvent(Backend::Event{
        MediaWords::Area, MediaWords::Event::Cameras, QString(), {{MediaWords::Field::Cameras, cameras}}});
}

QVariantMap SipCallsChannel::videoOf(const QString& call) const
{
    // The video-windows field is always true here; only the video flag depends on the call.
    return {{CallsWords::Field::Video, m_Core->hasVideo(call)}, {CallsWords::Field::VideoWindows, true}};
}

bool SipCallsChannel::transmitVideo(const Backend::Request& request)
{
    QString why;
    bool done = false;
    if (request.verb == CallsWords::Verb::SetVideo) {
        done = m_Core->setVideo(request.target, request.arguments.value(CallsWords::Field::On).toBool(), &why);
    } else if (request.verb == CallsWords::Verb::VideoWindows) {
        // Window ids are the X server's 32-bit whole numbers; anything else
        // is none.
        const auto windowOf = [&request](const QString& field) {
            bool ok = false;
            const double id = request.arguments.value(field).toDouble(&ok);
            // 12345 gives window 12345. 1.5, -1, 4294967296 and a non-number each give 0, which is
            // no window.
            return ok && id >= 0 && id < 4294967296.0 && id == std::floor(id) ? quintptr(id) : quintptr(0);
        };
        // The camera the user chose, where the library has it.
        const QString camera = request.arguments.value(CallsWords::Field::Camera).toString();
        // A camera that cannot be set is only logged, and the windows are still set with the
        // camera currently capturing.
        if (!camera.isEmpty() && !m_Core->setCamera(camera))
            LOG_INFO() << "SIP: the camera \"" << camera.left(256) << "\" is not taken; " << m_Core->camera().left(256)
                       << " captures";
        done = m_Core->setVideoWindows(request.target, windowOf(CallsWords::Field::Preview),
                                       windowOf(CallsWords::Field::Window), &why);
    } else {
        // Any other verb returns false, so transmit goes on to the remaining verbs.
        return false;
    }
    answerLater(request, done, done ? QString() : why);
    return true;
}

} // namespace Sip
} // namespace Vyx
