/*
 * Declares the window the QML document talks to. Nearly all of its Q_PROPERTYs, slots and
 * Q_INVOKABLEs forward to a single collaborator each. Its NOTIFY signals are emitted by this
 * window, and several of them are raised through connections made in connectCollaborators. Some
 * accessors null-check collaborators that the constructor creates late (menus, executives, call
 * settings, team telephony, secondary windows, my room), so they can be read while the constructor
 * is still running. The collaborators are raw pointers set by the constructor, while the session,
 * factory, database and window manager are QPointers that turn null when their objects are
 * deleted.
 */
#pragma once

#include "libqml/window/qml_window.h"

#include "Models/active_comms_model.h"
#include "Models/left_pane_buttons_model.h"
#include "Models/timeline_tabs_model.h"
#include "Providers/Factory/factory.h"
#include "Providers/config_xml.h"
#include "Utils/Menu/call_settings_toolbar_helper.h"
#include "Utils/Menu/executive_call_menus.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/badge_handler.h"
#include "Utils/communication_session_ui_helper.h"
#include "Utils/web_button_ui_helper.h"
#include "libqml/components/blf_window/blf_window.h"
#include "libqml/components/mainwindow/active_communications.h"
#include "libqml/components/mainwindow/call_settings_host.h"
#include "libqml/components/mainwindow/contact_hover_popup.h"
#include "libqml/components/mainwindow/contact_list_commands.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/components/mainwindow/list_selections.h"
#include "libqml/components/mainwindow/main_window_banners.h"
#include "libqml/components/mainwindow/main_window_closing.h"
#include "libqml/components/mainwindow/main_window_contact_list.h"
#include "libqml/components/mainwindow/main_window_dial_pad.h"
#include "libqml/components/mainwindow/main_window_document.h"
#include "libqml/components/mainwindow/main_window_geometry.h"
#include "libqml/components/mainwindow/main_window_history.h"
#include "libqml/components/mainwindow/main_window_menus.h"
#include "libqml/components/mainwindow/main_window_relays.h"
#include "libqml/components/mainwindow/main_window_search.h"
#include "libqml/components/mainwindow/main_window_shortcuts.h"
#include "libqml/components/mainwindow/main_window_views.h"
#include "libqml/components/mainwindow/main_window_web_button.h"
#include "libqml/components/mainwindow/my_room_host.h"
#include "libqml/components/mainwindow/own_presence_block.h"
#include "libqml/components/mainwindow/secondary_windows.h"
#include "libqml/components/mainwindow/team_telephony_host.h"
#include "libqml/components/mainwindow/unread_badges.h"

#include <Vyx/Actions/Action.h>
#include <Vyx/Databases/Comms.h>
#include <Vyx/Actions/Provider.h>

#include <QItemSelection>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;

namespace Vyx {
class Client;
}
namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Utils {
class CommunicationsWindowManager;
}

namespace QML {

// Only declared, as the header returns these windows by pointer.
class CallSettings;
class PresenceRulesWindow;
class XmppDebugConsole;

// The signed-in user's main window ("qrc:/windows/MainWindow/MainWindow.qml"),
// the frame of the collaborators below: the constructor makes them in a fixed
// order, activate() hands them to the document; its members forward to them.
class MainWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QObject* ownContact READ ownContact CONSTANT)
    Q_PROPERTY(int timelinefilterflag READ getTimelineFilterFlag NOTIFY timelineFilterFlagChanged)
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
    Q_PROPERTY(QObject* configXml READ configXml CONSTANT)
    Q_PROPERTY(bool ownPresenceExpanded READ isOwnPresenceExpanded WRITE setOwnPresenceExpanded NOTIFY
                   ownPresenceExpandedChanged)
    Q_PROPERTY(QObject* leftpaneButtonsModel READ leftpaneButtonsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* leftpaneButtonsSorted READ leftpaneButtonsSorted CONSTANT)
    Q_PROPERTY(QAbstractItemModel* dialpadButtonsModel READ dialpadButtonsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* actionsProvider READ actionsProvider CONSTANT)
    Q_PROPERTY(QAbstractItemModel* dialpadActionsProvider READ dialpadActionsProvider CONSTANT)
    Q_PROPERTY(QString lastDialedNumber READ getLastDialedNumber)
    Q_PROPERTY(QObject* activeCall READ activeCall NOTIFY activeCallChanged)
    Q_PROPERTY(QObject* webButtonHandler READ webButtonHandler CONSTANT)
    Q_PROPERTY(QObject* webButtonUiHelper READ webButtonUiHelper CONSTANT)
    Q_PROPERTY(QObject* callSettingsToolbarHelper READ callSettingsToolbarHelper CONSTANT)
    Q_PROPERTY(QObject* activeCommsModel READ activeCommsModelObject CONSTANT)
    Q_PROPERTY(QObject* activeCommsFilter READ activeCommsFilterObject CONSTANT)
    Q_PROPERTY(QObject* commsSessionUiHelper READ commsSessionUiHelperObject CONSTANT)
    Q_PROPERTY(QAbstractItemModel* executivesModel READ executivesModel CONSTANT)
    Q_PROPERTY(QObject* executiveCallContact READ executiveCallContact NOTIFY executiveCallContactChanged)

