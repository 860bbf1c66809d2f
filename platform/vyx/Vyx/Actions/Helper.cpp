/*
 * Answers whether calls, phone calls or chats may run on a group, by checking one configuration
 * flag for each.
 */
#include "Vyx/Actions/Helper.h"

#include "Vyx/Configuration/Config.h"

namespace Vyx {
namespace Actions {

namespace {
enum ConfigurationValue {
    ClientCalls = 85,
    Chats = 129,
    PhoneCalls = 398,
};
} // namespace

Helper::Helper(const Configuration::Config* configuration, QObject* parent)
    : QObject(parent)
    , m_Configuration(configuration)
{}

bool Helper::isEnabledForGroup(Action::Id id, bool forContacts, bool forSessions) const
{
    // A null configuration, or neither flag true, offers no group action.
    if (!m_Configuration || !(forContacts || forSessions))
        return false;
    switch (id) {
    case Action::Call: return m_Configuration->isSet(ClientCalls);
    case Action::DapiCall: return m_Configuration->isSet(PhoneCalls);
    case Action::Chat: return m_Configuration->isSet(Chats);
    default: return false;
    }
}

} // namespace Actions
} // namespace Vyx
