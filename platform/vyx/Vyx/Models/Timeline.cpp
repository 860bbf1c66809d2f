/*
 * Keeps the user's communication history as a list model sorted newest first: calls, chats, and
 * voicemail, video and fax messages. The model is fed by events from two backend areas and changed
 * only through requests sent back to them. Each area is served by an AreaLink, registered on a
 * channel in attach. History events add, update or remove TimelineEntry objects and refresh the
 * missed counts, while timeline events carry the count of new communications. Entries live in
 * m_Entries in time order and in m_ById for lookup by identifier, and both must hold the same
 * entries. TimelineFilter narrows the list to one entry type.
 */
#include "Timeline.h"

#include "TimelineEntry.h"
#include "TimelineEntryVoiceMail.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>

#include <QPointer>

#include <algorithm>

namespace Vyx {
namespace Models {

namespace V = Backend::Vocabulary::Timeline;

// One area's controller: hands its events to the history model and sends
// its requests.
class Timeline::AreaLink : public Backend::AreaController
{
public:
    // Routes every event of its area to the given Timeline member function, so one class serves
    // both areas.
    AreaLink(const QString& area, Timeline* timeline, void (Timeline::*handler)(const Backend::Event&))
        : Backend::AreaController(area, timeline)
        , m_Timeline(timeline)
        , m_Handler(handler)
    {}
    void handleEvent(const Backend::Event& event) override { (m_Timeline->*m_Handler)(event); }
    void send(const QString& verb, const QVariantMap& arguments = QVariantMap(),
              Backend::Channel::ReplyHandler onReply = Backend::Channel::ReplyHandler())
    {
        // Sends a request without a target; sendTo below names one and returns the request's
        // number, which downloadMedia reads as zero when nothing went out.
        request(verb, QString(), arguments, onReply);
    }
    quint64 sendTo(const QString& verb, const QString& target, Backend::Channel::ReplyHandler onReply)
    {
        return request(verb, target, QVariantMap(), onReply);
    }

private:
    Timeline* m_Timeline;
    void (Timeline::*m_Handler)(const Backend::Event&);
};

QString TimelineEntry::phone() const
{
    QString user = m_Contact;
    // A prefix of at most four characters before a colon is dropped, then everything from '@' on.
    // For "sip:123@host" the colon is at 3 and the result is "123"; a colon at position 5 or later
    // is kept.
    const int colon = user.indexOf(QLatin1Char(':'));
    if (colon >= 0 && colon < 5)
        user = user.mid(colon + 1);
    return user.section(QLatin1Char('@'), 0, 0);
}

bool TimelineEntry::update(const QVariantMap& entry)
{
    // An unknown type returns false before any field is written, so a refused update leaves the
    // entry as it was.
    const QString type = entry.value(V::Field::Type).toString();
    int newType = Call;
    int newSubType = Audio;
    // Voice, video and fax all become VoiceMail entries told apart by subtype, while calls and
    // chats keep the Audio subtype.
    if (type == V::Value::Chat)
        newType = Chat;
    else if (type == V::Value::Voice)
        newType = VoiceMail;
    else if (type == V::Value::Video)
        newType = VoiceMail, newSubType = Video;
    else if (type == V::Value::Fax)
        newType = VoiceMail, newSubType = Fax;
    else if (type != V::Value::Call)
        return false;
    const QString direction = entry.value(V::Field::Direction).toString();
    m_Type = newType;
    m_SubType = newSubType;
    // Any direction other than outgoing counts as incoming; a missed entry is therefore incoming
    // with the missed flag set.
    m_Direction = direction == V::Value::Outgoing ? Outgoing : Incoming;
    m_Missed = direction == V::Value::Missed;
    m_Contact = entry.value(V::Field::Party).toString();
    m_Name = entry.value(V::Field::Name).toString();
    // The time is read as milliseconds since the epoch; a missing value gives 0.
    m_Time = QDateTime::fromMSecsSinceEpoch(entry.value(Backend::Keys::Time).toLongLong());
    // Negative durations are clamped to zero.
    m_Duration = qMax(0, entry.value(V::Field::Duration).toInt());
    m_Snippet = entry.value(V::Field::Snippet).toString();
    // A missing read field counts as read, so only entries the backend marks unread can raise the
    // flag below.
    m_Read = entry.value(V::Field::Read, true).toBool();
    emit changed();
    // The new-communications flag is set for unread entries that are missed or are not calls: an
    // unread answered call does not count, an unread chat does.
    setHasNewComms(!m_Read && (m_Missed || m_Type != Call));
    return true;
}

// History events reach handleHistoryEvent and timeline events reach handleTimelineEvent, each
// through its own link.
Timeline::Timeline(QObject* parent)
    : QAbstractListModel(parent)
    , m_History(new AreaLink(V::HistoryArea, this, &Timeline::handleHistoryEvent))
    , m_TimelineLink(new AreaLink(V::Area, this, &Timeline::handleTimelineEvent))
{}

Timeline::~Timeline() = default;

void Timeline::attach(Backend::Channel* channel)
{
    // Registers both links with the channel so that their area events arrive here and their
    // requests go out through it.
    channel->addController(m_TimelineLink);
    channel->addController(m_History);
}

int Timeline::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Entries.size();
}

QVariant Timeline::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    TimelineEntry* entry = m_Entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return entry->displayName();
    case ObjectRole: return QVariant::fromValue<QObject*>(entry);
    case RowKindRole: return 4;
    case IdRole: return entry->identifier();
    case TypeRole: return entry->type();
    case TimeRole: return entry->time();
    case MissedRole: return entry->isMissed();
    default: return QVariant();
    }
}

