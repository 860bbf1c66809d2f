// The transfer and conferencing of a session's call: when the call may be
// transferred, alone or to another session's party, and when another
// session's call may join it; the transfer partner and the session's
// signals for it; and what a blind transfer, an attended transfer and a
// consultation call ask of the service.
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Controllers/CommsCallTransfer.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include "fake_back_end.h"

#include <QSignalSpy>
#include <QtTest>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;
using Vyx::Controllers::CommsCallTransfer;
using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

namespace {

// The user's own address, passed as `own` to the checks. Rows expect a peer written with a sip:
// prefix, different capitals or a trailing space to still count as this address.
const QString Own = QStringLiteral("alice@demo.tavo");
// Bob is always the party of session "1", whose call is the one being transferred.
const QString Bob = QStringLiteral("bob@demo.tavo");
// Carol is the other session's party and the address that blind transfers and consultations go to.
const QString Carol = QStringLiteral("carol@demo.tavo");
// No call at all in the session.
constexpr int NoCall = -1;

// "verb target key=value ..." of a request, its arguments in key order.
QString describe(const QString& verb, const QString& target, const QVariantMap& arguments)
{
    // The verb and target come first. QVariantMap iterates in key order, so `{video: true, to: x}`
    // gives "verb call-1 to=x video=true" whatever the insertion order, which keeps the expected
    // strings stable.
    QStringList words{verb, target};
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        words << it.key() + QLatin1Char('=') + it.value().toString();
    // Single spaces between words, so an expected string must match exactly, with no trailing
    // space.
    return words.join(QLatin1Char(' '));
}

} // namespace

// A data-driven Qt test. Each slot with a `_data` twin runs once per row, with init() before and
// cleanup() after every row.
class TestCommsCallTransfer : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each row and builds a fresh manager, controller and channel, so no session or
    // request leaks from one row into the next.
    void init();
    // Runs after each row and tears down what init() and session() made.
    void cleanup();
    void transferBySelf_data();
    void transferBySelf();
    void withAnotherSession_data();
    void withAnotherSession();
    void partner_data();
    void partner();
    void transfer_data();
    void transfer();
    void consult_data();
    void consult();

private:
    // A session with the party `peer` and, unless `state` is NoCall, a call
    // in that state; without `controller` it has none.
    CommunicationSession* session(const QString& id, const QString& peer, int state, bool controller = true);
    // What the calls and the channel were asked, in order of kind: the
    // calls' own requests first, then the channel's.
    QStringList asked() const;

    // Recreated per row by init(). The controller is built on it.
    Vyx::Sessions::SessionManagerBase* m_Manager = nullptr;
    // Sessions built with a controller get this as their last constructor argument.
    CommsSessionController* m_Sessions = nullptr;
    // Requests that the controller sends are collected in its `sent` list, which asked() reads.
    TestSupport::FakeChannel* m_Channel = nullptr;
    // Requests that the calls themselves make, in the order they were made, across every call of
    // the row.
    QStringList m_CallRequests;
    // Only the sessions made without a controller, which cleanup() must delete itself.
    QList<CommunicationSession*> m_Made;
};

void TestCommsCallTransfer::init()
{
    m_Manager = new Vyx::Sessions::SessionManagerBase(nullptr, this);
    m_Sessions = new CommsSessionController(m_Manager, {}, this);
    m_Channel = new TestSupport::FakeChannel(this);
    // Attaching the controller is what routes its requests into m_Channel->sent.
    m_Channel->addController(m_Sessions);
    // The list is a member and outlives rows, so it must be emptied here.
    m_CallRequests.clear();
}

void TestCommsCallTransfer::cleanup()
{
    // Controller-less sessions go first, while the controller, channel and manager still exist.
    qDeleteAll(m_Made);
    m_Made.clear();
    delete m_Sessions;
    // Pointers are reset so a stale object is never reached through them.
    m_Sessions = nullptr;
    delete m_Channel;
    m_Channel = nullptr;
    delete m_Manager;
    m_Manager = nullptr;
}

// Builds session `id` on `peer`. The call's id is "call-" plus `id`, so session "1" owns "call-1",
// the target named in the expected strings.
CommunicationSession* TestCommsCallTransfer::session(const QString& id, const QString& peer, int state, bool controller)
{
    auto* made = new CommunicationSession(id, peer, peer, false, {}, controller ? m_Sessions : nullptr);
    // Sessions with the controller are not listed, so cleanup() deletes only the ones it must.
    if (!controller)
        m_Made << made;
    // Without a call the session keeps its constructed state and is not marked CallMedia.
    if (state == NoCall)
        return made;
    // A pointer to the member list lets the lambda append without capturing `this`.
    QStringList* requests = &m_CallRequests;
    // The call's request function records each request as text and never invokes the Done
    // callback, so no request ever completes.
    Vyx::MediaEngine::Call call(
        new CallBasePtr(QStringLiteral("call-") + id, peer, false, false,
                        [requests](const QString& verb, const QString& callId, const QVariantMap& arguments,
                                   const CallBasePtr::Done&) { requests->append(describe(verb, callId, arguments)); }));
    // Rows carry states as ints, so the int is cast back to the call's state type here.
    call->setCallState(CallBasePtr::CallState(state));
    made->setCall(call);
    // This replaces the whole state. Tests that want a group OR GroupMedia on afterwards.
    made->setState(CommunicationSession::CallMedia);
    return made;
}

