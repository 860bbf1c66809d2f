// 1,000 Anywhere locations, two ways in the same run, over the embedded
// service and the client controllers: the call-settings window opened at
// its Anywhere page (the whole window: its tabs, its six pages, the
// location list), and the floor, a bare ListView of two texts per row over
// the same model. For each: the time from making it to its first frame
// with the rows drawn, and the time to scroll the list to its end and draw.
// Medians over the rounds, absolute times and the ratio to the floor
// (target: opening at most 2 times the floor).
#include "demo_world.h"

#include "application/ApplicationInfo.h"
#include "libqml/components/callsettings/call_settings.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <Vyx/Backend/Vocabulary/CallServices.h>
#include <Vyx/Controllers/CallServiceLocations.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlContext>
#include <QQuickItem>
#include <QTextStream>

#include <algorithm>

#include <time.h>

namespace Words = Vyx::Backend::Vocabulary::CallServices;

namespace {

int Locations = 1000;
// The size of the page in the window (its "pageArea"), taken from the first
// window made: the page alone and the floor are shown at it.
QSize PageSize(376, 340);

// The user-interface thread's own processor time in ms: beside the time on
// the clock, the figure that other work on a loaded machine moves least
// (everything measured here, the drawing included, runs on this thread).
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

QQuickItem* find(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find(child, name))
            return found;
    return nullptr;
}

int rowsDrawn(QQuickItem* list)
{
    QQuickItem* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    return content ? content->childItems().size() : 0;
}

struct Figures
{
    double openMs = 0;
    double openCpuMs = 0;
    double scrollMs = 0;
    bool scrolled = false;
    QSize size;
};

// Scrolls the list to its end and draws.
void scrollToEnd(QQuickWidget* view, QQuickItem* list, Figures* f)
{
    QElapsedTimer timer;
    timer.start();
    const qreal end = list->property("contentHeight").toReal() - list->height();
    list->setProperty("contentY", end + list->property("originY").toReal());
    view->grabFramebuffer();
    f->scrollMs = timer.nsecsElapsed() / 1e6;
    f->scrolled = end > 0 && list->property("atYEnd").toBool();
}

Figures window(QML::Style* theme, Vyx::Sessions::SessionManagerBase* session)
{
    Figures f;
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadCpuMs();
    auto* settings = new QML::CallSettings(session, false, Utils::WindowContext(nullptr, theme));
    settings->showPage(1);
    settings->show();
    QQuickItem* list = find(settings->view()->rootObject(), QStringLiteral("locationList"));
    // The page fades in; its rows are made as soon as it is there.
    while (rowsDrawn(list) < 2) {
        QCoreApplication::processEvents();
        settings->view()->grabFramebuffer();
    }
    f.openMs = timer.nsecsElapsed() / 1e6;
    f.openCpuMs = threadCpuMs() - cpu;
    if (QQuickItem* area = find(settings->view()->rootObject(), QStringLiteral("pageArea")))
        PageSize = area->size().toSize();
    scrollToEnd(settings->view(), list, &f);
    delete settings;
    return f;
}

// What the page reads of its window.
class RootStub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString languageChangeProperty READ empty CONSTANT)

public:
    using QObject::QObject;
    QString empty() const { return QString(); }
};

// The Anywhere page alone, over the controller, as the window shows it.
Figures page(QML::Style* theme, QObject* controller)
{
    Figures f;
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadCpuMs();
    QML::View view(theme);
    view.setResizeMode(QQuickWidget::SizeRootObjectToView);
    view.resize(PageSize);
    view.context()->setContextProperty(QStringLiteral("rootWindow"), new RootStub(&view));
    view.context()->setContextProperty(QStringLiteral("ov_controller"), controller);
    view.load(QUrl(QStringLiteral("qrc:/windows/CallSettings/OrvantaAnywhere.qml")));
    view.show();
    view.grabFramebuffer();
    f.openMs = timer.nsecsElapsed() / 1e6;
    f.openCpuMs = threadCpuMs() - cpu;
    f.size = view.size();
    scrollToEnd(&view, find(view.rootObject(), QStringLiteral("locationList")), &f);
    return f;
}

// The floor: the bare list in a view of the page's size (the reference), in
// it with rows made only in sight as the page's list makes them, or alone in
// a view of its own size (the figure quoted before).
enum class Floor { InPage, InSight, Alone };
const char* const FloorDocuments[]
    = {"qrc:/bench/callsettings/BareLocationsInPage.qml", "qrc:/bench/callsettings/BareLocationsInSight.qml",
       "qrc:/bench/callsettings/BareLocations.qml"};

