// The share area against the embedded service: two clients in one session
// share, pause, resume and stop with frames at most at the configured rate;
// the owner dismisses a viewer; the scenario commands and the condition;
// hostile frames and reports (sizes, formats, frames after the stop, error
// types and codes out of range, names with markup and control characters);
// the window model's suppression list under the model tester; the share's
// mute, refused beside a desk-phone call.

#include "demo_credentials.h"
#include "log_capture.h"

#include <BrevClient/FrameCodec.h>
#include <BrevClient/ScreenCapture.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Share.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Service/Areas/ShareArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Webcollab/BrevHandler.h>
#include <Vyx/Webcollab/BrevSession.h>
#include <Vyx/Webcollab/ShareController.h>
#include <Vyx/Webcollab/WebcollabBase.h>
#include <Vyx/Webcollab/WindowModel.h>

#include <BrevClient/ScraperModels.h>
#include <BrevClient/ScrapingObjectManager.h>
#include <BrevClient/ShareSources.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using BrevClient::FrameCodec;
using Vyx::Controllers::CommunicationSession;
using Vyx::Service::ShareArea;
using Vyx::Sessions::SessionManagerBase;
using Vyx::Webcollab::WebcollabBase;

// QtTest runs init before and cleanup after every test function and every data row, so each row
// starts with a new clock, service, script and clients, and nothing carries from one row to the
// next.
class TestShare : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everySessionHasAShareHandler();
    void backgroundColourReachesEveryShare();
    void aliceSharesAndBobViews();
    void framesKeepToTheRate_data();
    void framesKeepToTheRate();
    void ownerDismissesAViewerOnce();
    void onlyTheOwnerDismissesOrAllows();
    void unknownVerbAndSessionAreRefused_data();
    void unknownVerbAndSessionAreRefused();
    void scenarioCommandsAreChecked_data();
    void scenarioCommandsAreChecked();
    void contactSharesThroughTheScenario();
    void reportsReachTheShare_data();
    void reportsReachTheShare();
    void hostileFramesAreRefused_data();
    void hostileFramesAreRefused();
    void framesAfterTheStopAreDropped();
    void hostileStatesAreIgnored_data();
    void hostileStatesAreIgnored();
    void namesArePlainText_data();
    void namesArePlainText();
    void encodeFitsLargeFramesIntoTheLimits_data();
    void encodeFitsLargeFramesIntoTheLimits();
    void testPictureMoves();
    void suppressionListFollowsWindows();
    void startRefusesASourceThatHasGone_data();
    void startRefusesASourceThatHasGone();
    void selectSwitchesTheSharedSource();
    void selectIsTheSharersAlone();
    void chosenApplicationIsShared();
    void appWindowsListedAndSharedWhileOpen();
    void muteFollowsTheCallKind_data();
    void muteFollowsTheCallKind();
    void muteIsTheSharersAlone_data();
    void muteIsTheSharersAlone();
    void clientGivesItsCallKind_data();
    void clientGivesItsCallKind();
    void displaysComeAndGo();
    void unpluggedSharedDisplayEndsTheShare_data();
    void unpluggedSharedDisplayEndsTheShare();

    void invitationWaitsForTheAnswer_data();
    void invitationWaitsForTheAnswer();
    void onlyAnInvitationIsAnswered_data();
    void onlyAnInvitationIsAnswered();

    void orphanInvitationReachesTheSession_data();
    void orphanInvitationReachesTheSession();
    void orphanInvitationIsClearedByAnythingButAName_data();
    void orphanInvitationIsClearedByAnythingButAName();
    void shareTagNamingNoShareMarksAMismatch_data();
    void shareTagNamingNoShareMarksAMismatch();
    void receivedChatMessageShareTags_data();
    void receivedChatMessageShareTags();
    void hostileSharelessEventsAreIgnored_data();
    void hostileSharelessEventsAreIgnored();

private:
    // Sends a verb of the share area for alice's session; the reply's error
    // ("" when accepted).
    QString request(CommunicationSession* session, const QString& verb, const QVariantMap& arguments);
    // Returns null unless sign-in succeeded and the session is signed in with a comms controller;
    // the client is kept in m_Clients in every case.
    SessionManagerBase* signIn(const QString& user);
    Vyx::Controllers::CommsSessionController* comms(SessionManagerBase* s) const { return s->commsSessionController(); }
    // alice calls bob; her session and his.
    bool callBob(CommunicationSession** mine, CommunicationSession** theirs);
    // Null while the session has no web collaboration yet, or when it is not a WebcollabBase.
    static WebcollabBase* shareOf(CommunicationSession* session)
    {
        return qobject_cast<WebcollabBase*>(session->getWebCollab());
    }
    // Empty on success; otherwise the script's problem text, or "refused" when it gave none, so a
    // refused line never reads as a success.
    QString run(const QString& line);
    // Runs the service's pending work; tests call it after each action so replies and events have
    // arrived before they check state.
    void idle() { m_Service->scheduler()->runUntilIdle(); }

    // Handed to the service in init; the test object is its parent, and cleanup deletes it.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    // Clients made by signIn, which have no parent; cleanup deletes them.
    QList<Vyx::Client*> m_Clients;
};

// The service is built on the built-in demo data with the manual clock, then the script that runs
// scenario lines against it; the script takes the service, so it comes second.
void TestShare::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this,
                                          m_Clock);
    m_Script = new Vyx::Service::Script(m_Service, this);
}

// Clients go first, as each was built on m_Service, then the script that holds the service, then
// the service, then the clock the service was given.
void TestShare::cleanup()
{
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Script;
    m_Script = nullptr;
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
}

SessionManagerBase* TestShare::signIn(const QString& user)
{
    // No parent: m_Clients owns it.
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    // Appended before signin, so cleanup deletes it even when sign-in fails.
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    // Sign-in completes through the service's scheduler, so the session is checked only after
    // idle.
    idle();
    SessionManagerBase* session = client->currentSession();
    // A session without a comms controller cannot place calls, so it counts as a failure too.
    return session && session->isSignedIn() && session->commsSessionController() ? session : nullptr;
}

bool TestShare::callBob(CommunicationSession** mine, CommunicationSession** theirs)
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    if (!alice || !bob)
        return false;
    // Calling bob's SIP address should leave exactly one session on each side once the service has
    // run.
    comms(alice)->createCall(QStringLiteral("sip:bob@demo.tavo"));
    idle();
    // Any other session count means the call did not set up as the tests assume; the
    // out-parameters are then left untouched.
    if (comms(alice)->getSessions().size() != 1 || comms(bob)->getSessions().size() != 1)
        return false;
    *mine = comms(alice)->getSessions().first();
    *theirs = comms(bob)->getSessions().first();
    return true;
}

QString TestShare::run(const QString& line)
{
    QString problem;
    // run returns false for a refused line, and problem may be left empty.
    if (!m_Script->run(line, nullptr, &problem))
        return problem.isEmpty() ? QStringLiteral("refused") : problem;
    // Only an accepted line is followed by idle, so its effects are in place when run returns.
    idle();
    return QString();
}

// A call gives each side a share handler from the start; no web collaboration exists until a share
// is made, while the share controller is already there.
void TestShare::everySessionHasAShareHandler()
{
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    QVERIFY(mine->getBrevHandler());
    QVERIFY(theirs->getBrevHandler());
    // The "brevHandler" property hands out the same object as getBrevHandler, so code that reaches
    // it by name gets that instance.
    QCOMPARE(mine->property("brevHandler").value<QObject*>(), static_cast<QObject*>(mine->getBrevHandler()));
    QVERIFY(!mine->getWebCollab());
    QVERIFY(mine->shareController());
}

// The colour a viewer paints around the shared picture: the session
// manager's share controller hands it to every share, those made later too;
// an invalid colour is not taken.
void TestShare::backgroundColourReachesEveryShare()
{
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    SessionManagerBase* alice = m_Clients.first()->currentSession();
    Vyx::Webcollab::ShareController* shares = alice->webcollabController();
    QVERIFY(shares);
    QCOMPARE(shares, mine->shareController());
    // ensureWebcollab makes the session's share on demand, and a new share has no colour.
    WebcollabBase* before = shares->ensureWebcollab(mine);
    QVERIFY(!before->backgroundColor().isValid());
    QSignalSpy changed(before, &WebcollabBase::backgroundColorChanged);
    // The controller pushes the colour into the share made before the call and emits
    // backgroundColorChanged once.
    shares->setBackgroundColor(QColor(0x20, 0x30, 0x40));
    QCOMPARE(before->backgroundColor(), QColor(0x20, 0x30, 0x40));
    QCOMPARE(changed.size(), 1);
    // The same colour again emits nothing: the count stays at 1.
    shares->setBackgroundColor(QColor(0x20, 0x30, 0x40));
    QCOMPARE(changed.size(), 1);
    // An invalid QColor is ignored by both the controller and the share, so the earlier colour
    // stays.
    shares->setBackgroundColor(QColor());
    QCOMPARE(before->backgroundColor(), QColor(0x20, 0x30, 0x40));
    QCOMPARE(shares->backgroundColor(), QColor(0x20, 0x30, 0x40));
    // Bob's client was handed no colour: his share has none.
    QVERIFY(!theirs->shareController()->ensureWebcollab(theirs)->backgroundColor().isValid());
    // A session of alice's made afterwards: its share gets her colour.
    comms(alice)->createCall(QStringLiteral("sip:carol@demo.tavo"));
    idle();
    QCOMPARE(comms(alice)->getSessions().size(), 2);
    // The second session of alice's is the call to carol, made after the colour was set.
    CommunicationSession* later = comms(alice)->getSessions().last();
    QVERIFY(later != mine);
    // A share made after setBackgroundColor still gets the colour, so the controller keeps it for
    // later shares.
    QCOMPARE(shares->ensureWebcollab(later)->backgroundColor(), QColor(0x20, 0x30, 0x40));
}

