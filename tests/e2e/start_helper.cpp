// Starts the program the way main() does, answering every message window it
// shows (printing its title and text), so that a test can run start-ups that
// fail with a blocking message. With TAVO_HELPER_QUIT_AFTER_START set, a
// start that succeeds ends right away with 0.

#include "Dialogs/message_window.h"
#include "application/application.h"
#include "libqml/style/qml_style.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    Application application(argc, argv);
    if (application.isRunning())
        return 0;

    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &application, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<Dialogs::MessageWindow*>(widget);
            if (!box || !box->isVisible() || box->isAnswered())
                continue;
            std::printf("MESSAGE %s | %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
            std::fflush(stdout);
            box->acceptAndClose();
        }
    });
    answer.start(50);

    QML::Style style;
    if (!application.initialize())
        return 1;
    if (qEnvironmentVariableIsSet("TAVO_HELPER_QUIT_AFTER_START"))
        return 0;
    return QApplication::exec();
}
