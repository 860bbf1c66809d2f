/*
 * Handles the client side of the search area. It reads directory entries out of the service's
 * maps, starts and cancels directory queries, runs contact synchronisations, and routes service
 * events to the objects waiting on them. startSearch sends a start request, and the reply gives
 * the job its service id and enters it in m_Jobs. From then on handleEvent passes the job its
 * Partial, Done and Error events by object id. Synchronisations follow the same path through
 * m_Syncs. Once the session leaves SignedIn, m_SessionEnded stops new requests for good.
 */
#include "SearchController.h"

#include <limits>

#include <Vyx/Backend/Vocabulary/Search.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Controllers {
namespace Search {

namespace V = Vyx::Backend::Vocabulary::Search;

namespace {

// The synchronisation's fields and the contact's keys they fill.
const QList<QPair<QString, Contacts::Properties::Key>>& syncFields()
{
    // Built once, on the first call; handleEvent copies each field independently, so the order of
    // the entries does not change the result.
    static const QList<QPair<QString, Contacts::Properties::Key>> fields{
        {QStringLiteral("name"), Contacts::Properties::Name},
        {QStringLiteral("sip"), Contacts::Properties::Sip},
        {QStringLiteral("jid"), Contacts::Properties::Jid},
        {QStringLiteral("phone"), Contacts::Properties::Phone},
        {QStringLiteral("mobile"), Contacts::Properties::Mobile},
        {QStringLiteral("email"), Contacts::Properties::Email},
        {QStringLiteral("title"), Contacts::Properties::Title},
        {QStringLiteral("company"), Contacts::Properties::Company},
        {QStringLiteral("location"), Contacts::Properties::Location},
    };
    return fields;
}

} // namespace

// Told apart by length first: a directory sends its entries by the thousand,
// each with a handful of names.
QString ContactSearchResult::*ContactSearchResult::textField(const QString& name)
{
    using R = ContactSearchResult;
    // The case labels must equal the lengths of the V::Field constants they guard; a constant
    // placed under the wrong length would never match, and its field would stay empty.
    switch (name.size()) {
    case 3:
        if (name == V::Field::Uri)
            return &R::m_Uri;
        if (name == V::Field::Jid)
            return &R::m_Jid;
        break;
    case 5:
        if (name == V::Field::Phone)
            return &R::m_Phone;
        break;
    case 8:
        if (name == V::Field::LastName)
            return &R::m_LastName;
        break;
    case 9:
        if (name == V::Field::FirstName)
            return &R::m_FirstName;
        break;
    case 10:
        if (name == V::Field::OrvantaUid)
            return &R::m_OrvantaUid;
        break;
    case 11:
        if (name == V::Field::DisplayName)
            return &R::m_DisplayName;
        break;
    case 16:
        if (name == V::Field::HiraganaLastName)
            return &R::m_HiraganaLastName;
        break;
    case 17:
        if (name == V::Field::HiraganaFirstName)
            return &R::m_HiraganaFirstName;
        break;
    default: break;
    }
    // Names with no matching length or text fall through to here, and read then tries the non-text
    // fields.
    return nullptr;
}

void ContactSearchResult::read(const QVariantMap& map)
{
    // One walk over the entry rather than a lookup per field.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // A non-null member pointer means the name is one of the text fields.
        if (QString ContactSearchResult::*field = textField(it.key())) {
            // Anything that is no text reads as empty.
            if (it.value().type() == QVariant::String)
                this->*field = it.value().toString();
        } else if (it.key() == V::Field::AdditionalData) {
            // QVariant::toMap gives an empty map for a value that is not a map.
            m_AdditionalData = it.value().toMap();
        } else if (it.key() == V::Field::ContactId) {
            // A positive whole number; text, fractions and the rest read as none.
            const int type = it.value().userType();
            // Text, booleans and other types are skipped, so the id stays 0 on a freshly made
            // result.
            if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double) {
                const double number = it.value().toDouble();
                // The range test runs before the cast (&& short-circuits), so an out-of-range
                // double is never converted to int. For example, 42.0 gives 42, while 42.5, 0, -3
                // and 3e9 all give 0.
                m_ContactId = number >= 1 && number <= std::numeric_limits<int>::max() && number == int(number)
                                  ? int(number)
                                  : 0;
            }
        }
    }
}

ContactSearchResult ContactSearchResult::fromVariant(const QVariantMap& map)
{
    ContactSearchResult result;
    result.read(map);
    return result;
}

void ContactSearchResult::appendFromVariant(QList<ContactSearchResult>& list, const QVariantMap& map)
{
    // Appends an empty entry and fills it through last(), so the entry is built in its place in
    // the list.
    list.append(ContactSearchResult());
    list.last().read(map);
}

SearchJob::SearchJob(int type, QObject* parent)
    : QObject(parent)
    , m_Type(type)
{}

ContactSyncResult::ContactSyncResult(Contacts::IContact* contact, QObject* parent)
    : QObject(parent)
    , m_Contact(contact)
{}

