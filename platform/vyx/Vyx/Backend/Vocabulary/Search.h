/*
 * Names the words of the area "search" as shared string constants: the verbs a client sends, the
 * events that come back, and the fields they carry, including the fields of one result. Because
 * each is an inline const QString, every file that includes the header refers to the same single
 * object.
 */
#pragma once

#include <QString>

namespace Vyx::Backend::Vocabulary::Search {

inline const QString Area = QStringLiteral("search");

namespace Verb {
// The verbs and events live in separate namespaces, so the same text can serve as both a verb and
// an event, or as an event and a field, without the names clashing.
inline const QString Start = QStringLiteral("start");
inline const QString Cancel = QStringLiteral("cancel");
inline const QString Sync = QStringLiteral("sync");
} // namespace Verb

namespace Event {
// Its text matches Field::Types.
inline const QString Types = QStringLiteral("types");
inline const QString Partial = QStringLiteral("partial");
inline const QString Done = QStringLiteral("done");
inline const QString Error = QStringLiteral("error");
inline const QString SyncDone = QStringLiteral("sync-done");
inline const QString SyncError = QStringLiteral("sync-error");
} // namespace Event

namespace Field {
inline const QString Type = QStringLiteral("type");
inline const QString Text = QStringLiteral("text");
inline const QString Job = QStringLiteral("job");
inline const QString Results = QStringLiteral("results");
inline const QString Total = QStringLiteral("total");
inline const QString Count = QStringLiteral("count");
inline const QString Code = QStringLiteral("code");
inline const QString Contact = QStringLiteral("contact");
inline const QString Keys = QStringLiteral("keys");
inline const QString Properties = QStringLiteral("properties");
inline const QString Multiple = QStringLiteral("multiple");
inline const QString Types = QStringLiteral("types");
inline const QString Allowed = QStringLiteral("allowed");
inline const QString Enabled = QStringLiteral("enabled");
inline const QString Available = QStringLiteral("available");
inline const QString Ready = QStringLiteral("ready");
// The fields of one result.
inline const QString Uri = QStringLiteral("uri");
inline const QString DisplayName = QStringLiteral("displayName");
inline const QString FirstName = QStringLiteral("firstName");
inline const QString LastName = QStringLiteral("lastName");
// Keep the letter case exactly as written, "hiraganafirstName" beside "firstName": QString
// compares case-sensitively by default, so any change gives a different key.
inline const QString HiraganaFirstName = QStringLiteral("hiraganafirstName");
inline const QString HiraganaLastName = QStringLiteral("hiraganalastName");
inline const QString Jid = QStringLiteral("jid");
inline const QString Phone = QStringLiteral("phone");
inline const QString OrvantaUid = QStringLiteral("orvantauid");
inline const QString AdditionalData = QStringLiteral("additionalData");
// The service's id of a directory person (a whole number; absent for an
// entry that is no person of the service), what presence on demand watches.
inline const QString ContactId = QStringLiteral("contactId");
} // namespace Field

} // namespace Vyx::Backend::Vocabulary::Search