void TestShare::aliceSharesAndBobViews()
{
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    QSignalSpy bobState(theirs, &CommunicationSession::sessionStateChanged);
    // startShare goes through the service; the shares on both sides exist only after idle.
    mine->getBrevHandler()->startShare();
    idle();
    WebcollabBase* hers = shareOf(mine);
    WebcollabBase* his = shareOf(theirs);
    QVERIFY(hers && his);
    // The sharer's side is at 7 as owner and floor holder; the viewer's is at 9, with the floor
    // holder given by SIP address.
    QCOMPARE(hers->getState(), 7);
    QVERIFY(hers->isOwner());
    QVERIFY(hers->isFloorHolder());
    QCOMPARE(his->getState(), 9);
    QVERIFY(!his->isOwner());
    QVERIFY(!his->isFloorHolder());
    QCOMPARE(his->floorHolderJid(), QStringLiteral("sip:alice@demo.tavo"));
    // Both sessions carry the ShareMedia bit while the share runs.
    QVERIFY(theirs->getState() & CommunicationSession::ShareMedia);
    QVERIFY(mine->getState() & CommunicationSession::ShareMedia);
    QVERIFY(!bobState.isEmpty());
    auto* brev = qobject_cast<Vyx::Webcollab::WebcollabNew*>(his);
    QVERIFY(brev);
    // Bob's side is a WebcollabNew whose Brev session is at 3 while he views.
    QCOMPARE(brev->getBrevSession()->getState(), 3);

    // Frames reach bob, never alice, driven by the service's clock.
    QSignalSpy bobFrames(his, &WebcollabBase::frameChanged);
    QSignalSpy aliceFrames(hers, &WebcollabBase::frameChanged);
    // One second at the default rate of 15 a second, the value a refused setFrameRate leaves,
    // allows at most 15 frames; the test takes 10 to 15.
    m_Service->scheduler()->advance(1000);
    QVERIFY(bobFrames.size() >= 10);
    QVERIFY(bobFrames.size() <= 15);
    QCOMPARE(aliceFrames.size(), 0);
    const QImage frame = bobFrames.last().first().value<QImage>();
    // The viewer gets the test picture at its full size.
    QCOMPARE(frame.size(), QSize(BrevClient::ScreenCapture::TestWidth, BrevClient::ScreenCapture::TestHeight));

    // Pause: no frames; bob's viewer stops.
    QSignalSpy bobStopped(his, &WebcollabBase::shareStopped);
    // stopShare pauses: the sharer moves to 8, the viewer to 5, and bob's side emits shareStopped
    // once.
    hers->stopShare();
    idle();
    QCOMPARE(hers->getState(), 8);
    QCOMPARE(his->getState(), 5);
    QCOMPARE(bobStopped.size(), 1);
    // Cleared before advancing, so only frames sent during the pause would be counted.
    bobFrames.clear();
    m_Service->scheduler()->advance(2000);
    QCOMPARE(bobFrames.size(), 0);

    // Resume, then stop: everyone back to 0 and the share bit gone.
    hers->startShare();
    idle();
    QCOMPARE(hers->getState(), 7);
    QCOMPARE(his->getState(), 9);
    m_Service->scheduler()->advance(500);
    QVERIFY(!bobFrames.isEmpty());
    QSignalSpy aliceStopped(hers, &WebcollabBase::shareStopped);
    // stop ends the share for both: each side returns to 0 and loses ShareMedia, and two more
    // seconds bring no frames.
    hers->stop();
    idle();
    QCOMPARE(hers->getState(), 0);
    QCOMPARE(his->getState(), 0);
    QCOMPARE(aliceStopped.size(), 1);
    QVERIFY(!(theirs->getState() & CommunicationSession::ShareMedia));
    QVERIFY(!(mine->getState() & CommunicationSession::ShareMedia));
    bobFrames.clear();
    m_Service->scheduler()->advance(1000);
    QCOMPARE(bobFrames.size(), 0);
}

// Rates from 1 to 30 a second are taken; 0, negatives and 100 are refused and leave the service's
// default of 15.
void TestShare::framesKeepToTheRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1 a second") << 1 << true;
    QTest::newRow("15 a second") << 15 << true;
    QTest::newRow("30 a second") << 30 << true;
    QTest::newRow("100 a second is refused") << 100 << false;
    QTest::newRow("0 is refused") << 0 << false;
    QTest::newRow("negative is refused") << -5 << false;
}

void TestShare::framesKeepToTheRate()
{
    QFETCH(int, rate);
    QFETCH(bool, accepted);
    ShareArea* area = ShareArea::of(m_Service);
    QVERIFY(area);
    // The rate is set on this row's fresh service before the call and the share begin.
    QCOMPARE(area->setFrameRate(rate), accepted);
    const int effective = area->frameRate();
    // A refused rate leaves 15, so for the row with 100 the effective rate is 15.
    QCOMPARE(effective, accepted ? rate : 15);
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    mine->getBrevHandler()->startShare();
    idle();
    QSignalSpy frames(shareOf(theirs), &WebcollabBase::frameChanged);
    // Over two seconds the viewer gets between the rate and twice the rate: at 15 a second, 15 to
    // 30 frames; the 60 bound is 30 a second for two seconds.
    m_Service->scheduler()->advance(2000);
    // At most the rate the requirement allows, and never more than 30 a second.
    QVERIFY2(frames.size() <= 2 * effective, qPrintable(QString::number(frames.size())));
    QVERIFY(frames.size() <= 60);
    QVERIFY(frames.size() >= effective);
}

void TestShare::ownerDismissesAViewerOnce()
{
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    mine->getBrevHandler()->startShare();
    idle();
    WebcollabBase* his = shareOf(theirs);
    QSignalSpy kicked(his, &WebcollabBase::kicked);
    QSignalSpy stopped(his, &WebcollabBase::shareStopped);
    // kick takes bob's bare address, without "sip:".
    shareOf(mine)->kick(QStringLiteral("bob@demo.tavo"));
    idle();
    // Bob's side emits kicked and shareStopped once each, and falls to 0 without ShareMedia.
    QCOMPARE(kicked.size(), 1);
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(his->getState(), 0);
    QVERIFY(!(theirs->getState() & CommunicationSession::ShareMedia));
    // The share goes on for its owner; a second dismissal finds nobody.
    QCOMPARE(shareOf(mine)->getState(), 7);
    // Bob no longer views, so the second kick reaches nobody and kicked stays at 1.
    shareOf(mine)->kick(QStringLiteral("bob@demo.tavo"));
    idle();
    QCOMPARE(kicked.size(), 1);
    QSignalSpy frames(his, &WebcollabBase::frameChanged);
    // Alice goes on sharing, yet no frames reach bob's side any more.
    m_Service->scheduler()->advance(1000);
    QCOMPARE(frames.size(), 0);
}

void TestShare::onlyTheOwnerDismissesOrAllows()
{
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    mine->getBrevHandler()->startShare();
    idle();
    WebcollabBase* his = shareOf(theirs);
    QSignalSpy aliceKicked(shareOf(mine), &WebcollabBase::kicked);
    // Bob only views: his kick of alice and his allowParticipantShare both change nothing.
    his->kick(QStringLiteral("alice@demo.tavo"));
    his->allowParticipantShare(true);
    idle();
    QCOMPARE(aliceKicked.size(), 0);
    QVERIFY(!his->participantShareAllowed());
    // Bob asks to present: refused until alice allows it.
    QSignalSpy refused(theirs->getBrevHandler(), &Vyx::Controllers::BrevHandler::stoppedOnError);
    // Without the owner's leave, bob's request for the floor ends in stoppedOnError, and alice
    // keeps sharing at 7.
    theirs->getBrevHandler()->requestSharePass();
    idle();
    QCOMPARE(refused.size(), 1);
    QCOMPARE(shareOf(mine)->getState(), 7);
    // The owner's leave reaches bob's side as participantShareAllowed.
    shareOf(mine)->allowParticipantShare(true);
    idle();
    QVERIFY(his->participantShareAllowed());
    theirs->getBrevHandler()->requestSharePass();
    idle();
    // Bob now holds the floor at 7 and alice views at 9, yet she stays owner: ownership and floor
    // are kept apart.
    QCOMPARE(his->getState(), 7);
    QVERIFY(his->isFloorHolder());
    QCOMPARE(shareOf(mine)->getState(), 9);
    QVERIFY(shareOf(mine)->isOwner());
}

// Each row is a request the share area must refuse: an unknown verb, verbs that need a running
// share, an id that is none of alice's sessions, a display number that does not exist, and a
// display given as text.
void TestShare::unknownVerbAndSessionAreRefused_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QVariantMap>("arguments");
    QTest::newRow("unknown verb") << "dance"
                                  << "" << QVariantMap();
    QTest::newRow("pause without share") << "pause"
                                         << "" << QVariantMap();
    QTest::newRow("start in someone else's session") << "start"
                                                     << "session-999" << QVariantMap();
    QTest::newRow("start on a display that is none") << "start"
                                                     << "" << QVariantMap{{QStringLiteral("source"), 42}};
    QTest::newRow("start on a text display")
        << "start"
        << "" << QVariantMap{{QStringLiteral("source"), QStringLiteral("<b>one</b>")}};
    QTest::newRow("kick without share") << "kick"
                                        << "" << QVariantMap{{QStringLiteral("jid"), QStringLiteral("x")}};
}

void TestShare::unknownVerbAndSessionAreRefused()
{
    QFETCH(QString, verb);
    QFETCH(QString, target);
    QFETCH(QVariantMap, arguments);
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    auto* controller = mine->shareController();
    WebcollabBase* share = controller->ensureWebcollab(mine);
    Vyx::Backend::Channel* channel = controller->channel();
    QVERIFY(channel);
    bool answered = false;
    bool success = true;
    // An empty target means alice's own session id; "session-999" is none of hers.
    channel->request(QStringLiteral("share"), verb, target.isEmpty() ? mine->getId() : target, arguments, this,
                     [&](const Vyx::Backend::Reply& reply) {
                         // The callback writes the locals by reference; they are read only after
                         // idle, while still in scope.
                         answered = true;
                         success = reply.success;
                         QVERIFY(!reply.error.isEmpty());
                     });
    idle();
    QVERIFY(answered);
    QVERIFY(!success);
    // A refused request leaves alice's share at 0 and makes no share on bob's side.
    QCOMPARE(share->getState(), 0);
    QCOMPARE(shareOf(theirs), nullptr);
}

