/*
 * Keeps one contact's data: a key-sorted property list with the name text cached in m_Name, a
 * display name with fallbacks, flags, a BLF state, and a presence object made only on first
 * request. Setters return early on an unchanged value and otherwise emit their change signal.
 * Presence told before the object exists waits in m_Initial, seeds the object when it is made, and
 * answers the read helpers until then.
 */
#include "IContact.h"

#include <Vyx/Contacts/Contacts.h>

#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Presence/PresenceData.h>

#include <QDateTime>

#include <algorithm>

namespace Vyx {
namespace Contacts {

// Id -1 marks a contact that is not numbered yet; ContactsImpl::addContact numbers any negative
// id.
IContact::IContact(QObject* parent)
    : IContact(-1, parent)
{}

IContact::IContact(int id, QObject* parent)
    : QObject(parent)
    , m_Id(id)
{}

IContact::~IContact() = default;

QString IContact::getDisplayName() const
{
    // Fallback order: the given display name, the name text, first plus last name, then the
    // primary address. For example, first name "Ann" with no last name gives "Ann" after trimming,
    // while neither name gives an empty text, so the address is used.
    if (!m_DisplayName.isEmpty())
        return m_DisplayName;
    const QString name = getName();
    if (!name.isEmpty())
        return name;
    // A directory entry may give only its parts (its name being just the
    // two of them): the person's name before an address.
    const QString parts = (m_Properties.value(Properties::FirstName).toString() + QLatin1Char(' ')
                           + m_Properties.value(Properties::LastName).toString())
                              .trimmed();
    return parts.isEmpty() ? getPrimaryText() : parts;
}

void IContact::setDisplayName(const QString& name)
{
    if (name == m_DisplayName)
        return;
    m_DisplayName = name;
    emit nameChanged();
}

QString IContact::getPrimaryText() const
{
    // Returns the first non-empty of SIP, phone, mobile and IM address, or an empty text when all
    // are empty.
    for (Properties::Key key : {Properties::Sip, Properties::Phone, Properties::Mobile, Properties::Jid}) {
        const QString text = m_Properties.value(key).toString();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

void IContact::subscribe()
{
    // Does nothing when the parent is not a Contacts manager, for example a contact owned by a
    // ContactsImpl store.
    if (auto* manager = qobject_cast<Contacts*>(parent()))
        manager->subscribe(this);
}

void IContact::unsubscribe()
{
    if (auto* manager = qobject_cast<Contacts*>(parent()))
        manager->unsubscribe(this);
}

void IContact::setId(int id)
{
    if (id == m_Id)
        return;
    m_Id = id;
    emit idChanged();
}

void IContact::setTemporary(bool temporary)
{
    if (temporary == m_Temporary)
        return;
    m_Temporary = temporary;
    emit temporaryChanged();
}

void IContact::setRoomTitle(const QString& title)
{
    if (m_RoomTitle == title)
        return;
    m_RoomTitle = title;
    emit propertiesChanged();
}

void IContact::setProperty(Properties::Key key, const QVariant& value)
{
    if (m_Properties.value(key) == value)
        return;
    m_Properties.insert(key, value);
    // m_Name is updated before the signals so that handlers of nameChanged read the new name.
    if (key == Properties::Name)
        m_Name = value.toString();
    emit propertiesChanged();
    if (key == Properties::Name)
        emit nameChanged();
}

bool IContact::setProperties(const QMap<Properties::Key, QVariant>& properties,
                             QMap<Properties::Key, QVariant>& changed, bool notify)
{
    if (properties.isEmpty())
        return false;
    bool nameTouched = false;
    // Fast path for a contact with no properties yet: the QMap is already in key order, so fromMap
    // yields a sorted list, and every given key counts as changed.
    if (m_Properties.isEmpty() && changed.isEmpty()
        && std::all_of(properties.cbegin(), properties.cend(),
                       [](const QVariant& value) { return value.type() == QVariant::String; })) {
        // A new contact takes a map of texts in one step.
        m_Properties = PropertyList::fromMap(properties);
        changed = properties;
        const auto name = properties.constFind(Properties::Name);
        nameTouched = name != properties.cend();
        if (nameTouched)
            m_Name = name->toString();
    } else {
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            // Other values are stored as text. For example, Phone given as int 123 is compared and
            // stored as "123", and keys whose text is unchanged are skipped.
            const QVariant value(it.value().toString());
            if (m_Properties.value(it.key()) == value)
                continue;
            m_Properties.insert(it.key(), value);
            changed.insert(it.key(), value);
            if (it.key() == Properties::Name)
                m_Name = value.toString();
            nameTouched = nameTouched || it.key() == Properties::Name;
        }
    }
    // changed may already hold entries from the caller, which also trigger the signals. The return
    // is true for any non-empty map, even when nothing changed.
    if (notify && !changed.isEmpty()) {
        emit propertiesChanged();
        if (nameTouched)
            emit nameChanged();
    }
    return true;
}

bool IContact::takeProperties(PropertyList properties)
{
    if (properties.isEmpty() || !m_Properties.isEmpty())
        return false;
    // Values are converted only when some value is not text; a list of texts is taken as is.
    if (!std::all_of(properties.begin(), properties.end(),
                     [](const PropertyList::Entry& entry) { return entry.value.type() == QVariant::String; })) {
        PropertyList texts;
        texts.reserve(properties.size());
        for (const PropertyList::Entry& entry : properties)
            texts.insert(entry.key, QVariant(entry.value.toString()));
        properties = texts;
    }
    m_Properties = std::move(properties);
    m_Name = m_Properties.value(Properties::Name).toString();
    return true;
}

Presence::PresenceData* IContact::getPresence() const
{
    if (!m_Presence) {
        // Parented to the contact; the const_cast is needed because this getter is const but
        // creates the object.
        m_Presence = new Presence::PresenceData(const_cast<IContact*>(this));
        if (m_Initial.state != 0 || !m_Initial.statusText.isEmpty())
            m_Presence->update(m_Initial.state, m_Initial.statusText, false);
        if (m_Initial.dateMs > 0 || !m_Initial.location.isEmpty() || !m_Initial.devices.isEmpty())
            m_Presence->setDetails(m_Initial.location, m_Initial.dateMs, m_Initial.devices);
        // The seed is cleared once used; from here on the object alone holds the presence.
        m_Initial = InitialPresence();
    }
    return m_Presence;
}

void IContact::setInitialPresence(int state, const QString& statusText, const QString& location, qint64 dateMs,
                                  const QVariantList& devices)
{
    if (m_Presence) {
        // With the object present, an invalid state leaves its state and text alone, but the
        // details are still replaced.
        if (Backend::Vocabulary::Presence::isValidState(state))
            m_Presence->update(state, statusText, false);
        m_Presence->setDetails(location, dateMs, devices);
        return;
    }
    m_Initial = InitialPresence();
    // The status text is kept only together with a valid state.
    if (Backend::Vocabulary::Presence::isValidState(state)) {
        m_Initial.state = state;
        m_Initial.statusText = statusText;
    }
    m_Initial.location = location;
    // Without a date of its own the presence dates from its arrival, as the
    // presence object dates a change.
    const bool told = m_Initial.state != 0 || !m_Initial.statusText.isEmpty();
    // For example, dateMs 0 with a valid state gives the current time, while dateMs 0 with no
    // state and no text gives 0.
    m_Initial.dateMs = dateMs > 0 ? dateMs : (told ? QDateTime::currentMSecsSinceEpoch() : 0);
    m_Initial.devices = devices;
}

int IContact::presenceState() const
{
    return m_Presence ? m_Presence->internalPresence() : m_Initial.state;
}

bool IContact::isOnline() const
{
    return m_Presence ? m_Presence->online() : Presence::PresenceData::isOnlineState(m_Initial.state);
}

QString IContact::presenceStatusText() const
{
    return m_Presence ? m_Presence->statusText() : m_Initial.statusText;
}

QObject* IContact::presenceObject() const
{
    // Unlike the readers above, this creates the presence object, so reading the presence property
    // does too.
    return getPresence();
}

void IContact::setBlfState(BlfState state)
{
    if (state == m_BlfState)
        return;
    m_BlfState = state;
    emit blfStateChanged(state);
}

} // namespace Contacts
} // namespace Vyx
