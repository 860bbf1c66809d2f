/*
 * Orders a session's parties by comparing, in turn, a group number (moderators, sharers, the
 * rest), a name key built by ContactListModel::sortKey and compared locale-aware, and finally the
 * address. Dynamic sorting is off, so rows move only when sort() has been called and then again on
 * each source insertion or sort-field change. The group and key are worked out afresh from the
 * row's participant object on every comparison.
 */
#include "CommsSessionParticipantsSort.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Models/ContactListModel.h>

namespace Vyx {
namespace Models {

using Data::CommsSessionParticipant;
using Data::CommsSessionParticipants;

namespace {

int knownField(int field)
{
    // Any field other than FirstName becomes LastName, so sortKey here never gets ServiceOrder and
    // never returns its empty key for that reason.
    return field == ContactListModel::FirstName ? int(ContactListModel::FirstName) : int(ContactListModel::LastName);
}

CommsSessionParticipant* participantAt(const QModelIndex& index)
{
    // Null when the row's ObjectRole holds no CommsSessionParticipant; group() and key() then fall
    // back to group 2 and the plain name.
    return qobject_cast<CommsSessionParticipant*>(index.data(CommsSessionParticipants::ObjectRole).value<QObject*>());
}

} // namespace

CommsSessionParticipantsSort::CommsSessionParticipantsSort(int primarySortField, bool moderatorsFirst,
                                                           bool sharersFirst, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_Field(knownField(primarySortField))
    , m_ModeratorsFirst(moderatorsFirst)
    , m_SharersFirst(sharersFirst)
{
    // A change of a row's data moves nothing; new parties take their place
    // as they join (sourceRowsInserted).
    setDynamicSortFilter(false);
}

void CommsSessionParticipantsSort::setSourceModel(QAbstractItemModel* source)
{
    // The previous source's insertion connection is dropped first, so a replaced model no longer
    // triggers sorts.
    disconnect(m_SourceRows);
    QSortFilterProxyModel::setSourceModel(source);
    if (source)
        m_SourceRows = connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
            // sortColumn() stays -1 until sort() has been called, so until then inserted rows keep
            // the source's order.
            if (sortColumn() >= 0)
                sort(sortColumn(), sortOrder());
        });
}

void CommsSessionParticipantsSort::changePrimarySortField(int field)
{
    field = knownField(field);
    if (field == m_Field)
        return;
    m_Field = field;
    // invalidate() redoes the sort with the new key at once, although dynamic sorting is off.
    invalidate();
}

int CommsSessionParticipantsSort::group(const QModelIndex& index) const
{
    const CommsSessionParticipant* participant = participantAt(index);
    if (!participant)
        return 2;
    // A moderator who also shares stays in group 0 because the moderator test comes first; with
    // both switches off every party is in group 2.
    if (m_ModeratorsFirst && participant->getCallRole() == CommsSessionParticipant::RoleModerator)
        return 0;
    if (m_SharersFirst && (participant->getState() & CommsSessionParticipant::Webcollab))
        return 1;
    return 2;
}

QString CommsSessionParticipantsSort::key(const QModelIndex& index) const
{
    const CommsSessionParticipant* participant = participantAt(index);
    // Without a participant object the raw NameRole text is the key, not folded like the keys
    // sortKey makes.
    if (!participant)
        return index.data(CommsSessionParticipants::NameRole).toString();
    if (const Contacts::IContact* contact = participant->contact())
        return ContactListModel::sortKey(contact->getDisplayName(),
                                         contact->getProperty(Contacts::Properties::FirstName).toString(),
                                         contact->getProperty(Contacts::Properties::LastName).toString(), m_Field);
    // A party without a contact sorts by its own name as a contact's
    // display name would.
    const QString name = participant->name().isEmpty() ? participant->address() : participant->name();
    // Under LastName a party named "Ada King" gets the key "king ada king"; an empty name is
    // replaced by the address before the key is made.
    return ContactListModel::sortKey(name, QString(), QString(), m_Field);
}

bool CommsSessionParticipantsSort::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int leftGroup = group(left);
    const int rightGroup = group(right);
    if (leftGroup != rightGroup)
        return leftGroup < rightGroup;
    const int order = QString::localeAwareCompare(key(left), key(right));
    if (order != 0)
        return order < 0;
    // Equal groups and keys fall back to an ordinary code-unit comparison of the addresses, so the
    // order does not depend on the source's row order.
    return left.data(CommsSessionParticipants::AddressRole).toString()
           < right.data(CommsSessionParticipants::AddressRole).toString();
}

} // namespace Models
} // namespace Vyx
