/*
 * Taps the client's own logger for the stanzas it sends and receives, and re-emits each one as
 * stanza() after redact(). redact() copies the text in pieces. Each opening tag of a
 * secret-bearing element is kept, and its contents up to the matching closing tag become Hidden.
 * The closing tag then goes out with the text after it.
 */
#include "XmppTraffic.h"

#include <QRegularExpression>

#include <QXmppClient.h>
#include <QXmppLogger.h>

namespace Vyx {
namespace Xmpp {

const QString XmppTraffic::Hidden = QStringLiteral("[hidden]");

XmppTraffic::XmppTraffic(QXmppClient* client, QObject* parent)
    : QObject(parent)
    , m_Logger(new QXmppLogger(this))
{
    // Signal logging hands every logged line to message() instead of writing it anywhere.
    m_Logger->setLoggingType(QXmppLogger::SignalLogging);
    m_Logger->setMessageTypes(QXmppLogger::SentMessage | QXmppLogger::ReceivedMessage);
    connect(m_Logger, &QXmppLogger::message, this, [this](QXmppLogger::MessageType type, const QString& text) {
        if (type == QXmppLogger::SentMessage || type == QXmppLogger::ReceivedMessage)
            emit stanza(type == QXmppLogger::SentMessage, redact(text));
    });
    if (client)
        client->setLogger(m_Logger);
}

QString XmppTraffic::redact(const QString& text)
{
    // An opening tag of a secret-bearing element, with any prefix, not
    // closed in itself.
    static const QRegularExpression opening(
        QStringLiteral(R"(<((?:[A-Za-z_][\w.-]*:)?(?:auth|response|challenge|success|password))(?=[\s/>])[^<>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList words{QStringLiteral("auth"), QStringLiteral("response"), QStringLiteral("challenge"),
                                   QStringLiteral("success"), QStringLiteral("password")};
    // A quick scan comes first: text naming none of the five words cannot match the pattern, so it
    // is returned as it came.
    bool suspect = false;
    for (const QString& word : words)
        suspect = suspect || text.contains(word, Qt::CaseInsensitive);
    if (!suspect)
        return text;

    QString out;
    out.reserve(text.size());
    int from = 0;
    QRegularExpressionMatchIterator it = opening.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() < from)
            continue; // inside what was hidden already
        const QString tag = match.captured(0);
        out += text.midRef(from, match.capturedEnd() - from);
        from = match.capturedEnd();
        // A self-closing element such as <success/> has nothing to hide.
        if (tag.endsWith(QLatin1String("/>")))
            continue;
        const QString closing = QStringLiteral("</") + match.captured(1);
        // For <auth mechanism='PLAIN'>abc</auth>, from is just after the opening tag and end is
        // the index of </auth>, so abc is the part hidden.
        int end = text.indexOf(closing, from, Qt::CaseInsensitive);
        // Nested elements of the same name end at the outermost closing.
        for (int next = text.indexOf(QStringLiteral("<") + match.captured(1), from, Qt::CaseInsensitive);
             end >= 0 && next >= 0 && next < end;
             next = text.indexOf(QStringLiteral("<") + match.captured(1), next + 1, Qt::CaseInsensitive))
            end = text.indexOf(closing, end + closing.size(), Qt::CaseInsensitive);
        // With no closing tag, everything after the opening tag is replaced by a single Hidden.
        if (end < 0) {
            out += Hidden;
            return out;
        }
        // An empty element such as <response></response> gets no marker; its closing tag is copied
        // with the next piece.
        if (end > from)
            out += Hidden;
        from = end;
    }
    out += text.midRef(from);
    return out;
}

} // namespace Xmpp
} // namespace Vyx
