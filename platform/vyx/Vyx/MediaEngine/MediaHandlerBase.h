#pragma once

#include <QObject>
#include <QPointer>

#include "IMediaHandlerAudio.h"

#include <memory>

namespace Vyx {
namespace MediaEngine {

class IMediaHandlerAudio;
class ISoundFactory;

// The media engine's handler: one per process while it lives (m_This), made
// by the client. It holds the sound factory through which the program's
// sound players get their sounds, and the call audio's volume and mute.
class MediaHandlerBase : public QObject
{
    Q_OBJECT

public:
    // The handler takes the factory (may be null: no sounds); without one it
    // makes the factory of the audio output library (LoadedSoundFactory).
    explicit MediaHandlerBase(QObject* parent = nullptr);
    MediaHandlerBase(std::unique_ptr<ISoundFactory> factory, QObject* parent);
    ~MediaHandlerBase() override;

    ISoundFactory* soundFactory() const { return m_SoundFactory.get(); }
    // The call audio (volume and mute); owned, lives as long as the handler.
    IMediaHandlerAudio* GetMediaHandlerAudio() const { return m_Audio; }
    // The devices the program's sounds play on: those of the open session's
    // call audio (set by its call controller), else the handler's own.
    void setSessionAudio(IMediaHandlerAudio* audio) { m_SessionAudio = audio; }
    IMediaHandlerAudio* soundAudio() const { return m_SessionAudio ? m_SessionAudio.data() : m_Audio; }

    // The live handler, null when there is none.
    static MediaHandlerBase* m_This;

private:
    std::unique_ptr<ISoundFactory> m_SoundFactory;
    IMediaHandlerAudio* m_Audio;
    QPointer<IMediaHandlerAudio> m_SessionAudio;
};

} // namespace MediaEngine
} // namespace Vyx
