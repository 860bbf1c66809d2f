#pragma once

#include "libqml/window/qml_window.h"

#include "Utils/badge_handler.h"
#include "Utils/web_button_ui_helper.h"
#include "Utils/call_settings_toolbar_helper.h"
#include "libqml/components/blf_window/blf_window.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"

#include <Vyx/Actions/Action.h>

#include <QItemSelection>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QHash>
#include <QTimer>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QAction;
class QMenu;
class QIdentityProxyModel;
class QItemSelectionModel;
class QSortFilterProxyModel;
class QStandardItem;

namespace Vyx {
class Client;
namespace Configuration {
class Config;
}
namespace Actions {
class Provider;
class ActionData;
class Source;
class SourceComposite;
} // namespace Actions
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace Databases {
class Comms;
}
namespace Models {
class SearchFilter;
class SearchGroups;
class Timeline;
class TimelineFilter;
} // namespace Models
namespace Sessions {
class SessionManagerBase;
}
namespace Services {
class PresenceRulesHandler;
}
} // namespace Vyx
namespace Models {
class ActiveCommsFilter;
class ActiveCommsModel;
class DialpadButtonsModel;
class ErrorInfoModel;
class LeftPaneButtonsModel;
class LeftPaneButtonsSortModel;
} // namespace Models
namespace Widgets {
class GroupNameInput;
}
namespace Dialogs {
class CallCenterAgentDialog;
}
namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Models {
class TimeLineTabsModel;
}
namespace Utils {
class ActiveCommsDragDropHandler;
class ActiveSelectionHandler;
class CommunicationSessionUiHelper;
class GuestHelper;
class CommunicationsWindowManager;
class ContactSelectionHandler;
class MenuBarHandler;
class MenuHandler;
class MyRoomHelper;
class DemoWebPagesFactory;
class PresenceHelper;
class TimelineSelectionHandler;
class TimelineUiHelper;
namespace Search {
class SearchManager;
}
} // namespace Utils

