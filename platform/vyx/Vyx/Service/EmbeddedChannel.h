#pragma once

#include <Vyx/Backend/Channel.h>

#include <QPointer>

namespace Vyx {
namespace Service {

class Connection;

// The embedded service as a back end: the session's channel over one
// Connection. A second back end (a server protocol) is another Channel.
class EmbeddedChannel : public Backend::Channel
{
    Q_OBJECT

public:
    explicit EmbeddedChannel(Connection* connection, QObject* parent = nullptr);

protected:
    bool transmit(const Backend::Request& request) override;

private:
    QPointer<Connection> m_Connection;
};

} // namespace Service
} // namespace Vyx
