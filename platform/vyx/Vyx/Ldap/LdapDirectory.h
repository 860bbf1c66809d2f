#pragma once

#include "LdapConfig.h"
#include "LdapQuery.h"

#include <QHash>
#include <QObject>
#include <QVariantList>

#include <atomic>
#include <memory>

class QThread;

namespace Vyx {
namespace Ldap {

// The corporate directory over LDAP: each query runs on a thread of its
// own (the window's thread never waits on the server), within the
// configuration's size and time limits, and is told back on this object's
// thread. A cancelled query says nothing more; destroying the directory
// cancels every query and waits for their threads (each looks at its
// cancel flag every LdapQuery::PollMs).
class LdapDirectory : public QObject
{
    Q_OBJECT

public:
    explicit LdapDirectory(const LdapConfig& config, QObject* parent = nullptr);
    ~LdapDirectory() override;

    const LdapConfig& config() const { return m_Config; }
    // Takes effect from the next query.
    void setConfig(const LdapConfig& config) { m_Config = config; }

    // Starts a query of the text; its number, which the signals carry.
    int search(const QString& text);
    // The query ends without a word (unknown or ended ones: nothing).
    void cancel(int query);
    int runningCount() const { return m_Running.size(); }

    // The last bind the directory answered: accepted, or refused (true
    // while none was refused).
    bool isAuthenticated() const { return m_Authenticated; }

signals:
    // The query's results (`truncated`: the size or time limit cut them).
    void answered(int query, const QVariantList& results, bool truncated);
    // The query failed: `refused` when the directory refused the credentials.
    void failed(int query, bool refused, const QString& error);
    // Every query's end, answered, failed or cancelled.
    void ended(int query);

private:
    struct Running
    {
        QThread* thread = nullptr;
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::shared_ptr<LdapQuery::Outcome> outcome;
    };
    void finish(int query);

    LdapConfig m_Config;
    QHash<int, Running> m_Running;
    int m_Next = 0;
    bool m_Authenticated = true;
};

} // namespace Ldap
} // namespace Vyx
