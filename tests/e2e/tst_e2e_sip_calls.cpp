// Calls over SIP between two people using the program, through its windows:
// anna's program runs in this process, ben's in a child process (this
// executable again, driven line by line: see PeerProgram below). Both sign
// in by keys to a real XMPP server (prosody on loopback) for their contacts
// and presence, and their calls go through a real SIP registrar (kamailio on
// loopback), both started by the test. Each side plays a tone of its own in
// place of a microphone and records what it hears in place of a speaker.
// - Anna calls ben from her contact list; his pop-up rings and he answers
//   with its audio button; both windows show "In call" with a running
//   timer; each hears the other's tone.
// - Anna holds the call from her active communications and resumes it: his
//   window says the other party holds it, then "In call" again.
// - Ben hangs up; anna's window shows "Call ended".
// - Ben calls anna from his contact list and she declines from her pop-up:
//   his window says "Call declined".
// - Cleo, whose calls password is not her chat password, sees her calls
//   unavailable; she types her calls account on the Preferences'
//   Credentials tab and saves it, and her calls register with it.

#include "Dialogs/preferences_window.h"
#include "Widgets/Preferences/credential_widget.h"
#include "Widgets/Preferences/credentials_handler.h"
#include "e2e_sign_in.h"
#include "libqml/components/communicationswindow/communication_window_dialpad.h"
#include "libqml/components/communicationswindow/communications_pane_views.h"
#include "Widgets/Custom/video_call.h"
#include "kamailio_fixture.h"
#include "line_peer.h"
#include "sip_call_windows.h"
#include "tone_check.h"
#include "wave_writer.h"
#include "xmpp_test_setup.h"
#include "xmpp_windows.h"

#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Settings.h>

#include <QDir>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QScreen>
#include <QSocketNotifier>
#include <QtTest>

#include <cstdio>
#include <unistd.h>
#include <functional>

