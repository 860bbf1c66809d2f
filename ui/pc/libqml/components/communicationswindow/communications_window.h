#pragma once

#include "Models/Chat/message_model.h"
#include "Providers/Factory/factory.h"
#include "Providers/config_xml.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/communication_session_ui_helper.h"
#include "Utils/communications_pane_arrangement.h"
#include "Utils/communications_session_state.h"
#include "Utils/communications_window_alerts.h"
#include "Utils/communications_window_stage.h"
#include "Utils/selection_handlers.h"
#include "libqml/components/communicationswindow/communications_call_pane.h"
#include "libqml/components/communicationswindow/communications_chat_pane.h"
#include "libqml/components/communicationswindow/communications_close_guard.h"
#include "libqml/components/communicationswindow/communications_drops.h"
#include "libqml/components/communicationswindow/communications_layout_pass.h"
#include "libqml/components/communicationswindow/communications_pane_views.h"
#include "libqml/components/communicationswindow/communications_participants.h"
#include "libqml/components/communicationswindow/communications_share.h"
#include "libqml/components/communicationswindow/communications_toolbar.h"
#include "libqml/components/communicationswindow/communications_window_menus.h"
#include "libqml/components/communicationswindow/notifications_widget.h"
#include "libqml/window/qml_window.h"

#include <BrevClient/BrevTypes.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Controllers/CommunicationSession.h>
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
class QQmlEngine;

namespace QML {

// The window of one communication session: call, chat, share and room of
// the session in one window, a widget frame of panes (CommsPaneViews) whose
// documents reach the window as "rootWindow". setWindowState() arranges
// them for the session's media (CommsLayout holds the rules as data, and
// CommsPaneArrangement applies them). Built hidden; deletes itself when
// closed, and closing it ends the session (CommsCloseGuard asks first
// during a call). It closes by itself when the session goes.
//
// The window is a frame over its collaborators, each holding the state and
// the wiring of one feature: CommsSessionState (what it shows of the
// session), CommsPaneViews (the panes and what their documents ask of the
// window), CommsChatPane, CommsParticipants, CommsShare, CommsDrops,
// CommsCallPane (sound files, the call's debugging window, the dial pad),
// CommsToolbar (the footer's session actions), CommsWindowMenus beside the
// menu actions (CommunicationsWindowMenuActions), CommsWindowAlerts and
// CommsWindowStage (where the window shows). Its properties, signals and
// slots forward to them; it keeps its own size, title and keys.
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
    CommunicationsWindow(Vyx::Sessions::SessionManagerBase* sessionManager,
                         Vyx::Controllers::CommunicationSession* session, Providers::Factory* factory, bool alwaysOnTop,
                         Utils::WindowOwner parent, Providers::MenuActionProvider* applicationActions = nullptr);
    ~CommunicationsWindow() override;

    // Loads the panes' documents and lays the window out; once, right
    // after construction.
    bool Activate();
    bool ActivateCall();
    bool ActivateChat();
    void AddShareNotifications(bool isOwner)
    {
        note(isOwner ? QStringLiteral("AddShareNotifications(owner)") : QStringLiteral("AddShareNotifications"));
        m_Share->addNotifications(isOwner, m_Chat->model());
    }
    void RemoveShareNotifications()
    {
        note(QStringLiteral("RemoveShareNotifications"));
        m_Share->removeNotifications(m_Chat->model());
    }
    void chatBecameGroup();
    void addParticipantsFromChatHistory() { m_Participants->addFromTranscript(m_Chat->model()); }
    void showAndActivate() override
    {
        note(QStringLiteral("showAndActivate"));
        Window::showAndActivate();
    }
    // The newest title, also while it waits for the activation of an
    // alerted window (the task bar keeps the old one meanwhile).
    QString windowTitle2() const override
    {
        const QString held = m_Alerts ? m_Alerts->heldTitle() : QString();
        return !held.isEmpty() ? held : Window::windowTitle2();
    }
    bool canClose() override { return m_CloseGuard->closeSession(m_State, {this, m_Share, m_Participants}); }
    QString helpContext() const override;

