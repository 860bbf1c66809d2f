// QtMultimedia stays out of the program's start: the program does not link
// it, registering the QML types does not load it, and without the media
// library in reach the history's players and video items say what is
// missing instead of playing. (tst_voice_mail_video loads the library.)

#include "libqml/items/voice_mail_video.h"
#include "libqml/qml_types.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/MediaEngine/LoadedMedia.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "log_capture.h"
#include "mapped_libraries.h"

#include <memory>

#ifndef TAVO_PROGRAM
#error TAVO_PROGRAM must name the program
#endif

using Hyl::Core::Logging::ApacheLogger;
using Vyx::MediaEngine::IMediaPlayer;
using Vyx::MediaEngine::LoadedMedia;

using TestSupport::mapped;

class TestMediaLoading : public QObject
{
    Q_OBJECT

private slots:
    void programDoesNotLinkMultimedia();
    void withoutTheLibraryNothingPlays_data();
    void withoutTheLibraryNothingPlays();
};

void TestMediaLoading::programDoesNotLinkMultimedia()
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(TAVO_PROGRAM)});
    QVERIFY(ldd.waitForFinished(30000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    QVERIFY2(libraries.contains("libQt5Quick"), libraries.constData());
    QVERIFY2(!libraries.contains("Multimedia"), libraries.constData());
    QVERIFY2(!libraries.contains("libpulse"), libraries.constData());
}

void TestMediaLoading::withoutTheLibraryNothingPlays_data()
{
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("voice") << QStringLiteral("audio/wav");
    QTest::newRow("video") << QStringLiteral("video/x-msvideo");
    QTest::newRow("no type") << QString();
    QTest::newRow("nonsense") << QStringLiteral("\x01/\xff");
}

void TestMediaLoading::withoutTheLibraryNothingPlays()
{
    QFETCH(QString, mimeType);
    QVERIFY(!mapped("libQt5Multimedia"));
    registerQmlTypes();
    QVERIFY(!mapped("libQt5Multimedia"));

    // The library is looked for once per run: the first row logs why it
    // is missing, the others find it missing still.
    static bool logged = false;
    TestSupport::LogCapture log;
    std::unique_ptr<IMediaPlayer> player(LoadedMedia::createPlayer(nullptr));
    QVERIFY(player);
    QCOMPARE(log.count(ApacheLogger::EError, QStringLiteral("Media players are not available: ")), logged ? 0 : 1);
    logged = true;
    QVERIFY(player->missing(mimeType).contains(QStringLiteral("vyxmedia")));
    QSignalSpy failed(player.get(), &IMediaPlayer::failed);
    player->load(QStringLiteral("/nonexistent/message.avi"));
    QCOMPARE(failed.count(), 1);
    player->play();
    QCOMPARE(player->status(), IMediaPlayer::NoMedia);
    QCOMPARE(player->position(), qint64(0));
    QVERIFY(!player->isSeekable());

    // The video item stays black: no surface, no full screen.
    QML::VoiceMailVideo item;
    QVERIFY(!item.video());
    QVERIFY(!item.fullScreenVideo());
    QSignalSpy exits(&item, &QML::VoiceMailVideo::exitFullScreen);
    item.enterFullScreen();
    item.videoSizeChanged(QSizeF(160, 120));
    QCOMPARE(item.aspectRatio(), 160.0 / 120.0);
    item.videoPlaybackEnded();
    QCOMPARE(item.aspectRatio(), -1.0);
    QCOMPARE(exits.count(), 0);
    QVERIFY(item.currentFrame().isNull());
    QVERIFY(!mapped("libQt5Multimedia"));
}

QTEST_MAIN(TestMediaLoading)
#include "tst_media_loading.moc"
