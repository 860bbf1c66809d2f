#include "application/application.h"
#include "application/instance_message.h"
#include "libqml/style/qml_style.h"

#include <Vyx/Service/Commands.h>

#include <QStringList>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    // The commands of TAVO_SCENARIO files, without starting the program.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scenario-help") == 0) {
            std::fputs(Vyx::Service::Commands::helpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
    }

    // Process DPI awareness is a Windows setting; there is nothing to set here.
    Application application(argc, argv);

    if (application.isRunning()) {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return InstanceMessage::handOff(application, arguments, 5000);
    }

    // The theme object lives on the stack and goes before the application object.
    QML::Style style;
    if (!application.initialize())
        return 1;
    return QApplication::exec();
}
