#pragma once

#include <Vyx/Backend/Channel.h>

namespace Vyx {
namespace Services {
namespace CallCenter {

// The client side of the area "call-center": the session's call-centre agent
// handler. It tells when the service makes the account an agent
// (callCenterServiceAssigned, also at session opening for an agent); what an
// agent does comes with the agent's dialog.
class AgentHandler : public Backend::AreaController
{
    Q_OBJECT

public:
    explicit AgentHandler(QObject* parent = nullptr);

    bool isAssigned() const { return m_Assigned; }
    void handleEvent(const Backend::Event& event) override;

signals:
    void callCenterServiceAssigned();

private:
    bool m_Assigned = false;
};

} // namespace CallCenter
} // namespace Services
} // namespace Vyx
