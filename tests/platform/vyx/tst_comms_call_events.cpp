// The calls area's events as the communication-session controller's
// sessions take them: an incoming or outgoing call makes its session and
// its call (recording mode, call waiting, hostile modes); the call's later
// events change that call and no other; a missed call's session goes; the
// park codes keep digits only; failures reach the one who reports them; a
// call's requests go out on the controller's channel; and a session that
// became active elsewhere tells its own listeners before the controller's.
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Controllers/CommsCallEvents.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/VideoRenderer.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include "fake_back_end.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;
namespace Keys = Vyx::Backend::Keys;
using Vyx::Backend::Event;
using Vyx::Controllers::CommsCallEvents;
using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

namespace {

// Every event refers to this session and call unless a row overrides them. "call-8" in rows is a
// call with no session here.
const QString SessionId = QStringLiteral("session-7");
const QString CallId = QStringLiteral("call-7");
const QString Bob = QStringLiteral("bob@demo.tavo");

// Builds a calls-area event aimed at callId, carrying the session and peer. Extra entries are
// inserted afterwards and replace keys already there. For example, {Keys::Session, QString()}
// empties the session rather than adding a second one.
Event callEvent(const QString& kind, const QVariantMap& extra = {}, const QString& callId = CallId)
{
    QVariantMap data{{Keys::Session, SessionId}, {Keys::Peer, Bob}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        data.insert(it.key(), it.value());
    return Event{CallsWords::Area, kind, callId, data};
}

} // namespace

class TestCommsCallEvents : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void callMakesItsSession_data();
    void callMakesItsSession();
    void callEventChangesTheCall_data();
    void callEventChangesTheCall();
    void endedCall_data();
    void endedCall();
    void parkedCalls_data();
    void parkedCalls();
    void failures_data();
    void failures();
    void callRequestsGoOnTheChannel();
    void videoWindowsGoToABackEndThatDrawsItself_data();
    void videoWindowsGoToABackEndThatDrawsItself();
    void backgroundActiveTellsTheMainWindowFirst();

private:
    // Sends an incoming or outgoing call event. Returns the session the controller then holds
    // under SessionId, or null if none was made.
    CommunicationSession* startCall(bool incoming = true);

    // Rebuilt by init before each test and torn down by cleanup after it, so no test sees
    // another's sessions or sent requests.
    Vyx::Sessions::SessionManagerBase* m_Manager = nullptr;
    CommsSessionController* m_Sessions = nullptr;
    TestSupport::FakeChannel* m_Channel = nullptr;
    CommsCallEvents* m_Events = nullptr;
};

// Order matters: the controller is built on the manager, and the channel gets the controller
// before the events handler is built on both. m_Events is given no parent here.
void TestCommsCallEvents::init()
{
    m_Manager = new Vyx::Sessions::SessionManagerBase(nullptr, this);
    m_Sessions = new CommsSessionController(m_Manager, {}, this);
    m_Channel = new TestSupport::FakeChannel(this);
    m_Channel->addController(m_Sessions);
    m_Events = new CommsCallEvents(m_Sessions, m_Manager);
}

// The controller goes first, then the channel that held it, then the manager it was built on. Each
// pointer is nulled afterwards.
void TestCommsCallEvents::cleanup()
{
    delete m_Sessions;
    m_Sessions = nullptr;
    m_Events = nullptr;
    delete m_Channel;
    m_Channel = nullptr;
    delete m_Manager;
    m_Manager = nullptr;
}

CommunicationSession* TestCommsCallEvents::startCall(bool incoming)
{
    m_Events->handle(callEvent(incoming ? CallsWords::Event::Incoming : CallsWords::Event::Outgoing));
    return m_Sessions->findSession(SessionId);
}

