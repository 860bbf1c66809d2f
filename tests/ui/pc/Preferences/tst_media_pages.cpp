// The Audio, Video and sounds pages of the preferences form, the level meter
// and the ringer model, over media-engine handlers made by the test.

#include "Models/ringer_model.h"
#include "Utils/Sounds/temporary_file_player.h"
#include "Widgets/Preferences/audio_handler.h"
#include "Widgets/Preferences/preferences_widget.h"
#include "Widgets/Preferences/sounds_handler.h"
#include "Widgets/Preferences/video_handler.h"
#include "wave_writer.h"
#include "Widgets/level_indicator_widget.h"
#include "ui_preferences_form.h"

#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/MediaEngine/IMediaHandlerVideo.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QFileDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using Vyx::MediaEngine::IMediaHandlerAudio;
using Vyx::MediaEngine::IMediaHandlerVideo;
using Device = IMediaHandlerAudio::Device;

namespace {

// Reads through a new User settings object each time. An absent key gives an invalid QVariant,
// whose toByteArray() is empty, which the rows' empty "saved" values match.
QVariant userValue(const char* key)
{
    return Vyx::Settings(Vyx::Settings::User).value(QLatin1String(key));
}

// No save() is called; the handlers made afterwards in the same process are expected to read the
// value back.
void setUser(const char* key, const QVariant& value)
{
    Vyx::Settings(Vyx::Settings::User).setValue(QLatin1String(key), value);
}

QStringList itemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// init builds a new PreferencesWidget for each test function. Each test makes its own engine
// objects and handlers over that widget's form, and cleanup destroys the widget, and any handlers
// parented to it, before the next test.
class TestMediaPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Ringer model.
    void ringerModelRows_data();
    void ringerModelRows();
    void ringerModelRoles();

    // Level meter.
    void meterLengths_data();
    void meterLengths();
    void meterPaintsBlocksEveryFivePixels();

    // Audio page.
    void storedDevicesSelected_data();
    void storedDevicesSelected();
    void duplicateDeviceNamesToldApart();
    void testTwiceRestoresTheInputDevice();
    void testShowsTheMicrophoneLevel();
    void saveDuringTestStopsItFirst();
    void deviceChangesRefillTheLists();
    void audioHandlerDestroyedDuringTest();
    void windowClosedDuringTest();
    void gainControlSaved_data();
    void gainControlSaved();

    // Video page.
    void cameraSizes_data();
    void cameraSizes();
    void sizeSavedForTheChosenCameraOnly();
    void unpluggedStoredCameraStaysStored();
    void anotherCameraPluggedKeepsTheChoice();

    // Sounds page.
    void ringSignalRows_data();
    void ringSignalRows();
    void ringSignalFilesChecked_data();
    void ringSignalFilesChecked();
    void customFileKeepsTheThemeRows();
    void chooserCancelledKeepsTheRow();
    void chosenFileRefused_data();
    void chosenFileRefused();
    void chooserAnswerAfterThePageWentIsDropped();
    void previewOverridesTheRingDeviceUntilCancel();
    void messageRowHiddenButSaved();
    void activeCallDisablesThePreview();

private:
    QString writeWave(const QString& name);
    QString writeList(const QByteArray& content);
    QFileDialog* openChooser(QComboBox* box);

    // One temporary folder for the whole run; files written into it get their own names, so tests
    // do not overwrite each other's files.
    QTemporaryDir m_Folder;
    // Owns the widget; m_Form points into it and is valid only while it lives.
    std::unique_ptr<Widgets::PreferencesWidget> m_Widget;
    Ui_preferencesForm* m_Form = nullptr;
};

void TestMediaPages::initTestCase()
{
    QVERIFY(m_Folder.isValid());
}

void TestMediaPages::init()
{
    // Both settings are cleared and the test ring signal list is set to none, so every test starts
    // from the handlers' defaults. customFileKeepsTheThemeRows relies on this to see the theme's
    // own rows.
    Vyx::Settings(Vyx::Settings::User).clear();
    Vyx::Settings(Vyx::Settings::Application).clear();
    Preferences::SoundsHandler::setRingSignalsFileForTests(QString());
    m_Widget = std::make_unique<Widgets::PreferencesWidget>(nullptr, nullptr, QMap<int, QTranslator*>(), 1, nullptr,
                                                            nullptr);
    // A fixed size, so every test lays the pages out alike.
    m_Widget->resize(600, 700);
    m_Form = m_Widget->form();
    // Without a session the widget offers the two tabs disabled; the pages
    // made here stand for a session's.
    m_Form->preferencesTabs->setTabEnabled(m_Form->preferencesTabs->indexOf(m_Form->audioTab), true);
    m_Form->preferencesTabs->setTabEnabled(m_Form->preferencesTabs->indexOf(m_Form->videoTab), true);
}

void TestMediaPages::cleanup()
{
    // The widget goes first; m_Form, which points into it, is cleared with it.
    m_Widget.reset();
    m_Form = nullptr;
}

QString TestMediaPages::writeWave(const QString& name)
{
    // A short silent WAVE file, all samples zero, written by the test support helper.
    return TestSupport::writePcmWave(m_Folder.filePath(name), QByteArray(3200, '\0'));
}

