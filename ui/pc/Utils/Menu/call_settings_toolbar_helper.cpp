/*
 * Builds the call-service entries of a menu or pop-up and keeps them current: Do Not Disturb and
 * Hide Number toggles, submenus for call forwarding, remote office, Anywhere locations and
 * simultaneous ring, and a Call Settings entry. The constructor reads which parts the
 * configuration asks for and makes the submenus. supplementaryServicesReady fills them once the
 * service list is known and asks each service object to fetch; serviceObjectReady then copies each
 * fetched state into checks, enablement and signals. A user's trigger pushes a new state to the
 * service object or controller, while states reported by the services only set checks. Entries
 * hang off aggregators linked to one main enabler, which the session's reconnection state
 * disables.
 */
#include "Utils/Menu/call_settings_toolbar_helper.h"
#include "Utils/call_settings_toolbar_config_ids.h"

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"
#include "Utils/Menu/menu_action_store.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CallServiceLocations.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>

namespace Utils {

using Vyx::Controllers::DapiServiceObject;
using Vyx::Controllers::OrvantaAnywhereController;
using Vyx::Controllers::OVALocation;
using Vyx::Controllers::SimultaneousRingController;
using Vyx::Controllers::SimultaneousRingDetail;
using Vyx::Controllers::SupplementaryService;

namespace {

// Dynamic property name under which each forwarding entry stores its service id as an int;
// serviceObjectReady, callForwardingOptionClicked and retranslate read it back to tell the entries
// apart.
const char* const IdProperty = "id";

// A submenu of the helper's: no parent (the helper deletes it), hidden.
QMenu* newSubmenu()
{
    // Having no parent, the submenu outlives any pop-up it is added to, because deleting a menu
    // does not delete submenus that menu only shows.
    auto* menu = new QMenu();
    menu->hide();
    return menu;
}

} // namespace

// With no session manager, config or services controller, nothing is wired and m_MainEnabler stays
// null. The helper then only offers the entries that createCallSettingsMenu can make without the
// submenus.
CallSettingsToolbarHelper::CallSettingsToolbarHelper(Vyx::Sessions::SessionManagerBase* sessionManager, QObject* parent)
    : QObject(parent)
    , m_SessionManager(sessionManager)
{
    // Registered by name so that the queued or by-name calls in fillActionGroup can carry a page
    // value.
    qRegisterMetaType<Utils::CallSettingsPage>("Utils::CallSettingsPage");
    const Vyx::Configuration::Config* config = sessionManager ? sessionManager->getConfig() : nullptr;
    if (config && services()) {
        // Every entry the helper makes is linked to this enabler, so disabling it greys out the
        // whole set at once.
        m_MainEnabler = new AggregationEnabler(this, true);
        m_CallSettingsWanted = config->isSet(CallSettingsToolbarConfig::CallSettings);
        m_AnywhereWanted = config->isSet(CallSettingsToolbarConfig::Anywhere);
        m_RemoteOfficeWanted = config->isSet(CallSettingsToolbarConfig::RemoteOffice);
        m_SimultaneousRingWanted = config->isSet(CallSettingsToolbarConfig::SimultaneousRing);
        m_CallForwardingWanted = config->isSet(CallSettingsToolbarConfig::CallForwarding);
        m_DoNotDisturbWanted = config->isSet(CallSettingsToolbarConfig::DoNotDisturb);
        m_HideNumberWanted = config->isSet(CallSettingsToolbarConfig::HideNumber);
        // Each submenu made here is aggregated at once, so it follows the offline state even
        // before its entries exist.
        auto makeSubmenu = [this](QPointer<QMenu>& menu) {
            menu = newSubmenu();
            m_MainEnabler->aggregate(menu->menuAction());
        };
        if (m_AnywhereWanted)
            makeSubmenu(m_OrvantaAnywhereMenu);
        if (m_RemoteOfficeWanted)
            makeSubmenu(m_RemoteOfficeMenu);
        if (m_SimultaneousRingWanted)
            makeSubmenu(m_SimultaneousRingMenu);
        if (m_CallForwardingWanted) {
            // Pairs each forwarding config key with its service id; only the kinds the config
            // enables are kept, in this order, which is also the order of the entries in the
            // submenu.
            const QList<QPair<int, SupplementaryService::Id>> offered{
                {CallSettingsToolbarConfig::CallForwardingAlways, SupplementaryService::CallForwardingAlways},
                {CallSettingsToolbarConfig::CallForwardingBusy, SupplementaryService::CallForwardingBusy},
                {CallSettingsToolbarConfig::CallForwardingNoReply, SupplementaryService::CallForwardingNoReply},
                {CallSettingsToolbarConfig::CallForwardingNotReachable,
                 SupplementaryService::CallForwardingNotReachable}};
            for (const auto& each : offered)
                if (config->isSet(each.first))
                    m_ForwardingIds.append(each.second);
            // With no forwarding kind enabled, no submenu is made even though forwarding was asked
            // for. For example, the CallForwarding key is set but none of the four kinds are set:
            // the list stays empty and m_CallForwardingMenu stays null.
            if (!m_ForwardingIds.isEmpty())
                makeSubmenu(m_CallForwardingMenu);
        }
        // The toolbar needs its own key plus at least one part to show. Forwarding counts here
        // only through its submenu, which exists only when at least one forwarding kind is
        // configured.
        m_ToolbarEnabled
            = config->isSet(CallSettingsToolbarConfig::Toolbar)
              && (m_CallSettingsWanted || m_AnywhereWanted || m_RemoteOfficeWanted || m_SimultaneousRingWanted
                  || m_CallForwardingMenu || m_DoNotDisturbWanted || m_HideNumberWanted);
        CONNECT3(services(), &Vyx::Controllers::DapiSupplementaryServicesController2::servicesReady,
                 &CallSettingsToolbarHelper::supplementaryServicesReady);
        CONNECT3(sessionManager, &Vyx::Sessions::SessionManagerBase::reconnectionStateChanged,
                 &CallSettingsToolbarHelper::cbReconnectionStateChanged);
        // The state is read after the reconnection signal is connected, so a change that comes
        // between the two steps still reaches cbReconnectionStateChanged.
        m_SessionOffline = sessionManager->reconnectionActive();
        m_MainEnabler->setEnabled(!m_SessionOffline, this);
        CONNECT4(this, &CallSettingsToolbarHelper::sessionOfflineChanged, m_MainEnabler,
                 &AggregationEnabler::setDisabled);
        // Handles a service list that was already fetched before the helper was built, so the
        // submenus fill without waiting for servicesReady.
        if (services()->isServicesListFetched())
            supplementaryServicesReady();
    }
    // Runs even without a config, so any action that exists gets its text.
    retranslate();
}

// The submenus are unparented, so the helper owns them. Each QPointer is null if its menu was
// already deleted elsewhere, and deleting null does nothing.
CallSettingsToolbarHelper::~CallSettingsToolbarHelper()
{
    delete m_CallForwardingMenu.data();
    delete m_OrvantaAnywhereMenu.data();
    delete m_RemoteOfficeMenu.data();
    delete m_SimultaneousRingMenu.data();
}

// Returns false only for a null menu. The helper is parented to the menu and so is deleted with
// it; the menu never needs to know about the helper.
bool CallSettingsToolbarHelper::fillActionGroup(QMenu* menu, Vyx::Sessions::SessionManagerBase* sessionManager,
                                                QObject* window)
{
    if (!menu)
        return false;
    auto* helper = new CallSettingsToolbarHelper(sessionManager, menu);
    helper->createCallSettingsMenu(menu);
    // The window is only a QObject here. The lambdas use it as their context, so the connections
    // end when the window is destroyed.
    if (window) {
        // The window is of a higher layer: its slot is reached by name.
        CONNECT4(helper, qOverload<Utils::CallSettingsPage>(&CallSettingsToolbarHelper::openCallSettings), window,
                 [window](Utils::CallSettingsPage page) {
                     // A failed by-name call, when the window lacks a slot with that exact
                     // signature, is only logged and does not stop the menu from working.
                     if (!QMetaObject::invokeMethod(window, "openCallSettings", Q_ARG(Utils::CallSettingsPage, page)))
                         LOG_ERROR() << "The window has no openCallSettings(Utils::CallSettingsPage)";
                 });
        CONNECT4(helper, qOverload<>(&CallSettingsToolbarHelper::openCallSettings), window, [window] {
            if (!QMetaObject::invokeMethod(window, "openCallSettings"))
                LOG_ERROR() << "The window has no openCallSettings()";
        });
    }
    return true;
}

// Goes through the session manager on every call rather than caching, so a null session (QPointer
// after deletion) gives null.
Vyx::Controllers::DapiSupplementaryServicesController2* CallSettingsToolbarHelper::services() const
{
    return m_SessionManager ? m_SessionManager->supplementaryServicesController2() : nullptr;
}

// Callers treat a null result as "the account does not offer this service" and skip the entry.
DapiServiceObject* CallSettingsToolbarHelper::service(int id) const
{
    Vyx::Controllers::DapiSupplementaryServicesController2* controller = services();
    return controller ? controller->getService(id) : nullptr;
}

// UniqueConnection matters because supplementaryServicesReady calls this again each time the
// service list is re-announced; without it each re-announcement would add another
// serviceObjectReady call per update.
void CallSettingsToolbarHelper::connectReady(DapiServiceObject* object)
{
    CONNECT5(object, &DapiServiceObject::ready, this, &CallSettingsToolbarHelper::serviceObjectReady,
             Qt::UniqueConnection);
}

// The aggregator for an action comes from the shared store, so calling this again for the same
// action only changes its enabled state. Pass link=true when an entry is first made, to tie it to
// the main enabler; pass link=false for later updates of an entry that is already tied.
void CallSettingsToolbarHelper::getCreateAggregator(QAction* action, bool enabled, bool link)
{
    AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(action);
    CHECK_RETURN(aggregator);
    if (link && m_MainEnabler)
        m_MainEnabler->aggregate(aggregator);
    aggregator->setEnabled(enabled, action);
}

// Only the checkable entries count, which leaves out the separator and the Configure entry.
bool CallSettingsToolbarHelper::anyForwardingChecked() const
{
    if (!m_CallForwardingMenu)
        return false;
    for (QAction* entry : m_CallForwardingMenu->actions())
        if (entry->isCheckable() && entry->isChecked())
            return true;
    return false;
}

bool CallSettingsToolbarHelper::anyLocationActive() const
{
    // Reads the controller's live location list, not the menu checks, so the answer holds even
    // before the submenu is built.
    OrvantaAnywhereController* anywhere = m_SessionManager ? m_SessionManager->orvantaAnywhereController() : nullptr;
    if (!anywhere)
        return false;
    for (OVALocation* location : anywhere->locationList())
        if (location->getActive())
            return true;
    return false;
}

// Simultaneous ring counts as active only when its main switch is on and at least one location has
// a non-empty phone number. With the switch on and every number empty, this returns false.
bool CallSettingsToolbarHelper::simultaneousRingActive() const
{
    SimultaneousRingController* ring = m_SessionManager ? m_SessionManager->simultaneousRingController() : nullptr;
    if (!ring || !ring->getSimRingMainActive())
        return false;
    for (SimultaneousRingDetail* detail : ring->locationList())
        if (!detail->getPhoneNumber().isEmpty())
            return true;
    return false;
}

// May run several times, once per servicesReady. Each part is cleared and rebuilt rather than
// appended to, and every fetch it starts ends in serviceObjectReady.
void CallSettingsToolbarHelper::supplementaryServicesReady()
{
    if (!m_SessionManager)
        return;
    // 1. Do Not Disturb.
    if (m_DoNotDisturbWanted) {
        if (DapiServiceObject* dnd = service(SupplementaryService::DoNotDisturb)) {
            connectReady(dnd);
            dnd->fetch();
        }
    }
    // 2. Anywhere.
    if (m_AnywhereWanted) {
        // The Anywhere submenu is built from the controller's location model, not from a service
        // object, and is rebuilt whenever the controller reports its status.
        if (OrvantaAnywhereController* anywhere = m_SessionManager->orvantaAnywhereController()) {
            CONNECT5(anywhere, &OrvantaAnywhereController::serviceStatusReady, this,
                     &CallSettingsToolbarHelper::rebuildOrvantaAnywhereMenu, Qt::UniqueConnection);
            rebuildOrvantaAnywhereMenu();
        }
    }
    // 3. Remote Office.
    if (m_RemoteOfficeWanted) {
        // Cleared first so that a repeated call does not stack a second toggle and Configure pair.
        if (m_RemoteOfficeMenu)
            m_RemoteOfficeMenu->clear();
        if (DapiServiceObject* office = service(SupplementaryService::RemoteOffice)) {
            if (!m_RemoteOfficeMenu) {
                m_RemoteOfficeMenu = newSubmenu();
                m_MainEnabler->aggregate(m_RemoteOfficeMenu->menuAction());
            }
            connectReady(office);
            office->fetch();
            // The toggle starts with no text. serviceObjectReady and retranslate give it "Enable"
            // or "Disable", and they find it as the first action, ahead of the separator and
            // Configure.
            QAction* toggle = m_RemoteOfficeMenu->addAction(QString());
            getCreateAggregator(toggle, true, true);
            CONNECT4(toggle, &QAction::triggered, this, &CallSettingsToolbarHelper::remoteOfficeClicked);
            m_RemoteOfficeMenu->addSeparator();
            QAction* configure = m_RemoteOfficeMenu->addAction(QString());
            getCreateAggregator(configure, true, true);
            CONNECT4(configure, &QAction::triggered, this, &CallSettingsToolbarHelper::remoteOfficeConfigureClicked);
        }
        // The submenu stays hidden when the account has no remote office service, since it is then
        // left empty.
        if (m_RemoteOfficeMenu)
            m_RemoteOfficeMenu->menuAction()->setVisible(!m_RemoteOfficeMenu->isEmpty());
    }
    // 4. Simultaneous Ring.
    if (m_SimultaneousRingWanted) {
        if (SimultaneousRingController* ring = m_SessionManager->simultaneousRingController()) {
            CONNECT5(ring, &SimultaneousRingController::serviceStatusReady, this,
                     &CallSettingsToolbarHelper::rebuildSimultaneousRingingMenu, Qt::UniqueConnection);
            rebuildSimultaneousRingingMenu();
        }
    }
    // 5. Call Forwarding.
    if (m_CallForwardingWanted) {
        if (m_CallForwardingMenu) {
            m_CallForwardingMenu->clear();
        } else {
            m_CallForwardingMenu = newSubmenu();
            m_MainEnabler->aggregate(m_CallForwardingMenu->menuAction());
        }
        // Only the configured kinds that the account actually offers get an entry. For example,
        // with Always and Busy configured but no Busy service object, the menu holds Always, a
        // separator and Configure.
        for (SupplementaryService::Id id : qAsConst(m_ForwardingIds)) {
            DapiServiceObject* forwarding = service(id);
            if (!forwarding)
                continue;
            connectReady(forwarding);
            forwarding->fetch();
            QAction* entry = m_CallForwardingMenu->addAction(QString());
            entry->setCheckable(true);
            // Stored as an int so that retranslate and the click handler can map the entry back to
            // its service.
            entry->setProperty(IdProperty, int(id));
            // Disabled until its number is known.
            getCreateAggregator(entry, false, true);
            CONNECT4(entry, &QAction::triggered, this, &CallSettingsToolbarHelper::callForwardingOptionClicked);
        }
        // Configure is added only when there is at least one forwarding entry, so a menu with no
        // offered kinds stays empty and is hidden below.
        if (!m_CallForwardingMenu->isEmpty()) {
            m_CallForwardingMenu->addSeparator();
            QAction* configure = m_CallForwardingMenu->addAction(QString());
            getCreateAggregator(configure, true, true);
            CONNECT4(configure, &QAction::triggered, this, &CallSettingsToolbarHelper::callForwardingConfigureClicked);
        }
        m_CallForwardingMenu->menuAction()->setVisible(!m_CallForwardingMenu->isEmpty());
    }
    // 6. Hide Number.
    if (m_HideNumberWanted) {
        if (DapiServiceObject* hide = service(SupplementaryService::CallingLineIdDeliveryBlocking)) {
            connectReady(hide);
            hide->fetch();
        }
    }
    // The service list is now known, so Do Not Disturb and Hide Number can be hidden if the
    // account lacks them. retranslate then names the entries just made.
    showOffered();
    retranslate();
}

void CallSettingsToolbarHelper::showOffered()
{
    // Once the list is known, a service the account lacks has no entry.
    const bool known = services() && services()->isServicesListFetched();
    if (m_DoNotDisturbAction)
        m_DoNotDisturbAction->setVisible(!known || service(SupplementaryService::DoNotDisturb));
    if (m_HideNumberAction)
        m_HideNumberAction->setVisible(!known || service(SupplementaryService::CallingLineIdDeliveryBlocking));
}

void CallSettingsToolbarHelper::serviceObjectReady()
{
    // Reached only through connectReady, so the sender is a service object. The cast guards
    // against a direct call, where the sender is null.
    auto* object = qobject_cast<DapiServiceObject*>(sender());
    if (!object)
        return;
    // State 1 is read as "on"; any other value as "off".
    const bool on = object->getState() == 1;
    switch (object->getId()) {
    case SupplementaryService::CallForwardingAlways:
    case SupplementaryService::CallForwardingBusy:
    case SupplementaryService::CallForwardingNotReachable:
    case SupplementaryService::CallForwardingNoReply:
        if (m_CallForwardingMenu) {
            for (QAction* entry : m_CallForwardingMenu->actions()) {
                // Entries without the id property read as 0 and are skipped by this comparison, as
                // is anything that is not checkable.
                if (entry->property(IdProperty).toInt() != object->getId() || !entry->isCheckable())
                    continue;
                entry->setChecked(on);
                // The entry is usable only when the service holds a forwarding number. For
                // example, Busy reported with state 1 and an empty number leaves the entry checked
                // but disabled.
                getCreateAggregator(entry, !object->getValue(object->numberAttribute()).isEmpty(), false);
                break;
            }
        }
        if (object->getId() == SupplementaryService::CallForwardingAlways) {
            // Only the Always kind has its own property and signal; the other kinds show up only
            // in the submenu's checks.
            m_CallForwardAlwaysActive = on;
            emit callForwardingAlwaysActiveChanged(on);
        }
        if (m_CallForwardingMenu) {
            // The submenu's own action is checked when any forwarding kind is on. The tooltip
            // reuses this through anyForwardingChecked.
            m_CallForwardingMenu->menuAction()->setCheckable(true);
            m_CallForwardingMenu->menuAction()->setChecked(anyForwardingChecked());
        }
        break;
    case SupplementaryService::CallingLineIdDeliveryBlocking:
        // The cached flag lets an action made later by createCallSettingsMenu start with the right
        // check.
        m_HideNumberActive = on;
        if (m_HideNumberAction) {
            m_HideNumberAction->setCheckable(true);
            m_HideNumberAction->setChecked(on);
        }
        emit hideNumberActiveChanged(on);
        break;
    case SupplementaryService::DoNotDisturb:
        m_DoNotDisturbActive = on;
        if (m_DoNotDisturbAction) {
            m_DoNotDisturbAction->setCheckable(true);
            m_DoNotDisturbAction->setChecked(on);
        }
        emit doNotDisturbActiveChanged(on);
        break;
    case SupplementaryService::RemoteOffice: {
        if (!m_RemoteOfficeMenu)
            break;
        // The first action is the toggle that supplementaryServicesReady added before the
        // separator and Configure.
        const QList<QAction*> actions = m_RemoteOfficeMenu->actions();
        CHECK_RETURN(!actions.isEmpty());
        m_RemoteOfficeActive = on;
        // The toggle's text names the opposite of the current state, and remoteOfficeClicked
        // relies on the same flag to push the opposite state.
        actions.first()->setText(on ? tr("Disable") : tr("Enable"));
        // The toggle is enabled only when the service holds a remote office number.
        getCreateAggregator(
            actions.first(),
            !object->getValue(services() ? services()->getRemoteOfficeNumberAttribute() : QString()).isEmpty(), false);
        m_RemoteOfficeMenu->menuAction()->setCheckable(true);
        m_RemoteOfficeMenu->menuAction()->setChecked(on);
        emit remoteOfficeActiveChanged(on);
        break;
    }
    default: break;
    }
}

// The session pointer is ignored because the helper watches a single session manager.
void CallSettingsToolbarHelper::cbReconnectionStateChanged(Vyx::Sessions::SessionManagerBase* sessionManager,
                                                           bool reconnecting)
{
    Q_UNUSED(sessionManager);
    m_SessionOffline = reconnecting;
    // The constructor wires this signal to the main enabler's setDisabled, so reconnecting greys
    // out every linked entry and reconnecting back enables them.
    emit sessionOfflineChanged(reconnecting);
}

void CallSettingsToolbarHelper::rebuildOrvantaAnywhereMenu()
{
    if (m_OrvantaAnywhereMenu) {
        // Each old entry's location was connected to this helper. Dropping those connections
        // before clear() stops deleted entries' locations from piling up extra
        // orvantaAnywhereLocationChanged calls.
        for (QAction* entry : m_OrvantaAnywhereMenu->actions())
            if (QObject* location = entry->data().value<QObject*>())
                disconnect(location, nullptr, this, nullptr);
        m_OrvantaAnywhereMenu->clear();
    }
    OrvantaAnywhereController* anywhere = m_SessionManager ? m_SessionManager->orvantaAnywhereController() : nullptr;
    QAbstractItemModel* model = anywhere ? anywhere->getLocations() : nullptr;
    if (!model)
        return;
    // Disconnecting before connecting keeps exactly one connection per model signal, however many
    // times the menu is rebuilt.
    disconnect(model, &QAbstractItemModel::rowsInserted, this, &CallSettingsToolbarHelper::rebuildOrvantaAnywhereMenu);
    disconnect(model, &QAbstractItemModel::rowsRemoved, this, &CallSettingsToolbarHelper::rebuildOrvantaAnywhereMenu);
    CONNECT3(model, &QAbstractItemModel::rowsInserted, &CallSettingsToolbarHelper::rebuildOrvantaAnywhereMenu);
    CONNECT3(model, &QAbstractItemModel::rowsRemoved, &CallSettingsToolbarHelper::rebuildOrvantaAnywhereMenu);
    // The submenu is made here if the constructor did not make it, so a rebuild can still show it.
    if (!m_OrvantaAnywhereMenu) {
        m_OrvantaAnywhereMenu = newSubmenu();
        m_MainEnabler->aggregate(m_OrvantaAnywhereMenu->menuAction());
    }
    for (int row = 0; row < model->rowCount(); ++row) {
        auto* location = model->index(row, 0).data(OrvantaAnywhereController::LocationObjectRole).value<OVALocation*>();
        if (!location)
            continue;
        const QString description = location->getDescription();
        const QString number = location->getPhoneNumber();
        QString text;
        // For example, description "Desk" and number "100" give "Desk (100)", and an empty
        // description gives just "100".
        if (!description.isEmpty() && !number.isEmpty())
            text = tr("%1 (%2)").arg(description, number);
        else if (description.isEmpty())
            text = number;
        QAction* entry = m_OrvantaAnywhereMenu->addAction(text);
        getCreateAggregator(entry, true, true);
        entry->setCheckable(true);
        entry->setChecked(location->getActive());
        // The location object is kept on the entry so that clicks and change signals can find
        // their entry again.
        entry->setData(QVariant::fromValue<QObject*>(location));
        CONNECT4(entry, &QAction::triggered, this, &CallSettingsToolbarHelper::orvantaAnywhereLocationClicked);
        CONNECT4(location, &OVALocation::locationChanged, this,
                 &CallSettingsToolbarHelper::orvantaAnywhereLocationChanged);
    }
    m_OrvantaAnywhereMenu->addSeparator();
    QAction* configure = m_OrvantaAnywhereMenu->addAction(QString());
    getCreateAggregator(configure, true, true);
    CONNECT4(configure, &QAction::triggered, this, &CallSettingsToolbarHelper::orvantaAnywhereConfigureClicked);
    // Sets the title and the text of the Configure entry, which is the last action.
    retranslate();
    m_OrvantaAnywhereMenu->menuAction()->setVisible(!m_OrvantaAnywhereMenu->isEmpty());
    m_OrvantaAnywhereMenu->menuAction()->setCheckable(true);
    m_OrvantaAnywhereMenu->menuAction()->setChecked(anyLocationActive());
}

void CallSettingsToolbarHelper::orvantaAnywhereLocationChanged()
{
    QObject* location = sender();
    if (!m_OrvantaAnywhereMenu || !location)
        return;
    auto* changed = qobject_cast<OVALocation*>(location);
    // Only the entry whose stored location is the sender is updated; the cast result guards
    // against a sender that is not a location.
    for (QAction* entry : m_OrvantaAnywhereMenu->actions())
        if (changed && entry->data().value<QObject*>() == location)
            entry->setChecked(changed->getActive());
    m_OrvantaAnywhereMenu->menuAction()->setChecked(anyLocationActive());
}

void CallSettingsToolbarHelper::orvantaAnywhereLocationClicked()
{
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry || !m_SessionManager || !m_SessionManager->orvantaAnywhereController())
        return;
    // Triggering a checkable action has already flipped its check. Resetting it to the current
    // state keeps the check tied to the service, and orvantaAnywhereLocationChanged shows the new
    // state once the location reports it.
    if (auto* location = qobject_cast<OVALocation*>(entry->data().value<QObject*>())) {
        // The entry shows the location's state once the service confirms it.
        entry->setChecked(location->getActive());
        location->setActive(!location->getActive());
    }
}

