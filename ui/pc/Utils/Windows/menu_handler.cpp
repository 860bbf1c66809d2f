/*
 * Builds the program's pop-up menus and hands each one to the user interface through openMenu. A
 * show method first narrows the one shared actions provider to the ids a pop-up offers
 * (resetAcceptedActions) and points it at a source (providerFor). It then fills a QMenu from the
 * actions helper, the menu-action provider or a session's window actions, and calls open. open
 * closes the menu shown before, makes the new one current and raises the flag of its kind; the
 * menu's aboutToHide undoes this. For the actions that start a communication, the factory's
 * session watcher votes from the sub-sessions' connection state, renewed as that state changes.
 */
#include "Utils/Windows/menu_handler.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/actions_helper.h"
#include "Utils/Windows/communications_window_manager.h"
#include <Vyx/Controllers/CommunicationSession.h>
#include "Utils/presence_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/ActionsProviderFactory.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>

#include "Dialogs/file_dialog.h"

#include <Vyx/Models/TimelineEntryVoiceMail.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSet>

#include <algorithm>

namespace Utils {

// Any argument may be null: the helper then gets null contacts and controller, no provider is made
// without a factory, and no session signals are followed.
MenuHandler::MenuHandler(Vyx::Sessions::SessionManagerBase* session, Providers::Factory* factory,
                         Providers::MenuActionProvider* menuActionProvider,
                         const Vyx::Configuration::Config* clientConfiguration, QObject* activeCommsSource,
                         QObject* contactSource, QObject* chatRoomActions,
                         Utils::CommunicationsWindowManager* windowManager, QObject* parent)
    : QObject(parent)
    , m_Session(session)
    , m_Factory(factory)
    , m_MenuActionProvider(menuActionProvider)
    , m_ClientConfiguration(clientConfiguration)
    , m_ActiveCommsSource(activeCommsSource)
    , m_ContactSource(contactSource)
    , m_ChatRoomActions(chatRoomActions)
    , m_WindowManager(windowManager)
{
    Vyx::Contacts::Contacts* contacts = session ? session->contactsManager().data() : nullptr;
    Vyx::Controllers::CommsSessionController* controller = session ? session->commsSessionController() : nullptr;
    // The helper sends the group commands to the factory; it is the
    // handler's own all the same.
    m_ActionsHelper = new ActionsHelper(contacts, controller, factory);
    // The helper has no parent, so the handler's destruction schedules its deletion.
    CONNECT4(this, &QObject::destroyed, m_ActionsHelper, &QObject::deleteLater);
    if (factory) {
        // This is the only provider the handler makes; every menu shares it, and providerFor
        // points it at each menu's source in turn.
        m_Provider = factory->createActionsProvider(this, true);
        // A chosen core action reaches the user interface as commActionTriggered with its data;
        // the source argument is dropped.
        CONNECT4(m_Provider, &Vyx::Actions::Provider::actionTriggered, this,
                 ([this](Vyx::Actions::ActionData& data, Vyx::Actions::Source&) { emit commActionTriggered(data); }));
        // The watcher turning on or off changes what sessionAllows answers, so the votes are cast
        // again.
        if (Vyx::Actions::CommsSessionWatcherEnabler* watcher = factory->getCommsSessionWatcherEnabler())
            CONNECT4(watcher, &Vyx::Actions::CommsSessionWatcherEnabler::enabledChanged, this,
                     &MenuHandler::updateSessionWatcherVotes);
    }
    if (session) {
        // A sub-session connecting or dropping, a reconnection starting or ending, or a sign-out
        // all change what sessionAllows answers for the watched actions.
        CONNECT4(session, &Vyx::Sessions::SessionManagerBase::subSessionStateChanged, this,
                 &MenuHandler::updateSessionWatcherVotes);
        CONNECT4(session, &Vyx::Sessions::SessionManagerBase::reconnectionStateChanged, this,
                 &MenuHandler::updateSessionWatcherVotes);
        // Signed out: nothing can start any more.
        CONNECT4(session, &QObject::destroyed, this, &MenuHandler::updateSessionWatcherVotes);
    }
}

// Deletes the owned menus that still exist; a menu already deleted reads as null through its
// guard, and deleting null does nothing.
MenuHandler::~MenuHandler()
{
    for (const QPointer<QMenu>& menu : m_Owned)
        delete menu.data();
}

QObject* MenuHandler::textfieldActionsHandler() const
{
    return m_TextFieldActionsHandler;
}

void MenuHandler::setTextfieldActionsHandler(QObject* handler)
{
    // Any object that is not a TextFieldActionsHandler clears the handler. The change signal goes
    // out only when the stored handler changes, so setting the same one twice emits once.
    auto* typed = qobject_cast<TextFieldActionsHandler*>(handler);
    if (typed == m_TextFieldActionsHandler)
        return;
    m_TextFieldActionsHandler = typed;
    emit textfieldActionsHandlerChanged();
}

Vyx::Sessions::SessionManagerBase* MenuHandler::session() const
{
    return m_Session.data();
}

Providers::Factory* MenuHandler::factory() const
{
    return m_Factory.data();
}

Providers::MenuActionProvider* MenuHandler::menuActionProvider() const
{
    return m_MenuActionProvider.data();
}

void MenuHandler::setMenuActionStore(MenuActionStore* store)
{
    m_Store = store;
}

bool MenuHandler::isSet(int value) const
{
    const Vyx::Configuration::Config* configuration = m_ClientConfiguration;
    // The configuration given at construction wins; without it the session's is asked, and with
    // neither, every option reads as unset.
    if (!configuration && m_Session)
        configuration = m_Session->getConfig();
    return configuration && configuration->isSet(value);
}

void MenuHandler::setProviderActionChecked(int id, bool checked)
{
    // An id the provider has no action for, or no provider at all, changes nothing.
    QAction* action = m_MenuActionProvider ? m_MenuActionProvider->getAction(id) : nullptr;
    if (!action)
        return;
    // Checkable first: Qt ignores setChecked on an action that is not checkable.
    action->setCheckable(true);
    action->setChecked(checked);
}

// The single provider is re-pointed on each call, so a provider pointer taken for an earlier menu
// now acts on this source. Null when no factory made a provider.
Vyx::Actions::Provider* MenuHandler::providerFor(QObject* source)
{
    if (!m_Provider)
        return nullptr;
    // An action source is used as it is and a contact as itself; any other object, null included,
    // leaves the provider with no source.
    if (auto* actionSource = qobject_cast<Vyx::Actions::Source*>(source))
        m_Provider->setActionSource(actionSource);
    else if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(source))
        m_Provider->setActionSource(contact);
    else
        m_Provider->setActionSource(static_cast<Vyx::Actions::Source*>(nullptr));
    return m_Provider;
}

// Choosing the entry only emits one of the handler's own signals, for the user interface to act
// on.
QAction* MenuHandler::addEntry(QMenu* menu, const QString& text, void (MenuHandler::*signal)())
{
    QAction* action = menu->addAction(text);
    CONNECT4(action, &QAction::triggered, this, signal);
    return action;
}

// Null unless both chat rooms and room creation are configured. Asking the provider for Chat
// re-points it at the contact source as a side effect.
QAction* MenuHandler::addRoomAction(QMenu* menu)
{
    if (!isSet(ChatRooms) || !isSet(ChatRoomCreation))
        return nullptr;
    auto* action = new QAction(tr("Add Room"), menu);
    Vyx::Actions::Provider* provider = providerFor(m_ContactSource);
    const Vyx::Actions::Action* chat = provider ? provider->getActionById(Vyx::Actions::Action::Chat) : nullptr;
    const Vyx::Sessions::SubSession* xmpp = m_Session ? m_Session->xmppSession() : nullptr;
    // Read once, when the menu is built: the core Chat action must pass its enablers and the XMPP
    // sub-session must be connected; later changes do not update the entry.
    action->setEnabled(chat && chat->isEnabledByEnablers() && xmpp && xmpp->isConnected());
    QPointer<Vyx::Sessions::SessionManagerBase> session = m_Session;
    // The session is held weakly: chosen after sign-out, the entry does nothing; otherwise it asks
    // the controller for a chat with no participants.
    CONNECT4(action, &QAction::triggered, this, [session] {
        Vyx::Controllers::CommsSessionController* controller = session ? session->commsSessionController() : nullptr;
        if (controller)
            controller->createChat(QList<Vyx::Contacts::ContactPtr>());
    });
    return action;
}