public:
    // searchTimer, null by default, goes to the directory search. The constructor builds the
    // collaborators in the order their dependencies need.
    MainWindow(Vyx::Client* client, Providers::Factory* factory, Providers::MenuActionProvider* menuActions,
               Vyx::Databases::Comms* commsDatabase, Utils::CommunicationsWindowManager* commsManager, bool alwaysOnTop,
               Utils::WindowOwner parent, ViewTimer* searchTimer = nullptr);
    // The session's local communications database (null without one).
    Vyx::Databases::Comms* commsDatabase() const { return m_CommsDatabase; }
    // Saves the geometry and unloads the document before the collaborators go.
    ~MainWindow() override;

    // Hands the collaborators to the document and loads it in passes, once;
    // activated(ok) follows (false at once when it cannot be compiled).
    bool activate();
    // True once finishActivation has run, whether or not the document loaded; activate() alone
    // doesn't set it.
    bool isActivationDone() const { return m_ActivationDone; }
    // The first frame, drawn while hidden (see MainWindowDocument).
    void prepareFirstFrame() { m_Document->prepareFirstFrame(); }
    // What the constructor and activate() did, in order.
    QStringList constructionSteps() const { return m_ConstructionSteps; }
    // Static, so the names can be read without a window.
    static QStringList contextPropertyNames() { return MainWindowDocument::contextPropertyNames(); }

    // The own presence block (see OwnPresenceBlock).
    QObject* ownContact() const { return m_Presence->ownContact(); }
    // Both isXmppConnected and isXmppError are announced by the single xmppConnectStateChanged
    // signal.
    bool isXmppConnected() const { return m_Presence->isXmppConnected(); }
    bool isXmppError() const { return m_Presence->isXmppError(); }
    bool isRosterReceived() const { return m_Presence->isRosterReceived(); }
    bool isOfflineMode() const { return m_Presence->isOfflineMode(); }
    // READ and WRITE of ownPresenceExpanded; the value itself lives in the presence block.
    bool isOwnPresenceExpanded() const { return m_Presence->isOwnPresenceExpanded(); }
    void setOwnPresenceExpanded(bool expanded) { m_Presence->setOwnPresenceExpanded(expanded); }
    // The history (see MainWindowHistory).
    Q_INVOKABLE int getTimelineFilterFlag() const { return m_History->filterFlag(); }
    QObject* timelineTabsModel() const { return m_History->tabsModel(); }
    QObject* timelineTabsSorted() const { return m_History->tabsSorted(); }
    Vyx::Models::TimelineFilter* timelineFilter() const { return m_History->filter(); }
    Utils::TimelineUiHelper* timelineUiHelper() const { return m_History->uiHelper(); }
    // My room (see MyRoomHost).
    bool isMyRoomReady() const { return m_MyRoom && m_MyRoom->isMyRoomReady(); }
    bool hasMyRoom() const { return m_MyRoom && m_MyRoom->hasMyRoom(); }
    // The contact list (see MainWindowContactList).
    bool isSearching() const { return m_ContactList->isSearching(); }
    bool showOfflineContacts() const { return m_ContactList->showOfflineContacts(); }
    bool showStatus() const { return m_ContactList->showStatus(); }
    bool hasGroups() const { return m_ContactList->hasGroups(); }
    int onlineContactsCount() const { return m_ContactList->onlineContactsCount(); }
    // The same model activate() hands the document.
    QAbstractItemModel* actionsProvider() const { return m_ContactList->actionsProvider(); }
    // Q_INVOKABLE so the document can call them; both go to the contact list.
    Q_INVOKABLE void requestContactCard(QObject* contact) { m_ContactList->requestContactCard(contact); }
    Q_INVOKABLE QObject* selectionAction(int id) const { return m_ContactList->selectionAction(id); }
    // Null when no factory was given or once the factory is deleted.
    QObject* configXml() const { return m_ProvidersFactory ? m_ProvidersFactory->configXML() : nullptr; }
    // The views and the left pane (see MainWindowViews).
    QObject* leftpaneButtonsModel() const { return m_Views->buttonsModel(); }
    QAbstractItemModel* leftpaneButtonsSorted() const { return m_Views->buttonsSorted(); }
    // State name of the QML activeView item. It stays empty until finishActivation reads it, and
    // activeViewChanged updates it afterwards.
    QString activeView() const { return m_ActiveView; }
    // The dial pad (see MainWindowDialPad).
    QAbstractItemModel* dialpadButtonsModel() const { return m_DialPad->buttonsModel(); }
    QAbstractItemModel* dialpadActionsProvider() const { return m_DialPad->actionsProvider(); }
    QString getLastDialedNumber() const { return m_DialPad->lastDialedNumber(); }
    // The contact that stands for the dial pad's number; the constructor also hands it to the
    // directory search.
    Vyx::Contacts::IContact* dialContact() const { return m_DialPad->dialContact(); }
    // Call settings and the test call (see CallSettingsHost).
    Vyx::Contacts::IContact* testCallContact() const { return m_Calls ? m_Calls->testCallContact() : nullptr; }
    Utils::CallSettingsToolbarHelper* callSettingsToolbarHelper() const
    {
        return m_Calls ? m_Calls->toolbarHelper() : nullptr;
    }
    // The web button (see MainWindowWebButton).
    QObject* webButtonHandler() const { return m_WebButton->handler(); }
    Utils::WebButtonUiHelper* webButtonUiHelper() const { return m_WebButton->uiHelper(); }
    Q_INVOKABLE bool ensureWebView() const { return MainWindowWebButton::ensureWebView(); }
    // The history button's badge (null once the view's engine is gone).
    Utils::BadgeHandler* badgeHandler() const { return m_Badges ? m_Badges->badgeHandler() : nullptr; }
    Utils::CommunicationsWindowManager* commsWindowManager() const { return m_CommsWindowManager.data(); }
    // changeEvent also uses this as a guard, since the handler stays null until m_Menus exists.
    Utils::MenuBarHandler* menuBarHandler() const { return m_Menus ? m_Menus->menuBar() : nullptr; }
    // The banners at the top (null without a session).
    Models::ErrorInfoModel* errorInfoModel() const { return m_Banners->errorInfoModel(); }
    // The search and the directory lists (see MainWindowSearch).
    Vyx::Models::SearchGroups* searchGroupsModel() const { return m_Search->searchGroups(); }
    Utils::Search::SearchManager* searchManager() const { return m_Search->searchManager(); }
    QAbstractItemModel* directoryModel() const { return m_Search->directoryModel(); }
    QAbstractItemModel* directoryList() const { return m_Search->directoryList(); }
    Vyx::Models::SearchFilter* directoryFilter() const { return m_Search->directoryFilter(); }
    QAbstractItemModel* ownSearchResults() const { return m_Search->ownSearchResults(); }
    Vyx::Models::SearchFilter* ownSearchFilter() const { return m_Search->ownSearchFilter(); }
    void setChatRoomsFilter(QSortFilterProxyModel* filter) { m_Search->setChatRoomsFilter(filter); }
    QAbstractItemModel* contactListModel() const { return m_ContactList->listModel(); }
    QAbstractItemModel* contactListSource() const { return m_ContactList->source(); }
    QAbstractItemModel* wholeContactList() const { return m_ContactList->wholeContactList(); }
    // What the communication buttons act on (see ListSelections).
    Vyx::Actions::SourceComposite* contactSourceComposite() const { return m_Selections->contactComposite(); }
    Vyx::Actions::SourceComposite* activeCommsSourceComposite() const { return m_Selections->activeComposite(); }
    Utils::ContactSelectionHandler* contactSelectionHandler() const { return m_Selections->contactHandler(); }
    // Taken from MainWindowHistory, not from ListSelections; it is the same handler activate()
    // hands the document.
    Utils::TimelineSelectionHandler* timelineSelectionHandler() const { return m_History->selectionHandler(); }
    Utils::ActiveSelectionHandler* activeSelectionHandler() const { return m_Selections->activeHandler(); }
    // The active communications (see ActiveCommunications).
    void setActiveCommsModel(QAbstractItemModel* model)
    {
        // Ignored once activate() has run, because the document has already been given the current
        // model.
        if (!m_Activated)
            m_Active->setModel(model);
    }
    QObject* activeCall() const { return m_Active->activeCall(); }
    Models::ActiveCommsModel* activeCommsSessions() const { return m_Active->sessions(); }
    Models::ActiveCommsFilter* activeCommsFilter() const { return m_Active->filter(); }
    // QObject* twins of the two accessors above, typed for the Q_PROPERTYs.
    QObject* activeCommsModelObject() const { return m_Active->sessions(); }
    QObject* activeCommsFilterObject() const { return m_Active->filter(); }
    QObject* commsSessionUiHelperObject() const { return m_Active->uiHelper(); }
    // The same objects activate() hands the document.
    Utils::GuestHelper* guestHelper() const { return m_Active->guestHelper(); }
    Utils::ActiveCommsDragDropHandler* activeCommsDragDropHandler() const { return m_Active->dragDropHandler(); }
    // Whom calls go out as (null while the constructor runs).
    QAbstractItemModel* executivesModel() const { return m_Executives ? m_Executives->executivesModel() : nullptr; }
    // Its NOTIFY signal is relayed from ExecutiveCallMenus::executiveCallContactChanged.
    QObject* executiveCallContact() const { return m_Executives ? m_Executives->executiveCallContact() : nullptr; }
    Q_INVOKABLE QMenu* callAsExecutiveMenu() { return m_Executives->callAsExecutiveMenu(); }
    // The hover pop-up of the contact and history lists.
    ContactMouseOver* contactMouseOver() { return m_HoverPopup->popup(); }
    // Static pass-through to ContactHoverPopup::position, usable without a window.
    static QPoint contactMouseOverPosition(const QPoint& cursor, const QRect& available, const QSize& size)
    {
        return ContactHoverPopup::position(cursor, available, size);
    }
    // The window's limits (see MainWindowGeometry).
    static QSize minimumSizeFor(const Vyx::Configuration::Config* config, int baseHeight,
                                const QStringList& images = callButtonImages())
    {
        // images defaults to callButtonImages().
        return MainWindowGeometry::minimumSizeFor(config, baseHeight, images);
    }
    // The images the minimum size is measured against when no others are given.
    static QStringList callButtonImages() { return MainWindowGeometry::callButtonImages(); }
    QSize minimumWindowSize() const override;
    QSize maximumWindowSize() const override { return MainWindowGeometry::maximumSize(); }
    // Closing never ends the window (see MainWindowClosing).
    bool canClose() override { return m_Closing->close(); }
    // Static pass-through, usable without a window.
    static bool isPinnedToTaskBar(const QString& folder, const QString& programPath)
    {
        return MainWindowClosing::isPinnedToTaskBar(folder, programPath);
    }
    void setPinnedTaskBarFolder(const QString& folder) { m_Closing->setPinnedTaskBarFolder(folder); }
    QString pinnedTaskBarFolder() const { return m_Closing->pinnedTaskBarFolder(); }
    // The probe is moved into MainWindowClosing.
    void setTrayAvailability(std::function<bool()> probe) { m_Closing->setTrayAvailability(std::move(probe)); }
    // The help context is the active view's name, which stays empty before the document reports
    // one.
    QString helpContext() const override { return m_ActiveView; }

    BlfWindow* blfWindow() const { return m_TeamTelephony ? m_TeamTelephony->blfWindow() : nullptr; }
    // Counts as placed when there is no team telephony host, for example during construction.
    bool isBlfWindowPlaced() const { return !m_TeamTelephony || m_TeamTelephony->isBlfWindowPlaced(); }
    // Null without the secondary windows, for example during construction.
    XmppDebugConsole* xmppDebugConsole() const { return m_Secondary ? m_Secondary->xmppDebugConsole() : nullptr; }
    Dialogs::CallCenterAgentDialog* callCenterAgentDialog() const
    {
        return m_Secondary ? m_Secondary->callCenterAgentDialog() : nullptr;
    }
    CallSettings* callSettingsWindow() const { return m_Calls ? m_Calls->callSettingsWindow() : nullptr; }
    PresenceRulesWindow* presenceRulesWindow() const
    {
        return m_Secondary ? m_Secondary->presenceRulesWindow() : nullptr;
    }
    Vyx::Services::PresenceRulesHandler* presenceRulesHandler() const
    {
        return m_Secondary ? m_Secondary->presenceRulesHandler() : nullptr;
    }
    static QString testCallNumber(const QVariant& pairs, const QString& language)
    {
        return CallSettingsHost::testCallNumber(pairs, language);
    }

