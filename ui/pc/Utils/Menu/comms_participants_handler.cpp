#include "Utils/Menu/comms_participants_handler.h"

#include "Utils/Actions/participant_menu_actions.h"
#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/menu_bar_layout_filter.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Data/CommsSessionParticipant.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QMenu>
#include <QVector>

namespace Utils {

using MenuBar::MenuId;
using Vyx::Data::CommsSessionParticipant;

CommsParticipantsHandler::CommsParticipantsHandler(QMenu* menu, QAbstractItemModel* participants,
                                                   const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts,
                                                   Vyx::Controllers::CommunicationSession* session,
                                                   const ActionsSource& actions, const ProfileServices& profile,
                                                   const Vyx::Configuration::Config* configuration, QObject* parent)
    : SectionHandler(menu, parent)
    , m_Contacts(contacts)
    , m_ContactsAlive(m_Contacts.data())
    , m_Session(session)
    , m_ActionsSource(actions)
    , m_Profile(profile)
    , m_Layout(MenuId::ECommsParticipant, true)
    , m_PlainItem(MenuBar::ItemType::EMenu, MenuId::ECommsParticipant, true)
{
    if (m_Layout.getSubItems().count() == 1) {
        if (configuration)
            MenuBarLayoutFilter::filter(configuration, m_Layout);
        m_LayoutValid = m_Layout.getSubItems().count() == 1
                        && m_Layout.getSubItems().first().getType() == MenuBar::ItemType::EMenu;
    }
    if (m_LayoutValid) {
        // A participant who is no contact has no Profile: its menu and the
        // separator before it are left out.
        m_PlainItem = m_Layout.getSubItems().first();
        QList<MenuBarLayoutItem>& items = m_PlainItem.getSubItems();
        for (int i = items.size() - 1; i >= 0; --i) {
            if (items.at(i).getType() == MenuBar::ItemType::EMenu && items.at(i).getId() == MenuId::EProfile) {
                items.removeAt(i);
                if (i > 0 && items.at(i - 1).getType() == MenuBar::ItemType::ESeparator)
                    items.removeAt(i - 1);
                break;
            }
        }
    } else {
        LOG_ERROR() << "layout.getSubItems().count() == 1"
                    << " failed";
    }
    if (session) {
        m_Group = session->isGroup();
        CONNECT4(session, &Vyx::Controllers::CommunicationSession::stateChanged, this,
                 &CommsParticipantsHandler::onSessionStateChanged);
    } else {
        LOG_ERROR() << "m_Session"
                    << " failed";
    }
    if (menu)
        CONNECT4(menu, &QObject::destroyed, this, &CommsParticipantsHandler::onMenuDestroyed);
    setParticipants(participants);
}

CommsParticipantsHandler::~CommsParticipantsHandler()
{
    // The sub-menus go with their top-level menus; the stores with their
    // participants, or from the event loop now.
    // The sub-menus that stay (those of further top-level menus) follow
    // their entries alone from now: this handler's votes are taken back.
    for (const Entry& entry : qAsConst(m_Entries))
        for (const QPointer<QMenu>& sub : entry.menus)
            if (AggregationEnabler* aggregator = sub ? MenuActionStore::findAggregator(sub) : nullptr)
                aggregator->forgetVoter(this);
    const QList<QPointer<MenuActionStore>> stores = m_Stores;
    m_Stores.clear();
    m_Entries.clear();
    for (const QPointer<MenuActionStore>& store : stores) {
        if (!store)
            continue;
        disconnect(store, nullptr, this, nullptr);
        store->deleteLater();
    }
}

void CommsParticipantsHandler::setParticipants(QAbstractItemModel* participants)
{
    if (m_Participants == participants && participants)
        return;
    if (m_Participants)
        disconnect(m_Participants, nullptr, this, nullptr);
    m_Participants = participants;
    if (participants) {
        using Model = QAbstractItemModel;
        CONNECT4(participants, &Model::rowsInserted, this, &CommsParticipantsHandler::onRowsInserted);
        CONNECT4(participants, &Model::rowsAboutToBeRemoved, this, &CommsParticipantsHandler::onRowsAboutToBeRemoved);
        CONNECT4(participants, &Model::modelReset, this, &CommsParticipantsHandler::onModelReset);
        CONNECT4(participants, &Model::layoutChanged, this, &CommsParticipantsHandler::onModelReset);
    }
    onModelReset();
}

QList<QMenu*> CommsParticipantsHandler::subMenus(const QMenu* menu) const
{
    QList<QMenu*> out;
    if (!menu)
        return out;
    for (QAction* action : menu->actions()) {
        QMenu* sub = action->menu();
        if (sub && sub->parent() == menu && qobject_cast<ParticipantSubMenu*>(sub))
            out << sub;
    }
    return out;
}

QList<MenuActionStore*> CommsParticipantsHandler::stores() const
{
    QList<MenuActionStore*> out;
    for (const QPointer<MenuActionStore>& store : m_Stores)
        if (store)
            out << store.data();
    return out;
}

QList<QMenu*> CommsParticipantsHandler::topLevelMenus() const
{
    QList<QMenu*> menus;
    if (firstMenu())
        menus << firstMenu();
    menus << furtherMenus();
    return menus;
}

bool CommsParticipantsHandler::isGroup() const
{
    return m_Session && m_Session->isGroup();
}

void CommsParticipantsHandler::showInMenu(QMenu* menu)
{
    CONNECT4(menu, &QObject::destroyed, this, &CommsParticipantsHandler::onMenuDestroyed);
    // A copy: a participant deleted while its sub-menu is built takes its
    // store out of the list.
    const QList<QPointer<MenuActionStore>> stores = m_Stores;
    for (const QPointer<MenuActionStore>& store : stores) {
        if (!menu)
            return;
        if (store)
            addToMenu(menu, store);
    }
}

CommsSessionParticipant* CommsParticipantsHandler::participantAt(int row) const
{
    if (!m_Participants)
        return nullptr;
    QObject* object = m_Participants->data(m_Participants->index(row, 0), ParticipantRole).value<QObject*>();
    auto* participant = qobject_cast<CommsSessionParticipant*>(object);
    if (!participant)
        LOG_ERROR() << "participant"
                    << " failed. Continuing/breaking with failed assertion";
    return participant;
}

Vyx::Contacts::IContact* CommsParticipantsHandler::contactOf(const CommsSessionParticipant* participant) const
{
    // The participants' list keeps each one's contact; a list without a
    // contacts manager of its own is read by the same rule here.
    if (!participant || m_Contacts.isNull() || !m_ContactsAlive)
        return nullptr;
    if (Vyx::Contacts::IContact* contact = participant->contact())
        return contact;
    return Vyx::Data::CommsSessionParticipants::contactFor(m_Contacts.data(), participant);
}

void CommsParticipantsHandler::onRowsInserted(const QModelIndex& parent, int start, int end)
{
    if (parent.isValid() || !m_Participants)
        return;
    for (int row = start; row <= end; ++row) {
        // A participant deleted inside one of the signals below may take the
        // model (the window's list) with it.
        if (!m_Participants)
            return;
        CommsSessionParticipant* participant = participantAt(row);
        if (!participant)
            continue;
        addParticipant(participant, row);
    }
}

void CommsParticipantsHandler::addParticipant(CommsSessionParticipant* participant, int row)
{
    Vyx::Contacts::IContact* contact = contactOf(participant);
    // The user's own entry has no menu of its own here.
    if (contact && (contact->getId() == 0 || (!m_Contacts.isNull() && m_Contacts->ownContact().data() == contact)))
        return;
    if (!m_LayoutValid)
        return;
    Actions::ParticipantMenuActions* actions = m_ActionsSource ? m_ActionsSource() : nullptr;
    auto* store = new MenuActionStore(participant);
    store->setObjectName(QStringLiteral("participantStore"));
    store->setParticipantServices(m_Session, actions);
    Entry entry;
    entry.store = store;
    entry.participant = participant;
    entry.contact = contact;
    // The Profile entries act on the participant's contact.
    if (contact && m_Profile.bind)
        entry.profile = m_Profile.bind(store, contact, m_Layout);
    CONNECT4(store, &QObject::destroyed, this, &CommsParticipantsHandler::onStoreDestroyed);
    {
        // The sub-menus' titles follow the participant's contact and its name.
        // The store is the participant's and may outlive this handler.
        QPointer<MenuActionStore> guarded(store);
        QPointer<CommsParticipantsHandler> self(this);
        const auto retitle = [this, self, guarded] {
            if (!guarded || !self)
                return;
            const Entry entry = m_Entries.value(guarded.data());
            for (const QPointer<QMenu>& sub : entry.menus)
                if (sub)
                    setTitle(sub, entry);
        };
        if (contact)
            CONNECT4(contact, &Vyx::Contacts::IContact::nameChanged, store, retitle);
        QPointer<CommsSessionParticipant> party(participant);
        CONNECT4(participant, &CommsSessionParticipant::contactChanged, store, ([this, self, party, guarded, retitle] {
                     if (!party || !guarded || !self)
                         return;
                     if (Vyx::Contacts::IContact* now = contactOf(party))
                         CONNECT4(now, &Vyx::Contacts::IContact::nameChanged, guarded.data(), retitle);
                     retitle();
                 }));
    }
    m_Entries.insert(store, entry);
    if (row >= 0 && row < m_Stores.size())
        m_Stores.insert(row, store);
    else
        m_Stores.append(store);
    const QList<QMenu*> menus = topLevelMenus();
    QPointer<MenuActionStore> guarded(store);
    bool contactKnown = true;
    for (QMenu* menu : menus) {
        if (!guarded)
            return;
        // The contact was read above; a further menu reads it again, since
        // the signals of the first may have changed it.
        addToMenu(menu, guarded, contactKnown);
        contactKnown = false;
    }
}

void CommsParticipantsHandler::setTitle(QMenu* subMenu, const Entry& entry) const
{
    setTitle(subMenu, entry, entry.participant ? contactOf(entry.participant) : entry.contact.data());
}

void CommsParticipantsHandler::setTitle(QMenu* subMenu, const Entry& entry,
                                        const Vyx::Contacts::IContact* contact) const
{
    // The name the participants pane shows: its contact's, else its own.
    QString name = contact ? contact->getDisplayName() : QString();
    if (name.trimmed().isEmpty() && entry.participant)
        name = entry.participant->name();
    // The fallback name: the address the participant is reached at.
    if (name.trimmed().isEmpty() && contact)
        name = contact->getPrimaryText();
    if (name.trimmed().isEmpty() && entry.participant)
        name = entry.participant->address();
    subMenu->setTitle(menuTitle(name));
}

void CommsParticipantsHandler::addToMenu(QMenu* menu, MenuActionStore* store, bool contactKnown)
{
    CHECK_RETURN(menu);
    CHECK_RETURN(store);
    CHECK_RETURN(m_LayoutValid);
    QPointer<MenuActionStore> guarded(store);
    auto it = m_Entries.find(store);
    CHECK_RETURN(it != m_Entries.end());
    QPointer<QMenu> sub = new ParticipantSubMenu(menu);
    sub->setObjectName(QStringLiteral("participantBarMenu"));
    it->menus.append(sub);
    m_MenuStores.insert(sub, store);
    if (contactKnown)
        setTitle(sub, *it, it->contact.data());
    else
        setTitle(sub, *it);
    CONNECT4(sub.data(), &QMenu::aboutToShow, this, &CommsParticipantsHandler::onMenuAboutToShow);
    CONNECT4(sub.data(), &QMenu::aboutToHide, this, &CommsParticipantsHandler::onMenuAboutToHide);
    CONNECT4(sub.data(), &QObject::destroyed, this, &CommsParticipantsHandler::onMenuDestroyed);
    // The entries: enabled while any of them is.
    const bool contact = it->contact;
    store->populateMenu(sub, contact ? m_Layout.getSubItems().first() : m_PlainItem, MenuBar::Appearance::EEnabled);
    if (!sub)
        return;
    menu->addMenu(sub);
    if (!guarded) {
        // The participant went while its entries were placed.
        removeMenu(sub);
        return;
    }
    // Shown while the session is a group session.
    if (AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(sub))
        aggregator->setVisibleUnwatched(m_Group, this);
    else
        LOG_ERROR() << "aggregator"
                    << " failed";
    const Entry entry = m_Entries.value(store);
    if (entry.profile && m_Profile.rebind) {
        // The first sub-menu holds the entries themselves; a further one
        // mirrors them and needs its group menus filled.
        m_Profile.rebind(entry.profile, entry.menus.size() > 1);
    }
    if (guarded && sub)
        emit participantMenuAdded(menu, sub);
}

void CommsParticipantsHandler::onRowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    if (parent.isValid() || !m_Participants)
        return;
    QList<MenuActionStore*> leaving;
    for (int row = start; row <= end; ++row) {
        QObject* object = m_Participants->data(m_Participants->index(row, 0), ParticipantRole).value<QObject*>();
        if (!object)
            continue;
        for (QObject* child : object->children()) {
            auto* store = qobject_cast<MenuActionStore*>(child);
            if (store && m_Entries.contains(store))
                leaving << store;
        }
    }
    for (MenuActionStore* store : leaving)
        detachStore(store);
}

