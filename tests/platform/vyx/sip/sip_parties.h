#pragma once

// What the tests of calls over SIP share: accounts of the loopback registrar
// opened as calls back ends (alice, bob, carol), what each side heard, a
// call placed and ringing, and the sound checks on what a side recorded.

#include "kamailio_fixture.h"
#include "tone_check.h"
#include "wave_writer.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Sip/SipCallsChannel.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace SipTests {

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;
namespace Protocol = Vyx::Backend::Protocol;
using Vyx::Backend::Event;
using Vyx::Backend::Reply;
using Vyx::Sip::SipCallsChannel;

// How long a step of a call may take on a loaded machine.
constexpr int StepMs = 15000;
// The tone one side plays into a call.
constexpr double ToneHz = 1000.0;

using TestSupport::Tones::hasTone;
using TestSupport::Tones::readWave;
using TestSupport::Tones::toneSamples;

// One account's back end and what it heard.
struct Side
{
    QPointer<SipCallsChannel> channel;
    QList<Event> events;
    QList<int> linkStates;
    QString linkReason;

    // The events of `kind` about `call` (any call when empty).
    QList<Event> of(const QString& kind, const QString& call = QString()) const
    {
        QList<Event> found;
        for (const Event& event : events)
            if (event.kind == kind && (call.isEmpty() || event.objectId == call))
                found.append(event);
        return found;
    }
    bool has(const QString& kind, const QString& call = QString()) const { return !of(kind, call).isEmpty(); }
    QString endReason(const QString& call) const
    {
        const QList<Event> ended = of(CallsWords::Event::Ended, call);
        return ended.isEmpty() ? QString() : ended.first().data.value(CallsWords::Field::Reason).toString();
    }
    int linkState() const { return linkStates.isEmpty() ? -1 : linkStates.last(); }
    // The last state the calls area told of `call`.
    QString stateOf(const QString& call) const
    {
        const QList<Event> states = of(CallsWords::Event::State, call);
        return states.isEmpty() ? QString() : states.last().data.value(CallsWords::Field::State).toString();
    }
    bool isActive(const QString& call) const { return stateOf(call) == CallsWords::Value::Active; }

    // Sends a request of the calls area and waits for its reply.
    Reply ask(const QString& verb, const QString& target, const QVariantMap& arguments = QVariantMap())
    {
        Reply reply;
        bool answered = false;
        channel->request(CallsWords::Area, verb, target, arguments, channel, [&](const Reply& r) {
            reply = r;
            answered = true;
        });
        if (!QTest::qWaitFor([&] { return answered; }, StepMs))
            reply.error = QStringLiteral("no reply");
        return reply;
    }
};

// The accounts of one test, each opened against the registrar with media
// from and to files (what each plays in playFiles[user], none when not
// named; what each hears in recordFiles[user]).
struct Parties
{
    explicit Parties(TestSupport::KamailioFixture* registrar)
        : registrar(registrar)
    {}

    TestSupport::KamailioFixture* registrar;
    std::unique_ptr<Side> alice = std::make_unique<Side>();
    std::unique_ptr<Side> bob = std::make_unique<Side>();
    std::unique_ptr<Side> carol = std::make_unique<Side>();
    std::vector<std::unique_ptr<QObject>> holders;
    int opened = 0;
    QHash<QString, QString> playFiles;
    QHash<QString, QString> recordFiles;
    // The library's folder of a user, where one is named (a side opened
    // again keeps its call log); otherwise a new one at each opening.
    QHash<QString, QString> dataFolders;
    // The picture each sends as its camera (a JPEG; none: the library's).
    QHash<QString, QString> pictureFiles;
    // The media encryption each asks for ("none" where not named).
    QHash<QString, QString> encryptions;
    // The authorities trusted over TLS beside the system's (the
    // registrar's when empty), or the system's alone.
    QString caFile;
    bool systemAuthoritiesOnly = false;

