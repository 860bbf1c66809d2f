/*
 * Answers directory searches over four directory types, each with availability flags, a delay, a
 * batch size and a result cap read from the demo data. A start creates a job with a fresh id, kept
 * in m_Jobs, and replies with that id at once; matches are collected (for type 2 after the
 * generated directory is complete) and then handed out through scheduled steps as partial events
 * of at most one batch each, followed by done. Every scheduled step is posted against the job's
 * own context object, which dropJob() cancels in the scheduler, so a cancel or a finished session
 * stops a job between steps. sync looks a contact up in type 7's entries and answers with its
 * properties, and the failNext calls script one-shot error events.
 */
#include "SearchArea.h"

#include <Vyx/Backend/Vocabulary/Search.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <Hyl/Core/Logging/Log.h>

#include <QObject>

namespace Vyx {
namespace Service {

namespace SearchWords = Vyx::Backend::Vocabulary::Search;

namespace {

// The directory types a start accepts; the constructor makes a Setting for each.
const QList<int> Types{1, 2, 6, 7};
// The corporate directory (LDAP).
constexpr int DirectoryType = 7;
// Key of a demo directory entry listing the directories it belongs to; entries() filters on it and
// strips it from results.
const QString Directories = QStringLiteral("directories");

QString fold(const QString& text)
{
    // Case folding rather than lowercasing, so queries and values compare the same way for every
    // letter.
    return text.toCaseFolded();
}

// The digits of a text written as a telephone number (digits and the signs
// people write in one: "+", blanks, "-", ".", "/", "(" and ")"); empty for
// any other text and for one without a digit.
QString numberDigits(const QString& text)
{
    // Worked: "+49 (30) 12-3" gives "4930123"; "Anna" gives empty at its first letter, as does "-"
    // for lack of a digit.
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
        else if (!QStringLiteral("+ -./()").contains(c))
            return QString();
    }
    return digits;
}

// The digits of an entry's number, whatever else it holds.
QString digitsOf(const QString& number)
{
    // Unlike numberDigits(), any other character is skipped, so "+49 30/123 x4" gives "49301234".
    QString digits;
    for (const QChar c : number)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

// A person of the demo directory as a result.
QVariantMap resultOf(const Contact& contact)
{
    // The name splits at its first blank: "Ana Maria Costa" gives first name "Ana" and last name
    // "Maria Costa"; a name without a blank is all first name.
    const int blank = contact.name.indexOf(QLatin1Char(' '));
    QVariantMap additional{{QStringLiteral("emailAddress"), contact.email},
                           {QStringLiteral("title"), contact.title},
                           {QStringLiteral("company"), contact.company},
                           {QStringLiteral("location"), contact.location},
                           {QStringLiteral("mobile"), contact.mobile}};
    return {{SearchWords::Field::DisplayName, contact.name},
            {SearchWords::Field::FirstName, blank < 0 ? contact.name : contact.name.left(blank)},
            {SearchWords::Field::LastName, blank < 0 ? QString() : contact.name.mid(blank + 1)},
            {SearchWords::Field::Uri, contact.sip},
            {SearchWords::Field::Jid, contact.jid},
            {SearchWords::Field::Phone, contact.phone},
            {SearchWords::Field::ContactId, contact.id},
            {SearchWords::Field::AdditionalData, additional}};
}

} // namespace

SearchArea::SearchArea(Service* service)
    : AreaHandler(service)
{
    // Every flag a type's settings leave out defaults to true, so a type is searchable unless the
    // data says otherwise.
    const QVariantMap search = service->data().search;
    const int maxResults = search.value(QStringLiteral("maxResults")).toInt();
    const QVariantMap types = search.value(QStringLiteral("types")).toMap();
    for (int type : Types) {
        const QVariantMap values = types.value(QString::number(type)).toMap();
        Setting& each = m_Settings[type];
        each.allowed = values.value(SearchWords::Field::Allowed, true).toBool();
        each.enabled = values.value(SearchWords::Field::Enabled, true).toBool();
        each.available = values.value(SearchWords::Field::Available, true).toBool();
        each.ready = values.value(SearchWords::Field::Ready, true).toBool();
        // A negative delay becomes 0 and a batch below 1 becomes 1, so sendBatch() always
        // advances.
        each.delayMs = qMax(0, values.value(QStringLiteral("delayMs"), 0).toInt());
        each.batch = qMax(1, values.value(QStringLiteral("batch"), 50).toInt());
        // Type 2 gets 0, which collect() reads as no cap; the other types share the search-wide
        // maximum.
        each.maxResults = type == 2 ? 0 : maxResults;
    }
}

SearchArea::~SearchArea() = default;

QString SearchArea::area() const
{
    return SearchWords::Area;
}

SearchArea* SearchArea::of(Service* service)
{
    return service ? dynamic_cast<SearchArea*>(service->handler(SearchWords::Area)) : nullptr;
}

SearchArea::Setting& SearchArea::setting(int type)
{
    // Indexing adds a default Setting for a type not yet present.
    return m_Settings[type];
}

void SearchArea::failNext(int type, int code, const QString& text)
{
    Setting& each = setting(type);
    // Consumed by the next start of this type that passes the credential check, which then fails
    // with this code and text.
    each.failNext = true;
    each.failCode = code;
    each.failText = text;
}

void SearchArea::setAvailable(int type, bool available)
{
    setting(type).available = available;
    // Every open session is told the new flags, not only the ones of one account.
    sendTypes();
    service()->notifyWorldChanged();
}

void SearchArea::setEnabled(int type, bool enabled)
{
    setting(type).enabled = enabled;
    sendTypes();
    service()->notifyWorldChanged();
}

void SearchArea::failNextSync(int code, const QString& text)
{
    // One-shot: the next sync gets a sync-error event and the flag is cleared.
    m_FailNextSync = true;
    m_SyncFailCode = code;
    m_SyncFailText = text;
}

QVariantMap SearchArea::typesData() const
{
    QVariantMap types;
    // Keyed by the type number as text, e.g. "7", matching the keys the constructor read.
    for (auto it = m_Settings.cbegin(); it != m_Settings.cend(); ++it)
        types.insert(QString::number(it.key()), QVariantMap{{SearchWords::Field::Allowed, it->allowed},
                                                            {SearchWords::Field::Enabled, it->enabled},
                                                            {SearchWords::Field::Available, it->available},
                                                            {SearchWords::Field::Ready, it->ready}});
    return {{SearchWords::Field::Types, types}};
}

void SearchArea::sendTypes()
{
    for (Connection* connection : service()->openConnections())
        connection->send(Backend::Event{SearchWords::Area, SearchWords::Event::Types, QString(), typesData()});
}

void SearchArea::sessionOpened(Connection* connection)
{
    // Each new session learns at once which directory types it may search.
    connection->send(Backend::Event{SearchWords::Area, SearchWords::Event::Types, QString(), typesData()});
}

QVariantList SearchArea::generateDirectory(int count, quint32 seed)
{
    QVariantList list;
    list.reserve(count);
    // The same seed always gives the same list.
    quint32 state = seed;
    generateMore(list, state, count);
    return list;
}

void SearchArea::generateMore(QVariantList& list, quint32& state, int count)
{
    static const QStringList first{
        QStringLiteral("Anna"),  QStringLiteral("Ben"),   QStringLiteral("Clara"), QStringLiteral("David"),
        QStringLiteral("Elena"), QStringLiteral("Felix"), QStringLiteral("Greta"), QStringLiteral("Hugo"),
        QStringLiteral("Ines"),  QStringLiteral("Jonas"), QStringLiteral("Karin"), QStringLiteral("Lukas"),
        QStringLiteral("Maria"), QStringLiteral("Nils"),  QStringLiteral("Olga"),  QStringLiteral("Paul"),
        QStringLiteral("Quinn"), QStringLiteral("Rosa"),  QStringLiteral("Sven"),  QStringLiteral("Tara")};
    static const QStringList last{
        QStringLiteral("Adler"),   QStringLiteral("Berger"), QStringLiteral("Costa"),  QStringLiteral("Dietz"),
        QStringLiteral("Engel"),   QStringLiteral("Fuchs"),  QStringLiteral("Gomez"),  QStringLiteral("Hansen"),
        QStringLiteral("Ivanova"), QStringLiteral("Jansen"), QStringLiteral("Keller"), QStringLiteral("Lange"),
        QStringLiteral("Moreau"),  QStringLiteral("Novak"),  QStringLiteral("Ortega"), QStringLiteral("Petrov"),
        QStringLiteral("Quast"),   QStringLiteral("Rossi"),  QStringLiteral("Schulz"), QStringLiteral("Tanaka")};
    static const QStringList departments{QStringLiteral("Sales"), QStringLiteral("Engineering"),
                                         QStringLiteral("Support"), QStringLiteral("Finance"),
                                         QStringLiteral("Marketing")};
    static const QStringList cities{QStringLiteral("Berlin"), QStringLiteral("Lisbon"), QStringLiteral("Oslo"),
                                    QStringLiteral("Madrid"), QStringLiteral("Vienna")};
    // Each draw advances the state one linear congruential step and reduces the bits above the
    // lowest eight into the range; the four draws per entry (first name, last name, department,
    // city) always come in this order.
    auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(range));
    };
    // Numbering continues from the current size, so several calls build the same list one call of
    // the total count would.
    const int end = list.size() + count;
    for (int i = list.size(); i < end; ++i) {
        const QString firstName = first.at(next(first.size()));
        const QString lastName = last.at(next(last.size()));
        // Worked: the entry at index 41 gets "00042", so with Anna Adler the user is
        // "anna.adler00042" and the phone "+1 555 200042".
        const QString number = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        const QString user = QStringLiteral("%1.%2%3").arg(firstName.toLower(), lastName.toLower(), number);
        list.append(QVariantMap{{SearchWords::Field::DisplayName, QStringLiteral("%1 %2").arg(firstName, lastName)},
                                {SearchWords::Field::FirstName, firstName},
                                {SearchWords::Field::LastName, lastName},
                                {SearchWords::Field::Uri, QStringLiteral("sip:%1@directory.demo.tavo").arg(user)},
                                {SearchWords::Field::Jid, QStringLiteral("%1@directory.demo.tavo").arg(user)},
                                {SearchWords::Field::Phone, QStringLiteral("+1 555 2%1").arg(number)},
                                {SearchWords::Field::AdditionalData,
                                 QVariantMap{{QStringLiteral("department"), departments.at(next(departments.size()))},
                                             {QStringLiteral("city"), cities.at(next(cities.size()))},
                                             {QStringLiteral("extension"), number}}}});
    }
}

