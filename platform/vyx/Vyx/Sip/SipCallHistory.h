#pragma once

#include <Vyx/Backend/Envelope.h>

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace linphone {
class CallLog;
} // namespace linphone

namespace Vyx {
namespace Sip {

class SipCore;

// The history of a SIP account's calls: the call log the SIP library keeps
// in the account's folder ("call-history.db"), served as the areas
// "history" (its entries of type call: missed, incoming, outgoing, with
// their times and durations) and "timeline" (the missed calls not yet
// seen), in the words the embedded service uses for them (see
// Vocabulary/Timeline.h). Calls that end are told as "added" entries while
// it runs. Whether an entry was seen is kept in a small file of the
// account's folder ("history-read.json"): a missed call counts as new
// until it is marked read, every other call is read unless marked unread.
//
// History verbs: list {filter, since} (the reply {count} first, then the
// entries in "added" events of at most BatchSize), delete {ids},
// mark-read {ids}, mark-unread {ids}, clear-missed {kind}, visited {time};
// timeline: mark-read. There are no chats or messages here: a list of
// those is empty, clearing them changes nothing. Replies and events come
// from the event loop.
class SipCallHistory : public QObject
{
    Q_OBJECT

public:
    static constexpr int BatchSize = 250;
    // The most entries the library keeps and lists (the oldest go first).
    static constexpr int MaxEntries = 2000;
    // The longest file of read states read back.
    static constexpr int MaxStateBytes = 1 << 20;

    // `core` (not owned) outlives this object.
    explicit SipCallHistory(SipCore* core, QObject* parent = nullptr);
    ~SipCallHistory() override;

    // Whether `area` is one of the two this history serves, and the verbs
    // it performs in it.
    static bool carriesArea(const QString& area);
    static bool offersVerb(const QString& area, const QString& verb);

    // Reads the call log of the started core and tells it: the entries,
    // their counts and the timeline's count, queued (so that the
    // session's controllers hear them).
    void open();
    bool isOpen() const { return m_Open; }
    // A request of either area; the reply (and what changed) follow.
    void handle(const Backend::Request& request);

    // The entries, newest first (tests, logs).
    QVariantList entries() const;
    int unseenMissedCalls() const;
    QString stateFile() const;
    QString databaseFile() const;

signals:
    void replied(const Vyx::Backend::Reply& reply);
    void told(const Vyx::Backend::Event& event);

private:
    struct Record
    {
        std::shared_ptr<linphone::CallLog> log;
        QVariantMap entry;
    };

    // Reads the library's log again: the entries new since the last read
    // are told as added, those gone as removed.
    void reload(bool telling);
    QVariantMap entryOf(const std::shared_ptr<linphone::CallLog>& log, const QString& id) const;
    static QString idOf(const std::shared_ptr<linphone::CallLog>& log);
    bool isRead(const QString& id, const QVariantMap& entry) const;
    // Sets the read state of the entries `which` picks; tells what changed.
    void setRead(const std::function<bool(const QVariantMap&)>& which, bool read);
    void remove(const QStringList& ids);
    void tellCounts();
    void tellEntries(const QString& kind, const QVariantList& entries);
    void tell(const QString& area, const QString& kind, const QVariantMap& data);
    void answer(const Backend::Request& request, bool success, const QString& error,
                const QVariantMap& data = QVariantMap());
    void loadStates();
    void saveStates();

    SipCore* m_Core;
    bool m_Open = false;
    // Oldest first.
    QStringList m_Order;
    QHash<QString, Record> m_Records;
    // Entries whose read state is not their kind's own (missed calls seen,
    // other calls marked unread).
    QSet<QString> m_Seen;
    QSet<QString> m_Unseen;
    int m_ToldCount = -1;
};

} // namespace Sip
} // namespace Vyx