void CommsParticipantsHandler::onModelReset()
{
    // The rows read anew: a participant still there keeps its store and
    // sub-menus (put in the new order); the stores of those who are gone
    // are forgotten at once and go from the event loop; new ones are made.
    QHash<const QObject*, MenuActionStore*> kept;
    for (const QPointer<MenuActionStore>& store : qAsConst(m_Stores)) {
        if (!store)
            continue;
        const auto entry = m_Entries.constFind(store.data());
        if (entry != m_Entries.constEnd() && entry->participant)
            kept.insert(entry->participant.data(), store.data());
    }
    QVector<QPointer<CommsSessionParticipant>> rows;
    const int count = m_Participants ? m_Participants->rowCount() : 0;
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows.append(participantAt(row));
    QList<QPointer<MenuActionStore>> order;
    for (const QPointer<CommsSessionParticipant>& participant : qAsConst(rows))
        if (MenuActionStore* store = participant ? kept.take(participant.data()) : nullptr)
            order << store;
    for (MenuActionStore* gone : kept)
        detachStore(gone);
    const bool reordered = order != m_Stores;
    m_Stores = order;
    m_Group = isGroup();
    if (reordered)
        reorderSubMenus();
    QPointer<QAbstractItemModel> model(m_Participants);
    for (int row = 0; row < rows.size(); ++row) {
        CommsSessionParticipant* participant = rows.at(row).data();
        // A participant deleted inside one of the signals of the rows before.
        if (!model || !participant)
            continue;
        bool known = false;
        for (QObject* child : participant->children())
            known = known || (qobject_cast<MenuActionStore*>(child) && m_Entries.contains(child));
        if (!known)
            addParticipant(participant, row);
    }
    // Visibility may have changed while the list was away.
    for (const Entry& entry : qAsConst(m_Entries))
        for (const QPointer<QMenu>& sub : entry.menus)
            if (sub)
                if (AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(sub))
                    aggregator->setVisibleUnwatched(m_Group, this);
}

