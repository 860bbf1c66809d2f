// What SipCore does about calls it never tells: incoming calls beyond the
// most that may ring at once (a flood of INVITEs), and calls the library
// refused by itself (see SipCore.h).

#include "SipCore.h"
#include "SipText.h"

#include <Hyl/Core/Logging/Log.h>

#include <QTimer>

#include <linphone++/linphone.hh>

namespace Vyx {
namespace Sip {

namespace {

QString callerOf(const std::shared_ptr<linphone::Call>& call, const QString& domain)
{
    const auto remote = call ? call->getRemoteAddress() : nullptr;
    return SipText::plainAddress(
               SipText::addressOf(remote ? QString::fromStdString(remote->asStringUriOnly()) : QString(), domain))
        .left(128);
}

} // namespace

int SipCore::ringingCount() const
{
    int ringing = 0;
    for (const CallRecord& record : m_Calls)
        if (record.incoming && !record.connected && !record.ended)
            ++ringing;
    return ringing;
}

bool SipCore::refuseBeyondLimit(const std::shared_ptr<linphone::Call>& call)
{
    const QString domain = m_Account.address.section(QLatin1Char('@'), 1);
    if (ringingCount() < MaxRingingCalls) {
        if (m_RefusedInWave > 0)
            LOG_WARNING() << "SIP: " << m_RefusedInWave << " calls were refused busy while " << MaxRingingCalls
                          << " rang";
        m_RefusedInWave = 0;
        return false;
    }
    ++m_RefusedInWave;
    if (m_RefusedInWave == 1 || m_RefusedInWave % RefusalsLoggedEvery == 0)
        LOG_WARNING() << "SIP: a call from " << callerOf(call, domain) << " was refused busy: " << MaxRingingCalls
                      << " calls ring already (" << m_RefusedInWave << " refused in a row)";
    m_Refused.append(call);
    call->decline(linphone::Reason::Busy);
    return true;
}

bool SipCore::takeRefused(const std::shared_ptr<linphone::Call>& call, int state)
{
    for (int i = 0; i < m_Refused.size(); ++i) {
        if (m_Refused.at(i)->cPtr() != call->cPtr())
            continue;
        // Its entry left the call log when the library wrote it.
        if (linphone::Call::State(state) == linphone::Call::State::Released)
            m_Refused.removeAt(i);
        return true;
    }
    return false;
}

void SipCore::onCallLogged(const std::shared_ptr<linphone::CallLog>& log)
{
    // A caller refused busy never rang here: not a missed call.
    for (const auto& refused : qAsConst(m_Refused)) {
        if (log && refused->getCallLog() && refused->getCallLog()->cPtr() == log->cPtr()) {
            forgetLog(log);
            return;
        }
    }
    if (!log || log->getDir() != linphone::Call::Dir::Incoming
        || log->getStatus() != linphone::Call::Status::EarlyAborted) {
        emit callLogged();
        return;
    }
    // Never told, so neither a missed call: it leaves the call log, and a
    // flood of them leaves a line now and then.
    ++m_RefusedByLibrary;
    if (m_RefusedByLibrary == 1 || m_RefusedByLibrary % RefusalsLoggedEvery == 0) {
        const auto from = log->getRemoteAddress();
        const auto error = log->getErrorInfo();
        const QString caller = SipText::plainAddress(
            SipText::addressOf(from ? QString::fromStdString(from->asStringUriOnly()) : QString(),
                               m_Account.address.section(QLatin1Char('@'), 1)));
        LOG_WARNING() << "SIP: a call from " << caller.left(128)
                      << " was refused by the SIP library: " << (error ? error->getProtocolCode() : 0) << ' '
                      << SipText::plainName(error ? QString::fromStdString(error->getPhrase()) : QString()).left(128)
                      << " (" << m_RefusedByLibrary << " so far)";
    }
    forgetLog(log);
}

void SipCore::forgetLog(const std::shared_ptr<linphone::CallLog>& log)
{
    if (!log)
        return;
    // After the library's iteration that wrote it.
    QTimer::singleShot(0, this, [this, log] {
        if (m_Core)
            m_Core->removeCallLog(log);
    });
}

} // namespace Sip
} // namespace Vyx
