#pragma once

#include <Vyx/Data/Message.h>
#include <Vyx/Utils/LocalEpoch.h>

#include <QAbstractListModel>
#include <QHash>
#include <QList>

namespace Vyx {
namespace Models {

// The messages of one chat, oldest first: what the program's transcript
// renders. Every change is told twice: as the item model's rows (for
// views and QML) and as messageAdded / messageUpdated / messageRemoved
// with the message (for the transcript's HTML). getMessagesFrom(age)
// chooses how far back the list reaches and answers with modelReset().
class ChatModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)

public:
    // How far back the messages reach: this conversation, or the history.
    enum MessageAge { Conversation = 0, Yesterday = 1, LastWeek = 2, LastMonth = 3, All = 4 };
    Q_ENUM(MessageAge)

    enum Roles {
        IdRole = Qt::UserRole + 1,
        DirectionRole,
        TimestampRole,
        SenderRole,
        ContentRole,
        StatusRole,
        FirstMessageRole,
    };

    // A run of one sender ends after this long without a message.
    static constexpr qint64 RunGapMs = 5 * 60 * 1000;

    explicit ChatModel(QObject* parent = nullptr);

    const QList<Data::Message::Data>& getMessages() const { return m_Shown; }
    // Chooses the messages shown (all kept ones newer than the age's start,
    // counted back from the newest message); emits modelReset().
    void getMessagesFrom(MessageAge age);
    MessageAge messageAge() const { return m_Age; }
    // Adds a message at the end; its run is decided here.
    void addMessage(Data::Message::Data message);
    // A sent message got its id and time, or failed: the message whose id
    // is `id` (or, for an empty id, the oldest one still without an id and
    // with the same text) is updated. False when there is none.
    bool updateMessage(const QString& id, const Data::Message::Data& message);
    bool removeMessage(const QString& id);
    // Whether a kept message (shown or not) has this id; false for an
    // empty id. Constant time, whatever the length of the history.
    bool hasMessage(const QString& id) const;
    // Whether a kept message (shown or not) is this one: the same id,
    // direction, sender and text. Another message under an id already kept
    // is not (senders reuse ids). Looks further only when the id is kept.
    bool hasSameMessage(const Data::Message::Data& message) const;
    void deleteHistory();

    int unreadCount() const { return m_Unread; }
    void setMessagesRead();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void messageAdded(int index, Vyx::Data::Message::Data& message);
    void messageUpdated(int index, Vyx::Data::Message::Data& message);
    void messageRemoved(int index, Vyx::Data::Message::Data& message);
    // The chat became a group: the transcript may tell how to add people.
    void showAddUsersInfo();
    void unreadCountChanged();

private:
    bool startsRun(int index) const;
    void applyAge();
    void countId(const QString& id, int change);

    QList<Data::Message::Data> m_All;
    QList<Data::Message::Data> m_Shown;
    QHash<QString, int> m_Ids; // how many kept messages have each id
    // The time since the epoch of one shown row, the last one whose run
    // was decided: the next row's decision then converts one local time,
    // not two. -1 when no row is known.
    mutable int m_KnownRow = -1;
    mutable qint64 m_KnownMs = 0;
    mutable Utils::LocalEpoch m_Epoch;
    MessageAge m_Age = Conversation;
    int m_Unread = 0;
};

} // namespace Models
} // namespace Vyx
