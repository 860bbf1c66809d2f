/*
 * Lists the watched contact ids that have a contact, in line order, and refreshes a row's state
 * role when its contact's BLF state changes. setLines() replaces the whole list with a model
 * reset, dropping the old per-contact connections first. onContactsAdded() appends rows for listed
 * ids whose contacts arrive later. m_Lines keeps every requested id and m_Rows only those with a
 * contact, so a row number is an index into m_Rows.
 */
#include "BlfContactsModel.h"

#include <Vyx/Contacts/Contacts.h>

#include <algorithm>

namespace Vyx {
namespace Models {

BlfContactsModel::BlfContactsModel(Contacts::Contacts* contacts, QObject* parent)
    : QAbstractListModel(parent)
    , m_Contacts(contacts)
{
    // Without a contacts manager, no rows are added for contacts that arrive later.
    if (contacts)
        connect(contacts, &Contacts::Contacts::contactsAdded, this, &BlfContactsModel::onContactsAdded);
}

void BlfContactsModel::watch(int id)
{
    const Contacts::ContactPtr contact = m_Contacts->getContact(id);
    Contacts::IContact* object = contact.data();
    // The row is looked up when the state changes rather than captured here, so the update lands
    // on the right row whatever was appended since.
    connect(object, &Contacts::IContact::blfStateChanged, this, [this, id] {
        const int row = m_Rows.indexOf(id);
        if (row >= 0)
            emit dataChanged(index(row), index(row), {BlfStateRole});
    });
}

void BlfContactsModel::setLines(const QList<int>& ids)
{
    // The same lines again (the executives resolved after each slice of a
    // roster) change nothing.
    if (ids == m_Lines && std::all_of(ids.cbegin(), ids.cend(), [this](int id) {
            return m_Rows.contains(id) == bool(m_Contacts && m_Contacts->getContact(id));
        }))
        return;
    beginResetModel();
    // Each row is watched once: the rows' contacts are watched again below.
    for (int id : qAsConst(m_Rows)) {
        if (const Contacts::ContactPtr contact = m_Contacts ? m_Contacts->getContact(id) : Contacts::ContactPtr())
            disconnect(contact.data(), &Contacts::IContact::blfStateChanged, this, nullptr);
    }
    m_Lines = ids;
    m_Rows.clear();
    for (int id : ids) {
        if (m_Contacts && m_Contacts->getContact(id)) {
            m_Rows.append(id);
            watch(id);
        }
    }
    endResetModel();
}

void BlfContactsModel::onContactsAdded(const QList<int>& ids)
{
    for (int id : ids) {
        // Skips ids that are not watched, already shown or still without a contact. A new row goes
        // at the end, not at its position among the lines.
        if (!m_Lines.contains(id) || m_Rows.contains(id) || !m_Contacts->getContact(id))
            continue;
        beginInsertRows(QModelIndex(), m_Rows.size(), m_Rows.size());
        m_Rows.append(id);
        watch(id);
        endInsertRows();
    }
}

int BlfContactsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant BlfContactsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_Rows.size() || !m_Contacts)
        return QVariant();
    const int id = m_Rows.at(index.row());
    const Contacts::ContactPtr contact = m_Contacts->getContact(id);
    if (!contact)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return contact->getDisplayName();
    case ContactIdRole: return id;
    case ContactRole: return QVariant::fromValue<QObject*>(contact.data());
    case BlfStateRole: return int(contact->getBlfState());
    default: return QVariant();
    }
}

QHash<int, QByteArray> BlfContactsModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"},
            {ContactIdRole, "contactId"},
            {ContactRole, "contact"},
            {BlfStateRole, "blfState"}};
}

} // namespace Models
} // namespace Vyx
