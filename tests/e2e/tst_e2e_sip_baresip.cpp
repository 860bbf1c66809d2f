// Calls over SIP through the program's windows with a user agent that is
// not ours: anna's program runs in this process, signed in by keys to a real
// XMPP server (prosody on loopback) for her contacts and registered at a
// real SIP registrar (kamailio on loopback) for her calls; the other party
// is baresip, registered there as dave, answering calls by itself, playing
// a 440 Hz tone and recording what it hears (anna's program plays 1000 Hz
// in place of a microphone). Dave is in anna's contact list.
// - Anna calls dave from the contact list's menu, or dave calls anna and
//   she answers with her pop-up's audio button; her window shows "In call"
//   with a running timer, either side hangs up, her window shows "Call
//   ended", and each side heard the other's tone.
// - A call ringing at either side ends there: anna declines from her pop-up
//   or dave gives up; dave turns anna's call down and her window says
//   "Busy", or she gives up from her window.
// - Either side holds and resumes: anna's window says who holds the call,
//   and she hears dave again in the resumed call.
// - The keys of the dial pad of anna's window reach baresip in their order.
// - A number typed into the main window's search field and Enter call
//   baresip registered under that number.
// Skipped, with the reason, where prosody, kamailio or baresip cannot start.

#include "baresip_peer.h"
#include "e2e_sign_in.h"
#include "kamailio_fixture.h"
#include "libqml/components/communicationswindow/communication_window_dialpad.h"
#include "libqml/components/communicationswindow/communications_pane_views.h"
#include "sip_call_windows.h"
#include "tone_check.h"
#include "wave_writer.h"
#include "xmpp_test_setup.h"
#include "xmpp_windows.h"

#include <Vyx/Settings.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

using TestSupport::BaresipPeer;
using TestSupport::SipCallWindows;
using Vyx::Sessions::SubSession;

// The tones each side plays into its calls.
constexpr double AnnaHz = 1000.0;
constexpr int DaveHz = 440;
// Dave's name in anna's contact list.
constexpr char DaveName[] = "Dave Dune";

class TestE2eSipBaresip : public SipCallWindows
{
    Q_OBJECT

public:
    using SipCallWindows::SipCallWindows;

private:
    // The application settings that point the program at both servers.
    QList<QPair<QString, QString>> serverSettings() const
    {
        return {{QStringLiteral("xmpp/host"), m_Server.host()},
                {QStringLiteral("xmpp/port"), QString::number(m_Server.clientPort())},
                {QStringLiteral("xmpp/cafile"), m_Server.caFile()},
                {QStringLiteral("sip/registrar"), m_Registrar.host()},
                {QStringLiteral("sip/port"), QString::number(m_Registrar.port())},
                {QStringLiteral("sip/transport"), QStringLiteral("tcp")}};
    }

    QString annaAddress() const { return QStringLiteral("sip:anna@") + m_Server.domain(); }

    // What baresip told of its calls, for a failing check's message.
    QString daveSaid() const
    {
        QStringList out;
        for (const BaresipPeer::Event& event : m_Dave->events())
            out << QStringLiteral("%1 %2 %3 %4").arg(event.type, event.direction, event.peer, event.param);
        return out.join(QStringLiteral("; "));
    }

    // The call baresip dials to anna rings on her screen: one call pop-up
    // naming dave as her contact list does, while baresip hears it ring.
    void daveCallsAnna()
    {
        QString why;
        QVERIFY2(m_Dave->command(QStringLiteral("dial"), annaAddress(), &why), qPrintable(why));
        QTRY_COMPARE_WITH_TIMEOUT(shownPopups().size(), 1, StepMs);
        QCOMPARE(shownPopups().first()->getType(), QML::CommunicationNotification::CallNotification);
        QQuickItem* header = TestSupport::findItem(shownPopups().first(), QStringLiteral("headerText"));
        QVERIFY(header);
        QTRY_COMPARE(header->property("text").toString(), QString::fromLatin1(DaveName));
        QTRY_VERIFY_WITH_TIMEOUT(m_Dave->has(QStringLiteral("CALL_RINGING")), StepMs);
        QVERIFY2(!m_Dave->has(QStringLiteral("CALL_ESTABLISHED")), qPrintable(daveSaid()));
    }

