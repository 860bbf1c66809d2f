#pragma once

#include <QObject>
#include <QPointer>

class Ui_preferencesForm;

namespace Vyx::MediaEngine {
class IMediaHandlerVideo;
}

namespace Preferences {

// The Video tab: the cameras of the media engine's video handler and the
// sizes the chosen camera offers (one radio button per profile level).
class VideoHandler : public QObject
{
    Q_OBJECT

public:
    VideoHandler(Ui_preferencesForm* form, Vyx::MediaEngine::IMediaHandlerVideo* video, QObject* parent);

signals:
    void enableSave(bool enable);

public slots:
    void saveSettings();
    void changed();
    void captureDeviceChanged(int idx);
    void captureDevicesChanged();

private:
    void fill(const QByteArray& wanted);
    static QByteArray storedCamera();

    Ui_preferencesForm* m_Form;
    QPointer<Vyx::MediaEngine::IMediaHandlerVideo> m_Video;
    // The user chose a camera since the page was filled.
    bool m_Touched = false;
};

} // namespace Preferences
