/*
 * Steers the simulated service on behalf of tests, demos and scenario commands. Sign-in policies
 * are passed straight to Service. Session events fan out through targets() to the open connections
 * of one account, or of all accounts, and return how many were reached. Calls, chats and presence
 * go through the CallsArea, ChatsArea and PresenceArea helpers, and run() executes one
 * command-table line as a Scenario step would. Enum names and numbers convert through QMetaEnum,
 * with the raw number as the fallback text.
 */
#include "Script.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Areas/PresenceArea.h>
#include <Vyx/Service/Commands.h>
#include <Vyx/Service/Protocol.h>
#include <Vyx/Service/World.h>

#include <QMetaEnum>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/Vocabulary/Presence.h>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
namespace PresenceWords = Vyx::Backend::Vocabulary::Presence;

namespace Vyx {
namespace Service {

QString failureName(int error)
{
    // valueToKey gives null for a value without a key, which is then logged as its number.
    const char* key = QMetaEnum::fromType<Protocol::Failure>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QString::number(error);
}

QString stepName(int state)
{
    const char* key = QMetaEnum::fromType<Protocol::Step>().valueToKey(state);
    return key ? QString::fromLatin1(key) : QString::number(state);
}

namespace {

// "connection" -> "ConnectionError" style lookups: the enum key itself, the
// key without a suffix, or a number within the enum.
int enumFromName(const QMetaEnum& meta, const QString& name, const char* suffix, bool* ok)
{
    const QString text = name.trimmed();
    bool numeric = false;
    const int number = text.toInt(&numeric);
    if (numeric) {
        // Numeric text is accepted only when the enum has a key for that value; otherwise the
        // result is -1 and *ok is false.
        const bool known = meta.valueToKey(number) != nullptr;
        if (ok)
            *ok = known;
        return known ? number : -1;
    }
    QString wanted = text;
    // Hyphens and underscores are removed before the comparison, so "connecting" and "Connecting"
    // both compare equal to a key "Connecting".
    wanted.remove(QLatin1Char('-'));
    wanted.remove(QLatin1Char('_'));
    for (int i = 0; i < meta.keyCount(); ++i) {
        const QString key = QString::fromLatin1(meta.key(i));
        QString shortKey = key;
        // The suffix is cut only when the key is longer than it, so a key equal to the suffix is
        // never emptied. For example, "AuthenticationError" with suffix "Error" is also tried as
        // "Authentication".
        if (suffix && shortKey.endsWith(QLatin1String(suffix)) && shortKey.size() > int(qstrlen(suffix)))
            shortKey.chop(int(qstrlen(suffix)));
        // Both forms are compared case-insensitively, and the first key in enum order that matches
        // wins.
        if (key.compare(wanted, Qt::CaseInsensitive) == 0 || shortKey.compare(wanted, Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return meta.value(i);
        }
    }
    if (ok)
        *ok = false;
    return -1;
}

// How many open sessions watch the contact.
int watchersOf(Service* service, int contactId)
{
    int count = 0;
    // Counts across the open sessions of every account, not only those of one account.
    for (Connection* connection : service->openConnections()) {
        if (service->world().watches(connection->accountName(), contactId))
            ++count;
    }
    return count;
}

} // namespace

Script::Script(Service* service, QObject* parent)
    : QObject(parent)
    , m_Service(service)
{}

Script::~Script() = default;

int Script::errorFromName(const QString& name, bool* ok)
{
    return enumFromName(QMetaEnum::fromType<Protocol::Failure>(), name, "Error", ok);
}

int Script::stateFromName(const QString& name, bool* ok)
{
    return enumFromName(QMetaEnum::fromType<Protocol::Step>(), name, nullptr, ok);
}

// This and the four sign-in methods below only log the change and pass it to the Service.
void Script::refuseNextSignin(int error)
{
    CHECK_RETURN(m_Service);
    LOG_INFO() << "Script: the next sign-in fails with " << failureName(error);
    m_Service->refuseNext(error);
}

void Script::refuseSignins(int error)
{
    CHECK_RETURN(m_Service);
    LOG_INFO() << "Script: sign-ins fail with " << failureName(error);
    m_Service->refuseAll(error);
}

void Script::acceptSignins()
{
    CHECK_RETURN(m_Service);
    LOG_INFO() << "Script: sign-ins are judged by the service's data";
    m_Service->acceptAll();
}

void Script::holdSigninAt(int state)
{
    CHECK_RETURN(m_Service);
    LOG_INFO() << "Script: sign-ins stop in " << stepName(state);
    m_Service->holdAt(state);
}

void Script::releaseSignin()
{
    CHECK_RETURN(m_Service);
    LOG_INFO() << "Script: held sign-ins go on";
    m_Service->release();
}

// An empty account means every open session. The warning names what did not happen, and callers
// then loop over an empty list and report 0.
QList<Connection*> Script::targets(const QString& account, const char* what) const
{
    if (!m_Service)
        return {};
    const QList<Connection*> open = m_Service->openConnections(account);
    if (open.isEmpty())
        LOG_WARNING() << "Script: no open session" << (account.isEmpty() ? QString() : QStringLiteral(" of ") + account)
                      << " for " << what;
    return open;
}

int Script::dropConnection(bool reconnect, const QString& account)
{
    int count = 0;
    for (Connection* connection : targets(account, "a dropped connection"))
        count += connection->dropConnection(reconnect) ? 1 : 0;
    return count;
}

int Script::setLinkState(int type, int state, const QString& account)
{
    int count = 0;
    for (Connection* connection : targets(account, "a link's state"))
        count += connection->setLinkState(type, state) ? 1 : 0;
    return count;
}

int Script::setOutlookAvailable(bool available, const QString& account)
{
    int count = 0;
    for (Connection* connection : targets(account, "the mail program's availability"))
        count += connection->setOutlookAvailable(available) ? 1 : 0;
    return count;
}

int Script::forceSignout(const QString& account)
{
    int count = 0;
    for (Connection* connection : targets(account, "a forced sign-out"))
        count += connection->forceSignout() ? 1 : 0;
    return count;
}

int Script::failDapiAuthorization(const QString& account)
{
    int count = 0;
    for (Connection* connection : targets(account, "a refused authorisation"))
        count += connection->failDapiAuthorization() ? 1 : 0;
    return count;
}

bool Script::failCall(const QString& callId, const QString& kind, const QString& argument)
{
    CHECK_RETURN_VALUE(m_Service, false);
    if (!CallsArea::fail(m_Service, callId, kind, argument)) {
        LOG_WARNING() << "Script: no call \"" << callId << "\" or no failure \"" << kind << "\"";
        return false;
    }
    return true;
}

QString Script::incomingCall(const QString& from, bool video, const QString& account, const QVariantMap& details)
{
    QString id;
    for (Connection* connection : targets(account, "an incoming call")) {
        // Each reached session gets its own call; only the first id made is returned.
        const QString made = CallsArea::offer(m_Service, connection, from, video, details);
        if (id.isEmpty())
            id = made;
    }
    return id;
}

QString Script::callDiverted(const QString& from, const QString& account)
{
    QString id;
    for (Connection* connection : targets(account, "a diverted call")) {
        const QString made = CallsArea::divertElsewhere(m_Service, connection, from);
        if (id.isEmpty())
            id = made;
    }
    return id;
}

bool Script::hangUp(const QString& callId, const QString& reason)
{
    CHECK_RETURN_VALUE(m_Service, false);
    if (!CallsArea::end(m_Service, callId, reason)) {
        LOG_WARNING() << "Script: no call \"" << callId << "\" to hang up";
        return false;
    }
    return true;
}

bool Script::answer(const QString& callId)
{
    CHECK_RETURN_VALUE(m_Service, false);
    if (!CallsArea::remoteAnswer(m_Service, callId)) {
        LOG_WARNING() << "Script: no ringing call \"" << callId << "\" to answer";
        return false;
    }
    return true;
}

bool Script::hold(const QString& callId, bool hold)
{
    CHECK_RETURN_VALUE(m_Service, false);
    if (!CallsArea::remoteHold(m_Service, callId, hold)) {
        LOG_WARNING() << "Script: call \"" << callId << "\" cannot be " << (hold ? "held" : "resumed");
        return false;
    }
    return true;
}

int Script::dial(const QString& to, bool video, const QString& account)
{
    int count = 0;
    for (Connection* connection : targets(account, "a call of the user")) {
        // Every asked session is counted; dial() returns nothing to check.
        CallsArea::dial(m_Service, connection, to, video);
        ++count;
    }
    return count;
}

int Script::joinRoom(const QString& room, const QString& password, const QString& account)
{
    int count = 0;
    for (Connection* connection : targets(account, "a room")) {
        // The room goes to the client as an EnterRoom event of the chats area, with the password
        // as a field even when it is empty.
        connection->send(Backend::Event{
            ChatsWords::Area, ChatsWords::Event::EnterRoom, room, {{ChatsWords::Field::Password, password}}});
        ++count;
    }
    return count;
}

QString Script::sendMessage(const QString& from, const QString& text, const QString& account)
{
    QString id;
    for (Connection* connection : targets(account, "a message")) {
        // Each session receives the message; the first chat id made is returned.
        const QString made = ChatsArea::deliver(m_Service, connection, from, text);
        if (id.isEmpty())
            id = made;
    }
    return id;
}

int Script::setPresence(const QString& contact, int presence, const QString& statusText, const QString& account)
{
    Q_UNUSED(account);
    CHECK_RETURN_VALUE(m_Service, 0);
    // Checked before the contact lookup, so a number outside the range is logged and nothing is
    // looked up or sent.
    if (!PresenceWords::isValidState(presence)) {
        LOG_WARNING() << "Script: presence " << presence << " is outside 1 to 19; nothing sent";
        return 0;
    }
    const Contact* found = findContact(contact, "no presence sent");
    if (!found)
        return 0;
    // The returned count covers every open session that watches the contact, whatever account was
    // passed.
    PresenceArea::change(m_Service, found->id, presence, statusText, false);
    return watchersOf(m_Service, found->id);
}

int Script::setLocation(const QString& contact, const QString& location)
{
    CHECK_RETURN_VALUE(m_Service, 0);
    const Contact* found = findContact(contact, "no location sent");
    if (!found)
        return 0;
    // Like setPresence(), this reaches every session watching the contact and returns their
    // number.
    PresenceArea::changeLocation(m_Service, found->id, location);
    return watchersOf(m_Service, found->id);
}

int Script::setDevices(const QString& contact, const QList<Device>& devices)
{
    CHECK_RETURN_VALUE(m_Service, 0);
    const Contact* found = findContact(contact, "no devices sent");
    if (!found)
        return 0;
    // Same path as setLocation(), with the device list in place of the location.
    PresenceArea::changeDevices(m_Service, found->id, devices);
    return watchersOf(m_Service, found->id);
}

const Contact* Script::findContact(const QString& contact, const char* nothingDone) const
{
    CHECK_RETURN_VALUE(m_Service, nullptr);
    const DemoData& data = m_Service->data();
    // An address match comes first. Failing that, the first contact whose account's part before
    // '@' equals the lowercased input is used, so "Bob" finds an account "bob@…".
    const Contact* found = data.findContactByAddress(contact);
    if (!found) {
        for (const Contact& entry : data.contacts) {
            if (!entry.account.isEmpty() && entry.account.section(QLatin1Char('@'), 0, 0) == contact.toLower()) {
                found = &entry;
                break;
            }
        }
    }
    if (!found)
        LOG_WARNING() << "Script: no contact \"" << contact << "\"; " << nothingDone;
    return found;
}

bool Script::run(const QString& text, QString* objectId, QString* error)
{
    CHECK_RETURN_VALUE(m_Service, false);
    CommandLine line;
    QString problem;
    // An empty list of known names means a line that uses an "as" name is refused here; check()
    // runs only when split() succeeded.
    if (Commands::split(text, &line, &problem))
        problem = Commands::check(line, m_Service, {});
    // A wait needs a later service signal to finish, and outside a Scenario nothing would resume
    // it.
    if (problem.isEmpty() && line.command == QLatin1String("wait"))
        problem = QStringLiteral("wait belongs in a scenario");
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    CommandCall call;
    call.script = this;
    call.service = m_Service;
    call.account = line.account.isEmpty() ? QString() : Commands::resolveAccount(m_Service, line.account);
    call.arguments = line.arguments;
    call.tails = line.tails;
    // An expect is evaluated at once, with its arguments as written, since no names are resolved
    // here.
    if (line.command == QLatin1String("expect")) {
        const Condition* condition = Commands::findCondition(line.arguments.first());
        QString actual;
        if (!condition->holds(m_Service, call.account, line.arguments.mid(1), &actual)) {
            if (error)
                *error = QStringLiteral("expected %1, but %2").arg(line.arguments.join(QLatin1Char(' ')), actual);
            return false;
        }
        return true;
    }
    // The command fills call.objectId when it makes something, and that id is handed back through
    // objectId.
    Commands::find(line.command)->run(call);
    if (objectId)
        *objectId = call.objectId;
    return true;
}

// Forwarded to the Service as given.
void Script::announceNewVersion(bool mandatory, const QUrl& url)
{
    CHECK_RETURN(m_Service);
    m_Service->announceNewVersion(mandatory, url);
}

// Forwarded to the Service, which keeps the new timing.
void Script::setTiming(const Timing& timing)
{
    CHECK_RETURN(m_Service);
    m_Service->setTiming(timing);
}

} // namespace Service
} // namespace Vyx
