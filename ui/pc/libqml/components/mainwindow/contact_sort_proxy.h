#pragma once

#include <QSortFilterProxyModel>

namespace QML {

// Contact rows sorted as the contact list sorts them: by first name or by
// last name (Vyx::Models::ContactListModel's fields 0 and 1; any other
// value sorts by the shown name), letter case aside; equal keys keep the
// shown name's order.
class ContactSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ContactSortProxy(QObject* parent = nullptr);

    int primarySortField() const { return m_Field; }
    // Sorts anew when the field changes.
    void setPrimarySortField(int field);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString keyOf(const QModelIndex& index) const;

    int m_Field;
};

} // namespace QML