bool SearchArea::generateSlice() const
{
    // The list and the generator state persist across calls, so each call adds at most one slice
    // where the last one stopped.
    const int count = qMin(GeneratedSlice, GeneratedSize - m_Generated.size());
    if (count > 0) {
        if (m_Generated.isEmpty())
            m_Generated.reserve(GeneratedSize);
        generateMore(m_Generated, m_GeneratedState, count);
    }
    // True once the generated directory has its full size; from then on calls add nothing.
    return m_Generated.size() >= GeneratedSize;
}

QVariantList SearchArea::entries(int type, const QString& account) const
{
    const DemoData& data = service()->data();
    QVariantList list;
    if (type == 2) {
        // Completes the generated directory in one go if start() has not done it slice by slice
        // already.
        while (!generateSlice()) {}
        return m_Generated;
    }
    if (type == 6)
        return data.addressBooks.value(account.toLower()).toList();
    if (type != 1 && type != 7)
        return list;
    // Types 1 and 7 both hold the demo contacts that have a SIP address or a phone number, plus
    // the directory entries tagged with this name.
    const QString name = type == 1 ? QStringLiteral("telephony") : QStringLiteral("corporate");
    if (type == 1 || type == 7)
        for (const Contact& contact : data.contacts)
            if (!contact.sip.isEmpty() || !contact.phone.isEmpty())
                list.append(resultOf(contact));
    for (const QVariant& each : data.searchDirectory) {
        QVariantMap entry = each.toMap();
        if (!entry.value(Directories).toStringList().contains(name))
            continue;
        entry.remove(Directories);
        list.append(entry);
    }
    return list;
}

