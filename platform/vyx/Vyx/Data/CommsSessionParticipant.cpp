/*
 * Holds one row per participant of a communication session, as a list model, and keeps each row
 * linked to the contact that stands for it. Participants are owned by the model and identified by
 * address. add creates the participant, finds its contact and wires each of its change signals to
 * a dataChanged for the matching role. When the contacts list adds, changes or removes entries,
 * every row's contact is looked up again; a removal clears the contact first and then looks again
 * on a later turn of the event loop. remove and forget both take a row out and delete the
 * participant later; only remove announces the departure.
 */
#include "CommsSessionParticipant.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>

namespace Vyx {
namespace Data {

CommsSessionParticipant::CommsSessionParticipant(const QString& address, const QString& name, int contactId,
                                                 QObject* parent)
    : QObject(parent)
    , m_Address(address)
    , m_Name(name)
    , m_ContactId(contactId)
{}

Contacts::IContact* CommsSessionParticipant::contact() const
{
    return m_Contact.data();
}

QObject* CommsSessionParticipant::contactObject() const
{
    return m_Contact.data();
}

void CommsSessionParticipant::setContact(Contacts::IContact* contact)
{
    // Setting the same contact again does nothing, so refreshing every row emits only for rows
    // whose contact actually changed.
    if (contact == m_Contact.data())
        return;
    if (m_Contact)
        disconnect(m_Contact.data(), &Contacts::IContact::idChanged, this, &CommsSessionParticipant::contactChanged);
    m_Contact = contact;
    // A contact made on this side that the list takes up stays the same
    // object under the list's id: the row then stands for the listed contact.
    if (contact)
        connect(contact, &Contacts::IContact::idChanged, this, &CommsSessionParticipant::contactChanged);
    emit contactChanged();
}

void CommsSessionParticipant::setChatAffiliation(int affiliation)
{
    if (affiliation == m_ChatAffiliation)
        return;
    m_ChatAffiliation = affiliation;
    emit chatAffiliationChanged(affiliation);
}

void CommsSessionParticipant::setState(int state)
{
    if (state == m_State)
        return;
    // The leave signal fires only when the Call bit goes from set to clear, and only after
    // stateChanged, so listeners see the new state first.
    const bool leftCall = (m_State & Call) && !(state & Call);
    m_State = state;
    emit stateChanged();
    if (leftCall)
        emit participantCallClosed();
}

void CommsSessionParticipant::setCallRole(int role)
{
    if (role == m_CallRole)
        return;
    m_CallRole = role;
    // The role shares stateChanged with the state, and the model maps that signal to the call-role
    // column.
    emit stateChanged();
}

void CommsSessionParticipant::setMuted(bool muted)
{
    if (muted == m_Muted)
        return;
    m_Muted = muted;
    emit participantMuteChanged();
}

void CommsSessionParticipant::setActiveTalker(bool talking)
{
    if (talking == m_ActiveTalker)
        return;
    m_ActiveTalker = talking;
    emit activeTalkerChanged();
}

CommsSessionParticipants::CommsSessionParticipants(QObject* parent)
    : CommsSessionParticipants(nullptr, parent)
{}

CommsSessionParticipants::CommsSessionParticipants(Contacts::Contacts* contacts, QObject* parent)
    : QAbstractListModel(parent)
    , m_Contacts(contacts)
{
    // Without a contacts list, rows never get a contact, and contactFor always returns null.
    if (!contacts)
        return;
    using Contacts::Contacts;
    connect(contacts, &Contacts::contactAdded, this, &CommsSessionParticipants::refreshContacts);
    connect(contacts, &Contacts::contactsAdded, this, &CommsSessionParticipants::refreshContacts);
    connect(contacts, &Contacts::contactChanged, this, &CommsSessionParticipants::refreshContacts);
    connect(contacts, &Contacts::contactRemoved, this, &CommsSessionParticipants::contactLeaving);
    // When the list itself is destroyed, every row drops its contact so none keeps a link into it.
    connect(contacts, &QObject::destroyed, this, [this]() {
        for (CommsSessionParticipant* participant : qAsConst(m_Participants))
            participant->setContact(nullptr);
    });
}

Contacts::IContact* CommsSessionParticipants::contactOf(const CommsSessionParticipant* participant) const
{
    return contactFor(m_Contacts.data(), participant);
}

Contacts::IContact* CommsSessionParticipants::contactFor(Contacts::Contacts* contacts,
                                                         const CommsSessionParticipant* participant)
{
    if (!participant || !contacts)
        return nullptr;
    // A negative id means no contact was given, and the lookup is skipped.
    Contacts::IContact* byId
        = participant->contactId() >= 0 ? contacts->contactById(participant->contactId()) : nullptr;
    // A permanent contact found by id wins. Otherwise the address is tried, and the id's contact
    // (temporary or null) is the last resort: an id of -1 with no match by address gives null.
    if (byId && !byId->isTemporary())
        return byId;
    // The address as the list has it (a display name, parameters and
    // "sip:" do not count). A temporary contact made for some other address
    // (a call's conference address) stands for nobody here.
    if (const Contacts::ContactPtr listed = contacts->getMatchingContact(participant->address(), false, false))
        return listed.data();
    return byId;
}

void CommsSessionParticipants::refreshContacts()
{
    for (CommsSessionParticipant* participant : qAsConst(m_Participants))
        participant->setContact(contactOf(participant));
}

void CommsSessionParticipants::contactLeaving(int id)
{
    for (CommsSessionParticipant* participant : qAsConst(m_Participants)) {
        // Rows are compared by the contact's id, because the contact may already be on its way out
        // of the list.
        if (participant->contact() && participant->contact()->getId() == id)
            participant->setContact(nullptr);
    }
    // Another contact may stand for them once the list has let it go.
    QMetaObject::invokeMethod(this, &CommsSessionParticipants::refreshContacts, Qt::QueuedConnection);
}

int CommsSessionParticipants::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Participants.size();
}

QVariant CommsSessionParticipants::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const CommsSessionParticipant* participant = m_Participants.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return participant->name();
    case AddressRole: return participant->address();
    case ParticipantRole:
    // Both roles hand out the same object; the model keeps ownership.
    case ObjectRole: return QVariant::fromValue(const_cast<CommsSessionParticipant*>(participant));
    case ChatAffiliationRole: return participant->getChatAffiliation();
    case CallRoleRole: return participant->getCallRole();
    case MutedRole: return participant->isMuted();
    case ActiveTalkerRole: return participant->isActiveTalker();
    case RowKindRole: return 3;
    case ContactRole: return QVariant::fromValue(participant->contactObject());
    default: return QVariant();
    }
}

