#pragma once

#include <QObject>

class QSettings;

namespace Providers {

// Whether contact pictures are shown (context property
// "profilePictureHelper"), kept in the signed-in user's settings
// ("contactlist/showProfilePhotos").
class ProfilePictureHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int showProfilePictures READ showProfilePictures NOTIFY showProfilePicturesChanged)

public:
    explicit ProfilePictureHelper(QObject* parent);

    // The user's stored choice: shown unless switched off (the one place
    // that reads it, for this helper and the Contacts menu alike).
    static bool storedShowProfilePictures();
    // The same read from the user's settings already open.
    static bool storedShowProfilePictures(const QSettings& userSettings);

    // 1 when pictures are shown, else 0.
    int showProfilePictures() const { return m_Show ? 1 : 0; }
    // Stores the choice and tells the views, also when it did not change.
    void setShowProfilePictures(bool show);

signals:
    void showProfilePicturesChanged();

private:
    bool m_Show = true;
};

} // namespace Providers
