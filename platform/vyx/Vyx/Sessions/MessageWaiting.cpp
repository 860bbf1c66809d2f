#include "MessageWaiting.h"

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Sessions {

MessageWaiting::MessageWaiting(QObject* parent)
    : Backend::AreaController(QStringLiteral("message-waiting"), parent)
{}

void MessageWaiting::handleEvent(const Backend::Event& event)
{
    if (event.kind != QLatin1String("messages")) {
        LOG_WARNING() << "MessageWaiting: unknown event " << event.kind;
        return;
    }
    bool voiceOk = false, videoOk = false;
    const int voice = event.data.value(QStringLiteral("voice")).toInt(&voiceOk);
    const int video = event.data.value(QStringLiteral("video")).toInt(&videoOk);
    if (!voiceOk || !videoOk || voice < 0 || video < 0) {
        LOG_WARNING() << "MessageWaiting: refused counts";
        return;
    }
    m_Voice = voice;
    m_Video = video;
    emit messages(voice, video);
}

} // namespace Sessions
} // namespace Vyx
