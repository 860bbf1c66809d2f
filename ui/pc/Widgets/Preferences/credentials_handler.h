#pragma once

#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QObject>
#include <QPointer>

class QGroupBox;
class Ui_preferencesForm;

namespace Vyx::Sessions {
class SessionManagerBase;
}

namespace Widgets {
class PreferencesWidget;
}

namespace Preferences {

namespace Widgets {
class CredentialWidget;
}

// The Credentials tab: one credential widget per type the session's
// credentials store offers (web collaboration, the corporate directory, and
// the protocols when the device management address is not preset), the
// notice when the credentials come from the network, the device management
// address, and the My Room numbers (user settings "security/myRoom*").
// A Save on a widget changes the account at once, through the session's
// credentials control; OK writes the My Room fields, refusing PINs that are
// not digits (the page is then named and nothing of it written).
class CredentialsHandler : public QObject
{
    Q_OBJECT

public:
    // Server configuration values the page reads.
    enum ConfigurationValue {
        MyRoomHidden = 61,
        MyRoomReadOnly = 68,
        WebCollaborationNotice = 305,
        WebCollaborationFromServer = 306,
        WebCollaborationLocked = 310,
    };

    CredentialsHandler(Ui_preferencesForm* form, Vyx::Sessions::SessionManagerBase* session,
                       ::Widgets::PreferencesWidget* parent);

    // Why a My Room value cannot be kept, or empty when it can: a PIN is up
    // to 16 digits, the dial-in number up to 32 of digits, blanks, "-",
    // "(", ")" and a leading "+".
    static QString pinProblem(const QString& pin);
    static QString dialInProblem(const QString& number);

    Widgets::CredentialWidget* widgetOf(int type) const;

signals:
    void enableSave(bool enable);
    void modifyCredentials(const Vyx::Utils::Credentials::UserCredentials& newCredentials,
                           const Vyx::Utils::Credentials::CredentialsData& oldCredentials,
                           Vyx::Utils::Credentials::Type type);
    void removeCredentials(const Vyx::Utils::Credentials::UserCredentials& credentials);
    void updateCredentials(const Vyx::Utils::Credentials::UserCredentials& credentials);

public slots:
    void saveSettings();
    void updateWidgets();
    void changed();
    void saveCredentials(int type, const Vyx::Utils::Credentials::CredentialsData& data);
    void removeAccount(int type);

private:
    QGroupBox* groupOf(int type) const;
    bool loginAccount(Vyx::Utils::Credentials::UserCredentials& account) const;

    Ui_preferencesForm* m_Form;
    ::Widgets::PreferencesWidget* m_Widget;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    bool m_Downloaded = false;
    bool m_WebCollaborationEditable = false;
};

} // namespace Preferences
