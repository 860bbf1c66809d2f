#pragma once

#include <Hyl/Core/RefCountable.h>
#include <Hyl/Core/Refcounting/SmartPtr.h>
#include <Hyl/Sip/Uri.h>

#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace Vyx {
namespace MediaEngine {

class VideoRenderer;

// A call of the session, by the id the service gives it ("call-3"). Held
// through `Call` (a reference-counted handle); QML reads it as "Call".
// The communication-session controller makes it from the calls area's
// events and keeps its state; accept(), close(), hold() and resume() ask
// the service, and the new state shows when the service reports it.
class CallBasePtr : public QObject, public Hyl::Core::RefCountable
{
    Q_OBJECT
    Q_PROPERTY(int state READ getCallStateValue NOTIFY stateChanged)
    Q_PROPERTY(int type READ getType NOTIFY typeChanged)
    Q_PROPERTY(QString peer READ getPeer CONSTANT)
    Q_PROPERTY(bool incoming READ isIncoming CONSTANT)
    Q_PROPERTY(QString endReason READ getEndReason NOTIFY stateChanged)
    Q_PROPERTY(QString callerName READ getCallerName NOTIFY callerNameChanged)
    Q_PROPERTY(int videoState READ getVideoState NOTIFY stateChanged)
    Q_PROPERTY(QString phoneNumber READ getPhoneNumber CONSTANT)
    Q_PROPERTY(bool isExecutive READ isExecutiveCall CONSTANT)
    Q_PROPERTY(QString executiveName READ getExecutiveName CONSTANT)
    Q_PROPERTY(QString onBehalfOf READ getOnBehalfOf CONSTANT)
    Q_PROPERTY(bool microphoneMuted READ isMicrophoneMuted NOTIFY microphoneMutedChanged)
    Q_PROPERTY(bool peerMuted READ isPeerMuted NOTIFY peerMutedChanged)
    Q_PROPERTY(int callRecordingState READ getCallRecordingState NOTIFY callRecordingStateChanged)
    // The time since the call was answered ("m:ss", "h:mm:ss"); empty before.
    Q_PROPERTY(QString timer READ getTimer NOTIFY timerChanged)
    // Mute and volume act while the call carries sound (in a call, not held).
    Q_PROPERTY(bool enableSoundControls READ soundControlsEnabled NOTIFY stateChanged)
    // The call's security class (empty: none) and whether the account
    // subscribes to the classification service.
    Q_PROPERTY(QString inCallSecurityClassification READ getInCallSecurityClassification NOTIFY
                   inCallSecurityClassificationChanged)
    Q_PROPERTY(bool securityClassificationSubscribed READ isSecurityClassificationSubscribed NOTIFY
                   inCallSecurityClassificationChanged)

public:
    // 1 and 11 calling, 2 and 12 incoming, 3 and 5 active, 7 to 10 held.
    enum CallState {
        NotInACall = 0,
        Calling = 1,
        Incoming = 2,
        InACall = 3,
        UpdatingVideo = 4,
        InConference = 5,
        OnHold = 7,       // held by the user
        OnHoldByPeer = 8, // held by the other party
        OnHoldBoth = 9,
        OnHoldElsewhere = 10,
        WaitingForThem = 11,
        WaitingForUs = 12,
    };
    Q_ENUM(CallState)

    enum CallType {
        Audio = 0,
        Video = 1,
        VideoConference = 2,
        VideoShareSending = 3,
        VideoShareReceiving = 4,
        Dapi = 5,
        DapiConference = 6,
        // An audio call that is a conference (the call names its conference).
        AudioConference = 7
    };
    Q_ENUM(CallType)

    // The recording states the network reports.
    enum CallRecordingState { CRS_NONE = -1, CRS_STOPPED = 0, CRS_RECORDING = 1, CRS_PAUSED = 2 };
    Q_ENUM(CallRecordingState)

