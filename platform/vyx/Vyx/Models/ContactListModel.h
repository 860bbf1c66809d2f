#pragma once

#include <Vyx/Contacts/IGroup.h>

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVector>

namespace Vyx {
namespace Contacts {
class Contacts;
}
namespace Models {

// The contact list: for each group (favourites, the user's groups, then
// all contacts in no group of their own) a group row followed by its
// contacts' rows. A contact in several groups has a row in each.
//
// Roles (the numbers the windows read):
//   296 contactId  (int; 0 on group rows)
//   314 online     (bool; invalid on group rows)
//   315 presenceState (int 1..19), 316 statusText
//   317 itemType   (0 group row, 1 contact row)
//   318 group      (the row's IGroup)
//   327 contact    (the IContact; null on group rows)
// Group rows cannot be selected.
class ContactListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ContactIdRole = 296,
        OnlineRole = 314,
        PresenceStateRole = 315,
        StatusTextRole = 316,
        ItemTypeRole = 317,
        GroupRole = 318,
        ContactRole = 327,
    };
    Q_ENUM(Role)
    enum ItemType { GroupItem = 0, ContactItem = 1 };
    Q_ENUM(ItemType)

    explicit ContactListModel(Contacts::Contacts* contacts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The list's options (the main window's sort and show switches).
    // Sorting: -1 keeps the service's order, 0 sorts each group's contacts
    // by first name, 1 by last name (property 60 or 61, else the first or
    // last word of the name). Filter: 0 every contact, 16 online contacts
    // only (offline and unknown presence are left out).
    enum SortField { ServiceOrder = -1, FirstName = 0, LastName = 1 };
    enum Filter { AllContacts = 0, OnlineOnly = 16 };
    void setPrimarySortField(int field);
    int primarySortField() const { return m_SortField; }
    void setFilter(int filter);
    int filter() const { return m_Filter; }
    // The text a contact sorts by under a sort field.
    static QString sortKey(const QString& name, const QString& firstName, const QString& lastName, int field);

private:
    struct Section
    {
        Contacts::GroupPtr group;
        bool others = false; // the contacts in no group of their own
        QSet<int> wanted;
        QVector<int> rows;
        QHash<int, int> position;
    };

    // Every section made and arranged anew, the sort keys made anew.
    void rebuild();
    // The same with the sort keys already made (a slice of the roster added).
    void rebuildKeepingKeys();
    void onContactsAdded(const QList<int>& ids);
    void onPresenceChanged(int contactId);
    // One dataChanged() over the rows from the first to the last changed one.
    void onPresencesChanged(const QList<int>& contactIds);
    bool locate(int row, int* section, int* position) const;
    int offset(int section) const;

    QPointer<Contacts::Contacts> m_Contacts;
    QVector<Section> m_Sections;
    QSet<int> m_Grouped;
    int m_SortField = ServiceOrder;
    int m_Filter = AllContacts;
    bool shows(int id) const;
    void arrange(QVector<int>& rows) const;
    // The sort key of each contact under m_SortField: a large roster
    // arrives in slices, and each slice arranges the whole list again.
    mutable QHash<int, QString> m_SortKeys;
};

// The groups of the contact list (favourites, the user's, all contacts).
// Roles: Qt::DisplayRole and 257 name, 256 group (the IGroup), 258 groupId.
class Groups : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { GroupRole = 256, NameRole = 257, GroupIdRole = 258 };
    Q_ENUM(Role)

    explicit Groups(Contacts::Contacts* contacts, QObject* parent = nullptr);
    // The contact list's filter (ContactListModel::Filter: 0 all, 16 online only).
    void setFilter(int filter);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void rebuild();

    QPointer<Contacts::Contacts> m_Contacts;
    QList<Contacts::GroupPtr> m_Groups;
};

} // namespace Models
} // namespace Vyx
