#pragma once

// What every HTML the transcript builds from untrusted text must keep: only
// the markup of the templates and links, no script, no handler attributes
// but the page's own file-transfer buttons, and links to http, https and
// mailto only. Returns an empty text when the HTML keeps it, otherwise why not.

#include <QRegularExpression>
#include <QString>

namespace ChatHtmlCheck {

inline QString problemIn(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression link(QStringLiteral("^<a href=\"(https?://|mailto:)[^\"<>]*\">$"));
    static const QRegularExpression smiley(
        QStringLiteral("^<img class='smiley' width=\"16\" height=\"16\" "
                       "src=\"qrc:/windows/CommunicationsWindow/Chat/smiley_[a-z]+\\.png\" />$"));
    int openLinks = 0;
    QRegularExpressionMatchIterator it = tag.globalMatch(html);
    while (it.hasNext()) {
        const QString t = it.next().captured(0);
        if (t == QLatin1String("<br/>"))
            continue;
        if (t == QLatin1String("</a>")) {
            if (--openLinks < 0)
                return QStringLiteral("a closing link without its start: ") + t;
            continue;
        }
        if (link.match(t).hasMatch()) {
            if (openLinks++ > 0)
                return QStringLiteral("a link inside a link: ") + t;
            continue;
        }
        if (smiley.match(t).hasMatch())
            continue;
        return QStringLiteral("markup that is no template's: ") + t.left(200);
    }
    if (openLinks != 0)
        return QStringLiteral("an unclosed link");
    // A "<" that is no tag's start would be one the escaping missed.
    const QString rest = QString(html).remove(tag);
    if (rest.contains(QLatin1Char('<')) || rest.contains(QLatin1Char('>')) || rest.contains(QLatin1Char('"')))
        return QStringLiteral("a bare <, > or \" in the text");
    return QString();
}

} // namespace ChatHtmlCheck
