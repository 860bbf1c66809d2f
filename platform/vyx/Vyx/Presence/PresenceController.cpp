#include "PresenceController.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Backend/Keys.h>

namespace PresenceWords = Vyx::Backend::Vocabulary::Presence;

namespace Vyx {
namespace Presence {

PresenceController::PresenceController(Contacts::Contacts* contacts, QObject* parent)
    : Backend::AreaController(PresenceWords::Area, parent)
    , m_Contacts(contacts)
{
    if (contacts) {
        if (Contacts::ContactPtr own = contacts->ownContact())
            own->getPresence()->setController(this);
    }
}

void PresenceController::handleEvent(const Backend::Event& event)
{
    if (!m_Contacts)
        return;
    if (event.kind == PresenceWords::Event::ChangedMany) {
        QList<Contacts::Contacts::PresenceChange> changes;
        for (const QVariant& item : event.data.value(PresenceWords::Field::Changes).toList()) {
            const QVariantMap change = item.toMap();
            bool idOk = false;
            const int id = change.value(Backend::Keys::Id).toInt(&idOk);
            const int state = change.value(PresenceWords::Field::State).toInt();
            if (!idOk || !PresenceWords::isValidState(state))
                continue;
            changes.append({id, state, change.value(PresenceWords::Field::Status).toString(),
                            change.value(PresenceWords::Field::Manual).toBool()});
        }
        m_Contacts->applyPresences(changes);
        return;
    }
    bool ok = false;
    const int serverId = event.objectId.toInt(&ok);
    if (!ok)
        return;
    if (event.kind == PresenceWords::Event::Changed) {
        const int state = event.data.value(PresenceWords::Field::State).toInt();
        if (!PresenceWords::isValidState(state))
            return;
        m_Contacts->applyPresence(serverId, state, event.data.value(PresenceWords::Field::Status).toString(),
                                  event.data.value(PresenceWords::Field::Manual).toBool());
        m_Contacts->applyPresenceDetails(serverId, event.data.value(PresenceWords::Field::Location).toString(),
                                         event.data.value(PresenceWords::Field::Date).toLongLong(),
                                         event.data.value(PresenceWords::Field::Devices).toList());
    } else if (event.kind == PresenceWords::Event::Location) {
        if (Contacts::ContactPtr own = m_Contacts->ownContact())
            own->getPresence()->setLocationInfo(event.data.value(PresenceWords::Field::Location).toMap());
    }
}

void PresenceController::publishState(int state, bool manual)
{
    request(PresenceWords::Verb::Publish, QString(),
            {{PresenceWords::Field::State, state}, {PresenceWords::Field::Manual, manual}});
}

void PresenceController::publishStatusText(const QString& text)
{
    request(PresenceWords::Verb::SetStatusText, QString(), {{Backend::Keys::Text, text}});
}

void PresenceController::publishLocation(const QVariantMap& location)
{
    request(PresenceWords::Verb::SetLocation, QString(), {{PresenceWords::Field::Location, location}});
}

} // namespace Presence
} // namespace Vyx