QString SearchArea::foldedQuery(const QString& text)
{
    // Worked: "  Ann** " loses its blanks and trailing asterisks and folds to "ann"; "*" alone
    // folds to empty, which matches everything.
    QString query = text.trimmed();
    while (query.endsWith(QLatin1Char('*')))
        query.chop(1);
    return fold(query.trimmed());
}

bool SearchArea::matches(const QVariantMap& entry, const QString& text)
{
    return matchesFolded(entry, foldedQuery(text));
}

bool SearchArea::matchesFolded(const QVariantMap& entry, const QString& query)
{
    // An empty query matches every entry.
    if (query.isEmpty())
        return true;
    // Only prefixes count: "ann" finds "Anna" but not "Joanna".
    const auto starts = [&query](const QString& value) { return fold(value).startsWith(query); };
    const QString displayName = entry.value(SearchWords::Field::DisplayName).toString();
    if (starts(displayName) || starts(entry.value(SearchWords::Field::FirstName).toString())
        || starts(entry.value(SearchWords::Field::LastName).toString())
        || starts(entry.value(SearchWords::Field::Jid).toString()))
        return true;
    QString uri = entry.value(SearchWords::Field::Uri).toString();
    // A query need not repeat the scheme: "anna" finds "sip:anna@…".
    if (uri.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive))
        uri = uri.mid(4);
    if (starts(uri))
        return true;
    // Each word of the display name counts, so "cos" finds "Ana Maria Costa".
    for (const QString& word : displayName.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (starts(word))
            return true;
    // A number finds the entries whose telephone or mobile number begins
    // with its digits, however either is written.
    const QString digits = numberDigits(query);
    // Worked: the query "+49 (30)" gives "4930" and finds a phone "+49 30 1234"; a query with any
    // letter in it gives no digits and skips this step.
    if (!digits.isEmpty()) {
        const QString mobile
            = entry.value(SearchWords::Field::AdditionalData).toMap().value(QStringLiteral("mobile")).toString();
        for (const QString& number : {entry.value(SearchWords::Field::Phone).toString(), mobile})
            if (digitsOf(number).startsWith(digits))
                return true;
    }
    return false;
}

