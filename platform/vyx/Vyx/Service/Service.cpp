/*
 * Simulates the back end that clients sign in to: it builds a World from demo data, registers one
 * handler per area, and runs every delay on a Scheduler whose clock also drives wallTime(). open()
 * creates and starts each Connection, keeps it through a guarded pointer and relays its signals.
 * When a connection opens, every handler gets sessionOpened(). When it finishes, the account's
 * calls end if it has no other open session. Tests steer coming sign-ins through the outcome queue
 * and the hold state. Contacts with presence or line schedules get background tasks that repost
 * themselves for as long as the service lives.
 */
#include "Service.h"

#include <QDateTime>

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Service/AreaHandler.h>
#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Areas/FilesArea.h>
#include <Vyx/Service/Areas/ContactsArea.h>
#include <Vyx/Service/Areas/PresenceArea.h>
#include <Vyx/Service/Areas/PresenceRulesArea.h>
#include <Vyx/Service/Areas/CallServicesArea.h>
#include <Vyx/Service/Areas/BlfArea.h>
#include <Vyx/Service/Areas/MediaArea.h>
#include <Vyx/Service/Areas/HistoryArea.h>
#include <Vyx/Service/Areas/TimelineArea.h>
#include <Vyx/Service/Areas/SearchArea.h>
#include <Vyx/Service/Areas/CallCenterArea.h>
#include <Vyx/Service/Areas/MyRoomArea.h>
#include <Vyx/Service/Areas/ShareArea.h>
#include <Vyx/Service/Areas/WebLinksArea.h>
#include <Vyx/Service/Protocol.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/World.h>

