// Video calls over SIP against a real registrar (kamailio, started by the
// test on loopback). Each side's camera is the library's static picture of a
// plain colour; what the far side decodes and draws must be that colour: a
// video call both ways, video added to an audio call and removed again
// (either side), a video call answered without video, refused video
// requests and hostile window ids. Without an X server the pictures are
// recorded only (the windows are made-up ids); under Xvfb
// (tst_vyx_sip_video_x11) they are drawn into real native windows and read
// back from the screen.

#include "sip_parties.h"

#include <Vyx/Backend/Vocabulary/Media.h>
#include <Vyx/Sip/SipCore.h>
#include <Vyx/Sip/SipVideo.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>

using namespace SipTests;
using Vyx::Sip::SipVideo;

namespace {

// How far a decoded colour may be from the sent one (a JPEG, then VP8, of a
// plain picture), per channel.
constexpr int Tolerance = 48;
// A second of recording at the highest rate a call has (48 kHz, two
// channels of 16 bits).
constexpr qint64 RecordedSecond = 48000 * 2 * 2;

bool isX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool near(const QColor& seen, const QColor& expected)
{
    return qAbs(seen.red() - expected.red()) <= Tolerance && qAbs(seen.green() - expected.green()) <= Tolerance
           && qAbs(seen.blue() - expected.blue()) <= Tolerance;
}

// The colour in the middle of a picture (null: no picture).
QColor middleOf(const QImage& image)
{
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

QString describe(const QColor& colour)
{
    return colour.isValid() ? QStringLiteral("rgb(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue())
                            : QStringLiteral("nothing");
}

// The windows one side draws its call's video into.
struct Windows
{
    quintptr remote = 0;
    quintptr preview = 0;
    // Real windows under an X server; owned here.
    std::unique_ptr<QWindow> remoteWindow;
    std::unique_ptr<QWindow> previewWindow;
};

} // namespace

class TestSipVideo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_P.startOrSkip(); }
    void cleanup()
    {
        m_P.cleanup();
        m_Windows.clear();
    }

