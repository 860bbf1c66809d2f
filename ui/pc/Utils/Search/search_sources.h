#pragma once

#include "search.h"

namespace Utils {
namespace Search {

// The platform's telephony directory (type 1).
class SearchDapi : public Search
{
    Q_OBJECT

public:
    SearchDapi(SearchManager* manager, const Vyx::Configuration::Config* config, QObject* groupsModel,
               bool firstTimePending);
    int searchType() const override { return 1; }
    QString displayName() const override;
};

// The same directory loaded whole for the Directory view (type 2): its
// batches accumulate and it keeps what it loaded across errors.
class SearchDapiEnterprise : public SearchDapi
{
    Q_OBJECT

public:
    SearchDapiEnterprise(SearchManager* manager, const Vyx::Configuration::Config* config, QObject* groupsModel,
                         bool firstTimePending);
    int searchType() const override { return 2; }
    QString displayName() const override;
    void firstTimeCheck() override;
    void clearResults() override;
    Vyx::Contacts::IContact* addResultContact(const Vyx::Controllers::Search::ContactSearchResult& result) override;
    int totalCount() const { return m_TotalCount; }
    int configuredLimit() const { return m_ConfiguredLimit; }

public slots:
    void onPartialResult(QList<Vyx::Controllers::Search::ContactSearchResult> results) override;
    void onSearchDone(QList<Vyx::Controllers::Search::ContactSearchResult> results) override;

private:
    void refreshTotalCount();

    int m_TotalCount = 0;
    int m_ConfiguredLimit = 0;
};

// A corporate directory (type 7).
class SearchLdap : public Search
{
    Q_OBJECT

public:
    SearchLdap(SearchManager* manager, const Vyx::Configuration::Config* config, QObject* groupsModel,
               bool firstTimePending);
    int searchType() const override { return 7; }
    QString displayName() const override;
};

} // namespace Search
} // namespace Utils