QHash<int, QByteArray> Timeline::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ObjectRole, "object");
    names.insert(IdRole, "identifier");
    names.insert(TypeRole, "entryType");
    names.insert(NameRole, "name");
    names.insert(TimeRole, "time");
    names.insert(MissedRole, "missed");
    return names;
}

TimelineEntry* Timeline::entry(const QString& identifier) const
{
    return m_ById.value(identifier);
}

int Timeline::rowOf(const QString& identifier) const
{
    // The hash rejects unknown ids quickly, but known ones still need a linear scan to find their
    // row.
    if (!m_ById.contains(identifier))
        return -1;
    for (int i = 0; i < m_Entries.size(); ++i)
        if (m_Entries.at(i)->identifier() == identifier)
            return i;
    return -1;
}

void Timeline::markAllRead()
{
    m_TimelineLink->send(V::Verb::MarkRead);
}

void Timeline::fetchCallLogs()
{
    // Asks for the history since 0. The reply's data is not read here; only success or failure is
    // recorded and signalled.
    m_History->send(V::Verb::List, {{V::Field::Since, 0}}, [this](const Backend::Reply& reply) {
        if (!reply.success) {
            LOG_WARNING() << "Timeline: the history could not be fetched: " << reply.error;
            setRetrievalFailed(true);
            emit fetchFailed();
            emit dapiCallLogsRetrievalFailed(0, Dapi::DapiErrorInfo{reply.error, 0});
            return;
        }
        setRetrievalFailed(false);
        emit dapiCallLogsReceived();
    });
}

void Timeline::setRetrievalFailed(bool failed)
{
    if (m_RetrievalFailed == failed)
        return;
    m_RetrievalFailed = failed;
    emit retrievalFailedChanged();
}

QStringList Timeline::getUnreadMsgIds(QObject* entry) const
{
    const auto* item = qobject_cast<const TimelineEntry*>(entry);
    // Only an unread entry known to this model yields its identifier; anything else gives an empty
    // list.
    if (!item || item->isRead() || !m_ById.contains(item->identifier()))
        return {};
    return {item->identifier()};
}

void TimelineEntry::resetMissedCalls()
{
    // Does something only when the entry's parent is a Timeline, as it is for entries created by
    // addOrUpdate.
    if (auto* timeline = qobject_cast<Timeline*>(parent())) {
        if (!isRead())
            timeline->setReadStatus({m_Id});
    }
}

void Timeline::deleteVoiceMail(const QString& identifier)
{
    deleteEntries({identifier});
}

void Timeline::deleteEntries(const QStringList& identifiers)
{
    // An empty list sends nothing; the rows themselves are not removed here, and a failure is only
    // logged and signalled.
    if (identifiers.isEmpty())
        return;
    m_History->send(V::Verb::Delete, {{V::Field::Ids, identifiers}}, [this](const Backend::Reply& reply) {
        if (!reply.success) {
            LOG_WARNING() << "Timeline: entries not deleted: " << reply.error;
            emit voicemailDeleteFailed();
        }
    });
}

void Timeline::setReadStatus(const QStringList& identifiers)
{
    if (identifiers.isEmpty())
        return;
    // The entries' read flags are not changed locally; only a failure is reported, through
    // voicemailSetReadStatusFailed.
    m_History->send(V::Verb::MarkEntriesRead, {{V::Field::Ids, identifiers}}, [this](const Backend::Reply& reply) {
        if (!reply.success) {
            LOG_WARNING() << "Timeline: read state not changed: " << reply.error;
            emit voicemailSetReadStatusFailed();
        }
    });
}