namespace QML {

class CallSettings;
class PresenceRulesWindow;
class XmppDebugConsole;

// The signed-in user's main window, drawn by
// "qrc:/windows/MainWindow/MainWindow.qml": the own presence block, the
// search bar, the view area and the left pane, with the menu bar above.
//
// The constructor builds the members in a fixed order (models, selection
// handlers, providers, badge, menus); activate() hands them to the document
// as context properties, adds the "badge" image provider, and only then
// loads the document and restores the saved geometry. The destructor saves
// the geometry.
class MainWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QObject* ownContact READ ownContact CONSTANT)
    Q_PROPERTY(int timelinefilterflag READ getTimelineFilterFlag NOTIFY timelineFilterFlagChanged)
    // The history view's tabs, and the same sorted by position.
    Q_PROPERTY(QObject* timelinetabsModel READ timelineTabsModel CONSTANT)
    Q_PROPERTY(QObject* timelinetabsSorted READ timelineTabsSorted CONSTANT)
    Q_PROPERTY(bool myRoomReady READ isMyRoomReady NOTIFY myRoomReadyChanged)
    Q_PROPERTY(bool searching READ isSearching NOTIFY searchingChanged)
    Q_PROPERTY(bool hasMyRoom READ hasMyRoom CONSTANT)
    Q_PROPERTY(bool xmppConnected READ isXmppConnected NOTIFY xmppConnectStateChanged)
    Q_PROPERTY(bool xmppError READ isXmppError NOTIFY xmppConnectStateChanged)
    Q_PROPERTY(bool rosterReceived READ isRosterReceived NOTIFY xmppRosterReceivedChanged)
    Q_PROPERTY(bool offlineMode READ isOfflineMode NOTIFY offlineModeChanged)
    Q_PROPERTY(bool showOfflineContacts READ showOfflineContacts NOTIFY showOfflineContactsChanged)
    Q_PROPERTY(bool showStatus READ showStatus NOTIFY showStatusChanged)
    Q_PROPERTY(bool hasGroups READ hasGroups NOTIFY hasGroupsChanged)
    Q_PROPERTY(int onlineContactsCount READ onlineContactsCount NOTIFY onlineContactsCountChanged)
    // The session's configuration switches for documents (rootWindow.configXml).
    Q_PROPERTY(QObject* configXml READ configXml CONSTANT)
    Q_PROPERTY(bool ownPresenceExpanded READ isOwnPresenceExpanded WRITE setOwnPresenceExpanded NOTIFY
                   ownPresenceExpandedChanged)
    // The left pane's buttons and the dial pad's call buttons.
    Q_PROPERTY(QObject* leftpaneButtonsModel READ leftpaneButtonsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* leftpaneButtonsSorted READ leftpaneButtonsSorted CONSTANT)
    Q_PROPERTY(QAbstractItemModel* dialpadButtonsModel READ dialpadButtonsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* actionsProvider READ actionsProvider CONSTANT)
    Q_PROPERTY(QAbstractItemModel* dialpadActionsProvider READ dialpadActionsProvider CONSTANT)
    Q_PROPERTY(QString lastDialedNumber READ getLastDialedNumber)
    // The call in progress (connected, held or in conference); null without.
    Q_PROPERTY(QObject* activeCall READ activeCall NOTIFY activeCallChanged)
    // The web button's links and their opening (null without value 421).
    Q_PROPERTY(QObject* webButtonHandler READ webButtonHandler CONSTANT)
    Q_PROPERTY(QObject* webButtonUiHelper READ webButtonUiHelper CONSTANT)
    // The call-settings button's state and menu (never null; an empty
    // helper without a session's call services).
    Q_PROPERTY(QObject* callSettingsToolbarHelper READ callSettingsToolbarHelper CONSTANT)
    // The active communications: every session (count, hasCall), what the
    // list shows of them (open), and the texts of a session.
    Q_PROPERTY(QObject* activeCommsModel READ activeCommsModelObject CONSTANT)
    Q_PROPERTY(QObject* activeCommsFilter READ activeCommsFilterObject CONSTANT)
    Q_PROPERTY(QObject* commsSessionUiHelper READ commsSessionUiHelperObject CONSTANT)
    // Whom the user's calls go out as: the user, then each executive the
    // user assists (null without the calls area's executive support); and
    // the one chosen (the own contact until an executive is chosen).
    Q_PROPERTY(QAbstractItemModel* executivesModel READ executivesModel CONSTANT)
    Q_PROPERTY(QObject* executiveCallContact READ executiveCallContact NOTIFY executiveCallContactChanged)

