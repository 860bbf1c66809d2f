#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QString>

namespace Vyx {
namespace MediaEngine {

// The video part of the media engine: the cameras plugged in, the one
// capturing, and each camera's profile level (its capture resolution).
// Cameras come and go (plugged in, unplugged); when the capturing one goes,
// the engine takes the first remaining camera itself.
class IMediaHandlerVideo : public QObject
{
    Q_OBJECT

public:
    // A handle of one camera: copies share the camera, so a level set
    // through any copy is the camera's. A default-made handle is null.
    class Camera
    {
    public:
        Camera() = default;
        Camera(const QByteArray& name, const QString& displayName);

        bool isNull() const { return !m_Data; }
        // The identity of the camera (the device's name, as bytes).
        QByteArray name() const;
        QString dispname() const;
        // -1 while no level was chosen for the camera.
        int selectedProfileLevel() const;
        void setSelectedProfileLevel(int level);
        // The profile levels the camera offers, each with its frame size
        // (empty: the camera offers no choice of size).
        QMap<int, QSize> getProfileLevels() const;
        // Levels outside 1 to HighestOfferedLevel are left out.
        void setProfileLevels(const QList<int>& levels);

        bool operator==(const Camera& other) const { return m_Data == other.m_Data; }
        bool operator!=(const Camera& other) const { return m_Data != other.m_Data; }

    private:
        struct Data
        {
            QByteArray name;
            QString displayName;
            int level = -1;
            QMap<int, QSize> levels;
        };
        QSharedPointer<Data> m_Data;
    };

    // Profile levels run from 1 (the smallest resolution) to MaxProfileLevel.
    static constexpr int DefaultProfileLevel = 3;
    static constexpr int MaxProfileLevel = 5;
    // The levels a camera offers for its sizes are video coding levels times
    // ten (12 is level 1.2); none is above 5.2.
    static constexpr int HighestOfferedLevel = 52;
    // The frame size of an offered level.
    static QSize frameSize(int level);

    explicit IMediaHandlerVideo(QObject* parent = nullptr);

    int defaultProfileLevel() const { return DefaultProfileLevel; }
    // Fills `cameras` with the cameras plugged in, in the order they came.
    void getCameras(QList<Camera>& cameras) const;
    // Makes a plugged-in camera the capturing one; false for a null or an
    // unknown camera.
    bool selectCamera(const Camera& camera);
    // The capturing camera (null when none is plugged in).
    Camera currentCamera() const { return m_Current; }
    // The frame size the capturing camera sends: that of its chosen level,
    // else of the highest level it offers, else 640 x 480; empty without a
    // camera.
    QSize captureSize() const;
    // The camera of that name, null when none is plugged in.
    Camera camera(const QByteArray& name) const;

    // Used by the engine's device watcher: a camera plugged in (an already
    // known name changes nothing) and unplugged.
    void addCamera(const QByteArray& name, const QString& displayName);
    void removeCamera(const QByteArray& name);
    // The sizes a camera offers changed (an unknown name changes nothing).
    void setCameraLevels(const QByteArray& name, const QList<int>& levels);

signals:
    void cameraAdded(Vyx::MediaEngine::IMediaHandlerVideo::Camera camera);
    void cameraRemoved(Vyx::MediaEngine::IMediaHandlerVideo::Camera camera);
    // The user's preferences changed (the program relays its watcher here).
    void preferencesChanged();
    void currentCameraChanged();
    // Cameras came or went, or their sizes changed; `available` is whether
    // any camera is left.
    void videoDeviceAvailabilityChanged(bool available);

private:
    QList<Camera> m_Cameras;
    Camera m_Current;
};

} // namespace MediaEngine
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::MediaEngine::IMediaHandlerVideo::Camera)