// Each row is one scenario line checked for form; all run after "share carol", so "share-1" names
// an existing share.
void TestShare::scenarioCommandsAreChecked_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("share") << "share bob" << true;
    QTest::newRow("share with a display") << "share bob 0" << true;
    QTest::newRow("share without party") << "share" << false;
    QTest::newRow("share with a text display") << "share bob one" << false;
    // share-state takes a state name or a number; 12 is accepted and 13 refused, as is an unknown
    // name.
    QTest::newRow("share-state by name") << "share-state share-1 share-paused" << true;
    QTest::newRow("share-state by number") << "share-state share-1 12" << true;
    QTest::newRow("share-state out of range") << "share-state share-1 13" << false;
    QTest::newRow("share-state unknown name") << "share-state share-1 dancing" << false;
    // share-error takes a type and then a code: type 100, a negative code and a code of 1000000
    // are refused.
    QTest::newRow("share-error") << "share-error share-1 1 409" << true;
    QTest::newRow("share-error type out of range") << "share-error share-1 100 409" << false;
    QTest::newRow("share-error negative code") << "share-error share-1 1 -409" << false;
    QTest::newRow("share-error code out of range") << "share-error share-1 1 1000000" << false;
    // share-inactive takes seconds from 0 up to a day: 86401 is one more than 24 × 3600, so it is
    // refused.
    QTest::newRow("share-inactive") << "share-inactive share-1 119" << true;
    QTest::newRow("share-inactive negative") << "share-inactive share-1 -1" << false;
    QTest::newRow("share-inactive over a day") << "share-inactive share-1 86401" << false;
    QTest::newRow("share-kick") << "share-kick share-1" << true;
    QTest::newRow("share-kick without share") << "share-kick" << false;
    // An app-window name is taken as it stands, markup included; a missing or empty name, two
    // names or 257 characters are refused.
    QTest::newRow("app-window") << "app-window \"Drawing\"" << true;
    QTest::newRow("app-window with markup") << "app-window \"<b>Drawing</b>\"" << true;
    QTest::newRow("app-window without a name") << "app-window" << false;
    QTest::newRow("app-window with an empty name") << "app-window \"\"" << false;
    QTest::newRow("app-window with 257 characters") << "app-window " + QString(257, QLatin1Char('w')) << false;
    QTest::newRow("app-window with two names") << "app-window a b" << false;
    QTest::newRow("app-window-closed") << "app-window-closed \"Drawing\"" << true;
    QTest::newRow("app-window-closed without a name") << "app-window-closed" << false;
    // display-added takes one whole number within the demo displays: 64 and 79 pass, while 80, -1,
    // text, a fraction, a value past 64 bits, a missing number and two numbers fail.
    QTest::newRow("display-added") << "display-added 64" << true;
    QTest::newRow("display-added, the last demo display") << "display-added 79" << true;
    QTest::newRow("display-added past the demo displays") << "display-added 80" << false;
    QTest::newRow("display-added negative") << "display-added -1" << false;
    QTest::newRow("display-added as text") << "display-added eight" << false;
    QTest::newRow("display-added a fraction") << "display-added 64.5" << false;
    QTest::newRow("display-added beyond 64 bits") << "display-added 18446744073709551616" << false;
    QTest::newRow("display-added without a number") << "display-added" << false;
    QTest::newRow("display-added with two numbers") << "display-added 64 65" << false;
    QTest::newRow("display-removed") << "display-removed 0" << true;
    QTest::newRow("display-removed with markup") << "display-removed <b>0</b>" << false;
    QTest::newRow("display-removed without a number") << "display-removed" << false;

    // share-invite and share-orphan take one contact, markup allowed; a missing or empty contact,
    // two contacts, and 257 or 10000 characters are refused.
    QTest::newRow("share-invite") << "share-invite bob" << true;
    QTest::newRow("share-invite with markup") << "share-invite \"<b>Bob</b>\"" << true;
    QTest::newRow("share-invite without a contact") << "share-invite" << false;
    QTest::newRow("share-invite with an empty contact") << "share-invite \"\"" << false;
    QTest::newRow("share-invite with 257 characters") << "share-invite " + QString(257, QLatin1Char('b')) << false;
    QTest::newRow("share-invite with 10000 characters") << "share-invite " + QString(10000, QLatin1Char('b')) << false;
    QTest::newRow("share-invite with two contacts") << "share-invite bob carol" << false;

    QTest::newRow("share-orphan") << "share-orphan bob" << true;
    QTest::newRow("share-orphan with markup") << "share-orphan \"<b>Bob</b>\"" << true;
    QTest::newRow("share-orphan without a contact") << "share-orphan" << false;
    QTest::newRow("share-orphan with an empty contact") << "share-orphan \"\"" << false;
    QTest::newRow("share-orphan with 257 characters") << "share-orphan " + QString(257, QLatin1Char('b')) << false;
    QTest::newRow("share-orphan with 10000 characters") << "share-orphan " + QString(10000, QLatin1Char('b')) << false;
    QTest::newRow("share-orphan with two contacts") << "share-orphan bob carol" << false;
    QTest::newRow("share-tag") << "share-tag bob \"[share-invite] room=42\"" << true;
    QTest::newRow("share-tag with markup") << "share-tag bob \"<i>[share-start]</i>\"" << true;
    QTest::newRow("share-tag without a message") << "share-tag bob" << false;
    QTest::newRow("share-tag with an empty message") << "share-tag bob \"\"" << false;
    QTest::newRow("share-tag without anything") << "share-tag" << false;
    // "[share-stop]" is 12 characters, so 4084 more make a message of exactly 4096, which passes;
    // 4085 more make 4097, which is refused.
    QTest::newRow("share-tag with 4096 characters")
        << "share-tag bob \"[share-stop]" + QString(4096 - 12, QLatin1Char('x')) + "\"" << true;
    QTest::newRow("share-tag with 4097 characters")
        << "share-tag bob \"[share-stop]" + QString(4097 - 12, QLatin1Char('x')) + "\"" << false;
    QTest::newRow("share-tag with 10000 characters")
        << "share-tag bob \"[share-stop]" + QString(10000, QLatin1Char('x')) + "\"" << false;
    // A 10000-character contact is refused even with a short message.
    QTest::newRow("share-tag with a contact of 10000 characters")
        << "share-tag " + QString(10000, QLatin1Char('b')) + " \"[share-stop]\"" << false;
}

void TestShare::scenarioCommandsAreChecked()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    // Every row signs alice in on its own fresh service before the line that makes share-1.
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    // The lines name the share the first one makes.
    QCOMPARE(run(QStringLiteral("share carol")), QString());
    const QString problem = run(line);
    // Only acceptance is compared; on a mismatch the script's problem text is printed.
    QVERIFY2(problem.isEmpty() == accepted, qPrintable(problem));
}

void TestShare::contactSharesThroughTheScenario()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // "share bob" makes alice's session with bob and has her view bob's share at once: state 9,
    // with no invitation first.
    QCOMPARE(run(QStringLiteral("share bob")), QString());
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    CommunicationSession* session = comms(alice)->getSessions().first();
    QCOMPARE(session->getPeerAddress(), QStringLiteral("sip:bob@demo.tavo"));
    WebcollabBase* share = shareOf(session);
    QVERIFY(share);
    QCOMPARE(share->getState(), 9);
    QVERIFY(session->getState() & CommunicationSession::ShareMedia);
    const QString id = share->shareId();
    // The share's id, starting "share-", is what the following scenario lines name.
    QVERIFY(id.startsWith(QLatin1String("share-")));
    // expect lines check the share's state by name: viewing holds and sharing does not.
    QCOMPARE(run(QStringLiteral("expect share %1 viewing").arg(id)), QString());
    QVERIFY(!run(QStringLiteral("expect share %1 sharing").arg(id)).isEmpty());
    QSignalSpy frames(share, &WebcollabBase::frameChanged);
    m_Service->scheduler()->advance(1000);
    QVERIFY(!frames.isEmpty());

    QSignalSpy errors(share, &WebcollabBase::brevError);
    // share-error with type 1 and code 409 makes brevError carry the code first and the type
    // second.
    QCOMPARE(run(QStringLiteral("share-error %1 1 409").arg(id)), QString());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(0).toInt(), 409);
    QCOMPARE(errors.first().at(1).toInt(), 1);

    // share-state by name sets the share's state directly: reconnecting gives 4.
    QCOMPARE(run(QStringLiteral("share-state %1 reconnecting").arg(id)), QString());
    QCOMPARE(share->getState(), 4);
    QCOMPARE(run(QStringLiteral("share-state %1 sharing").arg(id)), QString());
    QCOMPARE(share->getState(), 9);

    QSignalSpy kicked(share, &WebcollabBase::kicked);
    // share-kick ends the viewing: kicked once, state 0, and "expect share ... none" holds.
    QCOMPARE(run(QStringLiteral("share-kick %1").arg(id)), QString());
    QCOMPARE(kicked.size(), 1);
    QCOMPARE(share->getState(), 0);
    QCOMPARE(run(QStringLiteral("expect share %1 none").arg(id)), QString());
}

// Error types from 0 to 99 are shown; -1, 100 and 2^40 are not. Codes such as 1, 5 and 409 pass,
// while -3 and 10^7 do not. Text, a fraction, NaN and missing values are never shown. Inactive
// seconds are shown for 30 and 119, not for -1, more than a day, or markup text.
void TestShare::reportsReachTheShare_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<bool>("shown");
    QTest::newRow("error 0/5") << "error" << QVariant(0) << QVariant(5) << true;
    QTest::newRow("error 1/409") << "error" << QVariant(1) << QVariant(409) << true;
    QTest::newRow("error type 99") << "error" << QVariant(99) << QVariant(1) << true;
    QTest::newRow("error type -1") << "error" << QVariant(-1) << QVariant(1) << false;
    QTest::newRow("error type 100") << "error" << QVariant(100) << QVariant(1) << false;
    // 1 << 40 as qint64, far past any accepted type.
    QTest::newRow("error type huge") << "error" << QVariant(qint64(1) << 40) << QVariant(1) << false;
    QTest::newRow("error code -3") << "error" << QVariant(1) << QVariant(-3) << false;
    QTest::newRow("error code 10^7") << "error" << QVariant(1) << QVariant(10000000) << false;
    QTest::newRow("error type text") << "error" << QVariant(QStringLiteral("1")) << QVariant(1) << false;
    QTest::newRow("error type fraction") << "error" << QVariant(1.5) << QVariant(1) << false;
    QTest::newRow("error code NaN") << "error" << QVariant(1) << QVariant(qQNaN()) << false;
    QTest::newRow("error missing") << "error" << QVariant() << QVariant() << false;
    QTest::newRow("inactive 119") << "inactive" << QVariant(119) << QVariant() << true;
    QTest::newRow("inactive 30") << "inactive" << QVariant(30) << QVariant() << true;
    QTest::newRow("inactive -1") << "inactive" << QVariant(-1) << QVariant() << false;
    QTest::newRow("inactive over a day") << "inactive" << QVariant(86401) << QVariant() << false;
    QTest::newRow("inactive text") << "inactive" << QVariant(QStringLiteral("<b>5</b>")) << QVariant() << false;
}

