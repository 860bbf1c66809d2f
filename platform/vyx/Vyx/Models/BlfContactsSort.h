#pragma once

#include <QIdentityProxyModel>
#include <QSortFilterProxyModel>

namespace Vyx {
namespace Models {

// The watched lines of team telephony sorted by the colleagues' names: by
// first name or by last name (ContactListModel::SortField), the contact's
// name first and its id breaking ties. Reads the contact (role 327) of the
// source rows.
class BlfContactsSort : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    BlfContactsSort(int primarySortField, QObject* parent = nullptr);

    int primarySortField() const { return m_Field; }
    // ContactListModel::FirstName or LastName; anything else is LastName.
    void changePrimarySortField(int field);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString key(const QModelIndex& index) const;

    int m_Field;
};

// A list of one kind of row for the selection handlers: adds role 317 (the
// row kind, `itemType`) with the same value on every row.
class SelectionHandler : public QIdentityProxyModel
{
    Q_OBJECT

public:
    static constexpr int ItemTypeRole = 317;

    SelectionHandler(QAbstractItemModel* source, int itemType, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    int m_ItemType;
};

} // namespace Models
} // namespace Vyx
