#pragma once

#include <QDateTime>
#include <QString>

namespace Vyx {
namespace Data {
namespace Comms {
namespace Status {
// Delivery state of a message, as bits.
enum Value { None = 0, Sent = 1, TimedOut = 2, Read = 4 };
} // namespace Status
} // namespace Comms

namespace Message {

// One chat message as the chat model keeps it.
class Data
{
public:
    // 0: the user sent it; 1: it was received; other values are system
    // messages of the core.
    int getDirection() const { return m_Direction; }
    void setDirection(int direction) { m_Direction = direction; }
    QDateTime getTimestamp() const { return m_Timestamp; }
    void setTimestamp(const QDateTime& time) { m_Timestamp = time; }
    // The sender's id (an address).
    QString getSender() const { return m_Sender; }
    void setSender(const QString& sender) { m_Sender = sender; }
    QString getContentStr() const { return m_Content; }
    void setContentStr(const QString& text) { m_Content = text; }
    int getStatus() const { return m_Status; }
    void setStatus(int status) { m_Status = status; }
    // True on the first message of a run by one sender.
    bool getIsFirstMessage() const { return m_First; }
    void setIsFirstMessage(bool first) { m_First = first; }
    QString getId() const { return m_Id; }
    void setId(const QString& id) { m_Id = id; }

private:
    int m_Direction = 0;
    QDateTime m_Timestamp;
    QString m_Sender;
    QString m_Content;
    int m_Status = Comms::Status::None;
    bool m_First = true;
    QString m_Id;
};

} // namespace Message
} // namespace Data
} // namespace Vyx
