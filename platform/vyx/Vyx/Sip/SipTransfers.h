#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

namespace linphone {
class Call;
} // namespace linphone

namespace Vyx {
namespace Sip {

class SipCore;

// A SipCore's consultation calls and attended transfers, on the core's
// thread.
//
// This side transfers (the transferring party): a call's far party is sent
// to the far party of another call of this side by a REFER whose target
// replaces that other call (the library's transferToAnother); the far party
// calls the target, whose side takes the new call in place of this side's,
// and once the target has taken it both calls of this side are told "done"
// and end "transferred". A failure (the target's call gone, refused) is told
// "failed" on both, and both go on.
//
// The far party of a transfer (the transferee): the library follows the
// REFER in a call of its own, which goes on under the transferred call's id
// (SipCore); a call that fails before it connects gives the id back to the
// call it was to replace, which goes on. The target: a call that comes in to
// replace one of this side's calls goes on under that call's id.
class SipTransfers : public QObject
{
    Q_OBJECT

public:
    // Lives as long as `core`, whose child it is.
    // How long the end of a consultation the far side hung up during an
    // attended transfer waits for the transfer's outcome (which decides
    // whether it ended "transferred").
    static constexpr int ConsultationEndWaitMs = 2000;

    explicit SipTransfers(SipCore* core);

    // Places a call to `to` beside the connected `call` to consult its
    // party (the library holds `call` while the new one goes on); the new
    // call's id, or empty with the reason in `why`.
    QString consult(const QString& call, const QString& to, QString* why);
    // The call a consultation call was placed beside, once (its first
    // state event names it); empty after that and for any other call.
    QString takeConsultationOf(const QString& call);
    // Sends the far party of `call` to the far party of `consultation` (both
    // connected calls of this side); the outcome follows as transferResult.
    bool transferToThis(const QString& call, const QString& consultation, QString* why);
    // Whether `call` is one of the two calls of an attended transfer under
    // way.
    bool isTransferring(const QString& call) const;

signals:
    // An attended transfer's outcome on one call of this side: `result`
    // done or failed (Vocabulary::Calls::Value), `code` the failure's SIP
    // status where the library gave one (else 0). `remote`: the far side
    // transferred this call, which now reaches `to` ("sip:user@domain").
    void transferResult(const QString& call, const QString& result, int code, bool remote, const QString& to);

private:
    friend class SipCore;

    // A call the library placed to follow a REFER in place of `before`.
    struct Referred
    {
        std::shared_ptr<linphone::Call> before;
        std::shared_ptr<linphone::Call> made;
        // The REFER replaces a call at its target (an attended transfer).
        bool attended = false;
        QString to;
    };

    // The core's hooks: true when the state was taken here (the core does
    // nothing more with it).
    bool takeCallState(const std::shared_ptr<linphone::Call>& call, int state);
    bool takeTransferState(const std::shared_ptr<linphone::Call>& call, int state);
    void referred(const QString& id, const std::shared_ptr<linphone::Call>& before,
                  const std::shared_ptr<linphone::Call>& made);

    bool takeReplacingCall(const std::shared_ptr<linphone::Call>& call);
    bool takeReferredState(const std::shared_ptr<linphone::Call>& call, int state);
    bool holdConsultationEnd(const std::shared_ptr<linphone::Call>& call, int state);
    void endConsultation(const QString& id, const QString& reason);
    void forget(const QString& call);

    SipCore* m_Core;
    // A consultation call's id -> the call it was placed beside.
    QHash<QString, QString> m_ConsultationOf;
    QSet<QString> m_Told;
    // The call transferred -> the call whose party it goes to, while the
    // transfer is under way.
    QHash<QString, QString> m_Attended;
    // The calls of this side a far party's REFER is being followed for.
    QHash<QString, Referred> m_Referred;
    // Consultations whose end waits for their transfer's outcome -> whether
    // the library has released the call.
    QHash<QString, bool> m_EndWaiting;
};

} // namespace Sip
} // namespace Vyx
