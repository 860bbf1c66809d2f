#pragma once

#include "libqml/components/communicationswindow/communications_pane_arrangement.h"
#include "libqml/components/communicationswindow/communications_window_layout.h"
#include "libqml/window/qml_window.h"
#include "Providers/factory.h"
#include "Utils/selection_handlers.h"

#include <BrevClient/BrevTypes.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <QBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;
class QMessageBox;
class QQmlEngine;

namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Widgets {
namespace Custom {
class VideoCall;
}
} // namespace Widgets
namespace Vyx {
namespace Actions {
class Provider;
}
namespace Controllers {
class ChatInterface;
class CommunicationSession;
} // namespace Controllers
namespace Data {
class CommsSessionParticipants;
}
namespace MediaEngine {
class CallBasePtr;
}
namespace Models {
class SmileysPtr;
}
namespace Sessions {
class SessionManagerBase;
}
namespace Webcollab {
class WindowModel;
}
} // namespace Vyx

namespace Models {
namespace Chat {
class MessageModel;
}
} // namespace Models

namespace Utils {
class CommunicationSessionUiHelper;
class MenuBarHandler;
namespace Actions {
class CommunicationsWindowMenuActions;
class ParticipantMenuActions;
} // namespace Actions
} // namespace Utils
namespace Dialogs {
class MessageWindow;
}
class QMenu;
class QAction;

namespace QML {

class View;
class ContactMouseOver;
class CommunicationWindowDialpad;
class NotificationsWidget;

class CommsChatBinding;
class CommsSessionState;
class BrevShareSelector;
class ShareControlPanel;

// What a later feature builds into the communications window: null until
// then. Every such member is declared as one, so its getter answers
// through get() and the window has one place that says so.
template <typename T>
class NotYetBuilt
{
public:
    constexpr T* get() const { return nullptr; }
};

// The window of one communication session: call, chat, share and room of
// the session in one window. It is a widget frame of panes, each a QML view
// whose document reaches the window as "rootWindow": call, chat, footer,
// details, participants, video header, chat header, security bar and share,
// with the in-call notifications strip, the video widget, one-pixel dividers
// and a detached dial pad. setWindowState() arranges them for the session's
// media (CommsLayout holds the rules as data). Built hidden; deletes itself
// when closed, and closing it ends the session. It closes by itself when the
// session goes.
//
// The window is a frame over three collaborators it owns and wires:
// CommsSessionState (what it shows of the session: states, texts, title),
// CommsPaneArrangement (the panes, dividers and boxes as the layout pass
// places them) and CommsChatBinding (the chat pane, its page bridge and the
// transcript model joined). It keeps the window's own size, alerts, keys
// and the panes' documents.
//
// The window keeps the list of what was asked of it for the session
// (`trail()`: "ActivateCall", "updateSession", "showAndActivate", and the
// steps its helpers note), which the session's debug view and the tests read.
class CommunicationsWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QObject* ownContact READ ownContact CONSTANT)
    Q_PROPERTY(QAbstractItemModel* actionsProvider READ actionsProviderModel CONSTANT)
    Q_PROPERTY(QObject* session READ sessionObject NOTIFY sessionChanged)
    Q_PROPERTY(QObject* configXML READ configXML CONSTANT)
    Q_PROPERTY(QAbstractItemModel* contactModel READ contactModel NOTIFY contactModelChanged)
    Q_PROPERTY(QObject* messageModel READ messageModelObject NOTIFY messageModelChanged)
    Q_PROPERTY(QAbstractItemModel* smileys READ smileys NOTIFY smileysChanged)
    Q_PROPERTY(QAbstractItemModel* participants READ participantsModel NOTIFY participantsChanged)
    Q_PROPERTY(QObject* textFieldActionsHandler READ textFieldActionsHandlerObject CONSTANT)
    Q_PROPERTY(QObject* participantSelectionHandler READ participantSelectionHandler NOTIFY participantsChanged)
    Q_PROPERTY(QObject* commsSessionUiHelper READ commsSessionUiHelperObject CONSTANT)
    Q_PROPERTY(int newMessageCount READ newMessageCount NOTIFY newMessageCountChanged)
    Q_PROPERTY(bool showOwnVideo READ showOwnVideo WRITE setShowOwnVideo NOTIFY showOwnVideoChanged)
    Q_PROPERTY(bool audioEnabled READ audioEnabled CONSTANT)
    Q_PROPERTY(bool optionsMenuVisible READ optionsMenuVisible NOTIFY optionsMenuVisibleChanged)
    Q_PROPERTY(bool ownParticipantMenuVisible READ ownParticipantMenuVisible NOTIFY ownParticipantMenuVisibleChanged)
    Q_PROPERTY(QObject* notificationswidget READ notificationsWidget CONSTANT)
    Q_PROPERTY(QObject* dialpad READ dialpadRoot CONSTANT)
    Q_PROPERTY(bool dialpadVisible READ dialpadVisible WRITE setDialpadVisible NOTIFY dialpadVisibleChanged)
    Q_PROPERTY(QString brevError READ brevError NOTIFY brevErrorChanged)
    Q_PROPERTY(bool xmppConnected READ xmppConnected NOTIFY xmppConnectedChanged)
    Q_PROPERTY(QString ownName READ ownName NOTIFY ownNameChanged)
    Q_PROPERTY(QString meetMeError READ meetMeError WRITE setMeetMeError NOTIFY meetMeErrorChanged)
    Q_PROPERTY(bool videoPanelVisible READ videoPanelVisible WRITE setVideoPanelVisible NOTIFY videoPanelVisibleChanged)
    Q_PROPERTY(bool leftPaneVisible READ leftPaneVisible WRITE setLeftPaneVisible NOTIFY leftPaneVisibleChanged)
    // What the chat pane's call line shows.
    Q_PROPERTY(QString stateText READ stateText NOTIFY sessionUpdated)
    Q_PROPERTY(bool callOngoing READ callOngoing NOTIFY sessionUpdated)

