/*
 * Creates and tracks one communications window per communication session and reacts to the session
 * controller's announcements and each session's media-state changes. sessionCreated decides
 * whether a window is made now, opened at once, announced by a notification, or deferred by
 * IncomingChatPacer. sessionStateChanged then applies the bits each change gained or lost, in a
 * fixed order: chat, share, group, call. The chat and call work goes to the two helpers. m_Windows
 * is the shared registry: createCommsWindow appends, comWindowDestroyed removes, and findWindow
 * matches windows to sessions. The manager also builds the voice-mail contact from configuration
 * and dials it on request.
 */
#include "Utils/Windows/communications_window_manager.h"

#include "Notifications/notification_manager.h"
#include "Preferences/preferences_watcher.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Windows/incoming_chat_pacer.h"
#include "Utils/Windows/window_manager_call_helper.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"
#include "Utils/Windows/share_background.h"
#include "Utils/Windows/window_manager_chat_helper.h"
#include "Utils/window_keep_clear.h"
#include "libqml/components/communicationswindow/communications_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Sessions/SessionManagerBase.h>

namespace Utils {

using Vyx::Controllers::CommunicationSession;
using Media = Vyx::Controllers::CommunicationSession::Media;

namespace {

// True only on a 0→1 edge of the bit. For example, old 1, new 3 and bit 2 gives true, while bit 1
// gives false because it was already set.
bool gained(uint oldState, uint newState, uint bit)
{
    return !(oldState & bit) && (newState & bit);
}
// The mirror edge, 1→0; for example, old 3, new 1 and bit 2 gives true.
bool lost(uint oldState, uint newState, uint bit)
{
    return (oldState & bit) && !(newState & bit);
}

} // namespace

CommunicationsWindowManager::CommunicationsWindowManager(NotificationManager* notificationManager,
                                                         Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                                         Preferences::Watcher* preferencesWatcher,
                                                         const WindowContext& windows,
                                                         Providers::MenuActionProvider* applicationActions,
                                                         std::function<QWidget*()> mainWindow)
    : QObject(nullptr)
    , m_NotificationManager(notificationManager)
    , m_Contacts(contacts)
    , m_ChatHelper(new WindowManagerChatHelper(notificationManager, windows, this))
    , m_CallHelper(new WindowManagerCallHelper(std::move(mainWindow), windows, this))
    , m_ChatPacer(new IncomingChatPacer(
          [this](const CommunicationSession* session) {
              // The pacer's test for whether a waiting session still exists. Without a session
              // manager or comms controller every session counts as alive. Otherwise the session
              // must still be in the controller's list, so a chat closed before its turn never
              // gets a window.
              Vyx::Controllers::CommsSessionController* comms
                  = m_Session ? m_Session->commsSessionController() : nullptr;
              // The const_cast is needed because the sessions list holds non-const pointers.
              return !comms || comms->getSessions().contains(const_cast<CommunicationSession*>(session));
          },
          this))
    , m_ShareBackground(new ShareBackground(windows.theme(), this))
{
    // A window the pacer lets through is made hidden (show false); makeWaitingWindow then replays
    // the session's state into it.
    CONNECT4(m_ChatPacer, &IncomingChatPacer::windowDue, this,
             [this](CommunicationSession* session) { makeWaitingWindow(session, false); });
    m_ApplicationActions = applicationActions;
    m_WindowContext = windows;
    // The preferences watcher is optional; without it the call helper never hears of preference
    // changes.
    if (preferencesWatcher)
        CONNECT4(preferencesWatcher, &Preferences::Watcher::preferencesChanged, m_CallHelper,
                 &WindowManagerCallHelper::onPreferencesChanged);
}

Providers::MenuActionProvider* CommunicationsWindowManager::applicationActions() const
{
    return m_ApplicationActions.data();
}

CommunicationsWindowManager::~CommunicationsWindowManager()
{
    // The windows go from the last to the first, each off the list first.
    while (!m_Windows.isEmpty()) {
        // Taken off the list and disconnected before deletion, so the window's destroyed signal no
        // longer reaches comWindowDestroyed while the loop runs.
        QML::CommunicationsWindow* window = m_Windows.takeLast();
        disconnect(window, nullptr, this, nullptr);
        delete window;
    }
    // The contacts are released only after every window is gone.
    m_Contacts = Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();
    delete m_VoiceMailContact;
    m_VoiceMailContact = nullptr;
}

bool CommunicationsWindowManager::Initialize(Vyx::Sessions::SessionManagerBase* sessionManager,
                                             Providers::Factory* factory, Vyx::Models::SmileysPtr* smileys)
{
    LOG_CAT_FN(2, "AppLogger", "Utils::CommunicationsWindowManager::Initialize") << "Initialising";
    // Both are stored before the null check, so a failed call still replaces the previous session
    // manager and factory.
    m_Session = sessionManager;
    m_Factory = factory;
    if (!sessionManager)
        return false;
    // The helpers get their context before any signal below can reach them.
    m_ChatHelper->Initialize(m_Contacts, sessionManager, factory, smileys);
    m_CallHelper->Initialize(m_Contacts, sessionManager, factory, this, m_NotificationManager);

    CONNECT4(m_ChatHelper, &WindowManagerChatHelper::chatAccepted, this, &CommunicationsWindowManager::showCommsWindow);
    // The moderator's news of a session reach its window: a failed
    // operation, or the user dismissed from the session.
    if (Vyx::MyRoom::Controller* rooms = sessionManager->myroomController()) {
        // Both lambdas resolve the window from the session id at signal time; an unknown id or a
        // session without a window is ignored.
        CONNECT4(rooms, &Vyx::MyRoom::Controller::meetMeErrorReceived, this, ([this](const QString& id, int kind) {
                     if (QML::CommunicationsWindow* window = windowOfSession(id))
                         window->sessionState()->setMeetMeError(kind);
                 }));
        CONNECT4(rooms, &Vyx::MyRoom::Controller::kicked, this, ([this](const QString& id, const QString& by) {
                     if (QML::CommunicationsWindow* window = windowOfSession(id))
                         window->onKickedFromChat(by);
                 }));
    }
    // A room that sent the user out (kicked or banned) says so in its window.
    if (Vyx::Controllers::XmppChatController* chats = sessionManager->xmppChatController()) {
        CONNECT4(chats, &Vyx::Controllers::XmppChatController::dismissedFromRoom, this,
                 ([this](const QString& id, const QString& room, const QString& by) {
                     Q_UNUSED(room)
                     if (QML::CommunicationsWindow* window = windowOfSession(id))
                         window->onKickedFromChat(by);
                 }));
    }
    // Without a comms controller no session is ever announced, so no window is created.
    if (Vyx::Controllers::CommsSessionController* comms = sessionManager->commsSessionController()) {
        using Vyx::Controllers::CommsSessionController;
        CONNECT4(comms, &CommsSessionController::sessionCreated, this, &CommunicationsWindowManager::sessionCreated);
        CONNECT4(comms, &CommsSessionController::sessionReady, this, &CommunicationsWindowManager::showCommsWindow);
        CONNECT4(comms, &CommsSessionController::failedToAddContacts, m_ChatHelper,
                 &WindowManagerChatHelper::failedToAddContacts);
        CONNECT4(comms, &CommsSessionController::callFailed, m_ChatHelper, &WindowManagerChatHelper::callNotPlaced);
        // checkShareAutoAccept answers through its bool& argument: visible window allows, hidden
        // forbids, no window leaves it unchanged.
        CONNECT4(comms, &CommsSessionController::checkShareAutoAccept, this,
                 &CommunicationsWindowManager::checkShareAutoAccept);
    }
    CONNECT4(sessionManager, &Vyx::Sessions::SessionManagerBase::callDiverted, this,
             &CommunicationsWindowManager::cbCallDiverted);
    // Needs m_Session and m_Factory, which were set above, since it reads configuration through
    // the session manager.
    buildVoiceMailContact();
    m_ShareBackground->follow(sessionManager->webcollabController());
    return true;
}

bool CommunicationsWindowManager::configFlag(int id) const
{
    // False when there is no session manager or no configuration, whatever the id.
    const Vyx::Configuration::Config* configuration = m_Session ? m_Session->getConfig() : nullptr;
    return configuration && configuration->isSet(id);
}

void CommunicationsWindowManager::buildVoiceMailContact()
{
    const Vyx::Configuration::Config* configuration = m_Session ? m_Session->getConfig() : nullptr;
    // An empty or whitespace-only number returns early, keeping any contact and provider already
    // built.
    const QString number = configuration ? configuration->getString(VoiceMailId).trimmed() : QString();
    if (number.isEmpty())
        return;
    // Owned by the manager and deleted in its destructor; the id -1 and the temporary flag keep it
    // apart from real contacts.
    auto* contact = new Vyx::Contacts::IContact(-1, nullptr);
    if (contact != m_VoiceMailContact) {
        delete m_VoiceMailContact;
        m_VoiceMailContact = contact;
    }
    contact->setTemporary(true);
    contact->setProperty(Vyx::Contacts::Properties::Address, number);
    if (m_Factory) {
        // Parented to the manager; the contact is its action source, so the provider's calls dial
        // the voice-mail number.
        m_VoiceMailProvider = m_Factory->createActionsProvider(this, true);
        m_VoiceMailProvider->setActionSource(contact);
    }
}

void CommunicationsWindowManager::checkVoiceMails()
{
    if (!m_VoiceMailProvider)
        return;
    using Vyx::Actions::Action;
    // With video calls configured, an enabled video call is preferred, with a plain call as
    // fallback. Otherwise only the DapiCall action is tried. A missing action does nothing.
    if (configFlag(VideoCallsId)) {
        Action* video = m_VoiceMailProvider->getActionById(Action::VideoCall);
        Action* action = video && video->isEnabled() ? video : m_VoiceMailProvider->getActionById(Action::Call);
        if (action)
            action->trigger();
    } else if (Action* phone = m_VoiceMailProvider->getActionById(Action::DapiCall)) {
        phone->trigger();
    }
}

// The window of the session the service names by its id (null when the
// session or its window is gone).
QML::CommunicationsWindow* CommunicationsWindowManager::windowOfSession(const QString& id) const
{
    Vyx::Controllers::CommsSessionController* comms = m_Session ? m_Session->commsSessionController() : nullptr;
    Vyx::Controllers::CommunicationSession* session = comms ? comms->findSession(id) : nullptr;
    return session ? findWindow(session) : nullptr;
}

QML::CommunicationsWindow* CommunicationsWindowManager::findWindow(const CommunicationSession* session) const
{
    // A linear search over a copy of the list; the first window whose session matches wins.
    const QList<QML::CommunicationsWindow*> copy = m_Windows;
    for (QML::CommunicationsWindow* window : copy) {
        if (window->getSession() == session)
            return window;
    }
    return nullptr;
}

QObject* CommunicationsWindowManager::menuActions(const CommunicationSession* session) const
{
    QML::CommunicationsWindow* window = findWindow(session);
    return window ? window->getMenuActions() : nullptr;
}

bool CommunicationsWindowManager::isAnyWindowAlwaysOnTop() const
{
    // Reads the window's dynamic alwaysOnTop property, so a window without it counts as false.
    for (QML::CommunicationsWindow* window : m_Windows) {
        if (window->property("alwaysOnTop").toBool())
            return true;
    }
    return false;
}

void CommunicationsWindowManager::sessionCreated(CommunicationSession* session, bool incoming)
{
    LOG_CAT_FN(2, "AppLogger", "Utils::CommunicationsWindowManager::sessionCreated")
        << "Session " << (session ? session->getId() : QString()) << (incoming ? " (incoming)" : " (outgoing)");
    if (!session)
        return;
    // Unique connections: the same pair may be bound again, and a duplicate
    // is there already (no failed-connection record).
    CONNECT5(session, &CommunicationSession::sessionStateChanged, this,
             &CommunicationsWindowManager::sessionStateChanged, Qt::UniqueConnection);
    CONNECT5(session, &CommunicationSession::showGuestNotification, this,
             &CommunicationsWindowManager::displayGuestNotification, Qt::UniqueConnection);
    CONNECT5(session, &CommunicationSession::hideGuestNotification, this,
             &CommunicationsWindowManager::destroyGuestNotification, Qt::UniqueConnection);
    // When windows don't open at once, the window is shown later, when the session gains its
    // associated first call (onAssociatedFirstCallChanged).
    const bool openAtOnce = configFlag(OpenWindowAtOnceId);
    if (!openAtOnce)
        CONNECT5(session, &CommunicationSession::hasAssociatedFirstCallChanged, this,
                 &CommunicationsWindowManager::onAssociatedFirstCallChanged, Qt::UniqueConnection);
    // An ended one-to-one window with the same party is closed before the new window is made.
    retireEndedWindowsOfParty(session);
    // A burst of incoming chats: this one's window comes on a later pass.
    if (incoming && !session->getCall() && !findWindow(session) && !m_ChatPacer->admit(session))
        return;
    // Returns early if the session already has a window; an incoming chat-only session gets here
    // only when it already has a window or the pacer admitted it.
    createCommsWindow(session);
    if (incoming) {
        // Incoming sessions are never shown here; the notification lets the user decide.
        showNotification(session);
        return;
    }
    // Outgoing only. For example, with OpenWindowAtOnceId unset, a video session opens when
    // OpenVideoWindowId is set, while an audio-only one stays hidden.
    const bool kind = openAtOnce || (!session->isOnlyAudioCall() && configFlag(OpenVideoWindowId));
    Vyx::Controllers::ChatInterface* chat = session->getChat();
    // Plain group chats stay hidden; one-to-one chats, rooms and project rooms may open.
    const bool chatAllows = !chat || !chat->isGroupChat() || chat->isRoom() || chat->isProjectRoom();
    if (kind && chatAllows)
        showCommsWindow(session);
}

void CommunicationsWindowManager::createCommsWindow(CommunicationSession* session)
{
    // One window per session: null or already served sessions are ignored.
    if (!session || findWindow(session))
        return;
    // Falls back to not-on-top when there is no factory.
    const bool onTop = m_Factory ? m_Factory->isAlwaysOnTop() : false;
    auto* window
        = new QML::CommunicationsWindow(m_Session, session, m_Factory, onTop, m_WindowContext, m_ApplicationActions);
    // This connection keeps m_Windows in step when a window is deleted elsewhere.
    CONNECT4(window, &QObject::destroyed, this, &CommunicationsWindowManager::comWindowDestroyed);
    // Kept on screen and grown clear of the tray's icon, as the pop-ups are.
    Utils::WindowKeepClear::attach(window, [notifications = m_NotificationManager] {
        // Captures a copy of the QPointer, so the area turns empty once the notification manager
        // is gone.
        return notifications ? notifications->keepClearArea() : QRect();
    });
    CONNECT4(window, &QML::CommunicationsWindow::startFileTransfer, this,
             &CommunicationsWindowManager::startFileTransfer);
    CONNECT4(window, &QML::CommunicationsWindow::windowVisible, this, &CommunicationsWindowManager::windowVisible);
    CONNECT4(window, &QML::CommunicationsWindow::addParticipant, this, &CommunicationsWindowManager::addParticipant);
    CONNECT4(window, QOverload<int>::of(&QML::CommunicationsWindow::preferenceActivated), this,
             &CommunicationsWindowManager::preferenceActivated);
    CONNECT4(window, &QML::CommunicationsWindow::dropped, this, &CommunicationsWindowManager::droppedOnCommunication);
    CONNECT4(this, &CommunicationsWindowManager::primarySortFieldChanged, window,
             &QML::CommunicationsWindow::primarySortFieldChanged);
    // Registered before the helpers run, so lookups made from here on find the window.
    m_Windows.append(window);
    window->Activate();
    m_CallHelper->connectCallSignals(session);
    // Every session's participants: a room's list, its selection and menus.
    window->setParticipants(session->getParticipants());
    // Opening the window counts as seeing the chat, so its pending alerts are cleared.
    if (Vyx::Controllers::ChatInterface* chat = session->getChat()) {
        chat->setAlertsPending(false);
        m_ChatHelper->setupChat(window, session);
        window->ActivateChat();
    }
    if (session->getCall()) {
        m_CallHelper->attachCall(window, session);
        window->ActivateCall();
    }
}

void CommunicationsWindowManager::sessionStateChanged(CommunicationSession* session, uint oldState, uint newState,
                                                      bool incoming)
{
    LOG_CAT_FN(2, "AppLogger", "Utils::CommunicationsWindowManager::sessionStateChanged")
        << "Session " << (session ? session->getId() : QString()) << ": " << oldState << " -> " << newState;
    // A session waiting for its window waits on while it is a chat only;
    // anything more (a call above all) has its window at once, which gets
    // the whole state as gained.
    if (m_ChatPacer->isWaiting(session)) {
        // A waiting session whose state is chat-only (newState 1) keeps waiting. Any other bit,
        // e.g. 3 (chat plus call), releases it. oldState is reset to NoMedia so every current bit
        // is handled as gained below.
        if (!(newState & ~uint(Media::ChatMedia)))
            return;
        m_ChatPacer->release(session);
        createCommsWindow(session);
        oldState = Media::NoMedia;
    }
    // The pacer is told of each call gained, whether or not a window exists.
    if (gained(oldState, newState, Media::CallMedia))
        m_ChatPacer->callGained(session);
    QML::CommunicationsWindow* window = findWindow(session);
    if (!window) {
        LOG_CAT_FN(4, "AppLogger", "Utils::CommunicationsWindowManager::sessionStateChanged")
            << "window"
            << " "
            << "failed. Returning from failed assertion";
        return;
    }
    // Steps below can destroy the window. The guard is checked before ActivateCall and before step
    // 5, so a destroyed window is not touched.
    QPointer<QML::CommunicationsWindow> guard(window);

    // 1. Chat gained.
    if (gained(oldState, newState, Media::ChatMedia)) {
        m_ChatHelper->setupChat(window, session);
        window->ActivateChat();
        // Visible or outgoing: a one-to-one chat is accepted and shown. Group chats and project
        // rooms are not accepted here. A hidden incoming chat gets a notification instead.
        if (window->isVisible() || !incoming) {
            Vyx::Controllers::ChatInterface* chat = session->getChat();
            if (chat && !chat->isGroupChat() && !chat->isProjectRoom()) {
                session->acceptChat();
                window->showAndActivate();
            }
        } else {
            m_ChatHelper->showChatNotification(session, m_NotificationManager, window);
        }
    }
    // 2. Share: only with a web collaboration, which the service has not yet.
    if (QObject* share = session->getWebCollab()) {
        // The owner flag from the web collaboration selects which share notices the window gets.
        if (gained(oldState, newState, Media::ShareMedia))
            window->AddShareNotifications(share->property("isOwner").toBool());
        else if (lost(oldState, newState, Media::ShareMedia))
            window->RemoveShareNotifications();
        else if (share->property("state").toInt() == 0)
            window->RemoveShareNotifications();
    }
    // 3. Group gained.
    if (gained(oldState, newState, Media::GroupMedia)) {
        window->chatBecameGroup();
        // The file-transfer model is cleared when the conversation turns into a group.
        m_ChatHelper->clearFtModel(window);
    }
    // 4. Call.
    if (Vyx::MediaEngine::Call call = session->getCall()) {
        const bool callGained = gained(oldState, newState, Media::CallMedia);
        // A call still running while the session turns group also re-attaches; e.g. old 3 and new
        // 11 keep the call bit and gain group.
        const bool groupOnCall = (oldState & Media::CallMedia) && (newState & Media::CallMedia)
                                 && gained(oldState, newState, Media::GroupMedia);
        if (callGained || groupOnCall) {
            m_CallHelper->attachCall(window, session);
            // Incoming calls ring; the pop-up appears only when the window is hidden.
            if (incoming) {
                if (!window->isVisible())
                    showNotification(session);
                m_CallHelper->startIncomingRinger(call);
            }
            if (guard)
                window->ActivateCall();
        } else if (call->getVideoState() != Vyx::MediaEngine::CallBasePtr::NotInACall) {
            m_CallHelper->attachCall(window, session);
        }
    }
    // Steps 5 and 6 need a live window.
    if (!guard)
        return;
    // 5. The window reads the session again.
    window->updateSession();
    // 6. An outgoing session with something going on shows its window.
    if (!incoming && newState != Media::NoMedia && newState != Media::GroupMedia)
        window->showAndActivate();
}

void CommunicationsWindowManager::showNotification(CommunicationSession* session)
{
    LOG_CAT_FN(2, "AppLogger", "Utils::CommunicationsWindowManager::showNotification")
        << "Session " << (session ? session->getId() : QString());
    if (!session)
        return;
    // A call notification wins when a call is active and present; otherwise an active chat gets a
    // chat notification. A session with neither gets none.
    if (session->callActive() && session->getCall())
        m_CallHelper->showCallNotification(session);
    else if (session->chatActive())
        m_ChatHelper->showChatNotification(session, m_NotificationManager, findWindow(session));
}

void CommunicationsWindowManager::makeWaitingWindow(CommunicationSession* session, bool show)
{
    if (!session || findWindow(session))
        return;
    // Released before creating the window, so the pacer no longer counts it as waiting.
    m_ChatPacer->release(session);
    createCommsWindow(session);
    // Shown first, a chat is taken as the user's own: no pop-up asks.
    QML::CommunicationsWindow* window = show ? findWindow(session) : nullptr;
    if (window)
        window->showAndActivate();
    // Replays the whole current state as gained from NoMedia, as the session's own incoming flag
    // dictates, so chat setup, call attachment and notifications happen now.
    sessionStateChanged(session, Media::NoMedia, session->getState(), session->isIncoming());
}

void CommunicationsWindowManager::showCommsWindow(CommunicationSession* session)
{
    // Asked for while it waits: its window comes now.
    if (m_ChatPacer->isWaiting(session)) {
        // Asking for the window forces the waiting session through at once and shown.
        makeWaitingWindow(session, true);
        return;
    }
    if (QML::CommunicationsWindow* window = findWindow(session))
        window->showAndActivate();
}

void CommunicationsWindowManager::onAssociatedFirstCallChanged()
{
    // Works only as a slot of the session's signal; called directly, sender() is no session and
    // nothing happens.
    auto* session = qobject_cast<CommunicationSession*>(sender());
    if (session && session->getHasAssociatedFirstCall())
        showCommsWindow(session);
}

void CommunicationsWindowManager::retireEndedWindowsOfParty(const CommunicationSession* session)
{
    const Vyx::Contacts::ContactPtr party = session->getContact();
    // Group sessions, and parties known neither by contact nor by address, retire nothing.
    if (session->isGroup() || (!party && session->getPeerAddress().isEmpty()))
        return;
    const QList<QML::CommunicationsWindow*> copy = m_Windows;
    for (QML::CommunicationsWindow* window : copy) {
        CommunicationSession* old = window->getSession();
        // Skipped: the new session itself, group sessions, and any session whose state still has a
        // media bit set.
        if (!old || old == session || old->getState() != 0 || old->isGroup())
            continue;
        // The same party is matched by contact pointer when the new session has one, otherwise by
        // peer address. For example, two contactless sessions to the same number match.
        const bool same = party ? old->getContact() == party : old->getPeerAddress() == session->getPeerAddress();
        if (!same)
            continue;
        LOG_CAT_FN(2, "AppLogger", "Utils::CommunicationsWindowManager::retireEndedWindowsOfParty")
            << "Session " << old->getId() << " ended; session " << session->getId() << " takes its place";
        // The old session is closed; its window is not removed here.
        old->close();
    }
}

void CommunicationsWindowManager::closeLastSessionWithChatOnly()
{
    LOG_CAT_FN(2, "AppLogger", "Utils::CommunicationsWindowManager::closeLastSessionWithChatOnly")
        << "Max amount of comms sessions reached, trying to close existing";
    // A session closed already (its window goes later) counts no more:
    // several sessions arriving in one pass each close another one. Those
    // waiting for their windows count, in the order the sessions came.
    Vyx::Controllers::CommsSessionController* comms = m_Session ? m_Session->commsSessionController() : nullptr;
    // Ordered as the controller lists sessions, keeping only those with a window or waiting for
    // one.
    QList<CommunicationSession*> order;
    if (comms) {
        for (CommunicationSession* session : comms->getSessions())
            if (findWindow(session) || m_ChatPacer->isWaiting(session))
                order.append(session);
    } else {
        // Without a controller the window order is used instead.
        for (QML::CommunicationsWindow* window : m_Windows)
            order.append(window->getSession());
    }
    for (CommunicationSession* session : order) {
        // The first session with no active call, DapiCall or web collaboration is closed, and only
        // that one per invocation. The contains check re-verifies that it is still listed.
        if (session && (!comms || comms->getSessions().contains(session)) && !session->callActive()
            && !session->dapiCallActive() && !session->webCollabActive()) {
            session->close();
            return;
        }
    }
}

void CommunicationsWindowManager::cbCallDiverted()
{
    if (m_NotificationManager)
        m_NotificationManager->addNotification(tr("a call was diverted"));
}

void CommunicationsWindowManager::comWindowDestroyed()
{
    // Compared by address only: the window is being destroyed.
    QObject* gone = sender();
    for (int i = 0; i < m_Windows.size(); ++i) {
        if (static_cast<QObject*>(m_Windows.at(i)) == gone) {
            m_Windows.removeAt(i);
            return;
        }
    }
}

void CommunicationsWindowManager::addParticipant(CommunicationSession* session, QString uri, int contactId)
{
    if (!session)
        return;
    // -1 means no contact id was given; a matching contact supplies one, and a temporary match is
    // updated with the typed address first.
    if (contactId == -1 && m_Contacts) {
        Vyx::Contacts::ContactPtr contact = m_Contacts->getMatchingContact(uri, true, false);
        if (contact) {
            if (contact->isTemporary())
                contact->setProperty(Vyx::Contacts::Properties::Address, uri);
            contactId = contact->getId();
        }
    }
    // A typed number of nobody's contact is dialled into the call as typed.
    if (contactId == -1) {
        if (!uri.trimmed().isEmpty())
            session->addParticipants(QString(), uri.trimmed());
        return;
    }
    // Known contacts are added by id, together with the uri as given.
    session->addParticipants(QString::number(contactId), uri);
}

void CommunicationsWindowManager::checkShareAutoAccept(CommunicationSession* session, bool& allowAutoAccept)
{
    // Without a window the caller's value stays as it was.
    if (QML::CommunicationsWindow* window = findWindow(session))
        allowAutoAccept = window->isVisible();
}

void CommunicationsWindowManager::displayGuestNotification(CommunicationSession* session,
                                                           Vyx::Contacts::ContactPtr contact)
{
    LOG_CAT_FN(1, "AppLogger", "Utils::CommunicationsWindowManager::displayGuestNotification") << "Guest";
    // A guest notice needs an active chat and a window to attach to.
    if (session && session->chatActive() && findWindow(session))
        m_ChatHelper->showGuestNotification(session, contact, findWindow(session));
}

void CommunicationsWindowManager::destroyGuestNotification(CommunicationSession* session,
                                                           Vyx::Contacts::ContactPtr contact)
{
    LOG_CAT_FN(1, "AppLogger", "Utils::CommunicationsWindowManager::destroyGuestNotification") << "Guest";
    // Closing needs no window, only the notification manager.
    if (m_NotificationManager)
        m_NotificationManager->closeGuestNotification(session, contact);
}

void CommunicationsWindowManager::onStyleChanged()
{
    // A style change repaints the share background for the new theme.
    m_ShareBackground->apply();
}

void CommunicationsWindowManager::showCommsWindowsWithPendingAlert()
{
    const QList<QML::CommunicationsWindow*> copy = m_Windows;
    for (QML::CommunicationsWindow* window : copy) {
        if (window->alerts()->alerted()) {
            window->showAndActivate();
            // The flag is cleared once shown, so the next call skips this window until it is
            // alerted again.
            window->alerts()->setAlerted(false);
        }
    }
}

} // namespace Utils
