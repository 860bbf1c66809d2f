#pragma once

// The participants section of the communications window's Communication
// menu: one sub-menu per participant of the window's session, titled with
// the participant's name (its contact's, renamed with it), holding that
// participant's entries (Mute, Unmute, Private Chat, Dismiss, Promote to
// Moderator, Demote from Moderator) and, for a participant who is a contact,
// the contact's Profile menu. The sub-menus show while the session is a
// group session.
//
// Ownership: each participant gets a plain store of its own, a child of the
// participant object, so it goes when the core library deletes the
// participant; the Profile entries' handler and provider are children of the
// store. A sub-menu is a child of the top-level menu it sits in. The handler
// is a child of the first top-level menu; every further one handed to
// addMenu gets the same sub-menus, built anew by each store.
//
// A model reset or layout change reads the rows anew: a participant still
// there keeps its store and sub-menus, put in the new order; the others'
// go, new participants get theirs.
//
// A store is never deleted by the handler while a slot may run on it: the
// handler forgets it at once and deletes it from the event loop
// (deleteLater); every step that uses a store or a sub-menu checks it still
// exists, since a participant may be deleted inside any signal (one of this
// handler's included).

#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/section_handler.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QHash>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QSet>

#include <functional>

class QAbstractItemModel;
class QModelIndex;

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Controllers {
class CommunicationSession;
}
namespace Contacts {
class IContact;
}
namespace Data {
class CommsSessionParticipant;
} // namespace Data
} // namespace Vyx

namespace Utils {
namespace Actions {
class ParticipantMenuActions;
}
class MenuActionStore;

// A participant's sub-menu; its property "participantSubMenu" (always true)
// tells it from the other sub-menus of a top-level menu.
class ParticipantSubMenu : public QMenu
{
    Q_OBJECT
    Q_PROPERTY(bool participantSubMenu READ isParticipantSubMenu CONSTANT)

public:
    using QMenu::QMenu;
    bool isParticipantSubMenu() const { return true; }
};

class CommsParticipantsHandler : public SectionHandler
{
    Q_OBJECT

public:
    // The window's participant actions (null while the window has none
    // yet: asked again for each new participant).
    using ActionsSource = std::function<Actions::ParticipantMenuActions*()>;

    // What a participant's Profile entries act through, from the layer that
    // knows the session's action factory. `bind` gives the participant's
    // store a provider whose source is `contact` and the session's services,
    // and makes the handler that binds the store's Profile entries of
    // `layout` (a child of the store; null: the store has no Profile
    // entries); it runs before the store places any entry. `rebind` binds
    // the entries again once a sub-menu was built (groupsOnly: the sub-menu
    // mirrors bound entries, only its group menus need filling).
    struct ProfileServices
    {
        std::function<QObject*(MenuActionStore* store, Vyx::Contacts::IContact* contact, const MenuBarLayout& layout)>
            bind;
        std::function<void(QObject* binder, bool groupsOnly)> rebind;
    };

    // `participants`: a list model whose role 328 gives each row's
    // Vyx::Data::CommsSessionParticipant (not owned; null: none yet).
    // `contacts` finds each participant's contact; `configuration` cuts the
    // participant entries (null: none cut).
    CommsParticipantsHandler(QMenu* menu, QAbstractItemModel* participants,
                             const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts,
                             Vyx::Controllers::CommunicationSession* session, const ActionsSource& actions,
                             const ProfileServices& profile, const Vyx::Configuration::Config* configuration,
                             QObject* parent);
    ~CommsParticipantsHandler() override;

    // The window's participants are a new list (null: none).
    void setParticipants(QAbstractItemModel* participants);

    // The participants' sub-menus of a top-level menu, in the order they
    // were made (those of participants who left while shown included).
    QList<QMenu*> subMenus(const QMenu* menu) const;
    // The participant stores, in the participants' order.
    QList<MenuActionStore*> stores() const;

    // The role of the participants model that gives the participant object.
    static constexpr int ParticipantRole = 328;

signals:
    // A participant's sub-menu was added to `menu` (titled, with its entries).
    void participantMenuAdded(QMenu* menu, QMenu* subMenu);

protected:
    void showInMenu(QMenu* menu) override;

private slots:
    void onRowsInserted(const QModelIndex& parent, int start, int end);
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int start, int end);
    void onModelReset();
    void onStoreDestroyed(QObject* store);
    void onMenuAboutToShow();
    void onMenuAboutToHide();
    void onMenuDestroyed(QObject* menu);
    void onSessionStateChanged();

private:
    struct Entry
    {
        QPointer<MenuActionStore> store;
        QPointer<Vyx::Data::CommsSessionParticipant> participant;
        QPointer<Vyx::Contacts::IContact> contact;
        // The Profile entries' handler (null: no Profile entries).
        QPointer<QObject> profile;
        QList<QPointer<QMenu>> menus;
    };

    // The participant of a row (null, logged, when the row has none).
    Vyx::Data::CommsSessionParticipant* participantAt(int row) const;
    Vyx::Contacts::IContact* contactOf(const Vyx::Data::CommsSessionParticipant* participant) const;
    void addParticipant(Vyx::Data::CommsSessionParticipant* participant, int row);
    // Builds the store's sub-menu in `menu`; `contactKnown`: the entry's
    // contact was just read and is still the participant's.
    void addToMenu(QMenu* menu, MenuActionStore* store, bool contactKnown = false);
    // Forgets the store: its sub-menus are disabled, those not shown
    // removed at once, and the store itself goes from the event loop.
    void detachStore(MenuActionStore* store);
    void retireSubMenus(const Entry& entry);
    // The sub-menus of every top-level menu in the order of m_Stores.
    void reorderSubMenus();
    void removeMenu(QMenu* menu);
    void setTitle(QMenu* subMenu, const Entry& entry) const;
    void setTitle(QMenu* subMenu, const Entry& entry, const Vyx::Contacts::IContact* contact) const;
    QList<QMenu*> topLevelMenus() const;
    bool isGroup() const;

    QPointer<QAbstractItemModel> m_Participants;
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    // Empty from the moment the contacts manager starts going: while it is
    // destroyed, the participants let their contacts go and the sub-menus
    // are retitled, and the handle above may still point at it.
    QPointer<Vyx::Contacts::Contacts> m_ContactsAlive;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    ActionsSource m_ActionsSource;
    ProfileServices m_Profile;
    // The participant section's description, cut by the configuration
    // (its single item: the participant menu).
    MenuBarLayout m_Layout;
    // The same without the Profile menu, for a participant who is no contact.
    MenuBarLayoutItem m_PlainItem;
    bool m_LayoutValid = false;
    bool m_Group = false;

    QList<QPointer<MenuActionStore>> m_Stores;
    QHash<const QObject*, Entry> m_Entries;
    // Each sub-menu's store.
    QHash<const QObject*, const QObject*> m_MenuStores;
    // Sub-menus shown now, and those whose participant left (they go when
    // they hide).
    QSet<const QMenu*> m_OpenMenus;
    QSet<const QMenu*> m_Orphans;
};

} // namespace Utils
