/*
 * Keeps a transfer's state and progress, hands cancelling to the controller and checks sizes
 * against the configured limits. setState and setBytesDone emit only on a real change.
 */
#include "FTAdapter.h"

#include <Vyx/Configuration/Config.h>

namespace Vyx {
namespace Data {

FTAdapter::FTAdapter(const QString& id, QObject* parent)
    : QObject(parent)
    , m_Id(id)
{}

void FTAdapter::setState(State state)
{
    if (state == m_State)
        return;
    m_State = state;
    emit stateChanged(state);
}

void FTAdapter::setBytesDone(qint64 bytes)
{
    // Clamped to 0..size, and a negative size clamps to 0: with a size of 1000, 1500 bytes becomes
    // 1000.
    bytes = qBound<qint64>(0, bytes, qMax<qint64>(m_Size, 0));
    if (bytes == m_Done)
        return;
    m_Done = bytes;
    // 250 of 1000 bytes gives 25; a size of 0 counts as complete (100).
    m_Progress = m_Size > 0 ? int(m_Done * 100 / m_Size) : 100;
    emit progressChanged(m_Id, m_Progress, m_Done);
}

void FTAdapter::reject(RejectReason reason)
{
    if (reason == ForbiddenType)
        m_RejectedForType = true;
    emit transferRejected(reason);
}

void FTAdapter::cancel(bool notifyPeer)
{
    // Without a canceller set, the transfer is only marked Cancelled here.
    if (m_Canceller)
        m_Canceller(this, notifyPeer);
    else
        setState(Cancelled);
}

bool FTAdapter::isFileSizeTooLarge(const Configuration::Config* config, qint64 size, bool outgoing)
{
    if (!config)
        return false;
    const QString limit = config->getString(outgoing ? MaxOutgoingSizeId : MaxIncomingSizeId);
    bool ok = false;
    const qint64 max = limit.toLongLong(&ok);
    // An unset, non-numeric or non-positive limit means no limit: with "1000", 1001 bytes is too
    // large and 1000 is not.
    return ok && max > 0 && size > max;
}

} // namespace Data
} // namespace Vyx