    // What became of a request: ok with what the answer names (a park's extension), or why not.
    using Done = std::function<void(bool ok, const QString& error)>;
    // How a call asks the service for something: the verb ("answer",
    // "decline", "hang-up", "hold", "resume") for this call's id.
    // "dtmf" carries the tones as the argument "tones". `done`, when set,
    // hears the service's answer.
    using Requester = std::function<void(const QString& verb, const QString& callId, const QVariantMap& arguments,
                                         const Done& done)>;
    // Asked before an incoming call is answered; false holds the answer
    // back (the call controller asks the user first, and
    // cbCallConfirmed() answers).
    using AnswerGate = std::function<bool(CallBasePtr* call)>;
    // Runs the answer the user confirmed (cbCallConfirmed): the call
    // controller first holds the call that goes on.
    using ConfirmedAnswer = std::function<void(CallBasePtr* call)>;
    using Uri = Hyl::Core::Refcounting::SmartPtr<Hyl::Sip::UriPtr>;

    CallBasePtr(const QString& id, const QString& peer, bool incoming, bool video, Requester requester,
                QObject* parent = nullptr);

    QString objectId() const { return m_Id; }
    QString getPeer() const { return m_Peer; }
    bool isIncoming() const { return m_Incoming; }
    bool isVideo() const { return m_Video; }
    // The call's kind (CallType); a call the service did not give another
    // kind is a video call, an audio conference or an audio call.
    int getType() const
    {
        if (m_Kind >= 0)
            return m_Kind;
        if (m_Video)
            return Video;
        return isConferenceCall() ? AudioConference : Audio;
    }
    void setType(int kind);
    CallState getCallState() const { return m_State; }
    int getCallStateValue() const { return m_State; }
    // The video's state: the call's state while it is a video call.
    CallState getVideoState() const { return m_Video ? m_State : NotInACall; }
    bool hasVideo() const { return m_Video; }
    // An incoming call for an executive that an assistant takes.
    bool isExecutiveCall() const { return !m_ExecutiveUri.isNull(); }

    // The call's addresses as the network gave them (each may be null).
    Uri getFromUri() const { return m_FromUri; }
    Uri getTransferredUri() const { return m_TransferredUri; }
    Uri getExecutiveUri() const { return m_ExecutiveUri; }
    // An incoming call placed by an assistant as an executive: the
    // executive's address (empty otherwise).
    QString getOnBehalfOf() const { return m_OnBehalfOf; }
    void setOnBehalfOf(const QString& executive) { m_OnBehalfOf = executive; }
    bool isConferenceCall() const { return !m_ConferenceUri.isEmpty(); }
    QString getConferenceUri() const { return m_ConferenceUri; }
    QStringList getAdditionalIdentities() const { return m_Identities; }
    // Sets the addresses from their texts; a text that is no SIP address
    // leaves that address null.
    void setAddresses(const QString& from, const QString& transferred, const QString& executive,
                      const QString& conference, const QStringList& identities);

    // The other party's telephone number: the user part of its address when
    // that is a number ("+49 30 1234", "1234"), else empty.
    QString getPhoneNumber() const;
    // Who the executive call is for (the executive address's user part).
    QString getExecutiveName() const;

    // The name the program shows for the other party.
    QString getCallerName() const { return m_CallerName; }
    void setCallerName(const QString& name);

    // A call that must not ring (the network asked for silence).
    bool isRingSuppressed() const { return m_RingSuppressed; }
    void setRingSuppressed(bool suppressed) { m_RingSuppressed = suppressed; }

