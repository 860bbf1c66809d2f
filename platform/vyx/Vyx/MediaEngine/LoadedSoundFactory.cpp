#include "LoadedSoundFactory.h"

#include <Vyx/MediaEngine/SoundModule.h>

#include <Hyl/Core/Logging/Log.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace Vyx {
namespace MediaEngine {

namespace {

// A sound of a process without the audio output library.
class SilentSound : public ISound
{
public:
    explicit SilentSound(const QString& file)
        : m_File(file)
    {
    }

    bool start(bool) override
    {
        LOG_WARNING() << "Sound file " << m_File << " cannot be played: the audio output library "
                      << VYX_SOUND_MODULE_NAME << " is not loaded";
        return false;
    }
    bool isPlaying() const override { return false; }
    void stop() override {}

private:
    QString m_File;
};

SoundModule* loadModule()
{
    const QString name = QStringLiteral(VYX_SOUND_MODULE_NAME);
    QString path;
    const QStringList folders = QCoreApplication::libraryPaths();
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(name);
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        LOG_ERROR() << "Sounds are not available: " << name << " is in none of "
                    << folders.join(QStringLiteral(", "));
        return nullptr;
    }
    QPluginLoader loader(path);
    loader.setLoadHints(QLibrary::PreventUnloadHint);
    auto* module = qobject_cast<SoundModule*>(loader.instance());
    if (!module)
        LOG_ERROR() << "Sounds are not available: " << path << " cannot be loaded: " << loader.errorString();
    else
        LOG_INFO() << "Audio output loaded from " << path;
    return module;
}

} // namespace

SoundModule* LoadedSoundFactory::module()
{
    static SoundModule* const loaded = loadModule();
    return loaded;
}

ISound* LoadedSoundFactory::createSound(const QString& file)
{
    if (SoundModule* loaded = module())
        return loaded->createSound(file);
    return new SilentSound(file);
}

} // namespace MediaEngine
} // namespace Vyx