#include <algorithm>
#include <cmath>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Backend/AddressKey.h>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace Vyx {
namespace Service {

namespace State = Protocol;

Timing Timing::standard()
{
    return Timing();
}

Timing Timing::immediate()
{
    // Every delay becomes 0, reconnect included.
    return Timing().scaled(0.0);
}

Timing Timing::fromEnvironment()
{
    // An unset or blank variable gives the standard delays with no warning.
    const QByteArray text = qgetenv("TAVO_SERVICE_DELAY_SCALE").trimmed();
    if (text.isEmpty())
        return standard();
    bool ok = false;
    const double factor = text.toDouble(&ok);
    // Rejects text that is not a number, negative factors, NaN and infinity; "2.5" is accepted,
    // while "-1" and "abc" log this warning.
    if (!ok || factor < 0 || !std::isfinite(factor)) {
        LOG_WARNING() << "TAVO_SERVICE_DELAY_SCALE \"" << QString::fromLocal8Bit(text)
                      << "\" is no number >= 0; the standard delays are used";
        return standard();
    }
    return standard().scaled(factor);
}

Timing Timing::scaled(double factor) const
{
    // Each delay is multiplied, capped at 3600000 ms and then rounded, so a huge factor cannot
    // overflow int: authenticate 80 with factor 2.5 gives 200, and factor 1e9 gives 3600000.
    auto scale = [factor](int value) { return int(std::lround(std::min(value * factor, 3600000.0))); };
    Timing result;
    result.proxyDetection = scale(proxyDetection);
    result.connect = scale(connect);
    result.authenticate = scale(authenticate);
    result.configuration = scale(configuration);
    result.preparation = scale(preparation);
    result.subSession = scale(subSession);
    result.signOut = scale(signOut);
    result.reconnect = scale(reconnect);
    return result;
}

int Timing::delayFor(int state) const
{
    // Paired states share one delay; any state not listed passes at once (0).
    switch (state) {
    case State::ProxyDetection:
    case State::ProxyAuthentication: return proxyDetection;
    case State::Connecting: return connect;
    case State::Authenticating: return authenticate;
    case State::FetchingConfiguration:
    case State::ConfigurationReceived: return configuration;
    case State::PreparingSession:
    case State::StartingServices: return preparation;
    case State::RegisteringSip:
    case State::ConnectingXmpp:
    case State::ConnectingDapi: return subSession;
    case State::SigningOut: return signOut;
    default: return 0;
    }
}

Service::Service(QObject* parent)
    : Service(DemoData::builtIn(), Timing::fromEnvironment(), parent)
{}

// m_StartedAt reads m_Scheduler, which works because m_Scheduler is declared before m_StartedAt
// and so is built first. The subtraction makes wallTime() equal the real time at construction,
// whatever the clock's starting value.
Service::Service(const DemoData& data, const Timing& timing, QObject* parent, Clock* clock)
    : Backend::Connector(parent)
    , m_World(new World(data))
    , m_Timing(timing)
    , m_Scheduler(new Scheduler(this, clock))
    , m_StartedAt(QDateTime::currentMSecsSinceEpoch() - m_Scheduler->now())
{
    // Set before any handler or schedule runs, so every contact's first presence date is the
    // service's start time.
    m_World->setPresenceEpoch(wallTime());
    // Each handler is stored under its own area() name; a later handler with the same name
    // replaces and deletes the earlier one.
    addHandler(new ContactsArea(this));
    addHandler(new PresenceArea(this));
    addHandler(new CallsArea(this));
    addHandler(new ChatsArea(this));
    addHandler(new FilesArea(this));
    addHandler(new TimelineArea(this));
    addHandler(new HistoryArea(this));
    addHandler(new MessageWaitingArea(this));
    addHandler(new WebLinksArea(this));
    addHandler(new MyRoomArea(this));
    addHandler(new CallCenterArea(this));
    addHandler(new ShareArea(this));
    addHandler(new MediaArea(this));
    addHandler(new BlfArea(this));
    addHandler(new SearchArea(this));
    addHandler(new PresenceRulesArea(this));
    addHandler(new CallServicesArea(this));
    // Runs last because the scheduled tasks call PresenceArea and BlfArea, which need the handlers
    // to exist.
    startPresenceSchedules();
}

qint64 Service::wallTime() const
{
    // With a driven clock at 5000 ms, this gives the start time plus 5 seconds.
    return m_StartedAt + m_Scheduler->now();
}

void Service::addHandler(AreaHandler* handler)
{
    CHECK_RETURN(handler);
    // reset() on an existing entry destroys the handler that was there before.
    m_Handlers[handler->area()].reset(handler);
}

AreaHandler* Service::handler(const QString& area) const
{
    const auto it = m_Handlers.find(area);
    // Null for an area that no handler registered.
    return it == m_Handlers.end() ? nullptr : it->second.get();
}

QStringList Service::areas() const
{
    QStringList names;
    // m_Handlers is a std::map, so names come out in key order rather than in registration order.
    for (const auto& entry : m_Handlers)
        names.append(entry.first);
    return names;
}

void Service::sendToAccount(const QString& account, const Backend::Event& event)
{
    for (Connection* connection : openConnections(account))
        connection->send(event);
}

void Service::onConnectionOpened(Connection* connection)
{
    // Makes sure the account's state exists, built from its demo roster, before any handler sees
    // the session.
    m_World->account(connection->accountName());
    for (const auto& entry : m_Handlers)
        entry.second->sessionOpened(connection);
    emit connectionOpened(connection);
}

// Remote parties whose profile has a presence schedule change presence on
// their own, for as long as the service lives.
void Service::startPresenceSchedules()
{
    for (const Contact& contact : data().contacts) {
        // An empty schedule or an interval under one second starts no task; this also keeps the
        // modulo below from dividing by zero.
        if (!contact.profile.presenceSchedule.isEmpty() && contact.profile.presenceEveryMs >= 1000)
            schedulePresence(contact.id, 0);
        if (!contact.profile.lineSchedule.isEmpty() && contact.profile.lineEveryMs >= 1000)
            scheduleLine(contact.id, 0);
    }
}

// Demo colleagues whose profile has a line schedule: their watched line
// moves on its own (rings, goes into a call, comes back idle).
void Service::scheduleLine(int contactId, int step)
{
    const Contact* contact = data().findContact(contactId);
    CHECK_RETURN(contact);
    // Each run posts the next run itself, so each scheduled contact has at most one pending task.
    // The contact is looked up again inside the task because the data may have changed in between.
    m_Scheduler->postBackground(contact->profile.lineEveryMs, this, [this, contactId, step] {
        const Contact* party = data().findContact(contactId);
        CHECK_RETURN(party);
        const auto& schedule = party->profile.lineSchedule;
        // The modulo keeps the index in range even if the schedule has become shorter since the
        // task was posted.
        const Profile::LineStep& entry = schedule.at(step % schedule.size());
        // A person signed in has real calls; a line that a transfer made
        // ring waits for its pickup. The schedule goes on either way.
        const bool signedIn = !party->account.isEmpty() && !openConnections(party->account).isEmpty();
        if (!signedIn && !world().lineCaller(contactId).contains(QStringLiteral("waitingCall")))
            BlfArea::setLineState(this, contactId, entry.state, entry.callerName, entry.callerAddress);
        // The step wraps around: a schedule of three entries runs 0, 1, 2, 0, and so on.
        scheduleLine(contactId, (step + 1) % schedule.size());
    });
}

void Service::schedulePresence(int contactId, int step)
{
    const Contact* contact = data().findContact(contactId);
    CHECK_RETURN(contact);
    m_Scheduler->postBackground(contact->profile.presenceEveryMs, this, [this, contactId, step] {
        const Contact* party = data().findContact(contactId);
        CHECK_RETURN(party);
        const auto& schedule = party->profile.presenceSchedule;
        const QPair<int, QString>& entry = schedule.at(step % schedule.size());
        // A person signed in sets their own presence; the schedule waits.
        if (party->account.isEmpty() || openConnections(party->account).isEmpty())
            PresenceArea::change(this, contactId, entry.first, entry.second, false);
        schedulePresence(contactId, (step + 1) % schedule.size());
    });
}

Service::~Service()
{
    // Connections belong to their clients; they must not use this service's
    // clock once it is gone (they hold it through a guarded pointer).
}

void Service::endCallsOfSignedOut(const QString& account)
{
    // Lowercased because createObject() stores each object's account in lowercase.
    const QString owner = account.toLower();
    // A second device that is still open keeps the account's calls alive.
    if (owner.isEmpty() || !openConnections(owner).isEmpty())
        return;
    // The account's program is gone: its calls end (the other side sees the
    // far end hang up, and the parties' presence comes back); the program
    // ended them, so one that still rang is no missed call.
    QStringList calls;
    // Call ids are gathered first, then each call is ended through CallsArea::end.
    for (const WorldObject& object : m_World->objects())
        if (object.kind == QLatin1String("call") && object.account == owner)
            calls << object.id;
    for (const QString& id : qAsConst(calls))
        CallsArea::end(this, id, CallsWords::Value::HungUp);
}

bool Service::serves(const Backend::SignIn& signIn) const
{
    // The user is normalised with addressKey before the domain is split off.
    const QString user = Backend::addressKey(signIn.user);
    const int at = user.indexOf(QLatin1Char('@'));
    if (signIn.defaultDomain || at < 0)
        return true;
    const QString domain = user.mid(at + 1);
    const DemoData& known = data();
    for (const ServiceAddress& address : known.addresses) {
        if (address.domain.compare(domain, Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const Account& account : known.accounts) {
        if (account.domain().compare(domain, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Connection* Service::open(const Connection::Request& request, QObject* parent)
{
    auto* connection = new Connection(this, request, parent);
    // Stored as a guarded pointer, because `parent`, not the service, owns the connection.
    m_Connections.append(connection);
    connect(connection, &Connection::stateChanged, this,
            [this, connection](int state) { emit connectionStateChanged(connection, state); });
    connect(connection, &Connection::opened, this, [this, connection] { onConnectionOpened(connection); });
    connect(connection, &Connection::finished, this, [this, connection] {
        m_Connections.removeAll(connection);
        // Removed from the list before its calls are ended, then the finish is announced.
        endCallsOfSignedOut(connection->accountName());
        emit connectionFinished(connection);
    });
    // The guarded pointer is already null here; a new guarded pointer must
    // not be made to an object in its destructor, so only null entries go.
    connect(connection, &QObject::destroyed, this, [this] { m_Connections.removeAll(QPointer<Connection>()); });
    // Started only after every signal is connected, so no state change it emits goes unrelayed.
    connection->start();
    emit connectionStarted(connection);
    return connection;
}

QList<Connection*> Service::connections() const
{
    QList<Connection*> result;
    for (const QPointer<Connection>& connection : m_Connections) {
        // Skips connections that were destroyed (null pointer) and those that have finished.
        if (connection && !connection->isFinished())
            result.append(connection.data());
    }
    return result;
}

QStringList Service::accountsMeant(const QString& account) const
{
    // A named account is returned as given, without checking that it is signed in.
    if (!account.isEmpty())
        return {account};
    QStringList accounts;
    // Every open account once, in connection order; the duplicate check compares names exactly.
    for (Connection* connection : openConnections())
        if (!accounts.contains(connection->accountName()))
            accounts << connection->accountName();
    return accounts;
}

QList<Connection*> Service::openConnections(const QString& account) const
{
    QList<Connection*> result;
    for (Connection* connection : connections()) {
        // The requested account is trimmed and compared ignoring case.
        if (connection->isOpen()
            && (account.isEmpty() || connection->accountName().compare(account.trimmed(), Qt::CaseInsensitive) == 0))
            result.append(connection);
    }
    return result;
}

void Service::refuseNext(int error)
{
    // Queued forced errors: each takeOutcome() consumes one, first in, first out.
    m_NextOutcomes.append(error);
}

void Service::refuseAll(int error)
{
    // Applies only once the queue is empty; -1 means no forced error.
    m_PermanentOutcome = error;
}

void Service::acceptAll()
{
    m_NextOutcomes.clear();
    m_PermanentOutcome = -1;
}

int Service::takeOutcome()
{
    // After refuseNext(7) and refuseAll(9), the first sign-in gets 7 and every later one gets 9,
    // until acceptAll() resets both.
    if (!m_NextOutcomes.isEmpty())
        return m_NextOutcomes.takeFirst();
    return m_PermanentOutcome;
}

void Service::holdAt(int state)
{
    m_HoldState = state;
}

void Service::release()
{
    // Clears the hold and resumes every connection that has not finished.
    m_HoldState = -1;
    for (Connection* connection : connections())
        connection->resume();
}

const DemoData& Service::data() const
{
    return m_World->data();
}

Account* Service::dataAccount(const QString& user)
{
    // The lowered key is compared with account.user exactly, so this matches only accounts whose
    // stored user is already lowercase.
    const QString key = user.trimmed().toLower();
    for (Account& account : m_World->editableData().accounts) {
        if (account.user == key)
            return &account;
    }
    return nullptr;
}

void Service::changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                             QObject* context, std::function<void(bool, const QString&, int)> done)
{
    // The work runs through the scheduler with delay 0, never inside this call.
    m_Scheduler->post(0, context, [this, account, oldPassword, newPassword, done] {
        Account* found = dataAccount(account);
        // take() removes the flag, so only one change fails this way. The flag is checked before
        // the account lookup, so even an unknown account gets no answer.
        QVariantMap& scripted = m_World->account(account.toLower()).areas[QStringLiteral("password-change")];
        if (scripted.take(QStringLiteral("failNext")).toString() == QLatin1String("network")) {
            LOG_INFO() << "Password change of " << account << " got no answer (scripted)";
            done(false, QString(), 0);
        } else if (!found) {
            done(false, QStringLiteral("Unknown account."), 404);
        } else if (found->password != oldPassword) {
            LOG_INFO() << "Password change of " << account << " refused: wrong current password";
            done(false, QStringLiteral("The current password is not correct."), 401);
        } else if (newPassword.isEmpty()) {
            done(false, QStringLiteral("The new password must not be empty."), 400);
        } else {
            LOG_INFO() << "Password of " << account << " changed";
            found->password = newPassword;
            // -1 clears the account's password expiry notice.
            found->passwordExpiryDays = -1;
            done(true, QString(), 0);
        }
    });
}

void Service::failNextPasswordChange(const QString& account, bool fail)
{
    // An empty account applies the flag to every signed-in account.
    for (const QString& name : accountsMeant(account)) {
        QVariantMap& scripted = m_World->account(name).areas[QStringLiteral("password-change")];
        if (fail)
            scripted.insert(QStringLiteral("failNext"), QStringLiteral("network"));
        else
            scripted.remove(QStringLiteral("failNext"));
    }
}

void Service::announceNewVersion(bool mandatory, const QUrl& url)
{
    m_Scheduler->post(0, this, [this, mandatory, url] {
        LOG_INFO() << "The service announces a new " << (mandatory ? "mandatory " : "") << "version at "
                   << url.toString();
        emit newVersionAnnounced(mandatory, url);
    });
}

void Service::post(int delayMs, QObject* context, std::function<void()> work)
{
    m_Scheduler->post(delayMs, context, std::move(work));
}

bool Service::playScenario(const QString& path, QObject* owner, QString* error)
{
    auto* player = new Scenario(this, owner);
    // On failure load() fills `error`, and the unused player is deleted.
    if (!player->load(path, error)) {
        delete player;
        return false;
    }
    player->start();
    return true;
}

} // namespace Service
} // namespace Vyx
