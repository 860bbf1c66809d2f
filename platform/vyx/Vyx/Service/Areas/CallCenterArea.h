#pragma once

#include <Vyx/Service/AreaHandler.h>

#include <Vyx/Backend/Vocabulary/CallCenter.h>

#include <QVariantMap>

namespace Vyx {
namespace Service {

// Area "call-center": the account's call-centre agent. Event "assigned" when
// a scenario assigns the service, and at every session opening of an agent
// (an account whose demo data has a "callCenter" record is one from the
// start). Verbs "get" (the agent's record) and "put" (publishes state, reason
// code and queue choices; every session of the account is told by
// "agent-changed"). A scenario can make the next get or put fail.
class CallCenterArea : public AreaHandler
{
public:
    using AreaHandler::AreaHandler;
    QString area() const override { return Backend::Vocabulary::CallCenter::Area; }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    void sessionOpened(Connection* connection) override;

    // The account (every account when empty) becomes an agent; its open
    // sessions are told.
    static void assign(Service* service, const QString& account);
    static bool isAssigned(Service* service, const QString& account);
    // The agent's record as "get" answers it (defaults filled in).
    static QVariantMap agent(Service* service, const QString& account);
    // Replaces the stored record (tests, scenarios).
    static void setAgent(Service* service, const QString& account, const QVariantMap& record);
    // The next "get" or "put" of the account (every account when empty)
    // fails; "none" clears it. False for another word.
    static bool failNext(Service* service, const QString& account, const QString& verb);

    // The five state names, by state number.
    static QVariantMap defaultStates();

private:
    Backend::Reply put(Connection* from, const Backend::Request& request);
    bool takeFailure(const QString& account, const QString& verb);
};

} // namespace Service
} // namespace Vyx
