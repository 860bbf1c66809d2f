/*
 * Runs the search of one directory source and shows its hits as contacts. search() turns the
 * field's text into a query, and startSearch() hands it to the core search controller reached
 * through the manager. It then follows the job's partial, done and error signals. Each batch of
 * results is rebuilt into the source's own contact store, whose model backs the source's group in
 * the search groups model. showGroup must come first, or search() only cancels and clears;
 * hideGroup stops listening to the job and removes the group but keeps it for the next show.
 */
#include "search.h"

#include "outlook/search_outlook.h"
#include "search_manager.h"
#include "search_sources.h"

#include <Vyx/Contacts/ContactsImpl.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/SearchGroups.h>
#include <Vyx/Presence/PresenceData.h>

#include <Hyl/Core/Logging/Log.h>

#include <QHash>

#include <algorithm>

namespace Utils {
namespace Search {

using Vyx::Contacts::Properties::Key;
namespace Keys = Vyx::Contacts::Properties;
using Vyx::Controllers::Search::ContactSearchData;
using Vyx::Controllers::Search::ContactSearchResult;
using Vyx::Controllers::Search::SearchJob;

// Only type 1 starts with no first-time check pending; each other known type starts with it
// pending.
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

// The contact store is owned and freed in the destructor. A groups model that is not a
// SearchGroups gives a null guard, so showGroup never adds a group.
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

// Each of these four checks answers false without a manager or controller; otherwise the
// controller decides for this source's type.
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
    // Nothing happens while the group is already shown, or when the controller does not allow or
    // offer this source.
    if (m_GroupShown || !isSearchAllowed() || !isSearchAvailable())
        return;
    // The group is made once from the store's model and named; later shows add that same group
    // again.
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
    // The job's signals are cut first so late results do not refill a hidden group. The group
    // object is kept for the next showGroup.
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
    // Text shorter than the minimum, a hidden group or no manager cancels any search and empties
    // the results. With the default minimum of 1, an empty text does this.
    if (text.size() < m_MinimumLength || !m_GroupShown || !m_Manager) {
        cancelAndClear();
        return;
    }
    QString query = text;
    // A trailing wildcard is added once: "ann" becomes "ann*", and "ann*" stays as it is.
    if (!query.endsWith(QLatin1Char('*')))
        query += QLatin1Char('*');
    startSearch(ContactSearchData(query, 0xffffffffu));
}

void Search::startSearch(const ContactSearchData& data)
{
    // With the source disabled, or with no job returned, nothing starts and the searching state is
    // left as it was.
    if (!isSearchEnabled())
        return;
    Vyx::Controllers::Search::SearchController* searchController = controller();
    // m_Job is a guard, so a job the controller destroys reads null afterwards.
    m_Job = searchController ? searchController->startSearch(searchType(), data) : nullptr;
    if (!m_Job)
        return;
    setSearching(true);
    CONNECT4(m_Job.data(), &SearchJob::partialResult, this, &Search::onPartialResult);
    CONNECT4(m_Job.data(), &SearchJob::searchDone, this, &Search::onSearchDone);
    CONNECT4(m_Job.data(), &SearchJob::searchError, this, &Search::onSearchError);
}

void Search::cancelSearch()
{
    if (m_Manager && m_Job && controller())
        controller()->cancelSearch(m_Job.data());
    // The searching state is cleared even when no job was running.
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
    // The group's indicator is set only when the group is a SearchGroup; the signal goes out
    // either way.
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
    // The final batch ends the searching state before it is shown.
    setSearching(false);
    processResults(results);
}

void Search::onSearchError(int code, QString error)
{
    Q_UNUSED(code)
    Q_UNUSED(error)
    setSearching(false);
    // An error leaves the group empty rather than showing a partial list.
    clearResults();
}

void Search::processResults(const QList<ContactSearchResult>& results)
{
    if (!m_ContactStore)
        return;
    // Each batch replaces the store's contents, so the group shows the latest batch only. Up to 10
    // results open the group; 11 or more leave it closed.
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

namespace {

// The additional data's names and the properties they fill. Where two names
// fill one property, the one marked `wins` is taken over the other when
// both are given.
struct AdditionalField
{
    Key key;
    bool wins;
};

// Built once on first use and shared by all sources.
const QHash<QString, AdditionalField>& additionalFields()
{
    static const QHash<QString, AdditionalField> fields{
        {QStringLiteral("emailAddress"), {Keys::Email, false}},
        {QStringLiteral("mail"), {Keys::Email, true}},
        {QStringLiteral("yahooId"), {Keys::YahooId, false}},
        {QStringLiteral("title"), {Keys::Title, false}},
        {QStringLiteral("department"), {Keys::Department, false}},
        {QStringLiteral("location"), {Keys::Location, false}},
        {QStringLiteral("groupId"), {Keys::GroupId, false}},
        {QStringLiteral("city"), {Keys::City, false}},
        {QStringLiteral("l"), {Keys::City, true}},
        {QStringLiteral("country"), {Keys::Country, false}},
        {QStringLiteral("st"), {Keys::State, false}},
        {QStringLiteral("zip"), {Keys::PostalCode, false}},
        {QStringLiteral("postalcode"), {Keys::PostalCode, true}},
        {QStringLiteral("mobile"), {Keys::Mobile, false}},
        {QStringLiteral("homephone"), {Keys::HomePhone, false}},
        {QStringLiteral("pager"), {Keys::Pager, false}},
        {QStringLiteral("streetaddress"), {Keys::StreetAddress, false}},
        {QStringLiteral("state"), {Keys::StateName, false}},
        {QStringLiteral("web"), {Keys::Web, false}},
        {QStringLiteral("confnumber"), {Keys::ConfNumber, false}},
        {QStringLiteral("confid"), {Keys::ConfId, false}},
        {QStringLiteral("securitypin"), {Keys::SecurityPin, false}},
        {QStringLiteral("extension"), {Keys::Extension, false}},
        {QStringLiteral("bridgeId"), {Keys::BridgeId, false}},
        {QStringLiteral("roomId"), {Keys::RoomId, false}},
    };
    return fields;
}

// The text in lower case; the text itself, not a copy, when it has no
// capital (a directory's addresses mostly have none).
QString lowerCase(const QString& text)
{
    // Any non-ASCII character also forces toLower, because this ASCII check cannot judge its case.
    // "Ann@x" and "é@x" are lowered, while "ann@x" is returned as is.
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x80 || (c.unicode() >= 'A' && c.unicode() <= 'Z');
    });
    return plain ? text : text.toLower();
}

} // namespace

