/*
 * Carries out one directory query synchronously with the LDAP C library. run() checks the
 * configuration and builds the filter before any network use. It then initialises a handle, sets
 * its options through configure(), does StartTLS where asked, binds, sends a subtree search and
 * reads it one message at a time through await(), converting each entry with LdapEntry. Connection
 * and Message free library objects on every return path, and Handshake records how far TLS got so
 * unreachable() can name a refused certificate.
 */
#include "LdapQuery.h"

#include "LdapEntry.h"
#include "LdapFilter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <ldap.h>

#include <memory>
#include <vector>

namespace Vyx {
namespace Ldap {

namespace {

// A little longer than the server's own limit, so that a server that keeps
// to it says so itself.
constexpr int GraceMs = 2000;
// The largest message of the server read (an entry with its photo).
constexpr ber_len_t MaxAnswerBytes = 32 * 1024 * 1024;

// Owns the library handle; unbinding in the destructor also closes the connection, whichever way
// run() returns.
struct Connection
{
    LDAP* ld = nullptr;
    ~Connection()
    {
        if (ld)
            ldap_unbind_ext_s(ld, nullptr, nullptr);
    }
};

// Owns one message from ldap_result, freed when the holder goes out of scope.
struct Message
{
    LDAPMessage* message = nullptr;
    ~Message()
    {
        if (message)
            ldap_msgfree(message);
    }
};

QString errorText(int code)
{
    // The library's text for the code, followed by the number in parentheses.
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(ldap_err2string(code))).arg(code);
}

QString diagnostic(LDAP* ld)
{
    char* text = nullptr;
    if (ldap_get_option(ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &text) != LDAP_OPT_SUCCESS || !text)
        return QString();
    // Cleaned like any outside text and capped at 300 characters before the library's copy is
    // freed.
    const QString message = LdapEntry::text(QByteArray(text)).left(300);
    ldap_memfree(text);
    return message;
}

// Where the TLS handshake with the directory stands: begun (the library
// calls onHandshake once the connection is made, before the handshake),
// and over once a request has gone out over it.
struct Handshake
{
    bool begun = false;
    bool over = false;
    QString authorities;
};

// The library's TLS connect callback; returning 0 lets the connection go on.
int onHandshake(LDAP*, void*, void*, void* arg)
{
    if (arg)
        static_cast<Handshake*>(arg)->begun = true;
    return 0;
}

// The TLS handshake that began and never ended, on `ld`.
const Handshake* failedHandshake(LDAP* ld)
{
    void* arg = nullptr;
    // Reads back the pointer configure() registered; without TLS none was set, so there is no
    // handshake failure to report.
    if (ldap_get_option(ld, LDAP_OPT_X_TLS_CONNECT_ARG, &arg) != LDAP_OPT_SUCCESS || !arg)
        return nullptr;
    const auto* handshake = static_cast<const Handshake*>(arg);
    // Begun but never marked over means no request went out after the TLS connection started,
    // which run() treats as a failed handshake.
    return handshake->begun && !handshake->over ? handshake : nullptr;
}

// What went wrong reaching the directory (`code` from the library), with
// the library's own word on it; a TLS handshake that failed (the
// certificate is refused, or no protocol could be agreed) is named as such.
QString unreachable(LDAP* ld, int code, const QString& what)
{
    // Fetched first, as the diagnostic ends either form of the message.
    const QString more = diagnostic(ld);
    if (const Handshake* handshake = failedHandshake(ld))
        return QStringLiteral("the directory's certificate is refused, or no TLS could be agreed with it "
                              "(trusted authorities: %1): %2%3")
            .arg(handshake->authorities, errorText(code), more.isEmpty() ? QString() : QStringLiteral(": ") + more);
    // For example "the directory cannot be reached: <library text> (<code>): <diagnostic>".
    QString error = QStringLiteral("%1: %2").arg(what, errorText(code));
    if (!more.isEmpty())
        error += QStringLiteral(": ") + more;
    return error;
}

// Sets the connection's options; an error text when one cannot be set.
QString configure(LDAP* ld, const LdapConfig& config, Handshake* handshake)
{
    int version = LDAP_VERSION3;
    // Only the version must be set; the options below are set without checking.
    if (ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version) != LDAP_OPT_SUCCESS)
        return QStringLiteral("the directory's protocol version cannot be set");
    // Referrals are not chased: the library contacts no other server on its own.
    ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    ldap_set_option(ld, LDAP_OPT_RESTART, LDAP_OPT_OFF);
    // Connecting, and the calls that wait (StartTLS), end at the time limit.
    timeval limit{config.timeLimitSeconds, 0};
    // Both use the configuration's seconds: NETWORK_TIMEOUT for connecting, TIMEOUT for
    // synchronous calls such as ldap_start_tls_s.
    ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &limit);
    ldap_set_option(ld, LDAP_OPT_TIMEOUT, &limit);
    // No answer of the server is read whole beyond this (a hostile one may
    // say its answer is gigabytes long).
    Sockbuf* socket = nullptr;
    if (ldap_get_option(ld, LDAP_OPT_SOCKBUF, &socket) == LDAP_OPT_SUCCESS && socket) {
        ber_len_t most = MaxAnswerBytes;
        // If the option cannot be read or set, the library's own limit stays and the query goes
        // on.
        ber_sockbuf_ctrl(socket, LBER_SB_OPT_SET_MAX_INCOMING, &most);
    }
    const QString url = config.url.trimmed();
    const bool tls = url.startsWith(QLatin1String("ldaps://"), Qt::CaseInsensitive) || config.startTls;
    if (!tls)
        return QString();
    // Certificates are always verified.
    int demand = LDAP_OPT_X_TLS_DEMAND;
    ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
    if (!config.caFile.isEmpty()) {
        const QFileInfo file(config.caFile);
        // Checked here so a missing file gets its own message instead of a TLS error later.
        if (!file.isFile() || !file.isReadable())
            return QStringLiteral("the directory's authority file %1 cannot be read").arg(config.caFile);
        const QByteArray path = QFile::encodeName(file.absoluteFilePath());
        if (ldap_set_option(ld, LDAP_OPT_X_TLS_CACERTFILE, path.constData()) != LDAP_OPT_SUCCESS)
            return QStringLiteral("the directory's authority file %1 is refused").arg(config.caFile);
    }
    // Only for the error text of a failed handshake.
    handshake->authorities = config.caFile.isEmpty() ? QStringLiteral("the system's")
                                                     : QStringLiteral("the system's and %1").arg(config.caFile);
    // The callback and its argument let failedHandshake() tell a handshake that started from one
    // that never did.
    ldap_set_option(ld, LDAP_OPT_X_TLS_CONNECT_CB, reinterpret_cast<void*>(&onHandshake));
    ldap_set_option(ld, LDAP_OPT_X_TLS_CONNECT_ARG, handshake);
    int isServer = 0;
    // The context is created after the certificate options so it is built with them.
    if (ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &isServer) != LDAP_OPT_SUCCESS)
        return QStringLiteral("no TLS context for the directory (authority file %1)").arg(config.caFile);
    return QString();
}