void MenuHandler::showAddMenu()
{
    // Each show method narrows the shared provider first, since the ids it accepts are left from
    // whatever menu was opened last.
    resetAcceptedActions(false);
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("addMenu"));
    QAction* addContact = addEntry(menu, tr("Add Contact"), &MenuHandler::addContactTriggered);
    QAction* addConference = menu->addAction(tr("Add Conference Contact"));
    // The factory opens the contact card of a new conference contact, once
    // it offers the card.
    static const char* const ContactCard = "showContactCard(bool,Vyx::Contacts::IContact*,bool)";
    QPointer<Providers::Factory> factory = m_Factory;
    // The method is looked up by its full signature; a factory without it leaves the entry
    // disabled. The click handler asks for it by name with the same three arguments.
    const bool cardOffered = factory && factory->metaObject()->indexOfMethod(ContactCard) >= 0;
    addConference->setEnabled(cardOffered);
    // Held weakly: a factory gone before the click makes the entry do nothing.
    CONNECT4(addConference, &QAction::triggered, this, ([factory] {
                 if (factory)
                     QMetaObject::invokeMethod(factory, "showContactCard", Q_ARG(bool, true),
                                               Q_ARG(Vyx::Contacts::IContact*, nullptr), Q_ARG(bool, false));
             }));
    menu->addSeparator();
    QAction* addGroup = addEntry(menu, tr("Add Group"), &MenuHandler::addGroupTriggered);
    // The room entry gets its own section, and only when addRoomAction offered one.
    if (QAction* room = addRoomAction(menu)) {
        menu->addSeparator();
        menu->addAction(room);
    }
    Vyx::Actions::Provider* provider = providerFor(m_ContactSource);
    const Vyx::Actions::Action* core = provider ? provider->getActionById(Vyx::Actions::Action::AddContact) : nullptr;
    // Only a core Add Contact that its enablers refuse closes the entries:
    // where the service has no such action, adding stays the program's own.
    if (core && !core->isEnabledByEnablers()) {
        // The room entry is left as addRoomAction set it; only the three add entries follow the
        // core action's refusal.
        for (QAction* action : {addContact, addConference, addGroup})
            action->setEnabled(false);
    }
    open(menu, AddMenu);
}

void MenuHandler::showHistoryMenu()
{
    resetAcceptedActions(false);
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("historyMenu"));
    if (isSet(ChatHistory))
        addEntry(menu, tr("Mark Chats as Viewed"), &MenuHandler::clearMissedChats);
    // Calls are listed unconditionally; chats and voicemails only when configured.
    addEntry(menu, tr("Mark Calls as Viewed"), &MenuHandler::clearMissedCalls);
    if (isSet(VoiceMail))
        addEntry(menu, tr("Mark Voicemails as Viewed"), &MenuHandler::clearUnreadVoiceMails);
    // Mark All appears only with two or more entries. With chat history on and voicemail off the
    // menu reads Mark All, separator, Mark Chats, Mark Calls: both inserts go before the first
    // entry, the separator after Mark All.
    if (menu->actions().size() > 1) {
        QAction* first = menu->actions().constFirst();
        auto* all = new QAction(tr("Mark All as Viewed"), menu);
        CONNECT4(all, &QAction::triggered, this, &MenuHandler::clearMissedHistory);
        menu->insertAction(first, all);
        menu->insertSeparator(first);
    }
    open(menu, PlainMenu);
}

void MenuHandler::showContactsMenu()
{
    // The shown menu is closed before the provider fills the sort menu; open would only close it
    // afterwards.
    closeCurrent();
    resetAcceptedActions(false);
    if (!m_MenuActionProvider) {
        LOG_ERROR() << "showContactsMenu: no menu actions";
        return;
    }
    // Whatever the provider returns goes to open; a null menu opens nothing there.
    open(m_MenuActionProvider->fillSortContactsMenu(nullptr, nullptr), PlainMenu);
}

void MenuHandler::showMyRoomMenu(bool forLeftPaneIcon)
{
    resetAcceptedActions(false);
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("myRoomMenu"));
    // Without the MyRoom option no room entries are made; the menu then holds only Add Room, or
    // nothing when the left pane did not ask, and it is opened all the same.
    if (isSet(MyRoom)) {
        addEntry(menu, tr("Join My Room"), &MenuHandler::startMyRoom);
        menu->addSeparator();
        addEntry(menu, tr("Copy My Room Invitation"), &MenuHandler::copyMyRoomInvitation);
        addEntry(menu, tr("Email My Room Invitation"), &MenuHandler::emailMyRoomInvitation);
        if (m_Session && m_Session->guestHandler() && m_MenuActionProvider) {
            // The guest-link entries only while the guest handler offers them.
            QList<QAction*> guestActions;
            for (int id : {Providers::MenuActionProvider::CopyGuestJoinLink,
                           Providers::MenuActionProvider::ResetGuestJoinLink}) {
                QAction* action = m_MenuActionProvider->getAction(id);
                // Visibility and enabled state are read when the menu is built; only guest actions
                // shown and enabled at that moment are listed.
                if (action && action->isVisible() && action->isEnabled())
                    guestActions << action;
            }
            if (!guestActions.isEmpty()) {
                menu->addSeparator();
                menu->addActions(guestActions);
            }
        }
        QAction* preferences = m_MenuActionProvider
                                   ? m_MenuActionProvider->getAction(Providers::MenuActionProvider::Preferences)
                                   : nullptr;
        // Configure My Room needs the preferences action, the client-calls option, and neither of
        // the two hide options.
        if (preferences && isSet(ClientCalls) && !isSet(MyRoomSettingsHidden) && !isSet(ConfigureMyRoomHidden)) {
            menu->addSeparator();
            QAction* configure = menu->addAction(tr("Configure My Room"));
            // Held weakly: if the preferences action is gone by the click, nothing happens.
            QPointer<QAction> target = preferences;
            CONNECT4(configure, &QAction::triggered, this, ([target] {
                         if (!target)
                             return;
                         // The page of the preferences that holds the room's settings.
                         target->setProperty("tab", 3);
                         target->trigger();
                     }));
        }
    }
    // Only the left pane's icon offers Add Room here, under its own separator.
    if (forLeftPaneIcon) {
        if (QAction* room = addRoomAction(menu)) {
            menu->addSeparator();
            menu->addAction(room);
        }
    }
    open(menu, PlainMenu);
}

void MenuHandler::showOwnContactMenu(bool showAvailabilityMenu)
{
    resetAcceptedActions(false);
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("ownContactMenu"));
    // The session's shared availability menu first (the helper keeps it; the
    // pop-up only shows it), then the photo entries.
    Utils::PresenceHelper* presenceHelper = m_Factory ? m_Factory->getPresenceHelper() : nullptr;
    // The availability sub-menu is added only when asked for and the helper has one; otherwise the
    // pop-up holds the photo entries alone.
    if (showAvailabilityMenu && presenceHelper && presenceHelper->menu()) {
        menu->addMenu(presenceHelper->menu());
        menu->addSeparator();
    }
    QAction* change = addEntry(menu, tr("Change Profile Photo"), &MenuHandler::changeAvatarTriggered);
    QAction* clear = addEntry(menu, tr("Clear Profile Photo"), &MenuHandler::clearAvatarTriggered);
    Vyx::Contacts::Contacts* contacts = m_Session ? m_Session->contactsManager().data() : nullptr;
    const Vyx::Contacts::ContactPtr own = contacts ? contacts->ownContact() : Vyx::Contacts::ContactPtr();
    const Vyx::Presence::PresenceData* presence = own ? own->getPresence() : nullptr;
    // Only a known offline presence disables the photo entries; with no own contact or no presence
    // data they stay enabled.
    if (presence && !presence->online()) {
        change->setEnabled(false);
        clear->setEnabled(false);
    }
    open(menu, PlainMenu);
}