public:
    MainWindow(Vyx::Client* client, Providers::Factory* factory, Providers::MenuActionProvider* menuActions,
               Vyx::Databases::Comms* commsDatabase, Utils::CommunicationsWindowManager* commsManager, bool alwaysOnTop,
               Utils::WindowOwner parent, ViewTimer* searchTimer = nullptr);
    ~MainWindow() override;

    // Sets the view's context properties and the image provider and starts
    // loading the document over several passes of the event loop; once.
    // activated(ok) follows once the document is loaded (ok false when it
    // did not load) and the saved geometry restored. False when the
    // document could not be compiled (activated(false) has come then).
    bool activate();
    // Whether activated() has come.
    bool isActivationDone() const { return m_ActivationDone; }
    // While the window is hidden: lays the document out and draws it at
    // the view's size, so that showing the window afterwards, in a later
    // pass of the event loop, only puts that picture on screen. Nothing
    // once the window is shown or without a document.
    void prepareFirstFrame();

    // What the constructor and activate() did, in order (for the log and
    // for checking the order).
    QStringList constructionSteps() const { return m_ConstructionSteps; }
    // The names of the context properties activate() sets, in order.
    static QStringList contextPropertyNames();

    QObject* ownContact() const;
    Q_INVOKABLE int getTimelineFilterFlag() const { return m_TimelineFilterFlag; }
    QObject* timelineTabsModel() const;
    QObject* timelineTabsSorted() const;
    // The history of the filter in force (null without a session).
    Vyx::Models::TimelineFilter* timelineFilter() const { return m_TimelineFilter; }
    Utils::TimelineUiHelper* timelineUiHelper() const { return m_TimelineUiHelper; }
    bool isMyRoomReady() const { return m_MyRoomReady; }
    // Whether the contact list shows search results (not the whole list).
    bool isSearching() const;
    bool hasMyRoom() const;
    bool isXmppConnected() const;
    bool isXmppError() const;
    bool isRosterReceived() const;
    bool isOfflineMode() const { return m_OfflineMode; }
    bool showOfflineContacts() const { return m_ShowOfflineContacts; }
    bool showStatus() const { return m_ShowStatus; }
    bool hasGroups() const;
    int onlineContactsCount() const;
    QObject* configXml() const;
    bool isOwnPresenceExpanded() const { return m_OwnPresenceExpanded; }
    void setOwnPresenceExpanded(bool expanded);
    QObject* leftpaneButtonsModel() const;
    QAbstractItemModel* leftpaneButtonsSorted() const;
    QAbstractItemModel* dialpadButtonsModel() const;
    QAbstractItemModel* actionsProvider() const;
    QAbstractItemModel* dialpadActionsProvider() const;
    QString getLastDialedNumber() const;
    QObject* activeCall() const { return m_ActiveCall.data(); }
    // What the dial pad's call buttons dial (null without a session).
    Vyx::Contacts::IContact* dialContact() const { return m_DialContact; }
    // What Calls > Test Call dials (null without a session): its number
    // follows the language.
    Vyx::Contacts::IContact* testCallContact() const { return m_TestCallContact; }

    QObject* webButtonHandler() const;
    Utils::WebButtonUiHelper* webButtonUiHelper() const { return m_WebButtonUiHelper; }
    Utils::CallSettingsToolbarHelper* callSettingsToolbarHelper() const { return m_CallSettingsToolbarHelper; }
    // Makes the web view item known to documents (loading its library the
    // first time); false when it cannot be had.
    Q_INVOKABLE bool ensureWebView() const;
    // A double click on a contact's picture: the contact card of the
    // selected contact is asked for (contactCardRequested, and the core's
    // action 15 of the selection when a source offers it).
    Q_INVOKABLE void requestContactCard(QObject* contact);
    // The selection's communication action of that id (call, chat, video
    // call, call from the phone: the actions the buttons' provider leaves to
    // the rows), null when the selection has none.
    Q_INVOKABLE QObject* selectionAction(int id) const;

    // The history button's badge (null once the view's engine is gone).
    Utils::BadgeHandler* badgeHandler() const { return m_BadgeHandler.data(); }
    // The session's communications windows (null without).
    Utils::CommunicationsWindowManager* commsWindowManager() const;
    Utils::MenuBarHandler* menuBarHandler() const { return m_MenuBarHandler; }
    // The banners at the top ("errorInfoModel"; null without a session).
    Models::ErrorInfoModel* errorInfoModel() const { return m_ErrorInfoModel; }
    QString activeView() const { return m_ActiveView; }
    // The directory search behind the search field: its groups, its
    // manager, and the whole directory's model of the Directory view (loaded
    // once per sign-in).
    Vyx::Models::SearchGroups* searchGroupsModel() const { return m_SearchGroups; }
    Utils::Search::SearchManager* searchManager() const { return m_SearchManager; }
    QAbstractItemModel* directoryModel() const { return m_DirectoryModel; }
    // The Directory view's list: the group row "Directory", then the whole
    // directory's people holding the search text (every one for none).
    QAbstractItemModel* directoryList() const { return m_DirectoryList; }
    Vyx::Models::SearchFilter* directoryFilter() const { return m_DirectoryFilter; }

    // The contact list ("contactModel") shows one of three sources: the
    // whole list, the own contacts matching the search, or the directory
    // search's groups.
    QAbstractItemModel* contactListModel() const;
    QAbstractItemModel* contactListSource() const;
    QAbstractItemModel* wholeContactList() const { return m_ContactsSortProxy; }
    // The own contacts found: the group row "Own Contacts", then the
    // contacts holding the text, sorted.
    QAbstractItemModel* ownSearchResults() const;
    Vyx::Models::SearchFilter* ownSearchFilter() const { return m_SearchFilter; }
    // What the communication buttons act on: the selected contacts or
    // history rows (and the number typed), and the selected communications.
    Vyx::Actions::SourceComposite* contactSourceComposite() const { return m_ContactSourceComposite; }
    Vyx::Actions::SourceComposite* activeCommsSourceComposite() const { return m_ActiveCommsSourceComposite; }
    Utils::ContactSelectionHandler* contactSelectionHandler() const { return m_ContactSelectionHandler; }
    Utils::TimelineSelectionHandler* timelineSelectionHandler() const { return m_TimelineSelectionHandler; }
    Utils::ActiveSelectionHandler* activeSelectionHandler() const { return m_ActiveSelectionHandler; }
    // The active communications' list and its selection: the window makes
    // the session's own; another list may take its place until activate().
    void setActiveCommsModel(QAbstractItemModel* model);
    // The session's active communications and the filter the list shows
    // (null without a session).
    Models::ActiveCommsModel* activeCommsSessions() const { return m_ActiveCommsSessions; }
    Models::ActiveCommsFilter* activeCommsFilter() const { return m_ActiveCommsFilter; }
    QObject* activeCommsModelObject() const;
    QObject* activeCommsFilterObject() const;
    QObject* commsSessionUiHelperObject() const;
    QAbstractItemModel* executivesModel() const { return m_ExecutivesModel; }
    QObject* executiveCallContact() const;
    // A new menu (the caller's) whose entries call callAsExecutiveMenuTriggered().
    Q_INVOKABLE QMenu* callAsExecutiveMenu();
    // The objects behind "guestHelper" and "activeCommsDragDropHandler".
    Utils::GuestHelper* guestHelper() const { return m_GuestHelper; }
    Utils::ActiveCommsDragDropHandler* activeCommsDragDropHandler() const { return m_ActiveCommsDragDrop; }
    // The rooms list's filter: the search typed in the rooms view filters
    // it by the literal text.
    void setChatRoomsFilter(QSortFilterProxyModel* filter);
    // The hover pop-up of the contact and history lists.
    // Made, hidden, the first time it is asked for (null without the
    // action-provider factory): most sessions never hover a row.
    ContactMouseOver* contactMouseOver();
    // Where the hover pop-up of `size` goes for the pointer at `cursor`
    // (global) on a screen whose available area is `available`.
    static QPoint contactMouseOverPosition(const QPoint& cursor, const QRect& available, const QSize& size);

    // The window's limits: at least 245 wide (plus the call buttons of the
    // active communications the configuration offers: values 162 to 164,
    // the widths of `images`, transfer, conference and park; a picture that
    // does not load adds nothing) and `baseHeight` + 425 high (+ value 404
    // with value 402); at most the desktop's height.
    static QSize minimumSizeFor(const Vyx::Configuration::Config* config, int baseHeight,
                                const QStringList& images = callButtonImages());
    static QStringList callButtonImages();
    QSize minimumWindowSize() const override;
    QSize maximumWindowSize() const override;

    // Closing never ends the window: it is minimised when the program is
    // pinned to the task bar or no tray can bring it back, hidden otherwise.
    bool canClose() override;
    // Whether a shortcut file in `folder` holds `programPath` (as Latin-1
    // bytes, its first letter upper case); false without the folder.
    static bool isPinnedToTaskBar(const QString& folder, const QString& programPath);
    // The folder of pinned shortcuts (under the home folder; tests point it
    // at a fixture) and the probe for a tray host.
    void setPinnedTaskBarFolder(const QString& folder) { m_PinnedTaskBarFolder = folder; }
    QString pinnedTaskBarFolder() const { return m_PinnedTaskBarFolder; }
    void setTrayAvailability(std::function<bool()> probe) { m_TrayAvailable = std::move(probe); }
    // The help page of the view shown.
    QString helpContext() const override;