    void offersVideoAndTellsItsCameras()
    {
        m_P.openRegistered(*m_P.alice, QStringLiteral("alice"));
        SipCallsChannel* channel = m_P.alice->channel;
        QVERIFY(channel->carries(Vyx::Backend::Vocabulary::Media::Area));
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::SetVideo));
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::VideoWindows));
        // The media area's cameras are the library's, told once.
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->has(Vyx::Backend::Vocabulary::Media::Event::Cameras), StepMs);
        const QList<Event> told = m_P.alice->of(Vyx::Backend::Vocabulary::Media::Event::Cameras);
        QCOMPARE(told.size(), 1);
        QStringList names;
        for (const QVariant& camera : told.first().data.value(Vyx::Backend::Vocabulary::Media::Field::Cameras).toList())
            names << camera.toMap().value(Vyx::Backend::Vocabulary::Media::Field::Name).toString();
        QCOMPARE(names, channel->core()->cameras());
        QVERIFY(names.contains(QString::fromLatin1(SipVideo::StaticPictureCamera)));
        // With media from files the static picture captures, whatever camera
        // is asked for.
        QCOMPARE(channel->core()->camera(), QString::fromLatin1(SipVideo::StaticPictureCamera));
        QVERIFY(!channel->core()->setCamera(QStringLiteral("no such camera")));
        QVERIFY(!channel->core()->setCamera(QString(100000, QLatin1Char('c'))));
        QCOMPARE(channel->core()->camera(), QString::fromLatin1(SipVideo::StaticPictureCamera));
    }

    void videoBothWays_data()
    {
        QTest::addColumn<QColor>("aliceSends");
        QTest::addColumn<QColor>("bobSends");
        QTest::newRow("red and blue") << QColor(230, 20, 20) << QColor(20, 20, 230);
        QTest::newRow("green and yellow") << QColor(20, 200, 20) << QColor(230, 230, 20);
    }
    void videoBothWays()
    {
        QFETCH(QColor, aliceSends);
        QFETCH(QColor, bobSends);
        sendPictures(aliceSends, bobSends);
        m_P.registerBoth();
        QString outgoing;
        QString incoming;
        ringWithVideo(&outgoing, &incoming);
        if (QTest::currentTestFailed())
            return;
        // The caller offered video, and the windows are the back end's to
        // draw into.
        const Event offer = m_P.bob->of(CallsWords::Event::Incoming, incoming).first();
        QCOMPARE(offer.data.value(CallsWords::Field::Video).toBool(), true);
        QCOMPARE(offer.data.value(CallsWords::Field::VideoWindows).toBool(), true);
        const Event placed = m_P.alice->of(CallsWords::Event::Outgoing, outgoing).first();
        QCOMPARE(placed.data.value(CallsWords::Field::Video).toBool(), true);

        const Windows& aliceWindows = giveWindows(*m_P.alice, outgoing, QStringLiteral("alice"));
        const Windows& bobWindows = giveWindows(*m_P.bob, incoming, QStringLiteral("bob"));
        Parties::answer(*m_P.alice, outgoing, *m_P.bob, incoming);
        QVERIFY(!QTest::currentTestFailed());

        // Each side draws the other's camera, and its own in the preview.
        expectShown(*m_P.bob, bobWindows.remote, aliceSends);
        expectShown(*m_P.alice, aliceWindows.remote, bobSends);
        expectShown(*m_P.alice, aliceWindows.preview, aliceSends);
        expectShown(*m_P.bob, bobWindows.preview, bobSends);
        if (isX11()) {
            // The windows lie apart on the screen: each reads back what
            // was painted into it, the caller's as well as the callee's.
            expectOnScreen(bobWindows.remote, aliceSends);
            expectOnScreen(aliceWindows.remote, bobSends);
            expectOnScreen(aliceWindows.preview, aliceSends);
            expectOnScreen(bobWindows.preview, bobSends);
        }
        // Nothing changed the video on the way: no video event.
        QVERIFY(!m_P.alice->has(CallsWords::Event::Video));
        QVERIFY(!m_P.bob->has(CallsWords::Event::Video));
        QVERIFY(m_P.alice->channel->core()->hasVideo(outgoing));
        QVERIFY(m_P.bob->channel->core()->hasVideo(incoming));
        m_P.aliceHangsUp(outgoing, incoming);
    }

    void videoAddedAndRemovedInACall_data()
    {
        QTest::addColumn<bool>("aliceAsks");
        QTest::newRow("alice (the caller) adds and removes it") << true;
        QTest::newRow("bob (the callee) adds and removes it") << false;
    }
    void videoAddedAndRemovedInACall()
    {
        QFETCH(bool, aliceAsks);
        const QColor aliceSends(230, 20, 20);
        const QColor bobSends(20, 20, 230);
        sendPictures(aliceSends, bobSends);
        // Both play a tone: what each records grows while the call runs.
        m_P.alicePlaysTone(60);
        m_P.playFiles.insert(QStringLiteral("bob"), m_P.playFiles.value(QStringLiteral("alice")));
        QString outgoing;
        QString incoming;
        if (!m_P.callConnected(&outgoing, &incoming))
            return;
        Side& asker = aliceAsks ? *m_P.alice : *m_P.bob;
        Side& other = aliceAsks ? *m_P.bob : *m_P.alice;
        const QString asked = aliceAsks ? outgoing : incoming;
        const QString there = aliceAsks ? incoming : outgoing;
        const QColor otherSends = aliceAsks ? bobSends : aliceSends;
        const QColor askerSends = aliceAsks ? aliceSends : bobSends;
        QVERIFY(!asker.channel->core()->hasVideo(asked));
        const Windows& askerWindows = giveWindows(asker, asked, QStringLiteral("asker"));
        const Windows& otherWindows = giveWindows(other, there, QStringLiteral("other"));

        // Video is added: both sides hear of it, the far side as its
        // peer's doing, and each draws the other's camera.
        const Reply adding = asker.ask(CallsWords::Verb::SetVideo, asked, {{CallsWords::Field::On, true}});
        QVERIFY2(adding.success, qPrintable(adding.error));
        QTRY_VERIFY_WITH_TIMEOUT(asker.has(CallsWords::Event::Video, asked), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(other.has(CallsWords::Event::Video, there), StepMs);
        QCOMPARE(videoEvents(asker, asked), QStringList{QStringLiteral("on")});
        QCOMPARE(videoEvents(other, there), QStringList{QStringLiteral("on remote")});
        expectShown(other, otherWindows.remote, askerSends);
        expectShown(asker, askerWindows.remote, otherSends);
        if (isX11())
            expectOnScreen(otherWindows.remote, askerSends);
        // Video is not added twice.
        QVERIFY(!asker.ask(CallsWords::Verb::SetVideo, asked, {{CallsWords::Field::On, true}}).success);

        // And removed: the pictures stop on both sides.
        const Reply removing = asker.ask(CallsWords::Verb::SetVideo, asked, {{CallsWords::Field::On, false}});
        QVERIFY2(removing.success, qPrintable(removing.error));
        QTRY_COMPARE_WITH_TIMEOUT(videoEvents(asker, asked), (QStringList{"on", "off"}), StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(videoEvents(other, there), (QStringList{"on remote", "off remote"}), StepMs);
        QVERIFY(!asker.channel->core()->hasVideo(asked));
        QVERIFY(!other.channel->core()->hasVideo(there));
        // The call goes on without video: while a second of sound comes
        // (what the other side records grows), no new picture does.
        m_P.alice->channel->core()->video()->paint();
        m_P.bob->channel->core()->video()->paint();
        const int shown = other.channel->core()->video()->shown(otherWindows.remote).count;
        QVERIFY(asker.isActive(asked) && other.isActive(there));
        const QString heard = m_P.recordFiles.value(aliceAsks ? QStringLiteral("bob") : QStringLiteral("alice"));
        const qint64 from = QFileInfo(heard).size();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(heard).size() - from > RecordedSecond, StepMs);
        QCOMPARE(other.channel->core()->video()->shown(otherWindows.remote).count, shown);
        // Video is removed only once.
        QVERIFY(!asker.ask(CallsWords::Verb::SetVideo, asked, {{CallsWords::Field::On, false}}).success);
        m_P.aliceHangsUp(outgoing, incoming);
    }

    void aVideoCallAnsweredWithoutVideo()
    {
        sendPictures(QColor(230, 20, 20), QColor(20, 20, 230));
        m_P.registerBoth();
        QString outgoing;
        QString incoming;
        ringWithVideo(&outgoing, &incoming);
        if (QTest::currentTestFailed())
            return;
        const Windows& aliceWindows = giveWindows(*m_P.alice, outgoing, QStringLiteral("alice"));
        const Windows& bobWindows = giveWindows(*m_P.bob, incoming, QStringLiteral("bob"));
        const Reply answered = m_P.bob->ask(CallsWords::Verb::Answer, incoming, {{CallsWords::Field::Video, false}});
        QVERIFY2(answered.success, qPrintable(answered.error));
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->isActive(outgoing), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->isActive(incoming), StepMs);
        // The caller hears that the call has no video, by the callee's
        // choice; the callee, that its offer's video is gone by its own.
        QTRY_COMPARE_WITH_TIMEOUT(videoEvents(*m_P.alice, outgoing), QStringList{"off remote"}, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(videoEvents(*m_P.bob, incoming), QStringList{"off"}, StepMs);
        QVERIFY(!m_P.alice->channel->core()->hasVideo(outgoing));
        QVERIFY(!m_P.bob->channel->core()->hasVideo(incoming));
        QCOMPARE(m_P.bob->channel->core()->video()->shown(bobWindows.remote).count, 0);
        QCOMPARE(m_P.alice->channel->core()->video()->shown(aliceWindows.remote).count, 0);
        // The call carries video later when one side asks.
        const Reply adding = m_P.alice->ask(CallsWords::Verb::SetVideo, outgoing, {{CallsWords::Field::On, true}});
        QVERIFY2(adding.success, qPrintable(adding.error));
        expectShown(*m_P.bob, bobWindows.remote, QColor(230, 20, 20));
        m_P.aliceHangsUp(outgoing, incoming);
    }

    void refusesVideoRequestsItCannotDo_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("set-video of no call")
            << CallsWords::Verb::SetVideo << "sip-call-999" << QVariantMap{{"on", true}} << "no call";
        QTest::newRow("set-video of an empty id")
            << CallsWords::Verb::SetVideo << "" << QVariantMap{{"on", true}} << "no call";
        QTest::newRow("set-video of a hostile id") << CallsWords::Verb::SetVideo << QString(100000, QLatin1Char('x'))
                                                   << QVariantMap{{"on", true}} << "no call";
        QTest::newRow("video-windows of no call") << CallsWords::Verb::VideoWindows << "sip-call-999"
                                                  << QVariantMap{{"window", 5}, {"preview", 6}} << "no call";
        QTest::newRow("set-video of a call still ringing")
            << CallsWords::Verb::SetVideo << "ringing" << QVariantMap{{"on", true}} << "not active";
    }
    void refusesVideoRequestsItCannotDo()
    {
        QFETCH(QString, verb);
        QFETCH(QString, target);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, error);
        QString outgoing;
        QString incoming;
        if (!m_P.callRinging(&outgoing, &incoming))
            return;
        const Reply reply = m_P.alice->ask(verb, target == QLatin1String("ringing") ? outgoing : target, arguments);
        QVERIFY(!reply.success);
        QVERIFY2(reply.error.contains(error), qPrintable(reply.error));
        QVERIFY(reply.error.size() < 200);
        // The call rings on.
        QCOMPARE(m_P.alice->stateOf(outgoing), CallsWords::Value::Ringing);
        QVERIFY(!m_P.alice->has(CallsWords::Event::Ended));
    }

    void takesHostileWindowIdsAsNone_data()
    {
        QTest::addColumn<QVariant>("window");
        QTest::newRow("text") << QVariant(QStringLiteral("the window"));
        QTest::newRow("negative") << QVariant(-5);
        QTest::newRow("past 32 bits") << QVariant(qulonglong(1) << 40);
        QTest::newRow("a fraction") << QVariant(2.5);
        QTest::newRow("a list") << QVariant(QVariantList{1, 2});
        QTest::newRow("missing") << QVariant();
    }
    void takesHostileWindowIdsAsNone()
    {
        QFETCH(QVariant, window);
        sendPictures(QColor(230, 20, 20), QColor(20, 20, 230));
        m_P.registerBoth();
        QString outgoing;
        QString incoming;
        ringWithVideo(&outgoing, &incoming);
        if (QTest::currentTestFailed())
            return;
        QVariantMap arguments;
        if (window.isValid())
            arguments = {{CallsWords::Field::Window, window}, {CallsWords::Field::Preview, window}};
        const Reply given = m_P.bob->ask(CallsWords::Verb::VideoWindows, incoming, arguments);
        QVERIFY2(given.success, qPrintable(given.error));
        Parties::answer(*m_P.alice, outgoing, *m_P.bob, incoming);
        // The call runs with video, drawn nowhere; a window given later is
        // drawn into.
        QVERIFY(m_P.bob->channel->core()->hasVideo(incoming));
        const Windows& bobWindows = giveWindows(*m_P.bob, incoming, QStringLiteral("bob"));
        expectShown(*m_P.bob, bobWindows.remote, QColor(230, 20, 20));
        m_P.aliceHangsUp(outgoing, incoming);
    }