public:
    // The alert kinds of alert().
    enum AlertKind { MessageAlert = 1, CallAlert = 2, ShareAlert = 4 };

    CommunicationsWindow(Vyx::Sessions::SessionManagerBase* sessionManager,
                         Vyx::Controllers::CommunicationSession* session, Providers::Factory* factory, bool alwaysOnTop,
                         Utils::WindowOwner parent, Providers::MenuActionProvider* applicationActions = nullptr);
    ~CommunicationsWindow() override;

    // Loads the panes' documents and lays the window out; once, right
    // after construction.
    bool Activate();
    bool ActivateCall();
    bool ActivateChat();
    void AddShareNotifications(bool isOwner);
    void RemoveShareNotifications();
    void chatBecameGroup();
    // A group's transcript: each party who wrote in it (bare address, not
    // the user, not the room itself) becomes a participant once.
    void addParticipantsFromChatHistory();
    void showAndActivate() override;
    // The newest title, also while it waits for the activation of an
    // alerted window (the task bar keeps the old one meanwhile).
    QString windowTitle2() const override;

    Vyx::Controllers::CommunicationSession* getSession() const;
    Utils::Actions::CommunicationsWindowMenuActions* getMenuActions() const { return m_MenuActions; }
    // The options menu while it is open (null otherwise).
    QMenu* optionsMenu() const;
    // The closing question while it is open (null otherwise).
    Dialogs::MessageWindow* closeQuestion() const;
    // The options button's menu: the menu actions' options menu at the cursor.
    Q_INVOKABLE void showOptionsMenu();
    // The security bar's class menu: a new menu without parent, which the
    // bar fills and shows; a chosen entry becomes the call's class.
    Q_INVOKABLE QMenu* callClassificationsMenu();
    Q_INVOKABLE void callClassificationsMenuTriggered(QAction* action);
    // The hover pop-up of a participant (a Vyx::Data::CommsSessionParticipant
    // in the variant), one per hover, while this is the active window: its
    // contact and chat role, beside the pointer. Hiding deletes it later.
    Q_INVOKABLE void showParticipantMouseOver(QVariant participant);
    Q_INVOKABLE void hideParticipantMouseOver();
    // The pop-up shown now (null without).
    ContactMouseOver* participantMouseOver() const;
    // Where a pop-up of `size` goes for the pointer at `cursor` on a screen
    // whose available area is `available`: 5 px right of the pointer or its
    // width + 5 left of it, at the pointer's height or its height above.
    static QPoint participantMouseOverPosition(const QPoint& cursor, const QRect& available, const QSize& size);
    // Whether the window may close now: without a call in progress, or
    // sharing as a room's owner, or once the user confirmed ending it;
    // otherwise the closing question opens and the answer decides.
    bool canClose() override;
    QString helpContext() const override;
    // The call's debugging window (shortcut 67), for a call that does not
    // run on the desk phone (kinds 2 and 5); null while none is open.
    QWidget* callDebugWindow() const;
    Utils::MenuBarHandler* getMenuBarHandler() const { return m_MenuBarHandler; }
    // What the window shows of its session (its collaborator).
    CommsSessionState* sessionState() const { return m_State; }
    // The chat transcript model (null until the chat helper sets one; the
    // window's child from then on).
    Models::Chat::MessageModel* getMessageModel() const;
    void setMessageModel(Models::Chat::MessageModel* model);
    Widgets::Custom::VideoCall* getVideoCallWidget() const { return m_VideoWidget; }
    Vyx::Actions::Provider* getActionsProvider() const { return m_SessionActionsProvider; }
    QAbstractItemModel* getParticipants() const { return participantsModel(); }
    void setParticipants(Vyx::Data::CommsSessionParticipants* participants);
    Vyx::Data::CommsSessionParticipants* participants() const { return m_Participants; }

    // A pane by its object name ("CallWidget", "ChatWidget", "Footer", ...,
    // "NotificationsWidget"); null for another name.
    View* pane(const QString& objectName) const;
    CommunicationWindowDialpad* dialpadView() const { return m_Dialpad; }
    BorderWidgetHandler* borderHandler() const;
    // The arrangement of the last layout pass and what it was made from.
    CommsLayout::Boxes boxes() const;
    CommsLayout::Inputs layoutInputs() const;
    // The minimum size of a box as its visible widgets give it.
    QSize getLayoutMinimumSize(QBoxLayout* layout) const;
    bool wasMaximized() const { return m_WasMaximized; }
    bool restoredFromMaximized() const { return m_RestoredFromMaximized; }

    void alert(int kind);
    int alertMask() const { return m_AlertMask; }
    bool isAlerted() const { return m_Alerted; }
    void setAlerted(bool alerted);

    QObject* ownContact() const;
    QAbstractItemModel* actionsProviderModel() const;
    QObject* sessionObject() const;
    QObject* configXML() const;
    QAbstractItemModel* contactModel() const;
    QObject* messageModelObject() const;
    QAbstractItemModel* smileys() const;
    // The smiley set the chat line's selector offers (the chat helper's).
    void setSmileys(Vyx::Models::SmileysPtr* smileys);
    QAbstractItemModel* participantsModel() const;
    QObject* textFieldActionsHandlerObject() const;
    QObject* participantSelectionHandler() const;
    Utils::ParticipantSelectionHandler* participantSelection() const { return m_ParticipantSelection.data(); }
    Utils::Actions::ParticipantMenuActions* participantMenuActions() const { return m_ParticipantMenuActions; }
    // The own entry's menu while it is open (null otherwise).
    QMenu* ownParticipantMenu() const { return m_OwnParticipantMenu.data(); }
    // The participants' menu shown last, while it lives.
    QMenu* participantMenu() const { return m_ParticipantMenu.data(); }
    QObject* commsSessionUiHelperObject() const;
    Utils::CommunicationSessionUiHelper* commsSessionUiHelper() const { return m_UiHelper; }
    int newMessageCount() const;
    bool showOwnVideo() const { return m_ShowOwnVideo; }
    void setShowOwnVideo(bool show);
    bool audioEnabled() const;
    // Whether the options menu and the own participant's menu are open.
    bool optionsMenuVisible() const { return !m_OptionsMenu.isNull(); }
    bool ownParticipantMenuVisible() const { return !m_OwnParticipantMenu.isNull(); }
    // A participant row's action (the row's double click): the participant
    // actions provider acts on the participant's contact.
    Q_INVOKABLE void triggerParticipantAction(QVariant participant, int actionId);
    QObject* notificationsWidget() const;
    QObject* dialpadRoot() const;
    bool dialpadVisible() const;
    void setDialpadVisible(bool visible);
    QString brevError() const { return m_BrevError; }
    void setBrevError(const QString& error);
    bool xmppConnected() const;
    QString ownName() const;
    QString meetMeError() const;
    void setMeetMeError(const QString& ignored);
    void onMeetMeErrorReceived(int kind);
    bool videoPanelVisible() const { return m_VideoPanelVisible; }
    void setVideoPanelVisible(bool visible);
    bool leftPaneVisible() const { return m_LeftPaneVisible; }
    void setLeftPaneVisible(bool visible);

    QString peerName() const;
    QString stateText() const;
    bool callOngoing() const;

    // What was asked of the window, in order.
    QStringList trail() const { return m_Trail; }
    void note(const QString& step) { m_Trail.append(step); }

    // The call pane's and footer's buttons: answer the ringing call; end
    // the call, or close.
    Q_INVOKABLE void accept();
    Q_INVOKABLE void end();
    // The chat pane announces itself when its document is complete: the
    // transcript model's page signals reach its functions from then on.
    // The page's "Read more..." of a file type that may not be sent.
    Q_INVOKABLE void showProhibitedExtensionsClicked();
    Q_INVOKABLE void chatPaneReady(QQuickItem* pane);
    // Offers a file of the user's choice to the party of a one-to-one chat.
    Q_INVOKABLE void sendFileClicked();
    // A file offered to `peer` could not be sent; the transcript says why
    // when the peer is this window's party.
    void fileNotSent(const QString& peer, const QString& fileName, const QString& reason);
    // Plays a sound file into the session's call: a temporary copy of
    // `path` ("sound_XXXXXX.<suffix>" in the temporary folder, removed when
    // this returns), or, with an empty path, the file the user picks in a
    // non-modal chooser ("*.wav *.amr"). Either way startPlayingFileIntoCall
    // tells the name; the window's call reads the file before it returns.
    Q_INVOKABLE void insertFileIntoCall(const QString& path);
    Q_INVOKABLE void fileSelectedToInsert(const QString& name);
    // The sound-file chooser while it is open (null otherwise).
    QWidget* insertFileChooser() const;
    // The most files one drop sends; the rest are left out (logged).
    static constexpr int MaxDroppedFiles = 100;

    // Screen sharing (communications_window_share.cpp): the open share
    // selector, control panel and "Dismissed from Share" box (null when
    // none); the texts of share reports; the native ids of the floating
    // share windows (-1 when not open); the window model of the session's
    // web collaboration of the screen-sharing library (null otherwise).
    BrevShareSelector* shareSelector() const;
    ShareControlPanel* shareControlPanel() const;
    QMessageBox* dismissedFromShareBox() const;
    static QString brevErrorText(int code, int type);
    static QString inactivityText(uint seconds);
    qint64 shareSelectorWindowId() const;
    qint64 shareControlPanelWindowId() const;
    Vyx::Webcollab::WindowModel* shareWindowModel() const;