void CallSettingsToolbarHelper::orvantaAnywhereConfigureClicked()
{
    emit openCallSettings(OrvantaAnywherePage);
}

void CallSettingsToolbarHelper::remoteOfficeClicked()
{
    CHECK_RETURN(m_SessionManager);
    if (!qobject_cast<QAction*>(sender()))
        return;
    if (DapiServiceObject* office = service(SupplementaryService::RemoteOffice)) {
        // Pushes the opposite of the cached state, not the toggle's check, because the toggle is
        // not checkable.
        office->setState(m_RemoteOfficeActive ? 0 : 1);
        office->push();
    }
}

void CallSettingsToolbarHelper::remoteOfficeConfigureClicked()
{
    emit openCallSettings(RemoteOfficePage);
}

void CallSettingsToolbarHelper::callForwardingOptionClicked()
{
    CHECK_RETURN(m_SessionManager);
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry)
        return;
    // By the time this runs the trigger has already flipped the entry's check, so the pushed state
    // is the one the user asked for. The id comes from the entry's stored property.
    if (DapiServiceObject* forwarding = service(entry->property(IdProperty).toInt())) {
        forwarding->setState(entry->isChecked() ? 1 : 0);
        forwarding->push();
    }
}

void CallSettingsToolbarHelper::callForwardingConfigureClicked()
{
    emit openCallSettings(CallForwardingPage);
}

