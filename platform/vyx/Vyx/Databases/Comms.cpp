/*
 * Holds the database's two paths and its key, and checks whether a pair of paths can name its
 * files.
 */
#include "Comms.h"

#include <QDir>
#include <QFileInfo>

namespace Vyx {
namespace Databases {

Comms::Comms(const QString& encryptedPath, const QString& plainPath, const QString& key, QObject* parent)
    : QObject(parent)
    , m_EncryptedPath(encryptedPath)
    , m_PlainPath(plainPath)
    , m_Key(key)
{}

bool Comms::usablePaths(const QString& encryptedPath, const QString& plainPath)
{
    const auto usable = [](const QString& path) {
        if (path.isEmpty() || path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
            return false;
        // A path that does not exist yet passes; only an existing folder fails.
        return !QFileInfo(path).isDir();
    };
    // cleanPath folds ".", ".." and doubled slashes, so "/a/./db" and "/a/db" count as the same
    // file.
    return usable(encryptedPath) && usable(plainPath) && QDir::cleanPath(encryptedPath) != QDir::cleanPath(plainPath);
}

} // namespace Databases
} // namespace Vyx
