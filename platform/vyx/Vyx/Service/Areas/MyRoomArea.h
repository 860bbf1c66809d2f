#pragma once

#include <Vyx/Service/AreaHandler.h>

#include <Vyx/Backend/Vocabulary/MyRoom.h>

namespace Vyx {
namespace Service {

// Area "my-room": the account's personal meeting room, from its demo data
// ("myRoom": {"52": ..., "58": ..., "title": ..., "guestLink": ...}).
//
// Verbs: "guest-link" replies {link}, the room's guest link (the one a
// scenario set, else the demo data's; empty when none); "admit" and
// "refuse" <room> {name} answer a guest who knocked ({error} when no such
// guest waits); "reset-guest-link" makes a new link and replies {link};
// "start-my-room" [room] makes the user's own room (once) and replies
// {room, own}: the client then joins it as its conference session; another
// room must exist. A scenario may delay the guest-link replies or make them
// fail.
// Events: "ready" {room: {key: text}, title, guest-links} at session opening;
// "meetme-error" <session> {kind 0-4}; "kicked" <session> {by};
// "guest-waiting" <room> {name}; "guest-answered" <room> {name, admitted}.
class MyRoomArea : public AreaHandler
{
public:
    // Longest text the demo data or a scenario may give; longer ones are dropped.
    static constexpr int MaxTextLength = 4096;

    using AreaHandler::AreaHandler;
    QString area() const override { return Backend::Vocabulary::MyRoom::Area; }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    void sessionOpened(Connection* connection) override;
    int replyDelay(Connection* from, const Backend::Request& request) const override;

    // The longest scripted delay of a guest-link reply (ms).
    static constexpr int MaxLinkDelayMs = 600000;
    // The account's guest-link replies come `ms` late from now on (every
    // account when empty); false outside 0 to MaxLinkDelayMs.
    static bool setGuestLinkDelay(Service* service, const QString& account, int ms);
    // The account's guest-link requests fail (or work again) from now on.
    static void setGuestLinkFails(Service* service, const QString& account, bool fail);
    // The account's guest link now (empty: none).
    static QString guestLink(Service* service, const QString& account);

    // The room data the client receives: keys 52 to 58 whose values are
    // texts of at most MaxTextLength characters; everything else left out.
    static QVariantMap roomData(const QVariantMap& data);
    // The account's guest link from now on (every account when empty);
    // false for a text over the limit.
    static bool setGuestLink(Service* service, const QString& account, const QString& link);
    // A moderator operation of `session` failed; false for a kind outside 0-4.
    static bool reportMeetMeError(Service* service, const QString& account, const QString& session, int kind);
    // Someone (`by`) removed the user from `session`; false for a name over the limit.
    static bool reportKicked(Service* service, const QString& account, const QString& session, const QString& by);
    // A guest named `name` knocks at `room` of the account and waits; false
    // for an empty room or name, or one over the limit.
    static bool guestKnocks(Service* service, const QString& account, const QString& room, const QString& name);
    // The guests waiting at the account's `room`, in the order they knocked.
    static QStringList waitingGuests(Service* service, const QString& account, const QString& room);
};

} // namespace Service
} // namespace Vyx
