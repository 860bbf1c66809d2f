/*
 * Turns message-summary notices into "messages" events. take() drops other event kinds, parses the
 * body and logs unreadable or partly read summaries. It emits told only when the voice or video
 * count differs from the last one told. Both counts start at -1, so the first readable notice is
 * always told, even one with no messages.
 */
#include "SipVoiceMail.h"

#include "SipMessageSummary.h"
#include "SipText.h"

#include <Vyx/Backend/Vocabulary/MessageWaiting.h>

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Sip {

namespace Words = Backend::Vocabulary::MessageWaiting;

SipVoiceMail::SipVoiceMail(QObject* parent)
    : QObject(parent)
{}

bool SipVoiceMail::carriesArea(const QString& area)
{
    return area == Words::Area;
}

void SipVoiceMail::take(const QString& event, const QByteArray& body)
{
    // Event names are compared case-insensitively; a foreign name is logged cut to 64 characters.
    if (event.compare(QLatin1String("message-summary"), Qt::CaseInsensitive) != 0) {
        LOG_INFO() << "SIP: a notice of \"" << SipText::plainName(event).left(64) << "\" ignored";
        return;
    }
    const SipMessageSummary::Summary summary = SipMessageSummary::parse(body);
    if (!summary.valid) {
        LOG_WARNING() << "SIP: a message summary of " << body.size() << " bytes cannot be read: " << summary.problem;
        return;
    }
    if (!summary.problem.isEmpty())
        LOG_WARNING() << "SIP: a message summary was read in part: " << summary.problem;
    LOG_INFO() << "SIP: the mailbox holds " << summary.voice << " new voice and " << summary.video
               << " new video messages";
    // A repeated notice with the same counts tells nothing.
    if (summary.voice == m_Voice && summary.video == m_Video)
        return;
    m_Voice = summary.voice;
    m_Video = summary.video;
    emit told(Backend::Event{Words::Area,
                             Words::Event::Messages,
                             QString(),
                             {{Words::Field::Voice, m_Voice}, {Words::Field::Video, m_Video}}});
}

} // namespace Sip
} // namespace Vyx
