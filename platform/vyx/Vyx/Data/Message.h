#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace Vyx {
namespace Data {

namespace Comms {
namespace Status {
// Bits of a message's delivery status.
enum Value : int {
    None = 0,
    Delivered = 1,
    // Sending failed or was not confirmed in time: the message was not sent.
    TimedOut = 2,
};
} // namespace Status
} // namespace Comms

namespace Message {
// Documents name a message's direction as Message.Sent, Message.Received and
// Message.System (the QML type `Message`, which they cannot create).
Q_NAMESPACE

enum Direction : int {
    Sent = 0,     // the user wrote it
    Received = 1, // a party wrote it
    System = 2,   // a line of the chat itself (a room's notice)
};
Q_ENUM_NS(Direction)

// One chat message as the chat model holds it: its id (the service's, or
// empty while a sent one waits for it), who wrote it, when, and its text.
class Data
{
public:
    Data() = default;
    Data(const QString& id, int direction, const QDateTime& timestamp, const QString& sender, const QString& content,
         int status = Comms::Status::None)
        : m_Id(id)
        , m_Direction(direction)
        , m_Timestamp(timestamp)
        , m_Sender(sender)
        , m_Content(content)
        , m_Status(status)
    {}

    QString getId() const { return m_Id; }
    int getDirection() const { return m_Direction; }
    QDateTime getTimestamp() const { return m_Timestamp; }
    // The sender's id: the address it wrote from (for a room, the room
    // address with the writer's nickname), empty for one's own.
    QString getSender() const { return m_Sender; }
    QString getContentStr() const { return m_Content; }
    int getStatus() const { return m_Status; }
    // True on the first message of a run by one sender.
    bool getIsFirstMessage() const { return m_First; }
    // The name the sender goes by where the message was written (the
    // nickname a room gives), empty when the chat gives none.
    QString getSenderName() const { return m_SenderName; }
    // How many characters of the text the service or the back end cut for
    // length before it came (0: it came whole).
    int getCutLength() const { return m_CutLength; }

    void setId(const QString& id) { m_Id = id; }
    void setStatus(int status) { m_Status = status; }
    void setIsFirstMessage(bool first) { m_First = first; }
    void setSenderName(const QString& name) { m_SenderName = name; }
    void setCutLength(int cut) { m_CutLength = qMax(0, cut); }

    // The same message: same id, direction, sender and text (a copy of it).
    bool isSameMessage(const Data& other) const
    {
        return m_Id == other.m_Id && m_Direction == other.m_Direction && m_Sender == other.m_Sender
               && m_Content == other.m_Content;
    }

    bool operator==(const Data& other) const
    {
        return m_Id == other.m_Id && m_Direction == other.m_Direction && m_Timestamp == other.m_Timestamp
               && m_Sender == other.m_Sender && m_Content == other.m_Content && m_Status == other.m_Status
               && m_First == other.m_First && m_SenderName == other.m_SenderName && m_CutLength == other.m_CutLength;
    }

private:
    QString m_Id;
    int m_Direction = Sent;
    QDateTime m_Timestamp;
    QString m_Sender;
    QString m_Content;
    int m_Status = Comms::Status::None;
    bool m_First = true;
    QString m_SenderName;
    int m_CutLength = 0;
};

} // namespace Message
} // namespace Data
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Data::Message::Data)
