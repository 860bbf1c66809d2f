/*
 * Sends each request to the channel routed for its area, or else to the fallback, and relays the
 * answers back. Inner replies get the outer request's id, and inner events are passed on as this
 * channel's. route and setFallback make this channel the parent of the inner channels.
 */
#include "RoutedChannel.h"

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Backend {

RoutedChannel::RoutedChannel(QObject* parent)
    : Channel(parent)
{}

void RoutedChannel::route(const QStringList& areas, Channel* channel)
{
    CHECK_RETURN(channel);
    CHECK_RETURN(channel != this);
    // Events are connected only for a channel not yet owned here, so routing more areas to the
    // same channel does not double its events.
    if (channel->parent() != this) {
        channel->setParent(this);
        connect(channel, &Channel::eventReceived, this, [this](const Event& event) { receiveEvent(event); });
    }
    for (const QString& area : areas)
        m_Routes.insert(area, channel);
}

void RoutedChannel::setFallback(Channel* channel)
{
    CHECK_RETURN(channel);
    CHECK_RETURN(channel != this && !m_Fallback);
    m_Fallback = channel;
    channel->setParent(this);
    connect(channel, &Channel::eventReceived, this, [this](const Event& event) { receiveEvent(event); });
    if (auto* routed = qobject_cast<RoutedChannel*>(channel)) {
        // A routed fallback's traffic setting and signal pass through, so the debug console sees
        // its links.
        setTellsTraffic(routed->tellsTraffic());
        connect(routed, &RoutedChannel::traffic, this, &RoutedChannel::traffic);
    }
}

Channel* RoutedChannel::channelOf(const QString& area) const
{
    const auto it = m_Routes.constFind(area);
    // A route wins over the fallback. With neither, the result is null, which carries, offers and
    // transmit all treat as not carried.
    return it != m_Routes.constEnd() ? it->data() : m_Fallback.data();
}

bool RoutedChannel::carries(const QString& area) const
{
    const Channel* channel = channelOf(area);
    return channel && channel->carries(area);
}

bool RoutedChannel::offers(const QString& area, const QString& verb) const
{
    const Channel* channel = channelOf(area);
    return channel && channel->offers(area, verb);
}

bool RoutedChannel::transmit(const Request& request)
{
    Channel* channel = channelOf(request.area);
    if (!channel) {
        LOG_WARNING() << "Request " << request.area << "/" << request.verb
                      << " refused: this session's server does not carry the area";
        return false;
    }
    return relay(channel, request);
}

bool RoutedChannel::relay(Channel* channel, const Request& request)
{
    CHECK_RETURN_VALUE(channel, false);
    // The inner channel sends under its own id. Its reply is rewritten to the outer id, for
    // example 7, before receiveReply. A zero from request means nothing was sent.
    const quint64 outer = request.id;
    return channel->request(request.area, request.verb, request.target, request.arguments, this,
                            [this, outer](const Reply& reply) {
                                Reply relayed = reply;
                                relayed.id = outer;
                                receiveReply(relayed);
                            })
           != 0;
}

} // namespace Backend
} // namespace Vyx
