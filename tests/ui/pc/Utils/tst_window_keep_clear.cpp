// What a window keeps clear of as it is kept on screen and grows: the rectangle its
// maker attached (the tray's icon), cut from the area along the nearest
// edge; the area untouched for a window without one and for rectangles
// that are null, outside the area or absurd.

#include "Utils/window_geometry.h"
#include "Utils/window_keep_clear.h"

#include <QWidget>
#include <QtTest>

class TestWindowKeepClear : public QObject
{
    Q_OBJECT

private slots:
    void clearArea_data()
    {
        QTest::addColumn<QRect>("obstacle");
        QTest::addColumn<QRect>("expected");
        const QRect area(0, 0, 1280, 800);
        // A tray icon in the bottom-right corner (no strip reserved): the
        // window stays left of its column.
        QTest::newRow("bottom-right icon") << QRect(1256, 776, 24, 24) << QRect(0, 0, 1256, 800);
        // An icon in the middle of the bottom edge: above its row.
        QTest::newRow("bottom-middle icon") << QRect(600, 776, 24, 24) << QRect(0, 0, 1280, 776);
        // An icon at the top-left: right of its column.
        QTest::newRow("top-left icon") << QRect(0, 0, 24, 24) << QRect(24, 0, 1256, 800);
        // A panel along the whole bottom edge: above it.
        QTest::newRow("bottom panel") << QRect(0, 770, 1280, 30) << QRect(0, 0, 1280, 770);
        QTest::newRow("no icon") << QRect() << area;
        QTest::newRow("icon on another screen") << QRect(1500, 10, 24, 24) << area;
        QTest::newRow("negative size") << QRect(1256, 776, -24, -24) << area;
        // Larger than the screen: nothing is left to cut to; the area stays
        // rather than a window being put nowhere.
        QTest::newRow("covers everything") << QRect(-10, -10, 5000, 5000) << area;
    }

    void clearArea()
    {
        QFETCH(QRect, obstacle);
        QFETCH(QRect, expected);
        const QRect area(0, 0, 1280, 800);
        QWidget window;
        Utils::WindowKeepClear::attach(&window, [obstacle] { return obstacle; });
        const QRect clear = Utils::WindowKeepClear::clearArea(&window, area);
        QCOMPARE(clear, expected);
        QVERIFY(area.contains(clear));
        if (clear != area)
            QVERIFY(!clear.intersects(obstacle));
    }

    // The source is asked each time (the icon may move), a second attach
    // replaces the first, and a window without one (or none at all) keeps
    // the whole area.
    void sourceIsFollowed()
    {
        const QRect area(0, 0, 1280, 800);
        QWidget window;
        QCOMPARE(Utils::WindowKeepClear::clearArea(&window, area), area);
        QCOMPARE(Utils::WindowKeepClear::clearArea(nullptr, area), area);
        QRect icon(1256, 776, 24, 24);
        int asked = 0;
        Utils::WindowKeepClear::attach(&window, [&icon, &asked] {
            ++asked;
            return icon;
        });
        QCOMPARE(Utils::WindowKeepClear::clearArea(&window, area), QRect(0, 0, 1256, 800));
        icon = QRect(600, 776, 24, 24);
        QCOMPARE(Utils::WindowKeepClear::clearArea(&window, area), QRect(0, 0, 1280, 776));
        QCOMPARE(asked, 2);
        Utils::WindowKeepClear::attach(&window, [] { return QRect(); });
        QCOMPARE(Utils::WindowKeepClear::clearArea(&window, area), area);
        QCOMPARE(asked, 2);
        // An empty source or no window: nothing attached, nothing breaks.
        Utils::WindowKeepClear::attach(nullptr, [] { return QRect(0, 0, 10, 10); });
        QWidget other;
        Utils::WindowKeepClear::attach(&other, Utils::WindowKeepClear::Source());
        QCOMPARE(Utils::WindowKeepClear::clearArea(&other, area), area);
    }

    // The area a window is kept in and grows in is its screen's available
    // one, less the attached rectangle.
    void screenAreas()
    {
        QWidget window;
        const QRect available
            = Utils::WindowGeometry::availableGeometries().value(Utils::WindowGeometry::screenNumber(&window));
        QVERIFY(available.isValid());
        QCOMPARE(Utils::WindowKeepClear::screenArea(&window), available);
        const QRect icon(available.right() - 23, available.bottom() - 23, 24, 24);
        Utils::WindowKeepClear::attach(&window, [icon] { return icon; });
        const QRect clear = Utils::WindowKeepClear::screenArea(&window);
        QVERIFY(clear != available && available.contains(clear) && !clear.intersects(icon));
        QCOMPARE(clear, Utils::WindowKeepClear::clearArea(&window, available));
    }
};

QTEST_MAIN(TestWindowKeepClear)
#include "tst_window_keep_clear.moc"