void MenuHandler::showChatRoomMenu(const QString& roomJid, const QString& roomName)
{
    resetAcceptedActions(false);
    QMenu* menu = nullptr;
    // Asked by name and directly, so the returned menu is set before the call returns. With no
    // room-actions object, no such invokable method or a null menu, a warning is logged and
    // nothing opens; the menu shown before stays open, since only open closes it.
    if (!m_ChatRoomActions
        || !QMetaObject::invokeMethod(m_ChatRoomActions, "createMenu", Qt::DirectConnection, Q_RETURN_ARG(QMenu*, menu),
                                      Q_ARG(QString, roomJid), Q_ARG(QString, roomName))
        || !menu) {
        LOG_WARNING() << "No menu for the room " << roomJid;
        return;
    }
    open(menu, PlainMenu);
}

Utils::CommunicationsWindowManager* MenuHandler::windowManager() const
{
    return m_WindowManager;
}

QObject* MenuHandler::getCommsWindowAction(QObject* session, int id)
{
    // Null unless the object is a communication session the window manager keeps menu actions for,
    // and those actions know the id.
    const auto* communication = qobject_cast<const Vyx::Controllers::CommunicationSession*>(session);
    auto* actions
        = m_WindowManager && communication
              ? qobject_cast<Actions::CommunicationsWindowMenuActions*>(m_WindowManager->menuActions(communication))
              : nullptr;
    return actions ? actions->action(id) : nullptr;
}

// Four kinds have a flag and a change signal; a plain menu has none and returns before any flag is
// read.
void MenuHandler::setVisibleFlag(MenuKind kind, bool visible)
{
    bool* flag = nullptr;
    void (MenuHandler::*changed)() = nullptr;
    switch (kind) {
    case AddMenu:
        flag = &m_AddMenuVisible;
        changed = &MenuHandler::addMenuVisibleChanged;
        break;
    case ActiveCommsMenu:
        flag = &m_ActiveCommsMenuVisible;
        changed = &MenuHandler::activeCommsMenuVisibleChanged;
        break;
    case PopupMenu:
        flag = &m_PopUpMenuVisible;
        changed = &MenuHandler::popUpMenuVisibleChanged;
        break;
    case OptionsMenu:
        flag = &m_OptionsMenuVisible;
        changed = &MenuHandler::optionsMenuVisibleChanged;
        break;
    case PlainMenu: return;
    }
    // Setting a flag to the value it already holds emits nothing.
    if (*flag == visible)
        return;
    *flag = visible;
    emit(this->*changed)();
}

void MenuHandler::closeCurrent()
{
    QMenu* menu = m_Current;
    if (!menu)
        return;
    // Cleared first, so the aboutToHide handler finds the menu no longer current and leaves
    // m_Current alone, while it still resets the kind's flag and frees an owned menu.
    m_Current = nullptr;
    // A shown menu tells its own end (aboutToHide); one never shown ends here.
    if (menu->isVisible())
        menu->hide();
    else
        emit menu->aboutToHide();
}

// The show methods pass each menu here. The one shown before is closed first, its flag reset and,
// if owned, freed later; a null menu then opens nothing.
void MenuHandler::open(QMenu* menu, MenuKind kind, bool owned)
{
    closeCurrent();
    if (!menu)
        return;
    // An owned menu is listed so the destructor can free one still open when the handler goes.
    if (owned)
        m_Owned.append(menu);
    m_Current = menu;
    // A single aboutToHide, from a real hide or the one closeCurrent emits for a menu never shown,
    // drops the menu from current, resets its kind's flag and, if owned, unlists it and frees it
    // later.
    CONNECT4(menu, &QMenu::aboutToHide, this, ([this, menu, kind, owned] {
                 if (m_Current == menu)
                     m_Current = nullptr;
                 setVisibleFlag(kind, false);
                 if (owned) {
                     m_Owned.removeAll(menu);
                     // Never inside the menu's own signal.
                     menu->deleteLater();
                 }
             }));
    // The flag is raised before openMenu, so whatever shows the menu already sees its kind as
    // visible.
    setVisibleFlag(kind, true);
    emit openMenu(menu);
}

} // namespace Utils

namespace Utils {

namespace {

// Saved: a contact of the user's list (not a temporary contact, not a
// directory result).
bool isSaved(Vyx::Contacts::Contacts* contacts, Vyx::Contacts::IContact* contact)
{
    // contacts must not be null; callers check it first. Id 0, a temporary contact or a search
    // result never counts as saved, nor does a contact the list has no entry for.
    return contact && !contact->isTemporary() && !contact->isSearchResult() && contact->getId() != 0
           && contacts->getContactEntry(contact);
}

bool isUserGroup(int id)
{
    // All Contacts and Favorites are not user groups, so the menus make no entries for them.
    return id != Vyx::Contacts::IGroup::AllContactsId && id != Vyx::Contacts::IGroup::FavoritesId;
}

// The user groups every one of the contacts is in.
QSet<int> commonGroups(Vyx::Contacts::Contacts* contacts, const QList<int>& ids)
{
    QSet<int> common;
    // The first contact's groups seed the set and each later one narrows it; an empty set ends the
    // loop early. For ids 5 and 9 in groups {1, 2, 3} and {2, 4}, the result is {2}; an empty id
    // list gives an empty set.
    for (int i = 0; i < ids.size(); ++i) {
        const QList<int> of = contacts->groupsOf(ids.at(i));
        const QSet<int> groups(of.begin(), of.end());
        common = i == 0 ? groups : common.intersect(groups);
        if (common.isEmpty())
            break;
    }
    return common;
}

// An entry is disabled once its group is gone (removed by another client
// while the menu is open).
void disableWhenRemoved(Vyx::Contacts::Contacts* contacts, QAction* entry)
{
    // The entry is the connection's context, so the connection ends when the entry is deleted; the
    // group id is read from the entry's data.
    CONNECT4(contacts, &Vyx::Contacts::Contacts::groupRemoved, entry, ([entry](Vyx::Contacts::GroupPtr group) {
                 if (group && group->getId() == entry->data().toInt())
                     entry->setEnabled(false);
             }));
}

} // namespace

void MenuHandler::populateAddRemoveGroupMenus(Vyx::Contacts::Contacts* contacts, QObject* receiver,
                                              const QList<QObject*>& contactObjects, QMenu* addMenu, QMenu* removeMenu)
{
    // Nothing is done without contacts or without either menu.
    if (!contacts || !addMenu || !removeMenu)
        return;
    QList<int> ids;
    // Objects that are not contacts are skipped and add no id.
    for (QObject* object : contactObjects) {
        if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object))
            ids << contact->getId();
    }
    const QSet<int> common = commonGroups(contacts, ids);
    // A read-only list, or no contacts among the objects, adds no entries, and both menus are then
    // disabled below.
    if (!contacts->isReadOnly() && !ids.isEmpty()) {
        for (const Vyx::Contacts::GroupPtr& group : contacts->groups()) {
            if (!group || !isUserGroup(group->getId()))
                continue;
            // A group every contact is in goes to Remove, any other to Add. For one contact in
            // groups 1 and 2, with user groups 1, 2 and 3, Remove lists 1 and 2 and Add lists 3.
            const bool in = common.contains(group->getId());
            // The name is the user's or another client's text: plain, one line.
            QAction* entry = (in ? removeMenu : addMenu)->addAction(ActionsHelper::menuEntryName(group->getName()));
            entry->setData(group->getId());
            // The entry carries the group id as its data and the contact ids as CONTACT_ID; the
            // receiver reads both from the sending action.
            entry->setProperty("CONTACT_ID", QVariant::fromValue(ids));
            // By name: the receiver (the session factory, a layer above
            // this one's callers) takes the action as the sender.
            if (in)
                CONNECT4(entry, SIGNAL(triggered()), receiver, SLOT(removeFromGroupTriggered()));
            else
                CONNECT4(entry, SIGNAL(triggered()), receiver, SLOT(addToGroupTriggered()));
            disableWhenRemoved(contacts, entry);
        }
    }
    // A menu with no entries stays in place but disabled.
    addMenu->setEnabled(!addMenu->actions().isEmpty());
    removeMenu->setEnabled(!removeMenu->actions().isEmpty());
}

