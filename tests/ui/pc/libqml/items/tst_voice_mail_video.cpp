// The video of a video message: VoiceMailVideo's aspect ratio (-1 without a
// size), the frames the multimedia back end paints into its surface, the
// full-screen widget's keys and double click, and the end of playback that
// leaves full screen. The surface, the widget and the player come from the
// media library, loaded from the build folder as the program loads it.
#include "libqml/items/voice_mail_video.h"

#include <Vyx/MediaEngine/LoadedMedia.h>
#include <Vyx/Service/Clips.h>

#include <QCoreApplication>

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

// initTestCase runs before the other slots and loads the media module that all of them use.
class TestVoiceMailVideo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aspectRatioFollowsTheSize_data();
    void aspectRatioFollowsTheSize();
    void framesOfAVideoMessageArePainted();
    void fullScreenKeys_data();
    void fullScreenKeys();
    void doubleClickLeavesFullScreen();
    void playbackEndLeavesFullScreen();
    void theItemOwnsItsFullScreenWidget();
};

namespace {

// Whether this process has a library whose file name contains `name` mapped.
bool mapped(const QByteArray& name)
{
    // Reads the Linux per-process map of mapped files, so this check only works on Linux.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

QWidget* fullScreenWidget(const QML::VoiceMailVideo& item)
{
    // A QWidget named FullScreenVideo is returned; anything else gives null, so the slots fail on
    // QVERIFY(widget).
    auto* widget = qobject_cast<QWidget*>(item.fullScreenVideo());
    return widget && widget->objectName() == QLatin1String("FullScreenVideo") ? widget : nullptr;
}

} // namespace

void TestVoiceMailVideo::initTestCase()
{
    // QtMultimedia comes with the library, not before.
    QVERIFY(!mapped("libQt5Multimedia"));
    // The media module's folder comes from a build-time macro and must be on the library path
    // before module() loads it.
    QCoreApplication::addLibraryPath(QStringLiteral(VYX_MEDIA_MODULE_FOLDER));
    QVERIFY(Vyx::MediaEngine::LoadedMedia::module());
    // Multimedia is mapped only after module(), so loading the module is what pulls it in.
    QVERIFY(mapped("libQt5Multimedia"));
}

void TestVoiceMailVideo::aspectRatioFollowsTheSize_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("ratio");
    QTest::newRow("160 x 120") << QSizeF(160, 120) << 160.0 / 120.0;
    QTest::newRow("portrait") << QSizeF(90, 160) << 90.0 / 160.0;
    // No size, a zero height and negative sides all give -1 instead of a ratio.
    QTest::newRow("no size") << QSizeF() << -1.0;
    QTest::newRow("zero height") << QSizeF(160, 0) << -1.0;
    QTest::newRow("negative") << QSizeF(-160, -120) << -1.0;
}

void TestVoiceMailVideo::aspectRatioFollowsTheSize()
{
    QFETCH(QSizeF, size);
    QFETCH(double, ratio);
    QML::VoiceMailVideo item;
    // Before any size is known the ratio is -1.
    QCOMPARE(item.aspectRatio(), -1.0);
    QSignalSpy changed(&item, &QML::VoiceMailVideo::aspectRatioChanged);
    item.videoSizeChanged(size);
    QCOMPARE(item.aspectRatio(), ratio);
    // Told every time, even when it stays.
    item.videoSizeChanged(size);
    // Two calls give two signals even though the ratio did not change.
    QCOMPARE(changed.count(), 2);
    // The signal's first argument carries the new ratio.
    QCOMPARE(changed.last().first().toDouble(), ratio);
}

void TestVoiceMailVideo::framesOfAVideoMessageArePainted()
{
    // The temporary folder and the clip in it are removed when the slot ends.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("message.avi"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Vyx::Service::Clips::video(2));
    file.close();
    QML::VoiceMailVideo item;
    QVERIFY(item.video());
    // The unique_ptr owns the player; declared after the item, it is destroyed before the item.
    std::unique_ptr<Vyx::MediaEngine::IMediaPlayer> made(Vyx::MediaEngine::LoadedMedia::createPlayer(nullptr));
    Vyx::MediaEngine::IMediaPlayer& player = *made;
    // missing() is empty when the AVI type can be played; otherwise its text becomes the failure
    // message.
    QVERIFY2(player.missing(QStringLiteral("video/x-msvideo")).isEmpty(),
             qPrintable(player.missing(QStringLiteral("video/x-msvideo"))));
    player.setVideoOutput(item.video());
    player.load(path);
    player.play();
    // The clip is 160 x 120.
    QTRY_COMPARE_WITH_TIMEOUT(item.aspectRatio(), 160.0 / 120.0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!item.currentFrame().isNull(), 10000);
    QCOMPARE(item.currentFrame().size(), QSize(160, 120));
    // Grey with a blue bar.
    const QImage frame = item.currentFrame().convertToFormat(QImage::Format_RGB32);
    bool blue = false;
    // Scans row 60, the middle of 120 rows, for a pixel with blue above 0xc0 and red below 0x40,
    // and stops at the first one.
    for (int x = 0; x < frame.width() && !blue; ++x)
        blue = qBlue(frame.pixel(x, 60)) > 0xc0 && qRed(frame.pixel(x, 60)) < 0x40;
    QVERIFY(blue);
    player.stop();
    // Detaches the item's surface from the player before the player and the item are destroyed.
    player.setVideoOutput(nullptr);
}

