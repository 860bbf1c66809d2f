/*
 * Passes the transcript's changes into the chat page. Each slot first stores the value in the
 * bridge through handOver, then runs a fixed page function that reads it back. Ids go into the
 * script only as literals from scriptLiteral. Nothing runs until both a page and a bridge are set,
 * and run also needs the page to be a PageScripts.
 */
#include "libqml/items/chat_pane.h"

#include "libqml/items/chat_page_bridge.h"
#include "libqml/items/webview/webview_plugin.h"

#include <Hyl/Core/Logging/Log.h>

#include <cmath>

namespace QML {

namespace {

// The two fixed scripts of addMessage, built once.
const QString kAddAtEnd = QStringLiteral("addMessage(false);");
const QString kAddAtStart = QStringLiteral("addMessage(true);");

} // namespace

ChatPane::ChatPane(QQuickItem* parent)
    : QQuickItem(parent)
{}

void ChatPane::setPage(QObject* page)
{
    if (page == m_Page)
        return;
    m_Page = page;
    // A page that is not a PageScripts is still kept, so handOver succeeds, but run sends it no
    // script.
    m_Scripts = qobject_cast<PageScripts*>(page);
    if (page && !m_Scripts)
        LOG_ERROR() << "The chat page " << page->metaObject()->className() << " runs no scripts";
    emit pageChanged();
}

ChatPageBridge* ChatPane::bridge() const
{
    // m_Bridge is a QPointer, so a deleted bridge reads back as null here.
    return qobject_cast<ChatPageBridge*>(m_Bridge.data());
}

void ChatPane::setBridge(ChatPageBridge* bridge)
{
    if (bridge == m_Bridge)
        return;
    m_Bridge = bridge;
    emit bridgeChanged();
}

bool ChatPane::handOver(const QVariant& value)
{
    ChatPageBridge* bridge = this->bridge();
    // Returns false without a bridge or a page, so the callers then run no script that would read
    // an old value.
    if (!bridge || !m_Page)
        return false;
    bridge->setLastMessage(value);
    return true;
}

void ChatPane::run(const QString& script)
{
    if (m_Page && m_Scripts)
        m_Scripts->runScript(script);
}

void ChatPane::addMessage(const QString& messageHtml, bool prepend)
{
    if (handOver(messageHtml))
        run(prepend ? kAddAtStart : kAddAtEnd);
}

void ChatPane::ftStateChanged(const QString& id, const QString& innerHtml)
{
    if (handOver(innerHtml))
        run(QStringLiteral("updateFt(%1);").arg(scriptLiteral(id)));
}

void ChatPane::ftProgressChanged(const QString& id, double percent, const QString& bytes)
{
    // Needs no bridge: the id, the percent and the bytes all go into the script as literals.
    if (!m_Page)
        return;
    // QString::number would write NaN or an infinity as text that is not a number in the script.
    const double value = std::isfinite(percent) ? percent : 0;
    run(QStringLiteral("setFtProgress(%1, %2, %3);")
            .arg(scriptLiteral(id), QString::number(value), scriptLiteral(bytes)));
}

void ChatPane::contactNameChanged(const QString& contactId, const QString& newName)
{
    if (handOver(newName))
        run(QStringLiteral("changeName(%1);").arg(scriptLiteral(contactId)));
}

QString ChatPane::scriptLiteral(const QString& text)
{
    QString literal;
    // Room for the text and the two quotes; escapes make the literal longer.
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // A quote or backslash gets a backslash in front: a"b becomes "a\"b".
        if (u == '"' || u == '\\') {
            literal += QLatin1Char('\\');
            literal += c;
        } else if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029 || (u >= 0xD800 && u <= 0xDFFF) || u == '<'
                   || u == '>') {
            // Control characters, the two that end a line in a script,
            // lone or paired surrogate halves, and the angle brackets (no
            // "</script>" can ever appear) as escapes.
            literal += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        } else {
            literal += c;
        }
    }
    literal += QLatin1Char('"');
    return literal;
}

} // namespace QML
