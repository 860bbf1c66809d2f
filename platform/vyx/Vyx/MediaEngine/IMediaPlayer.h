#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace Vyx {
namespace MediaEngine {

// A player of one media file (a voice or video message): what the history's
// messages need of the multimedia back end, so that the core library does
// not link it. The program makes players through a MediaPlayerFactory.
class IMediaPlayer : public QObject
{
    Q_OBJECT

public:
    enum Status { NoMedia, Loading, Loaded, EndOfMedia, Invalid };
    Q_ENUM(Status)

    using QObject::QObject;

    // Empty when the player can play media of this MIME type; else what is
    // missing on this system to play it (a sentence for the log and the
    // user).
    virtual QString missing(const QString& mimeType) const = 0;
    // Loads the file (Loading, then Loaded or Invalid).
    virtual void load(const QString& path) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setPosition(qint64 ms) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual bool isSeekable() const = 0;
    virtual Status status() const = 0;
    // Where video goes: a video item, a video widget or a video surface of
    // the multimedia back end; nullptr: nowhere.
    virtual void setVideoOutput(QObject* output) = 0;

signals:
    void statusChanged(Vyx::MediaEngine::IMediaPlayer::Status status);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void seekableChanged(bool seekable);
    // The back end refused the media or failed while playing.
    void failed(const QString& reason);
};

using MediaPlayerFactory = std::function<IMediaPlayer*(QObject* parent)>;

} // namespace MediaEngine
} // namespace Vyx
