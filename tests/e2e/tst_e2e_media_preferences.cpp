// The Audio and Video pages of the Preferences window in the running
// program, with the private null-sink sound server (run inside
// tests/with-null-sink.sh): the sound server's devices listed, the
// microphone test's meter following a scripted level, the preview of the
// chosen ring signal heard on the sink, a WAVE file of the user's chosen
// through "Select other..." ringing the next incoming call (and after
// signing in again), a call not heard here while the default ringing device
// is another, and an unplugged camera staying stored on OK.

#include "Dialogs/preferences_window.h"
#include "Utils/Sounds/temporary_file_player.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/Windows/window_manager_call_helper.h"
#include "Widgets/level_indicator_widget.h"
#include "application/application.h"
#include "application/application_commands.h"
#include "application/program.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "sink_recorder.h"
#include "sound_server_main.h"
#include "wave_writer.h"
#include "ui_driver.h"

#include <Vyx/Client.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QComboBox>
#include <QDataStream>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

class TestMediaPreferencesE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestMediaPreferencesE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    // A square wave of ±Amplitude, 16 samples each way, for 2 s at 16 kHz
    // mono: its flat tops tell it from the theme's ring signals.
    static constexpr int Amplitude = 12000;

    QString writeSquareWave(const QString& name)
    {
        QByteArray samples;
        QDataStream data(&samples, QIODevice::WriteOnly);
        data.setByteOrder(QDataStream::LittleEndian);
        for (int i = 0; i < 32000; ++i)
            data << qint16((i / 16) % 2 ? -Amplitude : Amplitude);
        return TestSupport::writePcmWave(m_Folder.filePath(name), samples);
    }

    // Loud samples of the recording equal to the one before: the flat tops
    // of the square wave, whatever the volume (a ring signal's tones have
    // next to none).
    static int squareSamples(const TestSupport::SinkRecorder& recorder, int from)
    {
        int found = 0;
        for (int i = qMax(1, from); i < recorder.count(); ++i)
            if (qAbs(recorder.sample(i)) >= TestSupport::SinkRecorder::LoudLevel
                && recorder.sample(i) == recorder.sample(i - 1))
                ++found;
        return found;
    }

    Vyx::MediaEngine::IMediaHandlerAudio* engineAudio() const
    {
        Vyx::Sessions::SessionManagerBase* session = m_App->client()->currentSession();
        return session && session->callController() ? session->callController()->GetMediaHandlerAudio() : nullptr;
    }

    Utils::WindowManagerCallHelper* callHelper() const
    {
        QML::MainWindow* main = m_App->mainWindow();
        Utils::CommunicationsWindowManager* manager = main ? main->commsWindowManager() : nullptr;
        return manager ? manager->callHelper() : nullptr;
    }

    // File > Preferences..., then a click on the tab's title.
    QPointer<Dialogs::PreferencesWindow> openTab(QML::MainWindow* main, const QString& tab)
    {
        QPointer<Dialogs::PreferencesWindow> window;
        if (!TestSupport::activate(main))
            return window;
        const QString chosen = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"),
                                                            QStringLiteral("Preferences..."));
        if (!chosen.isEmpty()) {
            qWarning() << chosen;
            return window;
        }
        if (!QTest::qWaitFor([&] { return (window = shownPreferences()); }, 10000))
            return window;
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("preferencesTabs"));
        const int index = tabs->indexOf(tabs->findChild<QWidget*>(tab));
        if (index < 0)
            return nullptr;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
        if (tabs->currentIndex() != index)
            return nullptr;
        return window;
    }

    template <typename T>
    static T* child(QWidget* window, const char* name)
    {
        return window->findChild<T*>(QLatin1String(name));
    }

    // Moves a combo box's choice with the arrow keys, as a person would;
    // false when the row is not there or the keys do not reach it (one key
    // a row at most, so that a list that does not follow ends the test
    // rather than hanging it).
    [[nodiscard]] static bool stepTo(QComboBox* box, int row)
    {
        if (row < 0 || row >= box->count())
            return false;
        box->setFocus(Qt::MouseFocusReason);
        for (int keys = box->count(); box->currentIndex() != row && keys > 0; --keys)
            QTest::keyClick(box, box->currentIndex() < row ? Qt::Key_Down : Qt::Key_Up);
        return box->currentIndex() == row;
    }

    void pressOk(QPointer<Dialogs::PreferencesWindow>& window)
    {
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
    }

    void signOut(QML::MainWindow* main)
    {
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        QTRY_VERIFY(!m_App->client()->currentSession());
    }

    static bool sinkExists(const QString& name)
    {
        QProcess list;
        list.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
        return list.waitForFinished(10000) && list.readAllStandardOutput().contains(name.toUtf8());
    }

    QTemporaryDir m_Folder;

