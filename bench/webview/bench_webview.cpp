// Timed harness (run by hand, not a test): a chat-like page of 1,000 rows in
// the program's web view item (WebView2 in a flickable, in a QQuickWidget on
// Qt Quick's software renderer), against the same page in a plain QWebView
// widget, in the same run. Prints one line per figure with both sides and
// their ratio (web view item / QWebView).
//
//   QT_QPA_PLATFORM=offscreen build/ui/bench_webview [rounds]
//   xvfb-run -a -s "-screen 0 1280x800x24" build/ui/bench_webview [rounds]
//
// Figures, as CPU time of the whole process (idle waits do not count):
//   paint       showing the page: from handing over the HTML to the first
//               frame on screen
//   wheel step  one frame of scrolling by 40 pixels (a wheel notch), averaged
//               over 200 steps
//   page step   one frame of scrolling by a page (560 pixels), averaged over
//               60 steps
// Each figure is the median over the rounds (default 5); the two sides take
// turns within each round.

#include "libqml/items/webview/webview_types.h"
#include "libqml/qml_types.h"

#include <QApplication>
#include <QEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebFrame>
#include <QWebView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

const QSize WindowSize(800, 600);
const int WheelSteps = 200;
const int WheelStep = 40;
const int PageSteps = 60;
const int PageStep = 560;

double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Runs the event loop until `done` holds.
void spinUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QString chatPage(int rows)
{
    static const char* const names[] = {"Alice Example", "Bob Sample", "Carol Test"};
    static const char* const texts[] = {
        "Hi, are we still on for the call at three?",
        "Yes. I will send the slides before then, together with the figures from last week and the notes.",
        "Great, thanks!",
        "Could you also invite the team from the other site? They asked about the plan for the next quarter and "
        "I think it would help if they heard it first hand rather than through a summary afterwards.",
    };
    QString html = QStringLiteral(
        "<html><head><style>"
        "body { margin: 0; font-family: sans-serif; font-size: 13px; background: #ffffff; }"
        ".row { padding: 6px 10px; border-bottom: 1px solid #e8e8e8; overflow: hidden; }"
        ".avatar { float: left; width: 28px; height: 28px; border-radius: 14px; margin-right: 8px; }"
        ".name { font-weight: bold; color: #20406a; } .time { color: #888; font-size: 11px; margin-left: 6px; }"
        ".text { margin-top: 2px; color: #222; }"
        "</style></head><body>");
    for (int i = 0; i < rows; ++i) {
        html += QStringLiteral("<div class=\"row\"><div class=\"avatar\" style=\"background:hsl(%1,60%,60%)\"></div>"
                               "<span class=\"name\">%2</span><span class=\"time\">%3:%4</span>"
                               "<div class=\"text\">%5 <a href=\"http://example.org/%6\">link</a></div></div>")
                    .arg((i * 47) % 360)
                    .arg(QLatin1String(names[i % 3]))
                    .arg(9 + i / 60)
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(QLatin1String(texts[i % 4]))
                    .arg(i);
    }
    html += QStringLiteral("</body></html>");
    return html;
}

// One side of the comparison: shows the page, then scrolls it.
class Side
{
public:
    virtual ~Side() = default;
    virtual double paint(const QString& html) = 0;  // CPU ms to the first frame
    virtual double scroll(int step, int count) = 0; // CPU ms per frame
    virtual QImage grab() = 0;
};

class QuickSide : public Side
{
public:
    double paint(const QString& html) override
    {
        m_Widget.reset(new QQuickWidget);
        m_Widget->setResizeMode(QQuickWidget::SizeRootObjectToView);
        m_Widget->resize(WindowSize);
        m_Widget->setSource(QUrl(QStringLiteral("qrc:/bench/ChatView.qml")));
        m_Widget->show();
        QObject::connect(
            m_Widget->quickWindow(), &QQuickWindow::afterRendering, m_Widget.get(), [this] { m_Frames++; },
            Qt::DirectConnection);
        spinUntil([this] { return m_Frames > 0; });
        QObject* root = m_Widget->rootObject();

        const double start = cpuMs();
        root->setProperty("html", html);
        spinUntil([root] { return root->property("loaded").toBool(); });
        const int frames = m_Frames;
        spinUntil([&] { return m_Frames > frames; });
        QCoreApplication::processEvents();
        return cpuMs() - start;
    }

