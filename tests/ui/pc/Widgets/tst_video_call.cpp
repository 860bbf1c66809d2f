// The video area of a call and the media engine painting into it: the
// preview's size, the native window handles, the keys and clicks that ask
// for full screen, and the frames the engine paints (on an X server, read
// back from the windows; elsewhere, the frames it records).

#include "Widgets/Custom/video_call.h"

#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MediaEngine/VideoRenderer.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using Vyx::MediaEngine::CallBasePtr;
using Vyx::MediaEngine::VideoRenderer;
using Widgets::Custom::VideoCall;

class TestVideoCall : public QObject
{
    Q_OBJECT

private slots:
    void previewSize_data();
    void previewSize();
    void previewSizeWhileTheEnginePaints();
    void windowIds();
    void keysAndClicks();
    void nativeSurfacesLeaveTheWindowAlien();
    void nativeWindowsFollowAMove_data();
    void nativeWindowsFollowAMove();
    void engineRecordsMovingFrames();
    void engineStopsWhenTheCallEnds();
    void framesReadBackFromTheWindows();

private:
    static bool isX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
};

void TestVideoCall::previewSize_data()
{
    QTest::addColumn<QSize>("local");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("4:3") << QSize(640, 480) << QSize(96, 72);
    QTest::newRow("16:9") << QSize(1280, 720) << QSize(96, 54);
    QTest::newRow("portrait") << QSize(480, 640) << QSize(54, 72);
    QTest::newRow("tiny") << QSize(16, 12) << QSize(96, 72);
    QTest::newRow("empty keeps the size") << QSize(0, 0) << QSize(96, 72);
    QTest::newRow("invalid keeps the size") << QSize(-1, 5) << QSize(96, 72);
}

void TestVideoCall::previewSize()
{
    QFETCH(QSize, local);
    QFETCH(QSize, expected);
    VideoCall video;
    video.resize(400, 300);
    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video));
    QCOMPARE(video.preview()->minimumSize(), QSize(96, 72));
    video.setPreviewSize(local);
    QCOMPARE(video.preview()->minimumSize(), expected);
    QCOMPARE(video.preview()->maximumSize(), expected);
    QTRY_COMPARE(video.preview()->size(), expected);
    // The preview keeps to the bottom-right corner, inside the margins.
    QTRY_COMPARE(video.preview()->geometry().right(), video.width() - 1 - 10);
    QTRY_COMPARE(video.preview()->geometry().bottom(), video.height() - 1 - 10);
    // The same size again changes nothing.
    video.setPreviewSize(local);
    QCOMPARE(video.preview()->minimumSize(), expected);
}

void TestVideoCall::previewSizeWhileTheEnginePaints()
{
    VideoCall video;
    video.resize(400, 300);
    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video));
    video.setUpdatesEnabled(false);
    video.setPreviewSize(QSize(1280, 720));
    QCOMPARE(video.preview()->minimumSize(), QSize(96, 54));
    // The engine keeps painting: the widget's own updates stay off.
    QVERIFY(!video.updatesEnabled());
}

void TestVideoCall::windowIds()
{
    VideoCall video;
    const QVariant remote = video.getVideoWindowId();
    const QVariant preview = video.getPreviewWindowId();
    QVERIFY(remote.isValid() && preview.isValid());
    QCOMPARE(quintptr(remote.value<void*>()), quintptr(video.surface()->winId()));
    QCOMPARE(quintptr(preview.value<void*>()), quintptr(video.preview()->winId()));
    QVERIFY(remote.value<void*>() != preview.value<void*>());
    QVERIFY(video.preview()->windowHandle());

    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video));
    QVERIFY(video.isPreviewVisible());
    video.setPreviewVisible(false);
    QVERIFY(!video.isPreviewVisible());
    video.setPreviewVisible(true);
    QVERIFY(video.isPreviewVisible());

    // Without a preview there is no handle for it.
    delete video.preview();
    QVERIFY(!video.getPreviewWindowId().isValid());
    QVERIFY(!video.isPreviewVisible());
    video.setPreviewSize(QSize(640, 480));
}

