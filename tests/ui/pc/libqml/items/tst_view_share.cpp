// The share viewers: where a frame is drawn (centred, natural size when it
// fits, scaled down keeping its ratio, never enlarged), the pane's ratio
// (sizes 0 or less high or wide ignored), shareStarted() once, a webcollab
// that is none, and the painted pixels.
#include "libqml/items/view_share_brev.h"

#include <Vyx/Webcollab/WebcollabBase.h>

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using QML::ViewShare;
using QML::ViewShareBrev;
using Vyx::Webcollab::WebcollabBase;

class TestViewShare : public QObject
{
    Q_OBJECT

private slots:
    void targetRectTable_data();
    void targetRectTable();
    void paneRatioIgnoresEmptySizes_data();
    void paneRatioIgnoresEmptySizes();
    void firstFrameStartsOnce();
    void framesComeFromTheWebcollab();
    void noWebcollabStopsTheShare_data();
    void noWebcollabStopsTheShare();
    void paintsTheFrameCentredOnTheBackground_data();
    void paintsTheFrameCentredOnTheBackground();
    void legacyViewerPaintsTheSameWay();

private:
    // A solid colour in a fixed format, so any sampled pixel shows whether the frame covered it.
    static QImage framed(const QSize& size, const QColor& colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
};

void TestViewShare::targetRectTable_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSizeF>("item");
    QTest::addColumn<QRectF>("expected");
    // 100 x 50 fits, so it keeps its size: x = (400 - 100) / 2 = 150, y = (300 - 50) / 2 = 125.
    QTest::newRow("smaller: natural size, centred") << QSize(100, 50) << QSizeF(400, 300) << QRectF(150, 125, 100, 50);
    QTest::newRow("same size") << QSize(400, 300) << QSizeF(400, 300) << QRectF(0, 0, 400, 300);
    // The scale is min(400/800, 300/200) = 0.5, giving 400 x 100 at y = (300 - 100) / 2 = 100.
    QTest::newRow("wider: scaled to the width") << QSize(800, 200) << QSizeF(400, 300) << QRectF(0, 100, 400, 100);
    QTest::newRow("taller: scaled to the height") << QSize(200, 600) << QSizeF(400, 300) << QRectF(150, 0, 100, 300);
    // Scale 1/3 gives 640 x 360, so y = (480 - 360) / 2 = 60.
    QTest::newRow("1920 x 1080 in 640 x 480") << QSize(1920, 1080) << QSizeF(640, 480) << QRectF(0, 60, 640, 360);
    QTest::newRow("only too wide") << QSize(500, 100) << QSizeF(400, 300) << QRectF(0, 110, 400, 80);
    // Scale 300/100000 gives width 0.003, so x = (400 - 0.003) / 2 = 199.9985.
    QTest::newRow("1 x 100000") << QSize(1, 100000) << QSizeF(400, 300) << QRectF(199.9985, 0, 0.003, 300);
    // A frame or item with a side of 0 gives an empty rectangle instead of a division by zero.
    QTest::newRow("empty frame") << QSize(0, 0) << QSizeF(400, 300) << QRectF();
    QTest::newRow("empty item") << QSize(100, 100) << QSizeF(0, 300) << QRectF();
    QTest::newRow("hidden pane") << QSize(100, 100) << QSizeF(400, 0) << QRectF();
}

void TestViewShare::targetRectTable()
{
    QFETCH(QSize, frame);
    QFETCH(QSizeF, item);
    QFETCH(QRectF, expected);
    const QRectF target = ViewShareBrev::targetRect(frame, item);
    // Emptiness is compared first; coordinates are checked only for rectangles that should be
    // drawn.
    QCOMPARE(target.isEmpty(), expected.isEmpty());
    if (expected.isEmpty())
        return;
    // Each coordinate may differ by up to 0.01, and on failure the actual rectangle is printed.
    QVERIFY2(
        qAbs(target.x() - expected.x()) < 0.01 && qAbs(target.y() - expected.y()) < 0.01
            && qAbs(target.width() - expected.width()) < 0.01 && qAbs(target.height() - expected.height()) < 0.01,
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(target.x()).arg(target.y()).arg(target.width()).arg(target.height())));
    // Never enlarged.
    QVERIFY(target.width() <= frame.width() + 0.001 && target.height() <= frame.height() + 0.001);
}

void TestViewShare::paneRatioIgnoresEmptySizes_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("notices");
    // The ratio is width over height; notices counts aspectRatioChanged signals.
    QTest::newRow("800 x 400") << 800 << 400 << 2.0 << 1;
    QTest::newRow("300 x 600") << 300 << 600 << 0.5 << 1;
    // The ratio starts at 1, so a square pane emits nothing.
    QTest::newRow("square keeps 1") << 500 << 500 << 1.0 << 0;
    // A side of 0 or less leaves the ratio at 1 and emits nothing.
    QTest::newRow("hidden pane, 0 high") << 800 << 0 << 1.0 << 0;
    QTest::newRow("negative height") << 800 << -10 << 1.0 << 0;
    QTest::newRow("0 wide") << 0 << 400 << 1.0 << 0;
    QTest::newRow("negative width") << -1 << 400 << 1.0 << 0;
    // 2,000,000,000 over 1 is still a finite double and is reported.
    QTest::newRow("huge") << 2000000000 << 1 << 2000000000.0 << 1;
}

