// The main window's contact list over 10,000 contacts (the service's
// `roster-fill alice 10000`), with its documents loaded and shown, against a
// bare ListView with one Text per row over the same contact list rows, in
// the same run, taking turns:
//   - the first frame after the roster arrives in the list: from the list's
//     model going from no rows to the whole roster (each view's own proxy
//     given the contact list's rows) to the end of the next rendering;
//   - (BENCH_PARTS=1) what clearing the search costs the own contacts'
//     filter alone, from a text that matched nothing to every row;
//   - scrolling from one end to the other in steps of a few rows, each step
//     timed to the end of its frame: the worst (and the median) frame;
//   - each keystroke of a 12-letter name typed into the search (as
//     bench/search_typing: the search when its delay is over) with the
//     documents loaded, against a plain QSortFilterProxyModel's fixed-string
//     filter over the same rows.
// Medians over the rounds, their ratios, and the absolute times beside.

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include <Vyx/Models/SearchFilter.h>

#include "bench_support.h"
#include "contact_list_bench.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Client.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QIdentityProxyModel>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using BenchSupport::loadAverage;
using BenchSupport::ManualTimer;
using BenchSupport::median;
using BenchSupport::worst;

using BenchSupport::waitForEachPass;

// The search's delay, fired by the benchmark when it wants the search.
int over(const std::vector<double>& values, double limit)
{
    return int(std::count_if(values.begin(), values.end(), [limit](double v) { return v > limit; }));
}

double ratio(double ours, double reference)
{
    return reference > 0 ? ours / reference : 0.0;
}

// Counts the renderings of a view's scene (the frames: the software
// renderer paints the widget where the scene changed).
class Frames : public QObject
{
public:
    explicit Frames(QQuickWidget* view)
        : m_View(view)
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
    // Lets the view finish whatever it still draws.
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
    QQuickWidget* m_View;
    int m_Count = 0;
};

