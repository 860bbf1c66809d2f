// The program's side of the sign-in benchmark (started by bench_signin, one
// start per roster size): the program's own start through Program::main,
// with the embedded service's roster filled by the scenario the driver
// names in TAVO_SCENARIO. Once the login window is on screen and its
// deferred start-up work done, it types the user name and password and
// clicks the rendered Sign In button as a person would, then reports on one
// line: the click to the session opened, the click to the first frame of
// the main window with the roster applied, the longest pass of the event
// loop in that time and the count of passes over 16 ms (a frame: the end of
// the view's scene rendered). Then a reference
// in the same process: a bare QQuickWidget with a ListView of one Text per
// row over the same number of names, at the main window's size, from its
// document loaded to its first frame, and the longest pass in that time.

#include "bench_support.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

#include "application/application.h"
#include "application/program.h"
#include "application/startup_sequence.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/window/qml_view.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_SIGNIN_ZERO_COUNTS() CALLGRIND_ZERO_STATS
#define BENCH_SIGNIN_DUMP_COUNTS() CALLGRIND_DUMP_STATS_AT("click to populated frame")
#else
#define BENCH_SIGNIN_ZERO_COUNTS()
#define BENCH_SIGNIN_DUMP_COUNTS()
#endif

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using BenchSupport::PassTimer;
using BenchSupport::waitFor;

// The first frame of a view (chosen by `view()`, asked at each event) once
// `armed` holds: the end of the first rendering of its scene after that,
// the frame that shows what `armed` waits for. (Qt Quick's software
// renderer paints the widget only where the scene changed, so a change
// outside the visible rows renders a frame but paints nothing: the
// rendering is the frame.) Watches every object of the application.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(std::function<QQuickWidget*()> view)
        : m_View(std::move(view))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FrameWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    void arm() { m_Armed = true; }
    bool done() const { return m_Done; }
    std::function<void()> reached;
    // When set, a frame counts only once it says the scene is complete.
    std::function<bool(QQuickWidget*)> complete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(event)
        if (m_Done || !watched->isWidgetType())
            return false;
        QQuickWidget* view = m_View();
        if (view && watched == view && m_Hooked != view && view->quickWindow()) {
            m_Hooked = view;
            QObject::connect(
                view->quickWindow(), &QQuickWindow::afterRendering, this,
                [this] {
                    // A rendering while the window is still hidden (the main
                    // window draws its document once before its show) is
                    // no frame on screen.
                    if (!m_Armed || m_Done || !m_Hooked || !m_Hooked->isVisible() || (complete && !complete(m_Hooked)))
                        return;
                    m_Done = true;
                    if (reached)
                        reached();
                },
                Qt::DirectConnection);
        }
        return false;
    }

private:
    std::function<QQuickWidget*()> m_View;
    QPointer<QQuickWidget> m_Hooked;
    bool m_Armed = false;
    bool m_Done = false;
};