private slots:
    void initTestCase()
    {
        if (TestSupport::SinkRecorder::sinkName().isEmpty())
            QSKIP("runs inside tests/with-null-sink.sh");
        QVERIFY(m_Folder.isValid());
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        m_Scenario.reset();
        QVERIFY(serviceIdle());
        if (QPointer<Dialogs::PreferencesWindow> window = m_App->commands()->preferencesWindow()) {
            window->close();
            QTRY_VERIFY(window.isNull());
        }
        if (QPointer<QML::MainWindow> main = m_App->mainWindow())
            signOut(main);
    }

    // The Audio page lists the sound server's devices; Test shows the
    // scripted level moving and gives the input device back.
    void audioPageListsDevicesAndTestsTheMicrophone()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        Vyx::MediaEngine::IMediaHandlerAudio* audio = engineAudio();
        QVERIFY(audio);
        audio->setInputDevice("before-the-test");
        QPointer<Dialogs::PreferencesWindow> window = openTab(main, QStringLiteral("audioTab"));
        QVERIFY(window);
        auto* playback = child<QComboBox>(window, "playbackSelect");
        auto* recording = child<QComboBox>(window, "recordingSelect");
        const QString sink = TestSupport::SinkRecorder::sinkName();
        // The sound server may tell its devices a moment after the page
        // is filled; the lists follow its changes.
        QTRY_VERIFY(playback->findData(sink.toUtf8()) > 0);
        QTRY_VERIFY(recording->findData((sink + QStringLiteral(".monitor")).toUtf8()) > 0);
        QCOMPARE(playback->itemText(0), QStringLiteral("Use Default"));

        QVERIFY(stepTo(recording, recording->findData((sink + QStringLiteral(".monitor")).toUtf8())));
        auto* meter = child<Widgets::LevelIndicatorWidget>(window, "levelMicrophone");
        QVERIFY(meter);
        QVERIFY(play(QStringLiteral("mic-level 50\n")));
        QTest::mouseClick(child<QPushButton>(window, "TestMicrophone"), Qt::LeftButton);
        QCOMPARE(audio->inputDevice(), (sink + QStringLiteral(".monitor")).toUtf8());
        // Half of full scale: half of the meter is green.
        QTRY_COMPARE(meter->level(), 16384L);
        QCOMPARE(meter->greenLength(), meter->width() / 2);
        QVERIFY(play(QStringLiteral("mic-level 95\n")));
        QTRY_VERIFY(meter->redLength() > 0);
        QTest::mouseClick(child<QPushButton>(window, "TestMicrophone"), Qt::LeftButton);
        QCOMPARE(meter->level(), 0L);
        QCOMPARE(meter->greenLength(), 0);
        QCOMPARE(audio->inputDevice(), QByteArray("before-the-test"));
    }

    // Play beside the ring signal: the sink carries the ring signal.
    void ringSignalPreviewIsHeard()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<Dialogs::PreferencesWindow> window = openTab(main, QStringLiteral("audioTab"));
        QVERIFY(window);
        TestSupport::SinkRecorder recorder;
        QVERIFY(recorder.start());
        QTRY_VERIFY(recorder.count() > TestSupport::SinkRecorder::Rate / 10);
        const int from = recorder.count();
        QVERIFY(recorder.loudSampleAfter(from) < 0);
        QTest::mouseClick(child<QPushButton>(window, "previewRingSignal"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.loudSampleAfter(from) >= 0, 10000);
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
    }

    // The ring-signal lists of the Audio page and of the team-telephony
    // group name the theme's ring signals; each one chosen with the keys
    // plays when Play is pressed.
    void ringSignalsListedByNameAndPlayable_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("play");
        QTest::newRow("Audio") << "audioTab"
                               << "ringSignalSelect"
                               << "previewRingSignal";
        QTest::newRow("Team Telephony") << "generalTab"
                                        << "teamTelephonyRingSelect"
                                        << "previewTeamTelephonyRingSignal";
    }

    void ringSignalsListedByNameAndPlayable()
    {
        QFETCH(QString, tab);
        QFETCH(QString, list);
        QFETCH(QString, play);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<Dialogs::PreferencesWindow> window = openTab(main, tab);
        QVERIFY(window);
        auto* rings = window->findChild<QComboBox*>(list);
        QVERIFY(rings);
        QTRY_VERIFY(rings->isVisible());
        QStringList names;
        for (int row = 0; row < rings->count(); ++row)
            names << rings->itemText(row);
        QCOMPARE(names, (QStringList{"Select other...", "Classic", "Chime"}));
        for (int row = 1; row < rings->count(); ++row) {
            QVERIFY(stepTo(rings, row));
            TestSupport::SinkRecorder recorder;
            QVERIFY(recorder.start());
            QTRY_VERIFY(recorder.count() > TestSupport::SinkRecorder::Rate / 10);
            const int from = recorder.count();
            QTest::mouseClick(window->findChild<QPushButton*>(play), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(recorder.loudSampleAfter(from) >= 0, 10000);
        }
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
    }

    // "Select other..." with a WAVE file of the user's: the next incoming
    // call rings with it, and after signing in again too.
    void customRingSignalRingsTheNextCall()
    {
        const QString mine = writeSquareWave(QStringLiteral("my ring.wav"));
        QVERIFY(!mine.isEmpty());
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<Dialogs::PreferencesWindow> window = openTab(main, QStringLiteral("audioTab"));
        QVERIFY(window);
        auto* rings = child<QComboBox>(window, "ringSignalSelect");
        const int themeRows = rings->count() - 1;
        QVERIFY(themeRows >= 1);
        rings->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(rings, Qt::Key_Home);
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = window->findChild<QFileDialog*>(QStringLiteral("fileChooser"))) && chooser->isVisible());
        STEP_DONE(TestSupport::typeFileName(chooser, mine));
        QTRY_COMPARE(rings->currentText(), mine);
        // The theme's ring signals stay offered.
        QCOMPARE(rings->count(), themeRows + 2);
        pressOk(window);
        QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("settings/sounds/defaultRinger")).toString(),
                 mine);

        for (int round = 0; round < 2; ++round) {
            QTRY_VERIFY(callHelper() && callHelper()->ringer());
            QTRY_COMPARE(callHelper()->ringer()->file(), mine);
            TestSupport::SinkRecorder recorder;
            QVERIFY(recorder.start());
            QTRY_VERIFY(recorder.count() > TestSupport::SinkRecorder::Rate / 10);
            const int from = recorder.count();
            QStringList ringStarts;
            const QMetaObject::Connection started
                = connect(callHelper(), &Utils::WindowManagerCallHelper::playingIncomingCallAlert, this,
                          [this, &ringStarts] { ringStarts << callHelper()->ringer()->file(); });
            QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\nafter 3 s: hang-up c1\n")));
            QTRY_VERIFY_WITH_TIMEOUT(recorder.loudSampleAfter(from) >= 0, 15000);
            QTRY_VERIFY_WITH_TIMEOUT(squareSamples(recorder, from) > TestSupport::SinkRecorder::Rate / 4, 15000);
            QTRY_VERIFY_WITH_TIMEOUT(!m_Scenario->isRunning(), 15000);
            disconnect(started);
            QCOMPARE(ringStarts, QStringList{mine});
            if (round == 0) {
                signOut(main);
                main = signInAlice();
                QVERIFY(main);
            }
        }
    }

    // The ringing device chosen on the Audio page (or, with "Use Output
    // Device", the output device) is where the next incoming call rings;
    // the other sink stays silent.
    void incomingCallRingsOnTheChosenDevice_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("ringing device") << "ringDeviceSelect";
        QTest::newRow("output device, ringing follows it") << "playbackSelect";
    }

    void incomingCallRingsOnTheChosenDevice()
    {
        QFETCH(QString, choice);
        // A second sink of the private sound server.
        const QString other = QStringLiteral("tavo_ring");
        if (!sinkExists(other)
            && QProcess::execute(QStringLiteral("pactl"),
                                 {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=%1").arg(other), QStringLiteral("rate=16000"),
                                  QStringLiteral("channels=1")})
                   != 0)
            QFAIL("no second sink");
        // The ring is a square wave, told apart from the program's other
        // sounds (which may play on the usual sink meanwhile).
        const QString ring = writeSquareWave(QStringLiteral("square ring.wav"));
        QVERIFY(!ring.isEmpty());
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        // Stored in alice's own settings, which exist once she is signed in
        // (the test may be her first sign-in); the OK on the Audio page
        // below makes the ring player read it again.
        Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/sounds/defaultRinger"), ring);
        // The engine hears of the sink as of a device plugged in (a device
        // it already lists changes nothing).
        QVERIFY(play(QStringLiteral("audio-device-plugged output %1 \"Ring sink\"\n").arg(other)));
        QTRY_VERIFY(!m_Scenario->isRunning());
        QPointer<Dialogs::PreferencesWindow> window = openTab(main, QStringLiteral("audioTab"));
        QVERIFY(window);
        auto* box = child<QComboBox>(window, choice.toLatin1().constData());
        QTRY_VERIFY(box->findData(other.toUtf8()) > 0);
        QVERIFY(stepTo(box, box->findData(other.toUtf8())));
        pressOk(window);

        TestSupport::SinkRecorder chosen;
        TestSupport::SinkRecorder usual;
        QVERIFY(chosen.start(other));
        QVERIFY(usual.start());
        QTRY_VERIFY(chosen.count() > TestSupport::SinkRecorder::Rate / 10
                    && usual.count() > TestSupport::SinkRecorder::Rate / 10);
        const int chosenFrom = chosen.count();
        const int usualFrom = usual.count();
        QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\nafter 3 s: hang-up c1\n")));
        QTRY_VERIFY_WITH_TIMEOUT(squareSamples(chosen, chosenFrom) > TestSupport::SinkRecorder::Rate / 4, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_Scenario->isRunning(), 15000);
        QVERIFY2(squareSamples(usual, usualFrom) < TestSupport::SinkRecorder::Rate / 20,
                 qPrintable(QString::number(squareSamples(usual, usualFrom))));
        // The next functions ring on the usual sink again.
        Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("settings/audio/withoutacalldevice"));
        Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("settings/audio/duringacalldevice"));
    }

    // The user's default ringing device: while it is the mobile or the desk
    // phone an incoming call shows on this computer but is not heard here.
    void ringsHereOnlyWhileThisComputerIsTheRingingDevice_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("heard");
        QTest::newRow("mobile") << "MOBILE" << false;
        QTest::newRow("desk phone, small letters") << "deskphone" << false;
        QTest::newRow("this computer") << "PC" << true;
        QTest::newRow("all devices") << "ALL" << true;
        QTest::newRow("never chosen") << "true" << true;
    }

    void ringsHereOnlyWhileThisComputerIsTheRingingDevice()
    {
        QFETCH(QString, device);
        QFETCH(bool, heard);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/actions/defaultRingDevice"), device);
        QTRY_VERIFY(callHelper() && callHelper()->ringer());
        TestSupport::SinkRecorder recorder;
        QVERIFY(recorder.start());
        QTRY_VERIFY(recorder.count() > TestSupport::SinkRecorder::Rate / 10);
        const int from = recorder.count();
        QSignalSpy alerts(callHelper(), &Utils::WindowManagerCallHelper::playingIncomingCallAlert);
        QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\nafter 3 s: hang-up c1\n")));
        // The call is announced either way.
        QTRY_VERIFY_WITH_TIMEOUT(!alerts.isEmpty(), 15000);
        if (heard)
            QTRY_VERIFY_WITH_TIMEOUT(recorder.loudSampleAfter(from) >= 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_Scenario->isRunning(), 15000);
        QTRY_VERIFY(!callHelper()->isRinging());
        // The recording has caught up with the end of the call.
        const int end = recorder.count() + TestSupport::SinkRecorder::Rate / 2;
        QTRY_VERIFY(recorder.count() > end);
        if (!heard)
            QCOMPARE(recorder.loudSampleAfter(from), -1);
        Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("settings/actions/defaultRingDevice"));
    }

    // The chosen camera unplugged before OK stays the stored one.
    void unpluggedCameraStaysStoredOnOk()
    {
        // The server offers video to alice (the Video tab shows).
        Vyx::Service::Account* alice = service()->dataAccount(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        alice->configuration[100] = QStringLiteral("true");
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("camera-plugged desk-cam \"Desk Camera\"\n")));
        QTRY_VERIFY(!m_Scenario->isRunning());
        QPointer<Dialogs::PreferencesWindow> window = openTab(main, QStringLiteral("videoTab"));
        QVERIFY(window);
        auto* cameras = child<QComboBox>(window, "videoCaptureSelect");
        // The page may list the camera a moment after it shows.
        QTRY_VERIFY(cameras->findText(QStringLiteral("Desk Camera")) >= 0);
        QVERIFY(stepTo(cameras, cameras->findText(QStringLiteral("Desk Camera"))));
        QCOMPARE(cameras->currentText(), QStringLiteral("Desk Camera"));
        // Its sizes are offered; Large is clicked.
        QRadioButton* large = nullptr;
        QTRY_VERIFY((large = window->findChild<QRadioButton*>(QStringLiteral("videoSize30"))) && large->isVisible());
        QCOMPARE(large->text(), QStringLiteral("Large"));
        // On its circle and text, where a person clicks.
        QStyleOptionButton option;
        option.initFrom(large);
        option.text = large->text();
        const QRect clickable = large->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, large);
        QTest::mouseClick(large, Qt::LeftButton, Qt::NoModifier, clickable.center());
        QVERIFY(large->isChecked());
        pressOk(window);
        QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("settings/video/captureresolution")).toInt(),
                 30);
        const auto stored = [] {
            return Vyx::Settings(Vyx::Settings::User)
                .value(QStringLiteral("settings/video/capturedevice"))
                .toByteArray();
        };
        QCOMPARE(stored(), QByteArray("desk-cam"));

        window = openTab(main, QStringLiteral("videoTab"));
        QVERIFY(window);
        QPointer<QComboBox> shown = child<QComboBox>(window, "videoCaptureSelect");
        QVERIFY(shown);
        QCOMPARE(shown->currentText(), QStringLiteral("Desk Camera"));
        QVERIFY(play(QStringLiteral("camera-unplugged desk-cam\n")));
        QTRY_COMPARE(shown->findText(QStringLiteral("Desk Camera")), -1);
        pressOk(window);
        QCOMPARE(stored(), QByteArray("desk-cam"));
    }
};

int main(int argc, char** argv)
{
    Os::endProcess(TestSupport::runInProgram<TestMediaPreferencesE2E>(argc, argv));
}

#include "tst_e2e_media_preferences.moc"
