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
    case ParticipantRole: return QVariant::fromValue(const_cast<CommsSessionParticipant*>(participant));
    default: return QVariant();
    }
}

QHash<int, QByteArray> CommsSessionParticipants::roleNames() const
{
    return {{NameRole, "name"}, {AddressRole, "address"}, {ParticipantRole, "participant"}};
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
    beginInsertRows(QModelIndex(), row, row);
    m_Participants.append(new CommsSessionParticipant(address, name, contactId, this));
    m_Participants.last()->setId(m_NextId++);
    endInsertRows();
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
    emit participantRemoved(gone->name(), CommsSessionParticipant::ChatAffiliation(gone->getChatAffiliation()), reason);
    gone->deleteLater();
    return true;
}

CommsSessionParticipant* CommsSessionParticipants::participant(int row) const
{
    return row >= 0 && row < m_Participants.size() ? m_Participants.at(row) : nullptr;
}

} // namespace Data
} // namespace Vyx
