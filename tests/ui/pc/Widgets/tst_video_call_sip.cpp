// A video call over SIP shown in the video area of a call, as the
// communications window shows it: two sessions of a server without calls
// register with a real registrar (kamailio, started by the test), one calls
// the other with video through its controller, and each call is given its
// window's video area (VideoCall) the way the window's call helper gives it.
// The SIP library's pictures (each side's camera is a static picture of its
// own colour) are drawn into the area's native surface and preview, beside a
// QML view that stays alien; under Xvfb (tst_video_call_sip_x11) they are
// read back from the screen, also after the area moved and after video was
// removed and added again.

#include "Widgets/Custom/video_call.h"

#include "fake_back_end.h"
#include "kamailio_fixture.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Settings.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWidget>
#include <QScreen>
#include <QtTest>

using Vyx::MediaEngine::CallBasePtr;
using Vyx::Sessions::SubSession;
using Widgets::Custom::VideoCall;

namespace {

constexpr int StepMs = 15000;

// Qt's warnings that a QML view became a native child (its view then stops
// drawing), counted while the test runs.
int g_NativeChildWarnings = 0;
QtMessageHandler g_Previous = nullptr;

void countNativeChildWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("native child widget")))
        ++g_NativeChildWarnings;
    if (g_Previous)
        g_Previous(type, context, message);
}
// How far a shown colour may be from the sent one (JPEG, then VP8), per
// channel.
constexpr int Tolerance = 48;

bool isX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool near(const QColor& seen, const QColor& expected)
{
    return qAbs(seen.red() - expected.red()) <= Tolerance && qAbs(seen.green() - expected.green()) <= Tolerance
           && qAbs(seen.blue() - expected.blue()) <= Tolerance;
}

// A window like the communications window: a QML pane beside the call's
// video area.
struct CallWindow
{
    CallWindow()
    {
        window.resize(760, 400);
        quick = new QQuickWidget(&window);
        quick->setResizeMode(QQuickWidget::SizeRootObjectToView);
        quick->setGeometry(0, 0, 200, 400);
        holder = new QWidget(&window);
        holder->setGeometry(200, 0, 560, 400);
        video = new VideoCall(holder);
        video->setGeometry(0, 0, 320, 240);
        window.show();
    }
    // What the screen shows in the middle of `widget`.
    QColor shownIn(QWidget* widget) const
    {
        const QPoint at = widget->mapTo(const_cast<QWidget*>(&window), widget->rect().center());
        return window.screen()->grabWindow(window.winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    }

    QWidget window;
    QQuickWidget* quick = nullptr;
    QWidget* holder = nullptr;
    VideoCall* video = nullptr;
};

} // namespace

