/*
 * Keeps a QNetworkCookieJar in a line-based file. The constructor resolves the path and calls
 * load(). insertCookie and deleteCookie call changed(), which marks the jar dirty and starts a
 * zero-interval single-shot timer that runs save(); the destructor saves whatever is still dirty.
 * worthKeeping filters cookies both on reading and on writing, and m_Loading makes changed() do
 * nothing while load() sets the cookies.
 */
#include "PermanentCookieJar.h"

#include <Hyl/Io/RegularFile.h>

#include "Path.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/CheckedWriter.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>

namespace Vyx {
namespace Utils {

namespace {

const QByteArray Header = QByteArrayLiteral("# Tavo cookies 1");

// Larger cookies than browsers keep are not written.
const int MaximumCookieSize = 4096;

bool worthKeeping(const QNetworkCookie& cookie, const QDateTime& now)
{
    // A cookie is kept only when it has a future expiry, a name and a domain, and name plus value
    // come to at most 4096 bytes; session cookies are dropped.
    return !cookie.isSessionCookie() && cookie.expirationDate() > now && !cookie.name().isEmpty()
           && !cookie.domain().isEmpty() && cookie.name().size() + cookie.value().size() <= MaximumCookieSize;
}

} // namespace

PermanentCookieJar::PermanentCookieJar(const QString& fileName, QObject* parent)
    : QNetworkCookieJar(parent)
{
    m_Path = QFileInfo(fileName).isAbsolute() ? fileName : QDir(Path::writableDataPath()).filePath(fileName);
    // Changes made in one pass of the event loop are written together.
    m_SaveTimer.setSingleShot(true);
    m_SaveTimer.setInterval(0);
    connect(&m_SaveTimer, &QTimer::timeout, this, [this] { save(); });
    load();
}

PermanentCookieJar::~PermanentCookieJar()
{
    if (m_Dirty)
        save();
}

bool PermanentCookieJar::insertCookie(const QNetworkCookie& cookie)
{
    const bool inserted = QNetworkCookieJar::insertCookie(cookie);
    // changed() runs whether or not the base accepted the cookie, so even a rejected insert
    // schedules a write.
    changed();
    return inserted;
}

bool PermanentCookieJar::deleteCookie(const QNetworkCookie& cookie)
{
    const bool deleted = QNetworkCookieJar::deleteCookie(cookie);
    if (deleted)
        changed();
    return deleted;
}

void PermanentCookieJar::changed()
{
    if (m_Loading)
        return;
    m_Dirty = true;
    m_SaveTimer.start();
}

void PermanentCookieJar::load()
{
    QFile file;
    QString reason;
    if (!Hyl::Io::RegularFile::open(file, m_Path, &reason)) {
        // A file that is simply absent gets no warning. A path that exists but is not a regular
        // file, or a regular file that fails to open, does.
        if (!Hyl::Io::RegularFile::isMissingOrRegular(m_Path) || QFileInfo::exists(m_Path))
            LOG_WARNING() << "Cookie file " << m_Path << " cannot be read: " << reason;
        return;
    }
    QList<QByteArray> lines;
    // An oversized file leaves lines empty, and the header test below treats that like a foreign
    // file.
    if (file.size() <= MaximumFileSize)
        lines = file.read(MaximumFileSize).split('\n');
    file.close();
    if (lines.isEmpty() || lines.first().trimmed() != Header) {
        // Not ours, or far too large to be: kept aside, never overwritten.
        const QString aside = m_Path + QStringLiteral(".bad");
        QFile::remove(aside);
        if (QFile::rename(m_Path, aside))
            LOG_WARNING() << "Cookie file " << m_Path << " is not a cookie file; it was moved to " << aside;
        else
            LOG_WARNING() << "Cookie file " << m_Path << " is not a cookie file and cannot be moved aside";
        return;
    }

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> cookies;
    int skipped = 0;
    // Index 0 is the header line, so cookies start at 1.
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(line);
        // A line must parse to exactly one cookie; a line with several, none, or an unusable one
        // counts as skipped.
        if (parsed.size() != 1 || !worthKeeping(parsed.first(), now)) {
            ++skipped;
            continue;
        }
        cookies << parsed.first();
    }
    m_Loading = true;
    setAllCookies(cookies);
    m_Loading = false;
    LOG_DEBUG() << "Cookie file " << m_Path << ": " << cookies.size() << " cookies read, " << skipped << " skipped";
}

bool PermanentCookieJar::save()
{
    m_SaveTimer.stop();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray data = Header + '\n';
    for (const QNetworkCookie& cookie : allCookies()) {
        if (!worthKeeping(cookie, now))
            continue;
        const QByteArray line = cookie.toRawForm(QNetworkCookie::Full);
        // A raw form containing a line break would spill over several lines and break the
        // one-cookie-per-line reading, so that cookie is left out.
        if (line.contains('\n') || line.contains('\r'))
            continue;
        data += line + '\n';
    }

    // The jar goes on holding its cookies for this run whatever happens to
    // the file; a later change tries again.
    QDir().mkpath(QFileInfo(m_Path).absolutePath());
    if (!Hyl::Io::CheckedWriter::writeFile(m_Path, data, nullptr, QStringLiteral("Cookie file")))
        return false;
    // After a failed write m_Dirty stays set, so the destructor tries again.
    m_Dirty = false;
    return true;
}

} // namespace Utils
} // namespace Vyx
