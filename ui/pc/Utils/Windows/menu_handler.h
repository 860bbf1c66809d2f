#pragma once

// All pop-up menus of the main window: those of its buttons (Add, History,
// Contacts, the rooms button, the own presence flag), the context menus of
// its lists (contacts, history, active communications, monitored contacts,
// groups, rooms, the search and text fields) and the executive transfer
// menu. Every menu goes out through openMenu(menu), parentless; the main
// window pops it up at the cursor. The handler keeps at most one pop-up
// open: a new one closes the previous. A menu the handler made is deleted
// (later, never inside its own signal) once it hides.

#include <Vyx/Actions/ActionData.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
#include <QMenu>

class QItemSelectionModel;

namespace Dialogs {
class FileDialog;
}

namespace Vyx {
namespace Actions {
class Provider;
class SourceComposite;
} // namespace Actions
namespace Controllers {
class CommunicationSession;
}
namespace Models {
class TimelineEntry;
class TimelineEntryVoiceMail;
} // namespace Models
namespace Configuration {
class Config;
}
namespace Contacts {
class Contacts;
class IGroup;
} // namespace Contacts
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers

namespace Utils {

class ActionsHelper;
class CommunicationsWindowManager;
class MenuActionStore;
class TextFieldActionsHandler;

class MenuHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* textfieldActionsHandler READ textfieldActionsHandler WRITE setTextfieldActionsHandler NOTIFY
                   textfieldActionsHandlerChanged)
    Q_PROPERTY(bool popUpMenuVisible READ isPopUpMenuVisible NOTIFY popUpMenuVisibleChanged)
    Q_PROPERTY(bool addMenuVisible READ isAddMenuVisible NOTIFY addMenuVisibleChanged)
    Q_PROPERTY(bool activeCommsMenuVisible READ isActiveCommsMenuVisible NOTIFY activeCommsMenuVisibleChanged)
    Q_PROPERTY(bool optionsMenuVisible READ isOptionsMenuVisible NOTIFY optionsMenuVisibleChanged)

public:
    // Configuration values the menus follow.
    enum ConfigurationValue {
        ConfigureMyRoomHidden = 61,
        MyRoom = 62,
        ChatRooms = 63,
        ChatRoomCreation = 64,
        MyRoomSettingsHidden = 68,
        ClientCalls = 85,
        VoiceMail = 126,
        ChatHistory = 129,
        // What the "More" button of an active call offers from its window.
        NewTransfer = 162,
        NewConference = 163,
        CallParkButton = 164,
    };

    // `clientConfiguration` null: the session's. The sources are the
    // selections of the main window's lists (action sources), the chat-room
    // actions give the rooms' menus (`createMenu(jid, name)`); any may be null.
    MenuHandler(Vyx::Sessions::SessionManagerBase* session, Providers::Factory* factory,
                Providers::MenuActionProvider* menuActionProvider,
                const Vyx::Configuration::Config* clientConfiguration, QObject* activeCommsSource,
                QObject* contactSource, QObject* chatRoomActions, Utils::CommunicationsWindowManager* windowManager,
                QObject* parent);
    ~MenuHandler() override;

    QObject* textfieldActionsHandler() const;
    void setTextfieldActionsHandler(QObject* handler);
    // The main window's menu-bar store, whose contacts menu the Contacts
    // button may show.
    void setMenuActionStore(MenuActionStore* store);

    // What the handler was built with (null once gone), for the main
    // window's menu bar, which serves the same session.
    Vyx::Sessions::SessionManagerBase* session() const;
    Utils::CommunicationsWindowManager* windowManager() const;
    Providers::Factory* factory() const;
    Providers::MenuActionProvider* menuActionProvider() const;

    bool isPopUpMenuVisible() const { return m_PopUpMenuVisible; }
    bool isAddMenuVisible() const { return m_AddMenuVisible; }
    bool isActiveCommsMenuVisible() const { return m_ActiveCommsMenuVisible; }
    bool isOptionsMenuVisible() const { return m_OptionsMenuVisible; }
    // The pop-up open now (null when none).
    QMenu* currentMenu() const { return m_Current; }

