/*
 * Finds a contact made on this side that shares an address with a listed record. It then turns
 * that contact into the listed one, using the ContactTable and ContactRecords it is given.
 */
#include "LocalContactAdoption.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/ContactRecords.h>
#include <Vyx/Contacts/ContactTable.h>
#include <Vyx/Contacts/IContact.h>

namespace Vyx {
namespace Contacts {

LocalContactAdoption::LocalContactAdoption(ContactTable& table, const ContactRecords& records)
    : m_Table(table)
    , m_Records(records)
{}

IContact* LocalContactAdoption::localContactFor(const QVariantMap& record) const
{
    for (const char* field : {"jid", "sip", "phone", "mobile", "email"}) {
        const QString key = ContactTable::addressKey(record.value(QLatin1String(field)).toString());
        if (key.isEmpty())
            continue;
        // Holders below FirstLocalId are listed contacts and are passed over. The first field, in
        // the order jid, sip, phone, mobile, email, whose holder is a local contact wins.
        const int holder = m_Table.holderOf(key);
        // Made here: temporary, or kept by the user's accepting its request
        // before the list had it.
        if (holder >= ContactTable::FirstLocalId)
            if (IContact* contact = m_Table.value(holder))
                return contact;
    }
    return nullptr;
}

void LocalContactAdoption::adoptAs(IContact* contact, int id, const QVariantMap& record)
{
    const int old = contact->getId();
    // The contact is removed under its old id first, while the table still keys it that way; setId
    // then emits idChanged.
    m_Table.remove(old);
    m_Table.moveAddresses(old, id);
    contact->setId(id);
    contact->setTemporary(false);
    m_Records.fill(contact, record);
    LOG_INFO() << "Contact " << old << " made on this side is the listed contact " << id << " now";
}

} // namespace Contacts
} // namespace Vyx
