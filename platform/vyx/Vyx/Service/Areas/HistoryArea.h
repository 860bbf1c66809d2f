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
// duration (s), snippet, read.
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
};

} // namespace Service
} // namespace Vyx
