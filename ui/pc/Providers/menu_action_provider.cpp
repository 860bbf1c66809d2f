/*
 * Owns the application's menu QActions, keyed by integer id, and keeps their texts, visibility and
 * checks in step with the signed-in session. updateSessionActions and updateContactListActions
 * read the session's configuration and decide which actions show. setCoreProvider links the
 * call-related actions to a core action provider, which runs them. The guest-link actions are
 * handed to a GuestJoinLink, and the provider's own guest slots only forward to it.
 * setSessionActive(false) detaches every per-session object, and the fill methods put the actions
 * into menus that callers supply.
 */
#include "menu_action_provider.h"

#include "Utils/kept_connection.h"

#include "Providers/profile_picture_helper.h"
#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/CallServicesEnabler.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Services/CallCenter/AgentHandler.h>
#include <Vyx/Services/Xmpp/XmppGuestHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SessionOffers.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace Providers {

namespace {

using Vyx::Actions::Action;

// The core action each linked application action runs, in linking order.
const QList<QPair<int, Action::Id>> CoreLinks = {
    {MenuActionProvider::RetrieveParkedCall, Action::RetrieveParkedCall},
    {MenuActionProvider::RetrieveParkedCallFromPhone, Action::RetrieveParkedCallFromPhone},
    {MenuActionProvider::PullCall, Action::PullCall},
    {MenuActionProvider::AddContact, Action::AddContact},
    {MenuActionProvider::TestCall, Action::TestCall},
    {MenuActionProvider::CopyGuestJoinLink, Action::CopyGuestJoinLink},
    {MenuActionProvider::ResetGuestJoinLink, Action::ResetGuestJoinLink},
    {MenuActionProvider::CallCenter, Action::CallCentre},
    {MenuActionProvider::UpdatePassword, Action::UpdatePassword},
};

// Server configuration values that decide which session actions show.
enum ConfigurationValue {
    ClientCalls = 85,
    RetrieveParkedCalls = 80,
    PhoneCalls = 398,
    PullCalls = 79,
    TestCalls = 71,
    ContactListOptions = 372,
    EmergencyAddress = 429,
    PasswordUpdate = 441,
};

} // namespace

MenuActionProvider* MenuActionProvider::create(QObject* parent)
{
    return new MenuActionProvider(parent);
}

MenuActionProvider::MenuActionProvider(QObject* parent, QML::ViewTimer* guestLinkTimer)
    : Vyx::Actions::Source(parent)
    , m_GuestLinkTimer(guestLinkTimer ? guestLinkTimer : new QML::SingleShotViewTimer(this))
{
    // A timer that was passed in is also taken over and is deleted with the provider.
    m_GuestLinkTimer->setParent(this);

    // Every id from About through TestCall gets an action. The setters below look actions up in
    // this map, so it has to be filled first.
    for (int id = About; id <= TestCall; ++id)
        addAction(id);
    for (int id : {ShowOfflineContacts, ShowProfilePhotos, ShowStatus})
        getAction(id)->setCheckable(true);
    for (int id : {CallCenter, RetrieveParkedCall, RetrieveParkedCallFromPhone, PullCall, CopyGuestJoinLink,
                   ResetGuestJoinLink, TestCall})
        getAction(id)->setVisible(false);
    // Texts are worked out again now that every action exists and the parked-call pair is hidden,
    // so both read "&Retrieve Parked Call".
    retranslate();

    // Nobody is signed in yet.
    setSignOutAvailable(false);
    getAction(Preferences)->setProperty("tab", 0);
    getAction(AlwaysOnTop)->setCheckable(true);
    getAction(About)->setMenuRole(QAction::AboutRole);
    getAction(Preferences)->setMenuRole(QAction::PreferencesRole);
    getAction(Exit)->setMenuRole(QAction::QuitRole);
    // GuestJoinLink connects the triggered signals of these two actions to its own copy and reset.
    m_GuestLink
        = new GuestJoinLink(getAction(CopyGuestJoinLink), getAction(ResetGuestJoinLink), m_GuestLinkTimer, this);
    // Both parked-call actions run the same slot; which code or park gets dialled is decided
    // there, not by the action.
    for (int id : {RetrieveParkedCall, RetrieveParkedCallFromPhone})
        CONNECT4(getAction(id), &QAction::triggered, this, &MenuActionProvider::retrieveParkedCall);
    CONNECT4(getAction(PullCall), &QAction::triggered, this, &MenuActionProvider::pullCall);
}