// Only for a contact composite selection. One contact gets two sub-menus wired to the factory.
// Several contacts get sub-menus wired to the handler's own slots, a separator and, outside the
// history context, Delete Contacts. All entries go in before anchor, in order; a null anchor
// appends them.
void MenuHandler::addGroupActions(Vyx::Actions::Provider* provider, QMenu* menu, QAction* anchor, int context)
{
    Vyx::Contacts::Contacts* contacts = m_Session ? m_Session->contactsManager().data() : nullptr;
    auto* selection = provider ? qobject_cast<Vyx::Actions::SourceComposite*>(provider->getActionSource()) : nullptr;
    if (!contacts || !menu || !selection || selection->getSourceType() != Vyx::Actions::Source::ContactComposite)
        return;
    const QList<Vyx::Contacts::IContact*> selected = selection->getContacts();
    if (selected.isEmpty())
        return;
    QList<QAction*> entries;
    if (selected.size() == 1) {
        // A single contact that is not saved gets no group entries.
        if (!isSaved(contacts, selected.first()))
            return;
        auto* add = new QMenu(tr("Add to Group"), menu);
        add->setObjectName(QStringLiteral("addToGroupMenu"));
        auto* remove = new QMenu(tr("Remove from Group"), menu);
        remove->setObjectName(QStringLiteral("removeFromGroupMenu"));
        populateAddRemoveGroupMenus(contacts, m_Factory, {selected.first()}, add, remove);
        entries << add->menuAction() << remove->menuAction();
    } else {
        QList<int> ids;
        for (Vyx::Contacts::IContact* contact : selected) {
            // One unsaved contact among several drops all the group entries, Delete Contacts
            // included.
            if (!isSaved(contacts, contact))
                return;
            ids << contact->getId();
        }
        // Without any user group neither the sub-menus nor the separator nor Delete Contacts
        // appear.
        bool anyGroup = false;
        for (const Vyx::Contacts::GroupPtr& group : contacts->groups())
            anyGroup = anyGroup || (group && isUserGroup(group->getId()));
        if (!anyGroup)
            return;
        // A read-only list skips the sub-menus but keeps the separator and a Delete Contacts
        // entry, which is then disabled.
        if (!contacts->isReadOnly()) {
            const QSet<int> common = commonGroups(contacts, ids);
            auto* add = new QMenu(tr("Add to Group"), menu);
            add->setObjectName(QStringLiteral("addToGroupMenu"));
            auto* remove = new QMenu(tr("Remove from Group"), menu);
            remove->setObjectName(QStringLiteral("removeFromGroupMenu"));
            for (const Vyx::Contacts::GroupPtr& group : contacts->groups()) {
                if (!group || !isUserGroup(group->getId()))
                    continue;
                const bool in = common.contains(group->getId());
                QAction* entry = (in ? remove : add)->addAction(ActionsHelper::menuEntryName(group->getName()));
                entry->setData(group->getId());
                CONNECT4(entry, &QAction::triggered, this,
                         in ? &MenuHandler::removeContactsFromGroupTriggered
                            : &MenuHandler::addContactsToGroupTriggered);
                disableWhenRemoved(contacts, entry);
            }
            // Here the sub-menus' entries in the parent menu are disabled, where
            // populateAddRemoveGroupMenus disables the sub-menus themselves.
            add->menuAction()->setEnabled(!add->actions().isEmpty());
            remove->menuAction()->setEnabled(!remove->actions().isEmpty());
            entries << add->menuAction() << remove->menuAction();
        }
        auto* separator = new QAction(menu);
        separator->setSeparator(true);
        entries << separator;
        // History rows get no Delete Contacts entry.
        if (context != ActionsHelper::HistoryContext) {
            auto* remove = new QAction(tr("Delete Contacts"), menu);
            remove->setEnabled(!contacts->isReadOnly());
            CONNECT4(remove, &QAction::triggered, this, &MenuHandler::removeContactsTriggered);
            entries << remove;
        }
    }
    for (QAction* entry : entries)
        menu->insertAction(anchor, entry);
}

void MenuHandler::addContactsToGroupTriggered()
{
    // The group id comes from the entry chosen; called other than from an action, nothing is
    // emitted.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    emit addContactsToGroup(action->data().toInt());
}

void MenuHandler::removeContactsFromGroupTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    emit removeContactsFromGroup(action->data().toInt());
}

} // namespace Utils

namespace Utils {

namespace {

using CommsActions = Actions::CommunicationsWindowMenuActions;

// The history model's object role: a history row's entry.
constexpr int HistoryObjectRole = 351;

QAction* separatorFor(QObject* parent)
{
    // The separator belongs to parent and is deleted with it.
    auto* separator = new QAction(parent);
    separator->setSeparator(true);
    return separator;
}

// An entry of a message's menu that acts on the entry while it lives; one
// chosen after the entry is gone does nothing and says so. `runner`: the object the command runs on; a queued command needs one that
// outlives the menu, which goes as soon as it hides.
template <typename Function>
QAction* messageEntry(QMenu* menu, const QString& text, Vyx::Models::TimelineEntry* entry, Function run,
                      QObject* runner, Qt::ConnectionType type)
{
    auto* action = new QAction(text, menu);
    QPointer<Vyx::Models::TimelineEntry> guarded = entry;
    // The runner is the connection's context: when it is deleted, the connection ends, and a
    // queued call not yet run is dropped.
    CONNECT5(action, &QAction::triggered, runner, ([guarded, text, run] {
                 if (!guarded) {
                     LOG_INFO() << "History menu: \"" << text << "\" chosen after its entry was removed";
                     return;
                 }
                 run(guarded.data());
             }),
             type);
    // The entry's end also greys the action out while the menu is open; the action is this
    // connection's context, so the connection ends with it.
    CONNECT4(entry, &QObject::destroyed, action, [action] { action->setEnabled(false); });
    return action;
}

template <typename Function>
QAction* messageEntry(QMenu* menu, const QString& text, Vyx::Models::TimelineEntry* entry, Function run)
{
    // Most entries run on the menu itself, with the connection type Qt picks.
    return messageEntry(menu, text, entry, run, menu, Qt::AutoConnection);
}

} // namespace

void MenuHandler::setHistorySelection(QItemSelectionModel* selection)
{
    m_HistorySelection = selection;
}

Dialogs::FileDialog* MenuHandler::saveDialog() const
{
    return m_SaveDialog.data();
}

// Keeps what follows the last slash or backslash, drops control, format, surrogate and unassigned
// characters and colons, trims, strips leading dots and cuts to 200. For a/b\..voice:mail.wav with
// a trailing space the result is voicemail.wav; a name left empty, such as ... or dir/, gives
// fallback.
QString MenuHandler::safeFileName(const QString& offered, const QString& fallback)
{
    QString name = offered;
    // Only what follows the last folder separator of either kind.
    const int slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    QString plain;
    for (const QChar c : qAsConst(name)) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_Surrogate
            || category == QChar::Other_NotAssigned || c == QLatin1Char(':'))
            continue;
        plain += c;
    }
    // Trimmed before the dots go, so a leading space does not shield a dot.
    plain = plain.trimmed();
    while (plain.startsWith(QLatin1Char('.')))
        plain.remove(0, 1);
    // A name the file systems take: at most 200 characters.
    plain.truncate(200);
    // The cut may end on a space, hence the second trim; an empty result falls back.
    return plain.trimmed().isEmpty() ? fallback : plain.trimmed();
}

