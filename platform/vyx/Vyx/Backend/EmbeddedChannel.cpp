/*
 * Makes one Service::Connection a Channel: transmit hands each request to the connection, and its
 * replied and delivered signals come back through receiveReply and receiveEvent.
 */
#include "EmbeddedChannel.h"

#include <Vyx/Service/Connection.h>

namespace Vyx {
namespace Backend {

EmbeddedChannel::EmbeddedChannel(Service::Connection* connection, QObject* parent)
    : Channel(parent)
    , m_Connection(connection)
{
    connect(connection, &Service::Connection::replied, this, &EmbeddedChannel::receiveReply);
    connect(connection, &Service::Connection::delivered, this, &EmbeddedChannel::receiveEvent);
}

bool EmbeddedChannel::transmit(const Request& request)
{
    // The QPointer reads null once the connection is deleted, so nothing is sent then.
    if (!m_Connection || m_Connection->isFinished())
        return false;
    m_Connection->request(request);
    return true;
}

} // namespace Backend
} // namespace Vyx
