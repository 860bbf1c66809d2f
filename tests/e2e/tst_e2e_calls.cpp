// Calls in the running program: an incoming call scripted as a scenario
// (as TAVO_SCENARIO files do) shows its notification; its Answer button
// opens the call's window in a call, its Decline button ends the call; a
// scenario's "call bob" places a call from the program that bob's profile
// answers; Sign Out takes the windows and notifications away.

#include "application/application.h"
#include "application/program.h"
#include "Utils/communications_session_state.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/contactcard/contact_card.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/blf_window/blf_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "media_engine_configurator.h"
#include "Utils/Sounds/blf_call_alert_handler.h"
#include "Utils/badge_handler.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/Windows/window_manager_call_helper.h"
#include "Dialogs/message_window.h"
#include "Widgets/Notifications/communication_notification.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Client.h>
#include <Vyx/MediaEngine/VideoRenderer.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Service/World.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/Areas/TimelineArea.h>

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "e2e_sign_in.h"
#include "ui_driver.h"

using QML::CommunicationNotification;
using QML::CommunicationsWindow;

// Counts the call pop-ups the program puts on screen.
class PopupCounter : public QObject
{
public:
    PopupCounter() { qApp->installEventFilter(this); }
    ~PopupCounter() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* popup = qobject_cast<CommunicationNotification*>(watched))
                if (popup->getType() == CommunicationNotification::CallNotification)
                    ++shown;
        return false;
    }
};

