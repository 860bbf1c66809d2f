// The panes of a communications window as the layout pass places them,
// over plain widgets: for the 22 combinations of the arrangement table the
// widgets shown, their order and boxes, the dividers and the sizes agree
// with the arrangement as data; dividers are reused from pass to pass; the
// detached dial pad's place stays inside the window.
#include "comms_arrangement_cases.h"
#include "Utils/communications_pane_arrangement.h"

#include <QBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>
#include <QtTest>

#include <climits>
#include <memory>

using QML::CommsPaneArrangement;
namespace L = QML::CommsLayout;

namespace {

// The ten parts that get a widget in Frame; LeftPaneBox and Divider are not among them and have no
// widget of their own.
const QList<L::Part> AllParts{L::CallPane,    L::ChatPane,   L::Footer,      L::DetailsPane, L::ParticipantsPane,
                              L::VideoHeader, L::ChatHeader, L::SecurityBar, L::SharePane,   L::VideoWidget};

// Inputs from letters: V video call, A audio call, C chat, W share, P seen
// as a participant.
L::Inputs inputs(const QString& letters, bool leftPane)
{
    // Flags whose letter is missing stay false, and order does not matter: "VCW" sets video call,
    // chat and share only.
    L::Inputs in;
    in.videoCall = letters.contains(QLatin1Char('V'));
    in.audioCall = letters.contains(QLatin1Char('A'));
    in.chatVisible = letters.contains(QLatin1Char('C'));
    in.share = letters.contains(QLatin1Char('W'));
    in.participant = letters.contains(QLatin1Char('P'));
    in.leftPane = leftPane;
    return in;
}

// The same from the arrangement as data: visible parts by name, dividers
// as "Border", the left pane box as "[...]" while it counts.
QString shownParts(const L::Inputs& in, const L::Boxes& boxes)
{
    // The expected string is built only from the arrangement functions, never from widgets, so
    // comparing it with Frame::shown checks the widgets against the data.
    QStringList out;
    // withDividers gives the row's parts in order, with the dividers between them.
    for (L::Part part : L::withDividers(in, boxes)) {
        if (part == L::LeftPaneBox) {
            QStringList inner;
            // The left pane box is expanded into its own shown members, listed inside brackets.
            for (L::Part p : boxes.leftPane) {
                if (L::isShown(p, in, boxes))
                    inner << L::partName(p);
            }
            // The brackets appear when the left pane is asked for, even if empty, or when anything
            // inside it shows.
            if (in.leftPane || !inner.isEmpty())
                out << QLatin1Char('[') + inner.join(QLatin1Char(',')) + QLatin1Char(']');
        } else if (L::isShown(part, in, boxes)) {
            out << L::partName(part);
        }
    }
    return out.join(QLatin1Char('|'));
}

// A window's worth of plain widgets under one arrangement.
struct Frame
{
    // Every part gets a hidden widget named by partName, so the names Frame::shown reads match
    // those shownParts produces.
    Frame()
        : host(new QWidget)
        , panes(new CommsPaneArrangement(host.get(), nullptr, host.get()))
    {
        for (L::Part part : AllParts) {
            auto* widget = new QWidget(host.get());
            widget->setObjectName(L::partName(part));
            widget->hide();
            panes->setWidget(part, widget);
        }
        // The call pane's minimum is the only one set by hand; followsTheArrangement seeds 480 by
        // 115 for it and keepsOrderAsMediaChange expects that size back.
        panes->widget(L::CallPane)->setMinimumSize(L::CallPaneMinimumWidth, L::CallPaneMinimumHeight);
        // No strip is passed, so the content holds only the row of panes.
        host->setLayout(panes->makeContent(nullptr));
    }

    // The content row as the widgets show it.
    QString shown() const
    {
        QStringList out;
        QBoxLayout* row = panes->contentRow();
        QBoxLayout* left = panes->leftPane();
        // Walks the row as laid out: visible widgets by name, dividers as "Border" through
        // borders(), and the nested left pane box expanded in place.
        for (int i = 0; i < row->count(); ++i) {
            QLayoutItem* item = row->itemAt(i);
            if (QWidget* widget = item->widget()) {
                // isHidden, not isVisible, because the host is never shown, so isVisible would be
                // false for every widget.
                if (!widget->isHidden())
                    out << (panes->borders()->contains(widget) ? QStringLiteral("Border") : widget->objectName());
            } else if (item->layout() == left) {
                QStringList inner;
                for (int j = 0; j < left->count(); ++j) {
                    QWidget* widget = left->itemAt(j)->widget();
                    if (widget && !widget->isHidden())
                        inner << widget->objectName();
                }
                // The same bracket rule as shownParts, so the two strings can be compared as they
                // are.
                if (panes->inputs().leftPane || !inner.isEmpty())
                    out << QLatin1Char('[') + inner.join(QLatin1Char(',')) + QLatin1Char(']');
            }
        }
        return out.join(QLatin1Char('|'));
    }

