#pragma once

#include <QAbstractListModel>
#include <QList>

namespace Vyx {
namespace Webcollab {

// The program's windows that the capture leaves out of a shared picture
// (the suppression list), one row per native window id, in the order they
// were added.
class WindowModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { WindowIdRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Puts the window on the list (true) or takes it off (false); the id -1
    // (no window) and ids already on or off the list change nothing.
    void updateSuppressionList(qint64 windowId, bool suppress);
    QList<qint64> suppressionList() const { return m_Ids; }
    bool isSuppressed(qint64 windowId) const { return m_Ids.contains(windowId); }

signals:
    void suppressionListChanged();

private:
    QList<qint64> m_Ids;
};

} // namespace Webcollab
} // namespace Vyx