void Timeline::setUnreadStatus(const QStringList& identifiers)
{
    if (identifiers.isEmpty())
        return;
    m_History->send(V::Verb::MarkEntriesUnread, {{V::Field::Ids, identifiers}}, [this](const Backend::Reply& reply) {
        if (!reply.success) {
            LOG_WARNING() << "Timeline: read state not changed: " << reply.error;
            emit voicemailSetReadStatusFailed();
        }
    });
}

void Timeline::setLastCallLogsVisitedTime(const QDateTime& time)
{
    // Invalid times are ignored. A valid one is kept locally and sent as milliseconds since the
    // epoch, without a reply handler.
    if (!time.isValid())
        return;
    m_Visited = time;
    m_History->send(V::Verb::Visited, {{Backend::Keys::Time, time.toMSecsSinceEpoch()}});
}

void Timeline::clearMissed(const QString& kind)
{
    // kind is captured by value so that the warning can name it after this call has returned.
    m_History->send(V::Verb::ClearMissed, {{V::Field::Kind, kind}}, [kind](const Backend::Reply& reply) {
        if (!reply.success)
            LOG_WARNING() << "Timeline: " << kind << " not cleared: " << reply.error;
    });
}

void Timeline::clearMissedCalls()
{
    clearMissed(V::Field::Calls);
}

void Timeline::clearMissedChats()
{
    clearMissed(V::Field::Chats);
}

void Timeline::clearUnreadVoiceMails()
{
    clearMissed(V::Field::Messages);
}

void Timeline::clearMissedHistory()
{
    clearMissed(V::Value::All);
}

void Timeline::downloadMedia(TimelineEntryVoiceMail* entry)
{
    // The guard becomes null if the entry is deleted before the reply arrives, and the reply is
    // then dropped.
    QPointer<TimelineEntryVoiceMail> guard(entry);
    const quint64 sent
        = m_History->sendTo(V::Verb::Download, entry->identifier(), [guard](const Backend::Reply& reply) {
              if (!guard)
                  return;
              // On failure the reply's own error field is preferred, with the channel's error text
              // as the fallback.
              if (reply.success)
                  guard->mediaDownloaded(reply.data.value(V::Field::Path).toString(), QString());
              else
                  guard->mediaDownloaded(QString(), reply.data.value(V::Field::Error, reply.error).toString());
          });
    // No channel: as if the mailbox could not be reached.
    if (!sent)
        entry->mediaDownloaded(QString(), V::Value::Network);
}

void Timeline::addOrUpdate(const QVariantList& entries)
{
    // Remembers the size so that countChanged is emitted once at the end, and only when entries
    // were added.
    const int before = m_Entries.size();
    for (const QVariant& item : entries) {
        const QVariantMap map = item.toMap();
        const QString id = map.value(Backend::Keys::Id).toString();
        // Entries without an id are logged and skipped; the rest of the batch still goes through.
        if (id.isEmpty()) {
            LOG_WARNING() << "Timeline: an entry without id refused";
            continue;
        }
        const int row = rowOf(id);
        if (row >= 0) {
            TimelineEntry* entry = m_Entries.at(row);
            const QDateTime was = entry->time();
            // An unknown type leaves an existing entry unchanged, because update returns before
            // writing.
            if (!entry->update(map)) {
                LOG_WARNING() << "Timeline: entry " << id << " of unknown type refused";
                continue;
            }
            // When the time is the same only the row's data changed, so the row stays where it is.
            if (entry->time() == was) {
                emit dataChanged(index(row), index(row));
                continue;
            }
            // A newer time moves the entry up.
            beginRemoveRows(QModelIndex(), row, row);
            m_Entries.removeAt(row);
            endRemoveRows();
            // The entry is taken out first so that upper_bound searches a list that is still
            // sorted. With the greater-than comparison it lands after every entry of the same or a
            // newer time: for times 9, 7, 7, 3 a moved 7 goes to row 3.
            const auto at = std::upper_bound(m_Entries.begin(), m_Entries.end(), entry,
                                             [](TimelineEntry* a, TimelineEntry* b) { return a->time() > b->time(); });
            const int to = int(at - m_Entries.begin());
            beginInsertRows(QModelIndex(), to, to);
            m_Entries.insert(to, entry);
            endInsertRows();
            continue;
        }
        const QString type = map.value(V::Field::Type).toString();
        // Voice, video and fax entries get the voicemail subclass. update still checks the type
        // and may refuse the entry, which is then deleted.
        TimelineEntry* entry = type == V::Value::Voice || type == V::Value::Video || type == V::Value::Fax
                                   ? new TimelineEntryVoiceMail(id, this)
                                   : new TimelineEntry(id, this);
        if (!entry->update(map)) {
            LOG_WARNING() << "Timeline: entry " << id << " of unknown type refused";
            delete entry;
            continue;
        }
        // These three connections turn the entry's own signals into backend requests, each sent
        // only when the read state would actually change.
        connect(entry, &TimelineEntry::voiceMailRead, this, [this, entry] {
            if (!entry->isRead())
                setReadStatus({entry->identifier()});
        });
        connect(entry, &TimelineEntry::dismissUnreadMessages, this, [this, entry] {
            if (!entry->isRead())
                setReadStatus({entry->identifier()});
        });
        connect(entry, &TimelineEntry::voiceMailUnRead, this, [this, entry] {
            if (entry->isRead())
                setUnreadStatus({entry->identifier()});
        });
        const auto at = std::upper_bound(m_Entries.begin(), m_Entries.end(), entry,
                                         [](TimelineEntry* a, TimelineEntry* b) { return a->time() > b->time(); });
        const int to = int(at - m_Entries.begin());
        beginInsertRows(QModelIndex(), to, to);
        m_Entries.insert(to, entry);
        // m_ById is filled inside the insertion, so both containers agree when endInsertRows
        // notifies views.
        m_ById.insert(id, entry);
        endInsertRows();
    }
    if (m_Entries.size() != before)
        emit countChanged();
}

