#include "XmppText.h"

#include <Hyl/Core/Logging/Log.h>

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

// Whether `c` is left out of the text wherever it stands.
bool dropped(QChar c, Breaks breaks)
{
    if (breaks == Breaks::AsSpaces && isBreak(c))
        return false;
    return c.category() == QChar::Other_Control
           && (breaks == Breaks::Drop || (c != QLatin1Char('\n') && c != QLatin1Char('\t')));
}

QString filtered(const QString& text, int limit, Breaks breaks, int* cut)
{
    QString out;
    out.reserve(qMax(0, qMin(text.size(), limit)));
    int i = 0;
    for (; i < text.size() && out.size() < limit; ++i) {
        const QChar c = text.at(i);
        if (breaks == Breaks::AsSpaces && isBreak(c)) {
            out.append(QLatin1Char(' '));
            continue;
        }
        if (dropped(c, breaks))
            continue;
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                // A pair that would cross the limit ends the text: nothing
                // after it fills the place, so the text is cut in one place.
                if (out.size() + 2 > limit)
                    break;
                out.append(c);
                out.append(text.at(++i));
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue; // alone: invalid
        out.append(c);
    }
    if (cut) {
        // What is left once the limit is reached is cut, but for control
        // characters and lone halves, which would have been dropped anyway.
        int left = 0;
        for (; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (dropped(c, breaks))
                continue;
            if (c.isLowSurrogate() && (i == 0 || !text.at(i - 1).isHighSurrogate()))
                continue;
            if (c.isHighSurrogate() && (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate()))
                continue;
            ++left;
        }
        *cut = left;
    }
    return out;
}

} // namespace

QString plain(const QString& text, int limit, int* cut)
{
    return filtered(text, limit, Breaks::Keep, cut);
}

QString withoutControls(const QString& text, int limit, int* cut)
{
    return filtered(text, limit, Breaks::Drop, cut);
}

QString oneLine(const QString& text, int limit, int* cut)
{
    return filtered(text, limit, Breaks::AsSpaces, cut).simplified();
}

void logCut(const char* what, int cut, int limit, const QString& from)
{
    if (cut <= 0)
        return;
    LOG_WARNING() << "XMPP: " << what << " from " << oneLine(from, 256) << " cut for length: " << cut
                  << " characters past the first " << limit << " left out";
}

QString plainLogged(const QString& text, int limit, const char* what, const QString& from, int* cut)
{
    int left = 0;
    QString kept = plain(text, limit, &left);
    logCut(what, left, limit, from);
    if (cut)
        *cut = left;
    return kept;
}

QString oneLineLogged(const QString& text, int limit, const char* what, const QString& from)
{
    int left = 0;
    QString kept = oneLine(text, limit, &left);
    logCut(what, left, limit, from);
    return kept;
}

QString loggable(const QString& text)
{
    QString out;
    for (const QChar c : text.left(256)) {
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            out.append(c);
    }
    return out;
}

} // namespace Text
} // namespace Xmpp
} // namespace Vyx
