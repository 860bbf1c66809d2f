#include "Models/Chat/message_model.h"

#include <Vyx/Controllers/ChatInterface.h>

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

void MessageModel::setSourceModel(Vyx::Controllers::ChatInterface* chat)
{
    if (m_Source == chat)
        return;
    if (m_Source)
        disconnect(m_Source.data(), nullptr, this, nullptr);
    m_Source = chat;
    if (chat)
        connect(chat, &Vyx::Controllers::ChatInterface::messagesChanged, this, &MessageModel::sourceChanged);
    beginResetModel();
    m_Rows.clear();
    if (chat) {
        for (const QString& message : chat->messages()) {
            // Messages read "sender: text".
            const int colon = message.indexOf(QStringLiteral(": "));
            m_Rows.append(colon < 0 ? qMakePair(QString(), message)
                                    : qMakePair(message.left(colon), message.mid(colon + 2)));
        }
    }
    endResetModel();
}

void MessageModel::sourceChanged()
{
    if (!m_Source)
        return;
    const QStringList messages = m_Source->messages();
    if (messages.size() < m_Rows.size()) {
        QPointer<Vyx::Controllers::ChatInterface> source = m_Source;
        m_Source.clear();
        setSourceModel(source);
        return;
    }
    if (messages.size() == m_Rows.size())
        return;
    beginInsertRows(QModelIndex(), m_Rows.size(), messages.size() - 1);
    for (int i = m_Rows.size(); i < messages.size(); ++i) {
        const QString& message = messages.at(i);
        const int colon = message.indexOf(QStringLiteral(": "));
        m_Rows.append(colon < 0 ? qMakePair(QString(), message)
                                : qMakePair(message.left(colon), message.mid(colon + 2)));
    }
    endInsertRows();
}

void MessageModel::setOwnDisplayName(const QString& name)
{
    if (m_OwnName == name)
        return;
    m_OwnName = name;
    emit ownDisplayNameChanged();
    if (!m_Rows.isEmpty())
        emit dataChanged(index(0), index(m_Rows.size() - 1), {OwnRole});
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
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant MessageModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const QPair<QString, QString>& row = m_Rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return row.second;
    case SenderRole:
        return row.first;
    case OwnRole:
        return !m_OwnName.isEmpty() && row.first == m_OwnName;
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
