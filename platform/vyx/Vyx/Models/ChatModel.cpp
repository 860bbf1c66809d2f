/*
 * Keeps a chat's full history in m_All and the rows on view in m_Shown, which holds the kept
 * messages within the chosen age. m_Ids counts the kept messages per id for constant-time lookups;
 * each change to m_All goes through countId() so the counts stay in step. Each shown message
 * carries an is-first-message flag set by startsRun(). startsRun() caches the epoch time of the
 * last row it decided, so walking the rows in order converts each timestamp once. Changes that
 * shift or replace rows set m_KnownRow to -1.
 */
#include "ChatModel.h"

#include <algorithm>

namespace Vyx {
namespace Models {

namespace Msg = Vyx::Data::Message;
using MessageData = Msg::Data;

ChatModel::ChatModel(QObject* parent)
    : QAbstractListModel(parent)
{
    qRegisterMetaType<Vyx::Data::Message::Data>("Vyx::Data::Message::Data");
}

bool ChatModel::startsRun(int index) const
{
    // The first row always starts a run.
    if (index <= 0)
        return true;
    const MessageData& previous = m_Shown.at(index - 1);
    const MessageData& message = m_Shown.at(index);
    if (previous.getDirection() != message.getDirection() || previous.getSender() != message.getSender())
        return true;
    const QDateTime before = previous.getTimestamp();
    const QDateTime now = message.getTimestamp();
    // Without both times there is no gap to measure, so the row starts a run.
    if (!before.isValid() || !now.isValid())
        return true;
    // The cached time is reused when the previous row was the last one decided. For example,
    // messages at 10:00 and 10:06 differ by 360000 ms, which is over RunGapMs of 300000, so the
    // second starts a run.
    const qint64 beforeMs = m_KnownRow == index - 1 ? m_KnownMs : m_Epoch.msecsSinceEpoch(before);
    m_KnownRow = index;
    m_KnownMs = m_Epoch.msecsSinceEpoch(now);
    return m_KnownMs - beforeMs > RunGapMs;
}

void ChatModel::addMessage(MessageData message)
{
    const int row = m_Shown.size();
    beginInsertRows(QModelIndex(), row, row);
    m_All.append(message);
    countId(message.getId(), 1);
    m_Shown.append(message);
    m_Shown.last().setIsFirstMessage(startsRun(row));
    // The kept copy gets the same flag as the shown row, so both lists agree.
    m_All.last().setIsFirstMessage(m_Shown.last().getIsFirstMessage());
    endInsertRows();
    // Only received messages raise the unread count; setMessagesRead() clears it.
    if (message.getDirection() == Msg::Received) {
        ++m_Unread;
        emit unreadCountChanged();
    }
    emit messageAdded(row, m_Shown.last());
}

bool ChatModel::hasMessage(const QString& id) const
{
    return !id.isEmpty() && m_Ids.contains(id);
}

bool ChatModel::hasSameMessage(const MessageData& message) const
{
    if (!hasMessage(message.getId()))
        return false;
    // This linear scan runs only after the id lookup shows that the id is kept.
    return std::any_of(m_All.cbegin(), m_All.cend(),
                       [&message](const MessageData& kept) { return kept.isSameMessage(message); });
}

void ChatModel::countId(const QString& id, int change)
{
    if (id.isEmpty())
        return;
    const int count = m_Ids.value(id) + change;
    // An id whose count drops to zero is removed, so hasMessage() is true only while some kept
    // message has it.
    if (count > 0)
        m_Ids.insert(id, count);
    else
        m_Ids.remove(id);
}

bool ChatModel::updateMessage(const QString& id, const MessageData& message)
{
    auto matches = [&](const MessageData& kept) {
        if (!id.isEmpty())
            return kept.getId() == id;
        // With no id, a match is an id-less message in the same direction with the same text, and
        // the first one found, the oldest, wins.
        return kept.getId().isEmpty() && kept.getDirection() == message.getDirection()
               && kept.getContentStr() == message.getContentStr();
    };
    for (MessageData& kept : m_All) {
        if (matches(kept)) {
            const bool first = kept.getIsFirstMessage();
            countId(kept.getId(), -1);
            // The id count moves from the old id to the new one, since the update may give the
            // message its id.
            kept = message;
            countId(kept.getId(), 1);
            // The run flag stays as it was; new content does not re-decide runs.
            kept.setIsFirstMessage(first);
            break;
        }
    }
    for (int row = 0; row < m_Shown.size(); ++row) {
        if (!matches(m_Shown.at(row)))
            continue;
        const bool first = m_Shown.at(row).getIsFirstMessage();
        // The cache is dropped because this row's timestamp may change.
        m_KnownRow = -1;
        m_Shown[row] = message;
        m_Shown[row].setIsFirstMessage(first);
        emit dataChanged(index(row), index(row));
        emit messageUpdated(row, m_Shown[row]);
        return true;
    }
    return false;
}

bool ChatModel::removeMessage(const QString& id)
{
    if (id.isEmpty())
        return false;
    for (int i = 0; i < m_All.size(); ++i) {
        if (m_All.at(i).getId() == id) {
            m_All.removeAt(i);
            countId(id, -1);
            break;
        }
    }
    for (int row = 0; row < m_Shown.size(); ++row) {
        if (m_Shown.at(row).getId() != id)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        // Removing a row shifts the later rows, so the cached row no longer matches.
        m_KnownRow = -1;
        MessageData removed = m_Shown.takeAt(row);
        endRemoveRows();
        emit messageRemoved(row, removed);
        return true;
    }
    // False also when the message was kept but not shown; m_All has still lost it.
    return false;
}

void ChatModel::applyAge()
{
    m_Shown.clear();
    m_KnownRow = -1;
    // reach stays -1 for Conversation and All, which show every kept message. Yesterday reaches
    // two days back: with the newest message at noon on the 10th, messages from noon on the 8th
    // onwards stay.
    qint64 reach = -1;
    switch (m_Age) {
    case Yesterday: reach = 2 * 24 * 3600 * qint64(1000); break;
    case LastWeek: reach = 7 * 24 * 3600 * qint64(1000); break;
    case LastMonth: reach = 31 * 24 * 3600 * qint64(1000); break;
    case Conversation:
    case All: break;
    }
    // Ages count back from the newest kept message, not from the clock; a message without a valid
    // time is always shown.
    const QDateTime newest = m_All.isEmpty() ? QDateTime() : m_All.last().getTimestamp();
    for (const MessageData& message : qAsConst(m_All)) {
        if (reach >= 0 && newest.isValid() && message.getTimestamp().isValid()
            && message.getTimestamp().msecsTo(newest) > reach)
            continue;
        m_Shown.append(message);
    }
    // Runs are decided again over the shown rows, since hiding older rows can change which message
    // opens a run.
    for (int row = 0; row < m_Shown.size(); ++row)
        m_Shown[row].setIsFirstMessage(startsRun(row));
}

void ChatModel::getMessagesFrom(MessageAge age)
{
    beginResetModel();
    // An age outside the enum falls back to Conversation.
    m_Age = (age >= Conversation && age <= All) ? age : Conversation;
    applyAge();
    endResetModel();
}

void ChatModel::deleteHistory()
{
    beginResetModel();
    m_All.clear();
    m_Ids.clear();
    m_Shown.clear();
    m_KnownRow = -1;
    endResetModel();
    // After the reset, a nonzero unread count drops to zero with a signal.
    setMessagesRead();
}

void ChatModel::setMessagesRead()
{
    if (m_Unread == 0)
        return;
    m_Unread = 0;
    emit unreadCountChanged();
}

int ChatModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Shown.size();
}

QVariant ChatModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const MessageData& message = m_Shown.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case ContentRole: return message.getContentStr();
    case IdRole: return message.getId();
    case DirectionRole: return message.getDirection();
    case TimestampRole: return message.getTimestamp();
    case SenderRole: return message.getSender();
    case StatusRole: return message.getStatus();
    case FirstMessageRole: return message.getIsFirstMessage();
    default: return QVariant();
    }
}

QHash<int, QByteArray> ChatModel::roleNames() const
{
    return {{IdRole, "messageId"},
            {DirectionRole, "direction"},
            {TimestampRole, "timestamp"},
            {SenderRole, "sender"},
            {ContentRole, "content"},
            {StatusRole, "status"},
            {FirstMessageRole, "isFirstMessage"}};
}

} // namespace Models
} // namespace Vyx
