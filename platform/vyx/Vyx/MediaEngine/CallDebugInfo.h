#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vyx::MediaEngine {

class CallBasePtr;

// The media statistics of one call for the call debug window, as the media
// engine reports them. The simulated engine derives them from the time in
// call by the call's own clock, so they move each second and are the same
// in every run: 50 packets a second each way, one lost in every 200, jitter
// and round trip that swing within a few milliseconds. Before the answer
// and after the end every count stays 0. Two engines: WebRTC (calls with
// video) and Spirit (the others), each with statistics of its own.
class CallDebugInfoBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString engine READ engine CONSTANT)
    Q_PROPERTY(QString audioCodec READ audioCodec CONSTANT)
    Q_PROPERTY(int seconds READ seconds NOTIFY changed)
    Q_PROPERTY(int packetsSent READ packetsSent NOTIFY changed)
    Q_PROPERTY(int packetsReceived READ packetsReceived NOTIFY changed)
    Q_PROPERTY(int packetsLost READ packetsLost NOTIFY changed)
    Q_PROPERTY(double lossPercent READ lossPercent NOTIFY changed)
    Q_PROPERTY(int jitterMs READ jitterMs NOTIFY changed)
    Q_PROPERTY(int roundTripMs READ roundTripMs NOTIFY changed)
    Q_PROPERTY(int audioBitrateKbps READ audioBitrateKbps NOTIFY changed)

public:
    enum Engine { Spirit = 0, WebRTC = 1 };
    Q_ENUM(Engine)

    // The engine a call runs on: WebRTC with video, else Spirit.
    static Engine engineOf(const CallBasePtr* call);

    ~CallDebugInfoBase() override;

    virtual QString engine() const = 0;
    QString audioCodec() const { return QStringLiteral("opus"); }
    int seconds() const { return m_Seconds; }
    int packetsSent() const { return m_Seconds * 50; }
    int packetsLost() const { return m_Seconds * 50 / 200; }
    int packetsReceived() const { return packetsSent() - packetsLost(); }
    double lossPercent() const { return packetsSent() ? 100.0 * packetsLost() / packetsSent() : 0.0; }
    int jitterMs() const { return m_Seconds ? 8 + m_Seconds % 5 : 0; }
    int roundTripMs() const { return m_Seconds ? 40 + (m_Seconds * 7) % 13 : 0; }
    int audioBitrateKbps() const { return m_Seconds ? 32 : 0; }

    // The document asks once it is loaded: the figures of now.
    Q_INVOKABLE void init();

signals:
    void changed();

protected:
    CallDebugInfoBase(CallBasePtr* call, QObject* parent);

private:
    void update();

    QPointer<CallBasePtr> m_Call;
    int m_Seconds = 0;
};

namespace WebRTC {

// Video statistics besides the audio ones (sent and received alike).
class CallDebugInfo : public CallDebugInfoBase
{
    Q_OBJECT
    Q_PROPERTY(QString videoCodec READ videoCodec CONSTANT)
    Q_PROPERTY(QString frameSize READ frameSize CONSTANT)
    Q_PROPERTY(int payloadType READ payloadType CONSTANT)
    Q_PROPERTY(int frameRate READ frameRate NOTIFY changed)
    Q_PROPERTY(int videoBitrateKbps READ videoBitrateKbps NOTIFY changed)
    Q_PROPERTY(int keyFrames READ keyFrames NOTIFY changed)
    Q_PROPERTY(int deltaFrames READ deltaFrames NOTIFY changed)

public:
    CallDebugInfo(CallBasePtr* call, QObject* parent);

    QString engine() const override { return QStringLiteral("WebRTC"); }
    QString videoCodec() const { return QStringLiteral("VP8"); }
    QString frameSize() const { return QStringLiteral("640x480"); }
    int payloadType() const { return 100; }
    int frameRate() const { return seconds() ? 30 : 0; }
    int videoBitrateKbps() const { return seconds() ? 500 + (seconds() * 11) % 40 : 0; }
    int keyFrames() const { return seconds() ? 1 + seconds() / 10 : 0; }
    int deltaFrames() const { return seconds() * 30 - keyFrames(); }
};

} // namespace WebRTC

namespace Spirit {

// The audio parameters the developer may change while the call goes on.
class CallDebugInfo : public CallDebugInfoBase
{
    Q_OBJECT
    Q_PROPERTY(bool echoCancellation READ echoCancellation WRITE setEchoCancellation NOTIFY parametersChanged)
    Q_PROPERTY(bool noiseSuppression READ noiseSuppression WRITE setNoiseSuppression NOTIFY parametersChanged)
    Q_PROPERTY(bool gainControl READ gainControl WRITE setGainControl NOTIFY parametersChanged)
    Q_PROPERTY(bool comfortNoise READ comfortNoise WRITE setComfortNoise NOTIFY parametersChanged)

public:
    CallDebugInfo(CallBasePtr* call, QObject* parent);

    QString engine() const override { return QStringLiteral("Spirit"); }
    bool echoCancellation() const { return m_EchoCancellation; }
    bool noiseSuppression() const { return m_NoiseSuppression; }
    bool gainControl() const { return m_GainControl; }
    bool comfortNoise() const { return m_ComfortNoise; }
    void setEchoCancellation(bool on);
    void setNoiseSuppression(bool on);
    void setGainControl(bool on);
    void setComfortNoise(bool on);

signals:
    void parametersChanged();

private:
    bool m_EchoCancellation = true;
    bool m_NoiseSuppression = true;
    bool m_GainControl = true;
    bool m_ComfortNoise = false;
};

} // namespace Spirit

} // namespace Vyx::MediaEngine
