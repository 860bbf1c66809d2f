#pragma once

#include <QObject>
#include <QString>

namespace Vyx {
namespace Services {

// One call-centre queue the agent belongs to: its name (may come after the
// queue), the queue's service user id, its number, whether the agent is in
// it (available) and whether the agent may leave it.
class CallCenterAgentQueue : public QObject
{
    Q_OBJECT

public:
    CallCenterAgentQueue(const QString& userId, const QString& number, bool available, bool logOffAllowed,
                         QObject* parent = nullptr)
        : QObject(parent)
        , m_UserId(userId)
        , m_Number(number)
        , m_Available(available)
        , m_LogOffAllowed(logOffAllowed)
    {}

    QString getQueueName() const { return m_Name; }
    void setQueueName(const QString& name) { m_Name = name; }
    QString getServiceUserId() const { return m_UserId; }
    QString getPhoneNumber() const { return m_Number; }
    bool getAvailable() const { return m_Available; }
    void setAvailable(bool available) { m_Available = available; }
    bool getIsLogOffAllowed() const { return m_LogOffAllowed; }

private:
    QString m_Name;
    QString m_UserId;
    QString m_Number;
    bool m_Available;
    bool m_LogOffAllowed;
};

} // namespace Services
} // namespace Vyx