void Timeline::remove(const QVariantList& ids)
{
    for (const QVariant& id : ids) {
        const int row = rowOf(id.toString());
        if (row < 0)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        // The entry leaves both containers before endRemoveRows and is deleted only later, so
        // holders of the pointer during the notification still reach a live object.
        TimelineEntry* entry = m_Entries.takeAt(row);
        m_ById.remove(entry->identifier());
        endRemoveRows();
        entry->deleteLater();
        // Emitted once per removed row, unlike addOrUpdate, which emits once per batch.
        emit countChanged();
    }
}

void Timeline::handleEvent(const Backend::Event& event)
{
    // Events of the history area go to the history handler, and every other area is handled as the
    // timeline.
    if (event.area == V::HistoryArea)
        handleHistoryEvent(event);
    else
        handleTimelineEvent(event);
}

void Timeline::handleHistoryEvent(const Backend::Event& event)
{
    if (event.kind == V::Event::Added || event.kind == V::Event::Changed) {
        addOrUpdate(event.data.value(V::Field::Entries).toList());
    } else if (event.kind == V::Event::Removed) {
        remove(event.data.value(V::Field::Ids).toList());
    } else if (event.kind == V::Event::Counts) {
        // Negative counts are clamped to zero, and countsChanged fires only when at least one of
        // the three differs.
        const int calls = qMax(0, event.data.value(V::Field::Calls).toInt());
        const int chats = qMax(0, event.data.value(V::Field::Chats).toInt());
        const int messages = qMax(0, event.data.value(V::Field::Messages).toInt());
        if (calls == m_MissedCalls && chats == m_MissedChats && messages == m_UnreadMessages)
            return;
        m_MissedCalls = calls;
        m_MissedChats = chats;
        m_UnreadMessages = messages;
        emit countsChanged();
    } else {
        LOG_WARNING() << "Timeline: unknown history event " << event.kind;
    }
}

void Timeline::handleTimelineEvent(const Backend::Event& event)
{
    if (event.kind != V::Event::NewComms) {
        LOG_WARNING() << "Timeline: unknown event " << event.kind;
        return;
    }
    bool ok = false;
    // A non-integer or negative count is logged and ignored, and the previous count stays.
    const int count = event.data.value(V::Field::Count).toInt(&ok);
    if (!ok || count < 0) {
        LOG_WARNING() << "Timeline: refused count " << event.data.value(V::Field::Count).toString();
        return;
    }
    if (count == m_NewComms)
        return;
    m_NewComms = count;
    emit newCommsCountChanged();
}

TimelineFilter::TimelineFilter(QObject* parent)
    : QSortFilterProxyModel(parent)
{}

void TimelineFilter::resetFilter(Type type)
{
    // The same type triggers no refiltering.
    if (type == m_Type)
        return;
    m_Type = type;
    invalidateFilter();
}

bool TimelineFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Rows are matched through their entry object, and a row without one is hidden.
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    auto* entry = qobject_cast<TimelineEntry*>(index.data(Timeline::ObjectRole).value<QObject*>());
    if (!entry)
        return false;
    switch (m_Type) {
    case Chat: return entry->type() == TimelineEntry::Chat;
    case Call: return entry->type() == TimelineEntry::Call;
    case VoiceMail: return entry->type() == TimelineEntry::VoiceMail;
    }
    // Reached only if m_Type holds a value outside the three cases.
    return false;
}

} // namespace Models
} // namespace Vyx