void CommsParticipantsHandler::reorderSubMenus()
{
    for (QMenu* top : topLevelMenus()) {
        QList<QAction*> entries;
        for (const QPointer<MenuActionStore>& store : qAsConst(m_Stores)) {
            for (const QPointer<QMenu>& sub : m_Entries.value(store.data()).menus)
                if (sub && sub->parent() == top)
                    entries << sub->menuAction();
        }
        for (QAction* entry : entries)
            top->removeAction(entry);
        top->addActions(entries);
    }
}

void CommsParticipantsHandler::detachStore(MenuActionStore* store)
{
    if (!store)
        return;
    disconnect(store, nullptr, this, nullptr);
    m_Stores.removeAll(store);
    const Entry entry = m_Entries.take(store);
    if (entry.contact)
        disconnect(entry.contact, nullptr, store, nullptr);
    retireSubMenus(entry);
    store->deleteLater();
}

void CommsParticipantsHandler::onStoreDestroyed(QObject* storeObject)
{
    QObject* store = storeObject ? storeObject : sender();
    if (!store) {
        LOG_ERROR() << "store"
                    << " failed";
        return;
    }
    // Its participant was deleted (the store with it): the entry is
    // forgotten. The list's pointer to it reads null by now.
    if (m_Stores.removeAll(QPointer<MenuActionStore>()) < 1)
        LOG_ERROR() << "m_Stores.removeAll( store ) == 1"
                    << " failed";
    const Entry entry = m_Entries.take(store);
    retireSubMenus(entry);
}