signals:
    void activated(bool ok);
    void contactCardRequested(QObject* contact);
    void tavoLinkClicked(const QString& link);
    void timelineFilterFlagChanged();
    void myRoomReadyChanged();
    void searchingChanged();
    void startMyRoom(const QString roomId);
    void startMyRoom();
    void fetchCallLogs();
    void xmppConnectStateChanged();
    void xmppRosterReceivedChanged();
    void offlineModeChanged();
    void showOfflineContactsChanged();
    void showStatusChanged();
    void hasGroupsChanged();
    void onlineContactsCountChanged();
    void dialpadText(QString text);
    void checkVoiceMails();
    void primarySortFieldChanged();
    void selectActiveSession();
    void showSessionDebugWindow();
    void executiveCallContactChanged();
    void ownPresenceExpandedChanged();
    void activeCallChanged();

public slots:
    void showContactList();
    void showRoomsList();
    void showHistory();
    void showDialpad();
    void showEnterpriseDirectory();
    void showWebLinks();
    void activeViewChanged(const QString& view);
    void setSearchFieldFocused();
    void clearSearchField();
    void searchTextChanged(QString text, bool clearSelection);
    void searchTextChanged(QString text);
    // The search 1 s after the last edit (at once for an empty text): the
    // number typed becomes the dialled number, the directories get the text.
    void searchTextChangedDelayed();
    // Enter in the search field (setText: the field's text): a search still
    // waiting runs now, then the number typed is called.
    void triggerDefaultAction(QString text, bool setText);
    void triggerDefaultAction(QString text);
    void triggerDefaultAction();
    // An action of the buttons or menus: a communication started clears
    // the search field (unless it waits for the user's confirmation).
    void commActionTriggered(Vyx::Actions::ActionData& data);
    // The Up and Down keys in the contact list (contact), the history
    // (timeline) or the active communications (neither).
    void moveSelection(bool up, bool contact, bool timeline);
    void moveSelection(bool up, bool contact);
    void moveSelection(bool up);
    // The lists' selections feed the composites the buttons act on; a
    // selection in one list clears the others' (Ctrl keeps them between
    // contacts and active communications).
    void activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void roomsSelectionChanged(int selectedIndex);
    // Shows the hover pop-up for a contact or history row (QObject in the
    // variant) beside the pointer, while this window is the active one.
    void showContactMouseOver(QVariant contact);
    void hideContactMouseOver();
    // The contact list's rows first..last are on screen (the list tells
    // after it moved or changed): presence on demand follows only those.
    void contactRowsShown(int first, int last);
    // Calls > Test Call: calls the test number of the active language, by
    // video when that is offered.
    void testCallTriggered();
    void changeAvatar();
    // The kind of call a double click, Enter in the search field or the dial
    // pad places (core action 4, 5 or 6; the user's "Default Call Type").
    // A kind the selection does not offer places a plain call.
    void setDefaultAction(Vyx::Actions::Action::Id defaultAction);
    Vyx::Actions::Action::Id defaultAction() const { return m_DefaultAction; }

    void preferencesChanged();
    // The session closed: the window goes (from the event loop).
    void cbSessionClosed();
    // The XMPP connection came or went: the offline mode and the
    // connection state are told again.
    void onXmppConnectStateChanged(bool connected);
    // Another device of the user made a session active here.
    void handleBackgroundActivation();
    // Ends the process abnormally, for the crash reporter (shortcut 68,
    // only with "settings/crashing_enabled").
    void crash();
    void myRoomReady();
    // The my-room invitation to the clipboard, or as a new e-mail.
    void copyInvitation();
    void sendInvitation();
    QString getMyRoomToolTip();
    void createBlfWindow(bool available);
    // Shows the team-telephony window again (the user hid it).
    void showBlfWindow();
    // The XMPP console (shortcut 66): made once, raised again while it
    // lives, closed when the session signs out. Nothing without XMPP.
    void showXmppDebugConsole();
    // Window > Call Center: a fresh call-centre agent dialog each time (a
    // living one is closed first).
    void showCallCenterAgentDialog();
    // The call-settings window at `page` (0 the first; pages outside 1 to 4
    // also the first): made once, raised and turned to the page again.
    void openCallSettings(int page);
    void openCallSettings();
    // The call-settings menus' "Configure" entries.
    void openCallSettings(Utils::CallSettingsPage page);
    // The session has presence rules (configuration values 372 and 15): a
    // new rules handler, and "Configure" in the availability menus opens
    // the rules window.
    void presenceRulesEnabled();
    // "Configure Presence": made once, the rules fetched again whenever it
    // was not on screen.
    void showPresenceRulesWindow();
    // The session's presence-on-demand handler follows the result rows of
    // every directory source (the search groups' and the Directory view's).
    void onPresenceOnDemandFeatureEnabled();
    void onMessages(const QVariant& messages, const QVariant& details);
    // The menu bar's Mark as Viewed entries of the history.
    void clearMissedCalls();
    void clearMissedChats();
    void clearUnreadVoiceMails();
    void clearMissedHistory();
    // The history tabs: the filter of the tab at `index`.
    void setFilterForTimelineTab(int index);
    // The active communications' list opened or closed by its header: the
    // state it returns to after the dial pad view.
    void setActiveCommExpanded(bool state);
    // An entry of the executive menu: its data is the contact id of the
    // executive (0: the user) the next calls go out as.
    void callAsExecutiveMenuTriggered(QAction* action);
    void deleteVoicemailsFailed();
    // Asks before deleting the selected history entries; the answer runs
    // deleteVoicemailsConfirmed().
    void deleteVoiceMails();
    void deleteVoicemailsConfirmed();
    // Delete in the history list asks to delete the selection.
    void handleVoicemailDeleteKeyAction(int key);
    void settingVoicemailsReadStatusFailed();
    // The dial pad's number: kept as the last dialled number and made the
    // number the call buttons dial.
    void setDialpadLastDialedNumber(const QString& number);
    // Runs a call action of the dial pad on its number (call 4, call from
    // phone 5, video call 6); false when the pad does not offer it now.
    bool triggerDialpadAction(int actionId);

    // Contact, group and list commands (main_window_contacts.cpp). The
    // menus reach them through the menu handler and the menu actions.
    // Add Contact: a selected directory result already listed is told
    // ("Contact Already Exists"), another gets its contact card; with none
    // selected, an empty card for a new contact.
    void addContactTriggered();
    // Asks before removing the selected contacts (not the directory's
    // results); the question does not block: its answer removes them, if
    // the window, the session and the contacts are still there.
    void removeContactsTriggered();
    // Delete in the contact list removes the selection; other keys are ignored.
    Q_INVOKABLE void triggerDeleteAction(int key_code);
    void addContactsToGroupTriggered(int groupId);
    void removeContactsFromGroupTriggered(int groupId);
    // New Group: one name window at a time, accepted only while XMPP is up.
    void displayAddGroup();
    void groupDialogAccepted(QString text);
    Q_INVOKABLE void addNewGroup(QString text);
    void contactSortByFirstNameTriggered();
    void contactSortByLastNameTriggered();
    void showOfflineContactsTriggered(bool checked);
    void showStatusTriggered(bool checked);
    void clearAvatar();

