/*
 * Runs each directory search on a QThread of its own and reports the outcome back on this object's
 * thread. search() numbers the query and gives the worker copies of the configuration and text,
 * plus a shared cancel flag and a shared Outcome, all recorded in m_Running. When the thread
 * finishes, finish() removes the record, reads the Outcome and emits answered or failed, then
 * ended. cancel() only raises the flag; the destructor raises every flag and waits a bounded time
 * for each thread.
 */
#include "LdapDirectory.h"

#include <QThread>

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Ldap {

namespace {

// How long the directory's end waits for a cancelled query's thread.
constexpr unsigned long StopWaitMs = 2000;

} // namespace

LdapDirectory::LdapDirectory(const LdapConfig& config, QObject* parent)
    : QObject(parent)
    , m_Config(config)
{}

LdapDirectory::~LdapDirectory()
{
    // The directory keeps no record of these queries from here on; the copy holds their threads
    // and flags for the loops below.
    const QHash<int, Running> running = m_Running;
    m_Running.clear();
    // All flags are raised before any wait, so every worker is already stopping while the first is
    // waited for.
    for (const Running& each : running)
        each.cancelled->store(true);
    for (const Running& each : running) {
        QThread* thread = each.thread;
        // Up to StopWaitMs for each thread in turn; a thread that ended in time is deleted at
        // once.
        if (thread->wait(StopWaitMs)) {
            delete thread;
            continue;
        }
        // Held in a call of the library that ends at the time limit: the
        // thread keeps only its own copies and goes once it has ended.
        LOG_WARNING() << "Corporate directory: a query still ends on its thread";
        // The thread object then deletes itself once its run ends; the isFinished check covers a
        // thread that ended after the wait but before this connect.
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->isFinished())
            delete thread;
    }
}

int LdapDirectory::search(const QString& text)
{
    // Numbers start at 1 and count up with each search.
    const int query = ++m_Next;
    Running running;
    running.cancelled = std::make_shared<std::atomic<bool>>(false);
    running.outcome = std::make_shared<LdapQuery::Outcome>();
    const LdapConfig config = m_Config;
    const auto cancelled = running.cancelled;
    const auto outcome = running.outcome;
    running.thread
        = QThread::create([config, text, cancelled, outcome] { *outcome = LdapQuery::run(config, text, *cancelled); });
    running.thread->setObjectName(QStringLiteral("ldap-query-%1").arg(query));
    // Told on this object's thread once the worker has ended.
    connect(running.thread, &QThread::finished, this, [this, query] { finish(query); });
    // Recorded before start(), so the entry is there whenever finish() looks for it.
    m_Running.insert(query, running);
    running.thread->start();
    return query;
}

void LdapDirectory::cancel(int query)
{
    const auto it = m_Running.find(query);
    if (it == m_Running.end())
        return;
    // Only the flag is raised: the worker notices it within LdapQuery::PollMs while waiting, and
    // finish() still runs, removes the entry and emits just ended.
    it->cancelled->store(true);
}

void LdapDirectory::finish(int query)
{
    const auto it = m_Running.find(query);
    if (it == m_Running.end())
        return;
    const Running running = it.value();
    m_Running.erase(it);
    // Deferred delete, as this runs from the thread's own finished signal.
    running.thread->deleteLater();
    const LdapQuery::Outcome& outcome = *running.outcome;
    for (const QString& warning : outcome.warnings)
        LOG_WARNING() << "Corporate directory: " << warning;
    // A query that ended before any bind keeps the last known state; a missing password counts as
    // a refusal.
    if (outcome.bindKnown)
        m_Authenticated = outcome.bindAccepted;
    // The flag is checked too, so a query cancelled after its answer arrived still ends with ended
    // alone.
    if (running.cancelled->load() || outcome.status == LdapQuery::Status::Cancelled) {
        emit ended(query);
        return;
    }
    switch (outcome.status) {
    case LdapQuery::Status::Answered:
        LOG_INFO() << "Corporate directory: " << outcome.results.size() << " entries for the filter "
                   << QString::fromUtf8(outcome.filter).left(300) << (outcome.truncated ? " (cut at the limit)" : "");
        emit answered(query, outcome.results, outcome.truncated);
        break;
    case LdapQuery::Status::NothingToFind: emit answered(query, QVariantList(), false); break;
    case LdapQuery::Status::BindRefused:
        LOG_WARNING() << "Corporate directory: " << outcome.error;
        emit failed(query, true, outcome.error);
        break;
    // Failed and TimedOut land here, reported as not refused.
    default:
        LOG_WARNING() << "Corporate directory: " << outcome.error;
        emit failed(query, false, outcome.error);
        break;
    }
    emit ended(query);
}

} // namespace Ldap
} // namespace Vyx