Vyx::Contacts::IContact* Search::addResultContact(const ContactSearchResult& result)
{
    const QVariantMap additional = result.additionalData();
    // Gathered in place and made into the contact's list in one step.
    Vyx::Contacts::PropertyList::Builder properties;
    // set stores even an empty value; put skips empty ones and leaves the property absent.
    const auto set = [&properties](Key key, const QString& value) { properties.set(key, value); };
    const auto put = [&set](Key key, const QString& value) {
        if (!value.isEmpty())
            set(key, value);
    };
    put(Keys::Sip, result.uri());
    // For type 7 the display name is stored only when it adds something. "Ann Lee" with first name
    // Ann and last name Lee is dropped, while "Dr Ann Lee" is kept. Other types always store it,
    // even when empty.
    if (searchType() != 7) {
        set(Keys::Name, result.displayName());
    } else if (!result.displayName().isEmpty()
               && result.displayName() != QStringLiteral("%1 %2").arg(result.firstName(), result.lastName())) {
        set(Keys::Name, result.displayName());
    }
    put(Keys::FirstName, result.firstName());
    put(Keys::LastName, result.lastName());
    put(Keys::HiraganaFirstName, result.hiraganafirstName());
    put(Keys::HiraganaLastName, result.hiraganalastName());
    put(Keys::Jid, lowerCase(result.jid()));
    put(Keys::Phone, result.phone());
    put(Keys::OrvantaUid, result.orvantauid());
    // These three are always given, empty when the directory has none.
    set(Keys::Extension, QString());
    set(Keys::BridgeId, QString());
    set(Keys::RoomId, QString());
    // One walk over what the directory sent, rather than a lookup per
    // property: most entries carry a few of these names.
    const QHash<QString, AdditionalField>& fields = additionalFields();
    QString addressLine1;
    QString addressLine2;
    for (auto it = additional.cbegin(); it != additional.cend(); ++it) {
        // Names not in the table are ignored, except the two address lines, which are gathered for
        // the street address.
        const auto field = fields.constFind(it.key());
        if (field == fields.cend()) {
            if (it.key() == QLatin1String("addressLine1"))
                addressLine1 = it.value().toString();
            else if (it.key() == QLatin1String("addressLine2"))
                addressLine2 = it.value().toString();
            continue;
        }
        const QString value = it.value().toString();
        if (value.isEmpty())
            continue;
        // A winning name overwrites; any other name fills only an absent or empty property. For
        // example, emailAddress "a" and mail "b" give Email "b" in either order. The empty
        // Extension set above can still be filled here.
        if (field->wins || !properties.contains(field->key) || properties.value(field->key).isEmpty())
            set(field->key, value);
    }
    // The address lines, when either is given, replace any streetaddress value and are joined by a
    // space: "1 Main St" and "" give "1 Main St ".
    if (!addressLine1.isEmpty() || !addressLine2.isEmpty())
        set(Keys::StreetAddress, addressLine1 + QLatin1Char(' ') + addressLine2);

    Vyx::Contacts::IContact* contact = m_ContactStore->createContact(-1);
    // The contact is kept only if it takes the properties and the store accepts it. On any failure
    // it is deleted and null is returned.
    if (contact && contact->takeProperties(properties.take()) && m_ContactStore->addContact(contact, false, true)) {
        contact->setIsSearchResult(true);
        contact->setSearchHitString(SearchManager::currentSearchText());
        // The person's id at the service, which presence on demand watches.
        contact->setServerId(result.contactId());
        // A directory's picture of the person, checked by the directory's
        // back end and sent as a data address.
        const QString photo = additional.value(QStringLiteral("photo")).toString();
        // A photo is used only when it is a data:image/ address and the contact has presence data
        // to hold it.
        if (photo.startsWith(QLatin1String("data:image/")) && contact->getPresence())
            contact->getPresence()->setAvatar(photo);
        return contact;
    }
    delete contact;
    return nullptr;
}

} // namespace Search
} // namespace Utils
