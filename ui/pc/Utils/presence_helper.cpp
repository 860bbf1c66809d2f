/*
 * Keeps the availability menus and publishes the user's own location. The first menu creates four
 * checkable actions in one exclusive group, and every later menu shows those same actions, so
 * checks, texts and triggers all go through the first menu. A choice publishes its state to
 * PresenceData, and presenceChanged moves the check through availabilityStateOf. The SOAP Action
 * and XMPP location callbacks store their data, and handleLocations combines them. It sends them
 * to the factory-built location dialog, then shows the dialog or publishes from the stored user
 * settings; cbSetLocation stores the dialog's answer and publishes.
 */
#include "Utils/presence_helper.h"

#include "Utils/app_icon.h"
#include "Utils/help_interface.h"
#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Core/Logging/TraceScope.h>
#include <Vyx/Presence/PresenceController.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Settings.h>

#include <QActionGroup>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QWidget>

namespace Utils {

namespace {

// state is the action's data and the value that is published, icon is a resource path, and
// shortcut selects the key binding.
struct AvailabilityEntry
{
    int state;
    const char* icon;
    KeyboardShortcuts::Shortcut shortcut;
};

// Built once, in menu order: the states the user chooses.
const QList<AvailabilityEntry>& availabilityEntries()
{
    // The four states match the four results that availabilityStateOf gives other than 0.
    static const QList<AvailabilityEntry> entries = {
        {10, ":/presence/presence_present_small.png", KeyboardShortcuts::sPresenceAvailable},
        {5, ":/presence/presence_away_small.png", KeyboardShortcuts::sPresenceAway},
        {17, ":/presence/presence_busy_small.png", KeyboardShortcuts::sPresenceBusy},
        {2, ":/presence/presence_inactive_small.png", KeyboardShortcuts::sPresenceOffline},
    };
    return entries;
}

// The settings of the own location (the signed-in user's).
const char* const kLastReceivedIp = "presence/location_publish/last_received_ip_address";
// The XMPP callback writes manually_published, the manual text and the time zone, and
// handleLocations reads them back.
const char* const kManuallyPublished = "presence/location_publish/manually_published";
const char* const kLastManualLocation = "presence/location_publish/last_published_manual_location";
const char* const kLastTimeZone = "presence/location_publish/last_published_timezone";
const char* const kDontAskAgain = "presence/location_publish/dontAskAgain";
const char* const kAccepted = "presence/location_publish/accepted";

// A location names no place: no time zone, manual text, city, country or
// state (the address and the rest do not count).
bool placeIsEmpty(const Vyx::Utils::Location::Info& info)
{
    return info.timeZone.isEmpty() && info.manualLocation.isEmpty() && info.city.isEmpty() && info.country.isEmpty()
           && info.state.isEmpty();
}

// Compares the same five fields that placeIsEmpty tests, ignoring the address.
bool samePlace(const Vyx::Utils::Location::Info& a, const Vyx::Utils::Location::Info& b)
{
    return a.timeZone == b.timeZone && a.manualLocation == b.manualLocation && a.city == b.city
           && a.country == b.country && a.state == b.state;
}

// Empties every field: the numbers 0, the texts empty.
void clearLocation(Vyx::Utils::Location::Info& info)
{
    info = Vyx::Utils::Location::Info();
}

} // namespace

PresenceAction::PresenceAction(QObject* parent)
    : QAction(parent)
{}

PresenceHelper::PresenceHelper(Vyx::Presence::PresenceData* presence, QObject* parent,
                               std::function<QWidget*()> makeLocationPublish)
    : QObject(parent)
    , m_Presence(presence)
    , m_MakeLocationPublish(std::move(makeLocationPublish))
{
    LOG_INFO() << "Construct";
    // The dialog is built before the menu. The first menu is created here, so menu() is non-null
    // before updateChecked runs.
    createLocationPublish();
    createAvailabilityMenu();
    QObjectLanguageChange::registerObject(this);
    if (m_Presence)
        CONNECT3(m_Presence.data(), &Vyx::Presence::PresenceData::presenceChanged, &PresenceHelper::updateChecked);
    updateChecked();
}

PresenceHelper::~PresenceHelper()
{
    LOG_INFO() << "Destruct.";
    // A QPointer that is already null makes this delete a no-op.
    delete m_LocationPublish.data();
    // The first menu owns the shared actions: the later menus go first.
    const QList<QMenu*> menus = m_Menus;
    m_Menus.clear();
    for (int i = menus.size() - 1; i >= 0; --i)
        delete menus.at(i);
}

QList<int> PresenceHelper::availabilityStates()
{
    QList<int> states;
    for (const AvailabilityEntry& entry : availabilityEntries())
        states.append(entry.state);
    return states;
}

QMenu* PresenceHelper::menu() const
{
    return m_Menus.isEmpty() ? nullptr : m_Menus.first();
}

Vyx::Presence::PresenceData* PresenceHelper::presence() const
{
    return m_Presence.data();
}

QList<QMenu*> PresenceHelper::menus() const
{
    return m_Menus;
}

QMenu* PresenceHelper::createAvailabilityMenu(QWidget* parent)
{
    const bool first = m_Menus.isEmpty();
    // The first menu has no parent and is deleted in the destructor. Later menus are parented to
    // the given window.
    auto* menu = new QMenu(first ? nullptr : parent);
    if (!first && parent) {
        // A window's menu goes with the window; kept here, every window ever
        // built would leave one behind, each retitled and updated with the rest.
        CONNECT4(menu, &QObject::destroyed, this,
                 [this](QObject* gone) { m_Menus.removeAll(static_cast<QMenu*>(gone)); });
    }
    if (first) {
        // One set of exclusive choices: the current one, chosen again, stays
        // checked (the presence moves the check, or clears it).
        auto* choices = new QActionGroup(menu);
        choices->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        for (const AvailabilityEntry& entry : availabilityEntries()) {
            auto* action = new PresenceAction(menu);
            choices->addAction(action);
            action->setData(entry.state);
            action->setIcon(pngIcon(QString::fromLatin1(entry.icon)));
            action->setShortcut(KeyboardShortcuts::getShortcut(entry.shortcut));
            action->setCheckable(true);
            menu->addAction(action);
        }
        CONNECT3(menu, &QMenu::triggered, &PresenceHelper::actionTriggered);
    } else {
        // The very actions of the first menu: a choice here is reported by
        // the first menu too, so it needs no connection of its own.
        QMenu* first = m_Menus.first();
        // The new menu copies whatever the first menu holds, including a separator and Configure
        // action added before.
        menu->addActions(first->actions());
        menu->setEnabled(first->isEnabled());
    }
    m_Menus.append(menu);
    // Gives the new menu its title.
    retranslate();
    return menu;
}

void PresenceHelper::createConfigureAction()
{
    CHECK_RETURN(!m_Menus.isEmpty());
    // Created once; later calls only set the text again.
    if (!m_ConfigureAction) {
        QMenu* first = m_Menus.first();
        m_ConfigureAction = new QAction(first);
        // One shared separator, so that later menus copy it with the rest.
        auto* separator = new QAction(first);
        separator->setSeparator(true);
        for (QMenu* menu : qAsConst(m_Menus)) {
            menu->addAction(separator);
            menu->addAction(m_ConfigureAction);
        }
    }
    m_ConfigureAction->setText(tr("Configure"));
}

void PresenceHelper::setMenusEnabled(bool enabled)
{
    for (QMenu* menu : qAsConst(m_Menus))
        menu->setEnabled(enabled);
}

QString PresenceHelper::availabilityText(int state, bool indicateIfManual, bool isManual)
{
    // "Manual" appears only when both flags are true, and only for the offline, away, available
    // and busy groups. Example: 5 with (true, true) gives "Manual Away", 12 gives "Meeting", and 0
    // gives "".
    const bool manual = indicateIfManual && isManual;
    switch (state) {
    case 1: return tr("Pending");
    case 2:
    case 3: return manual ? tr("Manual Offline") : tr("Offline");
    case 4:
    case 5:
    case 6: return manual ? tr("Manual Away") : tr("Away");
    case 7:
    case 10: return manual ? tr("Manual Available") : tr("Available");
    case 8: return tr("Deskphone");
    case 9: return tr("Mobile");
    case 11:
    case 16:
    case 17:
    case 18:
    case 19: return manual ? tr("Manual Busy") : tr("Busy");
    case 12:
    case 13: return tr("Meeting");
    case 14:
    case 15: return tr("Call");
    default: return QString();
    }
}

QString PresenceHelper::availabilityText(int state, bool indicateIfManual)
{
    // isManual is false here, so this form never gives a "Manual" text.
    return availabilityText(state, indicateIfManual, false);
}

QString PresenceHelper::availabilityText(int state)
{
    return availabilityText(state, false, false);
}

void PresenceHelper::actionTriggered(QAction* action)
{
    Hyl::Core::Logging::CTraceScope scope("Utils::PresenceHelper::actionTriggered", __FILE__, __LINE__, false,
                                          "AppLogger");
    CHECK_RETURN(action);
    // The Configure action sits in the first menu, so its trigger arrives on this same connection.
    if (action == m_ConfigureAction) {
        emit configureActionTriggered();
        return;
    }
    // The click toggled the entry; the check follows the shown state, which
    // changes once the service confirms the choice.
    updateChecked();
    bool ok = false;
    // The data is the entry's state, set when the menu was built.
    const int state = action->data().toInt(&ok);
    CHECK_RETURN(ok);
    CHECK_RETURN(m_Presence);
    m_Presence->publishInternalPresence(state, true);
}

int PresenceHelper::availabilityStateOf(int state)
{
    // Collapses a detailed state to one of the four menu states, and any other state to 0.
    // Example: 18 gives 17, 6 gives 5, and 12 gives 0, which leaves no entry checked.
    switch (state) {
    case 2:
    case 3: return 2;
    case 4:
    case 5:
    case 6: return 5;
    case 7:
    case 10: return 10;
    case 11:
    case 16:
    case 17:
    case 18:
    case 19: return 17;
    default: return 0;
    }
}

void PresenceHelper::updateChecked()
{
    QMenu* first = menu();
    CHECK_RETURN(first);
    // Without presence data, shown stays 0 and every entry is cleared.
    const int shown = m_Presence ? availabilityStateOf(m_Presence->internalPresence()) : 0;
    for (QAction* action : first->actions()) {
        // Only checkable actions are touched, which skips the separator and Configure.
        if (action->isCheckable())
            action->setChecked(shown != 0 && action->data().toInt() == shown);
    }
}

// After a reconnection the next automatic record is handled as a first
// one, even at the same address. (The menus follow the factory's gate.)
void PresenceHelper::sessionReconnectionStateChanged(Vyx::Sessions::SessionManagerBase* session, bool reconnecting)
{
    Q_UNUSED(session)
    if (reconnecting) {
        LOG_INFO() << "Reconnecting.";
        // With the flag cleared, the next SOAP Action data is handled even at an unchanged
        // address.
        m_InitialLocationHandled = false;
    }
}

void PresenceHelper::setAlwaysOnTop(bool onTop)
{
    QWidget* dialog = m_LocationPublish.data();
    // Returns early when the flag already matches, which avoids a needless hide and show.
    if (!dialog || dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool shown = dialog->isVisible();
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing a window's flags hides it.
    if (shown)
        dialog->show();
}

void PresenceHelper::createLocationPublish()
{
    // Any earlier dialog is deleted before the factory builds a new one.
    delete m_LocationPublish.data();
    m_LocationPublish = m_MakeLocationPublish ? m_MakeLocationPublish() : nullptr;
    QWidget* dialog = m_LocationPublish.data();
    // Without a factory or a dialog, no location dialog is connected, and showLocationPublish
    // later does nothing.
    if (!dialog)
        return;
    // By signature: the location dialog is a window of a layer above this one.
    CONNECT4(dialog, SIGNAL(locationChanged(Vyx::Utils::Location::Info, bool, bool)), this,
             SLOT(cbSetLocation(Vyx::Utils::Location::Info, bool, bool)));
    CONNECT4(this, SIGNAL(locationsReceived(Vyx::Utils::Location::Info, Vyx::Utils::Location::Info)), dialog,
             SLOT(locationsReceived(Vyx::Utils::Location::Info, Vyx::Utils::Location::Info)));
}

void PresenceHelper::cbSoapActionLocationReceived(Vyx::Utils::Location::Info info)
{
    if (m_SoapActionLocation)
        LOG_INFO() << "We already had SOAP Action location data.";
    // The stored address is read before the new data replaces the old, so it can be compared.
    const QString lastIp
        = Vyx::Settings(Vyx::Settings::User).value(QLatin1String(kLastReceivedIp), QString()).toString();
    m_SoapActionLocation = std::make_unique<Vyx::Utils::Location::Info>(info);
    const char* which = nullptr;
    // Data is handled when it is the first since start or reconnection, or when its address
    // differs from the stored one; otherwise it is only kept.
    if (!m_InitialLocationHandled)
        which = "initial";
    else if (lastIp != info.ipAddress)
        which = "new ip address";
    if (!which)
        return;
    LOG_INFO() << "Handle " << which << " location data.";
    handleLocations();
}

void PresenceHelper::cbXmppLocationReceived(Vyx::Utils::Location::Info info)
{
    if (m_XmppLocation)
        LOG_INFO() << "We already had XMPP location data.";
    m_XmppLocation = std::make_unique<Vyx::Utils::Location::Info>(info);
    // The location counts as manual when it has manual text or names no place at all.
    const bool manual = !info.manualLocation.isEmpty() || placeIsEmpty(info);
    Vyx::Settings settings(Vyx::Settings::User);
    settings.setValue(QLatin1String(kManuallyPublished), manual);
    if (manual) {
        settings.setValue(QLatin1String(kLastManualLocation), info.manualLocation);
        // A time zone of "-" is stored as empty.
        settings.setValue(QLatin1String(kLastTimeZone),
                          info.timeZone == QLatin1String("-") ? QString() : info.timeZone);
    }
    // Covers SOAP Action data that is stored but unhandled, as after a reconnection cleared the
    // flag.
    if (m_SoapActionLocation && !m_InitialLocationHandled) {
        LOG_INFO() << "We have SOAP Action data already. Handle initial location data.";
        handleLocations();
    }
}

void PresenceHelper::handleLocations()
{
    if (!m_SoapActionLocation)
        return;
    LOG_INFO() << "About to publish location";
    // Set first, so later SOAP Action data at the same address is only stored.
    m_InitialLocationHandled = true;
    const Vyx::Utils::Location::Info automatic = *m_SoapActionLocation;
    Vyx::Settings settings(Vyx::Settings::User);
    // An empty stored address differs from any non-empty one, so the first run counts as a new
    // address.
    const bool newIp = settings.value(QLatin1String(kLastReceivedIp), QString()).toString() != automatic.ipAddress;
    if (newIp)
        LOG_INFO() << "Found new ip address.";
    // XMPP data is not passed on after an address change.
    if (!m_XmppLocation || newIp) {
        LOG_INFO() << "SOAP Action location available";
        emit locationsReceived(automatic, Vyx::Utils::Location::Info());
    } else {
        LOG_INFO() << "Combine SOAP Action and XMPP location.";
        emit locationsReceived(automatic, *m_XmppLocation);
    }
    const bool dontAskAgain = settings.value(QLatin1String(kDontAskAgain), false).toBool();
    const bool accepted = settings.value(QLatin1String(kAccepted), false).toBool();
    // The dialog is shown only for a new address when the user has accepted before and has not
    // chosen "don't ask again". It then returns without publishing, and the answer arrives through
    // cbSetLocation.
    if (newIp && !dontAskAgain && accepted) {
        LOG_INFO() << "Lets publish.";
        showLocationPublish();
        return;
    }
    // A user who never answered counts as having accepted.
    if (settings.value(QLatin1String(kAccepted), true).toBool()) {
        Vyx::Utils::Location::Info toPublish = automatic;
        // For a manual location, all automatic fields are emptied and only the stored text and the
        // stored non-empty zone are kept.
        if (settings.value(QLatin1String(kManuallyPublished), false).toBool()) {
            LOG_INFO() << "Has been manually given.";
            clearLocation(toPublish);
            toPublish.manualLocation = settings.value(QLatin1String(kLastManualLocation), QString()).toString();
            const QString zone = settings.value(QLatin1String(kLastTimeZone), QString()).toString();
            if (!zone.isEmpty())
                toPublish.timeZone = zone;
        }
        // The address is stored only on this accepted path, so after a decline the same address
        // still counts as new.
        if (newIp) {
            LOG_INFO() << "Updating new ip address: " << automatic.ipAddress;
            settings.setValue(QLatin1String(kLastReceivedIp), automatic.ipAddress);
        }
        LOG_INFO() << "Setting location.";
        setLocation(toPublish, false);
    } else {
        // A declined location is forced through as an empty one.
        setLocation(Vyx::Utils::Location::Info(), true);
    }
}

void PresenceHelper::setLocation(const Vyx::Utils::Location::Info& info, bool force)
{
    LOG_INFO() << "Time Zone: " << info.timeZone;
    LOG_INFO() << "Country: " << info.country;
    LOG_INFO() << "City: " << info.city;
    LOG_INFO() << "State: " << info.state;
    LOG_INFO() << "Manual Location: " << info.manualLocation;
    if (!force) {
        const Vyx::Utils::Location::Info current
            = m_Presence ? Vyx::Presence::PresenceController::locationFromMap(m_Presence->getLocationInfo())
                         : Vyx::Utils::Location::Info();
        // Without force, only an empty place over an empty place is skipped; any other change is
        // published.
        if (placeIsEmpty(current) && samePlace(current, info))
            return;
    }
    LOG_INFO() << "Can be used for own location.";
    CHECK_RETURN(m_Presence);
    m_Presence->setLocation(Vyx::Presence::PresenceController::locationToMap(info));
    emit ownLocationChanged();
}

void PresenceHelper::cbSetLocation(Vyx::Utils::Location::Info info, bool dontAskAgain, bool accepted)
{
    Vyx::Settings settings(Vyx::Settings::User);
    settings.setValue(QLatin1String(kDontAskAgain), dontAskAgain);
    settings.setValue(QLatin1String(kAccepted), accepted);
    // A declined answer forces publishing, so the location is published even if both it and the
    // current one are empty.
    setLocation(info, !accepted);
}

void PresenceHelper::showLocationPublish()
{
    QWidget* dialog = m_LocationPublish.data();
    if (!dialog)
        return;
    // The dialog is reached by method name, and it reloads its settings before it is shown.
    QMetaObject::invokeMethod(dialog, "loadSettings", Qt::DirectConnection);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

bool PresenceHelper::event(QEvent* event)
{
    // Titles and entry texts are set again when the language changes.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::event(event);
}

void PresenceHelper::retranslate()
{
    for (QMenu* menu : qAsConst(m_Menus))
        menu->setTitle(tr("&Availability"));
    // Only the first menu's actions are renamed, because all menus share them.
    if (QMenu* first = menu()) {
        for (QAction* action : first->actions()) {
            if (action->isSeparator() || action == m_ConfigureAction)
                continue;
            action->setText(availabilityText(action->data().toInt()));
        }
    }
    if (m_ConfigureAction)
        m_ConfigureAction->setText(tr("Configure"));
}

} // namespace Utils
