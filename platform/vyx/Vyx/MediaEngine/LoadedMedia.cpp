/*
 * Loads the media library on first demand and makes players, video surfaces and full-screen
 * widgets from it. The result is kept in a function-local static, so loading is tried once and a
 * failure stays cached. Without the library, players fail each load with a sentence naming the
 * library, and surfaces and widgets are null. The build must define VYX_MEDIA_MODULE_NAME.
 */
#include "LoadedMedia.h"

#include <Vyx/MediaEngine/MediaModule.h>

#include <Vyx/Utils/ModuleLoader.h>

#ifndef VYX_MEDIA_MODULE_NAME
#error VYX_MEDIA_MODULE_NAME must name the media library file
#endif

namespace Vyx {
namespace MediaEngine {

namespace {

// A player of a process without the media library: it refuses every
// message, saying why.
class UnavailablePlayer : public IMediaPlayer
{
public:
    using IMediaPlayer::IMediaPlayer;

    QString missing(const QString&) const override
    {
        return QStringLiteral("The media player library %1 cannot be loaded: install the program again.")
            .arg(QStringLiteral(VYX_MEDIA_MODULE_NAME));
    }
    // The failure is emitted during the call itself, and status stays NoMedia.
    void load(const QString&) override { emit failed(missing(QString())); }
    void play() override {}
    void pause() override {}
    void stop() override {}
    void setPosition(qint64) override {}
    qint64 position() const override { return 0; }
    qint64 duration() const override { return 0; }
    bool isSeekable() const override { return false; }
    Status status() const override { return NoMedia; }
    void setVideoOutput(QObject*) override {}
};

MediaModule* loadModule()
{
    return Vyx::Utils::loadModule<MediaModule>(QStringLiteral(VYX_MEDIA_MODULE_NAME), QStringLiteral("Media players"));
}

} // namespace

MediaModule* LoadedMedia::module()
{
    // A static local is initialised once, thread-safely, so a null result is never retried.
    static MediaModule* const loaded = loadModule();
    return loaded;
}

MediaPlayerFactory LoadedMedia::playerFactory()
{
    // The lambda defers loading, so getting the factory loads nothing until a player is made.
    return [](QObject* parent) { return createPlayer(parent); };
}

IMediaPlayer* LoadedMedia::createPlayer(QObject* parent)
{
    if (MediaModule* loaded = module())
        return loaded->createPlayer(parent);
    // The fallback keeps callers working without the library.
    return new UnavailablePlayer(parent);
}

QObject* LoadedMedia::createVideoSurface(VideoSink* sink)
{
    MediaModule* loaded = module();
    return loaded ? loaded->createVideoSurface(sink) : nullptr;
}

QWidget* LoadedMedia::createFullScreenVideo(VideoSink* sink)
{
    MediaModule* loaded = module();
    return loaded ? loaded->createFullScreenVideo(sink) : nullptr;
}

} // namespace MediaEngine
} // namespace Vyx
