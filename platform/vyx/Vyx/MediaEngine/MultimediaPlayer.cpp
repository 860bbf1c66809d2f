/*
 * Adapts QMediaPlayer to IMediaPlayer. Calls pass straight through, Qt's media states are folded
 * into the interface's fewer states, and errors become a failed signal carrying Qt's error text.
 * setVideoOutput keeps one output attached at a time, choosing between a video surface and a
 * bindable object.
 */
#include "MultimediaPlayer.h"

#include <QAbstractVideoSurface>
#include <QMediaPlayer>
#include <QUrl>

namespace Vyx {
namespace MediaEngine {

namespace {

// Every loaded state, including buffering and stalled, maps to Loaded; unknown and no-media states
// map to NoMedia.
IMediaPlayer::Status statusOf(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadingMedia: return IMediaPlayer::Loading;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::StalledMedia: return IMediaPlayer::Loaded;
    case QMediaPlayer::EndOfMedia: return IMediaPlayer::EndOfMedia;
    case QMediaPlayer::InvalidMedia: return IMediaPlayer::Invalid;
    default: return IMediaPlayer::NoMedia;
    }
}

} // namespace

MultimediaPlayer::MultimediaPlayer(QObject* parent)
    : IMediaPlayer(parent)
    , m_Player(new QMediaPlayer(this))
{
    // Often enough for a smooth progress bar.
    m_Player->setNotifyInterval(100);
    connect(m_Player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { emit statusChanged(statusOf(status)); });
    connect(m_Player, &QMediaPlayer::positionChanged, this, &MultimediaPlayer::positionChanged);
    connect(m_Player, &QMediaPlayer::durationChanged, this, &MultimediaPlayer::durationChanged);
    connect(m_Player, &QMediaPlayer::seekableChanged, this, &MultimediaPlayer::seekableChanged);
    // The overload picks the error signal rather than the error() getter; NoError is never
    // reported.
    connect(m_Player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
            [this](QMediaPlayer::Error error) {
                if (error != QMediaPlayer::NoError)
                    emit failed(m_Player->errorString());
            });
}

// Returns an empty string when playback should be possible. Otherwise it returns a message naming
// what to install, checking first for any media service and then, if a MIME type is given, for its
// support; MaybeSupported counts as supported.
QString MultimediaPlayer::missing(const QString& mimeType) const
{
    if (!m_Player->isAvailable())
        return QStringLiteral("Qt Multimedia has no media service on this system: install its GStreamer back end "
                              "(the package of Qt 5 multimedia plug-ins).");
    if (!mimeType.isEmpty() && QMediaPlayer::hasSupport(mimeType) == QMultimedia::NotSupported)
        return QStringLiteral("The media back end has no plug-in for %1 on this system: install the GStreamer "
                              "plug-ins for it.")
            .arg(mimeType);
    return QString();
}

void MultimediaPlayer::load(const QString& path)
{
    m_Player->setMedia(QUrl::fromLocalFile(path));
}

void MultimediaPlayer::play()
{
    m_Player->play();
}

void MultimediaPlayer::pause()
{
    m_Player->pause();
}

void MultimediaPlayer::stop()
{
    m_Player->stop();
}

void MultimediaPlayer::setPosition(qint64 ms)
{
    m_Player->setPosition(ms);
}

qint64 MultimediaPlayer::position() const
{
    return m_Player->position();
}

qint64 MultimediaPlayer::duration() const
{
    return m_Player->duration();
}

bool MultimediaPlayer::isSeekable() const
{
    return m_Player->isSeekable();
}

IMediaPlayer::Status MultimediaPlayer::status() const
{
    return statusOf(m_Player->mediaStatus());
}

// Unbinds the previous output unless it was a surface, and clears the surface slot, before
// attaching the new output; a null output only detaches. Passing the same output again changes
// nothing.
void MultimediaPlayer::setVideoOutput(QObject* output)
{
    if (m_Bound == output)
        return;
    if (m_Bound && !qobject_cast<QAbstractVideoSurface*>(m_Bound.data()))
        m_Player->unbind(m_Bound);
    m_Player->setVideoOutput(static_cast<QAbstractVideoSurface*>(nullptr));
    m_Bound = output;
    if (auto* surface = qobject_cast<QAbstractVideoSurface*>(output))
        m_Player->setVideoOutput(surface);
    else if (output)
        m_Player->bind(output);
}

// Each call of the returned function makes a new player with the given parent.
MediaPlayerFactory MultimediaPlayer::factory()
{
    return [](QObject* parent) -> IMediaPlayer* { return new MultimediaPlayer(parent); };
}

} // namespace MediaEngine
} // namespace Vyx
