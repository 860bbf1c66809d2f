#pragma once

// The web view library's way into the program's log (through the
// WebViewHost the program hands over when it registers the types):
//
//     WEBVIEW_LOG(4, "QDeclarativeWebView2::setCookieJar") << "Invalid conditions: m_CookieJar=" << jar;
//
// One statement gives one record of category "AppLogger", written when the
// statement ends.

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

} // namespace WebView
} // namespace QML

#define WEBVIEW_LOG(level, function) ::QML::WebView::LogRecord(__FILE__, __LINE__, (function), (level))
