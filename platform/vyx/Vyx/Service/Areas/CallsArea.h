#pragma once

#include <Vyx/Service/AreaHandler.h>

#include <QPointer>
#include <Vyx/Backend/Vocabulary/Calls.h>

namespace Vyx {
namespace Service {

struct WorldObject;

// Area "calls": every call is an object with an id ("call-1") and belongs
// to a communication session of its account ("session-1"): the session
// joins the calls and the chat of the account with one party, so a chat
// that the party starts during a call is part of the call's session.
//
// Verbs: place {to, video} -> {call, session}; answer <call>; decline
// <call>; hold <call>; resume <call>; hang-up <call>; mute and unmute
// <call> (event "muted" {on}); park <call> {to} -> {extension} (the call
// ends as "parked"); record <call> {mode 3 to 5, stop} (events "recording"
// {state}); transfer <call> {to} (event "transferred", or "failure" {kind:
// transfer, code}); join <call> {originator, destination} (the two calls
// of the user's sessions become one conference); consult <call> {to} ->
// {call, session} (a consultation call; the first is held);
// transfer-to-this <call> {consultation} (attended transfer: event
// "transfer" {result: done|failed, code} to every party). An incoming call
// while another call goes on carries {waiting: true} (call waiting).
// Events (each with {session, peer}): incoming <call> {from, video};
// outgoing <call> {to, video}; state <call> {state: ringing|active|held|
// held-by-peer}; diverted <call> {to}; diverted-elsewhere <call> {from}
// (an incoming call went elsewhere); ended <call> {reason: hung-up|remote|
// busy|declined|unreachable|no-answer}; dial {to, video} (the user's call
// placed from elsewhere, for example a scenario: the client places it).
//
// A call to an account signed in to this service rings there: the two
// calls are linked, and answering, holding or ending one tells the other.
// A call to a directory contact plays the contact's profile; a call to an
// address nobody knows ends as unreachable; a call nobody answers ends
// after the ring time-out.
class CallsArea : public AreaHandler
{
public:
    static constexpr int RingTimeoutMs = 30000;
    static constexpr int UnreachableAfterMs = 1000;
    // How long a call rings at a callee with forward on no answer before it
    // goes on to the forwarding number.
    static constexpr int NoAnswerForwardMs = 10000;
    // The from-address of a call whose caller hides the number.
    static inline const QString AnonymousAddress = QStringLiteral("sip:anonymous@anonymous.invalid");
    // The presence a directory contact shows while a call with it goes on
    // ("Call"), unless the contact set its presence by hand.
    static constexpr int InCallPresence = 14;

    using AreaHandler::AreaHandler;
    QString area() const override { return Backend::Vocabulary::Calls::Area; }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    // Tells the client the user's executives (event "executives").
    void sessionOpened(Connection* connection) override;

    // A remote party calls `connection`'s account; returns the call's id.
    // `details` adds what the network tells about the caller to the event
    // "incoming": name (the from-address's display name), transferred,
    // executive (with name-mode and number-mode, "Originator" or
    // "Executive"), conference, identities (a list), silent (no ringing).
    static QString offer(Service* service, Connection* connection, const QString& from, bool video,
                         const QVariantMap& details = QVariantMap());
    // The names of `details`.
    static const QStringList& offerDetails();
    // Something fails for a call (event "failure" <call> {kind, ...}):
    // video (the camera does not start), emergency (an emergency number),
    // room {name}, transfer {code}, sip403 (kind "sip", {code 403,
    // userdata}), dapi {code}, audio-device [{devices 0|1|2}], sample-rate.
    // False for an unknown call or kind.
    static bool fail(Service* service, const QString& callId, const QString& kind, const QString& argument);
    static const QStringList& failureKinds();
    // A call to `connection`'s account was diverted elsewhere before it
    // rang (event "diverted-elsewhere" {from}); returns the call's id.
    static QString divertElsewhere(Service* service, Connection* connection, const QString& from);
    // Ends a call from the far side; false for an unknown id. An incoming
    // call that still rang, unless the user declined or ended it, counts as
    // a missed call on the account's timeline.
    // The id and reason are taken by value: callers pass fields of world
    // objects that ending the call removes.
    static bool end(Service* service, QString callId, QString reason);
    // The far side answers, declines, holds or resumes a call; false for
    // an unknown id or a call in the wrong state.
    static bool remoteAnswer(Service* service, const QString& callId);
    static bool remoteHold(Service* service, const QString& callId, bool hold);
    // The far party mutes or unmutes its microphone (event "muted" {on,
    // remote: true}); false for an unknown call.
    static bool remoteMute(Service* service, const QString& callId, bool on);
    // The account mutes or unmutes the microphone of its call in progress in
    // the session, as the call's own mute does; false when it has none.
    static bool muteInSession(Service* service, const QString& account, const QString& sessionId, bool on);
    // The network reports the call's recording state (-1 none, 0 stopped,
    // 1 recording, 2 paused; event "recording" {state}); false for an
    // unknown call or a state outside -1 to 2.
    static bool setRecording(Service* service, const QString& callId, int state);
    // The call's session became active away from the program: event
    // "background-active" to the call's own connection.
    static bool backgroundActivate(Service* service, const QString& callId);
    // The network's answer to the call's pending transfer (CallTransfers::result).
    static bool transferResult(Service* service, const QString& callId, const QString& result);
    // A transfer the network does not answer otherwise completes after this.
    static constexpr int TransferAfterMs = 300;
    // Makes `contact` (an address or account name) an executive of
    // `account`: the assistant may push the executive's calls back to them
    // and transfer calls to any of its executives. False for an address
    // that is empty, too long or holds control characters.
    static bool addExecutive(Service* service, const QString& account, const QString& contact);
    // The addresses of `account`'s executives: those of the demo data, then
    // those the scenario made, in that order.
    static QStringList executivesOf(Service* service, const QString& account);
    // Asks `connection`'s client to place a call to `to` (event "dial").
    static void dial(Service* service, Connection* connection, const QString& to, bool video);

