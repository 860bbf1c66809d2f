#include "ShareController.h"

#include <BrevClient/Desktop.h>
#include <BrevClient/ScraperModels.h>
#include <BrevClient/ShareSources.h>

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Share.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Webcollab/WebcollabBase.h>

namespace ShareWords = Vyx::Backend::Vocabulary::Share;

namespace Vyx {
namespace Webcollab {

using Controllers::CommunicationSession;

ShareController::ShareController(Controllers::CommsSessionController* sessions, QObject* parent)
    : Backend::AreaController(ShareWords::Area, parent)
    , m_Sessions(sessions)
{}

WebcollabBase* ShareController::ensureWebcollab(CommunicationSession* session)
{
    if (auto* existing = qobject_cast<WebcollabBase*>(session->getWebCollab()))
        return existing;
    QPointer<ShareController> self(this);
    QPointer<CommunicationSession> guard(session);
    auto* share = new WebcollabNew(
        [self, guard](const QString& verb, const QVariantMap& arguments, const WebcollabBase::Done& done) {
            if (!self || !guard) {
                if (done)
                    done(false, QStringLiteral("signed out"));
                return;
            }
            Backend::Channel::ReplyHandler onReply;
            if (done)
                onReply = [done](const Backend::Reply& reply) { done(reply.success, reply.error); };
            if (self->request(verb, guard->getId(), arguments, onReply) == 0 && done)
                done(false, QStringLiteral("the link to the service is closed"));
        },
        session);
    session->setWebCollab(share);
    applyAppWindows(share);
    return share;
}

void ShareController::applyAppWindow(const Backend::Event& event)
{
    bool number = false;
    const qint64 pid = event.data.value(ShareWords::Field::Pid).toLongLong(&number);
    const QString name = event.data.value(ShareWords::Field::Name).toString().left(256);
    if (!number || !BrevClient::Desktop::isDemoPid(pid) || name.trimmed().isEmpty()) {
        LOG_WARNING() << "ShareController: an application window without a demo pid or a name; ignored";
        return;
    }
    const bool open = event.kind == ShareWords::Event::AppWindow;
    for (int i = m_AppWindows.size() - 1; i >= 0; --i) {
        if (m_AppWindows.at(i).first == pid)
            m_AppWindows.removeAt(i);
    }
    if (open)
        m_AppWindows.append({pid, name});
    for (CommunicationSession* session : m_Sessions->getSessions()) {
        auto* share = qobject_cast<WebcollabBase*>(session->getWebCollab());
        if (!share)
            continue;
        if (open)
            share->sources()->applications()->addApplication(pid, name);
        else
            share->sources()->applications()->removeApplication(pid);
    }
}

void ShareController::applyAppWindows(WebcollabBase* share) const
{
    for (const auto& window : m_AppWindows)
        share->sources()->applications()->addApplication(window.first, window.second);
}

void ShareController::startIn(CommunicationSession* session, qint64 source)
{
    if (!session || !session->shareController())
        return;
    session->shareController()->ensureWebcollab(session)->startSharing(source);
}

void ShareController::handleEvent(const Backend::Event& event)
{
    if (!m_Sessions)
        return;
    if (event.kind == ShareWords::Event::AppWindow || event.kind == ShareWords::Event::AppWindowClosed) {
        applyAppWindow(event);
        return;
    }
    const QString sessionId = event.data.value(Backend::Keys::Session).toString();
    CommunicationSession* session = m_Sessions->findSession(sessionId);
    if (!session && event.kind == ShareWords::Event::State
        && event.data.value(ShareWords::Field::State).toInt() != ShareWords::Value::None) {
        const QString peer = event.data.value(Backend::Keys::Peer).toString();
        if (!sessionId.isEmpty() && !peer.isEmpty())
            session = m_Sessions->shareSessionFor(sessionId, peer);
    }
    if (!session) {
        LOG_WARNING() << "ShareController: " << event.kind.left(32) << " for unknown session " << sessionId.left(64)
                      << "; ignored";
        return;
    }
    WebcollabBase* share = ensureWebcollab(session);
    if (event.kind == ShareWords::Event::State) {
        const int before = share->getState();
        share->applyState(event.objectId, event.data);
        const bool on = share->getState() != ShareWords::Value::None && share->getState() != ShareWords::Value::Ended;
        const uint state = session->getState();
        session->setState(on ? state | CommunicationSession::ShareMedia
                             : state & ~uint(CommunicationSession::ShareMedia));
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
    } else if (event.kind == ShareWords::Event::Floor) {
        share->applyState(event.objectId, event.data);
    } else {
        LOG_WARNING() << "ShareController: unknown event " << event.kind.left(32) << "; ignored";
    }
}

} // namespace Webcollab
} // namespace Vyx
