#pragma once

#include <Vyx/MediaEngine/IMediaPlayer.h>
#include <Vyx/Models/TimelineEntry.h>

#include <QPointer>

class QTimer;

namespace Vyx {
namespace Models {

class Timeline;

// A voice, video or fax message of the history with its media: fetched
// from the service into the user's cache folder (downloadMedia), loaded
// into a player of the multimedia back end (loadMedia), played, paused,
// stopped and sought; a fax opens in the desktop's viewer.
//
// The media state goes
//   MediaNone -> MediaLoading (download) -> MediaReady -> MediaLoading (load)
//   -> MediaReadyToPlay <-> MediaPlaying <-> MediaPaused,
// and ends in MediaDownloadFailed (the mailbox could not be reached),
// MediaSaveFailed (the cache folder is full), MediaPlayBackFailed (the file
// is cut short, empty or no media, or the player failed or took longer than
// loadTimeout()) or MediaPlayerMissing (no player, or it lacks what the
// message's type needs: missingComponent() says what). A failed download
// can be tried again; MediaNotReady: the downloaded file has gone since, and
// is fetched again. The end of playback comes back to MediaReadyToPlay at 0
// and emits mediaPlaybackEnded(). Playing marks the message read.
class TimelineEntryVoiceMail : public TimelineEntry
{
    Q_OBJECT
    Q_PROPERTY(int mediaState READ mediaState NOTIFY mediaStateChanged)
    Q_PROPERTY(qint64 mediaPosition READ mediaPosition NOTIFY mediaPositionChanged)
    Q_PROPERTY(qint64 mediaDuration READ mediaDuration NOTIFY mediaDurationChanged)
    Q_PROPERTY(bool mediaSeekable READ mediaSeekable NOTIFY mediaSeekableChanged)
    Q_PROPERTY(qint64 mediaFileSize READ mediaFileSize NOTIFY changed)
    Q_PROPERTY(QString missingComponent READ missingComponent NOTIFY mediaStateChanged)
    Q_PROPERTY(bool isMacOS READ isMacOS CONSTANT)

public:
    enum MediaState {
        MediaNone,
        MediaNotReady,
        MediaLoading,
        MediaReady,
        MediaReadyToPlay,
        MediaPlaying,
        MediaPaused,
        MediaDownloadFailed,
        MediaPlayBackFailed,
        MediaPlayerMissing,
        MediaSaveFailed
    };
    Q_ENUM(MediaState)

    // `timeline` fetches the media, makes its player and marks it read.
    TimelineEntryVoiceMail(const QString& identifier, Timeline* timeline);

    bool update(const QVariantMap& entry) override;

    int mediaState() const { return m_State; }
    qint64 mediaPosition() const { return m_Position; }
    qint64 mediaDuration() const { return m_MediaDuration; }
    bool mediaSeekable() const { return m_Seekable; }
    qint64 mediaFileSize() const { return m_FileSize; }
    QString mediaType() const { return m_MediaType; }
    QString missingComponent() const { return m_Missing; }
    QString mediaPath() const { return m_Path; }
    bool isMacOS() const { return false; }
    // The longest a load may take before playback counts as failed.
    int loadTimeout() const;
    void setLoadTimeout(int ms);

    Q_INVOKABLE void downloadMedia();
    Q_INVOKABLE void loadMedia();
    Q_INVOKABLE void playMedia();
    Q_INVOKABLE void pauseMedia();
    Q_INVOKABLE void stopMedia();
    Q_INVOKABLE void openFaxMessage();
    // Seeks; `whenLoaded`: the position is kept until the media is loaded
    // (after loadMedia()).
    Q_INVOKABLE void setMediaPosition(qint64 position, bool whenLoaded = false);
    // The time in seconds at a position in ms.
    Q_INVOKABLE int timeAt(qint64 position) const;
    Q_INVOKABLE void setVideoArea(QObject* item);
    Q_INVOKABLE void setFullScreenVideoArea(QObject* widget);

    // The service's answer to downloadMedia(): the file, or why not
    // (network, disk-full, not-found).
    void mediaDownloaded(const QString& path, const QString& error);

signals:
    void mediaStateChanged();
    void mediaPositionChanged();
    void mediaDurationChanged();
    void mediaSeekableChanged();
    void mediaPlaybackEnded();

private:
    void setState(MediaState state);
    void fail(MediaState state, const QString& why);
    void playerStatus(MediaEngine::IMediaPlayer::Status status);
    void setPosition(qint64 position);
    bool ensurePlayer();

    QPointer<Timeline> m_Timeline;
    MediaEngine::IMediaPlayer* m_Player = nullptr;
    QTimer* m_LoadWatch = nullptr;
    QPointer<QObject> m_VideoOutput;
    MediaState m_State = MediaNone;
    qint64 m_Position = 0;
    // The furthest position reached since the last load or seek.
    qint64 m_Furthest = 0;
    qint64 m_MediaDuration = 0;
    bool m_Seekable = false;
    qint64 m_FileSize = 0;
    QString m_MediaType;
    QString m_Path;
    QString m_Missing;
    bool m_Downloading = false;
    // What to do once the media is there: play it (or open a fax).
    bool m_PlayWhenLoaded = false;
    qint64 m_PositionWhenLoaded = -1;
};

} // namespace Models
} // namespace Vyx
