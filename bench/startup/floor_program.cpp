// The floor of the side-by-side start-up benchmark: the least Qt program that
// shows one QML document in a QQuickWidget. It reports its first frame and
// resident memory like the program's side does, then ends.

#include "first_frame.h"

#include <QApplication>
#include <QQuickWidget>
#include <QUrl>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Watching from before the view is made, as on the program's side.
    FirstFrame::Watch watch;
    QQuickWidget view;
    view.setResizeMode(QQuickWidget::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/floor/Floor.qml")));
    view.show();
    return FirstFrame::waitFor(watch, 20000) ? 0 : 1;
}