// state and recordingMode are compared as ints. made says whether the event should produce a
// session and a call at all.
void TestCommsCallEvents::callMakesItsSession_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<bool>("made");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("recordingMode");

    const QString in = CallsWords::Event::Incoming;
    const QString out = CallsWords::Event::Outgoing;
    const QString mode = CallsWords::Field::Mode;
    QTest::newRow("incoming rings") << in << QVariantMap() << true << int(CallBasePtr::Incoming) << 0;
    QTest::newRow("outgoing calls") << out << QVariantMap() << true << int(CallBasePtr::Calling) << 0;
    // Waiting only affects incoming calls, which then start in WaitingForUs; an outgoing call
    // stays Calling.
    QTest::newRow("waiting call") << in << QVariantMap{{CallsWords::Field::Waiting, true}} << true
                                  << int(CallBasePtr::WaitingForUs) << 0;
    QTest::newRow("an outgoing call never waits")
        << out << QVariantMap{{CallsWords::Field::Waiting, true}} << true << int(CallBasePtr::Calling) << 0;
    // Rows show modes 3, 4 and 5 kept, including 4 given as text. 2, 6, 4.5, markup and a list are
    // each dropped to 0.
    QTest::newRow("mode 3") << in << QVariantMap{{mode, 3}} << true << int(CallBasePtr::Incoming) << 3;
    QTest::newRow("mode 5") << out << QVariantMap{{mode, 5}} << true << int(CallBasePtr::Calling) << 5;
    QTest::newRow("mode as text") << in << QVariantMap{{mode, QStringLiteral("4")}} << true
                                  << int(CallBasePtr::Incoming) << 4;
    QTest::newRow("mode 2") << in << QVariantMap{{mode, 2}} << true << int(CallBasePtr::Incoming) << 0;
    QTest::newRow("mode 6") << in << QVariantMap{{mode, 6}} << true << int(CallBasePtr::Incoming) << 0;
    QTest::newRow("mode 4.5") << in << QVariantMap{{mode, 4.5}} << true << int(CallBasePtr::Incoming) << 0;
    QTest::newRow("mode words") << in << QVariantMap{{mode, QStringLiteral("<b>four</b>")}} << true
                                << int(CallBasePtr::Incoming) << 0;
    QTest::newRow("mode list") << in << QVariantMap{{mode, QVariantList{4}}} << true << int(CallBasePtr::Incoming) << 0;
    // An empty session or empty peer makes nothing: no session, no call, and neither signal.
    QTest::newRow("no session") << in << QVariantMap{{Keys::Session, QString()}} << false << 0 << 0;
    QTest::newRow("no party") << out << QVariantMap{{Keys::Peer, QString()}} << false << 0 << 0;
}

void TestCommsCallEvents::callMakesItsSession()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, data);
    QFETCH(bool, made);
    QFETCH(int, state);
    QFETCH(int, recordingMode);

    // The spies are attached before the event, so they count exactly what that one event emits.
    QSignalSpy created(m_Sessions, &CommsSessionController::sessionCreated);
    QSignalSpy modified(m_Sessions, &CommsSessionController::sessionModified);
    m_Events->handle(callEvent(kind, data));

    CommunicationSession* session = m_Sessions->findSession(SessionId);
    QCOMPARE(bool(session), made);
    QCOMPARE(created.size(), made ? 1 : 0);
    QCOMPARE(modified.size(), made ? 1 : 0);
    QCOMPARE(m_Sessions->callController()->getCalls().size(), made ? 1 : 0);
    if (!made)
        return;
    // The second argument of sessionCreated is true only for an incoming call.
    QCOMPARE(created.first().at(1).toBool(), kind == CallsWords::Event::Incoming);
    QVERIFY(session->getCall());
    QCOMPARE(session->getCall()->objectId(), CallId);
    QCOMPARE(session->getCall()->isIncoming(), kind == CallsWords::Event::Incoming);
    QCOMPARE(int(session->getCall()->getCallState()), state);
    QCOMPARE(session->getCallRecordingMode(), recordingMode);
    QCOMPARE(session->getState(), uint(CommunicationSession::CallMedia));
    QCOMPARE(session->getPeerAddress(), Bob);
}

