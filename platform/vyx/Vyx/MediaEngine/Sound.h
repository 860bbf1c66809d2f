#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace Vyx {
namespace MediaEngine {

// One playable sound of a file. The object that asked the factory for it
// owns it. start() answers whether the sound really started (false: the file
// cannot be played or there is no audio output device); a sound that was
// started once may be started again from its beginning.
class ISound : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool start(bool repeat) = 0;
    virtual bool isPlaying() const = 0;
    virtual void stop() = 0;

    // The output device the next start() plays on (the sound system's name
    // of it); empty, or a device that is gone: the system's default.
    void setDevice(const QByteArray& device) { m_Device = device; }
    QByteArray device() const { return m_Device; }

signals:
    // The sound ended on its own (a sound played once reached its end).
    void finished();

protected:
    QByteArray m_Device;
};

// The level an input device picks up, read while it measures: the peak of
// the samples that came since the last read, 0 to 32768.
class ILevelMeter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Starts measuring the input device of that name (empty: the system's
    // default); false when there is no such device or it does not start.
    virtual bool start(const QByteArray& device) = 0;
    virtual void stop() = 0;
    virtual long level() = 0;
};

// Makes sounds for file names: file paths or ":/" resource paths.
class ISoundFactory
{
public:
    virtual ~ISoundFactory() = default;
    // A new sound the caller owns (never null).
    virtual ISound* createSound(const QString& file) = 0;
    // A new level meter the caller owns; null when the factory cannot
    // measure.
    virtual ILevelMeter* createLevelMeter() { return nullptr; }
};

} // namespace MediaEngine
} // namespace Vyx
