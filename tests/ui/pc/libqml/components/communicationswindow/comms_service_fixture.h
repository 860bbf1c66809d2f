// A small embedded service for the communications window's collaborators:
// alice and bob signed in, alice calling bob (answered or ringing) or
// entering a room. Torn down by reset().
#pragma once

#include "demo_credentials.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QList>

#include <memory>

namespace TestSupport {

// start() has to come first: settle(), the two scenario methods and the alice and bob fields all
// rely on the service and sessions it creates. reset() undoes it, and the fixture can then be
// started again.
class CommsServiceFixture
{
public:
    // Signs alice and bob in; false when either fails.
    bool start()
    {
        // The clock is made before the service because the service is handed m_Clock.get().
        // reset() releases the service before the clock, so the clock outlives the service.
        m_Clock.reset(new Vyx::Service::ManualClock(nullptr));
        m_Service.reset(new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(),
                                                  nullptr, m_Clock.get()));
        // Both sign-ins are tried even when alice's fails. Each one returns null on failure, so
        // start() reports false.
        alice = signIn(QStringLiteral("alice@demo.tavo"));
        bob = signIn(QStringLiteral("bob@demo.tavo"));
        return alice && bob;
    }
    void reset()
    {
        // The clients are deleted before the service they were built on. m_Clients also holds
        // clients whose sign-in failed.
        qDeleteAll(m_Clients);
        m_Clients.clear();
        m_Service.reset();
        m_Clock.reset();
        // alice and bob came from the deleted clients, so they are cleared to keep them from being
        // used after reset().
        alice = bob = nullptr;
    }
    // With Timing::immediate, draining the scheduler makes the effects of each controller call
    // visible before the caller continues.
    void settle() { m_Service->scheduler()->runUntilIdle(); }
    Vyx::Service::Service* service() const { return m_Service.get(); }

    // alice calls bob; bob answers when `answer`. alice's session.
    Vyx::Controllers::CommunicationSession* aliceCallsBob(bool answer)
    {
        alice->commsSessionController()->createCall(QStringLiteral("sip:bob@demo.tavo"));
        settle();
        const auto theirs = bob->commsSessionController()->getSessions();
        const auto ours = alice->commsSessionController()->getSessions();
        // Exactly one session is needed on each side. Sessions left from an earlier call in the
        // same start() make this return null.
        if (theirs.size() != 1 || ours.size() != 1)
            return nullptr;
        if (answer) {
            // bob answers on his own session, and the settle() that follows carries the answer
            // over to alice's side.
            theirs.first()->acceptCall();
            settle();
        }
        return ours.first();
    }
    // alice enters a room of the service. Her session.
    Vyx::Controllers::CommunicationSession* aliceJoinsARoom()
    {
        if (!alice->xmppChatController()->joinRoom(QStringLiteral("lobby@conference.demo.tavo")))
            return nullptr;
        settle();
        const auto ours = alice->commsSessionController()->getSessions();
        return ours.size() == 1 ? ours.first() : nullptr;
    }

    Vyx::Sessions::SessionManagerBase* alice = nullptr;
    Vyx::Sessions::SessionManagerBase* bob = nullptr;

private:
    Vyx::Sessions::SessionManagerBase* signIn(const QString& user)
    {
        auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service.get());
        // The client is appended before signing in, so reset() deletes it even if sign-in fails.
        m_Clients.append(client);
        if (!client->signin(credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
            return nullptr;
        settle();
        Vyx::Sessions::SessionManagerBase* session = client->currentSession();
        return session && session->isSignedIn() ? session : nullptr;
    }

    // Members are destroyed in reverse order, so the service goes before this clock even without
    // reset().
    std::unique_ptr<Vyx::Service::ManualClock> m_Clock;
    std::unique_ptr<Vyx::Service::Service> m_Service;
    QList<Vyx::Client*> m_Clients;
};

} // namespace TestSupport
