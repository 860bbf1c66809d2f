#pragma once

#include <Vyx/Service/AreaHandler.h>

#include <Vyx/Backend/Vocabulary/CallCenter.h>

namespace Vyx {
namespace Service {

// Area "call-center": whether the account is a call-centre agent. No verbs
// yet; event "assigned" when a scenario assigns the service, and at every
// session opening of an agent.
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
};

} // namespace Service
} // namespace Vyx
