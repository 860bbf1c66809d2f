#include "webview_log.h"

#include "webview_plugin.h"

#include <QtGlobal>

namespace QML {
namespace WebView {

namespace {
// Items are made by the QML engine with their default constructor, so the
// host they share cannot be handed to them: it is kept here, once per run.
const WebViewHost* g_Host = nullptr;
} // namespace

const WebViewHost* host()
{
    return g_Host;
}

void setHost(const WebViewHost* host)
{
    g_Host = host;
}

LogRecord::LogRecord(const char* file, int line, const char* function, int level)
    : m_File(file)
    , m_Line(line)
    , m_Function(function)
    , m_Level(level)
{}

LogRecord::~LogRecord()
{
    if (g_Host)
        g_Host->log(m_File, m_Line, m_Function, m_Level, m_Text);
    else
        qWarning("%s: %s", m_Function, qPrintable(m_Text));
}

LogRecord& LogRecord::operator<<(const char* text)
{
    m_Text += QString::fromUtf8(text);
    return *this;
}

LogRecord& LogRecord::operator<<(const QString& text)
{
    m_Text += text;
    return *this;
}

LogRecord& LogRecord::operator<<(int value)
{
    m_Text += QString::number(value);
    return *this;
}

LogRecord& LogRecord::operator<<(bool value)
{
    m_Text += g_Host ? g_Host->logText(value) : QString::number(value);
    return *this;
}

QMetaObject::Connection checkedConnection(const QMetaObject::Connection& connection, const char* check,
                                          const char* file, int line, const char* prettyFunction)
{
    if (!connection)
        LogRecord(file, line, g_Host ? g_Host->functionName(prettyFunction) : prettyFunction, 4) << check << " failed";
    return connection;
}

LogRecord& LogRecord::operator<<(const void* pointer)
{
    m_Text += g_Host ? g_Host->logText(pointer) : QString::number(quintptr(pointer), 16);
    return *this;
}

} // namespace WebView
} // namespace QML