signals:
    void windowVisible(bool visible, const QML::CommunicationsWindow* window);
    void startFileTransfer(Vyx::Controllers::ChatInterface* chat, const QString& file);
    void addParticipant(Vyx::Controllers::CommunicationSession* session, const QString& uri, const int contactId);
    void startPlayingFileIntoCall(const QString& file);
    void callNotificationAccepted();
    void callNotificationIgnored();
    void chatNotificationAccepted();
    void webcollabNotificationAccepted();
    void webcollabNotificationIgnored();
    void addFileClicked();
    void ftModelChanged();
    void playIncomingMessageSound();
    void preferenceActivated(int tab);
    void preferenceActivated();
    void dropped();
    void sessionChanged();
    void contactModelChanged();
    void messageModelChanged();
    void smileysChanged();
    void participantsChanged();
    void newMessageCountChanged();
    void showOwnVideoChanged();
    void optionsMenuVisibleChanged();
    void ownParticipantMenuVisibleChanged();
    void dialpadVisibleChanged();
    void brevErrorChanged();
    void meetMeErrorChanged();
    void ownNameChanged();
    void xmppConnectedChanged();
    void videoPanelVisibleChanged(bool visible);
    void leftPaneVisibleChanged(bool visible);
    // The session's state or its call's state changed (the least documents
    // read peerName, stateText and callOngoing again).
    void sessionUpdated();