void CommsParticipantsHandler::retireSubMenus(const Entry& entry)
{
    for (const QPointer<QMenu>& sub : entry.menus) {
        if (!sub)
            continue;
        m_MenuStores.remove(sub);
        // Its entries go with the store, and nothing may enable it again: a
        // shown sub-menu stays, disabled, until it hides.
        if (AggregationEnabler* aggregator = MenuActionStore::findAggregator(sub)) {
            aggregator->disconnect();
            aggregator->setObjectAggregator(false);
            aggregator->deleteLater();
        }
        sub->menuAction()->setEnabled(false);
        // Its entries, not the menu itself: a disabled pop-up would take no
        // key, and Escape must still close it.
        for (QAction* entry : sub->actions())
            entry->setEnabled(false);
        if (m_OpenMenus.contains(sub))
            m_Orphans.insert(sub);
        else
            removeMenu(sub);
    }
}

void CommsParticipantsHandler::removeMenu(QMenu* menu)
{
    CHECK_RETURN(menu);
    m_Orphans.remove(menu);
    m_OpenMenus.remove(menu);
    // Out of the menu that shows it at once; deleted from the event loop,
    // since this may run inside one of its own signals.
    if (auto* holder = qobject_cast<QMenu*>(menu->parent()))
        holder->removeAction(menu->menuAction());
    menu->menuAction()->setVisible(false);
    menu->deleteLater();
}

