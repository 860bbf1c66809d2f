#pragma once

#include <Vyx/Backend/SipModule.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTimer;

namespace linphone {
class Call;
class CallLog;
class Core;
} // namespace linphone

namespace Vyx {
namespace Sip {

class SipConference;
class SipCoreListener;
class SipTlsProbe;
class SipTransfers;
class SipVideo;

// One SIP account's core of the SIP library: registers with digest
// credentials, places and takes audio and video calls, and tells what
// happens to them. The library is driven from the thread this object lives in alone:
// a timer of that thread iterates it, and every signal comes from inside
// that iteration (so from the event loop, never from inside a call of
// this class).
//
// Calls are named by ids of this core ("sip-call-<n>"). A call's party is
// its address without scheme or parameters ("bob@tavo.test") and the
// display name it gave, as plain text (see SipText::plainName). A call in
// progress is in one of the calls area's states: active, held (by this
// side: the library's pause, a re-INVITE that sends only or nothing) or
// held-by-peer (the far side paused it); the library pauses a connected
// call by itself when another is answered or placed, and that call is told
// as held.
//
// Media from files in place of sound devices: SipAccount::mediaFiles, or
// the environment variable TAVO_SIP_MEDIA_FILES set (to anything) with
// TAVO_SIP_PLAY_FILE and TAVO_SIP_RECORD_FILE naming the files, for
// machines without sound devices (the tests); the camera is then the
// library's static picture of SipAccount::pictureFile (or of the file
// TAVO_SIP_PICTURE_FILE names).
//
// Video (VP8) is drawn by SipVideo into the native windows the program
// gives a call (setVideoWindows); see the functions at the end.
class SipCore : public QObject
{
    Q_OBJECT

public:
    // How often the library is iterated while it runs.
    static constexpr int IterateMs = 20;
    // The most received tones a call keeps (the last ones).
    static constexpr int MaxReceivedTones = 1024;
    // The most tones a call keeps waiting while others go out.
    static constexpr int MaxWaitingTones = 256;
    // A registration that held once and was lost is tried again after
    // RetryFirstMs, then after twice the last delay, up to RetryLongestMs.
    static constexpr int RetryFirstMs = 1000;
    static constexpr int RetryLongestMs = 30000;

    // The most incoming calls that ring at once: a caller beyond them hears
    // busy (486) and is never told to the calls area; a wave of such
    // refusals is logged at its first and every RefusalsLoggedEvery-th
    // refusal, and summed up when a call rings again.
    static constexpr int MaxRingingCalls = 8;
    static constexpr int RefusalsLoggedEvery = 100;

    explicit SipCore(const Backend::SipAccount& account, QObject* parent = nullptr);
    ~SipCore() override;

    // Starts the library and the registration; false with the reason in
    // `why` when the account cannot be used.
    bool start(QString* why);
    bool isRegistered() const { return m_Registered; }
    // Registers again with another account (address "user@domain" and
    // password) in place of the one it was started with, as a first
    // registration: refused credentials are a failed link. False, with the
    // reason in `why`, when it is not started or the address is none.
    bool useCredentials(const QString& address, const QString& password, QString* why);
    const Backend::SipAccount& account() const { return m_Account; }