QString TestMediaPages::writeList(const QByteArray& content)
{
    // Static, so each list of the run gets a new name: ring_signals_1.xml, then ring_signals_2.xml
    // and so on.
    static int serial = 0;
    const QString path = m_Folder.filePath(QStringLiteral("ring_signals_%1.xml").arg(++serial));
    QFile file(path);
    // An empty path is returned when the file cannot be opened.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// ---------------------------------------------------------------------------

void TestMediaPages::ringerModelRows_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("display");
    QTest::addColumn<QStringList>("values");

    // Every list made from a file begins with two rows whose display text is empty; their UserRole
    // holds "Select other..." and "Use default ring signal".
    const QStringList lead{QString(), QString()};
    const QStringList leadValues{"Select other...", "Use default ring signal"};
    // A null QByteArray marks the missing file. QByteArray("") is empty but not null, so that row
    // writes an empty file.
    QTest::newRow("missing file") << QByteArray() << lead << leadValues;
    QTest::newRow("empty file") << QByteArray("") << lead << leadValues;
    QTest::newRow("damaged XML") << QByteArray("<ringsignals><ringer file=\":/a.wav\"") << lead << leadValues;
    QTest::newRow("no root") << QByteArray("just text") << lead << leadValues;
    QTest::newRow("two ringers") << QByteArray(
        "<r><ringer file=\":/a.wav\" description=\"A\"/><ringer file=\":/b.wav\" description=\"B\"/></r>")
                                 << lead + QStringList{"A", "B"} << leadValues + QStringList{":/a.wav", ":/b.wav"};
    // A ringer without attributes still gives a row, with empty text and an empty value.
    QTest::newRow("ringer without attributes")
        << QByteArray("<r><ringer/></r>") << lead + QStringList{QString()} << leadValues + QStringList{QString()};
    // Elements other than ringer give no rows and leave no empty rows in their place.
    QTest::newRow("other elements skipped without gaps")
        << QByteArray("<r><x/><ringer file=\"1\"/><note/><ringer file=\"2\"/><y/></r>")
        << lead + QStringList{QString(), QString()} << leadValues + QStringList{"1", "2"};
    // The XML reader decodes the &lt; entities, and the description is kept as the text
    // <b>bold</b>.
    QTest::newRow("markup in the description unchanged")
        << QByteArray("<r><ringer file=\"f\" description=\"&lt;b&gt;bold&lt;/b&gt;\"/></r>")
        << lead + QStringList{"<b>bold</b>"} << leadValues + QStringList{"f"};
    QByteArray many("<r>");
    for (int i = 0; i < 10000; ++i)
        many += "<ringer file=\":/x.wav\" description=\"x\"/>";
    many += "</r>";
    // A list of 10,000 ring signals offers the first 200.
    QStringList manyDisplay = lead;
    QStringList manyValues = leadValues;
    for (int i = 0; i < 200; ++i) {
        manyDisplay << "x";
        manyValues << ":/x.wav";
    }
    QTest::newRow("10,000 ringers") << many << manyDisplay << manyValues;
}

void TestMediaPages::ringerModelRows()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, display);
    QFETCH(QStringList, values);
    // isNull() tells the missing-file row apart; that row gets a path that is never written.
    const QString path = content.isNull() ? m_Folder.filePath(QStringLiteral("missing.xml")) : writeList(content);
    Models::RingerModel model(path, nullptr);
    // The tester checks the model's consistency while it lives and reports failures through
    // QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Two lead rows plus one per ringer offered: 4 for "two ringers", 202 for the 10,000.
    QCOMPARE(model.rowCount(), display.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        QCOMPARE(model.data(model.index(row, 0), Qt::DisplayRole).toString(), display.at(row));
        QCOMPARE(model.data(model.index(row, 0), Qt::UserRole).toString(), values.at(row));
    }
}

void TestMediaPages::ringerModelRoles()
{
    // The theme's own list, built into the program.
    Models::RingerModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Row 0 is the "Select other..." lead row with empty display text; row 2 holds the first sound
    // file of the built-in list.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.data(model.index(0, 0), Qt::UserRole), QVariant(QStringLiteral("Select other...")));
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole), QVariant(QString()));
    QCOMPARE(model.data(model.index(2, 0), Qt::UserRole), QVariant(QStringLiteral(":/sounds/ring_classic.wav")));
    // No tooltip is given, row 4 lies past the end, and an invalid index gives nothing: all three
    // come back as invalid QVariants.
    QVERIFY(!model.data(model.index(2, 0), Qt::ToolTipRole).isValid());
    QVERIFY(!model.data(model.index(4, 0), Qt::DisplayRole).isValid());
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
    // roleNames() gives no name for UserRole.
    QVERIFY(model.roleNames().value(Qt::UserRole).isEmpty());
}

// ---------------------------------------------------------------------------

void TestMediaPages::meterLengths_data()
{
    QTest::addColumn<long>("limit");
    QTest::addColumn<long>("level");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("yellow");
    QTest::addColumn<int>("red");
    // A meter of 100 pixels.
    QTest::newRow("0.8 of full scale") << 100L << 80L << 70 << 10 << 0;
    QTest::newRow("half") << 100L << 50L << 50 << 0 << 0;
    // Exactly 0.7 is all green; yellow starts only above it.
    QTest::newRow("0.7 exactly") << 100L << 70L << 70 << 0 << 0;
    // 100 × (0.95 − 0.9) is just under 5 in floating point: truncated, 4.
    QTest::newRow("0.95") << 100L << 95L << 70 << 20 << 4;
    // 1.0 − 0.9 is just under 0.1 in floating point: 9 red pixels.
    QTest::newRow("full scale") << 100L << 100L << 70 << 20 << 9;
    QTest::newRow("silence") << 100L << 0L << 0 << 0 << 0;
    // 16384 of 32768 is exactly 0.5: 50 green pixels.
    QTest::newRow("microphone full scale, half") << 32768L << 16384L << 50 << 0 << 0;
    // A limit of 0 or below draws nothing but keeps the level. A limit of 100 given later must
    // then show 70 green and 10 yellow from the stored 80.
    QTest::newRow("limit 0: stored, not shown") << 0L << 80L << 0 << 0 << 0;
    QTest::newRow("negative limit: not shown") << -5L << 80L << 0 << 0 << 0;
}

void TestMediaPages::meterLengths()
{
    QFETCH(long, limit);
    QFETCH(long, level);
    Widgets::LevelIndicatorWidget meter;
    meter.resize(100, 10);
    // Limit before level. level() returns the raw value given, not a share of the limit.
    meter.onSignalLimitAbsChanged(limit);
    meter.onSignalLevelAbsChanged(level);
    QCOMPARE(meter.level(), level);
    QTEST(meter.greenLength(), "green");
    QTEST(meter.yellowLength(), "yellow");
    QTEST(meter.redLength(), "red");
    // A limit given later shows the stored level.
    if (limit <= 0) {
        meter.onSignalLimitAbsChanged(100);
        QCOMPARE(meter.greenLength(), 70);
        QCOMPARE(meter.yellowLength(), 10);
    }
}

