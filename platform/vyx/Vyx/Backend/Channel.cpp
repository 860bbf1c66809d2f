/*
 * Sends requests down to a back end and passes replies and events up. request numbers each
 * request, keeps its reply handler by id and calls transmit. receiveReply takes the handler back
 * by that id, and receiveEvent hands each event to its area's controller.
 */
#include "Channel.h"

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Backend {

Channel::Channel(QObject* parent)
    : QObject(parent)
{
    // The static is initialised once, so the types are registered on the first construction only.
    static const bool registered = [] {
        qRegisterMetaType<Vyx::Backend::Request>("Vyx::Backend::Request");
        qRegisterMetaType<Vyx::Backend::Reply>("Vyx::Backend::Reply");
        qRegisterMetaType<Vyx::Backend::Event>("Vyx::Backend::Event");
        return true;
    }();
    Q_UNUSED(registered);
}

Channel::~Channel() = default;

quint64 Channel::request(const QString& area, const QString& verb, const QString& target, const QVariantMap& arguments,
                         QObject* context, ReplyHandler onReply)
{
    Request request;
    // Ids start at 1, leaving 0 free to mean not sent.
    request.id = ++m_NextId;
    request.area = area;
    request.verb = verb;
    request.target = target;
    request.arguments = arguments;
    // hasContext tells a handler with no context, which always runs, from one whose context has
    // since gone.
    if (onReply)
        m_Pending.insert(request.id, Pending{context, context != nullptr, std::move(onReply)});
    if (!transmit(request)) {
        LOG_WARNING() << "Request " << area << "/" << verb << " cannot be sent: the link is closed";
        m_Pending.remove(request.id);
        return 0;
    }
    emit requested(request);
    return request.id;
}

void Channel::addController(AreaController* controller)
{
    CHECK_RETURN(controller);
    // A second controller for the same area replaces the first.
    m_Controllers.insert(controller->area(), controller);
    controller->setChannel(this);
}

AreaController* Channel::controller(const QString& area) const
{
    return m_Controllers.value(area).data();
}

void Channel::receiveReply(const Reply& reply)
{
    // An unknown id yields an empty Pending, so no handler runs, but replied is still emitted.
    const Pending pending = m_Pending.take(reply.id);
    if (!reply.success)
        LOG_WARNING() << "Request " << reply.id << " failed: " << reply.error;
    if (pending.handler && (!pending.hasContext || pending.context))
        pending.handler(reply);
    emit replied(reply);
}

void Channel::receiveEvent(const Event& event)
{
    if (AreaController* target = m_Controllers.value(event.area).data())
        target->handleEvent(event);
    emit eventReceived(event);
}

AreaController::AreaController(const QString& area, QObject* parent)
    : QObject(parent)
    , m_Area(area)
{}

AreaController::~AreaController() = default;

quint64 AreaController::request(const QString& verb, const QString& target, const QVariantMap& arguments,
                                Channel::ReplyHandler onReply)
{
    if (!m_Channel)
        return 0;
    // Passing itself as context drops the handler once this controller is destroyed.
    return m_Channel->request(m_Area, verb, target, arguments, this, std::move(onReply));
}

} // namespace Backend
} // namespace Vyx