Figures bare(QML::Style* theme, QAbstractItemModel* model, Floor floor = Floor::InPage)
{
    Figures f;
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadCpuMs();
    QML::View view(theme);
    if (floor != Floor::Alone) {
        view.setResizeMode(QQuickWidget::SizeRootObjectToView);
        view.resize(PageSize);
    }
    view.context()->setContextProperty(QStringLiteral("locations"), model);
    view.load(QUrl(QString::fromLatin1(FloorDocuments[int(floor)])));
    view.show();
    view.grabFramebuffer();
    f.openMs = timer.nsecsElapsed() / 1e6;
    f.openCpuMs = threadCpuMs() - cpu;
    f.size = view.size();
    scrollToEnd(&view, find(view.rootObject(), QStringLiteral("bareList")), &f);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ApplicationInfo::initResources();
    registerQmlTypes();
    auto* theme = new QML::Style(&app);
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;
    if (argc > 2)
        Locations = qMax(0, QString::fromLocal8Bit(argv[2]).toInt());

    TestSupport::DemoWorld world;
    Vyx::Sessions::SessionManagerBase* session = world.signIn(QStringLiteral("alice@demo.tavo"));
    if (!session) {
        QTextStream(stderr) << "alice did not sign in\n";
        return 1;
    }
    // The service keeps at most 100; the list is told 1,000 directly.
    QVariantList locations;
    for (int i = 0; i < Locations; ++i)
        locations << QVariantMap{{Words::Field::Number, QStringLiteral("+1 555 %1").arg(i, 4, 10, QLatin1Char('0'))},
                                 {Words::Field::Description, QStringLiteral("Location number %1").arg(i)},
                                 {Words::Field::Active, i % 3 == 0}};
    const QVariantMap told{{Words::Field::Kind, Words::Value::Anywhere}, {Words::Field::Locations, locations}};
    session->supplementaryServicesController2()->handleEvent(
        Vyx::Backend::Event{Words::Area, Words::Event::Locations, QString(), told});
    QAbstractItemModel* model = session->orvantaAnywhereController()->getLocations();
    // The window fetches the locations again when it opens: the service's
    // answer must not take the 1,000 away between the rounds.
    auto tellAgain = [&] {
        world.run();
        session->supplementaryServicesController2()->handleEvent(
            Vyx::Backend::Event{Words::Area, Words::Event::Locations, QString(), told});
    };

    // Warm Qt Quick up once so that first-use costs stay out of both sides.
    bare(theme, model);
    window(theme, session);
    tellAgain();

    QObject* controller = session->orvantaAnywhereController();
    page(theme, controller);
    // One side only, for a profiler: TAVO_BENCH_ONLY=bare, page or window.
    const QString only = qEnvironmentVariable("TAVO_BENCH_ONLY");
    if (!only.isEmpty()) {
        for (int i = 0; i < rounds; ++i) {
            if (only == QLatin1String("bare"))
                bare(theme, model);
            else if (only == QLatin1String("alone"))
                bare(theme, model, Floor::Alone);
            else if (only == QLatin1String("insight"))
                bare(theme, model, Floor::InSight);
            else if (only == QLatin1String("page"))
                page(theme, controller);
            else
                window(theme, session);
            tellAgain();
        }
        return 0;
    }
    QList<double> windowOpen, pageOpen, bareOpen, aloneOpen, windowScroll, pageScroll, bareScroll;
    QList<double> windowCpu, pageCpu, bareCpu, inSightOpen, inSightCpu;
    bool scrolled = true;
    QSize pageSize, bareSize, aloneSize;
    for (int i = 0; i < rounds; ++i) {
        const Figures b = bare(theme, model);
        const Figures a = bare(theme, model, Floor::Alone);
        const Figures n = bare(theme, model, Floor::InSight);
        const Figures p = page(theme, controller);
        const Figures w = window(theme, session);
        tellAgain();
        bareOpen << b.openMs;
        bareCpu << b.openCpuMs;
        pageCpu << p.openCpuMs;
        windowCpu << w.openCpuMs;
        aloneOpen << a.openMs;
        inSightOpen << n.openMs;
        inSightCpu << n.openCpuMs;
        pageSize = p.size;
        bareSize = b.size;
        aloneSize = a.size;
        bareScroll << b.scrollMs;
        pageOpen << p.openMs;
        pageScroll << p.scrollMs;
        windowOpen << w.openMs;
        windowScroll << w.scrollMs;
        scrolled = scrolled && w.scrolled && p.scrolled && b.scrolled && a.scrolled && n.scrolled;
    }
    QTextStream out(stdout);
    const double floor = qMax(0.001, median(bareOpen));
    out << model->rowCount() << " locations, " << rounds << " rounds (medians)\n";
    out << QString::asprintf("open: Anywhere page %.2f ms, bare list %.2f ms, ratio %.2f (target <= 2)\n",
                             median(pageOpen), median(bareOpen), median(pageOpen) / floor);
    out << QString::asprintf("  the page's view %dx%d, the bare list's %dx%d (the page's size in the window; both "
                             "lists six rows in sight)\n",
                             pageSize.width(), pageSize.height(), bareSize.width(), bareSize.height());
    out << QString::asprintf(
        "  the bare list alone in a view of its own size (%dx%d): %.2f ms, the page's ratio to it %.2f\n",
        aloneSize.width(), aloneSize.height(), median(aloneOpen), median(pageOpen) / qMax(0.001, median(aloneOpen)));
    out << QString::asprintf("  the bare list making rows only in sight, as the page's list does: %.2f ms (processor "
                             "%.2f ms), the page's ratio to it %.2f (processor %.2f)\n",
                             median(inSightOpen), median(inSightCpu),
                             median(pageOpen) / qMax(0.001, median(inSightOpen)),
                             median(pageCpu) / qMax(0.001, median(inSightCpu)));
    out << QString::asprintf("open, the thread's processor time: page %.2f ms, bare list %.2f ms, ratio %.2f; "
                             "window %.2f ms, ratio %.2f\n",
                             median(pageCpu), median(bareCpu), median(pageCpu) / qMax(0.001, median(bareCpu)),
                             median(windowCpu), median(windowCpu) / qMax(0.001, median(bareCpu)));
    out << QString::asprintf("open: the whole window at its Anywhere page %.2f ms, ratio %.2f\n", median(windowOpen),
                             median(windowOpen) / floor);
    out << QString::asprintf("scroll to the end: page %.2f ms, window %.2f ms, bare list %.2f ms\n", median(pageScroll),
                             median(windowScroll), median(bareScroll));
    out << "the list scrolls to its end: " << (scrolled ? "yes" : "NO") << "\n";
    return scrolled ? 0 : 1;
}

#include "bench_call_settings.moc"
