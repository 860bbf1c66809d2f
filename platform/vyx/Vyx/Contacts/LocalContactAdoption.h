#pragma once

#include <QVariantMap>

namespace Vyx {
namespace Contacts {

class ContactRecords;
class ContactTable;
class IContact;

// One person, one contact, one row: a contact made on this side (a chat's
// party, a presence requester, kept or not) that holds an address of a
// contact the back end now lists becomes that listed contact, under the
// list's id, instead of a second contact beside it. Every view that holds it
// keeps it.
class LocalContactAdoption
{
public:
    LocalContactAdoption(ContactTable& table, const ContactRecords& records);

    // The contact made on this side that holds an address (IM, SIP, phone,
    // mobile, e-mail, in that order) of the listed contact `record` tells;
    // null when none does.
    IContact* localContactFor(const QVariantMap& record) const;
    // The contact leaves the table under its own id and takes `id`, its
    // addresses with it, is no longer temporary and takes the record. The
    // caller puts it back in the table under `id`.
    void adoptAs(IContact* contact, int id, const QVariantMap& record);

private:
    ContactTable& m_Table;
    const ContactRecords& m_Records;
};

} // namespace Contacts
} // namespace Vyx
