#pragma once

// The checkable member list of a chat room's configuration dialog: one row
// per member id (a JID), shown by its contact's display name, or by the id
// itself when no contact has it. Rows change only through addMembers,
// removeCheckedMembers and check-state edits.

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QAbstractListModel>
#include <QList>
#include <QPair>
#include <QStringList>

namespace Models {
namespace Chat {

class RoomMembersModel : public QAbstractListModel
{
    Q_OBJECT

public:
    RoomMembersModel(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Only the check state of an existing row; no dataChanged follows.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void addMembers(const QStringList& ids);
    // The ids of the checked rows, in row order.
    QStringList getCheckedMembers() const;
    void removeCheckedMembers();

private:
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    // (member id, shown name)
    QList<QPair<QString, QString>> m_Members;
    // One Qt::CheckState per member.
    QList<int> m_CheckStates;
};

} // namespace Chat
} // namespace Models
