/*
 * Loads the web view library on demand and supplies the program's side of it. ProgramWebViewHost
 * sends the library's log records, value formatting and cookie jars to the program's own logging
 * and utility libraries. One function-local record holds the loaded plugin and the plug-in wish.
 * setWebPluginsEnabled() may run before or after ensureWebViewTypes(): the load passes on the
 * stored wish, and a later call forwards it directly, so the plugin always holds the latest value.
 */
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
        // The level is checked before the record is built, so a disabled level never constructs an
        // ApacheLogger.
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

// The library once loaded (its types registered), and what the program
// asked of every web view before or since.
struct LoadedLibrary
{
    QML::WebViewPlugin* plugin = nullptr;
    bool pluginsEnabled = false;
};

LoadedLibrary& loadedLibrary()
{
    static LoadedLibrary library;
    return library;
}

} // namespace

namespace QML {

bool ensureWebViewTypes()
{
    LoadedLibrary& library = loadedLibrary();
    if (library.plugin)
        return true;

    auto* plugin
        = Vyx::Utils::loadModule<WebViewPlugin>(QStringLiteral(TAVO_WEBVIEW_LIBRARY_NAME), QStringLiteral("Web views"));
    if (!plugin)
        return false;
    // Function-local static, so the host outlives the plugin that keeps its address; it is built
    // only on the first successful load.
    static const ProgramWebViewHost host;
    plugin->registerTypes(&host);
    plugin->setPluginsEnabled(library.pluginsEnabled);
    // Stored last, so a failed load leaves the plugin null and the next call tries again.
    library.plugin = plugin;
    return true;
}

void setWebPluginsEnabled(bool enabled)
{
    LoadedLibrary& library = loadedLibrary();
    library.pluginsEnabled = enabled;
    if (library.plugin)
        library.plugin->setPluginsEnabled(enabled);
}

bool webPluginsEnabled()
{
    return loadedLibrary().pluginsEnabled;
}

} // namespace QML
