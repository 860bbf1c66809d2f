#pragma once

#include <Vyx/Backend/Envelope.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>

#include <functional>

#include <map>
#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace Vyx {
namespace Service {

class AreaHandler;
class Clock;
class Scheduler;
class World;

// How long the simulated service takes for each step, in milliseconds: the
// pace of a server on a good network (a whole sign-in in about half a
// second). TAVO_SERVICE_DELAY_SCALE slows it down to watch the progress.
struct Timing
{
    int proxyDetection = 40;
    int connect = 40;
    int authenticate = 80;
    int configuration = 60;
    int preparation = 20;
    int subSession = 50; // each of SIP, XMPP and Dapi
    int signOut = 150;
    int reconnect = 3000; // from a dropped connection to the reconnection (or the give-up)

    // The delays above.
    static Timing standard();
    // Every delay 0: events still come from the event loop, one per pass.
    static Timing immediate();
    // The standard delays multiplied by the environment value
    // TAVO_SERVICE_DELAY_SCALE when it is a number >= 0 ("0": immediate).
    static Timing fromEnvironment();
    Timing scaled(double factor) const;

    // The time spent in a sign-in state before the next one.
    int delayFor(int state) const;
};

// The simulated service: its data (addresses, accounts, configuration,
// directory), its clock, the connections of the clients, and the
// controls through which a test or a scenario steers it (see Script). To
// the client it is a back end (Backend::Connector).
class Service : public Backend::Connector
{
    Q_OBJECT

public:
    // With the data shipped with the program and the timing of the environment.
    explicit Service(QObject* parent = nullptr);
    // `clock` (not owned) drives the scheduler; null: the system's clock.
    Service(const DemoData& data, const Timing& timing, QObject* parent = nullptr, Clock* clock = nullptr);
    ~Service() override;

    const DemoData& data() const;
    // An account of the data, to change (tests, scripts): sign-ins from now
    // on see the change (its configuration, password, expiry). Null for an
    // unknown account (full form, any letter case).
    Account* dataAccount(const QString& user);
    // The world the service owns (presence, rosters, objects with ids).
    World& world() const { return *m_World; }
    Scheduler* scheduler() const { return m_Scheduler; }
    const Timing& timing() const { return m_Timing; }
    // The service's wall time (milliseconds since 1970): the time of its
    // start plus its clock, so that a driven clock gives known times.
    qint64 wallTime() const;
    void setTiming(const Timing& timing) { m_Timing = timing; }

    // A new connection for a sign-in, started at once (its first event
    // comes later); `parent` owns it.
    Connection* open(const Connection::Request& request, QObject* parent) override;
    // A user name without a domain, or one of a domain of the data's
    // addresses or accounts.
    bool serves(const Backend::SignIn& signIn) const override;

    // Connections that have not finished, oldest first.
    QList<Connection*> connections() const;
    // Open sessions, of one account (full name) or of all when empty.
    QList<Connection*> openConnections(const QString& account = QString()) const;
    // The accounts a script line means: the one it names, or (none named)
    // every signed-in one.
    QStringList accountsMeant(const QString& account) const;

    // Outcome of coming sign-ins. A forced error makes a sign-in fail with
    // it at the step where the service would find that problem.
    void refuseNext(int error);
    void refuseAll(int error);
    void acceptAll();
    // The forced error for a new sign-in, or -1 (judged by the data).
    int takeOutcome();

    // Sign-ins stop in `state` until release(); -1: no hold.
    void holdAt(int state);
    int heldState() const { return m_HoldState; }
    void release();

    // The area handlers (contacts, presence, calls, chats are built in); a
    // later area registers its own. The service owns them.
    void addHandler(AreaHandler* handler);
    AreaHandler* handler(const QString& area) const;
    QStringList areas() const;

    // Something in the world changed (presence, calls): conditions of
    // scenarios are looked at again.
    void notifyWorldChanged() { emit worldChanged(); }
    void failNextPasswordChange(const QString& account, bool fail);

    // Sends an event to every open session of `account`.
    void sendToAccount(const QString& account, const Backend::Event& event);

    // Changes the password of an account (the web services' password
    // change); `done` (with `context` alive) gets the outcome from the event
    // loop: success, or the error's text and code (404 unknown account, 401
    // wrong current password, 400 empty new password; code 0 without text:
    // no answer came, as a network failure). A new password also ends the
    // account's expiry notice. failNextPasswordChange() makes the account's
    // next change get no answer.
    void changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                        QObject* context, std::function<void(bool ok, const QString& error, int code)> done) override;

    // The client's own answers run on the scheduler, in order with the
    // service's events.
    void post(int delayMs, QObject* context, std::function<void()> work) override;
    // Plays a scenario file (Vyx::Service::Scenario) kept by `owner`.
    bool playScenario(const QString& path, QObject* owner, QString* error) override;

    // The service tells its clients that a new program version is out
    // (`newVersionAnnounced`, from the event loop).
    void announceNewVersion(bool mandatory, const QUrl& url);

signals:
    void worldChanged();
    void connectionStarted(Vyx::Service::Connection* connection);
    void connectionStateChanged(Vyx::Service::Connection* connection, int state);
    void connectionOpened(Vyx::Service::Connection* connection);
    void connectionFinished(Vyx::Service::Connection* connection);

private:
    void startPresenceSchedules();
    void schedulePresence(int contactId, int step);
    void scheduleLine(int contactId, int step);
    void onConnectionOpened(Connection* connection);
    // Ends the calls of an account that has no open connection left.
    void endCallsOfSignedOut(const QString& account);

    std::unique_ptr<World> m_World;
    std::map<QString, std::unique_ptr<AreaHandler>> m_Handlers;
    Timing m_Timing;
    Scheduler* m_Scheduler;
    QList<QPointer<Connection>> m_Connections;
    QList<int> m_NextOutcomes;
    int m_PermanentOutcome = -1;
    int m_HoldState = -1;
    qint64 m_StartedAt;
};

} // namespace Service
} // namespace Vyx
