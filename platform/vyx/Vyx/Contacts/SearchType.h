#pragma once

namespace Vyx {
namespace Contacts {
namespace Search {

// The directories a search runs against.
enum SearchType {
    Dapi = 1,           // the telephony directory
    DapiEnterprise = 2, // the whole directory, loaded once (Directory view)
    Outlook = 6,        // the user's local address book
    Ldap = 7,           // the corporate directory
};

} // namespace Search
} // namespace Contacts
} // namespace Vyx
