// A program built like the real one for the single-instance test: the first
// start prints "PRIMARY" and then, for every message of a later start,
// "MESSAGE:<text>" and "LINK:<room link kept>"; a later start prints
// "SECONDARY", hands over its command line as the program does, prints
// "SENT:true" or "SENT:false" and ends with 0.

#include "application/application.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <cstdio>

namespace {
void say(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char* argv[])
{
    Application application(argc, argv);
    if (application.isRunning()) {
        say(QStringLiteral("SECONDARY"));
        const bool sent = application.sendMessage(Application::messageForArguments(QCoreApplication::arguments()), 5000);
        say(sent ? QStringLiteral("SENT:true") : QStringLiteral("SENT:false"));
        return 0;
    }
    QObject::connect(&application, &SingleApplication::messageReceived, &application, [&application](const QString& m) {
        say(QStringLiteral("MESSAGE:") + m);
        application.onMessageReceived(m);
        say(QStringLiteral("LINK:") + application.pendingTavoLink());
    });
    say(application.isListening() ? QStringLiteral("PRIMARY") : QStringLiteral("PRIMARY-NOT-LISTENING"));
    return QApplication::exec();
}
