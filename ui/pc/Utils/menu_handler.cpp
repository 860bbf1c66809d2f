/*
 * Builds the main window's pop-up menus and keeps track of the one that is open. Each show method
 * builds a QMenu itself or gets one from the menu action provider, the chat room actions object or
 * the actions helper, then hands it to open(). open() closes the current menu, records the new
 * one, raises the visibility flag of its kind and emits openMenu for the view to show it. Action
 * menus all share one Vyx provider whose action source providerFor replaces on every call, so each
 * lookup must go through providerFor first. The group helpers at the end split the user's groups
 * into add and remove sub-menus by whether every selected contact is already a member.
 */
#include "Utils/menu_handler.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"

#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/actions_helper.h"
#include "Utils/communications_window_manager.h"
#include <Vyx/Controllers/CommunicationSession.h>
#include "Utils/presence_helper.h"

#include <Hyl/Core/Logging/Log.h>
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

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSet>

namespace Utils {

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
    // A missing session does not stop construction: the helper then gets null contacts and a null
    // controller.
    Vyx::Contacts::Contacts* contacts = session ? session->contactsManager().data() : nullptr;
    Vyx::Controllers::CommsSessionController* controller = session ? session->commsSessionController() : nullptr;
    // The helper sends the group commands to the factory; it is the
    // handler's own all the same.
    m_ActionsHelper = new ActionsHelper(contacts, controller, factory);
    // The helper is deleted later, once the handler is destroyed, so it is still alive while the
    // handler's destructor runs.
    CONNECT4(this, &QObject::destroyed, m_ActionsHelper, &QObject::deleteLater);
    if (factory) {
        // Without a factory m_Provider stays null and every providerFor call returns null. Every
        // action the provider triggers is re-emitted as commActionTriggered, whatever source it
        // was triggered for.
        m_Provider = factory->createActionsProvider(this, true);
        CONNECT4(m_Provider, &Vyx::Actions::Provider::actionTriggered, this,
                 ([this](Vyx::Actions::ActionData& data, Vyx::Actions::Source&) { emit commActionTriggered(data); }));
    }
}

MenuHandler::~MenuHandler()
{
    // Menus still held were never hidden after being opened as owned. QPointer reads null for any
    // menu already deleted elsewhere, and deleting null does nothing.
    for (const QPointer<QMenu>& menu : m_Owned)
        delete menu.data();
}

QObject* MenuHandler::textfieldActionsHandler() const
{
    return m_TextFieldActionsHandler;
}

void MenuHandler::setTextfieldActionsHandler(QObject* handler)
{
    // An object of another type casts to null, so passing it clears the handler and emits the
    // change if one was set.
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
    // The configuration given at construction wins, and the session's configuration is only the
    // fallback. Without either, every flag reads as unset.
    const Vyx::Configuration::Config* configuration = m_ClientConfiguration;
    if (!configuration && m_Session)
        configuration = m_Session->getConfig();
    return configuration && configuration->isSet(value);
}

void MenuHandler::setProviderActionChecked(int id, bool checked)
{
    QAction* action = m_MenuActionProvider ? m_MenuActionProvider->getAction(id) : nullptr;
    if (!action)
        return;
    // The action is made checkable first, so an action created as non-checkable can still show the
    // check. A missing provider or an unknown id is ignored.
    action->setCheckable(true);
    action->setChecked(checked);
}

Vyx::Actions::Provider* MenuHandler::providerFor(QObject* source)
{
    if (!m_Provider)
        return nullptr;
    // Sources that are neither an action Source nor an IContact clear the provider's source, so
    // later lookups see no source at all rather than the previous one.
    if (auto* actionSource = qobject_cast<Vyx::Actions::Source*>(source))
        m_Provider->setActionSource(actionSource);
    else if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(source))
        m_Provider->setActionSource(contact);
    else
        m_Provider->setActionSource(static_cast<Vyx::Actions::Source*>(nullptr));
    return m_Provider;
}