void TestMediaPages::meterPaintsBlocksEveryFivePixels()
{
    Widgets::LevelIndicatorWidget meter;
    meter.resize(100, 10);
    // A white background, so the gaps between blocks read as white.
    meter.setAutoFillBackground(true);
    meter.setPalette(QPalette(Qt::white));
    // 0.8 of the 100 pixels, as in the first row of meterLengths: green up to 70, yellow up to 80.
    meter.onSignalLevelNormChanged(0.8);
    const QImage image = meter.grab().toImage();
    // Blocks start every five pixels: pixels 0 to 2 are coloured over the whole height, 3 and 4
    // are the gap.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::darkGreen));
    QCOMPARE(image.pixelColor(2, 9), QColor(Qt::darkGreen));
    QCOMPARE(image.pixelColor(3, 5), QColor(Qt::white));
    QCOMPARE(image.pixelColor(4, 5), QColor(Qt::white));
    // 65 starts the last green block and 70 the first yellow one. 77 is the last coloured pixel of
    // the block at 75, 78 its gap, and 80, where the level ends, stays white.
    QCOMPARE(image.pixelColor(65, 5), QColor(Qt::darkGreen));
    QCOMPARE(image.pixelColor(70, 5), QColor(Qt::yellow));
    QCOMPARE(image.pixelColor(77, 5), QColor(Qt::yellow));
    QCOMPARE(image.pixelColor(78, 5), QColor(Qt::white));
    QCOMPARE(image.pixelColor(80, 5), QColor(Qt::white));
}

// ---------------------------------------------------------------------------

void TestMediaPages::storedDevicesSelected_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("choose"); // row the user picks, -1 none
    QTest::addColumn<QByteArray>("saved");

    // The stored id matches a device, and the box shows that device's name.
    QTest::newRow("stored device present") << QByteArray("headset") << "Headset" << -1 << QByteArray("headset");
    QTest::newRow("nothing stored") << QByteArray() << "Use Default" << -1 << QByteArray();
    // The stored device is unplugged: "Use Default" shows, the device stays
    // stored.
    QTest::newRow("stored device unplugged")
        << QByteArray("usb-headset") << "Use Default" << -1 << QByteArray("usb-headset");
    // Row 0 is "Use Default": picking it clears the stored device, which then reads back empty.
    QTest::newRow("unplugged, the user picks Use Default")
        << QByteArray("usb-headset") << "Use Default" << 0 << QByteArray();
    // Row 1 is Speakers in both boxes, so "speakers" is stored.
    QTest::newRow("unplugged, the user picks another")
        << QByteArray("usb-headset") << "Use Default" << 1 << QByteArray("speakers");
    // "headset\n" differs from "headset" by its newline, so no device matches and the value stays
    // as stored.
    QTest::newRow("control characters never match")
        << QByteArray("headset\n") << "Use Default" << -1 << QByteArray("headset\n");
}

void TestMediaPages::storedDevicesSelected()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, choose);
    // The same value under all three keys, one per box.
    setUser("settings/audio/duringacalldevice", stored);
    setUser("settings/audio/recordingdevice", stored);
    setUser("settings/audio/withoutacalldevice", stored);
    // The test fills the engine itself: setDevices takes the outputs first, then the inputs, each
    // as an id and a name.
    IMediaHandlerAudio audio;
    audio.setDevices({{"speakers", "Speakers"}, {"headset", "Headset"}},
                     {{"mic", "Microphone"}, {"headset", "Headset"}});
    Preferences::AudioHandler handler(m_Form, &audio, m_Widget.get());
    // Each box leads with a row of its own: "Use Default" for playback, "Use Output Device" for
    // ringing, followed by the outputs in the engine's order.
    QCOMPARE(itemTexts(m_Form->playbackSelect), (QStringList{"Use Default", "Speakers", "Headset"}));
    QCOMPARE(itemTexts(m_Form->ringDeviceSelect), (QStringList{"Use Output Device", "Speakers", "Headset"}));
    QFETCH(QString, shown);
    QCOMPARE(m_Form->playbackSelect->currentText(), shown);
    QCOMPARE(m_Form->ringDeviceSelect->currentText(), shown == "Use Default" ? "Use Output Device" : shown);
    // setCurrentIndex alone emits no activated, so the signal is emitted by hand as a user's pick
    // would emit it.
    if (choose >= 0) {
        for (QComboBox* box : {m_Form->playbackSelect, m_Form->ringDeviceSelect}) {
            box->setCurrentIndex(choose);
            emit box->activated(choose);
        }
    }
    emit m_Widget->saveSettings();
    // Only the keys of the two boxes picked from are compared; the recording box was left alone.
    QTEST(userValue("settings/audio/duringacalldevice").toByteArray(), "saved");
    QTEST(userValue("settings/audio/withoutacalldevice").toByteArray(), "saved");
}

// The two devices both named "USB Audio" get their ids added in brackets, while "HDMI", unique,
// stays bare. Each row's data holds its id, so row 2 maps back to "usb-2".
void TestMediaPages::duplicateDeviceNamesToldApart()
{
    IMediaHandlerAudio audio;
    audio.setDevices({{"usb-1", "USB Audio"}, {"usb-2", "USB Audio"}, {"hdmi", "HDMI"}}, {});
    Preferences::AudioHandler handler(m_Form, &audio, m_Widget.get());
    QCOMPARE(itemTexts(m_Form->playbackSelect),
             (QStringList{"Use Default", "USB Audio (usb-1)", "USB Audio (usb-2)", "HDMI"}));
    QCOMPARE(m_Form->playbackSelect->itemData(2).toByteArray(), QByteArray("usb-2"));
}