// The call requests come first, then the channel's, so the list shows grouping by kind, not the
// true order across the two kinds.
QStringList TestCommsCallTransfer::asked() const
{
    QStringList all = m_CallRequests;
    for (const Vyx::Backend::Request& request : qAsConst(m_Channel->sent)) {
        // Requests for other areas are dropped, so only calls traffic is compared.
        if (request.area == CallsWords::Area)
            all << describe(request.verb, request.target, request.arguments);
    }
    return all;
}

// `expected` is the answer canTransferBySelf(own) should give for a single call in `state`.
void TestCommsCallTransfer::transferBySelf_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("conference");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("own");
    QTest::addColumn<bool>("expected");

    // Established calls, held in any direction or in a conference's state, can be transferred.
    QTest::newRow("in a call") << int(CallBasePtr::InACall) << false << false << Bob << Own << true;
    QTest::newRow("held") << int(CallBasePtr::OnHold) << false << false << Bob << Own << true;
    QTest::newRow("held by the peer") << int(CallBasePtr::OnHoldByPeer) << false << false << Bob << Own << true;
    QTest::newRow("held both ways") << int(CallBasePtr::OnHoldBoth) << false << false << Bob << Own << true;
    QTest::newRow("in a conference's state") << int(CallBasePtr::InConference) << false << false << Bob << Own << true;
    // Calls not yet answered or already ended cannot, and neither can a session without a call.
    QTest::newRow("still calling") << int(CallBasePtr::Calling) << false << false << Bob << Own << false;
    QTest::newRow("ringing here") << int(CallBasePtr::Incoming) << false << false << Bob << Own << false;
    QTest::newRow("ended") << int(CallBasePtr::NotInACall) << false << false << Bob << Own << false;
    QTest::newRow("no call") << NoCall << false << false << Bob << Own << false;
    // A conference URI or group media each rule the transfer out even though the call is
    // established.
    QTest::newRow("a conference call") << int(CallBasePtr::InACall) << true << false << Bob << Own << false;
    QTest::newRow("a group") << int(CallBasePtr::InACall) << false << true << Bob << Own << false;
    QTest::newRow("the user's call to itself")
        << int(CallBasePtr::InACall) << false << false << QStringLiteral("sip:Alice@Demo.tavo ") << Own << false;
    // With no own address known, even a peer equal to Own is not taken for the user, so the answer
    // stays true.
    QTest::newRow("own address unknown") << int(CallBasePtr::InACall) << false << false << Own << QString() << true;
}

void TestCommsCallTransfer::transferBySelf()
{
    QFETCH(int, state);
    QFETCH(bool, conference);
    QFETCH(bool, group);
    QFETCH(QString, peer);
    QFETCH(QString, own);
    QFETCH(bool, expected);

    CommunicationSession* made = session(QStringLiteral("1"), peer, state);
    // Setting a conference URI is what makes this a conference call for the check.
    if (conference)
        made->getCall()->setConferenceUri(QStringLiteral("conf-1@demo.tavo"));
    // OR keeps CallMedia set while adding GroupMedia.
    if (group)
        made->setState(made->getState() | CommunicationSession::GroupMedia);
    QCOMPARE(made->callTransfer()->canTransferBySelf(own), expected);
    // The session answers the same for the menus.
    QCOMPARE(made->canTransferBySelf(own), expected);
}

// `transfer` is the expected canTransferWith answer, and `options` the int that
// conferencingOptions should return for the pair.
void TestCommsCallTransfer::withAnotherSession_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("otherState");
    QTest::addColumn<bool>("otherGroup");
    QTest::addColumn<bool>("conference");
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<int>("options");

    const int inCall = int(CallBasePtr::InACall);
    // The other call may be established or held.
    QTest::newRow("both in calls") << Carol << inCall << false << false << true << 1;
    QTest::newRow("the other held") << Carol << int(CallBasePtr::OnHold) << false << false << true << 1;
    QTest::newRow("the other ringing") << Carol << int(CallBasePtr::Incoming) << false << false << false << 0;
    QTest::newRow("the other without a call") << Carol << NoCall << false << false << false << 0;
    QTest::newRow("the other a group") << Carol << inCall << true << false << false << 0;
    QTest::newRow("the other the user itself") << Own << inCall << false << false << false << 0;
    // A conference here forbids transfer, yet conferencingOptions still returns 1, so the two
    // checks differ.
    QTest::newRow("this call a conference") << Carol << inCall << false << true << false << 1;
    // "itself" is a row marker that passes the first session as its own partner.
    QTest::newRow("the session itself") << QStringLiteral("itself") << inCall << false << false << false << 0;
    // An empty name passes a null session. Both checks must then answer false and 0.
    QTest::newRow("no other") << QString() << inCall << false << false << false << 0;
}