namespace {

using TestSupport::SipCallWindows;
using Vyx::Sessions::SubSession;

// The peer program is this executable started with this variable set; it
// holds the application settings the peer writes first ("key=value" lines).
constexpr char PeerVariable[] = "TAVO_E2E_SIP_PEER_SETTINGS";
// The tones each side plays into its calls.
constexpr double AnnaHz = 1000.0;
constexpr double BenHz = 600.0;
// The colours each side's camera shows.
const QColor AnnaColour(40, 200, 60);
const QColor BenColour(200, 30, 200);

// --- The peer: ben's program, driven line by line --------------------------------

// Reads commands on standard input and answers each on standard output:
//   sign-in <user> <password>   by keys in the login window
//   wait-sip                    until the session's SIP link is connected
//   call <contact name>         Call from the contact's menu in the list
//   answer | answer-video | decline   the call pop-up's audio, video or
//                               decline button
//   wait-state [ms] <text>      until a shown call window says <text>
//   wait-popup | wait-no-popup  until one call pop-up is on screen, or none
//   place-window <x> <y>        the window in call moved there; says
//                               "placed <x> <y> <width> <height>"
//   video-colours               says "video-colours <area> <preview>": the
//                               colours in the middle of the window's
//                               video area and of its preview
//   hang-up                     the call window's call button
//   close-windows               every communications window closed
//   quit                        the program ends
class PeerProgram : public SipCallWindows
{
public:
    explicit PeerProgram(Application* app)
        : SipCallWindows(app)
        , m_Input(fileno(stdin), QSocketNotifier::Read)
    {
        QObject::connect(&m_Input, &QSocketNotifier::activated, this, [this] { readCommands(); });
        say(QStringLiteral("ready"));
    }

private:
    static void say(const QString& line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

    void readCommands()
    {
        char buffer[4096];
        const ssize_t count = ::read(fileno(stdin), buffer, sizeof buffer);
        if (count <= 0) {
            m_Input.setEnabled(false);
            QApplication::exit(0);
            return;
        }
        m_Pending.append(buffer, int(count));
        // A command waits in nested event loops: no second one meanwhile.
        m_Input.setEnabled(false);
        int end = -1;
        while ((end = m_Pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_Pending.left(end)).trimmed();
            m_Pending.remove(0, end + 1);
            if (!line.isEmpty())
                perform(line);
        }
        m_Input.setEnabled(true);
    }

    void perform(const QString& line)
    {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        const QString problem = run(verb, rest);
        say(problem.isEmpty() ? QStringLiteral("done ") + verb : QStringLiteral("error %1 %2").arg(verb, problem));
    }

    QString run(const QString& verb, const QString& rest)
    {
        if (verb == QLatin1String("quit")) {
            QApplication::exit(0);
            return QString();
        }
        if (verb == QLatin1String("sign-in")) {
            QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, rest.section(QLatin1Char(' '), 0, 0),
                                                                       rest.section(QLatin1Char(' '), 1));
            return main && main->isVisible() ? QString() : QStringLiteral("no main window");
        }
        if (verb == QLatin1String("wait-sip"))
            return QTest::qWaitFor([this] { return sipState() == SubSession::Connected; }, StepMs)
                       ? QString()
                       : QStringLiteral("the SIP link is in state %1").arg(int(sipState()));
        if (verb == QLatin1String("call"))
            return callFromContactList(rest);
        if (verb == QLatin1String("wait-popup") || verb == QLatin1String("wait-no-popup")) {
            const int wanted = verb == QLatin1String("wait-popup") ? 1 : 0;
            return QTest::qWaitFor([wanted] { return shownPopups().size() == wanted; }, StepMs)
                       ? QString()
                       : QStringLiteral("%1 call pop-ups on screen").arg(shownPopups().size());
        }
        if (verb == QLatin1String("answer"))
            return pressOnPopup(QStringLiteral("audioButton"));
        if (verb == QLatin1String("answer-video"))
            return pressOnPopup(QStringLiteral("videoButton"));
        if (verb == QLatin1String("decline"))
            return pressOnPopup(QStringLiteral("declineButton"));
        if (verb == QLatin1String("wait-state")) {
            // An optional first number: how long to wait, in ms.
            bool timed = false;
            const int ms = rest.section(QLatin1Char(' '), 0, 0).toInt(&timed);
            const QString text = timed ? rest.section(QLatin1Char(' '), 1) : rest;
            return QTest::qWaitFor([&text] { return windowIn(text) != nullptr; }, timed ? ms : StepMs)
                       ? QString()
                       : QStringLiteral("the windows say: ") + shownStates().join(QStringLiteral(", "));
        }
        if (verb == QLatin1String("video-colours")) {
            QPointer<QML::CommunicationsWindow> window = windowIn(QStringLiteral("In call"));
            Widgets::Custom::VideoCall* video = window ? window->views()->video() : nullptr;
            if (!video)
                return QStringLiteral("no video area in call");
            const auto shown = [&window](QWidget* widget) {
                const QPoint at = widget->mapTo(window, widget->rect().center());
                return window->screen()->grabWindow(window->winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
            };
            say(QStringLiteral("video-colours %1 %2")
                    .arg(shown(video->surface()).name(), shown(video->preview()).name()));
            return QString();
        }
        if (verb == QLatin1String("place-window")) {
            QPointer<QML::CommunicationsWindow> window = windowIn(QStringLiteral("In call"));
            bool xOk = false;
            bool yOk = false;
            const QPoint to(rest.section(QLatin1Char(' '), 0, 0).toInt(&xOk),
                            rest.section(QLatin1Char(' '), 1, 1).toInt(&yOk));
            if (!xOk || !yOk)
                return QStringLiteral("no place in \"%1\"").arg(rest.left(64));
            if (!window)
                return QStringLiteral("no window in call");
            window->move(to);
            if (!QTest::qWaitFor([&] { return !window || window->frameGeometry().topLeft() == to; }, StepMs) || !window)
                return QStringLiteral("the window stays at %1, %2")
                    .arg(window ? window->x() : -1)
                    .arg(window ? window->y() : -1);
            const QRect frame = window->frameGeometry();
            say(QStringLiteral("placed %1 %2 %3 %4")
                    .arg(frame.x())
                    .arg(frame.y())
                    .arg(frame.width())
                    .arg(frame.height()));
            return QString();
        }
        if (verb == QLatin1String("hang-up"))
            return hangUpFromWindow();
        if (verb == QLatin1String("close-windows")) {
            closeEndedWindows();
            return shownStates().isEmpty() ? QString() : QStringLiteral("windows stay: ") + shownStates().join(", ");
        }
        return QStringLiteral("unknown command");
    }

    QSocketNotifier m_Input;
    QByteArray m_Pending;
};

// --- The test: anna's program ------------------------------------------------

class TestE2eSipCalls : public SipCallWindows
{
    Q_OBJECT

public:
    using SipCallWindows::SipCallWindows;

private:
    // The application settings that point a program at both servers.
    QList<QPair<QString, QString>> serverSettings() const
    {
        return {{QStringLiteral("xmpp/host"), m_Server.host()},
                {QStringLiteral("xmpp/port"), QString::number(m_Server.clientPort())},
                {QStringLiteral("xmpp/cafile"), m_Server.caFile()},
                {QStringLiteral("sip/registrar"), m_Registrar.host()},
                {QStringLiteral("sip/port"), QString::number(m_Registrar.port())},
                {QStringLiteral("sip/transport"), QStringLiteral("tcp")}};
    }

