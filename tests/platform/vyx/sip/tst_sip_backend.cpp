// The calls back end over SIP against a real registrar (kamailio, started by
// the test on loopback): two accounts register with digest credentials and
// call each other through it. A call rings, is answered and hung up on
// either side, declined, given up while it rings, or placed to someone who
// cannot be reached; each side hears the calls area's events with the
// reasons the windows show. A wrong password is a failed link with the
// registrar's words, and a call is then refused. Display names from the
// network arrive as plain text. Media goes to and from files (no sound card):
// a tone one side plays is heard on the other. A registration lost with the
// registrar comes back with it.

#include "kamailio_fixture.h"
#include "wave_writer.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Sip/SipCallsChannel.h>
#include <Vyx/Sip/SipCore.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QtTest>

#include <cmath>
#include <memory>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;
namespace Protocol = Vyx::Backend::Protocol;
using TestSupport::KamailioFixture;
using Vyx::Backend::Event;
using Vyx::Backend::Reply;
using Vyx::Sip::SipCallsChannel;

namespace {

// How long a step of a call may take on a loaded machine.
constexpr int StepMs = 15000;
// The tone one side plays into a call.
constexpr double ToneHz = 1000.0;

// The samples of a sine tone at the sound tests' rate (16 kHz, 16-bit mono).
QByteArray toneSamples(double hz, int seconds)
{
    QByteArray pcm;
    QDataStream out(&pcm, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < 16000 * seconds; ++i)
        out << qint16(12000 * std::sin(2 * M_PI * hz * i / 16000));
    return pcm;
}

// The 16-bit samples of a WAV file (its first channel) and its rate.
QVector<qint16> readWave(const QString& path, int* rate)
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
double power(const QVector<qint16>& samples, int rate, double hz);

// Whether a WAV file holds half a second or more in which `hz` stands far
// out of other frequencies (a silent or garbled stream has no such peak).
bool hasTone(const QString& path, double hz)
{
    int rate = 0;
    const QVector<qint16> samples = readWave(path, &rate);
    if (rate <= 0 || samples.size() < rate / 2)
        return false;
    const double atTone = power(samples, rate, hz);
    for (const double other : {hz * 0.3, hz * 0.6, hz * 1.5, hz * 2.5})
        if (!(atTone > 20 * power(samples, rate, other)))
            return false;
    return true;
}

// The power of one frequency in the samples (Goertzel).
double power(const QVector<qint16>& samples, int rate, double hz)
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

} // namespace

class TestSipBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        if (!m_Registrar.start(&why))
            QSKIP(qPrintable(why));
    }
    void init()
    {
        m_Alice = std::make_unique<Side>();
        m_Bob = std::make_unique<Side>();
    }
    void cleanup()
    {
        m_PlayFile.clear();
        if (QTest::currentTestFailed())
            qWarning().noquote() << m_Registrar.logText().right(6000);
        m_Sides.clear();
        m_Alice.reset();
        m_Bob.reset();
    }

    void registersAndTellsTheLink()
    {
        open(*m_Alice, QStringLiteral("alice"), QStringLiteral("alice-secret"));
        QTRY_COMPARE_WITH_TIMEOUT(m_Alice->linkState(), int(Protocol::LinkConnected), StepMs);
        QVERIFY(m_Alice->linkStates.contains(Protocol::LinkConnecting));
        QVERIFY(m_Alice->channel->core()->isRegistered());
        // Only what the back end performs is offered.
        QVERIFY(m_Alice->channel->carries(CallsWords::Area));
        QVERIFY(!m_Alice->channel->carries(QStringLiteral("chats")));
        for (const QString& verb :
             {CallsWords::Verb::Place, CallsWords::Verb::Answer, CallsWords::Verb::Decline, CallsWords::Verb::HangUp})
            QVERIFY2(m_Alice->channel->offers(CallsWords::Area, verb), qPrintable(verb));
        for (const QString& verb : {CallsWords::Verb::Hold, CallsWords::Verb::Dtmf, CallsWords::Verb::Transfer,
                                    CallsWords::Verb::Join, CallsWords::Verb::Park})
            QVERIFY2(!m_Alice->channel->offers(CallsWords::Area, verb), qPrintable(verb));
        const Reply refused = m_Alice->ask(CallsWords::Verb::Hold, QStringLiteral("sip-call-1"));
        QVERIFY(!refused.success);
        QVERIFY(refused.error.contains(QStringLiteral("not offered")));
    }

    void aWrongPasswordFailsClearly_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "alice"
                                        << "bob-secret";
        QTest::newRow("empty password") << "alice"
                                        << "";
        QTest::newRow("unknown user") << "mallory"
                                      << "mallory-secret";
    }
    void aWrongPasswordFailsClearly()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        open(*m_Alice, user, password);
        QTRY_COMPARE_WITH_TIMEOUT(m_Alice->linkState(), int(Protocol::LinkFailed), StepMs);
        QVERIFY(!m_Alice->linkStates.contains(Protocol::LinkConnected));
        QVERIFY2(m_Alice->linkReason.startsWith(QStringLiteral("the registrar refused the user name or the password")),
                 qPrintable(m_Alice->linkReason));
        const Reply placed = m_Alice->ask(CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, "bob"}});
        QVERIFY(!placed.success);
        QVERIFY2(placed.error.contains(QStringLiteral("not registered")), qPrintable(placed.error));
    }

    void aCallIsAnsweredAndHungUp_data()
    {
        QTest::addColumn<bool>("callerHangsUp");
        QTest::newRow("the caller hangs up") << true;
        QTest::newRow("the callee hangs up") << false;
    }
    void aCallIsAnsweredAndHungUp()
    {
        QFETCH(bool, callerHangsUp);
        QString outgoing;
        QString incoming;
        if (!callRinging(&outgoing, &incoming))
            return;

        QVERIFY(m_Bob->ask(CallsWords::Verb::Answer, incoming).success);
        QTRY_VERIFY_WITH_TIMEOUT(isActive(*m_Alice, outgoing), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(isActive(*m_Bob, incoming), StepMs);

        Side& hanger = callerHangsUp ? *m_Alice : *m_Bob;
        Side& other = callerHangsUp ? *m_Bob : *m_Alice;
        const QString hangersCall = callerHangsUp ? outgoing : incoming;
        const QString othersCall = callerHangsUp ? incoming : outgoing;
        QVERIFY(hanger.ask(CallsWords::Verb::HangUp, hangersCall).success);
        QTRY_COMPARE_WITH_TIMEOUT(hanger.endReason(hangersCall), CallsWords::Value::HungUp, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(other.endReason(othersCall), CallsWords::Value::Remote, StepMs);
        // Each call ends once, and is gone after.
        QCOMPARE(hanger.of(CallsWords::Event::Ended, hangersCall).size(), 1);
        QVERIFY(!hanger.ask(CallsWords::Verb::HangUp, hangersCall).success);
    }

    void aCallIsDeclined()
    {
        QString outgoing;
        QString incoming;
        if (!callRinging(&outgoing, &incoming))
            return;
        QVERIFY(m_Bob->ask(CallsWords::Verb::Decline, incoming).success);
        QTRY_COMPARE_WITH_TIMEOUT(m_Bob->endReason(incoming), CallsWords::Value::Declined, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_Alice->endReason(outgoing), CallsWords::Value::Declined, StepMs);
        QVERIFY(!m_Alice->has(CallsWords::Event::State) || !isActive(*m_Alice, outgoing));
    }

    void aCallGivenUpWhileItRingsEndsOnBothSides()
    {
        QString outgoing;
        QString incoming;
        if (!callRinging(&outgoing, &incoming))
            return;
        QVERIFY(m_Alice->ask(CallsWords::Verb::HangUp, outgoing).success);
        QTRY_COMPARE_WITH_TIMEOUT(m_Alice->endReason(outgoing), CallsWords::Value::HungUp, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_Bob->endReason(incoming), CallsWords::Value::Remote, StepMs);
        QVERIFY(!isActive(*m_Bob, incoming));
        // Answering it now is refused.
        QVERIFY(!m_Bob->ask(CallsWords::Verb::Answer, incoming).success);
    }

    void aCallToSomeoneUnreachableEnds_data()
    {
        QTest::addColumn<QString>("to");
        QTest::newRow("known, not registered") << "carol";
        QTest::newRow("unknown") << "dave@tavo.test";
    }
    void aCallToSomeoneUnreachableEnds()
    {
        QFETCH(QString, to);
        open(*m_Alice, QStringLiteral("alice"), QStringLiteral("alice-secret"));
        QTRY_COMPARE_WITH_TIMEOUT(m_Alice->linkState(), int(Protocol::LinkConnected), StepMs);
        const Reply placed = m_Alice->ask(CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, to}});
        QVERIFY2(placed.success, qPrintable(placed.error));
        const QString call = placed.data.value(CallsWords::Field::Call).toString();
        QTRY_COMPARE_WITH_TIMEOUT(m_Alice->endReason(call), CallsWords::Value::Unreachable, StepMs);
    }

    void displayNamesArriveAsPlainText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("markup and script") << "<b>Eve</b><script>alert(1)</script>"
                                           << "<b>Eve</b><script>alert(1)</script>";
        QTest::newRow("bidi overrides") << QString::fromUtf8("\xe2\x80\xae"
                                                             "evE\xe2\x80\xac \xe2\x81\xa6x\xe2\x81\xa9")
                                        << "evE x";
        QTest::newRow("control characters") << QString::fromUtf8("E\x01v\x1b"
                                                                 "e\x7f")
                                            << "Eve";
        QTest::newRow("10 KB") << QString(10 * 1024, QLatin1Char('e'))
                               << QString(Vyx::Sip::SipCore::MaxNameLength, QLatin1Char('e'));
    }
    void displayNamesArriveAsPlainText()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // The name the caller's own side sends is already plain; the
        // callee's side is checked with the same rule on what arrives.
        QCOMPARE(Vyx::Sip::SipCore::plainName(name), shown);
        QString outgoing;
        QString incoming;
        if (!callRinging(&outgoing, &incoming, name))
            return;
        const Event offer = m_Bob->of(CallsWords::Event::Incoming, incoming).first();
        QCOMPARE(offer.data.value(CallsWords::Field::Name).toString(), shown);
        QCOMPARE(offer.data.value(Vyx::Backend::Keys::Peer).toString(), QStringLiteral("sip:alice@tavo.test"));
        QVERIFY(m_Alice->ask(CallsWords::Verb::HangUp, outgoing).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_Bob->has(CallsWords::Event::Ended, incoming), StepMs);
    }

    void aToneOnOneSideIsHeardOnTheOther()
    {
        const QString tone = QDir::home().filePath(QStringLiteral("tone.wav"));
        QVERIFY(!TestSupport::writePcmWave(tone, toneSamples(ToneHz, 4)).isEmpty());
        m_PlayFile = tone;
        QString outgoing;
        QString incoming;
        if (!callRinging(&outgoing, &incoming))
            return;
        QVERIFY(m_Bob->ask(CallsWords::Verb::Answer, incoming).success);
        QTRY_VERIFY_WITH_TIMEOUT(isActive(*m_Bob, incoming), StepMs);
        // Bob's side writes what it hears: at least a second of it at the
        // highest rate a call has (48 kHz, two channels of 16 bits).
        const QString heard = m_RecordFiles.value(QStringLiteral("bob"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(heard).size() > 44 + 48000 * 2 * 2, 2 * StepMs);
        QVERIFY(m_Alice->ask(CallsWords::Verb::HangUp, outgoing).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_Bob->has(CallsWords::Event::Ended, incoming), StepMs);
        // Half a second or more of it, with the tone standing out of it.
        QVERIFY(hasTone(heard, ToneHz));
    }

    // Last: it stops and restarts the registrar.
    void aLostRegistrationComesBack()
    {
        open(*m_Alice, QStringLiteral("alice"), QStringLiteral("alice-secret"), QString(), QStringLiteral("tcp"));
        QTRY_COMPARE_WITH_TIMEOUT(m_Alice->linkState(), int(Protocol::LinkConnected), StepMs);
        m_Registrar.stop();
        QTRY_COMPARE_WITH_TIMEOUT(m_Alice->linkState(), int(Protocol::LinkReconnecting), 2 * StepMs);
        QVERIFY(!m_Alice->channel->core()->isRegistered());
        const Reply refused = m_Alice->ask(CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, "bob"}});
        QVERIFY(!refused.success);
        QString why;
        QVERIFY2(m_Registrar.restart(&why), qPrintable(why));
        QTRY_COMPARE_WITH_TIMEOUT(m_Alice->linkState(), int(Protocol::LinkConnected), 3 * StepMs);
        QVERIFY(m_Alice->channel->core()->isRegistered());
        QVERIFY(!m_Alice->linkStates.contains(Protocol::LinkFailed));
    }

