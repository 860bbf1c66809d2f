/*
 * Holds one contact's presence as shown: state, status text, location map, change date, devices
 * and picture, each with its own change signal. Incoming values arrive through update,
 * setLocationInfo and setDetails, which emit only when something differs. The location's time-zone
 * text drives date(), and armMinute re-arms a single-shot timer each minute so dateChanged ticks.
 * The publishing slots forward to the controller given by setController, or log and stop when
 * there is none.
 */
#include "PresenceData.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Presence/PresenceController.h>

#include <QRegularExpression>
#include <QUrl>
#include <QTimer>

namespace PresenceWords = Vyx::Backend::Vocabulary::Presence;

namespace Vyx {
namespace Presence {

PresenceData::PresenceData(QObject* parent)
    : QObject(parent)
{}

bool PresenceData::utcOffsetSeconds(const QString& zone, int* seconds)
{
    // Example: "+05:30" gives 19800 seconds and "-03:00" gives -10800. "+14:01" fails because 841
    // minutes exceed 840, and "5:30" fails the pattern.
    static const QRegularExpression form(QStringLiteral("^([+-])(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(zone.trimmed());
    if (!match.hasMatch())
        return false;
    const int hours = match.captured(2).toInt();
    const int minutes = match.captured(3).toInt();
    if (hours > 14 || minutes > 59 || hours * 60 + minutes > 14 * 60)
        return false;
    // With a null pointer only the form is checked, which is how armMinute uses it.
    if (seconds)
        *seconds = (match.captured(1) == QLatin1String("-") ? -1 : 1) * (hours * 60 + minutes) * 60;
    return true;
}

QDateTime PresenceData::now() const
{
    // A test clock's reading is converted to UTC, so date() always adds the offset to a UTC time.
    return m_Clock ? m_Clock().toUTC() : QDateTime::currentDateTimeUtc();
}

void PresenceData::setClock(Clock clock)
{
    m_Clock = std::move(clock);
    // A new clock moves "now", so the timer is re-aimed at its next minute and listeners read date
    // again.
    armMinute();
    emit dateChanged();
}

QDateTime PresenceData::date() const
{
    int offset = 0;
    if (!utcOffsetSeconds(m_Location.value(PresenceWords::LocationField::TimeZone).toString(), &offset))
        return QDateTime();
    // The wall clock there, shown as it reads (marked as local time).
    QDateTime there = now().addSecs(offset);
    // Marking the shifted time as local keeps its clock fields as computed, so the location's
    // hours and minutes are shown as they are.
    there.setTimeSpec(Qt::LocalTime);
    return there;
}

void PresenceData::armMinute()
{
    // Without a valid zone the timer, if one was made, stops, so no minute ticks fire for a place
    // that has no clock.
    if (!utcOffsetSeconds(m_Location.value(PresenceWords::LocationField::TimeZone).toString(), nullptr)) {
        if (m_Minute)
            m_Minute->stop();
        return;
    }
    if (!m_Minute) {
        m_Minute = new QTimer(this);
        m_Minute->setObjectName(QStringLiteral("presenceMinuteTimer"));
        m_Minute->setSingleShot(true);
        // The timer is single shot and re-armed from its own timeout, and the delay is recomputed
        // each time so it does not drift.
        connect(m_Minute, &QTimer::timeout, this, [this] {
            emit dateChanged();
            armMinute();
        });
    }
    // Just after the next whole minute.
    const qint64 intoMinute = now().toMSecsSinceEpoch() % 60000;
    // Example: at 12:00:45.300 intoMinute is 45300, so the timer fires after 14750 ms, at
    // 12:01:00.050.
    m_Minute->start(int(60000 - intoMinute) + 50);
}

bool PresenceData::online() const
{
    return isOnlineState(m_State);
}

bool PresenceData::isOnlineState(int state)
{
    // Only these four values are offline; every other value counts as online, including numbers
    // outside the enum.
    return state != Unknown && state != Pending && state != Offline && state != Inactive;
}

QString PresenceData::location() const
{
    return m_Location.value(Backend::Keys::Text).toString();
}

void PresenceData::setInternalPresence(int state)
{
    update(state, m_StatusText, m_Manual);
}

void PresenceData::update(int state, const QString& statusText, bool manual)
{
    // A report that is equal in state, text and manual flag changes nothing, not even the change
    // date.
    if (state == m_State && statusText == m_StatusText && manual == m_Manual)
        return;
    m_State = state;
    m_StatusText = statusText;
    m_Manual = manual;
    m_Changed = QDateTime::currentDateTimeUtc();
    emit presenceChanged();
}

void PresenceData::setLocationInfo(const QVariantMap& location)
{
    if (location == m_Location)
        return;
    // date() is read before and after, so dateChanged fires only when the offset moves (say
    // "+01:00" to "+02:00") or the zone appears or vanishes.
    const QDateTime before = date();
    m_Location = location;
    emit locationChanged();
    armMinute();
    if (date() != before)
        emit dateChanged();
}

void PresenceData::setDetails(const QString& location, qint64 dateMs, const QVariantList& devices)
{
    // Only the text key is replaced, in a copy of the current map, and the other location fields
    // stay. An empty text removes the key, so location() reads empty.
    QVariantMap place = m_Location;
    if (location.isEmpty())
        place.remove(Backend::Keys::Text);
    else
        place.insert(Backend::Keys::Text, location);
    setLocationInfo(place);
    QVariantList kept;
    for (const QVariant& device : devices) {
        const QVariantMap record = device.toMap();
        // Devices without a resource are dropped, and each kept one is reduced to resource, state
        // and status, so extra fields never count as a change.
        if (!record.value(Backend::Vocabulary::Presence::Field::Resource).toString().isEmpty())
            kept.append(QVariantMap{{Backend::Vocabulary::Presence::Field::Resource,
                                     record.value(Backend::Vocabulary::Presence::Field::Resource).toString()},
                                    {Backend::Vocabulary::Presence::Field::State,
                                     record.value(Backend::Vocabulary::Presence::Field::State).toInt()},
                                    {Backend::Vocabulary::Presence::Field::Status,
                                     record.value(Backend::Vocabulary::Presence::Field::Status).toString()}});
    }
    // A date of 0 or below keeps the current change date; a positive one is read as UTC
    // milliseconds.
    const QDateTime changed = dateMs > 0 ? QDateTime::fromMSecsSinceEpoch(dateMs, Qt::UTC) : m_Changed;
    if (changed != m_Changed) {
        m_Changed = changed;
        emit presenceChanged();
    }
    if (kept != m_Devices) {
        m_Devices = kept;
        emit extendedInfosChanged();
    }
}

void PresenceData::setController(PresenceController* controller)
{
    m_Controller = controller;
}

bool PresenceData::canPublish() const
{
    return !m_Controller.isNull();
}

void PresenceData::publishInternalPresence(int state, bool manual)
{
    // Presence data of other contacts has no controller, so this only logs.
    if (!m_Controller) {
        LOG_WARNING() << "Only the own presence can be published";
        return;
    }
    if (!PresenceWords::isValidState(state)) {
        LOG_WARNING() << "Presence " << state << " is outside " << PresenceWords::FirstState << " to "
                      << PresenceWords::LastState << "; not published";
        return;
    }
    m_Controller->publishState(state, manual);
}

void PresenceData::setStatusText(const QString& text)
{
    if (!m_Controller) {
        LOG_WARNING() << "Only the own status text can be set";
        return;
    }
    m_Controller->publishStatusText(text);
}

void PresenceData::setLocation(const QVariantMap& location)
{
    // Unlike the two slots above, a location without a controller is dropped without a log.
    if (!m_Controller)
        return;
    m_Controller->publishLocation(location);
}

void PresenceData::setAvatar(const QString& avatar)
{
    if (avatar == m_Avatar)
        return;
    m_Avatar = avatar;
    emit avatarChanged();
}

void PresenceData::setAvatarPath(const QString& path)
{
    // A dropped file comes as its address; an address that names no local
    // file stays as it is (never empty, which would clear the picture).
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QString local = QUrl(path).toLocalFile();
        if (!local.isEmpty()) {
            emit avatarPathChosen(local);
            return;
        }
        LOG_WARNING() << "The own picture's address names no local file";
    }
    emit avatarPathChosen(path);
}

} // namespace Presence
} // namespace Vyx
