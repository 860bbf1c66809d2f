#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QSettings;

namespace Vyx {
namespace Ldap {

// Where the corporate directory is and how it is asked, from the
// application settings ("ldap/..."), with the account's directory
// credentials:
//
//   ldap/url        ldap://host[:port] or ldaps://host[:port]; none: no directory
//   ldap/base       where the search starts ("ou=people,dc=example,dc=com")
//   ldap/binddn     the name bound as; "%s" in it stands for the user name of
//                   the account's directory credentials; empty: that user name
//                   itself; no name and no password: anonymous
//   ldap/starttls   true: a plain ldap:// connection is secured first
//   ldap/cafile     a PEM file of authorities trusted beside the system's
//   ldap/filter     the filter, "%s" for the typed text (escaped)
//   ldap/sizelimit  the most entries a query brings (1 to MaxSizeLimit)
//   ldap/timelimit  the longest a query takes, in seconds (1 to MaxTimeLimit)
//   ldap/attributes/<field>  the attribute names a result's field is read
//                   from, comma separated, the first one given wins
struct LdapConfig
{
    static constexpr int DefaultSizeLimit = 200;
    static constexpr int MaxSizeLimit = 5000;
    static constexpr int DefaultTimeLimit = 10;
    static constexpr int MaxTimeLimit = 60;

    QString url;
    QString base;
    QString bindDn;
    QString password;
    bool startTls = false;
    QString caFile;
    QString filter;
    int sizeLimit = DefaultSizeLimit;
    int timeLimitSeconds = DefaultTimeLimit;
    // A result's field ("displayName", "firstName", "lastName", "phone",
    // "mobile", "mail", "title", "department", "location", "photo", "jid",
    // "uri") and the attributes it is read from, in order.
    QHash<QString, QStringList> attributes = defaultAttributes();

    // A directory is named (an address and a base).
    bool isConfigured() const { return !url.trimmed().isEmpty() && !base.trimmed().isEmpty(); }
    // Why the configuration cannot be used; empty when it can.
    QString problem() const;
    bool isAnonymous() const { return bindDn.isEmpty() && password.isEmpty(); }
    // Every attribute a query asks for.
    QStringList requestedAttributes() const;

    // The fields and the attribute names of inetOrgPerson and of the usual
    // enterprise directories.
    static QHash<QString, QStringList> defaultAttributes();
    static QStringList fields();
    // From the settings (the keys above) and the account's directory
    // credentials.
    static LdapConfig fromSettings(const QSettings& settings, const QString& user, const QString& password);
};

} // namespace Ldap
} // namespace Vyx
