/*
 * Holds the pending presence-watch requests as a list model, one row per address, oldest first.
 * Addresses are compared through Backend::addressKey, so two spellings with the same key share a
 * row. add appends a row, or renames an existing one, and ties the new row to its contact's
 * lifetime. remove drops a row by address. dropGone drops rows whose contact object was destroyed.
 */
#include "PresenceRequests.h"

#include <Vyx/Backend/AddressKey.h>

namespace Vyx {
namespace Models {

PresenceRequests::PresenceRequests(QObject* parent)
    : QAbstractListModel(parent)
{}

PresenceRequests::~PresenceRequests() = default;

int PresenceRequests::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Requests.size();
}

QVariant PresenceRequests::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_Requests.size())
        return QVariant();
    const Request& request = m_Requests.at(index.row());
    switch (role) {
    // The contact is exposed as a plain QObject pointer so that views can use it as an object.
    case ContactRole: return QVariant::fromValue(static_cast<QObject*>(request.contact.data()));
    case Qt::DisplayRole:
    // An empty name falls back to the address, so a request without a name still shows who sent
    // it.
    case NameRole: return request.name.isEmpty() ? request.address : request.name;
    case AddressRole: return request.address;
    default: return QVariant();
    }
}

QHash<int, QByteArray> PresenceRequests::roleNames() const
{
    // Starts from the base roles so the standard names stay available beside the three added here.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ContactRole, "contact");
    names.insert(NameRole, "name");
    names.insert(AddressRole, "jid");
    return names;
}

int PresenceRequests::rowOf(const QString& address) const
{
    // Each stored address is re-keyed on every call, so the lookup is linear in the number of
    // requests.
    const QString key = Backend::addressKey(address);
    for (int row = 0; row < m_Requests.size(); ++row)
        if (Backend::addressKey(m_Requests.at(row).address) == key)
            return row;
    return -1;
}

void PresenceRequests::add(const QString& address, const QString& name, const Contacts::ContactPtr& contact)
{
    // Addresses whose key is empty, and requests without a contact, are refused.
    if (Backend::addressKey(address).isEmpty() || !contact)
        return;
    const int row = rowOf(address);
    // A repeat from the same key only takes the new name. The stored address and contact stay
    // those of the first request, and no second destroyed connection is made.
    if (row >= 0) {
        m_Requests[row].name = name;
        emit dataChanged(index(row), index(row));
        return;
    }
    beginInsertRows(QModelIndex(), m_Requests.size(), m_Requests.size());
    m_Requests.append(Request{address, name, contact});
    endInsertRows();
    // A contact that goes takes its request out of the list.
    connect(contact.data(), &QObject::destroyed, this, [this](QObject* gone) { dropGone(gone); });
}

void PresenceRequests::remove(const QString& address)
{
    // Addresses with no pending request are ignored.
    const int row = rowOf(address);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_Requests.removeAt(row);
    endRemoveRows();
}

QString PresenceRequests::addressOf(const Contacts::IContact* contact) const
{
    // A null contact never matches, so it gets an empty string.
    for (const Request& request : m_Requests)
        if (contact && request.contact.data() == contact)
            return request.address;
    return QString();
}

void PresenceRequests::dropGone(QObject* gone)
{
    // Runs from the end so that removing a row does not shift the rows still to be checked. Rows
    // whose contact pointer is already null are dropped along with the one matching the destroyed
    // object.
    for (int row = m_Requests.size() - 1; row >= 0; --row) {
        const Contacts::ContactPtr& contact = m_Requests.at(row).contact;
        if (contact && static_cast<const QObject*>(contact.data()) != gone)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_Requests.removeAt(row);
        endRemoveRows();
    }
}

} // namespace Models
} // namespace Vyx