    // Starts ben's program with its own home, its tone and its recording.
    QString startBen()
    {
        const QString home = QDir::home().filePath(QStringLiteral("ben"));
        for (const char* folder : {"", "/config", "/data", "/cache", "/runtime"})
            QDir().mkpath(home + QLatin1String(folder));
        QFile::setPermissions(home + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QStringList settings;
        for (const auto& setting : serverSettings())
            settings << setting.first + QLatin1Char('=') + setting.second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        env.insert(QString::fromLatin1(PeerVariable), settings.join(QLatin1Char('\n')));
        env.insert(QStringLiteral("TAVO_SIP_MEDIA_FILES"), QStringLiteral("1"));
        // What it is told of its calls, on its error output for the test.
        env.insert(QStringLiteral("TAVO_LOG_STDERR_LEVEL"), QStringLiteral("2"));
        env.insert(QStringLiteral("TAVO_SIP_PLAY_FILE"), m_BenTone);
        env.insert(QStringLiteral("TAVO_SIP_RECORD_FILE"), m_BenHears);
        env.insert(QStringLiteral("TAVO_SIP_PICTURE_FILE"), m_BenCamera);
        QString why;
        if (!m_Ben.start(QCoreApplication::applicationFilePath(), {}, env, QStringLiteral("ready"), &why, 60000))
            return why;
        if (!m_Ben.run(QStringLiteral("sign-in ben@%1 ben-pw").arg(m_Server.domain()), 60000))
            return QStringLiteral("ben does not sign in: ") + m_Ben.lastError();
        if (!m_Ben.run(QStringLiteral("wait-sip")))
            return QStringLiteral("ben's calls do not register: ") + m_Ben.lastError();
        return QString();
    }

    // Whether a recording holds a tone of `hz`; the recorder writes its
    // header when the call ends.
    static bool heard(const QString& path, double hz)
    {
        return QTest::qWaitFor([&] { return TestSupport::Tones::hasTone(path, hz); }, StepMs);
    }

    // Anna calls ben and he answers: both windows in call.
    void annaCallsBenAndHeAnswers()
    {
        const QString called = callFromContactList(QStringLiteral("Ben Brook"));
        QVERIFY2(called.isEmpty(), qPrintable(called));
        QVERIFY2(QTest::qWaitFor([] { return windowIn(QStringLiteral("Calling...")) != nullptr; }, StepMs),
                 qPrintable(QStringLiteral("the windows say: ") + shownStates().join(QStringLiteral(", "))));
        QVERIFY2(m_Ben.run(QStringLiteral("answer")), qPrintable(m_Ben.lastError()));
        QVERIFY2(m_Ben.run(QStringLiteral("wait-state In call")), qPrintable(m_Ben.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(windowIn(QStringLiteral("In call")), StepMs);
    }

private slots:
    void initTestCase()
    {
        const QString serverProblem = [this] {
            QString why;
            return m_Server.start({{QStringLiteral("anna"), QStringLiteral("anna-pw")},
                                   {QStringLiteral("ben"), QStringLiteral("ben-pw")},
                                   {QStringLiteral("cleo"), QStringLiteral("cleo-pw")}},
                                  &why)
                       ? QString()
                       : QStringLiteral("prosody cannot be started: ") + why;
        }();
        if (!serverProblem.isEmpty())
            QSKIP(qPrintable(serverProblem));
        // Cleo's calls account has another password than her chat account.
        m_Registrar.setUsers({{QStringLiteral("anna"), QStringLiteral("anna-pw")},
                              {QStringLiteral("ben"), QStringLiteral("ben-pw")},
                              {QStringLiteral("cleo"), QStringLiteral("not-cleo-pw")}});
        QString why;
        if (!m_Registrar.start(&why))
            QSKIP(qPrintable(QStringLiteral("kamailio cannot be started: ") + why));
        QString roster;
        QVERIFY(m_Server.writeRoster(
            QStringLiteral("anna"),
            {{QStringLiteral("ben@") + m_Server.domain(), QStringLiteral("Ben Brook"), {}, QStringLiteral("both")}},
            &roster));
        QVERIFY2(m_Server.writeRoster(QStringLiteral("ben"),
                                      {{QStringLiteral("anna@") + m_Server.domain(),
                                        QStringLiteral("Anna Archer"),
                                        {},
                                        QStringLiteral("both")}},
                                      &roster),
                 qPrintable(roster));

        m_AnnaTone = TestSupport::writePcmWave(QDir::home().filePath(QStringLiteral("anna-tone.wav")),
                                               TestSupport::Tones::toneSamples(AnnaHz, 30));
        m_BenTone = TestSupport::writePcmWave(QDir::home().filePath(QStringLiteral("ben-tone.wav")),
                                              TestSupport::Tones::toneSamples(BenHz, 30));
        QVERIFY(!m_AnnaTone.isEmpty() && !m_BenTone.isEmpty());
        // Each camera is a still picture of one colour.
        for (const auto& camera : {qMakePair(&m_AnnaCamera, AnnaColour), qMakePair(&m_BenCamera, BenColour)}) {
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(camera.second);
            *camera.first = QDir::home().filePath(camera.first == &m_AnnaCamera ? QStringLiteral("anna-camera.jpg")
                                                                                : QStringLiteral("ben-camera.jpg"));
            QVERIFY(picture.save(*camera.first, "JPEG", 95));
        }
        qputenv("TAVO_SIP_PICTURE_FILE", m_AnnaCamera.toUtf8());
        m_AnnaHears = QDir::home().filePath(QStringLiteral("anna-heard.wav"));
        m_BenHears = QDir::home().filePath(QStringLiteral("ben-heard.wav"));
        qputenv("TAVO_SIP_MEDIA_FILES", "1");
        qputenv("TAVO_SIP_PLAY_FILE", m_AnnaTone.toUtf8());
        qputenv("TAVO_SIP_RECORD_FILE", m_AnnaHears.toUtf8());
        const QString benProblem = startBen();
        QVERIFY2(benProblem.isEmpty(), qPrintable(benProblem + QStringLiteral("\n") + m_Ben.errors()));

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

    void cleanup()
    {
        QString why;
        if (!m_Registrar.isRunning())
            QVERIFY2(m_Registrar.restart(&why), qPrintable(why));
        closeEndedWindows();
        if (m_Ben.isRunning())
            QVERIFY2(m_Ben.run(QStringLiteral("close-windows")), qPrintable(m_Ben.lastError()));
        if (QTest::currentTestFailed()) {
            qWarning().noquote() << "ben's program said:" << m_Ben.lines().join(QLatin1Char('\n'));
            qWarning().noquote() << m_Ben.errors();
            qWarning().noquote() << m_Registrar.logText().right(6000);
        }
    }

    void cleanupTestCase()
    {
        m_Ben.stop(15000);
        QVERIFY(!m_Ben.isRunning());
        QCOMPARE(m_Ben.process().exitCode(), 0);
    }

    // From the contact list to "In call" on both sides, a running timer,
    // each side's tone in the other's recording, hold and resume from the
    // active communications, and the far side's hang-up.
    void aCallFromTheContactListIsHeardBothWays()
    {
        QFile::remove(m_AnnaHears);
        annaCallsBenAndHeAnswers();
        if (QTest::currentTestFailed())
            return;
        QPointer<QML::CommunicationsWindow> window = windowIn(QStringLiteral("In call"));
        QVERIFY(window);
        // The footer shows the call's time, and it runs.
        QQuickItem* time
            = TestSupport::findItem(window->views()->pane(QStringLiteral("Footer")), QStringLiteral("footerCallInfo"));
        QVERIFY(time);
        const QRegularExpression minutes(QStringLiteral("^\\d{1,2}:\\d\\d$"));
        QTRY_VERIFY(minutes.match(time->property("text").toString()).hasMatch());
        const QString first = time->property("text").toString();
        QTRY_VERIFY_WITH_TIMEOUT(time->property("text").toString() != first, 5000);
        QVERIFY(minutes.match(time->property("text").toString()).hasMatch());
        // Some seconds of sound, then anna holds the call from her active
        // communications and resumes it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_AnnaHears).size() > 3 * 16000, StepMs);
        QQuickItem* row = nullptr;
        const QString ben = QStringLiteral("sip:ben@") + m_Server.domain();
        QTRY_VERIFY_WITH_TIMEOUT((row = activeCommRow(ben)) != nullptr, StepMs);
        // What calls over SIP do not do is not offered: no park, in the
        // window's Communication menu or on the call's row.
        QMenu* communication
            = TestSupport::openBarMenu(TestSupport::menuBarOf(window), QStringLiteral("Communication"));
        QVERIFY(communication);
        const QStringList entries = TestSupport::menuEntries(communication);
        communication->close();
        QVERIFY2(entries.contains(QStringLiteral("Hold Call")) && !entries.contains(QStringLiteral("Park Call")),
                 qPrintable(entries.join(QStringLiteral(", "))));
        QQuickItem* park = TestSupport::findVisualChild(row, QStringLiteral("callButtonPark"));
        QVERIFY(!park || !park->isVisible());
        QVERIFY(TestSupport::clickChild(m_App->mainWindow()->view(), row, QStringLiteral("callButtonHold")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("On hold"), StepMs);
        QVERIFY2(m_Ben.run(QStringLiteral("wait-state Held by the other party")), qPrintable(m_Ben.lastError()));
        QVERIFY(TestSupport::clickChild(m_App->mainWindow()->view(), row, QStringLiteral("callButtonHold")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("In call"), StepMs);
        QVERIFY2(m_Ben.run(QStringLiteral("wait-state In call")), qPrintable(m_Ben.lastError()));
        // Tones from anna's dial pad reach ben's program in their order (it
        // logs each).
        QQuickWidget* footer = window->views()->pane(QStringLiteral("Footer"));
        QVERIFY(TestSupport::clickItem(footer, QStringLiteral("footerDialpadButton")).isEmpty());
        QML::CommunicationWindowDialpad* dialpad = window->views()->dialpad();
        QTRY_VERIFY(dialpad->isVisible());
        for (const QString& key : {QStringLiteral("1"), QStringLiteral("hash"), QStringLiteral("9")})
            QVERIFY(TestSupport::clickItem(dialpad, QStringLiteral("dialpadKey_") + key).isEmpty());
        const QRegularExpression tones(QStringLiteral("received the tone 1.*\\n.*received the tone #.*\\n.*received "
                                                      "the tone 9"));
        QVERIFY2(QTest::qWaitFor([&] { return tones.match(m_Ben.standardError()).hasMatch(); }, StepMs),
                 qPrintable(m_Ben.errors()));
        // Ben hangs up.
        QVERIFY2(m_Ben.run(QStringLiteral("hang-up")), qPrintable(m_Ben.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("Call ended"), StepMs);
        QVERIFY2(m_Ben.run(QStringLiteral("wait-state Call ended")), qPrintable(m_Ben.lastError()));
        QVERIFY2(heard(m_AnnaHears, BenHz), "anna does not hear ben's tone");
        QVERIFY2(heard(m_BenHears, AnnaHz), "ben does not hear anna's tone");
    }

    // Ben calls anna from his contact list; her pop-up names him and she
    // declines: his window says so.
    void aCallDeclinedFromThePopup()
    {
        QVERIFY2(m_Ben.run(QStringLiteral("call Anna Archer")), qPrintable(m_Ben.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(shownPopups().size(), 1, StepMs);
        QCOMPARE(
            TestSupport::findItem(shownPopups().first(), QStringLiteral("headerText"))->property("text").toString(),
            QStringLiteral("Ben Brook"));
        const QString pressed = pressOnPopup(QStringLiteral("declineButton"));
        QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        QVERIFY2(m_Ben.run(QStringLiteral("wait-state Call declined")), qPrintable(m_Ben.lastError()));
        QTRY_VERIFY(shownPopups().isEmpty());
    }

    // Ben lets it ring: when his program gives up on the call (the SIP
    // library's bound for an unanswered call, 30 seconds), anna's window
    // says nobody answered and his pop-up goes.
    void aCallNobodyAnswers()
    {
        const QString called = callFromContactList(QStringLiteral("Ben Brook"));
        QVERIFY2(called.isEmpty(), qPrintable(called));
        QVERIFY2(m_Ben.run(QStringLiteral("wait-popup")), qPrintable(m_Ben.lastError()));
        QPointer<QML::CommunicationsWindow> window;
        QVERIFY2(QTest::qWaitFor([&window] { return (window = windowIn(QStringLiteral("No answer"))) != nullptr; },
                                 3 * StepMs),
                 qPrintable(shownStates().join(QStringLiteral(", "))));
        QVERIFY2(m_Ben.run(QStringLiteral("wait-no-popup")), qPrintable(m_Ben.lastError()));
    }

    // Anna hangs up from her window; ben's window follows.
    void aCallHungUpFromTheWindow()
    {
        annaCallsBenAndHeAnswers();
        if (QTest::currentTestFailed())
            return;
        const QString pressed = hangUpFromWindow();
        QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        QTRY_VERIFY_WITH_TIMEOUT(windowIn(QStringLiteral("Call ended")), StepMs);
        QVERIFY2(m_Ben.run(QStringLiteral("wait-state Call ended")), qPrintable(m_Ben.lastError()));
    }

    // A video call from the contact list's menu, answered with video from
    // the pop-up: anna's window shows ben's camera in its video area and her
    // own in its preview, ben's the other way round (read back from the X
    // server: it runs in tst_e2e_sip_calls_x11 under Xvfb).
    void aVideoCallShowsEachSidesCamera()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("runs in tst_e2e_sip_calls_x11 under Xvfb");
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        QVERIFY(main);
        const int row = contactRowOf(main, QStringLiteral("Ben Brook"));
        QVERIFY(row >= 0);
        const QString called
            = TestSupport::chooseFromItemMenu(main->view(), QStringLiteral("contactRow%1").arg(row),
                                              QStringLiteral("contactMenu"), QStringLiteral("Video Call"));
        QVERIFY2(called.isEmpty(), qPrintable(called));
        QVERIFY2(m_Ben.run(QStringLiteral("answer-video")), qPrintable(m_Ben.lastError()));
        QPointer<QML::CommunicationsWindow> window;
        QTRY_VERIFY_WITH_TIMEOUT((window = windowIn(QStringLiteral("In call"))), StepMs);
        Widgets::Custom::VideoCall* video = window->views()->video();
        QVERIFY(video);
        const auto shown = [&window](QWidget* widget) {
            const QPoint at = widget->mapTo(window, widget->rect().center());
            return window->screen()->grabWindow(window->winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
        };
        const auto near = [](const QColor& seen, const QColor& expected) {
            return qAbs(seen.red() - expected.red()) <= 48 && qAbs(seen.green() - expected.green()) <= 48
                   && qAbs(seen.blue() - expected.blue()) <= 48;
        };
        const Vyx::MediaEngine::Call call = window->getSession()->getCall();
        QVERIFY(call);
        QTRY_VERIFY_WITH_TIMEOUT(call->hasVideo(), StepMs);
        // Both programs show their windows on the same screen, where they
        // come in the same place: side by side, neither hides the other's
        // pictures, whichever is raised last.
        window->move(0, 0);
        QTRY_COMPARE(window->frameGeometry().topLeft(), QPoint(0, 0));
        const QRect annas = window->frameGeometry();
        QVERIFY2(m_Ben.run(QStringLiteral("place-window %1 0").arg(annas.right() + 1 + 40)),
                 qPrintable(m_Ben.lastError()));
        const QStringList placed = m_Ben.lastSaid(QStringLiteral("placed ")).split(QLatin1Char(' '));
        QCOMPARE(placed.size(), 5);
        const QRect bens(placed.at(1).toInt(), placed.at(2).toInt(), placed.at(3).toInt(), placed.at(4).toInt());
        QVERIFY2(!bens.isEmpty() && !bens.intersects(annas) && window->screen()->geometry().contains(bens),
                 qPrintable(QStringLiteral("ben's window (%1, %2 %3x%4) is over anna's or off the screen")
                                .arg(bens.x())
                                .arg(bens.y())
                                .arg(bens.width())
                                .arg(bens.height())));
        // Anna's area shows ben's camera, her preview her own.
        QVERIFY2(QTest::qWaitFor(
                     [&] { return video->surface()->isVisible() && near(shown(video->surface()), BenColour); }, StepMs),
                 qPrintable(QStringLiteral("the video area %1 shows %2 (drawn by the back end: %3)")
                                .arg(video->surface()->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                                     shown(video->surface()).name())
                                .arg(call->isVideoDrawnByBackEnd())));
        QTRY_VERIFY_WITH_TIMEOUT(near(shown(video->preview()), AnnaColour), StepMs);
        // And ben's the other way round.
        QColor benSurface;
        QColor benPreview;
        const bool benShows = QTest::qWaitFor(
            [&] {
                if (!m_Ben.run(QStringLiteral("video-colours")))
                    return false;
                const QStringList colours = m_Ben.lastSaid(QStringLiteral("video-colours ")).split(QLatin1Char(' '));
                benSurface = QColor(colours.value(1));
                benPreview = QColor(colours.value(2));
                return near(benSurface, AnnaColour) && near(benPreview, BenColour);
            },
            StepMs);
        QVERIFY2(benShows, qPrintable(QStringLiteral("ben's area shows %1 and his preview %2 (%3)")
                                          .arg(benSurface.name(), benPreview.name(), m_Ben.lastError())));
        QVERIFY(hangUpFromWindow().isEmpty());
        QVERIFY2(m_Ben.run(QStringLiteral("wait-state Call ended")), qPrintable(m_Ben.lastError()));
    }

    // The registrar stops in the middle of a call: anna's calls link is
    // lost and her main window says calls are unavailable, the call going
    // on ends on both sides when she hangs up (ben's when its sound stops),
    // with nothing hanging, and no call is offered meanwhile. The registrar
    // comes back and so do the link and the calls.
    void theRegistrarStoppedInTheMiddleOfACall()
    {
        annaCallsBenAndHeAnswers();
        if (QTest::currentTestFailed())
            return;
        QPointer<QML::CommunicationsWindow> window = windowIn(QStringLiteral("In call"));
        m_Registrar.stop();
        QTRY_COMPARE_WITH_TIMEOUT(int(sipState()), int(SubSession::Reconnecting), 2 * StepMs);
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        QQuickItem* title = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((title = TestSupport::findItem(main->view(), QStringLiteral("errorInfoTitle0"))),
                                 StepMs);
        QTRY_COMPARE(title->property("text").toString(), QStringLiteral("Calls unavailable"));
        // Hung up: her window ends the call at once, his when its sound
        // stops coming.
        QVERIFY(hangUpFromWindow().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("Call ended"), StepMs);
        // Ben's program hears nothing of the hang-up (the registrar is on
        // the calls' route): his call ends when the sound has stopped for 30
        // seconds, the library's bound.
        QVERIFY2(m_Ben.run(QStringLiteral("wait-state 50000 Call ended"), 60000), qPrintable(m_Ben.lastError()));
        QVERIFY2(m_Ben.run(QStringLiteral("close-windows")), qPrintable(m_Ben.lastError()));
        closeEndedWindows();
        // Meanwhile the contact's menu offers no call.
        const int row = contactRowOf(main, QStringLiteral("Ben Brook"));
        QVERIFY(row >= 0);
        QVERIFY(
            TestSupport::clickItem(main->view(), QStringLiteral("contactRow%1").arg(row), Qt::RightButton).isEmpty());
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = TestSupport::openPopupMenu(QStringLiteral("contactMenu"))));
        QVERIFY2(!TestSupport::menuEntries(menu).contains(QStringLiteral("Call")),
                 qPrintable(TestSupport::menuEntries(menu).join(QStringLiteral(", "))));
        QVERIFY(TestSupport::menuEntries(menu).contains(QStringLiteral("Chat")));
        menu->close();
        QString why;
        QVERIFY2(m_Registrar.restart(&why), qPrintable(why));
        QTRY_COMPARE_WITH_TIMEOUT(int(sipState()), int(SubSession::Connected), 3 * StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!TestSupport::findItem(main->view(), QStringLiteral("errorInfoRow0")), StepMs);
        QVERIFY2(m_Ben.run(QStringLiteral("wait-sip"), 3 * StepMs), qPrintable(m_Ben.lastError()));
        annaCallsBenAndHeAnswers();
    }

    // Near the end, as it signs anna out: cleo's password is refused by the
    // registrar; her main window says her calls are unavailable because of
    // it, and her chats go on.
    void aRefusedCallsPasswordIsSaidInTheMainWindow()
    {
        QVERIFY(TestSupport::signOutByMenu(m_App));
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, QStringLiteral("cleo@") + m_Server.domain(), QStringLiteral("cleo-pw"));
        QVERIFY(main);
        QTRY_COMPARE_WITH_TIMEOUT(int(sipState()), int(SubSession::Failed), StepMs);
        QQuickItem* title = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((title = TestSupport::findItem(main->view(), QStringLiteral("errorInfoTitle0"))),
                                 StepMs);
        QTRY_COMPARE(title->property("text").toString(), QStringLiteral("Calls unavailable"));
        // The strip grows to its banner's height (and takes clicks) first.
        QQuickItem* strip = TestSupport::findItem(main->view(), QStringLiteral("errorInfo"));
        QVERIFY(strip);
        QTRY_COMPARE(strip->height(), 20.0);
        QVERIFY(TestSupport::clickItem(main->view(), QStringLiteral("errorInfoMore0")).isEmpty());
        Dialogs::MessageWindow* box = nullptr;
        QTRY_VERIFY((box = TestSupport::shownWindow<Dialogs::MessageWindow>(QStringLiteral("errorInfoWindow"))));
        QCOMPARE(box->text(),
                 QStringLiteral("Calling is unavailable: the call server refused your user name or password."));
        box->close();
        // Her chats are not touched: the chat link stays up.
        Vyx::Sessions::SessionManagerBase* session = m_App->client()->currentSession();
        QVERIFY(session && session->xmppSession());
        QCOMPARE(int(session->xmppSession()->getState()), int(SubSession::Connected));
    }

    // Then cleo types her calls account on the Preferences' Credentials tab
    // (the "SIP" account) and saves it: her calls register at once with it,
    // the banner goes, and her chats stay up.
    void theCallsAccountTypedInThePreferencesRegisters()
    {
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        QVERIFY(main);
        QCOMPARE(int(sipState()), int(SubSession::Failed));
        QPointer<Dialogs::PreferencesWindow> window = openPreferencesFromMain(main);
        QVERIFY(window);
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("preferencesTabs"));
        QVERIFY(tabs);
        const int index = tabs->indexOf(tabs->findChild<QWidget*>(QStringLiteral("credentialsTab")));
        QVERIFY(index >= 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), index);
        auto* handler = window->findChild<Preferences::CredentialsHandler*>();
        QVERIFY(handler);
        Preferences::Widgets::CredentialWidget* calls = handler->widgetOf(0);
        QVERIFY(calls && calls->isVisible());
        retype(calls->usernameField(), QStringLiteral("cleo@") + m_Server.domain());
        retype(calls->passwordField(), QStringLiteral("not-cleo-pw"));
        QTest::mouseClick(calls->saveButton(), Qt::LeftButton);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull() || !window->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(int(sipState()), int(SubSession::Connected), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            !TestSupport::findItem(main->view(), QStringLiteral("errorInfoTitle0"))
                || TestSupport::findItem(main->view(), QStringLiteral("errorInfoTitle0"))->property("text").toString()
                       != QStringLiteral("Calls unavailable"),
            StepMs);
        Vyx::Sessions::SessionManagerBase* session = m_App->client()->currentSession();
        QVERIFY(session && session->xmppSession());
        QCOMPARE(int(session->xmppSession()->getState()), int(SubSession::Connected));
    }

    // The installation turns the XMPP server off: anna signs in for calls
    // alone. Her main window offers calls (the dial pad) and their history,
    // and nothing of what the chat server gave (no contacts, no directory);
    // ben calls her from his contact list and she answers from her pop-up.
    void callsAloneWithoutAChatServer()
    {
        if (m_App->mainWindow())
            QVERIFY(TestSupport::signOutByMenu(m_App));
        {
            Vyx::Settings settings(Vyx::Settings::Application);
            settings.setValue(QStringLiteral("xmpp/enabled"), false);
            QVERIFY(settings.save());
        }
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, QStringLiteral("anna@") + m_Server.domain(), QStringLiteral("anna-pw"));
        QVERIFY(main);
        QTRY_COMPARE_WITH_TIMEOUT(int(sipState()), int(SubSession::Connected), StepMs);
        Vyx::Sessions::SessionManagerBase* session = m_App->client()->currentSession();
        QVERIFY(!session->xmppSession() || !session->xmppSession()->isEnabled());
        QTRY_VERIFY(TestSupport::findItem(main->view(), QStringLiteral("dialpadButton")));
        QVERIFY(TestSupport::findItem(main->view(), QStringLiteral("historyButton")));
        QVERIFY(!TestSupport::findItem(main->view(), QStringLiteral("directoryButton")));
        QVERIFY(TestSupport::contactRows(main).isEmpty());
        // Ben calls her; her pop-up rings and she answers.
        QVERIFY2(m_Ben.run(QStringLiteral("call Anna Archer")), qPrintable(m_Ben.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(shownPopups().size(), 1, StepMs);
        const QString pressed = pressOnPopup(QStringLiteral("audioButton"));
        QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        QTRY_VERIFY_WITH_TIMEOUT(windowIn(QStringLiteral("In call")), StepMs);
        QVERIFY2(m_Ben.run(QStringLiteral("wait-state In call")), qPrintable(m_Ben.lastError()));
        QVERIFY(hangUpFromWindow().isEmpty());
        QVERIFY2(m_Ben.run(QStringLiteral("wait-state Call ended")), qPrintable(m_Ben.lastError()));
        Vyx::Settings(Vyx::Settings::Application).remove(QStringLiteral("xmpp/enabled"));
    }

private:
    TestSupport::ProsodyFixture m_Server;
    TestSupport::KamailioFixture m_Registrar;
    TestSupport::LinePeer m_Ben;
    QString m_AnnaTone;
    QString m_BenTone;
    QString m_AnnaHears;
    QString m_BenHears;
    QString m_AnnaCamera;
    QString m_BenCamera;
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet(PeerVariable))
        return TestSupport::runInProgram<TestE2eSipCalls>(argc, argv);
    // The peer: the program with the servers' settings, driven from its
    // standard input.
    Program::Options options;
    options.singleInstance = false;
    options.run = [](Application& app) {
        {
            Vyx::Settings settings(Vyx::Settings::Application);
            for (const QString& line : qEnvironmentVariable(PeerVariable).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                settings.setValue(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
            settings.save();
        }
        PeerProgram peer(&app);
        return QApplication::exec();
    };
    return Program::main(argc, argv, options);
}

#include "tst_e2e_sip_calls.moc"
