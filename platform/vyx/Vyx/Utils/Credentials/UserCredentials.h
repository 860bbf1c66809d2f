#pragma once

#include <Vyx/Utils/Credentials/CredentialsData.h>

#include <QList>
#include <QMap>
#include <QMetaType>

namespace Vyx {
namespace Utils {
namespace Credentials {

// One account's credentials, one CredentialsData per kind (Type).
class UserCredentials
{
public:
    UserCredentials() = default;

    // The credentials of a kind; empty data when the account has none.
    CredentialsData getCredentials(int type) const { return m_Data.value(type); }
    void setCredentials(int type, const CredentialsData& data) { m_Data.insert(type, data); }
    bool hasCredentials(int type) const { return m_Data.contains(type); }
    void removeCredentials(int type) { m_Data.remove(type); }
    // The kinds the account has, in ascending order.
    QList<int> types() const { return m_Data.keys(); }
    bool isEmpty() const { return m_Data.isEmpty(); }

    bool operator==(const UserCredentials& other) const { return m_Data == other.m_Data; }
    bool operator!=(const UserCredentials& other) const { return !(*this == other); }

private:
    QMap<int, CredentialsData> m_Data;
};

} // namespace Credentials
} // namespace Utils
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Utils::Credentials::UserCredentials)