void TestViewShare::paneRatioIgnoresEmptySizes()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(double, ratio);
    QFETCH(int, notices);
    ViewShareBrev viewer;
    QSignalSpy changed(&viewer, &ViewShareBrev::aspectRatioChanged);
    viewer.resizeViewShare(w, h);
    QCOMPARE(viewer.aspectRatio(), ratio);
    // Guards against a division by zero leaking out as infinity or NaN.
    QVERIFY(qIsFinite(viewer.aspectRatio()));
    QCOMPARE(changed.size(), notices);
    // The same size again changes nothing.
    viewer.resizeViewShare(w, h);
    QCOMPARE(changed.size(), notices);
}

void TestViewShare::firstFrameStartsOnce()
{
    ViewShareBrev viewer;
    QSignalSpy started(&viewer, &ViewShareBrev::shareStarted);
    QVERIFY(!viewer.isStarted());
    // A null image does not count as the first frame.
    viewer.shareImageReady(QImage());
    QCOMPARE(started.size(), 0);
    for (int i = 0; i < 5; ++i)
        viewer.shareImageReady(framed(QSize(20 + i, 10), Qt::red));
    QCOMPARE(started.size(), 1);
    QVERIFY(viewer.isStarted());
    QCOMPARE(viewer.frame().size(), QSize(24, 10));
}

void TestViewShare::framesComeFromTheWebcollab()
{
    WebcollabBase share(WebcollabBase::Sender{});
    ViewShareBrev viewer;
    QSignalSpy started(&viewer, &ViewShareBrev::shareStarted);
    QSignalSpy stopped(&viewer, &ViewShareBrev::shareStopped);
    // Attaching a real web collaboration must not report a stop.
    viewer.setWebCollab(&share);
    QCOMPARE(viewer.webcollab(), &share);
    QCOMPARE(stopped.size(), 0);
    // The share's frameChanged reaches the viewer as a frame, so setWebCollab must have connected
    // it.
    emit share.frameChanged(framed(QSize(64, 32), Qt::blue));
    QCOMPARE(started.size(), 1);
    QCOMPARE(viewer.frame().size(), QSize(64, 32));
    // The share's own shareStopped is passed on by the viewer.
    emit share.shareStopped();
    QCOMPARE(stopped.size(), 1);
}

void TestViewShare::noWebcollabStopsTheShare_data()
{
    QTest::addColumn<bool>("plainObject");
    QTest::newRow("null") << false;
    QTest::newRow("an object that is no web collaboration") << true;
}

void TestViewShare::noWebcollabStopsTheShare()
{
    QFETCH(bool, plainObject);
    QObject other;
    ViewShareBrev viewer;
    QSignalSpy stopped(&viewer, &ViewShareBrev::shareStopped);
    // A null pointer and an object that is no web collaboration are treated alike: one stop and no
    // webcollab.
    viewer.setWebCollab(plainObject ? &other : nullptr);
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(viewer.webcollab(), nullptr);
}

void TestViewShare::paintsTheFrameCentredOnTheBackground_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("drawn");
    // (200 - 40) / 2 = 80 and (200 - 20) / 2 = 90.
    QTest::newRow("small frame in the middle") << QSize(40, 20) << QRect(80, 90, 40, 20);
    // The scale is 200/800 = 0.25, giving 200 x 50 at y = (200 - 50) / 2 = 75.
    QTest::newRow("large frame scaled down") << QSize(800, 200) << QRect(0, 75, 200, 50);
}

void TestViewShare::paintsTheFrameCentredOnTheBackground()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, drawn);
    ViewShareBrev viewer;
    viewer.setSize(QSizeF(200, 200));
    viewer.setBackgroundColor(QColor(0x33, 0x33, 0x33));
    viewer.shareImageReady(framed(frame, Qt::red));
    QImage canvas(200, 200, QImage::Format_RGB32);
    // The canvas starts white, so grey at (2, 2) proves paint fills the background itself.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    viewer.paint(&painter);
    painter.end();
    QCOMPARE(canvas.pixelColor(drawn.center()), QColor(Qt::red));
    // Sampled one pixel inside each corner, so the checks do not depend on how edge pixels are
    // rounded.
    QCOMPARE(canvas.pixelColor(drawn.left() + 1, drawn.top() + 1), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(drawn.right() - 1, drawn.bottom() - 1), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(2, 2).rgb(), QColor(0x33, 0x33, 0x33).rgb());
    // Only frames that start more than 2 pixels down have a background pixel just above them to
    // check.
    if (drawn.top() > 2)
        QCOMPARE(canvas.pixelColor(drawn.center().x(), drawn.top() - 2).rgb(), QColor(0x33, 0x33, 0x33).rgb());
}

void TestViewShare::legacyViewerPaintsTheSameWay()
{
    // The older viewer shows content only after a first frame, and CleanUpShare hides it again.
    ViewShare viewer;
    QVERIFY(!viewer.showContent());
    QSignalSpy started(&viewer, &ViewShare::shareStarted);
    viewer.shareImageReady(framed(QSize(10, 10), Qt::green));
    QCOMPARE(started.size(), 1);
    QVERIFY(viewer.showContent());
    viewer.CleanUpShare();
    QVERIFY(!viewer.showContent());
}

QTEST_MAIN(TestViewShare)
#include "tst_view_share.moc"
