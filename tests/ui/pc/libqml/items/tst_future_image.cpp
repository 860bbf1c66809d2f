// The item that paints a picture delivered later: the future's three
// states, completion on a worker thread, reports of earlier futures and of
// futures outliving the item, reloading on a driven clock, and painting
// fitted and centred.

#include "../components/mainwindow/driven_view_timer.h"
#include "libqml/items/future_image.h"
#include "log_capture.h"

#include <BrevClient/ScrapingObject.h>

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

using BrevClient::FutureBase;
using BrevClient::ImageFuture;
using BrevClient::ImageFuturePointer;
using QML::FutureImage;

namespace {
// The demo applications of the offscreen desktop.
constexpr qint64 Notes = 4101;
// An application target that, in loadsEachKindOfSource, ends in loadingFailed rather than a
// picture.
constexpr qint64 MinimisedTerminal = 4103;

// Returns a picture of one solid colour. A zero size gives a null QImage, which is returned
// unfilled, so the 0 x 0 row of paintsFittedAndCentred hands the item an empty picture.
QImage filled(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull())
        image.fill(colour);
    return image;
}

// Paints the item into a white canvas of the item's own size through its paint method, so tests
// read pixels without a scene graph. The painter is ended before the canvas is returned so that
// every draw has landed in it.
QImage painted(FutureImage& item)
{
    QImage canvas(int(item.width()), int(item.height()), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    item.paint(&painter);
    painter.end();
    return canvas;
}
} // namespace

class TestFutureImage : public QObject
{
    Q_OBJECT

private slots:
    void followsTheFuturesState_data();
    void followsTheFuturesState();
    void completedOnAWorkerThread();
    void reportOfAnEarlierFutureIgnored();
    void futureOutlivesTheItem();
    void futureThatNeverCompletes();
    void reloadsAfterEachDeliveredImage_data();
    void reloadsAfterEachDeliveredImage();
    void reloadWithoutSourceOnlyLogs();
    void loadsEachKindOfSource_data();
    void loadsEachKindOfSource();
    void scraperThatIsNoSourceOnlyLogs();
    void paintsFittedAndCentred_data();
    void paintsFittedAndCentred();
};

// The state column codes the future as 0 pending, 1 delivered, 2 failed. The other columns give
// the signal counts and the imageLoaded value expected right after setImage.
void TestFutureImage::followsTheFuturesState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("successes");
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("pending") << 0 << 0 << 0 << false;
    QTest::newRow("delivered") << 1 << 1 << 0 << true;
    QTest::newRow("failed") << 2 << 0 << 1 << false;
}

void TestFutureImage::followsTheFuturesState()
{
    QFETCH(int, state);
    QFETCH(int, successes);
    QFETCH(int, failures);
    QFETCH(bool, loaded);
    FutureImage item;
    QSignalSpy success(&item, &FutureImage::loadingSuccess);
    QSignalSpy failure(&item, &FutureImage::loadingFailed);
    QSignalSpy changed(&item, &FutureImage::imageLoadedChanged);
    // A future that is already delivered or failed is handed over, so the item must report the
    // outcome inside setImage itself: the counts are checked with no event loop run in between.
    const ImageFuturePointer future = state == 1   ? ImageFuture::delivered(filled({4, 4}, Qt::red))
                                      : state == 2 ? ImageFuture::failed()
                                                   : ImageFuture::create();
    item.setImage(future);
    QCOMPARE(success.count(), successes);
    QCOMPARE(failure.count(), failures);
    QCOMPARE(item.imageLoaded(), loaded);
    // Success and failure each say so again, and setImage always.
    QCOMPARE(changed.count(), successes + failures + 1);
    QCOMPARE(item.future(), future);
}

void TestFutureImage::completedOnAWorkerThread()
{
    FutureImage item;
    QSignalSpy success(&item, &FutureImage::loadingSuccess);
    const ImageFuturePointer future = ImageFuture::create();
    item.setImage(future);
    QVERIFY(!item.imageLoaded());
    // The worker delivers and is joined before any check, so the future's state is settled while
    // the item's notification still waits in this thread's event loop.
    std::thread worker([future]() { future->deliver(filled({8, 8}, Qt::green)); });
    worker.join();
    // Delivered on the worker, not yet heard here: the property (and the
    // bindings on it) change only with the notification.
    QCOMPARE(future->getState(), int(FutureBase::Delivered));
    QVERIFY(!item.imageLoaded());
    // The spy is made only now, so it counts just the change that arrives with the queued
    // notification and not the one that setImage emitted.
    QSignalSpy changed(&item, &FutureImage::imageLoadedChanged);
    // QTRY_COMPARE spins the event loop, which is what carries the worker's report to the item.
    QTRY_COMPARE(success.count(), 1);
    QCOMPARE(changed.count(), 1);
    QVERIFY(item.imageLoaded());
}