    // Anna and dave in one call, started by either: anna's window in call,
    // and baresip's call established in the direction it expects.
    QPointer<QML::CommunicationsWindow> inCall(bool annaCalls)
    {
        QPointer<QML::CommunicationsWindow> window;
        [&] {
            if (annaCalls) {
                const QString called = callFromContactList(QString::fromLatin1(DaveName));
                QVERIFY2(called.isEmpty(), qPrintable(called));
            } else {
                daveCallsAnna();
                if (QTest::currentTestFailed())
                    return;
                const QString pressed = pressOnPopup(QStringLiteral("audioButton"));
                QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
            }
            QVERIFY2(QTest::qWaitFor([&] { return (window = windowIn(QStringLiteral("In call"))) != nullptr; }, StepMs),
                     qPrintable(QStringLiteral("the windows say: ") + shownStates().join(QStringLiteral(", "))));
            QTRY_VERIFY_WITH_TIMEOUT(m_Dave->has(QStringLiteral("CALL_ESTABLISHED")), StepMs);
            const BaresipPeer::Event established = m_Dave->events(QStringLiteral("CALL_ESTABLISHED")).first();
            QCOMPARE(established.direction, annaCalls ? QStringLiteral("incoming") : QStringLiteral("outgoing"));
            // Baresip names the address it dialled with its transport.
            QCOMPARE(established.peer.section(QLatin1Char(';'), 0, 0), annaAddress());
            QTRY_VERIFY(shownPopups().isEmpty());
        }();
        return QTest::currentTestFailed() ? nullptr : window;
    }

    // Whether a finished recording holds `hz` and not `not`; the recorders
    // complete their files when the call ends.
    static bool heardOnly(const QString& path, double hz, double not_)
    {
        return QTest::qWaitFor([&] { return TestSupport::Tones::hasTone(path, hz); }, StepMs)
               && !TestSupport::Tones::hasTone(path, not_);
    }

    // Baresip as dave (or `user`), registered, answering calls by itself or
    // not, with `codecs` (all it has when empty), in place of the last:
    // empty, or why it cannot start.
    QString startDave(bool autoAnswer, const QStringList& codecs = {}, const QString& user = QStringLiteral("dave"))
    {
        m_Dave.reset();
        m_Dave = std::make_unique<BaresipPeer>();
        m_Dave->setAccount(user, user + QStringLiteral("-secret"), m_Server.domain(), m_Registrar.host(),
                           m_Registrar.port());
        m_Dave->setToneHz(DaveHz);
        m_Dave->setAutoAnswer(autoAnswer);
        m_Dave->setCodecs(codecs);
        QString why;
        return m_Dave->start(&why) ? QString() : QStringLiteral("baresip cannot be started: ") + why;
    }