// Waits for the answer to `id` (all of it, or one message when `one`):
// 1 with the message, 0 on cancel or at the deadline, -1 on error.
int await(LDAP* ld, int id, bool one, const std::atomic<bool>& cancelled, const QElapsedTimer& clock, qint64 deadlineMs,
          Message* into, LdapQuery::Outcome* outcome)
{
    while (true) {
        // The flag is checked before every poll, so a cancel is seen once the current ldap_result
        // returns, within PollMs.
        if (cancelled.load()) {
            outcome->status = LdapQuery::Status::Cancelled;
            return 0;
        }
        // A 10 s limit gives deadlineMs 12000 and the message "within 12 s".
        if (clock.elapsed() > deadlineMs) {
            outcome->status = LdapQuery::Status::TimedOut;
            outcome->error = QStringLiteral("the directory did not answer within %1 s").arg(deadlineMs / 1000);
            return 0;
        }
        timeval poll{0, LdapQuery::PollMs * 1000};
        LDAPMessage* message = nullptr;
        // Waits at most PollMs; 0 means nothing yet, so the loop checks the flag and the deadline
        // again.
        const int kind = ldap_result(ld, id, one ? LDAP_MSG_ONE : LDAP_MSG_ALL, &poll, &message);
        if (kind == 0)
            continue;
        if (kind < 0) {
            // The handle's result code, or LDAP_OTHER if it cannot be read.
            int code = LDAP_OTHER;
            ldap_get_option(ld, LDAP_OPT_RESULT_CODE, &code);
            outcome->status = LdapQuery::Status::Failed;
            outcome->error = unreachable(ld, code, QStringLiteral("the directory cannot be reached"));
            return -1;
        }
        // The caller's Message now owns it and frees it.
        into->message = message;
        return 1;
    }
}