private:
    void open(Side& side, const QString& user, const QString& password, const QString& displayName = QString(),
              const QString& transport = QStringLiteral("udp"))
    {
        Vyx::Backend::SipAccount account;
        account.registrar = m_Registrar.host();
        account.port = m_Registrar.port();
        account.transport = transport;
        account.address = user + QLatin1Char('@') + KamailioFixture::domain();
        account.password = password;
        account.displayName = displayName;
        account.mediaFiles = true;
        account.playFile = m_PlayFile;
        account.recordFile = QDir::home().filePath(user + QString::number(m_Opened + 1) + QStringLiteral("-heard.wav"));
        m_RecordFiles.insert(user, account.recordFile);
        account.dataFolder = QDir::home().filePath(QStringLiteral("sip-") + user + QString::number(++m_Opened));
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
        connect(side.channel, &Vyx::Backend::Channel::eventReceived, holder.get(),
                [target](const Event& event) { target->events.append(event); });
        m_Sides.push_back(std::move(holder));
    }

    void registerBoth(const QString& aliceName = QString())
    {
        open(*m_Alice, QStringLiteral("alice"), QStringLiteral("alice-secret"), aliceName);
        open(*m_Bob, QStringLiteral("bob"), QStringLiteral("bob-secret"));
        QTRY_COMPARE_WITH_TIMEOUT(m_Alice->linkState(), int(Protocol::LinkConnected), StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_Bob->linkState(), int(Protocol::LinkConnected), StepMs);
    }

    // Both register and alice calls bob; false when that failed (the test
    // has said why).
    bool callRinging(QString* outgoing, QString* incoming, const QString& aliceName = QString())
    {
        registerBoth(aliceName);
        if (!QTest::currentTestFailed())
            ring(outgoing, incoming);
        return !QTest::currentTestFailed();
    }

    // Alice calls bob; both sides hear of the call, and it rings at alice's.
    void ring(QString* outgoing, QString* incoming)
    {
        const Reply placed = m_Alice->ask(CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, "bob"}});
        QVERIFY2(placed.success, qPrintable(placed.error));
        *outgoing = placed.data.value(CallsWords::Field::Call).toString();
        QVERIFY(!outgoing->isEmpty());
        QCOMPARE(placed.data.value(Vyx::Backend::Keys::Session).toString(),
                 SipCallsChannel::sessionOf(QStringLiteral("sip:bob@tavo.test")));
        QTRY_VERIFY_WITH_TIMEOUT(m_Alice->has(CallsWords::Event::Outgoing, *outgoing), StepMs);
        const Event placedEvent = m_Alice->of(CallsWords::Event::Outgoing, *outgoing).first();
        QCOMPARE(placedEvent.data.value(Vyx::Backend::Keys::Peer).toString(), QStringLiteral("sip:bob@tavo.test"));
        QTRY_VERIFY_WITH_TIMEOUT(m_Bob->has(CallsWords::Event::Incoming), StepMs);
        const Event offer = m_Bob->of(CallsWords::Event::Incoming).first();
        *incoming = offer.objectId;
        QCOMPARE(offer.data.value(Vyx::Backend::Keys::Peer).toString(), QStringLiteral("sip:alice@tavo.test"));
        QCOMPARE(offer.data.value(Vyx::Backend::Keys::Session).toString(),
                 SipCallsChannel::sessionOf(QStringLiteral("sip:alice@tavo.test")));
        QTRY_VERIFY_WITH_TIMEOUT(stateOf(*m_Alice, *outgoing) == CallsWords::Value::Ringing, StepMs);
    }

    static QString stateOf(const Side& side, const QString& call)
    {
        const QList<Event> states = side.of(CallsWords::Event::State, call);
        return states.isEmpty() ? QString() : states.last().data.value(CallsWords::Field::State).toString();
    }
    static bool isActive(const Side& side, const QString& call)
    {
        return stateOf(side, call) == CallsWords::Value::Active;
    }

    KamailioFixture m_Registrar;
    std::unique_ptr<Side> m_Alice;
    std::unique_ptr<Side> m_Bob;
    std::vector<std::unique_ptr<QObject>> m_Sides;
    int m_Opened = 0;
    QString m_PlayFile;
    QHash<QString, QString> m_RecordFiles;
};

QTEST_GUILESS_MAIN(TestSipBackend)
#include "tst_sip_backend.moc"
