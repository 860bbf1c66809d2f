#pragma once

#include <Vyx/Backend/Envelope.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

class QXmppRosterManager;

namespace Vyx {
namespace Xmpp {

// The user's groups of contacts, kept in the roster's entries: their ids,
// the groups the contact list was told of, their order and the groups the
// user made here.
// - The groups a roster entry names become the list's groups (a group the
//   roster gains is told as "group-added" before its member; one no entry
//   has any more goes as "group-removed", but one made or emptied here
//   stays for the session).
// - add-group, rename-group, remove-group, add-to-group and
//   remove-from-group edit the roster's entries (the server's pushes tell
//   the result); move-first, move-up, move-down and move-last order the
//   groups for the session ("group-order"): a server keeps no order, so
//   they are sorted by name at sign-in.
// Names from the server are plain text of at most 1024 characters; a name
// given here is one of 1 to 256 characters on one line. Every event leaves
// from the event loop or from the roster's own signals, never inside a
// request.
class XmppRosterGroups : public QObject
{
    Q_OBJECT

public:
    using Sink = std::function<void(const Backend::Event& event)>;
    // The roster's own spelling of the address of a contact id (empty for
    // none).
    using AddressOf = std::function<QString(int contactId)>;

    XmppRosterGroups(QXmppRosterManager* roster, AddressOf addressOf, Sink sink, QObject* parent = nullptr);

    // Whether `verb` of the contacts area is one of the groups'.
    static bool handles(const QString& verb);
    Backend::Reply handle(const Backend::Request& request);

    // The id of a group's name (made at first use).
    int idOf(const QString& name);
    // The groups of a roster entry, as the contact list shows their names.
    QSet<QString> groupsOf(const QString& bareJid) const;
    // The groups of the roster's entries `jids`, with the contact ids
    // (`contactIdOf`) of their members, as the contact list takes them at
    // sign-in: all told, ordered by name.
    QVariantList opening(const QStringList& jids, const std::function<int(const QString&)>& contactIdOf);
    // Tells the groups among `names` that the contact list has not heard of
    // yet.
    void tellNew(const QSet<QString>& names);
    // Takes back the told groups that no roster entry has any more (but
    // those the user made or emptied here).
    void dropEmpty();

private:
    // A group of the list by its id ("g<id>" or the number); empty for none.
    QString named(const QVariant& value) const;
    Backend::Reply addOrRename(const Backend::Request& request);
    Backend::Reply remove(const Backend::Request& request);
    Backend::Reply move(const Backend::Request& request);
    Backend::Reply editMembers(const Backend::Request& request);
    // Sets the groups of a roster entry on the server (its name and
    // subscription stay); the server's push tells the result.
    void editGroups(const QString& bareJid, const QSet<QString>& groups);
    void added(int id, const QString& name, int q);
    void later(const Backend::Event& event);

    QPointer<QXmppRosterManager> m_Roster;
    AddressOf m_AddressOf;
    Sink m_Sink;
    QHash<QString, int> m_Ids;
    int m_NextId = 1;
    QSet<QString> m_Told; // the groups the contact list has
    // Their order in the list, first first.
    QStringList m_Order;
    // Groups made or emptied by the user here: a roster keeps no group
    // without members, the contact list keeps them for the session.
    QSet<QString> m_Own;
};

} // namespace Xmpp
} // namespace Vyx
