#pragma once

#include <Vyx/Backend/Envelope.h>

#include <QString>

namespace Vyx {
namespace Service {

class Connection;
class Service;

// The service side of one area: answers the area's requests and tells the
// sessions what changed. Registered once with the Service; the connection
// hands it every request whose area it names. To add a verb, add a case to
// handle(); nothing else changes.
class AreaHandler
{
public:
    explicit AreaHandler(Service* service)
        : m_Service(service)
    {}
    virtual ~AreaHandler() = default;

    virtual QString area() const = 0;
    // Runs from the scheduler; the reply is sent when it returns. Events
    // it sends (Service::send, broadcast) follow the reply.
    virtual Backend::Reply handle(Connection* from, const Backend::Request& request) = 0;
    // How long the service thinks before it answers this request (ms; 0:
    // the next pass of the event loop). Asked when the request arrives.
    virtual int replyDelay(Connection* from, const Backend::Request& request) const
    {
        Q_UNUSED(from);
        Q_UNUSED(request);
        return 0;
    }
    // A session opened: send what the client needs to start with.
    virtual void sessionOpened(Connection* connection) { Q_UNUSED(connection); }

    // The replies and events of a request, for the area's own parts too.
    static Backend::Reply ok(const Backend::Request& request, const QVariantMap& data = QVariantMap())
    {
        Backend::Reply reply;
        reply.id = request.id;
        reply.success = true;
        reply.data = data;
        return reply;
    }
    static Backend::Reply error(const Backend::Request& request, const QString& text)
    {
        Backend::Reply reply;
        reply.id = request.id;
        reply.error = text;
        return reply;
    }
    static Backend::Event event(const QString& area, const QString& kind, const QString& objectId,
                                const QVariantMap& data = QVariantMap())
    {
        return Backend::Event{area, kind, objectId, data};
    }

protected:
    Service* service() const { return m_Service; }

private:
    Service* m_Service;
};

} // namespace Service
} // namespace Vyx