void TestShare::reportsReachTheShare()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(bool, shown);
    // A share built on its own from an empty Sender, outside any session; the apply methods feed
    // it reports directly.
    WebcollabBase share(WebcollabBase::Sender{});
    QSignalSpy errors(&share, &WebcollabBase::brevError);
    QSignalSpy closing(&share, &WebcollabBase::roomIsClosing);
    // applyError takes the type and then the code, while brevError gives the code and then the
    // type, hence the crossed checks below: row "error 1/409" emits (409, 1).
    if (kind == QLatin1String("error"))
        share.applyError(first, second);
    else
        share.applyInactive(first);
    // A shown report emits exactly one signal, brevError or roomIsClosing; a refused one emits
    // none.
    QCOMPARE(errors.size() + closing.size(), shown ? 1 : 0);
    if (shown && kind == QLatin1String("error")) {
        QCOMPARE(errors.first().at(1).toInt(), first.toInt());
        QCOMPARE(errors.first().at(0).toInt(), second.toInt());
    }
    // roomIsClosing carries the seconds as given, e.g. 119.
    if (shown && kind == QLatin1String("inactive"))
        QCOMPARE(closing.first().first().toUInt(), first.toUInt());
}

// Each row is a frame map and whether FrameCodec::decode may turn it into an image.
void TestShare::hostileFramesAreRefused_data()
{
    QTest::addColumn<QVariantMap>("frame");
    QTest::addColumn<bool>("decoded");
    // Builds the map FrameCodec::decode reads: width, height, format and pixel bytes.
    const auto frame = [](const QVariant& w, const QVariant& h, const QVariant& format, const QVariant& bytes) {
        return QVariantMap{
            {FrameCodec::Width, w}, {FrameCodec::Height, h}, {FrameCodec::Format, format}, {FrameCodec::Bytes, bytes}};
    };
    const int rgb = QImage::Format_RGB32;
    // RGB32 takes 4 bytes a pixel, so 2 × 2 needs 16 bytes and 8192 × 1 needs 32768; the byte
    // count must match exactly.
    QTest::newRow("2 x 2") << frame(2, 2, rgb, QByteArray(16, '\x40')) << true;
    QTest::newRow("8192 x 1") << frame(8192, 1, rgb, QByteArray(8192 * 4, '\x01')) << true;
    QTest::newRow("0 x 0") << frame(0, 0, rgb, QByteArray()) << false;
    // 1 × 100000 carries the right 400000 bytes yet is refused on its height.
    QTest::newRow("1 x 100000") << frame(1, 100000, rgb, QByteArray(400000, '\0')) << false;
    QTest::newRow("16384 x 16384 without pixels") << frame(16384, 16384, rgb, QByteArray(64, '\0')) << false;
    QTest::newRow("negative") << frame(-2, -2, rgb, QByteArray(16, '\0')) << false;
    // 65536 × 65536 is 2^32 pixels, past the range of a 32-bit int.
    QTest::newRow("overflowing product") << frame(65536, 65536, rgb, QByteArray()) << false;
    // 4 × 4 needs 64 bytes; 63 and 65 are both refused.
    QTest::newRow("too few bytes") << frame(4, 4, rgb, QByteArray(63, '\0')) << false;
    QTest::newRow("too many bytes") << frame(4, 4, rgb, QByteArray(65, '\0')) << false;
    // Only RGB32 decodes; Indexed8, ARGB32 and format 0 are refused.
    QTest::newRow("indexed format") << frame(2, 2, int(QImage::Format_Indexed8), QByteArray(16, '\0')) << false;
    QTest::newRow("ARGB format") << frame(2, 2, int(QImage::Format_ARGB32), QByteArray(16, '\0')) << false;
    QTest::newRow("invalid format") << frame(2, 2, 0, QByteArray(16, '\0')) << false;
    // Each field must have its own type: numbers given as text, a fractional size, pixels as a
    // string or missing pixels are all refused.
    QTest::newRow("format as text") << frame(2, 2, QStringLiteral("4"), QByteArray(16, '\0')) << false;
    QTest::newRow("sizes as text") << frame(QStringLiteral("2"), QStringLiteral("2"), rgb, QByteArray(16, '\0'))
                                   << false;
    QTest::newRow("fractional size") << frame(2.5, 2, rgb, QByteArray(20, '\0')) << false;
    QTest::newRow("pixels as text") << frame(1, 1, rgb, QStringLiteral("abcd")) << false;
    QTest::newRow("null pixels") << frame(1, 1, rgb, QVariant()) << false;
    QTest::newRow("empty") << QVariantMap() << false;
}

void TestShare::hostileFramesAreRefused()
{
    QFETCH(QVariantMap, frame);
    QFETCH(bool, decoded);
    QString why;
    // decode returns a null image and sets why when it refuses, and leaves why empty when it
    // decodes.
    const QImage image = FrameCodec::decode(frame, &why);
    QCOMPARE(!image.isNull(), decoded);
    QCOMPARE(why.isEmpty(), decoded);
    // The web collaboration shows only what decodes, while it views a share.
    WebcollabBase share(WebcollabBase::Sender{});
    // State 9 makes the share view; only then does applyFrame emit frames.
    share.applyState(QStringLiteral("share-1"), {{QStringLiteral("state"), 9}});
    QSignalSpy frames(&share, &WebcollabBase::frameChanged);
    share.applyFrame(frame);
    QCOMPARE(frames.size(), decoded ? 1 : 0);
    // Each refused frame adds one to framesRefused.
    QCOMPARE(share.framesRefused(), decoded ? 0u : 1u);
    if (decoded)
        QCOMPARE(frames.first().first().value<QImage>().size(), image.size());
}

void TestShare::framesAfterTheStopAreDropped()
{
    WebcollabBase share(WebcollabBase::Sender{});
    const QVariantMap good = FrameCodec::encode(BrevClient::ScreenCapture::testPicture(1));
    QSignalSpy frames(&share, &WebcollabBase::frameChanged);
    // No state has been applied, so the share does not view: the frame is dropped and counted as
    // refused.
    share.applyFrame(good);
    QCOMPARE(frames.size(), 0);
    // An empty share id is accepted here, and state 9 makes the share view.
    share.applyState(QString(), {{QStringLiteral("state"), 9}});
    // A burst of 100 frames in one go: each one replaces the last.
    for (int i = 0; i < 100; ++i)
        share.applyFrame(good);
    QCOMPARE(frames.size(), 100);
    QVERIFY(!share.lastFrame().isNull());
    // State 0 ends the viewing and clears lastFrame, so no stale picture is kept.
    share.applyState(QString(), {{QStringLiteral("state"), 0}});
    QVERIFY(share.lastFrame().isNull());
    share.applyFrame(good);
    QCOMPARE(frames.size(), 100);
    // Two refused: the frame before the viewing began and the one after it ended.
    QCOMPARE(share.framesRefused(), 2u);
}

// Only whole numbers from 0 to 12 are taken; 13, -1, text, a fraction and a missing value leave
// the share at its initial 0.
void TestShare::hostileStatesAreIgnored_data()
{
    QTest::addColumn<QVariant>("state");
    QTest::addColumn<int>("expected");
    QTest::newRow("7") << QVariant(7) << 7;
    QTest::newRow("12") << QVariant(12) << 12;
    QTest::newRow("13") << QVariant(13) << 0;
    QTest::newRow("-1") << QVariant(-1) << 0;
    QTest::newRow("text") << QVariant(QStringLiteral("sharing")) << 0;
    QTest::newRow("fraction") << QVariant(7.5) << 0;
    QTest::newRow("missing") << QVariant() << 0;
}

void TestShare::hostileStatesAreIgnored()
{
    QFETCH(QVariant, state);
    QFETCH(int, expected);
    WebcollabBase share(WebcollabBase::Sender{});
    share.applyState(QStringLiteral("share-1"), {{QStringLiteral("state"), state}});
    QCOMPARE(share.getState(), expected);
}

// Names are kept as text: markup and entities stay as typed, control characters and the direction
// override turn into spaces, and names are cut to 256 characters.
void TestShare::namesArePlainText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Bob Baker"
                           << "Bob Baker";
    QTest::newRow("markup stays text") << "<b>Bob</b> &amp;"
                                       << "<b>Bob</b> &amp;";
    // The bell and escape before "[31m" become one space, and the newline another, giving "Bob
    // [31m Baker".
    QTest::newRow("control characters") << QStringLiteral("Bob\u0007\u001b[31m\nBaker") << "Bob [31m Baker";
    QTest::newRow("direction override") << QStringLiteral("Bob\u202eBaker") << "Bob Baker";
    QTest::newRow("very long") << QString(10000, QLatin1Char('x')) << QString(256, QLatin1Char('x'));
}

void TestShare::namesArePlainText()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    WebcollabBase share(WebcollabBase::Sender{});
    QSignalSpy sharer(&share, &WebcollabBase::currentSharerChanged);
    // The same text goes in as floor and name, so both getters return the cleaned text, and one
    // applyState emits currentSharerChanged once.
    share.applyState(QStringLiteral("share-1"),
                     {{QStringLiteral("state"), 9}, {QStringLiteral("floor"), name}, {QStringLiteral("name"), name}});
    QCOMPARE(share.floorHolderName(), shown);
    QCOMPARE(share.floorHolderJid(), shown);
    QCOMPARE(sharer.size(), 1);
}

// Frames larger than the decoder takes are scaled down with their aspect kept; a null image gives
// an empty map.
void TestShare::encodeFitsLargeFramesIntoTheLimits_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("encoded");
    QTest::newRow("1920 x 1080 as it is") << QSize(1920, 1080) << QSize(1920, 1080);
    // 10000 × 10 scaled by 8192/10000 gives 8192 × 8.192, cut to 8 rows.
    QTest::newRow("10000 x 10 fitted") << QSize(10000, 10) << QSize(8192, 8);
    QTest::newRow("1 x 1") << QSize(1, 1) << QSize(1, 1);
    QTest::newRow("null") << QSize() << QSize();
}

void TestShare::encodeFitsLargeFramesIntoTheLimits()
{
    QFETCH(QSize, size);
    QFETCH(QSize, encoded);
    QImage image;
    if (size.isValid()) {
        // The input is ARGB32, which decode refuses, so a decoded result shows that encode hands
        // over a format decode takes.
        image = QImage(size, QImage::Format_ARGB32);
        image.fill(Qt::red);
    }
    const QVariantMap data = FrameCodec::encode(image);
    // A null image encodes to an empty map.
    if (!encoded.isValid()) {
        QVERIFY(data.isEmpty());
        return;
    }
    const QImage back = FrameCodec::decode(data);
    // The red first pixel shows that the colour survives the round trip.
    QCOMPARE(back.size(), encoded);
    QCOMPARE(back.pixelColor(0, 0), QColor(Qt::red));
}

