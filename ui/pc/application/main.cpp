#include "application/application.h"
#include "application/instance_message.h"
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
        return InstanceMessage::handOff(application, arguments, 5000);
    }

    // The theme object lives on the stack and goes before the application object.
    QML::Style style;
    if (!application.initialize())
        return 1;
    return QApplication::exec();
}
