// The program's side of the side-by-side start-up benchmark: the program's own
// start (Program::main, with the single-instance check), which reports the
// first frame of the login window and its resident memory, then quits as
// a user closing the program from the login window would.

#include "first_frame.h"

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/window/qml_view.h"

int main(int argc, char** argv)
{
    Program::Options options;
    options.run = [](Application& application) {
        QML::LoginWindow* login = application.loginWindow();
        if (!login)
            return 1;
        FirstFrame::Watch watch(login->view());
        return FirstFrame::waitFor(watch, 20000) ? 0 : 1;
    };
    return Program::main(argc, argv, options);
}