// In tests no real screen is read: there is one display, index 0, and its picture differs between
// the second arguments 1 and 2; indexes 1 and -1 have no picture.
void TestShare::testPictureMoves()
{
    QVERIFY(!BrevClient::ScreenCapture::readsScreens());
    QCOMPARE(BrevClient::ScreenCapture::displays().size(), 1);
    const auto first = BrevClient::ScreenCapture::getDisplayImage(0, 1);
    const auto second = BrevClient::ScreenCapture::getDisplayImage(0, 2);
    QVERIFY(first && second);
    QVERIFY(*first != *second);
    QVERIFY(!BrevClient::ScreenCapture::getDisplayImage(1, 1));
    QVERIFY(!BrevClient::ScreenCapture::getDisplayImage(-1, 1));
}

void TestShare::suppressionListFollowsWindows()
{
    Vyx::Webcollab::WindowModel model;
    // The tester checks the model's rows and signals after each change and fails the test through
    // QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &Vyx::Webcollab::WindowModel::suppressionListChanged);
    // -1 is ignored, both when added and when removed.
    model.updateSuppressionList(-1, true);
    QCOMPARE(model.rowCount(), 0);
    model.updateSuppressionList(42, true);
    // Adding an id twice keeps one entry, and the list keeps the order of adding: 42, then 7.
    model.updateSuppressionList(42, true);
    model.updateSuppressionList(7, true);
    QCOMPARE(model.suppressionList(), (QList<qint64>{42, 7}));
    // The list is no part of the rows (the windows that may be shared).
    QVERIFY(model.isSuppressed(7));
    // Suppressed windows are no rows, so rowCount stays 0.
    QCOMPARE(model.rowCount(), 0);
    model.updateSuppressionList(42, false);
    model.updateSuppressionList(42, false);
    model.updateSuppressionList(-1, false);
    QCOMPARE(model.suppressionList(), (QList<qint64>{7}));
    // Three changes: adding 42, adding 7, removing 42; the repeats and -1 emit nothing.
    QCOMPARE(changed.size(), 3);
    // Row 5 does not exist, so the index is invalid and data gives an invalid QVariant.
    QVERIFY(!model.data(model.index(5, 0)).isValid());
}

// Returns "no channel" when the controller has none, "no answer" when no reply came during idle,
// "" on success, or the reply's error text.
QString TestShare::request(CommunicationSession* session, const QString& verb, const QVariantMap& arguments)
{
    Vyx::Backend::Channel* channel = session->shareController()->channel();
    if (!channel)
        return QStringLiteral("no channel");
    QString answer = QStringLiteral("no answer");
    // The session's own id targets its share; the callback runs within idle, while answer is still
    // in scope.
    channel->request(QStringLiteral("share"), verb, session->getId(), arguments, this,
                     [&answer](const Vyx::Backend::Reply& reply) { answer = reply.success ? QString() : reply.error; });
    idle();
    return answer;
}

namespace {
// The demo applications and windows of the offscreen desktop.
constexpr qint64 Notes = 4101;
// Spreadsheet is a second demo application with its own picture.
constexpr qint64 Spreadsheet = 4102;
// An application that a start or select refuses as gone.
constexpr qint64 MinimisedTerminal = 4103;
// Id of the Notes window, used with the "window" kind.
constexpr qint64 NotesWindow = 0x7100001;

// Wraps a kind and an id into the "source" argument that start and select take.
QVariantMap source(const QString& kind, const QVariant& id)
{
    return {{QStringLiteral("source"), QVariantMap{{QStringLiteral("kind"), kind}, {QStringLiteral("id"), id}}}};
}
} // namespace

// Well-formed sources that do not exist get "source-gone"; malformed ones get "no source". Without
// any source the first display is shared.
void TestShare::startRefusesASourceThatHasGone_data()
{
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<QString>("error");
    const QString gone = QStringLiteral("source-gone");
    QTest::newRow("no source: the first display") << QVariantMap() << QString();
    QTest::newRow("display 0 by number") << QVariantMap{{QStringLiteral("source"), 0}} << QString();
    QTest::newRow("display 0") << source("display", 0) << QString();
    QTest::newRow("display 42") << source("display", 42) << gone;
    QTest::newRow("display 42 by number") << QVariantMap{{QStringLiteral("source"), 42}} << gone;
    QTest::newRow("application") << source("application", Notes) << QString();
    QTest::newRow("application minimised") << source("application", MinimisedTerminal) << gone;
    QTest::newRow("application gone") << source("application", 999999) << gone;
    QTest::newRow("application 0") << source("application", 0) << gone;
    QTest::newRow("window") << source("window", NotesWindow) << QString();
    QTest::newRow("window gone") << source("window", 77) << gone;
    // An unknown or markup kind, an id as text, a fraction, a value past 64 bits and a list all
    // fail to parse and get "no source".
    QTest::newRow("unknown kind") << source("printer", 1) << QStringLiteral("no source");
    QTest::newRow("markup kind") << source("<b>display</b>", 0) << QStringLiteral("no source");
    QTest::newRow("id as text") << source("display", QStringLiteral("0")) << QStringLiteral("no source");
    QTest::newRow("id a fraction") << source("application", 4101.5) << QStringLiteral("no source");
    QTest::newRow("id beyond 64 bits") << source("application", 1.0e30) << QStringLiteral("no source");
    QTest::newRow("source a list") << QVariantMap{{QStringLiteral("source"), QVariantList{0}}}
                                   << QStringLiteral("no source");
}

void TestShare::startRefusesASourceThatHasGone()
{
    QFETCH(QVariantMap, arguments);
    QFETCH(QString, error);
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    WebcollabBase* share = mine->shareController()->ensureWebcollab(mine);
    const QString answer = request(mine, QStringLiteral("start"), arguments);
    // An empty error means the start must succeed, with alice sharing at 7.
    if (error.isEmpty()) {
        QCOMPARE(answer, QString());
        QCOMPARE(share->getState(), 7);
        return;
    }
    // Errors are compared by prefix, so text may follow it.
    QVERIFY2(answer.startsWith(error), qPrintable(answer));
    // A refused start leaves the share at 0 and makes nothing on bob's side.
    QCOMPARE(share->getState(), 0);
    QCOMPARE(shareOf(theirs), nullptr);
}

void TestShare::selectSwitchesTheSharedSource()
{
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    mine->shareController()->ensureWebcollab(mine);
    // A running share on display 0, the state a select needs.
    QCOMPARE(request(mine, QStringLiteral("start"), source("display", 0)), QString());
    WebcollabBase* his = shareOf(theirs);
    QVERIFY(his);
    QSignalSpy frames(his, &WebcollabBase::frameChanged);
    m_Service->scheduler()->advance(200);
    QVERIFY(!frames.isEmpty());
    const QImage notes = BrevClient::ScrapingObjectManager::getApplicationImage(Notes).value();
    // The display's picture and Notes differ at (20, 100), so that pixel shows which source is
    // being sent.
    QVERIFY(frames.last().first().value<QImage>().pixelColor(20, 100) != notes.pixelColor(20, 100));
    // select changes the source of a running share with no new start.
    QCOMPARE(request(mine, QStringLiteral("select"), source("application", Notes)), QString());
    frames.clear();
    m_Service->scheduler()->advance(200);
    QVERIFY(!frames.isEmpty());
    const QImage shown = frames.last().first().value<QImage>();
    QCOMPARE(shown.size(), notes.size());
    QCOMPARE(shown.pixelColor(20, 100), notes.pixelColor(20, 100));
    // The switch leaves the share running at 7.
    QCOMPARE(shareOf(mine)->getState(), 7);
    // A source that has gone: refused, the share goes on as it was.
    QCOMPARE(request(mine, QStringLiteral("select"), source("application", MinimisedTerminal)),
             QStringLiteral("source-gone"));
    frames.clear();
    m_Service->scheduler()->advance(200);
    // After the refused select the frames still show Notes.
    QCOMPARE(frames.last().first().value<QImage>().pixelColor(20, 100), notes.pixelColor(20, 100));
}

void TestShare::selectIsTheSharersAlone()
{
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    mine->shareController()->ensureWebcollab(mine);
    // No share yet.
    QVERIFY(!request(mine, QStringLiteral("select"), source("display", 0)).isEmpty());
    // select is refused before any share runs, and is taken once alice's share has started.
    QCOMPARE(request(mine, QStringLiteral("start"), source("display", 0)), QString());
    // Bob only views, so his select is refused.
    QVERIFY(!request(theirs, QStringLiteral("select"), source("application", Notes)).isEmpty());
}

// The share's chosen source goes to the service with the start, and a
// source chosen while paused with the resume.
void TestShare::chosenApplicationIsShared()
{
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    WebcollabBase* hers = mine->shareController()->ensureWebcollab(mine);
    // The choice is set before startShare, and the start carries it to the service.
    hers->setCurrentScraper(hers->sources()->applications()->find(Notes));
    mine->getBrevHandler()->startShare();
    idle();
    QCOMPARE(hers->getState(), 7);
    WebcollabBase* his = shareOf(theirs);
    QSignalSpy frames(his, &WebcollabBase::frameChanged);
    m_Service->scheduler()->advance(200);
    QVERIFY(!frames.isEmpty());
    const QImage notes = BrevClient::ScrapingObjectManager::getApplicationImage(Notes).value();
    const QImage spreadsheet = BrevClient::ScrapingObjectManager::getApplicationImage(Spreadsheet).value();
    QCOMPARE(frames.last().first().value<QImage>().pixelColor(20, 100), notes.pixelColor(20, 100));
    // Paused at 8, the share can take a new choice.
    hers->stopShare();
    idle();
    QCOMPARE(hers->getState(), 8);
    // Chosen while paused, the spreadsheet goes with the resume, as its pixel at (20, 100) then
    // shows.
    hers->setCurrentScraper(hers->sources()->applications()->find(Spreadsheet));
    mine->getBrevHandler()->startShare();
    idle();
    QCOMPARE(hers->getState(), 7);
    frames.clear();
    m_Service->scheduler()->advance(200);
    QVERIFY(!frames.isEmpty());
    QCOMPARE(frames.last().first().value<QImage>().pixelColor(20, 100), spreadsheet.pixelColor(20, 100));
}

