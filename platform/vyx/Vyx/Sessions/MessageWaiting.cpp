/*
 * Keeps the last voice and video message counts of the message-waiting area and re-emits them as
 * messages on each accepted event.
 */
#include "MessageWaiting.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/MessageWaiting.h>

namespace MessageWaitingWords = Vyx::Backend::Vocabulary::MessageWaiting;

namespace Vyx {
namespace Sessions {

MessageWaiting::MessageWaiting(QObject* parent)
    : Backend::AreaController(MessageWaitingWords::Area, parent)
{}

void MessageWaiting::handleEvent(const Backend::Event& event)
{
    if (event.kind != MessageWaitingWords::Event::Messages) {
        LOG_WARNING() << "MessageWaiting: unknown event " << event.kind;
        return;
    }
    bool voiceOk = false, videoOk = false;
    const int voice = event.data.value(MessageWaitingWords::Field::Voice).toInt(&voiceOk);
    const int video = event.data.value(MessageWaitingWords::Field::Video).toInt(&videoOk);
    // Both counts must parse as non-negative integers; otherwise the previous counts stay and
    // nothing is emitted.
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
