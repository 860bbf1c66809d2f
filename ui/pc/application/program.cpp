#include "application/program.h"

#include "application/application.h"
#include "application/instance_message.h"
#include "Widgets/program_style.h"
#include "application/url_protocols.h"
#include "libqml/style/qml_style.h"

#include <Vyx/Service/Commands.h>

#include <QStringList>

#include <cstdio>
#include <cstring>

#include <memory>

namespace Program {

int main(int& argc, char** argv, const Options& options)
{
    // The commands of TAVO_SCENARIO files, without starting the program.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scenario-help") == 0) {
            std::fputs(Vyx::Service::Commands::helpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
    }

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

    // Windows take it from QML::Style::instance() when they are made (or from
    // the QML window they are made under) and hand it to their views.
    style = std::make_unique<QML::Style>();
    // The widget style, before the first widget (the application owns it).
    QApplication::setStyle(new Widgets::ProgramStyle);
    if (options.prepare)
        options.prepare(application);
    if (options.initialize && !application.initialize())
        return 1;
    return options.run ? options.run(application) : QApplication::exec();
}

} // namespace Program
