/*
 * Checks and completes what users type before the program uses it: hosts, user names, SIP or XMPP
 * addresses, phone numbers and service URLs. The checks build on one another: user names,
 * addresses and service URLs end in isValidHost, and completeUsername and isValidPhoneNumber reuse
 * the method they wrap. The optional configuration is held through a QPointer, so a deleted
 * configuration simply stops supplying a domain.
 */
#include "Validator.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Utils/ConfigurationIds.h>

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace Vyx {
namespace Utils {

Validator::Validator(const Configuration::Config* config)
    : m_Config(config)
{}

void Validator::setConfig(const Configuration::Config* config)
{
    m_Config = config;
}

// 253 is the longest DNS name. Text that parses as an IP address passes only when it is IPv4, so
// an IPv6 literal fails. Otherwise each dot-separated label must be 1 to 63 letters, digits or
// hyphens, not starting or ending with a hyphen. An empty label, as in "a..b" or after a trailing
// dot, fails.
bool Validator::isValidHost(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    QHostAddress address;
    if (address.setAddress(host))
        return address.protocol() == QAbstractSocket::IPv4Protocol;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString& part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}

bool Validator::isValidUsername(const QString& username) const
{
    const QString text = username.trimmed();
    if (text.isEmpty() || text.size() > 256)
        return false;
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    // "a@b@c" gives three parts and fails. "a@" leaves an empty host, which isValidHost rejects.
    const QStringList parts = text.split(QLatin1Char('@'));
    if (parts.size() > 2 || parts.first().isEmpty())
        return false;
    static const QRegularExpression userPart(QStringLiteral("^[^<>\"'/\\\\:;,]+$"));
    if (!userPart.match(parts.first()).hasMatch())
        return false;
    return parts.size() == 1 || isValidHost(parts.at(1));
}

QString Validator::completeUsername(const QString& username) const
{
    if (!isValidUsername(username))
        return QString();
    const QString text = username.trimmed();
    if (text.contains(QLatin1Char('@')) || !m_Config)
        return text;
    const QString domain = m_Config->getString(ConfigurationId::ServiceDomain).trimmed();
    // The configured domain is appended only when it is itself a valid host; otherwise the name
    // stays unqualified.
    return domain.isEmpty() || !isValidHost(domain) ? text : text + QLatin1Char('@') + domain;
}

bool Validator::isValidAddress(const QString& address) const
{
    QString text = address.trimmed();
    if (text.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive))
        text = text.mid(4);
    else if (text.startsWith(QLatin1String("xmpp:"), Qt::CaseInsensitive))
        text = text.mid(5);
    // Exactly one '@' is required, so a bare user name that isValidUsername accepts is still no
    // address.
    return text.count(QLatin1Char('@')) == 1 && isValidUsername(text);
}

QString Validator::normalizePhoneNumber(const QString& number) const
{
    const QString text = number.trimmed();
    if (text.isEmpty())
        return QString();
    QString result;
    int digits = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // '+' is kept only as the first kept character. Separators are dropped first, so "(+1)
        // 555" still gives "+1555".
        if (c == QLatin1Char('+')) {
            if (!result.isEmpty())
                return QString();
            result.append(c);
        } else if (c.isDigit() && c.unicode() < 128) {
            result.append(c);
            ++digits;
        } else if (c == QLatin1Char('*') || c == QLatin1Char('#')) {
            result.append(c);
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/')
                   || c == QLatin1Char('(') || c == QLatin1Char(')')) {
            continue;
        } else {
            return QString();
        }
    }
    // Only ASCII digits are counted. '*' and '#' are kept but not counted, so "*#" alone fails.
    if (digits < 2 || digits > 32)
        return QString();
    return result;
}

bool Validator::isValidPhoneNumber(const QString& number) const
{
    return !normalizePhoneNumber(number).isEmpty();
}

bool Validator::isValidServiceAddress(const QString& address) const
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return false;
    // Text without a scheme is read as https, so "demo/dm" parses with host "demo". Schemes such
    // as ftp are refused.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return false;
    return isValidHost(url.host());
}

} // namespace Utils
} // namespace Vyx
