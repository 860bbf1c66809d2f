#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QComboBox;
class QTimer;
class Ui_preferencesForm;

namespace Vyx::MediaEngine {
class IMediaHandlerAudio;
}

namespace Preferences {

// The Audio tab: the output, input and ringing devices of the media engine's
// audio handler, automatic gain control, and the microphone test with its
// level meter. The handler may end before the page: every use checks it,
// and its end stops a running test.
class AudioHandler : public QObject
{
    Q_OBJECT

public:
    // The test reads the microphone level this often.
    static constexpr int TestInterval = 100;

    AudioHandler(Ui_preferencesForm* form, Vyx::MediaEngine::IMediaHandlerAudio* audio, QObject* parent);
    ~AudioHandler() override;

    bool isTesting() const { return m_Testing; }

signals:
    void enableSave(bool enable);
    void signalLevelAbsChanged4Microphone(long value);

public slots:
    void saveSettings();
    void cancelSettings();
    void changed();
    void onSignalLevelData();
    void onTestSignalLevel();
    void onAudioHandlerDestroyed();
    void onDevicesChanged();

private:
    enum List { Playback = 0, Recording = 1, Ring = 2, Lists = 3 };

    void fill(List list);
    void stopTest();
    QComboBox* box(List list) const;
    // The identifier a list stands for: its current item's, or the stored
    // one while the user has not touched a list whose stored device is
    // unplugged.
    QByteArray chosen(List list) const;

    Ui_preferencesForm* m_Form;
    QPointer<Vyx::MediaEngine::IMediaHandlerAudio> m_Audio;
    QTimer* m_TestTimer;
    bool m_Testing = false;
    QByteArray m_SavedInputDevice;
    // Per list: chosen by the user since the page was filled.
    bool m_Touched[Lists] = {false, false, false};
};

} // namespace Preferences