QAction* MenuHandler::addEntry(QMenu* menu, const QString& text, void (MenuHandler::*signal)())
{
    // The entry's triggered signal is forwarded to one of the handler's own parameterless signals.
    QAction* action = menu->addAction(text);
    CONNECT4(action, &QAction::triggered, this, signal);
    return action;
}

QAction* MenuHandler::addRoomAction(QMenu* menu)
{
    // Returns null when chat rooms or room creation are not configured. Otherwise the action
    // belongs to the menu given.
    if (!isSet(ChatRooms) || !isSet(ChatRoomCreation))
        return nullptr;
    auto* action = new QAction(tr("Add Room"), menu);
    Vyx::Actions::Provider* provider = providerFor(m_ContactSource);
    const Vyx::Actions::Action* chat = provider ? provider->getActionById(Vyx::Actions::Action::Chat) : nullptr;
    const Vyx::Sessions::SubSession* xmpp = m_Session ? m_Session->xmppSession() : nullptr;
    // This call also resets the shared provider's source to the contact source. The entry is
    // enabled only while the Chat action passes its enablers and the XMPP sub-session is
    // connected.
    action->setEnabled(chat && chat->isEnabledByEnablers() && xmpp && xmpp->isConnected());
    // The session is held by QPointer, so a trigger after the session is gone does nothing. An
    // empty contact list asks the controller for a chat with no participants.
    QPointer<Vyx::Sessions::SessionManagerBase> session = m_Session;
    CONNECT4(action, &QAction::triggered, this, [session] {
        Vyx::Controllers::CommsSessionController* controller = session ? session->commsSessionController() : nullptr;
        if (controller)
            controller->createChat(QList<Vyx::Contacts::ContactPtr>());
    });
    return action;
}

void MenuHandler::showAddMenu()
{
    auto* menu = new QMenu;
    QAction* addContact = addEntry(menu, tr("Add Contact"), &MenuHandler::addContactTriggered);
    QAction* addConference = menu->addAction(tr("Add Conference Contact"));
    // The factory opens the contact card of a new conference contact, once
    // it offers the card.
    static const char* const ContactCard = "showContactCard(bool,Vyx::Contacts::IContact*,bool)";
    QPointer<Providers::Factory> factory = m_Factory;
    // The slot is looked up by its exact normalized signature. A factory without it leaves the
    // entry disabled, and the by-name call in the lambda is then never reached through the menu.
    const bool cardOffered = factory && factory->metaObject()->indexOfMethod(ContactCard) >= 0;
    addConference->setEnabled(cardOffered);
    CONNECT4(addConference, &QAction::triggered, this, ([factory] {
                 if (factory)
                     QMetaObject::invokeMethod(factory, "showContactCard", Q_ARG(bool, true),
                                               Q_ARG(Vyx::Contacts::IContact*, nullptr), Q_ARG(bool, false));
             }));
    menu->addSeparator();
    QAction* addGroup = addEntry(menu, tr("Add Group"), &MenuHandler::addGroupTriggered);
    if (QAction* room = addRoomAction(menu)) {
        menu->addSeparator();
        menu->addAction(room);
    }
    // Called again after addRoomAction, so the provider's source is the contact source here as
    // well.
    Vyx::Actions::Provider* provider = providerFor(m_ContactSource);
    const Vyx::Actions::Action* core = provider ? provider->getActionById(Vyx::Actions::Action::AddContact) : nullptr;
    // Only a core Add Contact that its enablers refuse closes the entries:
    // where the service has no such action, adding stays the program's own.
    if (core && !core->isEnabledByEnablers()) {
        // Add Room is left as it is: it has its own enabling rule.
        for (QAction* action : {addContact, addConference, addGroup})
            action->setEnabled(false);
    }
    open(menu, AddMenu);
}

