#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace Vyx {
namespace Contacts {
class Contacts;
}
namespace Models {

// The watched lines of team telephony (the contacts manager's model
// 0x4000; the executives, 0x8000, and the favourites, 4099, are lists of
// the same kind): one row per contact named, in the service's order; a line
// whose contact has not arrived yet gets its row when it does.
//
// Roles: Qt::DisplayRole the contact's name, 296 contactId (int),
// 327 contact (the IContact), 330 blfState (int).
class BlfContactsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { ContactIdRole = 296, ContactRole = 327, BlfStateRole = 330 };
    Q_ENUM(Role)

    explicit BlfContactsModel(Contacts::Contacts* contacts, QObject* parent = nullptr);

    void setLines(const QList<int>& ids);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void onContactsAdded(const QList<int>& ids);
    void watch(int id);

    QPointer<Contacts::Contacts> m_Contacts;
    QList<int> m_Lines; // every watched id
    QList<int> m_Rows;  // the ids with a contact, in line order
};

} // namespace Models
} // namespace Vyx