void CommsParticipantsHandler::onMenuAboutToShow()
{
    if (auto* menu = qobject_cast<QMenu*>(sender()))
        m_OpenMenus.insert(menu);
}

void CommsParticipantsHandler::onMenuAboutToHide()
{
    auto* menu = qobject_cast<QMenu*>(sender());
    CHECK_RETURN(menu);
    if (!m_OpenMenus.remove(menu))
        LOG_ERROR() << "m_OpenMenus.remove( menu )"
                    << " failed";
    // Its participant went while it was shown.
    if (m_Orphans.contains(menu))
        removeMenu(menu);
}

void CommsParticipantsHandler::onMenuDestroyed(QObject* menu)
{
    const auto* gone = static_cast<const QMenu*>(menu);
    m_OpenMenus.remove(gone);
    m_Orphans.remove(gone);
    const QObject* store = m_MenuStores.take(menu);
    auto it = store ? m_Entries.find(store) : m_Entries.end();
    if (it == m_Entries.end())
        return;
    // Its QPointer reads null by now.
    it->menus.removeAll(QPointer<QMenu>());
}

void CommsParticipantsHandler::onSessionStateChanged()
{
    const bool group = isGroup();
    if (group == m_Group)
        return;
    m_Group = group;
    for (const Entry& entry : qAsConst(m_Entries)) {
        for (const QPointer<QMenu>& sub : entry.menus) {
            if (!sub)
                continue;
            if (AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(sub))
                aggregator->setVisibleUnwatched(group, this);
        }
    }
}

} // namespace Utils
