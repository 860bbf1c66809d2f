#pragma once

#include <Vyx/Backend/Channel.h>
#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/Contacts/Properties.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QVariantMap>

#include <functional>

namespace Vyx {
namespace Contacts {

class ContactTable;

// The roster's commands to the service: contacts added, changed, removed
// and grouped, groups added and removed, favourites and the own picture.
// Each is a request; its effect shows when the service reports it. Commands
// about contacts the table does not list as roster contacts, about the
// built-in groups or with nothing to do are not sent. A refusal is logged and
// told (commandRefused) before the command's own callback runs.
class RosterCommands : public QObject
{
    Q_OBJECT

public:
    // Sends one request of the contacts area (the manager's channel).
    using Send = std::function<void(const QString& verb, const QString& target, const QVariantMap& arguments,
                                    Backend::Channel::ReplyHandler onReply)>;
    // The new or changed contact's id, or 0 and the reason.
    using Done = std::function<void(int id, const QString& error)>;

    RosterCommands(const ContactTable& table, Send send, QObject* parent = nullptr);

    // One command; `done` runs (while `context` lives, when one is given)
    // with the reply's id, or 0 and the service's reason.
    void command(const QString& verb, const QString& target, const QVariantMap& arguments, QObject* context = nullptr,
                 Done done = Done());
    // One request with its own reply handling.
    void send(const QString& verb, const QString& target, const QVariantMap& arguments,
              Backend::Channel::ReplyHandler onReply) const;

    void addGroup(const QString& name);
    void removeGroup(int groupId);
    void setFavourite(const ContactPtr& contact, bool favourite);
    void addContact(const QMap<Properties::Key, QVariant>& properties, const QList<int>& groupIds, QObject* context,
                    Done done);
    void removeContact(const ContactPtr& contact);
    void removeContacts(const QList<int>& ids);
    void addToGroup(int groupId, const QList<int>& ids);
    void removeFromGroup(int groupId, const QList<int>& ids);
    void updateContact(int id, const QMap<Properties::Key, QVariant>& properties, QObject* context, Done done);
    // The own picture from a PNG or JPEG file, checked from its header (at
    // most 1 MiB and 4096 pixels a side); a refusal is logged, told and
    // returned (empty when sent). An empty path clears the picture.
    QString setAvatarFile(const QString& path);
    void clearAvatar();

signals:
    void commandRefused(const QString& verb, const QString& reason);
    void avatarRefused(const QString& reason);

private:
    // Into the group, or out of it; the favourites one by one.
    void regroup(int groupId, const QList<int>& ids, bool in);

    const ContactTable& m_Table;
    Send m_Send;
};

} // namespace Contacts
} // namespace Vyx
