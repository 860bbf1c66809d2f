#pragma once

#include "LdapConfig.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Vyx {
namespace Ldap {

// One entry of the directory as a search result of the envelope (the
// search area's result fields), every value from outside checked: text cut
// at MaxTextLength characters, invalid UTF-8 replaced, control characters
// dropped; a photo kept only when it is a PNG or JPEG picture the profile
// pictures' checks accept.
namespace LdapEntry {

constexpr int MaxTextLength = 1024;

// The entry's attributes by name in lower case (LDAP names are
// case-insensitive), each with its values as the server sent them.
using Attributes = QHash<QString, QList<QByteArray>>;

// The result of the entry `dn`; what was cut or dropped is added to
// `warnings`, one line each.
QVariantMap toResult(const QString& dn, const Attributes& attributes, const LdapConfig& config, QStringList* warnings);

// A value from outside as text: UTF-8 (invalid bytes replaced), without
// control characters, at most MaxTextLength characters (`cut` tells).
QString text(const QByteArray& bytes, bool* cut = nullptr);

} // namespace LdapEntry
} // namespace Ldap
} // namespace Vyx