// The scenario's application windows: listed by every share's sources
// (also one made later), shared while open, refused once closed.
void TestShare::appWindowsListedAndSharedWhileOpen()
{
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    WebcollabBase* hers = mine->shareController()->ensureWebcollab(mine);
    BrevClient::ApplicationScraperModel* applications = hers->sources()->applications();
    // The tester checks the applications model through the row added and removed below.
    QAbstractItemModelTester tester(applications, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const int before = applications->rowCount();
    // The window's name, markup and all, becomes a new row at the end of alice's applications.
    QCOMPARE(run(QStringLiteral("app-window \"<b>Drawing</b>\"")), QString());
    QCOMPARE(applications->rowCount(), before + 1);
    BrevClient::ScrapingObject* drawing = applications->at(before);
    QCOMPARE(drawing->name(), QStringLiteral("<b>Drawing</b>"));
    // The row's scraping target is the id that start and select take.
    const qint64 pid = drawing->getScrapingTarget();
    // Bob's share, made after the window opened, lists his own.
    WebcollabBase* his = theirs->shareController()->ensureWebcollab(theirs);
    QCOMPARE(his->sources()->applications()->rowCount(), before + 1);
    // While the window is open it can be shared like any application.
    QCOMPARE(request(mine, QStringLiteral("start"), source("application", pid)), QString());
    QCOMPARE(hers->getState(), 7);
    // Closing the window removes its row from both shares' lists, and a later select answers
    // "source-gone".
    QCOMPARE(run(QStringLiteral("app-window-closed \"<b>Drawing</b>\"")), QString());
    QCOMPARE(applications->rowCount(), before);
    QVERIFY(!applications->find(pid));
    QCOMPARE(request(mine, QStringLiteral("select"), source("application", pid)), QStringLiteral("source-gone"));
    QCOMPARE(his->sources()->applications()->rowCount(), before);
}

// The share's mute mutes the call's microphone on both sides, except beside
// a desk-phone call (kinds 5 and 6), whose kind the start gave.
void TestShare::muteFollowsTheCallKind_data()
{
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<QString>("startError");
    QTest::addColumn<QString>("muteError");
    const QString dapi = QStringLiteral("dapi-call");
    const QString noKind = QStringLiteral("no call kind");
    const auto kind = [](const QVariant& value) {
        QVariantMap arguments = source("display", 0);
        arguments.insert(QStringLiteral("call-kind"), value);
        return arguments;
    };
    QTest::newRow("no kind given") << source("display", 0) << QString() << QString();
    QTest::newRow("audio") << kind(0) << QString() << QString();
    QTest::newRow("video") << kind(1) << QString() << QString();
    QTest::newRow("video conference") << kind(2) << QString() << QString();
    QTest::newRow("video share sent") << kind(3) << QString() << QString();
    QTest::newRow("video share received") << kind(4) << QString() << QString();
    QTest::newRow("desk-phone call") << kind(5) << QString() << dapi;
    QTest::newRow("desk-phone conference") << kind(6) << QString() << dapi;
    // 5.0 is whole, so it counts as 5; text, -1, 7, 5.5, 1e30, lists and markup fail the start
    // with "no call kind".
    QTest::newRow("desk-phone as a whole double") << kind(5.0) << QString() << dapi;
    QTest::newRow("kind as text") << kind(QStringLiteral("5")) << noKind << QString();
    QTest::newRow("kind -1") << kind(-1) << noKind << QString();
    QTest::newRow("kind 7") << kind(7) << noKind << QString();
    QTest::newRow("kind a fraction") << kind(5.5) << noKind << QString();
    QTest::newRow("kind beyond 64 bits") << kind(1.0e30) << noKind << QString();
    QTest::newRow("kind a list") << kind(QVariantList{5}) << noKind << QString();
    QTest::newRow("kind markup") << kind(QStringLiteral("<b>dapi</b>")) << noKind << QString();
}

void TestShare::muteFollowsTheCallKind()
{
    QFETCH(QVariantMap, arguments);
    QFETCH(QString, startError);
    QFETCH(QString, muteError);
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    // Bob accepts, so alice's call is in progress before the share and its mute.
    theirs->acceptCall();
    idle();
    QVERIFY(mine->getCall() && theirs->getCall());
    QCOMPARE(mine->getCall()->getCallState(), Vyx::MediaEngine::CallBasePtr::InACall);
    WebcollabBase* hers = mine->shareController()->ensureWebcollab(mine);
    // The call kind rides on the start; a refused start makes no share.
    const QString started = request(mine, QStringLiteral("start"), arguments);
    if (!startError.isEmpty()) {
        QVERIFY2(started.startsWith(startError), qPrintable(started));
        QCOMPARE(hers->getState(), 0);
        // With no share, mute is refused and the microphone stays as it was.
        QVERIFY(!request(mine, QStringLiteral("mute"), {{QStringLiteral("on"), true}}).isEmpty());
        QVERIFY(!mine->getCall()->isMicrophoneMuted());
        return;
    }
    QCOMPARE(started, QString());
    QCOMPARE(hers->getState(), 7);
    WebcollabBase* his = shareOf(theirs);
    QVERIFY(his);
    // Mute on and off both answer with muteError: empty for other kinds, "dapi-call" beside a
    // desk-phone call.
    QCOMPARE(request(mine, QStringLiteral("mute"), {{QStringLiteral("on"), true}}), muteError);
    const bool muted = muteError.isEmpty();
    QCOMPARE(mine->getCall()->isMicrophoneMuted(), muted);
    // A taken mute shows on bob's call as his peer muted and on both shares' isAudioMuted.
    QCOMPARE(theirs->getCall()->isPeerMuted(), muted);
    QCOMPARE(hers->isAudioMuted(), muted);
    QCOMPARE(his->isAudioMuted(), muted);
    // Unmuting clears every flag again, whether the mute was taken or refused.
    QCOMPARE(request(mine, QStringLiteral("mute"), {{QStringLiteral("on"), false}}), muteError);
    QVERIFY(!mine->getCall()->isMicrophoneMuted());
    QVERIFY(!theirs->getCall()->isPeerMuted());
    QVERIFY(!hers->isAudioMuted());
    // The share goes on either way.
    QCOMPARE(hers->getState(), 7);
}

// "nobody" starts no share; "bob" asks from the viewer's session; the other rows ask from alice
// with an "on" that is missing or not a bool.
void TestShare::muteIsTheSharersAlone_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<QString>("error");
    const QVariantMap on{{QStringLiteral("on"), true}};
    QTest::newRow("no share yet") << "nobody" << on << "no share";
    QTest::newRow("the viewer") << "bob" << on << "only the sharer";
    QTest::newRow("on missing") << "alice" << QVariantMap() << "mute needs on";
    QTest::newRow("on as text") << "alice" << QVariantMap{{QStringLiteral("on"), QStringLiteral("true")}}
                                << "mute needs on";
    // Only a bool is taken: 1 is refused like the text and the list.
    QTest::newRow("on a number") << "alice" << QVariantMap{{QStringLiteral("on"), 1}} << "mute needs on";
    QTest::newRow("on a list") << "alice" << QVariantMap{{QStringLiteral("on"), QVariantList{true}}} << "mute needs on";
}

void TestShare::muteIsTheSharersAlone()
{
    QFETCH(QString, who);
    QFETCH(QVariantMap, arguments);
    QFETCH(QString, error);
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    theirs->acceptCall();
    idle();
    mine->shareController()->ensureWebcollab(mine);
    theirs->shareController()->ensureWebcollab(theirs);
    // Every row but "nobody" has alice sharing display 0 first.
    if (who != QLatin1String("nobody"))
        QCOMPARE(request(mine, QStringLiteral("start"), source("display", 0)), QString());
    // The errors are compared by prefix.
    const QString answer = request(who == QLatin1String("bob") ? theirs : mine, QStringLiteral("mute"), arguments);
    QVERIFY2(answer.startsWith(error), qPrintable(answer));
    // No refusal touches either side's microphone.
    QVERIFY(!mine->getCall()->isMicrophoneMuted());
    QVERIFY(!theirs->getCall()->isMicrophoneMuted());
}

// The client's start names the kind of the session's call: beside a
// desk-phone call its mute is refused and the microphone stays as it was.
void TestShare::clientGivesItsCallKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("muted");
    QTest::newRow("audio") << int(Vyx::MediaEngine::CallBasePtr::Audio) << true;
    QTest::newRow("video") << int(Vyx::MediaEngine::CallBasePtr::Video) << true;
    QTest::newRow("desk-phone call") << int(Vyx::MediaEngine::CallBasePtr::Dapi) << false;
    QTest::newRow("desk-phone conference") << int(Vyx::MediaEngine::CallBasePtr::DapiConference) << false;
}

void TestShare::clientGivesItsCallKind()
{
    QFETCH(int, kind);
    QFETCH(bool, muted);
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    theirs->acceptCall();
    idle();
    // The call's type is set before startShare, so the client's start carries it.
    mine->getCall()->setType(kind);
    mine->getBrevHandler()->startShare();
    idle();
    WebcollabBase* hers = shareOf(mine);
    QVERIFY(hers);
    QCOMPARE(hers->getState(), 7);
    // Collects the warnings logged from here on.
    TestSupport::LogCapture log;
    // The mute goes through the client's share, not a direct request.
    hers->mute(true);
    idle();
    // A refused mute logs "not muted: dapi-call" once; a taken one logs nothing.
    QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("not muted: dapi-call")),
             muted ? 0 : 1);
    QCOMPARE(mine->getCall()->isMicrophoneMuted(), muted);
    QCOMPARE(hers->isAudioMuted(), muted);
}

