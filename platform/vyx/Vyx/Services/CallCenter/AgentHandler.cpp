/*
 * Keeps the call-centre agent's record as one QVariantMap, filled from pushed AgentChanged and
 * Assigned events, from a fetch reply and from a publish reply, each through takeRecord. The
 * getters read that record on every call, so they reflect whichever of these arrived last. A fetch
 * also rebuilds the queue objects from the record's queue list and announces them, then their
 * names, in a fixed order of signals. Publishing turns a state name back into its number through
 * the same status map the getters use.
 */
#include "AgentHandler.h"

#include "AgentQueue.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/CallCenter.h>

namespace CallCenterWords = Vyx::Backend::Vocabulary::CallCenter;
namespace Field = Vyx::Backend::Vocabulary::CallCenter::Field;

namespace Vyx {
namespace Services {
namespace CallCenter {

AgentHandler::AgentHandler(QObject* parent)
    : Backend::AreaController(CallCenterWords::Area, parent)
{}

void AgentHandler::handleEvent(const Backend::Event& event)
{
    // An AgentChanged event carries the whole record, which replaces the stored one outright.
    if (event.kind == CallCenterWords::Event::AgentChanged) {
        takeRecord(event.data);
        emit agentChanged();
        return;
    }
    if (event.kind != CallCenterWords::Event::Assigned) {
        LOG_WARNING() << "Call centre: event " << event.kind.left(64) << " ignored";
        return;
    }
    // An Assigned event may carry the record nested under the agent field; without it the stored
    // record is kept.
    if (event.data.contains(Field::Agent))
        takeRecord(event.data.value(Field::Agent).toMap());
    // The assigned signal fires at most once per handler: nothing in this class sets m_Assigned
    // back to false, so later Assigned events return here.
    if (!event.data.value(Field::Assigned).toBool() || m_Assigned)
        return;
    m_Assigned = true;
    emit callCenterServiceAssigned();
}

void AgentHandler::takeRecord(const QVariantMap& record)
{
    m_Record = record;
}

QMap<int, QString> AgentHandler::getACDStatusMap() const
{
    QMap<int, QString> states;
    // State keys arrive as text; only keys that parse as whole numbers from SignInNotReady to
    // SignedOut are kept, so {"1": "Ready", "7": "X", "a": "Y"} gives {1: "Ready"}.
    const QVariantMap names = m_Record.value(Field::States).toMap();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        bool number = false;
        const int state = it.key().toInt(&number);
        if (number && state >= SignInNotReady && state <= SignedOut)
            states.insert(state, it.value().toString());
    }
    return states;
}

QMap<QString, QString> AgentHandler::getACDUnavailableCodes() const
{
    QMap<QString, QString> codes;
    for (const QVariant& each : m_Record.value(Field::Codes).toList()) {
        const QVariantMap code = each.toMap();
        const QString id = code.value(Field::Code).toString();
        // Entries without a code are dropped, and for a repeated code the first name wins.
        if (!id.isEmpty() && !codes.contains(id))
            codes.insert(id, code.value(Field::Name).toString());
    }
    return codes;
}

bool AgentHandler::getAgentUnavailableCodesRequired() const
{
    return m_Record.value(Field::CodesRequired).toBool();
}

bool AgentHandler::getIsOnlyBasicAgent() const
{
    return m_Record.value(Field::Basic).toBool();
}

QString AgentHandler::getDefaultUnavailableReason() const
{
    return m_Record.value(Field::DefaultReason).toString();
}

QString AgentHandler::getCurrentACDStatus() const
{
    // With no state field, or a state that has no name in the status map, the result is empty.
    if (!m_Record.contains(Field::State))
        return QString();
    return getACDStatusMap().value(m_Record.value(Field::State).toInt());
}

QString AgentHandler::getCurrentACDUnavailableCode() const
{
    return m_Record.value(Field::Code).toString();
}

void AgentHandler::fetchCallCenterAgentDetails()
{
    const quint64 sent
        = request(CallCenterWords::Verb::Get, QString(), QVariantMap(), [this](const Backend::Reply& reply) {
              if (!reply.success) {
                  LOG_WARNING() << "Call centre: the agent's data could not be fetched: " << reply.error.left(256);
                  emit errorReceivingCallCenterAgentData();
                  return;
              }
              takeRecord(reply.data);
              // Queues from an earlier fetch are released with deleteLater; the QPointer skips any
              // already destroyed.
              for (const QPointer<CallCenterAgentQueue>& old : qAsConst(m_Queues))
                  if (old)
                      old->deleteLater();
              m_Queues.clear();
              QList<CallCenterAgentQueue*> queues;
              for (const QVariant& each : m_Record.value(Field::Queues).toList()) {
                  const QVariantMap queue = each.toMap();
                  auto* made = new CallCenterAgentQueue(
                      queue.value(Field::UserId).toString(), queue.value(Field::Number).toString(),
                      queue.value(Field::Available).toBool(), queue.value(Field::LogOffAllowed).toBool(), this);
                  m_Queues.append(made);
                  queues.append(made);
              }
              // The queues are announced before they have names; each name follows in its own
              // signal, and allQueueNamesReceived closes the sequence.
              emit callCenterQueuesParsed(queues);
              const QVariantList records = m_Record.value(Field::Queues).toList();
              for (int i = 0; i < queues.size(); ++i) {
                  const QString name = records.at(i).toMap().value(Field::Name).toString();
                  queues.at(i)->setQueueName(name);
                  emit callCenterAgentQueueNameReceived(queues.at(i)->getServiceUserId(), name);
              }
              emit allQueueNamesReceived();
          });
    // A zero from request is taken as not sent, and the failure is reported here.
    if (!sent) {
        LOG_WARNING() << "Call centre: no session to fetch the agent's data";
        emit errorReceivingCallCenterAgentData();
    }
}

void AgentHandler::putCallCenterAgentDetails(const QString& status, const QString& reason,
                                             const QList<CallCenterAgentQueue*>& queues)
{
    QVariantMap arguments;
    if (!status.isEmpty()) {
        // With {1: "Ready", 2: "Unavailable"}, status "Unavailable" sends state 2 with the reason
        // as its code; a name not in the map publishes nothing and reports failure.
        const int state = getACDStatusMap().key(status, -1);
        if (state < 0) {
            LOG_WARNING() << "Call centre: no state is named as the one to publish";
            emit callCenterAgentDataPublished(false);
            return;
        }
        arguments.insert(Field::State, state);
        arguments.insert(Field::Code, reason);
    }
    // The queue list is always sent, even when empty; null queues are skipped, and each entry
    // carries only the user id and availability.
    QVariantList chosen;
    for (CallCenterAgentQueue* queue : queues)
        if (queue)
            chosen.append(
                QVariantMap{{Field::UserId, queue->getServiceUserId()}, {Field::Available, queue->getAvailable()}});
    arguments.insert(Field::Queues, chosen);
    const quint64 sent = request(CallCenterWords::Verb::Put, QString(), arguments, [this](const Backend::Reply& reply) {
        if (reply.success)
            takeRecord(reply.data);
        else
            LOG_WARNING() << "Call centre: publishing failed: " << reply.error.left(256);
        emit callCenterAgentDataPublished(reply.success);
    });
    if (!sent)
        emit callCenterAgentDataPublished(false);
}

} // namespace CallCenter
} // namespace Services
} // namespace Vyx
