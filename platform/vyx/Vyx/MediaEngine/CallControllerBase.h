#pragma once

#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/MediaEngine/IMediaHandlerVideo.h>

#include <QList>
#include <QObject>
#include <QSize>

#include <functional>

namespace Vyx {
namespace MediaEngine {

// The session's calls: every call of the communication sessions, the
// question asked before a call is answered while another one goes on, and
// the media engine's failures (video, audio devices, the output's sample
// rate, adding a party to a conference).
class CallControllerBase : public QObject
{
    Q_OBJECT

public:
    explicit CallControllerBase(QObject* parent = nullptr);

    QList<Call> getCalls() const { return m_Calls; }
    IMediaHandlerAudio* GetMediaHandlerAudio() const { return m_Audio; }
    // The cameras and their capture resolution; owned.
    IMediaHandlerVideo* GetMediaHandlerVideo() const { return m_Video; }

    // Used by the communication-session controller.
    void addCall(const Call& call);
    void removeCall(CallBasePtr* call);
    // The output device's sample rate as the service reports it; checked
    // by checkAudioSampleRate().
    void setSampleRateSupported(bool supported) { m_SampleRateSupported = supported; }

    // The size of the primary screen, which bounds the video the media
    // engine asks peers for; empty until the program tells it. Sizes that
    // are not positive are ignored.
    virtual void setScreenResolution(int width, int height);
    QSize screenResolution() const { return m_ScreenResolution; }

    // What runs once the calls are held: held is false when one of them
    // (`failed`) could not be held, and `error` says why.
    using AfterHolding = std::function<void(bool held, const Call& failed, const QString& error)>;
    // Holds every call that goes on with sound but `except` (a call the
    // other party holds is silent already), then runs `then` once the
    // service has held them all, at once when none goes on. A new call
    // placed while another goes on, and the confirmed answer of a waiting
    // call, come after this.
    void holdCallsThen(const CallBasePtr* except, const AfterHolding& then);
    // Whether a call but `except` goes on with sound (in a call, a
    // conference or changing its video).
    bool hasCallInProgress(const CallBasePtr* except = nullptr) const { return !inProgress(except).isEmpty(); }

public slots:
    // Answers at once with audioOutputSampleRateNotSupported() when the
    // output device's rate is not supported.
    void checkAudioSampleRate();

signals:
    // `newCall` waits for the user's answer because `otherCall` goes on.
    void confirmIncomingCall(Vyx::MediaEngine::Call newCall, Vyx::MediaEngine::Call otherCall);
    void incomingCall(Vyx::MediaEngine::Call call);
    void failedToStartVideo();
    void activeCalls(bool active);
    void audioDeviceError(Vyx::MediaEngine::IMediaHandlerAudio::AvailableAudioDevices availableDevices);
    void audioOutputSampleRateNotSupported();
    void addingParticipantCallToConferenceFailed(int code, const QString& userdata);
    void screenResolutionChanged(QSize size);
    // The user confirmed answering `newCall`, but `otherCall` could not be
    // put on hold (`error` says why): `newCall` was not answered and still
    // rings.
    void holdBeforeAnswerFailed(Vyx::MediaEngine::Call newCall, Vyx::MediaEngine::Call otherCall, const QString& error);

private:
    // The confirmed answer: every other call in progress is held first;
    // the call is answered once the service has held them all.
    void answerAfterHolding(CallBasePtr* call);
    // Before `call` is answered: false (and the question) while another
    // call is answered.
    bool mayAnswer(CallBasePtr* call);
    QList<Call> inProgress(const CallBasePtr* except) const;

    QList<Call> m_Calls;
    IMediaHandlerAudio* m_Audio;
    IMediaHandlerVideo* m_Video;
    bool m_SampleRateSupported = true;
    QSize m_ScreenResolution;
};

} // namespace MediaEngine
} // namespace Vyx
