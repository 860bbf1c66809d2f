/*
 * Keeps one Search per type in m_Sources, plus a separate directory source in m_DirectorySource.
 * The m_Sources entries come from Search::create for types 1, 6 and 7 at construction, or from
 * firstTimeCheck later. The directory source is made on first call to createEnterpriseSearch.
 * setSearchText stores the query in a static shared by every manager and shows or hides each group
 * by isSearchEnabled. searchAll then cancels every source before starting those that pass all four
 * readiness checks. The controller's typesChanged re-shows the groups and retries the directory
 * source's first load, and the destructor cancels and deletes every source itself.
 */
#include "search_manager.h"

#include "search.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/ContactsImpl.h>
#include <Vyx/Controllers/Search/SearchController.h>

#include <Hyl/Core/Logging/TraceScope.h>

namespace Utils {
namespace Search {

namespace {

// A function-local static, made on first use, so every SearchManager instance reads and writes one
// text.
QString& searchText()
{
    static QString text;
    return text;
}

} // namespace

Vyx::Controllers::Search::SearchController* SearchManager::controller() const
{
    return m_Controller.data();
}

QString SearchManager::currentSearchText()
{
    return searchText();
}

SearchManager::SearchManager(QObject* groupsModel, Vyx::Controllers::Search::SearchController* controller,
                             QObject* parent)
    : QObject(parent)
    , m_GroupsModel(groupsModel)
    , m_Controller(controller)
{
    // Search::create may return null for a type; such a type gets no entry here.
    for (int type : {1, 6, 7}) {
        Search* source = Search::create(this, type, controller ? controller->config() : nullptr, groupsModel);
        if (!source)
            continue;
        // Keyed by the source's own searchType(), which is the key showGroup and hideGroup look
        // up.
        m_Sources[source->searchType()] = source;
        showGroup(source->searchType());
    }
    // The session tells what can be searched after the window was made.
    if (controller)
        CONNECT4(controller, &Vyx::Controllers::Search::SearchController::typesChanged, this,
                 &SearchManager::onTypesChanged);
}

void SearchManager::onTypesChanged()
{
    // Every source's group is shown again here whatever its isSearchEnabled; hiding follows only
    // from the next setSearchText.
    for (const auto& entry : m_Sources)
        showGroup(entry.first);
    if (m_DirectorySource)
        m_DirectorySource->firstTimeCheck();
}

SearchManager::~SearchManager()
{
    // Null entries are skipped; each source is cancelled while still alive, then deleted.
    for (auto& entry : m_Sources) {
        if (!entry.second)
            continue;
        entry.second->cancelAndClear();
        delete entry.second;
    }
    m_Sources.clear();
    if (m_DirectorySource) {
        m_DirectorySource->cancelAndClear();
        delete m_DirectorySource;
    }
}

QList<Search*> SearchManager::searches() const
{
    QList<Search*> list;
    for (const auto& entry : m_Sources)
        list.append(entry.second);
    return list;
}

void SearchManager::showGroup(int type)
{
    const auto it = m_Sources.find(type);
    if (it != m_Sources.end() && it->second)
        it->second->showGroup();
}

void SearchManager::hideGroup(int type)
{
    const auto it = m_Sources.find(type);
    if (it != m_Sources.end() && it->second)
        it->second->hideGroup();
}

void SearchManager::setSearchText(const QString& text)
{
    Hyl::Core::Logging::CTraceScope scope("Utils::Search::SearchManager::setSearchText", __FILE__, __LINE__, false,
                                          "ContactSearchLogger");
    // An empty text leaves group visibility as it is and only cancels and clears.
    if (text.isEmpty()) {
        clearSearch();
        return;
    }
    searchText() = text;
    for (const auto& entry : m_Sources) {
        if (!entry.second)
            continue;
        // Visibility follows isSearchEnabled alone; allowed, available and ready are checked in
        // searchAll, so a shown group may not be searched.
        if (entry.second->isSearchEnabled())
            showGroup(entry.first);
        else
            hideGroup(entry.first);
    }
    searchAll();
}

void SearchManager::searchAll()
{
    // Two passes: every source is cancelled and cleared before any starts, so no group still shows
    // results for the previous text.
    for (const auto& entry : m_Sources)
        if (entry.second)
            entry.second->cancelAndClear();
    for (const auto& entry : m_Sources) {
        Search* source = entry.second;
        // A source failing any of the four checks stays cancelled and empty for this text.
        if (source && source->isSearchEnabled() && source->isSearchAllowed() && source->isSearchAvailable()
            && source->isSearchReady())
            source->search(searchText());
    }
}

void SearchManager::clearSearch()
{
    searchText().clear();
    for (const auto& entry : m_Sources)
        if (entry.second)
            entry.second->cancelAndClear();
}

void SearchManager::firstTimeCheck(Vyx::Contacts::Search::SearchType type)
{
    // operator[] inserts a null entry for an unknown type; if create also fails, the entry is
    // erased so this call leaves no null behind.
    Search*& source = m_Sources[int(type)];
    if (!source)
        source = Search::create(this, int(type), m_Controller ? m_Controller->config() : nullptr, m_GroupsModel);
    if (!source) {
        m_Sources.erase(int(type));
        return;
    }
    source->firstTimeCheck();
}

QAbstractItemModel* SearchManager::createEnterpriseSearch()
{
    // Later calls return the existing source's model without reconnecting the signal or restarting
    // the first load.
    if (m_DirectorySource)
        return m_DirectorySource->contactStore()->getModel(3);
    m_DirectorySource = Search::create(this, 2, m_Controller ? m_Controller->config() : nullptr, m_GroupsModel);
    if (!m_DirectorySource)
        return nullptr;
    QAbstractItemModel* model = m_DirectorySource->contactStore()->getModel(3);
    // The directory source's searching signal is re-emitted as enterpriseSearching.
    CONNECT4(m_DirectorySource, &Search::searching, this, &SearchManager::enterpriseSearching);
    m_DirectorySource->firstTimeCheck();
    return model;
}

void SearchManager::retranslate()
{
    // The directory source is not in m_Sources, so it is not retranslated here.
    for (const auto& entry : m_Sources)
        if (entry.second && entry.second->isSearchEnabled())
            entry.second->retranslate();
}

} // namespace Search
} // namespace Utils
