#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The envelope's words of the area "files", for its service handler, its
// client controller and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::Files {

inline const QString Area = QStringLiteral("files");

namespace Verb {
inline const QString Offer = QStringLiteral("offer");
inline const QString Accept = QStringLiteral("accept");
inline const QString Decline = QStringLiteral("decline");
inline const QString Cancel = QStringLiteral("cancel");
} // namespace Verb

namespace Event {
inline const QString Offer = QStringLiteral("offer");
inline const QString Data = QStringLiteral("data");
inline const QString Progress = QStringLiteral("progress");
inline const QString State = QStringLiteral("state");
} // namespace Event

namespace Field {
inline const QString To = QStringLiteral("to");
inline const QString Name = QStringLiteral("name");
inline const QString Size = QStringLiteral("size");
inline const QString State = QStringLiteral("state");
inline const QString Bytes = QStringLiteral("bytes");
inline const QString Data = QStringLiteral("data");
inline const QString Offset = QStringLiteral("offset");
inline const QString Chunk = QStringLiteral("chunk");
} // namespace Field

namespace Error {
// An offer of a file whose type the sender's configuration forbids.
inline const QString ForbiddenExtension = QStringLiteral("forbidden-extension");
} // namespace Error

// The server configuration value that lists the file types no one may send
// ("exe, bat" or "*.exe;.bat": commas, semicolons or spaces between them).
inline constexpr int ForbiddenExtensionsValue = 178;

// The listed types, lower case, without "*." or ".".
inline QStringList forbiddenExtensions(const QString& value)
{
    QStringList out;
    for (QString type : value.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        while (type.startsWith(QLatin1Char('*')) || type.startsWith(QLatin1Char('.')))
            type.remove(0, 1);
        if (!type.isEmpty() && !out.contains(type.toLower()))
            out << type.toLower();
    }
    return out;
}

// Whether a file's name ends in one of the types (any letter case).
inline bool isForbiddenName(const QString& fileName, const QStringList& types)
{
    const QString name = fileName.trimmed().toLower();
    for (const QString& type : types)
        if (name.endsWith(QLatin1Char('.') + type))
            return true;
    return false;
}

} // namespace Vyx::Backend::Vocabulary::Files
