/*
 * Sorts the watched-line rows by a name key and adds a constant row-kind role over any source
 * model. BlfContactsSort reads each row's contact through role 327 and builds a key from display,
 * first and last name with ContactListModel::sortKey. Without a contact it falls back to the
 * display text, and ties fall to the contact id. SelectionHandler passes rows through unchanged
 * and answers role 317 with its item type.
 */
#include "BlfContactsSort.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Models/BlfContactsModel.h>
#include <Vyx/Models/ContactListModel.h>

namespace Vyx {
namespace Models {

BlfContactsSort::BlfContactsSort(int primarySortField, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_Field(primarySortField == ContactListModel::FirstName ? int(ContactListModel::FirstName)
                                                              : int(ContactListModel::LastName))
{
    setDynamicSortFilter(true);
}

void BlfContactsSort::changePrimarySortField(int field)
{
    field = field == ContactListModel::FirstName ? int(ContactListModel::FirstName) : int(ContactListModel::LastName);
    if (field == m_Field)
        return;
    m_Field = field;
    // invalidate() re-sorts at once; an unchanged field returns early without a re-sort.
    invalidate();
}

QString BlfContactsSort::key(const QModelIndex& index) const
{
    const auto* contact
        = qobject_cast<Contacts::IContact*>(index.data(BlfContactsModel::ContactRole).value<QObject*>());
    if (!contact)
        return index.data(Qt::DisplayRole).toString();
    return ContactListModel::sortKey(contact->getDisplayName(),
                                     contact->getProperty(Contacts::Properties::FirstName).toString(),
                                     contact->getProperty(Contacts::Properties::LastName).toString(), m_Field);
}

bool BlfContactsSort::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Names compare as the user's locale orders them. Equal keys then compare ids, so the order is
    // stable: two rows with the same name and ids 4 and 9 put 4 first.
    const int order = QString::localeAwareCompare(key(left), key(right));
    if (order != 0)
        return order < 0;
    return left.data(BlfContactsModel::ContactIdRole).toInt() < right.data(BlfContactsModel::ContactIdRole).toInt();
}

SelectionHandler::SelectionHandler(QAbstractItemModel* source, int itemType, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_ItemType(itemType)
{
    setSourceModel(source);
}

QVariant SelectionHandler::data(const QModelIndex& index, int role) const
{
    // Invalid indexes get no item type.
    if (role == ItemTypeRole)
        return index.isValid() ? QVariant(m_ItemType) : QVariant();
    return QIdentityProxyModel::data(index, role);
}

QHash<int, QByteArray> SelectionHandler::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(ItemTypeRole, "itemType");
    return names;
}

} // namespace Models
} // namespace Vyx
