#pragma once

#include <QObject>
#include <QString>

namespace Vyx {
namespace ApiProvider {

// An add-in program that asked to connect through the local API.
class ConnectorData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString vendor READ vendor CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
    Q_PROPERTY(int state READ state WRITE setState NOTIFY stateChanged)

public:
    // Pending: the user has not decided yet.
    enum State { Pending = 0, Accepted = 1, Rejected = 2 };
    Q_ENUM(State)

    ConnectorData(const QString& name, const QString& vendor, const QString& description, const QString& version,
                  QObject* parent = nullptr);
    ~ConnectorData() override;

    QString name() const { return m_Name; }
    QString vendor() const { return m_Vendor; }
    QString description() const { return m_Description; }
    QString version() const { return m_Version; }
    bool isConnected() const { return m_Connected; }
    int state() const { return m_State; }

    // Values other than 0 to 2 are ignored.
    void setState(int state);
    void setConnected(bool connected);

signals:
    void stateChanged();
    void connectedChanged();

private:
    QString m_Name;
    QString m_Vendor;
    QString m_Description;
    QString m_Version;
    bool m_Connected = true;
    int m_State = Pending;
};

} // namespace ApiProvider
} // namespace Vyx
