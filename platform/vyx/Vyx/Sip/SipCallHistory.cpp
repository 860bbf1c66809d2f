/*
 * Serves the call log that the SIP library keeps for one account as timeline "history" entries,
 * with a read state kept beside it. open points the library at the account's own database and
 * loads the read states. It then caches the entries and queues the whole list with its counts.
 * After that, each call the core logs triggers reload(true), which compares the library's log with
 * the cache and tells what was added or removed. handle queues every request: it replies first,
 * then changes the cache through setRead or remove. Those save the states file and tell the
 * changed entries and counts. m_Order (oldest first) and m_Records must always hold the same ids.
 */
#include "SipCallHistory.h"

#include "SipCore.h"
#include "SipText.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/CheckedWriter.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <linphone++/linphone.hh>

namespace Vyx {
namespace Sip {

namespace V = Backend::Vocabulary::Timeline;

namespace {

// Both files live in the account's data folder, one per account.
const QString StateName = QStringLiteral("history-read.json");
const QString DatabaseName = QStringLiteral("call-history.db");
const QString KeySeen = QStringLiteral("seen");
const QString KeyUnseen = QStringLiteral("unseen");

bool isMissed(const QVariantMap& entry)
{
    // Only incoming calls the caller gave up carry this direction (see entryOf); it also serves as
    // the filter that setRead takes.
    return entry.value(V::Field::Direction).toString() == V::Value::Missed;
}

// What a kind of clear-missed or a filter of list takes in: calls are all
// there is here.
bool holdsCalls(const QString& kind)
{
    // An empty filter or kind counts as asking for calls, as do "all" and both the singular and
    // the plural word.
    return kind.isEmpty() || kind == V::Value::All || kind == V::Value::Call || kind == V::Field::Calls;
}

QStringList idsOf(const Backend::Request& request)
{
    QStringList ids;
    // An absent or non-list ids argument gives an empty list, so the verb finds nothing to change.
    for (const QVariant& id : request.arguments.value(V::Field::Ids).toList())
        ids << id.toString();
    return ids;
}

} // namespace

SipCallHistory::SipCallHistory(SipCore* core, QObject* parent)
    : QObject(parent)
    , m_Core(core)
{
    // With a null core nothing is connected, and nothing is ever logged in.
    if (!core)
        return;
    // Read after the library's iteration that logged the call has returned.
    connect(
        core, &SipCore::callLogged, this,
        [this] {
            // Loggings before open are ignored, since open reads the whole log itself.
            if (m_Open)
                reload(true);
        },
        Qt::QueuedConnection);
}

SipCallHistory::~SipCallHistory() = default;

bool SipCallHistory::carriesArea(const QString& area)
{
    // The history area carries the entries; the timeline area carries only the count of unseen
    // missed calls.
    return area == V::HistoryArea || area == V::Area;
}

bool SipCallHistory::offersVerb(const QString& area, const QString& verb)
{
    static const QStringList history{
        V::Verb::List,        V::Verb::Delete, V::Verb::MarkEntriesRead, V::Verb::MarkEntriesUnread,
        V::Verb::ClearMissed, V::Verb::Visited};
    if (area == V::HistoryArea)
        return history.contains(verb);
    // The timeline takes only mark-read; every other pair, including an unknown area, is refused.
    return area == V::Area && verb == V::Verb::MarkRead;
}

QString SipCallHistory::stateFile() const
{
    return QDir(m_Core->account().dataFolder).filePath(StateName);
}

QString SipCallHistory::databaseFile() const
{
    return QDir(m_Core->account().dataFolder).filePath(DatabaseName);
}

void SipCallHistory::open()
{
    // A core that has not started gives no library, and open then does nothing; a second call does
    // nothing either.
    const std::shared_ptr<linphone::Core> core = m_Core ? m_Core->library() : nullptr;
    if (!core || m_Open)
        return;
    // The log in the account's own folder, whatever the library's default.
    const std::string path = databaseFile().toStdString();
    // The path is set only when it differs, leaving the library's log alone if it already points
    // there.
    if (core->getCallLogsDatabasePath() != path)
        core->setCallLogsDatabasePath(path);
    m_Open = true;
    // The states must be loaded before reload, because entryOf asks isRead for each new entry's
    // read flag.
    loadStates();
    // Nothing is told yet; the queued call below tells everything once listeners connected after
    // open are in place.
    reload(false);
    LOG_INFO() << "SIP: the call history of " << m_Core->account().address.left(256) << " holds " << m_Order.size()
               << " calls";
    // The whole history in batches, then its counts (as a session of the
    // embedded service hears at its opening).
    QTimer::singleShot(0, this, [this] {
        // The full list goes out newest first, in batches of BatchSize.
        tellEntries(V::Event::Added, entries());
        tellCounts();
    });
}

QString SipCallHistory::idOf(const std::shared_ptr<linphone::CallLog>& log)
{
    // The call's SIP Call-ID comes from the network: the id is a digest of
    // it, of the call's start and of its direction.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The digest is keyed on the Call-ID, the start in seconds and the direction; a 40-digit hex
    // SHA-1 is cut to its first 20 digits, so each id is "sip-log-" plus 20 hex characters, 28 in
    // all.
    hash.addData(QByteArray::fromStdString(log->getCallId()));
    hash.addData(QByteArray::number(qint64(log->getStartDate())));
    hash.addData(QByteArray::number(int(log->getDir())));
    return QStringLiteral("sip-log-") + QString::fromLatin1(hash.result().toHex().left(20));
}

QVariantMap SipCallHistory::entryOf(const std::shared_ptr<linphone::CallLog>& log, const QString& id) const
{
    // Every outgoing call is outgoing whatever its status. An incoming call is missed only with
    // status Missed; declined, answered or aborted incoming calls stay incoming.
    const bool incoming = log->getDir() == linphone::Call::Dir::Incoming;
    const linphone::Call::Status status = log->getStatus();
    // A call that rang here and was given up by its caller was missed; one
    // declined here, or taken or declined on another device, was not.
    const QString direction = !incoming                                  ? V::Value::Outgoing
                              : status == linphone::Call::Status::Missed ? V::Value::Missed
                                                                         : V::Value::Incoming;
    const auto remote = log->getRemoteAddress();
    // The account's domain, the text after the '@' of its address, goes to SipText::addressOf with
    // the remote address.
    const QString domain = m_Core->account().address.section(QLatin1Char('@'), 1);
    const QString address
        = SipText::addressOf(remote ? QString::fromStdString(remote->asStringUriOnly()) : QString(), domain);
    // Only a successful call has a duration, and a negative one is clamped to 0; every other call
    // reads 0 seconds.
    const int duration = status == linphone::Call::Status::Success ? qMax(0, log->getDuration()) : 0;
    // The start date is in seconds and the entry's time in milliseconds, so a start of 90 becomes
    // 90000.
    QVariantMap entry{
        {Backend::Keys::Id, id},
        {V::Field::Type, V::Value::Call},
        {V::Field::Direction, direction},
        {V::Field::Party, address.isEmpty() ? QString() : QStringLiteral("sip:") + address},
        {V::Field::Name, SipText::plainName(remote ? QString::fromStdString(remote->getDisplayName()) : QString())},
        {Backend::Keys::Time, qint64(log->getStartDate()) * 1000},
        {V::Field::Duration, duration},
        {V::Field::Snippet, QString()}};
    // The read flag is set when the entry is built, and later changed only by setRead.
    entry.insert(V::Field::Read, isRead(id, entry));
    return entry;
}

bool SipCallHistory::isRead(const QString& id, const QVariantMap& entry) const
{
    // A missed call is read only when its id is in m_Seen. Any other call is read unless its id is
    // in m_Unseen.
    return isMissed(entry) ? m_Seen.contains(id) : !m_Unseen.contains(id);
}

void SipCallHistory::reload(bool telling)
{
    const std::shared_ptr<linphone::Core> core = m_Core->library();
    if (!core)
        return;
    // A fresh order and cache are built and then replace the old ones whole.
    QStringList order;
    QHash<QString, Record> records;
    // The library lists the newest first.
    for (const std::shared_ptr<linphone::CallLog>& log : core->getCallLogs()) {
        if (!log)
            continue;
        const QString id = idOf(log);
        // A second log with the same id is skipped; the first one, the newer, is kept.
        if (records.contains(id))
            continue;
        const auto known = m_Records.constFind(id);
        // An entry already held keeps its cached map, read state included, instead of being built
        // again.
        records.insert(id, Record{log, known != m_Records.constEnd() ? known->entry : entryOf(log, id)});
        // Prepending turns the library's newest-first listing into m_Order's oldest-first.
        order.prepend(id);
        // At most MaxEntries are held: with 2500 logs only the 2000 newest are kept, and any of
        // the others held before count as removed.
        if (order.size() >= MaxEntries)
            break;
    }
    // Added entries are ids not held before, removed ones are ids held before but gone now; both
    // are found before the cache is replaced.
    QVariantList added;
    for (const QString& id : order)
        if (!m_Records.contains(id))
            added << records.value(id).entry;
    QVariantList removed;
    for (const QString& id : qAsConst(m_Order))
        if (!records.contains(id))
            removed << id;
    m_Order = order;
    m_Records = records;
    // Without telling, the differences are dropped and only the new cache is kept.
    if (!telling)
        return;
    for (const QVariant& entry : qAsConst(added)) {
        const QVariantMap map = entry.toMap();
        LOG_INFO() << "SIP: call history: " << map.value(V::Field::Direction).toString() << " call of "
                   << map.value(Backend::Keys::Time).toLongLong() << ", " << map.value(V::Field::Duration).toInt()
                   << " s";
    }
    // Removals are told before additions, and counts only when something changed.
    if (!removed.isEmpty())
        tell(V::HistoryArea, V::Event::Removed, {{V::Field::Ids, removed}});
    if (!added.isEmpty())
        tellEntries(V::Event::Added, added);
    if (!added.isEmpty() || !removed.isEmpty())
        tellCounts();
}

QVariantList SipCallHistory::entries() const
{
    QVariantList all;
    // m_Order is oldest first, so walking it backwards gives the newest first.
    for (auto it = m_Order.crbegin(); it != m_Order.crend(); ++it)
        all << m_Records.value(*it).entry;
    return all;
}

int SipCallHistory::unseenMissedCalls() const
{
    int count = 0;
    // The count relies on each entry's cached read flag, which setRead keeps in step with m_Seen
    // and m_Unseen.
    for (const Record& record : m_Records)
        count += isMissed(record.entry) && !record.entry.value(V::Field::Read).toBool() ? 1 : 0;
    return count;
}

void SipCallHistory::tell(const QString& area, const QString& kind, const QVariantMap& data)
{
    emit told(Backend::Event{area, kind, QString(), data});
}

void SipCallHistory::tellEntries(const QString& kind, const QVariantList& entries)
{
    // Entries go out in slices of BatchSize: 600 entries make three events of 250, 250 and 100,
    // while an empty list makes none.
    for (int at = 0; at < entries.size(); at += BatchSize)
        tell(V::HistoryArea, kind, {{V::Field::Entries, entries.mid(at, BatchSize)}});
}

void SipCallHistory::tellCounts()
{
    const int missed = unseenMissedCalls();
    // Counts are told every time; chats and messages are always 0, because only calls exist here.
    tell(V::HistoryArea, V::Event::Counts, {{V::Field::Calls, missed}, {V::Field::Chats, 0}, {V::Field::Messages, 0}});
    // The timeline's count follows the missed calls; only a change is told
    // after the first.
    if (missed == m_ToldCount)
        return;
    // m_ToldCount starts at -1, so the first tellCounts always tells the timeline's count, even 0.
    m_ToldCount = missed;
    tell(V::Area, V::Event::NewComms, {{V::Field::Count, missed}});
}

void SipCallHistory::setRead(const std::function<bool(const QVariantMap&)>& which, bool read)
{
    QVariantList changed;
    for (const QString& id : qAsConst(m_Order)) {
        Record& record = m_Records[id];
        // Entries already in the wanted state, or not picked, are skipped and not told.
        if (record.entry.value(V::Field::Read).toBool() == read || !which(record.entry))
            continue;
        // The state differs from the kind's own, or is the kind's own again.
        QSet<QString>& differs = isMissed(record.entry) ? m_Seen : m_Unseen;
        // A missed call marked read goes into m_Seen and leaves it when marked unread again. Any
        // other call goes into m_Unseen when marked unread and leaves it when marked read.
        if (read == isMissed(record.entry))
            differs.insert(id);
        else
            differs.remove(id);
        record.entry.insert(V::Field::Read, read);
        changed << record.entry;
    }
    if (changed.isEmpty())
        return;
    // The states are saved before anything is told, so listeners never hear a state that was not
    // written.
    saveStates();
    tellEntries(V::Event::Changed, changed);
    tellCounts();
}

void SipCallHistory::remove(const QStringList& ids)
{
    // A missing library still drops the entry from the cache and states, while the library's own
    // log keeps it.
    const std::shared_ptr<linphone::Core> core = m_Core->library();
    QVariantList removed;
    for (const QString& id : ids) {
        const auto it = m_Records.find(id);
        if (it == m_Records.end())
            continue;
        // Unknown ids are skipped. Each known one is removed from the library's database, the
        // cache, the order and both state sets.
        if (core && it->log)
            core->removeCallLog(it->log);
        m_Records.erase(it);
        m_Order.removeAll(id);
        m_Seen.remove(id);
        m_Unseen.remove(id);
        removed << id;
    }
    if (removed.isEmpty())
        return;
    saveStates();
    tell(V::HistoryArea, V::Event::Removed, {{V::Field::Ids, removed}});
    tellCounts();
}

void SipCallHistory::answer(const Backend::Request& request, bool success, const QString& error,
                            const QVariantMap& data)
{
    if (!success)
        LOG_WARNING() << "SIP: " << request.area << "/" << request.verb.left(64) << " refused: " << error;
    emit replied(Backend::Reply{request.id, success, error, data});
}

void SipCallHistory::handle(const Backend::Request& request)
{
    // Every answer and what it changed from the event loop, the reply
    // first.
    QTimer::singleShot(0, this, [this, request] {
        // The request is copied into the queued call. The checks come in order: the verb is
        // offered, the history is open, then area and verb pick the action.
        if (!offersVerb(request.area, request.verb)) {
            answer(request, false, QStringLiteral("%1 is not offered over SIP").arg(request.verb.left(64)));
            return;
        }
        if (!m_Open) {
            answer(request, false, QStringLiteral("the call history is not available"));
            return;
        }
        // The timeline's mark-read marks every missed call read, after the reply.
        if (request.area == V::Area) {
            answer(request, true, QString());
            setRead(isMissed, true);
            return;
        }
        if (request.verb == V::Verb::List) {
            const QString filter = request.arguments.value(V::Field::Filter).toString();
            // An absent since reads as 0 and keeps every entry; a filter that holds no calls
            // answers a count of 0 and sends no entries.
            const qint64 since = request.arguments.value(V::Field::Since).toLongLong();
            QVariantList picked;
            if (holdsCalls(filter))
                for (const QVariant& item : entries())
                    if (item.toMap().value(Backend::Keys::Time).toLongLong() >= since)
                        picked << item;
            // The reply carries only the count, and the entries follow in added events.
            answer(request, true, QString(), {{V::Field::Count, picked.size()}});
            tellEntries(V::Event::Added, picked);
            return;
        }
        if (request.verb == V::Verb::Delete) {
            const QStringList ids = idsOf(request);
            int count = 0;
            // The count covers only ids held now, worked out before remove drops them.
            for (const QString& id : ids)
                count += m_Records.contains(id) ? 1 : 0;
            answer(request, true, QString(), {{V::Field::Count, count}});
            remove(ids);
            return;
        }
        if (request.verb == V::Verb::MarkEntriesRead || request.verb == V::Verb::MarkEntriesUnread) {
            const QStringList ids = idsOf(request);
            answer(request, true, QString());
            setRead([ids](const QVariantMap& entry) { return ids.contains(entry.value(Backend::Keys::Id).toString()); },
                    request.verb == V::Verb::MarkEntriesRead);
            return;
        }
        if (request.verb == V::Verb::ClearMissed) {
            // The kind defaults to calls. Chats and messages are accepted but change nothing,
            // since only calls are held here.
            const QString kind = request.arguments.value(V::Field::Kind, V::Field::Calls).toString();
            if (kind != V::Field::Calls && kind != V::Field::Chats && kind != V::Field::Messages
                && kind != V::Value::All) {
                answer(request, false, QStringLiteral("no kind \"%1\" to clear").arg(kind.left(64)));
                return;
            }
            answer(request, true, QString());
            if (holdsCalls(kind))
                setRead(isMissed, true);
            return;
        }
        // visited {time}: the missed calls until then have been seen (the
        // client's clock may lag).
        bool valid = false;
        // The time must read as a number and not be negative.
        const qint64 time = request.arguments.value(Backend::Keys::Time).toLongLong(&valid);
        if (!valid || time < 0) {
            answer(request, false, QStringLiteral("visited needs a time"));
            return;
        }
        answer(request, true, QString());
        // The later of the client's time and now is used: a client saying 1000 when the clock
        // reads 5000 marks every missed call up to 5000 as read.
        const qint64 upTo = qMax(time, QDateTime::currentMSecsSinceEpoch());
        setRead(
            [upTo](const QVariantMap& entry) {
                return isMissed(entry) && entry.value(Backend::Keys::Time).toLongLong() <= upTo;
            },
            true);
    });
}

void SipCallHistory::loadStates()
{
    // The sets are cleared first, so any failure below leaves every call at its kind's own state.
    m_Seen.clear();
    m_Unseen.clear();
    QFile file(stateFile());
    if (!file.exists())
        return;
    // A file larger than MaxStateBytes (1 MiB) is refused even when it opens.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxStateBytes) {
        LOG_WARNING() << "SIP: the call history's read states in " << file.fileName() << " cannot be read ("
                      << file.size() << " bytes): every call takes its kind's own";
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        LOG_WARNING() << "SIP: the call history's read states in " << file.fileName() << " are damaged ("
                      << error.errorString() << "): every call takes its kind's own";
        return;
    }
    // Only strings starting with "sip-log-" and at most 64 characters long are taken as ids.
    const auto read = [&document](const QString& key, QSet<QString>* into) {
        for (const QJsonValue& id : document.object().value(key).toArray())
            if (id.isString() && id.toString().startsWith(QLatin1String("sip-log-")) && id.toString().size() <= 64)
                into->insert(id.toString());
    };
    read(KeySeen, &m_Seen);
    read(KeyUnseen, &m_Unseen);
}

void SipCallHistory::saveStates()
{
    // Only the states of entries still in the log are kept.
    QJsonArray seen;
    QJsonArray unseen;
    for (const QString& id : qAsConst(m_Order)) {
        if (m_Seen.contains(id))
            seen.append(id);
        if (m_Unseen.contains(id))
            unseen.append(id);
    }
    // Ids that left the log are dropped here, so the file shrinks along with the log.
    const QByteArray data = QJsonDocument(QJsonObject{{KeySeen, seen}, {KeyUnseen, unseen}}).toJson();
    QString problem;
    // A failed write is logged only; the states in memory stay as set and are written again at the
    // next change.
    if (!Hyl::Io::CheckedWriter::writeFile(stateFile(), data, &problem, QStringLiteral("Call history read states")))
        LOG_WARNING() << "SIP: the call history's read states were not kept: " << problem;
}

} // namespace Sip
} // namespace Vyx