MenuActionProvider::~MenuActionProvider() = default;

QAction* MenuActionProvider::getAction(int id) const
{
    // Returns null for an id that has no action.
    return m_Actions.value(id, nullptr);
}

QList<int> MenuActionProvider::actionIds() const
{
    // QMap keys come out in ascending id order.
    return m_Actions.keys();
}

QList<Vyx::Actions::Action::Id> MenuActionProvider::getActions() const
{
    // The core actions a provider set through setCoreProvider accepts from this source.
    return {Action::RetrieveParkedCall, Action::RetrieveParkedCallFromPhone,
            Action::PullCall,           Action::AddContact,
            Action::TestCall,           Action::CallCentre,
            Action::UpdatePassword};
}

QAction* MenuActionProvider::addAction(int id)
{
    // Calling this again for an existing id reuses the action and only refreshes its text.
    QAction* action = m_Actions.value(id, nullptr);
    if (!action) {
        action = new QAction(this);
        action->setObjectName(QStringLiteral("menuAction%1").arg(id));
        // The id rides in the action's data, so a handler of the action can tell which menu entry
        // ran it.
        action->setData(id);
        m_Actions.insert(id, action);
    }
    action->setText(getActionText(id));
    return action;
}

QString MenuActionProvider::getActionText(int id) const
{
    const QAction* parked = getAction(RetrieveParkedCall);
    const QAction* parkedFromPhone = getAction(RetrieveParkedCallFromPhone);
    // The two parked-call entries share a submenu only when both show. Example: with both visible,
    // they read "With <application name>" and "With Phone". With only one visible, it reads
    // "&Retrieve Parked Call".
    const bool parkedSubMenu = parked && parkedFromPhone && parked->isVisible() && parkedFromPhone->isVisible();
    switch (id) {
    case About: return tr("&About %1").arg(QCoreApplication::applicationName());
    case Preferences: return tr("&Preferences...");
    case CallCenter: return tr("Call Ce&nter");
    case CallSettings: return tr("&Call Settings...");
    case OpenApplication: return tr("Open Application");
    case AddContact: return tr("&Add Contact...");
    case RetrieveParkedCall:
        return parkedSubMenu ? tr("With %1").arg(QCoreApplication::applicationName()) : tr("&Retrieve Parked Call");
    case RetrieveParkedCallFromPhone: return parkedSubMenu ? tr("With Phone") : tr("&Retrieve Parked Call");
    case PullCall: return tr("&Pull Call");
    case SortByFirstName: return tr("Sort by First Name");
    case SortByLastName: return tr("Sort by Last Name");
    case ShowOfflineContacts: return tr("Show Offline Contacts");
    case ShowProfilePhotos: return tr("Show Profile Photos");
    case ShowStatus: return tr("Show Status");
    case SignOut: return tr("&Sign Out");
    case Exit: return tr("Exit");
    case Help: return tr("&Help");
    case UpdateEmergencyAddress: return tr("Update &Emergency Address...");
    case AlwaysOnTop: return tr("Always on &Top");
    case UpdatePassword: return tr("Update &Password...");
    case CopyGuestJoinLink: return tr("Copy &Guest Join Link");
    case ResetGuestJoinLink: return tr("&Reset Guest Join Link");
    case TestCall: return tr("&Test Call");
    // An unknown id is logged and gets an empty text.
    default: LOG_ERROR() << "no such action: " << id; return QString();
    }
}

void MenuActionProvider::retranslate()
{
    // A copy: a text may not change the map, but nothing here relies on it.
    const QMap<int, QAction*> actions = m_Actions;
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        it.value()->setText(getActionText(it.key()));
}

