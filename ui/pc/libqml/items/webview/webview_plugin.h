#pragma once

// The boundary between the program and its web view library.
//
// The web view item and WebKit live in a library of their own that the
// program loads when it first needs a web view (QML::ensureWebViewTypes()),
// so that neither is loaded while the program starts. The library links no
// code of the program: what it needs of the program (the log, the cookie
// jar of the core library) reaches it through a WebViewHost.

#include <QVariant>
#include <QtPlugin>

class QNetworkCookieJar;
class QObject;
class QString;

namespace QML {

// What the web view library asks of the program. The program keeps the
// object for the whole run.
class WebViewHost
{
public:
    virtual ~WebViewHost() = default;

    // One record of the program's log, category "AppLogger".
    virtual void log(const char* file, int line, const char* function, int level, const QString& message) const = 0;
    // Values in the form the program's log writes them.
    virtual QString logText(const void* pointer) const = 0;
    virtual QString logText(bool value) const = 0;
    // "Class::function" out of the compiler's pretty function name, as the
    // program's log names functions.
    virtual const char* functionName(const char* prettyFunction) const = 0;

    // A new cookie jar of the core library that keeps its cookies in the
    // named file across runs.
    virtual QNetworkCookieJar* createPermanentCookieJar(const QString& fileName, QObject* parent) const = 0;
};

// The entry point of the library.
class WebViewPlugin
{
public:
    virtual ~WebViewPlugin() = default;

    // Registers the web view types in the module "Kavrel" 1.0 and keeps the
    // host for the items to use. Called once.
    virtual void registerTypes(const WebViewHost* host) = 0;
    // Plug-ins on or off for every web view (WebKit's global attribute):
    // applied when the first web view is made, or at once after that.
    virtual void setPluginsEnabled(bool enabled) = 0;
};

// A page that runs scripts (the web view item), for the program's items
// that drive one message by message: a plain virtual call, no meta-call.
class PageScripts
{
public:
    virtual ~PageScripts() = default;

    // Runs the script in the page's main frame; the value of its last
    // statement.
    virtual QVariant runScript(const QString& script) = 0;
};

} // namespace QML

#define TAVO_WEBVIEW_PLUGIN_IID "tavo.QML.WebViewPlugin/1.1"
Q_DECLARE_INTERFACE(QML::WebViewPlugin, TAVO_WEBVIEW_PLUGIN_IID)
Q_DECLARE_INTERFACE(QML::PageScripts, "tavo.QML.PageScripts/1.0")
