// A room of 500 participants, two ways in the same run: the program's
// participants pane ("LeftPane/ParticipantsPane.qml" with its rows, over a
// real participant list and selection handler) and the floor, a bare
// ListView of one Text per row over the same list. For each: the time from
// loading the document to its first frame rendered, and the time of one
// participant's mute change up to the next frame (the floor: the same
// change, one dataChanged of its list). Medians over the rounds, the
// absolute times and each ratio to the floor. The mute change must leave
// the pane's delegates as they are (none created, none destroyed).
#include "Utils/selection_handlers.h"
#include "application/ApplicationInfo.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "bench_support.h"

#include <Vyx/Data/CommsSessionParticipant.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QQmlContext>
#include <QQuickItem>
#include <QSet>
#include <QTextStream>

#include <algorithm>

#include <time.h>

namespace {

// 500, or the second argument (0 gives the pane's fixed cost).
int Participants = 500;

// What the pane documents read of their window.
class RootStub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* participants READ participants CONSTANT)
    Q_PROPERTY(QObject* participantSelectionHandler READ selectionHandler CONSTANT)
    Q_PROPERTY(QObject* session READ nothing CONSTANT)
    Q_PROPERTY(QObject* ownContact READ nothing CONSTANT)
    Q_PROPERTY(QObject* configXML READ nothing CONSTANT)
    Q_PROPERTY(QObject* notificationswidget READ nothing CONSTANT)
    Q_PROPERTY(QString meetMeError READ empty WRITE setNothing NOTIFY meetMeErrorChanged)
    Q_PROPERTY(QString ownName READ ownName CONSTANT)
    Q_PROPERTY(QString languageChangeProperty READ empty CONSTANT)
    Q_PROPERTY(bool ownParticipantMenuVisible READ no CONSTANT)

public:
    RootStub(Vyx::Data::CommsSessionParticipants* list, QObject* parent)
        : QObject(parent)
        , m_List(list)
        , m_Selection(new Utils::ParticipantSelectionHandler(list, new QItemSelectionModel(list, this), this))
    {}
    QObject* participants() const { return m_List; }
    QObject* selectionHandler() const { return m_Selection; }
    QObject* nothing() const { return nullptr; }
    QString empty() const { return QString(); }
    void setNothing(const QString&) {}
    QString ownName() const { return QStringLiteral("Alice Example"); }
    bool no() const { return false; }
    Q_INVOKABLE void showParticipantMouseOver(QVariant) {}
    Q_INVOKABLE void hideParticipantMouseOver() {}

signals:
    void meetMeErrorChanged();

private:
    Vyx::Data::CommsSessionParticipants* m_List;
    Utils::ParticipantSelectionHandler* m_Selection;
};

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

void fill(Vyx::Data::CommsSessionParticipants* list)
{
    for (int i = 0; i < Participants; ++i) {
        const int row = list->add(QStringLiteral("room@conference.demo.tavo/person%1").arg(i),
                                  QStringLiteral("Person %1 Example").arg(i), -1);
        Vyx::Data::CommsSessionParticipant* participant = list->participant(row);
        participant->setChatAffiliation(i == 0 ? 7 : (i % 10 == 0 ? 6 : 5));
        participant->setState(Vyx::Data::CommsSessionParticipant::Chat | Vyx::Data::CommsSessionParticipant::Call);
    }
}

// The list view of the document, found by its object name.
QQuickItem* listOf(QML::View* view, const char* name)
{
    QQuickItem* root = view->rootObject();
    if (!root)
        return nullptr;
    if (root->objectName() == QLatin1String(name))
        return root;
    return root->findChild<QQuickItem*>(QLatin1String(name));
}

// The delegates the list holds now.
QSet<QQuickItem*> delegatesOf(QQuickItem* list)
{
    QSet<QQuickItem*> out;
    QQuickItem* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (content) {
        for (QQuickItem* child : content->childItems())
            out.insert(child);
    }
    return out;
}

struct Figures
{
    double showMs = 0;
    double showCpuMs = 0;
    double muteMs = 0;
    bool delegatesKept = true;
};

// What the first frame's figure times: the document loaded and drawn (apart,
// so that a profiler can be told to count only it: --toggle-collect=*loadAndDraw*).
__attribute__((noinline)) void loadAndDraw(QML::View* view, const QString& document)
{
    view->load(QUrl(document));
    view->grabFramebuffer();
}

