/*
 * Builds the directory configuration from the settings and the account's credentials, and says why
 * it cannot be used. Helpers read trimmed, length-capped strings and clamped integers.
 * fromSettings falls back to defaults for each missing key and keeps only well-formed attribute
 * names. requestedAttributes then merges the per-field attribute lists into one query list.
 */
#include "LdapConfig.h"

#include "LdapFilter.h"

#include <QSettings>
#include <QUrl>

namespace Vyx {
namespace Ldap {

namespace {

// A name given in the settings: its characters as written, at most this long.
constexpr int MaxNameLength = 1024;

QString setting(const QSettings& settings, const QString& key)
{
    // A missing key gives an empty string; longer values are cut to MaxNameLength.
    return settings.value(key).toString().trimmed().left(MaxNameLength);
}

int bounded(const QSettings& settings, const QString& key, int fallback, int most)
{
    bool given = false;
    const int value = settings.value(key).toInt(&given);
    // A missing or non-numeric value takes the fallback; a given one is clamped, so "0" becomes 1
    // and "9000" with a most of 5000 becomes 5000.
    return given ? qBound(1, value, most) : fallback;
}

// An attribute name (RFC 4512: a letter, then letters, digits and "-"), or
// a numeric object identifier.
bool isAttributeName(const QString& name)
{
    if (name.isEmpty() || name.size() > 128)
        return false;
    const bool numeric = name.at(0).isDigit();
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = (u >= '0' && u <= '9')
                        || (!numeric && ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-'))
                        || (numeric && u == '.');
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QStringList LdapConfig::fields()
{
    // The order here sets the order of requestedAttributes.
    return {QStringLiteral("displayName"), QStringLiteral("firstName"),  QStringLiteral("lastName"),
            QStringLiteral("phone"),       QStringLiteral("mobile"),     QStringLiteral("mail"),
            QStringLiteral("title"),       QStringLiteral("department"), QStringLiteral("location"),
            QStringLiteral("photo"),       QStringLiteral("jid"),        QStringLiteral("uri")};
}

QHash<QString, QStringList> LdapConfig::defaultAttributes()
{
    return {
        {QStringLiteral("displayName"), {QStringLiteral("displayName"), QStringLiteral("cn")}},
        {QStringLiteral("firstName"), {QStringLiteral("givenName")}},
        {QStringLiteral("lastName"), {QStringLiteral("sn")}},
        {QStringLiteral("phone"), {QStringLiteral("telephoneNumber"), QStringLiteral("ipPhone")}},
        {QStringLiteral("mobile"), {QStringLiteral("mobile")}},
        {QStringLiteral("mail"), {QStringLiteral("mail")}},
        {QStringLiteral("title"), {QStringLiteral("title")}},
        {QStringLiteral("department"), {QStringLiteral("department"), QStringLiteral("ou")}},
        {QStringLiteral("location"), {QStringLiteral("l"), QStringLiteral("physicalDeliveryOfficeName")}},
        {QStringLiteral("photo"), {QStringLiteral("jpegPhoto"), QStringLiteral("thumbnailPhoto")}},
        {QStringLiteral("jid"), {}},
        {QStringLiteral("uri"), {}},
    };
}

QStringList LdapConfig::requestedAttributes() const
{
    QStringList names;
    // Duplicates are dropped case-insensitively, keeping the first spelling. If two fields both
    // name "cn", it is asked for once. The "jid" and "uri" fields add nothing by default.
    for (const QString& field : fields())
        for (const QString& name : attributes.value(field))
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
    return names;
}

QString LdapConfig::problem() const
{
    if (!isConfigured())
        return QStringLiteral("no directory address or base is set");
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("ldap") && scheme != QLatin1String("ldaps"))
        || address.host().isEmpty())
        return QStringLiteral("the directory address is no ldap:// or ldaps:// address");
    if (!LdapFilter::isWellFormed(filter))
        return QStringLiteral("the directory's search filter is no filter");
    // An empty string means the configuration is usable.
    return QString();
}

LdapConfig LdapConfig::fromSettings(const QSettings& settings, const QString& user, const QString& password)
{
    LdapConfig config;
    config.url = setting(settings, QStringLiteral("ldap/url"));
    config.base = setting(settings, QStringLiteral("ldap/base"));
    const QString bindDn = setting(settings, QStringLiteral("ldap/binddn"));
    const QString name = user.trimmed().left(MaxNameLength);
    // With "uid=%s,ou=people" and user "user1", the bind name becomes "uid=user1,ou=people". With
    // no user name, the bind name is left empty, which is anonymous when the password is empty
    // too.
    if (bindDn.isEmpty())
        config.bindDn = name;
    else if (bindDn.contains(QLatin1String("%s")))
        config.bindDn = name.isEmpty() ? QString() : QString(bindDn).replace(QLatin1String("%s"), name);
    else
        config.bindDn = bindDn;
    config.password = password;
    config.startTls = settings.value(QStringLiteral("ldap/starttls"), false).toBool();
    config.caFile = setting(settings, QStringLiteral("ldap/cafile"));
    config.filter = setting(settings, QStringLiteral("ldap/filter"));
    // An empty or missing filter falls back to LdapFilter's default template.
    if (config.filter.isEmpty())
        config.filter = LdapFilter::defaultTemplate();
    // The size limit is 1..5000 (default 200); the time limit is 1..60 seconds (default 10).
    config.sizeLimit = bounded(settings, QStringLiteral("ldap/sizelimit"), DefaultSizeLimit, MaxSizeLimit);
    config.timeLimitSeconds = bounded(settings, QStringLiteral("ldap/timelimit"), DefaultTimeLimit, MaxTimeLimit);
    for (const QString& field : fields()) {
        const QString key = QStringLiteral("ldap/attributes/") + field;
        // Absent fields keep their default attributes. A present key replaces them entirely, even
        // when no given name survives the check.
        if (!settings.contains(key))
            continue;
        QStringList names;
        const QVariant value = settings.value(key);
        // A value may come as a list or as one comma-separated string. Empty pieces are skipped,
        // and each name is trimmed; names failing isAttributeName are dropped without notice.
        const QStringList given = value.type() == QVariant::StringList
                                      ? value.toStringList()
                                      : value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& each : given)
            if (isAttributeName(each.trimmed()))
                names.append(each.trimmed());
        config.attributes.insert(field, names);
    }
    return config;
}

} // namespace Ldap
} // namespace Vyx
