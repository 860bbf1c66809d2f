#pragma once

// The main window's Contacts > Groups menu: one sub-menu per group of the
// user (the all-contacts and favourites groups left out), titled with the
// group's name and holding the group's commands ("Edit <name>", "Remove
// <name>", then the moves its place allows), in the order of the groups' q
// values. A group's new q value reorders it from the event loop (queued),
// so several changes in a row are applied one after another.
//
// Ownership: a new handler is made each time the store populates a Groups
// menu, as a child of that menu, and dies with it. The sub-menus are
// children of the menu; the actions helper (a child of the factory when
// there is one) is the handler's and deleted by its destructor. Groups
// belong to the contacts manager: the handler holds them in guarded
// pointers and forgets a group (and its queued q changes) when it is
// removed.

#include "Utils/Menu/section_handler.h"

#include <Vyx/Contacts/IGroup.h>

#include <QHash>
#include <QList>
#include <QPointer>

class QAction;
class QEvent;
class QMenu;

namespace Vyx::Contacts {
class Contacts;
}

namespace Utils {

class ActionsHelper;

class GroupsHandler : public SectionHandler
{
    Q_OBJECT

public:
    // `factory` (the session's action-provider factory, may be null)
    // carries out "Edit" and "Remove"; the moves go to the group itself.
    GroupsHandler(QMenu* menu, Vyx::Contacts::Contacts* contactsManager, QObject* factory, QObject* parent);
    ~GroupsHandler() override;

    // The groups shown, in the menu's order.
    QList<Vyx::Contacts::IGroup*> groups() const;
    // The menu entry (the sub-menu's menu action) of a group; null when the
    // group has none.
    QAction* groupAction(const Vyx::Contacts::IGroup* group) const;

public slots:
    void onGroupAdded(Vyx::Contacts::GroupPtr group);
    void onGroupRemoved(Vyx::Contacts::GroupPtr group);
    // Puts the group's entry where its q value places it and rebuilds its
    // commands; a group without an entry is ignored.
    void onGroupQChanged(Vyx::Contacts::IGroup* grp);
    // The same for the sending group (queued from qValueChanged()).
    void onGroupQChanged();

public:
    // Rebuilds the commands of one group's sub-menu.
    void updateActions(Vyx::Contacts::IGroup* group);
    // The groups just before and after `action` in the menu are placed and
    // rebuilt again; with `remove` the entry is taken out first and its
    // sub-menu deleted (from the event loop: its own command may be running).
    void updateNeighbourGroups(QAction* action, bool remove);

protected:
    bool event(QEvent* event) override;
    // A per-menu handler: never handed further menus.
    void showInMenu(QMenu* menu) override;

private:
    // Shows every group of the contacts manager that has no entry yet.
    void addMissingGroups();
    Vyx::Contacts::IGroup* groupOf(const QAction* action) const;
    void forgetDeletedGroups();

    QPointer<QMenu> m_Menu;
    QPointer<Vyx::Contacts::Contacts> m_ContactsManager;
    QPointer<ActionsHelper> m_ActionsHelper;
    // The groups shown, in the menu's order.
    QList<QPointer<Vyx::Contacts::IGroup>> m_Groups;
    // Each shown group's entry in the menu, by the group's address (never
    // dereferenced: the entry's guarded group says whether it still lives).
    struct Entry
    {
        QPointer<Vyx::Contacts::IGroup> group;
        QPointer<QAction> action;
    };
    QHash<const Vyx::Contacts::IGroup*, Entry> m_GroupActions;
};

} // namespace Utils
