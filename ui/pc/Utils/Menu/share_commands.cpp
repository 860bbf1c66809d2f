/*
 * Decides and wires a communications window's sharing and file entries. facts() reads the session,
 * the session manager and the session's current share; isVisible and isEnabled turn those facts
 * into each entry's state, and update votes that state into every bound entry's aggregator. The
 * constructor and followShare connect the session's and the share's changes to update, and follow
 * a new share when the session swaps it. Each entry is bound separately; bind wires its trigger
 * and casts its first votes.
 */
#include "Utils/Menu/share_commands.h"

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_action_store.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Webcollab/BrevHandler.h>
#include <Vyx/Webcollab/WebcollabBase.h>

#include <QAction>

namespace Utils {

using MenuBar::ActionId;
using Vyx::Controllers::CommunicationSession;
using Vyx::Webcollab::WebcollabBase;

namespace {

bool pauseApplies(const ShareCommands::Facts& f)
{
    // Pause needs only an actively sharing state; resume also needs the user to hold the floor of
    // a paused share not being prepared.
    return f.shareState == WebcollabBase::Sharing;
}

bool resumeApplies(const ShareCommands::Facts& f)
{
    return f.floorHolder && !f.preparing && f.shareState == WebcollabBase::SharePaused;
}

} // namespace

bool ShareCommands::isShareCommand(int id)
{
    // Relies on the share command ids being contiguous in ActionId, from ESendFile to
    // EAllowParticipantShare.
    return id >= ActionId::ESendFile && id <= ActionId::EAllowParticipantShare;
}

bool ShareCommands::isVisible(MenuBar::ActionId::Value id, const Facts& f)
{
    // A reconnecting share takes no command until it is back.
    const bool operable = f.shareState != WebcollabBase::Reconnecting;
    switch (id) {
    case ActionId::ESendFile: return !f.group && f.chatActive && f.fileTransfer;
    case ActionId::EStartShare:
        // Start hides whenever pause or resume applies, so a paused share the user holds shows
        // Resume and Stop but not Start.
        return operable && (f.shareOwner || f.participantShareAllowed) && f.live && !f.preparing && !pauseApplies(f)
               && !resumeApplies(f);
    case ActionId::EPauseShare: return operable && pauseApplies(f);
    case ActionId::EResumeShare: return operable && resumeApplies(f);
    case ActionId::EStopShare: return operable && (pauseApplies(f) || resumeApplies(f));
    case ActionId::EStopParticipantShare:
        // Stopping another's share needs the user to own the session without holding the floor,
        // while joined to or viewing the share.
        return operable && f.shareOwner && !f.floorHolder
               && (f.shareState == WebcollabBase::Joined || f.shareState == WebcollabBase::ViewingShare);
    case ActionId::EAllowParticipantShare: return operable && f.shareOwner && f.group && f.hasShare;
    case ActionId::EShowAppWhenSharing:
    // Show App When Sharing, like any id outside the list, is never visible.
    default: return false;
    }
}

bool ShareCommands::isEnabled(MenuBar::ActionId::Value id, const Facts& f)
{
    if (!isVisible(id, f))
        return false;
    // Start Sharing stays in sight, greyed, while another's share is viewed
    // (in a group whose participants may share, the user may take over).
    if (id == ActionId::EStartShare)
        return !(f.shareState == WebcollabBase::ViewingShare && !(f.participantShareAllowed && f.group));
    return true;
}

ShareCommands::ShareCommands(QObject* window, CommunicationSession* session,
                             Vyx::Sessions::SessionManagerBase* sessions, Vyx::Actions::Provider* provider,
                             QObject* parent)
    : QObject(parent)
    , m_Window(window)
    , m_Session(session)
    , m_Sessions(sessions)
    , m_Provider(provider)
{
    if (session) {
        CONNECT4(session, &CommunicationSession::stateChanged, this, &ShareCommands::update);
        CONNECT4(session, &CommunicationSession::chatActiveChanged, this, &ShareCommands::update);
        CONNECT4(session, &CommunicationSession::sessionOwnerChanged, this, &ShareCommands::update);
        CONNECT4(session, &CommunicationSession::webCollabChanged, this, &ShareCommands::followShare);
        // Queued, so update runs from the event loop once the session is gone, reads no session
        // and votes every entry hidden.
        CONNECT5(session, &QObject::destroyed, this, &ShareCommands::update, Qt::QueuedConnection);
    }
    followShare();
}

QObject* ShareCommands::share() const
{
    return m_Session ? m_Session->getWebCollab() : nullptr;
}

void ShareCommands::followShare()
{
    QObject* now = share();
    // Compared by pointer, so a share announced again keeps its connections instead of being
    // connected twice.
    if (now != m_Share) {
        if (m_Share)
            disconnect(m_Share, nullptr, this, nullptr);
        m_Share = now;
        if (auto* typed = qobject_cast<WebcollabBase*>(now)) {
            CONNECT4(typed, &WebcollabBase::stateChanged, this, &ShareCommands::update);
            CONNECT4(typed, &WebcollabBase::isFloorHolderChanged, this, &ShareCommands::update);
            CONNECT4(typed, &WebcollabBase::preparingShareChanged, this, &ShareCommands::update);
            CONNECT5(typed, &QObject::destroyed, this, &ShareCommands::followShare, Qt::QueuedConnection);
        }
    }
    update();
}

ShareCommands::Facts ShareCommands::facts() const
{
    Facts f;
    if (!m_Session)
        return f;
    f.group = m_Session->isGroup();
    f.chatActive = m_Session->chatActive();
    // Either chat or call media in the session's state makes it live.
    f.live = (m_Session->getState() & (CommunicationSession::ChatMedia | CommunicationSession::CallMedia)) != 0;
    f.fileTransfer = m_Sessions && m_Sessions->fileTransferController();
    if (auto* typed = qobject_cast<WebcollabBase*>(share())) {
        f.hasShare = true;
        f.shareState = typed->getState();
        f.floorHolder = typed->isFloorHolder();
        f.preparing = typed->isPreparingShare();
        f.participantShareAllowed = typed->participantShareAllowed();
    }
    // Ownership is read from the session's share handler; a session without one counts as not the
    // owner.
    f.shareOwner = m_Session->getBrevHandler() && m_Session->getBrevHandler()->isSessionOwner();
    return f;
}

bool ShareCommands::bind(QAction* action, MenuBar::ActionId::Value id)
{
    // Each id binds once per object; a second action for the same id returns false.
    if (!action || !isShareCommand(id) || m_Enablers.contains(id))
        return false;
    // A vote among the entry's others (the menu's, the window's QML).
    AggregationEnabler* enabler = MenuActionStore::getCreateAggregator(action);
    m_Enablers.insert(id, enabler);
    m_Actions.insert(id, action);
    wire(action, id);
    // The new entry's votes only: nothing the others follow has changed.
    const Facts now = facts();
    // An id in m_Unwired, whose command the window lacks, is voted hidden and disabled whatever
    // the facts say.
    const bool wired = m_Session && !m_Unwired.contains(id);
    if (enabler) {
        enabler->setVisible(wired && isVisible(id, now), this);
        enabler->setEnabled(wired && isEnabled(id, now), this);
    }
    if (id == ActionId::EAllowParticipantShare)
        action->setChecked(now.participantShareAllowed);
    return true;
}

void ShareCommands::wire(QAction* action, MenuBar::ActionId::Value id)
{
    QPointer<CommunicationSession> session(m_Session);
    // Builds a trigger handler that looks the share up at click time, so it acts on the session's
    // share at that moment and does nothing without one.
    auto onShare = [this](void (WebcollabBase::*call)()) {
        return [this, call] {
            if (auto* typed = qobject_cast<WebcollabBase*>(share()))
                (typed->*call)();
        };
    };
    switch (id) {
    // Send File triggers the window's slot whether or not a core action was linked; only a window
    // without sendFileClicked() puts the id in m_Unwired.
    case ActionId::ESendFile:
        // The core file-transfer action votes too, where the provider has one.
        if (!m_Provider || !m_Provider->linkQAction(action, Vyx::Actions::Action::Filetransfer))
            LOG_DEBUG() << "no core file transfer to link Send File to, the window's chooser sends";
        // By name: the communications window is above this layer.
        if (windowOffers("sendFileClicked()"))
            CONNECT4(action, SIGNAL(triggered()), m_Window.data(), SLOT(sendFileClicked()));
        else
            m_Unwired.insert(id);
        break;
    case ActionId::EStartShare:
        // The window's source selector starts the share (a session without
        // a share handler of its own joins the share's through it too).
        if (windowOffers("openBrevTargetSelector()"))
            CONNECT4(action, SIGNAL(triggered()), m_Window.data(), SLOT(openBrevTargetSelector()));
        else
            m_Unwired.insert(id);
        break;
    // Pause calls the share's stopShare and Resume its startShare; both Stop entries call stop.
    case ActionId::EPauseShare: CONNECT4(action, &QAction::triggered, this, onShare(&WebcollabBase::stopShare)); break;
    case ActionId::EResumeShare:
        CONNECT4(action, &QAction::triggered, this, onShare(&WebcollabBase::startShare));
        break;
    case ActionId::EStopShare:
        // The selector of a share being prepared goes with it.
        if (windowOffers("closeBrevTargetSelector()"))
            CONNECT4(action, SIGNAL(triggered()), m_Window.data(), SLOT(closeBrevTargetSelector()));
        // Connected after the selector close, so when the window offers that slot it runs first;
        // stop is connected even when it does not.
        CONNECT4(action, &QAction::triggered, this, onShare(&WebcollabBase::stop));
        break;
    case ActionId::EStopParticipantShare:
        CONNECT4(action, &QAction::triggered, this, onShare(&WebcollabBase::stop));
        break;
    case ActionId::EAllowParticipantShare:
        action->setCheckable(true);
        // allow is the entry's new checked state, since it was made checkable just above.
        CONNECT4(action, &QAction::triggered, this, ([this](bool allow) {
                     if (auto* typed = qobject_cast<WebcollabBase*>(share()))
                         typed->allowParticipantShare(allow);
                 }));
        break;
    case ActionId::EShowAppWhenSharing:
        action->setCheckable(true);
        LOG_DEBUG() << "the share has no switch to show the program: " << MenuBar::enumToString(id) << " hidden";
        break;
    default: break;
    }
}

bool ShareCommands::windowOffers(const char* slot) const
{
    // indexOfSlot takes the signature with its parentheses, as every caller passes it.
    if (m_Window && m_Window->metaObject()->indexOfSlot(slot) >= 0)
        return true;
    // A window without the command: the entry is not offered.
    LOG_DEBUG() << "the window offers no " << slot << ", its entry is hidden";
    return false;
}

void ShareCommands::update()
{
    const Facts now = facts();
    for (auto it = m_Enablers.cbegin(); it != m_Enablers.cend(); ++it) {
        if (!it.value())
            continue;
        const auto id = ActionId::Value(it.key());
        const bool wired = m_Session && !m_Unwired.contains(id);
        // The facts are read once per change and every bound entry gets both votes from them.
        it.value()->setVisible(wired && isVisible(id, now), this);
        it.value()->setEnabled(wired && isEnabled(id, now), this);
    }
    // The checkbox is set from the share's setting at each update, not only by its own clicks.
    if (QAction* allow = m_Actions.value(ActionId::EAllowParticipantShare))
        allow->setChecked(now.participantShareAllowed);
}

} // namespace Utils