// An active session only resets the read-checks flag. An inactive one also drops the picture
// helper, the call objects and the guest link.
void MenuActionProvider::setSessionActive(bool active)
{
    // Another session may be another user's settings: the next Sort
    // Contacts menu reads its checks again.
    m_ContactListChecksRead = false;
    if (active)
        return;
    setProfilePictureHelper(nullptr);
    setCallController(nullptr);
    setCallServices(nullptr);
    m_GuestLink->end();
}

void MenuActionProvider::setMyRoomController(Vyx::MyRoom::Controller* controller)
{
    m_GuestLink->setMyRoomController(controller);
}

void MenuActionProvider::setCallController(Vyx::Controllers::CommsSessionController* controller)
{
    m_Calls = controller;
}

void MenuActionProvider::setCallServices(Vyx::Actions::CallServicesEnabler* enabler)
{
    m_CallServices = enabler;
}

void MenuActionProvider::retrieveParkedCall()
{
    if (!m_Calls) {
        LOG_WARNING() << "Retrieve Parked Call: no session";
        return;
    }
    // The account's retrieval code picks up the call parked last, wherever
    // it waits.
    const QString code = m_CallServices ? m_CallServices->getRetrieveCallParkCode() : QString();
    if (!code.isEmpty()) {
        LOG_INFO() << "Retrieve Parked Call: calling the retrieval code";
        m_Calls->createCall(code, false);
        return;
    }
    // Example: with no retrieval code and parks listed as ["701", "702"], the call goes to "701".
    // An empty list dials nothing.
    const QStringList parked = m_Calls->parkedCalls();
    if (parked.isEmpty()) {
        LOG_INFO() << "Retrieve Parked Call: no call waits in a park";
        return;
    }
    LOG_INFO() << "Retrieve Parked Call: picking up the call parked at " << parked.first();
    m_Calls->createCall(parked.first(), false);
}

void MenuActionProvider::pullCall()
{
    const QString code = m_CallServices ? m_CallServices->getCallPullCode() : QString();
    // Both the call controller and a non-empty pull code are needed; either one missing just logs.
    if (!m_Calls || code.isEmpty()) {
        LOG_WARNING() << "Pull Call: no session with a call-pull code";
        return;
    }
    LOG_INFO() << "Pull Call: calling the call-pull code";
    m_Calls->createCall(code, false);
}

QString MenuActionProvider::guestLinkProblem(const QString& link)
{
    return GuestJoinLink::problem(link);
}

void MenuActionProvider::setSignOutAvailable(bool available)
{
    if (QAction* signOut = getAction(SignOut))
        signOut->setEnabled(available);
}

void MenuActionProvider::setCoreProvider(Vyx::Actions::Provider* provider)
{
    // A provider that is replaced is deleted. Passing the same provider again keeps it and links
    // the actions again.
    if (m_CoreProvider && m_CoreProvider != provider)
        delete m_CoreProvider.data();
    m_CoreProvider = provider;
    if (!provider)
        return;
    // The provider is taken over, so it goes with this object or with the next replacement.
    if (provider->parent() != this)
        provider->setParent(this);
    provider->setActionSource(this);
    provider->setAcceptedActions(getActions(), true);
    for (const auto& link : CoreLinks) {
        // Linking follows CoreLinks order and skips any id that has no action.
        if (QAction* action = getAction(link.first))
            provider->linkQAction(action, link.second);
    }
}

void MenuActionProvider::setVisible(int id, bool visible)
{
    if (QAction* action = getAction(id))
        action->setVisible(visible);
}

