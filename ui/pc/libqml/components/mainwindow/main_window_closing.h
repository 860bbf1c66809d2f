#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace QML {

// Closing the main window never ends it: the window is minimised when the
// program is pinned to the task bar or no tray can bring it back, and
// hidden otherwise.
class MainWindowClosing : public QObject
{
    Q_OBJECT

public:
    // The pinned shortcuts are looked for under the home folder; the tray
    // is the system's.
    explicit MainWindowClosing(QWidget* window);

    // Minimises or hides the window; false (the window stays).
    bool close();
    // Whether a shortcut file in `folder` holds `programPath` (as Latin-1
    // bytes, its first letter upper case); false without the folder.
    static bool isPinnedToTaskBar(const QString& folder, const QString& programPath);
    // The folder of pinned shortcuts (tests point it at a fixture) and the
    // probe for a tray host.
    void setPinnedTaskBarFolder(const QString& folder) { m_PinnedTaskBarFolder = folder; }
    QString pinnedTaskBarFolder() const { return m_PinnedTaskBarFolder; }
    void setTrayAvailability(std::function<bool()> probe) { m_TrayAvailable = std::move(probe); }

private:
    QWidget* m_Window;
    QString m_PinnedTaskBarFolder;
    std::function<bool()> m_TrayAvailable;
};

} // namespace QML
