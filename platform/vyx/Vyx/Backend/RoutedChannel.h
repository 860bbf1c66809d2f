#pragma once

#include <Vyx/Backend/Channel.h>

#include <QHash>
#include <QPointer>
#include <QStringList>

namespace Vyx {
namespace Backend {

// The one place where a session's areas meet the channels that carry them:
// a back end made of several links (XMPP for contacts, presence and chats; a
// later SIP link for calls) routes each area to the channel of its link.
// Requests of an area no channel carries are refused (`carries` is false,
// so the session makes no controller for it); replies come back under the
// request's own id, and the inner channels' events reach this channel's
// controllers.
class RoutedChannel : public Channel
{
    Q_OBJECT

public:
    explicit RoutedChannel(QObject* parent = nullptr);

    // `channel` carries `areas` from now on; this channel owns it. An area
    // routed before goes to the new channel.
    void route(const QStringList& areas, Channel* channel);
    // Every area no route names goes to `channel` (this channel owns it),
    // whose events reach this channel's controllers, and whose links'
    // traffic this channel tells: a link beside a session's own channel
    // (calls over SIP beside an XMPP server's channel).
    void setFallback(Channel* channel);
    Channel* fallback() const { return m_Fallback.data(); }
    Channel* channelOf(const QString& area) const;
    QStringList areas() const { return m_Routes.keys(); }

    bool carries(const QString& area) const override;
    bool offers(const QString& area, const QString& verb) const override;

    // Whether the session's links tell the stanzas they really exchange
    // with their server (`traffic`); the debug console then shows those,
    // not the areas' words rendered as stanzas.
    bool tellsTraffic() const { return m_TellsTraffic; }
    void setTellsTraffic(bool tells) { m_TellsTraffic = tells; }

signals:
    // What a link sent to its server or received from it, as it went,
    // secrets hidden (the debug console); only where tellsTraffic().
    void traffic(bool sent, const QString& text);

protected:
    bool transmit(const Request& request) override;
    // Sends the request on through `channel`; its reply comes back here
    // under the request's own id.
    bool relay(Channel* channel, const Request& request);

private:
    QHash<QString, QPointer<Channel>> m_Routes;
    QPointer<Channel> m_Fallback;
    bool m_TellsTraffic = false;
};

} // namespace Backend
} // namespace Vyx
