// Where a window that grows goes: away from the window beside it, inside the
// screen's available area.

#include "Utils/window_growth.h"

#include <QtTest>

class TestWindowGrowth : public QObject
{
    Q_OBJECT

private slots:
    void position_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("grown");
        QTest::addColumn<QRect>("beside");
        QTest::addColumn<QPoint>("expected");
        const QRect area(0, 0, 1280, 800);
        const QRect main(426, 119, 412, 585);
        // Right of the main window with room: the left edge stays.
        QTest::newRow("right, room") << area << QRect(838, 254, 300, 357) << QSize(440, 377) << main
                                     << QPoint(838, 254);
        // Right of it without room: against the right edge of the screen.
        QTest::newRow("right, no room") << area << QRect(838, 254, 422, 357) << QSize(662, 377) << main
                                        << QPoint(618, 254);
        // Left of it: the right edge stays.
        QTest::newRow("left, room") << area << QRect(100, 200, 300, 357) << QSize(400, 377) << main << QPoint(0, 200);
        // Left of it without room: against the left edge.
        QTest::newRow("left, no room") << area << QRect(4, 200, 400, 357) << QSize(662, 377) << main << QPoint(0, 200);
        // Below it: grows down, and back up from the bottom edge.
        QTest::newRow("below") << area << QRect(426, 710, 412, 60) << QSize(412, 200) << main << QPoint(426, 600);
        // Above it: the bottom edge stays.
        QTest::newRow("above") << QRect(0, 0, 1280, 800) << QRect(426, 10, 412, 100) << QSize(412, 105)
                               << QRect(426, 119, 412, 585) << QPoint(426, 5);
        // Nothing beside it: the top-left stays, kept inside the area.
        QTest::newRow("alone") << area << QRect(900, 100, 300, 300) << QSize(500, 300) << QRect() << QPoint(780, 100);
        // A screen smaller than the window: its top-left corner.
        QTest::newRow("too big") << QRect(0, 0, 640, 480) << QRect(100, 100, 300, 300) << QSize(900, 700) << QRect()
                                 << QPoint(0, 0);
        // A second screen to the right: its own edges.
        QTest::newRow("second screen") << QRect(1280, 0, 1024, 768) << QRect(1900, 50, 300, 300) << QSize(500, 300)
                                       << QRect(1500, 0, 300, 700) << QPoint(1804, 50);
        // No area known: nothing moves.
        QTest::newRow("no area") << QRect() << QRect(838, 254, 422, 357) << QSize(662, 377) << main << QPoint(838, 254);
    }

    void position()
    {
        QFETCH(QRect, area);
        QFETCH(QRect, frame);
        QFETCH(QSize, grown);
        QFETCH(QRect, beside);
        QFETCH(QPoint, expected);
        const QPoint at = Utils::WindowGrowth::position(area, frame, grown, beside);
        QCOMPARE(at, expected);
        if (!area.isEmpty() && grown.width() <= area.width() && grown.height() <= area.height())
            QVERIFY(area.contains(QRect(at, grown)));
    }
};

QTEST_GUILESS_MAIN(TestWindowGrowth)

#include "tst_window_growth.moc"