void TestFutureImage::reportOfAnEarlierFutureIgnored()
{
    FutureImage item;
    QSignalSpy success(&item, &FutureImage::loadingSuccess);
    QSignalSpy failure(&item, &FutureImage::loadingFailed);
    const ImageFuturePointer first = ImageFuture::create();
    const ImageFuturePointer second = ImageFuture::create();
    // The second setImage replaces the first future, so a later report from the first must not
    // reach the item's signals or imageLoaded.
    item.setImage(first);
    item.setImage(second);
    first->deliver(filled({2, 2}, Qt::red));
    QCOMPARE(success.count(), 0);
    QVERIFY(!item.imageLoaded());
    // Only the current future's outcome counts: its failure is reported once, and the earlier
    // future's success stays unreported.
    second->fail();
    QCOMPARE(failure.count(), 1);
    QCOMPARE(success.count(), 0);
}

// The item is deleted while its future is still pending. The future is then completed from another
// thread and the event loop is run, so whatever the item left connected meets a delivery with no
// item behind it.
void TestFutureImage::futureOutlivesTheItem()
{
    const ImageFuturePointer future = ImageFuture::create();
    {
        auto* item = new FutureImage;
        item->setImage(future);
        delete item;
    }
    std::thread worker([future]() { future->deliver(filled({2, 2}, Qt::red)); });
    worker.join();
    // Runs anything that the worker's delivery queued, after the item is gone.
    QCoreApplication::processEvents();
    QCOMPARE(future->getState(), int(FutureBase::Delivered));
}

void TestFutureImage::futureThatNeverCompletes()
{
    FutureImage item;
    item.setSize(QSizeF(40, 30));
    item.setBackgroundColor(Qt::blue);
    // An interval and a timer are set, but the reload clock starts only after a delivered picture,
    // so a future that stays pending leaves the timer idle.
    item.setReloadInterval(400);
    auto* timer = new DrivenViewTimer;
    item.setReloadTimer(timer);
    item.setImage(ImageFuture::create());
    QVERIFY(!item.imageLoaded());
    QVERIFY(!timer->isActive());
    // Only the background.
    QCOMPARE(painted(item).pixelColor(20, 15), QColor(Qt::blue));
}

void TestFutureImage::reloadsAfterEachDeliveredImage_data()
{
    QTest::addColumn<int>("interval");
    // Setting 0 emits no reloadIntervalChanged, so 0 is already the item's value, and it means
    // that no reload follows a delivered picture.
    QTest::newRow("400 ms") << 400;
    QTest::newRow("0: once") << 0;
}

void TestFutureImage::reloadsAfterEachDeliveredImage()
{
    QFETCH(int, interval);
    FutureImage item;
    // The test moves this clock by hand with advanceBy, so reload times are exact and the test
    // never sleeps.
    auto* timer = new DrivenViewTimer;
    item.setReloadTimer(timer);
    QSignalSpy intervalChanged(&item, &FutureImage::reloadIntervalChanged);
    item.setReloadInterval(interval);
    QCOMPARE(intervalChanged.count(), interval ? 1 : 0);
    QCOMPARE(item.reloadInterval(), interval);
    QSignalSpy success(&item, &FutureImage::loadingSuccess);
    // The load is asynchronous; QTRY waits for the first delivered picture, which is what starts
    // the reload clock.
    item.loadApplicationImage(Notes);
    QTRY_COMPARE(success.count(), 1);
    const ImageFuturePointer first = item.future();
    QCOMPARE(timer->isActive(), interval > 0);
    // At 399 ms, one short of the interval, the first future is still current. The next
    // millisecond reaches 400 and, with a nonzero interval, swaps in a new future at once.
    timer->advanceBy(399);
    QCOMPARE(item.future(), first);
    timer->advanceBy(1);
    if (interval == 0) {
        QCOMPARE(item.future(), first);
        return;
    }
    // 400 ms after the delivered picture: fetched again, and again after that.
    QVERIFY(item.future() != first);
    QTRY_COMPARE(success.count(), 2);
    // The clock is armed again after each delivered picture, so 400 more ms bring a third fetch
    // and a third loadingSuccess.
    QVERIFY(timer->isActive());
    const ImageFuturePointer second = item.future();
    timer->advanceBy(400);
    QVERIFY(item.future() != second);
    QTRY_COMPARE(success.count(), 3);
}

// reload with no source set returns early through an assertion that logs and returns instead of
// aborting. No future is made, and imageLoaded never changes.
void TestFutureImage::reloadWithoutSourceOnlyLogs()
{
    TestSupport::LogCapture log;
    FutureImage item;
    QSignalSpy changed(&item, &FutureImage::imageLoadedChanged);
    item.reload();
    QVERIFY(!item.future());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(log.countAtLeast(
                 0, QStringLiteral(
                        "m_ImageSource.type != ImageSource::Unavailable failed. Returning from failed assertion")),
             1);
}