// property is read by name off the call object, and value is what it must hold afterwards. ready
// counts sessionReady emissions.
void TestCommsCallEvents::callEventChangesTheCall_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("callId");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("ready");

    const QString state = CallsWords::Field::State;
    // Only an answer to this call moves it to InACall and makes the session ready, exactly once.
    QTest::newRow("answered") << CallsWords::Event::State << QVariantMap{{state, CallsWords::Value::Active}} << CallId
                              << QByteArray("state") << QVariant(int(CallBasePtr::InACall)) << 1;
    // An answer aimed at "call-8" leaves this call still ringing, in Incoming.
    QTest::newRow("another call's answer")
        << CallsWords::Event::State << QVariantMap{{state, CallsWords::Value::Active}} << QStringLiteral("call-8")
        << QByteArray("state") << QVariant(int(CallBasePtr::Incoming)) << 0;
    QTest::newRow("held by the peer") << CallsWords::Event::State << QVariantMap{{state, CallsWords::Value::HeldByPeer}}
                                      << CallId << QByteArray("state") << QVariant(int(CallBasePtr::OnHoldByPeer)) << 0;
    QTest::newRow("peer muted") << CallsWords::Event::Muted
                                << QVariantMap{{CallsWords::Field::On, true}, {CallsWords::Field::Remote, true}}
                                << CallId << QByteArray("peerMuted") << QVariant(true) << 0;
    QTest::newRow("own microphone muted") << CallsWords::Event::Muted << QVariantMap{{CallsWords::Field::On, true}}
                                          << CallId << QByteArray("microphoneMuted") << QVariant(true) << 0;
    QTest::newRow("another call muted") << CallsWords::Event::Muted << QVariantMap{{CallsWords::Field::On, true}}
                                        << QStringLiteral("call-8") << QByteArray("microphoneMuted") << QVariant(false)
                                        << 0;
    QTest::newRow("recording") << CallsWords::Event::Recording << QVariantMap{{state, 1}} << CallId
                               << QByteArray("callRecordingState") << QVariant(1) << 0;
    QTest::newRow("recording paused") << CallsWords::Event::Recording << QVariantMap{{state, 2}} << CallId
                                      << QByteArray("callRecordingState") << QVariant(2) << 0;
    // Recording states 1 and 2 are kept. 3, 0.5 and words each set -1.
    QTest::newRow("recording state 3") << CallsWords::Event::Recording << QVariantMap{{state, 3}} << CallId
                                       << QByteArray("callRecordingState") << QVariant(-1) << 0;
    QTest::newRow("recording state 0.5") << CallsWords::Event::Recording << QVariantMap{{state, 0.5}} << CallId
                                         << QByteArray("callRecordingState") << QVariant(-1) << 0;
    QTest::newRow("recording state as words")
        << CallsWords::Event::Recording << QVariantMap{{state, QStringLiteral("on")}} << CallId
        << QByteArray("callRecordingState") << QVariant(-1) << 0;
    // The classification is trimmed of surrounding blanks. A control character or more than 64
    // characters leaves it empty.
    QTest::newRow("classified") << CallsWords::Event::Classification
                                << QVariantMap{{CallsWords::Field::Class, QStringLiteral(" Secret ")}} << CallId
                                << QByteArray("inCallSecurityClassification") << QVariant(QStringLiteral("Secret"))
                                << 0;
    QTest::newRow("class with a control character")
        << CallsWords::Event::Classification
        << QVariantMap{{CallsWords::Field::Class, QStringLiteral("Top\u0007Secret")}} << CallId
        << QByteArray("inCallSecurityClassification") << QVariant(QString()) << 0;
    QTest::newRow("class too long") << CallsWords::Event::Classification
                                    << QVariantMap{{CallsWords::Field::Class, QString(65, QLatin1Char('x'))}} << CallId
                                    << QByteArray("inCallSecurityClassification") << QVariant(QString()) << 0;
    QTest::newRow("diverted to voice mail") << CallsWords::Event::Diverted << QVariantMap() << CallId
                                            << QByteArray("state") << QVariant(int(CallBasePtr::InACall)) << 0;
}

void TestCommsCallEvents::callEventChangesTheCall()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, data);
    QFETCH(QString, callId);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(int, ready);

    // The call is started before the spies exist, so its own creation signals are not counted.
    CommunicationSession* session = startCall();
    QVERIFY(session);
    QSignalSpy modified(m_Sessions, &CommsSessionController::sessionModified);
    QSignalSpy madeReady(m_Sessions, &CommsSessionController::sessionReady);
    m_Events->handle(callEvent(kind, data, callId));

    QCOMPARE(session->getCall()->property(property.constData()), value);
    QCOMPARE(madeReady.size(), ready);
    // The session is told changed for an event of its call only.
    QCOMPARE(modified.size(), callId == CallId ? 1 : 0);
}