// An empty string means no problem found. An entry without a media path also gives one, since
// there is no file to check yet; the checks run in order: existence, size, then a WAV file's
// header.
QString MenuHandler::mediaFileProblem(const Vyx::Models::TimelineEntryVoiceMail* entry)
{
    if (!entry || entry->mediaPath().isEmpty())
        return QString();
    const QString path = entry->mediaPath();
    QFile file(path);
    if (!file.exists())
        return QStringLiteral("the file %1 is missing").arg(path);
    if (file.size() == 0)
        return QStringLiteral("the file %1 is empty").arg(path);
    if (entry->mediaType() == QLatin1String("audio/x-wav")) {
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("the file %1 cannot be read: %2").arg(path, file.errorString());
        // Only WAV media is opened: its first 12 bytes must hold RIFF at the start and WAVE at
        // offset 8, as the RIFF format lays them out; a shorter file fails.
        const QByteArray head = file.read(12);
        if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
            return QStringLiteral("the file %1 is no WAVE file").arg(path);
    }
    return QString();
}

void MenuHandler::resetAcceptedActions(bool activeComms)
{
    // Without a provider nothing is narrowed.
    if (!m_Provider)
        return;
    using Id = Vyx::Actions::Action::Id;
    QList<Id> ids;
    // Ten ids are accepted for every pop-up; the active-communications menu adds one more, eleven
    // in all, and the other menus twelve more, twenty-two in all. The plain numbers are cast to
    // the provider's id type.
    for (int id : {4, 3, 6, 15, 16, 17, 26, 27, 28, 29})
        ids << Id(id);
    if (activeComms)
        ids << Id(7);
    else
        for (int id : {5, 8, 9, 11, 13, 14, 18, 19, 20, 1, 2, 12})
            ids << Id(id);
    // Only these: the ids a pop-up offers.
    m_Provider->setAcceptedActions(ids, true);
}

// Narrows the accepted ids, points the provider at the source, then casts the watcher's votes, so
// the enablers reflect the connection state before the helper reads them to build the menu.
Vyx::Actions::Provider* MenuHandler::prepareContactProvider(QObject* source)
{
    resetAcceptedActions(false);
    Vyx::Actions::Provider* provider = providerFor(source);
    registerSessionWatcher();
    return provider;
}

namespace {

using ActionId = Vyx::Actions::Action::Id;

// The core actions that start a communication.
const ActionId WatchedActions[] = {ActionId::Chat,     ActionId::Call,        ActionId::DapiCall,  ActionId::VideoCall,
                                   ActionId::JoinRoom, ActionId::JoinHangout, ActionId::Conference};

bool connected(const Vyx::Sessions::SubSession* subSession)
{
    // A null sub-session counts as not connected.
    return subSession && subSession->isConnected();
}

} // namespace

// False for every id while signed out, during a reconnection, or while the watcher is turned off.
bool MenuHandler::sessionAllows(int id) const
{
    Vyx::Actions::CommsSessionWatcherEnabler* watcher
        = m_Factory ? m_Factory->getCommsSessionWatcherEnabler() : nullptr;
    if (!m_Session || m_Session->reconnectionActive() || (watcher && !watcher->isEnabled()))
        return false;
    // Chat, room and hangout follow XMPP; other ids follow SIP, except the desk-phone call, which
    // follows the web-services sub-session whenever one exists: with it down and SIP up, the
    // answer is false.
    switch (id) {
    case ActionId::Chat:
    case ActionId::JoinRoom:
    case ActionId::JoinHangout: return connected(m_Session->xmppSession());
    case ActionId::DapiCall:
        // A call from the desk phone goes through the web services where
        // the account has them.
        if (const Vyx::Sessions::SubSession* dapi = m_Session->dapiSession())
            return dapi->isConnected();
        return connected(m_Session->sipSession());
    default: return connected(m_Session->sipSession());
    }
}

void MenuHandler::registerSessionWatcher()
{
    if (!m_Provider || !m_Factory || !m_Factory->getCommsSessionWatcherEnabler())
        return;
    // The flag lets updateSessionWatcherVotes act; without a provider, factory or watcher the flag
    // stays as it was and no vote is cast.
    m_SessionWatcherRegistered = true;
    updateSessionWatcherVotes();
}

void MenuHandler::unregisterSessionWatcher()
{
    QObject* watcher = m_Factory ? m_Factory->getCommsSessionWatcherEnabler() : nullptr;
    if (!m_Provider || !watcher || !m_SessionWatcherRegistered)
        return;
    // Withdraws the watcher's vote on each of the seven watched actions and clears the flag, so
    // session changes cast no votes until a contact menu registers again.
    m_SessionWatcherRegistered = false;
    for (ActionId id : WatchedActions)
        m_Provider->unregisterActionEnabler(id, watcher);
}

void MenuHandler::updateSessionWatcherVotes()
{
    QObject* watcher = m_Factory ? m_Factory->getCommsSessionWatcherEnabler() : nullptr;
    if (!m_Provider || !watcher || !m_SessionWatcherRegistered)
        return;
    // Each vote is withdrawn and cast again with the current answer, so a registered watcher holds
    // one vote per watched action, following the session.
    for (ActionId id : WatchedActions) {
        m_Provider->unregisterActionEnabler(id, watcher);
        m_Provider->registerActionEnabler(id, watcher, sessionAllows(id));
    }
}

void MenuHandler::closeMenu(QMenu* menu)
{
    if (!menu)
        return;
    // A current menu is closed through closeCurrent, which also clears it from current; another is
    // only hidden if shown, its own aboutToHide doing the rest. Null, such as a guarded menu
    // already deleted, is ignored.
    if (m_Current == menu)
        closeCurrent();
    else if (menu->isVisible())
        menu->hide();
}

QList<Vyx::Models::TimelineEntry*> MenuHandler::selectedHistoryEntries() const
{
    QList<Vyx::Models::TimelineEntry*> entries;
    if (!m_HistorySelection)
        return entries;
    // selectedIndexes gives one index per selected cell, so a row selected across three columns
    // appears three times. Sorting by row puts the top row first, and the contains check keeps
    // each entry once.
    QModelIndexList rows = m_HistorySelection->selectedIndexes();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : qAsConst(rows)) {
        // Rows whose object role holds no timeline entry are skipped.
        auto* entry = qobject_cast<Vyx::Models::TimelineEntry*>(row.data(HistoryObjectRole).value<QObject*>());
        if (entry && !entries.contains(entry))
            entries << entry;
    }
    return entries;
}

void MenuHandler::showPopupMenu(bool forHistoryEntry, bool newComms)
{
    LOG_DEBUG() << "showPopupMenu";
    // For a contact menu, a selection that spans both contacts and running communications gets the
    // mixed menu instead.
    if (!forHistoryEntry && showMixedPopupMenu())
        return;
    Vyx::Actions::Provider* provider = prepareContactProvider(m_ContactSource);
    const int context = forHistoryEntry ? ActionsHelper::HistoryContext : ActionsHelper::ContactContext;
    // The group sub-menus go where the anchor stands; the anchor goes then.
    auto* anchor = new QAction(this);
    QMenu* menu = m_ActionsHelper->createMenu(provider, anchor, context, nullptr);
    // The helper may not place the anchor; appended at the end, it puts the group entries last.
    if (!menu->actions().contains(anchor))
        menu->addAction(anchor);
    if (!forHistoryEntry)
        addGroupActions(provider, menu, anchor, context);
    else
        addHistoryEntryActions(menu, newComms, menu->actions().constFirst());
    // The anchor only marked a place: it is taken out and freed before the menu opens.
    menu->removeAction(anchor);
    delete anchor;
    menu->setObjectName(forHistoryEntry ? QStringLiteral("historyEntryMenu") : QStringLiteral("contactMenu"));
    open(menu, PopupMenu);
}

