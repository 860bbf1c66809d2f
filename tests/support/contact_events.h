#pragma once

// Contacts as a back end announces them, for the tests of the contacts
// manager and of what follows its list.

#include <Vyx/Backend/Envelope.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Contacts/Contacts.h>

#include <QString>

namespace TestSupport {

// `contacts` learns, as from its back end, of the listed contact `id`
// named `name` at the address `jid`.
inline void addToList(Vyx::Contacts::Contacts* contacts, int id, const QString& name, const QString& jid)
{
    namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
    contacts->handleEvent({ContactsWords::Area,
                           ContactsWords::Event::ContactAdded,
                           QString::number(id),
                           {{QStringLiteral("name"), name}, {QStringLiteral("jid"), jid}}});
}

} // namespace TestSupport