void MenuHandler::showHistoryMenu()
{
    auto* menu = new QMenu;
    if (isSet(ChatHistory))
        addEntry(menu, tr("Mark Chats as Viewed"), &MenuHandler::clearMissedChats);
    addEntry(menu, tr("Mark Calls as Viewed"), &MenuHandler::clearMissedCalls);
    if (isSet(VoiceMail))
        addEntry(menu, tr("Mark Voicemails as Viewed"), &MenuHandler::clearUnreadVoiceMails);
    // Mark All is added only when there are at least two entries. For example, with chat history
    // off and voice mail on, the menu holds Calls and Voicemails; both insertions go before Calls,
    // giving Mark All, a separator, Calls, Voicemails.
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
    // Closing first means that even the error path below dismisses whatever menu was open.
    closeCurrent();
    if (!m_MenuActionProvider) {
        LOG_ERROR() << "showContactsMenu: no menu actions";
        return;
    }
    open(m_MenuActionProvider->fillSortContactsMenu(nullptr, nullptr), PlainMenu);
}

void MenuHandler::showMyRoomMenu(bool forLeftPaneIcon)
{
    auto* menu = new QMenu;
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
        if (preferences && isSet(ClientCalls) && !isSet(MyRoomSettingsHidden) && !isSet(ConfigureMyRoomHidden)) {
            menu->addSeparator();
            QAction* configure = menu->addAction(tr("Configure My Room"));
            // Held by QPointer, so triggering after the preferences action is gone does nothing.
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
    // For the left pane icon, Add Room is offered even when My Room is off. The menu is opened
    // even when it has no entries.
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
    auto* menu = new QMenu;
    // The session's shared availability menu first (the helper keeps it; the
    // pop-up only shows it), then the photo entries.
    Utils::PresenceHelper* presenceHelper = m_Factory ? m_Factory->getPresenceHelper() : nullptr;
    if (showAvailabilityMenu && presenceHelper && presenceHelper->menu()) {
        menu->addMenu(presenceHelper->menu());
        menu->addSeparator();
    }
    QAction* change = addEntry(menu, tr("Change Profile Photo"), &MenuHandler::changeAvatarTriggered);
    QAction* clear = addEntry(menu, tr("Clear Profile Photo"), &MenuHandler::clearAvatarTriggered);
    Vyx::Contacts::Contacts* contacts = m_Session ? m_Session->contactsManager().data() : nullptr;
    const Vyx::Contacts::ContactPtr own = contacts ? contacts->ownContact() : Vyx::Contacts::ContactPtr();
    const Vyx::Presence::PresenceData* presence = own ? own->getPresence() : nullptr;
    // Photo entries are disabled only when the own contact's presence is known and offline. With
    // no session, contact or presence data they stay enabled.
    if (presence && !presence->online()) {
        change->setEnabled(false);
        clear->setEnabled(false);
    }
    open(menu, PlainMenu);
}

void MenuHandler::showChatRoomMenu(const QString& roomJid, const QString& roomName)
{
    QMenu* menu = nullptr;
    // The call is made by name and directly, so the returned menu is filled before the check. Any
    // failure logs and returns without calling open(), leaving the current menu open.
    if (!m_ChatRoomActions
        || !QMetaObject::invokeMethod(m_ChatRoomActions, "createMenu", Qt::DirectConnection, Q_RETURN_ARG(QMenu*, menu),
                                      Q_ARG(QString, roomJid), Q_ARG(QString, roomName))
        || !menu) {
        LOG_WARNING() << "No menu for the room " << roomJid;
        return;
    }
    open(menu, PlainMenu);
}

void MenuHandler::showExecutiveCallTransferMenu(QObject* session)
{
    // The transfer targets are the communications window's menu actions;
    // without them there is nothing to offer.
    LOG_INFO() << "No transfer targets for the session " << static_cast<const void*>(session);
}

void MenuHandler::showPopupMenu(bool forHistoryEntry, bool newComms)
{
    Q_UNUSED(newComms)
    Vyx::Actions::Provider* provider = providerFor(m_ContactSource);
    // newComms has no effect on the menu that is built.
    const int context = forHistoryEntry ? ActionsHelper::HistoryContext : ActionsHelper::ContactContext;
    // The group sub-menus go where the anchor stands; the anchor goes then.
    auto* anchor = new QAction(this);
    QMenu* menu = m_ActionsHelper->createMenu(provider, anchor, context, nullptr);
    // When createMenu did not place the anchor, it is appended, so the group entries end up last.
    if (!menu->actions().contains(anchor))
        menu->addAction(anchor);
    addGroupActions(provider, menu, anchor, context);
    // The anchor only marks the insertion point. It is removed and deleted before the menu is
    // shown.
    menu->removeAction(anchor);
    delete anchor;
    menu->setObjectName(forHistoryEntry ? QStringLiteral("historyEntryMenu") : QStringLiteral("contactMenu"));
    open(menu, PopupMenu);
}

void MenuHandler::showActiveCommsPopupMenu(bool moreButtonClicked)
{
    Q_UNUSED(moreButtonClicked)
    Vyx::Actions::Provider* provider = providerFor(m_ActiveCommsSource);
    // As ActiveCommsMenu, the menu drives the active-comms visibility flag rather than the pop-up
    // flag.
    open(m_ActionsHelper->createMenu(provider, nullptr, ActionsHelper::ActiveCommsContext, nullptr), ActiveCommsMenu);
}

void MenuHandler::showBlfContactMenu(QObject* contact)
{
    // The provider's source becomes the given contact, for example a team telephony contact.
    // open() ignores a null menu.
    Vyx::Actions::Provider* provider = providerFor(contact);
    QMenu* menu = m_ActionsHelper->createMenu(provider, nullptr, ActionsHelper::TeamTelephonyContext, nullptr);
    if (menu)
        menu->setObjectName(QStringLiteral("blfContactMenu"));
    open(menu, PlainMenu);
}

void MenuHandler::popupGroupMenu(QObject* group)
{
    // Objects that are not groups log a warning and open nothing.
    auto* typed = qobject_cast<Vyx::Contacts::IGroup*>(group);
    if (!typed) {
        LOG_WARNING() << "popupGroupMenu: no group";
        return;
    }
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("groupMenu"));
    menu->addActions(m_ActionsHelper->createGroupActions(typed, menu));
    open(menu, PopupMenu);
}

