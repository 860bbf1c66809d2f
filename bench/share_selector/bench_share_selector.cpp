// The share source selector as a person leaves it open: the displays and 40
// applications listed, the chosen source's preview fetched again every
// 400 ms, against a bare grid of 44 Image items that fetch the same
// provider's pictures (each display and application) every 400 ms, in one
// run. Prints the user-interface thread's CPU time per second of each and
// their ratio (target at most 1.5), and the longest pass of the event loop
// of each and their ratio (target at most 2), the absolute figures beside.
//
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software build/ui/bench_share_selector [seconds]
//   xvfb-run -a -s "-screen 0 1280x800x24 -screen 1 1280x800x24 -screen 2 1280x800x24
//       -screen 3 1280x800x24" build/ui/bench_share_selector [seconds]   (one line: 4 X screens)
#include "application/ApplicationInfo.h"
#include "bench_support.h"
#include "contact_list_bench.h"
#include "libqml/components/communicationswindow/share_windows.h"
#include "libqml/items/scrape_preview_provider.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include <BrevClient/ScraperModels.h>
#include <BrevClient/ShareSources.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Webcollab/ShareController.h>
#include <Vyx/Webcollab/WebcollabBase.h>

#include <QApplication>
#include <QEventLoop>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

constexpr int Applications = 40;

qint64 threadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Result
{
    double cpuMsPerSecond = 0;
    double longestPassMs = 0;
    int over16 = 0;
};

// The user-interface thread's CPU time per second while the loop runs
// freely for `seconds`, then the longest pass over as long again.
Result measure(int seconds)
{
    Result result;
    // Settle: the first pictures and layouts.
    BenchSupport::waitFor([] { return false; }, 1000);
    QEventLoop loop;
    const qint64 start = threadNs();
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    result.cpuMsPerSecond = double(threadNs() - start) / 1e6 / seconds;
    BenchSupport::PassTimer passes;
    passes.reset();
    BenchSupport::waitForEachPass([] { return false; }, seconds * 1000);
    passes.finishPass();
    result.longestPassMs = passes.longestMs();
    result.over16 = passes.over16();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(2, QString::fromLatin1(argv[1]).toInt()) : 10;
    ApplicationInfo::initResources();
    registerQmlTypes();
    auto* theme = new QML::Style(&app);

    BenchSupport::RosterSignIn alice = BenchSupport::signInWithRoster(1);
    if (!alice.session)
        return 1;
    alice.session->commsSessionController()->createCall(QStringLiteral("sip:bob@demo.tavo"));
    alice.service->scheduler()->runUntilIdle();
    Vyx::Controllers::CommunicationSession* session = alice.session->commsSessionController()->getSessions().value(0);
    if (!session || !session->shareController()) {
        std::fprintf(stderr, "no session to share in\n");
        return 1;
    }
    Vyx::Webcollab::WebcollabBase* share = session->shareController()->ensureWebcollab(session);
    BrevClient::ApplicationScraperModel* applications = share->sources()->applications();
    for (int i = applications->rowCount(); i < Applications; ++i)
        applications->addDemoApplication(QStringLiteral("Application %1").arg(i + 1));
    BrevClient::DisplayScraperModel* displays = share->sources()->displays();

    QStringList ids;
    for (int row = 0; row < displays->rowCount(); ++row)
        ids << QStringLiteral("displays/%1").arg(displays->at(row)->getScrapingTarget());
    for (int row = 0; row < applications->rowCount(); ++row)
        ids << QStringLiteral("applications/%1").arg(applications->at(row)->getScrapingTarget());

    // The bare grid.
    Result bare;
    {
        QQuickWidget view;
        view.engine()->addImageProvider(QStringLiteral("previews"), new QML::ScrapePreviewProvider(share));
        view.setResizeMode(QQuickWidget::SizeViewToRootObject);
        view.setSource(QUrl(QStringLiteral("qrc:/bench/BareGrid.qml")));
        if (!view.rootObject()) {
            std::fprintf(stderr, "the bare grid did not load\n");
            return 1;
        }
        view.rootObject()->setProperty("ids", ids);
        view.show();
        bare = measure(seconds);
    }

    // The selector.
    Result selector;
    {
        QML::BrevShareSelector window(theme, session);
        if (!window.loadDocument()) {
            std::fprintf(stderr, "the selector did not load\n");
            return 1;
        }
        window.resize(QML::BrevShareSelector::MinimumWidth, QML::BrevShareSelector::MinimumHeight);
        window.show();
        selector = measure(seconds);
    }

    std::printf("sources: %d displays, %d applications (%s); %d s each, load %s\n", int(displays->rowCount()),
                int(applications->rowCount()), qPrintable(QGuiApplication::platformName()), seconds,
                qPrintable(BenchSupport::loadAverage()));
    std::printf("bare grid of %d images: %.1f ms of UI thread per second, longest pass %.2f ms (%d over 16 ms)\n",
                int(ids.size()), bare.cpuMsPerSecond, bare.longestPassMs, bare.over16);
    std::printf("selector:                %.1f ms of UI thread per second, longest pass %.2f ms (%d over 16 ms)\n",
                selector.cpuMsPerSecond, selector.longestPassMs, selector.over16);
    const double ratio = selector.cpuMsPerSecond / qMax(0.001, bare.cpuMsPerSecond);
    const double passRatio = selector.longestPassMs / qMax(0.001, bare.longestPassMs);
    std::printf("UI time ratio: %.2f (target <= 1.5) %s\n", ratio, ratio <= 1.5 ? "ok" : "OVER");
    std::printf("longest pass ratio: %.2f (target <= 2) %s\n", passRatio, passRatio <= 2 ? "ok" : "OVER");
    return 0;
}
