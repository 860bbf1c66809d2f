/*
 * Asks the back end to watch the presence only of contacts that some view shows, and applies the
 * changes that come back. Each added model gets a mirror of its top-level rows, and a row counts
 * when it is on screen, adding a reference in m_Shown. Viewers report visible row ranges; while
 * none is registered, every row counts. References that start or end mark the id changed, and a
 * zero-delay flush turns the net difference against m_Watched into Watch and Unwatch requests.
 * Changed events for watched ids are cached and applied to every matching row's contact.
 */
#include "PresenceOnDemandHandler.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Presence/PresenceData.h>

#include <Hyl/Core/Logging/Log.h>

#include <QAbstractItemModel>
#include <QTimer>

#include <algorithm>

namespace PresenceWords = Vyx::Backend::Vocabulary::Presence;

namespace Vyx {
namespace Presence {

namespace {

QList<int> sorted(const QSet<int>& ids)
{
    // Sorted so that requests list their ids in ascending order, whatever the set's hash order.
    QList<int> list = ids.values();
    std::sort(list.begin(), list.end());
    return list;
}

// The rows of a person (the others never count).
template <typename Rows>
int people(const Rows& rows)
{
    return int(std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.id > 0; }));
}

} // namespace

PresenceOnDemandHandler::PresenceOnDemandHandler(Backend::Channel* channel, QObject* parent)
    : QObject(parent)
    , m_Channel(channel)
{
    if (channel)
        connect(channel, &Backend::Channel::eventReceived, this, &PresenceOnDemandHandler::onEvent);
}

PresenceOnDemandHandler::~PresenceOnDemandHandler() = default;

void PresenceOnDemandHandler::addModel(QAbstractItemModel* model)
{
    // A null model, or one already added, is ignored, so a model is never connected twice.
    if (!model || m_Rows.contains(model))
        return;
    m_Rows.insert(model, {});
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this, model](const QModelIndex& parent, int first, int last) {
                // Only top-level rows are mirrored; child rows under any parent are ignored.
                if (!parent.isValid())
                    insertRows(model, first, last);
            });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, model](const QModelIndex& parent, int first, int last) {
                if (!parent.isValid())
                    removeRows(model, first, last);
            });
    // Resets, layout changes and moves rebuild this model's whole mirror instead of tracking
    // positions.
    connect(model, &QAbstractItemModel::modelReset, this, [this, model] { rereadModel(model); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this, model] { rereadModel(model); });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this, model] { rereadModel(model); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, model](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (topLeft.parent().isValid())
                    return;
                // An edit matters only when it changes which person a row holds. Rows beyond the
                // mirror are skipped, and the first mismatch rereads the whole model.
                const QVector<Row>& rows = m_Rows.value(model);
                for (int row = topLeft.row(); row <= bottomRight.row() && row < rows.size(); ++row)
                    if (rowAt(model, row).id != rows.at(row).id) {
                        rereadModel(model);
                        return;
                    }
            });
    connect(model, &QObject::destroyed, this, [this, model] { forgetRows(model); });
    insertRows(model, 0, model->rowCount() - 1);
}

void PresenceOnDemandHandler::removeModel(QAbstractItemModel* model)
{
    if (!model || !m_Rows.contains(model))
        return;
    // This drops all of the handler's connections from the model, the lambdas above included,
    // before its references are released.
    disconnect(model, nullptr, this, nullptr);
    forgetRows(model);
}

QList<int> PresenceOnDemandHandler::watchedIds() const
{
    return sorted(m_Watched);
}

PresenceOnDemandHandler::Row PresenceOnDemandHandler::rowAt(QAbstractItemModel* model, int row) const
{
    Row out;
    // A row with no contact, or whose contact doesn't fetch presence or lacks a positive server
    // id, keeps id 0 and is never watched.
    auto* contact = qobject_cast<Contacts::IContact*>(model->index(row, 0).data(ContactRole).value<QObject*>());
    if (contact && contact->fetchesPresence() && contact->serverId() > 0) {
        out.id = contact->serverId();
        out.contact = contact;
    }
    return out;
}

