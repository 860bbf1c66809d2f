#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVariantList>
#include <QVector>

namespace Vyx {
namespace Models {

// The rooms list of the main window: a group row "My Room" over the
// account's personal room (when it has one), then a group row "All Rooms"
// over every other room the service lists (when there is any). Group rows
// carry no room; the documents skip them with the keyboard.
class ChatRoomsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Roles { JidRole = Qt::UserRole + 1, NameRole, OwnerRole, IsGroupRole, IsMyRoomRole, IsPublicRole, GroupRole };
    Q_ENUM(Roles)
    // The group a row belongs to.
    enum Group { MyRoomGroup = 0, AllRoomsGroup = 1 };
    Q_ENUM(Group)

    explicit ChatRoomsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the rows with `rooms` (maps {jid, name, owner, public, mine});
    // entries without a room address, and a room listed twice, are left out.
    void setRooms(const QVariantList& rooms);
    void clear();
    // The room address of the row; empty for a group row or no row.
    QString jidAt(int row) const;
    bool isGroupRow(int row) const;

signals:
    void countChanged();

private:
    struct Row
    {
        bool group = false;
        int groupId = AllRoomsGroup;
        QString jid;
        QString name;
        QString owner;
        bool isPublic = false;
        bool mine = false;
    };
    QVector<Row> m_Rows;
};

} // namespace Models
} // namespace Vyx
