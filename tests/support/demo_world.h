#pragma once

// The embedded service with its demo data, on a driven clock and without
// simulated delays, and any number of clients of it: the world a platform
// test signs its users in to. One per test function (made in init(), gone in
// cleanup()); it deletes its clients before the service.

#include "demo_credentials.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDebug>
#include <QList>
#include <QString>

#include <memory>

namespace TestSupport {

class DemoWorld
{
public:
    DemoWorld()
        : m_Clock(std::make_unique<Vyx::Service::ManualClock>())
        , m_Service(std::make_unique<Vyx::Service::Service>(Vyx::Service::DemoData::builtIn(),
                                                            Vyx::Service::Timing::immediate(), nullptr, m_Clock.get()))
        , m_Script(std::make_unique<Vyx::Service::Script>(m_Service.get()))
    {}

    ~DemoWorld()
    {
        deleteClients();
        m_Script.reset();
        m_Service.reset();
    }

    DemoWorld(const DemoWorld&) = delete;
    DemoWorld& operator=(const DemoWorld&) = delete;

    Vyx::Service::Service* service() const { return m_Service.get(); }
    Vyx::Service::ManualClock* clock() const { return m_Clock.get(); }
    Vyx::Service::Script* script() const { return m_Script.get(); }

    // A new client of the service; the world deletes it.
    Vyx::Client* newClient()
    {
        auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service.get());
        m_Clients.append(client);
        return client;
    }

    // Every client goes, with its session; the service stays.
    void deleteClients()
    {
        qDeleteAll(m_Clients);
        m_Clients.clear();
    }

    // Signs `user` in on a new client with the demo account's password and
    // runs the service until it is idle. Null unless the session is signed
    // in and has its communication sessions; `clientOut`, when given, gets
    // the client either way.
    Vyx::Sessions::SessionManagerBase* signIn(const QString& user, Vyx::Client** clientOut = nullptr)
    {
        Vyx::Client* client = newClient();
        if (clientOut)
            *clientOut = client;
        if (!client->signin(credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
            return nullptr;
        run();
        Vyx::Sessions::SessionManagerBase* session = client->currentSession();
        return session && session->isSignedIn() && session->commsSessionController() ? session : nullptr;
    }

    void run() { m_Service->scheduler()->runUntilIdle(); }

    // Plays one scenario line; the script's complaint is logged.
    bool play(const QString& line)
    {
        QString error;
        const bool ok = m_Script->run(line, nullptr, &error);
        if (!ok)
            qWarning() << error;
        return ok;
    }

    // Checks one scenario condition ("call <id> muted", ...).
    bool expect(const QString& condition) { return play(QStringLiteral("expect ") + condition); }

    static Vyx::Controllers::CommsSessionController* comms(Vyx::Sessions::SessionManagerBase* session)
    {
        return session ? session->commsSessionController() : nullptr;
    }

    // `caller` calls `address`, whose client `callee` answers: true when
    // both sides are in the call, with the two sessions.
    bool connectCall(Vyx::Sessions::SessionManagerBase* caller, const QString& address,
                     Vyx::Sessions::SessionManagerBase* callee, Vyx::Controllers::CommunicationSession** atCaller,
                     Vyx::Controllers::CommunicationSession** atCallee)
    {
        using Vyx::MediaEngine::CallBasePtr;
        comms(caller)->createCall(address);
        run();
        if (comms(caller)->getSessions().isEmpty() || comms(callee)->getSessions().isEmpty())
            return false;
        *atCaller = comms(caller)->getSessions().last();
        *atCallee = comms(callee)->getSessions().last();
        if (!(*atCaller)->getCall() || !(*atCallee)->getCall())
            return false;
        (*atCallee)->acceptCall();
        run();
        return (*atCaller)->getCall()->getCallState() == CallBasePtr::InACall
               && (*atCallee)->getCall()->getCallState() == CallBasePtr::InACall;
    }

private:
    std::unique_ptr<Vyx::Service::ManualClock> m_Clock;
    std::unique_ptr<Vyx::Service::Service> m_Service;
    std::unique_ptr<Vyx::Service::Script> m_Script;
    QList<Vyx::Client*> m_Clients;
};

} // namespace TestSupport
