/*
 * Mirrors the online, non-temporary contacts of a Contacts store as a flat list model, in the
 * order they came online. Every store signal about additions, changes or presence is funnelled
 * into update, which re-checks the given ids. update appends all newcomers in one insertion and
 * drops contacts that went offline; contact removals go straight to removeRow. m_Rows gives the
 * row order and m_Shown answers membership quickly, so both must always hold the same ids.
 */
#include "OnlineContactsModel.h"

#include <Vyx/Contacts/Contacts.h>

namespace Vyx {
namespace Models {

OnlineContactsModel::OnlineContactsModel(Contacts::Contacts* contacts, QObject* parent)
    : QAbstractListModel(parent)
    , m_Contacts(contacts)
{
    // With no store nothing is connected, and the model stays empty.
    if (!contacts)
        return;
    using Contacts::Contacts;
    connect(contacts, &Contacts::contactsAdded, this, &OnlineContactsModel::update);
    connect(contacts, &Contacts::presencesChanged, this, &OnlineContactsModel::update);
    // Single-id signals are wrapped into one-element lists so that one update path handles every
    // case.
    connect(contacts, &Contacts::presenceChanged, this, [this](int id) { update({id}); });
    connect(contacts, &Contacts::contactAdded, this, [this](int id) { update({id}); });
    connect(contacts, &Contacts::contactChanged, this, [this](int id) { update({id}); });
    connect(contacts, &Contacts::contactRemoved, this, &OnlineContactsModel::removeRow);
}

bool OnlineContactsModel::isOnline(int id) const
{
    // Ids of zero or below are never looked up and count as offline, as does an id the store no
    // longer knows.
    const Contacts::IContact* contact = m_Contacts && id > 0 ? m_Contacts->contactById(id) : nullptr;
    return contact && !contact->isTemporary() && contact->isOnline();
}

void OnlineContactsModel::update(const QList<int>& ids)
{
    QList<int> joining;
    for (int id : ids) {
        const bool online = isOnline(id);
        // joining is checked too, so an id repeated in one report is appended once. For example,
        // with ids {5, 5, 7}, where 5 is online and not yet shown and 7 is shown but offline, 7's
        // row is removed at once and 5 is queued a single time.
        if (online && !m_Shown.contains(id) && !joining.contains(id))
            joining.append(id);
        else if (!online && m_Shown.contains(id))
            removeRow(id);
    }
    if (joining.isEmpty())
        return;
    // All newcomers go in through one insertion at the end: with 10 rows shown and 3 joining, the
    // range is 10 to 12.
    beginInsertRows(QModelIndex(), m_Rows.size(), m_Rows.size() + joining.size() - 1);
    m_Rows.append(joining);
    for (int id : qAsConst(joining))
        m_Shown.insert(id);
    endInsertRows();
}

void OnlineContactsModel::removeRow(int id)
{
    // Unknown ids are ignored, which also keeps a -1 from indexOf away from beginRemoveRows.
    if (!m_Shown.contains(id))
        return;
    const int row = m_Rows.indexOf(id);
    beginRemoveRows(QModelIndex(), row, row);
    m_Rows.removeAt(row);
    m_Shown.remove(id);
    endRemoveRows();
}

int OnlineContactsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant OnlineContactsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_Contacts)
        return QVariant();
    const int id = m_Rows.at(index.row());
    Contacts::IContact* contact = m_Contacts->contactById(id);
    // A contact already gone from the store yields an empty value rather than a stale name.
    if (!contact)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return contact->getDisplayName();
    case ContactIdRole: return id;
    case ContactRole: return QVariant::fromValue<QObject*>(contact);
    default: return QVariant();
    }
}

QHash<int, QByteArray> OnlineContactsModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {ContactIdRole, "contactId"}, {ContactRole, "contact"}};
}

} // namespace Models
} // namespace Vyx
