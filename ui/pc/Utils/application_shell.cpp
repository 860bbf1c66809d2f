/*
 * Keeps one process-wide pointer to the registered shell and supplies the default program folder.
 */
#include "Utils/application_shell.h"

#include <QCoreApplication>

namespace Utils {

namespace {
// Null until registerShell runs and again after the registered shell unregisters.
ApplicationShell* g_Shell = nullptr;
}

ApplicationShell::ApplicationShell() = default;

ApplicationShell::~ApplicationShell()
{
    unregisterShell(this);
}

QString ApplicationShell::programFolder() const
{
    return QCoreApplication::applicationDirPath();
}

ApplicationShell* ApplicationShell::instance()
{
    return g_Shell;
}

void ApplicationShell::registerShell(ApplicationShell* shell)
{
    g_Shell = shell;
}

void ApplicationShell::unregisterShell(ApplicationShell* shell)
{
    // Only the current shell clears the pointer, so an older shell's destructor leaves a newer
    // registration in place.
    if (g_Shell == shell)
        g_Shell = nullptr;
}

} // namespace Utils
