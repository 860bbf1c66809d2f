/*
 * Sends each sign-in to one of three connectors and forwards the connector-level calls.
 * connectorFor tries the embedded service first, then the calls-only connector, then the XMPP
 * connector, which the factory makes on first need. open and changePassword go through that
 * choice, while post and playScenario go to the embedded service whenever there is one.
 */
#include "BackEndRouter.h"

#include "CallsOnlyBackEnd.h"

#include <Vyx/Backend/XmppModule.h>
#include <Vyx/Utils/ModuleLoader.h>

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Sessions {

BackEndRouter::BackEndRouter(Backend::Connector* embedded, XmppFactory xmpp, QObject* parent)
    : Connector(parent)
    , m_Embedded(embedded)
    , m_XmppFactory(xmpp ? std::move(xmpp) : XmppFactory(&BackEndRouter::loadXmppModule))
    , m_CallsOnly(new CallsOnlyConnector(this))
{
    // Version announcements of the embedded service are passed on as the router's own.
    if (embedded)
        connect(embedded, &Backend::Connector::newVersionAnnounced, this, &Backend::Connector::newVersionAnnounced);
}

Backend::Connector* BackEndRouter::loadXmppModule(QObject* parent)
{
    auto* module
        = Utils::loadModule<Backend::XmppModule>(QStringLiteral(VYX_XMPP_MODULE_NAME), QStringLiteral("XMPP servers"));
    return module ? module->createConnector(parent) : nullptr;
}

Backend::Connector* BackEndRouter::connectorFor(const Backend::SignIn& signIn)
{
    if (m_Embedded && m_Embedded->serves(signIn))
        return m_Embedded;
    if (m_CallsOnly->serves(signIn))
        return m_CallsOnly;
    // The factory runs at most once: m_XmppTried stays set even when it returns null, so a missing
    // library is not looked for again on later sign-ins.
    if (!m_XmppTried) {
        m_XmppTried = true;
        m_Xmpp = m_XmppFactory ? m_XmppFactory(this) : nullptr;
    }
    if (m_Xmpp && m_Xmpp->serves(signIn))
        return m_Xmpp;
    // When no connector claims the sign-in, the embedded service gets it, or null comes back when
    // there is none.
    return m_Embedded;
}

Backend::Session* BackEndRouter::open(const Backend::SignIn& signIn, QObject* parent)
{
    Backend::Connector* connector = connectorFor(signIn);
    if (!connector)
        return nullptr;
    if (connector == m_CallsOnly)
        LOG_INFO() << "The account " << signIn.user.left(256) << " signs in for calls alone";
    else if (connector != m_Embedded)
        LOG_INFO() << "The account " << signIn.user.left(256) << " signs in to its XMPP server";
    return connector->open(signIn, parent);
}

void BackEndRouter::changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                                   QObject* context, PasswordChangeDone done)
{
    // Only the user is filled in, so the connector is chosen from the account name alone.
    Backend::SignIn signIn;
    signIn.user = account;
    if (Backend::Connector* connector = connectorFor(signIn))
        connector->changePassword(account, oldPassword, newPassword, context, std::move(done));
}

void BackEndRouter::post(int delayMs, QObject* context, std::function<void()> work)
{
    if (m_Embedded)
        m_Embedded->post(delayMs, context, std::move(work));
}

bool BackEndRouter::playScenario(const QString& path, QObject* owner, QString* error)
{
    if (m_Embedded)
        return m_Embedded->playScenario(path, owner, error);
    return Connector::playScenario(path, owner, error);
}

} // namespace Sessions
} // namespace Vyx
