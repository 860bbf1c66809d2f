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
        // The members with their place in the group's own order (for the
        // others: in the order they came), which decides between equal sort
        // keys and is the whole order while the service's order is kept.
        QHash<int, int> rank;
        int nextRank = 0;
        // The rows' contact ids, ascending by (sort key, rank).
        QVector<int> rows;
    };

    // Every section made and arranged anew, the sort keys made anew.
    void rebuild();
    // The same with the sort keys already made.
    void rebuildKeepingKeys();
    // A slice of the roster merged into each section in order: the new rows
    // go in with one insertion per run of adjacent rows, the rows already
    // there stay where they are.
    void onContactsAdded(const QList<int>& ids);
    void onPresenceChanged(int contactId);
    // One dataChanged() over the rows from the first to the last changed one.
    void onPresencesChanged(const QList<int>& contactIds);
    bool locate(int row, int* section, int* position) const;
    int offset(int section) const;
    // The contact's position among the section's rows, or -1.
    int find(const Section& section, int id) const;
    // Whether contact a goes before contact b in the section.
    bool before(const Section& section, int a, int b) const;
    // The contact's sort key, made on first use; the reference stays good
    // until the keys are cleared (a hash's values keep their place).
    const QString& keyOf(int id) const;

    QPointer<Contacts::Contacts> m_Contacts;
    QVector<Section> m_Sections;
    QSet<int> m_Grouped;
    int m_SortField = ServiceOrder;
    int m_Filter = AllContacts;
    bool shows(int id) const;
    void arrange(Section& section) const;
    // The sort key of each contact under m_SortField, made once (a large
    // roster arrives in slices, each merged by these keys).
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
