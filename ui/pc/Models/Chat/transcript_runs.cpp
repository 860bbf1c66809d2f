#include "Models/Chat/transcript_runs.h"

#include "Models/Chat/chat_html.h"
#include "Utils/string_helper.h"

#include <Vyx/Models/Smileys.h>

namespace Models {
namespace Chat {

using Vyx::Data::FTAdapter;

void TranscriptRuns::restart()
{
    m_LastSender.clear();
    m_LastTime = QDateTime();
}

QString TranscriptRuns::messageBlock(const Vyx::Data::Message::Data& message, const QString& name, bool linksOn,
                                     Vyx::Models::SmileysPtr* smileys)
{
    const QDateTime time = message.getTimestamp();
    const bool local = message.getDirection() == 0;
    QString html;
    if (!m_LastTime.isValid() || m_LastTime.daysTo(time) != 0)
        html += Html::dateLine(time.date());
    if (message.getIsFirstMessage())
        html += Html::runHeader(local, message.getSender(), name, Utils::StringHelper::formatTime(time.time()));
    // The page lays a huge text out in time that grows faster than its
    // length (a message of 1 MB froze the window for minutes, a word of
    // 20,000 characters opening a window for seconds): it shows the start of
    // such a message; the chat keeps all of it. The count at the cut is of
    // every character the reader does not see: those cut here and those
    // cut for length before the message came.
    const QString text = message.getContentStr();
    QString shown = Html::isolate(Html::convertText(text.left(MaxShownLength), linksOn, smileys));
    const qint64 notShown = qint64(qMax(0, text.size() - MaxShownLength)) + message.getCutLength();
    if (notShown > 0)
        shown += QStringLiteral("<br/>") + Html::escape(tr("(%1 more characters not shown)").arg(notShown));
    html += Html::content(local, shown);
    if (message.getStatus() & Vyx::Data::Comms::Status::TimedOut)
        html += QLatin1Char('\n') + Html::escape(tr("Request timed out, message wasn't sent."));
    m_LastSender = message.getSender();
    m_LastTime = time;
    return html;
}

QString TranscriptRuns::transferLead(FTAdapter* ft, const QString& name)
{
    const QString cleaned = Html::cleanId(ft->getSenderId());
    QString header;
    if (cleaned != m_LastSender) {
        m_LastSender = cleaned;
        header = Html::runHeader(ft->getDirection() == FTAdapter::Outgoing, ft->getSenderId(), name,
                                 Utils::StringHelper::formatTime(ft->getTime().time()));
    }
    QString date;
    if (!m_LastTime.isValid() || m_LastTime.daysTo(ft->getTime()) != 0)
        date = Html::dateLine(ft->getTime().date());
    if (!ft->getTime().isNull())
        m_LastTime = ft->getTime();
    return date + header;
}

} // namespace Chat
} // namespace Models
