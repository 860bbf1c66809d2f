/*
 * Shows the agent's call-centre queues as list rows. callCenterDetailsReceived() replaces all rows
 * with a model reset, and onCallCenterAgentQueueNameReceived() renames matching queues in place.
 * Queues are held through QPointer, so a deleted queue keeps its row. That row then returns no
 * data, and getCallCenterAgentQueues() leaves it out.
 */
#include "CallCenterAgentModel.h"

#include <Vyx/Services/CallCenter/AgentQueue.h>

namespace Vyx {
namespace Models {

CallCenterAgentModel::CallCenterAgentModel(QObject* parent)
    : QAbstractListModel(parent)
{}

int CallCenterAgentModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Queues.size();
}

QVariant CallCenterAgentModel::data(const QModelIndex& index, int role) const
{
    // checkIndex turns away indexes of other models, out-of-range rows and child indexes before
    // at() is used.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    Services::CallCenterAgentQueue* queue = m_Queues.at(index.row()).data();
    if (!queue)
        return QVariant();
    if (role == QueueRole)
        return QVariant::fromValue(queue);
    if (role == Qt::DisplayRole)
        return queue->getQueueName().isEmpty() ? queue->getServiceUserId() : queue->getQueueName();
    return QVariant();
}

QHash<int, QByteArray> CallCenterAgentModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {QueueRole, "queue"}};
}

QList<Services::CallCenterAgentQueue*> CallCenterAgentModel::getCallCenterAgentQueues() const
{
    QList<Services::CallCenterAgentQueue*> queues;
    for (const QPointer<Services::CallCenterAgentQueue>& queue : m_Queues)
        if (queue)
            queues.append(queue.data());
    return queues;
}

void CallCenterAgentModel::callCenterDetailsReceived(const QList<Services::CallCenterAgentQueue*>& queues)
{
    beginResetModel();
    m_Queues.clear();
    for (Services::CallCenterAgentQueue* queue : queues)
        m_Queues.append(queue);
    endResetModel();
}

void CallCenterAgentModel::onCallCenterAgentQueueNameReceived(const QString& userId, const QString& name)
{
    for (int row = 0; row < m_Queues.size(); ++row) {
        Services::CallCenterAgentQueue* queue = m_Queues.at(row).data();
        if (!queue || queue->getServiceUserId() != userId)
            continue;
        queue->setQueueName(name);
        // Every queue with this user id is renamed, not only the first; all roles of the row are
        // reported as changed.
        emit dataChanged(index(row), index(row));
    }
}

} // namespace Models
} // namespace Vyx