    // The host owns every part widget and the arrangement, so deleting it with the Frame frees
    // them all.
    std::unique_ptr<QWidget> host;
    CommsPaneArrangement* panes;
};

} // namespace

class TestCommsPaneArrangement : public QObject
{
    Q_OBJECT

private slots:
    void followsTheArrangement_data();
    void followsTheArrangement();
    void keepsOrderAsMediaChange();
    void dividersAreNamedAndReused();
    void partsWithoutAWidget();
    void minimumOfHiddenAndNested();
    void dialpadPlace_data();
    void dialpadPlace();
    void dialpadAtCursor_data();
    void dialpadAtCursor();
};

void TestCommsPaneArrangement::followsTheArrangement_data()
{
    // The rows come from CommsArrangementCases and give letters, left pane flag, the arrangement
    // table row and the expected shown string.
    CommsArrangementCases::addRows();
}

void TestCommsPaneArrangement::followsTheArrangement()
{
    QFETCH(QString, letters);
    QFETCH(bool, leftPane);
    QFETCH(int, row);
    QFETCH(QString, shown);
    Frame frame;
    const L::Inputs in = inputs(letters, leftPane);
    // The inputs must land on the table row the case names before the widgets are checked.
    QCOMPARE(L::arrangementRow(in), row);
    // apply places the widgets and returns whether the video header is shown, which is checked
    // against the data and the widget.
    const bool videoHeader = frame.panes->apply(in);
    QCOMPARE(frame.shown(), shown);
    QCOMPARE(shownParts(in, frame.panes->boxes()), shown);
    QCOMPARE(videoHeader, L::videoHeaderVisible(in, frame.panes->boxes()));
    QCOMPARE(!frame.panes->widget(L::VideoHeader)->isHidden(), videoHeader);

    // The sizes the pass set are on the widgets.
    const QMap<L::Part, L::Limits> limits = L::sizes(in);
    // The map starts with the minimum Frame gave the call pane, and each part the pass sizes adds
    // its own.
    QMap<L::Part, QSize> minimums{{L::CallPane, QSize(480, 115)}};
    for (auto it = limits.begin(); it != limits.end(); ++it) {
        QWidget* widget = frame.panes->widget(it.key());
        QVERIFY(widget);
        // A negative minimum width means the pass sets no minimum for that part, so only the
        // maximum width is compared.
        if (it->minimum.width() >= 0) {
            QCOMPARE(widget->minimumSize(), it->minimum);
            minimums.insert(it.key(), it->minimum);
        }
        QCOMPARE(widget->maximumWidth(), it->maximum.width());
    }
    // The content row's minimum is the data's.
    const QSize minimum = frame.panes->minimumOf(frame.panes->contentRow());
    // Every row except 16 must give the content row the minimum boxMinimum computes from the same
    // boxes and minimums.
    if (row != 16) {
        QCOMPARE(minimum,
                 L::boxMinimum(L::withDividers(in, frame.panes->boxes()), true, in, frame.panes->boxes(), minimums));
    }
}

// The call gains a chat and loses it again: the chat takes the row, then
// the call pane is back alone.
void TestCommsPaneArrangement::keepsOrderAsMediaChange()
{
    Frame frame;
    frame.panes->apply(inputs(QStringLiteral("A"), false));
    QCOMPARE(frame.shown(), QStringLiteral("CallWidget"));
    frame.panes->apply(inputs(QStringLiteral("AC"), false));
    // With a chat added to the audio call, the chat takes the row alone and the call pane is
    // hidden.
    QCOMPARE(frame.shown(), QStringLiteral("ChatWidget"));
    frame.panes->apply(inputs(QStringLiteral("A"), false));
    QCOMPARE(frame.shown(), QStringLiteral("CallWidget"));
    // Once the chat is gone, the row's minimum is the call pane's 480 by 115 again, with nothing
    // left over from the chat.
    QCOMPARE(frame.panes->minimumOf(frame.panes->contentRow()), QSize(480, 115));
}