// Test switches the engine's input to the chosen device and starts measuring. A second click ends
// both, puts back the input the engine had, here "mic", and empties the meter.
void TestMediaPages::testTwiceRestoresTheInputDevice()
{
    IMediaHandlerAudio audio;
    audio.setDevices({}, {{"mic", "Microphone"}, {"headset", "Headset"}});
    audio.setInputDevice("mic");
    Preferences::AudioHandler handler(m_Form, &audio, m_Widget.get());
    // Row 2 of Use Default, Microphone, Headset is the headset; Test takes the box's current row
    // without an activated signal.
    m_Form->recordingSelect->setCurrentIndex(2);
    QTest::mouseClick(m_Form->TestMicrophone, Qt::LeftButton);
    QVERIFY(handler.isTesting());
    QCOMPARE(audio.inputDevice(), QByteArray("headset"));
    QVERIFY(audio.isMeasuringLevel());
    QTest::mouseClick(m_Form->TestMicrophone, Qt::LeftButton);
    QVERIFY(!handler.isTesting());
    QCOMPARE(audio.inputDevice(), QByteArray("mic"));
    QVERIFY(!audio.isMeasuringLevel());
    QCOMPARE(m_Form->levelMicrophone->greenLength(), 0);
}

// setPickedUpLevel gives a percentage of the 32768 limit the meter gets at Test: 50 gives 16384.
void TestMediaPages::testShowsTheMicrophoneLevel()
{
    IMediaHandlerAudio audio;
    audio.setDevices({}, {{"mic", "Microphone"}});
    Preferences::AudioHandler handler(m_Form, &audio, m_Widget.get());
    m_Form->levelMicrophone->resize(100, 10);
    audio.setPickedUpLevel(50);
    QTest::mouseClick(m_Form->TestMicrophone, Qt::LeftButton);
    QCOMPARE(m_Form->levelMicrophone->limit(), 32768L);
    // The level reaches the meter from the handler's timer, so the comparison waits for it.
    QTRY_COMPARE(m_Form->levelMicrophone->level(), 16384L);
    QCOMPARE(m_Form->levelMicrophone->greenLength(), 50);
    // 80 % is 26214 of 32768 (just under 0.8): 70 green, 9 yellow pixels.
    audio.setPickedUpLevel(80);
    QTRY_COMPARE(m_Form->levelMicrophone->level(), 26214L);
    QCOMPARE(m_Form->levelMicrophone->greenLength(), 70);
    QCOMPARE(m_Form->levelMicrophone->yellowLength(), 9);
    QTest::mouseClick(m_Form->TestMicrophone, Qt::LeftButton);
    // Ending the test sets the meter's level back to 0.
    QCOMPARE(m_Form->levelMicrophone->level(), 0L);
    QCOMPARE(m_Form->levelMicrophone->yellowLength(), 0);
}

// OK during a test ends the test first: the engine's input goes back to "mic", while the picked
// "headset" is what gets stored.
void TestMediaPages::saveDuringTestStopsItFirst()
{
    IMediaHandlerAudio audio;
    audio.setDevices({}, {{"mic", "Microphone"}, {"headset", "Headset"}});
    audio.setInputDevice("mic");
    Preferences::AudioHandler handler(m_Form, &audio, m_Widget.get());
    m_Form->recordingSelect->setCurrentIndex(2);
    emit m_Form->recordingSelect->activated(2);
    QTest::mouseClick(m_Form->TestMicrophone, Qt::LeftButton);
    QVERIFY(handler.isTesting());
    emit m_Widget->saveSettings();
    QVERIFY(!handler.isTesting());
    QVERIFY(!audio.isMeasuringLevel());
    QCOMPARE(audio.inputDevice(), QByteArray("mic"));
    QCOMPARE(userValue("settings/audio/recordingdevice").toByteArray(), QByteArray("headset"));
}

// Devices added to or removed from the engine refill the boxes at once. enableSave is watched to
// show that the page reports a change.
void TestMediaPages::deviceChangesRefillTheLists()
{
    IMediaHandlerAudio audio;
    audio.setDevices({{"speakers", "Speakers"}}, {{"mic", "Microphone"}});
    Preferences::AudioHandler handler(m_Form, &audio, m_Widget.get());
    QSignalSpy saves(m_Widget.get(), &Widgets::PreferencesWidget::enableSave);
    audio.addDevice(false, {"headset", "Headset"});
    QCOMPARE(itemTexts(m_Form->playbackSelect), (QStringList{"Use Default", "Speakers", "Headset"}));
    QCOMPARE(itemTexts(m_Form->ringDeviceSelect), (QStringList{"Use Output Device", "Speakers", "Headset"}));
    audio.addDevice(true, {"headset-mic", "Headset Microphone"});
    QCOMPARE(itemTexts(m_Form->recordingSelect), (QStringList{"Use Default", "Microphone", "Headset Microphone"}));
    // The user's choice survives a refill.
    m_Form->playbackSelect->setCurrentIndex(2);
    emit m_Form->playbackSelect->activated(2);
    // With "speakers" gone, "Headset" moves from row 2 to row 1 and stays the current one.
    audio.removeDevice(false, "speakers");
    QCOMPARE(itemTexts(m_Form->playbackSelect), (QStringList{"Use Default", "Headset"}));
    QCOMPARE(m_Form->playbackSelect->currentText(), QStringLiteral("Headset"));
    QVERIFY(!saves.isEmpty());
}

// The engine is deleted while a test runs; the handler must stop testing and stop its timer.
void TestMediaPages::audioHandlerDestroyedDuringTest()
{
    // On the heap, so it can be deleted while the handler still lives.
    auto* audio = new IMediaHandlerAudio;
    audio->setDevices({}, {{"mic", "Microphone"}});
    Preferences::AudioHandler handler(m_Form, audio, m_Widget.get());
    QTest::mouseClick(m_Form->TestMicrophone, Qt::LeftButton);
    QVERIFY(handler.isTesting());
    // The handler's first QTimer child, active while the test runs.
    auto* timer = handler.findChild<QTimer*>();
    QVERIFY(timer && timer->isActive());
    delete audio;
    QVERIFY(!handler.isTesting());
    QVERIFY(!timer->isActive());
    // A timeout left in the queue and a later Test read nothing.
    handler.onSignalLevelData();
    // Test clicked with the engine gone starts nothing.
    QTest::mouseClick(m_Form->TestMicrophone, Qt::LeftButton);
    QVERIFY(!handler.isTesting());
    QVERIFY(!timer->isActive());
    // OK and Cancel after the engine went run without reaching it.
    emit m_Widget->saveSettings();
    emit m_Widget->cancelSettings();
}

