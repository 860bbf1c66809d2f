#pragma once

#include <Vyx/Service/AreaHandler.h>

#include <QList>
#include <Vyx/Backend/Vocabulary/Blf.h>

namespace Vyx {
namespace Service {

// Area "blf": team telephony, the colleagues' lines an account watches and
// their line states (1 offline, 2 idle, 3 ringing, 4 ringing out, 5 in a
// call). An account watches the contacts of its roster that have an account
// of their own on the service, at most MaxLines; a line's state is the same
// for every watcher.
//
// No verbs. Events: "lines" {lines: [{id, state}]} at session opening;
// "state" <contact id> {state} to every session watching the line.
class BlfArea : public AreaHandler
{
public:
    static constexpr int MaxLines = 20;

    using AreaHandler::AreaHandler;
    QString area() const override { return Backend::Vocabulary::Blf::Area; }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    void sessionOpened(Connection* connection) override;

    // The watched lines of an account, in roster order.
    static QList<int> lines(Service* service, const QString& account);
    // The line of the contact changes its state (1 to 5) and its watchers
    // hear of it; false for a state outside 1 to 5.
    static bool setLineState(Service* service, int contactId, int state);
    // A state word ("offline", "idle", "ringing", "ringing-out", "in-call")
    // or number as its number; 0 when it is neither.
    static int stateNumber(const QString& text);
};

} // namespace Service
} // namespace Vyx
