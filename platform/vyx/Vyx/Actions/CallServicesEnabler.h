#pragma once

#include <QObject>
#include <QString>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Actions {

// The call services of the account that dial a code: the code that
// retrieves a parked call and the code that pulls a call from another of
// the user's devices (each empty when the account has none). The session's
// factory sets them from the server configuration at sign-in; they go with
// the session.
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
    // The codes of a server configuration (null: none).
    void setCodes(const Configuration::Config* configuration)
    {
        setCodes(retrievalCodeOf(configuration), pullCodeOf(configuration));
    }
    void clear() { setCodes(QString(), QString()); }

    // A configuration's call-park retrieval code and call-pull code: empty
    // when it has none, or a value that is no code (digits, "*" and "#", at
    // most 16; a value that is not is logged).
    static QString retrievalCodeOf(const Configuration::Config* configuration);
    static QString pullCodeOf(const Configuration::Config* configuration);

private:
    QString m_RetrieveCallParkCode;
    QString m_CallPullCode;
};

} // namespace Actions
} // namespace Vyx
