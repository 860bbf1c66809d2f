/*
 * Replaces files on disk so that a failed write leaves the old content in place. writeFile creates
 * a temporary file beside the target with mkstemp, writes it in full, syncs and closes it, renames
 * it over the target and then syncs the folder. At the first failing step it returns that step's
 * reason, removes the temporary file and reports the failure through reportFailure. writeDevice
 * makes the same checks on a device whose opening and commit belong to its owner. The fault hook
 * and the failure observer are process-wide and guarded by one mutex; each is copied out under the
 * lock and called after the lock is released, so a hook may itself call the setters without
 * blocking.
 */
#include "CheckedWriter.h"

#include <Hyl/Core/Logging/Log.h>

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Hyl {
namespace Io {

namespace {

struct Hooks
{
    QMutex mutex;
    CheckedWriter::FaultHook fault;
    CheckedWriter::FailureObserver observer;
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

// The injected fault for a step, if any.
QString injected(CheckedWriter::Step step, const QString& path)
{
    CheckedWriter::FaultHook hook;
    {
        QMutexLocker lock(&hooks().mutex);
        hook = hooks().fault;
    }
    return hook ? hook(step, path) : QString();
}

// Reads errno, so it must be called straight after the failing call, before anything else can
// change errno.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Writes the whole buffer to a descriptor, going on after short writes.
bool writeAllTo(int fd, const char* data, qint64 size, QString* error)
{
    qint64 done = 0;
    while (done < size) {
        // Writes at most 1 MiB per call: a 3 MiB buffer takes at least three writes, and more if
        // the system accepts less each time.
        const ssize_t n = ::write(fd, data + done, size_t(qMin<qint64>(size - done, 1 << 20)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setError(error, systemError());
            return false;
        }
        // A zero return would otherwise loop forever, so it counts as a failure.
        if (n == 0) {
            setError(error, QStringLiteral("nothing could be written"));
            return false;
        }
        done += n;
    }
    return true;
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_Fd(fd)
    {}
    ~Descriptor() { close(); }
    int get() const { return m_Fd; }
    // The descriptor is forgotten before it is closed, so the destructor never closes it twice.
    // The result of close is returned because close can report an error from an earlier write.
    bool close()
    {
        if (m_Fd < 0)
            return true;
        const int fd = m_Fd;
        m_Fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_Fd;
};

} // namespace

QString CheckedWriter::stepName(Step step)
{
    switch (step) {
    case Open: return QStringLiteral("open");
    case Write: return QStringLiteral("write");
    case Flush: return QStringLiteral("flush");
    case Sync: return QStringLiteral("sync");
    case Rename: return QStringLiteral("rename");
    }
    return QString();
}

void CheckedWriter::setFaultHook(FaultHook hook)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().fault = std::move(hook);
}

void CheckedWriter::setFailureObserver(FailureObserver observer)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().observer = std::move(observer);
}

void CheckedWriter::reportFailure(const QString& what, const QString& path, const QString& reason)
{
    // A full disk is said as such, whatever step found it (QSettings' own
    // temporary file tells no reason at all).
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    // Less than 4096 bytes free on the target's file system counts as full. With a full disk, an
    // empty reason becomes "the disk is full", and "No space left on device" becomes "the disk is
    // full (No space left on device)".
    const bool full = disk.isValid() && disk.isReady() && !disk.isReadOnly() && disk.bytesAvailable() < 4096;
    QString error = reason;
    if (full && !reason.startsWith(QLatin1String("the disk is full"))) {
        // The fallback text that IniFile::sync uses when QSettings gives no reason counts as
        // telling nothing, so it is replaced rather than kept in brackets.
        const bool untold = reason.isEmpty() || reason == QLatin1String("the file or its folder cannot be written");
        error = untold ? QStringLiteral("the disk is full") : QStringLiteral("the disk is full (%1)").arg(reason);
    }
    LOG_ERROR() << what << " " << path << " cannot be written (" << error << "); the previous file is kept";
    FailureObserver observer;
    {
        QMutexLocker lock(&hooks().mutex);
        observer = hooks().observer;
    }
    if (observer)
        observer(path, error);
}

bool CheckedWriter::writeFile(const QString& path, const QByteArray& data, QString* error, const QString& what)
{
    QString problem;
    const QString failed = [&]() -> QString {
        const QFileInfo target(path);
        if (target.exists() && !target.isFile())
            return QStringLiteral("it is not a regular file");
        const QByteArray finalName = QFile::encodeName(path);
        // mkstemp replaces the X's in place. That is why finalName is kept apart, and why the
        // remover, made after mkstemp, holds the real temporary name.
        QByteArray temporary = QFile::encodeName(path) + ".new-XXXXXX";

        problem = injected(Open, path);
        if (!problem.isEmpty())
            return problem;
        Descriptor fd(::mkstemp(temporary.data()));
        if (fd.get() < 0)
            return systemError();
        // The temporary file goes whenever this function leaves early.
        struct Remover
        {
            QByteArray name;
            bool keep = false;
            ~Remover()
            {
                if (!keep)
                    ::unlink(name.constData());
            }
        } remover{temporary};

        // A replaced file keeps its permissions; a new one is private.
        struct stat old;
        const mode_t mode = ::stat(finalName.constData(), &old) == 0 ? (old.st_mode & 07777) : mode_t(0600);
        ::fchmod(fd.get(), mode);

        problem = injected(Write, path);
        if (!problem.isEmpty())
            return problem;
        if (!writeAllTo(fd.get(), data.constData(), data.size(), &problem))
            return problem;
        // Writes to a raw descriptor have no buffer of their own, so here the Flush step is only a
        // point where an injected fault can strike.
        problem = injected(Flush, path);
        if (!problem.isEmpty())
            return problem;
        problem = injected(Sync, path);
        if (!problem.isEmpty())
            return problem;
        // The data must be on the disk before the name points at it; otherwise a crash after the
        // rename could leave the target empty or short.
        if (::fsync(fd.get()) != 0)
            return systemError();
        if (!fd.close())
            return systemError();
        problem = injected(Rename, path);
        if (!problem.isEmpty())
            return problem;
        if (::rename(temporary.constData(), finalName.constData()) != 0)
            return systemError();
        // After the rename the temporary name no longer exists, so there is nothing left to
        // remove.
        remover.keep = true;
        // Make the rename itself durable.
        const QByteArray folder = QFile::encodeName(target.absolutePath());
        Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // A failure here is ignored, because the new file is already in place and the rename
        // cannot be undone.
        if (dir.get() >= 0)
            ::fsync(dir.get());
        return QString();
    }();
    if (failed.isEmpty())
        return true;
    setError(error, failed);
    reportFailure(what, path, failed);
    return false;
}

bool CheckedWriter::writeDevice(QFileDevice& device, const QByteArray& data, const QString& path, QString* error)
{
    // The device was opened and will be committed by its owner: faults of
    // those steps strike here, before the commit, with the same effect.
    QString problem = injected(Open, path);
    if (problem.isEmpty())
        problem = injected(Write, path);
    if (problem.isEmpty()) {
        qint64 done = 0;
        while (done < data.size()) {
            // A write may take less than asked, so the loop goes on from where it stopped; a count
            // of zero or less ends it with the device's error text.
            const qint64 n = device.write(data.constData() + done, data.size() - done);
            if (n <= 0) {
                problem = device.errorString();
                break;
            }
            done += n;
        }
    }
    if (problem.isEmpty())
        problem = injected(Flush, path);
    // flush() pushes the device's own buffer to the system, and the sync after it forces the data
    // onto the disk. A device without a file handle (-1) is not synced.
    if (problem.isEmpty() && !device.flush())
        problem = device.errorString();
    if (problem.isEmpty())
        problem = injected(Sync, path);
    if (problem.isEmpty() && device.handle() >= 0 && ::fsync(device.handle()) != 0)
        problem = systemError();
    if (problem.isEmpty())
        problem = injected(Rename, path);
    if (problem.isEmpty())
        return true;
    // Unlike writeFile, this does not call reportFailure; its caller reports the failure.
    setError(error, problem);
    return false;
}

} // namespace Io
} // namespace Hyl
