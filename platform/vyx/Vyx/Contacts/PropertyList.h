#pragma once

#include <Vyx/Contacts/Properties.h>

#include <QMap>
#include <QVarLengthArray>
#include <QVariant>
#include <QVector>

#include <algorithm>

namespace Vyx {
namespace Contacts {

// One property of a contact.
struct PropertyEntry
{
    Properties::Key key;
    QVariant value;
};

} // namespace Contacts
} // namespace Vyx

Q_DECLARE_TYPEINFO(Vyx::Contacts::PropertyEntry, Q_MOVABLE_TYPE);

namespace Vyx {
namespace Contacts {

// A contact's properties by key, each key at most once, kept sorted by key in
// one block: a contact holds a dozen of them and a directory brings contacts
// by the thousand, where a QMap would allocate a node for each property.
class PropertyList
{
public:
    using Entry = PropertyEntry;
    using const_iterator = QVector<Entry>::const_iterator;

    PropertyList() = default;

    // Gathers text properties given in any order, a later value of a key
    // replacing the earlier one, and makes the list in one step.
    class Builder
    {
    public:
        void set(Properties::Key key, const QString& value)
        {
            for (Text& text : m_Pending)
                if (text.key == key) {
                    text.value = value;
                    return;
                }
            m_Pending.append(Text{key, value});
        }
        bool contains(Properties::Key key) const
        {
            return std::any_of(m_Pending.cbegin(), m_Pending.cend(),
                               [key](const Text& text) { return text.key == key; });
        }
        QString value(Properties::Key key) const
        {
            for (const Text& text : m_Pending)
                if (text.key == key)
                    return text.value;
            return QString();
        }
        PropertyList take()
        {
            // The texts stay in place; their places are put in key order.
            QVarLengthArray<int, 24> order(m_Pending.size());
            for (int i = 0; i < order.size(); ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(),
                      [this](int a, int b) { return m_Pending.at(a).key < m_Pending.at(b).key; });
            PropertyList list;
            list.m_Entries.reserve(order.size());
            for (int i : order)
                list.m_Entries.append(Entry{m_Pending.at(i).key, QVariant(m_Pending.at(i).value)});
            m_Pending.clear();
            return list;
        }

    private:
        struct Text
        {
            Properties::Key key;
            QString value;
        };
        QVarLengthArray<Text, 24> m_Pending;
    };

    static PropertyList fromMap(const QMap<Properties::Key, QVariant>& map)
    {
        PropertyList list;
        list.m_Entries.reserve(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            list.m_Entries.append(Entry{it.key(), it.value()});
        return list;
    }

    QMap<Properties::Key, QVariant> toMap() const
    {
        QMap<Properties::Key, QVariant> map;
        for (const Entry& entry : m_Entries)
            map.insert(map.cend(), entry.key, entry.value);
        return map;
    }

    void reserve(int size) { m_Entries.reserve(size); }
    bool isEmpty() const { return m_Entries.isEmpty(); }
    int size() const { return m_Entries.size(); }
    const_iterator begin() const { return m_Entries.cbegin(); }
    const_iterator end() const { return m_Entries.cend(); }

    bool contains(Properties::Key key) const { return find(key) != m_Entries.cend(); }

    // The value of the key; an invalid QVariant when the list has none.
    QVariant value(Properties::Key key) const
    {
        const auto it = find(key);
        return it == m_Entries.cend() ? QVariant() : it->value;
    }

    // Sets the key's value, replacing the one it had.
    void insert(Properties::Key key, const QVariant& value)
    {
        auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                   [](const Entry& entry, Properties::Key wanted) { return entry.key < wanted; });
        if (it != m_Entries.end() && it->key == key)
            it->value = value;
        else
            m_Entries.insert(it, Entry{key, value});
    }

    bool operator==(const PropertyList& other) const
    {
        return std::equal(m_Entries.cbegin(), m_Entries.cend(), other.m_Entries.cbegin(), other.m_Entries.cend(),
                          [](const Entry& a, const Entry& b) { return a.key == b.key && a.value == b.value; });
    }
    bool operator!=(const PropertyList& other) const { return !(*this == other); }

private:
    const_iterator find(Properties::Key key) const
    {
        const auto it = std::lower_bound(m_Entries.cbegin(), m_Entries.cend(), key,
                                         [](const Entry& entry, Properties::Key wanted) { return entry.key < wanted; });
        return it != m_Entries.cend() && it->key == key ? it : m_Entries.cend();
    }

    QVector<Entry> m_Entries;
};

} // namespace Contacts
} // namespace Vyx
