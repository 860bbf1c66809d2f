#pragma once

#include <Vyx/Actions/Action.h>

#include <QObject>

namespace Vyx {
namespace Configuration {
class Config;
}

namespace Actions {

// Answers, from the server configuration alone, whether an action can be
// offered at all (before any source or enabler has a say). The
// configuration is not owned; a null one offers nothing.
class Helper : public QObject
{
    Q_OBJECT

public:
    explicit Helper(const Configuration::Config* configuration, QObject* parent = nullptr);

    // Whether the service lets the action run on a group of parties (a
    // conference): calls with the program's own audio need value 85, calls
    // from a phone value 398, chats value 129. `forContacts` asks for
    // contacts, `forSessions` for running communications; one of the two
    // must be true. Every other action is not a group action.
    Q_INVOKABLE bool isEnabledForGroup(Vyx::Actions::Action::Id id, bool forContacts, bool forSessions) const;

private:
    const Configuration::Config* m_Configuration;
};

} // namespace Actions
} // namespace Vyx
