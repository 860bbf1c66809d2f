#pragma once

#include <Vyx/Backend/Channel.h>

#include <QPointer>

namespace Vyx {
namespace Sessions {

class SessionManagerBase;

// The client side of area "calls" until the call controller takes it over:
// tells the session what the program already shows of calls (a call
// diverted elsewhere: SessionManagerBase::callDiverted).
class CallNotices : public Backend::AreaController
{
    Q_OBJECT

public:
    explicit CallNotices(SessionManagerBase* session);

    void handleEvent(const Backend::Event& event) override;

private:
    QPointer<SessionManagerBase> m_Session;
};

} // namespace Sessions
} // namespace Vyx
