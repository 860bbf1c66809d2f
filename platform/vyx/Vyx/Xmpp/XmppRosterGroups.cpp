/*
 * Keeps the contact list's groups in step with the XMPP roster, where a group is only a name on
 * roster items. Each name gets a numeric id (targets look like "g<id>") and a place in a display
 * order; m_Told holds the names the contact list has been told of, and m_Own holds names kept even
 * while no roster entry carries them. Requests change the roster by rewriting whole items' group
 * sets and answer at once, while the matching events go out on the next turn of the event loop.
 * opening() seeds the state, then tellNew() and dropEmpty() follow roster changes.
 */
#include "XmppRosterGroups.h"

#include "XmppReplies.h"
#include "XmppText.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>

#include <Hyl/Core/Logging/Log.h>

#include <QMap>
#include <QTimer>

#include <QXmppRosterManager.h>

namespace Vyx {
namespace Xmpp {

namespace ContactsWords = Backend::Vocabulary::Contacts;
using Replies::ok;
using Replies::refused;

namespace {

// A freshly announced group has no members yet; q is its 1-based place in the order.
Backend::Event groupAdded(int id, const QString& name, int q)
{
    return Backend::Event{ContactsWords::Area,
                          ContactsWords::Event::GroupAdded,
                          ContactsWords::Value::GroupTarget.arg(id),
                          {{Backend::Keys::Id, id},
                           {ContactsWords::Field::Name, name},
                           {ContactsWords::Field::Contacts, QVariantList()},
                           {ContactsWords::Field::Q, q}}};
}

} // namespace

XmppRosterGroups::XmppRosterGroups(QXmppRosterManager* roster, AddressOf addressOf, Sink sink, QObject* parent)
    : QObject(parent)
    , m_Roster(roster)
    , m_AddressOf(std::move(addressOf))
    , m_Sink(std::move(sink))
{}

bool XmppRosterGroups::handles(const QString& verb)
{
    return verb == ContactsWords::Verb::AddGroup || verb == ContactsWords::Verb::RenameGroup
           || verb == ContactsWords::Verb::RemoveGroup || verb == ContactsWords::Verb::AddToGroup
           || verb == ContactsWords::Verb::RemoveFromGroup || verb == ContactsWords::Verb::MoveFirst
           || verb == ContactsWords::Verb::MoveUp || verb == ContactsWords::Verb::MoveDown
           || verb == ContactsWords::Verb::MoveLast;
}

void XmppRosterGroups::later(const Backend::Event& event)
{
    // Queued with `this` as context, so the event reaches the sink after the reply has been
    // returned, and never if this object is gone by then.
    QTimer::singleShot(0, this, [this, event] { m_Sink(event); });
}

// Hands out a new id the first time a name is seen. Ids are never taken back: remove keeps the
// name's entry, so a later idOf of that name returns the same number.
int XmppRosterGroups::idOf(const QString& name)
{
    auto it = m_Ids.find(name);
    if (it == m_Ids.end())
        it = m_Ids.insert(name, m_NextId++);
    return it.value();
}

QSet<QString> XmppRosterGroups::groupsOf(const QString& bareJid) const
{
    QSet<QString> names;
    if (!m_Roster)
        return names;
    // Names are cleaned and cut to MaxNameLength, and names that clean down to nothing are left
    // out, so callers compare cleaned names throughout.
    for (const QString& group : m_Roster->getRosterEntry(bareJid).groups()) {
        const QString name = Text::plain(group, MaxNameLength);
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

QVariantList XmppRosterGroups::opening(const QStringList& jids, const std::function<int(const QString&)>& contactIdOf)
{
    // Groups first, with their members, as the contact list expects them.
    QMap<QString, QVariantList> members;
    // QMap keeps the groups sorted by name, so the first order is alphabetical, and a group is
    // listed only if some given contact is in it.
    for (const QString& jid : jids) {
        for (const QString& group : m_Roster->getRosterEntry(jid).groups()) {
            const QString name = Text::plainLogged(group, MaxNameLength, "a group's name", jid);
            if (!name.isEmpty())
                members[name].append(contactIdOf(jid));
        }
    }
    QVariantList groups;
    for (auto it = members.begin(); it != members.end(); ++it) {
        // Every listed group counts as told and goes to the end of the order; its q is the order's
        // size after the append, e.g. the third group gets 3.
        m_Told.insert(it.key());
        m_Order.append(it.key());
        groups.append(QVariantMap{{Backend::Keys::Id, idOf(it.key())},
                                  {ContactsWords::Field::Name, it.key()},
                                  {ContactsWords::Field::Contacts, it.value()},
                                  {ContactsWords::Field::Q, m_Order.size()}});
    }
    return groups;
}

void XmppRosterGroups::editGroups(const QString& bareJid, const QSet<QString>& groups)
{
    // A roster set of the whole item: the name goes along unchanged.
    m_Roster->addItem(bareJid, m_Roster->getRosterEntry(bareJid).name(), groups);
}

// Names already told are skipped, so calling this with the same set again sends no duplicate
// events.
void XmppRosterGroups::tellNew(const QSet<QString>& names)
{
    for (const QString& name : names) {
        if (m_Told.contains(name))
            continue;
        m_Told.insert(name);
        m_Order.append(name);
        m_Sink(groupAdded(idOf(name), name, m_Order.size()));
    }
}

void XmppRosterGroups::dropEmpty()
{
    if (!m_Roster)
        return;
    QSet<QString> used;
    for (const QString& jid : m_Roster->getRosterBareJids())
        used.unite(groupsOf(jid));
    // Iterates a copy because the loop removes from m_Told.
    const QSet<QString> told = m_Told;
    for (const QString& name : told) {
        // A group survives while any roster entry carries it or while it is one of the user's own
        // groups.
        if (used.contains(name) || m_Own.contains(name))
            continue;
        m_Told.remove(name);
        m_Order.removeAll(name);
        m_Sink(Backend::Event{ContactsWords::Area, ContactsWords::Event::GroupRemoved,
                              ContactsWords::Value::GroupTarget.arg(idOf(name)), QVariantMap()});
    }
}

QString XmppRosterGroups::named(const QVariant& value) const
{
    // Takes a plain number or "g" plus a number: "g7" fails toInt, then "7" gives id 7. Anything
    // else, or an id whose name was never told, gives an empty name.
    bool number = false;
    int id = value.toInt(&number);
    if (!number && value.toString().startsWith(QLatin1Char('g')))
        id = value.toString().mid(1).toInt(&number);
    const QString name = number ? m_Ids.key(id) : QString();
    return m_Told.contains(name) ? name : QString();
}

Backend::Reply XmppRosterGroups::handle(const Backend::Request& request)
{
    const QString& verb = request.verb;
    if (!m_Roster)
        return refused(QStringLiteral("no roster"));
    if (verb == ContactsWords::Verb::AddGroup || verb == ContactsWords::Verb::RenameGroup)
        return addOrRename(request);
    if (verb == ContactsWords::Verb::RemoveGroup)
        return remove(request);
    if (verb == ContactsWords::Verb::MoveFirst || verb == ContactsWords::Verb::MoveUp
        || verb == ContactsWords::Verb::MoveDown || verb == ContactsWords::Verb::MoveLast)
        return move(request);
    // Among the verbs handles() accepts, only add-to-group and remove-from-group are left to reach
    // here.
    return editMembers(request);
}

Backend::Reply XmppRosterGroups::addOrRename(const Backend::Request& request)
{
    const bool rename = request.verb == ContactsWords::Verb::RenameGroup;
    // The name is cleaned and simplified, so inner runs of whitespace become one space before the
    // length check.
    const QString name
        = Text::plain(request.arguments.value(ContactsWords::Field::Name).toString(), MaxNameLength + 1).simplified();
    if (name.isEmpty() || name.size() > 256)
        return refused(QStringLiteral("a group needs a name of 1 to 256 characters"));
    const QString old = rename ? named(request.target) : QString();
    if (rename && old.isEmpty())
        return refused(QStringLiteral("no group %1").arg(request.target.left(64)));
    // Renaming a group to its current name is accepted without any change or event.
    if (name == old)
        return ok();
    // A name already told is refused, both for a new group and as a rename target.
    if (m_Told.contains(name))
        return Backend::Reply{0,
                              false,
                              ContactsWords::Value::GroupExists,
                              {{ContactsWords::Field::Error, ContactsWords::Value::GroupExists}}};
    if (!rename) {
        // A new group has no roster entry yet, so it is marked own to stay through dropEmpty.
        m_Own.insert(name);
        const int id = idOf(name);
        m_Told.insert(name);
        m_Order.append(name);
        later(groupAdded(id, name, m_Order.size()));
        return ok({{ContactsWords::Field::Group, ContactsWords::Value::GroupTarget.arg(id)}});
    }
    // The group keeps its id under the new name: the members' pushes find
    // it there.
    const int id = idOf(old);
    m_Ids.remove(old);
    m_Ids.insert(name, id);
    m_Told.remove(old);
    m_Told.insert(name);
    const int place = m_Order.indexOf(old);
    if (place >= 0)
        m_Order[place] = name;
    // Kept while the members' pushes are on their way.
    m_Own.remove(old);
    m_Own.insert(name);
    // Each member's whole set is rewritten with the old name swapped for the new one.
    for (const QString& jid : m_Roster->getRosterBareJids()) {
        QSet<QString> names = groupsOf(jid);
        if (names.remove(old))
            editGroups(jid, names << name);
    }
    later(Backend::Event{ContactsWords::Area,
                         ContactsWords::Event::GroupRenamed,
                         ContactsWords::Value::GroupTarget.arg(id),
                         {{ContactsWords::Field::Name, name}}});
    return ok();
}

Backend::Reply XmppRosterGroups::remove(const Backend::Request& request)
{
    const QString name = named(request.target);
    if (name.isEmpty())
        return refused(QStringLiteral("no group %1").arg(request.target.left(64)));
    // The name stays in m_Ids, so idOf below still gives the removed group's id.
    m_Told.remove(name);
    m_Own.remove(name);
    m_Order.removeAll(name);
    for (const QString& jid : m_Roster->getRosterBareJids()) {
        QSet<QString> names = groupsOf(jid);
        if (names.remove(name))
            editGroups(jid, names);
    }
    later(Backend::Event{ContactsWords::Area, ContactsWords::Event::GroupRemoved,
                         ContactsWords::Value::GroupTarget.arg(idOf(name)), QVariantMap()});
    return ok();
}

Backend::Reply XmppRosterGroups::move(const Backend::Request& request)
{
    const QString& verb = request.verb;
    // An unknown target gives an empty name, which is not in the order, so at is -1.
    const int at = m_Order.indexOf(named(request.target));
    if (at < 0)
        return refused(QStringLiteral("no group %1").arg(request.target.left(64)));
    const int last = m_Order.size() - 1;
    // With order [A, B, C], move-up on C (at 2) gives to 1 and [A, C, B]; move-down on the last
    // group and move-up on the first stay in place and change nothing.
    const int to = verb == ContactsWords::Verb::MoveFirst  ? 0
                   : verb == ContactsWords::Verb::MoveUp   ? qMax(0, at - 1)
                   : verb == ContactsWords::Verb::MoveDown ? qMin(last, at + 1)
                                                           : last;
    if (to == at)
        return ok();
    m_Order.move(at, to);
    QVariantList order;
    // The event carries the full order, each group's id with q from 1 upward.
    for (int i = 0; i < m_Order.size(); ++i)
        order.append(QVariantMap{{Backend::Keys::Id, idOf(m_Order.at(i))}, {ContactsWords::Field::Q, i + 1}});
    later(Backend::Event{
        ContactsWords::Area, ContactsWords::Event::GroupOrder, QString(), {{ContactsWords::Field::Groups, order}}});
    return ok();
}

// add-to-group and remove-from-group
Backend::Reply XmppRosterGroups::editMembers(const Backend::Request& request)
{
    const QString name = named(request.arguments.value(ContactsWords::Field::Group));
    if (name.isEmpty())
        return refused(QStringLiteral("no group %1")
                           .arg(request.arguments.value(ContactsWords::Field::Group).toString().left(64)));
    const bool add = request.verb == ContactsWords::Verb::AddToGroup;
    int edited = 0;
    for (const QVariant& value : request.arguments.value(ContactsWords::Field::Ids).toList()) {
        // Ids the address callback cannot map, or any id when no callback was given, are skipped.
        const QString jid = m_AddressOf ? m_AddressOf(value.toInt()) : QString();
        if (jid.isEmpty())
            continue;
        QSet<QString> names = groupsOf(jid);
        // Contacts already in the wanted state are skipped, so only real changes reach the roster.
        if (add == names.contains(name))
            continue;
        if (add)
            names.insert(name);
        else
            names.remove(name);
        editGroups(jid, names);
        ++edited;
    }
    // The group is marked own on removal even when no entry was edited.
    if (!add)
        m_Own.insert(name); // emptied here: it stays for the session
    if (edited == 0)
        LOG_INFO() << "XMPP: no roster entry to " << (add ? "add to" : "take out of") << " a group";
    return ok();
}

} // namespace Xmpp
} // namespace Vyx
