#pragma once

#include <QString>

namespace Utils {

// The names a call goes by when nothing better names it: the number or
// call-service code dialled as it is, and "Unknown" for a caller who hides.
class CallerNameFallback
{
public:
    // A number dialled as it is (a service code such as "*88") is no SIP
    // address, yet it names the call: the peer trimmed, else empty.
    static QString dialled(const QString& peer);
    // An empty, "unavailable" or "anonymous" name (any case) becomes
    // "Unknown"; whether it did.
    static bool replaceUnknown(QString& name);
};

} // namespace Utils
