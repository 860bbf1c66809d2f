/*
 * Builds a session's enablers and action providers. The comms watcher counts the session's
 * communication sessions against a limit. The factory keeps the call-service codes in step with
 * the session's configuration and sign-in state, and seeds the web-collaboration refusal flag.
 * Each provider it makes gets a confirmation rule that asks before a call or video call that would
 * start while another call is in progress.
 */
#include "ActionsProviderFactory.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/ContactCommsStarter.h>
#include <Vyx/Sessions/SessionManagerBase.h>

namespace Vyx {
namespace Actions {

CommsSessionWatcherEnabler::CommsSessionWatcherEnabler(Sessions::SessionManagerBase* session, QObject* parent)
    : QObject(parent)
    , m_Session(session)
{
    Controllers::CommsSessionController* comms = session ? session->commsSessionController() : nullptr;
    // Without a session or its controller no signals are connected and count() reads zero, so the
    // watcher stays enabled.
    if (!comms)
        return;
    connect(comms, &Controllers::CommsSessionController::sessionCreated, this,
            &CommsSessionWatcherEnabler::onSessionCreated);
    connect(comms, &Controllers::CommsSessionController::sessionRemoved, this,
            [this] { emit enabledChanged(isEnabled()); });
}

int CommsSessionWatcherEnabler::count() const
{
    Controllers::CommsSessionController* comms = m_Session ? m_Session->commsSessionController() : nullptr;
    return comms ? comms->getSessions().size() : 0;
}

bool CommsSessionWatcherEnabler::isEnabled() const
{
    return count() < m_Limit;
}

void CommsSessionWatcherEnabler::onSessionCreated()
{
    // With the limit at 10, the tenth session already disables starting more, but only an eleventh
    // emits commsSessionsLimitExceeded.
    if (count() > m_Limit)
        emit commsSessionsLimitExceeded();
    emit enabledChanged(isEnabled());
}

ActionsProviderFactory::ActionsProviderFactory(Sessions::SessionManagerBase* session,
                                               Vyx::Utils::SharedPointer<Contacts::Contacts> contacts, QObject* parent)
    : QObject(parent)
    , m_Session(session)
    , m_Contacts(contacts)
    , m_CommsSessionWatcher(new CommsSessionWatcherEnabler(session, this))
    , m_CallServicesEnabler(new CallServicesEnabler(this))
    , m_WebcollabEnabler(new WebcollabEnabler(this))
{
    // A refusal of the web-collaboration credentials told at sign-in, before
    // or after the factory is made.
    // The account's call-service codes, for as long as its session is
    // signed in; a configuration the session takes anew brings its own.
    m_CallServicesEnabler->setCodes(session ? session->getConfig() : nullptr);
    // The codes are cleared when the session is destroyed, signs out or fails; a new configuration
    // replaces them.
    if (session) {
        CallServicesEnabler* services = m_CallServicesEnabler;
        using Sessions::SessionManagerBase;
        connect(session, &QObject::destroyed, services, &CallServicesEnabler::clear);
        connect(session, &SessionManagerBase::stateChange, services,
                [services](SessionManagerBase*, SessionManagerBase::State state) {
                    if (state == SessionManagerBase::SigningOut || state == SessionManagerBase::SignedOut
                        || state == SessionManagerBase::Failed)
                        services->clear();
                });
        connect(session, &SessionManagerBase::configurationChanged, services,
                [services, session] { services->setCodes(session->getConfig()); });
    }
    if (session) {
        // Takes the refusal already known when the factory is made; the signal covers later ones.
        // The flag is only ever set to true here.
        m_WebcollabEnabler->setAuthorizationFailed(session->isWebCollabAuthorizationFailed());
        connect(session, &Sessions::SessionManagerBase::webCollabAuthorizationFailed, m_WebcollabEnabler,
                [enabler = m_WebcollabEnabler] { enabler->setAuthorizationFailed(true); });
    }
}

ActionsProviderFactory::~ActionsProviderFactory() = default;

Provider* ActionsProviderFactory::createActionsProvider(QObject* parent, bool connectActions)
{
    Q_UNUSED(connectActions);
    auto* provider = new Provider(parent);
    // Held as a QPointer, so once the session is gone the rule sees null and startsSecondCall
    // returns false.
    QPointer<Sessions::SessionManagerBase> session = m_Session;
    provider->setConfirmRule(
        [session](Action::Id id, Source* source) { return startsSecondCall(session, id, source); });
    return provider;
}

bool ActionsProviderFactory::startsSecondCall(Sessions::SessionManagerBase* session, Action::Id id, Source* source)
{
    // Only a call or a video call can start a second call.
    if (id != Action::Call && id != Action::VideoCall)
        return false;
    // A session's own entry acts on its call when it has one (ends it,
    // adds or removes video): that starts nothing.
    auto* own = qobject_cast<SessionActionSource*>(source);
    // For a composite that is not itself a session entry, the first session entry among its parts
    // is used.
    if (auto* composite = qobject_cast<SourceComposite*>(source))
        for (Source* part : composite->getSources())
            if (auto* session = qobject_cast<SessionActionSource*>(part); session && !own)
                own = session;
    if (own && own->session() && own->session()->callActive())
        return false;
    Controllers::CommsSessionController* comms = session ? session->commsSessionController() : nullptr;
    // A call to the party of a call in progress acts on that call (adds video).
    if (!comms || comms->contactCommsStarter()->inCallWith(source))
        return false;
    // For example, calling contact B while a call with A is in progress returns true.
    return comms->callController() && comms->callController()->hasCallInProgress();
}

} // namespace Actions
} // namespace Vyx
