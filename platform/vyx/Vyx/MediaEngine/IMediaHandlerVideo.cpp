/*
 * Tracks the plugged-in cameras and the capturing one. Camera is a handle on shared data, so the
 * copies in m_Cameras, m_Current and the signals see one camera, and equality is identity of that
 * data. addCamera() and removeCamera() keep the current camera valid. captureSize() reads the
 * current camera's levels.
 */
#include "IMediaHandlerVideo.h"

namespace Vyx {
namespace MediaEngine {

IMediaHandlerVideo::Camera::Camera(const QByteArray& name, const QString& displayName)
    : m_Data(QSharedPointer<Data>::create())
{
    m_Data->name = name;
    m_Data->displayName = displayName;
}

QByteArray IMediaHandlerVideo::Camera::name() const
{
    // A null handle reads as empty names and level -1; setters on it do nothing.
    return m_Data ? m_Data->name : QByteArray();
}

QString IMediaHandlerVideo::Camera::dispname() const
{
    return m_Data ? m_Data->displayName : QString();
}

int IMediaHandlerVideo::Camera::selectedProfileLevel() const
{
    return m_Data ? m_Data->level : -1;
}

void IMediaHandlerVideo::Camera::setSelectedProfileLevel(int level)
{
    if (m_Data)
        m_Data->level = level;
}

QMap<int, QSize> IMediaHandlerVideo::Camera::getProfileLevels() const
{
    return m_Data ? m_Data->levels : QMap<int, QSize>();
}

void IMediaHandlerVideo::Camera::setProfileLevels(const QList<int>& levels)
{
    if (!m_Data)
        return;
    // Levels are replaced, not merged; 0 and 53 are dropped and repeated levels collapse into one
    // map key.
    m_Data->levels.clear();
    for (int level : levels)
        if (level >= 1 && level <= HighestOfferedLevel)
            m_Data->levels.insert(level, frameSize(level));
}

// Up to 12 gives 320x240, 13–20 gives 352x288, 21–30 gives 720x576, and above that 1280x720 (31
// included).
QSize IMediaHandlerVideo::frameSize(int level)
{
    if (level <= 12)
        return QSize(320, 240);
    if (level <= 20)
        return QSize(352, 288);
    if (level <= 30)
        return QSize(720, 576);
    return QSize(1280, 720);
}

QSize IMediaHandlerVideo::captureSize() const
{
    if (m_Current.isNull())
        return QSize();
    const QMap<int, QSize> levels = m_Current.getProfileLevels();
    // A chosen level is used only if offered. Otherwise last() is the highest level, since QMap
    // keys ascend: offered {12, 30} with none chosen gives 720x576.
    if (levels.contains(m_Current.selectedProfileLevel()))
        return levels.value(m_Current.selectedProfileLevel());
    if (!levels.isEmpty())
        return levels.last();
    return QSize(640, 480);
}

IMediaHandlerVideo::IMediaHandlerVideo(QObject* parent)
    : QObject(parent)
{
    // Registering the type lets Camera values travel in queued signals and QVariant.
    qRegisterMetaType<Camera>("Vyx::MediaEngine::IMediaHandlerVideo::Camera");
}

void IMediaHandlerVideo::getCameras(QList<Camera>& cameras) const
{
    cameras = m_Cameras;
}

bool IMediaHandlerVideo::selectCamera(const Camera& camera)
{
    // contains() compares shared data, so a fresh handle with a listed camera's name is rejected.
    if (camera.isNull() || !m_Cameras.contains(camera))
        return false;
    // Choosing the current camera again returns true without a signal.
    if (m_Current != camera) {
        m_Current = camera;
        emit currentCameraChanged();
    }
    return true;
}

IMediaHandlerVideo::Camera IMediaHandlerVideo::camera(const QByteArray& name) const
{
    for (const Camera& camera : m_Cameras)
        if (camera.name() == name)
            return camera;
    return Camera();
}

void IMediaHandlerVideo::addCamera(const QByteArray& name, const QString& displayName)
{
    if (!camera(name).isNull())
        return;
    const Camera added(name, displayName);
    m_Cameras.append(added);
    // The first camera plugged in captures until something else is chosen.
    if (m_Current.isNull()) {
        m_Current = added;
        emit currentCameraChanged();
    }
    emit cameraAdded(added);
    emit videoDeviceAvailabilityChanged(true);
}

void IMediaHandlerVideo::removeCamera(const QByteArray& name)
{
    const Camera removed = camera(name);
    if (removed.isNull())
        return;
    m_Cameras.removeOne(removed);
    if (m_Current == removed) {
        // The first remaining camera takes over, or none. currentCameraChanged() comes before
        // cameraRemoved().
        m_Current = m_Cameras.isEmpty() ? Camera() : m_Cameras.first();
        emit currentCameraChanged();
    }
    emit cameraRemoved(removed);
    emit videoDeviceAvailabilityChanged(!m_Cameras.isEmpty());
}

void IMediaHandlerVideo::setCameraLevels(const QByteArray& name, const QList<int>& levels)
{
    // The copy shares the listed camera's data, so changing it changes that camera.
    Camera known = camera(name);
    if (known.isNull())
        return;
    known.setProfileLevels(levels);
    emit videoDeviceAvailabilityChanged(true);
}

} // namespace MediaEngine
} // namespace Vyx