// Only a missed incoming call, one never answered, has its session removed. An answered call or an
// outgoing call keeps its session.
void TestCommsCallEvents::endedCall_data()
{
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("removed");

    QTest::newRow("missed") << true << false << true;
    QTest::newRow("answered, then ended") << true << true << false;
    QTest::newRow("outgoing, not answered") << false << false << false;
}

void TestCommsCallEvents::endedCall()
{
    QFETCH(bool, incoming);
    QFETCH(bool, answered);
    QFETCH(bool, removed);

    // A QPointer clears itself when the session is deleted, so the check for removal cannot touch
    // a deleted object.
    QPointer<CommunicationSession> session = startCall(incoming);
    QVERIFY(session);
    if (answered)
        m_Events->handle(callEvent(CallsWords::Event::State, {{CallsWords::Field::State, CallsWords::Value::Active}}));
    QSignalSpy gone(m_Sessions, &CommsSessionController::sessionRemoved);
    QSignalSpy closed(session.data(), &CommunicationSession::closed);
    // Every ending closes the session, records the reason, drops media and empties the
    // controller's calls, whatever the row.
    m_Events->handle(callEvent(CallsWords::Event::Ended, {{CallsWords::Field::Reason, CallsWords::Value::Remote}}));

    QCOMPARE(closed.size(), 1);
    QCOMPARE(session->getCall()->getEndReason(), CallsWords::Value::Remote);
    QCOMPARE(session->getState(), uint(CommunicationSession::NoMedia));
    QVERIFY(m_Sessions->callController()->getCalls().isEmpty());
    QCOMPARE(gone.size(), removed ? 1 : 0);
    QCOMPARE(bool(m_Sessions->findSession(SessionId)), !removed);
    // QTRY_VERIFY keeps the event loop running until the pointer clears, so a deletion carried out
    // later from the event loop still passes.
    if (removed)
        QTRY_VERIFY(!session);
}

void TestCommsCallEvents::parkedCalls_data()
{
    QTest::addColumn<QVariantList>("codes");
    QTest::addColumn<QStringList>("kept");

    // Leading zeros survive, so "0042" stays a four-character code.
    QTest::newRow("codes") << QVariantList{QStringLiteral("801"), QStringLiteral("0042")}
                           << QStringList{QStringLiteral("801"), QStringLiteral("0042")};
    QTest::newRow("none") << QVariantList() << QStringList();
    // Only "55" survives. Letters, empty, markup, inner blanks, 17 digits and a leading newline
    // are each dropped, with no trimming first.
    QTest::newRow("hostile codes left out") << QVariantList{QStringLiteral("12a"),
                                                            QString(),
                                                            QStringLiteral("<b>1</b>"),
                                                            QStringLiteral("1 2"),
                                                            QStringLiteral("12345678901234567"),
                                                            QStringLiteral("\n7"),
                                                            QStringLiteral("55")}
                                            << QStringList{QStringLiteral("55")};
}

void TestCommsCallEvents::parkedCalls()
{
    QFETCH(QVariantList, codes);
    QFETCH(QStringList, kept);

    QSignalSpy changed(m_Events, &CommsCallEvents::parkedCallsChanged);
    const Event event{
        CallsWords::Area, CallsWords::Event::ParkedCalls, QString(), {{CallsWords::Field::Extensions, codes}}};
    m_Events->handle(event);
    QCOMPARE(m_Events->parkedCalls(), kept);
    // With nothing kept the list stays as it started, empty, so no change is signalled.
    QCOMPARE(changed.size(), kept.isEmpty() ? 0 : 1);
    // The same codes again change nothing.
    m_Events->handle(event);
    QCOMPARE(changed.size(), kept.isEmpty() ? 0 : 1);
    // The controller's own collaborator feeds the controller's list.
    QSignalSpy controllerChanged(m_Sessions, &CommsSessionController::parkedCallsChanged);
    // The same event handed to the controller fills the controller's own list and fires its own
    // signal.
    m_Sessions->handleEvent(event);
    QCOMPARE(m_Sessions->parkedCalls(), kept);
    QCOMPARE(controllerChanged.size(), kept.isEmpty() ? 0 : 1);
}

