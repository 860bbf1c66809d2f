/*
 * Keeps a menu's sub-menus in step with the contacts manager's groups. Each group except the
 * all-contacts and favourites ones gets a sub-menu whose title follows the group's "name" property
 * and whose commands come from the actions helper. m_Groups holds the menu order, and
 * m_GroupActions maps each group's address to its guarded group and entry; forgetDeletedGroups
 * drops destroyed groups before look-ups. Adding, a q-value change and removal all lead to
 * onGroupQChanged, which takes the entry out, rebuilds its commands and reinserts it before the
 * first group with a larger q value. The groups beside a new or removed entry are then placed and
 * rebuilt again.
 */
#include "Utils/Menu/groups_handler.h"

#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/actions_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Utils/PropertyNotifier.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

namespace Utils {

using Vyx::Contacts::GroupPtr;
using Vyx::Contacts::IGroup;

namespace {

// A group's name as its sub-menu's title: plain text, cut, "&" shown as
// such; a group without a name still gets a title to pick it by.
QString groupTitle(const QString& name)
{
    // menuTitle does the cutting and the "&" escaping. Trimming only decides emptiness, so a name
    // of spaces reads as the translated "Unnamed Group", while other names keep their own spacing.
    const QString title = SectionHandler::menuTitle(name);
    return title.trimmed().isEmpty() ? QCoreApplication::translate("Utils::GroupsHandler", "Unnamed Group") : title;
}

} // namespace

// With a null menu or contacts manager the handler logs and stays inert: it has no helper, no
// connections and no entries.
GroupsHandler::GroupsHandler(QMenu* menu, Vyx::Contacts::Contacts* contactsManager, QObject* factory, QObject* parent)
    : SectionHandler(menu, parent)
    , m_Menu(menu)
    , m_ContactsManager(contactsManager)
{
    LOG_DEBUG() << "handler: " << static_cast<const void*>(this);
    if (!m_Menu) {
        LOG_ERROR() << "m_Menu"
                    << " failed. Returning from failed assertion";
        return;
    }
    if (!contactsManager) {
        LOG_ERROR() << "cm"
                    << " failed. Returning from failed assertion";
        return;
    }
    m_ActionsHelper = new ActionsHelper(contactsManager, factory);
    CONNECT4(contactsManager, &Vyx::Contacts::Contacts::groupAdded, this, &GroupsHandler::onGroupAdded);
    CONNECT4(contactsManager, &Vyx::Contacts::Contacts::groupRemoved, this, &GroupsHandler::onGroupRemoved);
    // The menu bar is built as the session opens, before the user's groups
    // arrive all at once (without groupAdded for each).
    CONNECT4(contactsManager, &Vyx::Contacts::Contacts::groupsReceived, this, &GroupsHandler::addMissingGroups);
    // Groups already held are shown now; onGroupAdded skips the built-in groups and duplicates.
    for (const GroupPtr& group : contactsManager->groups())
        onGroupAdded(group);
}

GroupsHandler::~GroupsHandler()
{
    LOG_DEBUG() << "handler: " << static_cast<const void*>(this);
    // The guarded pointer reads null if the helper was already destroyed, for instance with its
    // factory, and deleting null does nothing.
    delete m_ActionsHelper.data();
    m_Groups.clear();
    m_GroupActions.clear();
}

QList<IGroup*> GroupsHandler::groups() const
{
    QList<IGroup*> list;
    for (const QPointer<IGroup>& group : m_Groups) {
        if (group)
            list << group;
    }
    return list;
}

// The hash key is a bare address that a later object may reuse, so an entry counts only while its
// guarded group lives and is that same object.
QAction* GroupsHandler::groupAction(const IGroup* group) const
{
    const auto it = m_GroupActions.constFind(group);
    if (it == m_GroupActions.cend() || !it->group || it->group != group)
        return nullptr;
    return it->action;
}

IGroup* GroupsHandler::groupOf(const QAction* action) const
{
    if (!action)
        return nullptr;
    for (const Entry& entry : m_GroupActions) {
        if (entry.action == action)
            return entry.group;
    }
    return nullptr;
}

// removeAll with an empty QPointer takes every destroyed group out of the order list; the loop
// does the same for the hash.
void GroupsHandler::forgetDeletedGroups()
{
    m_Groups.removeAll(QPointer<IGroup>());
    for (auto it = m_GroupActions.begin(); it != m_GroupActions.end();) {
        if (!it->group)
            it = m_GroupActions.erase(it);
        else
            ++it;
    }
}

void GroupsHandler::onGroupAdded(GroupPtr group)
{
    if (!group) {
        LOG_ERROR() << "gPtr"
                    << " failed. Returning from failed assertion";
        return;
    }
    CHECK_RETURN(m_Menu);
    // The built-in groups (all contacts, favourites) have no sub-menu.
    if (group->getId() == IGroup::AllContactsId || group->getId() == IGroup::FavoritesId)
        return;
    // Stale entries go first, so a new group at a destroyed group's address is not taken for a
    // duplicate.
    forgetDeletedGroups();
    if (groupAction(group.data())) {
        LOG_WARNING() << "added twice ( " << static_cast<const void*>(group.data()) << " ); ignored";
        return;
    }
    // The connection is queued, so the reorder runs from the event loop, after the group's change
    // is complete.
    CONNECT5(group.data(), &IGroup::qValueChanged, this, qOverload<>(&GroupsHandler::onGroupQChanged),
             Qt::QueuedConnection);

    // The sub-menu is a child of the menu and the name watcher a child of the sub-menu. The
    // retitling lambda checks the guarded watcher before it reads it.
    auto* sub = new QMenu(m_Menu);
    auto* name = new Vyx::Utils::PropertyNotifier(group.data(), "name", QMetaType::QString, sub);
    QPointer<Vyx::Utils::PropertyNotifier> watched(name);
    const auto retitle = [sub, watched] {
        if (watched)
            sub->setTitle(groupTitle(watched->getAsString()));
    };
    CONNECT4(name, &Vyx::Utils::PropertyNotifier::changed, sub, retitle);
    retitle();
    QAction* entry = sub->menuAction();
    // The entry is appended first; onGroupQChanged then moves it to its q place and fills its
    // commands.
    m_Menu->addAction(entry);
    m_GroupActions.insert(group.data(), Entry{group.data(), entry});
    m_Groups.append(group.data());

    onGroupQChanged(group.data());
    // The groups now beside the new entry are placed and rebuilt again.
    updateNeighbourGroups(entry, false);
    LOG_INFO() << "added ( " << static_cast<const void*>(group.data()) << " ) with name: " << group->getName();
    MenuActionStore::setupMenuAppearance(m_Menu, MenuActionStore::getDefaultAppearance(MenuBar::MenuId::EGroups));
}

// These are the same filters as onGroupAdded, so groups already shown raise no "added twice"
// warning.
void GroupsHandler::addMissingGroups()
{
    CHECK_RETURN(m_ContactsManager);
    for (const GroupPtr& group : m_ContactsManager->groups()) {
        if (group && !groupAction(group.data()) && group->getId() != IGroup::AllContactsId
            && group->getId() != IGroup::FavoritesId)
            onGroupAdded(group);
    }
}

void GroupsHandler::onGroupQChanged()
{
    // Nothing when the group is gone or no longer connected (removed).
    auto* group = qobject_cast<IGroup*>(sender());
    if (group)
        onGroupQChanged(group);
}

void GroupsHandler::onGroupQChanged(IGroup* grp)
{
    CHECK_RETURN(grp);
    CHECK_RETURN(m_Menu);
    forgetDeletedGroups();
    QAction* entry = groupAction(grp);
    if (!entry) {
        LOG_WARNING() << "no entry for ( " << static_cast<const void*>(grp) << " ); ignored";
        return;
    }
    LOG_INFO() << "changed ( " << static_cast<const void*>(grp) << " ) with name: " << grp->getName()
               << " q: " << grp->qValue();
    // The entry leaves both the order list and the menu, so the loop below compares it only with
    // the other groups.
    m_Groups.removeOne(grp);
    m_Menu->removeAction(entry);
    updateActions(grp);
    // After every group with an equal or smaller value.
    for (int i = 0; i < m_Groups.size(); ++i) {
        IGroup* other = m_Groups.at(i);
        if (other->qValue() > grp->qValue()) {
            m_Groups.insert(i, grp);
            m_Menu->insertAction(groupAction(other), entry);
            return;
        }
    }
    // No group has a larger value, so this one goes last.
    m_Groups.append(grp);
    m_Menu->addAction(entry);
}

void GroupsHandler::onGroupRemoved(GroupPtr group)
{
    if (!group) {
        LOG_ERROR() << "group.Ptr()"
                    << " failed. Returning from failed assertion";
        return;
    }
    LOG_INFO() << "removed ( " << static_cast<const void*>(group.data()) << " ) with name: " << group->getName();
    // A q change already queued for it finds no sender and does nothing.
    disconnect(group.data(), &IGroup::qValueChanged, this, qOverload<>(&GroupsHandler::onGroupQChanged));
    // The entry is taken before the registries forget the group; after that, groupAction no longer
    // finds it.
    QPointer<QAction> entry = groupAction(group.data());
    m_Groups.removeAll(group.data());
    m_GroupActions.remove(group.data());
    forgetDeletedGroups();
    if (entry)
        updateNeighbourGroups(entry, true);
}

void GroupsHandler::updateNeighbourGroups(QAction* action, bool remove)
{
    CHECK_RETURN(action);
    CHECK_RETURN(m_Menu);
    const QList<QAction*> entries = m_Menu->actions();
    // Neighbours are read from the menu before any removal. groupOf yields null for entries that
    // are not groups, and an index of -1 (action absent) gives no neighbours.
    const int at = entries.indexOf(action);
    QPointer<IGroup> before = at > 0 ? groupOf(entries.at(at - 1)) : nullptr;
    QPointer<IGroup> after = at >= 0 && at + 1 < entries.size() ? groupOf(entries.at(at + 1)) : nullptr;
    if (remove) {
        m_Menu->removeAction(action);
        if (QMenu* sub = action->menu())
            sub->deleteLater();
    }
    if (before)
        onGroupQChanged(before);
    if (after)
        onGroupQChanged(after);
}

void GroupsHandler::updateActions(IGroup* group)
{
    QAction* entry = groupAction(group);
    CHECK_RETURN(entry);
    QMenu* sub = entry->menu();
    CHECK_RETURN(sub);
    // Old commands leave the sub-menu at once but are deleted from the event loop, since one of
    // them may be the command now running.
    for (QAction* action : sub->actions()) {
        sub->removeAction(action);
        action->deleteLater();
    }
    CHECK_RETURN(m_ActionsHelper);
    sub->addActions(m_ActionsHelper->createGroupActions(group, sub));
}

// On a language change, every shown group's commands are rebuilt so they take the new texts.
bool GroupsHandler::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        for (IGroup* group : groups())
            updateActions(group);
    }
    return SectionHandler::event(event);
}

// Only logs: the handler serves the menu it was made for and nothing else.
void GroupsHandler::showInMenu(QMenu* menu)
{
    LOG_WARNING() << "a groups handler shows in its own menu only: " << static_cast<const void*>(menu);
}

} // namespace Utils