    // The history list's selection (its rows give their entries by the
    // history's object role): the history pop-up's message entries act on
    // the selected entries. May be null.
    void setHistorySelection(QItemSelectionModel* selection);
    // The "Save As..." chooser while it is open (null otherwise).
    Dialogs::FileDialog* saveDialog() const;

    // A file name offered from outside reduced to a plain base name: no
    // folders, no control characters, no leading dots; `fallback` when
    // nothing is left.
    static QString safeFileName(const QString& offered, const QString& fallback);
    // Why the message's downloaded file can be neither played nor saved
    // (missing, empty, a voice message that is no WAVE file); empty when it
    // can, or while it is not downloaded yet (playing fetches it).
    static QString mediaFileProblem(const Vyx::Models::TimelineEntryVoiceMail* entry);

    // Makes the provider's action `id` checkable and sets its state.
    void setProviderActionChecked(int id, bool checked);

    // Buttons of the main window.
    Q_INVOKABLE void showAddMenu();
    Q_INVOKABLE void showHistoryMenu();
    Q_INVOKABLE void showContactsMenu();
    Q_INVOKABLE void showMyRoomMenu(bool forLeftPaneIcon = false);
    Q_INVOKABLE void showOwnContactMenu(bool showAvailabilityMenu);
    Q_INVOKABLE void showChatRoomMenu(const QString& roomJid, const QString& roomName);
    Q_INVOKABLE void showExecutiveCallTransferMenu(QObject* session);
    // The program's options (calls, sort order, preferences, help, sign out).
    Q_INVOKABLE void showOptionsMenu();

    // Context menus of the lists.
    Q_INVOKABLE void showPopupMenu(bool forHistoryEntry, bool newComms);
    Q_INVOKABLE void showActiveCommsPopupMenu(bool moreButtonClicked);
    Q_INVOKABLE void showBlfContactMenu(QObject* contact);
    Q_INVOKABLE void popupGroupMenu(QObject* group);
    Q_INVOKABLE void openSearchFieldMenu();
    // Copy, Cut, Paste and Select All for the focused text field.
    Q_INVOKABLE void openTextFieldMenu();

    // The action `id` of a communications window's menu actions, for the
    // main window's documents; null while no window offers it.
    Q_INVOKABLE QObject* getCommsWindowAction(QObject* session, int id);
    // Whether the handler's provider offers core action `id`, enabled.
    Q_INVOKABLE bool getButtonEnabled(int id);

    // --- The group sub-menus of contact menus ---

    // Fills "Add to Group" with the user's groups that not every one of the
    // contacts is in, and "Remove from Group" with those they all are in
    // (the two built-in groups never); each entry has the group id as its
    // data and the contacts' ids in "CONTACT_ID", and runs the receiver's
    // addToGroupTriggered() or removeFromGroupTriggered(). Nothing while the
    // list is read-only. Each menu is enabled exactly when it has entries;
    // an entry whose group is removed meanwhile is disabled.
    static void populateAddRemoveGroupMenus(Vyx::Contacts::Contacts* contacts, QObject* receiver,
                                            const QList<QObject*>& contactObjects, QMenu* addMenu, QMenu* removeMenu);
    // Puts the group sub-menus of the provider's contact selection in front
    // of `anchor`: for one saved contact the two sub-menus (the factory
    // acts); for several saved contacts the two sub-menus (the main window
    // acts: addContactsToGroup, removeContactsFromGroup) and, outside the
    // history (context 4), "Delete Contacts".
    void addGroupActions(Vyx::Actions::Provider* provider, QMenu* menu, QAction* anchor, int context);

public slots:
    // Run by an entry of the multi form; its data is the group id.
    void addContactsToGroupTriggered();
    void removeContactsFromGroupTriggered();

signals:
    void openMenu(QMenu* menu);
    void commActionTriggered(Vyx::Actions::ActionData& data);
    void startMyRoom();
    void copyMyRoomInvitation();
    void emailMyRoomInvitation();
    void changeAvatarTriggered();
    void clearAvatarTriggered();
    void addContactTriggered();
    void addGroupTriggered();
    void addContactsToGroup(int groupId);
    void removeContactsFromGroup(int groupId);
    void removeContactsTriggered();
    void clearMissedHistory();
    void clearMissedChats();
    void clearMissedCalls();
    void clearUnreadVoiceMails();
    void deleteVoiceMails();
    void popUpMenuVisibleChanged();
    void addMenuVisibleChanged();
    void activeCommsMenuVisibleChanged();
    void optionsMenuVisibleChanged();
    void textfieldActionsHandlerChanged();

private:
    enum MenuKind { PlainMenu, PopupMenu, AddMenu, ActiveCommsMenu, OptionsMenu };