void TestCommsCallTransfer::withAnotherSession()
{
    QFETCH(QString, other);
    QFETCH(int, otherState);
    QFETCH(bool, otherGroup);
    QFETCH(bool, conference);
    QFETCH(bool, transfer);
    QFETCH(int, options);

    CommunicationSession* first = session(QStringLiteral("1"), Bob, CallBasePtr::InACall);
    if (conference)
        first->getCall()->setConferenceUri(QStringLiteral("conf-1@demo.tavo"));
    CommunicationSession* second = nullptr;
    // The `itself` marker is compared before the emptiness check, because the marker is not empty.
    if (other == QLatin1String("itself")) {
        second = first;
    } else if (!other.isEmpty()) {
        second = session(QStringLiteral("2"), other, otherState);
        if (otherGroup)
            second->setState(second->getState() | CommunicationSession::GroupMedia);
    }
    // Both the helper and the session's forwarding methods are checked, so they must agree.
    QCOMPARE(first->callTransfer()->canTransferWith(second, Own), transfer);
    QCOMPARE(first->callTransfer()->conferencingOptions(second, Own), options);
    QCOMPARE(first->canTransferWith(second, Own), transfer);
    QCOMPARE(first->getConferencingOptions(second, Own), options);
}

// `otherIsFirst` is passed to the setter. `first` and `second` are the flags, and the signal
// counts, expected afterwards.
void TestCommsCallTransfer::partner_data()
{
    QTest::addColumn<bool>("itself");
    QTest::addColumn<bool>("otherIsFirst");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");

    // When the partner holds the first call, this session reports an associated first call, and
    // only that flag changes.
    QTest::newRow("the partner holds the first call") << false << true << true << false;
    QTest::newRow("the partner holds the consultation call") << false << false << false << true;
    // Naming the session itself leaves no partner, no flags and no signals.
    QTest::newRow("the session itself is no partner") << true << true << false << false;
}

void TestCommsCallTransfer::partner()
{
    QFETCH(bool, itself);
    QFETCH(bool, otherIsFirst);
    QFETCH(bool, first);
    QFETCH(bool, second);

    CommunicationSession* made = session(QStringLiteral("1"), Bob, CallBasePtr::InACall);
    // The partner's call is on hold, as the first call is during a consultation.
    CommunicationSession* other = itself ? made : session(QStringLiteral("2"), Carol, CallBasePtr::OnHold);
    // The spies are attached before the set, so they count its emissions.
    QSignalSpy firstChanged(made, &CommunicationSession::hasAssociatedFirstCallChanged);
    QSignalSpy secondChanged(made, &CommunicationSession::hasAssociatedSecondCallChanged);
    // As the windows' documents set it.
    QVERIFY(QMetaObject::invokeMethod(made, "setCallTransferAssociatedSession",
                                      Q_ARG(Vyx::Controllers::CommunicationSession*, other),
                                      Q_ARG(bool, otherIsFirst)));

    CommunicationSession* const expected = itself ? nullptr : other;
    QCOMPARE(made->callTransfer()->partner(), expected);
    QCOMPARE(made->getCallTransferAssociatedSession(), expected);
    QObject* read = nullptr;
    // The getter must also be invokable and return the partner as a QObject*.
    QVERIFY(QMetaObject::invokeMethod(made, "callTransferAssociatedSession", Q_RETURN_ARG(QObject*, read)));
    QCOMPARE(read, static_cast<QObject*>(expected));
    QCOMPARE(made->getHasAssociatedFirstCall(), first);
    QCOMPARE(made->hasAssociatedSecondCall(), second);
    // The second flag must also be readable as a property by name.
    QCOMPARE(made->property("hasAssociatedSecondCall").toBool(), second);
    // A flag's signal fires once when it turns true, and never when it stays false.
    QCOMPARE(firstChanged.size(), first ? 1 : 0);
    QCOMPARE(secondChanged.size(), second ? 1 : 0);

    // Forgetting the partner takes back what was told, once.
    made->setCallTransferAssociatedSession(nullptr, false);
    QVERIFY(!made->getCallTransferAssociatedSession());
    QVERIFY(!made->getHasAssociatedFirstCall());
    QVERIFY(!made->hasAssociatedSecondCall());
    // Clearing emits a second time only for the flag that had been set.
    QCOMPARE(firstChanged.size(), first ? 2 : 0);
    QCOMPARE(secondChanged.size(), second ? 2 : 0);
}

