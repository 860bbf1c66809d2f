#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>

namespace Vyx {
namespace Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Controllers
} // namespace Vyx

namespace Models {

// The user's communication sessions that have something going on (a chat,
// a call that has not ended, a share), in the order they became active, as
// the main window's list of active communications shows them: the session
// as the object (role 349, "activecomm") and the row kind 2 (role 317). A
// row changes when its session's media or its call's state change; it goes
// when nothing is left in the session, or the session goes. `count` is the number of rows; `hasCall` tells
// whether any session has a call that has not ended.
class ActiveCommsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool hasCall READ hasCall NOTIFY hasCallChanged)

public:
    enum Role { ItemTypeRole = 317, ObjectRole = 349 };
    static constexpr int ActiveCommItem = 2;

    // `controller` may be null: the list stays empty.
    ActiveCommsModel(Vyx::Controllers::CommsSessionController* controller, QObject* parent);
    ~ActiveCommsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool hasCall() const { return m_HasCall; }
    Vyx::Controllers::CommunicationSession* sessionAt(int row) const;
    // Whether the session's call waits for the user's answer, or goes on.
    static bool isCallWaitingForUs(const Vyx::Controllers::CommunicationSession* session);
    static bool isCallInProgress(const Vyx::Controllers::CommunicationSession* session);
    // Whether the session has a chat, share or call going on.
    static bool isActive(const Vyx::Controllers::CommunicationSession* session);

signals:
    void countChanged();
    void hasCallChanged();

private:
    void addSession(Vyx::Controllers::CommunicationSession* session);
    void removeSession(Vyx::Controllers::CommunicationSession* session);
    void watchCall(Vyx::Controllers::CommunicationSession* session);
    void sessionChanged(Vyx::Controllers::CommunicationSession* session);
    void updateHasCall();
    int rowOf(const Vyx::Controllers::CommunicationSession* session) const;
    void removeRow(int row);

    QPointer<Vyx::Controllers::CommsSessionController> m_Controller;
    // Every session of the controller; the rows are the active ones.
    QList<QPointer<Vyx::Controllers::CommunicationSession>> m_Watched;
    QList<QPointer<Vyx::Controllers::CommunicationSession>> m_Sessions;
    bool m_HasCall = false;
};

// What the list shows of the active communications: every row while the
// list is open; while it is closed only the calls that ring for the user
// or go on.
class ActiveCommsFilter : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(int count READ shownCount NOTIFY shownCountChanged)

public:
    explicit ActiveCommsFilter(QObject* parent);

    bool isOpen() const { return m_Open; }
    void setOpen(bool open);
    int shownCount() const { return rowCount(); }

signals:
    void openChanged();
    void shownCountChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool m_Open = false;
};

} // namespace Models
