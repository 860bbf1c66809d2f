/*
 * Keeps the user's ring choices in the signed-in user's settings: one ring file per contact,
 * stored under a shared settings group and keyed by contact id, plus the default ringing device.
 * Each call opens its own user-settings object, so nothing is cached between calls.
 */
#include "Utils/Sounds/ring_choice.h"

#include <Vyx/Settings.h>

namespace Utils {
namespace Sounds {
namespace RingChoice {

namespace {

const QLatin1String ContactRingersGroup("settings/sounds/contactRingers/");
const QLatin1String DefaultRingDevice("settings/actions/defaultRingDevice");

// Appends the decimal id to the group prefix. For example, id 42 gives
// "settings/sounds/contactRingers/42".
QString contactKey(int contactId)
{
    return ContactRingersGroup + QString::number(contactId);
}

} // namespace

QString contactRinger(int contactId)
{
    if (contactId <= 0)
        return QString();
    return Vyx::Settings(Vyx::Settings::User).value(contactKey(contactId)).toString();
}

void setContactRinger(int contactId, const QString& file)
{
    if (contactId <= 0)
        return;
    Vyx::Settings settings(Vyx::Settings::User);
    if (file.isEmpty())
        settings.remove(contactKey(contactId));
    else
        settings.setValue(contactKey(contactId), file);
}

bool ringsOnThisComputer()
{
    const QString device
        = Vyx::Settings(Vyx::Settings::User).value(DefaultRingDevice, QStringLiteral("true")).toString();
    // The comparison ignores case, so "mobile" also keeps calls off this computer. An unset key
    // reads as "true", so it rings here.
    return device.compare(QLatin1String("MOBILE"), Qt::CaseInsensitive) != 0
           && device.compare(QLatin1String("DESKPHONE"), Qt::CaseInsensitive) != 0;
}

} // namespace RingChoice
} // namespace Sounds
} // namespace Utils