SearchArea::Job* SearchArea::newJob(Connection* from)
{
    // The job is shared between the map and the steps that look it up by id; the raw pointer
    // returned stays valid only while the job is in m_Jobs.
    auto job = std::make_shared<Job>();
    job->id = service()->world().newId(QStringLiteral("search"));
    job->connection = from;
    job->context = std::make_unique<QObject>();
    // A session that ends takes its jobs with it: nothing of them stays
    // queued, however long their directory would have taken.
    const QString id = job->id;
    // The connection is tied to the job's context, so once that context goes, a later finished
    // signal no longer reaches this job.
    QObject::connect(from, &Backend::Session::finished, job->context.get(), [this, id] { dropJob(id, true); });
    m_Jobs.insert(job->id, job);
    return job.get();
}

void SearchArea::dropJob(const QString& id, bool later)
{
    // Taking from the map makes a second drop of the same id a no-op.
    const std::shared_ptr<Job> job = m_Jobs.take(id);
    if (!job)
        return;
    service()->scheduler()->cancel(job->context.get());
    // Dropped from a signal of its own context: the context goes once the
    // signal has been delivered.
    if (later)
        job->context.release()->deleteLater();
    service()->notifyWorldChanged();
}

Backend::Reply SearchArea::handle(Connection* from, const Backend::Request& request)
{
    if (request.verb == SearchWords::Verb::Start)
        return start(from, request);
    if (request.verb == SearchWords::Verb::Cancel)
        return cancel(from, request);
    if (request.verb == SearchWords::Verb::Sync)
        return sync(from, request);
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
}