void MenuHandler::openSearchFieldMenu()
{
    // The search field uses the same text field menu.
    openTextFieldMenu();
}

void MenuHandler::openTextFieldMenu()
{
    if (!m_TextFieldActionsHandler) {
        LOG_WARNING() << "openTextFieldMenu: no text field handler";
        return;
    }
    auto* menu = new QMenu;
    menu->addActions(m_TextFieldActionsHandler->createContextMenuActions(menu, false));
    open(menu, PlainMenu);
}

Utils::CommunicationsWindowManager* MenuHandler::windowManager() const
{
    return m_WindowManager;
}

QObject* MenuHandler::getCommsWindowAction(QObject* session, int id)
{
    // Returns null when there is no window manager, when the object is not a communication
    // session, or when the manager's menu actions are not the communications window kind.
    const auto* communication = qobject_cast<const Vyx::Controllers::CommunicationSession*>(session);
    auto* actions
        = m_WindowManager && communication
              ? qobject_cast<Actions::CommunicationsWindowMenuActions*>(m_WindowManager->menuActions(communication))
              : nullptr;
    return actions ? actions->action(id) : nullptr;
}

bool MenuHandler::getButtonEnabled(int id)
{
    // Resets the shared provider to the contact source. Unlike the menu code, this checks
    // isEnabled rather than isEnabledByEnablers.
    Vyx::Actions::Provider* provider = providerFor(m_ContactSource);
    const Vyx::Actions::Action* action = provider ? provider->getActionById(id) : nullptr;
    return action && action->isEnabled();
}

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
    // Plain menus have no visibility flag to track.
    case PlainMenu: return;
    }
    // A signal is emitted only on a real change, so closing an already closed kind emits nothing.
    if (*flag == visible)
        return;
    *flag = visible;
    emit(this->*changed)();
}