void MenuActionProvider::updateSessionActions(Vyx::Sessions::SessionManagerBase* session)
{
    if (!session) {
        LOG_ERROR() << "updateSessionActions: no session";
        return;
    }
    // Configuration first; the calling check below may only hide what it allowed, never show more.
    applySessionActions(session->getConfig(), session->guestHandler());
    // A session whose server carries no calls has no call of these to offer,
    // whatever its configuration says.
    if (!Vyx::Sessions::SessionOffers(session).isCallingAvailable()) {
        for (int id : {RetrieveParkedCall, RetrieveParkedCallFromPhone, PullCall, TestCall})
            setVisible(id, false);
        // Hiding the parked-call pair changes their texts, so they are worked out again.
        retranslate();
    }
    // Call Center shows once the service assigns the agent service (also
    // when it did before this session's menus were set up).
    if (Vyx::Services::CallCenter::AgentHandler* agent = session->callCenterAgentHandler()) {
        // A repeated assignment signal only sets the action visible again, which changes nothing.
        CONNECT4(agent, &Vyx::Services::CallCenter::AgentHandler::callCenterServiceAssigned, this,
                 &MenuActionProvider::showCallCenterAction);
        if (agent->isAssigned())
            showCallCenterAction();
    }
    setMyRoomController(session->myroomController());
    setCallController(session->commsSessionController());
}

void MenuActionProvider::applySessionActions(const Vyx::Configuration::Config* configuration,
                                             Vyx::Services::Xmpp::XmppGuestHandler* guestHandler)
{
    // A null configuration reads every value as unset, which hides every action gated here.
    auto isSet = [configuration](int id) { return configuration && configuration->isSet(id); };

    // Call Settings opens the call-services pages, which need the session's
    // supplementary-services controller; the sessions of this service have
    // none, so it is not offered.
    setVisible(CallSettings, false);
    // Example: client calls and parked-call retrieval set but phone calls unset shows only the
    // application entry, which keeps the plain Retrieve text.
    setVisible(RetrieveParkedCall, isSet(ClientCalls) && isSet(RetrieveParkedCalls));
    setVisible(RetrieveParkedCallFromPhone, isSet(PhoneCalls) && isSet(RetrieveParkedCalls));
    // Pull Call dials the account's call-pull code: none, nothing to offer.
    setVisible(PullCall, isSet(ClientCalls) && isSet(PullCalls)
                             && !Vyx::Actions::CallServicesEnabler::pullCodeOf(configuration).isEmpty());
    setVisible(TestCall, isSet(ClientCalls) && isSet(TestCalls));
    // Shown once the call-centre agent service is assigned.
    setVisible(CallCenter, false);
    // The guest-link entries show whenever the session has a guest handler; no configuration value
    // gates them.
    setVisible(CopyGuestJoinLink, guestHandler != nullptr);
    setVisible(ResetGuestJoinLink, guestHandler != nullptr);
    setVisible(UpdateEmergencyAddress, isSet(EmergencyAddress));
    setVisible(UpdatePassword, isSet(PasswordUpdate));

    // This comes after the visibility changes. The guest link then enables or disables both
    // entries from the handler's current offer.
    m_GuestLink->setGuestHandler(guestHandler);
    // The parked-call texts depend on the visibility just set.
    retranslate();
}

void MenuActionProvider::updateContactListActions(Vyx::Sessions::SessionManagerBase* session)
{
    if (!session) {
        LOG_ERROR() << "updateContactListActions: no session";
        return;
    }
    applyContactListActions(session->getConfig());
}

void MenuActionProvider::applyContactListActions(const Vyx::Configuration::Config* configuration)
{
    // Offline contacts, photos and status show only with the contact-list options value. Both sort
    // entries always show.
    const bool options = configuration && configuration->isSet(ContactListOptions);
    for (int id : {ShowOfflineContacts, ShowProfilePhotos, ShowStatus})
        setVisible(id, options);
    setVisible(SortByFirstName, true);
    setVisible(SortByLastName, true);
    retranslate();
}

void MenuActionProvider::waitForInvitation(const QString& room)
{
    m_GuestLink->waitForInvitation(room);
}

void MenuActionProvider::invitationReady(const QString& room, const QString& invitation)
{
    m_GuestLink->invitationReady(room, invitation);
}

void MenuActionProvider::releaseCopyInvitation()
{
    m_GuestLink->releaseCopy();
}

void MenuActionProvider::enableGuestActions(bool enabled)
{
    m_GuestLink->enableActions(enabled);
}

