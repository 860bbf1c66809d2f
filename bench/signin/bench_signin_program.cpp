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
    std::unique_ptr<BenchSupport::PassLog> passLog;
    if (qEnvironmentVariableIsSet("BENCH_SIGNIN_PASSES"))
        passLog = std::make_unique<BenchSupport::PassLog>();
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
        passLog->print(12,
                       qEnvironmentVariableIsSet("BENCH_SIGNIN_PASS_LIST")
                           ? qEnvironmentVariableIntValue("BENCH_SIGNIN_PASS_LIST")
                           : -1,
                       qEnvironmentVariableIsSet("BENCH_SIGNIN_PASS_ORDER"));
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