// One mute change up to its frame (apart, for a profiler: --toggle-collect=*muteAndDraw*).
__attribute__((noinline)) void muteAndDraw(QML::View* view, Vyx::Data::CommsSessionParticipant* participant)
{
    participant->setMuted(!participant->isMuted());
    view->grabFramebuffer();
}

// One round of one side: load and render, then mute changes rendered.
Figures round(QML::Style* theme, const QString& document, const char* listName)
{
    Figures f;
    Vyx::Data::CommsSessionParticipants list;
    fill(&list);
    QML::View view(theme);
    view.resize(280, 700);
    view.setResizeMode(QQuickWidget::SizeRootObjectToView);
    view.context()->setContextProperty(QStringLiteral("rootWindow"), new RootStub(&list, &view));
    view.context()->setContextProperty(QStringLiteral("participantActions"), nullptr);
    view.context()->setContextProperty(QStringLiteral("profilePictureHelper"), nullptr);
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadCpuMs();
    loadAndDraw(&view, document);
    f.showMs = timer.nsecsElapsed() / 1e6;
    f.showCpuMs = threadCpuMs() - cpu;
    // The first frame as a picture, to compare how the pane looks before
    // and after a change (TAVO_BENCH_SHOT names the folder).
    const QString shots = qEnvironmentVariable("TAVO_BENCH_SHOT");
    if (!shots.isEmpty())
        view.grabFramebuffer().save(QStringLiteral("%1/%2.png").arg(shots, QLatin1String(listName)));

    QQuickItem* listView = listOf(&view, listName);
    const QSet<QQuickItem*> before = delegatesOf(listView);
    QList<double> mutes;
    for (int i = 0; i < 20; ++i) {
        Vyx::Data::CommsSessionParticipant* participant = list.participant(3);
        if (!participant)
            break;
        timer.restart();
        muteAndDraw(&view, participant);
        mutes << timer.nsecsElapsed() / 1e6;
    }
    f.muteMs = median(mutes);
    f.delegatesKept = !listView || delegatesOf(listView) == before;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ApplicationInfo::initResources();
    registerQmlTypes();
    auto* theme = new QML::Style(&app);
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;
    if (argc > 2)
        Participants = qMax(0, QString::fromLocal8Bit(argv[2]).toInt());
    const QString pane = QStringLiteral("qrc:/windows/CommunicationsWindow/LeftPane/ParticipantsPane.qml");
    const QString bare = QStringLiteral("qrc:/bench/participants/BareList.qml");
    // A profile of one side only ("pane" or "bare"; the ratios are then meaningless).
    const QString only = qEnvironmentVariable("TAVO_BENCH_ONLY");
    if (!only.isEmpty()) {
        for (int i = 0; i < rounds; ++i) {
            if (only == QLatin1String("pane"))
                round(theme, pane, "participantsList");
            else
                round(theme, bare, "bareList");
        }
        return 0;
    }
    // Warm Qt Quick up once so that first-use costs stay out of both sides.
    round(theme, bare, "bareList");
    round(theme, pane, "participantsList");

    QList<double> paneShow, bareShow, paneMute, bareMute, paneCpu, bareCpu;
    bool kept = true;
    for (int i = 0; i < rounds; ++i) {
        const Figures b = round(theme, bare, "bareList");
        const Figures p = round(theme, pane, "participantsList");
        bareShow << b.showMs;
        bareCpu << b.showCpuMs;
        paneCpu << p.showCpuMs;
        bareMute << b.muteMs;
        paneShow << p.showMs;
        paneMute << p.muteMs;
        kept = kept && p.delegatesKept;
    }
    QTextStream out(stdout);
    const double show = median(paneShow) / qMax(0.001, median(bareShow));
    const double mute = median(paneMute) / qMax(0.001, median(bareMute));
    out << Participants << " participants, " << rounds << " rounds (medians)\n";
    out << QString::asprintf("first frame: pane %.2f ms, bare list %.2f ms, ratio %.2f (target <= 3)\n",
                             median(paneShow), median(bareShow), show);
    out << QString::asprintf("first frame, the thread's processor time: pane %.2f ms, bare list %.2f ms, ratio %.2f\n",
                             median(paneCpu), median(bareCpu), median(paneCpu) / qMax(0.001, median(bareCpu)));
    out << QString::asprintf("mute change: pane %.3f ms, bare list %.3f ms, ratio %.2f (target <= 2)\n",
                             median(paneMute), median(bareMute), mute);
    out << "mute change kept the pane's delegates: " << (kept ? "yes" : "NO") << "\n";
    return kept ? 0 : 1;
}

#include "bench_participants_pane.moc"
