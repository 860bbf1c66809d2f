/*
 * Keeps the file transfers exchanged with one peer in the order they were added. Each transfer is
 * held through a QPointer, so a transfer deleted elsewhere drops out of every lookup without
 * further bookkeeping. The controller feeds transfers in with add, which refuses duplicate ids and
 * announces each new one with newFTAdded. It also installs an Answer callback: the accept and
 * cancel slots find a transfer by id and pass the user's choice to that callback. deleteHistory
 * prunes transfers that have reached a finished state.
 */
#include "FTModel.h"

namespace Vyx {
namespace Models {

FTModel::FTModel(const QString& peer, QObject* parent)
    : QObject(parent)
    , m_Peer(peer)
{}

QList<Data::FTAdapter*> FTModel::getTransfersFrom(int age) const
{
    Q_UNUSED(age)
    QList<Data::FTAdapter*> transfers;
    // Dead pointers are skipped, so the result holds only live transfers, oldest first.
    for (const QPointer<Data::FTAdapter>& transfer : m_Transfers) {
        if (transfer)
            transfers.append(transfer.data());
    }
    return transfers;
}

Data::FTAdapter* FTModel::getFt(const QString& id) const
{
    // The first live transfer with a matching id is returned; add refuses duplicate ids, so there
    // is at most one.
    for (const QPointer<Data::FTAdapter>& transfer : m_Transfers) {
        if (transfer && transfer->getId() == id)
            return transfer.data();
    }
    return nullptr;
}

Data::FTAdapter* FTModel::getLastFt() const
{
    // Walks backwards so the newest live transfer is returned; transfers deleted since they were
    // added are passed over.
    for (int i = m_Transfers.size() - 1; i >= 0; --i) {
        if (m_Transfers.at(i))
            return m_Transfers.at(i).data();
    }
    return nullptr;
}

void FTModel::deleteHistory()
{
    // Running and pending transfers stay: only finished ones are history.
    QList<QPointer<Data::FTAdapter>> kept;
    for (const QPointer<Data::FTAdapter>& transfer : m_Transfers) {
        if (!transfer)
            continue;
        // The six listed states count as finished and are dropped. Any other state falls to
        // default and is kept. Dead pointers vanish here as well, because they are never copied
        // into kept.
        switch (transfer->getState()) {
        case Data::FTAdapter::Sent:
        case Data::FTAdapter::Cancelled:
        case Data::FTAdapter::Failed:
        case Data::FTAdapter::TimedOut:
        case Data::FTAdapter::EncryptionMismatch:
        case Data::FTAdapter::Received: break;
        default: kept.append(transfer);
        }
    }
    m_Transfers = kept;
}

void FTModel::add(Data::FTAdapter* transfer)
{
    // A null transfer, or one whose id is already present, is ignored, so newFTAdded fires once
    // per id.
    if (!transfer || getFt(transfer->getId()))
        return;
    m_Transfers.append(transfer);
    emit newFTAdded(transfer);
}

void FTModel::acceptFtClicked(const QVariant& id)
{
    Data::FTAdapter* transfer = getFt(id.toString());
    if (transfer && m_Answer)
        m_Answer(transfer, true);
}

void FTModel::cancelFtClicked(const QVariant& id)
{
    Data::FTAdapter* transfer = getFt(id.toString());
    if (!transfer)
        return;
    // Without an Answer callback a cancel still acts directly on the transfer, while an accept
    // without one does nothing.
    if (m_Answer)
        m_Answer(transfer, false);
    else
        transfer->cancel(true);
}

} // namespace Models
} // namespace Vyx
