#pragma once

#include <Vyx/Backend/Envelope.h>

#include <QString>
#include <QVariantMap>

namespace Vyx {
namespace Service {

class Connection;
class Service;

// A conference held in one of an account's communication sessions: the
// session object keeps it ("conference": {owner, locked, participants}),
// each participant a record {jid, name, role, muted, talking}. The owner
// (the account) is a moderator and is never dismissed; only the owner may
// use the meet-me verbs (mute, mute-all, lock, dismiss), and a refusal
// answers the meet-me error kind of the operation.
class CallsConference
{
public:
    // A demo conference: the scripted participants join one by one, this far apart.
    static constexpr int JoinStepMs = 500;
    // Each one talks for a while after joining, and every second one mutes itself.
    static constexpr int TalkMs = 2000;
    // They leave again, one by one, after this.
    static constexpr int StayMs = 600000;
    static constexpr int MaxScriptedParticipants = 50;

    // Whether the request is a meet-me verb for a session.
    static bool handles(const Backend::Request& request);
    static Backend::Reply handle(Service* service, Connection* from, const Backend::Request& request);

    // `account` hosts a demo conference with `from` (who calls in; the
    // call rings at the user's client) and `count` scripted participants
    // who join, talk, mute and leave on the world's schedule. Returns the
    // session's id, empty (with *error) for a refusal.
    static QString startDemo(Service* service, const QString& account, const QString& from, int count, QString* error);
    // The conference's participant record of `jid` in `sessionId`; empty when none.
    static QVariantMap participant(Service* service, const QString& sessionId, const QString& jid);
    static bool locked(Service* service, const QString& sessionId);
    // The account's session holding a conference (the newest); empty when none.
    static QString sessionOf(Service* service, const QString& account);

private:
    static void tell(Service* service, const QString& sessionId, const QString& kind, const QVariantMap& data);
    static void changeParticipant(Service* service, const QString& sessionId, const QString& jid, const QString& key,
                                  const QVariant& value);
    static void addParticipant(Service* service, const QString& sessionId, const QVariantMap& record);
    static bool removeParticipant(Service* service, const QString& sessionId, const QString& jid,
                                  const QString& reason);
};

} // namespace Service
} // namespace Vyx