private slots:
    void finishActivation(bool loaded);
    void onXmppConnectStateChanged();
    void updateActiveCall();
    void watchSession(QObject* session);

public:
    // The team-telephony window (null until the service offers it).
    BlfWindow* blfWindow() const { return m_BlfWindow.data(); }
    // The team-telephony window, when there is one, has been placed beside
    // this one (and shown, unless the user keeps it hidden): it comes a few
    // passes after this window's first show, later while a menu is open.
    bool isBlfWindowPlaced() const { return !m_BlfWindow || m_BlfPlaced; }
    // The secondary windows while they live (null otherwise).
    XmppDebugConsole* xmppDebugConsole() const;
    Dialogs::CallCenterAgentDialog* callCenterAgentDialog() const;
    CallSettings* callSettingsWindow() const;
    PresenceRulesWindow* presenceRulesWindow() const;
    Vyx::Services::PresenceRulesHandler* presenceRulesHandler() const;

protected:
    // Losing the activation hides the hover pop-up; a language change
    // re-titles the search's groups.
    void changeEvent(QEvent* event) override;
    // The document hides its tool tip.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Contact commands (main_window_contacts.cpp).
    void connectContactCommands();
    void removeContactsConfirmed();
    void applyPrimarySortField(int field);
    Vyx::Contacts::Contacts* contactsManager() const;
    QPointer<Widgets::GroupNameInput> m_GroupNameInput;

    bool m_ActivationDone = false;
    // The team-telephony window waits for the pass after this one's first
    // show, and for a menu open then to close.
    bool m_BlfShowPending = false;
    bool m_FirstShowSettled = false;
    bool m_BlfPlaced = false;
    QPointer<QWidget> m_PopupBeforeBlf;
    void retryBlfShow();
    void connectMenuHandler();
    void placeBlfWindow();
    // The team-telephony window, its document made, placed and shown.
    void showNewBlfWindow();
    void step(const char* name);
    void showView(const QString& view, int leftPaneButton);
    void setTimelineFilter(int type);
    Vyx::Sessions::SessionManagerBase* session() const;
    // The language the user chose ("settings/language/active", "en" unset).
    static QString activeLanguage();

