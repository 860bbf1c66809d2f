/*
 * Reads and writes the user's show-pictures setting under one key, which counts as shown when it
 * is absent, and signals listeners on every write.
 */
#include "Providers/profile_picture_helper.h"

#include <Vyx/Settings.h>

namespace {

const char ShowKey[] = "contactlist/showProfilePhotos";

} // namespace

namespace Providers {

ProfilePictureHelper::ProfilePictureHelper(QObject* parent)
    : QObject(parent)
{
    // Goes through the setter, so a new helper writes the stored value back and stores the key
    // even where it was absent.
    setShowProfilePictures(storedShowProfilePictures());
}

bool ProfilePictureHelper::storedShowProfilePictures()
{
    const Vyx::Settings settings(Vyx::Settings::User);
    return storedShowProfilePictures(settings);
}

bool ProfilePictureHelper::storedShowProfilePictures(const QSettings& userSettings)
{
    return userSettings.value(QLatin1String(ShowKey), true).toBool();
}

void ProfilePictureHelper::setShowProfilePictures(bool show)
{
    m_Show = show;
    Vyx::Settings settings(Vyx::Settings::User);
    settings.setValue(QLatin1String(ShowKey), show);
    emit showProfilePicturesChanged();
}

} // namespace Providers
