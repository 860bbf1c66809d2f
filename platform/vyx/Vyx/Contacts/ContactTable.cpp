/*
 * Holds contacts by id in insertion order, with an index from normalized address keys to contact
 * ids. addressKey turns an address into its key; plainAddressKey is its copy-free path for text
 * that is already normalized. indexAddresses fills the index under rules about which contact may
 * hold an address. moveAddresses and forgetAddresses keep the index in step when a contact's id
 * changes or the contact goes. The jid and similarity lookups walk the order list rather than the
 * index.
 */
#include "ContactTable.h"

#include <Vyx/Contacts/IContact.h>

namespace Vyx {
namespace Contacts {

// True only for non-empty printable ASCII that has no space, uppercase letter, '<', ';' or '-',
// which is text addressKey would change at most by dropping a scheme. For example, "sip:ann@host"
// gives the view "ann@host", while "Ann@host" gives false.
bool ContactTable::plainAddressKey(const QString& text, QStringView* key)
{
    const int size = text.size();
    if (size == 0)
        return false;
    const ushort* chars = text.utf16();
    for (int i = 0; i < size; ++i) {
        const ushort u = chars[i];
        if (u <= ' ' || u > 0x7e || (u >= 'A' && u <= 'Z') || u == '<' || u == ';' || u == '-')
            return false;
    }
    *key = QStringView(text);
    // A scheme ends at the fourth or fifth character.
    const int colon = size > 3 && chars[3] == ':' ? 3 : size > 4 && chars[4] == ':' ? 4 : -1;
    // With no colon at index 3 or 4, the whole text is the key.
    if (colon < 0)
        return true;
    for (const QLatin1String scheme :
         {QLatin1String("sip:"), QLatin1String("sips:"), QLatin1String("tel:"), QLatin1String("xmpp:")}) {
        // The length test matches "sip:" and "tel:" to a colon at 3 and "sips:" and "xmpp:" to a
        // colon at 4; an unknown scheme such as "abc:" stays in the key.
        if (scheme.size() == colon + 1 && key->startsWith(scheme)) {
            *key = key->mid(scheme.size());
            break;
        }
    }
    return true;
}

QString ContactTable::addressKey(QString text)
{
    QStringView plain;
    if (plainAddressKey(text, &plain))
        return plain.size() == text.size() ? text : plain.toString();
    text = text.trimmed();
    const int open = text.indexOf(QLatin1Char('<'));
    // For "Ann <SIP:Ann@Host;x=1>", the text inside the brackets becomes "sip:ann@host;x=1" after
    // lowercasing, loses its scheme, and is cut at ';' to give "ann@host".
    const int close = text.indexOf(QLatin1Char('>'), open + 1);
    if (open >= 0 && close > open)
        text = text.mid(open + 1, close - open - 1);
    text = text.toLower();
    for (const char* scheme : {"sip:", "sips:", "tel:", "xmpp:"}) {
        if (text.startsWith(QLatin1String(scheme))) {
            text = text.mid(int(qstrlen(scheme)));
            break;
        }
    }
    const int semicolon = text.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        text.truncate(semicolon);
    // Only numbers lose spaces and dashes, so "+49 30-12" becomes "+493012"; an email address
    // keeps its dashes.
    if (!text.contains(QLatin1Char('@')))
        text.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    return text;
}

void ContactTable::insert(int id, IContact* contact)
{
    m_Contacts.insert(id, contact);
    m_Order.append(id);
}

void ContactTable::remove(int id)
{
    m_Contacts.remove(id);
    // The address index is left as it is; forgetAddresses clears it separately.
    m_Order.removeAll(id);
}

void ContactTable::reserve(int expected)
{
    m_Contacts.reserve(expected);
    m_Order.reserve(expected);
    // Makes room for about three addresses per contact.
    m_ByAddress.reserve(expected * 3);
}

void ContactTable::indexAddresses(const IContact* contact)
{
    for (Properties::Key key :
         {Properties::Sip, Properties::Jid, Properties::Phone, Properties::Mobile, Properties::Email}) {
        const QString address = addressKey(contact->getProperty(key).toString());
        if (!address.isEmpty()) {
            const auto it = m_ByAddress.constFind(address);
            // There is no holder either when the address is not indexed or when its id is no
            // longer in the table.
            const IContact* holder = it == m_ByAddress.constEnd() ? nullptr : m_Contacts.value(it.value());
            // A roster contact takes its address from one made on this side
            // (a requester kept on accepting, say): lookups by address then
            // find the contact whose presence and changes the back end tells.
            const bool fromRoster = contact->getId() < FirstLocalId && contact->getId() > 0;
            // Otherwise the contact that already holds the address keeps it.
            if (!holder || holder->isTemporary() || (fromRoster && it.value() >= FirstLocalId))
                m_ByAddress.insert(address, contact->getId());
        }
    }
}

void ContactTable::moveAddresses(int from, int to)
{
    for (auto it = m_ByAddress.begin(); it != m_ByAddress.end(); ++it) {
        if (it.value() == from)
            it.value() = to;
    }
}

void ContactTable::forgetAddresses(int id)
{
    // erase returns the next entry, so entries can be removed during the walk.
    for (auto it = m_ByAddress.begin(); it != m_ByAddress.end();) {
        if (it.value() == id)
            it = m_ByAddress.erase(it);
        else
            ++it;
    }
}

// Keys are compared rather than raw text, so "xmpp:bob@x" matches "bob@x"; the first non-temporary
// contact in insertion order wins.
IContact* ContactTable::rosterContactByJid(const QString& jid) const
{
    const QString key = addressKey(jid);
    if (key.isEmpty())
        return nullptr;
    for (int id : m_Order) {
        IContact* contact = m_Contacts.value(id);
        if (contact && !contact->isTemporary() && addressKey(contact->getJid()) == key)
            return contact;
    }
    return nullptr;
}

IContact* ContactTable::similarRosterContact(const IContact* contact) const
{
    if (!contact)
        return nullptr;
    // The keys are tried in this order, and a match on the jid wins over one on sip or phone; the
    // contact itself and temporary contacts are never returned.
    for (Properties::Key key : {Properties::Jid, Properties::Sip, Properties::Phone}) {
        const QString wanted = addressKey(contact->getProperty(key).toString());
        if (wanted.isEmpty())
            continue;
        for (int id : m_Order) {
            IContact* candidate = m_Contacts.value(id);
            if (candidate && candidate != contact && !candidate->isTemporary()
                && addressKey(candidate->getProperty(key).toString()) == wanted)
                return candidate;
        }
    }
    return nullptr;
}

} // namespace Contacts
} // namespace Vyx
