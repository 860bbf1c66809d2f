#pragma once

#include <QVariantMap>

class QObject;

namespace Vyx {
namespace Contacts {

class ContactTable;
class IContact;

// Contacts from the records the back end sends: the named texts (name,
// addresses, title...), the contact card's fields by key number, the
// presence and its details, the service's id and the picture. A contact's
// addresses go into the table where no one holds them yet. Bytes that are no
// acceptable picture leave the default picture, logged.
class ContactRecords
{
public:
    explicit ContactRecords(ContactTable& table);

    // A new contact (owned by `parent`) from its record, in one walk of the
    // record: a roster brings thousands of these.
    IContact* make(int id, const QVariantMap& record, QObject* parent) const;
    // A contact's record applied over what it has: a named text given empty
    // clears it, a field the record lacks stays.
    void fill(IContact* contact, const QVariantMap& record) const;

    // A list in a record, to be read: a loop over a list that is not const
    // detaches it from the record first, copying every entry (3,333 members
    // of a group at 5,000 contacts: half of the groups' event).
    static const QVariantList listIn(const QVariantMap& record, const QString& field)
    {
        return record.value(field).toList();
    }

private:
    ContactTable& m_Table;
};

} // namespace Contacts
} // namespace Vyx
