#pragma once

#include "SipCore.h"

#include <linphone++/linphone.hh>

namespace Vyx {
namespace Sip {

// Hands the library's callbacks, which come from inside Core::iterate(), to
// the core while it lives.
class SipCoreListener : public linphone::CoreListener
{
public:
    explicit SipCoreListener(SipCore* owner)
        : m_Owner(owner)
    {}
    void detach() { m_Owner = nullptr; }

    void onAccountRegistrationStateChanged(const std::shared_ptr<linphone::Core>&,
                                           const std::shared_ptr<linphone::Account>& account,
                                           linphone::RegistrationState state, const std::string& message) override
    {
        if (!m_Owner)
            return;
        const linphone::Reason error = account ? account->getError() : linphone::Reason::None;
        // The words a person understands for a refused password.
        if (state == linphone::RegistrationState::Failed
            && (error == linphone::Reason::Unauthorized || error == linphone::Reason::Forbidden))
            m_Owner->onRegistration(int(state),
                                    Backend::SipModule::refusedCredentials()
                                        + QStringLiteral(" (%1)").arg(QString::fromStdString(message).left(128)));
        else
            m_Owner->onRegistration(int(state), QString::fromStdString(message));
    }
    void onCallStateChanged(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Call>& call,
                            linphone::Call::State state, const std::string& message) override
    {
        if (m_Owner)
            m_Owner->onCallState(call, int(state), QString::fromStdString(message));
    }
    void onTransferStateChanged(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Call>& call,
                                linphone::Call::State state) override
    {
        if (m_Owner)
            m_Owner->onTransferState(call, int(state));
    }
    void onDtmfReceived(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Call>& call,
                        int dtmf) override
    {
        if (m_Owner)
            m_Owner->onTone(call, dtmf);
    }
    void onCallLogUpdated(const std::shared_ptr<linphone::Core>&,
                          const std::shared_ptr<linphone::CallLog>& log) override
    {
        if (m_Owner)
            m_Owner->onCallLogged(log);
    }
    // Notices outside a subscription too (a mailbox's message summaries).
    void onNotifyReceived(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Event>&,
                          const std::string& name, const std::shared_ptr<const linphone::Content>& body) override
    {
        if (!m_Owner)
            return;
        const QByteArray bytes = body && body->getBuffer()
                                     ? QByteArray(reinterpret_cast<const char*>(body->getBuffer()),
                                                  int(qMin(body->getSize(), size_t(1) << 24)))
                                     : QByteArray();
        emit m_Owner->notified(QString::fromStdString(name), bytes);
    }

private:
    SipCore* m_Owner;
};

} // namespace Sip
} // namespace Vyx
