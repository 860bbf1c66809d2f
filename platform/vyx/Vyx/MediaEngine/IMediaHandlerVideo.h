#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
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

        bool operator==(const Camera& other) const { return m_Data == other.m_Data; }
        bool operator!=(const Camera& other) const { return m_Data != other.m_Data; }

    private:
        struct Data
        {
            QByteArray name;
            QString displayName;
            int level = -1;
        };
        QSharedPointer<Data> m_Data;
    };

    // Profile levels run from 1 (the smallest resolution) to MaxProfileLevel.
    static constexpr int DefaultProfileLevel = 3;
    static constexpr int MaxProfileLevel = 5;

    explicit IMediaHandlerVideo(QObject* parent = nullptr);

    int defaultProfileLevel() const { return DefaultProfileLevel; }
    // Fills `cameras` with the cameras plugged in, in the order they came.
    void getCameras(QList<Camera>& cameras) const;
    // Makes a plugged-in camera the capturing one; false for a null or an
    // unknown camera.
    bool selectCamera(const Camera& camera);
    // The capturing camera (null when none is plugged in).
    Camera currentCamera() const { return m_Current; }
    // The camera of that name, null when none is plugged in.
    Camera camera(const QByteArray& name) const;

    // Used by the engine's device watcher: a camera plugged in (an already
    // known name changes nothing) and unplugged.
    void addCamera(const QByteArray& name, const QString& displayName);
    void removeCamera(const QByteArray& name);

signals:
    void cameraAdded(Vyx::MediaEngine::IMediaHandlerVideo::Camera camera);
    void cameraRemoved(Vyx::MediaEngine::IMediaHandlerVideo::Camera camera);
    // The user's preferences changed (the program relays its watcher here).
    void preferencesChanged();
    void currentCameraChanged();

private:
    QList<Camera> m_Cameras;
    Camera m_Current;
};

} // namespace MediaEngine
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::MediaEngine::IMediaHandlerVideo::Camera)
