/*
 * Adds the main window's key bindings as QShortcut children of the window, each reported through
 * the step callback. The crash key is added only when crashingEnabled() allows it and leads to
 * crash(). The session debug key is relayed as this object's showSessionDebugWindow signal.
 */
#include "libqml/components/mainwindow/main_window_shortcuts.h"

#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>

#include <QShortcut>
#include <QWidget>

#include <cstdlib>

namespace QML {

MainWindowShortcuts::MainWindowShortcuts(QWidget* window, const Step& step)
    : QObject(window)
{
    // The crash reporter's trial: only where the installation allows it.
    if (crashingEnabled()) {
        step("crash shortcut");
        auto* crashKey
            = new QShortcut(Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sCrashClient), window);
        crashKey->setObjectName(QStringLiteral("crashShortcut"));
        CONNECT4(crashKey, &QShortcut::activated, this, &MainWindowShortcuts::crash);
    }

    // The session debug window: the application opens it.
    auto* sessionDebugKey = new QShortcut(
        Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sShowSessionDebugWindow), window);
    sessionDebugKey->setObjectName(QStringLiteral("sessionDebugShortcut"));
    CONNECT4(sessionDebugKey, &QShortcut::activated, this, &MainWindowShortcuts::showSessionDebugWindow);
}

bool MainWindowShortcuts::crashingEnabled()
{
    // The value is read as text, trimmed and lower-cased, so "True" and " 1 " both count. When the
    // key is absent, the default false reads as "false", which matches neither accepted value.
    const QString crashing = Vyx::Settings(Vyx::Settings::Application)
                                 .value(QStringLiteral("settings/crashing_enabled"), false)
                                 .toString()
                                 .trimmed()
                                 .toLower();
    return crashing == QLatin1String("true") || crashing == QLatin1String("1");
}

void MainWindowShortcuts::crash()
{
    LOG_FATAL() << "Crashing on request";
    // Ends the process at once, without destructors or exit handlers, once the fatal log entry has
    // been made.
    std::abort();
}

} // namespace QML