public:
    // The test-call number for the language out of configuration value 72's
    // (language, number) pairs: the language's own, else the first number
    // given, else empty.
    static QString testCallNumber(const QVariant& pairs, const QString& language);

private:
    QStringList m_ConstructionSteps;
    QString m_ActiveView;
    QPointer<Providers::Factory> m_ProvidersFactory;
    QPointer<Utils::CommunicationsWindowManager> m_CommsWindowManager;
    Utils::ContactSelectionHandler* m_ContactSelectionHandler = nullptr;
    Utils::TimelineSelectionHandler* m_TimelineSelectionHandler = nullptr;
    Utils::ActiveSelectionHandler* m_ActiveSelectionHandler = nullptr;
    Vyx::Actions::Provider* m_ActionsProvider = nullptr;
    // The selection's every action, for the default action (the bottom
    // bar's provider leaves the call out: the row's own buttons call).
    Vyx::Actions::Provider* m_DefaultActionsProvider = nullptr;
    Vyx::Actions::Action::Id m_DefaultAction = Vyx::Actions::Action::Call;
    QPointer<Vyx::Client> m_Client;
    QPointer<Utils::MyRoomHelper> m_MyRoomHelper;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QPointer<Providers::MenuActionProvider> m_MenuActions;
    QString m_SearchText;
    bool m_MyRoomReady = false;
    bool m_OfflineMode = false;
    bool m_ShowOfflineContacts = false;
    bool m_ShowStatus = false;
    QAbstractItemModel* m_ContactModel = nullptr;
    QItemSelectionModel* m_ContactSelectionModel = nullptr;
    QPointer<Vyx::Models::Timeline> m_TimelineModel;
    int m_TimelineFilterFlag = 0;
    Models::TimeLineTabsModel* m_TimelineTabsModel = nullptr;
    QAbstractItemModel* m_TimelineTabsSorted = nullptr;
    Vyx::Models::TimelineFilter* m_TimelineFilter = nullptr;
    Utils::TimelineUiHelper* m_TimelineUiHelper = nullptr;
    // Owned by the window until activate() gives it to the view's engine.
    QPointer<Utils::BadgeHandler> m_BadgeHandler;
    QAbstractItemModel* m_FavoriteModel = nullptr;
    Utils::MenuHandler* m_MenuHandler = nullptr;
    Utils::MenuBarHandler* m_MenuBarHandler = nullptr;
    // Bound to the setting "mainWindow/ownPresenceExpanded" (shown at first)
    // for every account.
    bool m_OwnPresenceExpanded = true;
    bool m_ActiveCommsOpen = true;
    ViewTimer* m_SearchTimer = nullptr;
    QIdentityProxyModel* m_ContactListModel = nullptr;
    QPointer<QAbstractItemModel> m_ActiveCommsModel;
    Models::ActiveCommsModel* m_ActiveCommsSessions = nullptr;
    Models::ActiveCommsFilter* m_ActiveCommsFilter = nullptr;
    Utils::CommunicationSessionUiHelper* m_CommsSessionUiHelper = nullptr;
    Utils::GuestHelper* m_GuestHelper = nullptr;
    Utils::ActiveCommsDragDropHandler* m_ActiveCommsDragDrop = nullptr;
    QAbstractItemModel* m_ExecutivesModel = nullptr;
    // The executive menus handed to the document (they have no parent).
    QList<QPointer<QMenu>> m_ExecutiveMenus;
    QAbstractItemModel* m_ContactsSortProxy = nullptr;
    Vyx::Models::SearchFilter* m_SearchFilter = nullptr;
    QSortFilterProxyModel* m_OwnSearchSortProxy = nullptr;
    QAbstractItemModel* m_OwnSearchGroup = nullptr;
    QPointer<QSortFilterProxyModel> m_ChatRoomsFilter;
    Vyx::Actions::SourceComposite* m_ContactSourceComposite = nullptr;
    Vyx::Actions::SourceComposite* m_ActiveCommsSourceComposite = nullptr;
    // One action source per contact shown in a selection, made on demand.
    QHash<QObject*, QPointer<Vyx::Actions::Source>> m_ContactSources;
    Vyx::Actions::Source* sourceOf(QObject* object);
    QList<Vyx::Actions::Source*> sourcesOf(const QItemSelection& selection, int role);
    void updateComposite(Vyx::Actions::SourceComposite* composite, const QItemSelection& selected,
                         const QItemSelection& deselected, int role);
    void setContactListSource(QAbstractItemModel* source);
    QPointer<ContactMouseOver> m_ContactMouseOver;
    bool m_Activated = false;
    QPointer<BlfWindow> m_BlfWindow;
    QPointer<XmppDebugConsole> m_XmppDebugConsole;
    QPointer<Dialogs::CallCenterAgentDialog> m_CallCenterAgentDialog;
    QPointer<CallSettings> m_CallSettings;
    QPointer<Vyx::Services::PresenceRulesHandler> m_PresenceRulesHandler;
    QPointer<PresenceRulesWindow> m_PresenceRulesWindow;
    // Join My Room, the rooms button and the menu bar's My Room: the
    // my-room area starts the room (the user's own for an empty id) and the
    // session joins it.
    void startRoom(const QString& roomId);
    Models::LeftPaneButtonsModel* m_LeftPaneButtonsModel = nullptr;
    Models::LeftPaneButtonsSortModel* m_LeftPaneButtonsSorted = nullptr;
    Models::DialpadButtonsModel* m_DialpadButtonsModel = nullptr;
    Vyx::Actions::Provider* m_DialpadActionsProvider = nullptr;
    Vyx::Contacts::IContact* m_DialContact = nullptr;
    Vyx::Actions::Provider* m_TestCallProvider = nullptr;
    Vyx::Contacts::IContact* m_TestCallContact = nullptr;
    QPointer<QObject> m_ActiveCall;
    Vyx::Models::SearchGroups* m_SearchGroups = nullptr;
    Utils::Search::SearchManager* m_SearchManager = nullptr;
    QAbstractItemModel* m_DirectoryModel = nullptr;
    Vyx::Models::SearchFilter* m_DirectoryFilter = nullptr;
    QAbstractItemModel* m_DirectoryList = nullptr;
    void makeDirectoryList();
    void filterDirectory();
    Utils::WebButtonUiHelper* m_WebButtonUiHelper = nullptr;
    Utils::CallSettingsToolbarHelper* m_CallSettingsToolbarHelper = nullptr;
    Models::ErrorInfoModel* m_ErrorInfoModel = nullptr;
    QStandardItem* m_OwnContactsTitle = nullptr;
    QString m_PinnedTaskBarFolder;
    std::function<bool()> m_TrayAvailable;
    // Outlives the view's engine, which asks it for its network access.
    std::unique_ptr<Utils::DemoWebPagesFactory> m_WebPages;
};

} // namespace QML