// Displays plugged in and unplugged by the scenario: every share's display
// list follows (one made later too), a plugged demo display can be shared,
// an unplugged one (a screen too) cannot; refusals change nothing.
void TestShare::displaysComeAndGo()
{
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    WebcollabBase* hers = mine->shareController()->ensureWebcollab(mine);
    BrevClient::DisplayScraperModel* displays = hers->sources()->displays();
    QAbstractItemModelTester tester(displays, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // At first only the screen, display 0, is listed, so a start on 64 finds it gone.
    QCOMPARE(displays->rowCount(), 1);
    QCOMPARE(request(mine, QStringLiteral("start"), source("display", 64)), QStringLiteral("source-gone"));
    // display-added makes 64 a row named "65", with a picture of its own.
    QCOMPARE(run(QStringLiteral("display-added 64")), QString());
    QCOMPARE(displays->rowCount(), 2);
    QVERIFY(displays->find(64));
    // The row's name is "65", not its id.
    QCOMPARE(displays->find(64)->name(), QStringLiteral("65"));
    QVERIFY(BrevClient::ScrapingObjectManager::getDisplayImage(64));
    // Bob's share, made after it was plugged in, lists his own.
    WebcollabBase* his = theirs->shareController()->ensureWebcollab(theirs);
    QVERIFY(his->sources()->displays()->find(64));
    // Refused: plugged twice, a screen that is plugged, a display never
    // plugged; the lists stay as they were.
    {
        // Refused lines still answer "" from run but log warnings: two display-added lines give
        // four warnings and one display-removed gives two, so each refusal appears twice in the
        // capture.
        TestSupport::LogCapture log;
        QCOMPARE(run(QStringLiteral("display-added 64")), QString());
        QCOMPARE(run(QStringLiteral("display-added 0")), QString());
        QCOMPARE(run(QStringLiteral("display-removed 65")), QString());
        QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("display-added: refused")), 4);
        QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("display-removed: no display")),
                 2);
        QCOMPARE(displays->rowCount(), 2);
    }
    // The chosen display unplugged: the first display is chosen instead.
    hers->setCurrentScraper(displays->find(64));
    // Display 64, once plugged in, can be chosen and started.
    QVERIFY(hers->canStart());
    QSignalSpy choice(hers, &WebcollabBase::currentScraperChanged);
    // Removing the chosen display emits currentScraperChanged and falls back to display 0, and a
    // start stays possible.
    QCOMPARE(run(QStringLiteral("display-removed 64")), QString());
    QVERIFY(!choice.isEmpty());
    QCOMPARE(hers->currentScraper(), static_cast<QObject*>(displays->find(0)));
    QVERIFY(hers->canStart());
    // Plugging 64 in again brings the list back to two rows.
    QCOMPARE(run(QStringLiteral("display-added 64")), QString());
    QCOMPARE(displays->rowCount(), 2);
    // Shared: its own picture reaches bob.
    QCOMPARE(request(mine, QStringLiteral("start"), source("display", 64)), QString());
    QSignalSpy frames(his, &WebcollabBase::frameChanged);
    m_Service->scheduler()->advance(200);
    QVERIFY(!frames.isEmpty());
    // Bob's frame is display 64's own picture, compared by size and by a pixel near the
    // bottom-left corner.
    const QImage demo = BrevClient::ScreenCapture::demoDisplayImage(64);
    const QImage shown = frames.last().first().value<QImage>();
    QCOMPARE(shown.size(), demo.size());
    QCOMPARE(shown.pixelColor(5, shown.height() - 5), demo.pixelColor(5, demo.height() - 5));
    // The share is stopped before the screen is unplugged.
    QCOMPARE(request(mine, QStringLiteral("stop"), {}), QString());
    // The screen unplugged: gone from the list and no longer shared; then
    // plugged in again.
    QCOMPARE(run(QStringLiteral("display-removed 0")), QString());
    // The screen can be unplugged too: it leaves the list, a start on it answers "source-gone",
    // and plugging it back makes it shareable again.
    QVERIFY(!displays->find(0));
    QCOMPARE(displays->rowCount(), 1);
    QCOMPARE(request(mine, QStringLiteral("start"), source("display", 0)), QStringLiteral("source-gone"));
    QCOMPARE(run(QStringLiteral("display-added 0")), QString());
    QVERIFY(displays->find(0));
    QCOMPARE(request(mine, QStringLiteral("start"), source("display", 0)), QString());
}

// Unplugging the display a share shows ends the share for everyone, and
// tells the sharer first (the window's "unable to share" text); the chosen
// display of a share's sources falls back to the first one left.
void TestShare::unpluggedSharedDisplayEndsTheShare_data()
{
    // Rows share display 64 running or paused, or the screen; the test plugs 64 in first, so both
    // are listed.
    QTest::addColumn<qint64>("display");
    QTest::addColumn<bool>("paused");
    QTest::newRow("a plugged demo display") << qint64(64) << false;
    QTest::newRow("a plugged demo display, paused") << qint64(64) << true;
    QTest::newRow("the screen") << qint64(0) << false;
}

void TestShare::unpluggedSharedDisplayEndsTheShare()
{
    QFETCH(qint64, display);
    QFETCH(bool, paused);
    CommunicationSession* mine = nullptr;
    CommunicationSession* theirs = nullptr;
    QVERIFY(callBob(&mine, &theirs));
    QCOMPARE(run(QStringLiteral("display-added 64")), QString());
    WebcollabBase* hers = mine->shareController()->ensureWebcollab(mine);
    // Chooses the row's display as the share's source before the start.
    hers->setCurrentScraper(hers->sources()->displays()->find(display));
    QVERIFY(hers->currentScraper());
    QVERIFY(hers->canStart());
    mine->getBrevHandler()->startShare();
    idle();
    QCOMPARE(hers->getState(), 7);
    WebcollabBase* his = shareOf(theirs);
    QVERIFY(his);
    // A paused share, at 8, is ended by the unplugging like a running one.
    if (paused) {
        hers->stopShare();
        idle();
        QCOMPARE(hers->getState(), 8);
    }
    // Another display going leaves the share as it is.
    QCOMPARE(run(QStringLiteral("display-removed %1").arg(display == 64 ? 0 : 64)), QString());
    // Unplugging the other display leaves the share as it was: 7 running or 8 paused.
    QCOMPARE(hers->getState(), paused ? 8 : 7);
    QSignalSpy gone(hers, &WebcollabBase::stoppedForContentDestroyed);
    QSignalSpy stopped(hers, &WebcollabBase::shareStopped);
    QSignalSpy hisGone(his, &WebcollabBase::stoppedForContentDestroyed);
    // stoppedForContentDestroyed and shareStopped reach only the sharer, never bob's side, and
    // both sides end at 0.
    QCOMPARE(run(QStringLiteral("display-removed %1").arg(display)), QString());
    QCOMPARE(gone.size(), 1);
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(hisGone.size(), 0);
    QCOMPARE(hers->getState(), 0);
    QCOMPARE(his->getState(), 0);
    QVERIFY(!(theirs->getState() & CommunicationSession::ShareMedia));
    // No display is left: nothing is chosen and nothing can start.
    QCOMPARE(hers->sources()->displays()->rowCount(), 0);
    // The other display went first and the shared one second, so the list is empty and nothing can
    // start; plugging one back gives one row.
    QVERIFY(!hers->canStart());
    QCOMPARE(run(QStringLiteral("display-added %1").arg(display)), QString());
    QCOMPARE(hers->sources()->displays()->rowCount(), 1);
}

// A contact's invitation: the user's side waits in state 1 (confirming
// join) and gets no frames; "accept" makes it a viewer (9) with frames,
// "decline" takes it out of the share (0), the share object stays the
// contact's.
void TestShare::invitationWaitsForTheAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("frames");
    QTest::newRow("accept") << "accept" << 9 << true;
    QTest::newRow("decline") << "decline" << 0 << false;
}

void TestShare::invitationWaitsForTheAnswer()
{
    QFETCH(QString, answer);
    QFETCH(int, state);
    QFETCH(bool, frames);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // share-invite makes alice's session with bob's share waiting at 1; "expect share ...
    // confirming-join" holds.
    QCOMPARE(run(QStringLiteral("share-invite bob")), QString());
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    CommunicationSession* session = comms(alice)->getSessions().first();
    WebcollabBase* share = shareOf(session);
    QVERIFY(share);
    QCOMPARE(share->getState(), 1);
    const QString id = share->shareId();
    QCOMPARE(run(QStringLiteral("expect share %1 confirming-join").arg(id)), QString());
    QSignalSpy shown(share, &WebcollabBase::frameChanged);
    // A second on the clock brings no frames while the invitation waits.
    m_Service->scheduler()->advance(1000);
    QVERIFY(shown.isEmpty());
    // Each answer goes to the service, and its effect is in place only after idle.
    if (answer == QLatin1String("accept"))
        share->acceptParticipantSession();
    else
        share->rejectParticipantSession();
    idle();
    // Accepting gives 9 with frames; declining gives 0 with none, and the share object stays.
    QCOMPARE(share->getState(), state);
    m_Service->scheduler()->advance(1000);
    QCOMPARE(!shown.isEmpty(), frames);
    // Answered once: a second answer is not sent.
    QCOMPARE(request(session, answer, QVariantMap()).isEmpty(), false);
}

void TestShare::onlyAnInvitationIsAnswered_data()
{
    QTest::addColumn<QString>("verb");
    QTest::newRow("accept") << "accept";
    QTest::newRow("decline") << "decline";
}

void TestShare::onlyAnInvitationIsAnswered()
{
    QFETCH(QString, verb);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // A share shown at once has no invitation to answer.
    QCOMPARE(run(QStringLiteral("share bob")), QString());
    CommunicationSession* session = comms(alice)->getSessions().first();
    QCOMPARE(shareOf(session)->getState(), 9);
    // A share viewed at once, at 9, has no invitation: accept and decline are refused and the
    // state stays 9.
    QVERIFY(!request(session, verb, QVariantMap()).isEmpty());
    QCOMPARE(shareOf(session)->getState(), 9);
}

void TestShare::orphanInvitationReachesTheSession_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("name");
    QTest::newRow("a contact") << "bob"
                               << "sip:bob@demo.tavo"
                               << "Bob Baker";
    // A quoted contact name is looked up: "Carol Chen" gives carol's address.
    QTest::newRow("a contact by name") << "\"Carol Chen\""
                                       << "sip:carol@demo.tavo"
                                       << "Carol Chen";
    // A stranger's name becomes the address after "sip:", compared case-insensitively below, with
    // markup kept as text.
    QTest::newRow("a stranger with markup") << "\"<b>Eve</b>\""
                                            << "sip:<b>eve</b>"
                                            << "<b>Eve</b>";
    // The client keeps at most 256 characters of the address.
    QTest::newRow("a stranger of 256 characters")
        << QString(256, QLatin1Char('e')) << "sip:" + QString(252, QLatin1Char('e')) << QString(256, QLatin1Char('e'));
}

void TestShare::orphanInvitationReachesTheSession()
{
    QFETCH(QString, from);
    QFETCH(QString, peer);
    QFETCH(QString, name);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // share-orphan makes a session for the contact, with an invitation and no share to join.
    QCOMPARE(run(QStringLiteral("share-orphan ") + from), QString());
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    CommunicationSession* session = comms(alice)->getSessions().first();
    // The invitation is a map on the session's property, with a name and a peer.
    const QVariantMap orphan = session->property("orphanShareInvitation").toMap();
    QCOMPARE(orphan.value(QStringLiteral("name")).toString(), name);
    // For 256 e's the peer is "sip:" plus 252 of them, which keeps the address at 256 characters.
    QCOMPARE(orphan.value(QStringLiteral("peer")).toString().toLower(), peer.toLower());
    // No share exists to join: no web collaboration is made for it.
    QVERIFY(!shareOf(session));
    // Dismissed ("OK"): it is gone, told once.
    QSignalSpy changed(session, &CommunicationSession::shareInvitationChanged);
    // setProperty returns true only for a declared property; clearing emits shareInvitationChanged
    // once.
    QVERIFY(session->setProperty("orphanShareInvitation", QVariant()));
    QCOMPARE(changed.count(), 1);
    QVERIFY(session->property("orphanShareInvitation").isNull());
    // Clearing again emits nothing, so the count stays at 1.
    QVERIFY(session->setProperty("orphanShareInvitation", QVariant()));
    QCOMPARE(changed.count(), 1);
}

