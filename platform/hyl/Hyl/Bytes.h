#pragma once

#include <QByteArray>

namespace Hyl {

// A byte buffer that either refers to memory its caller keeps alive (Use) or
// holds its own copy (Copy). A default-constructed buffer is null: no
// pointer, no bytes. Copies of a buffer that refers to foreign memory refer
// to the same memory; copies of an owning buffer share its data.
class Bytes
{
public:
    Bytes();

    // Refers to `text` without copying; the caller keeps the memory alive for
    // as long as this buffer (or a copy of it) is used. A length of -1 (any
    // negative length) means up to the terminating zero. A null `text` makes
    // the buffer null.
    void Use(const char* text, int length = -1);

    // Copies `length` bytes (negative: up to the terminating zero). A null
    // `bytes` makes the buffer null; a zero length gives an empty, non-null
    // buffer.
    void Copy(const char* bytes, int length);

    // The first byte, or null for a null buffer. Owned data is always
    // followed by a terminating zero; referred-to data only when the caller's is.
    const char* Ptr() const;
    int Length() const;

    bool isNull() const;
    bool isEmpty() const; // no bytes (null buffers are empty too)

    // Byte-wise equality; a null and an empty buffer are equal.
    bool operator==(const Bytes& other) const;
    bool operator!=(const Bytes& other) const { return !(*this == other); }

    // Equality with ASCII letters compared case-insensitively.
    bool caseInsensitiveAsciiCompare(const Bytes& other) const;

    // A deep copy as a QByteArray (null for a null buffer).
    QByteArray toByteArray() const;
    static Bytes fromByteArray(const QByteArray& data);

private:
    QByteArray m_Owned;
    const char* m_Foreign = nullptr;
    int m_ForeignLength = 0;
    bool m_IsOwned = false;
};

} // namespace Hyl
