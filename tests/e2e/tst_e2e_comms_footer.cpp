// The communications window's footer, call pane, warning banner and security
// bar in the running program, in a call from alice (the program) to bob (a
// second client signed in to the same embedded service), pressed as a
// person presses them: the toolbar's call button hangs up and stays
// disabled for two seconds (a driven clock); the video button adds and
// removes video and bob's call follows; the chat button opens the chat;
// mute, dial pad (with its 250 ms guard) and options act; the security
// bar's arrow picks a class that bob's call carries; an offline party
// shows the banner.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/communicationswindow/communication_window_dialpad.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/window/qml_view.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

#include "demo_credentials.h"
#include "driven_clock.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

using QML::CommunicationsWindow;
using TestSupport::DrivenClock;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

class TestCommsFooterE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestCommsFooterE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    static QQuickItem* footerItem(CommunicationsWindow* window, const char* name)
    {
        return TestSupport::findItem(window->views()->pane(QStringLiteral("Footer")), QString::fromLatin1(name));
    }

    // The badge of the footer's chat button.
    static QQuickItem* chatBadge(CommunicationsWindow* window)
    {
        QQuickItem* chatButton = footerItem(window, "toolbarButton_chat");
        return chatButton ? chatButton->findChild<QQuickItem*>(QStringLiteral("chatBadge")) : nullptr;
    }

    // Bob writes twice into alice's chat while it is put away: the window
    // counts both, the chat button's badge shows "2", the chat stays away.
    void bobWritesTwiceWhileTheChatIsAway(CommunicationsWindow* window, CommunicationSession* atBob, QQuickItem* badge)
    {
        CommunicationSession* session = window->getSession();
        atBob->setChatActive(true);
        QVERIFY(atBob->getChat());
        atBob->getChat()->sendMessage(QStringLiteral("one"));
        QTRY_COMPARE(window->newMessageCount(), 1);
        atBob->getChat()->sendMessage(QStringLiteral("two"));
        QTRY_COMPARE(window->newMessageCount(), 2);
        QVERIFY(serviceIdle());
        QVERIFY(!session->chatActive());
        QTRY_VERIFY(badge->isVisible());
        QCOMPARE(badge->property("text").toString(), QStringLiteral("2"));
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
        QCOMPARE(signOutAfterBob(), QString());
    }

    // The call button ends the call, then refuses clicks for 2000 ms, so that
    // a second click meant for the ending call places no new one.
    void callButtonHangsUpAndWaitsTwoSeconds()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QPointer<CommunicationSession> bobSession(atBob);
        QQuickItem* call = footerItem(window, "toolbarButton_call");
        QVERIFY(call);
        QVERIFY(call->property("active").toBool());
        QVERIFY(call->isEnabled());
        DrivenClock clock(window->views()->pane(QStringLiteral("Footer"))->engine());
        PRESS(window->views()->pane(QStringLiteral("Footer")), "toolbarButton_call");
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
        QTRY_VERIFY(!bobSession || !bobSession->getCall()
                    || bobSession->getCall()->getCallState() == CallBasePtr::NotInACall);
        QVERIFY(!call->property("active").toBool());
        QVERIFY(!call->isEnabled());
        // The clock moves in frames of 10 ms; a timer started between frames
        // joins the next one.
        const int guardMs = 2000;
        clock.advanceBy(guardMs - 20);
        QVERIFY(!call->isEnabled());
        clock.advanceBy(40);
        QVERIFY(call->isEnabled());
        QVERIFY(window->close());
        QTRY_VERIFY(window.isNull());
    }

    // The video button adds video to the audio call and takes it away; bob's
    // call follows each time.
    void videoButtonAddsAndRemovesVideo()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        CallBasePtr* alice = window->getSession()->getCall().get();
        CallBasePtr* bob = atBob->getCall().get();
        QCOMPARE(alice->getType(), int(CallBasePtr::Audio));
        QSignalSpy bobVideo(atBob, &CommunicationSession::videoStateChanged);
        QQuickItem* video = footerItem(window, "toolbarButton_videocall");
        QVERIFY(video);
        QVERIFY(!video->property("active").toBool());
        PRESS(window->views()->pane(QStringLiteral("Footer")), "toolbarButton_videocall");
        QTRY_COMPARE(alice->getType(), int(CallBasePtr::Video));
        QTRY_COMPARE(bob->getType(), int(CallBasePtr::Video));
        QTRY_VERIFY(video->property("active").toBool());
        PRESS(window->views()->pane(QStringLiteral("Footer")), "toolbarButton_videocall");
        QTRY_COMPARE(alice->getType(), int(CallBasePtr::Audio));
        QTRY_COMPARE(bob->getType(), int(CallBasePtr::Audio));
        QTRY_VERIFY(!video->property("active").toBool());
        QCOMPARE(bobVideo.size(), 2);
        atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
    }

    // The chat button opens the session's chat beside the call, and closes it.
    void chatButtonOpensTheChat()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        CommunicationSession* session = window->getSession();
        QVERIFY(!session->chatActive());
        QQuickItem* chat = footerItem(window, "toolbarButton_chat");
        QVERIFY(chat);
        QVERIFY(!chat->property("active").toBool());
        PRESS(window->views()->pane(QStringLiteral("Footer")), "toolbarButton_chat");
        QTRY_VERIFY(session->chatActive());
        QTRY_VERIFY(window->views()->pane(QStringLiteral("ChatWidget"))->isVisible());
        QVERIFY(chat->property("active").toBool());
        PRESS(window->views()->pane(QStringLiteral("Footer")), "toolbarButton_chat");
        QTRY_VERIFY(!session->chatActive());
        QCOMPARE(window->stateText(), QStringLiteral("In call"));
        atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
    }

    // In a call, the chat button closes the chat without ending it: bob's
    // messages then count on the button's badge, and the button opens the
    // chat again with them. A chat left closed ends with the call.
    void chatButtonCountsWhileTheChatIsClosed()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        CommunicationSession* session = window->getSession();
        QQuickWidget* footer = window->views()->pane(QStringLiteral("Footer"));
        QQuickItem* badge = chatBadge(window);
        QVERIFY(badge);
        PRESS(footer, "toolbarButton_chat");
        QTRY_VERIFY(session->chatActive());
        PRESS(footer, "toolbarButton_chat");
        QTRY_VERIFY(!session->chatActive());
        QTRY_VERIFY(!window->views()->pane(QStringLiteral("ChatWidget"))->isVisible());

        bobWritesTwiceWhileTheChatIsAway(window, atBob, badge);
        if (QTest::currentTestFailed())
            return;

        PRESS(footer, "toolbarButton_chat");
        QTRY_VERIFY(session->chatActive());
        QCOMPARE(window->newMessageCount(), 0);
        QTRY_VERIFY(!badge->isVisible());
        QTRY_VERIFY(window->views()->pane(QStringLiteral("ChatWidget"))->isVisible());
        QCOMPARE(session->getChat()->getLastMessage(), QStringLiteral("two"));

        // Closed again, the chat ends with the call.
        PRESS(footer, "toolbarButton_chat");
        QTRY_VERIFY(!session->chatActive());
        QPointer<CommunicationSession> guard(session);
        atBob->endCall();
        QTRY_VERIFY(!guard || !(guard->getState() & CommunicationSession::ChatMedia));
    }

    // In a video conference the chat sits under the participants with its
    // header: the header folds the chat away without ending it; bob's
    // messages then count on the chat button, and opening the chat again
    // shows them and clears the count.
    void foldedChatCountsOnTheChatButton()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        CommunicationSession* session = window->getSession();
        session->addParticipants(QStringLiteral("6"), QString());
        QTRY_VERIFY(session->isGroup());
        QQuickWidget* footer = window->views()->pane(QStringLiteral("Footer"));
        PRESS(footer, "toolbarButton_videocall");
        QTRY_COMPARE(session->getCall()->getType(), int(CallBasePtr::Video));
        PRESS(footer, "toolbarButton_chat");
        QTRY_VERIFY(session->chatActive());
        QML::View* header = window->views()->pane(QStringLiteral("ChatHeader"));
        QVERIFY(header);
        QTRY_VERIFY(header->isVisible());
        QQuickItem* badge = chatBadge(window);
        QVERIFY(badge);

        PRESS(header, "chatHeaderButton");
        QTRY_VERIFY(!session->chatActive());
        QVERIFY(session->getState() & CommunicationSession::ChatMedia);
        QVERIFY(!badge->isVisible());
        bobWritesTwiceWhileTheChatIsAway(window, atBob, badge);
        if (QTest::currentTestFailed())
            return;

        PRESS(header, "chatHeaderButton");
        QTRY_VERIFY(session->chatActive());
        QCOMPARE(window->newMessageCount(), 0);
        QTRY_VERIFY(!badge->isVisible());
        QCOMPARE(session->getChat()->getLastMessage(), QStringLiteral("two"));
        // Bob leaves the conference; the chat stays.
        atBob->endCall();
        QTRY_VERIFY(!session->callActive());
        QTRY_COMPARE(window->stateText(), QStringLiteral("Chat"));
    }

    // Mute reaches bob; the dial pad opens and closes, and a click within
    // 250 ms of its opening is only dismissed; Options opens the menu.
    void muteDialpadAndOptionsAct()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QQuickWidget* footer = window->views()->pane(QStringLiteral("Footer"));
        PRESS(footer, "footerMuteButton");
        QTRY_VERIFY(atBob->getCall()->isPeerMuted());
        QTRY_VERIFY(footerItem(window, "footerMuteButton")->property("active").toBool());
        PRESS(footer, "footerMuteButton");
        QTRY_VERIFY(!atBob->getCall()->isPeerMuted());

        DrivenClock clock(footer->engine());
        QML::CommunicationWindowDialpad* dialpad = window->views()->dialpad();
        QVERIFY(!dialpad->isVisible());
        PRESS(footer, "footerDialpadButton");
        QTRY_VERIFY(dialpad->isVisible());
        // Within 250 ms of the change: dismissed.
        PRESS(footer, "footerDialpadButton");
        QVERIFY(dialpad->isVisible());
        clock.advanceBy(20);
        PRESS(footer, "footerDialpadButton");
        QTRY_VERIFY(!dialpad->isVisible());
        QVERIFY(!footerItem(window, "footerDialpadButton")->property("active").toBool());

        // The volume slider sets the sound system's output volume where it
        // is pressed: near its left end low, at its right end full.
        // Alice's session's call audio.
        Vyx::Sessions::SessionManagerBase* alice = m_App->client() ? m_App->client()->currentSession() : nullptr;
        Vyx::MediaEngine::CallControllerBase* media = alice ? alice->callController() : nullptr;
        QVERIFY(media && media->GetMediaHandlerAudio());
        QQuickItem* volume = footerItem(window, "footerVolumeSlider");
        QVERIFY(volume);
        const QString problem = TestSupport::clickable(footer, volume);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const auto pressAt = [&](qreal fraction) {
            const QPoint at = volume->mapToScene(QPointF(volume->width() * fraction, volume->height() / 2)).toPoint();
            QTest::mouseMove(footer, at);
            QTest::mouseClick(footer, Qt::LeftButton, Qt::NoModifier, at);
        };
        pressAt(0.1);
        QTRY_VERIFY(media->GetMediaHandlerAudio()->systemVolume() < 25);
        pressAt(0.99);
        QTRY_COMPARE(media->GetMediaHandlerAudio()->systemVolume(), 100);

        PRESS(footer, "footerOptionsButton");
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QTRY_VERIFY(footerItem(window, "footerOptionsButton")->property("active").toBool());
        QApplication::activePopupWidget()->close();
        QTRY_VERIFY(!footerItem(window, "footerOptionsButton")->property("active").toBool());
        atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
    }

    // The security bar's arrow opens the class menu; the class chosen is the
    // call's on both sides, and the bar shows it.
    void securityClassFromTheBar()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QQuickWidget* bar = window->views()->pane(QStringLiteral("SecurityBar"));
        QTRY_VERIFY(bar->isVisible());
        QQuickItem* text = TestSupport::findItem(bar, QStringLiteral("callSecurityText"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Unclassified"));
        PRESS(bar, "callSecurityArrow");
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << action->text();
        QCOMPARE(entries, QStringList({"Unclassified", "Confidential", "Secret", "Top Secret"}));
        const QString chosen = TestSupport::clickMenuEntry(menu, QStringLiteral("Secret"));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        QTRY_COMPARE(atBob->getCall()->getInCallSecurityClassification(), QStringLiteral("Secret"));
        QTRY_COMPARE(text->property("text").toString(), QStringLiteral("Secret"));
        atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
    }

    // Opened again, the class menu marks the call's class. On X11 only
    // (tst_e2e_comms_footer_x11): the offscreen platform gives the window
    // no mouse input after a pop-up menu closed.
    void classMenuMarksTheCurrentClass()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("runs on X11 (tst_e2e_comms_footer_x11)");
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QQuickWidget* bar = window->views()->pane(QStringLiteral("SecurityBar"));
        QTRY_VERIFY(bar->isVisible());
        for (const QString& choice : {QStringLiteral("Confidential"), QStringLiteral("Top Secret")}) {
            QTRY_COMPARE(QGuiApplication::focusWindow(), window->windowHandle());
            PRESS(bar, "callSecurityArrow");
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
            const QString chosen = TestSupport::clickMenuEntry(menu, choice);
            QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
            QTRY_COMPARE(atBob->getCall()->getInCallSecurityClassification(), choice);
        }
        QTRY_COMPARE(QGuiApplication::focusWindow(), window->windowHandle());
        PRESS(bar, "callSecurityArrow");
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << action->text();
        QCOMPARE(entries, QStringList({"Unclassified", "Confidential", "Secret", "Top Secret (Current Call)"}));
        // The marked entry keeps its class as its data.
        const QString chosen = TestSupport::clickMenuEntry(menu, QStringLiteral("Top Secret (Current Call)"));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        QTRY_COMPARE(window->getSession()->getCall()->getInCallSecurityClassification(), QStringLiteral("Top Secret"));
        atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
    }

    // A one-to-one chat whose party goes offline shows the banner at the top
    // of the chat pane the window shows; it goes when the party comes back.
    void offlinePartyShowsTheBanner()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        PRESS(window->views()->pane(QStringLiteral("Footer")), "toolbarButton_chat");
        QTRY_VERIFY(window->getSession()->chatActive());
        QQuickWidget* call = window->views()->pane(QStringLiteral("ChatWidget"));
        QTRY_VERIFY(call->isVisible());
        QQuickItem* banner = TestSupport::findItem(call, QStringLiteral("warningMessageContainer"));
        QVERIFY(banner);
        QCOMPARE(banner->height(), 0.0);
        QVERIFY(play(QStringLiteral("presence bob 2\n")));
        QQuickItem* line = TestSupport::findItem(call, QStringLiteral("warningOffline"));
        QTRY_VERIFY(line->isVisible());
        QCOMPARE(line->property("text").toString(),
                 QStringLiteral("Bob Baker is offline. The messages might not be delivered."));
        QTRY_VERIFY(banner->height() >= 20.0);
        // Above the call's line, which moves down for it.
        QQuickItem* callLine = TestSupport::findItem(call, QStringLiteral("chatCallBar"));
        QVERIFY(callLine);
        QTRY_COMPARE(callLine->y(), banner->height());
        QVERIFY(play(QStringLiteral("presence bob 1\n")));
        QTRY_COMPARE(banner->height(), 0.0);
        atBob->endCall();
        QTRY_COMPARE(window->getSession()->getCall()->getCallState(), CallBasePtr::NotInACall);
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestCommsFooterE2E>(argc, argv);
}

#include "tst_e2e_comms_footer.moc"
