#pragma once

#include <Vyx/Backend/Envelope.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace Vyx {
namespace Backend {

class AreaController;

// A session's link to its back end, as the client's area controllers see
// it: requests go down, replies and events come up. Which back end sits
// behind it (the embedded service, or a server protocol) is no concern of
// the controllers.
//
// A back end derives from Channel, implements transmit() and hands what
// arrives to receiveReply() and receiveEvent(), from the event loop.
class Channel : public QObject
{
    Q_OBJECT

public:
    using ReplyHandler = std::function<void(const Reply&)>;

    explicit Channel(QObject* parent = nullptr);
    ~Channel() override;

    // Sends a request; `onReply` runs with the reply while `context` lives.
    // Returns the request's id (0 when the channel cannot send).
    quint64 request(const QString& area, const QString& verb, const QString& target = QString(),
                    const QVariantMap& arguments = QVariantMap(), QObject* context = nullptr,
                    ReplyHandler onReply = ReplyHandler());

    // Events of the controller's area go to it (one controller per area).
    void addController(AreaController* controller);
    AreaController* controller(const QString& area) const;

    // Whether requests of the area reach a back end that carries it. The
    // session makes no controller for an area its channel does not carry,
    // so the area's accessors stay null.
    virtual bool carries(const QString& area) const
    {
        Q_UNUSED(area)
        return true;
    }
    // Whether the back end does the verb of an area it carries (a link may
    // carry an area and still refuse some of its verbs): the entries that
    // would send it are offered only where it does.
    virtual bool offers(const QString& area, const QString& verb) const
    {
        Q_UNUSED(verb)
        return carries(area);
    }

signals:
    // Every request the back end took, as it went (the debug console).
    void requested(const Vyx::Backend::Request& request);
    // Every reply and event, after the controllers had them (logs, tests).
    void replied(const Vyx::Backend::Reply& reply);
    void eventReceived(const Vyx::Backend::Event& event);

protected:
    // Hands a request to the back end; false when it cannot be sent.
    virtual bool transmit(const Request& request) = 0;
    void receiveReply(const Reply& reply);
    void receiveEvent(const Event& event);

private:
    struct Pending
    {
        QPointer<QObject> context;
        bool hasContext = false;
        ReplyHandler handler;
    };

    quint64 m_NextId = 0;
    QHash<quint64, Pending> m_Pending;
    QHash<QString, QPointer<AreaController>> m_Controllers;
};

// The client side of one area: reads its area's events and sends its
// requests through the session's channel.
class AreaController : public QObject
{
    Q_OBJECT

public:
    AreaController(const QString& area, QObject* parent = nullptr);
    ~AreaController() override;

    QString area() const { return m_Area; }
    Channel* channel() const { return m_Channel.data(); }
    // Called by Channel::addController.
    void setChannel(Channel* channel) { m_Channel = channel; }

    // One event of this controller's area.
    virtual void handleEvent(const Event& event) = 0;

protected:
    quint64 request(const QString& verb, const QString& target = QString(),
                    const QVariantMap& arguments = QVariantMap(),
                    Channel::ReplyHandler onReply = Channel::ReplyHandler());

private:
    QString m_Area;
    QPointer<Channel> m_Channel;
};

} // namespace Backend
} // namespace Vyx