    // The windows the media engine paints the video into (0: none): the
    // engine paints while the call goes on and both are not 0.
    void setVideoWindowIds(quintptr previewId, quintptr remoteId);
    // The engine's painter of this call's video (null before any window,
    // and for a call whose back end draws the video itself).
    VideoRenderer* videoRenderer() const { return m_Renderer; }
    // The back end draws this call's video itself (a SIP library): the
    // windows go to it (the calls area's video-windows, with the camera to
    // capture from) in place of the engine's painter.
    void setVideoDrawnByBackEnd(bool drawn) { m_DrawnByBackEnd = drawn; }
    bool isVideoDrawnByBackEnd() const { return m_DrawnByBackEnd; }
    using CameraSource = std::function<QByteArray()>;
    void setCameraSource(CameraSource source) { m_Camera = std::move(source); }
    // The size of the user's own video the call sends: empty without video
    // or without a camera. Where the size comes from is the media engine's
    // (the capturing camera's).
    using SizeSource = std::function<QSize()>;
    void setLocalVideoSizeSource(SizeSource source) { m_LocalVideoSize = std::move(source); }
    QSize getLocalVideoSize() const { return m_Video && m_LocalVideoSize ? m_LocalVideoSize() : QSize(); }
    quintptr getPreviewWindowId() const { return m_PreviewWindowId; }
    quintptr getVideoWindowId() const { return m_VideoWindowId; }

    void setAnswerGate(AnswerGate gate) { m_AnswerGate = std::move(gate); }
    void setConfirmedAnswer(ConfirmedAnswer answer) { m_ConfirmedAnswer = std::move(answer); }
    // Asks the service to answer this ringing call now, past the gate.
    void answerNow();
    // Holds the call when it is in progress and tells `done` the service's
    // answer; a call already on hold needs nothing (done at once, ok); any
    // other state cannot be held.
    void holdThen(const Done& done);
    // Why the call ended (busy, declined, unreachable, no-answer, remote,
    // hung-up); empty while it goes on.
    QString getEndReason() const { return m_EndReason; }

    Q_INVOKABLE void accept();
    Q_INVOKABLE void acceptAudioOnly();
    // Ends the call: declines a ringing incoming call, hangs up any other.
    Q_INVOKABLE void close();
    Q_INVOKABLE void hold();
    Q_INVOKABLE void resume();
    // Sends one tone while the call goes on: 0 to 9, 10 for "*", 11 for "#".
    Q_INVOKABLE void sendDTMF(const QVariant& value);
    // Sends a dialled sequence ("123#", "+49,,1") while the call goes on;
    // characters other than digits, "*", "#", "+" and "," are dropped.
    Q_INVOKABLE void appendDTMFSequence(const QString& sequence);
    // The tones this call sent, in order.
    QString sentTones() const { return m_SentTones; }

    // The user's microphone in this call, as the service confirmed it; the
    // far party's microphone.
    bool isMicrophoneMuted() const { return m_MicrophoneMuted; }
    bool isPeerMuted() const { return m_PeerMuted; }
    Q_INVOKABLE void muteMicrophone();
    Q_INVOKABLE void unmuteMicrophone();
    // The recording state the network reports: -1 none, 0 stopped, 1
    // recording, 2 paused.
    int getCallRecordingState() const { return m_RecordingState; }
    // Asks the service to start, pause or resume (or, with `stop`, stop)
    // the recording in the session's recording mode (3 to 5).
    void record(int mode, bool stop);
    // Parks the call (at `extension`, or where the service chooses); `done`
    // hears the answer. The call then ends as "parked".
    void park(const QString& extension, const Done& done = Done());
    // Plays a sound file into the call in progress. The file is opened
    // here, before this returns, and stays open until the service has read
    // it: the caller may remove it (a temporary copy) as soon as this
    // returns. `done` hears the answer; false at once when the file cannot
    // be opened or the call is not in progress.
    void playFile(const QString& path, const Done& done = Done());
    // Transfers the call to `to` without consulting (blind); the service
    // reports "transferred" or a failure.
    void transfer(const QString& to);
    // An executive call goes back to the executive it came in for; the
    // service reports it as a transfer ("transferred" or a failure).
    void pushToExecutive();
    // Transfers the call to another executive of the user (an address).
    void transferToExecutive(const QString& executive);
    // Where the call was transferred (by the user or by the far party).
    QString transferredTo() const { return m_TransferredTo; }
    // Asks the service to join the call of the `destination` session into
    // this one (a conference).
    void join(const QString& originator, const QString& destination);
    // Adds or removes the call's video through the service; the new kind
    // shows when the service reports it.
    Q_INVOKABLE void setVideo(bool on);
    // Asks the service to give the call a security class of the account's.
    Q_INVOKABLE void classify(const QString& name);
    QString getInCallSecurityClassification() const { return m_Classification; }
    bool isSecurityClassificationSubscribed() const { return m_ClassificationSubscribed; }
    QString getTimer() const;
    // Whole seconds since the call was answered (-1 before), by the call's clock.
    qint64 secondsInCall() const;
    bool soundControlsEnabled() const { return m_State == InACall || m_State == InConference; }
    // The clock the timer reads (ms since 1970; the system's unless set).
    using Now = std::function<qint64()>;
    void setClock(Now now) { m_Now = std::move(now); }

