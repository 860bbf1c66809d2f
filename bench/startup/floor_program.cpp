// The floor of the side-by-side start-up benchmark: the least Qt program that
// shows one QML document in a QQuickWidget, placed where the program places
// its login window (the middle of the screen). It reports its first frame and
// resident memory like the program's side does; then the longest event-loop
// pass from that frame over the next 100 ms (on the clock and in processor
// time), the same measure the program's side takes up to the end of its
// deferred work; then the longest pass of a repaint of the whole window (its
// scene changed everywhere, rendered and painted), the median of a few; then
// it ends.

#include "first_frame.h"

#include <QApplication>
#include <QColor>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

// Sets `painted` at the view's next paint after its scene was rendered.
class RepaintWatch : public QObject
{
public:
    explicit RepaintWatch(QQuickWidget* view)
        : m_View(view)
    {
        connect(
            view->quickWindow(), &QQuickWindow::afterRendering, this, [this] { m_Rendered = true; },
            Qt::DirectConnection);
        view->installEventFilter(this);
    }
    void arm()
    {
        m_Rendered = false;
        m_Painted = false;
    }
    bool painted() const { return m_Painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_View && event->type() == QEvent::Paint && m_Rendered && !m_Painted) {
            // Marked first: the paint sent here passes this filter again.
            m_Painted = true;
            QCoreApplication::sendEvent(watched, event);
            return true;
        }
        return false;
    }

private:
    QQuickWidget* m_View;
    bool m_Rendered = false;
    bool m_Painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Watching from before the view is made, as on the program's side.
    FirstFrame::Watch watch;
    QQuickWidget view;
    view.setResizeMode(QQuickWidget::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/floor/Floor.qml")));
    // Where the program's login window goes: over the screen's middle, so
    // under the pointer of a fresh X server; the pointer's entering the
    // window costs a round trip to the server just after the first frame,
    // on both sides.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        view.move(screen->availableGeometry().center()
                  - QPoint(view.sizeHint().width() / 2, view.sizeHint().height() / 2));
    // The passes count from the first frame's, as on the program's side.
    std::unique_ptr<BenchSupport::PassTimer> settling;
    watch.reported = [&settling] { settling = std::make_unique<BenchSupport::PassTimer>(); };
    view.show();
    if (!FirstFrame::waitFor(watch, 20000))
        return 1;

    // The window settles (the window system's first events) before the
    // repaints are timed.
    FirstFrame::waitFor([] { return false; }, 100);
    settling->finishPass();
    std::printf("settled longest-pass %.3f longest-cpu %.3f\n", settling->longestMs(), settling->longestCpuMs());
    settling.reset();
    RepaintWatch repaint(&view);
    std::vector<double> longest;
    for (int i = 0; i < 5; ++i) {
        repaint.arm();
        BenchSupport::PassTimer passes;
        view.rootObject()->setProperty("color", QColor(i % 2 ? "#f4f4f4" : "#f0f0f0"));
        if (!FirstFrame::waitFor([&repaint] { return repaint.painted(); }, 5000))
            return 1;
        passes.finishPass();
        longest.push_back(passes.longestMs());
    }
    std::sort(longest.begin(), longest.end());
    std::printf("repaint %.3f\n", longest.at(longest.size() / 2));
    std::fflush(stdout);
    return 0;
}
