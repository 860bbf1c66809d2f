#pragma once

// What the benchmarks of the main window's contact list share: alice signed
// in to the embedded service with a roster of many contacts, a view timer
// the benchmark fires itself, and the figures they print.

#include <Vyx/Client.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include "libqml/window/qml_view.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace BenchSupport {

// A view timer that runs only when the benchmark fires it.
class ManualTimer : public QML::ViewTimer
{
public:
    using QML::ViewTimer::ViewTimer;
    void start(int) override { m_Active = true; }
    void stop() override { m_Active = false; }
    bool isActive() const override { return m_Active; }
    void fire()
    {
        m_Active = false;
        emit timeout();
    }

private:
    bool m_Active = false;
};

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

inline double worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The machine's load average over 1, 5 and 15 minutes, printed beside the
// figures.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// alice signed in to an embedded service whose roster holds `contacts` more.
struct RosterSignIn
{
    std::unique_ptr<Vyx::Service::Service> service;
    std::unique_ptr<Vyx::Client> client;
    // Null when the roster or the sign-in failed (said on stderr).
    Vyx::Sessions::SessionManagerBase* session = nullptr;
};

inline RosterSignIn signInWithRoster(int contacts)
{
    RosterSignIn out;
    out.service
        = std::make_unique<Vyx::Service::Service>(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate());
    QString error;
    if (!Vyx::Service::Script(out.service.get())
             .run(QStringLiteral("roster-fill alice %1").arg(contacts), nullptr, &error)) {
        std::fprintf(stderr, "roster-fill failed: %s\n", qPrintable(error));
        return out;
    }
    out.client = std::make_unique<Vyx::Client>(nullptr, nullptr, QString(), out.service.get());
    Vyx::Utils::Credentials::CredentialsData data(QStringLiteral("alice@demo.tavo"));
    data.setPassword(QStringLiteral("alice"));
    Vyx::Utils::Credentials::UserCredentials credentials;
    credentials.setCredentials(2, data);
    if (!out.client->signin(credentials, nullptr, QStringLiteral("demo.tavo"), nullptr)) {
        std::fprintf(stderr, "alice did not sign in\n");
        return out;
    }
    out.service->scheduler()->runUntilIdle();
    Vyx::Sessions::SessionManagerBase* session = out.client->currentSession();
    if (session && session->isSignedIn())
        out.session = session;
    else
        std::fprintf(stderr, "alice did not sign in\n");
    return out;
}

} // namespace BenchSupport
