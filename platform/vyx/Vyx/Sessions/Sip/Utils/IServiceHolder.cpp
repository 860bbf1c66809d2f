/*
 * Controller of the busy-lamp area: it turns the back end's line events into states on the
 * contacts. A Lines event replaces the whole watched list; a State event updates one line already
 * in it. For each accepted line the caller's name is stored first and then the state is put on its
 * contact, or kept in m_Pending until contactsAdded brings that contact. pickup() sends a request
 * and reports a refusal through pickupRefused.
 */
#include "IServiceHolder.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/Blf.h>
#include <Vyx/Backend/Keys.h>

#include <QPointer>

namespace BlfWords = Vyx::Backend::Vocabulary::Blf;

namespace Vyx {
namespace Sessions {
namespace Sip {
namespace Utils {

namespace {

Contacts::IContact::BlfState blfState(const QVariant& value, bool* ok)
{
    // Out of the BlfOffline..BlfInCall range, or not a number, ok becomes false.
    const int state = value.toInt(ok);
    *ok = *ok && state >= Contacts::IContact::BlfOffline && state <= Contacts::IContact::BlfInCall;
    // On failure the state is 0, which callers must not use; they check ok first.
    return Contacts::IContact::BlfState(*ok ? state : 0);
}

} // namespace

IServiceHolder::IServiceHolder(const Vyx::Utils::SharedPointer<Contacts::Contacts>& contacts, QObject* parent)
    : Backend::AreaController(BlfWords::Area, parent)
    , m_Contacts(contacts)
{
    // Lines of contacts whose roster entry comes in a later slice get their
    // state when it arrives.
    if (m_Contacts)
        connect(m_Contacts.data(), &Contacts::Contacts::contactsAdded, this, [this](const QList<int>& ids) {
            // Ids with no pending state are skipped; a pending entry is dropped after this even if
            // the contact still cannot be found.
            for (int id : ids) {
                const auto it = m_Pending.constFind(id);
                if (it == m_Pending.constEnd())
                    continue;
                if (const Contacts::ContactPtr contact = m_Contacts->getContact(id))
                    contact->setBlfState(Contacts::IContact::BlfState(it.value()));
                m_Pending.remove(id);
            }
        });
}

// A later state for a contact not yet present replaces the earlier pending one, so only the newest
// is applied when the contact arrives.
void IServiceHolder::apply(int id, Contacts::IContact::BlfState state)
{
    if (const Contacts::ContactPtr contact = m_Contacts->getContact(id))
        contact->setBlfState(state);
    else
        m_Pending.insert(id, state);
}

QString IServiceHolder::getBlfRemoteCallerName(int contactId) const
{
    return m_Callers.value(contactId);
}

void IServiceHolder::pickup(int contactId)
{
    // Held weakly, so a reply arriving after this controller is destroyed does nothing.
    const QPointer<IServiceHolder> self(this);
    request(BlfWords::Verb::Pickup, QString::number(contactId), QVariantMap(),
            [self, contactId](const Backend::Reply& reply) {
                // An empty error means the pickup went through; the call then arrives by other
                // means.
                if (!self || reply.error.isEmpty())
                    return;
                LOG_WARNING() << "IServiceHolder: pickup refused: " << reply.error;
                emit self->pickupRefused(contactId, reply.error);
            });
}

void IServiceHolder::setCaller(int id, const QVariantMap& line)
{
    const QVariantMap caller = line.value(BlfWords::Field::Caller).toMap();
    // Text from the network: at most a line's worth, no control characters.
    QString name = caller.value(BlfWords::Field::Name).toString();
    // A blank name, such as only spaces, falls back to the caller's address.
    if (name.trimmed().isEmpty())
        name = caller.value(BlfWords::Field::Address).toString();
    // Cut to 256 characters before cleaning, so the loop below is bounded.
    name = name.left(256);
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QLatin1Char(' ');
    }
    // Collapses the spaces left by replaced control characters and trims the ends: "A\tB" becomes
    // "A B".
    name = name.simplified();
    // Absent and empty both read as an empty string, so a line that stays quiet emits nothing.
    if (m_Callers.value(id) == name)
        return;
    if (name.isEmpty())
        m_Callers.remove(id);
    else
        m_Callers.insert(id, name);
    emit remoteCallerChanged(id);
}

void IServiceHolder::handleEvent(const Backend::Event& event)
{
    // Without a contacts manager every event is ignored.
    CHECK_RETURN(m_Contacts);
    if (event.kind == BlfWords::Event::Lines) {
        QList<int> lines;
        for (const QVariant& item : event.data.value(BlfWords::Field::Lines).toList()) {
            const QVariantMap line = item.toMap();
            bool idOk = false, stateOk = false;
            const int id = line.value(Backend::Keys::Id).toInt(&idOk);
            const Contacts::IContact::BlfState state = blfState(line.value(BlfWords::Field::State), &stateOk);
            // A repeated id within one event is refused, so the first entry for a line wins.
            if (!idOk || !stateOk || lines.contains(id)) {
                LOG_WARNING() << "IServiceHolder: refused watched line";
                continue;
            }
            // The caller first: whoever follows the line's state reads it.
            setCaller(id, line);
            apply(id, state);
            lines.append(id);
        }
        // The list is replaced, not merged, so a State event for a line left out of this list is
        // refused afterwards.
        m_Lines = lines;
        m_Contacts->setWatchedLines(lines);
        // Set and signalled on every Lines event, not only the first.
        m_Available = true;
        emit blfControllerAvailable(true);
    } else if (event.kind == BlfWords::Event::State) {
        bool idOk = false, stateOk = false;
        const int id = event.objectId.toInt(&idOk);
        const Contacts::IContact::BlfState state = blfState(event.data.value(BlfWords::Field::State), &stateOk);
        // States for lines not in the current watched list are refused.
        if (!idOk || !stateOk || !m_Lines.contains(id)) {
            LOG_WARNING() << "IServiceHolder: refused line state";
            return;
        }
        // The State event's own data serves as the line map, carrying caller and state.
        setCaller(id, event.data);
        apply(id, state);
    } else {
        LOG_WARNING() << "IServiceHolder: unknown event " << event.kind;
    }
}

} // namespace Utils
} // namespace Sip
} // namespace Sessions
} // namespace Vyx
