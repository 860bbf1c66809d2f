#pragma once

#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Controllers/Search/SearchController.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Contacts {
class ContactsImpl;
class IContact;
} // namespace Contacts
namespace Models {
class SearchGroups;
}
} // namespace Vyx

namespace Utils {
namespace Search {

class SearchManager;

// One directory the search field's text runs against: its queries go to
// the core library's search controller, its results become the contacts of
// its own store, shown as one named group of the main window's search
// groups. Made by create(); the manager deletes it.
class Search : public QObject
{
    Q_OBJECT

public:
    // The source of the type (1, 2, 6 or 7); null for any other type.
    static Search* create(SearchManager* manager, int type, const Vyx::Configuration::Config* config,
                          QObject* groupsModel);

    Search(SearchManager* manager, const Vyx::Configuration::Config* config, QObject* groupsModel,
           bool firstTimePending);
    ~Search() override;

    virtual bool isSearchAllowed() const;
    virtual bool isSearchEnabled() const;
    virtual bool isSearchAvailable() const;
    virtual bool isSearchReady() const;
    virtual void showGroup();
    virtual void hideGroup();
    virtual void firstTimeCheck();
    virtual int searchType() const = 0;
    virtual QString displayName() const = 0;
    virtual void clearResults();
    virtual Vyx::Contacts::IContact* addResultContact(const Vyx::Controllers::Search::ContactSearchResult& result);

    // Runs a query for the text (its minimum length and "*" applied).
    void search(const QString& text);
    void startSearch(const Vyx::Controllers::Search::ContactSearchData& data);
    void cancelSearch();
    void cancelAndClear();
    void setSearching(bool searching);
    void processResults(const QList<Vyx::Controllers::Search::ContactSearchResult>& results);
    void retranslate();
    void setMinimumLength(int length) { m_MinimumLength = length; }
    int minimumLength() const { return m_MinimumLength; }
    Vyx::Contacts::ContactsImpl* contactStore() const { return m_ContactStore; }
    Vyx::Contacts::GroupPtr group() const { return m_Group; }
    bool isGroupShown() const { return m_GroupShown; }
    bool isFirstTimePending() const { return m_FirstTimePending; }
    // The running job (null when none).
    Vyx::Controllers::Search::SearchJob* job() const { return m_Job.data(); }

signals:
    void searching(bool searching);

public slots:
    virtual void onPartialResult(QList<Vyx::Controllers::Search::ContactSearchResult> results);
    virtual void onSearchDone(QList<Vyx::Controllers::Search::ContactSearchResult> results);
    virtual void onSearchError(int code, QString error);

protected:
    Vyx::Controllers::Search::SearchController* controller() const;
    SearchManager* manager() const { return m_Manager; }
    const Vyx::Configuration::Config* configuration() const { return m_Config; }
    void setFirstTimePending(bool pending) { m_FirstTimePending = pending; }

private:
    void disconnectJob();

    SearchManager* m_Manager;
    const Vyx::Configuration::Config* m_Config;
    QPointer<Vyx::Controllers::Search::SearchJob> m_Job;
    Vyx::Contacts::ContactsImpl* m_ContactStore;
    QPointer<Vyx::Models::SearchGroups> m_GroupsModel;
    Vyx::Contacts::GroupPtr m_Group;
    int m_MinimumLength = 1;
    bool m_FirstTimePending;
    bool m_GroupShown = false;
};

} // namespace Search
} // namespace Utils
