#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace QML {

// The main window's own keys: the session debug window's (the application
// opens it), and the crash reporter's trial, which ends the process
// abnormally; the latter only where the installation allows it
// ("settings/crashing_enabled" true or 1).
class MainWindowShortcuts : public QObject
{
    Q_OBJECT

public:
    // What the construction did, for the window's list of steps.
    using Step = std::function<void(const char*)>;

    // The keys are `window`'s children.
    MainWindowShortcuts(QWidget* window, const Step& step);

    // Whether the installation allows the crash key.
    static bool crashingEnabled();
    // Ends the process abnormally.
    [[noreturn]] static void crash();

signals:
    void showSessionDebugWindow();
};

} // namespace QML
