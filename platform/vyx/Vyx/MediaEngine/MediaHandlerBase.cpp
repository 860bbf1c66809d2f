/*
 * Builds the media handler, defaulting to the library-backed sound factory; the audio object is a
 * Qt child, and the newest handler becomes m_This.
 */
#include "MediaHandlerBase.h"

#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/MediaEngine/LoadedSoundFactory.h>

namespace Vyx {
namespace MediaEngine {

MediaHandlerBase* MediaHandlerBase::m_This = nullptr;

MediaHandlerBase::MediaHandlerBase(QObject* parent)
    : MediaHandlerBase(std::make_unique<LoadedSoundFactory>(), parent)
{}

MediaHandlerBase::MediaHandlerBase(std::unique_ptr<ISoundFactory> factory, QObject* parent)
    : QObject(parent)
    , m_SoundFactory(std::move(factory))
    , m_Audio(new IMediaHandlerAudio(this))
{
    m_This = this;
}

MediaHandlerBase::~MediaHandlerBase()
{
    // Clears m_This only if no newer handler has replaced it.
    if (m_This == this)
        m_This = nullptr;
}

} // namespace MediaEngine
} // namespace Vyx