// kind 1 is a window, 2 an application and 3 a display, and it must come back as source().type.
// Targets that are gone, minimised or -1 end in loadingFailed.
void TestFutureImage::loadsEachKindOfSource_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("target");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("window") << 1 << qint64(0x7100001) << true;
    QTest::newRow("window gone") << 1 << qint64(77) << false;
    QTest::newRow("application") << 2 << Notes << true;
    QTest::newRow("application minimised") << 2 << MinimisedTerminal << false;
    QTest::newRow("application -1") << 2 << qint64(-1) << false;
    QTest::newRow("display") << 3 << qint64(0) << true;
    QTest::newRow("display gone") << 3 << qint64(9) << false;
}

void TestFutureImage::loadsEachKindOfSource()
{
    QFETCH(int, kind);
    QFETCH(qint64, target);
    QFETCH(bool, loaded);
    FutureImage item;
    QSignalSpy success(&item, &FutureImage::loadingSuccess);
    QSignalSpy failure(&item, &FutureImage::loadingFailed);
    if (kind == 1)
        item.loadWindowImage(target);
    else if (kind == 2)
        item.loadApplicationImage(target);
    else
        item.loadDisplayImage(target);
    QCOMPARE(item.source().type, kind);
    QCOMPARE(item.source().target, target);
    // Each load ends in exactly one outcome, success or failure; QTRY waits for the asynchronous
    // fetch.
    QTRY_COMPARE(success.count() + failure.count(), 1);
    QCOMPARE(item.imageLoaded(), loaded);
    QCOMPARE(success.count(), loaded ? 1 : 0);
}

// loadFromScraper is first given the item itself, which is no scraping object, so the call logs a
// failed assertion and makes no future. A real ScrapingObject then loads, with source type 4.
void TestFutureImage::scraperThatIsNoSourceOnlyLogs()
{
    TestSupport::LogCapture log;
    FutureImage item;
    item.loadFromScraper(&item);
    QVERIFY(!item.future());
    QCOMPARE(log.countAtLeast(0, QStringLiteral("scraper failed. Returning from failed assertion")), 1);
    BrevClient::ScrapingObject notes(BrevClient::ScrapingObject::Application, Notes, "Notes", false);
    QSignalSpy success(&item, &FutureImage::loadingSuccess);
    item.loadFromScraper(&notes);
    QCOMPARE(item.source().type, 4);
    QTRY_COMPARE(success.count(), 1);
}

void TestFutureImage::paintsFittedAndCentred_data()
{
    // Each expected rectangle is the picture scaled by min(100 / width, 100 / height) and centred
    // in the 100 x 100 item.
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRect>("expected");
    // The item is 100 x 100.
    QTest::newRow("wide") << QSize(200, 100) << QRect(0, 25, 100, 50);
    // Scale 0.5 gives 25 x 100, placed at left (100 - 25) / 2 = 37.5, which the one-pixel
    // tolerance accepts as 38.
    QTest::newRow("tall") << QSize(50, 200) << QRect(38, 0, 25, 100);
    // Scale 10 makes the small picture fill the whole item.
    QTest::newRow("small, scaled up") << QSize(10, 10) << QRect(0, 0, 100, 100);
    // Scale 100 / 16384 gives a height of 1024 * 100 / 16384 = 6.25, placed at top (100 - 6.25) /
    // 2, about 46.9.
    QTest::newRow("16384 wide") << QSize(16384, 1024) << QRect(0, 47, 100, 6);
    // A null picture paints nothing red, only the background.
    QTest::newRow("0 x 0") << QSize(0, 0) << QRect();
}

void TestFutureImage::paintsFittedAndCentred()
{
    QFETCH(QSize, image);
    QFETCH(QRect, expected);
    FutureImage item;
    item.setSize(QSizeF(100, 100));
    item.setBackgroundColor(Qt::blue);
    item.setImage(ImageFuture::delivered(filled(image, Qt::red)));
    const QImage canvas = painted(item);
    QRect red;
    // Every pixel must be either red (the picture) or exactly the blue background. The red pixels
    // are joined into one bounding rectangle, and any other colour, such as the white canvas
    // showing through, fails at once.
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QColor c = canvas.pixelColor(x, y);
            if (c.red() > 128 && c.blue() < 128)
                red |= QRect(x, y, 1, 1);
            else
                QCOMPARE(c, QColor(Qt::blue));
        }
    }
    if (expected.isNull()) {
        QVERIFY(red.isNull());
        return;
    }
    // Position and size may each be off by one pixel from rounding the scaled, centred rectangle.
    // The failure message shows the rectangle that was found.
    QVERIFY2(qAbs(red.left() - expected.left()) <= 1 && qAbs(red.top() - expected.top()) <= 1
                 && qAbs(red.width() - expected.width()) <= 1 && qAbs(red.height() - expected.height()) <= 1,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(red.x()).arg(red.y()).arg(red.width()).arg(red.height())));
}

QTEST_MAIN(TestFutureImage)
#include "tst_future_image.moc"
