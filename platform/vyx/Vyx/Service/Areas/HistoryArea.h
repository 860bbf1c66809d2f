#pragma once

#include <Vyx/Service/AreaHandler.h>

#include <QVariantMap>

namespace Vyx {
namespace Service {

// Area "history": every call, chat and message of an account, kept in the
// world so that it survives sign-out. The calls area records every call that
// ends, the chats area every chat; scripts add entries of any kind. The
// timeline's count of new communications is the history's count of missed
// calls not yet seen (TimelineArea reads it here).
//
// Verbs: list {filter, since} (reply {count}; the entries follow as "added"
// events of at most 250 entries), delete {ids}, mark-read {ids},
// clear-missed {kind: calls|chats|messages|all}, visited {time}. Events:
// added {entries}, changed {entries}, removed {ids}, counts {calls, chats,
// messages}. An entry is a map: id, type (call, chat, voice, video, fax),
// direction (outgoing, incoming, missed), party, name, time (ms since 1970),
// duration (s), snippet, read; a voice, video or fax message also
// media-type and media-size (bytes). download <id> (reply {path, media-size})
// writes a message's media into the user's cache folder through the checked
// writer; refused with {error: network, disk-full or not-found}. Unread
// voice and video messages count in the message-waiting area: a new one
// adds, reading or deleting it takes away.
class HistoryArea : public AreaHandler
{
public:
    using AreaHandler::AreaHandler;
    QString area() const override;
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    void sessionOpened(Connection* connection) override;

    // The most entries one "added" event carries.
    static constexpr int BatchSize = 250;
    // The most entries `fill` makes at once.
    static constexpr int MaxFill = 10000;

    // Adds an entry to the account's history and tells its sessions; the
    // entry's id.
    static QString record(Service* service, const QString& account, const QString& type, const QString& direction,
                          const QString& party, int durationSeconds = 0, const QString& snippet = QString());
    // A chat message to or from `party` in the chat `chatId`: the chat's
    // entry takes the message as its snippet (made at the first message).
    static void chatMessage(Service* service, const QString& account, const QString& chatId, const QString& party,
                            const QString& text, bool incoming);
    // Every missed call not yet seen (the timeline's count).
    static int missedCalls(Service* service, const QString& account);
    // Marks the missed calls (or chats, messages, all) as seen.
    static void clearMissed(Service* service, const QString& account, const QString& kind);
    // From now on every request of `operation` (delete, read, fetch) fails;
    // "none" ends every such failure.
    static void failFrom(Service* service, const QString& account, const QString& operation);
    static int count(Service* service, const QString& account);
    // Adds `count` generated entries of every kind (benchmarks); how many.
    static int fill(Service* service, const QString& account, int count);
    // The account's entries, oldest first.
    static QVariantList entries(Service* service, const QString& account);

    // A new unread message (voice, video or fax) from `party`; its id.
    static QString addMessage(Service* service, const QString& account, const QString& type, const QString& party,
                              int seconds);
    // The next download of the entry is refused with `kind` (network,
    // disk-full), once.
    static void failNextDownload(Service* service, const QString& account, const QString& id, const QString& kind);
    // The next download of the entry writes only its first third.
    static void cutNextDownload(Service* service, const QString& account, const QString& id);
    // "read", "unread" or "deleted" (no such entry).
    static QString entryState(Service* service, const QString& account, const QString& id);
    // Where the account's downloaded messages go.
    static QString cacheFolder(const QString& account);

private:
    Backend::Reply download(Connection* from, const Backend::Request& request);
};

} // namespace Service
} // namespace Vyx
