#pragma once

// The web view library's way into the program's log (through the
// WebViewHost the program hands over when it registers the types):
//
//     WEBVIEW_LOG(4, "QDeclarativeWebView2::setCookieJar") << "Invalid conditions: m_CookieJar=" << jar;
//
// One statement gives one record of category "AppLogger", written when the
// statement ends.

#include <QMetaObject>
#include <QObject>
#include <QString>

namespace QML {

class WebViewHost;

namespace WebView {

// The host the program handed over; null before the types are registered.
const WebViewHost* host();
void setHost(const WebViewHost* host);

class LogRecord
{
public:
    LogRecord(const char* file, int line, const char* function, int level);
    ~LogRecord();

    LogRecord(const LogRecord&) = delete;
    LogRecord& operator=(const LogRecord&) = delete;

    LogRecord& operator<<(const char* text);
    LogRecord& operator<<(const QString& text);
    LogRecord& operator<<(int value);
    LogRecord& operator<<(bool value);
    LogRecord& operator<<(const void* pointer);

private:
    const char* m_File;
    int m_Line;
    const char* m_Function;
    int m_Level;
    QString m_Text;
};

// The connection as made; when it failed, the record of a failed connection
// ("___connect4_check___ failed", level 4) in the function it is made in.
QMetaObject::Connection checkedConnection(const QMetaObject::Connection& connection, const char* check,
                                          const char* file, int line, const char* prettyFunction);

} // namespace WebView
} // namespace QML

#define WEBVIEW_LOG(level, function) ::QML::WebView::LogRecord(__FILE__, __LINE__, (function), (level))

// The program's tested connections (CONNECT3, CONNECT4, CONNECT5, and the
// forms that keep the connection, CONNECTION3 to CONNECTION5) with the same
// records, written through the host.
#define WEBVIEW_CHECKED_CONNECT(check, ...)                                                                            \
    ::QML::WebView::checkedConnection(QObject::connect(__VA_ARGS__), (check), __FILE__, __LINE__, __PRETTY_FUNCTION__)
#define CONNECT3(sender, signal, slot) WEBVIEW_CHECKED_CONNECT("___connect3_check___", (sender), signal, this, slot)
#define CONNECT4(sender, signal, receiver, slot)                                                                       \
    WEBVIEW_CHECKED_CONNECT("___connect4_check___", (sender), signal, (receiver), slot)
#define CONNECT5(sender, signal, receiver, slot, type)                                                                 \
    WEBVIEW_CHECKED_CONNECT("___connect5_check___", (sender), signal, (receiver), slot, (type))
#define CONNECTION3(sender, signal, slot) CONNECT3(sender, signal, slot)
#define CONNECTION4(sender, signal, receiver, slot) CONNECT4(sender, signal, receiver, slot)
#define CONNECTION5(sender, signal, receiver, slot, type) CONNECT5(sender, signal, receiver, slot, type)