// The preferences widget goes while a test runs (its form's controls go
// before the page): the input device comes back, nothing else is touched.
void TestMediaPages::windowClosedDuringTest()
{
    IMediaHandlerAudio audio;
    audio.setDevices({}, {{"mic", "Microphone"}, {"headset", "Headset"}});
    audio.setInputDevice("mic");
    // QPointer watches the handler, whose parent is the widget, so its deletion with the widget
    // shows as null.
    QPointer<Preferences::AudioHandler> handler = new Preferences::AudioHandler(m_Form, &audio, m_Widget.get());
    m_Form->recordingSelect->setCurrentIndex(2);
    QTest::mouseClick(m_Form->TestMicrophone, Qt::LeftButton);
    QCOMPARE(audio.inputDevice(), QByteArray("headset"));
    // Destroying the widget takes the handler with it, and on the way the engine gets "mic" back
    // and stops measuring.
    m_Widget.reset();
    m_Form = nullptr;
    QVERIFY(handler.isNull());
    QCOMPARE(audio.inputDevice(), QByteArray("mic"));
    QVERIFY(!audio.isMeasuringLevel());
}

void TestMediaPages::gainControlSaved_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("shownChecked");
    QTest::addColumn<bool>("check");
    QTest::addColumn<int>("saved");
    // An absent key shows checked. The saved value is read with a default of 1, so an untouched
    // absent key still counts as on.
    QTest::newRow("absent, left on") << QVariant() << true << true << 1;
    QTest::newRow("absent, switched off") << QVariant() << true << false << 0;
    // Any stored value but 0 shows checked. 2 is kept while the box stays on, -3 is written as 1,
    // and 0 switched on is written as 1.
    QTest::newRow("2 stays 2 while on") << QVariant(2) << true << true << 2;
    QTest::newRow("0 switched on") << QVariant(0) << false << true << 1;
    QTest::newRow("negative switched on") << QVariant(-3) << true << true << 1;
    QTest::newRow("0 left off") << QVariant(0) << false << false << 0;
}

void TestMediaPages::gainControlSaved()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, check);
    if (stored.isValid())
        Vyx::Settings(Vyx::Settings::Application).setValue(QStringLiteral("audioprocessing/agc_mode"), stored);
    IMediaHandlerAudio audio;
    Preferences::AudioHandler handler(m_Form, &audio, m_Widget.get());
    QTEST(m_Form->automaticGainControl->isChecked(), "shownChecked");
    m_Form->automaticGainControl->setChecked(check);
    emit m_Widget->saveSettings();
    QTEST(Vyx::Settings(Vyx::Settings::Application).value(QStringLiteral("audioprocessing/agc_mode"), 1).toInt(),
          "saved");
}

// ---------------------------------------------------------------------------

void TestMediaPages::cameraSizes_data()
{
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("checked");
    // Levels 12, 20, 30 and 31 give Small, Medium, Large and HD; the selected level 20 is checked.
    QTest::newRow("four sizes, Medium chosen")
        << QList<int>{12, 20, 30, 31} << 20 << QStringList{"Small", "Medium", "Large", "HD"} << 20;
    // With no level selected (-1), the last size, 31, is checked.
    QTest::newRow("no choice yet: the last")
        << QList<int>{12, 20, 30, 31} << -1 << QStringList{"Small", "Medium", "Large", "HD"} << 31;
    // Level 13 has no name: its button shows empty text but is still offered and checked.
    QTest::newRow("a level without name") << QList<int>{13, 30} << 13 << QStringList{QString(), "Large"} << 13;
    // -1 and 99 give no button; only 12 is offered.
    QTest::newRow("negative and 99 left out") << QList<int>{-1, 99, 12} << 12 << QStringList{"Small"} << 12;
    // No levels: no buttons, checked stays -1 and the size box is hidden.
    QTest::newRow("no levels") << QList<int>{} << -1 << QStringList{} << -1;
}

void TestMediaPages::cameraSizes()
{
    QFETCH(QList<int>, levels);
    QFETCH(int, selected);
    IMediaHandlerVideo video;
    video.addCamera("cam", QStringLiteral("Camera"));
    video.camera("cam").setProfileLevels(levels);
    video.camera("cam").setSelectedProfileLevel(selected);
    Preferences::VideoHandler handler(m_Form, &video, m_Widget.get());
    QCOMPARE(itemTexts(m_Form->videoCaptureSelect), QStringList{"Camera"});
    QStringList texts;
    int checked = -1;
    // The buttons are read back from the box; each carries its level in the "profileLevel"
    // property.
    const QList<QRadioButton*> buttons = m_Form->videoSizeBox->findChildren<QRadioButton*>();
    for (QRadioButton* button : buttons) {
        texts << button->text();
        if (button->isChecked())
            checked = button->property("profileLevel").toInt();
    }
    QTEST(texts, "texts");
    QTEST(checked, "checked");
    QCOMPARE(m_Form->videoSizeBox->isHidden(), levels.isEmpty() || texts.isEmpty());
    emit m_Widget->saveSettings();
    // The checked level is saved, or -1 when there are no buttons, as the "no levels" row expects.
    QTEST(userValue("settings/video/captureresolution").toInt(), "checked");
    // The only camera is saved as the capture device although none was stored.
    QCOMPARE(userValue("settings/video/capturedevice").toByteArray(), QByteArray("cam"));
}

// Only "cam", the camera shown first in the box, gets the new level; "old" keeps its 12.
void TestMediaPages::sizeSavedForTheChosenCameraOnly()
{
    IMediaHandlerVideo video;
    video.addCamera("cam", QStringLiteral("Camera"));
    video.addCamera("old", QStringLiteral("Old Camera"));
    video.camera("cam").setProfileLevels({12, 20, 30, 31});
    video.camera("old").setProfileLevels({12});
    video.camera("old").setSelectedProfileLevel(12);
    Preferences::VideoHandler handler(m_Form, &video, m_Widget.get());
    // The buttons are named "videoSize" followed by their level.
    m_Form->videoSizeBox->findChild<QRadioButton*>(QStringLiteral("videoSize31"))->setChecked(true);
    emit m_Widget->saveSettings();
    QCOMPARE(video.camera("cam").selectedProfileLevel(), 31);
    QCOMPARE(video.camera("old").selectedProfileLevel(), 12);
    QCOMPARE(userValue("settings/video/captureresolution").toInt(), 31);
}

