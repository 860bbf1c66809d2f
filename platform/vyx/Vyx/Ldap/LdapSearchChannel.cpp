#include "LdapSearchChannel.h"

#include "LdapDirectory.h"

#include <Vyx/Backend/Vocabulary/Search.h>
#include <Vyx/Contacts/SearchType.h>

#include <QTimer>

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Ldap {

namespace V = Vyx::Backend::Vocabulary::Search;

namespace {

const QString JobPrefix = QStringLiteral("ldap-");

// The code a refused bind is told with: the controllers show the
// directory's credentials banner for it.
constexpr int RefusedCode = 401;
// Any other failure of the directory.
constexpr int UnavailableCode = 503;

} // namespace

LdapSearchChannel::LdapSearchChannel(Backend::Channel* inner, LdapDirectory* directory, EnabledSource enabled,
                                     QObject* parent)
    : RoutedChannel(parent)
    , m_Inner(inner)
    , m_Directory(directory)
    , m_Enabled(std::move(enabled))
{
    CHECK_RETURN(inner && directory);
    directory->setParent(this);
    inner->setParent(this);
    m_InnerCarriesSearch = inner->carries(V::Area);
    connect(inner, &Backend::Channel::eventReceived, this, &LdapSearchChannel::onInnerEvent);
    if (auto* routed = qobject_cast<Backend::RoutedChannel*>(inner)) {
        setTellsTraffic(routed->tellsTraffic());
        connect(routed, &Backend::RoutedChannel::traffic, this, &Backend::RoutedChannel::traffic);
    }
    connect(directory, &LdapDirectory::answered, this, &LdapSearchChannel::onAnswered);
    connect(directory, &LdapDirectory::failed, this, &LdapSearchChannel::onFailed);
    connect(directory, &LdapDirectory::ended, this,
            [this](int query) { m_QueryOfJob.remove(m_JobOfQuery.take(query)); });
    // A session whose server has no directory search learns the corporate
    // directory's checks from this channel alone, as the area's first event.
    if (!m_InnerCarriesSearch)
        QTimer::singleShot(0, this, &LdapSearchChannel::tellTypes);
}

bool LdapSearchChannel::carries(const QString& area) const
{
    return area == V::Area || (m_Inner && m_Inner->carries(area));
}

QVariantMap LdapSearchChannel::ownTypes() const
{
    QVariantMap types = m_InnerTypes;
    const bool enabled = !m_Enabled || m_Enabled();
    types.insert(QString::number(Contacts::Search::Ldap), QVariantMap{{V::Field::Allowed, true},
                                                                      {V::Field::Enabled, enabled},
                                                                      {V::Field::Available, true},
                                                                      {V::Field::Ready, true}});
    return types;
}

void LdapSearchChannel::tellTypes()
{
    receiveEvent(Backend::Event{V::Area, V::Event::Types, QString(), {{V::Field::Types, ownTypes()}}});
}

void LdapSearchChannel::onInnerEvent(const Backend::Event& event)
{
    if (event.area == V::Area && event.kind == V::Event::Types) {
        m_InnerTypes = event.data.value(V::Field::Types).toMap();
        tellTypes();
        return;
    }
    // The inner back end's jobs of the corporate directory cannot exist:
    // its queries of that type never reach it.
    receiveEvent(event);
}

void LdapSearchChannel::answerLater(const Backend::Request& request, bool success, const QString& error,
                                    const QVariantMap& data)
{
    const quint64 id = request.id;
    QTimer::singleShot(0, this, [this, id, success, error, data] {
        receiveReply(Backend::Reply{id, success, error, data});
    });
}

bool LdapSearchChannel::transmit(const Backend::Request& request)
{
    if (request.area == V::Area) {
        if (request.verb == V::Verb::Start
            && request.arguments.value(V::Field::Type).toInt() == Contacts::Search::Ldap) {
            if (m_Enabled && !m_Enabled()) {
                answerLater(request, false, QStringLiteral("the corporate directory search is switched off"));
                return true;
            }
            const int query = m_Directory->search(request.arguments.value(V::Field::Text).toString());
            const QString job = JobPrefix + QString::number(query);
            m_JobOfQuery.insert(query, job);
            m_QueryOfJob.insert(job, query);
            // The job's events wait for this reply, which names the job: a
            // query that ends at once must not be told of before it.
            m_Held.insert(job, {});
            const quint64 id = request.id;
            QTimer::singleShot(0, this, [this, id, job] {
                receiveReply(Backend::Reply{id, true, QString(), {{V::Field::Job, job}}});
                for (const Backend::Event& event : m_Held.take(job))
                    receiveEvent(event);
            });
            return true;
        }
        if (request.verb == V::Verb::Cancel && request.target.startsWith(JobPrefix)) {
            const auto query = m_QueryOfJob.constFind(request.target);
            if (query != m_QueryOfJob.constEnd())
                m_Directory->cancel(query.value());
            // Nothing more of it, even what waited for its start's reply.
            if (m_Held.contains(request.target))
                m_Held[request.target].clear();
            answerLater(request, true, QString());
            return true;
        }
        if (!m_InnerCarriesSearch) {
            answerLater(request, false, QStringLiteral("only the corporate directory can be searched"));
            return true;
        }
    }
    if (!m_Inner) {
        LOG_WARNING() << "Request " << request.area << "/" << request.verb << " refused: the session's link is gone";
        return false;
    }
    return relay(m_Inner, request);
}

void LdapSearchChannel::onAnswered(int query, const QVariantList& results, bool truncated)
{
    const QString job = m_JobOfQuery.value(query);
    if (job.isEmpty())
        return;
    Q_UNUSED(truncated)
    const int total = results.size();
    // One batch: the corporate directory's source shows each batch in place
    // of the one before, so the whole answer goes as one.
    tell(Backend::Event{V::Area, V::Event::Partial, job, {{V::Field::Results, results}, {V::Field::Total, total}}});
    tell(Backend::Event{V::Area, V::Event::Done, job, {{V::Field::Count, total}}});
}

void LdapSearchChannel::tell(const Backend::Event& event)
{
    const auto held = m_Held.find(event.objectId);
    if (held != m_Held.end())
        held->append(event);
    else
        receiveEvent(event);
}

void LdapSearchChannel::onFailed(int query, bool refused, const QString& error)
{
    const QString job = m_JobOfQuery.value(query);
    if (job.isEmpty())
        return;
    tell(Backend::Event{V::Area,
                        V::Event::Error,
                        job,
                        {{V::Field::Code, refused ? RefusedCode : UnavailableCode}, {V::Field::Text, error}}});
}

} // namespace Ldap
} // namespace Vyx
