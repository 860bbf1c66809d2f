#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace Vyx {
namespace Xmpp {

// One place a service record names: where the domain's XMPP service
// listens.
struct ServiceTarget
{
    QString host;
    int port = 0;
    int priority = 0;
    int weight = 0;
};

// Where the XMPP server of a domain listens, as its `_xmpp-client._tcp`
// service record says. A sign-in with no host of its own asks this first,
// then falls back to the domain itself. The default one asks the domain
// name system (DnsServiceLookup); a test sets its own.
class ServiceLookup : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const QList<ServiceTarget>& targets)>;

    using QObject::QObject;

    // Looks up the record of `domain`. `done` gets the targets in the order
    // to try them (see ordered()), none when there is no record or the
    // look-up failed; later, from the event loop, and only while `context`
    // lives.
    virtual void lookUp(const QString& domain, QObject* context, Done done) = 0;

    // The targets worth trying, best first: lower priority first, then the
    // heavier weight. A target without a host, the "." that says the domain
    // offers no service, port 0, or a host no name holds (blanks, control
    // characters, over 253 characters) is left out.
    static QList<ServiceTarget> ordered(QList<ServiceTarget> records);
};

// The look-up through the domain name system (QDnsLookup), given up after
// `timeoutMs` (10 s) as no record.
class DnsServiceLookup : public ServiceLookup
{
    Q_OBJECT

public:
    explicit DnsServiceLookup(QObject* parent = nullptr);

    void lookUp(const QString& domain, QObject* context, Done done) override;
    void setTimeoutMs(int ms) { m_TimeoutMs = ms; }

private:
    int m_TimeoutMs = 10000;
};

} // namespace Xmpp
} // namespace Vyx
