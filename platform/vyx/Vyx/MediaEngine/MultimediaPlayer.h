#pragma once

#include <Vyx/MediaEngine/IMediaPlayer.h>

#include <QPointer>

class QMediaPlayer;

namespace Vyx {
namespace MediaEngine {

// The history messages' player over Qt Multimedia's QMediaPlayer (with
// GStreamer on Linux). Video goes to a video surface, a video item or a
// video widget, whichever setVideoOutput gets.
class MultimediaPlayer : public IMediaPlayer
{
    Q_OBJECT

public:
    explicit MultimediaPlayer(QObject* parent = nullptr);

    QString missing(const QString& mimeType) const override;
    void load(const QString& path) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setPosition(qint64 ms) override;
    qint64 position() const override;
    qint64 duration() const override;
    bool isSeekable() const override;
    Status status() const override;
    void setVideoOutput(QObject* output) override;

    // A factory for Timeline::setMediaPlayerFactory.
    static MediaPlayerFactory factory();

private:
    QMediaPlayer* m_Player;
    QPointer<QObject> m_Bound;
};

} // namespace MediaEngine
} // namespace Vyx