void PresenceOnDemandHandler::insertRows(QAbstractItemModel* model, int first, int last)
{
    auto found = m_Rows.find(model);
    // first may equal the mirror's size (rows appended at the end) but not exceed it. An empty
    // model gives last -1 and returns here.
    if (found == m_Rows.end() || first < 0 || last < first || first > found->size())
        return;
    QVector<Row> added;
    added.reserve(last - first + 1);
    for (int row = first; row <= last; ++row)
        added.append(rowAt(model, row));
    // Rows of people are judged by the views' ranges as they are now.
    const int newPeople = people(added);
    // View ranges are reread only when a new row holds a person, so a batch with none skips
    // reading the views.
    if (newPeople > 0)
        refreshViewers();
    for (Row& each : added) {
        each.counted = onScreen(each);
        if (each.counted)
            take(each.id);
        // A person watched already: her presence now.
        const auto known = m_LastChange.constFind(each.id);
        // This applies even to a row outside every view, since the cache is kept per id.
        if (known != m_LastChange.constEnd() && each.contact)
            apply(each.contact, known.value());
    }
    m_People += newPeople;
    // The iterator is looked up again because recount walks m_Rows mutably and apply emits
    // signals.
    found = m_Rows.find(model);
    found->insert(first, added.size(), Row());
    // Example: inserting rows 2 to 4 into a mirror of 5 opens three default slots at 2 and copies
    // the read rows into them, giving 8.
    std::copy(added.begin(), added.end(), found->begin() + first);
}

void PresenceOnDemandHandler::removeRows(QAbstractItemModel* model, int first, int last)
{
    auto found = m_Rows.find(model);
    if (found == m_Rows.end() || first < 0 || last < first || first >= found->size())
        return;
    // last is clamped to the mirror, so a removal past the mirrored rows never indexes beyond it.
    last = std::min(last, int(found->size()) - 1);
    for (int row = first; row <= last; ++row) {
        if (found->at(row).counted)
            release(found->at(row).id);
        // m_People counts the rows of people across all mirrors; flush reads the views only while
        // it is positive.
        m_People -= found->at(row).id > 0 ? 1 : 0;
    }
    found->remove(first, last - first + 1);
}

void PresenceOnDemandHandler::rereadModel(QAbstractItemModel* model)
{
    if (!m_Rows.contains(model))
        return;
    // The rows read anew before the old ones are let go, so that a person
    // on both sides stays watched.
    const QVector<Row> old = m_Rows.value(model);
    // The old people are subtracted first because insertRows adds the fresh count back.
    m_People -= people(old);
    m_Rows[model].clear();
    insertRows(model, 0, model->rowCount() - 1);
    for (const Row& row : old)
        if (row.counted)
            release(row.id);
}

void PresenceOnDemandHandler::forgetRows(QAbstractItemModel* model)
{
    // take removes the mirror while reading it, so a second call for the same model finds nothing
    // to release.
    const QVector<Row> old = m_Rows.take(model);
    m_People -= people(old);
    for (const Row& row : old)
        if (row.counted)
            release(row.id);
}

