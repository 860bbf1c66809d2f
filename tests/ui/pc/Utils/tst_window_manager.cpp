/*
 * Tests the window manager's placement rules and its session handling of registered windows. Most
 * slots are data-driven: each row feeds an area, a size and the positions of sibling windows to
 * one of WindowManager's static placement functions and compares the point or rectangle it
 * returns. The rest create real top-level widgets and check that centring, restoring, cascading,
 * keeping on screen and raising move them as those static functions predict. The cascade tests
 * depend on no earlier test's windows still existing, so cleanup deletes the helper window classes
 * after every test function. The last two tests drive a manager instance through sign-out and then
 * session close.
 */
#include "Utils/Services/window_manager.h"

#include "log_capture.h"
#include "test_helpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstddef>
#include <memory>

namespace {

// Window class whose name the cascade uses to match siblings. cleanup deletes any that a test
// leaves behind.
class CascadeWindow : public QWidget
{
    Q_OBJECT
};

// Window of a second class. Its windows never count as siblings of a CascadeWindow, and a
// CascadeWindow's never count as its own.
class OtherWindow : public QWidget
{
    Q_OBJECT
};

// A window whose class name reads exactly "QML::": its meta-object is
// QWidget's under that name (no class can be declared with it).
struct BareQmlPrefixStrings
{
    // A single static byte-array header, in the layout a Qt 5 meta-object expects for its string
    // table.
    QByteArrayData data[1];
    // Holds the five characters "QML::" and the terminating NUL.
    char name[6];
};

// The header gives length 5 and points at name through its offset. The offset is measured from the
// start of the struct, which is where data[0] sits.
const BareQmlPrefixStrings bareQmlPrefixStrings
    = {{Q_STATIC_BYTE_ARRAY_DATA_HEADER_INITIALIZER_WITH_OFFSET(5, qptrdiff(offsetof(BareQmlPrefixStrings, name)))},
       "QML::"};

// Meta-object revision 8: the class name (string 0) and nothing else.
const uint bareQmlPrefixData[] = {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Links to QWidget's static meta-object as the superclass. Only the class name differs from
// QWidget's, and the method, property and signal tables are null.
const QMetaObject bareQmlPrefixMetaObject = {{QMetaObject::SuperData::link<QWidget::staticMetaObject>(),
                                              bareQmlPrefixStrings.data, bareQmlPrefixData, nullptr, nullptr, nullptr}};

// Declares no Q_OBJECT, so it has no static meta-object of its own. For that reason cleanup finds
// these windows with dynamic_cast, not qobject_cast.
class BareQmlPrefixWindow : public QWidget
{
public:
    // Only metaObject() is overridden, so className() on this window reads "QML::" while
    // everything else behaves like a plain QWidget.
    const QMetaObject* metaObject() const override { return &bareQmlPrefixMetaObject; }
};

// A window that refuses to close, as one with unsaved input may.
class StubbornWindow : public QWidget
{
    Q_OBJECT

protected:
    // Ignoring the event makes close() return false and leaves the window visible. The sign-out
    // test relies on this to check that a refusal is respected.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

using TestSupport::flushDeferredDeletes;

// Orders points by x, then by y. windowPositions makes no promise about order, so both lists are
// sorted before they are compared.
QList<QPoint> sorted(QList<QPoint> points)
{
    std::sort(points.begin(), points.end(),
              [](const QPoint& a, const QPoint& b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); });
    return points;
}

} // namespace

using Utils::WindowManager;
using Restored = WindowManager::RestoredGeometry;

// Each slot that has a _data partner runs once per row of that table. cleanup runs after every
// slot.
class TestWindowManager : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and after each data row, so every test starts with no leftover
    // cascade or other helper windows.
    void cleanup();

    void placeInArea_data();
    void placeInArea();

    void restoredGeometry_data();
    void restoredGeometry();

    void cascadePosition_data();
    void cascadePosition();
    void cascadeRecords_data();
    void cascadeRecords();

    void keepOnScreenPosition_data();
    void keepOnScreenPosition();

    void centredOver_data();
    void centredOver();
    void areaClearOf_data();
    void areaClearOf();
    void centerOnOwnerUsesTheParentsWindow();
    void stackAboveOnTopWindowsFollowsShownOnes();

    void availableGeometryUsesPrimaryScreenWithoutMainWindow();
    void nullWindowsAreIgnored();
    void centerWindowKeepsSize();
    void restoreGeometryBringsLostWindowBack();
    void restoreGeometryOnScreen();
    void windowPositionsListsSiblingsOfSameClass();
    void positionCascadingWindowSteps();
    void bareQmlPrefixHasNoSiblings();
    void keepOnScreenMovesVisibleWindowsOnly();
    void forceRaiseShowsAndActivates();

    void registeredWindowsCloseAtSignOutAndDieWithSession();
    void registrationIgnoresChildWidgets();
};

void TestWindowManager::cleanup()
{
    // Takes a copy of the list first, because deleting widgets while looping would change
    // QApplication's list of top-level widgets.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        // Only the test's own window classes are deleted. Many tests create windows with new and
        // never delete them, so this loop is what frees them.
        if (qobject_cast<CascadeWindow*>(widget) || qobject_cast<OtherWindow*>(widget)
            || qobject_cast<StubbornWindow*>(widget) || dynamic_cast<BareQmlPrefixWindow*>(widget))
            delete widget;
    }
    // Runs the pending deleteLater calls, such as those from cbSessionClosed, so those windows are
    // gone before the next test.
    flushDeferredDeletes();
}

