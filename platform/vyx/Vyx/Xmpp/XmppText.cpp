#include "XmppText.h"

namespace Vyx {
namespace Xmpp {
namespace Text {

namespace {

enum class Breaks { Keep, AsSpaces, Drop };

bool isBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar::LineSeparator
           || c == QChar::ParagraphSeparator;
}

QString filtered(const QString& text, int limit, Breaks breaks)
{
    QString out;
    out.reserve(qMax(0, qMin(text.size(), limit)));
    for (int i = 0; i < text.size() && out.size() < limit; ++i) {
        const QChar c = text.at(i);
        if (breaks == Breaks::AsSpaces && isBreak(c)) {
            out.append(QLatin1Char(' '));
            continue;
        }
        if (c.category() == QChar::Other_Control
            && (breaks == Breaks::Drop || (c != QLatin1Char('\n') && c != QLatin1Char('\t'))))
            continue;
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate() && out.size() + 2 <= limit) {
                out.append(c);
                out.append(text.at(++i));
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue; // alone: invalid
        out.append(c);
    }
    return out;
}

} // namespace

QString plain(const QString& text, int limit)
{
    return filtered(text, limit, Breaks::Keep);
}

QString withoutControls(const QString& text, int limit)
{
    return filtered(text, limit, Breaks::Drop);
}

QString oneLine(const QString& text, int limit)
{
    return filtered(text, limit, Breaks::AsSpaces).simplified();
}

} // namespace Text
} // namespace Xmpp
} // namespace Vyx
