/*
 * Searches QCoreApplication::libraryPaths() in order for a library file, loads it with
 * QPluginLoader and answers its root object. loadModule in the header then casts that object and
 * calls logWrongModule when the cast fails.
 */
#include "ModuleLoader.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace Vyx {
namespace Utils {

QObject* loadModuleObject(const QString& fileName, const QString& what)
{
    const QStringList folders = QCoreApplication::libraryPaths();
    QString path;
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(fileName);
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        LOG_ERROR() << what << " are not available: " << fileName << " is in none of "
                    << folders.join(QStringLiteral(", "));
        return nullptr;
    }
    QPluginLoader loader(path);
    // With this hint, later unload requests leave the library in memory, so the answered object
    // stays usable after this local loader is gone.
    loader.setLoadHints(QLibrary::PreventUnloadHint);
    QObject* object = loader.instance();
    if (!object) {
        LOG_ERROR() << what << " are not available: " << path << " cannot be loaded: " << loader.errorString();
        return nullptr;
    }
    LOG_INFO() << what << " loaded from " << path;
    return object;
}

void logWrongModule(const QString& fileName, const QString& what)
{
    LOG_ERROR() << what << " are not available: " << fileName << " holds no plug-in of the expected kind";
}

} // namespace Utils
} // namespace Vyx
