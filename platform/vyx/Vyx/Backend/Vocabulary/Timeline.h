#pragma once

#include <QString>

// The history of an account: every call, chat and message with someone
// (area "history"), and the count of communications the user has not looked
// at yet (area "timeline"), which the history's missed calls make.
namespace Vyx::Backend::Vocabulary::Timeline {
inline const QString Area = QStringLiteral("timeline");
inline const QString HistoryArea = QStringLiteral("history");
namespace Verb {
// timeline: every missed call counts as seen.
inline const QString MarkRead = QStringLiteral("mark-read");
// history: {filter, since} answered with {count}, the entries follow as
// "added" events of at most 250 entries each.
inline const QString List = QStringLiteral("list");
inline const QString Delete = QStringLiteral("delete");             // {ids}
inline const QString MarkEntriesRead = QStringLiteral("mark-read"); // {ids}
// history: {ids} count as new again (unread).
inline const QString MarkEntriesUnread = QStringLiteral("mark-unread");
inline const QString ClearMissed = QStringLiteral("clear-missed"); // {kind}
inline const QString Visited = QStringLiteral("visited");          // {time}
// history: {id} of a voice, video or fax message, answered with {path} of
// its media in the user's cache folder; refused with {error: network,
// disk-full or not-found}.
inline const QString Download = QStringLiteral("download");
} // namespace Verb
namespace Event {
inline const QString NewComms = QStringLiteral("new-comms"); // timeline {count}
inline const QString Added = QStringLiteral("added");        // {entries}
inline const QString Changed = QStringLiteral("changed");    // {entries}
inline const QString Removed = QStringLiteral("removed");    // {ids}
inline const QString Counts = QStringLiteral("counts");      // {calls, chats, messages}
} // namespace Event
namespace Field {
inline const QString Count = QStringLiteral("count");
inline const QString Filter = QStringLiteral("filter");
inline const QString Since = QStringLiteral("since");
inline const QString Ids = QStringLiteral("ids");
inline const QString Kind = QStringLiteral("kind");
inline const QString Entries = QStringLiteral("entries");
inline const QString Calls = QStringLiteral("calls");
inline const QString Chats = QStringLiteral("chats");
inline const QString Messages = QStringLiteral("messages");
// An entry: id, type, direction, party, name, time, duration, snippet, read.
inline const QString Type = QStringLiteral("type");
inline const QString Direction = QStringLiteral("direction");
inline const QString Party = QStringLiteral("party");
inline const QString Name = QStringLiteral("name");
inline const QString Duration = QStringLiteral("duration");
inline const QString Snippet = QStringLiteral("snippet");
inline const QString Read = QStringLiteral("read");
// A message's media: its MIME type and size in bytes.
inline const QString MediaType = QStringLiteral("media-type");
inline const QString MediaSize = QStringLiteral("media-size");
// download: the reply's file, and a refusal's kind.
inline const QString Path = QStringLiteral("path");
inline const QString Error = QStringLiteral("error");
} // namespace Field
// Values of Field::Type and Field::Direction, and of the filter and kind.
namespace Value {
inline const QString Call = QStringLiteral("call");
inline const QString Chat = QStringLiteral("chat");
inline const QString Voice = QStringLiteral("voice");
inline const QString Video = QStringLiteral("video");
inline const QString Fax = QStringLiteral("fax");
inline const QString Outgoing = QStringLiteral("outgoing");
inline const QString Incoming = QStringLiteral("incoming");
inline const QString Missed = QStringLiteral("missed");
inline const QString All = QStringLiteral("all");
// Why a download was refused.
inline const QString Network = QStringLiteral("network");
inline const QString DiskFull = QStringLiteral("disk-full");
inline const QString NotFound = QStringLiteral("not-found");
// The media types of messages.
inline const QString Wave = QStringLiteral("audio/x-wav");
inline const QString Avi = QStringLiteral("video/x-msvideo");
inline const QString Pdf = QStringLiteral("application/pdf");
} // namespace Value
} // namespace Vyx::Backend::Vocabulary::Timeline