// With BENCH_SIGNIN_PASSES set: every event the application delivers, with
// its time, and the ends of the event loop's passes (a zero timer, as the
// pass timer), so that the longest pass can be told apart afterwards: the
// events in it with the longest time before the next one (what ran there).
class PassLog : public QObject
{
public:
    PassLog()
    {
        m_Clock.start();
        m_Base = m_Clock.msecsSinceReference() * 1000000;
        m_Ticker.setInterval(0);
        QObject::connect(&m_Ticker, &QTimer::timeout, this, [this] {
            m_Ends.append(m_Clock.nsecsElapsed());
            m_CpuEnds.append(threadCpuNs());
        });
        m_Ticker.start();
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PassLog() override { QCoreApplication::instance()->removeEventFilter(this); }

    void print(int shown) const
    {
        // The longest by the processor time of the main thread (what the
        // pass cost, whatever else the machine ran meanwhile), with its
        // place on the clock.
        qint64 start = 0, longestStart = 0, longestEnd = 0;
        qint64 cpuStart = m_CpuStart, cpuLongest = -1, cpuOver16 = 0;
        for (int i = 0; i < m_Ends.size(); ++i) {
            const qint64 cpu = m_CpuEnds.at(i) - cpuStart;
            cpuOver16 += cpu > 16000000 ? 1 : 0;
            if (cpu > cpuLongest) {
                cpuLongest = cpu;
                longestStart = start;
                longestEnd = m_Ends.at(i);
            }
            start = m_Ends.at(i);
            cpuStart = m_CpuEnds.at(i);
        }
        std::printf("longest logged pass: %.2f ms of processor time, %.2f ms on the clock (monotonic clock %.6f "
                    "to %.6f s); %lld passes over 16 ms of processor time\n",
                    cpuLongest / 1e6, (longestEnd - longestStart) / 1e6, (m_Base + longestStart) / 1e9,
                    (m_Base + longestEnd) / 1e9, cpuOver16);
        // BENCH_SIGNIN_PASS_LIST=<ms>: every pass over that much processor
        // time, in order, with the events after which more than half a
        // millisecond went, in order.
        if (qEnvironmentVariableIsSet("BENCH_SIGNIN_PASS_LIST")) {
            const qint64 least = qint64(qEnvironmentVariableIntValue("BENCH_SIGNIN_PASS_LIST")) * 1000000;
            qint64 from = 0, cpuFrom = m_CpuStart;
            int event = 0;
            for (int i = 0; i < m_Ends.size(); ++i) {
                const qint64 to = m_Ends.at(i), cpu = m_CpuEnds.at(i) - cpuFrom;
                QList<QPair<qint64, QString>> inPass;
                for (; event < m_Events.size() && m_Events.at(event).at <= to; ++event) {
                    const qint64 next = event + 1 < m_Events.size() ? qMin(m_Events.at(event + 1).at, to) : to;
                    inPass.append({next - m_Events.at(event).at, m_Events.at(event).what});
                }
                if (cpu >= least) {
                    std::printf("pass at %.1f ms: %.2f ms of processor time, %.2f ms on the clock\n", from / 1e6,
                                cpu / 1e6, (to - from) / 1e6);
                    for (const auto& gap : inPass)
                        if (gap.first > 500000)
                            std::printf("    %.2f ms after %s\n", gap.first / 1e6, qPrintable(gap.second));
                }
                from = to;
                cpuFrom = m_CpuEnds.at(i);
            }
        }
        QList<QPair<qint64, QString>> gaps;
        for (int i = 0; i < m_Events.size(); ++i) {
            const Logged& each = m_Events.at(i);
            if (each.at < longestStart || each.at > longestEnd)
                continue;
            const qint64 next = i + 1 < m_Events.size() ? qMin(m_Events.at(i + 1).at, longestEnd) : longestEnd;
            gaps.append({next - each.at, each.what});
        }
        if (qEnvironmentVariableIsSet("BENCH_SIGNIN_PASS_ORDER")) {
            for (const auto& gap : gaps)
                if (gap.first > 200000)
                    std::printf("  in order: %.2f ms after %s\n", gap.first / 1e6, qPrintable(gap.second));
        }
        std::sort(gaps.begin(), gaps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (int i = 0; i < qMin(shown, gaps.size()); ++i)
            std::printf("  %.2f ms after %s\n", gaps.at(i).first / 1e6, qPrintable(gaps.at(i).second));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QString what = QStringLiteral("%1 \"%2\" event %3")
                           .arg(QString::fromLatin1(watched->metaObject()->className()), watched->objectName())
                           .arg(int(event->type()));
        if (auto* timer = qobject_cast<QTimer*>(watched))
            what += QStringLiteral(" (%1 ms, of %2)")
                        .arg(timer->interval())
                        .arg(timer->parent() ? QString::fromLatin1(timer->parent()->metaObject()->className())
                                             : QStringLiteral("none"));
        m_Events.append({m_Clock.nsecsElapsed(), what});
        return false;
    }

private:
    struct Logged
    {
        qint64 at;
        QString what;
    };
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    QElapsedTimer m_Clock;
    qint64 m_Base = 0;
    qint64 m_CpuStart = threadCpuNs();
    QTimer m_Ticker;
    QList<qint64> m_Ends;
    QList<qint64> m_CpuEnds;
    QList<Logged> m_Events;
};

int measure(Application& application, int contacts)
{
    StartupSequence* startup = application.startupSequence();
    if (!startup)
        return 1;
    bool deferredDone = false;
    QObject::connect(startup, &StartupSequence::afterFirstFrameDone, &application,
                     [&deferredDone] { deferredDone = true; });
    QML::LoginWindow* login = TestSupport::readyLoginWindow(&application);
    if (!login || !waitFor([&] { return deferredDone; }, 10000)) {
        std::printf("the login window is not ready\n");
        return 1;
    }
    if (!TestSupport::typeInto(login->view(), QStringLiteral("usernameCombo"), QStringLiteral("alice")).isEmpty())
        return 1;
    QTest::keyClick(login->view(), Qt::Key_Tab);
    if (!TestSupport::typeInto(login->view(), QStringLiteral("passwordField"), QStringLiteral("alice")).isEmpty())
        return 1;

    QElapsedTimer clock;
    double openedMs = -1, populatedFrameMs = -1;
    PassTimer passes;
    FrameWatch mainFrame([&application]() -> QQuickWidget* {
        QML::MainWindow* window = application.mainWindow();
        return window ? window->view() : nullptr;
    });
    // The contact list makes its rows over a few passes: the populated
    // window is the first frame with none of them still being made.
    mainFrame.complete = [](QQuickWidget* view) {
        QQuickItem* root = view ? view->rootObject() : nullptr;
        QQuickItem* list = root ? root->findChild<QQuickItem*>(QStringLiteral("contactList")) : nullptr;
        if (!list || list->property("count").toInt() == 0)
            return true;
        // A list with rows shows at least one of them, and none of the rows
        // in view is still being made (a loader loading: status 2).
        const auto* rows = list->property("contentItem").value<QQuickItem*>();
        const qreal top = list->property("contentY").toReal();
        const qreal bottom = top + list->height();
        bool shown = false;
        for (const QQuickItem* row : rows ? rows->childItems() : QList<QQuickItem*>()) {
            if (!row->isVisible() || row->y() + row->height() <= top || row->y() >= bottom)
                continue;
            if (row->property("status").toInt() == 2)
                return false;
            shown = shown || row->objectName().startsWith(QLatin1String("contactRow"))
                    || row->objectName().startsWith(QLatin1String("groupRow"));
        }
        return shown;
    };
    mainFrame.reached = [&] {
        populatedFrameMs = clock.nsecsElapsed() / 1e6;
        passes.finishPass();
        // Under callgrind: the counts of the click to this frame alone.
        BENCH_SIGNIN_DUMP_COUNTS();
    };
    QObject::connect(application.client(), &Vyx::Client::sessionOpened, &application,
                     [&](Vyx::Sessions::SessionManagerBase& session) {
                         openedMs = clock.nsecsElapsed() / 1e6;
                         QObject::connect(session.contactsManager().data(), &Vyx::Contacts::Contacts::rosterComplete,
                                          &application, [&mainFrame] { mainFrame.arm(); });
                     });
    std::unique_ptr<PassLog> passLog;
    if (qEnvironmentVariableIsSet("BENCH_SIGNIN_PASSES"))
        passLog = std::make_unique<PassLog>();
    passes.reset();
    BENCH_SIGNIN_ZERO_COUNTS();
    clock.start();
    const QString problem = TestSupport::clickItem(login->view(), QStringLiteral("signInButton"));
    if (!problem.isEmpty()) {
        std::printf("%s\n", qPrintable(problem));
        return 1;
    }
    if (!waitFor([&] { return mainFrame.done(); }, 120000)) {
        std::printf("no populated main window within 120 s\n");
        return 1;
    }
    const double longestMs = passes.longestMs();
    const int over16 = passes.over16();
    if (passLog) {
        passLog->print(12);
        passLog.reset();
    }

    // The reference, at the main window's size.
    QStringList names;
    names.reserve(contacts);
    for (int i = 1; i <= contacts; ++i)
        names.append(QStringLiteral("Member %1").arg(i, 5, 10, QLatin1Char('0')));
    QQuickWidget reference;
    FrameWatch referenceFrame([&reference] { return &reference; });
    referenceFrame.arm();
    referenceFrame.reached = [&passes] { passes.finishPass(); };
    reference.resize(application.mainWindow()->size());
    reference.setResizeMode(QQuickWidget::SizeRootObjectToView);
    passes.reset();
    reference.rootContext()->setContextProperty(QStringLiteral("referenceNames"), names);
    reference.setSource(QUrl(QStringLiteral("qrc:/signin/Reference.qml")));
    reference.show();
    if (!waitFor([&] { return referenceFrame.done(); }, 60000)) {
        std::printf("the reference drew no frame within 60 s\n");
        return 1;
    }
    std::printf("signin %d opened %.2f populated-frame %.2f longest-pass %.2f passes-over-16 %d reference-pass %.2f\n",
                contacts, openedMs, populatedFrameMs, longestMs, over16, passes.longestMs());
    std::fflush(stdout);
    // The measure is taken: no need to wait for the session's end.
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    const int contacts = qEnvironmentVariableIntValue("BENCH_SIGNIN_CONTACTS");
    Program::Options options;
    options.singleInstance = false;
    options.run = [contacts](Application& application) { return measure(application, contacts); };
    return Program::main(argc, argv, options);
}
