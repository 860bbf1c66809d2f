/*
 * Tracks the sessions of a session controller and lists the ones that are active. Every session
 * the controller has, or creates later, is watched in m_Watched. sessionChanged runs on each media
 * or call change and updates, removes or appends that session's row. A session is dropped from
 * both lists when the controller reports it removed or when it is destroyed. After each change
 * updateHasCall recomputes hasCall and signals only when it flips. ActiveCommsFilter sits on top
 * and, while closed, passes only rows whose call rings or goes on.
 */
#include "Models/active_comms_model.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>

namespace Models {

using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

namespace {

CallBasePtr::CallState callState(const CommunicationSession* session)
{
    // A null session and a session without a call both read as NotInACall, so no caller has to
    // check either one.
    if (!session)
        return CallBasePtr::NotInACall;
    const CallBasePtr* call = session->getCall().get();
    return call ? call->getCallState() : CallBasePtr::NotInACall;
}

} // namespace

ActiveCommsModel::ActiveCommsModel(CommsSessionController* controller, QObject* parent)
    : QAbstractListModel(parent)
    , m_Controller(controller)
{
    if (!controller)
        return;
    // Sessions that already exist are added here; sessions created later arrive through
    // sessionCreated.
    for (CommunicationSession* session : controller->getSessions())
        addSession(session);
    CONNECT4(controller, &CommsSessionController::sessionCreated, this,
             [this](CommunicationSession* session) { addSession(session); });
    CONNECT4(controller, &CommsSessionController::sessionRemoved, this,
             [this](CommunicationSession* session) { removeSession(session); });
    updateHasCall();
}

ActiveCommsModel::~ActiveCommsModel() = default;

int ActiveCommsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Sessions.size();
}

QVariant ActiveCommsModel::data(const QModelIndex& index, int role) const
{
    // Rejects invalid indexes, indexes of other models and indexes with a parent, which also keeps
    // the row inside m_Sessions.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    // The QPointer is null if the session was destroyed before removeSession ran: the object is
    // then null and the display text empty.
    CommunicationSession* session = m_Sessions.at(index.row()).data();
    switch (role) {
    case ObjectRole: return QVariant::fromValue<QObject*>(session);
    case ItemTypeRole: return ActiveCommItem;
    case Qt::DisplayRole: return session ? session->getPeerName() : QString();
    default: return QVariant();
    }
}

QHash<int, QByteArray> ActiveCommsModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {ObjectRole, "activecomm"}, {ItemTypeRole, "itemType"}};
}

CommunicationSession* ActiveCommsModel::sessionAt(int row) const
{
    // Null for a row out of range, or for a row whose session was already destroyed.
    return row >= 0 && row < m_Sessions.size() ? m_Sessions.at(row).data() : nullptr;
}

bool ActiveCommsModel::isCallWaitingForUs(const CommunicationSession* session)
{
    const CallBasePtr::CallState state = callState(session);
    return state == CallBasePtr::Incoming || state == CallBasePtr::WaitingForUs;
}

bool ActiveCommsModel::isCallInProgress(const CommunicationSession* session)
{
    const CallBasePtr::CallState state = callState(session);
    return state == CallBasePtr::InACall || state == CallBasePtr::UpdatingVideo || state == CallBasePtr::InConference;
}

void ActiveCommsModel::addSession(CommunicationSession* session)
{
    // Null and already watched sessions are ignored, so a session's signals are never connected to
    // this model a second time.
    if (!session || m_Watched.contains(session))
        return;
    m_Watched.append(session);
    // The lambdas hold the raw session pointer; removeSession disconnects every connection from
    // the session to this model, so none of them runs after the session has been removed.
    CONNECT4(session, &CommunicationSession::stateChanged, this, ([this, session] { sessionChanged(session); }));
    CONNECT4(session, &CommunicationSession::callChanged, this, ([this, session] {
                 watchCall(session);
                 sessionChanged(session);
             }));
    // A session the controller deletes without telling first.
    CONNECT4(session, &QObject::destroyed, this, ([this, session] { removeSession(session); }));
    // A session that is already active when it is added gets its row at once, without waiting for
    // its next change.
    watchCall(session);
    sessionChanged(session);
}

void ActiveCommsModel::watchCall(CommunicationSession* session)
{
    // Only the session's current call is watched; callChanged runs watchCall again, so a
    // replacement call is followed as well.
    CallBasePtr* call = session->getCall().get();
    if (!call)
        return;
    CONNECT5(call, &CallBasePtr::stateChanged, this, ([this, session] { sessionChanged(session); }),
             Qt::UniqueConnection);
}