signals:
    // Emitted by finishActivation, either after the document's passes or at once when loading
    // cannot start.
    void activated(bool ok);
    void contactCardRequested(QObject* contact);
    void tavoLinkClicked(const QString& link);
    void timelineFilterFlagChanged();
    void myRoomReadyChanged();
    void searchingChanged();
    // Two overloads. connectCollaborators picks them with qOverload and QOverload: the one without
    // arguments goes to MyRoomHost::startMyRoom, and the QString one goes to startRoom.
    void startMyRoom(const QString roomId);
    void startMyRoom();
    // Relayed from MainWindowHistory::fetchCallLogs.
    void fetchCallLogs();
    void xmppConnectStateChanged();
    void xmppRosterReceivedChanged();
    void offlineModeChanged();
    void showOfflineContactsChanged();
    void showStatusChanged();
    void hasGroupsChanged();
    void onlineContactsCountChanged();
    void dialpadText(QString text);
    // Passed on to MainWindowRelays::checkVoiceMails.
    void checkVoiceMails();
    // Raised through a connection from ContactListCommands and passed on to MainWindowRelays.
    void primarySortFieldChanged();
    // Emitted at the end of every activeViewChanged.
    void selectActiveSession();
    void showSessionDebugWindow();
    void executiveCallContactChanged();
    void ownPresenceExpandedChanged();
    // Relayed from ActiveCommunications::activeCallChanged; it notifies the activeCall property.
    void activeCallChanged();

