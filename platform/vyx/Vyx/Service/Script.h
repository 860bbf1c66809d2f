#pragma once

#include <Vyx/Service/Service.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace Vyx {
namespace Service {

// Steers the simulated service, for tests and demonstrations. Calls return
// at once; what they cause reaches the client later, from the event loop,
// as the service's own events would.
//
// Errors and states are the service's numbers (Vyx::Service::Protocol);
// errorFromName and stateFromName read them from text ("authentication",
// "AuthenticationError", "2"; "connecting", "Connecting", "3").
class Script : public QObject
{
    Q_OBJECT

public:
    explicit Script(Service* service, QObject* parent = nullptr);
    ~Script() override;

    Service* service() const { return m_Service.data(); }

    // The next sign-in fails with `error` (several calls queue up).
    void refuseNextSignin(int error);
    // Every sign-in fails with `error` until acceptSignins().
    void refuseSignins(int error);
    // Sign-ins are judged by the service's data again.
    void acceptSignins();
    // Sign-ins stop in `state` (after reporting it) until releaseSignin().
    void holdSigninAt(int state);
    void releaseSignin();

    // Events on open sessions: of one account (full name), or of every open
    // session when `account` is empty. Each returns how many sessions it
    // reached (0: none open; nothing happens).
    //
    // The connection drops; it comes back after the reconnection delay, or,
    // without `reconnect`, the session ends with a connection error.
    int dropConnection(bool reconnect = true, const QString& account = QString());
    // One link (Vyx::Backend::Protocol::LinkKind) moves to a LinkState.
    int setLinkState(int type, int state, const QString& account = QString());
    // The desktop's mail and calendar program came or went.
    int setOutlookAvailable(bool available, const QString& account = QString());
    // The service signs the account out (it signed in elsewhere).
    int forceSignout(const QString& account = QString());
    // The web services refuse the account's credentials; it is signed out.
    int failDapiAuthorization(const QString& account = QString());
    // A remote party calls; returns the new call's id ("call-1"; the first
    // one when several sessions are reached), empty when none is open.
    QString incomingCall(const QString& from, bool video = false, const QString& account = QString(),
                         const QVariantMap& details = QVariantMap());
    // Something fails for a call (CallsArea::fail); false for an unknown
    // call or kind.
    bool failCall(const QString& callId, const QString& kind, const QString& argument = QString());
    // A call to the account (from `from`, may be empty) was diverted
    // elsewhere; returns the call's id, empty when no session is open.
    QString callDiverted(const QString& from, const QString& account = QString());
    // The far side ends a call (reason: remote, busy, declined,
    // unreachable, no-answer); false for an unknown id.
    bool hangUp(const QString& callId, const QString& reason = QStringLiteral("remote"));
    // The far side answers a ringing call; holds or resumes an active one.
    // False for an unknown id or a call in another state.
    bool answer(const QString& callId);
    bool hold(const QString& callId, bool hold = true);
    // The user's client places a call to `to` (an address, or a contact of
    // the directory by account or user name: "bob"), as when the user calls
    // from elsewhere; the call's id arrives with the client's request.
    // Returns how many sessions were asked.
    int dial(const QString& to, bool video = false, const QString& account = QString());
    // The user's client enters a chat room (as when the user picks it from
    // elsewhere; a password when given). Returns how many sessions were asked.
    int joinRoom(const QString& room, const QString& password = QString(), const QString& account = QString());
    // A remote party writes; returns the chat's id, empty when none is open.
    QString sendMessage(const QString& from, const QString& text, const QString& account = QString());
    // A directory contact (address, account or user name) changes presence
    // (1 to 19; other numbers change nothing); every session watching it
    // sees it. Returns how many open sessions watch it. `account` is not
    // used: presence belongs to the contact, not to one session.
    int setPresence(const QString& contact, int presence, const QString& statusText = QString(),
                    const QString& account = QString());
    // A directory contact's own location (empty: none) or its signed-in
    // devices change; its watchers see the whole presence again. Returns
    // how many open sessions watch it (0 also for an unknown contact).
    int setLocation(const QString& contact, const QString& location);
    int setDevices(const QString& contact, const QList<Device>& devices);

    // Runs one line of the command table (the scenario's form, without
    // wait); returns the id of the object it made, if any. False with
    // *error when the line is refused or an expect fails.
    bool run(const QString& line, QString* objectId = nullptr, QString* error = nullptr);
    // The service announces a new program version.
    void announceNewVersion(bool mandatory, const QUrl& url);

    void setTiming(const Timing& timing);

    static int errorFromName(const QString& name, bool* ok = nullptr);
    static int stateFromName(const QString& name, bool* ok = nullptr);

private:
    // The directory contact named by address, account or user name; null
    // (logged, with what was not done) when there is none.
    const Contact* findContact(const QString& contact, const char* nothingDone) const;
    QList<Connection*> targets(const QString& account, const char* what) const;

    QPointer<Service> m_Service;
};

} // namespace Service
} // namespace Vyx
