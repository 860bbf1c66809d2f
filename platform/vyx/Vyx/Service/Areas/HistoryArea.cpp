#include "HistoryArea.h"

#include "TimelineArea.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QSet>

namespace Vyx {
namespace Service {

namespace V = Backend::Vocabulary::Timeline;

namespace {

// The world's state of the area, per account: the entries (oldest first),
// the next entry number, the operations that fail, the visited time, and
// whether the demo's history was laid in.
const QString KeyEntries = QStringLiteral("entries");
const QString KeyNext = QStringLiteral("next");
const QString KeyFail = QStringLiteral("fail");
const QString KeyVisited = QStringLiteral("visited");
const QString KeySeeded = QStringLiteral("seeded");
const QString KeyChat = QStringLiteral("chat");
const QString FailDelete = QStringLiteral("delete");
const QString FailRead = QStringLiteral("read");
const QString FailFetch = QStringLiteral("fetch");

bool isMessage(const QString& type)
{
    return type == V::Value::Voice || type == V::Value::Video || type == V::Value::Fax;
}

// What a kind of clear-missed or a filter of list takes in.
bool kindHolds(const QString& kind, const QVariantMap& entry)
{
    const QString type = entry.value(V::Field::Type).toString();
    if (kind == V::Field::Calls || kind == V::Value::Call)
        return type == V::Value::Call;
    if (kind == V::Field::Chats || kind == V::Value::Chat)
        return type == V::Value::Chat;
    if (kind == V::Field::Messages)
        return isMessage(type);
    return true;
}

bool unseenMissedCall(const QVariantMap& entry)
{
    return entry.value(V::Field::Type).toString() == V::Value::Call
           && entry.value(V::Field::Direction).toString() == V::Value::Missed && !entry.value(V::Field::Read).toBool();
}

QString partyName(Service* service, const QString& party)
{
    const Contact* contact = service->world().data().findContactByAddress(party);
    return contact ? contact->name : QString();
}

QVariantMap& state(Service* service, const QString& account)
{
    QVariantMap& area = service->world().account(account).areas[V::HistoryArea];
    if (!area.value(KeySeeded).toBool()) {
        area[KeySeeded] = true;
        // The demo's history of the account, at times before now.
        QVariantList entries = area.value(KeyEntries).toList();
        int next = area.value(KeyNext, 1).toInt();
        const Account* data = service->world().data().findAccount(account);
        const qint64 now = service->wallTime();
        for (const QVariant& item : data ? data->history : QVariantList()) {
            QVariantMap entry = item.toMap();
            entry[Backend::Keys::Id] = QStringLiteral("h%1").arg(next++);
            entry[Backend::Keys::Time] = now - entry.take(QStringLiteral("minutesAgo")).toLongLong() * 60 * 1000;
            if (entry.value(V::Field::Name).toString().isEmpty())
                entry[V::Field::Name] = partyName(service, entry.value(V::Field::Party).toString());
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

QVariantMap counts(Service* service, const QString& account)
{
    int calls = 0;
    int chats = 0;
    int messages = 0;
    for (const QVariant& item : state(service, account).value(KeyEntries).toList()) {
        const QVariantMap entry = item.toMap();
        if (entry.value(V::Field::Read).toBool())
            continue;
        const QString type = entry.value(V::Field::Type).toString();
        if (unseenMissedCall(entry))
            ++calls;
        else if (type == V::Value::Chat)
            ++chats;
        else if (isMessage(type))
            ++messages;
    }
    return {{V::Field::Calls, calls}, {V::Field::Chats, chats}, {V::Field::Messages, messages}};
}

// The counts to every session of the account, and the timeline's count,
// which follows the missed calls.
void tellCounts(Service* service, const QString& account)
{
    service->sendToAccount(account,
                           Backend::Event{V::HistoryArea, V::Event::Counts, QString(), counts(service, account)});
    TimelineArea::tellCount(service, account);
    service->notifyWorldChanged();
}

bool fails(Service* service, const QString& account, const QString& operation)
{
    return state(service, account).value(KeyFail).toStringList().contains(operation);
}

QStringList idsOf(const Backend::Request& request)
{
    QStringList ids;
    for (const QVariant& id : request.arguments.value(V::Field::Ids).toList())
        ids << id.toString();
    return ids;
}

// Marks the entries that `which` picks as read; tells what changed.
void markRead(Service* service, const QString& account, const std::function<bool(const QVariantMap&)>& which)
{
    QVariantMap& area = state(service, account);
    QVariantList entries = area.value(KeyEntries).toList();
    QVariantList changed;
    for (QVariant& item : entries) {
        QVariantMap entry = item.toMap();
        if (entry.value(V::Field::Read).toBool() || !which(entry))
            continue;
        entry[V::Field::Read] = true;
        item = entry;
        changed << entry;
    }
    if (changed.isEmpty())
        return;
    area[KeyEntries] = entries;
    service->sendToAccount(
        account, Backend::Event{V::HistoryArea, V::Event::Changed, QString(), {{V::Field::Entries, changed}}});
    tellCounts(service, account);
}

} // namespace

QString HistoryArea::area() const
{
    return V::HistoryArea;
}

QString HistoryArea::record(Service* service, const QString& account, const QString& type, const QString& direction,
                            const QString& party, int durationSeconds, const QString& snippet)
{
    QVariantMap& area = state(service, account);
    const int next = area.value(KeyNext, 1).toInt();
    area[KeyNext] = next + 1;
    QVariantMap entry{{Backend::Keys::Id, QStringLiteral("h%1").arg(next)},
                      {V::Field::Type, type},
                      {V::Field::Direction, direction},
                      {V::Field::Party, party},
                      {V::Field::Name, partyName(service, party)},
                      {Backend::Keys::Time, service->wallTime()},
                      {V::Field::Duration, qMax(0, durationSeconds)},
                      {V::Field::Snippet, snippet},
                      // What the user did or saw needs no look.
                      {V::Field::Read,
                       direction == V::Value::Outgoing || (type == V::Value::Call && direction == V::Value::Incoming)}};
    QVariantList entries = area.value(KeyEntries).toList();
    entries << entry;
    area[KeyEntries] = entries;
    service->sendToAccount(
        account,
        Backend::Event{V::HistoryArea, V::Event::Added, QString(), {{V::Field::Entries, QVariantList{entry}}}});
    tellCounts(service, account);
    return entry.value(Backend::Keys::Id).toString();
}

void HistoryArea::chatMessage(Service* service, const QString& account, const QString& chatId, const QString& party,
                              const QString& text, bool incoming)
{
    QVariantMap& area = state(service, account);
    QVariantList entries = area.value(KeyEntries).toList();
    for (int i = 0; i < entries.size(); ++i) {
        QVariantMap entry = entries.at(i).toMap();
        if (entry.value(KeyChat).toString() != chatId)
            continue;
        entry[V::Field::Snippet] = text;
        entry[Backend::Keys::Time] = service->wallTime();
        if (incoming)
            entry[V::Field::Read] = false;
        entries[i] = entry;
        area[KeyEntries] = entries;
        service->sendToAccount(
            account,
            Backend::Event{V::HistoryArea, V::Event::Changed, QString(), {{V::Field::Entries, QVariantList{entry}}}});
        tellCounts(service, account);
        return;
    }
    const QString id
        = record(service, account, V::Value::Chat, incoming ? V::Value::Incoming : V::Value::Outgoing, party, 0, text);
    QVariantMap& after = state(service, account);
    QVariantList all = after.value(KeyEntries).toList();
    QVariantMap last = all.takeLast().toMap();
    last[KeyChat] = chatId;
    all << last;
    after[KeyEntries] = all;
    Q_UNUSED(id);
}

int HistoryArea::missedCalls(Service* service, const QString& account)
{
    return counts(service, account).value(V::Field::Calls).toInt();
}

void HistoryArea::clearMissed(Service* service, const QString& account, const QString& kind)
{
    markRead(service, account, [kind](const QVariantMap& entry) {
        if (kind == V::Field::Calls)
            return unseenMissedCall(entry);
        return kindHolds(kind, entry);
    });
}

void HistoryArea::failFrom(Service* service, const QString& account, const QString& operation)
{
    QVariantMap& area = state(service, account);
    QStringList failing = area.value(KeyFail).toStringList();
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

int HistoryArea::fill(Service* service, const QString& account, int count)
{
    static const QStringList types{V::Value::Call,  V::Value::Call,  V::Value::Chat,
                                   V::Value::Voice, V::Value::Video, V::Value::Fax};
    static const QStringList directions{V::Value::Outgoing, V::Value::Incoming, V::Value::Missed};
    QVariantMap& area = state(service, account);
    QVariantList entries = area.value(KeyEntries).toList();
    int next = area.value(KeyNext, 1).toInt();
    const qint64 now = service->wallTime();
    count = qBound(0, count, MaxFill);
    for (int i = 0; i < count; ++i) {
        const QString type = types.at(i % types.size());
        const QString direction
            = type == V::Value::Call ? directions.at((i / types.size()) % directions.size()) : V::Value::Incoming;
        entries << QVariantMap{
            {Backend::Keys::Id, QStringLiteral("h%1").arg(next++)},
            {V::Field::Type, type},
            {V::Field::Direction, direction},
            {V::Field::Party, QStringLiteral("sip:generated%1@demo.tavo").arg(i % 500)},
            {V::Field::Name, QStringLiteral("Generated %1").arg(i % 500)},
            {Backend::Keys::Time, now - qint64(count - i) * 60 * 1000},
            {V::Field::Duration, direction == V::Value::Missed ? 0 : (i * 37) % 3600},
            {V::Field::Snippet, type == V::Value::Chat ? QStringLiteral("Message %1").arg(i) : QString()},
            {V::Field::Read, i % 7 != 0}};
    }
    area[KeyEntries] = entries;
    area[KeyNext] = next;
    tellCounts(service, account);
    return count;
}

Backend::Reply HistoryArea::handle(Connection* from, const Backend::Request& request)
{
    Service* svc = service();
    const QString account = from->accountName();
    if (request.verb == V::Verb::List) {
        if (fails(svc, account, FailFetch))
            return error(request, QStringLiteral("the history cannot be fetched now"));
        const QString filter = request.arguments.value(V::Field::Filter).toString();
        const qint64 since = request.arguments.value(V::Field::Since).toLongLong();
        QVariantList picked;
        for (const QVariant& item : entries(svc, account)) {
            const QVariantMap entry = item.toMap();
            if (entry.value(Backend::Keys::Time).toLongLong() >= since && kindHolds(filter, entry))
                picked << entry;
        }
        // The batches follow the reply.
        for (int at = 0; at < picked.size(); at += BatchSize)
            from->send(Backend::Event{
                V::HistoryArea, V::Event::Added, QString(), {{V::Field::Entries, picked.mid(at, BatchSize)}}});
        return ok(request, {{V::Field::Count, picked.size()}});
    }
    if (request.verb == V::Verb::Delete) {
        if (fails(svc, account, FailDelete))
            return error(request, QStringLiteral("the entries cannot be deleted now"));
        const QStringList ids = idsOf(request);
        QVariantMap& area = state(svc, account);
        QVariantList kept;
        QVariantList removed;
        for (const QVariant& item : area.value(KeyEntries).toList()) {
            const QString id = item.toMap().value(Backend::Keys::Id).toString();
            if (ids.contains(id))
                removed << id;
            else
                kept << item;
        }
        area[KeyEntries] = kept;
        if (!removed.isEmpty()) {
            svc->sendToAccount(
                account, Backend::Event{V::HistoryArea, V::Event::Removed, QString(), {{V::Field::Ids, removed}}});
            tellCounts(svc, account);
        }
        return ok(request, {{V::Field::Count, removed.size()}});
    }
    if (request.verb == V::Verb::MarkEntriesRead) {
        if (fails(svc, account, FailRead))
            return error(request, QStringLiteral("the entries' state cannot be changed now"));
        const QStringList ids = idsOf(request);
        markRead(svc, account,
                 [ids](const QVariantMap& entry) { return ids.contains(entry.value(Backend::Keys::Id).toString()); });
        return ok(request);
    }
    if (request.verb == V::Verb::ClearMissed) {
        const QString kind = request.arguments.value(V::Field::Kind, V::Field::Calls).toString();
        if (kind != V::Field::Calls && kind != V::Field::Chats && kind != V::Field::Messages && kind != V::Value::All)
            return error(request, QStringLiteral("no kind \"%1\" to clear").arg(kind));
        clearMissed(svc, account, kind);
        return ok(request);
    }
    if (request.verb == V::Verb::Visited) {
        bool valid = false;
        const qint64 time = request.arguments.value(Backend::Keys::Time).toLongLong(&valid);
        if (!valid || time < 0)
            return error(request, QStringLiteral("visited needs a time"));
        state(svc, account)[KeyVisited] = time;
        // What happened before the visit has been seen (the client's clock
        // may lag the service's).
        const qint64 upTo = qMax(time, svc->wallTime());
        markRead(svc, account, [upTo](const QVariantMap& entry) {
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
    for (int at = 0; at < all.size(); at += BatchSize)
        connection->send(
            Backend::Event{V::HistoryArea, V::Event::Added, QString(), {{V::Field::Entries, all.mid(at, BatchSize)}}});
    connection->send(
        Backend::Event{V::HistoryArea, V::Event::Counts, QString(), counts(service(), connection->accountName())});
}

} // namespace Service
} // namespace Vyx
