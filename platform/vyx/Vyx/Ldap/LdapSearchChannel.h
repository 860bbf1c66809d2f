#pragma once

#include <Vyx/Backend/RoutedChannel.h>

#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <functional>

namespace Vyx {
namespace Ldap {

class LdapDirectory;

// A session's channel with the corporate directory (search type 7) served
// by an LDAP directory: the search area's queries of that type, and their
// cancels, go to the directory; everything else goes on through the
// session's own channel (the embedded service or a server's links), whose
// events come through unchanged but for the search area's per-type checks,
// where the corporate directory's are this channel's. Where the session's
// channel carries no search area, this one carries it for the corporate
// directory alone. The controllers see one channel and the same envelope.
class LdapSearchChannel : public Backend::RoutedChannel
{
    Q_OBJECT

public:
    // Whether the user lets the corporate directory be searched, asked at
    // every query.
    using EnabledSource = std::function<bool()>;

    // Takes `inner` and `directory` (this channel owns both from now on).
    LdapSearchChannel(Backend::Channel* inner, LdapDirectory* directory, EnabledSource enabled,
                      QObject* parent = nullptr);

    bool carries(const QString& area) const override;
    LdapDirectory* directory() const { return m_Directory; }
    Backend::Channel* inner() const { return m_Inner.data(); }
    // Tells the search area's per-type checks again (the switch changed).
    void tellTypes();

protected:
    bool transmit(const Backend::Request& request) override;

private:
    void onInnerEvent(const Backend::Event& event);
    void answerLater(const Backend::Request& request, bool success, const QString& error,
                     const QVariantMap& data = QVariantMap());
    void onAnswered(int query, const QVariantList& results, bool truncated);
    void onFailed(int query, bool refused, const QString& error);
    // Tells a job's event now, or once its start's reply has gone out.
    void tell(const Backend::Event& event);
    QVariantMap ownTypes() const;

    QPointer<Backend::Channel> m_Inner;
    LdapDirectory* m_Directory;
    EnabledSource m_Enabled;
    bool m_InnerCarriesSearch = false;
    QVariantMap m_InnerTypes;
    QHash<int, QString> m_JobOfQuery;
    QHash<QString, int> m_QueryOfJob;
    // The events of jobs whose start's reply has not gone out yet.
    QHash<QString, QList<Backend::Event>> m_Held;
};

} // namespace Ldap
} // namespace Vyx
