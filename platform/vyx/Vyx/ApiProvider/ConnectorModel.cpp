/*
 * Lists add-ins for a view, optionally only the ones still pending. follow connects each
 * connector's change signals to changed, which inserts, removes or refreshes its row depending on
 * whether it belongs. Because of this, a state written through setData can make a row disappear
 * from a pending-only model. Rows hold weak pointers, and a destroyed connector's row is removed.
 */
#include "ConnectorModel.h"

#include <Vyx/ApiProvider/ConnectorData.h>

namespace Vyx {
namespace ApiProvider {

ConnectorModel::ConnectorModel(bool pendingOnly, QObject* parent)
    : QAbstractListModel(parent)
    , m_PendingOnly(pendingOnly)
{}

ConnectorModel::~ConnectorModel() = default;

int ConnectorModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

ConnectorData* ConnectorModel::connectorAt(int row) const
{
    // Out-of-range rows and destroyed connectors both give null, which data and setData treat as
    // nothing to show or edit.
    return row >= 0 && row < m_Rows.size() ? m_Rows.at(row).data() : nullptr;
}

QVariant ConnectorModel::data(const QModelIndex& index, int role) const
{
    const ConnectorData* connector = index.isValid() ? connectorAt(index.row()) : nullptr;
    if (!connector)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return connector->name();
    case ConnectorRole: return QVariant::fromValue(const_cast<QObject*>(static_cast<const QObject*>(connector)));
    case VendorRole: return connector->vendor();
    case DescriptionRole: return connector->description();
    case VersionRole: return connector->version();
    case ConnectedRole: return connector->isConnected();
    case StateRole: return connector->state();
    default: return QVariant();
    }
}

bool ConnectorModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ConnectorData* connector = index.isValid() ? connectorAt(index.row()) : nullptr;
    if (!connector || role != StateRole)
        return false;
    bool ok = false;
    const int state = value.toInt(&ok);
    // Only an integer from 0 to 2 is accepted. The result is true even when the state already had
    // that value.
    if (!ok || state < ConnectorData::Pending || state > ConnectorData::Rejected)
        return false;
    connector->setState(state);
    return true;
}

Qt::ItemFlags ConnectorModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

QHash<int, QByteArray> ConnectorModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ConnectorRole, "connector");
    names.insert(NameRole, "name");
    names.insert(VendorRole, "vendor");
    names.insert(DescriptionRole, "description");
    names.insert(VersionRole, "version");
    names.insert(ConnectedRole, "connected");
    names.insert(StateRole, "state");
    return names;
}

void ConnectorModel::follow(ConnectorData* connector)
{
    // A second follow would connect the signals twice and run changed twice per change.
    if (m_Watched.contains(connector))
        return;
    m_Watched.append(connector);
    connect(connector, &ConnectorData::stateChanged, this, [this, connector] { changed(connector); });
    connect(connector, &ConnectorData::connectedChanged, this, [this, connector] { changed(connector); });
    connect(connector, &QObject::destroyed, this, [this, connector] {
        // The connector's pointer is null by now, so rows are found by isNull rather than by
        // address. --row revisits the index the next row moved into.
        for (int row = 0; row < m_Rows.size(); ++row) {
            if (m_Rows.at(row).isNull()) {
                beginRemoveRows(QModelIndex(), row, row);
                m_Rows.removeAt(row);
                endRemoveRows();
                --row;
            }
        }
        m_Watched.removeAll(nullptr);
        Q_UNUSED(connector);
    });
}

void ConnectorModel::add(ConnectorData* connector)
{
    if (!connector)
        return;
    follow(connector);
    // Runs the membership check at once. In a pending-only model, an accepted connector is
    // followed but gets no row until its state returns to Pending.
    changed(connector);
}

void ConnectorModel::remove(ConnectorData* connector)
{
    const int row = m_Rows.indexOf(connector);
    if (row >= 0) {
        beginRemoveRows(QModelIndex(), row, row);
        m_Rows.removeAt(row);
        endRemoveRows();
    }
    // Stops watching only if the connector was watched; a connector never added is left alone.
    if (m_Watched.removeAll(connector) > 0)
        disconnect(connector, nullptr, this, nullptr);
}

void ConnectorModel::changed(ConnectorData* connector)
{
    // In a pending-only model, a listed connector set to Accepted has belongs false and a row, so
    // its row is removed.
    const bool belongs = !m_PendingOnly || connector->state() == ConnectorData::Pending;
    const int row = m_Rows.indexOf(connector);
    if (belongs && row < 0) {
        beginInsertRows(QModelIndex(), m_Rows.size(), m_Rows.size());
        m_Rows.append(connector);
        endInsertRows();
    } else if (!belongs && row >= 0) {
        beginRemoveRows(QModelIndex(), row, row);
        m_Rows.removeAt(row);
        endRemoveRows();
    } else if (row >= 0) {
        emit dataChanged(index(row), index(row));
    }
}

void ConnectorModel::refreshAll()
{
    // An empty model emits nothing, since index(-1) would be invalid.
    if (!m_Rows.isEmpty())
        emit dataChanged(index(0), index(m_Rows.size() - 1));
}

} // namespace ApiProvider
} // namespace Vyx
