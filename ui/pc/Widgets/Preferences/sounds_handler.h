#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QPushButton;
class Ui_preferencesForm;

namespace Vyx::MediaEngine {
class CallControllerBase;
class IMediaHandlerAudio;
} // namespace Vyx::MediaEngine

namespace Preferences {

// The sounds of the Audio tab: which events make a sound, the ring signal of
// calls and of team members' lines (the theme's ring signals or a WAVE file
// of the user's), and previews of them through the ringing device.
class SoundsHandler : public QObject
{
    Q_OBJECT

public:
    // `messageSounds`: the server lets incoming messages make a sound (the
    // row "Incoming Message" shows).
    SoundsHandler(Ui_preferencesForm* form, Vyx::MediaEngine::CallControllerBase* callController, bool teamTelephony,
                  QObject* parent, bool messageSounds = true);

    // The ring-signal list read (the theme's unless a test names another).
    static void setRingSignalsFileForTests(const QString& path);

signals:
    void enableSave(bool enable);

public slots:
    void saveSettings();
    void cancelSettings();
    void changed();
    void ringerChanged();
    void soundEventSelected();
    void playSoundEvent();
    void playRingSignal();
    void onActiveCalls(bool anyCalls);

private:
    void setRingerComponents(QComboBox* select, QStringList& files, int& row, QPushButton* preview);
    void chooseOtherFile(QComboBox* select);
    void useChosenFile(QComboBox* select, const QString& path);
    QStringList& filesOf(QComboBox* select);
    int& rowOf(QComboBox* select);
    static QString pathOf(QComboBox* select, int row);

    Ui_preferencesForm* m_Form;
    QPointer<Vyx::MediaEngine::CallControllerBase> m_CallController;
    QPointer<Vyx::MediaEngine::IMediaHandlerAudio> m_Audio;
    QStringList m_Files;
    QStringList m_TeamTelephonyFiles;
    int m_RingSignalRow = 0;
    int m_TeamTelephonyRow = 0;
    QByteArray m_SavedRingDevice;
    bool m_RingDeviceOverridden = false;
    bool m_TeamTelephony = false;
    // The combo boxes whose chooser is open (an answer for another is
    // dropped).
    QList<QPointer<QComboBox>> m_Choosing;
};

} // namespace Preferences
