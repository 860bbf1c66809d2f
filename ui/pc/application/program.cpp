#include "application/program.h"

#include "application/application.h"
#include "application/instance_message.h"
#include "application/logging_setup.h"
#include "Widgets/program_style.h"
#include "application/url_protocols.h"
#include "libqml/style/qml_style.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Client.h>
#include <Vyx/Service/Commands.h>

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include <memory>

namespace Program {

namespace {

// An event loop that ends with a session open (the desktop asked the
// program to quit) leaves the session's windows up: they go now, the way
// Exit takes them, while the application and theme objects still stand
// (torn down later, their documents would read a theme already gone).
void endOpenSession(Application& application)
{
    Vyx::Client* client = application.client();
    if (!client || !application.session())
        return;
    static constexpr int LongestWait = 5000;
    QEventLoop loop;
    CONNECT4(client, &Vyx::Client::quit, &loop, &QEventLoop::quit);
    QTimer::singleShot(LongestWait, &loop, &QEventLoop::quit);
    client->exit();
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int& argc, char** argv, const Options& options)
{
    // The commands of TAVO_SCENARIO files, without starting the program.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scenario-help") == 0) {
            std::fputs(Vyx::Service::Commands::helpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
    }

    // The terminal hears warnings and errors only, from the first record on
    // (a later start that hands its links over writes records too).
    LoggingSetup::applyLevels();

    // Process DPI awareness is a Windows setting; there is nothing to set here.

    // The theme object outlives the application object and with it every
    // window: documents keep reading it until their views are gone.
    std::unique_ptr<QML::Style> style;
    Application application(argc, argv);

    // Links the desktop hands over ("tavo:...") travel as the option.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    arguments = UrlProtocols::linkArguments(arguments);
    // The application object read no link yet when another instance runs or
    // the command line is over the limits: the check comes first.
    if (options.singleInstance && application.isRunning())
        return InstanceMessage::handOff(application, arguments, 5000);
    QString detail;
    const QString refused = InstanceMessage::refusal(arguments, false, &detail);
    if (!refused.isNull())
        return InstanceMessage::refuse(refused, detail);

    // Windows take it from the application's window context (or from the
    // window they are made under) and hand it to their views.
    style = std::make_unique<QML::Style>();
    application.setWindowTheme(style.get());
    // The widget style, before the first widget (the application owns it).
    QApplication::setStyle(new Widgets::ProgramStyle);
    if (options.prepare)
        options.prepare(application);
    if (options.initialize && !application.initialize())
        return 1;
    const int code = options.run ? options.run(application) : QApplication::exec();
    endOpenSession(application);
    return code;
}

} // namespace Program
