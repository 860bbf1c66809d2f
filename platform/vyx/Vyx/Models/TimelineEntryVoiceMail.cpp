/*
 * Takes one voice, video or fax message from the service to playback. downloadMedia() asks the
 * Timeline for the file, and the answer comes back through mediaDownloaded(), which checks the
 * file's size. loadMedia() then hands the file to a player that the Timeline's factory makes once
 * per entry, and a single-shot timer watches the load. m_Downloading tells the download half of
 * MediaLoading from the player-load half. m_PlayWhenLoaded and m_PositionWhenLoaded carry a
 * pending play or seek across these asynchronous steps, and fail() drops both.
 */
#include "TimelineEntryVoiceMail.h"

#include "Timeline.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace Vyx {
namespace Models {

namespace V = Backend::Vocabulary::Timeline;

namespace {
// How long a player may take to load a message.
constexpr int DefaultLoadTimeoutMs = 10000;
} // namespace

TimelineEntryVoiceMail::TimelineEntryVoiceMail(const QString& identifier, Timeline* timeline)
    : TimelineEntry(identifier, timeline)
    , m_Timeline(timeline)
    , m_LoadWatch(new QTimer(this))
{
    m_LoadWatch->setSingleShot(true);
    m_LoadWatch->setInterval(DefaultLoadTimeoutMs);
    connect(m_LoadWatch, &QTimer::timeout, this, [this] {
        // The watch only fails a player load: while a download is pending it does nothing, so a
        // slow download is never cut short by the timeout.
        if (m_State == MediaLoading && !m_Downloading)
            fail(MediaPlayBackFailed, QStringLiteral("the player did not load the message in time"));
    });
}

bool TimelineEntryVoiceMail::update(const QVariantMap& entry)
{
    // A missing or negative size becomes 0, which means "size unknown": the size checks compare
    // only when m_FileSize > 0.
    m_FileSize = qMax<qint64>(0, entry.value(V::Field::MediaSize).toLongLong());
    m_MediaType = entry.value(V::Field::MediaType).toString();
    return TimelineEntry::update(entry);
}

int TimelineEntryVoiceMail::loadTimeout() const
{
    return m_LoadWatch->interval();
}

void TimelineEntryVoiceMail::setLoadTimeout(int ms)
{
    // An interval of 0 or below becomes 1 ms.
    m_LoadWatch->setInterval(qMax(1, ms));
}

void TimelineEntryVoiceMail::setState(MediaState state)
{
    if (m_State == state)
        return;
    m_State = state;
    emit mediaStateChanged();
}

void TimelineEntryVoiceMail::fail(MediaState state, const QString& why)
{
    LOG_WARNING() << "History: message " << identifier() << ": " << why;
    // The pending play and seek are dropped so that a later Loaded status cannot start playback
    // after a failure.
    m_LoadWatch->stop();
    m_PlayWhenLoaded = false;
    m_PositionWhenLoaded = -1;
    if (m_Player)
        m_Player->stop();
    setPosition(0);
    setState(state);
}

void TimelineEntryVoiceMail::setPosition(qint64 position)
{
    if (m_Position == position)
        return;
    m_Position = position;
    emit mediaPositionChanged();
}

void TimelineEntryVoiceMail::downloadMedia()
{
    // Only states with no usable file start a fetch, so a second call while loading sends no
    // second request. MediaPlayerMissing is not retried here.
    switch (m_State) {
    case MediaNone:
    case MediaNotReady:
    case MediaDownloadFailed:
    case MediaSaveFailed:
    case MediaPlayBackFailed: break;
    default: return;
    }
    if (!m_Timeline) {
        fail(MediaDownloadFailed, QStringLiteral("no history to fetch the message from"));
        return;
    }
    // The flag is set before the request, so an answer given from inside Timeline::downloadMedia
    // is still accepted.
    m_Downloading = true;
    setState(MediaLoading);
    m_Timeline->downloadMedia(this);
}

void TimelineEntryVoiceMail::mediaDownloaded(const QString& path, const QString& error)
{
    // An answer with no fetch pending, for example after a failure, is ignored.
    if (!m_Downloading)
        return;
    m_Downloading = false;
    // Disk-full is tested before the general error test, so it ends in MediaSaveFailed rather than
    // MediaDownloadFailed.
    if (error == V::Value::DiskFull) {
        fail(MediaSaveFailed, QStringLiteral("the message could not be saved: the cache folder is full"));
        return;
    }
    if (!error.isEmpty() || path.isEmpty()) {
        fail(MediaDownloadFailed, QStringLiteral("the message could not be fetched (%1)").arg(error));
        return;
    }
    const qint64 size = QFileInfo(path).size();
    // Example: the service said 48000 bytes and the file has 47000, so playback fails. A missing
    // or empty file has size 0 and always fails. With the size unknown, any non-empty file passes.
    if (size == 0 || (m_FileSize > 0 && size != m_FileSize)) {
        fail(MediaPlayBackFailed,
             QStringLiteral("the message's file has %1 bytes of %2: cut short").arg(size).arg(m_FileSize));
        return;
    }
    m_Path = path;
    setState(MediaReady);
    // For audio and video the pending play stays set through loadMedia(), so the Loaded status
    // starts playback.
    if (m_PlayWhenLoaded) {
        if (subType() == Fax)
            openFaxMessage();
        else
            loadMedia();
    }
}

bool TimelineEntryVoiceMail::ensurePlayer()
{
    if (!m_Player) {
        // The player is parented to this entry, and its signals are connected only here, once.
        m_Player = m_Timeline ? m_Timeline->makeMediaPlayer(this) : nullptr;
        if (!m_Player) {
            m_Missing = QStringLiteral("No media player is installed.");
            fail(MediaPlayerMissing, m_Missing);
            return false;
        }
        connect(m_Player, &MediaEngine::IMediaPlayer::statusChanged, this, &TimelineEntryVoiceMail::playerStatus);
        connect(m_Player, &MediaEngine::IMediaPlayer::positionChanged, this, [this](qint64 ms) {
            // The position is followed only during playback. m_Furthest feeds the cut-short test
            // at EndOfMedia.
            if (m_State == MediaPlaying || m_State == MediaPaused) {
                setPosition(ms);
                m_Furthest = qMax(m_Furthest, ms);
            }
        });
        connect(m_Player, &MediaEngine::IMediaPlayer::durationChanged, this, [this](qint64 ms) {
            if (m_MediaDuration == ms)
                return;
            m_MediaDuration = ms;
            emit mediaDurationChanged();
        });
        connect(m_Player, &MediaEngine::IMediaPlayer::seekableChanged, this, [this](bool seekable) {
            if (m_Seekable == seekable)
                return;
            m_Seekable = seekable;
            emit mediaSeekableChanged();
        });
        connect(m_Player, &MediaEngine::IMediaPlayer::failed, this,
                [this](const QString& reason) { fail(MediaPlayBackFailed, reason); });
    }
    // This is checked on every call, because update() can change the media type after the player
    // exists.
    const QString missing = m_Player->missing(m_MediaType);
    if (!missing.isEmpty()) {
        m_Missing = missing;
        fail(MediaPlayerMissing, missing);
        return false;
    }
    return true;
}

void TimelineEntryVoiceMail::loadMedia()
{
    if (subType() == Fax)
        return;
    switch (m_State) {
    case MediaReady:
    case MediaReadyToPlay:
    case MediaPlaying:
    case MediaPaused: break;
    default: return;
    }
    // From MediaNotReady, downloadMedia() is accepted and plays the file once it arrives.
    if (m_Path.isEmpty() || !QFileInfo::exists(m_Path)) {
        // The cached file has gone: fetch it again.
        setState(MediaNotReady);
        m_PlayWhenLoaded = true;
        downloadMedia();
        return;
    }
    const qint64 size = QFileInfo(m_Path).size();
    if (size == 0 || (m_FileSize > 0 && size != m_FileSize)) {
        fail(MediaPlayBackFailed,
             QStringLiteral("the message's file has %1 bytes of %2: cut short").arg(size).arg(m_FileSize));
        return;
    }
    if (!ensurePlayer())
        return;
    m_Player->stop();
    // m_Furthest is reset so the cut-short test measures this load only.
    m_Furthest = 0;
    m_Player->setVideoOutput(m_VideoOutput);
    setState(MediaLoading);
    // The watch starts before load(), so a Loaded status signalled during load() still stops it.
    m_LoadWatch->start();
    m_Player->load(m_Path);
    // A player may know the file at once.
    if (m_State == MediaLoading && m_Player->status() == MediaEngine::IMediaPlayer::Loaded)
        playerStatus(MediaEngine::IMediaPlayer::Loaded);
}

void TimelineEntryVoiceMail::playerStatus(MediaEngine::IMediaPlayer::Status status)
{
    switch (status) {
    case MediaEngine::IMediaPlayer::Loaded:
        // Loaded counts only in the player-load half of MediaLoading.
        if (m_State != MediaLoading || m_Downloading)
            return;
        m_LoadWatch->stop();
        setState(MediaReadyToPlay);
        // The state is set to MediaReadyToPlay first because setMediaPosition() seeks only from
        // that state. Seeking before play makes playback start at the kept position.
        if (m_PositionWhenLoaded >= 0) {
            const qint64 position = m_PositionWhenLoaded;
            m_PositionWhenLoaded = -1;
            setMediaPosition(position);
        }
        if (m_PlayWhenLoaded) {
            m_PlayWhenLoaded = false;
            playMedia();
        }
        return;
    case MediaEngine::IMediaPlayer::EndOfMedia:
        if (m_State != MediaPlaying && m_State != MediaPaused)
            return;
        // Media that ends well before the length it gave is cut short.
        if (m_MediaDuration > 0 && m_Furthest + qMax<qint64>(1000, m_MediaDuration / 10) < m_MediaDuration) {
            fail(MediaPlayBackFailed,
                 QStringLiteral("the message ended at %1 ms of %2 ms: cut short").arg(m_Furthest).arg(m_MediaDuration));
            return;
        }
        m_Player->stop();
        setPosition(0);
        setState(MediaReadyToPlay);
        emit mediaPlaybackEnded();
        return;
    case MediaEngine::IMediaPlayer::Invalid:
        // An Invalid status in any other state is ignored.
        if (m_State == MediaLoading || m_State == MediaPlaying || m_State == MediaPaused || m_State == MediaReadyToPlay)
            fail(MediaPlayBackFailed, QStringLiteral("the message is no media the player can play"));
        return;
    default: return;
    }
}

void TimelineEntryVoiceMail::playMedia()
{
    if (subType() == Fax)
        return;
    // From MediaNone the chain is download, mediaDownloaded, loadMedia, Loaded, and back here in
    // MediaReadyToPlay. Failed states do nothing.
    switch (m_State) {
    case MediaNone:
    case MediaNotReady:
        m_PlayWhenLoaded = true;
        downloadMedia();
        return;
    case MediaReady:
        m_PlayWhenLoaded = true;
        loadMedia();
        return;
    case MediaLoading: m_PlayWhenLoaded = true; return;
    case MediaReadyToPlay:
    case MediaPaused: break;
    default: return;
    }
    m_Player->play();
    setState(MediaPlaying);
    // Playing marks the message read through the Timeline, which is skipped once the Timeline is
    // gone.
    if (!isRead() && m_Timeline)
        m_Timeline->setReadStatus({identifier()});
}

void TimelineEntryVoiceMail::pauseMedia()
{
    if (m_State != MediaPlaying)
        return;
    m_Player->pause();
    setState(MediaPaused);
}

void TimelineEntryVoiceMail::stopMedia()
{
    m_PlayWhenLoaded = false;
    m_PositionWhenLoaded = -1;
    // Stopping during a player load returns to MediaReady with the file kept. During a download
    // only the pending play is dropped, so the fetch ends in MediaReady without playing.
    if (m_State == MediaLoading && !m_Downloading) {
        // The load is dropped; the file stays.
        m_LoadWatch->stop();
        if (m_Player)
            m_Player->stop();
        setState(MediaReady);
        return;
    }
    if (m_State != MediaPlaying && m_State != MediaPaused)
        return;
    m_Player->stop();
    setPosition(0);
    setState(MediaReadyToPlay);
}

void TimelineEntryVoiceMail::openFaxMessage()
{
    if (subType() != Fax)
        return;
    // mediaDownloaded() comes back here once the file is saved.
    if (m_State != MediaReady || m_Path.isEmpty()) {
        m_PlayWhenLoaded = true;
        downloadMedia();
        return;
    }
    m_PlayWhenLoaded = false;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_Path)))
        LOG_WARNING() << "History: no viewer opened the fax " << m_Path;
    if (!isRead() && m_Timeline)
        m_Timeline->setReadStatus({identifier()});
}