void MenuActionProvider::showCallCenterAction()
{
    setVisible(CallCenter, true);
}

void MenuActionProvider::fillRetrieveParkedCallMenu(QMenu* menu, QMenu* subMenu)
{
    if (!menu) {
        LOG_ERROR() << "fillRetrieveParkedCallMenu: no menu";
        return;
    }
    // Pull Call comes first in the menu and carries its own shortcut.
    QAction* pull = getAction(PullCall);
    QAction* parked = getAction(RetrieveParkedCall);
    QAction* parkedFromPhone = getAction(RetrieveParkedCallFromPhone);
    if (pull) {
        pull->setShortcut(Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sPullCall));
        menu->addAction(pull);
    }
    QMenu* target = menu;
    // Both parked entries visible puts them in a submenu, either the one given or a new "Retrieve
    // Parked Call" that the menu owns. Otherwise they go straight into the menu.
    if (parked && parkedFromPhone && parked->isVisible() && parkedFromPhone->isVisible()) {
        if (subMenu) {
            menu->addMenu(subMenu);
            target = subMenu;
        } else {
            target = menu->addMenu(tr("Retrieve Parked Call"));
        }
    }
    const QKeySequence retrieveKeys
        = Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sRetrieveParkedCall);
    if (parked) {
        parked->setShortcut(retrieveKeys);
        target->addAction(parked);
    }
    // The phone entry gets the retrieve shortcut only when the application entry is missing, so
    // one key sequence is never set on both.
    if (parkedFromPhone) {
        if (!parked)
            parkedFromPhone->setShortcut(retrieveKeys);
        target->addAction(parkedFromPhone);
    }
    menu->addSeparator();
}

QMenu* MenuActionProvider::fillSortContactsMenu(QMenu* menu, QWidget* parent)
{
    // A menu made without a parent is deleted once it hides, so a caller using it for one popup
    // leaves nothing behind.
    if (!menu) {
        menu = new QMenu(tr("Sort Contacts"), parent);
        if (!parent)
            CONNECT4(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    }
    // The checks are read from the user settings once per session; setSessionActive clears the
    // flag.
    if (!m_ContactListChecksRead) {
        m_ContactListChecksRead = true;
        const Vyx::Settings settings(Vyx::Settings::User);
        // Any stored value other than "first name", including none, checks Sort by Last Name.
        // Offline contacts default to shown and status to hidden.
        const bool byFirstName
            = settings.value(QStringLiteral("contactlist/sort")).toString() == QLatin1String("first name");
        auto check = [this](int id, bool checked) {
            if (QAction* action = getAction(id))
                action->setChecked(checked);
        };
        check(SortByFirstName, byFirstName);
        check(SortByLastName, !byFirstName);
        check(ShowOfflineContacts, settings.value(QStringLiteral("contactlist/showOfflineContacts"), true).toBool());
        check(ShowProfilePhotos, ProfilePictureHelper::storedShowProfilePictures(settings));
        check(ShowStatus, settings.value(QStringLiteral("contactlist/showPresenceStatus"), false).toBool());
    }
    auto add = [menu](QAction* action) {
        if (action)
            menu->addAction(action);
    };
    add(getAction(SortByFirstName));
    add(getAction(SortByLastName));
    menu->addSeparator();
    add(getAction(ShowOfflineContacts));
    add(getAction(ShowProfilePhotos));
    add(getAction(ShowStatus));
    return menu;
}

void MenuActionProvider::setProfilePictureHelper(ProfilePictureHelper* helper)
{
    // Any earlier helper stops receiving the switch, also when null is passed to detach it.
    disconnect(m_PictureSwitch);
    m_PictureSwitch = {};
    if (!helper)
        return;
    QAction* photos = getAction(ShowProfilePhotos);
    // The check shows the helper's current setting, and toggling it passes the new checked state
    // to the helper.
    photos->setChecked(helper->showProfilePictures() != 0);
    m_PictureSwitch = CONNECTION4(photos, &QAction::triggered, helper, &ProfilePictureHelper::setShowProfilePictures);
}

} // namespace Providers
