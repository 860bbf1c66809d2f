#pragma once

#include <Vyx/Backend/Channel.h>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QVariantMap>

namespace Vyx {
namespace Services {

class CallCenterAgentQueue;

namespace CallCenter {

// The client side of the area "call-center": the session's call-centre agent
// handler. It tells when the service makes the account an agent
// (callCenterServiceAssigned, also at session opening for an agent) and keeps
// the agent's record: the state names, the reason codes, the current state.
// fetchCallCenterAgentDetails() asks for the queues (callCenterQueuesParsed,
// then each queue's name, then allQueueNamesReceived; or
// errorReceivingCallCenterAgentData); putCallCenterAgentDetails() publishes
// (callCenterAgentDataPublished). A state published by another session of
// the account arrives as agentChanged.
class AgentHandler : public Backend::AreaController
{
    Q_OBJECT

public:
    enum ACDStates { SignInNotReady = 0, Ready = 1, Unavailable = 2, WrapUp = 3, SignedOut = 4 };
    Q_ENUM(ACDStates)

    explicit AgentHandler(QObject* parent = nullptr);

    bool isAssigned() const { return m_Assigned; }
    void handleEvent(const Backend::Event& event) override;

    // The state names by state (0 to 4).
    QMap<int, QString> getACDStatusMap() const;
    // The reason codes of the unavailable state: code to name, in code order.
    QMap<QString, QString> getACDUnavailableCodes() const;
    bool getAgentUnavailableCodesRequired() const;
    bool getIsOnlyBasicAgent() const;
    QString getDefaultUnavailableReason() const;
    // The name of the current state, and its reason code (empty: none).
    QString getCurrentACDStatus() const;
    QString getCurrentACDUnavailableCode() const;

    void fetchCallCenterAgentDetails();
    // `status`: a state name of getACDStatusMap() (empty: the state is not
    // changed); `reason`: a reason code or empty.
    void putCallCenterAgentDetails(const QString& status, const QString& reason,
                                   const QList<Vyx::Services::CallCenterAgentQueue*>& queues);

signals:
    void callCenterServiceAssigned();
    void callCenterQueuesParsed(const QList<Vyx::Services::CallCenterAgentQueue*>& queues);
    void callCenterAgentQueueNameReceived(const QString& userId, const QString& name);
    void allQueueNamesReceived();
    void errorReceivingCallCenterAgentData();
    void callCenterAgentDataPublished(bool success);
    void agentChanged();

private:
    void takeRecord(const QVariantMap& record);

    bool m_Assigned = false;
    QVariantMap m_Record;
    QList<QPointer<Vyx::Services::CallCenterAgentQueue>> m_Queues;
};

} // namespace CallCenter

// The names the dialogs use.
using CallCenterAgentHandler = CallCenter::AgentHandler;

} // namespace Services
} // namespace Vyx