void TestWindowManager::placeInArea_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("minimum");
    QTest::addColumn<QRect>("expected");

    // The centre here is QRect's integer centre, (0+1919)/2 = 959 and (0+1039)/2 = 519. A window
    // smaller than a third of the area gets the third, 640 x 346, and its top-left is the centre
    // less half the size: 959-320 = 639 and 519-173 = 346.
    const QRect fullHd(0, 0, 1920, 1040);
    QTest::newRow("small window stands where a third-wide one would")
        << fullHd << QSize(400, 300) << QRect() << QRect(639, 346, 640, 346);
    QTest::newRow("large window centred exactly")
        << fullHd << QSize(1000, 800) << QRect() << QRect(459, 119, 1000, 800);
    QTest::newRow("minimum enlarges") << fullHd << QSize(400, 300) << QRect(10, 10, 900, 700)
                                      << QRect(509, 169, 900, 700);
    QTest::newRow("minimum never shrinks")
        << fullHd << QSize(1000, 800) << QRect(0, 0, 200, 100) << QRect(459, 119, 1000, 800);
    QTest::newRow("second monitor right of the first")
        << QRect(1920, 0, 1280, 984) << QSize(300, 200) << QRect() << QRect(2346, 327, 426, 328);
    QTest::newRow("monitor left of and above the primary")
        << QRect(-1280, -200, 1280, 1024) << QSize(800, 600) << QRect() << QRect(-1040, 11, 800, 600);
    // The result is not clamped. The centre (399, 299) less half of 1000 x 700 gives -101, -51.
    QTest::newRow("window larger than the area")
        << QRect(0, 0, 800, 600) << QSize(1000, 700) << QRect() << QRect(-101, -51, 1000, 700);
}

// placeInArea returns the whole rectangle, so a row checks both the position and any enlargement
// to the third or to the minimum.
void TestWindowManager::placeInArea()
{
    QFETCH(QRect, area);
    QFETCH(QSize, size);
    QFETCH(QRect, minimum);
    QFETCH(QRect, expected);
    QCOMPARE(WindowManager::placeInArea(area, size, minimum), expected);
}

void TestWindowManager::restoredGeometry_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<bool>("move");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("resize");
    QTest::addColumn<QSize>("size");

    // screens.first() is passed as the primary screen, so in every row the first rectangle is the
    // one a lost window returns to.
    const QRect primary(0, 0, 1920, 1040);
    const QRect second(1920, 0, 1280, 984);
    const QList<QRect> one{primary};
    const QList<QRect> two{primary, second};

    QTest::newRow("inside the primary screen")
        << one << QSize(400, 300) << QRect(100, 80, 700, 500) << true << QPoint(100, 80) << true << QSize(700, 500);
    QTest::newRow("inside the second screen")
        << two << QSize(400, 300) << QRect(2000, 50, 900, 700) << true << QPoint(2000, 50) << true << QSize(900, 700);
    // The second monitor is gone: the window comes back to the middle of
    // the primary screen with its saved size.
    QTest::newRow("second screen removed")
        << one << QSize(400, 300) << QRect(2000, 50, 900, 700) << true << QPoint(509, 169) << true << QSize(900, 700);
    // The saved size 300 x 200 is kept, but the position comes from placeInArea with a 400 x 300
    // frame, whose third, 640 x 346, is centred at 639, 346.
    QTest::newRow("far off every screen") << two << QSize(400, 300) << QRect(-5000, -4000, 300, 200) << true
                                          << QPoint(639, 346) << true << QSize(300, 200);
    // Containment is proper: a saved frame on the screen's left edge counts as lost. It is then
    // centred at the size 700 x 500: 959-350 = 609 and 519-250 = 269.
    QTest::newRow("touching the edge is not inside")
        << one << QSize(400, 300) << QRect(0, 10, 700, 500) << true << QPoint(609, 269) << true << QSize(700, 500);
    // Placed as for a window as large as the saved one, the window's own
    // frame would start above and left of the screen: it is kept inside.
    QTest::newRow("saved larger than the primary area keeps the window's size")
        << one << QSize(400, 300) << QRect(1920, 0, 2560, 1400) << true << QPoint(0, 0) << false << QSize();
    // Centring the full-size rectangle would give -1, -1. The frame is pinned to the screen's
    // top-left corner instead, and there is no resize.
    QTest::newRow("saved as large as the primary area")
        << one << QSize(400, 300) << QRect(0, 0, 1920, 1040) << true << QPoint(0, 0) << false << QSize();
    QTest::newRow("window larger than the primary area, saved off screen")
        << one << QSize(2000, 1200) << QRect(-5000, 0, 300, 200) << true << QPoint(0, 0) << false << QSize();
    // Here the saved frame lies properly inside the screen. A saved top-left of 0, 0 gives no
    // move, only a resize to the saved size.
    QTest::newRow("top-left at the origin only resizes")
        << QList<QRect>{QRect(-10, -10, 1930, 1050)} << QSize(400, 300) << QRect(0, 0, 800, 600) << false << QPoint()
        << true << QSize(800, 600);
    // An empty saved rectangle sets move and leaves resize off. The window keeps its own 400 x 300
    // frame and is centred as a third of the area.
    QTest::newRow("nothing saved centres without resizing")
        << one << QSize(400, 300) << QRect() << true << QPoint(639, 346) << false << QSize();
}