    // Starts the registrar for the test case, which is skipped with the
    // reason where it cannot start.
    void startOrSkip()
    {
        QString why;
        if (!registrar->start(&why))
            QSKIP(qPrintable(why));
    }
    // After each test: the registrar's log when it failed, and every side
    // closed.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning().noquote() << registrar->logText().right(6000);
        reset();
    }
    // Closes every side (their calls end with them).
    void reset()
    {
        playFiles.clear();
        dataFolders.clear();
        pictureFiles.clear();
        encryptions.clear();
        caFile.clear();
        systemAuthoritiesOnly = false;
        holders.clear();
        alice = std::make_unique<Side>();
        bob = std::make_unique<Side>();
        carol = std::make_unique<Side>();
    }

    // Alice plays a tone of ToneHz for `seconds` into her calls (set
    // before she is opened).
    void alicePlaysTone(int seconds) { playsTone(QStringLiteral("alice"), seconds); }
    // `user` plays a tone of ToneHz for `seconds` into their calls (set
    // before they are opened).
    void playsTone(const QString& user, int seconds)
    {
        const QString tone = QDir::home().filePath(user + QStringLiteral("-tone.wav"));
        QVERIFY(!TestSupport::writePcmWave(tone, toneSamples(ToneHz, seconds)).isEmpty());
        playFiles.insert(user, tone);
    }

    // Alice hangs up her call to bob; bob's call ends.
    void aliceHangsUp(const QString& outgoing, const QString& incoming)
    {
        QVERIFY(alice->ask(CallsWords::Verb::HangUp, outgoing).success);
        QTRY_VERIFY_WITH_TIMEOUT(bob->has(CallsWords::Event::Ended, incoming), StepMs);
    }

    void open(Side& side, const QString& user, const QString& password, const QString& displayName = QString(),
              const QString& transport = QStringLiteral("udp"))
    {
        Vyx::Backend::SipAccount account;
        account.registrar = registrar->host();
        const bool tls = transport == QLatin1String("tls");
        account.port = tls ? registrar->tlsPort() : registrar->port();
        account.transport = transport;
        account.caFile = !tls || systemAuthoritiesOnly ? QString() : caFile.isEmpty() ? registrar->caFile() : caFile;
        account.mediaEncryption = encryptions.value(user, QStringLiteral("none"));
        account.address = user + QLatin1Char('@') + TestSupport::KamailioFixture::domain();
        account.password = password;
        account.displayName = displayName;
        account.mediaFiles = true;
        account.playFile = playFiles.value(user);
        account.recordFile = QDir::home().filePath(user + QString::number(opened + 1) + QStringLiteral("-heard.wav"));
        recordFiles.insert(user, account.recordFile);
        account.pictureFile = pictureFiles.value(user);
        account.dataFolder = QDir::home().filePath(QStringLiteral("sip-") + user + QString::number(++opened));
        account.dataFolder = dataFolders.value(user, account.dataFolder);
        auto holder = std::make_unique<QObject>();
        Side* target = &side;
        side.channel = SipCallsChannel::open(
            account,
            [target](int state, const QString& reason) {
                target->linkStates.append(state);
                if (!reason.isEmpty())
                    target->linkReason = reason;
            },
            holder.get());
        QVERIFY(side.channel);
        QObject::connect(side.channel, &Vyx::Backend::Channel::eventReceived, holder.get(),
                         [target](const Event& event) { target->events.append(event); });
        holders.push_back(std::move(holder));
    }

    // Opens `side` as `user` (password "<user>-secret") and waits until it
    // is registered.
    void openRegistered(Side& side, const QString& user, const QString& displayName = QString(),
                        const QString& transport = QStringLiteral("udp"))
    {
        open(side, user, user + QStringLiteral("-secret"), displayName, transport);
        QTRY_COMPARE_WITH_TIMEOUT(side.linkState(), int(Protocol::LinkConnected), StepMs);
    }

    void registerBoth(const QString& aliceName = QString(), const QString& transport = QStringLiteral("udp"))
    {
        openRegistered(*alice, QStringLiteral("alice"), aliceName, transport);
        openRegistered(*bob, QStringLiteral("bob"), QString(), transport);
    }

    // Both register and alice calls bob; false when that failed (the test
    // has said why).
    bool callRinging(QString* outgoing, QString* incoming, const QString& aliceName = QString(),
                     const QString& transport = QStringLiteral("udp"))
    {
        registerBoth(aliceName, transport);
        if (!QTest::currentTestFailed())
            ring(*alice, QStringLiteral("alice"), *bob, QStringLiteral("bob"), outgoing, incoming);
        return !QTest::currentTestFailed();
    }

    // Both register, alice calls bob and bob answers; false when that
    // failed.
    bool callConnected(QString* outgoing, QString* incoming, const QString& transport = QStringLiteral("udp"))
    {
        if (!callRinging(outgoing, incoming, QString(), transport))
            return false;
        answer(*alice, *outgoing, *bob, *incoming);
        return !QTest::currentTestFailed();
    }

    // `callee` answers; both sides are in the call.
    static void answer(Side& caller, const QString& outgoing, Side& callee, const QString& incoming)
    {
        const Reply answered = callee.ask(CallsWords::Verb::Answer, incoming);
        QVERIFY2(answered.success, qPrintable(answered.error));
        QTRY_VERIFY_WITH_TIMEOUT(caller.isActive(outgoing), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(callee.isActive(incoming), StepMs);
    }

    // `caller` calls `callee`; both sides hear of the call, and it rings at
    // the caller's.
    static void ring(Side& caller, const QString& callerUser, Side& callee, const QString& calleeUser,
                     QString* outgoing, QString* incoming)
    {
        const QString callerPeer = QStringLiteral("sip:%1@tavo.test").arg(callerUser);
        const QString calleePeer = QStringLiteral("sip:%1@tavo.test").arg(calleeUser);
        const int offered = callee.of(CallsWords::Event::Incoming).size();
        const Reply placed = caller.ask(CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, calleeUser}});
        QVERIFY2(placed.success, qPrintable(placed.error));
        *outgoing = placed.data.value(CallsWords::Field::Call).toString();
        QVERIFY(!outgoing->isEmpty());
        QCOMPARE(placed.data.value(Vyx::Backend::Keys::Session).toString(), SipCallsChannel::sessionOf(calleePeer));
        QTRY_VERIFY_WITH_TIMEOUT(caller.has(CallsWords::Event::Outgoing, *outgoing), StepMs);
        const Event placedEvent = caller.of(CallsWords::Event::Outgoing, *outgoing).first();
        QCOMPARE(placedEvent.data.value(Vyx::Backend::Keys::Peer).toString(), calleePeer);
        QTRY_VERIFY_WITH_TIMEOUT(callee.of(CallsWords::Event::Incoming).size() > offered, StepMs);
        const Event offer = callee.of(CallsWords::Event::Incoming).at(offered);
        *incoming = offer.objectId;
        QCOMPARE(offer.data.value(Vyx::Backend::Keys::Peer).toString(), callerPeer);
        QCOMPARE(offer.data.value(Vyx::Backend::Keys::Session).toString(), SipCallsChannel::sessionOf(callerPeer));
        QTRY_VERIFY_WITH_TIMEOUT(caller.stateOf(*outgoing) == CallsWords::Value::Ringing, StepMs);
    }
};

} // namespace SipTests
