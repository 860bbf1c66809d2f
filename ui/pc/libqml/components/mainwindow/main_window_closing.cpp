/*
 * Decides what closing the main window does. close() reads the program path from the process
 * arguments and searches the pinned task-bar shortcut folder for it. It then asks the tray probe,
 * and either minimises or hides the window. The folder and the probe are set in the constructor
 * and can be replaced through the setters before close() is called.
 */
#include "libqml/components/mainwindow/main_window_closing.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/RegularFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QWidget>

namespace QML {

MainWindowClosing::MainWindowClosing(QWidget* window)
    : QObject(window)
    , m_Window(window)
    , m_PinnedTaskBarFolder(
          QDir::homePath()
          + QStringLiteral("/AppData/Roaming/Microsoft/Internet Explorer/Quick Launch/User Pinned/TaskBar"))
    , m_TrayAvailable([] { return QSystemTrayIcon::isSystemTrayAvailable(); })
{}

bool MainWindowClosing::isPinnedToTaskBar(const QString& folder, const QString& programPath)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    // Only the first byte is upper-cased, so "c:/App/x.exe" is searched as "C:/App/x.exe"; the
    // rest keeps its case.
    QByteArray path = programPath.toLatin1();
    if (!path.isEmpty())
        path[0] = char(QChar::fromLatin1(path.at(0)).toUpper().toLatin1());
    if (path.isEmpty())
        return false;
    const QFileInfoList files = dir.entryInfoList(QDir::Files);
    for (const QFileInfo& each : files) {
        // A shortcut that cannot be read holds nothing.
        QFile file;
        if (!Hyl::Io::RegularFile::open(file, each.absoluteFilePath()))
            continue;
        // A plain byte search over each whole shortcut file, so the path may sit anywhere inside
        // it.
        if (file.readAll().contains(path))
            return true;
    }
    return false;
}

bool MainWindowClosing::close()
{
    const QString program = QCoreApplication::arguments().value(0);
    // Without a tray to bring it back, the task bar does.
    if (isPinnedToTaskBar(m_PinnedTaskBarFolder, program) || !m_TrayAvailable || !m_TrayAvailable()) {
        LOG_INFO() << "Closing the main window minimises it";
        m_Window->showMinimized();
    } else {
        LOG_INFO() << "Closing the main window hides it";
        m_Window->hide();
    }
    return false;
}

} // namespace QML
