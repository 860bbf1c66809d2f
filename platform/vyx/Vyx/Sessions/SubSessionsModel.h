#pragma once

#include <QAbstractListModel>
#include <QPointer>

namespace Vyx::Sessions {

class SessionManagerBase;
class SubSession;

// The session's links (SIP, XMPP, Dapi) for the session debug window: one
// row each with its type, state and host, and the link itself to start or
// stop. Rows follow the links' states; the model empties when the session
// goes.
class SubSessionsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { TypeRole = Qt::UserRole + 1, TypeNameRole, StateRole, HostRole, StartedRole, SubSessionRole };

    explicit SubSessionsModel(SessionManagerBase* session);
    ~SubSessionsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    SubSession* subSession(int row) const;

private:
    void reload();
    void stateChanged(const SubSession* sub);

    QPointer<SessionManagerBase> m_Session;
    QList<QPointer<SubSession>> m_Rows;
};

} // namespace Vyx::Sessions
