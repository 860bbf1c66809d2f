#include "WindowModel.h"

namespace Vyx {
namespace Webcollab {

int WindowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Ids.size();
}

QVariant WindowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= m_Ids.size()
        || index.column() != 0)
        return QVariant();
    if (role == WindowIdRole || role == Qt::DisplayRole)
        return m_Ids.at(index.row());
    return QVariant();
}

QHash<int, QByteArray> WindowModel::roleNames() const
{
    return {{WindowIdRole, "windowId"}};
}

void WindowModel::updateSuppressionList(qint64 windowId, bool suppress)
{
    if (windowId == -1)
        return;
    const int row = m_Ids.indexOf(windowId);
    if (suppress && row < 0) {
        beginInsertRows(QModelIndex(), m_Ids.size(), m_Ids.size());
        m_Ids.append(windowId);
        endInsertRows();
        emit suppressionListChanged();
    } else if (!suppress && row >= 0) {
        beginRemoveRows(QModelIndex(), row, row);
        m_Ids.removeAt(row);
        endRemoveRows();
        emit suppressionListChanged();
    }
}

} // namespace Webcollab
} // namespace Vyx
