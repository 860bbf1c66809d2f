#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Vyx {
namespace MediaEngine {

class ILevelMeter;

// The call audio of the media engine: the output volume (0 to 100) and its
// mute state, and devices that stopped working. Every change, made here or by
// the engine itself, is reported by the signals.
//
// The sound devices: the output and input devices the engine's device
// watcher reports (identifier bytes and display name), the input device and
// the ringing device in use (empty: the system's default, the output device),
// and the measurement of the microphone's level for a microphone test.
class IMediaHandlerAudio : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultVolume = 80;
    // Which devices are missing: none works, no output, no input.
    enum AvailableAudioDevices { NoAudioDevice = 0, NoOutputDevice = 1, NoInputDevice = 2 };
    Q_ENUM(AvailableAudioDevices)

    // One sound device: its identifier (the sound system's name of it) and
    // the name shown to the user.
    struct Device
    {
        QByteArray id;
        QString name;
        bool operator==(const Device& other) const { return id == other.id && name == other.name; }
    };
    // The full scale of the microphone level.
    static constexpr long MaxMicrophoneLevel = 32768;

    explicit IMediaHandlerAudio(QObject* parent = nullptr);

    int systemVolume() const { return m_Volume; }
    bool systemMute() const { return m_Mute; }
    // Values outside 0 to 100 are brought into it; the limit signals follow
    // the value kept.
    void setSystemVolume(int volume);
    // One step of the Volume Up / Volume Down commands.
    static constexpr int VolumeStep = 10;
    void setSystemMute(bool mute);

    // The audio processing and recording settings, handed over in this
    // order: reloadSettings() starts a new hand-over, then the automatic gain
    // control and the folder of call recordings follow.
    virtual void reloadSettings();
    virtual void setAutomaticGainControl(bool enabled);
    virtual void setRecordingFolder(const QString& folder);
    bool automaticGainControl() const { return m_AutomaticGainControl; }
    QString recordingFolder() const { return m_RecordingFolder; }
    int settingsReloads() const { return m_SettingsReloads; }

    QList<Device> outputDevices() const { return m_Outputs; }
    QList<Device> inputDevices() const { return m_Inputs; }
    // Used by the device watcher: every device at once, or one plugged in
    // (a known identifier changes nothing) or unplugged. Each change is
    // told by audioDeviceAvailabilityChanged().
    void setDevices(const QList<Device>& outputs, const QList<Device>& inputs);
    void addDevice(bool input, const Device& device);
    void removeDevice(bool input, const QByteArray& id);

    // The input device calls and microphone tests record from.
    QByteArray inputDevice() const { return m_InputDevice; }
    void setInputDevice(const QByteArray& id) { m_InputDevice = id; }
    // The device that rings while no call goes on.
    virtual QByteArray ringDevice() const { return m_RingDevice; }
    virtual void setRingDevice(const QByteArray& id) { m_RingDevice = id; }
    // The output device of calls and of the program's other sounds.
    QByteArray outputDevice() const { return m_OutputDevice; }
    void setOutputDevice(const QByteArray& id) { m_OutputDevice = id; }
    // Where a sound plays: a ring on the ringing device, else (and for a
    // ring without one) on the output device; empty: the system's default.
    QByteArray deviceFor(bool ring) const { return ring && !m_RingDevice.isEmpty() ? m_RingDevice : m_OutputDevice; }

    // The microphone level (0 to MaxMicrophoneLevel) while a measurement
    // runs, else 0: the level the device watcher reports (scripted) or,
    // where the sound system has the input device, the one it picks up,
    // whichever is higher.
    void startLevelMeasurement();
    void stopLevelMeasurement();
    bool isMeasuringLevel() const { return m_Measuring; }
    long microphoneLevel();
    // The level the microphone picks up, 0 to 100 (out of range brought in).
    void setPickedUpLevel(int percent);

public slots:
    // One step up or down, stopping at 100 and 0.
    void volumeUp();
    void volumeDown();

signals:
    // The volume reached 100 (true) or left it (false).
    void volumeAtMaximum(bool atMaximum);
    // The volume reached 0 (true) or left it (false).
    void volumeAtMinimum(bool atMinimum);
    // Devices came or went; `available` is whether any device is left.
    void audioDeviceAvailabilityChanged(bool available);
    void outputVolumeChanged();
    void outputMuteChanged();
    void audioDeviceError();

private:
    int m_Volume = DefaultVolume;
    bool m_Mute = false;
    bool m_AutomaticGainControl = true;
    QString m_RecordingFolder;
    int m_SettingsReloads = 0;
    QList<Device> m_Outputs;
    QList<Device> m_Inputs;
    QByteArray m_InputDevice;
    QByteArray m_RingDevice;
    QByteArray m_OutputDevice;
    bool m_Measuring = false;
    QPointer<ILevelMeter> m_Meter;
    long m_MicrophoneLevel = 0;
};

} // namespace MediaEngine
} // namespace Vyx
