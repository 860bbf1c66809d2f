// Opening communications windows, three ways, each in a fresh child process
// per round: the program's window (one QML view per pane), the same pane
// documents side by side in one QML view, and the floor (one view with an
// empty document). For 1, 5 and 20 windows: the time from the session
// created to every visible view of every window drawn, and the resident
// memory the windows added; the medians over the rounds, and each side's
// ratio to the floor of the same run.
#include "Utils/communication_session_ui_helper.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "bench_support.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSet>
#include <QTextStream>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

namespace {

// What the pane documents read of their window, for the one-view side.
class RootStub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* session READ session CONSTANT)
    Q_PROPERTY(QString peerName READ peerName CONSTANT)
    Q_PROPERTY(QString stateText READ stateText CONSTANT)
    Q_PROPERTY(bool callOngoing READ callOngoing CONSTANT)
    Q_PROPERTY(QObject* participants READ participants CONSTANT)

public:
    // Keeps the session pointer without taking ownership; peerName and participants call through
    // it, so the session must outlive the stub. In child() the session belongs to `owner`, which
    // is destroyed after the windows are deleted.
    explicit RootStub(CommunicationSession* s, QObject* parent)
        : QObject(parent)
        , m_Session(s)
    {}
    QObject* session() const { return m_Session; }
    QString peerName() const { return m_Session->getPeerName(); }
    // Fixed answers that make the panes lay out as during a call, with no call object behind them.
    QString stateText() const { return QStringLiteral("In call"); }
    bool callOngoing() const { return true; }
    QObject* participants() const { return m_Session->getParticipants(); }
    // Empty so that pane documents calling accept or end on their window find the methods and do
    // nothing.
    Q_INVOKABLE void accept() {}
    Q_INVOKABLE void end() {}

private:
    CommunicationSession* m_Session;
};

// Paths relative to qrc:/windows/, used only by the one-engine side, which gives each entry its
// own QQuickWidget in a row.
const char* const PaneDocuments[] = {
    "CommunicationsWindow/AudioCall/CallWidget.qml",
    "CommunicationsWindow/Chat/ChatWidget.qml",
    "CommunicationsWindow/Footer.qml",
    "CommunicationsWindow/SecurityBar.qml",
    "CommunicationsWindow/WebCollab/WebCollabWidget.qml",
    "CommunicationsWindow/LeftPane/DetailsPane.qml",
    "CommunicationsWindow/LeftPane/VideoHeader.qml",
    "CommunicationsWindow/LeftPane/ChatHeader.qml",
    "CommunicationsWindow/LeftPane/ParticipantsPane.qml",
    "Notifications/NotificationsWidget.qml",
    "CommunicationsWindow/Dialpad/Dialpad.qml",
};

CommunicationSession* makeSession(int n, Vyx::Contacts::Contacts* contacts, QObject* owner)
{
    // Each session gets a temporary contact with its own address and name, so no two windows share
    // a contact.
    Vyx::Contacts::ContactPtr contact = contacts->createTemporaryContact(QStringLiteral("sip:peer%1@demo.tavo").arg(n));
    contact->setProperty(Vyx::Contacts::Properties::Name, QStringLiteral("Peer %1").arg(n));
    auto* s = new CommunicationSession(QStringLiteral("session-%1").arg(n), QStringLiteral("sip:peer@demo.tavo"),
                                       QStringLiteral("Peer %1").arg(n), true, contact, nullptr);
    // Parented to `owner` so that every session lives until child() returns.
    s->setParent(owner);
    auto* call
        = new CallBasePtr(QStringLiteral("call-%1").arg(n), QStringLiteral("sip:peer@demo.tavo"), true, false, {});
    // The call is put in the in-call state and the chat given one message before the session's
    // state names both media, so the window opens with both its call and chat panes.
    call->setCallState(CallBasePtr::InACall);
    s->setCall(Vyx::MediaEngine::Call(call));
    s->ensureChat(QStringLiteral("chat-%1").arg(n))->appendMessage(QStringLiteral("peer"), QStringLiteral("hello"));
    s->setState(CommunicationSession::CallMedia | CommunicationSession::ChatMedia);
    return s;
}

