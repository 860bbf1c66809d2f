/*
 * Fills the playback, recording and ringing device lists from the media engine's audio handler and
 * saves the chosen device identifiers and the gain control switch. Each list starts from the
 * identifier stored in user settings, and m_Touched records whether the user has picked an item
 * since then. A later refill or save uses the list's current item when it was touched, and the
 * stored identifier otherwise. The microphone test moves the handler to the selected input device
 * and polls its level on m_TestTimer. It puts the previous device back when the test is stopped,
 * cancelled, saved or destroyed. m_Audio is a QPointer, so every step checks that the handler
 * still exists.
 */
#include "Widgets/Preferences/audio_handler.h"

#include "Widgets/Preferences/preferences_widget.h"
#include "Widgets/level_indicator_widget.h"
#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/Settings.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QHash>
#include <QPushButton>
#include <QTimer>

namespace Preferences {

namespace {

// The three device identifiers are user settings; the gain control mode is an application setting.
const char* const PlaybackKey = "settings/audio/duringacalldevice";
const char* const RecordingKey = "settings/audio/recordingdevice";
const char* const RingKey = "settings/audio/withoutacalldevice";
const char* const AgcKey = "audioprocessing/agc_mode";

// An absent key gives an empty identifier, which fill() and chosen() treat as "Use Default".
QByteArray storedDevice(const char* key)
{
    return Vyx::Settings(Vyx::Settings::User).value(QLatin1String(key), QByteArray()).toByteArray();
}

} // namespace

AudioHandler::AudioHandler(Ui_preferencesForm* form, Vyx::MediaEngine::IMediaHandlerAudio* audio, QObject* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Audio(audio)
    , m_TestTimer(new QTimer(this))
{
    m_Form->voicePlaybackBox->setEnabled(true);
    m_Form->voiceRecordingBox->setEnabled(true);
    // Save, cancel and the save button are linked only when the parent is a PreferencesWidget;
    // under any other parent nothing calls saveSettings or cancelSettings.
    if (auto* widget = qobject_cast<::Widgets::PreferencesWidget*>(parent)) {
        CONNECT4(this, &AudioHandler::enableSave, widget, &::Widgets::PreferencesWidget::enableSave);
        CONNECT4(widget, &::Widgets::PreferencesWidget::saveSettings, this, &AudioHandler::saveSettings);
        CONNECT4(widget, &::Widgets::PreferencesWidget::cancelSettings, this, &AudioHandler::cancelSettings);
    }
    CONNECT4(m_Form->playbackSelect, qOverload<int>(&QComboBox::currentIndexChanged), this, &AudioHandler::changed);
    CONNECT4(m_Form->recordingSelect, qOverload<int>(&QComboBox::currentIndexChanged), this, &AudioHandler::changed);
    // activated fires only on a user's pick, not on the clear and addItem of a refill, so
    // m_Touched marks only the user's own choices.
    for (List list : {Playback, Recording, Ring})
        CONNECT4(box(list), qOverload<int>(&QComboBox::activated), this, ([this, list] { m_Touched[list] = true; }));
    if (m_Audio)
        CONNECT4(m_Audio.data(), &Vyx::MediaEngine::IMediaHandlerAudio::audioDeviceAvailabilityChanged, this,
                 &AudioHandler::onDevicesChanged);
    // With no audio handler, each list holds only its default item.
    onDevicesChanged();
    CONNECT4(m_Form->TestMicrophone, &QPushButton::clicked, this, &AudioHandler::onTestSignalLevel);
    // When the handler dies, QPointer turns m_Audio null; this slot also stops the timer so
    // polling ends.
    if (m_Audio)
        CONNECT4(m_Audio.data(), &QObject::destroyed, this, &AudioHandler::onAudioHandlerDestroyed);
}

AudioHandler::~AudioHandler()
{
    // A test running when the page closes gives the input device back. The
    // form's controls may be gone already (the widget deletes them first).
    m_TestTimer->stop();
    // The device is put back only while a test runs and the handler is alive; after
    // onAudioHandlerDestroyed, m_Testing is already false.
    if (m_Testing && m_Audio) {
        m_Audio->stopLevelMeasurement();
        m_Audio->setInputDevice(m_SavedInputDevice);
    }
}

// Every value other than Playback and Recording maps to the ringing list, Lists included.
QComboBox* AudioHandler::box(List list) const
{
    switch (list) {
    case Playback: return m_Form->playbackSelect;
    case Recording: return m_Form->recordingSelect;
    default: return m_Form->ringDeviceSelect;
    }
}

void AudioHandler::changed()
{
    emit enableSave(true);
}

void AudioHandler::fill(List list)
{
    QComboBox* select = box(list);
    const char* const key = list == Playback ? PlaybackKey : list == Recording ? RecordingKey : RingKey;
    // Through a refill, what the user chose stays chosen.
    const QByteArray wanted = m_Touched[list] ? select->currentData().toByteArray() : storedDevice(key);
    // Ringing and playback both list output devices; only Recording lists input devices.
    QList<Vyx::MediaEngine::IMediaHandlerAudio::Device> devices;
    if (m_Audio)
        devices = list == Recording ? m_Audio->inputDevices() : m_Audio->outputDevices();

    // Example: two outputs both named "Headset" are shown as "Headset (<id>)" each, while a unique
    // name is shown as it is.
    QHash<QString, int> names;
    for (const auto& device : devices)
        ++names[device.name];

    select->clear();
    // Item 0 carries no data, so its currentData() gives an empty identifier.
    select->addItem(list == Ring ? tr("Use Output Device") : tr("Use Default"));
    for (const auto& device : devices) {
        if (list == Recording)
            LOG_INFO() << "device name: " << device.name;
        // Two devices of one name are told apart by their identifiers.
        const QString text = names.value(device.name) > 1
                                 ? QStringLiteral("%1 (%2)").arg(device.name, QString::fromUtf8(device.id))
                                 : device.name;
        select->addItem(text, device.id);
    }
    // A stored device that is no longer listed gives -1 and lands on item 0, "Use Default",
    // without changing what chosen() saves.
    const int index = wanted.isEmpty() ? -1 : select->findData(wanted);
    select->setCurrentIndex(index > 0 ? index : 0);
}

void AudioHandler::onDevicesChanged()
{
    fill(Playback);
    fill(Recording);
    // Each device change resets the box to the stored mode (default on). A stored 2 reads as
    // checked.
    const QVariant agc = Vyx::Settings(Vyx::Settings::Application).value(QLatin1String(AgcKey), true);
    m_Form->automaticGainControl->setChecked(agc.toBool());
    fill(Ring);
}

QByteArray AudioHandler::chosen(List list) const
{
    QComboBox* select = box(list);
    // Item 0 picked by the user returns its empty identifier, which clears the stored device. An
    // untouched item 0 keeps the stored one.
    if (select->currentIndex() > 0 || m_Touched[list])
        return select->currentData().toByteArray();
    // "Use Default" shows because the stored device is unplugged: the
    // user's device stays stored until the user chooses otherwise.
    const char* const key = list == Playback ? PlaybackKey : list == Recording ? RecordingKey : RingKey;
    return storedDevice(key);
}

void AudioHandler::onTestSignalLevel()
{
    // The same button starts and stops the test.
    if (m_Testing) {
        stopTest();
        return;
    }
    if (!m_Audio) {
        LOG_WARNING() << "AudioHandler: no audio handler; the microphone cannot be tested";
        return;
    }
    m_Testing = true;
    // The handler's device before the test, put back by stopTest() and the destructor.
    m_SavedInputDevice = m_Audio->inputDevice();
    // The test listens on the device selected in the list, even before it is saved.
    m_Audio->setInputDevice(m_Form->recordingSelect->currentData().toByteArray());
    // Scales the meter to the handler's highest microphone level.
    m_Form->levelMicrophone->onSignalLimitAbsChanged(Vyx::MediaEngine::IMediaHandlerAudio::MaxMicrophoneLevel);
    // Not through the checked macro: a test started again is refused these
    // connections on purpose (Qt::UniqueConnection), which is no failure.
    CONNECT5(this, &AudioHandler::signalLevelAbsChanged4Microphone, m_Form->levelMicrophone,
             &Widgets::LevelIndicatorWidget::onSignalLevelAbsChanged, Qt::UniqueConnection);
    // Polled every TestInterval milliseconds (100), each tick emitting the handler's current level
    // to the meter.
    CONNECT5(m_TestTimer, &QTimer::timeout, this, &AudioHandler::onSignalLevelData, Qt::UniqueConnection);
    m_Audio->startLevelMeasurement();
    m_TestTimer->start(TestInterval);
}

void AudioHandler::onSignalLevelData()
{
    // The handler vanished during a test, so the test ends at the next tick.
    if (!m_Audio) {
        stopTest();
        return;
    }
    emit signalLevelAbsChanged4Microphone(m_Audio->microphoneLevel());
}

void AudioHandler::stopTest()
{
    m_TestTimer->stop();
    // Removing all of the timer's connections lets the next test connect timeout again. This runs
    // even when no test is active.
    m_TestTimer->disconnect();
    if (!m_Testing)
        return;
    // Zeroes the meter before m_Testing clears, so no stale level stays shown.
    m_Form->levelMicrophone->onSignalLevelAbsChanged(0);
    m_Testing = false;
    if (m_Audio) {
        m_Audio->stopLevelMeasurement();
        m_Audio->setInputDevice(m_SavedInputDevice);
    }
}

void AudioHandler::onAudioHandlerDestroyed()
{
    // The handler is gone: nothing reads it any more.
    m_TestTimer->stop();
    m_TestTimer->disconnect();
    m_Testing = false;
    // The form's meter may be gone already, so it is checked before it is zeroed.
    if (m_Form->levelMicrophone)
        m_Form->levelMicrophone->onSignalLevelAbsChanged(0);
}

void AudioHandler::cancelSettings()
{
    // Cancelling only ends a test; the lists keep their items.
    stopTest();
}

void AudioHandler::saveSettings()
{
    // The test is ended first, so the input device is put back before anything is stored.
    stopTest();
    Vyx::Settings user(Vyx::Settings::User);
    user.setValue(QLatin1String(PlaybackKey), chosen(Playback));
    user.setValue(QLatin1String(RecordingKey), chosen(Recording));
    user.setValue(QLatin1String(RingKey), chosen(Ring));

    Vyx::Settings application(Vyx::Settings::Application);
    // The mode is an int, rewritten only when its sign disagrees with the box. Example: stored 2
    // and checked writes nothing; stored 2 and unchecked writes 0; stored 0 and checked writes 1.
    const int agc = application.value(QLatin1String(AgcKey), 1).toInt();
    const bool checked = m_Form->automaticGainControl->isChecked();
    if (checked && agc <= 0)
        application.setValue(QLatin1String(AgcKey), 1);
    else if (!checked && agc > 0)
        application.setValue(QLatin1String(AgcKey), 0);
}

} // namespace Preferences
