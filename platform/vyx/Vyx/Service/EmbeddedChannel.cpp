/*
 * Connects one Connection to the Channel interface. Requests go to the connection while it exists
 * and has not finished, and its replies and deliveries come back through the Channel's receive
 * slots.
 */
#include "EmbeddedChannel.h"

#include <Vyx/Service/Connection.h>

namespace Vyx {
namespace Service {

EmbeddedChannel::EmbeddedChannel(Connection* connection, QObject* parent)
    : Channel(parent)
    , m_Connection(connection)
{
    connect(connection, &Connection::replied, this, &EmbeddedChannel::receiveReply);
    connect(connection, &Connection::delivered, this, &EmbeddedChannel::receiveEvent);
}

bool EmbeddedChannel::transmit(const Backend::Request& request)
{
    // m_Connection is a QPointer, so a destroyed connection reads as null and the request is
    // refused.
    if (!m_Connection || m_Connection->isFinished())
        return false;
    m_Connection->request(request);
    return true;
}

} // namespace Service
} // namespace Vyx
