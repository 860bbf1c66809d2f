/*
 * Collects facts about the running system and program into text for the log and diagnostics. It
 * also builds the user agent string for web requests from the application name and version, the OS
 * and the CPU architecture.
 */
#include "SystemInfo.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCoreApplication>
#include <QLocale>
#include <QSysInfo>
#include <QtGlobal>

namespace Vyx {
namespace Utils {

namespace {
const char* const LibraryVersion = "21.3";
}

QString SystemInfo::systemData()
{
    QStringList lines;
    lines << QStringLiteral("Operating system: %1").arg(QSysInfo::prettyProductName());
    lines << QStringLiteral("Kernel: %1 %2").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion());
    // The current and build architectures can differ, for example a 32-bit build running on a
    // 64-bit system.
    lines << QStringLiteral("CPU architecture: %1 (build %2)")
                 .arg(QSysInfo::currentCpuArchitecture(), QSysInfo::buildCpuArchitecture());
    lines << QStringLiteral("Qt: %1 (built with %2)")
                 .arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR));
    lines << QStringLiteral("Program: %1 %2")
                 .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
    lines << QStringLiteral("Locale: %1").arg(QLocale::system().name());
    return lines.join(QLatin1Char('\n'));
}

void SystemInfo::logSystemData()
{
    // The joined text is split back into lines so the logging helper can write each one on its
    // own.
    LOG_INFO() << "System data:\n" << Hyl::Core::Logging::lines(systemData().split(QLatin1Char('\n')));
}

QString userAgent()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("tavo");
    // Spaces are removed so the product token before '/' stays one word. An application "My App"
    // with no version gives "MyApp/0".
    name.remove(QLatin1Char(' '));
    const QString version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("0")
                                                                             : QCoreApplication::applicationVersion();
    return QStringLiteral("%1/%2 (%3; %4) Vyx/%5")
        .arg(name, version, QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(),
             QString::fromLatin1(LibraryVersion));
}

} // namespace Utils
} // namespace Vyx