// The engine's two native windows make neither the window around the video
// nor the panes beside it native (a native QQuickWidget shows nothing and
// warns at every frame).
void TestVideoCall::nativeSurfacesLeaveTheWindowAlien()
{
    QWidget window;
    window.resize(640, 480);
    auto* pane = new QWidget(&window);
    pane->setGeometry(0, 0, 200, 480);
    auto* holder = new QWidget(&window);
    holder->setGeometry(200, 0, 440, 480);
    auto* video = new VideoCall(holder);
    video->setGeometry(0, 0, 440, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto remote = quintptr(video->getVideoWindowId().value<void*>());
    const auto preview = quintptr(video->getPreviewWindowId().value<void*>());
    QVERIFY(remote && preview && remote != preview);
    for (QWidget* alien : {pane, holder, static_cast<QWidget*>(video)}) {
        QVERIFY2(!alien->testAttribute(Qt::WA_NativeWindow), qPrintable(alien->metaObject()->className()));
        QCOMPARE(alien->internalWinId(), WId(0));
    }
    // The surface fills the video area, the preview stands over it.
    QCOMPARE(video->surface()->geometry(), video->rect());
    video->resize(300, 200);
    QCOMPARE(video->surface()->geometry(), QRect(0, 0, 300, 200));
    QVERIFY(video->children().indexOf(video->preview()) > video->children().indexOf(video->surface()));
}

void TestVideoCall::nativeWindowsFollowAMove_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("enginePaints"); // the widget's own updates off
    QTest::newRow("down, as under a bar shown above it") << QPoint(0, 28) << false;
    QTest::newRow("right and down") << QPoint(90, 40) << false;
    QTest::newRow("back to the corner") << QPoint(0, 0) << false;
    QTest::newRow("down while the engine paints") << QPoint(0, 28) << true;
    QTest::newRow("right and down while the engine paints") << QPoint(90, 40) << true;
    QTest::newRow("down while hidden") << QPoint(0, 28) << false;
}

// When the window's layout moves the video area without resizing it, the
// engine's native windows go with it: the native window of the surface and
// of the preview lie where their widgets are.
void TestVideoCall::nativeWindowsFollowAMove()
{
    QFETCH(QPoint, to);
    QFETCH(bool, enginePaints);
    QWidget window;
    window.resize(640, 480);
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    window.setAutoFillBackground(true);
    auto* video = new VideoCall(&window);
    video->setGeometry(10, 10, 400, 300);
    QPalette red = video->surface()->palette();
    red.setColor(QPalette::Window, Qt::red);
    video->surface()->setPalette(red);
    video->surface()->setAutoFillBackground(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(video->getVideoWindowId().isValid() && video->getPreviewWindowId().isValid());
    if (enginePaints)
        video->setUpdatesEnabled(false);
    const bool hidden = QByteArray(QTest::currentDataTag()).endsWith("while hidden");
    if (hidden)
        video->hide();
    video->move(to);
    if (hidden)
        video->show();
    QCOMPARE(video->size(), QSize(400, 300));
    for (QWidget* child : {video->surface(), static_cast<QWidget*>(video->preview())}) {
        QVERIFY(child->windowHandle());
        QTRY_COMPARE(child->windowHandle()->mapToGlobal(QPoint(0, 0)), child->mapToGlobal(QPoint(0, 0)));
        QCOMPARE(child->mapTo(&window, QPoint(0, 0)), to + child->pos());
    }
    QCOMPARE(video->surface()->geometry(), video->rect());
    if (!isX11())
        return;
    // What the screen shows: the surface's red inside the video's place,
    // the window's white just above it (where a bar would be).
    const auto shownAt = [&window](const QPoint& at) {
        return window.screen()->grabWindow(window.winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    };
    const QPoint inside = to + QPoint(20, 20);
    QTRY_COMPARE(shownAt(inside), QColor(Qt::red));
    if (to.y() > 4)
        QTRY_COMPARE(shownAt(to + QPoint(20, -3)), QColor(Qt::white));
}

void TestVideoCall::keysAndClicks()
{
    VideoCall video;
    video.resize(300, 200);
    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video));
    QSignalSpy escape(&video, &VideoCall::videoEscapePressed);
    QSignalSpy doubleClick(&video, &VideoCall::videoDoubleClicked);
    QTest::keyClick(&video, Qt::Key_A);
    QCOMPARE(escape.size(), 0);
    QTest::keyClick(&video, Qt::Key_Escape);
    QCOMPARE(escape.size(), 1);
    QTest::mouseDClick(&video, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(doubleClick.size(), 1);
}

void TestVideoCall::engineRecordsMovingFrames()
{
    VideoCall video;
    video.resize(320, 240);
    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video));
    video.setUpdatesEnabled(false);
    CallBasePtr call(QStringLiteral("call-1"), QStringLiteral("sip:bob@demo.tavo"), true, true, {});
    call.setCallState(CallBasePtr::InACall);
    const auto preview = quintptr(video.getPreviewWindowId().value<void*>());
    const auto remote = quintptr(video.getVideoWindowId().value<void*>());
    call.setVideoWindowIds(preview, remote);
    VideoRenderer* renderer = call.videoRenderer();
    QVERIFY(renderer);
    QVERIFY(renderer->isRendering());
    QCOMPARE(renderer->remoteWindow(), remote);
    QCOMPARE(renderer->previewWindow(), preview);
    QTRY_VERIFY(renderer->frameCount() >= 6);

    QList<VideoRenderer::Frame> remoteFrames;
    QList<VideoRenderer::Frame> previewFrames;
    for (const VideoRenderer::Frame& frame : renderer->frames())
        (frame.window == remote ? remoteFrames : previewFrames).append(frame);
    QVERIFY(remoteFrames.size() >= 2 && remoteFrames.size() <= 4);
    QVERIFY(previewFrames.size() >= 2);
    for (const VideoRenderer::Frame& frame : previewFrames)
        QCOMPARE(frame.window, preview);
    // Each window's frames take its size, and the picture moves.
    QCOMPARE(remoteFrames.last().image.size(), video.size());
    QCOMPARE(previewFrames.last().image.size(), video.preview()->size());
    const VideoRenderer::Frame& a = remoteFrames.at(remoteFrames.size() - 2);
    const VideoRenderer::Frame& b = remoteFrames.last();
    QVERIFY(b.number > a.number);
    QVERIFY(a.image != b.image);
    // On an X server the frames reach the windows; elsewhere they are only
    // recorded.
    QCOMPARE(b.painted, isX11());
}

