// 10,000 stanzas logged in one burst, two ways in the same run: the XMPP
// console (its document with every filter on, the rows kept to its limit,
// stanzas shown as trees) and the floor, the same texts appended to a plain
// ListModel shown in a ListView of one Text per row. For each: the time
// from the first stanza to the next frame rendered, and the longest pass of
// the event loop meanwhile. Medians over the rounds, absolute times and the
// ratios to the floor (targets: at most 3 and at most 2).
#include "application/ApplicationInfo.h"
#include "libqml/components/xmppconsole/xmpp_debug_console.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "bench_support.h"

#include <Vyx/Controllers/XmppDebugStream.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTextStream>

#include <algorithm>

namespace {

int Stanzas = 10000;

class Feeder : public QObject
{
    Q_OBJECT
signals:
    void entry(int type, const QString& text);
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

// A mix as a session carries it: chats, presence, and stanzas the filters
// drop (vCard, disco, private storage, pubsub).
QList<QPair<int, QString>> traffic()
{
    QList<QPair<int, QString>> out;
    for (int i = 0; i < Stanzas; ++i) {
        const int type = i % 2 ? Vyx::Controllers::XmppDebugStream::SentMessage
                               : Vyx::Controllers::XmppDebugStream::ReceivedMessage;
        QString text;
        switch (i % 6) {
        case 0:
            text = QStringLiteral("<message from=\"bob@demo.tavo\" to=\"alice@demo.tavo\" type=\"chat\" id=\"%1\">"
                                  "<body>message number %1</body></message>")
                       .arg(i);
            break;
        case 1: text = QStringLiteral("<presence from=\"%1\"><show>dnd</show></presence>").arg(i); break;
        case 2: text = QStringLiteral("<iq id=\"%1\"><vCard xmlns=\"vcard-temp\"/></iq>").arg(i); break;
        case 3:
            text = QStringLiteral("<iq id=\"%1\"><query xmlns=\"http://jabber.org/protocol/disco#info\"/></iq>").arg(i);
            break;
        case 4: text = QStringLiteral("<iq id=\"%1\"><query xmlns=\"jabber:iq:private-storage\"/></iq>").arg(i); break;
        default:
            text = QStringLiteral("<iq id=\"%1\"><pubsub xmlns=\"http://jabber.org/protocol/pubsub\"/></iq>").arg(i);
        }
        out.append({type, text});
    }
    return out;
}

struct Figures
{
    double burstMs = 0;
    double longestPassMs = 0;
};

// The rows the view's list holds.
int rowsOf(QQuickWidget* view)
{
    QQuickItem* root = view->rootObject();
    QQuickItem* list = root ? root->findChild<QQuickItem*>(QStringLiteral("rows")) : nullptr;
    if (!list && root)
        list = root->findChild<QQuickItem*>(QStringLiteral("stanzaList"));
    return list ? list->property("count").toInt() : -1;
}

// From the first stanza until the list holds `rows` rows and the next frame
// is rendered.
Figures measure(QQuickWidget* view, const std::function<void(int, const QString&)>& log,
                const QList<QPair<int, QString>>& stanzas, int rows)
{
    BenchSupport::PassTimer passes;
    QCoreApplication::processEvents();
    passes.reset();
    QElapsedTimer timer;
    timer.start();
    for (const auto& stanza : stanzas)
        log(stanza.first, stanza.second);
    if (!BenchSupport::waitForEachPass([view, rows] { return rowsOf(view) == rows; }, 60000))
        qFatal("the list did not get its %d rows (it has %d)", rows, rowsOf(view));
    view->grabFramebuffer();
    Figures f;
    f.burstMs = timer.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    view->grabFramebuffer();
    passes.finishPass();
    f.longestPassMs = passes.longestMs();
    return f;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    if (argc > 2)
        Stanzas = qMax(1, atoi(argv[2]));
    ApplicationInfo::initResources();
    Q_INIT_RESOURCE(bench_xmpp_console);
    registerQmlTypes();
    QML::Style theme;
    const QList<QPair<int, QString>> stanzas = traffic();
    const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    QTextStream out(stdout);

    QList<double> consoleBurst, consolePass, bareBurst, barePass;
    for (int round = 0; round <= rounds; ++round) {
        Figures console;
        {
            QML::XmppDebugConsole window(static_cast<Vyx::Controllers::XmppDebugStream*>(nullptr),
                                         Utils::WindowContext(nullptr, &theme));
            window.connectAndShow();
            window.view()->grabFramebuffer();
            console = measure(
                window.view(), [&window](int type, const QString& text) { window.handleTrafficUpdate(type, text); },
                stanzas, qMin(Stanzas, int(QML::XmppDebugConsole::MaxEntries)));
        }
        Figures bare;
        {
            Feeder feeder;
            QQuickWidget view;
            view.resize(800, 600);
            view.rootContext()->setContextProperty(QStringLiteral("feeder"), &feeder);
            view.setSource(QUrl(QStringLiteral("qrc:/bench/xmppconsole/BareList.qml")));
            view.show();
            view.grabFramebuffer();
            bare = measure(
                &view, [&feeder](int type, const QString& text) { emit feeder.entry(type, text); }, stanzas, Stanzas);
        }
        if (verbose)
            out << "round " << round << ": console " << console.burstMs << " ms (pass " << console.longestPassMs
                << "), bare " << bare.burstMs << " ms (pass " << bare.longestPassMs << ")\n";
        if (round == 0)
            continue; // warm-up
        consoleBurst << console.burstMs;
        consolePass << console.longestPassMs;
        bareBurst << bare.burstMs;
        barePass << bare.longestPassMs;
    }
    const double cb = median(consoleBurst), cp = median(consolePass), bb = median(bareBurst), bp = median(barePass);
    out << Stanzas << " stanzas in one burst, " << rounds << " rounds (medians), load average " << loadAverage()
        << "\n";
    out << "console: " << cb << " ms to the frame, longest pass " << cp << " ms\n";
    out << "bare ListModel: " << bb << " ms to the frame, longest pass " << bp << " ms\n";
    out << "ratios: handling " << (bb > 0 ? cb / bb : 0) << " (target at most 3), longest pass "
        << (bp > 0 ? cp / bp : 0) << " (target at most 2)\n";
    return 0;
}

#include "bench_xmpp_console.moc"
