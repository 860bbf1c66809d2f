#include "SipMessageSummary.h"

#include <QList>
#include <QRegularExpression>

namespace Vyx {
namespace Sip {
namespace SipMessageSummary {

namespace {

bool hasControl(const QByteArray& line)
{
    for (const char c : line)
        if ((uchar(c) < 0x20 && c != '\t') || uchar(c) == 0x7f)
            return true;
    return false;
}

// "new/old" or "new/old (urgent-new/urgent-old)": the new count, or -1.
// Counts over MaxCount are taken as MaxCount (`cut` says so).
int newCount(const QByteArray& value, bool* cut)
{
    static const QRegularExpression counts(
        QStringLiteral("^(\\d{1,64})\\s*/\\s*(\\d{1,64})(\\s*\\(\\s*\\d{1,64}\\s*/\\s*\\d{1,64}\\s*\\))?$"));
    const QRegularExpressionMatch match = counts.match(QString::fromLatin1(value.trimmed()));
    if (!match.hasMatch())
        return -1;
    QString digits = match.captured(1);
    digits.remove(QRegularExpression(QStringLiteral("^0+(?=\\d)")));
    bool ok = false;
    const qint64 count = digits.size() <= 9 ? digits.toLongLong(&ok) : -1;
    if (!ok || count > MaxCount) {
        *cut = true;
        return MaxCount;
    }
    return int(count);
}

} // namespace

Summary parse(const QByteArray& body)
{
    Summary summary;
    if (body.size() > MaxBodyBytes) {
        summary.problem = QStringLiteral("a body of %1 bytes is longer than a summary").arg(body.size());
        return summary;
    }
    bool waitingSaid = false;
    bool voiceSaid = false;
    bool videoSaid = false;
    QStringList left;
    const QList<QByteArray> lines = body.split('\n');
    for (int at = 0; at < lines.size(); ++at) {
        QByteArray line = lines.at(at);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (hasControl(line)) {
            left << QStringLiteral("line %1 has control characters").arg(at + 1);
            continue;
        }
        const int colon = line.indexOf(':');
        if (colon <= 0) {
            left << QStringLiteral("line %1 is no header").arg(at + 1);
            continue;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "messages-waiting") {
            const QByteArray said = value.toLower();
            if (waitingSaid || (said != "yes" && said != "no")) {
                summary.problem = waitingSaid ? QStringLiteral("Messages-Waiting is given twice")
                                              : QStringLiteral("Messages-Waiting is neither yes nor no");
                return summary;
            }
            waitingSaid = true;
            summary.waiting = said == "yes";
            continue;
        }
        const bool voice = name == "voice-message";
        const bool video = name == "video-message" || name == "multimedia-message";
        if (!voice && !video)
            continue;
        bool cut = false;
        const int count = newCount(value, &cut);
        if (count < 0) {
            left << QStringLiteral("line %1 has no counts new/old").arg(at + 1);
            continue;
        }
        if (cut)
            left << QStringLiteral("line %1 counts more than %2").arg(at + 1).arg(MaxCount);
        int& total = voice ? summary.voice : summary.video;
        total = qMin(int(MaxCount), total + count);
        (voice ? voiceSaid : videoSaid) = true;
    }
    if (!waitingSaid) {
        Summary refused;
        refused.problem = QStringLiteral("no Messages-Waiting line");
        return refused;
    }
    summary.valid = true;
    if (!summary.waiting) {
        summary.voice = 0;
        summary.video = 0;
    } else if (!voiceSaid && !videoSaid) {
        summary.voice = 1;
    }
    if (left.size() > 3)
        left = left.mid(0, 3) << QStringLiteral("%1 more").arg(left.size() - 3);
    summary.problem = left.join(QStringLiteral("; "));
    return summary;
}

} // namespace SipMessageSummary
} // namespace Sip
} // namespace Vyx
