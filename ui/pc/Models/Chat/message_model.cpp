#include "Models/Chat/message_model.h"


namespace Models {
namespace Chat {

MessageModel::MessageModel(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts, bool makeLinks,
                           QObject* parent)
    : QAbstractListModel(parent)
    , m_Contacts(contacts)
    , m_MakeLinks(makeLinks)
{}

void MessageModel::setParticipants(QObject* participants)
{
    m_Participants = participants;
}

void MessageModel::setSmileys(QObject* smileys)
{
    m_Smileys = smileys;
}

void MessageModel::setSourceModel(Vyx::Models::ChatModel* model)
{
    if (m_Source == model)
        return;
    if (m_Source)
        disconnect(m_Source.data(), nullptr, this, nullptr);
    m_Source = model;
    if (model) {
        using Vyx::Models::ChatModel;
        connect(model, &ChatModel::messageAdded, this, &MessageModel::messageAdded);
        connect(model, &ChatModel::messageRemoved, this, &MessageModel::messageRemoved);
        connect(model, &ChatModel::messageUpdated, this, &MessageModel::messageUpdated);
        connect(model, &ChatModel::modelReset, this, &MessageModel::modelReset);
    }
    modelReset();
}

void MessageModel::modelReset()
{
    beginResetModel();
    m_Count = m_Source ? m_Source->getMessages().size() : 0;
    endResetModel();
}

void MessageModel::messageAdded(int index, Vyx::Data::Message::Data& message)
{
    Q_UNUSED(message);
    if (!m_Source || index < 0 || index > m_Count || m_Count + 1 != m_Source->getMessages().size()) {
        modelReset();
        return;
    }
    beginInsertRows(QModelIndex(), index, index);
    ++m_Count;
    endInsertRows();
}

void MessageModel::messageRemoved(int index, Vyx::Data::Message::Data& message)
{
    Q_UNUSED(message);
    if (!m_Source || index < 0 || index >= m_Count || m_Count - 1 != m_Source->getMessages().size()) {
        modelReset();
        return;
    }
    beginRemoveRows(QModelIndex(), index, index);
    --m_Count;
    endRemoveRows();
}

void MessageModel::messageUpdated(int index, Vyx::Data::Message::Data& message)
{
    Q_UNUSED(message);
    if (index >= 0 && index < m_Count)
        emit dataChanged(this->index(index), this->index(index));
}

void MessageModel::setOwnDisplayName(const QString& name)
{
    if (m_OwnName == name)
        return;
    m_OwnName = name;
    emit ownDisplayNameChanged();
    if (m_Count > 0)
        emit dataChanged(index(0), index(m_Count - 1), {OwnRole});
}

void MessageModel::setFtModel(QObject* ftModel)
{
    m_FtModel = ftModel;
}

void MessageModel::clearFtModel()
{
    m_FtModel.clear();
}

bool MessageModel::isLastEventFileTransfer() const
{
    return m_FtModel && m_FtModel->property("pendingTransfer").toBool();
}

void MessageModel::typersChanged(QStringList typers)
{
    if (m_Typers == typers)
        return;
    m_Typers = typers;
    emit typersUpdated();
}

void MessageModel::onFtRejectedByExtension()
{
    emit ftRejectedByExtension();
}

int MessageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Count;
}

QVariant MessageModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    if (!m_Source || index.row() >= m_Source->getMessages().size())
        return QVariant();
    const Vyx::Data::Message::Data& message = m_Source->getMessages().at(index.row());
    const bool own = message.getDirection() == Vyx::Data::Message::Sent;
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return message.getContentStr();
    case SenderRole:
        return own ? m_OwnName : message.getSender();
    case OwnRole:
        return own;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> MessageModel::roleNames() const
{
    return {{SenderRole, "sender"}, {TextRole, "text"}, {OwnRole, "own"}};
}

} // namespace Chat
} // namespace Models