    // The collaborators.
    CommsSessionState* sessionState() const { return m_State; }
    CommsPaneViews* views() const { return m_Views; }
    CommsPaneArrangement* panes() const { return m_Panes; }
    CommsLayoutPass* layoutPass() const { return m_Pass; }
    CommsWindowAlerts* alerts() const { return m_Alerts; }
    CommsChatPane* chatPane() const { return m_Chat; }
    CommsParticipants* participantsPart() const { return m_Participants; }
    CommsCallPane* callPane() const { return m_CallPane; }
    CommsCloseGuard* closeGuard() const { return m_CloseGuard; }
    CommsShare* share() const { return m_Share; }
    CommsWindowMenus* menus() const { return m_Menus; }
    Utils::Actions::CommunicationsWindowMenuActions* getMenuActions() const
    {
        return m_Menus ? m_Menus->menuActions() : nullptr;
    }

    Vyx::Controllers::CommunicationSession* getSession() const { return m_Session.data(); }
    Q_INVOKABLE void showOptionsMenu()
    {
        if (QMenu* menu = m_Menus->createOptionsMenu())
            openMenu(menu);
    }
    Q_INVOKABLE QMenu* callClassificationsMenu() { return m_Menus->callClassificationsMenu(); }
    Q_INVOKABLE void callClassificationsMenuTriggered(QAction* a) { m_Menus->callClassificationsMenuTriggered(a); }
    Q_INVOKABLE void showParticipantMouseOver(QVariant participant) { m_Participants->showMouseOver(participant); }
    Q_INVOKABLE void hideParticipantMouseOver() { m_Participants->hideMouseOver(); }
    void setParticipants(Vyx::Data::CommsSessionParticipants* p) { m_Participants->setParticipants(p); }
    Vyx::Data::CommsSessionParticipants* participants() const { return m_Participants->participants(); }

    QObject* ownContact() const { return m_State->ownContact(); }
    QAbstractItemModel* actionsProviderModel() const { return m_Toolbar->actionsProvider(); }
    QObject* sessionObject() const { return m_Session.data(); }
    QObject* configXML() const { return m_Factory ? m_Factory->configXML() : nullptr; }
    QAbstractItemModel* contactModel() const { return m_Participants->contactModel(); }
    QObject* messageModelObject() const { return m_Chat->model(); }
    QAbstractItemModel* smileys() const { return m_Chat->smileys(); }
    QAbstractItemModel* participantsModel() const { return m_Participants->model(); }
    QObject* textFieldActionsHandlerObject() const { return textFieldActionsHandler(); }
    QObject* participantSelectionHandler() const { return m_Participants->selection(); }
    QObject* commsSessionUiHelperObject() const { return m_UiHelper; }
    int newMessageCount() const { return m_State->newMessageCount(); }
    bool showOwnVideo() const { return m_Views->ownVideoShown(); }
    void setShowOwnVideo(bool show)
    {
        if (m_Views->setOwnVideoShown(show, m_State->localVideoSize()))
            emit showOwnVideoChanged();
    }
    bool audioEnabled() const { return m_State->audioEnabled(); }
    bool optionsMenuVisible() const { return m_Menus && m_Menus->optionsMenu(); }
    bool ownParticipantMenuVisible() const { return m_Participants->ownMenu(); }
    // A participant row's action (the row's double click).
    Q_INVOKABLE void triggerParticipantAction(QVariant participant, int id)
    {
        m_Participants->triggerAction(participant, id);
    }
    QObject* notificationsWidget() const { return m_Views->strip(); }
    QObject* dialpadRoot() const { return m_Views->dialpadRoot(); }
    bool dialpadVisible() const { return m_CallPane->dialpadVisible(); }
    void setDialpadVisible(bool visible) { m_CallPane->setDialpadVisible(visible); }
    QString brevError() const { return m_Share->error(); }
    bool xmppConnected() const { return m_State->xmppConnected(); }
    QString ownName() const { return m_State->ownName(); }
    QString meetMeError() const { return m_State->meetMeError(); }
    void setMeetMeError(const QString&) { m_State->clearMeetMeError(); }
    bool videoPanelVisible() const { return m_Pass->videoPanelVisible(); }
    void setVideoPanelVisible(bool visible) { m_Pass->setVideoPanelVisible(visible); }
    bool leftPaneVisible() const { return m_Pass->leftPaneVisible(); }
    void setLeftPaneVisible(bool visible) { m_Pass->setLeftPaneVisible(visible); }
    QString stateText() const { return m_State->stateText(); }
    bool callOngoing() const { return m_State->callOngoing(); }

