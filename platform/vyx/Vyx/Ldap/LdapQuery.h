#pragma once

#include "LdapConfig.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>

namespace Vyx {
namespace Ldap {

// One query of the directory from start to end: connect (StartTLS where
// asked), bind as the configured name or anonymously, search, read the
// entries as results (LdapEntry), unbind. It blocks: it runs on a worker
// thread (LdapDirectory), looking at `cancelled` at least every
// PollMs and giving up once the configuration's time limit (and a little
// more for the server to say so) has passed without the answer.
class LdapQuery
{
public:
    static constexpr int PollMs = 50;

    enum class Status {
        Answered,     // the results (maybe cut at the size or time limit)
        BindRefused,  // the directory refused the credentials
        Failed,       // any other failure: `error` says what
        TimedOut,     // no complete answer within the time limit
        Cancelled,    // asked to stop
        NothingToFind // the text leaves nothing to look for: no query sent
    };

    struct Outcome
    {
        Status status = Status::Failed;
        QString error;
        QVariantList results;
        // The size or time limit cut the results.
        bool truncated = false;
        // What was cut or dropped from the entries, for the log.
        QStringList warnings;
        // The filter sent (for the log).
        QByteArray filter;
        // The bind was answered: accepted (true) or refused (false); not
        // known when the query ended before (`bindKnown` false).
        bool bindKnown = false;
        bool bindAccepted = false;
    };

    static Outcome run(const LdapConfig& config, const QString& text, const std::atomic<bool>& cancelled);
};

} // namespace Ldap
} // namespace Vyx
