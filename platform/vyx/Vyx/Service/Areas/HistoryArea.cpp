/*
 * Keeps each account's history of calls, chats and voice, video and fax messages as a list of maps
 * in the world's per-account area state, and serves the client's history verbs on it. Every path
 * reaches that state through `state`, which lays in the demo's history the first time an account
 * is touched, so entries and the next id always exist before use. Changes go through `record`,
 * `chatMessage`, `markRead`, `markUnread` or delete: each updates the stored list, then sends an
 * added, changed or removed event to every session of the account, moves the message-waiting
 * counts by the unread voice and video messages it added or took away, and ends with `tellCounts`.
 * Scripts use the static helpers to make fetch, delete, read and download fail, and `download`
 * writes a message's media into a per-account cache folder.
 */
#include "HistoryArea.h"

#include "TimelineArea.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>
#include <Hyl/Io/CheckedWriter.h>
#include <Vyx/Service/Clips.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

namespace Vyx {
namespace Service {

namespace TimelineWords = Backend::Vocabulary::Timeline;

namespace {

// The world's state of the area, per account: the entries (oldest first),
// the next entry number, the operations that fail, the visited time, and
// whether the demo's history was laid in.
const QString KeyEntries = QStringLiteral("entries");
// The number the next entry's id takes, as in "h7"; it starts at 1 and only grows, so deleted ids
// are never reused.
const QString KeyNext = QStringLiteral("next");
// A list of operation names (the Fail* values below) whose requests are refused until `failFrom`
// is given "none".
const QString KeyFail = QStringLiteral("fail");
// The last time a visited request gave, in ms, stored as sent.
const QString KeyVisited = QStringLiteral("visited");
// Set before the demo history is laid in, so seeding happens only once per account.
const QString KeySeeded = QStringLiteral("seeded");
// The chat id that a chat entry stands for; `chatMessage` finds an existing entry by it.
const QString KeyChat = QStringLiteral("chat");
// The names that can stand in the fail list: delete guards delete, read guards mark-read and
// mark-unread, fetch guards list.
const QString FailDelete = QStringLiteral("delete");
const QString FailRead = QStringLiteral("read");
const QString FailFetch = QStringLiteral("fetch");
// The refusal the next download of an entry meets (id -> kind), and the
// entries whose next download is cut short.
const QString KeyDownloadFail = QStringLiteral("download-fail");
// A list of entry ids, each present at most once.
const QString KeyCut = QStringLiteral("cut");

// Voice, video and fax are the message types; only these carry media and can be downloaded.
bool isMessage(const QString& type)
{
    return type == TimelineWords::Value::Voice || type == TimelineWords::Value::Video
           || type == TimelineWords::Value::Fax;
}

// A message's media: its type and size; the length of a voice or video
// message is that of its clip.
void addMedia(QVariantMap& entry)
{
    // Only message entries gain fields here; any other type leaves the map as it was.
    const QString type = entry.value(TimelineWords::Field::Type).toString();
    const int seconds = entry.value(TimelineWords::Field::Duration).toInt();
    if (type == TimelineWords::Value::Voice) {
        // The duration is held in [1, MaxVoiceSeconds], so a message given 0 seconds still lasts
        // one second.
        entry[TimelineWords::Field::Duration] = qBound(1, seconds, Clips::MaxVoiceSeconds);
        entry[TimelineWords::Field::MediaType] = TimelineWords::Value::Wave;
        entry[TimelineWords::Field::MediaSize] = Clips::voiceSize(seconds);
    } else if (type == TimelineWords::Value::Video) {
        entry[TimelineWords::Field::Duration] = qBound(1, seconds, Clips::MaxVideoSeconds);
        entry[TimelineWords::Field::MediaType] = TimelineWords::Value::Avi;
        entry[TimelineWords::Field::MediaSize] = Clips::videoSize(seconds);
    } else if (type == TimelineWords::Value::Fax) {
        // A fax has no length; its size is that of the document built for its party.
        entry[TimelineWords::Field::Duration] = 0;
        entry[TimelineWords::Field::MediaType] = TimelineWords::Value::Pdf;
        entry[TimelineWords::Field::MediaSize]
            = qint64(Clips::fax(entry.value(TimelineWords::Field::Party).toString()).size());
    }
}

// The bytes a download writes; any type that is not voice or video gets the fax document of the
// entry's party.
QByteArray mediaOf(const QVariantMap& entry)
{
    const QString type = entry.value(TimelineWords::Field::Type).toString();
    if (type == TimelineWords::Value::Voice)
        return Clips::voice(entry.value(TimelineWords::Field::Duration).toInt());
    if (type == TimelineWords::Value::Video)
        return Clips::video(entry.value(TimelineWords::Field::Duration).toInt());
    return Clips::fax(entry.value(TimelineWords::Field::Party).toString());
}

// Matches `mediaOf`: anything not voice or video is saved as ".pdf".
QString extensionOf(const QString& type)
{
    return type == TimelineWords::Value::Voice   ? QStringLiteral(".wav")
           : type == TimelineWords::Value::Video ? QStringLiteral(".avi")
                                                 : QStringLiteral(".pdf");
}

// The unread voice and video messages among `entries`.
void countUnread(const QVariantList& entries, int* voice, int* video)
{
    // Adds to the counters, so callers start both at zero; read entries and fax messages add
    // nothing.
    for (const QVariant& item : entries) {
        const QVariantMap entry = item.toMap();
        if (entry.value(TimelineWords::Field::Read).toBool())
            continue;
        const QString type = entry.value(TimelineWords::Field::Type).toString();
        *voice += type == TimelineWords::Value::Voice ? 1 : 0;
        *video += type == TimelineWords::Value::Video ? 1 : 0;
    }
}

// What a kind of clear-missed or a filter of list takes in.
bool kindHolds(const QString& kind, const QVariantMap& entry)
{
    // Takes the plural field names used by clear-missed and the singular type values used as list
    // filters. Any other kind, the empty filter and "all" included, holds for every entry.
    const QString type = entry.value(TimelineWords::Field::Type).toString();
    if (kind == TimelineWords::Field::Calls || kind == TimelineWords::Value::Call)
        return type == TimelineWords::Value::Call;
    if (kind == TimelineWords::Field::Chats || kind == TimelineWords::Value::Chat)
        return type == TimelineWords::Value::Chat;
    if (kind == TimelineWords::Field::Messages)
        return isMessage(type);
    return true;
}

// Only a missed call that is still unread counts; incoming and outgoing calls never do.
bool unseenMissedCall(const QVariantMap& entry)
{
    return entry.value(TimelineWords::Field::Type).toString() == TimelineWords::Value::Call
           && entry.value(TimelineWords::Field::Direction).toString() == TimelineWords::Value::Missed
           && !entry.value(TimelineWords::Field::Read).toBool();
}

// An empty name when no contact has the address.
QString partyName(Service* service, const QString& party)
{
    const Contact* contact = service->world().data().findContactByAddress(party);
    return contact ? contact->name : QString();
}

// Returns a reference into the world's stored area map, so writes through it change the account's
// state directly.
QVariantMap& state(Service* service, const QString& account)
{
    QVariantMap& area = service->world().account(account).areas[TimelineWords::HistoryArea];
    // The flag is set before the loop, so a nested call during seeding would not seed a second
    // time.
    if (!area.value(KeySeeded).toBool()) {
        area[KeySeeded] = true;
        // The demo's history of the account, at times before now.
        QVariantList entries = area.value(KeyEntries).toList();
        // Seeded entries draw ids from the same counter as later entries; with none stored the
        // first id is "h1".
        int next = area.value(KeyNext, 1).toInt();
        const Account* data = service->world().data().findAccount(account);
        const qint64 now = service->wallTime();
        // An account missing from the demo data gets no seeded entries but is still marked seeded.
        for (const QVariant& item : data ? data->history : QVariantList()) {
            QVariantMap entry = item.toMap();
            entry[Backend::Keys::Id] = QStringLiteral("h%1").arg(next++);
            // A demo entry gives its age in minutesAgo, which is taken out of the map: 5 minutes
            // ago at now = 1,000,000 ms gives time 700,000.
            entry[Backend::Keys::Time] = now - entry.take(QStringLiteral("minutesAgo")).toLongLong() * 60 * 1000;
            if (entry.value(TimelineWords::Field::Name).toString().isEmpty())
                entry[TimelineWords::Field::Name]
                    = partyName(service, entry.value(TimelineWords::Field::Party).toString());
            // Demo messages gain the same media fields as recorded ones.
            if (isMessage(entry.value(TimelineWords::Field::Type).toString()))
                addMedia(entry);
            // Prepending reverses the demo's order; the stable sort below then orders all entries
            // by time, oldest first, and entries of equal time keep that reversed order.
            entries.prepend(entry);
        }
        std::stable_sort(entries.begin(), entries.end(), [](const QVariant& a, const QVariant& b) {
            return a.toMap().value(Backend::Keys::Time).toLongLong()
                   < b.toMap().value(Backend::Keys::Time).toLongLong();
        });
        area[KeyEntries] = entries;
        area[KeyNext] = next;
    }
    return area;
}

// Counts only unread entries: missed calls, chats, and voice, video or fax messages; an unread
// incoming or outgoing call counts nowhere.
QVariantMap counts(Service* service, const QString& account)
{
    int calls = 0;
    int chats = 0;
    int messages = 0;
    for (const QVariant& item : state(service, account).value(KeyEntries).toList()) {
        const QVariantMap entry = item.toMap();
        if (entry.value(TimelineWords::Field::Read).toBool())
            continue;
        const QString type = entry.value(TimelineWords::Field::Type).toString();
        if (unseenMissedCall(entry))
            ++calls;
        else if (type == TimelineWords::Value::Chat)
            ++chats;
        else if (isMessage(type))
            ++messages;
    }
    return {{TimelineWords::Field::Calls, calls},
            {TimelineWords::Field::Chats, chats},
            {TimelineWords::Field::Messages, messages}};
}

// The counts to every session of the account, and the timeline's count,
// which follows the missed calls.
void tellCounts(Service* service, const QString& account)
{
    // The event goes to every session of the account; the timeline's own count and the
    // world-changed notice follow.
    service->sendToAccount(account, Backend::Event{TimelineWords::HistoryArea, TimelineWords::Event::Counts, QString(),
                                                   counts(service, account)});
    TimelineArea::tellCount(service, account);
    service->notifyWorldChanged();
}

// Reads the fail list that `failFrom` keeps.
bool fails(Service* service, const QString& account, const QString& operation)
{
    return state(service, account).value(KeyFail).toStringList().contains(operation);
}

// Each id is turned into text; a missing ids argument gives an empty list, which matches no entry.
QStringList idsOf(const Backend::Request& request)
{
    QStringList ids;
    for (const QVariant& id : request.arguments.value(TimelineWords::Field::Ids).toList())
        ids << id.toString();
    return ids;
}

// Marks the entries that `which` picks as read; tells what changed.
void markRead(Service* service, const QString& account, const std::function<bool(const QVariantMap&)>& which)
{
    // The list is copied, changed, and written back only when something changed, so an empty pick
    // sends no event.
    QVariantMap& area = state(service, account);
    QVariantList entries = area.value(KeyEntries).toList();
    QVariantList changed;
    for (QVariant& item : entries) {
        QVariantMap entry = item.toMap();
        // Already-read entries are skipped, so each entry is counted as changed at most once and
        // the message-waiting counts drop once.
        if (entry.value(TimelineWords::Field::Read).toBool() || !which(entry))
            continue;
        entry[TimelineWords::Field::Read] = true;
        item = entry;
        changed << entry;
    }
    if (changed.isEmpty())
        return;
    area[KeyEntries] = entries;
    service->sendToAccount(account, Backend::Event{TimelineWords::HistoryArea,
                                                   TimelineWords::Event::Changed,
                                                   QString(),
                                                   {{TimelineWords::Field::Entries, changed}}});
    // The changed entries were unread before.
    int voice = 0;
    int video = 0;
    for (const QVariant& item : changed) {
        const QString type = item.toMap().value(TimelineWords::Field::Type).toString();
        voice += type == TimelineWords::Value::Voice ? 1 : 0;
        video += type == TimelineWords::Value::Video ? 1 : 0;
    }
    // Negative amounts take the newly read voice and video messages away from message waiting.
    MessageWaitingArea::adjustMessages(service, account, -voice, -video);
    tellCounts(service, account);
}

// Marks the entries `ids` names as unread again; tells what changed.
void markUnread(Service* service, const QString& account, const QStringList& ids)
{
    // Only entries that are read and named in `ids` change; unknown ids and already-unread entries
    // are ignored.
    QVariantMap& area = state(service, account);
    QVariantList entries = area.value(KeyEntries).toList();
    QVariantList changed;
    for (QVariant& item : entries) {
        QVariantMap entry = item.toMap();
        if (!entry.value(TimelineWords::Field::Read).toBool()
            || !ids.contains(entry.value(Backend::Keys::Id).toString()))
            continue;
        entry[TimelineWords::Field::Read] = false;
        item = entry;
        changed << entry;
    }
    if (changed.isEmpty())
        return;
    area[KeyEntries] = entries;
    service->sendToAccount(account, Backend::Event{TimelineWords::HistoryArea,
                                                   TimelineWords::Event::Changed,
                                                   QString(),
                                                   {{TimelineWords::Field::Entries, changed}}});
    int voice = 0;
    int video = 0;
    countUnread(changed, &voice, &video);
    // Positive amounts add the newly unread voice and video messages back to message waiting.
    MessageWaitingArea::adjustMessages(service, account, voice, video);
    tellCounts(service, account);
}

} // namespace

QString HistoryArea::area() const
{
    return TimelineWords::HistoryArea;
}

// Appends one entry at the end of the list, with the service's current wall time, and returns its
// id.
QString HistoryArea::record(Service* service, const QString& account, const QString& type, const QString& direction,
                            const QString& party, int durationSeconds, const QString& snippet)
{
    QVariantMap& area = state(service, account);
    // The counter is advanced before the entry is built, so each call takes a fresh id.
    const int next = area.value(KeyNext, 1).toInt();
    area[KeyNext] = next + 1;
    QVariantMap entry{{Backend::Keys::Id, QStringLiteral("h%1").arg(next)},
                      {TimelineWords::Field::Type, type},
                      {TimelineWords::Field::Direction, direction},
                      {TimelineWords::Field::Party, party},
                      {TimelineWords::Field::Name, partyName(service, party)},
                      {Backend::Keys::Time, service->wallTime()},
                      {TimelineWords::Field::Duration, qMax(0, durationSeconds)},
                      {TimelineWords::Field::Snippet, snippet},
                      // What the user did or saw needs no look.
                      {TimelineWords::Field::Read,
                       direction == TimelineWords::Value::Outgoing
                           || (type == TimelineWords::Value::Call && direction == TimelineWords::Value::Incoming)}};
    if (isMessage(type))
        addMedia(entry);
    QVariantList entries = area.value(KeyEntries).toList();
    entries << entry;
    area[KeyEntries] = entries;
    int voice = 0;
    int video = 0;
    // Only an unread voice or video entry moves the message-waiting counts; a fax or a read entry
    // adds nothing.
    countUnread({entry}, &voice, &video);
    MessageWaitingArea::adjustMessages(service, account, voice, video);
    service->sendToAccount(account, Backend::Event{TimelineWords::HistoryArea,
                                                   TimelineWords::Event::Added,
                                                   QString(),
                                                   {{TimelineWords::Field::Entries, QVariantList{entry}}}});
    // Counts follow the added event, so clients see the entry before the new totals.
    tellCounts(service, account);
    return entry.value(Backend::Keys::Id).toString();
}

// The first entry whose chat key matches takes the text and the current time; an outgoing message
// leaves its read flag as it was, an incoming one makes it unread.
void HistoryArea::chatMessage(Service* service, const QString& account, const QString& chatId, const QString& party,
                              const QString& text, bool incoming)
{
    QVariantMap& area = state(service, account);
    QVariantList entries = area.value(KeyEntries).toList();
    // The entry keeps its place in the list even though its time is renewed.
    for (int i = 0; i < entries.size(); ++i) {
        QVariantMap entry = entries.at(i).toMap();
        if (entry.value(KeyChat).toString() != chatId)
            continue;
        entry[TimelineWords::Field::Snippet] = text;
        entry[Backend::Keys::Time] = service->wallTime();
        if (incoming)
            entry[TimelineWords::Field::Read] = false;
        entries[i] = entry;
        area[KeyEntries] = entries;
        service->sendToAccount(account, Backend::Event{TimelineWords::HistoryArea,
                                                       TimelineWords::Event::Changed,
                                                       QString(),
                                                       {{TimelineWords::Field::Entries, QVariantList{entry}}}});
        tellCounts(service, account);
        return;
    }
    // No entry for this chat yet: `record` makes a chat entry, which it always appends last.
    const QString id
        = record(service, account, TimelineWords::Value::Chat,
                 incoming ? TimelineWords::Value::Incoming : TimelineWords::Value::Outgoing, party, 0, text);
    QVariantMap& after = state(service, account);
    QVariantList all = after.value(KeyEntries).toList();
    // The last entry is the one just recorded; it is tagged with the chat id so later messages of
    // the chat update it.
    QVariantMap last = all.takeLast().toMap();
    last[KeyChat] = chatId;
    all << last;
    after[KeyEntries] = all;
    Q_UNUSED(id);
}

// Builds the full counts and keeps only the calls, which counts only missed calls still unread.
int HistoryArea::missedCalls(Service* service, const QString& account)
{
    return counts(service, account).value(TimelineWords::Field::Calls).toInt();
}

void HistoryArea::clearMissed(Service* service, const QString& account, const QString& kind)
{
    // For calls only unseen missed calls are marked, not every call; chats, messages and all go
    // through `kindHolds`, and all marks every unread entry.
    markRead(service, account, [kind](const QVariantMap& entry) {
        if (kind == TimelineWords::Field::Calls)
            return unseenMissedCall(entry);
        return kindHolds(kind, entry);
    });
}

void HistoryArea::failFrom(Service* service, const QString& account, const QString& operation)
{
    QVariantMap& area = state(service, account);
    QStringList failing = area.value(KeyFail).toStringList();
    // "none" empties the list; any other name is added once, so repeating it changes nothing.
    if (operation == QLatin1String("none"))
        failing.clear();
    else if (!failing.contains(operation))
        failing << operation;
    area[KeyFail] = failing;
}

int HistoryArea::count(Service* service, const QString& account)
{
    return state(service, account).value(KeyEntries).toList().size();
}

QVariantList HistoryArea::entries(Service* service, const QString& account)
{
    return state(service, account).value(KeyEntries).toList();
}

// Appends up to MaxFill generated entries after the existing ones and tells the counts once at the
// end, not per entry.
int HistoryArea::fill(Service* service, const QString& account, int count)
{
    // Types cycle through six slots, so a third of the generated entries are calls.
    static const QStringList types{TimelineWords::Value::Call,  TimelineWords::Value::Call,  TimelineWords::Value::Chat,
                                   TimelineWords::Value::Voice, TimelineWords::Value::Video, TimelineWords::Value::Fax};
    static const QStringList directions{TimelineWords::Value::Outgoing, TimelineWords::Value::Incoming,
                                        TimelineWords::Value::Missed};
    QVariantMap& area = state(service, account);
    QVariantList entries = area.value(KeyEntries).toList();
    int next = area.value(KeyNext, 1).toInt();
    const qint64 now = service->wallTime();
    // Negative counts make nothing, and more than MaxFill are cut to MaxFill.
    count = qBound(0, count, MaxFill);
    for (int i = 0; i < count; ++i) {
        const QString type = types.at(i % types.size());
        // Calls change direction every six entries: i = 0 and 1 are outgoing, i = 6 and 7
        // incoming, i = 12 and 13 missed, then the cycle repeats; other types are incoming.
        const QString direction = type == TimelineWords::Value::Call
                                      ? directions.at((i / types.size()) % directions.size())
                                      : TimelineWords::Value::Incoming;
        // Parties repeat every 500 entries. Times step one minute apart, the first oldest, so with
        // count 3 the entries are 3, 2 and 1 minutes old. Durations run (i * 37) % 3600, so i =
        // 100 lasts 100 s; missed calls last 0. Every seventh entry from i = 0 is unread.
        QVariantMap entry{
            {Backend::Keys::Id, QStringLiteral("h%1").arg(next++)},
            {TimelineWords::Field::Type, type},
            {TimelineWords::Field::Direction, direction},
            {TimelineWords::Field::Party, QStringLiteral("sip:generated%1@demo.tavo").arg(i % 500)},
            {TimelineWords::Field::Name, QStringLiteral("Generated %1").arg(i % 500)},
            {Backend::Keys::Time, now - qint64(count - i) * 60 * 1000},
            {TimelineWords::Field::Duration, direction == TimelineWords::Value::Missed ? 0 : (i * 37) % 3600},
            {TimelineWords::Field::Snippet,
             type == TimelineWords::Value::Chat ? QStringLiteral("Message %1").arg(i) : QString()},
            {TimelineWords::Field::Read, i % 7 != 0}};
        if (isMessage(type))
            addMedia(entry);
        entries << entry;
    }
    area[KeyEntries] = entries;
    area[KeyNext] = next;
    tellCounts(service, account);
    return count;
}

QString HistoryArea::addMessage(Service* service, const QString& account, const QString& type, const QString& party,
                                int seconds)
{
    return record(service, account, type, TimelineWords::Value::Incoming, party, seconds);
}

// A second call for the same id replaces the earlier kind.
void HistoryArea::failNextDownload(Service* service, const QString& account, const QString& id, const QString& kind)
{
    QVariantMap& area = state(service, account);
    QVariantMap failing = area.value(KeyDownloadFail).toMap();
    failing[id] = kind;
    area[KeyDownloadFail] = failing;
}

// The id is stored once; repeated calls still cut only one download.
void HistoryArea::cutNextDownload(Service* service, const QString& account, const QString& id)
{
    QVariantMap& area = state(service, account);
    QStringList cut = area.value(KeyCut).toStringList();
    if (!cut.contains(id))
        cut << id;
    area[KeyCut] = cut;
}

// Scans the entries in order; the first with a matching id decides.
QString HistoryArea::entryState(Service* service, const QString& account, const QString& id)
{
    for (const QVariant& item : entries(service, account)) {
        const QVariantMap entry = item.toMap();
        if (entry.value(Backend::Keys::Id).toString() == id)
            return entry.value(TimelineWords::Field::Read).toBool() ? QStringLiteral("read") : QStringLiteral("unread");
    }
    return QStringLiteral("deleted");
}

// Every character outside letters, digits and @ . _ - becomes an underscore, so "a b/c" becomes
// "a_b_c".
QString HistoryArea::cacheFolder(const QString& account)
{
    // The account's own folder; its name keeps only harmless characters.
    QString name = account;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9@._-]")), QStringLiteral("_"));
    // An empty name becomes "_" and ".." becomes "_..", so the folder name never starts with a
    // dot.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    // The name is cut to 128 characters after these changes.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/voice-mail/")
           + name.left(128);
}

// Checks, in order: the entry exists and is a message, a pending scripted failure, a pending cut,
// the folder, then the write. Each step past the lookup can refuse with its own error kind.
Backend::Reply HistoryArea::download(Connection* from, const Backend::Request& request)
{
    Service* svc = service();
    const QString account = from->accountName();
    const QString id = request.target;
    // Each refusal carries both a readable text and a machine kind in the error field.
    auto refused = [&request](const QString& kind, const QString& text) {
        Backend::Reply reply = error(request, text);
        reply.data.insert(TimelineWords::Field::Error, kind);
        return reply;
    };
    QVariantMap entry;
    for (const QVariant& item : entries(svc, account)) {
        if (item.toMap().value(Backend::Keys::Id).toString() == id) {
            entry = item.toMap();
            break;
        }
    }
    const QString type = entry.value(TimelineWords::Field::Type).toString();
    // An unknown id leaves `entry` empty, so its type is empty and fails the message check too.
    if (id.isEmpty() || !isMessage(type))
        return refused(TimelineWords::Value::NotFound,
                       QStringLiteral("no message \"%1\" to download").arg(id.left(64)));
    QVariantMap& area = state(svc, account);
    QVariantMap failing = area.value(KeyDownloadFail).toMap();
    // The failure is taken out and stored back before it is looked at, so it hits one download
    // only. A kind other than network or disk-full is used up without any refusal.
    const QString failure = failing.take(id).toString();
    area[KeyDownloadFail] = failing;
    if (failure == TimelineWords::Value::Network)
        return refused(failure, QStringLiteral("the message could not be fetched from the mailbox"));
    if (failure == TimelineWords::Value::DiskFull)
        return refused(failure, QStringLiteral("the message could not be saved: no space left on the device"));
    QStringList cut = area.value(KeyCut).toStringList();
    // `removeAll` returns how many were removed, so this is true only when the id was marked.
    const bool cutShort = cut.removeAll(id) > 0;
    area[KeyCut] = cut;
    QByteArray media = mediaOf(entry);
    if (cutShort)
        media.truncate(media.size() / 3);
    const QString folder = cacheFolder(account);
    if (!QDir().mkpath(folder))
        return refused(TimelineWords::Value::DiskFull,
                       QStringLiteral("the cache folder %1 cannot be made").arg(folder));
    // The file is named after the entry's id with its type's extension, for example "h7.wav"; a
    // later download of the same entry writes the same path.
    const QString path = QDir(folder).filePath(id + extensionOf(type));
    QString problem;
    if (!Hyl::Io::CheckedWriter::writeFile(path, media, &problem, QStringLiteral("Voice message")))
        return refused(TimelineWords::Value::DiskFull,
                       QStringLiteral("the message could not be saved: %1").arg(problem));
    // The media size returned is the entry's recorded size, not the number of bytes written, so a
    // cut download reports the full size.
    return ok(request, {{TimelineWords::Field::Path, path},
                        {TimelineWords::Field::MediaSize, entry.value(TimelineWords::Field::MediaSize)}});
}

Backend::Reply HistoryArea::handle(Connection* from, const Backend::Request& request)
{
    Service* svc = service();
    const QString account = from->accountName();
    if (request.verb == TimelineWords::Verb::List) {
        // A scripted fetch failure refuses the list before anything is read or sent.
        if (fails(svc, account, FailFetch))
            return error(request, QStringLiteral("the history cannot be fetched now"));
        const QString filter = request.arguments.value(TimelineWords::Field::Filter).toString();
        // A missing since reads as 0, so every entry passes the time test.
        const qint64 since = request.arguments.value(TimelineWords::Field::Since).toLongLong();
        QVariantList picked;
        for (const QVariant& item : entries(svc, account)) {
            const QVariantMap entry = item.toMap();
            if (entry.value(Backend::Keys::Time).toLongLong() >= since && kindHolds(filter, entry))
                picked << entry;
        }
        // The batches follow the reply.
        for (int at = 0; at < picked.size(); at += BatchSize)
            from->send(Backend::Event{TimelineWords::HistoryArea,
                                      TimelineWords::Event::Added,
                                      QString(),
                                      {{TimelineWords::Field::Entries, picked.mid(at, BatchSize)}}});
        return ok(request, {{TimelineWords::Field::Count, picked.size()}});
    }
    if (request.verb == TimelineWords::Verb::Delete) {
        if (fails(svc, account, FailDelete))
            return error(request, QStringLiteral("the entries cannot be deleted now"));
        // Ids that name no entry are ignored; the reply counts only the entries actually removed.
        const QStringList ids = idsOf(request);
        QVariantMap& area = state(svc, account);
        QVariantList kept;
        QVariantList removed;
        QVariantList gone;
        for (const QVariant& item : area.value(KeyEntries).toList()) {
            const QString id = item.toMap().value(Backend::Keys::Id).toString();
            if (ids.contains(id)) {
                removed << id;
                gone << item;
            } else
                kept << item;
        }
        area[KeyEntries] = kept;
        int voice = 0;
        int video = 0;
        // Only removed entries that were unread voice or video messages lower message waiting.
        countUnread(gone, &voice, &video);
        MessageWaitingArea::adjustMessages(svc, account, -voice, -video);
        // The removed event and counts go out only when something was removed; the reply is ok
        // even when nothing was.
        if (!removed.isEmpty()) {
            svc->sendToAccount(account, Backend::Event{TimelineWords::HistoryArea,
                                                       TimelineWords::Event::Removed,
                                                       QString(),
                                                       {{TimelineWords::Field::Ids, removed}}});
            tellCounts(svc, account);
        }
        return ok(request, {{TimelineWords::Field::Count, removed.size()}});
    }
    if (request.verb == TimelineWords::Verb::MarkEntriesRead) {
        if (fails(svc, account, FailRead))
            return error(request, QStringLiteral("the entries' state cannot be changed now"));
        const QStringList ids = idsOf(request);
        // Entries that are already read are skipped inside `markRead`, so the reply is ok whether
        // or not anything changed.
        markRead(svc, account,
                 [ids](const QVariantMap& entry) { return ids.contains(entry.value(Backend::Keys::Id).toString()); });
        return ok(request);
    }
    if (request.verb == TimelineWords::Verb::MarkEntriesUnread) {
        if (fails(svc, account, FailRead))
            return error(request, QStringLiteral("the entries' state cannot be changed now"));
        markUnread(svc, account, idsOf(request));
        return ok(request);
    }
    if (request.verb == TimelineWords::Verb::ClearMissed) {
        const QString kind
            = request.arguments.value(TimelineWords::Field::Kind, TimelineWords::Field::Calls).toString();
        // Only these four kinds are accepted; any other is refused before anything changes.
        if (kind != TimelineWords::Field::Calls && kind != TimelineWords::Field::Chats
            && kind != TimelineWords::Field::Messages && kind != TimelineWords::Value::All)
            return error(request, QStringLiteral("no kind \"%1\" to clear").arg(kind));
        clearMissed(svc, account, kind);
        return ok(request);
    }
    if (request.verb == TimelineWords::Verb::Download)
        return download(from, request);
    if (request.verb == TimelineWords::Verb::Visited) {
        bool valid = false;
        // The time must be a number and not negative; a missing or non-numeric time is refused.
        const qint64 time = request.arguments.value(Backend::Keys::Time).toLongLong(&valid);
        if (!valid || time < 0)
            return error(request, QStringLiteral("visited needs a time"));
        state(svc, account)[KeyVisited] = time;
        // What happened before the visit has been seen (the client's clock
        // may lag the service's).
        const qint64 upTo = qMax(time, svc->wallTime());
        markRead(svc, account, [upTo](const QVariantMap& entry) {
            // Only unseen missed calls up to that time are marked; chats and messages keep their
            // state.
            return unseenMissedCall(entry) && entry.value(Backend::Keys::Time).toLongLong() <= upTo;
        });
        return ok(request);
    }
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
}

void HistoryArea::sessionOpened(Connection* connection)
{
    // The whole history in batches, then its counts.
    const QVariantList all = entries(service(), connection->accountName());
    // Unlike the list verb, this sends the whole history with no filter and no fetch failure
    // check, to the new connection only.
    for (int at = 0; at < all.size(); at += BatchSize)
        connection->send(Backend::Event{TimelineWords::HistoryArea,
                                        TimelineWords::Event::Added,
                                        QString(),
                                        {{TimelineWords::Field::Entries, all.mid(at, BatchSize)}}});
    // The counts are sent last, after every batch.
    connection->send(Backend::Event{TimelineWords::HistoryArea, TimelineWords::Event::Counts, QString(),
                                    counts(service(), connection->accountName())});
}

} // namespace Service
} // namespace Vyx
