#pragma once

#include <QString>

namespace Vyx {
namespace Xmpp {

// The one table between the program's presence states (1 to 19, see
// Vyx::Presence::PresenceData::IMPState) and XMPP's presence: whether the
// user is available, the "show" value and the priority published with it;
// and back, a peer's presence onto a state.
//
// | state                                   | XMPP                          |
// |-----------------------------------------|-------------------------------|
// | 1 pending, 2 offline                    | unavailable                   |
// | 3 inactive                              | show xa, priority 0           |
// | 4 idle, 5 away, 6 be right back         | show away, priority 0         |
// | 7 present, 8 on desk, 10 available      | no show (online), priority 5  |
// | 9 on mobile                             | no show (online), priority 1  |
// | 11 to 18 busy, in a meeting, in a call  | show dnd, priority 1          |
// | 19 do not disturb                       | show dnd, priority 1          |
//
// Back: unavailable 2, online and chat 10, away 5, xa 3, dnd 17.
namespace PresenceTable {

enum class Show { Unavailable, Online, Chat, Away, ExtendedAway, DoNotDisturb };

struct Published
{
    Show show = Show::Unavailable;
    int priority = 0;
};

// What publishing `state` sends; an unknown state publishes "online".
Published toXmpp(int state);
// The state a peer's presence shows as.
int fromXmpp(Show show);

} // namespace PresenceTable

} // namespace Xmpp
} // namespace Vyx