SearchController::SearchController(const Configuration::Config* config, QObject* parent)
    : Backend::AreaController(V::Area, parent)
    , m_Config(config)
{
    // The registered names must match the spelling in the signals' signatures, so that results can
    // pass through queued connections and QVariant.
    qRegisterMetaType<ContactSearchResult>("Vyx::Controllers::Search::ContactSearchResult");
    qRegisterMetaType<QList<ContactSearchResult>>("QList<Vyx::Controllers::Search::ContactSearchResult>");
    // With any other parent, the controller never sees the session end, and m_SessionEnded stays
    // false.
    if (auto* session = qobject_cast<Sessions::SessionManagerBase*>(parent))
        connect(session, &Sessions::SessionManagerBase::stateChange, this,
                [this](Sessions::SessionManagerBase*, Sessions::SessionManagerBase::State state) {
                    onSessionState(int(state));
                });
}

void SearchController::onSessionState(int state)
{
    // SignedIn is the only open state. The first other state ends the session, and because the
    // flag is never reset, later state changes are ignored.
    if (state == Sessions::SessionManagerBase::SignedIn || m_SessionEnded)
        return;
    m_SessionEnded = true;
    // With the checks gone, every isSearch* call returns false, so startSearch refuses;
    // typesChanged at the end tells listeners.
    m_Checks.clear();
    // Only jobs that already have an id are in m_Jobs; no cancel is sent for them, because the
    // service dropped them.
    const QList<QPointer<SearchJob>> running = m_Jobs.values();
    m_Jobs.clear();
    for (const QPointer<SearchJob>& job : running) {
        // The QPointer is null for a job that has already been deleted.
        if (!job)
            continue;
        job->m_Cancelled = true;
        job->deleteLater();
    }
    emit typesChanged();
}

SearchController::~SearchController() = default;

bool SearchController::check(int type, int which) const
{
    // value() returns an empty list for an unknown type, so every check reads false until a Types
    // event names the type.
    const QList<bool> checks = m_Checks.value(type);
    return which < checks.size() && checks.at(which);
}

SearchJob* SearchController::startSearch(int type, const ContactSearchData& data)
{
    // Also null for a type that no Types event has enabled.
    if (!channel() || m_SessionEnded || !isSearchEnabled(type))
        return nullptr;
    // Parented to the controller, so a job that is never finished is deleted along with it.
    auto* job = new SearchJob(type, this);
    // The reply can arrive after the job is gone (finishJob, or the session's end followed by
    // deleteLater), so the callback works only through this guard.
    QPointer<SearchJob> guard(job);
    const quint64 id = request(V::Verb::Start, QString(), {{V::Field::Type, type}, {V::Field::Text, data.text}},
                               [this, guard](const Backend::Reply& reply) {
                                   if (!guard)
                                       return;
                                   // m_Id is still empty here, so finishJob removes nothing from
                                   // m_Jobs and only schedules the deletion.
                                   if (!reply.success) {
                                       LOG_WARNING() << "Search: the query was refused: " << reply.error;
                                       if (!guard->m_Cancelled)
                                           emit guard->searchError(0, reply.error);
                                       finishJob(guard);
                                       return;
                                   }
                                   guard->m_Id = reply.data.value(V::Field::Job).toString();
                                   // cancelSearch returned early because the job had no id, so the
                                   // cancel request is sent here, now that the id is known.
                                   if (guard->m_Cancelled) {
                                       // Cancelled before the service named it.
                                       if (!m_SessionEnded)
                                           request(V::Verb::Cancel, guard->m_Id);
                                       finishJob(guard);
                                       return;
                                   }
                                   // Events for this id that arrive before this line are dropped,
                                   // because handleEvent looks the job up in m_Jobs.
                                   m_Jobs.insert(guard->m_Id, guard);
                               });
    // An id of 0 means the request was not sent; nobody else holds the job yet, so it is deleted
    // at once.
    if (id == 0) {
        delete job;
        return nullptr;
    }
    return job;
}

void SearchController::cancelSearch(SearchJob* job)
{
    // A second cancel does nothing.
    if (!job || job->m_Cancelled)
        return;
    job->m_Cancelled = true;
    // The job stays alive until the start reply arrives, and that reply sends the cancel and
    // finishes it.
    if (job->m_Id.isEmpty())
        return; // the reply sends the cancel
    // After the session ended, the service has already dropped the job, so only the local cleanup
    // runs.
    if (!m_SessionEnded)
        request(V::Verb::Cancel, job->m_Id);
    finishJob(job);
}

void SearchController::finishJob(SearchJob* job)
{
    if (!job)
        return;
    if (!job->m_Id.isEmpty())
        m_Jobs.remove(job->m_Id);
    // Deferred, so that handleEvent can still read the job and emit on it after calling finishJob.
    job->deleteLater();
}