void TestCommsCallEvents::failures_data()
{
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<int>("emergencies");
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<int>("videoFailures");

    // The kind field alone picks which one signal fires. Unknown markup or a missing kind fires
    // none.
    const QString kind = CallsWords::Field::Kind;
    QTest::newRow("emergency") << QVariantMap{{kind, CallsWords::Value::Emergency}} << 1 << QStringList() << 0;
    QTest::newRow("room") << QVariantMap{{kind, CallsWords::Value::RoomFailure},
                                         {CallsWords::Field::Name, QStringLiteral("Lobby")}}
                          << 0 << QStringList{QStringLiteral("Lobby")} << 0;
    QTest::newRow("video") << QVariantMap{{kind, CallsWords::Value::VideoFailure}} << 0 << QStringList() << 1;
    QTest::newRow("unknown") << QVariantMap{{kind, QStringLiteral("<b>boom</b>")}} << 0 << QStringList() << 0;
    QTest::newRow("no kind") << QVariantMap() << 0 << QStringList() << 0;
}

void TestCommsCallEvents::failures()
{
    QFETCH(QVariantMap, data);
    QFETCH(int, emergencies);
    QFETCH(QStringList, rooms);
    QFETCH(int, videoFailures);

    QSignalSpy emergency(m_Sessions, &CommsSessionController::emergencyCallNotification);
    QSignalSpy room(m_Sessions, &CommsSessionController::errorJoiningRoom);
    QSignalSpy video(m_Sessions->callController(), &Vyx::MediaEngine::CallControllerBase::failedToStartVideo);
    m_Events->handle(Event{CallsWords::Area, CallsWords::Event::Failure, QString(), data});

    QCOMPARE(emergency.size(), emergencies);
    QStringList named;
    // qAsConst keeps the range-for from detaching the spy's list. Each room signal's first
    // argument is the room name.
    for (const QList<QVariant>& arguments : qAsConst(room))
        named << arguments.at(0).toString();
    QCOMPARE(named, rooms);
    QCOMPARE(video.size(), videoFailures);
}

// A call's requests go out as the calls area's, on the controller's channel,
// for that call.
void TestCommsCallEvents::callRequestsGoOnTheChannel()
{
    CommunicationSession* session = startCall();
    QVERIFY(session);
    // The list is cleared so that only the request made by acceptCall is counted.
    m_Channel->sent.clear();
    session->acceptCall();
    QCOMPARE(m_Channel->sent.size(), 1);
    QCOMPARE(m_Channel->sent.first().area, CallsWords::Area);
    QCOMPARE(m_Channel->sent.first().verb, CallsWords::Verb::Answer);
    QCOMPARE(m_Channel->sent.first().target, CallId);
    // Without a link the call hears so at once.
    m_Events->handle(callEvent(CallsWords::Event::State, {{CallsWords::Field::State, CallsWords::Value::Active}}));
    // Once the call is active the channel is removed. A hold must then report failure to its
    // callback before holdThen returns.
    m_Sessions->setChannel(nullptr);
    // answered starts true, so the check below proves the callback actually ran with false.
    bool answered = true;
    QString detail;
    session->getCall()->holdThen([&](bool ok, const QString& why) {
        answered = ok;
        detail = why;
    });
    QVERIFY(!answered);
    QCOMPARE(detail, QStringLiteral("the link to the service is closed"));
}

// A call whose back end draws its video itself hands the windows to it
// (with the chosen camera) in place of the media engine's painter; other
// calls keep the painter. An answer without video says so.
void TestCommsCallEvents::videoWindowsGoToABackEndThatDrawsItself_data()
{
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<bool>("drawnByBackEnd");
    QTest::newRow("a SIP call") << QVariantMap{{CallsWords::Field::Video, true},
                                               {CallsWords::Field::VideoWindows, true}}
                                << true;
    QTest::newRow("an embedded service's call") << QVariantMap{{CallsWords::Field::Video, true}} << false;
    // The windows field only counts as a true boolean. A list in its place leaves drawing to the
    // media engine's renderer.
    QTest::newRow("a field that is no flag")
        << QVariantMap{{CallsWords::Field::Video, true}, {CallsWords::Field::VideoWindows, QVariantList{1}}} << false;
}

