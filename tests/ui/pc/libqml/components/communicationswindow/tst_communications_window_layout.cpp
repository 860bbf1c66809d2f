// The communications window's arrangement as data: for every row of the
// arrangement table (and the participant and left-pane variants), which
// parts show, in which order and box, where the dividers go, the sizes the
// pass sets and the window's minimum size; then a sequence of passes that
// keeps the order of the parts it does not move.
#include "Utils/communications_window_layout.h"

#include <QtTest>

using namespace QML::CommsLayout;

Q_DECLARE_METATYPE(QML::CommsLayout::Inputs)

namespace {

// Inputs from letters: V video call, A audio call, C chat visible, W share,
// P participant, E left pane, B share handler, H chat activated,
// M my room, O own my room, X video panel closed.
Inputs inputs(const QString& letters, int strip = 0)
{
    Inputs in;
    in.videoCall = letters.contains(QLatin1Char('V'));
    in.audioCall = letters.contains(QLatin1Char('A'));
    in.chatVisible = letters.contains(QLatin1Char('C'));
    in.share = letters.contains(QLatin1Char('W'));
    in.participant = letters.contains(QLatin1Char('P'));
    in.leftPane = letters.contains(QLatin1Char('E'));
    in.brev = letters.contains(QLatin1Char('B'));
    in.chatActivated = letters.contains(QLatin1Char('H'));
    in.myRoom = letters.contains(QLatin1Char('M')) || letters.contains(QLatin1Char('O'));
    in.ownMyRoom = letters.contains(QLatin1Char('O'));
    in.videoPanelVisible = !letters.contains(QLatin1Char('X'));
    in.stripHeight = strip;
    return in;
}

// The content row as shown: visible parts by object name, the left pane
// box as "[...]" with its visible parts (when it counts or shows any).
QString shownRow(const Inputs& in, const Boxes& boxes)
{
    QStringList out;
    for (Part part : withDividers(in, boxes)) {
        if (part == LeftPaneBox) {
            QStringList left;
            for (Part inner : boxes.leftPane) {
                if (isShown(inner, in, boxes))
                    left << partName(inner);
            }
            if (in.leftPane || !left.isEmpty())
                out << QLatin1Char('[') + left.join(QLatin1Char(',')) + QLatin1Char(']');
        } else if (isShown(part, in, boxes)) {
            out << partName(part);
        }
    }
    return out.join(QLatin1Char('|'));
}

QString sizeText(const QSize& size)
{
    const auto one = [](int v) {
        return v == Unlimited ? QStringLiteral("*") : v < 0 ? QStringLiteral("?") : QString::number(v);
    };
    return one(size.width()) + QLatin1Char('x') + one(size.height());
}

// The limits of the panes (the headers' widths are a column of their own).
QString sizesText(const QMap<Part, Limits>& limits)
{
    QStringList out;
    for (auto it = limits.begin(); it != limits.end(); ++it) {
        if (it.key() == DetailsPane || it.key() == VideoHeader || it.key() == ChatHeader)
            continue;
        out << partName(it.key()) + QLatin1Char(' ') + sizeText(it->minimum) + QLatin1Char('-') + sizeText(it->maximum);
    }
    return out.join(QStringLiteral("; "));
}

// Minimums of the panes the pass sizes come from its limits; the call pane
// keeps its own; a divider is one pixel wide.
QMap<Part, QSize> minimums(const Inputs& in)
{
    QMap<Part, QSize> out{{CallPane, QSize(CallPaneMinimumWidth, CallPaneMinimumHeight)}};
    const QMap<Part, Limits> limits = sizes(in);
    for (auto it = limits.begin(); it != limits.end(); ++it) {
        if (it->minimum.width() >= 0)
            out.insert(it.key(), it->minimum);
    }
    return out;
}

constexpr int BaseHeight = 20 + FooterHeight;
constexpr int FooterWidth = 300;

} // namespace

class TestCommunicationsWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void passesKeepWhatTheyDoNotMove();
    void partNames();

private:
    void add(const char* name, const QString& letters, int row, const QString& shown, const QString& limits,
             int headerWidth, QSize minimum, int strip = 0);
};

void TestCommunicationsWindowLayout::add(const char* name, const QString& letters, int row, const QString& shown,
                                         const QString& limits, int headerWidth, QSize minimum, int strip)
{
    QTest::newRow(name) << inputs(letters, strip) << row << shown << limits << headerWidth << minimum;
}

