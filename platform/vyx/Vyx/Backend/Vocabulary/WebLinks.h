#pragma once

#include <QString>

// The envelope's words of the area "web-links", for its service handler, its
// client controller and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::WebLinks {

inline const QString Area = QStringLiteral("web-links");

namespace Verb {
inline const QString Resolve = QStringLiteral("resolve");
} // namespace Verb

namespace Event {
inline const QString Config = QStringLiteral("config");
inline const QString Error = QStringLiteral("error");
inline const QString Ready = QStringLiteral("ready");
} // namespace Event

namespace Field {
inline const QString Url = QStringLiteral("url");
inline const QString Target = QStringLiteral("target");
inline const QString Tooltip = QStringLiteral("tooltip");
inline const QString Groups = QStringLiteral("groups");
inline const QString Links = QStringLiteral("links");
inline const QString Name = QStringLiteral("name");
inline const QString Title = QStringLiteral("title");
inline const QString Description = QStringLiteral("description");
inline const QString ActiveLang = QStringLiteral("activeLang");
inline const QString DefaultLang = QStringLiteral("defaultLang");
inline const QString Code = QStringLiteral("code");
inline const QString Ready = QStringLiteral("ready");
} // namespace Field

namespace Value {
inline const QString Main = QStringLiteral("main");
inline const QString Outside = QStringLiteral("outside");
} // namespace Value

} // namespace Vyx::Backend::Vocabulary::WebLinks