void TestWindowManager::restoredGeometry()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QSize, frame);
    QFETCH(QRect, saved);
    QFETCH(bool, move);
    QFETCH(QPoint, position);
    QFETCH(bool, resize);
    QFETCH(QSize, size);

    // position and size are meaningful only when their flags are set, so each is compared only
    // under its flag.
    const Restored restored = WindowManager::restoredGeometry(screens, screens.first(), frame, saved);
    QCOMPARE(restored.move, move);
    if (move)
        QCOMPARE(restored.position, position);
    QCOMPARE(restored.resize, resize);
    if (resize)
        QCOMPARE(restored.size, size);

    // Whatever was saved, a moved window's frame lies on a screen, or starts
    // at a screen's top-left corner when it is larger than the screen.
    if (restored.move) {
        // When there is no resize the window keeps its current frame, so the final rectangle is
        // built from that frame's size.
        const QRect final(restored.position, restored.resize ? restored.size : frame);
        bool reachable = false;
        // The rule holds if any screen qualifies. On failure the message prints the offending
        // top-left.
        for (const QRect& screen : screens)
            reachable = reachable || screen.contains(final) || final.topLeft() == screen.topLeft();
        QVERIFY2(reachable, qPrintable(QStringLiteral("%1,%2").arg(final.left()).arg(final.top())));
    }
}

void TestWindowManager::cascadePosition_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QList<QPoint>>("siblings");
    QTest::addColumn<QSize>("decoration");
    QTest::addColumn<QPoint>("expected");

    // Every expected point follows from the candidate that placeInArea gives for the frame. Here
    // that candidate is 639, 346 for 400 x 300, because the third, 640 x 346, is used.
    const QRect fullHd(0, 0, 1920, 1040);
    const QSize frame(400, 300);
    const QSize none(-1, -1);

    // With no siblings the window opens one pixel up and left of the candidate. The decoration of
    // -1, -1 stands for none found, since there are no siblings.
    QTest::newRow("first window: candidate less one pixel")
        << fullHd << frame << QList<QPoint>{} << none << QPoint(638, 345);
    QTest::newRow("second window steps 20 right and down")
        << fullHd << frame << QList<QPoint>{QPoint(638, 345)} << QSize(0, 0) << QPoint(658, 365);
    // The tolerance square runs 634..644 by 341..351 around the candidate, as the log in
    // cascadeRecords shows. A sibling at 634, 350 lies inside it, so the window steps on to 658,
    // 365.
    QTest::newRow("sibling inside the tolerance square")
        << fullHd << frame << QList<QPoint>{QPoint(634, 350)} << QSize(0, 0) << QPoint(658, 365);
    // A sibling at x = 644 sits on the square's right bound and does not match, so the first
    // position stays free.
    QTest::newRow("sibling just outside the tolerance square")
        << fullHd << frame << QList<QPoint>{QPoint(644, 345)} << QSize(0, 0) << QPoint(638, 345);
    QTest::newRow("unrelated sibling positions are ignored")
        << fullHd << frame << QList<QPoint>{QPoint(10, 10), QPoint(1500, 900)} << QSize(0, 0) << QPoint(638, 345);
    // The step repeats until no sibling matches the current position, so the order of the list
    // does not change the result, 678, 385.
    QTest::newRow("third window, siblings in order")
        << fullHd << frame << QList<QPoint>{QPoint(638, 345), QPoint(658, 365)} << QSize(0, 0) << QPoint(678, 385);
    QTest::newRow("third window, siblings in reverse order")
        << fullHd << frame << QList<QPoint>{QPoint(658, 365), QPoint(638, 345)} << QSize(0, 0) << QPoint(678, 385);

    // A 960 wide window in a 1000 wide area: the second step runs off the
    // right edge, so the window restarts near the area's top-left corner,
    // and the next restart is one row lower.
    const QRect small(0, 0, 1000, 700);
    // For 960 x 300 in 1000 x 700 the candidate is 19, 199, so the first window opens at 18, 198.
    // The third step to 58, 238 would end at 58+960 = 1018, past the edge.
    QTest::newRow("off the right edge restarts at the corner")
        << small << QSize(960, 300) << QList<QPoint>{QPoint(18, 198), QPoint(38, 218)} << QSize(0, 0) << QPoint(19, 19);
    QTest::newRow("next restart one row lower")
        << small << QSize(960, 300) << QList<QPoint>{QPoint(18, 198), QPoint(38, 218), QPoint(19, 19)} << QSize(0, 0)
        << QPoint(19, 39);
    // The shifted rectangle must lie strictly inside: touching the right
    // edge counts as running off it.
    QTest::newRow("step touching the right edge restarts at the corner")
        << small << QSize(962, 300) << QList<QPoint>{QPoint(17, 198)} << QSize(0, 0) << QPoint(19, 19);
    // 38+960 = 998 stays below the area's right() of 999, so the step is kept. At 962 wide the
    // step to 37 ends at 37+962 = 999 and restarts.
    QTest::newRow("step one pixel short of the right edge goes on")
        << small << QSize(960, 300) << QList<QPoint>{QPoint(18, 198)} << QSize(0, 0) << QPoint(38, 218);
    // The candidate top is 349-325 = 24, so the first window opens at 298, 23. The third step to
    // 63 would end at 63+650 = 713, past the bottom at 700.
    QTest::newRow("off the bottom edge restarts at the corner")
        << small << QSize(400, 650) << QList<QPoint>{QPoint(298, 23), QPoint(318, 43)} << QSize(0, 0) << QPoint(19, 19);
    // The siblings' decoration makes the shifted window taller than the
    // free space below it.
    QTest::newRow("decoration counts against the border")
        << small << QSize(400, 600) << QList<QPoint>{QPoint(298, 48)} << QSize(0, 40) << QPoint(19, 19);
    // One step to 318, 68 ends at 668 and fits. Adding the 40 pixels of decoration in the previous
    // row gives 708, which does not.
    QTest::newRow("without decoration the same step fits")
        << small << QSize(400, 600) << QList<QPoint>{QPoint(298, 48)} << QSize(0, 0) << QPoint(318, 68);
    // The area's integer centre (2559, 491) less half of 426 x 328 gives the candidate 2346, 327.
    // The first window opens at 2345, 326, so a sibling there pushes the next one to 2365, 346.
    QTest::newRow("area on a second monitor") << QRect(1920, 0, 1280, 984) << QSize(300, 200)
                                              << QList<QPoint>{QPoint(2345, 326)} << QSize(0, 0) << QPoint(2365, 346);
}

