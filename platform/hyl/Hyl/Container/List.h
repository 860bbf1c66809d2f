#pragma once

#include <QList>

namespace Hyl {
namespace Container {

// The base library's ordered list of values. A thin, implicitly shared list:
// copies are cheap until one of them is changed.
template <typename T>
class List
{
public:
    using const_iterator = typename QList<T>::const_iterator;
    using iterator = typename QList<T>::iterator;

    List() = default;
    List(std::initializer_list<T> items)
        : m_Items(items)
    {}

    int Count() const { return m_Items.size(); }
    int size() const { return m_Items.size(); }
    bool isEmpty() const { return m_Items.isEmpty(); }

    // Index checked by the caller, as with QList.
    const T& at(int index) const { return m_Items.at(index); }
    const T& operator[](int index) const { return m_Items.at(index); }
    T& operator[](int index) { return m_Items[index]; }

    // The item at `index`, or `fallback` when the index is out of range.
    T value(int index, const T& fallback = T()) const { return m_Items.value(index, fallback); }

    void Append(const T& item) { m_Items.append(item); }
    void Clear() { m_Items.clear(); }

    const_iterator begin() const { return m_Items.cbegin(); }
    const_iterator end() const { return m_Items.cend(); }
    iterator begin() { return m_Items.begin(); }
    iterator end() { return m_Items.end(); }

    const QList<T>& toQList() const { return m_Items; }

private:
    QList<T> m_Items;
};

} // namespace Container
} // namespace Hyl