void MenuHandler::closeCurrent()
{
    // m_Current is cleared before hiding, so the aboutToHide handler finds nothing to clear.
    // Emitting aboutToHide for a menu that was never shown runs the same cleanup: its flag drops,
    // and an owned menu is deleted.
    QMenu* menu = m_Current;
    if (!menu)
        return;
    m_Current = nullptr;
    // A shown menu tells its own end (aboutToHide); one never shown ends here.
    if (menu->isVisible())
        menu->hide();
    else
        emit menu->aboutToHide();
}

void MenuHandler::open(QMenu* menu, MenuKind kind, bool owned)
{
    // The previous menu is closed first, so its flag drops before the new one rises. A pop-up
    // replacing a pop-up therefore emits false and then true.
    closeCurrent();
    if (!menu)
        return;
    if (owned)
        m_Owned.append(menu);
    m_Current = menu;
    // The connection is made with the handler as context and the menu as sender, so it ends when
    // either one is destroyed.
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
    // The flag is raised before openMenu, so listeners to openMenu already see the menu as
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
    // An id of 0 counts as unsaved. contacts must be non-null, which every caller checks.
    return contact && !contact->isTemporary() && !contact->isSearchResult() && contact->getId() != 0
           && contacts->getContactEntry(contact);
}

bool isUserGroup(int id)
{
    // The all-contacts and favorites groups are not offered in the add and remove menus.
    return id != Vyx::Contacts::IGroup::AllContactsId && id != Vyx::Contacts::IGroup::FavoritesId;
}

// The user groups every one of the contacts is in.
QSet<int> commonGroups(Vyx::Contacts::Contacts* contacts, const QList<int>& ids)
{
    // Starts from the first contact's groups and intersects with each next contact's groups,
    // stopping once nothing is left. For example, contacts in {2, 5} and {5, 7} give {5}. An empty
    // id list gives an empty set.
    QSet<int> common;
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
    // The entry is the connection's context, so the connection ends when the entry is deleted. The
    // entry's data holds the group id.
    CONNECT4(contacts, &Vyx::Contacts::Contacts::groupRemoved, entry, ([entry](Vyx::Contacts::GroupPtr group) {
                 if (group && group->getId() == entry->data().toInt())
                     entry->setEnabled(false);
             }));
}

} // namespace

void MenuHandler::populateAddRemoveGroupMenus(Vyx::Contacts::Contacts* contacts, QObject* receiver,
                                              const QList<QObject*>& contactObjects, QMenu* addMenu, QMenu* removeMenu)
{
    // Objects that are not contacts are skipped. With no contacts left, or a read-only list, both
    // menus stay empty and are disabled.
    if (!contacts || !addMenu || !removeMenu)
        return;
    QList<int> ids;
    for (QObject* object : contactObjects) {
        if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object))
            ids << contact->getId();
    }
    const QSet<int> common = commonGroups(contacts, ids);
    if (!contacts->isReadOnly() && !ids.isEmpty()) {
        for (const Vyx::Contacts::GroupPtr& group : contacts->groups()) {
            if (!group || !isUserGroup(group->getId()))
                continue;
            // A group shared by all the contacts goes to the remove menu, and every other user
            // group goes to the add menu. For example, a contact in group 2 with user groups 2 and
            // 5 gets Remove 2 and Add 5.
            const bool in = common.contains(group->getId());
            // The name is the user's or another client's text: shown as it is.
            QAction* entry = (in ? removeMenu : addMenu)->addAction(QString(group->getName()).replace('&', "&&"));
            entry->setData(group->getId());
            // The receiver reads the group id from the entry's data and the contact ids from this
            // property.
            entry->setProperty("CONTACT_ID", QVariant::fromValue(ids));
            // By name: the receiver (the session factory, a layer above
            // this one's callers) takes the action as the sender.
            if (in)
                connect(entry, SIGNAL(triggered()), receiver, SLOT(removeFromGroupTriggered()));
            else
                connect(entry, SIGNAL(triggered()), receiver, SLOT(addToGroupTriggered()));
            disableWhenRemoved(contacts, entry);
        }
    }
    addMenu->setEnabled(!addMenu->actions().isEmpty());
    removeMenu->setEnabled(!removeMenu->actions().isEmpty());
}