bool ActiveCommsModel::isActive(const CommunicationSession* session)
{
    // Active when the session has media (its state is not NoMedia) or its call has not ended, even
    // while the call is only ringing.
    return session
           && (session->getState() != CommunicationSession::NoMedia || callState(session) != CallBasePtr::NotInACall);
}

int ActiveCommsModel::rowOf(const CommunicationSession* session) const
{
    for (int row = 0; row < m_Sessions.size(); ++row)
        if (m_Sessions.at(row).data() == session)
            return row;
    return -1;
}

void ActiveCommsModel::removeRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_Sessions.removeAt(row);
    endRemoveRows();
    // countChanged comes after endRemoveRows, so a binding that reads count already sees the
    // smaller number.
    emit countChanged();
}

void ActiveCommsModel::removeSession(CommunicationSession* session)
{
    // A destroyed session's pointer is only compared, never used.
    for (int i = m_Watched.size() - 1; i >= 0; --i)
        if (m_Watched.at(i).isNull() || m_Watched.at(i).data() == session)
            m_Watched.removeAt(i);
    for (int row = m_Sessions.size() - 1; row >= 0; --row)
        if (m_Sessions.at(row).isNull() || m_Sessions.at(row).data() == session)
            removeRow(row);
    if (session)
        disconnect(session, nullptr, this, nullptr);
    updateHasCall();
}

void ActiveCommsModel::sessionChanged(CommunicationSession* session)
{
    // Four cases: a row that is still active is refreshed in place, a row that is no longer active
    // is removed, an active session without a row is appended, and an inactive session without a
    // row changes nothing. Appending at the end keeps the rows in the order the sessions became
    // active.
    const int row = rowOf(session);
    const bool active = isActive(session);
    if (row >= 0 && active) {
        emit dataChanged(index(row), index(row));
    } else if (row >= 0) {
        removeRow(row);
    } else if (active) {
        const int last = m_Sessions.size();
        beginInsertRows(QModelIndex(), last, last);
        m_Sessions.append(session);
        endInsertRows();
        emit countChanged();
    }
    updateHasCall();
}

void ActiveCommsModel::updateHasCall()
{
    bool hasCall = false;
    // A call that is only ringing counts too, since any state other than NotInACall sets hasCall.
    for (const auto& session : qAsConst(m_Sessions))
        if (session && callState(session) != CallBasePtr::NotInACall)
            hasCall = true;
    // Signals only when the value flips, so a run of session changes does not rerun every hasCall
    // binding.
    if (hasCall == m_HasCall)
        return;
    m_HasCall = hasCall;
    emit hasCallChanged();
}

ActiveCommsFilter::ActiveCommsFilter(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // The filter runs again when the source rows change, so a call that starts ringing while the
    // list is closed shows up without any call to setOpen.
    setDynamicSortFilter(true);
    // count follows the rows shown, whichever signal changes them: insertion, removal, reset or a
    // new layout.
    CONNECT4(this, &QAbstractItemModel::rowsInserted, this, &ActiveCommsFilter::shownCountChanged);
    CONNECT4(this, &QAbstractItemModel::rowsRemoved, this, &ActiveCommsFilter::shownCountChanged);
    CONNECT4(this, &QAbstractItemModel::modelReset, this, &ActiveCommsFilter::shownCountChanged);
    CONNECT4(this, &QAbstractItemModel::layoutChanged, this, &ActiveCommsFilter::shownCountChanged);
}

void ActiveCommsFilter::setOpen(bool open)
{
    if (open == m_Open)
        return;
    m_Open = open;
    // Runs filterAcceptsRow again on every source row, so opening or closing changes the rows
    // shown at once.
    invalidateFilter();
    emit openChanged();
}

bool ActiveCommsFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_Open)
        return true;
    // Without a source model the index is invalid and the session null; both call checks are then
    // false and the row is hidden.
    const QModelIndex index = sourceModel() ? sourceModel()->index(sourceRow, 0, sourceParent) : QModelIndex();
    const auto* session
        = qobject_cast<CommunicationSession*>(index.data(ActiveCommsModel::ObjectRole).value<QObject*>());
    return ActiveCommsModel::isCallWaitingForUs(session) || ActiveCommsModel::isCallInProgress(session);
}

} // namespace Models
