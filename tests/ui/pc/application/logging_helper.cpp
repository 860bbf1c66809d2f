// Child process of the logging test: sets logging up in the data folder given,
// with logging on or off, and ends with a fatal Qt message.
//
//     tst_app_logging_helper <fatal-log|fatal-quiet> <data folder>

#include "application/logging_setup.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Settings.h>

#include <QCoreApplication>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);

    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString data = QString::fromLocal8Bit(argv[2]);
    Hyl::Core::Logging::ApacheLogger::setEchoToStderr(false);
    Vyx::Settings::setPath(Vyx::Settings::Application, data);
    Vyx::Settings(Vyx::Settings::Application)
        .setValue(QStringLiteral("settings/loggingenabled"), mode == QLatin1String("fatal-log"));

    LoggingSetup::prepareLogFolder(data, QCoreApplication::applicationDirPath());
    LoggingSetup::setupLogging();
    qWarning("before the end");
    qFatal("the end has come");
    return 0;
}