public slots:
    // The views (see MainWindowViews).
    void showContactList() { m_Views->showView(QStringLiteral("contactsView"), 0); }
    void showRoomsList();
    // Shows historyView (index 2), then the filter named by the sender's timelineFilterType
    // property.
    void showHistory();
    void showDialpad() { m_Views->showView(QStringLiteral("dialpadView"), 3); }
    void showEnterpriseDirectory() { m_Views->showView(QStringLiteral("directoryView"), 4); }
    void showWebLinks() { m_Views->showView(QStringLiteral("webButtonView"), 5); }
    // Slot for the activeView item's stateChanged, connected in finishActivation.
    void activeViewChanged(const QString& view);
    // Shows the contact list first, then asks the document to focus its search field.
    void setSearchFieldFocused();
    // Calls the document's clearSearchField; commActionTriggered queues this slot after
    // communication actions.
    void clearSearchField() { m_Document->invoke("clearSearchField"); }
    // The search field (see MainWindowSearch).
    void searchTextChanged(QString text, bool clearSelection) { m_Search->searchTextChanged(text, clearSelection); }
    // Without the flag, the selection is cleared.
    void searchTextChanged(QString text) { searchTextChanged(text, true); }
    void searchTextChangedDelayed() { m_Search->searchTextChangedDelayed(); }
    void triggerDefaultAction(QString text, bool setText) { m_Search->triggerDefaultAction(text, setText); }
    void triggerDefaultAction(QString text) { triggerDefaultAction(text, false); }
    // Both defaults apply: no text, and the text is not set.
    void triggerDefaultAction() { triggerDefaultAction(QString(), false); }
    void commActionTriggered(Vyx::Actions::ActionData& data);
    // The Up and Down keys, and the lists' selections (see ListSelections).
    void moveSelection(bool up, bool contact, bool timeline) { m_Selections->moveSelection(up, contact, timeline); }
    void moveSelection(bool up, bool contact) { moveSelection(up, contact, false); }
    // With only a direction given, the contact list moves.
    void moveSelection(bool up) { moveSelection(up, true, false); }
    void activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
    {
        m_Selections->activeSelectionChanged(selected, deselected);
    }
    void contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
    {
        m_Selections->contactSelectionChanged(selected, deselected);
    }
    void timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
    {
        m_Selections->timelineSelectionChanged(selected, deselected);
    }
    // The room index is ignored; any rooms selection only clears the active communications'
    // selection.
    void roomsSelectionChanged(int /*selectedIndex*/) { m_Selections->roomsSelectionChanged(); }
    // The popup is also hidden when the window loses activation.
    void showContactMouseOver(QVariant contact) { m_HoverPopup->show(contact); }
    void hideContactMouseOver() { m_HoverPopup->hide(); }
    void contactRowsShown(int first, int last) { m_ContactList->contactRowsShown(first, last); }
    void testCallTriggered() { m_Calls->testCallTriggered(); }
    void changeAvatar() { m_Presence->changeAvatar(); }
    void setDefaultAction(Vyx::Actions::Action::Id defaultAction) { m_ContactList->setDefaultAction(defaultAction); }
    Vyx::Actions::Action::Id defaultAction() const { return m_ContactList->defaultAction(); }

    // Runs on preference changes: it updates call settings and the web links' language, then
    // places the BLF window again.
    void preferencesChanged();
    void cbSessionClosed();
    void onXmppConnectStateChanged(bool connected) { m_Presence->onXmppConnectStateChanged(connected); }
    // The crash reporter's trial (see MainWindowShortcuts).
    void crash() { MainWindowShortcuts::crash(); }
    void myRoomReady() { m_MyRoom->myRoomReady(); }
    void copyInvitation() { m_MyRoom->copyInvitation(); }
    void sendInvitation() { m_MyRoom->sendInvitation(); }
    QString getMyRoomToolTip() { return m_MyRoom->getMyRoomToolTip(); }
    void createBlfWindow(bool available) { m_TeamTelephony->createBlfWindow(available); }
    void showBlfWindow() { m_TeamTelephony->showBlfWindow(); }
    // The secondary windows (see SecondaryWindows) and call settings.
    void showXmppDebugConsole() { m_Secondary->showXmppDebugConsole(); }
    void showCallCenterAgentDialog() { m_Secondary->showCallCenterAgentDialog(); }
    void openCallSettings(int page) { m_Calls->openCallSettings(page); }
    void openCallSettings() { m_Calls->openCallSettings(); }
    // Three overloads: by page number, by Utils::CallSettingsPage, or with the host's default
    // page.
    void openCallSettings(Utils::CallSettingsPage page) { m_Calls->openCallSettings(page); }
    void presenceRulesEnabled() { m_Secondary->presenceRulesEnabled(); }
    void showPresenceRulesWindow() { m_Secondary->showPresenceRulesWindow(); }
    void onPresenceOnDemandFeatureEnabled() { m_Search->onPresenceOnDemandFeatureEnabled(); }
    void onMessages(const QVariant& messages, const QVariant& details) { m_Relays->onMessages(messages, details); }
    // The history's entries and voice mails (see MainWindowHistory).
    void clearMissedCalls() { m_History->clearMissedCalls(); }
    void clearMissedChats() { m_History->clearMissedChats(); }
    void clearUnreadVoiceMails() { m_History->clearUnreadVoiceMails(); }
    void clearMissedHistory() { m_History->clearMissedHistory(); }
    void setFilterForTimelineTab(int index) { m_History->setFilterForTab(index); }
    // Opens or closes the active communications.
    void setActiveCommExpanded(bool state) { m_Active->setOpen(state); }
    void callAsExecutiveMenuTriggered(QAction* action) { m_Executives->callAsExecutiveMenuTriggered(action); }
    void deleteVoicemailsFailed() { m_History->deleteFailed(); }
    void deleteVoiceMails() { m_History->deleteVoiceMails(); }
    // Passes on the signal's sender, which is null for a direct call.
    void deleteVoicemailsConfirmed() { m_History->deleteConfirmed(sender()); }
    void handleVoicemailDeleteKeyAction(int key) { m_History->handleDeleteKey(key); }
    void settingVoicemailsReadStatusFailed() { m_History->readStatusFailed(); }
    // The dial pad's number and its call actions (see MainWindowDialPad).
    void setDialpadLastDialedNumber(const QString& number) { m_DialPad->setLastDialedNumber(number); }
    // False while the dial pad doesn't exist yet. The contact list reaches this through a lambda
    // made before the dial pad.
    bool triggerDialpadAction(int actionId) { return m_DialPad && m_DialPad->triggerAction(actionId); }
    // Contact, group and list commands (see ContactListCommands).
    void addContactTriggered() { m_Commands->addContactTriggered(); }
    void removeContactsTriggered() { m_Commands->removeContactsTriggered(); }
    Q_INVOKABLE void triggerDeleteAction(int key_code) { m_Commands->triggerDeleteAction(key_code); }
    void addContactsToGroupTriggered(int groupId) { m_Commands->addContactsToGroupTriggered(groupId); }
    void removeContactsFromGroupTriggered(int groupId) { m_Commands->removeContactsFromGroupTriggered(groupId); }
    void displayAddGroup() { m_Commands->displayAddGroup(); }
    // The dialog slot and the Q_INVOKABLE below add a group the same way.
    void groupDialogAccepted(QString text) { m_Commands->addNewGroup(text); }
    Q_INVOKABLE void addNewGroup(QString text) { m_Commands->addNewGroup(text); }
    // Sort commands; the resulting change reaches the relays, the search and the BLF window.
    void contactSortByFirstNameTriggered() { m_Commands->contactSortByFirstNameTriggered(); }
    void contactSortByLastNameTriggered() { m_Commands->contactSortByLastNameTriggered(); }
    void showOfflineContactsTriggered(bool checked) { m_Commands->showOfflineContactsTriggered(checked); }
    void showStatusTriggered(bool checked) { m_Commands->showStatusTriggered(checked); }
    void clearAvatar() { m_Presence->clearAvatar(); }

