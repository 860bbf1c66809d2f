/*
 * Turns add-in connections and JSON requests into client signals. connectAddin screens an add-in
 * against the settings that readSettings loaded, then reuses or creates a ConnectorData owned by
 * the controller and offers it to both models. handleRequest checks the connector, validates the
 * request and emits the matching signal later, from the event loop. Initialize and Uninitialize
 * set and clear the session and contacts manager that most requests need, while connectors and the
 * request log outlive sessions. InitializeController must run first: until it has, connectAddin
 * refuses every add-in.
 */
#include "Controller.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/ApiProvider/ConnectorData.h>
#include <Vyx/ApiProvider/ConnectorModel.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>

#include <functional>

namespace Vyx {
namespace ApiProvider {

namespace {
// Longest status text accepted, in characters; a text of exactly 256 passes.
const int MaximumStatusTextLength = 256;
// Entries kept in the request log; the oldest are dropped first.
const int MaximumRequestLog = 200;
} // namespace

// Both models are children of the controller; the second is built with pendingOnly, so it keeps
// only connectors without a decision.
Controller::Controller(QObject* parent)
    : QObject(parent)
    , m_All(new ConnectorModel(false, this))
    , m_Pending(new ConnectorModel(true, this))
{}

Controller::~Controller() = default;

bool Controller::InitializeController()
{
    // Settings are read before listening starts, so the first add-in to connect is judged by them.
    readSettings();
    m_Listening = true;
    LOG_INFO() << "Add-in API listening";
    return true;
}

bool Controller::Initialize(const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contactsManager,
                            Sessions::SessionManagerBase* session, const Configuration::Config* configuration)
{
    // A refusal leaves the session, contacts manager and configuration as they were.
    if (!session) {
        LOG_WARNING() << "Add-in API: no session to serve";
        return false;
    }
    m_ContactsManager = contactsManager;
    m_Session = session;
    m_Configuration = configuration;
    LOG_INFO() << "Add-in API serves the session of " << session->getUsername();
    return true;
}

void Controller::Uninitialize()
{
    if (m_Session)
        LOG_INFO() << "Add-in API leaves the session of " << m_Session->getUsername();
    // Connectors stay, but handleRequest now refuses every request except showWindow, since
    // m_Session is null.
    m_Session.clear();
    m_ContactsManager.reset();
    m_Configuration.clear();
}

QAbstractItemModel* Controller::getModel(int kind) const
{
    switch (kind) {
    case 0: return m_All;
    case 1: return m_Pending;
    default: return nullptr;
    }
}

QList<ConnectorData*> Controller::connectors() const
{
    QList<ConnectorData*> result;
    // Destroyed connectors leave null pointers in m_Connectors, and they are skipped here.
    for (const QPointer<ConnectorData>& connector : m_Connectors) {
        if (connector)
            result.append(connector.data());
    }
    return result;
}

void Controller::readSettings()
{
    Vyx::Settings settings(Vyx::Settings::Application);
    // A missing value, or any value other than "all", lets only the program's own add-ins connect.
    m_AllowAll
        = settings.value(QStringLiteral("settings/api_provider_allow_connectors")).toString() == QLatin1String("all");
    m_NoConfirmation = settings.value(QStringLiteral("settings/api_connection_no_confirmation"), false).toBool();
    m_AcceptByDefault = settings.value(QStringLiteral("settings/api_connection_accept_by_default"), false).toBool();
}

ConnectorData* Controller::connectAddin(const QString& name, const QString& vendor, const QString& description,
                                        const QString& version)
{
    if (!m_Listening) {
        LOG_WARNING() << "Add-in " << name << " cannot connect: the API is not started";
        return nullptr;
    }
    if (name.trimmed().isEmpty()) {
        LOG_WARNING() << "An add-in without a name cannot connect";
        return nullptr;
    }
    // An empty vendor never counts as the program's own, even when the organisation name is empty
    // too.
    const bool firstParty = !vendor.isEmpty() && vendor == QCoreApplication::organizationName();
    if (!m_AllowAll && !firstParty) {
        LOG_INFO() << "Add-in " << name << " of " << vendor << " refused: only the program's own add-ins may connect";
        return nullptr;
    }
    // An add-in that connects again keeps its connector and the user's decision.
    for (ConnectorData* connector : connectors()) {
        if (connector->name() == name && connector->vendor() == vendor) {
            connector->setConnected(true);
            return connector;
        }
    }
    auto* connector = new ConnectorData(name, vendor, description, version, this);
    // The state is set before the models see the connector, so the pending model, which takes only
    // undecided connectors, skips one decided here.
    if (m_NoConfirmation)
        connector->setState(m_AcceptByDefault ? ConnectorData::Accepted : ConnectorData::Rejected);
    m_Connectors.append(connector);
    m_All->add(connector);
    m_Pending->add(connector);
    LOG_INFO() << "Add-in " << name << " of " << vendor << " " << version << " connected";
    return connector;
}

void Controller::disconnectAddin(ConnectorData* connector)
{
    // Only the connected flag drops. The connector stays in both models with its decision, and
    // handleRequest refuses it until it connects again.
    if (connector && m_Connectors.contains(connector))
        connector->setConnected(false);
}

void Controller::logRequest(const ConnectorData* connector, const QString& text)
{
    m_RequestLog.append(connector->name() + QStringLiteral(": ") + text);
    // At 200 entries, the 201st append makes this loop drop the oldest, leaving 200.
    while (m_RequestLog.size() > MaximumRequestLog)
        m_RequestLog.removeFirst();
}

bool Controller::handleRequest(ConnectorData* connector, const QJsonObject& request)
{
    if (!connector || !m_Connectors.contains(connector)) {
        LOG_WARNING() << "Add-in request from an unknown connector refused";
        return false;
    }
    // Both checks are needed: a reconnected add-in may be undecided or rejected, and an accepted
    // one may be disconnected.
    if (!connector->isConnected() || connector->state() != ConnectorData::Accepted) {
        LOG_WARNING() << "Add-in " << connector->name() << " is not enabled; its request is refused";
        return false;
    }
    const QString kind = request.value(QLatin1String("request")).toString();
    // Non-string entries give empty text and are dropped along with blank ones; a "to" that is not
    // an array gives no addresses.
    auto addressesOf = [&request]() {
        QStringList addresses;
        for (const QJsonValue& value : request.value(QLatin1String("to")).toArray()) {
            const QString address = value.toString().trimmed();
            if (!address.isEmpty())
                addresses.append(address);
        }
        return addresses;
    };
    // Each signal fires from the event loop after handleRequest has returned true; with the
    // controller as context, a waiting signal is dropped if the controller is destroyed first.
    auto later = [this](std::function<void()> emitter) { QTimer::singleShot(0, this, std::move(emitter)); };

    if (kind == QLatin1String("showWindow")) {
        logRequest(connector, kind);
        later([this] { emit showClientWindowCommand(); });
        return true;
    }
    // Every kind below needs a session; an unknown kind sent without a session is also refused
    // here, logged as needing one.
    if (!m_Session) {
        LOG_WARNING() << "Add-in " << connector->name() << ": \"" << kind << "\" needs a session; refused";
        return false;
    }
    if (kind == QLatin1String("call") || kind == QLatin1String("chat") || kind == QLatin1String("share")) {
        const QStringList addresses = addressesOf();
        if (addresses.isEmpty()) {
            LOG_WARNING() << "Add-in " << connector->name() << ": \"" << kind << "\" without addresses; refused";
            return false;
        }
        // The request is logged before the addresses are resolved, so a call or chat refused below
        // for no usable address still appears in the log.
        logRequest(connector, kind + QLatin1Char(' ') + addresses.join(QLatin1Char(',')));
        // share passes the address strings unresolved, so it needs no contacts manager.
        if (kind == QLatin1String("share")) {
            later([this, addresses] { emit createWebCollabSession(addresses); });
            return true;
        }
        // Duplicates collapse; the list is also empty when there is no contacts manager.
        const QList<Vyx::Contacts::ContactPtr> contacts = contactsFor(addresses);
        if (contacts.isEmpty()) {
            LOG_WARNING() << "Add-in " << connector->name() << ": \"" << kind << "\" names no usable address; refused";
            return false;
        }
        if (kind == QLatin1String("call")) {
            // A missing or non-boolean "video" gives a voice call.
            const Vyx::Actions::Action::Id action = request.value(QLatin1String("video")).toBool(false)
                                                        ? Vyx::Actions::Action::VideoCall
                                                        : Vyx::Actions::Action::Call;
            later([this, contacts, action] { emit createCall(contacts, Vyx::Contacts::Properties::Sip, action); });
        } else {
            later([this, contacts] { emit createChat(contacts); });
        }
        return true;
    }
    if (kind == QLatin1String("myRoom")) {
        // Here "to" is a single string, and only the first resolved contact is used.
        const QList<Vyx::Contacts::ContactPtr> contacts = contactsFor({request.value(QLatin1String("to")).toString()});
        if (contacts.isEmpty()) {
            LOG_WARNING() << "Add-in " << connector->name() << ": \"myRoom\" names no usable address; refused";
            return false;
        }
        // Longer text is cut to its first 4096 characters rather than refused.
        const QString text = request.value(QLatin1String("text")).toString().left(4096);
        logRequest(connector, kind + QLatin1Char(' ') + contacts.first()->getPrimaryText());
        const Vyx::Contacts::Const::ContactPtr contact(contacts.first().data());
        later([this, contact, text] { emit createMyRoomSession(contact, text); });
        return true;
    }
    if (kind == QLatin1String("setPresence")) {
        // A missing or non-numeric value reads as -1, which the next check refuses.
        const int presence = request.value(QLatin1String("presence")).toInt(-1);
        if (presence != 10 && presence != 5 && presence != 17 && presence != 2) {
            LOG_WARNING() << "Add-in " << connector->name() << ": presence " << presence
                          << " is none of 10, 5, 17 and 2; refused";
            return false;
        }
        // A missing "manual" counts as true.
        const bool manual = request.value(QLatin1String("manual")).toBool(true);
        logRequest(connector, kind + QLatin1Char(' ') + QString::number(presence));
        later([this, presence, manual] { emit setPresence(presence, manual); });
        return true;
    }
    if (kind == QLatin1String("setStatusText")) {
        // A missing text gives an empty string, which passes; the log records only the kind, not
        // the text.
        const QString text = request.value(QLatin1String("text")).toString();
        if (text.size() > MaximumStatusTextLength) {
            LOG_WARNING() << "Add-in " << connector->name() << ": status text of " << int(text.size())
                          << " characters refused";
            return false;
        }
        logRequest(connector, kind);
        later([this, text] { emit setFreeText(text); });
        return true;
    }
    if (kind == QLatin1String("callVoicemail")) {
        logRequest(connector, kind);
        later([this] { emit callVoicemail(); });
        return true;
    }
    LOG_WARNING() << "Add-in " << connector->name() << ": unknown request \"" << kind << "\"";
    return false;
}

QList<Vyx::Contacts::ContactPtr> Controller::contactsFor(const QStringList& addresses)
{
    QList<Vyx::Contacts::ContactPtr> contacts;
    if (!m_ContactsManager)
        return contacts;
    for (const QString& address : addresses) {
        // Null results are skipped, and contains keeps each contact once when several addresses
        // lead to it.
        const Vyx::Contacts::ContactPtr contact = m_ContactsManager->getContactByAddress(address, true, true);
        if (contact && !contacts.contains(contact))
            contacts.append(contact);
    }
    return contacts;
}

void Controller::preferencesChanged()
{
    // Only later connections follow the new settings; connectors already decided keep their state.
    readSettings();
}

void Controller::languageChanged()
{
    // Both models hold the same connectors, so both sets of views must redraw.
    m_All->refreshAll();
    m_Pending->refreshAll();
}

void Controller::clearLogs()
{
    m_RequestLog.clear();
}

} // namespace ApiProvider
} // namespace Vyx