// Scrolls a list view from its beginning to its end in steps of `step`
// pixels, each step timed to its frame; the frame times.
std::vector<double> scrollEndToEnd(QQuickItem* list, Frames& frames, qreal step)
{
    std::vector<double> times;
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    frames.settle();
    for (int guard = 0; guard < 100000; ++guard) {
        const qreal y = list->property("contentY").toReal();
        const qreal end
            = list->property("originY").toReal() + list->property("contentHeight").toReal() - list->height();
        if (y >= end - 0.5)
            break;
        const double ms
            = frames.timeToFrame([list, y, step, end] { list->setProperty("contentY", std::min(y + step, end)); });
        if (ms < 0)
            break;
        times.push_back(ms);
    }
    return times;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(Hyl::Core::Logging::ApacheLogger::EError);
    Hyl::Core::Logging::ApacheLogger::setStderrLevel(Hyl::Core::Logging::ApacheLogger::EError);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const QString load = loadAverage();

    ApplicationInfo::initResources();
    registerQmlTypes();
    QML::Style style;

    BenchSupport::RosterSignIn roster = BenchSupport::signInWithRoster(10000);
    if (!roster.session)
        return 1;
    Vyx::Service::Service& service = *roster.service;
    Vyx::Client& client = *roster.client;
    Vyx::Sessions::SessionManagerBase* session = roster.session;

    // The main window with its documents, at a usual size, showing the
    // whole list.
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
    window.activeViewChanged(QStringLiteral("contactsView"));
    QQuickWidget* ourView = window.view();
    if (!waitForEachPass([ourView] { return ourView->rootObject() && ourView->quickWindow(); }, 30000))
        return 1;
    QQuickItem* ourList = ourView->rootObject()->findChild<QQuickItem*>(QStringLiteral("contactList"));
    if (!ourList) {
        std::fprintf(stderr, "no contact list in the main window's document\n");
        return 1;
    }
    Frames ourFrames(ourView);
    QAbstractItemModel* whole = window.wholeContactList();
    const int rows = whole->rowCount();
    auto* ourRows = qobject_cast<QIdentityProxyModel*>(window.contactListModel());
    if (!ourRows) {
        std::fprintf(stderr, "the contact list's model is not a proxy\n");
        return 1;
    }

    // No rows, with the contact list's roles.
    QStandardItemModel empty;
    empty.setItemRoleNames(whole->roleNames());
    // The reference: a bare list over the same rows, at the list's size.
    QIdentityProxyModel referenceRows;
    referenceRows.setSourceModel(&empty);
    QQuickWidget reference;
    reference.setResizeMode(QQuickWidget::SizeRootObjectToView);
    reference.rootContext()->setContextProperty(QStringLiteral("referenceModel"), &referenceRows);
    reference.setSource(QUrl(QStringLiteral("qrc:/contact_list/Reference.qml")));
    reference.resize(ourList->size().toSize());
    reference.show();
    Frames referenceFrames(&reference);
    QQuickItem* referenceList = reference.rootObject();
    if (!referenceList) {
        std::fprintf(stderr, "the reference did not load\n");
        return 1;
    }
    // The same cache of rows as the contact list's (its rows are as high).
    referenceList->setProperty("cacheBuffer", ourList->property("cacheBuffer"));
    const qreal step = 3 * 35; // a wheel's step: three rows

    std::vector<double> ourFirst, referenceFirst, ourWorstScroll, referenceWorstScroll, ourMedianScroll,
        referenceMedianScroll;
    for (int round = 0; round < rounds + 1; ++round) {
        if (qEnvironmentVariableIsSet("BENCH_PARTS")) {
            // Clearing the search: the own contacts' filter alone.
            window.ownSearchFilter()->setFilterRegExp(QStringLiteral("no such name \x7f"));
            QElapsedTimer part;
            part.start();
            window.ownSearchFilter()->setFilterRegExp(QString());
            std::printf("own contacts' filter from nothing matched to every row: %.2f ms\n", part.nsecsElapsed() / 1e6);
        }
        // Ours: the list's rows go from none to the whole roster (the
        // window's list model, a proxy, is given the roster's rows).
        ourRows->setSourceModel(&empty);
        ourFrames.settle();
        const double ours = ourFrames.timeToFrame([ourRows, whole] { ourRows->setSourceModel(whole); });
        ourFrames.settle();
        // The reference: from no rows to the same rows.
        referenceRows.setSourceModel(&empty);
        referenceFrames.settle();
        const double bare
            = referenceFrames.timeToFrame([&referenceRows, whole] { referenceRows.setSourceModel(whole); });
        referenceFrames.settle();

        const std::vector<double> ourScroll = scrollEndToEnd(ourList, ourFrames, step);
        const std::vector<double> referenceScroll = scrollEndToEnd(referenceList, referenceFrames, step);
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("round %d: first frame %.2f / %.2f ms; scroll %zu / %zu frames, worst %.2f / %.2f ms, "
                        "over 50 ms: %d / %d\n",
                        round, ours, bare, ourScroll.size(), referenceScroll.size(), worst(ourScroll),
                        worst(referenceScroll), over(ourScroll, 50), over(referenceScroll, 50));
        if (round == 0)
            continue; // warm-up
        ourFirst.push_back(ours);
        referenceFirst.push_back(bare);
        ourWorstScroll.push_back(worst(ourScroll));
        referenceWorstScroll.push_back(worst(referenceScroll));
        ourMedianScroll.push_back(median(ourScroll));
        referenceMedianScroll.push_back(median(referenceScroll));
    }

    // Keystrokes with the documents loaded, as bench/search_typing.
    const QString name = QStringLiteral("Member 04321");
    QSortFilterProxyModel plain;
    plain.setSourceModel(whole);
    plain.setFilterCaseSensitivity(Qt::CaseInsensitive);
    std::vector<double> ourKeys, plainKeys;
    for (int round = 0; round < rounds + 1; ++round) {
        window.searchTextChanged(QString());
        plain.setFilterFixedString(QString());
        service.scheduler()->runUntilIdle();
        ourFrames.settle();
        for (int typed = 1; typed <= name.size(); ++typed) {
            const QString text = name.left(typed);
            window.searchTextChanged(text);
            QElapsedTimer clock;
            clock.start();
            timer->fire();
            (void)window.contactListModel()->rowCount();
            const double oursMs = clock.nsecsElapsed() / 1e6;
            clock.restart();
            plain.setFilterFixedString(text);
            (void)plain.rowCount();
            const double plainMs = clock.nsecsElapsed() / 1e6;
            // The directory's answers and the frame come between keystrokes.
            service.scheduler()->runUntilIdle();
            ourFrames.settle();
            if (round == 0)
                continue;
            ourKeys.push_back(oursMs);
            plainKeys.push_back(plainMs);
        }
    }
    window.searchTextChanged(QString());

    std::printf("contact list: %d rows, %d rounds (after one warm-up), %s renderer\n", rows, rounds,
                qPrintable(QQuickWindow::sceneGraphBackend().isEmpty() ? QStringLiteral("default")
                                                                       : QQuickWindow::sceneGraphBackend()));
    std::printf("first frame after the roster: %.2f ms vs %.2f ms bare, ratio %.2f (target <= 2)\n", median(ourFirst),
                median(referenceFirst), ratio(median(ourFirst), median(referenceFirst)));
    std::printf("scrolling end to end, worst frame: %.2f ms vs %.2f ms bare, ratio %.2f (target <= 2); "
                "median frame %.2f ms vs %.2f ms\n",
                median(ourWorstScroll), median(referenceWorstScroll),
                ratio(median(ourWorstScroll), median(referenceWorstScroll)), median(ourMedianScroll),
                median(referenceMedianScroll));
    std::printf("keystroke with the documents, median: %.3f ms vs %.3f ms plain, ratio %.2f (target <= 2)\n",
                median(ourKeys), median(plainKeys), ratio(median(ourKeys), median(plainKeys)));
    std::printf("keystroke with the documents, worst:  %.3f ms vs %.3f ms plain, ratio %.2f (target <= 3)\n",
                worst(ourKeys), worst(plainKeys), ratio(worst(ourKeys), worst(plainKeys)));
    std::printf("load average before: %s, after: %s\n", qPrintable(load), qPrintable(loadAverage()));
    return 0;
}
