#include "search_sources.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/IContact.h>

namespace Utils {
namespace Search {

namespace {

// The shortest query text the telephony and corporate directories are
// asked with (server configuration).
const int MinimumLengthValue = 193;
// The directory size above which the Directory view's contacts do not
// fetch their presence, unless the configuration keeps it small.
const int LargeDirectoryValue = 158;

int configuredMinimum(const Vyx::Configuration::Config* config)
{
    return config ? config->getInt(MinimumLengthValue, 0) : 0;
}

} // namespace

SearchDapi::SearchDapi(SearchManager* manager, const Vyx::Configuration::Config* config, QObject* groupsModel,
                       bool firstTimePending)
    : Search(manager, config, groupsModel, firstTimePending)
{
    setMinimumLength(configuredMinimum(config));
}

QString SearchDapi::displayName() const
{
    return tr("Telephony Directory");
}

SearchDapiEnterprise::SearchDapiEnterprise(SearchManager* manager, const Vyx::Configuration::Config* config,
                                           QObject* groupsModel, bool firstTimePending)
    : SearchDapi(manager, config, groupsModel, firstTimePending)
    , m_ConfiguredLimit(config ? config->getInt(LargeDirectoryValue, 0) : 0)
{
    setMinimumLength(0);
}

QString SearchDapiEnterprise::displayName() const
{
    return tr("Directory");
}

void SearchDapiEnterprise::firstTimeCheck()
{
    if (!isFirstTimePending())
        return;
    startSearch(Vyx::Controllers::Search::ContactSearchData());
    // Still pending while the session has not told yet that the directory
    // can be searched: the manager asks again when it does.
    if (job())
        setFirstTimePending(false);
}

void SearchDapiEnterprise::clearResults() {}

void SearchDapiEnterprise::refreshTotalCount()
{
    m_TotalCount = controller() ? controller()->resultCount(searchType()) : 0;
}

void SearchDapiEnterprise::onPartialResult(QList<Vyx::Controllers::Search::ContactSearchResult> results)
{
    refreshTotalCount();
    Search::onPartialResult(results);
}

void SearchDapiEnterprise::onSearchDone(QList<Vyx::Controllers::Search::ContactSearchResult> results)
{
    refreshTotalCount();
    Search::onSearchDone(results);
}

Vyx::Contacts::IContact*
SearchDapiEnterprise::addResultContact(const Vyx::Controllers::Search::ContactSearchResult& result)
{
    Vyx::Contacts::IContact* contact = Search::addResultContact(result);
    if (contact && m_TotalCount > 100 && (m_ConfiguredLimit > 100 || m_ConfiguredLimit == 0))
        contact->setFetchesPresence(false);
    return contact;
}

SearchLdap::SearchLdap(SearchManager* manager, const Vyx::Configuration::Config* config, QObject* groupsModel,
                       bool firstTimePending)
    : Search(manager, config, groupsModel, firstTimePending)
{
    setMinimumLength(configuredMinimum(config));
}

QString SearchLdap::displayName() const
{
    return tr("Corporate Directory");
}

} // namespace Search
} // namespace Utils