void TestVideoCall::engineStopsWhenTheCallEnds()
{
    CallBasePtr call(QStringLiteral("call-1"), QStringLiteral("sip:bob@demo.tavo"), true, true, {});
    // Zeros before any window make no painter.
    call.setVideoWindowIds(0, 0);
    QVERIFY(!call.videoRenderer());
    call.setCallState(CallBasePtr::InACall);
    call.setVideoWindowIds(0, 4242);
    QVERIFY(call.videoRenderer()->isRendering());
    call.setVideoWindowIds(0, 0);
    QVERIFY(!call.videoRenderer()->isRendering());
    call.setVideoWindowIds(0, 4242);
    QVERIFY(call.videoRenderer()->isRendering());
    call.setEnded(QStringLiteral("remote"));
    QVERIFY(!call.videoRenderer()->isRendering());
    // An ended call takes no windows any more.
    call.setVideoWindowIds(1, 2);
    QVERIFY(!call.videoRenderer()->isRendering());
}

void TestVideoCall::framesReadBackFromTheWindows()
{
    if (!isX11())
        QSKIP("runs in tst_video_call_x11 under Xvfb");
    VideoCall video;
    video.resize(320, 240);
    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video));
    video.setUpdatesEnabled(false);
    CallBasePtr call(QStringLiteral("call-1"), QStringLiteral("sip:bob@demo.tavo"), true, true, {});
    call.setCallState(CallBasePtr::InACall);
    call.setVideoWindowIds(quintptr(video.getPreviewWindowId().value<void*>()),
                           quintptr(video.getVideoWindowId().value<void*>()));
    VideoRenderer* renderer = call.videoRenderer();
    QTRY_VERIFY(renderer->frameCount() >= 2);
    QScreen* screen = video.screen();
    QVERIFY(screen);
    const QImage first = screen->grabWindow(video.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const int after = renderer->frameCount();
    QTRY_VERIFY(renderer->frameCount() >= after + 4);
    const QImage second = screen->grabWindow(video.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(first.size(), video.size());
    QVERIFY(first != second);
    // What the window shows is the engine's picture, not an empty window:
    // the frame's colours are there.
    QSet<QRgb> colours;
    for (int x = 0; x < second.width(); x += 8)
        colours.insert(second.pixel(x, second.height() / 3) & 0xffffff);
    QVERIFY2(colours.size() >= 4, qPrintable(QString::number(colours.size())));
    // The preview shows its own frames.
    const QImage preview = screen->grabWindow(video.preview()->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(preview.size(), QSize(96, 72));
    QVERIFY(preview.pixel(48, 10) != qRgb(0, 0, 0) || preview.pixel(10, 10) != qRgb(0, 0, 0));
}

QTEST_MAIN(TestVideoCall)
#include "tst_video_call.moc"
