/*
 * Opens files only when they are regular files. It opens with POSIX open and O_NONBLOCK, then
 * checks the descriptor's type with fstat before a QFile takes it. Both open paths end in adopt,
 * which closes the descriptor on every failure and clears O_NONBLOCK on success.
 * isMissingOrRegular only stats the path. Each function first clears its reason or error
 * out-parameter, and set lets any of them be null.
 */
#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Hyl {
namespace Io {

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("is a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("is a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("is a socket");
    return QStringLiteral("is not a regular file");
}

void set(QString* out, const QString& text)
{
    if (out)
        *out = text;
}

} // namespace

bool RegularFile::isMissingOrRegular(const QString& path, QString* reason)
{
    set(reason, QString());
    struct stat st;
    // stat follows links. ENOENT and ENOTDIR count as missing and give true. Any other stat error,
    // such as EACCES, gives false with the reason left empty.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISREG(st.st_mode))
        return true;
    set(reason, kindOf(st.st_mode));
    return false;
}

namespace {

// Keeps the descriptor when it is a regular file, blocking from here on, and
// hands it to `file`; closes it otherwise.
bool adopt(int fd, QFile& file, const QString& path, QIODevice::OpenMode mode, QString* error)
{
    struct stat st;
    // fstat checks the descriptor itself, so the type tested is that of the file actually opened,
    // not whatever the path names later.
    if (::fstat(fd, &st) != 0) {
        set(error, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        set(error, kindOf(st.st_mode));
        ::close(fd);
        return false;
    }
    // Later reads and writes must block normally. A failing F_GETFL leaves the flags unchanged.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.setFileName(path);
    // AutoCloseHandle makes the QFile close the descriptor. If open fails, the descriptor is
    // closed here instead.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        set(error, file.errorString());
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace

bool RegularFile::openForAppend(QFile& file, const QString& path, QString* error, int permissions)
{
    set(error, QString());
    // O_NONBLOCK: opening a FIFO for writing without a reader fails at once
    // (ENXIO) instead of waiting for one; with a reader it opens and fstat
    // refuses it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                          mode_t(permissions));
    if (fd < 0) {
        if (errno == EISDIR) {
            set(error, QStringLiteral("is a folder"));
            return false;
        }
        // ENXIO also has other causes, so the path is stat'ed to report "is a FIFO" or "is a
        // device" only when that is the case. Otherwise strerror is used.
        if (errno == ENXIO) {
            struct stat st;
            if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
                set(error, kindOf(st.st_mode));
                return false;
            }
        }
        set(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return adopt(fd, file, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, error);
}

bool RegularFile::open(QFile& file, const QString& path, QString* error)
{
    set(error, QString());
    if (path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("qrc:/"))) {
        // "qrc:/x" becomes ":/x" by dropping the first three characters.
        file.setFileName(path.startsWith(QLatin1Char(':')) ? path : path.mid(3));
        if (file.open(QIODevice::ReadOnly))
            return true;
        set(error, file.exists() ? file.errorString() : QStringLiteral("does not exist"));
        return false;
    }
    // O_NONBLOCK: opening a FIFO without a writer returns at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        set(error, errno == ENOENT ? QStringLiteral("does not exist") : QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return adopt(fd, file, path, QIODevice::ReadOnly, error);
}

} // namespace Io
} // namespace Hyl
