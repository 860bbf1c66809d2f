#include "SipCallsChannel.h"

#include "SipCore.h"
#include "SipText.h"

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

SipCallsChannel::SipCallsChannel(SipCore* core, QObject* parent)
    : Channel(parent)
    , m_Core(core)
{
    CHECK_RETURN(core);
    core->setParent(this);
    connect(core, &SipCore::incoming, this, [this](const QString& call, const QString& peer, const QString& name) {
        QString from = QStringLiteral("sip:") + peer;
        if (!name.isEmpty()) {
            // The from-address in its name-addr form, as the embedded
            // service gives it.
            QString quoted = name;
            quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            from = QStringLiteral("\"%1\" <sip:%2>").arg(quoted, peer);
        }
        QVariantMap data = videoOf(call);
        data.insert(Backend::Keys::From, from);
        data.insert(CallsWords::Field::Name, name);
        tell(CallsWords::Event::Incoming, call, data);
    });
    connect(core, &SipCore::stateChanged, this, [this](const QString& call, const QString& state) {
        tell(CallsWords::Event::State, call, {{CallsWords::Field::State, state}});
    });
    connect(core, &SipCore::transferred, this, [this](const QString& call, const QString& to, bool remote) {
        QVariantMap data{{CallsWords::Field::To, to}};
        if (remote)
            data.insert(CallsWords::Field::Remote, true);
        tell(CallsWords::Event::Transferred, call, data);
    });
    connect(core, &SipCore::ended, this, [this](const QString& call, const QString& reason) {
        tell(CallsWords::Event::Ended, call, {{CallsWords::Field::Reason, reason}});
    });
    connect(core, &SipCore::videoChanged, this, [this](const QString& call, bool on, bool remote) {
        tell(CallsWords::Event::Video, call, {{CallsWords::Field::On, on}, {CallsWords::Field::Remote, remote}});
    });
    connect(core, &SipCore::linkStateChanged, this, [this](int state) {
        if (state == Backend::Protocol::LinkConnected)
            tellCameras();
    });
}

SipCallsChannel* SipCallsChannel::open(const Backend::SipAccount& account, Backend::SipModule::LinkStateSink linkState,
                                       QObject* parent)
{
    auto* core = new SipCore(account);
    auto* channel = new SipCallsChannel(core, parent);
    if (linkState)
        connect(core, &SipCore::linkStateChanged, channel, linkState);
    QString why;
    if (!core->start(&why)) {
        LOG_WARNING() << "SIP: calls of " << account.address.left(256) << " are not available: " << why;
        if (linkState)
            QTimer::singleShot(0, channel, [linkState, why] { linkState(Backend::Protocol::LinkFailed, why); });
    }
    return channel;
}

const QStringList& SipCallsChannel::offeredVerbs()
{
    static const QStringList verbs{
        CallsWords::Verb::Place,    CallsWords::Verb::Answer,   CallsWords::Verb::Decline,
        CallsWords::Verb::HangUp,   CallsWords::Verb::Hold,     CallsWords::Verb::Resume,
        CallsWords::Verb::Mute,     CallsWords::Verb::Unmute,   CallsWords::Verb::Dtmf,
        CallsWords::Verb::Transfer, CallsWords::Verb::SetVideo, CallsWords::Verb::VideoWindows};
    return verbs;
}

bool SipCallsChannel::carries(const QString& area) const
{
    return area == CallsWords::Area || area == MediaWords::Area;
}

bool SipCallsChannel::offers(const QString& area, const QString& verb) const
{
    return carries(area) && offeredVerbs().contains(verb);
}

QString SipCallsChannel::peerOf(const QString& call) const
{
    return QStringLiteral("sip:") + m_Core->peerOf(call);
}

QString SipCallsChannel::sessionOf(const QString& peer)
{
    return QStringLiteral("sip-session:") + (peer.startsWith(QLatin1String("sip:")) ? peer.mid(4) : peer);
}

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
    const quint64 id = request.id;
    if (!success)
        LOG_WARNING() << "SIP: " << request.verb << " " << request.target.left(64) << " refused: " << error;
    QTimer::singleShot(0, this, [this, id, success, error, data] {
        receiveReply(Backend::Reply{id, success, error, data});
    });
}

bool SipCallsChannel::transmit(const Backend::Request& request)
{
    if (!offers(request.area, request.verb)) {
        answerLater(request, false, QStringLiteral("%1 is not offered over SIP").arg(request.verb.left(64)));
        return true;
    }
    QString why;
    if (request.verb == CallsWords::Verb::Place) {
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
    bool done = false;
    if (request.verb == CallsWords::Verb::Dtmf) {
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
    answerLater(request, done, done ? QString() : why);
    return true;
}

void SipCallsChannel::tellCameras()
{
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
            return ok && id >= 0 && id < 4294967296.0 && id == std::floor(id) ? quintptr(id) : quintptr(0);
        };
        // The camera the user chose, where the library has it.
        const QString camera = request.arguments.value(CallsWords::Field::Camera).toString();
        if (!camera.isEmpty() && !m_Core->setCamera(camera))
            LOG_INFO() << "SIP: the camera \"" << camera.left(256) << "\" is not taken; " << m_Core->camera().left(256)
                       << " captures";
        done = m_Core->setVideoWindows(request.target, windowOf(CallsWords::Field::Preview),
                                       windowOf(CallsWords::Field::Window), &why);
    } else {
        return false;
    }
    answerLater(request, done, done ? QString() : why);
    return true;
}

} // namespace Sip
} // namespace Vyx
