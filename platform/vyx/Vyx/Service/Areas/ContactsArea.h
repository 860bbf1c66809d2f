#pragma once

#include <Vyx/Service/AreaHandler.h>
#include <Vyx/Service/World.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>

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
// add-favourite <contact id>; remove-favourite <contact id>;
// accept-request <address> and decline-request <address> (a presence
// request: the requester may, or may not, watch the user's presence).
// Events: group-added, group-removed, favourite-added, favourite-removed,
// presence-request <address> {address, name} (at session opening for each
// request still waiting, and when one arrives), request-removed <address>
// {accepted}.
// rename-group <g-id> {name} -> group-renamed <g-id> {name}; add-group and
// rename-group refuse a name holding "|" ("separator") and one that
// another group has, letter case aside ("group-exists"). subscribe <id>
// and unsubscribe <id>: the roster contact may (or may not) watch the
// user's presence, whether or not it asked (a waiting request is answered
// so) -> subscription <id> {subscribed}. Each goes to every session of
// the account and is kept in the world.
//
// Contact commands (each refused with the error "read-only" while the
// account's roster is read-only): add-contact {properties, groups} -> {id}
// (refused with "exists" when a roster contact has the IM address);
// remove-contacts {ids}; add-to-group {group, ids}; remove-from-group
// {group, ids}; update-contact <id> {properties}; set-avatar {bytes, type}
// (PNG or JPEG, checked from its header); clear-avatar. Events to every
// session of the account: contact-added <id> and contact-changed <id>
// (the contact's record with its "groups"), contact-removed <id>, avatar
// {bytes, type} (empty bytes: none), read-only {read-only} (at session
// opening too, when on). Properties are texts by field name; a value that
// is no text is taken as its text, cut to MaxFieldLength.
class ContactsArea : public AreaHandler
{
public:
    static constexpr int batchSize = 250;

    using AreaHandler::AreaHandler;
    QString area() const override { return Backend::Vocabulary::Contacts::Area; }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    void sessionOpened(Connection* connection) override;

    void sendBatch(Connection* connection, int from);

    // Someone asks to watch the account's presence; an empty account means
    // every account with an open session. False for an empty address. A
    // second request from the same address replaces the first.
    static bool addPresenceRequest(Service* service, const QString& account, const QString& address,
                                   const QString& name);
    // The addresses whose requests wait for the account's answer.
    static QStringList presenceRequests(Service* service, const QString& account);
    // Whether the account let the address watch its presence (accepted a
    // request from it).
    static bool isWatcher(Service* service, const QString& account, const QString& address);

    // A directory contact as the area sends it.
    static QVariantMap contactRecord(const Contact& contact, const PresenceState& presence);

    // The same for a contact the client does not know yet (the roster's
    // slices): the texts it has and the account's edits over them (its
    // groups come with the groups' members before the slices).
    static QVariantMap newContactRecord(const Contact& contact, const PresenceState& presence,
                                        const QVariantMap& edits);

    static constexpr int MaxFieldLength = 1024;
    // The contact as the account sees it: the directory's record with the
    // account's own edits over it, and the account's groups holding it.
    static QVariantMap accountRecord(Service* service, const QString& account, const Contact& contact);
    // Another device of the user adds a contact (name and address): the
    // roster gains it and every session hears contact-added. Empty when
    // done, else why not.
    static QString addContactFor(Service* service, const QString& account, const QString& name, const QString& address);
    // Whether the account's roster has a contact with that address (IM or SIP).
    static bool hasContact(Service* service, const QString& account, const QString& address);
    // Makes the account's roster read-only (or not) and tells its sessions.
    static void setReadOnly(Service* service, const QString& account, bool readOnly);
    static bool isReadOnly(Service* service, const QString& account);

    // The groups' open state, kept per account: set-group-open {group, open}
    // (a group id: the user's, or the built-in all-contacts and favourites
    // groups) tells the account's other sessions with group-open {group,
    // open}; "groups" carries the closed ones in "closed-groups".
    static constexpr int AllContactsGroupId = 16777203;
    static constexpr int FavouritesGroupId = 16777204;
    static QVariantList closedGroups(const AccountState& state);

    // The groups' order, kept per account as each group's q value:
    // moveFirst, moveUp, moveDown, moveLast <g-id> number the groups afresh
    // (1, 2, ...) with the group moved, and group-order {groups: [{id, q}]}
    // tells every session of the account; a new group goes last. The
    // indexes of the account's groups in their order (by q; equal values
    // in list order).
    static QList<int> groupOrder(const AccountState& state);
    // Gives a group any q value (a script's; repeated and far-off values
    // too) and tells the account's sessions. False for an unknown group.
    static bool setGroupQ(Service* service, const QString& account, int groupId, int q);

private:
    // Why a group name is refused ("separator", "group-exists"; empty: it
    // is not), the group `except` left out of the comparison.
    static QString checkGroupName(const AccountState& state, const QString& name, int except);
    Backend::Reply groupNameRefusal(const Backend::Request& request, const QString& reason);
    Backend::Reply renameGroup(Connection* from, AccountState& state, const Backend::Request& request);
    Backend::Reply setSubscription(Connection* from, AccountState& state, const Backend::Request& request);
    Backend::Reply handleContactCommand(Connection* from, const Backend::Request& request);
    static bool isKnownGroup(const AccountState& state, int id);
    Backend::Reply setGroupOpen(Connection* from, AccountState& state, const Backend::Request& request);
    static bool isMoveVerb(const QString& verb);
    static int nextGroupQ(const AccountState& state);
    Backend::Reply moveGroup(Connection* from, AccountState& state, const Backend::Request& request);
};

} // namespace Service
} // namespace Vyx
