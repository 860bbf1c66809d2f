/*
 * Holds bytes either by reference to caller memory or as an owned QByteArray, with m_IsOwned
 * choosing which fields Ptr() and Length() read. Nullness is derived from Ptr(), so an owned empty
 * array stays non-null while a reset buffer is null.
 */
#include "Bytes.h"

#include <climits>
#include <cstring>

namespace Hyl {

namespace {

int lengthOf(const char* text, int length)
{
    // A negative length means zero-terminated text; its strlen is clamped to INT_MAX because
    // lengths are ints.
    if (length >= 0)
        return length;
    const size_t n = std::strlen(text);
    return n > size_t(INT_MAX) ? INT_MAX : int(n);
}

inline char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

Bytes::Bytes() = default;

void Bytes::Use(const char* text, int length)
{
    m_Owned.clear();
    m_IsOwned = false;
    m_Foreign = text;
    m_ForeignLength = text ? lengthOf(text, length) : 0;
}

void Bytes::Copy(const char* bytes, int length)
{
    m_Foreign = nullptr;
    m_ForeignLength = 0;
    if (!bytes) {
        m_Owned.clear();
        m_IsOwned = false;
        return;
    }
    // QByteArray(ptr, 0) is empty but not null, which is what we want.
    m_Owned = QByteArray(bytes, lengthOf(bytes, length));
    m_IsOwned = true;
}

const char* Bytes::Ptr() const
{
    return m_IsOwned ? m_Owned.constData() : m_Foreign;
}

int Bytes::Length() const
{
    return m_IsOwned ? m_Owned.size() : m_ForeignLength;
}

bool Bytes::isNull() const
{
    return Ptr() == nullptr;
}

bool Bytes::isEmpty() const
{
    return Length() == 0;
}

bool Bytes::operator==(const Bytes& other) const
{
    const int n = Length();
    if (n != other.Length())
        return false;
    // Zero-length buffers compare equal without reading Ptr(), which is how a null buffer equals
    // an empty one.
    return n == 0 || std::memcmp(Ptr(), other.Ptr(), size_t(n)) == 0;
}

bool Bytes::caseInsensitiveAsciiCompare(const Bytes& other) const
{
    const int n = Length();
    if (n != other.Length())
        return false;
    const char* a = Ptr();
    const char* b = other.Ptr();
    for (int i = 0; i < n; ++i) {
        // Only 'A' to 'Z' are folded, so any other byte, such as 0xC4, must match exactly.
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

QByteArray Bytes::toByteArray() const
{
    if (m_IsOwned)
        return m_Owned;
    if (!m_Foreign)
        return QByteArray();
    return QByteArray(m_Foreign, m_ForeignLength);
}

Bytes Bytes::fromByteArray(const QByteArray& data)
{
    Bytes b;
    // A null QByteArray gives a null buffer; an empty non-null one gives an owned, empty, non-null
    // buffer.
    if (!data.isNull()) {
        b.m_Owned = data;
        b.m_IsOwned = true;
    }
    return b;
}

} // namespace Hyl
