#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace Vyx {
namespace Services {
class CallCenterAgentQueue;
}

namespace Models {

// The call-centre queues of the agent, as the handler parsed them. Roles:
// Qt::DisplayRole (the queue's name, else its user id) and 368 (the
// CallCenterAgentQueue object). The queues belong to the handler; a queue
// that goes away reads as an empty row.
class CallCenterAgentModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { QueueRole = 368 };

    explicit CallCenterAgentModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<Vyx::Services::CallCenterAgentQueue*> getCallCenterAgentQueues() const;

public slots:
    void callCenterDetailsReceived(const QList<Vyx::Services::CallCenterAgentQueue*>& queues);
    void onCallCenterAgentQueueNameReceived(const QString& userId, const QString& name);

private:
    QList<QPointer<Vyx::Services::CallCenterAgentQueue>> m_Queues;
};

} // namespace Models
} // namespace Vyx
