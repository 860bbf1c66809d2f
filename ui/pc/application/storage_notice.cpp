/*
 * Warns the user, once per run and without blocking, that settings or logs are not being kept, and
 * logs each case. The constructor installs an observer on the checked writer, so a failed write on
 * any thread reaches reportWriteFailure. checkDataFolder probes the data folder at start and goes
 * through the same slot, so a failed probe and a later failed write share one box and one counter.
 * The log-folder warning has its own once-only flag. The box pointers are guarded and read back by
 * tests.
 */
#include "application/storage_notice.h"

#include "Dialogs/message_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/CheckedWriter.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

StorageNotice::StorageNotice(const Utils::WindowContext& windows, QObject* parent)
    : QObject(parent)
    , m_Windows(windows)
{
    // Failures may be reported on any thread; the box is shown on ours.
    QPointer<StorageNotice> self(this);
    // The queued call carries path and reason over to this object's thread before the box is made.
    // The guarded pointer drops any report that arrives after this object is gone.
    Hyl::Io::CheckedWriter::setFailureObserver([self](const QString& path, const QString& reason) {
        if (self)
            QMetaObject::invokeMethod(self.data(), "reportWriteFailure", Qt::QueuedConnection, Q_ARG(QString, path),
                                      Q_ARG(QString, reason));
    });
}

StorageNotice::~StorageNotice()
{
    // An empty observer replaces this object's, so the writer stops calling into it.
    Hyl::Io::CheckedWriter::setFailureObserver(Hyl::Io::CheckedWriter::FailureObserver());
}

Dialogs::MessageWindow* StorageNotice::settingsBox() const
{
    return m_SettingsBox;
}

Dialogs::MessageWindow* StorageNotice::logBox() const
{
    return m_LogBox;
}

QString StorageNotice::settingsTitle()
{
    return tr("Settings Not Kept");
}

QString StorageNotice::settingsText(const QString& path, const QString& reason)
{
    return tr("Settings and credentials cannot be written to %1 (%2).\n"
              "What you change now is not being kept.")
        .arg(QDir::toNativeSeparators(path), reason);
}

bool StorageNotice::checkDataFolder(const QString& dataFolder)
{
    QString reason;
    if (!QFileInfo(dataFolder).isDir()) {
        reason = tr("the folder does not exist");
    } else {
        // Only whether a file can be created matters; the temporary file is removed again when it
        // leaves scope.
        QTemporaryFile probe(dataFolder + QStringLiteral("/.write-probe-XXXXXX"));
        if (!probe.open())
            reason = probe.errorString();
    }
    if (reason.isEmpty())
        return true;
    LOG_ERROR() << "Settings and credentials cannot be written in " << dataFolder << " (" << reason
                << "); they are not being kept";
    // It goes through the write-failure path, so a later failed write adds to the count but shows
    // no second box.
    reportWriteFailure(dataFolder, reason);
    return false;
}

void StorageNotice::reportWriteFailure(const QString& path, const QString& reason)
{
    // The counter grows on every report while only the first one makes a box, so settingsNotices()
    // tells how many failures came in.
    ++m_SettingsNotices;
    if (m_SettingsNotices > 1)
        return; // once per run
    m_SettingsBox = Dialogs::MessageWindow::warning(
        m_Windows, QCoreApplication::applicationName() + QStringLiteral(": ") + settingsTitle(),
        settingsText(path, reason), false);
}

void StorageNotice::reportLogFolder(const QString& folder, const QString& reason)
{
    // The log record is written on every call; only the box is limited to one.
    LOG_ERROR() << "The log folder " << folder << " cannot be used (" << reason << ")";
    if (m_LogNoticeShown)
        return;
    m_LogNoticeShown = true;
    m_LogBox = Dialogs::MessageWindow::warning(
        m_Windows, QCoreApplication::applicationName() + QStringLiteral(": ") + tr("Log Folder Unusable"),
        tr("The log folder %1 cannot be used (%2).\nThe program runs on, but keeps no log file.")
            .arg(QDir::toNativeSeparators(folder), reason),
        false);
}