// Waits until every visible view under `top` has drawn its first frame.
bool drawn(QWidget* top, QList<QML::View*>* seen)
{
    // Returns false if the wait gives up after 20000. Views that are hidden are skipped, so panes
    // a window does not show never hold it up. `seen` is filled only by the firstFrameDrawn
    // connections that watch() makes.
    return BenchSupport::waitFor(
        [&] {
            for (QML::View* view : top->findChildren<QML::View*>()) {
                if (view->isVisible() && !seen->contains(view))
                    return false;
            }
            return true;
        },
        20000);
}

// One child: opens `count` windows of `side` and prints "ms kib".
int child(const QString& side, int count)
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    auto* theme = new QML::Style(qApp);
    Vyx::Contacts::Contacts contacts;
    QObject owner;
    // One window of the floor kind first, so that every side starts with Qt
    // Quick loaded and the first-use costs stay out of the figures.
    {
        QWidget warm;
        auto* view = new QML::View(theme, &warm);
        view->setSource(QUrl(QStringLiteral("qrc:/bench/Empty.qml")));
        warm.show();
        BenchSupport::waitFor([&] { return view->isVisible(); }, 5000);
        QCoreApplication::processEvents();
    }
    QList<QML::View*> seen;
    // The one-engine side uses plain QQuickWidgets, which have no firstFrameDrawn signal, so their
    // first afterRendering is recorded here instead.
    QSet<QQuickWidget*> oneEngineDrawn;
    // Must run after a window's views exist and before it is shown, or a first frame could arrive
    // before its connection and the wait would never end.
    const auto watch = [&](QWidget* top) {
        for (QML::View* view : top->findChildren<QML::View*>())
            QObject::connect(view, &QML::View::firstFrameDrawn, view, [&seen, view] { seen << view; });
    };
    // Read after the warm-up, so the difference at the end counts only the sessions and windows
    // made below.
    const long before = BenchSupport::residentKiB();
    QElapsedTimer timer;
    // Started before the first makeSession, so making sessions counts as part of opening.
    timer.start();
    QList<QWidget*> windows;
    for (int i = 0; i < count; ++i) {
        CommunicationSession* s = makeSession(i, &contacts, &owner);
        QWidget* top = nullptr;
        if (side == QLatin1String("panes")) {
            auto* w = new QML::CommunicationsWindow(nullptr, s, nullptr, false, Utils::WindowContext(nullptr, theme));
            watch(w);
            w->Activate();
            top = w;
        } else if (side == QLatin1String("one-engine")) {
            // The window's pane documents, one view each, over one engine.
            top = new QWidget;
            auto* layout = new QHBoxLayout(top);
            layout->setContentsMargins(0, 0, 0, 0);
            // One engine per window, parented to it and shared by all that window's pane views, so
            // it goes with the window.
            auto* engine = new QQmlEngine(top);
            engine->rootContext()->setContextProperty(QStringLiteral("tavoStyle"), theme);
            auto* helper = new Utils::CommunicationSessionUiHelper(
                Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(&contacts), top);
            engine->rootContext()->setContextProperty(QStringLiteral("rootWindow"), new RootStub(s, top));
            engine->rootContext()->setContextProperty(QStringLiteral("commsSessionUiHelper"), helper);
            for (const char* document : PaneDocuments) {
                auto* view = new QQuickWidget(engine, top);
                view->setResizeMode(QQuickWidget::SizeRootObjectToView);
                const QUrl url(QStringLiteral("qrc:/windows/") + QLatin1String(document));
                // Each pane is built from its own component in a child context that adds rootView.
                // setContent then hands the component and the finished item to the view instead of
                // letting the view load the URL itself.
                auto* component = new QQmlComponent(engine, url, view);
                auto* context = new QQmlContext(engine->rootContext(), view);
                context->setContextProperty(QStringLiteral("rootView"), view);
                QObject* item = component->create(context);
                view->setContent(url, component, item);
                view->setMinimumSize(200, 100);
                layout->addWidget(view);
                // Connected before the window is shown, so the first rendering of each view is
                // caught.
                QObject::connect(view->quickWindow(), &QQuickWindow::afterRendering, view,
                                 [&oneEngineDrawn, view] { oneEngineDrawn.insert(view); });
            }
        } else {
            top = new QWidget;
            auto* layout = new QVBoxLayout(top);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* view = new QML::View(theme, top);
            view->setResizeMode(QQuickWidget::SizeRootObjectToView);
            layout->addWidget(view);
            watch(top);
            // The same pane documents inside one view through AllPanes.qml, given the same context
            // properties as the one-engine side.
            if (side == QLatin1String("one-view")) {
                auto* helper = new Utils::CommunicationSessionUiHelper(
                    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(&contacts), top);
                view->rootContext()->setContextProperty(QStringLiteral("rootWindow"), new RootStub(s, top));
                view->rootContext()->setContextProperty(QStringLiteral("commsSessionUiHelper"), helper);
                view->setSource(QUrl(QStringLiteral("qrc:/bench/AllPanes.qml")));
                top->resize(2640, 400);
            } else {
                // Floor: one view with an empty document, the least a window with one QML view
                // costs.
                view->setSource(QUrl(QStringLiteral("qrc:/bench/Empty.qml")));
                top->resize(480, 400);
            }
        }
        top->show();
        if (side == QLatin1String("one-engine")) {
            // Waits, up to 20000, until every QQuickWidget under this window has rendered at least
            // once.
            BenchSupport::waitFor(
                [&] {
                    for (QQuickWidget* view : top->findChildren<QQuickWidget*>()) {
                        if (!oneEngineDrawn.contains(view))
                            return false;
                    }
                    return true;
                },
                20000);
        } else if (!drawn(top, &seen)) {
            std::fprintf(stderr, "%s: window %d was not drawn\n", qPrintable(side), i);
            return 1;
        }
        windows << top;
    }
    // Dividing nanoseconds by 1000 gives microseconds, which main() divides by 1000.0 again:
    // 2,500,000 printed for 5 windows becomes 2500 ms, or 500 ms per window.
    const qint64 ms = timer.nsecsElapsed() / 1000;
    // Resident memory after minus before, in KiB; it can come out zero or negative, which main()
    // allows for when it forms the ratio.
    const long after = BenchSupport::residentKiB();
    std::printf("%lld %ld\n", static_cast<long long>(ms), after - before);
    // Deleted only after the figures are printed, so tearing the windows down stays out of the
    // time.
    qDeleteAll(windows);
    return 0;
}

