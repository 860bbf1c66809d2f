#include "PresenceData.h"

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Presence {

PresenceData::PresenceData(QObject* parent)
    : QObject(parent)
{
}

bool PresenceData::online() const
{
    return m_State != Unknown && m_State != Pending && m_State != Offline && m_State != Inactive;
}

QString PresenceData::location() const
{
    return m_Location.value(QStringLiteral("text")).toString();
}

void PresenceData::setInternalPresence(int state)
{
    update(state, m_StatusText, m_Manual);
}

void PresenceData::update(int state, const QString& statusText, bool manual)
{
    if (state == m_State && statusText == m_StatusText && manual == m_Manual)
        return;
    m_State = state;
    m_StatusText = statusText;
    m_Manual = manual;
    m_Date = QDateTime::currentDateTimeUtc();
    emit presenceChanged();
}

void PresenceData::setLocationInfo(const QVariantMap& location)
{
    if (location == m_Location)
        return;
    m_Location = location;
    emit locationChanged();
}

void PresenceData::publishInternalPresence(int state, bool manual)
{
    if (!m_Publisher) {
        LOG_WARNING() << "Only the own presence can be published";
        return;
    }
    if (state < 1 || state > 19) {
        LOG_WARNING() << "Presence " << state << " is outside 1 to 19; not published";
        return;
    }
    m_Publisher(QStringLiteral("publish"), {{QStringLiteral("state"), state}, {QStringLiteral("manual"), manual}});
}

void PresenceData::setStatusText(const QString& text)
{
    if (!m_Publisher) {
        LOG_WARNING() << "Only the own status text can be set";
        return;
    }
    m_Publisher(QStringLiteral("set-status-text"), {{QStringLiteral("text"), text}});
}

void PresenceData::setLocation(const QVariantMap& location)
{
    if (!m_Publisher)
        return;
    m_Publisher(QStringLiteral("set-location"), {{QStringLiteral("location"), location}});
}

} // namespace Presence
} // namespace Vyx
