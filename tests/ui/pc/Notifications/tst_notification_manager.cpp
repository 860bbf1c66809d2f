// The notification manager: where text pop-ups stand on screens of a few
// sizes, how the others slide into the gap of a closed one (the slide's time
// line is driven by hand), pop-ups that close during a slide or are deleted
// outright, desktop changes and the removal of every pop-up.

#include "Notifications/notification_manager.h"
#include "Widgets/Notifications/notification.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTimeLine>
#include <QtTest>

using Widgets::Notifications::Notification;

namespace {

// Reads each pop-up's top-left corner in the manager's list order; index 0 is the first added
// pop-up, which stacks lowest.
QList<QPoint> positions(const NotificationManager& manager)
{
    QList<QPoint> result;
    for (QWidget* popup : manager.notifications())
        result.append(popup->pos());
    return result;
}

// Where the manager stacks pop-ups of these heights and this width in the area.
QList<QPoint> stacked(const QRect& area, int width, const QList<int>& heights)
{
    QList<QPoint> result;
    // Stacking starts 5 pixels above the area's bottom edge, and each pop-up takes its height plus
    // a 2-pixel gap. For a 1920x1040 area: bottom 1039, start 1034, a pop-up of 80 gets y 952, and
    // one of 60 above it gets 890.
    int running = area.bottom() - 5;
    for (int height : heights) {
        running -= height + 2;
        // The right edge sits 5 pixels inside the area. QRect's right() is left + width − 1, so a
        // 300-wide pop-up in a 1920-wide area gets x 1919 − 5 − 300 = 1614.
        result.append(QPoint(area.right() - 5 - width, running));
    }
    return result;
}

// Emits one of the desktop's signals (deprecated in Qt 5.15, still sent).
void desktopChanged(const char* signal, int value)
{
    // Emits the signal by name through the desktop widget's meta-object; QVERIFY fails if no such
    // method takes a single int.
    QVERIFY(QMetaObject::invokeMethod(QApplication::desktop(), signal, Q_ARG(int, value)));
}

} // namespace

class TestNotificationManager : public QObject
{
    Q_OBJECT

private:
    // The area-source lambda reads this field at every layout, so assigning it later changes where
    // the next layout puts the stack.
    QRect m_Area;

    // Adds pop-ups and gives them the heights; the desktop then "changes"
    // so that the manager lays them out again.
    void addPopups(NotificationManager& manager, const QList<int>& heights)
    {
        // addNotification appends to the list, so last() is the pop-up just added.
        for (int i = 0; i < heights.size(); ++i) {
            manager.addNotification(QStringLiteral("message %1").arg(i));
            manager.notifications().last()->setFixedHeight(heights.at(i));
        }
        desktopChanged("resized", 0);
    }

    void useArea(NotificationManager& manager, const QRect& area)
    {
        m_Area = area;
        // The lambda captures this, not the rectangle, so the manager sees whatever m_Area holds
        // when it lays out.
        manager.setAreaSource([this] { return m_Area; });
    }

    // Closes a pop-up as its close button would and waits for it to go.
    static void closeAndWait(QWidget* popup)
    {
        // The QPointer turns null only when the widget is destroyed, so this waits past close()
        // until deletion. QTRY_VERIFY keeps the event loop running until then or until its
        // timeout.
        QPointer<QWidget> watched(popup);
        popup->close();
        QTRY_VERIFY(watched.isNull());
    }

private slots:
    void cleanup()
    {
        // Deletes every top-level widget a test leaves behind, including pop-ups that outlived
        // their manager, so none of them remain in the next test.
        for (QWidget* widget : QApplication::topLevelWidgets())
            delete widget;
    }

    void timeLine()
    {
        NotificationManager manager(nullptr);
        QVERIFY(!manager.parent());
        // The slide's time line is a child of the manager, lasts 350 ms on an ease-in curve and
        // stays idle until a pop-up goes away.
        QTimeLine* line = manager.timeLine();
        QCOMPARE(line->parent(), &manager);
        QCOMPARE(line->duration(), 350);
        QCOMPARE(line->easingCurve().type(), QEasingCurve::InCurve); // the ease-in shape
        QCOMPARE(line->state(), QTimeLine::NotRunning);
    }

