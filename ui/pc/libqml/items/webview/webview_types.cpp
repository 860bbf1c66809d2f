#include "libqml/items/webview/webview_types.h"

#include "libqml/items/webview/webview_plugin.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Utils/ModuleLoader.h>
#include <Vyx/Utils/PermanentCookieJar.h>

#ifndef TAVO_WEBVIEW_LIBRARY_NAME
#error TAVO_WEBVIEW_LIBRARY_NAME must name the web view library file
#endif

namespace {

// The program's side of the boundary: its log and its cookie jar.
class ProgramWebViewHost : public QML::WebViewHost
{
public:
    void log(const char* file, int line, const char* function, int level, const QString& message) const override
    {
        using Hyl::Core::Logging::ApacheLogger;
        if (ApacheLogger::isEnabled(quint16(level)))
            ApacheLogger(file, line, function, quint16(level), "AppLogger").stream() << message;
    }

    QString logText(const void* pointer) const override
    {
        Hyl::Core::Logging::Logger text;
        text << pointer;
        return text.text();
    }

    QString logText(bool value) const override
    {
        Hyl::Core::Logging::Logger text;
        text << value;
        return text.text();
    }

    const char* functionName(const char* prettyFunction) const override
    {
        return Hyl::Core::Logging::qualifiedFunctionName(prettyFunction);
    }

    QNetworkCookieJar* createPermanentCookieJar(const QString& fileName, QObject* parent) const override
    {
        return new Vyx::Utils::PermanentCookieJar(fileName, parent);
    }
};

} // namespace

namespace QML {

bool ensureWebViewTypes()
{
    static bool registered = false;
    if (registered)
        return true;

    auto* plugin
        = Vyx::Utils::loadModule<WebViewPlugin>(QStringLiteral(TAVO_WEBVIEW_LIBRARY_NAME), QStringLiteral("Web views"));
    if (!plugin)
        return false;
    static const ProgramWebViewHost host;
    plugin->registerTypes(&host);
    registered = true;
    return true;
}

} // namespace QML