// A stored camera that is not plugged in: the first camera shows, yet OK keeps the stored id and
// size.
void TestMediaPages::unpluggedStoredCameraStaysStored()
{
    setUser("settings/video/capturedevice", QByteArray("desk-cam"));
    setUser("settings/video/captureresolution", 30);
    IMediaHandlerVideo video;
    video.addCamera("cam", QStringLiteral("Camera"));
    Preferences::VideoHandler handler(m_Form, &video, m_Widget.get());
    QCOMPARE(m_Form->videoCaptureSelect->currentText(), QStringLiteral("Camera"));
    emit m_Widget->saveSettings();
    QCOMPARE(userValue("settings/video/capturedevice").toByteArray(), QByteArray("desk-cam"));
    QCOMPARE(userValue("settings/video/captureresolution").toInt(), 30);
    // Plugged in again, it is the one shown.
    video.addCamera("desk-cam", QStringLiteral("Desk Camera"));
    QCOMPARE(m_Form->videoCaptureSelect->currentText(), QStringLiteral("Desk Camera"));
}

void TestMediaPages::anotherCameraPluggedKeepsTheChoice()
{
    // The camera the user picked stays picked when another appears.
    IMediaHandlerVideo video;
    video.addCamera("cam", QStringLiteral("Camera"));
    video.addCamera("usb", QStringLiteral("USB Camera"));
    Preferences::VideoHandler handler(m_Form, &video, m_Widget.get());
    m_Form->videoCaptureSelect->setCurrentIndex(1);
    emit m_Form->videoCaptureSelect->activated(1);
    video.addCamera("desk", QStringLiteral("Desk Camera"));
    QCOMPARE(itemTexts(m_Form->videoCaptureSelect), (QStringList{"Camera", "USB Camera", "Desk Camera"}));
    QCOMPARE(m_Form->videoCaptureSelect->currentText(), QStringLiteral("USB Camera"));
    // The chosen camera unplugged: the first one shows.
    video.removeCamera("usb");
    QCOMPARE(m_Form->videoCaptureSelect->currentText(), QStringLiteral("Camera"));
}

// ---------------------------------------------------------------------------

void TestMediaPages::ringSignalRows_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("enabled");

    // Classic is marked default, so with nothing saved row 1, right after "Select other...", is
    // current.
    const QByteArray two("<r><ringer file=\":/sounds/ring_classic.wav\" description=\"Classic\" default=\"true\"/>"
                         "<ringer file=\":/sounds/ring_chime.wav\" description=\"Chime\"/></r>");
    // A placeholder that ringSignalRows replaces with the path of a wave file written there.
    const QString disk = QStringLiteral("@DISK@");
    QTest::newRow("nothing saved: the default")
        << two << QString() << QStringList{"Select other...", "Classic", "Chime"} << 1 << true;
    QTest::newRow("saved resource") << two << ":/sounds/ring_chime.wav"
                                    << QStringList{"Select other...", "Classic", "Chime"} << 2 << true;
    // "qrc:/sounds/other.wav" matches no list row and gets no row of its own, so row 0 is current.
    QTest::newRow("saved qrc:/ path is not custom")
        << two << "qrc:/sounds/other.wav" << QStringList{"Select other...", "Classic", "Chime"} << 0 << true;
    // A file on disk gets its own row right after "Select other...", shown by its path, and is
    // current.
    QTest::newRow("saved path on disk") << two << disk << QStringList{"Select other...", disk, "Classic", "Chime"} << 1
                                        << true;
    // Either default or defaultTeamTelephony marks a default; of two, the later, row 2, wins.
    // Without descriptions the rows show empty text.
    QTest::newRow("two defaults: the later")
        << QByteArray("<r><ringer file=\":/sounds/ring_classic.wav\" default=\"true\"/>"
                      "<ringer file=\":/sounds/ring_chime.wav\" defaultTeamTelephony=\"true\"/></r>")
        << QString() << QStringList{"Select other...", "", ""} << 2 << true;
    // This description shows as "Standard ring signal" whatever its capitals; with no default
    // mark, row 0 is current.
    QTest::newRow("standard ring signal in capitals")
        << QByteArray("<r><ringer file=\":/sounds/ring_classic.wav\" description=\"STANDARD Ring Signal\"/></r>")
        << QString() << QStringList{"Select other...", "Standard ring signal"} << 0 << true;
    QTest::newRow("markup in a description is text")
        << QByteArray("<r><ringer file=\":/sounds/ring_classic.wav\" description=\"&lt;b&gt;x&lt;/b&gt;\"/></r>")
        << QString() << QStringList{"Select other...", "<b>x</b>"} << 0 << true;
    // A damaged list leaves only "Select other..." and disables the group; so does a list without
    // ringers.
    QTest::newRow("damaged list: group disabled")
        << QByteArray("<r><ringer") << QString() << QStringList{"Select other..."} << 0 << false;
    QTest::newRow("no ringer: group disabled")
        << QByteArray("<r><other/></r>") << QString() << QStringList{"Select other..."} << 0 << false;
}

void TestMediaPages::ringSignalRows()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, saved);
    QFETCH(QStringList, rows);
    const QString disk = writeWave(QStringLiteral("mine.wav"));
    if (saved == QLatin1String("@DISK@"))
        saved = disk;
    rows.replaceInStrings(QStringLiteral("@DISK@"), disk);
    setUser("settings/sounds/defaultRinger", saved);
    Preferences::SoundsHandler::setRingSignalsFileForTests(writeList(list));
    // The call controller is built by the test and given to the handler.
    Vyx::MediaEngine::CallControllerBase calls;
    Preferences::SoundsHandler handler(m_Form, &calls, false, m_Widget.get());
    QCOMPARE(itemTexts(m_Form->ringSignalSelect), rows);
    QTEST(m_Form->ringSignalSelect->currentIndex(), "current");
    QTEST(m_Form->ringSignalBox->isEnabled(), "enabled");
}