    // Presses the call button of the footer of `window`, whatever its state.
    static QString pressCallButton(QML::CommunicationsWindow* window)
    {
        return TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")),
                                      QStringLiteral("toolbarButton_call"));
    }

    // Whether the last second of a finished recording holds `hz`.
    static bool toneAtTheEnd(const QString& path, double hz)
    {
        int rate = 0;
        const QVector<qint16> samples = TestSupport::Tones::readWave(path, &rate);
        return rate > 0 && samples.size() >= rate
               && TestSupport::Tones::hasTone(samples.mid(samples.size() - rate), rate, hz);
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!BaresipPeer::isAvailable(&why))
            QSKIP(qPrintable(QStringLiteral("baresip cannot be started: ") + why));
        if (!m_Server.start({{QStringLiteral("anna"), QStringLiteral("anna-pw")}}, &why))
            QSKIP(qPrintable(QStringLiteral("prosody cannot be started: ") + why));
        m_Registrar.setUsers({{QStringLiteral("anna"), QStringLiteral("anna-pw")},
                              {QStringLiteral("dave"), QStringLiteral("dave-secret")},
                              {QStringLiteral("4711"), QStringLiteral("4711-secret")}});
        if (!m_Registrar.start(&why))
            QSKIP(qPrintable(QStringLiteral("kamailio cannot be started: ") + why));
        // Dave has no chat account: only his calls go through the servers.
        QVERIFY2(m_Server.writeRoster(QStringLiteral("anna"),
                                      {{QStringLiteral("dave@") + m_Server.domain(),
                                        QString::fromLatin1(DaveName),
                                        {},
                                        QStringLiteral("both")}},
                                      &why),
                 qPrintable(why));

        m_AnnaTone = TestSupport::writePcmWave(QDir::home().filePath(QStringLiteral("anna-tone.wav")),
                                               TestSupport::Tones::toneSamples(AnnaHz, 30));
        QVERIFY(!m_AnnaTone.isEmpty());
        m_AnnaHears = QDir::home().filePath(QStringLiteral("anna-heard.wav"));
        qputenv("TAVO_SIP_MEDIA_FILES", "1");
        qputenv("TAVO_SIP_PLAY_FILE", m_AnnaTone.toUtf8());
        qputenv("TAVO_SIP_RECORD_FILE", m_AnnaHears.toUtf8());

        // The settings as the installation gives them (the start-up reads
        // them anew).
        QVERIFY(m_App->initialize());
        {
            Vyx::Settings settings(Vyx::Settings::Application);
            for (const auto& setting : serverSettings())
                settings.setValue(setting.first, setting.second);
            QVERIFY(settings.save());
        }
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, QStringLiteral("anna@") + m_Server.domain(), QStringLiteral("anna-pw"));
        QVERIFY(main);
        QTRY_COMPARE_WITH_TIMEOUT(int(sipState()), int(SubSession::Connected), StepMs);
    }

    // A baresip of its own for each test, answering by itself: its
    // recordings are of that test's one call.
    void init()
    {
        QFile::remove(m_AnnaHears);
        const QString why = startDave(true);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void cleanup()
    {
        closeEndedWindows();
        for (const QPointer<QML::CommunicationNotification>& popup : shownPopups())
            if (popup)
                popup->close();
        if (QTest::currentTestFailed() && m_Dave) {
            qWarning().noquote() << "baresip told:" << daveSaid();
            qWarning().noquote() << m_Dave->logText().right(6000);
            qWarning().noquote() << m_Registrar.logText().right(4000);
        }
        m_Dave.reset();
    }

    // Either side calls and either side hangs up.
    void aCallIsHeardBothWays_data()
    {
        QTest::addColumn<bool>("annaCalls");
        QTest::addColumn<bool>("annaHangsUp");
        QTest::newRow("anna calls from the contact list and hangs up") << true << true;
        QTest::newRow("anna calls from the contact list, dave hangs up") << true << false;
        QTest::newRow("dave calls, anna answers from the pop-up and hangs up") << false << true;
        QTest::newRow("dave calls, anna answers from the pop-up, dave hangs up") << false << false;
    }
    void aCallIsHeardBothWays()
    {
        QFETCH(bool, annaCalls);
        QFETCH(bool, annaHangsUp);
        QPointer<QML::CommunicationsWindow> window = inCall(annaCalls);
        if (!window)
            return;
        // The footer shows the call's time, and it runs.
        QQuickItem* time
            = TestSupport::findItem(window->views()->pane(QStringLiteral("Footer")), QStringLiteral("footerCallInfo"));
        QVERIFY(time);
        const QRegularExpression minutes(QStringLiteral("^\\d{1,2}:\\d\\d$"));
        QTRY_VERIFY(minutes.match(time->property("text").toString()).hasMatch());
        const QString first = time->property("text").toString();
        QTRY_VERIFY_WITH_TIMEOUT(time->property("text").toString() != first, 5000);
        QVERIFY(minutes.match(time->property("text").toString()).hasMatch());
        // Some seconds of sound on both sides (at 8 kHz or more, 16 bits).
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_AnnaHears).size() > 3 * 16000, StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_Dave->heardSeconds() > 2, StepMs);

        if (annaHangsUp) {
            const QString pressed = hangUpFromWindow();
            QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        } else {
            QString why;
            QVERIFY2(m_Dave->command(QStringLiteral("hangup"), QString(), &why), qPrintable(why));
        }
        QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("Call ended"), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_Dave->has(QStringLiteral("CALL_CLOSED")), StepMs);
        QVERIFY2(heardOnly(m_AnnaHears, DaveHz, AnnaHz), "anna does not hear dave's tone alone");
        const QStringList daveHeard = m_Dave->heardFiles();
        QCOMPARE(daveHeard.size(), 1);
        QVERIFY2(heardOnly(daveHeard.first(), AnnaHz, DaveHz), "dave does not hear anna's tone alone");
    }

    // Dave's call rings at anna's and ends there: she declines it from her
    // pop-up (baresip is told it is declined), or dave gives up (her
    // pop-up goes). No call goes on, and no window is left in call.
    void aCallRingingAtAnnasEnds_data()
    {
        QTest::addColumn<bool>("annaDeclines");
        QTest::newRow("anna declines from the pop-up") << true;
        QTest::newRow("dave gives up") << false;
    }
    void aCallRingingAtAnnasEnds()
    {
        QFETCH(bool, annaDeclines);
        daveCallsAnna();
        if (QTest::currentTestFailed())
            return;
        if (annaDeclines) {
            const QString pressed = pressOnPopup(QStringLiteral("declineButton"));
            QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        } else {
            QString why;
            QVERIFY2(m_Dave->command(QStringLiteral("hangup"), QString(), &why), qPrintable(why));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_Dave->has(QStringLiteral("CALL_CLOSED")), StepMs);
        if (annaDeclines) {
            const QString reason = m_Dave->events(QStringLiteral("CALL_CLOSED")).first().param;
            QVERIFY2(reason.contains(QStringLiteral("603")), qPrintable(reason));
        }
        QTRY_VERIFY_WITH_TIMEOUT(shownPopups().isEmpty(), StepMs);
        QVERIFY2(!m_Dave->has(QStringLiteral("CALL_ESTABLISHED")), qPrintable(daveSaid()));
        QVERIFY2(!windowIn(QStringLiteral("In call")) && !windowIn(QStringLiteral("Incoming call")),
                 qPrintable(shownStates().join(QStringLiteral(", "))));
    }

    // Anna's call rings at dave's (baresip does not answer by itself) and
    // ends there: dave turns it down (as busy) and her window says so, or
    // she gives up with her window's call button and baresip is told.
    void aCallRingingAtDavesEnds_data()
    {
        QTest::addColumn<bool>("daveTurnsItDown");
        QTest::addColumn<QString>("shown");
        QTest::newRow("dave turns it down") << true << "Busy";
        QTest::newRow("anna gives up from her window") << false << "Call ended";
    }
    void aCallRingingAtDavesEnds()
    {
        QFETCH(bool, daveTurnsItDown);
        QFETCH(QString, shown);
        const QString started = startDave(false);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        const QString called = callFromContactList(QString::fromLatin1(DaveName));
        QVERIFY2(called.isEmpty(), qPrintable(called));
        QPointer<QML::CommunicationsWindow> window;
        QVERIFY2(QTest::qWaitFor([&] { return (window = windowIn(QStringLiteral("Calling..."))) != nullptr; }, StepMs),
                 qPrintable(QStringLiteral("the windows say: ") + shownStates().join(QStringLiteral(", "))));
        QTRY_VERIFY_WITH_TIMEOUT(m_Dave->has(QStringLiteral("CALL_INCOMING")), StepMs);
        QCOMPARE(m_Dave->events(QStringLiteral("CALL_INCOMING")).first().peer, annaAddress());
        if (daveTurnsItDown) {
            QString why;
            QVERIFY2(m_Dave->command(QStringLiteral("hangup"), QString(), &why), qPrintable(why));
        } else {
            const QString pressed = pressCallButton(window);
            QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        }
        QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), shown, StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_Dave->has(QStringLiteral("CALL_CLOSED")), StepMs);
        QVERIFY2(!m_Dave->has(QStringLiteral("CALL_ESTABLISHED")), qPrintable(daveSaid()));
    }

    // Either side holds the call and resumes it, with G.711 or Opus: anna's
    // window says who holds it, then "In call" again, and anna hears dave
    // again.
    void eitherSideHolds_data()
    {
        QTest::addColumn<bool>("daveHolds");
        QTest::addColumn<QStringList>("codecs");
        // What anna's recorder writes in a second of the codec's sound (one
        // channel of 16 bits at the codec's rate).
        QTest::addColumn<int>("bytesPerSecond");
        const QList<QPair<QString, int>> codecs{{QStringLiteral("pcmu"), 2 * 8000},
                                                {QStringLiteral("opus/48000/2"), 2 * 48000}};
        for (const auto& codec : codecs) {
            QTest::addRow("dave holds, %s", qPrintable(codec.first))
                << true << QStringList{codec.first} << codec.second;
            QTest::addRow("anna holds from her active communications, %s", qPrintable(codec.first))
                << false << QStringList{codec.first} << codec.second;
        }
    }
    void eitherSideHolds()
    {
        QFETCH(bool, daveHolds);
        QFETCH(QStringList, codecs);
        QFETCH(int, bytesPerSecond);
        const QString started = startDave(true, codecs);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QPointer<QML::CommunicationsWindow> window = inCall(true);
        if (!window)
            return;
        QString why;
        if (daveHolds) {
            QVERIFY2(m_Dave->command(QStringLiteral("hold"), QString(), &why), qPrintable(why));
            QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("Held by the other party"), StepMs);
            QVERIFY2(m_Dave->command(QStringLiteral("resume"), QString(), &why), qPrintable(why));
        } else {
            QQuickItem* row = nullptr;
            const QString dave = QStringLiteral("sip:dave@") + m_Server.domain();
            QTRY_VERIFY_WITH_TIMEOUT((row = activeCommRow(dave)) != nullptr, StepMs);
            const int offers = m_Dave->events(QStringLiteral("CALL_REMOTE_SDP")).size();
            QVERIFY(
                TestSupport::clickChild(m_App->mainWindow()->view(), row, QStringLiteral("callButtonHold")).isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("On hold"), StepMs);
            // Baresip took the offer that holds the call.
            QTRY_VERIFY_WITH_TIMEOUT(m_Dave->events(QStringLiteral("CALL_REMOTE_SDP")).size() > offers, StepMs);
            QVERIFY(
                TestSupport::clickChild(m_App->mainWindow()->view(), row, QStringLiteral("callButtonHold")).isEmpty());
        }
        QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("In call"), StepMs);
        QVERIFY2(!m_Dave->has(QStringLiteral("CALL_CLOSED")), qPrintable(daveSaid()));
        // Two seconds and more of the resumed call at anna's (her recorder
        // may start its file anew with the resumed stream; baresip's records
        // nothing after a hold).
        const qint64 atResume = QFileInfo(m_AnnaHears).size();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_AnnaHears).size() > atResume + 2 * bytesPerSecond, 2 * StepMs);
        QVERIFY(hangUpFromWindow().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("Call ended"), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_Dave->has(QStringLiteral("CALL_CLOSED")), StepMs);
        QTRY_VERIFY2_WITH_TIMEOUT(toneAtTheEnd(m_AnnaHears, DaveHz), "anna does not hear dave after the resume",
                                  StepMs);
    }

    // The keys of the dial pad of anna's window, pressed in a call, arrive
    // at baresip as tones in their order.
    void dialPadKeysArriveInOrder_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("received");
        QTest::newRow("digits, hash and star") << QStringList{"1", "hash", "9", "star", "0"} << "1#9*0";
    }
    void dialPadKeysArriveInOrder()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, received);
        QPointer<QML::CommunicationsWindow> window = inCall(true);
        if (!window)
            return;
        QQuickWidget* footer = window->views()->pane(QStringLiteral("Footer"));
        QVERIFY(TestSupport::clickItem(footer, QStringLiteral("footerDialpadButton")).isEmpty());
        QML::CommunicationWindowDialpad* dialpad = window->views()->dialpad();
        QTRY_VERIFY(dialpad->isVisible());
        for (const QString& key : keys) {
            const QString pressed = TestSupport::clickItem(dialpad, QStringLiteral("dialpadKey_") + key);
            QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        }
        const auto heard = [this] {
            QString out;
            for (const BaresipPeer::Event& event : m_Dave->events(QStringLiteral("CALL_DTMF_START")))
                out += event.param;
            return out;
        };
        QTRY_COMPARE_WITH_TIMEOUT(heard(), received, StepMs);
        QVERIFY(hangUpFromWindow().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_Dave->has(QStringLiteral("CALL_CLOSED")), StepMs);
    }

    // A number typed into the main window's search field is called with
    // Enter: baresip, registered under that number, answers.
    void aNumberTypedInTheSearchFieldIsCalled()
    {
        const QString started = startDave(true, {}, QStringLiteral("4711"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        QVERIFY(main);
        QVERIFY(TestSupport::activate(main));
        PRESS(main->view(), "searchField");
        QTest::keyClicks(main->view(), QStringLiteral("4711"));
        QTest::keyClick(main->view(), Qt::Key_Return);
        QPointer<QML::CommunicationsWindow> window;
        QVERIFY2(QTest::qWaitFor([&] { return (window = windowIn(QStringLiteral("In call"))) != nullptr; }, StepMs),
                 qPrintable(QStringLiteral("the windows say: ") + shownStates().join(QStringLiteral(", "))));
        QTRY_VERIFY_WITH_TIMEOUT(m_Dave->has(QStringLiteral("CALL_ESTABLISHED")), StepMs);
        const BaresipPeer::Event established = m_Dave->events(QStringLiteral("CALL_ESTABLISHED")).first();
        QCOMPARE(established.direction, QStringLiteral("incoming"));
        QCOMPARE(established.peer, annaAddress());
        QVERIFY(hangUpFromWindow().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("Call ended"), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_Dave->has(QStringLiteral("CALL_CLOSED")), StepMs);
    }

private:
    TestSupport::ProsodyFixture m_Server;
    TestSupport::KamailioFixture m_Registrar;
    std::unique_ptr<BaresipPeer> m_Dave;
    QString m_AnnaTone;
    QString m_AnnaHears;
};

} // namespace

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestE2eSipBaresip>(argc, argv);
}

#include "tst_e2e_sip_baresip.moc"
