#pragma once

// A service-record look-up a test answers: the records it was given, in the
// look-up's own order (ServiceLookup::ordered), from the event loop; the
// domains it was asked for.

#include <Vyx/Xmpp/ServiceLookup.h>

#include <QStringList>
#include <QTimer>

namespace TestSupport {

class AnsweredLookup : public Vyx::Xmpp::ServiceLookup
{
public:
    explicit AnsweredLookup(const QList<Vyx::Xmpp::ServiceTarget>& records, QObject* parent = nullptr)
        : ServiceLookup(parent)
        , m_Records(records)
    {}

    void lookUp(const QString& domain, QObject* context, Done done) override
    {
        asked << domain;
        const QList<Vyx::Xmpp::ServiceTarget> records = m_Records;
        QTimer::singleShot(0, context, [records, done] { done(ordered(records)); });
    }

    QStringList asked;

private:
    QList<Vyx::Xmpp::ServiceTarget> m_Records;
};

} // namespace TestSupport