void TestCommsCallTransfer::transfer_data()
{
    // `to` is the address passed to transferCall. `partner` encodes the partner set up: empty,
    // "first", "second" or "second, no call".
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<bool>("controller");
    QTest::addColumn<QStringList>("expected");

    const QString transferTo = CallsWords::Verb::Transfer + QStringLiteral(" call-1 to=") + Carol;
    const QString toThis = CallsWords::Verb::TransferToThis;
    QTest::newRow("blind") << QStringLiteral(" carol@demo.tavo ") << QString() << true << QStringList{transferTo};
    // A non-blank address takes the blind path even when a partner is set.
    QTest::newRow("blind beside a partner") << Carol << QStringLiteral("second") << true << QStringList{transferTo};
    // Without a controller nothing reaches the calls or the channel.
    QTest::newRow("blind without a controller") << Carol << QString() << false << QStringList();
    // With a blank address and a partner, the request goes on the call that holds the first call
    // and names the other as consultation=.
    QTest::newRow("attended from the first call")
        << QString() << QStringLiteral("second") << true
        << QStringList{toThis + QStringLiteral(" call-1 consultation=call-2")};
    // Here the partner holds the first call, so the target is call-2 and the consultation is
    // call-1.
    QTest::newRow("attended from the consultation call")
        << QString() << QStringLiteral("first") << true
        << QStringList{toThis + QStringLiteral(" call-2 consultation=call-1")};
    QTest::newRow("attended without a partner") << QString() << QString() << true << QStringList();
    // An address of only spaces counts as blank. A partner without a call gives nothing to ask.
    QTest::newRow("attended to a partner without a call")
        << QStringLiteral("  ") << QStringLiteral("second, no call") << true << QStringList();
}

void TestCommsCallTransfer::transfer()
{
    QFETCH(QString, to);
    QFETCH(QString, partner);
    QFETCH(bool, controller);
    QFETCH(QStringList, expected);

    CommunicationSession* made = session(QStringLiteral("1"), Bob, CallBasePtr::InACall, controller);
    if (!partner.isEmpty()) {
        // Only the "second, no call" row ends this way, and it builds the partner without a call.
        const bool withCall = !partner.endsWith(QLatin1String("no call"));
        CommunicationSession* other
            = session(QStringLiteral("2"), Carol, withCall ? int(CallBasePtr::OnHold) : NoCall, controller);
        // "first": the partner holds the first call, this session the consultation.
        const bool partnerFirst = partner == QLatin1String("first");
        // Both sessions are linked with opposite flags, as in a real consultation.
        made->setCallTransferAssociatedSession(other, partnerFirst);
        other->setCallTransferAssociatedSession(made, !partnerFirst);
    }
    // transferCall is invoked by name, so it must be invokable.
    QVERIFY(QMetaObject::invokeMethod(made, "transferCall", Q_ARG(QString, to)));
    QCOMPARE(asked(), expected);
}

void TestCommsCallTransfer::consult_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<QStringList>("expected");

    // The request carries the address and whether video is wanted, in key order.
    const QString consult = CallsWords::Verb::Consult + QStringLiteral(" call-1 to=") + Carol;
    QTest::newRow("with video") << int(CallBasePtr::InACall) << Carol << false
                                << QStringList{consult + QStringLiteral(" video=true")};
    // Leading spaces are trimmed, and audioOnly turns into video=false.
    QTest::newRow("audio only") << int(CallBasePtr::InACall) << QStringLiteral(" carol@demo.tavo") << true
                                << QStringList{consult + QStringLiteral(" video=false")};
    // A space and a tab count as blank, and a session without a call asks for nothing.
    QTest::newRow("a blank address") << int(CallBasePtr::InACall) << QStringLiteral(" \t") << false << QStringList();
    QTest::newRow("no call") << NoCall << Carol << false << QStringList();
}

void TestCommsCallTransfer::consult()
{
    QFETCH(int, state);
    QFETCH(QString, to);
    QFETCH(bool, audioOnly);
    QFETCH(QStringList, expected);

    CommunicationSession* made = session(QStringLiteral("1"), Bob, state);
    // createSecondCall is invoked by name, so it must be invokable.
    QVERIFY(QMetaObject::invokeMethod(made, "createSecondCall", Q_ARG(QString, to), Q_ARG(bool, audioOnly)));
    QCOMPARE(asked(), expected);
}

// Builds main() for this test. The moc include is needed because the Q_OBJECT class sits in this
// .cpp file.
QTEST_MAIN(TestCommsCallTransfer)
#include "tst_comms_call_transfer.moc"