    bool isSet(int value) const;
    // The provider's accepted core actions, as before any menu: those of
    // the active communications or those of contacts.
    void resetAcceptedActions(bool activeComms);
    // Reset (contacts), the source set and the session watcher voting.
    Vyx::Actions::Provider* prepareContactProvider(QObject* source);
    // The factory's communication-session watcher votes on the provider's
    // actions that start a communication: they run only while a new
    // communication may start and the server that carries them (the chat
    // server for chats and rooms, the call server for calls) is connected
    // and the session is not reconnecting. Re-voted on every change, so the
    // entries of an open menu follow. The active communications' menu
    // withdraws the votes.
    void registerSessionWatcher();
    void unregisterSessionWatcher();
    void updateSessionWatcherVotes();
    // Whether the session can carry core action `id` now.
    bool sessionAllows(int id) const;
    // A group whose menu the contact list offers: one of the user's contact
    // list, not the built-in list of all others and not a group of search
    // results; the favourites always.
    bool isGroupMenuOffered(const Vyx::Contacts::IGroup* group) const;
    // The menu of a contact selection together with active communications;
    // false when the two selections are not both there.
    bool showMixedPopupMenu();
    // The message and read-state entries of the selected history entries.
    void addHistoryEntryActions(QMenu* menu, bool newComms, QAction* before);
    void addVoiceMailActions(QMenu* menu, Vyx::Models::TimelineEntryVoiceMail* entry, bool newComms, QAction* before);
    QList<Vyx::Models::TimelineEntry*> selectedHistoryEntries() const;
    // The communications window's entries of a session for its menu.
    QList<QAction*> commsWindowActionsForMenu(Vyx::Controllers::CommunicationSession* session, QMenu* parent,
                                              bool moreButtonClicked);
    void saveMessageAs(Vyx::Models::TimelineEntryVoiceMail* entry);
    void chooseSaveTarget(Vyx::Models::TimelineEntryVoiceMail* entry);
    // Closes `menu` when it is still open.
    void closeMenu(QMenu* menu);
    // The handler's provider over a source (null: the contact selection).
    Vyx::Actions::Provider* providerFor(QObject* source);
    QAction* addRoomAction(QMenu* menu);
    QAction* addEntry(QMenu* menu, const QString& text, void (MenuHandler::*signal)());
    // Hands a menu out; `owned`: the handler deletes it once it hides.
    void open(QMenu* menu, MenuKind kind, bool owned = true);
    void closeCurrent();
    void setVisibleFlag(MenuKind kind, bool visible);

    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QPointer<Providers::Factory> m_Factory;
    QPointer<Providers::MenuActionProvider> m_MenuActionProvider;
    const Vyx::Configuration::Config* m_ClientConfiguration;
    QPointer<QObject> m_ActiveCommsSource;
    QPointer<QObject> m_ContactSource;
    QPointer<QObject> m_ChatRoomActions;
    QPointer<Utils::CommunicationsWindowManager> m_WindowManager;
    QPointer<TextFieldActionsHandler> m_TextFieldActionsHandler;
    QPointer<MenuActionStore> m_Store;
    ActionsHelper* m_ActionsHelper;
    QPointer<Vyx::Actions::Provider> m_Provider;
    QPointer<QItemSelectionModel> m_HistorySelection;
    QPointer<Dialogs::FileDialog> m_SaveDialog;
    QPointer<QMenu> m_Current;
    QList<QPointer<QMenu>> m_Owned;
    bool m_PopUpMenuVisible = false;
    bool m_AddMenuVisible = false;
    bool m_ActiveCommsMenuVisible = false;
    bool m_OptionsMenuVisible = false;
    bool m_SessionWatcherRegistered = false;
};

} // namespace Utils
