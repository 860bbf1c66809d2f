#pragma once

#include <QPointer>
#include <QString>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Utils {

// Checks of what users type: user names, addresses, phone numbers and
// service addresses. The configuration, when given, supplies the domain
// of user names typed without one (configuration value 1001). A plain
// value; the configuration is watched, not owned.
class Validator
{
public:
    explicit Validator(const Configuration::Config* config = nullptr);

    void setConfig(const Configuration::Config* config);
    const Configuration::Config* config() const { return m_Config.data(); }

    // "alice" or "alice@demo.tavo": no blanks or control characters, at
    // most one "@", text on both sides of it, a host name as the domain.
    bool isValidUsername(const QString& username) const;
    // A user name with its domain: as typed when it has one, else with the
    // configuration's domain (unchanged when there is none). Empty for an
    // invalid user name.
    QString completeUsername(const QString& username) const;
    // A SIP or XMPP address ("sip:bob@demo.tavo", "bob@demo.tavo").
    bool isValidAddress(const QString& address) const;
    // A phone number: an optional leading "+", digits, "*" and "#", with
    // blanks, "-", ".", "/" and parentheses as separators; 2 to 32 digits.
    bool isValidPhoneNumber(const QString& number) const;
    // The number without separators ("+1 (555) 010-2" -> "+15550102");
    // empty for an invalid number.
    QString normalizePhoneNumber(const QString& number) const;
    // A login point: a host name, optionally with scheme http or https,
    // port and path ("demo.tavo", "https://demo.tavo/dm").
    bool isValidServiceAddress(const QString& address) const;
    // A host name or an IPv4 address.
    static bool isValidHost(const QString& host);

private:
    QPointer<const Configuration::Config> m_Config;
};

} // namespace Utils
} // namespace Vyx
