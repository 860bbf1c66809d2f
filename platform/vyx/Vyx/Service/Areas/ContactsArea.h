#pragma once

#include <Vyx/Service/AreaHandler.h>
#include <Vyx/Service/World.h>

namespace Vyx {
namespace Service {

// Area "contacts": the roster, groups and favourites of an account.
//
// On sign-in: "own" (the account's own contact), "groups" (with the
// roster's size in "count", so that the client can make room), then the
// roster in "batch" events of at most batchSize contacts (each contact
// with its presence), then "complete" {count}. Contacts are objects with
// their directory id as object id; groups with "g" and their id.
//
// Verbs: add-group {name} -> {group}; remove-group <g-id>;
// add-favourite <contact id>; remove-favourite <contact id>.
// Events: group-added, group-removed, favourite-added, favourite-removed.
class ContactsArea : public AreaHandler
{
public:
    static constexpr int batchSize = 250;

    using AreaHandler::AreaHandler;
    QString area() const override { return QStringLiteral("contacts"); }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    void sessionOpened(Connection* connection) override;

    void sendBatch(Connection* connection, int from);

    // A directory contact as the area sends it.
    static QVariantMap contactRecord(const Contact& contact, const PresenceState& presence);
};

} // namespace Service
} // namespace Vyx
