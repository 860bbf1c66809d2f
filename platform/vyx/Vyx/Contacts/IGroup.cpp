/*
 * Holds a group's name, member ids, open flag and q value. Set methods that come from the user
 * emit request signals for the service, while apply methods take the service's values without
 * making a request.
 */
#include "IGroup.h"

namespace Vyx {
namespace Contacts {

IGroup::IGroup(int id, const QString& name, QObject* parent)
    : QObject(parent)
    , m_Id(id)
    , m_Name(name)
{}

void IGroup::setName(const QString& name)
{
    // A served group keeps its name until the service answers through applyName.
    if (m_Served) {
        emit renameRequested(name);
        return;
    }
    applyName(name);
}

void IGroup::applyName(const QString& name)
{
    if (name == m_Name)
        return;
    m_Name = name;
    emit nameChanged();
}

void IGroup::setMembers(const QList<int>& ids)
{
    if (ids == m_Members)
        return;
    m_Members = ids;
    emit membersChanged();
}

// Appends the ids as given, with no check for duplicates.
void IGroup::appendMembers(const QList<int>& ids)
{
    if (ids.isEmpty())
        return;
    m_Members.append(ids);
    emit membersChanged();
}

void IGroup::setOpen(bool open)
{
    if (open == m_Open)
        return;
    m_Open = open;
    emit openChanged();
    emit openRequested(open);
}

void IGroup::applyOpen(bool open)
{
    if (open == m_Open)
        return;
    m_Open = open;
    emit openChanged();
}

void IGroup::applyQValue(int q)
{
    if (q == m_Q)
        return;
    m_Q = q;
    emit qValueChanged();
}

} // namespace Contacts
} // namespace Vyx
