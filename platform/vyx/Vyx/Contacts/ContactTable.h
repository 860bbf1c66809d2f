#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVector>

namespace Vyx {
namespace Contacts {

class IContact;

// The contacts manager's contacts: by id, in the order they came, and by
// address. An address is kept by its key (addressKey()), for one contact:
// the first that had it, a roster contact before one made on this side.
// Holds no ownership: the manager owns the contacts.
class ContactTable
{
public:
    // Ids from this side (temporary contacts, and one a person kept from a
    // presence request) start here; the back end's contacts have the ids
    // below.
    static constexpr int FirstLocalId = 1000000000;

    // "Bob <sip:Bob@Demo.Tavo;transport=tls>" -> "bob@demo.tavo"; "tel:+1 555" -> "+1555".
    static QString addressKey(QString text);
    // Most addresses are lower-case ASCII without blanks, a display name or
    // parameters: their key is the text after the scheme, given as a view of
    // the text (no copy). False for any other address (addressKey() makes
    // its key).
    static bool plainAddressKey(const QString& text, QStringView* key);

    IContact* value(int id) const { return m_Contacts.value(id); }
    bool contains(int id) const { return m_Contacts.contains(id); }
    int size() const { return m_Contacts.size(); }
    // The ids in the order the contacts came.
    const QVector<int>& order() const { return m_Order; }
    // Adds the contact under `id`, last in the order.
    void insert(int id, IContact* contact);
    // Drops the id from the table and the order; its addresses stay.
    void remove(int id);
    // Room for so many contacts (a roster announced).
    void reserve(int expected);

    // The id of the contact holding an address key, or -1.
    int holderOf(const QString& key) const { return m_ByAddress.value(key, -1); }
    // The key goes to `id`, whoever held it.
    void setHolder(const QString& key, int id) { m_ByAddress.insert(key, id); }
    // The key goes to `id` when no one holds it; true when it did.
    bool claim(const QString& key, int id)
    {
        const int size = m_ByAddress.size();
        int& holder = m_ByAddress[key];
        if (m_ByAddress.size() == size)
            return false;
        holder = id;
        return true;
    }
    // The contact's addresses go to it where they are free, held by a
    // temporary contact, or (for a roster contact) held by one made on this
    // side.
    void indexAddresses(const IContact* contact);
    // The addresses of `from` go to `to`.
    void moveAddresses(int from, int to);
    // The addresses of `id` are free again.
    void forgetAddresses(int id);

    // The roster contact of an IM address; null for an empty one.
    IContact* rosterContactByJid(const QString& jid) const;
    // The roster contact, other than `contact`, with the same IM address,
    // else SIP address, else phone; null when there is none.
    IContact* similarRosterContact(const IContact* contact) const;

private:
    QHash<int, IContact*> m_Contacts; // roster and temporary contacts by id
    QVector<int> m_Order;             // their ids in the order they came
    QHash<QString, int> m_ByAddress;
};

} // namespace Contacts
} // namespace Vyx
