/*
 * Turns the roster's user actions into requests through the Send function given at construction,
 * after checking them against the contact table and the built-in group ids. Each command method
 * goes through command(), which wraps the reply: a refusal is logged and signalled as
 * commandRefused, and then the optional Done callback hears the reply's id or the reason. The
 * helpers in the anonymous namespace shape the arguments: propertiesRecord for contact properties
 * and idList for lists of ids. Nothing here changes the table or the groups; results show only
 * when the service reports them.
 */
#include "RosterCommands.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/AvatarImage.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Contacts/ContactTable.h>
#include <Vyx/Contacts/IGroup.h>

#include <QFile>
#include <QPointer>

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;

namespace Vyx {
namespace Contacts {

namespace {

// Field names of the envelope for the properties a Contact of the service
// carries; other properties travel by their key number.
QString fieldOf(Properties::Key key)
{
    // Each listed key maps to its envelope field name. Any other key becomes its number as text,
    // so a key whose value is 12 travels as "12".
    switch (key) {
    case Properties::Name: return ContactsWords::Field::Name;
    case Properties::Sip: return ContactsWords::Field::Sip;
    case Properties::Jid: return ContactsWords::Field::Jid;
    case Properties::Phone: return ContactsWords::Field::Phone;
    case Properties::Mobile: return ContactsWords::Field::Mobile;
    case Properties::Email: return ContactsWords::Field::Email;
    case Properties::Title: return ContactsWords::Field::Title;
    case Properties::Company: return ContactsWords::Field::Company;
    case Properties::Location: return ContactsWords::Field::Location;
    default: return QString::number(int(key));
    }
}

QVariantMap propertiesRecord(const QMap<Properties::Key, QVariant>& properties)
{
    // Keys of None are dropped and every value is sent as text, so a non-string property arrives
    // in its string form.
    QVariantMap record;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (it.key() != Properties::None)
            record.insert(fieldOf(it.key()), it.value().toString());
    }
    return record;
}

QVariantList idList(const QList<int>& ids)
{
    // Order and duplicates are kept as given.
    QVariantList list;
    for (int id : ids)
        list.append(id);
    return list;
}

} // namespace

// Only a reference to the table is held, so the table must outlive this object.
RosterCommands::RosterCommands(const ContactTable& table, Send send, QObject* parent)
    : QObject(parent)
    , m_Table(table)
    , m_Send(std::move(send))
{}

void RosterCommands::send(const QString& verb, const QString& target, const QVariantMap& arguments,
                          Backend::Channel::ReplyHandler onReply) const
{
    // Without a Send function the request is dropped and onReply never runs, so no Done callback
    // runs either.
    if (m_Send)
        m_Send(verb, target, arguments, std::move(onReply));
}

void RosterCommands::command(const QString& verb, const QString& target, const QVariantMap& arguments, QObject* context,
                             Done done)
{
    // The guard turns null if the context is destroyed before the reply. hasContext tells that
    // case apart from a call made with no context at all, where done always runs.
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    send(verb, target, arguments, [this, verb, guard, hasContext, done](const Backend::Reply& reply) {
        if (!reply.success) {
            // Refusals are logged and signalled even when done is skipped below.
            LOG_WARNING() << "Contacts: " << verb << " refused: " << reply.error;
            emit commandRefused(verb, reply.error);
        }
        if (!done || (hasContext && !guard))
            return;
        // On success, done gets the reply's Id (0 if the reply carries none) and an empty reason.
        // On refusal it gets 0 and the reply data's Error field, falling back to the reply's own
        // error text.
        done(reply.success ? reply.data.value(Backend::Keys::Id).toInt() : 0,
             reply.success ? QString() : reply.data.value(ContactsWords::Field::Error, reply.error).toString());
    });
}

void RosterCommands::addGroup(const QString& name)
{
    command(ContactsWords::Verb::AddGroup, QString(), {{ContactsWords::Field::Name, name}});
}

void RosterCommands::removeGroup(int groupId)
{
    // The built-in groups are never sent for removal.
    if (groupId != IGroup::AllContactsId && groupId != IGroup::FavoritesId)
        command(ContactsWords::Verb::RemoveGroup, ContactsWords::Value::GroupTarget.arg(groupId), QVariantMap());
}

void RosterCommands::setFavourite(const ContactPtr& contact, bool favourite)
{
    // Null, temporary and unsaved (id 0) contacts are not sent.
    if (contact && !contact->isTemporary() && contact->getId() != 0)
        command(favourite ? ContactsWords::Verb::AddFavourite : ContactsWords::Verb::RemoveFavourite,
                QString::number(contact->getId()), QVariantMap());
}

void RosterCommands::addContact(const QMap<Properties::Key, QVariant>& properties, const QList<int>& groupIds,
                                QObject* context, Done done)
{
    command(ContactsWords::Verb::AddContact, QString(),
            {{ContactsWords::Field::Properties, propertiesRecord(properties)},
             {ContactsWords::Field::Groups, idList(groupIds)}},
            context, std::move(done));
}

void RosterCommands::removeContact(const ContactPtr& contact)
{
    // Besides the checks of setFavourite, the table must list this very object under its id, so a
    // stale pointer to a replaced contact sends nothing.
    if (!contact || contact->isTemporary() || contact->getId() == 0
        || m_Table.value(contact->getId()) != contact.data())
        return;
    removeContacts({contact->getId()});
}

void RosterCommands::removeContacts(const QList<int>& ids)
{
    // Ids the table does not know, temporary contacts and repeats are dropped. For example, [4, 4,
    // 9] with 9 unknown sends [4], and nothing is sent if no id is left.
    QList<int> known;
    for (int id : ids) {
        const IContact* contact = m_Table.value(id);
        if (contact && !contact->isTemporary() && !known.contains(id))
            known.append(id);
    }
    if (!known.isEmpty())
        command(ContactsWords::Verb::RemoveContacts, QString(), {{ContactsWords::Field::Ids, idList(known)}});
}

void RosterCommands::addToGroup(int groupId, const QList<int>& ids)
{
    regroup(groupId, ids, true);
}

void RosterCommands::removeFromGroup(int groupId, const QList<int>& ids)
{
    regroup(groupId, ids, false);
}

void RosterCommands::regroup(int groupId, const QList<int>& ids, bool in)
{
    // Favourites have no group request. Each id becomes its own favourite command, and an id the
    // table does not know yields a null pointer that setFavourite skips.
    if (groupId == IGroup::FavoritesId) {
        for (int id : ids)
            setFavourite(ContactPtr(m_Table.value(id)), in);
        return;
    }
    // Unlike removeContacts, the ids are sent as given and are not checked against the table.
    if (!ids.isEmpty() && groupId != IGroup::AllContactsId)
        command(in ? ContactsWords::Verb::AddToGroup : ContactsWords::Verb::RemoveFromGroup, QString(),
                {{ContactsWords::Field::Group, groupId}, {ContactsWords::Field::Ids, idList(ids)}});
}

void RosterCommands::updateContact(int id, const QMap<Properties::Key, QVariant>& properties, QObject* context,
                                   Done done)
{
    // The contact's id is the target, as text.
    command(ContactsWords::Verb::UpdateContact, QString::number(id),
            {{ContactsWords::Field::Properties, propertiesRecord(properties)}}, context, std::move(done));
}

QString RosterCommands::setAvatarFile(const QString& path)
{
    // An empty path is not a refusal: the clear request goes out and the return is empty.
    if (path.isEmpty()) {
        clearAvatar();
        return QString();
    }
    QFile file(path);
    QString refused;
    // Checks run in order: the file must be readable, then its size is taken from the file system,
    // then its header goes through AvatarImage::inspect. The first failure gives the reason.
    if (!file.open(QIODevice::ReadOnly)) {
        refused = QStringLiteral("the file cannot be read");
    } else if (file.size() > Backend::AvatarImage::MaxBytes) {
        refused = QStringLiteral("the picture is larger than 1 MiB");
    } else {
        // One byte more than allowed: a file that grows while read is refused too.
        const QByteArray bytes = file.read(Backend::AvatarImage::MaxBytes + 1);
        const Backend::AvatarImage::Info info = Backend::AvatarImage::inspect(bytes);
        if (info.error.isEmpty()) {
            // An empty return only means the request went out. A refusal by the service arrives
            // later through commandRefused.
            command(ContactsWords::Verb::SetAvatar, QString(),
                    {{ContactsWords::Field::Bytes, bytes}, {ContactsWords::Field::Type, info.type}});
            return QString();
        }
        refused = info.error;
    }
    LOG_WARNING() << "Own picture not changed: " << refused;
    emit avatarRefused(refused);
    return refused;
}

void RosterCommands::clearAvatar()
{
    command(ContactsWords::Verb::ClearAvatar, QString(), QVariantMap());
}

} // namespace Contacts
} // namespace Vyx
