// The ringer of incoming calls on its own: it rings once per call with the
// ring signal chosen on a listed caller's card (the user's ringer for
// anyone else), not at all for a call whose ring is suppressed, and stops
// when the call is answered or ends, or through its stop action.

#include "Utils/Sounds/ring_choice.h"
#include "Utils/Sounds/temporary_file_player.h"
#include "Utils/Windows/incoming_call_ringer.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/MediaEngine/MediaHandlerBase.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "recording_sounds.h"

#include <memory>

using Utils::IncomingCallRinger;
using Vyx::MediaEngine::Call;
using Vyx::MediaEngine::CallBasePtr;

namespace {

const QString Classic = QStringLiteral(":/sounds/ring_classic.wav");
const QString Chime = QStringLiteral(":/sounds/ring_chime.wav");
constexpr int CallerId = 7;

} // namespace

class TestIncomingCallRinger : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_Folder;
    std::unique_ptr<Vyx::MediaEngine::MediaHandlerBase> m_Handler;
    std::unique_ptr<Vyx::Contacts::IContact> m_Caller;

    static Call incomingCall()
    {
        auto* call = new CallBasePtr(QStringLiteral("call-1"), QStringLiteral("sip:bob@demo.tavo"), true, false, {});
        call->setCallState(CallBasePtr::Incoming);
        return Call(call);
    }

    // The files the sounds were started with, in order.
    static QStringList started()
    {
        QStringList files;
        for (const QString& call : qAsConst(TestSupport::soundCalls()))
            if (call.startsWith(QLatin1String("start ")))
                files << call.section(QLatin1Char(' '), 1, 1);
        return files;
    }

    IncomingCallRinger::CallerLookup lookup()
    {
        return [this](const Call&) { return Vyx::Contacts::ContactPtr(m_Caller.get()); };
    }

private slots:
    // Each case with settings of its own (the ring choices) and sounds that
    // only write down what they are asked.
    void init()
    {
        QVERIFY(m_Folder.isValid());
        Vyx::Settings::setPath(Vyx::Settings::User, m_Folder.path());
        Vyx::Settings(Vyx::Settings::User).clear();
        m_Handler.reset(
            new Vyx::MediaEngine::MediaHandlerBase(std::make_unique<TestSupport::RecordingSoundFactory>(), nullptr));
        m_Caller.reset();
        TestSupport::soundCalls().clear();
    }

    void cleanup()
    {
        m_Caller.reset();
        m_Handler.reset();
    }

    void ringsWithTheCallersChoice_data()
    {
        QTest::addColumn<QString>("caller"); // "" none known, "listed", "temporary"
        QTest::addColumn<QString>("chosen"); // on the caller's card
        QTest::addColumn<bool>("suppressed");
        QTest::addColumn<QString>("rings"); // "" silent
        QTest::newRow("unknown caller") << ""
                                        << "" << false << Classic;
        QTest::newRow("listed caller with a choice") << "listed" << Chime << false << Chime;
        QTest::newRow("listed caller without one") << "listed"
                                                   << "" << false << Classic;
        QTest::newRow("unlisted caller with a stored choice") << "temporary" << Chime << false << Classic;
        QTest::newRow("choice that cannot be played") << "listed"
                                                      << "/nonexistent/ring.wav" << false << Classic;
        QTest::newRow("ring suppressed") << "listed" << Chime << true << "";
    }

    void ringsWithTheCallersChoice()
    {
        QFETCH(QString, caller);
        QFETCH(QString, chosen);
        QFETCH(bool, suppressed);
        QFETCH(QString, rings);
        if (!caller.isEmpty()) {
            m_Caller.reset(new Vyx::Contacts::IContact(CallerId, nullptr));
            m_Caller->setTemporary(caller == QLatin1String("temporary"));
        }
        Utils::Sounds::RingChoice::setContactRinger(CallerId, chosen);
        IncomingCallRinger ringer(lookup(), nullptr);
        QSignalSpy starts(&ringer, &IncomingCallRinger::started);
        const Call call = incomingCall();
        call->setRingSuppressed(suppressed);
        TestSupport::soundCalls().clear();
        ringer.ring(call);
        QCOMPARE(ringer.isRinging(), !rings.isEmpty());
        QCOMPARE(starts.count(), rings.isEmpty() ? 0 : 1);
        QCOMPARE(started(), rings.isEmpty() ? QStringList() : QStringList{rings});
        // The same call asks again (the pop-up and the manager): it rings on.
        ringer.ring(call);
        QCOMPARE(starts.count(), rings.isEmpty() ? 0 : 1);
        QCOMPARE(started().size(), rings.isEmpty() ? 0 : 1);
        // The call ends: the next call of nobody's rings with the user's ringer.
        call->setCallState(CallBasePtr::NotInACall);
        QVERIFY(!ringer.isRinging());
        m_Caller.reset();
        TestSupport::soundCalls().clear();
        const Call next = incomingCall();
        ringer.ring(next);
        QCOMPARE(started(), QStringList{Classic});
    }

    void stopsWhenTheCallSettles_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("told"); // stopped()
        QTest::newRow("answered") << "answered" << true;
        QTest::newRow("caller gave up") << "ended" << true;
        QTest::newRow("session's call over") << "stopFor" << true;
        QTest::newRow("stop action (pop-up ignored)") << "action" << false;
    }

    void stopsWhenTheCallSettles()
    {
        QFETCH(QString, how);
        QFETCH(bool, told);
        IncomingCallRinger ringer(lookup(), nullptr);
        QSignalSpy stopped(&ringer, &IncomingCallRinger::stopped);
        const Call call = incomingCall();
        ringer.ring(call);
        QVERIFY(ringer.isRinging());
        QVERIFY(!ringer.player()->isIdle());
        if (how == QLatin1String("answered"))
            call->setCallState(CallBasePtr::InACall);
        else if (how == QLatin1String("ended"))
            call->setCallState(CallBasePtr::NotInACall);
        else if (how == QLatin1String("stopFor"))
            QVERIFY(ringer.stopFor(call.get()));
        else
            ringer.stopAction()->trigger();
        QVERIFY(!ringer.isRinging());
        QVERIFY(ringer.player()->isIdle());
        QCOMPARE(stopped.count(), told ? 1 : 0);
        // Once settled, the call's end stops nothing more.
        if (told) {
            QVERIFY(!ringer.stopFor(call.get()));
            call->setCallState(CallBasePtr::NotInACall);
            QCOMPARE(stopped.count(), 1);
        }
    }

    void stopForACallThatDoesNotRingDoesNothing()
    {
        IncomingCallRinger ringer(lookup(), nullptr);
        QSignalSpy stopped(&ringer, &IncomingCallRinger::stopped);
        const Call call = incomingCall();
        QVERIFY(!ringer.stopFor(nullptr));
        QVERIFY(!ringer.stopFor(call.get()));
        ringer.playAction()->trigger();
        QVERIFY(!ringer.stopFor(call.get()));
        QVERIFY(ringer.isRinging());
        QCOMPARE(stopped.count(), 0);
    }
};

QTEST_MAIN(TestIncomingCallRinger)
#include "tst_incoming_call_ringer.moc"
