#include "libqml/items/xmpp/xmpp_types.h"

#include "libqml/items/xmpp/xmpp_types_plugin.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#ifndef TAVO_XMPP_TYPES_LIBRARY_NAME
#error TAVO_XMPP_TYPES_LIBRARY_NAME must name the QXmpp types library file
#endif

namespace QML {

bool ensureXmppTypes()
{
    static bool registered = false;
    if (registered)
        return true;

    const QString name = QStringLiteral(TAVO_XMPP_TYPES_LIBRARY_NAME);
    QString path;
    const QStringList folders = QCoreApplication::libraryPaths();
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(name);
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        LOG_ERROR() << "The QXmpp types are not available: " << name << " is in none of "
                    << folders.join(QStringLiteral(", "));
        return false;
    }
    QPluginLoader loader(path);
    loader.setLoadHints(QLibrary::PreventUnloadHint);
    auto* plugin = qobject_cast<XmppTypesPlugin*>(loader.instance());
    if (!plugin) {
        LOG_ERROR() << "The QXmpp types are not available: " << path << " cannot be loaded: " << loader.errorString();
        return false;
    }
    plugin->registerTypes();
    registered = true;
    return true;
}

} // namespace QML