void PresenceOnDemandHandler::setVisibleRows(QObject* viewer, QAbstractItemModel* shown, int first, int last)
{
    if (!viewer)
        return;
    auto found = m_Viewers.find(viewer);
    if (found == m_Viewers.end()) {
        found = m_Viewers.insert(viewer, Viewer());
        // Each viewer is hooked to its destruction only when first seen, so its range goes away
        // with it.
        connect(viewer, &QObject::destroyed, this, [this, viewer] { removeViewer(viewer); });
    }
    // Switching to another model drops the connections to the former one; reporting the same model
    // keeps them.
    if (found->shown != shown) {
        for (const QMetaObject::Connection& each : qAsConst(found->connections))
            disconnect(each);
        found->connections.clear();
        found->shown = shown;
        if (shown) {
            // The rows under the range change: read again in the next pass.
            const auto changed = [this] {
                m_ViewersDirty = true;
                scheduleFlush();
            };
            found->connections << connect(shown, &QAbstractItemModel::rowsInserted, this, changed)
                               << connect(shown, &QAbstractItemModel::rowsRemoved, this, changed)
                               << connect(shown, &QAbstractItemModel::rowsMoved, this, changed)
                               << connect(shown, &QAbstractItemModel::modelReset, this, changed)
                               << connect(shown, &QAbstractItemModel::layoutChanged, this, changed)
                               << connect(shown, &QAbstractItemModel::dataChanged, this, changed);
        }
    }
    // A negative first becomes 0. last stays as given and is clamped to the row count when read.
    found->first = std::max(first, 0);
    found->last = last;
    m_ViewersDirty = true;
    scheduleFlush();
}

void PresenceOnDemandHandler::removeViewer(QObject* viewer)
{
    auto found = m_Viewers.find(viewer);
    if (found == m_Viewers.end())
        return;
    for (const QMetaObject::Connection& each : qAsConst(found->connections))
        disconnect(each);
    m_Viewers.erase(found);
    // Only the destruction connection to this handler goes here; the model connections were
    // dropped above.
    disconnect(viewer, &QObject::destroyed, this, nullptr);
    m_ViewersDirty = true;
    scheduleFlush();
}

bool PresenceOnDemandHandler::onScreen(const Row& row) const
{
    // With no viewer registered, every row counts as shown, so all people in the models are
    // watched.
    return m_Viewers.isEmpty() || (row.contact && m_OnScreen.contains(row.contact.data()));
}

void PresenceOnDemandHandler::readViewers()
{
    m_OnScreen.clear();
    for (const Viewer& viewer : qAsConst(m_Viewers)) {
        if (!viewer.shown)
            continue;
        // Rows past the model's end are skipped, and any object in the contact role joins the set,
        // person or not.
        const int last = std::min(viewer.last, viewer.shown->rowCount() - 1);
        for (int row = viewer.first; row <= last; ++row)
            if (QObject* contact = viewer.shown->index(row, 0).data(ContactRole).value<QObject*>())
                m_OnScreen.insert(contact);
    }
}

void PresenceOnDemandHandler::refreshViewers()
{
    if (!m_ViewersDirty)
        return;
    m_ViewersDirty = false;
    readViewers();
    recount();
}

void PresenceOnDemandHandler::recount()
{
    // Only rows whose counted flag flips take or release a reference, so repeating a recount
    // changes nothing.
    for (auto model = m_Rows.begin(); model != m_Rows.end(); ++model)
        for (Row& row : *model) {
            const bool counts = onScreen(row);
            if (counts == row.counted)
                continue;
            row.counted = counts;
            if (counts)
                take(row.id);
            else
                release(row.id);
        }
}

void PresenceOnDemandHandler::take(int id)
{
    if (id <= 0)
        return;
    // Example: id 42 shown in two models reaches 2. Only the steps 0 to 1 and 1 to 0 mark it
    // changed, so removing one row sends nothing.
    if (++m_Shown[id] == 1) {
        m_Changed.insert(id);
        scheduleFlush();
    }
}

void PresenceOnDemandHandler::release(int id)
{
    if (id <= 0)
        return;
    auto found = m_Shown.find(id);
    // An id never taken is ignored, so an extra release cannot drive a count below zero.
    if (found == m_Shown.end())
        return;
    if (--found.value() <= 0) {
        m_Shown.erase(found);
        m_Changed.insert(id);
        scheduleFlush();
    }
}

void PresenceOnDemandHandler::scheduleFlush()
{
    // One flush per event-loop pass: later changes in the same pass join the one already pending.
    if (m_FlushPending)
        return;
    m_FlushPending = true;
    QTimer::singleShot(0, this, &PresenceOnDemandHandler::flush);
}