// Any value other than a map with a name clears the invitation: invalid, null, an empty map, a map
// with only a peer, text or a number.
void TestShare::orphanInvitationIsClearedByAnythingButAName_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("invalid") << QVariant();
    QTest::newRow("null from a document") << QVariant::fromValue(nullptr);
    QTest::newRow("empty map") << QVariant(QVariantMap());
    QTest::newRow("map without a name") << QVariant(QVariantMap{{QStringLiteral("peer"), QStringLiteral("x")}});
    QTest::newRow("text") << QVariant(QStringLiteral("<b>Bob</b>"));
    QTest::newRow("number") << QVariant(42);
}

void TestShare::orphanInvitationIsClearedByAnythingButAName()
{
    QFETCH(QVariant, value);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QCOMPARE(run(QStringLiteral("share-orphan bob")), QString());
    CommunicationSession* session = comms(alice)->getSessions().first();
    QVERIFY(!session->property("orphanShareInvitation").isNull());
    // The write clears the invitation whatever the value's type.
    session->setProperty("orphanShareInvitation", value);
    QVERIFY(session->property("orphanShareInvitation").isNull());
}

// Tags in upper case, inside markup or after 4000 characters mark a mismatch when no share is
// named.
void TestShare::shareTagNamingNoShareMarksAMismatch_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("invite") << "[share-invite] room=42";
    QTest::newRow("start, upper case") << "[SHARE-START]";
    QTest::newRow("stop inside markup") << "<b onclick=\"x()\">[share-stop]</b>";
    QTest::newRow("tag after 4000 characters") << QString(4000, QLatin1Char('<')) + "[share-invite]";
}

void TestShare::shareTagNamingNoShareMarksAMismatch()
{
    QFETCH(QString, message);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QString quoted = message;
    // Double quotes would close the scenario line's quoted argument, so they become single quotes.
    quoted.replace(QLatin1Char('"'), QLatin1Char('\''));
    QCOMPARE(run(QStringLiteral("share-tag bob \"%1\"").arg(quoted)), QString());
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    CommunicationSession* session = comms(alice)->getSessions().first();
    QCOMPARE(session->getPeerAddress(), QStringLiteral("sip:bob@demo.tavo"));
    WebcollabBase* share = shareOf(session);
    QVERIFY(share);
    // The tag makes a share for bob's session, marked mismatched, in state None and with no
    // invitation waiting.
    QVERIFY(share->property("mismatchTags").toBool());
    QCOMPARE(share->getState(), int(WebcollabBase::None));
    // Nothing to view and no invitation waits.
    QVERIFY(session->property("orphanShareInvitation").isNull());
    // Dismissed: the mark goes, told once; nothing is sent to answer.
    QSignalSpy changed(share, &WebcollabBase::mismatchChanged);
    // rejectParticipantSession dismisses the mark and emits mismatchChanged once.
    share->rejectParticipantSession();
    idle();
    QCOMPARE(changed.count(), 1);
    QVERIFY(!share->property("mismatchTags").toBool());
    // With the mark already gone, a second call emits nothing, even without idle.
    share->rejectParticipantSession();
    QCOMPARE(changed.count(), 1);
}

// Chat messages bob's program sends to alice, one-to-one or in a room:
// a share tag naming a share of alice's session is that share's own
// control message; any other tag (markup around it, several, after a long
// text) marks her session's share mismatched; no tag, or a broken one,
// changes nothing. "%1" in a message stands for the share's id.
void TestShare::receivedChatMessageShareTags_data()
{
    QTest::addColumn<bool>("room");
    QTest::addColumn<bool>("withShare"); // bob shares with alice first
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("mismatch");
    QTest::newRow("invite naming no share") << false << false << "[share-invite] room=42" << true;
    QTest::newRow("upper case") << false << false << "[SHARE-START]" << true;
    QTest::newRow("inside markup") << false << false << "<b onclick=\"x()\">[share-stop]</b><img src=x>" << true;
    QTest::newRow("several tags") << false << false << "[share-invite][share-start] [share-stop]" << true;
    QTest::newRow("tag after 10,000 characters")
        << false << false << QString(10000, QLatin1Char('<')) + "[share-stop]" << true;
    QTest::newRow("no tag") << false << false << "<b>hello</b>" << false;
    QTest::newRow("broken tags") << false << false << "[share-invite share-start] [share stop] [/share-stop" << false;
    QTest::newRow("10,000 characters, no tag") << false << false << QString(10000, QLatin1Char('[')) << false;
    // "%1" is replaced by the share's id: naming the exact id is the share's own message, so no
    // mismatch.
    QTest::newRow("naming the share") << false << true << "[share-start] %1" << false;
    QTest::newRow("naming the share in markup") << false << true << "<i>[share-stop]</i>%1<br>" << false;
    QTest::newRow("naming another share") << false << true << "[share-start] share-999" << true;
    // "%1-2" is the id with more after it, so it names another share and marks a mismatch.
    QTest::newRow("naming a longer id") << false << true << "[share-start] %1-2" << true;
    QTest::newRow("a share, no name") << false << true << "[share-invite]" << true;
    QTest::newRow("room, naming no share") << true << false << "[share-invite] room=42" << true;
    QTest::newRow("room, markup") << true << false << "<script>[share-start]</script>" << true;
    QTest::newRow("room, no tag") << true << false << "[share] hello" << false;
}

void TestShare::receivedChatMessageShareTags()
{
    QFETCH(bool, room);
    QFETCH(bool, withShare);
    QFETCH(QString, message);
    QFETCH(bool, mismatch);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    const QString lobby = QStringLiteral("lobby@conference.demo.tavo");
    CommunicationSession* session = nullptr;
    // For room rows both join the lobby, and alice's session is the one whose peer begins with the
    // room address.
    if (room) {
        alice->xmppChatController()->joinRoom(lobby);
        idle();
        bob->xmppChatController()->joinRoom(lobby);
        idle();
        for (CommunicationSession* candidate : comms(alice)->getSessions()) {
            if (candidate->getPeerAddress().startsWith(lobby))
                session = candidate;
        }
    } else if (withShare) {
        // "share bob" makes the session and its share before bob's message arrives.
        QCOMPARE(run(QStringLiteral("share bob")), QString());
        session = comms(alice)->getSessions().first();
    }
    QString shareId;
    if (withShare) {
        QVERIFY(session && shareOf(session));
        shareId = shareOf(session)->shareId();
        QVERIFY(!shareId.isEmpty());
        // arg is used only where "%1" appears, since QString::arg warns when the string has no
        // placeholder.
        if (message.contains(QLatin1String("%1")))
            message = message.arg(shareId);
    }
    if (room)
        bob->xmppChatController()->sendRoomMessage(lobby, message);
    else
        comms(bob)->createChat(QStringLiteral("sip:alice@demo.tavo"), message);
    idle();
    // Without a room or a share, the session is the one bob's chat made, found by his address.
    if (!session) {
        for (CommunicationSession* candidate : comms(alice)->getSessions()) {
            if (candidate->getPeerAddress().contains(QLatin1String("bob@demo.tavo")))
                session = candidate;
        }
    }
    QVERIFY(session);
    // The message reached her chat (the page never shows it).
    QVERIFY(session->getChat());
    WebcollabBase* share = shareOf(session);
    // No share counts as no mismatch.
    QCOMPARE(share && share->getMismatchedTags(), mismatch);
    // Without a share and without a tag nothing is made.
    if (!withShare && !mismatch)
        QVERIFY(!share);
    // A share named keeps going as it was.
    if (withShare)
        QCOMPARE(share->shareId(), shareId);
}

// Orphan events need a session, a peer and a non-blank name; mismatched-tag events need a session
// and a text with a share tag.
void TestShare::hostileSharelessEventsAreIgnored_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("data");
    const QString session = QStringLiteral("sess-hostile");
    const QString peer = QStringLiteral("sip:bob@demo.tavo");
    using namespace Vyx::Backend;
    namespace Words = Vyx::Backend::Vocabulary::Share;
    // The third field of each event stays empty; the test hands in only the kind and the data map.
    QTest::newRow("orphan without a name")
        << Words::Event::Orphan << QVariantMap{{Keys::Session, session}, {Keys::Peer, peer}};
    QTest::newRow("orphan with a blank name")
        << Words::Event::Orphan
        << QVariantMap{{Keys::Session, session}, {Keys::Peer, peer}, {Words::Field::Name, QStringLiteral("  \t")}};
    QTest::newRow("orphan without a session")
        << Words::Event::Orphan << QVariantMap{{Keys::Peer, peer}, {Words::Field::Name, QStringLiteral("Bob")}};
    QTest::newRow("orphan without a peer")
        << Words::Event::Orphan << QVariantMap{{Keys::Session, session}, {Words::Field::Name, QStringLiteral("Bob")}};
    // 2000 x's, each replaced by "<br/>" of 5 characters, make 10000 characters of markup with no
    // tag.
    QTest::newRow("tag-less message of 10000 characters of markup")
        << Words::Event::MismatchedTag
        << QVariantMap{{Keys::Session, session},
                       {Keys::Peer, peer},
                       {Words::Field::Name, QStringLiteral("Bob")},
                       {Words::Field::Text, QString(10000 / 5, QLatin1Char('x')).replace(QLatin1Char('x'), "<br/>")}};
    // A text that is a number has no tag to find.
    QTest::newRow("message that is a number")
        << Words::Event::MismatchedTag
        << QVariantMap{{Keys::Session, session}, {Keys::Peer, peer}, {Words::Field::Text, 42}};
    QTest::newRow("message without a session")
        << Words::Event::MismatchedTag
        << QVariantMap{{Keys::Peer, peer}, {Words::Field::Text, QStringLiteral("[share-invite]")}};
}

void TestShare::hostileSharelessEventsAreIgnored()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, data);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    TestSupport::LogCapture log;
    // The event goes straight to alice's share controller, not through the service.
    comms(alice)->shareController()->handleEvent(
        Vyx::Backend::Event{Vyx::Backend::Vocabulary::Share::Area, kind, QString(), data});
    idle();
    // After idle no session holds an invitation or a mismatched share.
    for (CommunicationSession* session : comms(alice)->getSessions()) {
        QVERIFY(session->property("orphanShareInvitation").isNull());
        QVERIFY(!shareOf(session) || !shareOf(session)->property("mismatchTags").toBool());
    }
    // Each of these events must log at least one "ShareController: " warning.
    QVERIFY(log.count(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("ShareController: ")) >= 1);
}

// QTEST_MAIN supplies main; the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestShare)
#include "tst_share.moc"