ContactSyncResult* SearchController::syncContact(Contacts::IContact* contact, const QStringList& keys)
{
    if (!contact || !channel() || m_SessionEnded)
        return nullptr;
    // Parented to the controller; the caller may delete it earlier.
    auto* result = new ContactSyncResult(contact, this);
    QPointer<ContactSyncResult> guard(result);
    const QVariantMap who{{QStringLiteral("name"), contact->getName()},
                          {QStringLiteral("sip"), contact->getProperty(Contacts::Properties::Sip).toString()},
                          {QStringLiteral("jid"), contact->getJid()},
                          {QStringLiteral("email"), contact->getProperty(Contacts::Properties::Email).toString()}};
    request(V::Verb::Sync, QString(), {{V::Field::Contact, who}, {V::Field::Keys, keys}},
            [this, guard](const Backend::Reply& reply) {
                if (!guard)
                    return;
                // A refused request never enters m_Syncs and reports code 0.
                if (!reply.success) {
                    guard->m_Finished = true;
                    emit guard->syncError(0, reply.error);
                    return;
                }
                guard->m_Id = reply.data.value(V::Field::Job).toString();
                // From here on, SyncDone and SyncError events with this id reach the result.
                m_Syncs.insert(guard->m_Id, guard);
            });
    return result;
}

void SearchController::handleEvent(const Backend::Event& event)
{
    const QVariantMap& data = event.data;
    // Replaces every check. Keys are type numbers written as text, and each key's list follows the
    // indices of check() (0 allowed, 1 enabled, 2 available, 3 ready). A check missing from a
    // type's map reads as false, so a type listed only with allowed true gives [true, false,
    // false, false].
    if (event.kind == V::Event::Types) {
        m_Checks.clear();
        const QVariantMap types = data.value(V::Field::Types).toMap();
        for (auto it = types.cbegin(); it != types.cend(); ++it) {
            bool isNumber = false;
            const int type = it.key().toInt(&isNumber);
            // Keys that are not numbers are skipped.
            if (!isNumber)
                continue;
            const QVariantMap checks = it.value().toMap();
            m_Checks.insert(type, {checks.value(V::Field::Allowed).toBool(), checks.value(V::Field::Enabled).toBool(),
                                   checks.value(V::Field::Available).toBool(), checks.value(V::Field::Ready).toBool()});
        }
        emit typesChanged();
        return;
    }
    if (event.kind == V::Event::SyncDone || event.kind == V::Event::SyncError) {
        // take() removes the entry, so a second event for the same id finds nothing.
        const QPointer<ContactSyncResult> result = m_Syncs.take(event.objectId);
        if (!result)
            return;
        result->m_Finished = true;
        if (event.kind == V::Event::SyncError) {
            emit result->syncError(data.value(V::Field::Code).toInt(), data.value(V::Field::Text).toString());
            return;
        }
        const QVariantMap properties = data.value(V::Field::Properties).toMap();
        for (const auto& field : syncFields()) {
            const QVariant value = properties.value(field.first);
            // Empty or non-text values leave the property unset rather than clearing it.
            if (value.type() == QVariant::String && !value.toString().isEmpty())
                result->m_Properties.insert(field.second, value);
        }
        result->m_Multiple = data.value(V::Field::Multiple).toBool();
        emit result->syncDone();
        return;
    }
    // A job's events; those of a cancelled or unknown job are dropped.
    const QPointer<SearchJob> job = m_Jobs.value(event.objectId);
    if (!job || job->m_Cancelled)
        return;
    // For batches A and B followed by Done: A is held and nothing is emitted; B emits A and is
    // held; Done emits searchDone(B). With no batch at all, searchDone carries an empty list.
    if (event.kind == V::Event::Partial) {
        // Each batch is held until the next one comes: the last one goes
        // out with searchDone.
        if (data.contains(V::Field::Total))
            m_ResultCounts.insert(job->m_Type, data.value(V::Field::Total).toInt());
        QList<ContactSearchResult> results;
        const QVariantList list = data.value(V::Field::Results).toList();
        results.reserve(list.size());
        for (const QVariant& each : list)
            ContactSearchResult::appendFromVariant(results, each.toMap());
        const bool hadHeld = job->m_HasHeld;
        // Copied before m_Held is replaced by the new batch.
        const QList<ContactSearchResult> previous = job->m_Held;
        job->m_Held = results;
        job->m_HasHeld = true;
        if (hadHeld)
            emit job->partialResult(previous);
    } else if (event.kind == V::Event::Done) {
        if (data.contains(V::Field::Count))
            m_ResultCounts.insert(job->m_Type, data.value(V::Field::Count).toInt());
        const QList<ContactSearchResult> last = job->m_Held;
        job->m_Held.clear();
        // Removed from m_Jobs first so that no later event reaches the job; the deletion is
        // deferred, so m_Type and the emits below stay valid.
        finishJob(job);
        const int type = job->m_Type;
        emit job->searchDone(last);
        emit queryAnswered(type);
    } else if (event.kind == V::Event::Error) {
        // The same order as for Done: the job is removed before its signals are emitted.
        finishJob(job);
        const int type = job->m_Type;
        const int code = data.value(V::Field::Code).toInt();
        emit job->searchError(code, data.value(V::Field::Text).toString());
        emit queryFailed(type, code);
    } else {
        LOG_WARNING() << "Search: unknown event \"" << event.kind << "\"; dropped";
    }
}

} // namespace Search
} // namespace Controllers
} // namespace Vyx