Backend::Reply SearchArea::start(Connection* from, const Backend::Request& request)
{
    bool isNumber = false;
    // A type that is not a number, or not one of Types, is refused before any job is made.
    const int type = request.arguments.value(SearchWords::Field::Type).toInt(&isNumber);
    if (!isNumber || !Types.contains(type))
        return error(request, QStringLiteral("no directory of type %1")
                                  .arg(request.arguments.value(SearchWords::Field::Type).toString()));
    const Setting& each = setting(type);
    // Every one of the four flags must hold, so setAvailable() or setEnabled() with false blocks
    // new searches of that type.
    if (!each.allowed || !each.enabled || !each.available || !each.ready)
        return error(request, QStringLiteral("the directory of type %1 cannot be searched now").arg(type));
    const QString text = request.arguments.value(SearchWords::Field::Text).toString();
    // Kept per type as the last query asked, whatever happens to the job.
    setting(type).lastQuery = text;
    Job* job = newJob(from);
    job->batch = each.batch;
    const QString id = job->id;
    // The corporate directory checks the credentials the session brought.
    const Account* account = type == DirectoryType ? service()->dataAccount(from->accountName()) : nullptr;
    // Checked before the scripted failure, so a credential mismatch leaves failNext armed; the
    // user name is trimmed, the password compared exactly.
    if (account && !account->directory.isEmpty()
        && (from->signIn().directoryUser.trimmed() != account->directory.value(QStringLiteral("user")).toString()
            || from->signIn().directoryPassword != account->directory.value(QStringLiteral("password")).toString())) {
        const QVariantMap failure{{SearchWords::Field::Code, 401},
                                  {SearchWords::Field::Text, QStringLiteral("The directory refused the credentials")}};
        service()->scheduler()->post(each.delayMs, job->context.get(), [this, id, failure] {
            deliver(id, SearchWords::Event::Error, failure);
            m_Jobs.remove(id);
        });
        // The request itself succeeds with the job id; the refusal arrives later as an error event
        // with code 401.
        return ok(request, {{SearchWords::Field::Job, id}});
    }
    if (each.failNext) {
        Setting& changed = setting(type);
        changed.failNext = false;
        const QVariantMap failure{{SearchWords::Field::Code, changed.failCode},
                                  {SearchWords::Field::Text, changed.failText}};
        service()->scheduler()->post(each.delayMs, job->context.get(), [this, id, failure] {
            deliver(id, SearchWords::Event::Error, failure);
            m_Jobs.remove(id);
        });
        return ok(request, {{SearchWords::Field::Job, id}});
    }
    if (type == 2 && m_Generated.size() < GeneratedSize) {
        // The whole directory is made first, a slice per step: the service
        // runs in the program's event loop, where one step for all of it
        // would hold the window for a frame or more.
        const QString account = from->accountName();
        service()->scheduler()->post(0, job->context.get(),
                                     [this, id, type, text, account] { generateAndCollect(id, type, text, account); });
        return ok(request, {{SearchWords::Field::Job, id}});
    }
    // The results still wait delayMs in collect() before the first batch goes out.
    collect(*job, type, text, from->accountName());
    return ok(request, {{SearchWords::Field::Job, id}});
}

void SearchArea::generateAndCollect(const QString& id, int type, const QString& text, const QString& account)
{
    // A job cancelled or whose session ended between slices is gone, and generation for it stops.
    const std::shared_ptr<Job> job = m_Jobs.value(id);
    if (!job)
        return;
    if (!generateSlice()) {
        service()->scheduler()->post(0, job->context.get(),
                                     [this, id, type, text, account] { generateAndCollect(id, type, text, account); });
        return;
    }
    collect(*job, type, text, account);
}

void SearchArea::collect(Job& job, int type, const QString& text, const QString& account)
{
    const Setting& each = setting(type);
    const QString id = job.id;
    const QVariantList all = entries(type, account);
    const QString query = foldedQuery(text);
    // An empty folded query takes every entry, so the full count and the shared list serve as they
    // are.
    if (query.isEmpty()) {
        // Every entry: the list is shared, not walked (the whole directory
        // is asked for in one pass of the event loop).
        job.total = all.size();
        job.results = each.maxResults <= 0 ? all : all.mid(0, each.maxResults);
    } else {
        for (const QVariant& entry : all) {
            if (!matchesFolded(entry.toMap(), query))
                continue;
            ++job.total;
            // total counts every match while results keep at most maxResults: with a cap of 20 and
            // 35 matches, total is 35 and 20 results are sent.
            if (each.maxResults <= 0 || job.results.size() < each.maxResults)
                job.results.append(entry);
        }
    }
    service()->scheduler()->post(each.delayMs, job.context.get(), [this, id] { sendBatch(id); });
}

void SearchArea::deliver(const QString& id, const QString& kind, const QVariantMap& data)
{
    const std::shared_ptr<Job> job = m_Jobs.value(id);
    // Nothing is sent for a job already gone or to a closed connection.
    if (!job || !job->connection || !job->connection->isOpen())
        return;
    // Handed over at once, inside this scheduled step: a cancel handled
    // after it finds nothing of the job still on its way.
    emit job->connection->delivered(Backend::Event{SearchWords::Area, kind, id, data});
}

void SearchArea::sendBatch(const QString& id)
{
    const std::shared_ptr<Job> job = m_Jobs.value(id);
    if (!job)
        return;
    if (!job->connection || !job->connection->isOpen()) {
        // Dropped without a notice: the world-changed signal only follows a finished or dropped
        // job.
        m_Jobs.remove(id); // signed out: the job ends unseen
        return;
    }
    // Worked: batch 50 and 120 results give partial events of 50, 50 and 20, each in its own step,
    // then done with the total.
    const int size = qMin(job->batch, job->results.size() - job->next);
    // With no results at all, one empty partial still goes out first so the client learns a total
    // of 0.
    if (size > 0 || job->next == 0) {
        deliver(id, SearchWords::Event::Partial,
                {{SearchWords::Field::Results, job->results.mid(job->next, size)},
                 {SearchWords::Field::Total, job->total}});
        job->next += size;
    }
    if (job->next < job->results.size()) {
        service()->scheduler()->post(0, job->context.get(), [this, id] { sendBatch(id); });
        return;
    }
    deliver(id, SearchWords::Event::Done, {{SearchWords::Field::Count, job->total}});
    m_Jobs.remove(id);
    service()->notifyWorldChanged();
}

