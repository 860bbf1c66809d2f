#pragma once

#include <QMetaType>
#include <QString>

namespace Vyx {
namespace Utils {
namespace Credentials {

// Kinds of credentials an account keeps.
enum Type { Sip = 0, Xmpp = 1, Dapi = 2, Ldap = 3, WebCollaboration = 4 };

// The credentials of one kind: user name, password and what the library
// needs besides. A plain value; its password is never logged.
class CredentialsData
{
public:
    CredentialsData() = default;
    explicit CredentialsData(const QString& username);

    QString getUsername() const { return m_Username; }
    void setUsername(const QString& username) { m_Username = username; }

    QString getPassword() const { return m_Password; }
    void setPassword(const QString& password) { m_Password = password; }

    // The name shown for the account; the user name when none was set.
    QString getDisplayname() const { return m_Displayname.isEmpty() ? m_Username : m_Displayname; }
    void setDisplayname(const QString& name) { m_Displayname = name; }

    // The user name was typed without domain; the service adds its own.
    bool isDefaultDomain() const { return m_DefaultDomain; }
    void setDefaultDomain(bool defaultDomain) { m_DefaultDomain = defaultDomain; }

    // The device-management (Dapi login point) address the credentials were used with.
    QString getDmUrl() const { return m_DmUrl; }
    void setDmUrl(const QString& url) { m_DmUrl = url; }

    bool isEmpty() const { return m_Username.isEmpty() && m_Password.isEmpty(); }

    bool operator==(const CredentialsData& other) const;
    bool operator!=(const CredentialsData& other) const { return !(*this == other); }

private:
    QString m_Username;
    QString m_Password;
    QString m_Displayname;
    QString m_DmUrl;
    bool m_DefaultDomain = false;
};

} // namespace Credentials
} // namespace Utils
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Utils::Credentials::CredentialsData)
Q_DECLARE_METATYPE(Vyx::Utils::Credentials::Type)