class TestVideoCallSip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { g_Previous = qInstallMessageHandler(countNativeChildWarnings); }
    void cleanupTestCase() { qInstallMessageHandler(g_Previous); }

    void aSipVideoCallIsShownInTheVideoArea()
    {
        TestSupport::KamailioFixture registrar;
        registrar.setUsers(
            {{QStringLiteral("alice"), QStringLiteral("secret")}, {QStringLiteral("bob"), QStringLiteral("secret")}});
        QString why;
        if (!registrar.start(&why))
            QSKIP(qPrintable(why));
        {
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("sip/registrar"), registrar.host());
            application.setValue(QStringLiteral("sip/port"), registrar.port());
        }
        qputenv("TAVO_SIP_MEDIA_FILES", "1");
        const QColor aliceSends(230, 20, 20);
        const QColor bobSends(20, 20, 230);
        TestSupport::FakeBackEnd aliceBackEnd;
        TestSupport::FakeBackEnd bobBackEnd;
        for (TestSupport::FakeBackEnd* backEnd : {&aliceBackEnd, &bobBackEnd})
            backEnd->carried
                = QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
        Vyx::Client aliceClient(nullptr, nullptr, QString(), &aliceBackEnd);
        Vyx::Client bobClient(nullptr, nullptr, QString(), &bobBackEnd);
        // Each session's SIP account takes the camera picture named when it
        // opens.
        usePicture(QStringLiteral("alice"), aliceSends);
        QVERIFY(
            aliceClient.signin(TestSupport::credentialsFor(QStringLiteral("alice@tavo.test"), QStringLiteral("secret")),
                               nullptr, QString(), nullptr));
        QTRY_VERIFY(aliceClient.currentSession() && aliceClient.currentSession()->commsSessionController());
        usePicture(QStringLiteral("bob"), bobSends);
        QVERIFY(bobClient.signin(TestSupport::credentialsFor(QStringLiteral("bob@tavo.test"), QStringLiteral("secret")),
                                 nullptr, QString(), nullptr));
        QTRY_VERIFY(bobClient.currentSession() && bobClient.currentSession()->commsSessionController());
        Vyx::Sessions::SessionManagerBase* alice = aliceClient.currentSession();
        Vyx::Sessions::SessionManagerBase* bob = bobClient.currentSession();
        QTRY_COMPARE_WITH_TIMEOUT(int(alice->sipSession()->getState()), int(SubSession::Connected), StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(int(bob->sipSession()->getState()), int(SubSession::Connected), StepMs);

        const auto callOf = [](Vyx::Sessions::SessionManagerBase* session) {
            for (Vyx::Controllers::CommunicationSession* one : session->commsSessionController()->getSessions())
                if (one->getCall())
                    return one->getCall();
            return Vyx::MediaEngine::Call();
        };
        alice->commsSessionController()->createCall(QStringLiteral("bob@tavo.test"), true);
        QTRY_VERIFY_WITH_TIMEOUT(callOf(bob) && callOf(bob)->getCallState() == CallBasePtr::Incoming, StepMs);
        const Vyx::MediaEngine::Call outgoing = callOf(alice);
        const Vyx::MediaEngine::Call incoming = callOf(bob);
        QVERIFY(outgoing->hasVideo() && incoming->hasVideo());

        CallWindow aliceWindow;
        CallWindow bobWindow;
        // Apart on the screen: what is read back from either window is its
        // own, not the other's laid over it.
        aliceWindow.window.move(0, 0);
        bobWindow.window.move(0, 420);
        QVERIFY(QTest::qWaitForWindowExposed(&aliceWindow.window));
        QVERIFY(QTest::qWaitForWindowExposed(&bobWindow.window));
        if (isX11())
            QTRY_VERIFY(!aliceWindow.window.frameGeometry().intersects(bobWindow.window.frameGeometry()));
        // As the window's call helper does: the area's surfaces go to the
        // call, and the area paints nothing of its own over them.
        for (auto [window, call] :
             {std::pair<CallWindow*, CallBasePtr*>{&aliceWindow, outgoing.get()}, {&bobWindow, incoming.get()}}) {
            call->setVideoWindowIds(quintptr(window->video->getPreviewWindowId().value<void*>()),
                                    quintptr(window->video->getVideoWindowId().value<void*>()));
            window->video->setUpdatesEnabled(false);
        }
        incoming->accept();
        QTRY_COMPARE_WITH_TIMEOUT(incoming->getCallState(), CallBasePtr::InACall, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(outgoing->getCallState(), CallBasePtr::InACall, StepMs);
        QVERIFY(outgoing->hasVideo() && incoming->hasVideo());
        // Only the area's surface and preview are native: the QML view and
        // the widgets around the area stay alien.
        for (CallWindow* window : {&aliceWindow, &bobWindow})
            for (QWidget* alien :
                 {static_cast<QWidget*>(window->quick), window->holder, static_cast<QWidget*>(window->video)})
                QVERIFY2(!alien->testAttribute(Qt::WA_NativeWindow), qPrintable(alien->metaObject()->className()));
        QCOMPARE(g_NativeChildWarnings, 0);
        if (!isX11())
            return;

        // Each area shows the far side's camera, its preview the own one.
        QTRY_VERIFY_WITH_TIMEOUT(near(bobWindow.shownIn(bobWindow.video->surface()), aliceSends), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(near(aliceWindow.shownIn(aliceWindow.video->surface()), bobSends), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(near(aliceWindow.shownIn(aliceWindow.video->preview()), aliceSends), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(near(bobWindow.shownIn(bobWindow.video->preview()), bobSends), StepMs);

        // The area moves (a bar shown above it): the pictures go with it.
        bobWindow.video->move(40, 60);
        QTRY_VERIFY_WITH_TIMEOUT(near(bobWindow.shownIn(bobWindow.video->surface()), aliceSends), StepMs);

        // Video removed and added again by the caller: the area shows the
        // far side again.
        outgoing->setVideo(false);
        QTRY_VERIFY_WITH_TIMEOUT(!incoming->hasVideo() && !outgoing->hasVideo(), StepMs);
        outgoing->setVideo(true);
        QTRY_VERIFY_WITH_TIMEOUT(incoming->hasVideo() && outgoing->hasVideo(), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(near(bobWindow.shownIn(bobWindow.video->surface()), aliceSends), StepMs);

        QCOMPARE(g_NativeChildWarnings, 0);
        incoming->close();
        QTRY_COMPARE_WITH_TIMEOUT(outgoing->getCallState(), CallBasePtr::NotInACall, StepMs);
        qunsetenv("TAVO_SIP_PICTURE_FILE");
    }

private:
    static void usePicture(const QString& user, const QColor& colour)
    {
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = QDir::home().filePath(user + QStringLiteral("-camera.jpg"));
        QVERIFY(picture.save(path, "JPEG", 95));
        qputenv("TAVO_SIP_PICTURE_FILE", path.toUtf8());
    }
};

QTEST_MAIN(TestVideoCallSip)
#include "tst_video_call_sip.moc"