void TestMediaPages::ringSignalFilesChecked_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("device") << "device";
    QTest::newRow("1 GB") << "huge";
    QTest::newRow("missing") << "missing";
    QTest::newRow("not WAVE") << "text";
}

// Files of the list that are no regular WAVE files are not offered.
void TestMediaPages::ringSignalFilesChecked()
{
    QFETCH(QString, kind);
    QString path = m_Folder.filePath(QStringLiteral("ring-") + kind);
    // A file left by an earlier run is removed, since mkfifo fails on a path that already exists.
    QFile::remove(path);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        // A named pipe; mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        // /dev/zero, a character device.
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("huge")) {
        path = writeWave(QStringLiteral("huge.wav"));
        QFile file(path);
        // A hole: 1 GB on paper, no disk used.
        QVERIFY(file.resize(qint64(1024) * 1024 * 1024));
    } else if (kind == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF but not a sound");
    }
    // "missing" makes nothing, so the list names a path that does not exist. The bad entry comes
    // first, Chime second.
    const QByteArray list
        = "<r><ringer file=\"" + path.toUtf8()
          + "\" description=\"Bad\"/><ringer file=\":/sounds/ring_chime.wav\" description=\"Chime\"/></r>";
    Preferences::SoundsHandler::setRingSignalsFileForTests(writeList(list));
    Vyx::MediaEngine::CallControllerBase calls;
    Preferences::SoundsHandler handler(m_Form, &calls, false, m_Widget.get());
    // Only Chime is offered: the bad entry is left out rather than shown as a row.
    QCOMPARE(itemTexts(m_Form->ringSignalSelect), (QStringList{"Select other...", "Chime"}));
    // The 1 GB file is removed at once instead of staying in the folder for the rest of the run.
    if (kind == QLatin1String("huge"))
        QFile::remove(path);
}

// Row 0, "Select other...", opens the file chooser as a child of the box named "fileChooser".
// qWaitFor polls until it is visible and null is returned once its timeout passes.
QFileDialog* TestMediaPages::openChooser(QComboBox* box)
{
    box->setCurrentIndex(0);
    QFileDialog* chooser = nullptr;
    const auto found = [&] {
        chooser = box->findChild<QFileDialog*>(QStringLiteral("fileChooser"));
        return chooser && chooser->isVisible();
    };
    if (!QTest::qWaitFor(found))
        return nullptr;
    return chooser;
}

void TestMediaPages::customFileKeepsTheThemeRows()
{
    Vyx::MediaEngine::CallControllerBase calls;
    Preferences::SoundsHandler handler(m_Form, &calls, false, m_Widget.get());
    // With no list set by the test, the built-in list gives Classic and Chime.
    QCOMPARE(itemTexts(m_Form->ringSignalSelect), (QStringList{"Select other...", "Classic", "Chime"}));
    // The theme marks the chime for team members' lines: either mark counts,
    // the later wins.
    QCOMPARE(m_Form->ringSignalSelect->currentIndex(), 2);
    QFileDialog* chooser = openChooser(m_Form->ringSignalSelect);
    QVERIFY(chooser);
    // The box shows the remembered row while the chooser is open.
    QCOMPARE(m_Form->ringSignalSelect->currentIndex(), 2);
    QCOMPARE(chooser->windowTitle(), QStringLiteral("Open Sound File"));
    const QString mine = writeWave(QStringLiteral("custom.wav"));
    chooser->selectFile(mine);
    // accept is invoked through the meta-object as pressing Open would be; the box changes later,
    // hence the QTRY.
    QMetaObject::invokeMethod(chooser, "accept");
    QTRY_COMPARE(m_Form->ringSignalSelect->currentText(), mine);
    // The custom file goes in at row 1, and the theme's rows move down by one.
    QCOMPARE(itemTexts(m_Form->ringSignalSelect), (QStringList{"Select other...", mine, "Classic", "Chime"}));
    // A theme row's data is a list whose second entry is its file, so the Classic row, now at 2,
    // still holds its path.
    QCOMPARE(m_Form->ringSignalSelect->itemData(2).toList().value(1).toString(),
             QStringLiteral(":/sounds/ring_classic.wav"));
    emit m_Widget->saveSettings();
    // OK stores the custom file's path as the default ringer.
    QCOMPARE(userValue("settings/sounds/defaultRinger").toString(), mine);

    // A second custom file replaces the first; the theme's rows stay.
    chooser = openChooser(m_Form->ringSignalSelect);
    QVERIFY(chooser);
    const QString other = writeWave(QStringLiteral("other.wav"));
    chooser->selectFile(other);
    QMetaObject::invokeMethod(chooser, "accept");
    QTRY_COMPARE(m_Form->ringSignalSelect->currentText(), other);
    QCOMPARE(itemTexts(m_Form->ringSignalSelect), (QStringList{"Select other...", other, "Classic", "Chime"}));
}

void TestMediaPages::chooserCancelledKeepsTheRow()
{
    // Chime is saved, so row 2 is current when the chooser opens.
    setUser("settings/sounds/defaultRinger", QStringLiteral(":/sounds/ring_chime.wav"));
    Vyx::MediaEngine::CallControllerBase calls;
    Preferences::SoundsHandler handler(m_Form, &calls, false, m_Widget.get());
    QSignalSpy saves(m_Widget.get(), &Widgets::PreferencesWidget::enableSave);
    QFileDialog* chooser = openChooser(m_Form->ringSignalSelect);
    QVERIFY(chooser);
    // The QPointer becomes null once the rejected chooser is deleted; QTRY waits for that.
    QPointer<QFileDialog> guard(chooser);
    chooser->reject();
    QTRY_VERIFY(!guard);
    // After the cancel, Chime is still current, no row was added and the page never reported a
    // change.
    QCOMPARE(m_Form->ringSignalSelect->currentIndex(), 2);
    QCOMPARE(m_Form->ringSignalSelect->count(), 3);
    QVERIFY(saves.isEmpty());
    // And it opens again.
    QVERIFY(openChooser(m_Form->ringSignalSelect));
}

void TestMediaPages::chosenFileRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not WAVE") << "text";
    QTest::newRow("huge") << "huge";
    QTest::newRow("missing") << "missing";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
}

