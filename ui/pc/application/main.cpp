#include "application/application.h"
#include "application/instance_message.h"
#include "application/url_protocols.h"
#include "libqml/style/qml_style.h"

#include <QStringList>

int main(int argc, char* argv[])
{
    // Process DPI awareness is a Windows setting; there is nothing to set here.
    Application application(argc, argv);

    if (application.isRunning()) {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        // Links the desktop hands over ("tavo:...") travel as the option.
        return InstanceMessage::handOff(application, UrlProtocols::linkArguments(arguments), 5000);
    }

    // The theme object lives on the stack and goes before the application object.
    QML::Style style;
    if (!application.initialize())
        return 1;
    return QApplication::exec();
}
