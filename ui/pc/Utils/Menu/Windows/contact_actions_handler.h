#pragma once

// The menu sections whose entries act on contacts (the selected contacts'
// actions, a contact card's communication and edit actions): the store
// places the section's core entries unbound; a handler binds each of them
// to the core action of the contacts that are its source, fills the group
// sub-menus and votes the entries enabled and visible while they are bound.
//
// ContactActionsHandler binds to the source of the store's core provider.
// SelectionActionsHandler follows the window that is active (the main
// window's selection, a contact card's contact; a message window leaves
// the binding as it was), switches itself off while active communications
// are selected, and offers the text of the selection for the section's
// label ("No contact(s) selected", "Ann and 2 others").

#include "Utils/Menu/menu_bar_layout.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class QAction;
class QMenu;
class QWidget;

namespace Vyx {
namespace Actions {
class Action;
class Provider;
class Source;
class SourceComposite;
} // namespace Actions
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
} // namespace Vyx

namespace Utils {

class MenuActionStore;

class ContactActionsHandler : public QObject
{
    Q_OBJECT

public:
    // `provider` is the store's core provider, whose source the handler
    // binds to (not owned); `groupReceiver` runs the group entries' commands
    // (addToGroupTriggered(), removeFromGroupTriggered()).
    ContactActionsHandler(MenuActionStore* store, const MenuBarLayout& layout, Vyx::Actions::Provider* provider,
                          QObject* groupReceiver, QObject* parent);
    ~ContactActionsHandler() override;

    // Binds one store entry to the core action `coreActionId` of the current
    // source; false (the entry left unbound) when the id is excluded, the
    // provider has no such action, or `connect` is false.
    bool connectAction(QAction* action, int coreActionId, bool connect, const QKeySequence& shortcut);
    // The objects the provider's source stands for: the contacts of a
    // contact selection, else the source itself.
    QList<QObject*> getSources() const;
    QList<Vyx::Contacts::IContact*> followedContacts() const;
    bool isEnabled() const { return m_Enabled; }

public slots:
    // Makes `source` (a core action source or a contact) what the entries act
    // on; the user's own contact is not followed.
    void onSourceChanged(QObject* source);
    void onActionsChanged();
    void onGroupsModified();

protected:
    bool event(QEvent* event) override;
    virtual void setUpActions(bool groupsOnly);
    virtual void handleContact(Vyx::Contacts::IContact* contact);
    bool canEditGroups() const;
    bool replacedByDeleteContacts(int coreActionId) const;

    QPointer<MenuActionStore> m_Store;
    MenuBarLayout m_Layout;
    QPointer<Vyx::Actions::Provider> m_Provider;
    QPointer<QObject> m_GroupReceiver;
    bool m_Enabled = true;
    QList<QPointer<Vyx::Contacts::IContact>> m_Contacts;
    // Core action ids left unbound (while a contact card is active).
    QSet<int> m_Excluded;
    // The core action each entry is bound to (guarded: the provider makes
    // its actions anew when its source changes).
    QHash<const QAction*, QPointer<Vyx::Actions::Action>> m_Bound;

private:
    Vyx::Contacts::Contacts* contactsManager() const;
    void setUpEntry(const MenuBarLayoutItem& item, bool groupsOnly, QList<QMenu*>& addMenus,
                    QList<QMenu*>& removeMenus);
};

class SelectionActionsHandler : public ContactActionsHandler
{
    Q_OBJECT
    Q_PROPERTY(QString selectionAsString READ selectionAsString NOTIFY selectionAsStringChanged)

public:
    // `mainSelection`: the main window's contact selection, the source while
    // the main window is active (null: the provider's current source);
    // `activeComms`: the main window's selected communications (may be null).
    SelectionActionsHandler(MenuActionStore* store, const MenuBarLayout& layout, Vyx::Actions::Provider* provider,
                            QObject* groupReceiver, Vyx::Actions::Source* mainSelection,
                            Vyx::Actions::SourceComposite* activeComms, QObject* parent);

    QString selectionAsString() const;
    // The selection's text for these names (the rules of the label).
    static QString selectionText(const QStringList& names);
    // `name` cut to `limit` characters: its first limit - 1 followed by
    // "..." when longer, never splitting a character pair.
    static QString elide(const QString& name, int limit);

signals:
    void selectionAsStringChanged();

public slots:
    void onWindowChanged(const QWidget* window);

protected:
    bool event(QEvent* event) override;
    void setUpActions(bool groupsOnly) override;
    void handleContact(Vyx::Contacts::IContact* contact) override;

private:
    QPointer<Vyx::Actions::Source> m_MainSelection;
    QPointer<Vyx::Actions::SourceComposite> m_ActiveComms;
};

} // namespace Utils
