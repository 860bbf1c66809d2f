/*
 * Builds the comparison key: trimmed, lower case, leading "sip:" (any case) dropped.
 */
#include "Vyx/Backend/AddressKey.h"

namespace Vyx {
namespace Backend {

QString addressKey(const QString& address)
{
    QString key = address.trimmed().toLower();
    if (key.startsWith(QLatin1String("sip:")))
        key.remove(0, 4);
    return key;
}

} // namespace Backend
} // namespace Vyx
