/*
 * Opens one XmppSession per sign-in and hands each the same lookup and authorities, made once in
 * the constructor, so all sessions share them. Password changes are always refused, with the
 * answer delivered later through post. serves accepts only a trimmed user that names a domain, and
 * only when no default domain is set.
 */
#include "XmppConnector.h"

#include "ServiceLookup.h"
#include "SystemAuthorities.h"
#include "XmppSession.h"

#include <Hyl/Core/Logging/Log.h>

#include <QTimer>

namespace Vyx {
namespace Xmpp {

XmppConnector::XmppConnector(QObject* parent)
    : Backend::Connector(parent)
    , m_Authorities(new SystemAuthorities(this))
    , m_Lookup(new DnsServiceLookup(this))
{}

Backend::Session* XmppConnector::open(const Backend::SignIn& signIn, QObject* parent)
{
    return new XmppSession(signIn, parent, m_Lookup, m_Authorities);
}

void XmppConnector::changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                                   QObject* context, PasswordChangeDone done)
{
    Q_UNUSED(oldPassword)
    Q_UNUSED(newPassword)
    LOG_WARNING() << "XMPP: the password of " << account.left(256) << " cannot be changed from here";
    // A zero delay still defers the call, so done runs from the event loop after changePassword
    // has returned, never inside it.
    post(0, context, [done] {
        if (done)
            done(false, QStringLiteral("Password changes are not offered for XMPP accounts"), 400);
    });
}

void XmppConnector::post(int delayMs, QObject* context, std::function<void()> work)
{
    // Negative delays become 0. Without a context the connector bounds the timer, so the work is
    // dropped if the bounding object is destroyed first.
    QTimer::singleShot(qMax(0, delayMs), context ? context : this, std::move(work));
}

bool XmppConnector::serves(const Backend::SignIn& signIn) const
{
    const QString user = signIn.user.trimmed();
    // With "ann@host", '@' is at index 3, so it is served. "@host" has '@' at index 0 and "ann@"
    // ends with '@', so neither is served. "ann" gives -1 and is not served either.
    return !signIn.defaultDomain && user.indexOf(QLatin1Char('@')) > 0 && !user.endsWith(QLatin1Char('@'));
}

} // namespace Xmpp
} // namespace Vyx