void TestVoiceMailVideo::fullScreenKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("space");
    QTest::addColumn<bool>("leaves");
    // space means spacePressed is expected once; leaves means exitFullScreen once and a hidden
    // widget.
    QTest::newRow("Space plays or pauses") << int(Qt::Key_Space) << true << false;
    QTest::newRow("Escape leaves") << int(Qt::Key_Escape) << false << true;
    QTest::newRow("F11 leaves") << int(Qt::Key_F11) << false << true;
    QTest::newRow("Return does nothing") << int(Qt::Key_Return) << false << false;
    QTest::newRow("a letter does nothing") << int(Qt::Key_A) << false << false;
}

void TestVoiceMailVideo::fullScreenKeys()
{
    QFETCH(int, key);
    QFETCH(bool, space);
    QFETCH(bool, leaves);
    QML::VoiceMailVideo item;
    QWidget* widget = fullScreenWidget(item);
    QVERIFY(widget);
    QSignalSpy spaces(&item, &QML::VoiceMailVideo::spacePressed);
    QSignalSpy exits(&item, &QML::VoiceMailVideo::exitFullScreen);
    item.enterFullScreen();
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isFullScreen());
    // The key goes straight to the full-screen widget.
    QTest::keyClick(widget, Qt::Key(key));
    QCOMPARE(spaces.count(), space ? 1 : 0);
    QCOMPARE(exits.count(), leaves ? 1 : 0);
    // A key that leaves hides the widget; any other key keeps it shown.
    QCOMPARE(widget->isVisible(), !leaves);
}

void TestVoiceMailVideo::doubleClickLeavesFullScreen()
{
    QML::VoiceMailVideo item;
    QWidget* widget = fullScreenWidget(item);
    QVERIFY(widget);
    QSignalSpy exits(&item, &QML::VoiceMailVideo::exitFullScreen);
    item.enterFullScreen();
    // Double-clicks in the middle of the widget.
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    QCOMPARE(exits.count(), 1);
    QVERIFY(!widget->isVisible());
}

void TestVoiceMailVideo::playbackEndLeavesFullScreen()
{
    QML::VoiceMailVideo item;
    QWidget* widget = fullScreenWidget(item);
    QVERIFY(widget);
    item.videoSizeChanged(QSizeF(160, 120));
    QSignalSpy exits(&item, &QML::VoiceMailVideo::exitFullScreen);
    QSignalSpy ratio(&item, &QML::VoiceMailVideo::aspectRatioChanged);
    // Not in full screen: only the ratio goes.
    item.videoPlaybackEnded();
    // The end of playback outside full screen emits no exit, but it resets the ratio to -1 and
    // says so once.
    QCOMPARE(exits.count(), 0);
    QCOMPARE(item.aspectRatio(), -1.0);
    QCOMPARE(ratio.count(), 1);
    // The size is set again and full screen entered, so the second end is seen in full screen.
    item.videoSizeChanged(QSizeF(160, 120));
    item.enterFullScreen();
    item.videoPlaybackEnded();
    QCOMPARE(exits.count(), 1);
    QVERIFY(!widget->isVisible());
    QCOMPARE(item.aspectRatio(), -1.0);
}

void TestVoiceMailVideo::theItemOwnsItsFullScreenWidget()
{
    auto* item = new QML::VoiceMailVideo;
    QPointer<QObject> widget = item->fullScreenVideo();
    QVERIFY(widget);
    // The widget has no parent widget and is a window of its own.
    QVERIFY(!qobject_cast<QWidget*>(widget.data())->parentWidget());
    delete item;
    // The QPointer becomes null, so deleting the item deletes the widget too, parent or not.
    QVERIFY(!widget);
}

QTEST_MAIN(TestVoiceMailVideo)
#include "tst_voice_mail_video.moc"
