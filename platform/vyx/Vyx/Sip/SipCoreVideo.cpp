// The video of SipCore's calls (see SipCore.h and SipVideo.h).

#include "SipCore.h"
#include "SipVideo.h"

#include <Vyx/Backend/Vocabulary/Calls.h>

#include <Hyl/Core/Logging/Log.h>

#include <linphone++/linphone.hh>

namespace Vyx {
namespace Sip {

namespace CallsWords = Backend::Vocabulary::Calls;

bool SipCore::hasVideo(const QString& call) const
{
    return m_Calls.value(call).video;
}

void SipCore::onStreamsRunning(const QString& id, CallRecord& record)
{
    const auto params = record.call->getCurrentParams();
    const bool on = params && params->videoEnabled();
    const int wanted = record.videoWanted;
    record.videoWanted = -1;
    // The library keeps one static picture for every core of the process:
    // this core's is put again into the camera of its call's new streams.
    if (on && m_Account.mediaFiles && !m_Account.pictureFile.isEmpty())
        m_Core->setStaticPicture(m_Account.pictureFile.toStdString());
    // A video stream made now (video added to the call) takes the windows.
    if (on && (record.remoteWindow || record.previewWindow)) {
        record.call->setNativeVideoWindowId(m_Video->targetOf(record.remoteWindow));
        m_Core->setNativePreviewWindowId(m_Video->targetOf(record.previewWindow));
    }
    if (on == record.video)
        return;
    record.video = on;
    const bool remote = wanted != int(on);
    LOG_INFO() << "SIP: call " << id << (on ? " has video" : " has no video") << (remote ? " (the far side)" : "");
    emit videoChanged(id, on, remote);
}

void SipCore::releaseVideo(CallRecord& record)
{
    // The preview is the core's: another call's stays.
    if (!record.previewWindow)
        return;
    for (const CallRecord& other : qAsConst(m_Calls))
        if (&other != &record && !other.ended && other.previewWindow == record.previewWindow)
            return;
    m_Core->setNativePreviewWindowId(nullptr);
    record.previewWindow = 0;
}

bool SipCore::setVideo(const QString& call, bool on, QString* why)
{
    CallRecord* record = recordIn(call, CallsWords::Value::Active, why);
    if (!record)
        return false;
    if (record->video == on) {
        if (why)
            *why = QStringLiteral("the call %1 %2").arg(call.left(64), on ? "has video" : "has no video");
        return false;
    }
    const auto params = m_Core->createCallParams(record->call);
    params->enableVideo(on);
    if (record->call->update(params) != 0) {
        if (why)
            *why = QStringLiteral("the video of call %1 could not be changed now").arg(call.left(64));
        return false;
    }
    record->changing = true;
    record->videoWanted = on ? 1 : 0;
    LOG_INFO() << "SIP: call " << call << (on ? " adds video" : " removes its video");
    return true;
}

bool SipCore::setVideoWindows(const QString& call, quintptr preview, quintptr remote, QString* why)
{
    CallRecord* record = recordOf(call, why);
    if (!record)
        return false;
    if (!m_Video) {
        if (why)
            *why = QStringLiteral("calls are not started");
        return false;
    }
    record->previewWindow = preview;
    record->remoteWindow = remote;
    record->call->setNativeVideoWindowId(m_Video->targetOf(remote));
    m_Core->setNativePreviewWindowId(m_Video->targetOf(preview));
    LOG_INFO() << "SIP: call " << call << " draws its video into the windows " << quint64(remote) << " and "
               << quint64(preview) << " (preview)";
    return true;
}

QStringList SipCore::cameras() const
{
    QStringList names;
    if (m_Core)
        for (const std::string& device : m_Core->getVideoDevicesList())
            names.append(QString::fromStdString(device));
    return names;
}

QString SipCore::camera() const
{
    return m_Core ? QString::fromStdString(m_Core->getVideoDevice()) : QString();
}

bool SipCore::setCamera(const QString& name)
{
    if (!m_Core || m_Account.mediaFiles || !cameras().contains(name))
        return false;
    if (name == camera())
        return true;
    if (m_Core->setVideoDevice(name.toStdString()) != 0)
        return false;
    LOG_INFO() << "SIP: the camera is " << name.left(256);
    return true;
}

} // namespace Sip
} // namespace Vyx