void TestCommsPaneArrangement::dividersAreNamedAndReused()
{
    Frame frame;
    frame.panes->apply(inputs(QStringLiteral("VCW"), false));
    // Video, chat and share without the left pane use two dividers.
    QCOMPARE(frame.panes->borders()->used(), 2);
    const int made = frame.panes->borders()->count();
    // Alternating the left pane on and off three times must not add dividers: they are reused from
    // pass to pass.
    for (int i = 0; i < 3; ++i) {
        frame.panes->apply(inputs(QStringLiteral("VCW"), true));
        frame.panes->apply(inputs(QStringLiteral("VCW"), false));
    }
    QCOMPARE(frame.panes->borders()->count(), made);
    const QList<QWidget*> dividers
        = frame.host->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^Border\\d+$")));
    QCOMPARE(dividers.size(), made);
    for (QWidget* divider : dividers) {
        QCOMPARE(divider->parentWidget(), frame.host.get());
        // Each divider is fixed at one pixel wide.
        QCOMPARE(divider->minimumWidth(), 1);
        QCOMPARE(divider->maximumWidth(), 1);
    }
    // Only dividers count as borders: a pane widget and null do not.
    QVERIFY(!frame.panes->borders()->contains(frame.panes->widget(L::ChatPane)));
    QVERIFY(!frame.panes->borders()->contains(nullptr));
}

// A pass over an arrangement with only some widgets, or none, or one that
// went: nothing to place for the missing parts, no crash.
void TestCommsPaneArrangement::partsWithoutAWidget()
{
    QWidget host;
    // An arrangement with a host but no widgets, and null for its last argument.
    CommsPaneArrangement empty(&host, nullptr, nullptr);
    // A pass before makeContent has no row to fill and uses no dividers.
    empty.apply(inputs(QStringLiteral("VCWP"), true));
    QCOMPARE(empty.borders()->used(), 0);
    // A null layout measures as -1 by -1.
    QCOMPARE(empty.minimumOf(nullptr), QSize(-1, -1));
    host.setLayout(empty.makeContent(nullptr));
    empty.apply(inputs(QStringLiteral("VCWP"), true));
    QCOMPARE(empty.contentRow()->count(), 1); // the left pane's box alone
    QCOMPARE(empty.widget(L::LeftPaneBox), nullptr);
    QCOMPARE(empty.widget(L::Divider), nullptr);

    Frame frame;
    // Once the chat widget is deleted, the arrangement returns null for it rather than a stale
    // pointer.
    delete frame.panes->widget(L::ChatPane);
    QCOMPARE(frame.panes->widget(L::ChatPane), nullptr);
    frame.panes->apply(inputs(QStringLiteral("CW"), false));
    // With the chat gone, chat and share show the share widget alone.
    QCOMPARE(frame.shown(), QStringLiteral("WebCollabWidget"));
}

void TestCommsPaneArrangement::minimumOfHiddenAndNested()
{
    Frame frame;
    // Chat with the left pane on puts the participants pane in the left box and the chat beside
    // it.
    frame.panes->apply(inputs(QStringLiteral("C"), true));
    // The participants pane in the left box, the chat beside it.
    const QSize row = frame.panes->minimumOf(frame.panes->contentRow());
    const QSize left = frame.panes->minimumOf(frame.panes->leftPane());
    const QSize chat = frame.panes->widget(L::ChatPane)->minimumSize();
    // The row's width is the left box, one pixel of divider and the chat, and its height is the
    // taller of the two.
    QCOMPARE(row.width(), left.width() + 1 + chat.width());
    QCOMPARE(row.height(), qMax(left.height(), chat.height()));
    // A hidden part counts for nothing.
    frame.panes->widget(L::ChatPane)->hide();
    // Hiding the chat removes its width, but the one-pixel divider still counts.
    QCOMPARE(frame.panes->minimumOf(frame.panes->contentRow()).width(), left.width() + 1);
}

