/*
 * Decides whether an address may go to the desktop opener and then hands it over. refusal checks
 * the address by its scheme against the allowed kinds and returns a reason, or empty when the
 * address is allowed. open logs the reason or calls handOver. openFolder accepts only an existing
 * directory. A failure from QDesktopServices is logged in both paths.
 */
#include "Utils/desktop_opener.h"

#include <Hyl/Core/Logging/Log.h>

#include <QDesktopServices>
#include <QFileInfo>

namespace Utils {

namespace {

// What the log shows of a refused address: its scheme and length only (an
// address may hold credentials).
QString described(const QUrl& url)
{
    // Only the scheme, cut to 32 characters, and the address length reach the log.
    return QStringLiteral("\"%1\" address of %2 characters").arg(url.scheme().left(32)).arg(url.toString().size());
}

bool handOver(const QUrl& url)
{
    if (QDesktopServices::openUrl(url))
        return true;
    LOG_WARNING() << "The desktop did not open a " << described(url);
    return false;
}

} // namespace

QString DesktopOpener::refusal(const QUrl& url, Kinds kinds)
{
    if (url.isEmpty())
        return QStringLiteral("no address");
    if (!url.isValid())
        return QStringLiteral("not a valid address");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (!(kinds & WebAddress))
            return QStringLiteral("a web address is not expected here");
        if (url.host().isEmpty())
            return QStringLiteral("a web address without a host");
        return QString();
    }
    // A file address is considered only when LocalFile is allowed; otherwise it falls through to
    // the final refusal.
    if (scheme == QLatin1String("file") && (kinds & LocalFile)) {
        if (!url.host().isEmpty())
            return QStringLiteral("a file on another machine");
        const QFileInfo file(url.toLocalFile());
        // isFile is false for a folder and for a missing path, so both are refused here.
        if (!file.isFile())
            return QStringLiteral("no such file");
        // Nothing the desktop would run rather than show.
        if (file.isExecutable() || file.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("a program or a launcher");
        return QString();
    }
    if (scheme == QLatin1String("mailto")) {
        if (!(kinds & MailAddress))
            return QStringLiteral("a mail address is not expected here");
        if (url.path().isEmpty())
            return QStringLiteral("a mail address without an addressee");
        return QString();
    }
    // The message names mailto only when mail addresses were allowed.
    return QStringLiteral("only %1 addresses are opened")
        .arg(kinds & MailAddress ? QStringLiteral("http, https and mailto") : QStringLiteral("http and https"));
}

bool DesktopOpener::open(const QUrl& url, Kinds kinds)
{
    const QString refused = refusal(url, kinds);
    if (!refused.isEmpty()) {
        LOG_WARNING() << "Not handed to the desktop: a " << described(url) << " (" << refused << ")";
        return false;
    }
    return handOver(url);
}

bool DesktopOpener::openFolder(const QString& path)
{
    const QFileInfo info(path);
    // An empty path is refused before asking whether it is a directory.
    if (path.isEmpty() || !info.isDir()) {
        LOG_WARNING() << "Not handed to the desktop: " << path << " is not a folder";
        return false;
    }
    // The absolute path is used, so a relative folder resolves against the current directory
    // before it becomes a file address.
    return handOver(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace Utils
