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
// Verb: pickup <contact id> takes the ringing call of a watched line: the
// caller's call comes to the user (an incoming call, answered at once) and
// the colleague's line goes idle; refused {error: not-ringing} when the
// line does not ring or is not watched. Events: "lines" {lines: [{id,
// state, caller}]} at session opening; "state" <contact id> {state,
// caller} to every session watching the line. `caller` {name, address}
// names who calls a ringing line (left out while it does not ring or
// nobody is known).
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
    // `caller` {name, address} is kept while the line rings, and
    // `waitingCall` (a call of another account handed to the line by a
    // transfer) is joined with the call of whoever picks the line up.
    static bool setLineState(Service* service, int contactId, int state, const QString& callerName = QString(),
                             const QString& callerAddress = QString(), const QString& waitingCall = QString());
    // A blind transfer to `to`: when it is the address of a directory
    // contact with an account nobody is signed in to, that colleague's line
    // rings with the caller; false otherwise.
    static bool ringForTransfer(Service* service, const QString& to, const QString& callerAddress,
                                const QString& waitingCall);
    // The caller of a ringing line as sent to watchers ({name, address});
    // empty while the line does not ring.
    static QVariantMap callerOf(Service* service, int contactId);
    // A state word ("offline", "idle", "ringing", "ringing-out", "in-call")
    // or number as its number; 0 when it is neither.
    static int stateNumber(const QString& text);
};

} // namespace Service
} // namespace Vyx
