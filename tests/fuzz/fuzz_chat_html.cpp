// The chat page's HTML builder: message texts (with links and smileys on or
// off, after the first byte), names, file names and transfer ids.
#include "fuzz_support.h"

#include "../ui/pc/Models/chat_html_check.h"
#include "Models/Chat/chat_html.h"

#include <Vyx/Models/Smileys.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace Html = Models::Chat::Html;

namespace {

QString withoutControls(const QString& text)
{
    QString result;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\n' || u == '\t' || (u >= 0x20 && u < 0x7F) || u > 0x9F)
            result.append(c);
    }
    return result;
}

QString unescapeAttribute(QString text)
{
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::quietLog();
    if (size == 0)
        return;
    const bool links = data[0] & 1;
    const bool useSmileys = data[0] & 2;
    const QString text = FuzzSupport::text(data + 1, size - 1);
    static Vyx::Models::SmileysPtr smileys;

    // A message: only template and link markup, links to http, https and
    // mailto, the same result every time.
    const QString html = Html::convertText(text, links, useSmileys ? &smileys : nullptr);
    const QString problem = ChatHtmlCheck::problemIn(html);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(Html::convertText(text, links, useSmileys ? &smileys : nullptr), html);
    // The markup only adds to the text: without it, the page reads the
    // message as it came (no blank added, no character lost or repeated).
    if (!useSmileys) {
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        QString shown = html;
        shown.replace(QLatin1String("<br/>"), QLatin1String("\n"));
        shown.remove(tag);
        QCOMPARE(unescapeAttribute(shown), withoutControls(text));
    }
    // Without links nothing but the escaped text, line breaks and smileys.
    if (!links && !useSmileys)
        QCOMPARE(html, Html::escape(text).replace(QLatin1Char('\n'), QLatin1String("<br/>")));

    // A name or file name: no markup character survives.
    const QString escaped = Html::escape(text);
    for (const QChar c : {QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('"'), QLatin1Char('\'')})
        QVERIFY(!escaped.contains(c));
    QCOMPARE(unescapeAttribute(escaped), withoutControls(text));

    // A transfer id in script text: one JavaScript string literal that
    // reads back as the id, and nothing an attribute could end at.
    const QString script = Html::scriptString(text);
    for (const QChar c : {QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('"'), QLatin1Char('\'')})
        QVERIFY(!script.contains(c));
    const QJsonDocument parsed
        = QJsonDocument::fromJson((QLatin1Char('[') + unescapeAttribute(script) + QLatin1Char(']')).toUtf8());
    QVERIFY(parsed.isArray() && parsed.array().size() == 1);
    QCOMPARE(parsed.array().at(0).toString(), withoutControls(text));

    // The sender id as a class: only the allowed characters.
    for (const QChar c : Html::cleanId(text))
        QVERIFY((c.isLetterOrNumber() && c.unicode() < 0x80) || c == QLatin1Char('_') || c == QLatin1Char('-'));

    // A header never lets the name out of its element.
    const QString header = Html::runHeader(links, text, text, QStringLiteral("10:00"));
    QCOMPARE(header.count(QLatin1Char('<')), links ? 4 : 6);
}