bool MenuHandler::showMixedPopupMenu()
{
    auto* contacts = qobject_cast<Vyx::Actions::SourceComposite*>(m_ContactSource);
    auto* communications = qobject_cast<Vyx::Actions::SourceComposite*>(m_ActiveCommsSource);
    // False, and nothing shown, unless both the contact source and the active-communications
    // source are composites holding at least one source each.
    if (!contacts || !communications || contacts->getSources().isEmpty() || communications->getSources().isEmpty())
        return false;
    LOG_DEBUG() << "showMixedPopupMenu";
    const Vyx::Configuration::Config* configuration = m_ClientConfiguration;
    if (!configuration && m_Session)
        configuration = m_Session->getConfig();
    // The composite lives as long as its menu (the menu owns it).
    auto* mixed = new Vyx::Actions::MixedSourceComposite(configuration, contacts, communications);
    // The shared provider now points at the mixed composite; the next menu re-points it.
    Vyx::Actions::Provider* provider = prepareContactProvider(mixed);
    QMenu* menu = m_ActionsHelper->createPlainMenu(provider, ActionsHelper::MixedContext);
    mixed->setParent(menu);
    menu->setObjectName(QStringLiteral("mixedMenu"));
    QPointer<QMenu> guarded = menu;
    // When either part loses a source the menu closes. The guard turns a menu already gone into
    // null, which closeMenu ignores, and the menu as context ends the connections with it.
    for (Vyx::Actions::SourceComposite* part : {contacts, communications})
        CONNECT4(part, &Vyx::Actions::SourceComposite::sourceDestroyed, menu,
                 ([this, guarded] { closeMenu(guarded); }));
    open(menu, PlainMenu);
    return true;
}

void MenuHandler::addHistoryEntryActions(QMenu* menu, bool newComms, QAction* before)
{
    auto* selection = qobject_cast<Vyx::Actions::SourceComposite*>(m_ContactSource);
    const QList<Vyx::Models::TimelineEntry*> entries = selectedHistoryEntries();
    if (!selection || entries.isEmpty())
        return;
    // What the menu offers depends on the first selected entry alone: a voicemail with nothing
    // else selected gets its own commands, and a voicemail followed by other rows gets the three
    // batch commands.
    auto* first = qobject_cast<Vyx::Models::TimelineEntryVoiceMail*>(entries.constFirst());
    const bool voiceMail = first && first->type() == Vyx::Models::TimelineEntry::VoiceMail;
    if (voiceMail && entries.size() == 1) {
        addVoiceMailActions(menu, first, newComms, before);
    } else if (voiceMail) {
        auto* viewed = new QAction(tr("Mark Selected Viewed"), menu);
        auto* unread = new QAction(tr("Mark Selected New"), menu);
        auto* remove = new QAction(tr("Delete Selected"), menu);
        QList<QPointer<Vyx::Models::TimelineEntry>> guarded;
        for (Vyx::Models::TimelineEntry* entry : entries)
            guarded << entry;
        // The batch commands act on each selected entry still alive, whatever its kind; the menu
        // is the context, so the connections end with it.
        CONNECT4(viewed, &QAction::triggered, menu, [guarded] {
            for (const QPointer<Vyx::Models::TimelineEntry>& entry : guarded)
                if (entry)
                    emit entry->voiceMailRead();
        });
        CONNECT4(unread, &QAction::triggered, menu, [guarded] {
            for (const QPointer<Vyx::Models::TimelineEntry>& entry : guarded)
                if (entry)
                    emit entry->voiceMailUnRead();
        });
        CONNECT4(remove, &QAction::triggered, this, &MenuHandler::deleteVoiceMails);
        menu->insertActions(before, {viewed, unread, remove});
    }
    // Mark as Viewed is offered for new items, except in the batch voicemail case, which has Mark
    // Selected Viewed.
    if (newComms && !(voiceMail && entries.size() > 1)) {
        auto* viewed = new QAction(tr("Mark as Viewed"), menu);
        QList<QPointer<Vyx::Models::TimelineEntry>> guarded;
        for (Vyx::Models::TimelineEntry* entry : entries)
            guarded << entry;
        // Each kind is marked viewed in its own way; other kinds are left as they are.
        CONNECT4(viewed, &QAction::triggered, menu, [guarded] {
            for (const QPointer<Vyx::Models::TimelineEntry>& entry : guarded) {
                if (!entry)
                    continue;
                if (entry->type() == Vyx::Models::TimelineEntry::VoiceMail)
                    emit entry->voiceMailRead();
                else if (entry->type() == Vyx::Models::TimelineEntry::Chat)
                    emit entry->dismissUnreadMessages();
                else if (entry->type() == Vyx::Models::TimelineEntry::Call)
                    entry->resetMissedCalls();
            }
        });
        const QList<QAction*> now = menu->actions();
        if (voiceMail) {
            // Placed after a single voicemail's first command: with Play, Save As and Delete it
            // lands between Play and Save As. With fewer than two actions, value gives null and
            // the entry is appended.
            menu->insertAction(now.value(1), viewed);
        } else {
            // Otherwise it goes on top with a separator below it; on an empty menu both are
            // appended.
            QAction* at = now.value(0);
            menu->insertAction(at, viewed);
            menu->insertAction(at, separatorFor(menu));
        }
    }
    // A separator sets the history commands apart from the provider's actions, if before is still
    // in the menu.
    if (before && menu->actions().contains(before))
        menu->insertAction(before, separatorFor(menu));
}

void MenuHandler::addVoiceMailActions(QMenu* menu, Vyx::Models::TimelineEntryVoiceMail* entry, bool newComms,
                                      QAction* before)
{
    using Vyx::Models::TimelineEntryVoiceMail;
    QList<QAction*> entries;
    // A missing, empty or non-WAVE file is logged, but the menu is still built: Play and Save As
    // are disabled and the other commands stay.
    const QString problem = mediaFileProblem(entry);
    if (!problem.isEmpty())
        LOG_WARNING() << "History menu: the message " << entry->identifier()
                      << " can be neither played nor saved: " << problem;
    // One first command: Open for a fax, Pause while playing, otherwise Play, which is also
    // disabled while the media loads.
    if (entry->subType() == Vyx::Models::TimelineEntry::Fax) {
        entries << messageEntry(menu, tr("Open"), entry, [](Vyx::Models::TimelineEntry* e) {
            static_cast<TimelineEntryVoiceMail*>(e)->openFaxMessage();
        });
    } else if (entry->mediaState() == TimelineEntryVoiceMail::MediaPlaying) {
        entries << messageEntry(menu, tr("Pause"), entry, [](Vyx::Models::TimelineEntry* e) {
            static_cast<TimelineEntryVoiceMail*>(e)->pauseMedia();
        });
    } else {
        QAction* play = messageEntry(menu, tr("Play"), entry, [](Vyx::Models::TimelineEntry* e) {
            static_cast<TimelineEntryVoiceMail*>(e)->playMedia();
        });
        play->setEnabled(entry->mediaState() != TimelineEntryVoiceMail::MediaLoading && problem.isEmpty());
        entries << play;
    }
    // An item already new gets no Mark as New.
    if (!newComms)
        entries << messageEntry(menu, tr("Mark as New"), entry,
                                [](Vyx::Models::TimelineEntry* e) { emit e->voiceMailUnRead(); });
    // Queued: the chooser opens once the menu has gone (on the handler:
    // the menu is deleted before a queued call to it would run).
    QAction* save = messageEntry(
        menu, tr("Save As..."), entry,
        [this](Vyx::Models::TimelineEntry* e) { saveMessageAs(static_cast<TimelineEntryVoiceMail*>(e)); }, this,
        Qt::QueuedConnection);
    // A message not fetched yet has no path and so no problem: Save As stays enabled and fetches
    // it first.
    save->setEnabled(problem.isEmpty());
    entries << save;
    auto* remove = new QAction(tr("Delete"), menu);
    // Delete goes through deleteVoiceMails, like the batch Delete Selected.
    CONNECT4(remove, &QAction::triggered, this, &MenuHandler::deleteVoiceMails);
    entries << remove;
    menu->insertActions(before, entries);
}