public slots:
    void updateSession();
    void sessionStateChanged(Vyx::Controllers::CommunicationSession* session, unsigned int oldState,
                             unsigned int newState, bool incoming);
    void contactChanged();
    void contactNameOrPresenceChanged();
    void setRoomTitle();
    void callChanged();
    void videoStateChanged(Vyx::MediaEngine::CallBasePtr* call);
    void chatActiveChanged();
    void toggleShowOwnVideo();
    void toggleFullScreen();
    void exitFullScreen();
    void onUpdateWindowState();
    void setWindowState();
    void setChatWindowFocus();
    void primarySortFieldChanged();
    // The transcript reaches back to `age` (the transcript model's ages 1
    // to 4; the menus pass 4, all history): the chat document marks the
    // age in its history selector and the model loads it.
    void setHistoryAgeSelected(int age);
    // A sent message was not confirmed: a window-modal box tells so.
    void messageSendingFailed();
    // A message arrived in the window's chat: counted while the chat part
    // is not shown; read at once in the active window, else the window is
    // alerted.
    void incomingMessage();
    // The user was dismissed from the session's chat by `kickerName`: one
    // window-modal box says so (a second kick changes only its text); the
    // chat ends when the box goes.
    void onKickedFromChat(const QString& kickerName);
    void onSessionDestroyed();
    void openPreferences();
    // The closing question's answers.
    void cbCloseConfirmed();
    void cbCloseRejected();
    void showCallDebugInfoWindow();
    // The chat line's right-click menu: Cut, Copy, Paste, Select All at the
    // cursor, acting on the focused text field.
    void openTextFieldMenu();
    // The strip's contact selection: the typed text filters contactModel;
    // its "Add" asks for the chosen party (addParticipant).
    void searchTextChanged(const QString& text);
    void addParticipantClicked(const QString& uri, int contactId);
    // The participants' menus: the one of a selection (the participants
    // among the objects) and the own entry's (with the text selected in
    // the room information), at the cursor.
    void showParticipantPopupMenu(QList<QObject*> participants);
    void showOwnParticipantPopupMenu(QString selectedText);
    // The session became active away from the program: the window comes
    // to the front (or asks for attention where the window manager keeps
    // the focus elsewhere).
    void backgroundActivateWindow();

    // The share road (communications_window_share.cpp).
    void openBrevTargetSelector();
    void closeBrevTargetSelector();
    void openShareControlPanel();
    void shareControlPanelClosed();
    void shareSelectorCancelled();
    void shareSelectorDestroyed();
    void onShareStopped();
    void onBrevError(BrevClient::BREVLIBERROR code, BrevClient::ErrorType type);
    void onRoomIsClosing(uint seconds);
    void onShareStoppedForContentDestroyed();
    void onKickedFromShare();
    void webcollabStateChanged();
    void shareActiveInWindow();
    void onShareInvitationChanged();
    void handleShareChanged(bool shareStarted);
    void showSharingNotification();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Files (offered to the party) and contacts (added to the call) dropped
    // anywhere on the window.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QSize minimumWindowSize() const override;

