/*
 * Holds contacts that a ContactsImpl owns and lists them through ContactStoreModel, which reads
 * the store's m_Contacts directly. addContact inserts a row at once. Between beginUpdate and
 * endUpdate it instead parks the contact in m_Pending until the outermost endUpdate inserts the
 * whole batch. The store parents and deletes every stored and pending contact.
 */
#include "ContactsImpl.h"

#include <Vyx/Contacts/IContact.h>

namespace Vyx {
namespace Contacts {

ContactStoreModel::ContactStoreModel(ContactsImpl* store)
    : QAbstractListModel(store)
    , m_Store(store)
{}

int ContactStoreModel::rowCount(const QModelIndex& parent) const
{
    // Flat list: only the invalid root has rows.
    return parent.isValid() ? 0 : m_Store->m_Contacts.size();
}

QVariant ContactStoreModel::data(const QModelIndex& index, int role) const
{
    // Rejects indexes with a parent or a row past the list, so at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    IContact* contact = m_Store->m_Contacts.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // Both roles give the display name with its fallbacks, not the bare name text.
    case NameRole: return contact->getDisplayName();
    case ContactIdRole: return contact->getId();
    case ContactRole: return QVariant::fromValue<QObject*>(contact);
    default: return QVariant();
    }
}

QHash<int, QByteArray> ContactStoreModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {ContactIdRole, "contactId"}, {ContactRole, "contact"}, {NameRole, "name"}};
}

ContactsImpl::ContactsImpl(const Configuration::Config* config, QObject* parent)
    : QObject(parent)
    , m_Config(config)
    , m_Model(new ContactStoreModel(this))
{}

ContactsImpl::~ContactsImpl()
{
    qDeleteAll(m_Pending);
    qDeleteAll(m_Contacts);
}

void ContactsImpl::beginUpdate()
{
    ++m_UpdateDepth;
}

void ContactsImpl::endUpdate()
{
    // Nested updates: the depth never drops below 0, and only the outermost end flushes. For
    // example, with 5 stored and 3 pending contacts, rows 5 to 7 are inserted in one step.
    if (m_UpdateDepth > 0)
        --m_UpdateDepth;
    if (m_UpdateDepth > 0 || m_Pending.isEmpty())
        return;
    const QList<IContact*> added = m_Pending;
    m_Pending.clear();
    m_Model->beginInsertRows(QModelIndex(), m_Contacts.size(), m_Contacts.size() + added.size() - 1);
    m_Contacts.append(added);
    m_Model->endInsertRows();
}

QAbstractItemModel* ContactsImpl::getModel(int kind) const
{
    return kind == ListModel || kind == PresenceOnDemandModel ? m_Model : nullptr;
}

IContact* ContactsImpl::createContact(int id)
{
    return new IContact(id, nullptr);
}

bool ContactsImpl::addContact(IContact* contact, bool notify, bool append)
{
    // parent() == this marks a contact that is already stored or pending, since both paths below
    // reparent it to the store.
    if (!contact || contact->parent() == this)
        return false;
    // Only appends are batched; a prepend during an update goes straight to row 0.
    if (m_UpdateDepth > 0 && append) {
        contact->setParent(this);
        if (contact->m_Id < 0)
            contact->m_Id = m_NextId++;
        m_Pending.append(contact);
        if (notify)
            emit contact->contactAdded();
        return true;
    }
    const int row = append ? m_Contacts.size() : 0;
    m_Model->beginInsertRows(QModelIndex(), row, row);
    contact->setParent(this);
    if (contact->m_Id < 0)
        contact->m_Id = m_NextId++;
    m_Contacts.insert(row, contact);
    m_Model->endInsertRows();
    if (notify)
        emit contact->contactAdded();
    return true;
}

void ContactsImpl::reset()
{
    qDeleteAll(m_Pending);
    m_Pending.clear();
    if (m_Contacts.isEmpty())
        return;
    m_Model->beginResetModel();
    const QList<IContact*> gone = m_Contacts;
    m_Contacts.clear();
    m_Model->endResetModel();
    // The contacts are deleted only after the reset is reported, so no listed row points at a
    // deleted contact.
    qDeleteAll(gone);
}

} // namespace Contacts
} // namespace Vyx
