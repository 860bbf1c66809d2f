#include "ContactRecords.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/AvatarImage.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Contacts/ContactTable.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Presence/PresenceData.h>

#include <QVarLengthArray>

#include <algorithm>

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;

namespace Vyx {
namespace Contacts {

namespace {

// The contact card field a record's key names by its number ("12"); 0 for
// any other key (the named fields, anything malformed or out of range).
int numberedKey(const QString& key)
{
    const ushort first = key.isEmpty() ? 0 : key.at(0).unicode();
    if (first < '1' || first > '9')
        return 0;
    bool number = false;
    const int value = key.toInt(&number);
    return number && value < 10000 ? value : 0;
}

// A contact's picture from its record's bytes (none: the default picture);
// bytes that are no acceptable picture leave the default one, logged.
void applyAvatar(IContact* contact, const QByteArray& bytes)
{
    QString refused;
    const QString address = Backend::AvatarImage::dataAddress(bytes, &refused);
    if (!refused.isEmpty())
        LOG_WARNING() << "The picture of contact " << contact->getId() << " is ignored: " << refused;
    contact->getPresence()->setAvatar(address);
}

} // namespace

ContactRecords::ContactRecords(ContactTable& table)
    : m_Table(table)
{}

void ContactRecords::fill(IContact* contact, const QVariantMap& record) const
{
    static const QList<QPair<const char*, Properties::Key>> fields{
        {"name", Properties::Name},   {"sip", Properties::Sip},         {"jid", Properties::Jid},
        {"phone", Properties::Phone}, {"mobile", Properties::Mobile},   {"email", Properties::Email},
        {"title", Properties::Title}, {"company", Properties::Company}, {"location", Properties::Location}};
    for (const auto& field : fields) {
        const QString value = record.value(QLatin1String(field.first)).toString();
        if (value.isEmpty() && record.contains(QLatin1String(field.first))
            && !contact->getProperty(field.second).toString().isEmpty())
            contact->setProperty(field.second, QString()); // cleared by an edit
        if (!value.isEmpty()) {
            contact->setProperty(field.second, value);
            const QString key = ContactTable::addressKey(value);
            if (field.second != Properties::Name && field.second != Properties::Title
                && field.second != Properties::Company && field.second != Properties::Location && !key.isEmpty())
                m_Table.claim(key, contact->getId());
        }
    }
    // Other properties travel by their key number (the contact card's fields).
    for (auto it = record.constBegin(); it != record.constEnd(); ++it)
        if (const int key = numberedKey(it.key()))
            contact->setProperty(Properties::Key(key), it.value().toString());
    const int state = record.value(ContactsWords::Field::Presence).toInt();
    if (Backend::Vocabulary::Presence::isValidState(state))
        contact->getPresence()->update(state, record.value(ContactsWords::Field::Status).toString(), false);
    contact->getPresence()->setDetails(record.value(ContactsWords::Field::PresenceLocation).toString(),
                                       record.value(ContactsWords::Field::PresenceDate).toLongLong(),
                                       record.value(ContactsWords::Field::Devices).toList());
    const auto avatar = record.constFind(ContactsWords::Field::Avatar);
    if (avatar != record.constEnd())
        applyAvatar(contact, avatar.value().toByteArray());
}

IContact* ContactRecords::make(int id, const QVariantMap& record, QObject* parent) const
{
    // What fill() does for a contact that has nothing yet.
    enum Field { Text, Presence, Status, PresenceLocation, PresenceDate, Devices, ServerId, Avatar };
    struct Known
    {
        Field field;
        Properties::Key key;
    };
    // Looked for by length first: a handful of short names, read for every
    // field of every contact of a roster.
    struct Name
    {
        QLatin1String name;
        Known known;
    };
    static const Name names[]{{QLatin1String("name"), {Text, Properties::Name}},
                              {QLatin1String("sip"), {Text, Properties::Sip}},
                              {QLatin1String("jid"), {Text, Properties::Jid}},
                              {QLatin1String("phone"), {Text, Properties::Phone}},
                              {QLatin1String("mobile"), {Text, Properties::Mobile}},
                              {QLatin1String("email"), {Text, Properties::Email}},
                              {QLatin1String("title"), {Text, Properties::Title}},
                              {QLatin1String("company"), {Text, Properties::Company}},
                              {QLatin1String("location"), {Text, Properties::Location}},
                              {QLatin1String("presence"), {Presence, Properties::Name}},
                              {QLatin1String("status"), {Status, Properties::Name}},
                              {QLatin1String("presence-location"), {PresenceLocation, Properties::Name}},
                              {QLatin1String("presence-date"), {PresenceDate, Properties::Name}},
                              {QLatin1String("devices"), {Devices, Properties::Name}},
                              {QLatin1String("id"), {ServerId, Properties::Name}},
                              {QLatin1String("avatar"), {Avatar, Properties::Name}}};
    const auto knownField = [](const QString& key) -> const Known* {
        for (const Name& each : names) {
            if (each.name.size() == key.size() && each.name == key)
                return &each.known;
        }
        return nullptr;
    };
    // The addresses a contact is found by, the first of a key winning. The
    // chat address first: it is often the call address without its scheme,
    // whose key is then known without a copy.
    static const Properties::Key addresses[]
        = {Properties::Jid, Properties::Sip, Properties::Phone, Properties::Mobile, Properties::Email};

    auto* contact = new IContact(id, parent);
    PropertyList::Builder texts;
    QVarLengthArray<QPair<Properties::Key, QString>, 4> numbered;
    int state = 0;
    QString status;
    QString presenceLocation;
    qint64 presenceDate = 0;
    QVariantList devices;
    QByteArray avatar;
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        const Known* field = knownField(it.key());
        if (!field) {
            // Other properties travel by their key number (the contact
            // card's fields); they go over the named ones, as in fill().
            if (const int key = numberedKey(it.key()))
                numbered.append({Properties::Key(key), it.value().toString()});
            continue;
        }
        switch (field->field) {
        case Text: {
            const QString value = it.value().toString();
            if (!value.isEmpty())
                texts.set(field->key, value);
            break;
        }
        case Presence: state = it.value().toInt(); break;
        case Status: status = it.value().toString(); break;
        case PresenceLocation: presenceLocation = it.value().toString(); break;
        case PresenceDate: presenceDate = it.value().toLongLong(); break;
        case Devices: devices = it.value().toList(); break;
        case ServerId: contact->setServerId(it.value().toInt()); break;
        case Avatar: avatar = it.value().toByteArray(); break;
        }
    }
    // The contact's own keys so far: an address whose key it has already is
    // not looked up again.
    QVarLengthArray<QString, 5> keys;
    for (Properties::Key key : addresses) {
        const QString address = texts.value(key);
        if (address.isEmpty())
            continue;
        // The call address that is "sip:" and a key the contact has already
        // (its chat address, most often) is not read through.
        if (std::any_of(keys.cbegin(), keys.cend(), [&address](const QString& known) {
                return address.size() == known.size() + 4 && address.startsWith(QLatin1String("sip:"))
                       && address.endsWith(known);
            }))
            continue;
        QStringView view;
        QString made;
        if (!ContactTable::plainAddressKey(address, &view)) {
            made = ContactTable::addressKey(address);
            view = made;
        }
        if (view.isEmpty() || std::any_of(keys.cbegin(), keys.cend(), [view](const QString& known) {
                return QStringView(known) == view;
            }))
            continue;
        keys.append(!made.isNull() ? made : view.size() == address.size() ? address : view.toString());
        m_Table.claim(keys.last(), id);
    }
    for (const auto& each : numbered)
        texts.set(each.first, each.second);
    contact->takeProperties(texts.take());
    // Kept by the contact until its presence object is first asked for.
    contact->setInitialPresence(state, status, presenceLocation, presenceDate, devices);
    if (!avatar.isEmpty())
        applyAvatar(contact, avatar);
    return contact;
}

} // namespace Contacts
} // namespace Vyx
