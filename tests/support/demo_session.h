#pragma once

// A user signed in to the embedded service, for tests that need a real
// session: the service with its demo data, on a driven clock and without
// simulated delays, and one client of it.

#include "demo_credentials.h"

#include <Vyx/Client.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QObject>
#include <QString>

namespace TestSupport {

struct DemoSignIn
{
    Vyx::Service::ManualClock* clock = nullptr;
    Vyx::Service::Service* service = nullptr;
    Vyx::Client* client = nullptr;
    // Null when the sign-in failed.
    Vyx::Sessions::SessionManagerBase* session = nullptr;
};

// Signs `user` in with the demo account's password and runs the service
// until it is idle. The clock belongs to `owner`; the service and the
// client live as long as the test program.
// `data`: the service's data (the built-in demo data when not given).
inline DemoSignIn signInToDemoService(QObject* owner, const QString& user,
                                      const Vyx::Service::DemoData& data = Vyx::Service::DemoData::builtIn())
{
    DemoSignIn demo;
    demo.clock = new Vyx::Service::ManualClock(owner);
    demo.service = new Vyx::Service::Service(data, Vyx::Service::Timing::immediate(), nullptr, demo.clock);
    demo.client = new Vyx::Client(nullptr, nullptr, QString(), demo.service);
    if (!demo.client->signin(credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return demo;
    demo.service->scheduler()->runUntilIdle();
    Vyx::Sessions::SessionManagerBase* session = demo.client->currentSession();
    if (session && session->isSignedIn())
        demo.session = session;
    return demo;
}

} // namespace TestSupport
