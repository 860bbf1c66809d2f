/*
 * Backs a checkable list of member ids. addMembers appends one unchecked row per id, with the name
 * it shows looked up in the contacts once at that moment; setData changes a row's check state;
 * getCheckedMembers and removeCheckedMembers read or drop the checked rows. m_Members and
 * m_CheckStates are parallel lists: every insert and removal touches both at the same row, so they
 * always have the same length.
 */
#include "Models/Chat/room_members_model.h"

#include <Vyx/Contacts/IContact.h>

namespace Models {
namespace Chat {

RoomMembersModel::RoomMembersModel(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts, QObject* parent)
    : QAbstractListModel(parent)
    , m_Contacts(contacts)
{}

int RoomMembersModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent (a row) has no children.
    return parent.isValid() ? 0 : m_Members.size();
}

QVariant RoomMembersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_Members.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return m_Members.at(index.row()).second;
    // The state is stored as a plain int and handed back as one; views read it as a
    // Qt::CheckState.
    case Qt::CheckStateRole: return m_CheckStates.at(index.row());
    default: return QVariant();
    }
}

bool RoomMembersModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() < 0 || index.row() >= m_Members.size())
        return false;
    // Any integer is stored as it comes; only Qt::Checked counts as checked when rows are read or
    // removed.
    m_CheckStates[index.row()] = value.toInt();
    return true;
}

Qt::ItemFlags RoomMembersModel::flags(const QModelIndex& index) const
{
    // The root has none: nothing hangs below a row.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

void RoomMembersModel::addMembers(const QStringList& ids)
{
    for (const QString& id : ids) {
        // Falls back to the id when there are no contacts, no contact matches, or the contact's
        // display name is empty. The name is taken only here, so a later rename of the contact
        // does not change the row.
        QString shown = id;
        if (m_Contacts) {
            const Vyx::Contacts::ContactPtr contact = m_Contacts->getMatchingContact(id, false, false);
            if (contact && !contact->getDisplayName().isEmpty())
                shown = contact->getDisplayName();
        }
        const int row = m_Members.size();
        // Each id is inserted as its own row with no duplicate check, so an id passed twice gives
        // two rows.
        beginInsertRows(QModelIndex(), row, row);
        m_Members.append(qMakePair(id, shown));
        m_CheckStates.append(Qt::Unchecked);
        endInsertRows();
    }
}

QStringList RoomMembersModel::getCheckedMembers() const
{
    QStringList checked;
    for (int row = 0; row < m_Members.size(); ++row)
        if (m_CheckStates.at(row) == Qt::Checked)
            checked.append(m_Members.at(row).first);
    return checked;
}

void RoomMembersModel::removeCheckedMembers()
{
    int row = 0;
    // The row only advances when nothing was removed, because a removal moves the next row into
    // the current index. With rows 1 and 2 of four checked: row 1 goes, the old row 2 becomes row
    // 1 and goes too, then row 1 is unchecked and the loop moves on.
    while (row < rowCount()) {
        if (m_CheckStates.at(row) == Qt::Checked) {
            beginRemoveRows(QModelIndex(), row, row);
            m_Members.removeAt(row);
            m_CheckStates.removeAt(row);
            endRemoveRows();
        } else {
            ++row;
        }
    }
}

} // namespace Chat
} // namespace Models
