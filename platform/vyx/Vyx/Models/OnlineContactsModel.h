#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QSet>

namespace Vyx {
namespace Contacts {
class Contacts;
}
namespace Models {

// The roster contacts that are online now (the contacts manager's model
// 17), in the order they came online: a contact's row comes when its
// presence turns online (one insertion for all that a slice of the roster
// or one presence report brings) and goes when it turns offline or the
// contact is removed. Temporary contacts have none.
//
// Roles: Qt::DisplayRole the contact's name, 296 contactId (int),
// 327 contact (the IContact).
class OnlineContactsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { ContactIdRole = 296, ContactRole = 327 };
    Q_ENUM(Role)

    explicit OnlineContactsModel(Contacts::Contacts* contacts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    bool isOnline(int id) const;
    // The contacts' rows follow their presence.
    void update(const QList<int>& ids);
    void removeRow(int id);

    QPointer<Contacts::Contacts> m_Contacts;
    QList<int> m_Rows;
    QSet<int> m_Shown;
};

} // namespace Models
} // namespace Vyx