    // What was asked of the window, in order.
    QStringList trail() const { return m_Trail; }
    void note(const QString& step) { m_Trail.append(step); }

    // The call pane's and footer's buttons: answer the ringing call; end
    // the call, or close.
    Q_INVOKABLE void accept() { m_State->acceptCall(); }
    Q_INVOKABLE void end()
    {
        if (!m_State->endCall())
            close();
    }
    // The chat pane's document and its page (CommsChatPane).
    Q_INVOKABLE void showProhibitedExtensionsClicked()
    {
        note(QStringLiteral("showProhibitedExtensions"));
        m_Chat->showProhibitedExtensions();
    }
    Q_INVOKABLE void chatPaneReady(QQuickItem* pane) { m_Chat->paneReady(pane); }
    Q_INVOKABLE void sendFileClicked() { m_Chat->sendFile(); }
    // Sound files into the call (CommsCallPane).
    Q_INVOKABLE void insertFileIntoCall(const QString& path) { m_CallPane->insertFile(path); }
    Q_INVOKABLE void fileSelectedToInsert(const QString& name) { m_CallPane->fileSelected(name); }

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
    void updateSession()
    {
        note(QStringLiteral("updateSession"));
        m_State->updateSession();
        emit sessionUpdated();
    }
    void sessionStateChanged(Vyx::Controllers::CommunicationSession* session, unsigned int oldState,
                             unsigned int newState, bool incoming)
    {
        m_State->sessionStateChanged(session, oldState, newState, incoming);
    }
    void contactChanged() { m_State->contactChanged(); }
    void contactNameOrPresenceChanged() { m_State->contactNameOrPresenceChanged(); }
    void setRoomTitle() { m_State->setRoomTitle(); }
    void callChanged() { m_State->callChanged(); }
    void videoStateChanged(Vyx::MediaEngine::CallBasePtr*) { m_State->videoStateChanged(); }
    void chatActiveChanged() { m_State->chatActiveChanged(); }
    void toggleShowOwnVideo() { setShowOwnVideo(!showOwnVideo()); }
    void toggleFullScreen() { m_Stage->toggleFullScreen(); }
    void exitFullScreen() { m_Stage->exitFullScreen(); }
    void onUpdateWindowState() { setWindowState(); }
    void setWindowState() { m_Pass->run(); }
    void setChatWindowFocus() { m_Views->focusChat(); }
    // The contact list sorts by another field: so do the participants, and
    // the own name reads again.
    void primarySortFieldChanged()
    {
        m_Participants->followContactListSort();
        emit ownNameChanged();
    }
    void setHistoryAgeSelected(int age) { m_Chat->setHistoryAgeSelected(age); }
    void messageSendingFailed() { m_Chat->messageSendingFailed(); }
    // A message arrived in the window's chat: counted while the chat part
    // is not shown; read at once in the active window, else the window is
    // alerted.
    void incomingMessage()
    {
        if (m_Chat->messageArrived(isActiveWindow()))
            m_Alerts->alert(CommsWindowAlerts::MessageAlert);
    }
    // The user was dismissed from the session's chat (CommsChatPane).
    void onKickedFromChat(const QString& kickerName);
    // The session went: so does its window (from the event loop).
    void onSessionDestroyed() { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }
    void openPreferences() { emit preferenceActivated(3); }
    // The closing question's answers (CommsCloseGuard).
    void cbCloseConfirmed() { m_CloseGuard->confirmed(); }
    void cbCloseRejected() { m_CloseGuard->rejected(); }
    void showCallDebugInfoWindow() { m_CallPane->showDebugWindow(); }
    void openTextFieldMenu()
    {
        if (QMenu* menu = CommsWindowMenus::createTextFieldMenu(textFieldActionsHandler()))
            openMenu(menu);
    }
    void searchTextChanged(const QString& text) { m_Participants->searchTextChanged(text); }
    void addParticipantClicked(const QString& uri, int id) { m_Participants->addParticipantClicked(uri, id); }
    void showParticipantPopupMenu(QList<QObject*> participants) { m_Participants->showPopupMenu(participants); }
    void showOwnParticipantPopupMenu(QString selectedText) { m_Participants->showOwnPopupMenu(selectedText); }
    // The session became active away from the program: the window comes
    // to the front (or asks for attention where the window manager keeps
    // the focus elsewhere).
    void backgroundActivateWindow() { m_Stage->backgroundActivate(); }