void MenuHandler::saveMessageAs(Vyx::Models::TimelineEntryVoiceMail* entry)
{
    using Vyx::Models::TimelineEntryVoiceMail;
    // With the file at hand the chooser opens now; otherwise once the download has ended.
    if (!entry->mediaPath().isEmpty()) {
        chooseSaveTarget(entry);
        return;
    }
    // Not fetched yet: the chooser follows the download.
    auto* waiter = new QObject(this);
    QPointer<TimelineEntryVoiceMail> guarded = entry;
    CONNECT4(entry, &TimelineEntryVoiceMail::mediaStateChanged, waiter, ([this, guarded, waiter] {
                 // States while loading are ignored; the first other state ends the wait, whether
                 // the download gave a path or not.
                 if (!guarded || guarded->mediaState() == TimelineEntryVoiceMail::MediaLoading)
                     return;
                 // The waiter goes with this connection: copy what follows first.
                 const QPointer<TimelineEntryVoiceMail> entry = guarded;
                 MenuHandler* handler = this;
                 delete waiter;
                 if (entry->mediaPath().isEmpty())
                     LOG_WARNING() << "Save As: the message " << entry->identifier() << " could not be fetched";
                 else
                     handler->chooseSaveTarget(entry);
             }));
    CONNECT4(entry, &QObject::destroyed, waiter, [waiter] { waiter->deleteLater(); });
    // Started after the connections, so a state change reported during this call is not missed.
    entry->downloadMedia();
}

void MenuHandler::chooseSaveTarget(Vyx::Models::TimelineEntryVoiceMail* entry)
{
    // Checked again, now on the fetched file.
    const QString problem = mediaFileProblem(entry);
    if (!problem.isEmpty()) {
        LOG_WARNING() << "Save As: the message " << entry->identifier() << " cannot be saved: " << problem;
        return;
    }
    // One chooser at a time: an earlier one still open is deleted first.
    delete m_SaveDialog.data();
    const QString source = entry->mediaPath();
    // The suggested name is the stored file's name made plain, or message when nothing of it is
    // left.
    const QString name = safeFileName(QFileInfo(source).fileName(), QStringLiteral("message"));
    auto* dialog = new Dialogs::FileDialog(nullptr, Dialogs::FileDialog::SaveFile, name);
    dialog->setParent(this);
    m_SaveDialog = dialog;
    CONNECT4(dialog, &Dialogs::FileDialog::fileSelected, this, ([dialog, source](const QString& target) {
                 // The dialog is deleted once any answer comes, a chosen file or a cancel.
                 dialog->deleteLater();
                 if (target.isEmpty())
                     return;
                 // Saving onto the stored file itself would remove the source before the copy, so
                 // it is skipped.
                 if (QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
                     return;
                 // The chooser asked before replacing a file.
                 if (QFile::exists(target) && !QFile::remove(target)) {
                     LOG_WARNING() << "Save As: " << target << " cannot be replaced";
                     return;
                 }
                 // QFile::copy fails when the target exists, which is why the old file was removed
                 // first; a failed copy is only logged.
                 if (!QFile::copy(source, target))
                     LOG_WARNING() << "Save As: the message could not be copied to " << target;
             }));
    dialog->start();
}

void MenuHandler::showActiveCommsPopupMenu(bool moreButtonClicked)
{
    LOG_DEBUG() << "showActiveCommsPopupMenu";
    // From anywhere but the more button, a mixed selection gets the mixed menu.
    if (!moreButtonClicked && showMixedPopupMenu())
        return;
    resetAcceptedActions(true);
    Vyx::Actions::Provider* provider = providerFor(m_ActiveCommsSource);
    // The watcher's votes are withdrawn here and cast again at the next contact menu.
    unregisterSessionWatcher();
    int index = -1;
    // createMenu reports through index where the window's entries belong, or leaves -1.
    QMenu* menu = m_ActionsHelper->createMenu(provider, nullptr, ActionsHelper::ActiveCommsContext, &index);
    menu->setObjectName(QStringLiteral("activeCommsMenu"));
    auto* selection = qobject_cast<Vyx::Actions::SourceComposite*>(m_ActiveCommsSource);
    QList<Vyx::Controllers::CommunicationSession*> sessions
        = selection ? selection->getCommunicationSessions() : QList<Vyx::Controllers::CommunicationSession*>();
    // A view's selection may hold the parties of its communications: their
    // sessions then.
    Vyx::Controllers::CommsSessionController* controller = m_Session ? m_Session->commsSessionController() : nullptr;
    // When the selection names no sessions, each running session whose contact is among the
    // selected contacts is taken.
    if (sessions.isEmpty() && selection && controller) {
        const QList<Vyx::Contacts::IContact*> parties = selection->getContacts();
        for (Vyx::Controllers::CommunicationSession* running : controller->getSessions())
            if (running && parties.contains(qobject_cast<Vyx::Contacts::IContact*>(running->contactObject())))
                sessions << running;
    }
    const QList<Vyx::Actions::Source*> sources = selection ? selection->getSources() : QList<Vyx::Actions::Source*>();
    Vyx::Controllers::CommunicationSession* session = sessions.size() == 1 ? sessions.constFirst() : nullptr;
    // Window entries are only for a single session with at most one source; otherwise the menu
    // just closes when a source of the selection goes.
    const bool one = session && sources.size() <= 1;
    QPointer<QMenu> guarded = menu;
    if (one) {
        const QList<QAction*> windowEntries = commsWindowActionsForMenu(session, menu, moreButtonClicked);
        if (!windowEntries.isEmpty()) {
            // index -1, or one past the end, gives a null anchor and the entries are appended; a
            // separator precedes them only when there is an anchor.
            QAction* at = index >= 0 ? menu->actions().value(index) : nullptr;
            if (at)
                menu->insertAction(at, separatorFor(menu));
            menu->insertActions(at, windowEntries);
        }
        auto* actions = m_WindowManager ? qobject_cast<CommsActions*>(m_WindowManager->menuActions(session)) : nullptr;
        if (actions) {
            QAction* top = separatorFor(menu);
            // A separator goes on top, and the head entries go above it.
            menu->insertAction(menu->actions().value(0), top);
            QList<QAction*> head;
            // From the call area: End, then Hold and Mute while a call is active. From the more
            // button: the chat action, only while a chat is active. Actions the window lacks are
            // dropped.
            if (!moreButtonClicked) {
                head << actions->getAction(CommsActions::ActionEndCommunications);
                if (session->callActive())
                    head << actions->getAction(CommsActions::ActionHoldCall)
                         << actions->getAction(CommsActions::ActionMuteMic);
            } else if (session->chatActive()) {
                head << ActionsHelper::createActionById(Vyx::Actions::Action::Chat, provider, menu, true);
            }
            head.removeAll(nullptr);
            menu->insertActions(top, head);
            // Open Window closes the menu under its own separator.
            if (QAction* openWindow = actions->getAction(CommsActions::ActionOpenWindow)) {
                menu->addSeparator();
                menu->addAction(openWindow);
            }
        }
        // The menu closes with the session; the menu is the connection's context.
        CONNECT4(session, &QObject::destroyed, menu, ([this, guarded] { closeMenu(guarded); }));
    } else if (selection) {
        CONNECT4(selection, &Vyx::Actions::SourceComposite::sourceDestroyed, menu,
                 ([this, guarded] { closeMenu(guarded); }));
    }
    open(menu, ActiveCommsMenu);
}

QList<QAction*> MenuHandler::commsWindowActionsForMenu(Vyx::Controllers::CommunicationSession* session, QMenu* parent,
                                                       bool moreButtonClicked)
{
    // The list opens with a separator. Add Participants and Transfer come only from the more
    // button and only when configured; recording uses its sub-menu when there is one, else Start
    // and Stop.
    QList<QAction*> entries;
    auto* actions
        = m_WindowManager && session ? qobject_cast<CommsActions*>(m_WindowManager->menuActions(session)) : nullptr;
    if (!actions)
        return entries;
    entries << separatorFor(parent);
    entries << actions->getTransferConferenceActions(parent, session, -1, true);
    if (moreButtonClicked) {
        if (isSet(NewConference))
            entries << actions->getAction(CommsActions::ActionAddParticipants);
        if (isSet(NewTransfer))
            entries << actions->getAction(CommsActions::ActionTransferCall);
    }
    if (QAction* record = actions->getAction(CommsActions::ActionCallRecordSubmenu))
        entries << record;
    else
        entries << actions->getAction(CommsActions::ActionCallRecordStart)
                << actions->getAction(CommsActions::ActionCallRecordStop);
    // Park is left out only when the more button is used with the park button configured.
    if (!(moreButtonClicked && isSet(CallParkButton)))
        entries << actions->getAction(CommsActions::ActionCallPark);
    // Null actions are dropped here, so an action the window lacks never reaches the menu.
    entries.removeAll(nullptr);
    return entries;
}

void MenuHandler::showBlfContactMenu(QObject* contact)
{
    auto* typed = qobject_cast<Vyx::Contacts::IContact*>(contact);
    // Like the contact menu, in the team-telephony context; an object that is not a contact leaves
    // the provider without a source.
    Vyx::Actions::Provider* provider = prepareContactProvider(typed);
    auto* anchor = new QAction(this);
    QMenu* menu = m_ActionsHelper->createMenu(provider, anchor, ActionsHelper::TeamTelephonyContext, nullptr);
    if (!menu->actions().contains(anchor))
        menu->addAction(anchor);
    addGroupActions(provider, menu, anchor, ActionsHelper::TeamTelephonyContext);
    menu->removeAction(anchor);
    delete anchor;
    menu->setObjectName(QStringLiteral("blfContactMenu"));
    open(menu, PlainMenu);
}

void MenuHandler::popupGroupMenu(QObject* group)
{
    auto* typed = qobject_cast<Vyx::Contacts::IGroup*>(group);
    if (!typed) {
        LOG_WARNING() << "popupGroupMenu: no group";
        return;
    }
    // A group without a menu is logged and nothing opens.
    if (!isGroupMenuOffered(typed)) {
        LOG_INFO() << "popupGroupMenu: the group " << typed->getId() << " has no menu";
        return;
    }
    Vyx::Actions::Provider* provider = prepareContactProvider(group);
    // The provider's group menu is used when it has entries; otherwise it is freed and a new menu
    // holds the helper's commands for the group alone.
    QMenu* menu = provider ? m_ActionsHelper->createGroupMenu(provider) : nullptr;
    if (!menu || menu->actions().isEmpty()) {
        // Without the group as a source, its commands alone.
        delete menu;
        menu = new QMenu;
        menu->addActions(m_ActionsHelper->createGroupActions(typed, menu));
    }
    menu->setObjectName(QStringLiteral("groupMenu"));
    open(menu, PopupMenu);
}

bool MenuHandler::isGroupMenuOffered(const Vyx::Contacts::IGroup* group) const
{
    // Favorites always gets a menu and All Contacts never. Any other group only when it is the
    // object the contact list holds under its id: a search group with id 12 while the list has its
    // own group 12 gets none.
    if (!group)
        return false;
    const int id = group->getId();
    if (id == Vyx::Contacts::IGroup::FavoritesId)
        return true;
    if (id == Vyx::Contacts::IGroup::AllContactsId)
        return false;
    // The list's own group object: a search group or a group removed
    // meanwhile has none.
    Vyx::Contacts::Contacts* contacts = m_Session ? m_Session->contactsManager().data() : nullptr;
    const Vyx::Contacts::GroupPtr listed = contacts ? contacts->getGroup(id) : Vyx::Contacts::GroupPtr();
    return listed && listed.data() == group;
}

void MenuHandler::openSearchFieldMenu()
{
    Vyx::Actions::Provider* provider = prepareContactProvider(m_ContactSource);
    QMenu* menu = m_ActionsHelper->createMenu(provider, nullptr, ActionsHelper::SearchContext, nullptr);
    menu->setObjectName(QStringLiteral("searchFieldMenu"));
    // Provider entries come first, then the text field's commands, with a separator only when both
    // are present.
    if (m_TextFieldActionsHandler) {
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        menu->addActions(m_TextFieldActionsHandler->createContextMenuActions(menu, false));
    }
    open(menu, PlainMenu);
}

void MenuHandler::openTextFieldMenu()
{
    // Without a text field handler nothing opens and the menu shown before stays.
    if (!m_TextFieldActionsHandler) {
        LOG_WARNING() << "openTextFieldMenu: no text field handler";
        return;
    }
    resetAcceptedActions(false);
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("textFieldMenu"));
    menu->addActions(m_TextFieldActionsHandler->createContextMenuActions(menu, false));
    open(menu, PlainMenu);
}

