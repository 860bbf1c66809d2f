#pragma once

// What the tests of calls over SIP share: accounts of the loopback registrar
// opened as calls back ends (alice, bob, carol), what each side heard, a
// call placed and ringing, and the sound checks on what a side recorded.

#include "kamailio_fixture.h"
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

// The samples of a sine tone at the sound tests' rate (16 kHz, 16-bit mono).
inline QByteArray toneSamples(double hz, int seconds)
{
    QByteArray pcm;
    QDataStream out(&pcm, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < 16000 * seconds; ++i)
        out << qint16(12000 * std::sin(2 * M_PI * hz * i / 16000));
    return pcm;
}

// The 16-bit samples of a WAV file (its first channel), its rate and its
// channels. The recorder writes the header when it closes the file: read
// recordings after the call.
inline QVector<qint16> readWave(const QString& path, int* rate, int* channelCount = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    int pos = 12;
    quint16 channels = 1;
    QVector<qint16> samples;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        in.device()->seek(pos + 4);
        quint32 size = 0;
        in >> size;
        if (id == "fmt ") {
            quint16 format = 0;
            quint32 sampleRate = 0;
            in >> format >> channels >> sampleRate;
            *rate = int(sampleRate);
            if (channelCount)
                *channelCount = channels;
        } else if (id == "data") {
            const int end = qMin(bytes.size(), pos + 8 + int(size));
            for (int at = pos + 8; at + 2 * channels <= end; at += 2 * channels)
                samples.append(qint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8)));
            break;
        }
        pos += 8 + int(size);
    }
    return samples;
}

// The power of one frequency in the samples (Goertzel).
inline double power(const QVector<qint16>& samples, int rate, double hz)
{
    const double coefficient = 2 * std::cos(2 * M_PI * hz / rate);
    double previous = 0;
    double beforePrevious = 0;
    for (const qint16 sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// Whether the samples hold half a second or more in which `hz` stands far
// out of other frequencies (a silent or garbled stream has no such peak).
inline bool hasTone(const QVector<qint16>& samples, int rate, double hz)
{
    if (rate <= 0 || samples.size() < rate / 2)
        return false;
    const double atTone = power(samples, rate, hz);
    for (const double other : {hz * 0.3, hz * 0.6, hz * 1.5, hz * 2.5})
        if (!(atTone > 20 * power(samples, rate, other)))
            return false;
    return true;
}

inline bool hasTone(const QString& path, double hz)
{
    int rate = 0;
    const QVector<qint16> samples = readWave(path, &rate);
    return hasTone(samples, rate, hz);
}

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
    // The picture each sends as its camera (a JPEG; none: the library's).
    QHash<QString, QString> pictureFiles;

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
        pictureFiles.clear();
        holders.clear();
        alice = std::make_unique<Side>();
        bob = std::make_unique<Side>();
        carol = std::make_unique<Side>();
    }

    // Alice plays a tone of ToneHz for `seconds` into her calls (set
    // before she is opened).
    void alicePlaysTone(int seconds)
    {
        const QString tone = QDir::home().filePath(QStringLiteral("tone.wav"));
        QVERIFY(!TestSupport::writePcmWave(tone, toneSamples(ToneHz, seconds)).isEmpty());
        playFiles.insert(QStringLiteral("alice"), tone);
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
        account.port = registrar->port();
        account.transport = transport;
        account.address = user + QLatin1Char('@') + TestSupport::KamailioFixture::domain();
        account.password = password;
        account.displayName = displayName;
        account.mediaFiles = true;
        account.playFile = playFiles.value(user);
        account.recordFile = QDir::home().filePath(user + QString::number(opened + 1) + QStringLiteral("-heard.wav"));
        recordFiles.insert(user, account.recordFile);
        account.pictureFile = pictureFiles.value(user);
        account.dataFolder = QDir::home().filePath(QStringLiteral("sip-") + user + QString::number(++opened));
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
    void openRegistered(Side& side, const QString& user, const QString& displayName = QString())
    {
        open(side, user, user + QStringLiteral("-secret"), displayName);
        QTRY_COMPARE_WITH_TIMEOUT(side.linkState(), int(Protocol::LinkConnected), StepMs);
    }

    void registerBoth(const QString& aliceName = QString())
    {
        openRegistered(*alice, QStringLiteral("alice"), aliceName);
        openRegistered(*bob, QStringLiteral("bob"));
    }

    // Both register and alice calls bob; false when that failed (the test
    // has said why).
    bool callRinging(QString* outgoing, QString* incoming, const QString& aliceName = QString())
    {
        registerBoth(aliceName);
        if (!QTest::currentTestFailed())
            ring(*alice, QStringLiteral("alice"), *bob, QStringLiteral("bob"), outgoing, incoming);
        return !QTest::currentTestFailed();
    }

    // Both register, alice calls bob and bob answers; false when that
    // failed.
    bool callConnected(QString* outgoing, QString* incoming)
    {
        if (!callRinging(outgoing, incoming))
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
