/*
 * Address-book search source with a one-character minimum. Its errors go through the base handling
 * first and are then logged with a readable text.
 */
#include "search_outlook.h"

#include <Hyl/Core/Logging/Log.h>

namespace Utils {
namespace Search {

SearchOutlook::SearchOutlook(SearchManager* manager, const Vyx::Configuration::Config* config, QObject* groupsModel,
                             bool firstTimePending)
    : Search(manager, config, groupsModel, firstTimePending)
{
    setMinimumLength(1);
}

QString SearchOutlook::displayName() const
{
    return tr("Outlook");
}

QString SearchOutlook::errorText(int code, const QString& error)
{
    // Code 3 prefers the address book's own message, and an empty message falls back to the
    // generic text. Codes other than 1 to 3 always get the generic text.
    switch (code) {
    case 1: return tr("Outlook search is initializing");
    case 2: return tr("Operation timeout");
    case 3: return error.isEmpty() ? tr("Unknown error while obtaining contacts from Outlook") : error;
    default: return tr("Unknown error while obtaining contacts from Outlook");
    }
}

void SearchOutlook::onSearchError(int code, QString error)
{
    Search::onSearchError(code, error);
    LOG_CAT(::Hyl::Core::Logging::ApacheLogger::EError, "ContactSearchLogger")
        << "Outlook error: " << errorText(code, error);
}

} // namespace Search
} // namespace Utils