// The argument is the action's new check state carried by QAction::triggered.
void CallSettingsToolbarHelper::doNotDisturbClicked(bool active)
{
    if (DapiServiceObject* dnd = service(SupplementaryService::DoNotDisturb)) {
        dnd->setState(active ? 1 : 0);
        dnd->push();
    }
}

void CallSettingsToolbarHelper::hideNumberClicked(bool hideNumber)
{
    if (DapiServiceObject* hide = service(SupplementaryService::CallingLineIdDeliveryBlocking)) {
        hide->setState(hideNumber ? 1 : 0);
        hide->push();
    }
}

// Rebuilt whenever the controller reports its status or the location model gains or loses rows;
// the layout is toggle, one entry per numbered location, separator, Configure.
void CallSettingsToolbarHelper::rebuildSimultaneousRingingMenu()
{
    if (m_SimultaneousRingMenu)
        m_SimultaneousRingMenu->clear();
    SimultaneousRingController* ring = m_SessionManager ? m_SessionManager->simultaneousRingController() : nullptr;
    QAbstractItemModel* model = ring ? ring->getLocations() : nullptr;
    if (!model)
        return;
    disconnect(model, &QAbstractItemModel::rowsInserted, this,
               &CallSettingsToolbarHelper::rebuildSimultaneousRingingMenu);
    disconnect(model, &QAbstractItemModel::rowsRemoved, this,
               &CallSettingsToolbarHelper::rebuildSimultaneousRingingMenu);
    CONNECT3(model, &QAbstractItemModel::rowsInserted, &CallSettingsToolbarHelper::rebuildSimultaneousRingingMenu);
    CONNECT3(model, &QAbstractItemModel::rowsRemoved, &CallSettingsToolbarHelper::rebuildSimultaneousRingingMenu);
    if (!m_SimultaneousRingMenu) {
        m_SimultaneousRingMenu = newSubmenu();
        m_MainEnabler->aggregate(m_SimultaneousRingMenu->menuAction());
    }
    bool anyNumber = false;
    // The toggle is enabled only if some location has a phone number, since ringing has nowhere to
    // go otherwise.
    for (SimultaneousRingDetail* detail : ring->locationList())
        anyNumber = anyNumber || !detail->getPhoneNumber().isEmpty();
    QAction* toggle = m_SimultaneousRingMenu->addAction(QString());
    getCreateAggregator(toggle, anyNumber, true);
    CONNECT4(toggle, &QAction::triggered, this, &CallSettingsToolbarHelper::simultaneousRingEnablerClicked);
    for (int row = 0; row < model->rowCount(); ++row) {
        auto* detail = model->index(row, 0)
                           .data(SimultaneousRingController::LocationObjectRole)
                           .value<SimultaneousRingDetail*>();
        // Locations without a number get no entry. Entries that are made only show the number and
        // stay disabled.
        if (!detail || detail->getPhoneNumber().isEmpty())
            continue;
        QAction* entry = m_SimultaneousRingMenu->addAction(detail->getPhoneNumber());
        entry->setData(QVariant::fromValue<QObject*>(detail));
        getCreateAggregator(entry, false, true);
    }
    m_SimultaneousRingMenu->addSeparator();
    QAction* configure = m_SimultaneousRingMenu->addAction(QString());
    getCreateAggregator(configure, true, true);
    CONNECT4(configure, &QAction::triggered, this, &CallSettingsToolbarHelper::simultaneousRingConfigureClicked);
    // Gives the first action "Enable" or "Disable" from the controller's main switch, and the last
    // action "Configure".
    retranslate();
    m_SimultaneousRingMenu->menuAction()->setVisible(!m_SimultaneousRingMenu->isEmpty());
    m_SimultaneousRingMenu->menuAction()->setCheckable(true);
    m_SimultaneousRingMenu->menuAction()->setChecked(simultaneousRingActive());
}

