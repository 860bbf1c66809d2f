#include "libqml/items/webview/webview_types.h"

#include "libqml/items/webview/webview_plugin.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Utils/PermanentCookieJar.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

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

    QNetworkCookieJar* createPermanentCookieJar(const QString& fileName, QObject* parent) const override
    {
        return new Vyx::Utils::PermanentCookieJar(fileName, parent);
    }
};

QString findLibrary()
{
    const QString name = QStringLiteral(TAVO_WEBVIEW_LIBRARY_NAME);
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace

namespace QML {

bool ensureWebViewTypes()
{
    static bool registered = false;
    if (registered)
        return true;

    const QString path = findLibrary();
    if (path.isEmpty()) {
        LOG_ERROR() << "Web views are not available: " << TAVO_WEBVIEW_LIBRARY_NAME << " is in none of "
                    << QCoreApplication::libraryPaths().join(QStringLiteral(", "));
        return false;
    }
    QPluginLoader loader(path);
    loader.setLoadHints(QLibrary::PreventUnloadHint);
    auto* plugin = qobject_cast<WebViewPlugin*>(loader.instance());
    if (!plugin) {
        LOG_ERROR() << "Web views are not available: " << path << " cannot be loaded: " << loader.errorString();
        return false;
    }
    static const ProgramWebViewHost host;
    plugin->registerTypes(&host);
    registered = true;
    LOG_INFO() << "Web view types registered from " << path;
    return true;
}

} // namespace QML
