/*
 * Lists the session manager's sub-sessions as rows, one per entry of getSubSessions(), and
 * rebuilds the whole list whenever the manager reports a configuration change. A state change of
 * one sub-session refreshes only that row's state and started roles. Rows are held through
 * QPointer, so a deleted sub-session leaves an empty row rather than a dangling one.
 */
#include <Vyx/Sessions/SubSessionsModel.h>

#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>

#include <Hyl/Core/Logging/Log.h>

namespace Vyx::Sessions {

// The session is the model's QObject parent, so the model is deleted with it.
SubSessionsModel::SubSessionsModel(SessionManagerBase* session)
    : QAbstractListModel(session)
    , m_Session(session)
{
    CONNECT4(session, &SessionManagerBase::configurationChanged, this, &SubSessionsModel::reload);
    CONNECT4(session, &SessionManagerBase::subSessionStateChanged, this,
             [this](SessionManagerBase*, const SubSession* sub, SubSession::State) { stateChanged(sub); });
    reload();
}

SubSessionsModel::~SubSessionsModel() = default;

void SubSessionsModel::reload()
{
    beginResetModel();
    m_Rows.clear();
    if (m_Session) {
        for (SubSession* sub : m_Session->getSubSessions())
            m_Rows.append(sub);
    }
    endResetModel();
}

void SubSessionsModel::stateChanged(const SubSession* sub)
{
    for (int row = 0; row < m_Rows.size(); ++row) {
        if (m_Rows.at(row) == sub) {
            // Only the state and started roles depend on the state; type and host are not
            // refreshed here.
            emit dataChanged(index(row), index(row), {StateRole, StartedRole});
            return;
        }
    }
}

int SubSessionsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

SubSession* SubSessionsModel::subSession(int row) const
{
    // Null for a row out of range or for a sub-session that was already deleted.
    return row >= 0 && row < m_Rows.size() ? m_Rows.at(row).data() : nullptr;
}

QVariant SubSessionsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    SubSession* sub = subSession(index.row());
    if (!sub)
        return QVariant();
    switch (role) {
    // The display role falls through to the type name.
    case Qt::DisplayRole:
    case TypeNameRole: return SubSession::typeToString(sub->getType());
    case TypeRole: return sub->getType();
    case StateRole: return sub->getStateValue();
    case HostRole: return sub->currentHost();
    // True only in the Connecting or Connected state; roleNames() exposes this role as "running".
    case StartedRole: return sub->isConnected() || sub->getState() == SubSession::Connecting;
    case SubSessionRole: return QVariant::fromValue<QObject*>(sub);
    default: return QVariant();
    }
}

QHash<int, QByteArray> SubSessionsModel::roleNames() const
{
    return {{TypeRole, "type"},        {TypeNameRole, "typeName"}, {StateRole, "state"},
            {HostRole, "currentHost"}, {StartedRole, "running"},   {SubSessionRole, "subSession"}};
}

} // namespace Vyx::Sessions
