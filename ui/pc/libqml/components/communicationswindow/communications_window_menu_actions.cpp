/*
 * Builds and maintains the QActions a communications window offers on its session, one per
 * ActionType, kept in m_Actions by type. The constructor creates only those that the configuration
 * and the server's offered call verbs allow. Session and call signals then drive
 * refreshChatSpecificActions and refreshCallSpecificActions, which reset each action's text and
 * enabled state from the live chat and call. activateCall must run once a call exists, so that the
 * call's own signals are wired. createMenu lays the stored actions into a fresh options menu,
 * rebuilding the contact entries through CommunicationsContactActions and the transfer and
 * conference target submenus through getTransferConferenceActions.
 */
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"

#include "libqml/components/communicationswindow/chat_history_deletion.h"
#include "libqml/components/communicationswindow/communications_contact_actions.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/communicationswindow/notifications_widget.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMetaEnum>

using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

namespace Utils {
namespace Actions {

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace {

// Passed as tr()'s disambiguation argument, so these menu texts can be translated apart from the
// same source text used elsewhere.
const char* const kMenuComment = "In Communication/any_communication/ and Conversations/any_communication/ menus";

// Held calls count as active, so End, Hold, Park, transfer and conference stay enabled, and
// endCommunicationsTriggered still closes a call that is on hold.
bool callActiveState(int state)
{
    return state == CallBasePtr::InACall || state == CallBasePtr::OnHold;
}

} // namespace

// m_Session is read from the window once, here, and kept as a QPointer. A later session change on
// the window is not followed, and every method tests it for null. The helpers are children of this
// object and are deleted with it.
CommunicationsWindowMenuActions::CommunicationsWindowMenuActions(
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts, CommsSessionController* controller,
    const Vyx::Configuration::Config* configuration, QML::CommunicationsWindow* window, QObject* parent,
    const Vyx::Sessions::SessionManagerBase* sessionManager)
    : QObject(parent)
    , m_Window(window)
    , m_Session(window ? window->getSession() : nullptr)
    , m_Targets(contacts, controller)
    , m_Configuration(configuration)
    , m_Values(configuration, sessionManager)
    , m_ContactActions(new CommunicationsContactActions(m_Session, this))
    , m_HistoryDeletion(new ChatHistoryDeletion(window, m_Session, this))
{
    // The deletion helper asks its question first. Only its confirmation is re-emitted as
    // deleteChatHistory, which the window's chat pane handles.
    CONNECT4(m_HistoryDeletion, &ChatHistoryDeletion::confirmed, this,
             &CommunicationsWindowMenuActions::deleteChatHistory);
    // Actions must exist before the connections and refreshes below, because those look them up in
    // m_Actions and skip any type that is missing.
    createActions();
    if (m_Session) {
        CONNECT4(m_Session.data(), &CommunicationSession::sessionStateChanged, this,
                 &CommunicationsWindowMenuActions::sessionStateChanged);
        CONNECT4(m_Session.data(), &CommunicationSession::chatActiveChanged, this,
                 &CommunicationsWindowMenuActions::refreshChatSpecificActions);
        CONNECT4(m_Session.data(), &CommunicationSession::hasAssociatedFirstCallChanged, this,
                 &CommunicationsWindowMenuActions::refreshCallSpecificActions);
    }
    // Sets the initial text of every created action. Afterwards, only language changes and the
    // refresh slots rewrite texts.
    retranslateActions();
    // Sets End's text and the history entry's enabled state from the current chat. The call
    // actions stay disabled until activateCall refreshes them.
    refreshChatSpecificActions();
}

bool CommunicationsWindowMenuActions::configured(int id) const
{
    return m_Values.isSet(id);
}

QAction* CommunicationsWindowMenuActions::create(ActionType type)
{
    auto* action = new QAction(this);
    // Strips the class prefix, so ActionHoldCall is named "ActionHoldCall". For a value outside
    // the enum, the part after "::" is empty.
    action->setObjectName(actionTypeToString(type).section(QStringLiteral("::"), 1));
    // One entry per type. createMenu relies on this map both for lookup and for the ascending
    // order of its entries.
    m_Actions.insert(type, action);
    return action;
}

void CommunicationsWindowMenuActions::createActions()
{
    QML::CommunicationsWindow* window = m_Window;
    CONNECT4(create(ActionEndCommunications), &QAction::triggered, this,
             &CommunicationsWindowMenuActions::endCommunicationsTriggered);
    // A session whose server carries no calls has no call to mute.
    if (m_Values.offers(AudioId))
        CONNECT4(create(ActionMuteMic), &QAction::triggered, this,
                 &CommunicationsWindowMenuActions::muteMicrophoneTriggered);
    // Hold and Show My Video need only one of the three audio configuration values to be set.
    if (configured(AudioId) || configured(AudioAltId) || configured(AudioThirdId)) {
        CONNECT4(create(ActionHoldCall), &QAction::triggered, this, &CommunicationsWindowMenuActions::holdTriggered);
        if (window)
            CONNECT4(create(ActionShowOwnVideo), &QAction::triggered, window,
                     &QML::CommunicationsWindow::toggleShowOwnVideo);
    }
    // The conference, transfer and park entries open their panels on the window's notifications
    // strip. Without a window or a strip, none of them is created.
    auto* strip = window ? qobject_cast<QML::NotificationsWidget*>(window->notificationsWidget()) : nullptr;
    if (window && strip) {
        // The conference and transfer entries carry their target submenus;
        // "New" opens the strip's panel that searches a party or takes a
        // typed number.
        // Each only where the calls' back end performs it (calls over SIP
        // join other calls into a conference but invite nobody new, and
        // neither park nor record).
        if (m_Values.offersCall(CallsWords::Verb::Invite) || m_Values.offersCall(CallsWords::Verb::Join))
            create(ActionAddParticipants);
        // With Join offered but not Invite, "Conference with" exists without its New entry.
        if (m_Values.offersCall(CallsWords::Verb::Invite)) {
            QAction* addNew = create(ActionAddParticipantsNew);
            CONNECT4(addNew, &QAction::triggered, window, &QML::CommunicationsWindow::showAndActivate);
            CONNECT4(addNew, &QAction::triggered, strip, &QML::NotificationsWidget::addParticipantsTriggered);
        }
        if (configured(TransferId) && m_Values.offersCall(CallsWords::Verb::Transfer)) {
            CONNECT4(create(ActionTransferCall), &QAction::triggered, strip,
                     &QML::NotificationsWidget::transferCallTriggered);
            // Both transfer entries emit the strip's transferCallTriggered. The New one also
            // raises the window first.
            QAction* transferNew = create(ActionTransferCallNew);
            CONNECT4(transferNew, &QAction::triggered, window, &QML::CommunicationsWindow::showAndActivate);
            CONNECT4(transferNew, &QAction::triggered, strip, &QML::NotificationsWidget::transferCallTriggered);
        }
        if (m_Values.offersCall(CallsWords::Verb::Park))
            CONNECT4(create(ActionCallPark), &QAction::triggered, this,
                     &CommunicationsWindowMenuActions::parkTriggered);
    }
    // Recording mode 3 or 4 gives a single Start entry. Mode 5 gives a Record Call submenu holding
    // Start and Stop. Any other mode creates no recording action.
    if (configured(RecordingId) && m_Session && m_Values.offersCall(CallsWords::Verb::Record)) {
        const int mode = m_Session->getCallRecordingMode();
        if (mode == 3 || mode == 4) {
            CONNECT4(create(ActionCallRecordStart), &QAction::triggered, m_Session.data(),
                     &CommunicationSession::callRecordClicked);
        } else if (mode == 5) {
            QAction* submenuAction = create(ActionCallRecordSubmenu);
            // The submenu has no parent. It is deleted via deleteLater once its holder action is
            // destroyed.
            auto* submenu = new QMenu();
            CONNECT4(submenuAction, &QObject::destroyed, submenu, &QObject::deleteLater);
            submenuAction->setMenu(submenu);
            // Start and Stop are also stored in m_Actions so the refreshes reach them. createMenu
            // leaves them out of the top level when the submenu exists.
            QAction* start = create(ActionCallRecordStart);
            QAction* stop = create(ActionCallRecordStop);
            CONNECT4(start, &QAction::triggered, m_Session.data(), &CommunicationSession::callRecordClicked);
            CONNECT4(stop, &QAction::triggered, m_Session.data(), &CommunicationSession::callRecordStopClicked);
            submenu->addAction(start);
            submenu->addAction(stop);
        }
    }
    if (configured(ChatHistoryId))
        CONNECT4(create(ActionDeleteChatHistory), &QAction::triggered, this,
                 &CommunicationsWindowMenuActions::deleteHistoryTriggered);
    // Every action created so far starts disabled until a refresh enables it. The window actions
    // created after this loop stay enabled, since they depend on the window rather than the
    // session.
    for (QAction* action : qAsConst(m_Actions))
        action->setEnabled(false);
    if (window) {
        // A hidden window is found again under the main window's
        // Conversations menu (its sub-menu of the window offers Show Window).
        CONNECT4(create(ActionHideAudioOnlyWindow), &QAction::triggered, window, &QWidget::hide);
        CONNECT4(create(ActionOpenWindow), &QAction::triggered, window, &QML::CommunicationsWindow::showAndActivate);
        // The check state follows the window both ways. Triggering sets the window's flag, and the
        // window's alwaysOnTopChanged sets the check back.
        QAction* onTop = create(ActionAlwaysOnTop);
        onTop->setCheckable(true);
        onTop->setChecked(window->isAlwaysOnTop());
        CONNECT4(onTop, &QAction::triggered, window, [window](bool checked) { window->setAlwaysOnTop(checked); });
        CONNECT4(window, &QML::Window::alwaysOnTopChanged, onTop, &QAction::setChecked);
    }
}

QObject* CommunicationsWindowMenuActions::action(int type) const
{
    // Returns null for a type that was never created. It takes a plain int so QML can call it.
    return m_Actions.value(type);
}

QString CommunicationsWindowMenuActions::actionTypeToString(int type)
{
    const QMetaEnum meta = QMetaEnum::fromType<ActionType>();
    // valueToKey returns null for a value outside the enum, which yields
    // "CommunicationsWindowMenuActions::" with nothing after it.
    const char* name = meta.valueToKey(type);
    return QStringLiteral("%1::%2").arg(QStringLiteral("CommunicationsWindowMenuActions"),
                                        name ? QString::fromLatin1(name) : QString());
}

QString CommunicationsWindowMenuActions::menuText(const QString& text)
{
    return CommunicationsCallTargets::menuText(text);
}

QString CommunicationsWindowMenuActions::getActionText(ActionType type) const
{
    const CommunicationSession* session = m_Session;
    // An empty Call stands for no call. Each case below tests it before use.
    const Vyx::MediaEngine::Call call = session ? session->getCall() : Vyx::MediaEngine::Call();
    switch (type) {
    case ActionEndCommunications:
        if (!session)
            return QString();
        // A call together with a chat, or any web collaboration, gives "End communications". A
        // call alone gives "End Call", a chat alone "End Chat", and nothing active gives an empty
        // text.
        if ((session->callActive() && session->chatActive()) || session->webCollabActive())
            return tr("End communications");
        if (session->callActive())
            return tr("End Call");
        if (session->chatActive())
            return tr("End Chat");
        return QString();
    case ActionMuteMic: return call && call->isMicrophoneMuted() ? tr("Unmute Microphone") : tr("Mute Microphone");
    case ActionHoldCall:
        return call && call->getCallState() == CallBasePtr::OnHold ? tr("Un&hold Call", kMenuComment)
                                                                   : tr("&Hold Call", kMenuComment);
    case ActionTransferCall: return tr("Transfer to");
    case ActionTransferCallNew:
    case ActionAddParticipantsNew: return tr("New", "In ../Transfer To/ and ../Conference With/ menus");
    case ActionAddParticipants: return tr("Conference with");
    case ActionCallPark: return tr("&Park Call", kMenuComment);
    case ActionCallRecordSubmenu: return tr("Record Call");
    case ActionCallRecordStart: {
        // Recording state 1 shows Pause and state 2 shows Resume. State 0 or -1 shows Pause only
        // in recording mode 3. Everything else, including no call (-3), shows Start.
        const int state = call ? call->getCallRecordingState() : -3;
        if (state == 1)
            return tr("&Pause Recording", "In ../Call Recording/ menu");
        if (state == 2)
            return tr("R&esume Recording", "In ../Call Recording/ menu");
        if ((state == 0 || state == -1) && session && session->getCallRecordingMode() == 3)
            return tr("&Pause Recording", "In ../Call Recording/ menu");
        return tr("&Start Recording", "In ../Call Recording/ menu");
    }
    case ActionCallRecordStop: return tr("Stop &Recording", "In ../Call Recording/ menu");
    case ActionShowOwnVideo:
        return m_Window && m_Window->showOwnVideo() ? tr("Hide My Video", kMenuComment)
                                                    : tr("Show My Video", kMenuComment);
    case ActionDeleteChatHistory: return tr("Delete Chat History", kMenuComment);
    case ActionEditRoom: return tr("Edit Room");
    case ActionOpenWindow: return tr("Show Window");
    case ActionHideAudioOnlyWindow: return tr("Hide Window");
    case ActionAlwaysOnTop: return tr("Always on Top");
    default: return QString();
    }
}

// Runs in the constructor and on each LanguageChange. The refresh slots later overwrite the
// session-dependent texts as state changes.
void CommunicationsWindowMenuActions::retranslateActions()
{
    // The contact's entries keep their core actions' texts.
    for (auto it = m_Actions.constBegin(); it != m_Actions.constEnd(); ++it)
        if (!CommunicationsContactActions::isContactEntry(it.key()))
            it.value()->setText(getActionText(ActionType(it.key())));
}

bool CommunicationsWindowMenuActions::event(QEvent* event)
{
    // Retranslates, then still passes the event to QObject::event for the base handling.
    if (event->type() == QEvent::LanguageChange)
        retranslateActions();
    return QObject::event(event);
}

// Qt::UniqueConnection lets this run again on every callChanged without duplicating connections.
// The call-level connections go to whichever call is current at that moment, so a replacement call
// gets its own on the next callChanged.
void CommunicationsWindowMenuActions::activateCall()
{
    CommunicationSession* session = m_Session;
    if (!session)
        return;
    CONNECT5(session, &CommunicationSession::callStateChanged, this,
             &CommunicationsWindowMenuActions::refreshCallSpecificActions, Qt::UniqueConnection);
    CONNECT5(session, &CommunicationSession::videoStateChanged, this,
             &CommunicationsWindowMenuActions::refreshCallSpecificActions, Qt::UniqueConnection);
    CONNECT5(session, &CommunicationSession::allowedToInviteChanged, this,
             &CommunicationsWindowMenuActions::refreshCallSpecificActions, Qt::UniqueConnection);
    CONNECT5(session, &CommunicationSession::callRecordingStateChanged, this,
             &CommunicationsWindowMenuActions::refreshCallSpecificActions, Qt::UniqueConnection);
    CONNECT5(session, &CommunicationSession::callChanged, this, &CommunicationsWindowMenuActions::activateCall,
             Qt::UniqueConnection);
    // Without a call only the session connections exist, and the refresh below disables the call
    // actions.
    if (const Vyx::MediaEngine::Call call = session->getCall()) {
        CONNECT5(call.get(), &CallBasePtr::microphoneMutedChanged, this,
                 &CommunicationsWindowMenuActions::refreshCallSpecificActions, Qt::UniqueConnection);
        CONNECT5(call.get(), &CallBasePtr::sessionLostChanged, this,
                 &CommunicationsWindowMenuActions::refreshCallSpecificActions, Qt::UniqueConnection);
    }
    refreshCallSpecificActions();
}

void CommunicationsWindowMenuActions::sessionStateChanged(CommunicationSession*, uint, uint, bool)
{
    refreshChatSpecificActions();
}

void CommunicationsWindowMenuActions::refreshCallSpecificActions()
{
    CommunicationSession* session = m_Session;
    if (!session)
        return;
    const Vyx::MediaEngine::Call call = session->getCall();
    // Updates an action only if it was created. Passing text=false leaves the text untouched,
    // which the two New entries use.
    auto set = [this](ActionType type, bool enabled, bool text = true) {
        if (QAction* action = m_Actions.value(type)) {
            if (text)
                action->setText(getActionText(type));
            action->setEnabled(enabled);
        }
    };
    // A call is live in any state except NotInACall, provided its session is not lost. Otherwise
    // every call action is disabled and End follows the chat alone.
    const bool live = call && call->getCallState() != CallBasePtr::NotInACall && !call->isSessionLost();
    if (!live) {
        set(ActionEndCommunications, session->chatActive());
        for (ActionType type : {ActionHoldCall, ActionShowOwnVideo, ActionTransferCall, ActionTransferCallNew,
                                ActionCallPark, ActionAddParticipants, ActionAddParticipantsNew,
                                ActionCallRecordSubmenu, ActionCallRecordStart, ActionCallRecordStop})
            set(type, false);
        // Mute keeps its enabled state in this branch; only its text is refreshed.
        if (QAction* mute = m_Actions.value(ActionMuteMic))
            mute->setText(getActionText(ActionMuteMic));
        return;
    }
    const int state = call->getCallState();
    const int kind = call->getType();
    const bool active = callActiveState(state);
    // Calls of type VideoConference or Dapi never enable Mute.
    const bool fromPhone = kind == CallBasePtr::VideoConference || kind == CallBasePtr::Dapi;
    // Show My Video is enabled only for Video or VideoShareReceiving calls whose video state is
    // none of 0, 1, 2 or 4. For example, state 3 on a Video call enables it.
    const int video = call->getVideoState();
    // Transfer needs an active or held call, no associated first call, and the session's
    // permission to transfer from the own address.
    const bool transfer
        = active && !session->getHasAssociatedFirstCall() && session->canTransferBySelf(m_Targets.ownAddress());
    // Conference needs an active or held call, permission to invite, and a session that is not the
    // own room's.
    const bool conference = active && session->isAllowedToInvite() && !session->isMyRoomSession();
    // Stop is enabled only while in a call whose recording state is 1 or 2. The submenu and Start
    // need only InACall.
    const int recording = call->getCallRecordingState();
    set(ActionEndCommunications, active || state == CallBasePtr::OnHoldByPeer);
    set(ActionMuteMic, state == CallBasePtr::InACall && !fromPhone);
    set(ActionHoldCall, active);
    set(ActionShowOwnVideo, (kind == CallBasePtr::Video || kind == CallBasePtr::VideoShareReceiving) && video != 0
                                && video != 1 && video != 2 && video != 4);
    set(ActionTransferCall, transfer);
    set(ActionTransferCallNew, transfer, false);
    set(ActionCallPark, active);
    set(ActionAddParticipants, conference);
    set(ActionAddParticipantsNew, conference, false);
    set(ActionCallRecordSubmenu, state == CallBasePtr::InACall);
    set(ActionCallRecordStart, state == CallBasePtr::InACall);
    set(ActionCallRecordStop, state == CallBasePtr::InACall && (recording == 1 || recording == 2));
}

// Unlike the call refresh, End is enabled here for any chat, call or web collaboration. Both
// refreshes rewrite its text and enabled state, so whichever ran last decides.
void CommunicationsWindowMenuActions::refreshChatSpecificActions()
{
    CommunicationSession* session = m_Session;
    if (!session)
        return;
    if (QAction* history = m_Actions.value(ActionDeleteChatHistory))
        history->setEnabled(session->chatActive());
    if (QAction* end = m_Actions.value(ActionEndCommunications)) {
        end->setText(getActionText(ActionEndCommunications));
        end->setEnabled(session->chatActive() || session->callActive() || session->webCollabActive());
    }
}

void CommunicationsWindowMenuActions::setContactActionsProvider(Vyx::Actions::Provider* provider)
{
    m_ContactActions->setProvider(provider);
}

void CommunicationsWindowMenuActions::refreshContactSpecificActions()
{
    m_ContactActions->refresh();
}

// Toggles only between OnHold and InACall. In any other state, such as OnHoldByPeer, the trigger
// does nothing.
void CommunicationsWindowMenuActions::holdTriggered()
{
    if (!m_Session || !m_Session->getCall())
        return;
    const Vyx::MediaEngine::Call call = m_Session->getCall();
    if (call->getCallState() == CallBasePtr::OnHold)
        call->resume();
    else if (call->getCallState() == CallBasePtr::InACall)
        call->hold();
}

// Follows the call's actual mute state, not the action's text.
void CommunicationsWindowMenuActions::muteMicrophoneTriggered()
{
    if (!m_Session || !m_Session->getCall())
        return;
    const Vyx::MediaEngine::Call call = m_Session->getCall();
    if (call->isMicrophoneMuted())
        call->unmuteMicrophone();
    else
        call->muteMicrophone();
}

// With a strip, the user picks the extension there. Only without a window or strip is the call
// parked directly with an empty target.
void CommunicationsWindowMenuActions::parkTriggered()
{
    if (m_Window) {
        m_Window->showAndActivate();
        // The window's strip asks where: the own extension or a typed one.
        if (auto* strip = qobject_cast<QML::NotificationsWidget*>(m_Window->notificationsWidget())) {
            strip->callParkTriggered();
            return;
        }
    }
    if (m_Session && m_Session->getCall())
        m_Session->getCall()->park(QString());
}

// Closes the call only while it is in a call or on hold, then closes the chat if one is active.
// m_Session, a QPointer, is tested again after close().
void CommunicationsWindowMenuActions::endCommunicationsTriggered()
{
    CommunicationSession* session = m_Session;
    if (!session)
        return;
    const Vyx::MediaEngine::Call call = session->getCall();
    if (call && callActiveState(call->getCallState()))
        call->close();
    if (m_Session && m_Session->chatActive())
        m_Session->closeChat();
}

void CommunicationsWindowMenuActions::deleteHistoryTriggered()
{
    m_HistoryDeletion->request();
}

// Each call builds a new parentless menu that the caller owns. The shared actions are added to it,
// and the contact entries are rebuilt for the session's current contact, so their old map entries
// are removed first.
QMenu* CommunicationsWindowMenuActions::createMenu()
{
    auto* menu = new QMenu();
    menu->setObjectName(QStringLiteral("communicationsOptionsMenu"));
    // The contact's entries, made afresh on the session's contact.
    for (int type : m_ContactActions->actions().keys())
        m_Actions.remove(type);
    // remake returns the new contact entries keyed by type, and they are merged into the map.
    m_Actions.insert(m_ContactActions->remake());
    // The transfer and conference entries (with their targets), then Hold,
    // then the rest in ascending order.
    // "Transfer to" and "Conference with" only with targets to offer: an
    // entry without its submenu would do nothing.
    for (ActionType type : {ActionTransferCall, ActionAddParticipants})
        if (QAction* holder = m_Actions.value(type))
            holder->setMenu(nullptr);
    // Target submenus are parented to this menu. Clearing the holders' menus first means a holder
    // with no targets this time is left out.
    menu->addActions(getTransferConferenceActions(menu, m_Session, -1, true));
    if (QAction* hold = m_Actions.value(ActionHoldCall))
        menu->addAction(hold);
    const bool recordSubmenu = m_Actions.contains(ActionCallRecordSubmenu);
    for (auto it = m_Actions.constBegin(); it != m_Actions.constEnd(); ++it) {
        const int type = it.key();
        // Types 0 to 6 are skipped here. Hold was already added, transfer and conference came from
        // their submenus, and End and Mute are not added anywhere in this menu. Show Window is
        // left out as well.
        if (type <= ActionAddParticipantsNew || type == ActionOpenWindow)
            continue;
        // Start and Stop are reached through the Record Call submenu when it exists.
        if (recordSubmenu && (type == ActionCallRecordStart || type == ActionCallRecordStop))
            continue;
        menu->addAction(it.value());
    }
    // Inserts a separator above the given action, or appends one at the end when that action is
    // absent.
    auto separatorBefore = [menu](QAction* before) {
        if (before)
            menu->insertSeparator(before);
        else
            menu->addSeparator();
    };
    separatorBefore(m_Actions.value(ActionShowOwnVideo));
    if (QAction* join = m_Actions.value(ActionJoinRoom))
        menu->insertSeparator(join);
    if (QAction* profile = m_Actions.value(ActionViewProfile))
        menu->insertSeparator(profile);
    QAction* hide = m_Actions.value(ActionHideAudioOnlyWindow);
    // Hide Window heads the window group; without it, Always on Top does.
    if (QAction* before = hide ? hide : m_Actions.value(ActionAlwaysOnTop))
        menu->insertSeparator(before);
    return menu;
}

QList<QAction*> CommunicationsWindowMenuActions::getTransferConferenceActions(QWidget* parent,
                                                                              CommunicationSession* session, int type,
                                                                              bool asSubmenus)
{
    QList<int> types = type == -1 ? QList<int>{ActionTransferCall, ActionAddParticipants} : QList<int>{type};
    // Without the transfer configuration value, transfer is dropped even when it was requested by
    // type.
    if (!configured(TransferId))
        types.removeAll(ActionTransferCall);
    QList<QAction*> result;
    for (int kind : qAsConst(types)) {
        const auto targets = kind == ActionAddParticipants ? CommunicationsCallTargets::Conference
                                                           : CommunicationsCallTargets::Transfer;
        auto* menu = new QMenu(parent);
        // Each kind gets its own menu, parented to parent. A menu that ends up empty is deleted
        // below.
        menu->addActions(m_Targets.targets(menu, session, targets));
        QAction* fresh
            = m_Actions.value(kind == ActionAddParticipants ? ActionAddParticipantsNew : ActionTransferCallNew);
        // New is appended only while it is enabled, meaning the last call refresh allowed that
        // transfer or conference, and the targets helper also offers it.
        if (fresh && fresh->isEnabled() && m_Targets.offersNew(session, targets, configured(ConferenceAlwaysNewId)))
            menu->addAction(fresh);
        if (menu->actions().isEmpty()) {
            menu->deleteLater();
            continue;
        }
        // asSubmenus hangs the menu on its holder action and returns the holder. Otherwise the
        // entries themselves are returned and their menu stays under parent.
        if (asSubmenus) {
            if (QAction* holder = m_Actions.value(kind)) {
                holder->setMenu(menu);
                result.append(holder);
            }
        } else {
            result.append(menu->actions());
        }
    }
    return result;
}

} // namespace Actions
} // namespace Utils
