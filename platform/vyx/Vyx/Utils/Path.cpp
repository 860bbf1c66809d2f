/*
 * Answers the program's data folder, creates it if needed, and falls back to a folder under home
 * when Qt reports none.
 */
#include "Path.h"

#include <QDir>
#include <QStandardPaths>

namespace Vyx {
namespace Utils {
namespace Path {

QString writableDataPath()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty())
        path = QDir::homePath() + QStringLiteral("/.local/share/tavo");
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}

} // namespace Path
} // namespace Utils
} // namespace Vyx