void TestWindowManager::cascadePosition()
{
    QFETCH(QRect, area);
    QFETCH(QSize, frame);
    QFETCH(QList<QPoint>, siblings);
    QFETCH(QSize, decoration);
    QFETCH(QPoint, expected);
    QCOMPARE(WindowManager::cascadePosition(area, frame, siblings, decoration), expected);
}

void TestWindowManager::cascadeRecords_data()
{
    QTest::addColumn<QList<QPoint>>("siblings");
    QTest::addColumn<QStringList>("records");

    // With no siblings nothing is compared, and only the chosen position is logged.
    QTest::newRow("first window") << QList<QPoint>{}
                                  << QStringList{QStringLiteral("Found possible position: 638 and 345")};
    // A matching sibling logs its point, the tolerance square, the match, and the note that the
    // step stayed inside the area, then the new position.
    QTest::newRow("second window") << QList<QPoint>{QPoint(638, 345)}
                                   << QStringList{QStringLiteral("Point of Wnd: 638, 345"),
                                                  QStringLiteral("Robust area: 634, 341, 644, 351"),
                                                  QStringLiteral("Wnd pos inside ranges."),
                                                  QStringLiteral("Did not meet border, moving on..."),
                                                  QStringLiteral("Found possible position: 658 and 365")};
    // A sibling outside the square logs its point and the square, but no match and no step.
    QTest::newRow("sibling elsewhere") << QList<QPoint>{QPoint(10, 10)}
                                       << QStringList{QStringLiteral("Point of Wnd: 10, 10"),
                                                      QStringLiteral("Robust area: 634, 341, 644, 351"),
                                                      QStringLiteral("Found possible position: 638 and 345")};
}

// What the cascade writes to the log, in the area 1920 x 1040 for a frame of
// 400 x 300, all at the trace level under the window manager's operation.
void TestWindowManager::cascadeRecords()
{
    QFETCH(QList<QPoint>, siblings);
    QFETCH(QStringList, records);
    // The previous level is saved so that the scope guard can put it back, even when a QCOMPARE
    // returns early from the test.
    const auto level = Hyl::Core::Logging::ApacheLogger::minimumLevel();
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(Hyl::Core::Logging::ApacheLogger::ETrace);
    // Captured records are filtered by level, so the trace level must be enabled or nothing would
    // be logged.
    const auto restore = qScopeGuard([level] { Hyl::Core::Logging::ApacheLogger::setMinimumLevel(level); });
    TestSupport::LogCapture log;
    WindowManager::cascadePosition(QRect(0, 0, 1920, 1040), QSize(400, 300), siblings, QSize(0, 0));
    const QByteArray function("Utils::WindowManager::positionCascadingWindow");
    QCOMPARE(log.messages(function), records);
    // Every captured record comes from that one function name, although the call made was
    // cascadePosition.
    QCOMPARE(log.byFunction(function).size(), log.records().size());
    // Every record is at trace level, so the record count equals the number of expected lines.
    QCOMPARE(log.atLevel(Hyl::Core::Logging::ApacheLogger::ETrace).size(), records.size());
}

void TestWindowManager::keepOnScreenPosition_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("newClient");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("stays inside") << QRect(100, 100, 410, 330) << QSize(400, 300) << QSize(500, 400) << false
                                  << QPoint();
    // The client grows by 40, so the frame grows to 450 and ends at 1950. The frame is moved to
    // 1920-5-450 = 1465, five pixels inside the right edge.
    QTest::newRow("30 pixels out on the right")
        << QRect(1500, 100, 410, 330) << QSize(400, 300) << QSize(440, 300) << true << QPoint(1465, 100);
    QTest::newRow("out on the left") << QRect(-20, 100, 400, 300) << QSize(400, 300) << QSize(400, 300) << true
                                     << QPoint(5, 100);
    QTest::newRow("out at the bottom") << QRect(100, 900, 400, 300) << QSize(400, 300) << QSize(400, 300) << true
                                       << QPoint(100, 735);
    // Both axes are corrected on their own: x becomes 1920-5-400 = 1515 and y rises from -50 to
    // the 5-pixel margin.
    QTest::newRow("out at the top and on the right")
        << QRect(1700, -50, 400, 300) << QSize(400, 300) << QSize(400, 300) << true << QPoint(1515, 5);
    QTest::newRow("exactly the area") << QRect(0, 0, 1920, 1040) << QSize(1920, 1040) << QSize(1920, 1040) << false
                                      << QPoint();
    // A frame ending exactly at 1920 still reports a move, but the position it returns is
    // unchanged.
    QTest::newRow("touching the right edge stays put")
        << QRect(1520, 100, 400, 300) << QSize(400, 300) << QSize(400, 300) << true << QPoint(1520, 100);
}

