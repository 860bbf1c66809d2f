#pragma once

#include <Vyx/Backend/Envelope.h>

#include <QString>
#include <QVariantMap>

namespace Vyx {
namespace Service {

class Connection;
class Service;

// The calls area's calls that take over a call from elsewhere.
//
// Parking: a parked party waits on the parker's account under its park
// extension; a call the user places to that extension picks it up, in call
// at once, in the session with the party.
//
// The call-service codes of the account's configuration
// (ConfigurationId::RetrieveParkedCallCode and CallPullCode, as the program
// that places the call signed in with them): a call to the retrieval code
// picks up the call the user parked last, and the code followed by a park
// extension the call parked there; a call to the pull code takes over the
// user's call in progress on another of the user's devices. Such a call
// rings at the code for AnswerAfterMs, then goes on as an ordinary call with
// the party in the party's own session (event "outgoing", then "state"
// active) and the call to the code ends as "retrieved" or "pulled"; with
// nothing to take it ends as "nothing-parked" or "nothing-to-pull".
class CallPickups
{
public:
    // How long a call to a code rings before what it takes over answers.
    static constexpr int AnswerAfterMs = 500;

    // The parked calls of `account`: {extension: {peer, link, video, serial}}
    // (serial: the order they were parked in, the last the highest).
    static QVariantMap parkedOf(Service* service, const QString& account);
    // The event that tells a program the account's park extensions.
    static Backend::Event parkedEvent(Service* service, const QString& account);
    // `peer` waits at `extension` of `account`'s park; `link` is the party's
    // own call on this service (empty: none). Every program of the account
    // hears the extensions.
    static void park(Service* service, const QString& account, const QString& extension, const QString& peer,
                     const QString& link, bool video);

    // Whether a call `from` places to `to` is one of these: one of its
    // account's park extensions, or a call-service code.
    static bool handles(Service* service, Connection* from, const QString& to);
    // Places that call (handles() said so); the reply to `request`.
    static Backend::Reply place(Service* service, Connection* from, const Backend::Request& request, const QString& to,
                                bool video);

    // The connection's codes: empty when its configuration has none, or a
    // value that is no code (Calls::isServiceCode).
    static QString retrievalCodeOf(const Connection* connection);
    static QString pullCodeOf(const Connection* connection);

    // A scenario's parked party: `peer` waits in `account`'s park at
    // `extension` (empty: the next free one from 701 on). The extension,
    // or empty when it is no park extension.
    static QString parkParty(Service* service, const QString& account, const QString& peer, const QString& extension);
    // A scenario's call of `account` with `peer`, in progress on another of
    // the user's devices (no program here hears of it until it is pulled).
    // Its id.
    static QString callElsewhere(Service* service, const QString& account, const QString& peer, bool video);

private:
    // The call to a code rang long enough: it takes over what it dialled.
    // `from` is the program that placed it (null once it is gone); `code`
    // the retrieval code it dialled, empty for the pull code.
    static void takeOver(Service* service, Connection* from, const QString& codeCallId, const QString& code);
    // The user's new call in `account`'s session with `peer`, told to the
    // program `from` and in call at once; linked to the party's call `link`
    // when there is one. Its id.
    static QString callWith(Service* service, const QString& account, const QString& peer, bool video,
                            const QString& link, Connection* from);
};

} // namespace Service
} // namespace Vyx
