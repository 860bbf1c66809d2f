#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QFileDevice;

namespace Hyl {
namespace Io {

// The one way the program writes a file it keeps: settings, registry files,
// desktop entries, credentials, configuration and cookie files.
//
// A file is replaced whole or not at all: the new content goes to a
// temporary file beside the old one, every write, the flush and the sync to
// the disk are checked, and only then is it renamed over the old file. On
// any failure (a full disk, a read-only folder, a device error) the old file
// stays as it was, the temporary file is removed, the failure is logged and
// reported to the caller.
//
// (QSaveFile alone is not enough: its commit() reports success when the
// buffered data failed to reach a full disk, leaving an empty file behind.)
class CheckedWriter
{
public:
    // The steps a write goes through; a fault can be injected at each.
    enum Step { Open, Write, Flush, Sync, Rename };

    // Writes `data` as the new content of `path`. False on any failure, with
    // the reason in `error`; the old file is then untouched. The folder must
    // exist. `what` names the file in the log ("Settings file", ...).
    static bool writeFile(const QString& path, const QByteArray& data, QString* error = nullptr,
                          const QString& what = QStringLiteral("File"));

    // Writes `data` to an open file device (the temporary file of a
    // QSaveFile, for instance) and makes sure it reached the disk: each
    // write, the flush and the sync are checked. The caller commits or
    // discards the device. `path` is the file the device stands for.
    static bool writeDevice(QFileDevice& device, const QByteArray& data, const QString& path, QString* error = nullptr);

    // Test seam: a function asked before every step; when it returns a
    // non-empty text, the step fails with that text as the system's error.
    // Pass an empty function to remove it. Process-wide; tests only.
    using FaultHook = std::function<QString(Step step, const QString& path)>;
    static void setFaultHook(FaultHook hook);

    // Observer told of every failed write (after it is logged): the settings
    // store uses it to tell the user once. Process-wide; one observer.
    using FailureObserver = std::function<void(const QString& path, const QString& error)>;
    static void setFailureObserver(FailureObserver observer);

    // Used by writers outside this class (see writeDevice) to report through
    // the same log and observer.
    static void reportFailure(const QString& what, const QString& path, const QString& error);

    static QString stepName(Step step);
};

// Installs a fault hook for the lifetime of the object (tests).
class ScopedWriteFault
{
public:
    explicit ScopedWriteFault(CheckedWriter::FaultHook hook) { CheckedWriter::setFaultHook(std::move(hook)); }
    ~ScopedWriteFault() { CheckedWriter::setFaultHook(CheckedWriter::FaultHook()); }
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

} // namespace Io
} // namespace Hyl
