/*
 * Holds the user's own contact groups in q-value order and keeps them in step with the service.
 * Groups are built by make(), which wires their rename, move and open requests to RosterCommands.
 * The service's answers come back through receive, add, take, rename, applyOrder and applyOpen,
 * which change the list and the groups. Membership is kept on each group as a list of contact ids
 * and is changed by setGroupsOf and removeMember. Built-in groups are handed in from outside for
 * applyOpen and can be wired with watchOpen.
 */
#include "UserGroups.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Contacts/ContactRecords.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Contacts/RosterCommands.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;

namespace Vyx {
namespace Contacts {

// The commands object serves every group's requests, so it must stay alive for as long as those
// groups can emit.
UserGroups::UserGroups(RosterCommands* commands, QObject* parent)
    : QObject(parent)
    , m_Commands(commands)
{}

void UserGroups::watchOpen(IGroup* group)
{
    // Nothing here applies the state; it changes only when the service reports it through
    // applyOpen. A refusal is only logged.
    connect(group, &IGroup::openRequested, this, [this, group](bool open) {
        m_Commands->send(ContactsWords::Verb::SetGroupOpen, QString(),
                         {{ContactsWords::Field::Group, group->getId()}, {ContactsWords::Field::Open, open}},
                         [](const Backend::Reply& reply) {
                             if (!reply.success)
                                 LOG_WARNING() << "The group's open state was not kept: " << reply.error;
                         });
    });
}

IGroup* UserGroups::make(const QVariantMap& record)
{
    // Groups are parented to this object's parent when there is one, so they live with it. A
    // missing q value counts as 0.
    auto* group = new IGroup(record.value(Backend::Keys::Id).toInt(),
                             record.value(ContactsWords::Field::Name).toString(), parent() ? parent() : this);
    group->applyQValue(qValueOf(record.value(ContactsWords::Field::Q)).value_or(0));
    watchOpen(group);
    // A new name goes to the service (rename-group).
    group->setServed(true);
    connect(group, &IGroup::renameRequested, this, [this, group](const QString& name) {
        m_Commands->command(ContactsWords::Verb::RenameGroup, ContactsWords::Value::GroupTarget.arg(group->getId()),
                            {{ContactsWords::Field::Name, name}});
    });
    // So does a move.
    connect(group, &IGroup::moveRequested, this, [this, group](int move) {
        // The move number indexes this list: 0 is first, 1 up, 2 down and 3 last. Any other number
        // sends nothing.
        static const QStringList verbs{ContactsWords::Verb::MoveFirst, ContactsWords::Verb::MoveUp,
                                       ContactsWords::Verb::MoveDown, ContactsWords::Verb::MoveLast};
        if (move < 0 || move >= verbs.size())
            return;
        m_Commands->command(verbs.at(move), ContactsWords::Value::GroupTarget.arg(group->getId()), QVariantMap());
    });
    return group;
}

void UserGroups::receive(const QVariantList& records)
{
    for (const QVariant& value : records) {
        const QVariantMap record = value.toMap();
        QList<int> members;
        // Member ids come from the record's Contacts list; a record without one gives an empty
        // group.
        for (const QVariant& id : ContactRecords::listIn(record, ContactsWords::Field::Contacts))
            members.append(id.toInt());
        IGroup* group = make(record);
        group->setMembers(members);
        m_Groups.append(group);
    }
    // The sort is stable, so groups of equal q keep their order of arrival. Groups already listed
    // stay ahead of new ones with the same q.
    std::stable_sort(m_Groups.begin(), m_Groups.end(),
                     [](const IGroup* a, const IGroup* b) { return a->qValue() < b->qValue(); });
}

IGroup* UserGroups::add(const QVariantMap& record)
{
    IGroup* group = make(record);
    int at = 0;
    // Insertion goes after every group of equal or smaller q. With q values 1, 3, 3, 5, a new
    // group of q 3 lands at index 3, before the 5.
    while (at < m_Groups.size() && m_Groups.at(at)->qValue() <= group->qValue())
        ++at;
    m_Groups.insert(at, group);
    return group;
}

IGroup* UserGroups::take(int id)
{
    // Only the first group with the id is removed. Returning at once keeps the loop from running
    // on after the list has changed.
    for (IGroup* group : qAsConst(m_Groups)) {
        if (group->getId() == id) {
            m_Groups.removeOne(group);
            return group;
        }
    }
    return nullptr;
}

void UserGroups::rename(int id, const QString& name)
{
    // Every group with the id is renamed, and each rename emits groupRenamed.
    for (IGroup* group : qAsConst(m_Groups)) {
        if (group->getId() == id) {
            group->applyName(name);
            emit groupRenamed(id);
        }
    }
}

void UserGroups::applyOrder(const QVariantList& records)
{
    // Every value is checked before any is taken: a record that names no
    // group of the user's, or carries no usable number, is left out.
    QList<QPair<IGroup*, int>> changes;
    for (const QVariant& value : records) {
        const QVariantMap record = value.toMap();
        const std::optional<int> q = qValueOf(record.value(ContactsWords::Field::Q));
        const int id = record.value(Backend::Keys::Id).toInt();
        IGroup* group = nullptr;
        // If ids repeat, the last matching group is taken.
        for (IGroup* candidate : qAsConst(m_Groups)) {
            if (candidate->getId() == id)
                group = candidate;
        }
        if (!group || !q) {
            LOG_WARNING() << "A group order entry without a known group or a q value is ignored";
            continue;
        }
        // An entry that keeps a group's q adds no change. If no entry differs, nothing is sorted
        // or signalled.
        if (*q != group->qValue())
            changes.append({group, *q});
    }
    if (changes.isEmpty())
        return;
    QHash<const IGroup*, int> next;
    for (const auto& change : qAsConst(changes))
        next.insert(change.first, change.second);
    // Changed groups sort by their new q and the rest by their current one. Groups A(1), B(2),
    // C(3) with B moved to 4 end up in the order A, C, B. Equal values keep their previous order.
    std::stable_sort(m_Groups.begin(), m_Groups.end(), [&next](const IGroup* a, const IGroup* b) {
        return next.value(a, a->qValue()) < next.value(b, b->qValue());
    });
    // The list stands in its new order before any group tells its change.
    for (const auto& change : qAsConst(changes))
        change.first->applyQValue(change.second);
    emit groupsReordered();
}

std::optional<int> UserGroups::qValueOf(const QVariant& value)
{
    // A whole number in int's range; a fraction is cut, a value beyond
    // the range held at its end.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number) || !value.isValid())
        return std::nullopt;
    const double bounded
        = qBound(double(std::numeric_limits<int>::min()), std::trunc(number), double(std::numeric_limits<int>::max()));
    return int(bounded);
}

void UserGroups::applyOpen(const Backend::Event& event, const QList<IGroup*>& builtIns)
{
    // Built-in groups take part too.
    const QList<IGroup*> all = m_Groups + builtIns;
    if (event.kind == ContactsWords::Event::Groups) {
        QSet<int> closed;
        // A groups event without a closed list opens every group.
        for (const QVariant& id : ContactRecords::listIn(event.data, ContactsWords::Field::ClosedGroups))
            closed.insert(id.toInt());
        for (IGroup* group : all)
            group->applyOpen(!closed.contains(group->getId()));
        return;
    }
    // Any other event names one group. A missing open field reads as false, so that group closes.
    const int id = event.data.value(ContactsWords::Field::Group).toInt();
    const bool open = event.data.value(ContactsWords::Field::Open).toBool();
    for (IGroup* group : all) {
        if (group->getId() == id)
            group->applyOpen(open);
    }
}

bool UserGroups::setGroupsOf(int contactId, const QList<int>& wanted)
{
    bool changed = false;
    // Only the user's groups are compared. Contact 7 in groups 1 and 2 with wanted [2, 3] leaves 1
    // and stays in 2; ids in wanted that name no listed group are ignored.
    for (IGroup* group : qAsConst(m_Groups)) {
        QList<int> members = group->members();
        const bool in = members.contains(contactId);
        if (in == wanted.contains(group->getId()))
            continue;
        // removeAll also drops repeated entries of the id.
        if (in)
            members.removeAll(contactId);
        else
            members.append(contactId);
        group->setMembers(members);
        changed = true;
    }
    return changed;
}

void UserGroups::removeMember(int contactId)
{
    for (IGroup* group : qAsConst(m_Groups)) {
        // Groups without the contact are left untouched, so setMembers runs only where something
        // changes.
        if (group->members().contains(contactId)) {
            QList<int> members = group->members();
            members.removeAll(contactId);
            group->setMembers(members);
        }
    }
}

} // namespace Contacts
} // namespace Vyx
