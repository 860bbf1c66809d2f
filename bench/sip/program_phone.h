#pragma once

// The program's side of bench_sip: a session of the program (Vyx::Client
// on the tests' back end without calls) whose calls go over SIP through
// the session's SIP account, as the settings "sip/*" give it, driven
// through its communications controller as the windows drive it.

#include "fake_back_end.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>

#include <memory>

namespace BenchSip {

using Vyx::MediaEngine::CallBasePtr;

class ProgramPhone
{
public:
    // Signs `user`@tavo.test in with "secret"; false when refused.
    bool signIn(const QString& user)
    {
        m_BackEnd = std::make_unique<TestSupport::FakeBackEnd>();
        m_BackEnd->carried
            = QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
        m_Client = std::make_unique<Vyx::Client>(nullptr, nullptr, QString(), m_BackEnd.get());
        return m_Client->signin(
            TestSupport::credentialsFor(user + QStringLiteral("@tavo.test"), QStringLiteral("secret")), nullptr,
            QString(), nullptr);
    }
    Vyx::Sessions::SessionManagerBase* session() const { return m_Client ? m_Client->currentSession() : nullptr; }
    bool isRegistered() const
    {
        auto* s = session();
        return s && s->commsSessionController() && s->sipSession()
               && s->sipSession()->getState() == Vyx::Sessions::SubSession::Connected;
    }
    Vyx::Controllers::CommsSessionController* controller() const { return session()->commsSessionController(); }

    // Every call of the session's communications that is not over.
    QList<Vyx::MediaEngine::Call> liveCalls() const
    {
        QList<Vyx::MediaEngine::Call> calls;
        if (!session() || !session()->commsSessionController())
            return calls;
        for (Vyx::Controllers::CommunicationSession* one : controller()->getSessions())
            if (one->getCall() && one->getCall()->getCallState() != CallBasePtr::NotInACall)
                calls.append(one->getCall());
        return calls;
    }
    int count(std::initializer_list<int> states) const
    {
        int n = 0;
        for (const Vyx::MediaEngine::Call& call : liveCalls())
            n += std::find(states.begin(), states.end(), int(call->getCallState())) != states.end() ? 1 : 0;
        return n;
    }
    int connected() const { return count({CallBasePtr::InACall}); }
    int held() const { return count({CallBasePtr::OnHold, CallBasePtr::OnHoldByPeer, CallBasePtr::OnHoldBoth}); }
    // Answers every call that rings here (with video where offered).
    void answerRinging()
    {
        for (const Vyx::MediaEngine::Call& call : liveCalls())
            if (call->getCallState() == CallBasePtr::Incoming)
                call->accept();
    }

private:
    std::unique_ptr<TestSupport::FakeBackEnd> m_BackEnd;
    std::unique_ptr<Vyx::Client> m_Client;
};

} // namespace BenchSip