    void textPopup()
    {
        NotificationManager manager(nullptr);
        manager.addNotification(QStringLiteral("a call was diverted"));
        QCOMPARE(manager.notifications().size(), 1);
        // qobject_cast gives null unless the pop-up is a Notification, which the next check
        // catches.
        auto* popup = qobject_cast<Notification*>(manager.notifications().first());
        QVERIFY(popup);
        QCOMPARE(popup->text(), QStringLiteral("a call was diverted"));
        // A text pop-up is shown at once with a 7500 ms timeout.
        QCOMPARE(popup->timeout(), 7500);
        QVERIFY(popup->isVisible());
    }

    void stacksInTheCorner_data()
    {
        // Areas with a nonzero origin, including a negative y above the primary screen, check that
        // placement is measured from the area's own right and bottom edges.
        QTest::addColumn<QRect>("area");
        QTest::newRow("1920x1040") << QRect(0, 0, 1920, 1040);
        QTest::newRow("1280x800 under a top panel") << QRect(0, 28, 1280, 772);
        QTest::newRow("second screen on the right") << QRect(1920, 0, 1280, 1024);
        QTest::newRow("screen above the primary") << QRect(0, -768, 1024, 768);
        QTest::newRow("640x480") << QRect(0, 0, 640, 480);
    }

    void stacksInTheCorner()
    {
        QFETCH(QRect, area);
        NotificationManager manager(nullptr);
        useArea(manager, area);
        addPopups(manager, {80, 60, 100});
        // Pop-ups of 80, 60 and 100 pixels, each 300 wide, compared against the layout traced in
        // stacked().
        QCOMPARE(positions(manager), stacked(area, 300, {80, 60, 100}));
        for (QWidget* popup : manager.notifications())
            QVERIFY(popup->isVisible());
    }

