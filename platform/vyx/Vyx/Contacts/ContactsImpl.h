#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Contacts {

class IContact;
class ContactsImpl;

// The list model of a contact store (ContactsImpl::getModel(3)): one row per
// stored contact, in the order they were added. Roles: 296 "contactId",
// 327 "contact" (the contact object), Qt::DisplayRole and "name" (its name).
class ContactStoreModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { ContactIdRole = 296, ContactRole = 327, NameRole = Qt::UserRole + 1 };

    explicit ContactStoreModel(ContactsImpl* store);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class ContactsImpl;
    ContactsImpl* m_Store;
};

// A store of contacts that belong to no roster (a directory search's
// results): it owns them and shows them as a list model.
class ContactsImpl : public QObject
{
    Q_OBJECT

public:
    // Kind 0x10000: the rows whose people presence on demand watches (the
    // same list).
    enum ModelKind { ListModel = 3, PresenceOnDemandModel = 0x10000 };

    explicit ContactsImpl(const Configuration::Config* config, QObject* parent = nullptr);
    ~ContactsImpl() override;

    // The store's list model for kinds 3 and 0x10000; null for any other kind.
    QAbstractItemModel* getModel(int kind) const;
    // A new contact that is not stored yet (the caller adds or deletes it);
    // id -1 lets the store number it when it is added.
    IContact* createContact(int id);
    // Stores the contact (the store takes it over and numbers it); false
    // for null or a contact stored already. `notify`: the contact hears
    // contactAdded.
    bool addContact(IContact* contact, bool notify, bool append);
    // Deletes every stored contact.
    void reset();
    // Between the two, added contacts reach the model as one insertion
    // (at endUpdate), so that a batch of results costs one model change.
    void beginUpdate();
    void endUpdate();
    int count() const { return m_Contacts.size(); }
    IContact* contactAt(int row) const { return m_Contacts.value(row); }
    QList<IContact*> contacts() const { return m_Contacts; }

private:
    friend class ContactStoreModel;
    const Configuration::Config* m_Config;
    ContactStoreModel* m_Model;
    QList<IContact*> m_Contacts;
    QList<IContact*> m_Pending;
    int m_UpdateDepth = 0;
    // Apart from the roster's ids.
    int m_NextId = 0x4000000;
};

} // namespace Contacts
} // namespace Vyx
