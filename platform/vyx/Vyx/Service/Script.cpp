#include "Script.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QMetaEnum>

namespace Vyx {
namespace Service {

using Sessions::SessionManagerBase;

namespace {

// "connection" -> "ConnectionError" style lookups: the enum key itself, the
// key without a suffix, or a number within the enum.
int enumFromName(const QMetaEnum& meta, const QString& name, const char* suffix, bool* ok)
{
    const QString text = name.trimmed();
    bool numeric = false;
    const int number = text.toInt(&numeric);
    if (numeric) {
        const bool known = meta.valueToKey(number) != nullptr;
        if (ok)
            *ok = known;
        return known ? number : -1;
    }
    QString wanted = text;
    wanted.remove(QLatin1Char('-'));
    wanted.remove(QLatin1Char('_'));
    for (int i = 0; i < meta.keyCount(); ++i) {
        const QString key = QString::fromLatin1(meta.key(i));
        QString shortKey = key;
        if (suffix && shortKey.endsWith(QLatin1String(suffix)) && shortKey.size() > int(qstrlen(suffix)))
            shortKey.chop(int(qstrlen(suffix)));
        if (key.compare(wanted, Qt::CaseInsensitive) == 0 || shortKey.compare(wanted, Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return meta.value(i);
        }
    }
    if (ok)
        *ok = false;
    return -1;
}

} // namespace

Script::Script(Service* service, QObject* parent)
    : QObject(parent)
    , m_Service(service)
{
}

Script::~Script() = default;

int Script::errorFromName(const QString& name, bool* ok)
{
    return enumFromName(QMetaEnum::fromType<SessionManagerBase::Error>(), name, "Error", ok);
}

int Script::stateFromName(const QString& name, bool* ok)
{
    return enumFromName(QMetaEnum::fromType<SessionManagerBase::State>(), name, nullptr, ok);
}

void Script::refuseNextSignin(int error)
{
    CHECK_RETURN(m_Service);
    LOG_INFO() << "Script: the next sign-in fails with " << SessionManagerBase::errorToString(SessionManagerBase::Error(error));
    m_Service->refuseNext(error);
}

void Script::refuseSignins(int error)
{
    CHECK_RETURN(m_Service);
    LOG_INFO() << "Script: sign-ins fail with " << SessionManagerBase::errorToString(SessionManagerBase::Error(error));
    m_Service->refuseAll(error);
}

void Script::acceptSignins()
{
    CHECK_RETURN(m_Service);
    LOG_INFO() << "Script: sign-ins are judged by the service's data";
    m_Service->acceptAll();
}

void Script::holdSigninAt(int state)
{
    CHECK_RETURN(m_Service);
    LOG_INFO() << "Script: sign-ins stop in " << SessionManagerBase::stateToString(SessionManagerBase::State(state));
    m_Service->holdAt(state);
}

void Script::releaseSignin()
{
    CHECK_RETURN(m_Service);
    LOG_INFO() << "Script: held sign-ins go on";
    m_Service->release();
}

QList<Connection*> Script::targets(const QString& account, const char* what) const
{
    if (!m_Service)
        return {};
    const QList<Connection*> open = m_Service->openConnections(account);
    if (open.isEmpty())
        LOG_WARNING() << "Script: no open session" << (account.isEmpty() ? QString() : QStringLiteral(" of ") + account)
                      << " for " << what;
    return open;
}

int Script::dropConnection(bool reconnect, const QString& account)
{
    int count = 0;
    for (Connection* connection : targets(account, "a dropped connection"))
        count += connection->dropConnection(reconnect) ? 1 : 0;
    return count;
}

int Script::forceSignout(const QString& account)
{
    int count = 0;
    for (Connection* connection : targets(account, "a forced sign-out"))
        count += connection->forceSignout() ? 1 : 0;
    return count;
}

int Script::failDapiAuthorization(const QString& account)
{
    int count = 0;
    for (Connection* connection : targets(account, "a refused authorisation"))
        count += connection->failDapiAuthorization() ? 1 : 0;
    return count;
}

int Script::incomingCall(const QString& from, bool video, const QString& account)
{
    int count = 0;
    for (Connection* connection : targets(account, "an incoming call"))
        count += connection->offerIncomingCall(from, video) ? 1 : 0;
    return count;
}

int Script::sendMessage(const QString& from, const QString& text, const QString& account)
{
    int count = 0;
    for (Connection* connection : targets(account, "a message"))
        count += connection->offerMessage(from, text) ? 1 : 0;
    return count;
}

int Script::setPresence(const QString& contact, int presence, const QString& statusText, const QString& account)
{
    if (presence < 1 || presence > 19) {
        LOG_WARNING() << "Script: presence " << presence << " is outside 1 to 19; nothing sent";
        return 0;
    }
    int count = 0;
    for (Connection* connection : targets(account, "a presence change"))
        count += connection->offerPresence(contact, presence, statusText) ? 1 : 0;
    return count;
}

void Script::announceNewVersion(bool mandatory, const QUrl& url)
{
    CHECK_RETURN(m_Service);
    m_Service->announceNewVersion(mandatory, url);
}

void Script::setTiming(const Timing& timing)
{
    CHECK_RETURN(m_Service);
    m_Service->setTiming(timing);
}

} // namespace Service
} // namespace Vyx