Backend::Reply SearchArea::cancel(Connection* from, const Backend::Request& request)
{
    const std::shared_ptr<Job> job = m_Jobs.value(request.target);
    // Only the session that started a job may cancel it; an unknown id and a job of another
    // session get the same error.
    if (!job || job->connection != from)
        return error(request, QStringLiteral("no search \"%1\"").arg(request.target));
    dropJob(request.target, false); // nothing more is sent
    return ok(request);
}

Backend::Reply SearchArea::sync(Connection* from, const Backend::Request& request)
{
    const QVariantMap who = request.arguments.value(SearchWords::Field::Contact).toMap();
    const QStringList keys = request.arguments.value(SearchWords::Field::Keys).toStringList();
    Job* job = newJob(from);
    const QString id = job->id;
    // Sync answers after the delay of type 7, whose entries it searches.
    const int delay = setting(7).delayMs;
    if (m_FailNextSync) {
        m_FailNextSync = false;
        const QVariantMap failure{{SearchWords::Field::Code, m_SyncFailCode},
                                  {SearchWords::Field::Text, m_SyncFailText}};
        service()->scheduler()->post(delay, job->context.get(), [this, id, failure] {
            deliver(id, SearchWords::Event::SyncError, failure);
            m_Jobs.remove(id);
        });
        return ok(request, {{SearchWords::Field::Job, id}});
    }
    const auto same
        = [](const QString& a, const QString& b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; };
    QList<QVariantMap> found;
    for (const QVariant& each : entries(7, from->accountName())) {
        const QVariantMap entry = each.toMap();
        const QVariantMap additional = entry.value(SearchWords::Field::AdditionalData).toMap();
        if (same(who.value(QStringLiteral("sip")).toString(), entry.value(SearchWords::Field::Uri).toString())
            || same(who.value(QStringLiteral("jid")).toString(), entry.value(SearchWords::Field::Jid).toString())
            || same(who.value(QStringLiteral("email")).toString(),
                    additional.value(QStringLiteral("emailAddress")).toString())
            || same(who.value(QStringLiteral("name")).toString(),
                    entry.value(SearchWords::Field::DisplayName).toString()))
            found.append(entry);
    }
    QVariantMap properties;
    // Only the first matching entry supplies properties; multiple tells the client whether others
    // matched too.
    if (!found.isEmpty()) {
        const QVariantMap& entry = found.first();
        const QVariantMap additional = entry.value(SearchWords::Field::AdditionalData).toMap();
        const QVariantMap all{{QStringLiteral("name"), entry.value(SearchWords::Field::DisplayName)},
                              {QStringLiteral("sip"), entry.value(SearchWords::Field::Uri)},
                              {QStringLiteral("jid"), entry.value(SearchWords::Field::Jid)},
                              {QStringLiteral("phone"), entry.value(SearchWords::Field::Phone)},
                              {QStringLiteral("mobile"), additional.value(QStringLiteral("mobile"))},
                              {QStringLiteral("email"), additional.value(QStringLiteral("emailAddress"))},
                              {QStringLiteral("title"), additional.value(QStringLiteral("title"))},
                              {QStringLiteral("company"), additional.value(QStringLiteral("company"))},
                              {QStringLiteral("location"), additional.value(QStringLiteral("location"))}};
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            if ((keys.isEmpty() || keys.contains(it.key())) && !it.value().toString().isEmpty())
                properties.insert(it.key(), it.value().toString());
    }
    const QVariantMap answer{{SearchWords::Field::Properties, properties},
                             {SearchWords::Field::Multiple, found.size() > 1}};
    service()->scheduler()->post(delay, job->context.get(), [this, id, answer] {
        deliver(id, SearchWords::Event::SyncDone, answer);
        m_Jobs.remove(id);
    });
    return ok(request, {{SearchWords::Field::Job, id}});
}

} // namespace Service
} // namespace Vyx