void TestCommsCallEvents::videoWindowsGoToABackEndThatDrawsItself()
{
    QFETCH(QVariantMap, data);
    QFETCH(bool, drawnByBackEnd);
    m_Events->handle(callEvent(CallsWords::Event::Incoming, data));
    CommunicationSession* session = m_Sessions->findSession(SessionId);
    QVERIFY(session && session->getCall());
    CallBasePtr* call = session->getCall().get();
    QCOMPARE(call->isVideoDrawnByBackEnd(), drawnByBackEnd);
    m_Channel->sent.clear();
    // The first id is the preview and the second the window, as the request's Preview 5 and Window
    // 6 show.
    call->setVideoWindowIds(5, 6);
    // Counts only the window requests among everything sent since the last clear.
    const auto windowRequests = [this] {
        int count = 0;
        for (const auto& request : qAsConst(m_Channel->sent))
            count += request.verb == CallsWords::Verb::VideoWindows ? 1 : 0;
        return count;
    };
    if (drawnByBackEnd) {
        QCOMPARE(windowRequests(), 1);
        // Since the list was cleared just before, the first request sent is the window request.
        const auto& request = m_Channel->sent.first();
        QCOMPARE(request.target, CallId);
        QCOMPARE(request.arguments.value(CallsWords::Field::Window).toULongLong(), 6ULL);
        QCOMPARE(request.arguments.value(CallsWords::Field::Preview).toULongLong(), 5ULL);
        QVERIFY(request.arguments.contains(CallsWords::Field::Camera));
        QVERIFY(!call->videoRenderer());
        // The same windows are not sent again; none (the window went) are.
        call->setVideoWindowIds(5, 6);
        QCOMPARE(windowRequests(), 1);
        // Clearing both ids is a change, so it sends a second request carrying window 0.
        call->setVideoWindowIds(0, 0);
        QCOMPARE(windowRequests(), 2);
        QCOMPARE(m_Channel->sent.last().arguments.value(CallsWords::Field::Window).toULongLong(), 0ULL);
    } else {
        QCOMPARE(windowRequests(), 0);
        QVERIFY(call->videoRenderer());
        QVERIFY(call->videoRenderer()->isRendering());
        call->setVideoWindowIds(0, 0);
    }
    m_Channel->sent.clear();
    // Answering audio only sends one Answer with Video false, whichever way the video is drawn.
    call->acceptAudioOnly();
    QCOMPARE(m_Channel->sent.size(), 1);
    QCOMPARE(m_Channel->sent.first().verb, CallsWords::Verb::Answer);
    QCOMPARE(m_Channel->sent.first().arguments.value(CallsWords::Field::Video), QVariant(false));
}

void TestCommsCallEvents::backgroundActiveTellsTheMainWindowFirst()
{
    CommunicationSession* session = startCall();
    QVERIFY(session);
    QStringList heard;
    // Both listeners append to the same list, so its order shows which signal came first.
    connect(session, &CommunicationSession::backgroundActiveChanged, this,
            [&heard] { heard << QStringLiteral("session"); });
    connect(m_Sessions, &CommsSessionController::handleBackgroundActivationChange, this,
            [&heard] { heard << QStringLiteral("controller"); });
    m_Events->handle(callEvent(CallsWords::Event::BackgroundActive));
    // The main window comes forward first, the call's own window above it.
    QCOMPARE(heard, (QStringList{QStringLiteral("controller"), QStringLiteral("session")}));
    // Another call's event is none of this session's.
    m_Events->handle(callEvent(CallsWords::Event::BackgroundActive, {}, QStringLiteral("call-8")));
    QCOMPARE(heard.size(), 2);
}

QTEST_MAIN(TestCommsCallEvents)
#include "tst_comms_call_events.moc"
