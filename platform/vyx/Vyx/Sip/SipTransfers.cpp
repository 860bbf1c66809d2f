/*
 * Keeps a SipCore's consultation calls and attended transfers, and the transfers a far party makes
 * of this side's calls. consult() and transferToThis() are the requests. SipCore feeds library
 * events in through takeCallState(), takeTransferState() and referred(), and its ended signal
 * reaches forget(). Four hashes and a set hold the state: consultations and whether they were
 * told, attended transfers under way, REFERs being followed, and consultation ends held back for a
 * transfer's outcome. Outcomes leave as transferResult and as the core's ended and transferred
 * signals.
 */
#include "SipTransfers.h"

#include "SipConference.h"
#include "SipCore.h"
#include "SipText.h"

#include <Vyx/Backend/Vocabulary/Calls.h>

#include <Hyl/Core/Logging/Log.h>

#include <QTimer>

#include <linphone++/linphone.hh>

namespace Vyx {
namespace Sip {

namespace CallsWords = Backend::Vocabulary::Calls;

namespace {

// End, Error and Released mean the library's call is finished; every other state, the held ones
// included, is still alive.
bool isTransferCallOver(const std::shared_ptr<linphone::Call>& call)
{
    const auto state = call->getState();
    return state == linphone::Call::State::End || state == linphone::Call::State::Error
           || state == linphone::Call::State::Released;
}

// The calls area's state of a call the library is in.
QString libraryStateOf(const std::shared_ptr<linphone::Call>& call)
{
    switch (call->getState()) {
    case linphone::Call::State::Paused:
    // Pausing already counts as held, so a call on its way to hold is not shown as active.
    case linphone::Call::State::Pausing: return CallsWords::Value::Held;
    case linphone::Call::State::PausedByRemote: return CallsWords::Value::HeldByPeer;
    default: return CallsWords::Value::Active;
    }
}

} // namespace

SipTransfers::SipTransfers(SipCore* core)
    : QObject(core)
    , m_Core(core)
{
    // Each end the core reports clears the call from the consultation and attended-transfer
    // bookkeeping.
    connect(core, &SipCore::ended, this, [this](const QString& call) { forget(call); });
}

void SipTransfers::forget(const QString& call)
{
    // The call is dropped both as a consultation (a key) and, in the loop below, as the call a
    // consultation was placed beside (a value).
    m_ConsultationOf.remove(call);
    m_Told.remove(call);
    for (auto it = m_ConsultationOf.begin(); it != m_ConsultationOf.end();) {
        if (it.value() == call)
            it = m_ConsultationOf.erase(it);
        else
            ++it;
    }
    // A transfer whose call ended (hung up meanwhile) is over: the other
    // call is free again.
    for (auto it = m_Attended.begin(); it != m_Attended.end();) {
        if (it.key() == call || it.value() == call) {
            LOG_WARNING() << "SIP: the transfer of call " << it.key() << " ended with call " << call;
            // The partner that is left loses its transferTo, so it can be consulted or transferred
            // again; a partner that is gone too is skipped.
            if (SipCore::CallRecord* other = m_Core->recordOf(it.key() == call ? it.value() : it.key(), nullptr))
                other->transferTo.clear();
            it = m_Attended.erase(it);
        } else {
            ++it;
        }
    }
}

QString SipTransfers::consult(const QString& call, const QString& to, QString* why)
{
    // Lets the checks below write a reason without testing `why` each time.
    QString ignored;
    if (!why)
        why = &ignored;
    SipCore::CallRecord* record = m_Core->recordOf(call, why);
    if (!record)
        return QString();
    // The refusals are checked in order: a bad address, a call not connected, a call that is a
    // consultation or already has one, a conference, a transfer under way. Only the first that
    // applies is told.
    if (to.trimmed().isEmpty() || to.size() > 1024)
        *why = QStringLiteral("\"%1\" is no address to consult").arg(to.left(64));
    else if (!record->connected)
        *why = QStringLiteral("the call %1 is not connected").arg(call.left(64));
    else if (m_ConsultationOf.contains(call))
        *why = QStringLiteral("the call %1 is a consultation itself").arg(call.left(64));
    else if (!m_ConsultationOf.key(call).isEmpty())
        *why = QStringLiteral("the call %1 has a consultation already").arg(call.left(64));
    else if (m_Core->conference()->hosts(call))
        *why = QStringLiteral("the call %1 is a conference").arg(call.left(64));
    else if (isTransferring(call) || !record->transferTo.isEmpty())
        *why = QStringLiteral("the call %1 is being transferred").arg(call.left(64));
    else {
        // Only a call that was placed is recorded; on failure the reason is left to place().
        const QString made = m_Core->place(to, why);
        if (made.isEmpty())
            return QString();
        LOG_INFO() << "SIP: call " << made << " consults beside call " << call;
        // Keyed by the new call, so key(call) finds the consultation of a call and contains(call)
        // finds whether a call is one.
        m_ConsultationOf.insert(made, call);
        return made;
    }
    return QString();
}

QString SipTransfers::takeConsultationOf(const QString& call)
{
    // m_Told makes this answer once: the first ask names the call beside it, and later asks get
    // empty, as does a call that is no consultation.
    if (!m_ConsultationOf.contains(call) || m_Told.contains(call))
        return QString();
    m_Told.insert(call);
    return m_ConsultationOf.value(call);
}

bool SipTransfers::isTransferring(const QString& call) const
{
    // Either call counts: the key is the transferred call, the value its consultation.
    return m_Attended.contains(call) || !m_Attended.key(call).isEmpty();
}

bool SipTransfers::transferToThis(const QString& call, const QString& consultation, QString* why)
{
    // The reason is gathered here, so `why` is written only on refusal; the first lookup writes
    // its own reason.
    QString refused;
    SipCore::CallRecord* first = m_Core->recordOf(call, why);
    if (!first)
        return false;
    SipCore::CallRecord* second = nullptr;
    if (consultation == call)
        refused = QStringLiteral("the call %1 cannot be transferred to itself").arg(call.left(64));
    else if (!(second = m_Core->recordOf(consultation, nullptr)))
        refused = QStringLiteral("no consultation call \"%1\"").arg(consultation.left(64));
    else if (!first->connected || !second->connected)
        refused = QStringLiteral("the call %1 is not connected").arg((first->connected ? consultation : call).left(64));
    else if (m_Core->conference()->hosts(call) || m_Core->conference()->hosts(consultation))
        refused = QStringLiteral("the call %1 is a conference")
                      .arg((m_Core->conference()->hosts(call) ? call : consultation).left(64));
    else if (isTransferring(call) || isTransferring(consultation) || !first->transferTo.isEmpty()
             || !second->transferTo.isEmpty())
        refused = QStringLiteral("the call %1 is being transferred").arg(call.left(64));
    else if (first->call->transferToAnother(second->call) != 0)
        refused = QStringLiteral("the call %1 could not be transferred now").arg(call.left(64));
    // transferToAnother is the last check, so the library is asked only when every other check
    // passed; a non-zero result is a refusal.
    if (!refused.isEmpty()) {
        if (why)
            *why = refused;
        return false;
    }
    // Each call records where its party goes, e.g. the transferred call's transferTo becomes
    // "sip:" plus the consultation's peer; a set transferTo also blocks new consultations and
    // transfers until the outcome.
    first->transferTo = QStringLiteral("sip:") + second->peer;
    second->transferTo = QStringLiteral("sip:") + first->peer;
    m_Attended.insert(call, consultation);
    LOG_INFO() << "SIP: call " << call << " is transferred to the party of call " << consultation;
    return true;
}

bool SipTransfers::takeTransferState(const std::shared_ptr<linphone::Call>& call, int state)
{
    // Only transfers this side started are taken; any other call returns false, so the core
    // handles the state.
    const QString id = m_Core->idOf(call);
    if (id.isEmpty() || !m_Attended.contains(id))
        return false;
    const QString consultation = m_Attended.value(id);
    // `state` is the transfer's progress given as a call state: only Connected (the target took
    // the call) and Error end it; earlier steps are swallowed with true.
    const auto transferState = linphone::Call::State(state);
    if (transferState != linphone::Call::State::Connected && transferState != linphone::Call::State::Error)
        return true;
    // Removed before the results are emitted, so isTransferring is already false for both calls
    // when they are told.
    m_Attended.remove(id);
    const bool done = transferState == linphone::Call::State::Connected;
    const QString result = done ? CallsWords::Value::Done : CallsWords::Value::Failed;
    // Both calls are told the same result; a call whose record is gone is skipped.
    for (const QString& mine : {id, consultation}) {
        SipCore::CallRecord* record = m_Core->recordOf(mine, nullptr);
        if (!record)
            continue;
        // Success marks both calls to end "transferred"; failure clears transferTo so both can be
        // transferred again.
        if (done)
            record->endedBy = CallsWords::Value::TransferredAway;
        else
            record->transferTo.clear();
        emit transferResult(mine, result, 0, false, QString());
    }
    if (!done) {
        LOG_WARNING() << "SIP: the transfer of call " << id << " to the party of call " << consultation << " failed";
        // Lets a consultation end that holdConsultationEnd held back through as a remote hang-up;
        // when none was held, endConsultation does nothing.
        endConsultation(consultation, CallsWords::Value::Remote);
        return true;
    }
    // The library ends the transferred call; the consultation is ended by
    // its party when the new call replaces it, or here.
    LOG_INFO() << "SIP: call " << id << " transferred to the party of call " << consultation;
    // Lets a held consultation end through as transferred, and hangs up the consultation if it is
    // still up.
    endConsultation(consultation, CallsWords::Value::TransferredAway);
    if (SipCore::CallRecord* record = m_Core->recordOf(consultation, nullptr);
        record && !isTransferCallOver(record->call))
        record->call->terminate();
    return true;
}

void SipTransfers::referred(const QString& id, const std::shared_ptr<linphone::Call>& before,
                            const std::shared_ptr<linphone::Call>& made)
{
    Referred referral;
    referral.before = before;
    referral.made = made;
    // A Replaces in the REFER's target marks an attended transfer; only those report their outcome
    // later.
    referral.attended
        = QString::fromStdString(before->getReferTo()).contains(QLatin1String("Replaces"), Qt::CaseInsensitive);
    const auto target = made->getRemoteAddress();
    // The target as "sip:user@domain", a bare user taking the account's domain (the part after
    // '@'); a call without a remote address gives "sip:".
    referral.to = QStringLiteral("sip:")
                  + SipText::addressOf(target ? QString::fromStdString(target->asStringUriOnly()) : QString(),
                                       m_Core->account().address.section(QLatin1Char('@'), 1));
    // Keyed by the transferred call's id; a second REFER for the same id replaces the first.
    m_Referred.insert(id, referral);
}

bool SipTransfers::takeCallState(const std::shared_ptr<linphone::Call>& call, int state)
{
    const auto callState = linphone::Call::State(state);
    // An incoming call may replace one of this side's calls; any other state goes first to a held
    // consultation end, then to followed REFERs.
    if (callState == linphone::Call::State::IncomingReceived)
        return takeReplacingCall(call);
    return holdConsultationEnd(call, state) || takeReferredState(call, state);
}

bool SipTransfers::holdConsultationEnd(const std::shared_ptr<linphone::Call>& call, int state)
{
    const auto callState = linphone::Call::State(state);
    const QString id = m_Core->idOf(call);
    if (id.isEmpty())
        return false;
    // While the end waits, every state of the call is swallowed; Released is only noted, so
    // endConsultation can drop the record once it tells the end.
    if (m_EndWaiting.contains(id)) {
        if (callState == linphone::Call::State::Released)
            m_EndWaiting[id] = true;
        return true;
    }
    if (callState != linphone::Call::State::End && callState != linphone::Call::State::Error)
        return false;
    // Only the consultation of a transfer under way (a value in m_Attended) whose end reason is
    // still empty is held back.
    SipCore::CallRecord* record = m_Attended.key(id).isEmpty() ? nullptr : m_Core->recordOf(id, nullptr);
    if (!record || !record->endedBy.isEmpty())
        return false;
    // The target's side ends the consultation when the new call from the
    // transferred party has replaced it, before the transferred party
    // tells the outcome: the end waits for it (at most
    // ConsultationEndWaitMs).
    m_EndWaiting.insert(id, false);
    // The timer keeps the id, not the record, which may be gone by then; an outcome in time
    // removes the id, and the timer then does nothing.
    QTimer::singleShot(ConsultationEndWaitMs, this, [this, id] {
        if (!m_EndWaiting.contains(id))
            return;
        // No outcome came, and the target is gone: the transfer failed.
        // (The library can lose the last word: a NOTIFY refused while the
        // far party resumes the call.)
        const QString first = m_Attended.key(id);
        m_Attended.remove(first);
        endConsultation(id, CallsWords::Value::Remote);
        if (first.isEmpty())
            return;
        LOG_WARNING() << "SIP: the transfer of call " << first << " had no outcome, and its target is gone: failed";
        if (SipCore::CallRecord* record = m_Core->recordOf(first, nullptr)) {
            record->transferTo.clear();
            emit transferResult(first, CallsWords::Value::Failed, 0, false, QString());
        }
    });
    return true;
}

void SipTransfers::endConsultation(const QString& id, const QString& reason)
{
    if (!m_EndWaiting.contains(id))
        return;
    // take() reads the flag and removes it, so a second end for the same id stops at the check
    // above.
    const bool released = m_EndWaiting.take(id);
    SipCore::CallRecord* record = m_Core->recordOf(id, nullptr);
    if (!record)
        return;
    record->ended = true;
    // A reason set earlier, such as TransferredAway, wins over `reason`.
    if (record->endedBy.isEmpty())
        record->endedBy = reason;
    LOG_INFO() << "SIP: call " << id << " ended: " << record->endedBy;
    emit m_Core->ended(id, record->endedBy);
    // The record is removed here only when the library has already released the call.
    if (released)
        m_Core->m_Calls.remove(id);
}

bool SipTransfers::takeReplacingCall(const std::shared_ptr<linphone::Call>& call)
{
    // A call that replaces one of this side's (the target of an attended
    // transfer): the library takes it and ends the replaced one; it goes on
    // under the replaced call's id, with its new party.
    const auto replaced = call->getReplacedCall();
    // A call that replaces none of this side's known calls returns false, leaving it to the core.
    const QString id = replaced ? m_Core->idOf(replaced) : QString();
    SipCore::CallRecord* record = id.isEmpty() ? nullptr : m_Core->recordOf(id, nullptr);
    if (!record)
        return false;
    const auto remote = call->getRemoteAddress();
    const QString to = QStringLiteral("sip:")
                       + SipText::addressOf(remote ? QString::fromStdString(remote->asStringUriOnly()) : QString(),
                                            m_Core->account().address.section(QLatin1Char('@'), 1));
    // The record follows the new library call under the old id, and changing is reset for it.
    record->call = call;
    record->changing = false;
    LOG_INFO() << "SIP: call " << id << " transferred by the far side: it goes on with " << to.left(256);
    // Told both as a remote transfer's result and as the core's transferred signal.
    emit transferResult(id, CallsWords::Value::Done, 0, true, to);
    emit m_Core->transferred(id, to, true);
    return true;
}

bool SipTransfers::takeReferredState(const std::shared_ptr<linphone::Call>& call, int state)
{
    auto it = m_Referred.begin();
    // Compared by the library's C object, not by the wrapper.
    while (it != m_Referred.end() && it->made->cPtr() != call->cPtr())
        ++it;
    if (it == m_Referred.end())
        return false;
    const QString id = it.key();
    const Referred referral = it.value();
    const auto callState = linphone::Call::State(state);
    // The REFER was followed: only an attended one is reported, and false lets the core handle the
    // Connected state too.
    if (callState == linphone::Call::State::Connected) {
        m_Referred.erase(it);
        if (referral.attended)
            emit transferResult(id, CallsWords::Value::Done, 0, true, referral.to);
        return false;
    }
    if (callState != linphone::Call::State::Error && callState != linphone::Call::State::End)
        return false;
    m_Referred.erase(it);
    SipCore::CallRecord* record = m_Core->recordOf(id, nullptr);
    // Nothing is restored when the record has moved on to another call or the call before the
    // REFER is over as well.
    if (!record || record->call->cPtr() != call->cPtr() || isTransferCallOver(referral.before))
        return false;
    // The new call failed before it connected: the call it was to take
    // the place of goes on, under its id.
    const auto error = call->getErrorInfo();
    const int code = error ? error->getProtocolCode() : 0;
    LOG_WARNING() << "SIP: the call to " << referral.to.left(256) << " for call " << id << " failed (" << code
                  << "); the call goes on";
    // The id returns to the call that was there before the REFER.
    record->call = referral.before;
    if (referral.attended)
        emit transferResult(id, CallsWords::Value::Failed, code, true, referral.to);
    // The library held the call to follow the REFER and resumes it by
    // itself: its states follow (held-by-peer while the far side holds it).
    if (referral.before->getState() == linphone::Call::State::Paused)
        record->changing = true;
    else
        m_Core->setState(id, *record, libraryStateOf(referral.before));
    return true;
}

} // namespace Sip
} // namespace Vyx
