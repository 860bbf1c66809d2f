#pragma once

#include <QVariant>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {

// The server configuration's switches as the session can honour them: a
// value that turns on something of an area the session's server does not
// carry (calls, voice mail, sharing, the history view, the personal room,
// ...) reads as off, so that the menus, buttons and views built from it
// offer nothing that would act on nothing. Without a session every value
// reads as the configuration has it. Neither object is owned.
class OfferedValues
{
public:
    OfferedValues(const Vyx::Configuration::Config* config, const Vyx::Sessions::SessionManagerBase* session);

    // Whether the value is set (the configuration's one rule for flags)
    // and its area offered; false without a configuration.
    bool isSet(int valueId) const;
    // The value, or an invalid one when its area is not offered.
    QVariant value(int valueId) const;
    // Whether the session offers the area the value belongs to (true for a
    // value of no particular area, and without a session).
    bool offers(int valueId) const;
    // Whether the session's calls back end performs that verb of the calls
    // area (true without a session).
    bool offersCall(const QString& verb) const;

private:
    const Vyx::Configuration::Config* m_Config;
    const Vyx::Sessions::SessionManagerBase* m_Session;
};

} // namespace Utils
