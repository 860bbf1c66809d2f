/*
 * Constructs one credentials value from a user name and compares two values field by field,
 * password included.
 */
#include "CredentialsData.h"

namespace Vyx {
namespace Utils {
namespace Credentials {

CredentialsData::CredentialsData(const QString& username)
    : m_Username(username)
{}

bool CredentialsData::operator==(const CredentialsData& other) const
{
    // Compares the stored display name rather than getDisplayname(), so an empty display name and
    // one equal to the user name count as different.
    return m_Username == other.m_Username && m_Password == other.m_Password && m_Displayname == other.m_Displayname
           && m_DmUrl == other.m_DmUrl && m_DefaultDomain == other.m_DefaultDomain;
}

} // namespace Credentials
} // namespace Utils
} // namespace Vyx
