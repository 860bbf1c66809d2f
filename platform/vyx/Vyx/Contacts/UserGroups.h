#pragma once

#include <Vyx/Backend/Envelope.h>

#include <QList>
#include <QObject>
#include <QVariantList>

#include <optional>

namespace Vyx {
namespace Contacts {

class IGroup;
class RosterCommands;

// The user's own groups of the contact list, as the service keeps them: in
// the order of their q values (equal ones in the service's order), each with
// its members and open state. The user's renaming, reordering and opening
// of a group go to the service as commands; the service's word changes the
// groups. What the service sends is checked: an entry that names no known
// group or carries no usable q value is logged and left out. The groups
// belong to this object's parent (the contacts manager, with its contacts),
// or to this object when it has none.
class UserGroups : public QObject
{
    Q_OBJECT

public:
    UserGroups(RosterCommands* commands, QObject* parent = nullptr);

    const QList<IGroup*>& list() const { return m_Groups; }

    // The user's opening or closing of the group goes to the service (for
    // the built-in groups too).
    void watchOpen(IGroup* group);
    // The groups of a session's start (records of id, name, contacts, q),
    // after those there are, all in order.
    void receive(const QVariantList& records);
    // A group the service added (id, name, q), after every group with an
    // equal or smaller q.
    IGroup* add(const QVariantMap& record);
    // The group of the id leaves the list (the caller deletes it); null
    // when there is none.
    IGroup* take(int id);
    // The service's new name of the group (groupRenamed).
    void rename(int id, const QString& name);
    // The service's q values (records of id and q): the list takes its new
    // order before any group tells its change, then groupsReordered().
    void applyOrder(const QVariantList& records);
    // The service's open state: at a session's start (event "groups") the
    // groups its closed list names are closed, all others open; later one
    // group's. `builtIns` are the built-in groups, which have an open state too.
    void applyOpen(const Backend::Event& event, const QList<IGroup*>& builtIns);
    // The groups that hold the contact become those `wanted` names; true
    // when any changed.
    bool setGroupsOf(int contactId, const QList<int>& wanted);
    void removeMember(int contactId);

    // A q value from the service: a number, cut to a whole one within int's
    // range; nothing for anything else.
    static std::optional<int> qValueOf(const QVariant& value);

signals:
    void groupRenamed(int id);
    void groupsReordered();

private:
    IGroup* make(const QVariantMap& record);

    RosterCommands* m_Commands;
    QList<IGroup*> m_Groups;
};

} // namespace Contacts
} // namespace Vyx