void MenuHandler::addGroupActions(Vyx::Actions::Provider* provider, QMenu* menu, QAction* anchor, int context)
{
    Vyx::Contacts::Contacts* contacts = m_Session ? m_Session->contactsManager().data() : nullptr;
    auto* selection = provider ? qobject_cast<Vyx::Actions::SourceComposite*>(provider->getActionSource()) : nullptr;
    // Group entries are added only for a composite contact selection from the shared provider.
    if (!contacts || !menu || !selection || selection->getSourceType() != Vyx::Actions::Source::ContactComposite)
        return;
    const QList<Vyx::Contacts::IContact*> selected = selection->getContacts();
    if (selected.isEmpty())
        return;
    QList<QAction*> entries;
    if (selected.size() == 1) {
        // An unsaved single contact gets no group entries at all.
        if (!isSaved(contacts, selected.first()))
            return;
        auto* add = new QMenu(tr("Add to Group"), menu);
        add->setObjectName(QStringLiteral("addToGroupMenu"));
        auto* remove = new QMenu(tr("Remove from Group"), menu);
        remove->setObjectName(QStringLiteral("removeFromGroupMenu"));
        // The factory is the receiver for a single contact's entries, rather than the handler's
        // own slots.
        populateAddRemoveGroupMenus(contacts, m_Factory, {selected.first()}, add, remove);
        entries << add->menuAction() << remove->menuAction();
    } else {
        QList<int> ids;
        for (Vyx::Contacts::IContact* contact : selected) {
            // A single unsaved contact in the selection removes every group entry, including
            // Delete Contacts.
            if (!isSaved(contacts, contact))
                return;
            ids << contact->getId();
        }
        bool anyGroup = false;
        for (const Vyx::Contacts::GroupPtr& group : contacts->groups())
            anyGroup = anyGroup || (group && isUserGroup(group->getId()));
        // Without any user group nothing is added, not even Delete Contacts.
        if (!anyGroup)
            return;
        // A read-only list skips the group sub-menus but keeps the separator and a disabled Delete
        // Contacts.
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
                QAction* entry = (in ? remove : add)->addAction(QString(group->getName()).replace('&', "&&"));
                entry->setData(group->getId());
                // For several contacts, the handler's own slots turn the entry's group id into a
                // signal. These entries carry no CONTACT_ID property.
                CONNECT4(entry, &QAction::triggered, this,
                         in ? &MenuHandler::removeContactsFromGroupTriggered
                            : &MenuHandler::addContactsToGroupTriggered);
                disableWhenRemoved(contacts, entry);
            }
            add->menuAction()->setEnabled(!add->actions().isEmpty());
            remove->menuAction()->setEnabled(!remove->actions().isEmpty());
            entries << add->menuAction() << remove->menuAction();
        }
        auto* separator = new QAction(menu);
        separator->setSeparator(true);
        entries << separator;
        // Deleting contacts is not offered from a history entry.
        if (context != ActionsHelper::HistoryContext) {
            auto* remove = new QAction(tr("Delete Contacts"), menu);
            remove->setEnabled(!contacts->isReadOnly());
            CONNECT4(remove, &QAction::triggered, this, &MenuHandler::removeContactsTriggered);
            entries << remove;
        }
    }
    // Entries keep their order, each inserted just before the anchor.
    for (QAction* entry : entries)
        menu->insertAction(anchor, entry);
}

void MenuHandler::addContactsToGroupTriggered()
{
    // When not called through a QAction, nothing is emitted. The action's data holds the group id
    // set when the entry was built.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    emit addContactsToGroup(action->data().toInt());
}

void MenuHandler::removeContactsFromGroupTriggered()
{
    // Same as for adding: the group id comes from the triggering entry's data.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    emit removeContactsFromGroup(action->data().toInt());
}

} // namespace Utils