void TimelineEntryVoiceMail::setMediaPosition(qint64 position, bool whenLoaded)
{
    // With a duration of 60000 ms, 75000 becomes 60000 and -5 becomes 0. With the duration
    // unknown, the position is only floored at 0.
    position = qMax<qint64>(0, m_MediaDuration > 0 ? qMin(position, m_MediaDuration) : position);
    // The kept position applies at the next Loaded status of a player load.
    if (whenLoaded && m_State == MediaLoading) {
        m_PositionWhenLoaded = position;
        return;
    }
    if (!m_Player)
        return;
    if (m_State != MediaReadyToPlay && m_State != MediaPlaying && m_State != MediaPaused)
        return;
    m_Player->setPosition(position);
    setPosition(position);
    // A seek either way sets the furthest point, so the cut-short test counts from the seek.
    m_Furthest = position;
}

int TimelineEntryVoiceMail::timeAt(qint64 position) const
{
    // Example: 2999 ms gives 2, and any negative position gives 0.
    return int(qMax<qint64>(0, position) / 1000);
}

void TimelineEntryVoiceMail::setVideoArea(QObject* item)
{
    // The output is kept so that loadMedia() gives it to a player made later. Once the item is
    // destroyed, the pointer reads null.
    m_VideoOutput = item;
    if (m_Player)
        m_Player->setVideoOutput(item);
}

void TimelineEntryVoiceMail::setFullScreenVideoArea(QObject* widget)
{
    // Both areas set the same output; the last call wins.
    setVideoArea(widget);
}

} // namespace Models
} // namespace Vyx
