#pragma once

#include <Vyx/Service/AreaHandler.h>

namespace Vyx {
namespace Service {

// Area "presence": the own presence, status text and location of an
// account, and what every watcher sees of it.
//
// Verbs: publish {state 1..19, manual}; set-status-text {text};
// set-location {location}. Event "changed" <contact id> {state, status,
// manual} reaches every session that has the contact on its roster or as
// its own contact; "location" <contact id> {location} the account's own.
class PresenceArea : public AreaHandler
{
public:
    using AreaHandler::AreaHandler;
    QString area() const override { return QStringLiteral("presence"); }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;

    // Sets a contact's presence and tells its watchers (scripts, profiles).
    static void change(Service* service, int contactId, int state, const QString& statusText, bool manual);
};

} // namespace Service
} // namespace Vyx
