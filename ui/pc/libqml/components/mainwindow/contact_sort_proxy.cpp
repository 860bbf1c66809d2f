/*
 * Orders contact rows for a list view. With FirstName or LastName chosen, rows compare by the key
 * ContactListModel::sortKey builds from each contact's name, first name and last name. With
 * ServiceOrder (the default), or when two keys tie, the base proxy's comparison decides, and the
 * constructor makes that comparison case-insensitive.
 */
#include "libqml/components/mainwindow/contact_sort_proxy.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Models/ContactListModel.h>

namespace QML {

using Vyx::Models::ContactListModel;

ContactSortProxy::ContactSortProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_Field(ContactListModel::ServiceOrder)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void ContactSortProxy::setPrimarySortField(int field)
{
    // Any other value collapses to ServiceOrder, so passing, say, 7 while already in ServiceOrder
    // changes nothing and skips the re-sort.
    field = field == ContactListModel::FirstName || field == ContactListModel::LastName
                ? field
                : int(ContactListModel::ServiceOrder);
    if (field == m_Field)
        return;
    m_Field = field;
    invalidate();
}

QString ContactSortProxy::keyOf(const QModelIndex& index) const
{
    const auto* contact
        = qobject_cast<const Vyx::Contacts::IContact*>(index.data(ContactListModel::ContactRole).value<QObject*>());
    if (!contact)
        return QString();
    return ContactListModel::sortKey(contact->getName(),
                                     contact->getProperty(Vyx::Contacts::Properties::FirstName).toString(),
                                     contact->getProperty(Vyx::Contacts::Properties::LastName).toString(), m_Field);
}

bool ContactSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (m_Field != ContactListModel::ServiceOrder) {
        const QString a = keyOf(left);
        const QString b = keyOf(right);
        if (a != b)
            return a < b;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace QML