private:
    // A room's window carries the rooms' menu ("Room") in its menu bar.
    void updateRoomMenu();
    // The participant menus' actions and a room's answers to guests.
    void makeParticipantActions();
    // The user's place in the session's room (0 without a room).
    int ownAffiliation() const;

    View* makePane(const QString& name, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);
    QList<View*> panes() const;
    void makePanes();
    void makeActionsProviders();
    // A session action the toolbar triggered, carried out on the session:
    // a call to its party, video added to or removed from its call, its chat.
    void sessionActionTriggered(int actionId);
    void makeMenus();
    void connectState();
    CommsLayout::Inputs readInputs() const;
    int baseHeight(bool security) const;
    int stripHeight() const;
    void applyTitle(const QString& title);
    void dropMessageModel();
    void raiseForNewMedia();
    void openCloseConfirmation(bool owner);
    void disconnectDialogSignaling();
    // Whether dropped files may go to the party: a one-to-one session of a
    // session manager that carries file transfers.
    bool filesMayBeDropped() const;
    void dropFiles(const QList<QUrl>& urls);

    QQmlEngine* m_Engine = nullptr;
    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Providers::Factory> m_Factory;
    QPointer<ContactMouseOver> m_ParticipantMouseOver;
    // The application-wide menu actions of the menu bars (from the creator).
    QPointer<Providers::MenuActionProvider> m_ApplicationActions;

    // The three collaborators.
    CommsSessionState* m_State = nullptr;
    CommsPaneArrangement* m_Panes = nullptr;
    CommsChatBinding* m_ChatBinding = nullptr;

    Vyx::Actions::Provider* m_SessionActionsProvider = nullptr;
    Vyx::Actions::Provider* m_ParticipantActionsProvider = nullptr;
    QPointer<Vyx::Data::CommsSessionParticipants> m_Participants;
    QPointer<QAbstractItemModel> m_ContactModel;
    void makeContactModel();
    QPointer<Models::Chat::MessageModel> m_MessageModel;
    QString m_SendFolder;
    QPointer<QWidget> m_InsertFileChooser;
    Utils::MenuBarHandler* m_MenuBarHandler = nullptr;
    // The "Room" menu of a room's window (owned by the menu bar).
    QPointer<QMenu> m_RoomMenu;
    QPointer<QMenuBar> m_MenuBar;
    Utils::Actions::CommunicationsWindowMenuActions* m_MenuActions = nullptr;
    QPointer<QMenu> m_OptionsMenu;
    QPointer<Dialogs::MessageWindow> m_CloseQuestion;
    bool m_CloseConfirmed = false;
    QPointer<QWidget> m_CallDebugWindow;
    Utils::CommunicationSessionUiHelper* m_UiHelper = nullptr;
    QString m_BrevError;

    // The panes, in the order of the window's members.
    View* m_CallWidget = nullptr;
    View* m_ChatWidget = nullptr;
    View* m_Footer = nullptr;
    View* m_DetailsPane = nullptr;
    View* m_ParticipantsPane = nullptr;
    View* m_VideoHeader = nullptr;
    View* m_ChatHeader = nullptr;
    View* m_SecurityBar = nullptr;
    View* m_WebCollabWidget = nullptr;
    Widgets::Custom::VideoCall* m_VideoWidget = nullptr;
    NotificationsWidget* m_NotificationsWidget = nullptr;
    CommunicationWindowDialpad* m_Dialpad = nullptr;

    // The share road: the floating share windows, the dismissal box and the
    // web collaboration the window is wired to.
    void wireShare();
    void wireWebcollab();
    QPointer<BrevShareSelector> m_ShareSelector;
    QPointer<ShareControlPanel> m_ShareControlPanel;
    QPointer<QMessageBox> m_ShareKickedBox;
    QPointer<QObject> m_WiredWebcollab;

    // Not yet built.
    QPointer<Vyx::Models::SmileysPtr> m_Smileys; // the smiley selector's set
    QPointer<QMessageBox> m_MessageBox;          // the dismissed-from-chat box

    // The participants list's selection and menus.
    QPointer<Utils::ParticipantSelectionHandler> m_ParticipantSelection;
    Utils::Actions::ParticipantMenuActions* m_ParticipantMenuActions = nullptr;
    QPointer<QMenu> m_OwnParticipantMenu;
    QPointer<QMenu> m_ParticipantMenu;

    // The window's own state.
    bool m_VideoPanelVisible = true;
    bool m_LeftPaneVisible = false;
    bool m_WasMaximized = false;
    bool m_RestoredFromMaximized = false;
    // Placed beside its siblings and clear of the main window at its first show.
    bool m_PlacedAtFirstShow = false;
    bool m_ShowOwnVideo = false;
    bool m_Alerted = false;
    QString m_SavedTitle;
    int m_AlertMask = 0;
    QStringList m_Trail;
    bool m_Activated = false;
    bool m_Sharing = false;
    bool m_InPass = false;
};

} // namespace QML