class TestCallsE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestCallsE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    using QView = QQuickWidget*;

    // The panes of a window's content row that show, left to right, by
    // object name; the left pane box as "[...]" while the left pane shows.
    static QString shownPanes(CommunicationsWindow* window)
    {
        auto* row = qobject_cast<QBoxLayout*>(window->property("contentLayout").value<QObject*>());
        auto* left = qobject_cast<QBoxLayout*>(window->property("leftPaneLayout").value<QObject*>());
        QStringList out;
        for (int i = 0; row && i < row->count(); ++i) {
            QLayoutItem* item = row->itemAt(i);
            if (item->widget() && !item->widget()->isHidden()) {
                out << item->widget()->objectName();
            } else if (item->layout() && item->layout() == left && window->leftPaneVisible()) {
                QStringList inner;
                for (int j = 0; j < left->count(); ++j) {
                    if (QWidget* w = left->itemAt(j)->widget(); w && !w->isHidden())
                        inner << w->objectName();
                }
                out << QLatin1Char('[') + inner.join(QLatin1Char(',')) + QLatin1Char(']');
            }
        }
        return out.join(QLatin1Char('|'));
    }

    static CommunicationsWindow* findWindowOf(CommunicationNotification* popup)
    {
        for (const QPointer<CommunicationsWindow>& window : commsWindows())
            if (window && window->getSession() == popup->getSession())
                return window;
        return nullptr;
    }

    QML::LoginWindow* readyLoginWindow() const { return TestSupport::readyLoginWindow(m_App); }

    // Alice signed in, a call ringing in, its pop-up and its (hidden) window.
    struct Ringing
    {
        QPointer<QML::MainWindow> main;
        QPointer<CommunicationNotification> popup;
        QPointer<CommunicationsWindow> window;
    };

    // Signs alice in and plays the scenario `line` of an incoming call: empty
    // once its pop-up alone is on screen and the call has its window, else
    // the step that failed.
    QString ringIn(const QString& line, Ringing* call)
    {
        call->main = signIn();
        if (!call->main)
            return QStringLiteral("alice is not signed in");
        if (!play(line))
            return QStringLiteral("the scenario does not play: ") + line;
        if (!QTest::qWaitFor([] { return shownPopups().size() == 1; }))
            return QStringLiteral("%1 pop-ups on screen, not one").arg(shownPopups().size());
        call->popup = shownPopups().first();
        call->window = findWindowOf(call->popup);
        return call->window ? QString() : QStringLiteral("the call has no window");
    }

    // As ringIn, and the pop-up's Audio button answers: empty once the
    // call's window shows in call.
    QString answerByAudio(const QString& line, Ringing* call)
    {
        const QString problem = ringIn(line, call);
        if (!problem.isEmpty())
            return problem;
        const QString pressed = TestSupport::clickItem(call->popup, QStringLiteral("audioButton"));
        if (!pressed.isEmpty())
            return pressed;
        QPointer<CommunicationsWindow> window = call->window;
        if (!QTest::qWaitFor([window] { return window && window->isVisible(); }))
            return QStringLiteral("the call's window does not show");
        if (!QTest::qWaitFor([window] { return window && window->stateText() == QLatin1String("In call"); }))
            return QStringLiteral("the call's window says ")
                   + (window ? window->stateText() : QStringLiteral("nothing"));
        return QString();
    }

    // Signs in as alice by typing and pressing Sign In; returns the main window.
    QPointer<QML::MainWindow> signIn()
    {
        return TestSupport::signInByKeys(m_App, QStringLiteral("alice"), QStringLiteral("alice"));
    }

    // What the history's badge of the main window shows (empty while hidden).
    static QString badgeText(QML::MainWindow* main)
    {
        QQuickItem* badge = TestSupport::findItem(main->view(), QStringLiteral("historyBadge"));
        return badge && badge->isVisible() ? badge->property("text").toString() : QString();
    }

    void signOut(QML::MainWindow* main)
    {
        QVERIFY(TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"),
                                             QStringLiteral("Sign Out"))
                    .isEmpty());
        QVERIFY(readyLoginWindow());
    }

    Vyx::Backend::Channel* channel() const
    {
        Vyx::Sessions::SessionManagerBase* session = m_App->client()->currentSession();
        return session ? session->channel() : nullptr;
    }

    Utils::WindowManagerCallHelper* callHelper() const
    {
        QML::MainWindow* main = m_App->mainWindow();
        Utils::CommunicationsWindowManager* manager = main ? main->commsWindowManager() : nullptr;
        return manager ? manager->callHelper() : nullptr;
    }

    // The replies to every request the program sent so far: a request of
    // the test's own that reads only (a vCard) is answered after them.
    QList<Vyx::Backend::Reply> repliesUntilNow(QSignalSpy& replies)
    {
        const quint64 sentinel
            = channel()->request(QStringLiteral("chats"), QStringLiteral("vcard"), QStringLiteral("bob@demo.tavo"));
        QList<Vyx::Backend::Reply> out;
        const bool seen = QTest::qWaitFor([&] {
            for (const QList<QVariant>& args : qAsConst(replies))
                if (args.first().value<Vyx::Backend::Reply>().id == sentinel)
                    return true;
            return false;
        });
        if (!seen)
            return {Vyx::Backend::Reply()};
        for (const QList<QVariant>& args : qAsConst(replies)) {
            const auto reply = args.first().value<Vyx::Backend::Reply>();
            if (reply.id == sentinel)
                break;
            out << reply;
        }
        return out;
    }

    // The visible question boxes.
    static QList<QPointer<Dialogs::MessageWindow>> boxes()
    {
        QList<QPointer<Dialogs::MessageWindow>> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
                if (box->isVisible())
                    out << box;
        return out;
    }

    static QString worldState(Vyx::Service::Service* service, const QString& id)
    {
        const Vyx::Service::WorldObject* object = service->world().object(id);
        return object ? object->state : QStringLiteral("gone");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(readyLoginWindow());
    }

    void cleanup()
    {
        m_Scenario.reset();
        // A test that failed half way leaves the next one a login window.
        closeQuestions();
        if (QPointer<QML::MainWindow> main = m_App->mainWindow())
            signOut(main);
    }

    void incomingCallAnsweredFromItsNotification()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\n")));
        QTRY_COMPARE(shownPopups().size(), 1);
        QPointer<CommunicationNotification> popup = shownPopups().first();
        QCOMPARE(popup->getType(), CommunicationNotification::CallNotification);
        QCOMPARE(TestSupport::findItem(popup, QStringLiteral("headerText"))->property("text").toString(),
                 QStringLiteral("Bob Baker"));
        QCOMPARE(commsWindows().size(), 1);
        QPointer<CommunicationsWindow> window = commsWindows().first();
        QVERIFY(!window->isVisible());

        QVERIFY2(TestSupport::clickItem(popup, QStringLiteral("audioButton")).isEmpty(), "audioButton");
        QTRY_VERIFY(popup.isNull());
        QTRY_VERIFY(window->isVisible());
        QTRY_COMPARE(window->stateText(), QStringLiteral("In call"));
        // An audio call alone: the call pane, at least its minimum wide.
        QCOMPARE(shownPanes(window), QStringLiteral("CallWidget"));
        QVERIFY(window->minimumWidth() >= 480);
        QTRY_VERIFY(
            TestSupport::findItem(window->views()->pane(QStringLiteral("Footer")), QStringLiteral("footerCallInfo"))
                ->property("text")
                .toString()
                .contains(QLatin1Char(':')));

        // The caller writes during the call: the chat takes the window, and
        // its call bar ends the call.
        QVERIFY(play(QStringLiteral("message sip:bob@demo.tavo \"Shall I share my screen?\"\n")));
        QTRY_COMPARE(shownPanes(window), QStringLiteral("ChatWidget"));
        QTRY_COMPARE(TestSupport::transcriptMessages(window->views()->pane(QStringLiteral("ChatWidget"))),
                     QStringList{QStringLiteral("Shall I share my screen?")});
        QCOMPARE(
            TestSupport::findItem(window->views()->pane(QStringLiteral("ChatWidget")), QStringLiteral("chatCallState"))
                ->property("text")
                .toString(),
            QStringLiteral("In call"));
        QVERIFY(window->minimumWidth() >= 420);
        QVERIFY2(
            TestSupport::clickItem(window->views()->pane(QStringLiteral("ChatWidget")), QStringLiteral("chatEndButton"))
                .isEmpty(),
            "chatEndButton");
        QTRY_VERIFY(!window->callOngoing());
        QCOMPARE(shownPanes(window), QStringLiteral("ChatWidget"));

        signOut(main);
        QTRY_VERIFY(window.isNull());
        QVERIFY(commsWindows().isEmpty());
    }

    void incomingChatOpenedFromItsNotification()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        // The session's configuration object reaches the main window's documents.
        QVERIFY(main->property("configXml").value<QObject*>());
        QVERIFY(play(QStringLiteral("message sip:frank@demo.tavo \"Are you free at three?\"\n")));
        QTRY_COMPARE(shownPopups().size(), 1);
        QPointer<CommunicationNotification> popup = shownPopups().first();
        QCOMPARE(popup->getType(), CommunicationNotification::ChatNotification);
        QPointer<CommunicationsWindow> window = commsWindows().first();
        QVERIFY(!window->isVisible());
        QVERIFY(window->property("configXML").value<QObject*>());
        QVERIFY2(TestSupport::clickItem(popup, QStringLiteral("notificationArea")).isEmpty(), "notificationArea");
        QTRY_VERIFY(popup.isNull());
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->getSession()->getState(), 1u);
        QVERIFY(window->getSession()->chatAccepted());
        // A chat alone: the chat pane with the message, and a line to answer.
        QCOMPARE(shownPanes(window), QStringLiteral("ChatWidget"));
        QView chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QTRY_COMPARE(TestSupport::transcriptMessages(chat), QStringList{QStringLiteral("Are you free at three?")});
        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(chat, QStringLiteral("Yes, call me"));
        QVERIFY2(TestSupport::clickItem(chat, QStringLiteral("sendButton")).isEmpty(), "sendButton");
        QTRY_COMPARE(TestSupport::transcriptMessages(chat),
                     (QStringList{QStringLiteral("Are you free at three?"), QStringLiteral("Yes, call me")}));
        QCOMPARE(window->getSession()->getChat()->messages().last(), QStringLiteral("me: Yes, call me"));

        // The same party calls: the chat keeps the window and shows the call.
        QVERIFY(play(QStringLiteral("incoming-call sip:frank@demo.tavo as c2\n")));
        QTRY_COMPARE(window->getSession()->getState(), 3u);
        QCOMPARE(shownPanes(window), QStringLiteral("ChatWidget"));
        QTRY_VERIFY(TestSupport::findItem(chat, QStringLiteral("chatCallBar"))->isVisible());
        QCOMPARE(TestSupport::findItem(chat, QStringLiteral("chatCallState"))->property("text").toString(),
                 QStringLiteral("Incoming call"));
        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // A file for a party who cannot take one: the chooser opens where the
    // user keeps documents, the file is chosen by typing its path, and the
    // transcript says it was not sent and why.
    void fileThePartyCannotTakeIsSaid()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("message sip:carol@demo.tavo \"Send me the notes?\"\n")));
        QTRY_COMPARE(shownPopups().size(), 1);
        QPointer<CommunicationNotification> popup = shownPopups().first();
        QPointer<CommunicationsWindow> window = commsWindows().first();
        QVERIFY2(TestSupport::clickItem(popup, QStringLiteral("notificationArea")).isEmpty(), "notificationArea");
        QTRY_VERIFY(window->isVisible());
        QView chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QTRY_COMPARE(TestSupport::transcriptMessages(chat), QStringList{QStringLiteral("Send me the notes?")});

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes <1>.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the notes");
        file.close();
        QVERIFY2(TestSupport::clickItem(chat, QStringLiteral("sendFileButton")).isEmpty(), "sendFileButton");
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = window->findChild<QFileDialog*>()) && chooser->isVisible());
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString start = QFileInfo(documents).isDir() ? documents : QDir::homePath();
        QCOMPARE(chooser->directory().absolutePath(), QDir(start).absolutePath());
        QTest::keyClicks(chooser->focusWidget(), path);
        QTest::keyClick(chooser->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!window->findChild<QFileDialog*>());
        const QString line = QStringLiteral("(function(){ var l = document.querySelectorAll('.system_msg');"
                                            " return l.length ? l[l.length - 1].textContent : ''; })()");
        QVariant shown;
        QQuickItem* page = TestSupport::findItem(chat, QStringLiteral("messageView"));
        QTRY_VERIFY(
            QMetaObject::invokeMethod(page, "evaluateJavaScript", Q_RETURN_ARG(QVariant, shown), Q_ARG(QString, line))
            && shown.toString().startsWith(QStringLiteral("The file \"notes <1>.txt\" could not be sent because ")));
        // The party by name, and what to do.
        QVERIFY2(shown.toString().endsWith(QStringLiteral(" cannot receive files now. Send it again once ")
                                           + window->sessionState()->peerName() + QStringLiteral(" is signed in.")),
                 qPrintable(shown.toString()));
        QVERIFY2(!shown.toString().contains(QStringLiteral("sip:")), qPrintable(shown.toString()));
        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // The window of a call an assistant takes for an executive names the
    // caller as the executive's settings say.
    void executiveCallTitles_data()
    {
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("title");
        const QString executive = QStringLiteral("executive=sip:carol@demo.tavo ");
        QTest::newRow("originator's name and number")
            << executive + QStringLiteral("name-mode=Originator number-mode=Originator")
            << QStringLiteral("\u2068Bruno Bell\u2069 (bob) is calling for \u2068Carol Chen\u2069");
        QTest::newRow("originator's name, executive's number")
            << executive + QStringLiteral("name-mode=Originator number-mode=Executive")
            << QStringLiteral("\u2068Bruno Bell\u2069  is calling for \u2068Carol Chen\u2069");
        QTest::newRow("executive's name, originator's number")
            << executive + QStringLiteral("name-mode=Executive number-mode=Originator")
            << QStringLiteral("\u2068Bruno Bell\u2069 (bob)");
        QTest::newRow("executive's name and number")
            << executive + QStringLiteral("name-mode=Executive number-mode=Executive") << QStringLiteral("Bruno Bell");
    }

    void executiveCallTitles()
    {
        QFETCH(QString, details);
        QFETCH(QString, title);
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo name=\"Bruno Bell\" ") + details
                     + QStringLiteral(" as c1\n")));
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<CommunicationsWindow> window = commsWindows().first();
        QTRY_COMPARE(window->windowTitle2(), title);
        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    void incomingCallDeclinedFromItsNotification()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("incoming-call sip:dave@demo.tavo as c1\nwait call c1 ended\n")));
        QTRY_COMPARE(shownPopups().size(), 1);
        QPointer<CommunicationNotification> popup = shownPopups().first();
        QPointer<CommunicationsWindow> window = commsWindows().first();
        QVERIFY2(TestSupport::clickItem(popup, QStringLiteral("declineButton")).isEmpty(), "declineButton");
        QTRY_VERIFY(popup.isNull());
        // The declined call was never answered: its session and hidden window go.
        QTRY_VERIFY(window.isNull());
        QTRY_VERIFY(!m_Scenario->isRunning());
        signOut(main);
    }

    // One click on an answer of a call's pop-up sends one request, and the
    // call gets one pop-up and one start of the ringer.
    void oneClickOnThePopUpSendsOneRequest_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("serviceState");
        QTest::newRow("Audio") << QStringLiteral("audioButton") << QStringLiteral("active");
        QTest::newRow("Decline") << QStringLiteral("declineButton") << QStringLiteral("gone");
    }

    void oneClickOnThePopUpSendsOneRequest()
    {
        QFETCH(QString, button);
        QFETCH(QString, serviceState);
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(channel() && callHelper());
        QSignalSpy ringerStarts(callHelper(), &Utils::WindowManagerCallHelper::playingIncomingCallAlert);
        PopupCounter popups;
        QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\n")));
        QTRY_COMPARE(shownPopups().size(), 1);
        QPointer<CommunicationNotification> popup = shownPopups().first();
        const QString callId = popup->getSession()->getCall()->objectId();
        QSignalSpy replies(channel(), &Vyx::Backend::Channel::replied);

        QVERIFY2(TestSupport::clickItem(popup, button).isEmpty(), qPrintable(button));
        QTRY_VERIFY(popup.isNull());
        const QList<Vyx::Backend::Reply> answers = repliesUntilNow(replies);
        QCOMPARE(answers.size(), 1);
        QVERIFY2(answers.first().success, qPrintable(answers.first().error));
        QTRY_COMPARE(worldState(service(), callId), serviceState);
        QCOMPARE(popups.shown, 1);
        QCOMPARE(ringerStarts.size(), 1);
        QTRY_VERIFY(!callHelper()->isRinging());
        signOut(main);
    }

    // A second call answered while a video call goes on: the question says
    // the ongoing call will be held, Yes holds it (its window says so and
    // its video stops) and then answers the second.
    void secondCallHoldsTheFirst()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("incoming-call sip:frank@demo.tavo video as c1\n")));
        QTRY_COMPARE(shownPopups().size(), 1);
        QPointer<CommunicationNotification> first = shownPopups().first();
        // The video call's pop-up names who calls; its Video button answers.
        QCOMPARE(TestSupport::findItem(first, QStringLiteral("headerText"))->property("text").toString(),
                 QStringLiteral("Frank Fischer"));
        QCOMPARE(TestSupport::findItem(first, QStringLiteral("secondRow"))->property("text").toString(),
                 QStringLiteral("Incoming call"));
        QPointer<CommunicationsWindow> frank = findWindowOf(first);
        Vyx::MediaEngine::Call frankCall = first->getSession()->getCall();
        QVERIFY2(TestSupport::clickItem(first, QStringLiteral("videoButton")).isEmpty(), "videoButton");
        QTRY_COMPARE(worldState(service(), frankCall->objectId()), QStringLiteral("active"));
        QTRY_VERIFY(frank->isVisible());
        QTRY_VERIFY(frankCall->videoRenderer() && frankCall->videoRenderer()->isRendering());

        QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo as c2\n")));
        QTRY_COMPARE(shownPopups().size(), 1);
        QPointer<CommunicationNotification> second = shownPopups().first();
        const QString bobCall = second->getSession()->getCall()->objectId();
        QVERIFY2(TestSupport::clickItem(second, QStringLiteral("audioButton")).isEmpty(), "audioButton");
        QTRY_COMPARE(boxes().size(), 1);
        QPointer<Dialogs::MessageWindow> box = boxes().first();
        QCOMPARE(box->text(), QStringLiteral("Answering a call will put ongoing call on hold. Continue?"));
        // Nothing happens before the answer.
        QCOMPARE(worldState(service(), frankCall->objectId()), QStringLiteral("active"));
        QPushButton* yes = box->buttonBox()->button(QDialogButtonBox::Yes);
        QTest::mouseClick(yes, Qt::LeftButton, Qt::NoModifier, yes->rect().center());

        QTRY_COMPARE(worldState(service(), frankCall->objectId()), QStringLiteral("held"));
        QTRY_COMPARE(worldState(service(), bobCall), QStringLiteral("active"));
        QTRY_COMPARE(frank->stateText(), QStringLiteral("On hold"));
        QVERIFY(!frankCall->videoRenderer()->isRendering());
        signOut(main);
    }

    // The window's title names the party with its presence, which the
    // service shows as "Call" while the call goes on.
    void windowTitleShowsThePartyInACall()
    {
        Ringing call;
        STEP_DONE(ringIn(QStringLiteral("incoming-call sip:frank@demo.tavo video as c1\n"), &call));
        const QString callId = call.popup->getSession()->getCall()->objectId();
        QCOMPARE(call.window->windowTitle2(), QStringLiteral("\u2068Frank Fischer\u2069 (Available)"));
        QVERIFY2(TestSupport::clickItem(call.popup, QStringLiteral("videoButton")).isEmpty(), "videoButton");
        QTRY_VERIFY(call.window->isVisible());
        QTRY_COMPARE(call.window->windowTitle2(), QStringLiteral("\u2068Frank Fischer\u2069 (Call)"));
        // The title bar says it once the user comes to the window (the
        // incoming call had flagged it).
        QVERIFY(TestSupport::activate(call.window));
        QTRY_COMPARE(call.window->windowTitle(), QStringLiteral("\u2068Frank Fischer\u2069 (Call)"));
        QVERIFY(!call.window->alerts()->alerted());
        QVERIFY(play(QStringLiteral("hang-up ") + callId + QLatin1Char('\n')));
        QTRY_COMPARE(call.window->stateText(), QStringLiteral("Call ended"));
        QTRY_COMPARE(call.window->windowTitle(), QStringLiteral("\u2068Frank Fischer\u2069 (Available)"));
        signOut(call.main);
    }

    // Hide Window never loses a call: the hidden window stays listed, by
    // its title, in the main window's Conversations menu.
    // The options menu of a call's window acts on the party: View Profile
    // for anyone, Edit Profile for a listed contact, Add Contact for a
    // party who is none; View Profile opens the party's card.
    void optionsMenuActsOnTheParty_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("absent");
        // What the card names the party by.
        QTest::addColumn<QString>("cardShows");
        QTest::newRow("a contact") << "incoming-call sip:bob@demo.tavo as c1\n"
                                   << QStringList{QStringLiteral("View Profile"), QStringLiteral("Edit Profile")}
                                   << QStringList{QStringLiteral("Add Contact"), QStringLiteral("Join Room")}
                                   << "Bob Baker";
        QTest::newRow("a stranger") << "incoming-call sip:zed@far.example name=Zed as c1\n"
                                    << QStringList{QStringLiteral("View Profile"), QStringLiteral("Add Contact")}
                                    << QStringList{QStringLiteral("Edit Profile"), QStringLiteral("Join Room")}
                                    << "zed@far.example";
    }

    void optionsMenuActsOnTheParty()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, absent);
        QFETCH(QString, cardShows);
        Ringing call;
        STEP_DONE(answerByAudio(line, &call));
        const auto openOptions = [&call]() -> QMenu* {
            if (!TestSupport::clickItem(call.window->views()->pane(QStringLiteral("Footer")),
                                        QStringLiteral("footerOptionsButton"))
                     .isEmpty())
                return nullptr;
            QMenu* menu = nullptr;
            (void)QTest::qWaitFor(
                [&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; });
            return menu;
        };
        QMenu* menu = openOptions();
        QVERIFY(menu);
        QStringList shown;
        for (QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                shown << action->text().remove(QLatin1Char('&'));
        for (const QString& entry : offered)
            QVERIFY2(shown.contains(entry),
                     qPrintable(entry + QStringLiteral(" not in ") + shown.join(QLatin1Char('|'))));
        for (const QString& entry : absent)
            QVERIFY2(!shown.contains(entry), qPrintable(entry + QStringLiteral(" in ") + shown.join(QLatin1Char('|'))));
        const QString clicked = TestSupport::clickMenuEntry(menu, QStringLiteral("View Profile"));
        QVERIFY2(clicked.isEmpty(), qPrintable(clicked));
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY([&card] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shownCard = qobject_cast<QML::ContactCard*>(widget))
                    if (shownCard->isVisible())
                        card = shownCard;
            return card != nullptr;
        }());
        QVERIFY(card->getContact());
        QVERIFY2(card->getContact()->getDisplayName().contains(cardShows),
                 qPrintable(card->getContact()->getDisplayName()));
        card->close();
        signOut(call.main);
        QTRY_VERIFY(call.window.isNull());
    }

    // The call's pop-up offers the chat beside its header: a click takes the
    // pop-up down and the chat with the caller starts in the call's window.
    void popupChatIconStartsTheChat()
    {
        Ringing call;
        STEP_DONE(ringIn(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\n"), &call));
        QQuickItem* icon = TestSupport::findItem(call.popup, QStringLiteral("headerChatButton"));
        QVERIFY(icon);
        QTRY_VERIFY(icon->isVisible());
        QVERIFY2(TestSupport::clickItem(call.popup, QStringLiteral("headerChatButton")).isEmpty(), "headerChatButton");
        QTRY_VERIFY(call.popup.isNull() || !call.popup->isVisible());
        QTRY_VERIFY(call.window->getSession() && call.window->getSession()->chatActive());
        QTRY_VERIFY(call.window->isVisible());
        signOut(call.main);
        QTRY_VERIFY(call.window.isNull());
    }

    void callWindowOffersNoWayToLoseIt()
    {
        Ringing call;
        STEP_DONE(answerByAudio(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\n"), &call));
        CHOOSE(TestSupport::menuBarOf(call.window), "Communication", "Hide Window");
        QTRY_VERIFY(!call.window->isVisible());
        QMenuBar* bar = TestSupport::menuBarOf(call.main);
        QMenu* conversations = TestSupport::barMenu(bar, QStringLiteral("Conversations"));
        QVERIFY(conversations);
        QVERIFY(conversations->menuAction()->isVisible());
        QStringList listed;
        // (Alice's My Room Invitations is a submenu of its own, not a window.)
        for (QAction* action : conversations->actions())
            if (action->menu() && action->isVisible()
                && action->text().remove(QLatin1Char('&')) != "My Room Invitations")
                listed << action->text();
        QCOMPARE(listed, QStringList{call.window->windowTitle2()});
        QCOMPARE(call.window->stateText(), QStringLiteral("In call"));
        signOut(call.main);
    }

    void callFromAScenarioIsAnsweredByBob()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("call bob\n")));
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<CommunicationsWindow> window = commsWindows().first();
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->sessionState()->peerName(), QStringLiteral("Bob Baker"));
        QCOMPARE(window->stateText(), QStringLiteral("Calling..."));
        QVERIFY(shownPopups().isEmpty());
        // Bob's profile answers after 3 s.
        QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("In call"), 10000);

        // The toolbar's call button ends it; closing the window ends the session.
        QVERIFY2(TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")),
                                        QStringLiteral("toolbarButton_call"))
                     .isEmpty(),
                 "toolbarButton_call");
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
        // The ended call stays in its pane; the window's close (its title
        // bar's button, as the window manager sends it) closes the window.
        QCOMPARE(shownPanes(window), QStringLiteral("CallWidget"));
        QVERIFY(window->close());
        QTRY_VERIFY(window.isNull());
        signOut(main);
    }

    // The moderator's news of a session reach its window: a failed
    // moderator operation shows its text, and being dismissed shows one box
    // (its kicker as plain text) whose text a second dismissal changes.
    void moderatorNewsReachTheSessionsWindow()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\n")));
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<CommunicationsWindow> window = commsWindows().first();
        QVERIFY(window->getSession());
        const QString id = window->getSession()->getId();
        QVERIFY(window->sessionState()->meetMeError().isEmpty());
        QVERIFY(play(QStringLiteral("meetme-error %1 3\n").arg(id)));
        QTRY_VERIFY(!window->sessionState()->meetMeError().isEmpty());

        QVERIFY(play(QStringLiteral("kick %1 \"<b>Bob</b> & Co\"\n").arg(id)));
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = window->findChild<QMessageBox*>(QStringLiteral("dismissedBox"))) && box->isVisible());
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QVERIFY2(box->text().contains(QStringLiteral("<b>Bob</b> & Co")), qPrintable(box->text()));
        QVERIFY(play(QStringLiteral("kick %1 \"Carol\"\n").arg(id)));
        QTRY_VERIFY(box->text().contains(QStringLiteral("Carol")));
        QCOMPARE(window->findChildren<QMessageBox*>(QStringLiteral("dismissedBox")).size(), 1);
        // News of a session nobody has change nothing.
        QVERIFY(play(QStringLiteral("kick call-999 \"Nobody\"\n")));
        QCOMPARE(window->findChildren<QMessageBox*>(QStringLiteral("dismissedBox")).size(), 1);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(window->findChildren<QMessageBox*>(QStringLiteral("dismissedBox")).isEmpty());
        signOut(main);
    }

    // Missed calls and waiting voice messages from the service show as the
    // history's badge; the counts outlive a sign-out.
    void missedCallsAndVoiceMailsShowOnTheBadge()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        auto badgeCount = [&main] { return badgeText(main); };
        QCOMPARE(badgeCount(), QString());
        QVERIFY(play(QStringLiteral("missed-call bob\nvoice-mails 2 1\n")));
        QTRY_COMPARE(main->badgeHandler()->badgeCount(), 3);
        QTRY_COMPARE(badgeCount(), QStringLiteral("3"));
        QVERIFY(play(QStringLiteral("missed-call sip:carol@demo.tavo\nvoice-mails 0\n")));
        QTRY_COMPARE(badgeCount(), QStringLiteral("2"));

        signOut(main);
        main = signIn();
        QVERIFY(main);
        QTRY_COMPARE(badgeCount(), QStringLiteral("2"));
        QVERIFY(play(QStringLiteral("voice-mails 9999 0\n")));
        // The handler counts them all; the left pane's badge shows "9+" above 9.
        QTRY_COMPARE(main->badgeHandler()->badgeCount(), 10001);
        QTRY_COMPARE(badgeCount(), QStringLiteral("9+"));
        signOut(main);
    }

    // A call that rings until its caller gives up is a missed call: the
    // history's badge counts one more.
    void unansweredCallRaisesTheBadge()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("voice-mails 0\n")));
        const QString account = QStringLiteral("alice@demo.tavo");
        QTRY_COMPARE(main->badgeHandler()->badgeCount(), Vyx::Service::TimelineArea::newCommsCount(service(), account));
        const int before = main->badgeHandler()->badgeCount();
        QTRY_COMPARE(badgeText(main), before ? QString::number(before) : QString());

        QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\nafter 1 s: hang-up c1\n")));
        QTRY_COMPARE(shownPopups().size(), 1);
        QTRY_COMPARE(badgeText(main), QString::number(before + 1));
        QTRY_VERIFY(shownPopups().isEmpty());
        QCOMPARE(Vyx::Service::TimelineArea::newCommsCount(service(), account), before + 1);
        signOut(main);
    }

    // The pop-up's × ignores the call: the pop-up goes and the ringer
    // stops, the call rings on for the caller, and when the caller gives up
    // it is a missed call on the history's badge.
    void ignoredCallRingsOnAndIsMissed()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        const QString account = QStringLiteral("alice@demo.tavo");
        QTRY_COMPARE(main->badgeHandler()->badgeCount(), Vyx::Service::TimelineArea::newCommsCount(service(), account));
        const int before = Vyx::Service::TimelineArea::newCommsCount(service(), account);
        QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\n")));
        QTRY_COMPARE(shownPopups().size(), 1);
        QPointer<CommunicationNotification> popup = shownPopups().first();
        const QString callId = popup->getSession()->getCall()->objectId();
        QVERIFY(callHelper()->isRinging());
        QSignalSpy replies(channel(), &Vyx::Backend::Channel::replied);

        QVERIFY2(TestSupport::clickItem(popup, QStringLiteral("ignoreButton")).isEmpty(), "ignoreButton");
        QTRY_VERIFY(popup.isNull());
        QVERIFY(!callHelper()->isRinging());
        QVERIFY(repliesUntilNow(replies).isEmpty());
        QCOMPARE(worldState(service(), callId), QStringLiteral("ringing"));

        QVERIFY(play(QStringLiteral("hang-up ") + callId + QLatin1Char('\n')));
        QTRY_COMPARE(worldState(service(), callId), QStringLiteral("gone"));
        QTRY_COMPARE(Vyx::Service::TimelineArea::newCommsCount(service(), account), before + 1);
        QTRY_COMPARE(badgeText(main), QString::number(before + 1));
        signOut(main);
    }

    // The session's media engine configurator lives with the session; the
    // team-telephony window lists the watched lines, follows a ringing line
    // and keeps its alert quiet while the user's own ringer sounds.
    void teamTelephonyWindowFollowsTheLinesAndTheOwnRinger()
    {
        QPointer<QML::MainWindow> main = signIn();
        QVERIFY(main);
        QVERIFY(m_App->findChild<MediaEngineConfigurator*>());
        QTRY_VERIFY(main->blfWindow() && main->blfWindow()->isVisible());
        QPointer<QML::BlfWindow> blf = main->blfWindow();
        // Shown beside the main window, which keeps the focus.
        QTRY_VERIFY(main->isActiveWindow());
        QCOMPARE(blf->windowTitle(), QStringLiteral("Team Telephony"));
        auto rowText = [&blf](int row) {
            QQuickItem* item = TestSupport::findItem(blf->view(), QStringLiteral("blfRow%1").arg(row));
            QQuickItem* text = item ? item->findChild<QQuickItem*>(QStringLiteral("blfRowText")) : nullptr;
            return text ? text->property("text").toString() : QString();
        };
        QTRY_COMPARE(rowText(0), QStringLiteral("\u2068Bob Baker\u2069 (Available)"));

        QVERIFY(play(QStringLiteral("line bob ringing\n")));
        QTRY_COMPARE(rowText(0), QStringLiteral("\u2068Bob Baker\u2069 (Ringing)"));
        Utils::BlfCallAlertHandler* alert = blf->alertHandler();
        QVERIFY(alert->playAlertEnabled());

        // The user's own call rings: the call helper's ringer signals reach
        // the alert; declining the call stops the own ringer.
        QVERIFY(play(QStringLiteral("incoming-call sip:carol@demo.tavo as c1\n")));
        QTRY_VERIFY(alert->callRingerPlaying());
        QTRY_COMPARE(shownPopups().size(), 1);
        QVERIFY2(TestSupport::clickItem(shownPopups().first(), QStringLiteral("declineButton")).isEmpty(),
                 "declineButton");
        QTRY_VERIFY(!alert->callRingerPlaying());

        QVERIFY(play(QStringLiteral("line bob idle\n")));
        QTRY_COMPARE(rowText(0), QStringLiteral("\u2068Bob Baker\u2069 (Available)"));
        signOut(main);
        QTRY_VERIFY(blf.isNull());
        QTRY_VERIFY(!m_App->findChild<MediaEngineConfigurator*>());
    }

    // Scenario lines of the badge's commands that are refused before
    // anything plays.
    void refusedBadgeCommands_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("missed call without caller") << QStringLiteral("missed-call");
        QTest::newRow("missed call with two") << QStringLiteral("missed-call bob carol");
        QTest::newRow("voice mails without count") << QStringLiteral("voice-mails");
        QTest::newRow("negative count") << QStringLiteral("voice-mails -1");
        QTest::newRow("text count") << QStringLiteral("voice-mails <b>2</b>");
        QTest::newRow("huge count") << QStringLiteral("voice-mails 99999999999999");
        QTest::newRow("three counts") << QStringLiteral("voice-mails 1 2 3");
    }

    void refusedBadgeCommands()
    {
        QFETCH(QString, line);
        Vyx::Service::Scenario scenario(service());
        QString error;
        QVERIFY(!scenario.parse(line + QLatin1Char('\n'), &error));
        QVERIFY(!error.isEmpty());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestCallsE2E>(argc, argv);
}

#include "tst_e2e_calls.moc"
