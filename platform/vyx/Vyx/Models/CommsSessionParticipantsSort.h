#pragma once

#include <QSortFilterProxyModel>
#include <QString>

namespace Vyx {
namespace Models {

// The parties of a communication session (a Data::CommsSessionParticipants)
// in the order the user sorts contacts: by first name or by last name
// (ContactListModel::SortField) of the party's contact, by the party's own
// name when it has none; the address breaks ties. Two groups may come
// before the rest: with `moderatorsFirst` (the account's conferences name
// moderators) the call's moderators, and with `sharersFirst` (screen
// sharing is on for the account) the parties in the share, moderators
// ahead of sharers. A party takes its place when it joins and when the sort
// field changes; rows do not move under the user meanwhile (a party whose
// contact or role changes keeps its row until the list sorts again).
class CommsSessionParticipantsSort : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    CommsSessionParticipantsSort(int primarySortField, bool moderatorsFirst, bool sharersFirst,
                                 QObject* parent = nullptr);

    int primarySortField() const { return m_Field; }
    // ContactListModel::FirstName or LastName; anything else is LastName.
    void changePrimarySortField(int field);
    bool moderatorsFirst() const { return m_ModeratorsFirst; }
    bool sharersFirst() const { return m_SharersFirst; }

    void setSourceModel(QAbstractItemModel* source) override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // 0 moderators, 1 sharers, 2 everyone else (the groups that apply).
    int group(const QModelIndex& index) const;
    QString key(const QModelIndex& index) const;

    int m_Field;
    bool m_ModeratorsFirst;
    bool m_SharersFirst;
    QMetaObject::Connection m_SourceRows;
};

} // namespace Models
} // namespace Vyx
