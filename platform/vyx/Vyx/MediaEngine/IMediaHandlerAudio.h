#pragma once

#include <QObject>
#include <QString>

namespace Vyx {
namespace MediaEngine {

// The call audio of the media engine: the output volume (0 to 100) and its
// mute state, and devices that stopped working. Every change, made here or by
// the engine itself, is reported by the signals.
class IMediaHandlerAudio : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultVolume = 80;
    // Which devices are missing: none works, no output, no input.
    enum AvailableAudioDevices { NoAudioDevice = 0, NoOutputDevice = 1, NoInputDevice = 2 };
    Q_ENUM(AvailableAudioDevices)

    explicit IMediaHandlerAudio(QObject* parent = nullptr);

    int systemVolume() const { return m_Volume; }
    bool systemMute() const { return m_Mute; }
    // Values outside 0 to 100 are brought into it.
    void setSystemVolume(int volume);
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

signals:
    void outputVolumeChanged();
    void outputMuteChanged();
    void audioDeviceError();

private:
    int m_Volume = DefaultVolume;
    bool m_Mute = false;
    bool m_AutomaticGainControl = true;
    QString m_RecordingFolder;
    int m_SettingsReloads = 0;
};

} // namespace MediaEngine
} // namespace Vyx