void TestCommunicationsWindowLayout::table_data()
{
    QTest::addColumn<Inputs>("in");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("limits");
    QTest::addColumn<int>("headerWidth");
    QTest::addColumn<QSize>("minimum");

    add("1 video, left pane, chat, share, participant", "VECWP", 1,
        "[VideoCallWidget,ParticipantsPane,ChatWidget]|Border|WebCollabWidget",
        "ChatWidget 240x155-240x*; ParticipantsPane 240x140-240x140; WebCollabWidget 420x275-*x*; "
        "VideoCallWidget 240x180-240x180",
        240, QSize(661, 530));
    add("1 video, left pane, chat, share, presenter", "VECW", 1,
        "[ParticipantsPane,ChatWidget]|Border|VideoCallWidget|Border|WebCollabWidget",
        "ChatWidget 240x155-240x*; ParticipantsPane 240x140-240x140; WebCollabWidget 200x275-200x*; "
        "VideoCallWidget 480x275-*x*",
        240, QSize(922, 350));
    add("2 left pane, chat, share, participant", "ECWP", 2, "[ParticipantsPane,ChatWidget]|Border|WebCollabWidget",
        "ChatWidget 240x155-240x*; ParticipantsPane 240x140-240x140; WebCollabWidget 420x275-*x*; "
        "VideoCallWidget 240x180-240x180",
        240, QSize(661, 350));
    add("2 left pane, chat, share, presenter", "ECW", 2, "[ParticipantsPane]|Border|ChatWidget|Border|WebCollabWidget",
        "ChatWidget 420x255-*x*; ParticipantsPane 200x150-200x*; WebCollabWidget 200x275-200x*", 200, QSize(822, 330));
    add("3 video, chat, share, participant", "VCWP", 3, "[VideoCallWidget,ChatWidget]|WebCollabWidget",
        "ChatWidget 240x155-240x*; WebCollabWidget 420x275-*x*; VideoCallWidget 240x180-240x180", -1, QSize(660, 390));
    add("3 video, chat, share, presenter", "VCW", 3, "ChatWidget|Border|VideoCallWidget|Border|WebCollabWidget",
        "ChatWidget 240x155-240x*; WebCollabWidget 200x275-200x*; VideoCallWidget 480x275-*x*", -1, QSize(922, 330));
    add("4 video, left pane, share, participant", "VEWP", 4,
        "[VideoCallWidget,ParticipantsPane]|Border|WebCollabWidget",
        "ParticipantsPane 240x140-200x*; WebCollabWidget 420x275-*x*; VideoCallWidget 240x180-240x180", 240,
        QSize(661, 375));
    add("4 participant with the video panel closed", "VEWPX", 4, "[ParticipantsPane]|Border|WebCollabWidget",
        "ParticipantsPane 240x140-200x*; WebCollabWidget 420x275-*x*; VideoCallWidget 240x180-240x180", 240,
        QSize(661, 330));
    add("4 video, left pane, share, presenter", "VEW", 4,
        "[ParticipantsPane]|Border|VideoCallWidget|Border|WebCollabWidget",
        "ParticipantsPane 200x150-200x*; WebCollabWidget 200x275-200x*; VideoCallWidget 480x275-*x*", 200,
        QSize(882, 330));
    add("5 video, left pane", "VE", 5, "[ParticipantsPane]|Border|VideoCallWidget",
        "ParticipantsPane 200x150-200x*; VideoCallWidget 480x275-*x*", 200, QSize(681, 330));
    add("5 video, left pane, chat", "VEC", 5, "[ParticipantsPane,ChatWidget]|Border|VideoCallWidget",
        "ChatWidget 240x155-240x*; ParticipantsPane 240x140-240x140; VideoCallWidget 480x275-*x*", 240,
        QSize(721, 350));
    add("5 with a share handler: chat header", "VEBH", 5, "[ParticipantsPane,ChatHeader]|Border|VideoCallWidget",
        "ParticipantsPane 200x150-200x*; VideoCallWidget 480x275-*x*", 200, QSize(681, 330));
    add("6 chat, share", "CW", 6, "ChatWidget|Border|WebCollabWidget",
        "ChatWidget 420x255-*x*; WebCollabWidget 200x275-200x*", -1, QSize(621, 330));
    add("6 chat, share as participant", "CWP", 6, "ChatWidget|Border|WebCollabWidget",
        "ChatWidget 240x155-240x*; WebCollabWidget 420x275-*x*; VideoCallWidget 240x180-240x180", -1, QSize(661, 330));
    add("7 chat, video", "CV", 7, "ChatWidget|Border|VideoCallWidget",
        "ChatWidget 240x155-240x*; VideoCallWidget 480x275-*x*", -1, QSize(721, 330));
    add("7 with the notifications strip", "CV", 7, "ChatWidget|Border|VideoCallWidget",
        "ChatWidget 240x225-240x*; VideoCallWidget 480x345-*x*", -1, QSize(721, 470), 70);
    add("8 left pane, chat", "EC", 8, "[ParticipantsPane]|Border|ChatWidget",
        "ChatWidget 420x255-*x*; ParticipantsPane 200x150-200x*", 200, QSize(621, 310));
    add("9 left pane, share", "EW", 9, "[ParticipantsPane]|Border|WebCollabWidget",
        "ParticipantsPane 200x150-200x*; WebCollabWidget 420x275-*x*", 200, QSize(621, 330));
    add("10 video, share", "VW", 10, "[VideoCallWidget]|WebCollabWidget",
        "WebCollabWidget 200x275-200x*; VideoCallWidget 480x275-*x*", -1, QSize(680, 330));
    add("11 video", "V", 11, "VideoCallWidget", "VideoCallWidget 480x275-*x*", -1, QSize(480, 330));
    add("12 share", "W", 12, "WebCollabWidget", "WebCollabWidget 420x275-*x*", -1, QSize(420, 330));
    add("13 chat", "C", 13, "ChatWidget", "ChatWidget 420x255-*x*", -1, QSize(420, 310));
    add("13 chat during an audio call", "CA", 13, "ChatWidget", "ChatWidget 420x255-*x*", -1, QSize(420, 310));
    add("14 audio call", "A", 14, "CallWidget", "", -1, QSize(480, 170));
    add("14 audio call, left pane", "AE", 14, "[ParticipantsPane]", "ParticipantsPane 200x150-*x*", Unlimited,
        QSize(480, 205));
    add("15 left pane", "E", 15, "[ParticipantsPane]", "ParticipantsPane 200x150-*x*", Unlimited, QSize(200, 205));
    add("15 own room: wider participants", "EO", 15, "[ParticipantsPane]", "ParticipantsPane 205x150-*x*", Unlimited,
        QSize(205, 205));
    add("16 nothing", "", 16, "", "", -1, QSize(FooterWidth, BaseHeight));
}

