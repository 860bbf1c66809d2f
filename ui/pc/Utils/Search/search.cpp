#include "search.h"

#include "outlook/search_outlook.h"
#include "search_manager.h"
#include "search_sources.h"

#include <Vyx/Contacts/ContactsImpl.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/SearchGroups.h>

#include <Hyl/Core/Logging/Log.h>

namespace Utils {
namespace Search {

using Vyx::Contacts::Properties::Key;
namespace Keys = Vyx::Contacts::Properties;
using Vyx::Controllers::Search::ContactSearchData;
using Vyx::Controllers::Search::ContactSearchResult;
using Vyx::Controllers::Search::SearchJob;

Search* Search::create(SearchManager* manager, int type, const Vyx::Configuration::Config* config, QObject* groupsModel)
{
    switch (type) {
    case 1: return new SearchDapi(manager, config, groupsModel, false);
    case 2: return new SearchDapiEnterprise(manager, config, groupsModel, true);
    case 6: return new SearchOutlook(manager, config, groupsModel, true);
    case 7: return new SearchLdap(manager, config, groupsModel, true);
    default: return nullptr;
    }
}

Search::Search(SearchManager* manager, const Vyx::Configuration::Config* config, QObject* groupsModel,
               bool firstTimePending)
    : QObject(nullptr)
    , m_Manager(manager)
    , m_Config(config)
    , m_ContactStore(new Vyx::Contacts::ContactsImpl(config))
    , m_GroupsModel(qobject_cast<Vyx::Models::SearchGroups*>(groupsModel))
    , m_FirstTimePending(firstTimePending)
{}

Search::~Search()
{
    delete m_ContactStore;
}

Vyx::Controllers::Search::SearchController* Search::controller() const
{
    return m_Manager ? m_Manager->controller() : nullptr;
}

bool Search::isSearchAllowed() const
{
    return controller() && controller()->isSearchAllowed(searchType());
}

bool Search::isSearchEnabled() const
{
    return controller() && controller()->isSearchEnabled(searchType());
}

bool Search::isSearchAvailable() const
{
    return controller() && controller()->isSearchAvailable(searchType());
}

bool Search::isSearchReady() const
{
    return controller() && controller()->isSearchReady(searchType());
}

void Search::showGroup()
{
    if (m_GroupShown || !isSearchAllowed() || !isSearchAvailable())
        return;
    if (!m_Group) {
        if (!m_GroupsModel)
            return;
        m_Group = m_GroupsModel->addSearchModel(m_ContactStore->getModel(3));
        if (m_Group)
            m_Group->setName(displayName());
    } else if (m_GroupsModel) {
        m_GroupsModel->addGroup(m_Group);
    }
    m_GroupShown = true;
}

void Search::hideGroup()
{
    if (!m_GroupShown)
        return;
    disconnectJob();
    if (m_GroupsModel && m_Group)
        m_GroupsModel->removeGroup(m_Group);
    m_GroupShown = false;
}

void Search::firstTimeCheck()
{
    m_FirstTimePending = false;
}

void Search::clearResults()
{
    m_ContactStore->reset();
}

void Search::search(const QString& text)
{
    if (text.size() < m_MinimumLength || !m_GroupShown || !m_Manager) {
        cancelAndClear();
        return;
    }
    QString query = text;
    if (!query.endsWith(QLatin1Char('*')))
        query += QLatin1Char('*');
    startSearch(ContactSearchData(query, 0xffffffffu));
}

void Search::startSearch(const ContactSearchData& data)
{
    if (!isSearchEnabled())
        return;
    Vyx::Controllers::Search::SearchController* searchController = controller();
    m_Job = searchController ? searchController->startSearch(searchType(), data) : nullptr;
    if (!m_Job)
        return;
    setSearching(true);
    connect(m_Job.data(), &SearchJob::partialResult, this, &Search::onPartialResult);
    connect(m_Job.data(), &SearchJob::searchDone, this, &Search::onSearchDone);
    connect(m_Job.data(), &SearchJob::searchError, this, &Search::onSearchError);
}

void Search::cancelSearch()
{
    if (m_Manager && m_Job && controller())
        controller()->cancelSearch(m_Job.data());
    setSearching(false);
}

void Search::cancelAndClear()
{
    cancelSearch();
    m_ContactStore->reset();
}

void Search::disconnectJob()
{
    if (!m_Job)
        return;
    disconnect(m_Job.data(), &SearchJob::partialResult, this, &Search::onPartialResult);
    disconnect(m_Job.data(), &SearchJob::searchDone, this, &Search::onSearchDone);
    disconnect(m_Job.data(), &SearchJob::searchError, this, &Search::onSearchError);
}

void Search::setSearching(bool searching)
{
    if (auto* group = qobject_cast<Vyx::Models::SearchGroup*>(m_Group.data()))
        group->setSearching(searching);
    emit this->searching(searching);
}

void Search::onPartialResult(QList<ContactSearchResult> results)
{
    processResults(results);
}

void Search::onSearchDone(QList<ContactSearchResult> results)
{
    setSearching(false);
    processResults(results);
}

void Search::onSearchError(int code, QString error)
{
    Q_UNUSED(code)
    Q_UNUSED(error)
    setSearching(false);
    clearResults();
}

void Search::processResults(const QList<ContactSearchResult>& results)
{
    if (!m_ContactStore)
        return;
    clearResults();
    if (auto* group = qobject_cast<Vyx::Models::SearchGroup*>(m_Group.data()))
        group->setOpen(results.size() <= 10);
    // One model change for the batch.
    m_ContactStore->beginUpdate();
    for (const ContactSearchResult& result : results)
        addResultContact(result);
    m_ContactStore->endUpdate();
}

void Search::retranslate()
{
    if (m_Group)
        m_Group->setName(displayName());
}

Vyx::Contacts::IContact* Search::addResultContact(const ContactSearchResult& result)
{
    QMap<Key, QVariant> properties;
    const QVariantMap additional = result.additionalData();
    // Literal keys: no text is made per lookup.
    const auto text = [&additional](const QString& name) { return additional.value(name).toString(); };
    const auto put = [&properties](Key key, const QString& value) {
        if (!value.isEmpty())
            properties.insert(key, value);
    };
    put(Keys::Sip, result.uri());
    if (searchType() != 7) {
        properties.insert(Keys::Name, result.displayName());
    } else if (!result.displayName().isEmpty()
               && result.displayName() != QStringLiteral("%1 %2").arg(result.firstName(), result.lastName())) {
        properties.insert(Keys::Name, result.displayName());
    }
    put(Keys::FirstName, result.firstName());
    put(Keys::LastName, result.lastName());
    put(Keys::HiraganaFirstName, result.hiraganafirstName());
    put(Keys::HiraganaLastName, result.hiraganalastName());
    put(Keys::Jid, result.jid().toLower());
    put(Keys::Phone, result.phone());
    put(Keys::OrvantaUid, result.orvantauid());
    put(Keys::Email, text(QStringLiteral("emailAddress")));
    put(Keys::Email, text(QStringLiteral("mail")));
    put(Keys::YahooId, text(QStringLiteral("yahooId")));
    put(Keys::Title, text(QStringLiteral("title")));
    put(Keys::Department, text(QStringLiteral("department")));
    put(Keys::Location, text(QStringLiteral("location")));
    put(Keys::GroupId, text(QStringLiteral("groupId")));
    put(Keys::City, text(QStringLiteral("city")));
    put(Keys::City, text(QStringLiteral("l")));
    put(Keys::Country, text(QStringLiteral("country")));
    put(Keys::State, text(QStringLiteral("st")));
    put(Keys::PostalCode, text(QStringLiteral("zip")));
    put(Keys::Mobile, text(QStringLiteral("mobile")));
    put(Keys::HomePhone, text(QStringLiteral("homephone")));
    put(Keys::Pager, text(QStringLiteral("pager")));
    put(Keys::PostalCode, text(QStringLiteral("postalcode")));
    put(Keys::StreetAddress, text(QStringLiteral("streetaddress")));
    put(Keys::StateName, text(QStringLiteral("state")));
    put(Keys::Web, text(QStringLiteral("web")));
    put(Keys::ConfNumber, text(QStringLiteral("confnumber")));
    put(Keys::ConfId, text(QStringLiteral("confid")));
    put(Keys::SecurityPin, text(QStringLiteral("securitypin")));
    const QString address
        = text(QStringLiteral("addressLine1")) + QLatin1Char(' ') + text(QStringLiteral("addressLine2"));
    if (address != QLatin1String(" "))
        properties.insert(Keys::StreetAddress, address);
    properties.insert(Keys::Extension, text(QStringLiteral("extension")));
    properties.insert(Keys::BridgeId, text(QStringLiteral("bridgeId")));
    properties.insert(Keys::RoomId, text(QStringLiteral("roomId")));

    Vyx::Contacts::IContact* contact = m_ContactStore->createContact(-1);
    QMap<Key, QVariant> changed;
    if (contact && contact->setProperties(properties, changed, false)
        && m_ContactStore->addContact(contact, false, true)) {
        contact->setIsSearchResult(true);
        contact->setSearchHitString(SearchManager::currentSearchText());
        return contact;
    }
    delete contact;
    return nullptr;
}

} // namespace Search
} // namespace Utils