    // The media link to the far party is lost (the service does not report
    // it yet: false).
    bool isSessionLost() const { return false; }

public slots:
    // The user confirmed answering this call while another one goes on.
    void cbCallConfirmed();

public:
    // Used by the controller: the state the service reported.
    void setCallState(CallState state);
    void setEnded(const QString& reason);
    void setMicrophoneMuted(bool muted);
    void setPeerMuted(bool muted);
    void setCallRecordingState(int state);
    void setTransferredTo(const QString& to) { m_TransferredTo = to; }
    void setConferenceUri(const QString& uri) { m_ConferenceUri = uri; }
    // The service reported the call's video on or off.
    void setVideoOn(bool on);
    void setInCallSecurityClassification(const QString& name);
    void setSecurityClassificationSubscribed(bool subscribed);
    // Tells the timer's readers that a second went by (the window's clock).
    Q_INVOKABLE void tick()
    {
        if (m_AnsweredAt >= 0)
            emit timerChanged();
    }

signals:
    void stateChanged();
    void callStateChanged(Vyx::MediaEngine::CallBasePtr* call, Vyx::MediaEngine::CallBasePtr::CallState state);
    void videoStateChanged(Vyx::MediaEngine::CallBasePtr* call, Vyx::MediaEngine::CallBasePtr::CallState state);
    // The call was answered (here or elsewhere) / ended.
    void opened();
    void closed();
    void callerNameChanged();
    void microphoneMutedChanged();
    void peerMutedChanged();
    void callRecordingStateChanged();
    void sessionLostChanged();
    void typeChanged();
    void timerChanged();
    void inCallSecurityClassificationChanged();

private:
    // What an answer asks: {video: false} after acceptAudioOnly().
    QVariantMap answerArguments() const;

    QString m_Id;
    QString m_Peer;
    bool m_Incoming;
    bool m_Video;
    int m_Kind = -1;
    CallState m_State;
    QString m_EndReason;
    Requester m_Requester;
    AnswerGate m_AnswerGate;
    ConfirmedAnswer m_ConfirmedAnswer;
    Uri m_FromUri;
    Uri m_TransferredUri;
    Uri m_ExecutiveUri;
    QString m_OnBehalfOf;
    QString m_ConferenceUri;
    QStringList m_Identities;
    QString m_CallerName;
    bool m_RingSuppressed = false;
    quintptr m_PreviewWindowId = 0;
    quintptr m_VideoWindowId = 0;
    SizeSource m_LocalVideoSize;
    QString m_SentTones;
    bool m_MicrophoneMuted = false;
    bool m_PeerMuted = false;
    int m_RecordingState = -1;
    QString m_TransferredTo;
    VideoRenderer* m_Renderer = nullptr;
    bool m_DrawnByBackEnd = false;
    bool m_AnswerWithoutVideo = false;
    CameraSource m_Camera;
    QString m_Classification;
    bool m_ClassificationSubscribed = false;
    qint64 m_AnsweredAt = -1;
    Now m_Now;
    // Ticks each second from the answer to the end: timerChanged().
    QTimer m_Ticker;
};

// The call state a service word stands for ("ringing", "active", "held",
// "held-by-peer"), for an incoming or outgoing call.
CallBasePtr::CallState callStateFromService(const QString& state, bool incoming);

using Call = Hyl::Core::Refcounting::SmartPtr<CallBasePtr>;

} // namespace MediaEngine
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::MediaEngine::Call)
