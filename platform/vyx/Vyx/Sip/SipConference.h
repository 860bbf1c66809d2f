#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace linphone {
class Call;
class Conference;
} // namespace linphone

namespace Vyx {
namespace Sip {

class SipCore;

// The conference a SipCore mixes itself (audio only, this side's sound in
// it): connected calls of this side joined into one, on the core's thread.
//
// The conference goes on under the id of the call the others were joined
// into (its host); the id of each call joined into it ends "joined", its
// party is told as one more of the host's. A party that hangs up leaves the
// others together; the last party's call goes on as a plain call under the
// host's id (when the host's own party left first, with the party that
// stayed). Hanging up the host ends the conference and every call in it.
//
// A call the far side mixes into a conference of its own (its contact says
// it is a focus) is told as that conference's (changed, without parties:
// the far side's conference does not list them here).
class SipConference : public QObject
{
    Q_OBJECT

public:
    // The most far parties the conference mixes.
    static constexpr int MaxParties = 8;

    // Lives as long as `core`, whose child it is.
    explicit SipConference(SipCore* core);
    ~SipConference() override;

    // The call in progress of this core in `session` (the calls area's
    // "sip-session:user@domain") other than `besides`; empty when none.
    QString callInSession(const QString& session, const QString& besides) const;
    // Joins `other` into a conference with `call` (both connected; `call`
    // hosts it, or hosts it already); the conference's address, or empty
    // with the reason in `why`. What it made is told after the caller's
    // turn of the event loop (changed, partyJoined, the core's ended).
    QString join(const QString& call, const QString& other, QString* why);
    // Whether `call` is the host of the conference going on.
    bool hosts(const QString& call) const;
    // The far parties in the conference ("sip:user@domain"), in the order
    // they came in; empty when there is none.
    QStringList parties() const;
    // Ends the conference `call` hosts and every call in it.
    bool hangUp(const QString& call, QString* why);

signals:
    // The host `call` is a conference at `conference` with the far parties
    // `identities` besides its own party's; an empty `conference`: it is a
    // plain call again.
    void changed(const QString& call, const QString& conference, const QStringList& identities);
    // A party ("sip:user@domain") came into the conference `call` hosts.
    void partyJoined(const QString& call, const QString& party);
    // A party hung up and left the conference `call` hosts.
    void partyLeft(const QString& call, const QString& party);

private:
    friend class SipCore;

    struct Leg
    {
        std::shared_ptr<linphone::Call> call;
        // "user@domain"
        QString party;
    };

    // The core's hook: true when the state was taken here.
    bool takeCallState(const std::shared_ptr<linphone::Call>& call, int state);
    int legOf(const std::shared_ptr<linphone::Call>& call) const;
    bool start(const QString& host, QString* why);
    bool add(const std::shared_ptr<linphone::Call>& call);
    void noteFarConference(const std::shared_ptr<linphone::Call>& call, int state);
    void close();

    SipCore* m_Core;
    std::shared_ptr<linphone::Conference> m_Conference;
    QString m_Host;
    QString m_Address;
    QVector<Leg> m_Legs;
    // The host was hung up: its calls are ending.
    bool m_Ending = false;
    // The calls the far side has in a conference of its own.
    QSet<QString> m_FarConferences;
};

} // namespace Sip
} // namespace Vyx