    double scroll(int step, int count) override
    {
        QObject* flick = m_Widget->rootObject()->findChild<QObject*>(QStringLiteral("flick"));
        flick->setProperty("contentY", 0);
        int frames = m_Frames;
        m_Widget->quickWindow()->update();
        spinUntil([&] { return m_Frames > frames; });
        const double start = cpuMs();
        for (int i = 1; i <= count; ++i) {
            frames = m_Frames;
            flick->setProperty("contentY", i * step);
            spinUntil([&] { return m_Frames > frames; });
            QCoreApplication::processEvents();
        }
        return (cpuMs() - start) / count;
    }

    QImage grab() override { return m_Widget->grabFramebuffer(); }

private:
    std::unique_ptr<QQuickWidget> m_Widget;
    int m_Frames = 0;
};

class WidgetSide : public Side, public QObject
{
public:
    double paint(const QString& html) override
    {
        m_View.reset(new QWebView);
        m_View->resize(WindowSize);
        m_View->page()->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
        m_View->page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
        m_View->installEventFilter(this);
        m_View->show();
        spinUntil([this] { return m_Paints > 0; });
        bool loaded = false;
        QObject::connect(m_View.get(), &QWebView::loadFinished, m_View.get(), [&loaded] { loaded = true; });
        const double start = cpuMs();
        m_View->setHtml(html);
        spinUntil([&] { return loaded; });
        const int paints = m_Paints;
        m_View->update();
        spinUntil([&] { return m_Paints > paints; });
        return cpuMs() - start;
    }

    double scroll(int step, int count) override
    {
        QWebFrame* frame = m_View->page()->mainFrame();
        frame->setScrollPosition(QPoint(0, 0));
        QCoreApplication::processEvents();
        const double start = cpuMs();
        for (int i = 1; i <= count; ++i) {
            const int paints = m_Paints;
            frame->setScrollPosition(QPoint(0, i * step));
            spinUntil([&] { return m_Paints > paints; });
        }
        return (cpuMs() - start) / count;
    }

    QImage grab() override { return m_View->grab().toImage(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Counted once painted.
            const bool handled = QObject::eventFilter(watched, event);
            QMetaObject::invokeMethod(
                this, [this] { m_Paints++; }, Qt::QueuedConnection);
            return handled;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::unique_ptr<QWebView> m_View;
    int m_Paints = 0;
};

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

void report(const char* name, const QVector<double>& quick, const QVector<double>& widget)
{
    const double q = median(quick);
    const double w = median(widget);
    std::printf("%-12s web view item %8.2f ms   QWebView %8.2f ms   ratio %.2f\n", name, q, w, w > 0 ? q / w : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    registerQmlTypes();
    if (!QML::ensureWebViewTypes()) {
        std::fprintf(stderr, "The web view library is not beside the program\n");
        return 1;
    }
    const QString html = chatPage(1000);

    QVector<double> paintQ, paintW, wheelQ, wheelW, pageQ, pageW;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool quickFirst = round % 2 == 0;
            const bool quick = (turn == 0) == quickFirst;
            std::unique_ptr<Side> side;
            if (quick)
                side.reset(new QuickSide);
            else
                side.reset(new WidgetSide);
            const double paint = side->paint(html);
            const double wheel = side->scroll(WheelStep, WheelSteps);
            const double page = side->scroll(PageStep, PageSteps);
            (quick ? paintQ : paintW) << paint;
            (quick ? wheelQ : wheelW) << wheel;
            (quick ? pageQ : pageW) << page;
            if (round == 0 && qEnvironmentVariableIsSet("BENCH_WEBVIEW_GRAB"))
                side->grab().save(QString::fromLocal8Bit(qgetenv("BENCH_WEBVIEW_GRAB"))
                                  + (quick ? "-item.png" : "-widget.png"));
        }
    }
    std::printf("chat page of 1000 rows, %dx%d, %d rounds\n", WindowSize.width(), WindowSize.height(), rounds);
    report("paint", paintQ, paintW);
    report("wheel step", wheelQ, wheelW);
    report("page step", pageQ, pageW);
    return 0;
}
