#pragma once

#include <Vyx/Backend/Envelope.h>

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace Vyx {
namespace Xmpp {

// The roster told to the contact list in slices, as the embedded service
// sends its contacts: "batch" events of at most 250 contact records, each
// slice in a pass of the event loop of its own (a roster of thousands keeps
// the windows answering), then "complete" with the count of addresses.
// A record is made when its slice leaves, so it carries what is known then.
class RosterSender : public QObject
{
    Q_OBJECT

public:
    using Record = std::function<QVariantMap(const QString& bareJid)>;
    using Sink = std::function<void(const Backend::Event& event)>;

    static constexpr int SliceSize = 250;

    RosterSender(Record record, Sink sink, QObject* parent = nullptr);

    // Tells the records of `jids`: the first slice now, each other one in a
    // later pass.
    void send(const QStringList& jids);

private:
    void sendSlice(const std::shared_ptr<const QStringList>& jids, int from);

    Record m_Record;
    Sink m_Sink;
};

} // namespace Xmpp
} // namespace Vyx