    // Calls `to` ("user", "user@domain" or a "sip:" address); the new
    // call's id, or empty with the reason in `why`.
    QString place(const QString& to, QString* why, bool video = false);
    // Answers with video when `video` and the caller offered it.
    bool answer(const QString& call, QString* why, bool video = false);
    bool decline(const QString& call, QString* why);
    bool hangUp(const QString& call, QString* why);
    // Pauses an active call (held) and resumes a held one; the state
    // follows when the far side has taken the re-INVITE.
    bool hold(const QString& call, QString* why);
    bool resume(const QString& call, QString* why);
    // Silences the microphone of a call (or lets it be heard again). A
    // file played in place of the microphone (mediaFiles) is mixed in after
    // the microphone's gain, so it goes on sounding.
    bool setMuted(const QString& call, bool muted, QString* why);
    // Transfers a connected call to `to` (a REFER: the far party calls
    // `to`); the call ends "transferred" when the target has taken it.
    bool transfer(const QString& call, const QString& to, QString* why);
    // Whether the library holds the call's microphone muted.
    bool isMuted(const QString& call) const;
    // Sends telephone events (RFC 4733 unless the core was told to use SIP
    // INFO), one after the other; `tones` as SipText::isToneRequest takes
    // them. Tones asked for while others still go out follow them (up to
    // MaxWaitingTones).
    bool sendTones(const QString& call, const QString& tones, QString* why);
    // The party of a call this core knows ("" when it knows none).
    QString peerOf(const QString& call) const;
    // Why a call that ended failed, in words a person reads, where its
    // reason says too little (its media refused because one side requires
    // SRTP); empty otherwise, and once the call is gone.
    QString failureOf(const QString& call) const;
    // The calls area's state of a call ("" before it rings or connects).
    QString stateOf(const QString& call) const;
    // The tones received in a call, in their order (the last
    // MaxReceivedTones).
    QString receivedTones(const QString& call) const;

    // The library's core while it runs (null before start): what the
    // account keeps beside its calls (the call history) is read through it,
    // from this object's thread alone.
    std::shared_ptr<linphone::Core> library() const { return m_Core; }
    // Attended transfers and consultation calls (SipTransfers), and the
    // conference this side mixes (SipConference): both live as long as the
    // core.
    SipTransfers* transfers() const { return m_Transfers; }
    SipConference* conference() const { return m_Conference; }
    // Video. Whether the call carries video (for a call not yet connected:
    // whether video was asked, or offered by the caller).
    bool hasVideo(const QString& call) const;
    // Adds or removes the video of a connected call (a re-INVITE); the
    // far side's call follows, and videoChanged tells the outcome.
    bool setVideo(const QString& call, bool on, QString* why);
    // The native windows (X window ids; 0: none) the call's video and the
    // own camera's preview are drawn into.
    bool setVideoWindows(const QString& call, quintptr preview, quintptr remote, QString* why);
    // The cameras the library finds (its device names), and the one it
    // captures from; setCamera takes one of them (false for any other;
    // with media from files the static picture stays).
    QStringList cameras() const;
    QString camera() const;
    bool setCamera(const QString& name);
    // The drawing of the calls' video (null before start()).
    SipVideo* video() const { return m_Video; }

signals:
    // The registration's state (Protocol::LinkState) and, when it failed,
    // why (the registrar's words).
    void linkStateChanged(int state, const QString& reason);
    void incoming(const QString& call, const QString& peer, const QString& name);
    // The call's state changed (Vocabulary::Calls::Value: ringing when the
    // far side rings, active when connected or resumed, held, held-by-peer).
    void stateChanged(const QString& call, const QString& state);
    // The call was transferred to `to` ("sip:user@domain"): by this side
    // (it ends next) or, `remote`, by the far party (it goes on with `to`).
    void transferred(const QString& call, const QString& to, bool remote);
    // A telephone event arrived in the call (the calls area has no event
    // for it: logged, and kept in receivedTones).
    void toneReceived(const QString& call, QChar tone);
    // The call is over (Vocabulary::Calls::Value: hung-up, remote, busy,
    // declined, unreachable, no-answer).
    void ended(const QString& call, const QString& reason);
    // The library's call log changed (a call ended and was logged).
    void callLogged();
    // A notice (a SIP NOTIFY) of `event` arrived, with `body`.
    void notified(const QString& event, const QByteArray& body);
    // The call's video came or went: asked by this side, or `remote`ly.
    void videoChanged(const QString& call, bool on, bool remote);

private:
    friend class SipCoreListener;
    friend class SipConference;
    friend class SipTransfers;

