#pragma once

#include <QObject>
#include <QString>

namespace Vyx {
namespace Actions {

// The call services of the account that dial a code: the code that
// retrieves a parked call and the code that pulls a call from another of
// the user's devices (each empty when the account has none).
class CallServicesEnabler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QString getRetrieveCallParkCode() const { return m_RetrieveCallParkCode; }
    QString getCallPullCode() const { return m_CallPullCode; }
    void setCodes(const QString& retrieveCallPark, const QString& callPull)
    {
        m_RetrieveCallParkCode = retrieveCallPark;
        m_CallPullCode = callPull;
    }

private:
    QString m_RetrieveCallParkCode;
    QString m_CallPullCode;
};

} // namespace Actions
} // namespace Vyx
