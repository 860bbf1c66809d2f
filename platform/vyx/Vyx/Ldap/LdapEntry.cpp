/*
 * Turns one raw LDAP entry into a search-result map. text() makes every outside value bounded,
 * decoded text. toResult() fills each result field from the first configured attribute that has a
 * value, and adds a warning line for anything cut or dropped. Empty fields stay among the main
 * fields but are left out of the additional data.
 */
#include "LdapEntry.h"

#include <Vyx/Backend/AvatarImage.h>
#include <Vyx/Backend/Vocabulary/Search.h>

namespace Vyx {
namespace Ldap {
namespace LdapEntry {

namespace V = Vyx::Backend::Vocabulary::Search;

QString text(const QByteArray& bytes, bool* cut)
{
    // Decoding a megabyte to keep a thousand characters is no use: at most
    // four bytes a character, and a few more for what is dropped.
    const QByteArray head = bytes.left(MaxTextLength * 4 + 16);
    // Every byte, NUL included (the array overload would stop at a NUL).
    const QString decoded = QString::fromUtf8(head.constData(), head.size());
    QString clean;
    clean.reserve(qMin(decoded.size(), MaxTextLength));
    for (const QChar c : decoded) {
        const ushort u = c.unicode();
        // C0 controls, DEL and the C1 range U+0080 to U+009F are dropped, so tabs and line breaks
        // go too.
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            continue;
        clean.append(c);
    }
    // Cut also when bytes were left undecoded. For example, 5000 ASCII bytes keep 4112 (1024 × 4 +
    // 16); clean then holds 4112 characters, is truncated to 1024, and cut is true.
    const bool longer = clean.size() > MaxTextLength || head.size() < bytes.size();
    if (clean.size() > MaxTextLength) {
        clean.truncate(MaxTextLength);
        // No half of a surrogate pair at the end.
        if (clean.at(clean.size() - 1).isHighSurrogate())
            clean.chop(1);
    }
    if (cut)
        *cut = longer;
    return clean;
}

QVariantMap toResult(const QString& dn, const Attributes& attributes, const LdapConfig& config, QStringList* warnings)
{
    // Each warning names the entry by its cleaned DN, at most 200 characters, so a huge or odd DN
    // cannot flood the log.
    const auto warn = [warnings, &dn](const QString& line) {
        if (warnings)
            warnings->append(QStringLiteral("%1: %2").arg(text(dn.toUtf8()).left(200), line));
    };
    // The first non-empty value of the field's attributes, in their order.
    const auto first = [&attributes, &config](const QString& field, QString* from) -> QByteArray {
        // The field's configured attribute names are tried in order and looked up in lower case,
        // as attributes is keyed; from gets the name as configured. A field with no configured
        // names, or only empty values, gives an empty array.
        for (const QString& name : config.attributes.value(field)) {
            for (const QByteArray& value : attributes.value(name.toLower())) {
                if (!value.isEmpty()) {
                    *from = name;
                    return value;
                }
            }
        }
        return QByteArray();
    };
    const auto field = [&](const QString& name) {
        QString from;
        const QByteArray bytes = first(name, &from);
        bool cut = false;
        const QString value = text(bytes, &cut);
        if (cut)
            warn(QStringLiteral("%1 of %2 bytes cut to %3 characters").arg(from).arg(bytes.size()).arg(value.size()));
        return value;
    };

    const QString firstName = field(QStringLiteral("firstName"));
    const QString lastName = field(QStringLiteral("lastName"));
    QString displayName = field(QStringLiteral("displayName"));
    // Without a display name, first name "Ann" and an empty last name give "Ann" after trimming;
    // both empty leave it empty.
    if (displayName.isEmpty())
        displayName = QStringLiteral("%1 %2").arg(firstName, lastName).trimmed();

    QVariantMap additional;
    // Empty values are left out of the additional data entirely.
    const auto put = [&additional](const QString& key, const QString& value) {
        if (!value.isEmpty())
            additional.insert(key, value);
    };
    put(QStringLiteral("mail"), field(QStringLiteral("mail")));
    put(QStringLiteral("mobile"), field(QStringLiteral("mobile")));
    put(QStringLiteral("title"), field(QStringLiteral("title")));
    put(QStringLiteral("department"), field(QStringLiteral("department")));
    put(QStringLiteral("location"), field(QStringLiteral("location")));
    // The DN goes through text() too, so it is bounded and free of control characters.
    put(QStringLiteral("dn"), text(dn.toUtf8()));

    QString from;
    // The photo stays raw bytes and never goes through text(); AvatarImage decides on it.
    const QByteArray photo = first(QStringLiteral("photo"), &from);
    if (!photo.isEmpty()) {
        QString refused;
        const QString address = Backend::AvatarImage::dataAddress(photo, &refused);
        // An empty address means the photo was refused. The reason, or "no picture" when none is
        // given, goes into the warnings, and no photo key is set.
        if (address.isEmpty())
            warn(
                QStringLiteral("%1 dropped: %2").arg(from, refused.isEmpty() ? QStringLiteral("no picture") : refused));
        else
            additional.insert(QStringLiteral("photo"), address);
    }

    // Phone, JID and URI are always present, empty when the entry has none.
    QVariantMap result{{V::Field::DisplayName, displayName},
                       {V::Field::FirstName, firstName},
                       {V::Field::LastName, lastName},
                       {V::Field::Phone, field(QStringLiteral("phone"))},
                       {V::Field::Jid, field(QStringLiteral("jid"))},
                       {V::Field::Uri, field(QStringLiteral("uri"))},
                       {V::Field::AdditionalData, additional}};
    return result;
}

} // namespace LdapEntry
} // namespace Ldap
} // namespace Vyx