private slots:
    // Private slot connected to documentReady in activate(); it is also called directly when
    // loading cannot start.
    void finishActivation(bool loaded);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Called once, at the end of the constructor.
    void connectCollaborators();
    // Names are Latin-1 literals; constructionSteps() returns them in order.
    void step(const char* name) { m_ConstructionSteps.append(QString::fromLatin1(name)); }
    // The commands hold this through a lambda before the team telephony host exists, hence the
    // check.
    void sortBlfWindow(int field)
    {
        if (m_TeamTelephony)
            m_TeamTelephony->changePrimarySortField(field);
    }

    // Declared first, so it is initialized first. It takes the session from the client rather than
    // from m_Session, which is initialized later.
    ContactHoverPopup* m_HoverPopup;
    bool m_ActivationDone = false;
    // Set at the start of activate(), whereas m_ActivationDone is set at its end.
    bool m_Activated = false;
    // Steps of the constructor, the document and activate(), in the order they ran.
    QStringList m_ConstructionSteps;
    // Name of the view shown; it also serves as the help context.
    QString m_ActiveView;
    // These QPointers turn null once their objects are deleted; configXml and minimumWindowSize
    // check for that before use.
    QPointer<Providers::Factory> m_ProvidersFactory;
    QPointer<Utils::CommunicationsWindowManager> m_CommsWindowManager;
    // The client's session at construction.
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QPointer<Vyx::Databases::Comms> m_CommsDatabase;
    // Raw pointers to the collaborators, each null until the constructor makes it, in the order
    // their dependencies need.
    MainWindowClosing* m_Closing = nullptr;
    // Made before the other collaborators; its step names reach m_ConstructionSteps through the
    // constructor's lambda.
    MainWindowDocument* m_Document = nullptr;
    OwnPresenceBlock* m_Presence = nullptr;
    MainWindowRelays* m_Relays = nullptr;
    ListSelections* m_Selections = nullptr;
    MainWindowContactList* m_ContactList = nullptr;
    MainWindowSearch* m_Search = nullptr;
    MainWindowHistory* m_History = nullptr;
    UnreadBadges* m_Badges = nullptr;
    MainWindowMenus* m_Menus = nullptr;
    MainWindowDialPad* m_DialPad = nullptr;
    MainWindowViews* m_Views = nullptr;
    MainWindowWebButton* m_WebButton = nullptr;
    ActiveCommunications* m_Active = nullptr;
    MainWindowBanners* m_Banners = nullptr;
    MainWindowShortcuts* m_Shortcuts = nullptr;
    ContactListCommands* m_Commands = nullptr;
    Utils::ExecutiveCallMenus* m_Executives = nullptr;
    SecondaryWindows* m_Secondary = nullptr;
    // Deleted explicitly by the destructor, like m_Secondary and m_Executives.
    TeamTelephonyHost* m_TeamTelephony = nullptr;
    CallSettingsHost* m_Calls = nullptr;
    MyRoomHost* m_MyRoom = nullptr;
};

} // namespace QML
