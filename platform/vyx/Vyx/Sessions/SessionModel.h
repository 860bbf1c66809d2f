#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QVector>

namespace Vyx {
namespace Sessions {

class SessionManagerBase;

// The developer's view of a session: one row per fact (account, state,
// service address, each sub-session, each configuration value) with the
// roles "name" and "value" (display role: "name: value"). The rows follow
// the session as it changes.
class SessionModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { NameRole = Qt::UserRole + 1, ValueRole };

    explicit SessionModel(SessionManagerBase* session);
    ~SessionModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The value shown for a name; empty when there is no such row.
    Q_INVOKABLE QString valueOf(const QString& name) const;

public slots:
    void refresh();

private:
    QPointer<SessionManagerBase> m_Session;
    QVector<QPair<QString, QString>> m_Rows;
};

} // namespace Sessions
} // namespace Vyx
