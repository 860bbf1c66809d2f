/*
 * Sends a list of roster addresses to the sink in slices of SliceSize records. send() wraps the
 * list in one shared, read-only copy that every deferred slice reads, and sendSlice() posts the
 * next slice to the event loop until the list ends, then sends the total count.
 */
#include "XmppRosterSender.h"

#include <Vyx/Backend/Vocabulary/Contacts.h>

#include <QTimer>

namespace Vyx {
namespace Xmpp {

namespace ContactsWords = Backend::Vocabulary::Contacts;

RosterSender::RosterSender(Record record, Sink sink, QObject* parent)
    : QObject(parent)
    , m_Record(std::move(record))
    , m_Sink(std::move(sink))
{}

void RosterSender::send(const QStringList& jids)
{
    sendSlice(std::make_shared<const QStringList>(jids), 0);
}

void RosterSender::sendSlice(const std::shared_ptr<const QStringList>& jids, int from)
{
    QVariantList batch;
    int index = from;
    for (; index < jids->size() && batch.size() < SliceSize; ++index)
        batch.append(m_Record(jids->at(index)));
    if (!batch.isEmpty())
        m_Sink(Backend::Event{
            ContactsWords::Area, ContactsWords::Event::Batch, QString(), {{ContactsWords::Field::Contacts, batch}}});
    // Example: 600 addresses go as 250, 250 and 100, then "complete" with 600; an empty list sends
    // no batch, only "complete" with 0.
    if (index < jids->size())
        QTimer::singleShot(0, this, [this, jids, index] { sendSlice(jids, index); });
    else
        m_Sink(Backend::Event{ContactsWords::Area,
                              ContactsWords::Event::Complete,
                              QString(),
                              {{ContactsWords::Field::Count, jids->size()}}});
}

} // namespace Xmpp
} // namespace Vyx
