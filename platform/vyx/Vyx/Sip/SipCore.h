#pragma once

#include <Vyx/Backend/SipModule.h>

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QTimer;

namespace linphone {
class Call;
class Core;
} // namespace linphone

namespace Vyx {
namespace Sip {

// One SIP account's core of the SIP library: registers with digest
// credentials, places and takes audio calls, and tells what happens to
// them. The library is driven from the thread this object lives in alone:
// a timer of that thread iterates it, and every signal comes from inside
// that iteration (so from the event loop, never from inside a call of
// this class).
//
// Calls are named by ids of this core ("sip-call-<n>"). A call's party is
// its address without scheme or parameters ("bob@tavo.test") and the
// display name it gave, as plain text (see plainName).
//
// Media from files in place of sound devices: SipAccount::mediaFiles, or
// the environment variable TAVO_SIP_MEDIA_FILES set (to anything) with
// TAVO_SIP_PLAY_FILE and TAVO_SIP_RECORD_FILE naming the files, for
// machines without sound devices (the tests).
class SipCore : public QObject
{
    Q_OBJECT

public:
    // How often the library is iterated while it runs.
    static constexpr int IterateMs = 20;
    // The longest display name taken from the network.
    static constexpr int MaxNameLength = 256;
    // A registration that held once and was lost is tried again after
    // RetryFirstMs, then after twice the last delay, up to RetryLongestMs.
    static constexpr int RetryFirstMs = 1000;
    static constexpr int RetryLongestMs = 30000;

    explicit SipCore(const Backend::SipAccount& account, QObject* parent = nullptr);
    ~SipCore() override;

    // Starts the library and the registration; false with the reason in
    // `why` when the account cannot be used.
    bool start(QString* why);
    bool isRegistered() const { return m_Registered; }
    const Backend::SipAccount& account() const { return m_Account; }

    // Calls `to` ("user", "user@domain" or a "sip:" address); the new
    // call's id, or empty with the reason in `why`.
    QString place(const QString& to, QString* why);
    bool answer(const QString& call, QString* why);
    bool decline(const QString& call, QString* why);
    bool hangUp(const QString& call, QString* why);
    // The party of a call this core knows ("" when it knows none).
    QString peerOf(const QString& call) const;

    // A display name from the network as plain text: control characters
    // and the marks that reorder text removed, cut to MaxNameLength.
    static QString plainName(const QString& name);
    // "user@domain" of an address given as "sip:user@domain;params", a
    // name-addr or a bare user (which takes `domain`).
    static QString addressOf(const QString& text, const QString& domain);

signals:
    // The registration's state (Protocol::LinkState) and, when it failed,
    // why (the registrar's words).
    void linkStateChanged(int state, const QString& reason);
    void incoming(const QString& call, const QString& peer, const QString& name);
    // The far side rings (outgoing calls).
    void ringing(const QString& call);
    // The call is connected, media flowing.
    void connected(const QString& call);
    // The call is over (Vocabulary::Calls::Value: hung-up, remote, busy,
    // declined, unreachable, no-answer).
    void ended(const QString& call, const QString& reason);

private:
    class Listener;
    friend class Listener;

    struct CallRecord
    {
        std::shared_ptr<linphone::Call> call;
        QString peer;
        bool incoming = false;
        bool connected = false;
        bool ended = false;
        // What the user did to end it (empty: the far side or the network).
        QString endedBy;
    };

    void onRegistration(int state, const QString& message);
    void onCallState(const std::shared_ptr<linphone::Call>& call, int state, const QString& message);
    QString idOf(const std::shared_ptr<linphone::Call>& call) const;
    CallRecord* recordOf(const QString& call, QString* why);
    // The record of an incoming call that still rings, else null (why).
    CallRecord* ringingHere(const QString& call, QString* why);
    QString reasonOf(const CallRecord& record) const;

    Backend::SipAccount m_Account;
    std::shared_ptr<linphone::Core> m_Core;
    std::shared_ptr<Listener> m_Listener;
    QTimer* m_Iterate = nullptr;
    QTimer* m_Retry = nullptr;
    int m_RetryMs = RetryFirstMs;
    QHash<QString, CallRecord> m_Calls;
    int m_NextCall = 0;
    bool m_Registered = false;
    bool m_WasRegistered = false;
};

} // namespace Sip
} // namespace Vyx