bool MenuHandler::getButtonEnabled(int id)
{
    // The three button ids follow their configuration options; any other id is disabled.
    switch (id) {
    case CommsActions::ActionTransferCallNew: return isSet(NewTransfer);
    case CommsActions::ActionAddParticipantsNew: return isSet(NewConference);
    case CommsActions::ActionCallPark: return isSet(CallParkButton);
    default: return false;
    }
}

void MenuHandler::showExecutiveCallTransferMenu(QObject* session)
{
    auto* communication = qobject_cast<Vyx::Controllers::CommunicationSession*>(session);
    auto* actions = m_WindowManager && communication
                        ? qobject_cast<CommsActions*>(m_WindowManager->menuActions(communication))
                        : nullptr;
    // Without the session's window actions nothing opens; the menu shown before stays.
    if (!actions) {
        LOG_INFO() << "No transfer targets for the session " << static_cast<const void*>(session);
        return;
    }
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("executiveTransferMenu"));
    menu->addActions(
        actions->getTransferConferenceActions(menu, communication, CommsActions::ActionTransferCall, false));
    open(menu, PlainMenu);
}

void MenuHandler::showOptionsMenu()
{
    resetAcceptedActions(false);
    if (!m_MenuActionProvider) {
        LOG_ERROR() << "showOptionsMenu: no menu actions";
        return;
    }
    using Ids = Providers::MenuActionProvider;
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("optionsMenu"));
    // Parked-call retrieval first, then the sort sub-menu if it has entries, then the provider's
    // actions in fixed groups with separators between.
    m_MenuActionProvider->fillRetrieveParkedCallMenu(menu, nullptr);
    QMenu* sort = m_MenuActionProvider->fillSortContactsMenu(nullptr, menu);
    if (sort && !sort->actions().isEmpty()) {
        menu->addMenu(sort);
        menu->addSeparator();
    }
    // Ids the provider has no action for are skipped.
    auto addExisting = [this, menu](std::initializer_list<int> ids) {
        for (int id : ids)
            if (QAction* action = m_MenuActionProvider->getAction(id))
                menu->addAction(action);
    };
    addExisting({Ids::TestCall, Ids::CallSettings, Ids::Preferences, Ids::UpdatePassword, Ids::CallCenter,
                 Ids::UpdateEmergencyAddress});
    if (QAction* onTop = m_MenuActionProvider->getAction(Ids::AlwaysOnTop)) {
        menu->addSeparator();
        menu->addAction(onTop);
    }
    menu->addSeparator();
    addExisting({Ids::About, Ids::Help});
    menu->addSeparator();
    addExisting({Ids::SignOut, Ids::Exit});
    open(menu, OptionsMenu);
}

} // namespace Utils
