#include "CommsSessionParticipant.h"

namespace Vyx {
namespace Data {

CommsSessionParticipant::CommsSessionParticipant(const QString& address, const QString& name, int contactId,
                                                 QObject* parent)
    : QObject(parent)
    , m_Address(address)
    , m_Name(name)
    , m_ContactId(contactId)
{}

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
    : QAbstractListModel(parent)
{}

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
    case ObjectRole: return QVariant::fromValue(const_cast<CommsSessionParticipant*>(participant));
    case ChatAffiliationRole: return participant->getChatAffiliation();
    case CallRoleRole: return participant->getCallRole();
    case MutedRole: return participant->isMuted();
    case ActiveTalkerRole: return participant->isActiveTalker();
    case RowKindRole: return 3;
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
            {ActiveTalkerRole, "activeTalker"}};
}

bool CommsSessionParticipants::contains(const QString& address) const
{
    for (const CommsSessionParticipant* participant : m_Participants) {
        if (participant->address().compare(address, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int CommsSessionParticipants::add(const QString& address, const QString& name, int contactId)
{
    if (address.isEmpty() || contains(address))
        return -1;
    const int row = m_Participants.size();
    auto* participant = new CommsSessionParticipant(address, name, contactId, this);
    participant->setId(m_NextId++);
    connect(participant, &CommsSessionParticipant::chatAffiliationChanged, this,
            [this, participant]() { rowChanged(participant, {ChatAffiliationRole}); });
    connect(participant, &CommsSessionParticipant::stateChanged, this,
            [this, participant]() { rowChanged(participant, {CallRoleRole}); });
    connect(participant, &CommsSessionParticipant::participantMuteChanged, this,
            [this, participant]() { rowChanged(participant, {MutedRole}); });
    connect(participant, &CommsSessionParticipant::activeTalkerChanged, this,
            [this, participant]() { rowChanged(participant, {ActiveTalkerRole}); });
    beginInsertRows(QModelIndex(), row, row);
    m_Participants.append(participant);
    endInsertRows();
    if (row == 0)
        emit hasParticipantsChanged();
    return row;
}

CommsSessionParticipant* CommsSessionParticipants::find(const QString& address) const
{
    for (CommsSessionParticipant* participant : m_Participants) {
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
    gone->disconnect(this);
    if (m_Participants.isEmpty())
        emit hasParticipantsChanged();
    emit participantRemoved(gone->name(), CommsSessionParticipant::ChatAffiliation(gone->getChatAffiliation()), reason);
    gone->deleteLater();
    return true;
}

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
    if (row < 0)
        return;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

CommsSessionParticipant* CommsSessionParticipants::participant(int row) const
{
    return row >= 0 && row < m_Participants.size() ? m_Participants.at(row) : nullptr;
}

} // namespace Data
} // namespace Vyx
