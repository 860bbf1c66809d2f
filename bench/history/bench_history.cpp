// The history view over 10,000 generated entries (the service's
// `history-fill alice 10000`), in the main window with its documents loaded
// and shown, against references in the same run, taking turns:
//   - opening: the history list given its rows (its model going from no
//     rows to the tab's rows) to the end of the next rendering, against a
//     bare ListView with one Text per row over the same rows;
//   - a tab switch: the tab's filter (what a click on a tab runs) to the end
//     of the next rendering, against a QSortFilterProxyModel with a role
//     filter over the same entries shown in the bare list; and the filters
//     alone (no view), the history's own filter against the plain one.
// Medians over the rounds, their ratios, and the absolute times beside.

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "bench_support.h"
#include "contact_list_bench.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Client.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Models/TimelineEntry.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using BenchSupport::loadAverage;
using BenchSupport::ManualTimer;
using BenchSupport::median;
using BenchSupport::waitForEachPass;

constexpr int Entries = 10000;

double ratio(double ours, double reference)
{
    return reference > 0 ? ours / reference : 0.0;
}

// Counts the renderings of a view's scene (the software renderer paints
// the widget where the scene changed).
class Frames : public QObject
{
public:
    explicit Frames(QQuickWidget* view)
    {
        connect(
            view->quickWindow(), &QQuickWindow::afterRendering, this, [this] { ++m_Count; }, Qt::DirectConnection);
    }
    // Runs the change and returns the time to the end of the next frame
    // (-1 when none came within 10 s).
    double timeToFrame(const std::function<void()>& change)
    {
        const int before = m_Count;
        QElapsedTimer clock;
        clock.start();
        change();
        if (!waitForEachPass([this, before] { return m_Count > before; }, 10000))
            return -1;
        return clock.nsecsElapsed() / 1e6;
    }
    void settle()
    {
        int seen = -1;
        while (seen != m_Count) {
            seen = m_Count;
            QElapsedTimer quiet;
            quiet.start();
            while (quiet.elapsed() < 50)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

private:
    int m_Count = 0;
};

// alice signed in to an embedded service whose history holds `entries` more.
struct HistorySignIn
{
    std::unique_ptr<Vyx::Service::Service> service;
    std::unique_ptr<Vyx::Client> client;
    Vyx::Sessions::SessionManagerBase* session = nullptr;
};

HistorySignIn signInWithHistory(int entries)
{
    HistorySignIn out;
    out.service
        = std::make_unique<Vyx::Service::Service>(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate());
    QString error;
    if (!Vyx::Service::Script(out.service.get())
             .run(QStringLiteral("history-fill alice %1").arg(entries), nullptr, &error)) {
        std::fprintf(stderr, "history-fill failed: %s\n", qPrintable(error));
        return out;
    }
    out.client = std::make_unique<Vyx::Client>(nullptr, nullptr, QString(), out.service.get());
    Vyx::Utils::Credentials::CredentialsData data(QStringLiteral("alice@demo.tavo"));
    data.setPassword(QStringLiteral("alice"));
    Vyx::Utils::Credentials::UserCredentials credentials;
    credentials.setCredentials(2, data);
    if (!out.client->signin(credentials, nullptr, QStringLiteral("demo.tavo"), nullptr)) {
        std::fprintf(stderr, "alice did not sign in\n");
        return out;
    }
    out.service->scheduler()->runUntilIdle();
    Vyx::Sessions::SessionManagerBase* session = out.client->currentSession();
    if (session && session->isSignedIn())
        out.session = session;
    else
        std::fprintf(stderr, "alice did not sign in\n");
    return out;
}

// The plain filter's text for a history tab: the entry type its rows have.
QString typeText(int filterType)
{
    using F = Vyx::Models::TimelineFilter;
    using E = Vyx::Models::TimelineEntry;
    switch (filterType) {
    case F::Chat: return QString::number(E::Chat);
    case F::Call: return QString::number(E::Call);
    default: return QString::number(E::VoiceMail);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(Hyl::Core::Logging::ApacheLogger::EError);
    Hyl::Core::Logging::ApacheLogger::setStderrLevel(Hyl::Core::Logging::ApacheLogger::EError);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    const QString load = loadAverage();

    ApplicationInfo::initResources();
    registerQmlTypes();
    QML::Style style;

    HistorySignIn signedIn = signInWithHistory(Entries);
    if (!signedIn.session)
        return 1;
    Vyx::Client& client = *signedIn.client;
    Vyx::Sessions::SessionManagerBase* session = signedIn.session;
    Vyx::Models::Timeline* timeline = session->timeline();
    if (!timeline || timeline->rowCount() < Entries) {
        std::fprintf(stderr, "the history holds %d entries, not %d\n", timeline ? timeline->rowCount() : 0, Entries);
        return 1;
    }

    Providers::Factory factory(session, session->contactsManager(), nullptr, nullptr, Utils::WindowContext());
    Providers::MenuActionProvider* menus = Providers::MenuActionProvider::create(&app);
    auto* timer = new ManualTimer;
    QML::MainWindow window(&client, &factory, menus, nullptr, nullptr, false, Utils::WindowContext(nullptr, &style),
                           timer);
    if (!window.activate()) {
        std::fprintf(stderr, "the main window's document did not load\n");
        return 1;
    }
    window.resize(320, 720);
    window.show();
    window.activeViewChanged(QStringLiteral("historyView"));
    QQuickWidget* ourView = window.view();
    if (!waitForEachPass([ourView] { return ourView->rootObject() && ourView->quickWindow(); }, 30000))
        return 1;
    QQuickItem* ourList = ourView->rootObject()->findChild<QQuickItem*>(QStringLiteral("historyList"));
    Vyx::Models::TimelineFilter* filter = window.timelineFilter();
    if (!ourList || !filter) {
        std::fprintf(stderr, "no history list in the main window's document\n");
        return 1;
    }
    Frames ourFrames(ourView);
    QQmlContext* ourContext = ourView->rootContext();

    // No rows, with the history's roles.
    QStandardItemModel empty;
    empty.setItemRoleNames(filter->roleNames());

    // The reference: a bare list at the history list's size.
    QQuickWidget reference;
    reference.setResizeMode(QQuickWidget::SizeRootObjectToView);
    reference.rootContext()->setContextProperty(QStringLiteral("referenceModel"), &empty);
    reference.setSource(QUrl(QStringLiteral("qrc:/history_bench/Reference.qml")));
    reference.resize(ourList->size().toSize().expandedTo(QSize(200, 400)));
    reference.show();
    QQuickItem* referenceList = reference.rootObject();
    if (!referenceList) {
        std::fprintf(stderr, "the reference did not load\n");
        return 1;
    }
    Frames referenceFrames(&reference);
    QQmlContext* referenceContext = reference.rootContext();

    // The plain role filter over the same entries, shown in the bare list
    // for the tab switch.
    QSortFilterProxyModel plain;
    plain.setSourceModel(timeline);
    plain.setFilterRole(Vyx::Models::Timeline::TypeRole);
    // The history's own filter and a plain one apart from any view.
    Vyx::Models::TimelineFilter ownAlone;
    ownAlone.setSourceModel(timeline);
    QSortFilterProxyModel plainAlone;
    plainAlone.setSourceModel(timeline);
    plainAlone.setFilterRole(Vyx::Models::Timeline::TypeRole);

    std::vector<double> ourOpen, referenceOpen, ourSwitch, referenceSwitch, ownFilter, plainFilter;
    const int tabs = 3;
    int shownRows = 0;
    for (int round = 0; round < rounds + 1; ++round) {
        // Opening: the list goes from no rows to the tab's rows.
        ourContext->setContextProperty(QStringLiteral("proxyTimelineModel"), &empty);
        ourFrames.settle();
        const double ours = ourFrames.timeToFrame(
            [ourContext, filter] { ourContext->setContextProperty(QStringLiteral("proxyTimelineModel"), filter); });
        ourFrames.settle();
        shownRows = filter->rowCount();
        referenceContext->setContextProperty(QStringLiteral("referenceModel"), &empty);
        referenceFrames.settle();
        const double bare = referenceFrames.timeToFrame([referenceContext, filter] {
            referenceContext->setContextProperty(QStringLiteral("referenceModel"), filter);
        });
        referenceFrames.settle();

        // Switching tabs: each tab in turn, to its frame.
        referenceContext->setContextProperty(QStringLiteral("referenceModel"), &plain);
        plain.setFilterFixedString(typeText(window.getTimelineFilterFlag()));
        referenceFrames.settle();
        std::vector<double> oursSwitch, bareSwitch, ownAloneMs, plainAloneMs;
        for (int tab = 0; tab < tabs; ++tab) {
            oursSwitch.push_back(ourFrames.timeToFrame([&window, tab] { window.setFilterForTimelineTab(tab); }));
            ourFrames.settle();
            const QString text = typeText(window.getTimelineFilterFlag());
            bareSwitch.push_back(referenceFrames.timeToFrame([&plain, text] { plain.setFilterFixedString(text); }));
            referenceFrames.settle();
            QElapsedTimer clock;
            clock.start();
            ownAlone.resetFilter(Vyx::Models::TimelineFilter::Type(window.getTimelineFilterFlag()));
            (void)ownAlone.rowCount();
            ownAloneMs.push_back(clock.nsecsElapsed() / 1e6);
            clock.restart();
            plainAlone.setFilterFixedString(text);
            (void)plainAlone.rowCount();
            plainAloneMs.push_back(clock.nsecsElapsed() / 1e6);
        }
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("round %d: open %.2f / %.2f ms; switch %.2f / %.2f ms; filters %.2f / %.2f ms\n", round, ours,
                        bare, median(oursSwitch), median(bareSwitch), median(ownAloneMs), median(plainAloneMs));
        if (round == 0)
            continue; // warm-up
        ourOpen.push_back(ours);
        referenceOpen.push_back(bare);
        ourSwitch.insert(ourSwitch.end(), oursSwitch.begin(), oursSwitch.end());
        referenceSwitch.insert(referenceSwitch.end(), bareSwitch.begin(), bareSwitch.end());
        ownFilter.insert(ownFilter.end(), ownAloneMs.begin(), ownAloneMs.end());
        plainFilter.insert(plainFilter.end(), plainAloneMs.begin(), plainAloneMs.end());
    }

    std::printf("history: %d entries (%d on the last tab opened), %d rounds (after one warm-up), %s renderer\n",
                timeline->rowCount(), shownRows, rounds,
                qPrintable(QQuickWindow::sceneGraphBackend().isEmpty() ? QStringLiteral("default")
                                                                       : QQuickWindow::sceneGraphBackend()));
    std::printf("opening, to the first frame: %.2f ms vs %.2f ms bare list, ratio %.2f (target <= 2)\n",
                median(ourOpen), median(referenceOpen), ratio(median(ourOpen), median(referenceOpen)));
    std::printf("tab switch, to the frame: %.2f ms vs %.2f ms plain role filter in the bare list, ratio %.2f "
                "(target <= 2)\n",
                median(ourSwitch), median(referenceSwitch), ratio(median(ourSwitch), median(referenceSwitch)));
    std::printf("tab switch, the filters alone: %.3f ms vs %.3f ms plain role filter, ratio %.2f\n", median(ownFilter),
                median(plainFilter), ratio(median(ownFilter), median(plainFilter)));
    std::printf("load average before: %s, after: %s\n", qPrintable(load), qPrintable(loadAverage()));
    return 0;
}