void CallSettingsToolbarHelper::simultaneousRingConfigureClicked()
{
    emit openCallSettings(SimultaneousRingPage);
}

void CallSettingsToolbarHelper::simultaneousRingEnablerClicked()
{
    // Flips the main switch from the controller's own state, not from any menu check.
    if (SimultaneousRingController* ring = m_SessionManager ? m_SessionManager->simultaneousRingController() : nullptr)
        ring->setSimRingMainActive(!ring->getSimRingMainActive());
}

void CallSettingsToolbarHelper::showingMenu()
{
    // The cached flag and signal let the toolbar button mirror whether the pop-up is open.
    m_CallSettingsMenuVisible = true;
    emit callSettingsMenuVisibleChanged(true);
}

void CallSettingsToolbarHelper::hidingMenu()
{
    m_CallSettingsMenuVisible = false;
    emit callSettingsMenuVisibleChanged(false);
}

// Can be called for several menus. The submenus are shared by each menu, while the single Do Not
// Disturb, Hide Number and Call Settings actions are made only while their pointers are null.
void CallSettingsToolbarHelper::createCallSettingsMenu(QMenu* menu)
{
    CHECK_RETURN(menu);
    retranslate();
    // 1. Do Not Disturb. Only a user's trigger pushes: a state the service
    // tells sets the check without sending it back.
    if (m_DoNotDisturbWanted && services() && !m_DoNotDisturbAction) {
        m_DoNotDisturbAction = menu->addAction(tr("Do Not Disturb"));
        m_DoNotDisturbAction->setShortcut(KeyboardShortcuts::getShortcut(KeyboardShortcuts::sDoNotDisturb));
        getCreateAggregator(m_DoNotDisturbAction, true, true);
        m_DoNotDisturbAction->setCheckable(true);
        // Starts from the cached state, since serviceObjectReady may have run before this action
        // existed.
        m_DoNotDisturbAction->setChecked(m_DoNotDisturbActive);
        CONNECT4(m_DoNotDisturbAction.data(), &QAction::triggered, this,
                 &CallSettingsToolbarHelper::doNotDisturbClicked);
    }
    // Called after each optional action is made, so each call applies to the actions that exist so
    // far.
    showOffered();
    // 2. to 5. The submenus.
    if (m_CallForwardingMenu) {
        // Submenus are only added, never re-parented, so they survive a pop-up's deletion and can
        // appear in the next one.
        menu->addMenu(m_CallForwardingMenu);
        m_CallForwardingMenu->menuAction()->setCheckable(true);
        m_CallForwardingMenu->menuAction()->setChecked(anyForwardingChecked());
    }
    if (m_RemoteOfficeMenu) {
        menu->addMenu(m_RemoteOfficeMenu);
        m_RemoteOfficeMenu->menuAction()->setCheckable(true);
        m_RemoteOfficeMenu->menuAction()->setChecked(m_RemoteOfficeActive);
    }
    if (m_OrvantaAnywhereMenu) {
        menu->addMenu(m_OrvantaAnywhereMenu);
        m_OrvantaAnywhereMenu->menuAction()->setCheckable(true);
        m_OrvantaAnywhereMenu->menuAction()->setChecked(anyLocationActive());
    }
    if (m_SimultaneousRingMenu) {
        menu->addMenu(m_SimultaneousRingMenu);
        m_SimultaneousRingMenu->menuAction()->setCheckable(true);
        m_SimultaneousRingMenu->menuAction()->setChecked(simultaneousRingActive());
    }
    // 6. Hide Number, pushed on the user's trigger only.
    if (m_HideNumberWanted && !m_HideNumberAction) {
        m_HideNumberAction = menu->addAction(tr("Hide Number"));
        getCreateAggregator(m_HideNumberAction, true, true);
        m_HideNumberAction->setCheckable(true);
        m_HideNumberAction->setChecked(m_HideNumberActive);
        CONNECT4(m_HideNumberAction.data(), &QAction::triggered, this, &CallSettingsToolbarHelper::hideNumberClicked);
    }
    showOffered();
    // 7. "Call Settings...".
    if (m_CallSettingsWanted && !m_CallSettingsAction) {
        // The text is built from two translations so that "Call Settings" is translated once and
        // can be reused on its own.
        m_CallSettingsAction = new QAction(tr("%1...").arg(tr("Call Settings")), menu);
        getCreateAggregator(m_CallSettingsAction, true, true);
        CONNECT4(m_CallSettingsAction.data(), &QAction::triggered, this,
                 qOverload<>(&CallSettingsToolbarHelper::openCallSettings));
        menu->addSeparator();
        menu->addAction(m_CallSettingsAction);
    }
}

