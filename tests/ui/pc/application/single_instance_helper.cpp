// A program built like the real one for the single-instance test: the first
// start prints "PRIMARY" and then, for every message of a later start,
// "ARGUMENTS:<arguments joined by |>" (or "MESSAGE:<text>" for a message
// that is no framed list), "LINK:<room link kept>", "BOX:<text, lines
// joined by |>" for each "Room Link" message box the message made and
// "BOXES:<n>", the number of such boxes made so far; a later start prints
// "SECONDARY", hands over its command line as the program does, prints
// "SENT:true" or "SENT:false" and ends with 0.

#include "Dialogs/message_window.h"
#include "application/application.h"
#include "application/instance_message.h"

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
        const QStringList arguments = QCoreApplication::arguments();
        if (arguments.contains(QStringLiteral("--old-form"))) {
            // As an older program did: the arguments joined by blanks.
            const bool sent = application.sendMessage(arguments.mid(1).join(QLatin1Char(' ')), 5000);
            say(sent ? QStringLiteral("SENT:true") : QStringLiteral("SENT:false"));
            return 0;
        }
        const QString message = Application::messageForArguments(arguments);
        if (message.toUtf8().size() > SingleApplication::MaxMessageBytes)
            return InstanceMessage::handOff(application, arguments, 5000);
        const bool sent = application.sendMessage(message, 5000);
        say(sent ? QStringLiteral("SENT:true") : QStringLiteral("SENT:false"));
        return 0;
    }
    // The first instance: "--idle-timeout-ms=N" shortens the time a silent
    // connection may stay.
    for (const QString& argument : QCoreApplication::arguments())
        if (argument.startsWith(QLatin1String("--idle-timeout-ms=")))
            application.setIdleTimeout(argument.mid(18).toInt());
    QObject::connect(&application, &SingleApplication::messageReceived, &application, [&application](const QString& m) {
        QStringList arguments;
        if (InstanceMessage::decodeFramed(m, &arguments))
            say(QStringLiteral("ARGUMENTS:") + arguments.join(QLatin1Char('|')));
        else
            say(QStringLiteral("MESSAGE:") + m);
        application.onMessageReceived(m);
        say(QStringLiteral("LINK:") + application.pendingTavoLink());
        int boxes = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<Dialogs::MessageWindow*>(widget);
            if (!box || box->windowTitle() != QLatin1String("Room Link"))
                continue;
            ++boxes;
            if (!box->property("told").toBool()) {
                box->setProperty("told", true);
                say(QStringLiteral("BOX:") + box->text().replace(QLatin1Char('\n'), QLatin1Char('|')));
            }
        }
        say(QStringLiteral("BOXES:%1").arg(boxes));
    });
    say(application.isListening() ? QStringLiteral("PRIMARY") : QStringLiteral("PRIMARY-NOT-LISTENING"));
    return QApplication::exec();
}
