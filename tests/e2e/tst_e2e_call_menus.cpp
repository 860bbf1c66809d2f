// The communications window's own menus in the running program, in a call
// from alice (the program) to bob (a second client signed in to the same
// embedded service): the options button's menu and the menu bar's
// Communication menu hold, resume, mute, park, record and transfer the
// call, and bob's client sees each; closing the window during a call asks
// ("End" ends the call for bob too, Cancel keeps both); digits typed into
// the window reach bob's call as tones. A call alice takes for one of the
// executives she assists goes back to an executive through "Transfer to".

#include "Widgets/Notifications/communication_notification.h"
#include "application/application.h"
#include "application/program.h"
#include "Dialogs/message_window.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/communicationswindow/notifications_widget.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/IMediaHandlerVideo.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

using QML::CommunicationsWindow;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

class TestCallMenusE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestCallMenusE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    // Presses the footer's Options and returns the menu that opened.
    static QMenu* openOptions(CommunicationsWindow* window)
    {
        if (!TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")),
                                    QStringLiteral("footerOptionsButton"))
                 .isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }))
            return nullptr;
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static QString optionsEntry(CommunicationsWindow* window, const QString& entry)
    {
        QMenu* menu = openOptions(window);
        if (!menu)
            return QStringLiteral("no options menu");
        return TestSupport::clickMenuEntry(menu, entry);
    }

    // Opens a submenu of an open menu with the mouse and clicks its entry.
    static QString submenuEntry(QMenu* menu, const QString& holder, const QString& entry)
    {
        for (QAction* action : menu->actions()) {
            if (action->text().remove(QLatin1Char('&')) != holder)
                continue;
            if (!action->menu() || !action->isEnabled()) {
                menu->close();
                return holder + QStringLiteral(" has no entries");
            }
            const QPoint centre = menu->actionGeometry(action).center();
            QTest::mouseMove(menu, centre);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
            QMenu* sub = action->menu();
            if (!QTest::qWaitFor([sub] { return sub->isVisible(); }))
                return holder + QStringLiteral(" did not open");
            return TestSupport::clickMenuEntry(sub, entry);
        }
        menu->close();
        return QStringLiteral("no entry ") + holder;
    }

    // Opens the main window's Conversations menu with the mouse and, in the
    // sub-menu of the communications window (by its title as it reads now),
    // clicks `entry`; the menus are closed either way.
    static QString conversationsEntry(QML::MainWindow* main, CommunicationsWindow* window, const QString& entry)
    {
        QMenuBar* bar = TestSupport::menuBarOf(main);
        QMenu* conversations = TestSupport::barMenu(bar, QStringLiteral("Conversations"));
        if (!conversations)
            return QStringLiteral("no Conversations menu");
        // The main window as wide as its menu bar's titles (a narrow one
        // folds the last titles into the bar's extension button).
        main->resize(qMax(main->width(), 600), main->height());
        if (!QTest::qWaitFor([bar, conversations] {
                return bar->actionGeometry(conversations->menuAction()).right() < bar->width() - 30;
            }))
            return QStringLiteral("Conversations is folded away");
        if (!TestSupport::activate(main))
            return QStringLiteral("the main window does not come forward");
        const QPoint centre = bar->actionGeometry(conversations->menuAction()).center();
        QTest::mouseMove(bar, centre);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, centre);
        if (!QTest::qWaitFor([conversations] { return conversations->isVisible(); }))
            return QStringLiteral("Conversations did not open");
        const QString problem = submenuEntry(conversations, window->windowTitle2(), entry);
        if (conversations->isVisible())
            conversations->close();
        return problem;
    }

    static QStringList entries(QMenu* menu)
    {
        QStringList out;
        for (QAction* action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text().remove(QLatin1Char('&')));
        return out;
    }

    QString worldState(const QString& id) const
    {
        const Vyx::Service::WorldObject* object = service()->world().object(id);
        return object ? object->state : QStringLiteral("gone");
    }

    QVariant worldValue(const QString& id, const QString& key) const
    {
        const Vyx::Service::WorldObject* object = service()->world().object(id);
        return object ? object->data.value(key) : QVariant();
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
        // Bob leaves first, and what the service owes anyone is delivered
        // before alice signs out.
        QCOMPARE(signOutAfterBob(), QString());
    }

    void optionsMenuActsOnTheCallAndBobSeesIt()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QPointer<CommunicationSession> bobSession(atBob);
        const QString bobCall = atBob->getCall()->objectId();

        // alice's demo account: audio (85), transfer (74), recording (77,
        // the service's mode 5: the Record Call submenu), chat history
        // (129): Hold, Park, Record Call, the own video, the chat history,
        // bob's profile (a listed contact: to view and to edit), Hide Window,
        // Always on Top, then a sound file into the call; with
        // one call nobody to transfer to or confer with, but "Transfer to"
        // and "Conference with" hold their "New" (the strip's panels).
        QMenu* menu = openOptions(window);
        QVERIFY(menu);
        QCOMPARE(
            entries(menu),
            (QStringList{QStringLiteral("Transfer to"), QStringLiteral("Conference with"), QStringLiteral("Hold Call"),
                         QStringLiteral("Park Call"), QStringLiteral("Record Call"), QStringLiteral("-"),
                         QStringLiteral("Show My Video"), QStringLiteral("Delete Chat History"), QStringLiteral("-"),
                         QStringLiteral("View Profile"), QStringLiteral("Edit Profile"), QStringLiteral("-"),
                         QStringLiteral("Hide Window"), QStringLiteral("Always on Top"), QStringLiteral("-"),
                         QStringLiteral("Play Sound File into Call...")}));
        QVERIFY(window->optionsMenuVisible());
        QVERIFY2(TestSupport::clickMenuEntry(menu, QStringLiteral("Hold Call")).isEmpty(), "Hold Call");
        QTRY_COMPARE(worldState(bobCall), QStringLiteral("held-by-peer"));
        QTRY_COMPARE(atBob->getCall()->getCallState(), CallBasePtr::OnHoldByPeer);
        QTRY_VERIFY(!window->optionsMenuVisible());

        QVERIFY2(optionsEntry(window, QStringLiteral("Unhold Call")).isEmpty(), "Unhold Call");
        QTRY_COMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);

        // Mute is in the menu bar's Calls menu... and the window's own: the
        // menu bar's Communication menu holds the window's actions.
        QVERIFY2(TestSupport::chooseMenuEntry(TestSupport::menuBarOf(window), QStringLiteral("Communication"),
                                              QStringLiteral("Hold Call"))
                     .isEmpty(),
                 "Communication > Hold Call");
        QTRY_COMPARE(atBob->getCall()->getCallState(), CallBasePtr::OnHoldByPeer);
        QVERIFY2(TestSupport::chooseMenuEntry(TestSupport::menuBarOf(window), QStringLiteral("Communication"),
                                              QStringLiteral("Unhold Call"))
                     .isEmpty(),
                 "Communication > Unhold Call");
        QTRY_COMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);

        // Digits typed into the window reach bob's call as tones.
        QVERIFY(TestSupport::activate(window));
        QTest::keyClicks(window, QStringLiteral("12#"));
        QTRY_COMPARE(worldValue(bobCall, QStringLiteral("dtmfReceived")).toString(), QStringLiteral("12#"));

        // Park: the strip asks where (the own extension by default); its
        // Park parks: alice's call ends, bob waits in the park.
        QVERIFY2(optionsEntry(window, QStringLiteral("Park Call")).isEmpty(), "Park Call");
        auto* strip = window->findChild<QML::NotificationsWidget*>(QStringLiteral("NotificationsWidget"));
        QVERIFY(strip);
        QTRY_VERIFY(strip->isVisible());
        QTRY_VERIFY(TestSupport::findItem(strip, QStringLiteral("stripParkPanel"))->isVisible());
        PRESS(strip, "callParkButton");
        QTRY_VERIFY(window->stateText().startsWith(QStringLiteral("Call parked at ")));
        QTRY_COMPARE(atBob->getCall()->getCallState(), CallBasePtr::OnHoldByPeer);
        const QString parked = worldValue(bobCall, QStringLiteral("parked")).toString();
        QVERIFY(!parked.isEmpty());
        // The window names the extension where the call waits.
        QCOMPARE(window->stateText(), QStringLiteral("Call parked at %1").arg(parked));
        atBob->endCall();
    }

    // Shown again from the Communication menu, the own picture takes the
    // shape of what the camera sends: 96 x 54 for a camera sending 1280 x
    // 720, 96 x 72 for one sending 320 x 240.
    void ownVideoPreviewTakesTheCameraShape_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QSize>("preview");
        QTest::newRow("wide") << 52 << QSize(96, 54);
        QTest::newRow("four by three") << 12 << QSize(96, 72);
    }

    void ownVideoPreviewTakesTheCameraShape()
    {
        QFETCH(int, level);
        QFETCH(QSize, preview);
        QVERIFY(signInAlice());
        Vyx::MediaEngine::IMediaHandlerVideo* cameras
            = m_App->client()->currentSession()->commsSessionController()->callController()->GetMediaHandlerVideo();
        QVERIFY(cameras);
        if (cameras->currentCamera().isNull())
            QVERIFY(play(QStringLiteral("camera-plugged desk-cam \"Desk Camera\"\n")));
        QTRY_VERIFY(!cameras->currentCamera().isNull());
        // The camera offers the sizes of levels 1.2 and 5.2; the user chose one.
        Vyx::MediaEngine::IMediaHandlerVideo::Camera camera = cameras->currentCamera();
        camera.setProfileLevels({12, 52});
        camera.setSelectedProfileLevel(level);
        QPointer<CommunicationsWindow> window;
        STEP_DONE(answerFromPopup(QStringLiteral("incoming-call sip:frank@demo.tavo video\n"),
                                  QStringLiteral("videoButton"), &window));
        auto* shown = window->findChild<QWidget*>(QStringLiteral("VideoPreview"));
        QVERIFY(shown);
        QMenuBar* bar = TestSupport::menuBarOf(window);
        QVERIFY(TestSupport::activate(window));
        if (window->showOwnVideo()) {
            CHOOSE(bar, "Communication", "Hide My Video");
            QTRY_VERIFY(!window->showOwnVideo());
            QVERIFY(TestSupport::activate(window));
        }
        CHOOSE(bar, "Communication", "Show My Video");
        QTRY_VERIFY(shown->isVisible());
        QTRY_COMPARE(shown->size(), preview);
        window->getSession()->endCall();
    }

    // Show My Video while the user holds a video call: offered only while
    // it shows something; taken, it shows the own picture in the window.
    void showMyVideoActsOrIsGreyedWhileHeld()
    {
        QVERIFY(signInAlice());
        QPointer<CommunicationsWindow> window;
        STEP_DONE(answerFromPopup(QStringLiteral("incoming-call sip:frank@demo.tavo video\n"),
                                  QStringLiteral("videoButton"), &window));
        QVERIFY(TestSupport::activate(window));
        QMenuBar* bar = TestSupport::menuBarOf(window);
        CHOOSE(bar, "Communication", "Hold Call");
        QTRY_COMPARE(window->getSession()->getCall()->getCallState(), CallBasePtr::OnHold);
        auto* preview = window->findChild<QWidget*>(QStringLiteral("VideoPreview"));
        QVERIFY(preview);
        QVERIFY(TestSupport::activate(window));
        const QString chosen
            = TestSupport::chooseMenuEntry(bar, QStringLiteral("Communication"), QStringLiteral("Show My Video"));
        if (chosen.isEmpty()) {
            // Taken: the own picture shows in the window.
            QTRY_VERIFY(preview->isVisible() && preview->width() > 0 && preview->height() > 0);
        } else {
            // Greyed while held, offered again once the call goes on.
            QCOMPARE(chosen, QStringLiteral("Communication: Show My Video is not available"));
            QVERIFY(TestSupport::activate(window));
            CHOOSE(bar, "Communication", "Unhold Call");
            QTRY_COMPARE(window->getSession()->getCall()->getCallState(), CallBasePtr::InACall);
            QVERIFY(TestSupport::activate(window));
            CHOOSE(bar, "Communication", "Show My Video");
            QTRY_VERIFY(preview->isVisible() && preview->width() > 0 && preview->height() > 0);
        }
        window->getSession()->endCall();
    }

    // The Communication menu of the window follows its call: "End Call"
    // while it runs, chosen with the mouse it hangs up, and the entry is
    // "Add Call" again once the call is over.
    void communicationMenuEndsTheRunningCall()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QPointer<CommunicationSession> bobSession(atBob);
        QMenuBar* bar = TestSupport::menuBarOf(window);
        QVERIFY(bar);
        QMenu* communication = TestSupport::barMenu(bar, QStringLiteral("Communication"));
        QVERIFY(communication);
        QVERIFY(TestSupport::activate(window));
        QCOMPARE(TestSupport::chooseMenuEntry(bar, QStringLiteral("Communication"), QStringLiteral("End Call")),
                 QString());
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
        QTRY_VERIFY(!bobSession || !bobSession->callActive());

        // Opened again: the running text is gone, the call entry is back.
        const QPoint title = bar->actionGeometry(communication->menuAction()).center();
        QTest::mouseMove(bar, title);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title);
        QTRY_VERIFY(communication->isVisible());
        const QStringList entries = TestSupport::menuEntries(communication);
        QVERIFY2(!entries.contains(QStringLiteral("End Call")), qPrintable(entries.join(QLatin1Char('|'))));
        QVERIFY2(entries.contains(QStringLiteral("Add Call")), qPrintable(entries.join(QLatin1Char('|'))));
        QTest::keyClick(communication, Qt::Key_Escape);
        QTRY_VERIFY(!communication->isVisible());
    }

    void muteFromTheFooterReachesBob()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QQuickWidget* footer = window->views()->pane(QStringLiteral("Footer"));
        QAction* mute
            = window->getMenuActions()->getAction(Utils::Actions::CommunicationsWindowMenuActions::ActionMuteMic);
        QVERIFY(mute);
        QTRY_VERIFY(mute->isEnabled());
        QCOMPARE(mute->text(), QStringLiteral("Mute Microphone"));
        PRESS(footer, "footerMuteButton");
        QTRY_VERIFY(atBob->getCall()->isPeerMuted());
        // The window's menu action (the main window's call list) follows.
        QTRY_COMPARE(mute->text(), QStringLiteral("Unmute Microphone"));
        // The footer's button shows the microphone muted (its active picture).
        QTRY_VERIFY(TestSupport::findItem(footer, QStringLiteral("footerMuteButton"))->property("active").toBool());
        PRESS(footer, "footerMuteButton");
        QTRY_VERIFY(!atBob->getCall()->isPeerMuted());
        QTRY_COMPARE(mute->text(), QStringLiteral("Mute Microphone"));
        atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
    }

    void transferToTheSecondCall()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> bobWindow = callBob(&atBob);
        QVERIFY(bobWindow);
        // A second call, to frank, whose profile answers after 1.5 s.
        QVERIFY(play(QStringLiteral("call frank\n")));
        QTRY_COMPARE(commsWindows().size(), 2);
        QPointer<CommunicationsWindow> frankWindow
            = commsWindows().first() == bobWindow ? commsWindows().last() : commsWindows().first();
        QTRY_COMPARE_WITH_TIMEOUT(frankWindow->stateText(), QStringLiteral("In call"), 10000);

        // Bob's window offers frank's call as a transfer target.
        QMenu* menu = openOptions(bobWindow);
        QVERIFY(menu);
        const QString problem = submenuEntry(menu, QStringLiteral("Transfer to"), QStringLiteral("Frank Fischer"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Bob now talks to frank; alice left both calls.
        QTRY_COMPARE(atBob->getCall()->transferredTo(), QStringLiteral("sip:frank@demo.tavo"));
        QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
        QTRY_COMPARE(bobWindow->stateText(), QStringLiteral("Call ended"));
        QTRY_COMPARE(frankWindow->stateText(), QStringLiteral("Call ended"));
        atBob->endCall();
    }

    void conferenceWithTheSecondCall()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> bobWindow = callBob(&atBob);
        QVERIFY(bobWindow);
        QVERIFY(play(QStringLiteral("call frank\n")));
        QTRY_COMPARE(commsWindows().size(), 2);
        QPointer<CommunicationsWindow> frankWindow
            = commsWindows().first() == bobWindow ? commsWindows().last() : commsWindows().first();
        QTRY_COMPARE_WITH_TIMEOUT(frankWindow->stateText(), QStringLiteral("In call"), 10000);
        const QString frankCall = frankWindow->getSession()->getCall()->objectId();

        QMenu* menu = openOptions(bobWindow);
        QVERIFY(menu);
        const QString problem = submenuEntry(menu, QStringLiteral("Conference with"), QStringLiteral("Frank Fischer"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Bob's call became the conference; frank's own call joined it.
        QTRY_VERIFY(bobWindow->getSession()->isConferenceCall());
        QTRY_COMPARE(frankWindow->stateText(), QStringLiteral("Call ended"));
        QCOMPARE(worldState(frankCall), QStringLiteral("gone"));
        QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
        // One conference is enough: a second offers no more targets, only
        // "New" (a party by search or number, the strip's add panel).
        QMenu* again = openOptions(bobWindow);
        QVERIFY(again);
        QAction* conference = nullptr;
        for (QAction* action : again->actions())
            if (action->text().remove(QLatin1Char('&')) == QLatin1String("Conference with"))
                conference = action;
        QVERIFY(conference && conference->menu());
        QCOMPARE(entries(conference->menu()), QStringList{QStringLiteral("New")});
        again->close();
        atBob->endCall();
        QTRY_COMPARE(bobWindow->stateText(), QStringLiteral("Call ended"));
    }

    void closingDuringACallAsks_data()
    {
        QTest::addColumn<bool>("end");
        QTest::newRow("Cancel keeps the call") << false;
        QTest::newRow("End ends it for bob too") << true;
    }

    void closingDuringACallAsks()
    {
        QFETCH(bool, end);
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        const QString bobCall = atBob->getCall()->objectId();
        // The window's close button (the window manager's close request).
        window->close();
        QTRY_VERIFY(window->closeGuard()->question() && window->closeGuard()->question()->isVisible());
        Dialogs::MessageWindow* question = window->closeGuard()->question();
        QCOMPARE(question->text(), QStringLiteral("Closing this window will end the communication."));
        QVERIFY(window->isVisible());
        QCOMPARE(worldState(bobCall), QStringLiteral("active"));
        // Asked twice: the one question comes forward.
        window->close();
        QCOMPARE(window->closeGuard()->question(), question);
        QPushButton* button
            = end ? question->dialog()->findChild<QPushButton*>(QStringLiteral("endCommunicationButton"))
                  : question->buttonBox()->button(QDialogButtonBox::Cancel);
        QVERIFY(button);
        QCOMPARE(button->text().remove(QLatin1Char('&')), end ? QStringLiteral("End") : QStringLiteral("Cancel"));
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        if (end) {
            QTRY_VERIFY(window.isNull());
            QTRY_COMPARE(atBob->getCall()->getEndReason(), QStringLiteral("remote"));
        } else {
            QTRY_VERIFY(!window->closeGuard()->question());
            QVERIFY(window->isVisible());
            QCOMPARE(worldState(bobCall), QStringLiteral("active"));
            QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
            atBob->endCall();
            QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
        }
    }

    // alice assists carol and erin (demo value 437 and the scenario's
    // executives): a call that came in for carol offers carol first in
    // "Transfer to", set off from the other executives; choosing one hands
    // the call over, and the caller's call goes there.
    void transferToAnExecutive_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("target");
        QTest::newRow("back to the call's own executive")
            << QStringLiteral("Carol Chen") << QStringLiteral("sip:carol@demo.tavo");
        QTest::newRow("to another executive") << QStringLiteral("Erin Ellis") << QStringLiteral("sip:erin@demo.tavo");
    }

    void transferToAnExecutive()
    {
        QFETCH(QString, entry);
        QFETCH(QString, target);
        QVERIFY(signInAlice());
        QVERIFY(play(QStringLiteral("executive erin\nexecutive carol\n"
                                    "incoming-call sip:bob@demo.tavo executive=sip:carol@demo.tavo as c1\n")));
        QTRY_COMPARE(shownPopups().size(), 1);
        QPointer<QML::CommunicationNotification> popup = shownPopups().first();
        QVERIFY2(TestSupport::clickItem(popup, QStringLiteral("audioButton")).isEmpty(), "audioButton");
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<CommunicationsWindow> window = commsWindows().first();
        QTRY_VERIFY(window->isVisible() && window->stateText() == QLatin1String("In call"));
        CommunicationSession* session = window->getSession();
        QVERIFY(session && session->getCall() && session->getCall()->isExecutiveCall());
        const QString call = session->getCall()->objectId();

        // The executives: the call's own first, then a separator, the
        // others, a separator; "New" (the strip's transfer panel) closes it.
        QMenu* menu = openOptions(window);
        QVERIFY(menu);
        QMenu* targets = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().remove(QLatin1Char('&')) == QLatin1String("Transfer to"))
                targets = action->menu();
        QVERIFY(targets);
        // (bob and frank are the demo's executives of alice.)
        QCOMPARE(entries(targets),
                 (QStringList{QStringLiteral("Carol Chen"), QStringLiteral("-"), QStringLiteral("Bob Baker"),
                              QStringLiteral("Frank Fischer"), QStringLiteral("Erin Ellis"), QStringLiteral("-"),
                              QStringLiteral("New")}));
        const QString problem = submenuEntry(menu, QStringLiteral("Transfer to"), entry);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
        QCOMPARE(session->getCall()->getEndReason(), QStringLiteral("transferred"));
        QCOMPARE(session->getCall()->transferredTo(), target);
        QCOMPARE(worldState(call), QStringLiteral("gone"));
    }

    // Hide Window (the options menu's or the Communication menu's): the
    // window goes and the call goes on; the main window's Conversations
    // menu lists the window by its title, and its Show Window brings it
    // back to the front.
    void hiddenWindowComesBackFromTheConversationsMenu_data()
    {
        QTest::addColumn<bool>("fromOptions");
        QTest::newRow("options menu") << true;
        QTest::newRow("Communication menu") << false;
    }

    void hiddenWindowComesBackFromTheConversationsMenu()
    {
        QFETCH(bool, fromOptions);
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        const QString bobCall = atBob->getCall()->objectId();
        const QString problem = fromOptions ? optionsEntry(window, QStringLiteral("Hide Window"))
                                            : TestSupport::chooseMenuEntry(TestSupport::menuBarOf(window),
                                                                           QStringLiteral("Communication"),
                                                                           QStringLiteral("Hide Window"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(worldState(bobCall), QStringLiteral("active"));
        QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);

        QPointer<QML::MainWindow> main = m_App->mainWindow();
        QVERIFY(main);
        QMenuBar* bar = TestSupport::menuBarOf(main);
        QMenu* conversations = TestSupport::barMenu(bar, QStringLiteral("Conversations"));
        QVERIFY(conversations);
        // The main window as wide as its menu bar's titles (a narrow one
        // folds the last titles into the bar's extension button).
        main->resize(qMax(main->width(), 600), main->height());
        QTRY_VERIFY(bar->actionGeometry(conversations->menuAction()).right() < bar->width() - 30);
        QVERIFY(TestSupport::activate(main));
        const QPoint title = bar->actionGeometry(conversations->menuAction()).center();
        QTest::mouseMove(bar, title);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title);
        QTRY_VERIFY(conversations->isVisible());
        const QString back = submenuEntry(conversations, window->windowTitle2(), QStringLiteral("Show Window"));
        QVERIFY2(back.isEmpty(), qPrintable(back));
        QTRY_VERIFY(window->isVisible());
        QTRY_VERIFY(window->isActiveWindow());
        QCOMPARE(worldState(bobCall), QStringLiteral("active"));
        atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
    }

    // While the window is hidden, its sub-menu of the Conversations menu
    // offers Show Window and not Hide Window (which would do nothing then);
    // shown again, Hide Window is offered again and hides it. However the
    // window was hidden.
    void hiddenWindowOffersShowWindowOnly_data()
    {
        QTest::addColumn<QString>("hiddenFrom");
        QTest::newRow("options menu") << QStringLiteral("options");
        QTest::newRow("Communication menu") << QStringLiteral("Communication");
        QTest::newRow("Conversations menu") << QStringLiteral("Conversations");
    }

    void hiddenWindowOffersShowWindowOnly()
    {
        QFETCH(QString, hiddenFrom);
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        QVERIFY(main);
        const QString hideWindow = QStringLiteral("Hide Window");
        QString problem;
        if (hiddenFrom == QLatin1String("options"))
            problem = optionsEntry(window, hideWindow);
        else if (hiddenFrom == QLatin1String("Communication"))
            problem = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(window), hiddenFrom, hideWindow);
        else
            problem = conversationsEntry(main, window, hideWindow);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(!window->isVisible());

        for (int time = 1; time <= 2; ++time) {
            QCOMPARE(conversationsEntry(main, window, hideWindow), hideWindow + QStringLiteral(" is not available"));
            QVERIFY(!window->isVisible());
            QCOMPARE(conversationsEntry(main, window, QStringLiteral("Show Window")), QString());
            QTRY_VERIFY(window->isVisible());
            QCOMPARE(conversationsEntry(main, window, hideWindow), QString());
            QTRY_VERIFY(!window->isVisible());
        }
        atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestCallMenusE2E>(argc, argv);
}

#include "tst_e2e_call_menus.moc"