    // The share road (CommsShare).
    void openBrevTargetSelector() { m_Share->openSelector(); }
    void closeBrevTargetSelector() { m_Share->closeSelector(); }
    void openShareControlPanel() { m_Share->openControlPanel(); }
    void shareControlPanelClosed() { m_Share->controlPanelClosed(); }
    void shareSelectorCancelled() { m_Share->selectorCancelled(); }
    void shareSelectorDestroyed() { m_Share->selectorDestroyed(); }
    void onShareStopped() { m_Share->onShareStopped(); }
    void onBrevError(BrevClient::BREVLIBERROR code, BrevClient::ErrorType type) { m_Share->onError(code, type); }
    void onRoomIsClosing(uint seconds) { m_Share->onRoomIsClosing(seconds); }
    void onShareStoppedForContentDestroyed() { m_Share->onStoppedForContentDestroyed(); }
    void onKickedFromShare() { m_Share->onKicked(); }
    void webcollabStateChanged() { m_Share->webcollabStateChanged(); }
    void shareActiveInWindow() { m_Alerts->alertUnlessActive(CommsWindowAlerts::ShareAlert); }
    void onShareInvitationChanged() { m_Share->onInvitationChanged(); }
    void handleShareChanged(bool started) { m_Share->shareChanged(started, m_Alerts); }
    void showSharingNotification() { m_Share->showSharingNotification(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Files and contacts dropped anywhere on the window (CommsDrops).
    void dragEnterEvent(QDragEnterEvent* event) override { m_Drops->dragEnter(event); }
    void dropEvent(QDropEvent* event) override { m_Drops->drop(event); }
    QSize minimumWindowSize() const override { return QSize(420, qMax(0, Window::minimumWindowSize().height()) + 310); }

private:
    // The steps of the constructor.
    void wireViews();
    void makeLayoutPass();
    void makeChatPane();
    void makeParticipants();
    void makeDrops();
    void makeCallPane();
    void makeActionsProviders();
    void connectState();
    void wireShare();

    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Providers::Factory> m_Factory;
    // The application-wide menu actions of the menu bars (from the creator).
    QPointer<Providers::MenuActionProvider> m_ApplicationActions;
    Utils::CommunicationSessionUiHelper* m_UiHelper = nullptr;

    // The collaborators.
    CommsPaneViews* m_Views = nullptr;
    CommsSessionState* m_State = nullptr;
    CommsPaneArrangement* m_Panes = nullptr;
    CommsLayoutPass* m_Pass = nullptr;
    CommsWindowAlerts* m_Alerts = nullptr;
    CommsWindowStage* m_Stage = nullptr;
    CommsChatPane* m_Chat = nullptr;
    CommsParticipants* m_Participants = nullptr;
    CommsDrops* m_Drops = nullptr;
    CommsCallPane* m_CallPane = nullptr;
    CommsCloseGuard* m_CloseGuard = nullptr;
    CommsToolbar* m_Toolbar = nullptr;
    CommsShare* m_Share = nullptr;
    CommsWindowMenus* m_Menus = nullptr;

    // The window's own state.
    QStringList m_Trail;
    bool m_Activated = false;
};

} // namespace QML