void TestWindowManager::keepOnScreenPosition()
{
    QFETCH(QRect, frame);
    QFETCH(QSize, client);
    QFETCH(QSize, newClient);
    QFETCH(bool, moves);
    QFETCH(QPoint, position);

    // The sentinel shows whether the function wrote to result: when it reports no move, the point
    // must come back untouched.
    QPoint result(-12345, -12345);
    QCOMPARE(WindowManager::keepOnScreenPosition(QRect(0, 0, 1920, 1040), frame, client, newClient, &result), moves);
    if (moves)
        QCOMPARE(result, position);
    else
        QCOMPARE(result, QPoint(-12345, -12345));
}

void TestWindowManager::centredOver_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("expected");

    // The box's centre is placed on the owner's QRect centre in integer terms. The owner 497..783
    // has centre 640, and a 362-wide box gives 640 - 361/2 = 460. Vertically, 387 - 123/2 = 326.
    const QRect screen(0, 0, 1280, 776);
    // The login window's frame at 497,164 (287 x 447): a 362 x 124 box lies
    // centred over it.
    QTest::newRow("box over the login window")
        << screen << QRect(497, 164, 287, 447) << QSize(362, 124) << QPoint(460, 326);
    // Centring gives x = 49-199 = -150, which is clamped to the area's left edge with no margin.
    QTest::newRow("owner at the left edge: kept inside")
        << screen << QRect(0, 300, 100, 100) << QSize(400, 100) << QPoint(0, 300);
    // Centring gives 1080, 638. The box is pulled back so that it ends exactly at 1280 and 776.
    QTest::newRow("owner at the bottom right: kept inside")
        << screen << QRect(1180, 700, 100, 76) << QSize(300, 200) << QPoint(980, 576);
    QTest::newRow("box larger than the area starts at its edges")
        << screen << QRect(100, 100, 200, 200) << QSize(2000, 1000) << QPoint(0, 0);
    // The centre of -1000..-601 is -1601/2 = -800, truncated toward zero, and -800 - 199/2 gives
    // -899.
    QTest::newRow("second monitor left of the primary")
        << QRect(-1280, 0, 1280, 1024) << QRect(-1000, 200, 400, 400) << QSize(200, 100) << QPoint(-899, 350);
    // With the area as owner, the centre (639, 387) less 284/2 and 424/2 gives 497, 175.
    QTest::newRow("centred in the area itself") << screen << screen << QSize(285, 425) << QPoint(497, 175);
}

void TestWindowManager::centredOver()
{
    QFETCH(QRect, area);
    QFETCH(QRect, owner);
    QFETCH(QSize, frame);
    QFETCH(QPoint, expected);
    QCOMPARE(WindowManager::centredOver(area, owner, frame), expected);
}

void TestWindowManager::areaClearOf_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("obstacle");
    QTest::addColumn<QRect>("expected");

    const QRect screen(0, 0, 1280, 800);
    QTest::newRow("no tray place known") << screen << QRect() << screen;
    // The area's bottom row is 775, so an icon starting at 776 does not intersect it and nothing
    // is cut.
    QTest::newRow("tray outside the area (a panel with a strut)")
        << QRect(0, 0, 1280, 776) << QRect(1256, 776, 24, 24) << QRect(0, 0, 1280, 776);
    // In this case the 24-pixel strip on the right is removed rather than the 24-pixel row along
    // the bottom.
    QTest::newRow("icon in the bottom-right corner: the right strip goes")
        << screen << QRect(1256, 776, 24, 24) << QRect(0, 0, 1256, 800);
    // The cut keeps x below the icon's left edge, 1250, so the area is 1250 wide.
    QTest::newRow("icon in the top-right corner") << screen << QRect(1250, 0, 30, 24) << QRect(0, 0, 1250, 800);
    // The tray spans the full width, so a cut on the right would leave no width. The bottom is cut
    // instead, keeping 770 rows.
    QTest::newRow("wide tray along the bottom: the bottom strip goes")
        << screen << QRect(0, 770, 1280, 30) << QRect(0, 0, 1280, 770);
    QTest::newRow("icon at the left edge") << screen << QRect(0, 400, 24, 24) << QRect(24, 0, 1256, 800);
    QTest::newRow("tray covering the whole area leaves it") << screen << screen << screen;
}

void TestWindowManager::areaClearOf()
{
    QFETCH(QRect, area);
    QFETCH(QRect, obstacle);
    QFETCH(QRect, expected);
    QCOMPARE(WindowManager::areaClearOf(area, obstacle), expected);
}