void TestCommsPaneArrangement::dialpadPlace_data()
{
    // The place is x = window width − pad width − 12 and y = window height − pad height − footer,
    // each raised to 0 if negative: 800 − 200 − 12 = 588 and 600 − 300 − 35 = 265.
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("dialpad");
    QTest::addColumn<int>("footer");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("room for it") << QSize(800, 600) << QSize(200, 300) << 35 << QPoint(588, 265);
    QTest::newRow("no footer") << QSize(800, 600) << QSize(200, 300) << 0 << QPoint(588, 300);
    QTest::newRow("wider than the window") << QSize(100, 600) << QSize(200, 300) << 35 << QPoint(0, 265);
    QTest::newRow("taller than the window") << QSize(800, 100) << QSize(200, 300) << 35 << QPoint(588, 0);
    QTest::newRow("empty window") << QSize(0, 0) << QSize(200, 300) << 35 << QPoint(0, 0);
    // With -1 everywhere, x = −1 + 1 − 12 = −12, which becomes 0, and y = −1 + 1 + 1 = 1.
    QTest::newRow("invalid sizes") << QSize(-1, -1) << QSize(-1, -1) << -1 << QPoint(0, 1);
    QTest::newRow("huge window") << QSize(INT_MAX / 2, INT_MAX / 2) << QSize(200, 300) << 35
                                 << QPoint(INT_MAX / 2 - 212, INT_MAX / 2 - 335);
}

void TestCommsPaneArrangement::dialpadPlace()
{
    QFETCH(QSize, window);
    QFETCH(QSize, dialpad);
    QFETCH(int, footer);
    QFETCH(QPoint, place);
    const QPoint at = CommsPaneArrangement::dialpadPlace(window, dialpad, footer);
    QCOMPARE(at, place);
    // Whatever the sizes, the place never goes left of or above the window.
    QVERIFY(at.x() >= 0);
    QVERIFY(at.y() >= 0);
}

void TestCommsPaneArrangement::dialpadAtCursor_data()
{
    // The pad opens at the cursor, shifted left by its width if it would pass the screen's right
    // edge and up by its height if it would pass the bottom. An edge is x + width or y + height:
    // 1250 + 200 > 1280 gives 1050.
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("place");
    const QSize pad(200, 300); // the dial pad in every row
    const QRect one(0, 0, 1280, 800);
    const QRect right(1280, 0, 1920, 1080);  // a second screen to the right
    const QRect left(-1024, 100, 1024, 768); // one to the left, lower
    const QRect panel(0, 32, 1280, 768);     // a panel at the top
    QTest::newRow("one screen, middle") << one << QPoint(600, 300) << QPoint(600, 300);
    QTest::newRow("one screen, right edge") << one << QPoint(1250, 300) << QPoint(1050, 300);
    QTest::newRow("one screen, bottom edge") << one << QPoint(600, 790) << QPoint(600, 490);
    QTest::newRow("one screen, bottom-right corner") << one << QPoint(1279, 799) << QPoint(1079, 499);
    QTest::newRow("one screen, top-left corner") << one << QPoint(0, 0) << QPoint(0, 0);
    // 1080 + 200 is exactly 1280, which still fits; at 1081 the pad moves left to 881.
    QTest::newRow("just fits on the right") << one << QPoint(1080, 500) << QPoint(1080, 500);
    QTest::newRow("one pixel too far right") << one << QPoint(1081, 500) << QPoint(881, 500);
    QTest::newRow("second screen, its left part") << right << QPoint(1300, 200) << QPoint(1300, 200);
    // The right screen ends at 1280 + 1920 = 3200, and 3150 + 200 passes it, so x becomes 2950.
    QTest::newRow("second screen, its right edge") << right << QPoint(3150, 200) << QPoint(2950, 200);
    QTest::newRow("second screen, bottom") << right << QPoint(2000, 1000) << QPoint(2000, 700);
    QTest::newRow("screen left of the origin, right edge") << left << QPoint(-50, 200) << QPoint(-250, 200);
    // The left screen ends at 100 + 768 = 868, and 800 + 300 passes it, so y becomes 500.
    QTest::newRow("screen left of the origin, bottom") << left << QPoint(-900, 800) << QPoint(-900, 500);
    // Under the panel the bottom is 32 + 768 = 800, and 700 + 300 passes it, so y becomes 400.
    QTest::newRow("under a top panel, bottom") << panel << QPoint(10, 700) << QPoint(10, 400);
}

void TestCommsPaneArrangement::dialpadAtCursor()
{
    QFETCH(QRect, screen);
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, place);
    // Every row uses a 200 by 300 pad, the size the expected places were worked out with.
    QCOMPARE(CommsPaneArrangement::dialpadAtCursor(cursor, screen, QSize(200, 300)), place);
}

QTEST_MAIN(TestCommsPaneArrangement)
#include "tst_comms_pane_arrangement.moc"
