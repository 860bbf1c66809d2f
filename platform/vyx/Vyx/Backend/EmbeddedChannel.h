#pragma once

#include <Vyx/Backend/Channel.h>

#include <QPointer>

namespace Vyx {
namespace Service {
class Connection;
}
namespace Backend {

// The embedded service as a back end: the session's channel over one
// Connection. A second back end (a server protocol) is another Channel.
class EmbeddedChannel : public Channel
{
    Q_OBJECT

public:
    explicit EmbeddedChannel(Service::Connection* connection, QObject* parent = nullptr);

protected:
    bool transmit(const Request& request) override;

private:
    QPointer<Service::Connection> m_Connection;
};

} // namespace Backend
} // namespace Vyx
