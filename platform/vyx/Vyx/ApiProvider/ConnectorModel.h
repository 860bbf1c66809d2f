#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace Vyx {
namespace ApiProvider {

class ConnectorData;

// A list of add-in connectors for QML: roles "connector" (the
// ConnectorData object), "name", "vendor", "description", "version",
// "connected" and "state" (writable). A model of pending connectors keeps
// only those without a decision: a connector leaves it once accepted or
// rejected.
class ConnectorModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        ConnectorRole = Qt::UserRole + 1,
        NameRole,
        VendorRole,
        DescriptionRole,
        VersionRole,
        ConnectedRole,
        StateRole,
    };

    ConnectorModel(bool pendingOnly, QObject* parent = nullptr);
    ~ConnectorModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Offers a connector; the model takes it when it belongs in it and
    // follows its changes.
    void add(ConnectorData* connector);
    void remove(ConnectorData* connector);
    ConnectorData* connectorAt(int row) const;
    // Tells views that texts may have changed (language).
    void refreshAll();

private:
    void follow(ConnectorData* connector);
    void changed(ConnectorData* connector);

    const bool m_PendingOnly;
    QList<QPointer<ConnectorData>> m_Rows;
    QList<QPointer<ConnectorData>> m_Watched;
};

} // namespace ApiProvider
} // namespace Vyx