void TestWindowManager::centerOnOwnerUsesTheParentsWindow()
{
    CascadeWindow owner;
    owner.setGeometry(200, 150, 600, 400);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    auto* box = new OtherWindow;
    // Qt::Window makes the box a top-level window that still has owner as its parent.
    // centerOnOwner is expected to find that parent's window, and owner also deletes the box.
    box->setParent(&owner, Qt::Window);
    box->resize(200, 100);
    WindowManager::centerOnOwner(box);
    const QRect area = WindowManager::availableGeometries().value(WindowManager::screenNumber(&owner));
    // centerOnOwner must agree with centredOver on the owner's screen area, and here the two
    // centres coincide because nothing needed clamping.
    QCOMPARE(box->pos(), WindowManager::centredOver(area, owner.frameGeometry(), box->frameSize()));
    QCOMPARE(QRect(box->pos(), box->frameSize()).center(), owner.frameGeometry().center());
    // Without an owner on screen: the centre of the available area.
    owner.hide();
    auto* lone = new OtherWindow;
    lone->resize(200, 100);
    WindowManager::centerOnOwner(lone);
    QCOMPARE(QRect(lone->pos(), lone->frameSize()).center(), WindowManager::availableGeometry().center());
    // lone has no parent, so it is deleted here. cleanup would also catch it, as an OtherWindow.
    delete lone;
}

void TestWindowManager::stackAboveOnTopWindowsFollowsShownOnes()
{
    CascadeWindow onTop;
    // A window marked stays-on-top, but only once it is shown does it count as something to stack
    // above.
    onTop.setWindowFlags(onTop.windowFlags() | Qt::WindowStaysOnTopHint);
    OtherWindow dialog;
    // Not shown yet: nothing to stack above.
    QVERIFY(!WindowManager::stackAboveOnTopWindows(&dialog));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    onTop.show();
    // The result true goes with the dialog gaining the stays-on-top flag itself.
    QVERIFY(WindowManager::stackAboveOnTopWindows(&dialog));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Frameless pop-ups on top (notifications) do not count.
    OtherWindow second;
    onTop.hide();
    CascadeWindow popup;
    // A frameless Tool window on top does not count. With onTop hidden, nothing is left to stack
    // above.
    popup.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    popup.show();
    QVERIFY(!WindowManager::stackAboveOnTopWindows(&second));
    QVERIFY(!second.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!WindowManager::stackAboveOnTopWindows(nullptr));
}