    // play-file <call> {file}: the file is read while the request runs (at
    // most this many bytes) and its length answered {bytes}; the far
    // party's linked call adds them to its "played".
    static constexpr qint64 MaxPlayedFileSize = 64 * 1024 * 1024;
    static constexpr int MaxFileNameLength = 4096;
    // invite <session> {contacts: directory contact ids, numbers: typed
    // numbers} adds at most this many parties at once to the session's call
    // in progress, which becomes a conference; the session is a group from
    // then on (event "invited").
    static constexpr int MaxInvited = 50;

    // The communication session of `account` with `peer` (made when there
    // is none); its id.
    static QString sessionFor(Service* service, const QString& account, const QString& peer);
    // The account behind an address ("sip:bob@demo.tavo" -> "bob@demo.tavo").
    static QString accountOf(const QString& address);
    // The address of an account ("bob@demo.tavo" -> "sip:bob@demo.tavo").
    static QString addressOf(const QString& account);

    // The call's video goes on or off (event "video" {on, remote}); the
    // linked call follows. `byFarSide`: the far party added or dropped it
    // (a scenario's `video`), else the user did. False for an unknown call
    // or one that is not in progress.
    static bool setVideo(Service* service, const QString& callId, bool on, bool byFarSide);
    // The security classes `account` may give a call (`call`) or a chat,
    // from its configuration (over the service's); empty when the account
    // does not subscribe to the classification service.
    static QStringList classesFor(Service* service, const QString& account, bool call);
    static bool classificationSubscribed(Service* service, const QString& account);
    // Gives a call or a one-to-one chat a security class (empty: none): the
    // object and its other side (the linked call, the party's chat) hear
    // "classification" {class}. `fromList`: the class must be one of the
    // owner's classes (a request of the user); otherwise any valid name
    // (the network's word). False, with *error, for an unknown object, a
    // refused class, or an account without the service.
    static bool classify(Service* service, const QString& objectId, const QString& name, bool fromList,
                         QString* error = nullptr);

    // The network fails the call's next transfer (CallTransfers::failNext).
    static bool failNextTransfer(Service* service, const QString& callId, int code);

    // Removes the session when no call or chat is left in it.
    static void dropSessionIfEmpty(Service* service, const QString& sessionId);

private:
    friend class CallTransfers;
    friend class CallPickups;
    // Rings the callee of the placed call `id` (its call services, presence
    // rule, client or profile); `from` is the placing client, null once it
    // may be gone (its events then reach every client of the account).
    static void ringCallee(Service* service, QPointer<Connection> from, const QString& id, const QString& to,
                           bool video);
    // The caller's remote office rings first: true when it took the call
    // over (the callee rings once the remote-office number answers).
    static bool ringRemoteOfficeFirst(Service* service, QPointer<Connection> from, const QString& id, const QString& to,
                                      bool video);
    static void setState(Service* service, WorldObject& call, const QString& state);
    // The call's party shows as in a call from its answer to its end; the
    // presence it had comes back when its last call ends.
    static void partyInCall(Service* service, WorldObject& call);
    static void partyOutOfCall(Service* service, const WorldObject& call);
    Backend::Reply invite(Connection* from, const Backend::Request& request);
    // A number the user typed to dial: digits with "+*#() .-", at most 32.
    static bool isDiallableNumber(const QString& number);
    // A group chat or call with several contacts: refused with the error
    // GroupLimit {max} over the account's limit.
    Backend::Reply group(Connection* from, const Backend::Request& request);
    // The account's group limit (10 without demo data).
    int groupLimitOf(const QString& account) const;
    // The operations of a call in progress: play-file, mute, park, record, transfer, join.
    Backend::Reply handleOperation(Connection* from, const Backend::Request& request, WorldObject& call);
    // consult <call> {to}: the call is held and a consultation call to
    // `to` placed beside it (CallTransfers::attended transfers it).
    Backend::Reply consult(Connection* from, const Backend::Request& request, WorldObject& call);
};

} // namespace Service
} // namespace Vyx