private:
    // Each side's camera shows a picture of one colour.
    void sendPictures(const QColor& alice, const QColor& bob)
    {
        for (const auto& [user, colour] : {std::pair<QString, QColor>{"alice", alice}, {"bob", bob}}) {
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(colour);
            const QString path = QDir::home().filePath(user + QStringLiteral("-camera.jpg"));
            QVERIFY(picture.save(path, "JPEG", 95));
            m_P.pictureFiles.insert(user, path);
        }
    }

    // Alice places a video call to bob; it rings.
    void ringWithVideo(QString* outgoing, QString* incoming)
    {
        const Reply placed = m_P.alice->ask(CallsWords::Verb::Place, QString(),
                                            {{CallsWords::Field::To, "bob"}, {CallsWords::Field::Video, true}});
        QVERIFY2(placed.success, qPrintable(placed.error));
        *outgoing = placed.data.value(CallsWords::Field::Call).toString();
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->has(CallsWords::Event::Incoming), StepMs);
        *incoming = m_P.bob->of(CallsWords::Event::Incoming).first().objectId;
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->stateOf(*outgoing), CallsWords::Value::Ringing, StepMs);
    }

    // Gives `side`'s call windows to draw into: real ones under an X
    // server, made-up ids elsewhere.
    const Windows& giveWindows(Side& side, const QString& call, const QString& name)
    {
        auto windows = std::make_unique<Windows>();
        if (isX11()) {
            windows->remoteWindow = std::make_unique<QWindow>();
            windows->remoteWindow->setGeometry(int(m_Windows.size()) * 340, 0, 320, 240);
            windows->remoteWindow->setTitle(name);
            windows->remoteWindow->show();
            windows->previewWindow = std::make_unique<QWindow>();
            windows->previewWindow->setGeometry(int(m_Windows.size()) * 340, 260, 96, 72);
            windows->previewWindow->show();
            [&] {
                QVERIFY(QTest::qWaitForWindowExposed(windows->remoteWindow.get()));
                QVERIFY(QTest::qWaitForWindowExposed(windows->previewWindow.get()));
            }();
            windows->remote = windows->remoteWindow->winId();
            windows->preview = windows->previewWindow->winId();
        } else {
            windows->remote = 1000 + 2 * quintptr(m_Windows.size());
            windows->preview = windows->remote + 1;
        }
        const Reply given = side.ask(CallsWords::Verb::VideoWindows, call,
                                     {{CallsWords::Field::Window, qulonglong(windows->remote)},
                                      {CallsWords::Field::Preview, qulonglong(windows->preview)}});
        [&] { QVERIFY2(given.success, qPrintable(given.error)); }();
        m_Windows.push_back(std::move(windows));
        return *m_Windows.back();
    }

    // `window` of `side` comes to show `colour` in its middle.
    static void expectShown(Side& side, quintptr window, const QColor& colour)
    {
        SipVideo* video = side.channel->core()->video();
        QVERIFY(video);
        const bool came = QTest::qWaitFor([&] { return near(middleOf(video->shown(window).image), colour); }, StepMs);
        QVERIFY2(came, qPrintable(QStringLiteral("window %1 shows %2 (%3 pictures), not %4")
                                      .arg(window)
                                      .arg(describe(middleOf(video->shown(window).image)))
                                      .arg(video->shown(window).count)
                                      .arg(describe(colour))));
        if (isX11())
            QVERIFY(video->shown(window).painted);
    }

    // The X window shows `colour` on the screen (read back from the server).
    static void expectOnScreen(quintptr window, const QColor& colour)
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        QColor seen;
        const bool came = QTest::qWaitFor(
            [&] {
                const QImage grabbed = screen->grabWindow(WId(window)).toImage();
                seen = middleOf(grabbed);
                return near(seen, colour);
            },
            StepMs);
        QVERIFY2(came, qPrintable(QStringLiteral("the screen shows %1, not %2").arg(describe(seen), describe(colour))));
    }

    // The video events of a call: "on"/"off", and " remote" when the far
    // side changed it.
    static QStringList videoEvents(const Side& side, const QString& call)
    {
        QStringList told;
        for (const Event& event : side.of(CallsWords::Event::Video, call))
            told << (event.data.value(CallsWords::Field::On).toBool() ? QStringLiteral("on") : QStringLiteral("off"))
                        + (event.data.value(CallsWords::Field::Remote).toBool() ? QStringLiteral(" remote")
                                                                                : QString());
        return told;
    }

    TestSupport::KamailioFixture m_Registrar;
    Parties m_P{&m_Registrar};
    std::vector<std::unique_ptr<Windows>> m_Windows;
};

QTEST_MAIN(TestSipVideo)
#include "tst_sip_video.moc"