void TestWindowManager::availableGeometryUsesPrimaryScreenWithoutMainWindow()
{
    // The sentinel proves that the screen index is written even when no main window exists.
    int screen = -7;
    const QRect area = WindowManager::availableGeometry(&screen);
    QCOMPARE(screen, QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
    QCOMPARE(area, QGuiApplication::primaryScreen()->availableGeometry());
    QVERIFY(!area.isEmpty());
    QCOMPARE(WindowManager::availableGeometry(), area);
}

void TestWindowManager::nullWindowsAreIgnored()
{
    WindowManager::centerWindow(nullptr);
    WindowManager::restoreGeometry(nullptr, QRect(1, 2, 3, 4));
    WindowManager::positionCascadingWindow(nullptr);
    WindowManager::keepOnScreen(nullptr, 100, 100);
    WindowManager::activateWindow(nullptr);
    WindowManager::forceRaiseAllWindowsInFront(nullptr);
    // windowPositions must leave the decoration untouched when given no window.
    QSize decoration(-1, -1);
    QVERIFY(Utils::windowPositions(nullptr, 0, &decoration).isEmpty());
    QCOMPARE(decoration, QSize(-1, -1));
    WindowManager manager;
    manager.registerWindow(nullptr);
    QSignalSpy closing(&manager, &WindowManager::closeWindows);
    // Even with nothing registered, sign-out still emits closeWindows once.
    manager.cbSigningOut();
    QCOMPARE(closing.count(), 1);
}

void TestWindowManager::centerWindowKeepsSize()
{
    CascadeWindow window;
    window.resize(150, 120);
    WindowManager::centerWindow(&window);
    const QRect area = WindowManager::availableGeometry();
    // placeInArea may enlarge a small window to a third of the area. centerWindow takes only the
    // top-left, so the 150 x 120 client size stays.
    QCOMPARE(window.pos(), WindowManager::placeInArea(area, window.frameSize()).topLeft());
    QCOMPARE(window.size(), QSize(150, 120));
}

void TestWindowManager::restoreGeometryBringsLostWindowBack()
{
    // The window was last on a monitor that is no longer attached.
    CascadeWindow window;
    window.resize(200, 100);
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect saved(primary.right() + 2000, primary.top() + 50, 250, 150);
    WindowManager::restoreGeometry(&window, saved);

    // The lost window is centred as placeInArea would place it with the saved rectangle as its
    // minimum, and it takes the saved size.
    QCOMPARE(window.pos(), WindowManager::placeInArea(primary, QSize(200, 100), saved).topLeft());
    QCOMPARE(window.size(), saved.size());
    QVERIFY(primary.contains(window.geometry(), true));
}

void TestWindowManager::restoreGeometryOnScreen()
{
    CascadeWindow window;
    window.resize(200, 100);
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect saved(primary.left() + 10, primary.top() + 20, 300, 200);
    WindowManager::restoreGeometry(&window, saved);
    QCOMPARE(window.pos(), saved.topLeft());
    QCOMPARE(window.size(), saved.size());
}

void TestWindowManager::windowPositionsListsSiblingsOfSameClass()
{
    // These windows are never shown. Sibling lookup still lists them, and cleanup deletes them
    // after the test.
    auto* first = new CascadeWindow;
    first->move(30, 40);
    auto* second = new CascadeWindow;
    second->move(50, 60);
    auto* other = new OtherWindow;
    other->move(70, 80);
    CascadeWindow window;
    window.move(90, 100);

    const int screen = WindowManager::screenNumber(&window);
    QVERIFY(screen >= 0);
    QSize decoration(-1, -1);
    const auto level = Hyl::Core::Logging::ApacheLogger::minimumLevel();
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(Hyl::Core::Logging::ApacheLogger::ETrace);
    const auto restore = qScopeGuard([level] { Hyl::Core::Logging::ApacheLogger::setMinimumLevel(level); });
    TestSupport::LogCapture log;
    // The window itself is not among the results, although it is a CascadeWindow on the same
    // screen.
    const QList<QPoint> positions = Utils::windowPositions(&window, screen, &decoration);
    QCOMPARE(sorted(positions), sorted({QPoint(30, 40), QPoint(50, 60)}));
    QVERIFY(decoration.width() >= 0 && decoration.height() >= 0);
    // One trace record per candidate of the screen, under the function's own
    // name: its class, then the window's.
    const QString own = QString::fromLatin1(window.metaObject()->className());
    const QString otherClass = QString::fromLatin1(OtherWindow::staticMetaObject.className());
    const QStringList records = log.messages("Utils::windowPositions");
    // first and second each log one record naming their own class. The window itself logs none.
    QCOMPARE(records.count(QStringLiteral("Class: %1, Wnd: %1").arg(own)), 2);
    QCOMPARE(records.count(QStringLiteral("Class: %1, Wnd: %2").arg(otherClass, own)), 1);
    QCOMPARE(log.byFunction("Utils::windowPositions").size(),
             log.atLevel(Hyl::Core::Logging::ApacheLogger::ETrace).size());

    // Windows on another screen do not count.
    QVERIFY(Utils::windowPositions(&window, screen + 1, nullptr).isEmpty());
    // Nor does the window itself, for a class of its own.
    QVERIFY(Utils::windowPositions(other, screen, nullptr).isEmpty());
}

void TestWindowManager::positionCascadingWindowSteps()
{
    const QRect area = WindowManager::availableGeometry();
    auto* first = new CascadeWindow;
    first->resize(200, 150);
    WindowManager::positionCascadingWindow(first);
    const QPoint candidate = WindowManager::placeInArea(area, first->frameSize()).topLeft();
    // Visible or not, earlier windows of the class count as siblings, which is why cleanup must
    // clear them between tests.
    QCOMPARE(first->pos(), candidate - QPoint(1, 1));

    auto* second = new CascadeWindow;
    second->resize(200, 150);
    WindowManager::positionCascadingWindow(second);
    // candidate + 19 is one 20-pixel step on from first, at candidate - 1.
    QCOMPARE(second->pos(), candidate + QPoint(19, 19));

    // A window of another class opens at the candidate again.
    auto* other = new OtherWindow;
    other->resize(200, 150);
    WindowManager::positionCascadingWindow(other);
    QCOMPARE(other->pos(), candidate - QPoint(1, 1));
}

// A window whose class name is nothing but "QML::" has no name left to
// compare: it has no siblings and cascades from nothing, while a window of a
// named class lists its own.
void TestWindowManager::bareQmlPrefixHasNoSiblings()
{
    const QRect area = WindowManager::availableGeometry();
    auto* first = new BareQmlPrefixWindow;
    first->resize(200, 150);
    QCOMPARE(QString::fromLatin1(first->metaObject()->className()), QStringLiteral("QML::"));
    WindowManager::positionCascadingWindow(first);
    const QPoint candidate = WindowManager::placeInArea(area, first->frameSize()).topLeft();
    // The first bare window cascades like any other, from candidate - 1.
    QCOMPARE(first->pos(), candidate - QPoint(1, 1));

    auto* second = new BareQmlPrefixWindow;
    second->resize(200, 150);
    const int screen = WindowManager::screenNumber(second);
    QSize decoration(-1, -1);
    QVERIFY(Utils::windowPositions(second, screen, &decoration).isEmpty());
    // No sibling was found, so the decoration stays at its -1 marker.
    QCOMPARE(decoration, QSize(-1, -1));
    WindowManager::positionCascadingWindow(second);
    QCOMPARE(second->pos(), candidate - QPoint(1, 1));

    // The same two windows of a named class: the second one steps on.
    auto* named = new CascadeWindow;
    named->resize(200, 150);
    WindowManager::positionCascadingWindow(named);
    auto* next = new CascadeWindow;
    next->resize(200, 150);
    QCOMPARE(Utils::windowPositions(next, screen, nullptr), QList<QPoint>{named->pos()});
    WindowManager::positionCascadingWindow(next);
    QCOMPARE(next->pos(), candidate + QPoint(19, 19));
}

void TestWindowManager::keepOnScreenMovesVisibleWindowsOnly()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    CascadeWindow window;
    window.setGeometry(area.right() - 250, area.top() + 50, 200, 100);
    const QPoint hiddenPosition = window.pos();
    // The window is hidden, so keepOnScreen leaves it alone, although growing it to 280 wide would
    // cross the right edge.
    WindowManager::keepOnScreen(&window, 280, 100);
    QCOMPARE(window.pos(), hiddenPosition);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect frame = window.frameGeometry();
    QPoint expected;
    // The expected point is computed from the real frame, so decoration sizes from the window
    // system do not affect the check.
    QVERIFY(WindowManager::keepOnScreenPosition(area, frame, window.size(), QSize(280, 100), &expected));
    WindowManager::keepOnScreen(&window, 280, 100);
    QCOMPARE(window.pos(), expected);
    // The grown frame now ends 5 pixels inside the area's right edge.
    const QRect moved = window.frameGeometry();
    // The frame's left edge plus its decoration width (frame width minus client width) plus the
    // new client width 280, less one, is the grown frame's last column.
    QCOMPARE(moved.left() + moved.width() - window.width() + 280 - 1, area.right() - 5);
    QCOMPARE(moved.top(), frame.top());
}

