#pragma once

#include <QVariant>
#include <climits>

namespace Vyx {
namespace Backend {

// A whole number carried in an envelope's arguments or a document: an
// integer, or a double without fraction (JSON documents carry every number
// as a double). False for text, bools, fractions, NaN and numbers beyond
// 64 bits; `out` is left alone then.
inline bool wholeNumber(const QVariant& value, qint64* out)
{
    const int type = value.userType();
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt) {
        *out = value.toLongLong();
        return true;
    }
    if (type == QMetaType::Double) {
        const double number = value.toDouble();
        if (number != number || number < -9.0e18 || number > 9.0e18 || double(qint64(number)) != number)
            return false;
        *out = qint64(number);
        return true;
    }
    return false;
}

// The same within an int; `fallback` for anything else.
inline int wholeInt(const QVariant& value, int fallback = -1)
{
    qint64 number = 0;
    return wholeNumber(value, &number) && number >= INT_MIN && number <= INT_MAX ? int(number) : fallback;
}

} // namespace Backend
} // namespace Vyx
