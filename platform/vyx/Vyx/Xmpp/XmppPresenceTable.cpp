/*
 * Maps the program's presence states to XMPP show values and priorities through one constant
 * table, and maps XMPP show values back to a state.
 */
#include "XmppPresenceTable.h"

#include <array>

namespace Vyx {
namespace Xmpp {
namespace PresenceTable {

namespace {

struct Row
{
    int state;
    Show show;
    int priority;
};

// The table of the header, row by row (states 1 to 19).
constexpr std::array<Row, 19> Rows{{
    {1, Show::Unavailable, 0},   {2, Show::Unavailable, 0},   {3, Show::ExtendedAway, 0},  {4, Show::Away, 0},
    {5, Show::Away, 0},          {6, Show::Away, 0},          {7, Show::Online, 5},        {8, Show::Online, 5},
    {9, Show::Online, 1},        {10, Show::Online, 5},       {11, Show::DoNotDisturb, 1}, {12, Show::DoNotDisturb, 1},
    {13, Show::DoNotDisturb, 1}, {14, Show::DoNotDisturb, 1}, {15, Show::DoNotDisturb, 1}, {16, Show::DoNotDisturb, 1},
    {17, Show::DoNotDisturb, 1}, {18, Show::DoNotDisturb, 1}, {19, Show::DoNotDisturb, 1},
}};

} // namespace

Published toXmpp(int state)
{
    // A linear search over the 19 rows. For example, state 9 finds Online with priority 1, while
    // state 0 or 20 finds no row.
    for (const Row& row : Rows) {
        if (row.state == state)
            return Published{row.show, row.priority};
    }
    return Published{Show::Online, 5};
}

int fromXmpp(Show show)
{
    switch (show) {
    case Show::Unavailable: return 2;
    case Show::Online:
    case Show::Chat: return 10;
    case Show::Away: return 5;
    case Show::ExtendedAway: return 3;
    case Show::DoNotDisturb: return 17;
    }
    // Reached only for a value outside the enum, which then reads as offline.
    return 2;
}

} // namespace PresenceTable
} // namespace Xmpp
} // namespace Vyx
