/*
 * Gives the last-resort names of a call. dialled keeps a peer only when it reads as a phone number
 * or a call-service code. replaceUnknown swaps an empty or hidden name for the translated
 * "Unknown".
 */
#include "Utils/Windows/caller_name_fallback.h"

#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Utils/PhoneNumberParser.h>

#include <QCoreApplication>

namespace Utils {

QString CallerNameFallback::dialled(const QString& peer)
{
    // The checks see the peer as given; only the returned value is trimmed.
    if (Vyx::Utils::PhoneNumberParser::isValidPhoneNumber(peer) || Vyx::Backend::Vocabulary::Calls::isServiceCode(peer))
        return peer.trimmed();
    return QString();
}

bool CallerNameFallback::replaceUnknown(QString& name)
{
    if (name.isEmpty() || name.compare(QLatin1String("unavailable"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("anonymous"), Qt::CaseInsensitive) == 0) {
        // Translated where the call windows have always translated it.
        name = QCoreApplication::translate("Utils::WindowManagerCallHelper", "Unknown");
        return true;
    }
    return false;
}

} // namespace Utils