void CallSettingsToolbarHelper::showCallSettingsMenu()
{
    // The pop-up has no parent and deletes itself on hide. The aboutToHide connections run in the
    // order they are made, so hidingMenu runs before deleteLater is queued.
    auto* menu = new QMenu();
    menu->setObjectName(QStringLiteral("callSettingsMenu"));
    CONNECT4(menu, &QMenu::aboutToShow, this, &CallSettingsToolbarHelper::showingMenu);
    CONNECT4(menu, &QMenu::aboutToHide, this, &CallSettingsToolbarHelper::hidingMenu);
    CONNECT4(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    createCallSettingsMenu(menu);
    // Held as a QPointer, so popupMenu() returns null once the deferred deletion has run.
    m_PopupMenu = menu;
    menu->popup(QCursor::pos());
}

QString CallSettingsToolbarHelper::getCallSettingsTooltip()
{
    QStringList lines;
    // For example, with Do Not Disturb and Hide Number on, the result is two lines, "Do Not
    // Disturb enabled" and "Hide Number enabled". With nothing on, it is just "Call Settings".
    const QString line = tr("%1 enabled");
    if (m_DoNotDisturbActive)
        lines << line.arg(tr("Do Not Disturb"));
    if (anyForwardingChecked())
        lines << line.arg(tr("Call Forwarding"));
    if (m_RemoteOfficeActive)
        lines << line.arg(tr("Remote Office"));
    if (anyLocationActive())
        lines << line.arg(tr("Orvanta Anywhere"));
    if (simultaneousRingActive())
        lines << line.arg(tr("Simultaneous Ring"));
    if (m_HideNumberActive)
        lines << line.arg(tr("Hide Number"));
    return lines.isEmpty() ? tr("Call Settings") : lines.join(QLatin1Char('\n'));
}

// Applies the texts the current language gives. It relies on the layout of each submenu: the
// toggle comes first and Configure comes last.
void CallSettingsToolbarHelper::retranslate()
{
    if (m_DoNotDisturbAction)
        m_DoNotDisturbAction->setText(tr("Do Not Disturb"));
    if (m_OrvantaAnywhereMenu) {
        m_OrvantaAnywhereMenu->setTitle(tr("Orvanta Anywhere"));
        if (!m_OrvantaAnywhereMenu->actions().isEmpty())
            m_OrvantaAnywhereMenu->actions().last()->setText(tr("Configure"));
    }
    if (m_RemoteOfficeMenu) {
        m_RemoteOfficeMenu->setTitle(tr("Remote Office"));
        const QList<QAction*> actions = m_RemoteOfficeMenu->actions();
        if (!actions.isEmpty()) {
            // Uses the cached remote office state, so the text matches what the next click will
            // push.
            actions.first()->setText(m_RemoteOfficeActive ? tr("Disable") : tr("Enable"));
            actions.last()->setText(tr("Configure"));
        }
    }
    if (m_SimultaneousRingMenu) {
        m_SimultaneousRingMenu->setTitle(tr("Simultaneous Ring"));
        const QList<QAction*> actions = m_SimultaneousRingMenu->actions();
        SimultaneousRingController* ring = m_SessionManager ? m_SessionManager->simultaneousRingController() : nullptr;
        if (!actions.isEmpty()) {
            // With no controller the toggle keeps its text, but Configure is still named.
            if (ring)
                actions.first()->setText(ring->getSimRingMainActive() ? tr("Disable") : tr("Enable"));
            actions.last()->setText(tr("Configure"));
        }
    }
    if (m_CallForwardingMenu) {
        m_CallForwardingMenu->setTitle(tr("Call Forwarding"));
        for (QAction* entry : m_CallForwardingMenu->actions()) {
            if (entry->isSeparator())
                continue;
            switch (entry->property(IdProperty).toInt()) {
            case SupplementaryService::CallForwardingAlways: entry->setText(tr("Call Forward Always")); break;
            case SupplementaryService::CallForwardingBusy: entry->setText(tr("Call Forward Busy")); break;
            case SupplementaryService::CallForwardingNotReachable:
                entry->setText(tr("Call Forward Not Reachable"));
                break;
            case SupplementaryService::CallForwardingNoReply: entry->setText(tr("Call Forward No Answer")); break;
            default: entry->deleteLater(); break;
            }
        }
        if (!m_CallForwardingMenu->actions().isEmpty())
            m_CallForwardingMenu->actions().last()->setText(tr("Configure"));
    }
    if (m_HideNumberAction)
        m_HideNumberAction->setText(tr("Hide Number"));
    if (m_CallSettingsAction)
        m_CallSettingsAction->setText(tr("%1...").arg(tr("Call Settings")));
}

// A LanguageChange event sent to this object re-applies all texts; every event is still passed on
// to QObject.
bool CallSettingsToolbarHelper::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::event(event);
}

} // namespace Utils
