// A call's window through the call's life in the running program, alice
// (the program) calling bob (a second client signed in to the same embedded
// service): the Communication menu's video entry reads what the call has
// and adds or removes its video; the video's native windows leave the
// window's QML panes alone. An ended call's window shows how the call
// ended; a new call with the same person takes its place (one window per
// person), and the main window's Conversations menu lists each
// communication once. A call parked from the main window's Active strip
// leaves its window laid out again, with no band where the panel stood,
// and the window names the extension where the parked call waits. On a
// desktop, an audio or video call's window ended from either side is drawn
// on the screen as its panes draw it.

#include "application/application.h"
#include "application/program.h"
#include "Dialogs/message_window.h"
#include "Widgets/Custom/video_call.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "Widgets/Notifications/communication_notification.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/communicationswindow/notifications_widget.h"
#include <QQuickItem>

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQuickWidget>
#include <QScreen>
#include <QtTest>

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

using QML::CommunicationsWindow;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

class TestCallWindowStatesE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestCallWindowStatesE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    // The entries of a menu of the window's menu bar, opened with the mouse
    // and closed again with Escape (texts without "&" and key sequences).
    static QStringList barMenuEntries(QWidget* window, const QString& title)
    {
        QMenuBar* bar = TestSupport::menuBarOf(window);
        QMenu* menu = TestSupport::barMenu(bar, title);
        if (!menu)
            return {QStringLiteral("no menu ") + title};
        TestSupport::activate(window);
        const QPoint centre = bar->actionGeometry(menu->menuAction()).center();
        QTest::mouseMove(bar, centre);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, centre);
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return {title + QStringLiteral(" did not open")};
        QStringList out;
        for (const QString& entry : TestSupport::menuEntries(menu))
            out << entry.section(QLatin1Char('\t'), 0, 0);
        QTest::keyClick(menu, Qt::Key_Escape);
        (void)QTest::qWaitFor([menu] { return !menu->isVisible(); });
        return out;
    }

    static QString videoEntries(QWidget* window)
    {
        QStringList found;
        for (const QString& entry : barMenuEntries(window, QStringLiteral("Communication")))
            if (entry.contains(QLatin1String("Video")) && !entry.contains(QLatin1String("My Video")))
                found << entry;
        return found.join(QLatin1Char('|'));
    }

    // The QML panes of the window that were made native windows.
    static QStringList nativePanes(QWidget* window)
    {
        QStringList out;
        for (QQuickWidget* pane : window->findChildren<QQuickWidget*>())
            if (pane->testAttribute(Qt::WA_NativeWindow) || pane->internalWinId())
                out << pane->objectName();
        return out;
    }

    // How much of the pane `name` (in percent) the screen shows other than
    // the pane draws it: a native window over it differs in most of it.
    static int shownDiffering(CommunicationsWindow* window, const QString& name)
    {
        QQuickWidget* pane = window ? window->views()->pane(name) : nullptr;
        if (!pane || !pane->isVisible() || pane->width() < 10 || pane->height() < 10)
            return 100;
        const QImage drawn = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = pane->mapTo(window, QPoint(0, 0));
        const QImage shown = window->screen()
                                 ->grabWindow(window->winId(), at.x(), at.y(), pane->width(), pane->height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        if (shown.size() != drawn.size())
            return 100;
        qint64 differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qAbs(qGray(drawn.pixel(x, y)) - qGray(shown.pixel(x, y))) > 40)
                    ++differing;
        return int(100 * differing / (qint64(drawn.width()) * drawn.height()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        m_Scenario.reset();
        closeQuestions();
        QCOMPARE(signOutAfterBob(), QString());
    }

    // An audio call offers "Add Video", which adds it (bob's call gets
    // video too); then the entry reads "Remove Video" and removes it. When
    // bob adds or drops video himself, the entry follows as well.
    void videoEntryFollowsTheCallsVideo()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QPointer<CommunicationSession> bobSession(atBob);
        CommunicationSession* own = window->getSession();
        QVERIFY(own && own->getCall());
        QVERIFY(!own->getCall()->hasVideo());

        QCOMPARE(videoEntries(window), QStringLiteral("Add Video"));
        CHOOSE(TestSupport::menuBarOf(window), "Communication", "Add Video");
        QTRY_VERIFY(atBob->getCall()->hasVideo());
        QTRY_VERIFY(own->getCall()->hasVideo());
        QTRY_COMPARE(videoEntries(window), QStringLiteral("Remove Video"));

        CHOOSE(TestSupport::menuBarOf(window), "Communication", "Remove Video");
        QTRY_VERIFY(!atBob->getCall()->hasVideo());
        QTRY_VERIFY(!own->getCall()->hasVideo());
        QTRY_COMPARE(videoEntries(window), QStringLiteral("Add Video"));

        // The far side adds and drops video.
        atBob->getCall()->setVideo(true);
        QTRY_VERIFY(own->getCall()->hasVideo());
        QTRY_COMPARE(videoEntries(window), QStringLiteral("Remove Video"));
        atBob->getCall()->setVideo(false);
        QTRY_VERIFY(!own->getCall()->hasVideo());
        QTRY_COMPARE(videoEntries(window), QStringLiteral("Add Video"));

        atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
    }

    // The engine paints a video call into two native windows of the video
    // area; the window's QML panes stay alien (a native QQuickWidget shows
    // nothing and warns at every frame), during the video and after it.
    void videoLeavesThePanesAlien()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        CommunicationSession* own = window->getSession();
        QVERIFY(own && own->getCall());
        QVERIFY(!window->findChildren<QQuickWidget*>().isEmpty());
        QCOMPARE(nativePanes(window), QStringList());

        // Bob adds video: alice's call gets it and the engine its windows.
        atBob->getCall()->setVideo(true);
        QTRY_VERIFY(own->getCall()->hasVideo());
        QTRY_VERIFY(own->getCall()->getVideoWindowId() != 0);
        Widgets::Custom::VideoCall* video = window->views()->video();
        QVERIFY(video);
        QTRY_VERIFY(video->isVisible());
        QCOMPARE(own->getCall()->getVideoWindowId(), quintptr(video->getVideoWindowId().value<void*>()));
        QCOMPARE(nativePanes(window), QStringList());
        QVERIFY(!video->testAttribute(Qt::WA_NativeWindow));

        atBob->getCall()->setVideo(false);
        QTRY_VERIFY(!own->getCall()->hasVideo());
        QCOMPARE(nativePanes(window), QStringList());
        atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
    }

    // Bob hangs up: alice's window shows the ended call (its pane with bob,
    // "Call ended"), not an empty window. Communication > Add Video there
    // calls bob again in one window: the ended call's window gives way to
    // the new call's, and the main window's Conversations menu lists that
    // one communication once.
    void anEndedCallsWindowShowsItsEndAndGivesWayToTheNextCall()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> ended = callBob(&atBob);
        QVERIFY(ended);
        const QString party = ended->windowTitle2();
        atBob->endCall();
        QTRY_COMPARE(ended->stateText(), QStringLiteral("Call ended"));
        QTRY_VERIFY(ended->views()->pane(QStringLiteral("CallWidget"))->isVisible());
        QQuickWidget* callPane = ended->views()->pane(QStringLiteral("CallWidget"));
        QTRY_VERIFY(callPane->height() > 100 && callPane->width() > 100);
        QCOMPARE(ended->getSession()->getState(), 0u);
        QCOMPARE(commsWindows().size(), 1);
        QVERIFY(ended->isVisible());

        CHOOSE(TestSupport::menuBarOf(ended), "Communication", "Add Video");
        // The new call's window, alone: the ended one went with its session.
        QTRY_VERIFY(!ended);
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<CommunicationsWindow> next = commsWindows().first();
        QTRY_VERIFY(next->isVisible());
        CommunicationSession* calling = next->getSession();
        QVERIFY(calling && calling->getCall());
        QVERIFY(calling->getCall()->hasVideo());
        QTRY_COMPARE(next->stateText(), QStringLiteral("Calling..."));

        // One entry per communication in the Conversations menu.
        main->resize(qMax(main->width(), 600), main->height());
        QMenu* conversations = TestSupport::barMenu(TestSupport::menuBarOf(main), QStringLiteral("Conversations"));
        QVERIFY(conversations);
        QStringList listed;
        for (const QString& entry : barMenuEntries(main, QStringLiteral("Conversations")))
            if (entry.contains(QLatin1String("Bob Baker")))
                listed << entry;
        QCOMPARE(listed.size(), 1);
        QVERIFY2(!party.isEmpty() && listed.first().contains(QLatin1String("Bob Baker")), qPrintable(party));
        calling->endCall();
        QTRY_COMPARE(next->stateText(), QStringLiteral("Call ended"));
    }

    void anEndedCallsWindowIsDrawn_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("endedHere"); // by the window's end button, or by bob
        QTest::newRow("audio, ended here") << false << true;
        QTest::newRow("audio, bob hangs up") << false << false;
        QTest::newRow("video, ended here") << true << true;
        QTest::newRow("video, bob hangs up") << true << false;
    }

    // On a desktop: an audio or a video call ended from the window or by
    // bob leaves a window that shows the ended call (bob's pane, the
    // footer's "Disconnected"), drawn on the screen as its panes draw it:
    // not black under its menu bar, where a video's native windows were.
    void anEndedCallsWindowIsDrawn()
    {
        QFETCH(bool, video);
        QFETCH(bool, endedHere);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("what the screen shows: run on an X server (tst_e2e_call_window_states_x11)");
        QVERIFY(signInAlice());
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        QVERIFY(bob);
        QVERIFY(play(video ? QStringLiteral("call bob video\n") : QStringLiteral("call bob\n")));
        QTRY_COMPARE(commsWindows().size(), 1);
        Vyx::Controllers::CommsSessionController* comms = bob->commsSessionController();
        QTRY_VERIFY(!comms->getSessions().isEmpty());
        CommunicationSession* atBob = comms->getSessions().last();
        atBob->acceptCall();
        QPointer<CommunicationsWindow> window = commsWindows().first();
        QTRY_VERIFY(window && window->isVisible());
        QTRY_COMPARE(window->stateText(), QStringLiteral("In call"));
        CommunicationSession* own = window->getSession();
        QVERIFY(own && own->getCall());
        if (video) {
            QTRY_VERIFY(own->getCall()->hasVideo());
            QTRY_VERIFY(window->views()->video() && window->views()->video()->isVisible());
        }
        QVERIFY(TestSupport::activate(window));
        if (endedHere)
            QVERIFY(TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")),
                                           QStringLiteral("toolbarButton_call"))
                        .isEmpty());
        else
            atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
        QTRY_VERIFY(window->views()->pane(QStringLiteral("CallWidget"))->isVisible());
        QVERIFY(window->isVisible());
        // The video's windows went with the video.
        if (video)
            QTRY_VERIFY(!window->views()->video() || !window->views()->video()->isVisible());

        // The footer says how the call stands.
        QQuickItem* info
            = TestSupport::findItem(window->views()->pane(QStringLiteral("Footer")), QStringLiteral("footerCallInfo"));
        QVERIFY(info);
        QTRY_COMPARE(info->property("text").toString(), QStringLiteral("Disconnected"));
        QVERIFY(info->isVisible());

        // What the screen shows of the call's pane and of the footer is
        // what they draw: no black surface, no last frame of the video
        // over them, no picture left from the call.
        const auto differingShare = [&](const QString& name) { return shownDiffering(window, name); };
        // A black surface or the video's last picture over a pane differs
        // in most of it; a line of text a moment apart in little.
        for (const QString& name : {QStringLiteral("CallWidget"), QStringLiteral("Footer")})
            QTRY_VERIFY2_WITH_TIMEOUT(
                differingShare(name) < 25,
                qPrintable(
                    QStringLiteral("%1: %2 % of the pane differs on the screen").arg(name).arg(differingShare(name))),
                10000);
    }

    // On a desktop: while a video call goes on, its pictures stay in the
    // video's place, below the security bar and above the footer, which
    // show on the screen as they draw themselves; also after the window
    // was laid out again (a resize by the user).
    void aVideoCallKeepsToItsPlace_data()
    {
        QTest::addColumn<QSize>("resizeBy");
        QTest::newRow("as placed") << QSize();
        QTest::newRow("widened and taller") << QSize(120, 80);
    }

    void aVideoCallKeepsToItsPlace()
    {
        QFETCH(QSize, resizeBy);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("what the screen shows: run on an X server (tst_e2e_call_window_states_x11)");
        QVERIFY(signInAlice());
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        QVERIFY(bob);
        QVERIFY(play(QStringLiteral("call bob video\n")));
        QTRY_COMPARE(commsWindows().size(), 1);
        Vyx::Controllers::CommsSessionController* comms = bob->commsSessionController();
        QTRY_VERIFY(!comms->getSessions().isEmpty());
        comms->getSessions().last()->acceptCall();
        QPointer<CommunicationsWindow> window = commsWindows().first();
        QTRY_VERIFY(window && window->isVisible());
        QTRY_COMPARE(window->stateText(), QStringLiteral("In call"));
        QTRY_VERIFY(window->getSession()->getCall() && window->getSession()->getCall()->hasVideo());
        QTRY_VERIFY(window->views()->video() && window->views()->video()->isVisible());
        QTRY_VERIFY(window->views()->pane(QStringLiteral("SecurityBar"))->isVisible());
        if (resizeBy.isValid())
            window->resize(window->size() + resizeBy);
        for (const QString& name : {QStringLiteral("SecurityBar"), QStringLiteral("Footer")})
            QTRY_VERIFY2_WITH_TIMEOUT(shownDiffering(window, name) < 25,
                                      qPrintable(QStringLiteral("%1: %2 % of the pane differs on the screen")
                                                     .arg(name)
                                                     .arg(shownDiffering(window, name))),
                                      10000);
        // The video's own window lies where its widget is.
        Widgets::Custom::VideoCall* video = window->views()->video();
        QWidget* surface = video->findChild<QWidget*>(QStringLiteral("VideoSurface"));
        QVERIFY(surface && surface->windowHandle());
        QTRY_COMPARE(surface->windowHandle()->mapToGlobal(QPoint(0, 0)), video->mapToGlobal(QPoint(0, 0)));
        window->getSession()->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
    }

    // The P of the call's row in the main window's Active strip opens the
    // park panel in the call's window; its Park parks the call (bob waits
    // held), and the window, its panel gone, takes its former height again:
    // no band is left where the panel stood.
    void parkingFromTheActiveStripLeavesNoBand()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        const QString bobCall = atBob->getCall()->objectId();
        QQuickWidget* view = main->view();
        QQuickItem* list = TestSupport::findItem(view, QStringLiteral("activeCommsList"));
        QVERIFY(list);
        QQuickItem* row = nullptr;
        QTRY_VERIFY((row = TestSupport::findVisualChild(list, QStringLiteral("activeComm0"))));
        QQuickItem* park = nullptr;
        QTRY_VERIFY((park = TestSupport::findVisualChild(row, QStringLiteral("callButtonPark"))) && park->isVisible());
        const int before = window->height();
        QVERIFY(TestSupport::activate(main));
        const QPoint point = park->mapToScene(QPointF(park->width() / 2, park->height() / 2)).toPoint();
        QTest::mouseMove(view, point);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, point);
        auto* strip = window->findChild<QML::NotificationsWidget*>(QStringLiteral("NotificationsWidget"));
        QVERIFY(strip);
        QTRY_VERIFY(strip->isVisible());
        QTRY_VERIFY(TestSupport::findItem(strip, QStringLiteral("stripParkPanel"))->isVisible());
        QTRY_VERIFY(window->height() >= before + strip->height());
        QVERIFY(TestSupport::activate(window));
        PRESS(strip, "callParkButton");
        QTRY_VERIFY2(window->stateText().startsWith(QLatin1String("Call parked at ")), qPrintable(window->stateText()));
        QTRY_COMPARE(atBob->getCall()->getCallState(), CallBasePtr::OnHoldByPeer);
        const Vyx::Service::WorldObject* parked = service()->world().object(bobCall);
        QVERIFY(parked && !parked->data.value(QStringLiteral("parked")).toString().isEmpty());
        QTRY_VERIFY(!strip->isVisible());
        QTRY_VERIFY2(window->minimumHeight() <= before && window->height() <= before,
                     qPrintable(QStringLiteral("%1 high (at least %2), %3 before the panel")
                                    .arg(window->height())
                                    .arg(window->minimumHeight())
                                    .arg(before)));
        atBob->endCall();
    }

    // Parking from the Active strip's P: the call's window then names the
    // extension where the call waits, the one the service chose for the
    // user's own or the one typed, in its state line and in its footer,
    // not "Disconnected".
    void parkingShowsTheExtensionToRetrieveTheCall_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("own extension") << QString();
        QTest::newRow("typed extension") << QStringLiteral("4242");
        QTest::newRow("longest extension") << QStringLiteral("12345678901234567890");
    }

    void parkingShowsTheExtensionToRetrieveTheCall()
    {
        QFETCH(QString, typed);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        const Vyx::Service::WorldObject* own = service()->world().object(window->getSession()->getCall()->objectId());
        QVERIFY(own);
        const QString account = own->account;
        // The park codes on alice's account: those of earlier rows stay.
        const auto parkedCodes = [this, account] {
            return service()
                ->world()
                .account(account)
                .areas.value(QStringLiteral("calls"))
                .value(QStringLiteral("parked"))
                .toMap()
                .keys();
        };
        const QStringList before = parkedCodes();
        QQuickWidget* view = main->view();
        QQuickItem* list = TestSupport::findItem(view, QStringLiteral("activeCommsList"));
        QVERIFY(list);
        QQuickItem* row = nullptr;
        QTRY_VERIFY((row = TestSupport::findVisualChild(list, QStringLiteral("activeComm0"))));
        QQuickItem* park = nullptr;
        QTRY_VERIFY((park = TestSupport::findVisualChild(row, QStringLiteral("callButtonPark"))) && park->isVisible());
        QVERIFY(TestSupport::activate(main));
        const QPoint point = park->mapToScene(QPointF(park->width() / 2, park->height() / 2)).toPoint();
        QTest::mouseMove(view, point);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, point);
        auto* strip = window->findChild<QML::NotificationsWidget*>(QStringLiteral("NotificationsWidget"));
        QVERIFY(strip);
        QTRY_VERIFY(strip->isVisible());
        QTRY_VERIFY(TestSupport::findItem(strip, QStringLiteral("stripParkPanel"))->isVisible());
        QVERIFY(TestSupport::activate(window));
        if (!typed.isEmpty()) {
            PRESS(strip, "callParkTypedExtension");
            TYPE_INTO(strip, "callParkExtensionField", typed);
        }
        PRESS(strip, "callParkButton");
        QTRY_COMPARE(atBob->getCall()->getCallState(), CallBasePtr::OnHoldByPeer);
        QStringList codes = parkedCodes();
        for (const QString& earlier : before)
            codes.removeAll(earlier);
        QCOMPARE(codes.size(), 1);
        const QString code = codes.first();
        if (!typed.isEmpty())
            QCOMPARE(code, typed);
        const QString expected = QStringLiteral("Call parked at %1").arg(code);
        QTRY_COMPARE(window->stateText(), expected);
        QQuickItem* footer
            = TestSupport::findItem(window->views()->pane(QStringLiteral("Footer")), QStringLiteral("footerCallInfo"));
        QVERIFY(footer);
        QTRY_COMPARE(footer->property("text").toString(), expected);
        atBob->endCall();
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestCallWindowStatesE2E>(argc, argv);
}

#include "tst_e2e_call_window_states.moc"