// Takes the upper middle of an even count: 3, 1, 2, 4 sorts to 1, 2, 3, 4 and gives index 2, which
// is 3. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly "--child side count" makes this process a child; anything else runs the parent
    // below.
    if (args.size() == 4 && args.at(1) == QLatin1String("--child"))
        return child(args.at(2), args.at(3).toInt());

    const int rounds = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    const QStringList sides{QStringLiteral("floor"), QStringLiteral("panes"), QStringLiteral("one-view"),
                            QStringLiteral("one-engine")};
    QTextStream out(stdout);
    out << "windows  side      open ms/window  memory KiB/window  open ratio  memory ratio (to the floor)\n";
    // A fresh process for every count, side and round, so no side inherits another's loaded
    // documents, caches or memory.
    for (int count : {1, 5, 20}) {
        QMap<QString, QPair<double, double>> figures;
        for (const QString& side : sides) {
            QList<double> times;
            QList<double> memory;
            for (int round = 0; round < rounds; ++round) {
                QProcess process;
                // The child's stderr shows up directly in the parent's terminal, while its stdout
                // is captured for the two figures.
                process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                process.start(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--child"), side, QString::number(count)});
                // A child that does not finish within 300000 ms or exits with a nonzero code stops
                // the whole run with exit code 1.
                if (!process.waitForFinished(300000) || process.exitCode() != 0) {
                    out << "the " << side << " child failed\n";
                    return 1;
                }
                // Parses the child's two fields; a field that is missing reads as 0.
                const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
                times << fields.value(0).toDouble() / 1000.0 / count;
                memory << fields.value(1).toDouble() / count;
            }
            figures.insert(side, qMakePair(median(times), median(memory)));
        }
        // Ratios are taken against the floor of the same count. The floor is kept from going below
        // 0.001 ms or 1 KiB, so a zero or negative floor figure never divides by zero or flips the
        // sign. For example, floor 40 ms against panes 120 ms gives 3.00.
        const QPair<double, double> floor = figures.value(QStringLiteral("floor"));
        for (const QString& side : sides) {
            const QPair<double, double> f = figures.value(side);
            out << QString::asprintf("%7d  %-8s  %15.1f  %17.0f  %10.2f  %12.2f\n", count, qPrintable(side), f.first,
                                     f.second, f.first / qMax(0.001, floor.first), f.second / qMax(1.0, floor.second));
        }
        // Flushed after each count so each table appears as soon as its children finish.
        out.flush();
    }
    return 0;
}

#include "bench_comms_window.moc"