    // Where the desktop reports the tray's icon inside the area, the stack
    // keeps clear of it; a tray outside the area (a panel that reserves its
    // strip) changes nothing.
    void keepsClearOfTheTray_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("tray");
        QTest::addColumn<QList<QPoint>>("expected");
        // Without a tray, this 1280x800 screen (right 1279, bottom 799) puts the 80 and 60 pixel
        // pop-ups at x 974, y 712 and 650. The bottom-right icon's left edge 1256 becomes the
        // right limit instead: 1255 − 5 − 300 = 950, with the same heights.
        const QRect screen(0, 0, 1280, 800);
        // 300 pixels wide: right edge 5 pixels inside, 2 pixels apart.
        QTest::newRow("icon in the bottom-right corner")
            << screen << QRect(1256, 776, 24, 24) << QList<QPoint>{{950, 712}, {950, 650}};
        // An icon at the top right still moves the stack left: 1249 − 5 − 300 = 944.
        QTest::newRow("icon in the top-right corner")
            << screen << QRect(1250, 0, 30, 24) << QList<QPoint>{{944, 712}, {944, 650}};
        // A bar along the bottom raises the stack instead: its top 770 gives 769 − 5 − 82 = 682,
        // then 682 − 62 = 620, and x stays 974.
        QTest::newRow("a tray bar along the bottom")
            << screen << QRect(0, 770, 1280, 30) << QList<QPoint>{{974, 682}, {974, 620}};
        // An empty rectangle changes nothing.
        QTest::newRow("no place reported") << screen << QRect() << QList<QPoint>{{974, 712}, {974, 650}};
        // The area already ends above the icon, at 776: 775 − 5 − 82 = 688, then 626, with x at
        // 974.
        QTest::newRow("panel with a strut")
            << QRect(0, 0, 1280, 776) << QRect(1256, 776, 24, 24) << QList<QPoint>{{974, 688}, {974, 626}};
    }

    void keepsClearOfTheTray()
    {
        QFETCH(QRect, area);
        QFETCH(QRect, tray);
        QFETCH(QList<QPoint>, expected);
        NotificationManager manager(nullptr);
        useArea(manager, area);
        // Like the area, the keep-clear rectangle comes from a lambda; here it returns the row's
        // fixed rectangle.
        manager.setKeepClearSource([tray] { return tray; });
        addPopups(manager, {80, 60});
        QCOMPARE(positions(manager), expected);
        for (QWidget* popup : manager.notifications()) {
            // Every pop-up must miss the tray rectangle and lie wholly inside the area.
            QVERIFY(!popup->geometry().intersects(tray));
            QVERIFY(area.contains(popup->geometry()));
        }
    }

    void exampleFromAFullHdScreen()
    {
        NotificationManager manager(nullptr);
        useArea(manager, QRect(0, 0, 1920, 1040)); // right 1919, bottom 1039
        addPopups(manager, {80, 60});
        QCOMPARE(positions(manager), (QList<QPoint>{{1614, 952}, {1614, 890}}));
    }

    // A pop-up whose document lays out after it is shown changes its
    // height: the stack is laid out again, every pop-up inside the area.
    void laidOutAgainWhenAPopupChangesHeight_data()
    {
        // Each row gives the heights before the change, the index of the pop-up that changes, and
        // its new height.
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("height");
        QTest::newRow("the only one grows") << QList<int>{75} << 0 << 100;
        QTest::newRow("the lowest of two grows") << QList<int>{75, 60} << 0 << 100;
        QTest::newRow("the upper of two grows") << QList<int>{75, 60} << 1 << 120;
        QTest::newRow("one shrinks") << QList<int>{100, 60} << 0 << 40;
        // 700 pixels in an 800-high area gives a top of 794 − 702 = 92, still inside.
        QTest::newRow("grows to the whole area") << QList<int>{60} << 0 << 700;
    }

    void laidOutAgainWhenAPopupChangesHeight()
    {
        QFETCH(QList<int>, before);
        QFETCH(int, which);
        QFETCH(int, height);
        NotificationManager manager(nullptr);
        const QRect area(0, 0, 1280, 800);
        useArea(manager, area);
        addPopups(manager, before);
        QCOMPARE(positions(manager), stacked(area, 300, before));
        QList<int> after = before;
        after[which] = height;
        // Only the height changes and no desktop signal is sent, so the manager must notice the
        // resize by itself. That can take a turn of the event loop, hence QTRY_COMPARE.
        manager.notifications().at(which)->setFixedHeight(height);
        QTRY_COMPARE(positions(manager), stacked(area, 300, after));
        // Even after growing, the lowest pop-up must stay wholly inside the area.
        QVERIFY(area.contains(manager.notifications().first()->geometry()));
    }

    void slidesIntoTheGap()
    {
        NotificationManager manager(nullptr);
        const QRect area(0, 0, 1280, 800);
        useArea(manager, area);
        addPopups(manager, {80, 80, 80});
        // Index 0 is the lowest pop-up; its gap is what the others slide into.
        QWidget* lowest = manager.notifications().at(0);
        const QList<QPoint> before = positions(manager);

        closeAndWait(lowest);
        QCOMPARE(manager.notifications().size(), 2);
        QTimeLine* line = manager.timeLine();
        // Closing starts the slide at once; its frames run from 0 to the closed pop-up's height of
        // 80, and the pop-ups above move down by the current frame.
        QCOMPARE(line->state(), QTimeLine::Running);
        QCOMPARE(line->startFrame(), 0);
        QCOMPARE(line->endFrame(), 80);

        // Drive the slide by hand.
        line->setPaused(true);
        // While paused, the time line moves only through setCurrentTime, so each step can be
        // checked; frames must never go backwards.
        int previous = 0;
        for (int ms = 0; ms <= 350; ms += 35) {
            line->setCurrentTime(ms);
            const int frame = line->frameForTime(ms);
            QVERIFY(frame >= previous);
            previous = frame;
            // After the close the list holds the former indices 1 and 2, each pushed down by the
            // current frame.
            QCOMPARE(positions(manager),
                     (QList<QPoint>{before.at(1) + QPoint(0, frame), before.at(2) + QPoint(0, frame)}));
        }
        // Ease-in: slow at first.
        QVERIFY(line->frameForTime(70) < 80 * 70 / 350);
        // Down by the height; the 2-pixel gap closes when the slide ends.
        QCOMPARE(positions(manager).first().y(), before.at(1).y() + 80);
        // The pop-ups started at y 712, 630 and 548. At the slide's end the middle one is at 630 +
        // 80 = 710, two pixels above its final 712, and the top one is at 628 instead of 630.
        QCOMPARE(positions(manager), (QList<QPoint>{stacked(area, 300, {80}).first() + QPoint(0, -2),
                                                    stacked(area, 300, {80, 80}).at(1) + QPoint(0, -2)}));
        QSignalSpy finished(line, &QTimeLine::finished);
        line->resume();
        // Resuming plays the rest of the time line; once it has finished, a fresh layout closes
        // the 2-pixel gap.
        QVERIFY(finished.wait(5000));
        QCOMPARE(positions(manager), stacked(area, 300, {80, 80}));
    }

    void onlyThoseAboveSlide()
    {
        NotificationManager manager(nullptr);
        useArea(manager, QRect(0, 0, 1920, 1040));
        addPopups(manager, {50, 70, 90});
        const QList<QPoint> before = positions(manager);
        closeAndWait(manager.notifications().at(1));
        QTimeLine* line = manager.timeLine();
        line->setPaused(true);
        // Closing the middle pop-up makes its height of 70 the end frame; at the end the lowest
        // has not moved, and only the one above it has come down by 70.
        QCOMPARE(line->endFrame(), 70);
        line->setCurrentTime(350);
        QCOMPARE(positions(manager), (QList<QPoint>{before.at(0), before.at(2) + QPoint(0, 70)}));
    }

    void closingDuringASlide()
    {
        NotificationManager manager(nullptr);
        const QRect area(0, 0, 1920, 1040);
        useArea(manager, area);
        addPopups(manager, {80, 60, 40});
        QTimeLine* line = manager.timeLine();

        // Closing the lowest pop-up (80) starts a slide; pausing it at 100 ms leaves it partway.
        closeAndWait(manager.notifications().at(0));
        line->setPaused(true);
        line->setCurrentTime(100);
        // The next one closes while the first slide runs: it leaves the list
        // at once and the running slide is not restarted.
        closeAndWait(manager.notifications().at(0));
        QCOMPARE(manager.notifications().size(), 1);
        QCOMPARE(line->state(), QTimeLine::Paused);
        // The slide still running now ends at the second closed pop-up's height of 60.
        QCOMPARE(line->endFrame(), 60);
        // Steps the paused time line to its end before resuming it.
        for (int ms = 100; ms <= 350; ms += 50)
            line->setCurrentTime(ms);
        QSignalSpy finished(line, &QTimeLine::finished);
        line->resume();
        QVERIFY(finished.wait(5000));
        // Only the 40-pixel pop-up remains, and it is laid out at the bottom.
        QCOMPARE(positions(manager), stacked(area, 300, {40}));
    }

    void popupDeletedOutright_data()
    {
        QTest::addColumn<int>("index");
        // Each row deletes one pop-up directly: the lowest, the middle or the top one.
        QTest::newRow("lowest") << 0;
        QTest::newRow("middle") << 1;
        QTest::newRow("top") << 2;
    }

    void popupDeletedOutright()
    {
        // Deleted, not closed: the manager hears of it from inside the
        // pop-up's destructor and must neither cast nor ask the object.
        QFETCH(int, index);
        NotificationManager manager(nullptr);
        useArea(manager, QRect(0, 0, 1280, 800));
        addPopups(manager, {80, 60, 40});
        QWidget* gone = manager.notifications().at(index);
        // The survivors are noted before the delete, so the comparison only uses pointers that are
        // still alive.
        QList<QWidget*> rest = manager.notifications();
        rest.removeAt(index);
        delete gone;
        QCOMPARE(manager.notifications(), rest);
        QTimeLine* line = manager.timeLine();
        QCOMPARE(line->state(), QTimeLine::Running);
        // The slide's end frame is the height of the deleted pop-up.
        QCOMPARE(line->endFrame(), (QList<int>{80, 60, 40}).at(index));
        QSignalSpy finished(line, &QTimeLine::finished);
        // wait() runs the event loop until the 350 ms slide finishes or 5 seconds pass.
        QVERIFY(finished.wait(5000));
        QList<int> heights{80, 60, 40};
        heights.removeAt(index);
        QCOMPARE(positions(manager), stacked(QRect(0, 0, 1280, 800), 300, heights));
    }

    void unknownObjectChangesNothing()
    {
        NotificationManager manager(nullptr);
        useArea(manager, QRect(0, 0, 1280, 800));
        addPopups(manager, {80, 60});
        const QList<QPoint> before = positions(manager);
        QObject stranger;
        // An object that is not one of the manager's pop-ups, and nullptr, must leave the list as
        // it is and start no slide.
        manager.closed(&stranger);
        manager.closed(nullptr);
        QCOMPARE(manager.notifications().size(), 2);
        QCOMPARE(manager.timeLine()->state(), QTimeLine::NotRunning);
        // With no slide under way, a direct move by 40 leaves every pop-up where it was.
        manager.moveNotifications(40);
        QCOMPARE(positions(manager), before);
    }

    void followsDesktopChanges_data()
    {
        // The column is called screenCount but holds a bool: true sends screenCountChanged with 2,
        // false sends resized with 1.
        QTest::addColumn<bool>("screenCount");
        QTest::newRow("resized") << false;
        QTest::newRow("screen count changed") << true;
    }

    void followsDesktopChanges()
    {
        QFETCH(bool, screenCount);
        NotificationManager manager(nullptr);
        useArea(manager, QRect(0, 0, 1280, 800));
        addPopups(manager, {80, 60});
        // The main window went to another screen; then the desktop changes.
        m_Area = QRect(1280, 0, 1920, 1080);
        desktopChanged(screenCount ? "screenCountChanged" : "resized", screenCount ? 2 : 1);
        // The new area has right 3199 and bottom 1079, so the 80-pixel pop-up lands at x 2894, y
        // 1074 − 82 = 992.
        QCOMPARE(positions(manager), stacked(m_Area, 300, {80, 60}));
    }

    void removesEveryPopup()
    {
        NotificationManager manager(nullptr);
        useArea(manager, QRect(0, 0, 1280, 800));
        addPopups(manager, {80, 60, 40});
        QList<QPointer<QWidget>> popups;
        for (QWidget* popup : manager.notifications())
            popups.append(popup);
        // Every pop-up is hidden at once, while the list empties and the widgets are destroyed
        // only later, as the event loop runs.
        manager.removeNotifications();
        for (const QPointer<QWidget>& popup : popups)
            QVERIFY(!popup->isVisible());
        QTRY_VERIFY(manager.notifications().isEmpty());
        for (const QPointer<QWidget>& popup : popups)
            QVERIFY(popup.isNull());
    }

    // A pop-up is not destroyed along with its manager; the test deletes it itself once the
    // manager's scope has ended.
    void popupsOutliveTheManager()
    {
        QPointer<QWidget> popup;
        {
            NotificationManager manager(nullptr);
            useArea(manager, QRect(0, 0, 1280, 800));
            manager.addNotification(QStringLiteral("still here"));
            popup = manager.notifications().first();
        }
        QVERIFY(popup);
        delete popup.data();
    }
};

// QTEST_MAIN supplies main(), creating the application object the pop-ups need before the private
// slots run.
QTEST_MAIN(TestNotificationManager)
#include "tst_notification_manager.moc"