void TestCommunicationsWindowLayout::table()
{
    QFETCH(Inputs, in);
    QFETCH(int, row);
    QFETCH(QString, shown);
    QFETCH(QString, limits);
    QFETCH(int, headerWidth);
    QFETCH(QSize, minimum);

    QCOMPARE(arrangementRow(in), row);
    Boxes boxes = initialBoxes();
    arrange(in, boxes);
    QCOMPARE(shownRow(in, boxes), shown);
    // Every part stays in exactly one box.
    QCOMPARE(boxes.contentRow.size() + boxes.leftPane.size(), 9);
    const QMap<Part, Limits> set = sizes(in);
    QCOMPARE(sizesText(set), limits);
    for (Part header : {DetailsPane, VideoHeader, ChatHeader})
        QCOMPARE(set.value(header).maximum.width(), headerWidth);
    QCOMPARE(windowMinimum(in, boxes, minimums(in), BaseHeight, FooterWidth), minimum);
}

void TestCommunicationsWindowLayout::passesKeepWhatTheyDoNotMove()
{
    // A chat that gains a call, then video, then loses the chat: each pass
    // starts from the boxes the one before left.
    Boxes boxes = initialBoxes();
    const struct
    {
        const char* letters;
        const char* shown;
    } steps[] = {
        {"C", "ChatWidget"},
        {"CA", "ChatWidget"},
        {"CV", "ChatWidget|Border|VideoCallWidget"},
        {"V", "VideoCallWidget"},
        {"A", "CallWidget"},
        {"AC", "ChatWidget"},
        {"E", "[ParticipantsPane]"},
        {"EC", "[ParticipantsPane]|Border|ChatWidget"},
    };
    for (const auto& step : steps) {
        const Inputs in = inputs(QString::fromLatin1(step.letters));
        arrange(in, boxes);
        QCOMPARE(shownRow(in, boxes), QString::fromLatin1(step.shown));
    }
    // After the last pass: the chat went to the content row, the call pane
    // and the share stayed in it, in their order, behind the left pane box.
    QCOMPARE(boxes.contentRow, (QList<Part>{LeftPaneBox, SharePane, VideoWidget, CallPane, ChatPane}));
    QCOMPARE(boxes.leftPane, (QList<Part>{VideoHeader, DetailsPane, ParticipantsPane, ChatHeader}));
}

void TestCommunicationsWindowLayout::partNames()
{
    QCOMPARE(partName(CallPane), QStringLiteral("CallWidget"));
    QCOMPARE(partName(SharePane), QStringLiteral("WebCollabWidget"));
    QCOMPARE(partName(VideoWidget), QStringLiteral("VideoCallWidget"));
    QCOMPARE(partName(Divider), QStringLiteral("Border"));
}

QTEST_MAIN(TestCommunicationsWindowLayout)
#include "tst_communications_window_layout.moc"
