/*
 * Routes the share area's backend events to the communication sessions and keeps each session's
 * web collaboration in step with them. Desktop-wide events (application windows, displays) are
 * recorded in two lists and pushed to every existing share. ensureWebcollab replays those lists
 * into each share it makes, so later shares offer the same sources. Per-session events find the
 * session, or for some kinds create it, then go to its WebcollabBase, whose resulting state sets
 * or clears the session's ShareMedia bit.
 */
#include "ShareController.h"

#include <BrevClient/Desktop.h>
#include <BrevClient/ScraperModels.h>
#include <BrevClient/ScreenCapture.h>
#include <BrevClient/ShareSources.h>

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Share.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Webcollab/WebcollabBase.h>
#include <Vyx/Webcollab/WebcollabControllerBase.h>
#include <Vyx/Webcollab/WindowModel.h>

namespace ShareWords = Vyx::Backend::Vocabulary::Share;

namespace Vyx {
namespace Webcollab {

using Controllers::CommunicationSession;

// Registers as the controller of the share area. The session list is held weakly, and handleEvent
// drops every event once it is gone.
ShareController::ShareController(Controllers::CommsSessionController* sessions, QObject* parent)
    : Backend::AreaController(ShareWords::Area, parent)
    , m_Sessions(sessions)
{}

WebcollabBase* ShareController::ensureWebcollab(CommunicationSession* session)
{
    if (auto* existing = qobject_cast<WebcollabBase*>(session->getWebCollab()))
        return existing;
    // Both guards are weak pointers, so a share that outlives its controller or session answers
    // each request with a failure instead of touching a deleted object.
    QPointer<ShareController> self(this);
    QPointer<CommunicationSession> guard(session);
    auto* share = new WebcollabNew(
        [self, guard](const QString& verb, const QVariantMap& arguments, const WebcollabBase::Done& done) {
            if (!self || !guard) {
                if (done)
                    done(false, QStringLiteral("signed out"));
                return;
            }
            QVariantMap sent = arguments;
            // The service keeps the kind of the call the share runs beside
            // (a share beside a desk-phone call has no sound of its own).
            if (verb == ShareWords::Verb::Start || verb == ShareWords::Verb::Select) {
                const MediaEngine::Call call = guard->getCall();
                // The call kind is sent as 0 when the session has no call.
                sent.insert(ShareWords::Field::CallKind, call ? call->getType() : 0);
            }
            Backend::Channel::ReplyHandler onReply;
            if (done)
                onReply = [done](const Backend::Reply& reply) { done(reply.success, reply.error); };
            // A request id of 0 means nothing was sent, so the caller learns of the failure at
            // once instead of waiting for a reply that never comes.
            if (self->request(verb, guard->getId(), sent, onReply) == 0 && done)
                done(false, QStringLiteral("the link to the service is closed"));
        },
        session);
    // The share is registered on the session before the replay, so later lookups already find it.
    session->setWebCollab(share);
    // Replays the recorded application windows and display changes so the new share's source lists
    // match those of older shares.
    applyAppWindows(share);
    share->setBackgroundColor(m_Background);
    return share;
}

void ShareController::setBackgroundColor(const QColor& color)
{
    if (!color.isValid()) {
        LOG_WARNING() << "Share: no background colour taken (invalid)";
        return;
    }
    m_Background = color;
    // The colour is kept even without a session list, for shares made later.
    if (!m_Sessions)
        return;
    const QList<CommunicationSession*> sessions = m_Sessions->getSessions();
    for (CommunicationSession* session : sessions) {
        if (auto* share = qobject_cast<WebcollabBase*>(session ? session->getWebCollab() : nullptr))
            share->setBackgroundColor(color);
    }
}

bool ShareController::namesShare(const QString& text, const QString& shareId)
{
    // An empty id would match at every position, so it never names a share.
    if (shareId.isEmpty())
        return false;
    // Letters, digits and '-' continue a word: "share-12" is not "share-1".
    auto partOfWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'); };
    // Each occurrence is tried in turn. Example: text "join share-12" with id "share-1" matches at
    // 5 and ends at 12, where '2' continues the word. No later occurrence exists, so the result is
    // false.
    for (int at = text.indexOf(shareId); at >= 0; at = text.indexOf(shareId, at + 1)) {
        const int end = at + shareId.size();
        if ((at == 0 || !partOfWord(text.at(at - 1))) && (end == text.size() || !partOfWord(text.at(end))))
            return true;
    }
    return false;
}

bool ShareController::applyChatMessage(CommunicationSession* session, const QString& text)
{
    // Returns false only for a null session or a message without any share tag. Every tagged
    // message counts as handled.
    if (!session || WebcollabControllerBase::containsShareTags(text) == WebcollabControllerBase::NoShareTag)
        return false;
    auto* share = qobject_cast<WebcollabBase*>(session->getWebCollab());
    if (share && namesShare(text, share->shareId())) {
        LOG_DEBUG() << "ShareController: a control message of share " << share->shareId() << " in session "
                    << session->getId();
        return true;
    }
    LOG_INFO() << "ShareController: a chat message in session " << session->getId()
               << " carries a share tag naming no share of it";
    // A tag naming another share may create the session's web collaboration just to show the
    // mismatch.
    ensureWebcollab(session)->applyMismatchedTag(text);
    return true;
}

void ShareController::applyAppWindow(const Backend::Event& event)
{
    bool number = false;
    const qint64 pid = event.data.value(ShareWords::Field::Pid).toLongLong(&number);
    const QString name = event.data.value(ShareWords::Field::Name).toString().left(256);
    // The name is capped at 256 characters before the check. The pid must be numeric and accepted
    // by isDemoPid.
    if (!number || !BrevClient::Desktop::isDemoPid(pid) || name.trimmed().isEmpty()) {
        LOG_WARNING() << "ShareController: an application window without a demo pid or a name; ignored";
        return;
    }
    // Any other kind here is the close event, since handleEvent routes only these two kinds to
    // this method.
    const bool open = event.kind == ShareWords::Event::AppWindow;
    // Removing backwards keeps the indices valid. Afterwards the list holds at most one entry per
    // pid: the latest name, or none once the window is closed.
    for (int i = m_AppWindows.size() - 1; i >= 0; --i) {
        if (m_AppWindows.at(i).first == pid)
            m_AppWindows.removeAt(i);
    }
    if (open)
        m_AppWindows.append({pid, name});
    // Relies on handleEvent having checked m_Sessions. Each existing share gets the change, and a
    // WebcollabNew also gets it in its window model.
    for (CommunicationSession* session : m_Sessions->getSessions()) {
        auto* share = qobject_cast<WebcollabBase*>(session->getWebCollab());
        if (!share)
            continue;
        if (open)
            share->sources()->applications()->addApplication(pid, name);
        else
            share->sources()->applications()->removeApplication(pid);
        // Its window can be shared on its own as well.
        if (auto* brev = qobject_cast<WebcollabNew*>(share)) {
            if (open)
                brev->windowModel()->addApplicationWindow(pid, name);
            else
                brev->windowModel()->removeApplicationWindow(pid);
        }
    }
}

void ShareController::applyAppWindows(WebcollabBase* share) const
{
    auto* brev = qobject_cast<WebcollabNew*>(share);
    for (const auto& window : m_AppWindows) {
        share->sources()->applications()->addApplication(window.first, window.second);
        if (brev)
            brev->windowModel()->addApplicationWindow(window.first, window.second);
    }
    // Display changes are replayed in recorded order, so a share made after an unplug also
    // receives the removal.
    for (const auto& change : m_DisplayChanges) {
        if (change.second)
            share->sources()->displays()->addDisplay(change.first);
        else
            share->sources()->displays()->removeDisplay(change.first);
    }
}

void ShareController::applyDisplay(const Backend::Event& event)
{
    const QVariant value = event.data.value(ShareWords::Field::Id);
    bool number = false;
    const qint64 id = value.toLongLong(&number);
    // Ids that arrive as text or as floating point are refused even when they convert, as are
    // values outside 0 to LastDemoDisplay.
    if (!number || value.userType() == QMetaType::QString || value.userType() == QMetaType::Double || id < 0
        || id > BrevClient::ScreenCapture::LastDemoDisplay) {
        LOG_WARNING() << "ShareController: a display without a number of 0 to "
                      << BrevClient::ScreenCapture::LastDemoDisplay << "; ignored";
        return;
    }
    const bool plugged = event.kind == ShareWords::Event::DisplayAdded;
    // The list keeps the latest change per display, in order of arrival. Example: added 1, added
    // 2, removed 1 leaves (2, plugged), (1, unplugged).
    for (int i = m_DisplayChanges.size() - 1; i >= 0; --i) {
        if (m_DisplayChanges.at(i).first == id)
            m_DisplayChanges.removeAt(i);
    }
    m_DisplayChanges.append({id, plugged});
    for (CommunicationSession* session : m_Sessions->getSessions()) {
        auto* share = qobject_cast<WebcollabBase*>(session->getWebCollab());
        if (!share)
            continue;
        if (plugged)
            share->sources()->displays()->addDisplay(id);
        else
            share->sources()->displays()->removeDisplay(id);
    }
}

void ShareController::startIn(CommunicationSession* session, qint64 source)
{
    // Does nothing when the session has no share controller. Otherwise the share's own sender
    // carries the Start request.
    if (!session || !session->shareController())
        return;
    session->shareController()->ensureWebcollab(session)->startSharing(source);
}

void ShareController::handleEvent(const Backend::Event& event)
{
    if (!m_Sessions)
        return;
    // Window and display events concern the whole desktop and need no session.
    if (event.kind == ShareWords::Event::AppWindow || event.kind == ShareWords::Event::AppWindowClosed) {
        applyAppWindow(event);
        return;
    }
    if (event.kind == ShareWords::Event::DisplayAdded || event.kind == ShareWords::Event::DisplayRemoved) {
        applyDisplay(event);
        return;
    }
    const QString sessionId = event.data.value(Backend::Keys::Session).toString();
    CommunicationSession* session = m_Sessions->findSession(sessionId);
    const bool shareless = event.kind == ShareWords::Event::Orphan || event.kind == ShareWords::Event::MismatchedTag;
    // An unknown session is created through shareSessionFor only for an Orphan or MismatchedTag
    // event, or for a State other than None. Both the session id and the peer must also be
    // present. A None state for an unknown session is only logged.
    if (!session
        && ((event.kind == ShareWords::Event::State
             && event.data.value(ShareWords::Field::State).toInt() != ShareWords::Value::None)
            || shareless)) {
        const QString peer = event.data.value(Backend::Keys::Peer).toString();
        if (!sessionId.isEmpty() && !peer.isEmpty())
            session = m_Sessions->shareSessionFor(sessionId, peer);
    }
    if (!session) {
        LOG_WARNING() << "ShareController: " << event.kind.left(32) << " for unknown session " << sessionId.left(64)
                      << "; ignored";
        return;
    }
    if (event.kind == ShareWords::Event::Orphan) {
        // The invitation names no share: it can only be dismissed.
        const QString name = event.data.value(ShareWords::Field::Name).toString().left(256);
        if (name.trimmed().isEmpty()) {
            LOG_WARNING() << "ShareController: an orphan share invitation without a name; ignored";
            return;
        }
        // An orphan invitation goes to the session as a map of peer and name, without creating a
        // web collaboration.
        session->setShareInvitationOrphan(
            QVariantMap{{QStringLiteral("peer"), event.data.value(Backend::Keys::Peer).toString().left(256)},
                        {QStringLiteral("name"), name}});
        return;
    }
    if (event.kind == ShareWords::Event::MismatchedTag) {
        const QString text = event.data.value(ShareWords::Field::Text).toString();
        if (WebcollabControllerBase::containsShareTags(text) == WebcollabControllerBase::NoShareTag) {
            LOG_WARNING() << "ShareController: a chat message without a share tag; ignored";
            return;
        }
        ensureWebcollab(session)->applyMismatchedTag(text);
        return;
    }
    // Every remaining kind, unknown ones included, creates the session's web collaboration before
    // dispatch.
    WebcollabBase* share = ensureWebcollab(session);
    if (event.kind == ShareWords::Event::State) {
        const int before = share->getState();
        share->applyState(event.objectId, event.data);
        // The session's ShareMedia bit follows the share: it is set for any state but None and
        // Ended and cleared otherwise. The other bits of the session state are kept.
        const bool on = share->getState() != ShareWords::Value::None && share->getState() != ShareWords::Value::Ended;
        const uint state = session->getState();
        session->setState(on ? state | CommunicationSession::ShareMedia
                             : state & ~uint(CommunicationSession::ShareMedia));
        // handleShareActivation fires only on the transition into ViewingShare, not on repeated
        // ViewingShare states.
        if (before != WebcollabBase::ViewingShare && share->getState() == WebcollabBase::ViewingShare)
            emit session->handleShareActivation();
    } else if (event.kind == ShareWords::Event::Frame) {
        share->applyFrame(event.data);
    } else if (event.kind == ShareWords::Event::Error) {
        share->applyError(event.data.value(ShareWords::Field::Type), event.data.value(ShareWords::Field::Code));
    } else if (event.kind == ShareWords::Event::Inactive) {
        share->applyInactive(event.data.value(ShareWords::Field::Seconds));
    } else if (event.kind == ShareWords::Event::Kicked) {
        share->applyKicked();
    } else if (event.kind == ShareWords::Event::RoomClosed) {
        share->applyRoomClosed();
    } else if (event.kind == ShareWords::Event::ContentGone) {
        share->applyContentGone();
    } else if (event.kind == ShareWords::Event::Floor) {
        // Floor events carry the same fields as State events and go through applyState, but they
        // leave the session's ShareMedia bit untouched.
        share->applyState(event.objectId, event.data);
    } else {
        LOG_WARNING() << "ShareController: unknown event " << event.kind.left(32) << "; ignored";
    }
}

} // namespace Webcollab
} // namespace Vyx