void PresenceOnDemandHandler::flush()
{
    // The views' ranges as they are now, however often they moved since
    // the last pass; only while some row can count (the contact list
    // changes with every slice of a roster, and its rows are not read for
    // nothing: new rows read them first).
    if (m_People > 0)
        refreshViewers();
    m_FlushPending = false;
    QSet<int> watch;
    QSet<int> unwatch;
    // Only the state at flush time matters, so an id taken and released within one pass is neither
    // watched nor unwatched.
    for (int id : qAsConst(m_Changed)) {
        const bool shown = m_Shown.contains(id);
        if (shown && !m_Watched.contains(id))
            watch.insert(id);
        else if (!shown && m_Watched.contains(id))
            unwatch.insert(id);
    }
    m_Changed.clear();
    if (!unwatch.isEmpty()) {
        // Unwatches go before watches, and each dropped id loses its cached change, so a stale
        // state is never applied to a later row.
        m_Watched.subtract(unwatch);
        for (int id : qAsConst(unwatch))
            m_LastChange.remove(id);
        send(PresenceWords::Verb::Unwatch, sorted(unwatch));
    }
    if (!watch.isEmpty()) {
        m_Watched.unite(watch);
        send(PresenceWords::Verb::Watch, sorted(watch));
    }
}

void PresenceOnDemandHandler::send(const QString& verb, const QList<int>& ids)
{
    // The signals fire even without a channel, so listeners see every request.
    if (verb == PresenceWords::Verb::Watch)
        emit watchRequested(ids);
    else
        emit unwatchRequested(ids);
    if (!m_Channel)
        return;
    // Ids go out in slices of at most MaxWatchedIds, the last one shorter. m_Watched already holds
    // the new state, and a refused slice is only logged.
    for (int start = 0; start < ids.size(); start += PresenceWords::MaxWatchedIds) {
        QVariantList chunk;
        const int end = std::min(int(ids.size()), start + PresenceWords::MaxWatchedIds);
        chunk.reserve(end - start);
        for (int i = start; i < end; ++i)
            chunk.append(ids.at(i));
        m_Channel->request(PresenceWords::Area, verb, QString(), {{PresenceWords::Field::Ids, chunk}}, this,
                           [verb](const Backend::Reply& reply) {
                               if (!reply.success)
                                   LOG_WARNING() << "Presence on demand: " << verb << " refused: " << reply.error;
                           });
    }
}

void PresenceOnDemandHandler::onEvent(const Backend::Event& event)
{
    if (event.area != PresenceWords::Area || event.kind != PresenceWords::Event::Changed)
        return;
    bool ok = false;
    const int id = event.objectId.toInt(&ok);
    // Events for ids not in m_Watched are ignored, even when a row holds that id.
    if (!ok || !m_Watched.contains(id))
        return;
    if (!PresenceWords::isValidState(event.data.value(PresenceWords::Field::State).toInt()))
        return;
    // The change is cached before it is applied, so rows inserted later get it through insertRows.
    m_LastChange.insert(id, event.data);
    for (const QVector<Row>& rows : qAsConst(m_Rows))
        for (const Row& row : rows)
            if (row.id == id && row.contact)
                apply(row.contact, event.data);
}

void PresenceOnDemandHandler::apply(Contacts::IContact* contact, const QVariantMap& change)
{
    PresenceData* presence = contact->getPresence();
    // The state goes before the details, in the same order the presence controller uses.
    presence->update(change.value(PresenceWords::Field::State).toInt(),
                     change.value(PresenceWords::Field::Status).toString(),
                     change.value(PresenceWords::Field::Manual).toBool());
    presence->setDetails(change.value(PresenceWords::Field::Location).toString(),
                         change.value(PresenceWords::Field::Date).toLongLong(),
                         change.value(PresenceWords::Field::Devices).toList());
}

} // namespace Presence
} // namespace Vyx
