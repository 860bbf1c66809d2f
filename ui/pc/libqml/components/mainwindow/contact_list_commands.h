#pragma once

#include "Utils/window_context.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Vyx {
namespace Contacts {
class Contacts;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Utils {
class MenuHandler;
}
namespace Widgets {
class GroupNameInput;
}

namespace QML {

class MainWindowContactList;
class OwnPresenceBlock;

// The main window's commands on the user's contacts, groups and list
// options, from the menus (through the menu handler and the menu actions)
// and the keys: Add Contact, Remove Contacts, the groups' entries, New
// Group, the sort order, the offline contacts and the status texts. The
// options come back as the user left them.
class ContactListCommands : public QObject
{
    Q_OBJECT

public:
    // The list's sort order chosen: other lists follow it.
    using SortFollower = std::function<void(int field)>;

    // `presence` tells whether XMPP is up (New Group takes a name only
    // then). The window is the parent.
    ContactListCommands(Vyx::Sessions::SessionManagerBase* session, Providers::Factory* factory,
                        Providers::MenuActionProvider* menuActions, Utils::MenuHandler* menuHandler,
                        MainWindowContactList* list, OwnPresenceBlock* presence, SortFollower sortFollower,
                        const Utils::WindowContext& context, QObject* parent);

    // Add Contact: a selected directory result already listed is told
    // ("Contact Already Exists"), another gets its contact card; with none
    // selected, an empty card for a new contact.
    void addContactTriggered();
    // Asks before removing the selected contacts (not the directory's
    // results); the question does not block: its answer removes them, if
    // the window, the session and the contacts are still there.
    void removeContactsTriggered();
    // Delete in the contact list removes the selection; other keys are ignored.
    void triggerDeleteAction(int key_code);
    void addContactsToGroupTriggered(int groupId);
    void removeContactsFromGroupTriggered(int groupId);
    // New Group: one name window at a time, accepted only while XMPP is up.
    void displayAddGroup();
    void addNewGroup(const QString& text);
    void contactSortByFirstNameTriggered();
    void contactSortByLastNameTriggered();
    void showOfflineContactsTriggered(bool checked);
    void showStatusTriggered(bool checked);
    // The sort the user chose last ("contactlist/sort": by first name, else
    // by last name), as a Vyx::Models::ContactListModel::SortField.
    static int storedPrimarySortField();
    // The whole list sorts again as the setting says (another window may
    // have changed it); the field in force.
    int refreshPrimarySortField();

signals:
    void primarySortFieldChanged();

private:
    void removeContactsConfirmed();
    void applyPrimarySortField(int field);
    Vyx::Contacts::Contacts* contactsManager() const;

    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QPointer<Providers::Factory> m_Factory;
    QPointer<Utils::MenuHandler> m_MenuHandler;
    QPointer<MainWindowContactList> m_List;
    QPointer<OwnPresenceBlock> m_Presence;
    SortFollower m_SortFollower;
    Utils::WindowContext m_Context;
    QPointer<Widgets::GroupNameInput> m_GroupNameInput;
};

} // namespace QML
