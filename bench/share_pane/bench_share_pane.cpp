// Frames of a shared screen painted into the share pane's viewer: 1920 x
// 1080 frames at 15 a second, arriving as wire data through the web
// collaboration (decoded, then painted scaled to fit), against a bare
// QQuickPaintedItem that draws the same images with drawImage, in one run.
// Prints the user-interface thread's time per frame of each, their ratio
// (target at most 1.5) and the longest pass of the event loop against the
// bare item's time per frame (target at most 3 times).
//
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software build/ui/bench_share_pane [frames]
#include "bench_support.h"
#include "libqml/items/view_share_brev.h"

#include <BrevClient/FrameCodec.h>
#include <Vyx/Webcollab/WebcollabBase.h>

#include <QApplication>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

constexpr int FramesPerSecond = 15;
constexpr QSize FrameSize(1920, 1080);
constexpr QSize PaneSize(960, 600);

// The thread's own CPU time in nanoseconds.
qint64 threadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The floor: draws the last image scaled to fit, nothing else.
class BareItem : public QQuickPaintedItem
{
public:
    void setFrame(const QImage& frame)
    {
        m_Frame = frame;
        update();
    }
    void paint(QPainter* painter) override
    {
        painter->fillRect(QRectF(0, 0, width(), height()), Qt::darkGray);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(QML::ViewShareBrev::targetRect(m_Frame.size(), QSizeF(width(), height())), m_Frame);
    }

private:
    QImage m_Frame;
};

QList<QImage> makeFrames()
{
    QList<QImage> frames;
    for (int i = 0; i < 4; ++i) {
        QImage image(FrameSize, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 80, 160, 200));
        QPainter painter(&image);
        painter.fillRect(i * 300, 200, 400, 600, Qt::yellow);
        painter.drawText(QRect(40, 40, 800, 100), QStringLiteral("frame %1").arg(i));
        frames << image;
    }
    return frames;
}

struct Result
{
    double nsPerFrame = 0;
    double longestPassNs = 0;
    int frames = 0;
};

// Shows `view`, then feeds `count` frames at 15 a second through `deliver`.
// The time of a frame is the user-interface thread's own time spent on it:
// its delivery (for the pane: the wire data decoded and handed on) and the
// scene's synchronisation and drawing (beforeSynchronizing to
// afterRendering; the software renderer paints on that thread).
template <typename Deliver>
Result run(QQuickWidget* view, int count, Deliver deliver)
{
    view->resize(PaneSize);
    view->show();
    BenchSupport::waitFor([] { return false; }, 300);
    BenchSupport::PassTimer passes;
    int delivered = 0;
    int drawn = 0;
    bool pending = false;
    qint64 busy = 0;
    qint64 renderStart = 0;
    QQuickWindow* scene = view->quickWindow();
    QObject::connect(
        scene, &QQuickWindow::beforeSynchronizing, view, [&] { renderStart = threadNs(); }, Qt::DirectConnection);
    QObject::connect(
        scene, &QQuickWindow::afterRendering, view,
        [&] {
            if (!pending)
                return;
            busy += threadNs() - renderStart;
            pending = false;
            ++drawn;
        },
        Qt::DirectConnection);
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1000 / FramesPerSecond);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 start = threadNs();
        deliver(delivered);
        busy += threadNs() - start;
        pending = true;
        ++delivered;
    });
    passes.reset();
    ticker.start();
    BenchSupport::waitForEachPass([&] { return delivered >= count; }, count * 1000);
    ticker.stop();
    // The last frame drawn too.
    BenchSupport::waitForEachPass([&] { return !pending; }, 1000);
    passes.finishPass();
    QObject::disconnect(scene, nullptr, view, nullptr);
    Result result;
    result.frames = drawn;
    result.nsPerFrame = double(busy) / qMax(1, drawn);
    result.longestPassNs = passes.longestMs() * 1e6;
    view->hide();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? qMax(15, QString::fromLatin1(argv[1]).toInt()) : 150;
    qmlRegisterType<QML::ViewShareBrev>("Kavrel", 1, 0, "ViewShareBrev");
    const QList<QImage> frames = makeFrames();
    QList<QVariantMap> wire;
    for (const QImage& frame : frames)
        wire << BrevClient::FrameCodec::encode(frame);

    // The bare item.
    QQuickWidget bareView;
    bareView.setResizeMode(QQuickWidget::SizeRootObjectToView);
    auto* bare = new BareItem;
    bareView.setContent(QUrl(), nullptr, bare);
    bare->setSize(QSizeF(PaneSize));
    QObject::connect(&bareView, &QQuickWidget::sceneGraphError, [] { std::fprintf(stderr, "scene graph error\n"); });
    const Result floor = run(&bareView, count, [&](int i) { bare->setFrame(frames.at(i % frames.size())); });

    // The share pane's viewer, fed by the web collaboration.
    Vyx::Webcollab::WebcollabBase share(Vyx::Webcollab::WebcollabBase::Sender{});
    share.applyState(QStringLiteral("share-1"), {{QStringLiteral("state"), 9}});
    QQuickWidget paneView;
    paneView.setResizeMode(QQuickWidget::SizeRootObjectToView);
    auto* viewer = new QML::ViewShareBrev;
    paneView.setContent(QUrl(), nullptr, viewer);
    viewer->setSize(QSizeF(PaneSize));
    viewer->setBackgroundColor(Qt::darkGray);
    viewer->setWebCollab(&share);
    const Result pane = run(&paneView, count, [&](int i) { share.applyFrame(wire.at(i % wire.size())); });

    std::printf("frames: %d of %dx%d at %d a second into %dx%d (%s)\n", count, FrameSize.width(), FrameSize.height(),
                FramesPerSecond, PaneSize.width(), PaneSize.height(), qPrintable(QGuiApplication::platformName()));
    std::printf("bare item:  %.2f ms per frame of the UI thread, longest pass %.2f ms\n", floor.nsPerFrame / 1e6,
                floor.longestPassNs / 1e6);
    std::printf("share pane: %.2f ms per frame of the UI thread, longest pass %.2f ms\n", pane.nsPerFrame / 1e6,
                pane.longestPassNs / 1e6);
    const double ratio = pane.nsPerFrame / floor.nsPerFrame;
    const double passRatio = pane.longestPassNs / floor.nsPerFrame;
    std::printf("ratio per frame: %.2f (target <= 1.5) %s\n", ratio, ratio <= 1.5 ? "ok" : "OVER");
    std::printf("longest pass / bare per frame: %.2f (target <= 3) %s\n", passRatio, passRatio <= 3 ? "ok" : "OVER");
    std::printf("frames drawn: bare %d, pane %d; shown by the pane: %llu, refused: %llu\n", floor.frames, pane.frames,
                (unsigned long long)share.framesShown(), (unsigned long long)share.framesRefused());
    return 0;
}