// The entry's attributes as LdapEntry reads them.
LdapEntry::Attributes attributesOf(LDAP* ld, LDAPMessage* entry)
{
    LdapEntry::Attributes attributes;
    BerElement* ber = nullptr;
    // The library allocates each name and the BerElement; both are freed in this function.
    for (char* name = ldap_first_attribute(ld, entry, &ber); name; name = ldap_next_attribute(ld, entry, ber)) {
        berval** values = ldap_get_values_len(ld, entry, name);
        // Keys are lower-cased to match LdapEntry's lookups; an attribute without values still
        // gets an empty list.
        QList<QByteArray>& list = attributes[QString::fromUtf8(name).toLower()];
        for (int i = 0; values && values[i]; ++i)
            list.append(QByteArray(values[i]->bv_val, int(qMin<ber_len_t>(values[i]->bv_len, 64 * 1024 * 1024))));
        if (values)
            ldap_value_free_len(values);
        ldap_memfree(name);
    }
    if (ber)
        ber_free(ber, 0);
    return attributes;
}

} // namespace

LdapQuery::Outcome LdapQuery::run(const LdapConfig& config, const QString& text, const std::atomic<bool>& cancelled)
{
    Outcome outcome;
    // A configuration problem ends the query before any network use, with status left at Failed
    // and the problem as the error.
    const QString problem = config.problem();
    if (!problem.isEmpty()) {
        outcome.error = problem;
        return outcome;
    }
    outcome.filter = LdapFilter::build(config.filter, text);
    // The text left nothing to look for, or the template is no filter: NothingToFind, and no
    // connection is made.
    if (outcome.filter.isEmpty()) {
        outcome.status = Status::NothingToFind;
        return outcome;
    }
    // A name without a password would be an unauthenticated bind, which
    // directories refuse or, worse, take as anonymous: the credentials are
    // missing.
    if (!config.bindDn.isEmpty() && config.password.isEmpty()) {
        // bindKnown makes LdapDirectory record the directory as not authenticated.
        outcome.status = Status::BindRefused;
        outcome.bindKnown = true;
        outcome.error = QStringLiteral("no password for the directory account %1").arg(config.bindDn.left(200));
        return outcome;
    }

    QElapsedTimer clock;
    clock.start();
    // A 10 s limit gives 12000 ms, measured from here, so connecting, binding and searching all
    // share it.
    const qint64 deadline = qint64(config.timeLimitSeconds) * 1000 + GraceMs;
    // Outlives the connection, which the library hands it with.
    Handshake handshake;
    // Declared after handshake, so it is destroyed first.
    Connection connection;
    const QByteArray url = config.url.trimmed().toUtf8();
    // Only parses the address; the connection is made by the first operation that needs it.
    int code = ldap_initialize(&connection.ld, url.constData());
    if (code != LDAP_SUCCESS || !connection.ld) {
        outcome.error = QStringLiteral("the directory address is refused: %1").arg(errorText(code));
        return outcome;
    }
    LDAP* ld = connection.ld;
    outcome.error = configure(ld, config, &handshake);
    if (!outcome.error.isEmpty())
        return outcome;

    if (config.startTls && config.url.trimmed().startsWith(QLatin1String("ldap://"), Qt::CaseInsensitive)) {
        code = ldap_start_tls_s(ld, nullptr, nullptr);
        if (code != LDAP_SUCCESS) {
            outcome.error
                = unreachable(ld, code, QStringLiteral("the directory's connection cannot be secured (StartTLS)"));
            return outcome;
        }
        // StartTLS completed the handshake, so a later failure is not blamed on the certificate.
        handshake.over = true;
    }

    if (!config.isAnonymous()) {
        const QByteArray dn = config.bindDn.toUtf8();
        // Not const because berval takes a char*.
        QByteArray password = config.password.toUtf8();
        berval credentials{ber_len_t(password.size()), password.data()};
        int id = 0;
        // Sent asynchronously so the wait can be cancelled; a failure here is usually in
        // connecting or TLS, which unreachable() names.
        code = ldap_sasl_bind(ld, dn.constData(), LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr, &id);
        if (code != LDAP_SUCCESS) {
            outcome.error = unreachable(ld, code, QStringLiteral("the directory cannot be reached"));
            return outcome;
        }
        // The request went out, so any TLS handshake completed.
        handshake.over = true;
        Message answer;
        // On cancel or at the deadline (0), and on error (-1), await() has already set the status
        // and error.
        if (await(ld, id, false, cancelled, clock, deadline, &answer, &outcome) <= 0)
            return outcome;
        int result = LDAP_OTHER;
        code = ldap_parse_result(ld, answer.message, &result, nullptr, nullptr, nullptr, nullptr, 0);
        // A reply that cannot be parsed takes the parse error as its result.
        if (code != LDAP_SUCCESS)
            result = code;
        // These four codes mean the credentials were refused, not that the server failed.
        if (result == LDAP_INVALID_CREDENTIALS || result == LDAP_INAPPROPRIATE_AUTH
            || result == LDAP_UNWILLING_TO_PERFORM || result == LDAP_INSUFFICIENT_ACCESS) {
            outcome.status = Status::BindRefused;
            outcome.bindKnown = true;
            outcome.error = QStringLiteral("the directory refused the account %1: %2")
                                .arg(config.bindDn.left(200), errorText(result));
            return outcome;
        }
        if (result != LDAP_SUCCESS) {
            outcome.status = Status::Failed;
            outcome.error = QStringLiteral("the directory's bind failed: %1").arg(errorText(result));
            return outcome;
        }
        outcome.bindKnown = true;
        outcome.bindAccepted = true;
    }

    const QStringList names = config.requestedAttributes();
    std::vector<QByteArray> nameBytes;
    // Reserved so the vector does not grow while pointers into its elements are taken;
    // attributeList is the NULL-terminated array the library expects.
    nameBytes.reserve(size_t(names.size()));
    std::vector<char*> attributeList;
    for (const QString& name : names) {
        nameBytes.push_back(name.toUtf8());
        attributeList.push_back(nameBytes.back().data());
    }
    attributeList.push_back(nullptr);
    const QByteArray base = config.base.trimmed().toUtf8();
    timeval serverLimit{config.timeLimitSeconds, 0};
    int id = 0;
    // With no names, a null list asks for all attributes; the server's time and size limits come
    // from the configuration.
    code = ldap_search_ext(ld, base.constData(), LDAP_SCOPE_SUBTREE, outcome.filter.constData(),
                           names.isEmpty() ? nullptr : attributeList.data(), 0, nullptr, nullptr, &serverLimit,
                           config.sizeLimit, &id);
    if (code != LDAP_SUCCESS) {
        outcome.status = Status::Failed;
        outcome.error = unreachable(ld, code, QStringLiteral("the directory search cannot be sent"));
        return outcome;
    }
    // Set again for anonymous queries, where the search is the first request.
    handshake.over = true;
    while (true) {
        Message answer;
        // One message per wait, so entries are converted as they arrive and the size limit is
        // applied between them.
        const int got = await(ld, id, true, cancelled, clock, deadline, &answer, &outcome);
        if (got <= 0) {
            // Abandoned so the server stops sending, since the rest will not be read.
            ldap_abandon_ext(ld, id, nullptr, nullptr);
            return outcome;
        }
        const int kind = ldap_msgtype(answer.message);
        if (kind == LDAP_RES_SEARCH_ENTRY) {
            // A server that keeps no size limit is cut here.
            if (outcome.results.size() >= config.sizeLimit) {
                ldap_abandon_ext(ld, id, nullptr, nullptr);
                outcome.truncated = true;
                outcome.status = Status::Answered;
                return outcome;
            }
            char* dn = ldap_get_dn(ld, answer.message);
            // An entry without a DN is kept with an empty name.
            const QString name = dn ? QString::fromUtf8(dn) : QString();
            if (dn)
                ldap_memfree(dn);
            outcome.results.append(
                LdapEntry::toResult(name, attributesOf(ld, answer.message), config, &outcome.warnings));
            continue;
        }
        if (kind == LDAP_RES_SEARCH_REFERENCE)
            continue; // referrals are not followed
        // Other message kinds are skipped.
        if (kind != LDAP_RES_SEARCH_RESULT)
            continue;
        int result = LDAP_OTHER;
        char* message = nullptr;
        code = ldap_parse_result(ld, answer.message, &result, nullptr, &message, nullptr, nullptr, 0);
        const QString said = message ? LdapEntry::text(QByteArray(message)).left(300) : QString();
        if (message)
            ldap_memfree(message);
        if (code != LDAP_SUCCESS)
            result = code;
        // A limit reached on the server still gives the entries read so far, marked cut.
        if (result == LDAP_SUCCESS || result == LDAP_SIZELIMIT_EXCEEDED || result == LDAP_TIMELIMIT_EXCEEDED
            || result == LDAP_ADMINLIMIT_EXCEEDED) {
            outcome.status = Status::Answered;
            outcome.truncated = result != LDAP_SUCCESS;
            return outcome;
        }
        // No such object for a subtree search means the configured base is missing.
        if (result == LDAP_NO_SUCH_OBJECT) {
            outcome.status = Status::Failed;
            outcome.error = QStringLiteral("the directory has no base %1").arg(config.base.left(200));
            return outcome;
        }
        outcome.status = Status::Failed;
        outcome.error = QStringLiteral("the directory search failed: %1").arg(errorText(result));
        if (!said.isEmpty())
            outcome.error += QStringLiteral(": ") + said;
        return outcome;
    }
}

} // namespace Ldap
} // namespace Vyx