void TestMediaPages::chosenFileRefused()
{
    QFETCH(QString, kind);
    // The .wav suffix means only the contents and the file's kind can refuse it.
    QString path = m_Folder.filePath(QStringLiteral("chosen-") + kind + QStringLiteral(".wav"));
    QFile::remove(path);
    if (kind == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text");
    } else if (kind == QLatin1String("huge")) {
        path = writeWave(QStringLiteral("chosen-huge.wav"));
        QFile file(path);
        QVERIFY(file.resize(qint64(1024) * 1024 * 1024));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    }
    Vyx::MediaEngine::CallControllerBase calls;
    Preferences::SoundsHandler handler(m_Form, &calls, false, m_Widget.get());
    QFileDialog* chooser = openChooser(m_Form->ringSignalSelect);
    QVERIFY(chooser);
    // The chooser's answer as it would come for a file that went meanwhile.
    QMetaObject::invokeMethod(chooser, "fileSelected", Q_ARG(QString, path));
    QMessageBox* message = nullptr;
    // The refusal comes as a message box named "refusedSoundFile" under the widget's window, and
    // its text names the path.
    QTRY_VERIFY((message = m_Widget->window()->findChild<QMessageBox*>(QStringLiteral("refusedSoundFile"))));
    QVERIFY(message->text().contains(path));
    // Nothing was inserted, Chime stays current, and OK keeps storing it.
    QCOMPARE(itemTexts(m_Form->ringSignalSelect), (QStringList{"Select other...", "Classic", "Chime"}));
    QCOMPARE(m_Form->ringSignalSelect->currentIndex(), 2);
    emit m_Widget->saveSettings();
    QCOMPARE(userValue("settings/sounds/defaultRinger").toString(), QStringLiteral(":/sounds/ring_chime.wav"));
    if (kind == QLatin1String("huge") || kind == QLatin1String("fifo"))
        QFile::remove(path);
}

// The chooser accepts, but the widget and its handler are gone before the answer arrives; nothing
// may be stored.
void TestMediaPages::chooserAnswerAfterThePageWentIsDropped()
{
    Vyx::MediaEngine::CallControllerBase calls;
    QPointer<Preferences::SoundsHandler> handler
        = new Preferences::SoundsHandler(m_Form, &calls, false, m_Widget.get());
    QFileDialog* chooser = openChooser(m_Form->ringSignalSelect);
    QVERIFY(chooser);
    QPointer<QFileDialog> guard(chooser);
    const QString mine = writeWave(QStringLiteral("late.wav"));
    chooser->selectFile(mine);
    QMetaObject::invokeMethod(chooser, "accept");
    // The window closes (sign-out) before the queued answer arrives.
    m_Widget.reset();
    QVERIFY(!handler);
    QTRY_VERIFY(!guard);
    // Runs the queued events, where the answer would arrive, before the setting is read.
    QCoreApplication::processEvents();
    // Still unset: an absent key reads as an empty string.
    QCOMPARE(userValue("settings/sounds/defaultRinger").toString(), QString());
}

// Both pages share the engine of calls; the sounds page previews on the ringing device chosen on
// the audio page.
void TestMediaPages::previewOverridesTheRingDeviceUntilCancel()
{
    Vyx::MediaEngine::CallControllerBase calls;
    IMediaHandlerAudio* engine = calls.GetMediaHandlerAudio();
    engine->setDevices({{"speakers", "Speakers"}, {"headset", "Headset"}}, {});
    engine->setRingDevice("speakers");
    Preferences::AudioHandler audioPage(m_Form, engine, m_Widget.get());
    Preferences::SoundsHandler handler(m_Form, &calls, false, m_Widget.get());
    // Row 2 of the ringing box is Headset; the preview reads the current row without an activated
    // signal.
    m_Form->ringDeviceSelect->setCurrentIndex(2);
    QTest::mouseClick(m_Form->previewRingSignal, Qt::LeftButton);
    QCOMPARE(engine->ringDevice(), QByteArray("headset"));
    // A preview player runs while the engine rings on the headset.
    QVERIFY(!Utils::Sounds::previewPlayers().isEmpty());
    // "Use Output Device": the output device chosen on the page.
    m_Form->ringDeviceSelect->setCurrentIndex(0);
    // Playback row 2 is Headset too, so the ringing device stays "headset".
    m_Form->playbackSelect->setCurrentIndex(2);
    QTest::mouseClick(m_Form->previewRingSignal, Qt::LeftButton);
    QCOMPARE(engine->ringDevice(), QByteArray("headset"));
    // Cancel gives the engine the ringing device it had before.
    emit m_Widget->cancelSettings();
    QCOMPARE(engine->ringDevice(), QByteArray("speakers"));
}

void TestMediaPages::messageRowHiddenButSaved()
{
    Vyx::MediaEngine::CallControllerBase calls;
    // Item 1 of the events list is the incoming-message row; with this handler it is hidden, yet
    // its check state is still saved.
    Preferences::SoundsHandler handler(m_Form, &calls, false, m_Widget.get(), false);
    QListWidgetItem* message = m_Form->soundEventsWidget->item(1);
    QVERIFY(message->isHidden());
    message->setCheckState(Qt::Unchecked);
    emit m_Widget->saveSettings();
    QCOMPARE(userValue("settings/sounds/incomingMessageEnabled").toBool(), false);
    // The call row, left untouched, saves as on.
    QCOMPARE(userValue("settings/sounds/incomingCallEnabled").toBool(), true);
}

void TestMediaPages::activeCallDisablesThePreview()
{
    Vyx::MediaEngine::CallControllerBase calls;
    Preferences::SoundsHandler handler(m_Form, &calls, false, m_Widget.get());
    QVERIFY(m_Form->previewRingSignal->isEnabled());
    // activeCalls(true) from the controller disables the preview button, and activeCalls(false)
    // enables it again.
    emit calls.activeCalls(true);
    QVERIFY(!m_Form->previewRingSignal->isEnabled());
    emit calls.activeCalls(false);
    QVERIFY(m_Form->previewRingSignal->isEnabled());
}

QTEST_MAIN(TestMediaPages)
#include "tst_media_pages.moc"