    struct CallRecord
    {
        std::shared_ptr<linphone::Call> call;
        QString peer;
        bool incoming = false;
        bool connected = false;
        bool ended = false;
        // A hold or resume of either side is under way.
        bool changing = false;
        bool muted = false;
        // Where this side transfers the call ("sip:user@domain").
        QString transferTo;
        QString state;
        QString tones;
        // Tones asked for while the library still sends others.
        QString waitingTones;
        // What the user did to end it (empty: the far side or the network).
        QString endedBy;
        // Why it failed, where reasonOf says too little (see failureOf).
        QString failure;
        // The video told, and what this side asked of the change under
        // way (-1: nothing; the far side changed it).
        bool video = false;
        int videoWanted = -1;
        // Where its video is drawn (given again to new video streams).
        quintptr previewWindow = 0;
        quintptr remoteWindow = 0;
    };

    void onRegistration(int state, const QString& message);
    // Tells the registration failed (or lost) with `message`.
    void registrationFailed(const QString& message);
    void onCallState(const std::shared_ptr<linphone::Call>& call, int state, const QString& message);
    void onTone(const std::shared_ptr<linphone::Call>& call, int tone);
    void onTransferState(const std::shared_ptr<linphone::Call>& call, int state);
    void takeReferredCall(const std::shared_ptr<linphone::Call>& call);
    // Hands each call's waiting tones to the library once it takes them.
    void sendWaitingTones();
    void setState(const QString& id, CallRecord& record, const QString& state);
    // Pauses (on) or resumes a call through the library.
    bool pause(const QString& call, bool on, QString* why);
    // The record of a call in `state` and not changing, else null (why).
    CallRecord* recordIn(const QString& call, const QString& state, QString* why);
    QString idOf(const std::shared_ptr<linphone::Call>& call) const;
    CallRecord* recordOf(const QString& call, QString* why);
    // The record of an incoming call that still rings, else null (why).
    CallRecord* ringingHere(const QString& call, QString* why);
    QString reasonOf(const CallRecord& record) const;
    // An incoming call beyond MaxRingingCalls: declined busy (true), its
    // entry kept out of the call log.
    bool refuseBeyondLimit(const std::shared_ptr<linphone::Call>& call);
    // The count of incoming calls that ring (not answered, not ended).
    int ringingCount() const;
    // A call refused busy changed state: when the library releases it, it
    // leaves the call log. False for any other call.
    bool takeRefused(const std::shared_ptr<linphone::Call>& call, int state);
    // The library logged a call: one it refused by itself before telling it
    // (an offer it cannot take, a duplicate) is logged here with its reason,
    // now and then in a flood, and kept out of the call log; any other is
    // told by callLogged.
    void onCallLogged(const std::shared_ptr<linphone::CallLog>& log);
    // Takes a call's entry out of the call log (after this iteration).
    void forgetLog(const std::shared_ptr<linphone::CallLog>& log);
    // Why a call failed where the reason says too little (its media
    // refused: SRTP required by one side), in words a person reads with
    // the SIP status; empty otherwise.
    QString failureOf(const CallRecord& record, const QString& message) const;
    // The streams run: tells a change of the call's video.
    void onStreamsRunning(const QString& id, CallRecord& record);
    // The call ended: its preview window is drawn into no more.
    void releaseVideo(CallRecord& record);

    Backend::SipAccount m_Account;
    std::shared_ptr<linphone::Core> m_Core;
    std::shared_ptr<SipCoreListener> m_Listener;
    QTimer* m_Iterate = nullptr;
    QTimer* m_Retry = nullptr;
    // The probe of the registrar's TLS while one runs.
    QPointer<SipTlsProbe> m_Probe;
    int m_RetryMs = RetryFirstMs;
    QHash<QString, CallRecord> m_Calls;
    int m_NextCall = 0;
    // The calls refused busy until the library releases them, and the
    // refusals of the wave under way.
    QList<std::shared_ptr<linphone::Call>> m_Refused;
    int m_RefusedInWave = 0;
    int m_RefusedByLibrary = 0;
    bool m_Registered = false;
    bool m_WasRegistered = false;
    SipTransfers* m_Transfers = nullptr;
    SipConference* m_Conference = nullptr;
    SipVideo* m_Video = nullptr;
};

} // namespace Sip
} // namespace Vyx
