/*
 * Presents one session manager as a flat list of name/value text rows for views and scripts. The
 * constructor ties five of the session's change signals to refresh(), which rebuilds every row
 * from the session's current getters and resets the model in one step. data() and valueOf() only
 * read the row vector that refresh() last built. The session is held through a QPointer, so once
 * it is destroyed the next refresh yields an empty list.
 */
#include "SessionModel.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Sessions/SessionManagerBase.h>

namespace Vyx {
namespace Sessions {

// Passing the session as QObject parent makes the model its child, so it is deleted with the
// session; a null session leaves the model unparented.
SessionModel::SessionModel(SessionManagerBase* session)
    : QAbstractListModel(session)
    , m_Session(session)
{
    if (session) {
        connect(session, &SessionManagerBase::stateValueChanged, this, &SessionModel::refresh);
        connect(session, &SessionManagerBase::accountChanged, this, &SessionModel::refresh);
        connect(session, &SessionManagerBase::reconnectionValueChanged, this, &SessionModel::refresh);
        connect(session, &SessionManagerBase::configurationChanged, this, &SessionModel::refresh);
        connect(session, &SessionManagerBase::subSessionStateChanged, this, &SessionModel::refresh);
    }
    // Filled once here so the rows exist before any signal fires; with a null session they stay
    // empty.
    refresh();
}

SessionModel::~SessionModel() = default;

int SessionModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invalid root index has rows.
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant SessionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_Rows.size())
        return QVariant();
    const auto& row = m_Rows.at(index.row());
    switch (role) {
    // For example the row ("Reconnecting", "no") displays as "Reconnecting: no".
    case Qt::DisplayRole: return row.first + QStringLiteral(": ") + row.second;
    case NameRole: return row.first;
    case ValueRole: return row.second;
    default: return QVariant();
    }
}

QHash<int, QByteArray> SessionModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(NameRole, "name");
    names.insert(ValueRole, "value");
    return names;
}

// A linear scan where the first row with that name wins, so a later row with the same name is
// never returned.
QString SessionModel::valueOf(const QString& name) const
{
    for (const auto& row : m_Rows) {
        if (row.first == name)
            return row.second;
    }
    return QString();
}

void SessionModel::refresh()
{
    QVector<QPair<QString, QString>> rows;
    // Null when no session was given or it has been destroyed; then every row is dropped.
    if (SessionManagerBase* session = m_Session.data()) {
        rows.append({QStringLiteral("User"), session->getUsername()});
        rows.append({QStringLiteral("Display name"), session->getDisplayName()});
        rows.append({QStringLiteral("Service address"), session->getServiceAddress()});
        rows.append({QStringLiteral("State"), SessionManagerBase::stateToString(session->getState())});
        rows.append({QStringLiteral("Error"), SessionManagerBase::errorToString(session->getError())});
        rows.append({QStringLiteral("Session type"), QString::number(session->getSessionType())});
        rows.append({QStringLiteral("Reconnecting"),
                     session->reconnectionActive() ? QStringLiteral("yes") : QStringLiteral("no")});
        // Each sub-session gets a row named by its type name; a disabled one shows "disabled"
        // instead of its state.
        for (const SubSession* sub : session->getSubSessions()) {
            rows.append({sub->getName(), sub->isEnabled() ? SubSession::sessionStateToString(sub->getState())
                                                          : QStringLiteral("disabled")});
        }
        if (const Configuration::Config* config = session->getConfig()) {
            rows.append({QStringLiteral("Configuration"), config->getName()});
            // One row per configuration id, labelled by number: id 7 becomes "Configuration value
            // 7".
            for (int id : config->ids())
                rows.append({QStringLiteral("Configuration value %1").arg(id), config->getString(id)});
        }
    }
    // A full reset instead of row signals, because the number of rows can change between
    // refreshes; views then read everything again.
    beginResetModel();
    m_Rows = rows;
    endResetModel();
}

} // namespace Sessions
} // namespace Vyx
