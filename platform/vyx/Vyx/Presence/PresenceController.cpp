#include "PresenceController.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Presence/PresenceData.h>

namespace Vyx {
namespace Presence {

PresenceController::PresenceController(Contacts::Contacts* contacts, QObject* parent)
    : Backend::AreaController(QStringLiteral("presence"), parent)
    , m_Contacts(contacts)
{
}

void PresenceController::handleEvent(const Backend::Event& event)
{
    if (!m_Contacts)
        return;
    if (event.kind == QLatin1String("changed-many")) {
        QList<Contacts::Contacts::PresenceChange> changes;
        for (const QVariant& item : event.data.value(QStringLiteral("changes")).toList()) {
            const QVariantMap change = item.toMap();
            bool idOk = false;
            const int id = change.value(QStringLiteral("id")).toInt(&idOk);
            const int state = change.value(QStringLiteral("state")).toInt();
            if (!idOk || state < 1 || state > 19)
                continue;
            changes.append({id, state, change.value(QStringLiteral("status")).toString(),
                            change.value(QStringLiteral("manual")).toBool()});
        }
        m_Contacts->applyPresences(changes);
        return;
    }
    bool ok = false;
    const int serverId = event.objectId.toInt(&ok);
    if (!ok)
        return;
    if (event.kind == QLatin1String("changed")) {
        const int state = event.data.value(QStringLiteral("state")).toInt();
        if (state < 1 || state > 19)
            return;
        m_Contacts->applyPresence(serverId, state, event.data.value(QStringLiteral("status")).toString(),
                                  event.data.value(QStringLiteral("manual")).toBool());
    } else if (event.kind == QLatin1String("location")) {
        if (Contacts::ContactPtr own = m_Contacts->ownContact())
            own->getPresence()->setLocationInfo(event.data.value(QStringLiteral("location")).toMap());
    }
}

void PresenceController::publish(const QString& verb, const QVariantMap& arguments)
{
    request(verb, QString(), arguments);
}

} // namespace Presence
} // namespace Vyx