QHash<int, QByteArray> CommsSessionParticipants::roleNames() const
{
    return {{NameRole, "name"},
            {AddressRole, "address"},
            {ParticipantRole, "participant"},
            {ChatAffiliationRole, "chataffiliation"},
            {CallRoleRole, "callparticipantrole"},
            {MutedRole, "muted"},
            {ActiveTalkerRole, "activeTalker"},
            {ContactRole, "contact"}};
}

bool CommsSessionParticipants::contains(const QString& address) const
{
    for (const CommsSessionParticipant* participant : m_Participants) {
        // The match ignores case, so an address differing only in case is treated as a duplicate
        // by add.
        if (participant->address().compare(address, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int CommsSessionParticipants::add(const QString& address, const QString& name, int contactId)
{
    // Returns -1 for an empty or already present address; otherwise it returns the new row, which
    // is always the last.
    if (address.isEmpty() || contains(address))
        return -1;
    const int row = m_Participants.size();
    auto* participant = new CommsSessionParticipant(address, name, contactId, this);
    // Ids increase per model and are not reused after a row is removed.
    participant->setId(m_NextId++);
    connect(participant, &CommsSessionParticipant::chatAffiliationChanged, this,
            [this, participant]() { rowChanged(participant, {ChatAffiliationRole}); });
    connect(participant, &CommsSessionParticipant::stateChanged, this,
            [this, participant]() { rowChanged(participant, {CallRoleRole}); });
    connect(participant, &CommsSessionParticipant::participantMuteChanged, this,
            [this, participant]() { rowChanged(participant, {MutedRole}); });
    connect(participant, &CommsSessionParticipant::activeTalkerChanged, this,
            [this, participant]() { rowChanged(participant, {ActiveTalkerRole}); });
    // The contact is set before contactChanged is wired up, so this first assignment emits no
    // dataChanged for a row that does not exist yet.
    participant->setContact(contactOf(participant));
    connect(participant, &CommsSessionParticipant::contactChanged, this,
            [this, participant]() { rowChanged(participant, {ContactRole}); });
    beginInsertRows(QModelIndex(), row, row);
    m_Participants.append(participant);
    endInsertRows();
    // Announced only when the model goes from empty to one row.
    if (row == 0)
        emit hasParticipantsChanged();
    return row;
}

CommsSessionParticipant* CommsSessionParticipants::find(const QString& address) const
{
    for (CommsSessionParticipant* participant : m_Participants) {
        // The comparison here is exact, and unlike contains it does not ignore case.
        if (participant->address() == address)
            return participant;
    }
    return nullptr;
}

bool CommsSessionParticipants::remove(const QString& address, CommsSessionParticipant::ParticipantLeaveReason reason)
{
    CommsSessionParticipant* gone = find(address);
    if (!gone)
        return false;
    const int row = m_Participants.indexOf(gone);
    beginRemoveRows(QModelIndex(), row, row);
    m_Participants.removeAt(row);
    endRemoveRows();
    // Cutting the participant's connections first means any late signals it sends before deletion
    // no longer reach this model.
    gone->disconnect(this);
    if (m_Participants.isEmpty())
        emit hasParticipantsChanged();
    // The name and affiliation are read before deleteLater, so they are still valid while
    // listeners handle the signal.
    emit participantRemoved(gone->name(), CommsSessionParticipant::ChatAffiliation(gone->getChatAffiliation()), reason);
    gone->deleteLater();
    return true;
}

// Same as remove but silent: no participantRemoved is emitted.
bool CommsSessionParticipants::forget(const QString& address)
{
    CommsSessionParticipant* gone = find(address);
    if (!gone)
        return false;
    const int row = m_Participants.indexOf(gone);
    beginRemoveRows(QModelIndex(), row, row);
    m_Participants.removeAt(row);
    endRemoveRows();
    gone->disconnect(this);
    if (m_Participants.isEmpty())
        emit hasParticipantsChanged();
    gone->deleteLater();
    return true;
}

void CommsSessionParticipants::rowChanged(CommsSessionParticipant* participant, const QVector<int>& roles)
{
    const int row = m_Participants.indexOf(participant);
    // A participant already taken out of the list is ignored.
    if (row < 0)
        return;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

CommsSessionParticipant* CommsSessionParticipants::participant(int row) const
{
    // An out-of-range row gives null rather than failing.
    return row >= 0 && row < m_Participants.size() ? m_Participants.at(row) : nullptr;
}

} // namespace Data
} // namespace Vyx
