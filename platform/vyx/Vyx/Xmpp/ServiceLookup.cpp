/*
 * Turns a domain's `_xmpp-client._tcp` service records into an ordered list of places to connect
 * to. DnsServiceLookup starts an SRV query owned by the caller's context and arms a single-shot
 * timer that aborts it. When the query finishes, it collects the records and logs any failure
 * other than a missing record. It then passes the records through ordered() to the callback.
 * ordered() strips the trailing dot, drops unusable hosts and ports, and sorts what is left by
 * priority, then weight.
 */
#include "ServiceLookup.h"

#include <Hyl/Core/Logging/Log.h>

#include <QDnsLookup>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace Vyx {
namespace Xmpp {

namespace {

// The longest name the domain name system allows.
const int MaximumHostLength = 253;

bool usableHost(const QString& host)
{
    if (host.isEmpty() || host == QLatin1String(".") || host.size() > MaximumHostLength)
        return false;
    for (const QChar c : host)
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

} // namespace

QList<ServiceTarget> ServiceLookup::ordered(QList<ServiceTarget> records)
{
    QList<ServiceTarget> out;
    for (ServiceTarget& record : records) {
        // A name as the record gives it ends with a dot.
        if (record.host.endsWith(QLatin1Char('.')) && record.host.size() > 1)
            record.host.chop(1);
        if (usableHost(record.host) && record.port > 0 && record.port < 65536)
            out << record;
    }
    // The sort is stable, so targets with equal priority and weight keep the order the records
    // came in. For example, (priority 10, weight 5), (5, 1), (5, 60) becomes (5, 60), (5, 1), (10,
    // 5).
    std::stable_sort(out.begin(), out.end(), [](const ServiceTarget& a, const ServiceTarget& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.weight > b.weight;
    });
    return out;
}

DnsServiceLookup::DnsServiceLookup(QObject* parent)
    : ServiceLookup(parent)
{}

void DnsServiceLookup::lookUp(const QString& domain, QObject* context, Done done)
{
    // The look-up goes with the one who asked.
    auto* dns = new QDnsLookup(QDnsLookup::SRV, QStringLiteral("_xmpp-client._tcp.") + domain, context);
    // The timer is a child of the look-up, so it goes away together with the look-up.
    auto* limit = new QTimer(dns);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, dns, [dns, domain] {
        LOG_WARNING() << "XMPP: the look-up of the service record of " << domain.left(256) << " took too long";
        dns->abort();
    });
    // The receiver is `context`, so the handler does not run if the asker is destroyed first. The
    // look-up, being its child, is destroyed with it.
    connect(dns, &QDnsLookup::finished, context, [dns, domain, done] {
        QList<ServiceTarget> records;
        if (dns->error() == QDnsLookup::NoError) {
            for (const QDnsServiceRecord& record : dns->serviceRecords())
                records << ServiceTarget{record.target(), record.port(), record.priority(), record.weight()};
        } else if (dns->error() != QDnsLookup::NotFoundError) {
            LOG_INFO() << "XMPP: no service record for " << domain.left(256) << ": " << dns->errorString();
        }
        dns->deleteLater();
        if (done)
            done(ordered(records));
    });
    limit->start(m_TimeoutMs);
    dns->lookup();
}

} // namespace Xmpp
} // namespace Vyx
