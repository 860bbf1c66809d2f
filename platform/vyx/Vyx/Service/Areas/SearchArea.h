#pragma once

#include <Vyx/Service/AreaHandler.h>

#include <QHash>
#include <QPointer>
#include <QVariantList>

#include <memory>

class QObject;

namespace Vyx {
namespace Service {

// Area "search": queries against the directories and the contact
// synchronisation (see platform/vyx/README.md, "Directory search").
//
// Types: 1 the telephony directory, 2 the whole directory (generated at
// the first query: GeneratedSize entries from GeneratedSeed), 6 the
// account's local address book, 7 the corporate directory.
//
// Verbs: start {type, text} (reply {job}), cancel <job>, sync {contact,
// keys} (reply {job}). Events: types {types: {<type>: {allowed, enabled,
// available, ready}}} at session opening and at every change; partial
// <job> {results, total}, done <job> {count}, error <job> {code, text},
// sync-done <job> {properties, multiple}, sync-error <job> {code, text};
// all from the scheduler. A cancelled job sends nothing more.
class SearchArea : public AreaHandler
{
public:
    static constexpr int GeneratedSize = 10000;
    static constexpr quint32 GeneratedSeed = 4801u;

    explicit SearchArea(Service* service);
    ~SearchArea() override;
    QString area() const override;
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    void sessionOpened(Connection* connection) override;

    // The area of the service (null when it has none).
    static SearchArea* of(Service* service);

    // Controls of scripts and scenarios, per type: the time until the first
    // batch, the results per batch, the next query's failure, whether the
    // directory is reachable (told to every open session).
    void setDelay(int type, int ms) { setting(type).delayMs = qMax(0, ms); }
    void setBatch(int type, int size) { setting(type).batch = qMax(1, size); }
    void failNext(int type, int code, const QString& text);
    void setAvailable(int type, bool available);
    // Switches the type on or off (told to every open session).
    void setEnabled(int type, bool enabled);
    // The text of the type's latest query, as the client sent it.
    QString lastQuery(int type) const { return m_Settings.value(type).lastQuery; }
    // The next synchronisation fails with this code and text.
    void failNextSync(int code, const QString& text);
    // No query or synchronisation runs.
    bool isIdle() const { return m_Jobs.isEmpty(); }

    // The entries a type searches (for the account's address book), as
    // result maps.
    QVariantList entries(int type, const QString& account) const;
    // `count` entries of a whole directory, the same for the same seed.
    static QVariantList generateDirectory(int count, quint32 seed);
    // The entries the service makes of the whole directory in one step of
    // the scheduler, before the first query of type 2 is answered.
    static constexpr int GeneratedSlice = 1000;
    // How much of the whole directory is made so far.
    int generatedCount() const { return m_Generated.size(); }
    // Whether an entry matches the query text (a trailing "*" and letter
    // case ignored; an empty text matches every entry). The text is taken
    // as it is: never a pattern.
    static bool matches(const QVariantMap& entry, const QString& text);
    // The query text as matches() compares it: without the trailing "*"
    // and spaces, case-folded; empty matches every entry.
    static QString foldedQuery(const QString& text);
    static bool matchesFolded(const QVariantMap& entry, const QString& query);

private:
    struct Setting
    {
        bool allowed = true;
        bool enabled = true;
        bool available = true;
        bool ready = true;
        int delayMs = 0;
        int batch = 50;
        int maxResults = 0; // 0: no limit
        QString lastQuery;
        bool failNext = false;
        int failCode = 0;
        QString failText;
    };
    struct Job
    {
        QString id;
        QPointer<Connection> connection;
        std::unique_ptr<QObject> context; // the scheduler drops its events once it is gone
        QVariantList results;
        int total = 0;
        int next = 0;
        int batch = 50;
    };

    Setting& setting(int type);
    QVariantMap typesData() const;
    void sendTypes();
    Backend::Reply start(Connection* from, const Backend::Request& request);
    Backend::Reply cancel(Connection* from, const Backend::Request& request);
    Backend::Reply sync(Connection* from, const Backend::Request& request);
    // The query's results (all of them kept apart from the batches), and
    // its first batch scheduled after the type's delay.
    void collect(Job& job, int type, const QString& text, const QString& account);
    // One slice of the whole directory, then the next step or the query's
    // results once it is whole.
    void generateAndCollect(const QString& id, int type, const QString& text, const QString& account);
    // Makes the next slice of the whole directory; true once it is whole.
    bool generateSlice() const;
    static void generateMore(QVariantList& list, quint32& state, int count);
    void sendBatch(const QString& id);
    void deliver(const QString& id, const QString& kind, const QVariantMap& data);
    Job* newJob(Connection* from);
    // Ends the job and takes its queued events off the scheduler; `later`:
    // its context is deleted later (called from a signal it receives).
    void dropJob(const QString& id, bool later);

    QHash<int, Setting> m_Settings;
    QHash<QString, std::shared_ptr<Job>> m_Jobs;
    mutable QVariantList m_Generated;
    mutable quint32 m_GeneratedState = GeneratedSeed;
    bool m_FailNextSync = false;
    int m_SyncFailCode = 0;
    QString m_SyncFailText;
};

} // namespace Service
} // namespace Vyx
