#pragma once

// A media engine's sounds that only write down what they are asked to do, in
// order ("create <file>", "start <file> repeat|once", "stop <file>",
// "delete <file>"), for tests of the sound players: give a
// RecordingSoundFactory to the media handler.

#include <Vyx/MediaEngine/Sound.h>

#include <QString>
#include <QStringList>

namespace TestSupport {

// What the sounds were asked to do since the test last cleared it.
inline QStringList& soundCalls()
{
    static QStringList calls;
    return calls;
}

class RecordingSound : public Vyx::MediaEngine::ISound
{
public:
    explicit RecordingSound(const QString& file)
        : m_File(file)
    {}
    ~RecordingSound() override { soundCalls() << QStringLiteral("delete ") + m_File; }
    bool start(bool repeat) override
    {
        soundCalls()
            << QStringLiteral("start %1 %2").arg(m_File, repeat ? QStringLiteral("repeat") : QStringLiteral("once"));
        m_Playing = s_Works;
        return s_Works;
    }
    bool isPlaying() const override { return m_Playing; }
    void stop() override
    {
        soundCalls() << QStringLiteral("stop ") + m_File;
        m_Playing = false;
    }
    // The sound came to its end by itself.
    void end() { m_Playing = false; }
    // false: every start fails (no device).
    static inline bool s_Works = true;

private:
    QString m_File;
    bool m_Playing = false;
};

class RecordingSoundFactory : public Vyx::MediaEngine::ISoundFactory
{
public:
    Vyx::MediaEngine::ISound* createSound(const QString& file) override
    {
        soundCalls() << QStringLiteral("create ") + file;
        return new RecordingSound(file);
    }
};

} // namespace TestSupport
