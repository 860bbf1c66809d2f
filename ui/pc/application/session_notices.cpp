#include "application/session_notices.h"

#include "Utils/kept_connection.h"

#include "Dialogs/message_window.h"
#include "Utils/Services/window_manager.h"
#include "application/session_error_text.h"
#include "application/shell_log.h"

#include <Vyx/Backend/Session.h>
#include <Vyx/Client.h>

#include <QCoreApplication>
#include <QMetaEnum>

#include <memory>

using Vyx::Sessions::SessionManagerBase;

SessionNotices::SessionNotices(Vyx::Client* client, Utils::WindowManager& windowManager,
                               const Utils::WindowContext& windows, std::function<bool()> onTop, QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_WindowManager(windowManager)
    , m_Windows(windows)
    , m_OnTop(std::move(onTop))
{}

bool SessionNotices::onTop() const
{
    return m_OnTop && m_OnTop();
}

void SessionNotices::sessionError(SessionManagerBase* session, SessionManagerBase::State state,
                                  SessionManagerBase::Error error)
{
    const QMetaObject& meta = SessionManagerBase::staticMetaObject;
    const QMetaEnum states = meta.enumerator(meta.indexOfEnumerator("State"));
    const QMetaEnum errors = meta.enumerator(meta.indexOfEnumerator("Error"));
    APP_LOG(EError, "cbSessionError") << "Session error. State=" << states.valueToKey(state)
                                      << ", Error=" << errors.valueToKey(error);

    const bool top = onTop();
    const QDialogButtonBox::StandardButtons ok = QDialogButtonBox::Ok;
    // What the back end told of the failure, where it told more.
    const Vyx::Backend::Session* failed = session ? session->backendSession() : nullptr;
    const SessionErrorText message
        = failed ? sessionErrorText(error, failed->failureCause(), failed->failureReason()) : sessionErrorText(error);
    Dialogs::MessageWindow* box
        = message.critical ? Dialogs::MessageWindow::critical(m_Windows, message.title, message.text, top, ok)
                           : Dialogs::MessageWindow::warning(m_Windows, message.title, message.text, top, ok);
    if (!box)
        return;
    box->setObjectName(QStringLiteral("sessionErrorMessage"));
    // The box tells why the session ended, and a session that fails often
    // closes in the same breath: neither that close nor a sign-out takes it
    // off the screen before the user has answered it.
    QObject::disconnect(&m_WindowManager, nullptr, box, nullptr);
}

void SessionNotices::afterSessionClosed(void (SessionNotices::*notice)())
{
    // The close of a session deletes every window registered with the window
    // manager, message windows included: a notice about the sign-out waits
    // for the close, or it would vanish as soon as it appeared.
    if (!m_Client || !m_Client->currentSession()) {
        (this->*notice)();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = CONNECTION4(m_Client, &Vyx::Client::sessionClosed, this, ([this, notice, connection] {
                                  QObject::disconnect(*connection);
                                  QMetaObject::invokeMethod(this, notice, Qt::QueuedConnection);
                              }));
}

void SessionNotices::forcedLogout()
{
    APP_LOG(EInfo, "showForcedLogoutDialog") << "Signed out by the service";
    afterSessionClosed(&SessionNotices::forcedLogoutNotice);
}

void SessionNotices::forcedLogoutNotice()
{
    Dialogs::MessageWindow::informationExec(
        m_Windows, QCoreApplication::translate("Application", "Forced Logout"),
        QCoreApplication::translate("Application", "You have been signed out due to signing in from another %1 client.")
            .arg(QCoreApplication::applicationName()),
        onTop(), QDialogButtonBox::Ok);
}

void SessionNotices::authorizationFailed()
{
    APP_LOG(EInfo, "showAuthorizationFailedDialog") << "Signed out: the service no longer accepts the credentials";
    afterSessionClosed(&SessionNotices::authorizationFailedNotice);
}

void SessionNotices::authorizationFailedNotice()
{
    Dialogs::MessageWindow::informationExec(
        m_Windows, QCoreApplication::translate("Application", "Credentials Changed"),
        QCoreApplication::translate("Application",
                                    "Your credentials have been changed and the client was forced to sign "
                                    "out. Please add your new credentials and sign in again."),
        onTop(), QDialogButtonBox::Ok);
}