void TestWindowManager::forceRaiseShowsAndActivates()
{
    CascadeWindow window;
    window.resize(100, 80);
    WindowManager::forceRaiseAllWindowsInFront(&window);
    QVERIFY(window.isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&window));

    CascadeWindow minimised;
    minimised.resize(100, 80);
    minimised.showMinimized();
    WindowManager::forceRaiseAllWindowsInFront(&minimised);
    QVERIFY(!minimised.isMinimized());
    QVERIFY(minimised.isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&minimised));

    // Another window now holds the focus: the first one asks for attention
    // instead of taking it.
    QVERIFY(!WindowManager::demandAttentionUnlessActive(&minimised));
    QVERIFY(WindowManager::demandAttentionUnlessActive(&window));
    minimised.hide();
    // A hidden window does not ask for attention either.
    QVERIFY(!WindowManager::demandAttentionUnlessActive(&minimised));
    QVERIFY(!WindowManager::demandAttentionUnlessActive(nullptr));

    // A widget inside another window is not a window of its own.
    QWidget child(&window);
    child.hide();
    WindowManager::forceRaiseAllWindowsInFront(&child);
    QVERIFY(child.isHidden());
}

void TestWindowManager::registeredWindowsCloseAtSignOutAndDieWithSession()
{
    WindowManager manager;
    QSignalSpy closing(&manager, &WindowManager::closeWindows);
    QSignalSpy deleting(&manager, &WindowManager::deleteWindows);

    QPointer<QWidget> plain = new CascadeWindow;
    QPointer<QWidget> selfDeleting = new OtherWindow;
    // On close, this window is scheduled for deletion, so after flushDeferredDeletes its guard
    // becomes null.
    selfDeleting->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> stubborn = new StubbornWindow;
    QPointer<QWidget> unregistered = new CascadeWindow;
    for (QWidget* window : {plain.data(), selfDeleting.data(), stubborn.data(), unregistered.data()})
        window->show();
    // QPointer converts to the raw pointer here. unregistered is left out so its survival can be
    // checked.
    manager.registerWindow(plain);
    manager.registerWindow(selfDeleting);
    manager.registerWindow(stubborn);

    manager.cbSigningOut();
    QCOMPARE(closing.count(), 1);
    QCOMPARE(deleting.count(), 0);
    flushDeferredDeletes();
    QVERIFY(plain);
    // A closed window without WA_DeleteOnClose is only hidden. Deletion waits for cbSessionClosed.
    QVERIFY(!plain->isVisible());
    QVERIFY(!selfDeleting); // deletes itself on close
    QVERIFY(stubborn);
    QVERIFY(stubborn->isVisible()); // refused to close
    QVERIFY(unregistered->isVisible());

    // Session close emits deleteWindows once, and the surviving registered windows, stubborn
    // included, go.
    manager.cbSessionClosed();
    QCOMPARE(closing.count(), 1);
    QCOMPARE(deleting.count(), 1);
    // Deletion is deferred, so the window still exists until the event loop runs its deletes.
    QVERIFY(plain); // deleted later, not at once
    flushDeferredDeletes();
    QVERIFY(!plain);
    QVERIFY(!stubborn);
    QVERIFY(unregistered);

    // Later sessions find no dangling connections.
    manager.cbSigningOut();
    manager.cbSessionClosed();
    flushDeferredDeletes();
    QVERIFY(unregistered);
    delete unregistered.data();
}

void TestWindowManager::registrationIgnoresChildWidgets()
{
    WindowManager manager;
    CascadeWindow window;
    QPointer<QWidget> child = new QWidget(&window);
    window.show();
    // child is not a top-level window, so neither sign-out nor session close hides or deletes it
    // or its parent.
    manager.registerWindow(child);
    manager.cbSigningOut();
    manager.cbSessionClosed();
    flushDeferredDeletes();
    QVERIFY(child);
    QVERIFY(window.isVisible());

    // Registering twice closes once per sign-out all the same.
    QPointer<QWidget> twice = new CascadeWindow;
    twice->setAttribute(Qt::WA_DeleteOnClose);
    twice->show();
    manager.registerWindow(twice);
    // A second registration of the same window is accepted without error. The window is still
    // closed and, through WA_DeleteOnClose, deleted at sign-out.
    manager.registerWindow(twice);
    manager.cbSigningOut();
    flushDeferredDeletes();
    QVERIFY(!twice);
}

QTEST_MAIN(TestWindowManager)
#include "tst_window_manager.moc"
